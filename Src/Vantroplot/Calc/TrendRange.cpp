#include "TrendRange.h"

#include "CalcScratch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace TrendRange_detail {

inline size_t windowOf(int period)
{
    return size_t(std::max(period, 1));
}

inline bool taken(double close)
{
    return close > 0.0;
}

// The trailing window: the latest `period` entries (item positions), oldest first.
template <class T>
class Ring
{
public:
    explicit Ring(size_t period) : m_v(period) {}
    // Appends x; answers the count before trimming (1: the run start).
    size_t Push(T x)
    {
        m_v[m_head] = x;
        m_head = m_head + 1 == m_v.size() ? 0 : m_head + 1;
        const size_t before = m_n + 1;
        m_n = std::min(before, m_v.size());
        return before;
    }
    size_t Size() const { return m_n; }
    // Entry k from the oldest.
    T operator[](size_t k) const
    {
        const size_t start = m_head + m_v.size() - m_n;
        const size_t at = start + k;
        return m_v[at >= m_v.size() ? at - m_v.size() : at];
    }
    template <class F>
    void ForEach(F f) const
    {
        for (size_t k = 0; k < m_n; ++k)
            f((*this)[k]);
    }

private:
    std::vector<T> m_v;
    size_t m_head = 0;
    size_t m_n = 0;
};

// A trailing window of values that may be none, with the running sum and count of the
// valid ones. The count of non-zero entries makes a window of zeros sum to exactly 0,
// so zero-divisor tests do not see rounding dust left by values that went out.
class RunningRing
{
public:
    explicit RunningRing(size_t period) : m_v(period) {}
    void Push(double x)
    {
        if (m_n == m_v.size())
            count(m_v[m_head], -1.0);
        else
            ++m_n;
        m_v[m_head] = x;
        m_head = m_head + 1 == m_v.size() ? 0 : m_head + 1;
        count(x, 1.0);
    }
    size_t Size() const { return m_n; }
    double Sum() const { return m_nonZero ? m_sum : 0.0; }
    // The mean of the valid values; none when there is none.
    double Mean() const { return m_valid ? Sum() / double(m_valid) : kCalcNone; }

private:
    void count(double x, double sign)
    {
        if (!Calc_Has(x))
            return;
        m_sum += sign * x;
        m_valid += sign > 0 ? 1 : -1;
        if (x != 0.0)
            m_nonZero += sign > 0 ? 1 : -1;
    }
    std::vector<double> m_v;
    size_t m_head = 0, m_n = 0;
    ptrdiff_t m_valid = 0, m_nonZero = 0;
    double m_sum = 0.0;
};

// Mean of the valid values of the window's entries (by `value`); kCalcNone when none is.
template <class F>
double meanOfValid(const Ring<size_t>& r, F value)
{
    double s = 0.0;
    size_t n = 0;
    r.ForEach([&](size_t j) {
        const double x = value(j);
        if (Calc_Has(x)) {
            s += x;
            ++n;
        }
    });
    return n ? s / double(n) : kCalcNone;
}

// The extreme of the valid values in a window of the latest `period` taken bars, kept
// as a monotonic queue: each entry holds a taken bar's number and value, entries that
// can no longer be the extreme are dropped as a new value comes, and entries older
// than the window leave from the front (amortised constant work per bar).
template <class Better>
class WindowExtreme
{
public:
    explicit WindowExtreme(size_t period) : m_period(period) {}
    // Taken bar number `k` with value `x` (none: the bar adds nothing).
    void Push(size_t k, double x)
    {
        while (m_head < m_q.size() && m_q[m_head].k + m_period <= k)
            ++m_head;
        if (Calc_Has(x)) {
            while (m_q.size() > m_head && !Better()(m_q.back().x, x))
                m_q.pop_back();
            m_q.push_back({k, x});
        }
        if (m_head > 64 && m_head * 2 > m_q.size()) {   // reclaim the dropped front
            m_q.erase(m_q.begin(), m_q.begin() + std::ptrdiff_t(m_head));
            m_head = 0;
        }
    }
    double Value() const { return m_head < m_q.size() ? m_q[m_head].x : kCalcNone; }

private:
    struct Entry
    {
        size_t k;
        double x;
    };
    std::vector<Entry> m_q;
    size_t m_head = 0;
    size_t m_period;
};

// out[i] = the extreme (by `better`) of v[i - n + 1 .. i] (of v[0 .. i] while i < n - 1),
// by block prefix and suffix extremes (van Herk / Gil-Werman): three comparisons per
// entry whatever n. `suffix` is scratch of m entries. The extreme of values is exact in
// any order, so this answers what a walk of each window would.
template <class Better>
void slidingExtreme(const double* v, size_t m, size_t n, double* out, double* suffix, Better better)
{
    auto pick = [better](double a, double b) { return better(b, a) ? b : a; };
    for (size_t start = 0; start < m; start += n) {
        const size_t end = std::min(start + n, m);
        out[start] = v[start];
        for (size_t i = start + 1; i < end; ++i)
            out[i] = pick(out[i - 1], v[i]);
        suffix[end - 1] = v[end - 1];
        for (size_t i = end - 1; i > start; --i)
            suffix[i - 1] = pick(suffix[i], v[i - 1]);
    }
    // A full window: the rest of the block it starts in, then the start of the next
    // up to i (out[i] still holds that prefix; a window that is one block takes it whole).
    for (size_t i = n; i < m; ++i)
        out[i] = pick(suffix[i + 1 - n], out[i]);
}

// The window's highest valid high and lowest valid low at each taken bar after the run
// start, handed to `position(close, highest, lowest)`; every other output is kCalcNone.
// The taken bars are gathered into columns first (a missing high as -inf, a missing low
// as +inf, so that it never wins), then each column's window extremes are one pass.
template <class Position>
void rangePositions(const double* high, const double* low, const double* close, size_t count, int period,
                    double* out, Position position)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const size_t n = windowOf(period);
    double* highs = Calc_Scratch<double, 0>(count);
    double* lows = Calc_Scratch<double, 1>(count);
    double* highest = Calc_Scratch<double, 2>(count);
    double* lowest = Calc_Scratch<double, 3>(count);
    double* suffix = Calc_Scratch<double, 4>(count);
    size_t* at = Calc_Scratch<size_t, 5>(count);
    size_t m = 0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        highs[m] = Calc_Has(high[i]) ? high[i] : -inf;
        lows[m] = Calc_Has(low[i]) ? low[i] : inf;
        at[m++] = i;
    }
    if (m == 0)
        return;
    slidingExtreme(highs, m, n, highest, suffix, std::greater<double>());
    slidingExtreme(lows, m, n, lowest, suffix, std::less<double>());
    for (size_t t = 1; t < m; ++t) {   // the first taken bar is the run start
        const double hh = highest[t], ll = lowest[t];
        if (hh != -inf && ll != inf && hh != ll) {
            const size_t i = at[t];
            out[i] = position(close[i], hh, ll);
        }
    }
}

void fill(double* p, size_t count)
{
    if (p)
        std::fill(p, p + count, kCalcNone);
}

}   // namespace TrendRange_detail

double Calc_TrueRange(double high, double low, double prevClose)
{
    double tr = Calc_Has(high) && Calc_Has(low) ? high - low : 0.0;
    if (Calc_Has(prevClose)) {
        if (Calc_Has(high))
            tr = std::max(tr, std::fabs(high - prevClose));
        if (Calc_Has(low))
            tr = std::max(tr, std::fabs(low - prevClose));
    }
    return tr;
}

void Calc_WindowExtremes(const double* high, const double* low, const double* close, size_t count, int period,
                         CalcTake take, double* highest, double* lowest)
{
    using namespace TrendRange_detail;
    const size_t n = windowOf(period);
    WindowExtreme<std::greater<double>> hi(n);
    WindowExtreme<std::less<double>> lo(n);
    size_t k = 0;
    for (size_t i = 0; i < count; ++i) {
        bool in = true;
        if (take == CalcTake::CloseAbove0)
            in = taken(close[i]);
        else if (take == CalcTake::HighAndLow)
            in = Calc_Has(high[i]) && Calc_Has(low[i]);
        if (!in) {
            if (highest)
                highest[i] = kCalcNone;
            if (lowest)
                lowest[i] = kCalcNone;
            continue;
        }
        if (highest) {
            hi.Push(k, high[i]);
            highest[i] = hi.Value();
        }
        if (lowest) {
            lo.Push(k, low[i]);
            lowest[i] = lo.Value();
        }
        ++k;
    }
}

void Calc_ATR(const double* high, const double* low, const double* close, size_t count, int period, double* tr,
              double* atr)
{
    using namespace TrendRange_detail;
    const size_t n = windowOf(period);
    size_t window = 0;
    double prevClose = kCalcNone, prevATR = kCalcNone;
    // Once the window is full the divisor is fixed: a multiplication by its inverse
    // keeps the division out of the chain from one average to the next.
    const double keep = double(n - 1) / double(n), weight = 1.0 / double(n);
    for (size_t i = 0; i < count; ++i) {
        atr[i] = kCalcNone;
        if (tr)
            tr[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        window = std::min(window + 1, n);
        const double t = Calc_TrueRange(high[i], low[i], prevClose);
        double a = t;
        if (window == n && Calc_Has(prevATR))
            a = prevATR * keep + t * weight;
        else if (Calc_Has(prevATR))
            a = (double(window - 1) * prevATR + t) / double(window);
        atr[i] = a;
        if (tr)
            tr[i] = t;
        prevClose = close[i];
        prevATR = a;
    }
}

void Calc_ADX(const double* high, const double* low, const double* close, size_t count, int period,
              const SCalcADXOut& out)
{
    using namespace TrendRange_detail;
    double* scratch = out.atr && out.dmPlus && out.dmMinus && out.diPlus && out.diMinus
                          ? nullptr
                          : Calc_Scratch<double, 5>(5 * count);
    auto column = [&](double* given, size_t k) { return given ? given : scratch + k * count; };
    double* atr = column(out.atr, 0);
    double* dmp = column(out.dmPlus, 1);
    double* dmm = column(out.dmMinus, 2);
    double* dip = column(out.diPlus, 3);
    double* dim = column(out.diMinus, 4);
    Calc_ATR(high, low, close, count, period, out.tr, atr);
    const size_t n = windowOf(period);
    RunningRing up(n), down(n), plus(n), minus(n);
    size_t prev = count;   // the previous taken bar; count: none yet
    for (size_t i = 0; i < count; ++i) {
        dmp[i] = dmm[i] = dip[i] = dim[i] = out.adx[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        double u = 0.0, d = 0.0;
        if (prev < count) {
            if (Calc_Has(high[i]) && Calc_Has(high[prev]))
                u = std::max(0.0, high[i] - high[prev]);
            if (Calc_Has(low[i]) && Calc_Has(low[prev]))
                d = std::max(0.0, low[prev] - low[i]);
        }
        dmp[i] = u;
        dmm[i] = d;
        up.Push(u);
        down.Push(d);
        const double w = double(plus.Size() + (plus.Size() < n ? 1 : 0));   // the window's count with this bar
        if (atr[i] != 0.0) {
            dip[i] = (up.Sum() / w) / atr[i] * 100.0;
            dim[i] = (down.Sum() / w) / atr[i] * 100.0;
        }
        plus.Push(dip[i]);
        minus.Push(dim[i]);
        const double p = plus.Mean();
        const double m = minus.Mean();
        if (Calc_Has(p) && Calc_Has(m) && p + m > 0.01)
            out.adx[i] = std::fabs(p - m) / (p + m) * 100.0;
        prev = i;
    }
}

void Calc_Vortex(const double* high, const double* low, const double* close, size_t count, int period,
                 const SCalcVortexOut& out)
{
    using namespace TrendRange_detail;
    const size_t n = windowOf(period);
    RunningRing plus(n), minus(n), ranges(n);
    fill(out.tr, count);
    fill(out.vmPlus, count);
    fill(out.vmMinus, count);
    size_t prev = count;
    for (size_t i = 0; i < count; ++i) {
        out.viPlus[i] = out.viMinus[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        if (prev == count) {   // the first taken bar only becomes the previous one
            prev = i;
            continue;
        }
        if (Calc_Has(high[i]) && Calc_Has(low[prev])) {
            const double vm = std::fabs(high[i] - low[prev]);
            plus.Push(vm);
            if (out.vmPlus)
                out.vmPlus[i] = vm;
        }
        if (Calc_Has(low[i]) && Calc_Has(high[prev])) {
            const double vm = std::fabs(low[i] - high[prev]);
            minus.Push(vm);
            if (out.vmMinus)
                out.vmMinus[i] = vm;
        }
        double tr = Calc_Has(high[i]) && Calc_Has(low[i]) ? high[i] - low[i] : kCalcNone;
        if (Calc_Has(close[prev])) {
            if (Calc_Has(high[i]))
                tr = std::max(tr, std::fabs(high[i] - close[prev]));
            if (Calc_Has(low[i]))
                tr = std::max(tr, std::fabs(low[i] - close[prev]));
        }
        if (Calc_Has(tr)) {
            ranges.Push(tr);
            if (out.tr)
                out.tr[i] = tr;
        }
        const double st = ranges.Sum();
        if (st != 0.0) {
            out.viPlus[i] = plus.Sum() / st;
            out.viMinus[i] = minus.Sum() / st;
        }
        prev = i;
    }
}

void Calc_StochasticK(const double* high, const double* low, const double* close, size_t count, int period,
                      double* rawK)
{
    TrendRange_detail::rangePositions(high, low, close, count, period, rawK,
                                      [](double c, double hh, double ll) { return (c - ll) / (hh - ll) * 100.0; });
}

void Calc_WilliamsR(const double* high, const double* low, const double* close, size_t count, int period, double* wmr)
{
    TrendRange_detail::rangePositions(high, low, close, count, period, wmr,
                                      [](double c, double hh, double ll) { return (hh - c) / (hh - ll) * -100.0; });
}

void Calc_StochasticSmooth(const double* rawK, const double* close, size_t count, CalcStochForm form, int periodD,
                           int periodX, double* k, double* d)
{
    using namespace TrendRange_detail;
    const bool fast = form == CalcStochForm::Fast;
    const bool slow = form == CalcStochForm::Slow;
    Ring<size_t> first(fast ? 1 : slow ? 3 : windowOf(periodX));
    Ring<size_t> second(fast || slow ? windowOf(periodD) : windowOf(periodX));
    for (size_t i = 0; i < count; ++i) {
        k[i] = d[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        k[i] = rawK[i];
        if (!fast) {
            if (first.Push(i) == 1)
                continue;
            const double m = meanOfValid(first, [&](size_t j) { return rawK[j]; });
            if (Calc_Has(m))
                k[i] = m;
        }
        if (second.Push(i) == 1)
            continue;
        double m;
        if (fast)
            m = meanOfValid(second, [&](size_t j) { return rawK[j]; });
        else if (slow)
            m = meanOfValid(second, [&](size_t j) { return Calc_Has(rawK[j]) ? k[j] : kCalcNone; });
        else
            m = meanOfValid(second, [&](size_t j) { return k[j]; });
        if (Calc_Has(m))
            d[i] = m;
    }
}

void Calc_CCI(const double* high, const double* low, const double* close, size_t count, int period, double* tp,
              double* cci)
{
    using namespace TrendRange_detail;
    std::vector<double> own(tp ? 0 : count);
    double* typical = tp ? tp : own.data();
    // The taken bars' typical prices gathered in order, so that each window is a run of
    // one column; its sums go oldest first, as a walk of the window does.
    double* run = Calc_Scratch<double, 0>(count);
    size_t* at = Calc_Scratch<size_t, 5>(count);
    const size_t n = windowOf(period);
    size_t m = 0;
    for (size_t i = 0; i < count; ++i) {
        typical[i] = cci[i] = kCalcNone;
        if (!taken(close[i]))
            continue;
        if (Calc_Has(high[i]) && Calc_Has(low[i]))
            typical[i] = (low[i] + high[i] + close[i]) / 3.0;
        run[m] = typical[i];
        at[m++] = i;
    }
    // Each window's sum and spread go oldest first, as a walk of the window does; the
    // values are made plain once (a missing one adds +0, and a sum that starts at +0
    // never becomes -0, so that is the same as skipping it), and the count of set
    // values comes from a running count.
    double* plain = Calc_Scratch<double, 1>(m);
    unsigned char* has = Calc_Scratch<unsigned char, 0>(m);
    size_t* setBefore = Calc_Scratch<size_t, 1>(m + 1);
    setBefore[0] = 0;
    for (size_t j = 0; j < m; ++j) {
        has[j] = Calc_Has(run[j]);
        plain[j] = has[j] ? run[j] : 0.0;
        setBefore[j + 1] = setBefore[j] + has[j];
    }
    auto write = [&](size_t t, double mean, double spread, size_t valid) {
        const double deviation = spread / double(valid);
        if (Calc_Has(run[t]) && deviation != 0.0)
            cci[at[t]] = (run[t] - mean) / deviation / kCalcCCI_Constant;
    };
    // One window [first, t] by itself.
    auto single = [&](size_t first, size_t t) {
        double sum = 0.0;
        for (size_t j = first; j <= t; ++j)
            sum += plain[j];
        const size_t valid = setBefore[t + 1] - setBefore[first];
        const double mean = sum / double(valid);
        double spread = 0.0;
        for (size_t j = first; j <= t; ++j)
            spread += has[j] ? std::fabs(plain[j] - mean) : 0.0;
        write(t, mean, spread, valid);
    };
    size_t t = 1;   // the first taken bar is the run start
    for (; t < m && t + 1 < n; ++t)   // windows that are still filling
        single(0, t);
    // Full windows, several at a time: each keeps its own sums in its own order, and
    // their independent chains run side by side instead of one after the other.
    constexpr size_t kLanes = 4;
    for (; t + kLanes <= m; t += kLanes) {
        const double* v = plain + (t + 1 - n);
        const unsigned char* h = has + (t + 1 - n);
        double sum[kLanes] = {}, mean[kLanes], spread[kLanes] = {};
        size_t valid[kLanes];
        for (size_t k = 0; k < n; ++k)
            for (size_t q = 0; q < kLanes; ++q)
                sum[q] += v[k + q];
        for (size_t q = 0; q < kLanes; ++q) {
            valid[q] = setBefore[t + q + 1] - setBefore[t + q + 1 - n];
            mean[q] = sum[q] / double(valid[q]);
        }
        for (size_t k = 0; k < n; ++k)
            for (size_t q = 0; q < kLanes; ++q)
                spread[q] += h[k + q] ? std::fabs(v[k + q] - mean[q]) : 0.0;
        for (size_t q = 0; q < kLanes; ++q)
            write(t + q, mean[q], spread[q], valid[q]);
    }
    for (; t < m; ++t)
        single(t + 1 - n, t);
}
