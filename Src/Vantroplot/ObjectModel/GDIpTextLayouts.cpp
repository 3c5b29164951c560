/*
 * Draws chart text from shaped layouts kept between paints. Both drawing functions ask layoutOf
 * for the layout, which makeLayout builds when a text, resolved font and device resolution are
 * first seen and which later calls get back from the table. Texts the kept form does not cover go
 * to QPainter::drawText instead. Each path saves the painter before setting pen or font and
 * restores it afterwards.
 */
#include "ObjectModel/GDIpTextLayouts.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPaintDevice>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <memory>

namespace {

// The resolution is part of the key because a font sized in points has a different pixel size on a
// device of another resolution, and so another layout.
struct LayoutKey
{
    QString text;
    QFont font;
    int dpi;
    bool operator==(const LayoutKey& o) const { return dpi == o.dpi && text == o.text && font == o.font; }
};

// QHash finds this by argument lookup. It must cover no field that operator== ignores, or equal
// keys would land in different buckets.
size_t qHash(const LayoutKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.text, k.font, k.dpi);
}

constexpr qsizetype kMostLayouts = 4096;

// The text as the rectangle form of drawText lays it out: returns and tabs as spaces,
// line feeds as line separators.
QString preparedText(const QString& text)
{
    // Each character is replaced one for one, so "a\r\nb" becomes "a", a space, a line separator
    // and "b": two lines, the first with a trailing space.
    QString out = text;
    for (QChar& c : out) {
        if (c == u'\r' || c == u'\t')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    return out;
}

std::unique_ptr<QTextLayout> makeLayout(const QString& text, const QFont& font)
{
    auto layout = std::make_unique<QTextLayout>(preparedText(text), font);
    QTextOption option = layout->textOption();
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    option.setFlags(option.flags() | QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    // Lines on whole pixels, a leading apart, as drawText places them.
    const qreal leading = QFontMetricsF(font).leading();
    // Starting at minus the leading cancels the leading added before the first line, which so
    // lands at 0. With leading 0.5 and line height 14.2 the second line goes to ceil(14.2 + 0.5) =
    // 15.
    qreal height = -leading;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        // A width no label reaches, so that only line separators start a new line.
        line.setLineWidth(0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

// The kept layout of the text in the font as the painter's device resolves it.
std::shared_ptr<QTextLayout> layoutOf(QPainter& g, const QString& text, const QFont& font)
{
    static auto* layouts = [] {
        auto* table = new QHash<LayoutKey, std::shared_ptr<QTextLayout>>();
        // A font added or removed may change what a kept font resolves to.
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [table] { table->clear(); });
        return table;
    }();
    QPaintDevice* device = g.device();
    const QFont resolved = device ? QFont(font, device) : font;
    LayoutKey key{text, resolved, device ? device->logicalDpiY() : 0};
    auto it = layouts->constFind(key);
    if (it == layouts->constEnd()) {
        // The whole table is dropped, not single entries. Layouts are handed out as shared
        // pointers, so one a caller still holds outlives the clearing.
        if (layouts->size() >= kMostLayouts)
            layouts->clear();
        it = layouts->insert(key, std::shared_ptr<QTextLayout>(makeLayout(text, resolved)));
    }
    return *it;
}

} // namespace

void GDIp_DrawTextLayout(QPainter& g, const QString& text, const QFont& font, const QPointF& topLeft,
                         const QBrush& brush)
{
    // A text of several length variants is left to the painter's own choice.
    if (text.isEmpty() || text.contains(QChar(0x9c))) {
        g.save();
        g.setFont(font);
        g.setPen(QPen(brush, 1));
        g.drawText(QRectF(topLeft, QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
        g.restore();
        return;
    }
    const std::shared_ptr<QTextLayout> layout = layoutOf(g, text, font);
    g.save();
    // The glyphs take their colour from the pen; the font comes from the layout, so none is set on
    // the painter.
    g.setPen(QPen(brush, 1));
    for (int i = 0; i < layout->lineCount(); ++i)
        layout->lineAt(i).draw(&g, topLeft);
    g.restore();
}

void GDIp_DrawTextLine(QPainter& g, const QString& text, const QFont& font, const QPointF& baselineLeft,
                       const QBrush& brush)
{
    if (text.isEmpty())
        return;
    g.save();
    g.setPen(QPen(brush, 1));
    if (text.contains(u'\n') || text.contains(u'\r') || text.contains(u'\t') || text.contains(QChar(0x9c))) {
        g.setFont(font);
        g.drawText(baselineLeft, text);
    } else {
        const std::shared_ptr<QTextLayout> layout = layoutOf(g, text, font);
        const QTextLine line = layout->lineAt(0);
        line.draw(&g, QPointF(baselineLeft.x(), baselineLeft.y() - line.ascent()));
    }
    g.restore();
}
