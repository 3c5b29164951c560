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
// Aligned to a cache line: unaligned, the loop's speed rose and fell two- to threefold
// with the size of unrelated code linked before it.
__attribute__((aligned(64))) void rsiLoop(const double* close, size_t count, size_t period, bool firstEnters, double* rsi)
{
    std::vector<double> ring(period, 0.0);
    size_t head = 0;     // where the next change goes (the oldest once the ring is full)
    size_t window = 0;   // changes in the window
    double sumGain = 0.0, sumLoss = 0.0;
    double previous = 0.0;
    bool havePrevious = false;
    bool firstPending = firstEnters;
    const double minLossSum = kCalcRSI_MinLoss * double(period);
    size_t i = 0;
    // Until the window is full.
    for (; i < count && window < period; ++i) {
        rsi[i] = kCalcNone;
        const double c = close[i];
        if (!(c > 0.0))
            continue;
        if (!firstEnters && !havePrevious) {   // the first close only becomes the previous
            previous = c;
            havePrevious = true;
            continue;
        }
        const double d = havePrevious ? c - previous : 0.0;
        ring[head] = d;
        head = head + 1 == period ? 0 : head + 1;
        sumGain += std::max(d, 0.0);
        sumLoss += std::max(-d, 0.0);
        ++window;
        if (firstPending) {   // stochastic stage: the first close only fills the window
            firstPending = false;
            continue;
        }
        previous = c;
        havePrevious = true;
        if (window == period)
            rsi[i] = rsiOf(sumGain, sumLoss, minLossSum);
    }
    // Each valid close enters and the oldest change leaves.
    for (; i < count; ++i) {
        const double c = close[i];
        if (!(c > 0.0)) {
            rsi[i] = kCalcNone;
            continue;
        }
        const double d = havePrevious ? c - previous : 0.0;
        previous = c;
        havePrevious = true;
        const double old = ring[head];
        ring[head] = d;
        head = head + 1 == period ? 0 : head + 1;
        sumGain += std::max(d, 0.0) - std::max(old, 0.0);
        sumLoss += std::max(-d, 0.0) - std::max(-old, 0.0);
        rsi[i] = rsiOf(sumGain, sumLoss, minLossSum);
    }
}

}   // namespace Oscillators_detail


void Calc_RSI(const double* close, size_t count, int period, double* rsi)
{
    Oscillators_detail::rsiLoop(close, count, Oscillators_detail::periodOf(period), false, rsi);
}

int Calc_RSI_WarmUp(int period)
{
    return int(Oscillators_detail::periodOf(period));
}

void Calc_RSIStochStage(const double* close, size_t count, int period, double* rsi)
{
    Oscillators_detail::rsiLoop(close, count, Oscillators_detail::periodOf(period), true, rsi);
}

int Calc_RSIStochStage_WarmUp(int period)
{
    return int(Oscillators_detail::periodOf(period)) - 1;
}

void Calc_WindowStochastic(const double* in, size_t count, int period, double minSpread, double* out)
{
    const size_t n = Oscillators_detail::periodOf(period);
    // Positions of the latest valid inputs, a ring of at most n.
    std::vector<size_t> ring(n);
    size_t head = 0, window = 0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        const double x = in[i];
        if (!Calc_Has(x))
            continue;
        ring[head] = i;
        head = head + 1 == n ? 0 : head + 1;
        if (window < n)
            ++window;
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
