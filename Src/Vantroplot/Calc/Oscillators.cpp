#include "Oscillators.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Oscillators_detail {

size_t periodOf(int period)
{
    return size_t(std::max(period, 1));
}

double rsiOf(double sumGain, double sumLoss, double n)
{
    const double meanGain = sumGain / n;
    const double meanLoss = sumLoss / n;
    const double rs = meanLoss < kCalcRSI_MinLoss ? kCalcRSI_NoLossRS : std::fabs(meanGain / meanLoss);
    return 100.0 - 100.0 / (rs + 1.0);
}

// The window of changes as a ring of at most `period` gains and losses, with running
// sums. `firstEnters`: the stochastic stage's rule (the first valid close enters the
// window with no change and does not become the previous close).
void rsiLoop(const double* close, size_t count, size_t period, bool firstEnters, double* rsi)
{
    std::vector<double> gains(period), losses(period);
    size_t head = 0;     // where the next change goes (the oldest once the ring is full)
    size_t window = 0;   // changes in the window
    double sumGain = 0.0, sumLoss = 0.0;
    double previous = kCalcNone;   // previous close; none until one is taken
    bool first = true;
    const double n = double(period);
    for (size_t i = 0; i < count; ++i) {
        rsi[i] = kCalcNone;
        const double c = close[i];
        if (!(c > 0.0))
            continue;
        if (first && !firstEnters) {
            first = false;
            previous = c;
            continue;
        }
        const bool hasPrevious = Calc_Has(previous);
        const double gain = hasPrevious && c > previous ? c - previous : 0.0;
        const double loss = hasPrevious && c < previous ? previous - c : 0.0;
        if (window == period) {   // the oldest change leaves
            sumGain -= gains[head];
            sumLoss -= losses[head];
            --window;
        }
        gains[head] = gain;
        losses[head] = loss;
        head = head + 1 == period ? 0 : head + 1;
        sumGain += gain;
        sumLoss += loss;
        ++window;
        if (first) {   // stochastic stage: the first close only fills the window
            first = false;
            continue;
        }
        if (window == period)
            rsi[i] = rsiOf(sumGain, sumLoss, n);
        previous = c;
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
