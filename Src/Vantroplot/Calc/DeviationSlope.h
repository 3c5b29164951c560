#pragma once
// Kernels of the deviation, regression-slope, Fisher-transform and price-change panes,
// as pure functions over contiguous arrays (the items of one period unit in date
// order): the running deviation (STDEV), the detrended price oscillator (DPO), the
// least-squares slopes (SLOPE), the Fisher transform (EhlerFT), the close-to-close
// changes with their run counts (PBars) and the prices relative to their average (MSA).
//
// No value: kCalcNone, in inputs and outputs. Counts and codes are written as ints.
// Periods below 1 count as 1. No state between calls (per-thread scratch only); any
// thread.
#include "CalcNone.h"
#include <cstddef>

// Running deviation over a window of the last `period` closes above 0: each taken
// close stores its squared deviation from the window's mean at the time it joined
// (`sqDev`, may be null), and the value is the root of the mean of the stored squares
// in the window (not the textbook deviation of the window's closes). A mean square
// that rounding leaves below 0 counts as 0. Closes not above 0 get none.
void Calc_StoredDeviation(const double* close, size_t count, int period, double* out, double* sqDev);

// Detrended price oscillator, stored at an older bar: once the window holds `period`
// closes above 0, its k-th oldest (k = (period + 1) / 2) gets its close minus the
// window's mean. So the first k - 1 and the newest period - k taken bars get none.
// Only the first `usable` closes are read (the bars a replay shows): a bar whose window
// reaches past them gets none, as at the data's end; `out` is written for all `count`.
void Calc_DPO(const double* close, size_t count, size_t usable, int period, double* out);

// Slope of the least-squares line of the closes (above 0) against the dates over a
// window of the last `period` taken bars, from 2 points on. Dates are taken relative to
// the unit's first taken date (the slope is the same; the sums lose less).
void Calc_LinearSlope(const double* date, const double* close, size_t count, int period, double* out);

// Derivative at the current item's date of the least-squares parabola through the
// window (from 3 points on), on dates centred on the current item: the fit's linear
// coefficient, through the normal equations and the Gauss-Jordan inverse (DMatrix).
// None when the inverse reports the normal matrix singular.
void Calc_Poly2Slope(const double* date, const double* close, size_t count, int period, double* out);

// Zero crossings of a line: with p the previous item and p's value set, a crossing
// seen makes the age count on; when q's value is set too, p <= 0 < q is a buy (+1),
// p > 0 >= q a sell (-1), each resetting the age. `bos` gets the codes, `age` the items
// since the last crossing (0 before the first and after an item without a value).
void Calc_ZeroCrossings(const double* line, size_t count, int* bos, int* age);

// Ehlers' Fisher transform of the bar midpoints over the newest `period` taken bars
// (bars with a high or low of none are skipped and get none; the unit's first taken
// bar stands in for the bars before it): value1 = 0.66 ((mid - low) / range - 0.5) +
// 0.67 previous value1 when |range| > 1e-7, else 0, kept within +-0.999 beyond +-0.99;
// fisher = 0.5 ln((1 + value1) / (1 - value1)) + 0.5 previous fisher. The trigger is
// the previous taken bar's fisher (0 at the first).
void Calc_FisherTransform(const double* high, const double* low, size_t count, int period, double* fisher,
                          double* trigger);

// Close-to-close changes: with p the previous item with a close (none is no close),
// change = close - p.close, percent = change / p.close * 100 when p.close is not 0; the
// first close has none. Run count: the distance back to the nearest earlier item whose
// change is a fall at least as deep (for a fall; an item without a change counts as the
// deepest fall) or a rise at least as high (for a rise or 0); 0 when there is none.
void Calc_PriceChanges(const double* close, size_t count, double* change, double* percent, int* runs);

// Prices relative to a simple average of the closes: the first close only starts (it
// is not averaged); every later close joins a window of the last `period` ones and
// average = window sum / window count; each set price (open, high, low, close) minus
// the average. Items without a close get none everywhere.
struct CalcAverageRelative
{
    double* average;
    double* open;
    double* high;
    double* low;
    double* close;
};
void Calc_AverageRelative(const double* open, const double* high, const double* low, const double* close,
                          size_t count, int period, const CalcAverageRelative& out);
