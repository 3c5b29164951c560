#pragma once
// CVantroChartView: what every chart window (price, point-and-figure) has in
// common. It is the scrolling window that works on a CWSChartsDoc, owns the
// view's chart object and the legend heading, reads the data set's stock
// details, and answers the commands that do not depend on what the charts
// show: the mode toggles (inspection, replay, advisor limits, curve and
// drawing-tool edits) with Escape ending them, the drawing-tool and curve
// buttons, the six reference-link buttons and copy image. It also owns what
// both views carry alike: the chart stack the scripts run on, the script runs
// (ChartScriptRuns), the shade-set and trade-position loads of their charts'
// menus, the opening of the chart node and the paint of the charts that have
// no window of their own. A derived view builds its charts, lays them out and
// names them through ViewCharts().
//
// Ownership: the view owns its document, its chart object (one reference,
// released by this base after the derived view has deleted its charts) and the
// legend; the workspace owns the nodes. Threads: user-interface thread; sink
// calls that arrive elsewhere are queued for it by the chart object. "No
// value": without a workspace or data set the view stays open and empty; the
// link texts and the stock code are then empty.
#include "CVantroView.h"
#include "CWSChartsDoc.h"
#include "ChartReportSource.h"
#include "ChartViewCommon.h"
#include "Controls/ChartRequestReceivers.h"
#include "ObjectModel/GraphObject.h"
#include "VantrodeskCodes.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QUuid>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class CVantroChartView;
class ChartCtrl;
class ChartScriptRuns;
class CQelpropertiesWnd;
class GraphCStack;
class GraphLegend;
class GraphOHLCvsDSet;
class VantroMgr;
struct ChartScriptRequest;

// Command ids the chart view base answers: ChartBaseCmd in VantrodeskCodes.h.

// Process-wide record of one kind of chart view: how many are open, the one
// last activated, the ribbon category that shows while one is open, and the
// name its failures are reported under ("<module>::OnDraw").
struct ChartViewRecord {
    int open = 0;
    QPointer<CVantroChartView> active;
    unsigned ribbonContext = 0;
    const char* module = "";
};

class CVantroChartView : public QAbstractScrollArea, public CVantroView, public ChartReportSource
{
    Q_OBJECT
public:
    CVantroChartView(VantroMgr* workspace, ChartViewRecord& record, QWidget* parent = nullptr);
    ~CVantroChartView() override;

    // Opens the document ("%i:%i") and runs the first update; false when the
    // document could not be opened (reported). A node whose data set is gone from
    // its attached store (removed, or the path names no data set) opens no window:
    // the store's refusal is reported once. A store that is not attached still
    // opens the window empty, with its report.
    bool OpenDocument(const QString& path);
    // The first update on an already bound document node.
    virtual void OnInitialUpdate() = 0;

    // CVantroView: the base's commands (see above); false for the others.
    bool Shows(WPARAM wParam, LPARAM lParam) const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    // The link buttons' texts: the link's site, or the button's fallback name.
    QString CommandText(int id) const override;
    bool HoldsWorkspaceChanges() const override { return m_doc.IsModified(); }
    void WorkspaceSaved() override { m_doc.SetModifiedFlag(false); }
    // The link buttons' tips: the address, or its refusal by the web check.
    bool CommandTip(int id, QString& tip) const override;
    QWidget* Widget() override { return this; }

    CWSChartsDoc& Doc() { return m_doc; }
    GraphObject& ChartObject();
    // The stack the view's scripts run on (the price view's charts live in it).
    GraphCStack& Stack() { return *m_stack; }
    GraphLegend* Legend() const { return m_legend; }
    const QUuid& PropertiesGuid() const { return m_guid; }
    QString StockCode() const { return m_stockCode; }

    // Reads the data set's stock details into the link texts, the stock code
    // and the legend heading, and reads them again whenever the data set's store
    // announces a change of the data set (its settings edited in the store's dialog).
    // The window closes when the store removes the data set or an item above it;
    // when the data set or an item above it is renamed, the chart node's
    // "DataSetPath" takes the new path and the bars are read again. While a dialog or
    // popup of the window is open, a change waits until it has been left, and the
    // close closes that first (a dialog may ask) and follows it (DovrauiModal.h).
    virtual void UpdateStockDetails();
    // Points the chart node's "DataSetPath" at `path` and forgets the bars read
    // through the old one; the caller reads the details and bars again.
    void BindDataSetPath(const QString& path);
    // Reads the bars again from the data set's store and builds the charts on them:
    // the Refresh command, and every change of the data set its store announces
    // (bars imported, pasted or merged by any road).
    virtual void ReloadBars() = 0;

    // Mode toggles (inspection, replay, advisor limits, curve adjustment,
    // drawing-tool edit): flip the flag and tell the charts on the view's sink.
    void OnMode(int id);
    bool ModeOn(int id) const;
    // Escape: drops the tool or curve armed on the ribbon; with none armed, ends
    // every mode that is on and every tool or curve edit; false when there was
    // nothing to end.
    bool OnEscape() override;
    // The dock no longer shows the view's own page nor a page of its charts, their
    // elements or its legend.
    void DropPages() override;
    // The view's Properties command.
    void ShowOwnPage() override;
    // A chart that joins the view takes the inspection and the replay that are on, as
    // the charts there took them when they were switched on.
    void JoinModes(ChartCtrl* chart);
    // Drawing-tool and curve buttons: the kind is pending until pressed again.
    void OnToolButton(int id);
    unsigned PendingTool() const { return m_toolKind; }
    unsigned PendingCurve() const { return m_curveKind; }

    // Sinks of the base (through the chart object's sink map).
    int On_CtrlChart(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_DToolItem(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_DCurveItem(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlReplayPlay(DovraField* field, WPARAM wParam, LPARAM lParam);
    // A replay step of the charts: re-runs the loaded script (the view listens
    // only while replay is on and a script the user started is loaded).
    int On_CtrlReplay(DovraField* field, WPARAM wParam, LPARAM lParam);
    // A series of the stack recalculated (wParam 1): the loaded script runs again
    // after the next paint; wParam 9 asks for the re-run at once. Only a view that
    // registers SNK_DSeriesRecalc on its sink hears it (the price view).
    int On_DSeriesRecalc(DovraField* field, WPARAM wParam, LPARAM lParam);
    // A shades chart's "Load..." (wParam: its opaque id): ChartShadesLoad.h.
    int On_CtrlShadesLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    // A chart's "Trade Positions..." (wParam: its opaque id): ChartMarkupsLoad.h.
    int On_CtrlTPositionsLoad(DovraField* field, WPARAM wParam, LPARAM lParam);
    // The view's script runs (Run LOCAL, Run GLOBAL, Cancel and the re-runs); null
    // in a view that runs none.
    ChartScriptRuns* ScriptRuns() const { return m_scripts.get(); }
    // Listens to the charts' replay steps exactly while replay is on and a
    // script is loaded.
    void SyncReplaySink();
    // A run started from outside the view's buttons (a map's Run LOCAL/GLOBAL, a
    // dropped script): ChartScriptRuns::RunRequested with the chart node and the
    // workspace as the store of its file, then the replay sink and a repaint.
    // False when refused or in a view that runs no scripts.
    bool RunRequested(const ChartScriptRequest& request);
    // The stored script paths ("EA1" and the workspace's "EAdvisorGlobal"), shown
    // and never run until the user runs one.
    void ResolveCustomTAs();
    // The view's own property edits in the property pane.
    virtual int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam) = 0;
    // Activation: the stored script paths read again (ResolveCustomTAs), the
    // ribbon's category of the view's kind and the Explorer's bold item.
    void OnActivateView(bool activate);

    // ChartReportSource: the viewport is measured; the derived view gives the facts.
    QWidget* ReportSurface() override { return viewport(); }

protected:
    // The chart object of a chart view: the base's sinks reach the view; a
    // derived view's object adds its own on top of this map.
    class ChartViewObject : public GraphObject
    {
        QELP_DECLARE_SNKMAP()
    public:
        explicit ChartViewObject(CVantroChartView& view);
        int On_CtrlChart(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_CtrlChart(f, w, l); }
        int On_DToolItem(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_DToolItem(f, w, l); }
        int On_DCurveItem(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_DCurveItem(f, w, l); }
        int On_CtrlReplayPlay(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_CtrlReplayPlay(f, w, l); }
        int On_CtrlReplay(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_CtrlReplay(f, w, l); }
        int On_DSeriesRecalc(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_DSeriesRecalc(f, w, l); }
        int On_CtrlShadesLoad(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_CtrlShadesLoad(f, w, l); }
        int On_CtrlTPositionsLoad(DovraField* f, WPARAM w, LPARAM l) { return m_base.On_CtrlTPositionsLoad(f, w, l); }
        int On_Properties(DovraField* edited, WPARAM wParam, LPARAM lParam);
        // GRM_Margins from a chart whose value axes need another depth: the view
        // aligns its stack's margins again (queued, once however many charts ask).
        unsigned SetRecalcMask(unsigned set, unsigned clear) override;

    private:
        CVantroChartView& m_base;
    };

    // Brings the stack's shared plot margins back to what its charts need now; the
    // base does nothing. Run queued after a chart asked (ChartViewObject).
    virtual void AlignStackMargins() {}
    // Brings the scroll bars up to the window shown, before a key, the wheel or a click
    // acts on them: a view that moves its window first and lays out at its next paint
    // (keys typed ahead, a busy machine) would otherwise scroll from a stale position,
    // and End at a bar still at its maximum would do nothing. The base's bars are current.
    virtual void SettleScrollBars() {}
    // Replay is being switched on: a view whose window can leave the replay cursor out
    // brings the bars up to it into view (the charts then hide none of the window's bars
    // but those after it). The base's window follows the cursor already.
    virtual void ShowReplayCursor() {}

    // The view's charts in chain order; with `shownOnly` only those shown.
    virtual std::vector<ChartCtrl*> ViewCharts(bool shownOnly) const = 0;

    // The constructor's part of a derived view: `object` (the view's chart object
    // with its own sinks on top of ChartViewObject's) becomes the view's, with the
    // stack over it and the script runs on the stack.
    void CreateViewParts(GraphObject* object);
    // The first update's opening of the bound chart node, alike in both views: the
    // view state's grid properties, the title, the data set's bars (a failure is
    // reported under `module` and the window stays empty) latched into the stack,
    // the node's data-set path, the legend (control id `legendId`) with the stock
    // details, and the node's old "ShadeList" removed. Returns the bars, null when
    // they could not be read.
    GraphOHLCvsDSet* OpenChartNode(const QString& module, DovraField state, unsigned legendId);
    // The first update's end, after the charts are built: the workspace watches the
    // node for the view, the stack's advisor locks are cleared and the stored
    // script paths read (never run).
    void WatchChartNode();
    // The view's paint: `prepare` (the price view's layout), then every chart that
    // has no window of its own drawn on the viewport, then the scripts' turn after
    // a paint (ChartScriptRuns::AfterPaint); a failure is reported as "<module>::OnDraw".
    void PaintCharts(const std::function<void()>& prepare = {});

    // Starts the view's own list in the property pane under `comboTag`; null
    // (nothing done) without a pane, without `source`, or when the list shows.
    CQelpropertiesWnd* OpenPropList(bool source, const QString& comboTag);
    // Creates the chart sink, registers the view's own codes and the base's
    // on it, and creates the axis sink.
    void CreateChartSinks(std::initializer_list<unsigned> own);
    // The view's part of closing: triggers dropped, its pages dropped (DropPages),
    // legend deleted. The derived view calls it before deleting its charts.
    void CloseViewParts();
    // After a paint: with VANTRODESK_CHART_REPORT set, the first paint that drew
    // the view's data has the chart report written once the paint's notices are in.
    void ReportAfterPaint(bool drewData);
    // The legend's texts as last drawn (the report's heading).
    QStringList LegendTexts() const;
    // Test steps: the first chart's command as its menu posts it, with the label of
    // the named markup selected first (ChartViewSteps.h).
    bool StepChartCommand(int id, const QString& markup);
    // The screen point of the markup's label in the first chart's legend; null when not drawn.
    QPoint StepLabelPoint(const QString& markup);
    // The chart of this view named by an opaque id, or null.
    ChartCtrl* chartOfParam(WPARAM wParam) const;
    // The address a link button opens (the stock code put in); empty: none.
    QString linkOf(int id) const;
    bool* modeFlag(int id);
    void postCommand(int id);

    void keyPressEvent(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    // A press or wheel on a scroll bar settles the bars first (SettleScrollBars).
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The window messages of the view, which reach it or its viewport (the charts'
    // parent): a chart's properties changed marks the document modified and repaints;
    // a data set posted to the chart goes to OnAppOHLCvsPost2Chart.
    bool OnViewMessage(QEvent* e);
    // A store pane's data set for this chart (store manager, item position); the
    // base leaves it (a point-and-figure view ignores it).
    virtual bool OnAppOHLCvsPost2Chart(WPARAM /*wParam*/, LPARAM /*lParam*/) { return false; }

    VantroMgr* m_workspace;
    ChartViewRecord& m_record;
    CWSChartsDoc m_doc;
    GraphObject* m_object = nullptr;   // made by the derived view (its own sinks on top)
    GraphCStack* m_stack = nullptr;    // made with the object; the derived view deletes it
    GraphLegend* m_legend = nullptr;   // a child of the viewport
    DovraField m_chartNode;
    unsigned m_chartSink = 0;
    unsigned m_axisSink = 0;
    // The requests the view's own sink takes, offered by its charts while it lives.
    std::vector<std::unique_ptr<ChartRequestReceiver>> m_requestReceivers;
    unsigned m_nextId = 20001;
    QString m_reportPath;   // the program's test option: where the first paint is described
    bool m_reported = false;
    QUuid m_guid;
    QString m_stockCode;
    QString m_stockName;
    std::array<QString, 6> m_links;
    VantroMgr* m_dataStore = nullptr;   // the store whose changes of the data set are heard
    DovraField m_dataSet;               // the data set shown, in m_dataStore
    // Modes, each switched by its command, by Escape or by a chart.
    bool m_inspect = false, m_replay = false, m_eaLimits = false, m_curveAdjust = false, m_toolEdit = false;
    unsigned m_toolKind = 0;    // pending drawing-tool kind, 0 none
    unsigned m_curveKind = 0;   // pending curve kind, 0 none
    // Made with the stack; the derived view resets it before it deletes the stack.
    std::unique_ptr<ChartScriptRuns> m_scripts;
    bool m_replayListened = false;
    bool m_marginsQueued = false;   // an AlignStackMargins call is posted

private:
    // The Python Experts pane's Run LOCAL/GLOBAL (WM_APP_EALOCALSCRIPT and
    // _EAGLOBALSCRIPT: advisor map, script position): the script item's file run
    // through RunRequested. False (message result 0) when not taken: no attached
    // store's node, or refused.
    bool onAppEAScript(bool global, WPARAM wParam, LPARAM lParam);
    // An announcement of the data set's store (attached, m_dataSet set): a removal of
    // the data set or of an item above it closes the window; a change at or below the
    // data set reads its details and bars again.
    void OnDataStoreTrigger(quint32 message, Qelpos position);
    // After a rename in the store: when the stored path no longer finds m_dataSet, it
    // takes the data set's new path (a remapped store name excepted); true then.
    bool FollowDataSetRename();
    // Where the failures of the shared handlers are reported ("<module>::<handler>").
    QString moduleOf(const char* handler) const;
};
