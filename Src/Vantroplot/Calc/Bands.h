#pragma once
// Kernels of the band and channel overlays of the price chart, as pure functions over
// the columns of one period unit (items in date order):
// - the window mean and population deviation of the closes and the bands around it,
// - the fixed-divisor (Wilder) average used by the channel and stop overlays,
// - the channel of an average of the closes and a multiple of the average true range,
// - the stop lines a multiple of the average true range from the window's extremes,
// - the five lines of the cloud overlay.
// Window extremes and the true range are the kernels of TrendRange.h.
//
// Outputs hold kCalcNone where there is no value. A period below 1 counts as 1 unless
// a kernel says otherwise. No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// Mean and population deviation of a trailing window of up to `period` closes above 0
// (closes not above 0 are passed over: no window, no value). The mean is the running
// sum over the window's count (1, 2, ... up to `period`); the deviation is
// sqrt(sum (close - mean)^2 / count) with the mean of the same bar. `deviation` may be
// null.
void Calc_WindowMeanDeviation(const double* close, size_t count, int period, double* mean, double* deviation);

// Bands `k` deviations above and below the window mean (Calc_WindowMeanDeviation); the
// first bar taken already has bands (deviation 0).
void Calc_Bollinger(const double* close, size_t count, int period, double k, double* upper, double* middle,
                    double* lower);

// Average with a fixed divisor: the first valid input is its own average, each later
// valid input gives ((period - 1) * previous + input) / period. Inputs of no value are
// passed over and get none.
void Calc_WilderAverage(const double* in, size_t count, int period, double* out);

// Outputs of Calc_Keltner; ema and atr may be null.
struct SCalcKeltnerOut
{
    double* ema = nullptr;
    double* atr = nullptr;
    double* upper = nullptr;
    double* lower = nullptr;
};

// Channel `k` average true ranges around an exponential average of the closes. Bars
// whose close is none are passed over (no value, not the previous bar). The average is
// none up to the `emaPeriod`-th bar taken, which holds the mean of the first
// `emaPeriod` closes, then alpha = 2 / (emaPeriod + 1) (a period below 1 never seeds:
// no channel at all). The true range is against the previous bar taken; the average
// true range is Calc_WilderAverage of it over `atrPeriod` (seeded by the first true
// range). Upper and lower = ema +/- k * atr where the ema has a value.
void Calc_Keltner(const double* high, const double* low, const double* close, size_t count, int emaPeriod,
                  int atrPeriod, double k, const SCalcKeltnerOut& out);

// True range of every bar against the bar before it in the unit (when that close is
// valid), Calc_TrueRange; every bar has one.
void Calc_UnitTrueRange(const double* high, const double* low, const double* close, size_t count, double* tr);

// A stop line: the average true range (Calc_WilderAverage of `tr` over `period`, below
// 1 counting as 1) and, where the trailing window of the latest `period` bars holds a
// valid extreme, the lowest low + mult * atr (`shortStop`) or the highest high -
// mult * atr (long). `extreme` is the low column for a short stop, the high column for
// a long one. `atr` may be null.
void Calc_ChandelierStop(const double* extreme, const double* tr, size_t count, int period, double mult,
                         bool shortStop, double* atr, double* stop);

// Periods and outputs of Calc_Ichimoku.
struct SCalcIchimokuPeriods
{
    int tenkan = 9;
    int kijun = 26;
    int senkou = 52;
    int chikou = 26;
};
struct SCalcIchimokuOut
{
    double* tenkan;
    double* kijun;
    double* chikou;
    double* senkouA;
    double* senkouB;
};

// The cloud lines over the bars whose close is above 0 (others get none and join no
// window). Tenkan, Kijun and Senkou B are the midpoints of trailing windows of their
// periods: (highest valid high + lowest valid low) / 2, the one that exists when only
// one does, none when neither does. Senkou A = (Tenkan + Kijun) / 2 when both exist.
// Chikou of a bar = the close of the bar taken `chikou` - 1 bars later (none for the
// last ones). Periods below 1 count as 1.
void Calc_Ichimoku(const double* high, const double* low, const double* close, size_t count,
                   const SCalcIchimokuPeriods& periods, const SCalcIchimokuOut& out);
// The Chikou line of Calc_Ichimoku alone. Over the first n bars it holds what those bars
// tell: a bar whose close `period` - 1 bars on lies beyond them gets none.
void Calc_IchimokuChikou(const double* close, size_t count, int period, double* chikou);
