// Trend, volatility and range kernels against tables worked out independently: the
// expected rows are what the committed reference script (DSeries/reference/
// indicators_reference.py, written from the indicators' definitions without this code)
// gives for the eight bars below with periods 3 (STO: %K 3, %D 2, X 3), printed through
// its `bars_of` helper. The bars hold a missing high (item 3), a close of 0 (item 5:
// passed over everywhere) and a flat bar (item 6).
#include "Calc/TrendRange.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace TrendRangeKernelsTest {

// The marker for an item without a value. The tests below compare whole output vectors with ==, so
// it has to be a value that equals itself, which a NaN would not.
constexpr double kNone = kCalcNone;

// The bars are read by index across the three arrays, so they must stay the same length. Any
// change here shifts every reference table below, because item 3 (no high) and item 5 (close of 0)
// shape the windows after them.
const std::vector<double> kClose = {10.0, 11.0, 10.5, 12.0, 11.0, 0.0, 11.5, 12.5};
const std::vector<double> kHigh = {10.5, 11.5, 11.0, kNone, 11.5, 12.0, 11.5, 13.0};
const std::vector<double> kLow = {9.5, 10.0, 10.0, 11.0, 10.5, 11.0, 11.5, 12.0};
const size_t kCount = kClose.size();

// Fresh window sums in the reference's order: equal to rounding.
void Expect(const std::vector<double>& got, const std::vector<double>& expected)
{
    KernelTest::ExpectValues(got, expected, 1e-13);
}

TEST(CalcTrendRange, ATRWorkedExampleTrueRanges246)
{
    // True ranges 2, 4, 6 while the window grows: the average runs 2, 3, 4.
    const std::vector<double> close = {10, 10, 10}, high = {11, 12, 13}, low = {9, 8, 7};
    // Close stays at 10, inside each bar, so high - low is the largest distance: 11 - 9, 12 - 8,
    // 13 - 7. With period 14 and three bars the divisor is still growing: the last average is (3 *
    // 2 + 6) / 3 = 4.
    std::vector<double> tr(3), atr(3);
    Calc_ATR(high.data(), low.data(), close.data(), 3, 14, tr.data(), atr.data());
    Expect(tr, {2, 4, 6});
    Expect(atr, {2, 3, 4});
}

TEST(CalcTrendRange, TrueRangeOfOneBar)
{
    struct Row
    {
        const char* name;
        double high, low, prevClose, expected;
    };
    // A true range is the largest distance the price covered, counting from the previous close. In
    // the gap up row, 15 - 11 = 4 beats the bar's own 15 - 14 = 1. A missing side drops only the
    // distances that need it, and with neither side left the result is 0, not "no value".
    const Row rows[] = {
        {"no previous bar: high - low", 12, 10, kNone, 2},
        {"gap up: from the previous close", 15, 14, 11, 4},
        {"gap down: to the previous close", 9, 8, 11, 3},
        {"missing low: high against the previous close", 12, kNone, 11, 1},
        {"missing high and low", kNone, kNone, 11, 0},
    };
    // Small whole numbers are exact in a double, so plain equality is enough here.
    for (const Row& r : rows)
        EXPECT_EQ(Calc_TrueRange(r.high, r.low, r.prevClose), r.expected) << r.name;
}

TEST(CalcTrendRange, ADXReferenceTable)
{
    std::vector<double> tr(kCount), atr(kCount), dmp(kCount), dmm(kCount), dip(kCount), dim(kCount), adx(kCount);
    // The output struct is filled by position, in the order true range, ATR, the two movements,
    // the two indicators, ADX. Reordering its fields would still compile, since each is a double
    // pointer, but would send results to the wrong vectors.
    Calc_ADX(kHigh.data(), kLow.data(), kClose.data(), kCount, 3,
             {tr.data(), atr.data(), dmp.data(), dmm.data(), dip.data(), dim.data(), adx.data()});
    Expect(tr, {1.0, 1.5, 1.0, 0.5, 1.5, kNone, 0.5, 1.5});
    // The ATR carries its past on instead of averaging a plain window. At item 3 it is (1.16667 *
    // 2 + 0.5) / 3 = 0.94444, where the mean of the last three ranges would be 1.0. Item 6
    // continues from item 4, as the bar between them is passed over.
    Expect(atr, {1.0, 1.25, 1.1666666666666667, 0.9444444444444445, 1.1296296296296298, kNone, 0.9197530864197532,
                 1.1131687242798354});
    Expect(dmp, {0.0, 1.0, 0.0, 0.0, 0.0, kNone, 0.0, 1.5});
    Expect(dmm, {0.0, 0.0, 0.0, 0.0, 0.5, kNone, 0.0, 0.0});
    // The movements, unlike the ATR, are averaged over a plain window of three taken bars. At item
    // 3 the window holds 1, 0, 0, so the result is 0.33333 / 0.94444 * 100 = 35.294; at item 4 the
    // 1 has left it and the result falls to 0. The missing high counts as a movement of 0 and
    // keeps its slot.
    Expect(dip, {0.0, 40.0, 28.57142857142857, 35.29411764705882, 0.0, kNone, 0.0, 44.91682070240296});
    Expect(dim, {0.0, 0.0, 0.0, 0.0, 14.754098360655735, kNone, 18.120805369127513, 14.972273567467653});
    // The ADX compares window sums of the two indicators rather than averaging a ratio per bar. At
    // item 4 the plus side sums to 28.571 + 35.294 + 0 = 63.866 and the minus side to 14.754,
    // giving 49.112 / 78.620 * 100 = 62.467. Item 0 has both sums at 0, so there is nothing to
    // divide by.
    Expect(adx, {kNone, 100.0, 100.0, 100.0, 62.46714561065359, kNone, 3.5488464824836274, 3.1589373658290123});
    // Only the ADX asked for: the same values.
    std::vector<double> alone(kCount);
    SCalcADXOut only;
    only.adx = alone.data();
    Calc_ADX(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, only);
    // Exact equality, not a tolerance: leaving out the other outputs must not change the
    // arithmetic that leads to the ADX.
    EXPECT_EQ(alone, adx);
    // The ATR kernel gives the ADX's ATR.
    std::vector<double> atrOnly(kCount);
    // The null pointer leaves out the true range. The comparison below is exact, so both kernels
    // must smooth the ATR with the same operations in the same order.
    Calc_ATR(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, nullptr, atrOnly.data());
    EXPECT_EQ(atrOnly, atr);
}

TEST(CalcTrendRange, BothDirectionalMovementsOnAnOutsideBar)
{
    // The second bar's high rises and its low falls: both movements are positive.
    const std::vector<double> close = {10, 10}, high = {11, 12}, low = {9, 8};
    std::vector<double> dmp(2), dmm(2), adx(2);
    SCalcADXOut out;
    out.dmPlus = dmp.data();
    out.dmMinus = dmm.data();
    out.adx = adx.data();
    // True ranges of 2 and 4 average to 3 and each movement averages to 0.5, so both indicators
    // are equal. Their difference over their sum is then a real 0, while the first bar, without
    // any movement, has a sum of 0 and gives no value.
    Calc_ADX(high.data(), low.data(), close.data(), 2, 14, out);
    Expect(dmp, {0, 1});
    Expect(dmm, {0, 1});
    Expect(adx, {kNone, 0.0});   // equal movements: p = m
}

TEST(CalcTrendRange, VortexReferenceTable)
{
    std::vector<double> tr(kCount), vip(kCount), vim(kCount), vmp(kCount), vmm(kCount);
    // Filled by position as well, and in another order than the ADX struct: here the movements
    // come before the indicators.
    Calc_Vortex(kHigh.data(), kLow.data(), kClose.data(), kCount, 3,
                {tr.data(), vmp.data(), vmm.data(), vip.data(), vim.data()});
    Expect(tr, {kNone, 1.5, 1.0, 0.5, 1.5, kNone, 0.5, 1.5});
    // A missing movement takes no slot in its window, so an older one stays in. At item 4 the plus
    // movements are 2, 1 and 0.5, reaching past item 3, over true ranges 1 + 0.5 + 1.5: 3.5 / 3 =
    // 1.16667.
    Expect(vip, {kNone, 1.3333333333333333, 1.2, 1.0, 1.1666666666666667, kNone, 1.0, 0.8571428571428571});
    Expect(vim, {kNone, 0.3333333333333333, 0.8, 0.6666666666666666, 0.6666666666666666, kNone, 0.6,
                 0.14285714285714285});
    // By hand: |high - previous low| and |low - previous high|; item 3 has no high.
    Expect(vmp, {kNone, 2.0, 1.0, kNone, 0.5, kNone, 1.0, 1.5});
    // Item 3 can still use its low against the high of item 2, |11 - 11| = 0. The missing high is
    // felt one bar later, at item 4, which has no previous high to measure from.
    Expect(vmm, {kNone, 0.5, 1.5, 0.0, kNone, kNone, 0.0, 0.5});
}

TEST(CalcTrendRange, RangePositionsReferenceTable)
{
    std::vector<double> raw(kCount), wmr(kCount);
    Calc_StochasticK(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, raw.data());
    Calc_WilliamsR(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, wmr.data());
    // Results are not clamped to 0..100. At item 3 the missing high leaves the window's highest at
    // 11.5 while the close is 12, so (12 - 10) / (11.5 - 10) * 100 = 133.33; Williams %R goes
    // above 0 for the same reason.
    Expect(raw, {kNone, 75.0, 50.0, 133.33333333333331, 66.66666666666666, kNone, 100.0, 80.0});
    Expect(wmr, {kNone, -25.0, -50.0, 33.33333333333333, -33.33333333333333, kNone, -0.0, -20.0});
    // A close at the window's highest high is 0, at its lowest low -100.
    const std::vector<double> close = {10, 12, 8}, high = {10, 12, 9}, low = {9, 11, 8};
    std::vector<double> w(3);
    Calc_WilliamsR(high.data(), low.data(), close.data(), 3, 14, w.data());
    Expect(w, {kNone, 0.0, -100.0});
}

TEST(CalcTrendRange, StochasticSmoothingForms)
{
    std::vector<double> raw(kCount);
    Calc_StochasticK(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, raw.data());
    struct Row
    {
        const char* name;
        CalcStochForm form;
        std::vector<double> k, d;
    };
    // In the fast form %D starts together with %K, at item 1. In the other two it starts one bar
    // later: item 2 is (75 + 62.5) / 2 = 68.75. Item 5 takes no slot, so the fast %D at item 6
    // averages items 4 and 6.
    const Row rows[] = {
        {"fast: %K raw, %D over 2", CalcStochForm::Fast,
         {kNone, 75.0, 50.0, 133.33333333333331, 66.66666666666666, kNone, 100.0, 80.0},
         {kNone, 75.0, 62.5, 91.66666666666666, 99.99999999999999, kNone, 83.33333333333333, 90.0}},
        {"full: both over X 3", CalcStochForm::Full,
         {kNone, 75.0, 62.5, 86.1111111111111, 83.33333333333333, kNone, 100.0, 82.22222222222221},
         {kNone, kNone, 68.75, 74.53703703703702, 77.3148148148148, kNone, 89.81481481481482, 88.51851851851852}},
        {"slow: %K over 3 fixed, %D over 2", CalcStochForm::Slow,
         {kNone, 75.0, 62.5, 86.1111111111111, 83.33333333333333, kNone, 100.0, 82.22222222222221},
         {kNone, kNone, 68.75, 74.30555555555554, 84.72222222222221, kNone, 91.66666666666666, 91.11111111111111}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<double> k(kCount), d(kCount);
        Calc_StochasticSmooth(raw.data(), kClose.data(), kCount, r.form, 2, 3, k.data(), d.data());
        Expect(k, r.k);
        Expect(d, r.d);
    }
    // The slow %K window is 3 whatever %D says; the full form ignores %D.
    std::vector<double> k5(kCount), d5(kCount), k2(kCount), d2(kCount);
    Calc_StochasticSmooth(raw.data(), kClose.data(), kCount, CalcStochForm::Slow, 5, 3, k5.data(), d5.data());
    Expect(k5, rows[2].k);
    Calc_StochasticSmooth(raw.data(), kClose.data(), kCount, CalcStochForm::Full, 7, 3, k2.data(), d2.data());
    Expect(d2, rows[1].d);
}

TEST(CalcTrendRange, CCIReferenceTable)
{
    std::vector<double> tp(kCount), cci(kCount);
    Calc_CCI(kHigh.data(), kLow.data(), kClose.data(), kCount, 3, tp.data(), cci.data());
    Expect(tp, {10.0, 10.833333333333334, 10.5, kNone, 11.0, kNone, 11.5, 12.5});
    // At item 1 the typical prices 10 and 10.8333 lie equally far from their mean, so the value is
    // 1 / 0.015 = 66.667. Here a bar without a typical price does keep its slot: the window at
    // item 4 is items 2 to 4 with two values in it. The small difference from the mean is divided
    // by small numbers, which magnifies rounding, hence the wider tolerance.
    KernelTest::ExpectValues(cci, {kNone, 66.66666666666653, 12.49999999999995, kNone, 66.66666666666667, kNone,
                                   66.66666666666667, 100.00000000000011},
                             1e-12);
}

// Zero divisors give no value: flat bars (high = low = close) have true ranges of 0,
// an empty range and no mean deviation. Periods below 1 count as 1.
TEST(CalcTrendRange, FlatBarsGiveNoValueNeverNonFinite)
{
    const std::vector<double> flat(6, 5.0);
    const size_t n = flat.size();
    for (int period : {0, 3, 14}) {
        SCOPED_TRACE(period);
        // The vectors start as zeros, so the marker expected below is found only if the kernel
        // writes it to each item, the first included.
        std::vector<double> atr(n), dip(n), dim(n), adx(n), vip(n), vim(n), raw(n), wmr(n), cci(n), k(n), d(n);
        SCalcADXOut a;
        a.atr = atr.data();
        a.diPlus = dip.data();
        a.diMinus = dim.data();
        a.adx = adx.data();
        Calc_ADX(flat.data(), flat.data(), flat.data(), n, period, a);
        SCalcVortexOut v;
        v.viPlus = vip.data();
        v.viMinus = vim.data();
        Calc_Vortex(flat.data(), flat.data(), flat.data(), n, period, v);
        Calc_StochasticK(flat.data(), flat.data(), flat.data(), n, period, raw.data());
        Calc_WilliamsR(flat.data(), flat.data(), flat.data(), n, period, wmr.data());
        Calc_CCI(flat.data(), flat.data(), flat.data(), n, period, nullptr, cci.data());
        Calc_StochasticSmooth(raw.data(), flat.data(), n, CalcStochForm::Full, period, period, k.data(), d.data());
        const std::vector<double> none(n, kNone);
        // An ATR of 0 is a real value. It only turns into "no value" where it would be the
        // divisor, as in the directional indicators.
        EXPECT_EQ(atr, std::vector<double>(n, 0.0));
        for (const std::vector<double>* out : {&dip, &dim, &adx, &vip, &vim, &raw, &wmr, &cci, &k, &d})
            EXPECT_EQ(*out, none);
    }
}

// The range positions and CCI against a walk of each bar's window written from their
// definitions (the taken bars' last `period`, oldest first), bit for bit, over random
// bars with missing highs and lows, closes of 0 and many equal values, for windows
// shorter and longer than the bars.
struct WalkOut
{
    std::vector<double> stoch, wmr, tp, cci;
};

// Collects the indices of the taken bars and, for each one, scans its window afresh. Nothing is
// carried from window to window, which makes it slow but independent of any running state a kernel
// may keep.
WalkOut WalkWindows(const std::vector<double>& high, const std::vector<double>& low,
                    const std::vector<double>& close, int period)
{
    const size_t count = close.size(), n = size_t(std::max(period, 1));
    WalkOut out{std::vector<double>(count, kNone), std::vector<double>(count, kNone),
                std::vector<double>(count, kNone), std::vector<double>(count, kNone)};
    std::vector<size_t> taken;
    for (size_t i = 0; i < count; ++i) {
        // Written as a negated comparison so that a NaN close would be passed over too, along with
        // 0 and negative ones.
        if (!(close[i] > 0.0))
            continue;
        // The order of the additions matters, since the comparison is bit for bit and another
        // order may round differently. This also has to come before the first bar is left below,
        // because later windows read its typical price.
        if (Calc_Has(high[i]) && Calc_Has(low[i]))
            out.tp[i] = (low[i] + high[i] + close[i]) / 3.0;
        taken.push_back(i);
        if (taken.size() == 1)
            continue;
        // With n = 3 and five taken bars the window starts at position 2 of `taken`. Positions
        // count taken bars, so a window can span more than n items.
        const size_t first = taken.size() > n ? taken.size() - n : 0;
        double hh = kNone, ll = kNone, sum = 0.0;
        size_t valid = 0;
        for (size_t k = first; k < taken.size(); ++k) {
            const size_t j = taken[k];
            if (Calc_Has(high[j]) && (!Calc_Has(hh) || high[j] > hh))
                hh = high[j];
            // Highs and lows are checked separately: a bar that lacks one of them still adds the
            // other to the window.
            if (Calc_Has(low[j]) && (!Calc_Has(ll) || low[j] < ll))
                ll = low[j];
            if (Calc_Has(out.tp[j])) {
                sum += out.tp[j];
                ++valid;
            }
        }
        if (Calc_Has(hh) && Calc_Has(ll) && hh != ll) {
            out.stoch[i] = (close[i] - ll) / (hh - ll) * 100.0;
            // The factor is negative, so a close at the highest high gives -0.0, and ExpectBits
            // tells that from 0.0.
            out.wmr[i] = (hh - close[i]) / (hh - ll) * -100.0;
        }
        if (!valid || !Calc_Has(out.tp[i]))
            continue;
        const double mean = sum / double(valid);
        double spread = 0.0;
        for (size_t k = first; k < taken.size(); ++k)
            if (Calc_Has(out.tp[taken[k]]))
                spread += std::fabs(out.tp[taken[k]] - mean);
        // Divides by the bars that had a typical price, not by the window length, in line with the
        // mean above.
        const double deviation = spread / double(valid);
        if (deviation != 0.0)
            out.cci[i] = (out.tp[i] - mean) / deviation / kCalcCCI_Constant;
    }
    return out;
}

void ExpectBits(const std::vector<double>& got, const std::vector<double>& expected)
{
    // A failed ASSERT leaves only this helper, so the caller goes on to compare its next output.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(expected[i]))
            << "item " << i << ": " << got[i] << " expected " << expected[i];
}

TEST(CalcTrendRange, RangePositionsAndCCIAgreeWithAWalkOfEachWindow)
{
    // The fixed seed keeps the random sequence the same from run to run. One generator serves all
    // the counts.
    std::mt19937_64 rng(11);
    for (size_t count : {1, 2, 5, 37, 300, 2000}) {
        const auto [high, low, close] = KernelTest::MakeRandomBars(rng, count);
        // Period 0 must behave as 1, a window of the bar alone. Period 500 is longer than all but
        // the largest bar set, so in the others the window never drops a bar.
        for (int period : {0, 1, 2, 3, 7, 14, 20, 64, 500}) {
            SCOPED_TRACE(testing::Message() << count << " bars, period " << period);
            const WalkOut walk = WalkWindows(high, low, close, period);
            std::vector<double> stoch(count), wmr(count), tp(count), cci(count);
            Calc_StochasticK(high.data(), low.data(), close.data(), count, period, stoch.data());
            Calc_WilliamsR(high.data(), low.data(), close.data(), count, period, wmr.data());
            Calc_CCI(high.data(), low.data(), close.data(), count, period, tp.data(), cci.data());
            ExpectBits(stoch, walk.stoch);
            ExpectBits(wmr, walk.wmr);
            ExpectBits(tp, walk.tp);
            ExpectBits(cci, walk.cci);
        }
    }
}

}   // namespace TrendRangeKernelsTest
