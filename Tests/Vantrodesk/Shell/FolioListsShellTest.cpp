// The portfolio list windows in the program: the panes' messages open one list
// per folder through templates 7 and 8, the "Portfolio" category shows while
// a list is open, and its filter buttons reach the last activated list.
#include "FolioListViews.h"
#include "FolioRecords.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

using namespace ShellTest;

namespace {

class FolioListsInFrame : public ShellFixture {};

CWSFolioListView* ListOf(CMainFrame* frame, VantroTemplate kind)
{
    for (CVantroView* view : frame->Views())
        if (view->Kind() == kind)
            return static_cast<CWSFolioListView*>(view->Widget());
    return nullptr;
}

TEST_F(FolioListsInFrame, MessagesOpenOneListPerFolderAndTheFiltersReachTheLastActivated)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> store(VantroMgr::Factory(dir.filePath("Book.Vdeskpfo"), VantroMgr::ModeCreate));
    ASSERT_TRUE(store);
    const DovraField account = store->GetRoot().DeclareItem("One");
    FolioDeclareAccountSkeleton(account);
    const DovraField trans = account.SelectItem("Transactions");
    const DovraField divns = account.SelectItem("Dividends");
    for (int i = 0; i < 3; ++i) {
        SFolioContract c;
        c.code = "ABC";
        c.contractNo = QStringLiteral("N%1").arg(i);
        c.tradeType = i == 2 ? u'S' : u'B';
        c.qty = 100;
        FolioInsertContract(trans, c);
    }
    WS_InsertDStore(store.get());
    const WPARAM mgr = WPARAM(reinterpret_cast<quintptr>(store.get()));

    Vantro_PostThreadMessage(WM_APP_VIEWFOLIOTRANS, mgr, LPARAM(trans.GetQelpos()));
    Vantro_PostThreadMessage(WM_APP_VIEWFOLIOTRANS, mgr, LPARAM(trans.GetQelpos()));
    Pump();
    EXPECT_EQ(capture->Count(), 0u);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    CWSFolioListView* trades = ListOf(frame, VantroTemplate::FolioTrans);
    ASSERT_TRUE(trades);
    EXPECT_EQ(trades->Model()->rowCount(), 3);
    // The category is shown by a message the list posts; a loaded machine may deliver it late.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return frame->IsCategoryVisible(ID_CONTEXT_VIEW_Portfolio); }, 10000));

    QAction* buy = frame->Action(FolioListCmd::FilterBuy);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->toolTip(), QStringLiteral("Toggles display of Buy transactions on and off"));
    EXPECT_TRUE(buy->isEnabled() && buy->isChecked());
    EXPECT_TRUE(frame->OnCommand(FolioListCmd::FilterBuy));
    EXPECT_EQ(trades->Model()->rowCount(), 1);
    EXPECT_FALSE(buy->isChecked());

    // The dividends list becomes the last activated one: the same button is its.
    Vantro_PostThreadMessage(WM_APP_VIEWFOLIODIVNS, mgr, LPARAM(divns.GetQelpos()));
    Pump();
    CWSFolioListView* payments = ListOf(frame, VantroTemplate::FolioDivns);
    ASSERT_TRUE(payments);
    EXPECT_TRUE(buy->isChecked());
    EXPECT_TRUE(frame->OnCommand(FolioListCmd::FilterBuy));
    EXPECT_FALSE(payments->Filter().buy);
    EXPECT_FALSE(trades->Filter().buy);
    EXPECT_EQ(trades->Model()->rowCount(), 1);

    // The trades list closes with its folder; the category stays for the other.
    store->TriggerDELETE(trans);
    Pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Pump();
    EXPECT_EQ(CWSFolioListView::OpenViewCount(), 1);
    EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(frame->IsCategoryVisible(ID_CONTEXT_VIEW_Portfolio));
    frame->CloseAllDocuments(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return !frame->IsCategoryVisible(ID_CONTEXT_VIEW_Portfolio); }, 10000));
    WS_RemoveDStore(store.get());
}

} // namespace
