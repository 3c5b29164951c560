// Where a series keeps its items: records built in the series' own storage and
// destroyed when it empties, that storage reused by the next fill, items made with
// `new` still accepted, and cursor positions that survive appends.
#include "DSeriesTestSupport.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace DSeriesStorageTest {

using DSeriesTest::kMon;

// An item that counts its destructions in a counter the test owns.
struct CountedItem : public GraphDSet
{
    int* destroyed = nullptr;
    ~CountedItem() override
    {
        if (destroyed)
            ++*destroyed;
    }
};

// A record of numbers only, declared as needing no destructor.
struct PlainItem : public GraphDSet
{
    using DestructorFreeRecord = PlainItem;
    double extra = 0.0;
};

// Appends counted items made by the series (NewItem) or, when `onHeap` is set, with
// new; while `plain` is set, destructor-free items from NewItem instead.
class CountingSeries : public GraphDSeries
{
public:
    explicit CountingSeries(int* destroyed) : GraphDSeries(QStringLiteral("Counting"), 1, 1, 0), m_destroyed(destroyed) {}

    void AppendOHLCv(DATE date, char16_t unit, double, double, double, double close, double) override
    {
        if (plain) {
            PlainItem* item = NewItem<PlainItem>();
            item->date = date;
            item->unit = static_cast<signed char>(GraphDSeries_UnitCode(unit));
            item->valueY = close;
            AppendItem(item);
            return;
        }
        CountedItem* item = onHeap ? new CountedItem : NewItem<CountedItem>();
        item->date = date;
        item->unit = static_cast<signed char>(GraphDSeries_UnitCode(unit));
        item->valueY = close;
        item->destroyed = m_destroyed;
        AppendItem(item);
    }
    void Fill(int count, double firstClose)
    {
        for (int i = 0; i < count; ++i)
            AppendOHLCv(kMon + i, i % 5 == 4 ? u'W' : u'D', 0, 0, 0, firstClose + i, 0);
    }
    using GraphDSeries::TrimItemStorage;
    bool onHeap = false;
    bool plain = false;

private:
    int* m_destroyed;
};

std::vector<const GraphDSet*> Addresses(const GraphDSeries& s)
{
    return std::vector<const GraphDSet*>(s.GetGraphDSet().begin(), s.GetGraphDSet().end());
}

TEST(DSeriesStorage, RefillDestroysTheOldItemsAndReusesTheirStorage)
{
    int destroyed = 0;
    {
        CountingSeries s(&destroyed);
        s.Fill(3000, 100.0);
        const std::vector<const GraphDSet*> first = Addresses(s);
        const size_t bytes = s.ItemStorageBytes();
        EXPECT_GE(bytes, 3000 * sizeof(CountedItem));

        s.DeleteAllDSet();
        EXPECT_EQ(destroyed, 3000);
        EXPECT_EQ(s.ItemStorageBytes(), bytes);   // the blocks stay for the next fill

        s.Fill(3000, 700.0);
        EXPECT_EQ(Addresses(s), first);           // the same places, in the same order
        EXPECT_EQ(s.ItemStorageBytes(), bytes);
        EXPECT_EQ(destroyed, 3000);               // nothing of the new fill destroyed
        EXPECT_EQ(s.GetGraphDSet().front()->valueY, 700.0);
        EXPECT_EQ(s.GetGraphDSet().back()->valueY, 700.0 + 2999);
        EXPECT_EQ(s.UnitItems(4).size(), 600u);   // every fifth bar is a week
        EXPECT_EQ(s.UnitItems(5).size(), 2400u);
    }
    EXPECT_EQ(destroyed, 6000);   // the series' end destroys the second fill
}

TEST(DSeriesStorage, ItemsMadeWithNewAreDeletedBesideTheSeriesOwn)
{
    int destroyed = 0;
    CountingSeries s(&destroyed);
    for (int i = 0; i < 40; ++i) {
        s.onHeap = i % 3 == 0;
        s.AppendOHLCv(kMon + i, u'D', 0, 0, 0, double(i), 0);
    }
    std::vector<double> values;
    for (const GraphDSet* item : s.GetGraphDSet())
        values.push_back(item->valueY);
    ASSERT_EQ(values.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(values[size_t(i)], double(i));
    s.DeleteAllDSet();
    EXPECT_EQ(destroyed, 40);
    EXPECT_EQ(s.GetCount_(), 0);
}

// Emptying skips the destructors only while every item is destructor-free: one record
// that needs its destructor, from the series' storage or from new, and all run again.
TEST(DSeriesStorage, DestructorFreeItemsSkipOnlyTheirOwnDestruction)
{
    int destroyed = 0;
    CountingSeries s(&destroyed);
    s.plain = true;
    s.Fill(500, 1.0);
    s.DeleteAllDSet();
    EXPECT_EQ(s.GetCount_(), 0);
    EXPECT_EQ(destroyed, 0);

    // Plain items, then counted ones of both kinds, then plain ones again.
    s.Fill(100, 1.0);
    s.plain = false;
    s.Fill(30, 1.0);
    s.onHeap = true;
    s.Fill(20, 1.0);
    s.onHeap = false;
    s.plain = true;
    s.Fill(100, 1.0);
    ASSERT_EQ(s.GetCount_(), 250);
    s.DeleteAllDSet();
    EXPECT_EQ(destroyed, 50);

    // The emptying forgets the earlier counted items: a plain fill skips again, and a
    // counted item after it is destroyed with the rest.
    s.Fill(100, 1.0);
    s.DeleteAllDSet();
    EXPECT_EQ(destroyed, 50);
    s.Fill(100, 1.0);
    s.plain = false;
    s.onHeap = true;
    s.Fill(1, 1.0);
    s.DeleteAllDSet();
    EXPECT_EQ(destroyed, 51);
}

TEST(DSeriesStorage, AShorterFillGivesBackTheStorageItDidNotReach)
{
    int destroyed = 0;
    CountingSeries s(&destroyed);
    s.Fill(20000, 1.0);
    const size_t large = s.ItemStorageBytes();
    s.DeleteAllDSet();
    s.Fill(10, 1.0);
    s.TrimItemStorage();
    EXPECT_LT(s.ItemStorageBytes(), large / 4);
    EXPECT_GE(s.ItemStorageBytes(), 10 * sizeof(CountedItem));
    EXPECT_EQ(s.GetGraphDSet().back()->valueY, 10.0);
    s.DeleteAllDSet();
    s.TrimItemStorage();   // an empty fill keeps nothing
    EXPECT_EQ(s.ItemStorageBytes(), 0u);
    EXPECT_EQ(destroyed, 20010);
}

// The bars a set replays tell the series how many items come: the price records take
// exactly their size times the count, in one block, again on a relatch.
TEST(DSeriesStorage, LatchedBarsAreStoredInOnePiece)
{
    GraphOHLCvsDSet* bars = new GraphOHLCvsDSet(QStringLiteral("Bars"));
    const char16_t units[] = {u'D', u'D', u'D', u'W', u'D', u'D', u'M'};
    int n = 0;
    for (int i = 0; i < 7000; ++i, ++n)   // weekdays only: the price series drops weekend days
        bars->AppendOHLCvsDSet(kMon + 7 * (i / 5) + i % 5, units[i % 7], 10, 12, 9, 11, 1000, 0, 0);
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    bars->LoadOHLCvsDSet(&s);
    ASSERT_EQ(s.GetCount_(), n);
    EXPECT_EQ(s.ItemStorageBytes(), size_t(n) * sizeof(SOHLCvItem));
    EXPECT_EQ(s.UnitItems(5).size(), 5000u);
    EXPECT_EQ(s.UnitItems(4).size(), 1000u);
    EXPECT_EQ(s.UnitItems(3).size(), 1000u);
    const GraphDSet* first = s.GetGraphDSet().front();
    bars->LoadOHLCvsDSet(&s);
    EXPECT_EQ(s.ItemStorageBytes(), size_t(n) * sizeof(SOHLCvItem));
    EXPECT_EQ(s.GetGraphDSet().front(), first);
    bars->Release();
}

// The cursor's position is an index into the list: appends that move the list (it
// grows) leave it on the same item, and steps from it go on from there.
TEST(DSeriesStorage, CursorStaysOnItsItemWhileItemsAreAppended)
{
    DSeriesTest::PlainSeries s;
    for (int i = 0; i < 10; ++i)
        s.AppendOHLCv(kMon + i, i % 5 == 4 ? u'W' : u'D', 0, 0, 0, double(i), 0);
    ASSERT_EQ(s.QzPyw_FastForward(4), 1);       // the last week: item 9
    GraphDSet* week = s.GetCASelected();
    ASSERT_EQ(week->valueY, 9.0);
    ASSERT_EQ(s.CA_Step(4, -1), 1);             // the first week: item 4
    ASSERT_EQ(s.GetCASelected()->valueY, 4.0);
    const GraphDSet* const* before = s.GetGraphDSet().data();
    for (int i = 10; i < 5000; ++i)
        s.AppendOHLCv(kMon + i, i % 5 == 4 ? u'W' : u'D', 0, 0, 0, double(i), 0);
    ASSERT_NE(s.GetGraphDSet().data(), before) << "the list did not move: the test proves nothing";

    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_OnItem);
    EXPECT_EQ(s.GetCASelected()->valueY, 4.0);
    EXPECT_EQ(s.CA_SelectDSet(4, 0)->valueY, 4.0);
    EXPECT_EQ(s.CA_SelectDSet(4, 1), week);
    EXPECT_EQ(s.CA_SelectDSet(5, 1)->valueY, 5.0);   // across units: a walk of the list from item 4
    EXPECT_EQ(s.CA_SelectDSet(5, -1)->valueY, 3.0);
    EXPECT_EQ(s.CA_Step(4, 2), 1);
    EXPECT_EQ(s.GetCASelected()->valueY, 14.0);
    EXPECT_EQ(s.CA_Step(5, 1), 1);                   // from a week to the next day by the list
    EXPECT_EQ(s.GetCASelected()->valueY, 15.0);
    EXPECT_EQ(s.QzPyw_FastForward(5), 1);
    EXPECT_EQ(s.GetCASelected()->valueY, 4998.0);
    EXPECT_EQ(s.CA_Step(5, 1), 0);                   // past the last day
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);
    EXPECT_EQ(s.CA_Step(4, -1), 1);                  // back from past the end: the last week
    EXPECT_EQ(s.GetCASelected()->valueY, 4999.0);
}

} // namespace DSeriesStorageTest
