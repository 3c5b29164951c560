// The stock lookup every store pane answers requests from, over small trees.
#include "DStoreRequests.h"
#include <gtest/gtest.h>

namespace {

// Builds small trees in memory and checks which stock a wildcard finds in them and what details
// are sent back. This helper adds an item with one marker attribute, or a plain item when the
// marker is empty, and the marker decides how the search treats it: a folder is entered, a data
// set can answer, other items do neither. Because the first match in tree order wins, the order in
// which a test adds items is part of the test.
DovraField Item(const DovraField& parent, const QString& name, const QString& marker)
{
    const DovraField f = parent.DeclareItem(name);
    if (!marker.isEmpty())
        f.r_Attr().DeclareItem(marker);
    return f;
}

TEST(DStoreRequests, TheFirstMatchingDataSetInTreeOrder)
{
    DovraField root(QStringLiteral("Mine"));
    // The folder is added before BHP2, so its content is searched first and BHP1 wins although
    // BHP2 lies nearer the root.
    const DovraField a = Item(root, QStringLiteral("A"), QStringLiteral("$Folder"));
    Item(a, QStringLiteral("BHP1"), QStringLiteral("$DataSet"));
    Item(root, QStringLiteral("BHP2"), QStringLiteral("$DataSet"));
    // Not inside a data set or a plain item.
    Item(Item(root, QStringLiteral("Plain"), QString()), QStringLiteral("BHP0"), QStringLiteral("$DataSet"));
    Item(Item(root, QStringLiteral("Set"), QStringLiteral("$DataSet")), QStringLiteral("RIO0"), QStringLiteral("$DataSet"));
    // An older store's data set carries only "OHLCv"; other sets never answer.
    Item(root, QStringLiteral("WBC"), QStringLiteral("$ShadeSet"));
    Item(root, QStringLiteral("WBC1"), QStringLiteral("OHLCv"));
    // The lower-case pattern shows that case does not matter.
    EXPECT_EQ(DStore_FindStock(root, QStringLiteral("bhp*")).GetName(), QStringLiteral("BHP1"));
    // The "$ShadeSet" item WBC comes earlier and has a fitting name; getting WBC1 shows it was
    // passed over.
    EXPECT_EQ(DStore_FindStock(root, QStringLiteral("WBC*")).GetName(), QStringLiteral("WBC1"));
    EXPECT_FALSE(DStore_FindStock(root, QStringLiteral("RIO*")));
    // A null root gives a null result, even for a pattern that fits everything.
    EXPECT_FALSE(DStore_FindStock(DovraField(), QStringLiteral("*")));
}

TEST(DStoreRequests, StockDetailsCopyTheFirstMatchOnly)
{
    DovraField root(QStringLiteral("Mine"));
    const DovraField first = Item(Item(root, QStringLiteral("A"), QStringLiteral("$Folder")), QStringLiteral("BHP"),
                                  QStringLiteral("$DataSet"));
    first.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Broken Hill")));
    first.r_Attr().DeclareItem(QStringLiteral("ExchangeCode"), DovraData(QStringLiteral("KX")));
    const DovraField second = Item(root, QStringLiteral("BHPX"), QStringLiteral("$DataSet"));
    second.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Second")));
    const DovraField answer = DStore_StockDetails(root, QStringLiteral("BHP*"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.GetName(), QStringLiteral("StkCde"));
    // The answer's value repeats the pattern that was asked for, not the code of the stock found.
    EXPECT_EQ(answer.r_data().c_wstr(), QStringLiteral("BHP*"));
    EXPECT_EQ(answer.SelectItem(QStringLiteral("StockName")).r_data().c_wstr(), QStringLiteral("Broken Hill"));
    EXPECT_EQ(answer.SelectItem(QStringLiteral("ExchangeCode")).r_data().c_wstr(), QStringLiteral("KX"));
    // A match without the attributes answers with what it has.
    const DovraField bare = DStore_StockDetails(root, QStringLiteral("BHPX"));
    ASSERT_TRUE(bare);
    // The exact code skips BHP and reaches the second set. Its missing exchange code is left out
    // of the answer, neither added empty nor taken from the first set.
    EXPECT_EQ(bare.SelectItem(QStringLiteral("StockName")).r_data().c_wstr(), QStringLiteral("Second"));
    EXPECT_FALSE(bare.SelectItem(QStringLiteral("ExchangeCode")));
    EXPECT_FALSE(DStore_StockDetails(root, QStringLiteral("RIO")));
}

}   // namespace
