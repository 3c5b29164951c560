/*
 * Draws the lines, beyond-level fills and level lines of indicator series, and supplies their
 * class item, read-out texts and template property page. DSeries_DrawLinePasses sorts the unit's
 * items into pixel columns once, then for each pass hands those columns to
 * DSeries_AddColumnBeyondLevels, which extends the line and adds the matching spans to a
 * DSeriesFillBatch. The batch is painted before the line, so the line stays on top. Segments must
 * reach a batch from left to right, because a span is merged only with the newest column. Device
 * rows grow downwards, so "above" a level means a smaller y.
 */
#include "DSeries/IndicatorFamily.h"

#include "CQelpropertiesWnd.h"
#include "Calc/RangeExtremes.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <QPolygon>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace IndicatorFamily_detail {

// The series' axes and the X axis' view range.
struct SView
{
    GraphAxis* ax = nullptr;
    GraphAxis* ay = nullptr;
    double vmin = kCalcNone;
    double vmax = kCalcNone;
    bool limited = false;   // both ends set
};

// Fills `v` from the series; false when either axis is missing, and the limits are then left at
// none. One unset end is enough to make the view count as not limited.
bool viewOf(GraphDSeries& series, SView& v)
{
    v.ax = series.GetMapAxisX();
    v.ay = series.GetMapAxisY();
    if (!v.ax || !v.ay)
        return false;
    v.vmin = v.ax->GetViewLimitMin();
    v.vmax = v.ax->GetViewLimitMax();
    v.limited = Calc_Has(v.vmin) && Calc_Has(v.vmax);
    return true;
}

// The part of a-b beyond the level (see DSeries_FillBeyondLevel); false when none.
bool beyondLevel(int& x0, int& y0, int& x1, int& y1, int level, bool above)
{
    // Strictly beyond: an end lying on the level is outside, so a segment that only runs along the
    // level yields nothing.
    const bool in0 = above ? y0 < level : y0 > level;
    const bool in1 = above ? y1 < level : y1 > level;
    if (!in0 && !in1)
        return false;
    // Moves the outside end to the crossing. Here one end is strictly beyond and the other is not,
    // so y1 - y0 cannot be 0. Example, above level 100: (10,120)-(20,80) gives x0 = 10 + (-20 *
    // 10) / -40 = 15, leaving (15,100)-(20,80).
    if (!in0) {
        x0 += (level - y0) * (x1 - x0) / (y1 - y0);
        y0 = level;
    } else if (!in1) {
        x1 = x0 + (level - y0) * (x1 - x0) / (y1 - y0);
        y1 = level;
    }
    return true;
}

}   // namespace IndicatorFamily_detail

using IndicatorFamily_detail::SView;
using IndicatorFamily_detail::viewOf;

DovraField DSeries_ClassItem(const DovraField& under, const QString& name, const QString& older)
{
    if (!under)
        return DovraField();
    // An item already stored under `name` wins, and the older one is then left as it is. The
    // rename has to come before DeclareItem, since it is skipped once `name` exists. The name of
    // the item found is compared again, so that only one really called `older` is renamed.
    if (!older.isEmpty() && !under.Exists(name)) {
        DovraField old = under.SelectItem(older);
        if (old && old.GetName().compare(older, Qt::CaseInsensitive) == 0)
            old.r_name().c_name(name, 0);
    }
    return under.DeclareItem(name);
}

void DSeries_FillBeyondLevel(QPainter& g, int x0, int y0, int x1, int y1, int level, bool above, const QBrush& brush)
{
    // A batch with a single brush slot, so the address of `brush` serves as the whole brush table.
    DSeriesFillBatch batch(1);
    batch.AddBeyondLevel(0, x0, y0, x1, y1, level, above);
    batch.Fill(g, &brush);
}

// Adds the rows between `a` and `b`, in either order, to pixel column `x`. Rows are half-open, top
// up to but not including bottom, so a span that rounds to no height is dropped.
void DSeriesFillBatch::addSpan(size_t brush, int x, double a, double b)
{
    int top = int(std::lround(std::min(a, b)));
    int bottom = int(std::lround(std::max(a, b)));
    if (bottom <= top)
        return;
    std::vector<Column>& columns = m_columns[brush];
    // Two segments meeting in one column become one span from the topmost to the lowest row,
    // including any gap between them; this keeps a translucent brush from being laid twice on the
    // same pixels. Only the newest column is compared, hence the left-to-right order.
    if (!columns.empty() && columns.back().x == x) {
        columns.back().top = std::min(columns.back().top, top);
        columns.back().bottom = std::max(columns.back().bottom, bottom);
    } else {
        columns.push_back({x, top, bottom});
    }
}

void DSeriesFillBatch::AddBetween(size_t brush, int x0, int ya0, int yb0, int x1, int ya1, int yb1)
{
    // A vertical segment has no width to interpolate over: its single column takes the full extent
    // of all four rows.
    if (x1 <= x0) {
        addSpan(brush, x0, std::min(std::min(ya0, yb0), std::min(ya1, yb1)),
                std::max(std::max(ya0, yb0), std::max(ya1, yb1)));
        return;
    }
    const double w = double(x1 - x0);
    // Column x1 is left out because the next segment starts there. Each column is sampled at its
    // pixel centre: with edges going from row 10 to row 2 over x 0..4 against a level at 10, x = 0
    // has t = 0.125 and spans rows 9..10, and x = 3 has t = 0.875 and spans 3..10.
    for (int x = x0; x < x1; ++x) {
        const double t = (double(x - x0) + 0.5) / w;
        addSpan(brush, x, ya0 + (ya1 - ya0) * t, yb0 + (yb1 - yb0) * t);
    }
}

void DSeriesFillBatch::AddBeyondLevel(size_t brush, int x0, int y0, int x1, int y1, int level, bool above)
{
    if (!IndicatorFamily_detail::beyondLevel(x0, y0, x1, y1, level, above))
        return;
    // After the clipping, the second edge is the level itself, flat at both ends.
    AddBetween(brush, x0, y0, level, x1, y1, level);
}

// `brushes` must hold an entry for every brush slot of the batch, in slot order. The columns are
// kept, not dropped, by painting.
void DSeriesFillBatch::Fill(QPainter& g, const QBrush* brushes) const
{
    for (size_t b = 0; b < m_columns.size(); ++b) {
        const std::vector<Column>& columns = m_columns[b];
        if (columns.empty())
            continue;
        const QBrush& brush = brushes[b];
        // DSeries_FillSpans is used for solid brushes only; a pattern, gradient or empty style
        // goes through fillRect column by column.
        if (brush.style() != Qt::SolidPattern) {
            for (const Column& c : columns)
                g.fillRect(QRect(c.x, c.top, 1, c.bottom - c.top), brush);
            continue;
        }
        QVector<QRect> spans;
        spans.reserve(qsizetype(columns.size()));
        for (const Column& c : columns)
            spans.append(QRect(c.x, c.top, 1, c.bottom - c.top));
        DSeries_FillSpans(g, brush, spans.constData(), int(spans.size()));
    }
}

double DSeries_AddColumnBeyondLevels(DSeriesLineRuns& line, DSeriesFillBatch* fills, int upper, int lower, int x,
                                     const double* values, size_t first, size_t last, GraphAxis* ay)
{
    if (!fills)
        return line.AddColumn(x, values, first, last, ay);
    // Binds a map for this one column; a caller with many columns can bind one itself and use the
    // overload below.
    DSeriesYMap map;
    map.Bind(ay);
    return DSeries_AddColumnBeyondLevels(line, fills, upper, lower, x, values, first, last, map);
}

// Adds the values first..last-1, all falling on pixel column `x`, to the line, and to the fills as
// slot 0 above `upper` and slot 1 below `lower`; both levels are device rows. The run must not be
// empty, as `first` is read unconditionally. Returns the last value that is not none, or none when
// the column has no value.
double DSeries_AddColumnBeyondLevels(DSeriesLineRuns& line, DSeriesFillBatch* fills, int upper, int lower, int x,
                                     const double* values, size_t first, size_t last, const DSeriesYMap& map)
{
    if (!fills)
        return line.AddColumn(x, values, first, last, map.Axis());
    double taken = kCalcNone;
    auto one = [&](size_t i) {
        const double v = values[i];
        // A none ends the run, so the next value starts a new one with no stroke or fill bridging
        // the gap.
        if (!Calc_Has(v)) {
            line.Break();
            return;
        }
        const QPoint p(x, map.Row(v));
        // The fill needs the previous point, so it is taken from the line before `p` is added.
        if (line.InRun()) {
            const QPoint q = line.Last();
            fills->AddBeyondLevel(0, q.x(), q.y(), p.x(), p.y(), upper, true);
            fills->AddBeyondLevel(1, q.x(), q.y(), p.x(), p.y(), lower, false);
        }
        line.Add(p);
        taken = v;
    };
    // The first value goes alone because it joins this column to the previous one with a slanted
    // stroke; only what follows is purely vertical.
    one(first);
    // The shortcut below needs an unbroken column of at least two values; a none anywhere sends it
    // point by point.
    bool whole = line.InRun() && last - first > 1;
    for (size_t i = first + 1; whole && i < last; ++i)
        whole = Calc_Has(values[i]);
    if (!whole) {
        for (size_t i = first + 1; i < last; ++i)
            one(i);
        return taken;
    }
    // The rest of the column: vertical strokes from the first point, whose fills beyond
    // each level are one span from the level to the column's farthest row.
    double high, low;
    DSeries_ColumnExtremes(values, first + 1, last, high, low);
    const int y0 = line.Last().y(), y1 = map.Row(high), y2 = map.Row(low);
    // Top and bottom are taken from the rows, not from high and low, so the result holds whichever
    // way the axis runs. Example: rows 50, 20 and 90 with upper 40 and lower 70 give the fills
    // 20..40 and 70..90.
    const int top = std::min({y0, y1, y2}), bottom = std::max({y0, y1, y2});
    fills->AddBeyondLevel(0, x, top, x, bottom, upper, true);
    fills->AddBeyondLevel(1, x, top, x, bottom, lower, false);
    line.Add(QPoint(x, y1));
    line.Add(QPoint(x, y2));
    // Ends on the column's last value, so that the stroke to the next column leaves from the right
    // row.
    line.Add(QPoint(x, map.Row(values[last - 1])));
    return values[last - 1];
}

void DSeries_DrawLinePasses(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                            const std::vector<SLinePass>& passes, const SLineView& view, const SLineBands* bands)
{
    // Cleared for the items of every unit and before any early return, so no item keeps an x from
    // an earlier paint; -1 marks an item not drawn.
    for (GraphDSet* item : series.GetGraphDSet())
        item->clientX = -1;
    SView v;
    if (!viewOf(series, v) || (!v.limited && !view.allWhenUnset))
        return;
    GraphAxis* ay = v.ay;
    const auto items = series.UnitItems(series.GetPUnits());
    // The drawn items by pixel column, the same for every pass.
    thread_local std::vector<double> dates;
    dates.resize(items.size());
    // Same index as `items`, so a run's first..last addresses the dates, the items and
    // `pass.values` alike; each pass's values must therefore be laid out in unit item order.
    for (size_t i = 0; i < items.size(); ++i)
        dates[i] = items[i]->date;
    const SColumnFilter filter{.from = v.vmin, .to = v.vmax, .allWhenUnset = view.allWhenUnset,
                               .replay = series.IsReplayOn() != 0, .replayDate = series.GetReplayDate(),
                               .xOffset = view.xOffset};
    DSeriesColumnRuns runs;
    runs.Make(v.ax, dates.data(), items.size(), filter);
    for (const SColumnRun& r : runs.Runs())
        for (size_t i = r.first; i < r.last; ++i)
            items[i]->clientX = r.x;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, DSeries_SmoothLines(runs, true));
    for (const SLinePass& pass : passes) {
        // The pass's line (broken at a none) over its fills.
        DSeriesLineRuns line;
        DSeriesFillBatch fills(2);
        double last = kCalcNone;
        for (const SColumnRun& r : runs.Runs()) {
            // Without bands a null batch is passed, and the column then goes to the line alone.
            const double taken = DSeries_AddColumnBeyondLevels(line, bands ? &fills : nullptr, bands ? bands->upper : 0,
                                                               bands ? bands->lower : 0, r.x, pass.values, r.first,
                                                               r.last, ay);
            if (Calc_Has(taken))
                last = taken;
        }
        // The legend shows the newest value drawn in the view; a pass that drew none leaves its
        // slot untouched.
        if (Calc_Has(last))
            label.SetLegendValue(pass.legendSlot, last);
        if (bands) {
            // The order matches the batch slots: 0 above the upper level, 1 below the lower.
            const QBrush brushes[] = {bands->upperBrush, bands->lowerBrush};
            fills.Fill(g, brushes);
        }
        QPen pen;
        GDIp_SetPenFromLogPen(pen, pass.pen);
        line.Draw(g, pen, runs.Dense());
    }
    g.restore();
}

void DSeries_DrawLevelLines(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                            const std::vector<SLevelLine>& levels)
{
    SView v;
    // The lines run from one view end to the other, so nothing can be drawn while either end is
    // unset.
    if (!viewOf(series, v) || !v.limited)
        return;
    GraphAxis* ay = v.ay;
    const int x0 = v.ax->Axis2devX(v.vmin, 0);
    const int x1 = v.ax->Axis2devX(v.vmax, 0);
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    for (const SLevelLine& l : levels) {
        QPen pen;
        GDIp_SetPenFromLogPen(pen, label.Pen(l.penKey));
        g.setPen(pen);
        // These levels are axis values and are mapped here, unlike the bands of
        // DSeries_DrawLinePasses, which are already device rows.
        const int y = ay->Axis2devY(l.level, 0);
        g.drawLine(x0, y, x1, y);
    }
    g.restore();
}

void DSeries_Widen(const double* values, size_t count, double& lo, double& hi)
{
    Calc_WidenRange(values, count, lo, hi);
}

QString DSeries_ReadoutDate(double date)
{
    return DATE_Format(Normalised2DATE(date), QStringLiteral("X: %d %b %Y"));
}

// `format` must take exactly one double; `bare` is used as it stands, without formatting.
QString DSeries_ReadoutLine(const char* format, const char* bare, double value)
{
    return Calc_Has(value) ? CString_Printf(format, value) : QString::fromLatin1(bare);
}

CMFCPropertyGridProperty* DSeries_LatchTemplatePage(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group,
                                                    const DovraField& classItem, const QString& word,
                                                    const QString& periodKey, const QString& penKey)
{
    if (!wnd)
        return nullptr;
    enum Kind { Value, Pen, Colour, Smoothing };
    struct Row
    {
        // Index into `headings` below; the two must be kept in step.
        int heading;
        QString key;
        Kind kind;
        QString caption;
        QString help;
    };
    const QString w = word;
    const Row rows[] = {
        {0, QStringLiteral("EMAperiodLow"), Value, QStringLiteral("EMA period low"),
         QStringLiteral("Exponential Moving Average low period (12) daily, weekly, monthly or yearly")},
        {0, QStringLiteral("EMAperiodHigh"), Value, QStringLiteral("EMA period high"),
         QStringLiteral("High exponentail moving average period (26) daily, weekly, monthly or yearly")},
        {0, periodKey, Value, QStringLiteral("%1 Period").arg(w),
         QStringLiteral("Specifies the %1 signal period (9) daily, weekly, monthly or yearly").arg(w)},
        {0, penKey, Pen, QStringLiteral("%1 Pen").arg(w),
         QStringLiteral("Pen that will be used to draw the %1 series line").arg(w)},
        {0, QStringLiteral("LogPenSignal"), Pen, QStringLiteral("Signal Pen"),
         QStringLiteral("Pen that will be used to draw the Signal series line")},
        {0, QStringLiteral("HistogramColor"), Colour, QStringLiteral("Histogram color"),
         QStringLiteral("Color that will be used to draw the %1 series histograms").arg(w)},
        {1, QStringLiteral("PenBuySignal"), Pen, QStringLiteral("Buy signal pen"),
         QStringLiteral("Pen that will be used to mark up buy signals")},
        {1, QStringLiteral("PenSellSignal"), Pen, QStringLiteral("Sell signal pen"),
         QStringLiteral("Pen that will be used to mark up sell signals")},
        {1, QStringLiteral("SignalRadius"), Value, QStringLiteral("Signal Radius"),
         QStringLiteral("Radius of drawn signal circular image in pixels")},
        {2, QStringLiteral("Smoothing"), Smoothing, QStringLiteral("Smoothing"),
         QStringLiteral("Toggles %1 Signal period smoothing on and off").arg(w)},
        {2, QStringLiteral("SmoothingAlpha"), Value, QStringLiteral("Alpha"),
         QStringLiteral("Exponential smoothing alpha value 0.0(minimal), 1.0(maximum)")},
    };
    // The headings are made before any key is looked up, so they appear even when no row follows
    // under them.
    CMFCPropertyGridProperty* headings[] = {
        wnd->AddGroup_HEADING(group, QStringLiteral("%1 Data Series").arg(w),
                              QStringLiteral("%1 data series display management").arg(w)),
        wnd->AddGroup_HEADING(group, QStringLiteral("%1 Signals").arg(w),
                              QStringLiteral("%1 data series buy and sell signals").arg(w)),
        wnd->AddGroup_HEADING(group, QStringLiteral("%1 Smoothing").arg(w), QStringLiteral("%1 display smoothing").arg(w)),
    };
    // A key the class item does not hold gets no row (these series keep none of the
    // signal-line keys in their own item).
    for (const Row& r : rows) {
        // A void class item gives a void field for each key, so the page then consists of its
        // headings alone.
        const DovraField item = classItem ? classItem.SelectItem(r.key) : DovraField();
        if (!item)
            continue;
        CMFCPropertyGridProperty* under = headings[r.heading];
        switch (r.kind) {
        case Value: wnd->AddItem(under, item, r.caption, r.help); break;
        case Pen: wnd->AddItem_PEN(under, item, r.caption, r.help); break;
        case Colour: wnd->AddItem_COLOR(under, item, r.caption, r.help); break;
        case Smoothing:
            if (CMFCPropertyGridBnumProperty* row = wnd->AddItem_BNUM(under, item, r.caption, r.help)) {
                row->AddOptionBMask(QStringLiteral("On"), 1);
                row->AddOptionBMask(QStringLiteral("Off"), 0);
                // Only the lowest bit of the stored number counts: 3 shows as On, 2 as Off.
                row->SetBMask(item.r_data().c_uint() & 1u);
            }
            break;
        }
    }
    return headings[0];
}
