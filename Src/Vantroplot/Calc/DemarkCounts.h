#pragma once
// Kernels of the TD sequential overlay and of the pivot-point overlay, as pure
// functions over the columns of one period unit (items in date order).
//
// TD tags are 16-bit characters, 0 for no tag. Counts use the tag alphabet
// "0123456789ABCDEFGHIJ" (the k-th counted bar gets the character at index k); a count
// past its end gets no character. Setup tags add 'O' (first bar of a completed setup),
// 'C' (its completing bar, or the last bar of a setup still running at the end) and
// 'B' (first bar of that running setup); countdown and combo tags add '+' (a bar of a
// running sequence that does not count).
//
// Bars whose close is kCalcNone are passed over by every pass: no tag, not counted, not
// compared, and they do not break a run. "The close k bars back" is the close of the
// k-th earlier bar of the same look-back list, or of the oldest one there is while
// the list holds fewer (the bar itself when it holds none).
//
// No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>
#include <cstdint>

inline constexpr char16_t kTDAlphabet[] = u"0123456789ABCDEFGHIJ";
inline constexpr unsigned kTDAlphabetSize = 20;
// Longest sequence whose counts all have a character.
inline constexpr unsigned kTDMaxPeriod = kTDAlphabetSize - 1;

// Setup: a buy setup counts bars whose close lies below the close `lookBack` bars back,
// a sell setup bars whose close lies above it; a bar that does not count ends that
// side's run. The `length`-th counted bar (at least the second) completes the setup:
// its first bar gets 'O', the completing bar 'C', and both sides start again.
void Calc_TDSetup(const double* close, size_t count, unsigned lookBack, unsigned length, char16_t* buySetup,
                  char16_t* sellSetup);

// Countdown after the setups (tags from Calc_TDSetup). A setup's first bar ('O') anchors
// its side (reference close, count 0) and disarms the other side's countdown; its
// completing bar ('C') arms its own. An armed buy countdown counts closes below the
// close `lookBack` bars back of its list, marks '+' on others and is cancelled by a
// close above the reference; an armed sell countdown counts closes above it and marks
// '+' on other closes at or above the reference (it is never cancelled by price). The
// `length`-th count ends the countdown. Bars of an anchored side that is not armed
// enter its list; the lists are kept across countdowns. A side armed before any first
// bar set its reference (a setup still building at the last bar) has nothing to hold a
// close against: a bar that does not count is neither '+' nor a cancel there.
void Calc_TDCountdown(const double* close, const char16_t* buySetup, const char16_t* sellSetup, size_t count,
                      unsigned lookBack, unsigned length, char16_t* buyCountdown, char16_t* sellCountdown);

// Combo: runs from the first bar ('O') of each completed setup, that bar included, with
// the same counting and '+' rules as the countdown (a buy combo ends without a tag on a
// close above its reference; the `length`-th count ends it). Only active sides keep
// lists.
void Calc_TDCombo(const double* close, const char16_t* buySetup, const char16_t* sellSetup, size_t count,
                  unsigned lookBack, unsigned length, char16_t* buyCombo, char16_t* sellCombo);

// Pivot methods (bits of the overlay's calculation style).
enum : int {
    PivotMethod_Standard = 2,
    PivotMethod_Fibonacci = 4,
    PivotMethod_Demark = 8,
};

// The levels of one period bar; a level the method does not produce is 0.
struct SPivotLevels
{
    double r3 = 0.0, r2 = 0.0, r1 = 0.0, p = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
};

// Standard: P = (H + L + C) / 3, R1 = 2P - L, S1 = 2P - H, R2/S2 = P -+ (H - L).
// Fibonacci: R/S = P +- 0.382, 0.618, 1.0 times (H - L). Demark: X = H + 2L + C
// (O > C), 2H + L + C (C > O), H + L + 2C (equal); P = X / 4, R1 = X / 2 - L,
// S1 = X / 2 - H. Any other method: all 0.
SPivotLevels Calc_PivotLevels(int method, double open, double high, double low, double close);

// The unit (1 yearly .. 5 daily) whose bars give the pivots shown over `unit`: yearly
// over quarterly and monthly bars, quarterly over weekly, monthly over daily; 0 (none)
// for yearly bars and any other code.
int Calc_PivotLevelOfUnit(int unit);
