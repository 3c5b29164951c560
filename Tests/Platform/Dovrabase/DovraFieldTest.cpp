// Items, item lists, cursors, the walker, migrations and paths.
#include "DovraField.h"
#include "DovraNodeImpl.h"
#include "Qelpevent.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace DovraFieldTest_detail {

// Names of the children of a field, in order.
QStringList ChildNames(const DovraField& f)
{
    QStringList names;
    for (int i = 0; i < f.GetCount(); ++i)
        names << f.Child(i).GetName();
    return names;
}

// The attribute counterpart of ChildNames: it keeps list order and repeated names, so comparing
// the result checks the order as well as the content.
QStringList AttrNames(const DovraField& f)
{
    QStringList names;
    for (int i = 0; i < f.r_Attr().Count(); ++i)
        names << f.r_Attr().Item(i).GetName();
    return names;
}

} // namespace DovraFieldTest_detail

using DovraFieldTest_detail::AttrNames;
using DovraFieldTest_detail::ChildNames;

// Root
//   @$Country
//   Land1 = "L"   @$Market
//     Mining  @$Folder
//       ABC = 1
//     XYZ = 2
//   Land2
class DovraTreeFixture : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so a test may rename, drop or overwrite items
    // freely. The $ names are attributes without a value; the tests use them only as marks to
    // search for or to steer the walker.
    void SetUp() override
    {
        root = DovraField(QStringLiteral("Root"));
        root.r_Attr().DeclareItem("$Country");
        land1 = root.DeclareItem("Land1", DovraData("L"));
        land1.r_Attr().DeclareItem("$Market");
        mining = land1.DeclareItem("Mining");
        mining.r_Attr().DeclareItem("$Folder");
        abc = mining.DeclareItem("ABC", 1);
        xyz = land1.DeclareItem("XYZ", 2);
        land2 = root.DeclareItem("Land2");
    }
    // These are handles to the stored items, not copies: a write through abc shows in root's tree,
    // and a held item outlives its removal from that tree.
    DovraField root, land1, mining, abc, xyz, land2;
};

// A default-constructed field refers to no item. Lookups and even DeclareItem on it answer another
// void field, and counts and positions answer zero, so a chain of calls needs no check at each
// step.
TEST(DovraField, VoidAndDetachedItems)
{
    DovraField v;
    EXPECT_TRUE(v.IsVoid());
    EXPECT_FALSE(v.r_Object());
    EXPECT_TRUE(v.r_Object().IsVoid());
    EXPECT_TRUE(v.SelectItem("x").IsVoid());
    EXPECT_TRUE(v.DeclareItem("x").IsVoid());
    EXPECT_EQ(v.GetCount(), 0);
    EXPECT_EQ(v.GetQelpos(), 0u);

    DovraField f(QStringLiteral("Item"), DovraData(4));
    EXPECT_TRUE(bool(f.r_Object()));
    EXPECT_FALSE(f.HasParent());
    EXPECT_EQ(f.GetName(), QStringLiteral("Item"));
    EXPECT_EQ(f.r_data().c_int(), 4);
}

TEST(DovraField, DeclareItemKeepsOrOverwrites)
{
    DovraField root(QStringLiteral("R"));
    DovraField a = root.DeclareItem("Period", 14);
    EXPECT_EQ(a.r_data().c_int(), 14);

    DovraField again = root.DeclareItem("Period", 20, 0);   // keeps the stored 14
    // Equality of fields means the same item, not the same content: the second declaration
    // returned the stored item instead of making a new one.
    EXPECT_EQ(again, a);
    EXPECT_EQ(again.r_data().c_int(), 14);

    root.DeclareItem("period", 30, 1);                       // overwrites, name ignoring case
    EXPECT_EQ(a.r_data().c_int(), 30);
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(a.GetName(), QStringLiteral("Period"));         // the stored spelling stays

    DovraField empty = root.DeclareItem("Globals");
    EXPECT_EQ(empty.r_data().c_type(), 0);
    EXPECT_TRUE(root.Exists("GLOBALS"));
    // The whole name has to match; case is ignored, but a mere beginning such as "Global" does not
    // find "Globals".
    EXPECT_FALSE(root.Exists("Global"));
    EXPECT_EQ(ChildNames(root), QStringList({"Period", "Globals"}));
}

TEST(DovraField, AtNameAddressesAnAttributeOfAChild)
{
    DovraField root(QStringLiteral("R"));
    root.DeclareItem("CopyrightStamp", DovraData("Me"));
    DovraField check = root.DeclareItem("CopyrightStamp@Check", 1);
    EXPECT_TRUE(check.IsAttribute());
    EXPECT_EQ(check.GetParent().GetName(), QStringLiteral("CopyrightStamp"));
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(root.SelectItem("CopyrightStamp").r_Attr().SelectItem("Check").r_data().c_int(), 1);
    EXPECT_TRUE(root.Exists("copyrightstamp@check"));
    EXPECT_EQ(root.SelectItem("CopyrightStamp@Check"), check);
    EXPECT_EQ(root.Delete("CopyrightStamp@Check"), 1);
    EXPECT_FALSE(root.Exists("CopyrightStamp@Check"));
    EXPECT_TRUE(root.Exists("CopyrightStamp"));
}

TEST(DovraField, AttributesAreFullItems)
{
    DovraField node(QStringLiteral("Legend"));
    DovraField globals = node.r_Attr().DeclareItem("Globals");
    globals.DeclareItem("Font", DovraData("Sans"));
    EXPECT_TRUE(node.r_Attr().Exists("globals"));
    EXPECT_FALSE(node.Exists("Globals"));       // not a child
    EXPECT_EQ(node.r_Attr().SelectItem("Globals").SelectItem("Font").r_data().c_wstr(), QStringLiteral("Sans"));
    EXPECT_EQ(node.r_Attr().Count(), 1);
    // Truncate detaches the attributes without destroying those that are still held. The globals
    // handle keeps its item alive, together with the Font child below it.
    node.r_Attr().Truncate();
    EXPECT_EQ(node.r_Attr().Count(), 0);
    EXPECT_FALSE(globals.HasParent());           // removed, still held here
    EXPECT_EQ(globals.GetCount(), 1);
}

TEST_F(DovraTreeFixture, PathsAndSelectObject)
{
    // A path starts with the root's own name, puts a backslash before each child and an @ before
    // an attribute.
    EXPECT_EQ(Dovra_GetPath(abc), QStringLiteral("Root\\Land1\\Mining\\ABC"));
    EXPECT_EQ(Dovra_GetPath(root), QStringLiteral("Root"));
    EXPECT_EQ(Dovra_GetPath(root.r_Attr().SelectItem("$Country")), QStringLiteral("Root@$Country"));
    EXPECT_EQ(Dovra_GetPath(mining.r_Attr().SelectItem("$Folder")), QStringLiteral("Root\\Land1\\Mining@$Folder"));
    // The root's name ends at the first separator of either kind, the backslash here and the @ in
    // the next check.
    EXPECT_EQ(Dovra_GetRootname(QStringLiteral("Root\\Land1\\XYZ")), QStringLiteral("Root"));
    EXPECT_EQ(Dovra_GetRootname(QStringLiteral("Exch@$ZQStore")), QStringLiteral("Exch"));

    // Each case resolves a path from a given item. A void result is wanted where a step finds
    // nothing: Nope is no child of Land1, and XYZ has no children to hold Deeper.
    struct Case { QString path; DovraField from; DovraField want; };
    const Case cases[] = {
        {"Root\\Land1\\Mining\\ABC", root, abc},     // full path from the root
        {"root/land1/mining/abc", root, abc},        // any case, either separator
        {"Land1\\XYZ", root, xyz},                   // relative to the root
        {"Mining\\ABC", land1, abc},                 // relative to an item
        {"Root", root, root},
        {"Land1\\Mining@$Folder", root, mining.r_Attr().SelectItem("$Folder")},
        {"Root@$Country", root, root.r_Attr().SelectItem("$Country")},
        {"Land1\\Nope", root, DovraField()},
        {"Land1\\XYZ\\Deeper", root, DovraField()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(c.from.SelectObject(c.path), c.want);
    }
    // Every item's own path leads back to it, attributes of attributes too.
    DovraField deep = xyz.r_Attr().DeclareItem("Globals").r_Attr().DeclareItem("Deep");
    // Deep is an attribute of an attribute, and Leaf is an ordinary child of it, so the path goes
    // from @ back to a backslash for its last step.
    DovraField under = deep.DeclareItem("Leaf");
    EXPECT_EQ(Dovra_GetPath(deep), QStringLiteral("Root\\Land1\\XYZ@Globals@Deep"));
    EXPECT_EQ(Dovra_GetPath(under), QStringLiteral("Root\\Land1\\XYZ@Globals@Deep\\Leaf"));
    // The paths carry the root's name, so they are all resolved from the root, whichever item they
    // describe.
    for (const DovraField& f : {root, land1, mining, abc, xyz, land2, deep, under})
        EXPECT_EQ(root.SelectObject(Dovra_GetPath(f)), f) << Dovra_GetPath(f).toStdString();
    // A path that begins with @ addresses an attribute of the starting item itself.
    EXPECT_EQ(land1.SelectObject("@$Market"), land1.r_Attr().SelectItem("$Market"));
}

TEST_F(DovraTreeFixture, AncestorsAndRoot)
{
    EXPECT_EQ(Dovra_GetRoot(abc), root);
    // The search climbs from the parent: Mining has no $Market, Land1 has one, so Land1 is the
    // answer. For $Folder it would stop one step earlier, at Mining.
    EXPECT_EQ(Dovra_FindParentWithAttr(abc, "$Market"), land1);
    EXPECT_EQ(Dovra_FindParentWithAttr(abc, "$folder"), mining);
    EXPECT_EQ(Dovra_FindParentWithAttr(mining, "$Folder"), DovraField());   // itself excluded
    EXPECT_EQ(Dovra_FindParentWithAttr(abc, "$Nothing"), DovraField());
    EXPECT_EQ(abc.GetParent(), mining);
}

TEST_F(DovraTreeFixture, RenameAndCompareNames)
{
    EXPECT_EQ(xyz.r_name().c_wcsicmp("xyz"), 0);
    EXPECT_GT(xyz.r_name().c_wcsicmp("abc"), 0);
    EXPECT_TRUE(xyz.r_name().c_name("QRS", 0));
    // A lookup by the new name must work right after the rename and return the very same item,
    // again without regard to case.
    EXPECT_EQ(land1.SelectItem("qrs"), xyz);
    EXPECT_FALSE(land1.Exists("XYZ"));
    // flag 1 refuses a name a sibling already has.
    EXPECT_FALSE(xyz.r_name().c_name("mining", 1));
    // "mining" differs from the sibling Mining only in case and still counts as taken. The refused
    // rename leaves the name set by the earlier one.
    EXPECT_EQ(xyz.GetName(), QStringLiteral("QRS"));
}

TEST_F(DovraTreeFixture, AppendCopyIsDeepAndIndependent)
{
    // The += operator appends a deep copy, attributes included. The original Land1 stays where it
    // was, so writing 99 into the copy's ABC leaves the original's 1.
    land2 += land1;
    DovraField copy = land2.SelectItem("Land1");
    ASSERT_FALSE(copy.IsVoid());
    EXPECT_NE(copy, land1);
    EXPECT_EQ(copy.SelectObject("Mining\\ABC").r_data().c_int(), 1);
    EXPECT_TRUE(copy.r_Attr().Exists("$Market"));
    copy.SelectObject("Mining\\ABC").r_data() = DovraData(99);
    EXPECT_EQ(abc.r_data().c_int(), 1);

    // Appending an item to itself copies it as it was.
    mining += mining;
    EXPECT_EQ(ChildNames(mining), QStringList({"ABC", "Mining"}));
    // The copy was made before it was linked in, so the inner Mining holds only ABC. Copying the
    // list while it already contained the new item would have no natural end.
    EXPECT_EQ(mining.SelectItem("Mining").GetCount(), 1);
}

TEST_F(DovraTreeFixture, DropKeepsTheHeldItemAlive)
{
    DovraField held = mining;
    EXPECT_TRUE(mining.Drop());
    EXPECT_FALSE(held.HasParent());
    EXPECT_FALSE(land1.Exists("Mining"));
    EXPECT_FALSE(held.Drop());                       // already detached
    EXPECT_EQ(held.SelectItem("ABC"), abc);          // subtree kept with it
    EXPECT_EQ(Dovra_GetRoot(abc), held);
    // Letting go of these handles frees whatever nothing else holds. Mining is still held and
    // keeps its subtree, so abc stays valid and its path now begins at Mining, the top of what is
    // left.
    root = DovraField();                             // the whole old tree goes
    land1 = DovraField();
    EXPECT_EQ(abc.r_data().c_int(), 1);
    EXPECT_EQ(Dovra_GetPath(abc), QStringLiteral("Mining\\ABC"));
}

TEST_F(DovraTreeFixture, TruncateDeleteAndWildcards)
{
    DovraField f(QStringLiteral("F"));
    for (const char* n : {"PenA", "PenB", "TicA", "pen", "Pen1x"})
        f.r_Desc().PushBack(QString::fromLatin1(n));
    f.r_Desc().PushBack("PenA");                              // duplicates are allowed
    // Delete removes every child of that name, ignoring case: the first PenA and the duplicate
    // pushed at the end.
    EXPECT_EQ(f.Delete("pena"), 2);
    EXPECT_EQ(ChildNames(f), QStringList({"PenB", "TicA", "pen", "Pen1x"}));
    // A question mark stands for exactly one character: "pen" is too short for the pattern and
    // "Pen1x" too long. The star in the next pattern may also stand for nothing, so it takes both.
    EXPECT_EQ(f.DeleteWildcard("pen?"), 1);                   // PenB only
    EXPECT_EQ(f.DeleteWildcard("PEN*"), 2);
    EXPECT_EQ(ChildNames(f), QStringList({"TicA"}));
    f.Truncate();
    EXPECT_EQ(f.GetCount(), 0);

    EXPECT_TRUE(Dovra_Wildcard("*.pyw", "Script.PYW"));
    // The first star takes "2017", the question mark the "U" and the last star "_x".
    EXPECT_TRUE(Dovra_Wildcard("ASX*EQ?ITIES*.txt", "ASX2017EQUITIES_x.txt"));
    EXPECT_FALSE(Dovra_Wildcard("*.pyw", "Script.pya"));
    EXPECT_TRUE(Dovra_Wildcard("*", ""));
    EXPECT_FALSE(Dovra_Wildcard("?", ""));
    // The second star has to stretch over "YYb" to reach the final c, so a matcher that settles
    // for the first b it meets must be able to go on from there.
    EXPECT_TRUE(Dovra_Wildcard("a*b*c", "aXXbYYbc"));
}

TEST(DovraField, LongListsFindByNameAfterEveryKindOfChange)
{
    // Past a few dozen children lookups use an index: it must follow renames,
    // removals, swaps and duplicates exactly as a plain scan would.
    DovraField f(QStringLiteral("Market"));
    for (int i = 0; i < 200; ++i)
        f.DeclareItem(QStringLiteral("Stock%1").arg(i), i);
    EXPECT_EQ(f.SelectItem("STOCK150").r_data().c_int(), 150);
    EXPECT_TRUE(f.SelectItem("Stock200").IsVoid());

    f.SelectItem("Stock150").r_name().c_name("Renamed");
    EXPECT_TRUE(f.SelectItem("Stock150").IsVoid());
    EXPECT_EQ(f.SelectItem("renamed").r_data().c_int(), 150);

    // PushBack appends without looking for the name, unlike DeclareItem. That leaves two children
    // called Stock10, and a lookup must return the earlier one, with the value 10.
    f.r_Desc().PushBack("Stock10", 1000);                    // duplicate: the first one wins
    EXPECT_EQ(f.SelectItem("Stock10").r_data().c_int(), 10);
    EXPECT_EQ(f.Delete("Stock10"), 2);
    EXPECT_TRUE(f.SelectItem("Stock10").IsVoid());

    f.r_Desc().PushBack("Stock10", 2000);
    EXPECT_EQ(f.SelectItem("stock10").r_data().c_int(), 2000);
    EXPECT_EQ(f.r_Desc().IndexOf("Stock10"), 199);           // 201 - 2 deleted, then appended last

    EXPECT_TRUE(Dovra_Swap(f.Child(0), f.Child(1)));
    EXPECT_EQ(f.Child(0).GetName(), QStringLiteral("Stock1"));
    EXPECT_EQ(f.r_Desc().IndexOf("Stock0"), 1);
    // No overwrite flag is given and Stock0 exists, so the stored 0 stays and nothing is added.
    // The count is 200 + 1 duplicate - 2 deleted + 1 appended = 200.
    EXPECT_EQ(f.DeclareItem("Stock0", -1).r_data().c_int(), 0);
    EXPECT_EQ(f.GetCount(), 200);
}

TEST(DovraField, SwapOnlyBetweenSiblings)
{
    DovraField r(QStringLiteral("R"));
    DovraField a = r.DeclareItem("A"), b = r.DeclareItem("B"), c = a.DeclareItem("C");
    // A and C have different parents, as C lies inside A. In the next check both items belong to
    // R, but one is a child and the other an attribute, so they are in different lists and cannot
    // trade places either.
    EXPECT_FALSE(Dovra_Swap(a, c));
    EXPECT_FALSE(Dovra_Swap(a, r.r_Attr().DeclareItem("B")));
    EXPECT_TRUE(Dovra_Swap(b, a));
    EXPECT_EQ(ChildNames(r), QStringList({"B", "A"}));
}

TEST(DovraField, PermissionsAreRecorded)
{
    DovraField f(QStringLiteral("Y2017"));
    EXPECT_EQ(f.r_Desc().GetPermissions(), 0u);
    // The first argument adds bits, the second takes bits away, and the result is the new mask: 0
    // with 4 added is 4, with 1 added is 5, and with 4 taken away is 1. SetPermissions on the
    // field itself works on the child list's mask, which gives 5 again.
    EXPECT_EQ(f.r_Desc().SetPermissions(4, 0), 4u);
    EXPECT_EQ(f.r_Desc().SetPermissions(1, 0), 5u);
    EXPECT_EQ(f.r_Desc().SetPermissions(0, 4), 1u);
    EXPECT_EQ(f.r_Attr().GetPermissions(), 0u);              // separate per list
    EXPECT_EQ(f.SetPermissions(4, 0), 5u);
    EXPECT_EQ(f.Clone().r_Desc().GetPermissions(), 5u);
}

TEST(DovraField, ListAssignmentReplacesWithCopies)
{
    DovraField file(QStringLiteral("ABC"));
    file.DeclareItem("Y2016", 1);
    file.DeclareItem("Y2017", 2).DeclareItem("M01", 3);
    DovraField node(QStringLiteral("ABC"));
    node.DeclareItem("Old");

    // Assigning a list drops the old children and fills in deep copies: Old is gone, and the new
    // Y2017 is a different item from the one in file, with its M01 below it.
    node.r_Desc() = file.r_Desc();
    EXPECT_EQ(ChildNames(node), QStringList({"Y2016", "Y2017"}));
    EXPECT_NE(node.SelectItem("Y2017"), file.SelectItem("Y2017"));
    EXPECT_EQ(node.SelectObject("Y2017\\M01").r_data().c_int(), 3);

    // The attribute list likewise; a list assigned from a list inside it is safe.
    file.r_Attr().DeclareItem("$OHLCvs");
    node.r_Attr() = file.r_Attr();
    EXPECT_EQ(AttrNames(node), QStringList({"$OHLCvs"}));
    DovraField inner = node.SelectItem("Y2017");
    // The source lies inside the list being replaced: Y2017 is itself one of the children that go
    // away. Its content must be copied before they are released, and M01 then takes their place.
    node.r_Desc() = inner.r_Desc();
    EXPECT_EQ(ChildNames(node), QStringList({"M01"}));
}

TEST_F(DovraTreeFixture, CursorWalksAndDeletesWhileIterating)
{
    DovraField list(QStringLiteral("ZQStore"));
    for (const char* v : {"C:\\a", "c:\\B", "C:\\c", "C:\\A", "x"})
        list.r_Desc().PushBack("ZQS", DovraData(v));
    DovraCurs c(list);
    int seen = 0;
    // The index moves on only when nothing was deleted, because a deletion shifts the next item
    // into the current place. The first value goes at 0, c:\B and C:\c pass at 0 and 1, C:\A goes
    // at 2, and x then stands at 2. That makes five visits and leaves three items.
    for (int i = 0; c.Goto(i);) {
        ++seen;
        EXPECT_TRUE(c.IsItem());
        EXPECT_EQ(c.r_name().c_name(), QStringLiteral("ZQS"));
        if (c.r_data().c_wcsicmp("c:\\a") == 0)
            EXPECT_TRUE(c.Delete());
        else
            ++i;
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Child(0).r_data().c_wstr(), QStringLiteral("c:\\B"));
    EXPECT_FALSE(c.Goto(3));
    EXPECT_FALSE(c.Goto(-1));
    // After a failed Goto the cursor stands on no item, so there is nothing to delete. It can be
    // used again once a Goto succeeds, as below.
    EXPECT_FALSE(c.Delete());

    // Writing through the cursor's value changes the item.
    ASSERT_TRUE(c.Goto(2));
    c.r_data() = DovraData("y");
    EXPECT_EQ(list.Child(2).r_data().c_wstr(), QStringLiteral("y"));

    DovraCurs attrs(root.r_Attr());
    ASSERT_TRUE(attrs.Goto(0));
    EXPECT_EQ(attrs.r_name().c_name(), QStringLiteral("$Country"));
    EXPECT_FALSE(attrs.Goto(1));
}

TEST_F(DovraTreeFixture, WalkerDescendsOnlyWhenPushed)
{
    QStringList visited;
    // The ++ goes below the current item only if Push was called on it; otherwise it takes the
    // next sibling, or returns to the level above when there is none. Land1 and Mining carry a
    // mark and are entered, ABC ends the deepest level, and the walk comes back up to XYZ and
    // Land2.
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r) {
        visited << QStringLiteral("%1:%2").arg(r.Depth()).arg(r.r_item().GetName());
        if (r.r_item().r_Attr().Exists("$Market") || r.r_item().r_Attr().Exists("$Folder"))
            r.Push();
    }
    EXPECT_EQ(visited, QStringList({"0:Land1", "1:Mining", "2:ABC", "1:XYZ", "0:Land2"}));

    // Without Push only the top level is seen.
    visited.clear();
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r)
        visited << r.r_item().GetName();
    EXPECT_EQ(visited, QStringList({"Land1", "Land2"}));

    // Push on a leaf simply moves on.
    visited.clear();
    for (VantroRecurs r(land1); !r.IsEoRecurs(); ++r) {
        visited << r.r_item().GetName();
        r.Push();
    }
    EXPECT_EQ(visited, QStringList({"Mining", "ABC", "XYZ"}));

    // A walker is at its end from the start when the item has no children, and likewise when the
    // field is void, so the loops above need no check beforehand.
    VantroRecurs empty(land2);
    EXPECT_TRUE(empty.IsEoRecurs());
    VantroRecurs none{DovraField()};
    EXPECT_TRUE(none.IsEoRecurs());
}

TEST_F(DovraTreeFixture, WalkerSurvivesRemovalOfTheCurrentItemAndBreaks)
{
    DovraField folder(QStringLiteral("F"));
    for (int i = 0; i < 6; ++i)
        folder.DeclareItem(QStringLiteral("S%1").arg(i), i);
    QStringList visited;
    for (VantroRecurs r(folder); !r.IsEoRecurs(); ++r) {
        visited << r.r_item().GetName();
        // The current item is taken out of the list in the middle of the walk. The next ++ must
        // still reach the sibling that followed it, so all six names are seen although S0, S2 and
        // S4 are gone afterwards.
        if (r.r_item().r_data().c_int() % 2 == 0)
            r.r_item().Drop();
    }
    EXPECT_EQ(visited, QStringList({"S0", "S1", "S2", "S3", "S4", "S5"}));
    EXPECT_EQ(ChildNames(folder), QStringList({"S1", "S3", "S5"}));

    visited.clear();
    VantroRecurs r(folder);
    for (; !r.IsEoRecurs(); ++r) {
        visited << r.r_item().GetName();
        // Break takes effect at the next ++: S3 is already recorded, and the loop then ends
        // although S5 is left.
        if (visited.size() == 2)
            r.Break();
    }
    EXPECT_EQ(visited, QStringList({"S1", "S3"}));
}

TEST_F(DovraTreeFixture, RefactorRenameRunsThroughTheSubtree)
{
    xyz.r_Attr().DeclareItem("$OHLCv");
    abc.r_Attr().DeclareItem("$OHLCv");
    abc.r_Attr().DeclareItem("$OHLCvs");          // both: the newer name wins
    // The count covers both outcomes: XYZ's attribute is renamed, and ABC, which already has the
    // new name, loses the old one. Each counts as one.
    EXPECT_EQ(DovraRefactor_Rename(root, "$OHLCv", "$OHLCvs"), 2);
    EXPECT_EQ(AttrNames(xyz), QStringList({"$OHLCvs"}));
    EXPECT_EQ(AttrNames(abc), QStringList({"$OHLCvs"}));

    // Children too, and case-only renames.
    EXPECT_EQ(DovraRefactor_Rename(root, "mining", "Mines"), 1);
    EXPECT_EQ(mining.GetName(), QStringLiteral("Mines"));
    EXPECT_EQ(DovraRefactor_Rename(root, "Absent", "Other"), 0);
}

TEST_F(DovraTreeFixture, RefactorDeleteMoveAndDataType)
{
    DovraField cfg(QStringLiteral("Config"));
    cfg.r_Attr().DeclareItem("Filename", DovraData("a.csv"));
    cfg.r_Attr().DeclareItem("Format", DovraData("Metastock"));
    cfg.r_Attr().DeclareItem("");
    cfg.DeclareItem("Format", DovraData("StockEasy"));
    cfg.DeclareItem("");

    EXPECT_TRUE(DovraRefactor_Move(cfg.r_Attr(), cfg, "Filename"));
    // The move reports success even though the child keeps its own "StockEasy": the attribute is
    // taken away all the same. It reports false only in the next check, where there is no
    // attribute of that name.
    EXPECT_TRUE(DovraRefactor_Move(cfg.r_Attr(), cfg, "Format"));   // child exists: kept
    EXPECT_FALSE(DovraRefactor_Move(cfg.r_Attr(), cfg, "Overwrite"));
    EXPECT_EQ(cfg.SelectItem("Filename").r_data().c_wstr(), QStringLiteral("a.csv"));
    EXPECT_FALSE(cfg.SelectItem("Filename").IsAttribute());
    EXPECT_EQ(cfg.SelectItem("Format").r_data().c_wstr(), QStringLiteral("StockEasy"));
    EXPECT_EQ(AttrNames(cfg), QStringList({""}));

    EXPECT_EQ(DovraRefactor_Delete(cfg.r_Attr(), ""), 1);
    EXPECT_EQ(DovraRefactor_Delete(cfg, ""), 1);
    // Format was declared as a child first; Filename was moved in later and went to the end.
    EXPECT_EQ(ChildNames(cfg), QStringList({"Format", "Filename"}));
    EXPECT_EQ(DovraRefactor_DeleteWildcard(cfg, "F*"), 2);

    // Each case converts a stored value to another type, with a size for blocks. 7.9 becomes 7,
    // the text "12" becomes 12, and a null stays null under its new type. A number made into a
    // block gives zero bytes, and so does a block of the wrong size, while one that already has 8
    // bytes keeps them under the new type. Nothing counts as changed when the type already fits.
    struct Case { DovraData stored; int type; qsizetype size; bool changed; DovraData want; };
    const Case cases[] = {
        {DovraData(7), 10, 0, true, DovraData(7.0)},
        {DovraData(7.9), 5, 0, true, DovraData(7)},
        {DovraData("12"), 6, 0, true, DovraData(12u)},
        {DovraData(3), 26, 0, true, DovraData("3")},
        {DovraData(3), 5, 0, false, DovraData(3)},
        {DovraData(3), 32, 8, true, DovraData(QByteArray(8, '\0'), 32)},
        {DovraData(QByteArray(4, 'a'), 32), 32, 8, true, DovraData(QByteArray(8, '\0'), 32)},
        {DovraData(QByteArray(8, 'a'), 34), 32, 8, true, DovraData(QByteArray(8, 'a'), 32)},
        {DovraData::Null(5), 10, 0, true, DovraData::Null(10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.ToText().toStdString() + " -> " + std::to_string(c.type));
        // The overwrite flag puts the case's value and type back into the same item, so no case
        // depends on the one before it. The handle then shows the result of the conversion.
        DovraField item = cfg.DeclareItem("CTAoptions", c.stored, 1);
        EXPECT_EQ(DovraRefactor_DataType(cfg, "CTAoptions", c.type, c.size), c.changed);
        EXPECT_EQ(item.r_data(), c.want);
    }
    EXPECT_FALSE(DovraRefactor_DataType(cfg, "Missing", 5));
}

TEST_F(DovraTreeFixture, PrintWritesAnIndentedDump)
{
    abc.r_data() = DovraData("a\"b");
    const QString full = land1.PrintText(1, 1);
    // Each line holds the name, the type number and the value, with two more spaces for each
    // level. Attributes come before the children and start with @, and a quote inside a text is
    // escaped.
    EXPECT_EQ(full, QStringLiteral("Land1 (26) = \"L\"\n"
                                   "  @$Market (0) = (none)\n"
                                   "  Mining (0) = (none)\n"
                                   "    @$Folder (0) = (none)\n"
                                   "    ABC (26) = \"a\\\"b\"\n"
                                   "  XYZ (5) = 2\n"));
    const QString shallow = land1.PrintText(0, 0);
    // With both arguments zero the attributes are left out, and so is ABC, which lies two levels
    // down.
    EXPECT_EQ(shallow, QStringLiteral("Land1 (26) = \"L\"\n"
                                      "  Mining (0) = (none)\n"
                                      "  XYZ (5) = 2\n"));
    EXPECT_EQ(DovraField().PrintText(), QStringLiteral("(void)\n"));
    DovraField blob(QStringLiteral("Pen"), DovraData(QByteArray::fromHex("0102ff"), 32));
    EXPECT_EQ(blob.PrintText(), QStringLiteral("Pen (32) = 3 bytes 0102ff\n"));
}

TEST_F(DovraTreeFixture, AssertValidOnASoundTree)
{
    // The recorded event outlives the call that set it, so it is cleared first; otherwise one left
    // by earlier code could make the check on the sound tree fail. The last line clears the event
    // this test provokes, for the tests that follow.
    ClearQelpevent();
    EXPECT_TRUE(root.AssertValid());
    EXPECT_EQ(GetQelpevent(), nullptr);
    EXPECT_FALSE(DovraField().AssertValid());
    // An ASSERT, since the next line reads through the pointer.
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("DovraField::AssertValid"));
    ClearQelpevent();
}

TEST_F(DovraTreeFixture, PositionsAreStableAndResolve)
{
    // A position identifies the item itself: it stays the same when asked again, differs for a
    // sibling and for a copy, and leads back to the item.
    const Qelpos p = abc.GetQelpos();
    EXPECT_NE(p, 0u);
    EXPECT_EQ(abc.GetQelpos(), p);
    EXPECT_NE(xyz.GetQelpos(), p);
    EXPECT_EQ(Qelpos_Resolve(p), abc);
    DovraField copy = abc.Clone();
    EXPECT_NE(copy.GetQelpos(), p);           // a copy is another item
    abc.Drop();
    EXPECT_EQ(Qelpos_Resolve(p), abc);        // alive while held
    // The tree let go of the item at Drop, so this handle was the last thing keeping it. Once it
    // is freed, its old position resolves to a void field.
    abc = DovraField();
    EXPECT_TRUE(Qelpos_Resolve(p).IsVoid());  // freed: unknown
    EXPECT_TRUE(Qelpos_Resolve(0).IsVoid());
}

TEST(DovraField, NodeBuilderAppendsInOrder)
{
    DovraNode reply(DovraField(QStringLiteral("Payload")));
    reply.AddField("RSet", 0);
    reply.AddField("Cols", 3);
    // PushBack returns a builder for the new item, so Row lands below SQL, while later additions
    // to reply still go to Payload.
    DovraNode sql = reply.PushBack("SQL");
    sql.AddField("Row", DovraData("x"));
    reply += DovraField(QStringLiteral("MsgReplyTag"), DovraData("t"));
    EXPECT_EQ(ChildNames(reply), QStringList({"RSet", "Cols", "SQL", "MsgReplyTag"}));
    EXPECT_EQ(reply.SelectObject("SQL\\Row").r_data().c_wstr(), QStringLiteral("x"));
}

TEST(DovraField, GuidText)
{
    // The digits are given in lower case, and the text form is expected in upper case with the
    // braces kept.
    const QUuid g(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}"));
    EXPECT_EQ(GuidToString(g), QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}"));
}

TEST(DovraField, VeryDeepTreesCopyCheckAndFreeWithoutRecursion)
{
    // A chain far deeper than any stack could recurse through, linked directly
    // (declaring level by level would walk the whole chain on every change).
    constexpr int Depth = 300000;
    DovraField top(QStringLiteral("Top"));
    // A bare pointer is enough here, because top holds the whole chain and each new node belongs
    // to the list of the one above.
    Dovra_detail::Node* cur = top.node();
    for (int i = 0; i < Depth; ++i) {
        auto* n = new Dovra_detail::Node;
        n->name = QStringLiteral("L");
        n->setType(DovraType_Int);
        n->v = qint64(i);
        Dovra_detail::Append(cur, false, n);   // the list takes the reference
        cur = n;
    }
    // Taken while top still holds the chain. This handle later keeps the last node alive when
    // everything above it is freed.
    DovraField bottom(cur);
    DovraField copy = top.Clone();
    DovraField deepest = copy;
    int depth = 0;
    // A loop instead of a recursive helper, so the test itself does not run out of stack. It takes
    // 300000 steps, and the last value is 299999 because the numbering began at 0.
    while (deepest.GetCount()) {
        deepest = deepest.Child(0);
        ++depth;
    }
    EXPECT_EQ(depth, Depth);
    EXPECT_EQ(deepest.r_data().c_int(), Depth - 1);
    EXPECT_TRUE(top.AssertValid());
    EXPECT_EQ(Dovra_GetPath(bottom).size(), 3 + Depth * 2);   // "Top" and "\L" per level
    // Freeing both chains; the held bottom items survive, detached.
    top = DovraField();
    // The nodes have to be released one after another: with each node's destruction nested inside
    // its parent's, 300000 levels would exhaust the stack.
    copy = DovraField();
    EXPECT_FALSE(bottom.HasParent());
    EXPECT_FALSE(deepest.HasParent());
    EXPECT_EQ(bottom.r_data().c_int(), Depth - 1);
}

// The escape combine: names kept from the copy, values from the edited node.
TEST(VantroFieldAND, KeepsItemsByNameWithTheEditedValues)
{
    DovraField copy(QStringLiteral("Curve"));
    copy.DeclareItem("ViewDCurve", DovraData(1));
    DovraField pens = copy.DeclareItem("Pens");
    pens.DeclareItem("Line", DovraData(2));
    pens.DeclareItem("Ext", DovraData(3));

    // The clone plays the edited node and copy the state to return to. The edits cover a changed
    // value, an item added at the top and one below Pens, an item removed, and an attribute that
    // copy does not have.
    DovraField own = copy.Clone();
    own.r_Attr().DeclareItem("$DCurveLinear");
    own.SelectItem("ViewDCurve").r_data() = DovraData(10);         // the edit
    own.DeclareItem("Scratch", DovraData(4));                       // added since the copy
    own.SelectItem("Pens").DeclareItem("Dash", DovraData(5));       // nested addition
    own.SelectItem("Pens").Delete("Ext");                           // removed since the copy

    // Two items are removed, Scratch and the nested Dash, as copy has neither name. Ext is not
    // brought back, since the function only takes away, and the edited 10 stays. Attributes are
    // not compared, so $DCurveLinear remains.
    EXPECT_EQ(VantroField_AND(own, copy), 2);
    EXPECT_EQ(ChildNames(own), (QStringList{"ViewDCurve", "Pens"}));
    EXPECT_EQ(ChildNames(own.SelectItem("Pens")), QStringList{"Line"});
    EXPECT_EQ(own.SelectItem("ViewDCurve").r_data().c_int(), 10);
    EXPECT_EQ(own.SelectObject("Pens\\Line").r_data().c_int(), 2);
    EXPECT_TRUE(own.r_Attr().Exists("$DCurveLinear"));
    // The second operand is only read.
    EXPECT_EQ(ChildNames(copy.SelectItem("Pens")), (QStringList{"Line", "Ext"}));
}

TEST(VantroFieldAND, NamesMatchIgnoringCaseAndVoidChangesNothing)
{
    DovraField own(QStringLiteral("A"));
    own.DeclareItem("Item", DovraData(1));
    DovraField other(QStringLiteral("B"));
    other.DeclareItem("ITEM", DovraData(7));
    EXPECT_EQ(VantroField_AND(own, other), 0);
    EXPECT_EQ(own.SelectItem("Item").r_data().c_int(), 1);
    // A void operand on either side means there is nothing to compare with, and nothing is
    // removed. An existing item without children is different: it matches no name, so the last
    // call removes the only child and returns 1.
    EXPECT_EQ(VantroField_AND(own, DovraField()), 0);
    EXPECT_EQ(VantroField_AND(DovraField(), other), 0);
    EXPECT_EQ(own.GetCount(), 1);
    EXPECT_EQ(VantroField_AND(own, DovraField(QStringLiteral("Empty"))), 1);
    EXPECT_EQ(own.GetCount(), 0);
}

