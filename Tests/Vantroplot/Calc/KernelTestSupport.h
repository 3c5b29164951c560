#pragma once
// Comparison of a kernel's output with an expected row: no value exactly where the row
// has none; values equal to within 4 ULP, or within `relative` of the magnitude (at
// least 1) when one is given (kernels that keep running sums).
#include "Calc/CalcNone.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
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

}   // namespace KernelTest
