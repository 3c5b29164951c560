#pragma once
// The trend and volatility oscillators, each in a pane of its own, per period unit,
// from the high, low and close of the shared bars (kernels of Calc/TrendRange.h):
//
// GraphDSeriesADX ("ADX", settings in "DSeriesADX", older "GraphDSeriesADX"): true
//   range, its growing-divisor average, the directional movements and indices and the
//   ADX from the window means of the indices. Draws ADX, DI+ and DI-; the unit's Y
//   range is the ADX range widened to hold 0.
// GraphDSeriesATR ("ATR", a signal-line series, "DSeriesATR", older
//   "GraphDSeriesATR"): the average true range, also the calc value of the signal
//   line. Its Y ranges stay the constructor's (-5 .. 5).
// GraphDSeriesVORTEX ("VORTEX", "DSeriesVORTEX", older "GraphDSeriesVORTEX"): the
//   vortex indices VI+ and VI- over windows of the vortex movements and true ranges;
//   the unit's Y range holds 1. Calc style 2 and plot style 4 whatever was passed.
//
// Each finds its label in the pane by name ("ADX", "ATR", "VORTEX"; GraphLabelIndicator
// of GraphLabelTrendRange's descriptors) or makes it when the series joins the pane, and
// reads the period from it at every calculation (kept within the label's edit range).
// Without a label nothing is drawn and GetParam_i answers 0. A zero true range (or
// true range sum) gives no index: never a non-finite value.
//
// No value: -DBL_MAX in answers, INT_MIN for int answers. User-interface thread only.
#include "DSeries/GraphDSeriesHLC.h"
#include "DSeries/GraphDSeriesSignal.h"

enum CalcTypeADX_e : int { CalcTypeADX_ADX = 2 };
enum DrawStyleADX_e : int { DrawStyleADX_Lines = 1 };
enum DrawStyleATR_e : int { DrawStyleATR_Line = 8 };
enum DrawStyleVORTEX_e : int { DrawStyleVORTEX_Lines = 1 };

using ADXItem = HLCItem;
using VORTEXItem = HLCItem;
struct ATRItem : public SignalItem, public SIndicatorBar
{
};

// The fields of the three series' columns.
enum EADXField : size_t { ADX_TR, ADX_ATR, ADX_DMplus, ADX_DMminus, ADX_DIplus, ADX_DIminus, ADX_ADX, ADX_Fields };
enum EATRField : size_t { ATR_ATR, ATR_Fields };
enum EVORTEXField : size_t { VTX_TR, VTX_VMplus, VTX_VMminus, VTX_VIplus, VTX_VIminus, VTX_Fields };

class GraphDSeriesADX : public GraphDSeriesHLC<GraphDSeries, ADXItem, ADX_Fields>
{
public:
    GraphDSeriesADX(const QString& tag, CalcTypeADX_e calc, DrawStyleADX_e draw);

    // Only the heading "ADX - Average Directional Index" under `group`.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd,
                                                              CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;

protected:
    const SIndicatorDesc& traits() const override;
};

class GraphDSeriesATR : public GraphDSeriesHLC<GraphDSeriesSignal, ATRItem, ATR_Fields>
{
public:
    GraphDSeriesATR(const QString& tag, DrawStyleATR_e draw);

    void RecalcDSetPUnits(int unit) override;

protected:
    const SIndicatorDesc& traits() const override;
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
    // The signal line follows the ATR.
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, ATR_ATR); }
    QString ClassItemName() const override { return QString::fromLatin1(traits().classItem); }
};

class GraphDSeriesVORTEX : public GraphDSeriesHLC<GraphDSeries, VORTEXItem, VTX_Fields>
{
public:
    GraphDSeriesVORTEX(const QString& tag, DrawStyleVORTEX_e draw);

    void RecalcDSetPUnits(int unit) override;

protected:
    const SIndicatorDesc& traits() const override;
};
