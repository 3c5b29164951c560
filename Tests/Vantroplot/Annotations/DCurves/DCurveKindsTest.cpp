/*
 * Checks how a saved item is turned into a curve kind through its attributes, and what the kind
 * table holds for each kind. DCurveKind_OfItem both reads and changes the item: it renames old
 * attributes on the way, so the tests look at the returned kind and at the attributes left
 * afterwards.
 */
#include "Annotations/DCurves/DCurveKinds.h"

#include <gtest/gtest.h>

namespace DCurveKindsTest {

// The items share one linear tag whatever their attributes, so a result of another kind can only
// come from the attributes.
DovraField ItemWith(std::initializer_list<const char*> attributes)
{
    DovraField item(QStringLiteral("DCurveLinear[0]"));
    for (const char* a : attributes)
        item.r_Attr().DeclareItem(QString::fromLatin1(a));
    return item;
}

TEST(DCurveKinds, SavedItemsGiveTheirKindAndOldAttributesAreRenamed)
{
    struct Row { const char* name; std::initializer_list<const char*> attrs; EDCurveKind kind; const char* after; };
    // An old name may be renamed and still give no curve kind, as $TrendShape does. In the last
    // row the polynomial wins although it is listed second, so the order of the attributes does
    // not decide.
    const Row rows[] = {
        {"linear", {"$DCurveLinear"}, DCurveKind_Linear, "$DCurveLinear"},
        {"polynomial", {"$DCurvePolyn"}, DCurveKind_Polyn, "$DCurvePolyn"},
        {"exponential", {"$DCurveExponential"}, DCurveKind_Exponential, "$DCurveExponential"},
        {"bubble", {"$DCurveLPPL"}, DCurveKind_Bubble, "$DCurveLPPL"},
        {"anti-bubble", {"$DCurveANTIBUBBLE"}, DCurveKind_AntiBubble, "$DCurveANTIBUBBLE"},
        {"old trend line", {"$TrendLine"}, DCurveKind_Linear, "$DCurveLinear"},
        {"old shape is a tool", {"$TrendShape"}, DCurveKind_None, "$TrendCircle"},
        {"unknown", {"$Something"}, DCurveKind_None, "$Something"},
        {"table order wins", {"$DCurveLPPL", "$DCurvePolyn"}, DCurveKind_Polyn, "$DCurvePolyn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const DovraField item = ItemWith(row.attrs);
        EXPECT_EQ(DCurveKind_OfItem(item), row.kind);
        EXPECT_TRUE(item.r_Attr().Exists(QString::fromLatin1(row.after)));
    }
    const DovraField old = ItemWith({"$TrendLine"});
    // Called only for its renaming; the old attribute must be gone, not kept beside the new one.
    DCurveKind_OfItem(old);
    EXPECT_FALSE(old.r_Attr().Exists(QStringLiteral("$TrendLine")));
    EXPECT_EQ(DCurveKind_OfItem(DovraField()), DCurveKind_None);
}

TEST(DCurveKinds, PrefixesAndSubmenusOfTheKinds)
{
    struct Row { EDCurveKind kind; const char* prefix; int submenu; };
    // The submenu numbers do not follow the order of these rows: the exponential has 4 and the
    // bubble 3.
    const Row rows[] = {{DCurveKind_Linear, "DCurveLinear", 1}, {DCurveKind_Polyn, "DCurvePolyn", 2},
                        {DCurveKind_Exponential, "DCurveExponential", 4}, {DCurveKind_Bubble, "DCurveLPPL", 3},
                        {DCurveKind_AntiBubble, "DCurveANTIBUBBLE", 5}};
    for (const Row& row : rows) {
        const SDCurveKind& info = DCurveKind_Info(row.kind);
        // Comparing the kind as well catches a table entry that sits in the wrong place for its
        // lookup.
        EXPECT_EQ(info.kind, row.kind);
        EXPECT_STREQ(info.prefix, row.prefix);
        EXPECT_EQ(info.submenu, row.submenu) << row.prefix;
    }
}

} // namespace DCurveKindsTest
