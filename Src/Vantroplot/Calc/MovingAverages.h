#pragma once
// Moving averages as pure functions over contiguous arrays.
//
// Every kernel reads `count` inputs and writes `count` outputs (`out` must not
// overlap `in`: the window re-reads its oldest inputs).
// Inputs that are no value by the kernel's skip rule are passed over: they do not
// enter the average and their output is no value (kCalcNone). "Warm-up" is the number
// of leading valid inputs that get no value; each kernel states it as a function.
// No state is kept between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// Which inputs carry no value.
enum class CalcSkip {
    NoValue,       // kCalcNone (calculated values, which may be negative)
    NotPositive,   // anything not above 0 (prices, volumes)
};

// Simple average over a window of at most `period` valid inputs, kept as a running
// sum (both kinds of the price chart's averages, and the SMA signal line). The first
// valid input has no average; from the second on, the average of the window, which
// grows to `period` valid inputs and then slides. A period below 1 counts as 1.
void Calc_SMA(const double* in, size_t count, int period, CalcSkip skip, double* out);
int Calc_SMA_WarmUp(int period);

// Exponential average whose weight starts as a growing mean: the k-th valid input
// (from 1) has weight w = 2 / (min(k, period) + 1), and ema = (1 - w) * previous + w * x
// with previous starting at 0, so the first value is the input itself (the EMA signal
// line, and the averages of the EMA-difference oscillators). A period below 1
// counts as 1.
void Calc_EMA(const double* in, size_t count, int period, CalcSkip skip, double* out);
int Calc_EMA_WarmUp(int period);

// Exponential average of the price chart's EMA overlays, alpha = 2 / (period + 1):
// up to the period-th valid input the growing mean of the valid inputs so far (as the
// simple overlay, the first valid input has none, so both overlays start on the same
// bar); the period-th holds the mean of the first `period` inputs, which seeds the
// recursion ema = ema + alpha * (x - ema) for every later valid input. A period
// below 1 gives no value anywhere (the overlays' stored period is never trusted to be
// sound).
void Calc_EMASeeded(const double* in, size_t count, int period, CalcSkip skip, double* out);
int Calc_EMASeeded_WarmUp(int period);

// Resumable forms of Calc_SMA, Calc_EMA and Calc_EMASeeded, for a recalculation after
// the inputs changed from item `from` on (the kernels are causal: outputs before it stay). Each
// also writes the kernel's state after every item to `states` (`count` entries), and
// starts at item `from` from states[from - 1] (from 0: the empty state), writing
// out[from, count) and states[from, count). Given states left by an earlier call over
// the same inputs before `from`, the outputs are bit for bit those of the whole kernel.
struct CalcSMAState
{
    double sum = 0.0;     // of the inputs in the window
    size_t window = 0;    // valid inputs in it
    size_t oldest = 0;    // index of the oldest of them
};
void Calc_SMAResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                       CalcSMAState* states, double* out);

struct CalcEMASeededState
{
    double sum = 0.0;     // of the valid inputs while the mean grows
    double value = 0.0;   // the average so far
    size_t valid = 0;     // valid inputs so far
};
void Calc_EMASeededResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                             CalcEMASeededState* states, double* out);

struct CalcEMAState
{
    double value = 0.0;   // the average so far
    size_t valid = 0;     // valid inputs so far
};
void Calc_EMAResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from, CalcEMAState* states,
                       double* out);
