#pragma once
// The labels of the deviation, slope, Fisher-transform and price-change panes:
// descriptors of the generic indicator label (GraphLabelIndicator), priority 2000,
// name = tag, every key stored (a stored value wins; one of the wrong type binds as
// the default).
//
// "STDEV": "PeriodsStdDev" (20, edits kept within 5..250, recalculates), "PenStdDev";
//   one legend value. Its item had the older name "StdDev" (renamed by the series).
// "DPO": "PeriodsDPO" (20, 5..50), "BrushDPO" (the fill against the zero line),
//   "PenDPO"; one legend value.
// "SLOPE": "PeriodSLOPE" (20, stored as typed, used at the fit's point count or more),
//   "PenSLOPE"; the legend names the fit by the series' calc type ("Linear", "Poly2",
//   "Unknown"); the page carries the series' buy and sell rows.
// "EhlerFT": "PeriodsFisher" (10, stored as typed, used at 1 or more), "BrushLong" and
//   "BrushShort" (kept in the tree only: no row, no paste, no edit), "PenEhlerFT",
//   "PenFAMA"; two legend values; its menu switches the series' buy and sell circles.
// GraphLabelPBars "PBars": the pens "PenUp", "PenDown", "PenPBars" (legend value
//   colour), "PeriodsPBars" (20), and the bar and line colours of three sub-items that
//   only the page edits; a paste takes nothing. The legend shows the last change
//   and run count the series drew.
//
// Every "Properties..." carries the id its chart window routes to the label's page.
// User-interface thread only.
#include "Labels/GraphLabelIndicator.h"

namespace GraphLabelDeviationSlope {
const SIndicatorLabelDesc& DescSTDEV();
const SIndicatorLabelDesc& DescDPO();
const SIndicatorLabelDesc& DescSLOPE();
const SIndicatorLabelDesc& DescEhlerFT();
}   // namespace GraphLabelDeviationSlope

class GraphLabelPBars : public GraphLabelIndicator
{
public:
    explicit GraphLabelPBars(GraphDSeries* owner);
    static const SIndicatorLabelDesc& Desc();

    // The table, then the sub-items "DSeriesBars", "DSeriesOppBars" (whose bar colours
    // and width the members hold) and "DSeriesLines".
    DovraField CreateGridProps(GraphObject* owner, DovraField& tree) override;
    // "BarsColorUp", "BarsColorDown", "BarsWidth", "LineColorUp", "LineColorDown",
    // "LineWidth" by name (no marker needed) go to their members: 1. Others the base's.
    int UpdateGridProps(const DovraField& edited, unsigned how) override;
    // The reference heading and the "Cosmetics" rows of "DSeriesBars" (draw style 2) or
    // "DSeriesOppBars" (any other), then the common group; returns the parent.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent) override;

    COLORREF BarsColorUp() const { return m_bars[0].c_uint(); }
    COLORREF BarsColorDown() const { return m_bars[1].c_uint(); }
    int BarsWidth() const { return m_bars[2].c_int(); }
    COLORREF LineColorUp() const { return m_lines[0].c_uint(); }
    COLORREF LineColorDown() const { return m_lines[1].c_uint(); }
    int LineWidth() const { return m_lines[2].c_int(); }

private:
    DovraData m_bars[3];    // up colour, down colour, width
    DovraData m_lines[3];
};
