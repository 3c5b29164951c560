/*
 * Shows one book of modelled trades as a tree and keeps it in step with hub requests and menu
 * commands, both of which work on the store behind m_pVantroMgr. The constructor builds the
 * context menu, then BuildCommands ties command ids to a body and an enabling test; the message
 * map routes hub requests to the On_ handlers. Posting and deleting mark the store modified and
 * announce the change with Trigger calls, and PublishTrades sends contracts to the registrations
 * kept in m_models. Dialogs are reached through a process-wide set of callbacks, and a command
 * that needs one is enabled only while it is set. The pane kind registers its description and
 * factory when the code is loaded.
 */
#include "CWSModelView.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "FolioKeys.h"
#include "FolioRecords.h"
#include "MarkupRequests.h"
#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include <QMenu>

namespace {

const QString kModule = QStringLiteral("CWSModelView::");

WSFolioPaneTexts ModelTexts()
{
    return {
        .kindName = QStringLiteral("Modelling"),
        .entryPoint = QStringLiteral("WSModel"),
        .classConfigKey = QStringLiteral("CWSModelView"),
        .model = true,
    };
}

// Each of these ids has an entry in the context menus; the loop at the end of BuildCommands gives
// it an update handler that keeps it disabled.
constexpr int kNoHandler[] = {WSModelCmd::Unused40322, WSModelCmd::Unused40323, WSModelCmd::Unused40359,
                              WSModelCmd::Unused40360, WSModelCmd::Unused40361, WSModelCmd::Unused32807,
                              ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE};

// The account of a post: the first root child of that name holding "Transactions".
DovraField PostAccount(const DovraField& root, const QString& name)
{
    // Both tests must hold: a root child with the right name but no Transactions is passed over
    // and the search goes on. Case is ignored, so a post for "alpha" finds "ALPHA".
    for (int i = 0; i < root.GetCount(); ++i) {
        const DovraField child = root.Child(i);
        if (child.GetName().compare(name, Qt::CaseInsensitive) == 0 && child.Exists(FolioKey::Transactions))
            return child;
    }
    // A void field tells On_WSModelTradePost that the account is unknown, and it refuses the post.
    return {};
}

} // namespace

WSModelDialogs& WSModel_Dialogs()
{
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialisation. All callers share this one object, and callbacks set after a pane was made
    // still reach it.
    static WSModelDialogs dialogs;
    return dialogs;
}

// The popups stand in the order of WSModelPopup, from root at 0 to vacant space at 6, and PopupFor
// answers with those numbers. Moving or adding a popup means changing the enum and PopupFor with
// it.
std::vector<VantroMenuItem> WSModel_ContextMenuTable()
{
    using namespace WSModelCmd;
    // A default-made item, without id or text, stands for a separator line.
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    const VantroMenuItem clip[] = {item(ID_EDIT_CUT, "Cut"), item(ID_EDIT_COPY, "Copy"), item(ID_EDIT_PASTE, "Paste")};
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(Configure, "Configuration..."), item(Save, "&Save"),
            item(Defragment, "Defragment "), item(AssertValid, "Assert Valid"), sep, item(NewAccount, "New Account"),
            item(ID_WSPANE_NEWFOLDER, "New Folder"), sep, item(RootProperties, "Properties")}},
        {0, QStringLiteral("Account(1)"), {
            item(AccountEdit, "Account Edit..."), item(Unused40322, "Remove"), item(Unused40323, "Rename"), sep,
            item(AccountProperties, "Properties")}},
        {0, QStringLiteral("Transactions(2)"), {
            item(TransEdit, "Edit..."), item(ViewTrans, "View Transactions"), sep, item(Unused40361, "Bulk Additions..."),
            sep, item(TransProperties, "Properties")}},
        {0, QStringLiteral("Positions(3)"), {
            item(Unused40359, "Edit..."), sep, item(ID_WSPANE_REMOVEFOLDER, "Remove"), sep,
            item(ID_WSPANE_PROPERTIES, "Properties")}},
        {0, QStringLiteral("Contract(4)"), {
            item(TradeEdit, "Trade Edit..."), item(ContractRemove, "Remove..."), sep, item(Unused32807, "Export..."), sep,
            item(ContractProperties, "Properties")}},
        {0, QStringLiteral("Miscellaneous(5)"), {
            item(ID_WSPANE_NEWFOLDER, "New Folder"), item(ID_WSPANE_REMOVEFOLDER, "Remove"), sep, clip[0], clip[1],
            clip[2], sep, item(Unused40360, "Import..."), sep, item(RootProperties, "Properties")}},
        {0, QStringLiteral("VacantSpace(6)"), {item(RootProperties2, "Properties")}},
    };
}

CWSModelView::CWSModelView(QWidget* parent) : WSFolioPane(ModelTexts(), parent)
{
    setObjectName(QStringLiteral("CWSModelView"));
    m_contextMenu = VantroMenu_Build(WSModel_ContextMenuTable(), this, this);
    BuildCommands();
}

CWSModelView::~CWSModelView() = default;

const Qelp_MSGMAP* CWSModelView::QelpeerMsgMap()
{
    // Built once at the first call and shared by all panes of this class. The entries are member
    // function pointers and hold no pane, so nothing here may depend on a single instance.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("BCastWSModelCmd", &CWSModelView::On_BCastWSModelCmd),
        Qelp_MSGMAP::Request(MarkupRequest::ModelTradeReg, &CWSModelView::On_WSModelTradeReg),
        Qelp_MSGMAP::Request(ModelPost::Request, &CWSModelView::On_WSModelTradePost),
        Qelp_MSGMAP::Request(MarkupRequest::ModelTradeEdit, &CWSModelView::On_WSModelTradeEdit),
        Qelp_MSGMAP::Request(MarkupRequest::ModelTradeDelete, &CWSModelView::On_WSModelTradeDelete),
    });
    return &map;
}

// ---- markup service -----------------------------------------------------------------

void CWSModelView::PublishTrades(bool refresh)
{
    // Before a store is attached there is nothing to match, and the call does nothing. Publish
    // gets the book's root and not the changed contract, so callers need only say whether they
    // want a refresh.
    if (m_pVantroMgr)
        Published(m_models.Publish(*this, m_pVantroMgr->GetRoot(), refresh));
}

int CWSModelView::On_BCastWSModelCmd(QelpeerMsg* msg)
{
    // No action is tied to the command; the result only tells whether the message was accepted as
    // an in-process request.
    return IsInProcessRequest(msg, false) ? 1 : 0;
}

int CWSModelView::On_WSModelTradeReg(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunRequest(msg, MarkupItem::ModelsPath, kModule + QStringLiteral("On_WSModelTradeReg"),
                      QStringLiteral("Modelling services request abandoned"), [&](const DovraField&) {
        // Registering comes first so that the refresh on the next step already serves the new
        // registration. In the other order it would miss this round of matches.
        m_models.Register(msg->r_datn(), MarkupItem::ModelsPath);
        PublishTrades(true);
        return 1;
    });
}

int CWSModelView::On_WSModelTradePost(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg, false))
        return 0;
    const QString module = kModule + QStringLiteral("On_WSModelTradePost");
    return RunRequest(msg, QString(), module, QStringLiteral("Modelling post trade request abandoned"),
                      [&](const DovraField& root) {
        // The name check comes before all others, so a post meant for another book is passed on
        // with 0 and never refused as faulty here.
        const DovraField& post = msg->r_datn();
        // A post for another book is another modelling pane's.
        if (WSFolio_ItemText(post, ModelPost::Store).compare(root.GetName(), Qt::CaseInsensitive) != 0)
            return 0;
        QString fault;
        // All checks stand before the first write, so a refused post leaves the book unchanged.
        // The steps below rely on WSPane_Refuse not returning: they use the post and the account
        // without testing again.
        if (!FolioModelPostCheck(post, &fault))
            WSPane_Refuse(module, fault);
        const DovraField account = PostAccount(root, WSFolio_ItemText(post, ModelPost::Account));
        if (!account)
            WSPane_Refuse(module, QStringLiteral("Lost account details"));
        // PostAccount only returns an account that has this item, so the lookup needs no test of
        // its own.
        const DovraField transactions = account[FolioKey::Transactions];
        const DovraField contract = FolioModelPost(transactions, post, FolioStampNow());
        m_pVantroMgr->SetModified();
        // Two levels are announced, the account's Transactions and then the folder that directly
        // holds the new contract, because the contract does not sit straight under Transactions.
        m_pVantroMgr->TriggerINSERT(transactions);
        m_pVantroMgr->TriggerINSERT(contract.GetParent());
        // Without refresh only the contracts changed since each registration's last publication go
        // out, which covers the one just filed.
        PublishTrades(false);
        return 1;
    });
}

int CWSModelView::On_WSModelTradeEdit(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg, false))
        return 0;
    const QString module = kModule + QStringLiteral("On_WSModelTradeEdit");
    return RunRequest(msg, MarkupItem::ModelsPath, module, QStringLiteral("Modelling edit trade request abandoned"),
                      [&](const DovraField& path) {
        const QString id = WSFolio_ItemText(msg->r_datn(), MarkupItem::ContractId);
        // The id test is part of the loop condition, so an empty id matches nothing and the
        // request ends in a plain refresh. The loop does not stop at the first hit: a contract of
        // that id under a second parent is put up for editing too.
        for (int i = 0; !id.isEmpty() && i < path.GetCount(); ++i) {
            const DovraField parent = path.Child(i);
            const DovraField contract = parent.SelectItem(id);
            if (!FolioIsContract(contract))
                continue;
            // Asked only once a contract is found, so a request that matches nothing is still
            // answered with a refresh when no dialog is set.
            if (!WSModel_Dialogs().trade)
                WSPane_Refuse(module, QStringLiteral("No trade dialog is available"));
            // Leaving the dialog without OK ends the whole request: later parents are not tried
            // and the refresh is skipped. The result is still 1, as the request has been dealt
            // with. Edits confirmed earlier in the loop stay.
            if (WSModel_Dialogs().trade(parent, contract, WSFolioMode_Insert, this, this) != IDOK)
                return 1;
            AfterDialog(contract, false);
        }
        PublishTrades(true);
        return 1;
    });
}

int CWSModelView::On_WSModelTradeDelete(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg, false))
        return 0;
    return RunRequest(msg, MarkupItem::ModelsPath, kModule + QStringLiteral("On_WSModelTradeDelete"),
                      QStringLiteral("Modelling delete trade request abandoned"), [&](const DovraField& path) {
        const QString id = WSFolio_ItemText(msg->r_datn(), MarkupItem::ContractId);
        // Only modelled contracts of that name go, nothing else of that name.
        bool removed = false;
        // Dropping a contract takes it from beneath path.Child(i) and not from path itself, so the
        // index stays right while the loop removes.
        for (int i = 0; !id.isEmpty() && i < path.GetCount(); ++i) {
            const DovraField contract = path.Child(i).SelectItem(id);
            if (!FolioIsContract(contract))
                continue;
            // Announced before Drop, while the contract still has its name and its place in the
            // tree for whoever handles the announcement.
            m_pVantroMgr->TriggerDELETE(contract);
            contract.Drop();
            m_pVantroMgr->SetModified();
            removed = true;
        }
        // A removal is published from its announcement (OnStoreChanged).
        if (!removed)
            PublishTrades(true);
        return 1;
    });
}

// ---- commands ---------------------------------------------------------------------

void CWSModelView::BuildCommands()
{
    using namespace WSModelCmd;
    // Puts the class prefix before each module name, so "OnRelease" is reported as
    // "CWSModelView::OnRelease".
    auto on = [this](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                     std::function<bool()> enabled) {
        Bind(ids, kModule + QString::fromLatin1(module), std::move(body), std::move(enabled));
    };
    // This refers to the static object and not to a local copy, so the lambdas below may capture
    // it by reference and use it long after this method has returned. They also see callbacks that
    // are set later.
    const WSModelDialogs& d = WSModel_Dialogs();
    // Read anew at each call. Storing the item here instead would fix the selection at the time
    // the pane was built.
    auto selected = [this] { return TreeCtrl()->GetSelectedItem(); };
    auto store = [this] { return m_pVantroMgr != nullptr; };
    // Turns one of the item tests into an enabling test without arguments that looks at the
    // current selection. Where a dialog is needed too, the result is called on the spot, as in
    // is(...)(), after the callback has been tested.
    auto is = [this, selected](bool (WSFolioPane::*test)(QTreeWidgetItem*) const) {
        return [this, selected, test] { return (this->*test)(selected()); };
    };

    on({Release}, "OnRelease", [this](int) { OnRelease(); }, [] { return true; });
    on({Configure}, "OnRootZQModelConfigure", [this, &d](int) {
        const DovraField root = m_pVantroMgr->GetRoot();
        // The item is declared before the dialog opens, so the dialog has something to work on.
        // Only OK marks the store modified.
        const DovraField config = root.r_Attr().DeclareItem(QStringLiteral("Config"), DovraData(0));
        if (d.configure(config, root.GetName(), this) == IDOK)
            m_pVantroMgr->SetModified();
    }, [store, &d] { return store() && bool(d.configure); });
    on({Save}, "OnFileWSModelSave", [this](int) {
        CWaitCursor wait;
        SaveStore();
    }, [this] { return IsStoreModified(); });
    // Maps the pane's own id to the explorer's. The qualified calls, here and in the enabling
    // test, go straight to the CWSExplorerView versions and past any override.
    on({Defragment}, "OnFileWSModelDefragment", [this](int) { CWSExplorerView::OnCommand(ID_WSPANE_DEFRAGMENT); },
       [this] { return CWSExplorerView::IsCommandEnabled(ID_WSPANE_DEFRAGMENT); });
    on({AssertValid}, "OnFileWSModelAssertValid", [this](int) { CWSExplorerView::OnCommand(ID_WSPANE_ASSERTVALID); },
       store);
    on({NewAccount}, "OnWSModelNewAccount", [this, &d](int) {
        // Handing over a void account is what asks the dialog for a new one. An OK that leaves it
        // void is treated like a cancel.
        DovraField account;
        if (d.account(m_pVantroMgr->GetRoot(), account, this) != IDOK || !account)
            return;
        AdoptNewAccount(account);
        // Posted and not called, so the editor opens after this command has finished. It then
        // works on the account selected at that time.
        Vantro_PostCommand(this, AccountEdit);
    }, [this, selected, &d] { return bool(d.account) && IsRootItem(selected()) && Node(selected()); });
    on({AccountEdit}, "OnWSModelEditAccount", [this, &d](int) {
        // Not const, because the dialog takes the account by reference and may replace it; the
        // steps after OK use the field as the dialog left it.
        DovraField account = SelectedNode();
        if (d.account(m_pVantroMgr->GetRoot(), account, this) == IDOK) {
            AfterDialog(account, false);   // the copies carry the folders' account name
            Reselect(account);
        }
    }, [is, &d] { return bool(d.account) && is(&WSFolioPane::IsAccountItem)(); });
    on({ID_WSPANE_RENAME}, "OnAccountRename", [this, selected](int) {
        TreeCtrl()->setFocus();
        TreeCtrl()->EditLabel(selected());
    }, is(&WSFolioPane::IsAccountItem));
    on({TransEdit}, "OnWSModelEditTransaction", [this](int) {
        const DovraField folder = SelectedNode();
        // The transactions dialog comes from the set in WSFolio_Dialogs, not from the modelling
        // set, and so does the test that enables this command.
        if (WSFolio_Dialogs().transactions(folder, this) == IDOK) {
            AfterDialog(folder, false);
            Reselect(folder);
        }
    }, [is] { return bool(WSFolio_Dialogs().transactions) && is(&WSFolioPane::IsTransactionItem)(); });
    on({ViewTrans}, "OnViewTransactions", [this, selected](int) { PostView(WM_APP_VIEWFOLIOTRANS, selected()); },
       is(&WSFolioPane::IsTransactionItem));
    // Remove: a folder (asking when not empty) or a contract.
    on({ID_WSPANE_REMOVEFOLDER}, "OnItemRemove", [this, selected](int) {
        // One id serves both kinds of item, so the body must tell them apart again. A contract is
        // deleted directly, in the same order as in On_WSModelTradeDelete; anything else goes to
        // RemoveFolder.
        if (IsContractItem(selected())) {
            const DovraField contract = SelectedNode();
            CWaitCursor wait;
            m_pVantroMgr->TriggerDELETE(contract);
            contract.Drop();
            m_pVantroMgr->SetModified();
        } else {
            RemoveFolder(selected());
        }
    }, [this, selected] { return IsRemovableFolder(selected()) || IsContractItem(selected()); });
    on({TradeEdit}, "OnContractEdit", [this, &d](int) {
        const DovraField contract = SelectedNode();
        if (d.trade(contract, contract, WSFolioMode_Insert, this, this) == IDOK) {
            AfterDialog(contract, false);
            Reselect(contract);
        }
    }, [is, &d] { return bool(d.trade) && is(&WSFolioPane::IsContractItem)(); });
    on({ContractRemove}, "OnContractRemove", [this](int) { RemoveContract(SelectedNode()); },
       is(&WSFolioPane::IsContractItem));

    // The list is fixed when the command is bound, but the item is looked up when it runs.
    auto props = [this](PropList list) {
        return [this, list](int) { ShowPropList(list, TreeCtrl()->GetSelectedItem()); };
    };
    auto always = [] { return true; };
    // Two ids share this body: the root and miscellaneous menus use the first, the vacant-space
    // menu the second. Nothing needs to be selected for the latter, so the command is enabled
    // without a test.
    on({RootProperties, RootProperties2}, "OnWSModelProperties", props(PL_Root), always);
    on({AccountProperties}, "OnAccountProperties", props(PL_Account), always);
    on({TransProperties}, "OnTransactionsProperties", props(PL_Transactions), always);
    on({ContractProperties}, "OnContractProperties", props(PL_Contract), always);

    for (int id : kNoHandler)
        CommandMap().OnUpdate(UINT(id), [](VantroCmdUI& ui) { ui.Enable(false); });
}

// ---- tree -------------------------------------------------------------------------

WSModelPopup CWSModelView::PopupFor(QTreeWidgetItem* item) const
{
    // The first test that fits decides. No item gives 6, a contract gives 4, and an item that
    // passes none of the tests gives 5, the miscellaneous menu.
    if (!item)
        return WSModelPopup_Vacant;
    if (IsRootItem(item))
        return WSModelPopup_Root;
    if (IsAccountItem(item))
        return WSModelPopup_Account;
    if (IsTransactionItem(item))
        return WSModelPopup_Transactions;
    if (IsPositionItem(item))
        return WSModelPopup_Positions;
    if (IsContractItem(item))
        return WSModelPopup_Contract;
    return WSModelPopup_Misc;
}

void CWSModelView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(kModule + QStringLiteral("OnNMDblclk"), [&] {
        // Works on the tree's selection and ignores the item passed in, because the posted
        // TradeEdit command reads the selection as well.
        QTreeWidgetItem* selected = TreeCtrl()->GetSelectedItem();
        if (!selected || !(IsAccountItem(selected) || IsTransactionItem(selected) || IsContractItem(selected)))
            return;
        // All three kinds become bold, but an account gets nothing more; only transactions open a
        // view and only contracts open the editor.
        TreeCtrl()->SetBoldItem(selected);
        if (IsTransactionItem(selected))
            PostView(WM_APP_VIEWFOLIOTRANS, selected);
        else if (IsContractItem(selected))
            Vantro_PostCommand(this, WSModelCmd::TradeEdit);
    });
}

// ---- registration -----------------------------------------------------------------

void CWSModelView_RegisterKind()
{
    // Runs from the initialiser of kModelKindRegistered, during static initialisation. It
    // therefore only fills in a description and creates no widget; that waits until the factory is
    // called.
    WSPaneKind k;
    k.listItem = WSKey::WSModel;
    k.listChild = QStringLiteral("PDS");
    k.ribbonPanel = QStringLiteral("Modelling");
    k.classLabel = QStringLiteral("WSModel");
    k.captionFormat = QStringLiteral("WSM%1");
    k.slotIds = {259, 260};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_FileDialogDetailedView;
    k.dropMessage = WM_APP_DROPSTORE_WSMODEL;
    k.newCommand = ID_FILE_NEW_WSMODEL;
    k.attachCommand = ID_FILE_OPEN_WSMODEL;
    k.ribbonReleaseCommand = ID_FILE_DROP_WSMODEL;
    k.commandIds = WSModelCmd::kIds;
    // The same id as "Release from Workspace" in the root menu, which BuildCommands binds to
    // OnRelease.
    k.paneReleaseCommand = WSModelCmd::Release;
    k.defaultExt = QStringLiteral("Vdeskpmo");
    // Label and pattern pairs separated by bars and closed by a double bar, the filter form of MFC
    // file dialogs. New and attach share the one string.
    k.newFilter = k.attachFilter = QStringLiteral("Workspace Modelling Files (Vdeskpmo)|*.Vdeskpmo|All Files (*.*)|*.*||");
    k.newTitle = QStringLiteral("New Modelling Name");
    k.attachTitle = QStringLiteral("Open Modelling");
    k.rootMarker = FolioKey::ModelStore;
    k.limitMessage = QStringLiteral("Attempt to exceed Workspace Model limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Workspace Modelling Window");
    k.corruptQuestion = QStringLiteral("Workspace modelling has become corrupted, Save changes?");
    k.alreadyListedMessage = QStringLiteral("Workspace Modelling file already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewWSModel");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenWSModel");
    k.dropModule = QStringLiteral("CMainFrame::OnDropWSModel");
    k.releaseSaveQuestion = QStringLiteral("Save Tickmoor-Modelling file changes?");
    k.releaseQuestion = QStringLiteral(
        "Are you sure you wish to release this Tickmoor-Modelling file from the Workspace?\n"
        "Certain chart markups may have data dependancies.\n"
        "NOTES: However, it may be re-attached to the Workspace later.");
    // The view is made without a parent, so the caller of the factory has to take ownership of it.
    k.factory = [] { return new CWSModelView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kModelKindRegistered = (CWSModelView_RegisterKind(), true);
