// The price bars' pass resumed after the bars changed from one bar on, against the
// separate array kernels (Calc_TrendCodes, Calc_BodyCodes, Calc_HeikinAshi,
// Calc_PriceRange) over the new bars, bit for bit: every resume point of random bars
// with each pattern of missing prices a unit's bars have. The separate kernels are the
// reference (their own tables are in KernelsTest); a resume that kept a result of the
// old bars, or started from the wrong state, shows as a difference.
#include "Calc/PriceBars.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace PriceBarsResumeTest {

constexpr double kNone = kCalcNone;
constexpr size_t kBars = 48;

struct Columns
{
    std::vector<double> open, high, low, close;
    CalcBars Bars() const { return {open.data(), high.data(), low.data(), close.data(), close.size()}; }
};

// Which prices a bar lacks.
enum class Gaps {
    None,          // every bar has all four
    OnePrice,      // about one bar in six lacks one of them (a break in the runs)
    WholeBars,     // runs of bars without any price
    ClosesOnly,    // a data set of closes: no bar has prices
    LeadingRun,    // the first bars have none, then all
};

struct GapRow
{
    const char* name;
    Gaps gaps;
};

// Bar i of a random walk on a few levels (equal closes and full bodies occur), with
// the prices `gaps` leaves missing.
void RandomBar(std::mt19937_64& rng, Gaps gaps, size_t i, double& open, double& high, double& low, double& close)
{
    std::uniform_int_distribution<int> level(0, 8), percent(0, 99), which(0, 3);
    open = 20.0 + level(rng) * 0.5;
    close = 20.0 + level(rng) * 0.5;
    const double top = std::max(open, close), bottom = std::min(open, close);
    high = percent(rng) < 25 ? top : top + level(rng) * 0.25;
    low = percent(rng) < 25 ? bottom : bottom - level(rng) * 0.25;
    bool none = false;
    switch (gaps) {
    case Gaps::None: break;
    case Gaps::OnePrice:
        if (percent(rng) < 17) {
            double* prices[] = {&open, &high, &low, &close};
            *prices[which(rng)] = kNone;
        }
        break;
    case Gaps::WholeBars: none = (i / 5) % 3 == 1 && percent(rng) < 80; break;
    case Gaps::ClosesOnly: open = high = low = kNone; break;
    case Gaps::LeadingRun: none = i < 7; break;
    }
    if (none)
        open = high = low = close = kNone;
}

Columns RandomColumns(std::mt19937_64& rng, Gaps gaps)
{
    Columns c;
    for (size_t i = 0; i < kBars; ++i) {
        double o, h, l, cl;
        RandomBar(rng, gaps, i, o, h, l, cl);
        c.open.push_back(o);
        c.high.push_back(h);
        c.low.push_back(l);
        c.close.push_back(cl);
    }
    return c;
}

// The new bars: the old ones before `from`, others (drawn again) from there on.
Columns ChangedFrom(const Columns& old, size_t from, std::mt19937_64& rng, Gaps gaps)
{
    Columns c = old;
    for (size_t i = from; i < kBars; ++i)
        RandomBar(rng, gaps, i, c.open[i], c.high[i], c.low[i], c.close[i]);
    return c;
}

struct Results
{
    std::vector<int> trend, body, haTrend, haBody;
    std::vector<double> haOpen, haHigh, haLow, haClose;
    CalcRange range{0.0, 0.0};
    explicit Results(size_t n)
        : trend(n, -1), body(n, -1), haTrend(n, -1), haBody(n, -1), haOpen(n, 123.0), haHigh(n, 123.0),
          haLow(n, 123.0), haClose(n, 123.0)
    {
    }
};

Results ByTheSeparateKernels(const Columns& c)
{
    Results r(kBars);
    Calc_TrendCodes(c.Bars(), r.trend.data());
    Calc_BodyCodes(c.Bars(), r.body.data());
    Calc_HeikinAshi(c.Bars(),
                    {r.haOpen.data(), r.haHigh.data(), r.haLow.data(), r.haClose.data(), r.haTrend.data(), r.haBody.data()});
    r.range = Calc_PriceRange(c.Bars());
    return r;
}

// The resumable pass over `c` from `from`, into `r`, with `states`.
void Pass(const Columns& c, size_t from, std::vector<CalcBarsPass>& states, Results& r)
{
    r.range = Calc_BarsPassResumable(
        kBars, from, states.data(), [&c](size_t i) { return CalcBarPrices{c.open[i], c.high[i], c.low[i], c.close[i]}; },
        [&r](size_t i, const CalcBarCodes& b) {
            r.trend[i] = b.trend;
            r.body[i] = b.body;
            r.haOpen[i] = b.haOpen;
            r.haHigh[i] = b.haHigh;
            r.haLow[i] = b.haLow;
            r.haClose[i] = b.haClose;
            r.haTrend[i] = b.haTrend;
            r.haBody[i] = b.haBody;
        });
}

uint64_t Bits(double v)
{
    return std::bit_cast<uint64_t>(v);
}

// Every result of `got` bit for bit that of `want`; false (with the first difference
// reported) when one differs.
bool SameBits(const Results& got, const Results& want, const std::string& where)
{
    for (size_t i = 0; i < kBars; ++i) {
        const bool same = got.trend[i] == want.trend[i] && got.body[i] == want.body[i]
                          && got.haTrend[i] == want.haTrend[i] && got.haBody[i] == want.haBody[i]
                          && Bits(got.haOpen[i]) == Bits(want.haOpen[i]) && Bits(got.haHigh[i]) == Bits(want.haHigh[i])
                          && Bits(got.haLow[i]) == Bits(want.haLow[i]) && Bits(got.haClose[i]) == Bits(want.haClose[i]);
        if (!same) {
            ADD_FAILURE() << where << ", bar " << i << ": trend " << got.trend[i] << "/" << want.trend[i] << ", body "
                          << got.body[i] << "/" << want.body[i] << ", HA open " << got.haOpen[i] << "/"
                          << want.haOpen[i] << ", HA close " << got.haClose[i] << "/" << want.haClose[i]
                          << ", HA trend " << got.haTrend[i] << "/" << want.haTrend[i];
            return false;
        }
    }
    if (Bits(got.range.min) != Bits(want.range.min) || Bits(got.range.max) != Bits(want.range.max)) {
        ADD_FAILURE() << where << ": range " << got.range.min << ".." << got.range.max << ", whole "
                      << want.range.min << ".." << want.range.max;
        return false;
    }
    return true;
}

void PrintTo(const GapRow& r, std::ostream* os)
{
    *os << r.name;
}

class PriceBarsResume : public testing::TestWithParam<GapRow>
{
};

// For every resume point: a pass over the old bars (keeping its states), then the pass
// resumed over the new bars; the results are the separate kernels' over the new bars.
// Several seeds per row, so the changed tails differ in kind.
TEST_P(PriceBarsResume, EveryResumePointGivesTheWholeKernelsResults)
{
    const GapRow& row = GetParam();
    size_t changedLast = 0;   // resume points whose change moved the last bar's results
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        std::mt19937_64 rng(seed * 7919 + uint64_t(row.gaps));
        const Columns old = RandomColumns(rng, row.gaps);
        for (size_t from = 0; from <= kBars; ++from) {
            const std::string where = "seed " + std::to_string(seed) + ", from " + std::to_string(from);
            const Columns now = ChangedFrom(old, from, rng, row.gaps);
            std::vector<CalcBarsPass> states(kBars);
            Results got(kBars);
            Pass(old, 0, states, got);
            ASSERT_TRUE(SameBits(got, ByTheSeparateKernels(old), where + ", the first pass"));
            Pass(now, from, states, got);
            const Results want = ByTheSeparateKernels(now);
            ASSERT_TRUE(SameBits(got, want, where));
            // The states are those of a pass over the new bars: a second resume holds too.
            if (from > 0) {
                Pass(now, from / 2, states, got);
                ASSERT_TRUE(SameBits(got, want, where + ", resumed again at " + std::to_string(from / 2)));
            }
            const Results before = ByTheSeparateKernels(old);
            if (Bits(before.haClose.back()) != Bits(want.haClose.back()) || before.trend.back() != want.trend.back())
                ++changedLast;
        }
    }
    // Not a comparison of equal inputs: the changes reached the last bar's results.
    if (row.gaps != Gaps::ClosesOnly)
        EXPECT_GT(changedLast, kBars);
}

const GapRow kRows[] = {
    {"all_prices", Gaps::None},
    {"one_price_missing_now_and_then", Gaps::OnePrice},
    {"runs_of_bars_without_prices", Gaps::WholeBars},
    {"closes_only", Gaps::ClosesOnly},
    {"first_bars_without_prices", Gaps::LeadingRun},
};

INSTANTIATE_TEST_SUITE_P(Gaps, PriceBarsResume, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<GapRow>& info) { return std::string(info.param.name); });

// An empty unit and a resume past the last bar: nothing written, the range of what is there.
TEST(PriceBarsResumeEnds, EmptyAndNothingChanged)
{
    std::vector<CalcBarsPass> states(1);
    int stored = 0;
    const auto read = [](size_t) { return CalcBarPrices{2.0, 3.0, 1.0, 2.5}; };
    const auto store = [&stored](size_t, const CalcBarCodes&) { ++stored; };
    CalcRange r = Calc_BarsPassResumable(0, 0, states.data(), read, store);
    EXPECT_EQ(r.min, kNone);
    EXPECT_EQ(r.max, 0.0);
    r = Calc_BarsPassResumable(1, 0, states.data(), read, store);
    EXPECT_EQ(stored, 1);
    r = Calc_BarsPassResumable(1, 5, states.data(), read, store);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(r.min, 1.0);
    EXPECT_EQ(r.max, 3.0);
}

}   // namespace PriceBarsResumeTest
