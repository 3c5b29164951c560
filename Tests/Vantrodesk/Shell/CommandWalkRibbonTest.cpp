// The command walk over the ribbon and the File menu: with a price chart and a
// point-and-figure chart open at once, and again with a scan window, a script editor and
// a data set's list window, each window made active in turn and every enabled button
// and menu entry of the categories the ribbon shows with it chosen; each must show an
// effect.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CWSAdvisorScanView.h"
#include "CWSExplorerView.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantroScriptView.h"
#include "VantrodeskRibbon.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableWidget>

using namespace CommandWalkTest;

namespace {

// Commands that end the session or replace the workspace: walked by the file
// command tests.
bool EndsTheSession(int id)
{
    return id == ID_APP_EXIT || id == ID_FILE_NEW_WORKSPACE || id == ID_FILE_OPEN_WORKSPACE
           || id == ID_FILE_CLOSE_WORKSPACE || (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST);
}

// Commands that close windows or release panes: after the others.
bool ClosesAWindow(int id)
{
    for (const VantroCloseCommand& c : kVantroCloseCommands)
        if (c.id == id)
            return true;
    return id == ID_FILE_DROP_ZQSTORE || id == ID_PORTFOLIO_RELEASE || id == ID_FILE_DROP_WSMODEL
           || id == ID_EADVISORS_RELEASE;
}

class WalkRibbon : public CommandWalk
{
protected:
    // The buttons of the categories shown now, the entries of their menu buttons, and
    // the File menu's commands.
    QList<QAction*> Buttons()
    {
        CMainFrame* frame = app->MainFrame();
        frame->UpdateCommandUI();
        QList<QAction*> buttons;
        QTabWidget* ribbon = frame->Ribbon();
        for (int i = 0; i < ribbon->count(); ++i) {
            if (!ribbon->isTabVisible(i))
                continue;
            for (QAction* a : ribbon->widget(i)->actions()) {
                if (QMenu* menu = a->menu()) {
                    emit menu->aboutToShow();
                    buttons += Commands(menu);
                } else {
                    buttons << a;
                }
            }
        }
        for (QAction* menu : frame->Menus()->actions())
            if (menu->menu())
                buttons += Commands(menu->menu());
        return buttons;
    }
    int WalkWith(const QString& where, QWidget* view)
    {
        Activate(view);
        WalkRules rules;
        rules.skip = [this](UINT id, QAction* a) {
            return !a->data().isValid() || EndsTheSession(int(id)) || app->MainFrame()->CommandEdit(int(id));
        };
        rules.last = [](UINT id, const QString&) { return ClosesAWindow(int(id)); };
        // A window closed by a last entry ends the walk with it active.
        return WalkEntries(where, [this, view = QPointer<QWidget>(view)]() -> QList<QAction*> {
            if (!view || app->MainFrame()->ActiveView() != Vantro_ViewOf(view))
                return {};
            return Buttons();
        }, rules);
    }
};

TEST_F(WalkRibbon, WithThePriceChartActive)
{
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    ASSERT_NE(OpenPFigure(), nullptr);
    EXPECT_GT(WalkWith(QStringLiteral("ribbon with the price chart"), price), 60);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkRibbon, WithThePointAndFigureChartActive)
{
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    CVantroPFigureView* pfigure = OpenPFigure();
    ASSERT_NE(pfigure, nullptr);
    EXPECT_GT(WalkWith(QStringLiteral("ribbon with the point-and-figure chart"), pfigure), 30);
    EXPECT_WALK_CLEAN();
}

class WalkRibbonViews : public WalkRibbon
{
};

TEST_F(WalkRibbonViews, WithTheScanWindowActive)
{
    ASSERT_NE(OpenSample(), nullptr);
    OpenNode(WSKey::EAscan, WM_APP_VIEWEASCAN);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Scan)) != nullptr; }, 10000));
    Settle();
    auto* scan = qobject_cast<CWSAdvisorScanView*>(ViewOf(int(VantroTemplate::Scan)));
    ASSERT_NE(scan, nullptr);
    scan->resize(800, 500);
    Activate(scan);
    // The popup below the result rows, then the popup of a result row once Step gave one.
    const QPoint below(20, scan->height() - 30);
    int n = WalkPopup(QStringLiteral("scan window"), [&]() -> QMenu* { return scan->ContextMenuAt(below); });
    if (scan->ResultList()->rowCount() > 0) {
        const QPoint row = scan->ResultList()->viewport()->mapTo(scan, scan->ResultList()->visualItemRect(scan->ResultList()->item(0, 0)).center());
        n += WalkPopup(QStringLiteral("scan window row"), [&]() -> QMenu* { return scan->ContextMenuAt(row); });
    }
    EXPECT_GE(n, 2);
    EXPECT_GT(WalkWith(QStringLiteral("ribbon with the scan window"), scan), 20);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkRibbonViews, WithAListWindowActive)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* pane = nullptr;
    for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(WSKey::ZQStore))
        pane = pane ? pane : p;
    ASSERT_NE(pane, nullptr);
    VantroMgr* store = pane->GetVantroMgr();
    ASSERT_NE(store, nullptr);
    DovraField set;
    for (VantroRecurs r(store->GetRoot()); !r.IsEoRecurs() && !set; ++r) {
        if (r.r_item().r_Attr().Exists(QStringLiteral("$OHLCvs")))
            set = r.r_item();
        r.Push();
    }
    ASSERT_TRUE(set);
    Vantro_PostThreadMessage(WM_APP_VIEWDATASET, WPARAM(store), LPARAM(set.GetQelpos()));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::DataSetList)) != nullptr; }, 10000));
    Settle();
    EXPECT_GT(WalkWith(QStringLiteral("ribbon with a list window"), ViewOf(int(VantroTemplate::DataSetList))), 20);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkRibbonViews, WithTheScriptEditorActive)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QString file = Path(QStringLiteral("trend.pya"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x = 1\n");
    }
    std::unique_ptr<VantroMgr> map(VantroMgr::Factory(Path(QStringLiteral("Experts.Vdeskpye")), VantroMgr::ModeCreate));
    ASSERT_TRUE(map);
    DovraField script = map->GetRoot().DeclareItem(QStringLiteral("trend.pya"));
    script.r_data() = file;
    WS_InsertDStore(map.get());
    WS_OpenScriptEditor(map.get(), script.GetQelpos());
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Script)) != nullptr; }, 10000));
    Settle();
    EXPECT_GT(WalkWith(QStringLiteral("ribbon with the script editor"), ViewOf(int(VantroTemplate::Script))), 20);
    app->MainFrame()->CloseAllDocuments(true);
    Settle();
    WS_RemoveDStore(map.get());
    EXPECT_WALK_CLEAN();
}

} // namespace
