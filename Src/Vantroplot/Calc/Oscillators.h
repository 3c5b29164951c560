#pragma once
// Oscillator kernels as pure functions over contiguous arrays: the relative strength
// index with simple means of gains and losses, the stochastic RSI and the stochastic
// position of a value in the window of its latest values.
//
// Every kernel reads `count` inputs (the items of one period unit in date order) and
// writes `count` outputs; an output without a value is kCalcNone. Closes that are not
// above 0 carry no price: they are passed over and get no value. A period below 1
// counts as 1. No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// Above it RS would have no meaning: an average loss below this counts as no loss.
inline constexpr double kCalcRSI_MinLoss = 0.001;
// RS taken when the average loss is below kCalcRSI_MinLoss.
inline constexpr double kCalcRSI_NoLossRS = 1000000.0;

// RSI with simple means. The first valid close only becomes the previous close; every
// later one adds its gain (close above the previous) or loss (below) to a window of at
// most `period` changes; once the window holds `period` changes,
//   RS = |mean gain / mean loss| (kCalcRSI_NoLossRS when the mean loss is below
//   kCalcRSI_MinLoss), RSI = 100 - 100 / (RS + 1).
void Calc_RSI(const double* close, size_t count, int period, double* rsi);
int Calc_RSI_WarmUp(int period);   // valid closes without a value: `period`

// The RSI stage of the stochastic RSI: as Calc_RSI, except that the first valid close
// also enters the window (with no change) and does not become the previous close, so
// the second enters with no change too; a value once the window holds `period` entries.
void Calc_RSIStochStage(const double* close, size_t count, int period, double* rsi);
int Calc_RSIStochStage_WarmUp(int period);   // `period` - 1

// Stochastic position: over the inputs with a value (others are passed over and get
// none), each joins a window of at most `period` of them; with max and min of the
// window, (x - min) / (max - min) when max - min exceeds `minSpread`, else none.
void Calc_WindowStochastic(const double* in, size_t count, int period, double minSpread, double* out);
