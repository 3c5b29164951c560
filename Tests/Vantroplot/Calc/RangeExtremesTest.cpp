// The highest/lowest structure against a plain scan of the same run: random arrays
// with missing entries and repeated values, every short run and random long ones
// (crossing block edges and covering whole levels), and a small table worked by hand.
#include "Calc/RangeExtremes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <vector>

namespace RangeExtremesTest {

constexpr double kNone = kCalcNone;

// The plain answer: highest (or lowest) present value of [first, last), kNone for none.
double Scan(const std::vector<double>& v, size_t first, size_t last, bool highest)
{
    double m = kNone;
    bool any = false;
    for (size_t i = first; i < last; ++i)
        if (Calc_Has(v[i])) {
            m = !any ? v[i] : highest ? std::max(m, v[i]) : std::min(m, v[i]);
            any = true;
        }
    return m;
}

TEST(CalcRangeExtremes, SmallTableByHand)
{
    // index:                     0    1      2     3    4    5     6
    const std::vector<double> h = {5, kNone, 7.5, 7.5, -2, kNone, 1};
    const std::vector<double> l = {1, kNone, 0.5, -3, -3, kNone, 2};
    Calc_RangeExtremes e;
    e.Build(h.data(), l.data(), h.size());
    struct Row { size_t first, last; double max, min; };
    const Row rows[] = {
        {0, 7, 7.5, -3},     // the whole array
        {1, 2, kNone, kNone},// only a missing entry
        {5, 7, 1, 2},        // a missing entry then one bar
        {3, 5, 7.5, -3},     // equal lows
        {4, 5, -2, -3},      // negative prices stay prices
        {2, 2, kNone, kNone},// empty
        {6, 3, kNone, kNone},// reversed is empty
        {5, 99, 1, 2},       // past the end: to the end
    };
    for (const Row& r : rows) {
        EXPECT_EQ(e.Max(r.first, r.last), r.max) << r.first << ".." << r.last;
        EXPECT_EQ(e.Min(r.first, r.last), r.min) << r.first << ".." << r.last;
    }
}

struct RandomCase
{
    const char* name;
    size_t count;
    int missingPercent;
    int distinct;   // values drawn from this many levels: small gives many equal highs
};

class CalcRangeExtremesRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(CalcRangeExtremesRandom, AgreesWithAPlainScan)
{
    const RandomCase& c = GetParam();
    std::mt19937_64 rng(c.count * 31 + size_t(c.missingPercent));
    std::uniform_int_distribution<int> percent(0, 99), level(0, c.distinct - 1);
    std::vector<double> highs(c.count), lows(c.count);
    for (size_t i = 0; i < c.count; ++i) {
        const bool missing = percent(rng) < c.missingPercent;
        highs[i] = missing ? kNone : 10.0 + level(rng) * 0.25;
        lows[i] = missing ? kNone : 10.0 - level(rng) * 0.25;
    }
    Calc_RangeExtremes e;
    e.Build(highs.data(), lows.data(), c.count);
    ASSERT_EQ(e.size(), c.count);
    auto check = [&](size_t first, size_t last) {
        ASSERT_EQ(e.Max(first, last), Scan(highs, first, last, true)) << first << ".." << last;
        ASSERT_EQ(e.Min(first, last), Scan(lows, first, last, false)) << first << ".." << last;
    };
    // Every run of up to 80 entries from the first 200 starts: block edges at 32 and 64.
    for (size_t first = 0; first < std::min<size_t>(200, c.count); ++first)
        for (size_t last = first; last <= std::min(c.count, first + 80); ++last)
            check(first, last);
    std::uniform_int_distribution<size_t> at(0, c.count);
    for (int k = 0; k < 3000; ++k) {
        size_t a = at(rng), b = at(rng);
        if (a > b)
            std::swap(a, b);
        check(a, b);
    }
    check(0, c.count);
}

INSTANTIATE_TEST_SUITE_P(Arrays, CalcRangeExtremesRandom, ::testing::Values(
    RandomCase{"shorter_than_a_block", 20, 10, 50},
    RandomCase{"a_few_blocks_with_gaps", 300, 20, 1000},
    RandomCase{"many_equal_highs", 5000, 5, 3},
    RandomCase{"mostly_missing", 4000, 95, 100},
    RandomCase{"long", 100000, 1, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace RangeExtremesTest
