// The bars of a histogram pane painted together against each bar painted alone as
// GDIp_DrawRect paints it: the pictures must be the same pixel for pixel, and where
// every bar is solid the visible spans must be the picture itself.
#include "DSeries/HistogramBars.h"
#include "PixelDifference.h"

#include "ObjectModel/GDIpHelpers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

namespace HistogramBarsTest {

struct Bar
{
    int x1, y1, x2, y2, paint;
};

// Bars as the histogram panes place them: one per item at `pixelsPerBar` from x 5, a
// bar `size` wide starting right of the previous bar's end and gap, from the zero row
// to its value's row; paint 0 or 1 by `paintOf`, rows by `rowOf`.
template <class RowOf, class PaintOf>
std::vector<Bar> placed(int count, double pixelsPerBar, int size, int gap, int zero, RowOf rowOf, PaintOf paintOf)
{
    std::vector<Bar> bars;
    int next = 0;
    for (int i = 0; i < count; ++i) {
        const int x = int(std::ceil(5.0 + i * pixelsPerBar + 0.05));
        const int left = x > next ? x : next + 1;
        bars.push_back({left, rowOf(i), x + size, zero, paintOf(i)});
        next = x + size + gap;
    }
    return bars;
}

struct Case
{
    const char* name;
    std::vector<Bar> bars;
    bool solid;                 // every bar without an inside: the spans are drawn
    QPoint shift{0, 0};         // the painter's translation
    QRect clip;                 // the painter's clip (none when null)
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    double penWidth = 1.0;
};

QImage paintWith(const Case& c, bool together)
{
    QImage image(300, 200, c.format);
    image.fill(QColor(250, 248, 240));
    QPainter g(&image);
    g.translate(c.shift);
    if (!c.clip.isNull())
        g.setClipRect(c.clip);
    QPen up(QColor(0, 128, 0)), down(QColor(200, 0, 30));
    up.setWidthF(c.penWidth);
    down.setWidthF(c.penWidth);
    const QBrush upFill(QColor(0, 200, 0, 160)), downFill(QColor(255, 160, 0));
    const SHistogramPaint paints[] = {{&up, &upFill}, {&down, &downFill}};
    if (together) {
        DSeriesHistogramBars bars;
        for (const Bar& b : c.bars)
            bars.Add(b.x1, b.y1, b.x2, b.y2, b.paint);
        EXPECT_EQ(bars.AllSolid(), c.solid);
        bars.Draw(g, paints, 2);
        EXPECT_TRUE(bars.Empty());
    } else {
        for (const Bar& b : c.bars)
            GDIp_DrawRect(g, *paints[b.paint].pen, b.x1, b.y1, b.x2, b.y2, paints[b.paint].brush);
    }
    return image;
}

std::vector<Case> cases()
{
    std::mt19937 rng(35);
    std::uniform_int_distribution<int> row(10, 190);
    std::uniform_int_distribution<int> coin(0, 1);
    const int zero = 100;
    auto randomRow = [&](int) { return row(rng); };
    auto randomPaint = [&](int) { return coin(rng); };
    auto alternate = [](int i) { return i % 2; };
    std::vector<Case> out;
    out.push_back({"five bars to a column, mixed signs, colours change inside columns",
                   placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), true});
    out.push_back({"a bar to a pixel", placed(280, 1.0, 1, 0, zero, randomRow, alternate), true});
    out.push_back({"between one and two bars to a column", placed(400, 0.7, 1, 0, zero, randomRow, randomPaint), true});
    out.push_back({"a bar width of two at density (an inside): bar by bar",
                   placed(600, 0.4, 2, 0, zero, randomRow, randomPaint), false});
    out.push_back({"sparse bars with fills: bar by bar", placed(40, 7.0, 5, 1, zero, randomRow, randomPaint), false});
    // Every third bar as tall as nothing, the others a row or two: all solid.
    out.push_back({"zero and one-row heights in a sparse view",
                   placed(60, 4.0, 3, 1, zero, [](int i) { return i % 3 == 0 ? zero : i % 2 ? zero - 1 : zero + 1; }, alternate), true});
    out.push_back({"zero heights at density",
                   placed(900, 0.3, 1, 0, zero, [&](int i) { return i % 4 == 0 ? zero : row(rng); }, randomPaint), true});
    out.push_back({"one sign, heights rising and falling inside columns",
                   placed(1000, 0.25, 1, 0, zero, [](int i) { return zero - 1 - (i * 37) % 90; }, alternate), true});
    // The zero line far below the picture (a log axis' row of 0), bars cut to the device.
    out.push_back({"zero row far outside the device",
                   placed(900, 0.3, 1, 0, 250000, [&](int) { return row(rng); }, randomPaint), true});
    out.push_back({"translated and clipped painter",
                   placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), true, QPoint(7, -3), QRect(40, 30, 150, 120)});
    out.push_back({"opaque image", placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), true, {}, {},
                   QImage::Format_RGB32});
    out.push_back({"image the spans are blended into as an image",
                   placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), true, {}, {}, QImage::Format_ARGB32});
    out.push_back({"cosmetic pen", placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), true, {}, {},
                   QImage::Format_ARGB32_Premultiplied, 0.0});
    out.push_back({"two-pixel pen: bar by bar", placed(400, 0.3, 1, 0, zero, randomRow, randomPaint), true, {}, {},
                   QImage::Format_ARGB32_Premultiplied, 2.0});
    return out;
}

TEST(HistogramBars, TogetherAsEachBarAlone)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const QImage alone = paintWith(c, false);
        const QImage together = paintWith(c, true);
        EXPECT_TRUE(alone == together) << DSeriesTest::FirstDifference(alone, together).toStdString();
    }
}

// The visible spans are checked on their own (not through the drawing, which falls back
// to the bars where it may): each span in its paint's colour makes the bars' picture.
TEST(HistogramBars, VisibleSpansAreThePicture)
{
    for (const Case& c : cases()) {
        if (!c.solid || !c.clip.isNull() || c.penWidth != 1.0 || c.bars.front().y2 != 100)
            continue;
        SCOPED_TRACE(c.name);
        DSeriesHistogramBars bars;
        for (const Bar& b : c.bars)
            bars.Add(b.x1, b.y1, b.x2, b.y2, b.paint);
        std::vector<DSeriesHistogramBars::Span> spans;
        ASSERT_TRUE(bars.VisibleSpans(spans));
        QImage image(300, 200, c.format);
        image.fill(QColor(250, 248, 240));
        const QRgb colours[] = {qRgb(0, 128, 0), qRgb(200, 0, 30)};
        QImage taken(300, 200, QImage::Format_Mono);
        taken.fill(0);
        int lastX = INT_MIN;
        for (const auto& s : spans) {
            EXPECT_GE(s.x, lastX);   // left to right
            lastX = s.x;
            for (int y = s.top; y <= s.bottom; ++y) {
                const QPoint p(s.x + c.shift.x(), y + c.shift.y());
                if (!image.rect().contains(p))
                    continue;
                EXPECT_EQ(taken.pixelIndex(p), 0) << "pixel in two spans at " << p.x() << ", " << p.y();
                taken.setPixel(p, 1);
                image.setPixel(p, colours[s.paint]);
            }
        }
        const QImage alone = paintWith(c, false);
        EXPECT_TRUE(alone == image) << DSeriesTest::FirstDifference(alone, image).toStdString();
    }
}

TEST(HistogramBars, BarsOffTheZeroLineAreLeftToTheBarByBarPainting)
{
    // Two bars in one column that share no row: no union of one run.
    DSeriesHistogramBars bars;
    bars.Add(10, 20, 11, 30, 0);
    bars.Add(10, 40, 11, 50, 1);
    std::vector<DSeriesHistogramBars::Span> spans;
    EXPECT_FALSE(bars.VisibleSpans(spans));
    EXPECT_TRUE(spans.empty());
    Case c{"apart", {{10, 20, 11, 30, 0}, {10, 40, 11, 50, 1}, {10, 60, 11, 60, 0}}, true};
    EXPECT_TRUE(paintWith(c, false) == paintWith(c, true));
}

}   // namespace HistogramBarsTest
