#pragma once
// GraphDSeriesRSI: the relative strength index (calc type 1, draw style 1) and the
// stochastic RSI (calc type 2, draw style 2) of the closes, per period unit, in a pane
// of its own with a fixed Y range (0..100, 0..1). Its label "RSI" or "StochRSI"
// (GraphLabelRSI, settings under "DSeriesRSI") is found in the pane or made when the
// series joins it; it holds the period, the levels, pens and brushes.
//
// RSI: simple means of gains and losses over the period (Calc_RSI); the RSI is also the
// calc value, so the signal line (GraphDSeriesSignal) follows it. Stochastic RSI: the
// stage RSI (Calc_RSIStochStage) and its stochastic position in the window of the latest
// `period` RSI values (Calc_WindowStochastic); no calc values, no signal line. The
// stochastic calculation leaves the stored levels alone (they default to 0.8 and 0.2).
// The closes and both results live in per-unit columns (IndicatorInputColumns), read by
// an item's unit and index: a recalculation is the kernels over them. For the coarse
// units the kernels' states after each item are kept too, so the recalculation after a
// replay step keeps the results before the first remade item and resumes there (both
// calculations are causal), with what the whole calculation gives.
//
// No value: -DBL_MAX in columns and answers, INT_MIN for ints. User-interface thread only.
#include "DSeries/GraphDSeriesSignal.h"
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorInputColumns.h"
#include "DSeries/IndicatorRangeTable.h"
#include "Labels/SeriesCalcTypes.h"
#include "Calc/Oscillators.h"

class GraphLabelRSI;

enum DrawStyleRSI_e : int { DrawStyleRSI_RSI = 1, DrawStyleRSI_StochRSI = 2 };

struct RSIItem : public SignalItem, public SIndicatorBar
{
};

// The result columns of the series.
enum ERSIField : size_t { RSI_RSI, RSI_StochRSI, RSI_Fields };

class GraphDSeriesRSI : public GraphDSeriesSignal
{
public:
    GraphDSeriesRSI(const QString& tag, CalcTypeRSI_e calc, DrawStyleRSI_e draw);
    ~GraphDSeriesRSI() override;

    // Declares "DSeriesRSI" under `under` (once) and binds the signal base in it.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    // The new calc type's label is made at once while in a pane.
    int SetCalcType(int type) override;
    void RecalcDSetPUnits(int unit) override;
    // After a replay step: the RSI (or stochastic RSI) goes on from the first remade item.
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    double GetValue_d(const QString& name, int unit, int offset) override;
    double GetParam_d(const QString& name) override;
    int GetParam_i(const QString& name) override;
    // Newest item of the current unit: null or 'C' its close, 'D' its date, other 0.0.
    double GetLastValue(const QString& code) override;
    // The item at the date: null or 'R' its RSI value, 'D' its date, other 0.0.
    double MapDate2value(double date, const QString& code) override;

    // The pane's label of the current calculation ("RSI" or "StochRSI"), or null.
    GraphLabelRSI* SelectLabelRSI() const;
    // The calc type and draw style in use (any other stored value counts as 1).
    int CalcKind() const;
    int DrawKind() const;
    // An item's RSI (of either calculation) and stochastic RSI (none under plain RSI).
    double RSIValue(const GraphDSet* item) const { return m_columns.Value(item, RSI_RSI); }
    double StochRSIValue(const GraphDSet* item) const { return m_columns.Value(item, RSI_StochRSI); }

protected:
    QString ClassItemName() const override { return QStringLiteral("DSeriesRSI"); }
    bool RemakesBarsInPlace() const override { return true; }
    // The RSI column under plain RSI; no calc values under the stochastic one.
    const std::vector<double>* calcValues(int unit) const override;

    // The label of the calc type ("RSI" or "StochRSI"), made when the series joins its
    // pane or takes the other calc type there (IndicatorLabel_FindOrMake's rule); a
    // calculation only looks it up.
    void OnAttach2Form() override;

private:
    GraphLabelRSI* labelFor(int kind) const;
    auto columnOf() const
    {
        return [this](const GraphDSet* item, size_t k) { return m_columns.Value(item, k); };
    }
    // The label of the draw style ("RSI" or "StochRSI"), or null.
    GraphLabelRSI* drawnLabel() const;
    // Type name, label (looked up), the unit's fixed Y range; the unit's closes
    // (null for a unit code outside 1..5) into `close`; returns the period.
    int beginUnit(int unit, int kind, const double*& close);
    // The unit's calculation, keeping the results before item `from` and resuming the
    // kernels there when the unit's results and states are those of its last
    // calculation with the same kind and period; else the whole unit.
    size_t recalcFrom(int unit, size_t from);   // answers as RecalcDSetPUnitsFrom
    // Level lines and the line of RSI (or stochastic RSI) values with the bands beyond the levels.
    void drawRSI(QPainter& g, bool stochastic);

    IndicatorInputColumns<1, RSI_Fields> m_columns;   // input close
    IndicatorRangeTable m_rangeTable;                 // the view's Y range
    // The kernels' states after each item of a coarse unit (Y, Q, M, W), and the
    // calculation (0: none) and period they were made with.
    struct UnitStates
    {
        std::vector<CalcRSIState> rsi;   // of the RSI or the stochastic stage
        std::vector<size_t> valids;      // of the stochastic position
        int kind = 0;
        int period = 0;
    };
    UnitStates m_states[6];
};
