// The bars of a histogram pane painted together against each bar painted alone as
// GDIp_DrawRect paints it: the pictures must be the same pixel for pixel, and the
// visible spans, set pixel by pixel, must be the picture itself.
#include "DSeries/HistogramBars.h"
#include "PixelDifference.h"

#include "ObjectModel/GDIpHelpers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <climits>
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

enum class Expect { Unknown, Sparse, Dense };

struct Case
{
    const char* name;
    std::vector<Bar> bars;
    Expect density = Expect::Unknown;
    QPoint shift{0, 0};   // the painter's translation
    QRect clip;           // the painter's clip (none when null)
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    double penWidth = 1.0;
    int upFillAlpha = 255;
};

struct Paints
{
    QPen up{QColor(0, 128, 0)}, down{QColor(200, 0, 30)};
    QBrush upFill, downFill{QColor(255, 160, 0)};
    SHistogramPaint table[2];
    explicit Paints(const Case& c) : upFill(QColor(0, 200, 0, c.upFillAlpha))
    {
        up.setWidthF(c.penWidth);
        down.setWidthF(c.penWidth);
        table[0] = {&up, &upFill};
        table[1] = {&down, &downFill};
    }
};

QImage blank(const Case& c)
{
    QImage image(300, 200, c.format);
    image.fill(QColor(250, 248, 240));
    return image;
}

QImage paintWith(const Case& c, bool together)
{
    QImage image = blank(c);
    QPainter g(&image);
    g.translate(c.shift);
    if (!c.clip.isNull())
        g.setClipRect(c.clip);
    const Paints paints(c);
    if (together) {
        DSeriesHistogramBars bars;
        for (const Bar& b : c.bars)
            bars.Add(b.x1, b.y1, b.x2, b.y2, b.paint);
        if (c.density != Expect::Unknown)
            EXPECT_EQ(bars.Dense(), c.density == Expect::Dense);
        bars.Draw(g, paints.table, 2);
        EXPECT_TRUE(bars.Empty());
    } else {
        for (const Bar& b : c.bars)
            GDIp_DrawRect(g, *paints.table[b.paint].pen, b.x1, b.y1, b.x2, b.y2, paints.table[b.paint].brush);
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
                   placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), Expect::Dense});
    out.push_back({"a bar to a pixel", placed(280, 1.0, 1, 0, zero, randomRow, alternate)});
    out.push_back({"between one and two bars to a column", placed(400, 0.7, 1, 0, zero, randomRow, randomPaint),
                   Expect::Dense});
    // Bars of three columns with a hollow middle, each starting past the one before.
    out.push_back({"five bars to a column, bar size 6 and gap 1",
                   placed(1200, 0.2, 6, 1, zero, randomRow, randomPaint), Expect::Dense});
    out.push_back({"two bars to a column, bar size 6 and gap 1", placed(500, 0.5, 6, 1, zero, randomRow, randomPaint),
                   Expect::Dense});
    // A gap of 3: a bar in the column of the one before starts past its gap, four wide,
    // its fill showing between the outlines.
    out.push_back({"overlapping filled bars", placed(1200, 0.2, 6, 3, zero, randomRow, randomPaint), Expect::Dense});
    out.push_back({"overlapping bars, translucent fills showing",
                   placed(1200, 0.2, 6, 3, zero, randomRow, randomPaint), Expect::Dense, {}, {},
                   QImage::Format_ARGB32_Premultiplied, 1.0, 160});
    out.push_back({"dense bars, a translucent fill never showing", placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint),
                   Expect::Dense, {}, {}, QImage::Format_ARGB32_Premultiplied, 1.0, 160});
    out.push_back({"sparse bars with fills: bar by bar", placed(40, 7.0, 5, 1, zero, randomRow, randomPaint),
                   Expect::Sparse});
    out.push_back({"zero and one-row heights in a sparse view",
                   placed(60, 4.0, 3, 1, zero, [](int i) { return i % 3 == 0 ? zero : i % 2 ? zero - 1 : zero + 1; },
                          alternate),
                   Expect::Sparse});
    out.push_back({"zero heights at density",
                   placed(900, 0.3, 1, 0, zero, [&](int i) { return i % 4 == 0 ? zero : row(rng); }, randomPaint),
                   Expect::Dense});
    out.push_back({"one sign, heights rising and falling inside columns",
                   placed(1000, 0.25, 1, 0, zero, [](int i) { return zero - 1 - (i * 37) % 90; }, alternate),
                   Expect::Dense});
    // The zero line far below the picture (a log axis' row of 0), bars cut to the device.
    out.push_back({"zero row far outside the device", placed(900, 0.3, 6, 1, 250000, randomRow, randomPaint),
                   Expect::Dense});
    out.push_back({"a few bars far apart (columns sorted, not counted)",
                   placed(40, 300.0, 1, 0, zero, randomRow, randomPaint), Expect::Sparse});
    out.push_back({"translated and clipped painter", placed(1200, 0.2, 6, 1, zero, randomRow, randomPaint),
                   Expect::Dense, QPoint(7, -3), QRect(40, 30, 150, 120)});
    out.push_back({"opaque image", placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), Expect::Dense, {}, {},
                   QImage::Format_RGB32});
    out.push_back({"image the spans are blended into as an image",
                   placed(1200, 0.2, 1, 0, zero, randomRow, randomPaint), Expect::Dense, {}, {}, QImage::Format_ARGB32});
    out.push_back({"cosmetic pen", placed(1200, 0.2, 6, 1, zero, randomRow, randomPaint), Expect::Dense, {}, {},
                   QImage::Format_ARGB32_Premultiplied, 0.0});
    out.push_back({"cosmetic pen, overlapping filled bars", placed(1200, 0.2, 6, 3, zero, randomRow, randomPaint),
                   Expect::Dense, {}, {}, QImage::Format_ARGB32_Premultiplied, 0.0});
    out.push_back({"two-pixel pen: bar by bar", placed(400, 0.3, 1, 0, zero, randomRow, randomPaint), Expect::Dense,
                   {}, {}, QImage::Format_ARGB32_Premultiplied, 2.0});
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

// The visible spans on their own (not through the drawing, which falls back to the bars
// where it may): each span in its colour makes the bars' picture, dense or sparse.
TEST(HistogramBars, VisibleSpansAreThePicture)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        DSeriesHistogramBars bars;
        for (const Bar& b : c.bars)
            bars.Add(b.x1, b.y1, b.x2, b.y2, b.paint);
        const Paints paints(c);
        std::vector<DSeriesHistogramBars::Span> spans;
        const bool made = bars.VisibleSpans(paints.table, 2, spans);
        EXPECT_EQ(made, c.penWidth <= 1.0);
        if (!made) {
            EXPECT_TRUE(spans.empty());
            continue;
        }
        // The opaque spans set, then the translucent ones blended in painting order.
        QImage image = blank(c);
        QImage taken(image.size(), QImage::Format_Mono);
        taken.fill(0);
        int lastX = INT_MIN;
        std::vector<DSeriesHistogramBars::Span> blended;
        for (const auto& s : spans) {
            EXPECT_GE(s.x, lastX);   // left to right
            lastX = s.x;
            if (s.blend >= 0) {
                EXPECT_TRUE(s.fill);
                blended.push_back(s);
                continue;
            }
            const SHistogramPaint& p = paints.table[s.paint];
            const QRgb colour = (s.fill ? p.brush->color() : p.pen->color()).rgba();
            for (int y = s.top; y <= s.bottom; ++y) {
                const QPoint at(s.x + c.shift.x(), y + c.shift.y());
                if (!image.rect().contains(at) || (!c.clip.isNull() && !c.clip.contains(s.x, y)))
                    continue;
                EXPECT_EQ(taken.pixelIndex(at), 0) << "pixel in two spans at " << at.x() << ", " << at.y();
                taken.setPixel(at, 1);
                image.setPixel(at, colour);
            }
        }
        std::stable_sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) { return a.blend < b.blend; });
        {
            QPainter g(&image);
            g.translate(c.shift);
            if (!c.clip.isNull())
                g.setClipRect(c.clip);
            for (const auto& s : blended)
                g.fillRect(QRect(s.x, s.top, 1, s.bottom - s.top + 1), *paints.table[s.paint].brush);
        }
        const QImage alone = paintWith(c, false);
        EXPECT_TRUE(alone == image) << DSeriesTest::FirstDifference(alone, image).toStdString();
    }
}

}   // namespace HistogramBarsTest
