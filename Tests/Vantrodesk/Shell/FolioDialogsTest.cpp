// The portfolio pane's commands in the running program open the dialog
// library's dialogs, which the program installs at start. The dialogs run
// modally (exec) and are driven from a timer as a user would, on their
// controls and buttons.
#include "CWSFolioView.h"
#include "PumpSettled.h"
#include "ExecPrompt.h"
#include "CWSModelView.h"
#include "DovrauiPump.h"
#include "FolioContractDialogs.h"
#include "FolioAccountDialogs.h"
#include "FolioRecords.h"
#include "ModelTradeDialog.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace ShellTest;

namespace {

constexpr double k15Mar2017 = 42809;   // day number of 15 March 2017

QLineEdit* Edit(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id)); }
QPushButton* Button(QDialog& d, int id) { return d.findChild<QPushButton*>(QString::number(id)); }
double Number(const DovraField& r, const char* key) { return r[QString::fromLatin1(key)].r_data().c_double(); }
double Pair(const DovraField& r, const char* other)
{
    const DovraField p = r[QStringLiteral("QtyBkd")].SelectItem(QString::fromLatin1(other));
    return p ? p.r_data().c_double() : -1;
}

class FolioDialogs : public ShellFixture
{
protected:
    // A workspace with a portfolio of one account: a sell S1 of 1000 and
    // parcels A (600) and B (500) bought before it, nothing booked.
    void OpenPortfolio()
    {
        Start();
        prompt.AnswerFile(Path(QStringLiteral("Desk.Vdeskws")));
        app->OnFileNewWorkspace();
        Pump();
        folio = Path(QStringLiteral("Book.Vdeskpfo"));
        {
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folio, VantroMgr::ModeCreate));
            ASSERT_TRUE(mgr);
            const DovraField root = mgr->GetRoot();
            root.r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
            const DovraField account = root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0));
            FolioDeclareAccountSkeleton(account);
            const DovraField trans = account[QStringLiteral("Transactions")];
            auto add = [&](const char* id, QChar type, double qty, double date) {
                SFolioContract c;
                c.contractNo = QString::fromLatin1(id);
                c.code = QStringLiteral("BHP");
                c.tradeType = type;
                c.qty = qty;
                c.unitPrice = 10;
                c.date = date;
                FolioInsertContract(trans, c);
            };
            add("S1", u'S', 1000, k15Mar2017);
            add("A", u'B', 600, k15Mar2017 - 30);
            add("B", u'B', 500, k15Mar2017 - 20);
            ASSERT_TRUE(mgr->Save());
        }
        prompt.AnswerFile(folio);
        ASSERT_TRUE(app->MainFrame()->OnCommand(ID_FILE_OPEN_PORTFOLIO));
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
            if (auto* folioPane = dynamic_cast<CWSFolioView*>(p))
                pane = folioPane;
        ASSERT_NE(pane, nullptr);
    }
    DovraField Node(const QString& path) const
    {
        DovraField n = pane->GetVantroMgr()->GetRoot();
        for (const QString& part : path.split(u'/'))
            n = n[part];
        return n;
    }
    // Runs a pane command on the item of `path`, as the context menu does.
    bool Run(const QString& path, int id)
    {
        QTreeWidgetItem* item = path.isEmpty() ? pane->TreeCtrl()->topLevelItem(0)
                                               : pane->TreeCtrl()->FindItem(Node(path).GetQelpos());
        if (!item)
            return false;
        pane->TreeCtrl()->SelectItem(item);
        VantroCmdUI ui{UINT(id)};
        pane->OnCmdMsg(UINT(id), &ui);
        if (!ui.IsEnabled())
            return false;
        pane->OnCmdMsg(UINT(id), nullptr);
        return true;
    }

    QString folio;
    CWSFolioView* pane = nullptr;
    ExecPrompt exec;
};

} // namespace

TEST_F(FolioDialogs, BuyAndNewAccountOpenTheLibrarysDialogsAndWhatTheyWriteIsStamped)
{
    OpenPortfolio();
    ASSERT_NE(pane, nullptr);
    VantroPromptScope scope(exec);
    const double before = FolioStampNow();

    exec.drive = [](QDialog& d) {
        auto* dlg = dynamic_cast<CWSFolioContractDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dynamic_cast<CWSFolioTradeSellDlg*>(&d), nullptr);
        EXPECT_EQ(dlg->EditMode(), 2);
        Edit(d, 2110)->setText(QStringLiteral("N1"));
        Edit(d, 2064)->setText(QStringLiteral("WOW"));
        Edit(d, 2062)->setText(QStringLiteral("100"));
        Edit(d, 2100)->setText(QStringLiteral("2.5"));
        d.findChild<QDateTimeEdit*>(QStringLiteral("2016"))->setDate(QDate(2017, 3, 15));
        d.accept();
    };
    ASSERT_TRUE(Run(QStringLiteral("Acc/Transactions"), WSFolioCmd::Buy));
    EXPECT_EQ(exec.shown, QStringList{QStringLiteral("CWSFolioContractDlg")});
    const DovraField n1 = Node(QStringLiteral("Acc/Transactions/Y2017/N1"));
    ASSERT_TRUE(FolioIsContract(n1));
    EXPECT_EQ(Number(n1, "Qty"), 100);
    EXPECT_EQ(Number(n1, "TrdVal"), 250);   // 100 x 2.5
    EXPECT_TRUE(FolioStampedAfter(n1, before));
    EXPECT_TRUE(pane->IsStoreModified());

    // New account: the account dialog names it; the pane then opens it again
    // for its details (the posted edit command), which is cancelled here.
    exec.shown.clear();
    exec.drive = [](QDialog& d) {
        if (!dynamic_cast<CWSFolioAccountDlg*>(&d) || !Edit(d, 2004)->text().isEmpty())
            return;
        Edit(d, 2004)->setText(QStringLiteral("Second"));
        d.accept();
    };
    ASSERT_TRUE(Run(QString(), WSFolioCmd::NewAccount));
    Pump();
    // Both runs of the account dialog: the name, then the new account's details.
    EXPECT_EQ(exec.shown, QStringList({QStringLiteral("CWSFolioAccountDlg"), QStringLiteral("CWSFolioAccountDlg")}));
    EXPECT_TRUE(Node(QStringLiteral("Second")).r_Attr().Exists(QStringLiteral("$Account")));
    EXPECT_TRUE(Node(QStringLiteral("Second/Transactions")));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

TEST_F(FolioDialogs, SellDialogBooksBothSidesKeptAfterCancelSavedAndReopened)
{
    OpenPortfolio();
    ASSERT_NE(pane, nullptr);
    VantroPromptScope scope(exec);
    exec.drive = [](QDialog& d) {
        auto* dlg = dynamic_cast<CWSFolioTradeSellDlg*>(&d);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->Parcels().size(), 2);
        dlg->SelectParcel(0);
        Button(d, 2141)->click();   // Allocate: A gives 600
        dlg->SelectParcel(1);
        Button(d, 2141)->click();   // B gives the remaining 400
        d.reject();                 // the bookings stay after Cancel
    };
    ASSERT_TRUE(Run(QStringLiteral("Acc/Transactions/Y2017/S1"), WSFolioCmd::ContractEdit));
    EXPECT_EQ(exec.shown, QStringList{QStringLiteral("CWSFolioTradeSellDlg")});
    EXPECT_TRUE(pane->IsStoreModified());   // Cancel after Allocate still changed the store

    ASSERT_TRUE(Run(QString(), WSFolioCmd::Save));
    EXPECT_FALSE(pane->IsStoreModified());
    app->OnFileCloseWorkspace();
    Pump();

    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folio, VantroMgr::ModeOpen));
    ASSERT_TRUE(mgr);
    const DovraField year = mgr->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")][QStringLiteral("Y2017")];
    const DovraField s1 = year[QStringLiteral("S1")], a = year[QStringLiteral("A")], b = year[QStringLiteral("B")];
    EXPECT_EQ(Number(s1, "QtyBkd"), 1000);
    EXPECT_EQ(Pair(s1, "A"), 600);
    EXPECT_EQ(Pair(s1, "B"), 400);
    EXPECT_EQ(Number(a, "QtyBkd"), 600);
    EXPECT_EQ(Pair(a, "S1"), 600);
    EXPECT_EQ(Number(b, "QtyBkd"), 400);
    EXPECT_EQ(Pair(b, "S1"), 400);
    EXPECT_EQ(FolioContractStatus(u'S', 1000, Number(s1, "QtyBkd")), QStringLiteral("MATCHED"));
    QString fault;
    EXPECT_TRUE(FolioCheckBookings(mgr->GetRoot()[QStringLiteral("Acc")], &fault)) << qPrintable(fault);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// The chart's modelled trade, end to end: the dialog posts "WSModelTradePost"
// with its target id on the hub; the modelling pane files it, or answers the
// failure to that dialog, which reports it.
TEST_F(FolioDialogs, ModelTradeDialogPostIsFiledOrItsFailureAnsweredToTheDialog)
{
    Start();
    prompt.AnswerFile(Path(QStringLiteral("Desk.Vdeskws")));
    app->OnFileNewWorkspace();
    Pump();
    const QString book = Path(QStringLiteral("Book.Vdeskpmo"));
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(book, VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr);
        const DovraField root = mgr->GetRoot();
        root.r_name().c_name(QStringLiteral("Book"));
        root.r_Attr().DeclareItem(QStringLiteral("$WSModel"));
        FolioDeclareAccountSkeleton(root.r_Desc().PushBack(QStringLiteral("Acc"), DovraData(0)));
        // An account without Transactions: a post to it has lost its account.
        root.r_Desc().PushBack(QStringLiteral("Bare")).r_Attr().DeclareItem(QStringLiteral("$Account"));
        ASSERT_TRUE(mgr->Save());
    }
    prompt.AnswerFile(book);
    ASSERT_TRUE(app->MainFrame()->OnCommand(ID_FILE_OPEN_WSMODEL));
    CWSModelView* model = nullptr;
    for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSModel")))
        if (auto* m = dynamic_cast<CWSModelView*>(p))
            model = m;
    ASSERT_TRUE(model && model->GetVantroMgr());
    QList<VantroMgr*> stores{model->GetVantroMgr()};
    const DovraField root = model->GetVantroMgr()->GetRoot();

    VantroPromptScope scope(exec);
    auto post = [&](const QString& account) {
        CWSModelTradeDlg dlg(&root, nullptr, app->MainFrame());
        dlg.m_nMode = 1;
        dlg.m_pLstDStores = &stores;
        dlg.SetNewTrade(QStringLiteral("BHP"), QStringLiteral("BHP Group"), k15Mar2017 + 0.5, 42.5);
        model->RegisterTarget(&dlg);   // the chart's view does this on the same hub
        exec.drive = [&](QDialog& d) {
            auto* stores = d.findChild<QComboBox*>(QStringLiteral("2113"));
            ASSERT_EQ(stores->count(), 1);
            stores->setCurrentIndex(0);
            emit stores->activated(0);
            auto* accounts = d.findChild<QComboBox*>(QStringLiteral("2114"));
            const int at = accounts->findText(account);
            ASSERT_GE(at, 0);
            accounts->setCurrentIndex(at);
            emit accounts->activated(at);
            Edit(d, 2062)->setText(QStringLiteral("200"));
            Button(d, 2020)->click();   // Post
            VantroTest::PumpSettled();   // what the Post posted ran
            EXPECT_FALSE(Button(d, 2020)->isEnabled());   // nothing stored to Save after a Post
            d.accept();
        };
        dlg.DoModal();
    };

    post(QStringLiteral("Acc"));
    const DovraField year = root[QStringLiteral("Acc")][QStringLiteral("Transactions")][QStringLiteral("Y2017")];
    ASSERT_TRUE(year);
    ASSERT_EQ(year.GetCount(), 1);
    const DovraField filed = year.Child(0);
    // The trade day (not rounded up by its afternoon hour), then the post's thousandths.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^M42809o\\d{4}$")).match(filed.GetName()).hasMatch())
        << qPrintable(filed.GetName());
    EXPECT_EQ(Number(filed, "Qty"), 200);
    EXPECT_EQ(Number(filed, "TotVal"), 200 * 42.5);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));

    post(QStringLiteral("Bare"));
    EXPECT_FALSE(root[QStringLiteral("Bare")].Exists(QStringLiteral("Transactions")));
    // The pane reports its refusal; the error reply reaches the posting dialog,
    // which reports it with its own advice.
    const QString errors = ErrorMessages().join('\n');
    bool atDialog = false;
    for (const Qelpevent& e : capture->Events()) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Lost account details"));
        atDialog = atDialog || e.GetAdvice().contains(QStringLiteral("Modelling post trade request abandoned"));
    }
    EXPECT_TRUE(atDialog) << qPrintable(errors);
}
