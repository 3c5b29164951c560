/*
 * Implements the portfolio pane: its context menus, its commands, the requests through which chart
 * markups reach its trades and dividends, and the registration of the pane kind. Menu picks,
 * double-clicks and posted commands end in the handlers bound by BuildCommands, which work on the
 * item selected in the tree. Record editing goes through the shared table of dialogs, and a
 * command whose dialog is not installed stays disabled. A change is then announced through the
 * store manager or AfterDialog, so that open views can follow. Requests are answered only after
 * IsInProcessRequest accepts them, and their work runs inside RunRequest.
 */
#include "CWSFolioView.h"

#include "CVantroTreeCtrl.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "FolioChunk.h"
#include "FolioPaste.h"
#include "FolioRecords.h"
#include "MarkupRequests.h"
#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantroMgr.h"
#include "WSFolioDialogs.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include <QMenu>

namespace {

// Prefix of the handler names given to Bind, RunRequest and the guard, as in
// "CWSFolioView::OnEditPaste".
const QString kModule = QStringLiteral("CWSFolioView::");

// A free function because its result feeds the base class constructor, which runs before any
// member of the pane exists.
WSFolioPaneTexts FolioTexts()
{
    return {
        .kindName = QStringLiteral("Portfolio"),
        .entryPoint = QStringLiteral("WSFolio"),
        .classConfigKey = QStringLiteral("CWFolioView"),
    };
}

// Ids that appear in the context menus but have no body bound here; the end of BuildCommands gives
// them an update handler that keeps them grey.
constexpr int kNoHandler[] = {WSFolioCmd::Cut, WSFolioCmd::Unused33162, WSFolioCmd::Unused40360,
                              WSFolioCmd::Unused40375, WSFolioCmd::Unused40379};

} // namespace

// One table of dialog functions shared by all portfolio panes. It lives until the program ends,
// which lets command handlers keep references into it, and a dialog put in after a pane was built
// is still picked up because the enable tests look at the table when they run.
WSFolioDialogs& WSFolio_Dialogs()
{
    static WSFolioDialogs dialogs;
    return dialogs;
}

// Describes the nine popups, one for each result PopupFor can give. A default-constructed entry is
// a separator; an entry with id 0, a text and children is a popup, which is how "New Trade" nests
// inside the transactions menu. Keep the ids in step with BuildCommands, where their handlers and
// enable tests are bound.
std::vector<VantroMenuItem> WSFolio_ContextMenuTable()
{
    using namespace WSFolioCmd;
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    // Entries used by more than one popup are built once here, so their id and text cannot drift
    // apart between menus.
    const VantroMenuItem newFolder = item(ID_WSPANE_NEWFOLDER, "New Folder");
    const VantroMenuItem remove = item(ID_WSPANE_REMOVEFOLDER, "Remove");
    const VantroMenuItem clip[] = {item(Cut, "Cut"), item(WSFolioCmd::Copy, "Copy"), item(WSFolioCmd::Paste, "Paste")};
    const VantroMenuItem exchange[] = {item(Import, "Import..."), item(Export, "Export...")};
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(Configure, "Configuration..."), item(Save, "&Save"),
            item(Defragment, "Defragment "), item(AssertValid, "Assert Valid"), sep, item(NewAccount, "New Account"),
            newFolder, sep, clip[2], sep, exchange[0], sep, item(RootProperties, "Properties")}},
        {0, QStringLiteral("Account(1)"), {
            item(AccountConfigure, "Configure..."), sep, item(WSFolioCmd::RemoveItem, "Remove"), item(RenameAccount, "Rename"), sep,
            exchange[0], exchange[1], sep, item(AccountProperties, "Properties")}},
        {0, QStringLiteral("Transactions(2)"), {
            item(TransEdit, "Edit..."), item(ViewTrans, "View Transactions"), sep, item(BulkTrans, "Bulk Additions..."),
            {0, QStringLiteral("New Trade"), {item(Buy, "&Buy"), item(Sell, "&Sell")}}, sep,
            exchange[0], exchange[1], sep, item(TransProperties, "Properties")}},
        {0, QStringLiteral("Positions(3)"), {
            item(Unused40360, "Edit..."), sep, newFolder, sep, item(ID_WSPANE_PROPERTIES, "Properties")}},
        {0, QStringLiteral("Contract(4)"), {
            item(ContractEdit, "Contract Edit..."), item(ContractRemove, "Remove..."), sep, exchange[1], sep,
            item(ContractProperties, "Properties")}},
        {0, QStringLiteral("Miscellaneous(5)"), {
            newFolder, remove, item(ID_WSPANE_RENAME, "Rename"), sep, clip[0], clip[1], clip[2], sep, exchange[0],
            exchange[1], sep, item(ID_WSPANE_PROPERTIES, "Properties")}},
        {0, QStringLiteral("VacantSpace(6)"), {item(Unused33162, "Properties")}},
        {0, QStringLiteral("Dividends(7)"), {
            item(DivnsEdit, "Edit..."), item(ViewDivns, "View Dividends"), sep, item(BulkDivns, "Bulk Additions..."),
            item(AddPayment, "Add Payment..."), sep, item(Unused40375, "Properties")}},
        {0, QStringLiteral("Payments(8)"), {
            item(PaymentEdit, "Edit..."), item(PaymentRemove, "Remove..."), sep, item(Unused40379, "Properties")}},
    };
}

CWSFolioView::CWSFolioView(QWidget* parent) : WSFolioPane(FolioTexts(), parent)
{
    setObjectName(QStringLiteral("CWSFolioView"));
    // The personal store's format: folders travel between the two kinds of pane.
    m_cbFormat = Vantro_RegisterClipboardFormat(QStringLiteral("ZAZezozCBFormat"));
    // The menu only carries command ids, so it can be built before BuildCommands binds the
    // handlers behind them.
    m_contextMenu = VantroMenu_Build(WSFolio_ContextMenuTable(), this, this);
    BuildCommands();
}

CWSFolioView::~CWSFolioView() = default;

// The map is built on the first call and shared by all panes of the class. It chains to the
// QelpeerTarget map directly, which passes over whatever the classes in between would add.
const Qelp_MSGMAP* CWSFolioView::QelpeerMsgMap()
{
    // No event sets: the base's event-set requests are not listed.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("BCastWSFolioCmd", &CWSFolioView::On_BCastWSFolioCmd),
        Qelp_MSGMAP::Request(MarkupRequest::FolioTradeReg, &CWSFolioView::On_WSFolioTradeReg),
        Qelp_MSGMAP::Request(MarkupRequest::FolioTradeEdit, &CWSFolioView::On_WSFolioTradeEdit),
        Qelp_MSGMAP::Request(MarkupRequest::FolioTradeDelete, &CWSFolioView::On_WSFolioTradeDelete),
        Qelp_MSGMAP::Request(MarkupRequest::FolioDivnsReg, &CWSFolioView::On_WSFolioDivnsReg),
    });
    return &map;
}

// ---- markup service -----------------------------------------------------------------

void CWSFolioView::PublishTrades()
{
    // Without an attached store there is no root to publish from, so the call does nothing. The
    // same holds for the dividends and for PublishChanges.
    if (m_pVantroMgr)
        Published(m_trades.Publish(*this, m_pVantroMgr->GetRoot(), false));
}

void CWSFolioView::PublishDividends()
{
    if (m_pVantroMgr)
        Published(m_divns.Publish(*this, m_pVantroMgr->GetRoot(), false));
}

void CWSFolioView::PublishAll()
{
    PublishChanges(false);
}

// Publishes trades first and dividends second, handing the refresh flag to both; PublishAll is the
// same call with the flag off.
void CWSFolioView::PublishChanges(bool refresh)
{
    if (!m_pVantroMgr)
        return;
    Published(m_trades.Publish(*this, m_pVantroMgr->GetRoot(), refresh));
    Published(m_divns.Publish(*this, m_pVantroMgr->GetRoot(), refresh));
}

// Runs a buy or sell dialog and announces what it did. For a new trade the contract is empty, so
// the change is reported on the parent folder; for an edit both arguments are the contract and it
// is reported there. A dialog closed without OK may still have written records while open, which
// shows as a stamp on the parent later than the time taken at the start, and then the views get an
// update all the same.
int CWSFolioView::RunTradeDialog(const WSFolioDialogs::RecordDialog& dialog, const DovraField& parent,
                                 const DovraField& contract, WSFolioDialogMode mode)
{
    // Taken before the dialog opens; a later reading would miss records stamped while it was up.
    const double before = FolioStampNow();
    const int answer = dialog(parent, contract, mode, this, this);
    const DovraField changed = contract ? contract : parent;
    if (answer == IDOK)
        AfterDialog(changed, false);
    else if (FolioStampedAfter(parent, before))
        m_pVantroMgr->TriggerUPDATE(changed);
    return answer;
}

int CWSFolioView::On_BCastWSFolioCmd(QelpeerMsg* msg)
{
    return IsInProcessRequest(msg, false) ? 1 : 0;
}

int CWSFolioView::On_WSFolioTradeReg(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunRequest(msg, MarkupItem::TradesPath, kModule + QStringLiteral("On_WSFolioTradeReg"),
                      QStringLiteral("Portfolio services request abandoned"), [&](const DovraField&) {
        // Registration comes before the publish, so the publish already runs with the new entry in
        // m_trades. On_WSFolioDivnsReg keeps the same order with m_divns.
        m_trades.Register(msg->r_datn(), MarkupItem::TradesPath);
        PublishTrades();
        return 1;
    });
}

int CWSFolioView::On_WSFolioDivnsReg(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg))
        return 0;
    return RunRequest(msg, MarkupItem::DivnsPath, kModule + QStringLiteral("On_WSFolioDivnsReg"),
                      QStringLiteral("Portfolio dividends services request abandoned"), [&](const DovraField&) {
        m_divns.Register(msg->r_datn(), MarkupItem::DivnsPath);
        PublishDividends();
        return 1;
    });
}

// Picks the dialog by the contract's trade type: "B" gives buy, "S" gives sell, and another type
// gives null. Null also comes back when the matching dialog is not installed, so callers need just
// the one test. The pointer leads into the shared table and is not the caller's to delete.
const WSFolioDialogs::RecordDialog* CWSFolioView::TradeDialog(const DovraField& contract) const
{
    const QString type = contract[FolioKey::TrdTyp].r_data().c_wstr();
    const WSFolioDialogs& d = WSFolio_Dialogs();
    const WSFolioDialogs::RecordDialog* dialog = type == QStringLiteral("B") ? &d.buy
                                                 : type == QStringLiteral("S") ? &d.sell
                                                                               : nullptr;
    return dialog && *dialog ? dialog : nullptr;
}

int CWSFolioView::On_WSFolioTradeEdit(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg, false))
        return 0;
    const QString module = kModule + QStringLiteral("On_WSFolioTradeEdit");
    return RunRequest(msg, MarkupItem::TradesPath, module, QStringLiteral("Folio trade edit request abandoned"),
                      [&](const DovraField& path) {
        // The request names the contract by id. With an empty id neither this loop nor the one in
        // On_WSFolioTradeDelete looks at anything, yet the trades are published and the request
        // still returns 1.
        const QString id = WSFolio_ItemText(msg->r_datn(), MarkupItem::ContractId);
        for (int i = 0; !id.isEmpty() && i < path.GetCount(); ++i) {
            const DovraField contract = path.Child(i).SelectItem(id);
            if (!FolioIsContract(contract))
                continue;
            const QString type = contract[FolioKey::TrdTyp].r_data().c_wstr();
            // Tested here as well as in TradeDialog to tell two cases apart: a contract of another
            // type is passed over, while a "B" or "S" contract whose dialog is missing is refused
            // with a message.
            if (type != QStringLiteral("B") && type != QStringLiteral("S"))
                continue;
            const WSFolioDialogs::RecordDialog* dialog = TradeDialog(contract);
            if (!dialog)
                WSPane_Refuse(module, QStringLiteral("No trade dialog is available"));
            // Leaving a dialog without OK ends the whole request: further contracts of the same id
            // are not offered, and the closing PublishTrades is skipped. The request still counts
            // as handled.
            if ((*dialog)(contract, contract, WSFolioMode_Save, this, this) != IDOK)
                return 1;
            AfterDialog(contract, false);
        }
        PublishTrades();
        return 1;
    });
}

int CWSFolioView::On_WSFolioTradeDelete(QelpeerMsg* msg)
{
    if (!IsInProcessRequest(msg, false))
        return 0;
    return RunRequest(msg, MarkupItem::TradesPath, kModule + QStringLiteral("On_WSFolioTradeDelete"),
                      QStringLiteral("Folio delete trade request abandoned"), [&](const DovraField& path) {
        const QString id = WSFolio_ItemText(msg->r_datn(), MarkupItem::ContractId);
        // Only contracts of that name go, each after the user's Yes.
        for (int i = 0; !id.isEmpty() && i < path.GetCount(); ++i) {
            // Looks for one entry named id beneath each child of the path. The index counts those
            // children and not the contracts, and FolioIsContract filters out a failed lookup or a
            // record of another sort.
            const DovraField contract = path.Child(i).SelectItem(id);
            if (FolioIsContract(contract))
                RemoveContract(contract);
        }
        PublishTrades();
        return 1;
    });
}

// ---- commands ---------------------------------------------------------------------

void CWSFolioView::BuildCommands()
{
    using namespace WSFolioCmd;
    // Binds a body and an enable test to one or more ids under a handler name. The body receives
    // the id that fired, which lets Buy and Sell share one. Bodies do not repeat what their test
    // has established: Configure, for instance, uses m_pVantroMgr without a check because its test
    // requires a store. Change the two together.
    auto on = [this](std::initializer_list<int> ids, const char* module, std::function<void(int)> body,
                     std::function<bool()> enabled) {
        Bind(ids, kModule + QString::fromLatin1(module), std::move(body), std::move(enabled));
    };
    // The handlers capture this reference and run long after BuildCommands has returned. That
    // works because it refers to the static table and not to a local object.
    const WSFolioDialogs& d = WSFolio_Dialogs();
    auto selected = [this] { return TreeCtrl()->GetSelectedItem(); };
    auto store = [this] { return m_pVantroMgr != nullptr; };
    auto always = [] { return true; };
    // Turns one of the pane's item tests into an enable test. The selection is read when the test
    // runs, not when it is bound.
    auto is = [this, selected](bool (WSFolioPane::*test)(QTreeWidgetItem*) const) {
        return [this, selected, test] { return (this->*test)(selected()); };
    };
    // Adds "and the dialog is installed" to a test. The dialog is held by reference, so one
    // installed later enables the command without binding it again.
    auto with = [](auto test, const auto& dialog) { return [test, &dialog] { return bool(dialog) && test(); }; };

    // The store as a whole.
    on({Release}, "OnRelease", [this](int) { OnRelease(); }, always);
    on({Configure}, "OnRootZQFolioConfigure", [this, &d](int) {
        const DovraField root = m_pVantroMgr->GetRoot();
        // Declared before the dialog opens, so the dialog has a field to work on even in a store
        // that had no configuration. The store is marked modified only after OK.
        const DovraField config = root.r_Attr().DeclareItem(QStringLiteral("Config"), DovraData(0));
        if (d.configure(config, root.GetName(), this) == IDOK)
            m_pVantroMgr->SetModified();
    }, [store, &d] { return store() && bool(d.configure); });
    on({Save}, "OnFileWSFolioSave", [this](int) {
        CWaitCursor wait;
        SaveStore();
    }, [this] { return IsStoreModified(); });
    // The class-qualified calls go straight to the base pane's handling of its own ids and bypass
    // any override in a derived class. Defragment also takes its enable test from there, while
    // AssertValid needs no more than an attached store.
    on({Defragment}, "OnFileWSFolioDefragment", [this](int) { CWSExplorerView::OnCommand(ID_WSPANE_DEFRAGMENT); },
       [this] { return CWSExplorerView::IsCommandEnabled(ID_WSPANE_DEFRAGMENT); });
    on({AssertValid}, "OnFileWSFolioAssertValid", [this](int) { CWSExplorerView::OnCommand(ID_WSPANE_ASSERTVALID); },
       store);

    // Accounts.
    on({NewAccount}, "OnWSFolioNewAccount", [this](int) { OnNewAccount(); },
       with([this, selected] { return IsRootItem(selected()) && Node(selected()); }, d.account));
    on({AccountConfigure}, "OnWSFolioEditAccount", [this, &d](int) {
        // Not const, because the account dialog takes the field by reference and may set it;
        // OnNewAccount receives its new account the same way.
        DovraField account = SelectedNode();
        if (d.account(m_pVantroMgr->GetRoot(), account, this) == IDOK) {
            AfterDialog(account, false);   // the copies carry the folders' account name
            Reselect(account);
        }
    }, with(is(&WSFolioPane::IsAccountItem), d.account));
    // Both the portfolio's own rename id and the general pane id lead here, so the menu and the
    // shared command behave alike. Only accounts can be renamed.
    on({RenameAccount, ID_WSPANE_RENAME}, "OnAccountRename", [this, selected](int) {
        TreeCtrl()->setFocus();
        TreeCtrl()->EditLabel(selected());
    }, is(&WSFolioPane::IsAccountItem));
    // A removable folder qualifies at once; another removable item does so only when it is not the
    // root, because the store itself is let go with Release.
    on({WSFolioCmd::RemoveItem, ID_WSPANE_REMOVEFOLDER}, "OnItemRemove", [this, selected](int) { RemoveItem(selected()); },
       [this, selected] { return selected() && (IsRemovableFolder(selected()) || (IsRemovableItem(selected()) && !IsRootItem(selected()))); });

    // Transactions and contracts.
    auto editFolder = [this](const std::function<int(const DovraField&, QWidget*)>& dialog) {
        // The folder is fetched once, before the dialog opens, so the announcement and the
        // reselection concern the record that was edited even if the selection moves meanwhile.
        const DovraField folder = SelectedNode();
        if (dialog(folder, this) == IDOK) {
            AfterDialog(folder, false);
            Reselect(folder);
        }
    };
    on({TransEdit}, "OnWSFolioEditTransaction", [editFolder, &d](int) { editFolder(d.transactions); },
       with(is(&WSFolioPane::IsTransactionItem), d.transactions));
    on({ViewTrans}, "OnViewTransactions", [this, selected](int) { PostView(WM_APP_VIEWFOLIOTRANS, selected()); },
       is(&WSFolioPane::IsTransactionItem));
    on({BulkTrans}, "OnParseDataTrans", [this](int) { OnImport(false); },
       with(is(&WSFolioPane::IsTransactionItem), d.parseTrans));
    on({Buy, Sell}, "OnContractNew", [this, &d](int id) {
        const DovraField folder = SelectedNode();
        // An empty contract with the insert mode asks for a new trade in the folder. The test
        // below wants both dialogs, so with only the buy dialog installed Sell and Buy are both
        // disabled.
        RunTradeDialog(id == Buy ? d.buy : d.sell, folder, DovraField(), WSFolioMode_Insert);
    }, [this, selected, &d] { return IsTransactionItem(selected()) && d.buy && d.sell; });
    // The ids after Sell up to and including TradeEnd open no dialog; they just publish the trades
    // again. The lower bound relies on Sell being numbered directly before them.
    for (int id = Sell + 1; id <= TradeEnd; ++id)
        on({id}, "OnContractNew", [this](int) { PublishTrades(); }, is(&WSFolioPane::IsTransactionItem));
    on({ContractEdit}, "OnContractEdit", [this](int) {
        const DovraField contract = SelectedNode();
        if (const WSFolioDialogs::RecordDialog* dialog = TradeDialog(contract))
            RunTradeDialog(*dialog, contract, contract, WSFolioMode_Save);
        // Runs whether or not the dialog was accepted, unlike the account and folder edits, which
        // reselect only after OK.
        Reselect(contract);
    }, [this] { return IsContractItem(TreeCtrl()->GetSelectedItem()) && TradeDialog(SelectedNode()); });
    on({ContractRemove}, "OnContractRemove", [this](int) { RemoveContract(SelectedNode()); },
       is(&WSFolioPane::IsContractItem));

    // Dividends and payments.
    on({DivnsEdit}, "OnWSFolioEditDividend", [editFolder, &d](int) { editFolder(d.dividends); },
       with(is(&WSFolioPane::IsDividendsItem), d.dividends));
    on({ViewDivns}, "OnViewDividends", [this, selected](int) { PostView(WM_APP_VIEWFOLIODIVNS, selected()); },
       is(&WSFolioPane::IsDividendsItem));
    on({BulkDivns}, "OnParseDataDivns", [this](int) { OnImport(true); },
       with(is(&WSFolioPane::IsDividendsItem), d.parseDivns));
    on({AddPayment}, "OnPaymentNew", [this, &d](int) {
        const DovraField folder = SelectedNode();
        // For a new payment the folder is the parent and the record is empty. PaymentEdit below
        // passes the payment as both, the same convention as the trade dialogs.
        if (d.payment(folder, DovraField(), WSFolioMode_Insert, this, this) == IDOK)
            AfterDialog(folder, false);
    }, with(is(&WSFolioPane::IsDividendsItem), d.payment));
    on({PaymentEdit}, "OnPaymentEdit", [this, &d](int) {
        const DovraField payment = SelectedNode();
        if (d.payment(payment, payment, WSFolioMode_Save, this, this) == IDOK) {
            AfterDialog(payment, false);
            Reselect(payment);
        }
    }, with(is(&WSFolioPane::IsPaymentItem), d.payment));
    on({PaymentRemove}, "OnPaymentRemove", [this, selected](int) { RemovePayment(selected()); },
       is(&WSFolioPane::IsPaymentItem));

    // Property lists.
    auto props = [this](PropList list) {
        return [this, list](int) { ShowPropList(list, TreeCtrl()->GetSelectedItem()); };
    };
    // The property lists stay enabled with no selection, so ShowPropList may be handed a null
    // item.
    on({RootProperties}, "OnWSFolioProperties", props(PL_Root), always);
    on({AccountProperties}, "OnAccountProperties", props(PL_Account), always);
    on({TransProperties}, "OnTransactionsProperties", props(PL_Transactions), always);
    on({ContractProperties}, "OnContractProperties", props(PL_Contract), always);

    // Clipboard.
    on({WSFolioCmd::Copy}, "OnEditCopy", [this](int) {
        CWaitCursor wait;
        // Drops the tree's cut item before the clipboard is filled, so that a copy is not shown as
        // a cut.
        TreeCtrl()->SelectCutItem(nullptr);
        Vantro_Copy2Clipboard(this, m_cbFormat, FolioClipField(SelectedNode()));
    }, [this, selected] { return m_cbFormat != 0 && IsFolderItem(selected()) && Node(selected()); });
    on({WSFolioCmd::Paste}, "OnEditPaste", [this](int) { OnPaste(); }, [this, selected] {
        return (IsRootItem(selected()) || IsFolderItem(selected())) && Node(selected()) &&
               Vantro_IsClipboardFormatAvailable(m_cbFormat);
    });

    // Exchange files. A chunk goes where a paste would: the root or a folder.
    on({Import}, "OnItemImport", [this](int) { OnChunkImport(); }, [this, selected] {
        // The same target test as Paste, without the clipboard condition, since the data comes
        // from a file.
        return (IsRootItem(selected()) || IsFolderItem(selected())) && Node(selected());
    });
    on({Export}, "OnItemExport", [this](int) { OnExport(); },
       [this, selected] { return selected() && !IsRootItem(selected()) && Node(selected()); });

    for (int id : kNoHandler)
        CommandMap().OnUpdate(UINT(id), [](VantroCmdUI& ui) { ui.Enable(false); });
}

// The account dialog fills in the empty field passed to it. The root item is bold while the dialog
// is open and is reset before the result is looked at, so a cancel leaves no mark behind. OK
// without an account counts as a cancel.
void CWSFolioView::OnNewAccount()
{
    QTreeWidgetItem* item = TreeCtrl()->GetSelectedItem();
    TreeCtrl()->SetBoldItem(item);
    DovraField account;
    const int answer = WSFolio_Dialogs().account(m_pVantroMgr->GetRoot(), account, this);
    TreeCtrl()->SetBoldItem(nullptr);
    if (answer != IDOK || !account)
        return;
    AdoptNewAccount(account);
    // Posted, so the configuration dialog opens after this handler has returned. AccountConfigure
    // edits the selected item, so the new account must be the selection by then.
    Vantro_PostCommand(this, WSFolioCmd::AccountConfigure);
}

// Runs the bulk parser for dividends or transactions on the selected folder. The "Utils" entry is
// deleted from the root before the dialog opens, and this happens even if the user then cancels;
// only OK leads to AfterDialog.
void CWSFolioView::OnImport(bool dividends)
{
    const DovraField folder = SelectedNode();
    const DovraField root = m_pVantroMgr->GetRoot();
    root.Delete(QStringLiteral("Utils"));
    // Declared, never reset: the user's parsing styles stay.
    const DovraField formats = root.r_Attr().DeclareItem(QStringLiteral("ParseFormats"), DovraData(QString()));
    folder.SetPermissions(4, 0);
    TreeCtrl()->SetBoldItem(TreeCtrl()->GetSelectedItem());
    const WSFolioDialogs& d = WSFolio_Dialogs();
    const int answer = (dividends ? d.parseDivns : d.parseTrans)(formats, folder, this);
    TreeCtrl()->SetBoldItem(nullptr);
    if (answer == IDOK)
        AfterDialog(folder, false);
}

void CWSFolioView::OnPaste()
{
    CWaitCursor wait;
    const DovraField target = SelectedNode();
    const DovraField clip = Vantro_Clipboard2Paste(this, m_cbFormat);
    Appended(target, FolioPaste(target, clip, kModule + QStringLiteral("OnEditPaste")));
}

// Shared end of a paste and a chunk import. An empty list means nothing was added, so the store is
// neither marked modified nor announced.
void CWSFolioView::Appended(const DovraField& target, const QList<DovraField>& items)
{
    if (items.isEmpty())
        return;
    // One change, however many records it brought: announced once, so every
    // open view of the store (a list, the tree, the markups) follows once.
    m_pVantroMgr->SetModified();
    m_pVantroMgr->TriggerINSERT(target);
    // Comes after the insert was announced, when the tree has been told of the new records. A
    // target that has no item in the tree is simply not expanded.
    if (QTreeWidgetItem* item = TreeCtrl()->FindItem(target.GetQelpos()))
        item->setExpanded(true);
}

void CWSFolioView::OnExport()
{
    const DovraField node = SelectedNode();
    VantroFileRequest request;
    request.open = false;
    request.defaultExt = QStringLiteral("Vdesk#Dataset");
    request.fileName = node.GetName();
    request.filter = QStringLiteral("Workspace Dataset import files (.Vdesk#Dataset)|*.Vdesk#Dataset|"
                                    "All Files (*.*)|*.*||");
    request.title = QStringLiteral("Export Dataset");
    QString path;
    // A cancel returns before anything is written. The wait cursor is created after this point so
    // that it does not cover the file dialog.
    if (!Vantro_FileDialog(request, path, this))
        return;
    CWaitCursor wait;
    FolioExportChunk(node, path);
}

void CWSFolioView::OnChunkImport()
{
    // Fixed before the file dialog opens, so the records go to the folder that was selected when
    // the command started.
    const DovraField target = SelectedNode();
    VantroFileRequest request;
    request.open = true;
    request.defaultExt = QStringLiteral("Vdesk#Dataset");
    request.filter = QStringLiteral("Workspace Dataset import files (.Vdesk#Dataset)|*.Vdesk#Dataset|Workspace Dataset "
                                    "import files (.Vdesk#Shades)|*.Vdesk#Shades|All Files (*.*)|*.*||");
    request.title = QStringLiteral("Import Dataset");
    QString path;
    if (!Vantro_FileDialog(request, path, this) || path.isEmpty())
        return;
    CWaitCursor wait;
    Appended(target, FolioImportChunk(target, path, kModule + QStringLiteral("OnItemImport")));
}

// Deletes one payment after the user's Yes and tells whether it did. An item that is no payment, a
// No and a Cancel all give false and leave the store as it was.
bool CWSFolioView::RemovePayment(QTreeWidgetItem* item)
{
    const DovraField payment = Node(item);
    if (!FolioIsPayment(payment))
        return false;
    if (Vantro_MessageBox(QStringLiteral("Are you sure you wish to delete payment details?\n"
                                         "Such details may be manually re-established later."),
                          QStringLiteral("Dividend - ") + payment.GetName(),
                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL) != IDYES)
        return false;
    CWaitCursor wait;
    // Announced while the record still exists, so that views can find what they must remove; after
    // Drop there would be nothing left to identify it by.
    m_pVantroMgr->TriggerDELETE(payment);
    payment.Drop();
    m_pVantroMgr->SetModified();
    return true;
}

// ---- tree -------------------------------------------------------------------------

WSFolioPopup CWSFolioView::PopupFor(QTreeWidgetItem* item) const
{
    // A null item means the empty area of the tree and has to be settled before the item tests.
    // The first test that matches decides, and whatever none of them claims gets the miscellaneous
    // menu.
    if (!item)
        return WSFolioPopup_Vacant;
    if (IsRootItem(item))
        return WSFolioPopup_Root;
    if (IsAccountItem(item))
        return WSFolioPopup_Account;
    if (IsTransactionItem(item))
        return WSFolioPopup_Transactions;
    if (IsPositionItem(item))
        return WSFolioPopup_Positions;
    if (IsContractItem(item))
        return WSFolioPopup_Contract;
    if (IsDividendsItem(item))
        return WSFolioPopup_Dividends;
    if (IsPaymentItem(item))
        return WSFolioPopup_Payments;
    return WSFolioPopup_Misc;
}

// Works on the tree's selection rather than on the item passed in. Transactions and dividends open
// their lists, contracts and payments their edit command, and an account is set bold without a
// command. The work is posted, so a dialog opens only once the double-click has been dealt with.
void CWSFolioView::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    (void)item;
    Qelpevent_Guard(kModule + QStringLiteral("OnNMDblclk"), [&] {
        QTreeWidgetItem* selected = TreeCtrl()->GetSelectedItem();
        if (!selected || !(IsAccountItem(selected) || IsTransactionItem(selected) || IsDividendsItem(selected) ||
                           IsContractItem(selected) || IsPaymentItem(selected)))
            return;
        TreeCtrl()->SetBoldItem(selected);
        if (IsTransactionItem(selected))
            PostView(WM_APP_VIEWFOLIOTRANS, selected);
        else if (IsDividendsItem(selected))
            PostView(WM_APP_VIEWFOLIODIVNS, selected);
        else if (IsContractItem(selected))
            Vantro_PostCommand(this, WSFolioCmd::ContractEdit);
        else if (IsPaymentItem(selected))
            Vantro_PostCommand(this, WSFolioCmd::PaymentEdit);
    });
}

// ---- registration -----------------------------------------------------------------

void CWSFolioView_RegisterKind()
{
    WSPaneKind k;
    k.listItem = WSKey::WSFolio;
    k.listChild = QStringLiteral("PDS");
    k.ribbonPanel = QStringLiteral("Portfolio");
    k.classLabel = QStringLiteral("WSFolio");
    k.captionFormat = QStringLiteral("WSF%1");
    // Two control ids, so Limit() is 2: the captions run WSF1 and WSF2, and a third pane meets the
    // limit message with 2 in place of %1.
    k.slotIds = {250, 251};
    k.dockArea = Qt::LeftDockWidgetArea;
    k.tabIcon = QStyle::SP_FileDialogListView;
    k.dropMessage = WM_APP_DROPSTORE_WSFOLIO;
    k.newCommand = ID_FILE_NEW_PORTFOLIO;
    k.attachCommand = ID_FILE_OPEN_PORTFOLIO;
    k.ribbonReleaseCommand = ID_PORTFOLIO_RELEASE;
    k.commandIds = WSFolioCmd::kIds;
    // The command the ribbon's Release button runs on a pane. It must be one the pane binds
    // itself, which BuildCommands does with OnRelease.
    k.paneReleaseCommand = WSFolioCmd::Release;
    k.defaultExt = QStringLiteral("Vdeskpfo");
    k.newFilter = k.attachFilter = QStringLiteral("Workspace Portfolio Files (Vdeskpfo)|*.Vdeskpfo|All Files (*.*)|*.*||");
    k.newTitle = QStringLiteral("New Portfolio Name");
    k.attachTitle = QStringLiteral("Open Portfolio");
    k.rootMarker = FolioKey::FolioStore;
    k.limitMessage = QStringLiteral("Attempt to exceed Workspace Folio limit[=%1]");
    k.createFailedMessage = QStringLiteral("Failed to create Workspace Portfolio Window");
    k.corruptQuestion = QStringLiteral("Workspace portfolio has become corrupted, Save changes?");
    k.alreadyListedMessage = QStringLiteral("Workspace Portfolio file already loaded");
    k.newModule = QStringLiteral("CMainFrame::OnNewWSFolio");
    k.attachModule = QStringLiteral("CMainFrame::OnOpenWSFolio");
    k.dropModule = QStringLiteral("CMainFrame::OnDropWSFolio");
    k.releaseSaveQuestion = QStringLiteral("Save Tickmoor-Portfolio file changes?");
    k.releaseQuestion = QStringLiteral(
        "Are you sure you wish to remove this Tickmoor-Portfolio file from the Workspace?\n"
        "Certain chart markups may may have data dependancies.\n"
        "NOTES: However, it may be re-attached to the Workspace later.");
    // Creates the pane without a parent; it belongs to the caller, and the registry keeps only
    // this function.
    k.factory = [] { return new CWSFolioView; };
    WS_RegisterPaneKind(k);
}

// The kind registers itself as the library loads; the shell names no kind.
[[maybe_unused]] const bool kFolioKindRegistered = (CWSFolioView_RegisterKind(), true);
