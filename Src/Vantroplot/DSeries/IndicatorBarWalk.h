#pragma once
// The walk and placement of the bar-drawing panes (volume, shorts, price changes): the
// items of the current unit that are drawn, and where each bar starts so that bars
// sharing pixels do not overlap. User-interface thread only.
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"

// The current unit's dated items in the view (every item when a view limit is unset),
// replay respected; the places a paint must not leave cleared first (BeginPlacing), and
// only the run in view visited.
template <class Item, class Visit>
void IndicatorBars_WalkDrawn(GraphDSeries& s, Visit visit)
{
    GraphAxis* ax = s.GetMapAxisX();
    const double vmin = ax->GetViewLimitMin();
    const double vmax = ax->GetViewLimitMax();
    const bool limited = vmin > -DBL_MAX && vmax > -DBL_MAX;
    for (Item* item : s.template BeginPlacing<Item>(vmin, vmax)) {
        if (!GraphDSeries_IsValidDate(item->ownDate))
            continue;
        if (limited && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        if (s.IsReplayOn() && item->ownDate > s.GetReplayDate())
            continue;
        visit(item);
    }
}

// Bars left to right: a bar whose x is not beyond the previous bar's right edge and
// gap starts one past that edge.
struct SIndicatorBarPlacer
{
    int next = 0;
    int left(int x) const { return x > next ? x : next + 1; }
    void placed(int x, unsigned size, unsigned gap) { next = x + int(size) + int(gap); }
};
