// The store tree view: what it shows of a store and how it follows the store's
// triggers.
#include "CVantroTreeCtrl.h"

#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrouiControls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace TreeCtrlTest_detail {

// The loop tests item before it asks for the child count, so a null item yields an empty list.
// Texts come in view order, which lets the tests check sorting as well as content.
QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

// A node's kind is the presence of an attribute with that name; the 0 stored in it plays no part
// in these tests. The item is returned so that callers can build the next level below it.
DovraField addKind(const DovraField& parent, const QString& name, const QString& kind)
{
    DovraField item = parent.r_Desc().PushBack(name, DovraData(0));
    item.r_Attr().DeclareItem(kind, DovraData(0));
    return item;
}

// A small product store: a country with a market holding two data sets and a
// plain settings item that the view must not show.
class StoreTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        mgr.reset(VantroMgr::Factory(dir.filePath("Tree.Vdeskpds"), VantroMgr::ModeCreate));
        ASSERT_NE(mgr, nullptr);
        root = mgr->GetRoot();
        root.r_Attr().DeclareItem("$Root", DovraData(0));
        country = addKind(root, "Sweden", "$Country");
        market = addKind(country, "OMX", "$Folder");
        dsA = addKind(market, "ABB", "$DataSet");
        dsB = addKind(market, "SEB", "$DataSet");
        // A child without a kind marker below a node that is shown, so the filter is tested at
        // this depth too.
        dsA.r_Desc().PushBack("Bars", DovraData(QByteArray(44, '\0'), DovraType_Bars));
        root.r_Desc().PushBack("Config", DovraData(1));
        // The filters must be in place before Connect, which builds the view's items from the
        // store.
        tree.GetListVantroFilters() << "$Folder" << "$DataSet" << "$Country";
        ASSERT_TRUE(tree.Connect(mgr.get(), root.GetQelpos(), nullptr, 0, 0));
    }

    void TearDown() override
    {
        // Cuts the tree off from the store while the manager still exists.
        tree.RecyleThisObject();
    }

    bool pumpUntil(const std::function<bool()>& pred) { return VantroTest::PumpUntil(pred, 3000); }

    // Members are destroyed from the last to the first: the tree goes before the fields and the
    // manager, and the directory goes last, when the manager that uses a file in it is gone.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr;
    DovraField root, country, market, dsA, dsB;
    CVantroTreeCtrl tree;
};

} // namespace TreeCtrlTest_detail

using TreeCtrlTest_detail::StoreTree;
using TreeCtrlTest_detail::addKind;
using TreeCtrlTest_detail::childTexts;

// Positions lead from a node to its item and back, and the path is the chain of names from the
// root joined by backslashes. Nodes without one of the three filtered kinds have no item.
TEST_F(StoreTree, ShowsOnlyFilteredKindsWithPositionsAndPaths)
{
    QTreeWidgetItem* top = tree.GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), root.GetName());
    EXPECT_EQ(childTexts(top), QStringList({"Sweden"}));              // "Config" carries no kind
    QTreeWidgetItem* m = tree.FindItem(market.GetQelpos());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(childTexts(m), QStringList({"ABB", "SEB"}));
    QTreeWidgetItem* a = tree.FindItem(dsA.GetQelpos());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->childCount(), 0);                                     // bars are not shown
    EXPECT_EQ(tree.GetItemQelpos(a), dsA.GetQelpos());
    EXPECT_EQ(tree.GetItemItem(a), dsA);
    EXPECT_EQ(tree.GetItemPath(a), root.GetName() + "\\Sweden\\OMX\\ABB");
    EXPECT_TRUE(tree.SelectItem(a));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(tree.GetSelectedPath(), root.GetName() + "\\Sweden\\OMX\\ABB");
}

// With no filter set, any kind marker is enough. "$ShadeSet" is not among the fixture's filters,
// yet "Shades" appears in this second view, which is bound to the market instead of the root.
TEST_F(StoreTree, EmptyFilterShowsAnyKindMarker)
{
    CVantroTreeCtrl plain;
    addKind(market, "Shades", "$ShadeSet");
    ASSERT_TRUE(plain.Connect(mgr.get(), market.GetQelpos(), nullptr));
    EXPECT_EQ(plain.GetRootItem()->text(0), QString("OMX"));
    EXPECT_EQ(childTexts(plain.GetRootItem()), QStringList({"ABB", "SEB", "Shades"}));
    plain.RecyleThisObject();
}

// Two ways of ending up unconnected: a position the store does not know is an error and returns
// false, while a null store is a valid request for an empty view and returns true.
TEST_F(StoreTree, ConnectRefusesUnknownPositionAndAcceptsNoStore)
{
    CVantroTreeCtrl other;
    EXPECT_FALSE(other.Connect(mgr.get(), 0x7FFFFFF0u, nullptr));
    EXPECT_FALSE(other.IsConnected());
    EXPECT_EQ(other.topLevelItemCount(), 0);
    EXPECT_TRUE(other.Connect(nullptr, 0, nullptr));
    EXPECT_FALSE(other.IsConnected());
}

TEST_F(StoreTree, FollowsInsertUpdateAndDelete)
{
    QTreeWidgetItem* marketItem = tree.FindItem(market.GetQelpos());
    QTreeWidgetItem* abbItem = tree.FindItem(dsA.GetQelpos());

    // Insert: a new data set and a new plain item under the market.
    DovraField dsC = addKind(market, "VOLV", "$DataSet");
    market.r_Desc().PushBack("Notes", DovraData("text"));
    // One trigger on the parent covers whatever was added below it. "VOLV" gets an item, and
    // "Notes" stays out because it has no kind.
    mgr->TriggerINSERT(market);
    ASSERT_TRUE(pumpUntil([&] { return tree.FindItem(dsC.GetQelpos()) != nullptr; }));
    EXPECT_EQ(childTexts(marketItem), QStringList({"ABB", "SEB", "VOLV"}));
    // Items of nodes that stayed are the same items.
    EXPECT_EQ(tree.FindItem(market.GetQelpos()), marketItem);
    EXPECT_EQ(tree.FindItem(dsA.GetQelpos()), abbItem);

    // Update: a rename shows.
    dsB.r_name().c_name("SEB-A");
    mgr->TriggerUPDATE(dsB);
    ASSERT_TRUE(pumpUntil([&] { return childTexts(marketItem).contains("SEB-A"); }));
    EXPECT_EQ(childTexts(marketItem), QStringList({"ABB", "SEB-A", "VOLV"}));

    // Delete: announced before the node is dropped.
    tree.SetBoldItem(abbItem);
    // The position is kept because the node is dropped before the view handles the trigger, and
    // dsA could not be asked for it then.
    const Qelpos abbPos = dsA.GetQelpos();
    mgr->TriggerDELETE(dsA);
    dsA.Drop();
    ASSERT_TRUE(pumpUntil([&] { return tree.FindItem(abbPos) == nullptr; }));
    EXPECT_EQ(childTexts(marketItem), QStringList({"SEB-A", "VOLV"}));
    // The bold mark is a pointer to an item, so it has to be cleared when that item is deleted.
    EXPECT_EQ(tree.GetBoldItem(), nullptr);   // the bold mark left with its item
}

TEST_F(StoreTree, InsertAnnouncedOnTheNewItemItself)
{
    DovraField m2 = addKind(country, "NGM", "$Folder");
    DovraField ds = addKind(m2, "XACT", "$DataSet");
    // The view has to find the shown parent of m2 itself, and it must also bring in the data set
    // that already hangs below the new node.
    mgr->TriggerINSERT(m2);   // the new node, not its parent
    ASSERT_TRUE(pumpUntil([&] { return tree.FindItem(ds.GetQelpos()) != nullptr; }));
    EXPECT_EQ(childTexts(tree.FindItem(country.GetQelpos())), QStringList({"OMX", "NGM"}));
    EXPECT_EQ(tree.FindItem(ds.GetQelpos())->parent(), tree.FindItem(m2.GetQelpos()));
    // A node outside the bound part of the store changes nothing.
    CVantroTreeCtrl partial;
    ASSERT_TRUE(partial.Connect(mgr.get(), market.GetQelpos(), nullptr));
    // Called directly, with the manager passed in lParam as a trigger delivers it. "NGM" is a
    // sibling of the market this view is bound to, so the answer is 0 for not handled.
    EXPECT_EQ(partial.OnVantroTrigINSERT(m2.GetQelpos(), reinterpret_cast<LPARAM>(mgr.get())), 0);
    partial.RecyleThisObject();
}

// An update of a parent compares its children with the store: order, removals and kinds are all
// brought into line.
TEST_F(StoreTree, UpdateOfParentFollowsReorderAndRemovals)
{
    QTreeWidgetItem* marketItem = tree.FindItem(market.GetQelpos());
    QTreeWidgetItem* sebItem = tree.FindItem(dsB.GetQelpos());
    ASSERT_TRUE(Dovra_Swap(dsA, dsB));
    mgr->TriggerUPDATE(market);
    ASSERT_TRUE(pumpUntil([&] { return childTexts(marketItem) == QStringList({"SEB", "ABB"}); }));
    // The item was moved and not rebuilt, so pointers to it stay good across a reorder.
    EXPECT_EQ(marketItem->child(0), sebItem);

    // A node dropped without its own announcement goes when its parent is refreshed.
    const Qelpos sebPos = dsB.GetQelpos();
    dsB.Drop();
    mgr->TriggerUPDATE(market);
    ASSERT_TRUE(pumpUntil([&] { return tree.FindItem(sebPos) == nullptr; }));
    EXPECT_EQ(childTexts(marketItem), QStringList({"ABB"}));

    // A node that loses its kind leaves the view on its own update.
    dsA.r_Attr().Delete("$DataSet");
    mgr->TriggerUPDATE(dsA);
    // "SEB" is already gone, so the market is empty once "ABB" has lost its kind.
    ASSERT_TRUE(pumpUntil([&] { return marketItem->childCount() == 0; }));
}

TEST_F(StoreTree, TriggerRaisedOnWorkerThreadArrivesOnUiThread)
{
    DovraField dsC = addKind(market, "ERIC", "$DataSet");
    // The UI thread is blocked in join while the worker raises the trigger. The trigger must
    // therefore be queued; if it waited for the UI thread, both would hang.
    std::thread worker([&] { mgr->TriggerINSERT(market.GetQelpos()); });
    worker.join();
    ASSERT_TRUE(pumpUntil([&] { return tree.FindItem(dsC.GetQelpos()) != nullptr; }));
    EXPECT_EQ(tree.FindItem(dsC.GetQelpos())->parent(), tree.FindItem(market.GetQelpos()));
}

// The handlers are called directly here, so result and effect can be checked without pumping: 1
// means handled, 0 ignored.
TEST_F(StoreTree, IgnoresTriggersOfAnotherStoreAndAfterRecycle)
{
    std::unique_ptr<VantroMgr> other(VantroMgr::Factory(dir.filePath("Other.Vdeskpds"), VantroMgr::ModeCreate));
    ASSERT_NE(other, nullptr);
    addKind(market, "NEW", "$DataSet");
    // The position exists in this store but the manager in lParam is another one, so the new node
    // stays unseen and the count remains 2. The same call with the right manager brings it to 3.
    EXPECT_EQ(tree.OnVantroTrigINSERT(market.GetQelpos(), reinterpret_cast<LPARAM>(other.get())), 0);
    EXPECT_EQ(tree.FindItem(market.GetQelpos())->childCount(), 2);
    EXPECT_EQ(tree.OnVantroTrigINSERT(market.GetQelpos(), reinterpret_cast<LPARAM>(mgr.get())), 1);
    EXPECT_EQ(tree.FindItem(market.GetQelpos())->childCount(), 3);

    tree.RecyleThisObject();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.GetVantroMgr(), nullptr);
    // After recycling the view has no manager left to compare with, so even its former store is
    // ignored.
    EXPECT_EQ(tree.OnVantroTrigINSERT(market.GetQelpos(), reinterpret_cast<LPARAM>(mgr.get())), 0);
}

// The connected node is the root of the view, so its deletion leaves nothing to show and ends the
// connection as well.
TEST_F(StoreTree, DeletingTheConnectedNodeEmptiesTheView)
{
    EXPECT_EQ(tree.OnVantroTrigDELETE(root.GetQelpos(), reinterpret_cast<LPARAM>(mgr.get())), 1);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_FALSE(tree.IsConnected());
}

namespace TreeCtrlTest_detail {
// A pane that receives the triggers and hands them to its tree.
class NotifyPane : public QObject
{
public:
    // The pane keeps a plain pointer and does not own the tree. The test below declares the view
    // first, so the pane is destroyed before it.
    explicit NotifyPane(CVantroTreeCtrl* tree) : m_tree(tree) {}
    bool event(QEvent* e) override
    {
        // The tree says whether the event was a trigger meant for it. If not, the event goes on to
        // QObject as usual.
        if (m_tree->HandleTriggerEvent(e)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
    int handled = 0;

private:
    CVantroTreeCtrl* m_tree;
};
} // namespace TreeCtrlTest_detail

// The third argument of Connect names the receiver of the triggers. The view then changes only
// through the pane that hands them on, which handled counts.
TEST_F(StoreTree, SeparateNotifyWindowForwardsTriggers)
{
    CVantroTreeCtrl view;
    TreeCtrlTest_detail::NotifyPane pane(&view);
    ASSERT_TRUE(view.Connect(mgr.get(), country.GetQelpos(), &pane));
    DovraField m2 = addKind(country, "NGM", "$Folder");
    mgr->TriggerINSERT(country);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return view.FindItem(m2.GetQelpos()) != nullptr; }, 3000));
    EXPECT_GE(pane.handled, 1);
    view.RecyleThisObject();
    // Dropped: a later trigger reaches neither the pane nor the view.
    const int before = pane.handled;
    mgr->TriggerINSERT(country);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.handled, before);
}

TEST_F(StoreTree, LabelEditsAreDecidedByTheProcedure)
{
    QTreeWidgetItem* item = tree.FindItem(dsA.GetQelpos());
    // Without a procedure every edit is refused.
    EXPECT_FALSE(tree.EndLabelEdit(item, "XYZ"));
    EXPECT_EQ(item->text(0), QString("ABB"));

    QString asked;
    // The procedure decides and also renames the node in the store; the view changes the item's
    // text when it gets true back.
    tree.SetEndLabelEditProc([&](QTreeWidgetItem* it, const QString& text) {
        asked = text;
        if (text.contains('/'))
            return false;
        tree.GetItemItem(it).r_name().c_name(text);
        return true;
    });
    EXPECT_FALSE(tree.EndLabelEdit(item, "A/B"));
    EXPECT_EQ(item->text(0), QString("ABB"));
    EXPECT_FALSE(tree.EndLabelEdit(item, ""));   // an empty text changes nothing and asks nobody
    // The last text asked about is still "A/B", which proves that the empty text did not reach the
    // procedure.
    EXPECT_EQ(asked, QString("A/B"));
    EXPECT_TRUE(tree.EndLabelEdit(item, "ABB-B"));
    EXPECT_EQ(item->text(0), QString("ABB-B"));
    EXPECT_EQ(dsA.GetName(), QString("ABB-B"));
}

// At most one item is bold, so marking another takes the mark from the first, and null clears it.
// The cut mark is a foreground colour set on the item; taking it back removes the colour entry
// altogether.
TEST_F(StoreTree, BoldAndCutMarks)
{
    QTreeWidgetItem* a = tree.FindItem(dsA.GetQelpos());
    QTreeWidgetItem* b = tree.FindItem(dsB.GetQelpos());
    tree.SetBoldItem(a);
    EXPECT_TRUE(CTreeCtrl_IsBoldItem(a));
    tree.SetBoldItem(b);
    EXPECT_FALSE(CTreeCtrl_IsBoldItem(a));
    EXPECT_TRUE(CTreeCtrl_IsBoldItem(b));
    tree.SetBoldItem(nullptr);
    EXPECT_FALSE(CTreeCtrl_IsBoldItem(b));
    EXPECT_EQ(tree.GetBoldItem(), nullptr);

    tree.SelectCutItem(a);
    EXPECT_EQ(tree.GetCutItem(), a);
    EXPECT_TRUE(a->data(0, Qt::ForegroundRole).isValid());
    tree.SelectCutItem(nullptr);
    EXPECT_FALSE(a->data(0, Qt::ForegroundRole).isValid());
}

TEST_F(StoreTree, SafeBoldItemGivesTheMarkBack)
{
    QTreeWidgetItem* a = tree.FindItem(dsA.GetQelpos());
    QTreeWidgetItem* b = tree.FindItem(dsB.GetQelpos());
    tree.SetBoldItem(a);
    {
        // The guard remembers the bold item on construction and gives the mark back when the block
        // ends.
        CVantroTreeCtrl::SafeBoldItem guard(&tree, b);
        EXPECT_EQ(tree.GetBoldItem(), b);
        EXPECT_FALSE(CTreeCtrl_IsBoldItem(a));
    }
    EXPECT_EQ(tree.GetBoldItem(), a);
    EXPECT_TRUE(CTreeCtrl_IsBoldItem(a));
    EXPECT_FALSE(CTreeCtrl_IsBoldItem(b));

    // The item that had the mark went away meanwhile: nothing is bold afterwards.
    {
        CVantroTreeCtrl::SafeBoldItem guard(&tree, b);
        // The remembered item is deleted while the guard is alive. On leaving the block the guard
        // must not touch it, and it must still take the mark off b.
        EXPECT_EQ(tree.OnVantroTrigDELETE(dsA.GetQelpos(), reinterpret_cast<LPARAM>(mgr.get())), 1);
    }
    EXPECT_EQ(tree.GetBoldItem(), nullptr);
    EXPECT_FALSE(CTreeCtrl_IsBoldItem(b));
}

TEST_F(StoreTree, CursorItemIsTheItemUnderTheLastPress)
{
    tree.resize(300, 300);
    tree.show();
    // Items under a closed parent have no rectangle, so the tree is shown, expanded and laid out
    // before the position is read.
    tree.expandAll();
    QCoreApplication::processEvents();
    QTreeWidgetItem* b = tree.FindItem(dsB.GetQelpos());
    const QPoint at = tree.visualItemRect(b).center();
    ASSERT_FALSE(tree.visualItemRect(b).isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), tree.viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Item views take mouse events through their viewport, so the press is sent there with
    // viewport coordinates.
    QApplication::sendEvent(tree.viewport(), &press);
    EXPECT_EQ(tree.GetCursorItem(), b);
    tree.hide();
}

TEST_F(StoreTree, ImagesFollowTheProcedureAndExpansion)
{
    QPixmap red(8, 8), blue(8, 8), green(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    green.fill(Qt::green);
    // The procedure answers with an index into this list: 0 is red, 1 blue and 2 green. The
    // default image for -1 is the first one, so the data set comes out red.
    tree.SetImageList({QIcon(red), QIcon(blue), QIcon(green)});
    tree.SetImageProc([](const DovraField& node, bool expanded) {
        if (node.r_Attr().Exists("$Folder"))
            return expanded ? 2 : 1;
        return -1;   // the default image
    });
    QTreeWidgetItem* m = tree.FindItem(market.GetQelpos());
    // The pixmaps are filled with a single colour, so the centre pixel is enough to tell which one
    // an item carries.
    auto colourOf = [](const QTreeWidgetItem* it) { return it->icon(0).pixmap(8, 8).toImage().pixelColor(4, 4); };
    m->setExpanded(false);
    EXPECT_EQ(colourOf(m), QColor(Qt::blue));
    m->setExpanded(true);
    EXPECT_EQ(colourOf(m), QColor(Qt::green));
    EXPECT_EQ(colourOf(tree.FindItem(dsA.GetQelpos())), QColor(Qt::red));
}

// The number of tries counts the plain name too. Ten tries cover "Folder" and "Folder(0)" to
// "Folder(8)"; with all ten taken the result is empty, and an eleventh try gives "Folder(9)". One
// try tests just the plain name, and zero tries or an empty proposal give nothing.
TEST(VantroTreeCtrlUniqueItemName, FirstFreeAmongCandidates)
{
    DovraField parent("Parent");
    struct Case {
        QStringList existing;
        QString proposed;
        int tries;
        QString expected;
    };
    const QList<Case> cases = {
        {{}, "Folder", 10, "Folder"},
        {{"Folder"}, "Folder", 10, "Folder(0)"},
        {{"Folder", "Folder(0)"}, "Folder", 10, "Folder(1)"},
        {{"FOLDER", "folder(0)"}, "Folder", 10, "Folder(1)"},   // names compare ignoring case
        {{"Folder", "Folder(0)", "Folder(1)", "Folder(2)", "Folder(3)", "Folder(4)", "Folder(5)", "Folder(6)",
          "Folder(7)", "Folder(8)"}, "Folder", 10, ""},
        {{"Folder", "Folder(0)", "Folder(1)", "Folder(2)", "Folder(3)", "Folder(4)", "Folder(5)", "Folder(6)",
          "Folder(7)", "Folder(8)"}, "Folder", 11, "Folder(9)"},
        {{"Chart"}, "Chart", 1, ""},
        {{}, "", 10, ""},
        {{}, "Chart", 0, ""},
    };
    for (const Case& c : cases) {
        // The parent is shared by all cases, so the names of the previous case must go first.
        parent.Truncate();
        for (const QString& n : c.existing)
            parent.r_Desc().PushBack(n, DovraData(0));
        EXPECT_EQ(VantroTreeCtrl_UniqueItemName(parent, c.proposed, c.tries), c.expected)
            << c.proposed.toStdString() << " with " << c.existing.join(",").toStdString();
        // The starting text shows that the output is overwritten on failure as well, where it must
        // come back empty.
        QString out = "stale";
        EXPECT_EQ(VantroTreeCtrl_UniqueItemName(out, parent, c.proposed, c.tries), !c.expected.isEmpty());
        EXPECT_EQ(out, c.expected);
    }
    // A default-constructed field has no node to search under, and the answer is empty although
    // "X" itself would be free.
    EXPECT_EQ(VantroTreeCtrl_UniqueItemName(DovraField(), "X", 10), QString());
}
