#pragma once
// CWSAdvisorScanView: the scan window. It runs the scan's mapped script once for
// every price data set of the scan folder: each step takes the document's next
// data set, latches its bars into the view's windowless scanning stack, starts the
// script on the script thread (ExpertAdvisor_Start) and, when the script selected
// the stock, adds a row to the result list. "View Scan Chart" writes a price chart
// node for a result below the scan node and asks the application to open it.
//
// Scripts run only on the user's command (Step, Run Auto). Run Auto takes steps
// back to back for up to 50 ms, then lets the event loop run (paint, Pause,
// input). While a run is in progress, Pause, Rewind, a new folder or script are
// kept and done when the step has ended, and so are Steps, one after another, and
// a Run Auto given after a Pause or Rewind. While another script's run is in
// progress (a chart's, another scan window's) a step waits for its end, taking no
// data set meanwhile, and the status line says so. Step and Run Auto with nothing
// to scan say why (the walk is done, no folder, the folder cannot be walked). What a step's
// script prints goes to the output pane's "Debug" list as it comes. A failing
// script under Run Auto is reported once; later failures go to the output pane
// and standard error and are counted in the status. A step that fails
// outside the script's run (no script set, one not mapped or unreadable) is
// reported once and ends Run Auto, before a data set is taken; each Step reports
// it again until the script is changed.
//
// The end of the walk looks the same however it was reached (Run Auto, or Step
// after the last data set): the scan pane reads "Scan N done", Step, Run Auto and
// Pause are off (nothing is left to scan, run or set back) and Rewind starts anew.
// Pause is on only while Run Auto or a step runs, or a walk is under way.
//
// Properties: a click in the window (and command 40425) shows the scan's rows in
// the property window: the scan node's name, description, folder and script,
// read-only, and the view's brushes, which an edit there writes into the scan
// node's view state ("CVantroOHLCvView"): "Globals"/"GraphForm" "IBGBrush" and
// "OBGBrush", shared with the stack's charts and painted behind the result list
// and the heading when switched on, and "Brushes" with the six summary brushes.
// Stored brushes are kept when the view opens; missing ones get their defaults.
//
// Ownership: the view owns its document, its chart object (one reference), the
// stack and the stack's charts; the workspace owns the nodes.
// Threads: user-interface thread. "No value": scan position -1, no selected row.
#include "CVantroView.h"
#include "CWSAdvisorScanDoc.h"
#include "VantrodeskCodes.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CQelpropertiesWnd;
class ChartCtrl;
class GraphCStack;
class GraphDSeries;
class GraphObject;
class QLabel;
class QMenu;
class QStatusBar;
class QTableWidget;
class VantroMgr;
struct ExpertAdvisorEnd;

class CWSAdvisorScanView : public QWidget, public CVantroView
{
    Q_OBJECT
public:
    explicit CWSAdvisorScanView(VantroMgr* workspace, QWidget* parent = nullptr);
    ~CWSAdvisorScanView() override;

    // Opens the document ("%i:%i") and runs the first update; false when the
    // document could not be opened (reported). A scan whose folder is gone from its
    // attached store opens no window: the walk's refusal is reported once.
    bool OpenDocument(const QString& path);
    // The first update on an already bound document node (tests bind directly).
    void OnInitialUpdate();

    static int OpenViewCount();
    static CWSAdvisorScanView* ActiveView();

    // CVantroView
    VantroTemplate Kind() const override { return VantroTemplate::Scan; }
    bool Shows(WPARAM wParam, LPARAM lParam) const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    QString CommandText(int id) const override;
    bool HoldsWorkspaceChanges() const override { return m_doc.IsModified(); }
    QTableView* PrintedList() const override;
    void WorkspaceSaved() override { m_doc.SetModifiedFlag(false); }
    bool OnCommandEdit(int id, const QString& text) override;
    QWidget* Widget() override { return this; }
    // The dock no longer shows the scan's page; the scan's page (OnScanViewProperties).
    void DropPages() override;
    void ShowOwnPage() override { OnScanViewProperties(); }

    CWSAdvisorScanDoc& Doc() { return m_doc; }
    GraphCStack& Stack() { return *m_stack; }

    // Commands.
    void OnBtnEAdvisorStep();
    void OnRunAuto();
    void OnBtnEAdvisorPause();
    void OnBtnEAdvisorRewind();
    void OnDataPeriod(int unit);   // 1 Year .. 5 Day
    // The look-back edit: an integer literal (C rules: 0x.., 0..); 1..99 taken.
    bool SetLookBack(const QString& text);
    // The reference date: a day after today, today or null is 0.0 ("Today"). The
    // script reads it as the stack's operative date (QzScanner.DATE); the bars it
    // sees are not cut there, every stored bar stays in the scanned set.
    void SetScanDATE(double date);
    double ScanDATE() const { return m_scanDate; }
    void OnStockChartView();
    // The active scan view's script and folder (a store or map item's path).
    void OnAppSetScanPythonScript(const QString& scriptPath);
    void OnAppSetScanDataset(const QString& folderPath);
    // A dropped ".pys"/".pyw" path of the Python Experts pane.
    void OnDropScript(const QString& scriptPath);
    // Shows the view's list in the property window unless it shows it already.
    void OnScanViewProperties();
    // Edits of the view's property list (sink SNK_Properties); 0 for another list.
    int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);
    const QUuid& PropertiesGuid() const { return m_guid; }
    // The view state's brush item of that key ("IBGBrush", "BrushBuy", ...; void: none).
    DovraField BrushItem(const QString& key) const;

    // State (the status panes and the tests read it).
    int ScanPosition() const { return m_position; }
    int ScannedCount() const { return m_scanned; }
    int SelectedCount() const { return m_selected; }
    int FailedCount() const { return m_failed; }
    bool IsAutoRunning() const { return m_auto; }
    // A step runs, waits for another script's run to end, or was asked for after one.
    bool IsStepping() const { return m_running || m_stepWanted || m_stepsAsked > 0; }
    QString StatusText() const { return m_status; }
    int PeriodUnits() const { return m_periodUnits; }
    int LookBack() const { return m_lookBack; }
    int RunCount() const { return m_runCount; }
    QTableWidget* ResultList() const { return m_list; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    void SelectRow(int row);
    // The stock codes of the listed rows, in order.
    QStringList ListedCodes() const;
    // Asks for the open of a generated chart (workspace, node position); the
    // default posts WM_APP_VIEWSCANCHART to the application.
    std::function<void(VantroMgr*, Qelpos)> openScanChart;

    int On_ChartCtrl(DovraField* field, WPARAM wParam, LPARAM lParam);

    // The popup a right-click at a point of the view shows (a result row: its chart;
    // elsewhere: Step, Pause, Run Auto), each entry enabled as its command is.
    QMenu* ContextMenuAt(const QPoint& at);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct ScanDSeries {
        QString tag;
        GraphDSeries* series = nullptr;
        int column = -1;
    };
    struct ScanChart {
        QString name;
        ChartCtrl* chart = nullptr;
        int column = -1;
        std::vector<ScanDSeries> series;
    };
    struct ScanResult {
        QString code;
        QString path;
    };
    enum Pending : unsigned { PendPause = 1, PendRewind = 2, PendFolder = 4, PendScript = 8 };

    void loadViewState();
    void saveLayoutPeriodUnits(bool reset);
    void resetScanStack();
    void nullifyListCntrl();
    void stockScanUpdate();
    void recordCharts();
    // Whether the walk can give a step; says why not (the status line, or the
    // walk's own refusal reported).
    bool canStep();
    // One step: the next data set and the script's run on it.
    void takeStep();
    void onRunEnded(const ExpertAdvisorEnd& end);
    void applyPending();
    void continueAuto();
    void updateStatus();
    void updateHeading();
    void pause();
    void rewind();
    void setFolder(const QString& folder);
    ChartCtrl* createChartCtrl(const QString& keyword);
    int insertColumn(const QString& title);
    void fillProperties(CQelpropertiesWnd& wnd);
    // Rebuilds the list when the property window shows it (the node changed).
    void refreshProperties();
    void applyBrushes();

    VantroMgr* m_workspace;
    CWSAdvisorScanDoc m_doc;
    GraphObject* m_object = nullptr;
    GraphCStack* m_stack = nullptr;
    DovraField m_viewState;
    QUuid m_guid;
    // The brushes bound to the view state: the two backgrounds, then the six
    // summary brushes, in the order of the view's brush table.
    DovraData m_brushes[8];
    DovraField m_chartLayout{QStringLiteral("ChartLayout")};
    unsigned m_chartSink = 0;
    unsigned m_axisSink = 0;
    unsigned m_nextId = 20003;
    ChartCtrl* m_priceChart = nullptr;
    QLabel* m_heading = nullptr;
    QTableWidget* m_list = nullptr;
    std::unique_ptr<QMenu> m_contextMenu;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPane = nullptr;
    QLabel* m_selPane = nullptr;
    QLabel* m_scanPane = nullptr;
    QString m_folder;
    QByteArray m_script;
    QString m_scriptFile;   // the file m_script was read from
    QString m_status;
    int m_periodUnits = 5;
    int m_lookBack = 6;
    double m_scanDate = 0.0;
    int m_position = -1;
    int m_scanned = 0;
    int m_selected = 0;
    int m_failed = 0;
    int m_runCount = 0;
    int m_commentsColumn = 1;
    bool m_auto = false;
    bool m_running = false;
    bool m_walkEnded = false;   // the walk took every data set of the folder ("Scan N done")
    bool m_autoQueued = false;
    bool m_stepWanted = false;   // a step waits for another script's run to end
    int m_stepsAsked = 0;        // Steps given while a step ran, each taken after it
    unsigned m_pending = 0;
    QString m_pendingFolder;
    QString m_pendingScript;
    QElapsedTimer m_slice;
    std::vector<ScanChart> m_charts;
    std::vector<ScanResult> m_results;
};

// The scan template's factory: opens a scan view on "%i:%i" of the workspace.
QWidget* Scan_OpenScanView(VantroMgr* workspace, const QString& path);
