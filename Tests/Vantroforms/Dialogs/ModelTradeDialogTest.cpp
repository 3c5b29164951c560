// The modelled-trade dialog: the post to a stand-in modelling pane on the hub
// "MFC", its error reply, Save of a stored trade, the remembered choices.
#include "HubSettled.h"
#include "ModelTradeDialog.h"

#include "DialogTestSupport.h"
#include "FolioDialogParts.h"
#include "FolioRecords.h"
#include "FolioService.h"
#include "Qelpevent.h"
#include "QelpeerHub.h"
#include "TestSupport.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace ModelTradeDialogTest {

using namespace DialogTest;

// Stands in for the modelling pane: keeps each post and answers it with the
// error reply the pane sends for an account it does not have.
class FakeModelPane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    QList<DovraField> posts;
    unsigned replyAs = 0;   // not 0: the reply carries this "WParam" instead

    int On_WSModelTradePost(QelpeerMsg* msg)
    {
        posts << msg->r_datn().Clone();
        QelpeerMsg request = *msg;
        if (replyAs != 0)
            request.r_datn().DeclareItem(QStringLiteral("WParam"), DovraData(replyAs), 1);
        const Qelpevent ev = Qelpevent::MakeEvent(1)
                                 .Module_(QStringLiteral("CWSModelView::On_WSModelTradePost"))
                                 .Message(QStringLiteral("Lost account details"));
        PostQelpeerMsg(request.ExceptionFactory(ev));
        return 1;
    }
};

const Qelp_MSGMAP* FakeModelPane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(),
                                 {Qelp_MSGMAP::Request("WSModelTradePost", &FakeModelPane::On_WSModelTradePost)});
    return &map;
}

struct Book {
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr;
    QList<VantroMgr*> stores;
    Book()
    {
        mgr.reset(VantroMgr::Factory(dir.filePath(QStringLiteral("Models.Vdeskmdl")), VantroMgr::ModeCreate));
        mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSModel"));
        const DovraField account = mgr->GetRoot().DeclareItem(QStringLiteral("Swing"));
        FolioDeclareAccountSkeleton(account);
        stores << mgr.get();
    }
};

QPushButton* Button(QDialog& d, int id) { return d.findChild<QPushButton*>(QString::number(id)); }

// A modelling book, the stand-in pane on the hub "MFC" and a chart's settings:
// what a new trade's dialog posts to.
struct PostScene {
    Book book;
    QelpeerHub hub{"MFC"};
    FakeModelPane pane;
    DovraField chart{QStringLiteral("ChartSettings")};
    QelpeventCapture capture;
    PromptScope scope;
    PostScene() { hub.RegisterTarget(&pane); }
    // The dialog of a new trade of "ABC" on that date at that price.
    void Open(CWSModelTradeDlg& dlg, double date, double price)
    {
        dlg.m_pLstDStores = &book.stores;
        dlg.SetNewTrade(QStringLiteral("ABC"), QStringLiteral("Abc Ltd"), date, price);
        pane.RegisterTarget(&dlg);
    }
};

TEST(ModelTradeDialog, PostReachesThePaneAndItsErrorReplyIsReportedOnlyByItsSender)
{
    for (const bool foreign : {false, true}) {
        PostScene scene;
        Book& book = scene.book;
        FakeModelPane& pane = scene.pane;
        QelpeventCapture& capture = scene.capture;
        scene.scope.prompt.AnswerDialog([&](QDialog& dialog) {
            auto& d = static_cast<CWSModelTradeDlg&>(dialog);
            pane.replyAs = foreign ? d.GetTargetID() + 1000 : 0;
            EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("2113"))->currentText(), book.mgr->GetRootname());
            EXPECT_EQ(d.findChild<QComboBox*>(QStringLiteral("2114"))->currentText(), QStringLiteral("Swing"));
            EXPECT_EQ(Button(d, 2020)->text(), QStringLiteral("Post"));
            EXPECT_FALSE(Button(d, 2020)->isEnabled());   // quantity 0
            Edit(d, 2062)->setText(QStringLiteral("100"));
            Edit(d, 2102)->setText(QStringLiteral("19.95"));
            EXPECT_EQ(Edit(d, 2063)->text(), QStringLiteral("250.00"));   // 100 x 2.5
            Button(d, 2020)->click();
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return pane.posts.size() == 1; }, VantroTest::kSoonMs));
            EXPECT_TRUE(VantroTest::HubSettled());   // the store's answer has come back
            // After the post: Save, nothing stored to save, store boxes disabled.
            EXPECT_EQ(Button(d, 2020)->text(), QStringLiteral("Save"));
            EXPECT_FALSE(Button(d, 2020)->isEnabled());
            EXPECT_FALSE(d.findChild<QComboBox*>(QStringLiteral("2113"))->isEnabled());
            d.accept();
        });
        CWSModelTradeDlg dlg(&scene.chart, nullptr, nullptr);
        scene.Open(dlg, 42006.5, 2.5);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ASSERT_EQ(pane.posts.size(), 1) << foreign;
        const DovraField post = pane.posts[0];
        EXPECT_EQ(post[QStringLiteral("WSMStoreAccount")].r_data().c_wstr(), QStringLiteral("Swing"));
        EXPECT_EQ(post[QStringLiteral("Cde")].r_data().c_wstr(), QStringLiteral("ABC"));
        EXPECT_EQ(post[QStringLiteral("Dte")].r_data().c_double(), 42006.5);
        EXPECT_EQ(post[QStringLiteral("TrdTyp")].r_data().c_wstr(), QStringLiteral("B"));
        EXPECT_EQ(post[QStringLiteral("Qty")].r_data().c_double(), 100);
        EXPECT_TRUE(post[QStringLiteral("CntNum")].r_data().c_wstr().isEmpty());
        EXPECT_EQ(post[QStringLiteral("WParam")].r_data().c_uint(), dlg.GetTargetID());
        if (foreign) {
            EXPECT_EQ(capture.Count(), 0u);
        } else {
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Lost account details"));
            EXPECT_TRUE(capture.Events()[0].GetAdvice().contains(QStringLiteral("Modelling post trade request abandoned")));
        }
        // The next opening proposes the same store, account and quantity.
        const DovraField settings = scene.chart.r_Attr().SelectItem(QStringLiteral("CWSModelTradeDlg"));
        EXPECT_EQ(settings[QStringLiteral("MDStoreAccount")].r_data().c_wstr(), QStringLiteral("Swing"));
        EXPECT_EQ(settings[QStringLiteral("Qty")].r_data().c_double(), 100);
    }
}

// A trade of 300 ABC at 2.5 stored in the book's account.
DovraField StoredTrade(const Book& book)
{
    const DovraField trans = book.mgr->GetRoot()[QStringLiteral("Swing")][QStringLiteral("Transactions")];
    SFolioContract c;
    c.code = QStringLiteral("ABC");
    c.contractNo = QStringLiteral("M42006o0500");
    c.date = 42006;
    c.qty = 300;
    c.unitPrice = 2.5;
    return FolioInsertContract(trans, c);
}

TEST(ModelTradeDialog, SaveRewritesAStoredTradeButNeverItsCodeNumberOrDate)
{
    Book book;
    const DovraField trade = StoredTrade(book);
    trade.DeclareItem(QStringLiteral("Qty"), DovraData(-300.0), 1);
    const double stamp = trade.r_data().c_double();
    QString shownQty;
    PromptScope scope;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        shownQty = Edit(d, 2062)->text();
        EXPECT_TRUE(Button(d, 2020)->isEnabled());
        EXPECT_EQ(Button(d, 2020)->text(), QStringLiteral("Save"));
        Edit(d, 2064)->setText(QStringLiteral("XYZ"));   // disabled box: never written
        Edit(d, 2066)->setText(QStringLiteral("Renamed Ltd"));
        Edit(d, 2102)->setText(QStringLiteral("19.95"));
        Button(d, 2020)->click();
        d.accept();
    });
    CWSModelTradeDlg dlg(&trade, &trade, nullptr);
    dlg.m_nMode = 2;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownQty, QStringLiteral("300"));
    EXPECT_EQ(trade[QStringLiteral("Qty")].r_data().c_double(), 300);
    EXPECT_EQ(trade[QStringLiteral("CpyDsc")].r_data().c_wstr(), QStringLiteral("Renamed Ltd"));
    EXPECT_EQ(trade[QStringLiteral("Brkage")].r_data().c_double(), 19.95);
    EXPECT_EQ(trade[QStringLiteral("Cde")].r_data().c_wstr(), QStringLiteral("ABC"));
    EXPECT_EQ(trade[QStringLiteral("Dte")].r_data().c_double(), 42006);
    EXPECT_EQ(trade[QStringLiteral("WSMStoreAccount")].r_data().c_wstr(), QStringLiteral("Swing"));
    EXPECT_GT(trade.r_data().c_double(), stamp);
}

// The quantity box of a stored modelled trade holds the contract rule's whole
// range, 0 to 10^15: a trade of five billion units opens, takes a changed
// comment (Save) and keeps its quantity; 10^15 is saved; one unit more is
// refused by the rule's message and nothing is written (OK then asks about the
// change not saved; No closes without it).
TEST(ModelTradeDialog, TheQuantityBoxHoldsTheContractRulesWholeRange)
{
    for (const QuantityCase& c : kQuantityCases) {
        SCOPED_TRACE(c.name);
        Book book;
        const DovraField trade = StoredTrade(book);
        trade.DeclareItem(QStringLiteral("Qty"), DovraData(kQuantityStored), 1);
        QString shown;
        QelpeventCapture capture;
        PromptScope scope;
        scope.prompt.AnswerDialog([&](QDialog& d) {
            shown = TypeQuantityCase(d, c);
            Button(d, 2020)->click();   // Save
            Button(d, 1)->click();      // OK: closes; Save is what writes
        });
        // A refused Save leaves the change unsaved: OK asks, and No closes without it.
        if (*c.fault)
            scope.prompt.AnswerMessage(IDNO);
        CWSModelTradeDlg dlg(&trade, &trade, nullptr);
        dlg.m_nMode = 2;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        ExpectQuantityCase(c, trade, shown, capture);
    }
}

// The contract rule refuses a post at the dialog, before a message is sent.
TEST(ModelTradeDialog, APostOutsideTheContractRuleIsRefusedAndNotSent)
{
    const struct {
        const char* name;
        double date, price;
        const char* fault;
    } cases[] = {
        {"negative price", 42006.5, -2.5, "Contract refused: unit price -2.5"},
        {"dated 1800", -36522, 2.5, "Contract refused: date: year 1800"},   // 1800-01-01 by hand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PostScene scene;
        scene.scope.prompt.AnswerDialog([&](QDialog& d) {
            Edit(d, 2062)->setText(QStringLiteral("100"));
            Button(d, 2020)->click();
            EXPECT_TRUE(VantroTest::HubSettled());   // an answer would have come by now
            EXPECT_EQ(Button(d, 2020)->text(), QStringLiteral("Post"));   // still to post
            d.reject();
        });
        CWSModelTradeDlg dlg(&scene.chart, nullptr, nullptr);
        scene.Open(dlg, c.date, c.price);
        dlg.DoModal();
        EXPECT_TRUE(scene.pane.posts.isEmpty());
        ASSERT_EQ(scene.capture.Count(), 1u);
        EXPECT_TRUE(scene.capture.Events()[0].GetMessage().startsWith(QLatin1String(c.fault)))
            << scene.capture.Events()[0].GetMessage().toStdString();
    }
}

TEST(ModelTradeDialog, NoModellingStoreIsReportedAtOpeningAndTheDialogIsNotShown)
{
    // A store remembered from an earlier post, and no store remembered: either
    // way a new trade has nowhere to go, and no dialog with empty boxes opens.
    for (const bool remembered : {false, true}) {
        SCOPED_TRACE(remembered);
        QList<VantroMgr*> none;
        DovraField chart(QStringLiteral("ChartSettings"));
        if (remembered)
            chart.r_Attr().DeclareItem(QStringLiteral("CWSModelTradeDlg")).DeclareItem(
                QStringLiteral("MDStore"), DovraData(QStringLiteral("Models")));
        QelpeventCapture capture;
        PromptScope scope;   // no dialog answer queued: showing it would be a problem
        CWSModelTradeDlg dlg(&chart, nullptr, nullptr);
        dlg.m_pLstDStores = &none;
        dlg.SetNewTrade(QStringLiteral("ABC"), QStringLiteral("Abc Ltd"), 42006, 148.793279797986);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(scope.prompt.Questions().isEmpty());
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Could not find any attached modelling data stores."));
    }
}

TEST(ModelTradeDialog, AStoredTradeOpensWithoutAnAttachedStore)
{
    // Mode 2 (the pane's edit) keeps its own store name: no refusal, shown.
    Book book;
    const DovraField trade = StoredTrade(book);
    QelpeventCapture capture;
    PromptScope scope;
    bool shown = false;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        shown = true;
        d.reject();
    });
    CWSModelTradeDlg dlg(&trade, &trade, nullptr);
    dlg.m_nMode = 2;
    dlg.DoModal();
    EXPECT_TRUE(shown);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(ModelTradeDialog, PriceAndMoneyTexts)
{
    struct Case {
        double value;
        const char* price;
        const char* money;
    } cases[] = {
        {148.793279797986, "148.79", "148.79"},   // a chart's close
        {126.08767754985, "126.09", "126.09"},
        {2.5, "2.50", "2.50"},
        {1.955, "1.955", "1.96"},                 // half-cent tick below 2
        {0.0125, "0.0125", "0.01"},               // a penny stock
        {0.5, "0.50", "0.50"},
        {0, "0.00", "0.00"},
        {12609, "12609.00", "12609.00"},
        {-0.001, "-0.001", "0.00"},               // never "-0.00"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FolioDialogParts::PriceText(c.value), QString::fromLatin1(c.price));
        EXPECT_EQ(FolioDialogParts::MoneyText(c.value), QString::fromLatin1(c.money));
    }
}

TEST(ModelTradeDialog, TypedQuantityAndBrokerageAddUpInTheBoxesThePostAndTheStoredTrade)
{
    Book book;
    QelpeerHub hub("MFC");
    FakeModelPane pane;
    hub.RegisterTarget(&pane);
    DovraField chart(QStringLiteral("ChartSettings"));
    QelpeventCapture capture;
    PromptScope scope;
    QStringList shown;
    scope.prompt.AnswerDialog([&](QDialog& d) {
        shown << Edit(d, 2100)->text();
        TypeInto(d, 2062, QStringLiteral("100"));
        TypeInto(d, 2102, QStringLiteral("19.95"));
        shown << Edit(d, 2063)->text() << Edit(d, 2067)->text();
        QTest::keyClick(Edit(d, 2102), Qt::Key_Return);   // Enter posts
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return pane.posts.size() == 1; }));
        d.accept();
    });
    CWSModelTradeDlg dlg(&chart, nullptr, nullptr);
    dlg.m_pLstDStores = &book.stores;
    dlg.SetNewTrade(QStringLiteral("ABC"), QStringLiteral("Abc Ltd"), 42006, 126.08767754985);
    pane.RegisterTarget(&dlg);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // By hand: 100 x 126.09 = 12609.00; + 19.95 = 12628.95.
    EXPECT_EQ(shown, QStringList({QStringLiteral("126.09"), QStringLiteral("12609.00"), QStringLiteral("12628.95")}));
    ASSERT_EQ(pane.posts.size(), 1);
    const DovraField post = pane.posts[0];
    EXPECT_DOUBLE_EQ(post[QStringLiteral("UntPrc")].r_data().c_double(), 126.09);
    EXPECT_DOUBLE_EQ(post[QStringLiteral("Qty")].r_data().c_double(), 100);
    EXPECT_DOUBLE_EQ(post[QStringLiteral("TrdVal")].r_data().c_double(), 12609);
    EXPECT_DOUBLE_EQ(post[QStringLiteral("Brkage")].r_data().c_double(), 19.95);
    EXPECT_DOUBLE_EQ(post[QStringLiteral("TotVal")].r_data().c_double(), 12628.95);
    // The modelling pane files it with Qty x UntPrc + Brkage: the same total.
    const DovraField trans = book.mgr->GetRoot()[QStringLiteral("Swing")][QStringLiteral("Transactions")];
    const DovraField stored = FolioModelPost(trans, post, FolioStampNow());
    EXPECT_NEAR(stored[QStringLiteral("TotVal")].r_data().c_double(), 12628.95, 1e-9);
    EXPECT_NEAR(stored[QStringLiteral("TrdVal")].r_data().c_double(), 12609, 1e-9);
}

} // namespace ModelTradeDialogTest
