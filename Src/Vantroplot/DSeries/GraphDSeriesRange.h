#pragma once
// The range oscillators, each in a pane of its own, per period unit, from the high, low
// and close of the shared bars (kernels of Calc/TrendRange.h):
//
// GraphDSeriesSTO ("STO", settings in "DSeriesSTO", older "GraphDSeriesSTO"): the raw
//   %K and its smoothing in the form the calc style selects (1 fast, 3 slow, 2 full,
//   the default), computed for every unit; the fields of the forms not selected are
//   none. Draws %K and %D of the form on a fixed 0 .. 100 range.
// GraphDSeriesBandOsc: the signal-line oscillators drawn between an overbought and an
//   oversold level (level lines, the value line with the regions beyond the levels
//   filled, the signal line):
//   GraphDSeriesWmR ("WmR", "DSeriesWmR", older "DSeriesWilliams"; label item
//     "Williams" renamed "WmR" when the class item is bound): Williams %R on -100 .. 0.
//   GraphDSeriesCCI ("CCI", "DSeriesCCI"): the commodity channel index; the unit's Y
//     range holds 0 and its visible range the levels.
//
// Labels: GraphLabelSTO, GraphLabelWmR, GraphLabelIndicator of DescCCI, found by name
// or made when the series joins its pane; periods read from them at every calculation (kept
// within the edit range and at 1 or more). An empty range (highest = lowest) or a zero
// mean deviation gives none, never a non-finite value.
//
// No value: -DBL_MAX in answers, INT_MIN for int answers. User-interface thread only.
#include "DSeries/GraphDSeriesHLC.h"
#include "DSeries/GraphDSeriesSignal.h"
#include "Labels/SeriesCalcTypes.h"

class GraphLabelSTO;

enum DrawStyleSTO_e : int { DrawStyleSTO_Lines = 4 };
enum DrawStyleWilliams_e : int { DrawStyleWilliams_Line = 1 };
enum DrawStyleCCI_e : int { DrawStyleCCI_Line = 1 };

using STOItem = HLCItem;
struct BandOscItem : public SignalItem, public SIndicatorBar
{
};
using WilliamsItem = BandOscItem;
using CCIItem = BandOscItem;

enum ESTOField : size_t { STO_RawK, STO_FastK, STO_FastD, STO_SlowK, STO_SlowD, STO_FullK, STO_FullD, STO_Fields };

class GraphDSeriesSTO : public GraphDSeriesHLC<GraphDSeries, STOItem, STO_Fields>
{
public:
    GraphDSeriesSTO(const QString& tag, DrawStyleSTO_e draw);

    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    // "Kperiods", "Dperiods", "Xperiods"; 0 without a label.
    int GetParam_i(const QString& name) override;

protected:
    const SIndicatorDesc& traits() const override;
    GraphLabelIndicator* makeLabel() override;
    // %K and %D of the calc style's form; another style draws both at 0.
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
};

// The most fields a band oscillator keeps (CCI: its value and the typical price).
inline constexpr size_t kBandOscFields = 2;

class GraphDSeriesBandOsc : public GraphDSeriesHLC<GraphDSeriesSignal, BandOscItem, kBandOscFields>
{
public:
    // The label's levels (none without a label) and the fixed medium level.
    double OBought() const;
    double OSold() const;
    virtual double MediumLevel() const = 0;
    // The level lines, then the value line with the regions beyond the levels filled
    // (both fills follow the overbought brush's switch).
    void DoDraw_OBoughtSoldBars(QPainter& g, GraphLabelIndicator& label);

protected:
    GraphDSeriesBandOsc(const QString& tag, int drawStyle);
    QString ClassItemName() const override { return QString::fromLatin1(traits().classItem); }
    // Levels, value line and fills, then the signal line.
    void drawSeries(QPainter& g, GraphLabelIndicator& label) override;
    // The signal line follows the main field.
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, mainField()); }
};

class GraphDSeriesWmR : public GraphDSeriesBandOsc
{
public:
    GraphDSeriesWmR(const QString& tag, DrawStyleWilliams_e draw);
    void RecalcDSetPUnits(int unit) override;
    double MediumLevel() const override;

protected:
    const SIndicatorDesc& traits() const override;
    void renameOlderLabelItem() override;
    GraphLabelIndicator* makeLabel() override;
};

enum ECCIField : size_t { CCI_CCI, CCI_TP, CCI_Fields };

class GraphDSeriesCCI : public GraphDSeriesBandOsc
{
public:
    GraphDSeriesCCI(const QString& tag, DrawStyleCCI_e draw);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    // The levels widened by the visible CCI values of the current unit.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    double MediumLevel() const override;

protected:
    const SIndicatorDesc& traits() const override;
};
