// The stack's latch of one bar set into several price panes: every pane ends with the
// items and ranges a load into that pane alone gives, each pane's items its own, and a
// change to the bars after a latch reaches every pane at the next one.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <vector>

namespace StackLatchTest {

constexpr double kNone = -DBL_MAX;
constexpr int kOtherUnit = 'X';   // an unknown letter keeps its value as the unit code

// Bars of every kind a fill treats apart: all five units, a daily bar on a Saturday
// (dropped), a daily bar without prices (ends a Heikin-Ashi run), a full-body bar and
// a bar of an unknown unit letter. Days, with the trend codes worked by hand:
//   Tue 45293  o10   h12  l9   c11    first with prices        0
//   Wed 45294  o11   h13  l10  c10.5  below 11, below open     6
//   Sat 45297  (dropped)
//   Mon 45299  o8.5  h11  l8   c9     below 10.5, above open   2
//   Tue 45300  no prices                                       0
//   Wed 45301  o9    h9.5 l9   c9.5   at/above 9, above open   1 (full up body: body 1)
GraphOHLCvsDSet* MakeSet()
{
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    set->AppendOHLCvsDSet(45292.0, u'Y', 10, 20, 5, 15, 900, 0, 0);
    set->AppendOHLCvsDSet(45292.0, u'Q', 10, 20, 5, 15, 900, 0, 0);
    set->AppendOHLCvsDSet(45292.0, u'M', 10, 20, 5, 15, 900, 0, 0);
    set->AppendOHLCvsDSet(45291.0, u'W', 10, 13, 9, 10.5, 300, 0, 0);
    set->AppendOHLCvsDSet(45298.0, u'W', 8.5, 11, 8, 9.5, 400, 0, 0);
    set->AppendOHLCvsDSet(45293.0, u'D', 10, 12, 9, 11, 100, 1, 0x10);
    set->AppendOHLCvsDSet(45294.0, u'D', 11, 13, 10, 10.5, 100, 2, 0);
    set->AppendOHLCvsDSet(45297.0, u'D', 1, 1, 1, 1, 1, 0, 0);
    set->AppendOHLCvsDSet(45299.0, u'D', 8.5, 11, 8, 9, 100, 3, 0);
    set->AppendOHLCvsDSet(45300.0, u'D', kNone, kNone, kNone, kNone, 100, 4, 0);
    set->AppendOHLCvsDSet(45301.0, u'D', 9, 9.5, 9, 9.5, 100, 5, 0);
    set->AppendOHLCvsDSet(45302.0, char16_t(kOtherUnit), 7, 8, 6, 7.5, 50, 0, 0);
    return set;
}

GraphDSeriesOHLCv* PriceOf(ChartCtrl* chart)
{
    return dynamic_cast<GraphDSeriesOHLCv*>(chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price")));
}

// Three price panes in one stack, the bars latched and every pane recalculated.
struct ThreePanes
{
    GraphHarness view{600, 600};
    GraphOHLCvsDSet* set = MakeSet();
    std::vector<GraphDSeriesOHLCv*> prices;

    ThreePanes()
    {
        for (const char* tag : {"Price", "Second", "Third"})
            prices.push_back(PriceOf(PriceChart_Add(view, QString::fromLatin1(tag))));
        set->AddRef();
        view.LatchBars(set);
        Recalc();
    }
    ~ThreePanes() { set->Release(); }
    void Relatch()
    {
        view.Stack().LatchOHLCvsDSet(set);
        Recalc();
    }
    void Recalc()
    {
        for (ChartCtrl* c : view.Stack().GetShownCharts())
            c->GetGraphForm()->RecalcLayout(0);
    }
};

// Everything a fill and calculation leave in an item.
void ExpectSameItem(const SOHLCvItem& a, const SOHLCvItem& b)
{
    EXPECT_EQ(a.date, b.date);
    EXPECT_EQ(a.ownDate, b.ownDate);
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.unitIndex, b.unitIndex);
    EXPECT_EQ(a.valueY, b.valueY);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.open, b.open);
    EXPECT_EQ(a.high, b.high);
    EXPECT_EQ(a.low, b.low);
    EXPECT_EQ(a.close, b.close);
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.shorts, b.shorts);
    EXPECT_EQ(a.trend, b.trend);
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.haOpen, b.haOpen);
    EXPECT_EQ(a.haHigh, b.haHigh);
    EXPECT_EQ(a.haLow, b.haLow);
    EXPECT_EQ(a.haClose, b.haClose);
    EXPECT_EQ(a.haTrend, b.haTrend);
    EXPECT_EQ(a.haBody, b.haBody);
}

// The series as a load into it alone, outside any latch of a stack, leaves it.
void ExpectAsLoadedAlone(const GraphDSeriesOHLCv& pane, const GraphOHLCvsDSet& set)
{
    GraphDSeriesOHLCv alone(QStringLiteral("Alone"), DrawStyleOHLCv_Candles);
    set.LoadOHLCvsDSet(&alone);
    alone.RecalcDSet(GRM_DSet, 1);
    const auto& want = alone.GetGraphDSet();
    const auto& got = pane.GetGraphDSet();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameItem(*static_cast<const SOHLCvItem*>(got[i]), *static_cast<const SOHLCvItem*>(want[i]));
    }
    for (int unit : {0, 1, 2, 3, 4, 5, kOtherUnit}) {
        SCOPED_TRACE(unit);
        const auto gotUnit = pane.UnitItems(unit);
        const auto wantUnit = alone.UnitItems(unit);
        ASSERT_EQ(gotUnit.size(), wantUnit.size());
        EXPECT_EQ(gotUnit.datesInOrder(), wantUnit.datesInOrder());
        for (size_t k = 0; k < gotUnit.size(); ++k)
            EXPECT_EQ(gotUnit[k]->date, wantUnit[k]->date);
        if (unit <= 5) {
            EXPECT_EQ(pane.ValueYmin(unit), alone.ValueYmin(unit));
            EXPECT_EQ(pane.ValueYmax(unit), alone.ValueYmax(unit));
        }
    }
    EXPECT_EQ(pane.ValueXmin(), alone.ValueXmin());
    EXPECT_EQ(pane.ValueXmax(), alone.ValueXmax());
}

// Two price series loaded in one open pass of `set` (the test loads them).
struct TwoInOnePass
{
    explicit TwoInOnePass(const GraphOHLCvsDSet* set) : pass(set) {}
    const GraphOHLCvsDSet::LatchPass pass;
    GraphDSeriesOHLCv a{QStringLiteral("A"), DrawStyleOHLCv_Candles};
    GraphDSeriesOHLCv b{QStringLiteral("B"), DrawStyleOHLCv_Candles};
};

std::vector<int> DayTrends(const GraphDSeriesOHLCv& s)
{
    std::vector<int> out;
    for (const SOHLCvItem* item : s.UnitItems<SOHLCvItem>(EPUnits_Day))
        out.push_back(item->trend);
    return out;
}

TEST(StackLatch, EveryPaneHoldsWhatALoadIntoItAloneGives)
{
    ThreePanes panes;
    for (size_t p = 0; p < panes.prices.size(); ++p) {
        SCOPED_TRACE(p);
        GraphDSeriesOHLCv& s = *panes.prices[p];
        ASSERT_NE(&s, nullptr);
        ExpectAsLoadedAlone(s, *panes.set);
        // Worked by hand (see MakeSet).
        EXPECT_EQ(DayTrends(s), (std::vector<int>{0, 6, 2, 0, 1}));
        const auto days = s.UnitItems<SOHLCvItem>(EPUnits_Day);
        EXPECT_EQ(days[4]->body, 1);
        EXPECT_EQ(days[1]->haClose, 11.125);   // (11 + 13 + 10 + 10.5) / 4
        EXPECT_EQ(days[1]->haOpen, 10.5);      // (10 + 11) / 2
        EXPECT_EQ(days[3]->haClose, kNone);    // no prices
        EXPECT_EQ(days[4]->haClose, kNone);    // first of a new run
        EXPECT_EQ(s.ValueYmin(EPUnits_Day), 8.0);
        EXPECT_EQ(s.ValueYmax(EPUnits_Day), 13.0);
        EXPECT_EQ(s.UnitItems(kOtherUnit).size(), 1u);
        EXPECT_EQ(s.GetGraphDSet().size(), 11u);   // twelve bars, the Saturday dropped
    }
}

TEST(StackLatch, EachPaneOwnsItsItems)
{
    ThreePanes panes;
    SOHLCvItem* first = panes.prices[0]->UnitItems<SOHLCvItem>(EPUnits_Day)[2];
    SOHLCvItem* second = panes.prices[1]->UnitItems<SOHLCvItem>(EPUnits_Day)[2];
    SOHLCvItem* third = panes.prices[2]->UnitItems<SOHLCvItem>(EPUnits_Day)[2];
    ASSERT_NE(first, second);
    ASSERT_NE(second, third);
    first->close = 99.0;
    EXPECT_EQ(second->close, 9.0);
    EXPECT_EQ(third->close, 9.0);
}

TEST(StackLatch, ALoadedSeriesPlacesDoNotTravel)
{
    // Where the first series' pane placed its bars is no place in another pane: a
    // series loaded after it starts with the client x of a new item.
    GraphOHLCvsDSet* set = MakeSet();
    {
        TwoInOnePass two(set);
        set->LoadOHLCvsDSet(&two.a);
        for (GraphDSet* item : two.a.GetGraphDSet())
            item->clientX = 123;
        set->LoadOHLCvsDSet(&two.b);
        ASSERT_EQ(two.b.GetGraphDSet().size(), two.a.GetGraphDSet().size());
        for (const GraphDSet* item : two.b.GetGraphDSet())
            EXPECT_EQ(item->clientX, 0);
    }
    set->Release();
}

TEST(StackLatch, AChangeToTheBarsAfterALatchReachesEveryPane)
{
    ThreePanes panes;
    // Monday's close rises to 12 (high 12): up on the day before and on its open, and
    // Wednesday's 9.5 now falls below it, on a rising body.
    GraphOHLCvsDSet::List& bars = panes.set->GetOHLCvsDataset();
    bars[8].close = 12.0;
    bars[8].high = 12.0;
    panes.Relatch();
    for (size_t p = 0; p < panes.prices.size(); ++p) {
        SCOPED_TRACE(p);
        const GraphDSeriesOHLCv& s = *panes.prices[p];
        EXPECT_EQ(s.UnitItems<SOHLCvItem>(EPUnits_Day)[2]->close, 12.0);
        EXPECT_EQ(DayTrends(s), (std::vector<int>{0, 6, 1, 0, 2}));
        ExpectAsLoadedAlone(s, *panes.set);
    }

    // A bar appended: every pane has it, with its range.
    panes.set->AppendOHLCvsDSet(45302.0, u'D', 9.5, 30.0, 9.5, 29.0, 100, 0, 0);
    panes.Relatch();
    for (size_t p = 0; p < panes.prices.size(); ++p) {
        SCOPED_TRACE(p);
        const GraphDSeriesOHLCv& s = *panes.prices[p];
        EXPECT_EQ(s.UnitItems(EPUnits_Day).size(), 6u);
        EXPECT_EQ(s.ValueYmax(EPUnits_Day), 30.0);
        EXPECT_EQ(DayTrends(s).back(), 1);   // 29 above 9.5 and above its open
    }
}

TEST(StackLatch, PanesShowingOtherUnitsEachGetTheirOwnUnitRight)
{
    ThreePanes panes;
    std::vector<ChartCtrl*> charts = panes.view.Stack().GetShownCharts();
    ASSERT_EQ(charts.size(), 3u);
    const int units[] = {EPUnits_Day, EPUnits_Week, EPUnits_Month};
    for (size_t p = 0; p < 3; ++p)
        charts[p]->SetPUnits(units[p]);
    GraphOHLCvsDSet::List& bars = panes.set->GetOHLCvsDataset();
    bars[4].high = 14.0;   // the second week's high
    panes.Relatch();

    struct Want
    {
        const char* name;
        int unit;
        size_t count;
        double low, high;
    };
    // Worked from MakeSet: two weeks (lows 9 and 8, highs 13 and now 14); one month.
    const Want wants[] = {
        {.name = "days", .unit = EPUnits_Day, .count = 5, .low = 8.0, .high = 13.0},
        {.name = "weeks", .unit = EPUnits_Week, .count = 2, .low = 8.0, .high = 14.0},
        {.name = "months", .unit = EPUnits_Month, .count = 1, .low = 5.0, .high = 20.0},
    };
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(wants[p].name);
        const GraphDSeriesOHLCv& s = *panes.prices[p];
        EXPECT_EQ(s.GetPUnits(), wants[p].unit);
        EXPECT_EQ(s.UnitItems(wants[p].unit).size(), wants[p].count);
        EXPECT_EQ(s.ValueYmin(wants[p].unit), wants[p].low);
        EXPECT_EQ(s.ValueYmax(wants[p].unit), wants[p].high);
        ExpectAsLoadedAlone(s, *panes.set);
    }
}

// Inside one pass: a series is copied only from one loaded from the bars as they
// stand now and unchanged since.
TEST(StackLatch, APassNeverCopiesStaleItems)
{
    GraphOHLCvsDSet* set = MakeSet();
    {
        // The bars changed after the first load: the second sees the change.
        TwoInOnePass two(set);
        set->LoadOHLCvsDSet(&two.a);
        set->GetOHLCvsDataset()[5].close = 42.0;
        set->LoadOHLCvsDSet(&two.b);
        EXPECT_EQ(two.b.UnitItems<SOHLCvItem>(EPUnits_Day)[0]->close, 42.0);
        EXPECT_EQ(two.a.UnitItems<SOHLCvItem>(EPUnits_Day)[0]->close, 11.0);
    }
    {
        // The first series was refilled from other bars since: not a source any more.
        GraphOHLCvsDSet* other = new GraphOHLCvsDSet(QStringLiteral("Other"));
        other->AppendOHLCvsDSet(45293.0, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
        TwoInOnePass two(set);
        set->LoadOHLCvsDSet(&two.a);
        other->LoadOHLCvsDSet(&two.a);
        set->LoadOHLCvsDSet(&two.b);
        ASSERT_EQ(two.b.UnitItems(EPUnits_Day).size(), 5u);
        EXPECT_EQ(two.b.UnitItems<SOHLCvItem>(EPUnits_Day)[0]->close, 42.0);
        other->Release();
    }
    set->Release();
}

TEST(StackLatch, TheRevisionMovesWithEveryChangeToTheList)
{
    GraphOHLCvsDSet set(QStringLiteral("DSet"));
    uint64_t last = set.Revision();
    auto moved = [&] {
        const bool m = set.Revision() != last;
        last = set.Revision();
        return m;
    };
    set.AppendOHLCvsDSet(45293.0, u'D', 1, 2, 0.5, 1.5, 10, 0, 0);
    EXPECT_TRUE(moved());
    const GraphOHLCvsDSet& reader = set;
    EXPECT_EQ(reader.GetOHLCvsDataset().size(), 1u);
    EXPECT_FALSE(moved());   // read only
    set.GetOHLCvsDataset();
    EXPECT_TRUE(moved());    // handed out writable
    const QByteArray archive = set.Serialize();
    EXPECT_FALSE(moved());
    ASSERT_TRUE(set.Deserialize(archive));
    EXPECT_TRUE(moved());
    EXPECT_FALSE(set.Deserialize(QByteArray("\x01", 1)));
    EXPECT_FALSE(moved());   // refused: the list is unchanged
    OHLCvsPeriodList periods;
    periods.append(set.GetOHLCvsDataset().front());
    last = set.Revision();
    ASSERT_TRUE(set.AssignPeriods(periods));
    EXPECT_TRUE(moved());
}

}   // namespace StackLatchTest
