/*
 * Turns dated values into drawing by pixel column. DSeriesColumnRuns::Make groups items by device
 * x, addColumn cuts the values of one such group to at most four points per unbroken stretch, and
 * the points go either to DSeriesLineRuns, which gathers polylines, or to DSeriesColumnStrokes,
 * which gathers rectangles and joining lines. Both keep one column open and write it out when x
 * changes or the run breaks, so columns must arrive from left to right. The axis maps hold what
 * they read at their last Bind; drawing a line unbinds its Y map, so the next paint reads the axis
 * afresh.
 */
#include "DSeries/ColumnRoad.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/GraphDSeries.h"

#include <QImage>
#include <QLine>
#include <QPainter>
#include <QRect>
#include <QVector>
#include <cfloat>
#include <cmath>
#include <typeinfo>
#include <algorithm>

void DSeriesColumnRuns::Make(GraphAxis* ax, const double* dates, size_t count, const SColumnFilter& f)
{
    m_runs.clear();
    m_dense = false;
    m_searched = false;
    // One bound alone counts as no bounds: the dates are then either all let through or, without
    // allWhenUnset, none.
    const bool limited = Calc_Has(f.from) && Calc_Has(f.to);
    if (!ax || (!limited && !f.allWhenUnset))
        return;
    DSeriesXMap map;
    map.Bind(ax);
    auto xOf = [&map, &f](double date) { return map.Column(date) + f.xOffset; };
    // Equal neighbouring dates still count as sorted; one unusable date or one step back sends the
    // whole unit to the walk below, since a binary search needs order throughout.
    bool sorted = true;
    for (size_t i = 0; i < count && sorted; ++i)
        sorted = GraphDSeries_IsValidDate(dates[i]) && (i == 0 || !(dates[i] < dates[i - 1]));
    if (!sorted) {
        for (size_t i = 0; i < count; ++i) {
            const double d = dates[i];
            if (!GraphDSeries_IsValidDate(d) || (limited && (d < f.from || d > f.to)) || (f.replay && d > f.replayDate))
                continue;
            const int x = xOf(d);
            // Sharing x is not enough: the item must also follow directly on the run's end, as a
            // run is a plain index range. With items 0, 1 and 3 at one x and item 2 filtered out,
            // the runs are [0, 2) and [3, 4).
            if (!m_runs.empty() && m_runs.back().x == x && m_runs.back().last == i) {
                ++m_runs.back().last;
                m_dense = true;
            } else {
                m_runs.push_back({x, i, i + 1});
            }
        }
        return;
    }
    m_searched = true;
    const double* begin = dates;
    const double* end = dates + count;
    const double* from = begin;
    if (limited) {
        // Both ends are inclusive, matching the walk's test. For dates 1, 2, 2, 3 with from = to =
        // 2 the range is [1, 3).
        from = std::lower_bound(begin, end, f.from);
        end = std::upper_bound(begin, end, f.to);
    }
    if (f.replay)
        end = std::upper_bound(begin, end, f.replayDate);
    const size_t first = size_t(from - begin);
    // A replay date before `from`, or a `to` below it, puts the end ahead of the start; the clamp
    // makes that an empty range instead of a negative length.
    const size_t last = std::max(first, size_t(end - begin));
    DSeries_ForEachColumnRun(dates, first, last, xOf, [this](int x, size_t i, size_t j) {
        m_runs.push_back({x, i, j});
        m_dense = m_dense || j - i > 1;
    });
}

// Moves only the device x; item ranges and the dense and searched flags stay as Make left them.
void DSeriesColumnRuns::Shift(int dx)
{
    for (SColumnRun& r : m_runs)
        r.x += dx;
}

void DSeries_ColumnExtremes(const double* values, size_t first, size_t last, double& high, double& low)
{
    // Reads values[first] unconditionally, so the range must hold at least one item.
    high = low = values[first];
    for (size_t i = first + 1; i < last; ++i) {
        const double v = values[i];
        high = v > high ? v : high;
        low = v < low ? v : low;
    }
}

void DSeriesYMap::Bind(GraphAxis* ay)
{
    m_axis = ay;
    // Cleared first so that a null or unlisted axis leaves no readings of the former axis in use.
    // Row may be called only after a Bind to a real axis, as it goes through m_axis on both paths.
    m_cached = false;
    if (!ay)
        return;
    // Only these kinds: a derived axis may map otherwise.
    const std::type_info& kind = typeid(*ay);
    if (kind == typeid(GraphAxisLog10))
        m_log = static_cast<GraphAxisLog10*>(ay)->IsLogScale();
    else if (kind == typeid(GraphAxisLinear))
        m_log = false;
    else
        return;
    m_cached = true;
    m_tMin = ay->Transform(ay->ScaledLimitMin());
    m_unitsPerPixel = ay->GetUnitsPerPixel();
}

int DSeriesYMap::Row(double value) const
{
    if (!m_cached)
        return m_axis->Axis2devY(value, 0);
    // The axis' Transform and Scale2axis, step by step.
    const double t = !m_log ? value : value > 0.0 ? std::log10(value) : std::log10(DBL_MIN);
    // Distance from the axis start in pixels, before the axis places and rounds it: with a start
    // of 100 and 0.5 units per pixel, 110 lies at 20. A zero scale gives 0 rather than a division
    // by zero.
    const double a = m_unitsPerPixel == 0.0 ? 0.0 : (t - m_tMin) / m_unitsPerPixel;
    return m_axis->AxisPos2devY(a, 0);
}

void DSeriesLineRuns::flushColumn()
{
    // Leaves m_inRun set: Add goes on to open the next column in the same polygon, and only Break
    // ends the run.
    if (!m_inRun)
        return;
    QPolygon& run = m_runs.back();
    auto add = [&run](QPoint p) {
        if (run.isEmpty() || run.back() != p)
            run.append(p);
    };
    // Ending on the last point makes the polyline leave the column where the data does. Repeats in
    // a row are dropped, so a flat column adds a single point.
    add(m_first);
    add(m_high);
    add(m_low);
    add(m_last);
}

void DSeriesLineRuns::Add(QPoint p)
{
    if (!m_inRun) {
        // The polygon starts empty and gets its points only when a column is flushed, so an open
        // run always has its polygon at the back of m_runs.
        m_runs.emplace_back();
        m_inRun = true;
        m_first = m_high = m_low = m_last = p;
        return;
    }
    if (p.x() != m_last.x()) {
        flushColumn();
        m_first = m_high = m_low = m_last = p;
        return;
    }
    // Device rows grow downwards, so the highest point has the smallest y.
    if (p.y() < m_high.y())
        m_high = p;
    if (p.y() > m_low.y())
        m_low = p;
    m_last = p;
}

namespace ColumnRoad_detail {

// A column's values [first, last) as points of `line` (anything with Add(QPoint) and
// Break()): see DSeriesLineRuns::AddColumn.
template <class Line>
double addColumn(Line& line, const DSeriesYMap& map, int x, const double* values, size_t first, size_t last,
                 const SValueWindow* window)
{
    // The pending stretch of valid values: its first, highest, lowest and last.
    double f = kCalcNone, hi = kCalcNone, lo = kCalcNone, l = kCalcNone;
    // Zero marks the stretch as empty; the four values above mean something only while this is
    // positive.
    size_t count = 0;
    // Maps the stretch and hands it on. For values 5, 9, 2, 5 it asks for three rows (5, 9 and 2),
    // reuses the first for the last, and adds four points.
    auto flush = [&] {
        if (count == 0)
            return;
        // Each distinct value mapped once (the first or last is often an extreme).
        const int yf = map.Row(f);
        line.Add(QPoint(x, yf));
        if (count > 1) {
            const int yhi = hi == f ? yf : map.Row(hi);
            const int ylo = lo == f ? yf : lo == hi ? yhi : map.Row(lo);
            line.Add(QPoint(x, yhi));
            line.Add(QPoint(x, ylo));
            line.Add(QPoint(x, l == f ? yf : l == hi ? yhi : l == lo ? ylo : map.Row(l)));
        }
        count = 0;
    };
    double taken = kCalcNone;
    for (size_t i = first; i < last; ++i) {
        const double v = values[i];
        if (window) {
            // No flush here: the stretch carries on across the skipped value, which is what lets
            // the line join its neighbours.
            if (!Calc_Has(v) || v < window->low || v > window->high)
                continue;
        } else if (!Calc_Has(v)) {
            // The flush must come before the break, or the values ahead of the gap would land in
            // the run after it.
            flush();
            line.Break();
            continue;
        }
        if (count == 0) {
            f = hi = lo = v;
        } else {
            hi = v > hi ? v : hi;
            lo = v < lo ? v : lo;
        }
        l = v;
        ++count;
        taken = v;
    }
    // Flushed without a break, so the line runs on into the next column.
    flush();
    return taken;
}

}   // namespace ColumnRoad_detail

double DSeriesLineRuns::AddColumn(int x, const double* values, size_t first, size_t last, GraphAxis* ay,
                                  const SValueWindow* window)
{
    // Binding once per axis lets the many columns of one paint share the readings; Draw and Clear
    // unbind, which forces a new reading even for the same axis.
    if (m_yMap.Axis() != ay)
        m_yMap.Bind(ay);
    return ColumnRoad_detail::addColumn(*this, m_yMap, x, values, first, last, window);
}

void DSeriesLineRuns::Break()
{
    flushColumn();
    m_inRun = false;
}

const std::vector<QPolygon>& DSeriesLineRuns::Finish()
{
    Break();
    return m_runs;
}

void DSeriesLineRuns::Clear()
{
    // The open column is dropped along with the finished runs, not flushed.
    m_runs.clear();
    m_yMap.Bind(nullptr);
    m_inRun = false;
}

void DSeriesLineRuns::Draw(QPainter& g, const QPen& pen, bool dense)
{
    Finish();
    if (pen.widthF() <= 1.0) {
        DSeries_DrawLineRuns(g, pen, m_runs, dense);
    } else {
        // A wide pen's joins make one long polyline far dearer than its segments.
        g.setPen(pen);
        for (const QPolygon& run : m_runs)
            for (int i = 1; i < run.size(); ++i)
                g.drawLine(run[i - 1], run[i]);
    }
    m_runs.clear();
    m_yMap.Bind(nullptr);
}

namespace ColumnRoad_detail {

// A painter and pen whose strokes are whole pixels of one opaque colour.
bool plainPixels(const QPainter& g, const QPen& pen)
{
    return GDIp_PlainRaster(g) && GDIp_PlainPen(pen);
}

// Strokes of an opaque 1-px pen as rectangles (straight into the image where the
// painter allows, through the engine otherwise), then the joins as lines.
void drawStrokes(QPainter& g, const QPen& pen, const QVector<QRect>& strokes, const QVector<QLine>& joins)
{
    // The direct fill takes a premultiplied pixel; when it reports false the same rectangles go
    // through the painter, with its state restored afterwards.
    if (!strokes.isEmpty()
        && !GDIp_FillRectsDirect(g, qPremultiply(pen.color().rgba()), strokes.constData(), int(strokes.size()))) {
        g.save();
        g.setPen(Qt::NoPen);
        g.setBrush(pen.color());
        g.drawRects(strokes.constData(), int(strokes.size()));
        g.restore();
    }
    if (!joins.isEmpty()) {
        g.setPen(pen);
        g.drawLines(joins.constData(), int(joins.size()));
    }
}

}   // namespace ColumnRoad_detail

void DSeries_DrawLineRuns(QPainter& g, const QPen& pen, const std::vector<QPolygon>& runs, bool dense)
{
    if (!dense || !ColumnRoad_detail::plainPixels(g, pen)) {
        g.setPen(pen);
        for (const QPolygon& run : runs)
            if (run.size() > 1)
                g.drawPolyline(run);
        return;
    }
    QVector<QRect> strokes;
    QVector<QLine> joins;
    for (const QPolygon& run : runs) {
        if (run.size() < 2)
            continue;
        // The current column's rows top..bottom, widened by its joins.
        int top = 0, bottom = 0;
        // Widens the last rectangle when this column adjoins it with the same rows: columns 3 and
        // 4, both at rows 5..9, become one rectangle two pixels wide. Reads top and bottom as they
        // stand at the call.
        auto put = [&](int x) {
            if (!strokes.isEmpty()) {
                QRect& r = strokes.back();
                if (r.right() + 1 == x && r.top() == top && r.bottom() == bottom) {
                    r.setRight(x);
                    return;
                }
            }
            strokes.append(QRect(QPoint(x, top), QPoint(x, bottom)));
        };
        int i = 0;
        const int n = int(run.size());
        int x = run[0].x();
        int enterY = run[0].y();   // where the join from the column before ends
        while (i < n) {
            // This column's points.
            int j = i;
            // Starting from the entry row adds this column's half of the join before its own
            // points are counted.
            top = bottom = enterY;
            while (j < n && run[j].x() == x) {
                top = std::min(top, run[j].y());
                bottom = std::max(bottom, run[j].y());
                ++j;
            }
            const int lastY = run[j - 1].y();
            if (j < n && run[j].x() == x + 1) {
                // The join to the next column: this column reaches halfway to its first
                // row, the next one takes the other half.
                const int nextY = run[j].y();
                const int half = (lastY + nextY) / 2;
                top = std::min(top, half);
                bottom = std::max(bottom, half);
                // From row 10 to row 17 the half is 13: this column reaches 13 and the next starts
                // at 14. From 11 to 10 the half is already 10, and the clamp keeps the entry from
                // overshooting to 9.
                enterY = nextY > lastY ? std::min(nextY, half + 1) : nextY < lastY ? std::max(nextY, half - 1) : nextY;
            } else if (j < n) {
                joins.append(QLine(QPoint(x, lastY), run[j]));
                enterY = run[j].y();
            }
            put(x);
            if (j < n)
                x = run[j].x();
            i = j;
        }
    }
    ColumnRoad_detail::drawStrokes(g, pen, strokes, joins);
}

void DSeries_FillSpans(QPainter& g, const QBrush& brush, const QRect* rects, int count)
{
    if (count <= 0)
        return;
    if (brush.style() != Qt::SolidPattern) {
        g.save();
        g.setPen(Qt::NoPen);
        g.setBrush(brush);
        g.drawRects(rects, count);
        g.restore();
        return;
    }
    const QRgb pixel = qPremultiply(brush.color().rgba());
    // A fully transparent colour premultiplies to zero and would change nothing.
    if (pixel == 0)
        return;
    if (GDIp_FillRectsDirect(g, pixel, rects, count))
        return;
    QRect bounds;
    for (int i = 0; i < count; ++i)
        bounds |= rects[i];
    QImage area(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    // An image that could not be made, or empty bounds, ends the fill with nothing drawn.
    if (area.isNull())
        return;
    // A new QImage holds undefined pixels, and those between the spans must stay clear when the
    // image is blended.
    area.fill(Qt::transparent);
    uchar* bits = area.bits();
    const qsizetype stride = area.bytesPerLine();
    for (int i = 0; i < count; ++i) {
        // Spans are shifted so that the corner of the bounds is the image's origin; pixels are
        // set, not blended, and the single drawImage does the blending.
        const QRect r = rects[i].translated(-bounds.topLeft());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(bits + y * stride) + r.left(), r.width(), pixel);
    }
    g.drawImage(bounds.topLeft(), area);
}

bool DSeriesColumnStrokes::Serves(const QPainter& g, const QPen& pen)
{
    return ColumnRoad_detail::plainPixels(g, pen);
}

// Looks only at the last stroke, which suffices because columns close from left to right.
void DSeriesColumnStrokes::put(int x, int top, int bottom)
{
    if (!m_strokes.isEmpty()) {
        QRect& r = m_strokes.back();
        if (r.right() + 1 == x && r.top() == top && r.bottom() == bottom) {
            r.setRight(x);
            return;
        }
    }
    m_strokes.append(QRect(QPoint(x, top), QPoint(x, bottom)));
}

void DSeriesColumnStrokes::Add(QPoint p)
{
    const int x = p.x(), y = p.y();
    if (!m_inRun) {
        m_inRun = true;
        m_later = false;
        m_x = x;
        m_top = m_bottom = m_last = y;
        return;
    }
    if (x == m_x) {
        m_top = std::min(m_top, y);
        m_bottom = std::max(m_bottom, y);
        m_last = y;
        return;
    }
    // The open column ends: it reaches halfway to this point's row when this one is the
    // next column (which starts from the row after the half), else a line joins them.
    int enter = y;
    if (x == m_x + 1) {
        const int half = (m_last + y) / 2;
        m_top = std::min(m_top, half);
        m_bottom = std::max(m_bottom, half);
        // The same split as in DSeries_DrawLineRuns, which keeps both ways of drawing a dense line
        // alike; going up from row 10 to 5, the old column reaches 7 and the new one starts at 6.
        enter = y > m_last ? std::min(y, half + 1) : y < m_last ? std::max(y, half - 1) : y;
    } else {
        m_joins.append(QLine(QPoint(m_x, m_last), p));
    }
    put(m_x, m_top, m_bottom);
    m_x = x;
    // The new column spans from the entry row to its first point; later points at this x widen it.
    m_top = std::min(enter, y);
    m_bottom = std::max(enter, y);
    m_last = y;
    m_later = true;
}

double DSeriesColumnStrokes::AddColumn(int x, const double* values, size_t first, size_t last, GraphAxis* ay,
                                       const SValueWindow* window)
{
    if (m_yMap.Axis() != ay)
        m_yMap.Bind(ay);
    return ColumnRoad_detail::addColumn(*this, m_yMap, x, values, first, last, window);
}

void DSeriesColumnStrokes::Break()
{
    // A run of one point draws nothing.
    if (m_inRun && (m_later || m_top != m_bottom))
        put(m_x, m_top, m_bottom);
    m_inRun = false;
}

void DSeriesColumnStrokes::Draw(QPainter& g, const QPen& pen)
{
    // Closes the open column first, as it is not yet among the strokes. The pen is not checked
    // here, so callers ask Serves beforehand.
    Break();
    ColumnRoad_detail::drawStrokes(g, pen, m_strokes, m_joins);
    m_strokes.clear();
    m_joins.clear();
    m_yMap.Bind(nullptr);
}

void DSeriesXMap::Bind(GraphAxis* ax)
{
    m_axis = ax;
    // Stays Asked for a null or unlisted axis, and Column then never touches the readings below,
    // which may be left from an earlier axis.
    m_kind = Kind::Asked;
    if (!ax)
        return;
    // Only these kinds: a derived axis may map otherwise.
    const std::type_info& kind = typeid(*ax);
    if (kind == typeid(GraphAxisPeriod)) {
        const auto* period = static_cast<GraphAxisPeriod*>(ax);
        m_kind = Kind::Period;
        m_units = period->GetPUnits();
        m_daysInWeek = period->DaysinWeek();
    } else if (kind == typeid(GraphAxisLog10)) {
        m_kind = static_cast<GraphAxisLog10*>(ax)->IsLogScale() ? Kind::Log : Kind::Linear;
    } else if (kind == typeid(GraphAxisLinear)) {
        m_kind = Kind::Linear;
    } else {
        return;
    }
    // The axis start is kept in transformed units (a logarithm, say), since Column subtracts it
    // after transforming the date.
    m_tMin = ax->Transform(ax->ScaledLimitMin());
    m_unitsPerPixel = ax->GetUnitsPerPixel();
}

int DSeriesXMap::Column(double date) const
{
    // The axis' Transform and Scale2axis, step by step.
    double t = date;
    switch (m_kind) {
    case Kind::Asked:
        return m_axis->Axis2devX(date, 0);
    case Kind::Period:
        t = GraphAxisPeriod_Transform(m_units, m_daysInWeek, date);
        break;
    case Kind::Log:
        // A logarithm needs a positive argument, so zero and below are placed at the smallest
        // normal double, far down the scale.
        t = date > 0.0 ? std::log10(date) : std::log10(DBL_MIN);
        break;
    case Kind::Linear:
        break;
    }
    const double a = m_unitsPerPixel == 0.0 ? 0.0 : (t - m_tMin) / m_unitsPerPixel;
    return m_axis->AxisPos2devX(a, 0);
}
