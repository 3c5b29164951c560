// Kept text layouts against the painter's own text drawing: whatever font the machine
// resolves, a kept layout must put down exactly the pixels the painter would, the first
// time and when drawn again from the table, and a changed text must never be served
// the layout of the one before.
#include "ObjectModel/GDIpTextLayouts.h"

#include <QImage>
#include <gtest/gtest.h>
#include <functional>

namespace GDIpTextLayoutsTest_detail {

// Each drawing starts from the same opaque white page, so whole images can be compared with == and
// a plain Canvas() stands for "nothing drawn".
QImage Canvas()
{
    QImage img(320, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Every call makes its own image and painter, so no font or pen set in one drawing reaches the
// next. What a second call finds ready can only come from state kept outside the painter.
QImage Painted(const std::function<void(QPainter&)>& draw)
{
    QImage img = Canvas();
    QPainter g(&img);
    draw(g);
    return img;
}

// Both sides of a comparison get the same QFont, so a machine without this family falls back alike
// for both. The size is in pixels, which keeps it apart from the resolution of the device.
QFont FontOf(int pixels, bool italic, int weight)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setItalic(italic);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// The name only labels a failed check; the text, font and place go unchanged to both ways of
// drawing.
struct SCase
{
    const char* name;
    QString text;
    QFont font;
    QPointF at;
};

// Each row strains the layout in its own way: a place between pixels, line breaks, a tab, spaces
// at the ends, letters that run right to left.
std::vector<SCase> Cases()
{
    return {
        {"level label", QStringLiteral("61.8% 250.00"), FontOf(13, true, 300), QPointF(10, 20)},
        {"fractional place", QStringLiteral("Bar Message1"), FontOf(12, false, 400), QPointF(10.5, 7.25)},
        {"two lines", QStringLiteral("first\nsecond line"), FontOf(20, false, 700), QPointF(4, 3)},
        {"return and tab", QStringLiteral("a\tb\rc"), FontOf(16, false, 400), QPointF(30, 40)},
        {"outer spaces", QStringLiteral("  spaced  "), FontOf(14, false, 400), QPointF(0, 0)},
        {"right to left", QStringLiteral("abc \u05D0\u05D1\u05D2 12"), FontOf(15, false, 400), QPointF(20, 60)},
    };
}

} // namespace GDIpTextLayoutsTest_detail

using namespace GDIpTextLayoutsTest_detail;

TEST(GDIpTextLayouts, TopLeftTextPutsDownThePaintersPixelsFirstAndAgainFromTheTable)
{
    const QBrush brush(QColor(20, 90, 160));
    for (const SCase& c : Cases()) {
        // The painter's reference: an empty rectangle at the point, with TextDontClip so that its
        // zero size does not cut the text away. The painter draws text with its pen, hence the pen
        // made from the brush.
        const QImage painter = Painted([&](QPainter& g) {
            g.setFont(c.font);
            g.setPen(QPen(brush, 1));
            g.drawText(QRectF(c.at, QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, c.text);
        });
        const QImage first = Painted([&](QPainter& g) { GDIp_DrawTextLayout(g, c.text, c.font, c.at, brush); });
        const QImage again = Painted([&](QPainter& g) { GDIp_DrawTextLayout(g, c.text, c.font, c.at, brush); });
        // Without this check, two blank images would count as a match.
        EXPECT_NE(painter, Canvas()) << c.name << ": the text shows at all";
        EXPECT_EQ(first, painter) << c.name;
        EXPECT_EQ(again, painter) << c.name;
    }
}

TEST(GDIpTextLayouts, BaselineTextPutsDownThePaintersPixelsAndLineBreaksGoToThePainter)
{
    const QBrush brush(Qt::black);
    auto cases = Cases();
    cases.push_back({"line break as the point form draws it", QStringLiteral("one\ntwo"), FontOf(13, false, 400),
                     QPointF(8, 30)});
    for (const SCase& c : cases) {
        // The point form takes y as the baseline, not the top. The 20 added keeps "outer spaces",
        // placed at y = 0, on the page: its baseline is 20 instead of the top edge.
        const QPointF baseline(c.at.x(), c.at.y() + 20);
        const QImage painter = Painted([&](QPainter& g) {
            g.setFont(c.font);
            g.setPen(QPen(brush, 1));
            g.drawText(baseline, c.text);
        });
        // Nothing is cleared between the passes, so the second meets whatever the first left
        // behind.
        for (int pass = 0; pass < 2; ++pass)
            EXPECT_EQ(Painted([&](QPainter& g) { GDIp_DrawTextLine(g, c.text, c.font, baseline, brush); }), painter)
                << c.name << " pass " << pass;
    }
}

TEST(GDIpTextLayouts, AChangedTextOrFontIsLaidOutAnewAndThePainterIsLeftAlone)
{
    const QPointF at(12, 12);
    const QBrush brush(Qt::darkGreen);
    const QFont small = FontOf(12, false, 400), large = FontOf(18, false, 400);
    // The two texts differ in one character only, with the same length, font and place, so a
    // lookup that went by less than the full text would draw the same image twice.
    const QImage level1 = Painted([&](QPainter& g) { GDIp_DrawTextLayout(g, QStringLiteral("Level 1"), small, at, brush); });
    const QImage level2 = Painted([&](QPainter& g) { GDIp_DrawTextLayout(g, QStringLiteral("Level 2"), small, at, brush); });
    const QImage level2Large =
        Painted([&](QPainter& g) { GDIp_DrawTextLayout(g, QStringLiteral("Level 2"), large, at, brush); });
    EXPECT_NE(level1, level2);
    EXPECT_NE(level2, level2Large);
    // Being different is not enough: the larger text must also match the painter's own drawing.
    const QImage expected = Painted([&](QPainter& g) {
        g.setFont(large);
        g.setPen(QPen(brush, 1));
        g.drawText(QRectF(at, QSizeF(0, 0)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QStringLiteral("Level 2"));
    });
    EXPECT_EQ(level2Large, expected);

    QImage img = Canvas();
    QPainter g(&img);
    // Font and pen differ from what the two calls are given, in size, slant, colour and width, so
    // a setting left behind by either call shows in the comparisons below.
    const QFont mine = FontOf(9, true, 400);
    g.setFont(mine);
    g.setPen(QPen(Qt::red, 3));
    GDIp_DrawTextLayout(g, QStringLiteral("kept"), large, at, brush);
    GDIp_DrawTextLine(g, QStringLiteral("kept"), large, QPointF(12, 80), brush);
    EXPECT_EQ(g.font(), mine);
    EXPECT_EQ(g.pen(), QPen(Qt::red, 3));
}
