#pragma once
// The drawing road every series' lines, bands, fills and histograms take: the shown
// items of a unit grouped by device pixel column (runs of items that share an x, found
// by search over sorted dates), and each column's values reduced to the first, the
// highest, the lowest and the last before they are mapped to device rows. A line
// through all of a column's points covers the same pixels as one through those four
// (its strokes inside a column are vertical), so a pane of many bars to a pixel maps
// and draws a few points per column, whatever the number of bars.
//
// The Y axis' mapping never reverses the order of two values (linear and log scales,
// either direction), so the rows of a column's extreme values are its extreme rows.
// No value: kCalcNone (a none breaks a line). Scratch objects owned by the painting
// code; user-interface thread only.
#include "Calc/CalcNone.h"
#include "ObjectModel/GDIpDirect.h"

#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QVector>
#include <algorithm>
#include <cstddef>
#include <vector>

class GraphAxis;
class QBrush;
class QImage;
class QPainter;
class QPen;

// Items [first, last) of a unit drawn at device x.
struct SColumnRun
{
    int x;
    size_t first;
    size_t last;
};

// Which items of a unit are drawn: a usable date, inside [from, to] when both are set
// (none drawn when unset unless `allWhenUnset`), not after `replayDate` when `replay`.
struct SColumnFilter
{
    double from = kCalcNone;
    double to = kCalcNone;
    bool allWhenUnset = true;
    bool replay = false;
    double replayDate = 0.0;
    int xOffset = 0;   // added to the axis position of each date
};

// The runs of one pixel column each of the drawn items, in order. With sorted usable
// dates the view's ends are searched for and each run's end is found by a galloping
// search, so a run costs a few axis look-ups however many bars it holds; otherwise the
// items are walked one by one (an item passed over ends the run before it).
class DSeriesColumnRuns
{
public:
    void Make(GraphAxis* ax, const double* dates, size_t count, const SColumnFilter& filter);
    const std::vector<SColumnRun>& Runs() const { return m_runs; }
    // Whether the dates were sorted and usable (the runs found by search); a walk
    // keeps each item that passes the filter.
    bool Searched() const { return m_searched; }
    bool Empty() const { return m_runs.empty(); }
    // Whether some column holds two items or more (more bars than pixels).
    bool Dense() const { return m_dense; }
    // Moves every run by dx pixels.
    void Shift(int dx);

private:
    std::vector<SColumnRun> m_runs;
    bool m_dense = false;
    bool m_searched = false;
};

// Calls visit(x, i, j) for each run [i, j) of positions in [first, last) whose dates
// share the device x xOf(date), which never falls as the date rises. Each run's end is
// found by a probe at the length of the run before, then doubling steps and a
// bisection, so a run costs a few look-ups however many bars it holds.
template <class XOf, class Visit>
void DSeries_ForEachColumnRun(const double* dates, size_t first, size_t last, XOf&& xOf, Visit&& visit)
{
    size_t guess = 1;
    for (size_t i = first; i < last;) {
        const int x = xOf(dates[i]);
        size_t good = i;     // the last position known to share x
        size_t bad = last;   // the first known not to (or the end)
        const size_t probe = std::min(i + guess - 1, last - 1);
        if (probe > good) {
            if (xOf(dates[probe]) == x)
                good = probe;
            else
                bad = probe;
        }
        for (size_t step = 1; bad == last;) {
            const size_t p = good + step;
            if (p >= last)
                break;
            if (xOf(dates[p]) != x) {
                bad = p;
                break;
            }
            good = p;
            step *= 2;
        }
        while (bad - good > 1) {
            const size_t mid = good + (bad - good) / 2;
            (xOf(dates[mid]) == x ? good : bad) = mid;
        }
        visit(x, i, bad);
        guess = bad - i;
        i = bad;
    }
}

// Optional value window of a line: values outside [low, high], and nones, are passed
// over (not drawn, the line joining its neighbours), as when they fall outside the pane.
struct SValueWindow
{
    double low;
    double high;
};

// The highest and lowest of values[first, last), all of them valid.
void DSeries_ColumnExtremes(const double* values, size_t first, size_t last, double& high, double& low);

// A value axis' mapping to device rows (offset 0) with what it reads taken once: for
// the linear and the decimal logarithmic axis each value costs one transform and the
// axis' own rounding (rows equal to Axis2devY's); any other axis is asked each time.
// Valid while the axis' scale and placement stand (within one paint).
class DSeriesYMap
{
public:
    void Bind(GraphAxis* ay);
    GraphAxis* Axis() const { return m_axis; }
    int Row(double value) const;

private:
    GraphAxis* m_axis = nullptr;
    bool m_cached = false;
    bool m_log = false;
    double m_tMin = 0.0;
    double m_unitsPerPixel = 0.0;
};

// A line as drawn: its points reduced per pixel column to the first, highest, lowest
// and last (the pixels a line through all of them covers), broken into runs at a none,
// drawn with one call per run. Points must come in order of x.
class DSeriesLineRuns
{
public:
    void Add(QPoint p);
    // The values [first, last) of one column at x: each valid value a point (a none
    // breaks the line; see SValueWindow for one with a window), mapped by `ay` only as the
    // column's first, extremes and last. Returns the last value taken (kCalcNone when
    // none was).
    double AddColumn(int x, const double* values, size_t first, size_t last, GraphAxis* ay,
                     const SValueWindow* window = nullptr);
    // Ends the current run (the next point starts a new one).
    void Break();
    // Every run of two points or more with the pen (DSeries_DrawLineRuns for a pen of
    // one pixel, `dense` as there; a wider pen's runs segment by segment).
    void Draw(QPainter& g, const QPen& pen, bool dense = false);
    // The last point added, and whether the current run has one.
    QPoint Last() const { return m_last; }
    bool InRun() const { return m_inRun; }
    // The runs as they stand (the open column included), for those that draw them
    // themselves; Clear drops them.
    const std::vector<QPolygon>& Finish();
    void Clear();

private:
    void flushColumn();
    std::vector<QPolygon> m_runs;
    DSeriesYMap m_yMap;   // bound by AddColumn, dropped by Draw and Clear
    QPoint m_first, m_high, m_low, m_last;
    bool m_inRun = false;
};

// Draws a line's runs (DSeriesLineRuns::Finish) with the pen. Where the painter maps
// pixels one to one without anti-aliasing and the pen is a plain opaque line of one
// pixel, a dense line (`dense`: more bars than pixel columns) is drawn as what it shows
// at that density: per pixel column one vertical stroke from its highest to its lowest
// row, reaching halfway to the neighbouring columns' ends where it joins them, the
// strokes of neighbouring columns of the same rows as one rectangle, all in one call;
// a join across empty columns is a line. Otherwise each run is one polyline.
void DSeries_DrawLineRuns(QPainter& g, const QPen& pen, const std::vector<QPolygon>& runs, bool dense);

// Fills rectangles of one brush that never share a pixel (the column spans of a fill)
// without a pen. A solid brush's are set in one image of their bounds and drawn in one
// piece: one blend of each pixel in one call, where a batch of translucent rectangles
// goes through the raster engine one by one (handing each tall one to its thread pool).
void DSeries_FillSpans(QPainter& g, const QBrush& brush, const QRect* rects, int count);

// Whether a series may draw its lines without anti-aliasing: more bars than pixel
// columns, where a smoothed edge is lost among the column strokes and a plain one
// looks the same to the eye at a fraction of the cost.
inline bool DSeries_SmoothLines(const DSeriesColumnRuns& runs, bool smooth)
{
    return smooth && !runs.Dense();
}

// A dense line built straight into its column strokes: the strokes and joins
// DSeries_DrawLineRuns draws with `dense` on for the same points, taken as
// DSeriesLineRuns takes them, without gathering them into polylines first. For a plain
// opaque pen of one pixel on a plain raster painter (Serves); the strokes are written
// into the painter's image where it allows. Owned by the painting code.
class DSeriesColumnStrokes
{
public:
    static bool Serves(const QPainter& g, const QPen& pen);
    void Add(QPoint p);
    // As DSeriesLineRuns::AddColumn.
    double AddColumn(int x, const double* values, size_t first, size_t last, GraphAxis* ay,
                     const SValueWindow* window = nullptr);
    void Break();
    // Draws what was added (the open run ended) and drops it.
    void Draw(QPainter& g, const QPen& pen);

private:
    void put(int x, int top, int bottom);
    QVector<QRect> m_strokes;
    QVector<QLine> m_joins;
    DSeriesYMap m_yMap;   // bound by AddColumn, dropped by Draw
    // The open column: its x, rows top..bottom (with where the join from the column
    // before ends), its last row; whether its run holds an earlier column.
    bool m_inRun = false;
    bool m_later = false;
    int m_x = 0, m_top = 0, m_bottom = 0, m_last = 0;
};

// The X axis' mapping of dates to device columns (offset 0) with what it reads taken
// once: for the period axis, the linear and the decimal logarithmic axis each date costs
// the axis' own transform and rounding (columns equal to Axis2devX's); any other axis is
// asked each time. Valid while the axis' scale, units and placement stand (within one
// paint).
class DSeriesXMap
{
public:
    void Bind(GraphAxis* ax);
    GraphAxis* Axis() const { return m_axis; }
    int Column(double date) const;

private:
    enum class Kind { Asked, Period, Linear, Log };
    GraphAxis* m_axis = nullptr;
    Kind m_kind = Kind::Asked;
    int m_units = 0;
    unsigned m_daysInWeek = 0;
    double m_tMin = 0.0;
    double m_unitsPerPixel = 0.0;
};
