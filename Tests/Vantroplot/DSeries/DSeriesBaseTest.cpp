// The series base: unit codes, item look-ups, the analysis cursor, recalculation
// marks, settings and their bounds, the read-out box placement.
#include "DSeriesTestSupport.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"

#include <QDate>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>
#include <cmath>

namespace DSeriesBaseTest {

using DSeriesTest::PlainSeries;

// The two rules differ on codes other than the letters Y, Q, M, W and D. The pane rule turns them
// into 0, while the overlay rule hands the code back unchanged, so u'd' gives 0 in a pane and
// int(u'd') in an overlay. Letters are case sensitive under both rules.
TEST(DSeriesUnitCodes, PaneAndOverlayRules)
{
    struct Case { char16_t in; int pane; int overlay; };
    const Case cases[] = {
        {u'Y', 1, 1}, {u'Q', 2, 2}, {u'M', 3, 3}, {u'W', 4, 4}, {u'D', 5, 5},
        {u'd', 0, int(u'd')}, {u'X', 0, int(u'X')}, {char16_t(0), 0, 0},
        // Codes passed on by AppendIntoOHLCv stay their units under the overlay rule.
        {char16_t(1), 0, 1}, {char16_t(3), 0, 3}, {char16_t(5), 0, 5},
    };
    // Each failure prints the code as a number, since code 0 and codes 1 to 5 have no readable
    // character.
    for (const Case& c : cases) {
        EXPECT_EQ(GraphDSeries_UnitCode(c.in), c.pane) << int(c.in);
        EXPECT_EQ(GraphDSeries_UnitCodeOverlay(c.in), c.overlay) << int(c.in);
    }
}

// Weekend and unusable date share one answer, so a caller that skips on true needs no separate
// range check. -DBL_MAX matters here because an empty series reports it as its date range.
TEST(DSeriesUnitCodes, WeekendsAndUnusableDates)
{
    EXPECT_FALSE(GraphDSeries_IsWeekendOrInvalid(DSeriesTest::kMon));
    EXPECT_FALSE(GraphDSeries_IsWeekendOrInvalid(DSeriesTest::kFri));
    EXPECT_TRUE(GraphDSeries_IsWeekendOrInvalid(DSeriesTest::kSat));
    EXPECT_TRUE(GraphDSeries_IsWeekendOrInvalid(DSeriesTest::kSun));
    EXPECT_FALSE(GraphDSeries_IsWeekendOrInvalid(DSeriesTest::kMonNext));
    EXPECT_TRUE(GraphDSeries_IsWeekendOrInvalid(-DBL_MAX));
    EXPECT_TRUE(GraphDSeries_IsWeekendOrInvalid(1e12));
}

// The whole first and last day of the date range are usable: 0100-01-01 12:00 is
// -657434.5 (before 1899-12-30 the fraction counts away from day 0), 9999-12-31 12:00
// is 2958465.5; the days just outside are not.
TEST(DSeriesUnitCodes, ValidDatesCoverBothEndsOfTheRange)
{
    EXPECT_TRUE(GraphDSeries_IsValidDate(-657434.0));
    // Noon of the first day is numerically below the whole number of that day, so a plain lower
    // bound of -657434.0 would wrongly refuse it. The bound has to work on the day, not on the raw
    // value.
    EXPECT_TRUE(GraphDSeries_IsValidDate(-657434.5));
    EXPECT_TRUE(GraphDSeries_IsValidDate(2958465.5));
    EXPECT_FALSE(GraphDSeries_IsValidDate(-657435.0));
    EXPECT_FALSE(GraphDSeries_IsValidDate(2958466.0));
    // Comparisons with NaN are false, so a check written as "outside the range" would let it
    // through. This case pins that NaN is refused.
    EXPECT_FALSE(GraphDSeries_IsValidDate(std::nan("")));
}

// Whole days against the calendar's own weekday, and the values around the whole-day
// case: times of day, the half second before midnight (rounds to the next day), days
// before day 0 and both ends of the range.
TEST(DSeriesUnitCodes, WeekendsAcrossTheCalendar)
{
    // Day 0 is a Saturday, so for whole days from 0 on the remainder by 7 tells the weekday: 0 is
    // Saturday, 1 Sunday, 6 Friday. 45296 leaves 6 and is a Friday; 36526 leaves 0 and is a
    // Saturday.
    const QDate dayZero(1899, 12, 30);
    // ASSERT stops at the first wrong day; a rule that is off by one would otherwise report tens
    // of thousands of failures.
    for (int d = 0; d <= 120000; ++d) {
        const int weekday = dayZero.addDays(d).dayOfWeek();   // 1 Monday .. 7 Sunday
        ASSERT_EQ(GraphDSeries_IsWeekendOrInvalid(double(d)), weekday >= 6) << d;
    }
    struct Case { double date; bool weekendOrInvalid; const char* what; };
    // The row at 45296.999999 is about 0.09 seconds before midnight, so it must round to the next
    // day before the weekday is taken. Negative dates drop their fraction toward zero: -6.25
    // belongs to day -6, not to day -7.
    const Case cases[] = {
        {0.0, true, "Sat 30 Dec 1899"},
        {-1.0, false, "Fri 29 Dec 1899"},
        {-2.5, false, "Thu 28 Dec 1899 noon (negative days count toward zero)"},
        {-5.0, false, "Mon 25 Dec 1899"},
        {-6.0, true, "Sun 24 Dec 1899"},
        {-6.25, true, "Sun 24 Dec 1899 06:00"},
        {36526.0, true, "Sat 1 Jan 2000"},
        {45296.0, false, "Fri 5 Jan 2024"},
        {45296.5, false, "Fri 5 Jan 2024 noon"},
        {45296.999999, true, "Fri 5 Jan 2024 23:59:59.91, rounded to Sat 00:00:00"},
        {45297.5, true, "Sat 6 Jan 2024 noon"},
        {2958465.0, false, "Fri 31 Dec 9999, the last day"},
        {2958465.75, false, "Fri 31 Dec 9999 18:00"},
        {2958466.0, true, "after the last day"},
        {-657434.0, false, "Fri 1 Jan 100, the first day"},
        {-657435.0, true, "before the first day"},
        {std::nan(""), true, "not a number"},
        {HUGE_VAL, true, "infinite"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphDSeries_IsWeekendOrInvalid(c.date), c.weekendOrInvalid) << c.what;
}

// An empty series must answer every look-up without touching an item: null for items, -DBL_MAX for
// the range, 0 for steps.
TEST(DSeriesEmpty, EveryLookupAnswersNone)
{
    PlainSeries s;
    s.SetPUnits(5);
    EXPECT_EQ(s.GetCount_(), 0);
    EXPECT_EQ(s.isEmpty(), 1);
    EXPECT_EQ(s.ValueXmin(), -DBL_MAX);
    EXPECT_EQ(s.ValueXmax(), -DBL_MAX);
    EXPECT_EQ(s.Client2DSetItem(10), nullptr);
    EXPECT_EQ(s.Date2DSetItem(DSeriesTest::kMon), nullptr);
    EXPECT_EQ(s.GetLastDSet(), nullptr);
    EXPECT_EQ(s.CA_SelectDSet(5, 0), nullptr);
    // A step that finds no item still moves the cursor: going forward, it ends in CA_PastLast.
    EXPECT_EQ(s.CA_Step(5, 1), 0);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);
    // CA_Step(0, 0) rewinds the cursor, so the CA_PastLast checked next comes from the
    // fast-forward and not from the step before. A filled list that lacks the unit ends in
    // CA_BeforeFirst instead, as the FastForward test shows.
    s.CA_Step(0, 0);
    EXPECT_EQ(s.QzPyw_FastForward(5), 0);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);
}

// These are the answers a derived series falls back on when it doesn't override the call. "No
// value" is -DBL_MAX for doubles and INT_MIN for ints, and the base setters return the same marks.
TEST(DSeriesEmpty, BaseAnswersAndNames)
{
    PlainSeries s;
    EXPECT_EQ(s.GetValue_d("Close", 5, 0), -DBL_MAX);
    EXPECT_EQ(s.GetValue_i("Close", 5, 0), INT_MIN);
    EXPECT_EQ(s.GetParam_d("x"), -DBL_MAX);
    EXPECT_EQ(s.GetParam_i("x"), INT_MIN);
    EXPECT_EQ(s.SetParam_i("x", 3), INT_MIN);
    EXPECT_EQ(s.SetParam_d("x", 3.0), -DBL_MAX);
    EXPECT_EQ(s.GetLastValue("Close"), -DBL_MAX);
    EXPECT_EQ(s.MapDate2value(DSeriesTest::kMon, "C"), -DBL_MAX);
    EXPECT_EQ(s.GetDrawType_s(), QStringLiteral("Unknown"));
    // The name "date" is refused in either case, while "Close" is accepted even though the base
    // has no value for it.
    EXPECT_EQ(s.isValidItem("date"), 0);
    EXPECT_EQ(s.isValidItem("DATE"), 0);
    EXPECT_EQ(s.isValidItem("Close"), 1);
    GraphDSet item(DSeriesTest::kMon, 5);
    item.valueY = 12.5;
    EXPECT_EQ(s.GetDSetValue(&item, QString()), 12.5);
    EXPECT_EQ(s.GetDSetValue(&item, ""), 12.5);
    // A named value the base doesn't know reads as 0.0 here, not as the -DBL_MAX that GetValue_d
    // gives, so callers can't test this result for "none".
    EXPECT_EQ(s.GetDSetValue(&item, "Close"), 0.0);
    EXPECT_EQ(s.GetLegendSize(), QSize(0, 0));
    EXPECT_EQ(s.isOHLCvDataSet(), 0);
    EXPECT_EQ(s.isPFigureDataSet(), 0);
}

// Eight items in stored order: D D W D D W M D (indices 0..7).
class DSeriesCursor : public ::testing::Test
{
protected:
    // The list mixes units, and items that share a date are stored from fine to coarse: Day, Week,
    // Month on kMon + 3. The cursor tests depend on this order and on the indices, so a change to
    // a bar here changes their expected numbers.
    void SetUp() override
    {
        const struct { double date; char16_t unit; } bars[] = {
            {DSeriesTest::kMon, u'D'}, {DSeriesTest::kMon + 1, u'D'}, {DSeriesTest::kMon + 1, u'W'},
            {DSeriesTest::kMon + 2, u'D'}, {DSeriesTest::kMon + 3, u'D'}, {DSeriesTest::kMon + 3, u'W'},
            {DSeriesTest::kMon + 3, u'M'}, {DSeriesTest::kMon + 4, u'D'},
        };
        double v = 100.0;
        for (const auto& b : bars)
            s.AppendOHLCv(b.date, b.unit, 0, 0, 0, v++, 0);
        // The pointers are borrowed from the series and serve as identities in the tests. They
        // must not be used after DeleteAllDSet.
        for (GraphDSet* item : s.GetGraphDSet())
            items.push_back(item);
    }
    // Moves the cursor onto items[index] (by fast-forwarding to its unit's last item
    // and stepping back).
    void PlaceOn(size_t index)
    {
        // Starting from the last item of the unit makes the result independent of where the cursor
        // stood. PlaceOn(3) lands on 7, then steps back to 4 and to 3.
        const int unit = items[index]->unit;
        ASSERT_EQ(s.QzPyw_FastForward(unit), 1);
        // If the target is never met, the step off the head returns 0 and the ASSERT ends the
        // loop. An ASSERT leaves just this helper, so the calling test goes on after the failure.
        while (s.GetCASelected() != items[index])
            ASSERT_EQ(s.CA_Step(unit, -1), 1);
    }
    // One series per test: gtest builds a new fixture for each TEST_F, so cursor moves and
    // deletions don't carry over.
    PlainSeries s;
    std::vector<GraphDSet*> items;
};

// The count and the date range cover items of all units, whichever unit the pane shows.
TEST_F(DSeriesCursor, RangeAndCount)
{
    EXPECT_EQ(s.GetCount_(), 8);
    EXPECT_EQ(s.ValueXmin(), DSeriesTest::kMon);
    EXPECT_EQ(s.ValueXmax(), DSeriesTest::kMon + 4);
}

TEST_F(DSeriesCursor, StepsForwardThroughOneUnit)
{
    // The rewind puts the cursor before the first item, so the first step of 1 lands on items[0]
    // rather than items[1].
    s.CA_Step(0, 0);
    const size_t days[] = {0, 1, 3, 4, 7};
    for (size_t i : days) {
        EXPECT_EQ(s.CA_Step(5, 1), 1);
        EXPECT_EQ(s.GetCASelected(), items[i]) << i;
    }
    EXPECT_EQ(s.CA_Step(5, 1), 0);
    EXPECT_EQ(s.GetCASelected(), nullptr);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);

    // The failed step left the cursor past the end, so the walk through the Weeks needs its own
    // rewind.
    s.CA_Step(0, 0);
    EXPECT_EQ(s.CA_Step(4, 1), 1);
    EXPECT_EQ(s.GetCASelected(), items[2]);
    EXPECT_EQ(s.CA_Step(4, 1), 1);
    EXPECT_EQ(s.GetCASelected(), items[5]);
    EXPECT_EQ(s.CA_Step(4, 1), 0);
}

TEST_F(DSeriesCursor, StepOfTwoCountsTheFirstItemFromBeforeTheStart)
{
    // From before the start the first Day uses up one step: step 1 is items[0], step 2 is
    // items[1]. CA_SelectDSet counts differently from this position, see
    // SelectFromBeforeTheFirstItem.
    s.CA_Step(0, 0);
    EXPECT_EQ(s.CA_Step(5, 2), 1);
    EXPECT_EQ(s.GetCASelected(), items[1]);
}

TEST_F(DSeriesCursor, StepsBackAndOffTheHead)
{
    PlaceOn(7);
    EXPECT_EQ(s.CA_Step(5, 1), 0);   // on the last item: goes past it
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);
    EXPECT_EQ(s.CA_Step(5, -1), 1);  // from past the end the last item counts
    EXPECT_EQ(s.GetCASelected(), items[7]);
    const size_t back[] = {4, 3, 1, 0};
    for (size_t i : back) {
        EXPECT_EQ(s.CA_Step(5, -1), 1);
        EXPECT_EQ(s.GetCASelected(), items[i]) << i;
    }
    EXPECT_EQ(s.CA_Step(5, -1), 0);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
    // Stepping back again from before the first item changes nothing and returns 0, so a loop may
    // call it once too often.
    EXPECT_EQ(s.CA_Step(5, -1), 0);
}

TEST_F(DSeriesCursor, WeeksWalkBackToTheFirstWeekThenStop)
{
    // The walk starts on a Day item. Stepping by another unit looks for the nearest item of that
    // unit in the step's direction, so from items[7] the first Week back is items[5], past the
    // Month between them.
    PlaceOn(7);
    EXPECT_EQ(s.CA_Step(4, -1), 1);
    EXPECT_EQ(s.GetCASelected(), items[5]);
    EXPECT_EQ(s.CA_Step(4, -1), 1);
    EXPECT_EQ(s.GetCASelected(), items[2]);
    EXPECT_EQ(s.CA_Step(4, -1), 0);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
}

// Step 0 moves from a finer item back to the nearest coarser one. From items[4] that is the Week
// at kMon + 1, not items[5], which has the same date as the Day but lies after it in the list.
TEST_F(DSeriesCursor, StepZeroSnapsToTheUnit)
{
    PlaceOn(4);
    EXPECT_EQ(s.CA_Step(4, 0), 1);   // a Day item, asked for a Week: the older Week item
    EXPECT_EQ(s.GetCASelected(), items[2]);
}

TEST_F(DSeriesCursor, FastForward)
{
    EXPECT_EQ(s.QzPyw_FastForward(4), 1);
    EXPECT_EQ(s.GetCASelected(), items[5]);
    EXPECT_EQ(s.QzPyw_FastForward(3), 1);
    EXPECT_EQ(s.GetCASelected(), items[6]);
    // A unit without items returns 0 and leaves the cursor before the first item; it doesn't stay
    // on the Month item found just before.
    EXPECT_EQ(s.QzPyw_FastForward(1), 0);   // no yearly item
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
    EXPECT_EQ(s.GetCASelected(), nullptr);
}

// Offsets other than 0 count straight from the cursor's item and don't snap first. Week with
// offset -1 gives items[2]; had the cursor snapped to items[2] before counting, the answer would
// be none.
TEST_F(DSeriesCursor, SelectByOffsetLeavesTheCursor)
{
    PlaceOn(4);
    struct Case { int unit; int offset; int expected; };   // expected -1: none
    const Case cases[] = {
        {5, 0, 4}, {5, -1, 3}, {5, -2, 1}, {5, -3, 0}, {5, -4, -1}, {5, 1, 7}, {5, 2, -1},
        {4, 0, 2},    // Snap from a Day to the older Week
        {3, 0, -1},   // no Month before it
        {4, 1, 5}, {4, -1, 2}, {3, 1, 6},
    };
    for (const Case& c : cases) {
        GraphDSet* got = s.CA_SelectDSet(c.unit, c.offset);
        EXPECT_EQ(got, c.expected < 0 ? nullptr : items[size_t(c.expected)]) << c.unit << " " << c.offset;
        // Checked after each case, because the cases share one cursor and a look-up that moved it
        // would spoil the next one.
        EXPECT_EQ(s.GetCASelected(), items[4]);
    }
}

// A search for a finer unit goes forward, as the days after a Month item follow it in the list.
// Asking for a Week from items[6] meets the Day at items[7] first and stops there, although a Week
// lies just before the Month.
TEST_F(DSeriesCursor, SnapFromACoarserItemMovesForward)
{
    PlaceOn(6);   // the Month item
    EXPECT_EQ(s.CA_SelectDSet(5, 0), items[7]);
    EXPECT_EQ(s.CA_SelectDSet(4, 0), nullptr);   // the next item is a Day: higher code ends the search
}

TEST_F(DSeriesCursor, SelectFromBeforeTheFirstItem)
{
    s.CA_Step(0, 0);
    // CA_SelectDSet takes the first item as its base here, so offset 1 is the second Day.
    // CA_Step(5, 1) from the same state would land on items[0].
    EXPECT_EQ(s.CA_SelectDSet(5, 1), items[1]);   // the first item is the start, not counted
    EXPECT_EQ(s.CA_SelectDSet(5, 0), items[0]);
    EXPECT_EQ(s.CA_SelectDSet(4, 0), nullptr);    // Snap from the first item (a Day) finds no older Week
    PlaceOn(0);
    EXPECT_EQ(s.CA_Step(5, -1), 0);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
    s.QzPyw_FastForward(5);
    s.CA_Step(5, 1);
    // Past the end the select finds nothing, even with offset 0, whereas CA_Step(5, -1) from there
    // returns to the last item.
    EXPECT_EQ(s.CA_SelectDSet(5, 0), nullptr);    // past the end
}

TEST_F(DSeriesCursor, LookupsByClientXAndDate)
{
    // The look-ups by x and by date see just the items of the shown unit, here the Days.
    s.SetPUnits(5);
    // The -1 entries belong to the Week and Month items, which have no position while Days are
    // shown. A look-up that failed to skip them would be misled by these values.
    const int xs[] = {10, 20, -1, 30, 40, -1, -1, 50};
    for (size_t i = 0; i < items.size(); ++i)
        items[i]->clientX = xs[i];
    struct Case { int x; size_t expected; };
    // The answer is the last Day whose clientX is strictly less than x, or the first Day if there
    // is none. So x = 30 gives items[1] at 20, and x = 31 gives items[3] at 30.
    const Case byX[] = {{35, 3}, {5, 0}, {10, 0}, {11, 0}, {30, 1}, {31, 3}, {100, 7}};
    for (const Case& c : byX)
        EXPECT_EQ(s.Client2DSetItem(c.x), items[c.expected]) << c.x;

    struct DCase { double date; size_t expected; };
    // By date the comparison includes equality: kMon + 3 finds the item of that very day. Dates
    // before the first item give the first, dates after the last give the last.
    const DCase byDate[] = {
        {DSeriesTest::kMon - 10, 0}, {DSeriesTest::kMon, 0}, {DSeriesTest::kMon + 2.5, 3},
        {DSeriesTest::kMon + 3, 4}, {DSeriesTest::kMon + 40, 7},
    };
    for (const DCase& c : byDate)
        EXPECT_EQ(s.Date2DSetItem(c.date), items[c.expected]) << c.date;
    EXPECT_EQ(s.GetLastDSet(), items[7]);
    s.SetPUnits(3);
    EXPECT_EQ(s.GetLastDSet(), items[6]);
    // The single Month item lies later than the date asked for, and is still returned as the first
    // of its unit.
    EXPECT_EQ(s.Date2DSetItem(DSeriesTest::kMon), items[6]);
    s.SetPUnits(1);
    EXPECT_EQ(s.GetLastDSet(), nullptr);
}

// The deletion moves a cursor that stood on an item to before the first item; otherwise
// GetCASelected would hand out a pointer to an item no longer in the list.
TEST_F(DSeriesCursor, DeletingTheItemsResetsRangeAndCursor)
{
    PlaceOn(3);
    s.DeleteAllDSet();
    EXPECT_EQ(s.isEmpty(), 1);
    EXPECT_EQ(s.ValueXmin(), -DBL_MAX);
    EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
    EXPECT_EQ(s.GetCASelected(), nullptr);
    EXPECT_EQ(s.CA_Step(5, 1), 0);
}

// The items of every unit as the list holds them, by filtering (what the per-unit
// view must give without filtering).
std::vector<GraphDSet*> Filtered(const GraphDSeries& s, int unit)
{
    std::vector<GraphDSet*> out;
    for (GraphDSet* item : s.GetGraphDSet())
        if (item->unit == unit)
            out.push_back(item);
    return out;
}

// Copies the view through its iterators, so that it can be compared with Filtered in one step,
// order included.
std::vector<GraphDSet*> ViewOf(const GraphDSeries& s, int unit)
{
    std::vector<GraphDSet*> out;
    for (GraphDSet* item : s.UnitItems(unit))
        out.push_back(item);
    return out;
}

TEST_F(DSeriesCursor, UnitViewHoldsEachUnitInListOrder)
{
    // Indexed by unit code, 0 to 5. The second Week is items[5] in the list but has unitIndex 1,
    // its place in the view of Weeks.
    const std::vector<size_t> expected[6] = {{}, {}, {}, {6}, {2, 5}, {0, 1, 3, 4, 7}};
    for (int unit = 0; unit <= 5; ++unit) {
        SCOPED_TRACE(unit);
        const auto view = s.UnitItems(unit);
        ASSERT_EQ(view.size(), expected[unit].size());
        for (size_t i = 0; i < view.size(); ++i) {
            EXPECT_EQ(view[i], items[expected[unit][i]]);
            EXPECT_EQ(view[i]->unitIndex, int(i));
        }
        // At answers null on both sides of the view, so offset arithmetic can pass an index that
        // is out of range. The cast keeps the size signed, as negative indices are legal
        // arguments.
        EXPECT_EQ(view.At(-1), nullptr);
        EXPECT_EQ(view.At(ptrdiff_t(view.size())), nullptr);
    }
    // Emptying the series must empty the unit views too, or they would keep pointing at removed
    // items.
    s.DeleteAllDSet();
    for (int unit = 0; unit <= 5; ++unit)
        EXPECT_TRUE(s.UnitItems(unit).empty()) << unit;
}

TEST(DSeriesUnitView, CodesOutsideTheFiveUnitsHaveTheirOwnView)
{
    // The overlay rule keeps an unknown code as it is; the pane rule makes it 0.
    PlainSeries pane;
    pane.AppendOHLCv(DSeriesTest::kMon, u'X', 0, 0, 0, 1, 0);
    EXPECT_EQ(ViewOf(pane, 0), Filtered(pane, 0));
    EXPECT_EQ(pane.UnitItems(0).size(), 1u);

    GraphDSeriesOHLCv overlay(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    // Code 9 has a view of its own under the overlay rule. The Day stored between its two items
    // must not appear there.
    overlay.AppendOHLCv(DSeriesTest::kMon, char16_t(9), 1, 2, 0.5, 1.5, 0);
    overlay.AppendOHLCv(DSeriesTest::kMon, u'D', 1, 2, 0.5, 1.5, 0);
    overlay.AppendOHLCv(DSeriesTest::kMon + 1, char16_t(9), 1, 2, 0.5, 1.5, 0);
    EXPECT_EQ(overlay.UnitItems(9).size(), 2u);
    EXPECT_EQ(ViewOf(overlay, 9), Filtered(overlay, 9));
    EXPECT_TRUE(overlay.UnitItems(0).empty());
    // Asking for a code that no item has, even a negative one, gives an empty view.
    EXPECT_TRUE(overlay.UnitItems(-7).empty());
}

// Over a long mixed list, stepping and offsets within a unit (answered by index in
// the unit's view) agree with counting the unit's items in the list.
TEST(DSeriesUnitView, CursorWithinAUnitMatchesTheList)
{
    PlainSeries s;
    const char16_t letters[] = {u'D', u'D', u'W', u'D', u'M', u'D', u'W', u'Q'};
    // A fixed seed makes the same list on each run. The unsigned arithmetic wraps by definition,
    // and the letter comes from the high bits because the low bits of such a generator repeat
    // quickly. There are no yearly items, so the loop below starts at unit 2.
    unsigned seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.AppendOHLCv(DSeriesTest::kMon + i, letters[(seed >> 16) % 8], 0, 0, 0, double(i), 0);
    }
    for (int unit : {2, 3, 4, 5}) {
        SCOPED_TRACE(unit);
        const std::vector<GraphDSet*> expected = Filtered(s, unit);
        ASSERT_EQ(ViewOf(s, unit), expected);
        // Backwards from the last item, one step at a time.
        ASSERT_EQ(s.QzPyw_FastForward(unit), 1);
        // The test and decrement in one expression let an unsigned index run down to 0 and stop
        // without wrapping.
        for (size_t i = expected.size(); i-- > 0;) {
            EXPECT_EQ(s.GetCASelected(), expected[i]);
            // The offsets reach over both ends: at i = 1, offset -3 gives -2 and must answer null.
            // The look-ups leave the cursor alone, so the step that follows still starts from
            // expected[i].
            for (int offset : {-3, -1, 0, 2}) {
                const ptrdiff_t at = ptrdiff_t(i) + offset;
                GraphDSet* want = at >= 0 && size_t(at) < expected.size() ? expected[size_t(at)] : nullptr;
                EXPECT_EQ(s.CA_SelectDSet(unit, offset), want) << i << " " << offset;
            }
            EXPECT_EQ(s.CA_Step(unit, -1), i > 0 ? 1 : 0);
        }
        EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_BeforeFirst);
        // Forward by three.
        s.CA_Step(0, 0);
        // A single step lands on the first item, so the strides of three start from index 0.
        ASSERT_EQ(s.CA_Step(unit, 1), 1);
        for (size_t i = 0; i < expected.size(); i += 3) {
            EXPECT_EQ(s.GetCASelected(), expected[i]);
            // A stride that runs past the last item returns 0 and doesn't stop on the last one.
            // With 10 items the cursor visits 0, 3, 6 and 9, and the next stride goes past the
            // end.
            EXPECT_EQ(s.CA_Step(unit, 3), i + 3 < expected.size() ? 1 : 0);
        }
        EXPECT_EQ(s.GetCAState(), GraphDSeries::CA_PastLast);
    }
}

// A series emptied and filled again holds exactly the new items, in order, and its
// cursor walks them (the fill reuses the emptied storage).
TEST(DSeriesRefill, HoldsOnlyTheNewItemsInOrder)
{
    PlainSeries s;
    // Six and nine earlier items leave some storage over after the four new ones, two leave too
    // little. The earlier closes start at 500, so a value left from the first fill would show up
    // at once.
    for (int earlier : {6, 2, 9}) {
        for (int i = 0; i < earlier; ++i)
            s.AppendOHLCv(DSeriesTest::kMon + i, u'D', 0, 0, 0, 500.0 + i, 0);
        s.DeleteAllDSet();
        EXPECT_EQ(s.GetCount_(), 0);
        const double closes[] = {10.0, 20.0, 30.0, 40.0};
        for (int i = 0; i < 4; ++i)
            s.AppendOHLCv(DSeriesTest::kMon + 7 + i, i == 2 ? u'W' : u'D', 0, 0, 0, closes[i], 0);
        std::vector<double> seen;
        for (const GraphDSet* item : s.GetGraphDSet())
            seen.push_back(item->valueY);
        EXPECT_EQ(seen, (std::vector<double>{10.0, 20.0, 30.0, 40.0})) << earlier;
        EXPECT_EQ(s.ValueXmin(), DSeriesTest::kMon + 7);
        EXPECT_EQ(s.ValueXmax(), DSeriesTest::kMon + 10);
        s.CA_Step(0, 0);
        // The second new item of unit Week sits at index 2, so the third Day is at index 3 with
        // close 40. This also shows that the unit of a reused item was set anew.
        EXPECT_EQ(s.CA_Step(5, 3), 1);   // the third day is the fourth item
        ASSERT_NE(s.GetCASelected(), nullptr);
        EXPECT_EQ(s.GetCASelected()->valueY, 40.0) << earlier;
        s.RecalcDSet(GRM_DSet, 1);       // ends the fill: what it did not reuse is freed
        s.DeleteAllDSet();
    }
}

// An item with an unknown code is kept and counted, but its unit is 0, which none of the steps for
// units 1 to 5 match.
TEST(DSeriesUnknownUnit, IsNeverShownOrStepped)
{
    PlainSeries s;
    s.AppendOHLCv(DSeriesTest::kMon, u'X', 0, 0, 0, 1, 0);
    s.SetPUnits(5);
    EXPECT_EQ(s.GetCount_(), 1);
    EXPECT_EQ(s.GetGraphDSet().front()->unit, 0);
    EXPECT_EQ(s.GetLastDSet(), nullptr);
    for (int unit = 1; unit <= 5; ++unit)
        EXPECT_EQ(s.CA_Step(unit, 1), 0);
}

TEST(DSeriesRecalc, MarkThenForce)
{
    PlainSeries s;
    // With 0 as the second argument the call just records the mark; with 1 it computes what has
    // been marked so far, even when its own mask is 0. PlainSeries counts the computations per
    // unit in calls.
    s.RecalcDSet(GRM_DSet, 0);
    EXPECT_TRUE(s.GetRecalcMask() & GRM_DSet);
    for (int unit = 1; unit <= 5; ++unit)
        EXPECT_EQ(s.calls[unit], 0);
    s.RecalcDSet(0, 1);
    for (int unit = 1; unit <= 5; ++unit)
        EXPECT_EQ(s.calls[unit], 1) << unit;
    EXPECT_EQ(s.calls[0], 0);
    EXPECT_FALSE(s.GetRecalcMask() & GRM_DSet);
    // New items make the drawn curves stale, so the recalculation trades the mark on the data for
    // one on the curves.
    EXPECT_TRUE(s.GetRecalcMask() & GRM_Curves);
    s.RecalcDSet(0, 1);   // nothing marked: nothing computed
    EXPECT_EQ(s.calls[5], 1);
}

TEST(DSeriesRecalc, RecalcClearsTheSignals)
{
    PlainSeries s;
    // The first field of a signal is its unit. A full recalculation drops the signals of all
    // units, here 5 and 4.
    s.Buy().push_back({5, DSeriesTest::kMon, 0, 1});
    s.Sell().push_back({4, DSeriesTest::kMon, 0, 1});
    s.RecalcDSet(GRM_DSet, 1);
    EXPECT_TRUE(s.BuySignals().empty());
    EXPECT_TRUE(s.SellSignals().empty());
}

TEST(DSeriesRecalc, LayoutWithoutPaneOnlyClearsTheMask)
{
    PlainSeries s;
    s.SetRecalcMask(GRM_DSet, 0);
    const unsigned before = s.GetRecalcMask();
    // RecalcLayout returns the marks it found and leaves the mask empty. Without a pane nothing is
    // computed, and other tests use this to start from a clean mask.
    EXPECT_EQ(s.RecalcLayout(0), before);
    EXPECT_EQ(s.GetRecalcMask(), 0u);
    EXPECT_EQ(s.calls[5], 0);
}

TEST(DSeriesRecalc, LayoutInAPaneRecalculates)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    auto* s = new PlainSeries;
    form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
    EXPECT_EQ(s->GetForm(), form);
    s->SetRecalcMask(GRM_DSet, 0);
    // In a pane the data is computed within the call, so the returned mask carries the mark on the
    // curves and no longer the one on the data.
    const unsigned mask = s->RecalcLayout(0);
    EXPECT_TRUE(mask & GRM_Curves);
    EXPECT_FALSE(mask & GRM_DSet);
    EXPECT_EQ(s->calls[3], 1);
    // The series comes off the form before the test gives up its own reference, and the form goes
    // last.
    form->RemoveDSeries(QStringLiteral("Plain"));
    s->Release();
    form->Release();
}

TEST(DSeriesRecalc, SignalsOfOneUnitAndOfUnitZeroAreDropped)
{
    PlainSeries s;
    // Recalculating unit 5 must keep what other units found. Of the buy signals, both of unit 5
    // and the one of unit 0 go, leaving unit 4; of the sell signals unit 3 stays.
    s.Buy() = {{5, 1, 0, 0}, {4, 2, 0, 0}, {0, 3, 0, 0}, {5, 4, 0, 0}};
    s.Sell() = {{3, 1, 0, 0}, {5, 2, 0, 0}};
    s.RecalcDSet_Signals(5);
    ASSERT_EQ(s.BuySignals().size(), 1u);
    EXPECT_EQ(s.BuySignals()[0].unit, 4);
    ASSERT_EQ(s.SellSignals().size(), 1u);
    EXPECT_EQ(s.SellSignals()[0].unit, 3);
}

TEST(DSeriesStyles, OnlyAChangeMarks)
{
    PlainSeries s;   // draw style 1, calc type 1
    auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), 0, 0, 1);
    // The first argument sets marks and the second clears them, so (0, ~0u) empties the mask. The
    // axis must start empty for the checks to show what the setters add.
    axis->SetRecalcMask(0, ~0u);
    s.SetMapAxisX(axis);
    EXPECT_EQ(s.SetDrawStyle(1), 1);
    EXPECT_FALSE(s.GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(s.SetCalcType(1), 1);
    EXPECT_FALSE(s.GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(axis->GetRecalcMask() & (GRM_Scale | GRM_Labels), 0u);
    EXPECT_EQ(s.SetDrawStyle(3), 3);
    EXPECT_TRUE(s.GetRecalcMask() & GRM_DSet);
    // With no pane this just clears the mark left by the draw style, so the next check proves that
    // the calc type sets it again.
    s.RecalcLayout(0);
    EXPECT_EQ(s.SetCalcType(2), 2);
    EXPECT_TRUE(s.GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(axis->GetRecalcMask() & (GRM_Scale | GRM_Labels), unsigned(GRM_Scale | GRM_Labels));
    EXPECT_EQ(s.GetDrawStyle(), 3);
    EXPECT_EQ(s.GetCalcType(), 2);
    // The series outlives the axis in this test, so it lets go of the axis before that is
    // released.
    s.SetMapAxisX(nullptr);
    axis->Release();
}

TEST(DSeriesStyles, UnitChangeFlagsBothAxes)
{
    PlainSeries s;
    auto* x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), 0, 0, 1);
    auto* y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 0, 0, 1);
    x->SetRecalcMask(0, ~0u);
    y->SetRecalcMask(0, ~0u);
    s.SetMapAxisX(x);
    s.SetMapAxisY(y);
    // Setting unit 0 on a new series is no change and must leave the axes unmarked.
    EXPECT_EQ(s.SetPUnits(0), 0);
    EXPECT_EQ(y->GetRecalcMask(), 0u);
    EXPECT_EQ(s.SetPUnits(4), 4);
    // Comparing with the full 0x108 requires both bits; a plain test of the & result would pass
    // with one of them.
    EXPECT_EQ(x->GetRecalcMask() & 0x108u, 0x108u);
    EXPECT_EQ(y->GetRecalcMask() & 0x108u, 0x108u);
    s.SetMapAxisX(nullptr);
    s.SetMapAxisY(nullptr);
    x->Release();
    y->Release();
}

TEST(DSeriesShowing, ShowingMarksHidingDoesNot)
{
    PlainSeries s;
    // Clears the mask first, so the mark seen after ObjectEoD(1) can't be an older one.
    s.RecalcLayout(0);
    EXPECT_EQ(s.ObjectEoD(0), 0);
    EXPECT_FALSE(s.GetFlags() & EoD_Shown);
    EXPECT_FALSE(s.GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(s.ObjectEoD(1), 1);
    EXPECT_TRUE(s.GetFlags() & EoD_Shown);
    EXPECT_TRUE(s.GetRecalcMask() & GRM_DSet);
}

TEST(DSeriesLimits, OnlyRealLimitsAreStored)
{
    PlainSeries s;
    s.SetLimitEA(1.5, 2.5);
    // -DBL_MAX means "leave this side as it is", for each side on its own. The pair goes from
    // (1.5, 2.5) to (1.5, 5.0) and then to (-3.0, 5.0); an ordinary negative number is a real
    // limit.
    s.SetLimitEA(-DBL_MAX, 5.0);
    EXPECT_EQ(s.LimitEALow(), 1.5);
    EXPECT_EQ(s.LimitEAHigh(), 5.0);
    s.SetLimitEA(-3.0, -DBL_MAX);
    EXPECT_EQ(s.LimitEALow(), -3.0);
    EXPECT_EQ(s.LimitEAHigh(), 5.0);
}

TEST(DSeriesReplay, ItemsAfterTheReplayDateStop)
{
    PlainSeries s;
    GraphDSet before(DSeriesTest::kMon, 5), on(DSeriesTest::kMon + 1, 5), after(DSeriesTest::kMon + 2, 5);
    EXPECT_EQ(s.ReplayDiscontinueCheck({}, &after), 0);
    s.SetReplayCursor(1, DSeriesTest::kMon + 1);
    EXPECT_EQ(s.ReplayDiscontinueCheck({}, &before), 0);
    // The item on the replay date itself is still shown; the stop begins with the first item
    // strictly after it.
    EXPECT_EQ(s.ReplayDiscontinueCheck({}, &on), 0);
    EXPECT_EQ(s.ReplayDiscontinueCheck({}, &after), 1);
    // The switch decides, not the date: with replay off the same date stops nothing.
    s.SetReplayCursor(0, DSeriesTest::kMon + 1);
    EXPECT_EQ(s.ReplayDiscontinueCheck({}, &after), 0);
}

TEST(DSeriesSettings, DefaultsAndStoredValues)
{
    DovraField chart(QStringLiteral("Chart"));
    PlainSeries s;
    s.CreateGridProps(nullptr, chart);
    DovraField item = chart.SelectItem(QStringLiteral("DSeries"));
    ASSERT_FALSE(item.IsVoid());
    // The two styles are stored as attributes of the item, the signal settings as its child items.
    // Code that reads saved charts has to look in the matching place.
    EXPECT_EQ(item.r_Attr().SelectItem(QStringLiteral("PlotStyle")).r_data().c_int(), 1);
    EXPECT_EQ(item.r_Attr().SelectItem(QStringLiteral("CalcStyle")).r_data().c_int(), 1);
    EXPECT_EQ(item.SelectItem(QStringLiteral("SignalRadius")).r_data().c_int(), 8);
    EXPECT_EQ(item.SelectItem(QStringLiteral("BuySignals")).r_data().c_int(), 0);
    LOGPEN pen;
    ASSERT_TRUE(DovrauiRecord_FromData(item.SelectItem(QStringLiteral("PenBuySignal")).r_data(), pen));
    EXPECT_EQ(pen.lopnStyle, PS_SOLID);
    EXPECT_EQ(pen.lopnWidth.x, 2);
    // A LOGPEN colour holds red in its lowest byte, so 0x008000 is green and 0x0000AF is red.
    EXPECT_EQ(pen.lopnColor, 0x008000u);
    ASSERT_TRUE(DovrauiRecord_FromData(item.SelectItem(QStringLiteral("PenSellSignal")).r_data(), pen));
    EXPECT_EQ(pen.lopnColor, 0x0000AFu);

    // A second series bound to the stored item takes the stored values.
    item.r_Attr().SelectItem(QStringLiteral("PlotStyle")).r_data() = 4;
    // The item refers to the data inside chart and is no copy, so the second series sees these
    // writes when it reads the same chart.
    item.SelectItem(QStringLiteral("SignalRadius")).r_data() = 12;
    PlainSeries again;
    again.CreateGridProps(nullptr, chart);
    EXPECT_EQ(again.GetDrawStyle(), 4);
    EXPECT_EQ(again.SignalRadius(), 12);
}

TEST(DSeriesSettings, BrokenStoredPenIsReplacedByTheDefault)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeries"));
    // Two kinds of broken data: a blob too short for a pen record and a plain integer. Both must
    // fail the conversion and be overwritten in the stored item, not just be ignored in memory.
    const char bytes[3] = {1, 2, 3};
    stored.DeclareItem(QStringLiteral("PenBuySignal"), DovraData(QByteArray(bytes, 3), kDovraBlobType));
    stored.DeclareItem(QStringLiteral("PenSellSignal"), DovraData(7));
    PlainSeries s;
    s.CreateGridProps(nullptr, chart);
    LOGPEN pen;
    ASSERT_TRUE(DovrauiRecord_FromData(stored.SelectItem(QStringLiteral("PenBuySignal")).r_data(), pen));
    EXPECT_EQ(pen.lopnColor, 0x008000u);
    ASSERT_TRUE(DovrauiRecord_FromData(stored.SelectItem(QStringLiteral("PenSellSignal")).r_data(), pen));
    EXPECT_EQ(pen.lopnColor, 0x0000AFu);
}

TEST(DSeriesSettings, WithoutSignalsTheSignalKeysAreDeleted)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeries"));
    for (const char* key : {"BuySignals", "PenBuySignal", "SellSignals", "PenSellSignal", "SignalRadius"})
        stored.DeclareItem(QString::fromLatin1(key), DovraData(1));
    stored.DeclareItem(QStringLiteral("Other"), DovraData(2));
    // Constructed with 0 the series has no signals. It removes the five signal keys from a chart
    // that holds them, but leaves keys it doesn't know and still writes its styles.
    PlainSeries s(0);
    s.CreateGridProps(nullptr, chart);
    for (const char* key : {"BuySignals", "PenBuySignal", "SellSignals", "PenSellSignal", "SignalRadius"})
        EXPECT_FALSE(stored.Exists(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(stored.Exists(QStringLiteral("Other")));
    EXPECT_TRUE(stored.r_Attr().Exists(QStringLiteral("PlotStyle")));
}

TEST(DSeriesSettings, EditsOfTheBaseKeys)
{
    PlainSeries s;
    struct Case { int in; int stored; };
    // The radius is limited to 4 to 16 and an edit out of range is accepted with the nearest
    // bound: 3 becomes 4, 20 becomes 16. The key is matched without regard to case.
    const Case radii[] = {{3, 4}, {4, 4}, {9, 9}, {16, 16}, {20, 16}, {-5, 4}};
    for (const Case& c : radii) {
        EXPECT_EQ(s.UpdateGridProps(DovraField(QStringLiteral("signalradius"), DovraData(c.in)), 0), 1);
        EXPECT_EQ(s.SignalRadius(), c.stored) << c.in;
    }
    // A pen edit of the right record recalculates; a record of the wrong size is refused.
    s.SetRecalcMask(GRM_DSet, 0);
    const LOGPEN red = MakeLOGPEN(PS_DASH, 3, 0x0000FF);
    EXPECT_EQ(s.UpdateGridProps(DovraField(QStringLiteral("PenBuySignal"), DovrauiRecord_ToData(red)), 0), 1);
    EXPECT_EQ(s.calls[5], 1);
    const char bytes[10] = {};
    // 0 is returned both for a refused value and for a key the series doesn't claim, so the caller
    // can't tell the two apart.
    EXPECT_EQ(s.UpdateGridProps(DovraField(QStringLiteral("PenSellSignal"), DovraData(QByteArray(bytes, 10), kDovraBlobType)), 0), 0);
    EXPECT_EQ(s.UpdateGridProps(DovraField(QStringLiteral("Unclaimed"), DovraData(1)), 0), 0);
}

TEST(DSeriesScripts, SignalSwitches)
{
    PlainSeries none(0);
    // A series without signals treats the switch as an unknown setting and returns INT_MIN.
    EXPECT_EQ(none.SetConfig_i("SignalBUY", 1), INT_MIN);
    PlainSeries s;
    s.Buy() = {{0, 1, 0, 0}, {5, 1, 0, 0}};
    // Any non-zero value is stored as 1, and the stored value is what comes back. Here 7 gives 1.
    EXPECT_EQ(s.SetConfig_i("signalbuy", 7), 1);
    EXPECT_EQ(s.GetBuySignals(), 1);
    ASSERT_EQ(s.BuySignals().size(), 1u);   // signals of unit 0 dropped
    EXPECT_EQ(s.SetConfig_i("SIGNALSELL", 1), 1);
    EXPECT_EQ(s.GetSellSignals(), 1);
    EXPECT_EQ(s.SetConfig_i("SignalSELL", 0), 0);
    // The name must match in full; "Signal" alone selects neither switch.
    EXPECT_EQ(s.SetConfig_i("Signal", 1), INT_MIN);
}

TEST(DSeriesScripts, HandlesNameLiveSeriesOnly)
{
    auto* s = new PlainSeries;
    // The handle is kept as a number, because the last check needs it after the series is gone.
    const int handle = s->GetHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(GraphDSeries_FromHandle(handle), s);
    EXPECT_EQ(GraphDSeries_FromHandle(0), nullptr);
    auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), 0, 0, 1);
    EXPECT_EQ(GraphDSeries_FromHandle(axis->GetHandle()), nullptr);   // another kind of element
    axis->Release();
    s->Release();
    // After the release the same handle must give null, so a script that keeps an old handle can't
    // reach a deleted series.
    EXPECT_EQ(GraphDSeries_FromHandle(handle), nullptr);
}

TEST(DSeriesLocks, LabelsOfTheSeriesFollowItsLocks)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    auto* s = new PlainSeries(1, QStringLiteral("Mine"));
    auto* other = new PlainSeries(1, QStringLiteral("Other"));
    form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
    form->AttachDSeries(other, QStringLiteral("Period"), QStringLiteral("Price"));
    // A label belongs to the series passed to its constructor, not to the form. Both labels sit on
    // the same form, so the checks show that locks follow the owner.
    auto* own = new GraphLabel(s, QStringLiteral("MineLabel"));
    auto* foreign = new GraphLabel(other, QStringLiteral("OtherLabel"));
    form->AttachLabel(own);
    form->AttachLabel(foreign);

    const int flags = s->SetEALocks(EALock_Opened | EALock_Enabled, 0);
    EXPECT_EQ(flags & (EALock_Opened | EALock_Enabled), EALock_Opened | EALock_Enabled);
    EXPECT_EQ(own->GetFlags() & EALock_Enabled, EALock_Enabled);
    EXPECT_EQ(foreign->GetFlags() & EALock_Enabled, 0);
    EXPECT_EQ(s->SetEALocks(0, 0), flags);   // (0, 0) only reads

    s->SetEALocks(EALock_Created, 0);
    // Clearing takes away Opened and Enabled, from the series and from its labels, but
    // EALock_Created stays.
    s->ClearEALocks();
    EXPECT_EQ(s->GetFlags() & (EALock_Opened | EALock_Enabled), 0);
    EXPECT_EQ(s->GetFlags() & EALock_Created, EALock_Created);
    EXPECT_EQ(own->GetFlags() & (EALock_Opened | EALock_Enabled), 0);

    // The labels go before the series they were built on, and the form goes last.
    own->Release();
    foreign->Release();
    form->RemoveDSeries(QStringLiteral("Mine"));
    form->RemoveDSeries(QStringLiteral("Other"));
    s->Release();
    other->Release();
    form->Release();
}

// The read-out box goes to the side of the cursor away from the pane's middle and is
// kept inside the pane; the screen under it comes back on UndoLegend.
TEST(DSeriesReadout, BoxPlacementAndSaveUnder)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    auto* s = new PlainSeries;
    form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));

    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    struct Case { QPoint at; QSize size; QPoint centre; };
    // The centre lies one full box width and height from the cursor, then is moved so the box
    // fits. For (300, 50) and 100 x 40 that is 300 - 100 and 50 + 40. For (10, 10) and 300 x 40
    // the centre 310 would put the right edge at 460, so it becomes 250.
    const Case cases[] = {
        {{300, 50}, {100, 40}, {200, 90}},    // right half: left of the cursor; upper half: below
        {{10, 290}, {100, 40}, {110, 250}},   // left half: right of it; lower half: above
        {{10, 10}, {300, 40}, {250, 50}},     // would cross the right edge
        {{390, 10}, {300, 40}, {150, 50}},    // would cross the left edge
        {{200, 10}, {100, 300}, {300, 150}},  // the middle itself counts as left; too tall: kept off the bottom
    };
    for (const Case& c : cases) {
        // AllocLegend takes non-const pointers, so the const table entries are copied first.
        QPoint at = c.at;
        QSize size = c.size;
        EXPECT_EQ(s->AllocLegend(g, &at, &size), c.centre) << c.at.x() << "," << c.at.y();
    }

    QPoint at(300, 50);
    QSize size(100, 40);
    const QPoint centre = s->AllocLegend(g, &at, &size);
    // Paints exactly the box area, from (150, 70), as a caller would draw its read-out, so
    // UndoLegend has something to put back.
    g.fillRect(QRect(centre.x() - 50, centre.y() - 20, 100, 40), Qt::black);
    EXPECT_EQ(image.pixel(centre), qRgb(0, 0, 0));
    s->UndoLegend(g);
    g.end();
    EXPECT_EQ(image.pixel(centre), qRgb(255, 255, 255));
    // A pixel just inside the top left corner shows that the whole box is restored, not just its
    // centre.
    EXPECT_EQ(image.pixel(centre.x() - 49, centre.y() - 19), qRgb(255, 255, 255));

    form->RemoveDSeries(QStringLiteral("Plain"));
    s->Release();
    form->Release();
}

} // namespace DSeriesBaseTest
