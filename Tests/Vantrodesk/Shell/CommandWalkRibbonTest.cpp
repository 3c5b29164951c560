// The command walk over the ribbon and the File menu: with a price chart and a
// point-and-figure chart open at once, and again with a scan window, a script editor and
// a data set's list window, each window made active in turn and every enabled button
// and menu entry of the categories the ribbon shows with it chosen by a click, as the
// user does; each must show an effect. The Clipboard panel is walked again with the focus
// in each pane's tree, at every item clicked there, where its buttons act on the item.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSAdvisorScanView.h"
#include "CWSExplorerView.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantroScriptView.h"
#include "VantrodeskRibbon.h"
#include "WSAdvisorSample.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidgetItemIterator>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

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

// One entry as the user reaches it, held by its objects: a button of a category's
// page, or an entry of a menu (a menu button's, or one of the menu bar's). The
// categories share ids and texts (the point-and-figure one repeats the price chart's
// periods): an entry is never looked for across them. A menu filled as it opens
// makes its entries anew each time: such an entry is told by id and text within its
// own menu only.
struct RibbonEntry {
    QString name = {};
    QPointer<QWidget> page = {};         // the category; null: a menu of the menu bar
    QPointer<QToolButton> button = {};   // the button, or the menu button showing `menu`
    QPointer<QAction> title = {};        // a menu of the menu bar: its title there
    QPointer<QMenu> menu = {};           // null: a button
    UINT id = 0;
    QString text = {};
};

class WalkRibbon : public CommandWalk
{
protected:
    // The menu entry among `actions` (those of the entry's own menu); null: none.
    static QAction* EntryAmong(const RibbonEntry& e, const QList<QAction*>& actions)
    {
        for (QAction* a : actions)
            if (IdOf(a) == e.id && a->text() == e.text)
                return a;
        return nullptr;
    }
    // The entry as it is offered now; null when it is not (its category hidden, its
    // menu button disabled, its menu without it).
    QAction* Offered(const RibbonEntry& e) const
    {
        QTabWidget* ribbon = app->MainFrame()->Ribbon();
        if (e.page && (!e.button || !ribbon->isTabVisible(ribbon->indexOf(e.page))))
            return nullptr;
        if (!e.menu)
            return e.button->defaultAction();
        if (e.button && !e.button->isEnabled())
            return nullptr;
        emit e.menu->aboutToShow();
        return EntryAmong(e, Commands(e.menu));
    }
    // Makes the entry's category the current one by a click on its tab.
    void ShowCategory(QWidget* page)
    {
        QTabWidget* ribbon = app->MainFrame()->Ribbon();
        if (!page || ribbon->currentWidget() == page)
            return;
        auto* tabs = ribbon->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ribbon->indexOf(page)).center());
        EXPECT_EQ(ribbon->currentWidget(), page) << "the tab of " << page->objectName().toStdString();
    }
    // Chooses the entry as the user does: a click on its button, or on the menu's
    // button or title and then on the entry in the menu shown.
    void Click(const RibbonEntry& e)
    {
        if (!e.menu) {
            QTest::mouseClick(e.button, Qt::LeftButton, {}, e.button->rect().center());
            return;
        }
        const auto pick = [e] {
            if (!e.menu || !e.menu->isVisible())
                return;
            // Shown at once: an entry of a submenu is not reached.
            if (QAction* a = EntryAmong(e, e.menu->actions()))
                QTest::mouseClick(e.menu, Qt::LeftButton, {}, e.menu->actionGeometry(a).center());
            if (e.menu && e.menu->isVisible()) {
                ADD_FAILURE() << qPrintable(e.name) << ": not chosen in its menu";
                e.menu->close();
            }
        };
        if (e.button) {
            // A menu button's menu runs its own event loop while it is up.
            QTimer::singleShot(0, e.menu, pick);
            QTest::mouseClick(e.button, Qt::LeftButton, {}, e.button->rect().center());
            return;
        }
        QMenuBar* bar = app->MainFrame()->Menus();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(e.title).center());
        pick();
    }
    // The buttons of the categories shown now, the entries of their menu buttons and
    // the entries of the menu bar's menus, each category's read from its own page.
    QList<RibbonEntry> Entries(const QString& where, const std::function<bool(QAction*)>& take)
    {
        CMainFrame* frame = app->MainFrame();
        frame->UpdateCommandUI();
        QList<RibbonEntry> entries;
        const auto add = [&](const QString& category, RibbonEntry e, QAction* a) {
            e.id = IdOf(a);
            e.text = a->text();
            e.name = QStringLiteral("%1 [%2]: %3 (%4)").arg(where, category, e.text).arg(e.id);
            if (take(a))
                entries << e;
        };
        QTabWidget* ribbon = frame->Ribbon();
        for (int i = 0; i < ribbon->count(); ++i) {
            QWidget* page = ribbon->widget(i);
            if (!ribbon->isTabVisible(i))
                continue;
            QHash<QAction*, QToolButton*> buttons;
            for (QToolButton* b : page->findChildren<QToolButton*>())
                buttons.insert(b->defaultAction(), b);
            for (QAction* a : page->actions()) {
                QToolButton* button = buttons.value(a);
                if (!button) {
                    EXPECT_TRUE(frame->CommandEdit(int(IdOf(a)))) << "no button for " << a->text().toStdString();
                    continue;   // a number edit: walked by the edit tests
                }
                if (QMenu* menu = a->menu()) {
                    emit menu->aboutToShow();
                    for (QAction* entry : Commands(menu))
                        add(page->objectName(), {.page = page, .button = button, .menu = menu}, entry);
                } else {
                    add(page->objectName(), {.page = page, .button = button}, a);
                }
            }
        }
        for (QAction* title : frame->Menus()->actions())
            if (QMenu* menu = title->menu())
                for (QAction* entry : Commands(menu))
                    add(QString(title->text()).remove(u'&'), {.title = title, .menu = menu}, entry);
        return entries;
    }
    // Chooses the entry when it is offered and enabled now (`still`: the walk goes on),
    // `reach` showing where it is first; 1 when it was chosen, else 0.
    int WalkEntry(const RibbonEntry& e, const std::function<bool()>& still, const std::function<void()>& reach,
                  QList<Step>& excused)
    {
        app->MainFrame()->UpdateCommandUI();
        QAction* action = Offered(e);
        if (!action || !action->isEnabled())
            return 0;
        const Step step{
            .name = e.name,
            .offered = [this, e, still]() -> QAction* {
                if (!still())
                    return nullptr;
                app->MainFrame()->UpdateCommandUI();
                return Offered(e);
            },
            .reach = reach,
            .click = [this, e](QAction*) { Click(e); },
        };
        SCOPED_TRACE(e.name.toStdString());
        WalkStep(step, action, excused);
        return 1;
    }
    int WalkWith(const QString& where, QWidget* view)
    {
        CMainFrame* frame = app->MainFrame();
        // Every category's buttons made now: a category shown for its first time
        // would otherwise grow the ribbon over the windows below it.
        frame->BuildRibbonPages();
        Activate(view);
        QList<RibbonEntry> later;
        QList<RibbonEntry> entries = Entries(where, [&](QAction* a) {
            const int id = int(IdOf(a));
            return a->isEnabled() && a->data().isValid() && !EndsTheSession(id) && !frame->CommandEdit(id);
        });
        // Entries that close windows or release panes come after the others.
        for (auto it = entries.begin(); it != entries.end();)
            if (ClosesAWindow(int(it->id))) {
                later << *it;
                it = entries.erase(it);
            } else {
                ++it;
            }
        entries += later;
        const QPointer<QWidget> walked(view);
        // A window closed by a last entry ends the walk with it active.
        const auto walking = [&] { return walked && frame->ActiveView() == Vantro_ViewOf(walked); };
        QList<Step> excused;
        int n = 0;
        const int chosenBefore = chosen, judgedBefore = judged;
        for (const RibbonEntry& e : entries) {
            if (!walking())
                break;
            // An earlier choice may have changed what is offered, or taken it away.
            n += WalkEntry(e, walking, [this, e] { ShowCategory(e.page); }, excused);
        }
        Tally(where, chosenBefore, judgedBefore);
        return n;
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
    // The sample's scan with its script: its steps take data sets, so that Pause and
    // Rewind have a walk to set back.
    VantroMgr* workspace = app->m_pWorkspaceMgr;
    DovraField node;
    for (VantroRecurs r(workspace->GetRoot()); !r.IsEoRecurs() && !node; ++r) {
        if (r.r_item().r_Attr().Exists(WSKey::EAscan) && r.r_item().GetName() == WSAdvisorSample::ScanNode)
            node = r.r_item();
        r.Push();
    }
    ASSERT_TRUE(node);
    Vantro_PostThreadMessage(WM_APP_VIEWEASCAN, WPARAM(workspace), LPARAM(node.GetQelpos()));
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

// The Clipboard panel with the focus in a pane's tree: Cut, Copy and Paste act on the
// item the user clicked there (the chart view stays the active window), so each button
// enabled at an item (one item of each popup the pane shows) must show an effect, a
// Paste after a Copy among them.
class WalkRibbonPanes : public WalkRibbon
{
protected:
    // The texts from the top item down to the item: the item found again after a
    // choice that rebuilt the tree.
    static QStringList PathOf(QTreeWidgetItem* item)
    {
        QStringList path;
        for (; item; item = item->parent())
            path.prepend(item->text(0));
        return path;
    }
    static QTreeWidgetItem* ItemAt(QTreeWidget* tree, const QStringList& path)
    {
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (PathOf(*it) == path)
                return *it;
        return nullptr;
    }
    // A click on the item, as the user's: the tree holds the focus and the item is current.
    static bool ClickItem(QDockWidget* dock, QTreeWidget* tree, const QStringList& path)
    {
        dock->show();
        dock->raise();
        QTreeWidgetItem* item = ItemAt(tree, path);
        if (!item)
            return false;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        return VantroTest::PumpUntil([&] { return tree->hasFocus() && tree->currentItem() == ItemAt(tree, path); },
                                     VantroTest::kSoonMs);
    }
    // The popup the pane shows at the item, told by its entries: one item of each is walked.
    static QString PopupKey(QDockWidget* dock, QTreeWidget* tree, QTreeWidgetItem* item)
    {
        if (auto* explorer = qobject_cast<CWSChartsView*>(dock))
            return QString::number(explorer->ContextPopupFor(item));
        auto* pane = qobject_cast<CWSExplorerView*>(dock);
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QMenu* popup = pane->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        QStringList texts;
        for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
            texts << a->text();
        return texts.join(u'|');
    }
    int WalkClipboardIn(const QString& where, QDockWidget* dock, QTreeWidget* tree)
    {
        app->MainFrame()->BuildRibbonPages();
        QSet<UINT> clipboard;
        for (const VantroRibbonItem& item : kVantroRibbon)
            if (item.panel && QString::fromUtf8(item.panel) == QStringLiteral("Clipboard"))
                clipboard << UINT(item.id);
        tree->expandAll();
        QList<QStringList> paths;
        QSet<QString> popups;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString key = PopupKey(dock, tree, *it);
            if (!popups.contains(key)) {
                popups << key;
                paths << PathOf(*it);
            }
        }
        QList<Step> excused;
        int n = 0;
        const int chosenBefore = chosen, judgedBefore = judged;
        for (const QStringList& path : paths) {
            const QString at = QStringLiteral("%1 at %2").arg(where, path.join(u'/'));
            if (!ClickItem(dock, tree, path)) {
                ADD_FAILURE() << qPrintable(at) << ": not reached by a click";
                continue;
            }
            // Twice over: a Paste offered only once Copy filled the clipboard is chosen too.
            const QList<RibbonEntry> panel = Entries(at, [&](QAction* a) { return a->data().isValid() && clipboard.contains(IdOf(a)); });
            for (const RibbonEntry& e : panel + panel) {
                const auto reach = [this, e, dock, tree, path] {
                    EXPECT_TRUE(ClickItem(dock, tree, path)) << qPrintable(e.name) << ": the item not reached again";
                    ShowCategory(e.page);
                };
                reach();
                n += WalkEntry(e, [] { return true; }, reach, excused);
            }
        }
        Tally(where, chosenBefore, judgedBefore);
        return n;
    }
};

TEST_F(WalkRibbonPanes, TheClipboardButtonsWithTheFocusInEachPane)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    int n = WalkClipboardIn(QStringLiteral("Workspace Explorer"), explorer, explorer->Tree());
    // Copy and Paste both chosen in the explorer: a chart's node copied and pasted.
    EXPECT_GE(n, 2);
    for (const QString& kind : {WSKey::ZQStore, WSKey::ZAZezoz, WSKey::WSAdvisor}) {
        CWSExplorerView* pane = PaneOf(kind);
        ASSERT_NE(pane, nullptr) << kind.toStdString();
        n += WalkClipboardIn(pane->windowTitle(), pane, pane->TreeCtrl());
    }
    EXPECT_GE(n, 6);
    EXPECT_WALK_CLEAN();
}

} // namespace
