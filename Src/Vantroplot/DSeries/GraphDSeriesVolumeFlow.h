#pragma once
// The volume-weighted oscillators and the Aroon indicator, each in a pane of its own:
//   GraphDSeriesChaikin  Chaikin oscillator: simple mean of the accumulation/distribution
//                        line over "PeriodsSlow" minus its mean over "PeriodsFast";
//   GraphDSeriesCMF      Chaikin money flow, with the signal line;
//   GraphDSeriesMFI      money flow index, levels, signal line;
//   GraphDSeriesOBV      on-balance volume, with the signal line; also an overlay of the
//                        volume pane, fed by the volume series' replay (unit codes 1..5);
//   GraphDSeriesEFI      force index smoothed with 2 / (N + 2) from the previous raw force;
//   GraphDSeriesAroon    positions of the highest high and lowest low in a trailing
//                        window, their difference, and buy and sell signals where the
//                        up and down lines cross.
// Formulas: Calc/VolumeFlow.h. Each series keeps its inputs and results as per-unit
// columns (IndicatorInputColumns); a recalculation of a unit is the kernel over them.
// The signal-line series also store the result as the items' calc value, which the
// signal line follows. Labels (GraphLabelVolumeFlow.h) are found in the pane by name or
// made when the series joins its pane; periods are read through the label (clamped, >= 1).
//
// No value: -DBL_MAX in every result and answer, INT_MIN for an int answer.
// User-interface thread only.
#include "DSeries/GraphDSeriesSignal.h"
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorInputColumns.h"

enum CalcTypeChaikin_e : int { CalcTypeChaikin_Default = 2 };
enum DrawStyleChaikin_e : int { DrawStyleChaikin_Default = 1 };
enum CalcTypeCMF_e : int { CalcTypeCMF_Default = 2 };
enum DrawStyleCMF_e : int { DrawStyleCMF_Default = 1 };
enum CalcTypeMFI_e : int { CalcTypeMFI_Default = 1 };
enum DrawStyleMFI_e : int { DrawStyleMFI_Default = 1 };
enum DrawStyleOBV_e : int { DrawStyleOBV_Default = 1 };
enum DrawStyleEFI_e : int { DrawStyleEFI_Default = 1 };
// Bits: 1 the oscillator, 2 and 4 together the up and down lines.
enum DrawStyleAroon_e : int { DrawStyleAroon_Oscillator = 1, DrawStyleAroon_UpDown = 6, DrawStyleAroon_Both = 7 };

// The bar of an item of these series (results live in the series' columns).
struct FlowItem : public GraphDSet, public SIndicatorBar
{
};
struct FlowSignalItem : public SignalItem, public SIndicatorBar
{
};
// The Aroon crossings of an item.
struct AroonItem : public GraphDSet, public SIndicatorBar
{
    int bos = 0;
    int bosAge = 0;
};

// What the series of this file share: the input columns fed on append, the class item
// and label of the descriptor (SIndicatorDesc), the line pass, and the descriptor's
// answers: Y range, read-out, values, parameters and MapDate2value.
template <class Base, class Item, size_t Out>
class GraphDSeriesFlowT : public Base
{
public:
    using Columns = IndicatorInputColumns<4, Out>;   // inputs high, low, close, volume

    // The descriptor's class item under `under` (an item of its older name takes the
    // name first), then the base's settings in it.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                     double volume) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    // The date line, the descriptor's lines and its cursor line.
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    // The descriptor's names; others the base's.
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;
    // The descriptor's levels (0.0 without a label); others the base's.
    double GetParam_d(const QString& name) override;
    double MapDate2value(double date, const QString& code) override;
    // A result of an item (k: the class's result column); none before a calculation.
    double Result(const GraphDSet* item, size_t k) const { return m_columns.Value(item, k); }
    // The pane's label of this series, or null.
    GraphLabelIndicator* SelectLabel() const;
    // A calc type whose label is another makes that label at once while in a pane.
    int SetCalcType(int type) override;
    // Newest item of the current unit: null or 'C' its close, 'D' its date, other 0.0.
    double GetLastValue(const QString& code) override;

protected:
    using Base::Base;
    virtual const SIndicatorDesc& desc() const = 0;
    // The label's descriptor (the descriptor's, unless the kind picks one).
    virtual const SIndicatorLabelDesc& labelDesc() const { return desc().label(); }
    // The unit code of a fed unit letter (pane rule; OBV also takes the codes 1..5).
    virtual int unitCode(char16_t unit) const { return GraphDSeries_UnitCode(unit); }
    // The label, made when the series joins its pane (IndicatorLabel_FindOrMake's rule)
    // or takes a calc type whose label is another; a calculation only looks it up.
    void OnAttach2Form() override { makeLabel(); }
    void makeLabel();
    GraphLabelIndicator* labelForCalc() { return SelectLabel(); }
    // The unit's input columns.
    std::array<const double*, 4> inputs(int unit);
    // Writes the unit's working and stored Y range.
    void setUnitRange(int unit, double lo, double hi);
    // The start of a drawing: the label (null: nothing is drawn), its legend values
    // cleared, the base steps, every item's client x -1 and anti-aliasing on a saved `g`
    // (the caller restores it).
    GraphLabelIndicator* beginDraw(QPainter& g);
    auto result() const
    {
        return [this](const GraphDSet* item, size_t k) { return Result(item, k); };
    }

    Columns m_columns;
    DovraField m_item;
    IndicatorRangeTable m_rangeTable;   // the view's Y range
};

class GraphDSeriesChaikin : public GraphDSeriesFlowT<GraphDSeries, FlowItem, 2>
{
public:
    enum Field : size_t { ADL, Osc };
    GraphDSeriesChaikin(const QString& tag, CalcTypeChaikin_e calc, DrawStyleChaikin_e draw);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void DoDraw(QPainter& g) override;

protected:
    const SIndicatorDesc& desc() const override;
};

class GraphDSeriesCMF : public GraphDSeriesFlowT<GraphDSeriesSignal, FlowSignalItem, 2>
{
public:
    enum Field : size_t { MFV, CMF };
    GraphDSeriesCMF(const QString& tag, CalcTypeCMF_e calc, DrawStyleCMF_e draw);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void DoDraw(QPainter& g) override;

protected:
    QString ClassItemName() const override { return QStringLiteral("DSeriesCMF"); }
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, CMF); }
    const SIndicatorDesc& desc() const override;
};

class GraphDSeriesMFI : public GraphDSeriesFlowT<GraphDSeriesSignal, FlowSignalItem, 1>
{
public:
    enum Field : size_t { MFI };
    GraphDSeriesMFI(const QString& tag, CalcTypeMFI_e calc, DrawStyleMFI_e draw);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void DoDraw(QPainter& g) override;

protected:
    QString ClassItemName() const override { return QStringLiteral("DSeriesMFI"); }
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, MFI); }
    const SIndicatorDesc& desc() const override;
    // Calc type 1 its own label, another the shared one.
    const SIndicatorLabelDesc& labelDesc() const override;
};

class GraphDSeriesOBV : public GraphDSeriesFlowT<GraphDSeriesSignal, FlowSignalItem, 2>
{
public:
    enum Field : size_t { OBV, Calc };
    GraphDSeriesOBV(const QString& tag, DrawStyleOBV_e draw);
    // The label follows the series.
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void DoDraw(QPainter& g) override;

protected:
    QString ClassItemName() const override { return QStringLiteral("DSeriesOBV"); }
    const std::vector<double>* calcValues(int unit) const override { return &m_columns.Results(unit, Calc); }
    const SIndicatorDesc& desc() const override;
    int unitCode(char16_t unit) const override;
};

class GraphDSeriesEFI : public GraphDSeriesFlowT<GraphDSeries, FlowItem, 2>
{
public:
    enum Field : size_t { Force, EFI };
    GraphDSeriesEFI(const QString& tag, DrawStyleEFI_e draw);
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void DoDraw(QPainter& g) override;

protected:
    const SIndicatorDesc& desc() const override;
};

class GraphDSeriesAroon : public GraphDSeriesFlowT<GraphDSeries, AroonItem, 3>
{
public:
    enum Field : size_t { Up, Down, Osc };
    GraphDSeriesAroon(const QString& tag, DrawStyleAroon_e draw);
    // "DSeriesAroon" with its stored levels and level pens ("HiLevel" 70, "LoLevel" 30,
    // "PenHiLevel", "PenMedium", "PenLoLevel"), which nothing draws or computes with.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_Label(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd_OHLCvStack(CQelpropertiesWnd* wnd,
                                                               CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    void RecalcDSet_Signals(int unit) override;
    // 0 .. 100 with the up and down lines, -100 .. 100 with the oscillator; else as passed.
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    // The difference line only while both lines have a value.
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    int GetValue_i(const QString& name, int unit, int offset) override;
    void OnDSeriesContextRange(unsigned id) override;
    void OnUpdateDSeriesContextRange(VantroCmdUI& ui) override;

    static const SGraphSettings& LevelSettings();

protected:
    const SIndicatorDesc& desc() const override;

private:
    DovraData m_hiLevel, m_loLevel, m_penHiLevel, m_penMedium, m_penLoLevel;
};
