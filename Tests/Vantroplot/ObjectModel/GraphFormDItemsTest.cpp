/*
 * Exercises a set that keeps two lists: item objects, found by tag, and the child nodes of a bound
 * tree node, found by name. The tests plant nodes directly, append items separately, and then
 * check both lists, since one call can treat them differently. Free tags are worked out from the
 * nodes, removal works on both lists, and recreation walks the nodes to make items. Binding a node
 * comes first; a set without one finds no nodes to work on.
 */
#include "ObjectModel/GraphAnnotationBase.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace GraphFormDItemsTest {

// A set over a detached node; items are plain GraphDItem with a tag.
class TestSet : public GraphFormDItems
{
public:
    // The node member is already built when the constructor body runs, so it can be bound here. It
    // is public so that tests can add and read children without going through the set.
    TestSet() : GraphFormDItems(QStringLiteral("Set")) { BindSetNode(node); }
    DovraField node{QStringLiteral("Set")};
};

GraphDItem* makeItem(const QString& tag)
{
    auto* item = new GraphDItem;
    item->SetTag(tag);
    return item;
}

// Names come in child order, so comparing the lists checks the order as well as what is there.
QStringList childNames(const DovraField& node)
{
    QStringList names;
    for (int i = 0; i < node.GetCount(); ++i)
        names << node.Child(i).GetName();
    return names;
}

// With 0 and 2 taken the answer is 1, not 3. Numbers are counted per prefix, so an unused prefix
// starts at 0.
TEST(GraphFormDItems, UniqueTagFillsTheFirstGap)
{
    TestSet set;
    set.node.DeclareItem(QStringLiteral("DCurveLinear[0]"));
    set.node.DeclareItem(QStringLiteral("DCurveLinear[2]"));
    EXPECT_EQ(set.GetUniqueItemTag(QStringLiteral("DCurveLinear")), QStringLiteral("DCurveLinear[1]"));
    EXPECT_EQ(set.GetUniqueItemTag(QStringLiteral("DCurvePolyn")), QStringLiteral("DCurvePolyn[0]"));
}

// Numbers run from 0 to 255. When none is left the tag is empty, which a caller must check before
// using it as a name.
TEST(GraphFormDItems, UniqueTagIsEmptyWhenAll256AreTaken)
{
    TestSet set;
    for (int i = 0; i < 256; ++i)
        set.node.DeclareItem(QStringLiteral("TLine[%1]").arg(i));
    EXPECT_TRUE(set.GetUniqueItemTag(QStringLiteral("TLine")).isEmpty());
    set.node.Delete(QStringLiteral("TLine[255]"));
    EXPECT_EQ(set.GetUniqueItemTag(QStringLiteral("TLine")), QStringLiteral("TLine[255]"));
}

TEST(GraphFormDItems, RemoveItemReleasesExactTagsAndDeletesNodesInAnyCase)
{
    TestSet set;
    set.node.DeclareItem(QStringLiteral("TLine[0]"));
    // Names differing only in case: DeclareItem would find the first, so append.
    set.node.Append(DovraField(QStringLiteral("tline[0]")));
    set.node.DeclareItem(QStringLiteral("TLine[1]"));
    set.AppendItem(makeItem(QStringLiteral("TLine[0]")));
    set.AppendItem(makeItem(QStringLiteral("tline[0]")));
    set.AppendItem(makeItem(QStringLiteral("TLine[1]")));
    // The focus is put on the item about to be removed; it must become null rather than point at a
    // released item.
    set.SetFocusItem(set.GetItem(0));

    // The result counts nodes, not items: both spellings of the node go, but only the item with
    // the exact tag. That leaves two items over one node, which is why "*" below returns 1 while
    // it empties both lists.
    EXPECT_EQ(set.RemoveItem(QStringLiteral("TLine[0]")), 2);
    EXPECT_EQ(childNames(set.node), QStringList{QStringLiteral("TLine[1]")});
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetItem(0)->GetTag(), QStringLiteral("tline[0]"));
    EXPECT_EQ(set.GetFocusItem(), nullptr);
    EXPECT_EQ(set.SelectItem(QStringLiteral("TLine[1]")), set.GetItem(1));
    EXPECT_EQ(set.SelectItem(QStringLiteral("tline[1]")), nullptr);

    EXPECT_EQ(set.RemoveItem(QStringLiteral("Missing[0]")), 0);
    EXPECT_EQ(set.RemoveItem(QStringLiteral("*")), 1);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.node.GetCount(), 0);
}

// Deleting drop1 at index 1 moves drop2 into its place, so a walk that stepped on regardless would
// miss drop2. The visited list proves that each child is seen once, in the original order.
TEST(GraphFormDItems, RecreationVisitsEachChildOnceAcrossDeletions)
{
    TestSet set;
    for (const char* name : {"keep0", "drop1", "drop2", "keep3", "skip4", "drop5"})
        set.node.DeclareItem(QString::fromLatin1(name));
    QStringList visited;
    const int appended = set.RecreateItems([&](const DovraField& child) {
        const QString name = child.GetName();
        visited << name;
        // Item and dropNode are independent: "skip4" sets neither, so its node stays and no item
        // is appended.
        GraphFormDItems::SRecreated made;
        if (name.startsWith(QLatin1String("keep")))
            made.item = makeItem(name);
        made.dropNode = name.startsWith(QLatin1String("drop"));
        return made;
    });
    EXPECT_EQ(appended, 2);
    EXPECT_EQ(visited, (QStringList{"keep0", "drop1", "drop2", "keep3", "skip4", "drop5"}));
    EXPECT_EQ(childNames(set.node), (QStringList{"keep0", "keep3", "skip4"}));
    ASSERT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.GetItem(1)->GetTag(), QStringLiteral("keep3"));
}

TEST(GraphFormDItems, UnboundSetHasNoNodesToWalk)
{
    // The plain base class is used because TestSet binds a node in its constructor.
    GraphFormDItems set(QStringLiteral("Set"));
    EXPECT_EQ(set.GetUniqueItemTag(QStringLiteral("Tag")), QStringLiteral("Tag[0]"));
    EXPECT_EQ(set.RemoveItem(QStringLiteral("*")), 0);
    EXPECT_EQ(set.RecreateItems([](const DovraField&) { return GraphFormDItems::SRecreated{}; }), 0);
}

} // namespace GraphFormDItemsTest
