// Kernels of the volume-flow oscillators, on-balance volume, force index, Aroon and
// the short-position changes, against the definitions' worked examples and small
// cases worked out by hand (each row says how). The fixture-wide comparison with the
// independent reference is IndicatorReferenceTest.
#include "Calc/EMADifference.h"
#include "Calc/VolumeFlow.h"
#include "KernelTestSupport.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace VolumeFlowKernelsTest {

constexpr double kNone = kCalcNone;

void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected)
{
    KernelTest::ExpectValues(got, expected, 1e-12);
}

TEST(VolumeFlowKernels, FlowMultiplierFollowsTheCloseInTheRange)
{
    struct Row
    {
        const char* name;
        double high, low, close, multiplier;
    };
    const Row rows[] = {
        {"close at the high", 12, 8, 12, 1.0},
        {"close at the low", 12, 8, 8, -1.0},
        {"close in the middle", 12, 8, 10, 0.0},
        {"a quarter up: (1 - 3) / 4", 12, 8, 9, -0.5},
        {"a range below 0.0001 counts as none", 10.00005, 10.0, 10.00005, 0.0},
        {"range 0.0002 is a range", 10.0002, 10.0, 10.0002, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_DOUBLE_EQ(Calc_FlowMultiplier(r.high, r.low, r.close), r.multiplier);
    }
}

TEST(VolumeFlowKernels, ChaikinIsSlowMeanMinusFastMeanOfTheLine)
{
    // Three bars closing at the high, volume 100: M = 1, ADL 100, 200, 300; a bar
    // without a high between them is passed over (ADL 0, no value).
    const std::vector<double> high = {10, kNone, 11, 12}, low = {9, 9, 10, 11}, close = {10, 9.5, 11, 12};
    const std::vector<double> volume = {100, 100, 100, 100};
    std::vector<double> adl(4), osc(4);
    // fast 1, slow 3: bar 2 (ADL 200): mean(100, 200) - 200 = -50; bar 3: mean(100,
    // 200, 300) - 300 = -100. A rising line gives negative values.
    Calc_Chaikin(high.data(), low.data(), close.data(), volume.data(), 4, 1, 3, adl.data(), osc.data());
    ExpectValues(adl, {100, 0, 200, 300});
    ExpectValues(osc, {kNone, kNone, -50, -100});
    // Periods below 1 count as 1: both means are the bar's own ADL.
    Calc_Chaikin(high.data(), low.data(), close.data(), volume.data(), 4, 0, -3, adl.data(), osc.data());
    ExpectValues(osc, {kNone, kNone, 0, 0});
    // A missing volume carries no flow: the line stays.
    const std::vector<double> noVolume = {100, 100, kNone, 100};
    Calc_Chaikin(high.data(), low.data(), close.data(), noVolume.data(), 4, 3, 10, adl.data(), osc.data());
    ExpectValues(adl, {100, 0, 100, 200});
}

TEST(VolumeFlowKernels, MoneyFlowIsFlowOverVolumeOfTheWindow)
{
    // MFV: bar 0 close at the high (+100), bar 1 at the low (-50 of volume 50), bar 2
    // high = low (0 of 30), bar 3 a quarter up (-0.5 * 20 = -10).
    const std::vector<double> high = {12, 12, 10, 12}, low = {8, 8, 10, 8}, close = {12, 8, 10, 9};
    const std::vector<double> volume = {100, 50, 30, 20};
    std::vector<double> mfv(4), cmf(4);
    Calc_CMF(high.data(), low.data(), close.data(), volume.data(), 4, 2, mfv.data(), cmf.data());
    ExpectValues(mfv, {100, -50, 0, -10});
    // Window 2: 100/100, (100 - 50)/150, (-50 + 0)/80, (0 - 10)/50.
    ExpectValues(cmf, {1.0, 50.0 / 150.0, -50.0 / 80.0, -10.0 / 50.0});
    // Zero volumes: the volume sum is not above 0, no value.
    const std::vector<double> zero = {0, 0, 0, 0};
    Calc_CMF(high.data(), low.data(), close.data(), zero.data(), 4, 20, mfv.data(), cmf.data());
    ExpectValues(cmf, {kNone, kNone, kNone, kNone});
}

TEST(VolumeFlowKernels, MoneyFlowIndexRatioOfPositiveToNegativeFlow)
{
    // Typical prices only rising: Q stays 0, ratio 1000000 on every bar (the first too).
    const std::vector<double> rh = {10.5, 11.5, 12.5}, rl = {9.5, 10.5, 11.5}, rc = {10, 11, 12}, v = {100, 100, 100};
    std::vector<double> mfi(3);
    Calc_MFI(rh.data(), rl.data(), rc.data(), v.data(), 3, 14, mfi.data());
    const double rising = 100.0 - 100.0 / 1000001.0;
    ExpectValues(mfi, {rising, rising, rising});
    // Only falling: P = 0, Q > 0.001 from the second bar: MFI 0.
    const std::vector<double> fh = {12.5, 11.5, 10.5}, fl = {11.5, 10.5, 9.5}, fc = {12, 11, 10};
    Calc_MFI(fh.data(), fl.data(), fc.data(), v.data(), 3, 14, mfi.data());
    ExpectValues(mfi, {rising, 0.0, 0.0});
    // TP 10, 11 (+1100), 10 (-1000), 12 (+1200); window 2 at the last bar: P 1200,
    // Q 1000 -> 100 - 100 / 2.2. A zero-volume bar between is passed over.
    const std::vector<double> c = {10, 11, 10, 50, 12}, vol = {100, 100, 100, 0, 100};
    mfi.resize(5);
    Calc_MFI(c.data(), c.data(), c.data(), vol.data(), 5, 2, mfi.data());
    ExpectValues(mfi, {rising, rising, 100.0 - 100.0 / (1100.0 / 1000.0 + 1.0), kNone, 100.0 - 100.0 / 2.2});
}

TEST(VolumeFlowKernels, OnBalanceVolumeWorkedExample)
{
    // Closes 10, 11, 11, 9 with volumes 100, 200, 300, 400: OBV 0, 200, 200, -200; the
    // first bar has no calc value.
    const std::vector<double> close = {10, 11, 11, 9}, volume = {100, 200, 300, 400};
    std::vector<double> obv(4), calc(4);
    Calc_OBV(close.data(), volume.data(), 4, obv.data(), calc.data());
    ExpectValues(obv, {0, 200, 200, -200});
    ExpectValues(calc, {kNone, 200, 200, -200});
    // A negative or missing volume passes the bar over; a zero volume is taken and
    // changes nothing; the next bar compares with the last taken close.
    const std::vector<double> c2 = {10, 12, 11, 13, 14}, v2 = {100, -5, 0, kNone, 50};
    obv.resize(5);
    calc.resize(5);
    Calc_OBV(c2.data(), v2.data(), 5, obv.data(), calc.data());
    ExpectValues(obv, {0, kNone, 0, kNone, 50});
}

TEST(VolumeFlowKernels, ForceIndexWorkedExample)
{
    // N = 20, a = 2 / 22 = 1/11; closes 10, 11, 13, volume 100: force 0, 100, 200;
    // EFI 0, 0 + (100 - 0) / 11, 100 + (200 - 100) / 11.
    const std::vector<double> close = {10, 11, 13}, volume = {100, 100, 100};
    std::vector<double> force(3), efi(3);
    Calc_EFI(close.data(), volume.data(), 3, 20, force.data(), efi.data());
    ExpectValues(force, {0, 100, 200});
    ExpectValues(efi, {0, 100.0 / 11.0, 100.0 + 100.0 / 11.0});
    // Zero volume and zero close are passed over; the next bar takes the last taken close.
    const std::vector<double> c2 = {10, 0, 12, 13}, v2 = {100, 100, 0, 50};
    force.resize(4);
    efi.resize(4);
    Calc_EFI(c2.data(), v2.data(), 4, 20, force.data(), efi.data());
    ExpectValues(force, {0, kNone, kNone, 150});
    ExpectValues(efi, {0, kNone, kNone, 150.0 / 11.0});
}

TEST(VolumeFlowKernels, AroonPositionsOfTheExtremes)
{
    // Window 3, highs 5, 7, 7 and lows 4, 3, 3: equal extremes keep the older
    // position (2 of 3): up = down = 2/3 * 100. The first bar has no value; the second
    // one over a window of two: highest high on the newest (2/2), lowest low too.
    const std::vector<double> high = {5, 7, 7, 6}, low = {4, 3, 3, 5}, close = {4.5, 5, 5, 5.5};
    std::vector<double> up(4), down(4), osc(4);
    Calc_Aroon(high.data(), low.data(), close.data(), 4, 3, up.data(), down.data(), osc.data());
    ExpectValues(up, {kNone, 100, 200.0 / 3.0, 100.0 / 3.0});
    ExpectValues(down, {kNone, 100, 200.0 / 3.0, 100.0 / 3.0});
    ExpectValues(osc, {kNone, 0, 0, 0});
    // A close of 0 leaves the bar out of the window; the oldest of a full window is
    // position 1 (up = 100 / N). Window 2 over highs 9, (skipped), 8, 7: at the last
    // bar the window is 8, 7: up 1/2, low 7 newest: down 2/2.
    const std::vector<double> h2 = {9, 20, 8, 7}, l2 = {9, 20, 8, 7}, c2 = {9, 0, 8, 7};
    Calc_Aroon(h2.data(), l2.data(), c2.data(), 4, 2, up.data(), down.data(), osc.data());
    ExpectValues(up, {kNone, kNone, 50, 50});
    ExpectValues(down, {kNone, kNone, 100, 100});
    ExpectValues(osc, {kNone, kNone, -50, -50});
}

// Aroon against a walk of each window written from its definition (the taken bars'
// last N; the position of the oldest highest high and of the oldest lowest low, 1 the
// oldest, over the window's count, times 100), bit for bit, over random bars with
// missing highs and lows, closes of 0 and many equal values, for windows shorter and
// longer than the bars.
TEST(VolumeFlowKernels, AroonAgreesWithAWalkOfEachWindow)
{
    std::mt19937_64 rng(17);
    for (size_t count : {1, 2, 5, 37, 300, 2000}) {
        const auto [high, low, close] = KernelTest::MakeRandomBars(rng, count);
        for (int period : {0, 1, 2, 3, 7, 25, 500}) {
            SCOPED_TRACE(testing::Message() << count << " bars, period " << period);
            const size_t n = size_t(std::max(period, 1));
            std::vector<double> up(count, kNone), down(count, kNone), osc(count, kNone);
            std::vector<size_t> taken;
            for (size_t i = 0; i < count; ++i) {
                if (!(close[i] > 0.0))
                    continue;
                taken.push_back(i);
                if (taken.size() == 1)
                    continue;
                const size_t first = taken.size() > n ? taken.size() - n : 0;
                size_t hAt = 0, lAt = 0;
                double hh = kNone, ll = kNone;
                for (size_t k = first; k < taken.size(); ++k) {
                    const size_t j = taken[k];
                    if (Calc_Has(high[j]) && (!Calc_Has(hh) || high[j] > hh)) {
                        hh = high[j];
                        hAt = k - first + 1;
                    }
                    if (Calc_Has(low[j]) && (!Calc_Has(ll) || low[j] < ll)) {
                        ll = low[j];
                        lAt = k - first + 1;
                    }
                }
                if (!Calc_Has(hh) || !Calc_Has(ll))
                    continue;
                const double window = double(taken.size() - first);
                up[i] = double(hAt) / window * 100.0;
                down[i] = double(lAt) / window * 100.0;
                osc[i] = up[i] - down[i];
            }
            std::vector<double> gotUp(count), gotDown(count), gotOsc(count);
            Calc_Aroon(high.data(), low.data(), close.data(), count, period, gotUp.data(), gotDown.data(),
                       gotOsc.data());
            for (size_t i = 0; i < count; ++i) {
                ASSERT_EQ(std::bit_cast<uint64_t>(gotUp[i]), std::bit_cast<uint64_t>(up[i])) << "item " << i;
                ASSERT_EQ(std::bit_cast<uint64_t>(gotDown[i]), std::bit_cast<uint64_t>(down[i])) << "item " << i;
                ASSERT_EQ(std::bit_cast<uint64_t>(gotOsc[i]), std::bit_cast<uint64_t>(osc[i])) << "item " << i;
            }
        }
    }
}

TEST(VolumeFlowKernels, AroonCrossingsCountTheAge)
{
    // Up and down cross between the second and third values (buy), then back (sell);
    // the age counts the steps since the last crossing.
    const std::vector<double> up = {kNone, 20, 80, 80, 80, 20}, down = {kNone, 60, 40, 40, 40, 60};
    std::vector<int> bos(6), age(6);
    std::vector<double> where(6), at(6);
    Calc_Crossovers(up.data(), down.data(), 6, true, {bos.data(), age.data(), where.data(), at.data()});
    EXPECT_EQ(bos, (std::vector<int>{0, 0, 1, 0, 0, -1}));
    EXPECT_EQ(age, (std::vector<int>{0, 0, 0, 1, 2, 0}));
    // Where: 20 + 60 t = 60 - 20 t at t = 1/2, value 50.
    EXPECT_DOUBLE_EQ(where[2], 0.5);
    EXPECT_DOUBLE_EQ(at[2], 50.0);
}

TEST(VolumeFlowKernels, ShortsChangeFromThePreviousTakingBar)
{
    // Shorts 50, 80: change 0, 30; a bar with close 0 and one without shorts take no
    // part (change 0), and the next change is against 80.
    const std::vector<double> close = {1, 1, 0, 1, 1}, shorts = {50, 80, 500, kNone, 70};
    std::vector<double> delta(5);
    Calc_ShortsDelta(close.data(), shorts.data(), 5, delta.data());
    ExpectValues(delta, {0, 30, 0, 0, -10});
}

}   // namespace VolumeFlowKernelsTest
