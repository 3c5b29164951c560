// Device-context helpers drawing into 96-dpi images.
#include "DovrauiDC.h"
#include <QFontMetricsF>
#include <QImage>
#include <climits>
#include <gtest/gtest.h>

namespace DCTest_detail {

// A white 96-dpi canvas.
QImage Canvas(int w, int h)
{
    // The pixels of a new QImage are uninitialised, so the fill has to come before anything is
    // measured. Dots per metre are whole numbers: 3780 * 0.0254 = 96.01, which reads back as 96
    // dpi.
    QImage img(w, h, QImage::Format_ARGB32);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    img.fill(Qt::white);
    return img;
}

// Bounding box of the pixels darker than mid-grey; null when there are none.
QRect Ink(const QImage& img)
{
    // The extremes start reversed, so the first dark pixel sets all four. r stays at -1 when no
    // pixel qualifies, which is how a blank image is told apart. Pure red has a qGray of 87 and so
    // counts as ink too.
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    // A QRect built from two points includes both of them, so right() and bottom() name the last
    // inked column and row, not the edge after them.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// A size in pixels keeps the expected text measurements independent of the dpi of the device.
QFont Px(int px)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    return f;
}

} // namespace DCTest_detail

TEST(DovrauiDC, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    };
    // 11 * 72 / 96 = 8.25 gives 8, and 3 * 1 / 2 = 1.5 gives 2, or -2 with one negative sign. A
    // zero divisor and a result too big for int both give -1. INT_MAX * 2 / 2 must still come out
    // exact, so the product may not be cut to int before the division.
    const Case cases[] = {
        {12, 96, 72, 16}, {11, 72, 96, 8},  {13, 72, 96, 10}, {-11, 72, 96, -8}, {3, 1, 2, 2},
        {-3, 1, 2, -2},   {3, -1, 2, -2},   {3, 1, -2, -2},   {-3, 1, -2, 2},    {5, 5, 0, -1},
        {INT_MAX, 2, 1, -1}, {INT_MAX, 2, 2, INT_MAX}, {0, 7, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(DovrauiDC, PointSizeOfAFontRecord)
{
    struct Case {
        int height, dpi, points;
    };
    // -height * 72 / dpi, rounded.
    const Case cases[] = {{-16, 96, 12}, {-11, 96, 8}, {-13, 96, 10}, {-16, 72, 16}, {-16, 120, 10}, {-16, 0, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(LOGFONT2PointSize(MakeLOGFONTW(c.height, 400, QString()), c.dpi), c.points)
            << c.height << " at " << c.dpi;
    // A 20-pixel cell of DejaVu Sans has a 17-pixel em: 17 * 72 / 96 = 12.75 -> 13.
    EXPECT_EQ(LOGFONT2PointSize(MakeLOGFONTW(20, 400, QStringLiteral("DejaVu Sans")), 96), 13);
    // No height: the 12-pixel default, 9 points.
    EXPECT_EQ(LOGFONT2PointSize(MakeLOGFONTW(0, 400, QString()), 96), 9);

    QImage img = DCTest_detail::Canvas(8, 8);
    // The painter overload has to find 96 dpi through the image, and a null painter must give the
    // same 12 points.
    QPainter p(&img);
    EXPECT_EQ(LOGFONT2PointSize(MakeLOGFONTW(-16, 400, QString()), &p), 12);
    EXPECT_EQ(LOGFONT2PointSize(MakeLOGFONTW(-16, 400, QString()), static_cast<QPainter*>(nullptr)), 12);
}

TEST(DovrauiDC, SafeCDCRestoresThePainter)
{
    QImage img = DCTest_detail::Canvas(20, 20);
    QPainter p(&img);
    p.setPen(QPen(Qt::red, 3));
    p.setBrush(Qt::green);
    p.setFont(DCTest_detail::Px(11));
    {
        // The inner scope matters: the state is put back when the guard is destroyed, so the
        // checks after the brace see the restored painter.
        SafeCDC guard(&p);
        ASSERT_TRUE(guard.isValid());
        EXPECT_EQ(guard.dc(), &p);
        guard->setPen(QPen(Qt::blue, 7));
        guard->setBrush(Qt::yellow);
        guard->setFont(DCTest_detail::Px(30));
        guard->translate(5, 5);
        {
            // Guards nest. Leaving this one must bring back the blue pen set under the outer
            // guard, not the red one from before it.
            SafeCDC inner(&p);
            p.setPen(Qt::black);
        }
        EXPECT_EQ(p.pen().color(), QColor(Qt::blue));
    }
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
    EXPECT_EQ(p.pen().width(), 3);
    EXPECT_EQ(p.brush().color(), QColor(Qt::green));
    EXPECT_EQ(p.font().pixelSize(), 11);
    // The translate made through the guard has to be undone as well, not just pen, brush and font.
    EXPECT_TRUE(p.worldTransform().isIdentity());

    SafeCDC none(static_cast<QPainter*>(nullptr));
    EXPECT_FALSE(none.isValid());
}

TEST(DovrauiDC, SafeCDCOnADeviceOpensAndClosesItsOwnPainter)
{
    QImage img = DCTest_detail::Canvas(10, 10);
    {
        SafeCDC guard(&img);
        ASSERT_TRUE(guard.isValid());
        // Only an open painter makes the image report active painting. Once the guard is gone the
        // image must be free again, as a device takes one painter at a time.
        EXPECT_TRUE(img.paintingActive());
        guard->fillRect(QRect(2, 2, 3, 3), Qt::black);
    }
    EXPECT_FALSE(img.paintingActive());
    EXPECT_EQ(DCTest_detail::Ink(img), QRect(2, 2, 3, 3));

    // A device already being painted on is not taken over.
    QPainter busy(&img);
    SafeCDC second(static_cast<QPaintDevice*>(&img));
    EXPECT_FALSE(second.isValid());
}

TEST(DovrauiDC, RectFromCentreOrCorners)
{
    struct Case {
        const char* what;
        // With corners 0, a and b are the centre and c and d the width and height; with corners 1,
        // (a, b) and (c, d) are opposite corners in either order.
        int a, b, c, d, corners;
        QRect outline;   // pixels the one-pixel outline covers
    };
    const Case cases[] = {
        // Centre (20, 20), 10 by 6: left 15, top 17, right 25, bottom 23, edges 25 and 23 excluded.
        {"centre", 20, 20, 10, 6, 0, QRect(QPoint(15, 17), QPoint(24, 22))},
        {"corners", 5, 6, 30, 12, 1, QRect(QPoint(5, 6), QPoint(29, 11))},
        {"corners swapped", 30, 12, 5, 6, 1, QRect(QPoint(5, 6), QPoint(29, 11))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = DCTest_detail::Canvas(40, 40);
        {
            // The painter lives in its own block so that it has finished before the pixels are
            // read.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);   // the helper draws sharp anyway
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::red);
            EXPECT_TRUE(CDC_Rect(&p, c.a, c.b, c.c, c.d, c.corners));
            // Drawing sharp must not cost the caller the hint: it has to be on again when the
            // helper returns.
            EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
        }
        EXPECT_EQ(DCTest_detail::Ink(img), c.outline);
        const QRect o = c.outline;
        // Exact black is required along the outline, so an edge blended by antialiasing would fail
        // here. The inner loop below asserts, so a wrong fill stops at its first bad pixel.
        for (int x = o.left(); x <= o.right(); ++x) {
            EXPECT_EQ(img.pixel(x, o.top()), qRgb(0, 0, 0)) << x;
            EXPECT_EQ(img.pixel(x, o.bottom()), qRgb(0, 0, 0)) << x;
        }
        for (int y = o.top() + 1; y < o.bottom(); ++y) {
            EXPECT_EQ(img.pixel(o.left(), y), qRgb(0, 0, 0)) << y;
            EXPECT_EQ(img.pixel(o.right(), y), qRgb(0, 0, 0)) << y;
            for (int x = o.left() + 1; x < o.right(); ++x)
                ASSERT_EQ(img.pixel(x, y), qRgb(255, 0, 0)) << x << "," << y;
        }
    }
    EXPECT_FALSE(CDC_Rect(nullptr, 0, 0, 5, 5, 1));
}

TEST(DovrauiDC, CircleAroundItsCentre)
{
    QImage img = DCTest_detail::Canvas(40, 40);
    {
        QPainter p(&img);
        p.setPen(QPen(Qt::black, 1));
        // Radius 5 around (20, 18) covers columns 20 - 5 = 15 to 25 and rows 13 to 23. Both ends
        // are inked, 11 pixels across, unlike the rectangle, whose right and bottom edges are
        // excluded.
        EXPECT_TRUE(CDC_Circle(&p, 20, 18, 5));
    }
    const QRect ink = DCTest_detail::Ink(img);
    EXPECT_EQ(ink.left(), 15);
    EXPECT_EQ(ink.right(), 25);
    EXPECT_EQ(ink.top(), 13);
    EXPECT_EQ(ink.bottom(), 23);
    EXPECT_EQ(qGray(img.pixel(20, 18)), 255);   // outline only, the default brush is empty
}

TEST(DovrauiDC, StringRectIsTheTextExtent)
{
    QImage img = DCTest_detail::Canvas(100, 40);
    QPainter p(&img);
    p.setFont(DCTest_detail::Px(20));
    // DejaVu Sans "H" advances 1540/2048 em: 4 of them at 20 px = 60.2 px; the
    // line is ascent 1901 + descent 483 units = 23.3 px.
    const QRect r = CDC_GetStringRect(&p, QStringLiteral("HHHH"));
    EXPECT_EQ(r.topLeft(), QPoint(0, 0));
    EXPECT_NEAR(r.width(), 60.2, 1.0);
    EXPECT_NEAR(r.height(), 23.3, 1.0);
    // With a line break the width is that of the longest line, here the same HHHH, and the height
    // is that of two lines.
    const QRect two = CDC_GetStringRect(&p, QStringLiteral("HH\nHHHH"));
    EXPECT_EQ(two.width(), r.width());
    EXPECT_NEAR(two.height(), 2 * 23.3, 1.5);
    // Empty text and a missing painter both give an empty rectangle.
    EXPECT_TRUE(CDC_GetStringRect(&p, QString()).isEmpty());
    EXPECT_TRUE(CDC_GetStringRect(nullptr, QStringLiteral("x")).isEmpty());
}

TEST(DovrauiDC, TextOutAlignment)
{
    // "H" of DejaVu Sans at 20 px: ink from the baseline up by 1493/2048 em = 14.6 px,
    // and 2.0 .. 13.0 px (201..1339 units) right of the pen position.
    struct Case {
        const char* what;
        unsigned align;
        double inkLeft, inkRight;   // relative to x = 60
        double inkTop, inkBottom;   // relative to y = 40
    };
    // Pixels at size 20: 1901 / 2048 * 20 = 18.6 ascent, 483 / 2048 * 20 = 4.7 descent and 1493 /
    // 2048 * 20 = 14.6 for the height of the H.
    const double asc = 18.6, desc = 4.7, cap = 14.6;
    // Right alignment shifts the ink left by the full advance of 15.0, centring by half of it.
    // With TA_TOP the baseline lies at y + 18.6, so the ink starts at 18.6 - 14.6 = 4.0 below y;
    // with TA_BOTTOM it lies 4.7 above y.
    const Case cases[] = {
        {"left top", TA_LEFT | TA_TOP, 2.0, 13.0, asc - cap, asc},
        {"right top", TA_RIGHT | TA_TOP, 2.0 - 15.0, 13.0 - 15.0, asc - cap, asc},
        {"centre baseline", TA_CENTER | TA_BASELINE, 2.0 - 7.5, 13.0 - 7.5, -cap, 0},
        {"left bottom", TA_LEFT | TA_BOTTOM, 2.0, 13.0, -desc - cap, -desc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img = DCTest_detail::Canvas(120, 80);
        {
            QPainter p(&img);
            p.setFont(DCTest_detail::Px(20));
            p.setPen(Qt::black);
            EXPECT_TRUE(CDC_TextOut(&p, 60, 40, QStringLiteral("H"), c.align));
        }
        const QRect ink = DCTest_detail::Ink(img);
        // A blank image gives a null rectangle, whose coordinates would only produce misleading
        // distances below.
        ASSERT_FALSE(ink.isNull());
        EXPECT_NEAR(ink.left(), 60 + c.inkLeft, 1.5);
        // right() is the last inked pixel while the expected value is an edge, hence the + 1. The
        // tolerance leaves room for hinting and soft glyph edges.
        EXPECT_NEAR(ink.right() + 1, 60 + c.inkRight, 1.5);
        EXPECT_NEAR(ink.top(), 40 + c.inkTop, 1.5);
        EXPECT_NEAR(ink.bottom() + 1, 40 + c.inkBottom, 1.5);
    }
}

TEST(DovrauiDC, TextOutInAGivenColourKeepsThePen)
{
    QImage img = DCTest_detail::Canvas(60, 40);
    QPainter p(&img);
    p.setFont(DCTest_detail::Px(20));
    p.setPen(QPen(Qt::green, 2));
    EXPECT_TRUE(CDC_TextOut(&p, 5, 5, QStringLiteral("HH"), TA_LEFT | TA_TOP, RGB(255, 0, 0)));
    EXPECT_EQ(p.pen().color(), QColor(Qt::green));
    // Painting has to end before the pixels are counted.
    p.end();
    int red = 0, green = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            // Only nearly pure red counts, which leaves out the pale edge pixels of the glyphs.
            // The green count below needs a low red part, so the white background does not enter
            // it.
            if (qRed(px) > 200 && qGreen(px) < 50 && qBlue(px) < 50)
                ++red;
            if (qGreen(px) > 100 && qRed(px) < 50)
                ++green;
        }
    EXPECT_GT(red, 30);
    EXPECT_EQ(green, 0);
    EXPECT_FALSE(CDC_TextOut(nullptr, 0, 0, QStringLiteral("x")));
}

TEST(DovrauiDC, ImagesAreNinetySixDpi)
{
    const QImage img = Dovraui_CreateImage(30, 20, Qt::red);
    EXPECT_EQ(img.size(), QSize(30, 20));
    EXPECT_EQ(img.logicalDpiX(), 96);
    EXPECT_EQ(img.logicalDpiY(), 96);
    // The far corner pixel shows that the fill reaches the whole image.
    EXPECT_EQ(img.pixel(29, 19), qRgb(255, 0, 0));
    // A 12-point font is 16 pixels high there: 12 * 96 / 72.
    QImage canvas = Dovraui_CreateImage(10, 10);
    QPainter p(&canvas);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    const QFont pixelFont = LOGFONTW_ToQFont(MakeLOGFONTW(-16, 400, QStringLiteral("DejaVu Sans")));
    // Passing the canvas makes the metrics resolve points at its dpi instead of the screen's, so
    // equal ascents show that both fonts come out at 16 pixels.
    EXPECT_DOUBLE_EQ(QFontMetricsF(f, &canvas).ascent(), QFontMetricsF(pixelFont, &canvas).ascent());
    EXPECT_TRUE(Dovraui_CreateImage(-1, 5).isNull());
}
