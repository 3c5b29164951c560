// Segments of two colours drawn as column spans: the spans worked out by hand from the
// pixel rule, and pictures of random segments against the same segments drawn one by
// one as plain Qt lines (LineAgreement.h), and against Qt's own painting wherever the
// painter or pen is not plain.
#include "LineAgreement.h"
#include "PixelDifference.h"

#include "DSeries/SegmentColumns.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

namespace SegmentColumnsTest {

// One segment in the form both ways of drawing take it. Its place in a list matters, as a later
// segment paints over an earlier one, and `pen` is an index into the two pens, so only 0 or 1 will
// do.
struct Seg
{
    QPoint a, b;
    int pen;
};

// The expected spans are compared as whole vectors, so their order counts too: by column from the
// left and, within a column, from the top, as rows 10 to 19 come before rows 31 to 40 where a
// later colour splits a run.
struct SpanCase
{
    const char* name;
    std::vector<Seg> segments;
    std::vector<QRect> up, down;   // the spans of pen 0 and pen 1
};

// Both corners are inside the rectangle, as QRect built from two points has it: span(10, 13, 50,
// 50) is 4 pixels wide and 1 high.
QRect span(int x0, int x1, int top, int bottom)
{
    return QRect(QPoint(x0, top), QPoint(x1, bottom));
}

TEST(SegmentColumns, SpansByThePixelRule)
{
    const SpanCase cases[] = {
        {"within one column", {{{5, 40}, {5, 10}, 0}}, {span(5, 5, 10, 40)}, {}},
        // Every row but the end's in the first column, the end's in the next.
        {"to the next column, falling on the screen", {{{10, 20}, {11, 30}, 0}}, {span(10, 10, 20, 29), span(11, 11, 30, 30)}, {}},
        {"to the next column, rising on the screen", {{{10, 30}, {11, 20}, 1}}, {}, {span(10, 10, 21, 30), span(11, 11, 20, 20)}},
        // The line is at x 1 on row 4.5 and at x 2 on row 9.
        {"steep over three columns", {{{0, 0}, {2, 9}, 0}}, {span(0, 0, 0, 4), span(1, 1, 5, 8), span(2, 2, 9, 9)}, {}},
        {"flat over four columns, one piece", {{{10, 50}, {13, 50}, 0}}, {span(10, 13, 50, 50)}, {}},
        // Row 50 to 51 over four columns: rows 50, 50.33, 50.67, 51 rounded.
        {"shallow over four columns", {{{10, 50}, {13, 51}, 0}}, {span(10, 11, 50, 50), span(12, 13, 51, 51)}, {}},
        {"ends taken in order of x", {{{11, 30}, {10, 20}, 0}}, {span(10, 10, 20, 29), span(11, 11, 30, 30)}, {}},
        {"a later colour over an earlier one in its column",
         {{{5, 10}, {5, 40}, 0}, {{5, 20}, {5, 30}, 1}},
         {span(5, 5, 10, 19), span(5, 5, 31, 40)},
         {span(5, 5, 20, 30)}},
        {"an earlier colour under a later one shows nowhere",
         {{{5, 20}, {5, 30}, 1}, {{5, 10}, {5, 40}, 0}},
         {span(5, 5, 10, 40)},
         {}},
        {"equal neighbouring spans as one", {{{3, 10}, {3, 20}, 1}, {{4, 20}, {4, 10}, 1}}, {}, {span(3, 4, 10, 20)}},
        {"cut to the area", {{{-5, -10}, {-5, 500}, 0}, {{450, 5}, {450, 9}, 1}}, {span(-5, -5, -2, 309)}, {}},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        DSeriesSegmentColumns segments;
        for (const Seg& s : c.segments)
            segments.Add(s.a, s.b, s.pen);
        std::vector<std::vector<QRect>> spans;
        // This QRect takes a width and a height, unlike span(): columns -8 to 399 and rows -2 to
        // 309. So in the last case the segment over rows -10 to 500 is cut to -2 to 309, and the
        // one at x 450 yields nothing.
        segments.Spans(QRect(-8, -2, 408, 312), spans, 2);
        // There must be a list for each pen, even one with no spans. The test stops here
        // otherwise, since the next lines index both.
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_EQ(spans[0], c.up);
        EXPECT_EQ(spans[1], c.down);
    }
}

// Random segments in painting order: a volume-like line (runs of neighbouring points,
// several to a column, breaks) and a second one beside it, colours changing at random.
std::vector<Seg> randomLines(unsigned seed, double pointsPerColumn)
{
    // A fixed seed repeats the same segments on every run, so a failing seed named in a message
    // can be drawn again.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> row(20, 280), colour(0, 1), breaks(0, 30);
    std::vector<Seg> segs;
    // An x of -1 marks a line with no previous point. Real points start at x 10, so the test for x
    // above 0 tells the two apart.
    QPoint at[2] = {{-1, 0}, {-1, 0}};
    // The count keeps the drawing inside the 400 pixel image: at 5 points to a column, i ends at
    // 1899 and x at 10 + 379 = 389. At 0.25, x moves 4 columns a point, so each segment is shallow
    // or steep across several columns instead of mostly upright.
    for (int i = 0; i < int(380 * pointsPerColumn); ++i) {
        const int x = 10 + int(i / pointsPerColumn);
        // Drawn once for both lines, so their segments to the same x share a colour.
        const int pen = colour(rng);
        for (QPoint& p : at) {
            const QPoint next(x, row(rng));
            // One chance in 31. The point is dropped and the previous one forgotten, so neither
            // the segment to it nor the one from it exists, and the line resumes at the next
            // point.
            if (breaks(rng) == 0) {
                p = QPoint(-1, 0);
                continue;
            }
            if (p.x() > 0)
                segs.push_back({p, next, pen});
            p = next;
        }
    }
    return segs;
}

// Two widths that Qt draws one pixel wide without anti-aliasing: 1.0 on an unscaled painter, and
// 0.0, the cosmetic pen. Both colours are opaque and differ from the white background, which the
// colour check relies on.
const QPen kPens[] = {QPen(QColor(0, 160, 0), 1.0), QPen(QColor(200, 0, 0), 0.0)};

QImage blank()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Paints the same segments either one by one with drawLine or collected and drawn as spans.
// `setup` runs on the fresh painter before anything is drawn, so both pictures start from the same
// painter state. `pens` must hold two pens.
template <class Setup>
QImage painted(const std::vector<Seg>& segs, bool byLines, Setup setup, const QPen* pens = kPens)
{
    QImage image = blank();
    QPainter g(&image);
    setup(g);
    if (byLines) {
        for (const Seg& s : segs) {
            g.setPen(pens[s.pen]);
            g.drawLine(s.a, s.b);
        }
    } else {
        DSeriesSegmentColumns segments;
        for (const Seg& s : segs)
            segments.Add(s.a, s.b, s.pen);
        segments.Draw(g, pens, 2);
    }
    return image;
}

// The density decides how segments lie: several points to a column give upright runs that overlap,
// fewer than one gives segments that cross columns.
struct DensityCase
{
    const char* name;
    double pointsPerColumn;
};

const DensityCase kDensities[] = {
    {"five points to a column", 5.0},
    {"one or two points to a column", 1.6},
    {"a point every other column", 0.5},
    {"a point every fourth column", 0.25},
};

TEST(SegmentColumns, SpansAgreeWithPlainLines)
{
    for (const DensityCase& d : kDensities)
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(::testing::Message() << d.name << ", seed " << seed);
            const std::vector<Seg> segs = randomLines(seed, d.pointsPerColumn);
            for (const bool clipped : {false, true}) {
                auto setup = [&](QPainter& g) {
                    if (clipped)
                        g.setClipRect(QRect(50, 40, 300, 200));
                };
                // Same size and same setup for both, as the comparison walks the two pictures with
                // one set of coordinates.
                const QImage spans = painted(segs, false, setup), lines = painted(segs, true, setup);
                // The streamed text is evaluated only on failure, so the second, equal call costs
                // nothing when the pictures agree.
                EXPECT_TRUE(DSeriesTest::LineDisagreement(spans, lines, qRgb(255, 255, 255),
                                                          {kPens[0].color().rgb(), kPens[1].color().rgb()})
                                .isEmpty())
                    << (clipped ? "clipped " : "")
                    << DSeriesTest::LineDisagreement(spans, lines, qRgb(255, 255, 255),
                                                     {kPens[0].color().rgb(), kPens[1].color().rgb()})
                           .toStdString();
                // Two empty pictures would agree with each other, so the spans must have painted
                // something.
                EXPECT_FALSE(spans == blank());
            }
        }
}

// A shift by whole pixels must give the very same spans elsewhere, so the comparison here is
// exact, not within a pixel.
TEST(SegmentColumns, TranslatedPainterMovesTheSpans)
{
    const std::vector<Seg> segs = randomLines(4, 5.0);
    const QImage moved = painted(segs, false, [](QPainter& g) {
        g.translate(7, -5);
        // Set after the translation, so it is in shifted coordinates: on the image it covers
        // columns 7 to 386 and rows down to 284. It also cuts the drawing, whose points reach x
        // 389.
        g.setClipRect(QRect(0, 0, 380, 290));
    });
    const QImage still = painted(segs, false, [](QPainter&) {});
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            // Pixel (7, 0) must show (0, 5) of the unshifted picture and (386, 284) must show
            // (379, 289), so the lookup stays inside the image. Everything outside the clip must
            // still be white.
            const bool inside = x >= 7 && x < 387 && y >= 0 && y < 285;
            const QRgb expected = inside ? still.pixel(x - 7, y + 5) : qRgb(255, 255, 255);
            ASSERT_EQ(moved.pixel(x, y), expected) << x << ", " << y;
        }
}

// `setup` is a plain function pointer, so the lambdas in the table can't capture anything.
struct FallbackCase
{
    const char* name;
    void (*setup)(QPainter&);
    QPen pens[2];
};

// Each case departs from the plain painter or pens in one respect. In the pen cases only one of
// the two pens is unusual, and the whole picture, the plain pen's segments included, must still
// match Qt's.
TEST(SegmentColumns, OtherPaintersAndPensAsQtLines)
{
    const FallbackCase cases[] = {
        {"anti-aliased", [](QPainter& g) { g.setRenderHint(QPainter::Antialiasing); }, {kPens[0], kPens[1]}},
        {"scaled", [](QPainter& g) { g.scale(1.5, 1.0); }, {kPens[0], kPens[1]}},
        {"translated by part of a pixel", [](QPainter& g) { g.translate(0.5, 0.25); }, {kPens[0], kPens[1]}},
        {"half opaque", [](QPainter& g) { g.setOpacity(0.5); }, {kPens[0], kPens[1]}},
        {"a wide pen", [](QPainter&) {}, {kPens[0], QPen(QColor(200, 0, 0), 2.0)}},
        {"a dashed pen", [](QPainter&) {}, {QPen(QColor(0, 160, 0), 1.0, Qt::DashLine), kPens[1]}},
        {"a translucent pen", [](QPainter&) {}, {kPens[0], QPen(QColor(200, 0, 0, 128), 1.0)}},
    };
    const std::vector<Seg> segs = randomLines(5, 5.0);
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage spans = painted(segs, false, c.setup, c.pens), lines = painted(segs, true, c.setup, c.pens);
        // Equality is exact here, unlike the one pixel allowed for spans: blended edges, dashes
        // and overlaps of translucent segments must come out as they do when each segment is drawn
        // in turn.
        EXPECT_TRUE(spans == lines) << DSeriesTest::FirstDifference(spans, lines).toStdString();
    }
}

}   // namespace SegmentColumnsTest
