#pragma once
// Kernels of the trend, volatility and range oscillators as pure functions over the
// high, low and close columns of one period unit (items in date order): the true range
// and its growing-divisor average, the directional indices, the vortex indices, the
// stochastic and Williams positions in the window's range, the stochastic smoothing
// forms and the commodity channel index.
//
// Shared rules:
// - A bar is taken when its close is above 0; others are passed over everywhere (no
//   window, not the previous bar) and get no value in any output.
// - High and low are valid when above kCalcNone; a missing one is left out of the
//   formulas that need it, as each kernel says.
// - Trailing window: each taken bar is appended; while it holds more than `period`
//   bars, the oldest leaves. A period below 1 counts as 1.
// - "Run start" rule of the range kernels: a bar that makes its window 1 long (the
//   first taken bar of the unit) gets no value.
// - A zero divisor gives no value, never a non-finite number.
// Outputs hold kCalcNone where there is no value. No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// True range of a bar against the previous taken bar: high - low when both are valid,
// else 0; widened to |high - prev close| (valid high) and |low - prev close| (valid
// low) when the previous close is valid. `prevClose` kCalcNone: no previous bar.
double Calc_TrueRange(double high, double low, double prevClose);

// Which bars a window kernel takes (the others get none and join no window).
enum class CalcTake {
    CloseAbove0,   // the close is above 0
    HighAndLow,    // high and low are both valid
    Every,         // every bar
};

// Highest valid high and lowest valid low of a trailing window of the latest `period`
// taken bars, the bar itself included (fewer while the window fills). An extreme is none
// while the window holds no valid value of its column. Either output may be null.
void Calc_WindowExtremes(const double* high, const double* low, const double* close, size_t count, int period,
                         CalcTake take, double* highest, double* lowest);

// Average true range with a divisor that grows with the window: the first taken bar's
// ATR is its true range, later ones ((n - 1) prev ATR + TR) / n with n the window
// count (up to `period`). `tr` may be null.
void Calc_ATR(const double* high, const double* low, const double* close, size_t count, int period, double* tr,
              double* atr);

// Outputs of Calc_ADX; any pointer other than adx may be null.
struct SCalcADXOut
{
    double* tr = nullptr;
    double* atr = nullptr;
    double* dmPlus = nullptr;
    double* dmMinus = nullptr;
    double* diPlus = nullptr;
    double* diMinus = nullptr;
    double* adx = nullptr;
};

// Average directional index from the means of the directional indices. Per taken bar:
// TR and ATR as Calc_ATR; DM+ = max(0, high - prev high), DM- = max(0, prev low - low)
// (0 on the first bar and when a high, or a low, of the pair is missing; both may be
// positive); DI± = (sum DM± over the window / n) / ATR * 100, none when ATR is 0;
// p, m = means of the valid DI+ and DI- over the window; ADX = |p - m| / (p + m) * 100
// when p + m > 0.01, else none.
void Calc_ADX(const double* high, const double* low, const double* close, size_t count, int period,
              const SCalcADXOut& out);

// Outputs of Calc_Vortex; any pointer other than viPlus and viMinus may be null.
struct SCalcVortexOut
{
    double* tr = nullptr;
    double* vmPlus = nullptr;
    double* vmMinus = nullptr;
    double* viPlus = nullptr;
    double* viMinus = nullptr;
};

// Vortex indices: the first taken bar only becomes the previous bar. VM+ = |high -
// prev low| (both valid, else the bar joins no VM+ window), VM- = |low - prev high|
// likewise; TR = high - low (none when either is missing) widened by the distances of
// high and low from the previous close; a missing TR joins no window. Each of the
// three has its own window of `period` entries; VI± = sum VM± / sum TR, none while the
// TR sum is 0.
void Calc_Vortex(const double* high, const double* low, const double* close, size_t count, int period,
                 const SCalcVortexOut& out);

// Stochastic %K: (close - lowest low) / (highest high - lowest low) * 100 over the
// window of `period` taken bars (valid highs and lows only), run start rule; none when
// no high or low is valid or the highest equals the lowest.
void Calc_StochasticK(const double* high, const double* low, const double* close, size_t count, int period,
                      double* rawK);

// Williams %R: (highest high - close) / (highest high - lowest low) * -100, windows and
// rules as Calc_StochasticK.
void Calc_WilliamsR(const double* high, const double* low, const double* close, size_t count, int period,
                    double* wmr);

// Smoothing forms of the stochastic oscillator.
enum class CalcStochForm {
    Fast = 1,   // %K = raw %K; %D = mean of raw %K over `periodD`
    Full = 2,   // %K = mean of raw %K over `periodX`; %D = mean of %K over `periodX`
    Slow = 3,   // %K = mean of raw %K over 3; %D = mean of %K over `periodD` of the
                // window's bars whose raw %K is valid
};

// One smoothing form over the raw %K of Calc_StochasticK. Taken bars as above; %K
// starts as the raw %K. Every mean takes the valid values only and writes nothing when
// none is; every window follows the run start rule, and a bar stopped by the first
// window does not enter the second.
void Calc_StochasticSmooth(const double* rawK, const double* close, size_t count, CalcStochForm form, int periodD,
                           int periodX, double* k, double* d);

// Commodity channel index: TP = (low + high + close) / 3 when all are valid, else none
// (the bar still joins the window); run start rule; over the window's valid TPs, the
// mean and the mean deviation from it; CCI = (TP - mean) / deviation / 0.015, none when
// the bar's TP is none or the deviation is 0. `tp` may be null.
inline constexpr double kCalcCCI_Constant = 0.015;
void Calc_CCI(const double* high, const double* low, const double* close, size_t count, int period, double* tp,
              double* cci);
