#pragma once
// WSDataStorePane: the base of the data-store panes (the personal, product, SQL
// and web stores): panes over a store of folders, price data sets and markup
// sets. What they share is here once: the texts named after the kind (derived
// from its word and store name), the tree item's store node, the peer requests
// every store with a stock tree answers (stock details, the broadcast store
// command), the property lists a pane keeps (one identifier each, the item
// shown; an item's list shows the item as the store holds it now: refilled
// once for the store's announcements that arrive together at, below or above
// it, emptied once the item went), the exchange-file chooser requests, the
// store clipboard format and the download-folder monitors with the user's
// question per watched file.
//
// Ownership: as CWSExplorerView; the pane also owns its monitor runner, which a
// kind destroys (StopMonitorRunner) before the store goes. Threads: user-
// interface thread only; the peer requests re-deliver themselves there. "No
// value": a void DovraField for "no item", a null StoreMgr() for "no store", a
// null Monitors() for a kind without monitors.
#include "CWSExplorerView.h"
#include "DovrauiPromptCore.h"
#include "MonitorRunner.h"

#include <QString>
#include <QUuid>
#include <array>
#include <functional>
#include <memory>
#include <vector>

// The names of one data-store kind; every text naming the kind derives from them.
struct WSDataStoreName {
    QString word;        // the store's word: "ZAZezoz", "ZQStore", "DEDuviv", "WDStore"
    QString storeName;   // names the store in refusals: "Personnel Data Store"
    QString className;   // module prefix of reports: "CZAZezozView"

    // "<className>::<member>"
    QString Module(const QString& member) const { return className + QStringLiteral("::") + member; }
    // The root attribute a store of the kind carries: "$<word>".
    QString Marker() const { return QStringLiteral("$") + word; }
    // The pane's title over a store file's base name: "<word> View - <base>".
    QString Caption(const QString& baseName) const { return QStringLiteral("%1 View - %2").arg(word, baseName); }
    // RefreshView's refusal of a root without the marker.
    QString EntryPointRefusal() const
    {
        return QStringLiteral("Cannot isolate %1 entry point in nominated file").arg(word);
    }
    // New and Open on a pane that holds a store already.
    QString HeldRefusal() const { return QStringLiteral("Previously opened %1 exists").arg(storeName); }
    // New and Open of a store the workspace lists already.
    QString ListedRefusal() const { return QStringLiteral("%1 previously opened").arg(storeName); }
    // Open of a file whose root lacks the marker.
    QString InvalidFileRefusal() const { return QStringLiteral("Invalid or corrupted %1 file").arg(storeName); }
};

class WSDataStorePane : public CWSExplorerView
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
    QELP_DECLARE_SNKMAP()
public:
    // A pane of the kind named `name` keeping `propLists` property lists.
    WSDataStorePane(const WSDataStoreName& name, int propLists, QWidget* parent = nullptr);
    ~WSDataStorePane() override;

    const WSDataStoreName& StoreName() const { return m_name; }
    QString Module(const char* member) const { return m_name.Module(QString::fromLatin1(member)); }

    // ---- items
    // The store the tree shows (null: none). A kind holding its manager elsewhere answers it.
    virtual VantroMgr* StoreMgr() const { return m_pVantroMgr; }
    // The node of an item when the tree shows the store and the item is a field of it; void otherwise.
    DovraField StoreNode(QTreeWidgetItem* item) const;
    DovraField SelectedNode() const;

    // ---- peer requests (entered on any thread; they run on the user-interface thread),
    // answered as DStoreRequests.h says. The message map binds both; a kind that
    // answers neither chains its own map to the event-set map instead.
    // A stock-details request: the first data set matching the requested code.
    virtual int On_DStoreStockDetailsREQ(QelpeerMsg* msg);
    // A broadcast store command: taken and walked, nothing is done with it.
    virtual int On_BCastDStoreCmd(QelpeerMsg* msg);

    // ---- property lists (the one property window)
    const QUuid& ListGuid(int list) const { return m_listGuids[size_t(list)]; }
    // Sink 3057: an edit in the property window (0: not this pane's).
    virtual int On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam);

    // ---- download-folder monitors (none unless the kind enables them)
    MonitorRunner* Monitors() const { return m_monitors.get(); }
    // Starts (or, for a stop request or a monitor switched off, stops) one monitor.
    virtual void Monitor(int slot, bool start);
    void StartMonitors();
    void StopMonitors();
    // A worker's report, on the user-interface thread, one after another.
    virtual void OnMonitorReport(int slot, const MonitorReport& report);

protected:
    // Starts the list for the item at `pos` in the property window: false when
    // nothing was started (no window, or the list shows that item already).
    // Position 0 names the store's own list, which is not refilled while shown.
    bool BeginPropList(int list, Qelpos pos);
    // Adds the rows of `list` for the item `node` (void for the store's own
    // list); a kind that keeps lists adds its rows here and nowhere else.
    virtual void FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node)
    {
        (void)wnd, (void)list, (void)node;
    }
    // The store announced a change: the item list shown follows it.
    void OnStoreChanged(quint32 message, const DovraField& changed) override;
    // The item the list was last started for.
    Qelpos ShownPropListPos(int list) const { return m_listShown[size_t(list)]; }

    // The exchange files: what Import asks for, and what Export asks for an item.
    enum class Exchange { DataSet, ShadeSet, Shades };
    static VantroFileRequest ImportRequest();
    static VantroFileRequest ExportRequest(Exchange what);
    // Export's file for an item: the shades' own form (Export Shades), a shade set's, or a data set's.
    static Exchange ExchangeOf(bool shadesOwn, bool shadeSet)
    {
        return shadesOwn ? Exchange::Shades : shadeSet ? Exchange::ShadeSet : Exchange::DataSet;
    }
    // Asks for an exchange file: false when the user chose none.
    bool ChooseExchangeFile(const VantroFileRequest& request, QString& path);
    // The clipboard format of store items (copied between store panes of any kind).
    UINT ClipboardFormat() const { return m_cbFormat; }

    // Gives the pane its monitor runner; reports go to OnMonitorReport.
    void EnableMonitors();
    // Starts the slot's worker (MonitorRunner::Start) with its jobs' entries
    // kept in ledgers beside the store, read only where another process writes
    // it; entries an older version kept in a job's group (`group`) move there.
    bool StartMonitor(int slot, const QString& pumpName, MonitorWorkerSetup setup,
                      const std::function<DovraField(int job)>& group);
    // The workers go before the store they report on: a kind calls this first in its destructor.
    void StopMonitorRunner() { m_monitors.reset(); }
    // Handles a report under `module`'s error capture; a failure is reported
    // with `abandoned` as its advice and ends the report.
    static void CaptureMonitorReport(const QString& module, const QString& abandoned, const std::function<void()>& body);
    // The question for a watched file (Yes imports, No skips, Cancel ends the report).
    static int AskMonitorImport(const QString& question, const QString& file);
    // What a kind's report handler knows of one job of its monitor.
    struct MonitorAsk {
        std::function<DovraField(int job)> group;   // its settings group (void: the file is passed over)
        std::function<QString(int job)> question;
        std::function<void(int job, const MonitorFind& file)> import;   // after Yes
    };
    // Asks about the report's files in order. Before each question the file's
    // job's restart point goes into its group (MonitorUnasked::Asking); Cancel
    // ends the report and leaves its later files to be offered after a restart.
    void AskMonitorReport(int slot, const MonitorReport& report, const MonitorAsk& ask);
    // Forgets what Cancel left unasked in the slot's reports: its worker starts or stops.
    void ForgetUnasked(int slot);

private:
    // The list of this pane the property window shows (-1: none).
    int ShownList() const;
    // The item a list was started for, void once it left the store (and for the store's own list).
    DovraField ShownItem(int list) const;
    // Refills the item list shown, or empties it when its item went.
    void FollowPropList();

    WSDataStoreName m_name;
    std::vector<QUuid> m_listGuids;
    std::vector<Qelpos> m_listShown;
    UINT m_cbFormat = 0;
    std::unique_ptr<MonitorRunner> m_monitors;
    std::array<MonitorUnasked, MonitorRunner::kMonitorSlots> m_unasked;
    bool m_followQueued = false;
};
