// Kernels of the adaptive and multiple moving-average overlays. The reference rows are
// the output of data/overlay_reference.py (written from the rules in words, steps done
// literally with lists, not from this code); the other cases are worked by hand.
#include "Calc/AdaptiveAverages.h"
#include "Calc/MovingAverages.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace AdaptiveAveragesTest {

constexpr double kNone = kCalcNone;

// The KAMA closes: a missing close (item 3) and a flat stretch (items 4 to 7).
const std::vector<double> kKamaCloses = {10.0, 11.0, 10.5, kNone, 12.0, 12.0, 12.0, 12.0, 11.0, 13.0, 12.5, 14.0};

TEST(CalcAdaptiveAverages, KAMAReferenceTable)
{
    const size_t n = kKamaCloses.size();
    std::vector<double> kama(n), er(n);
    Calc_KAMA(kKamaCloses.data(), n, 3, 2, 30, kama.data(), er.data());
    KernelTest::ExpectValues(kama, {10.0, 10.444444444444445, 10.465409530828547, kNone, 10.798583294384995,
                                    10.959161131324635, 11.421756184069242, 11.424163026175092, 11.23564612565283,
                                    11.359765828841702, 11.385605336015598, 12.0820517813642},
                             1e-12);
    // Item 7: the window 12, 12, 12 against r = 12 has no volatility: ER 0, no division.
    KernelTest::ExpectValues(er, {1.0, 1.0, 0.9130434782608695, kNone, 0.6666666666666666, 0.5, 1.0, 0.0, 1.0,
                                  0.3333333333333333, 0.14285714285714285, 0.75},
                             1e-12);
}

TEST(CalcAdaptiveAverages, KAMAStraightRiseHasERoneAndFastSmoothing)
{
    // n = 10 over 1, 2, ..., 14: from the 11th item ER = |c - c[-10]| / (10 steps of 1) = 1,
    // so SC = fast^2 = (2/3)^2 and KAMA moves 4/9 of the way to the close.
    std::vector<double> closes;
    for (int i = 1; i <= 14; ++i)
        closes.push_back(double(i));
    std::vector<double> kama(closes.size()), er(closes.size());
    Calc_KAMA(closes.data(), closes.size(), 10, 2, 30, kama.data(), er.data());
    EXPECT_EQ(kama[0], 1.0);   // the first item's KAMA is its close
    for (size_t i = 10; i < closes.size(); ++i) {
        EXPECT_DOUBLE_EQ(er[i], 1.0) << i;
        EXPECT_NEAR(kama[i], kama[i - 1] + 4.0 / 9.0 * (closes[i] - kama[i - 1]), 1e-12) << i;
    }
}

TEST(CalcAdaptiveAverages, KAMAOfFlatClosesStaysFinite)
{
    // Equal closes from the start: the warm-up against 0 still moves (ER 1 on the first
    // items), then every full window is flat: ER 0 and SC = slow^2, never a NaN.
    const std::vector<double> closes(20, 5.0);
    std::vector<double> kama(20), er(20);
    Calc_KAMA(closes.data(), 20, 4, 2, 30, kama.data(), er.data());
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(kama[i], 5.0) << i;
        EXPECT_EQ(er[i], i < 4 ? 1.0 : 0.0) << i;
    }
}

const std::vector<double> kHighs = {10.5, 11.5, 11.0, kNone, 12.5, 13.0, 12.0, 11.5,
                                    12.0, 13.5, 14.0, 13.0, 12.5, 12.0, 13.0, 14.5};
const std::vector<double> kLows = {9.5, 10.0, 10.0, 11.0, 11.0, 12.0, 11.0, 10.5,
                                   11.0, 12.0, 13.0, 12.0, 11.5, 11.0, 12.0, 13.0};

TEST(CalcAdaptiveAverages, MAMAReferenceTable)
{
    const size_t n = kHighs.size();
    std::vector<double> mama(n), fama(n);
    Calc_MAMA(kHighs.data(), kLows.data(), n, 0.5, 0.05, mama.data(), fama.data());
    KernelTest::ExpectValues(mama, {10.0, 10.375, 10.38125, kNone, 11.065625, 11.13734375, 11.318671875, 11.1593359375,
                                    11.176369140624999, 11.439387380069956, 11.542418011066458, 11.590297110513134,
                                    11.610782254987477, 11.586329854744873, 12.043164927372437, 12.128506681003815},
                             1e-12);
    KernelTest::ExpectValues(fama, {10.0, 10.09375, 10.1009375, kNone, 10.342109375, 10.361990234375, 10.60116064453125,
                                    10.740704467773437, 10.751596084594727, 10.809075147922613, 10.827408719501207,
                                    10.846480929276504, 10.865588462419279, 10.94513124207541, 11.219639663399667,
                                    11.24236133883977},
                             1e-12);
}

TEST(CalcAdaptiveAverages, MAMAAlphaStaysBetweenTheLimits)
{
    // Each step moves MAMA by alpha of the way to the median price: alpha within
    // [SlowLimit, FastLimit] whatever the phase does.
    const size_t n = kHighs.size();
    std::vector<double> mama(n), fama(n);
    Calc_MAMA(kHighs.data(), kLows.data(), n, 0.5, 0.05, mama.data(), fama.data());
    double previous = mama[0];
    for (size_t i = 1; i < n; ++i) {
        if (mama[i] == kNone)
            continue;
        const double price = (kHighs[i] + kLows[i]) / 2.0;
        if (price != previous) {
            const double alpha = (mama[i] - previous) / (price - previous);
            EXPECT_GE(alpha, 0.05 - 1e-12) << i;
            EXPECT_LE(alpha, 0.5 + 1e-12) << i;
        }
        previous = mama[i];
    }
}

TEST(CalcAdaptiveAverages, MAMASignalCodesAndAges)
{
    // From the reference run: a buy on item 1 (the first with a valid predecessor and
    // MAMA above FAMA); the missing item 3 keeps counting; item 4 follows an item
    // without values and only restarts the walk (age 0); the count then goes on.
    const size_t n = kHighs.size();
    std::vector<double> mama(n), fama(n);
    Calc_MAMA(kHighs.data(), kLows.data(), n, 0.5, 0.05, mama.data(), fama.data());
    std::vector<int> code(n), age(n);
    Calc_MAMASignals(mama.data(), fama.data(), n, code.data(), age.data());
    EXPECT_EQ(code, (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(age, (std::vector<int>{0, 0, 1, 2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(CalcAdaptiveAverages, MAMASignalsAlternate)
{
    // Hand-made lines: equal, above, above, below, equal, above.
    const std::vector<double> mama = {5, 6, 7, 4, 5, 6};
    const std::vector<double> fama = {5, 5, 5, 5, 5, 5};
    std::vector<int> code(6), age(6);
    Calc_MAMASignals(mama.data(), fama.data(), 6, code.data(), age.data());
    EXPECT_EQ(code, (std::vector<int>{0, 1, 0, -1, 0, 1}));
    EXPECT_EQ(age, (std::vector<int>{0, 0, 1, 0, 1, 0}));
}

TEST(CalcAdaptiveAverages, TDMAReferenceTable)
{
    const std::vector<double> highs = {10, 11, 12, 13, 12, 11, 10, 9, 10, 12, 14, 13, 12, 11};
    const std::vector<double> lows = {9, 10, 11, 12, 11, 10, 9, 8, 9, 11, 13, 12, 11, 10};
    const size_t n = highs.size();
    std::vector<double> bull(n), bear(n);
    Calc_TDMA(highs.data(), lows.data(), n, 3, 2, 2, bull.data(), bear.data());
    KernelTest::ExpectValues(
        bull, {kNone, kNone, 10.5, 11.5, 11.5, kNone, kNone, kNone, kNone, kNone, 12.0, 12.5, kNone, kNone});
    KernelTest::ExpectValues(
        bear, {kNone, kNone, kNone, kNone, kNone, 11.5, 10.5, 9.5, 9.5, kNone, kNone, kNone, 12.5, 11.5});
}

TEST(CalcAdaptiveAverages, TDMADefaultsRunFourBarsAndDivideByAverage)
{
    // Defaults 12, 5, 4. Twelve rising bars: the 12th has the highest low of the last 12,
    // so the bullish average (mean of the last 5 lows) runs on it and the next 3 bars
    // (which do not repeat the condition: lows fall by 0.5 from bar 13 on).
    std::vector<double> highs, lows;
    for (int i = 0; i < 12; ++i) {
        lows.push_back(10.0 + i);
        highs.push_back(11.0 + i);
    }
    for (int i = 0; i < 6; ++i) {
        lows.push_back(20.5 - 0.5 * i);
        highs.push_back(21.5 - 0.5 * i);
    }
    const size_t n = highs.size();
    std::vector<double> bull(n), bear(n);
    Calc_TDMA(highs.data(), lows.data(), n, 12, 5, 4, bull.data(), bear.data());
    for (size_t i = 0; i < n; ++i) {
        if (i >= 11 && i <= 14) {
            double sum = 0.0;
            for (size_t k = i - 4; k <= i; ++k)
                sum += lows[k];
            EXPECT_DOUBLE_EQ(bull[i], sum / 5.0) << i;
        } else {
            EXPECT_EQ(bull[i], kNone) << i;
        }
        EXPECT_EQ(bear[i], kNone) << i;
    }
    // An average of 0 gives nothing; fewer bars than the average still divide by it.
    Calc_TDMA(highs.data(), lows.data(), n, 12, 0, 4, bull.data(), bear.data());
    EXPECT_EQ(bull[11], kNone);
    Calc_TDMA(highs.data(), lows.data(), 2, 1, 5, 1, bull.data(), bear.data());
    EXPECT_DOUBLE_EQ(bull[0], 10.0 / 5.0);
}

TEST(CalcAdaptiveAverages, TDMAStartsOnlyOnAFullLookBack)
{
    // Rising bars: lows 10, 11, 12, ..., highs one above. Each bar's low is the highest of
    // the lows before it, so the bullish average starts on the first bar whose look-back
    // window is full, and not before: a unit shorter than the look-back (a yearly unit
    // of a few years) has no values at all.
    struct Row
    {
        const char* name;
        size_t bars;
        int lookBack, average, extend;
        std::vector<double> bullish;
        std::vector<double> bearish;   // empty: none throughout
    };
    constexpr double kN = kNone;
    const Row rows[] = {
        // 3 bars, look-back 12: the window never holds 12 lows.
        {"fewer bars than the look-back: nothing", 3, 12, 2, 4, {kN, kN, kN}, {}},
        // 11 bars, look-back 12 (a quarterly unit under three years).
        {"one bar short of the look-back: nothing", 11, 12, 2, 4, std::vector<double>(11, kN), {}},
        // 4 bars, look-back 4: bar 4 fires; (12 + 13) / 2 = 12.5.
        {"exactly the look-back: the last bar starts", 4, 4, 2, 4, {kN, kN, kN, 12.5}, {}},
        // 5 bars, look-back 4, extend 4: bar 4 fires, bar 5 fires again; (13 + 14) / 2.
        {"one bar more: the repeat restarts it", 5, 4, 2, 4, {kN, kN, kN, 12.5, 13.5}, {}},
        // Look-back 0 counts as 1: every bar is the highest low and the lowest high of
        // itself, so both sides fire on every bar: lows 10/2, (10+11)/2; highs 11/2, (11+12)/2.
        {"look-back below 1 counts as 1", 2, 0, 2, 1, {5.0, 10.5}, {5.5, 11.5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<double> highs, lows;
        for (size_t i = 0; i < row.bars; ++i) {
            lows.push_back(10.0 + double(i));
            highs.push_back(11.0 + double(i));
        }
        std::vector<double> bull(row.bars), bear(row.bars);
        Calc_TDMA(highs.data(), lows.data(), row.bars, row.lookBack, row.average, row.extend, bull.data(), bear.data());
        KernelTest::ExpectValues(bull, row.bullish);
        KernelTest::ExpectValues(bear, row.bearish.empty() ? std::vector<double>(row.bars, kN) : row.bearish);
    }
}

TEST(CalcAdaptiveAverages, RainbowDefaultsBuild53Averages)
{
    // 3 to 32 by 1, 34 to 52 by 2, 55 to 73 by 3, 77 to 93 by 4, then 98.
    std::vector<int> expected;
    for (int p = 3; p <= 32; ++p)
        expected.push_back(p);
    for (int p = 34; p <= 52; p += 2)
        expected.push_back(p);
    for (int p = 55; p <= 73; p += 3)
        expected.push_back(p);
    for (int p = 77; p <= 93; p += 4)
        expected.push_back(p);
    expected.push_back(98);
    EXPECT_EQ(Calc_RainbowPeriods(3, 100, 0.05), expected);
    EXPECT_EQ(expected.size(), 53u);
}

TEST(CalcAdaptiveAverages, RainbowPeriodsOfOddSettings)
{
    struct Row
    {
        const char* name;
        int a, b;
        double inc;
        std::vector<int> expected;
    };
    const double nan = std::nan("");
    const Row rows[] = {
        {"limits in the other order", 10, 5, 0.0, {5, 6, 7, 8, 9, 10}},
        {"a zero increment steps by one", 1, 3, 0.0, {1, 2, 3}},
        {"a negative increment steps by one", 1, 3, -5.0, {1, 2, 3}},
        {"a NaN increment steps by one", 1, 3, nan, {1, 2, 3}},
        {"a huge increment ends after the first", 2, 50, 1e300, {2}},
        {"periods below 1 start at 1", -4, 2, 0.0, {1, 2}},
        {"equal limits: one average", 7, 7, 0.05, {7}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Calc_RainbowPeriods(r.a, r.b, r.inc), r.expected) << r.name;
}

TEST(CalcAdaptiveAverages, RainbowColours)
{
    // Reference run: byte by byte trunc(last * t + first * (1 - t)), t = p / 100.
    EXPECT_EQ(Calc_RainbowColour(3, 100, 0x8B6F91, 0x6CFE01), 0x8A738Cu);
    EXPECT_EQ(Calc_RainbowColour(50, 100, 0x8B6F91, 0x6CFE01), 0x7BB649u);
    EXPECT_EQ(Calc_RainbowColour(98, 100, 0x8B6F91, 0x6CFE01), 0x6CFB03u);
    EXPECT_EQ(Calc_RainbowColour(100, 100, 0x8B6F91, 0x6CFE01), 0x6CFE01u);
    EXPECT_EQ(Calc_RainbowColour(0, 100, 0x8B6F91, 0x6CFE01), 0x8B6F91u);
}

TEST(CalcAdaptiveAverages, PeriodListsAsTyped)
{
    struct Row
    {
        const char* name;
        std::u16string text;
        std::vector<int> expected;
    };
    const Row rows[] = {
        {"the default short list", u"3,5,8,10,12,15", {3, 5, 8, 10, 12, 15}},
        {"several commas and blanks between entries", u" 3 ,, 5,  ,8 ", {3, 5, 8}},
        {"a letter as the third entry ends the list", u"3,5,x,8", {3, 5}},
        {"a zero ends the list", u"4,0,6", {4}},
        {"a negative number reads as 0", u"-2,6", {}},
        {"an empty text", u"", {}},
        {"a huge number is kept to the bound", u"2,99999999999999999999", {2, 5000}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Calc_ParsePeriodList(r.text.data(), r.text.size(), 5000), r.expected) << r.name;
}

TEST(CalcAdaptiveAverages, MultipleAverageKernelsStartAsTheOverlays)
{
    // The multiple averages run the overlay kernels: a simple average of 5 has its
    // first point on the second valid close (mean of the first two); the exponential
    // one of 3 is seeded like the EMA overlay (growing mean up to the 3rd close, no
    // longer a first point of 2/(p+1) x close), so equal periods draw equal lines.
    const std::vector<double> closes = {0.0, 10.0, 12.0, 14.0, 20.0};
    std::vector<double> sma(5), ema(5);
    Calc_SMA(closes.data(), 5, 5, CalcSkip::NotPositive, sma.data());
    Calc_EMASeeded(closes.data(), 5, 3, CalcSkip::NotPositive, ema.data());
    KernelTest::ExpectValues(sma, {kNone, kNone, 11.0, 12.0, 14.0});
    // 12 = mean of 10, 12, 14; then 12 + 0.5 (20 - 12) = 16.
    KernelTest::ExpectValues(ema, {kNone, kNone, 11.0, 12.0, 16.0});
}

}   // namespace AdaptiveAveragesTest
