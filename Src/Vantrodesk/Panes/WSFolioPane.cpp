/*
 * Runs a pane over one store file of accounts, transactions and contracts, where a texts object
 * supplies the wording that tells a portfolio from a modelling store. NewStoreMgr and OpenStoreMgr
 * check the file, pass its manager to AdoptStoreMgr and finish in RefreshView, which binds the
 * tree. From then on a tree item is only a position, and Node turns it back into a field of the
 * current store. Edits mark the store modified and raise a trigger, and OnStoreChanged answers
 * such announcements by publishing to registered sinks and bringing the property list up to date.
 * The registrations remember per sink what was last published, so a later walk can start from that
 * stamp.
 */
#include "WSFolioPane.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "DovrauiWaitCursor.h"
#include "FolioRecords.h"
#include "MarkupRequests.h"
#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"
#include "DovraPrintf.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <cmath>
#include <algorithm>
#include <optional>

// An absent item reads as a null string, which callers can't tell from an item holding empty text
// unless they select the item themselves.
QString WSFolio_ItemText(const DovraField& data, const QString& name)
{
    const DovraField item = data.SelectItem(name);
    return item ? item.r_data().c_wstr() : QString();
}

// Zero stands for both an absent item and a stored zero, so this fits only values for which the
// two mean the same.
quint32 WSFolio_ItemUInt(const DovraField& data, const QString& name)
{
    const DovraField item = data.SelectItem(name);
    return item ? item.r_data().c_uint() : 0;
}

// ---- registrations ----------------------------------------------------------------

void WSFolioRegistrations::Register(const DovraField& data, const QString& pathItem)
{
    // The sink number is the key of the list: a second registration from the same sink replaces
    // the first, and one sink never has two entries.
    const quint32 sink = WSFolio_ItemUInt(data, MarkupItem::SinkID);
    auto it = std::find_if(m_list.begin(), m_list.end(), [&](const WSFolioSrvCntRegs& r) { return r.SinkID == sink; });
    if (it == m_list.end())
        it = m_list.insert(m_list.end(), WSFolioSrvCntRegs{});
    WSFolioSrvCntRegs& reg = *it;
    // Resetting the whole entry matters when a sink registers again: its last publication stamp
    // and account text go too, so nothing of the earlier registration decides what the new one is
    // sent.
    reg = WSFolioSrvCntRegs{};
    reg.SinkID = sink;
    reg.sinkCode = WSFolio_ItemUInt(data, MarkupItem::QelpsysID);
    reg.path = WSFolio_ItemText(data, pathItem);
    reg.wildcard = WSFolio_ItemText(data, MarkupItem::WildcardStkCde);
    reg.wParam = WSFolio_ItemUInt(data, MarkupItem::wParam);
    // Read on its own because the value is signed; without the item the entry keeps the default
    // from the reset above.
    if (const DovraField l = data.SelectItem(MarkupItem::lParam))
        reg.lParam = l.r_data().c_int();
}

// Walks the registrations once and returns true when at least one walk reported a write to the
// store. That result is what Published needs to decide whether the store counts as modified.
bool WSFolioRegistrations::Publish(QelpeerTarget& target, const DovraField& root, bool refresh)
{
    bool wrote = false;
    for (auto it = m_list.begin(); it != m_list.end();) {
        // Sinks are not required to sign off: an entry whose sink has gone is dropped here, at the
        // next publication. erase returns the following entry, so the loop must not advance again.
        if (!VantroSinkIsValid(it->SinkID)) {
            it = m_list.erase(it);
            continue;
        }
        // The iterator moves on before the body runs, so the continue below can't visit the same
        // entry twice.
        WSFolioSrvCntRegs& reg = *it++;
        // A path that doesn't resolve now keeps its registration and its old stamp, so publishing
        // resumes if the path appears later.
        const DovraField path = root.SelectObject(reg.path);
        if (!path)
            continue;
        const WPARAM wParam = WPARAM(reg.wParam);
        const LPARAM lParam = LPARAM(reg.lParam);
        // Builds a text that changes whenever the account's id or name changes, appears or goes.
        // With an id of 12 and no name it is "+12-"; with neither it is "--". An attribute that is
        // present but empty gives "+", so it still differs from a missing one.
        QString account;
        for (const char* name : {FolioKey::AccId, FolioKey::AccNam})
            if (const DovraField a = path.r_Attr().SelectItem(QLatin1String(name)))
                account += QLatin1Char('+') + a.r_data().c_wstr();
            else
                account += QLatin1Char('-');
        // The built text always has at least two characters, so an entry whose remembered text is
        // still empty counts as renamed and its first publication is a full one.
        const bool renamed = account != reg.account;
        reg.account = account;
        // The marker is posted before the walk posts its copies, so the sink is told of the
        // restart ahead of the data that follows it.
        if (refresh) {
            DovraField marker(MarkupItem::Refresh);
            marker.r_Attr().DeclareItem(MarkupItem::Refresh, DovraData(0));
            target.PostQelpeerSnc(reg.SinkID, reg.sinkCode, marker, wParam, lParam);
        }
        // The condition groups as (refresh || renamed) ? -1 : stamp, so a restart or a renamed
        // account ignores the last stamp. The |= also matters: it calls FolioPublish for each
        // entry, where a short-circuiting || would stop publishing after the first write.
        wrote |= FolioPublish(path, m_kind, reg.wildcard, refresh || renamed ? -1 : reg.lastPublication,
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
    // Each pane gets its own identifiers, so the property window can tell this pane's lists from
    // those of another pane of the same kind.
    for (QUuid& id : m_guids)
        id = QUuid::createUuid();
    SetRootMarker(texts.Marker());
    // Every kind of the store is shown (accounts, their folders, year folders,
    // contracts, payments): the tree's empty filter takes any "$" kind, and a
    // record's own items carry no attributes, so they cost nothing to skip.
    TreeCtrl()->GetListVantroFilters().clear();
}

// Throws when the pane already holds a store and returns silently otherwise. Both callers run it
// before touching the file, so a refused operation neither creates nor opens anything. The path
// only goes into the report.
void WSFolioPane::RefuseHeld(const QString& operation, const QString& path) const
{
    if (m_pVantroMgr)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(m_texts.ClassName() + QStringLiteral("::") + operation + m_texts.entryPoint + QStringLiteral("Mgr"))
            .Message(QStringLiteral("Previously opened %1 already exists").arg(m_texts.kindName))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
}

void WSFolioPane::NewStoreMgr(const QString& path)
{
    RefuseHeld(QStringLiteral("New"), path);
    const QString module = m_texts.ClassName() + QStringLiteral("::New") + m_texts.entryPoint + QStringLiteral("Mgr");
    // release() ends the automatic ownership, so until AdoptStoreMgr has taken the manager each
    // early exit has to delete it by hand.
    VantroMgr* mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeCreate, module, m_texts.kindName).release();
    mgr->GetRoot().r_name().c_name(QFileInfo(path).completeBaseName());
    // This attribute is what OpenStoreMgr and RefreshView look for; a file saved without it would
    // be refused at the next open.
    mgr->GetRoot().r_Attr().DeclareItem(m_texts.Marker(), DovraData(QString()));
    mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(path));
    // The new file is saved before the pane adopts it, so a path that can't be written fails here
    // while the pane still has no store.
    if (!mgr->Save(nullptr, false)) {
        delete mgr;
        ThrowQelpevent();
    }
    m_strFilename = path;
    AdoptStoreMgr(mgr);
    RefreshView();
}

void WSFolioPane::OpenStoreMgr(const QString& path)
{
    const QString module = m_texts.ClassName() + QStringLiteral("::Open") + m_texts.entryPoint + QStringLiteral("Mgr");
    RefuseHeld(QStringLiteral("Open"), path);
    VantroMgr* mgr = WSPane_OpenStoreFile(path, VantroMgr::ModeOpen, module, m_texts.kindName).release();
    // The marker is tested, never declared: a foreign file is refused as it is.
    if (!mgr->GetRoot().r_Attr().Exists(m_texts.Marker())) {
        delete mgr;
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(path)
            .Message(QStringLiteral("Invalid or corrupted %1 file").arg(m_texts.kindName))
            .SetFParam(QStringLiteral("lpszFilename"), path)
            .Throw();
    }
    // The file name is set before the adoption and put back if that throws, so a failed open
    // leaves the pane with the name it had.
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
    // A file that was moved or copied may still carry its former path in this attribute, hence the
    // comparison and the overwrite after declaring it. The modified flag is saved before and
    // restored after, so merely opening a store doesn't make it ask for a save.
    const DovraField name = mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("Filename"), DovraData(path));
    if (name.r_data().c_wstr() != path)
        name.r_data() = path;
    mgr->SetModified(modified);
    RefreshView();
}

// Without a store only the base refresh runs. With one, the root must carry the marker and have a
// position other than 0, or this throws before the tree is bound; the window title has already
// changed by then.
void WSFolioPane::RefreshView()
{
    CWSExplorerView::RefreshView();
    if (!m_pVantroMgr)
        return;
    setWindowTitle(m_texts.Title(QFileInfo(m_strFilename).completeBaseName()));
    const DovraField root = m_pVantroMgr->GetRoot();
    if (!root.r_Attr().Exists(m_texts.Marker()) || root.GetQelpos() == 0)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(m_texts.ClassName() + QStringLiteral("::RefreshView"))
            .Message(m_strFilename)
            .Message(QStringLiteral("Cannot isolate %1 entry point in nominated file").arg(m_texts.entryPoint))
            .Throw();
    BindTreeToRoot();
}

// The single way from a tree item to its field. The position is checked against the store first,
// so an item that outlived its record gives a void field rather than a stale one. Callers must
// test the result.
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

// A null item answers true here, so this alone is no permission to delete: RemoveItem also demands
// a field behind the item. Folders answer false because they go through IsRemovableFolder instead.
bool WSFolioPane::IsRemovableItem(QTreeWidgetItem* item) const
{
    if (!item)
        return true;
    if (IsRootItem(item) || IsAccountItem(item) || IsTransactionItem(item) || IsDividendsItem(item) ||
        IsPositionItem(item) || IsContractItem(item) || IsPaymentItem(item))
        return false;
    return !IsFolderItem(item);
}

// The order of the tests decides the word: accounts, transactions and dividends are asked before
// folders, since an item can pass as a folder as well. Positions, contracts and payments have no
// word of their own and end as Folder or Unknown.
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

// Returns true only when the contract was removed; a field that isn't a contract, No and Cancel
// all give false and leave the store alone.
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
    // Climbs until an ancestor carries the transaction attribute. If none does, the climb stops at
    // the topmost field, and that one is handed to FolioDeleteContract.
    while (account.HasParent() && !account.r_Attr().Exists(FolioKey::Transaction))
        account = account.GetParent();
    // The deletion is announced while the contract is still in the store, because the trigger is
    // given the field itself. The plain Drop is the fallback for when FolioDeleteContract reports
    // that it did not do the removal.
    m_pVantroMgr->TriggerDELETE(contract);
    if (!FolioDeleteContract(account, contract))
        contract.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

// Folders take the first branch and everything else must pass the second test, where the Node
// check also turns away a null item. True means something was removed, or for a folder whatever
// RemoveFolder answers.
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

// Accounts, transactions, dividends and positions can pass as folders too, so each is excluded by
// name. A new kind that looks like a folder must be added here, or users could delete it.
bool WSFolioPane::IsRemovableFolder(QTreeWidgetItem* item) const
{
    return IsFolderItem(item) && !IsAccountItem(item) && !IsTransactionItem(item) && !IsDividendsItem(item) &&
           !IsPositionItem(item);
}

QMenu* WSFolioPane::OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos)
{
    QTreeWidgetItem* item = TreeCtrl()->itemAt(viewportPos);
    if (item)
        TreeCtrl()->SelectItem(item);
    // A click on empty space leaves the selection as it was and chooses the popup for a null item.
    m_lastPopup = VantroMenu_SubMenu(m_contextMenu, PopupIndex(item));
    Vantro_TrackPopupMenu(m_lastPopup, globalPos, this);
    return m_lastPopup;
}

// Posts the manager's address and the item's position, not the field, so the receiver has to look
// the position up when the message arrives. Nothing is posted for an item without a field.
void WSFolioPane::PostView(UINT message, QTreeWidgetItem* item)
{
    const DovraField node = Node(item);
    if (node)
        Vantro_PostThreadMessage(message, WPARAM(reinterpret_cast<quintptr>(m_pVantroMgr)), LPARAM(node.GetQelpos()));
}

// A message without a sender is turned down at once. With needsSink the data must also name a sink
// that is valid at this moment; it may still go later, which Publish handles.
bool WSFolioPane::IsInProcessRequest(const QelpeerMsg* msg, bool needsSink)
{
    if (msg->GetFrom().IsEmpty())
        return false;
    return !needsSink || VantroSinkIsValid(WSFolio_ItemUInt(msg->r_datn(), MarkupItem::SinkID)) != 0;
}

// Common frame of the request handlers. It returns the body's result, 0 when there is no store or
// the path finds nothing, and 1 after a failure, which is sent back to the requester as an
// exception message.
int WSFolioPane::RunRequest(QelpeerMsg* msg, const QString& pathItem, const QString& module, const QString& advice,
                            const std::function<int(const DovraField& node)>& body)
{
    // Off the user-interface thread nothing is read: the request is passed on to that thread, so
    // the body can use the store and the tree without locking.
    if (!QelpeerTarget::QelpeerContext(VantroUIThreadID()))
        return QelpeerTarget::QelpeerContextSwap(Host() ? Host()->FrameWindow() : nullptr, QELP_MSG_UITHREAD);
    int result = 0;
    std::optional<Qelpevent> failed = Qelpevent_Capture(module, [&] {
        if (!m_pVantroMgr)
            return;
        const DovraField root = m_pVantroMgr->GetRoot();
        // An empty pathItem means the request is about the root. Otherwise it names the item of
        // the message that holds the path, not the path itself.
        const DovraField node = pathItem.isEmpty() ? root : root.SelectObject(WSFolio_ItemText(msg->r_datn(), pathItem));
        if (node)
            result = body(node);
    });
    if (failed) {
        failed->Advice(advice);
        PostQelpeerMsg(msg->ExceptionFactory(*failed));
        // The failure has been reported to the requester by now, so the event is cancelled here
        // rather than reported a second time.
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

void WSFolioPane::OnStoreChanged(quint32 message, const DovraField& changed)
{
    CWSExplorerView::OnStoreChanged(message, changed);
    // A removed record has no stamp to be found by: the markups start again.
    PublishChanges(message == WM_APP_TRIGDELETE);
    // Runs for every announcement, whatever field changed, since the list shown may depend on any
    // of them.
    FollowPropList();
}

// Gives several commands one body, which receives the command's id. The handlers copy module, body
// and enabled because they are called long after this function returns. Enabled must hold a
// callable: an empty std::function would throw when a command is run or updated.
void WSFolioPane::Bind(std::initializer_list<int> ids, const QString& module, std::function<void(int)> body,
                       std::function<bool()> enabled)
{
    for (int id : ids) {
        CommandMap().On(UINT(id), [module, body, enabled, id] {
            // The state is asked again when the command runs, as it may have changed since the
            // menu or button was last updated.
            if (enabled())
                Qelpevent_Guard(module, [&] { body(id); });
        });
        CommandMap().OnUpdate(UINT(id), [enabled](VantroCmdUI& ui) { ui.Enable(enabled()); });
    }
}

void WSFolioPane::AdoptNewAccount(const DovraField& account)
{
    account.r_Attr().DeclareItem(FolioKey::Account, DovraData(QString()));
    m_pVantroMgr->SetModified();
    m_pVantroMgr->TriggerINSERT(m_pVantroMgr->GetRoot());
    // The tree shows the account now, not at its next turn: the account's own
    // commands that follow (its details dialog) need it selected.
    QCoreApplication::sendPostedEvents(nullptr, DovraTriggerEvent::Type());
    if (QTreeWidgetItem* root = TreeCtrl()->FindItem(m_pVantroMgr->GetRoot().GetQelpos()))
        root->setExpanded(true);
    if (QTreeWidgetItem* item = TreeCtrl()->FindItem(account.GetQelpos()))
        TreeCtrl()->SelectItem(item);
}

// Call it after a dialog has changed the store: the modified flag is set first, then the trigger
// tells the listeners. For an insertion, the field to pass is the one TriggerINSERT expects;
// AdoptNewAccount passes the parent of the new record.
void WSFolioPane::AfterDialog(const DovraField& changed, bool inserted)
{
    m_pVantroMgr->SetModified();
    if (inserted)
        m_pVantroMgr->TriggerINSERT(changed);
    else
        m_pVantroMgr->TriggerUPDATE(changed);
}

void WSFolioPane::Reselect(const DovraField& node)
{
    if (QTreeWidgetItem* item = node ? TreeCtrl()->FindItem(node.GetQelpos()) : nullptr)
        TreeCtrl()->SelectItem(item);
}

// ---- property lists ---------------------------------------------------------------

QString WSFolio_SizeText(quint64 bytes)
{
    // Units are decimal. 2500000 gives "2.500 Mbytes", while 999999 is still printed as "999999
    // bytes". The cast to int is reached only below one million, so it can't overflow.
    if (bytes >= 1000000000ull)
        return CString_Printf("%.3f Gbytes", double(bytes) / 1e9);
    if (bytes < 1000000ull)
        return QString::asprintf("%i bytes", int(bytes));
    return CString_Printf("%.3f Mbytes", double(bytes) / 1e6);
}

// Returns -1 for ordinary folders, which have no list here and are handled by
// ShowFolderProperties. A click beside the items, and items without a list of their own such as
// dividends, fall back to the store's list.
int WSFolioPane::PropListFor(QTreeWidgetItem* item) const
{
    if (!item || IsRootItem(item))
        return PL_Root;
    if (IsAccountItem(item))
        return PL_Account;
    if (IsTransactionItem(item))
        return PL_Transactions;
    if (IsContractItem(item))
        return PL_Contract;
    if (IsFolderItem(item) && !IsDividendsItem(item))
        return -1;
    return PL_Root;
}

// Collects the texts without touching the property window. Only PL_Root accepts a void node, as it
// reads the pane and the store instead; ShowPropList and FollowPropList make sure the other lists
// get a real one.
WSFolioPropList WSFolioPane::PropListContent(PropList list, const DovraField& node) const
{
    const bool model = m_texts.model;
    const QString kind = m_texts.kindName;
    WSFolioPropList out;
    // Rows of items the node holds, each only when present.
    auto item = [&](const DovraField& from, const char* name, const char* title, const char* description) {
        if (const DovraField i = from.SelectItem(QLatin1String(name)))
            out.rows.push_back({QLatin1String(title), i.r_data().c_wstr(), QLatin1String(description)});
    };
    // The kind is taken from the tree item, not the field, so a record the tree doesn't hold at
    // the moment reads as Unknown.
    auto kindOf = [&] {
        QTreeWidgetItem* treeItem = TreeCtrl()->FindItem(node.GetQelpos());
        return treeItem ? ItemKindName(treeItem) : QStringLiteral("Unknown");
    };
    switch (list) {
    case PL_Root: {
        out.selector = kind + QStringLiteral(" Attachment");
        out.heading = out.selector;
        out.description = QStringLiteral("Created via Attachments Tab >> %1 Panel >> {New...} button and opened via "
                                         "{Attach...} button").arg(kind);
        out.rows.push_back({QStringLiteral("Filename"), m_strFilename,
                            model ? QStringLiteral("Name of the file through which the Modelling data store persists and is serialised")
                                  : QStringLiteral("Name of the file through which the Portfolio attachment persists and is serialised")});
        // Without a store the list still has its Filename row; size and description need the
        // manager.
        if (m_pVantroMgr) {
            out.rows.push_back({QStringLiteral("Size"), WSFolio_SizeText(m_pVantroMgr->Sizeof()),
                                QStringLiteral("Current size of %1 data store").arg(kind)});
            const DovraField config = m_pVantroMgr->GetRoot().r_Attr().SelectItem(QStringLiteral("Config"));
            if (config)
                if (const DovraField d = config.r_Attr().SelectItem(QStringLiteral("Description")))
                    out.rows.push_back({QStringLiteral("Description"), d.r_data().c_wstr(),
                                        QStringLiteral("%1 attachment description").arg(kind)});
        }
        break;
    }
    case PL_Account:
        out.selector = kind + QStringLiteral(" Account");
        out.heading = QStringLiteral("%1 Account - %2").arg(kind, node.GetName());
        out.description = model ? QStringLiteral("Modelling Account details") : QStringLiteral("Portfolio Account properties");
        out.rows.push_back({QStringLiteral("Path"), Dovra_GetPath(node), QStringLiteral("Full internal Account path")});
        out.rows.push_back({QStringLiteral("Type"), kindOf(), QStringLiteral("Dataset type")});
        if (const DovraField d = node.r_Attr().SelectItem(QStringLiteral("Description")))
            out.rows.push_back({QStringLiteral("Description"), d.r_data().c_wstr(),
                                model ? QStringLiteral("MOdelling Account description")
                                      : QStringLiteral("Portfolio Account description")});
        break;
    case PL_Transactions: {
        out.selector = kind + QStringLiteral(" Account Transactions");
        out.heading = QStringLiteral("Account Transactions - %1").arg(node.GetName());
        out.description = model ? QStringLiteral("Modelling Transaction details") : QStringLiteral("Account Transaction details");
        out.rows.push_back({QStringLiteral("Path"), Dovra_GetPath(node),
                            model ? QStringLiteral("Full internal Transactions path")
                                  : QStringLiteral("Full internal Account Transactions path")});
        out.rows.push_back({QStringLiteral("Type"), kindOf(), QStringLiteral("Dataset type")});
        const DovraAttr attrs = node.r_Attr();
        auto attr = [&](const char* name, const char* title, const char* description) {
            if (const DovraField a = attrs.SelectItem(QLatin1String(name)))
                out.rows.push_back({QLatin1String(title), a.r_data().c_wstr(), QLatin1String(description)});
        };
        attr(FolioKey::AccId, "Account Id", "Account identification");
        attr(FolioKey::HIN, "HIN", "Account HIN number");
        attr(FolioKey::AccNam, "Account Name", "Account Name");
        break;
    }
    case PL_Contract: {
        out.selector = QStringLiteral("Account Contract");
        const QString type = node[FolioKey::TrdTyp].r_data().c_wstr();
        // For a contract named 1001 with trade type "Buy" and code XYZ the heading reads "Account
        // Contract - 1001[B-XYZ]".
        out.heading = model ? QStringLiteral("Modelling Contract - %1").arg(node.GetName())
                            : QStringLiteral("Account Contract - %1[%2-%3]")
                                  .arg(node.GetName(), type.left(1), node[FolioKey::Cde].r_data().c_wstr());
        out.description = model ? QStringLiteral("Modelling Contract properties")
                                : QStringLiteral("Portfolio Account Contract Details");
        item(node, FolioKey::Cde, "Code", "Stock Code");
        item(node, FolioKey::CpyDsc, "Description", "Stock Description");
        if (!model)
            item(node, FolioKey::TrdTyp, "Trade Type", "Type of Trade B=Buy, S=Sell, etc");
        // The date is stored as a count of days from 30 December 1899, with the time of day as the
        // fraction. 45000.75 is floored to 45000 and shows as 2023-03-15.
        if (const DovraField d = node.SelectItem(FolioKey::Dte))
            out.rows.push_back({QStringLiteral("Trade Date"),
                                QDate(1899, 12, 30).addDays(qint64(std::floor(d.r_data().c_double()))).toString(Qt::ISODate),
                                model ? QStringLiteral("Date on which modelled trade occured")
                                      : QStringLiteral("Date on which trade occured")});
        item(node, FolioKey::Qty, "Quantity", "TradeQuantity");
        item(node, FolioKey::UntPrc, "Unit Price", "Unit Price");
        item(node, FolioKey::TrdVal, "Trade Value", "Trade value, exclusive of brokerage and taxes");
        item(node, FolioKey::Brkage, "Brokerage ", "Brokerage, including taxes");
        item(node, FolioKey::GST, "GST", "Goods and Services Tax");
        item(node, FolioKey::TotVal, "Total Value", "Total trade value, including brokerage and taxes");
        item(node, FolioKey::WebRef, "Web reference", "Contract note web reference");
        break;
    }
    default:
        break;
    }
    return out;
}

// Returns true only when a list was started. A repeated click on the same item is ignored, which
// keeps the window from being rebuilt. For PL_Root the item plays no part, so clicking one payment
// after another starts the store's list just once.
bool WSFolioPane::ShowPropList(PropList list, QTreeWidgetItem* item)
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    const DovraField node = list == PL_Root ? (m_pVantroMgr ? m_pVantroMgr->GetRoot() : DovraField()) : Node(item);
    if (!wnd || (list != PL_Root && !node))
        return false;
    // Position 0 stands for the store's list while no store is open; once one is opened the root's
    // position differs and the list is started afresh.
    const Qelpos shown = node ? node.GetQelpos() : 0;
    if (wnd->IsPropList(m_guids[list]) && wnd->GetPropListOwner() == this && m_shown[list] == shown)
        return false;
    CQelpropertiesWnd::CreatePropList(wnd, this, m_guids[list], SNK_Properties);
    m_shown[list] = shown;
    FillPropList(wnd, list, node);
    return true;
}

void WSFolioPane::FillPropList(CQelpropertiesWnd* wnd, PropList list, const DovraField& node) const
{
    const WSFolioPropList content = PropListContent(list, node);
    wnd->SetComboTag(content.selector);
    wnd->AddGroup_HEADING(nullptr, content.heading, content.description);
    for (const WSFolioPropRow& row : content.rows)
        wnd->AddGroup(nullptr, row.value, row.title, row.description);
}

// Does nothing unless this pane owns the window. It then finds which of its lists is shown,
// handles that one and stops, since the window shows one list at a time.
void WSFolioPane::FollowPropList()
{
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->GetPropListOwner() != this)
        return;
    for (int list = 0; list < PL_Count; ++list) {
        if (!wnd->IsPropList(m_guids[size_t(list)]))
            continue;
        // The item is looked up again by its remembered position, because a field kept from the
        // click might have left the store meanwhile.
        const DovraField node = !m_pVantroMgr       ? DovraField()
                                : list == PL_Root ? m_pVantroMgr->GetRoot()
                                                  : m_pVantroMgr->Qelpos2Object(m_shown[size_t(list)]);
        // A void node for an item's list means the item has gone, so the window is emptied. The
        // store's list is refilled even without a store, as its content allows for that.
        if (list != PL_Root && !node)
            wnd->EmptyPropList();
        else
            CQelpropertiesWnd::RenewDefaultList(m_guids[size_t(list)],
                                                [&](CQelpropertiesWnd* w) { FillPropList(w, PropList(list), node); });
        return;
    }
}

// A click on empty space keeps the selection but shows the store's list. The guard reports a
// failure here, so none escapes into the tree's click handling.
void WSFolioPane::OnTreeClick(QTreeWidgetItem* item)
{
    Qelpevent_Guard(m_texts.ClassName() + QStringLiteral("::OnNMClick"), [&] {
        if (item)
            TreeCtrl()->SelectItem(item);
        const int list = PropListFor(item);
        if (list < 0)
            ShowFolderProperties(item);
        else
            ShowPropList(PropList(list), item);
    });
}

const Qelp_SNKMAP* WSFolioPane::QelpeerSnkMap()
{
    // Built once and shared by all panes of the class. Chaining to the base map keeps the sinks
    // that QelpeerTarget handles itself reachable.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_Properties, &WSFolioPane::On_VantroProperties),
    });
    return &map;
}

int WSFolioPane::On_VantroProperties(DovraField* edited, WPARAM wParam, LPARAM lParam)
{
    (void)edited, (void)wParam, (void)lParam;
    CQelpropertiesWnd* wnd = CQelpropertiesWnd::GetDefaultWnd();
    if (!wnd || wnd->GetPropListOwner() != this)
        return 0;
    // Only the store's and the transactions lists are answered, with a repaint and 1. For the
    // account and contract lists the result is 0, the same as for a window owned by another pane.
    if (!wnd->IsPropList(m_guids[PL_Root]) && !wnd->IsPropList(m_guids[PL_Transactions]))
        return 0;
    update();
    return 1;
}
