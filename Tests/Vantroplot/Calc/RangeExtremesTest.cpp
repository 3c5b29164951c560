// The highest/lowest structure against a plain scan of the same run: random arrays
// with missing entries and repeated values, every short run and random long ones
// (crossing block edges and covering whole levels), and a small table worked by hand.
#include "Calc/RangeExtremes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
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

// Tails replaced one after the other (as replay steps remake the last bars): each time
// the structure answers as a plain scan of the arrays as they now are, runs ending in
// the tail, crossing into it and lying before it alike. New values above and below
// everything, and missing ones, so a stale level would show.
TEST_P(CalcRangeExtremesRandom, ReplacedTailsAgreeWithAPlainScan)
{
    const RandomCase& c = GetParam();
    std::mt19937_64 rng(c.count * 17 + size_t(c.distinct));
    std::uniform_int_distribution<int> percent(0, 99), level(0, c.distinct - 1);
    const auto draw = [&](double& high, double& low) {
        const int p = percent(rng);
        const bool missing = p < c.missingPercent;
        const double wide = p % 7 == 0 ? 1000.0 : 1.0;   // now and then beyond every value
        high = missing ? kNone : 10.0 + level(rng) * 0.25 * wide;
        low = missing ? kNone : 10.0 - level(rng) * 0.25 * wide;
    };
    std::vector<double> highs(c.count), lows(c.count);
    for (size_t i = 0; i < c.count; ++i)
        draw(highs[i], lows[i]);
    Calc_RangeExtremes e;
    e.Build(highs.data(), lows.data(), c.count);
    std::uniform_int_distribution<size_t> at(0, c.count);
    // From: random, the start, a block edge, the last entry, the end (nothing replaced).
    std::vector<size_t> froms = {0, std::min<size_t>(32, c.count), c.count - 1, c.count};
    for (int k = 0; k < 12; ++k)
        froms.push_back(c.count - std::min(c.count, at(rng) % 700));
    for (size_t from : froms) {
        std::vector<double> newHighs(c.count - from), newLows(c.count - from);
        for (size_t i = 0; i < newHighs.size(); ++i) {
            draw(newHighs[i], newLows[i]);
            highs[from + i] = newHighs[i];
            lows[from + i] = newLows[i];
        }
        e.ReplaceTail(from, newHighs.data(), newLows.data());
        ASSERT_EQ(e.size(), c.count);
        auto check = [&](size_t first, size_t last) {
            ASSERT_EQ(e.Max(first, last), Scan(highs, first, last, true)) << "from " << from << ": " << first << ".." << last;
            ASSERT_EQ(e.Min(first, last), Scan(lows, first, last, false)) << "from " << from << ": " << first << ".." << last;
        };
        for (int q = 0; q < 400; ++q) {
            size_t a = at(rng), b = at(rng);
            if (a > b)
                std::swap(a, b);
            check(a, b);
            check(a, c.count);
            check(a, std::min(c.count, from + q % 80));
        }
        check(0, c.count);
    }
}

INSTANTIATE_TEST_SUITE_P(Arrays, CalcRangeExtremesRandom, ::testing::Values(
    RandomCase{"shorter_than_a_block", 20, 10, 50},
    RandomCase{"a_few_blocks_with_gaps", 300, 20, 1000},
    RandomCase{"many_equal_highs", 5000, 5, 3},
    RandomCase{"mostly_missing", 4000, 95, 100},
    RandomCase{"long", 100000, 1, 100000}),
    [](const auto& info) { return std::string(info.param.name); });

// The widening of a range against the walk it stands for: each present value in turn
// lowers lo when below it, else raises hi when above it.
void Walk(const std::vector<double>& v, double& lo, double& hi)
{
    for (double x : v) {
        if (!Calc_Has(x))
            continue;
        if (x < lo)
            lo = x;
        else if (x > hi)
            hi = x;
    }
}

TEST(CalcWidenRange, AgreesWithTheWalkBitForBit)
{
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> percent(0, 99), level(-40, 40);
    for (size_t count : {0, 1, 3, 4, 5, 7, 64, 1001}) {
        for (int missing : {0, 30, 100}) {
            std::vector<double> v(count);
            for (double& x : v)
                x = percent(rng) < missing ? kNone : level(rng) * 0.5;
            for (const auto& [lo0, hi0] : {std::pair{0.0, 0.0}, {0.0, 100.0}, {-2.0, 2.0}, {5.0, 3.0}}) {
                double lo = lo0, hi = hi0, wlo = lo0, whi = hi0;
                Calc_WidenRange(v.data(), v.size(), lo, hi);
                Walk(v, wlo, whi);
                ASSERT_EQ(std::bit_cast<uint64_t>(lo), std::bit_cast<uint64_t>(wlo)) << count << " " << missing;
                ASSERT_EQ(std::bit_cast<uint64_t>(hi), std::bit_cast<uint64_t>(whi)) << count << " " << missing;
            }
        }
    }
}

TEST(CalcWidenRange, ZeroExtremesKeepTheSignTheWalkFindsFirst)
{
    // The lowest value is a zero of each sign, the -0 first; the +0 falls in another
    // lane of four. The walk keeps -0 (the +0 is not below it); so must the widening.
    const std::vector<double> v = {5.0, -0.0, 5.0, 5.0, 0.0};
    double lo = 1.0, hi = 2.0;
    Calc_WidenRange(v.data(), v.size(), lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_TRUE(std::signbit(lo));
    EXPECT_EQ(hi, 5.0);
    // Highs likewise: +0 first, then -0, below a range under zero.
    const std::vector<double> w = {-5.0, 0.0, -5.0, -5.0, -0.0};
    double wlo = -3.0, whi = -2.0;
    Calc_WidenRange(w.data(), w.size(), wlo, whi);
    EXPECT_EQ(whi, 0.0);
    EXPECT_FALSE(std::signbit(whi));
    EXPECT_EQ(wlo, -5.0);
    // Nothing present leaves the range; NaN counts as absent.
    const std::vector<double> none = {kNone, std::nan(""), kNone};
    double nlo = -1.0, nhi = 1.0;
    Calc_WidenRange(none.data(), none.size(), nlo, nhi);
    EXPECT_EQ(nlo, -1.0);
    EXPECT_EQ(nhi, 1.0);
}

} // namespace RangeExtremesTest
