/*
 * Derives a stop-and-reverse line, zigzag pivots and candle reversal codes, each in a forward walk
 * that remembers a little about earlier bars. Calc_ZigZag writes pivots back to earlier positions
 * once later closes confirm them, while Calc_Reversals settles each bar when it reaches it.
 * Unusable bars are stepped over by Calc_SAR and Calc_ZigZag, but break the run in Calc_Reversals.
 */
#include "PricePatterns.h"

#include <algorithm>
#include <cmath>

void Calc_SAR(const double* high, const double* low, size_t count, double step, double max, double* sar, int* trend,
              double* y)
{
    for (size_t k = 0; k < count; ++k) {
        sar[k] = kCalcNone;
        trend[k] = 0;
        if (y)
            y[k] = kCalcNone;
    }
    const auto usable = [&](size_t k) { return high[k] > 0.0 && low[k] > 0.0; };
    // p and q become the first two usable bars, `count` meaning not found; k ends just past q,
    // where the main loop goes on.
    size_t p = count, q = count, k = 0;
    for (; k < count && q == count; ++k) {
        if (!usable(k))
            continue;
        if (p == count)
            p = k;
        else
            q = k;
    }
    if (q == count)
        return;

    bool rising = high[q] >= high[p] || low[q] <= low[p];
    double ep = rising ? high[p] : low[p];
    double value = rising ? low[p] : high[p];
    double af = step;
    trend[p] = rising ? 1 : -1;
    // The main loop builds each value on sar[q], so q needs one before the loop starts.
    sar[p] = sar[q] = value;

    for (; k < count; ++k) {
        if (!usable(k))
            continue;
        const double candidate = std::min(max, af + step);
        if (rising) {
            // The extreme is updated from q, so bar k only decides the reversal. With step and af
            // 0.02, max 0.2, sar[q] 10, ep 12 and high[q] 13, ep becomes 13, af 0.04 and the value
            // 10 + 0.04 * 3 = 10.12.
            if (high[q] > ep) {
                ep = high[q];
                af = candidate;
            }
            value = sar[q] + af * (ep - sar[q]);
            value = std::min({value, low[q], low[p]});
            if (low[k] < value) {
                rising = false;
                // On a reversal the line jumps to the extreme of the old leg, and the new leg
                // starts from bar k with the first step; ep must be read before it is replaced.
                value = ep;
                ep = low[k];
                af = step;
            }
        } else {
            if (low[q] < ep) {
                ep = low[q];
                af = candidate;
            }
            value = sar[q] + af * (ep - sar[q]);
            value = std::max({value, high[q], high[p]});
            if (high[k] > value) {
                rising = true;
                value = ep;
                ep = high[k];
                af = step;
            }
        }
        sar[k] = value;
        if (y)
            y[k] = value;
        trend[k] = rising ? 1 : -1;
        p = q;
        q = k;
    }
}

void Calc_ZigZag(const double* close, size_t count, double percent, double* zz)
{
    const double c = percent / 100.0;
    constexpr size_t kEmpty = size_t(-1);
    // t is the last fixed pivot, cand the furthest close of the leg now running.
    size_t t = kEmpty, cand = kEmpty;
    for (size_t k = 0; k < count; ++k) {
        zz[k] = kCalcNone;
        const double x = close[k];
        if (!Calc_Has(x))
            continue;
        if (t == kEmpty) {
            t = k;
            zz[k] = x;
        }
        if (cand == kEmpty) {
            const double d = close[t];
            if (x - d >= d * c || d - x >= d * c)
                cand = k;
            continue;
        }
        const double d = close[cand];
        const bool upLeg = d > close[t];
        // At 5 percent, closes 100, 103, 106, 110, 104 run so: 106 starts an up leg, 110 extends
        // it, and 104 lies 6 back, at least 5.5, so 110 becomes a pivot and 104 the candidate. An
        // equal close keeps the earlier candidate.
        if (upLeg ? x > d : x < d) {
            cand = k;
        } else if (upLeg ? d - x >= d * c : x - d >= d * c) {
            zz[cand] = d;
            t = cand;
            cand = k;
        }
    }
    // The end of the running leg is provisional: closes added later can move it.
    if (cand != kEmpty)
        zz[cand] = close[cand];
}

namespace {

double Dust(double v)
{
    return std::abs(v) < 0.001 ? 0.0 : v;
}

}   // namespace

void Calc_Reversals(const double* open, const double* high, const double* low, const double* close, size_t count,
                    const SCalcReversalsOut& out)
{
    size_t run = 0;   // valid bars just before this one, unbroken
    for (size_t s = 0; s < count; ++s) {
        out.pattern[s] = CalcReversal_None;
        if (out.bullish)
            out.bullish[s] = 0;
        for (double* o : {out.body, out.upper, out.lower, out.range})
            if (o)
                o[s] = kCalcNone;
        if (!Calc_Has(open[s]) || !Calc_Has(high[s]) || !Calc_Has(low[s]) || !Calc_Has(close[s])) {
            run = 0;
            continue;
        }
        const bool bullS = open[s] < close[s];
        if (out.bullish)
            out.bullish[s] = bullS ? 1 : 0;
        // `before` leaves this bar out: the measures and engulfing need two earlier bars, the
        // shapes judged by four highs need three.
        const size_t before = run++;
        if (before < 2)
            continue;

        const double body = Dust(std::abs(close[s] - open[s]));
        const double range = Dust(high[s] - low[s]);
        const double upper = Dust(high[s] - std::max(open[s], close[s]));
        const double lower = Dust(std::min(open[s], close[s]) - low[s]);
        if (out.body)
            out.body[s] = body;
        if (out.upper)
            out.upper[s] = upper;
        if (out.lower)
            out.lower[s] = lower;
        if (out.range)
            out.range[s] = range;

        const size_t r = s - 1, p = s - 2;
        const bool bullR = open[r] < close[r];
        int code = CalcReversal_None;
        // Bodies are compared, not wicks: after a bar from 10 to 9.5, one from 9.4 to 10.2 passes,
        // as 10.2 > 10 and 9.5 > 9.4. A flat bar r passes as not bullish.
        if (!bullR && bullS && close[s] > open[r] && close[r] > open[s]) {
            code = CalcReversal_BullEngulfing;
        } else if (bullR && !bullS && open[r] > close[s] && open[s] > close[r]) {
            code = CalcReversal_BearEngulfing;
        } else if (before >= 3) {
            const size_t q = s - 3;
            const bool rise = high[q] <= high[p] && high[p] <= high[r] && high[r] <= high[s];
            const bool fall = high[q] >= high[p] && high[p] >= high[r] && high[r] >= high[s];
            // These limits are absolute price amounts, not shares of the range.
            const bool hammerShape = body > 0.009 && upper < 0.009 && lower >= 1.25 * body;
            if (lower <= 0.011 && body <= 0.02 && upper >= 0.02 && rise)
                code = CalcReversal_DojiGravestone;
            else if (hammerShape && rise)
                code = CalcReversal_HangingMan;
            else if (hammerShape && fall)
                code = CalcReversal_Hammer;
        }
        out.pattern[s] = code;
    }
}
