#include "Oscillators.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Oscillators_detail {

size_t periodOf(int period)
{
    return size_t(std::max(period, 1));
}

// RSI from the window's sums: 100 - 100 / (RS + 1) with RS = mean gain / mean loss is
// 100 * gains / (gains + losses), one division in place of three.
inline double rsiOf(double sumGain, double sumLoss, double minLossSum)
{
    if (sumLoss < minLossSum)
        return 100.0 - 100.0 / (kCalcRSI_NoLossRS + 1.0);
    return 100.0 * sumGain / (sumGain + sumLoss);
}

// The window of changes as a ring of the last `period` close-to-close changes, with
// running sums of their gains and losses. `firstEnters`: the stochastic stage's rule
// (the first valid close enters the window with no change and does not become the
// previous close, so the second enters with no change too).
// `Keep`: the state after each item is written to `states`, and the loop starts at item
// `from` in the state states[from - 1] (the whole calculation: 0 and the empty state),
// its ring laid out again from the changes the states before it hold, so a resumed
// calculation runs the very operations of the whole one.
// Aligned to a cache line: unaligned, the loop's speed rose and fell two- to threefold
// with the size of unrelated code linked before it.
template <bool Keep>
__attribute__((aligned(64))) void rsiLoop(const double* close, size_t count, size_t period, bool firstEnters,
                                          double* rsi, size_t from, CalcRSIState* states)
{
    std::vector<double> ring(period, 0.0);
    const CalcRSIState s = from > 0 ? states[from - 1] : CalcRSIState{};
    size_t entries = s.entries;                   // changes entered so far
    size_t head = entries % period;               // where the next change goes (the oldest once the ring is full)
    size_t window = std::min(entries, period);    // changes in the window
    double sumGain = s.sumGain, sumLoss = s.sumLoss;
    double previous = s.previous;
    bool havePrevious = s.havePrevious;
    bool firstPending = firstEnters && entries == 0;
    if constexpr (Keep) {
        // The window's changes back into the slots the whole calculation put them in.
        for (size_t j = from, found = 0; found < window && j-- > 0;)
            if (states[j].entries != (j > 0 ? states[j - 1].entries : 0)) {
                ring[(states[j].entries - 1) % period] = states[j].change;
                ++found;
            }
    }
    const double minLossSum = kCalcRSI_MinLoss * double(period);
    double d = s.change;   // the change the item entered (else the last one entered)
    const auto keep = [&](size_t at) {
        if constexpr (Keep)
            states[at] = CalcRSIState{sumGain, sumLoss, previous, d, entries, havePrevious};
    };
    size_t i = from;
    // Until the window is full.
    for (; i < count && window < period; ++i) {
        rsi[i] = kCalcNone;
        const double c = close[i];
        if (!(c > 0.0)) {
            keep(i);
            continue;
        }
        if (!firstEnters && !havePrevious) {   // the first close only becomes the previous
            previous = c;
            havePrevious = true;
            keep(i);
            continue;
        }
        d = havePrevious ? c - previous : 0.0;
        ring[head] = d;
        head = head + 1 == period ? 0 : head + 1;
        sumGain += std::max(d, 0.0);
        sumLoss += std::max(-d, 0.0);
        ++window;
        ++entries;
        if (firstPending) {   // stochastic stage: the first close only fills the window
            firstPending = false;
            keep(i);
            continue;
        }
        previous = c;
        havePrevious = true;
        if (window == period)
            rsi[i] = rsiOf(sumGain, sumLoss, minLossSum);
        keep(i);
    }
    // Each valid close enters and the oldest change leaves.
    for (; i < count; ++i) {
        const double c = close[i];
        if (!(c > 0.0)) {
            rsi[i] = kCalcNone;
            keep(i);
            continue;
        }
        d = havePrevious ? c - previous : 0.0;
        previous = c;
        havePrevious = true;
        const double old = ring[head];
        ring[head] = d;
        head = head + 1 == period ? 0 : head + 1;
        sumGain += std::max(d, 0.0) - std::max(old, 0.0);
        sumLoss += std::max(-d, 0.0) - std::max(-old, 0.0);
        ++entries;
        rsi[i] = rsiOf(sumGain, sumLoss, minLossSum);
        keep(i);
    }
}

// The stochastic position; `Keep` as for rsiLoop, the state of an item being the count
// of valid inputs up to it (the ring holds their latest positions, in the slots the
// count gives).
template <bool Keep>
void windowStochastic(const double* in, size_t count, size_t n, double minSpread, double* out, size_t from,
                      size_t* valids)
{
    // Positions of the latest valid inputs, a ring of at most n.
    std::vector<size_t> ring(n);
    size_t valid = from > 0 ? valids[from - 1] : 0;
    size_t head = valid % n, window = std::min(valid, n);
    if constexpr (Keep) {
        for (size_t j = from, v = valid; v > valid - window && j-- > 0;)
            if (Calc_Has(in[j]))
                ring[(v-- - 1) % n] = j;
    }
    for (size_t i = from; i < count; ++i) {
        out[i] = kCalcNone;
        const double x = in[i];
        if (!Calc_Has(x)) {
            if constexpr (Keep)
                valids[i] = valid;
            continue;
        }
        ring[head] = i;
        head = head + 1 == n ? 0 : head + 1;
        if (window < n)
            ++window;
        ++valid;
        if constexpr (Keep)
            valids[i] = valid;
        double hi = x, lo = x;
        for (size_t k = 0; k < window; ++k) {
            const double v = in[ring[k]];
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        if (std::fabs(hi - lo) > minSpread)
            out[i] = (x - lo) / (hi - lo);
    }
}

}   // namespace Oscillators_detail


void Calc_RSI(const double* close, size_t count, int period, double* rsi)
{
    Oscillators_detail::rsiLoop<false>(close, count, Oscillators_detail::periodOf(period), false, rsi, 0, nullptr);
}

void Calc_RSIResumable(const double* close, size_t count, int period, size_t from, CalcRSIState* states, double* rsi)
{
    Oscillators_detail::rsiLoop<true>(close, count, Oscillators_detail::periodOf(period), false, rsi,
                                      std::min(from, count), states);
}

int Calc_RSI_WarmUp(int period)
{
    return int(Oscillators_detail::periodOf(period));
}

void Calc_RSIStochStage(const double* close, size_t count, int period, double* rsi)
{
    Oscillators_detail::rsiLoop<false>(close, count, Oscillators_detail::periodOf(period), true, rsi, 0, nullptr);
}

void Calc_RSIStochStageResumable(const double* close, size_t count, int period, size_t from, CalcRSIState* states,
                                 double* rsi)
{
    Oscillators_detail::rsiLoop<true>(close, count, Oscillators_detail::periodOf(period), true, rsi,
                                      std::min(from, count), states);
}

int Calc_RSIStochStage_WarmUp(int period)
{
    return int(Oscillators_detail::periodOf(period)) - 1;
}

void Calc_WindowStochastic(const double* in, size_t count, int period, double minSpread, double* out)
{
    Oscillators_detail::windowStochastic<false>(in, count, Oscillators_detail::periodOf(period), minSpread, out, 0,
                                                nullptr);
}

void Calc_WindowStochasticResumable(const double* in, size_t count, int period, double minSpread, size_t from,
                                    size_t* valids, double* out)
{
    Oscillators_detail::windowStochastic<true>(in, count, Oscillators_detail::periodOf(period), minSpread, out,
                                               std::min(from, count), valids);
}
