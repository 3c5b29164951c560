// What the pane base does for kinds that bring no user interface of their own:
// the folder properties of command 32788 (also on a click), the context menu
// with its "Root(0)" and "Miscellaneous(5)" popups, the double-click's bold
// mark, F2 as the Rename command, and a kind's own binding of a common id
// taking over from the base.
#include "PaneFixture.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiPump.h"
#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

using namespace PaneTest;

namespace PaneDefaultsTest_detail {

// Checks the base pane's behaviour through its tree, its command routing and a properties window
// that stands as the default one. SetUp restores a store, gives it one folder and one other item,
// and waits until the tree shows them. The tests then send Qt mouse, menu and key events to the
// tree, or run commands on the pane, and look at the selection, the properties rows or the last
// popup. The window must be visible and the tree expanded before events are aimed at items, since
// positions come from the items' rectangles.
class PaneDefaults : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        CQelpropertiesWnd::SetDefaultWnd(&props);
        AddEntry(kStore, MakeStore(QStringLiteral("Desk.fake")));
        panes->RefreshWorkspace();
        pane = PanesOf(kStore).value(0);
        ASSERT_TRUE(pane && pane->GetVantroMgr());
        tree = pane->TreeCtrl();
        DovraField root = pane->GetVantroMgr()->GetRoot();
        folder = root.r_Desc().PushBack(QStringLiteral("Bonds"));
        // The "$Folder" attribute is what makes this item a folder for the pane. The other item
        // carries "$Note" instead and serves as the counterexample in the tests below.
        folder.r_Attr().DeclareItem(QStringLiteral("$Folder"));
        plain = root.r_Desc().PushBack(QStringLiteral("Note"));
        plain.r_Attr().DeclareItem(QStringLiteral("$Note"));
        // The two children were added straight to the root field, so the insert is announced by
        // hand and the tree's item awaited before a test looks it up.
        pane->GetVantroMgr()->TriggerINSERT(root);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return tree->FindItem(folder.GetQelpos()) != nullptr; }, 2000));
        // An item below a collapsed parent has no visible rectangle, and its centre would then be
        // no usable place for a click.
        tree->expandAll();
        frame->resize(600, 600);
        frame->show();
        Pump();
    }
    void TearDown() override
    {
        // The default window is cleared while the pane still exists, because props is a member of
        // this fixture and a pointer left behind would outlive it.
        CQelpropertiesWnd::SetDefaultWnd(nullptr);
        PaneFixture::TearDown();
    }
    QTreeWidgetItem* itemOf(const DovraField& node) const { return tree->FindItem(node.GetQelpos()); }
    QPoint centre(QTreeWidgetItem* item) const { return tree->visualItemRect(item).center(); }
    // Sends a press, or the double-click given as type, and then a release at the same spot. The
    // events go to the viewport because visualItemRect counts in viewport coordinates.
    void click(QTreeWidgetItem* item, QEvent::Type type = QEvent::MouseButtonPress)
    {
        const QPoint at = centre(item);
        QMouseEvent press(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &release);
    }
    QMenu* rightClick(QTreeWidgetItem* item)
    {
        const QPoint at = centre(item);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &e);
        // This is the pane's last popup, whichever event made it. If the right click opened
        // nothing, the caller would get the earlier menu again.
        return pane->LastPopup();
    }

    CQelpropertiesWnd props;
    CWSExplorerView* pane = nullptr;
    CVantroTreeCtrl* tree = nullptr;
    DovraField folder, plain;
};

} // namespace PaneDefaultsTest_detail

using PaneDefaultsTest_detail::PaneDefaults;

TEST_F(PaneDefaults, PropertiesShowAFolderOnceAndNothingForOtherItems)
{
    ASSERT_TRUE(tree->SelectItem(itemOf(folder)));
    EXPECT_TRUE(Vantro_UpdateCommand(pane, ID_WSPANE_PROPERTIES).IsEnabled());
    ASSERT_TRUE(Vantro_ExecuteCommand(pane, ID_WSPANE_PROPERTIES));
    // The owner tells which pane filled the window. It is still null when nothing has been shown,
    // which the click test uses for the item that is no folder.
    EXPECT_EQ(props.GetPropListOwner(), pane);
    CMFCPropertyGridProperty* heading = props.FindRow(QStringLiteral("Dataspace Folder"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetDescription(), QStringLiteral("Personnel data space folder properties"));
    CMFCPropertyGridProperty* name = props.FindRow(QStringLiteral("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->GetValueText(), QStringLiteral("Bonds"));
    EXPECT_EQ(name->GetDescription(), QStringLiteral("Name assigned to data space folder in the explorer tree"));
    // Shown already for this folder: not started again.
    EXPECT_FALSE(pane->ShowFolderProperties(itemOf(folder)));
    // Not a folder: the window keeps what it shows.
    EXPECT_FALSE(pane->ShowFolderProperties(itemOf(plain)));
    EXPECT_FALSE(pane->ShowFolderProperties(tree->GetRootItem()));
    EXPECT_NE(props.FindRow(QStringLiteral("Dataspace Folder")), nullptr);
}

TEST_F(PaneDefaults, AClickSelectsAndShowsAFoldersProperties)
{
    click(itemOf(plain));
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(plain));
    EXPECT_EQ(props.GetPropListOwner(), nullptr);
    click(itemOf(folder));
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(folder));
    EXPECT_EQ(props.GetPropListOwner(), pane);
    ASSERT_NE(props.FindRow(QStringLiteral("Name")), nullptr);
    EXPECT_EQ(props.FindRow(QStringLiteral("Name"))->GetValueText(), QStringLiteral("Bonds"));
}

TEST_F(PaneDefaults, ContextMenuIsRootOnTheRootAndMiscellaneousElsewhere)
{
    QMenu* popup = rightClick(tree->GetRootItem());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("Root(0)"));
    EXPECT_EQ(tree->GetSelectedItem(), tree->GetRootItem());
    popup = rightClick(itemOf(plain));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("Miscellaneous(5)"));
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(plain));
    // The update pass ran: Remove is for folders only.
    QAction* remove = VantroMenu_FindCommand(popup, ID_WSPANE_REMOVEFOLDER);
    ASSERT_NE(remove, nullptr);
    EXPECT_FALSE(remove->isEnabled());
    popup = rightClick(itemOf(folder));
    EXPECT_TRUE(VantroMenu_FindCommand(popup, ID_WSPANE_REMOVEFOLDER)->isEnabled());
    // From the keyboard nothing is shown.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(3, 3));
    QApplication::sendEvent(tree, &key);
    // The pointer is the one the last right click returned, so an unchanged value shows that the
    // key event made no new menu.
    EXPECT_EQ(pane->LastPopup(), popup);
}

TEST_F(PaneDefaults, DoubleClickBoldsTheSelectedStoreItem)
{
    EXPECT_EQ(tree->GetBoldItem(), nullptr);
    // The bold mark goes to the selected item, so a plain click selects it before the double-click
    // arrives.
    click(itemOf(plain));
    click(itemOf(plain), QEvent::MouseButtonDblClick);
    EXPECT_EQ(tree->GetBoldItem(), itemOf(plain));
}

TEST_F(PaneDefaults, F2PostsRenameAndAKindsOwnBindingTakesOver)
{
    ASSERT_TRUE(tree->SelectItem(itemOf(folder)));
    tree->setFocus();
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(tree, &f2);
    // sendEvent returns after the key has been handled. A label already in editing here would mean
    // that Rename ran inside the key handler instead of through the message queue.
    EXPECT_FALSE(tree->IsEditingLabel()) << "posted, not run at once";
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return tree->IsEditingLabel(); }, 2000));
    // Closes the label editor that F2 opened, so the next Rename starts without one.
    tree->closePersistentEditor(itemOf(folder));

    int own = 0;
    // Binds the id a second time, on the pane's own map. A count of exactly one shows that this
    // binding is found and runs once for one command.
    pane->CommandMap().On(ID_WSPANE_RENAME, [&] { ++own; });
    ASSERT_TRUE(Vantro_ExecuteCommand(pane, ID_WSPANE_RENAME));
    EXPECT_EQ(own, 1);
    // Ids the base does not know stay unhandled.
    EXPECT_FALSE(pane->HasCommand(12345));
    EXPECT_FALSE(Vantro_UpdateCommand(pane, 12345).IsEnabled());
}
