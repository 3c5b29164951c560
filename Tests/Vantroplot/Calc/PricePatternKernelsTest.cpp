// Price-pattern and price-histogram kernels against tables worked out independently:
// the zig-zag and histogram rows by hand (the arithmetic is in the comments); the SAR and
// reversal rows from short Python transcriptions of the overlays' written rules (not of
// this code), run on the bars below.
#include "Calc/PriceHistogram.h"
#include "Calc/PricePatterns.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace PricePatternKernelsTest {

constexpr double kNone = kCalcNone;

struct SARRun
{
    std::vector<double> sar, y;
    std::vector<int> trend;
};

SARRun RunSAR(const std::vector<double>& high, const std::vector<double>& low, double step = 0.02, double max = 0.2)
{
    SARRun r{std::vector<double>(high.size()), std::vector<double>(high.size()), std::vector<int>(high.size())};
    Calc_SAR(high.data(), low.data(), high.size(), step, max, r.sar.data(), r.trend.data(), r.y.data());
    return r;
}

TEST(CalcPricePatterns, SARReferenceTable)
{
    // Bar 1 is an outside bar (higher high, lower low): a rising start; bar 2 has no high
    // and is passed over; bar 8's low breaks the SAR: the trend turns at that bar.
    const std::vector<double> high = {10.0, 10.5, kNone, 11.0, 11.6, 12.0, 11.8, 11.0, 10.2, 10.0};
    const std::vector<double> low = {9.0, 8.8, 9.5, 10.0, 10.6, 11.2, 11.0, 9.8, 9.4, 9.6};
    const SARRun r = RunSAR(high, low);
    KernelTest::ExpectValues(r.sar, {9.0, 9.0, kNone, 8.8, 8.8, 9.024000000000001, 9.3216, 9.58944, 12.0, 11.948},
                             1e-13);
    KernelTest::ExpectValues(r.y, {kNone, kNone, kNone, 8.8, 8.8, 9.024000000000001, 9.3216, 9.58944, 12.0, 11.948},
                             1e-13);
    EXPECT_EQ(r.trend, (std::vector<int>{1, 0, 0, 1, 1, 1, 1, 1, -1, -1}));
}

TEST(CalcPricePatterns, SARStartRule)
{
    struct Row
    {
        const char* name;
        std::vector<double> high, low;
        double startSar;
        int startTrend;
    };
    const Row rows[] = {
        {"outside second bar rises from the first low", {10, 11}, {9, 8}, 9, 1},
        {"inside second bar falls from the first high", {10, 9.5}, {9, 9.2}, 10, -1},
        {"equal high rises", {10, 10}, {9, 9.5}, 9, 1},
        {"equal low rises", {10, 9.5}, {9, 9}, 9, 1},
    };
    for (const Row& row : rows) {
        const SARRun r = RunSAR(row.high, row.low);
        EXPECT_EQ(r.sar[0], row.startSar) << row.name;
        EXPECT_EQ(r.sar[1], row.startSar) << row.name;
        EXPECT_EQ(r.trend[0], row.startTrend) << row.name;
        EXPECT_EQ(r.trend[1], 0) << row.name;
        EXPECT_EQ(r.y[0], kNone) << row.name;
        EXPECT_EQ(r.y[1], kNone) << row.name;
    }
}

TEST(CalcPricePatterns, SARReversesOnlyStrictlyBelow)
{
    // Rising start at 9 (EP 10); the next bar's previous high 11 makes EP 11, AF 0.04:
    // 9 + 0.04 x 2 = 9.08, held at the lows 9.5 and 9: SAR 9. A low of exactly 9 keeps
    // the trend; 8.99 turns it: SAR = EP 11, trend -1.
    const SARRun equal = RunSAR({10, 11, 11.5}, {9, 9.5, 9});
    EXPECT_EQ(equal.sar[2], 9.0);
    EXPECT_EQ(equal.trend[2], 1);
    const SARRun below = RunSAR({10, 11, 11.5}, {9, 9.5, 8.99});
    EXPECT_EQ(below.sar[2], 11.0);
    EXPECT_EQ(below.trend[2], -1);
}

TEST(CalcPricePatterns, SARFactorRisesToItsMaximum)
{
    // A steady rise by 1 each bar (step 0.02, max 0.1): each previous high is a new
    // extreme, so AF runs 0.04, 0.06, 0.08, 0.1, 0.1. While the lows of the two bars
    // before stay at 1 they hold the SAR at 1; then
    // bar 4: 1 + 0.08 x (13 - 1) = 1.96 (lows 10, 9 above it);
    // bar 5: 1.96 + 0.1 x (14 - 1.96) = 3.164;
    // bar 6: 3.164 + 0.1 x (15 - 3.164) = 4.3476 (AF held at the maximum).
    const std::vector<double> high = {10, 11, 12, 13, 14, 15, 16};
    const SARRun r = RunSAR(high, {1, 1, 9, 10, 11, 12, 13}, 0.02, 0.1);
    KernelTest::ExpectValues(r.sar, {1, 1, 1, 1, 1.96, 3.164, 4.3476}, 1e-13);
    EXPECT_EQ(r.trend, (std::vector<int>{1, 0, 1, 1, 1, 1, 1}));
}

TEST(CalcPricePatterns, SARNeedsTwoUsableBars)
{
    const SARRun one = RunSAR({10, kNone, 0.0}, {9, 8, 7});
    EXPECT_EQ(one.sar, (std::vector<double>{kNone, kNone, kNone}));
    EXPECT_EQ(one.trend, (std::vector<int>{0, 0, 0}));
}

TEST(CalcPricePatterns, ZigZagTurningPoints)
{
    struct Row
    {
        const char* name;
        std::vector<double> close;
        double percent;
        std::vector<double> expected;
    };
    const Row rows[] = {
        // 105 is 5 % up (not a candidate); 110 is 10 %: the candidate; 101 is 8.2 % below
        // 110 (9 >= 8.25): 110 turns, 101 the candidate; 96 extends the down-leg and
        // stays the last candidate, which turns at the end.
        {"worked example 100 to 96", {100, 105, 110, 101, 96}, 7.5, {100, kNone, 110, kNone, 96}},
        // 92 is 8 % down: candidate; 99.5 - 92 = 7.5 >= 6.9: 92 turns, 99.5 the last.
        // A missing close in between is passed over.
        {"down leg first, missing close skipped", {100, 95, kNone, 92, 99.5}, 7.5, {100, kNone, kNone, 92, 99.5}},
        // Never 7.5 % away from the first close: only the first is a turning point.
        {"no swing", {100, 102, 98, 101}, 7.5, {100, kNone, kNone, kNone}},
        {"empty", {}, 7.5, {}},
    };
    for (const Row& row : rows) {
        std::vector<double> zz(row.close.size());
        Calc_ZigZag(row.close.data(), row.close.size(), row.percent, zz.data());
        EXPECT_EQ(zz, row.expected) << row.name;
    }
}

TEST(CalcPricePatterns, ReversalCodesReferenceTable)
{
    // Bar 3 is both a bull engulfing of bar 2 and a hammer shape under falling highs: it
    // carries only 8. Bar 8 has no open: a gap, so bars 9 and 10 have too short a run,
    // and bar 11 (a hammer shape) lacks the third bar back; bar 12 is a hammer.
    const std::vector<double> open = {10.5, 10.0, 10.55, 9.9, 10.6, 10.8, 10.5, 10.9, kNone, 10.0, 10.2, 10.3, 10.3};
    const std::vector<double> high = {11.0, 10.8, 10.7, 10.6, 10.8, 10.9, 11.0, 11.0, 11.0, 10.5, 10.4, 10.35, 10.3};
    const std::vector<double> low = {10.3, 9.8, 9.9, 8.9, 10.4, 10.3, 10.49, 10.0, 10.0, 9.0, 9.5, 9.0, 9.5};
    const std::vector<double> close = {10.4, 10.1, 10.0, 10.6, 10.7, 10.5, 10.5, 11.0, 10.5, 10.2, 10.3, 10.35, 10.35};
    const size_t n = open.size();
    std::vector<int> pattern(n), bullish(n);
    std::vector<double> body(n), upper(n), lower(n), range(n);
    SCalcReversalsOut out;
    out.pattern = pattern.data();
    out.bullish = bullish.data();
    out.body = body.data();
    out.upper = upper.data();
    out.lower = lower.data();
    out.range = range.data();
    Calc_Reversals(open.data(), high.data(), low.data(), close.data(), n, out);
    EXPECT_EQ(pattern, (std::vector<int>{0, 0, 0, 8, 0, 16, 32, 64, 0, 0, 0, 0, 128}));
    EXPECT_EQ(bullish, (std::vector<int>{0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1}));
    KernelTest::ExpectValues(body, {kNone, kNone, 0.5500000000000007, 0.6999999999999993, 0.09999999999999964,
                                    0.3000000000000007, 0.0, 0.09999999999999964, kNone, kNone, kNone,
                                    0.049999999999998934, 0.049999999999998934});
    // Bar 6: open = close (body 0), lower 10.5 - 10.49 = 0.01 (not dust), upper 0.5.
    EXPECT_NEAR(lower[6], 0.01, 1e-12);
    EXPECT_NEAR(upper[6], 0.5, 1e-12);
    EXPECT_NEAR(range[6], 0.51, 1e-12);
    // Bar 12: the high under the close gives a negative upper shadow, kept as it is.
    EXPECT_NEAR(upper[12], -0.05, 1e-12);
    // Only the pattern asked for: the same codes.
    std::vector<int> alone(n);
    SCalcReversalsOut only;
    only.pattern = alone.data();
    Calc_Reversals(open.data(), high.data(), low.data(), close.data(), n, only);
    EXPECT_EQ(alone, pattern);
}

TEST(CalcPricePatterns, ReversalShadowsBelowAThousandthAreZero)
{
    // Upper 0.0005 and lower 0.0009 are dust; body 0.0004 too.
    const std::vector<double> open = {10, 10, 10.0}, high = {10, 10, 10.0009}, low = {10, 10, 9.9991};
    const std::vector<double> close = {10, 10, 10.0004};
    std::vector<int> pattern(3);
    std::vector<double> body(3), upper(3), lower(3);
    SCalcReversalsOut out;
    out.pattern = pattern.data();
    out.body = body.data();
    out.upper = upper.data();
    out.lower = lower.data();
    Calc_Reversals(open.data(), high.data(), low.data(), close.data(), 3, out);
    EXPECT_EQ(body[2], 0.0);
    EXPECT_EQ(upper[2], 0.0);
    EXPECT_EQ(lower[2], 0.0);
}

// Histogram view used below: prices 10..20 in 5 bands of 2, dates 3..8, extent 40.
SCalcHistogramView View(int bins = 5)
{
    SCalcHistogramView v;
    v.ymin = 10;
    v.ymax = 20;
    v.x0 = 3;
    v.x1 = 8;
    v.bins = bins;
    v.extent = 40;
    return v;
}

void ExpectBins(const std::vector<SCalcPriceBin>& got, const std::vector<SCalcPriceBin>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].low, expected[i].low, 1e-12) << i;
        EXPECT_NEAR(got[i].high, expected[i].high, 1e-12) << i;
        EXPECT_NEAR(got[i].up, expected[i].up, 1e-12) << i;
        EXPECT_NEAR(got[i].down, expected[i].down, 1e-12) << i;
    }
}

TEST(CalcPriceHistogram, VolumeByBandWorkedTable)
{
    // date 1 close 11: before the view, the first earlier bar.
    // date 2: no volume, not counting.
    // date 3 close 12 (12 >= 11, up): k = floor(1 + 0.01) = 1: up[1] = 50.
    // date 4 close 11.99 (down): k = floor(0.995 + 0.01) = 1 (within 0.01 band below the
    //   boundary): down[1] = 30.
    // date 5 close 10 (down): k = 0: down[0] = 20.
    // date 6 close 9: k = floor(-0.49) = -1, dropped; still the earlier bar.
    // date 7 close 30 (up): k = 10, above the drawn bands, up[10] = 200 sets the longest.
    // date 8 close 14 (down): k = 2: down[2] = 10.
    // date 9: after the view, the walk ends.
    // Scale 40 x (5 / 200) / 100 = 0.01.
    const std::vector<double> date = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> close = {11, 12, 12, 11.99, 10, 9, 30, 14, 15};
    const std::vector<double> volume = {100, kNone, 50, 30, 20, 10, 200, 10, 999};
    std::vector<SCalcPriceBin> bins(5);
    ASSERT_EQ(Calc_PriceHistogram(date.data(), close.data(), volume.data(), date.size(), CalcHistogramBy::Volume,
                                  View(), bins.data()),
              5);
    ExpectBins(bins, {{10, 12, 0, 0.2}, {12, 14, 0.5, 0.3}, {14, 16, 0, 0.1}, {16, 18, 0, 0}, {18, 20, 0, 0}});
}

TEST(CalcPriceHistogram, ChangeByBandWorkedTable)
{
    // date 2 close 12: the earlier bar (its change none counts as 0 but it is not counted).
    // date 3 close 12 change 0: k = 1, up[1] += 0 (0 goes up).
    // date 4 close 13 change -4: k = floor(1.5 + 0.01) = 1, down[1] = 4.
    // date 5 close 16 change 2: k = 3, up[3] = 2. Longest 4: scale 40 x (5 / 4) / 100 = 0.5.
    const std::vector<double> date = {2, 3, 4, 5};
    const std::vector<double> close = {12, 12, 13, 16};
    const std::vector<double> change = {kNone, 0, -4, 2};
    std::vector<SCalcPriceBin> bins(5);
    Calc_PriceHistogram(date.data(), close.data(), change.data(), date.size(), CalcHistogramBy::Change, View(),
                        bins.data());
    ExpectBins(bins, {{10, 12, 0, 0}, {12, 14, 0, 2}, {14, 16, 0, 0}, {16, 18, 1, 0}, {18, 20, 0, 0}});
}

TEST(CalcPriceHistogram, FirstBarOfTheUnitIsNeverCounted)
{
    // Only one counting bar, inside the view: no earlier bar, nothing counted, scale 0.
    const std::vector<double> date = {4}, close = {15}, volume = {100};
    std::vector<SCalcPriceBin> bins(5);
    Calc_PriceHistogram(date.data(), close.data(), volume.data(), 1, CalcHistogramBy::Volume, View(), bins.data());
    for (const SCalcPriceBin& b : bins) {
        EXPECT_EQ(b.up, 0.0);
        EXPECT_EQ(b.down, 0.0);
    }
}

TEST(CalcPriceHistogram, BinCountStaysInsideTheTable)
{
    struct Row
    {
        const char* name;
        int requested, used;
    };
    const Row rows[] = {{"zero", 0, 1}, {"negative", -7, 1}, {"inside", 100, 100}, {"table", 256, 256},
                        {"beyond the table", 300, 256}, {"huge", 1 << 30, 256}};
    const std::vector<double> date = {3, 4}, close = {11, 19.9}, volume = {1, 1};
    for (const Row& row : rows) {
        EXPECT_EQ(Calc_PriceBins(row.requested), row.used) << row.name;
        std::vector<SCalcPriceBin> bins(size_t(row.used));
        EXPECT_EQ(Calc_PriceHistogram(date.data(), close.data(), volume.data(), 2, CalcHistogramBy::Volume,
                                      View(row.requested), bins.data()),
                  row.used)
            << row.name;
        EXPECT_DOUBLE_EQ(bins.back().high, 20.0) << row.name;
    }
}

TEST(CalcPriceHistogram, DegenerateViewCountsNothing)
{
    const std::vector<double> date = {3, 4}, close = {11, 12}, volume = {1, 1};
    SCalcHistogramView flat = View();
    flat.ymax = flat.ymin;
    std::vector<SCalcPriceBin> bins(5);
    Calc_PriceHistogram(date.data(), close.data(), volume.data(), 2, CalcHistogramBy::Volume, flat, bins.data());
    for (const SCalcPriceBin& b : bins)
        EXPECT_EQ(b.up + b.down, 0.0);
    SCalcHistogramView none = View();
    none.ymin = kNone;
    Calc_PriceHistogram(date.data(), close.data(), volume.data(), 2, CalcHistogramBy::Volume, none, bins.data());
    for (const SCalcPriceBin& b : bins)
        EXPECT_EQ(b.up + b.down, 0.0);
}

}   // namespace PricePatternKernelsTest
