// Command routing, update handlers and menus built from tables.
#include "DovrauiCommands.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QPoint>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace WinCommandsTest_ns {

// Checks how a command id finds its handler, how update handlers decide an item's enabled, check
// and text state, and how menus built from a table use both. View is the command target: its
// handlers append their ids to a vector, so a test can compare what ran and in which order. Frame
// adds a route to further targets. Commands reach a target directly through Vantro_ExecuteCommand,
// or as a Qt event that its event() hands to the command map. A triggered menu item takes the
// event path, so its handler runs once events are pumped.
class View : public QObject, public VantroCmdTarget
{
public:
    std::vector<UINT> ran;
    bool pasteOk = false;
    int units = 3;

    View()
    {
        CommandMap().On(33182, [this] { ran.push_back(33182); });
        CommandMap().On(33183, [this] { ran.push_back(33183); });
        // The flag is read at update time, so a test can flip pasteOk and update again. The text
        // is set in both branches; otherwise a menu that once showed "Paste (Chart Legend)" would
        // keep that text after pasteOk goes back to false.
        CommandMap().OnUpdate(33183, [this](VantroCmdUI& ui) {
            ui.Enable(pasteOk);
            ui.SetText(pasteOk ? QStringLiteral("Paste (Chart Legend)") : QStringLiteral("Paste"));
        });
        CommandMap().OnRange(33581, 33588, [this](UINT id) { ran.push_back(id); });
        // SetRadio is called for every id of the range, with false for the ones not chosen. With
        // units at 3 the chosen id is 33580 + 3 = 33583; 33581 still reports itself as a radio
        // item, with check 0.
        CommandMap().OnUpdateRange(33581, 33588, [this](VantroCmdUI& ui) { ui.SetRadio(ui.m_nID == 33580 + UINT(units)); });
        CommandMap().On(32808, [this] { ran.push_back(32808); });
        CommandMap().OnUpdate(32808, [](VantroCmdUI& ui) { ui.SetCheck(1); });
        CommandMap().On(40001, [] { throw std::runtime_error("disk on fire"); });
        // An int does not derive from std::exception, so this takes the path for exceptions that
        // carry no text.
        CommandMap().On(40002, [] { throw 7; });
        CommandMap().On(40003, [] {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QStringLiteral("View::OnBroken")).Message("Broken").Throw();
        });
    }

    // The command map gets the event first, and what it does not take goes on to QObject::event.
    // Without this override, sent and posted commands would never reach the handlers.
    bool event(QEvent* e) override { return Vantro_HandleCommandEvent(e, *this) || QObject::event(e); }
};

// A target with a route. It binds 33182 as View does, so a test can see which of the two wins,
// while 33183 is bound in View alone.
class Frame : public QObject, public VantroCmdTarget
{
public:
    // Plain pointers that are not owned here; the targets must outlive the commands sent through
    // the frame.
    std::vector<VantroCmdTarget*> route;
    std::vector<UINT> ran;
    Frame()
    {
        CommandMap().On(57634, [this] { ran.push_back(57634); });
        CommandMap().On(33182, [this] { ran.push_back(33182); });   // the frame's own Copy
    }
    bool event(QEvent* e) override { return Vantro_HandleCommandEvent(e, *this) || QObject::event(e); }

protected:
    // The list is built from route on each call, so a test can fill route after construction.
    QList<VantroCmdTarget*> NextCmdTargets() const override { return QList<VantroCmdTarget*>(route.begin(), route.end()); }
};

// The table shared by the menu tests. An entry with id 0 and children becomes a submenu, and an
// empty entry becomes a separator. 32787 has no handler in View, so Properties is the item that
// must come out disabled.
std::vector<VantroMenuItem> LegendMenu()
{
    return {
        {0, QStringLiteral("Legend(0)"), {
            {33182, QStringLiteral("Copy"), {}},
            {33183, QStringLiteral("Paste"), {}},
            {},
            {32787, QStringLiteral("Properties"), {}},
        }},
        {0, QStringLiteral("PeriodAxis(1)"), {
            {32808, QStringLiteral("Period Axis"), {}},
            {0, QStringLiteral("Units"), {
                {33581, QStringLiteral("Year"), {}},
                {33582, QStringLiteral("Quarter"), {}},
                {33583, QStringLiteral("Month"), {}},
            }},
        }},
    };
}


TEST(WinCommands, MapRunsBoundHandlersAndRanges)
{
    View v;
    EXPECT_TRUE(Vantro_ExecuteCommand(&v, 33182));
    EXPECT_TRUE(Vantro_ExecuteCommand(&v, 33585));
    // One past the end of the range 33581 to 33588, whose upper bound is included, as
    // HasCommand(33588) shows below.
    EXPECT_FALSE(Vantro_ExecuteCommand(&v, 33589));
    EXPECT_FALSE(Vantro_ExecuteCommand(&v, 12345));
    EXPECT_FALSE(Vantro_ExecuteCommand(nullptr, 33182));
    // Commands that returned false left no trace, so the vector holds just the two that were
    // handled.
    EXPECT_EQ(v.ran, (std::vector<UINT>{33182, 33585}));
    EXPECT_TRUE(v.HasCommand(33588));
    EXPECT_FALSE(v.HasCommand(33580));
}

TEST(WinCommands, RouteTriesOwnMapThenTheNextTargets)
{
    View v;
    Frame f;
    f.route = {nullptr, &v, &f};   // null and self entries are skipped
    EXPECT_TRUE(Vantro_ExecuteCommand(&f, 33182));   // the frame's own first
    EXPECT_TRUE(Vantro_ExecuteCommand(&f, 33183));   // only the view has it
    EXPECT_TRUE(Vantro_ExecuteCommand(&f, 57634));
    // Nobody binds 9, so the search runs through the whole route. The frame's entry for itself
    // must not make it start over.
    EXPECT_FALSE(Vantro_ExecuteCommand(&f, 9));
    EXPECT_EQ(f.ran, (std::vector<UINT>{33182, 57634}));
    EXPECT_EQ(v.ran, (std::vector<UINT>{33183}));
    // HasCommand follows the route too: 33584 lies in the view's range, not in the frame's map.
    EXPECT_TRUE(f.HasCommand(33584));
}

TEST(WinCommands, UpdateStates)
{
    View v;
    struct Case {
        UINT id;
        bool pasteOk;
        bool enabled;
        int check;
        bool radio;
        const char* text;   // null: unchanged
    } cases[] = {
        {33182, false, true, 0, false, nullptr},                  // handler, no update handler
        {33183, false, false, 0, false, "Paste"},
        {33183, true, true, 0, false, "Paste (Chart Legend)"},
        {32808, false, true, 1, false, nullptr},                  // update handler leaves enabling alone
        {33583, false, true, 1, true, nullptr},                   // units 3: Month is the option
        {33581, false, true, 0, true, nullptr},
        {32787, false, false, 0, false, nullptr},                 // nothing handles Properties
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // One View serves all rows, so the flag is set anew for each of them.
        v.pasteOk = c.pasteOk;
        // The state comes back as a value, so no menu or action is needed to test it.
        const VantroCmdUI ui = Vantro_UpdateCommand(&v, c.id);
        EXPECT_EQ(ui.IsEnabled(), c.enabled);
        EXPECT_EQ(ui.GetCheck(), c.check);
        EXPECT_EQ(ui.IsRadio(), c.radio);
        // TextChanged tells whether a handler set a text, not whether it differs: the first Paste
        // row sets "Paste" and counts as changed.
        EXPECT_EQ(ui.TextChanged(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(ui.GetText(), QString::fromLatin1(c.text));
        }
    }
    // With no target there is nobody to handle the command, so it is reported as disabled.
    EXPECT_FALSE(Vantro_UpdateCommand(nullptr, 33182).IsEnabled());
}

TEST(WinCommands, MenuFromTable)
{
    View v;
    // The caller owns the built menu, so the unique_ptr deletes it together with its submenus.
    std::unique_ptr<QMenu> menu(VantroMenu_Build(LegendMenu(), &v));
    ASSERT_EQ(menu->actions().size(), 2);
    QMenu* legend = VantroMenu_SubMenu(menu.get(), 0);
    QMenu* axis = VantroMenu_SubMenu(menu.get(), 1);
    ASSERT_TRUE(legend && axis);
    EXPECT_EQ(VantroMenu_SubMenu(menu.get(), 2), nullptr);
    EXPECT_EQ(legend->title(), QStringLiteral("Legend(0)"));
    const QList<QAction*> items = legend->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(VantroAction_Id(items[0]), 33182u);
    EXPECT_EQ(VantroAction_Id(items[1]), 33183u);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(VantroAction_Id(items[2]), 0u);
    EXPECT_EQ(VantroAction_Id(items[3]), 32787u);
    QMenu* units = VantroMenu_SubMenu(axis, 0);
    ASSERT_TRUE(units);
    EXPECT_EQ(units->actions().size(), 3);
    EXPECT_TRUE(CMenu_ItemExists(menu.get(), 33582));   // found inside nested submenus
    // The view handles 33584, but the table has no such item: the search looks at the menu, not at
    // the handlers.
    EXPECT_FALSE(CMenu_ItemExists(menu.get(), 33584));
    // Separators report id 0, yet 0 never counts as a command that can be found.
    EXPECT_FALSE(CMenu_ItemExists(menu.get(), 0));
    EXPECT_EQ(VantroMenu_FindCommand(menu.get(), 33583)->text(), QStringLiteral("Month"));
}

TEST(WinCommands, InitPopupRunsUpdateHandlersThroughSubmenus)
{
    View v;
    std::unique_ptr<QMenu> menu(VantroMenu_Build(LegendMenu(), &v));
    // Set after the menu was built, so the Paste text checked below can only come from the update.
    v.pasteOk = true;
    CMenu_OnInitPopupMenu(menu.get(), &v);
    // The actions are updated in place, so this pointer stays valid for the second update further
    // down.
    QAction* paste = VantroMenu_FindCommand(menu.get(), 33183);
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_EQ(paste->text(), QStringLiteral("Paste (Chart Legend)"));
    EXPECT_FALSE(VantroMenu_FindCommand(menu.get(), 32787)->isEnabled());
    QAction* axisShown = VantroMenu_FindCommand(menu.get(), 32808);
    EXPECT_TRUE(axisShown->isCheckable());
    EXPECT_TRUE(axisShown->isChecked());
    QAction* month = VantroMenu_FindCommand(menu.get(), 33583);
    QAction* year = VantroMenu_FindCommand(menu.get(), 33581);
    EXPECT_TRUE(month->isChecked());
    EXPECT_FALSE(year->isChecked());
    ASSERT_NE(month->actionGroup(), nullptr);   // drawn as an option mark

    // The state follows the handlers on the next update.
    v.pasteOk = false;
    // Moves the option mark from Month to Year: 33580 + 1 = 33581. The old mark has to be cleared
    // in the same pass.
    v.units = 1;
    CMenu_OnInitPopupMenu(menu.get(), &v);
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(paste->text(), QStringLiteral("Paste"));
    EXPECT_TRUE(year->isChecked());
    EXPECT_FALSE(month->isChecked());

    // An owner that routes no commands leaves the menu as it is.
    QObject plain;
    CMenu_OnInitPopupMenu(menu.get(), &plain);
    EXPECT_FALSE(paste->isEnabled());
}

TEST(WinCommands, ToolbarActionsUpdate)
{
    View v;
    QAction copy, properties;
    VantroAction_Bind(&copy, 33182, &v);
    VantroAction_Bind(&properties, 32787, &v);
    // Starts from the opposite state. A new QAction is enabled, so Copy is disabled first and
    // Properties is left enabled; the update must turn both round.
    copy.setEnabled(false);
    VantroActions_Update({&copy, &properties}, &v);
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_FALSE(properties.isEnabled());
}

TEST(WinCommands, TriggeredItemPostsTheCommandToItsOwner)
{
    View v;
    std::unique_ptr<QMenu> menu(VantroMenu_Build(LegendMenu(), &v));
    VantroMenu_FindCommand(menu.get(), 33582)->trigger();
    EXPECT_TRUE(v.ran.empty());   // posted, not yet delivered
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return !v.ran.empty(); }));
    EXPECT_EQ(v.ran, (std::vector<UINT>{33582}));
}

TEST(WinCommands, TrackingWithoutADisplayOnlyUpdates)
{
    View v;
    v.pasteOk = true;
    std::unique_ptr<QMenu> menu(VantroMenu_Build(LegendMenu(), &v));
    // The result 0 means that no command was chosen, which is why the view's vector stays empty.
    EXPECT_EQ(Vantro_TrackPopupMenu(VantroMenu_SubMenu(menu.get(), 0), QPoint(10, 10), &v), 0u);
    EXPECT_TRUE(VantroMenu_FindCommand(menu.get(), 33183)->isEnabled());
    EXPECT_TRUE(v.ran.empty());
}

TEST(WinCommands, SendCommandReportsWhetherHandled)
{
    View v;
    EXPECT_EQ(Vantro_SendCommand(&v, 33182), 1);
    EXPECT_EQ(Vantro_SendCommand(&v, 4242), 0);
    // The handler has run without any pumping: sending is synchronous, unlike the trigger of a
    // menu item.
    EXPECT_EQ(v.ran, (std::vector<UINT>{33182}));
    // Other messages are not commands.
    VantroMessageEvent other(WM_APP + 5, 33182, 0);
    // The event carries 33182 as its wParam, so Copy would run if the message number were not
    // checked first. The unchanged size of 1 below shows that it did not.
    EXPECT_FALSE(Vantro_HandleCommandEvent(&other, v));
    EXPECT_EQ(v.ran.size(), 1u);
}

TEST(WinCommands, ExceptionsOfHandlersAreReported)
{
    View v;
    QelpeventCapture capture;
    // A handler that throws counts as not handled. The exception stops inside the routing and is
    // reported as an event instead of reaching the caller.
    EXPECT_FALSE(Vantro_ExecuteCommand(&v, 40001));
    EXPECT_FALSE(Vantro_ExecuteCommand(&v, 40002));
    EXPECT_FALSE(Vantro_ExecuteCommand(&v, 40003));
    const std::vector<Qelpevent> events = capture.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].GetModule(), QStringLiteral("VantroCmdTarget::OnCmdMsg"));
    EXPECT_TRUE(events[0].GetMessage().contains(QStringLiteral("disk on fire")));
    EXPECT_EQ(events[1].GetMessage(), QStringLiteral("Unknown exception"));
    // A thrown Qelpevent keeps the module and message it was made with, while the other two are
    // wrapped in a new event.
    EXPECT_EQ(events[2].GetModule(), QStringLiteral("View::OnBroken"));
    EXPECT_EQ(events[2].GetMessage(), QStringLiteral("Broken"));
}

} // namespace WinCommandsTest_ns
