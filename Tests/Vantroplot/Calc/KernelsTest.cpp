// Calculation kernels against tables worked out independently: the expected rows
// are the output of data/kernel_reference.py, which computes each rule from its
// description in words with exact fractions (not from this code).
#include "Calc/MovingAverages.h"
#include "Calc/PriceBars.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace KernelsTest {

constexpr double kNone = kCalcNone;

using KernelTest::ExpectValues;

using Kernel = void (*)(const double*, size_t, int, CalcSkip, double*);

struct AverageCase
{
    const char* name;
    Kernel kernel;
    int period;
    CalcSkip skip;
    std::vector<double> in;
    std::vector<double> expected;
};

const std::vector<double> kPrices = {10.0, 20.0, kNone, 30.0, 0.0, 40.0, 25.0, 35.0, -1.0, 50.0};
const std::vector<double> kSigned = {-5.0, 10.0, kNone, -20.0, 15.0, 0.0, 30.0};

TEST(CalcAverages, ReferenceTable)
{
    const AverageCase cases[] = {
        {"SMA 3 of prices: gaps and non-positive prices passed over", Calc_SMA, 3, CalcSkip::NotPositive, kPrices,
         {kNone, 15.0, kNone, 20.0, kNone, 30.0, 31.666666666666668, 33.333333333333336, kNone, 36.666666666666664}},
        {"SMA 1 of prices: the first still has none", Calc_SMA, 1, CalcSkip::NotPositive, kPrices,
         {kNone, 20.0, kNone, 30.0, kNone, 40.0, 25.0, 35.0, kNone, 50.0}},
        {"SMA 2 of values: negatives and zero count", Calc_SMA, 2, CalcSkip::NoValue, kSigned,
         {kNone, 2.5, kNone, -5.0, -2.5, 7.5, 15.0}},
        {"EMA 3 of prices: weights 1, 2/3, 1/2, 1/2", Calc_EMA, 3, CalcSkip::NotPositive, kPrices,
         {10.0, 16.666666666666668, kNone, 23.333333333333332, kNone, 31.666666666666668, 28.333333333333332,
          31.666666666666668, kNone, 40.833333333333336}},
        {"EMA 2 of values", Calc_EMA, 2, CalcSkip::NoValue, kSigned,
         {-5.0, 5.0, kNone, -11.666666666666666, 6.111111111111111, 2.037037037037037, 20.679012345679013}},
        {"period 0 counts as 1", Calc_EMA, 0, CalcSkip::NoValue, {4.0, kNone, 6.0}, {4.0, kNone, 6.0}},
        {"empty", Calc_SMA, 5, CalcSkip::NoValue, {}, {}},
        {"seeded EMA 3 of prices: growing mean, then alpha 1/2", Calc_EMASeeded, 3, CalcSkip::NotPositive, kPrices,
         {kNone, 15.0, kNone, 20.0, kNone, 30.0, 27.5, 31.25, kNone, 40.625}},
        {"seeded EMA below period 1: no value at all", Calc_EMASeeded, 0, CalcSkip::NotPositive, {4.0, 5.0, 6.0},
         {kNone, kNone, kNone}},
    };
    for (const AverageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.in.size(), 123.0);
        c.kernel(c.in.data(), c.in.size(), c.period, c.skip, out.data());
        ExpectValues(out, c.expected);
    }
}

TEST(CalcAverages, WarmUpIsWhatTheKernelLeavesEmpty)
{
    const std::vector<double> in = {3.0, 4.0, 5.0, 6.0, 7.0, 8.0};
    std::vector<double> out(in.size());
    for (int period : {1, 2, 5}) {
        SCOPED_TRACE(period);
        Calc_SMA(in.data(), in.size(), period, CalcSkip::NoValue, out.data());
        EXPECT_EQ(std::count(out.begin(), out.end(), kNone), Calc_SMA_WarmUp(period));
        EXPECT_NE(out[size_t(Calc_SMA_WarmUp(period))], kNone);
        Calc_EMA(in.data(), in.size(), period, CalcSkip::NoValue, out.data());
        EXPECT_EQ(std::count(out.begin(), out.end(), kNone), Calc_EMA_WarmUp(period));
        Calc_EMASeeded(in.data(), in.size(), period, CalcSkip::NoValue, out.data());
        EXPECT_EQ(std::count(out.begin(), out.end(), kNone), Calc_EMASeeded_WarmUp(period));
    }
}

TEST(CalcAverages, LongRunStaysOnTheWindowMean)
{
    // A running sum over 100,000 values must still give the window's mean.
    std::vector<double> in(100000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = double(i % 97) + 0.1;
    std::vector<double> out(in.size());
    Calc_SMA(in.data(), in.size(), 20, CalcSkip::NotPositive, out.data());
    double sum = 0.0;
    for (size_t i = in.size() - 20; i < in.size(); ++i)
        sum += in[i];
    EXPECT_NEAR(out.back(), sum / 20.0, 1e-9);
}

// Bars as (open, high, low, close); nullopt: a bar without prices.
using Bar = std::optional<std::array<double, 4>>;

struct BarColumns
{
    std::vector<double> open, high, low, close;
    explicit BarColumns(const std::vector<Bar>& bars)
    {
        for (const Bar& b : bars) {
            open.push_back(b ? (*b)[0] : kNone);
            high.push_back(b ? (*b)[1] : kNone);
            low.push_back(b ? (*b)[2] : kNone);
            close.push_back(b ? (*b)[3] : kNone);
        }
    }
    CalcBars Bars() const { return {open.data(), high.data(), low.data(), close.data(), open.size()}; }
};

// Eight bars; the fourth has no prices and restarts the Heikin-Ashi run.
const std::vector<Bar> kBars = {
    std::array<double, 4>{10, 12, 9, 12},   std::array<double, 4>{12, 14, 11, 13},
    std::array<double, 4>{13, 13, 10, 10.5}, std::nullopt,
    std::array<double, 4>{11, 12, 11, 12},   std::array<double, 4>{12, 12.5, 11.5, 11.5},
    std::array<double, 4>{11.5, 13, 11, 12.75}, std::array<double, 4>{12, 12, 12, 12},
};

TEST(CalcPriceBars, TrendAndBodyCodes)
{
    const BarColumns cols(kBars);
    std::vector<int> trend(kBars.size(), -1), body(kBars.size(), -1);
    Calc_TrendCodes(cols.Bars(), trend.data());
    Calc_BodyCodes(cols.Bars(), body.data());
    EXPECT_EQ(trend, (std::vector<int>{0, 1, 6, 0, 1, 6, 1, 2}));
    EXPECT_EQ(body, (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Calc_TrendCodes_WarmUp(), 1);
}

TEST(CalcPriceBars, HeikinAshi)
{
    struct Row { double open, high, low, close; int trend, body; };
    const std::optional<Row> expected[] = {
        std::nullopt,
        Row{11.0, 14, 11, 12.5, 0, 0},
        Row{12.5, 13, 10, 11.625, 6, 0},
        std::nullopt,
        std::nullopt,
        Row{11.5, 12.5, 11.5, 11.875, 0, 0},
        Row{11.75, 13, 11, 12.0625, 1, 0},
        Row{12.125, 12.125, 12, 12.0, 6, 2},
    };
    const BarColumns cols(kBars);
    const size_t n = kBars.size();
    std::vector<double> o(n, 1), h(n, 1), l(n, 1), c(n, 1);
    std::vector<int> t(n, 9), b(n, 9);
    Calc_HeikinAshi(cols.Bars(), {o.data(), h.data(), l.data(), c.data(), t.data(), b.data()});
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("bar " + std::to_string(i));
        const Row r = expected[i].value_or(Row{kNone, kNone, kNone, kNone, 0, 0});
        EXPECT_EQ(o[i], r.open);
        EXPECT_EQ(h[i], r.high);
        EXPECT_EQ(l[i], r.low);
        EXPECT_EQ(c[i], r.close);
        EXPECT_EQ(t[i], r.trend);
        EXPECT_EQ(b[i], r.body);
    }
    EXPECT_EQ(Calc_HeikinAshi_WarmUp(), 1);
}

TEST(CalcPriceBars, PriceRange)
{
    const BarColumns cols(kBars);
    const CalcRange r = Calc_PriceRange(cols.Bars());
    EXPECT_EQ(r.min, 9.0);
    EXPECT_EQ(r.max, 14.0);

    // Without bars with prices: no minimum, and the maximum stays at 0; a negative
    // high never lowers it.
    const BarColumns none({std::nullopt});
    EXPECT_EQ(Calc_PriceRange(none.Bars()).min, kNone);
    EXPECT_EQ(Calc_PriceRange(none.Bars()).max, 0.0);
    const BarColumns negative({std::array<double, 4>{-3, -1, -4, -2}});
    EXPECT_EQ(Calc_PriceRange(negative.Bars()).min, -4.0);
    EXPECT_EQ(Calc_PriceRange(negative.Bars()).max, 0.0);
}

// The span of one bar on a value axis, by hand: a bar with a low spans its low and high
// (a missing high stays missing); without a low, the lowest and highest of the open,
// high and close it has; with none of them, none.
TEST(CalcPriceBars, BarSpan)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double open, high, low, close;
        bool spans;
        double spanHigh, spanLow;
    };
    const Row rows[] = {
        {"whole bar", 10, 12, 9, 11, true, 12, 9},
        {"low without a high", 10, kNone, 9, 11, true, kNone, 9},
        {"close only", kNone, kNone, kNone, 11, true, 11, 11},
        {"open and close", 10.5, kNone, kNone, 9.5, true, 10.5, 9.5},
        {"high and close", kNone, 12, kNone, 11, true, 12, 11},
        {"NaN low, a close", 10, kNone, nan, 11, true, 11, 10},
        {"no price", kNone, kNone, kNone, kNone, false, kNone, kNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        double high = 1.0, low = 1.0;
        EXPECT_EQ(Calc_BarSpan(r.open, r.high, r.low, r.close, high, low), r.spans);
        EXPECT_EQ(high, r.spanHigh);
        EXPECT_EQ(low, r.spanLow);
    }
}

// The one-pass form against the separate kernels, bit for bit: runs broken by bars
// without prices (one missing value is enough), a close equal to the previous one,
// flat and full-body bars, an infinite high, a NaN for a missing value, and runs of
// one bar. The separate kernels are the reference: their own tables are above.
TEST(CalcPriceBars, OnePassGivesWhatTheSeparateKernelsGive)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Bar> bars = kBars;
    const Bar extra[] = {
        std::array<double, 4>{12, 13, 11, 12},      // close equal to the previous close
        std::array<double, 4>{12, kNone, 11, 13},   // only the high missing: a gap
        std::array<double, 4>{13, 14, 12, 12.5},    // a run of one bar
        std::nullopt,
        std::array<double, 4>{5, 6, 4, 6},          // full up body after a gap
        std::array<double, 4>{6, 6, 3, 3},          // full down body
        std::array<double, 4>{3, 3, 3, 3},          // flat
        std::array<double, 4>{3, inf, 2, 4},        // no upper limit
        std::array<double, 4>{4, 5, 1, 2},
        std::array<double, 4>{2, 3, nan, 2.5},      // NaN counts as missing
        std::array<double, 4>{-2, -1, -4, -3},      // below zero
        std::array<double, 4>{-3, -0.5, -3.5, -1},
    };
    bars.insert(bars.end(), std::begin(extra), std::end(extra));
    const BarColumns cols(bars);
    const size_t n = bars.size();

    std::vector<int> trend(n), body(n), haTrend(n), haBody(n);
    std::vector<double> haOpen(n), haHigh(n), haLow(n), haClose(n);
    Calc_TrendCodes(cols.Bars(), trend.data());
    Calc_BodyCodes(cols.Bars(), body.data());
    Calc_HeikinAshi(cols.Bars(), {haOpen.data(), haHigh.data(), haLow.data(), haClose.data(), haTrend.data(),
                                  haBody.data()});

    const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    CalcBarsPass pass;
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE("bar " + std::to_string(i));
        const CalcBarCodes r = pass.Next(cols.open[i], cols.high[i], cols.low[i], cols.close[i]);
        EXPECT_EQ(r.trend, trend[i]);
        EXPECT_EQ(r.body, body[i]);
        EXPECT_EQ(bits(r.haOpen), bits(haOpen[i]));
        EXPECT_EQ(bits(r.haHigh), bits(haHigh[i]));
        EXPECT_EQ(bits(r.haLow), bits(haLow[i]));
        EXPECT_EQ(bits(r.haClose), bits(haClose[i]));
        EXPECT_EQ(r.haTrend, haTrend[i]);
        EXPECT_EQ(r.haBody, haBody[i]);
        const CalcRange soFar = Calc_PriceRange({cols.open.data(), cols.high.data(), cols.low.data(),
                                                 cols.close.data(), i + 1});
        EXPECT_EQ(bits(pass.Range().min), bits(soFar.min));
        EXPECT_EQ(bits(pass.Range().max), bits(soFar.max));
    }
    EXPECT_EQ(pass.Range().max, inf);
    EXPECT_EQ(pass.Range().min, -4.0);
    // Not a fixture that tests nothing: every kind of bar the kernels tell apart occurs.
    for (int code : {0, 1, 2, 5, 6})
        EXPECT_NE(std::count(trend.begin(), trend.end(), code), 0) << "trend code " << code;
    for (int code : {0, 1, 2})
        EXPECT_NE(std::count(body.begin(), body.end(), code), 0) << "body code " << code;
}

}   // namespace KernelsTest
