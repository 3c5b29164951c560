#pragma once
// ChartCtrl: the chart window every chart of a view derives from. One window that shows
// one pane (GraphForm) with its axes, series, labels, shades, tools, curves and markups,
// and at the same time the chart element (GraphObject) the view registers, binds and
// talks to through its sink "ChartCtrl_Sink".
//
// Ownership: the chart owns its pane (deleted with it) and holds one reference on the
// tool or curve being edited. Exactly one owner deletes a chart: its stack
// (GraphCStack) or, for a chart that is not in a stack, its parent widget; whichever
// deletes it, the destructor takes it out of the stack chain and the stack's lists, so
// the other never sees a dangling chart. Selections of the last click or right click
// are handles (GraphObject::GetHandle), answered only while the object is alive and
// still in the pane; commands on a vanished selection do nothing. A click and a right
// click pick one object by one rule (KeepTopPick), which is then drawn picked.
//
// Windowed and windowless: Create makes the chart a child window of its parent widget,
// unless the chart was bound under a windowless (scanning) parent, in which case it
// stays without a window: it computes like any other chart, is painted only by whoever
// calls DoDraw into an image, and its invalidations do nothing.
//
// Painting keeps the image of the last full paint. The cursor and the limit lines are
// drawn over that image, inverting, from their recorded positions; moving a line
// repaints only the strips of the old and the new line, never the pane. The cursor's
// read-out box is drawn into that image by the main series, which saves the pixels
// under it and writes them back when the cursor moves; a full paint draws it anew.
// That image and the pane's paint memos are given back while the window is not on
// screen (hidden, minimized, or covered whole, as a tabbed window behind the current
// one): open charts cost only what the ones shown need; the first paint after draws
// everything.
//
// Sink messages carry the chart's opaque id (GraphObject::GetHandle), never its
// address: an id of no live chart is ignored. User-interface thread only; handlers
// that may be entered elsewhere re-deliver themselves to it first.
// "No value": a position of -1 means no line is drawn; period units 0 means unset.
#include "DovrauiCommands.h"
#include "DovrauiRecords.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphObject.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QMenu;
class GraphForm;
class GraphAxis;
class GraphDSeries;
class GraphLabel;
class GraphMarkup;
class GraphDItem;
class GraphFormDItems;
class GraphCStack;
class ChartReplay;
class ChartReplayLink;
struct SGraphSettings;

// Sub-types of SNK_CtrlChart.
enum : int {
    CtrlChart_Inspect = 1,
    CtrlChart_Replay = 2,
    CtrlChart_EAdvisor = 3,
    CtrlChart_CurveEdit = 4,
    CtrlChart_CurveAdopt = 5,
    CtrlChart_ToolEdit = 6,
    CtrlChart_ToolAdopt = 7,
};

// Actions of SNK_CtrlShades.
enum : int {
    CtrlShades_Append = 1,
    CtrlShades_Remove = 2,
    CtrlShades_Request = 3,
    CtrlShades_Replace = 4,
};

// One shaded band as the shades chart posts it with SNK_CtrlShades (40 bytes).
struct ShadeItemBlob
{
    double x0;        // begin date
    double x1;        // end date
    double y0;        // lower value (not used by the charts)
    double y1;        // upper value
    uint32_t colour;  // COLORREF
    int32_t enabled;
};
static_assert(sizeof(ShadeItemBlob) == 40);

// The overlay lines a chart draws over its last full paint, each a vertical line at a
// client x (the inspection cursor also a horizontal one at a client y).
enum EChartLine : int {
    ChartLine_ReplayLimit = 0,
    ChartLine_ReplayCursor,
    ChartLine_EAStart,
    ChartLine_EAStop,
    ChartLine_Count
};

// A selection remembered across events: the object's opaque id, resolved again each
// time (null once the object is gone or `stillThere` refuses it).
template <class T>
class ChartSelection
{
public:
    void Set(T* object) { m_handle = object ? object->GetHandle() : 0; }
    void Clear() { m_handle = 0; }
    bool IsSet() const { return m_handle != 0; }
    T* Get() const { return dynamic_cast<T*>(GraphObject_FromHandle(m_handle)); }

private:
    int m_handle = 0;
};

class ChartCtrl : public QWidget, public GraphObject, public VantroCmdTarget
{
    QELP_DECLARE_SNKMAP()
    friend class ChartReplayLink;

public:
    // Window styles of Create.
    static constexpr unsigned Style_Child = 0x40000000;
    static constexpr unsigned Style_Visible = 0x10000000;

    // chartType: the type keyword ("OHLCv", "MACD", ...); name: the chart's unique tag.
    ChartCtrl(const QString& chartType, const QString& name);
    ~ChartCtrl() override;
    ChartCtrl(const ChartCtrl&) = delete;
    ChartCtrl& operator=(const ChartCtrl&) = delete;

    // The live chart of an opaque id (sink messages carry it), or null.
    static ChartCtrl* FromHandle(int handle);

    // --- Sink handlers ---------------------------------------------------------------------
    int On_CtrlChart(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    int On_Period(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_Cursor(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_Inspect(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_InspectCtrl(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlReplay(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_DToolItem(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_DCurveItem(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlShades(DovraField* field, WPARAM wParam, LPARAM lParam);
    int On_CtrlEAdvisor(DovraField* field, WPARAM wParam, LPARAM lParam);
    // An axis synchronisation item applied through UpdateGridProps(item, 2); an item no
    // one takes is reported ("Unknown Chart axis synchronisation item"). Returns 1. In no
    // sink map: for scripts and views that deliver it themselves.
    int On_SyncPropsChart(DovraField* item, WPARAM wParam, LPARAM lParam);

    // --- Window messages -----------------------------------------------------------------------
    // WMChart_PropsChanged: repaints; while the property pane shows the chart's time-axis
    // list the same message goes on to the parent window (the view). Returns 1.
    LRESULT OnVantroProperties(WPARAM wParam, LPARAM lParam);
    // Registers (on) or cancels the window's registration for the broadcast
    // WMChart_Inspection. Returns 1 when the registration now is as asked.
    int Register4ChartInspection(int on);

    // --- GraphObject -------------------------------------------------------------------------
    // Declares "ChartCtrl" in the parent's attributes (when unbound), binds "EoD", the four
    // pens and the shared "MarketReplay" dates; then the pane, its axes and series made
    // before the chart had its place in the tree.
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // The pens, "RefHeight" (clamped to 20..1000, the view asked to lay out again),
    // "Wiki" and "UTube1"; else the base.
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // The pane's layout, then the zoom window; returns and clears the chart's own mask.
    // When the depth its value axes need (left or right) changed since the last layout,
    // grown or shrunk, the parent object gets GRM_Margins: the stack's shared margins
    // were found from what each chart needed then, and its owner aligns them again.
    unsigned RecalcLayout(unsigned flags) override;
    DovraField& r_GridProps() override { return m_chartProps; }
    DovraField& r_Props() override { return m_chartProps; }
    // Clears 0x280 on the chart; a chart created for an advisor (0x100) asks the view
    // to drop it ("EADrop").
    void ClearEALocks() override;

    // --- Virtual operations, in slot order -----------------------------------------------------
    // The chart's rows: "Chart Stack" with "Reference Height".
    virtual CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent);
    virtual DovraField& r_MarkupProps() { return m_markupProps; }
    // 0 when both equal the stored period; else stores them and marks 0x080.
    virtual int SetZoomPeriod(double lower, double upper);
    // Units into the chart, its pane, the period axis, every series and markup of
    // another unit (recalculated at once) and the tool or curve in hand.
    virtual int SetPUnits(int units);
    virtual int GetParam_i(const QString& name) const;
    virtual const QString& GetChartType() const { return m_chartType; }
    // Attaches the series and fits both axes to it (dates; values of the pane's unit).
    virtual GraphDSeries* AttachDSeries(GraphDSeries* series, const QString& axisX, const QString& axisY);
    // Empty tags: the chart's markup axis tags.
    virtual GraphMarkup* AttachMarkups(GraphMarkup* markup, const QString& axisX = QString(),
                                       const QString& axisY = QString());
    // The pane in the chart's order (nothing without a pane); no overlay lines.
    virtual void DoDraw(QPainter& g);
    // The pane's series of that tag; when missing, the pending messages are run and it is
    // looked up again. Windows that build overlays on request replace it.
    virtual GraphDSeries* CreateEASeries(const QString& name);
    // Starts placing a new tool or curve of a registered kind, or (0) ends the edit.
    virtual int DToolItemEoD(unsigned kind);
    virtual int DCurveItemEoD(unsigned kind);
    // The window and its sink: a concrete chart calls the base first, then builds its pane
    // (SetGraphForm), shades, tool set, curve set and markups. False when the window could
    // not be made (reported).
    virtual bool Create(unsigned style, const RECT& rect, QWidget* parent, unsigned id);
    virtual void OnPaint();
    virtual void OnObjectCopy();
    virtual void OnUpdateObjectCopy(VantroCmdUI& ui);
    virtual void OnObjectPaste();
    virtual void OnUpdateObjectPaste(VantroCmdUI& ui);
    virtual void OnObjectDToolsPaste();
    virtual void OnUpdateObjectPasteDTools(VantroCmdUI& ui);
    virtual void OnObjectLabelPaste();
    virtual void OnUpdateObjectLabelPaste(VantroCmdUI& ui);
    // Pastes the tools of a "GraphDTools" field at the last right-click point: every child
    // of a registered kind (others skipped). Returns how many were pasted.
    int PasteDTools(const DovraField& field);

    // --- Creation ---------------------------------------------------------------------------------
    // The creation step every Create takes first: the window (class name and window name
    // recorded as properties), "RefHeight" (creation height, a stored value kept; 100
    // without a window), the chart sink and its six subscriptions.
    bool CreateChartWindow(const QString& className, const QString& windowName, unsigned style, const RECT& rect,
                           QWidget* parent, unsigned id);
    bool IsCreated() const { return m_created; }
    bool IsWindowless() const { return IsScanning() != 0; }
    unsigned GetCtrlID() const { return m_ctrlId; }
    int ReferenceHeight();
    // Markup groups saved under props, restored (see the registry below). Returns the count.
    unsigned Create_Markups(GraphObject* parent, DovraField& props, const QString& axisX, const QString& axisY);
    // The sets a chart's pane carries: the shades set "Private" on the axes, the tool set
    // "DTools" and, with `curves`, the curve set "DCurves", their settings under `node`
    // with `owner` as parent. The pane holds the only reference to each.
    static void AttachPaneSets(GraphForm* pane, GraphObject* owner, DovraField node, const QString& axisX,
                               const QString& axisY, bool curves);
    // Re-subscribes SNK_CtrlShades; on: a shades set named after the chart on the axes.
    void EoDShades(int on, const QString& axisX, const QString& axisY);

    // --- Pane ---------------------------------------------------------------------------------------
    // The chart takes over the caller's reference.
    void SetGraphForm(GraphForm* form);
    GraphForm* GetGraphForm() const { return m_form; }
    int OHLCvPeriod() const { return m_pUnits; }
    int GetPUnits() const { return m_pUnits; }
    unsigned GetChartCtrlSink() const { return m_chartSink; }
    double GetZoomLower() const { return m_zoomLower; }
    double GetZoomUpper() const { return m_zoomUpper; }
    // The zoom period as dates (replay and advisor defaults): the zoom itself, whose
    // X counts days; a chart whose X counts something else maps it to its bars' dates.
    virtual void ZoomDates(double& lower, double& upper) const
    {
        lower = m_zoomLower;
        upper = m_zoomUpper;
    }
    // Recomputes the axes for the zoom period when 0x080 is pending (returns 1), else 0.
    // A value axis takes the range of what its series show in the period (under replay
    // up to the cursor), or -1 .. 1 when they show no value there.
    virtual int Recalc_ZoomPeriod();
    // Zoom to the dates of the main series (all, or the last `lastBars`) and lay out;
    // for views and harnesses without a zoom bar.
    void ZoomToSeries(int lastBars = 0);
    void PrepareLayout() { RecalcLayout(0); }
    // With auto zoom every paint first zooms to the main series (ZoomToSeries).
    void SetAutoZoom(bool on, int lastBars = 0)
    {
        m_autoZoom = on;
        m_zoomBars = lastBars;
    }
    QString& r_MainSeriesTag() { return m_mainSeries; }
    GraphDSeries* GetMainSeries() const;

    // --- Stack links -------------------------------------------------------------------------------
    ChartCtrl* GetPrevChart() const { return m_prevChart; }
    ChartCtrl* GetNextChart() const { return m_nextChart; }
    // Between the two; with one given, the other is that one's neighbour.
    void LinkChart(ChartCtrl* next, ChartCtrl* previous);
    // Links this chart after `prev` (which may have a successor); unlinks it first.
    void LinkAfter(ChartCtrl* prev) { LinkChart(nullptr, prev); }
    void UnlinkChart();
    void Unlink() { UnlinkChart(); }
    // Exchanges the places of the two charts, also when they are neighbours.
    void SwapChart(ChartCtrl* other);
    // The nearest shown chart above (toward the head) or below this one; null when none.
    // Shuffle Up and Shuffle Down swap with it: a hidden chart between keeps its place,
    // and passing only hidden charts would change nothing on the screen.
    ChartCtrl* ShownNeighbourAbove() const;
    ChartCtrl* ShownNeighbourBelow() const;
    ChartCtrl* GetHeadChart();
    ChartCtrl* GetTailChart();
    // The stack that lists the chart (set by GraphCStack), told when the chart goes.
    void SetStack(GraphCStack* stack) { m_stack = stack; }
    GraphCStack* GetStack() const { return m_stack; }
    // The chart's window when it has one (created and not windowless), else null.
    QWidget* GetChartWindow() const;

    unsigned GetKey() const { return m_key; }
    void SetKey(unsigned key) { m_key = key; }
    void SetChartType(const QString& type) { m_chartType = type; }
    QString& r_Environment() { return m_environment; }

    // --- Modes (SNK_CtrlChart) -------------------------------------------------------------------
    unsigned GetInspectSink() const { return m_inspectSink; }
    unsigned GetReplaySink() const { return m_replaySink; }
    unsigned GetEAdvisorSink() const { return m_eaSink; }
    unsigned GetDToolSink() const { return m_dtoolSink; }
    unsigned GetDCurveSink() const { return m_dcurveSink; }
    int GetInspectHold() const { return m_inspectHold; }

    // --- Shared replay and advisor values ("MarketReplay") -------------------------------------
    double GetReplayLimit() const { return m_replayLimit.c_double(); }
    double GetReplayCursor() const { return m_replayCursor.c_double(); }
    double GetStartEA() const { return m_startEA.c_double(); }
    double GetStopEA() const { return m_stopEA.c_double(); }
    DovraData& r_ReplayLimit() { return m_replayLimit; }
    DovraData& r_ReplayCursor() { return m_replayCursor; }
    DovraData& r_StartEA() { return m_startEA; }
    DovraData& r_StopEA() { return m_stopEA; }
    // Replay and advisor-limit commands, keys and lines (ChartReplay.h).
    ChartReplay& Replay();

    // --- Overlay lines ----------------------------------------------------------------------------
    // Pens as drawn (the stored records; the defaults when a record is unusable).
    LOGPEN GetInspectPen() const;
    LOGPEN GetLinePen(EChartLine line) const;
    // Moves a vertical line (-1: none) and repaints only the strips of the old and the new
    // position. The replay and advisor code draws its limits through it.
    void SetOverlayLine(EChartLine line, int clientX);
    int GetOverlayLine(EChartLine line) const { return m_lineX[line]; }
    // The inspection cursor at a screen point: the vertical line when the x lies within
    // the pane's graph rectangle, the horizontal one when the y does, and with both the
    // main series' read-out of the item under the cursor; only strips repaint.
    void DoDraw_CursorInspect(const QPoint& screenPoint);
    QPoint GetInspectPosition() const { return m_inspect; }
    // The read-out the inspection cursor shows: its box in client coordinates and its
    // lines as drawn; an empty box when none is shown.
    struct SInspectReadout
    {
        QRect box;
        QStringList lines;
    };
    const SInspectReadout& GetInspectReadout() const { return m_readout; }
    // How many times the pane itself was painted into the window (not the line strips).
    int GetFullPaintCount() const { return m_fullPaints; }
    // Marks the image of the last full paint stale and repaints the window.
    void InvalidateChart();
    // Gives back the image of the last full paint and the pane's paint memos (the next
    // paint draws everything), and the bytes they hold now.
    void ReleasePaintMemory();
    qsizetype PaintMemoryBytes() const;
    // Whether the window can be seen: shown, and not covered whole by other windows.
    bool IsOnScreen() const;

    // --- Commands ---------------------------------------------------------------------------------
    void OnCopyImage2Clipboard();
    // Inserts the loaded markups of each group before the group's command (at most the
    // group's item ids) and remembers id -> name. Returns how many items were inserted.
    int PrepareMarkupMenu(QMenu* menu);
    // A markup group's command: its own id asks the view to load one; an item id shows or
    // hides that markup (time lines and announcements always ask).
    void OnMarkupGroupCommand(unsigned groupCommand, unsigned id);
    GraphMarkup* MarkupOfCommand(unsigned groupCommand, unsigned id) const;
    // Drops the selected label's markup (after asking when `ask`).
    void DropSelectedMarkup(bool ask);
    // Deletes the selected tool (or curve) after asking; an item whose set is gone is
    // reported ("Orphaned item ...") and nothing is removed.
    void OnDItemDelete(bool curve);
    void OnChartModelTrade();
    // The status prompt of a highlighted menu item, through the shell's hook.
    void OnMenuSelect(unsigned id, unsigned flags);
    static QString PromptText(unsigned id);
    // Shows a context menu whose highlighted items prompt through the status hook.
    void TrackMenu(QMenu* menu, const QPoint& screenPoint);

    // --- Property lists of the selection and of the chart ----------------------------------------
    void OnAxisContextProperties();
    void OnDToolItemProperties();
    void OnDCurveItemProperties();
    void OnMarkupProperties();
    void OnDSeriesItemProperties();
    // The time axis's list (the chart's own list id).
    void OnPeriodAxisProperties();
    // The chart's own rows (LatchWithQelpropsWnd).
    void OnChartProperties();
    const QUuid& GetAxisListId() const { return m_axisListId; }
    const QUuid& GetChartListId() const { return m_chartListId; }

    // --- Mouse (window events reach these; tests may call them directly) -------------------------
    virtual void OnLButtonDown(unsigned flags, const QPoint& point);
    virtual void OnLButtonUp(unsigned flags, const QPoint& point);
    virtual void OnMouseMove(unsigned flags, const QPoint& point);
    virtual void OnMouseLeave();
    // Moves the item in hand to the point and repaints.
    void DrawEditItem(GraphDItem* item, const QPoint& point);
    // A new tool or curve waits to be placed (armed on the ribbon, not yet in its set).
    bool IsPlacing() const;
    // A cross cursor while a new tool or curve waits to be placed.
    void ShowPlacingCursor();
    // After a click (no drag, nothing being placed or in hand): what the click picked
    // (ShowSelectionPage) is drawn picked (DrawPicked). Without the property pane only
    // curves are picked, as drawn.
    void PickDCurveAt(const QPoint& point);
    // The property pane no longer shows a page of the chart or of anything in it (its
    // pane, axes, labels, markups, tools, curves, series): its view stopped being the
    // active window, or goes.
    void DropPages();
    // The one pick: of the selections the first in the order label, markup, axis, tool,
    // curve, series stays, the others are cleared.
    void KeepTopPick();
    // A right click's hit tests made the selections: the one pick stays (KeepTopPick) and,
    // unless something is being placed, is drawn picked; the popup is then its own.
    void SettleContextPick();
    // Whose popup a right click opens, labels aside: the object the pick kept, in the same
    // order (markup, axis, tool, curve, series). PickedObjectPopup sets `menu` to that
    // object's popup, which may be null (the window decides what follows then).
    enum class PickedPopup { None, Markup, Axis, Tool, Curve, Series };
    PickedPopup PickedObjectPopup(const QPoint& client, QPoint& at, QMenu*& menu);
    // What is drawn picked follows the pick: the tool shows its handles (the one shown
    // before lets go); the curve is taken in hand with the focus (opaque, its limit lines
    // shown, a press on one of them drags that limit) and another curve in hand lets go,
    // except in the curve-limits mode, which keeps its curve. Null: none.
    void DrawPicked(GraphDItem* tool, GraphDItem* curve);
    virtual void OnLButtonDblClk(unsigned flags, const QPoint& point);
    // The hit tests of a left click: label, tool, markup, axis and series under the point
    // become the selections; the pane shows the first one's properties.
    virtual void HitTestLButtonUp(const QPoint& point);
    // One click picks one object (KeepTopPick), so that the Delete key and the commands
    // of the selection reach what the pane shows. Shows its page; inside the plot
    // `plotPage`; else the property pane is emptied.
    void ShowSelectionPage(const QPoint& point, const std::function<void()>& plotPage);
    // A left click of a window kind with a page of its own: nothing without the property
    // pane, a pane or a point; else `hitTest` makes the selections and ShowSelectionPage
    // shows the first one's page (`plotPage` inside the plot), failures reported under `module`.
    void ShowClickedPage(const QPoint& point, const QString& module, const std::function<void()>& hitTest,
                         const std::function<void()>& plotPage);
    void OnDToolAdjustLimits();
    void OnUpdateDToolAdjustLimits(VantroCmdUI& ui);
    void OnDCurveAdjustLimits();
    void OnUpdateDCurveAdjustLimits(VantroCmdUI& ui);

    // --- Selections of the last click --------------------------------------------------------
    GraphLabel* GetSelectedLabel() const;
    GraphDSeries* GetSelectedDSeries() const;
    GraphDItem* GetSelectedDTool() const;
    GraphDItem* GetSelectedDCurve() const;
    GraphMarkup* GetSelectedMarkup() const;
    GraphAxis* GetSelectedAxis() const;
    void SelectLabel(GraphLabel* label);
    void SelectDSeries(GraphDSeries* series);
    void SelectDTool(GraphDItem* tool);
    void SelectDCurve(GraphDItem* curve);
    void SelectMarkup(GraphMarkup* markup);
    void SelectAxis(GraphAxis* axis);
    // The tool and curve in hand (the chart holds a reference).
    GraphDItem* GetEditDTool() const { return m_editTool; }
    GraphDItem* GetEditDCurve() const { return m_editCurve; }
    const QPoint& GetLastRClick() const { return m_lastRClick; }
    void SetLastRClick(const QPoint& p) { m_lastRClick = p; }

    // --- Status prompts ---------------------------------------------------------------------------
    // The shell sets where menu prompts go (its status bar); without a hook they are dropped.
    using StatusHook = std::function<void(const QString& text)>;
    static void SetStatusHook(StatusHook hook);
    static void ShowStatusPrompt(const QString& text);

protected:
    // Hooks of the replay and advisor-limit code (a subclass or host draws and steps them):
    // the mode switched, a cursor position arrived while the mode is on, a replay action.
    virtual void OnReplayMode(bool on);
    virtual void OnEAdvisorMode(bool on);
    virtual void OnReplayCursor(const QPoint& screenPoint);
    virtual void OnEAdvisorCursor(const QPoint& screenPoint);
    virtual void OnReplayAction(int action);

    void RegisterCommands();
    void RegisterAxisCommands();
    // Hands the commands first..last (a label's own menu entries) to the label of the
    // context click, and their enabling and marks to its update handler.
    void RouteToContextLabel(unsigned first, unsigned last);
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Delete: the "Delete..." of the one object the last click or right click picked (a
    // markup's record, a curve or a drawing tool) while it is offered.
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A hidden window gives back its paint memory once the hide has settled (a tabbed
    // window is hidden and shown again when it becomes the current one).
    void hideEvent(QHideEvent* e) override;
    // The paint step behind OnPaint: the full image when stale, then the lines over it.
    void PaintWindow(QPainter& g, const QRegion& region);
    // The overlay lines over the last full paint.
    virtual void DoDraw_Lines(QPainter& g);
    // The cursor read-out on the image of the last full paint: the box shown is taken
    // away (its series writes back the pixels it saved), then, while inspection is on
    // and the cursor lies in the plot, the main series draws its read-out of the item
    // under the cursor; an item that replay hides shows none. Returns the area that
    // changed.
    QRegion DoDraw_Readout(QPainter& g);
    // The same at a cursor move: over the kept image, or, while that is stale, left to
    // the next full paint. Returns the area to show again.
    QRegion MoveReadout();
    // Forgets the read-out without touching any pixels (the image under it goes).
    void ForgetReadout();
    // The right click of a window kind ((-1, -1) when it came from the keyboard): the
    // popup shown, or null. The plain chart shows none.
    virtual QMenu* OnContextMenu(const QPoint& screenPoint);
    // The right click every chart window makes: loads menu `menuId` as the window's chart
    // menu, and unless the click came from the keyboard records it and tracks the popup
    // `choose` picks for the client point (null: none). Failures are reported under
    // `module`. Returns the popup shown.
    QMenu* RunContextMenu(const QString& module, unsigned menuId, const QPoint& screenPoint,
                          const std::function<QMenu*(const QPoint& client)>& choose);
    std::unique_ptr<QMenu> m_chartMenu;   // the window's chart menu as last loaded
    // Posts SNK_ChartCtrl with one request child on the chart sink.
    void PostStackRequest(const QString& request);
    // A kind label's Inspect: with the inspection on, its sink is told to end it; else the
    // view's sink "ChartCtrl_Sink" is asked to start it with that sink as the mode's.
    void PostLabelInspect();
    // An edit on the page of the selected label: the label applies it, the pane is emptied
    // and the label's page shown again, the chart repainted. False (nothing done) when the
    // pane shows another page or no label is selected.
    bool ApplySelectedLabelEdit(CQelpropertiesWnd* wnd, const DovraField& edited, const QString& module);
    // A property edit of a window kind with a page of its own (`pageId`): re-delivered on
    // the user-interface thread; 0 without the pane or an edit; on its own page `ownPage`
    // applies it and gives the result; on the selected label's page the label takes it
    // (ApplySelectedLabelEdit under `module`); any other list is the base's.
    int HandlePageEdit(DovraField* edited, WPARAM wParam, LPARAM lParam, const QUuid& pageId, const QString& module,
                       const std::function<int(DovraField& edited)>& ownPage);
    // Re-delivers the handler on the user-interface thread when called elsewhere; true
    // when the caller must return.
    bool RedeliverOffThread(unsigned code, DovraField* field, WPARAM wParam, LPARAM lParam, int& result);
    // Switches one mode's sink: drops `code` on the old id, subscribes it on the new.
    void SwitchModeSink(unsigned& member, unsigned code, unsigned id);
    // The tool or curve in hand ends its edit on a (0, 0) notice; true when it did.
    bool EndEditByNotice(GraphDItem*& edited, WPARAM wParam);
    // Adjust Limits / Edit: the mode off everywhere, then this chart adopts its selection
    // when the mode was off here.
    void AdjustLimits(const QString& module, unsigned mode, int adopt, GraphDItem* selected, unsigned before);
    // Ends the edit of the tool or curve in hand and lets it go; false when none. An item
    // not yet stored loses its focus only with `focusOff`.
    bool EndEditInHand(GraphDItem*& edited, bool focusOff = true);
    // A new item of the kind from the set, following the main series; null when the set
    // makes none.
    GraphDItem* NewEditItem(GraphFormDItems* set, unsigned kind, const QString& prefix);
    void ReleaseEditTool();
    void ReleaseEditCurve();
    // A digest of the pane's shown series, their item stamps and replay cursors
    // (m_fittedStamp).
    uint64_t shownValuesStamp() const;

    static const SGraphSettings& Settings();
    static const SGraphSettings& ReplaySettings();

    QString m_chartType;
    QString m_mainSeries;
    QString m_environment;
    QString m_markupAxisX;
    QString m_markupAxisY;
    GraphForm* m_form = nullptr;
    GraphCStack* m_stack = nullptr;
    ChartCtrl* m_prevChart = nullptr;
    ChartCtrl* m_nextChart = nullptr;
    unsigned m_key = 0;
    int m_pUnits = 0;
    double m_zoomLower = 0.0;
    double m_zoomUpper = 0.0;
    bool m_autoZoom = false;
    // What the value axes were last fitted to: the pane's shown series and their items
    // (ItemsStamp), so a series switched on or off, recalculated or refilled refits them.
    uint64_t m_fittedStamp = 0;
    // The depths the left and right value axes needed at the last layout; -1: none yet.
    int m_marginNeeds[2] = {-1, -1};
    int m_zoomBars = 0;
    bool m_created = false;
    unsigned m_ctrlId = 0;

    DovraField m_chartProps;
    DovraField m_markupProps;
    DovraField m_replayProps;
    DovraData m_inspectPen;
    DovraData m_replayPen0;
    DovraData m_replayPen1;
    DovraData m_eaPen;
    DovraData m_replayLimit;
    DovraData m_replayCursor;
    DovraData m_startEA;
    DovraData m_stopEA;

    unsigned m_chartSink = 0;
    unsigned m_inspectSink = 0;
    unsigned m_replaySink = 0;
    unsigned m_eaSink = 0;
    unsigned m_dtoolSink = 0;
    unsigned m_dcurveSink = 0;
    bool m_shadesSubscribed = false;
    int m_inspectHold = 0;

    ChartSelection<GraphLabel> m_selLabel;
    ChartSelection<GraphDSeries> m_selSeries;
    ChartSelection<GraphDItem> m_selTool;
    ChartSelection<GraphDItem> m_selCurve;
    ChartSelection<GraphMarkup> m_selMarkup;
    ChartSelection<GraphAxis> m_selAxis;
    ChartSelection<GraphDItem> m_shownTool;   // the tool drawn picked (its handles shown)
    GraphDItem* m_editTool = nullptr;
    GraphDItem* m_editCurve = nullptr;
    // A new tool's placement: none yet, first end pressed (button down), first end
    // clicked (waiting for the second click), second press.
    // Where the left button last went down: a release there is a click.
    QPoint m_pressPoint;
    enum class Placing { None, Pressed, Clicked, Closing };
    Placing m_placing = Placing::None;
    QPoint m_placeDown;

    QPoint m_inspect{-1, -1};
    // The series whose read-out box lies on the kept image, and what it shows.
    ChartSelection<GraphDSeries> m_readoutSeries;
    SInspectReadout m_readout;
    int m_lineX[ChartLine_Count] = {-1, -1, -1, -1};
    QPoint m_lastRClick{-1, -1};
    QUuid m_axisListId;
    QUuid m_chartListId;

    // Per markup group command: item id -> markup name, filled when the menu is prepared.
    std::map<unsigned, std::map<unsigned, QString>> m_markupMenus;
    QImage m_lastPaint;
    bool m_paintStale = true;
    QRegion m_lineStrips;
    int m_fullPaints = 0;
    std::unique_ptr<ChartReplayLink> m_replayLink;
};

// From the end of `chart`'s next chain back through the previous links: empties `list`,
// appends every chart whose flags have 0x201 and shows or hides each chart window by the
// same test. Returns the count.
int ChartCtrl_Reorder(std::vector<ChartCtrl*>& list, ChartCtrl* chart);

// Every chart window under `root` that is not on screen gives back its paint memory
// (ChartCtrl::ReleasePaintMemory). Returns how many did. For hosts that cover windows
// without hiding them (a tabbed area switching its current window).
int ChartCtrl_ReleaseOffScreen(QWidget* root);

// Prepares a chart menu with the chart's loaded markups (ChartCtrl::PrepareMarkupMenu).
int ChartCtrl_MarkupMenu(ChartCtrl* chart, QMenu* menu);
