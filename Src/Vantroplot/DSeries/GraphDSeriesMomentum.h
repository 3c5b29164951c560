#pragma once
// GraphDSeriesMomentum: the momentum oscillators drawn in a pane of their own, one class
// driven by a descriptor per indicator (SMomentumDesc):
//   MACD     difference of two EMAs of the close whose weights grow from the first bar,
//            signal, histogram, the line smoothed against the previous item, crossings
//            with their ages; PPO is the same as a percentage of the slow EMA
//   PVO      percentage difference of two seeded EMAs of the volume, signal, histogram
//   PMO      double custom smoothing of the one-step rate of change, signal (no crossings)
//   TRIX     one-step rate of change of a triple EMA, signal
//   ROC      rate of change over a window (signal-line base: the "Signal" label's line)
//   KST      four averaged rates of change weighted 1..4, signal; Ratio is the same
//            calculation under its own name, label and settings
//   Coppock  mean of one rate over a window plus another rate (signal-line base)
//   TSI      double-smoothed momentum over double-smoothed absolute momentum, signal
// The subclasses named after the indicators only pick the descriptor (MACD and PPO,
// in GraphDSeriesMACD.h, add their factory and value accessors).
//
// Each reads its periods from its label (a GraphLabelIndicator of GraphLabelMomentum's
// or GraphLabelMACD's descriptors) at every calculation; the label is found in the pane
// or made when the series joins it, its settings under the series' item ("DSeriesPVO"
// ...). Without its label a series calculates nothing.
//
// Columns: the input of every unit (close, PVO the volume) is kept as a column in step
// with the unit's items (appended with them, gathered again when out of step), and the
// results as columns of their own (the descriptor's fields, crossing codes and ages), so
// that a recalculation is the kernels over contiguous arrays. An item finds its values
// by its index in its unit (Value()). ROC and Coppock also write their result into the
// items' calc value, which the signal-line base reads.
//
// Replay step: the remade items' inputs are written into their places (the results
// stay), and for the coarse units (Y, Q, M, W) the kernels' state after each item is
// kept with the widened range and the crossings so far, so that the calculation after
// a step keeps what the items before the first remade one gave and resumes there, with
// the results, range and signals of a whole calculation. A kind without a resumable
// calculation (calcFrom: KST, Ratio) calculates the unit whole; a unit whose results or
// states are not those of its last calculation with the label's present periods too.
// The signal line of ROC and Coppock (the signal-line base's, when on) is calculated whole.
//
// No value: -DBL_MAX in columns and answers, INT_MIN for ints. User-interface thread only.
#include "DSeries/GraphDSeriesSignal.h"
#include "DSeries/IndicatorBars.h"
#include "DSeries/IndicatorDesc.h"
#include "DSeries/IndicatorInputColumns.h"
#include "Calc/EMADifference.h"
#include "Calc/Momentum.h"
#include "Calc/RangeExtremes.h"

#include <vector>

struct MomentumItem : public SignalItem, public SIndicatorBar
{
};

// Crossings of line and signal: none, the crossover codes, the same with the items since
// the last crossing (answered as "BoSage"), PVO's rule.
enum class EMomentumCrossing { None, Crossover, CrossoverAged, PVO };
// How a calculation keeps the Y range: not at all, fixed at -2..2, widened from 0 (the
// unit's entries too), widened from 0..100.
enum class EMomentumRange { Untouched, Fixed, FromZero, From0To100 };

// Up to this many result columns per unit.
inline constexpr size_t kMomentumColumns = 5;

// The state of a kind's kernels after each item of one unit (each kind uses its own).
struct SMomentumStates
{
    std::vector<CalcEMADiffState> emaDifference;
    std::vector<CalcPVOState> pvo;
    std::vector<CalcPMOState> pmo;
    std::vector<CalcTRIXState> trix;
    std::vector<CalcTSIState> tsi;
    std::vector<CalcWindowState> windows[3];   // ROC; Coppock's two rates and its mean
};

// What a momentum kind's calculation and drawing need beyond the indicator descriptor.
struct SMomentumKind
{
    int calcType;
    int drawStyle = -1;                 // -1: as passed
    bool withSignals = false;
    bool signalLineBase = false;        // the calc value carries the line; signal line of the "Signal" label
    bool volume = false;                // the input column holds the volume, else the close
    std::vector<const char*> columns;   // result fields, by name
    int line = 0;                       // column of the main line
    int signal = -1;                    // column of the signal line; -1: none
    // Column of the line smoothed against the previous item by the stored "Smoothing"
    // and "SmoothingAlpha" settings (none while off), drawn in place of the line while
    // on; -1: no such settings.
    int smoothed = -1;
    // Fills the result columns from the input column with the label's periods.
    void (*calc)(const double* in, size_t n, GraphLabelIndicator& label, double* const* out) = nullptr;
    // The same resumed at item `from`: the results before it kept, the kernels' state
    // after each item in `states` (sized n, read before `from`); with the states a
    // run over the same inputs before `from` left, what `calc` gives. Null: the kind
    // always calculates whole.
    void (*calcFrom)(const double* in, size_t n, size_t from, GraphLabelIndicator& label, double* const* out,
                     SMomentumStates& states) = nullptr;
    EMomentumCrossing crossing = EMomentumCrossing::None;
    EMomentumRange recalcRange = EMomentumRange::Untouched;
    bool constructorRange = false;      // the constructor sets the working range to -2..2
    const char* linePen = nullptr;
    const char* signalPen = nullptr;    // null: no signal line drawn
    int penWidth = 1;                   // width of both lines; 0: the label pen's own
    bool histogram = false;             // bars of line - signal (PVO, MACD, PPO)
};

// A momentum kind: the indicator descriptor (names, answers, read-out, view range) and
// the kind's calculation and drawing.
struct SMomentumDesc : SIndicatorDesc, SMomentumKind
{
};

class GraphDSeriesMomentum : public GraphDSeriesSignal
{
public:
    GraphDSeriesMomentum(const SMomentumDesc& desc, const QString& tag, int drawStyle);
    ~GraphDSeriesMomentum() override;

    // Renames an older stored item, binds the series' item under `under` and the base's
    // keys in it (the signal-line base's for ROC and Coppock; ROC also its reference
    // links; the smoothing settings of a kind that has them).
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    // "Smoothing", "SmoothingAlpha" of a kind that has them: stored, recalculates, 1.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override;
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    void RecalcDSet_Signals(int unit) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    QPoint DoDrawLegend(QPainter& g, QPoint* at, QSize* size) override;
    double GetValue_d(const QString& name, int unit, int offset) override;
    int GetValue_i(const QString& name, int unit, int offset) override;
    int GetParam_i(const QString& name) override;
    double GetLastValue(const QString& code) override;
    double MapDate2value(double date, const QString& code) override;
    void OnDSeriesContextRange(unsigned id) override;
    void OnUpdateDSeriesContextRange(VantroCmdUI& ui) override;

    const SMomentumDesc& Desc() const { return *m_desc; }
    GraphLabelIndicator* SelectLabel() const;
    // Result column `column` of an item of this series (-DBL_MAX when none); the
    // crossing code of an item (0 when none) and the items since the last crossing
    // (kinds with ages only).
    double Value(const GraphDSet* item, int column) const;
    double Value(const GraphDSet* item, const char* field) const;
    int Crossing(const GraphDSet* item) const;
    int CrossingAge(const GraphDSet* item) const;
    // The stored smoothing of the line (kinds with a smoothed column): on/off, weight.
    int LineSmoothing() const { return int(m_lineSmoothing.c_uint()); }
    double LineSmoothingAlpha() const { return m_lineSmoothingAlpha.c_double(); }
    int SetLineSmoothing(int on);
    static const SGraphSettings& LineSmoothingSettings();
    double Line(const GraphDSet* item) const { return Value(item, m_desc->line); }
    double Signal(const GraphDSet* item) const { return m_desc->signal >= 0 ? Value(item, m_desc->signal) : -DBL_MAX; }

protected:
    QString ClassItemName() const override { return QString::fromLatin1(m_desc->classItem); }
    bool RemakesBarsInPlace() const override { return true; }
    bool RemakeKeepsSignalOrder() const override { return true; }
    // On the signal-line base the line column carries the calc values; else the items'
    // own (none).
    const std::vector<double>* calcValues(int unit) const override;

    // The label, made when the series joins its pane (IndicatorLabel_FindOrMake's rule);
    // a calculation only looks it up.
    void OnAttach2Form() override;

private:
    // A unit's calculation, resumed at item `from` after a replay step remade the items
    // from there on (`remade`; see the header), else whole. Answers the first item whose
    // results it wrote (0: whole).
    size_t calculate(int unit, size_t from, bool remade);
    // The crossing codes (and ages) of the unit from item `from` on; answers the
    // columns of the crossings' fraction and value (valid from `from`).
    std::array<const double*, 2> crossings(int unit, size_t from);
    // After a replay step: the unit's signals before item `from` kept, the rest made
    // again, in the place a whole calculation gives them.
    void remakeSignals(int unit, size_t from);
    // Value(item, column), the difference column included, for the descriptor helpers.
    double column(const GraphDSet* item, size_t k) const;
    auto columnOf() const
    {
        return [this](const GraphDSet* item, size_t k) { return column(item, k); };
    }
    // Each over the run of items the paint places (BeginPlacing).
    void drawLine(QPainter& g, GraphLabelIndicator& label, const GraphDSetUnitView<MomentumItem>& run, bool signal,
                  double vmin, double vmax);
    double drawHistogram(QPainter& g, GraphLabelIndicator& label, const GraphDSetUnitView<MomentumItem>& run,
                         double vmin, double vmax);
    // The line as drawn: the smoothed line while smoothing is on, else the line.
    int drawnLine() const;

    const SMomentumDesc* m_desc;
    DovraData m_lineSmoothing{1u};
    DovraData m_lineSmoothingAlpha{0.5};
    // Inputs: the close (or volume) and the bar's date (the crossings' dates); results;
    // crossing codes, their ages.
    IndicatorInputColumns<2, kMomentumColumns, 2> m_columns;
    IndicatorRangeTable m_rangeTable;   // the view's Y range
    // What the last calculation of a coarse unit (codes 1..4) kept for a resumption:
    // the kernels' states, the crossings' states, the range widened up to each item, the
    // label's periods and the smoothing it ran with, and the items it covered.
    struct Resume
    {
        SMomentumStates kernels;
        std::vector<CalcCrossState> crossings;
        std::vector<CalcWidenState> range;
        std::vector<double> settings;
        size_t count = 0;
    };
    Resume m_resume[5];
    std::vector<STradeSignal> m_remadeSignals[2];   // remakeSignals' buys and sells, reused
};

// The descriptors, and the classes of the indicators' names.
namespace MomentumSeries {
const SMomentumDesc& PVO();
const SMomentumDesc& PMO();
const SMomentumDesc& TRIX();
const SMomentumDesc& ROC();
const SMomentumDesc& KST();
const SMomentumDesc& Ratio();
const SMomentumDesc& Coppock();
const SMomentumDesc& TSI();
}   // namespace MomentumSeries

#define VANTRO_MOMENTUM_SERIES(Name)                                                                                  \
    class GraphDSeries##Name : public GraphDSeriesMomentum                                                             \
    {                                                                                                                  \
    public:                                                                                                            \
        GraphDSeries##Name(const QString& tag, int drawStyle)                                                          \
            : GraphDSeriesMomentum(MomentumSeries::Name(), tag, drawStyle)                                             \
        {                                                                                                              \
        }                                                                                                              \
        static const SMomentumDesc& StaticDesc() { return MomentumSeries::Name(); }                                    \
    };
VANTRO_MOMENTUM_SERIES(PVO)
VANTRO_MOMENTUM_SERIES(PMO)
VANTRO_MOMENTUM_SERIES(TRIX)
VANTRO_MOMENTUM_SERIES(ROC)
VANTRO_MOMENTUM_SERIES(KST)
VANTRO_MOMENTUM_SERIES(Ratio)
VANTRO_MOMENTUM_SERIES(Coppock)
VANTRO_MOMENTUM_SERIES(TSI)
#undef VANTRO_MOMENTUM_SERIES
