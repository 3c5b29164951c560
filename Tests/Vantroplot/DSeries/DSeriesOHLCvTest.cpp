// The price series: weekend filter, trend and body codes, Heikin-Ashi values, Y
// ranges, value answers for scripts, replay into overlays, and the drawing styles
// rendered headless into a QImage and checked by their pixels.
#include "DSeriesTestSupport.h"
#include "RangeWalkCases.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/ColumnRoad.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelOHLC.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "CQelpropertiesWnd.h"
#include "ObjectModel/GDIpHelpers.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <ostream>

namespace DSeriesOHLCvTest {

constexpr double kNone = -DBL_MAX;
using DSeriesTest::kMon;

std::vector<SOHLCvItem*> ItemsOf(GraphDSeries& s, int unit)
{
    std::vector<SOHLCvItem*> out;
    for (GraphDSet* item : s.GetGraphDSet())
        if (item->unit == unit)
            out.push_back(static_cast<SOHLCvItem*>(item));
    return out;
}

// Weekday dates from Monday 1 January 2024 (Saturdays and Sundays skipped).
double Weekday(int n)
{
    return kMon + 7 * (n / 5) + n % 5;
}

TEST(OHLCvCodes, TrendCodeTable)
{
    struct Case { double previous, open, close; int code; };
    const Case cases[] = {
        {10, 9, 11, 1}, {10, 12, 11, 5}, {11, 10, 10.5, 2}, {11, 12, 10.5, 6},
        {10, 10, 10, 1},   // equal closes and open count as up
        {10, 11, 10, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OHLCv_TrendCode(c.previous, c.open, c.close), c.code) << c.previous << " " << c.open << " " << c.close;
}

TEST(OHLCvCodes, BodyCodeTable)
{
    struct Case { double open, high, low, close; int code; };
    const Case cases[] = {
        {10, 12, 10, 12, 1}, {10, 12.5, 10, 12, 0}, {12, 12, 10, 10, 2}, {12, 12, 9.5, 10, 0},
        {10, 10, 10, 10, 0}, {10, 12, 9, 12, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OHLCv_BodyCode(c.open, c.high, c.low, c.close), c.code) << c.open << " " << c.high;
}

TEST(OHLCvFeeding, WeekendDailyBarsAreDropped)
{
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    s.AppendOHLCv(DSeriesTest::kSat, u'D', 1, 2, 0.5, 1.5, 100);
    s.AppendOHLCv(DSeriesTest::kSun, char16_t(5), 1, 2, 0.5, 1.5, 100);   // the code of a day as well
    s.AppendOHLCvs(DSeriesTest::kSat, u'D', 1, 2, 0.5, 1.5, 100, 10, 0);
    s.AppendOHLCvs(-DBL_MAX, u'D', 1, 2, 0.5, 1.5, 100, 10, 0);           // no usable date
    EXPECT_EQ(s.GetCount_(), 0);
    s.AppendOHLCv(DSeriesTest::kSat, u'W', 1, 2, 0.5, 1.5, 100);          // a week dated on a Saturday stays
    s.AppendOHLCvs(DSeriesTest::kSat, char16_t(5), 1, 2, 0.5, 1.5, 100, 10, 0);   // only the letter filters here
    s.AppendOHLCv(DSeriesTest::kFri, u'D', 1, 2, 0.5, 1.5, 100);
    ASSERT_EQ(s.GetCount_(), 3);
    std::vector<int> units;
    for (GraphDSet* item : s.GetGraphDSet())
        units.push_back(item->unit);
    EXPECT_EQ(units, (std::vector<int>{4, 5, 5}));
    EXPECT_EQ(s.ValueXmin(), DSeriesTest::kSat);
    EXPECT_EQ(s.ValueXmax(), DSeriesTest::kSat);   // bars come in date order: the later Friday does not lower it
}

TEST(OHLCvFeeding, ItemFieldsAndUnknownUnits)
{
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    s.AppendOHLCvs(kMon, u'D', 10, 12, 9, 11, 500, 40, 7);
    s.AppendOHLCv(kMon + 1, u'D', 11, 13, 10, 12, 600);
    s.AppendOHLCv(kMon + 1, u'Z', 11, 13, 10, 12, 600);   // overlay rule: the value is the code
    auto it = s.GetGraphDSet().begin();
    const auto* a = static_cast<const SOHLCvItem*>(*it++);
    EXPECT_EQ(a->date, kMon);
    EXPECT_EQ(a->ownDate, kMon);
    EXPECT_EQ(a->open, 10);
    EXPECT_EQ(a->high, 12);
    EXPECT_EQ(a->low, 9);
    EXPECT_EQ(a->close, 11);
    EXPECT_EQ(a->valueY, 11);
    EXPECT_EQ(a->volume, 500);
    EXPECT_EQ(a->shorts, 40);
    EXPECT_EQ(a->flags, 7);
    EXPECT_EQ(a->haOpen, kNone);
    const auto* b = static_cast<const SOHLCvItem*>(*it++);
    EXPECT_EQ(b->shorts, kNone);
    EXPECT_EQ(b->flags, 0);
    EXPECT_EQ(static_cast<const SOHLCvItem*>(*it)->unit, static_cast<signed char>(u'Z'));
    EXPECT_EQ(s.GetDSeriesType(), QStringLiteral("OHLCv"));
    EXPECT_EQ(s.isOHLCvDataSet(), 1);
    EXPECT_EQ(s.GetCalcType(), 1);
    EXPECT_EQ(s.GetDrawStyle(), DrawStyleOHLCv_Candles);
}

// Prices, expected trend and body codes, and expected Heikin-Ashi open, close, high,
// low, trend and body (worked out by a separate script from the rules).
struct CodeRow {
    double bar[4];   // open, high, low, close
    int trend, body;
    double ha[4];
    int haTrend, haBody;
};
const CodeRow kRows[] = {
    {{50.0, 51.0, 49.0, 49.0}, 0, 0, {kNone, kNone, kNone, kNone}, 0, 0},
    {{48.0, 50.0, 47.75, 50.0}, 1, 0, {49.5, 48.9375, 50.0, 47.75}, 0, 0},
    {{51.0, 51.0, 49.0, 49.0}, 6, 2, {49.0, 50.0, 51.0, 49.0}, 1, 0},
    {{48.0, 49.0, 48.0, 48.0}, 2, 0, {50.0, 48.25, 50.0, 48.0}, 6, 0},
    {{47.5, 48.5, 45.5, 45.5}, 6, 0, {48.0, 46.75, 48.5, 45.5}, 6, 0},
    {{46.5, 46.5, 44.5, kNone}, 0, 0, {kNone, kNone, kNone, kNone}, 0, 0},
    {{45.5, 47.0, 45.5, 46.0}, 1, 0, {kNone, kNone, kNone, kNone}, 0, 0},
    {{45.5, 45.5, 43.25, 43.5}, 6, 0, {45.75, 44.4375, 45.75, 43.25}, 0, 0},
    {{44.0, 44.0, 42.75, 43.0}, 6, 0, {44.5, 43.4375, 44.5, 42.75}, 6, 0},
    {{44.0, 46.0, 44.0, 46.0}, 1, 1, {43.5, 45.0, 46.0, 43.5}, 1, 0},
    {{47.0, 47.5, 46.75, 47.5}, 1, 0, {45.0, 47.1875, 47.5, 45.0}, 1, 0},
    {{46.5, 47.0, 46.5, 47.0}, 2, 1, {47.25, 46.75, 47.25, 46.5}, 6, 0},
};

class OHLCvCalc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Weekly bars interleaved with the daily ones must not disturb the daily codes.
        for (int i = 0; i < int(std::size(kRows)); ++i) {
            const double* p = kRows[i].bar;
            s.AppendOHLCvs(Weekday(i), u'D', p[0], p[1], p[2], p[3], 1000 + i, 0, 0);
            if (i % 5 == 4)
                s.AppendOHLCvs(Weekday(i), u'W', 100, 200, 1, 150, 0, 0, 0);
        }
        s.RecalcDSet(GRM_DSet, 1);
    }
    GraphDSeriesOHLCv s{QStringLiteral("Price"), DrawStyleOHLCv_Candles};
};

TEST_F(OHLCvCalc, TrendBodyAndHeikinAshiPerBar)
{
    const std::vector<SOHLCvItem*> days = ItemsOf(s, 5);
    ASSERT_EQ(days.size(), std::size(kRows));
    for (size_t i = 0; i < days.size(); ++i) {
        const CodeRow& r = kRows[i];
        const SOHLCvItem* d = days[i];
        EXPECT_EQ(d->trend, r.trend) << "bar " << i;
        EXPECT_EQ(d->body, r.body) << "bar " << i;
        EXPECT_DOUBLE_EQ(d->haOpen, r.ha[0]) << "bar " << i;
        EXPECT_DOUBLE_EQ(d->haClose, r.ha[1]) << "bar " << i;
        EXPECT_DOUBLE_EQ(d->haHigh, r.ha[2]) << "bar " << i;
        EXPECT_DOUBLE_EQ(d->haLow, r.ha[3]) << "bar " << i;
        EXPECT_EQ(d->haTrend, r.haTrend) << "bar " << i;
        EXPECT_EQ(d->haBody, r.haBody) << "bar " << i;
    }
}

// Emptied and filled again (as every latch of the shared bars does), the series
// computes the same values as a new one: nothing of the earlier content stays, whether
// the earlier content was longer or shorter than the new one.
TEST(OHLCvRefill, AnEmptiedSeriesComputesAsANewOne)
{
    GraphDSeriesOHLCv s{QStringLiteral("Price"), DrawStyleOHLCv_HeikinAshi};
    auto fillRows = [&s] {
        for (int i = 0; i < int(std::size(kRows)); ++i) {
            const double* p = kRows[i].bar;
            s.AppendOHLCvs(Weekday(i), u'D', p[0], p[1], p[2], p[3], 1000 + i, 0, 0);
        }
    };
    // Earlier contents: 30 rising bars with every field set, then 3 bars only.
    for (int earlier : {30, 3}) {
        s.DeleteAllDSet();
        for (int i = 0; i < earlier; ++i)
            s.AppendOHLCvs(Weekday(i), u'D', 100 + i, 102 + i, 99 + i, 101 + i, 5000, 77, 3);
        s.RecalcDSet(GRM_DSet, 1);
        ASSERT_EQ(ItemsOf(s, 5).back()->haTrend, 1);
        s.DeleteAllDSet();
        EXPECT_EQ(s.GetCount_(), 0);
        EXPECT_EQ(s.ValueXmin(), kNone);
        fillRows();
        s.RecalcDSet(GRM_DSet, 1);
        const std::vector<SOHLCvItem*> days = ItemsOf(s, 5);
        ASSERT_EQ(days.size(), std::size(kRows));
        EXPECT_EQ(s.ValueXmin(), Weekday(0));
        EXPECT_EQ(s.ValueXmax(), Weekday(int(std::size(kRows)) - 1));
        EXPECT_EQ(s.ValueYmin(5), 42.75);
        EXPECT_EQ(s.ValueYmax(5), 51.0);
        for (size_t i = 0; i < days.size(); ++i) {
            const CodeRow& r = kRows[i];
            const SOHLCvItem* d = days[i];
            EXPECT_EQ(d->ownDate, Weekday(int(i))) << earlier << " bar " << i;
            EXPECT_EQ(d->volume, 1000.0 + double(i)) << earlier << " bar " << i;
            EXPECT_EQ(d->shorts, 0.0) << earlier << " bar " << i;
            EXPECT_EQ(d->flags, 0) << earlier << " bar " << i;
            EXPECT_EQ(d->trend, r.trend) << earlier << " bar " << i;
            EXPECT_EQ(d->body, r.body) << earlier << " bar " << i;
            EXPECT_DOUBLE_EQ(d->haOpen, r.ha[0]) << earlier << " bar " << i;
            EXPECT_DOUBLE_EQ(d->haClose, r.ha[1]) << earlier << " bar " << i;
            EXPECT_DOUBLE_EQ(d->haHigh, r.ha[2]) << earlier << " bar " << i;
            EXPECT_DOUBLE_EQ(d->haLow, r.ha[3]) << earlier << " bar " << i;
            EXPECT_EQ(d->haTrend, r.haTrend) << earlier << " bar " << i;
            EXPECT_EQ(d->haBody, r.haBody) << earlier << " bar " << i;
        }
    }
}

// The series' one pass over each unit's items against the separate kernels run on
// that unit's prices copied into columns, bit for bit: all five units interleaved in
// the list, runs broken by bars without prices and by bars missing one value, a
// weekend daily bar (dropped) and a unit with a single bar.
TEST(OHLCvCalcOnePass, EveryUnitMatchesTheSeparateKernels)
{
    GraphDSeriesOHLCv s{QStringLiteral("Price"), DrawStyleOHLCv_HeikinAshi};
    const char16_t letters[] = {u'Y', u'Q', u'M', u'W', u'D'};
    uint32_t seed = 12345;
    auto price = [&seed] {   // quarters between 20 and 60: exact sums, many ties
        seed = seed * 1664525u + 1013904223u;
        return 20.0 + double((seed >> 8) % 160) * 0.25;
    };
    int weekday = 0;
    for (int i = 0; i < 400; ++i) {
        const int u = i % 13 == 0 ? 3 : i % 7 == 0 ? 2 : i % 3 == 0 ? 1 : (i == 5 ? 0 : 4);
        double p[4] = {price(), 0, 0, price()};
        p[1] = std::max(p[0], p[3]) + (i % 4 == 0 ? 0.0 : price() * 0.01);   // some full bodies
        p[2] = std::min(p[0], p[3]) - (i % 5 == 0 ? 0.0 : price() * 0.01);
        if (i % 17 == 0)
            p[0] = p[1] = p[2] = p[3] = kNone;   // no prices at all
        else if (i % 11 == 0)
            p[i % 4] = kNone;                    // one value missing
        const double date = letters[u] == u'D' ? Weekday(weekday++) : kMon + i;
        s.AppendOHLCvs(date, letters[u], p[0], p[1], p[2], p[3], 100, 0, 0);
    }
    s.AppendOHLCvs(kMon + 5, u'D', 1, 2, 0.5, 1.5, 0, 0, 0);   // a Saturday: never stored
    s.RecalcDSet(GRM_DSet, 1);

    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (int unit = 1; unit <= 5; ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        const std::vector<SOHLCvItem*> items = ItemsOf(s, unit);
        ASSERT_FALSE(items.empty());
        const size_t n = items.size();
        std::vector<double> o(n), h(n), l(n), c(n), haO(n), haH(n), haL(n), haC(n);
        std::vector<int> trend(n), body(n), haTrend(n), haBody(n);
        for (size_t i = 0; i < n; ++i) {
            o[i] = items[i]->open;
            h[i] = items[i]->high;
            l[i] = items[i]->low;
            c[i] = items[i]->close;
        }
        const CalcBars bars{o.data(), h.data(), l.data(), c.data(), n};
        Calc_TrendCodes(bars, trend.data());
        Calc_BodyCodes(bars, body.data());
        Calc_HeikinAshi(bars, {haO.data(), haH.data(), haL.data(), haC.data(), haTrend.data(), haBody.data()});
        const CalcRange range = Calc_PriceRange(bars);
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE("bar " + std::to_string(i));
            const SOHLCvItem* d = items[i];
            EXPECT_EQ(d->trend, trend[i]);
            EXPECT_EQ(d->body, body[i]);
            EXPECT_EQ(bits(d->haOpen), bits(haO[i]));
            EXPECT_EQ(bits(d->haHigh), bits(haH[i]));
            EXPECT_EQ(bits(d->haLow), bits(haL[i]));
            EXPECT_EQ(bits(d->haClose), bits(haC[i]));
            EXPECT_EQ(d->haTrend, haTrend[i]);
            EXPECT_EQ(d->haBody, haBody[i]);
        }
        EXPECT_EQ(bits(s.ValueYmin(unit)), bits(range.min));
        EXPECT_EQ(bits(s.ValueYmax(unit)), bits(range.max));
        // The Heikin-Ashi pass alone writes the same values again.
        for (SOHLCvItem* d : items)
            d->haOpen = d->haHigh = d->haLow = d->haClose = 1.0;
        s.RecalcDSetPUnits_HA(unit);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(bits(items[i]->haOpen), bits(haO[i])) << "bar " << i;
            EXPECT_EQ(bits(items[i]->haClose), bits(haC[i])) << "bar " << i;
        }
    }
    EXPECT_EQ(ItemsOf(s, 1).size(), 1u);   // the unit with a single bar
    // The fixture holds what it claims: gaps, bars missing one value, full bodies.
    int gaps = 0, partial = 0, fullBodies = 0;
    for (GraphDSet* base : s.GetGraphDSet()) {
        const auto* d = static_cast<const SOHLCvItem*>(base);
        const int missing = (d->open == kNone) + (d->high == kNone) + (d->low == kNone) + (d->close == kNone);
        gaps += missing == 4;
        partial += missing == 1;
        fullBodies += d->body != 0;
    }
    EXPECT_GT(gaps, 5);
    EXPECT_GT(partial, 5);
    EXPECT_GT(fullBodies, 5);
}

// A latch fills the empty series with a run of bars (AppendBars), which calculates the
// units as it writes them; the recalculation after it must leave what the bar-by-bar
// appends and the full passes give, bit for bit, and a bar appended after the fill
// must make the next recalculation pass over the items again.
TEST(OHLCvCalcOnePass, AFillOfARunGivesWhatTheBarByBarAppendsGive)
{
    const char16_t letters[] = {u'Y', u'Q', u'M', u'W', u'D'};
    std::vector<OHLCvsPeriod> bars;
    uint32_t seed = 777;
    auto price = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return 20.0 + double((seed >> 8) % 160) * 0.25;
    };
    int weekday = 0;
    for (int i = 0; i < 300; ++i) {
        OHLCvsPeriod b;
        const int u = i % 13 == 0 ? 2 : i % 7 == 0 ? 1 : i % 3 == 0 ? 3 : (i % 29 == 0 ? 0 : 4);
        b.unit = letters[u];
        b.date = b.unit == u'D' ? Weekday(weekday++) : kMon + i;
        b.open = price();
        b.close = price();
        b.high = std::max(b.open, b.close) + (i % 4 == 0 ? 0.0 : 0.5);
        b.low = std::min(b.open, b.close) - (i % 5 == 0 ? 0.0 : 0.25);
        if (i % 17 == 0)
            b.open = b.high = b.low = b.close = kNone;
        else if (i % 11 == 0)
            b.low = kNone;
        b.volume = 100 + i;
        bars.push_back(b);
    }
    bars.push_back(bars.back());
    bars.back().unit = u'D';
    bars.back().date = kMon + 5;   // a Saturday: dropped by both

    GraphDSeriesOHLCv run{QStringLiteral("Price"), DrawStyleOHLCv_Candles};
    GraphDSeriesOHLCv byBar{QStringLiteral("Price"), DrawStyleOHLCv_Candles};
    run.AppendBars(bars.data(), bars.size());
    for (const OHLCvsPeriod& b : bars)
        byBar.AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, b.volume, b.shorts, b.flags);
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        run.RecalcDSet(GRM_DSet, 1);
        byBar.RecalcDSet(GRM_DSet, 1);
        ASSERT_EQ(run.GetGraphDSet().size(), byBar.GetGraphDSet().size());
        for (int unit = 1; unit <= 5; ++unit) {
            EXPECT_EQ(bits(run.ValueYmin(unit)), bits(byBar.ValueYmin(unit))) << "unit " << unit;
            EXPECT_EQ(bits(run.ValueYmax(unit)), bits(byBar.ValueYmax(unit))) << "unit " << unit;
            const std::vector<SOHLCvItem*> a = ItemsOf(run, unit), b = ItemsOf(byBar, unit);
            ASSERT_EQ(a.size(), b.size()) << "unit " << unit;
            for (size_t i = 0; i < a.size(); ++i) {
                SCOPED_TRACE("unit " + std::to_string(unit) + " bar " + std::to_string(i));
                EXPECT_EQ(bits(a[i]->ownDate), bits(b[i]->ownDate));
                EXPECT_EQ(a[i]->trend, b[i]->trend);
                EXPECT_EQ(a[i]->body, b[i]->body);
                EXPECT_EQ(bits(a[i]->haOpen), bits(b[i]->haOpen));
                EXPECT_EQ(bits(a[i]->haHigh), bits(b[i]->haHigh));
                EXPECT_EQ(bits(a[i]->haLow), bits(b[i]->haLow));
                EXPECT_EQ(bits(a[i]->haClose), bits(b[i]->haClose));
                EXPECT_EQ(a[i]->haTrend, b[i]->haTrend);
                EXPECT_EQ(a[i]->haBody, b[i]->haBody);
            }
        }
    };
    same("after the fill");
    // A falling daily bar after the fill: its codes and the daily range need a new pass.
    for (GraphDSeriesOHLCv* s : {&run, &byBar})
        s->AppendOHLCvs(Weekday(weekday), u'D', 30.0, 30.5, 1.0, 2.0, 100, 0, 0);
    same("after one more bar");
    EXPECT_EQ(run.ValueYmin(5), 1.0);
    EXPECT_EQ(ItemsOf(run, 5).back()->trend, OHLCvTrend_DownDown);
}

// The Heikin-Ashi pass run alone for one unit gives what the whole recalculation gave.
TEST_F(OHLCvCalc, HeikinAshiPassAloneForOneUnit)
{
    for (SOHLCvItem* d : ItemsOf(s, 5))
        if (d->HasPrices())   // the pass leaves bars without prices as they are
            d->haOpen = d->haClose = d->haHigh = d->haLow = 0.0;
    s.RecalcDSetPUnits_HA(5);
    const std::vector<SOHLCvItem*> days = ItemsOf(s, 5);
    ASSERT_EQ(days.size(), std::size(kRows));
    for (size_t i = 0; i < days.size(); ++i) {
        EXPECT_DOUBLE_EQ(days[i]->haOpen, kRows[i].ha[0]) << "bar " << i;
        EXPECT_DOUBLE_EQ(days[i]->haClose, kRows[i].ha[1]) << "bar " << i;
        EXPECT_DOUBLE_EQ(days[i]->haHigh, kRows[i].ha[2]) << "bar " << i;
        EXPECT_DOUBLE_EQ(days[i]->haLow, kRows[i].ha[3]) << "bar " << i;
    }
    // The weekly bars were left alone.
    for (SOHLCvItem* w : ItemsOf(s, 4))
        EXPECT_NE(w->haOpen, 0.0);
}

TEST_F(OHLCvCalc, YRangePerUnit)
{
    EXPECT_EQ(s.ValueYmin(5), 42.75);
    EXPECT_EQ(s.ValueYmax(5), 51.0);
    EXPECT_EQ(s.ValueYmin(4), 1.0);
    EXPECT_EQ(s.ValueYmax(4), 200.0);
    // No bar of a unit: no minimum, maximum 0.
    EXPECT_EQ(s.ValueYmin(1), kNone);
    EXPECT_EQ(s.ValueYmax(1), 0.0);
    s.SetPUnits(5);
    EXPECT_EQ(s.ValueYmin(), 42.75);
    EXPECT_EQ(s.ValueYmax(), 51.0);
}

// Without the column search the visible range walks from the first bar in view when the
// unit's dates are in order; for every unit's dates and view it must be the walk's from
// the unit's first bar (worked out here; bars without a low or a high among them, their
// opens and closes all set).
TEST(OHLCvRange, TheWalkWithoutTheColumnSearchAnswersAsFromTheFirstBar)
{
    for (const RangeWalkCases::Dates& d : RangeWalkCases::DateRows()) {
        SCOPED_TRACE(d.name);
        GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
        for (size_t i = 0; i < d.dates.size(); ++i) {
            const double close = 40.0 + double((i * 7) % 5) - 0.5 * double(i);
            const double low = i % 4 == 1 ? kNone : close - 1.0 - 0.25 * double(i % 3);
            const double high = i % 5 == 3 ? kNone : close + 1.5;
            s.AppendOHLCvs(d.dates[i], u'D', close, high, low, close, 100, 0, 0);
        }
        s.RecalcDSet(GRM_DSet, 1);
        s.SetPUnits(5);
        s.SetColumnSearch(false);
        const auto items = s.UnitItems<SOHLCvItem>(5);   // a bar without a date is not kept
        for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
            SCOPED_TRACE(v.name);
            double lo = kNone, hi = kNone;
            bool first = true;
            for (const SOHLCvItem* item : items) {
                if (!GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < v.from)
                    continue;
                if (item->ownDate > v.to)
                    break;
                // A bar's low and high; without a low, the lowest and highest of its
                // open, high and close.
                double low = item->low, high = item->high;
                if (!(low > kNone)) {
                    low = std::min({item->open, item->close, item->high > kNone ? item->high : item->close});
                    high = std::max({item->open, item->close, item->high});
                }
                lo = first ? low : std::min(lo, low);
                hi = first ? high : std::max(hi, high);
                first = false;
            }
            double gotLo = 1.0, gotHi = 1.0;
            s.SummariseLimitsX(v.from, v.to, gotLo, gotHi);
            EXPECT_EQ(gotLo, lo);
            EXPECT_EQ(gotHi, hi);
            if (d.dates.size() > 4 && std::string(v.name) == "everything")
                EXPECT_GT(gotHi, 0.0);   // bars counted: the comparison is not of nones
        }
    }
}

// A bar without a low counts the prices it has (a series of closes only is drawn as a
// line, which the value axis must hold), by the column search and by the walk alike; a
// bar with a low counts its low and high. Ranges worked out by hand from the rows.
TEST(OHLCvRange, ABarWithoutALowCountsThePricesItHas)
{
    struct Bar {
        double open, high, low, close;
    };
    const Bar bars[] = {
        {50.0, 52.0, 48.0, 51.0},           // 0: a whole bar
        {kNone, kNone, kNone, 55.0},        // 1: a close only
        {47.0, kNone, kNone, 46.5},         // 2: an open and a close
        {kNone, 58.0, kNone, 57.0},         // 3: a high and a close
        {kNone, kNone, kNone, kNone},       // 4: no price
    };
    struct View {
        const char* name;
        int first, last;
        double low, high;
    };
    const View views[] = {
        {"whole_bar", 0, 0, 48.0, 52.0},
        {"close_only", 1, 1, 55.0, 55.0},
        {"open_and_close", 2, 2, 46.5, 47.0},
        {"high_and_close", 3, 3, 57.0, 58.0},
        {"no_price", 4, 4, kNone, kNone},
        {"closes_only_and_open", 1, 2, 46.5, 55.0},
        {"all", 0, 4, 46.5, 58.0},
    };
    for (const bool search : {true, false}) {
        SCOPED_TRACE(search ? "column search" : "walk");
        GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Lines);
        for (int i = 0; i < int(std::size(bars)); ++i)
            s.AppendOHLCvs(Weekday(i), u'D', bars[i].open, bars[i].high, bars[i].low, bars[i].close, 100, 0, 0);
        s.RecalcDSet(GRM_DSet, 1);
        s.SetPUnits(5);
        s.SetColumnSearch(search);
        for (const View& v : views) {
            SCOPED_TRACE(v.name);
            double lo = 1.0, hi = 1.0;
            s.SummariseLimitsX(Weekday(v.first), Weekday(v.last), lo, hi);
            EXPECT_EQ(lo, v.low);
            EXPECT_EQ(hi, v.high);
        }
    }
}

TEST_F(OHLCvCalc, VisibleRangeCountsBarsWithALow)
{
    s.SetPUnits(5);
    double lo = 0, hi = 0;
    // Bars 4..6: the bar without a close still has a low and a high.
    s.SummariseLimitsX(Weekday(4), Weekday(6), lo, hi);
    EXPECT_EQ(lo, 44.5);
    EXPECT_EQ(hi, 48.5);
    s.SummariseLimitsX(Weekday(7), Weekday(9), lo, hi);
    EXPECT_EQ(lo, 42.75);
    EXPECT_EQ(hi, 46.0);
    s.SummariseLimitsX(Weekday(20), Weekday(30), lo, hi);
    EXPECT_EQ(lo, kNone);
    EXPECT_EQ(hi, kNone);
}

TEST_F(OHLCvCalc, ValuesByNameThroughTheCursor)
{
    EXPECT_EQ(s.QzPyw_FastForward(5), 1);
    EXPECT_EQ(s.GetValue_d("Close", 5, 0), 47.0);
    EXPECT_EQ(s.GetValue_d("close", 5, -1), 47.5);
    EXPECT_EQ(s.GetValue_d("OPEN", 5, -2), 44.0);
    EXPECT_EQ(s.GetValue_d("High", 5, 0), 47.0);
    EXPECT_EQ(s.GetValue_d("Low", 5, -3), 42.75);
    EXPECT_EQ(s.GetValue_d("Volume", 5, 0), 1011.0);
    EXPECT_EQ(s.GetValue_d("Shorts", 5, 0), kNone);
    EXPECT_EQ(s.GetValue_d("Close", 5, 1), kNone);
    EXPECT_EQ(s.GetValue_d("Close", 4, 0), 150.0);   // Snap back to the newest week
    EXPECT_EQ(s.GetValue_i("Close", 5, 0), INT_MIN);
    EXPECT_EQ(s.GetParam_d("Close"), kNone);
    EXPECT_EQ(s.GetParam_i("Anything"), 0);   // no pane, no label "OHLCv"
}

TEST_F(OHLCvCalc, ValuesByDateAndNewest)
{
    s.SetPUnits(5);
    EXPECT_EQ(s.MapDate2value(Weekday(2), ""), 49.0);
    EXPECT_EQ(s.MapDate2value(Weekday(2) + 0.5, "C"), 49.0);
    EXPECT_EQ(s.MapDate2value(Weekday(2), "O"), 51.0);
    EXPECT_EQ(s.MapDate2value(Weekday(2), "H"), 51.0);
    EXPECT_EQ(s.MapDate2value(Weekday(3), "L"), 48.0);
    EXPECT_EQ(s.MapDate2value(Weekday(3), "V"), 1003.0);
    EXPECT_EQ(s.MapDate2value(Weekday(3), "D"), Weekday(3));
    EXPECT_EQ(s.MapDate2value(Weekday(3), "X"), 0.0);
    EXPECT_EQ(s.MapDate2value(kMon - 100, "C"), 49.0);   // before the first: the first item
    // The newest item of the whole list, whatever its unit: here the last daily bar.
    EXPECT_EQ(s.GetLastValue("Close"), 47.0);
    EXPECT_EQ(s.GetLastValue("Date"), Weekday(11));
    EXPECT_EQ(s.GetLastValue("close"), kNone);
    EXPECT_EQ(s.GetLastValue("Open"), kNone);
}

TEST(OHLCvHeikinAshi, SecondBarUsesTheFirstBarsOwnOpenAndClose)
{
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_HeikinAshi);
    s.AppendOHLCv(kMon, u'D', 10, 12.5, 9.5, 12, 0);
    s.AppendOHLCv(kMon + 1, u'D', 12, 14, 11, 13, 0);
    // A full body in Heikin-Ashi values: high at the HA close, low at the HA open.
    s.AppendOHLCv(kMon + 2, u'D', 12.5, 12.5, 12.5, 12.5, 0);
    s.RecalcDSet(GRM_DSet, 1);
    const auto days = ItemsOf(s, 5);
    EXPECT_EQ(days[0]->haOpen, kNone);
    EXPECT_EQ(days[1]->haOpen, 11.0);
    EXPECT_EQ(days[1]->haClose, 12.5);
    EXPECT_EQ(days[1]->haHigh, 14.0);
    EXPECT_EQ(days[1]->haLow, 11.0);
    EXPECT_EQ(days[2]->haOpen, 12.5);
    EXPECT_EQ(days[2]->haClose, 12.5);
    EXPECT_EQ(days[2]->haBody, 0);   // open = close
    EXPECT_EQ(days[2]->haTrend, 1);  // 12.5 >= 12.5 and not below its open
}

TEST(OHLCvHeikinAshi, FullBodyCode)
{
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_HeikinAshi);
    s.AppendOHLCv(kMon, u'D', 9, 11, 9, 11, 0);
    s.AppendOHLCv(kMon + 1, u'D', 10.5, 10.5, 10.5, 10.5, 0);
    s.RecalcDSet(GRM_DSet, 1);
    const auto days = ItemsOf(s, 5);
    EXPECT_EQ(days[1]->haOpen, 10.0);
    EXPECT_EQ(days[1]->haClose, 10.5);
    EXPECT_EQ(days[1]->haHigh, 10.5);
    EXPECT_EQ(days[1]->haLow, 10.0);
    EXPECT_EQ(days[1]->haBody, 1);
}

TEST(OHLCvFeeding, ReplayIntoAnOverlay)
{
    GraphDSeriesOHLCv source(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    source.AppendOHLCvs(kMon, u'D', 1, 2, 0.5, 1.5, 10, 3, 1);
    source.AppendOHLCvs(kMon, u'W', 1, 3, 0.5, 2.5, 20, 4, 2);
    source.AppendOHLCvs(kMon + 1, u'D', 2, 3, 1.5, 2.5, 30, 5, 3);
    source.SetPUnits(4);

    GraphDSeriesOHLCv plain(QStringLiteral("Overlay"), DrawStyleOHLCv_Lines);
    source.AppendIntoOHLCv(&plain);
    GraphDSeriesOHLCv full(QStringLiteral("Overlay2"), DrawStyleOHLCv_Lines);
    source.AppendIntoOHLCvs(&full);
    for (GraphDSeriesOHLCv* target : {&plain, &full}) {
        EXPECT_EQ(target->GetCount_(), 3);
        EXPECT_EQ(target->GetPUnits(), 4);
        EXPECT_TRUE(target->GetRecalcMask() & GRM_DSet);
        std::vector<int> units;
        for (GraphDSet* item : target->GetGraphDSet())
            units.push_back(item->unit);
        EXPECT_EQ(units, (std::vector<int>{5, 4, 5}));
        const auto* w = static_cast<const SOHLCvItem*>(*std::next(target->GetGraphDSet().begin()));
        EXPECT_EQ(w->high, 3);
        EXPECT_EQ(w->close, 2.5);
        EXPECT_EQ(w->volume, 20);
    }
    const auto* w = static_cast<const SOHLCvItem*>(*std::next(plain.GetGraphDSet().begin()));
    EXPECT_EQ(w->shorts, kNone);   // the plain replay drops shorts and flags
    const auto* wf = static_cast<const SOHLCvItem*>(*std::next(full.GetGraphDSet().begin()));
    EXPECT_EQ(wf->shorts, 4);
    EXPECT_EQ(wf->flags, 2);
}

TEST(OHLCvSettings, ObsoleteItemsGoAndSignalKeysAreNotStored)
{
    DovraField chart(QStringLiteral("Chart"));
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeriesOHLCv"));
    for (const char* key : {"DSeriesOHLC", "DSeriesHL", "DSeriesCandles", "DSeriesLine", "DSeriesBars", "DSeriesPercent"})
        stored.DeclareItem(QString::fromLatin1(key), DovraData(1));
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_OHLC);
    s.CreateGridProps(nullptr, chart);
    EXPECT_EQ(s.r_Properties(), stored);
    EXPECT_TRUE(stored.Exists(QStringLiteral("DSeries")));
    for (const char* key : {"DSeriesOHLC", "DSeriesHL", "DSeriesCandles", "DSeriesLine", "DSeriesBars", "DSeriesPercent"})
        EXPECT_FALSE(stored.Exists(QString::fromLatin1(key))) << key;
    const DovraField base = stored.SelectItem(QStringLiteral("DSeries"));
    EXPECT_EQ(base.r_Attr().SelectItem(QStringLiteral("PlotStyle")).r_data().c_int(), DrawStyleOHLCv_OHLC);
    EXPECT_FALSE(base.Exists(QStringLiteral("SignalRadius")));
    EXPECT_EQ(s.SetConfig_i("SignalBUY", 1), INT_MIN);
}

// A price pane 400 x 300 with linear test axes: a day is 20 pixels from x = 20 at
// Monday 1 January 2024; a price unit is 10 pixels up from y = 250 at 40.
class OHLCvPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Price"), &rect);
        form->SetPUnits(5);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 20);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 40, 250, 10);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        // After attaching: the pane resets an attached axis' geometry.
        x->Place(0, 300, 400);
        y->Place(0, 300, 300);
        series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
        series->CreateGridProps(nullptr, chart);
        form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
        series->SetMapAxisX(x);
        series->SetMapAxisY(y);
        series->SetPUnits(5);
        image = QImage(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
    }
    void TearDown() override
    {
        form->RemoveDSeries(QStringLiteral("Price"));
        series->Release();
        form->Release();
    }
    void Feed(const std::vector<std::array<double, 4>>& bars)
    {
        for (size_t i = 0; i < bars.size(); ++i) {
            const auto& b = bars[i];
            series->AppendOHLCvs(kMon + double(i), u'D', b[0], b[1], b[2], b[3], 100.0 * double(i + 1), 0, 0);
        }
        series->RecalcDSet(GRM_DSet, 1);
    }
    void Paint()
    {
        QPainter g(&image);
        series->DoDraw(g);
    }
    // Device y of a price; candle x of the n-th day.
    static int Y(double price) { return int(250 - std::floor((price - 40) * 10 + 0.4)); }
    static int CandleX(int day) { return int(std::ceil(20 + 20 * day + 0.05)); }
    bool ColourNear(int px, int py, QRgb colour, int r = 1) const
    {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                if (image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == colour)
                    return true;
        return false;
    }
    int CountColour(QRgb colour) const
    {
        int n = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                n += image.pixel(px, py) == colour;
        return n;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    GraphDSeriesOHLCv* series = nullptr;
    QImage image;
};

constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

TEST_F(OHLCvPane, JoiningThePaneMakesTheLabelOnce)
{
    ASSERT_NE(series->SelectLabelOHLC(), nullptr);   // before any calculation
    Feed({{45, 47, 44, 46}});
    GraphLabelOHLC* label = series->SelectLabelOHLC();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 10001);
    EXPECT_TRUE(label->IsOwnedBy(series));
    EXPECT_FALSE(chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC")).IsVoid());
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(form->Labels().size(), 1u);
    EXPECT_EQ(series->SelectLabelOHLC(), label);
}

// Candles: the first bar (no trend) hollow in the down colour; trend 5 filled in the
// up colour; trend 6 filled in the down colour; trend 1 hollow in the up colour.
TEST_F(OHLCvPane, CandlesWhereTheBarsAre)
{
    Feed({{45, 47, 44, 46}, {50, 51, 46, 47}, {47, 48, 42, 43}, {43, 49, 43, 48}});
    const auto days = ItemsOf(*series, 5);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0]->trend, 0);
    EXPECT_EQ(days[1]->trend, 5);
    EXPECT_EQ(days[2]->trend, 6);
    EXPECT_EQ(days[3]->trend, 1);
    Paint();

    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(days[size_t(d)]->clientX, CandleX(d)) << d;
    // Bodies: filled candles carry their colour in the middle of the body.
    EXPECT_EQ(image.pixel(CandleX(1) + 3, (Y(50) + Y(47)) / 2), kBlack);
    EXPECT_EQ(image.pixel(CandleX(2) + 3, (Y(47) + Y(43)) / 2), kRed);
    // Hollow candles are white inside, their outline in the pen's colour.
    EXPECT_EQ(image.pixel(CandleX(3) + 2, (Y(43) + Y(48)) / 2), kWhite);
    EXPECT_TRUE(ColourNear(CandleX(3), (Y(43) + Y(48)) / 2, kBlack));
    EXPECT_TRUE(ColourNear(CandleX(0), (Y(45) + Y(46)) / 2, kRed));
    // Wicks: centre column from the high down to the close.
    EXPECT_TRUE(ColourNear(CandleX(3) + 3, (Y(49) + Y(48)) / 2, kBlack, 0));
    EXPECT_TRUE(ColourNear(CandleX(1) + 3, (Y(51) + Y(50)) / 2, kBlack, 0));
    // Between the candles and above the highest high nothing is drawn.
    for (int py = 0; py < 300; ++py)
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(image.pixel(CandleX(d) + 12, py), kWhite) << d << "," << py;
    for (int px = 0; px < 400; ++px)
        EXPECT_EQ(image.pixel(px, Y(51) - 3), kWhite) << px;

    // The legend gets the last close and the last-bar record the last bar.
    EXPECT_EQ(series->SelectLabelOHLC()->LegendValue(), 48.0);
    const SOHLCvLastBar& last = series->LastBarRecord();
    EXPECT_EQ(last.firstDate, 0.0);
    EXPECT_EQ(last.open, 43.0);
    EXPECT_EQ(last.close, 48.0);
    EXPECT_EQ(last.high, 49.0);
    EXPECT_EQ(last.low, 43.0);
    EXPECT_EQ(last.volume, 400.0);
    EXPECT_EQ(last.date, kMon + 3);
}

// Candles 3 pixels apart, bar size 6 and gap 1: each narrows to its place (size 2, the
// gap 1 kept), so the second candle stands between its own x and the next place, never
// in it: x1 = 24 is the gap after the first (21 .. 23), the second fills 25 .. 26 and
// 27, the next bar's place, stays empty.
TEST_F(OHLCvPane, CandlesCloserThanTheirWidthNarrowToTheirPlaces)
{
    auto* narrow = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 3);   // 3 pixels a day
    narrow->Place(0, 300, 400);
    series->SetMapAxisX(narrow);
    Feed({{45, 46, 45, 46}, {50, 50, 47, 47}});   // the second is filled (trend 5)
    Paint();
    const int x0 = int(std::ceil(20 + 0.05));   // 21
    const int x1 = int(std::ceil(23 + 0.05));   // 24
    EXPECT_EQ(x0, 21);
    EXPECT_EQ(x1, 24);
    const int row = (Y(50) + Y(47)) / 2;
    EXPECT_EQ(image.pixel(x1, row), kWhite);       // the first candle's gap
    EXPECT_EQ(image.pixel(x1 + 1, row), kBlack);   // the second starts one after it
    EXPECT_EQ(image.pixel(x1 + 2, row), kBlack);   // and ends inside its place
    EXPECT_EQ(image.pixel(x1 + 3, row), kWhite);   // the next place stays empty
    EXPECT_EQ(image.pixel(x0 + 7, row), kWhite);
    series->SetMapAxisX(x);
    narrow->Release();
}

TEST_F(OHLCvPane, HeikinAshiDrawsTheComputedCandles)
{
    series->SetDrawStyle(DrawStyleOHLCv_HeikinAshi);
    Feed({{45, 47, 44, 46}, {50, 51, 46, 47}, {47, 48, 42, 43}});
    Paint();
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[0]->clientX, -1);   // no Heikin-Ashi values: not drawn
    EXPECT_EQ(days[1]->clientX, CandleX(1));
    // Bar 2: HA open (50 + 47) / 2 = 48.5, HA close (47 + 48 + 42 + 43) / 4 = 45; HA
    // close below the previous HA close (48.5) and below its open: trend 6, red fill.
    EXPECT_EQ(days[2]->haTrend, 6);
    EXPECT_EQ(image.pixel(CandleX(2) + 3, (Y(48.5) + Y(45)) / 2), kRed);
    EXPECT_EQ(series->SelectLabelOHLC()->LegendValue(), 45.0);
}

TEST_F(OHLCvPane, LineJoinsClosesInTheColourOfTheirDirection)
{
    Feed({{45, 46, 44, 45}, {45, 48, 44, 47}, {47, 47, 43, 44}});
    chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC\\Lines\\ColorDown")).r_data() = unsigned(0x0000FF);
    series->SetDrawStyle(DrawStyleOHLCv_Lines);
    Paint();
    const int half = 3;   // (bar size + 1) / 2
    const QPoint p0(20 + half, Y(45)), p1(40 + half, Y(47)), p2(60 + half, Y(44));
    EXPECT_TRUE(ColourNear((p0.x() + p1.x()) / 2, (p0.y() + p1.y()) / 2, kBlack));
    EXPECT_TRUE(ColourNear((p1.x() + p2.x()) / 2, (p1.y() + p2.y()) / 2, kRed));
    EXPECT_FALSE(ColourNear((p0.x() + p1.x()) / 2, (p0.y() + p1.y()) / 2, kRed));
    const SOHLCvLastBar& last = series->LastBarRecord();
    EXPECT_EQ(last.firstDate, kMon);
    EXPECT_EQ(last.date, kMon + 2);
    EXPECT_EQ(series->SelectLabelOHLC()->LegendValue(), 44.0);
}

TEST_F(OHLCvPane, MissingCloseBreaksTheLineButKeepsItsPlace)
{
    Feed({{45, 46, 44, 45}, {45, 48, 44, kNone}, {47, 47, 43, 47}});
    series->SetDrawStyle(DrawStyleOHLCv_Lines);
    Paint();
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[1]->clientX, 40);
    // No segment from the first to the third close.
    EXPECT_FALSE(ColourNear(43, (Y(45) + Y(47)) / 2, kBlack, 2));
    EXPECT_EQ(CountColour(kBlack), 0);
}

TEST_F(OHLCvPane, OhlcBarsWithTicks)
{
    series->SetDrawStyle(DrawStyleOHLCv_OHLC);
    Feed({{45, 47, 44, 46}, {46, kNone, 44, 45}});
    Paint();
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[0]->clientX, 20);
    EXPECT_EQ(days[1]->clientX, -1);   // no high: not drawn
    EXPECT_TRUE(ColourNear(20, (Y(47) + Y(44)) / 2, kBlack));
    EXPECT_TRUE(ColourNear(18, Y(45), kBlack));   // open tick to the left
    EXPECT_TRUE(ColourNear(22, Y(46), kBlack));   // close tick to the right
    EXPECT_FALSE(ColourNear(40, (Y(47) + Y(44)) / 2, kBlack, 2));
    EXPECT_EQ(series->LastBarRecord().date, kMon);
}

TEST_F(OHLCvPane, HighLowBarsPlaceEveryBar)
{
    series->SetDrawStyle(DrawStyleOHLCv_HL);
    Feed({{45, 47, 44, 44.5}, {46, kNone, 44, 45}});
    Paint();
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[1]->clientX, 40);   // placed although not drawn
    EXPECT_TRUE(ColourNear(20, (Y(47) + Y(44)) / 2, kRed));   // close below open: down pen
    EXPECT_EQ(series->LastBarRecord().date, kMon + 1);
}

TEST_F(OHLCvPane, BarsAndPercentDrawNothing)
{
    Feed({{45, 47, 44, 46}, {46, 48, 44, 45}});
    series->SetDrawStyle(DrawStyleOHLCv_Bars);
    Paint();
    EXPECT_EQ(CountColour(kWhite), 400 * 300);
    const SOHLCvLastBar& none = series->LastBarRecord();
    EXPECT_EQ(none.open, kCalcNone);
    EXPECT_EQ(none.close, kCalcNone);
    EXPECT_EQ(none.date, kCalcNone);
    EXPECT_EQ(series->SelectLabelOHLC()->LegendValue(), kCalcNone);

    series->SetDrawStyle(DrawStyleOHLCv_Percent);
    Paint();
    EXPECT_EQ(CountColour(kWhite), 400 * 300);
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[0]->clientX, 20);
    EXPECT_EQ(days[1]->clientX, 40);
    EXPECT_EQ(series->LastBarRecord().date, kMon + 1);
}

TEST_F(OHLCvPane, ReplayStopsAtTheReplayDate)
{
    Feed({{45, 47, 44, 46}, {46, 48, 44, 47}, {47, 49, 45, 48}});
    series->SetReplayCursor(1, kMon + 1);
    Paint();
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[2]->clientX, -1);
    EXPECT_EQ(series->LastBarRecord().date, kMon + 1);
    EXPECT_EQ(series->SelectLabelOHLC()->LegendValue(), 47.0);
}

TEST_F(OHLCvPane, NothingIsDrawnWithoutTheLabel)
{
    // The label came with the pane; taken away, the series has nothing to draw with.
    ASSERT_EQ(form->DropLabel(series->SelectLabelOHLC()), 1);
    series->AppendOHLCvs(kMon, u'D', 45, 47, 44, 46, 1, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    ASSERT_EQ(series->SelectLabelOHLC(), nullptr);   // calculating makes no label
    Paint();
    EXPECT_EQ(CountColour(kWhite), 400 * 300);
    EXPECT_EQ(series->LastBarRecord().date, kCalcNone);   // no bar drawn
}

TEST_F(OHLCvPane, OtherUnitsAreNotDrawn)
{
    series->AppendOHLCvs(kMon, u'W', 45, 47, 44, 46, 1, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    Paint();
    EXPECT_EQ(CountColour(kWhite), 400 * 300);
    series->SetPUnits(4);
    Paint();
    EXPECT_LT(CountColour(kWhite), 400 * 300);
}

TEST_F(OHLCvPane, ReadoutNamesTheBarUnderTheCursor)
{
    Feed({{45, 47, 44, 46}, {50, 51, 46, 47}});
    Paint();
    QPainter g(&image);
    QPoint at(CandleX(1) + 2, 100);
    const QPoint centre = series->DoDrawLegend(g, &at, nullptr);
    g.end();
    // The box lies right of and below the cursor (upper-left quarter of the pane).
    EXPECT_GT(centre.x(), at.x());
    EXPECT_GT(centre.y(), at.y());
    int dark = 0;
    for (int py = centre.y() - 40; py < centre.y() + 40; ++py)
        for (int px = centre.x() - 30; px < centre.x() + 30; ++px)
            dark += image.valid(px, py) && qGray(image.pixel(px, py)) < 128;
    EXPECT_GT(dark, 50);   // text lines and the frame were written
}

TEST_F(OHLCvPane, ScriptParameterQueryLooksForTheOHLCvLabel)
{
    EXPECT_EQ(series->GetParam_i("x"), 0);
    auto* label = new GraphLabel(series, QStringLiteral("OHLCv"));
    form->AttachLabel(label);
    label->Release();
    EXPECT_EQ(series->GetParam_i("x"), INT_MIN);
}

TEST_F(OHLCvPane, SharedBarsFeedTheSeries)
{
    auto* bars = new GraphOHLCvsDSet(QStringLiteral("Bars"));
    bars->AppendOHLCvsDSet(kMon, u'D', 45, 47, 44, 46, 100, 5, 0);
    bars->AppendOHLCvsDSet(DSeriesTest::kSat, u'D', 46, 48, 45, 47, 100, 5, 0);   // a Saturday: dropped
    bars->AppendOHLCvsDSet(kMon, u'W', 45, 48, 44, 47, 300, 5, 0);
    bars->AppendOHLCvsDSet(DSeriesTest::kMonNext, u'D', 47, 49, 46, 48, 100, 5, 0);
    form->LatchOHLCvsDSet(bars);
    bars->Release();
    EXPECT_EQ(series->GetCount_(), 3);
    EXPECT_EQ(series->GetRecalcMask() & 0x12u, 0x12u);
    series->RecalcLayout(0);
    EXPECT_EQ(series->ValueYmin(5), 44.0);
    EXPECT_EQ(series->ValueYmax(5), 49.0);
    EXPECT_EQ(series->ValueYmax(4), 48.0);
    const auto days = ItemsOf(*series, 5);
    EXPECT_EQ(days[1]->trend, 1);
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

TEST_F(OHLCvPane, PropertyPageHeadings)
{
    CQelpropertiesWnd pane;
    ASSERT_TRUE(pane.CreatePropList(series, series->GetGUID()));
    CMFCPropertyGridProperty* group = series->LatchWithQelpropsWnd(&pane, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), QStringLiteral("OHLCv Data Series"));
    EXPECT_EQ(group->GetDescription(), QStringLiteral("Open, High, Low, Close & volume data series display management"));
    const QList<CMFCPropertyGridProperty*> rows = pane.GetTopRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->GetName(), QStringLiteral("Moving Averages"));
    EXPECT_EQ(rows[1]->GetSubItemsCount(), 0);   // the price series binds no averages
    EXPECT_EQ(series->LatchWithQelpropsWnd_MAnnn(QStringLiteral("MA(20)"), &pane, rows[1]), nullptr);
    EXPECT_EQ(series->LatchWithQelpropsWnd(nullptr, nullptr), nullptr);
    pane.EmptyPropList();
}

TEST_F(OHLCvPane, EditsReachTheSeriesOnlyFromItsOwnList)
{
    DSeriesTest::PlainSeries plain;
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(plain.GetGUID(), w, l);
    DovraField radius(QStringLiteral("SignalRadius"), DovraData(12));
    EXPECT_EQ(plain.On_VantroProperties(&radius, w, l), 1);
    EXPECT_EQ(plain.SignalRadius(), 12);
    // After a new GUID the old list's edits no longer apply.
    const QUuid old = plain.GetGUID();
    plain.RenderSeriesSafe();
    EXPECT_NE(plain.GetGUID(), old);
    DovraField other(QStringLiteral("SignalRadius"), DovraData(6));
    EXPECT_EQ(plain.On_VantroProperties(&other, w, l), 0);
    EXPECT_EQ(plain.SignalRadius(), 12);
    EXPECT_EQ(plain.On_VantroProperties(nullptr, w, l), 0);
}

TEST_F(OHLCvPane, MovingAverageLabelsAreShownAndHidden)
{
    auto* ma = new GraphLabel(series, QStringLiteral("MA(20)"));
    auto* keep = new GraphLabel(series, QStringLiteral("Other"));
    form->AttachLabel(ma);
    form->AttachLabel(keep);
    ma->Release();
    keep->Release();
    series->DisableMovingAverage_(20);   // a period: nothing happens
    EXPECT_TRUE(ma->GetFlags() & EoD_Shown);
    series->DisableMovingAverage_(0);
    EXPECT_FALSE(ma->GetFlags() & EoD_Shown);
    EXPECT_TRUE(keep->GetFlags() & EoD_Shown);
    series->EnableMovingAverage_(0, 0);
    EXPECT_TRUE(ma->GetFlags() & EoD_Shown);
    EXPECT_EQ(series->MAnnnEoD_(ma), 0);
}

TEST_F(OHLCvPane, ChangingTheDrawStyleLatchesTheLabel)
{
    Feed({{45, 47, 44, 46}});
    GraphLabelOHLC* label = series->SelectLabelOHLC();
    ASSERT_NE(label, nullptr);
    series->RecalcLayout(0);
    EXPECT_EQ(series->SetDrawStyle(DrawStyleOHLCv_OHLC), DrawStyleOHLCv_OHLC);
    EXPECT_EQ(label->LatchedDrawStyle(), DrawStyleOHLCv_OHLC);
    EXPECT_TRUE(series->GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(label->UpPen().lopnWidth.x, 2);   // the OHLC style's line width
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// A label points at its series without a reference: when the series leaves the pane
// its labels go too, and a new price series makes its own (its settings kept).
TEST_F(OHLCvPane, LabelsLeaveWithTheirSeries)
{
    Feed({{45, 47, 44, 46}});
    ASSERT_NE(series->SelectLabelOHLC(), nullptr);
    chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC\\Candles\\ColorUp")).r_data() = unsigned(0x00FF00);
    form->RemoveDSeries(QStringLiteral("Price"));
    series->Release();
    EXPECT_EQ(form->SelectLabel(QStringLiteral("OHLC")), nullptr);

    series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    series->CreateGridProps(nullptr, chart);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->SetPUnits(5);
    Feed({{45, 47, 44, 46}});
    GraphLabelOHLC* label = series->SelectLabelOHLC();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsOwnedBy(series));
    EXPECT_EQ(form->Labels().size(), 1u);
    label->LatchDrawStyle();
    EXPECT_EQ(label->ColorUp(), 0x00FF00u);
}

// A series put in a pane before its settings are bound has its label at once; the
// binding then moves the label's settings into the chart's tree.
TEST(OHLCvLabel, LabelMadeBeforeBindingMovesIntoTheTree)
{
    DovraField chart{QStringLiteral("Chart")};
    const RECT rect{0, 0, 100, 100};
    auto* form = new GraphForm(QStringLiteral("Price"), &rect);
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    ASSERT_NE(series->SelectLabelOHLC(), nullptr);
    EXPECT_TRUE(chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC")).IsVoid());

    series->CreateGridProps(nullptr, chart);
    GraphLabelOHLC* label = series->SelectLabelOHLC();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(form->Labels().size(), 1u);
    EXPECT_EQ(label->LabelPriority(), 10001);
    EXPECT_EQ(label->r_GridProps(), chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC")));
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(series->SelectLabelOHLC(), label);
    form->RemoveDSeries(QStringLiteral("Price"));
    series->Release();
    form->Release();
}

TEST_F(OHLCvPane, MovingToAnotherPaneTakesNoLabelAlong)
{
    Feed({{45, 47, 44, 46}});
    const RECT rect{0, 0, 100, 100};
    auto* other = new GraphForm(QStringLiteral("Other"), &rect);
    series->AddRef();
    form->RemoveDSeries(QStringLiteral("Price"));   // the series lives on elsewhere
    EXPECT_EQ(form->SelectLabel(QStringLiteral("OHLC")), nullptr);
    other->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    EXPECT_EQ(series->GetForm(), other);
    other->RemoveDSeries(QStringLiteral("Price"));
    other->Release();
    // Back in the fixture's pane for the tear-down.
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->Release();
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// The series draws its candles in runs of one colour; the picture must be the one
// that drawing every candle on its own with the shared candle routine gives, also
// where dense candles overlap, for thin and flat candles, and whatever state the
// painter is in (shifted, smoothed, scaled).
struct CandleCase {
    const char* what;
    double pixelsPerDay;
    unsigned barSize;
    unsigned barGap;
    int painter;   // 0 plain, 1 shifted by whole pixels, 2 antialiased, 3 scaled 1.5, 4 shifted by half a pixel
};

void PrintTo(const CandleCase& c, std::ostream* os)
{
    *os << c.what;
}

class CandleRuns : public OHLCvPane, public ::testing::WithParamInterface<CandleCase>
{
};

TEST_P(CandleRuns, PaintLikeSingleCandles)
{
    const CandleCase& c = GetParam();
    auto* dense = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, c.pixelsPerDay);
    dense->Place(0, 300, 400);
    series->SetMapAxisX(dense);
    series->BarSize() = c.barSize;
    series->BarGap() = c.barGap;
    std::vector<std::array<double, 4>> bars;
    double price = 50;
    for (int i = 0; i < 90; ++i) {
        const double open = price;
        // Ups, downs, repeats, and bodies of one and two pixels (0.1 is one pixel).
        const double step = (i % 11 == 3) ? 0.1 : (i % 13 == 5) ? 0.2 : ((i * 7) % 5 - 2) * 0.8;
        price += step;
        const double close = (i % 9 == 0) ? open : price;
        bars.push_back({open, std::max(open, close) + (i % 3) * 0.5, std::min(open, close) - (i % 4) * 0.5, close});
    }
    Feed(bars);
    auto prepare = [&c](QPainter& g) {
        switch (c.painter) {
        case 1: g.translate(3, -2); break;
        case 2: g.setRenderHint(QPainter::Antialiasing, true); break;
        case 3: g.scale(1.5, 1.5); break;
        case 4: g.translate(0.5, 0.5); break;
        default: break;
        }
    };
    {
        QPainter g(&image);
        prepare(g);
        series->DoDraw(g);
    }

    QImage expected(400, 300, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        QPainter g(&expected);
        prepare(g);
        const QPen up = GDIp_Pen(0xFF000000u, 1.0), down = GDIp_Pen(0xFFFF0000u, 1.0);
        const QBrush upFill(Qt::black), downFill(Qt::red);
        // Size and gap at most one less than the closest places lie apart.
        const auto xOf = [&c](const SOHLCvItem* item) {
            return int(std::ceil(20 + (item->ownDate - kMon) * c.pixelsPerDay + 0.05));
        };
        int step = INT_MAX;
        const auto days = ItemsOf(*series, 5);
        for (size_t i = 1; i < days.size(); ++i)
            if (xOf(days[i]) > xOf(days[i - 1]))
                step = std::min(step, xOf(days[i]) - xOf(days[i - 1]));
        const int size = std::min(int(c.barSize), step - 1), gap = std::min(int(c.barGap), step - 1);
        int previousEnd = INT_MIN;
        for (const SOHLCvItem* item : days) {
            const int x = xOf(item);
            const int left = x > previousEnd ? x : previousEnd + 1;
            previousEnd = x + gap + size;
            const QBrush* fill = item->trend == 5 ? &upFill : item->trend == 6 ? &downFill : nullptr;
            GraphDSeriesOHLCv::DrawCandle(g, (item->trend & 1) ? up : down, fill, left, x + size, Y(item->open),
                                          Y(item->close), Y(item->high), Y(item->low));
        }
    }
    EXPECT_EQ(image, expected) << c.what;
    int inked = 0;
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 400; ++px)
            inked += image.pixel(px, py) != kWhite;
    EXPECT_GT(inked, 500) << c.what;
    series->SetMapAxisX(x);
    dense->Release();
}

INSTANTIATE_TEST_SUITE_P(Painters, CandleRuns, ::testing::Values(
    CandleCase{"dense, overlapping", 4, 6, 1, 0},
    CandleCase{"wide apart", 12, 6, 1, 0},
    CandleCase{"one pixel wide", 3, 1, 1, 0},
    CandleCase{"no width", 2, 0, 1, 0},
    CandleCase{"two pixels wide", 4, 2, 1, 0},
    CandleCase{"shifted by whole pixels", 4, 6, 1, 1},
    CandleCase{"antialiased", 4, 6, 1, 2},
    CandleCase{"scaled", 4, 6, 1, 3},
    CandleCase{"shifted by half a pixel", 4, 6, 1, 4}),
    // "dense, overlapping" becomes "dense_overlapping".
    [](const ::testing::TestParamInfo<CandleCase>& info) {
        return QString::fromUtf8(info.param.what).remove(u',').replace(u' ', u'_').toStdString();
    });

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// Column aggregation: more bars than the plot has pixel columns are drawn one bar per
// column. The pane is 400 pixels wide; the bars are a walk of weekdays.
struct ColumnCase {
    const char* what;
    double pixelsPerDay;   // 7 days make 5 bars: 0.3 gives about 2.4 bars per column
    int bars;
    int style;
    int missingEvery;      // every n-th bar without a close (0: none)
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.what;
}

// "as many bars as columns, lines" becomes "as_many_bars_as_columns_lines".
std::string ColumnCaseName(const ::testing::TestParamInfo<ColumnCase>& info)
{
    return QString::fromUtf8(info.param.what).remove(u',').replace(u' ', u'_').toStdString();
}

class ColumnAggregation : public OHLCvPane, public ::testing::WithParamInterface<ColumnCase>
{
protected:
    // Feeds the case's bars on an axis of its density; returns the axis (the caller releases it).
    DSeriesTest::LinearTestAxis* FeedCase(const ColumnCase& c)
    {
        auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, c.pixelsPerDay);
        axis->Place(0, 300, 400);
        series->SetMapAxisX(axis);
        series->SetDrawStyle(c.style);
        double price = 60;
        for (int i = 0; i < c.bars; ++i) {
            const double open = price;
            price += ((i * 7919) % 13 - 6) * 0.15;
            price = std::clamp(price, 42.0, 58.0);
            const double close = (c.missingEvery && i % c.missingEvery == c.missingEvery - 1) ? kNone : price;
            const double top = std::max(open, price) + (i % 4) * 0.3, bottom = std::min(open, price) - (i % 5) * 0.3;
            series->AppendOHLCvs(Weekday(i), u'D', open, top, bottom, close, 100, 0, 0);
        }
        series->RecalcDSet(GRM_DSet, 1);
        return axis;
    }
    QImage Draw(bool aggregate)
    {
        QImage out(400, 300, QImage::Format_ARGB32);
        out.fill(Qt::white);
        series->SetColumnAggregation(aggregate);
        QPainter g(&out);
        series->DoDraw(g);
        return out;
    }
    static std::vector<bool> Ink(const QImage& img)
    {
        std::vector<bool> ink;
        for (int py = 0; py < img.height(); ++py)
            for (int px = 0; px < img.width(); ++px)
                ink.push_back(img.pixel(px, py) != kWhite);
        return ink;
    }
    // Topmost and lowest inked row of every pixel column (-1, -1 for a blank column).
    static std::vector<std::pair<int, int>> ColumnExtents(const QImage& img)
    {
        std::vector<std::pair<int, int>> out(size_t(img.width()), {-1, -1});
        for (int px = 0; px < img.width(); ++px)
            for (int py = 0; py < img.height(); ++py)
                if (img.pixel(px, py) != kWhite) {
                    if (out[size_t(px)].first < 0)
                        out[size_t(px)].first = py;
                    out[size_t(px)].second = py;
                }
        return out;
    }
};

// With no more bars than columns nothing changes.
class ColumnAggregationSparse : public ColumnAggregation {};

TEST_P(ColumnAggregationSparse, DrawsBarByBar)
{
    const ColumnCase& c = GetParam();
    DSeriesTest::LinearTestAxis* axis = FeedCase(c);
    ASSERT_LE(ItemsOf(*series, 5).size(), 400u);
    const QImage plain = Draw(false);
    const SOHLCvLastBar plainLast = series->LastBarRecord();
    std::vector<int> plainX;
    for (const SOHLCvItem* item : ItemsOf(*series, 5))
        plainX.push_back(item->clientX);
    const QImage aggregated = Draw(true);
    EXPECT_EQ(aggregated, plain);
    EXPECT_EQ(std::memcmp(&series->LastBarRecord(), &plainLast, sizeof plainLast), 0);
    std::vector<int> xs;
    for (const SOHLCvItem* item : ItemsOf(*series, 5))
        xs.push_back(item->clientX);
    EXPECT_EQ(xs, plainX);
    const std::vector<bool> ink = Ink(plain);
    EXPECT_GT(std::count(ink.begin(), ink.end(), true), 200);
    series->SetMapAxisX(x);
    axis->Release();
}

INSTANTIATE_TEST_SUITE_P(Styles, ColumnAggregationSparse, ::testing::Values(
    ColumnCase{"candles", 4, 90, DrawStyleOHLCv_Candles, 0},
    ColumnCase{"heikin ashi", 4, 90, DrawStyleOHLCv_HeikinAshi, 0},
    ColumnCase{"lines with a gap", 4, 90, DrawStyleOHLCv_Lines, 17},
    ColumnCase{"ohlc", 4, 90, DrawStyleOHLCv_OHLC, 0},
    ColumnCase{"high low", 4, 90, DrawStyleOHLCv_HL, 0},
    ColumnCase{"as many bars as columns, several on one column", 0.72, 400, DrawStyleOHLCv_Candles, 0},
    ColumnCase{"as many bars as columns, lines", 0.72, 400, DrawStyleOHLCv_Lines, 0}),
    ColumnCaseName);

// The line's strokes inside a column cover the span between its highest and lowest
// close there: drawn per column, the inked pixels are the same.
class ColumnAggregationLines : public ColumnAggregation {};

TEST_P(ColumnAggregationLines, InkTheSamePixels)
{
    const ColumnCase& c = GetParam();
    chart.SelectObject(QStringLiteral("DSeriesOHLCv\\OHLC\\Lines\\ColorDown")).r_data() = unsigned(0x0000FF);
    DSeriesTest::LinearTestAxis* axis = FeedCase(c);
    ASSERT_GT(ItemsOf(*series, 5).size(), 400u);
    const QImage plain = Draw(false);
    const SOHLCvLastBar plainLast = series->LastBarRecord();
    const QImage aggregated = Draw(true);
    const std::vector<bool> ink = Ink(aggregated);
    EXPECT_TRUE(ink == Ink(plain)) << c.what;
    EXPECT_GT(std::count(ink.begin(), ink.end(), true), 400) << c.what;
    EXPECT_EQ(std::memcmp(&series->LastBarRecord(), &plainLast, sizeof plainLast), 0);
    // Both colours still appear, and nothing else.
    int black = 0, red = 0, other = 0;
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 400; ++px) {
            const QRgb p = aggregated.pixel(px, py);
            black += p == kBlack;
            red += p == kRed;
            other += p != kBlack && p != kRed && p != kWhite;
        }
    EXPECT_GT(black, 0);
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
    series->SetMapAxisX(x);
    axis->Release();
}

INSTANTIATE_TEST_SUITE_P(Densities, ColumnAggregationLines, ::testing::Values(
    ColumnCase{"two or three bars a column", 0.25, 1100, DrawStyleOHLCv_Lines, 0},
    ColumnCase{"about seven bars a column", 0.1, 2600, DrawStyleOHLCv_Lines, 0},
    ColumnCase{"breaks inside columns", 0.15, 1800, DrawStyleOHLCv_Lines, 23},
    ColumnCase{"breaks on every third bar", 0.25, 1100, DrawStyleOHLCv_Lines, 3}),
    ColumnCaseName);

// High-low bars: the bars of a column reach from its lowest low to its highest high,
// drawn bar by bar or as one.
TEST_F(ColumnAggregation, HighLowBarsKeepEachColumnsReach)
{
    DSeriesTest::LinearTestAxis* axis = FeedCase({"", 0.18, 1500, DrawStyleOHLCv_HL, 0});
    const auto plain = ColumnExtents(Draw(false));
    const auto aggregated = ColumnExtents(Draw(true));
    EXPECT_EQ(aggregated, plain);
    EXPECT_GT(std::count_if(plain.begin(), plain.end(), [](auto e) { return e.first >= 0; }), 300);
    series->SetMapAxisX(x);
    axis->Release();
}

// Dense candles: one candle per column from the first open, the highest high, the
// lowest low and the last close, coded against the close of the column before, drawn
// with the shared candle routine in the series' left/right rule; every bar keeps its x.
TEST_F(ColumnAggregation, DenseCandlesAreTheColumnsCandles)
{
    series->BarSize() = 2;
    series->BarGap() = 1;
    DSeriesTest::LinearTestAxis* axis = FeedCase({"", 0.15, 1800, DrawStyleOHLCv_Candles, 0});
    const QImage aggregated = Draw(true);

    struct Column { int x; double open, high, low, close; int bars; int firstTrend; };
    std::vector<Column> columns;
    for (const SOHLCvItem* item : ItemsOf(*series, 5)) {
        const int x = int(std::ceil(20 + (item->ownDate - kMon) * 0.15 + 0.05));
        EXPECT_EQ(item->clientX, x);
        if (!columns.empty() && columns.back().x == x) {
            Column& col = columns.back();
            col.high = std::max(col.high, item->high);
            col.low = std::min(col.low, item->low);
            col.close = item->close;
            ++col.bars;
        } else {
            columns.push_back({x, item->open, item->high, item->low, item->close, 1, item->trend});
        }
    }
    ASSERT_LE(columns.size(), 400u);
    QImage expected(400, 300, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        QPainter g(&expected);
        const QPen up = GDIp_Pen(0xFF000000u, 1.0), down = GDIp_Pen(0xFFFF0000u, 1.0);
        const QBrush upFill(Qt::black), downFill(Qt::red);
        int previousEnd = INT_MIN;
        double closeBefore = kNone;
        for (const Column& col : columns) {
            int trend = col.firstTrend;
            if (col.bars > 1) {
                const bool rising = closeBefore != kNone ? col.close >= closeBefore : (col.firstTrend & 1) != 0;
                trend = rising ? (col.close >= col.open ? 1 : 5) : (col.close >= col.open ? 2 : 6);
            }
            closeBefore = col.close;
            const int left = col.x > previousEnd ? col.x : previousEnd + 1;
            previousEnd = col.x + 1 + 2;
            const QBrush* fill = trend == 5 ? &upFill : trend == 6 ? &downFill : nullptr;
            GraphDSeriesOHLCv::DrawCandle(g, (trend & 1) ? up : down, fill, left, col.x + 2, Y(col.open),
                                          Y(col.close), Y(col.high), Y(col.low));
        }
    }
    EXPECT_EQ(aggregated, expected);
    EXPECT_EQ(series->LastBarRecord().date, ItemsOf(*series, 5).back()->ownDate);
    series->SetMapAxisX(x);
    axis->Release();
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// Dense views: 100k and 1M bars on a 400-pixel pane. The drawing that finds each pixel
// column's bars by search and their extremes from the precomputed structure must give
// the same pixels, the same last bar and the same Y range as the plain walk over every
// bar. The bars have gaps (a missing open, close, high or low now and then) and long
// stretches of equal highs and lows (the walk is held between two bounds).
struct DenseCase {
    const char* what;
    int bars;
    int style;
};

void PrintTo(const DenseCase& c, std::ostream* os)
{
    *os << c.what;
}

// Weekday bars on 370 of the pane's 400 pixels.
double DenseAxisPixelsPerDay(int bars)
{
    return 370.0 / (double(bars) * 7.0 / 5.0);
}

// An X axis of that density from 20 pixels on, set on the series (the caller releases it).
DSeriesTest::LinearTestAxis* DenseAxis(GraphDSeries& s, int bars)
{
    auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, DenseAxisPixelsPerDay(bars));
    axis->Place(0, 300, 400);
    s.SetMapAxisX(axis);
    return axis;
}

class DenseColumns : public OHLCvPane, public ::testing::WithParamInterface<DenseCase> {};

TEST_P(DenseColumns, SearchedDrawingIsThePlainWalk)
{
    const DenseCase& c = GetParam();
    DSeriesTest::LinearTestAxis* axis = DenseAxis(*series, c.bars);
    series->SetDrawStyle(c.style);
    double price = 50;
    for (int i = 0; i < c.bars; ++i) {
        const double open = price;
        price = std::clamp(price + (int64_t(i) * 7919 % 13 - 6) * 0.05, 44.0, 56.0);
        double high = std::min(std::max(open, price) + (i % 3) * 0.5, 56.5);
        double low = std::max(std::min(open, price) - (i % 4) * 0.5, 43.5);
        const double o = i % 997 == 5 ? kNone : open;
        const double cl = i % 1499 == 7 ? kNone : price;
        high = i % 2003 == 11 ? kNone : high;
        low = i % 2503 == 13 ? kNone : low;
        series->AppendOHLCvs(Weekday(i), u'D', o, high, low, cl, 100, 0, 0);
    }
    series->RecalcDSet(GRM_DSet, 1);
    auto draw = [&](bool search) {
        QImage out(400, 300, QImage::Format_ARGB32);
        out.fill(Qt::white);
        series->SetColumnSearch(search);
        QPainter g(&out);
        series->DoDraw(g);
        return out;
    };
    auto range = [&](bool search, double from, double to) {
        series->SetColumnSearch(search);
        double lo = 0, hi = 0;
        series->SummariseLimitsX(from, to, lo, hi);
        return std::pair(lo, hi);
    };
    const QImage plain = draw(false);
    const SOHLCvLastBar plainLast = series->LastBarRecord();
    const QImage searched = draw(true);
    EXPECT_TRUE(searched == plain) << c.what;
    EXPECT_EQ(std::memcmp(&series->LastBarRecord(), &plainLast, sizeof plainLast), 0);
    int ink = 0;
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 400; ++px)
            ink += plain.pixel(px, py) != kWhite;
    EXPECT_GT(ink, 1000) << c.what;
    // The Y range over whole spans, spans starting or ending between bars, one bar, none.
    const double last = Weekday(c.bars - 1);
    const std::pair<double, double> spans[] = {
        {0, 1e9}, {kMon, last}, {kMon + 0.5, kMon + 700.25}, {Weekday(c.bars / 2), Weekday(c.bars / 2)},
        {Weekday(c.bars / 3) + 0.1, last - 3.5}, {kMon + 5, kMon + 5.9}, {last + 1, last + 9}};
    for (const auto& [from, to] : spans)
        EXPECT_EQ(range(true, from, to), range(false, from, to)) << from << ".." << to;
    series->SetMapAxisX(x);
    axis->Release();
}

INSTANTIATE_TEST_SUITE_P(Views, DenseColumns, ::testing::Values(
    DenseCase{"candles_100k", 100000, DrawStyleOHLCv_Candles},
    DenseCase{"heikin_ashi_100k", 100000, DrawStyleOHLCv_HeikinAshi},
    DenseCase{"lines_100k", 100000, DrawStyleOHLCv_Lines},
    DenseCase{"ohlc_100k", 100000, DrawStyleOHLCv_OHLC},
    DenseCase{"high_low_100k", 100000, DrawStyleOHLCv_HL},
    DenseCase{"candles_1M", 1000000, DrawStyleOHLCv_Candles},
    DenseCase{"lines_1M", 1000000, DrawStyleOHLCv_Lines}),
    [](const auto& info) { return std::string(info.param.what); });

// Beyond kPlaceEveryBarUpTo bars in view the items keep client x -1, and the item under
// a device x is found from the layout: the last bar the style places left of x (the
// first placed when none is; a bar it does not place lies nowhere), as the base finds it
// from places written for every bar.
TEST_F(OHLCvPane, ItemUnderTheCursorWithoutWrittenPlaces)
{
    const int bars = int(GraphDSeriesOHLCv::kPlaceEveryBarUpTo) + 5000;
    const double ppd = DenseAxisPixelsPerDay(bars);
    DSeriesTest::LinearTestAxis* axis = DenseAxis(*series, bars);
    for (int i = 0; i < bars; ++i) {
        const double close = i % 50 == 3 ? kNone : 50.0 + (i % 7);   // some bars not drawn as candles
        series->AppendOHLCvs(Weekday(i), u'D', 50, 57, 49, close, 100, 0, 0);
    }
    series->RecalcDSet(GRM_DSet, 1);
    for (int style : {int(DrawStyleOHLCv_Candles), int(DrawStyleOHLCv_Lines)}) {
        series->SetDrawStyle(style);
        Paint();
        const std::vector<SOHLCvItem*> days5 = ItemsOf(*series, 5);
        EXPECT_EQ(std::count_if(days5.begin(), days5.end(), [](auto* d) { return d->clientX != -1; }), 0);
        // Where each bar would stand: candles at the date's x plus 0.05 rounded up and only
        // with an open and a close; the line at the date's x for every bar.
        auto place = [&](const SOHLCvItem* d) {
            if (style == DrawStyleOHLCv_Lines)
                return int(std::floor(20 + (d->ownDate - kMon) * ppd + 0.4));
            return d->close == kNone ? -1 : int(std::ceil(20 + (d->ownDate - kMon) * ppd + 0.05));
        };
        for (int px : {-3, 0, 19, 20, 21, 100, 217, 389, 390, 391, 500}) {
            const SOHLCvItem* expected = nullptr;
            const SOHLCvItem* firstPlaced = nullptr;
            for (const SOHLCvItem* d : days5) {
                const int at = place(d);
                if (at < 0)
                    continue;
                firstPlaced = firstPlaced ? firstPlaced : d;
                if (at >= px)
                    break;
                expected = d;
            }
            if (!expected)
                expected = firstPlaced;
            EXPECT_EQ(series->Client2DSetItem(px), expected) << "style " << style << " x " << px;
        }
    }
    series->SetMapAxisX(x);
    axis->Release();
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// Candles set straight into an image's scanlines must be the picture the painter's own
// fills give: the series painted on an image the scanlines take is compared with the
// same series painted on a 32-bit non-premultiplied image, which no drawing writes
// itself (the painter fills every candle), through the same painter state. The series
// clips to its plot, the whole image unless the case narrows it.
enum ScanlinePainter : int {
    Painter_Plain,
    Painter_Shifted,       // a whole-pixel translation
    Painter_Clipped,       // the plot narrowed to a rectangle cutting through the candles
    Painter_PastTheEdges,  // shifted so that the plot and candles reach past the image's edges
    Painter_Smoothed,      // anti-aliasing on
    Painter_HalfOpaque,    // opacity 0.5
    Painter_Scaled,        // scaled 1.5
    Painter_HalfPixel,     // shifted by half a pixel
};

void PreparePainter(QPainter& g, int painter)
{
    switch (painter) {
    case Painter_Shifted: g.translate(3, -2); break;
    case Painter_PastTheEdges: g.translate(-31, 45); break;
    case Painter_Smoothed: g.setRenderHint(QPainter::Antialiasing, true); break;
    case Painter_HalfOpaque: g.setOpacity(0.5); break;
    case Painter_Scaled: g.scale(1.5, 1.5); break;
    case Painter_HalfPixel: g.translate(0.5, 0.5); break;
    default: break;
    }
}

struct ScanlineCase {
    const char* what;
    double pixelsPerDay;   // 0.15: several bars to a pixel column (drawn aggregated)
    int bars;
    unsigned barSize;
    int style;
    QImage::Format format;
    int painter;
};

void PrintTo(const ScanlineCase& c, std::ostream* os)
{
    *os << c.what;
}

class CandleScanlinePane : public OHLCvPane
{
protected:
    // Ups, downs, dojis, bodies of one and two rows, wicks or none (0.1 is one row).
    void FeedCase(const ScanlineCase& c)
    {
        auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, c.pixelsPerDay);
        if (c.painter == Painter_Clipped) {   // the plot: x 37 to 287, y 90 to 240
            axis->Place(37, 241, 251);
            y->Place(0, 241, 151);
        } else {
            axis->Place(0, 300, 400);
        }
        series->SetMapAxisX(axis);
        m_axis = axis;
        series->SetDrawStyle(c.style);
        series->BarSize() = c.barSize;
        series->BarGap() = 1;
        double price = 50;
        for (int i = 0; i < c.bars; ++i) {
            const double open = price;
            const double step = (i % 11 == 3) ? 0.1 : (i % 13 == 5) ? 0.2 : ((i * 7919) % 13 - 6) * 0.25;
            price = std::clamp(price + step, 42.0, 58.0);
            const double close = (i % 9 == 0) ? open : price;
            series->AppendOHLCvs(Weekday(i), u'D', open, std::max(open, close) + (i % 3) * 0.5,
                                 std::min(open, close) - (i % 4) * 0.4, close, 100, 0, 0);
        }
        series->RecalcDSet(GRM_DSet, 1);
    }
    QImage Draw(QImage::Format format, int painter, bool* direct = nullptr)
    {
        QImage out(400, 300, format);
        out.fill(Qt::white);
        QPainter g(&out);
        PreparePainter(g, painter);
        if (direct) {   // asked of the painter as the series draws with it
            g.save();
            series->GDIp_SetClip(g);
            QPoint shift;
            QRect area;
            *direct = GDIp_DirectImage(g, shift, area) != nullptr;
            g.restore();
        }
        series->DoDraw(g);
        g.end();
        return out.convertToFormat(QImage::Format_ARGB32);
    }
    static int Inked(const QImage& image)
    {
        int inked = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                inked += image.pixel(px, py) != kWhite;
        return inked;
    }
    void TearDown() override
    {
        series->SetMapAxisX(x);
        if (m_axis)
            m_axis->Release();
        OHLCvPane::TearDown();
    }
    DSeriesTest::LinearTestAxis* m_axis = nullptr;
};

class CandleScanlines : public CandleScanlinePane, public ::testing::WithParamInterface<ScanlineCase>
{
};

TEST_P(CandleScanlines, EqualThePaintersOwnCandles)
{
    const ScanlineCase& c = GetParam();
    FeedCase(c);
    bool direct = false, referenceDirect = true;
    const QImage scanlines = Draw(c.format, c.painter, &direct);
    const QImage painted = Draw(QImage::Format_ARGB32, c.painter, &referenceDirect);
    EXPECT_TRUE(direct) << c.what;
    EXPECT_FALSE(referenceDirect);
    EXPECT_EQ(scanlines, painted) << c.what;
    EXPECT_GT(Inked(scanlines), c.bars == 1 ? 5 : 500) << c.what;
}

constexpr QImage::Format kPremultiplied = QImage::Format_ARGB32_Premultiplied;
constexpr QImage::Format kOpaque = QImage::Format_RGB32;

INSTANTIATE_TEST_SUITE_P(Fixtures, CandleScanlines, ::testing::Values(
    ScanlineCase{"sparse", 4, 90, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"sparse_opaque_image", 4, 90, 6, DrawStyleOHLCv_Candles, kOpaque, Painter_Plain},
    ScanlineCase{"wide_apart", 12, 30, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"one_pixel_wide", 3, 120, 1, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"no_width", 2, 150, 0, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"two_pixels_wide", 4, 90, 2, DrawStyleOHLCv_Candles, kOpaque, Painter_Plain},
    ScanlineCase{"dense", 0.15, 1800, 2, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"dense_opaque_image", 0.15, 1800, 6, DrawStyleOHLCv_Candles, kOpaque, Painter_Plain},
    ScanlineCase{"heikin_ashi", 4, 90, 6, DrawStyleOHLCv_HeikinAshi, kPremultiplied, Painter_Plain},
    ScanlineCase{"heikin_ashi_dense", 0.15, 1800, 2, DrawStyleOHLCv_HeikinAshi, kPremultiplied, Painter_Plain},
    ScanlineCase{"one_bar", 4, 1, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Plain},
    ScanlineCase{"shifted", 4, 90, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Shifted},
    ScanlineCase{"clipped", 4, 90, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_Clipped},
    ScanlineCase{"dense_clipped", 0.15, 1800, 2, DrawStyleOHLCv_Candles, kOpaque, Painter_Clipped},
    ScanlineCase{"past_the_edges", 4, 90, 6, DrawStyleOHLCv_Candles, kPremultiplied, Painter_PastTheEdges},
    ScanlineCase{"dense_past_the_edges", 0.15, 1800, 2, DrawStyleOHLCv_Candles, kOpaque, Painter_PastTheEdges}),
    [](const auto& info) { return std::string(info.param.what); });

// Where the painter must draw: the image is not one the scanlines take, or the painter
// blends, smooths, scales or clips to more than a rectangle. The candles there are the
// ones the shared candle routine paints one by one with the same painter.
struct FallbackCase {
    const char* what;
    QImage::Format format;
    int painter;
    bool direct;   // whether the scanlines are written
};

void PrintTo(const FallbackCase& c, std::ostream* os)
{
    *os << c.what;
}

class CandleFallback : public CandleScanlinePane, public ::testing::WithParamInterface<FallbackCase>
{
};

TEST_P(CandleFallback, PaintLikeSingleCandles)
{
    const FallbackCase& c = GetParam();
    const ScanlineCase fixture{"", 4, 90, 6, DrawStyleOHLCv_Candles, c.format, c.painter};
    FeedCase(fixture);
    bool direct = !c.direct;
    const QImage drawn = Draw(c.format, c.painter, &direct);
    EXPECT_EQ(direct, c.direct) << c.what;

    QImage expected(400, 300, c.format);
    expected.fill(Qt::white);
    {
        QPainter g(&expected);
        PreparePainter(g, c.painter);
        series->GDIp_SetClip(g);
        const QPen up = GDIp_Pen(0xFF000000u, 1.0), down = GDIp_Pen(0xFFFF0000u, 1.0);
        const QBrush upFill(Qt::black), downFill(Qt::red);
        // Places 4 pixels apart: size 6 narrows to 3, the gap of 1 stays.
        int previousEnd = INT_MIN;
        for (const SOHLCvItem* item : ItemsOf(*series, 5)) {
            const int x = int(std::ceil(20 + (item->ownDate - kMon) * 4 + 0.05));
            const int left = x > previousEnd ? x : previousEnd + 1;
            previousEnd = x + 1 + 3;
            const QBrush* fill = item->trend == 5 ? &upFill : item->trend == 6 ? &downFill : nullptr;
            GraphDSeriesOHLCv::DrawCandle(g, (item->trend & 1) ? up : down, fill, left, x + 3, Y(item->open),
                                          Y(item->close), Y(item->high), Y(item->low));
        }
    }
    EXPECT_EQ(drawn, expected.convertToFormat(QImage::Format_ARGB32)) << c.what;
    EXPECT_GT(Inked(drawn), 500) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Painters, CandleFallback, ::testing::Values(
    FallbackCase{"premultiplied", kPremultiplied, Painter_Plain, true},
    FallbackCase{"opaque_shifted", kOpaque, Painter_Shifted, true},
    FallbackCase{"one_clip_rectangle", kPremultiplied, Painter_Clipped, true},
    FallbackCase{"not_premultiplied", QImage::Format_ARGB32, Painter_Plain, false},
    FallbackCase{"sixteen_bit", QImage::Format_RGB16, Painter_Plain, false},
    FallbackCase{"antialiased", kPremultiplied, Painter_Smoothed, false},
    FallbackCase{"half_opaque", kPremultiplied, Painter_HalfOpaque, false},
    FallbackCase{"scaled", kPremultiplied, Painter_Scaled, false},
    FallbackCase{"shifted_by_half_a_pixel", kOpaque, Painter_HalfPixel, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The image a drawing may write itself is the one the painter writes, within the one
// clip rectangle in device pixels; a clip of more than a rectangle is the painter's.
TEST(DirectImage, OnlyWithinOneClipRectangle)
{
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    QPainter g(&image);
    g.translate(5, -3);
    QPoint shift;
    QRect area;
    EXPECT_EQ(GDIp_DirectImage(g, shift, area), &image);
    EXPECT_EQ(shift, QPoint(5, -3));
    EXPECT_EQ(area, QRect(0, 0, 100, 80));
    g.setClipRect(QRect(-20, 10, 50, 200));
    EXPECT_EQ(GDIp_DirectImage(g, shift, area), &image);
    EXPECT_EQ(area, QRect(0, 7, 35, 73));
    g.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(40, 40, 10, 10));
    EXPECT_EQ(GDIp_DirectImage(g, shift, area), nullptr);
    QPainterPath round;
    round.addEllipse(10, 10, 40, 30);
    g.setClipPath(round);
    EXPECT_EQ(GDIp_DirectImage(g, shift, area), nullptr);
}

} // namespace DSeriesOHLCvTest

namespace DSeriesOHLCvTest {

// Replay steps remake the last weeks of the week unit in place (ReplaceBars), each step
// from another week on; the series then draws, answers its Y ranges and holds codes and
// Heikin-Ashi values as the same weeks loaded into the emptied series do, bit for bit.
// The view is dense (3,000 weeks on 370 pixels), so every pixel column draws the extremes
// of its weeks; the weeks lack a price now and then (open, high, low, close or all), or,
// in the rows of complete bars, never (the styles whose bars all take part with their own
// highs and lows then share one structure of extremes, which a step brings up to date).
struct RemadeCase
{
    const char* what;
    int style;
    bool gaps = true;
};

void PrintTo(const RemadeCase& c, std::ostream* os)
{
    *os << c.what;
}

constexpr int kWeeks = 3000;

// Week i's bar as drawn `v`: prices on a slow wave with a ripple that `v` moves, with
// gaps or complete.
OHLCvsPeriod WeekBar(int i, int v, bool gaps = true)
{
    OHLCvsPeriod b;
    b.unit = u'W';
    b.date = kMon + 7.0 * i;
    const double wave = 50.0 + 4.0 * std::sin(i * 0.01 + v);
    b.open = wave + ((i * 104729 + v * 7) % 11 - 5) * 0.1;
    b.close = wave + ((i * 7919 + v * 131) % 13 - 6) * 0.1;
    b.high = std::max(b.open, b.close) + ((i + v) % 3) * 0.5;
    b.low = std::min(b.open, b.close) - ((i + v) % 4) * 0.5;
    b.volume = 1000.0 + i;
    if (!gaps)
        return b;
    const int k = i + 3 * v;
    if (k % 97 == 5)
        b.open = kNone;
    if (k % 89 == 7)
        b.close = kNone;
    if (k % 101 == 11)
        b.high = kNone;
    if (k % 103 == 13)
        b.low = kNone;
    if (k % 211 == 17)
        b.open = b.high = b.low = b.close = kNone;
    return b;
}

class RemadeWeeks : public OHLCvPane, public ::testing::WithParamInterface<RemadeCase>
{
protected:
    struct Seen
    {
        QImage image;
        std::vector<std::pair<double, double>> ranges;
        double yMin = 0.0, yMax = 0.0;
    };
    Seen Look()
    {
        Seen s;
        s.image = QImage(400, 300, QImage::Format_ARGB32);
        s.image.fill(Qt::white);
        {
            QPainter g(&s.image);
            series->DoDraw(g);
        }
        // The whole view, spans ending in the remade weeks or lying inside them, one week.
        const double last = kMon + 7.0 * (kWeeks - 1);
        const std::pair<double, double> spans[] = {{0, 1e9},           {kMon, last},     {kMon + 7000, last - 300},
                                                   {last - 420, last}, {last - 200, last - 60}, {last - 7, last - 7}};
        for (const auto& [from, to] : spans) {
            double lo = 0, hi = 0;
            series->SummariseLimitsX(from, to, lo, hi);
            s.ranges.emplace_back(lo, hi);
        }
        s.yMin = series->ValueYmin(EPUnits_Week);
        s.yMax = series->ValueYmax(EPUnits_Week);
        return s;
    }
};

TEST_P(RemadeWeeks, DrawAndAnswerAsTheSameWeeksLoaded)
{
    const RemadeCase& c = GetParam();
    auto* axis = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 370.0 / (kWeeks * 7.0));
    axis->Place(0, 300, 400);
    series->SetMapAxisX(axis);
    series->SetPUnits(EPUnits_Week);
    series->SetDrawStyle(c.style);
    std::vector<OHLCvsPeriod> weeks;
    for (int i = 0; i < kWeeks; ++i)
        weeks.push_back(WeekBar(i, 0, c.gaps));
    series->AppendBars(weeks.data(), weeks.size());
    series->RecalcDSet(GRM_DSet, 1);
    Look();   // the columns and structures the style and the Y range use
    // Each step remakes the weeks from `from` on as drawn `v`.
    const struct
    {
        int from, v;
    } steps[] = {{kWeeks - 60, 1}, {kWeeks - 40, 2}, {kWeeks - 45, 3}, {kWeeks - 45, 4}, {kWeeks - 1, 5}};
    for (const auto& step : steps) {
        for (int i = step.from; i < kWeeks; ++i)
            weeks[size_t(i)] = WeekBar(i, step.v, c.gaps);
        ASSERT_TRUE(series->ReplaceBars(&weeks[size_t(step.from)], size_t(kWeeks - step.from))) << step.from;
        Look();
    }
    const Seen stepped = Look();
    struct Codes
    {
        int trend, body, haTrend, haBody;
        double haOpen, haHigh, haLow, haClose;
    };
    std::vector<Codes> steppedItems;
    for (const SOHLCvItem* item : ItemsOf(*series, EPUnits_Week))
        steppedItems.push_back({item->trend, item->body, item->haTrend, item->haBody, item->haOpen, item->haHigh,
                                item->haLow, item->haClose});

    series->DeleteAllDSet();
    series->AppendBars(weeks.data(), weeks.size());
    series->RecalcDSet(GRM_DSet, 1);
    const Seen loaded = Look();
    EXPECT_TRUE(stepped.image == loaded.image) << c.what;
    EXPECT_EQ(stepped.ranges, loaded.ranges);
    EXPECT_EQ(stepped.yMin, loaded.yMin);
    EXPECT_EQ(stepped.yMax, loaded.yMax);
    const std::vector<SOHLCvItem*> items = ItemsOf(*series, EPUnits_Week);
    ASSERT_EQ(items.size(), steppedItems.size());
    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    for (size_t i = 0; i < items.size(); ++i) {
        const Codes& a = steppedItems[i];
        const SOHLCvItem& b = *items[i];
        ASSERT_TRUE(a.trend == b.trend && a.body == b.body && a.haTrend == b.haTrend && a.haBody == b.haBody
                    && bits(a.haOpen) == bits(b.haOpen) && bits(a.haHigh) == bits(b.haHigh)
                    && bits(a.haLow) == bits(b.haLow) && bits(a.haClose) == bits(b.haClose))
            << "week " << i << ": trend " << a.trend << "/" << b.trend << ", HA close " << a.haClose << "/" << b.haClose;
    }
    int ink = 0;
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 400; ++px)
            ink += loaded.image.pixel(px, py) != kWhite;
    EXPECT_GT(ink, 1000) << c.what;
    series->SetMapAxisX(x);
    axis->Release();
}

INSTANTIATE_TEST_SUITE_P(Styles, RemadeWeeks, ::testing::Values(
    RemadeCase{"candles", DrawStyleOHLCv_Candles},
    RemadeCase{"heikin_ashi", DrawStyleOHLCv_HeikinAshi},
    RemadeCase{"ohlc", DrawStyleOHLCv_OHLC},
    RemadeCase{"high_low", DrawStyleOHLCv_HL},
    RemadeCase{"lines", DrawStyleOHLCv_Lines},
    RemadeCase{"candles_of_complete_bars", DrawStyleOHLCv_Candles, false},
    RemadeCase{"heikin_ashi_of_complete_bars", DrawStyleOHLCv_HeikinAshi, false},
    RemadeCase{"ohlc_of_complete_bars", DrawStyleOHLCv_OHLC, false},
    RemadeCase{"high_low_of_complete_bars", DrawStyleOHLCv_HL, false},
    RemadeCase{"lines_of_complete_bars", DrawStyleOHLCv_Lines, false}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace DSeriesOHLCvTest
