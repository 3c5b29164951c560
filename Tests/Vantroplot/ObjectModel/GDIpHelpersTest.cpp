// Drawing helpers of the chart painters, rendered into 96-dpi images.
//
// Text geometry is worked out from the DejaVu Sans font tables (2048 units per em):
// advance of "H" 1540, its ink from x 201 to 1339 and up to a cap height of 1493;
// ascent 1901, descent 483, no line gap. At 20 pixels per em that is an advance of
// 15.04, ink 1.96 .. 13.08 right of the pen, 3.98 .. 18.56 below the box top, and
// a line of 23.28.
#include "ObjectModel/GDIpHelpers.h"
#include "Qelpevent.h"
#include <QImage>
#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>

namespace GDIpHelpersTest_detail {

// Runs the chart's pen, brush, text, shape, number and hit-test helpers through tables of cases
// and checks what they return or paint. Drawing tests render into a fresh Canvas, end the painter
// by leaving its scope, then find the result by colour, mostly with InkOf; text tests compare that
// box with the font arithmetic through ExpectInk. Text, outline and fill therefore need colours
// far enough apart for IsColour to separate. The expected text positions hold only for DejaVu Sans
// at 20 pixels, which Font20 asks for.
constexpr double kAdvH = 15.04, kInkL = 1.96, kInkR = 13.08, kInkT = 3.98, kInkB = 18.56, kLine = 23.28;

QImage Canvas(int w, int h, QColor fill = Qt::white)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // 3780 dots per metre is 96 dpi (3780 * 0.0254 = 96.01), set on the image so that the result
    // does not depend on a screen.
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(fill);
    return img;
}

QFont Font20()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // A size in pixels, not points, keeps the em at 20 pixels whatever the dpi, as the constants
    // above assume.
    f.setPixelSize(20);
    return f;
}

// Compares channel by channel and ignores alpha. The default tolerance also takes in edge pixels
// blended part of the way to the background: on white, black ink counts up to grey 60. A tolerance
// of 0 asks for the exact colour.
bool IsColour(QRgb px, QColor c, int tol = 60)
{
    return std::abs(qRed(px) - c.red()) <= tol && std::abs(qGreen(px) - c.green()) <= tol
        && std::abs(qBlue(px) - c.blue()) <= tol;
}

// Bounding box of the pixels near colour c inside area (the whole image by default).
QRect InkOf(const QImage& img, QColor c, QRect area = QRect())
{
    if (area.isNull())
        area = img.rect();
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsColour(img.pixel(x, y), c)) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // r is still -1 when nothing matched, and callers recognise the null rectangle returned then.
    // Otherwise both corners are matching pixels, so right() and bottom() are inclusive.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

int CountOf(const QImage& img, QColor c, QRect area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += IsColour(img.pixel(x, y), c) ? 1 : 0;
    return n;
}

// Ink of "HHHH" drawn with its box's top-left at (x0, y0).
struct Expected {
    double left, right, top, bottom;
};
Expected HHHHInk(double x0, double y0)
{
    // The last H starts three advances in, so the ink ends at 3 * 15.04 + 13.08 = 58.20. For a box
    // at (0, 0) it covers x 1.96 to 58.20 and y 3.98 to 18.56.
    return {x0 + kInkL, x0 + 3 * kAdvH + kInkR, y0 + kInkT, y0 + kInkB};
}

void ExpectInk(const QRect& ink, const Expected& e, double tol = 1.5)
{
    ASSERT_FALSE(ink.isNull());
    EXPECT_NEAR(ink.left(), e.left, tol);
    // One is added because right() is the last inked column, while e.right is the edge after it.
    EXPECT_NEAR(ink.right() + 1, e.right, tol);
    EXPECT_NEAR(ink.top(), e.top, tol);
    EXPECT_NEAR(ink.bottom() + 1, e.bottom, tol);
}

} // namespace GDIpHelpersTest_detail

TEST(GDIpColours, ColorRefToOpaqueARGB)
{
    // A COLORREF keeps red in its lowest byte and an ARGB value keeps blue there, so the two ends
    // swap: 0x00332211 has red 0x11 and blue 0x33. The alpha becomes 0xFF.
    EXPECT_EQ(GDIp_ColorRef2ARGB(0x00332211u), 0xFF112233u);
    EXPECT_EQ(GDIp_ColorRef2ARGB(0x00000000u), 0xFF000000u);
    EXPECT_EQ(GDIp_ColorRef2ARGB(0xAB0000FFu), 0xFFFF0000u);   // the top byte of a COLORREF is not colour
    EXPECT_EQ(GDIp_ARGB2QColor(0x80102030u), QColor(0x10, 0x20, 0x30, 0x80));
    const QPen pen = GDIp_Pen(0xFF00FF00u, 2.5);
    EXPECT_EQ(pen.color(), QColor(0, 255, 0));
    EXPECT_DOUBLE_EQ(pen.widthF(), 2.5);
    EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
}

// A style outside 0 to 4 is no error: the call still returns GDIp_Ok and applies width and colour.
// The pen begins with alpha 0x80 and must end opaque.
TEST(GDIpPens, SetFromLogPen)
{
    struct Case {
        uint32_t style;
        Qt::PenStyle expected;
    };
    // Styles 0..4 are taken; anything else leaves the pen's dash style as it was.
    const Case cases[] = {{0, Qt::SolidLine},      {1, Qt::DashLine}, {2, Qt::DotLine},
                          {3, Qt::DashDotLine},    {4, Qt::DashDotDotLine},
                          {5, Qt::CustomDashLine}, {0x100, Qt::CustomDashLine}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        QPen pen = GDIp_Pen(0x80FFFFFFu, 1);
        // CustomDashLine serves as a marker, since none of the styles 0 to 4 maps to it; finding
        // it afterwards means that the dash style was left alone.
        pen.setStyle(Qt::CustomDashLine);
        EXPECT_EQ(GDIp_SetPenFromLogPen(pen, MakeLOGPEN(c.style, 4, 0x00FF8000)), GDIp_Ok);
        EXPECT_EQ(pen.style(), c.expected);
        EXPECT_DOUBLE_EQ(pen.widthF(), 4.0);
        EXPECT_EQ(pen.color(), QColor(0x00, 0x80, 0xFF, 0xFF));
    }
}

TEST(GDIpPens, SetFromLogPenCrxUsesTheLowAlphaByte)
{
    struct Case {
        int stored, alpha;
    };
    // The alpha is masked, not clamped: 300 is 0x12C and leaves 0x2C = 44, and 0 stays 0.
    // GDIp_SetPenColorAlpha and the brush helper below follow other rules.
    const Case cases[] = {{0, 0}, {128, 128}, {255, 255}, {0x1C0, 0xC0}, {300, 44}};
    for (const Case& c : cases) {
        QPen pen;
        GDIp_SetPenFromLogPenCrx(pen, MakeLOGPENcrx(PS_DOT, 2, 0x000000FF, c.stored, 1));
        EXPECT_EQ(pen.color(), QColor(255, 0, 0, c.alpha)) << c.stored;
        EXPECT_EQ(pen.style(), Qt::DotLine);
        EXPECT_DOUBLE_EQ(pen.widthF(), 2.0);
    }
}

TEST(GDIpPens, ColourWithAlphaIsClamped)
{
    struct Case {
        int given, alpha;
    };
    // Here the alpha is clamped, so 256 gives 255 where masking to the low byte would give 0. Dash
    // style and width have to stay as they were.
    const Case cases[] = {{0, 0}, {17, 17}, {255, 255}, {256, 255}, {100000, 255}, {-5, 0}};
    for (const Case& c : cases) {
        QPen pen(Qt::DashLine);
        pen.setWidth(3);
        GDIp_SetPenColorAlpha(pen, c.given, RGB(1, 2, 3));
        EXPECT_EQ(pen.color(), QColor(1, 2, 3, c.alpha)) << c.given;
        EXPECT_EQ(pen.style(), Qt::DashLine);
        EXPECT_EQ(pen.width(), 3);
    }
}

TEST(GDIpBrushes, SolidBrushWithTheAlphaRules)
{
    struct Case {
        int stored, alpha;
    };
    // A stored alpha of 0 stands for 40, values from 1 to 255 are taken as they are, and larger
    // ones become 255.
    const Case cases[] = {{0, 40}, {1, 1}, {200, 200}, {255, 255}, {256, 255}, {4096, 255}};
    for (const Case& c : cases) {
        QBrush brush(Qt::blue, Qt::CrossPattern);
        // Hatched records still give a solid brush here.
        GDIp_SetBrushFromLogBrushCrx(brush, MakeLOGBRUSHcrx(BS_HATCHED, RGB(10, 20, 30), HS_CROSS, c.stored, 0));
        EXPECT_EQ(brush.style(), Qt::SolidPattern);
        EXPECT_EQ(brush.color(), QColor(10, 20, 30, c.alpha)) << c.stored;
    }
}

// Looks at painted pixels rather than at the brush: if the zero were used as it stands, the fill
// would be invisible and the pixel would stay 255.
TEST(GDIpBrushes, AlphaZeroFillsAtForty)
{
    // Black at alpha 40 over white: 255 * (1 - 40/255) = 215.
    QImage img = GDIpHelpersTest_detail::Canvas(20, 20);
    {
        QPainter g(&img);
        QBrush brush;
        GDIp_SetBrushFromLogBrushCrx(brush, MakeLOGBRUSHcrx(BS_SOLID, 0, 0, 0, 1));
        g.fillRect(QRect(0, 0, 20, 20), brush);
    }
    EXPECT_NEAR(qRed(img.pixel(10, 10)), 215, 1);
    EXPECT_NEAR(qBlue(img.pixel(10, 10)), 215, 1);
}

TEST(GDIpText, Measuring)
{
    QImage img = GDIpHelpersTest_detail::Canvas(10, 10);
    QPainter g(&img);
    const QFont font = GDIpHelpersTest_detail::Font20();
    EXPECT_EQ(GDIp_GetStringWidth(g, QString(), font), 0.0);
    EXPECT_NEAR(GDIp_GetStringWidth(g, QStringLiteral("HHHH"), font), 4 * 15.04, 0.6);
    EXPECT_NEAR(GDIp_GetFontHeight(g, font), 23.28, 1.0);

    // Sizes are whole pixels, the width cut off rather than rounded up: 4 * 15.04 = 60.16 gives
    // 60, and one line of 23.28 gives about 23.
    const QRect r = GDIp_GetStringRect(g, QStringLiteral("HHHH"), font);
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    EXPECT_NEAR(r.width(), 60, 1);
    EXPECT_NEAR(r.height(), 23, 1);
    EXPECT_EQ(r.width(), int(GDIp_GetStringWidth(g, QStringLiteral("HHHH"), font)));

    // The widest line sets the width and each line adds its height, here 2 * 23.28 = 46.56.
    const QRect two = GDIp_GetStringRect(g, QStringLiteral("H\nHHHH"), font);
    EXPECT_EQ(two.width(), r.width());
    EXPECT_NEAR(two.height(), 2 * 23.28, 1.5);

    const QRect none = GDIp_GetStringRect(g, QString(), font);
    EXPECT_EQ(none.width(), 0);
    EXPECT_EQ(none.height(), 0);
}

TEST(GDIpText, DrawStringAlignment)
{
    using namespace GDIpHelpersTest_detail;
    // The align bits used below are 0x01 centre, 0x02 left and 0x04 right, then 0x20 middle, 0x40
    // bottom and 0x80 top; with none set the text goes left and top.
    const double W = 4 * kAdvH, H = kLine;
    struct Case {
        unsigned align;
        double dx, dy;   // box top-left relative to the point
    };
    // With 0x04 | 0x40 the box of 60.16 by 23.28 ends at the point (100, 60), so its top-left is
    // (39.84, 36.72) and the ink covers x 41.80 to 98.04 and y 40.70 to 55.28.
    const Case cases[] = {
        {0, 0, 0},
        {0x01, -W / 2, 0},
        {0x02, 0, 0},
        {0x04, -W, 0},
        {0x01 | 0x04, -W / 2, 0},   // centre is tested first
        {0x02 | 0x04, 0, 0},        // then left
        {0x20, 0, -H / 2},
        {0x40, 0, -H},
        {0x80, 0, 0},
        {0x20 | 0x40, 0, -H / 2},   // middle is tested first
        {0x40 | 0x80, 0, -H},       // then bottom
        {0x04 | 0x40, -W, -H},
        {0x01 | 0x20, -W / 2, -H / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align 0x" << std::hex << c.align);
        QImage img = Canvas(200, 120);
        {
            QPainter g(&img);
            EXPECT_EQ(GDIp_DrawString(g, QStringLiteral("HHHH"), Font20(), QPointF(100, 60), QBrush(Qt::blue), c.align),
                      GDIp_Ok);
        }
        ExpectInk(InkOf(img, Qt::blue), HHHHInk(100 + c.dx, 60 + c.dy));
        EXPECT_EQ(InkOf(img, Qt::black), QRect());   // drawn in the brush's colour only
    }
}

// The text is drawn in another font and colour than the painter holds, yet the red pen and the
// 9-pixel font must still be set afterwards, or later drawing on the same painter would change.
TEST(GDIpText, DrawStringLeavesThePainterAlone)
{
    QImage img = GDIpHelpersTest_detail::Canvas(100, 50);
    QPainter g(&img);
    g.setPen(QPen(Qt::red, 3));
    QFont other(QStringLiteral("DejaVu Serif"));
    other.setPixelSize(9);
    g.setFont(other);
    GDIp_DrawString(g, QStringLiteral("HH"), GDIpHelpersTest_detail::Font20(), QPointF(5, 5), QBrush(Qt::blue));
    EXPECT_EQ(g.pen().color(), QColor(Qt::red));
    EXPECT_EQ(g.font().pixelSize(), 9);
    g.end();
    // This painter is never begun and so is not active. GDIp_DrawString reports that by its return
    // value, whereas GDIp_DrawStringPortrait raises an event.
    QPainter idle;
    EXPECT_EQ(GDIp_DrawString(idle, QStringLiteral("x"), GDIpHelpersTest_detail::Font20(), QPointF(), QBrush()),
              GDIp_WrongState);
}

TEST(GDIpText, DrawStringPortraitReadsUpwards)
{
    using namespace GDIpHelpersTest_detail;
    const double W = 4 * kAdvH, H = kLine;
    // Turned by 270 degrees, a point (u, v) of the text's box lands at (x + v, y - u).
    struct Case {
        unsigned align;
        double dx, dy;   // move of the anchor
    };
    // Turning the text swaps what the bits move: the horizontal ones shift it along y and the
    // vertical ones along x. Right alignment moves u by -W, which y - u turns into +60.16; bottom
    // alignment moves x by -23.28.
    const Case cases[] = {
        {0, 0, 0},       {0x01, 0, W / 2},      {0x04, 0, W},      {0x02 | 0x04, 0, 0},
        {0x20, -H / 2, 0}, {0x40, -H, 0},       {0x01 | 0x40, -H, W / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align 0x" << std::hex << c.align);
        QImage img = Canvas(150, 200);
        {
            QPainter g(&img);
            g.translate(3, 4);   // the caller's frame must survive the call
            EXPECT_EQ(GDIp_DrawStringPortrait(g, QStringLiteral("HHHH"), Font20(), QPointF(60, 120),
                                              QBrush(Qt::blue), c.align),
                      GDIp_Ok);
            EXPECT_EQ(g.worldTransform(), QTransform::fromTranslate(3, 4));
        }
        // 3 and 4 are the caller's translation, which applies on top of the anchor. For align 0
        // the origin is (63, 124), and the ink covers x 66.98 to 81.56 and y 65.80 to 122.04, with
        // the first letter lowest.
        const double x = 3 + 60 + c.dx, y = 4 + 120 + c.dy;
        const Expected box = HHHHInk(0, 0);
        ExpectInk(InkOf(img, Qt::blue), {x + box.top, x + box.bottom, y - box.right, y - box.left});
    }
}

TEST(GDIpText, DrawStringPortraitRaisesOnAnIdlePainter)
{
    QPainter idle;
    try {
        GDIp_DrawStringPortrait(idle, QStringLiteral("x"), GDIpHelpersTest_detail::Font20(), QPointF(1, 1),
                                QBrush(Qt::black), 0);
        FAIL() << "no event raised";
    } catch (const Qelpevent& e) {
        // Module and message are compared as literal text, so a change to either string in the
        // helper has to be made here too.
        EXPECT_EQ(e.GetModule(), QStringLiteral("GDIp_DrawStringPortrait"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Gdiplus::TransalateTransform() failed"));
    }
}

TEST(GDIpShapes, CircleInItsSquare)
{
    using namespace GDIpHelpersTest_detail;
    QImage img = Canvas(60, 60);
    {
        QPainter g(&img);
        EXPECT_EQ(GDIp_DrawCircle(g, GDIp_Pen(0xFF000000u, 1), 30, 25, 10), GDIp_Ok);
    }
    // Centre (30, 25) and radius 10 give columns 20 to 40 and rows 15 to 35.
    const QRect ink = InkOf(img, Qt::black);
    EXPECT_NEAR(ink.left(), 20, 1);
    EXPECT_NEAR(ink.right(), 40, 1);
    EXPECT_NEAR(ink.top(), 15, 1);
    EXPECT_NEAR(ink.bottom(), 35, 1);
    EXPECT_TRUE(IsColour(img.pixel(30, 25), Qt::white, 0));   // outline only
}

TEST(GDIpShapes, RectFillsOnlyWhenWiderThanTwoPens)
{
    using namespace GDIpHelpersTest_detail;
    struct Case {
        const char* what;
        int x1, y1, x2, y2;
        qreal penWidth;
        bool withBrush, filled;
    };
    // Width and height both have to exceed twice the pen width, whichever corner is given first.
    // At pen 3 a side of 7 leaves 4 pixels between the strokes and is filled; a side of 6 is not.
    const Case cases[] = {
        {"filled", 10, 10, 40, 30, 1, true, true},
        {"corners swapped", 40, 30, 10, 10, 1, true, true},
        {"no brush", 10, 10, 40, 30, 1, false, false},
        {"too narrow for the pen", 10, 10, 16, 30, 3, true, false},    // 6 is not above 2 * 3
        {"just wide enough", 10, 10, 17, 30, 3, true, true},           // 7 is
        {"too low for the pen", 10, 10, 40, 16, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = Canvas(60, 50);
        const QBrush red(Qt::red);
        {
            QPainter g(&img);
            EXPECT_EQ(GDIp_DrawRect(g, GDIp_Pen(0xFF0000FFu, c.penWidth), c.x1, c.y1, c.x2, c.y2,
                                    c.withBrush ? &red : nullptr),
                      GDIp_Ok);
        }
        const int l = std::min(c.x1, c.x2), r = std::max(c.x1, c.x2);
        const int t = std::min(c.y1, c.y2), b = std::max(c.y1, c.y2);
        // Outline centred on the edges.
        const QRect outline = InkOf(img, Qt::blue);
        // The stroke lies half inside and half outside the edge: at pen 3 the left edge 10 gives
        // 8.5. Right and bottom take 1 off because the ink's bounds are inclusive.
        EXPECT_NEAR(outline.left(), l - c.penWidth / 2, 1);
        EXPECT_NEAR(outline.right(), r + c.penWidth / 2 - 1, 1);
        EXPECT_NEAR(outline.top(), t - c.penWidth / 2, 1);
        EXPECT_NEAR(outline.bottom(), b + c.penWidth / 2 - 1, 1);
        const QRgb centre = img.pixel((l + r) / 2, (t + b) / 2);
        EXPECT_TRUE(IsColour(centre, c.filled ? QColor(Qt::red) : QColor(Qt::white), 0));
        EXPECT_TRUE(IsColour(img.pixel(0, 0), Qt::white, 0));
    }
}

TEST(GDIpShapes, CalloutPointerFollowsTheRow)
{
    using namespace GDIpHelpersTest_detail;
    struct Case {
        const char* what;
        // The row alone decides on the pointer: above the top edge it points up, below the bottom
        // edge down, and on the top edge or inside the box there is none.
        int py;
        bool up, down;
    };
    // Box (10, 30) .. (50, 50); mid = (10 + 50 + 1) / 2 = 30.
    const Case cases[] = {{"above", 5, true, false}, {"below", 75, false, true}, {"inside", 40, false, false},
                          {"on the top edge", 30, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = Canvas(60, 80);
        {
            QPainter g(&img);
            // The corners are passed in reverse, (50, 50) and then (10, 30); the drawing must come
            // out as if they were in order.
            EXPECT_EQ(GDIp_DrawCallout(g, GDIp_Pen(0xFF000000u, 1), 50, 50, 10, 30, c.py), GDIp_Ok);
        }
        const QRect ink = InkOf(img, Qt::black);
        EXPECT_EQ(ink.left(), 10);
        EXPECT_NEAR(ink.right(), 50, 1);
        EXPECT_EQ(ink.top(), c.up ? c.py : 30);
        EXPECT_NEAR(ink.bottom(), c.down ? c.py : 50, 1);
        // The pointer's tip is at the box's middle column.
        if (c.up || c.down) {
            const int tipRow = c.py;
            const QRect tip = InkOf(img, Qt::black, QRect(0, tipRow, 60, 1));
            EXPECT_EQ(tip.left(), 30);
        }
        // Between the box and the tip, only the pointer's columns are drawn.
        const QRect above = InkOf(img, Qt::black, QRect(0, 0, 60, 29));
        const QRect below = InkOf(img, Qt::black, QRect(0, 52, 60, 28));
        if (c.up) {
            EXPECT_GE(above.left(), 28);
            EXPECT_LE(above.right(), 32);
        } else {
            EXPECT_TRUE(above.isNull());
        }
        if (c.down) {
            EXPECT_GE(below.left(), 28);
            EXPECT_LE(below.right(), 32);
        } else {
            EXPECT_TRUE(below.isNull());
        }
    }
}

TEST(GDIpShapes, CalloutAtPutsTheTipWhereAsked)
{
    using namespace GDIpHelpersTest_detail;
    QImage img = Canvas(60, 80);
    {
        QPainter g(&img);
        // Here the tip has a column of its own as well as a row: (4, 6) lies to the left of the
        // box (20, 30) .. (50, 50), so the pointer slants and its tip is both the topmost and the
        // leftmost ink.
        GDIp_DrawCalloutAt(g, GDIp_Pen(0xFF000000u, 1), 20, 30, 50, 50, 4, 6, nullptr);
    }
    const QRect ink = InkOf(img, Qt::black);
    EXPECT_EQ(ink.topLeft(), QPoint(4, 6));
    // The pointer still leaves the top edge around its middle (35).
    const QRect edgeRow = InkOf(img, Qt::black, QRect(0, 29, 60, 1));
    EXPECT_GE(edgeRow.left(), 31);
}

TEST(GDIpShapes, CalloutFillIsWhiteUnderTheBrush)
{
    using namespace GDIpHelpersTest_detail;
    // Half-transparent red over a white under-fill, not over the blue background.
    QImage img = Canvas(60, 60, Qt::blue);
    const QBrush brush(QColor(255, 0, 0, 128));
    {
        QPainter g(&img);
        GDIp_DrawCallout(g, GDIp_Pen(0xFF000000u, 1), 10, 20, 50, 50, 2, &brush);
    }
    const QRgb inside = img.pixel(30, 35);
    // Over white, alpha 128 keeps red full and gives green 255 * (1 - 128/255) = 127. Directly
    // over the blue background the same brush would give red 128 and green 0.
    EXPECT_NEAR(qRed(inside), 255, 2);
    EXPECT_NEAR(qGreen(inside), 127, 2);
    EXPECT_NEAR(qBlue(inside), 127, 2);
    // Inside the pointer too.
    const QRgb pointer = img.pixel(30, 17);
    EXPECT_NEAR(qBlue(pointer), 127, 40);
    EXPECT_TRUE(IsColour(img.pixel(5, 5), Qt::blue, 0));
}

TEST(GDIpShapes, CalloutStringPlacesTheBoxBySide)
{
    using namespace GDIpHelpersTest_detail;
    struct Case {
        int side;
        bool up, down;
    };
    // Only the sign of side counts, so 1 and 5 give the same drawing. Positive puts the box above
    // the point with the pointer down, negative puts it below with the pointer up, and zero starts
    // the box at the point without a pointer.
    const Case cases[] = {{1, false, true}, {5, false, true}, {-1, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        QImage img = Canvas(200, 220);
        int w = 0, h = 0;
        {
            QPainter g(&img);
            const QRect m = GDIp_GetStringRect(g, QStringLiteral("HH"), Font20());
            w = m.width();
            h = m.height();
            const QBrush yellow(Qt::yellow);
            EXPECT_EQ(GDIp_DrawCalloutString(g, GDIp_Pen(0xFF000000u, 1), Font20(), QStringLiteral("HH"), 100, 110,
                                             c.side, QBrush(Qt::blue), &yellow),
                      1);
        }
        EXPECT_NEAR(w, 30, 1);   // 2 * 15.04, truncated
        const int left = 100 - w / 2;
        // With w = 30 and h = 23 the left edge is 85, and top becomes 110 - 23 - 15 = 72 for a
        // positive side, 110 + 11 + 15 = 136 for a negative one and stays 110 for zero.
        int top = 110;
        if (c.side > 0)
            top -= h + 15;
        else if (c.side < 0)
            top += h / 2 + 15;
        // Box interior filled, edges outlined.
        EXPECT_TRUE(IsColour(img.pixel(left + 1, top + 1), Qt::yellow, 0));
        EXPECT_TRUE(IsColour(img.pixel(left, top + h / 2), Qt::black, 0));
        EXPECT_TRUE(IsColour(img.pixel(left + w, top + h / 2), Qt::black, 0));
        // The text sits at the box's top-left corner.
        ExpectInk(InkOf(img, Qt::blue), {left + kInkL, left + kAdvH + kInkR, top + kInkT, top + kInkB});
        // The pointer reaches y = 110 at the middle column.
        const QRect all = InkOf(img, Qt::black);
        if (c.down) {
            EXPECT_EQ(all.bottom(), 110);
        }
        if (c.up) {
            EXPECT_EQ(all.top(), 110);
        }
        if (!c.up && !c.down) {
            EXPECT_EQ(all.top(), 110);
            EXPECT_NEAR(all.bottom(), 110 + h, 1);
        }
    }
}

TEST(GDIpFormat, SignificantDigits)
{
    struct Case {
        int digits;
        double value;
        const char* text;
    };
    // While the value's decimal exponent is below digits, that many decimals are printed; from
    // there on none are. At 4 digits 123.456 (exponent 2) gives 123.4560 and 12345.6 (exponent 4)
    // gives 12346. An exponent below -4 or above 20 switches to the short scientific form, and
    // zero of either sign is a plain 0.
    const Case cases[] = {
        {4, 0.0, "0"},
        {4, -0.0, "0"},
        {4, 123.456, "123.4560"},
        {4, -123.456, "-123.4560"},
        {4, 12345.6, "12346"},
        {4, 0.0000123, "1.23e-05"},
        {4, 0.0001, "0.0001"},            // exponent -4 is not below -4
        {4, 0.00009, "9e-05"},
        {2, 99.999, "100.00"},           // "%14.7e" gives 9.9999000e+01: exponent 1
        {2, 999.4, "999"},
        {4, 1e20, "100000000000000000000"},
        {4, 1e21, "1e+21"},
        {7, 9999999.6, "10000000"},       // 1 added above a million lifts the exponent to 7
        {7, 5000000.25, "5000000.2500000"},
        {0, 5.25, "5"},
        {4, -DBL_MAX, "-1.79769e+308"},
        {4, INFINITY, "inf"},
        {4, -INFINITY, "-inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValue_SigDigits(c.digits, c.value), QString::fromLatin1(c.text))
            << c.digits << " " << c.value;
    // C libraries differ in whether they print NaN with a minus sign, so sign and case are removed
    // before comparing.
    EXPECT_EQ(FormatValue_SigDigits(4, NAN).toLower().remove(QLatin1Char('-')), QStringLiteral("nan"));

    // Each result is the caller's own: an earlier one survives later calls.
    const QString first = FormatValue_SigDigits(4, 1.5);
    FormatValue_SigDigits(4, 2.5);
    EXPECT_EQ(first, QStringLiteral("1.5000"));
}

TEST(GDIpHitTests, NearPoint)
{
    struct Case {
        QPoint p;
        int x, y, tol;
        bool near;
    };
    // Each axis is tested by itself, so the zone is a square: (5, 15) is 7.07 away from (10, 10)
    // and still near at tolerance 5. The limit itself counts, and a negative tolerance refuses
    // even a neighbouring point. INT_MIN - INT_MAX does not fit an int; wrapped to 32 bits it
    // would be 1 and pass as near.
    const Case cases[] = {
        {{10, 10}, 10, 10, 0, true},  {{15, 10}, 10, 10, 5, true}, {{16, 10}, 10, 10, 5, false},
        {{10, 5}, 10, 10, 5, true},   {{10, 4}, 10, 10, 5, false}, {{5, 15}, 10, 10, 5, true},
        {{-3, -3}, 0, 0, 3, true},    {{11, 10}, 10, 10, -1, false},
        {{INT_MIN, 0}, INT_MAX, 0, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPoint_IsNearPoint(c.p, c.x, c.y, c.tol), c.near) << c.p.x() << "," << c.p.y();
}

TEST(GDIpHitTests, NearLine)
{
    struct Case {
        const char* what;
        QPoint p;
        int x1, y1, x2, y2;
        bool near;
    };
    // The limit is a fixed 5 pixels on the distance cut to a whole number, so anything below 6 is
    // near, and x may lie at most 5 outside the segment's ends, given in either order. In the last
    // row the distance is 9 / 1.414 = 6.36. Its span of 4000000000 does not fit a signed 32-bit
    // integer, so the arithmetic has to be wider.
    const Case cases[] = {
        {"on a flat line", {50, 0}, 0, 0, 100, 0, true},
        {"5 above", {50, 5}, 0, 0, 100, 0, true},
        {"6 above", {50, 6}, 0, 0, 100, 0, false},
        {"5 below", {50, -5}, 0, 0, 100, 0, true},
        {"5 left of the start", {-5, 0}, 0, 0, 100, 0, true},
        {"6 left of the start", {-6, 0}, 0, 0, 100, 0, false},
        {"5 right of the end", {105, 0}, 0, 0, 100, 0, true},
        {"6 right of the end", {106, 0}, 0, 0, 100, 0, false},
        {"ends given backwards", {106, 0}, 100, 0, 0, 0, false},
        // Diagonal: distance 700 / 141.42 = 4.95, 800 / 141.42 = 5.66 (truncated to 5), 900 / 141.42 = 6.36.
        {"diagonal 4.95", {50, 57}, 0, 0, 100, 100, true},
        {"diagonal 5.66 truncates", {50, 58}, 0, 0, 100, 100, true},
        {"diagonal 6.36", {50, 59}, 0, 0, 100, 100, false},
        // The y range of the segment is not tested: the line goes on.
        {"vertical, far beyond the end", {15, 500}, 10, 0, 10, 100, true},
        {"vertical, 6 aside", {16, 50}, 10, 0, 10, 100, false},
        {"beyond the segment on its line", {150, 150}, 0, 0, 100, 100, false},
        // Both ends in one place: distance to that point.
        {"point segment 5", {13, 14}, 10, 10, 10, 10, true},
        {"point segment 5.66", {14, 14}, 10, 10, 10, 10, true},
        {"point segment 7.07", {15, 15}, 10, 10, 10, 10, false},
        {"huge coordinates", {0, 3}, -2000000000, 0, 2000000000, 0, true},
        {"huge coordinates off", {0, 9}, -2000000000, -2000000000, 2000000000, 2000000000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPoint_IsNearLine(c.p, c.x1, c.y1, c.x2, c.y2), c.near) << c.what;
}

TEST(GDIpNames, PeriodUnits)
{
    struct Case {
        int unit;
        const char* name;
    };
    // 0 and 6 lie just outside the valid range of 1 to 5, so they and -1 get the placeholder name;
    // the two checks after the loop pin the ends of that range.
    const Case cases[] = {{EPUnits_Year, "Year"}, {EPUnits_Quarter, "Quarter"}, {EPUnits_Month, "Month"},
                          {EPUnits_Week, "Week"}, {EPUnits_Day, "Day"},         {0, "PUnits?"},
                          {6, "PUnits?"},         {-1, "PUnits?"}};
    for (const Case& c : cases)
        EXPECT_EQ(EPUnits_Name(c.unit), QString::fromLatin1(c.name)) << c.unit;
    EXPECT_EQ(int(EPUnits_Year), 1);
    EXPECT_EQ(int(EPUnits_Day), 5);
}
