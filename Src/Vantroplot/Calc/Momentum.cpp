/*
 * Computes momentum indicators over arrays of closes, volumes or rates in one forward pass per
 * call, leaving no value at items whose input is unusable and not letting such items advance the
 * averages or windows. The window-based functions keep a run of accepted inputs, while TSI, TRIX,
 * PMO and PVO carry exponential averages from item to item in a small state. Their public
 * functions are thin wrappers around shared templates: the plain form starts at item 0 from an
 * empty state, and the resumable form also stores the state after each processed item. A resumable
 * call that starts past item 0 reads the state stored for the item before it, so those earlier
 * states must come from the same input and the same periods.
 */
#include "Momentum.h"

#include "CalcScratch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace Momentum_detail {

// Outputs passed through here are optional: a null array is skipped, so a caller can ask for just
// some of the series.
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

// With NotPositive the comparison x > 0.0 also refuses a NaN; with other modes zero and negative
// numbers count as input as long as they hold a value.
inline bool taken(double x, CalcSkip skip)
{
    return skip == CalcSkip::NotPositive ? x > 0.0 : Calc_Has(x);
}

// A period of zero or less acts as 1. This keeps the ring buffers non-empty and the divisions by a
// period or a window width away from zero.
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
        // m_size grows up to the capacity and then stays there; m_head moves only once the buffer
        // is full. The return of kCalcNone here lets a caller that keeps a running sum tell
        // "nothing left the window" from a dropped value.
        if (m_size < m_buf.size()) {   // filling: the oldest stays at 0
            m_buf[m_size++] = x;
            return kCalcNone;
        }
        // The slot at m_head holds the oldest value and is the one to reuse, so it must be read
        // before the overwrite. After the step m_head points at the next oldest: with capacity 3
        // holding 1, 2, 3, pushing 4 returns 1 and oldest() becomes 2.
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
        // The new close is pushed before the oldest is read, so it counts as one of the n. With n
        // = 3 and closes 100, 110, 121, 133.1 the last is compared with 110, two closes back,
        // giving 21. While the window fills the base is the first close, so the first rate is 0
        // unless that close is 0.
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
    // The window spans n positions, not n set values: with n = 3 and 2, none, 4 the sum is 6 over
    // 2 set values, so the mean is 3. `out` must not be the same array as `x`, because x[j - n] is
    // read again after out[j - n] has been written.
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

// Both outputs are required and have `count` items. They are first filled with no value, then the
// results computed over the gathered closes are scattered back to the positions those closes came
// from.
void Calc_KST(const double* close, size_t count, const CalcKSTPeriods& periods, double* line, double* signal)
{
    using namespace Momentum_detail;
    // Missing closes are passed over, so the set closes are gathered into one run and
    // each rate and average is a column pass over it (no per-item window objects).
    double* v = Calc_Scratch<double, 0>(count);
    // at[j] is the original index of the j-th set close and is what maps the compact results back
    // at the end.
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
    // Index k selects one of the four rate and average pairs: `span` is the length of its rate
    // window, `width` that of its average, `set` the number of set rates inside the average's
    // window.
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
            // With a span of 10 and j = 20 the base is close 11, since the current close counts as
            // one of the ten. The zero test looks at the base close, where scale[o] holds no
            // value.
            const double r = v[o] == 0.0 ? kCalcNone : (v[j] - v[o]) * scale[o];
            rate[j] = r;
            // The rate leaving the average's window is taken out only if it was added, so sum and
            // set stay in step. The column of past rates is kept for this lookup.
            if (j >= width[k] && Calc_Has(rate[j - width[k]])) {
                sum[k] -= rate[j - width[k]];
                --set[k];
            }
            if (Calc_Has(r)) {
                sum[k] += r;
                ++set[k];
            }
            const double mean = set[k] == width[k] ? sum[k] * inverse[k] : set[k] > 0 ? sum[k] / double(set[k]) : kCalcNone;
            // One average without a value spoils the whole line at this item; the flag records
            // that, so the sum built below is discarded instead of being stored.
            complete = complete && Calc_Has(mean);
            // The weights are 1, 2, 3 and 4 in the order of the periods: averages of 1, 2, 3 and 4
            // give 1 + 4 + 9 + 16 = 30.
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

// Averages rateA over the last `period` items where both rates are set and adds the current rateB.
// An item missing either rate is left without a value and does not enter the window, so the
// average reaches further back across gaps.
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
        // While the window fills, push returns no value and nothing is subtracted. Pushed rates
        // are always set, so that return cannot be confused with a real dropped rate.
        if (Calc_Has(dropped))
            sum -= dropped;
        sum += rateA[i];
        // The divisor is the number of rates held so far, at least 1 after the push, so values
        // appear from the first usable item instead of after a full window.
        out[i] = sum / double(window.size()) + rateB[i];
    }
}

namespace Momentum_detail {

// The loops of the one-pass kernels, starting at item `from` in state `s` (the whole
// kernel: 0 and the empty state). `Keep`: the state after each item is written to
// `states`, so a resumed run performs the very operations of the whole one.
template <bool Keep>
void tsi(const double* close, size_t count, int pc1, int pc2, int signalPeriod, double* tsi, double* signal,
         size_t from, CalcTSIState st, CalcTSIState* states)
{
    // A smoothing factor of 2 / (n + 1) with n at least 1 lies above 0 and at most 1, so each
    // update moves an average towards its input without overshooting.
    const double h = 2.0 / (atLeast1(pc1) + 1.0);
    const double g = 2.0 / (atLeast1(pc2) + 1.0);
    const double s = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double e1 = st.e1, e2 = st.e2, a1 = st.a1, a2 = st.a2, sig = st.signal, previous = st.previous;
    bool first = !st.started;
    for (size_t i = from; i < count; ++i) {
        tsi[i] = signal[i] = kCalcNone;
        const double c = close[i];
        if (Calc_Has(c)) {
            double value = 0.0;
            // The first close has no predecessor and so no change to smooth: both outputs are 0
            // there and the four averages stay as they were.
            if (first) {
                first = false;
                sig = 0.0;
            } else {
                // Changes and their absolute values go through the same two smoothings. With both
                // periods 3 and averages at zero, a change of +4 gives e2 = a2 = 1 and a value of
                // 100; a following -2 gives e2 = 0.5, a2 = 1.5 and about 33.3. The order matters,
                // as each second average uses the first one just updated.
                const double m = c - previous;
                e1 += (m - e1) * h;
                e2 += (e1 - e2) * g;
                a1 += (std::abs(m) - a1) * h;
                a2 += (a1 - a2) * g;
                // a2 is 0 while the close has not moved at all; the value is then set to 0 to
                // avoid dividing 0 by 0.
                value = a2 == 0.0 ? 0.0 : e2 / a2 * 100.0;
                sig += (value - sig) * s;
            }
            tsi[i] = value;
            signal[i] = sig;
            previous = c;
        }
        // The state is stored for passed-over items too, so a run can resume right after a gap.
        // Without Keep this is not compiled in, which is why `states` may be null there.
        if constexpr (Keep)
            states[i] = CalcTSIState{e1, e2, a1, a2, sig, previous, !first};
    }
}

template <bool Keep>
void trix(const double* close, size_t count, int period, int signalPeriod, const CalcTRIX& out, size_t from,
          CalcTRIXState st, CalcTRIXState* states)
{
    const double k = 2.0 / (atLeast1(period) + 1.0);
    const double ks = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double s1 = st.stage1, s2 = st.stage2, s3 = st.stage3, sig = st.signal;
    bool first = !st.started;
    for (size_t i = from; i < count; ++i) {
        const double c = close[i];
        // The negated test also refuses a NaN. Accepting only positive closes keeps the three
        // stages above zero, so the division by the previous third stage below has a positive
        // divisor.
        if (!(c > 0.0)) {
            putNone({out.stage1, out.stage2, out.stage3, out.trix, out.signal}, i);
        } else {
            double value = 0.0;
            if (first) {
                first = false;
                // Seeding the three stages with the first close makes them start level, so there
                // is no run-up from zero to distort the early rates of change.
                s1 = s2 = s3 = c;
            } else {
                // The third stage is saved before it is updated because the result is its relative
                // change. With period 3, a start at 100 and a next close of 108, the stages become
                // 104, 102 and 101, and the value is 1.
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
        if constexpr (Keep)
            states[i] = CalcTRIXState{s1, s2, s3, sig, !first};
    }
}

template <bool Keep>
void pmo(const double* close, size_t count, int p1, int p2, int signalPeriod, const CalcPMO& out, size_t from,
         CalcPMOState st, CalcPMOState* states)
{
    // The first two factors are 2 / n, while the signal uses 2 / (n + 1): a period of 20 gives 0.1
    // here but about 0.095 there.
    const double k1 = 2.0 / atLeast1(p1);
    const double k2 = 2.0 / atLeast1(p2);
    const double k3 = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double previous = st.previous, roc = st.roc, smoothed = st.smoothed, pmo = st.pmo, sig = st.signal;
    bool first = !st.started;
    for (size_t i = from; i < count; ++i) {
        const double c = close[i];
        if (!(c > 0.0)) {
            putNone({out.roc, out.smoothed, out.pmo, out.signal}, i);
        } else {
            // The first accepted close only sets the base for the next rate; the outputs show the
            // starting state's values at that item.
            if (first) {
                first = false;
            } else {
                roc = (c - previous) / previous * 100.0;
                smoothed += (roc - smoothed) * k1;
                // The factor 10 enters at this step, so the `smoothed` output stays unscaled. With
                // p1 = 4, p2 = 5, averages at zero and closes 100 then 102, roc is 2, smoothed 1
                // and pmo 10 * 0.4 = 4.
                pmo += (10.0 * smoothed - pmo) * k2;
                sig += (pmo - sig) * k3;
            }
            previous = c;
            put(out.roc, i, roc);
            put(out.smoothed, i, smoothed);
            put(out.pmo, i, pmo);
            put(out.signal, i, sig);
        }
        if constexpr (Keep)
            states[i] = CalcPMOState{previous, roc, smoothed, pmo, sig, !first};
    }
}

template <bool Keep>
void pvo(const double* volume, size_t count, int fast, int slow, int signalPeriod, const CalcPVO& out, size_t from,
         CalcPVOState st, CalcPVOState* states)
{
    const int n[2] = {atLeast1(fast), atLeast1(slow)};
    const double alpha[2] = {2.0 / (n[0] + 1.0), 2.0 / (n[1] + 1.0)};
    const double a3 = 2.0 / (atLeast1(signalPeriod) + 1.0);
    double total[2] = {st.total[0], st.total[1]};
    double ema[2] = {st.ema[0], st.ema[1]};
    double sig = st.signal;
    int counted = st.counted;
    for (size_t i = from; i < count; ++i) {
        const double v = volume[i];
        if (!(v > 0.0)) {
            putNone({out.fast, out.slow, out.pvo, out.signal}, i);
        } else {
            // Counts accepted volumes, not items, so zero or missing volumes do not shorten the
            // warm-up.
            ++counted;
            for (int e = 0; e < 2; ++e) {
                // Each average starts as the plain mean of its first n volumes and turns
                // exponential afterwards. With fast 2, slow 3 and volumes 10, 20, 30, the fast one
                // is 15 after two and 25 after three, where the slow one starts at 20.
                if (counted <= n[e]) {
                    total[e] += v;
                    if (counted == n[e])
                        ema[e] = total[e] / n[e];
                } else {
                    ema[e] = (1.0 - alpha[e]) * ema[e] + v * alpha[e];
                }
            }
            double value = kCalcNone;
            // Both averages are tested because the fast period may be longer than the slow one;
            // the value then waits for the later of the two. The example above gives (25 - 20) /
            // 20 * 100 = 25 at the third volume.
            if (counted >= n[1] && Calc_Has(ema[0]) && Calc_Has(ema[1]))
                value = (ema[0] - ema[1]) / ema[1] * 100.0;
            // The signal is seeded with the first value instead of being pulled up from zero, and
            // it starts afresh from the next value whenever the line had none at an accepted
            // volume.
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
        if constexpr (Keep)
            states[i] = CalcPVOState{{total[0], total[1]}, {ema[0], ema[1]}, sig, counted};
    }
}

template <bool Keep>
void pvoCrossings(const double* line, const double* signal, size_t count, int* bos, double* where, double* at,
                  size_t from, CalcCrossState st, CalcCrossState* states)
{
    size_t buys = st.buys, sells = st.sells;
    for (size_t q = from; q < count; ++q) {
        bos[q] = 0;
        put(where, q, kCalcNone);
        put(at, q, kCalcNone);
        // At q = 0 this wraps around to a huge index; the q > 0 test comes first in the condition
        // below, so it is never used to read.
        const size_t p = q - 1;
        if (q > 0 && Calc_Has(line[p]) && Calc_Has(signal[p]) && Calc_Has(line[q]) && Calc_Has(signal[q])) {
            const double l = line[q] - line[p];
            const double m = signal[q] - signal[p];
            // Treats both series as straight between the two items and solves for where they meet,
            // as a fraction of the step. A line going 1 to 3 and a signal going 2 to 2.5 give t =
            // 1 / 1.5 = 0.667 and a level of 1 + 2 * 0.667 = 2.333. Parallel steps have no single
            // meeting point and are refused below.
            const double t = l == m ? 0.0 : (signal[p] - line[p]) / (l - m);
            if (l != m && t >= 0.0 && t <= 1.0) {
                // The code comes from the direction the two series share: 1 when both rise, -1
                // when both fall. If they move in different directions, or one is flat, the
                // meeting is not marked or counted.
                const int code = l > 0.0 && m > 0.0 ? 1 : l < 0.0 && m < 0.0 ? -1 : 0;
                bos[q] = code;
                if (code) {
                    ++(code > 0 ? buys : sells);
                    put(where, q, t);
                    put(at, q, line[p] + l * t);
                }
            }
        }
        if constexpr (Keep)
            states[q] = CalcCrossState{0, false, buys, sells};
    }
}

// The state before item `from` of a resumable kernel.
template <class State>
State resumeState(size_t& from, size_t count, const State* states)
{
    // Clamping changes the caller's `from` through the reference, so a start past the end leaves
    // the kernel with no items to process. At 0 `states` is not read and its old content does not
    // matter.
    from = std::min(from, count);
    return from > 0 ? states[from - 1] : State{};
}

}   // namespace Momentum_detail

void Calc_TSI(const double* close, size_t count, int pc1, int pc2, int signalPeriod, double* tsi, double* signal)
{
    Momentum_detail::tsi<false>(close, count, pc1, pc2, signalPeriod, tsi, signal, 0, {}, nullptr);
}

void Calc_TSIResumable(const double* close, size_t count, int pc1, int pc2, int signalPeriod, size_t from,
                       CalcTSIState* states, double* tsi, double* signal)
{
    // This must be its own statement before the kernel call: it may clamp `from`, and the order in
    // which arguments of one call are evaluated is not fixed.
    const CalcTSIState s = Momentum_detail::resumeState(from, count, states);
    Momentum_detail::tsi<true>(close, count, pc1, pc2, signalPeriod, tsi, signal, from, s, states);
}

void Calc_TRIX(const double* close, size_t count, int period, int signalPeriod, const CalcTRIX& out)
{
    Momentum_detail::trix<false>(close, count, period, signalPeriod, out, 0, {}, nullptr);
}

void Calc_TRIXResumable(const double* close, size_t count, int period, int signalPeriod, size_t from,
                        CalcTRIXState* states, const CalcTRIX& out)
{
    const CalcTRIXState s = Momentum_detail::resumeState(from, count, states);
    Momentum_detail::trix<true>(close, count, period, signalPeriod, out, from, s, states);
}

void Calc_PMO(const double* close, size_t count, int p1, int p2, int signalPeriod, const CalcPMO& out)
{
    Momentum_detail::pmo<false>(close, count, p1, p2, signalPeriod, out, 0, {}, nullptr);
}

void Calc_PMOResumable(const double* close, size_t count, int p1, int p2, int signalPeriod, size_t from,
                       CalcPMOState* states, const CalcPMO& out)
{
    const CalcPMOState s = Momentum_detail::resumeState(from, count, states);
    Momentum_detail::pmo<true>(close, count, p1, p2, signalPeriod, out, from, s, states);
}

void Calc_PVO(const double* volume, size_t count, int fast, int slow, int signalPeriod, const CalcPVO& out)
{
    Momentum_detail::pvo<false>(volume, count, fast, slow, signalPeriod, out, 0, {}, nullptr);
}

void Calc_PVOResumable(const double* volume, size_t count, int fast, int slow, int signalPeriod, size_t from,
                       CalcPVOState* states, const CalcPVO& out)
{
    const CalcPVOState s = Momentum_detail::resumeState(from, count, states);
    Momentum_detail::pvo<true>(volume, count, fast, slow, signalPeriod, out, from, s, states);
}

void Calc_RateOfChangeResumable(const double* in, size_t count, int period, CalcSkip skip, size_t from,
                                CalcWindowState* states, double* out)
{
    using namespace Momentum_detail;
    // The window's oldest taken input is found by its index: it moves to the next taken
    // one once the window is full, as the ring's oldest does.
    const size_t n = size_t(atLeast1(period));
    // The state holds an absolute index into `in`, so on a resumed run the inputs before `from`
    // must still be in place and unshifted.
    CalcWindowState s = resumeState(from, count, states);
    for (size_t k = from; k < count; ++k) {
        if (!taken(in[k], skip)) {
            out[k] = kCalcNone;
        } else {
            // A full window moves its oldest index to the next taken input. The inner search needs
            // no bound: in[k] itself is taken, so it stops at k at the latest, as happens with a
            // period of 1.
            if (s.size == 0)
                s.oldest = k;
            else if (s.size == n)
                while (!taken(in[++s.oldest], skip)) {
                }
            if (s.size < n)
                ++s.size;
            const double oldest = in[s.oldest];
            out[k] = oldest == 0.0 ? kCalcNone : (in[k] - oldest) / oldest * 100.0;
        }
        states[k] = s;
    }
}

void Calc_CoppockResumable(const double* rateA, const double* rateB, size_t count, int period, size_t from,
                           CalcWindowState* states, double* out)
{
    using namespace Momentum_detail;
    const size_t n = size_t(atLeast1(period));
    // An item belongs to the window only if both rates are set. The search for the next oldest
    // item uses the same test, so it lands only on items whose rateA was added to the sum.
    const auto joins = [&](size_t i) { return Calc_Has(rateA[i]) && Calc_Has(rateB[i]); };
    CalcWindowState s = resumeState(from, count, states);
    for (size_t i = from; i < count; ++i) {
        out[i] = kCalcNone;
        if (joins(i)) {
            if (s.size == 0) {
                s.oldest = i;
            } else if (s.size == n) {
                // The leaving rate is subtracted before the index moves on, and the new one is
                // added afterwards. This is the order of the ring version, so rounding in the
                // running sum comes out the same.
                s.sum -= rateA[s.oldest];
                while (!joins(++s.oldest)) {
                }
            }
            if (s.size < n)
                ++s.size;
            s.sum += rateA[i];
            out[i] = s.sum / double(s.size) + rateB[i];
        }
        // The running sum is stored with the window instead of being rebuilt on resuming, which
        // would round differently from an uninterrupted run.
        states[i] = s;
    }
}

void Calc_PVOCrossings(const double* line, const double* signal, size_t count, int* bos, double* where, double* at)
{
    Momentum_detail::pvoCrossings<false>(line, signal, count, bos, where, at, 0, {}, nullptr);
}

void Calc_PVOCrossingsResumable(const double* line, const double* signal, size_t count, size_t from,
                                CalcCrossState* states, int* bos, double* where, double* at)
{
    // The crossing at the first resumed item also reads line and signal one item earlier, so both
    // arrays must still hold their values at from - 1.
    const CalcCrossState s = Momentum_detail::resumeState(from, count, states);
    Momentum_detail::pvoCrossings<true>(line, signal, count, bos, where, at, from, s, states);
}
