#pragma once
// The drawing of an oscillator's line, signal line and histogram (MACD, PPO and the
// momentum kinds). The histogram of the line minus the signal line: one bar per item
// from 0 to the difference, outlined in the label's "HistogramColor" (opaque, width 1)
// and filled with its "HistogramBrush"; a bar starts right of the previous bar's end.
// Where the bars overlap (more bars than pixels) they are drawn without anti-aliasing.
// No value: kCalcNone. User-interface thread only.
#include "Calc/CalcNone.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"

#include <QPainter>
#include <vector>

struct SHistogramBar
{
    double date;
    double difference;
};

// Draws the bars on the series' axes; returns the last difference drawn (no value, kCalcNone,
// when none).
double IndicatorHistogram_Draw(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                               const std::vector<SHistogramBar>& bars);

// Whether an item dated `date` is drawn: a usable date, inside from..to when both are set,
// not after the replay date while replay is on.
inline bool IndicatorLine_InView(const GraphDSeries& series, double date, double from, double to)
{
    if (Calc_Has(from) && Calc_Has(to) && (date < from || date > to))
        return false;
    return !(series.IsReplayOn() && date > series.GetReplayDate());
}

// The histogram of the items in view (IndicatorLine_InView) where both `line(item)` and
// `signal(item)` have a value; returns the last difference drawn (kCalcNone when none).
template <class Items, class Line, class Signal>
double IndicatorHistogram_DrawDifference(GraphDSeries& series, QPainter& g, GraphLabelIndicator& label,
                                         const Items& items, double from, double to, Line line, Signal signal)
{
    std::vector<SHistogramBar> bars;
    for (const auto* item : items) {
        if (!IndicatorLine_InView(series, item->ownDate, from, to))
            continue;
        const double l = line(item), s = signal(item);
        if (Calc_Has(l) && Calc_Has(s))
            bars.push_back({item->ownDate, l - s});
    }
    return IndicatorHistogram_Draw(series, g, label, bars);
}

// One line of `value(item)` over the items in view with a usable date, at their own dates
// (bar centre), with the current pen: a segment between neighbouring values, a none
// breaking the line. Each drawn item gets its client x and its value goes into the
// label's legend slot `slot` (so the slot ends with the newest).
template <class Items, class Value>
void IndicatorLine_Draw(GraphDSeries& series, QPainter& g, const Items& items, double from, double to,
                        GraphLabelIndicator& label, int slot, Value value)
{
    GraphAxis* ax = series.GetMapAxisX();
    GraphAxis* ay = series.GetMapAxisY();
    bool havePrevious = false;
    QPoint previous;
    for (auto* item : items) {
        if (!GraphDSeries_IsValidDate(item->ownDate) || !IndicatorLine_InView(series, item->ownDate, from, to))
            continue;
        const double v = value(item);
        if (!Calc_Has(v)) {
            havePrevious = false;
            continue;
        }
        const QPoint point(ax->Axis2devX(item->ownDate, 0) + series.BarCenterOS(), ay->Axis2devY(v, 0));
        if (havePrevious)
            g.drawLine(previous, point);
        havePrevious = true;
        previous = point;
        item->clientX = point.x();
        label.SetLegendValue(slot, v);
    }
}
