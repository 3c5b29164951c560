// Kept curve strokes against the painter's own stroke: over a background that is not
// plain, the first paint (stroked into the kept image) and the paints after it (the
// kept image laid over) must give exactly the pixels a direct anti-aliased stroke
// gives, and a changed run, pen or clip must be stroked anew.
#include "Annotations/DCurves/DCurveStrokes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace DCurveStrokesTest_detail {

// Covers x 20 to 279 and y 15 to 184, inside the 300 x 200 image, so a run reaching x 295 is cut
// by the clip and not by the image border.
const QRect kClip(20, 15, 260, 170);

// Stripes 5 px wide every 7 px differ in height and colour and leave white gaps. The pixels of a
// translucent stroke therefore depend on what lies beneath: the stripe at x = 21, for instance,
// starts at row 273 % 200 = 73.
QImage Background()
{
    QImage img(300, 200, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter g(&img);
    for (int x = 0; x < 300; x += 7)
        g.fillRect(QRect(x, (x * 13) % 200, 5, 40), QColor((x * 5) % 256, 90, 200 - (x % 150)));
    return img;
}

QPen PenOf(QColor colour, int alpha, qreal width)
{
    colour.setAlpha(alpha);
    QPen pen(colour);
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// One point per pixel column with both ends included, so 30 to 250 gives 221 points. Ordinates are
// rounded because QPolygon holds whole numbers.
QPolygon Wave(int from, int to, double amplitude, int offset)
{
    QPolygon p;
    for (int x = from; x <= to; ++x)
        p << QPoint(x, int(std::lround(100 + offset + amplitude * std::sin(x / 17.0))));
    return p;
}

// The reference picture. Runs are stroked in list order, so where two translucent ones overlap the
// later blends over the earlier.
QImage Direct(const std::vector<SDCurveRun>& runs, const QRect& clip)
{
    QImage img = Background();
    QPainter g(&img);
    g.setClipRect(clip);
    g.setRenderHint(QPainter::Antialiasing, true);
    for (const SDCurveRun& r : runs) {
        g.setPen(r.pen);
        g.drawPolyline(r.points);
    }
    return img;
}

// The background is fresh on each call while the strokes object carries over between calls. The
// painter is handed over without clip or antialiasing, so Draw must set up both itself to match
// Direct.
QImage Kept(DCurveStrokes& strokes, const std::vector<SDCurveRun>& runs, const QRect& clip)
{
    QImage img = Background();
    QPainter g(&img);
    strokes.Draw(g, clip, runs);
    return img;
}

struct SCase
{
    const char* name;
    std::vector<SDCurveRun> runs;
};

// The first case must keep a single run: the opacity test takes front() and strokes only runs[0]
// for its reference. In the two-pen case both runs contain the point at x = 180.
std::vector<SCase> Cases()
{
    const QPen band = PenOf(Qt::green, 30, 15), thin = PenOf(Qt::magenta, 255, 2);
    return {
        {"wide translucent band", {{Wave(30, 250, 40, 0), band}}},
        {"thin opaque line", {{Wave(30, 250, 60, 10), thin}}},
        {"fit and extension of two pens, overlapping",
         {{Wave(10, 180, 30, 0), band}, {Wave(180, 295, 30, 0), PenOf(Qt::cyan, 60, 15)}}},
        {"shooting off the plot", {{QPolygon({QPoint(40, 150), QPoint(120, 120), QPoint(160, -900)}), band}}},
        {"sharp miter joints",
         {{QPolygon({QPoint(40, 60), QPoint(120, 160), QPoint(125, 40), QPoint(200, 150)}), thin}}},
    };
}

} // namespace DCurveStrokesTest_detail

using namespace DCurveStrokesTest_detail;

TEST(DCurveStrokes, KeptStrokesGiveTheDirectStrokesPixelsFirstAndOnEveryPaintAfter)
{
    for (const SCase& c : Cases()) {
        const QImage direct = Direct(c.runs, kClip);
        // Without this guard two untouched backgrounds would compare equal and the test would
        // prove nothing.
        ASSERT_NE(direct, Background()) << c.name << ": the stroke shows at all";
        // A new object for each case, so that paint 0 is a first meeting with nothing kept.
        DCurveStrokes strokes;
        for (int paint = 0; paint < 3; ++paint) {
            EXPECT_EQ(Kept(strokes, c.runs, kClip), direct) << c.name << ", paint " << paint;
            // Stroked directly when first met, kept from the first repeat on.
            EXPECT_EQ(strokes.KeptImages(), paint == 0 ? 0 : int(c.runs.size())) << c.name << ", paint " << paint;
        }
    }
}

TEST(DCurveStrokes, AChangedRunPenOrClipIsStrokedAnew)
{
    DCurveStrokes strokes;
    std::vector<SDCurveRun> runs = {{Wave(30, 250, 40, 0), PenOf(Qt::green, 30, 15)}};
    Kept(strokes, runs, kClip);

    Kept(strokes, runs, kClip);
    ASSERT_EQ(strokes.KeptImages(), 1);

    // Each step from here changes one thing and leaves the rest as the step before had it, so a
    // stale image would show up as a pixel difference.
    runs[0].pen = PenOf(Qt::red, 90, 15);
    EXPECT_EQ(Kept(strokes, runs, kClip), Direct(runs, kClip)) << "pen";
    EXPECT_EQ(strokes.KeptImages(), 0) << "the old stroke is dropped";
    runs[0].points = Wave(30, 250, 40, 25);
    EXPECT_EQ(Kept(strokes, runs, kClip), Direct(runs, kClip)) << "points";
    // Leaves x 50 to 239 and y 35 to 174, which cuts the wave at both its ends (30 and 250).
    const QRect narrower = kClip.adjusted(30, 20, -40, -10);
    EXPECT_EQ(Kept(strokes, runs, narrower), Direct(runs, narrower)) << "clip";
    EXPECT_EQ(Kept(strokes, {}, kClip), Background()) << "no runs draw nothing";
}

TEST(DCurveStrokes, APainterThatCannotTakeAKeptImageIsStrokedDirectly)
{
    const std::vector<SDCurveRun> runs = Cases().front().runs;
    DCurveStrokes strokes;
    // Half opacity: a kept image laid over would not blend as the stroke does.
    auto painted = [&](bool kept) {
        QImage img = Background();
        QPainter g(&img);
        g.setOpacity(0.5);
        if (kept) {
            strokes.Draw(g, kClip, runs);
        } else {
            g.setClipRect(kClip);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setPen(runs[0].pen);
            g.drawPolyline(runs[0].points);
        }
        return img;
    };
    // Two paints are needed, because an ordinary painter gets its kept image only on the first
    // repeat. Here the count must still be 0 after it.
    for (int paint = 0; paint < 2; ++paint) {
        EXPECT_EQ(painted(true), painted(false)) << "paint " << paint;
        EXPECT_EQ(strokes.KeptImages(), 0) << "paint " << paint;
    }
}
