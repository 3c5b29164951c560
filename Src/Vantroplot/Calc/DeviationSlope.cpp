/*
 * Computes rolling indicators over one unit's columns: deviation, detrended price, slopes, zero
 * crossings, the Fisher transform, price changes and values relative to an average. The windowed
 * kernels step over items without usable input, so a period counts taken items rather than array
 * positions; they keep either a ring of values or a list of taken indices whose `oldest` end moves
 * forward. Several loops store kCalcNone in the output before reading the input, so an output
 * array must not double as an input.
 */
#include "DeviationSlope.h"

#include "CalcScratch.h"
#include "DMatrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace DeviationSlope_detail {

size_t periodOf(int period)
{
    return size_t(std::max(period, 1));
}

// The per-thread index scratch of a call: the positions of the taken items.
std::vector<size_t>& takenScratch(size_t count)
{
    // One list serves its callers on a thread, so a kernel holding the reference must not call
    // another that takes it.
    thread_local std::vector<size_t> taken;
    taken.clear();
    if (taken.capacity() < count)
        taken.reserve(count);
    return taken;
}

}   // namespace DeviationSlope_detail

void Calc_StoredDeviation(const double* close, size_t count, int period, double* out, double* sqDev)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    // Ring of the window's taken closes and their stored squares.
    thread_local std::vector<double> ring;
    // Old contents are not cleared: a slot is read only once held equals n, by when this call has
    // written it.
    ring.resize(2 * n);
    double* closes = ring.data();
    double* squares = closes + n;
    size_t held = 0, next = 0;
    double sc = 0.0;
    double sq = 0.0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        if (sqDev)
            sqDev[i] = kCalcNone;
        const double c = close[i];
        if (!(c > 0.0))
            continue;
        sc += c;
        if (held == n) {
            sc -= closes[next];
            sq -= squares[next];
        } else {
            ++held;
        }
        const double m = double(held);
        // The mean includes the current close, and each square stays as it was when its item
        // arrived, even though the mean moves on. Period 2 with closes 10, 12, 11 stores 0, 1 and
        // 0.25; the last output is sqrt(1.25 / 2), about 0.79.
        const double d = c - sc / m;
        closes[next] = c;
        squares[next] = d * d;
        sq += d * d;
        next = next + 1 == n ? 0 : next + 1;
        out[i] = std::sqrt(std::max(0.0, sq / m));
        if (sqDev)
            sqDev[i] = d * d;
    }
}

void Calc_DPO(const double* close, size_t count, size_t usable, int period, double* out)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    const size_t k = (n + 1) / 2;
    usable = std::min(usable, count);
    std::vector<size_t>& taken = DeviationSlope_detail::takenScratch(usable);
    double sc = 0.0;
    size_t oldest = 0;
    for (size_t i = 0; i < count; ++i)
        out[i] = kCalcNone;
    for (size_t i = 0; i < usable; ++i) {
        const double c = close[i];
        if (!(c > 0.0))
            continue;
        taken.push_back(i);
        sc += c;
        while (taken.size() - oldest > n)
            sc -= close[taken[oldest++]];
        if (taken.size() - oldest < n)
            continue;
        // The result belongs to the k-th item of the window, not to the newest: with n = 5 the
        // third of five gets its close less their mean. The first two and the last two taken items
        // therefore keep kCalcNone.
        const size_t mid = taken[oldest + k - 1];
        out[mid] = close[mid] - sc / double(n);
    }
}

void Calc_LinearSlope(const double* date, const double* close, size_t count, int period, double* out)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    std::vector<size_t>& taken = DeviationSlope_detail::takenScratch(count);
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    double origin = 0.0;
    size_t oldest = 0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        const double y = close[i];
        if (!(y > 0.0))
            continue;
        // Dates are measured from the first taken item; the shift leaves the slope unchanged and
        // keeps the squares small, so the running sums lose fewer digits.
        if (taken.empty())
            origin = date[i];
        taken.push_back(i);
        const double x = date[i] - origin;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        while (taken.size() - oldest > n) {
            const size_t j = taken[oldest++];
            const double xj = date[j] - origin;
            sx -= xj;
            sy -= close[j];
            sxx -= xj * xj;
            sxy -= xj * close[j];
        }
        const double m = double(taken.size() - oldest);
        if (m < 2.0)
            continue;
        // Dates 0, 1, 3 with closes 2, 4, 8 give den = 3 * 10 - 16 = 14 and a slope of (3 * 28 - 4
        // * 14) / 14 = 2. den is 0 when all dates in the window coincide.
        const double den = m * sxx - sx * sx;
        if (den != 0.0)
            out[i] = (m * sxy - sx * sy) / den;
    }
}

void Calc_Poly2Slope(const double* date, const double* close, size_t count, int period, double* out)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    std::vector<size_t>& taken = DeviationSlope_detail::takenScratch(count);
    DMatrix normal(3, 3);
    size_t oldest = 0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        if (!(close[i] > 0.0))
            continue;
        taken.push_back(i);
        if (taken.size() - oldest > n)
            ++oldest;
        const size_t m = taken.size() - oldest;
        if (m < 3)
            continue;
        // Dates centred on the current item and scaled by the window's span, so the
        // normal matrix stays well conditioned whatever the unit; the slope is scaled back.
        const double at = date[i];
        // The span is at least 1, so that a window whose dates coincide causes no division by
        // zero.
        const double span = std::max(std::abs(date[taken[oldest]] - at), 1.0);
        double s[5] = {0, 0, 0, 0, 0};
        double t[3] = {0, 0, 0};
        for (size_t w = oldest; w < taken.size(); ++w) {
            const size_t j = taken[w];
            const double u = (date[j] - at) / span;
            double p = 1.0;
            for (int e = 0; e < 5; ++e) {
                s[e] += p;
                if (e < 3)
                    t[e] += p * close[j];
                p *= u;
            }
        }
        for (uint32_t r = 0; r < 3; ++r)
            for (uint32_t c = 0; c < 3; ++c)
                normal(r, c) = s[r + c];
        bool singular = true;
        const DMatrix inverse = gjinverse(normal, singular);
        if (singular)
            continue;
        // Only the linear coefficient is needed, since the current item lies at u = 0, where the
        // quadratic's slope is b1. Closes 64, 81, 100 on days 8, 9, 10 give span 2, b1 = 40 and a
        // slope of 20.
        const double b1 = inverse(1, 0) * t[0] + inverse(1, 1) * t[1] + inverse(1, 2) * t[2];
        out[i] = b1 / span;
    }
}

void Calc_ZeroCrossings(const double* line, size_t count, int* bos, int* age)
{
    bool seen = false;
    int since = 0;
    for (size_t q = 0; q < count; ++q) {
        bos[q] = 0;
        age[q] = 0;
        // Only neighbours are compared, so a change of sign across a gap is not reported; the item
        // after a gap gets age 0 and does not advance the counter.
        if (q == 0 || !Calc_Has(line[q - 1]))
            continue;
        if (seen)
            ++since;
        const double p = line[q - 1];
        const double v = line[q];
        // The line -1, 2, 3, 4 gives bos 0, 1, 0, 0 and age 0, 0, 1, 2; a value of exactly 0 sides
        // with the negatives.
        if (Calc_Has(v)) {
            if (p <= 0.0 && v > 0.0)
                bos[q] = 1;
            else if (p > 0.0 && v <= 0.0)
                bos[q] = -1;
            if (bos[q]) {
                since = 0;
                seen = true;
            }
        }
        age[q] = since;
    }
}

void Calc_FisherTransform(const double* high, const double* low, size_t count, int period, double* fisher,
                          double* trigger)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    // Ring of the newest n taken highs and lows.
    thread_local std::vector<double> highs, lows;
    highs.assign(n, 0.0);
    lows.assign(n, 0.0);
    size_t next = 0;
    bool empty = true;
    double prevValue = 0.0;
    double prevFisher = 0.0;
    for (size_t i = 0; i < count; ++i) {
        fisher[i] = kCalcNone;
        trigger[i] = kCalcNone;
        const double h = high[i];
        const double l = low[i];
        if (!Calc_Has(h) || !Calc_Has(l))
            continue;
        if (empty) {
            std::fill(highs.begin(), highs.end(), h);
            std::fill(lows.begin(), lows.end(), l);
            empty = false;
        } else {
            highs[next] = h;
            lows[next] = l;
        }
        next = (next + 1) % n;
        const double wh = *std::max_element(highs.begin(), highs.end());
        const double wl = *std::min_element(lows.begin(), lows.end());
        const double range = wh - wl;
        // A nearly flat window gives 0 and drops the carried value instead of dividing by almost
        // nothing.
        double value = std::abs(range) > 1e-7 ? 0.66 * (((l + h) * 0.5 - wl) / range - 0.5) + 0.67 * prevValue : 0.0;
        // A mid price held at the top of the window drives value towards 0.33 / (1 - 0.67) = 1,
        // where the logarithm is infinite; the clamped value is also what the next item carries
        // on.
        if (value > 0.99)
            value = 0.999;
        else if (value < -0.99)
            value = -0.999;
        const double f = 0.5 * std::log((1.0 + value) / (1.0 - value)) + 0.5 * prevFisher;
        fisher[i] = f;
        trigger[i] = prevFisher;
        prevValue = value;
        prevFisher = f;
    }
}

void Calc_PriceChanges(const double* close, size_t count, double* change, double* percent, int* runs)
{
    // Nearest earlier rise at least as high (for a rise or 0) and nearest earlier fall at
    // most as low or item without a change (for a fall), found with one monotonic stack
    // each. A stack holds only the items its queries can stop at: the rises, and the falls
    // with the items without a change; such an item stops every fall, so it empties the
    // falls' stack below it. Entries keep their change beside their place.
    struct Entry
    {
        size_t at;
        double change;
    };
    // Kept between calls: a resize would clear the entries a longer unit adds again.
    Entry* rises = Calc_Scratch<Entry, 0>(2 * count + 2);
    Entry* falls = rises + count + 1;
    // The changes first, in a pass of their own: its divisions then overlap instead of
    // waiting behind the stacks' hard-to-predict branches.
    double prev = kCalcNone;
    for (size_t i = 0; i < count; ++i) {
        double v = kCalcNone;
        percent[i] = kCalcNone;
        runs[i] = 0;
        const double c = close[i];
        if (Calc_Has(c)) {
            if (Calc_Has(prev)) {
                v = c - prev;
                if (prev != 0.0)
                    percent[i] = v / prev * 100.0;
            }
            prev = c;
        }
        change[i] = v;
    }
    size_t nr = 0, nf = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = change[i];
        if (!Calc_Has(v)) {
            nf = 0;
        } else if (v < 0.0) {
            // A shallower fall can be dropped for good: the current one is nearer and deeper for
            // later queries. An entry without a change holds the lowest double and is never popped
            // here.
            while (nf && falls[nf - 1].change > v)
                --nf;
            if (nf)
                runs[i] = int(i - falls[nf - 1].at);
        } else {
            // Changes 2, 1, -2, -1, 4 after a first item without one give runs 0, 1, 3, 1, 0: the
            // 4 pops both rises and finds none as high.
            while (nr && rises[nr - 1].change < v)
                --nr;
            if (nr)
                runs[i] = int(i - rises[nr - 1].at);
            rises[nr++] = {i, v};
            continue;
        }
        falls[nf++] = {i, v};
    }
}

void Calc_AverageRelative(const double* open, const double* high, const double* low, const double* close,
                          size_t count, int period, const CalcAverageRelative& out)
{
    const size_t n = DeviationSlope_detail::periodOf(period);
    std::vector<size_t>& taken = DeviationSlope_detail::takenScratch(count);
    bool first = true;
    double sum = 0.0;
    size_t oldest = 0;
    for (size_t i = 0; i < count; ++i) {
        out.average[i] = out.open[i] = out.high[i] = out.low[i] = out.close[i] = kCalcNone;
        const double c = close[i];
        if (!Calc_Has(c))
            continue;
        // The first close present gets no output and stays out of the mean. Period 2 with closes
        // 10, 12, 14, 13 gives averages 12, 13 and 13.5 from the second item on.
        if (first) {
            first = false;
            continue;
        }
        taken.push_back(i);
        sum += c;
        while (taken.size() - oldest > n)
            sum -= close[taken[oldest++]];
        const double avg = sum / double(taken.size() - oldest);
        out.average[i] = avg;
        const double* in[] = {open, high, low, close};
        double* rel[] = {out.open, out.high, out.low, out.close};
        for (int k = 0; k < 4; ++k)
            if (Calc_Has(in[k][i]))
                rel[k][i] = in[k][i] - avg;
    }
}
