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

// Resumable forms of Calc_RSI, Calc_RSIStochStage and Calc_WindowStochastic, for a
// recalculation after the inputs changed from item `from` on (the kernels are causal:
// outputs before it stay). Each also writes its state after every item (`count`
// entries) and starts at item `from` from the state after item from - 1 (from 0: the
// empty state), writing the outputs and states of [from, count). Given states left by
// an earlier call with the same period over the same inputs before `from`, the outputs
// are bit for bit those of the whole kernel. The window's changes are not kept whole
// per item: each item keeps the change it entered, and a resumption lays the window out
// again from the items before `from` (a walk over the window, not over the unit).
struct CalcRSIState
{
    double sumGain = 0.0;   // of the changes in the window
    double sumLoss = 0.0;
    double previous = 0.0;  // the close the next change is taken from
    double change = 0.0;    // the change this item entered (else the last one entered)
    size_t entries = 0;     // changes entered so far (this item entered one when it moved)
    bool havePrevious = false;
};
void Calc_RSIResumable(const double* close, size_t count, int period, size_t from, CalcRSIState* states, double* rsi);
void Calc_RSIStochStageResumable(const double* close, size_t count, int period, size_t from, CalcRSIState* states,
                                 double* rsi);
// The state of an item: the count of inputs with a value up to and including it.
void Calc_WindowStochasticResumable(const double* in, size_t count, int period, double minSpread, size_t from,
                                    size_t* valids, double* out);
