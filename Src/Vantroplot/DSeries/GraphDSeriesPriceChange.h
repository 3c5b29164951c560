#pragma once
// GraphDSeriesPBars ("PBars", settings in "DSeriesPBars"): the change of each bar's
// close from the previous close, as price difference and percent (kernel
// Calc_PriceChanges), with the run count: how many bars back lies a fall as deep or a
// rise as high. Drawn as bars from the zero line with the label's "PenUp" (change >= 0)
// and "PenDown": draw style 2 the price change, 1 the percent change, other styles
// nothing; the visible range follows the calc type (2 price, 1 percent, other none)
// and is symmetric about 0, none when no item counts. No buy or sell signals.
//
// The label (GraphLabelPBars, "PBars") is found in the pane or made when the series
// joins it; without it nothing is drawn.
//
// No value: -DBL_MAX in answers, INT_MIN for int answers. User-interface thread only.
#include "DSeries/GraphDSeriesHLC.h"

enum DrawStylePBars_e : int { DrawStylePBars_Percent = 1, DrawStylePBars_Price = 2 };

using PBarsItem = HLCItem;

enum EPBarsField : size_t { PB_Percent, PB_Change, PB_Runs, PB_Fields };

class GraphDSeriesPBars : public GraphDSeriesHLC<GraphDSeries, PBarsItem, PB_Fields>
{
public:
    GraphDSeriesPBars(const QString& tag, DrawStylePBars_e draw);

    void RecalcDSetPUnits(int unit) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // "PBage" the run count; anything else INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString&) override { return INT_MIN; }
    double GetParam_d(const QString&) override { return kCalcNone; }
    double GetLastValue(const QString&) override { return kCalcNone; }
    double MapDate2value(double, const QString&) override { return kCalcNone; }
    // "Percent" for draw style 1, "Price" otherwise.
    QString GetDrawType_s() override;

protected:
    const SIndicatorDesc& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;

private:
    std::vector<int> m_runs;
};
