// The portfolio pane in a frame: opening and refusing stores, the tree, the
// commands that need no dialog, the dialog commands through test doubles, and
// the service that feeds trade and dividend markups.
#include "CWSFolioView.h"
#include "CVantroTreeCtrl.h"
#include "FolioTestSupport.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include <QThread>

using namespace PaneTest;
using namespace FolioTest;

namespace {

// A day count from 30 December 1899: 42736 is 1 January 2017, and 73 days more make 15 March 2017.
constexpr double k15Mar2017 = 42809;
const QString kTrades = QStringLiteral("Folio\\Acc\\Transactions");
const QString kDivns = QStringLiteral("Folio\\Acc\\Dividends");

class FolioPane : public PaneFixture
{
protected:
    // The base runs first because Path() and the panes come from it. The sample store is made anew
    // for each test, so a test may change it freely.
    void SetUp() override
    {
        PaneFixture::SetUp();
        CWSFolioView_RegisterKind();
        path = Path(QStringLiteral("Folio.Vdeskpfo"));
        MakeSampleFolio(path);
        // Read before any pane opens the store, so a later comparison with Bytes(path) shows
        // whether the pane wrote to the file.
        saved = Bytes(path);
    }
    // Undoes SetUp in reverse: the markups go while the base fixture still stands, then the dialog
    // table is emptied, then the base is torn down.
    void TearDown() override
    {
        a.reset();
        b.reset();
        // The table outlives the test, and the doubles capture the test's locals by reference.
        // Left in place they would refer to dead variables and would also offer dialogs to a later
        // test that expects none.
        WSFolio_Dialogs() = WSFolioDialogs{};
        PaneFixture::TearDown();
    }
    // Enters the file in the workspace and lets the refresh build the pane. Returns the first pane
    // of this kind, or null when there is none, because value(0) of an empty list is null. It does
    // not set the member pane; the caller does that.
    CWSFolioView* Attach(const QString& file)
    {
        AddEntry(WSKey::WSFolio, file);
        panes->RefreshWorkspace();
        auto* pane = qobject_cast<CWSFolioView*>(PanesOf(WSKey::WSFolio).value(0));
        return pane;
    }
    // Attaches the sample store and registers two markups that can receive its trades and
    // dividends. It returns void because the ASSERT macros need that, so the results are left in
    // the members pane, a and b.
    void AttachWithMarkups()
    {
        pane = Attach(path);
        ASSERT_TRUE(pane && pane->GetVantroMgr());
        a = std::make_unique<Markup>("FolioMarkupA", 2835);
        b = std::make_unique<Markup>("FolioMarkupB", 2839);
        hub->RegisterTarget(a.get());
        hub->RegisterTarget(b.get());
    }
    // Posts one message and lets it be worked off before returning, so a test can read seen,
    // errors and the registrations on the next line. A return value other than 1 from the post
    // counts as a failure.
    void Post(Markup& m, const QelpeerMsg& msg)
    {
        ASSERT_EQ(m.PostQelpeerMsg(msg), 1);
        ASSERT_TRUE(Drained());
    }
    // Looks the path up from the root on each call, so it shows the store as it is now: after a
    // removal the result is false. Paths begin with the root's own name, as in "Folio\\Acc". Needs
    // an attached pane with a store.
    DovraField Node(const QString& p) const { return pane->GetVantroMgr()->GetRoot().SelectObject(p); }
    // Goes from path to store field to tree item by the field's Qelpos. A field just added may
    // have no item yet, since the tree follows through the event loop; pump events before relying
    // on the result.
    QTreeWidgetItem* Item(const QString& p) const { return pane->TreeCtrl()->FindItem(Node(p).GetQelpos()); }
    // Drives a command as a menu would: select the item, ask whether the command is enabled, and
    // only then execute it. The same OnCmdMsg serves both steps; a VantroCmdUI makes it a query
    // and a null pointer makes it run. False means the command was disabled and was not run. True
    // says only that it was run, so a cancelled dialog still gives true.
    bool Run(QTreeWidgetItem* item, int id)
    {
        pane->TreeCtrl()->SelectItem(item);
        VantroCmdUI ui{UINT(id)};
        pane->OnCmdMsg(UINT(id), &ui);
        if (!ui.IsEnabled())
            return false;
        pane->OnCmdMsg(UINT(id), nullptr);
        return true;
    }
    // The sample account appended at `p`: shown in the tree, its contracts,
    // bookings and payment whole, the store to be saved.
    void ExpectWholeCopy(const QString& p)
    {
        const DovraField copy = Node(p);
        ASSERT_TRUE(copy);
        // The store has the copy already, but the tree learns of it through events, so wait up to
        // five seconds for the item.
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return Item(p) != nullptr; }, 5000));
        QString fault;
        EXPECT_TRUE(FolioCheckBookings(copy[QStringLiteral("Transactions")], &fault)) << qPrintable(fault);
        // Parcel B has 500 units, 400 of them booked against the sell. The copy must carry that
        // booked quantity and not start again at zero.
        EXPECT_EQ(copy.SelectObject(QStringLiteral("Transactions\\Y2015\\B\\QtyBkd")).r_data().c_double(), 400);
        EXPECT_TRUE(copy.SelectObject(QStringLiteral("Dividends\\Y2017\\0315-CBA")));
        EXPECT_TRUE(pane->IsStoreModified());
    }
    // The query half of Run: nothing is executed, but the item stays selected afterwards.
    bool Enabled(QTreeWidgetItem* item, int id)
    {
        pane->TreeCtrl()->SelectItem(item);
        VantroCmdUI ui{UINT(id)};
        pane->OnCmdMsg(UINT(id), &ui);
        return ui.IsEnabled();
    }

    // The sample store's file, and below it the bytes it had before any pane opened it.
    QString path;
    QByteArray saved;
    // Not owned here. The workspace makes the pane and closes it, so do not use the pointer after
    // CloseWorkspace().
    CWSFolioView* pane = nullptr;
    std::unique_ptr<Markup> a, b;
};

} // namespace

// ---- store, tree, commands ------------------------------------------------------------

TEST_F(FolioPane, TreeShowsAccountsYearFoldersContractsAndPayments)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Portfolio Attachment - Folio"));
    struct Row {
        const char* path;
        const char* kind;
        WSFolioPopup popup;
    };
    // The kind alone does not decide the popup. Contracts and payments are both of kind "Unknown"
    // yet get different menus, and Positions is a plain "Folder" with a menu of its own, while the
    // year folder gets the general one.
    const Row rows[] = {
        {.path = "Folio", .kind = "Root", .popup = WSFolioPopup_Root},
        {.path = "Folio\\Acc", .kind = "Account", .popup = WSFolioPopup_Account},
        {.path = "Folio\\Acc\\Transactions", .kind = "Transaction", .popup = WSFolioPopup_Transactions},
        {.path = "Folio\\Acc\\Transactions\\Y2017", .kind = "Folder", .popup = WSFolioPopup_Misc},
        {.path = "Folio\\Acc\\Transactions\\Y2017\\S1", .kind = "Unknown", .popup = WSFolioPopup_Contract},
        {.path = "Folio\\Acc\\Transactions\\Y2015\\B", .kind = "Unknown", .popup = WSFolioPopup_Contract},
        {.path = "Folio\\Acc\\Positions", .kind = "Folder", .popup = WSFolioPopup_Positions},
        {.path = "Folio\\Acc\\Dividends", .kind = "Dividend", .popup = WSFolioPopup_Dividends},
        {.path = "Folio\\Acc\\Dividends\\Y2017\\0315-CBA", .kind = "Unknown", .popup = WSFolioPopup_Payments},
    };
    for (const Row& r : rows) {
        QTreeWidgetItem* item = Item(QString::fromLatin1(r.path));
        ASSERT_TRUE(item) << r.path;
        EXPECT_EQ(pane->ItemKindName(item), QString::fromLatin1(r.kind)) << r.path;
        EXPECT_EQ(pane->PopupFor(item), r.popup) << r.path;
    }
    EXPECT_EQ(pane->PopupFor(nullptr), WSFolioPopup_Vacant);
    EXPECT_FALSE(pane->IsStoreModified());
    // Close first, so that the comparison also covers anything the pane might write while closing.
    panes->CloseWorkspace();
    EXPECT_EQ(Bytes(path), saved);   // opening and closing writes nothing
}

TEST_F(FolioPane, ForeignOrDamagedFilesAreRefusedAndStayByteForByte)
{
    // Three ways to be wrong: a readable store of another kind, 300 equal bytes that are no store,
    // and the first half of a valid portfolio. Only the first gets as far as the pane's own check
    // and its message.
    const QString foreign = MakeStore(QStringLiteral("Foreign.Vdeskpfo"), QStringLiteral("Foreign"));
    const QString garbage = Path(QStringLiteral("Garbage.Vdeskpfo"));
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, '\x07'));
    }
    const QString truncated = Path(QStringLiteral("Truncated.Vdeskpfo"));
    {
        QFile f(truncated);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved.left(saved.size() / 2));
    }
    struct Case {
        const char* name;
        QString file;
        const char* message;   // null: the store library's own refusal
    };
    const Case cases[] = {
        {.name = "data tree of another kind", .file = foreign, .message = "Invalid or corrupted Portfolio file"},
        {.name = "not a data tree", .file = garbage, .message = nullptr},
        {.name = "truncated portfolio", .file = truncated, .message = nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray before = Bytes(c.file);
        // Events of the case before must not count towards this one.
        capture->Clear();
        CWSFolioView* p = Attach(c.file);
        ASSERT_TRUE(p) << c.name;
        // A refused file still gets its pane, but the pane has no manager. Code that uses a pane
        // must therefore test GetVantroMgr() as well as the pane pointer.
        EXPECT_EQ(p->GetVantroMgr(), nullptr) << c.name;
        ASSERT_GE(capture->Count(), 1u) << c.name;
        if (c.message)
            EXPECT_TRUE(ErrorMessages().join('\n').contains(QString::fromLatin1(c.message))) << c.name;
        panes->CloseWorkspace();
        EXPECT_EQ(Bytes(c.file), before) << c.name;
        // Takes the entry out again so that the next Attach() finds only its own file. Attach()
        // returns the first pane of the kind, which could otherwise belong to the refused file of
        // an earlier round.
        ws->GetRoot().r_Attr().Delete(WSKey::WSFolio);
    }
}

TEST_F(FolioPane, NewMakesAMarkedStoreNamedAfterItsFile)
{
    const QString fresh = Path(QStringLiteral("Fresh.Vdeskpfo"));
    // The answer has to be in place before the command, which asks for the file name while it
    // runs.
    prompt.AnswerFile(fresh);
    panes->OnNew(WSKey::WSFolio);
    pane = qobject_cast<CWSFolioView*>(PanesOf(WSKey::WSFolio).value(0));
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    // Opens the file a second time, apart from the pane, so the name and the mark are checked as
    // they stand on disk and not in the pane's memory.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(fresh, VantroMgr::ModeOpen));
    ASSERT_TRUE(mgr);
    EXPECT_EQ(mgr->GetRoot().GetName(), QStringLiteral("Fresh"));
    EXPECT_TRUE(mgr->GetRoot().r_Attr().Exists(QStringLiteral("$WSFolio")));
    // The new file must also be entered in the workspace, which Attach() does by hand in the other
    // tests.
    EXPECT_EQ(Entries(WSKey::WSFolio), QStringList{fresh});
}

TEST_F(FolioPane, RemovingAMatchedSellTakesItsPairsOffBothParcels)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    // The item can be used for both runs because the first answer is "No" and removes nothing.
    QTreeWidgetItem* sell = Item(kTrades + QStringLiteral("\\Y2017\\S1"));
    // "No" keeps everything.
    prompt.AnswerMessage(IDNO);
    ASSERT_TRUE(Run(sell, WSFolioCmd::ContractRemove));
    EXPECT_TRUE(Node(kTrades + QStringLiteral("\\Y2017\\S1")));
    EXPECT_FALSE(pane->IsStoreModified());

    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(Run(sell, WSFolioCmd::ContractRemove));
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_EQ(prompt.Questions()[1].caption, QStringLiteral("Contract - S1"));
    EXPECT_FALSE(Node(kTrades + QStringLiteral("\\Y2017\\S1")));
    // S1 was booked against parcels of two years, so removing it has to reach beyond its own
    // folder. Each pair is a child of the parcel's QtyBkd: both the quantity and the number of
    // children must fall to 0, or the parcel would still name a sell that is gone.
    for (const char* parcel : {"\\Y2017\\A", "\\Y2015\\B"}) {
        const DovraField p = Node(kTrades + QLatin1String(parcel));
        EXPECT_EQ(p["QtyBkd"].r_data().c_double(), 0.0) << parcel;
        EXPECT_EQ(p["QtyBkd"].GetCount(), 0) << parcel;
    }
    QString fault;
    // The removal must leave the remaining contracts consistent with each other, not just the two
    // parcels looked at above.
    EXPECT_TRUE(FolioCheckBookings(Node(kTrades), &fault)) << fault.toStdString();
    EXPECT_TRUE(pane->IsStoreModified());
    // Removing only marks the store modified; the file changes with Save, which also clears the
    // mark.
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio")), WSFolioCmd::Save));
    EXPECT_FALSE(pane->IsStoreModified());
    EXPECT_NE(Bytes(path), saved);
}

TEST_F(FolioPane, RemoveTakesUserFoldersButNeverThePortfoliosOwnItems)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    // Contracts and payments are refused here too, because they have commands of their own,
    // ContractRemove and PaymentRemove. The former also has bookings to undo.
    for (const QString& p : {QStringLiteral("Folio"), QStringLiteral("Folio\\Acc"), kTrades, kDivns,
                             kTrades + QStringLiteral("\\Y2017\\A"), kDivns + QStringLiteral("\\Y2017\\0315-CBA")})
        EXPECT_FALSE(Enabled(Item(p), WSFolioCmd::RemoveItem)) << qPrintable(p);
    QTreeWidgetItem* root = Item(QStringLiteral("Folio"));
    pane->TreeCtrl()->SelectItem(root);
    const DovraField folder = pane->NewFolder(root);
    ASSERT_TRUE(folder);
    // Lets the tree take in the new folder; without it FindItem() could return null.
    Pump();
    QTreeWidgetItem* item = pane->TreeCtrl()->FindItem(folder.GetQelpos());
    ASSERT_TRUE(Run(item, WSFolioCmd::RemoveItem));
    EXPECT_FALSE(Node(QStringLiteral("Folio\\Folder")));
}

TEST_F(FolioPane, ViewCommandsPostTheListWindowsMessages)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    // Each list is offered on its own folder: transactions on Transactions and not on Dividends.
    EXPECT_TRUE(Enabled(Item(kTrades), WSFolioCmd::ViewTrans));
    EXPECT_FALSE(Enabled(Item(kDivns), WSFolioCmd::ViewTrans));
    EXPECT_TRUE(Enabled(Item(kDivns), WSFolioCmd::ViewDivns));
    // Without the dialog library nothing that needs a dialog is offered.
    for (int id : {WSFolioCmd::NewAccount, WSFolioCmd::Buy, WSFolioCmd::BulkTrans, WSFolioCmd::Configure})
        EXPECT_FALSE(Enabled(Item(QStringLiteral("Folio")), id) || Enabled(Item(kTrades), id)) << id;
}

// ---- dialog commands through doubles ---------------------------------------------------

TEST_F(FolioPane, BuyRunsTheDialogInInsertModeAndPublishesOnlyTheNewTrade)
{
    AttachWithMarkups();
    // Registering sends the existing trades at once. They are cleared on the next line so that
    // what arrives after Buy is only what Buy caused.
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    a->seen.clear();
    int runs = 0;
    // Stands in for the dialog and does its work: it adds the trade under the parent it is given
    // and returns IDOK. In insert mode the parent is the Transactions folder and the record is
    // empty, since there is nothing to edit yet.
    WSFolio_Dialogs().buy = [&](const DovraField& parent, const DovraField& record, WSFolioDialogMode mode,
                                QelpeerTarget* target, QWidget*) {
        ++runs;
        EXPECT_EQ(parent, Node(kTrades));
        EXPECT_FALSE(record);
        EXPECT_EQ(mode, WSFolioMode_Insert);
        EXPECT_EQ(target, static_cast<QelpeerTarget*>(pane));
        AddTrade(parent, "N1", "WOW", u'B', 10, k15Mar2017);
        return IDOK;
    };
    WSFolio_Dialogs().sell = [](auto&&...) { return IDCANCEL; };
    ASSERT_TRUE(Run(Item(kTrades), WSFolioCmd::Buy));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(a->Names(), QStringList{QStringLiteral("N1")});
    EXPECT_TRUE(pane->IsStoreModified());
}

TEST_F(FolioPane, ImportKeepsTheUsersParsingStylesAndDropsTheLegacyItem)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    const DovraField root = pane->GetVantroMgr()->GetRoot();
    // Two places that are easy to confuse: the legacy "Utils" is a child of the root, while
    // "ParseFormats" is an attribute of the root that holds the user's styles as children.
    root.r_Desc().PushBack(QStringLiteral("Utils"));
    root.r_Attr().DeclareItem(QStringLiteral("ParseFormats")).r_Desc().PushBack(QStringLiteral("MyStyle"));
    DovraField seenFormats;
    WSFolio_Dialogs().parseTrans = [&](const DovraField& formats, const DovraField& folder, QWidget*) {
        seenFormats = formats;
        EXPECT_EQ(folder, Node(kTrades));
        // The dialog is cancelled on purpose: the legacy item must go, and the styles must reach
        // the dialog, whatever the user does in it.
        return IDCANCEL;
    };
    ASSERT_TRUE(Run(Item(kTrades), WSFolioCmd::BulkTrans));
    EXPECT_FALSE(root.Exists(QStringLiteral("Utils")));
    ASSERT_TRUE(seenFormats);
    EXPECT_TRUE(seenFormats.Exists(QStringLiteral("MyStyle")));
}

// ---- markup service ------------------------------------------------------------------

TEST_F(FolioPane, APathNotInTheStoreRegistersNothingAndSendsNothing)
{
    AttachWithMarkups();
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", QStringLiteral("Folio\\Nobody\\Transactions")));
    // An unknown path is passed over in silence: no registration is kept, and the markup gets
    // neither trades nor an error reply.
    EXPECT_TRUE(pane->TradeRegistrations().isEmpty());
    EXPECT_TRUE(a->seen.isEmpty());
    EXPECT_TRUE(a->errors.isEmpty());
}

TEST_F(FolioPane, ARegistrationGetsEveryTradeWithTheAccountsNamesThenOnlyChanges)
{
    AttachWithMarkups();
    QelpeerMsg reg = a->Request("WSFolioTradeReg", "TradesPath", kTrades);
    // Both values are the markup's own and come back unchanged with every trade. One is unsigned
    // and one negative, so a mix-up of the types would show.
    reg.r_datn().DeclareItem(QStringLiteral("wParam"), DovraData(7u));
    reg.r_datn().DeclareItem(QStringLiteral("lParam"), DovraData(-3));
    Post(*a, reg);
    // The trades of 2017 come before the one of 2015, and the markups rely on getting them in this
    // order.
    ASSERT_EQ(a->Names(), (QStringList{"S1", "A", "B"}));
    for (const Seen& s : a->seen) {
        EXPECT_EQ(s.accId, QStringLiteral("ID-Acc"));
        EXPECT_EQ(s.accNam, QStringLiteral("Name Acc"));
        EXPECT_EQ(s.wParam, 7u);
        EXPECT_EQ(s.lParam, -3);
    }
    EXPECT_EQ(a->seen[0].qtyBkd, 1000);
    EXPECT_EQ(a->seen[2].qtyBkd, 400);

    // Unchanged: nothing. An edit at once, and one 0.3 s after the publication: sent again.
    a->seen.clear();
    pane->PublishTrades();
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(a->seen.isEmpty());
    FolioTouch(Node(kTrades + QStringLiteral("\\Y2017\\A")));
    pane->PublishTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(a->Names(), QStringList{"A"});
    a->seen.clear();
    QThread::msleep(300);
    FolioTouch(Node(kTrades + QStringLiteral("\\Y2015\\B")));
    pane->PublishTrades();
    ASSERT_TRUE(Drained());
    EXPECT_EQ(a->Names(), QStringList{"B"});

    // Registering again keeps one record and sends everything again.
    a->seen.clear();
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    EXPECT_EQ(pane->TradeRegistrations().size(), 1);
    // The new request replaces the old record and is not merged with it: it carries no wParam, so
    // the earlier 7 becomes 0.
    EXPECT_EQ(pane->TradeRegistrations()[0].wParam, 0u);
    EXPECT_EQ(a->Names(), (QStringList{"S1", "A", "B"}));
}

TEST_F(FolioPane, TheWildcardSelectsByStockCode)
{
    AttachWithMarkups();
    QelpeerMsg reg = a->Request("WSFolioTradeReg", "TradesPath", kTrades);
    // The question mark stands for one character, so "C?A" matches the stock code CBA. The pattern
    // is held against the code and not the contract name; of the three trades only B has that
    // code.
    reg.r_datn().DeclareItem(QStringLiteral("WildcardStkCde"), DovraData(QStringLiteral("C?A")));
    Post(*a, reg);
    EXPECT_EQ(a->Names(), QStringList{"B"});
}

TEST_F(FolioPane, DividendRegistrationsGetPaymentsUnderTradeNames)
{
    AttachWithMarkups();
    Post(*b, b->Request("WSFolioDivnsReg", "DivnsPath", kDivns));
    ASSERT_EQ(b->Names(), QStringList{"0315-CBA"});
    EXPECT_EQ(b->seen[0].code, QStringLiteral("CBA"));
    EXPECT_EQ(b->seen[0].accId, QStringLiteral("ID-Acc"));
    // Trades and dividends are kept in separate lists, so a dividend request must leave the trade
    // list empty.
    EXPECT_EQ(pane->DividendRegistrations().size(), 1);
    EXPECT_TRUE(pane->TradeRegistrations().isEmpty());
    // Removing a payment starts the pane's markups again ("$REFRESH", then what is
    // left): the dividends' markup is left without the payment, the trades' one
    // gets its trades again.
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    a->seen.clear();
    b->seen.clear();
    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(Run(Item(kDivns + QStringLiteral("\\Y2017\\0315-CBA")), WSFolioCmd::PaymentRemove));
    ASSERT_TRUE(Drained());
    EXPECT_FALSE(Node(kDivns + QStringLiteral("\\Y2017\\0315-CBA")));
    EXPECT_EQ(a->Names(), (QStringList{"$REFRESH", "S1", "A", "B"}));
    EXPECT_EQ(b->Names(), QStringList{"$REFRESH"});
}

TEST_F(FolioPane, AClosedSinkIsDroppedAtTheNextPublication)
{
    AttachWithMarkups();
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    Post(*b, b->Request("WSFolioTradeReg", "TradesPath", kTrades));
    ASSERT_EQ(pane->TradeRegistrations().size(), 2);
    // The markup sends no message to withdraw. Its record stays until the next publication, which
    // finds the sink closed and drops it without disturbing the other one.
    VantroSinkClose(b->sink);
    pane->PublishTrades();
    ASSERT_TRUE(Drained());
    ASSERT_EQ(pane->TradeRegistrations().size(), 1);
    EXPECT_EQ(pane->TradeRegistrations()[0].SinkID, a->sink);
}

TEST_F(FolioPane, AnEditThatCannotRunGetsTheErrorReplyByItsWParam)
{
    AttachWithMarkups();
    // No dialog double is set in this test, so the edit has nothing to run. The wParam of 9 must
    // come back with the error, which lets the sender match the reply to its request.
    QelpeerMsg edit = a->Request("WSFolioTradeEdit", "TradesPath", kTrades);
    edit.r_datn().DeclareItem(QStringLiteral("ContractId"), DovraData(QStringLiteral("A")));
    edit.r_datn().DeclareItem(QStringLiteral("wParam"), DovraData(9u));
    Post(*a, edit);
    ASSERT_EQ(a->errors.size(), 1);
    EXPECT_TRUE(a->errors[0].contains(QStringLiteral("No trade dialog is available")));
    EXPECT_EQ(a->errorWParams[0], 9u);
    EXPECT_GE(capture->Count(), 1u);   // and reported
}

TEST_F(FolioPane, AnEditRunsTheTradesDialogAndSendsTheChangedTrade)
{
    AttachWithMarkups();
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    a->seen.clear();
    WSFolio_Dialogs().buy = [&](const DovraField& parent, const DovraField& record, WSFolioDialogMode mode,
                                QelpeerTarget*, QWidget*) {
        // When saving an existing trade, parent and record are the same field, the trade itself.
        // Compare the insert mode of Buy, where the parent is the folder and the record is empty.
        EXPECT_EQ(parent, record);
        EXPECT_EQ(mode, WSFolioMode_Save);
        record[QStringLiteral("Comments")].r_data() = QStringLiteral("edited");
        // Writing the comment is not enough for the double: the trade is touched as well, as in
        // the registration test, where touched trades are the ones sent again.
        FolioTouch(record);
        return IDOK;
    };
    QelpeerMsg edit = a->Request("WSFolioTradeEdit", "TradesPath", kTrades);
    edit.r_datn().DeclareItem(QStringLiteral("ContractId"), DovraData(QStringLiteral("A")));
    Post(*a, edit);
    EXPECT_EQ(a->Names(), QStringList{"A"});
    EXPECT_TRUE(pane->IsStoreModified());
}

TEST_F(FolioPane, ADeleteRequestAsksFirstAndRemovesOnlyAContractOfThatName)
{
    AttachWithMarkups();
    // An item of the same name that is no contract stays whatever the answer.
    Node(kTrades + QStringLiteral("\\Y2017")).r_Desc().PushBack(QStringLiteral("X"));
    QelpeerMsg del = a->Request("WSFolioTradeDelete", "TradesPath", kTrades);
    del.r_datn().DeclareItem(QStringLiteral("ContractId"), DovraData(QStringLiteral("X")));
    Post(*a, del);
    EXPECT_TRUE(Node(kTrades + QStringLiteral("\\Y2017\\X")));
    // The contract is looked up before the user is asked, so a name that fits no contract brings
    // up no question at all.
    EXPECT_TRUE(prompt.Questions().isEmpty());

    // The same message is used again with another name. This time the contract exists, so the
    // answer decides: "No" keeps it and "Yes" removes it.
    del.r_datn()[QStringLiteral("ContractId")].r_data() = QStringLiteral("S1");
    prompt.AnswerMessage(IDNO);
    Post(*a, del);
    EXPECT_TRUE(Node(kTrades + QStringLiteral("\\Y2017\\S1")));
    prompt.AnswerMessage(IDYES);
    Post(*a, del);
    EXPECT_FALSE(Node(kTrades + QStringLiteral("\\Y2017\\S1")));
    // A removal asked for by a markup must release the booked parcels just as the pane's own
    // command does.
    EXPECT_EQ(Node(kTrades + QStringLiteral("\\Y2017\\A"))["QtyBkd"].r_data().c_double(), 0.0);
    QString fault;
    EXPECT_TRUE(FolioCheckBookings(Node(kTrades), &fault)) << fault.toStdString();
}

// ---- property lists -------------------------------------------------------------------

TEST(FolioPaneSize, SizeRowsChangeUnitAtAMillionAndABillionBytes)
{
    // The units are decimal, and the byte count picks the unit before rounding. 999999999 bytes
    // are below a billion, so they stay in Mbytes: 999.999999 rounds to "1000.000 Mbytes". One
    // byte more gives "1.000 Gbytes".
    EXPECT_EQ(WSFolio_SizeText(999999), QStringLiteral("999999 bytes"));
    EXPECT_EQ(WSFolio_SizeText(1000000), QStringLiteral("1.000 Mbytes"));
    EXPECT_EQ(WSFolio_SizeText(999999999), QStringLiteral("1000.000 Mbytes"));
    EXPECT_EQ(WSFolio_SizeText(1000000000), QStringLiteral("1.000 Gbytes"));
}

TEST_F(FolioPane, PropertyListsShowTheItemsRowsAndAClickPicksTheList)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    // Flattens a list to "title=value" strings, so one comparison covers titles, values and, where
    // the whole list is compared, their order.
    auto rows = [](const WSFolioPropList& l) {
        QStringList out;
        for (const WSFolioPropRow& r : l.rows)
            out.append(r.title + u'=' + r.value);
        return out;
    };
    const WSFolioPropList contract =
        pane->PropListContent(WSFolioPane::PL_Contract, Node(kTrades + QStringLiteral("\\Y2015\\B")));
    EXPECT_EQ(contract.heading, QStringLiteral("Account Contract - B[B-CBA]"));
    const QStringList r = rows(contract);
    EXPECT_TRUE(r.contains(QStringLiteral("Trade Date=2015-01-03"))) << qPrintable(r.join(' '));
    EXPECT_TRUE(r.contains(QStringLiteral("Quantity=500")));
    EXPECT_TRUE(r.contains(QStringLiteral("Trade Value=750")));   // 500 x 1.5
    const WSFolioPropList trans = pane->PropListContent(WSFolioPane::PL_Transactions, Node(kTrades));
    EXPECT_EQ(rows(trans), (QStringList{"Path=" + kTrades, "Type=Transaction", "Account Id=ID-Acc",
                                        "Account Name=Name Acc"}));
    const WSFolioPropList root = pane->PropListContent(WSFolioPane::PL_Root, Node(QStringLiteral("Folio")));
    EXPECT_EQ(rows(root).value(0), QStringLiteral("Filename=") + path);
    // The size of the untouched file is expected, as nothing has been saved since it was made.
    EXPECT_EQ(rows(root).value(1), QStringLiteral("Size=") + WSFolio_SizeText(quint64(saved.size())));
    struct Row {
        const char* path;
        int list;
    };
    // A year folder picks no list, which is -1. The Dividends folder and its payments have no list
    // of their own and pick the root's.
    const Row picks[] = {
        {.path = "Folio", .list = WSFolioPane::PL_Root},
        {.path = "Folio\\Acc", .list = WSFolioPane::PL_Account},
        {.path = "Folio\\Acc\\Transactions", .list = WSFolioPane::PL_Transactions},
        {.path = "Folio\\Acc\\Transactions\\Y2017", .list = -1},
        {.path = "Folio\\Acc\\Transactions\\Y2017\\A", .list = WSFolioPane::PL_Contract},
        {.path = "Folio\\Acc\\Dividends", .list = WSFolioPane::PL_Root},
        {.path = "Folio\\Acc\\Dividends\\Y2017\\0315-CBA", .list = WSFolioPane::PL_Root},
    };
    for (const Row& p : picks)
        EXPECT_EQ(pane->PropListFor(Item(QString::fromLatin1(p.path))), p.list) << p.path;
}

TEST_F(FolioPane, ExportWritesTheChunkToTheChosenFileAndCancelWritesNothing)
{
    pane = Attach(path);
    ASSERT_TRUE(pane && pane->GetVantroMgr());
    const QString chunk = Path(QStringLiteral("Acc.Vdesk#Dataset"));
    // An empty file name stands for Cancel. The command itself still runs, so Run() returns true
    // and the missing file is the proof.
    prompt.AnswerFile(QString());
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::Export));
    EXPECT_FALSE(QFile::exists(chunk));
    prompt.AnswerFile(chunk);
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::Export));
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(chunk, VantroMgr::ModeOpen));
    ASSERT_TRUE(mgr);
    // The account is not the root of the exported chunk. It hangs under a wrapper named "Vdeskws"
    // whose data names the kind, so paths into the chunk begin with that name.
    EXPECT_EQ(mgr->GetRoot().GetName(), QStringLiteral("Vdeskws"));
    EXPECT_EQ(mgr->GetRoot().r_data().c_wstr(), QStringLiteral("WSFolio"));
    EXPECT_TRUE(mgr->GetRoot().SelectObject(QStringLiteral("Vdeskws\\Acc\\Transactions\\Y2017\\S1")));
    // The root is refused: only items below it can be exported.
    EXPECT_FALSE(Enabled(Item(QStringLiteral("Folio")), WSFolioCmd::Export));
}

// Import reads back what Export wrote: the exported account comes back whole
// under the root beside the original; a chunk the paste rules refuse changes
// nothing. Import is offered where a paste would go: the root and folders.
TEST_F(FolioPane, ImportBringsAnExportedAccountBackWholeOrRefusesItWhole)
{
    AttachWithMarkups();
    EXPECT_TRUE(Enabled(Item(QStringLiteral("Folio")), WSFolioCmd::Import));
    EXPECT_TRUE(Enabled(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::Import));
    EXPECT_TRUE(Enabled(Item(kTrades + QStringLiteral("\\Y2017")), WSFolioCmd::Import));
    EXPECT_FALSE(Enabled(Item(kTrades + QStringLiteral("\\Y2017\\A")), WSFolioCmd::Import));   // a record
    const QString chunk = Path(QStringLiteral("Acc.Vdesk#Dataset"));
    prompt.AnswerFile(chunk);
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::Export));

    prompt.AnswerFile(QString());   // Cancel: nothing read
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio")), WSFolioCmd::Import));
    EXPECT_FALSE(Node(QStringLiteral("Folio\\Acc - Copy")));
    prompt.AnswerFile(chunk);
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio")), WSFolioCmd::Import));
    // "Acc" is taken by the original, so the import lands under the free name "Acc - Copy".
    ExpectWholeCopy(QStringLiteral("Folio\\Acc - Copy"));

    // The 2017 folder alone parts S1 from B (2015): refused, nothing written.
    const QString split = Path(QStringLiteral("Y2017.Vdesk#Dataset"));
    prompt.AnswerFile(split);
    ASSERT_TRUE(Run(Item(kTrades + QStringLiteral("\\Y2017")), WSFolioCmd::Export));
    // Compares the store in memory and not the file, because the import before has changed it
    // without a save. Taken after the export, so only the refused import lies between the two
    // snapshots.
    const QByteArray before = Dovra_Serialise(pane->GetVantroMgr()->GetRoot());
    capture->Clear();
    prompt.AnswerFile(split);
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc - Copy")), WSFolioCmd::Import));
    // One refusal is reported once, not once for each contract that cannot be matched.
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_TRUE(capture->Events()[0].GetMessage().contains(QStringLiteral("booked against contracts not pasted")));
    EXPECT_EQ(capture->Events()[0].GetModule(), QStringLiteral("CWSFolioView::OnItemImport"));
    EXPECT_EQ(Dovra_Serialise(pane->GetVantroMgr()->GetRoot()), before);
}

// The copies carry the folder's account name: a name the account dialog
// changes reaches the markups with every record, though no record changed.
TEST_F(FolioPane, AChangedAccountNameIsSentAgainWithEveryRecord)
{
    AttachWithMarkups();
    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", kTrades));
    Post(*b, b->Request("WSFolioDivnsReg", "DivnsPath", kDivns));
    a->seen.clear();
    b->seen.clear();
    // Changes the account name on both folders and touches no record. A publication that looked
    // only at changed records would send nothing here.
    WSFolio_Dialogs().account = [&](const DovraField&, DovraField& account, QWidget*) {
        for (const char* folder : {"Transactions", "Dividends"})
            account[QLatin1String(folder)].r_Attr().DeclareItem(QStringLiteral("AccNam"), DovraData(), 0).r_data() =
                QStringLiteral("Renamed");
        return IDOK;
    };
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::AccountConfigure));
    ASSERT_TRUE(Drained());
    EXPECT_EQ(a->Names(), (QStringList{"S1", "A", "B"}));
    for (const Seen& s : a->seen)
        EXPECT_EQ(s.accNam, QStringLiteral("Renamed"));
    ASSERT_EQ(b->seen.size(), 1);
    EXPECT_EQ(b->seen[0].accNam, QStringLiteral("Renamed"));

    // Once sent, the same name sends nothing more.
    a->seen.clear();
    // The double writes "Renamed" a second time. The name has to be compared by value, as the mere
    // act of writing it must not send the trades again.
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), WSFolioCmd::AccountConfigure));
    ASSERT_TRUE(Drained());
    EXPECT_TRUE(a->seen.isEmpty());
}

// Copy and Paste of folders through the clipboard: an account pasted under the
// root becomes a copy under a free name and its trades reach the markups of
// the new path; a year folder pasted back into its own account is refused
// whole (its contract ids exist there), the store unchanged.
TEST_F(FolioPane, CopyPasteOfFoldersKeepsContractsUniqueAndBooked)
{
    AttachWithMarkups();
    EXPECT_FALSE(Enabled(Item(kTrades + QStringLiteral("\\Y2017\\A")), ID_EDIT_COPY));   // a record is no folder
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio\\Acc")), ID_EDIT_COPY));
    // The clipboard holds an account by now, so Paste is refused because of the target and not for
    // want of something to paste.
    EXPECT_FALSE(Enabled(Item(kTrades + QStringLiteral("\\Y2017\\A")), ID_EDIT_PASTE));
    ASSERT_TRUE(Run(Item(QStringLiteral("Folio")), ID_EDIT_PASTE));
    ExpectWholeCopy(QStringLiteral("Folio\\Acc - Copy"));

    Post(*a, a->Request("WSFolioTradeReg", "TradesPath", QStringLiteral("Folio\\Acc - Copy\\Transactions")));
    // The copies keep their contract names, which shows that names need to be unique within one
    // account and not across the store.
    EXPECT_EQ(a->Names(), (QStringList{"S1", "A", "B"}));

    ASSERT_TRUE(Run(Item(kTrades + QStringLiteral("\\Y2017")), ID_EDIT_COPY));
    const int years = Node(kTrades).GetCount();
    capture->Clear();
    // The result is left unchecked: what counts is that the number of year folders stays the same
    // and that one event gives the reason.
    Run(Item(kTrades), ID_EDIT_PASTE);
    EXPECT_EQ(Node(kTrades).GetCount(), years);
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_TRUE(capture->Events()[0].GetMessage().contains(QStringLiteral("Contract Identification already exists")));
}
