#include "Momentum.h"

#include "CalcScratch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace Momentum_detail {

inline void put(double* out, size_t i, double v)
{
    if (out)
        out[i] = v;
}

// No value at item i in every output that is wanted.
inline void putNone(std::initializer_list<double*> outs, size_t i)
{
    for (double* o : outs)
        put(o, i, kCalcNone);
}

inline bool taken(double x, CalcSkip skip)
{
    return skip == CalcSkip::NotPositive ? x > 0.0 : Calc_Has(x);
}

inline int atLeast1(int n)
{
    return std::max(n, 1);
}

// The last `n` values pushed, oldest first; push returns the value it drops (none
// while the window fills).
class Ring
{
public:
    explicit Ring(int n) : m_buf(size_t(atLeast1(n))) {}
    double push(double x)
    {
        if (m_size < m_buf.size()) {   // filling: the oldest stays at 0
            m_buf[m_size++] = x;
            return kCalcNone;
        }
        const double dropped = m_buf[m_head];
        m_buf[m_head] = x;
        if (++m_head == m_buf.size())
            m_head = 0;
        return dropped;
    }
    double oldest() const { return m_buf[m_head]; }
    size_t size() const { return m_size; }

private:
    std::vector<double> m_buf;
    size_t m_head = 0;
    size_t m_size = 0;
};

// Rate of change over a window of closes.
class RateWindow
{
public:
    explicit RateWindow(int n) : m_ring(n) {}
    double push(double x)
    {
        m_ring.push(x);
        const double oldest = m_ring.oldest();
        return oldest == 0.0 ? kCalcNone : (x - oldest) / oldest * 100.0;
    }

private:
    Ring m_ring;
};

// out[j]: mean of the set values among x[j - n + 1 .. j] (none when none is set). A
// full window multiplies by 1 / n.
inline void meanOfSet(const double* x, size_t m, int period, double* out)
{
    const size_t n = size_t(atLeast1(period));
    const double inverse = 1.0 / double(n);
    double sum = 0.0;
    size_t set = 0;
    for (size_t j = 0; j < m; ++j) {
        if (j >= n && Calc_Has(x[j - n])) {
            sum -= x[j - n];
            --set;
        }
        if (Calc_Has(x[j])) {
            sum += x[j];
            ++set;
        }
        out[j] = set == n ? sum * inverse : set > 0 ? sum / double(set) : kCalcNone;
    }
}

}   // namespace Momentum_detail

void Calc_RateOfChange(const double* in, size_t count, int period, CalcSkip skip, double* out)
{
    using namespace Momentum_detail;
    RateWindow window(period);
    for (size_t k = 0; k < count; ++k)
        out[k] = taken(in[k], skip) ? window.push(in[k]) : kCalcNone;
}

void Calc_KST(const double* close, size_t count, const CalcKSTPeriods& periods, double* line, double* signal)
{
    using namespace Momentum_detail;
    // Missing closes are passed over, so the set closes are gathered into one run and
    // each rate and average is a column pass over it (no per-item window objects).
    double* v = Calc_Scratch<double, 0>(count);
    size_t* at = Calc_Scratch<size_t, 0>(count);
    size_t m = 0;
    for (size_t i = 0; i < count; ++i) {
        line[i] = signal[i] = kCalcNone;
        if (Calc_Has(close[i])) {
            v[m] = close[i];
            at[m++] = i;
        }
    }
    if (m == 0)
        return;
    // 100 / close once per close: every rate against it is a multiplication. The four
    // rate averages advance together, so their running sums are independent chains.
    double* scale = Calc_Scratch<double, 1>(m);
    double* rates = Calc_Scratch<double, 2>(4 * m);
    double* value = Calc_Scratch<double, 3>(m);
    double* average = Calc_Scratch<double, 4>(m);
    for (size_t j = 0; j < m; ++j)
        scale[j] = v[j] == 0.0 ? kCalcNone : 100.0 / v[j];
    size_t span[4], width[4], set[4] = {};
    double inverse[4], sum[4] = {};
    for (int k = 0; k < 4; ++k) {
        span[k] = size_t(atLeast1(periods.roc[k]));
        width[k] = size_t(atLeast1(periods.sma[k]));
        inverse[k] = 1.0 / double(width[k]);
    }
    for (size_t j = 0; j < m; ++j) {
        double line_ = 0.0;
        bool complete = true;
        for (size_t k = 0; k < 4; ++k) {
            double* rate = rates + k * m;
            // The oldest of the last span closes (the first close while the window fills).
            const size_t o = j + 1 >= span[k] ? j + 1 - span[k] : 0;
            const double r = v[o] == 0.0 ? kCalcNone : (v[j] - v[o]) * scale[o];
            rate[j] = r;
            if (j >= width[k] && Calc_Has(rate[j - width[k]])) {
                sum[k] -= rate[j - width[k]];
                --set[k];
            }
            if (Calc_Has(r)) {
                sum[k] += r;
                ++set[k];
            }
            const double mean = set[k] == width[k] ? sum[k] * inverse[k] : set[k] > 0 ? sum[k] / double(set[k]) : kCalcNone;
            complete = complete && Calc_Has(mean);
            line_ += double(k + 1) * mean;
        }
        value[j] = complete ? line_ : kCalcNone;
    }
    meanOfSet(value, m, periods.signal, average);
    for (size_t j = 0; j < m; ++j) {
        line[at[j]] = value[j];
        signal[at[j]] = average[j];
    }
}

void Calc_Coppock(const double* rateA, const double* rateB, size_t count, int period, double* out)
{
    using namespace Momentum_detail;
    Ring window(period);
    double sum = 0.0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = kCalcNone;
        if (!Calc_Has(rateA[i]) || !Calc_Has(rateB[i]))
            continue;
        const double dropped = window.push(rateA[i]);
        if (Calc_Has(dropped))
            sum -= dropped;
        sum += rateA[i];
        out[i] = sum / double(window.size()) + rateB[i];
    }
}

void Calc_TSI(const double* close, size_t count, int pc1, int pc2, int signalPeriod, double* tsi, double* signal)
{
    using Momentum_detail::atLeast1;
    const double h = 2.0 / (atLeast1(pc1) + 1.0);
    const double g = 2.0 / (atLeast1(pc2) + 1.0);
    const double s = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double e1 = 0.0, e2 = 0.0, a1 = 0.0, a2 = 0.0, sig = 0.0, previous = 0.0;
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        tsi[i] = signal[i] = kCalcNone;
        const double c = close[i];
        if (!Calc_Has(c))
            continue;
        double value = 0.0;
        if (first) {
            first = false;
            sig = 0.0;
        } else {
            const double m = c - previous;
            e1 += (m - e1) * h;
            e2 += (e1 - e2) * g;
            a1 += (std::abs(m) - a1) * h;
            a2 += (a1 - a2) * g;
            value = a2 == 0.0 ? 0.0 : e2 / a2 * 100.0;
            sig += (value - sig) * s;
        }
        tsi[i] = value;
        signal[i] = sig;
        previous = c;
    }
}

void Calc_TRIX(const double* close, size_t count, int period, int signalPeriod, const CalcTRIX& out)
{
    using namespace Momentum_detail;
    const double k = 2.0 / (atLeast1(period) + 1.0);
    const double ks = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double s1 = 0.0, s2 = 0.0, s3 = 0.0, sig = 0.0;
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        const double c = close[i];
        if (!(c > 0.0)) {
            putNone({out.stage1, out.stage2, out.stage3, out.trix, out.signal}, i);
            continue;
        }
        double value = 0.0;
        if (first) {
            first = false;
            s1 = s2 = s3 = c;
        } else {
            const double p3 = s3;
            s1 += (c - s1) * k;
            s2 += (s1 - s2) * k;
            s3 += (s2 - s3) * k;
            value = (s3 - p3) / p3 * 100.0;
            sig += (value - sig) * ks;
        }
        put(out.stage1, i, s1);
        put(out.stage2, i, s2);
        put(out.stage3, i, s3);
        put(out.trix, i, value);
        put(out.signal, i, sig);
    }
}

void Calc_PMO(const double* close, size_t count, int p1, int p2, int signalPeriod, const CalcPMO& out)
{
    using namespace Momentum_detail;
    const double k1 = 2.0 / atLeast1(p1);
    const double k2 = 2.0 / atLeast1(p2);
    const double k3 = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double previous = 0.0, roc = 0.0, smoothed = 0.0, pmo = 0.0, sig = 0.0;
    bool first = true;
    for (size_t i = 0; i < count; ++i) {
        const double c = close[i];
        if (!(c > 0.0)) {
            putNone({out.roc, out.smoothed, out.pmo, out.signal}, i);
            continue;
        }
        if (first) {
            first = false;
        } else {
            roc = (c - previous) / previous * 100.0;
            smoothed += (roc - smoothed) * k1;
            pmo += (10.0 * smoothed - pmo) * k2;
            sig += (pmo - sig) * k3;
        }
        previous = c;
        put(out.roc, i, roc);
        put(out.smoothed, i, smoothed);
        put(out.pmo, i, pmo);
        put(out.signal, i, sig);
    }
}

void Calc_PVO(const double* volume, size_t count, int fast, int slow, int signalPeriod, const CalcPVO& out)
{
    using namespace Momentum_detail;
    const int n[2] = {atLeast1(fast), atLeast1(slow)};
    const double alpha[2] = {2.0 / (n[0] + 1.0), 2.0 / (n[1] + 1.0)};
    const double a3 = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double total[2] = {0.0, 0.0};
    double ema[2] = {kCalcNone, kCalcNone};
    double sig = kCalcNone;
    int counted = 0;
    for (size_t i = 0; i < count; ++i) {
        const double v = volume[i];
        if (!(v > 0.0)) {
            putNone({out.fast, out.slow, out.pvo, out.signal}, i);
            continue;
        }
        ++counted;
        for (int e = 0; e < 2; ++e) {
            if (counted <= n[e]) {
                total[e] += v;
                if (counted == n[e])
                    ema[e] = total[e] / n[e];
            } else {
                ema[e] = (1.0 - alpha[e]) * ema[e] + v * alpha[e];
            }
        }
        double value = kCalcNone;
        if (counted >= n[1] && Calc_Has(ema[0]) && Calc_Has(ema[1]))
            value = (ema[0] - ema[1]) / ema[1] * 100.0;
        if (!Calc_Has(value))
            sig = kCalcNone;
        else if (counted == n[1] || !Calc_Has(sig))
            sig = value;
        else
            sig = (1.0 - a3) * sig + value * a3;
        put(out.fast, i, ema[0]);
        put(out.slow, i, ema[1]);
        put(out.pvo, i, value);
        put(out.signal, i, sig);
    }
}

void Calc_PVOCrossings(const double* line, const double* signal, size_t count, int* bos, double* where, double* at)
{
    using Momentum_detail::put;
    for (size_t q = 0; q < count; ++q) {
        bos[q] = 0;
        put(where, q, kCalcNone);
        put(at, q, kCalcNone);
        if (q == 0)
            continue;
        const size_t p = q - 1;
        if (!Calc_Has(line[p]) || !Calc_Has(signal[p]) || !Calc_Has(line[q]) || !Calc_Has(signal[q]))
            continue;
        const double l = line[q] - line[p];
        const double m = signal[q] - signal[p];
        if (l == m)
            continue;
        const double t = (signal[p] - line[p]) / (l - m);
        if (!(t >= 0.0 && t <= 1.0))
            continue;
        const int code = l > 0.0 && m > 0.0 ? 1 : l < 0.0 && m < 0.0 ? -1 : 0;
        bos[q] = code;
        if (code) {
            put(where, q, t);
            put(at, q, line[p] + l * t);
        }
    }
}
