#pragma once
// CVantroOHLCvView: the price chart window. It shows one workspace chart node
// as a stack of charts under a legend heading: at the first update it restores
// the node's view state, latches the document's bar set into the stack, builds
// one chart per chart-node child through the chart factory and lays the stack
// out. From then on every change only sets recalculation bits of the view's
// chart object, and the next paint (RecalcLayout) brings the stack, the time
// window, the scroll bars and the bar geometry up to date. A chart window that
// repaints on its own and finds its value axes needing another depth sets the
// margins bit: that layout runs queued at once, so the stack's margins follow what
// the charts show now (narrower again too), not what they showed before.
//
// Files by concern: CVantroOHLCvView.cpp the commands and the layout;
// CVantroOHLCvViewMarkups.cpp the markup loads and the modelled trade;
// ChartReportViews.cpp the chart report's facts (test equipment). The script
// runs, the shade-set and trade-position loads are the base's (CVantroChartView,
// ChartScriptRuns).
//
// Ownership: the view owns its document, its chart object (one reference), the
// stack (which owns the charts) and the legend window; the workspace owns the
// nodes. Threads: user-interface thread; sink calls that arrive elsewhere are
// queued for it. "No value": a view without a workspace or whose data set
// cannot be read stays open and empty (the failure is reported once).
#include "CVantroChartView.h"
#include "ChartViewModel.h"


#include <memory>

class ChartCtrl;
class GraphCStack;
class ChartScriptRuns;
class GraphLegend;
class GraphObject;
class QMimeData;
class VantroMgr;

// Recalculation bits of the view's chart object.
namespace ChartRecalc {
inline constexpr unsigned Pending = 0x1;         // only marks that a recalculation is pending
inline constexpr unsigned Stack = 0x10;          // re-lay the stack out
inline constexpr unsigned Charts = 0x40;         // lay the charts out
inline constexpr unsigned Zoom = 0x80;           // re-apply the zoom type
inline constexpr unsigned Bars = 0x800000;       // bar geometry
inline constexpr unsigned ScrollPos = 0x1000000; // scroll position
inline constexpr unsigned VScroll = 0x2000000;   // vertical scroll state
inline constexpr unsigned Window = 0x4000000;    // zoom window refresh
inline constexpr unsigned Limits = 0x8000000;    // per-unit date limits
inline constexpr unsigned Focus = 0x10000000;    // focus initialisation
// The usual request after a change of units, zoom or data (0x78000c0).
inline constexpr unsigned Usual = Window | VScroll | ScrollPos | Bars | Zoom | Charts;
} // namespace ChartRecalc

// Command ids of the price view: ChartCmd in VantrodeskCodes.h.

class CVantroOHLCvView : public CVantroChartView
{
    Q_OBJECT
public:
    explicit CVantroOHLCvView(VantroMgr* workspace, QWidget* parent = nullptr);
    ~CVantroOHLCvView() override;

    // The first update on an already bound document node.
    void OnInitialUpdate() override;

    // CVantroView.
    VantroTemplate Kind() const override { return VantroTemplate::PriceChart; }
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    // The text a command's button or edit shows (link buttons, bar size and
    // gap); empty for the others.
    QString CommandText(int id) const override;
    // The bar-size and bar-gap edits (out-of-range values are ignored).
    bool OnCommandEdit(int id, const QString& text) override;
    // "Add 2 Stack": one entry per add command with a keyword; "EoD Stack Items": the
    // charts of the stack.
    QList<QPair<int, QString>> CommandMenu(int id) const override;
    // ChartReportSource: the price chart's plot, bar step and zoom mode, and the
    // rest of what the window shows (test equipment: ChartReportViews.cpp).
    ChartReportFacts ReportFacts() override;

    ChartViewModel& Model() { return m_model; }
    ChartScriptRuns& Scripts() { return *m_scripts; }
    ChartCtrl* PriceChart() const { return m_priceChart; }
    unsigned NextControlId() const { return m_nextId; }
    int PlotWidth() const { return m_plotWidth; }
    // The shown charts' rectangles in viewport coordinates, in stack order.
    QList<QRect> ChartRects() const;
    // A chart's pane in viewport coordinates (empty without a pane).
    QRect ChartRect(ChartCtrl* chart) const;

    // Operations of the view (also reached through the commands).
    void SetPeriodUnits(int unit);
    void SetStackType(unsigned id);
    void RecalcScrollSizes();
    void LayoutStack();
    unsigned SetRecalcMask(unsigned set, unsigned clear);
    int RecalcLayout();
    // The pending layout (a chart's margin bit among it) at once, while the view is
    // shown with a size: a chart window repaints itself without the view's paint.
    void AlignStackMargins() override;
    ChartCtrl* CreateChartCtrl(const QString& keyword, const QString& itemText);
    void OnChartAdd(int id);
    void OnStackItem(int id);
    bool OnBarSize(const QString& text);
    bool OnBarGap(const QString& text);
    // A bar size or gap typed into the ribbon (id BarSize or BarGap): one out of its range,
    // or no whole number, is reported with the range and refused (false).
    bool OnBarEdit(int id, const QString& text);
    void ReloadBars() override;
    // A data-set path dropped on (or posted to) the chart.
    bool DropDataSetPath(const QString& path);
    bool OnAppOHLCvsPost2Chart(WPARAM wParam, LPARAM lParam) override;
    int StackItemCount() const;

    // The chart stack's entries of the "EoD Stack Items" menu: command id and
    // the chart's tag, in stack order.
    QList<QPair<int, QString>> StackItemMenu() const;
    // The view's own property list (stack height and type, days in week,
    // advisor scripts) in the property pane.
    void OnOHLCvChartProperties();

    // Sinks (through the chart object's sink map).
    int On_ChartCtrl(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) override;
    // The markup loads (CVantroOHLCvViewMarkups.cpp; the series recalculation, the
    // shade-set and the trade-position loads are the base's).
    // A chart's "Load Timelines...", "Load Announcements..." and "Event Series..."
    // (wParam: its opaque id): ChartMarkupsLoad.h.
    int On_CtrlTimelinesLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlAnnouncementsLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlEventsLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    // "Model Positions...", "Dividend Payments..." (ChartMarkupsLoad.h).
    int On_CtrlModellingLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlDivnPaymentsLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    // "Modelling Trade...": the modelled-trade dialog (posting mode) for the price bar
    // under the field's "CPointx", its close as the unit price.
    int On_CtrlModelTrade(DovraField* field, WPARAM wParam, LPARAM lParam);

    // Process-wide records: open price views and the current chart view.
    static int OpenViewCount();
    static CVantroOHLCvView* ActiveView();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The layout a key or command left pending runs now (RecalcLayout).
    void SettleScrollBars() override;
    void ShowReplayCursor() override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // The chart's data set becomes the one at the store path; the bars are read again.
    void rebindDataSet(const QString& path);

private:
    class ViewObject;
    static DovraField chartNodeItem(ChartCtrl* chart);
    // Every chart of the stack, shown or hidden, in chain order.
    std::vector<ChartCtrl*> allCharts() const;
    void layoutCharts(bool onlyChanged);
    void applyZoomToCharts();
    void applyBarGeometry();
    void syncScrollBar();
    int referenceHeight(ChartCtrl* chart) const;
    int barsWidth() const;
    int clientWidth() const;
    int clientHeight() const;
    bool acceptsDrop(const QMimeData* mime) const;
    void closeWindow();
    std::vector<ChartCtrl*> ViewCharts(bool shownOnly) const override;
    ChartCtrl* stackItem(int id) const;

    ChartViewModel m_model;
    ChartCtrl* m_priceChart = nullptr;
    int m_plotWidth = 0;
    int m_vOffset = 0;
    bool m_inRecalc = false;
    bool m_updating = false;
};

// The price chart template (3): a view-opening path makes an opened view.
// `workspace` gives the open workspace at the time of the request.
QWidget* ChartViews_OpenPriceView(VantroMgr* workspace, const QString& documentPath);
