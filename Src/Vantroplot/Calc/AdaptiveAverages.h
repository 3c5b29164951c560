#pragma once
// Kernels of the adaptive and multiple moving-average overlays of the price chart, as
// pure functions over the columns of one period unit (items in date order):
// Kaufman's adaptive average, the MESA adaptive average with its following average and
// their crossing codes, the TD moving average I, and the period lists and colours of the
// multiple-average and rainbow overlays (whose averages themselves are the simple and
// seeded exponential kernels of MovingAverages.h, one run per average).
//
// Outputs hold kCalcNone where there is no value; every output has `count` entries and
// must not overlap an input. Periods below 1 count as 1 unless a kernel says otherwise.
// No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// Kaufman's adaptive average. Bars whose close is kCalcNone are passed over (both
// outputs none). Per taken bar the trailing window of the last `erPeriods` closes gives
// r, the close `erPeriods` taken bars back, or 0 while fewer bars were taken (the
// warm-up runs against 0); V = the sum of the absolute changes over the window, the
// oldest against r; ER = |close - r| / V, and 0 when V is 0 (a flat window has no
// direction); SC = (ER (fast - slow) + slow)^2 with fast = 2 / (fastPeriods + 1),
// slow = 2 / (slowPeriods + 1); KAMA = the first taken close, then
// KAMA + SC (close - KAMA). `er` may be null.
void Calc_KAMA(const double* close, size_t count, int erPeriods, int fastPeriods, int slowPeriods, double* kama,
               double* er);

// The MESA adaptive average (Ehlers) of the median price (high + low) / 2 and its
// following average. Bars whose high or low is kCalcNone are passed over (none).
// The first taken bar gives MAMA = FAMA = its median price; the state of the last 7
// taken bars is kept, started as copies of the first bar's. `fastLimit` bounds alpha
// from above (alpha = fastLimit / delta phase, delta phase at least 1), `slowLimit`
// from below.
void Calc_MAMA(const double* high, const double* low, size_t count, double fastLimit, double slowLimit,
               double* mama, double* fama);

// Crossing codes of MAMA against FAMA. An item whose predecessor (the item before it,
// whatever it holds) has no MAMA or FAMA only starts the walk: code 0, age 0. Later
// items: a buy (1) when the last signal was not a buy and MAMA > FAMA, else a sell (-1)
// when it was not a sell and FAMA > MAMA, else 0; `age` counts the items since the
// last signal (0 on the signal's own item, 0 before any signal).
void Calc_MAMASignals(const double* mama, const double* fama, size_t count, int* code, int* age);

// TD moving average I. Bars whose high or low is kCalcNone are passed over. Over the
// last `average` taken bars the sums of lows and highs are kept, always divided by
// `average` (fewer bars still divide by it). A bar whose low is the highest of the
// last `lookBack` lows (a full window: a unit of fewer bars has no values) starts the bullish average for `extend` bars
// (itself included) and ends the bearish one and empties the highs' window; a bar
// whose high is the lowest of the last `lookBack` highs does the opposite. An
// `average` below 1 gives no value anywhere; `lookBack` and `extend` below 1 count as 1.
void Calc_TDMA(const double* high, const double* low, size_t count, int lookBack, int average, int extend,
               double* bullish, double* bearish);

// Periods of a rainbow: from the smaller to the larger of `a` and `b` (each at least 1),
// each next period p + trunc(p * inc + 0.4), at least p + 1.
std::vector<int> Calc_RainbowPeriods(int a, int b, double inc);

// Colour (0x00BBGGRR) of the rainbow average of period `p` whose largest period is
// `hi`: t = p / hi; each byte trunc(last byte * t + first byte * (1 - t)); t at or
// below 0 gives `first`, at or above 1 gives `last`.
uint32_t Calc_RainbowColour(int p, int hi, uint32_t first, uint32_t last);

// Periods of a multiple-average list: repeatedly skip blanks and commas, read a decimal
// integer; the list ends at the end of the text or at the first value below 1 (text
// that is not a number reads as 0). Values above `maxPeriod` are taken as `maxPeriod`.
std::vector<int> Calc_ParsePeriodList(const char16_t* text, size_t length, int maxPeriod);
