// The product data-store pane's user interface on an offscreen widget: the
// context menu by item kind, mouse clicks, double-clicks and drags sent as
// events, the commands that post to later views, the property lists in the
// property window with their edits, and label editing through the store.
#include "CQelpropertiesWnd.h"
#include "PumpSettled.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiClipboard.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "WSStandInDialogs.h"
#include "WSWorkspace.h"
#include "SeriesEditors.h"
#include "ZQStoreImportDialogs.h"
#include "ZQStoreTestSupport.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>

using namespace ZQTest;

namespace ZQStorePaneUITest_detail {

// Records the messages posted to it (the application's thread target, a chart view, a scan view).
using Recorder = VantroTest::MessageRecorder;

// Stands in for the window around the pane. Workspace and frame are null, and a test decides which
// views are "active" by setting the two pointers, so the commands that need a chart or a scan view
// can be switched on in the middle of a test.
class Host : public WSPaneHost
{
public:
    VantroMgr* Workspace() const override { return nullptr; }
    QObject* FrameWindow() const override { return nullptr; }
    // Answers with the pointer for the two template kinds and with null for any other kind. Both
    // pointers start as null, so by default the pane sees no open chart and no open scan, and the
    // commands for them are disabled until a test assigns a recorder.
    QObject* ActiveView(int kind) const override
    {
        return kind == int(VantroTemplate::PriceChart) ? chart : kind == int(VantroTemplate::Scan) ? scan : nullptr;
    }
    QObject* chart = nullptr;
    QObject* scan = nullptr;
};

// Editors that only record what they were asked to edit.
class Editors : public WSStandInDialogs
{
public:
    // The three set editors ignore their first field and record the second, the set being edited.
    // The prefix tells the editors apart in the list: the event set of the fixture gives
    // "Events:Eventset".
    int EventSeries(const DovraField&, const DovraField& set, QWidget*) override { return note("Events", set); }
    int Timelines(const DovraField&, const DovraField& set, QWidget*) override { return note("Times", set); }
    int Shades(const DovraField&, const DovraField& set, QWidget*) override { return note("Shades", set); }
    // Unlike the set editors, this records its first field, because the merge starts from a node
    // that may be a folder or a data set. The manager is kept as well, so that a test can check
    // that the pane passed its own store.
    int BulkMerge(const DovraField& node, VantroMgr* mgr, QWidget*) override
    {
        mergeMgr = mgr;
        return note("Merge", node);
    }
    VantroMgr* mergeMgr = nullptr;
    // Adds "what:name" to the list and returns IDCANCEL, so the pane sees an editor that was
    // closed without a change. A test can therefore read the order and the targets of the calls
    // while the store stays as it was.
    int note(const char* what, const DovraField& set)
    {
        edited << QStringLiteral("%1:%2").arg(QString::fromLatin1(what), set.GetName());
        return IDCANCEL;
    }
    // Grows in call order over the whole test and is not cleared between steps, so a test compares
    // it with the full sequence it expects.
    QStringList edited;
};

// A store "Prices": country Land1 with market XYZ (data set ABC, folder Sub,
// folder Sub2 directly below the country), markup folder Marks (folder Inner,
// event, time and shade sets, and a trade set).
class PaneUI : public ::testing::Test
{
protected:
    // Installs the global hooks first, then the pane, then the nodes, and binds the tree last. A
    // failed ASSERT in here ends the set-up, and GoogleTest then skips the test body but still
    // runs TearDown, which has to cope with a pane that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CQelpropertiesWnd::SetDefaultWnd(&props);
        Vantro_SetThreadMessageTarget(&app);
        WS_SetDialogs(&editors);
        pane = std::make_unique<ZQStoreView>();
        // The pane gets the address of the fixture's host. The host is declared before the pane
        // and so outlives it.
        pane->SetHost(&host);
        pane->resize(400, 600);
        pane->NewStoreMgr(dir.filePath("Prices"));
        ZQStore& s = pane->Store();
        root = s.Root();
        country = s.NewCountry(root);
        ASSERT_TRUE(s.Rename(country, "Land1", nullptr));
        market = s.NewMarket(country);
        ASSERT_TRUE(s.Rename(market, "XYZ", nullptr));
        set = s.NewOHLCvs(market);
        ASSERT_TRUE(s.Rename(set, "ABC", nullptr));
        sub = s.NewFolder(market);
        ASSERT_TRUE(s.Rename(sub, "Sub", nullptr));
        // This folder is added straight to the country's descendants and marked as a folder by
        // hand, without the store's NewFolder. The dialog test relies on this place in the tree:
        // the store does not rename a folder that lies directly below a country.
        sub2 = country.r_Desc().PushBack("Sub2");
        sub2.r_Attr().DeclareItem(ZQSKey::Folder);
        markup = s.NewMarkup(country);
        ASSERT_TRUE(s.Rename(markup, "Marks", nullptr));
        // The inner folder and the three sets keep the names the store gives them. Later checks
        // depend on those defaults, for example "Eventset", "Timeset" and "Shadeset" in the editor
        // and property tests.
        inner = s.NewFolder(markup);
        events = s.NewMarkupSet(markup, ZQSKind::EventSet);
        times = s.NewMarkupSet(markup, ZQSKind::TimeSet);
        shades = s.NewMarkupSet(markup, ZQSKind::ShadeSet);
        // Made by hand like Sub2: a plain descendant that becomes a trade set through its marker
        // attribute alone.
        trades = markup.r_Desc().PushBack("Trades");
        trades.r_Attr().DeclareItem(ZQSKey::TradeSet);
        // Saving here gives each test an unmodified store to start from. Checks that Save is
        // disabled, or that an edit makes the store modified, would mean nothing without it.
        s.Save();
        // The nodes were written to the store directly, so the tree is refreshed before it is
        // expanded. Expanding matters for the mouse tests: Qt gives no usable rectangle for an
        // item inside a collapsed parent, and centre() would then point at the wrong place.
        pane->RefreshView();
        tree = pane->TreeCtrl();
        tree->expandAll();
        pane->show();
        // Lets the show and layout events run, so that item rectangles and the viewport height are
        // final before a test computes click positions from them.
        VantroTest::PumpSettled();
    }
    // Destroys the pane first, while the dialogs, the message target and the property window it
    // was given are still installed, and then takes those hooks out. The last check makes every
    // test fail if the scripted prompt noted a problem, even when the test body itself passed.
    void TearDown() override
    {
        pane.reset();
        WS_SetDialogs(nullptr);
        Vantro_SetThreadMessageTarget(nullptr);
        CQelpropertiesWnd::SetDefaultWnd(nullptr);
        EXPECT_EQ(prompt.Problems(), QStringList());
    }
    // Finds the tree item by the node's store position, not by its text. The lookup therefore
    // still works after a rename, and it gives null for a node that has no item in the tree.
    QTreeWidgetItem* itemOf(const DovraField& node) const { return tree->FindItem(node.GetQelpos()); }
    // Gives the middle of the item's row in viewport coordinates, which is what the event helpers
    // expect. It uses EXPECT because GoogleTest's ASSERT macros return without a value and do not
    // compile in a function that returns one; a missing item gives a null point after the failure
    // is recorded.
    QPoint centre(const DovraField& node) const
    {
        QTreeWidgetItem* item = itemOf(node);
        EXPECT_NE(item, nullptr);
        return item ? tree->visualItemRect(item).center() : QPoint();
    }
    // The ASSERT leaves just this helper when the selection fails. The calling test records the
    // failure but carries on with its next line.
    void select(const DovraField& node) { ASSERT_TRUE(tree->SelectItem(itemOf(node))); }
    // Asks the pane's update handler for the command's state as it is now, without opening a
    // popup. Tests use it to check a state directly after a selection or a host change.
    bool enabled(int id) { return Vantro_UpdateCommand(pane.get(), UINT(id)).IsEnabled(); }
    // A right-click on the node (void: on empty space below the items).
    QMenu* rightClick(const DovraField& node)
    {
        // The fixture's twelve rows leave free space at the bottom of the 600 pixel high pane, so
        // a point 3 pixels above the lower edge of the viewport hits no item.
        const QPoint at = node.IsVoid() ? QPoint(5, tree->viewport()->height() - 3) : centre(node);
        // Sends just the context-menu event, with no mouse press before it. A selection seen
        // afterwards therefore comes from the pane's context-menu handling and not from an
        // ordinary click.
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &e);
        return pane->LastPopup();
    }
    // Sends one left-button event to the viewport, since a Qt item view receives its mouse input
    // there. The last argument is the set of buttons held after the event: the left button for a
    // press or a drag move, none for a release.
    void mouse(QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &e);
    }
    static QAction* actionOf(QMenu* menu, int id) { return VantroMenu_FindCommand(menu, UINT(id)); }

    // Members are destroyed in reverse order of declaration, so the order matters: the directory
    // goes last, after whatever has files in it, and the prompt must stand before the scope that
    // is built from it.
    QTemporaryDir dir;
    CQelpropertiesWnd props;
    Recorder app, chartView, scanView;
    Host host;
    Editors editors;
    VantroScriptedPrompt prompt;
    VantroPromptScope promptScope{prompt};
    QelpeventCapture errors;
    std::unique_ptr<ZQStoreView> pane;
    // Set near the end of SetUp from the pane and valid as long as the pane lives. Helpers that
    // use it must not run before that point or after TearDown has reset the pane.
    CVantroTreeCtrl* tree = nullptr;
    DovraField root, country, market, set, sub, sub2, markup, inner, events, times, shades, trades;
};

} // namespace ZQStorePaneUITest_detail

using ZQStorePaneUITest_detail::PaneUI;

// Fixes the position of each popup, because the title carries the index by which it is fetched.
// Inserting a popup in the middle would shift the later ones and fail here.
TEST_F(PaneUI, ContextMenuHoldsTwelvePopupsInResourceOrder)
{
    QMenu* menu = pane->ContextMenu();
    const QStringList titles{"Root(0)", "Country(1)", "Market(2)", "MarketFolder(3)", "OHLCvs(4)", "ShadeSets(5)",
                             "EventSets(6)", "TimeSets(7)", "TradesSets(8)", "Miscellaneous(9)", "Markups(10)",
                             "MarkupsFolder(11)"};
    for (int i = 0; i < titles.size(); ++i) {
        QMenu* popup = VantroMenu_SubMenu(menu, i);
        // A missing popup stops the test at its index, since the next line reads its title.
        ASSERT_NE(popup, nullptr) << i;
        EXPECT_EQ(popup->title(), titles[i]);
    }
    // The root popup, entry by entry (separators as empty texts).
    QStringList rootTexts;
    for (QAction* a : VantroMenu_SubMenu(menu, 0)->actions())
        rootTexts << (a->isSeparator() ? QString() : a->text());
    // Thirteen entries: nine commands and four separators. The comparison is exact, so the
    // ampersands for the shortcut letters and the blank at the end of "Defragment " are part of
    // the expected text.
    EXPECT_EQ(rootTexts, (QStringList{"Release from Workspace", "Configuration...", "&Save", "", "Defragment ", "Assert Valid",
                                      "Flush", "", "New Country Folder", "", "Paste", "", "Properties"}));
    // The markup popups carry the "New Data Set" sub-menu.
    QMenu* newSet = VantroMenu_SubMenu(VantroMenu_SubMenu(menu, 10), 0);
    // The sub-menu is the first entry of popup 10. Its three commands are then checked by
    // position; their numbers fall from 33358 to 33348, so the order in the menu does not follow
    // the numbers.
    ASSERT_NE(newSet, nullptr);
    EXPECT_EQ(newSet->title(), "New Data Set");
    EXPECT_EQ(VantroAction_Id(newSet->actions().value(0)), 33358u);
    EXPECT_EQ(VantroAction_Id(newSet->actions().value(1)), 33353u);
    EXPECT_EQ(VantroAction_Id(newSet->actions().value(2)), 33348u);
}

TEST_F(PaneUI, RightClickSelectsTheItemAndPicksThePopupByKind)
{
    // The parent matters as well as the kind. Sub and Sub2 share the market-folder popup although
    // one lies in a market and the other directly below a country, while a folder inside a markup
    // folder gets its own popup. A trade set gets the miscellaneous popup, not the "TradesSets"
    // one at index 8.
    const struct {
        const char* row;
        DovraField node;
        const char* popup;
    } cases[] = {
        {"root", root, "Root(0)"},
        {"country", country, "Country(1)"},
        {"market", market, "Market(2)"},
        {"folder in a market", sub, "MarketFolder(3)"},
        {"folder below a country", sub2, "MarketFolder(3)"},
        {"data set", set, "OHLCvs(4)"},
        {"shade set", shades, "ShadeSets(5)"},
        {"event set", events, "EventSets(6)"},
        {"time set", times, "TimeSets(7)"},
        {"trade set", trades, "Miscellaneous(9)"},
        {"markup folder", markup, "Markups(10)"},
        {"folder in a markup folder", inner, "MarkupsFolder(11)"},
    };
    for (const auto& c : cases) {
        // Each right-click moves the selection away from the node of the row before, so the
        // selection check cannot pass on a leftover from an earlier row.
        QMenu* popup = rightClick(c.node);
        ASSERT_NE(popup, nullptr) << c.row;
        EXPECT_EQ(popup->title(), c.popup) << c.row;
        EXPECT_EQ(tree->GetSelectedItem(), itemOf(c.node)) << c.row;
    }
    // Empty space: no selection, the miscellaneous popup.
    QMenu* popup = rightClick(DovraField());
    // The loop left the inner folder selected. A null selection below shows that the click on
    // empty space cleared it.
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), "Miscellaneous(9)");
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
}

// Compares the popup pointer before and after the keyboard event. The right-click on the root
// first gives the pane a known last popup and moves the selection from the market to the root, so
// a handler that reacted to the key would change at least one of the two.
TEST_F(PaneUI, AContextMenuFromTheKeyboardShowsNothing)
{
    select(market);
    QMenu* before = rightClick(root);
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5));
    QApplication::sendEvent(tree, &e);
    EXPECT_EQ(pane->LastPopup(), before);
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(root));
}

// Opens the popup for one kind after another and reads the state of its entries. The popup has to
// be fetched again after each change of selection or store, because the states are those of the
// moment it was opened.
TEST_F(PaneUI, PopupEntriesAreEnabledByTheSelectedKind)
{
    QMenu* popup = rightClick(set);
    // The update pass ran before the popup showed.
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::EditOHLCv)->isEnabled());
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::ViewOHLCvs)->isEnabled());
    // The fixture's host has no chart at this point. The entry follows the host as well as the
    // selected kind, and the command test further down switches it on by setting the host's chart.
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::ChartOHLCvs)->isEnabled()) << "no price chart is active";
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::Cut)->isEnabled());
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::Copy)->isEnabled());
    EXPECT_FALSE(actionOf(popup, 33340)->isEnabled()) << "Export... has no handler";
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::Paste)->isEnabled());

    popup = rightClick(times);
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::Copy)->isEnabled()) << "time sets cannot be copied";
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::EditTimes)->isEnabled());
    EXPECT_FALSE(actionOf(popup, 33122)->isEnabled());

    popup = rightClick(market);
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::OHLCvsNew)->isEnabled());
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::BulkOHLCvs)->isEnabled());
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::SetScanItem)->isEnabled()) << "no scan window is open to take it";
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::PeriodUpdate)->isEnabled()) << "only on a data set";

    popup = rightClick(markup);
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::MarkupConfig)->isEnabled());
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::EventSetNew)->isEnabled());

    popup = rightClick(root);
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::CountryNew)->isEnabled());
    // Makes sure the disabled Save below really comes from an unchanged store.
    ASSERT_FALSE(pane->IsStoreModified());
    EXPECT_FALSE(actionOf(popup, ZQStoreCmd::Save)->isEnabled()) << "nothing to write";
    // A new country is an unsaved change. The popup is opened once more so that the update pass
    // sees it, and Save turns from disabled to enabled.
    pane->Store().NewCountry(root);
    popup = rightClick(root);
    EXPECT_TRUE(actionOf(popup, ZQStoreCmd::Save)->isEnabled());
}

TEST_F(PaneUI, ChosenEntriesRunAsPostedCommands)
{
    QMenu* popup = rightClick(country);
    // Triggering the entry does not run the command at once; it arrives as a posted message. The
    // test has to pump until the new node exists before it looks at files or tree items.
    actionOf(popup, ZQStoreCmd::MarketNew)->trigger();
    // The fixture renamed its own market to XYZ, so the default name "Market" is free and the new
    // node can be recognised by it.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return country.Exists("Market"); }, 2000));
    // Creating a market in the store also creates its directory. The path repeats the tree, with a
    // suffix for each kind: store, then Land1.Vdeskcountry, then Market.Vdeskmarket.
    EXPECT_TRUE(QFileInfo(dir.filePath("Prices/Land1.Vdeskcountry/Market.Vdeskmarket")).isDir());
    EXPECT_NE(itemOf(country.SelectItem("Market")), nullptr);
    EXPECT_TRUE(itemOf(country)->isExpanded());
}

TEST_F(PaneUI, DoubleClickOpensADataSetOrASetsEditor)
{
    // The four events are the sequence Qt delivers for a real double-click: press, release,
    // double-click in place of the second press, release.
    mouse(QEvent::MouseButtonPress, centre(set), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre(set), Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, centre(set), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre(set), Qt::NoButton);
    VantroTest::PumpSettled();
    // The size is asserted first because the following lines index the first message. The open
    // request goes to the application's thread target with the store's manager in wParam and the
    // node's position in lParam.
    ASSERT_EQ(app.got.size(), 1u);
    EXPECT_EQ(app.got[0].message, 0x8109u);
    EXPECT_EQ(app.got[0].wParam, WPARAM(reinterpret_cast<quintptr>(pane->Store().Mgr())));
    EXPECT_EQ(app.got[0].lParam, LPARAM(set.GetQelpos()));
    // Opening a data set also marks its item bold. Defragment is disabled while such a mark is
    // set, as its own test shows.
    EXPECT_EQ(tree->GetBoldItem(), itemOf(set));

    // A set's double-click posts its editor's command to the pane.
    for (const DovraField& s : {events, times, shades}) {
        mouse(QEvent::MouseButtonPress, centre(s), Qt::LeftButton);
        mouse(QEvent::MouseButtonDblClick, centre(s), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre(s), Qt::NoButton);
        VantroTest::PumpSettled();
    }
    // The recorder's order equals the order of the double-clicks, so each of the three kinds
    // reached its own editor exactly once.
    EXPECT_EQ(editors.edited, (QStringList{"Events:Eventset", "Times:Timeset", "Shades:Shadeset"}));

    // A market opens nothing and takes no bold mark.
    tree->SetBoldItem(nullptr);
    // The bold mark was cleared just before, and the message count still stands at 1 from the data
    // set. Unchanged values after this double-click show that a market neither posts an open
    // request nor takes the mark.
    mouse(QEvent::MouseButtonPress, centre(market), Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, centre(market), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre(market), Qt::NoButton);
    VantroTest::PumpSettled();
    EXPECT_EQ(app.got.size(), 1u);
    EXPECT_EQ(tree->GetBoldItem(), nullptr);
}

// Runs the real editors in place of the recording ones. For each set it opens the popup, lets a
// script add an item named "Band" in the editor and then looks for that item below the set's node.
TEST_F(PaneUI, TheEditCommandsRunTheProgramsSetEditors)
{
    ZQStore_InstallImportDialogs();   // the program's dialogs, as at start
    const struct {
        DovraField node;
        int command;
        const char* className;
        int tagId;
    } cases[] = {
        {events, ZQStoreCmd::EditEvents, "CEventSeriesDlg", 2050},
        {times, ZQStoreCmd::EditTimes, "CTimelinesDlg", 2050},
        {shades, ZQStoreCmd::EditShades, "CShadesDlg", 2019},
    };
    // For each row the script is queued before the entry is triggered, because the dialog opens
    // while the pump runs and needs its answer ready by then.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        QString seen;
        prompt.AnswerDialog([&](QDialog& d) {
            auto& editor = static_cast<VantroformsListEditor&>(d);
            seen = editor.ClassName();
            // The order counts: first an item is appended, then its text is put into the edit,
            // then the button takes it over. The edit has number 2050 in two of the editors and
            // 2019 in the shade editor, hence the column in the table.
            editor.RunCommand(ListCommand::Append);
            editor.Control<QLineEdit>(c.tagId)->setText(QStringLiteral("Band"));
            editor.Control<QPushButton>(2020)->click();
            d.reject();   // the item stays: item changes are made at once
        });
        QMenu* popup = rightClick(c.node);
        actionOf(popup, c.command)->trigger();
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !seen.isEmpty(); }, 2000));
        EXPECT_EQ(seen, QString::fromLatin1(c.className));
        EXPECT_FALSE(c.node.SelectItem(QStringLiteral("Band")).IsVoid());
    }
    // The installed dialogs replaced the fixture's recorder, so nothing may have been noted in it.
    EXPECT_TRUE(editors.edited.isEmpty());
}

// Runs the commands directly and looks at what was posted to three different receivers: the
// application, the chart view and the scan view. The pump runs once at the end, after the
// selection has moved on several times.
TEST_F(PaneUI, ViewChartAndScanCommandsPostTheStoreAndPosition)
{
    const WPARAM mgr = WPARAM(reinterpret_cast<quintptr>(pane->Store().Mgr()));
    select(set);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::ViewOHLCvs));
    // The data set is selected, so the missing chart is the reason for the refusal. After the host
    // gets its recorders the same command is enabled without a new selection, since the state is
    // worked out at each request.
    EXPECT_FALSE(enabled(ZQStoreCmd::ChartOHLCvs));
    host.chart = &chartView;
    host.scan = &scanView;
    ASSERT_TRUE(enabled(ZQStoreCmd::ChartOHLCvs));
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::ChartOHLCvs);
    select(sub);
    // With both views open it is the kind that decides. A folder in a market can be given to the
    // scan but not to the chart, and the markup folder selected next cannot be given to the scan
    // either.
    EXPECT_FALSE(enabled(ZQStoreCmd::ChartOHLCvs));
    ASSERT_TRUE(enabled(ZQStoreCmd::SetScanItem));
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::SetScanItem);
    select(markup);
    EXPECT_FALSE(enabled(ZQStoreCmd::SetScanItem));
    VantroTest::PumpSettled();

    ASSERT_EQ(app.got.size(), 1u);
    // The same message number as for a double-click on the data set, so the application handles
    // both ways of opening with one message.
    EXPECT_EQ(app.got[0].message, 0x8109u);
    EXPECT_EQ(app.got[0].wParam, mgr);
    EXPECT_EQ(app.got[0].lParam, LPARAM(set.GetQelpos()));
    ASSERT_EQ(chartView.got.size(), 1u);
    EXPECT_EQ(chartView.got[0].message, 0x811Eu);
    EXPECT_EQ(chartView.got[0].wParam, mgr);
    EXPECT_EQ(chartView.got[0].lParam, LPARAM(set.GetQelpos()));
    ASSERT_EQ(scanView.got.size(), 1u);
    EXPECT_EQ(scanView.got[0].message, 0x811Cu);
    // By the time the message is delivered the markup folder is selected. The position is still
    // that of Sub, which shows that it is stored when the command runs and not read from the
    // selection later.
    EXPECT_EQ(scanView.got[0].lParam, LPARAM(sub.GetQelpos()));
}

TEST_F(PaneUI, DraggingOffersOnlyAPriceDataSetsPath)
{
    QStringList offered;
    Qt::DropActions actions;
    QObject::connect(pane.get(), &ZQStoreView::dragOffered, [&](const QString& text, Qt::DropActions a) {
        offered << text;
        actions = a;
    });
    // Qt starts a drag once the pointer has moved at least the start distance from the press. The
    // extra 4 pixels go clearly past it: with a distance of 10 the move is 14 pixels.
    const int far = QApplication::startDragDistance() + 4;
    // The market comes first and must offer nothing. Two drags that leave one entry in the list
    // therefore prove both halves of the rule.
    for (const DovraField& node : {market, set}) {
        const QPoint at = centre(node);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(QEvent::MouseMove, at + QPoint(far, 0), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at + QPoint(far, 0), Qt::NoButton);
    }
    // The path begins with the store's name and uses backslashes between the levels, the same form
    // that SelectObject takes below the root in the defragment test.
    EXPECT_EQ(offered, QStringList{"Prices\\Land1\\XYZ\\ABC"});
    EXPECT_EQ(actions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // The pointer is owned here because the call hands out a new object when there is something to
    // drag. An event set gives null, so a caller has to test the result.
    std::unique_ptr<QMimeData> none(pane->DragData(itemOf(events)));
    EXPECT_EQ(none, nullptr);
}

// Checks the image function without clicking anything. The expanded flag is shown to matter for a
// folder, which changes from image 1 to 2, while the four markup and trade sets share image 8.
TEST_F(PaneUI, ImagesFollowTheItemKind)
{
    const struct {
        const char* row;
        DovraField node;
        bool expanded;
        int image;
    } cases[] = {
        {"root", root, false, 0},          {"folder", sub, false, 1},       {"open folder", sub, true, 2},
        {"country", country, false, 1},    {"data set", set, false, 7},     {"event set", events, false, 8},
        {"time set", times, false, 8},     {"shade set", shades, false, 8}, {"trade set", trades, false, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZQStoreView::ImageOf(c.node, c.expanded), c.image) << c.row;
    // An older price marker is brought up to date and gets the data-set image.
    DovraField old = market.r_Desc().PushBack("OLD");
    old.r_Attr().DeclareItem(ZQSKey::DataSet);
    old.r_Attr().DeclareItem(ZQSKey::LegacyOHLCv2);
    // The node has the data-set marker and the legacy marker but no current one. Asking for its
    // image adds the current marker to the node, so this call is not a pure query and can change
    // the store's attributes.
    EXPECT_EQ(ZQStoreView::ImageOf(old, false), 7);
    EXPECT_TRUE(old.r_Attr().Exists(ZQSKey::OHLCvs));
    // A void node has no image and gives -1 instead of a valid index.
    EXPECT_EQ(ZQStoreView::ImageOf(DovraField(), false), -1);
}

TEST_F(PaneUI, ToolbarSortsAndShowsTheSortChoice)
{
    QToolButton* sort = pane->SortButton();
    ASSERT_NE(sort, nullptr);
    ASSERT_NE(sort->menu(), nullptr);
    QStringList texts;
    for (QAction* a : sort->menu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"&Sort Alphabeticaly", "Sort by Acc&ess", "Group &Folders", "Group t&ypes"}));
    QList<UINT> ids;
    // Actions without a command number are left out, so the list holds just the two numbered
    // buttons in toolbar order.
    for (QAction* a : pane->ToolBar()->actions())
        if (VantroAction_Id(a))
            ids << VantroAction_Id(a);
    EXPECT_EQ(ids, (QList<UINT>{33329u, 33330u}));

    // Markets sort their children by upper-cased name, each time it is chosen.
    for (const char* name : {"b", "A", "c"}) {
        // The market already holds ABC and Sub. The three names are appended at the end and in
        // mixed case, so that a sort by position or by plain character code would give a different
        // order.
        DovraField n = market.r_Desc().PushBack(QString::fromLatin1(name));
        n.r_Attr().DeclareItem(ZQSKey::Folder);
    }
    select(market);
    const QIcon before = sort->icon();
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::SortAlpha);
    QStringList names;
    for (int i = 0; i < market.GetCount(); ++i)
        names << market.Child(i).GetName();
    // Compared as A, ABC, B, C, SUB. With a case-sensitive sort "Sub" would come before "b",
    // because capital letters have the lower codes.
    EXPECT_EQ(names, (QStringList{"A", "ABC", "b", "c", "Sub"}));
    EXPECT_EQ(pane->SortCommand(), ZQStoreCmd::SortAlpha);
    // QIcon has no comparison of its own, so the cache keys are compared to see that the button
    // now shows another picture.
    EXPECT_NE(sort->icon().cacheKey(), before.cacheKey());
    EXPECT_EQ(Vantro_UpdateCommand(pane.get(), ZQStoreCmd::SortAlpha).GetCheck(), 1);
    EXPECT_EQ(Vantro_UpdateCommand(pane.get(), ZQStoreCmd::SortGroupTypes).GetCheck(), 0);
    market.r_Desc().PushBack("AA").r_Attr().DeclareItem(ZQSKey::Folder);
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::SortAlpha);
    // "AA" was appended last and now stands between "A" and "ABC". Choosing the same sort again
    // sorts again; a shortcut for an unchanged choice would leave it at the end.
    EXPECT_EQ(market.Child(1).GetName(), "AA");
    // Another choice only changes the button.
    market.r_Desc().PushBack("0").r_Attr().DeclareItem(ZQSKey::Folder);
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::SortAccess);
    // "0" has a lower code than any letter, so an alphabetical sort would have put it first.
    // Finding it still in last place shows that choosing the access order left the children alone.
    EXPECT_EQ(market.Child(market.GetCount() - 1).GetName(), "0");
}

// Clicks through the kinds and checks the tag, the heading and the owner of the list in the
// property window. The data-set and shade-set rows also show that a list is chosen by kind, with
// the item's name filled into most headings.
TEST_F(PaneUI, ClicksShowTheListOfTheItemsKindOnce)
{
    const struct {
        const char* row;
        DovraField node;
        const char* combo;
        const char* heading;
    } cases[] = {
        {"root", root, "Datastore Attachment", "Tickmoor Datastore"},
        {"country", country, "Datastore Country", "Datastore Country - Land1"},
        {"market", market, "Datastore Market", "Datastore Market - XYZ"},
        {"markup", markup, "Datastore Markup Folder", "ZQStore Markup - Marks"},
        {"folder", sub, "Datastore Folder", "Datastore Folder"},
        {"data set", set, "Datastore Market-OHLCvs", "Datastore OHLCvs - ABC"},
        {"shade set", shades, "Datastore Shadeset Folder", "Datastore Shadeset - Shadeset"},
    };
    for (const auto& c : cases) {
        mouse(QEvent::MouseButtonPress, centre(c.node), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centre(c.node), Qt::NoButton);
        EXPECT_EQ(props.GetComboTag(), c.combo) << c.row;
        ASSERT_NE(props.FindRow(c.heading), nullptr) << c.row;
        // The pane must be the registered owner of the list, since edits made in the window are
        // sent back to the owner.
        EXPECT_EQ(props.GetPropListOwner(), pane.get()) << c.row;
    }
    // Relies on the shade set being the last row of the table, because the window still shows the
    // list of the last click.
    EXPECT_EQ(props.FindRow("Path")->GetValueText(), "Prices\\Land1\\Marks\\Shadeset");
    // The data set's rows, from its page (no bars yet).
    mouse(QEvent::MouseButtonPress, centre(set), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, centre(set), Qt::NoButton);
    ASSERT_NE(props.FindRow("Items"), nullptr);
    // The fixture's data set has no bars, so the count is 0 and there is no "From" row at all,
    // rather than an empty one.
    EXPECT_EQ(props.FindRow("Items")->GetValueText(), "0");
    EXPECT_EQ(props.FindRow("From"), nullptr);
    EXPECT_EQ(props.FindRow("Type")->GetValueText(), "OHLCvs");

    // Clicking the same market twice starts its list once; another market starts a new one.
    DovraField other = pane->Store().NewMarket(country);
    // The new market needs its tree item before itemOf can find it, so the pump and the expansion
    // come before the calls below.
    VantroTest::PumpSettled();
    tree->expandAll();
    // The data set's list was shown last, so the market's list is started afresh and the result is
    // true. The repeat for the same item gives false, and a different item of the same kind gives
    // true again: both the list and the item are compared.
    EXPECT_TRUE(pane->ShowPropList(ZQStoreView::PL_Market, itemOf(market)));
    EXPECT_FALSE(pane->ShowPropList(ZQStoreView::PL_Market, itemOf(market)));
    EXPECT_TRUE(pane->ShowPropList(ZQStoreView::PL_Market, itemOf(other)));
    // Event and time sets show the root list.
    EXPECT_EQ(pane->PropListFor(itemOf(events)), ZQStoreView::PL_Root);
    EXPECT_EQ(pane->PropListFor(itemOf(trades)), ZQStoreView::PL_DataSet);
}

TEST_F(PaneUI, PropertyEditsAreTakenForTheShownListsOnly)
{
    // A store description, edited in the root list, is a change of the store.
    pane->Store().Root().r_Attr().DeclareItem(ZQSKey::Config, DovraData(0)).r_Attr().DeclareItem(
        ZQSKey::Description, DovraData(QStringLiteral("Old")));
    // Saves the description that was just declared. Otherwise the store would already be modified
    // and the wait below would end before the edit arrived.
    pane->Store().Save();
    ASSERT_TRUE(pane->ShowPropList(ZQStoreView::PL_Root, nullptr));
    CMFCPropertyGridProperty* row = props.FindRow("Description");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->IsEditable());
    EXPECT_FALSE(props.FindRow("Filename")->IsEditable());
    ASSERT_TRUE(row->SetValueText("New words"));
    // The edit travels from the property window to the pane by message, so the test waits for the
    // store to become modified before it reads the new text.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->IsStoreModified(); }, 2000));
    EXPECT_EQ(pane->Store().Root().r_Attr().SelectItem(ZQSKey::Config).r_Attr().SelectItem(ZQSKey::Description)
                  .r_data().c_wstr(),
              "New words");

    // The sink answers 1 for the lists it repaints while the window shows them, 0 otherwise.
    DovraField edited("Description");
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(pane->ListGuid(ZQStoreView::PL_Root), w, l);
    EXPECT_EQ(pane->On_VantroProperties(&edited, w, l), 1);
    // Showing the country's list makes the root list stale. The parameters are deliberately left
    // as they were, so the same call that gave 1 now gives 0.
    ASSERT_TRUE(pane->ShowPropList(ZQStoreView::PL_Country, itemOf(country)));
    EXPECT_EQ(pane->On_VantroProperties(&edited, w, l), 0) << "the root list is no longer shown";
    Qelprops_GUIDToParams(pane->ListGuid(ZQStoreView::PL_Country), w, l);
    // The country's list is the one on display here, so the 0 comes from the kind of list and not
    // from its being hidden.
    EXPECT_EQ(pane->On_VantroProperties(&edited, w, l), 0) << "country edits are not taken";
    Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
    EXPECT_EQ(pane->On_VantroProperties(&edited, w, l), 0) << "a foreign list";
}

// Ends label edits as the tree would and checks the node, the item's text, the directory and the
// events together. The market is used for the characters and the real rename, the folder for the
// clash with a sibling.
TEST_F(PaneUI, LabelEditRenamesThroughTheStore)
{
    const QString marketDir = dir.filePath("Prices/Land1.Vdeskcountry/XYZ.Vdeskmarket");
    ASSERT_TRUE(QFileInfo(marketDir).isDir());
    // Refused texts keep the name and the directory; each refused character says so.
    for (const char* text : {"", "a.b", "a@b", "x/y"}) {
        EXPECT_FALSE(tree->EndLabelEdit(itemOf(market), QString::fromLatin1(text))) << text;
        EXPECT_EQ(market.GetName(), "XYZ") << text;
    }
    // Four texts were refused but there are three events: the empty text is turned down silently,
    // while ".", "@" and "/" are each reported.
    ASSERT_EQ(errors.Count(), 3u);
    for (const Qelpevent& e : errors.Events())
        EXPECT_EQ(e.GetModule(), "ZQStoreView::OnTvnEndLabelEditTree");
    EXPECT_TRUE(errors.Events()[0].GetMessage().contains("[a.b] holds .")) << errors.Events()[0].Text().toStdString();
    EXPECT_TRUE(errors.Events()[1].GetMessage().contains("[a@b] holds @")) << errors.Events()[1].Text().toStdString();
    EXPECT_TRUE(errors.Events()[2].GetMessage().contains("[x/y] holds /")) << errors.Events()[2].Text().toStdString();
    EXPECT_TRUE(QFileInfo(marketDir).isDir());
    // Emptied so that the later count of 1 belongs to the name clash alone.
    errors.Clear();

    EXPECT_TRUE(tree->EndLabelEdit(itemOf(market), "RIO"));
    EXPECT_EQ(market.GetName(), "RIO");
    EXPECT_EQ(itemOf(market)->text(0), "RIO");
    EXPECT_FALSE(QFileInfo::exists(marketDir));
    // The page file of the data set keeps its own name and has moved along with the renamed market
    // directory.
    EXPECT_TRUE(QFileInfo(dir.filePath("Prices/Land1.Vdeskcountry/RIO.Vdeskmarket/ABC.VdeskOHLCvs")).isFile());

    // A sibling's name is refused with the error event; the label stays.
    EXPECT_FALSE(tree->EndLabelEdit(itemOf(sub), "ABC"));
    EXPECT_EQ(sub.GetName(), "Sub");
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Events()[0].GetModule(), "ZQStoreView::OnTvnEndLabelEditTree");
    EXPECT_TRUE(errors.Events()[0].Text().contains("Renamed item [ABC] already exists"));

    // F2 starts the label edit through the Rename command; never on the root.
    select(set);
    tree->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(tree, &f2);
    // The key leads to the Rename command, which is not carried out inside sendEvent, so the test
    // pumps until the editor is open.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return tree->IsEditingLabel(); }, 2000));
    // Closes the open editor before the selection goes to the root, so that the next check does
    // not run in the middle of an edit.
    tree->closePersistentEditor(itemOf(set));
    select(root);
    EXPECT_FALSE(enabled(ZQStoreCmd::Rename));
}

// Follows one bar through memory, page file and back. The command's check mark is read as well: it
// is off while the data set is loaded and on once it has been flushed.
TEST_F(PaneUI, FlushUnloadsADataSetAndChecksIt)
{
    select(set);
    AddBar(set, 2024, 1, 2, 10.5);
    // AddBar writes to the node itself, so the page is marked as modified by hand. Other tests do
    // the same after adding a bar, and Save is enabled on the strength of it.
    pane->Store().PageFlags(set, VantroMgr::PageModified, 0);
    EXPECT_EQ(Vantro_UpdateCommand(pane.get(), ZQStoreCmd::FlushDataset).GetCheck(), 0);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::FlushDataset));
    // The bars are children of the data set's node, so a count of 0 means they have left memory
    // while the node itself remains.
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(Vantro_UpdateCommand(pane.get(), ZQStoreCmd::FlushDataset).GetCheck(), 1);
    // Its bars are in its page file and come back on use.
    pane->Store().PageInDataset(set.GetQelpos());
    EXPECT_DOUBLE_EQ(BarClose(set, 2024, 1, 2), 10.5);
    EXPECT_EQ(errors.Count(), 0u);
}

// Compares the bytes of the root file at three moments: before the change, after Save and after
// Flush. Together with the page file this shows which data ends up in which file.
TEST_F(PaneUI, SaveFlushAndAssertValidWorkOnTheStore)
{
    const QString rootFile = dir.filePath("Prices/Vdeskzqs.Vdeskroot");
    const QString page = dir.filePath("Prices/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs");
    select(root);
    EXPECT_FALSE(enabled(ZQStoreCmd::Save));
    const QByteArray before = ReadFile(rootFile);
    // A bar written into the data set: Save pages it out and writes the root file.
    pane->Store().PageInDataset(set.GetQelpos());
    AddBar(set, 2025, 3, 4, 7.25);
    pane->Store().PageFlags(set, VantroMgr::PageModified, 0);
    ASSERT_TRUE(enabled(ZQStoreCmd::Save));
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::Save));
    EXPECT_FALSE(pane->IsStoreModified());
    EXPECT_FALSE(enabled(ZQStoreCmd::Save));
    {
        // Opens the page file with a manager of its own, so the value is read from disk and not
        // from the pane's memory. The root of a page file is the data set itself, so the bar is
        // looked up directly below it. The block closes the file before the flush.
        std::unique_ptr<VantroMgr> file(VantroMgr::Factory(page, VantroMgr::ModeOpen));
        ASSERT_TRUE(file);
        EXPECT_DOUBLE_EQ(BarClose(file->GetRoot(), 2025, 3, 4), 7.25);
    }
    // Flush of the market unloads its data sets; nothing was changed, so the root file stays.
    const QByteArray saved = ReadFile(rootFile);
    select(market);
    ASSERT_TRUE(enabled(ZQStoreCmd::Flush));
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::Flush));
    // The command was given on the market, and its data set was unloaded with it.
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(pane->Store().PageFlags(set, 0, 0) & VantroMgr::PagedOut);
    EXPECT_EQ(ReadFile(rootFile), saved);
    // Save did run, yet the bytes are the same as before the bar was added, so the bar went into
    // the page file alone.
    EXPECT_EQ(saved, before) << "the root file holds no bars";
    select(set);
    EXPECT_FALSE(enabled(ZQStoreCmd::Flush)) << "the folder Flush is for the root and folders";
    // Assert Valid on the root and on an item finds nothing wrong.
    for (const DovraField& node : {root, market}) {
        select(node);
        ASSERT_TRUE(enabled(ZQStoreCmd::AssertValid));
        Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::AssertValid);
    }
    // Without a selected item there is nothing to check, and the command is disabled.
    tree->clearSelection();
    EXPECT_FALSE(enabled(ZQStoreCmd::AssertValid));
    EXPECT_EQ(errors.Count(), 0u);
}

// Starts from a data set whose bars are on disk but not in memory, which is the harder case for
// both Copy and Export: each has to bring the bars along.
TEST_F(PaneUI, CopyPasteAndExportGoThroughTheClipboardAndASaveDialog)
{
    pane->Store().PageInDataset(set.GetQelpos());
    AddBar(set, 2025, 3, 4, 7.25);
    pane->Store().PageFlags(set, VantroMgr::PageModified, 0);
    pane->Store().Save();
    // Unloads the bars again after saving, so the copy cannot simply take them from memory.
    pane->Store().PageOutDataset(set.GetQelpos(), true);
    select(set);
    ASSERT_TRUE(enabled(ZQStoreCmd::Copy));
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::Copy));
    select(market);
    ASSERT_TRUE(enabled(ZQStoreCmd::Paste));
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::Paste));
    // The source's own name is taken in the same market, so the pasted node is named "ABC - Copy".
    const DovraField copy = market.SelectItem("ABC - Copy");
    ASSERT_FALSE(copy.IsVoid());
    EXPECT_DOUBLE_EQ(BarClose(copy, 2025, 3, 4), 7.25) << "copied with its bars";
    EXPECT_NE(itemOf(copy), nullptr);

    // Export asks where to write with a save dialog.
    const QString out = dir.filePath("ABC.Vdesk#Dataset");
    // The answer is queued before the command because the command asks for the file while it is
    // running.
    prompt.AnswerFile(out);
    select(set);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::Export));
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_FALSE(prompt.Questions()[0].file.open);
    EXPECT_EQ(prompt.Questions()[0].text, "Export Dataset");
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(out, VantroMgr::ModeOpen));
    ASSERT_TRUE(file);
    // An export file is built differently from a page file: its root has a fixed name and the data
    // set lies one level below it, so the bar is reached through the child "ABC".
    EXPECT_EQ(file->GetRoot().GetName(), "Vdeskws");
    EXPECT_DOUBLE_EQ(BarClose(file->GetRoot().SelectItem("ABC"), 2025, 3, 4), 7.25);
    // The shade set's own export names its dialog and file kind.
    prompt.AnswerFile(QString());
    select(shades);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::ExportShades));
    // The prompt keeps the earlier question, so the second dialog is found at index 1.
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_EQ(prompt.Questions()[1].text, "Export Shades dataset");
    EXPECT_EQ(prompt.Questions()[1].file.defaultExt, "Vdesk#Shades");
    EXPECT_EQ(errors.Count(), 0u);
}

TEST_F(PaneUI, DefragmentCompactsTheRootFileWithoutBars)
{
    pane->Store().PageInDataset(set.GetQelpos());
    AddBar(set, 2025, 3, 4, 7.25);
    pane->Store().PageFlags(set, VantroMgr::PageModified, 0);
    tree->SetBoldItem(itemOf(set));
    // The data set has unsaved bars at this point, but the command is refused because of the bold
    // mark alone. It becomes available as soon as the mark is removed.
    EXPECT_FALSE(enabled(ZQStoreCmd::Defragment)) << "not while an item is bold";
    tree->SetBoldItem(nullptr);
    // The store's own command and the general pane command must have the same effect. The second
    // round runs on a file that has just been compacted, so repeating the command must do no harm
    // either.
    for (int id : {int(ZQStoreCmd::Defragment), int(ID_WSPANE_DEFRAGMENT)}) {
        ASSERT_TRUE(enabled(id)) << id;
        ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), UINT(id))) << id;
        EXPECT_EQ(errors.Count(), 0u) << id;
        EXPECT_EQ(pane->windowTitle(), "Datastore Attachment - Prices") << id;
        EXPECT_FALSE(pane->IsStoreModified()) << id;
        // The root file holds the data set without its bars; they are in the page file.
        std::unique_ptr<VantroMgr> rootFile(VantroMgr::Factory(dir.filePath("Prices/Vdeskzqs.Vdeskroot"), VantroMgr::ModeOpen));
        ASSERT_TRUE(rootFile);
        const DovraField stored = rootFile->GetRoot().SelectObject("Land1\\XYZ\\ABC");
        ASSERT_FALSE(stored.IsVoid());
        EXPECT_EQ(stored.GetCount(), 0) << id;
        // The bars are absent from the root file but were not unloaded by the command, so the user
        // can go on working with them.
        EXPECT_DOUBLE_EQ(BarClose(set, 2025, 3, 4), 7.25) << "still in memory";
        std::unique_ptr<VantroMgr> page(VantroMgr::Factory(
            dir.filePath("Prices/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"), VantroMgr::ModeOpen));
        ASSERT_TRUE(page);
        EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2025, 3, 4), 7.25);
        EXPECT_NE(itemOf(market), nullptr) << "the tree is bound again";
    }
}

// The pane's configuration and edit commands run the dialog library's dialogs; their
// renames move the node's directory or page file as the label edit does.
TEST_F(PaneUI, ConfigurationDialogsRenameCountriesFoldersAndDataSetsWithTheirFiles)
{
    ZQStore_InstallImportDialogs();
    // Queues an answer that fills edits, found by their numbers as object names, and then accepts.
    // The texts are copied into the inner lambda because it runs later, when the dialog opens, and
    // the list passed in is gone by then.
    const auto fill = [&](const QList<QPair<int, QString>>& texts) {
        prompt.AnswerDialog([texts](QDialog& d) {
            for (const auto& t : texts)
                d.findChild<QLineEdit*>(QString::number(t.first))->setText(t.second);
            d.accept();
        });
    };
    const QString land = dir.filePath("Prices/Land1.Vdeskcountry");
    select(country);
    // In this dialog and the folder dialog, edit 2004 holds the name and 2000 the description, as
    // the checks on the node show.
    fill({{2004, "Land9"}, {2000, "Home market"}});
    EXPECT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::CountryConfig));
    EXPECT_EQ(country.GetName(), "Land9");
    EXPECT_EQ(country.r_Attr().SelectItem("Description").r_data().c_wstr(), "Home market");
    EXPECT_FALSE(QFileInfo::exists(land));
    // Built with the new country name, since the market's directory moved with its parent. Later
    // paths in this test build on it.
    const QString marketDir = dir.filePath("Prices/Land9.Vdeskcountry/XYZ.Vdeskmarket");
    EXPECT_TRUE(QFileInfo(marketDir).isDir());
    // The node has its new name at once, but the tree's label follows through the message loop.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return itemOf(country)->text(0) == "Land9"; }, 3000));

    // A folder renamed onto a sibling's name is refused with the folder text; the
    // directory stays and so does the dialog (the script then gives up).
    select(sub);
    // The sibling is called "ABC", so the refusal also shows that names are compared without
    // regard to case.
    fill({{2004, "abc"}});
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::FolderConfig);
    EXPECT_EQ(sub.GetName(), "Sub");
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Events()[0].GetModule(), "ZQStoreConfigFolderDlg::OnOK");
    EXPECT_EQ(errors.Events()[0].GetMessage(), "Datastore folder name already exists");
    EXPECT_TRUE(QFileInfo(marketDir + "/Sub.Vdeskfolder").isDir());
    errors.Clear();
    fill({{2004, "Sub9"}});
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::FolderConfig);
    // The same dialog with a free name goes through, and the directory changes its name together
    // with the node.
    EXPECT_EQ(sub.GetName(), "Sub9");
    EXPECT_FALSE(QFileInfo::exists(marketDir + "/Sub.Vdeskfolder"));
    EXPECT_TRUE(QFileInfo(marketDir + "/Sub9.Vdeskfolder").isDir());

    // A folder directly below a country is not renamed by the store (as in the label
    // edit): the dialog says so and stays open; its description alone is taken.
    select(sub2);
    // Both texts are given, but the refused name holds up the whole dialog. The second attempt
    // leaves the name alone and so gets its description stored.
    fill({{2004, "Sub3"}, {2000, "Loose ends"}});
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::FolderConfig);
    EXPECT_EQ(sub2.GetName(), "Sub2");
    ASSERT_EQ(errors.Count(), 1u);
    EXPECT_EQ(errors.Events()[0].GetModule(), "ZQStoreConfigFolderDlg::OnOK");
    errors.Clear();
    fill({{2000, "Loose ends"}});
    EXPECT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::FolderConfig));
    EXPECT_EQ(sub2.r_Attr().SelectItem("Description").r_data().c_wstr(), "Loose ends");

    // The data set's page file follows its new code.
    select(set);
    ASSERT_TRUE(QFileInfo(marketDir + "/ABC.VdeskOHLCvs").isFile());
    // Edit 2064 becomes the node's name and with it the name of the page file; 2066 is stored as
    // the "StockName" attribute.
    fill({{2064, "DEF"}, {2066, "Def Mining"}});
    Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::EditOHLCv);
    EXPECT_EQ(set.GetName(), "DEF");
    EXPECT_EQ(set.r_Attr().SelectItem("StockName").r_data().c_wstr(), "Def Mining");
    EXPECT_FALSE(QFileInfo::exists(marketDir + "/ABC.VdeskOHLCvs"));
    EXPECT_TRUE(QFileInfo(marketDir + "/DEF.VdeskOHLCvs").isFile());
    EXPECT_EQ(errors.Count(), 0u);

    // The saved root file and the moved page file agree on the new names.
    pane->Store().Save();
    std::unique_ptr<VantroMgr> rootFile(VantroMgr::Factory(dir.filePath("Prices/Vdeskzqs.Vdeskroot"), VantroMgr::ModeOpen));
    ASSERT_TRUE(rootFile);
    // Looked up in a freshly opened root file, so three renames at three levels (country, data set
    // and folder) must all have been written by this one save.
    EXPECT_FALSE(rootFile->GetRoot().SelectObject("Land9\\XYZ\\DEF").IsVoid());
    EXPECT_FALSE(rootFile->GetRoot().SelectObject("Land9\\XYZ\\Sub9").IsVoid());
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(marketDir + "/DEF.VdeskOHLCvs", VantroMgr::ModeOpen));
    EXPECT_TRUE(page);
}

TEST_F(PaneUI, StoreAndMarketCommandsRunTheirSettingsDialogs)
{
    ZQStore_InstallImportDialogs();
    QString caption;
    prompt.AnswerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        d.findChild<QLineEdit*>("2046")->setText("Equities");
        d.accept();
    });
    select(root);
    EXPECT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::StoreConfig));
    // The caption was read while the dialog was open and carries the store's name, so it also
    // shows which store the dialog was given.
    EXPECT_EQ(caption, "Datastore Explorer Configuration Dialog - Prices");
    // The description is kept as an attribute of "Config", which is itself an attribute of the
    // root, not on the root directly.
    const DovraField config = root.r_Attr().SelectItem("Config");
    EXPECT_EQ(config.r_Attr().SelectItem("Description").r_data().c_wstr(), "Equities");

    int pages = 0;
    prompt.AnswerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        // The page count has to be taken inside the script, as the dialog can no longer be asked
        // after the command returns.
        pages = d.findChild<QTabWidget*>("2083")->count();
        d.reject();
    });
    select(market);
    EXPECT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::MarketConfig));
    EXPECT_EQ(caption, "Datastore Country-Market Configuration Dialog - Prices");
    EXPECT_EQ(pages, 3);
    // The watchers' settings are declared in the market's "Config", also on Cancel.
    const DovraField marketConfig = market.r_Attr().SelectItem("Config");
    // Each of the three entries is expected to have five children, although the script rejected
    // the dialog.
    for (const char* item : {"BulkOHLCvEoD", "SingleOHLCvDSets", "BulkOHLCsY2Date"})
        EXPECT_EQ(marketConfig.SelectItem(item).GetCount(), 5) << item;
}

TEST_F(PaneUI, TheMergeCommandRunsTheMergeDialogOnAFolderOrDataSetWithThePanesStore)
{
    // An event set is the counter-example: the command is refused before any dialog is involved.
    select(events);
    EXPECT_FALSE(enabled(ZQStoreCmd::BulkMerge));
    for (const DovraField& node : {market, sub, set}) {
        select(node);
        ASSERT_TRUE(enabled(ZQStoreCmd::BulkMerge)) << qPrintable(node.GetName());
        ASSERT_TRUE(Vantro_ExecuteCommand(pane.get(), ZQStoreCmd::BulkMerge));
    }
    // One entry for each node in loop order, which also proves that the refused event set left no
    // entry.
    EXPECT_EQ(editors.edited, (QStringList{"Merge:XYZ", "Merge:" + sub.GetName(), "Merge:ABC"}));
    EXPECT_EQ(editors.mergeMgr, pane->Store().Mgr());
}
