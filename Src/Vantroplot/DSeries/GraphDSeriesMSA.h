#pragma once
// GraphDSeriesMSA ("MSA", settings in "DSeriesMSA"): each bar's open, high, low and
// close relative to a simple moving average of the closes over the label's "PeriodsMSA"
// bars (kernel Calc_AverageRelative: the first close only starts, the window grows to
// the period), with the close-to-close change, percent change and run count of the
// price-bars pane (Calc_PriceChanges). The relative bars also get trend codes and
// Heikin-Ashi values (Calc/PriceBars, as the price series computes them from raw
// prices), which the candle and Heikin-Ashi styles draw.
//
// Drawn in the price styles (DrawStyleOHLCv_e numbering): 1 a line of the close offset,
// 2 OHLC bars, 3 candles, 5 high-low bars, 7 Heikin-Ashi candles; 4 and 6 draw nothing.
// Pens and colours come from the label's latched style (GraphLabelMSA); candles and bars
// are drawn by the price series' routines. The visible range is the lowest to the
// highest offset the bars span (Calc_BarSpan: low and high offsets, or without a low
// the open, high and close offsets there are) made symmetric about 0; none when no
// item counts. The unit's own range is 0 .. 100. The calc type (2 at construction)
// carries the label menu's average and offset kinds; the calculation reads none of its
// bits.
//
// Results live in per-unit columns (IndicatorInputColumns), not in the items; Field()
// and Code() read an item's. The label is found in the pane or made when the series
// joins it; without it nothing is drawn.
//
// No value: kCalcNone (-DBL_MAX) in fields and answers, INT_MIN for int answers.
// User-interface thread only.
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorInputColumns.h"
#include "ObjectModel/DrawStyleOHLCv.h"

#include <vector>

class GraphLabelMSA;
class QPen;

using DrawStyleMSA_e = DrawStyleOHLCv_e;

struct MSAItem : public GraphDSet, public SIndicatorBar
{
};

enum EMSAInput : size_t { MSA_InOpen, MSA_InHigh, MSA_InLow, MSA_InClose, MSA_Inputs };
enum EMSAField : size_t {
    MSA_Average,
    MSA_Open,    // open minus the average
    MSA_High,
    MSA_Low,
    MSA_Close,
    MSA_HAOpen,  // Heikin-Ashi of the relative bars
    MSA_HAHigh,
    MSA_HALow,
    MSA_HAClose,
    MSA_Percent,
    MSA_Change,
    MSA_Fields
};
enum EMSACode : size_t { MSA_Trend, MSA_HATrend, MSA_Runs, MSA_Codes };

class GraphDSeriesMSA : public GraphDSeries
{
public:
    GraphDSeriesMSA(const QString& tag, DrawStyleMSA_e draw);

    // "DSeriesMSA" under `under`, then the base's settings inside it.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // Adds nothing; returns the group.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    // The label "MSA", made when the series joins its pane (IndicatorLabel_FindOrMake's rule).
    void OnAttach2Form() override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                     double volume) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    // Date, price change ("V: %.0f") and the value at the cursor's height.
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // "PC" percent change, "PD" price change; anything else none.
    double GetValue_d(const QString& name, int unit, int offset) override;
    // "PBage" the run count; anything else INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString&) override { return INT_MIN; }
    double GetParam_d(const QString&) override { return kCalcNone; }
    double GetLastValue(const QString&) override { return kCalcNone; }
    double MapDate2value(double, const QString&) override { return kCalcNone; }

    double Field(const GraphDSet* item, size_t field) const { return m_columns.Value(item, field); }
    int Code(const GraphDSet* item, size_t code) const { return m_columns.Int(item, code); }
    // The series' own item "DSeriesMSA" (its label's item lies under it).
    DovraField& ClassItem() { return m_item; }
    // The pane's label "MSA", or null.
    GraphLabelMSA* SelectLabelMSA() const;

private:
    // Per style; each answers the last item drawn (null when none).
    MSAItem* drawLine(QPainter& g, GraphLabelMSA& label);
    MSAItem* drawBars(QPainter& g, GraphLabelMSA& label, bool ticks);
    MSAItem* drawCandles(QPainter& g, GraphLabelMSA& label, bool heikinAshi);

    IndicatorInputColumns<MSA_Inputs, MSA_Fields, MSA_Codes> m_columns;
    std::vector<int> m_bodies;   // body codes the kernels write and nothing reads
    DovraField m_item;
};
