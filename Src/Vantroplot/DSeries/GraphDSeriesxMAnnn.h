#pragma once
// Moving averages of the close drawn over the price series.
//
// GraphDSeriesxMAnnn: one overlay of one period and kind (1 simple, 2 exponential),
// tag "SMA%03i"/"EMA%03i". It takes the price bars (AppendIntoOHLCv of the price
// series), computes the average of the close for every unit through the kernels of
// Calc/MovingAverages.h over the unit's items, and draws it as a line on the pane's
// "Period" and "Price" axes. Its label (GraphLabelxMAnnn, tag = the overlay's tag)
// holds the period, the pen and the last value drawn; without it nothing is drawn. It is
// made when the overlay joins its pane with its item bound; a calculation only looks it up.
// The simple average: the first valid close none, then the mean of a window that
// grows to n closes and slides. The exponential: the same growing mean up to the
// n-th close, then ema += 2 / (n + 1) * (close - ema). A period below 1 gives no
// value. Closes not above 0 get none and do not enter the average.
// The closes of each unit are also kept as a column, in step with the per-unit view
// (appended with the items, a replay step's remade item's close written into its place),
// and the averages are written into a column of their own: a recalculation is the
// kernel over contiguous arrays, with no walk over the items. For the coarse units the
// kernel's state after each item is kept too, so the recalculation after a replay step
// keeps the averages before the first remade item and resumes there (the averages
// are causal), with what the whole calculation gives.
//
// ChartxMAnnnMgr: the averages of one kind in one price pane: the period commands of
// the chart's menu, creating, showing, hiding and removing the overlays, their menu
// state, and recreating the stored ones. It holds a counted reference on the pane;
// the overlays live in the pane, their stored items (with the show flag "EoD") under
// the manager's item, so that a later session recreates the shown ones.
//
// No value: -DBL_MAX (averages and value answers), INT_MIN (int answers).
// User-interface thread only.
#include "DSeries/DSeriesShared.h"
#include "Labels/SeriesCalcTypes.h"
#include "Calc/MovingAverages.h"
#include "Calc/RangeExtremes.h"

class GraphForm;
class GraphLabel;
class GraphLabelxMAnnn;
class QObject;


// One bar; its average is kept by the overlay in the unit's column (Average()).
struct SMAnnnItem : public SBarItem
{
};

// The fixed periods of the overlays and their command ids.
struct SMAnnnPeriod
{
    unsigned period;
    unsigned smaCommand;
    unsigned emaCommand;
};
const std::vector<SMAnnnPeriod>& MAnnn_Periods();
// "SMA%03i" or "EMA%03i" (any kind other than 2 counts as 1).
QString MAnnn_Tag(int kind, unsigned period);
// Inserts one checked command per period of the kind before the menu's "EoD" item
// (33300 or 33400), then a separator; `owner` receives the commands. 0 without it.
int MAnnn_AddPeriodItems(QMenu* menu, int kind, QObject* owner);

class GraphDSeriesxMAnnn : public GraphDSeries
{
public:
    GraphDSeriesxMAnnn(unsigned period, CalcTypeMAnnn_e kind);
    ~GraphDSeriesxMAnnn() override;

    // --- Overrides ------------------------------------------------------------------------
    // Declares "DSeries" + tag under `under` (value: the period) with its show flag
    // "EoD" and lets the base declare "DSeries" inside it.
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Shows or hides the overlay and its own label (the flag is stored).
    int ObjectEoD(int on) override;
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group) override;
    void RecalcDSetPUnits(int unit) override;
    // Daily bars ('D' only) on a weekend or with an unusable date are dropped; codes
    // 1..5 are kept (overlay rule).
    void AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close, double volume) override;
    void AppendIntoOHLCv(GraphDSeries* target) override;
    void SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax) override;
    void DoDraw(QPainter& g) override;
    int SetDrawStyle(int style) override;
    // "SMA" (kind 1) or "EMA" (kind 2), case ignored: the average at the cursor.
    double GetValue_d(const QString& name, int unit, int offset) override;
    // "SMAperiods"/"EMAperiods": the label's period; 0 without a label; INT_MIN else.
    int GetParam_i(const QString& name) override;
    // Of the last item of the list: "Close", "Date" (exact case); else 0.0.
    double GetLastValue(const QString& code) override;

    // --- Own operations -------------------------------------------------------------------
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd_MAnnn(const QString& name, CQelpropertiesWnd* wnd,
                                                                  CMFCPropertyGridProperty* group);
    virtual DovraField& r_Properties() { return m_item; }
    // Repaints the chart window.
    virtual void OnDSeriesRange(unsigned id);
    virtual void OnUpdateDSeriesRange(VantroCmdUI& ui);

    // Computes the average of one unit (both kinds; see the header).
    void RecalcDSet_SMA(int unit) { RecalcDSet_SMAFrom(unit, 0); }
    // The same keeping the averages before item `from` of the unit (its closes from
    // there on changed) and resuming the kernel from its state there, when the unit's
    // columns and kept states are those of the last calculation with this period;
    // else the whole unit.
    void RecalcDSet_SMAFrom(int unit, size_t from);
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override
    {
        RecalcDSet_SMAFrom(unit, from);
        return from;
    }
    void RecalcDSet_EMA(int unit) { RecalcDSet_SMA(unit); }
    void DoDraw_SMA(QPainter& g, GraphLabelxMAnnn* label);
    void AddMenuItems(QMenu* menu, QObject* owner = nullptr);
    bool IsSMAnnn() const { return m_kind == CalcTypeMAnnn_SMA; }
    bool IsEMAnnn() const { return m_kind == CalcTypeMAnnn_EMA; }
    int Kind() const { return m_kind; }
    unsigned Period() const { return m_period; }
    // The pane's label of this overlay, or null.
    GraphLabelxMAnnn* SelectLabel() const;
    // The average of an item of this overlay; -DBL_MAX when none (or not computed).
    double Average(const SMAnnnItem* item) const
    {
        const int u = item->unit;
        return u >= 1 && u <= 5 && item->unitIndex >= 0 && size_t(item->unitIndex) < m_averages[u].size()
                   ? m_averages[u][size_t(item->unitIndex)]
                   : -DBL_MAX;
    }

protected:
    void OnAttach2Form() override;
    bool RemakesBarsInPlace() const override { return true; }

private:
    std::vector<double> m_closes[6];     // per unit code 1..5, in the order of the unit's items
    std::vector<double> m_averages[6];
    // The kernel's state after each item of a coarse unit (Y, Q, M, W; the one of the
    // kind), and the period they were made with (0: none).
    std::vector<CalcSMAState> m_smaStates[6];
    std::vector<CalcEMASeededState> m_emaStates[6];
    int m_statesPeriod[6] = {};
    // The view's range question (SummariseLimitsX) of the shown unit, answered from the
    // items' own dates and a highest/lowest table over the averages, without reading the
    // items in view (a replay step asks it again each time, after a paint has walked
    // the whole unit); brought up to date from the first average made again.
    struct ViewRange
    {
        int unit = -1;
        size_t count = 0;
        uint64_t stamp = 0;            // the unit's stamp when last brought up to date
        const GraphDSet* first = nullptr;
        size_t inOrder = 0;            // dates [0, inOrder) are valid and in order
        std::vector<double> dates;     // the items' own dates
        std::vector<double> tail;      // scratch
        Calc_RangeExtremes extremes;   // the averages of items with a valid date
    };
    ViewRange m_viewRange;
    // Per unit: the first average calculated again since the view range last took it.
    size_t m_averagedFrom[6] = {0, 0, 0, 0, 0, 0};
    // Brings m_viewRange up to date for the shown unit's `items`: false when the walk
    // must answer (dates missing or out of order, or no averages).
    bool viewRange(const GraphDSetUnitView<SMAnnnItem>& items);
    unsigned m_period;
    int m_kind;
    DovraField m_item;
};

class ChartxMAnnnMgr : public GraphObject
{
public:
    ChartxMAnnnMgr(GraphForm* pane, CalcTypeMAnnn_e kind);
    ChartxMAnnnMgr(const ChartxMAnnnMgr& other);
    ChartxMAnnnMgr& operator=(const ChartxMAnnnMgr& other);
    ~ChartxMAnnnMgr() override;

    // --- Overrides ------------------------------------------------------------------------
    // "DSeriesMgrSMA"/"DSeriesMgrEMA" under `under` (older "DSeriesSMA"/"DSeriesEMA"
    // renamed first).
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    unsigned RecalcLayout(unsigned flags) override;
    // Shows or hides every label of the kind; sets the manager's own show flag.
    int ObjectEoD(int on) override;

    // --- Own operations -------------------------------------------------------------------
    virtual void RecalcDSetPUnits(int unit);
    virtual DovraField& r_Properties() { return m_item; }
    // A period command: removes the overlay of that period when the pane has it,
    // else creates and shows it. Ids outside the table do nothing. Repaints.
    virtual void OnDSeriesRange(unsigned id);
    virtual void OnUpdateDSeriesRange(VantroCmdUI& ui);

    // What the creating chart sets: the pane's "Price" series and the chart (the
    // parent of the overlays' settings; `commandTarget` receives the menu commands).
    void SetPriceSeries(GraphDSeries* price);
    void SetChartCtrl(GraphObject* chart, QObject* commandTarget = nullptr);
    GraphDSeries* GetPriceSeries() const { return m_price; }
    GraphForm* GetForm() const { return m_form; }

    bool IsSMAnnnMgr() const { return m_kind == CalcTypeMAnnn_SMA; }
    bool IsEMAnnnMgr() const { return m_kind == CalcTypeMAnnn_EMA; }
    int Kind() const { return m_kind; }
    // A new overlay of this kind declared under the manager's item, filled by the
    // price series and attached on "Period"/"Price"; the caller owns the creation
    // reference. Null without a pane or price series.
    GraphDSeries* DSeriesMAnnnFactory(unsigned period);
    // One checked item per period before the anchor command (33300 / 33400), then a
    // separator. Returns 1 (0 when the menu has no anchor).
    int AddMenuItems(QMenu* menu);
    void RecreateSMAaverages() { recreate(); }
    void RecreateEMAaverages() { recreate(); }
    // period > 0: shows (creating when missing) the overlay; period <= 0: shows every
    // label of the kind.
    void EnableMovingAverage(int period, int);
    // period > 0: hides that period's overlay and label; period <= 0: hides every
    // label of the kind.
    void DisableMovingAverage(int period);
    // Flags 0x201 of the overlay of that period (0 when absent).
    int GetMAverState(int period) const;
    // A label of this kind: hides its overlay when shown, shows it otherwise; 1.
    // Any other label: 0.
    int MAnnnEoD(GraphLabel* label);
    // The overlay of that period in the pane, or null.
    GraphDSeriesxMAnnn* SelectOverlay(unsigned period) const;

private:
    void recreate();
    void repaint();
    // Creates an overlay of the period under `parent`, fills it; attached when `attach`.
    GraphDSeriesxMAnnn* makeOverlay(unsigned period, GraphObject* parent);

    DovraField m_item;
    int m_kind;
    GraphDSeries* m_price = nullptr;
    GraphObject* m_chart = nullptr;
    QObject* m_commandTarget = nullptr;
    GraphForm* m_form = nullptr;
};
