/*
 * Computes the EMA lines with their difference and signal, the smoothed line and the line-signal
 * crossings, one forward pass over the items each. The EMA and crossing passes are templates: the
 * whole-array entry points start them at item 0 with an empty state, the resumable ones at a later
 * item with the state stored for the item before it. The smoothing pass needs no such state,
 * because its previous output is all it carries forward.
 */
#include "EMADifference.h"

#include <algorithm>

namespace EMADifference_detail {

inline void put(double* out, size_t i, double v)
{
    if (out)
        out[i] = v;
}

}   // namespace EMADifference_detail

namespace EMADifference_detail {

// The loops of the kernels, starting at item `from` in state `s` (the whole kernel: 0
// and the empty state). `Keep`: the state after each item is written to `states`, so a
// resumed run performs the very operations of the whole one.
template <bool Keep>
void emaDifference(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod, bool percent,
                   const CalcEMADiff& out, size_t from, CalcEMADiffState s, CalcEMADiffState* states)
{
    const double n1 = double(std::max(fastPeriod, 1));
    const double n2 = double(std::max(slowPeriod, 1));
    const double a1 = 2.0 / (n1 + 1.0);
    const double a2 = 2.0 / (n2 + 1.0);
    const double a3 = 2.0 / (double(std::max(signalPeriod, 1)) + 1.0);
    double fast = s.fast, slow = s.slow, signal = s.signal;
    double i = s.counted;
    for (size_t k = from; k < count; ++k) {
        const double c = close[k];
        // The negated test also passes over a NaN close, which would otherwise stay in the
        // averages from then on.
        if (!(c > 0.0)) {
            for (double* o : {out.fast, out.slow, out.line, out.signal})
                put(o, k, kCalcNone);
            // A passed-over close stores the unchanged state, so a later run can resume directly
            // behind it.
            if constexpr (Keep)
                states[k] = CalcEMADiffState{fast, slow, signal, i};
            continue;
        }
        i += 1.0;
        const double h = 2.0 / (i + 1.0);
        // At i = n1 the ramp weight h equals a1, so the change to the fixed weight makes no jump.
        // With closes 10 and 13 and a period of at least 2, the second step has h = 2/3 and gives
        // 10/3 + 26/3 = 12.
        fast = i == 1.0 ? c : i <= n1 ? fast * (1.0 - h) + c * h : fast * (1.0 - a1) + c * a1;
        slow = i == 1.0 ? c : i <= n2 ? slow * (1.0 - h) + c * h : slow * (1.0 - a2) + c * a2;
        const double value = percent ? (fast - slow) / slow * 100.0 : fast - slow;
        // The signal is updated during the warm-up too, although it is not shown there, so its
        // ramp follows the same count i as the averages.
        signal = i <= n2 ? signal * (1.0 - h) + value * h : signal * (1.0 - a3) + value * a3;
        put(out.fast, k, fast);
        put(out.slow, k, slow);
        const bool alike = i <= std::min(n1, n2);
        put(out.line, k, alike ? kCalcNone : value);
        put(out.signal, k, alike ? kCalcNone : signal);
        if constexpr (Keep)
            states[k] = CalcEMADiffState{fast, slow, signal, i};
    }
}

// `seen` and `age` carry the running count, while out.age is only what an item shows. `bos` and
// `age` are written without a null test, unlike `where` and `at`.
template <bool Keep>
void crossovers(const double* line, const double* signal, size_t count, bool countAge, const CalcCrossings& out,
                size_t from, CalcCrossState s, CalcCrossState* states)
{
    bool seen = s.seen;
    int age = s.age;
    size_t buys = s.buys, sells = s.sells;
    const auto keep = [&](size_t at) {
        if constexpr (Keep)
            states[at] = CalcCrossState{age, seen, buys, sells};
    };
    for (size_t q = from; q < count; ++q) {
        out.bos[q] = 0;
        out.age[q] = 0;
        put(out.where, q, kCalcNone);
        put(out.at, q, kCalcNone);
        if (q == 0) {
            keep(q);
            continue;
        }
        const size_t p = q - 1;
        // Without both previous values the item shows age 0, but the running age is neither
        // advanced nor cleared and counts on at a later item.
        if (!Calc_Has(line[p]) || !Calc_Has(signal[p])) {
            keep(q);
            continue;
        }
        if (seen)
            ++age;
        if (Calc_Has(line[q]) && Calc_Has(signal[q])) {
            const bool buy = line[p] < signal[p] && line[q] > signal[q];
            const bool sell = line[p] > signal[p] && signal[q] > line[q];
            // Both segments are straight over the step, so line[p] + l t = signal[p] + m t gives
            // t. For a line from 1 to 3 and a signal staying at 2, t = (2 - 1) / (2 - 0) = 0.5 and
            // the meeting value is 2. Testing l != m first keeps the divisor from being 0.
            const double l = line[q] - line[p];
            const double m = signal[q] - signal[p];
            if ((buy || sell) && l != m) {
                const double t = (signal[p] - line[p]) / (l - m);
                if (t >= 0.0 && t <= 1.0) {
                    out.bos[q] = buy ? 1 : -1;
                    ++(buy ? buys : sells);
                    age = 0;
                    seen = true;
                    put(out.where, q, t);
                    put(out.at, q, line[p] + l * t);
                }
            }
        }
        out.age[q] = countAge ? age : 0;
        keep(q);
    }
}

}   // namespace EMADifference_detail

void Calc_EMADifference(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod,
                        bool percent, const CalcEMADiff& out)
{
    EMADifference_detail::emaDifference<false>(close, count, fastPeriod, slowPeriod, signalPeriod, percent, out, 0, {},
                                               nullptr);
}

void Calc_EMADifferenceResumable(const double* close, size_t count, int fastPeriod, int slowPeriod, int signalPeriod,
                                 bool percent, size_t from, CalcEMADiffState* states, const CalcEMADiff& out)
{
    from = std::min(from, count);
    // With `from` equal to `count` nothing is recalculated, and with `from` 0 no stored state is
    // read.
    const CalcEMADiffState s = from > 0 ? states[from - 1] : CalcEMADiffState{};
    EMADifference_detail::emaDifference<true>(close, count, fastPeriod, slowPeriod, signalPeriod, percent, out, from, s,
                                              states);
}

void Calc_SmoothedLine(const double* line, const double* signal, size_t count, double alpha, double* smoothed)
{
    Calc_SmoothedLineFrom(line, signal, count, alpha, 0, smoothed);
}

void Calc_SmoothedLineFrom(const double* line, const double* signal, size_t count, double alpha, size_t from,
                           double* smoothed)
{
    for (size_t k = from; k < count; ++k) {
        // An item after a gap restarts from its own line value. Otherwise, with alpha 0.5, a line
        // of 4 after a smoothed 2 gives 3.
        if (k == 0 || !Calc_Has(line[k - 1]) || !Calc_Has(signal[k - 1]))
            smoothed[k] = line[k];
        else if (Calc_Has(smoothed[k - 1]) && Calc_Has(line[k]))
            smoothed[k] = line[k] * alpha + smoothed[k - 1] * (1.0 - alpha);
        else
            smoothed[k] = kCalcNone;
    }
}

void Calc_Crossovers(const double* line, const double* signal, size_t count, bool countAge, const CalcCrossings& out)
{
    EMADifference_detail::crossovers<false>(line, signal, count, countAge, out, 0, {}, nullptr);
}

void Calc_CrossoversResumable(const double* line, const double* signal, size_t count, bool countAge, size_t from,
                              CalcCrossState* states, const CalcCrossings& out)
{
    from = std::min(from, count);
    // The first resumed step still reads line and signal at from - 1, so these must be in place
    // along with the state.
    const CalcCrossState s = from > 0 ? states[from - 1] : CalcCrossState{};
    EMADifference_detail::crossovers<true>(line, signal, count, countAge, out, from, s, states);
}
