#pragma once
// Comparison of a kernel's output with an expected row: no value exactly where the row
// has none; values equal to within 4 ULP, or within `relative` of the magnitude (at
// least 1) when one is given (kernels that keep running sums).
#include "Calc/CalcNone.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace KernelTest {

inline void ExpectValues(const std::vector<double>& got, const std::vector<double>& expected, double relative = 0.0)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        if (expected[i] == kCalcNone)
            EXPECT_EQ(got[i], kCalcNone) << "at " << i;
        else if (relative > 0.0)
            EXPECT_NEAR(got[i], expected[i], relative * std::max(1.0, std::abs(expected[i]))) << "at " << i;
        else
            EXPECT_DOUBLE_EQ(got[i], expected[i]) << "at " << i;
    }
}

// Random bars for the walks of each window: closes of 0 about one in twenty, highs and
// lows missing about one in ten each, prices on a few levels (many equal values).
struct RandomBars
{
    std::vector<double> high, low, close;
};

inline RandomBars MakeRandomBars(std::mt19937_64& rng, size_t count)
{
    std::uniform_int_distribution<int> percent(0, 99), level(1, 12);
    RandomBars b{std::vector<double>(count), std::vector<double>(count), std::vector<double>(count)};
    for (size_t i = 0; i < count; ++i) {
        b.close[i] = percent(rng) < 5 ? 0.0 : 10.0 + level(rng) * 0.5;
        b.high[i] = percent(rng) < 10 ? kCalcNone : b.close[i] + level(rng) * 0.25;
        b.low[i] = percent(rng) < 10 ? kCalcNone : b.close[i] - level(rng) * 0.25;
    }
    return b;
}

}   // namespace KernelTest
