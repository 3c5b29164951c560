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

void Calc_WindowMeanDeviation(const double* close, size_t count, int period, double* mean, double* deviation)
{
    using namespace Bands_detail;
    const size_t n = windowOf(period);
    // The window's closes (oldest first) in a ring, with their running sum and sum of
    // squares. The squares give the deviation in constant time; where it comes out small
    // against the mean (a flat or nearly flat window, where the difference of the two
    // sums is mostly rounding) it is summed again from the window, so that equal closes
    // give exactly 0.
    std::vector<double> ring(n);
    size_t head = 0, c = 0;
    double sum = 0.0, squares = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double x = close[i];
        if (!(x > 0.0)) {
            mean[i] = kCalcNone;
            if (deviation)
                deviation[i] = kCalcNone;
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
        mean[i] = m;
        if (!deviation)
            continue;
        double variance = squares / double(c) - m * m;
        if (!(variance > 1e-6 * m * m)) {
            double s = 0.0;
            for (size_t k = 0; k < c; ++k) {
                const double d = ring[(head + n - 1 - k) % n] - m;
                s += d * d;
            }
            variance = s / double(c);
        }
        deviation[i] = std::sqrt(variance);
    }
}

void Calc_Bollinger(const double* close, size_t count, int period, double k, double* upper, double* middle,
                    double* lower)
{
    Calc_WindowMeanDeviation(close, count, period, middle, upper);
    for (size_t i = 0; i < count; ++i) {
        if (!Calc_Has(middle[i])) {
            upper[i] = lower[i] = kCalcNone;
            continue;
        }
        const double d = upper[i];
        upper[i] = middle[i] + k * d;
        lower[i] = middle[i] - k * d;
    }
}

void Calc_WilderAverage(const double* in, size_t count, int period, double* out)
{
    const double p = double(Bands_detail::windowOf(period));
    double previous = kCalcNone;
    for (size_t i = 0; i < count; ++i) {
        const double x = in[i];
        if (!Calc_Has(x)) {
            out[i] = kCalcNone;
            continue;
        }
        previous = Calc_Has(previous) ? ((p - 1.0) * previous + x) / p : x;
        out[i] = previous;
    }
}

void Calc_Keltner(const double* high, const double* low, const double* close, size_t count, int emaPeriod,
                  int atrPeriod, double k, const SCalcKeltnerOut& out)
{
    using namespace Bands_detail;
    std::vector<double> ema(count), tr(count), atr(count);
    Calc_EMASeeded(close, count, emaPeriod, CalcSkip::NoValue, ema.data());
    // The channel's average has no value before its seed (the seeded kernel shows the
    // growing mean there).
    size_t taken = 0;
    double previousClose = kCalcNone;
    for (size_t i = 0; i < count; ++i) {
        if (!Calc_Has(close[i])) {
            tr[i] = kCalcNone;
            continue;
        }
        if (++taken < size_t(std::max(emaPeriod, 1)))
            ema[i] = kCalcNone;
        tr[i] = Calc_TrueRange(high[i], low[i], previousClose);
        previousClose = close[i];
    }
    Calc_WilderAverage(tr.data(), count, atrPeriod, atr.data());
    for (size_t i = 0; i < count; ++i) {
        const bool has = Calc_Has(ema[i]);
        if (out.ema)
            out.ema[i] = ema[i];
        if (out.atr)
            out.atr[i] = atr[i];
        if (out.upper)
            out.upper[i] = has ? ema[i] + k * atr[i] : kCalcNone;
        if (out.lower)
            out.lower[i] = has ? ema[i] - k * atr[i] : kCalcNone;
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
    fill(out.chikou, count);
    // The bars taken, so that the close `chikou` - 1 taken bars on is found by position.
    std::vector<size_t> taken;
    taken.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (close[i] > 0.0)
            taken.push_back(i);
    const size_t lag = windowOf(periods.chikou) - 1;
    for (size_t j = 0; j + lag < taken.size(); ++j)
        out.chikou[taken[j]] = close[taken[j + lag]];
    for (size_t i = 0; i < count; ++i)
        out.senkouA[i] = Calc_Has(out.tenkan[i]) && Calc_Has(out.kijun[i]) ? (out.tenkan[i] + out.kijun[i]) / 2.0
                                                                           : kCalcNone;
}
