#pragma once
// Oscillators of the closes' deviation and trend, each in a pane of its own, per period
// unit (kernels of Calc/DeviationSlope.h), on the high-low-close series family
// (GraphDSeriesHLC: per-unit columns, label lookup, line passes, value answers):
//
// GraphDSeriesSTDEV ("STDEV", settings in "DSeriesSTDEV", older "GraphDSeriesStdDev"
//   and "DSeriesStdDev"): the running deviation of the closes from their window mean,
//   each bar's square taken once when it joins. The unit's Y range is the values'
//   range widened from 0.
// GraphDSeriesDPO ("DPO", "DSeriesDPO", older "GraphDSeriesDPO"): the detrended price
//   oscillator, written to the middle bar of each full window; the unit's Y range
//   always holds 0 .. 100, the visible range is always -4 .. 4. The line is filled
//   against the zero line with the label's brush while that brush is on.
// GraphDSeriesSLOPE ("SLOPE", a signal-line series, "DSeriesSLOPE"): the slope of the
//   least-squares fit of the closes against the dates over the label's window, linear
//   (calc style 1) or second order (2; any other style becomes 2), with buy and sell
//   signals where the slope crosses zero. The slope is also the calc value of the
//   signal line. A window shorter than the fit's point count is widened to it.
// GraphDSeriesEhlerFT ("EhlerFT", "DSeriesEhlerFT"): Ehlers' Fisher transform of the
//   bar midpoints and its one-bar-delayed trigger, with buy and sell signals where the
//   two cross. Bars without a high or low have no values and join no crossing.
//
// Each finds its label in the pane by name (GraphLabelIndicator of GraphLabelDeviation-
// Slope's descriptors) or makes it when the series joins the pane, and reads its period from
// it at every calculation. Without a label nothing is drawn and GetParam_i answers 0.
//
// No value: -DBL_MAX in answers, INT_MIN for int answers. User-interface thread only.
#include "DSeries/GraphDSeriesHLC.h"
#include "DSeries/GraphDSeriesSignal.h"

enum DrawStyleStdDev_e : int { DrawStyleStdDev_Line = 8 };
enum DrawStyleDPO_e : int { DrawStyleDPO_Line = 8 };
enum DrawStyleSLOPE_e : int { DrawStyleSLOPE_Line = 1 };
enum DrawStyleEhlerFT_e : int { DrawStyleEhlerFT_Lines = 1 };
// The fits of SLOPE (its calc style).
enum CalcTypeSLOPE_e : int { CalcTypeSLOPE_Linear = 1, CalcTypeSLOPE_Poly2 = 2 };

using StdDevItem = HLCItem;
using DPOItem = HLCItem;
using EhlerItem = HLCItem;
struct SLOPEItem : public SignalItem, public SIndicatorBar
{
};

enum ESTDEVField : size_t { STD_STDEV, STD_SqDev, STD_Fields };
enum EDPOField : size_t { DPO_DPO, DPO_Fields };
enum ESLOPEField : size_t { SLP_Slope, SLP_BoS, SLP_Age, SLP_Fields };
enum EEhlerField : size_t { EFT_Fisher, EFT_Trigger, EFT_BoS, EFT_Fields };

class GraphDSeriesSTDEV : public GraphDSeriesHLC<GraphDSeries, StdDevItem, STD_Fields>
{
public:
    GraphDSeriesSTDEV(const QString& tag, DrawStyleStdDev_e draw);

    // An item "GraphDSeriesStdDev" is named "DSeriesStdDev" first, which then becomes
    // "DSeriesSTDEV".
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    void RecalcDSetPUnits(int unit) override;

protected:
    const SIndicatorDesc& traits() const override;
    void renameOlderLabelItem() override;
};

class GraphDSeriesDPO : public GraphDSeriesHLC<GraphDSeries, DPOItem, DPO_Fields>
{
public:
    GraphDSeriesDPO(const QString& tag, DrawStyleDPO_e draw);

    void RecalcDSetPUnits(int unit) override;
    // A value stands at an older bar of its window: under replay the bars shown give it.
    void OnReplayCursor() override;

protected:
    const SIndicatorDesc& traits() const override;
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
};

class GraphDSeriesSLOPE : public GraphDSeriesHLC<GraphDSeriesSignal, SLOPEItem, SLP_Fields>
{
public:
    GraphDSeriesSLOPE(const QString& tag, DrawStyleSLOPE_e draw);

    // "DSeriesSLOPE" with the signal-line base's keys, without the stored signal
    // cosmetics (the series keeps them at their defaults), with "Smoothing" (1) and
    // "SmoothingAlpha" (0.5).
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // The group "Buy-Sell Cosmetics" (the label's page shows it).
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void RecalcDSet_Linear(int unit) { recalc(unit, CalcTypeSLOPE_Linear); }
    void RecalcDSet_Poly2(int unit) { recalc(unit, CalcTypeSLOPE_Poly2); }
    // The unit's zero crossings of the slope as codes, ages and buy and sell signals.
    void RecalcDSet_Crossovers(int unit);
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // "SLOPE", "SLOPEsignal", "SLOPEdiff" (none when either is none); else the base's.
    double GetValue_d(const QString& name, int unit, int offset) override;
    // "BoS", "BoSage"; else the base's.
    int GetValue_i(const QString& name, int unit, int offset) override;
    // The fit's name: "Linear", "Poly2" or "Unknown".
    QString GetDrawType_s() override;

protected:
    const SIndicatorDesc& traits() const override;
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
    QString ClassItemName() const override { return QString::fromLatin1(traits().classItem); }
    // The signal line follows the slope.
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, SLP_Slope); }

private:
    void recalc(int unit, int fit);
};

class GraphDSeriesEhlerFT : public GraphDSeriesHLC<GraphDSeries, EhlerItem, EFT_Fields>
{
public:
    GraphDSeriesEhlerFT(const QString& tag, DrawStyleEhlerFT_e draw);

    // The group "Buy-Sell Cosmetics" (the label's page shows it).
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    // The unit's Fisher/trigger crossings as codes and buy and sell signals.
    void RecalcDSet_Signals(int unit) override;
    // "BoS": the crossing code; "BoSage": 0; else INT_MIN.
    int GetValue_i(const QString& name, int unit, int offset) override;

protected:
    const SIndicatorDesc& traits() const override;
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
};
