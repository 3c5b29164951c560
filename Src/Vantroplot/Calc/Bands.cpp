#include "Bands.h"

#include "MovingAverages.h"
#include "TrendRange.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Bands_detail {

size_t windowOf(int period)
{
    return size_t(std::max(period, 1));
}

void fill(double* p, size_t count)
{
    if (p)
        std::fill(p, p + count, kCalcNone);
}

// The midpoint of a window's extremes: their mean, the one that exists, or none.
double midpoint(double highest, double lowest)
{
    if (Calc_Has(highest) && Calc_Has(lowest))
        return (highest + lowest) / 2.0;
    return Calc_Has(highest) ? highest : lowest;
}

}   // namespace Bands_detail

namespace Bands_detail {

// The window mean and population deviation of each close above 0, handed to
// `emit(i, mean, deviation)`; other closes to `none(i)`. The window's closes (oldest
// first) sit in a ring with their running sum and sum of squares: the squares give the
// deviation in constant time; where it comes out small against the mean (a flat or
// nearly flat window, where the difference of the two sums is mostly rounding) it is
// summed again from the window, so that equal closes give exactly 0.
template <class Emit, class None>
void meanDeviation(const double* close, size_t count, int period, Emit emit, None none)
{
    const size_t n = windowOf(period);
    std::vector<double> ring(n);
    size_t head = 0, c = 0;
    double sum = 0.0, squares = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double x = close[i];
        if (!(x > 0.0)) {
            none(i);
            continue;
        }
        if (c == n) {
            const double out = ring[head];
            sum -= out;
            squares -= out * out;
        } else {
            ++c;
        }
        ring[head] = x;
        head = head + 1 == n ? 0 : head + 1;
        sum += x;
        squares += x * x;
        const double m = sum / double(c);
        double variance = squares / double(c) - m * m;
        if (!(variance > 1e-6 * m * m)) {
            double s = 0.0;
            for (size_t k = 0; k < c; ++k) {
                const double d = ring[(head + n - 1 - k) % n] - m;
                s += d * d;
            }
            variance = s / double(c);
        }
        emit(i, m, std::sqrt(variance));
    }
}

// One step of the fixed-divisor average: the first value is its own average.
struct WilderStep
{
    explicit WilderStep(int period)
        : keep(double(windowOf(period) - 1) / double(windowOf(period))), weight(1.0 / double(windowOf(period)))
    {
    }
    double operator()(double x)
    {
        previous = Calc_Has(previous) ? previous * keep + x * weight : x;
        return previous;
    }
    double keep, weight;
    double previous = kCalcNone;
};

}   // namespace Bands_detail

void Calc_WindowMeanDeviation(const double* close, size_t count, int period, double* mean, double* deviation)
{
    Bands_detail::meanDeviation(
        close, count, period,
        [&](size_t i, double m, double d) {
            mean[i] = m;
            if (deviation)
                deviation[i] = d;
        },
        [&](size_t i) {
            mean[i] = kCalcNone;
            if (deviation)
                deviation[i] = kCalcNone;
        });
}

void Calc_Bollinger(const double* close, size_t count, int period, double k, double* upper, double* middle,
                    double* lower)
{
    Bands_detail::meanDeviation(
        close, count, period,
        [&](size_t i, double m, double d) {
            middle[i] = m;
            upper[i] = m + k * d;
            lower[i] = m - k * d;
        },
        [&](size_t i) { upper[i] = middle[i] = lower[i] = kCalcNone; });
}

void Calc_WilderAverage(const double* in, size_t count, int period, double* out)
{
    Bands_detail::WilderStep step(period);
    for (size_t i = 0; i < count; ++i)
        out[i] = Calc_Has(in[i]) ? step(in[i]) : kCalcNone;
}

void Calc_Keltner(const double* high, const double* low, const double* close, size_t count, int emaPeriod,
                  int atrPeriod, double k, const SCalcKeltnerOut& out)
{
    using namespace Bands_detail;
    std::vector<double> own;
    double* ema = out.ema;
    if (!ema) {
        own.resize(count);
        ema = own.data();
    }
    Calc_EMASeeded(close, count, emaPeriod, CalcSkip::NoValue, ema);
    // One pass: the average has no value before its seed (the seeded kernel shows the
    // growing mean there); the true range against the previous bar taken, its average
    // and the channel.
    const size_t seed = windowOf(emaPeriod);
    WilderStep atr(atrPeriod);
    size_t taken = 0;
    double previousClose = kCalcNone;
    for (size_t i = 0; i < count; ++i) {
        double a = kCalcNone;
        if (Calc_Has(close[i])) {
            if (++taken < seed)
                ema[i] = kCalcNone;
            a = atr(Calc_TrueRange(high[i], low[i], previousClose));
            previousClose = close[i];
        }
        const bool has = Calc_Has(ema[i]);
        if (out.atr)
            out.atr[i] = a;
        if (out.upper)
            out.upper[i] = has ? ema[i] + k * a : kCalcNone;
        if (out.lower)
            out.lower[i] = has ? ema[i] - k * a : kCalcNone;
    }
}

void Calc_UnitTrueRange(const double* high, const double* low, const double* close, size_t count, double* tr)
{
    for (size_t i = 0; i < count; ++i)
        tr[i] = Calc_TrueRange(high[i], low[i], i > 0 ? close[i - 1] : kCalcNone);
}

void Calc_ChandelierStop(const double* extreme, const double* tr, size_t count, int period, double mult,
                         bool shortStop, double* atr, double* stop)
{
    std::vector<double> average(count), window(count);
    Calc_WilderAverage(tr, count, period, average.data());
    if (shortStop)
        Calc_WindowExtremes(nullptr, extreme, nullptr, count, period, CalcTake::Every, nullptr, window.data());
    else
        Calc_WindowExtremes(extreme, nullptr, nullptr, count, period, CalcTake::Every, window.data(), nullptr);
    for (size_t i = 0; i < count; ++i) {
        if (atr)
            atr[i] = average[i];
        const double e = window[i];
        stop[i] = Calc_Has(e) && Calc_Has(average[i]) ? (shortStop ? e + average[i] * mult : e - average[i] * mult)
                                                      : kCalcNone;
    }
}

void Calc_IchimokuChikou(const double* close, size_t count, int period, double* chikou)
{
    using namespace Bands_detail;
    fill(chikou, count);
    // The bars taken, so that the close `period` - 1 taken bars on is found by position.
    std::vector<size_t> taken;
    taken.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (close[i] > 0.0)
            taken.push_back(i);
    const size_t lag = windowOf(period) - 1;
    for (size_t j = 0; j + lag < taken.size(); ++j)
        chikou[taken[j]] = close[taken[j + lag]];
}

void Calc_Ichimoku(const double* high, const double* low, const double* close, size_t count,
                   const SCalcIchimokuPeriods& periods, const SCalcIchimokuOut& out)
{
    using namespace Bands_detail;
    std::vector<double> hi(count), lo(count);
    auto midpoints = [&](int period, double* line) {
        Calc_WindowExtremes(high, low, close, count, period, CalcTake::CloseAbove0, hi.data(), lo.data());
        for (size_t i = 0; i < count; ++i)
            line[i] = midpoint(hi[i], lo[i]);
    };
    midpoints(periods.tenkan, out.tenkan);
    midpoints(periods.kijun, out.kijun);
    midpoints(periods.senkou, out.senkouB);
    Calc_IchimokuChikou(close, count, periods.chikou, out.chikou);
    for (size_t i = 0; i < count; ++i)
        out.senkouA[i] = Calc_Has(out.tenkan[i]) && Calc_Has(out.kijun[i]) ? (out.tenkan[i] + out.kijun[i]) / 2.0
                                                                           : kCalcNone;
}
