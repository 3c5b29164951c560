/*
 * Measures and draws text, draws outlines, boxes and callouts, converts colour, pen and brush
 * records, formats numbers and tests whether a point is near another point or a line. Text
 * measuring runs through one cache of font metrics and widths, which the alignment and callout
 * code relies on for its positions. The cache is static and has no lock, so the measuring and text
 * functions belong on one thread. Shape drawing saves and restores the painter, while rotated text
 * puts back only the transform.
 */
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GDIpTextLayouts.h"
#include "Qelpevent.h"
#include "DovraPrintf.h"
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPolygon>
#include <QStringList>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace GDIpHelpers_detail {

// One font's metrics and the widths of texts met before: date labels repeat ("1" to
// "31", month names) and an axis draws in a handful of fonts by turns. Building a
// metrics object or asking it for the line spacing looks the font up again, so both
// are kept.
struct MetricsEntry
{
    QFont font;
    // Only compared, never dereferenced through the entry. The dpi is compared too, so a device of
    // another resolution at a reused address gets its own entry.
    QPaintDevice* device = nullptr;
    int dpi = 0;
    std::optional<QFontMetricsF> metrics;
    qreal spacing = 0;
    QHash<QString, qreal> widths;
    // Texts measured last by their buffer: labels are often the same shared string
    // ("1" to "31"), found here without hashing. The entry holds the string, so its
    // buffer cannot be reused by another text while it is here.
    std::array<std::pair<QString, qreal>, 64> recent;
};

// Tries the entry used last, then the 16 slots, then overwrites the slot at next, going round in
// turn. The returned reference therefore describes this font only until its slot is reused: do not
// keep it across calls for other fonts. The vector never grows, so the pointer to the last entry
// stays valid.
MetricsEntry& metricsFor(QPainter& g, const QFont& font)
{
    // Never destroyed: font objects must not outlive the application's font database.
    static auto* cache = new std::vector<MetricsEntry>(16);
    static size_t next = 0;
    static MetricsEntry* last = nullptr;
    QPaintDevice* device = g.device();
    const int dpi = device ? device->logicalDpiY() : 0;
    // The isCopyOf test comes first because it only checks for shared font data, while == may
    // compare the fonts' attributes.
    if (last && last->device == device && last->dpi == dpi && (last->font.isCopyOf(font) || last->font == font))
        return *last;
    for (MetricsEntry& c : *cache) {
        // A slot without metrics has not been filled yet and must not match.
        if (c.metrics && c.device == device && c.dpi == dpi && c.font == font)
            return *(last = &c);
    }
    MetricsEntry* e = &(*cache)[next];
    next = (next + 1) % cache->size();
    e->metrics.emplace(device ? QFontMetricsF(font, device) : QFontMetricsF(font));
    e->spacing = e->metrics->lineSpacing();
    // Both width stores belong to the font that held the slot before; kept, they would give its
    // widths for the new font.
    e->widths.clear();
    e->recent.fill({});
    e->font = font;
    e->device = device;
    e->dpi = dpi;
    return *(last = e);
}

GDIp_TextBox MeasureCached(QPainter& g, const QString& text, const QFont& font)
{
    MetricsEntry& e = metricsFor(g, font);
    const qreal spacing = e.spacing;
    // Empty text has no width or height, but still reports the line spacing.
    if (text.isEmpty())
        return GDIp_TextBox{0, 0, int(spacing), 0, 0, spacing};
    // Only heap strings are reference counted and so cannot change under a kept copy.
    const bool shared = text.data_ptr().isMutable();
    // The slot comes from the buffer address in steps of 16 bytes: 0x1000 falls in slot 0, 0x1010
    // in slot 1, and 0x1400 in slot 0 again, where it replaces the earlier text.
    auto& recent = e.recent[(quintptr(text.constData()) >> 4) & 63];
    // The size is compared as well as the address, since strings of different length can start at
    // the same place. Only texts without a line break are stored here, so a hit has the height of
    // one line.
    if (shared && recent.first.constData() == text.constData() && recent.first.size() == text.size())
        return GDIp_TextBox{int(recent.second), int(spacing), int(spacing), recent.second, spacing, spacing};
    if (!text.contains(QLatin1Char('\n'))) {
        auto it = e.widths.constFind(text);
        if (it == e.widths.constEnd()) {
            // Emptying the table before an insert keeps it to 4097 widths at most. The iterator is
            // not used in between, as the insert sets it again.
            if (e.widths.size() > 4096)
                e.widths.clear();
            it = e.widths.insert(text, e.metrics->horizontalAdvance(text));
        }
        if (shared)
            recent = {text, *it};
        // The whole-number fields are cut, not rounded: a width of 23.8 gives 23 beside the exact
        // 23.8.
        return GDIp_TextBox{int(*it), int(spacing), int(spacing), *it, spacing, spacing};
    }
    // Texts with line breaks are measured afresh on each call. A trailing break counts as one
    // more, empty line. Three lines at a spacing of 15.5 give an exact height of 46.5 and a whole
    // one of 46.
    qreal width = 0;
    int lines = 0;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        width = std::max(width, e.metrics->horizontalAdvance(line.toString()));
        ++lines;
    }
    return GDIp_TextBox{int(width), int(lines * spacing), int(spacing), width, lines * spacing, spacing};
}

// Widest line and line count times the line spacing.
QSizeF TextBox(QPainter& g, const QString& text, const QFont& font)
{
    const GDIp_TextBox box = MeasureCached(g, text, font);
    return QSizeF(box.exactWidth, box.exactHeight);
}

void DrawTextAt(QPainter& g, const QString& text, const QFont& font, const QPointF& topLeft, const QSizeF&,
                const QBrush& brush)
{
    GDIp_DrawTextLayout(g, text, font, topLeft, brush);
}

void StrokeOutline(QPainter& g, const QPen& pen, const std::vector<QPoint>& pts)
{
    g.save();
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    // One joined path, so that corners and the pointer's tip are whole with any pen.
    g.drawPolyline(pts.data(), int(pts.size()));
    g.restore();
}

void FillShape(QPainter& g, const std::vector<QPoint>& pts, const QBrush& brush)
{
    const QPolygon poly(QList<QPoint>(pts.begin(), pts.end()));
    g.save();
    g.setPen(Qt::NoPen);
    // The white layer goes under the brush so that a translucent brush blends with white and not
    // with whatever was drawn there before.
    g.setBrush(QBrush(Qt::white));
    g.drawPolygon(poly, Qt::OddEvenFill);
    g.setBrush(brush);
    g.drawPolygon(poly, Qt::OddEvenFill);
    g.restore();
}

// Outline of a box with an optional pointer from its top or bottom edge to the tip.
int Callout(QPainter& g, const QPen& pen, int x1, int y1, int x2, int y2, bool tipAtMid, int px, int py,
            const QBrush* brush)
{
    if (!g.isActive())
        return GDIp_WrongState;
    // The corners may come in any order; the path below relies on left <= right and top <= bottom.
    const int left = std::min(x1, x2), right = std::max(x1, x2);
    const int top = std::min(y1, y2), bottom = std::max(y1, y2);
    // The added 1 rounds an odd sum up for positive coordinates: edges 10 and 21 give 16.
    const int mid = (left + right + 1) / 2;
    const int tipX = tipAtMid ? mid : px;
    std::vector<QPoint> pts;
    pts.reserve(12);
    pts.emplace_back(left, top);
    // The outline runs clockwise from the top left corner. A tip above the box breaks the top edge
    // with a base four pixels wide; a tip level with the box adds no pointer at all.
    if (py < top) {
        pts.emplace_back(mid - 2, top);
        pts.emplace_back(tipX, py);
        pts.emplace_back(mid + 2, top);
    }
    pts.emplace_back(right, top);
    pts.emplace_back(right, bottom);
    if (bottom < py) {
        // The bottom edge is walked from right to left, so the right side of the base comes first;
        // the other order would cross the outline over itself.
        pts.emplace_back(mid + 2, bottom);
        pts.emplace_back(tipX, py);
        pts.emplace_back(mid - 2, bottom);
    }
    pts.emplace_back(left, bottom);
    pts.emplace_back(left, top);
    // Filling comes before stroking, or the fill would cover the inner part of the outline.
    if (brush)
        FillShape(g, pts, *brush);
    StrokeOutline(g, pen, pts);
    return GDIp_Ok;
}

// There is no range check here: the caller must pass 0 to 4, as GDIp_SetPenFromLogPen ensures with
// its PS_DASHDOTDOT test.
Qt::PenStyle DashOf(uint32_t style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return styles[style];
}

} // namespace GDIpHelpers_detail

QString EPUnits_Name(int unit)
{
    switch (unit) {
    case EPUnits_Year: return QStringLiteral("Year");
    case EPUnits_Quarter: return QStringLiteral("Quarter");
    case EPUnits_Month: return QStringLiteral("Month");
    case EPUnits_Week: return QStringLiteral("Week");
    case EPUnits_Day: return QStringLiteral("Day");
    default: return QStringLiteral("PUnits?");
    }
}

ARGB GDIp_ColorRef2ARGB(COLORREF colour)
{
    // A COLORREF holds red in its lowest byte and an ARGB holds it in bits 16 to 23, so 0x000000FF
    // becomes 0xFFFF0000, opaque red.
    return 0xFF000000u | (ARGB(GetRValue(colour)) << 16) | (ARGB(GetGValue(colour)) << 8) | ARGB(GetBValue(colour));
}

QColor GDIp_ARGB2QColor(ARGB argb)
{
    // fromRgba keeps the alpha; the QColor constructor that takes a QRgb would make the colour
    // opaque.
    return QColor::fromRgba(argb);
}

QPen GDIp_Pen(ARGB argb, qreal width)
{
    QPen pen(GDIp_ARGB2QColor(argb));
    // Width 0 is allowed and makes a cosmetic pen, one pixel wide under any transform.
    pen.setWidthF(std::max<qreal>(0, width));
    // QPen's default square cap would extend lines past their ends, and GDIp_DrawLine fills a line
    // as a rectangle only when its cap is flat.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

int GDIp_SetPenFromLogPen(QPen& pen, const LOGPEN& record)
{
    pen.setColor(COLORREF_ToQColor(record.lopnColor));
    pen.setWidthF(std::max<qreal>(0, record.lopnWidth.x));
    // A style beyond the table leaves the pen's present style as it is.
    if (record.lopnStyle <= PS_DASHDOTDOT)
        pen.setStyle(GDIpHelpers_detail::DashOf(record.lopnStyle));
    return GDIp_Ok;
}

int GDIp_SetPenFromLogPenCrx(QPen& pen, const LOGPENcrx& record)
{
    GDIp_SetPenFromLogPen(pen, record.pen);
    // This must follow the call above, which sets the colour without the record's alpha. Only the
    // low byte counts, so 0x180 gives 0x80.
    pen.setColor(COLORREF_ToQColor(record.pen.lopnColor, record.alpha & 0xFF));
    return GDIp_Ok;
}

int GDIp_SetPenColorAlpha(QPen& pen, int alpha, COLORREF colour)
{
    pen.setColor(COLORREF_ToQColor(colour, std::clamp(alpha, 0, 255)));
    return GDIp_Ok;
}

int GDIp_SetBrushFromLogBrushCrx(QBrush& brush, const LOGBRUSHcrx& record)
{
    // A default QBrush has no pattern and would paint nothing with a colour alone.
    brush.setStyle(Qt::SolidPattern);
    brush.setColor(COLORREF_ToQColor(record.lbColor, LOGBRUSHcrx_Alpha(record)));
    return GDIp_Ok;
}

qreal GDIp_GetStringWidth(QPainter& graphics, const QString& text, const QFont& font)
{
    return GDIpHelpers_detail::TextBox(graphics, text, font).width();
}

QRect GDIp_GetStringRect(QPainter& graphics, const QString& text, const QFont& font)
{
    // Empty text gives a null rectangle, without the line height that GDIp_GetFontHeight would
    // report.
    if (text.isEmpty())
        return QRect();
    const QSizeF box = GDIpHelpers_detail::TextBox(graphics, text, font);
    return QRect(0, 0, int(box.width()), int(box.height()));
}

qreal GDIp_GetFontHeight(QPainter& graphics, const QFont& font)
{
    return GDIpHelpers_detail::metricsFor(graphics, font).spacing;
}

GDIp_TextBox GDIp_MeasureText(QPainter& graphics, const QString& text, const QFont& font)
{
    return GDIpHelpers_detail::MeasureCached(graphics, text, font);
}

int GDIp_DrawString(QPainter& graphics, const QString& text, const QFont& font, const QPointF& point,
                    const QBrush& brush, unsigned align)
{
    if (!graphics.isActive())
        return GDIp_WrongState;
    const QSizeF box = GDIpHelpers_detail::TextBox(graphics, text, font);
    // Vertical alignment uses the height of one line, not of the whole box, so it is the first
    // line of a longer text that is placed against the point.
    const qreal height = GDIp_GetFontHeight(graphics, font);
    qreal x = point.x(), y = point.y();
    // Centre wins over left, and left over right. A text 40 wide at x 100 starts at 80 when
    // centred, at 100 when left-aligned and at 60 when right-aligned.
    if (align & GDIp_AlignCenter)
        x -= box.width() / 2;
    else if (align & GDIp_AlignLeft)
        ;
    else if (align & GDIp_AlignRight)
        x -= box.width();
    if (align & GDIp_AlignMiddle)
        y -= height / 2;
    else if (align & GDIp_AlignBottom)
        y -= height;
    GDIpHelpers_detail::DrawTextAt(graphics, text, font, QPointF(x, y), box, brush);
    return GDIp_Ok;
}

int GDIp_DrawStringPortrait(QPainter& graphics, const QString& text, const QFont& font, const QPointF& point,
                            const QBrush& brush, unsigned align)
{
    // A painter that is not painting fails at the first transform step.
    if (!graphics.isActive())
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GDIp_DrawStringPortrait"))
            .Message(QStringLiteral("Gdiplus::TransalateTransform() failed"))
            .HResult(GDIp_WrongState, nullptr)
            .Throw();
    // After the turn the text runs up the page, so its width is taken along y and its line height
    // along x. A width of 40 at y 100 covers 100 up to 60 when left-aligned; right-aligned it
    // starts at 140 and ends at 100.
    const QSizeF box = GDIpHelpers_detail::TextBox(graphics, text, font);
    const qreal height = GDIp_GetFontHeight(graphics, font);
    qreal x = point.x(), y = point.y();
    if (align & GDIp_AlignCenter)
        y += box.width() / 2;
    else if ((align & GDIp_AlignRight) && !(align & GDIp_AlignLeft))
        y += box.width();
    if (align & GDIp_AlignMiddle)
        x -= height / 2;
    else if (align & GDIp_AlignBottom)
        x -= height;
    // Restore the caller's transform rather than clearing it: painters may draw in
    // a translated frame.
    const QTransform saved = graphics.worldTransform();
    // The shift comes before the rotation so that x and y are still measured in the caller's
    // frame.
    graphics.translate(x, y);
    graphics.rotate(270);
    GDIpHelpers_detail::DrawTextAt(graphics, text, font, QPointF(0, 0), box, brush);
    graphics.setWorldTransform(saved);
    return GDIp_Ok;
}

int GDIp_DrawCircle(QPainter& graphics, const QPen& pen, qreal x, qreal y, qreal r)
{
    if (!graphics.isActive())
        return GDIp_WrongState;
    graphics.save();
    graphics.setPen(pen);
    graphics.setBrush(Qt::NoBrush);
    graphics.drawEllipse(QRectF(x - r, y - r, 2 * r, 2 * r));
    graphics.restore();
    return GDIp_Ok;
}

int GDIp_DrawRect(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2, const QBrush* brush)
{
    if (!graphics.isActive())
        return GDIp_WrongState;
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1), height = std::abs(y2 - y1);
    const qreal twice = 2 * pen.widthF();
    graphics.save();
    // A box is filled only if both sides exceed twice the pen width: with a one-pixel pen, 3 by 3
    // is filled, while 2 by 10 gets just its outline. The outline is drawn afterwards, on top of
    // the fill.
    if (brush && width > twice && height > twice)
        graphics.fillRect(QRect(left, top, width, height), *brush);
    graphics.setPen(pen);
    graphics.setBrush(Qt::NoBrush);
    graphics.drawRect(QRectF(left, top, width, height));
    graphics.restore();
    return GDIp_Ok;
}

int GDIp_DrawCallout(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2, int py,
                     const QBrush* brush)
{
    // The 0 stands in the place of the tip's x, which is not read when the tip is at the middle.
    return GDIpHelpers_detail::Callout(graphics, pen, x1, y1, x2, y2, true, 0, py, brush);
}

int GDIp_DrawCalloutAt(QPainter& graphics, const QPen& pen, int x1, int y1, int x2, int y2, int px, int py,
                       const QBrush* brush)
{
    return GDIpHelpers_detail::Callout(graphics, pen, x1, y1, x2, y2, false, px, py, brush);
}

int GDIp_DrawCalloutString(QPainter& graphics, const QPen& pen, const QFont& font, const QString& text, int x,
                           int y, int side, const QBrush& textBrush, const QBrush* boxBrush)
{
    const QRect r = GDIp_GetStringRect(graphics, text, font);
    const int width = r.width(), height = r.height();
    const int left = x - width / 2;
    int top = y;
    // A positive side puts the box above the point: with y 100 and height 20 it spans 65 to 85,
    // and the pointer goes down 15 pixels to y. A negative side starts it at 125, with the pointer
    // going up. Zero starts the box at y itself, so no pointer is drawn.
    if (side > 0)
        top -= height + 15;
    else if (side < 0)
        top += height / 2 + 15;
    GDIp_DrawCallout(graphics, pen, left, top, left + width, top + height, y, boxBrush);
    GDIp_DrawString(graphics, text, font, QPointF(left, top), textBrush, 0);
    return 1;
}

QString FormatValue_SigDigits(int digits, double value)
{
    // Negative zero also compares equal here and so prints without a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    if (!std::isfinite(value))
        return CString_Printf("%g", value);
    double magnitude = std::fabs(value);
    if (magnitude > 1000000.0)
        magnitude += 1.0;
    char buf[64];
    // The exponent is read from the printed text, so rounding counts: 999.99999999 prints as
    // 1.0000000e+03 and has exponent 3.
    std::snprintf(buf, sizeof buf, "%14.7e", magnitude);
    const char* e = std::strchr(buf, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    if (exponent > 20 || exponent < -digits)
        return CString_Printf("%g", value);
    // digits serves both as the limit for the exponent and as the number of decimals. With 2, 12.5
    // gives "12.50", 1234.6 gives "1235", and 0.001, whose exponent is below -2, has already gone
    // to %g.
    if (exponent < digits)
        return CString_Printf("%.*f", std::max(0, digits), value);
    return CString_Printf("%.0f", value);
}

bool CPoint_IsNearPoint(const QPoint& point, int x, int y, int tolerance)
{
    // The differences are taken in 64 bits so that distant int coordinates cannot overflow. The
    // area is a square with its edge included: at tolerance 3, a point 3 off in both directions is
    // near.
    return std::llabs(static_cast<long long>(point.x()) - x) <= tolerance
        && std::llabs(static_cast<long long>(point.y()) - y) <= tolerance;
}

bool CPoint_IsNearLine(const QPoint& point, int x1, int y1, int x2, int y2)
{
    const long long px = point.x(), py = point.y();
    // A point more than 5 pixels to the left of both ends, or to the right of both below, is ruled
    // out before any distance is worked out.
    if (px + 5 < x1 && px + 5 < x2)
        return false;
    if (px - 5 > x1 && px - 5 > x2)
        return false;
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const double length = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
    double distance = 0;
    if (length == 0) {
        // Both ends in one place: the line is that point.
        distance = std::hypot(double(px - x1), double(py - y1));
    } else {
        // This is the cross product, which divided by the length gives the distance at right
        // angles to the line through both ends. For (0,0) to (10,0) and the point (5,4) it is 40,
        // and 40 / 10 is 4.
        const long long numerator = std::llabs(dy * px - dx * py + static_cast<long long>(x2) * y1
                                               - static_cast<long long>(y2) * x1);
        distance = double(numerator) / length;
    }
    // The fraction is dropped before the comparison, so 5.9 still counts as near and 6 does not.
    return std::trunc(distance) <= 5.0;
}
