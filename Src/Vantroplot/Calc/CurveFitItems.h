#pragma once
// What every curve fit shares: picking a unit's items inside the fit window, and the
// goodness of fit.
//
// Input: one period unit's items as two parallel contiguous arrays, dates (days, on the
// scale of the time axis and of the fit limits) and values, in any order. The caller
// keeps the arrays; nothing here holds on to them.
// Threads: pure functions, callable from any thread.
// No value: kCalcNone (the lowest double). An item whose value is kCalcNone, NaN or
// infinite is left out of every fit, as is an item whose date is not finite.
#include "Calc/CalcNone.h"
#include <cstddef>
#include <vector>

// The fit window: items dated from min(left, right) to max(left, right), both ends
// included. The order of the two limits does not matter.
struct FitWindow
{
    double left = 0.0;
    double right = 0.0;
};

// The items a fit uses, in the input order.
struct FitItems
{
    std::vector<double> x;   // dates
    std::vector<double> y;   // values
};

// The items of [dates, values) inside the window with a usable value; with
// `positiveOnly`, values of 0 or less are left out too (fits through a logarithm).
// A window with a non-finite limit selects nothing.
FitItems SelectFitItems(const double* dates, const double* values, size_t n, FitWindow window,
                        bool positiveOnly);

// 1 - RSS / TSS over n items: RSS = sum (fitted - observed)^2 and TSS = sum (observed -
// mean of observed)^2. 0 when there are no items, when TSS is 0 (all observed values
// equal: the ratio has no meaning) or when the result is not finite.
double FitGoodness(const double* observed, const double* fitted, size_t n);
