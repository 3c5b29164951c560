#include "Calc/VolumeFlow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VolumeFlow_detail {

inline double volumeOr0(double v)
{
    return Calc_Has(v) ? v : 0.0;
}

inline bool hasRange(double high, double low, double close)
{
    return Calc_Has(high) && Calc_Has(low) && Calc_Has(close);
}

// Sum of the last `n` entries written into a ring of `size`, oldest first (the order
// a fresh walk of the window takes).
double ringSum(const std::vector<double>& ring, size_t written, size_t n)
{
    const size_t size = ring.size();
    double total = 0.0;
    for (size_t k = written - n; k < written; ++k)
        total += ring[k % size];
    return total;
}

}   // namespace VolumeFlow_detail

double Calc_FlowMultiplier(double high, double low, double close)
{
    const double range = high - low;
    return std::abs(range) > 0.0001 ? ((close - low) - (high - close)) / range : 0.0;
}

void Calc_Chaikin(const double* high, const double* low, const double* close, const double* volume, size_t count,
                  int fast, int slow, double* adl, double* osc)
{
    using namespace VolumeFlow_detail;
    const size_t nf = size_t(std::max(fast, 1));
    const size_t ns = size_t(std::max(slow, 1));
    // The windows are short: their means are summed afresh, oldest first, so the
    // difference of two large means carries no drift of a running sum.
    std::vector<double> ring(std::max(nf, ns));
    size_t taken = 0;
    double previous = 0.0;
    for (size_t k = 0; k < count; ++k) {
        osc[k] = kCalcNone;
        adl[k] = 0.0;
        if (!hasRange(high[k], low[k], close[k]))
            continue;
        const double flow = volumeOr0(volume[k]) * Calc_FlowMultiplier(high[k], low[k], close[k]);
        const double line = taken ? previous + flow : flow;
        adl[k] = line;
        ring[taken % ring.size()] = line;
        ++taken;
        if (taken > 1) {
            const size_t wf = std::min(taken, nf);
            const size_t ws = std::min(taken, ns);
            osc[k] = ringSum(ring, taken, ws) / double(ws) - ringSum(ring, taken, wf) / double(wf);
        }
        previous = line;
    }
}

void Calc_CMF(const double* high, const double* low, const double* close, const double* volume, size_t count,
              int period, double* mfv, double* cmf)
{
    using namespace VolumeFlow_detail;
    const size_t n = size_t(std::max(period, 1));
    // Running sums over the taken bars; the window's oldest is found by its place among
    // them (the skipped bars between carry none).
    std::vector<size_t> takenAt;
    takenAt.reserve(count);
    double sm = 0.0, sv = 0.0;
    for (size_t k = 0; k < count; ++k) {
        mfv[k] = kCalcNone;
        cmf[k] = kCalcNone;
        if (!hasRange(high[k], low[k], close[k]))
            continue;
        const double v = volumeOr0(volume[k]);
        mfv[k] = v * Calc_FlowMultiplier(high[k], low[k], close[k]);
        takenAt.push_back(k);
        sm += mfv[k];
        sv += v;
        if (takenAt.size() > n) {
            const size_t old = takenAt[takenAt.size() - 1 - n];
            sm -= mfv[old];
            sv -= volumeOr0(volume[old]);
        }
        if (sv > 0.0)
            cmf[k] = sm / sv;
    }
}

void Calc_MFI(const double* high, const double* low, const double* close, const double* volume, size_t count,
              int period, double* mfi)
{
    const size_t n = size_t(std::max(period, 1));
    // Flows of the taken bars, in order; the window is their last n.
    std::vector<double> pos, neg;
    pos.reserve(count);
    neg.reserve(count);
    double p = 0.0, q = 0.0, previousTP = 0.0;
    bool havePrevious = false;
    for (size_t k = 0; k < count; ++k) {
        mfi[k] = kCalcNone;
        if (!(high[k] > 0.0) || !(low[k] > 0.0) || !(close[k] > 0.0) || !(volume[k] > 0.0))
            continue;
        const double tp = (low[k] + high[k] + close[k]) / 3.0;
        double pf = 0.0, nf = 0.0;
        if (havePrevious) {
            const double r = tp * volume[k];
            if (tp > previousTP) {
                pf = r;
                p += r;
            } else if (tp < previousTP) {
                nf = r;
                q += r;
            }
        }
        pos.push_back(pf);
        neg.push_back(nf);
        if (pos.size() > n) {
            p -= pos[pos.size() - 1 - n];
            q -= neg[neg.size() - 1 - n];
        }
        const double ratio = q > kCalcMFI_MinFlow ? p / q : kCalcMFI_NoFlowRatio;
        mfi[k] = 100.0 - 100.0 / (ratio + 1.0);
        previousTP = tp;
        havePrevious = true;
    }
}

void Calc_OBV(const double* close, const double* volume, size_t count, double* obv, double* calc)
{
    bool havePrevious = false;
    double previousClose = 0.0, previousOBV = 0.0;
    for (size_t k = 0; k < count; ++k) {
        obv[k] = kCalcNone;
        calc[k] = kCalcNone;
        if (!(close[k] > 0.0) || !Calc_Has(volume[k]) || volume[k] < 0.0)
            continue;
        double value = 0.0;
        if (havePrevious) {
            value = close[k] < previousClose ? previousOBV - volume[k]
                    : close[k] > previousClose ? previousOBV + volume[k]
                                               : previousOBV;
            calc[k] = value;
        }
        obv[k] = value;
        previousClose = close[k];
        previousOBV = value;
        havePrevious = true;
    }
}

void Calc_EFI(const double* close, const double* volume, size_t count, int period, double* force, double* efi)
{
    const double a = 2.0 / (double(std::max(period, 1)) + 2.0);
    bool havePrevious = false;
    double previousClose = 0.0, previousForce = 0.0;
    for (size_t k = 0; k < count; ++k) {
        force[k] = kCalcNone;
        efi[k] = kCalcNone;
        if (!(close[k] > 0.0) || !(volume[k] > 0.0))
            continue;
        if (havePrevious) {
            force[k] = (close[k] - previousClose) * volume[k];
            efi[k] = previousForce + a * (force[k] - previousForce);
        } else {
            force[k] = 0.0;
            efi[k] = 0.0;
        }
        previousClose = close[k];
        previousForce = force[k];
        havePrevious = true;
    }
}

void Calc_Aroon(const double* high, const double* low, const double* close, size_t count, int period, double* up,
                double* down, double* osc)
{
    const size_t n = size_t(std::max(period, 1));
    // Monotonic queues of (taken index, value): the front is the window's extreme, and
    // of equal values the oldest (a later one pushes out only strictly lesser ones).
    struct Entry
    {
        size_t at;
        double value;
    };
    std::vector<Entry> highs, lows;
    highs.reserve(count);
    lows.reserve(count);
    size_t hHead = 0, lHead = 0, taken = 0;
    for (size_t k = 0; k < count; ++k) {
        up[k] = down[k] = osc[k] = kCalcNone;
        if (!(close[k] > 0.0))
            continue;
        const size_t t = taken++;
        if (Calc_Has(high[k])) {
            while (highs.size() > hHead && highs.back().value < high[k])
                highs.pop_back();
            highs.push_back({t, high[k]});
        }
        if (Calc_Has(low[k])) {
            while (lows.size() > lHead && lows.back().value > low[k])
                lows.pop_back();
            lows.push_back({t, low[k]});
        }
        if (taken == 1)
            continue;   // a window of one bar gives nothing
        const size_t first = taken > n ? taken - n : 0;
        while (highs.size() > hHead && highs[hHead].at < first)
            ++hHead;
        while (lows.size() > lHead && lows[lHead].at < first)
            ++lHead;
        if (highs.size() == hHead || lows.size() == lHead)
            continue;
        const double window = double(taken - first);
        up[k] = double(highs[hHead].at - first + 1) / window * 100.0;
        down[k] = double(lows[lHead].at - first + 1) / window * 100.0;
        osc[k] = up[k] - down[k];
    }
}

void Calc_ShortsDelta(const double* close, const double* shorts, size_t count, double* delta)
{
    bool havePrevious = false;
    double previous = 0.0;
    for (size_t k = 0; k < count; ++k) {
        delta[k] = 0.0;
        if (!(close[k] > 0.0) || !Calc_Has(shorts[k]))
            continue;
        if (havePrevious)
            delta[k] = shorts[k] - previous;
        previous = shorts[k];
        havePrevious = true;
    }
}
