#include "DSeries/ColumnRoad.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"

#include <QPainter>
#include <algorithm>

void DSeriesColumnRuns::Make(GraphAxis* ax, const double* dates, size_t count, const SColumnFilter& f)
{
    m_runs.clear();
    m_dense = false;
    m_searched = false;
    const bool limited = Calc_Has(f.from) && Calc_Has(f.to);
    if (!ax || (!limited && !f.allWhenUnset))
        return;
    auto xOf = [ax, &f](double date) { return ax->Axis2devX(date, 0) + f.xOffset; };
    bool sorted = true;
    for (size_t i = 0; i < count && sorted; ++i)
        sorted = GraphDSeries_IsValidDate(dates[i]) && (i == 0 || !(dates[i] < dates[i - 1]));
    if (!sorted) {
        for (size_t i = 0; i < count; ++i) {
            const double d = dates[i];
            if (!GraphDSeries_IsValidDate(d) || (limited && (d < f.from || d > f.to)) || (f.replay && d > f.replayDate))
                continue;
            const int x = xOf(d);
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
        from = std::lower_bound(begin, end, f.from);
        end = std::upper_bound(begin, end, f.to);
    }
    if (f.replay)
        end = std::upper_bound(begin, end, f.replayDate);
    const size_t first = size_t(from - begin);
    const size_t last = std::max(first, size_t(end - begin));
    // Each run's end: a probe at the length of the run before, then doubling steps and
    // a bisection (the device x never falls as the date rises).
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
        m_runs.push_back({x, i, bad});
        m_dense = m_dense || bad - i > 1;
        guess = bad - i;
        i = bad;
    }
}

void DSeriesColumnRuns::Shift(int dx)
{
    for (SColumnRun& r : m_runs)
        r.x += dx;
}

void DSeries_ColumnExtremes(const double* values, size_t first, size_t last, double& high, double& low)
{
    high = low = values[first];
    for (size_t i = first + 1; i < last; ++i) {
        const double v = values[i];
        high = v > high ? v : high;
        low = v < low ? v : low;
    }
}

void DSeriesLineRuns::flushColumn()
{
    if (!m_inRun)
        return;
    QPolygon& run = m_runs.back();
    auto add = [&run](QPoint p) {
        if (run.isEmpty() || run.back() != p)
            run.append(p);
    };
    add(m_first);
    add(m_high);
    add(m_low);
    add(m_last);
}

void DSeriesLineRuns::Add(QPoint p)
{
    if (!m_inRun) {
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
    if (p.y() < m_high.y())
        m_high = p;
    if (p.y() > m_low.y())
        m_low = p;
    m_last = p;
}

double DSeriesLineRuns::AddColumn(int x, const double* values, size_t first, size_t last, GraphAxis* ay,
                                  const SValueWindow* window)
{
    // The pending stretch of valid values: its first, highest, lowest and last.
    double f = kCalcNone, hi = kCalcNone, lo = kCalcNone, l = kCalcNone;
    size_t count = 0;
    auto flush = [&] {
        if (count == 0)
            return;
        Add(QPoint(x, ay->Axis2devY(f, 0)));
        if (count > 1) {
            Add(QPoint(x, ay->Axis2devY(hi, 0)));
            Add(QPoint(x, ay->Axis2devY(lo, 0)));
            Add(QPoint(x, ay->Axis2devY(l, 0)));
        }
        count = 0;
    };
    double taken = kCalcNone;
    for (size_t i = first; i < last; ++i) {
        const double v = values[i];
        if (window) {
            if (!Calc_Has(v) || v < window->low || v > window->high)
                continue;
        } else if (!Calc_Has(v)) {
            flush();
            Break();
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
    flush();
    return taken;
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
    m_runs.clear();
    m_inRun = false;
}

void DSeriesLineRuns::Draw(QPainter& g, const QPen& pen)
{
    Finish();
    g.setPen(pen);
    for (const QPolygon& run : m_runs) {
        if (run.size() < 2)
            continue;
        // A wide pen's joins make one long polyline far dearer than its segments.
        if (pen.widthF() <= 1.0)
            g.drawPolyline(run);
        else
            for (int i = 1; i < run.size(); ++i)
                g.drawLine(run[i - 1], run[i]);
    }
    m_runs.clear();
}
