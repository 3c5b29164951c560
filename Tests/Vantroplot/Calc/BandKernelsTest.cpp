// Kernels of the band and channel overlays (Calc/Bands.h) and the window extremes they
// share with the range oscillators, against rows worked from the rules' wording by
// data/band_reference.py (exact fractions where the rule is rational; its output is
// pasted here), plus the properties the overlays rely on.
#include "Calc/Bands.h"
#include "Calc/TrendRange.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace BandKernelsTest {

constexpr double kNone = kCalcNone;
using KernelTest::ExpectValues;

struct Bands
{
    std::vector<double> upper, middle, lower;
};

Bands Bollinger(const std::vector<double>& closes, int period, double k)
{
    Bands b{std::vector<double>(closes.size()), std::vector<double>(closes.size()), std::vector<double>(closes.size())};
    Calc_Bollinger(closes.data(), closes.size(), period, k, b.upper.data(), b.middle.data(), b.lower.data());
    return b;
}

TEST(BandKernels, BollingerOnFiveItemsUsesTheGrowingWindow)
{
    // n = 20 on five closes: the fifth item's mean and bands come from all five.
    const Bands b = Bollinger({10, 11, 12, 13, 14}, 20, 2.0);
    ExpectValues(b.middle, {10.0, 10.5, 11.0, 11.5, 12.0}, 1e-12);
    ExpectValues(b.upper, {10.0, 11.5, 12.632993161855453, 13.73606797749979, 14.82842712474619}, 1e-12);
    ExpectValues(b.lower, {10.0, 9.5, 9.367006838144547, 9.26393202250021, 9.17157287525381}, 1e-12);
}

TEST(BandKernels, BollingerSlidesPassesOverNonPositiveClosesAndIsFlatOnEqualCloses)
{
    const Bands b = Bollinger({20, 21, 0, 19.5, 22, 23.25, 21, 21, 21, 24}, 3, 1.5);
    ExpectValues(b.upper, {20.0, 21.25, kNone, 21.102081013360152, 22.374436834075578, 23.921869200067047,
                           23.46400346048174, 23.34099025766973, 21.0, 24.121320343559642},
                 1e-12);
    ExpectValues(b.middle, {20.0, 20.5, kNone, 20.166666666666668, 20.833333333333332, 21.583333333333332,
                            22.083333333333332, 21.75, 21.0, 22.0},
                 1e-12);
    ExpectValues(b.lower, {20.0, 19.75, kNone, 19.231252319973184, 19.292229832591087, 19.244797466599618,
                           20.702663206184923, 20.15900974233027, 21.0, 19.878679656440358},
                 1e-12);
    // Three equal closes after wide ones: no deviation at all, not rounding dust.
    EXPECT_EQ(b.upper[8], b.middle[8]);
    EXPECT_EQ(b.lower[8], b.middle[8]);
}

TEST(BandKernels, BollingerDeviationStaysExactOverALongDriftingSeries)
{
    // Long series: the deviation from running sums must match a direct sum over the
    // window (computed here the plain way) to 1e-9 of the price.
    std::vector<double> closes;
    double v = 0.75;
    for (int i = 0; i < 20000; ++i) {
        v *= 1.0 + 0.01 * std::sin(i * 0.37) + (i % 500 < 40 ? 0.0 : 0.0002);
        closes.push_back(i % 700 < 30 ? closes.empty() ? v : closes.back() : v);
    }
    const int n = 20;
    const Bands b = Bollinger(closes, n, 1.0);
    for (size_t i = 0; i < closes.size(); ++i) {
        const size_t first = i + 1 >= size_t(n) ? i + 1 - n : 0;
        double s = 0.0;
        for (size_t j = first; j <= i; ++j)
            s += closes[j];
        const double c = double(i - first + 1), mean = s / c;
        double q = 0.0;
        for (size_t j = first; j <= i; ++j)
            q += (closes[j] - mean) * (closes[j] - mean);
        const double d = std::sqrt(q / c);
        ASSERT_NEAR(b.upper[i] - b.middle[i], d, 1e-9 * mean) << i;
    }
}

TEST(BandKernels, WilderAverageSeedsWithTheFirstValueAndSkipsNone)
{
    const std::vector<double> in = {kNone, 4.0, 2.0, kNone, 8.0};
    std::vector<double> out(in.size());
    Calc_WilderAverage(in.data(), in.size(), 2, out.data());
    ExpectValues(out, {kNone, 4.0, 3.0, kNone, 5.5});
    Calc_WilderAverage(in.data(), in.size(), 0, out.data());   // below 1 counts as 1
    ExpectValues(out, {kNone, 4.0, 2.0, kNone, 8.0});
}

TEST(BandKernels, KeltnerSeedsTheAverageWithTheMeanOfTheFirstCloses)
{
    const std::vector<double> h = {11, 12, 13, 12.5, 15, kNone, 14};
    const std::vector<double> l = {9, 10, 11, 10.5, 13.5, kNone, 12};
    const std::vector<double> c = {10, 11.5, 12, 11, 14.5, kNone, 13};
    std::vector<double> ema(c.size()), atr(c.size()), up(c.size()), lo(c.size());
    Calc_Keltner(h.data(), l.data(), c.data(), c.size(), 3, 2, 3.0, {ema.data(), atr.data(), up.data(), lo.data()});
    // Item 3: the mean of three closes; item 4: 0.5 close + 0.5 previous (n = 3).
    ExpectValues(ema, {kNone, kNone, 11.166666666666666, 11.083333333333334, 12.791666666666666, kNone,
                       12.895833333333334},
                 1e-12);
    // First item: high - low; item 5 gaps up: |high - previous close| = 4 beats 1.5.
    ExpectValues(atr, {2.0, 2.0, 2.0, 2.0, 3.0, kNone, 2.75}, 1e-12);
    ExpectValues(up, {kNone, kNone, 17.166666666666668, 17.083333333333332, 21.791666666666668, kNone,
                      21.145833333333332},
                 1e-12);
    ExpectValues(lo, {kNone, kNone, 5.166666666666667, 5.083333333333333, 3.7916666666666665, kNone,
                      4.645833333333333},
                 1e-12);
}

TEST(BandKernels, KeltnerWithoutAPeriodNeverSeeds)
{
    const std::vector<double> c = {10, 11, 12};
    std::vector<double> up(3), lo(3);
    Calc_Keltner(c.data(), c.data(), c.data(), 3, 0, 2, 3.0, {nullptr, nullptr, up.data(), lo.data()});
    ExpectValues(up, {kNone, kNone, kNone});
    ExpectValues(lo, {kNone, kNone, kNone});
}

struct ExtremesCase
{
    const char* name;
    CalcTake take;
    std::vector<double> highest, lowest;
};

class WindowExtremes : public ::testing::TestWithParam<ExtremesCase>
{
};

TEST_P(WindowExtremes, IncludeTheBarItselfAndSkipBarsNotTaken)
{
    // Donchian's bars: high 10 12 - 11 9 14 13, low 8 9 7 10 6 12 11, closes as given.
    const std::vector<double> h = {10, 12, kNone, 11, 9, 14, 13};
    const std::vector<double> l = {8, 9, 7, 10, 6, 12, 11};
    const std::vector<double> c = {1, 0, 1, 1, 1, 1, 1};
    std::vector<double> hi(h.size()), lo(h.size());
    Calc_WindowExtremes(h.data(), l.data(), c.data(), h.size(), 3, GetParam().take, hi.data(), lo.data());
    ExpectValues(hi, GetParam().highest);
    ExpectValues(lo, GetParam().lowest);
}

INSTANTIATE_TEST_SUITE_P(
    BandKernels, WindowExtremes,
    ::testing::Values(
        // Donchian (both prices needed), rows of band_reference.py.
        ExtremesCase{"HighAndLow", CalcTake::HighAndLow, {10, 12, kNone, 12, 12, 14, 14}, {8, 8, kNone, 8, 6, 6, 6}},
        // Every bar: the bar without a high still joins the window with its low.
        ExtremesCase{"Every", CalcTake::Every, {10, 12, 12, 12, 11, 14, 14}, {8, 8, 7, 7, 6, 6, 6}},
        // Close above 0: the bar with close 0 joins no window.
        ExtremesCase{"CloseAbove0", CalcTake::CloseAbove0, {10, kNone, 10, 11, 11, 14, 14}, {8, kNone, 7, 7, 6, 6, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandKernels, ChandelierStopsFromTheWindowExtremesAndTheUnitTrueRange)
{
    const std::vector<double> h = {10, 12, 11, kNone, 15, 14};
    const std::vector<double> l = {8, 9, kNone, 10, 12, 11};
    const std::vector<double> c = {9, 11, 10, 12, kNone, 13};
    std::vector<double> tr(c.size()), shortStop(c.size()), longStop(c.size());
    Calc_UnitTrueRange(h.data(), l.data(), c.data(), c.size(), tr.data());
    Calc_ChandelierStop(l.data(), tr.data(), c.size(), 3, 2.0, true, nullptr, shortStop.data());
    Calc_ChandelierStop(h.data(), tr.data(), c.size(), 3, 2.0, false, nullptr, longStop.data());
    ExpectValues(shortStop, {12.0, 12.666666666666666, 11.11111111111111, 11.074074074074074, 13.382716049382717,
                             14.25514403292181},
                 1e-12);
    ExpectValues(longStop, {6.0, 7.333333333333333, 8.88888888888889, 9.925925925925926, 11.617283950617283,
                            10.74485596707819},
                 1e-12);
}

TEST(BandKernels, IchimokuLinesChikouAndMidpointsOfOneSidedWindows)
{
    const std::vector<double> h = {10, 12, 11, 13, kNone, 15, 14, 16};
    const std::vector<double> l = {8, 9, kNone, 10, 11, 12, 11, 13};
    const std::vector<double> c = {9, 11, 10, 0, 12, 14, 13, 15};
    const size_t n = c.size();
    std::vector<double> t(n), k(n), ch(n), a(n), b(n);
    Calc_Ichimoku(h.data(), l.data(), c.data(), n, {2, 3, 4, 3}, {t.data(), k.data(), ch.data(), a.data(), b.data()});
    ExpectValues(t, {9.0, 10.0, 10.5, kNone, 11.0, 13.0, 13.0, 13.5});
    ExpectValues(k, {9.0, 10.0, 10.0, kNone, 10.5, 13.0, 13.0, 13.5});
    // The close two taken bars on (the bar with close 0 is not taken).
    ExpectValues(ch, {10.0, 12.0, 14.0, kNone, 13.0, 15.0, kNone, kNone});
    ExpectValues(a, {9.0, 10.0, 10.25, kNone, 10.75, 13.0, 13.0, 13.5});
    ExpectValues(b, {9.0, 10.0, 10.0, kNone, 10.0, 12.0, 13.0, 13.5});
}

TEST(BandKernels, IchimokuOnlyLowsGiveTheLowestLow)
{
    const std::vector<double> h = {kNone, kNone};
    const std::vector<double> l = {7, 5};
    const std::vector<double> c = {6, 6};
    std::vector<double> t(2), k(2), ch(2), a(2), b(2);
    Calc_Ichimoku(h.data(), l.data(), c.data(), 2, {9, 26, 52, 26}, {t.data(), k.data(), ch.data(), a.data(), b.data()});
    ExpectValues(t, {7.0, 5.0});
    ExpectValues(b, {7.0, 5.0});
    ExpectValues(ch, {kNone, kNone});
}

}   // namespace BandKernelsTest
