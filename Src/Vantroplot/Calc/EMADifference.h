#pragma once
// Kernels of the EMA-difference oscillators (MACD, PPO) and the crossings of a line
// with its signal line, as pure functions over contiguous arrays (the items of one
// period unit in date order). No value: kCalcNone. No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// MACD and PPO of the closes. Closes not above 0 are passed over (not counted, no
// values). For the i-th counted close (from 1) h = 2 / (i + 1): the fast EMA is the
// close at i = 1, then weighs the close by h up to i = fast period and by 2 / (fast + 1)
// after; the slow EMA likewise with the slow period. line = fast - slow (percent:
// (fast - slow) / slow * 100). The signal starts at 0 and weighs the line by h up to
// i = slow period (not the signal period), by 2 / (signal + 1) after. Periods below 1
// count as 1. While i is at most the smaller period both EMAs weigh the closes alike,
// so the line is 0 by construction: line and signal are none there (the EMAs are
// not), so that a warm-up is never shown as a flat 0 (with the default periods the
// first 12 counted closes give no line and no signal; a reading that starts both at 0
// there gives the same values afterwards). Each output may be null when not wanted.
struct CalcEMADiff
{
    double* fast;
    double* slow;
    double* line;
    double* signal;
};
void Calc_EMADifference(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod,
                        bool percent, const CalcEMADiff& out);

// The line smoothed against its previous item: with p the previous item, the line
// itself when there is no p or p lacks line or signal; else line * alpha + p's smoothed
// * (1 - alpha) when p's smoothed has a value, none otherwise.
// Because the warm-up has no line (above), the smoothing starts from the first real
// line value instead of from a run of zeros: its first value is the line itself, not
// line * alpha (twice as large at the default alpha 0.5), and the difference to a
// zero-started smoothing shrinks by (1 - alpha) per item (halves at 0.5).
void Calc_SmoothedLine(const double* line, const double* signal, size_t count, double alpha, double* smoothed);

// Crossings of a line with its signal line. With p the previous item and q the item,
// counted when p has both values: buy (+1) when p.line < p.signal and q.line > q.signal,
// sell (-1) when p.line > p.signal and q.signal > q.line, and only when the two segments
// meet within the step (equal slopes never do). `bos` gets +1, -1 or 0; `age` the items
// since the last crossing (counting the steps from an item with both values; 0 before
// the first), or 0 throughout without `countAge`; `where` (when not null) the step's
// fraction at the meeting point and `at` the value there, kCalcNone without a crossing.
struct CalcCrossings
{
    int* bos;
    int* age;
    double* where;
    double* at;
};
void Calc_Crossovers(const double* line, const double* signal, size_t count, bool countAge, const CalcCrossings& out);

// Resumable forms, for a recalculation after the inputs changed from item `from` on
// (the kernels are causal: outputs before it stay). Each writes out[from, count) and,
// where the kernel has state its outputs do not hold, that state after every item to
// `states` (`count` entries), starting from states[from - 1] (from 0: the empty state).
// Given the outputs and states an earlier call left for the same inputs before `from`,
// the results are bit for bit those of the whole kernel.
struct CalcEMADiffState
{
    double fast = 0.0;
    double slow = 0.0;
    double signal = 0.0;
    double counted = 0.0;   // closes counted so far
};
void Calc_EMADifferenceResumable(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod,
                                 bool percent, size_t from, CalcEMADiffState* states, const CalcEMADiff& out);
// Reads the outputs of item from - 1 (no state of its own).
void Calc_SmoothedLineFrom(const double* line, const double* signal, size_t count, double alpha, size_t from,
                           double* smoothed);
// The crossings' state, with the buy (+1) and sell (-1) codes given so far: a resumed
// caller keeps that many of the signals it made of them.
struct CalcCrossState
{
    int age = 0;
    bool seen = false;
    size_t buys = 0;
    size_t sells = 0;
};
void Calc_CrossoversResumable(const double* line, const double* signal, size_t count, bool countAge, size_t from,
                              CalcCrossState* states, const CalcCrossings& out);
