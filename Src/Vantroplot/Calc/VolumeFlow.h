#pragma once
// Kernels of the volume-weighted oscillators and of the Aroon positions, as pure
// functions over contiguous arrays (the items of one period unit in date order).
//
// Each kernel reads `count` inputs per column and writes `count` outputs; an output
// without a value is kCalcNone. A price or volume without a value is kCalcNone (never
// above 0). Periods below 1 count as 1. No state between calls; any thread (each
// thread keeps its own scratch, grown to the largest count seen).
#include "CalcNone.h"
#include <cstddef>

// Where the close lies in the bar's range: ((close - low) - (high - close)) / (high -
// low), 0 when |high - low| is 0.0001 or less.
double Calc_FlowMultiplier(double high, double low, double close);

// Chaikin oscillator over the accumulation/distribution line. Bars with a missing
// high, low or close are passed over (ADL 0, no oscillator); a missing volume carries
// no flow. ADL = previous taken ADL + volume * multiplier; from the second taken bar on
// osc = mean ADL of the last `slow` taken bars - mean of the last `fast` (simple means).
void Calc_Chaikin(const double* high, const double* low, const double* close, const double* volume, size_t count,
                  int fast, int slow, double* adl, double* osc);

// Chaikin money flow. Bars with a missing high, low or close are passed over (no
// values); MFV = volume * multiplier (a missing volume counts 0); over the window of
// the last `period` taken bars CMF = sum MFV / sum volume while the volume sum is
// above 0.
void Calc_CMF(const double* high, const double* low, const double* close, const double* volume, size_t count,
              int period, double* mfv, double* cmf);

// Money flow index. Bars whose high, low, close or volume is not above 0 are passed
// over. TP = (low + high + close) / 3; against the previous taken bar TP * volume is a
// positive flow when TP rose, a negative flow when it fell. P and Q: the flows of the
// last `period` taken bars; ratio = P / Q when Q > 0.001, else 1000000;
// MFI = 100 - 100 / (ratio + 1).
inline constexpr double kCalcMFI_MinFlow = 0.001;
inline constexpr double kCalcMFI_NoFlowRatio = 1000000.0;
void Calc_MFI(const double* high, const double* low, const double* close, const double* volume, size_t count,
              int period, double* mfi);

// On-balance volume. Bars with close not above 0 or a volume that is missing or
// negative are passed over (no values). The first taken bar has OBV 0 and no calc
// value; each later one adds its volume when the close rose against the previous taken
// close, subtracts it when it fell, keeps the OBV when equal; its calc value is the OBV.
void Calc_OBV(const double* close, const double* volume, size_t count, double* obv, double* calc);

// Force index. Bars with close or volume not above 0 are passed over. The first taken
// bar has force 0 and EFI 0; later, force = (close - previous close) * volume and
// EFI = previous force + a * (force - previous force) with a = 2 / (period + 2) (the
// previous bar's raw force, not its smoothed value).
void Calc_EFI(const double* close, const double* volume, size_t count, int period, double* force, double* efi);

// Aroon. Bars with close not above 0 are passed over. Each taken bar joins a window of
// the last `period` taken bars; from the second taken bar on, with n the window's
// count and positions 1 (oldest) .. n (newest): up = position of the highest high / n
// * 100, down = position of the lowest low / n * 100 (of equal extremes the oldest
// wins; missing highs and lows are left out, none when none is left), osc = up - down.
void Calc_Aroon(const double* high, const double* low, const double* close, size_t count, int period, double* up,
                double* down, double* osc);

// Change of the short positions: over the bars with close above 0 and shorts set, the
// shorts minus the previous such bar's (0 for the first); 0 for every other bar.
void Calc_ShortsDelta(const double* close, const double* shorts, size_t count, double* delta);

// Lowest and highest value of the items dated xmin .. xmax (date and value present), as
// a walk over the items from the first gives them, after every item: running[i] holds
// them over items 0 .. i (lo DBL_MAX, hi kCalcNone while none qualified). The walk
// starts at item `from` from running[from - 1] (from 0: none so far) and writes
// running[from, count): after a change of the values from `from` on, with the same
// dates and bounds, the result is bit for bit that of a walk over every item.
struct CalcRunningRange
{
    double lo;
    double hi;
};
void Calc_RunningRange(const double* dates, const double* values, size_t count, double xmin, double xmax, size_t from,
                       CalcRunningRange* running);
