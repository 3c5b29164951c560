/*
 * Turns price, volume and short-position columns into oscillator columns, one forward pass per
 * kernel. A pass writes a default output for a bar, moves on if the bar lacks usable inputs, and
 * otherwise updates its local state, so a skipped bar leaves previous values and windows
 * untouched. Windows therefore count taken bars, not array positions. Chaikin and money flow share
 * the flow multiplier, and the windowed kernels keep their bars in scratch buffers told apart by
 * type and slot number.
 */
#include "Calc/VolumeFlow.h"

#include "Calc/CalcScratch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VolumeFlow_detail {

// A missing volume becomes zero flow, so the bar still takes a place in the window instead of
// being skipped.
inline double volumeOr0(double v)
{
    return Calc_Has(v) ? v : 0.0;
}

// Decides which bars Chaikin and CMF take. Volume is deliberately not tested here because
// volumeOr0 handles its absence.
inline bool hasRange(double high, double low, double close)
{
    return Calc_Has(high) && Calc_Has(low) && Calc_Has(close);
}

// Sum of `n` values, oldest first (the order a fresh walk of the window takes).
double sumOf(const double* first, size_t n)
{
    double total = 0.0;
    for (size_t k = 0; k < n; ++k)
        total += first[k];
    return total;
}

}   // namespace VolumeFlow_detail

// The result runs from -1 (close at the low) to 1 (close at the high) when the close lies within
// the bar. High 12, low 10, close 11.5 gives (1.5 - 0.5) / 2 = 0.5. The threshold keeps a flat bar
// from dividing by zero.
double Calc_FlowMultiplier(double high, double low, double close)
{
    const double range = high - low;
    return std::abs(range) > 0.0001 ? ((close - low) - (high - close)) / range : 0.0;
}

void Calc_Chaikin(const double* high, const double* low, const double* close, const double* volume, size_t count,
                  int fast, int slow, double* adl, double* osc)
{
    using namespace VolumeFlow_detail;
    // The clamp comes before the cast: a negative period cast to size_t would become huge, and a
    // zero one would divide by zero below.
    const size_t nf = size_t(std::max(fast, 1));
    const size_t ns = size_t(std::max(slow, 1));
    // The windows are short: their means are summed afresh, oldest first, so the
    // difference of two large means carries no drift of a running sum (a flat line
    // gives exactly 0). `line` holds the taken bars' ADL in order.
    double* line = Calc_Scratch<double, 0>(count);
    size_t taken = 0;
    double previous = 0.0;
    for (size_t k = 0; k < count; ++k) {
        // Outputs are reset before the inputs are read, so an output array must not share storage
        // with an input column.
        osc[k] = kCalcNone;
        adl[k] = 0.0;
        if (!hasRange(high[k], low[k], close[k]))
            continue;
        const double flow = volumeOr0(volume[k]) * Calc_FlowMultiplier(high[k], low[k], close[k]);
        const double value = taken ? previous + flow : flow;
        adl[k] = value;
        line[taken++] = value;
        if (taken > 1) {
            // Until enough bars are taken, each mean covers those there are; while both windows
            // hold the same bars the difference is 0.
            const size_t wf = std::min(taken, nf);
            const size_t ws = std::min(taken, ns);
            // Slow mean minus fast mean, so a rising line gives a negative value: ADL 10, 20, 30
            // with fast 2 and slow 3 gives 20 - 25 = -5.
            osc[k] = sumOf(line + taken - ws, ws) / double(ws) - sumOf(line + taken - wf, wf) / double(wf);
        }
        previous = value;
    }
}

void Calc_CMF(const double* high, const double* low, const double* close, const double* volume, size_t count,
              int period, double* mfv, double* cmf)
{
    using namespace VolumeFlow_detail;
    const size_t n = size_t(std::max(period, 1));
    // Running sums over the taken bars; the window's oldest is found by its place among
    // them (the skipped bars between carry none).
    size_t* takenAt = Calc_Scratch<size_t, 1>(count);
    size_t taken = 0;
    double sm = 0.0, sv = 0.0;
    for (size_t k = 0; k < count; ++k) {
        mfv[k] = kCalcNone;
        cmf[k] = kCalcNone;
        if (!hasRange(high[k], low[k], close[k]))
            continue;
        const double v = volumeOr0(volume[k]);
        mfv[k] = v * Calc_FlowMultiplier(high[k], low[k], close[k]);
        takenAt[taken++] = k;
        sm += mfv[k];
        sv += v;
        // The new bar is already counted, so the leaving one sits n places before it: with n = 3
        // and 4 taken, entry 0 leaves. Its flow is read back from the output mfv, and its volume
        // passes through volumeOr0 again so that exactly what was added is removed.
        if (taken > n) {
            const size_t old = takenAt[taken - 1 - n];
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
    double* pos = Calc_Scratch<double, 2>(count);
    double* neg = Calc_Scratch<double, 3>(count);
    size_t taken = 0;
    double p = 0.0, q = 0.0, previousTP = 0.0;
    bool havePrevious = false;
    for (size_t k = 0; k < count; ++k) {
        mfi[k] = kCalcNone;
        // Written as negated comparisons so that a NaN input is passed over too.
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
        // Stored even when both flows are 0 (first bar or unchanged price), since such a bar also
        // fills a window place and must later push out an older one.
        pos[taken] = pf;
        neg[taken] = nf;
        ++taken;
        if (taken > n) {
            p -= pos[taken - 1 - n];
            q -= neg[taken - 1 - n];
        }
        // With p = 300 and q = 100 the ratio is 3 and the index 75. Without negative flow the
        // fixed ratio gives about 99.9999, which is also what the first taken bar gets.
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
        // A volume of 0 is accepted here, unlike in Calc_EFI; it leaves the total unchanged but
        // still moves the previous close.
        if (!(close[k] > 0.0) || !Calc_Has(volume[k]) || volume[k] < 0.0)
            continue;
        double value = 0.0;
        if (havePrevious) {
            // Closes 10, 11, 10 with volumes 5, 7, 3 give 0, 7, 4: the first bar's volume never
            // enters the total.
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
            // Period 2 makes a = 0.5, so a force of 200 after one of 100 gives 150.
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
    // Each taken bar adds at most one entry per queue, so count entries suffice.
    Entry* highs = Calc_Scratch<Entry, 4>(count);
    Entry* lows = Calc_Scratch<Entry, 5>(count);
    // A full window has n bars, so its two answers are among n values, each worked out
    // once here as every window would (no division per bar).
    double* full = nullptr;
    // With n above count no window can fill, so the table is not needed and a huge period
    // allocates nothing.
    if (n <= count) {
        full = Calc_Scratch<double, 0>(n + 1);
        for (size_t j = 1; j <= n; ++j)
            full[j] = double(j) / double(n) * 100.0;
    }
    size_t hHead = 0, hEnd = 0, lHead = 0, lEnd = 0, taken = 0;
    for (size_t k = 0; k < count; ++k) {
        up[k] = down[k] = osc[k] = kCalcNone;
        if (!(close[k] > 0.0))
            continue;
        const size_t t = taken++;
        if (Calc_Has(high[k])) {
            while (hEnd > hHead && highs[hEnd - 1].value < high[k])
                --hEnd;
            highs[hEnd++] = {t, high[k]};
        }
        if (Calc_Has(low[k])) {
            while (lEnd > lHead && lows[lEnd - 1].value > low[k])
                --lEnd;
            lows[lEnd++] = {t, low[k]};
        }
        // Tested after the queues are updated, so the first bar still counts in later windows.
        if (taken == 1)
            continue;   // a window of one bar gives nothing
        const size_t first = taken > n ? taken - n : 0;
        while (hEnd > hHead && highs[hHead].at < first)
            ++hHead;
        while (lEnd > lHead && lows[lHead].at < first)
            ++lHead;
        if (hEnd == hHead || lEnd == lHead)
            continue;
        // Positions count from 1 at the oldest bar. With n = 4 and highs 5, 9, 7, 9, the front is
        // the earlier 9 at index 1, so hi = 2 and up = 50.
        const size_t hi = highs[hHead].at - first + 1, lo = lows[lHead].at - first + 1;
        if (taken - first == n && full) {
            up[k] = full[hi];
            down[k] = full[lo];
        } else {
            const double window = double(taken - first);
            up[k] = double(hi) / window * 100.0;
            down[k] = double(lo) / window * 100.0;
        }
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
        // Shorts 100, missing, 130 give 0, 0, 30: the gap does not reset the previous value.
        if (havePrevious)
            delta[k] = shorts[k] - previous;
        previous = shorts[k];
        havePrevious = true;
    }
}

void Calc_RunningRange(const double* dates, const double* values, size_t count, double xmin, double xmax, size_t from,
                       CalcRunningRange* running)
{
    // Clamping keeps the read of running[from - 1] inside the array; from equal to count writes
    // nothing.
    from = std::min(from, count);
    double lo = DBL_MAX, hi = kCalcNone;
    if (from > 0) {
        lo = running[from - 1].lo;
        hi = running[from - 1].hi;
    }
    for (size_t i = from; i < count; ++i) {
        const double date = dates[i], value = values[i];
        if (Calc_Has(date) && date >= xmin && date <= xmax && Calc_Has(value)) {
            lo = std::min(lo, value);
            hi = std::max(hi, value);
        }
        // Written for items that do not qualify as well, carrying the range forward so that a
        // later call can resume after any item.
        running[i] = {lo, hi};
    }
}
