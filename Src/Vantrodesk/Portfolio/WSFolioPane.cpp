/*
 * Base for panes that show one portfolio store as a tree of accounts, folders, contracts and
 * payments. A store is created or opened through a manager, adopted by the pane and bound to the
 * tree, after which tree items are resolved to records by position on every use. Edits follow one
 * pattern: change the record, mark the store changed and fire the matching trigger. Requests from
 * other targets are run on the user-interface thread, with failures sent back as replies.
 * Registered sinks receive copies of records written since their last publication, and those walks
 * may themselves change the store.
 */
#include "WSFolioPane.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "DovrauiWaitCursor.h"
#include "FolioRecords.h"
#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>

// An absent item gives a null string, so callers need no test of their own before using the result
// as a path or a wildcard.
QString WSFolio_ItemText(const DovraField& data, const QString& name)
{
    const DovraField item = data.SelectItem(name);
    return item ? item.r_data().c_wstr() : QString();
}

// An absent item reads as 0, which callers cannot tell from a stored 0.
quint32 WSFolio_ItemUInt(const DovraField& data, const QString& name)
{
    const DovraField item = data.SelectItem(name);
    return item ? item.r_data().c_uint() : 0;
}

// ---- registrations ----------------------------------------------------------------

void WSFolioRegistrations::Register(const DovraField& data, const QString& pathItem)
{
    const quint32 sink = WSFolio_ItemUInt(data, QStringLiteral("SinkID"));
    // SinkID is the key: a sink that registers again replaces its entry instead of gaining a
    // second one, so it is not sent the same record twice.
    auto it = std::find_if(m_list.begin(), m_list.end(), [&](const WSFolioSrvCntRegs& r) { return r.SinkID == sink; });
    if (it == m_list.end())
        it = m_list.insert(m_list.end(), WSFolioSrvCntRegs{});
    WSFolioSrvCntRegs& reg = *it;
    // The whole entry is reset, lastPublication included, so nothing of an earlier request from
    // this sink carries over into the new one.
    reg = WSFolioSrvCntRegs{};
    reg.SinkID = sink;
    reg.sinkCode = WSFolio_ItemUInt(data, QStringLiteral("QelpsysID"));
    reg.path = WSFolio_ItemText(data, pathItem);
    reg.wildcard = WSFolio_ItemText(data, QStringLiteral("WildcardStkCde"));
    reg.wParam = WSFolio_ItemUInt(data, QStringLiteral("wParam"));
    if (const DovraField l = data.SelectItem(QStringLiteral("lParam")))
        reg.lParam = l.r_data().c_int();
}

// Returns true when at least one walk changed the store; Published() turns that into the modified
// flag.
bool WSFolioRegistrations::Publish(QelpeerTarget& target, const DovraField& root, bool refresh)
{
    bool wrote = false;
    for (auto it = m_list.begin(); it != m_list.end();) {
        // Sinks that have gone are dropped here, during the walk. erase() yields the next entry,
        // which is why the loop header does not advance the iterator.
        if (!VantroSinkIsValid(it->SinkID)) {
            it = m_list.erase(it);
            continue;
        }
        // Advanced before the path is tested, so that the continue below cannot loop on the same
        // entry.
        WSFolioSrvCntRegs& reg = *it++;
        // A path that does not resolve keeps its registration and its old lastPublication; once
        // the path exists, the next call publishes from that earlier stamp.
        const DovraField path = root.SelectObject(reg.path);
        if (!path)
            continue;
        const WPARAM wParam = WPARAM(reg.wParam);
        const LPARAM lParam = LPARAM(reg.lParam);
        // The marker is posted ahead of the copies, so the receiver learns of the refresh before
        // the first record arrives. The walk then gets -1 in place of the last stamp.
        if (refresh) {
            DovraField marker(QStringLiteral("$REFRESH"));
            marker.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
            target.PostQelpeerSnc(reg.SinkID, reg.sinkCode, marker, wParam, lParam);
        }
        // The compound assignment still calls FolioPublish when wrote is already true; a
        // short-circuiting "or" would leave the later sinks without their records.
        wrote |= FolioPublish(path, m_kind, reg.wildcard, refresh ? -1 : reg.lastPublication,
                              [&](const DovraField& copy) {
                                  target.PostQelpeerSnc(reg.SinkID, reg.sinkCode, copy, wParam, lParam);
                              });
        // Taken after the walk: whatever the walk stamped is older than this.
        reg.lastPublication = FolioStampNow();
    }
    return wrote;
}

// ---- the pane ---------------------------------------------------------------------

WSFolioPane::WSFolioPane(const WSFolioPaneTexts& texts, QWidget* parent)
    : CWSExplorerView(parent), m_texts(texts)
{
    SetRootMarker(texts.marker);
    // Every kind of the store is shown: accounts, their folders, year folders,
    // contracts and payments.
    TreeCtrl()->GetListVantroFilters() = {
        QStringLiteral("$Folder"),   QStringLiteral("$Account"),  QStringLiteral("$Transaction"),
        QStringLiteral("$Dividends"), QStringLiteral("$Position"), QStringLiteral("$Contract"),
        QStringLiteral("$Payment"),
    };
}

// Throws if the pane already holds a store, and does nothing otherwise. The operation name goes
// into the module text, as in className::New, then entryPoint, then Mgr.
void WSFolioPane::RefuseHeld(const QString& operation, const QString& path) const
{
    if (m_pVantroMgr)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(m_texts.className + QStringLiteral("::") + operation + m_texts.entryPoint + QStringLiteral("Mgr"))
            .Message(QStringLiteral("Previously opened %1 already exists").arg(m_texts.kindName))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
}

// The file is created, marked and saved before the pane adopts it, so a failed save leaves the
// pane's filename and store as they were.
void WSFolioPane::NewStoreMgr(const QString& path)
{
    RefuseHeld(QStringLiteral("New"), path);
    VantroMgr* mgr = VantroMgr::Factory(path, VantroMgr::ModeCreate);
    if (!mgr)
        ThrowQelpevent();
    // The root is named after the file without its last suffix: "a.b.Vdeskpfo" gives "a.b".
    mgr->GetRoot().r_name().c_name(QFileInfo(path).completeBaseName());
    mgr->GetRoot().r_Attr().DeclareItem(m_texts.marker, DovraData(QString()));
    mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(path));
    if (!mgr->Save(nullptr, false)) {
        // Not adopted yet, so the manager has to be deleted here.
        delete mgr;
        ThrowQelpevent();
    }
    m_strFilename = path;
    AdoptStoreMgr(mgr);
    RefreshView();
}

// Throws when a store is already held, when the file cannot be opened and when the root lacks the
// pane's marker; the pane's filename is then unchanged.
void WSFolioPane::OpenStoreMgr(const QString& path)
{
    const QString module = m_texts.className + QStringLiteral("::Open") + m_texts.entryPoint + QStringLiteral("Mgr");
    RefuseHeld(QStringLiteral("Open"), path);
    VantroMgr* mgr = VantroMgr::Factory(path, VantroMgr::ModeOpen);
    if (!mgr)
        ThrowQelpevent();
    // The marker is tested, never declared: a foreign file is refused as it is.
    if (!mgr->GetRoot().r_Attr().Exists(m_texts.marker)) {
        delete mgr;
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(path)
            .Message(QStringLiteral("Invalid or corrupted %1 file").arg(m_texts.kindName))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
    }
    // The new name is in place while the manager is being adopted, and is put back if adoption
    // throws, so the pane does not name a file it failed to take.
    const QString previous = m_strFilename;
    m_strFilename = path;
    try {
        AdoptStoreMgr(mgr);
    } catch (...) {
        m_strFilename = previous;
        throw;
    }
    // Kept for the property list; written with the next save, not for this alone.
    const bool modified = mgr->IsModified();
    // A file moved or renamed since its last save can still carry its old path, so an existing
    // value is compared and replaced.
    const DovraField name = mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(path));
    if (name.r_data().c_wstr() != path)
        name.r_data() = path;
    // Puts back the flag read before the Filename item was touched; otherwise merely opening a
    // store could leave it marked as changed.
    mgr->SetModified(modified);
    RefreshView();
}

void WSFolioPane::RefreshView()
{
    CWSExplorerView::RefreshView();
    if (!m_pVantroMgr)
        return;
    setWindowTitle(m_texts.titleFormat.arg(QFileInfo(m_strFilename).completeBaseName()));
    const DovraField root = m_pVantroMgr->GetRoot();
    // The marker is tested again here because both the new and the open path end in this method,
    // and the tree must not be bound to a root without marker or position.
    if (!root.r_Attr().Exists(m_texts.marker) || root.GetQelpos() == 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(m_texts.className + QStringLiteral("::RefreshView"))
            .Message(m_strFilename)
            .Message(QStringLiteral("Cannot isolate %1 entry point in nominated file").arg(m_texts.entryPoint))
            .Throw();
    BindTreeToRoot();
}

// Tree items hold a position, not a record handle. The position is checked with IsField before it
// is converted, so an item whose record has gone gives a void handle, which callers test for.
DovraField WSFolioPane::Node(QTreeWidgetItem* item) const
{
    if (!item || !m_pVantroMgr)
        return {};
    const Qelpos pos = TreeCtrl()->GetItemQelpos(item);
    return m_pVantroMgr->IsField(pos) ? m_pVantroMgr->Qelpos2Object(pos) : DovraField();
}

DovraField WSFolioPane::SelectedNode() const { return Node(TreeCtrl()->GetSelectedItem()); }

bool WSFolioPane::Has(QTreeWidgetItem* item, const QString& attr) const
{
    const DovraField node = Node(item);
    return node && node.r_Attr().Exists(attr);
}

// No item at all counts as removable here; RemoveItem stops that case with its own Node() test.
// Folders answer false because RemoveItem handles them first, by a separate route.
bool WSFolioPane::IsRemovableItem(QTreeWidgetItem* item) const
{
    if (!item)
        return true;
    if (IsRootItem(item) || IsAccountItem(item) || IsTransactionItem(item) || IsDividendsItem(item) ||
        IsPositionItem(item) || IsContractItem(item) || IsPaymentItem(item))
        return false;
    return !IsFolderItem(item);
}

// Accounts, transactions and dividends are tested before the general folder test, since they may
// be folders too and would otherwise be reported as "Folder".
QString WSFolioPane::ItemKindName(QTreeWidgetItem* item) const
{
    if (!Node(item))
        return QStringLiteral("NULL");
    if (IsRootItem(item))
        return QStringLiteral("Root");
    if (IsAccountItem(item))
        return QStringLiteral("Account");
    if (IsTransactionItem(item))
        return QStringLiteral("Transaction");
    if (IsDividendsItem(item))
        return QStringLiteral("Dividend");
    if (IsFolderItem(item))
        return QStringLiteral("Folder");
    return QStringLiteral("Unknown");
}

// Returns false, with nothing changed, for a record that is not a contract and for every answer
// but Yes.
bool WSFolioPane::RemoveContract(const DovraField& contract)
{
    if (!FolioIsContract(contract))
        return false;
    if (Vantro_MessageBox(QStringLiteral("Are you sure you wish to delete contract details?\n"
                                         "Such details may be manually re-established later."),
                          QStringLiteral("Contract - ") + contract.GetName(),
                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return false;
    CWaitCursor wait;
    // The account is the nearest item holding this contract's counterparts.
    DovraField account = contract.GetParent();
    // The climb ends at the topmost item if no ancestor carries the attribute.
    while (account.HasParent() && !account.r_Attr().Exists(QStringLiteral("$Transaction")))
        account = account.GetParent();
    // Announced while the record still exists; after the removal the handle would no longer lead
    // to it.
    m_pVantroMgr->TriggerDELETE(contract);
    // When FolioDeleteContract reports false, the contract is dropped directly, so a confirmed
    // deletion does not depend on its counterparts.
    if (!FolioDeleteContract(account, contract))
        contract.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

bool WSFolioPane::RemoveItem(QTreeWidgetItem* item)
{
    // Folders the user made are removable; the store's own kinds are not.
    if (IsFolderItem(item) && IsRemovableFolder(item))
        return RemoveFolder(item);
    if (!IsRemovableItem(item) || !Node(item) || IsRootItem(item))
        return false;
    CWaitCursor wait;
    const DovraField node = Node(item);
    m_pVantroMgr->TriggerDELETE(node);
    node.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

bool WSFolioPane::IsRemovableFolder(QTreeWidgetItem* item) const
{
    return IsFolderItem(item) && !IsAccountItem(item) && !IsTransactionItem(item) && !IsDividendsItem(item) &&
           !IsPositionItem(item);
}

// The item under the pointer is selected first, so commands that work on the selection act on what
// was clicked. Over empty space the selection stays, and PopupIndex gets null to choose the popup.
QMenu* WSFolioPane::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    if (item)
        TreeCtrl()->SelectItem(item);
    m_lastPopup = VantroMenu_SubMenu(m_contextMenu, PopupIndex(item));
    Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

// Sends the manager's address and the record's position, since a handle cannot travel in message
// parameters. An item without a record posts nothing.
void WSFolioPane::PostView(UINT message, QTreeWidgetItem* item)
{
    const DovraField node = Node(item);
    if (node)
        Vantro_PostThreadMessage(message, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)), LPARAM(node.GetQelpos()));
}

// A message with an empty sender is refused. With needsSink, a missing SinkID reads as 0 and is
// put to the same validity test.
bool WSFolioPane::IsInProcessRequest(const QelpeerMsg* msg, bool needsSink)
{
    if (msg->GetFrom().IsEmpty())
        return false;
    return !needsSink || VantroSinkIsValid(WSFolio_ItemUInt(msg->r_datn(), QStringLiteral("SinkID"))) != 0;
}

// Returns the body's result, 0 when there is no store or the path does not resolve, and 1 after a
// failure that was answered with an error reply.
int WSFolioPane::RunRequest(QelpeerMsg* msg, const QString& pathItem, const QString& module, const QString& advice,
                            const std::function<int(const DovraField& node)>& body)
{
    // On another thread the request is handed over and this call ends, so the store is not touched
    // below.
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(Host() ? Host()->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    int result = 0;
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        if (!m_pVantroMgr)
            return;
        const DovraField root = m_pVantroMgr->GetRoot();
        // An empty pathItem means the request is about the root; otherwise it names the message
        // item that holds the path.
        const DovraField node = pathItem.isEmpty() ? root : root.SelectObject(WSFolio_ItemText(msg->r_datn(), pathItem));
        if (node)
            result = body(node);
    });
    if (failed) {
        failed->Advice(advice);
        PostQelpeerMsg(msg->ExceptionFactory(*failed));
        failed->Cancel(true);
        return 1;
    }
    return result;
}

void WSFolioPane::Published(bool wrote)
{
    if (wrote && m_pVantroMgr)
        m_pVantroMgr->SetModified();
}

// The enabled test runs when the command is shown and again when it fires, as the state may have
// changed in between. Everything is captured by value because the handlers outlive this call; the
// id lets one body serve several commands.
void WSFolioPane::Bind(std::initializer_list<int> ids, const QString& module, std::function<void(int)> body,
                       std::function<bool()> enabled)
{
    for (int id : ids) {
        CommandMap().On(UINT(id), [module, body, enabled, id] {
            if (enabled())
                Qelpevent_Guard(module, [&] { body(id); });
        });
        CommandMap().OnUpdate(UINT(id), [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
    }
}

// The insertion is announced on the root before the tree is searched, because the account needs a
// tree item before it can be selected. A lookup that finds nothing is skipped.
void WSFolioPane::AdoptNewAccount(const DovraField& account)
{
    account.r_Attr().DeclareItem(QStringLiteral("$Account"), DovraData(QString()));
    m_pVantroMgr->SetModified();
    m_pVantroMgr->TriggerINSERT(m_pVantroMgr->GetRoot());
    if (QTreeWidgetItem* root = TreeCtrl()->FindItem(m_pVantroMgr->GetRoot().GetQelpos()))
        root->setExpanded(true);
    if (QTreeWidgetItem* item = TreeCtrl()->FindItem(account.GetQelpos()))
        TreeCtrl()->SelectItem(item);
}

void WSFolioPane::AfterDialog(const DovraField& changed, bool inserted)
{
    m_pVantroMgr->SetModified();
    if (inserted)
        m_pVantroMgr->TriggerINSERT(changed);
    else
        m_pVantroMgr->TriggerUPDATE(changed);
}

// A void record, or one without a tree item, leaves the selection alone.
void WSFolioPane::Reselect(const DovraField& node)
{
    if (QTreeWidgetItem* item = node ? TreeCtrl()->FindItem(node.GetQelpos()) : nullptr)
        TreeCtrl()->SelectItem(item);
}
