#pragma once
// GraphDSeriesTDMA (type "TDMA"; tags "TDMA-A", "TDMA-B", "TDMA-C"): Tom DeMark's moving
// average I over the price pane, on GraphDSeriesOverlay (OverlayBase.h). A bar whose low
// is the highest of the last "PeriodILB" lows starts the bullish average (of the lows)
// for "PeriodIExtend" bars, a bar whose high is the lowest of the last "PeriodILB" highs
// the bearish one (of the highs), each the sum of the last "PeriodIaverage" bars divided
// by that period (Calc_TDMA, AdaptiveAverages.h). The settings are those of the
// series' own GraphLabelTDMA, named like the series' tag, so that the three averages of
// a pane keep theirs apart. The class item is the tag inside the chart's "TDMA" item.
// The calculation type chooses the kind: 1 type I; 2 type II, which computes nothing
// (the items keep what they hold, items appended later hold none); any other type is
// taken as 1. Drawn only while the X axis has a view range: the bullish ("PenBullish")
// and bearish ("PenBearish") lines at the items' dates, without the bar-centre offset.
// No read-out box and no Y range of its own.
//
// Ownership as every series (the pane holds it and its label). No value: kCalcNone.
// User-interface thread only.
#include "DSeries/OverlayBase.h"
#include "Labels/SeriesCalcTypes.h"


enum ETDMAField : size_t { TDMA_Bullish, TDMA_Bearish, TDMA_Fields };

class GraphLabelTDMA;

class GraphDSeriesTDMA : public GraphDSeriesOverlay
{
public:
    // Whatever the type passed, the series starts as type I with the draw style 8.
    GraphDSeriesTDMA(const QString& tag, CalcTypeTDaver_e calc);

    // The class item: the tag inside the item "TDMA" of `under` (its descendants get the
    // item permission); an older "DSeriesTDMA" item of `under` goes.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // The series' label found or made; type I computes the unit, type II nothing.
    void RecalcDSetPUnits(int unit) override;
    // Without the label or a view range nothing; else the two lines.
    void DoDraw(QPainter& g) override;
    // The plain series' legend step: no read-out box.
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // None for both.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    int GetParam_i(const QString& name) override { return GraphDSeries::GetParam_i(name); }

    GraphLabelTDMA* TDMALabel() const;

protected:
    void makeLabels() override;
    const SOverlayTraits& traits() const override;
    void compute(int unit, GraphLabelIndicator* label) override;
    void drawOverlay(QPainter&, GraphLabelIndicator&) override {}
};
