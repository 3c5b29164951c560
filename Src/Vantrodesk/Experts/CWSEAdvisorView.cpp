/*
 * Shows a store of mapped script directories as a tree and lets the user run, copy, rename, delete
 * and drag the scripts in it. New, open and restore check a store before the pane adopts it;
 * RefreshView then lists each map from disk and binds the tree. The listings sit in the store's
 * own tree, so they are stripped before a write and put back if the pane lives on. A watch on the
 * directories asks for fresh listings, which wait while a modal loop runs. BuildCommands ties each
 * command to its action and enabling test, and failures are thrown as events.
 */
#include "CWSEAdvisorView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "ExpertsWatch.h"
#include "DovrauiClipboard.h"
#include "DovrauiModal.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "EventKeys.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSNames.h"
#include "WSPaneKind.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"
#include "DovraPrintf.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

#include <tuple>
#include <utility>

#include <cstdio>

namespace {

const QString kModule = QStringLiteral("CWSEAdvisorView::");
const QString kStoreName = QStringLiteral("Python Experts map");
// The callers go on only for IDYES, so Cancel counts the same as No.
constexpr uint32_t kAsk = MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL;

// Returns the event unthrown, so that a caller can chain several messages before Throw.
Qelpevent Event(const QString& module)
{
    Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    e.Module_(module);
    return e;
}

// Does not return, so the code after a refusal may rely on the tested condition.
[[noreturn]] void Refuse(const QString& module, const QString& path, const QString& message)
{
    Qelpevent e = Event(module);
    if (!path.isEmpty())
        e.SetFParam(QStringLiteral("lpszFilename"), path);
    e.Message(message).Throw();
}

// Sizes as the property lists write them.
QString SizeText(qint64 size)
{
    // The units are decimal and there is no kilobyte step: 999999 gives "999999 bytes", 1000000
    // gives "1.000 Mbytes" and 2500000000 gives "2.500 Gbytes".
    if (size <= 999999)
        return QStringLiteral("%1 bytes").arg(size);
    if (size <= 999999999)
        return CString_Printf("%.3f Mbytes", double(size) / 1e6);
    return CString_Printf("%.3f Gbytes", double(size) / 1e9);
}

// Every other store kind's marker, and the workspace's: such a file is never a map.
QStringList ForeignMarkers()
{
    // Collected afresh on each call, so a pane kind registered after this library loaded is
    // covered too. A kind without a root marker offers nothing to look for and is left out.
    QStringList markers{WSKey::Vdeskws};
    for (const WSPaneKind* kind : WS_PaneKinds())
        if (kind->listItem != WSKey::WSAdvisor && !kind->rootMarker.isEmpty())
            markers << kind->rootMarker;
    return markers;
}

} // namespace

ExpertsHooks& Experts_Hooks()
{
    // The two dialogs start out empty, and OnMapDialog and OnConfigure test them before use.
    // openScript has a default that posts a message carrying the manager's address and a node
    // position; it is handled later, so the store has to be alive at that time.
    static ExpertsHooks hooks{
        .mapDialog = {},
        .configDialog = {},
        .openScript = [](VantroMgr* mgr, Qelpos script) {
            Vantro_PostThreadMessage(WM_APP_VIEWSCRIPT, WPARAM(reinterpret_cast<quintptr>(mgr)), LPARAM(script));
        },
    };
    return hooks;
}

const Qelp_MSGMAP* CWSEAdvisorView::QelpeerMsgMap()
{
    return EventSetMsgMap();
}

const Qelp_SNKMAP* CWSEAdvisorView::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &CWSEAdvisorView::On_VantroProperties),
    });
    return &map;
}

CWSEAdvisorView::CWSEAdvisorView(QWidget* parent) : CWSExplorerView(parent)
{
    // Copy and Paste are enabled only while this is non-zero, so a failed registration simply
    // turns both off.
    m_cbFormat = Vantro_RegisterClipboardFormat(QStringLiteral("EAdvisorCBFormat"));
    CVantroTreeCtrl* tree = TreeCtrl();
    // "$EAMap" too: a map written without "$Folder" still shows.
    tree->GetListVantroFilters() = QStringList{EAKey::Folder, QStringLiteral("$DataSet"), EAKey::Script,
                                               EventKey::EventSet, QStringLiteral("$TimeSet"),
                                               QStringLiteral("$Root"), EAKey::Map};
    tree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) { return EndLabelEdit(item, text); });
    m_contextMenu = VantroMenu_Build(ContextMenuTable(), this, this);
    m_watch = new EAFolderWatch([this](const QSet<Qelpos>& changed) { OnFoldersChanged(changed); }, this);
    // The commands come first: the toolbar's state is worked out from the enabling tests
    // registered here.
    BuildCommands();
    BuildToolBar();
    // Most enabling tests look at the selected node, so each change of selection has to refresh
    // the buttons.
    connect(tree, &QTreeWidget::itemSelectionChanged, this, &CWSEAdvisorView::UpdateToolBar);
    UpdateToolBar();
}

CWSEAdvisorView::~CWSEAdvisorView()
{
    // No change on disk may reach a pane that is going.
    delete m_watch;
    // FillListing and WatchedFolders test this pointer, so a call arriving during the rest of the
    // teardown finds no watch instead of a deleted one.
    m_watch = nullptr;
    // The base empties the tree later: no signal of it may reach this part of the pane.
    disconnect(TreeCtrl(), nullptr, this, nullptr);
    // The base saves a changed store as it goes; the disk listings are not part of the file.
    StripListings();
}

// The disk listings are never saved: showing or dropping them leaves the store's
// changed flag as it was, so a map only looked at is never written. What a
// listing shows is watched from then on; a directory watched only now may have
// changed before its watch began, so the map is listed again until none is new.
void CWSEAdvisorView::FillListing(const DovraField& map)
{
    // Bounds the repeated listing, so a directory that keeps growing cannot hold up the interface
    // thread for ever.
    constexpr int kRounds = 4;
    const bool modified = m_pVantroMgr->IsModified();
    // Watch returns the directories it was not watching before. On a first showing, round 1 lists
    // the map and gets its directories back as new, round 2 lists again and normally gets none,
    // and the loop ends. If round 4 still brings new ones, Touch hands the rest to a later
    // notification. Without a watch, one round is enough.
    for (int round = 1; round <= kRounds; ++round) {
        EA_FillFromDirectory(map, EA_MappedDirOf(map, MapFile()), ListingOrder());
        if (!m_watch || m_watch->Watch(map.GetQelpos(), EA_WatchedDirs(map, MapFile())).isEmpty())
            break;
        if (round == kRounds)
            m_watch->Touch(map.GetQelpos());   // still growing: once more after the burst
    }
    m_pVantroMgr->SetModified(modified);
}

void CWSEAdvisorView::OnFoldersChanged(const QSet<Qelpos>& maps)
{
    // A question, dialog or popup of the pane holds items of the listing: the
    // maps are listed again once it has ended.
    m_relistDue |= maps;
    // The positions wait in m_relistDue while the loop runs, and the later call passes an empty
    // set. Several bursts during one dialog therefore merge into a single relisting.
    if (Vantro_ModalLoopUnder(this)) {
        Vantro_AfterModalLoops(this, QStringLiteral("RelistMaps"), [this] { OnFoldersChanged({}); });
        return;
    }
    // The set is emptied before the work starts, so a change reported during the listing is
    // collected for the next call and not wiped at the end of this one.
    const QSet<Qelpos> due = std::exchange(m_relistDue, {});
    Qelpevent_Guard(kModule + QStringLiteral("OnFolderChanged"), [&] {
        if (!m_pVantroMgr)
            return;
        const DovraField root = m_pVantroMgr->GetRoot();
        for (Qelpos pos : due) {
            // The position was noted earlier, and the map may have been removed since. IsField is
            // asked before the position is turned into a node, and the node must still be a map
            // directly under the root; otherwise its watch is ended.
            const DovraField map = m_pVantroMgr->IsField(pos) ? m_pVantroMgr->Qelpos2Object(pos) : DovraField();
            if (EA_KindOf(map) != EAKind::Map || map.GetParent() != root) {
                m_watch->Forget(pos);
                continue;
            }
            FillListing(map);
            // Told after the listing is complete, so that whoever shows the map reads the new
            // children.
            m_pVantroMgr->TriggerINSERT(map);
        }
        UpdateToolBar();
    });
}

// Needs an adopted store, which SaveStore and OnSort check before they call it.
void CWSEAdvisorView::RelistMaps()
{
    const DovraField root = m_pVantroMgr->GetRoot();
    for (int i = 0; i < root.GetCount(); ++i)
        if (root.Child(i).r_Attr().Exists(EAKey::Map)) {
            FillListing(root.Child(i));
            m_pVantroMgr->TriggerINSERT(root.Child(i));
        }
}

// The counterpart of FillListing. It has to run before every write of the store, as SaveStore, the
// defragment command and the destructor do; a new way of saving must call it too, or disk listings
// end up in the file. Without a store it does nothing, which the destructor relies on.
void CWSEAdvisorView::StripListings()
{
    if (!m_pVantroMgr)
        return;
    const bool modified = m_pVantroMgr->IsModified();
    EA_StripMaps(m_pVantroMgr->GetRoot());
    m_pVantroMgr->SetModified(modified);
}

// ---- the store --------------------------------------------------------------------

void CWSEAdvisorView::CheckForeignMarker(VantroMgr* mgr, const QString& module) const
{
    // Runs while the caller's unique_ptr still owns the store, so a refusal closes the file
    // without the pane ever having held it.
    const QString marker = EA_ForeignMarker(mgr->GetRoot(), ForeignMarkers());
    if (!marker.isEmpty())
        Refuse(module, mgr->GetFilename(),
               QStringLiteral("%1 is a store of another kind (\"%2\"), not a Python Experts map; it was left unchanged")
                   .arg(mgr->GetFilename(), marker));
}

// Shared by opening and restoring, which differ in one rule. A restore demands that the map marker
// be there already, while an open declares it and records the path in the file. A restore
// therefore declares nothing here and leaves the modified flag alone.
void CWSEAdvisorView::OpenChecked(const QString& path, const QString& module, bool restore)
{
    // The writer lock and every refusal come before anything is declared in the file.
    std::unique_ptr<VantroMgr> mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeOpen, module, kStoreName);
    CheckForeignMarker(mgr.get(), module);
    DovraField root = mgr->GetRoot();
    if (restore && !root.r_Attr().Exists(EAKey::Marker))
        Refuse(QStringLiteral("CWSEAdvisorView::RefreshView"), path,
               path + QStringLiteral("\nCannot isolate Python Experts map entry point in nominated file"));
    // From here on the pane owns the store. An exception from the RefreshView below leaves it
    // adopted, which OpenStoreMgr takes into account.
    AdoptStoreMgr(mgr.release());
    root = m_pVantroMgr->GetRoot();
    if (!restore) {
        // Any data-tree file may become a map.
        if (!root.r_Attr().Exists(EAKey::Marker))
            root.r_Attr().DeclareItem(EAKey::Marker);
        root.r_Attr().DeclareItem(EAKey::Filename, DovraData(path), 1);
        m_pVantroMgr->SetModified();
    }
    RefreshView();
}

void CWSEAdvisorView::NewStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("NewWSAdvisorMgr");
    // Both refusals come before ModeCreate, so a refused name creates no file.
    if (m_pVantroMgr)
        Refuse(module, path, QStringLiteral("Previously opened Python Experts map exists"));
    if (WS_FindStoreEntry(Workspace(), WSKey::WSAdvisor, path))
        Refuse(module, path, QStringLiteral("Python Experts map previously opened"));
    std::unique_ptr<VantroMgr> mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeCreate, module, kStoreName);
    mgr->GetRoot().r_name().c_name(QFileInfo(path).completeBaseName());
    mgr->GetRoot().r_Attr().DeclareItem(EAKey::Marker);
    // Saved before the pane adopts it, so the file on disk already carries its name and marker. If
    // the save fails, the unique_ptr drops the manager and the pane's file name is unchanged.
    if (!mgr->Save(nullptr, false))
        ThrowQelpevent();
    m_strFilename = path;
    AdoptStoreMgr(mgr.release());
    RefreshView();
}

void CWSEAdvisorView::OpenStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("OpenWSAdvisorMgr");
    if (m_pVantroMgr)
        Refuse(module, path, QStringLiteral("Previously opened Python Experts Map exists"));
    if (WS_FindStoreEntry(Workspace(), WSKey::WSAdvisor, path))
        Refuse(module, path, QStringLiteral("Python Experts map previously opened"));
    const QString previous = m_strFilename;
    // Set ahead of the open because RefreshView, called inside it, takes the window title from
    // this name.
    m_strFilename = path;
    try {
        OpenChecked(path, module, false);
    } catch (...) {
        // The old name returns only when no store was adopted. If the failure came after adoption,
        // the pane holds the new store and must keep the matching name.
        if (!m_pVantroMgr)
            m_strFilename = previous;
        throw;
    }
}

void CWSEAdvisorView::RestoreStoreMgr(const QString& path)
{
    const QString module = kModule + QStringLiteral("RestoreWSAdvisorMgr");
    if (m_pVantroMgr)
        Refuse(module, path, QStringLiteral("Previously opened Python Experts Map exists"));
    // A workspace entry may be relative to the workspace file; the lookup, the messages and the
    // open all use the resolved path.
    const QString resolved = WS_ResolveStoreEntry(Workspace(), path);
    // The reverse of the test in OpenStoreMgr: a restore works only for a file the workspace
    // already lists.
    if (!WS_FindStoreEntry(Workspace(), WSKey::WSAdvisor, resolved))
        Refuse(module, resolved, QStringLiteral("Python Experts map does not exist"));
    // The path stays even when the restore fails, so the workspace keeps its entry.
    m_strFilename = resolved;
    OpenChecked(resolved, module, true);
}

void CWSEAdvisorView::RefreshView()
{
    CWSExplorerView::RefreshView();
    if (!m_pVantroMgr)
        return;
    setWindowTitle(QStringLiteral("Python Experts Explorer - %1").arg(QFileInfo(m_strFilename).completeBaseName()));
    const DovraField root = m_pVantroMgr->GetRoot();
    // OpenChecked makes sure of the marker beforehand; this test also covers the other ways into a
    // refresh, and no map is listed when it fails.
    if (!root.r_Attr().Exists(EAKey::Marker) || root.GetQelpos() == 0)
        Refuse(kModule + QStringLiteral("RefreshView"), m_strFilename,
               m_strFilename + QStringLiteral("\nCannot isolate Python Experts map entry point in nominated file"));
    // The store is marked modified only when something was really deleted, so opening a file
    // without the old item does not cause a save.
    if (DovraRefactor_Delete(root.r_Attr(), EAKey::OldFolio) > 0)
        m_pVantroMgr->SetModified();
    // Gathers the positions of the maps found now; Retain then ends the watch on any other
    // position.
    QSet<Qelpos> maps;
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        if (child.r_Attr().Exists(EAKey::Map)) {
            FillListing(child);
            maps.insert(child.GetQelpos());
        }
    }
    // Maps of a store this pane held before are watched no more.
    m_watch->Retain(maps);
    // Bound after the maps are filled, so the tree is built with the listings in place.
    BindTreeToRoot();
    UpdateToolBar();
}

void CWSEAdvisorView::SaveStore()
{
    if (!m_pVantroMgr)
        return;
    StripListings();
    const bool saved = m_pVantroMgr->Save(nullptr, false);
    // Put back before the result is looked at, so a failed save also leaves the user with a full
    // tree.
    RelistMaps();
    if (!saved)
        ThrowQelpevent();
}

// ---- the tree ---------------------------------------------------------------------

DovraField CWSEAdvisorView::NodeOf(QTreeWidgetItem* item) const
{
    if (!item || !m_pVantroMgr)
        return DovraField();
    // A tree item holds a position, not a node. It is checked with IsField because the node may
    // have gone while the item is still there; the caller then gets a void node.
    const Qelpos pos = TreeCtrl()->GetItemQelpos(item);
    return m_pVantroMgr->IsField(pos) ? m_pVantroMgr->Qelpos2Object(pos) : DovraField();
}

DovraField CWSEAdvisorView::SelectedNode() const
{
    return NodeOf(TreeCtrl()->GetSelectedItem());
}

// The results are indexes into ContextMenuTable. Empty space gives 6, while an item of a kind not
// named here, or one whose node has gone, gives 4; 5 is never returned.
int CWSEAdvisorView::PopupIndexFor(const DovraField& node, bool onItem)
{
    if (!onItem)
        return 6;
    switch (EA_KindOf(node)) {
    case EAKind::Root: return 0;
    case EAKind::Map: return 1;
    case EAKind::Folder: return 2;
    case EAKind::Script: return 3;
    default: return 4;
    }
}

// The order of the popups is a contract with PopupIndexFor, so a new one belongs at the end. The
// entries carry only ids; what they do and when they are enabled is set in BuildCommands.
std::vector<VantroMenuItem> CWSEAdvisorView::ContextMenuTable()
{
    using namespace ExpertsCmd;
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(Configure, "Configuration..."), item(Save, "&Save"), sep,
            item(Defragment, "Defragment "), item(AssertValid, "Assert Valid"), sep,
            item(MapExperts, "Map Python Experts..."), sep, item(RootProperties, "Properties")}},
        {0, QStringLiteral("Map(1)"), {
            item(EditMap, "Edit Map..."), sep, item(RemoveMap, "Remove Map"), item(ID_WSPANE_RENAME, "Rename"), sep,
            item(MapProperties, "Properties")}},
        {0, QStringLiteral("Folder(2)"), {
            sep, item(Cut, "Cut"), item(Copy, "Copy"), item(Paste, "Paste"), sep, item(RenameItem, "Rename"), sep,
            item(ID_WSPANE_PROPERTIES, "Properties")}},
        {0, QStringLiteral("Scripts(3)"), {
            item(RunLocal, "Run LOCAL Script\tDble Left Click"), item(ViewScript, "View Script"),
            item(RunGlobal, "Run GLOBAL Script"), sep, item(SetScanScript, "Set Scan Script"), sep,
            item(ScriptProperties, "Properties")}},
        {0, QStringLiteral("Miscellaneous(4)"), {item(Remove, "Remove"), sep, item(MiscProperties, "Properties")}},
        // Never shown; kept so that the popups keep their numbers.
        {0, QStringLiteral("Spare(5)"), {item(ID_WSPANE_REMOVEFOLDER, "Remove")}},
        {0, QStringLiteral("VacantSpace(6)"), {
            item(Release, "Release from Workspace"), item(Remove, "Remove"), sep, item(MiscProperties, "Properties")}},
    };
}

QMenu* CWSEAdvisorView::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    // Selected before the popup opens, because the commands act on the selected node and not on
    // the place that was clicked.
    if (item)
        TreeCtrl()->SelectItem(item);
    TreeCtrl()->setFocus();
    m_lastPopup = VantroMenu_SubMenu(m_contextMenu, PopupIndexFor(NodeOf(item), item != nullptr));
    Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

void CWSEAdvisorView::OnTreeClick(QTreeWidgetItem* item)
{
    Qelpevent_Guard(kModule + QStringLiteral("OnNMClick"), [&] {
        // A click beside the items arrives as null. It leaves the selection alone and, through a
        // void node, falls to the default case and shows the pane's own properties, as does the
        // root.
        if (item)
            TreeCtrl()->SelectItem(item);
        const DovraField node = NodeOf(item);
        switch (EA_KindOf(node)) {
        case EAKind::Map: ShowMapProperties(node); break;
        case EAKind::Folder: ShowFolderList(node); break;
        case EAKind::Script: ShowScriptProperties(node); break;
        default: ShowPaneProperties(); break;
        }
    });
}

void CWSEAdvisorView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(kModule + QStringLiteral("OnNMDblclk"), [&] {
        if (!EA_IsScript(SelectedNode()))
            return;
        // The defragment command is disabled as long as the tree has a bold item.
        TreeCtrl()->SetBoldItem(TreeCtrl()->GetSelectedItem());
        // Run LOCAL decides itself: a chart script and an active chart view.
        RunCommand(ExpertsCmd::RunLocal);
    });
}

// Returns whether the tree may keep the new text. accepted turns true only where nothing can fail
// any more, so an event caught by the guard leaves the edit refused and the old label standing.
bool CWSEAdvisorView::EndLabelEdit(QTreeWidgetItem* item, const QString& text)
{
    if (text.isEmpty())
        return false;
    const QString module = kModule + QStringLiteral("OnTvnEndLabelEditTree");
    const DovraField node = NodeOf(item);
    bool accepted = false;
    Qelpevent_Guard(module, [&] {
        // A refused name is said, with why, whatever the item.
        WS_CheckName(text, item ? item->text(0) : QString(), module);
        if (!node) {
            accepted = true;
            return;
        }
        const QString refusal = EA_NameRefusal(text);
        if (!refusal.isEmpty())
            Event(module).Message(refusal).Throw();
        const EAKind kind = EA_KindOf(node);
        const QString oldPath = node.r_data().c_wstr();
        // Only scripts and folders that have a path are renamed on disk. Renaming a map, or a
        // folder without a path, changes just the name in the store.
        const bool onDisk = (kind == EAKind::Script || kind == EAKind::Folder) && !oldPath.isEmpty();
        QString newPath;
        if (onDisk) {
            // The new text replaces the last part of the path: "/ea/old.py" with the text "new.py"
            // gives "/ea/new.py".
            newPath = QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + text;
            const QString mapped = EA_MappedDirOf(node, MapFile());
            QString why;
            // Both ends must lie in the mapped folder, so a rename neither touches nor produces a
            // file outside it. An unchanged path skips the disk step and counts as success.
            if (!EA_InsideDir(oldPath, mapped) || !EA_InsideDir(newPath, mapped))
                why = QStringLiteral("the item lies outside its mapped folder");
            else if (oldPath != newPath)
                why = EA_RenameNoReplace(oldPath, newPath);
            if (!why.isEmpty())
                Event(module).Message(QStringLiteral("%1 rename to %2 failed").arg(oldPath, newPath)).Message(why).Throw();
        }
        // The store follows the disk: a rename that failed has thrown by now, so name and path
        // still describe the file that exists.
        node.r_name().c_name(text);
        if (onDisk) {
            node.r_data() = DovraData(newPath);
            // The children still hold paths under the old directory name, so the folder is listed
            // again from the new one.
            if (kind == EAKind::Folder)
                EA_FillFromDirectory(node, newPath, ListingOrder(), EA_MappedDirOf(node, MapFile()));
        }
        m_pVantroMgr->SetModified();
        accepted = true;
    });
    return accepted;
}

QMimeData* CWSEAdvisorView::DragData(QTreeWidgetItem* item) const
{
    const DovraField node = NodeOf(item);
    if (!EA_IsScript(node))
        return nullptr;
    const QString format = EA_DragFormat(node.GetName());
    const QByteArray bytes = EA_DragBytes(Dovra_GetPath(node));
    // A script without a drag format or a path to carry yields no data, and StartDrag then does
    // not begin.
    if (format.isEmpty() || bytes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(format, bytes);
    return data;
}

bool CWSEAdvisorView::StartDrag(QTreeWidgetItem* item)
{
    bool started = false;
    Qelpevent_Guard(kModule + QStringLiteral("OnTvnBeginDrag"), [&] {
        QMimeData* data = DragData(item);
        if (!data)
            return;
        TreeCtrl()->SetBoldItem(item);
        auto* drag = new QDrag(TreeCtrl());
        // The drag takes ownership of the data here, so nothing below deletes it.
        drag->setMimeData(data);
        // Set before the drag runs: the result says that a drag began, not that it was dropped
        // anywhere.
        started = true;
        // When set, m_dragExec stands in for exec, which would block until the user lets go.
        if (m_dragExec)
            m_dragExec(drag);
        else
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        drag->deleteLater();
    });
    return started;
}

void CWSEAdvisorView::RefreshFolder(QTreeWidgetItem* item)
{
    const DovraField node = NodeOf(item);
    const QString dir = EA_DirectoryOf(node, MapFile());
    // A node that names no directory has nothing on disk to list, so it stays as it is.
    if (dir.isEmpty())
        return;
    EA_FillFromDirectory(node, dir, ListingOrder(), EA_MappedDirOf(node, MapFile()));
    m_pVantroMgr->TriggerINSERT(node);
    if (item)
        item->setExpanded(true);
}

QObject* CWSEAdvisorView::ActiveChartView(int templateKind) const
{
    // Without a host there is no view, which also keeps the chart and scan commands disabled.
    return Host() ? Host()->ActiveView(templateKind) : nullptr;
}

// ---- commands ---------------------------------------------------------------------

void CWSEAdvisorView::PostRun(UINT message)
{
    const DovraField node = SelectedNode();
    if (!EA_IsScript(node, EA_ChartPatterns()))
        return;
    // One run per command, on one chart: the chart window in front, else the last
    // activated price chart, else point-and-figure chart. A second view's run would
    // only be refused while the first one runs.
    QObject* target = nullptr;
    QObject* current = Host() ? Host()->CurrentView() : nullptr;
    // With both kinds open, the price chart is taken first and the point-and-figure chart replaces
    // it only when it is the current view. With one kind open, that one is taken whether current
    // or not.
    for (VantroTemplate kind : {VantroTemplate::PriceChart, VantroTemplate::PFigureChart})
        if (QObject* view = ActiveChartView(int(kind)); view && (!target || view == current))
            target = view;
    // Posted, so the chart handles it after this command has returned. It carries a manager
    // address and a position, not the node itself.
    if (target)
        Vantro_PostMessage(target, message, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)), LPARAM(node.GetQelpos()));
}

void CWSEAdvisorView::OnCopy()
{
    CWaitCursor wait;
    TreeCtrl()->SelectCutItem(nullptr);
    const DovraField script = SelectedNode();
    if (!EA_IsScript(script))
        return;
    // The clip's root holds the script's path, and that path is what OnPaste reads as its source.
    // The file's contents are not put into the clip.
    DovraField clip(QStringLiteral("WSAdvisor"), DovraData(QString(script.r_data().c_wstr())));
    clip.Append(script);
    if (Vantro_Copy2Clipboard(this, m_cbFormat, clip))
        clip.Print(stdout);
}

void CWSEAdvisorView::OnPaste()
{
    const QString module = kModule + QStringLiteral("OnEditPaste");
    QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
    const DovraField target = SelectedNode();
    const EAKind kind = EA_KindOf(target);
    // Tested again although the command is enabled by the same rule, since the selection may have
    // changed in between.
    if (kind != EAKind::Root && kind != EAKind::Map && kind != EAKind::Folder)
        return;
    CWaitCursor wait;
    const DovraField pasted = Vantro_Clipboard2Paste(this, m_cbFormat);
    if (!pasted)
        return;
    pasted.Print(stdout);
    const QString source = pasted.r_data().c_wstr();
    // The target must be a directory of a map; the root and folders made in the
    // pane name none, and nothing is copied into whatever the current directory is.
    const QString dir = EA_DirectoryOf(target, MapFile());
    const QString mapped = EA_MappedDirOf(target, MapFile());
    // A made-up child is tested because the copy will land inside dir: for "/ea" the question is
    // whether "/ea/x" lies in the mapped folder.
    if (dir.isEmpty() || !EA_InsideDir(dir + QStringLiteral("/x"), mapped))
        Event(module).Message(QStringLiteral("Paste needs a mapped folder: [%1] names no directory of a map").arg(target.GetName())).Throw();
    // Only a script that a map of this pane maps is copied: links resolved, so a
    // link inside a map cannot bring in a file from elsewhere.
    const QString real = QFileInfo(source).canonicalFilePath();
    // The source may belong to any map of this pane, not just the target's, so scripts can be
    // copied between maps. The search stops at the first map that holds it.
    bool sourceMapped = false;
    const DovraField root = m_pVantroMgr->GetRoot();
    for (int i = 0; i < root.GetCount() && !sourceMapped; ++i)
        if (root.Child(i).r_Attr().Exists(EAKey::Map))
            sourceMapped = EA_InsideDir(real, EA_MappedDirOf(root.Child(i), MapFile()));
    const QFileInfo src(source);
    // Accepts a name that has a drag format, or any other ending in .py whatever its case. The
    // name tested is the one in the clip, not that of the link's target.
    const bool scriptName = !EA_DragFormat(src.fileName()).isEmpty() || src.suffix().compare(QLatin1String("py"), Qt::CaseInsensitive) == 0;
    // canonicalFilePath gives an empty text for a file that no longer exists, so a stale clip is
    // refused here as well.
    if (!sourceMapped || !QFileInfo(real).isFile() || !scriptName)
        Event(module).Message(QStringLiteral("Copy Python Experts script file failed")).Message(QStringLiteral("From:%1").arg(source))
            .Message(QStringLiteral("The source is not a script of a mapped folder")).Throw();
    QString tried;
    // An empty result means that no name could be found for the copy; tried then supplies the
    // detail for the message.
    const QString destination = EA_PasteDestination(dir, source, &tried);
    if (destination.isEmpty())
        Event(module).Message(QStringLiteral("Paste file limit reached")).Message(tried).Throw();
    // The resolved file is read, so a link changed since the check cannot lead out.
    const QString why = EA_CopyNoReplace(real, destination);
    if (!why.isEmpty())
        Event(module).Message(QStringLiteral("Copy Python Experts script file failed")).Message(QStringLiteral("From:%1").arg(source))
            .Message(QStringLiteral("To:%1").arg(destination)).Message(why).Throw();
    // Lists the target directory again, so the copy appears without waiting for the directory
    // watch.
    RefreshFolder(item);
}

void CWSEAdvisorView::OnRemoveScript()
{
    const QString module = kModule + QStringLiteral("OnItemRemove");
    const DovraField script = SelectedNode();
    if (!EA_IsScript(script))
        return;
    const QString path = script.r_data().c_wstr();
    if (Vantro_MessageBox(QStringLiteral("Are you sure you wish permanently to remove this script file?\nIt cannot be recovered after deleteion"),
                          path, kAsk) != IDYES)
        return;
    QString why;
    // Files outside the mapped folder are not deleted, even if the node's path points there.
    if (!EA_InsideDir(path, EA_MappedDirOf(script, MapFile())))
        why = QStringLiteral("the file lies outside its mapped folder");
    else
        why = EA_RemoveFile(path);
    if (!why.isEmpty())
        Event(module).Message(QStringLiteral("Script file deletion failed")).Message(path).Message(why).Throw();
    CWaitCursor wait;
    // Reached only once the file is gone, so a failed deletion leaves the script in the tree. The
    // trigger goes first because it needs the node that Drop removes. The store is not marked
    // modified here, as listings are no part of the file.
    m_pVantroMgr->TriggerDELETE(script);
    script.Drop();
}

void CWSEAdvisorView::OnRemoveMap()
{
    const DovraField map = SelectedNode();
    if (EA_KindOf(map) != EAKind::Map)
        return;
    // An empty map is removed without a question.
    if (map.GetCount() > 0 &&
        Vantro_MessageBox(QStringLiteral("Are you sure you wish to remove a NON-empty Python Experts map?"), map.GetName(), kAsk) != IDYES)
        return;
    // Only the map goes: its directory and files stay on disk, watched no more.
    CWaitCursor wait;
    // Forget and TriggerDELETE both need the node, so they have to come before Drop.
    m_watch->Forget(map.GetQelpos());
    m_pVantroMgr->TriggerDELETE(map);
    map.Drop();
    m_pVantroMgr->SetModified();
}

void CWSEAdvisorView::OnMapDialog(bool edit)
{
    const DovraField root = m_pVantroMgr->GetRoot();
    // A void map tells the dialog to make a new one; its first argument is the parent in either
    // case.
    const DovraField map = edit ? SelectedNode() : DovraField();
    if (edit && EA_KindOf(map) != EAKind::Map)
        return;
    const ExpertsHooks& hooks = Experts_Hooks();
    if (!hooks.mapDialog)
        return;
    int answer = IDCANCEL;
    {
        CWaitCursor wait;
        // The inner block ends the bold mark and the wait cursor as soon as the dialog returns,
        // before any listing starts.
        CVantroTreeCtrl::SafeBoldItem bold(TreeCtrl(), edit ? TreeCtrl()->GetSelectedItem() : nullptr);
        answer = hooks.mapDialog(edit ? map.GetParent() : root, map, this);
    }
    if (answer != IDOK)
        return;
    m_pVantroMgr->SetModified();
    // A new or changed map shows what its directory holds now.
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        // An edit relists just the map concerned. After a new map the dialog does not say which
        // child it added, so every map is listed. FillListing keeps the modified flag set above.
        if (child.r_Attr().Exists(EAKey::Map) && (!edit || child == map))
            FillListing(child);
    }
    m_pVantroMgr->TriggerUPDATE(edit ? map : root);
}

void CWSEAdvisorView::OnConfigure()
{
    const DovraField root = m_pVantroMgr->GetRoot();
    // Declared when missing, so the dialog has an item to work on.
    const DovraField config = root.r_Attr().DeclareItem(EAKey::Config, DovraData(qint32(0)));
    const ExpertsHooks& hooks = Experts_Hooks();
    if (hooks.configDialog && hooks.configDialog(config, root.GetName(), this) == IDOK)
        m_pVantroMgr->SetModified();
}

// Returns true when a new list was started and the caller must now fill it. False means there is
// no properties window, or it already shows this list for this pane and node, and the caller must
// add nothing.
bool CWSEAdvisorView::StartList(const QUuid& id, Qelpos shown, Qelpos* last, const QString& caption)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return false;
    // Lists about a node also compare its position: with *last at 40, a second click on node 40
    // changes nothing, while node 52 starts the list anew. The pane's list passes null and is kept
    // as long as it is showing.
    if (wnd->IsPropList(id) && wnd->GetPropListOwner() == this && (!last || *last == shown))
        return false;
    CQelpropertiesWnd::CreatePropList(wnd, this, id, SNK_Properties);
    wnd->SetComboTag(caption);
    // Remembered only after the list was created, so the next call compares with what is really on
    // show.
    if (last)
        *last = shown;
    return true;
}

void CWSEAdvisorView::ShowPaneProperties()
{
    if (!StartList(m_paneList, 0, nullptr, QStringLiteral("Expert Advisors")))
        return;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    auto* group = wnd->AddGroup_HEADING(nullptr, QStringLiteral("Python Expert Attachment"),
                                        QStringLiteral("Created via EAdvisors Tab >> Portfolio Panel >> {New...} button and opened via {Attach...} button"));
    // A pane without a store shows the heading alone.
    if (!m_pVantroMgr)
        return;
    const DovraField root = m_pVantroMgr->GetRoot();
    wnd->AddGroup(group, root.GetName(), QStringLiteral("Name"), QStringLiteral("Name of the Python Experts Explorer"));
    wnd->AddGroup(group, m_strFilename, QStringLiteral("Filename"),
                  QStringLiteral("Name of the file through which the Python Experts attachment persists and is serialised"));
    wnd->AddGroup(group, QStringLiteral("%1 bytes").arg(QFileInfo(m_strFilename).size()), QStringLiteral("Size"),
                  QStringLiteral("Current size of Python Experts data store"));
    const DovraField config = root.r_Attr().DeclareItem(EAKey::Config, DovraData(qint32(0)));
    if (config.Exists(EAKey::Description))
        wnd->AddGroup(group, config.SelectItem(EAKey::Description).r_data().c_wstr(), QStringLiteral("Description"),
                      QStringLiteral("Python Experts attachment description"));
}

void CWSEAdvisorView::ShowMapProperties(const DovraField& map)
{
    // The kind is tested before StartList, so a node of the wrong kind does not replace the list
    // on show.
    if (EA_KindOf(map) != EAKind::Map || !StartList(m_mapList, map.GetQelpos(), &m_mapShown, QStringLiteral("Python Experts Map Folder")))
        return;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    auto* group = wnd->AddGroup_HEADING(nullptr, QStringLiteral("Mapped Python Experts Folder"),
                                        QStringLiteral("Created via Root context menu >> Map item"));
    wnd->AddGroup(group, map.GetName(), QStringLiteral("Map name"), QStringLiteral("Name allocated to the Python Experts map"));
    wnd->AddGroup(group, map.r_data().c_wstr(), QStringLiteral("Directory name"),
                  QStringLiteral("Name of the mapped directory mapped containing Python Experts"));
    if (map.r_Attr().Exists(EAKey::Description))
        wnd->AddGroup(group, map.r_Attr().SelectItem(EAKey::Description).r_data().c_wstr(), QStringLiteral("Description"),
                      QStringLiteral("Mapped Python Experts folder description"));
}

void CWSEAdvisorView::ShowFolderList(const DovraField& folder)
{
    // The kind test has to stay on the left: StartList already clears the window for a new list.
    if (EA_KindOf(folder) != EAKind::Folder ||
        !StartList(m_folderList, folder.GetQelpos(), &m_folderShown, QStringLiteral("Python Experts Scripts Folder")))
        return;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    auto* group = wnd->AddGroup_HEADING(nullptr, QStringLiteral("Python Experts Folder"), QStringLiteral("Expert Advisor folder properties"));
    wnd->AddGroup(group, folder.GetName(), QStringLiteral("Name"), QStringLiteral("Name assigned to the directory in the explorer tree"));
    wnd->AddGroup(group, folder.r_data().c_wstr(), QStringLiteral("Path"), QStringLiteral("Directory path"));
}

void CWSEAdvisorView::ShowScriptProperties(const DovraField& script)
{
    if (!EA_IsScript(script) ||
        !StartList(m_scriptList, script.GetQelpos(), &m_scriptShown, QStringLiteral("Python Expert Script File")))
        return;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    auto* group = wnd->AddGroup_HEADING(nullptr, QStringLiteral("Python Expert - %1").arg(script.GetName()),
                                        QStringLiteral("Python Expert Script properties"));
    const QString path = script.r_data().c_wstr();
    wnd->AddGroup(group, path, QStringLiteral("Path"), QStringLiteral("Full script file path"));
    wnd->AddGroup(group, EA_ItemKindText(script), QStringLiteral("Type"), QStringLiteral("Script type"));
    // Read from disk when the list is built; a script that has since vanished shows "0 bytes".
    wnd->AddGroup(group, SizeText(QFileInfo(path).size()), QStringLiteral("Size"), QStringLiteral("Current size of Expert Advisors script"));
}

void CWSEAdvisorView::BuildCommands()
{
    using namespace ExpertsCmd;
    // Every command may change what the toolbar's buttons allow.
    auto on = [this](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                     std::function<bool()> enabled) {
        // Wraps each body so that the buttons are worked out again once it returns. A body that
        // throws skips this and leaves the error to its caller.
        BindCommands(ids, kModule + QString::fromLatin1(module), [this, body](int id) {
            body(id);
            UpdateToolBar();
        }, std::move(enabled));
    };
    auto always = [] { return true; };
    auto never = [] { return false; };
    auto store = [this] { return m_pVantroMgr != nullptr; };
    auto kindIs = [this](std::initializer_list<EAKind> kinds) {
        // Copied into a vector because the array behind an initializer_list ends with the call,
        // while the returned test lives as long as the command.
        std::vector<EAKind> list(kinds);
        return [this, list] { return std::find(list.begin(), list.end(), EA_KindOf(SelectedNode())) != list.end(); };
    };
    auto scriptOf = [this](QStringList patterns) { return [this, patterns] { return EA_IsScript(SelectedNode(), patterns); }; };
    // Needs a chart script and an open price or point-and-figure chart, the same conditions under
    // which PostRun finds a target.
    auto chartRun = [this, scriptOf] {
        return scriptOf(EA_ChartPatterns())() &&
               (ActiveChartView(int(VantroTemplate::PriceChart)) || ActiveChartView(int(VantroTemplate::PFigureChart)));
    };

    // Enabled without a store too, so a pane whose restore failed can still be released.
    on({Release}, "OnRelease", [this](int) { OnRelease(); }, always);
    on({Configure}, "OnRootZQAdvisorConfigure", [this](int) { OnConfigure(); }, store);
    on({Save}, "OnFileWSpaceSave", [this](int) {
        CWaitCursor wait;
        SaveStore();
    }, [this] { return IsStoreModified(); });
    on({Defragment, ID_WSPANE_DEFRAGMENT}, "OnFileWSpaceDefragment", [this](int) {
        CWaitCursor wait;
        // The order matters: the listings must be out before the file is written, and RefreshView
        // lists the maps and binds the tree again. The failure is thrown last, so the pane is
        // usable either way.
        StripListings();
        TreeCtrl()->RecyleThisObject();
        const bool saved = m_pVantroMgr->Save(nullptr, true);
        RefreshView();
        if (!saved)
            ThrowQelpevent();
    }, [this] { return m_pVantroMgr && !TreeCtrl()->GetBoldItem(); });
    on({AssertValid}, "OnFileWSpaceAssertValid", [this](int) {
        CWaitCursor wait;
        if (!m_pVantroMgr->AssertValid())
            ThrowQelpevent();
    }, store);
    on({MapExperts}, "OnFileMapExpertAdvisors", [this](int) { OnMapDialog(false); }, store);
    on({EditMap}, "OnEditWSAdvisorMap", [this](int) { OnMapDialog(true); }, kindIs({EAKind::Map}));
    on({RemoveMap}, "OnRemoveMap", [this](int) { OnRemoveMap(); }, kindIs({EAKind::Map}));
    on({RootProperties}, "OnWSAdvisorProperties", [this](int) { ShowPaneProperties(); }, store);
    on({MapProperties}, "OnMapProperties", [this](int) { ShowMapProperties(SelectedNode()); }, kindIs({EAKind::Map}));
    on({ID_WSPANE_PROPERTIES}, "OnFolderProperties", [this](int) { ShowFolderList(SelectedNode()); }, always);
    on({ScriptProperties}, "OnScriptProperties", [this](int) {
        // The item under the cursor is preferred; without one, the selected item is used.
        ShowScriptProperties(NodeOf(TreeCtrl()->GetCursorItem() ? TreeCtrl()->GetCursorItem() : TreeCtrl()->GetSelectedItem()));
    }, always);
    // Bound although never enabled, so that the popup entry has a handler to report it as
    // disabled.
    on({Cut}, "OnEditCut", [](int) {}, never);
    on({Copy}, "OnEditCopy", [this](int) { OnCopy(); }, [this, scriptOf] { return m_cbFormat != 0 && scriptOf({})(); });
    on({Paste}, "OnEditPaste", [this](int) { OnPaste(); }, [this, kindIs] {
        // The cheap tests come first, so the clipboard is asked only when a paste could go
        // somewhere.
        return m_cbFormat != 0 && kindIs({EAKind::Root, EAKind::Map, EAKind::Folder})() &&
               Vantro_IsClipboardFormatAvailable(m_cbFormat);
    });
    on({RenameItem}, "OnRename", [this](int) {
        TreeCtrl()->setFocus();
        // Only opens the label for editing; the rename itself is done in EndLabelEdit.
        TreeCtrl()->EditLabel(TreeCtrl()->GetSelectedItem());
    }, kindIs({EAKind::Script, EAKind::Map, EAKind::Folder}));
    on({RunLocal}, "OnRunLocal", [this](int) { PostRun(WM_APP_EALOCALSCRIPT); }, chartRun);
    on({RunGlobal}, "OnRunGlobal", [this](int) { PostRun(WM_APP_EAGLOBALSCRIPT); }, chartRun);
    on({ViewScript}, "OnViewPythonScript", [this](int) {
        const DovraField node = SelectedNode();
        // The command is always enabled, so the script and the hook are tested here.
        if (EA_IsScript(node) && Experts_Hooks().openScript)
            Experts_Hooks().openScript(m_pVantroMgr, node.GetQelpos());
    }, always);
    on({SetScanScript}, "OnPythonScriptRunScan", [this](int) {
        // Asked again at the moment of running, as the scan window may have closed since the entry
        // was enabled.
        if (QObject* scan = ActiveChartView(int(VantroTemplate::Scan)))
            Vantro_PostMessage(scan, WM_APP_SETSCANSCRIPT, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)),
                               LPARAM(SelectedNode().GetQelpos()));
    }, [this, scanScript = scriptOf(EA_ScanPatterns())] {
        // Offered only while a scan window is open to take the script.
        return scanScript() && ActiveChartView(int(VantroTemplate::Scan)) != nullptr;
    });
    on({RemoveScript}, "OnItemRemove", [this](int) { OnRemoveScript(); }, scriptOf({}));
    on({Remove, MiscProperties}, "OnMiscellaneous", [](int) {}, never);

    // The sort choices of toolbar 199's drop-down, the current one checked.
    VantroCommandMap& map = CommandMap();
    // Each handler captures its own id by value, because it runs long after this loop has ended.
    for (int id : {ID_WSPANE_SORT_GROUPBYTYPE, ID_WSPANE_SORT_ALPHA, ID_WSPANE_SORT_TYPE, ID_WSPANE_SORT_ACCESS}) {
        map.On(UINT(id), [this, id] {
            Qelpevent_Guard(kModule + QStringLiteral("OnSort"), [&] { OnSort(id); });
            UpdateToolBar();
        });
        map.OnUpdate(UINT(id), [this, id](VantroCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(SortCommand() == id ? 1 : 0);
        });
    }
}

void CWSEAdvisorView::BuildToolBar()
{
    QToolBar* bar = ToolBar();
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    AddSortButton(WSPane_SortMenu());
    for (auto [id, text, letter] : {std::tuple{ExpertsCmd::MapExperts, "Map Python Experts...", "M"},
                                    std::tuple{ExpertsCmd::Save, "&Save", "S"}}) {
        QAction* a = bar->addAction(WS_TreeImage(QColor(0x455A64), QString::fromLatin1(letter)), QString::fromLatin1(text));
        // The ampersand marks the shortcut letter in the action's text and would show as it is in
        // a tooltip: "&Save" becomes "Save".
        a->setToolTip(QString::fromLatin1(text).remove(u'&'));
        VantroAction_Bind(a, UINT(id), this);
    }
}

void CWSEAdvisorView::UpdateToolBar()
{
    VantroActions_Update(ToolBar()->actions(), this);
}

QStringList CWSEAdvisorView::WatchedFolders() const
{
    return m_watch ? m_watch->Directories() : QStringList();
}

void CWSEAdvisorView::OnSort(int id)
{
    // The order is compared before and after, so choosing the current one again does not read
    // every directory anew. OnSortCommand runs first in any case, so the choice is taken even
    // without a store.
    const EAOrder before = ListingOrder();
    OnSortCommand(id);
    if (!m_pVantroMgr || ListingOrder() == before)
        return;
    CWaitCursor wait;
    RelistMaps();
}

int CWSEAdvisorView::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited;
    // Names all four lists the pane can start; a new list has to be added here for its edits to
    // repaint.
    return RepaintOnListEdit(wParam, lParam, {m_paneList, m_mapList, m_folderList, m_scriptList});
}

void ExpertsView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::WSAdvisor;
    // Has to agree with the child name that WS_StoreLists gives for this attribute, since
    // WS_RecordStoreEntry names new entries by it.
    k.listChild = QStringLiteral("WSA");
    k.ribbonPanel = QStringLiteral("Python Scripts Map");
    k.classLabel = QStringLiteral("EAdvisors");
    k.captionFormat = QStringLiteral("WSA%1");
    k.slotIds = {0};
    k.dockArea = Qt::RightDockWidgetArea;
    k.tabIcon = QStyle::SP_FileDialogContentsView;
    k.dropMessage = WM_APP_DROPSTORE_WSADVISOR;
    k.newCommand = ID_FILE_NEW_WSADVISOR;
    k.attachCommand = ID_FILE_OPEN_WSADVISOR;
    k.ribbonReleaseCommand = ID_EADVISORS_RELEASE;
    k.commandIds = ExpertsCmd::kIds;
    k.paneReleaseCommand = ExpertsCmd::Release;
    k.defaultExt = QStringLiteral("Vdeskpye");
    k.newFilter = QStringLiteral("Workspace Advisor Files (Vdeskpye)|*.Vdeskpye|All Files (*.*)|*.*||");
    // Copied from newFilter, so it must stay below that assignment.
    k.attachFilter = k.newFilter;
    k.newTitle = QStringLiteral("New Advisors Map Name");
    k.attachTitle = QStringLiteral("Open Advisors");
    // Other kinds can recognise a map by this marker; ForeignMarkers leaves it out by comparing
    // listItem, so a map does not refuse its own files.
    k.rootMarker = EAKey::Marker;
    k.limitMessage = QStringLiteral("Attempt to exceed Workspace Advisor limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Workspace Advisor Window");
    k.alreadyListedMessage = QStringLiteral("Workspace Advisors file already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewWSAdvisor");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenWSAdvisor");
    k.dropModule = QStringLiteral("CMainFrame::OnDropWSAdvisor");
    k.releaseSaveQuestion = QStringLiteral("Save Tickmoor-Python Experts map file changes?");
    k.releaseQuestion = QStringLiteral(
        "Are you sure you wish to remove this Tickmoor-Python Experts map file from the Workspace?\n"
        "Certain charts may may have data dependancies.\n"
        "NOTES: However, it may be re-attached to the Workspace later.");
    k.factory = [] { return new CWSEAdvisorView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kExpertsKindRegistered = (ExpertsView_RegisterKind(), true);
