/*
 * Serves the store panes with what they share beyond the tree: finding an item's store node,
 * answering peer requests, keeping a property list in step with the store, file dialog requests
 * and monitors. A property list is known by its index, which leads to a GUID and to the position
 * of the item shown. Store changes reach OnStoreChanged, which drops the list at once or queues
 * one refill. Monitor reports come back through the runner's callback, and AskMonitorReport puts
 * their files to the user one by one, keeping what was left unasked per slot.
 */
#include "WSDataStorePane.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DStoreRequests.h"
#include "DovrauiClipboard.h"
#include "MonitorLedger.h"
#include "MonitorSettings.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <optional>

const Qelp_MSGMAP* WSDataStorePane::QelpeerMsgMap()
{
    // Built once, on the first call, and chained to the event-set map, so requests not listed here
    // can still be found there.
    static const Qelp_MSGMAP map(EventSetMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsREQ", &WSDataStorePane::On_DStoreStockDetailsREQ),
        Qelp_MSGMAP::Request("BCastDStoreCmd", &WSDataStorePane::On_BCastDStoreCmd),
    });
    return &map;
}

const Qelp_SNKMAP* WSDataStorePane::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &WSDataStorePane::On_VantroProperties),
    });
    return &map;
}

WSDataStorePane::WSDataStorePane(const WSDataStoreName& name, int propLists, QWidget* parent)
    : CWSExplorerView(parent), m_name(name), m_listGuids(size_t(propLists)), m_listShown(size_t(propLists), 0)
{
    // Each pane makes its own GUIDs, so ShownList and BeginPropList can tell its lists from those
    // of another pane of the same class.
    for (QUuid& g : m_listGuids)
        g = QUuid::createUuid();
    m_cbFormat = Vantro_RegisterClipboardFormat(QStringLiteral("ZAZezozCBFormat"));
}

WSDataStorePane::~WSDataStorePane()
{
    // The runner holds a reference to this pane and a callback into it, so it goes first, while
    // the pane's members still exist.
    m_monitors.reset();
}

// ---- items ------------------------------------------------------------------------------

DovraField WSDataStorePane::StoreNode(QTreeWidgetItem* item) const
{
    VantroMgr* mgr = StoreMgr();
    // A position means something only in the store it came from. While the tree is bound to
    // another manager than the pane's, the item counts as having no node.
    if (!item || !mgr || TreeCtrl()->GetVantroMgr() != mgr)
        return DovraField();
    const Qelpos pos = TreeCtrl()->GetItemQelpos(item);
    // The position may belong to an item deleted meanwhile; IsField is asked before it is turned
    // into an object, and a stale one gives a void field.
    return mgr->IsField(pos) ? mgr->Qelpos2Object(pos) : DovraField();
}

DovraField WSDataStorePane::SelectedNode() const
{
    return StoreNode(TreeCtrl()->IsConnected() ? TreeCtrl()->GetSelectedItem() : nullptr);
}

// ---- peer requests -------------------------------------------------------------------------

int WSDataStorePane::On_DStoreStockDetailsREQ(QelpeerMsg* msg)
{
    // The store belongs to the user-interface thread. A call on another thread returns with the
    // context swap, and only a call on the right thread gets to the store below.
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(Host() ? Host()->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    VantroMgr* mgr = StoreMgr();
    // Without a store the request is still answered, with a void root.
    return DStore_AnswerStockDetails(*this, msg, mgr ? mgr->GetRoot() : DovraField(),
                                     Module("On_DStoreStockDetailsREQ"));
}

int WSDataStorePane::On_BCastDStoreCmd(QelpeerMsg* msg)
{
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(Host() ? Host()->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    // No store command is defined: the request is only read.
    return DStore_TakeStoreCommand(*this, msg, Module("On_BCastDStoreCmd"));
}

// ---- property lists -------------------------------------------------------------------------

bool WSDataStorePane::BeginPropList(int list, Qelpos pos)
{
    // True tells the caller to fill the list now. False means there is no property window, or this
    // list already shows the item at pos, so clicking the same item twice does not build it again.
    // list must be below the propLists given to the constructor.
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return false;
    const QUuid& guid = m_listGuids[size_t(list)];
    if (wnd->IsPropList(guid) && wnd->GetPropListOwner() == this && m_listShown[size_t(list)] == pos)
        return false;
    CQelpropertiesWnd::CreatePropList(wnd, this, guid, SNK_Properties);
    // Remembered as a position, not an object, so ShownItem can later find out whether the item
    // still exists.
    m_listShown[size_t(list)] = pos;
    return true;
}

int WSDataStorePane::ShownList() const
{
    const CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    // The window is shared: when another owner's list is in it, none of this pane's lists counts
    // as shown and the result is -1.
    if (!wnd || wnd->GetPropListOwner() != this)
        return -1;
    for (size_t list = 0; list < m_listGuids.size(); ++list)
        if (wnd->IsPropList(m_listGuids[list]))
            return int(list);
    return -1;
}

DovraField WSDataStorePane::ShownItem(int list) const
{
    VantroMgr* mgr = StoreMgr();
    const Qelpos pos = m_listShown[size_t(list)];
    // Position 0 stands for a list that shows no item. It and a position no longer in the store
    // both give a void field.
    return pos != 0 && mgr && mgr->IsField(pos) ? mgr->Qelpos2Object(pos) : DovraField();
}

void WSDataStorePane::OnStoreChanged(quint32 message, const DovraField& changed)
{
    CWSExplorerView::OnStoreChanged(message, changed);
    const int list = ShownList();
    if (list < 0 || m_listShown[size_t(list)] == 0)
        return;
    // An item that went takes its list with it at once.
    const DovraField shown = ShownItem(list);
    if (!shown) {
        FollowPropList();
        return;
    }
    // An import announces each data set it wrote once, and announcements come
    // in bursts (a bulk import, a paste): the list is filled again once, after
    // the burst already queued.
    if (!VantroMgr_TriggerConcerns(changed, shown) || m_followQueued)
        return;
    // Set until the queued call runs: of forty triggers arriving in one burst, the first queues a
    // refill and the other thirty-nine return above. With this as context object, Qt drops the
    // call if the pane is destroyed first.
    m_followQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the refill, so a refill that raises does not block later ones, and a
        // change made during it can queue another.
        m_followQueued = false;
        Qelpevent_Guard(Module("FollowPropList"), [this] { FollowPropList(); });
    }, Qt::QueuedConnection);
}

void WSDataStorePane::FollowPropList()
{
    // Asked afresh, because between queueing and running the window may have gone to another owner
    // or the item may have been deleted. In the second case the list is dropped instead of filled.
    const int list = ShownList();
    if (list < 0 || m_listShown[size_t(list)] == 0)
        return;
    const QUuid& guid = m_listGuids[size_t(list)];
    if (const DovraField shown = ShownItem(list))
        CQelpropertiesWnd::RenewDefaultList(guid, [&](CQelpropertiesWnd* wnd) { FillPropList(wnd, list, shown); });
    else
        CQelpropertiesWnd::DropDefaultList(guid);
}

int WSDataStorePane::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    (void)wParam;
    (void)lParam;
    return 0;
}

// ---- exchange files ---------------------------------------------------------------------------

VantroFileRequest WSDataStorePane::ImportRequest()
{
    VantroFileRequest request;
    request.open = true;
    request.title = QStringLiteral("Import Dataset");
    request.defaultExt = QStringLiteral("Vdesk#Dataset");
    request.filter = QStringLiteral("Workspace Dataset import files (.Vdesk#Dataset)|*.Vdesk#Dataset|"
                                    "Workspace Dataset import files (.Vdesk#Shades)|*.Vdesk#Shades|All Files (*.*)|*.*||");
    return request;
}

VantroFileRequest WSDataStorePane::ExportRequest(Exchange what)
{
    VantroFileRequest request;
    // A file to write: the save form, which asks before replacing one.
    request.open = false;
    request.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    switch (what) {
    case Exchange::Shades:
        request.title = QStringLiteral("Export Shades dataset");
        request.defaultExt = QStringLiteral("Vdesk#Shades");
        request.filter = QStringLiteral("Workspace Shades Export Files (.Vdesk#Shades)|*.Vdesk#Shades|All Files (*.*)|*.*||");
        break;
    case Exchange::ShadeSet:
        request.title = QStringLiteral("Export Shadeset");
        request.defaultExt = QStringLiteral("Vdesk#Shadeset");
        request.filter = QStringLiteral("Workspace Dataset Export Files (.Vdesk#Shadeset)|*.Vdesk#Shadeset|All Files (*.*)|*.*||");
        break;
    case Exchange::DataSet:
        request.title = QStringLiteral("Export Dataset");
        request.defaultExt = QStringLiteral("Vdesk#Dataset");
        request.filter = QStringLiteral("Workspace Dataset Export Files (.Vdesk#Dataset)|*.Vdesk#Dataset|All Files (*.*)|*.*||");
        break;
    }
    return request;
}

bool WSDataStorePane::ChooseExchangeFile(const VantroFileRequest& request, QString& path)
{
    // False for a cancelled dialog and also for an empty path, so a caller that gets true has a
    // name to work with.
    return Vantro_FileDialog(request, path, this) && !path.isEmpty();
}

// ---- monitors -------------------------------------------------------------------------------------

void WSDataStorePane::EnableMonitors()
{
    // Until this has run there is no runner: StartMonitor then returns false and Monitor does
    // nothing.
    m_monitors = std::make_unique<MonitorRunner>(*this, [this](int slot, const MonitorReport& report) {
        OnMonitorReport(slot, report);
    });
}

bool WSDataStorePane::StartMonitor(int slot, const QString& pumpName, MonitorWorkerSetup setup,
                                   const std::function<DovraField(int job)>& group)
{
    // setup is taken by value because its jobs are completed here. Each gets the ledger folder
    // that belongs to the store's file name and learns whether the store is read-only. job index i
    // also selects the group whose entries are moved, and the store is marked modified only if a
    // move reports a change.
    if (VantroMgr* mgr = StoreMgr()) {
        for (size_t i = 0; i < setup.jobs.size(); ++i) {
            MonitorJob& job = setup.jobs[i];
            job.ledgerFolder = MonitorLedgerFolder(mgr->GetFilename());
            job.ledgerReadOnly = !mgr->ReadOnlyReason().isEmpty();
            if (MonitorMoveEntries(group(int(i)), job))
                mgr->SetModified();
        }
    }
    return m_monitors && m_monitors->Start(slot, pumpName, setup);
}

void WSDataStorePane::Monitor(int slot, bool start)
{
    (void)start;
    if (m_monitors)
        m_monitors->Stop(slot);
}

void WSDataStorePane::StartMonitors()
{
    for (int slot = 0; slot < MonitorRunner::kMonitorSlots; ++slot)
        Monitor(slot, true);
}

void WSDataStorePane::StopMonitors()
{
    for (int slot = 0; slot < MonitorRunner::kMonitorSlots; ++slot)
        Monitor(slot, false);
}

void WSDataStorePane::OnMonitorReport(int slot, const MonitorReport& report)
{
    (void)slot;
    (void)report;
}

void WSDataStorePane::CaptureMonitorReport(const QString& module, const QString& abandoned,
                                           const std::function<void()>& body)
{
    // An event raised by body is captured here under the module's name and given the abandoned
    // text as advice, so the user learns what was not done.
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, body);
    if (failed)
        failed->Advice(abandoned).Cancel(true);
}

int WSDataStorePane::AskMonitorImport(const QString& question, const QString& file)
{
    return Vantro_MessageBox(question, file, MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
}

void WSDataStorePane::ForgetUnasked(int slot)
{
    // A slot outside the range is ignored. Clearing drops what AskMonitorReport remembered for
    // this slot from earlier reports.
    if (slot >= 0 && slot < MonitorRunner::kMonitorSlots)
        m_unasked[size_t(slot)].Clear();
}

void WSDataStorePane::AskMonitorReport(int slot, const MonitorReport& report, const MonitorAsk& ask)
{
    if (slot < 0 || slot >= MonitorRunner::kMonitorSlots)
        return;
    // Kept by reference in the pane, so what is recorded for this slot here is still known when
    // its next report arrives.
    MonitorUnasked& unasked = m_unasked[size_t(slot)];
    const auto& items = report.items;
    for (size_t i = 0; i < items.size(); ++i) {
        const MonitorReport::Item& item = items[i];
        const DovraField group = ask.group(item.job);
        if (!group || !StoreMgr())
            continue;   // the store, or the job's market, went since the monitor started
        // The restart point is worked out from the stored one and written before the question
        // appears, so it is already in the store while the message box waits.
        const MonitorRestart stored = MonitorGroupRestart(MonitorReadGroup(group, QString()));
        if (MonitorWriteRestart(group, unasked.Asking(stored, report, i)))
            StoreMgr()->SetModified();
        const int answer = AskMonitorImport(ask.question(item.job), item.file.path);
        // Cancel ends the whole report, No only this file. With three files and the answers Yes,
        // No, Cancel, the first is imported, the second passed over, and Cancelled is told index
        // 2. A Cancel at the first file leaves the other two unasked.
        if (answer == IDCANCEL) {
            unasked.Cancelled(report, i);
            return;
        }
        // The store is looked up again because it may have been released while the question was
        // open.
        if (answer == IDYES && StoreMgr())
            ask.import(item.job, item.file);
    }
}
