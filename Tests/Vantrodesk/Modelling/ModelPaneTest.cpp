// The trade-modelling pane in a frame: opening, checked posts filed by year
// and key, and the model markups' "$REFRESH" publications with their wildcard.
#include "CWSModelView.h"
#include "CVantroTreeCtrl.h"
#include "FolioTestSupport.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

using namespace PaneTest;
using namespace FolioTest;

namespace {

// Drives a live modelling pane with messages and checks its store, its replies and what it
// publishes. The fixture saves a book to disk, opens it through the workspace and puts a markup on
// the hub to act as sender and listener. A test builds a message from the markup, hands it to
// Post, which waits for the queue to drain, and then reads the records through the pane's store
// manager and the markup's names and errors. The markup keeps what it has seen, so tests clear
// that list before the step they want to judge. Dates are day numbers, here 42006 for 2 January
// 2015.
constexpr double k2Jan2015 = 42006;
// The path starts with the root's own name, although lookups with it start from the root.
const QString kTrades = QStringLiteral("Book\\Acc\\Transactions");

class ModelPane : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        // The pane kind has to be known before RefreshWorkspace below, which creates the pane for
        // the book's entry.
        CWSModelView_RegisterKind();
        path = Path(QStringLiteral("Book.Vdeskpmo"));
        {
            // The inner block lets go of the manager once the book is saved, so the pane opens a
            // finished file that nothing else holds.
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField root = mgr->GetRoot();
            root.r_name().c_name(QStringLiteral("Book"));
            root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
            MakeAccount(root, QStringLiteral("Acc"));
            // An account without Transactions: posts to it have lost their account.
            root.r_Desc().PushBack(QStringLiteral("Bare")).r_Attr().DeclareItem(QStringLiteral("$Account"));
            ASSERT_TRUE(mgr->Save());
        }
        AddEntry(WSKey::WSModel, path);
        panes->RefreshWorkspace();
        // With no pane open, value(0) gives null and so does the cast; the assertion below then
        // ends SetUp before a test can use it.
        pane = qobject_cast<CWSModelView*>(PanesOf(WSKey::WSModel).value(0));
        ASSERT_TRUE(pane && pane->GetVantroMgr());
        m = std::make_unique<Markup>("ModelMarkup", 2838);
        hub->RegisterTarget(m.get());
    }
    void TearDown() override
    {
        // The hub was given the markup's raw pointer, so the markup goes before the fixture is
        // torn down. After a failed SetUp it may still be null, and reset accepts that.
        m.reset();
        PaneFixture::TearDown();
        WS_UnregisterPaneKind(WSKey::WSModel);
    }
    // Builds a post that passes the pane's checks; tests change one part of it. The account
    // defaults to "acc" while the book holds "Acc", so a filed post also shows that accounts match
    // without regard to case.
    QelpeerMsg Trade(const QString& code, double qty, const QString& book = QStringLiteral("Book"),
                     const QString& account = QStringLiteral("acc")) const
    {
        QelpeerMsg msg("MFC", "MFC", "WSModelTradePost");
        m->AssignOwnership(msg);
        const DovraField& d = msg.r_datn();
        d.DeclareItem(QStringLiteral("WSMStore"), DovraData(book));
        d.DeclareItem(QStringLiteral("WSMStoreAccount"), DovraData(account));
        d.DeclareItem(QStringLiteral("Cde"), DovraData(code));
        d.DeclareItem(QStringLiteral("CpyDsc"), DovraData(QStringLiteral("Company")));
        d.DeclareItem(QStringLiteral("CntNum"), DovraData(QString()));
        d.DeclareItem(QStringLiteral("Dte"), DovraData(k2Jan2015));
        d.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QStringLiteral("B")));
        d.DeclareItem(QStringLiteral("Brkage"), DovraData(19.95));
        // Deliberately not the sum of the other figures: the pane has to work out the total
        // itself, and a stored 5 would show that it copied the post.
        d.DeclareItem(QStringLiteral("TotVal"), DovraData(5.0));
        d.DeclareItem(QStringLiteral("TrdVal"), DovraData(qty * 2.5));
        d.DeclareItem(QStringLiteral("UntPrc"), DovraData(2.5));
        d.DeclareItem(QStringLiteral("Qty"), DovraData(qty));
        d.DeclareItem(QStringLiteral("GST"), DovraData(1.81));
        d.DeclareItem(QStringLiteral("WebRef"), DovraData(QString()));
        d.DeclareItem(QStringLiteral("Comments"), DovraData(QString()));
        d.DeclareItem(QStringLiteral("WParam"), DovraData(0xDEADBEEFu));
        return msg;
    }
    void Post(const QelpeerMsg& msg)
    {
        // A failed assertion leaves Post, not the test that called it, so the test's later steps
        // still run.
        ASSERT_EQ(m->PostQelpeerMsg(msg), 1);
        ASSERT_TRUE(Drained());
    }
    QStringList Contracts() const
    {
        QStringList out;
        // The year item may not exist before the first post. The loop tests it first, so a missing
        // year reads as an empty list.
        const DovraField year = pane->GetVantroMgr()->GetRoot().SelectObject(kTrades + QStringLiteral("\\Y2015"));
        for (int i = 0; year && i < year.GetCount(); ++i)
            out.append(year.Child(i).GetName());
        return out;
    }

    QString path;
    // Borrowed from the workspace and not deleted here; the test that closes the workspace does
    // not use it afterwards.
    CWSModelView* pane = nullptr;
    std::unique_ptr<Markup> m;
};

} // namespace

TEST_F(ModelPane, APostIsFiledInItsYearWithItsTotalAndSentToMatchingMarkups)
{
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Modelling Attachment - Book"));
    QelpeerMsg reg = m->Request("WSModelTradeReg", "ModelsPath", kTrades);
    reg.r_datn().DeclareItem(QStringLiteral("WildcardStkCde"), DovraData(QStringLiteral("BHP")));
    Post(reg);
    EXPECT_EQ(m->Names(), QStringList{"$REFRESH"});   // an empty book: the marker alone
    m->seen.clear();

    Post(Trade(QStringLiteral("BHP"), 100));
    // CBA does not match the registered wildcard BHP: it must be filed like the first trade yet
    // stay out of the markup's list.
    Post(Trade(QStringLiteral("CBA"), 7));
    // Two posts in one thousandth of a day get their own records.
    const QStringList keys = Contracts();
    ASSERT_EQ(keys.size(), 2);
    EXPECT_TRUE(keys[0].startsWith(QStringLiteral("M42006o"))) << qPrintable(keys[0]);
    // Both trades carry the same date, so the day number in the key cannot tell them apart; the
    // rest of the key must.
    EXPECT_NE(keys[0], keys[1]);
    const DovraField first = pane->GetVantroMgr()->GetRoot().SelectObject(kTrades + QStringLiteral("\\Y2015\\") + keys[0]);
    // 100 units at 2.5 make 250, and brokerage of 19.95 brings it to 269.95. The GST of 1.81 is
    // not added on top, and the posted 5 is gone.
    EXPECT_DOUBLE_EQ(first[QStringLiteral("TotVal")].r_data().c_double(), 269.95);
    EXPECT_TRUE(pane->IsStoreModified());
    // Only the matching new contract reached the markup.
    EXPECT_EQ(m->Names(), QStringList{keys[0]});
    EXPECT_EQ(m->seen[0].qtyBkd, -1);
    // The post names the account but carries no id, so the pane must supply this from its book.
    EXPECT_EQ(m->seen[0].accId, QStringLiteral("ID-Acc"));

    // Registering again: the marker, then every contract that matches the wildcard.
    m->seen.clear();
    // The exact list also shows that a second registration does not deliver the contract twice.
    Post(reg);
    EXPECT_EQ(m->Names(), (QStringList{"$REFRESH", keys[0]}));
}

TEST_F(ModelPane, PostsForAnotherBookAreLeftToItsPane)
{
    Post(Trade(QStringLiteral("BHP"), 100, QStringLiteral("Other")));
    EXPECT_TRUE(Contracts().isEmpty());
    // Silence matters as much as the unchanged store: an unknown account in the pane's own book
    // gets an error reply, but another book's name gets none.
    EXPECT_TRUE(m->errors.isEmpty());
    EXPECT_FALSE(pane->IsStoreModified());
}

TEST_F(ModelPane, BadPostsGetTheErrorReplyAndWriteNothing)
{
    struct Case {
        const char* name;
        // Fields are handles, so writing through the const reference changes the message itself.
        std::function<void(const DovraField&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"missing account", [](const DovraField& d) { d[QStringLiteral("WSMStoreAccount")].r_data() = QStringLiteral("Nobody"); },
         "Lost account details"},
        {"account without Transactions", [](const DovraField& d) { d[QStringLiteral("WSMStoreAccount")].r_data() = QStringLiteral("Bare"); },
         "Lost account details"},
        {"negative quantity", [](const DovraField& d) { d[QStringLiteral("Qty")].r_data() = -1.0; }, "Qty"},
        {"trade type X", [](const DovraField& d) { d[QStringLiteral("TrdTyp")].r_data() = QStringLiteral("X"); }, "TrdTyp"},
        {"date as text", [](const DovraField& d) { d[QStringLiteral("Dte")].r_data() = QStringLiteral("soon"); }, "date"},
    };
    for (const Case& c : cases) {
        m->errors.clear();
        // A fresh message for each case keeps one case's damage out of the next, so the reply can
        // be tied to a single bad field.
        QelpeerMsg post = Trade(QStringLiteral("BHP"), 100);
        c.spoil(post.r_datn());
        Post(post);
        // Must be fatal, since the next line reads the first error.
        ASSERT_EQ(m->errors.size(), 1) << c.name;
        EXPECT_TRUE(m->errors[0].contains(QString::fromLatin1(c.message))) << c.name << ": " << qPrintable(m->errors[0]);
        EXPECT_TRUE(Contracts().isEmpty()) << c.name;
    }
    EXPECT_FALSE(pane->IsStoreModified());
}

TEST_F(ModelPane, ADeleteRefreshesTheMarkupWithWhatIsLeft)
{
    Post(Trade(QStringLiteral("BHP"), 100));
    Post(Trade(QStringLiteral("BHP"), 5));
    const QStringList keys = Contracts();
    ASSERT_EQ(keys.size(), 2);
    // No wildcard is declared this time, and the BHP contracts are published all the same.
    Post(m->Request("WSModelTradeReg", "ModelsPath", kTrades));
    m->seen.clear();
    QelpeerMsg del = m->Request("WSModelTradeDelete", "ModelsPath", kTrades);
    // The request gives the Transactions path and the key but no year; the pane has to find the
    // year item itself.
    del.r_datn().DeclareItem(QStringLiteral("ContractId"), DovraData(keys[0]));
    Post(del);
    EXPECT_EQ(Contracts(), QStringList{keys[1]});
    // After a delete the pane sends the marker and then the remaining contracts, so a listener can
    // drop its old list and refill it.
    EXPECT_EQ(m->Names(), (QStringList{"$REFRESH", keys[1]}));
}

TEST_F(ModelPane, AnEditRunsTheTradeDialogThenRefreshes)
{
    Post(Trade(QStringLiteral("BHP"), 100));
    const QString key = Contracts().value(0);
    Post(m->Request("WSModelTradeReg", "ModelsPath", kTrades));
    m->seen.clear();
    int runs = 0;
    // Stands in for the trade dialog, which would otherwise wait for a user. It captures this
    // test's locals by reference, so the default dialogs are put back below before those locals
    // go.
    WSModel_Dialogs().trade = [&](const DovraField& parent, const DovraField& contract, WSFolioDialogMode,
                                  QelpeerTarget*, QWidget*) {
        ++runs;
        EXPECT_EQ(contract.GetName(), key);
        // The dialog gets the contract's direct parent, the year item, not the Transactions item
        // named in the request.
        EXPECT_EQ(parent.GetName(), QStringLiteral("Y2015"));
        return IDOK;
    };
    QelpeerMsg edit = m->Request("WSModelTradeEdit", "ModelsPath", kTrades);
    edit.r_datn().DeclareItem(QStringLiteral("ContractId"), DovraData(key));
    Post(edit);
    WSModel_Dialogs() = WSModelDialogs{};
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m->Names(), (QStringList{"$REFRESH", key}));
}

TEST_F(ModelPane, AForeignFileIsRefusedAsAModellingBook)
{
    const QString foreign = MakeStore(QStringLiteral("Foreign.Vdeskpmo"), QStringLiteral("Foreign"));
    const QByteArray before = Bytes(foreign);
    panes->CloseWorkspace();
    // Takes out the entry SetUp added, so the refresh meets the foreign file in its place;
    // clearing the capture next leaves just the errors of that refresh.
    ws->GetRoot().r_Attr().Delete(WSKey::WSModel);
    capture->Clear();
    AddEntry(WSKey::WSModel, foreign);
    panes->RefreshWorkspace();
    EXPECT_TRUE(ErrorMessages().join(QChar(10)).contains(QStringLiteral("Invalid or corrupted Modelling file"))) << qPrintable(ErrorMessages().join(QChar(10)));
    // Closing comes before the comparison, so a write made on close would show up too.
    panes->CloseWorkspace();
    EXPECT_EQ(Bytes(foreign), before);
}
