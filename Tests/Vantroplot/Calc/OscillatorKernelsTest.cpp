// Oscillator kernels against tables worked out independently: the expected rows are
// the output of data/oscillator_reference.py, which follows each rule in words with
// exact fractions (not this code).
#include "Calc/MovingAverages.h"
#include "Calc/Oscillators.h"
#include "KernelTestSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace OscillatorKernelsTest {

constexpr double kNone = kCalcNone;

// Running sums of gains and losses: equal to the exact values to rounding.
void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected)
{
    // The local name hides the shared helper, so the call must be qualified; only the tolerance is
    // fixed here, which also absorbs the rounding of decimals such as 66.66666666666667.
    KernelTest::ExpectValues(got, expected, 1e-12);
}

// Item 4 is missing and item 6 is zero. The change at item 7 is therefore 11.5 - 12.5 = -1, taken
// from item 5, and the two equal closes after it give a change of 0.
const std::vector<double> kCloses = {10, 11, 10, 12, kNone, 12.5, 0, 11.5, 11.5, 13, 12.25, 14, 13.5};

using CloseKernel = void (*)(const double*, size_t, int, double*);

struct CloseCase
{
    const char* name;
    CloseKernel kernel;
    int period;
    std::vector<double> in;
    std::vector<double> expected;
};

TEST(CalcOscillators, RSIReferenceTable)
{
    // RSI 3 at item 3 sees changes +1, -1, +2, so gains are 3 of 4 and the value is 75. A window
    // without a loss expects 99.9999000001 rather than 100, even when the close did not move (RSI
    // 1 at item 8).
    const CloseCase cases[] = {
        {"RSI 2 over 10 11 10 12: RS 1 then 2", Calc_RSI, 2, {10, 11, 10, 12}, {kNone, kNone, 50.0, 66.66666666666667}},
        {"RSI 3: missing and zero closes passed over", Calc_RSI, 3, kCloses,
         {kNone, kNone, kNone, 75.0, kNone, 71.42857142857143, kNone, 71.42857142857143, 33.333333333333336, 60.0,
          66.66666666666667, 81.25, 58.333333333333336}},
        {"RSI 2 of steadily rising closes: 100 - 100 / 1000001", Calc_RSI, 2, {1, 2, 3, 4, 5},
         {kNone, kNone, 99.9999000001, 99.9999000001, 99.9999000001}},
        {"RSI 1", Calc_RSI, 1, kCloses,
         {kNone, 99.9999000001, 0.0, 99.9999000001, kNone, 99.9999000001, kNone, 0.0, 99.9999000001, 99.9999000001,
          0.0, 99.9999000001, 0.0}},
        {"RSI period 0 counts as 1", Calc_RSI, 0, {10, 11, 10}, {kNone, 99.9999000001, 0.0}},
        {"stochastic stage 3: the first two closes enter without a change", Calc_RSIStochStage, 3, kCloses,
         {kNone, kNone, 0.0, 66.66666666666667, kNone, 71.42857142857143, kNone, 71.42857142857143,
          33.333333333333336, 60.0, 66.66666666666667, 81.25, 58.333333333333336}},
        {"stochastic stage 1", Calc_RSIStochStage, 1, kCloses,
         {kNone, 99.9999000001, 0.0, 99.9999000001, kNone, 99.9999000001, kNone, 0.0, 99.9999000001, 99.9999000001,
          0.0, 99.9999000001, 0.0}},
        {"empty", Calc_RSI, 14, {}, {}},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No row expects 123, so an item the kernel leaves unwritten shows up as a mismatch.
        std::vector<double> out(c.in.size(), 123.0);
        c.kernel(c.in.data(), c.in.size(), c.period, out.data());
        ExpectValues(out, c.expected);
    }
}

TEST(CalcOscillators, StochasticOfTheStageRSI)
{
    std::vector<double> stage(kCloses.size());
    std::vector<double> out(kCloses.size());
    Calc_RSIStochStage(kCloses.data(), kCloses.size(), 3, stage.data());
    // The window holds the last three values, not items. At item 9 it is 71.43, 33.33, 60, giving
    // 26.67 / 38.10 = 0.7.
    Calc_WindowStochastic(stage.data(), stage.size(), 3, 0.001, out.data());
    // The first value has max = min: none.
    ExpectValues(out, {kNone, kNone, kNone, 1.0, kNone, 1.0, kNone, 1.0, 0.0, 0.7, 1.0, 1.0, 0.0});
}

TEST(CalcOscillators, StochasticNeedsASpread)
{
    // The first three values spread by 0.0005, under the 0.001 required, so they give none. The
    // last window, 50.0005, 50, 51, spreads by 1 and puts 51 at its top.
    const std::vector<double> flat = {50.0, 50.0005, 50.0, kNone, 51.0};
    std::vector<double> out(flat.size());
    Calc_WindowStochastic(flat.data(), flat.size(), 3, 0.001, out.data());
    ExpectValues(out, {kNone, kNone, kNone, kNone, 1.0});
}

// The signal line's two forms over calc values 10, 20, 30, 40 with n = 3.
TEST(CalcOscillators, SignalLineWorkedExamples)
{
    const std::vector<double> calc = {10, kNone, 20, 30, 40};
    std::vector<double> out(calc.size());
    // The expected weights are 2/3 for the second value and 1/2 from the third on: 10 + 10 * 2/3 =
    // 50/3, then halfway to 30 is 70/3.
    Calc_EMA(calc.data(), calc.size(), 3, CalcSkip::NoValue, out.data());
    ExpectValues(out, {10.0, kNone, 50.0 / 3.0, 70.0 / 3.0, 95.0 / 3.0});
    // A mean is expected from the second value on, before the window is full: (10 + 20) / 2 = 15.
    Calc_SMA(calc.data(), calc.size(), 3, CalcSkip::NoValue, out.data());
    ExpectValues(out, {kNone, kNone, 15.0, 20.0, 30.0});
}

}   // namespace OscillatorKernelsTest
