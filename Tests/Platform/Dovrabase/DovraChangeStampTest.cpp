// The change stamp of an item: every write at or under the item, whatever road it takes
// (a bound value, a declaration that overwrites, lists grown, cut, renamed, swapped,
// re-typed, permissions, a block written in place, a rename or delete from an item
// above), renews it, and reads leave it alone. Drawing caches key on it instead of the
// item's content, so a road that misses the stamp would show stale pixels.
#include "DovraField.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace DovraChangeStampTest {

// Chart > Set > Tool > {Pen (blob), Ends > {X1, Y1}, Text} with an attribute on Tool.
struct Tree
{
    Tree()
    {
        set = root.DeclareItem(QStringLiteral("Set"));
        tool = set.DeclareItem(QStringLiteral("Tool"));
        tool.r_Attr().DeclareItem(QStringLiteral("$Kind"), DovraData(1));
        pen = tool.DeclareItem(QStringLiteral("Pen"), DovraData(QByteArray(8, '\1'), DovraType_Blob));
        ends = tool.DeclareItem(QStringLiteral("Ends"));
        ends.DeclareItem(QStringLiteral("X1"), DovraData(1.5));
        ends.DeclareItem(QStringLiteral("Y1"), DovraData(2.5));
        tool.DeclareItem(QStringLiteral("Text"), DovraData(QStringLiteral("words")));
        // Other stands beside Tool under Set and has an X1 of its own. A write under Ends must
        // renew Set, which lies above both, and leave Other as it was.
        sibling = set.DeclareItem(QStringLiteral("Other"));
        sibling.DeclareItem(QStringLiteral("X1"), DovraData(7.0));
    }
    DovraField root{QStringLiteral("Chart")};
    DovraField set, tool, pen, ends, sibling;
};

// One way to write to the tree. GoogleTest takes the name into the test's own name, so it must be
// unique in the table and made of letters, digits and underscores.
struct Road
{
    const char* name;
    std::function<void(Tree&)> write;
};

// GoogleTest finds this overload through Road's namespace and shows the case by name instead of
// dumping the struct's bytes.
void PrintTo(const Road& r, std::ostream* os)
{
    *os << r.name;
}

// Each write must change something at or under Tool and nothing under Other, as the test checks
// both. RenamedFromAbove starts at the root, so it picks Y1, which only Ends has; renaming X1 from
// there would reach Other's X1 too.
const Road kRoads[] = {
    {"ValueThroughBoundData", [](Tree& t) { t.ends.SelectItem(QStringLiteral("X1")).r_data() = DovraData(3.0); }},
    {"DeclarationThatOverwrites", [](Tree& t) { t.tool.DeclareItem(QStringLiteral("Text"), DovraData(QStringLiteral("other")), 1); }},
    {"ChildDeclared", [](Tree& t) { t.ends.DeclareItem(QStringLiteral("X2"), DovraData(4.0)); }},
    {"ChildAppended", [](Tree& t) { t.ends.Append(DovraField(QStringLiteral("Y2"), DovraData(5.0))); }},
    {"ChildDeleted", [](Tree& t) { t.ends.Delete(QStringLiteral("Y1")); }},
    {"ChildDeletedByPattern", [](Tree& t) { t.ends.DeleteWildcard(QStringLiteral("?1")); }},
    {"GrandchildDropped", [](Tree& t) { t.ends.SelectItem(QStringLiteral("X1")).Drop(); }},
    {"ChildrenTruncated", [](Tree& t) { t.ends.Truncate(); }},
    {"ChildRenamed", [](Tree& t) { t.ends.SelectItem(QStringLiteral("Y1")).r_name().c_name(QStringLiteral("Y9")); }},
    {"ValueNullified", [](Tree& t) { t.ends.SelectItem(QStringLiteral("X1")).Nullify(); }},
    {"DataNullified", [](Tree& t) { t.ends.SelectItem(QStringLiteral("X1")).r_data().Nullify(); }},
    {"BlockWrittenInPlace", [](Tree& t) { t.pen.r_data().c_vBlob()[0] = 9; }},
    {"BlockRecreated", [](Tree& t) { t.pen.r_data().Recreate(DovraType_Blob, "abcd", 4); }},
    {"ChildListAssigned",
     [](Tree& t) {
         // The source list belongs to a separate tree, so the assignment replaces both X1 and Y1
         // of Ends with a single X1 of 8.0.
         DovraField other(QStringLiteral("Copy"));
         other.DeclareItem(QStringLiteral("X1"), DovraData(8.0));
         t.ends.r_Desc() = other.r_Desc();
     }},
    {"AttributeWritten", [](Tree& t) { t.tool.r_Attr().DeclareItem(QStringLiteral("$Kind"), DovraData(2), 1); }},
    {"ChildrenSwapped",
     [](Tree& t) { Dovra_Swap(t.ends.SelectItem(QStringLiteral("X1")), t.ends.SelectItem(QStringLiteral("Y1"))); }},
    {"Permissions", [](Tree& t) { t.ends.SetPermissions(0x4, 0); }},
    {"RenamedFromAbove", [](Tree& t) { DovraRefactor_Rename(t.root, QStringLiteral("Y1"), QStringLiteral("Y7")); }},
    {"DeletedFromAbove", [](Tree& t) { DovraRefactor_Delete(t.ends, QStringLiteral("X1")); }},
    {"AttributeMovedToAChild",
     [](Tree& t) {
         // Tree puts no attribute on Ends, so the one to be moved is declared first.
         t.ends.r_Attr().DeclareItem(QStringLiteral("Old"), DovraData(1));
         DovraRefactor_Move(t.ends.r_Attr(), t.ends, QStringLiteral("Old"));
     }},
    {"Retyped", [](Tree& t) { DovraRefactor_DataType(t.ends, QStringLiteral("X1"), DovraType_Int); }},
    {"IntersectedWithAnother",
     [](Tree& t) {
         // Only the names in keep matter: X1 stays with its 1.5, while Y1 has no match there and
         // is removed, which is the write this road stands for.
         DovraField keep(QStringLiteral("Keep"));
         keep.DeclareItem(QStringLiteral("X1"));
         VantroField_AND(t.ends, keep);
     }},
};

class DovraChangeStamp : public ::testing::TestWithParam<Road>
{
};

TEST_P(DovraChangeStamp, AWriteUnderTheItemRenewsItsStampAndItsAncestors)
{
    Tree t;
    const quint32 tool = t.tool.ChangeStamp();
    const quint32 set = t.set.ChangeStamp();
    const quint32 sibling = t.sibling.ChangeStamp();
    // Zero is the answer of an item without lists. Starting from zero, the inequality below would
    // hold as soon as a stamp appeared, without showing that an existing one was renewed.
    ASSERT_NE(tool, 0u);
    GetParam().write(t);
    EXPECT_NE(t.tool.ChangeStamp(), tool);
    EXPECT_NE(t.set.ChangeStamp(), set);
    EXPECT_EQ(t.sibling.ChangeStamp(), sibling) << "an item beside the write keeps its stamp";
}

INSTANTIATE_TEST_SUITE_P(Roads, DovraChangeStamp, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

TEST(DovraChangeStampReads, ReadsCopiesAndPrintsKeepTheStamp)
{
    Tree t;
    const quint32 tool = t.tool.ChangeStamp();
    EXPECT_EQ(t.ends.SelectItem(QStringLiteral("X1")).r_data().c_double(), 1.5);
    EXPECT_TRUE(t.tool.Exists(QStringLiteral("Pen")));
    // Cloning only reads Tool, so Tool's stamp must stay. The copy has children and attributes of
    // its own and must therefore answer a stamp other than zero.
    const DovraField copy = t.tool.Clone();
    EXPECT_EQ(t.pen.r_data().c_size(), 8);
    (void)t.tool.PrintText(1, 1);
    EXPECT_EQ(t.tool.ChangeStamp(), tool);
    EXPECT_NE(copy.ChangeStamp(), 0u);
}

// A member bound to an item writes through it: the write renews the item's stamp.
TEST(DovraChangeStampReads, AMemberBoundToAnItemRenewsTheStampWhenWritten)
{
    Tree t;
    DovraData member(0.0);
    t.ends.BindItem(QStringLiteral("Z"), member, 1);
    // Taken after the bind, because BindItem has just added Z under Ends and that is a change too.
    // Any difference below then comes from the assignment to the member alone.
    const quint32 tool = t.tool.ChangeStamp();
    member = DovraData(6.0);
    EXPECT_NE(t.tool.ChangeStamp(), tool);
}

TEST(DovraChangeStampReads, AnItemWithoutListsOrVoidAnswersZero)
{
    EXPECT_EQ(DovraField().ChangeStamp(), 0u);
    // A value by itself gives no stamp: this item holds 1 but has neither children nor attributes.
    DovraField leaf(QStringLiteral("Leaf"), DovraData(1));
    EXPECT_EQ(leaf.ChangeStamp(), 0u);
}

} // namespace DovraChangeStampTest
