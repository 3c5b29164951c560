#pragma once
// Kernels of the momentum oscillators as pure functions over contiguous arrays (the
// items of one period unit in date order): rate of change over a window, the know
// sure thing, the Coppock curve, the true strength index, TRIX, the price momentum
// oscillator and the percentage volume oscillator with its crossing rule.
//
// Every kernel reads `count` inputs and writes `count` outputs; an output without a
// value is kCalcNone. Which inputs are passed over (no value, not counted) is each
// kernel's skip rule. A period below 1 counts as 1. No state between calls; any thread.
#include "CalcNone.h"
#include "EMADifference.h"
#include "MovingAverages.h"
#include <cstddef>

// Rate of change in percent over a window of the last `period` taken inputs, the
// current one included: (x - oldest) / oldest * 100. It thus compares with the input
// period - 1 places back, or with the first taken input while fewer were seen (whose
// own rate is 0). A zero oldest input gives none.
void Calc_RateOfChange(const double* in, size_t count, int period, CalcSkip skip, double* out);

// Know sure thing of the closes (only missing closes are passed over; a close of 0 is
// taken). Rate k (k = 1..4) over `roc[k]`, averaged over the last `sma[k]` taken items;
// line = avg1 + 2 avg2 + 3 avg3 + 4 avg4; signal = mean of the line over the last
// `signal` items. An average takes the rates that are set (none when none is), the
// line is none while any average is, and the signal averages the lines that are set.
struct CalcKSTPeriods
{
    int roc[4] = {10, 15, 20, 30};
    int sma[4] = {10, 10, 10, 15};
    int signal = 9;
};
void Calc_KST(const double* close, size_t count, const CalcKSTPeriods& periods, double* line, double* signal);

// Coppock curve from two rate columns: items where either rate is none are passed over;
// the others join a window of the last `period` items, and
// coppock = mean of rate A over the window + the item's rate B.
void Calc_Coppock(const double* rateA, const double* rateB, size_t count, int period, double* out);

// True strength index (only missing closes are passed over). The first taken item has
// TSI 0 and signal 0; later, with m the change from the previous taken close, and
// h = 2 / (pc1 + 1), g = 2 / (pc2 + 1), s = 2 / (signal + 1):
//   e1 += (m - e1) h; e2 += (e1 - e2) g; a1 += (|m| - a1) h; a2 += (a1 - a2) g;
//   TSI = e2 / a2 * 100 (0 while a2 is 0); signal += (TSI - signal) s.
void Calc_TSI(const double* close, size_t count, int pc1, int pc2, int signalPeriod, double* tsi, double* signal);

// TRIX (closes not above 0 are passed over): three EMA stages with k = 2 / (period + 1),
// all starting at the first close; TRIX = one-step change of stage 3 in percent (0 on
// the first item); signal += (TRIX - signal) * 2 / (signal + 1), from 0. Outputs may be
// null when not wanted.
struct CalcTRIX
{
    double* stage1;
    double* stage2;
    double* stage3;
    double* trix;
    double* signal;
};
void Calc_TRIX(const double* close, size_t count, int period, int signalPeriod, const CalcTRIX& out);

// Price momentum oscillator (closes not above 0 are passed over): one-step rate of
// change, smoothed by 2 / p1, PMO = smoothing of 10 x that by 2 / p2 (no +1 in either),
// signal by 2 / (signal + 1); all 0 on the first item. Outputs may be null.
struct CalcPMO
{
    double* roc;
    double* smoothed;
    double* pmo;
    double* signal;
};
void Calc_PMO(const double* close, size_t count, int p1, int p2, int signalPeriod, const CalcPMO& out);

// Percentage volume oscillator (volumes not above 0 are passed over and not counted).
// The fast EMA is none before the `fast`-th counted volume, the mean of the first `fast`
// volumes at it, then weighs each volume by 2 / (fast + 1); the slow one likewise.
// PVO = (fast - slow) / slow * 100 from the `slow`-th counted volume on (when both
// exist); its signal starts as the first PVO and then weighs it by 2 / (signal + 1).
// Outputs may be null.
struct CalcPVO
{
    double* fast;
    double* slow;
    double* pvo;
    double* signal;
};
void Calc_PVO(const double* volume, size_t count, int fast, int slow, int signalPeriod, const CalcPVO& out);

// Crossings of the PVO rule: with p the previous item and q the item, all four values
// set and the two segments meeting within the step, +1 when line and signal both rise,
// -1 when both fall, else 0. `where` and `at` (may be null) as Calc_Crossovers.
void Calc_PVOCrossings(const double* line, const double* signal, size_t count, int* bos, double* where, double* at);

// Resumable forms of TSI, TRIX, PMO, PVO and the PVO crossings, for a recalculation
// after the inputs changed from item `from` on (the rule of Calc_EMADifferenceResumable:
// outputs before `from` stay, the kernel's state after each item goes to `states`, the
// results are bit for bit those of the whole kernel). `started`: a first item was taken.
struct CalcTSIState
{
    double e1 = 0.0, e2 = 0.0, a1 = 0.0, a2 = 0.0, signal = 0.0, previous = 0.0;
    bool started = false;
};
void Calc_TSIResumable(const double* close, size_t count, int pc1, int pc2, int signalPeriod, size_t from,
                       CalcTSIState* states, double* tsi, double* signal);

struct CalcTRIXState
{
    double stage1 = 0.0, stage2 = 0.0, stage3 = 0.0, signal = 0.0;
    bool started = false;
};
void Calc_TRIXResumable(const double* close, size_t count, int period, int signalPeriod, size_t from,
                        CalcTRIXState* states, const CalcTRIX& out);

struct CalcPMOState
{
    double previous = 0.0, roc = 0.0, smoothed = 0.0, pmo = 0.0, signal = 0.0;
    bool started = false;
};
void Calc_PMOResumable(const double* close, size_t count, int p1, int p2, int signalPeriod, size_t from,
                       CalcPMOState* states, const CalcPMO& out);

struct CalcPVOState
{
    double total[2] = {0.0, 0.0};
    double ema[2] = {kCalcNone, kCalcNone};
    double signal = kCalcNone;
    int counted = 0;
};
void Calc_PVOResumable(const double* volume, size_t count, int fast, int slow, int signalPeriod, size_t from,
                       CalcPVOState* states, const CalcPVO& out);
// Only the codes given so far are state (CalcCrossState's buys and sells).
void Calc_PVOCrossingsResumable(const double* line, const double* signal, size_t count, size_t from,
                                CalcCrossState* states, int* bos, double* where, double* at);

// Resumable forms of the rate of change and the Coppock curve (the same rule). The state
// is the window's: its oldest input's index, the inputs in it and, for Coppock, their sum.
struct CalcWindowState
{
    size_t oldest = 0;
    size_t size = 0;
    double sum = 0.0;
};
void Calc_RateOfChangeResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                                CalcWindowState* states, double* out);
void Calc_CoppockResumable(const double* rateA, const double* rateB, size_t count, int period, size_t from,
                           CalcWindowState* states, double* out);
