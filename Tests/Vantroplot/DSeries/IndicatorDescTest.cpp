// The indicator descriptor's shared answers without a chart: the Y range over the items
// in view (dates, gate column, the walk's stop, the difference column, a fixed range),
// the value names and the read-out lines.
#include "DSeries/IndicatorDesc.h"
#include "DSeriesTestSupport.h"
#include "StoreExtract.h"
#include "RangeWalkCases.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace IndicatorDescTest {

// Items dated 1 .. n; column 0 and 1 values per item (kCalcNone: none).
struct Columns
{
    std::vector<GraphDSet> items;
    std::vector<std::vector<double>> values;   // [column][item]

    Columns(std::vector<double> a, std::vector<double> b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            items.emplace_back(double(i + 1), 5);
        items.front().date = kCalcNone;   // an undated item never counts
        values = {std::move(a), std::move(b)};
        for (size_t i = 0; i < items.size(); ++i)
            items[i].unitIndex = int(i);
    }
    std::vector<const GraphDSet*> view() const
    {
        std::vector<const GraphDSet*> out;
        for (const GraphDSet& i : items)
            out.push_back(&i);
        return out;
    }
    auto value() const
    {
        return [this](const GraphDSet* item, size_t k) {
            if (k == kIndicatorDifference)
                return IndicatorDesc_Difference(values[0][size_t(item->unitIndex)], values[1][size_t(item->unitIndex)]);
            return k < values.size() ? values[k][size_t(item->unitIndex)] : kCalcNone;
        };
    }
};

constexpr double N = kCalcNone;

TEST(IndicatorDescRange, CountsTheGatedColumnsOfTheItemsInView)
{
    // Dates 1..6 (item 1 undated); line 0, signal 1.
    const Columns c({-50.0, 4.0, N, 10.0, -3.0, 99.0}, {-60.0, 1.0, 20.0, 2.0, N, 200.0});
    struct Case
    {
        const char* name;
        std::vector<size_t> columns;
        size_t gate;
        double from, to, lo, hi;
    };
    const Case cases[] = {
        {"line only, undated and later items left out", {0}, kIndicatorNoColumn, 0.0, 5.0, -3.0, 10.0},
        {"signal counts where the line has none without a gate", {0, 1}, kIndicatorNoColumn, 2.0, 4.0, 1.0, 20.0},
        {"gate on the line drops the signal of an item without one", {0, 1}, 0, 2.0, 4.0, 1.0, 10.0},
        {"difference only where both have a value", {kIndicatorDifference}, 0, 2.0, 5.0, 3.0, 8.0},
        {"the walk starts at from", {0}, 0, 4.0, 6.0, -3.0, 99.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double lo = 0.0, hi = 0.0;
        IndicatorColumns_Range(c.view(), k.columns, k.gate, k.from, k.to, lo, hi, c.value());
        EXPECT_EQ(lo, k.lo);
        EXPECT_EQ(hi, k.hi);
    }
}

TEST(IndicatorDescRange, NothingInViewIsNoneAndAFixedRangeIgnoresTheItems)
{
    const Columns c({1.0, 2.0, 3.0}, {N, N, N});
    double lo = 0.0, hi = 0.0;
    IndicatorColumns_Range(c.view(), std::vector<size_t>{1}, kIndicatorNoColumn, 0.0, 10.0, lo, hi, c.value());
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);

    const SIndicatorDesc fixed{.type = "X", .classItem = "DSeriesX", .fixedMin = -4.0, .fixedMax = 4.0};
    IndicatorDesc_Range(fixed, c.view(), 0.0, 10.0, lo, hi, c.value());
    EXPECT_EQ(lo, -4.0);
    EXPECT_EQ(hi, 4.0);
}

// A series' per-unit view starts at the first item in view when its dates are in order,
// and the series' range table answers the run in view without a walk; both answers must
// be the walk's from the unit's first item (a plain list of the same items takes the
// walk) for every unit's dates, view, column set and gate.
TEST(IndicatorDescRange, TheUnitViewAnswersAsTheWalkFromTheFirstItem)
{
    struct Pick
    {
        const char* name;
        std::vector<size_t> columns;
        size_t gate;
    };
    const Pick picks[] = {
        {"line", {0}, kIndicatorNoColumn},
        {"line and signal", {0, 1}, kIndicatorNoColumn},
        {"gated on the line", {0, 1}, 0},
        {"difference", {kIndicatorDifference}, 0},
    };
    for (const RangeWalkCases::Dates& d : RangeWalkCases::DateRows()) {
        SCOPED_TRACE(d.name);
        DSeriesTest::PlainSeries series;
        // Values that differ item by item, with a gap in each column.
        std::vector<double> line, signal;
        for (size_t i = 0; i < d.dates.size(); ++i) {
            series.AppendOHLCv(d.dates[i], u'D', 0, 0, 0, 0, 0);
            line.push_back(i % 4 == 2 ? N : double((i * 7) % 5) - 2.0 + 0.25 * double(i));
            signal.push_back(i % 3 == 1 ? N : 3.0 - double((i * 3) % 4) - 0.5 * double(i));
        }
        const auto view = series.UnitItems(EPUnits_Day);
        ASSERT_EQ(view.size(), d.dates.size());
        EXPECT_EQ(view.datesInOrder(), d.inOrder);
        std::vector<GraphDSet*> walked;   // a plain list takes the walk
        for (GraphDSet* item : view)
            walked.push_back(item);
        const auto value = [&](const GraphDSet* item, size_t k) {
            const double a = line[size_t(item->unitIndex)], b = signal[size_t(item->unitIndex)];
            return k == kIndicatorDifference ? IndicatorDesc_Difference(a, b) : k == 0 ? a : b;
        };
        IndicatorRangeTable table;
        for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
            for (const Pick& p : picks) {
                SCOPED_TRACE(std::string(v.name) + ", " + p.name);
                double lo = 0.0, hi = 0.0, wantLo = 1.0, wantHi = 1.0;
                IndicatorColumns_Range(view, p.columns, p.gate, v.from, v.to, lo, hi, value);
                IndicatorColumns_Range(walked, p.columns, p.gate, v.from, v.to, wantLo, wantHi, value);
                EXPECT_EQ(lo, wantLo);
                EXPECT_EQ(hi, wantHi);
                lo = hi = 0.0;
                IndicatorColumns_Range(table, series, EPUnits_Day, p.columns, p.gate, v.from, v.to, lo, hi, value);
                EXPECT_EQ(lo, wantLo);
                EXPECT_EQ(hi, wantHi);
            }
        }
    }
}

// A unit long enough for whole blocks of the range table, its values with gaps (none and
// NaN), zeros of both signs, an infinity and repeated dates; the table against the walk
// from the first item on the same values, bit for bit (the sign of a zero included).
struct LongUnit
{
    DSeriesTest::PlainSeries series;
    std::vector<double> line, signal;
    explicit LongUnit(size_t n, unsigned seed = 7)
    {
        for (size_t i = 0; i < n; ++i)
            series.AppendOHLCv(100.0 + double(i / 3), u'D', 0, 0, 0, 0, 0);   // three items a date
        Fill(seed);
    }
    void Fill(unsigned seed)
    {
        const size_t n = series.UnitItems(EPUnits_Day).size();
        line.assign(n, N);
        signal.assign(n, N);
        for (size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            const unsigned r = (seed >> 8) % 1000;
            line[i] = r < 60 ? N : r < 90 ? NAN : r < 110 ? 0.0 : r < 130 ? -0.0 : double(int(r) - 500) * 0.125;
            signal[i] = r % 7 == 0 ? N : r == 999 ? INFINITY : double(int(r % 97) - 48);
        }
    }
    auto value() const
    {
        return [this](const GraphDSet* item, size_t k) {
            const double a = line[size_t(item->unitIndex)], b = signal[size_t(item->unitIndex)];
            return k == kIndicatorDifference ? IndicatorDesc_Difference(a, b) : k == 0 ? a : b;
        };
    }
    std::vector<GraphDSet*> Walked() const
    {
        std::vector<GraphDSet*> out;
        for (GraphDSet* item : series.UnitItems(EPUnits_Day))
            out.push_back(item);
        return out;
    }
};

void ExpectSame(double got, double want, const char* what)
{
    EXPECT_EQ(got, want) << what;
    EXPECT_EQ(std::signbit(got), std::signbit(want)) << what;
}

// Every view of the long unit from the table, against the walk.
void ExpectTableAnswersAsTheWalk(LongUnit& u, IndicatorRangeTable& table, const std::vector<size_t>& columns,
                                 size_t gate)
{
    const std::vector<GraphDSet*> walked = u.Walked();
    const size_t n = walked.size();
    const double last = 100.0 + double((n - 1) / 3);
    const double edges[] = {-DBL_MAX, 0.0, 100.0, 100.5, 101.0, 117.0, 150.25, 150.0 + 17.0, last - 1.0, last,
                            last + 1.0, NAN};
    for (double from : edges)
        for (double to : edges) {
            const std::string what = std::to_string(from) + " .. " + std::to_string(to);
            double lo = 1.0, hi = 1.0, wantLo = 2.0, wantHi = 2.0;
            IndicatorColumns_Range(walked, columns, gate, from, to, wantLo, wantHi, u.value());
            IndicatorColumns_Range(table, u.series, EPUnits_Day, columns, gate, from, to, lo, hi, u.value());
            ExpectSame(lo, wantLo, what.c_str());
            ExpectSame(hi, wantHi, what.c_str());
        }
}

TEST(IndicatorRangeTable, AnswersEveryRunAsTheWalkBitForBit)
{
    struct Pick
    {
        const char* name;
        std::vector<size_t> columns;
        size_t gate;
    };
    const Pick picks[] = {
        {"line", {0}, kIndicatorNoColumn},
        {"signal then line", {1, 0}, kIndicatorNoColumn},
        {"gated on the line", {0, 1}, 0},
        {"difference gated on the signal", {kIndicatorDifference}, 1},
    };
    for (unsigned seed : {7u, 11u, 1234u}) {
        LongUnit u(1000, seed);
        IndicatorRangeTable table;
        for (const Pick& p : picks) {
            SCOPED_TRACE(std::string(p.name) + ", seed " + std::to_string(seed));
            ExpectTableAnswersAsTheWalk(u, table, p.columns, p.gate);
        }
        // One table per column set, each built once for all its questions.
        EXPECT_EQ(table.Made(), std::size(picks));
    }
}

// The table follows every change of the series: a recalculation (new values), an
// append, an emptying and a refill of as many items; nothing changed, nothing is built.
TEST(IndicatorRangeTable, IsBuiltAgainAfterEachChange)
{
    LongUnit u(700);
    IndicatorRangeTable table;
    const std::vector<size_t> columns{0, 1};
    auto ask = [&] {
        double lo = 0.0, hi = 0.0;
        IndicatorColumns_Range(table, u.series, EPUnits_Day, columns, kIndicatorNoColumn, 0.0, 1e9, lo, hi, u.value());
        return std::pair(lo, hi);
    };
    ExpectTableAnswersAsTheWalk(u, table, columns, kIndicatorNoColumn);
    const size_t made = table.Made();
    ask();
    EXPECT_EQ(table.Made(), made);

    // New values, then the recalculation that made them.
    u.Fill(99);
    u.line[350] = -1e6;
    u.series.RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(ask().first, -1e6);
    ExpectTableAnswersAsTheWalk(u, table, columns, kIndicatorNoColumn);

    // An appended item with the lowest value.
    u.series.AppendOHLCv(1000.0, u'D', 0, 0, 0, 0, 0);
    u.line.push_back(2e6);
    u.signal.push_back(-2e6);
    EXPECT_EQ(ask().first, -2e6);
    ExpectTableAnswersAsTheWalk(u, table, columns, kIndicatorNoColumn);

    // Emptied and refilled with as many items, other values.
    const size_t n = u.line.size();
    u.series.DeleteAllDSet();
    for (size_t i = 0; i < n; ++i)
        u.series.AppendOHLCv(200.0 + double(i), u'D', 0, 0, 0, 0, 0);
    u.Fill(5);
    ExpectTableAnswersAsTheWalk(u, table, columns, kIndicatorNoColumn);
    const size_t before = table.Made();
    ask();
    EXPECT_EQ(table.Made(), before);
}

// A weekly unit whose last bars a replay step makes again in place (ReplaceBars), its
// results per unit index; `resumes`: the kind's calculation keeps the results before
// the first remade item (as a causal kind does), else it calculates the unit whole.
class RemadeWeeks : public DSeriesTest::PlainSeries
{
public:
    bool resumes = true;
    std::vector<double> line;
    size_t Recalculated = 0;   // items the last calculation made anew

protected:
    bool RemakesBarsInPlace() const override { return true; }
    size_t RecalcDSetPUnitsFrom(int unit, size_t from) override
    {
        if (!resumes)
            return GraphDSeries::RecalcDSetPUnitsFrom(unit, from);
        Recalculated = UnitItems(unit).size() - from;
        return from;
    }
};

struct RemadeCase
{
    const char* name;
    bool resumes;
    size_t weeksFromEnd;   // the remade bar
    double value;          // its new result
    // Replay steps between two questions: the first remakes that bar, the others the
    // last bar (its result unchanged). Beyond the tail changes a series keeps, the table
    // cannot tell what changed and is made whole again.
    int between = 1;
};

class IndicatorRangeTableRemade : public ::testing::TestWithParam<RemadeCase> {};

// After a replay step the table answers as the walk over the new results; for a kind
// that resumes it is brought up to date in place (no new table over the whole unit),
// for one that calculates whole a new table is built. Values below, above and inside
// the old range, and a -0 (the walk decides which zero), in the tail only; a few steps
// and more steps than the series keeps changes of between two questions.
TEST_P(IndicatorRangeTableRemade, AnswersAsTheWalkAfterEachStep)
{
    const RemadeCase& c = GetParam();
    RemadeWeeks s;
    s.resumes = c.resumes;
    constexpr size_t kWeeks = 900;
    constexpr double kMonday = 45292.0;   // 1 Jan 2024
    for (size_t i = 0; i < kWeeks; ++i) {
        s.AppendOHLCv(kMonday + 7.0 * double(i), u'W', 0, 0, 0, 0, 0);
        s.line.push_back(double(int(i * 37 % 101) - 50));
    }
    s.RecalcDSet(GRM_DSet, 1);
    IndicatorRangeTable table;
    const std::vector<size_t> columns{0};
    const auto value = [&s](const GraphDSet* item, size_t) { return s.line[size_t(item->unitIndex)]; };
    const auto check = [&](const char* when) {
        std::vector<GraphDSet*> walked;
        for (GraphDSet* item : s.UnitItems(EPUnits_Week))
            walked.push_back(item);
        const double last = kMonday + 7.0 * double(kWeeks - 1);
        for (double from : {kMonday, last - 7.0 * 300, last - 7.0 * 40, last - 7.0 * double(c.weeksFromEnd)})
            for (double to : {last - 7.0 * 500, last - 7.0 * double(c.weeksFromEnd) + 3.0, last}) {
                double lo = 1.0, hi = 1.0, wantLo = 2.0, wantHi = 2.0;
                IndicatorColumns_Range(walked, columns, kIndicatorNoColumn, from, to, wantLo, wantHi, value);
                IndicatorColumns_Range(table, s, EPUnits_Week, columns, kIndicatorNoColumn, from, to, lo, hi, value);
                const std::string what = std::string(when) + ": " + std::to_string(from) + " .. " + std::to_string(to);
                ExpectSame(lo, wantLo, what.c_str());
                ExpectSame(hi, wantHi, what.c_str());
            }
    };
    check("before the step");
    const size_t made = table.Made();
    const size_t k = kWeeks - c.weeksFromEnd;
    for (int step = 0; step < 3; ++step) {
        for (int i = 0; i < c.between; ++i) {
            OHLCvsPeriod bar;
            bar.unit = u'W';
            bar.date = kMonday + 7.0 * double(i == 0 ? k : kWeeks - 1);
            bar.close = 10.0 + step + i;
            ASSERT_TRUE(s.ReplaceBars(&bar, 1)) << "step " << step << "." << i;
            if (i == 0)
                s.line[k] = step == 1 ? 7.0 : c.value;
        }
        check("after a step");
    }
    if (c.resumes && c.between > 64) {
        EXPECT_GT(table.Made(), made) << "the table took a tail it cannot know";
    } else if (c.resumes) {
        EXPECT_EQ(table.Made(), made) << "a new table was built over the whole unit";
        EXPECT_EQ(s.Recalculated, c.weeksFromEnd);
    } else {
        EXPECT_GT(table.Made(), made);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, IndicatorRangeTableRemade, ::testing::Values(
    RemadeCase{"resumed_new_lowest", true, 30, -1e6},
    RemadeCase{"resumed_new_highest_on_the_last_bar", true, 1, 1e6},
    RemadeCase{"resumed_inside_the_range", true, 64, 3.5},
    RemadeCase{"resumed_negative_zero", true, 5, -0.0},
    RemadeCase{"whole_calculation_new_lowest", false, 30, -1e6},
    RemadeCase{"resumed_forty_steps_between_two_questions", true, 30, -1e6, 40},
    RemadeCase{"resumed_seventy_steps_between_two_questions", true, 30, -1e6, 70}),
    [](const auto& info) { return std::string(info.param.name); });

// Emptying the series starts the order again; a unit's order does not depend on another's.
TEST(IndicatorDescRange, TheOrderOfAUnitStartsAgainWithTheRefill)
{
    DSeriesTest::PlainSeries series;
    for (double date : {12.0, 10.0})
        series.AppendOHLCv(date, u'D', 0, 0, 0, 0, 0);
    series.AppendOHLCv(11.0, u'W', 0, 0, 0, 0, 0);
    EXPECT_FALSE(series.UnitItems(EPUnits_Day).datesInOrder());
    EXPECT_TRUE(series.UnitItems(EPUnits_Week).datesInOrder());
    series.DeleteAllDSet();
    series.AppendOHLCv(10.0, u'D', 0, 0, 0, 0, 0);
    series.AppendOHLCv(12.0, u'D', 0, 0, 0, 0, 0);
    EXPECT_TRUE(series.UnitItems(EPUnits_Day).datesInOrder());
    // The binary search starts at the first item in view and no later.
    const auto view = series.UnitItems(EPUnits_Day);
    EXPECT_EQ(view.WalkStart([](const GraphDSet* item) { return item->date < 11.0; }), 1u);
    EXPECT_EQ(view.WalkStart([](const GraphDSet* item) { return item->date < 10.0; }), 0u);
    EXPECT_EQ(view.WalkStart([](const GraphDSet* item) { return item->date < 13.0; }), 2u);
}

TEST(IndicatorDescAnswers, ValueNamesIgnoreCaseAndReadoutMarksNone)
{
    const SIndicatorDesc d{.type = "X",
                           .classItem = "DSeriesX",
                           .values = {{"Line", 0}, {"Diff", kIndicatorDifference}},
                           .readout = {{"L: %.1f", "L:", 0}, {"H: %.1f", "H:", kIndicatorDifference}},
                           .cursorFormat = "Y: %.0f"};
    EXPECT_EQ(IndicatorDesc_ValueColumn(d, QStringLiteral("line")), std::optional<size_t>(0));
    EXPECT_EQ(IndicatorDesc_ValueColumn(d, QStringLiteral("DIFF")), std::optional<size_t>(kIndicatorDifference));
    EXPECT_FALSE(IndicatorDesc_ValueColumn(d, QStringLiteral("Signal")).has_value());

    const Columns c({N, 2.5}, {1.0, N});
    const QStringList lines = IndicatorDesc_Readout(d, &c.items[1], 12.4, c.value());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("L: 2.5"));
    EXPECT_EQ(lines[2], QStringLiteral("H:"));   // the signal has none
    EXPECT_EQ(lines[3], QStringLiteral("Y: 12"));
}

}   // namespace IndicatorDescTest
