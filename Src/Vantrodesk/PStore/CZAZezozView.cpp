/*
 * Implements a dockable pane that shows one data store file as a tree and offers commands,
 * property lists and download-folder monitors for it. New, Open and Restore obtain a VantroMgr,
 * check it and hand it to the pane; the handlers then work on m_pVantroMgr and mostly on the
 * selected node. The menu table supplies ids and texts, while BuildCommands gives the ids their
 * bodies and enable tests. Monitors start after an opened store has been bound to the tree, and
 * their reports lead to a question and an import dialog. At load time the file registers the pane
 * kind with its texts, ids and factory.
 */
#include "CZAZezozView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "MonitorSettings.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSDialogs.h"
#include "WSPaneKind.h"
#include "WSNames.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"

#include <QFileInfo>
#include <QMenu>

namespace {

// The kind's names; its refusals and reports are named from them.
const WSDataStoreName kName{.word = QStringLiteral("ZAZezoz"), .storeName = QStringLiteral("Personnel Data Store"),
                            .className = QStringLiteral("CZAZezozView")};
// Built from kName, so it has to stay below it: objects at namespace scope in one source file are
// initialised in the order of their definitions.
const QString kModule = kName.className + QStringLiteral("::");

// Ends the calling method by throwing, so code after a check that calls it runs just when the
// check passed. A path, if given, becomes the first message line and the reason the second;
// callers pass an empty path when the refusal is about the pane rather than a file.
[[noreturn]] void Refuse(const QString& module, const QString& path, const QString& message)
{
    Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    e.Module_(module);
    if (!path.isEmpty())
        e.Message(path);
    e.Message(message).Throw();
}

// Popups of menu 311, in PopupIndexFor order.
enum Popup { P_Root, P_Folder, P_DataSets, P_ShadeSets, P_EventSets, P_TimeSets, P_TradeSets, P_Misc };

// The texts and the import dialog kind that belong to one monitor slot. OnMonitorReport and
// Monitor convert the strings with fromLatin1, so they have to stay within Latin-1.
struct MonitorText {
    const char* question;
    WSDialogs::MonitorImport import;
    const char* scanAdvice;   // a download folder that cannot be read ends the monitor
    const char* abandoned;    // added to every error of the report handler
};
// Indexed by slot in parallel with kPStoreMonitors, which holds the pump name, rule and format. A
// row's position therefore has to match there: slot 1, for example, is the merge in both the
// question and the import it opens. A new monitor needs a row in both tables.
const MonitorText kMonitorTexts[] = {
    {.question = "New End-of-Day OHLCv file found in download directory.\nDo you wish to parse and update this file "
                 "now?\nNOTES: Otherwise, it may be manually parsed into ZAZezoz later.",
     .import = WSDialogs::MonitorImport::BulkEoD,
     .scanAdvice = "Automatic EOD update sequences abandoned until manually restarted",
     .abandoned = "Bulk End-of-Day OHLCv sequence abandoned"},
    {.question = "New ZAZezoz file found in download directory.\nDo you wish to scan and merge OHLCv data from this "
                 "file now?\nNOTES: Otherwise, it may be manually parsed into ZAZezoz later.",
     .import = WSDialogs::MonitorImport::Merge,
     .scanAdvice = "Automatic ZAZezoz merge sequences abandoned until manually restarted",
     .abandoned = "Bulk ZAZezoz merge abandoned"},
    {.question = "New Y2Date Shorts file found in download directory.\nDo you wish to parse and update this file "
                 "now?\nNOTES: Otherwise, it may be manually parsed into ZAZezoz later.",
     .import = WSDialogs::MonitorImport::Shorts,
     .scanAdvice = "Automatic Shorts update sequences abandoned until manually restarted",
     .abandoned = "Bulk Y2Date Shorts sequence abandoned"},
};

} // namespace

static_assert(kPStoreMonitors.size() == size_t(MonitorRunner::kMonitorSlots), "one runner slot per monitor");

CZAZezozView::CZAZezozView(QWidget* parent) : WSDataStorePane(kName, PL_Count, parent)
{
    CVantroTreeCtrl* tree = TreeCtrl();
    tree->GetListVantroFilters() = QStringList{PStoreKey::Folder, PStoreKey::DataSet, PStoreKey::ShadeSet,
                                               PStoreKey::EventSet, PStoreKey::TimeSet, PStoreKey::Root,
                                               PStoreKey::TradeSet};
    tree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) { return EndLabelEdit(item, text); });
    // The menu holds ids and texts alone. BuildCommands below gives the ids their handlers and
    // enable tests, so a new menu entry needs a line in both places.
    m_contextMenu = VantroMenu_Build(ContextMenuTable(), this, this);
    EnableMonitors();
    BuildCommands();
}

// The runner is stopped here, before the members of this class and its base are destroyed, while
// OnMonitorReport still has a whole pane to work on.
CZAZezozView::~CZAZezozView()
{
    StopMonitorRunner();
}

// ---- the store --------------------------------------------------------------------

void CZAZezozView::OpenChecked(const QString& path, const QString& module, bool restore)
{
    // The writer lock first: a store another program writes is refused before
    // it is read, so neither side's saves are lost and no monitor starts here.
    std::unique_ptr<VantroMgr> mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeOpen, module, kName.storeName);
    // The marker first: a file of another kind is refused before anything is
    // declared in it, registered or later saved.
    if (!mgr->GetRoot().r_Attr().Exists(PStoreKey::Marker))
        Refuse(module, path, kName.InvalidFileRefusal());
    // A store without this attribute gets it and then counts as changed; NewStoreMgr declares it
    // from the start.
    if (!mgr->GetRoot().r_Attr().Exists(PStoreKey::WSEvent)) {
        mgr->GetRoot().r_Attr().DeclareItem(PStoreKey::WSEvent);
        mgr->SetModified();
    }
    // Up to here the unique_ptr frees the store when a check throws. From here on the pane holds
    // it, and a later failure leaves m_pVantroMgr set, which is what OpenStoreMgr tests when it
    // decides about the path.
    AdoptStoreMgr(mgr.release());
    // An open records the path it used in the store itself and so leaves it modified; a restore
    // leaves the recorded name alone.
    if (!restore) {
        m_pVantroMgr->GetRoot().r_Attr().DeclareItem(PStoreKey::Filename).r_data() = DovraData(path);
        m_pVantroMgr->SetModified();
    }
    // Comes before the monitors because it can still refuse the root by throwing; in that case
    // StartMonitors is not reached.
    RefreshView();
    StartMonitors();
}

// Creates an empty store file and takes it into the pane. Both refusals, for a pane that already
// holds a store and for a path the workspace already lists, come before the file is opened in
// create mode, so neither case touches the disk.
void CZAZezozView::NewStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("NewZQStoreMgr");
    if (m_pVantroMgr)
        Refuse(module, QString(), kName.HeldRefusal());
    if (WS_FindStoreEntry(Workspace(), WSKey::ZAZezoz, path))
        Refuse(module, path, kName.ListedRefusal());
    std::unique_ptr<VantroMgr> mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeCreate, module, kName.storeName);
    mgr->GetRoot().r_name().c_name(QFileInfo(path).completeBaseName());
    mgr->GetRoot().r_Attr().DeclareItem(PStoreKey::Marker);
    mgr->GetRoot().r_Attr().DeclareItem(PStoreKey::WSEvent);
    // Saved while mgr still owns the store: if this fails, the exception leaves m_strFilename and
    // m_pVantroMgr as they were, and the unique_ptr frees the store.
    if (!mgr->Save(nullptr, false))
        ThrowQelpevent();
    m_strFilename = path;
    AdoptStoreMgr(mgr.release());
    // No StartMonitors here, unlike in OpenChecked: OnConfigure starts them once its dialog has
    // been confirmed.
    RefreshView();
}

// Opens a store the workspace does not list yet. A failure before the store is adopted puts the
// old path back; the exception goes on to the caller either way.
void CZAZezozView::OpenStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("OpenZQStoreMgr");
    if (m_pVantroMgr)
        Refuse(module, QString(), kName.HeldRefusal());
    if (WS_FindStoreEntry(Workspace(), WSKey::ZAZezoz, path))
        Refuse(module, path, kName.ListedRefusal());
    const QString previous = m_strFilename;
    // Set before the open because RefreshView, called inside OpenChecked, takes the window title
    // and the path of its refusal from m_strFilename.
    m_strFilename = path;
    try {
        OpenChecked(path, module, false);
    } catch (...) {
        // If the store was adopted and a later step threw, the pane holds that store, so the path
        // has to stay with it.
        if (!m_pVantroMgr)
            m_strFilename = previous;
        throw;
    }
}

void CZAZezozView::RestoreStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("RestoreZQStoreMgr");
    if (m_pVantroMgr)
        Refuse(module, QString(), kName.HeldRefusal());
    const QString resolved = WS_ResolveStoreEntry(Workspace(), path);
    // The reverse of the check in OpenStoreMgr: a restore starts from an entry the workspace
    // already has, and it is looked up by the resolved path, not by the one passed in.
    if (!WS_FindStoreEntry(Workspace(), WSKey::ZAZezoz, resolved))
        Refuse(module, resolved, kName.storeName + QStringLiteral(" does not exist"));
    // The path stays even when the restore fails, so the workspace keeps its entry.
    m_strFilename = resolved;
    OpenChecked(resolved, module, true);
}

void CZAZezozView::RefreshView()
{
    CWSExplorerView::RefreshView();
    // Without a store just the base class part of the refresh runs; title and tree binding need a
    // root.
    if (!m_pVantroMgr)
        return;
    setWindowTitle(kName.Caption(QFileInfo(m_strFilename).completeBaseName()));
    const DovraField root = m_pVantroMgr->GetRoot();
    // Tested on every refresh and not just on opening, so that the tree is not bound to a root
    // that has lost its marker or has position 0.
    if (!root.r_Attr().Exists(PStoreKey::Marker) || root.GetQelpos() == 0)
        Refuse(kModule + QStringLiteral("RefreshView"), m_strFilename, kName.EntryPointRefusal());
    BindTreeToRoot();
}

// ---- monitors --------------------------------------------------------------------

void CZAZezozView::Monitor(int slot, bool start)
{
    // Brings one slot in line with the stored settings. With start set and a job read from the
    // root, the slot runs; every other case falls through to the stop below. A start request for a
    // slot whose settings yield no job therefore stops it.
    MonitorJob job;
    // Only a store that loaded (the marker checked) ever gets a monitor.
    if (start && m_pVantroMgr && PStore_MonitorJob(m_pVantroMgr->GetRoot(), slot, job)) {
        // Returns before ForgetUnasked, so the files a Cancel left unasked stay known to a monitor
        // that goes on running. It also means that changed settings do not reach a running slot;
        // OnConfigure stops the monitors first for that reason.
        if (Monitors()->Running(slot))
            return;
        // The unasked files belong to one run of the monitor, so they are cleared before a new run
        // and again after a stop.
        ForgetUnasked(slot);
        const PStoreMonitorKind& k = kPStoreMonitors[size_t(slot)];
        StartMonitor(slot, QString::fromLatin1(k.pumpName),
                     {.jobs = {job}, .rule = k.rule,
                      .scanAdvice = QString::fromLatin1(kMonitorTexts[size_t(slot)].scanAdvice)},
                     [&](int) { return PStore_MonitorGroup(m_pVantroMgr->GetRoot(), slot); });
        return;
    }
    Monitors()->Stop(slot);
    ForgetUnasked(slot);
}

// Turns one pass of a monitor into questions and imports. CaptureMonitorReport runs the whole body
// and gets the slot's "abandoned" text; inside it a report carrying an error throws first, and
// otherwise AskMonitorReport works through the files with the callbacks given here for the
// settings group, the question and the import.
void CZAZezozView::OnMonitorReport(int slot, const MonitorReport& report)
{
    const QString module = kModule + QStringLiteral("On_BulkUpdateOHLCvEoD");
    const MonitorText& text = kMonitorTexts[size_t(slot)];
    CaptureMonitorReport(module, QString::fromLatin1(text.abandoned), [&] {
        // Thrown inside the capture, so a folder that could not be scanned ends with the same
        // "abandoned" line as an import that failed. A report without an error passes straight on.
        MonitorReport_ThrowError(report, kModule + QStringLiteral("RunBulkEoD"));
        // Looked up at each use rather than kept, since dialogs run between one file and the next;
        // without a store it yields a void field.
        auto root = [this] { return m_pVantroMgr ? m_pVantroMgr->GetRoot() : DovraField(); };
        // One job: the store's own settings group.
        AskMonitorReport(slot, report,
                         {.group = [&](int job) { return job == 0 ? PStore_MonitorGroup(root(), slot) : DovraField(); },
                          .question = [&](int) { return QString::fromLatin1(text.question); },
                          .import =
                              [&](int, const MonitorFind& file) {
                                  const DovraField at = root();
                                  const bool merge = text.import == WSDialogs::MonitorImport::Merge;
                                  PrepareImport(at, !merge);
                                  // Read after PrepareImport, which declares the formats for every
                                  // import but the merge. Slots 0 and 2 thus pass the declared
                                  // field on, and slot 1 passes a void one.
                                  const DovraField formats =
                                      merge ? DovraField() : at.r_Attr().SelectItem(PStoreKey::ImportFormats);
                                  const QString style = QString::fromLatin1(kPStoreMonitors[size_t(slot)].format);
                                  WS_Dialogs().MonitorFileImport(text.import, formats, at, file.path, style,
                                                                 m_pVantroMgr, this);
                              }});
    });
}

// ---- property lists ----------------------------------------------------------------

bool CZAZezozView::ShowPropList(PropList list, QTreeWidgetItem* item)
{
    // False means the list was not filled: there is no store, or BeginPropList saw no need to
    // rebuild. The store list passes position 0 whatever item was clicked, so moving between items
    // does not count as a change for it.
    if (!m_pVantroMgr)
        return false;
    // The store list is never rebuilt while shown; the others when for another item.
    if (!BeginPropList(list, list == PL_Store ? 0 : TreeCtrl()->GetItemQelpos(item)))
        return false;
    FillPropList(CQelpropertiesWnd::GetDefaultWnd(), list, item ? TreeCtrl()->GetItemItem(item) : DovraField());
    return true;
}

void CZAZezozView::FillPropList(CQelpropertiesWnd* wnd, int list, const DovraField& node)
{
    // The store list is made from the path and the size and ignores node, which is why its command
    // may pass a null item. Any list value other than the first two is taken as the shade set
    // list, so a new list needs its own branch.
    const PStorePropList rows = list == PL_Store     ? PStore_StoreProps(m_strFilename, m_pVantroMgr->Sizeof())
                              : list == PL_DataSet   ? PStore_DataSetProps(node)
                                                     : PStore_ShadeSetProps(node);
    // An empty heading means there is nothing to show, and the window gets no group.
    if (rows.heading.isEmpty())
        return;
    CMFCPropertyGridProperty* heading = wnd->AddGroup_HEADING(nullptr, rows.heading, rows.headingDescription);
    for (const PStorePropRow& row : rows.rows)
        wnd->AddGroup(heading, row.value, row.name, row.description);
}

void CZAZezozView::OnTreeClick(QTreeWidgetItem* item)
{
    Qelpevent_Guard(kModule + QStringLiteral("OnNMClick"), [&] {
        if (item)
            TreeCtrl()->SelectItem(item);
        // A click beside the items is treated as a void field. It ends in the default branch like
        // the root, event sets and time sets do, and shows the store's own list. Trade sets share
        // the data set list.
        switch (PStore_KindOf(item ? TreeCtrl()->GetItemItem(item) : DovraField())) {
        case PSKind::Folder: ShowFolderProperties(item); break;
        case PSKind::DataSet:
        case PSKind::TradeSet: ShowPropList(PL_DataSet, item); break;
        case PSKind::ShadeSet: ShowPropList(PL_ShadeSet, item); break;
        default: ShowPropList(PL_Store, item); break;
        }
    });
}

int CZAZezozView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    // A fourth list stops the build here until its ListGuid is added to the call below. The folder
    // list is not part of PL_Count and is named separately.
    static_assert(PL_Count == 3, "every list of the pane is answered");
    return RepaintOnListEdit(wParam, lParam, {ListGuid(0), ListGuid(1), ListGuid(2), FolderListGuid()});
}

// ---- the user interface ------------------------------------------------------------

int CZAZezozView::PopupIndexFor(const DovraField& item)
{
    // The result is an index into the table ContextMenuTable returns, so enum Popup and that table
    // have to keep the same order: a shade set gives P_ShadeSets, which is 3, the entry titled
    // "ShadeSets(3)". The default takes trade sets and any kind without a popup of its own.
    switch (PStore_KindOf(item)) {
    case PSKind::None: return P_Misc;
    case PSKind::Root: return P_Root;
    case PSKind::Folder: return P_Folder;
    case PSKind::DataSet: return P_DataSets;
    case PSKind::ShadeSet: return P_ShadeSets;
    case PSKind::EventSet: return P_EventSets;
    case PSKind::TimeSet: return P_TimeSets;
    default: return P_TradeSets;
    }
}

// Builds the popups as nested items: a heading has id 0 and a list of children, a command has an
// id and no children, and an empty item separates. Whether a command is enabled is not decided
// here but by the tests in BuildCommands, so the same id behaves alike in every popup that shows
// it.
std::vector<VantroMenuItem> CZAZezozView::ContextMenuTable()
{
    using namespace PStoreCmd;
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    const VantroMenuItem clip[] = {item(Cut, "Cut"), item(Copy, "Copy"), item(Paste, "Paste")};
    const VantroMenuItem removeRename[] = {item(Remove, "Remove"), item(ID_WSPANE_RENAME, "Rename")};
    // Trade sets are offered in the folder popup but not in the root's, hence the flag.
    auto newDataSet = [&](bool trades) {
        VantroMenuItem m{0, QStringLiteral("New Data Set"), {item(OHLCvNew, "OHLCv"), item(EventSetNew, "Events"),
                                                             item(ShadeSetNew, "Shades"), item(TimeSetNew, "Times")}};
        if (trades)
            m.popup.push_back(item(TradeSetNew, "Trades"));
        return m;
    };
    // Event, time and trade sets have the same popup apart from its title and the edit command.
    auto setPopup = [&](const char* name, int edit, const char* editText) {
        return VantroMenuItem{0, QString::fromLatin1(name), {item(edit, editText), sep, clip[0], clip[1], clip[2], sep,
                                                             removeRename[0], removeRename[1]}};
    };
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(StoreConfig, "Configuration..."), item(ID_WSPANE_SAVE, "&Save"),
            sep, item(ID_WSPANE_DEFRAGMENT, "Defragment "), item(ID_WSPANE_ASSERTVALID, "Assert Valid"), sep,
            item(BulkEoD, "Bulk EoD Update..."), item(BulkShorts, "Bulk Shorts Update..."),
            item(BulkMerge, "Bulk ZAzezoz Merge..."), item(ID_WSPANE_NEWFOLDER, "New Folder"), newDataSet(false), sep,
            clip[2], sep, item(StoreProperties, "Properties")}},
        {0, QStringLiteral("Folder(1)"), {
            item(ID_WSPANE_NEWFOLDER, "New Folder"), newDataSet(true), sep, clip[0], clip[1], clip[2], sep,
            removeRename[0], removeRename[1], sep, item(Import, "Import..."), item(Export, "Export..."), sep,
            item(ID_WSPANE_PROPERTIES, "Properties")}},
        {0, QStringLiteral("DataSets(2)"), {
            item(EditOHLCv, "Edit OHLCv..."), item(ViewDataSet, "View Data Set"), sep, clip[0], clip[1], clip[2], sep,
            removeRename[0], removeRename[1], sep, item(Import, "Import..."), item(Export, "Export..."), sep,
            item(DatasetProperties, "Properties")}},
        {0, QStringLiteral("ShadeSets(3)"), {
            item(EditShades, "Edit Shades..."), sep, clip[0], clip[1], clip[2], sep, removeRename[0], removeRename[1],
            sep, item(ExportShades, "Export..."), sep, item(ShadeProperties, "Properties")}},
        setPopup("EventSets(4)", EditEvents, "Edit Events..."),
        setPopup("TimeSets(5)", EditTimes, "Edit Times..."),
        setPopup("TradesSets(6)", EditTrades, "Edit Trades..."),
        {0, QStringLiteral("Miscellaneous(7)"), {
            item(Release, "Release from Workspace"), item(Remove, "Remove"), sep, item(StoreProperties, "Properties")}},
    };
}

QMenu* CZAZezozView::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    // Selected before the popup opens, because the commands in it work on SelectedNode and not on
    // the item under the mouse.
    if (item)
        TreeCtrl()->SelectItem(item);
    TreeCtrl()->setFocus();
    // A right click beside the items passes a void field and so gets the P_Misc popup, even while
    // some item is still selected.
    m_lastPopup = VantroMenu_SubMenu(m_contextMenu, PopupIndexFor(item ? SelectedNode() : DovraField()));
    Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

// A posted message has room for two integers, so the data set travels as the address of its
// manager and its position in it, from which the field can be found again.
void CZAZezozView::PostViewDataSet(const DovraField& dataset)
{
    Vantro_PostThreadMessage(WM_APP_VIEWDATASET, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)),
                             LPARAM(dataset.GetQelpos()));
}

void CZAZezozView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(kModule + QStringLiteral("OnNMDblclk"), [&] {
        // Takes the selection instead of the item passed in; OnTreeClick has selected an item that
        // was clicked.
        const DovraField node = SelectedNode();
        const PSKind kind = PStore_KindOf(node);
        if (kind != PSKind::DataSet && kind != PSKind::ShadeSet && kind != PSKind::TradeSet)
            return;
        TreeCtrl()->SetBoldItem(TreeCtrl()->GetSelectedItem());
        // A data set is posted for viewing. The other two kinds go out as command ids, which
        // BuildCommands binds to OnEdit, so they pass the same enable test as the menu entry.
        if (kind == PSKind::DataSet)
            PostViewDataSet(node);
        else
            Vantro_PostCommand(this, kind == PSKind::TradeSet ? PStoreCmd::EditTrades : PStoreCmd::EditShades);
    });
}

// Takes over an edited label as the name of the field behind the item. An empty text is turned
// down at once; otherwise the answer to the tree is the guard's result, so a name WS_CheckName
// throws on ends inside the guard with the store unchanged.
bool CZAZezozView::EndLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString module = kModule + QStringLiteral("OnTvnEndLabelEditTree");
    return Qelpevent_Guard(module, [&] {
        WS_CheckName(text, item ? item->text(0) : QString(), module);
        const Qelpos pos = TreeCtrl()->GetItemQelpos(item);
        // The position is tested before it is turned into an object: an item with no field behind
        // it leaves the store as it is.
        if (!m_pVantroMgr || !m_pVantroMgr->IsField(pos))
            return;
        m_pVantroMgr->Qelpos2Object(pos).r_name().c_name(text);
        m_pVantroMgr->SetModified();
        // Comes after the name is set, so anything the trigger reaches reads the new name.
        m_pVantroMgr->TriggerUPDATE(pos);
    });
}

// The common first step of the monitor, single and bulk imports; it needs a loaded store. It
// removes the root's Utils item and, when formats is set, declares the import formats. Callers
// that hand the formats to a dialog have to call this before they select them, while a merge
// passes false and does without.
void CZAZezozView::PrepareImport(const DovraField& target, bool formats)
{
    const DovraField root = m_pVantroMgr->GetRoot();
    root.Delete(PStoreKey::Utils);
    if (formats)
        root.r_Attr().DeclareItem(PStoreKey::ImportFormats);
    target.SetPermissions(4, 0);
}

// The selected item is expanded just when something was created, so that the new child can be
// seen.
void CZAZezozView::OnNewItem(PSKind kind)
{
    QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
    if (PStore_NewItem(m_pVantroMgr, SelectedNode(), kind) && item)
        item->setExpanded(true);
}

void CZAZezozView::OnCopy()
{
    CWaitCursor wait;
    TreeCtrl()->SelectCutItem(nullptr);
    // The selected node is put under a wrapper field, and that wrapper goes to the clipboard.
    // OnPaste asks for the same ClipboardFormat, so both sides have to keep to this shape.
    DovraField clip(QStringLiteral("ZAZezoz"));
    clip.Append(SelectedNode());
    Vantro_Copy2Clipboard(this, ClipboardFormat(), clip);
}

void CZAZezozView::OnPaste()
{
    CWaitCursor wait;
    const DovraField pasted = Vantro_Clipboard2Paste(this, ClipboardFormat());
    // A result of 0 or less counts as nothing pasted and leaves the item as it was.
    if (PStore_Paste(m_pVantroMgr, SelectedNode(), pasted) > 0)
        if (QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem())
            item->setExpanded(true);
}

// Removes a folder through RemoveFolder and a data set directly. Other kinds are left alone, in
// line with the enable test in BuildCommands; widening one of the two without the other has no
// effect.
void CZAZezozView::OnRemove()
{
    QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
    const DovraField node = SelectedNode();
    const PSKind kind = PStore_KindOf(node);
    if (kind == PSKind::Folder) {
        RemoveFolder(item);
        return;
    }
    if (kind != PSKind::DataSet)
        return;
    CWaitCursor wait;
    // Triggered before Drop, while the node can still be identified; after the drop there is no
    // field left to announce.
    m_pVantroMgr->TriggerDELETE(node);
    node.Drop();
    m_pVantroMgr->SetModified();
}

void CZAZezozView::OnImport()
{
    const DovraField node = SelectedNode();
    // A data set is filled from a text file through the parse dialog. Any other node takes in an
    // exchange file, whose contents are added below it.
    if (PStore_KindOf(node) == PSKind::DataSet) {
        PrepareImport(node, true);
        WS_Dialogs().ParseOHLCv(m_pVantroMgr->GetRoot().r_Attr().SelectItem(PStoreKey::ImportFormats), node,
                                m_pVantroMgr, this);
        return;
    }
    QString path;
    // Leaving the file dialog without a choice ends here, before the store is touched.
    if (!ChooseExchangeFile(ImportRequest(), path))
        return;
    CWaitCursor wait;
    if (PStore_ImportExchangeFile(m_pVantroMgr, node, path, kModule + QStringLiteral("OnItemImport")) > 0)
        if (QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem())
            item->setExpanded(true);
}

// Writes the selected node to an exchange file. The format follows from the command used and from
// whether the node is a shade set, and the node's name is the suggested file name. The store is
// just read, so it is not marked as modified.
void CZAZezozView::OnExport(bool shadesOwn)
{
    const DovraField node = SelectedNode();
    VantroFileRequest request = ExportRequest(ExchangeOf(shadesOwn, PStore_KindOf(node) == PSKind::ShadeSet));
    request.fileName = node.GetName();
    QString path;
    if (!ChooseExchangeFile(request, path))
        return;
    CWaitCursor wait;
    // The extension is completed from the same request the dialog was shown with, so a name typed
    // without one matches the chosen format.
    PStore_ExportExchangeFile(node, Vantro_ApplyDefaultExt(path, request.defaultExt));
}

void CZAZezozView::OnConfigure()
{
    const DovraField root = m_pVantroMgr->GetRoot();
    // Declared ahead of the dialog so that it has a field to edit even in a store that was never
    // configured. The store is marked as modified just when the dialog ends with IDOK.
    const DovraField config = root.r_Attr().DeclareItem(PStoreKey::Config, DovraData(qint32(0)));
    if (WS_Dialogs().ZAZezozConfig(config, root.GetName(), this) != IDOK)
        return;
    m_pVantroMgr->SetModified();
    // Stopping comes first because Monitor returns early for a running slot, which would then go
    // on with its old settings.
    StopMonitors();
    StartMonitors();
}

// Runs one of the three bulk imports on the selected container, while the monitors import into the
// root. The merge is handled first since it takes no formats; of the rest, any id but BulkEoD
// counts as shorts.
void CZAZezozView::OnBulk(int id)
{
    const DovraField node = SelectedNode();
    const DovraField root = m_pVantroMgr->GetRoot();
    TreeCtrl()->SetBoldItem(TreeCtrl()->GetSelectedItem());
    if (id == PStoreCmd::BulkMerge) {
        PrepareImport(node, false);
        WS_Dialogs().BulkMerge(node, m_pVantroMgr, this);
        return;
    }
    PrepareImport(node, true);
    const DovraField formats = root.r_Attr().SelectItem(PStoreKey::ImportFormats);
    if (id == PStoreCmd::BulkEoD)
        WS_Dialogs().ParseBulkOHLCv(formats, node, m_pVantroMgr, this);
    else
        WS_Dialogs().ParseBulkShorts(formats, node, m_pVantroMgr, this);
}

void CZAZezozView::OnEdit(int id)
{
    using namespace PStoreCmd;
    const DovraField node = SelectedNode();
    const DovraField parent = node.GetParent();
    TreeCtrl()->SetBoldItem(TreeCtrl()->GetSelectedItem());
    // Starts as a cancel, so an id without a case below changes nothing.
    int result = IDCANCEL;
    switch (id) {
    case EditOHLCv: result = WS_Dialogs().OHLCvSeries(parent, node, m_pVantroMgr, this); break;
    case EditEvents: result = WS_Dialogs().EventSeries(parent, node, this); break;
    case EditTimes: result = WS_Dialogs().Timelines(parent, node, this); break;
    case EditShades: result = WS_Dialogs().Shades(parent, node, this); break;
    case EditTrades: result = WS_Dialogs().TradePositions(parent, node, this); break;
    default: break;
    }
    // The edit dialogs work on the node itself; marking the store and telling the other views is
    // left to this place, and a cancelled dialog skips both.
    if (result == IDOK) {
        m_pVantroMgr->SetModified();
        m_pVantroMgr->TriggerUPDATE(node);
    }
}

void CZAZezozView::BuildCommands()
{
    using namespace PStoreCmd;
    VantroCommandMap& map = CommandMap();
    // Registers a body and an enable test for every id in the list. The test runs when the menu is
    // drawn and again when the command arrives, because a command can also be posted, as by a
    // double click, and the selection may have changed since. The lambdas are stored beyond this
    // function, so they copy what they use.
    auto on = [&](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                  std::function<bool()> enabled) {
        const QString name = kModule + QString::fromLatin1(module);
        for (int id : ids) {
            map.On(UINT(id), [name, body, enabled, id] {
                if (enabled())
                    Qelpevent_Guard(name, [&] { body(id); });
            });
            map.OnUpdate(UINT(id), [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
        }
    };
    auto always = [] { return true; };
    auto store = [this] { return m_pVantroMgr != nullptr; };
    auto kindIs = [this](std::initializer_list<PSKind> kinds) {
        // Copied into a vector because the array behind an initializer_list is gone once the
        // registering statement ends, whereas the test is called much later.
        std::vector<PSKind> list(kinds);
        return [this, list] { return std::find(list.begin(), list.end(), PStore_KindOf(SelectedNode())) != list.end(); };
    };
    auto container = [this] { return PStore_IsContainer(SelectedNode()); };
    auto hasParent = [this] { const DovraField n = SelectedNode(); return n && n.HasParent(); };

    // Enabled without a store too, the state in which a restore that could not open its file
    // leaves the pane.
    on({Release}, "OnRelease", [this](int) { OnRelease(); }, always);
    on({StoreConfig}, "OnFileZQStoreConfigure", [this](int) { OnConfigure(); }, store);
    // The three ids share one handler, and the id passed to the body tells OnBulk which import was
    // meant; the edit commands reach OnEdit the same way.
    on({BulkEoD, BulkShorts, BulkMerge}, "OnImportBulk", [this](int id) { OnBulk(id); }, container);
    on({OHLCvNew}, "OnItemNew", [this](int) { OnNewItem(PSKind::DataSet); }, container);
    on({TradeSetNew}, "OnItemNew", [this](int) { OnNewItem(PSKind::TradeSet); }, container);
    on({EventSetNew}, "OnItemNew", [this](int) { OnNewItem(PSKind::EventSet); }, container);
    on({ShadeSetNew}, "OnItemNew", [this](int) { OnNewItem(PSKind::ShadeSet); }, container);
    on({TimeSetNew}, "OnItemNew", [this](int) { OnNewItem(PSKind::TimeSet); }, container);
    // Shown in the menus but permanently disabled; the empty body is there because a registration
    // needs one.
    on({Cut}, "OnEditCut", [](int) {}, [] { return false; });
    on({Copy}, "OnEditCopy", [this](int) { OnCopy(); }, [this, kindIs] {
        return ClipboardFormat() != 0 && kindIs({PSKind::Folder, PSKind::DataSet, PSKind::EventSet, PSKind::TradeSet,
                                          PSKind::ShadeSet})();
    });
    on({Paste}, "OnEditPaste", [this](int) { OnPaste(); },
       [this, container] { return container() && Vantro_IsClipboardFormatAvailable(ClipboardFormat()); });
    on({Remove}, "OnItemRemove", [this](int) { OnRemove(); }, kindIs({PSKind::Folder, PSKind::DataSet}));
    on({Import}, "OnItemImport", [this](int) { OnImport(); }, hasParent);
    on({Export}, "OnItemExport", [this](int) { OnExport(false); }, hasParent);
    on({ExportShades}, "OnItemExportShades", [this](int) { OnExport(true); }, kindIs({PSKind::ShadeSet}));
    on({EditOHLCv}, "OnEditOHLCv", [this](int id) { OnEdit(id); }, kindIs({PSKind::DataSet}));
    on({EditEvents}, "OnEditEvents", [this](int id) { OnEdit(id); }, kindIs({PSKind::EventSet}));
    on({EditTimes}, "OnEditTimes", [this](int id) { OnEdit(id); }, kindIs({PSKind::TimeSet}));
    on({EditShades}, "OnEditShades", [this](int id) { OnEdit(id); }, kindIs({PSKind::ShadeSet}));
    on({EditTrades}, "OnEditTrades", [this](int id) { OnEdit(id); }, kindIs({PSKind::TradeSet}));
    on({StoreProperties}, "OnStoreProperties", [this](int) { ShowPropList(PL_Store, nullptr); }, store);
    // The item under the mouse (a menu's item), else the selection (keyboard, ribbon).
    auto underMouse = [this] {
        QTreeWidgetItem* item = TreeCtrl()->GetCursorItem();
        return item ? item : TreeCtrl()->GetSelectedItem();
    };
    // Enabled at all times: ShowPropList itself does nothing without a store, and a null item is
    // passed on as a void field.
    on({DatasetProperties}, "OnDatasetProperties", [this, underMouse](int) { ShowPropList(PL_DataSet, underMouse()); },
       always);
    on({ShadeProperties}, "OnShadesetProperties", [this, underMouse](int) { ShowPropList(PL_ShadeSet, underMouse()); },
       always);
    on({ViewDataSet}, "OnViewDataSet", [this](int) {
        const DovraField node = SelectedNode();
        // The command is enabled for any selection, so the kind is tested here before the position
        // is posted as that of a data set.
        if (PStore_KindOf(node) == PSKind::DataSet)
            PostViewDataSet(node);
    }, always);
}

// Describes this pane kind to the shell: commands, menu texts, file filters, messages and a
// factory. It runs while static objects are initialised, before main or as a library is loaded, so
// it must not rely on an application object or a workspace being there.
void PStoreView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::ZAZezoz;
    k.listChild = QStringLiteral("PDS");
    k.ribbonPanel = QStringLiteral("Personnel Datastore");
    k.classLabel = QStringLiteral("ZAZezoz");
    k.captionFormat = QStringLiteral("PDS%1");
    k.slotIds = {221, 222, 223, 224, 225, 226, 227, 228};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_DirHomeIcon;
    k.dropMessage = WM_APP_DROPSTORE_ZAZEZOZ;
    k.newCommand = ID_FILE_NEW_ZAZEZOZ;
    k.attachCommand = ID_FILE_OPEN_ZAZEZOZ;
    k.commandIds = PStoreCmd::kIds;
    k.paneReleaseCommand = PStoreCmd::Release;
    k.defaultExt = QStringLiteral("Vdeskpds");
    k.newFilter = QStringLiteral("Vantrodesk Personnel data space Files (Vdeskpds)|*.Vdeskpds|All Files (*.*)|*.*||");
    // Copies the filter set just above, so the two lines have to stay in this order.
    k.attachFilter = k.newFilter;
    k.newTitle = QStringLiteral("New PDSpace Name");
    k.attachTitle = QStringLiteral("Open PDSpace");
    k.rootMarker = PStoreKey::Marker;
    k.limitMessage = QStringLiteral("Attempt to exceed Personnel Data Store limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Private Data Store Window");
    k.alreadyListedMessage = QStringLiteral("Personnel data space already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewZAZezoz");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenZAZezoz");
    k.dropModule = QStringLiteral("CMainFrame::OnDropZAZezoz");
    k.corruptQuestion = QStringLiteral("Personnel data service has become corrupted, Save changes?");
    k.releaseSaveQuestion = QStringLiteral("Save personnel data store changes?");
    k.releaseQuestion = QStringLiteral(
        "Are you sure you wish to remove this ZAZezoz from the Workspace?\n"
        "Certain charts may may have data dependancies.\n"
        "NOTES: However, it may be re-attached to the Workspace later.");
    // Creates the pane without a parent, so whoever calls the factory takes over the new widget.
    k.factory = [] { return new CZAZezozView; };
    // Has to remain the last step, since a field set after it would change just the local k.
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kPStoreKindRegistered = (PStoreView_RegisterKind(), true);
