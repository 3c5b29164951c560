// The drawing road of the series: the pixel-column runs of a unit's items against each
// item's own x, and a column's line and fills reduced to its extremes against the same
// drawn point by point (the points, and the pixels painted, must be the same).
#include "DSeriesTestSupport.h"

#include "DSeries/ColumnRoad.h"
#include "DSeries/IndicatorFamily.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>

namespace ColumnRoadTest {

using DSeriesTest::LinearTestAxis;

// The runs as an item-by-item walk finds them: each drawn item's x, neighbours of one x
// (with nothing passed over between them) in one run.
std::vector<SColumnRun> walkedRuns(GraphAxis& ax, const std::vector<double>& dates, const SColumnFilter& f)
{
    std::vector<SColumnRun> runs;
    const bool limited = Calc_Has(f.from) && Calc_Has(f.to);
    for (size_t i = 0; i < dates.size(); ++i) {
        const double d = dates[i];
        if (!GraphDSeries_IsValidDate(d) || (limited && (d < f.from || d > f.to)) || (f.replay && d > f.replayDate))
            continue;
        const int x = ax.Axis2devX(d, 0) + f.xOffset;
        if (!runs.empty() && runs.back().x == x && runs.back().last == i)
            ++runs.back().last;
        else
            runs.push_back({x, i, i + 1});
    }
    return runs;
}

TEST(ColumnRoad, RunsAreEachItemsPixelColumn)
{
    struct Case
    {
        const char* name;
        double pixelsPerDay;
        size_t count;
        SColumnFilter filter;
        bool unsorted;
        bool dense;
    };
    const double d0 = DSeriesTest::kMon;
    const Case cases[] = {
        {"seven days to a pixel", 1.0 / 7.0, 500, {}, false, true},
        {"a day of three pixels", 3.0, 60, {}, false, false},
        {"view limits and offset", 0.3, 400, {.from = d0 + 50.5, .to = d0 + 300.0, .xOffset = 2}, false, true},
        {"replay cuts the end", 0.25, 400, {.replay = true, .replayDate = d0 + 123.0}, false, true},
        {"unset view draws nothing", 0.25, 40, {.allWhenUnset = false}, false, false},
        {"unsorted dates are walked", 0.5, 200, {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearTestAxis ax(QStringLiteral("X"), d0, 10.0, c.pixelsPerDay);
        std::vector<double> dates(c.count);
        for (size_t i = 0; i < c.count; ++i)
            dates[i] = d0 + double(i);
        if (c.unsorted) {
            std::swap(dates[20], dates[21]);
            dates[40] = 0.0;   // unusable: passed over
        }
        DSeriesColumnRuns runs;
        runs.Make(&ax, dates.data(), dates.size(), c.filter);
        const std::vector<SColumnRun> expected =
            c.filter.allWhenUnset || Calc_Has(c.filter.from) ? walkedRuns(ax, dates, c.filter) : std::vector<SColumnRun>{};
        ASSERT_EQ(runs.Runs().size(), expected.size());
        for (size_t r = 0; r < expected.size(); ++r) {
            EXPECT_EQ(runs.Runs()[r].x, expected[r].x) << r;
            EXPECT_EQ(runs.Runs()[r].first, expected[r].first) << r;
            EXPECT_EQ(runs.Runs()[r].last, expected[r].last) << r;
        }
        EXPECT_EQ(runs.Searched(), !c.unsorted && (c.filter.allWhenUnset || Calc_Has(c.filter.from)));
        EXPECT_EQ(runs.Dense(), c.dense);
    }
}

// A random walk of `count` values with a none every `gap` (0: none) on a pane of
// `perPixel` values to a pixel column.
struct Walk
{
    std::vector<double> values;
    std::vector<SColumnRun> runs;
};

Walk makeWalk(size_t count, double pixelsPerValue, size_t gap, unsigned seed)
{
    Walk w;
    std::mt19937 rng(seed);
    std::normal_distribution<double> step(0.0, 1.5);
    double v = 50.0;
    LinearTestAxis ax(QStringLiteral("X"), 0.0, 5.0, pixelsPerValue);
    for (size_t i = 0; i < count; ++i) {
        v += step(rng);
        w.values.push_back(gap && i % gap == gap - 1 ? kCalcNone : v);
        const int x = ax.Axis2devX(double(i), 0);
        if (!w.runs.empty() && w.runs.back().x == x)
            ++w.runs.back().last;
        else
            w.runs.push_back({x, i, i + 1});
    }
    return w;
}

QImage blank()
{
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

TEST(ColumnRoad, ColumnLineCoversTheSamePixelsAsEveryPoint)
{
    struct Case
    {
        const char* name;
        double pixelsPerValue;
        size_t gap;
        bool window;
    };
    const Case cases[] = {
        {"eight values to a pixel", 0.125, 0, false},
        {"nones inside columns", 0.2, 37, false},
        {"a value to two pixels", 2.0, 11, false},
        {"window passes values over", 0.3, 29, true},
    };
    LinearTestAxis ay(QStringLiteral("Y"), 0.0, 280.0, 3.0);
    const SValueWindow window{40.0, 60.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = makeWalk(1500, c.pixelsPerValue, c.gap, 7);
        DSeriesLineRuns byPoint, byColumn;
        double lastByPoint = kCalcNone, lastByColumn = kCalcNone;
        for (const SColumnRun& r : w.runs) {
            for (size_t i = r.first; i < r.last; ++i) {
                const double v = w.values[i];
                if (c.window && (!Calc_Has(v) || v < window.low || v > window.high))
                    continue;
                if (!Calc_Has(v)) {
                    byPoint.Break();
                    continue;
                }
                byPoint.Add(QPoint(r.x, ay.Axis2devY(v, 0)));
                lastByPoint = v;
            }
            const double taken =
                byColumn.AddColumn(r.x, w.values.data(), r.first, r.last, &ay, c.window ? &window : nullptr);
            if (Calc_Has(taken))
                lastByColumn = taken;
        }
        EXPECT_EQ(lastByColumn, lastByPoint);
        const std::vector<QPolygon>& a = byPoint.Finish();
        const std::vector<QPolygon>& b = byColumn.Finish();
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i], b[i]) << "run " << i;
        QImage one = blank(), other = blank();
        QPainter g1(&one), g2(&other);
        byPoint.Draw(g1, QPen(Qt::black, 1.0));
        byColumn.Draw(g2, QPen(Qt::black, 1.0));
        g1.end();
        g2.end();
        EXPECT_EQ(one, other);
        EXPECT_NE(one, blank());
    }
}

TEST(ColumnRoad, FillsBeyondLevelsMatchPointByPoint)
{
    LinearTestAxis ay(QStringLiteral("Y"), 0.0, 280.0, 3.0);
    const int upper = ay.Axis2devY(55.0, 0), lower = ay.Axis2devY(45.0, 0);
    const QBrush brushes[] = {QBrush(QColor(255, 0, 0, 90)), QBrush(QColor(0, 0, 255, 90))};
    for (const double pixelsPerValue : {0.125, 0.4, 3.0}) {
        SCOPED_TRACE(pixelsPerValue);
        const Walk w = makeWalk(1200, pixelsPerValue, 53, 11);
        DSeriesLineRuns lineByPoint, lineByColumn;
        DSeriesFillBatch fillsByPoint(2), fillsByColumn(2);
        for (const SColumnRun& r : w.runs) {
            for (size_t i = r.first; i < r.last; ++i) {
                const double v = w.values[i];
                if (!Calc_Has(v)) {
                    lineByPoint.Break();
                    continue;
                }
                const QPoint p(r.x, ay.Axis2devY(v, 0));
                if (lineByPoint.InRun()) {
                    const QPoint q = lineByPoint.Last();
                    fillsByPoint.AddBeyondLevel(0, q.x(), q.y(), p.x(), p.y(), upper, true);
                    fillsByPoint.AddBeyondLevel(1, q.x(), q.y(), p.x(), p.y(), lower, false);
                }
                lineByPoint.Add(p);
            }
            DSeries_AddColumnBeyondLevels(lineByColumn, &fillsByColumn, upper, lower, r.x, w.values.data(), r.first,
                                          r.last, &ay);
        }
        QImage one = blank(), other = blank();
        QPainter g1(&one), g2(&other);
        fillsByPoint.Fill(g1, brushes);
        fillsByColumn.Fill(g2, brushes);
        lineByPoint.Draw(g1, QPen(Qt::black, 1.0));
        lineByColumn.Draw(g2, QPen(Qt::black, 1.0));
        g1.end();
        g2.end();
        EXPECT_EQ(one, other);
        int filled = 0;
        for (int y = 0; y < one.height(); ++y)
            for (int x = 0; x < one.width(); ++x)
                filled += QColor(one.pixel(x, y)).red() > QColor(one.pixel(x, y)).blue() ? 1 : 0;
        EXPECT_GT(filled, 0);   // the walk does reach beyond the upper level
    }
}

// The painted rows of each column of an image: {top, bottom}, or {-1, -1} when none.
std::vector<std::pair<int, int>> columnExtents(const QImage& image)
{
    std::vector<std::pair<int, int>> e(size_t(image.width()), {-1, -1});
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                if (e[size_t(x)].first < 0)
                    e[size_t(x)].first = y;
                e[size_t(x)].second = y;
            }
    return e;
}

// A dense line drawn as column strokes shows what its polyline shows: every column the
// polyline paints is painted, in the pen's colour, through every point of the column,
// ending within a pixel of where the polyline's pixels end (the joins between columns
// are split halfway instead of by the line's slope).
TEST(ColumnRoad, DenseLineAsColumnStrokesLooksLikeItsPolyline)
{
    LinearTestAxis ay(QStringLiteral("Y"), 0.0, 200.0, 1.0);
    const Walk w = makeWalk(2000, 0.15, 97, 5);
    DSeriesLineRuns line;
    for (const SColumnRun& r : w.runs)
        line.AddColumn(r.x, w.values.data(), r.first, r.last, &ay);
    const std::vector<QPolygon> runs = line.Finish();
    const QPen pen(QColor(20, 90, 160), 1.0);
    QImage polyline = blank(), strokes = blank();
    {
        QPainter g(&polyline);
        DSeries_DrawLineRuns(g, pen, runs, false);
    }
    {
        QPainter g(&strokes);
        DSeries_DrawLineRuns(g, pen, runs, true);
    }
    EXPECT_NE(polyline, strokes);   // the strokes did take the direct road
    const auto a = columnExtents(polyline), b = columnExtents(strokes);
    int painted = 0;
    for (size_t x = 0; x < a.size(); ++x) {
        SCOPED_TRACE(x);
        ASSERT_EQ(a[x].first < 0, b[x].first < 0);
        if (a[x].first < 0)
            continue;
        ++painted;
        EXPECT_LE(std::abs(a[x].first - b[x].first), 1);
        EXPECT_LE(std::abs(a[x].second - b[x].second), 1);
        for (int y = b[x].first; y <= b[x].second; ++y)   // plain pixels, none blended
            if (strokes.pixel(int(x), y) != QColor(Qt::white).rgb())
                ASSERT_EQ(strokes.pixel(int(x), y), pen.color().rgb()) << y;
    }
    for (const QPolygon& run : runs)
        for (const QPoint& p : run)
            if (p.y() >= 0 && p.y() < strokes.height())
                EXPECT_EQ(strokes.pixel(p), pen.color().rgb());
    EXPECT_GT(painted, 250);
}

// A dense line built straight into column strokes paints exactly what the same points
// gathered into polylines paint with DSeries_DrawLineRuns: nones inside columns, values
// passed over by a window, runs of a single point (nothing drawn), columns skipped (joined by lines), x
// stepping back, rows beyond the image; on both image formats, through a translated and
// clipped painter, and where the strokes go through the raster engine (a clip of two
// rectangles) while the polylines' strokes are written directly.
TEST(ColumnRoad, ColumnStrokesPaintWhatTheLineRunsPaint)
{
    struct Case
    {
        const char* name;
        double pixelsPerValue;
        size_t gap;        // a none every `gap` values (0: none)
        bool window;
        int skipEvery;     // every n-th column left out (0: none)
        bool stepBack;     // a column drawn again further on
        double yScale;     // pixels per value unit on the Y axis
        QImage::Format format;
        QPoint shift;
        QRegion clip;
        bool engineStrokes;   // the built strokes drawn by the raster engine
    };
    const QRegion halves = QRegion(-50, -50, 250, 450) + QRegion(200, -50, 300, 450);
    const Case cases[] = {
        {"eight values to a pixel", 0.125, 0, false, 0, false, 3.0, QImage::Format_ARGB32_Premultiplied, {}, {}, false},
        {"nones inside columns", 0.2, 7, false, 0, false, 3.0, QImage::Format_ARGB32_Premultiplied, {}, {}, false},
        {"isolated points between nones", 0.5, 2, false, 0, false, 3.0, QImage::Format_RGB32, {}, {}, false},
        {"window passes values over", 0.3, 29, true, 0, false, 3.0, QImage::Format_ARGB32_Premultiplied, {}, {}, false},
        {"skipped columns are joined", 0.25, 41, false, 5, false, 3.0, QImage::Format_RGB32, {}, {}, false},
        {"a column drawn again", 0.25, 0, false, 0, true, 3.0, QImage::Format_ARGB32_Premultiplied, {}, {}, false},
        {"flat line", 0.125, 0, false, 0, false, 0.01, QImage::Format_ARGB32_Premultiplied, {}, {}, false},
        {"rows beyond the image", 0.2, 31, false, 3, false, 12.0, QImage::Format_RGB32, {}, {}, false},
        {"translated and clipped", 0.2, 13, false, 4, false, 3.0, QImage::Format_ARGB32_Premultiplied, {9, -7},
         QRegion(20, 30, 300, 180), false},
        {"strokes through the engine", 0.2, 13, false, 4, true, 3.0, QImage::Format_ARGB32_Premultiplied, {}, halves,
         true},
    };
    const SValueWindow window{40.0, 60.0};
    const QPen pen(QColor(20, 90, 160), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinearTestAxis ay(QStringLiteral("Y"), 50.0 - 140.0 / c.yScale, 280.0, c.yScale);
        const Walk w = makeWalk(1600, c.pixelsPerValue, c.gap, 3);
        std::vector<SColumnRun> runs;
        for (size_t k = 0; k < w.runs.size(); ++k)
            if (c.skipEvery == 0 || k % size_t(c.skipEvery) != 1)
                runs.push_back(w.runs[k]);
        if (c.stepBack)
            runs.insert(runs.begin() + long(runs.size() / 2), runs[runs.size() / 3]);
        DSeriesLineRuns line;
        DSeriesColumnStrokes strokes;
        for (const SColumnRun& r : runs) {
            const SValueWindow* wnd = c.window ? &window : nullptr;
            EXPECT_EQ(strokes.AddColumn(r.x, w.values.data(), r.first, r.last, &ay, wnd),
                      line.AddColumn(r.x, w.values.data(), r.first, r.last, &ay, wnd));
        }
        QImage byRuns(400, 300, c.format), byStrokes(400, 300, c.format);
        byRuns.fill(Qt::white);
        byStrokes.fill(Qt::white);
        {
            QPainter g(&byRuns);
            g.translate(c.shift);
            if (!c.clip.isEmpty() && !c.engineStrokes)
                g.setClipRegion(c.clip);
            ASSERT_TRUE(DSeriesColumnStrokes::Serves(g, pen));
            DSeries_DrawLineRuns(g, pen, line.Finish(), true);
        }
        {
            QPainter g(&byStrokes);
            g.translate(c.shift);
            if (!c.clip.isEmpty())
                g.setClipRegion(c.clip);
            strokes.Draw(g, pen);
        }
        EXPECT_EQ(byRuns, byStrokes);
        QImage blankOne(400, 300, c.format);
        blankOne.fill(Qt::white);
        EXPECT_EQ(byStrokes == blankOne, c.gap == 2);   // single points draw nothing
    }
}

// Spans blended straight into the painter's image leave the pixels the raster engine's
// own blend of an image of them leaves, on both image formats, through a translated
// painter and a clip, for brushes from faint to opaque; a painter the direct road does
// not serve (a clip of two rectangles) paints the same too.
TEST(ColumnRoad, SpansBlendedDirectlyAsTheRasterEngineBlends)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(0, 255), row(-20, 140), width(1, 4);
    std::vector<QRect> spans;
    for (int x = -10; x < 210; x += 4) {
        const int a = row(rng), b = row(rng);
        spans.emplace_back(x, std::min(a, b), width(rng), std::abs(a - b) + 1);
    }
    struct Case
    {
        const char* name;
        QImage::Format format;
        QPoint shift;
        QRegion clip;
    };
    const Case cases[] = {
        {.name = "premultiplied", .format = QImage::Format_ARGB32_Premultiplied, .shift = {}, .clip = {}},
        {.name = "opaque", .format = QImage::Format_RGB32, .shift = {}, .clip = {}},
        {.name = "translated and clipped", .format = QImage::Format_ARGB32_Premultiplied, .shift = {7, -5},
         .clip = QRegion(10, 20, 150, 70)},
        {.name = "clip of two rectangles", .format = QImage::Format_RGB32, .shift = {},
         .clip = QRegion(0, 0, 50, 50) + QRegion(100, 60, 50, 50)},
    };
    for (const Case& c : cases) {
        for (const int alpha : {1, 60, 128, 254, 255}) {
            SCOPED_TRACE(std::string(c.name) + " alpha " + std::to_string(alpha));
            QImage background(200, 120, c.format);
            for (int y = 0; y < background.height(); ++y)
                for (int x = 0; x < background.width(); ++x)
                    background.setPixel(x, y, qPremultiply(qRgba(byte(rng), byte(rng), byte(rng),
                                                                 c.format == QImage::Format_RGB32 ? 255 : byte(rng))));
            const QColor colour(byte(rng), byte(rng), byte(rng), alpha);
            QImage direct = background.copy(), engine = background.copy();
            auto prepare = [&c](QPainter& g) {
                g.translate(c.shift);
                if (!c.clip.isEmpty())
                    g.setClipRegion(c.clip);
            };
            {
                QPainter g(&direct);
                prepare(g);
                DSeries_FillSpans(g, QBrush(colour), spans.data(), int(spans.size()));
            }
            {
                QRect bounds;
                for (const QRect& r : spans)
                    bounds |= r;
                QImage area(bounds.size(), QImage::Format_ARGB32_Premultiplied);
                area.fill(Qt::transparent);
                QPainter a(&area);
                a.setCompositionMode(QPainter::CompositionMode_Source);
                for (const QRect& r : spans)
                    a.fillRect(r.translated(-bounds.topLeft()), colour);
                a.end();
                QPainter g(&engine);
                prepare(g);
                g.drawImage(bounds.topLeft(), area);
            }
            EXPECT_EQ(direct, engine);
            EXPECT_NE(direct, background);
        }
    }
}

// `values` with 20,000 more across and beyond the scale [lo, hi] (by `reach` of its span
// each way) and the edge doubles, each mapped by `cached` as by `own`.
template <class Cached, class Own>
void expectTheAxisOwn(std::vector<double> values, double lo, double hi, double reach, Cached cached, Own own)
{
    std::mt19937 rng(11);
    const double span = hi - lo;
    std::uniform_real_distribution<double> across(lo - span * reach, hi + span * reach);
    for (int i = 0; i < 20000; ++i)
        values.push_back(across(rng));
    for (const double v : {lo, hi, std::nextafter(lo, -DBL_MAX), std::nextafter(hi, DBL_MAX), 0.0, -1.0, DBL_MIN,
                           DBL_MAX, -DBL_MAX, 1e-300, 1e300, HUGE_VAL, -HUGE_VAL})
        values.push_back(v);
    for (const double v : values)
        ASSERT_EQ(cached(v), own(v)) << v;
}

// The cached row of a value is the axis' own, on linear and logarithmic scales (the
// log axis in both modes) and on a test axis of another kind, over values across and
// beyond the scale: limits, their neighbours, zero, negatives, infinities, the smallest and
// largest doubles.
TEST(ColumnRoad, CachedRowsAreTheAxisOwn)
{
    struct Case
    {
        const char* name;
        int logMode;   // -1: a linear axis
        double low, high;
    };
    const Case cases[] = {
        {.name = "linear", .logMode = -1, .low = 0.0, .high = 100.0},
        {.name = "linear, negative scale", .logMode = -1, .low = -3.7, .high = 12.25},
        {.name = "log10 as linear", .logMode = 0, .low = 3.0, .high = 250.0},
        {.name = "log10", .logMode = 1, .low = 3.0, .high = 250.0},
        {.name = "log10 over decades", .logMode = 1, .low = 0.013, .high = 98765.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GraphAxis, void (*)(GraphAxis*)> axis(
            c.logMode < 0 ? static_cast<GraphAxis*>(new GraphAxisLinear(QStringLiteral("Y")))
                          : new GraphAxisLog10(QStringLiteral("Y")),
            [](GraphAxis* a) { a->Release(); });
        if (c.logMode >= 0)
            static_cast<GraphAxisLog10*>(axis.get())->Log10Subclass(c.logMode);
        axis->SetScale(0, c.low, c.high);
        axis->SetSize(1, 60, 400, 377, 60);
        if (c.logMode >= 0)
            ASSERT_EQ(static_cast<GraphAxisLog10*>(axis.get())->IsLogScale(), c.logMode == 1);
        std::vector<double> values = {c.low, c.high};
        for (int row = 0; row < 400; ++row)   // values on and next to row boundaries
            values.push_back(axis->Dev2ValueY(row));
        DSeriesYMap map;
        map.Bind(axis.get());
        expectTheAxisOwn(values, axis->ScaledLimitMin(), axis->ScaledLimitMax(), 1.0,
                         [&map](double v) { return map.Row(v); }, [&axis](double v) { return axis->Axis2devY(v, 0); });
    }
    LinearTestAxis other(QStringLiteral("Y"), 0.0, 280.0, 3.0);
    DSeriesYMap map;
    map.Bind(&other);
    for (const double v : {-5.0, 0.0, 17.25, 93.4})
        EXPECT_EQ(map.Row(v), other.Axis2devY(v, 0));
}

// The cached column of a date is the axis' own: the period axis in every unit (five- and
// seven-day weeks, weekends, times of day, period boundaries), linear and logarithmic
// axes, a test axis of another kind; over dates across and beyond the scale and the
// edge values (zero, negatives, the largest doubles, infinities).
TEST(ColumnRoad, CachedColumnsAreTheAxisOwn)
{
    struct Case
    {
        const char* name;
        int units;         // 0: a linear axis, -1: a log10 axis
        unsigned days;
        double from, to;
    };
    const double d0 = DSeriesTest::kMon;
    const Case cases[] = {
        {.name = "days, five-day week", .units = EPUnits_Day, .days = 5, .from = d0, .to = d0 + 14000.0},
        {.name = "days, seven-day week", .units = EPUnits_Day, .days = 7, .from = d0 - 300.0, .to = d0 + 90.0},
        {.name = "weeks", .units = EPUnits_Week, .days = 5, .from = d0, .to = d0 + 3000.0},
        {.name = "months", .units = EPUnits_Month, .days = 5, .from = d0 - 5000.0, .to = d0 + 400.0},
        {.name = "quarters", .units = EPUnits_Quarter, .days = 7, .from = d0, .to = d0 + 20000.0},
        {.name = "years", .units = EPUnits_Year, .days = 5, .from = d0 - 30000.0, .to = d0},
        {.name = "linear", .units = 0, .days = 0, .from = -3.5, .to = 977.25},
        {.name = "log10", .units = -1, .days = 0, .from = 0.5, .to = 98765.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphAxis* made = nullptr;
        if (c.units > 0) {
            auto* period = new GraphAxisPeriod(QStringLiteral("Period"), c.days);
            period->SetPUnits(c.units);
            made = period;
        } else if (c.units == 0) {
            made = new GraphAxisLinear(QStringLiteral("X"));
        } else {
            auto* log = new GraphAxisLog10(QStringLiteral("X"));
            log->Log10Subclass(1);
            made = log;
        }
        std::unique_ptr<GraphAxis, void (*)(GraphAxis*)> axis(made, [](GraphAxis* a) { a->Release(); });
        axis->SetScale(0, c.from, c.to);
        axis->SetSize(0, 40, 700, 1877, 30);
        const double lo = axis->ScaledLimitMin(), hi = axis->ScaledLimitMax();
        ASSERT_GT(hi, lo);
        std::vector<double> dates;
        for (double d = std::floor(lo); d < std::min(hi, lo + 60.0); d += 0.25)   // weekends, times of day
            dates.push_back(d);
        for (int px = 0; px < 1950; ++px)   // dates on and next to column boundaries
            dates.push_back(axis->Dev2ValueX(px));
        DSeriesXMap map;
        map.Bind(axis.get());
        expectTheAxisOwn(dates, lo, hi, 0.25, [&map](double d) { return map.Column(d); },
                         [&axis](double d) { return axis->Axis2devX(d, 0); });
    }
    LinearTestAxis other(QStringLiteral("X"), 0.0, 10.0, 0.3);
    DSeriesXMap map;
    map.Bind(&other);
    for (const double d : {-5.0, 0.0, 17.25, 93.4})
        EXPECT_EQ(map.Column(d), other.Axis2devX(d, 0));
}

}   // namespace ColumnRoadTest
