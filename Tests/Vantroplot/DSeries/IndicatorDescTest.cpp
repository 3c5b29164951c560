// The indicator descriptor's shared answers without a chart: the Y range over the items
// in view (dates, gate column, the walk's stop, the difference column, a fixed range),
// the value names and the read-out lines.
#include "DSeries/IndicatorDesc.h"

#include <gtest/gtest.h>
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
        items.front().date = 0.0;   // an undated item never counts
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
