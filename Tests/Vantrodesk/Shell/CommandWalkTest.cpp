// No enabled command does nothing: with the sample open and its price chart shown,
// every enabled button and menu entry of the ribbon, the price chart's menu and the
// product store pane's menus is chosen in turn and must reach a handler. Questions
// and dialogs the commands raise are answered as cancelled.
#include "CVantroOHLCvView.h"
#include "CommandWalk.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantroRibbonBar.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"

#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

using namespace ShellTest;

namespace {

using CommandWalkTest::CancelEverything;

class CommandWalk : public ShellFixture
{
protected:
    // Opens the sample and its first price chart.
    CVantroOHLCvView* OpenSample()
    {
        const QString ws = Path("Walk.Vdeskws");
        WriteSample(ws);
        Start({ws});
        VantroMgr* workspace = app->m_pWorkspaceMgr;
        if (!workspace)
            return nullptr;
        for (VantroRecurs r(workspace->GetRoot()); !r.IsEoRecurs(); ++r) {
            if (r.r_item().r_Attr().Exists(WSKey::Charts)) {
                Vantro_PostThreadMessage(WM_APP_VIEWOHLCVCHART, WPARAM(workspace), LPARAM(r.r_item().GetQelpos()));
                break;
            }
            r.Push();
        }
        Pump();
        for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
            if (auto* view = qobject_cast<CVantroOHLCvView*>(sub->widget())) {
                view->resize(1000, 700);
                view->grab();
                // The chart's ribbon tab is shown by a posted message, which a loaded
                // machine may not have delivered within the first pump.
                VantroTest::PumpUntil([&] { return app->MainFrame()->IsCategoryVisible(ID_CONTEXT_CHART_OHLCv); }, 10000);
                return view;
            }
        return nullptr;
    }
    static QList<QAction*> Commands(QMenu* menu)
    {
        QList<QAction*> found;
        for (QAction* a : menu->actions()) {
            if (a->menu())
                found += Commands(a->menu());
            else if (VantroAction_Id(a) || a->data().isValid())
                found << a;
        }
        return found;
    }

    CancelEverything cancel;
};

// Commands that end the session or replace the workspace: their handlers are walked
// by the file command tests; here it is enough that one takes them.
bool EndsTheWalk(int id)
{
    return id == ID_APP_EXIT || id == ID_FILE_NEW_WORKSPACE || id == ID_FILE_OPEN_WORKSPACE
           || id == ID_FILE_CLOSE_WORKSPACE || id == ID_FILE_DROP_ZQSTORE || (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST);
}

TEST_F(CommandWalk, EveryEnabledRibbonCommandReachesAHandler)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = app->MainFrame();
    VantroPromptScope answers(cancel);
    // What each choice dispatched (a command may run others, e.g. Save All runs Save).
    QList<QPair<int, bool>> dispatched;
    QList<int> unhandled;
    QObject::connect(frame, &CMainFrame::CommandDispatched, frame,
                     [&](int id, bool handled) { dispatched.push_back({id, handled}); });
    auto choose = [&](QAction* a, int id) {
        dispatched.clear();
        a->trigger();
        Pump();
        if (!dispatched.contains(qMakePair(id, true)))
            unhandled << id;
    };

    QList<QAction*> buttons;
    for (int i = 0; i < frame->Ribbon()->count(); ++i)
        if (frame->Ribbon()->isTabVisible(i))
            buttons += frame->Ribbon()->widget(i)->actions();
    for (QAction* menu : frame->Menus()->actions())
        if (menu->menu())
            buttons += Commands(menu->menu());
    ASSERT_GT(buttons.size(), 60);

    int walked = 0;
    for (QAction* a : buttons) {
        frame->UpdateCommandUI();
        if (!a->isEnabled() || a->isSeparator() || !a->data().isValid())
            continue;
        const int id = a->data().toInt();
        if (EndsTheWalk(id)) {
            bool enabled = false, checked = false;
            EXPECT_TRUE(frame->CommandState(id, enabled, checked)) << id;
            continue;
        }
        if (frame->CommandEdit(id))
            continue;   // the number edits: walked by the frame tests
        if (a->menu()) {
            // A menu button: each of its enabled entries.
            emit a->menu()->aboutToShow();
            for (QAction* entry : a->menu()->actions()) {
                if (!entry->isEnabled())
                    continue;
                choose(entry, entry->data().toInt());
                ++walked;
            }
            continue;
        }
        choose(a, id);
        ++walked;
    }
    EXPECT_GT(walked, 40);
    EXPECT_TRUE(unhandled.isEmpty()) << QStringList([&] {
        QStringList ids;
        for (int id : unhandled)
            ids << QString::number(id);
        return ids;
    }()).join(' ').toStdString();
}

// The price chart's own menu, as a right-click in its plot shows it.
TEST_F(CommandWalk, EveryEnabledEntryOfThePriceChartMenuReachesAHandler)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->Stack().GetShownCharts().empty());
    auto* chart = dynamic_cast<ChartOHLCCtrl*>(view->Stack().GetShownCharts().front());
    ASSERT_NE(chart, nullptr);
    VantroPromptScope answers(cancel);
    const QPoint inside = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
    QMenu* popup = chart->OnContextMenu(chart->mapToGlobal(inside));
    ASSERT_NE(popup, nullptr);

    int walked = 0, offered = 0;
    for (QAction* a : Commands(popup)) {
        const UINT id = VantroAction_Id(a);
        // Entries without behaviour are shown but not offered.
        if (id == ID_NewFlag || id == ID_SMAnnnManageList || id == ID_EMAnnnManageList)
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        // The price window answers the position loads and the modelled trade now.
        if (id == ID_ChartModelTrade || id == ID_TradePositionsLoad || id == ID_ModelPositionsLoad
            || id == ID_DivnPaymentsLoad)
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        if (!a->isEnabled())
            continue;
        ++offered;
        // Dropping or hiding the chart would end the walk: that it is taken is enough.
        if (id == ID_ChartDrop || id == ID_ChartHide) {
            EXPECT_TRUE(chart->HasCommand(id)) << a->text().toStdString();
            continue;
        }
        EXPECT_TRUE(Vantro_ExecuteCommand(chart, id)) << a->text().toStdString() << " " << id;
        Pump();
        ++walked;
    }
    EXPECT_GT(offered, 20);
    EXPECT_GT(walked, 20);
}

// The product store pane: one item of each kind the sample store holds, its popup
// as a right-click shows it.
TEST_F(CommandWalk, EveryEnabledEntryOfTheProductStoreMenusReachesAHandler)
{
    ASSERT_NE(OpenSample(), nullptr);
    const QList<CWSExplorerView*> panes = app->MainFrame()->Panes()->AllPanes();
    ASSERT_EQ(panes.size(), 3);   // the product store's pane, the personal store's, the advisor map's
    auto* pane = qobject_cast<ZQStoreView*>(panes[0]);
    ASSERT_NE(pane, nullptr);
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    tree->expandAll();
    // By store position: commands may build the tree's items again.
    QMap<int, Qelpos> byKind;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!byKind.contains(int(pane->PopupFor(*it))))
            byKind.insert(int(pane->PopupFor(*it)), tree->GetItemQelpos(*it));
    ASSERT_GE(byKind.size(), 3);
    VantroPromptScope answers(cancel);

    int walked = 0;
    for (Qelpos position : byKind) {
        auto item = [&] {
            tree->expandAll();
            return tree->FindItem(position);
        };
        ASSERT_NE(item(), nullptr);
        tree->scrollToItem(item());
        const QPoint at = tree->visualItemRect(item()).center();
        QMenu* popup = pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        ASSERT_NE(popup, nullptr) << position;
        QList<QPair<UINT, QString>> offered;
        for (QAction* a : Commands(popup))
            if (a->isEnabled())
                offered.push_back({VantroAction_Id(a), a->text()});
        for (const auto& [id, text] : offered) {
            // Release takes the pane away and Remove the item: taken is enough.
            if (id == UINT(ZQStoreCmd::Release) || id == UINT(ZQStoreCmd::Remove)) {
                EXPECT_TRUE(pane->HasCommand(id)) << text.toStdString();
                continue;
            }
            QTreeWidgetItem* target = item();
            ASSERT_NE(target, nullptr) << position << " gone before " << text.toStdString();
            tree->setCurrentItem(target);
            EXPECT_TRUE(Vantro_ExecuteCommand(pane, id)) << position << ": " << text.toStdString();
            Pump();
            ++walked;
        }
    }
    EXPECT_GT(walked, 5);
}

// "Chart OHLCvs" of a data set re-binds the active price chart to it; a chart
// property edit marks the chart's document changed.
TEST_F(CommandWalk, ChartOHLCvsRebindsTheActivePriceChart)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    auto* pane = qobject_cast<ZQStoreView*>(app->MainFrame()->Panes()->AllPanes().value(0));
    ASSERT_NE(pane, nullptr);
    const QString before = view->Doc().Node().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr();
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    tree->expandAll();
    QTreeWidgetItem* other = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !other; ++it) {
        const DovraField node = pane->StoreNode(*it);
        if (pane->PopupFor(*it) == ZQStoreMenu::OHLCvs && node && Dovra_GetPath(node) != before)
            other = *it;
    }
    ASSERT_NE(other, nullptr);
    const QString path = Dovra_GetPath(pane->StoreNode(other));
    tree->setCurrentItem(other);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane, ZQStoreCmd::ChartOHLCvs));
    EXPECT_SOON_EQ(view->Doc().Node().r_Attr().SelectItem(WSKey::DataSetPath).r_data().c_wstr(), path);
    EXPECT_SOON_EQ(view->Legend() ? view->StockCode() : QString(), pane->StoreNode(other).GetName());
    EXPECT_EQ(view->Legend() ? view->StockCode() : QString(), pane->StoreNode(other).GetName());

    view->Doc().SetModifiedFlag(false);
    auto* chart = view->Stack().GetShownCharts().front();
    Vantro_SendMessage(chart->parentWidget(), WMChart_PropsChanged, 0, 0);
    EXPECT_TRUE(view->Doc().IsModified());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// Escape in the main window, wherever the focus is, ends the price chart's pending tool.
TEST_F(CommandWalk, EscapeInTheMainWindowReachesThePriceChart)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    CMainFrame* frame = app->MainFrame();
    ASSERT_TRUE(frame->OnCommand(ChartCmd::ToolLine));
    ASSERT_NE(view->PendingTool(), 0u);
    QWidget* elsewhere = frame->statusBar();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(elsewhere, &escape);
    EXPECT_SOON_EQ(view->PendingTool(), 0u);
}

// The chart menus' prompts reach the main window's status bar.
TEST_F(CommandWalk, ChartMenuPromptsShowInTheStatusBar)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    ChartCtrl* chart = view->Stack().GetShownCharts().front();
    chart->OnMenuSelect(ID_PeriodAxis, 0);
    EXPECT_EQ(app->MainFrame()->statusBar()->currentMessage(),
              QStringLiteral("Toggles display of the period axis on(checked) and off for chart"));
    chart->OnMenuSelect(0, 0xFFFF);
    EXPECT_TRUE(app->MainFrame()->statusBar()->currentMessage().isEmpty());
}

// The ribbon spans the window above the docks: categories as tabs, panels with
// captions, every button drawn with an icon, nothing in an overflow.
TEST_F(CommandWalk, TheRibbonHasTabsPanelsAndIcons)
{
    ASSERT_NE(OpenSample(), nullptr);
    CMainFrame* frame = app->MainFrame();
    QTabWidget* ribbon = frame->Ribbon();
    EXPECT_EQ(ribbon->parentWidget(), frame->menuWidget());
    QStringList tabs;
    for (int i = 0; i < ribbon->count(); ++i)
        if (ribbon->isTabVisible(i))
            tabs << ribbon->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Home", "WS Attachments", "OHLCvs Charts"}));
    // Panels in the table's order, each with its caption.
    QWidget* home = ribbon->widget(0);
    QStringList panels;
    for (QWidget* w : home->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->objectName().isEmpty())
            panels << w->objectName();
    EXPECT_EQ(panels, (QStringList{"Clipboard", "Insert", "Views", "Window", "Broker", "News Feeds"}));
    for (int i = 0; i < ribbon->count(); ++i)
        for (QAction* a : ribbon->widget(i)->actions()) {
            if (!frame->CommandEdit(a->data().toInt()))
                EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    // The attachment panels carry Release.
    for (int id : {ID_FILE_DROP_ZQSTORE, ID_PORTFOLIO_RELEASE, ID_FILE_DROP_WSMODEL, ID_EADVISORS_RELEASE})
        EXPECT_NE(frame->Action(id), nullptr) << id;
    EXPECT_TRUE(frame->Action(ID_FILE_DROP_ZQSTORE)->isEnabled());     // the sample's store pane
    EXPECT_FALSE(frame->Action(ID_PORTFOLIO_RELEASE)->isEnabled());    // no such pane kind here

    // At 1280 px every visible category shows all its buttons without an overflow:
    // the page's least width fits the ribbon, and every button lies inside it.
    frame->resize(1280, 800);
    frame->show();
    Pump();
    for (int i = 0; i < ribbon->count(); ++i) {
        if (!ribbon->isTabVisible(i))
            continue;
        ribbon->setCurrentIndex(i);
        Pump();
        QWidget* page = ribbon->widget(i);
        SCOPED_TRACE(ribbon->tabText(i).toStdString());
        EXPECT_LE(page->minimumSizeHint().width(), ribbon->width());
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            const QRect r(b->mapTo(page, QPoint(0, 0)), b->size());
            EXPECT_LE(r.right(), page->width()) << b->text().toStdString();
            EXPECT_GE(b->width(), b->minimumWidth()) << b->text().toStdString();
        }
    }
    // A picture of the window for the reader, when a folder is named for it.
    if (const QString shots = qEnvironmentVariable("VANTRO_SHOT_DIR"); !shots.isEmpty()) {
        frame->resize(1280, 800);
        frame->show();
        Pump();
        frame->grab().save(shots + QStringLiteral("/main-window-ribbon.png"));
    }
}

} // namespace
