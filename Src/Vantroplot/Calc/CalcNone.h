#pragma once
// "No value" of every calculation kernel: the lowest double. A value is present when
// it lies above it (a NaN counts as absent too).
#include <cfloat>

inline constexpr double kCalcNone = -DBL_MAX;

inline bool Calc_Has(double v)
{
    return v > -DBL_MAX;
}
