// The portfolio list windows in the program: the panes' messages open one list
// per folder through templates 7 and 8, the "Portfolio" category shows while
// a list is open, and its filter buttons reach the last activated list.
#include "CVantroTreeCtrl.h"
#include "CWSExplorerView.h"
#include "FolioChunkFile.h"
#include "FolioListViews.h"
#include "FolioRecords.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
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

// An exchange file of 1,600 contracts exported alone, imported into the account's
// transactions with their list open: one change of the store, the list rebuilt
// once and showing every record.
TEST_F(FolioListsInFrame, AnImportOfManyRecordsRebuildsTheOpenListOnce)
{
    constexpr int kRecords = 1600;
    const QString ws = Path(QStringLiteral("Desk.Vdeskws"));
    WriteSample(ws);
    Start({ws});
    CMainFrame* frame = app->MainFrame();
    const QString book = Path(QStringLiteral("Book.Vdeskpfo"));
    {
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(book, VantroMgr::ModeCreate));
        ASSERT_TRUE(store);
        store->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        FolioDeclareAccountSkeleton(store->GetRoot().DeclareItem(QStringLiteral("Acc")));
        ASSERT_TRUE(store->Save());
    }
    const QString file = Path(QStringLiteral("Trades.Vdesk#Dataset"));
    ASSERT_TRUE(FolioTest_WriteContractsChunk(file, kRecords));
    prompt.AnswerFile(book);
    ASSERT_TRUE(frame->OnCommand(ID_FILE_OPEN_PORTFOLIO)) << prompt.Problems().join('\n').toStdString();
    Pump();
    CWSExplorerView* pane = nullptr;
    for (CWSExplorerView* p : frame->Panes()->Panes(QStringLiteral("WSFolio")))
        if (p && p->GetVantroMgr())
            pane = p;
    ASSERT_NE(pane, nullptr);
    const DovraField trans = pane->GetVantroMgr()->GetRoot()[QStringLiteral("Acc")][QStringLiteral("Transactions")];

    // The pane's entries on the transactions item, chosen from its context menu.
    auto choose = [&](int id) {
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->expandAll();
        QTreeWidgetItem* item = tree->FindItem(trans.GetQelpos());
        ASSERT_NE(item, nullptr);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QMenu* popup = pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        QAction* entry = popup ? VantroMenu_FindCommand(popup, UINT(id)) : nullptr;
        ASSERT_TRUE(entry && entry->isEnabled()) << id;
        popup->close();
        entry->trigger();
    };
    choose(WSFolioCmd::ViewTrans);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ListOf(frame, VantroTemplate::FolioTrans) != nullptr; }, 10000));
    CWSFolioListView* list = ListOf(frame, VantroTemplate::FolioTrans);
    ASSERT_EQ(list->Model()->rowCount(), 0);
    int rebuilds = 0;
    QObject::connect(list->Model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });

    prompt.AnswerFile(file);
    choose(WSFolioCmd::Import);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return list->Model()->rowCount() == kRecords; }, 60000))
        << list->Model()->rowCount();
    Pump();   // what the import posted after its last row ran: one rebuild, no more
    EXPECT_EQ(list->Model()->rowCount(), kRecords);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    frame->CloseAllDocuments(true);
}

} // namespace
