#include "MovingAverages.h"

#include <algorithm>
#include <type_traits>

namespace {

inline bool skipped(double v, CalcSkip skip)
{
    return skip == CalcSkip::NotPositive ? !(v > 0.0) : !Calc_Has(v);
}

// The kernels' loops, with the skip rule fixed at compile time so that the hot loop
// has no branch on it.
// `Keep`: the state after each item is written to `states`; the loops start at item
// `from` in state `s` (the whole calculation: 0 and the empty state), so a resumed
// calculation runs the very operations the whole one does.
template <CalcSkip Skip, bool Keep>
void sma(const double* in, size_t count, size_t period, double* out, size_t from, CalcSMAState s,
         CalcSMAState* states)
{
    double sum = s.sum;
    size_t window = s.window;
    size_t oldest = s.oldest;   // index of the oldest input in the window
    size_t i = from;
    const auto keep = [&](size_t at) {
        if constexpr (Keep)
            states[at] = CalcSMAState{sum, window, oldest};
    };
    // While the window grows.
    for (; i < count && window < period; ++i) {
        const double v = in[i];
        if (skipped(v, Skip)) {
            out[i] = kCalcNone;
            keep(i);
            continue;
        }
        if (window == 0)
            oldest = i;
        sum += v;
        ++window;
        out[i] = window == 1 ? kCalcNone : sum / double(window);
        keep(i);
    }
    // The window is full: each valid input enters and the oldest leaves (a window of
    // one leaves its single input to the first later one).
    const double size = double(period);
    for (; i < count; ++i) {
        const double v = in[i];
        if (skipped(v, Skip)) {
            out[i] = kCalcNone;
            keep(i);
            continue;
        }
        sum += v;
        sum -= in[oldest];
        do
            ++oldest;
        while (skipped(in[oldest], Skip));
        out[i] = sum / size;
        keep(i);
    }
}

template <CalcSkip Skip, bool Keep>
void ema(const double* in, size_t count, size_t period, double* out, size_t from, CalcEMAState s, CalcEMAState* states)
{
    const double alpha = 2.0 / (double(period) + 1.0);
    double value = s.value;
    size_t k = s.valid;
    for (size_t i = from; i < count; ++i) {
        const double v = in[i];
        if (skipped(v, Skip)) {
            out[i] = kCalcNone;
        } else {
            const double w = ++k < period ? 2.0 / (double(k) + 1.0) : alpha;
            value = (1.0 - w) * value + w * v;
            out[i] = value;
        }
        if constexpr (Keep)
            states[i] = CalcEMAState{value, k};
    }
}

template <CalcSkip Skip, bool Keep>
void emaSeeded(const double* in, size_t count, size_t period, double* out, size_t from, CalcEMASeededState s,
               CalcEMASeededState* states)
{
    const double alpha = 2.0 / (double(period) + 1.0);
    double sum = s.sum;
    double value = s.value;
    size_t k = s.valid;
    size_t i = from;
    const auto keep = [&](size_t at) {
        if constexpr (Keep)
            states[at] = CalcEMASeededState{sum, value, k};
    };
    // The growing mean, up to and including the period-th valid input.
    for (; i < count && k < period; ++i) {
        const double v = in[i];
        if (skipped(v, Skip)) {
            out[i] = kCalcNone;
            keep(i);
            continue;
        }
        sum += v;
        ++k;
        value = sum / double(k);
        out[i] = k == 1 ? kCalcNone : value;
        keep(i);
    }
    for (; i < count; ++i) {
        const double v = in[i];
        if (skipped(v, Skip)) {
            out[i] = kCalcNone;
            keep(i);
            continue;
        }
        value += alpha * (v - value);
        out[i] = value;
        keep(i);
    }
}

size_t periodOf(int period)
{
    return size_t(std::max(period, 1));
}

// Calls loop(std::integral_constant<CalcSkip, skip>) with the skip rule as a constant.
template <class Loop>
void bySkip(CalcSkip skip, Loop loop)
{
    if (skip == CalcSkip::NotPositive)
        loop(std::integral_constant<CalcSkip, CalcSkip::NotPositive>());
    else
        loop(std::integral_constant<CalcSkip, CalcSkip::NoValue>());
}

}   // namespace

void Calc_SMA(const double* in, size_t count, int period, CalcSkip skip, double* out)
{
    bySkip(skip, [&](auto rule) { sma<decltype(rule)::value, false>(in, count, periodOf(period), out, 0, {}, nullptr); });
}

void Calc_SMAResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                       CalcSMAState* states, double* out)
{
    from = std::min(from, count);
    const CalcSMAState s = from > 0 ? states[from - 1] : CalcSMAState{};
    bySkip(skip, [&](auto rule) { sma<decltype(rule)::value, true>(in, count, periodOf(period), out, from, s, states); });
}

int Calc_SMA_WarmUp(int)
{
    return 1;
}

void Calc_EMA(const double* in, size_t count, int period, CalcSkip skip, double* out)
{
    bySkip(skip, [&](auto rule) { ema<decltype(rule)::value, false>(in, count, periodOf(period), out, 0, {}, nullptr); });
}

void Calc_EMAResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from, CalcEMAState* states,
                       double* out)
{
    from = std::min(from, count);
    const CalcEMAState s = from > 0 ? states[from - 1] : CalcEMAState{};
    bySkip(skip, [&](auto rule) { ema<decltype(rule)::value, true>(in, count, periodOf(period), out, from, s, states); });
}

int Calc_EMA_WarmUp(int)
{
    return 0;
}

void Calc_EMASeeded(const double* in, size_t count, int period, CalcSkip skip, double* out)
{
    if (period < 1) {
        std::fill(out, out + count, kCalcNone);
        return;
    }
    bySkip(skip, [&](auto rule) {
        emaSeeded<decltype(rule)::value, false>(in, count, size_t(period), out, 0, {}, nullptr);
    });
}

void Calc_EMASeededResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                             CalcEMASeededState* states, double* out)
{
    from = std::min(from, count);
    if (period < 1) {
        std::fill(out + from, out + count, kCalcNone);
        std::fill(states + from, states + count, CalcEMASeededState{});
        return;
    }
    const CalcEMASeededState s = from > 0 ? states[from - 1] : CalcEMASeededState{};
    bySkip(skip, [&](auto rule) {
        emaSeeded<decltype(rule)::value, true>(in, count, size_t(period), out, from, s, states);
    });
}

int Calc_EMASeeded_WarmUp(int)
{
    return 1;
}
