// Document titles in the tabbed document area: a title is shown as written, an '&'
// in a chart's name included, when the window is added and when its title changes.
#include "DovrauiPump.h"
#include "PumpSettled.h"
#include "MdiTitles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

TEST(MdiTitles, TabsShowTitlesLiterally)
{
    struct Row
    {
        const char* name;
        const char* title;
        const char* tabText;   // as the tab bar holds it: '&&' draws one '&'
    };
    const Row rows[] = {
        {"point-and-figure chart", "XQK 1 P&F", "XQK 1 P&&F"},
        {"two ampersands", "A&B && C", "A&&B &&&& C"},
        {"plain title", "XQK 1", "XQK 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QMdiArea area;
        area.setViewMode(QMdiArea::TabbedView);
        auto* first = new QWidget;
        first->setWindowTitle(QStringLiteral("First"));
        MdiTitles_Follow(&area, area.addSubWindow(first), first);
        auto* view = new QWidget;
        view->setWindowTitle(QString::fromUtf8(row.title));
        QMdiSubWindow* sub = area.addSubWindow(view);
        MdiTitles_Follow(&area, sub, view);
        auto* bar = area.findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->count(), 2);
        EXPECT_EQ(sub->windowTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(bar->tabText(1), QString::fromUtf8(row.tabText));
        // A renamed chart: the tab follows, still literal; the other tab is untouched.
        view->setWindowTitle(QString::fromUtf8(row.title) + QStringLiteral(" & more"));
        EXPECT_EQ(bar->tabText(1), QString::fromUtf8(row.tabText) + QStringLiteral(" && more"));
        EXPECT_EQ(bar->tabText(0), QStringLiteral("First"));
    }
}

}   // namespace

namespace {

// Two docks with these titles stacked as tabs on the window's left side, the window
// shown; returns the first.
QDockWidget* StackTwoDocks(QMainWindow& window, const QString& first, const QString& second)
{
    window.setCentralWidget(new QWidget);
    MdiTitles_FollowDockTabs(&window);
    auto* one = new QDockWidget(first, &window);
    one->setWidget(new QWidget);
    auto* two = new QDockWidget(second, &window);
    two->setWidget(new QWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, one);
    window.addDockWidget(Qt::LeftDockWidgetArea, two);
    window.tabifyDockWidget(one, two);
    window.resize(600, 400);
    window.show();
    return one;
}

// Docked panes stacked as tabs show their titles as written, when stacked and after
// a title changes (the window's layout copies the raw title into the tab again).
TEST(MdiTitles, StackedDockTabsShowTitlesLiterally)
{
    QMainWindow window;
    QDockWidget* store = StackTwoDocks(window, QStringLiteral("ZQS1: P&F Store"), QStringLiteral("Portfolio"));
    auto tabs = [&] {
        QApplication::processEvents();
        window.grab();   // paints the tab bars
        QApplication::processEvents();
        QStringList texts;
        for (QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i)
                texts << MdiTitles_DockTabShown(bar, i);
        texts.sort();
        return texts;
    };
    EXPECT_EQ(tabs(), (QStringList{"Portfolio", "ZQS1: P&&F Store"}));
    store->setWindowTitle(QStringLiteral("ZQS1: A&B"));
    EXPECT_EQ(tabs(), (QStringList{"Portfolio", "ZQS1: A&&B"}));
    EXPECT_EQ(store->windowTitle(), QStringLiteral("ZQS1: A&B")) << "the dock keeps its own title";
}

// Once the tabs show their names the window comes to rest: no more layout passes or
// paints while nothing changes (a name set as the bar's text was set back by every
// layout pass, which asked for the next, and the window painted without end).
TEST(MdiTitles, StackedDockTabsLetTheWindowRest)
{
    struct Counter : QObject {
        int layouts = 0, paints = 0;
        bool eventFilter(QObject* watched, QEvent* e) override
        {
            layouts += e->type() == QEvent::LayoutRequest;
            paints += e->type() == QEvent::Paint && qobject_cast<QTabBar*>(watched);
            return false;
        }
    };
    QMainWindow window;
    StackTwoDocks(window, QStringLiteral("Datastore Attachment - SampleStore"), QStringLiteral("Portfolio Attachment - Book"));
    QTabBar* bar = window.findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(bar, nullptr);
    for (int i = 0; i < 20; ++i) {
        window.grab();
        QApplication::processEvents();
    }
    Counter counter;
    window.installEventFilter(&counter);
    bar->installEventFilter(&counter);
    // Twenty turns of the event loop, each until a marker posted behind the pending
    // layout requests and paints came through: a window that asks for the next pass
    // on each would show it in every turn, however slow the machine.
    for (int i = 0; i < 20; ++i)
        VantroTest::PumpSettled();
    EXPECT_EQ(counter.layouts, 0);
    EXPECT_EQ(counter.paints, 0);
    QStringList shown;
    for (int i = 0; i < bar->count(); ++i)
        shown << MdiTitles_DockTabShown(bar, i);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"Book", "SampleStore"}));
}

} // namespace

namespace {

// Room per tab along a window side: every name whole when they fit, else the widest
// cut to a common cap first, none below its floor.
TEST(MdiTitles, DockTabRoomsCutTheWidestFirst)
{
    struct Row
    {
        const char* name;
        QList<int> widths, floors;
        int budget;
        QList<int> rooms;
    };
    const Row rows[] = {
        {"all fit", {100, 50, 30}, {40, 50, 30}, 200, {100, 50, 30}},
        {"the widest cut to the next", {100, 50, 30}, {40, 50, 30}, 130, {50, 50, 30}},
        {"a common cap", {100, 80, 30}, {40, 40, 30}, 150, {60, 60, 30}},
        {"floors hold when nothing fits", {100, 50, 30}, {40, 50, 30}, 60, {40, 50, 30}},
        {"no tabs", {}, {}, 10, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MdiTitles_DockTabRooms(row.widths, row.floors, row.budget), row.rooms);
    }
}

TEST(MdiTitles, DockTabNameIsTheStoreName)
{
    EXPECT_EQ(MdiTitles_DockTabName(QStringLiteral("Portfolio Attachment - Book")), QStringLiteral("Book"));
    EXPECT_EQ(MdiTitles_DockTabName(QStringLiteral("A - B - Last Part")), QStringLiteral("Last Part"));
    EXPECT_EQ(MdiTitles_DockTabName(QStringLiteral("Workspace Explorer")), QStringLiteral("Workspace Explorer"));
    EXPECT_EQ(MdiTitles_DockTabName(QStringLiteral("Trailing - ")), QStringLiteral("Trailing - "));
}

} // namespace
