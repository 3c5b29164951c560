#pragma once
// GraphDSeriesMACD: moving average convergence/divergence of the closes, per period
// unit, in a pane of its own: the fast and slow EMAs whose weights grow from the first
// bar, their difference (the line), its signal line, the line smoothed against the
// previous item ("Smoothing", on by default, weight "SmoothingAlpha"), and buy and sell
// crossings of line and signal (BoS, BoSage, the signal lists). GraphDSeriesPPO is the
// same with the difference as a percentage of the slow EMA.
//
// The label ("MACD" / "PPO", a GraphLabelIndicator of GraphLabelMACD's descriptors) is
// found in the pane or made when the series joins its pane, stored under the series' item
// ("DSeriesMACD" / "DSeriesPPO"); the periods are read from it at every calculation.
// The smoothed line is computed for every unit (the unit shown may change without a
// recalculation in between). The closes of every unit are kept as a column in step with
// the items, and the results in columns of their own (IndicatorInputColumns): a
// recalculation is the kernels over contiguous arrays, with no walk over the items.
//
// No value: -DBL_MAX in items and answers, INT_MIN for ints. User-interface thread only.
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorInputColumns.h"

// One bar; its values are kept by the series in the unit's columns (Fast(), Line() ...).
struct MACDItem : public GraphDSet, public SIndicatorBar
{
};
using PPOItem = MACDItem;

class GraphDSeriesMACD : public GraphDSeries
{
public:
    GraphDSeriesMACD(const QString& tag, int drawStyle);
    ~GraphDSeriesMACD() override;

    // The pane's series of that tag, or a new one (overlay flag set, settings under
    // `under`, attached on the two axes; the pane holds the only reference).
    static GraphDSeriesMACD* Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                     const QString& yTag);

    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // "Smoothing", "SmoothingAlpha": stored, recalculates, 1; else the base.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    // Crossings of line and signal of the unit (buy and sell lists, BoS, BoSage).
    void RecalcDSet_Signals(int unit) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetValue_i(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;
    double GetLastValue(const QString& code) override;
    double MapDate2value(double date, const QString& code) override;
    // "Buy Signals" and "Sell Signals" of the label's menu.
    void OnDSeriesContextRange(unsigned id) override;
    void OnUpdateDSeriesContextRange(VantroCmdUI& ui) override;

    int GetSmoothing() const { return int(m_smoothing.c_uint()); }
    int SetSmoothing(int on);
    double GetSmoothingAlpha() const { return m_smoothingAlpha.c_double(); }
    GraphLabelIndicator* SelectLabel() const;
    // The values of an item of this series (-DBL_MAX when none): the fast and slow EMAs,
    // the line (PPO: percent), the signal, the smoothed line (none while smoothing is
    // off); its crossing (+1 buy, -1 sell, 0 none) and the items since the last one.
    double Fast(const GraphDSet* item) const { return m_columns.Value(item, 0); }
    double Slow(const GraphDSet* item) const { return m_columns.Value(item, 1); }
    double Line(const GraphDSet* item) const { return m_columns.Value(item, 2); }
    double Signal(const GraphDSet* item) const { return m_columns.Value(item, 3); }
    double Smoothed(const GraphDSet* item) const { return m_columns.Value(item, 4); }
    int Crossing(const GraphDSet* item) const { return m_columns.Int(item, 0); }
    int CrossingAge(const GraphDSet* item) const { return m_columns.Int(item, 1); }
    static const SGraphSettings& SmoothingSettings();

protected:
    GraphDSeriesMACD(const QString& tag, int drawStyle, bool percent);
    // The descriptor of MACD or PPO.
    const SIndicatorDesc& indicator() const;
    // A result column of an item, the line less the signal included.
    double column(const GraphDSet* item, size_t k) const;
    auto columnOf() const
    {
        return [this](const GraphDSet* item, size_t k) { return column(item, k); };
    }

    // The label, made when the series joins its pane (IndicatorLabel_FindOrMake's rule);
    // a calculation only looks it up.
    void OnAttach2Form() override;

private:
    double drawHistogram(QPainter& g, GraphLabelIndicator* label, double vmin, double vmax);

    bool m_percent;
    DovraField m_classItem;
    DovraData m_smoothing;
    DovraData m_smoothingAlpha;
    IndicatorInputColumns<1, 5, 2> m_columns;   // input close; fast, slow, line, signal, smoothed; crossing, age
};

class GraphDSeriesPPO : public GraphDSeriesMACD
{
public:
    GraphDSeriesPPO(const QString& tag, int drawStyle) : GraphDSeriesMACD(tag, drawStyle, true) {}
    static GraphDSeriesPPO* Factory(GraphObject* parent, DovraField& under, GraphForm* pane, const QString& xTag,
                                    const QString& yTag);
};
