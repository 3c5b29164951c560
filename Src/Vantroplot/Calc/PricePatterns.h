#pragma once
// Kernels of the price-pattern overlays as pure functions over the columns of one period
// unit (items in date order): the parabolic stop-and-reverse, the zig-zag turning points
// and the candlestick reversal codes.
//
// Outputs hold kCalcNone (doubles) or 0 (ints) where there is no value; every output
// entry is written. No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

// Parabolic stop-and-reverse. A bar is usable when its high and low are both above 0;
// others get SAR none and trend 0 and do not break the sequence.
// Start: with the first two usable bars P and Q, the trend is rising when Q's high is at
// or above P's high or Q's low at or below P's low (an outside bar rises, an inside bar
// falls): P's trend 1, EP = P's high, SAR = P's low; else P's trend -1, EP = P's low,
// SAR = P's high. P and Q carry that SAR (their `y` stays none, Q's trend 0); AF = step.
// Each later usable bar R (Q, P the two usable bars before it): the extreme and the
// factor move on the previous bar's extreme (rising: Q's high above EP makes it EP and
// AF = min(max, AF + step)); SAR = Q's SAR + AF (EP - Q's SAR), kept at or below the lows
// of Q and P (rising) or at or above their highs (falling); a low strictly below the SAR
// (rising) or a high strictly above it (falling) reverses: SAR = EP, EP = R's extreme,
// AF = step. R carries the SAR (also as `y`) and the trend after the step.
// Fewer than two usable bars: nothing but none. `y` may be null.
void Calc_SAR(const double* high, const double* low, size_t count, double step, double max, double* sar, int* trend,
              double* y);

// Zig-zag of the closes with the swing fraction `percent` / 100. A close is valid when
// above kCalcNone; others are passed over. The first valid close is the first turning
// point T; the candidate K is the first close that moves at least the fraction from T.
// Then K follows the leg's extreme (up-leg: K above T, a higher close replaces it); a
// close that moves back at least the fraction from K makes K a turning point and itself
// the candidate. The last candidate is a turning point too. `zz` holds the close at a
// turning point, none elsewhere.
void Calc_ZigZag(const double* close, size_t count, double percent, double* zz);

// Reversal pattern codes.
enum CalcReversal : int {
    CalcReversal_None = 0,
    CalcReversal_BullEngulfing = 8,
    CalcReversal_BearEngulfing = 16,
    CalcReversal_DojiGravestone = 32,
    CalcReversal_HangingMan = 64,
    CalcReversal_Hammer = 128,
};

// Outputs of Calc_Reversals; any pointer other than pattern may be null.
struct SCalcReversalsOut
{
    int* pattern = nullptr;
    int* bullish = nullptr;
    double* body = nullptr;
    double* upper = nullptr;
    double* lower = nullptr;
    double* range = nullptr;
};

// Candlestick reversals over a run of bars with all four prices valid (a bar with a
// missing price is a gap the run does not cross). Each valid bar S gets bullish = open <
// close; with the two previous bars R (one back) and P of its run present: body |close -
// open|, range high - low, upper high - max(open, close), lower min(open, close) - low,
// each 0 when below 0.001 in magnitude; then the first that holds of: bull engulfing (R
// bearish, S bullish, S's close above R's open, R's close above S's open) 8; bear
// engulfing (mirror) 16; with a third bar Q in the run and the highs of Q, P, R, S
// rising (each at or above the one before): doji gravestone (lower <= 0.011, body <=
// 0.02, upper >= 0.02) 32, hanging man (body > 0.009, upper < 0.009, lower >= 1.25 body)
// 64; with the highs falling likewise, the hammer shape 128. Thresholds are price units.
void Calc_Reversals(const double* open, const double* high, const double* low, const double* close, size_t count,
                    const SCalcReversalsOut& out);
