/*
 * Runs a dockable pane that holds at most one store file and shows it as a tree. A store is opened
 * under a write lock, checked for its root marker, adopted into the list of attached stores and
 * released again in the reverse direction, with m_pVantroMgr as the owning pointer throughout.
 * Commands come from menus, keys and the toolbar through OnCmdMsg, where a pane kind's own
 * bindings go before the common ones. Changes to the store come back as trigger events and refresh
 * the folder page and the event sets that registered sinks have asked for.
 */
#include "CWSExplorerView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiDate.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "DovrauiWaitCursor.h"
#include "EventKeys.h"
#include "MarkupRequests.h"
#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "VantroWriteLock.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"
#include "WSNames.h"
#include "WSTreeImage.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {
const QString kEventSet = EventKey::EventSet;
const QString kRefresh = MarkupItem::Refresh;
const QString kFolder = QStringLiteral("$Folder");

// Keeps the dialog callback in a function-local static, so it exists at first use whatever the
// order of static initialisation. WSPane_SetEventSeriesDialog swaps it and On_WSEventsEdit calls
// it.
WSEventSeriesDialog& EventSeriesDialog()
{
    static WSEventSeriesDialog dialog;
    return dialog;
}

// A missing item reads as an empty string, so a caller that must tell missing from empty asks
// Exists first, as On_WSEventsReg does for the wildcard.
QString ItemText(const DovraField& payload, const QString& name)
{
    DovraField item = payload.SelectItem(name);
    return item ? item.r_data().c_wstr() : QString();
}

quint32 ItemUInt(const DovraField& payload, const QString& name, quint32 def = 0)
{
    DovraField item = payload.SelectItem(name);
    return item ? item.r_data().c_uint() : def;
}

// The common commands the base answers when a pane kind leaves them unbound.
constexpr UINT kCommonCommands[] = {
    ID_WSPANE_SAVE, ID_WSPANE_DEFRAGMENT, ID_WSPANE_ASSERTVALID, ID_WSPANE_NEWFOLDER, ID_WSPANE_REMOVEFOLDER,
    ID_WSPANE_RENAME, ID_WSPANE_PROPERTIES, ID_WSPANE_SORT_GROUPBYTYPE, ID_WSPANE_SORT_ALPHA, ID_WSPANE_SORT_TYPE,
    ID_WSPANE_SORT_ACCESS,
};

// Membership in this list decides what OnCmdMsg passes on to OnCommand and what HasCommand claims.
// A new common command must be added to the list as well as to the switches, or it is never
// reached.
bool IsCommonCommand(UINT id)
{
    return std::find(std::begin(kCommonCommands), std::end(kCommonCommands), id) != std::end(kCommonCommands);
}

} // namespace

// The outer entry is just a holder with id 0; AddSortButton takes its first submenu as the popup.
std::vector<VantroMenuItem> WSPane_SortMenu()
{
    return {{0, QStringLiteral("Sort"), {
        {UINT(ID_WSPANE_SORT_ALPHA), QStringLiteral("&Sort Alphabeticaly"), {}},
        {UINT(ID_WSPANE_SORT_TYPE), QStringLiteral("Sort by &Type"), {}},
        {UINT(ID_WSPANE_SORT_ACCESS), QStringLiteral("Sort by Acc&ess"), {}},
        {UINT(ID_WSPANE_SORT_GROUPBYTYPE), QStringLiteral("Group by t&ype"), {}},
    }}};
}

// The number in each title is the popup's position, and OnTreeContextMenu picks a popup by
// position. The empty entries (1) to (4) therefore have to stay, or Miscellaneous would move away
// from 5.
std::vector<VantroMenuItem> WSPane_DefaultContextMenu()
{
    const VantroMenuItem sep{};
    const VantroMenuItem properties{ID_WSPANE_PROPERTIES, QStringLiteral("Properties"), {}};
    return {
        {0, QStringLiteral("Root(0)"), {
            {ID_WSPANE_SAVE, QStringLiteral("&Save"), {}},
            {ID_WSPANE_DEFRAGMENT, QStringLiteral("Defragment "), {}},
            {ID_WSPANE_ASSERTVALID, QStringLiteral("Assert Valid"), {}},
            sep,
            {ID_WSPANE_NEWFOLDER, QStringLiteral("New Folder"), {}},
        }},
        {0, QStringLiteral("(1)"), {}},
        {0, QStringLiteral("(2)"), {}},
        {0, QStringLiteral("(3)"), {}},
        {0, QStringLiteral("(4)"), {}},
        {0, QStringLiteral("Miscellaneous(5)"), {
            {ID_WSPANE_NEWFOLDER, QStringLiteral("New Folder"), {}},
            {ID_WSPANE_REMOVEFOLDER, QStringLiteral("Remove"), {}},
            {ID_WSPANE_RENAME, QStringLiteral("Rename"), {}},
            sep,
            properties,
        }},
    };
}

// Callers treat this as not returning: the statements after a call rely on the refused condition
// being false.
void WSPane_Refuse(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(message).Throw();
}

// Takes the write lock before the file is opened or created, so a lock held elsewhere stops the
// call with nothing touched. Until the manager exists the lock belongs to the local pointer, and
// an error on the way gives it up again. The caller receives a manager that already carries its
// lock.
std::unique_ptr<VantroMgr> WSPane_OpenStoreFile(const QString& path, int mode, const QString& module,
                                                const QString& storeName, int kind)
{
    QString why;
    std::unique_ptr<VantroWriteLock> lock = VantroWriteLock::Take(path, VantroWriteLock::Covers::File, why);
    if (!lock)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QStringLiteral("%1 cannot be opened for writing: %2").arg(storeName, why))
            .Message(path)
            .Advice(VantroWriteLock_Advice(path))
            .Advice(QStringLiteral("Nothing was changed"))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
    // A new store is named after its file: a name the attached stores' list
    // would refuse is refused before the file is made, not after it is written.
    if (mode == VantroMgr::ModeCreate || mode == VantroMgr::ModeCreateKind)
        WS_RefuseAttachedName(QFileInfo(path).completeBaseName());
    // The kind is used by ModeCreateKind alone; for the other modes the argument has no effect.
    std::unique_ptr<VantroMgr> mgr(mode == VantroMgr::ModeCreateKind ? VantroMgr::Factory(path, mode, kind, 0)
                                                                     : VantroMgr::Factory(path, mode));
    if (!mgr)
        ThrowQelpevent();
    // Ties the lock to the manager from here on, so the caller has one object to keep and delete.
    mgr->AdoptWriteLock(std::move(lock));
    return mgr;
}

// The cast starts from the pane's full type. With several base classes a base part can lie at
// another address, so a receiver has to cast the value back to CWSExplorerView and not to one of
// its bases.
WPARAM WSPane_Handle(const CWSExplorerView* pane)
{
    return WPARAM(reinterpret_cast<quintptr>(pane));
}

// Hands back the callback that was set before, so a caller can put it back later. Setting an empty
// one makes edit requests end as if the dialog had been cancelled.
WSEventSeriesDialog WSPane_SetEventSeriesDialog(WSEventSeriesDialog dialog)
{
    WSEventSeriesDialog previous = std::move(EventSeriesDialog());
    EventSeriesDialog() = std::move(dialog);
    return previous;
}

// Builds the toolbar, the tree and the default menu but opens no store: m_pVantroMgr is filled
// later by NewStoreMgr, OpenStoreMgr or RestoreStoreMgr.
CWSExplorerView::CWSExplorerView(QWidget* parent)
    : QDockWidget(parent), QelpeerTarget(nullptr, 0)
{
    setProperty("attachmentPane", true);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    m_toolBar = new QToolBar(body);
    m_toolBar->setObjectName(QStringLiteral("PaneToolBar"));
    m_wndTree = new CVantroTreeCtrl(body);
    m_wndTree->setObjectName(QStringLiteral("PaneTree"));
    // Both filters are needed: keys are watched on the tree itself, mouse presses and moves on its
    // viewport, and context menus on either.
    m_wndTree->installEventFilter(this);
    m_wndTree->viewport()->installEventFilter(this);
    // Clicks and keys must not open a label editor by themselves; editing starts from the Rename
    // command, which F2 posts as well.
    m_wndTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_wndTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnTreeClick(item); });
    connect(m_wndTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDoubleClick(item); });
    // Labels follow the store's names: a name with characters a path or a
    // tree path cannot carry is refused, and the user told which and why.
    m_wndTree->SetEndLabelEditProc([this](QTreeWidgetItem* item, const QString& text) {
        DovraField node = m_wndTree->GetItemItem(item);
        if (text.isEmpty() || !node || !m_pVantroMgr)
            return false;
        const QString module = QStringLiteral("CWSExplorerView::OnTvnEndLabelEditTree");
        // The guard's result is the answer to the tree: an error raised by the name check gives
        // false and the label is not accepted. The check comes before the name is written, so a
        // refused text leaves the store unmodified.
        return Qelpevent_Guard(module, [&] {
            WS_CheckName(text, node.GetName(), module, WSName::Refused + WSName::Dot);
            node.r_name().c_name(text);
            m_pVantroMgr->SetModified();
            m_pVantroMgr->TriggerUPDATE(node);
        });
    });
    layout->addWidget(m_toolBar);
    layout->addWidget(m_wndTree, 1);
    setWidget(body);
    m_defaultMenu = VantroMenu_Build(WSPane_DefaultContextMenu(), this, this);
    // The two broadcasts are answered in event(); the destructor cancels the registration.
    CWnd_BCastRegister(this, WM_APP_BOLDACTIVEITEM);
    CWnd_BCastRegister(this, WM_APP_SAVESTORES);
}

// The order matters. The save needs the store and so comes before ReleaseStoreMgr, and the tree
// lets go of its binding before the manager behind it is deleted. The save is guarded, so a
// failure is dealt with there and the teardown goes on.
CWSExplorerView::~CWSExplorerView()
{
    CQelpropertiesWnd::DetachDefaultWnd(this);
    DetachTarget();
    SaveIfModified(QStringLiteral("CWSExplorerView::~CWSExplorerView"));
    m_wndTree->RecyleThisObject();
    ReleaseStoreMgr();
    m_registrations.clear();
    CWnd_BCastCancel(this);
}

VantroMgr* CWSExplorerView::Workspace() const
{
    return m_host ? m_host->Workspace() : nullptr;
}

// ---- the store ----------------------------------------------------------------

QString CWSExplorerView::StorePath() const
{
    // Empty while no store is attached, even if m_strFilename still holds a path, as it does after
    // a restore that was refused.
    return m_pVantroMgr ? m_strFilename : QString();
}

// A pane kind without a marker accepts any store, and a null manager passes unchecked.
void CWSExplorerView::CheckRootMarker(VantroMgr* mgr, const QString& module) const
{
    if (m_rootMarker.isEmpty() || !mgr)
        return;
    if (!mgr->GetRoot().r_Attr().Exists(m_rootMarker))
        WSPane_Refuse(module, QStringLiteral("%1 is not a %2 store (no \"%3\")")
                           .arg(mgr->GetFilename(), m_strClassLabel.isEmpty() ? m_kind : m_strClassLabel, m_rootMarker));
}

// Takes ownership at once: if the list of attached stores refuses the manager, it is deleted here
// and the error goes on, so a caller must not delete it again. A store held before is released
// without a save, which is why NewStoreMgr and OpenStoreMgr refuse when the pane already has one.
void CWSExplorerView::AdoptStoreMgr(VantroMgr* mgr)
{
    ReleaseStoreMgr();
    try {
        WS_InsertDStore(mgr);
    } catch (...) {
        delete mgr;
        throw;
    }
    m_pVantroMgr = mgr;
    // A choice to discard belonged to the previous store; the new one is saved again by
    // SaveIfModified.
    m_discard = false;
}

// Does not save and does not touch the tree, so a caller does both first, as the destructor does.
// The triggers and the list entry go before the delete because both refer to the living manager.
void CWSExplorerView::ReleaseStoreMgr()
{
    if (!m_pVantroMgr)
        return;
    m_pVantroMgr->DropTriggers(QelposAll, this);
    WS_RemoveDStore(m_pVantroMgr);
    delete m_pVantroMgr;
    m_pVantroMgr = nullptr;
}

void CWSExplorerView::NewStoreMgr(const QString& path)
{
    const QString module = QStringLiteral("CWSExplorerView::NewStoreMgr");
    if (m_pVantroMgr)
        WSPane_Refuse(module, QStringLiteral("The pane holds a store already"));
    // From release() on the pointer is bare: a failure before AdoptStoreMgr has to delete it here,
    // and after that call it is no longer this method's to delete.
    VantroMgr* mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeCreate, module, QStringLiteral("The %1 store").arg(m_strClassLabel.isEmpty() ? m_kind : m_strClassLabel)).release();
    // Declared before the first save, so the file on disk carries the marker that CheckRootMarker
    // asks for when the store is opened again.
    if (!m_rootMarker.isEmpty())
        mgr->GetRoot().r_Attr().DeclareItem(m_rootMarker);
    if (!mgr->Save(nullptr, false)) {
        delete mgr;
        ThrowQelpevent();
    }
    m_strFilename = path;
    AdoptStoreMgr(mgr);
    RefreshView();
}

void CWSExplorerView::OpenStoreMgr(const QString& path)
{
    const QString module = QStringLiteral("CWSExplorerView::OpenStoreMgr");
    if (m_pVantroMgr)
        WSPane_Refuse(module, QStringLiteral("The pane holds a store already"));
    VantroMgr* mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeOpen, module, QStringLiteral("The %1 store").arg(m_strClassLabel.isEmpty() ? m_kind : m_strClassLabel)).release();
    // This method still owns the manager here, so a store with the wrong marker is deleted before
    // the error goes on.
    try {
        CheckRootMarker(mgr, module);
    } catch (...) {
        delete mgr;
        throw;
    }
    // A refused store leaves the pane as it was (a restore keeps its path).
    const QString previous = m_strFilename;
    m_strFilename = path;
    // AdoptStoreMgr has already deleted the manager when it raises, so the path is the one thing
    // left to put back.
    try {
        AdoptStoreMgr(mgr);
    } catch (...) {
        m_strFilename = previous;
        throw;
    }
    RefreshView();
}

void CWSExplorerView::RestoreStoreMgr(const QString& path)
{
    // Set before opening on purpose: OpenStoreMgr then saves this same path as the previous one,
    // and a refusal puts it back instead of clearing it. DropCustomState can then still name the
    // entry.
    m_strFilename = path;
    OpenStoreMgr(path);
}

bool CWSExplorerView::IsStoreModified() const
{
    return m_pVantroMgr && m_pVantroMgr->IsModified();
}

bool CWSExplorerView::IsStoreValid() const
{
    return VantroMgr_IsValid(m_pVantroMgr);
}

// Having no store counts as success; a failed save raises the error that Save left behind.
void CWSExplorerView::SaveStore()
{
    if (m_pVantroMgr && !m_pVantroMgr->Save(nullptr, false))
        ThrowQelpevent();
}

// True means nothing stands in the way of letting the store go: it was saved, unmodified, absent
// or meant to be discarded. False comes from a failed save, and OnRelease then keeps the pane
// open.
bool CWSExplorerView::SaveIfModified(const QString& module)
{
    if (m_discard || !m_pVantroMgr || !IsStoreModified())
        return true;
    return Qelpevent_Guard(module, [&] { SaveStore(); });
}

// ---- workspace state ------------------------------------------------------------

void CWSExplorerView::SaveCustomState()
{
    if (!m_kind.isEmpty())
        WS_RecordStoreEntry(Workspace(), m_kind, StorePath());
}

void CWSExplorerView::DropCustomState()
{
    // Both paths are passed because StorePath is empty when no store is attached, while
    // m_strFilename may still name the file of a refused restore.
    if (!m_kind.isEmpty())
        WS_DropStoreEntries(Workspace(), m_kind, {StorePath(), m_strFilename});
}

// ---- pane operations --------------------------------------------------------------

void CWSExplorerView::AttachClassConfig(const DovraField& settings)
{
    if (settings)
        m_classConfig = settings.DeclareItem(ClassConfigKey());
}

bool CWSExplorerView::IsRemovableItem(QTreeWidgetItem* item) const
{
    if (!item)
        return true;
    return !IsRootItem(item) && !IsFolderItem(item);
}

// Leaves the tree empty and without a bold item; connecting it to the store is the work of
// BindTreeToRoot.
void CWSExplorerView::RefreshView()
{
    m_wndTree->RecyleThisObject();
    m_wndTree->SetBoldItem(nullptr);
}

// Binds one body and one enabled test to several ids. The handlers keep copies of the arguments,
// since they run long after this call has returned. Both functions are called without a test for
// emptiness, so both must be set.
void CWSExplorerView::BindCommands(std::initializer_list<int> ids, const QString& module, std::function<void(int)> body,
                                   std::function<bool()> enabled)
{
    VantroCommandMap& map = CommandMap();
    for (int id : ids) {
        map.On(UINT(id), [module, body, enabled, id] {
            // Asked again at run time, because the state may have changed since the menu or button
            // was last updated.
            if (enabled())
                Qelpevent_Guard(module, [&] { body(id); });
        });
        map.OnUpdate(UINT(id), [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
    }
}

// Releases an earlier binding first, so the call can be repeated after the store has changed;
// without a store the tree stays empty. The trigger set here is taken back by ReleaseStoreMgr.
void CWSExplorerView::BindTreeToRoot()
{
    m_wndTree->RecyleThisObject();
    if (!m_pVantroMgr)
        return;
    m_wndTree->Connect(m_pVantroMgr, m_pVantroMgr->GetRoot().GetQelpos(), m_wndTree);
    // The pane hears its store's changes as its tree does: whichever command,
    // dialog, import or request changed the records, the markups it serves
    // learn of it from here (OnStoreChanged).
    m_pVantroMgr->CreateTrigger(4, this, m_pVantroMgr->GetRoot().GetQelpos());
}

void CWSExplorerView::OnStoreChanged(quint32 message, const DovraField& changed)
{
    (void)message;
    // Limits the publication to registered sets that the change concerns, so sinks watching other
    // sets receive nothing.
    PublishEvents([&](const DovraField& set) { return VantroMgr_TriggerConcerns(changed, set); });
    // The folder page shows the folder as it is now, and nothing once it went.
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    // The properties window is shared, so the page is touched only when it shows this pane's
    // folder list; another owner's list is left alone.
    if (!wnd || !wnd->IsPropList(m_folderList) || wnd->GetPropListOwner() != this)
        return;
    // The shown folder is remembered by position and looked up anew, so no field object is kept
    // across changes to the store.
    const DovraField folder = m_pVantroMgr ? m_pVantroMgr->Qelpos2Object(m_folderShown) : DovraField();
    if (!folder)
        wnd->EmptyPropList();
    else
        CQelpropertiesWnd::RenewDefaultList(m_folderList, [&](CQelpropertiesWnd* w) { FillFolderProperties(w, folder); });
}

// The root is no folder here even if it carries the attribute, because it has no parent item;
// callers that accept both ask IsRootItem too. The position is checked with IsField before it is
// resolved.
bool CWSExplorerView::IsFolderItem(QTreeWidgetItem* item) const
{
    if (!item || !item->parent() || !m_pVantroMgr)
        return false;
    const Qelpos pos = m_wndTree->GetItemQelpos(item);
    if (!m_pVantroMgr->IsField(pos))
        return false;
    return m_pVantroMgr->Qelpos2Object(pos).r_Attr().Exists(kFolder);
}

bool CWSExplorerView::IsRootItem(QTreeWidgetItem* item) const
{
    return item && !item->parent();
}

// Orders the direct children of the item by name, ignoring case, and does not go into subfolders.
// With C, A, B the first pass swaps to A, C, B, the second to A, B, C, and the third finds nothing
// and ends the loop. Equal names are not swapped, or the loop would never end.
void CWSExplorerView::SortByName(QTreeWidgetItem* item)
{
    Qelpevent_Guard(QStringLiteral("CWSExplorerView::SortByName"), [&] {
        if (!m_pVantroMgr || !item)
            return;
        const Qelpos pos = m_wndTree->GetItemQelpos(item);
        if (!m_pVantroMgr->IsField(pos))
            return;
        DovraField node = m_pVantroMgr->Qelpos2Object(pos);
        const bool expanded = item->isExpanded();
        // Bubble passes: swap the first pair out of order, start again.
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (int i = 1; i < node.GetCount(); ++i) {
                // Fetched anew for each comparison, since a swap changes which child stands at an
                // index.
                DovraField a = node.Child(i - 1), b = node.Child(i);
                if (a.GetName().toUpper().compare(b.GetName().toUpper()) > 0) {
                    VantroMgr_Swap(m_pVantroMgr, a, b);
                    swapped = true;
                    break;
                }
            }
        }
        m_pVantroMgr->TriggerUPDATE(node);
        // The update may have rebuilt the tree's items, so the old item pointer is not used again;
        // the item is found by its position and gets its expanded state back.
        if (QTreeWidgetItem* again = m_wndTree->FindItem(pos))
            again->setExpanded(expanded);
    });
}

// Works below the root or a folder and returns a void field when the item is neither or no free
// name is found. The folder attribute is declared before the insertion is announced, so listeners
// already see it as a folder. The announcement names the parent, not the new child.
DovraField CWSExplorerView::NewFolder(QTreeWidgetItem* item)
{
    if (!m_pVantroMgr || !(IsRootItem(item) || IsFolderItem(item)))
        return {};
    DovraField parent = m_wndTree->GetItemItem(item);
    QString name;
    if (!parent || !VantroTreeCtrl_UniqueItemName(name, parent, QStringLiteral("Folder"), 10))
        return {};
    DovraField folder = parent.r_Desc().PushBack(name);
    folder.r_Attr().DeclareItem(kFolder);
    m_pVantroMgr->SetModified();
    m_pVantroMgr->TriggerINSERT(parent);
    item->setExpanded(true);
    return folder;
}

// Sends the frame the pane's handle, with the store's manager as second value when a save was
// chosen and 0 otherwise. Ownership does not move: m_pVantroMgr keeps the pointer. Without a host,
// a frame window or a drop message nothing is posted.
void CWSExplorerView::PostRelease(bool save)
{
    if (m_host && m_host->FrameWindow() && m_dropMessage)
        Vantro_PostMessage(m_host->FrameWindow(), m_dropMessage, WSPane_Handle(this),
                           save && m_pVantroMgr ? LPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)) : 0);
}

void CWSExplorerView::OnRelease()
{
    constexpr uint32_t ask = MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL;
    const QString caption = m_strFilename;
    bool save = false;
    if (IsStoreModified() && !m_releaseSaveQuestion.isEmpty()) {
        // Yes saves and goes on, No goes on without saving, and any other answer leaves the pane
        // open.
        const int answer = Vantro_MessageBox(m_releaseSaveQuestion, caption, ask);
        if (answer != IDYES && answer != IDNO)
            return;
        save = answer == IDYES;
        // A save that fails ends the release here, so the changes stay in the open pane.
        if (save && !SaveIfModified(QStringLiteral("CWSExplorerView::OnRelease")))
            return;
    }
    // Here No and Cancel mean the same: anything but Yes keeps the pane.
    if (!m_releaseQuestion.isEmpty() && Vantro_MessageBox(m_releaseQuestion, caption, ask) != IDYES)
        return;
    PostRelease(save);
}

// Records the choice and changes the button's picture; it does not reorder the tree itself. Ids
// outside 145 to 148 and the choice already in force are ignored.
void CWSExplorerView::OnSortCommand(int id)
{
    if (id < 145 || id > 148 || id == m_nSortCmd)
        return;
    m_nSortCmd = id;
    if (m_sortButton)
        m_sortButton->setIcon(SortImage(id));
    m_toolBar->update();
}

QIcon CWSExplorerView::SortImage(int id)
{
    static const char* letters[] = {"T", "A", "F", "E"};   // 145 .. 148
    // An id outside the range is clamped to the nearest letter: 146 gives index 1, "A", while 0
    // gives "T" and 200 gives "E".
    return WS_TreeImage(QColor(0x455A64), QString::fromLatin1(letters[qBound(0, id - 145, 3)]));
}

QToolButton* CWSExplorerView::AddSortButton(const std::vector<VantroMenuItem>& table)
{
    QMenu* menu = VantroMenu_SubMenu(VantroMenu_Build(table, this, this), 0);
    m_sortButton = new QToolButton(m_toolBar);
    m_sortButton->setObjectName(QStringLiteral("Sorting"));
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_sortButton->setMenu(menu);
    m_sortButton->setIcon(SortImage(m_nSortCmd));
    // The menu's entries are brought up to date each time it is about to open, which is when
    // OnCmdMsg supplies their enabled and check states.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { CMenu_OnInitPopupMenu(menu, this); });
    m_toolBar->addWidget(m_sortButton);
    return m_sortButton;
}

// Repaints and returns 1 when the edit belongs to one of the given lists and that list is the one
// now shown; otherwise returns 0, also when there is no properties window.
int CWSExplorerView::RepaintOnListEdit(WPARAM wParam, LPARAM lParam, std::initializer_list<QUuid> lists)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd)
        return 0;
    for (const QUuid& guid : lists)
        if (CQelpropertiesWnd::IsEditOfList(wParam, lParam, guid) && wnd->IsPropList(guid)) {
            m_wndTree->viewport()->update();
            update();
            return 1;
        }
    return 0;
}

// ---- common commands --------------------------------------------------------------

bool CWSExplorerView::IsCommandEnabled(int id) const
{
    QTreeWidgetItem* selected = m_wndTree->GetSelectedItem();
    switch (id) {
    case ID_WSPANE_SAVE: return m_pVantroMgr && IsStoreModified();
    // Defragmenting is held back while an item is bold, that is, while one is marked as active.
    case ID_WSPANE_DEFRAGMENT: return m_pVantroMgr && !m_wndTree->GetBoldItem();
    case ID_WSPANE_ASSERTVALID: return m_pVantroMgr != nullptr;
    case ID_WSPANE_NEWFOLDER: return m_pVantroMgr && (IsRootItem(selected) || IsFolderItem(selected));
    case ID_WSPANE_REMOVEFOLDER: return IsFolderItem(selected);
    // Any selected item will do; whether the new name is accepted is decided when the label edit
    // ends.
    case ID_WSPANE_RENAME: return selected != nullptr;
    default: return IsCommonCommand(UINT(id));   // Properties and the sort choices
    }
}

// Tests the enabled state again, so a call that did not come through a menu cannot run a disabled
// command. True means the command was taken, not that it succeeded: an error caught by a guard
// still ends in true.
bool CWSExplorerView::OnCommand(int id)
{
    if (!IsCommandEnabled(id))
        return false;
    QTreeWidgetItem* selected = m_wndTree->GetSelectedItem();
    switch (id) {
    case ID_WSPANE_SAVE:
        Qelpevent_Guard(QStringLiteral("CWSExplorerView::OnFileWSpaceSave"), [&] {
            CWaitCursor wait;
            SaveStore();
        });
        break;
    case ID_WSPANE_DEFRAGMENT:
        Qelpevent_Guard(QStringLiteral("CWSExplorerView::OnFileWSpaceDefragment"), [&] {
            CWaitCursor wait;
            // The tree lets go of the store before the defragmenting save, which differs from
            // SaveStore by its second argument, and RefreshView runs once that save has succeeded.
            m_wndTree->RecyleThisObject();
            setWindowTitle(QStringLiteral("%1 View").arg(m_strClassLabel));
            if (!m_pVantroMgr->Save(nullptr, true))
                ThrowQelpevent();
            RefreshView();
        });
        break;
    case ID_WSPANE_ASSERTVALID:
        Qelpevent_Guard(QStringLiteral("CWSExplorerView::OnFileWSpaceAssertValid"), [&] {
            CWaitCursor wait;
            if (!m_pVantroMgr->AssertValid())
                ThrowQelpevent();
        });
        break;
    case ID_WSPANE_NEWFOLDER: NewFolder(selected); break;
    case ID_WSPANE_REMOVEFOLDER: RemoveFolder(selected); break;
    case ID_WSPANE_RENAME:
        m_wndTree->setFocus();
        m_wndTree->EditLabel(selected);
        break;
    case ID_WSPANE_PROPERTIES: ShowFolderProperties(selected); break;
    default: OnSortCommand(id); break;
    }
    return true;
}

// An empty folder goes without a question; for one with children anything but Yes keeps it. The
// selection may be the root or a plain item, and for those nothing happens.
bool CWSExplorerView::RemoveFolder(QTreeWidgetItem* item)
{
    if (!IsFolderItem(item))
        return false;
    DovraField folder = m_wndTree->GetItemItem(item);
    if (folder.GetCount() > 0
        && Vantro_MessageBox(QStringLiteral("Are you sure you wish to remove a NON-empty folder?"), folder.GetName(),
                             MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return false;
    CWaitCursor wait;
    // Announced while the folder is still in the tree, so that its position still means something
    // to the listeners; Drop then removes it with its contents.
    m_pVantroMgr->TriggerDELETE(folder);
    folder.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

// The pane kind's own bindings are asked first and so take the place of a common command with the
// same id. With a ui object the call just reports state and runs nothing; without one it runs the
// command.
bool CWSExplorerView::OnCmdMsg(UINT id, VantroCmdUI* ui)
{
    if (VantroCmdTarget::OnCmdMsg(id, ui))
        return true;
    if (!IsCommonCommand(id))
        return false;
    if (ui) {
        ui->Enable(IsCommandEnabled(int(id)));
        if (id >= ID_WSPANE_SORT_GROUPBYTYPE && id <= ID_WSPANE_SORT_ACCESS)
            ui->SetCheck(int(id) == m_nSortCmd ? 1 : 0);
        return true;
    }
    return OnCommand(int(id));
}

// Tells whether the pane knows the command at all, whatever its enabled state is at the moment.
bool CWSExplorerView::HasCommand(UINT id) const
{
    return IsCommonCommand(id) || VantroCmdTarget::HasCommand(id);
}

bool CWSExplorerView::ShowFolderProperties(QTreeWidgetItem* item)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || !IsFolderItem(item))
        return false;
    const DovraField folder = m_wndTree->GetItemItem(item);
    // The page already shows this folder for this pane. Changes to its content are brought in by
    // OnStoreChanged, so there is no need to build it again.
    if (wnd->IsPropList(m_folderList) && wnd->GetPropListOwner() == this && m_folderShown == folder.GetQelpos())
        return false;
    CQelpropertiesWnd::CreatePropList(wnd, this, m_folderList, SNK_Properties);
    // OnStoreChanged finds the folder to renew by this position.
    m_folderShown = folder.GetQelpos();
    FillFolderProperties(wnd, folder);
    return true;
}

void CWSExplorerView::FillFolderProperties(CQelpropertiesWnd* wnd, const DovraField& folder)
{
    wnd->AddGroup_HEADING(nullptr, QStringLiteral("Dataspace Folder"), QStringLiteral("Personnel data space folder properties"));
    wnd->AddGroup(nullptr, folder.GetName(), QStringLiteral("Name"),
                  QStringLiteral("Name assigned to data space folder in the explorer tree"));
}

QMenu* CWSExplorerView::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = m_wndTree->itemAt(viewportPos);
    // The menu's commands act on the selection, so the item under the pointer is selected before
    // the popup opens. On empty space the selection stays as it was and the Miscellaneous popup
    // appears.
    if (item)
        m_wndTree->SelectItem(item);
    m_lastPopup = VantroMenu_SubMenu(m_defaultMenu, IsRootItem(item) ? WSPanePopup_Root : WSPanePopup_Misc);
    Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

void CWSExplorerView::OnTreeClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    m_wndTree->SelectItem(item);
    if (IsFolderItem(item))
        ShowFolderProperties(item);
}

void CWSExplorerView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(QStringLiteral("CWSExplorerView::OnNMDblclk"), [&] {
        QTreeWidgetItem* selected = m_wndTree->GetSelectedItem();
        // An item becomes bold only if its position is a field of the store.
        if (selected && m_pVantroMgr && m_pVantroMgr->IsField(m_wndTree->GetItemQelpos(selected)))
            m_wndTree->SetBoldItem(selected);
    });
}

// ---- keys and broadcasts ----------------------------------------------------------

bool CWSExplorerView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_wndTree->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            QTreeWidgetItem* item = m->button() == Qt::LeftButton ? m_wndTree->itemAt(m->position().toPoint()) : nullptr;
            // Keeps the store position rather than the item pointer, because the tree may be
            // rebuilt before the mouse moves. Another button or a press on empty space clears it,
            // so no drag can start from there.
            m_pressQelpos = item ? m_wndTree->GetItemQelpos(item) : QelposNone;
            m_pressPoint = m->position().toPoint();
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_pressQelpos = QelposNone;
        } else if (e->type() == QEvent::MouseMove && m_pressQelpos != QelposNone) {
            auto* m = static_cast<QMouseEvent*>(e);
            // The pointer must travel at least the platform's drag distance, counted as horizontal
            // plus vertical steps, so a slightly shaky click is not taken for a drag.
            if ((m->buttons() & Qt::LeftButton) &&
                (m->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
                QTreeWidgetItem* item = m_wndTree->FindItem(m_pressQelpos);
                // Cleared before the drag begins, so one press starts one drag at most, even if
                // more mouse moves arrive while it runs.
                m_pressQelpos = QelposNone;
                if (item && OnTreeBeginDrag(item))
                    return true;
            }
        }
    }
    // A tree position is mapped to the viewport first, because itemAt works in viewport
    // coordinates.
    if ((watched == m_wndTree || watched == m_wndTree->viewport()) && e->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(e);
        // From the keyboard there is no point: the tree only takes the focus.
        if (menu->reason() == QContextMenuEvent::Keyboard)
            m_wndTree->setFocus();
        else
            OnTreeContextMenu(watched == m_wndTree ? m_wndTree->viewport()->mapFrom(m_wndTree, menu->pos()) : menu->pos(),
                              menu->globalPos());
        return true;
    }
    if (watched == m_wndTree && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Escape clears the cut mark and still goes on to the default handling; F2 below is
        // swallowed.
        if (key->key() == Qt::Key_Escape)
            m_wndTree->SelectCutItem(nullptr);
        if (key->key() == Qt::Key_F2 && !m_wndTree->IsEditingLabel()) {
            Vantro_PostCommand(this, ID_WSPANE_RENAME);
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, e);
}

bool CWSExplorerView::event(QEvent* e)
{
    if (Vantro_HandleCommandEvent(e, *this))
        return true;
    if (e->type() == DovraTriggerEvent::Type()) {
        const auto* t = static_cast<const DovraTriggerEvent*>(e);
        // A trigger event may arrive after its store was released or replaced. The pointers are
        // just compared, so an old manager is not touched, and the event counts as handled either
        // way.
        if (m_pVantroMgr && t->mgr() == m_pVantroMgr)
            Qelpevent_Guard(QStringLiteral("CWSExplorerView::OnStoreChanged"), [&] {
                OnStoreChanged(t->message(), m_pVantroMgr->Qelpos2Object(t->position()));
            });
        return true;
    }
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        if (m->message() == WM_APP_BOLDACTIVEITEM) {
            QTreeWidgetItem* item = nullptr;
            // The broadcast reaches every registered pane. The one whose tree shows the named
            // manager marks the item; the others, and any pane when the position is 0, clear
            // theirs, so an active item is bold in the pane of its own store.
            if (reinterpret_cast<VantroMgr*>(m->wParam()) == m_wndTree->GetVantroMgr() && m->lParam() != 0)
                item = m_wndTree->FindItem(Qelpos(m->lParam()));
            m_wndTree->SetBoldItem(item);
            m->result = 0;
            return true;
        }
        if (m->message() == WM_APP_SAVESTORES) {
            SaveIfModified(QStringLiteral("CWSExplorerView::OnSaveStores"));
            m->result = 0;
            return true;
        }
    }
    return QDockWidget::event(e);
}

// ---- event-set service ------------------------------------------------------------

const Qelp_MSGMAP* CWSExplorerView::EventSetMsgMap()
{
    // Built once at first use and linked to the base class's map, which stays reachable behind
    // these three requests.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request(MarkupRequest::EventsReg, &CWSExplorerView::On_WSEventsReg),
        Qelp_MSGMAP::Request(MarkupRequest::EventsEdit, &CWSExplorerView::On_WSEventsEdit),
        Qelp_MSGMAP::Request(MarkupRequest::EventsDelete, &CWSExplorerView::On_WSEventsDelete),
    });
    return &map;
}

bool CWSExplorerView::IsInProcessRequest(const QelpeerMsg* msg) const
{
    // Answers go to a sink; one that this process did not open is nobody's here.
    return !msg->GetFrom().IsEmpty() && VantroSinkIsValid(ItemUInt(msg->r_datn(), MarkupItem::SinkID)) != 0;
}

// Common frame of the three event requests. It first makes sure of the user-interface thread,
// since the store may be used from there alone, and otherwise passes the request over to it. The
// body then runs with an existing set; with no store or no set at the path the result is 0. An
// error from the body is sent to the requester as the answer, and the result is 1.
int CWSExplorerView::RunEventRequest(QelpeerMsg* msg, const QString& module, const QString& advice,
                                     const std::function<int(DovraField& set)>& body)
{
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(m_host ? m_host->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    int result = 0;
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        if (!m_pVantroMgr)
            return;
        DovraField set = m_pVantroMgr->GetRoot().SelectObject(ItemText(msg->r_datn(), MarkupItem::EventsPath));
        if (!set)
            return;
        result = body(set);
    });
    if (failed) {
        // The advice is added before the answer is made from the event, so the requester gets it
        // too. The event is cancelled last, because it has been reported by then.
        failed->Advice(advice);
        PostQelpeerMsg(msg->ExceptionFactory(*failed));
        failed->Cancel(true);
        return 1;
    }
    return result;
}

int CWSExplorerView::On_WSEventsReg(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunEventRequest(msg, QStringLiteral("CWSExplorerView::On_WSEventsReg"),
                           QStringLiteral("Event services request abandoned"), [&](DovraField&) {
        const DovraField& data = msg->r_datn();
        const quint32 sink = ItemUInt(data, MarkupItem::SinkID);
        // A sink has one registration: asking again with the same SinkID replaces the earlier
        // request instead of adding a second.
        auto it = std::find_if(m_registrations.begin(), m_registrations.end(),
                               [&](const WSExplorerSrvCntRegs& r) { return r.SinkID == sink; });
        if (it == m_registrations.end())
            it = m_registrations.insert(m_registrations.end(), WSExplorerSrvCntRegs{});
        WSExplorerSrvCntRegs& reg = *it;
        // Back to the defaults first, so a wildcard, wParam or lParam from an earlier registration
        // does not live on when the new request leaves it out.
        reg = WSExplorerSrvCntRegs{};
        reg.SinkID = sink;
        reg.sinkCode = ItemUInt(data, MarkupItem::QelpsysID);
        reg.path = ItemText(data, MarkupItem::EventsPath);
        if (data.Exists(MarkupItem::WildcardEvents))
            reg.wildcard = ItemText(data, MarkupItem::WildcardEvents);
        if (data.Exists(MarkupItem::wParam))
            reg.wParam = ItemUInt(data, MarkupItem::wParam);
        if (DovraField l = data.SelectItem(MarkupItem::lParam))
            reg.lParam = l.r_data().c_int();
        // Publishes to every registration, so the new sink gets its events at once and the others
        // get theirs again.
        PublishEvents();
        return 1;
    });
}

int CWSExplorerView::On_WSEventsDelete(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunEventRequest(msg, QStringLiteral("CWSExplorerView::On_WSEventsDelete"),
                           QStringLiteral("Event delete request abandoned"), [&](DovraField& set) {
        const QString id = ItemText(msg->r_datn(), MarkupItem::EventId);
        bool changed = false;
        // Names can repeat in a set, so the loop runs until none is left: two events with the same
        // id take two rounds, each announced before its own removal. An empty id removes nothing.
        while (!id.isEmpty() && set.Exists(id)) {
            m_pVantroMgr->TriggerDELETE(set.SelectItem(id));
            set.Delete(id);
            changed = true;
        }
        // A removal is published from its announcement (OnStoreChanged).
        if (changed)
            m_pVantroMgr->SetModified();
        else
            PublishEvents();
        return 1;
    });
}

int CWSExplorerView::On_WSEventsEdit(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunEventRequest(msg, QStringLiteral("CWSExplorerView::On_WSEventsEdit"),
                           QStringLiteral("Event edit request abandoned"), [&](DovraField& set) {
        const WSEventSeriesDialog& dialog = EventSeriesDialog();
        // With no dialog set, or one closed by anything but OK, the set counts as unchanged and is
        // just published again.
        if (dialog && dialog(set.GetParent(), set, this) == IDOK) {
            // Published from its announcement (OnStoreChanged).
            m_pVantroMgr->SetModified();
            m_pVantroMgr->TriggerUPDATE(set);
        } else {
            PublishEvents();
        }
        return 1;
    });
}

void CWSExplorerView::PublishEvents()
{
    PublishEvents({});
}

// Sends each registered sink the present content of its set, as far as concerned lets it through;
// an empty function lets every set through. A sink gets one refresh message and then a copy of
// each event, so a set of three events makes four messages. Registrations whose sink has gone are
// dropped on the way, which makes this the place where the list is cleaned up.
void CWSExplorerView::PublishEvents(const std::function<bool(const DovraField& set)>& concerned)
{
    if (!m_pVantroMgr)
        return;
    for (auto it = m_registrations.begin(); it != m_registrations.end();) {
        if (!VantroSinkIsValid(it->SinkID)) {
            it = m_registrations.erase(it);
            continue;
        }
        // The iterator moves on here, before the early exits below, so each continue goes to the
        // next registration. The reference stays valid because nothing is erased or added during
        // the rest of the round.
        WSExplorerSrvCntRegs& reg = *it++;
        DovraField set = m_pVantroMgr->GetRoot().SelectObject(reg.path);
        if (!set || (concerned && !concerned(set)))
            continue;
        std::fputs(qPrintable(set.PrintText(0, 1)), stdout);
        std::fputc('\n', stdout);
        if (!set.r_Attr().Exists(kEventSet))
            continue;
        // Goes out ahead of the events and carries the set's name and the refresh mark, so a
        // receiver can tell it from the event copies that follow.
        DovraField refresh(set.GetName());
        refresh.r_Attr().DeclareItem(kRefresh, DovraData(0));
        PostQelpeerSnc(reg.SinkID, reg.sinkCode, refresh, WPARAM(reg.wParam), LPARAM(reg.lParam));
        const DovraField description = set.r_Attr().SelectItem(EventKey::Description);
        const DovraField webRef = set.r_Attr().SelectItem(EventKey::WebRef);
        DovraCurs cursor(set);
        for (int i = 0; cursor.Goto(i); ++i) {
            if (!cursor.IsItem())
                continue;
            DovraField event = cursor.r_item();
            // An event whose value is not a date yet is given the current time in the store
            // itself. The next publication then finds a double and leaves it, so publishing can
            // mark the store modified.
            if (event.r_data().c_type() != DovraType_Double) {
                event.r_data() = double(COleDateTime::GetCurrentTime());
                m_pVantroMgr->SetModified();
            }
            // The set's description and web reference are added to a copy, which lets the receiver
            // see them with the event while the stored event stays without them.
            DovraField copy = event.Clone();
            if (description)
                copy.r_Attr() += description;
            if (webRef)
                copy.r_Attr() += webRef;
            PostQelpeerSnc(reg.SinkID, reg.sinkCode, copy, WPARAM(reg.wParam), LPARAM(reg.lParam));
        }
        reg.lastPublication = QDateTime::currentDateTime();
        // Cuts the time to whole seconds: 14:05:09.731 is kept as 14:05:09.
        reg.lastPublication.setTime(QTime(reg.lastPublication.time().hour(), reg.lastPublication.time().minute(),
                                          reg.lastPublication.time().second()));
    }
}
