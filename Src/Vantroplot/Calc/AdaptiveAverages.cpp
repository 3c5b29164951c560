/*
 * Computes adaptive moving averages, their crossing signals, the TD average lines, and the periods
 * and colours for sets of averages, each in a single pass over caller-owned arrays. The average
 * kernels keep trailing windows in rings that advance on bars with valid prices, so a gap neither
 * fills a window nor ages one. Calc_MAMASignals works on finished lines and therefore runs after
 * Calc_MAMA has filled them. The period and colour helpers are independent of the averages and
 * return their results by value.
 */
#include "AdaptiveAverages.h"

#include <algorithm>
#include <cmath>

namespace AdaptiveAverages_detail {

size_t periodOf(int period)
{
    // The clamp comes before the cast because a negative int converted to size_t would become an
    // enormous window size.
    return size_t(std::max(period, 1));
}

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The MESA state of one taken bar.
struct MamaState
{
    double price, smooth, detrender, i1, q1, jI, jQ, i2, q2, re, im, period, smoothPeriod, phase, deltaPhase, mama,
        fama;
};

}   // namespace AdaptiveAverages_detail



void Calc_KAMA(const double* close, size_t count, int erPeriods, int fastPeriods, int slowPeriods, double* kama,
               double* er)
{
    using namespace AdaptiveAverages_detail;
    // Capping the ring at the column length bounds memory without changing results: a window that
    // long is not exceeded before the column ends, so r stays 0 as it would with the longer
    // period.
    const size_t n = std::min(periodOf(erPeriods), std::max<size_t>(count, 1));
    const double fast = 2.0 / (double(periodOf(fastPeriods)) + 1.0);
    const double slow = 2.0 / (double(periodOf(slowPeriods)) + 1.0);
    // Rings of the last n taken closes and of their changes (the first change is the
    // first close against 0), with the changes' running sum.
    std::vector<double> closes(n, 0.0), changes(n, 0.0);
    double volatility = 0.0;
    double previous = 0.0;
    double value = 0.0;
    size_t taken = 0;
    size_t slot = 0;
    for (size_t i = 0; i < count; ++i) {
        const double c = close[i];
        if (er)
            er[i] = kCalcNone;
        if (!Calc_Has(c)) {
            kama[i] = kCalcNone;
            continue;
        }
        // Before it is overwritten below, the slot still holds the close n taken bars back. With n
        // = 2 and closes 10, 11, 13, the third bar reads r = 10, and volatility becomes 11 + 2 -
        // 10 = 3, so the ratio is 3 / 3 = 1.
        const double r = taken >= n ? closes[slot] : 0.0;
        const double change = std::abs(c - previous);
        volatility += change - changes[slot];
        changes[slot] = change;
        closes[slot] = c;
        if (++slot == n) {
            // Once per turn of the ring the sum starts afresh, so rounding cannot gather.
            slot = 0;
            volatility = 0.0;
            for (double d : changes)
                volatility += d;
        }
        previous = c;
        const double move = std::abs(c - r);
        const double ratio = move > 0.0 && volatility > 0.0 ? move / volatility : 0.0;
        // The ratio slides the smoothing factor between the two speeds before squaring. With
        // periods 2 and 30, a ratio of 1 gives about 0.667 squared = 0.444, and a ratio of 0 gives
        // about 0.0645 squared = 0.004, which almost freezes the average.
        const double sc = (ratio * (fast - slow) + slow) * (ratio * (fast - slow) + slow);
        value = taken == 0 ? c : value + sc * (c - value);
        ++taken;
        kama[i] = value;
        if (er)
            er[i] = ratio;
    }
}

void Calc_MAMA(const double* high, const double* low, size_t count, double fastLimit, double slowLimit,
               double* mama, double* fama)
{
    using namespace AdaptiveAverages_detail;
    // The filter reaches six bars back, so seven slots including the current bar are the minimum.
    constexpr size_t kKept = 7;
    MamaState ring[kKept] = {};
    size_t newest = 0;   // slot of the newest state; k bars back is (newest + k) % 7
    bool started = false;
    auto back = [&](size_t k) -> MamaState& { return ring[(newest + k) % kKept]; };
    for (size_t i = 0; i < count; ++i) {
        if (!Calc_Has(high[i]) || !Calc_Has(low[i])) {
            mama[i] = fama[i] = kCalcNone;
            continue;
        }
        const double price = (high[i] + low[i]) / 2.0;
        MamaState s{};
        s.price = price;
        s.smooth = s.detrender = price;
        s.mama = s.fama = price;
        // The index steps backwards through the ring, which lets back(k) reach older bars by
        // adding k. The oldest state is the one overwritten.
        newest = (newest + kKept - 1) % kKept;
        if (!started) {
            for (MamaState& r : ring)
                r = s;
            started = true;
        }
        MamaState& x = ring[newest];
        x = s;
        x.smooth = (4.0 * price + 3.0 * back(1).price + 2.0 * back(2).price + back(3).price) / 10.0;
        // The previous bar's period is used because this bar's is derived from the filter results
        // further down. On the first bar it is 0, so h is 0.54.
        const double h = 0.075 * back(1).period + 0.54;
        // Reads the current bar's field as well as older ones, so each input must be computed
        // before it is filtered: smooth, then detrender, then q1 and i1, then jI and jQ. The
        // weights sum to zero, so a constant input gives 0.
        auto filter = [&](double MamaState::*f) {
            return (0.0962 * (x.*f) + 0.5769 * (back(2).*f) - 0.5769 * (back(4).*f) - 0.0962 * (back(6).*f)) * h;
        };
        x.detrender = filter(&MamaState::smooth);
        x.q1 = filter(&MamaState::detrender);
        // Three bars is the midpoint of the filter's span of 0 to 6, which keeps i1 aligned in
        // time with q1.
        x.i1 = back(3).detrender;
        x.jI = filter(&MamaState::i1);
        x.jQ = filter(&MamaState::q1);
        const MamaState& p = back(1);
        x.i2 = 0.2 * (x.i1 - x.jQ) + 0.8 * p.i2;
        x.q2 = 0.2 * (x.q1 + x.jI) + 0.8 * p.q2;
        // These combine this bar's i2 and q2 with the previous bar's, so that the arctangent of im
        // / re is the angle turned in one bar; 360 degrees divided by it is the cycle length.
        x.re = 0.2 * (x.i2 * p.i2 + x.q2 * p.q2) + 0.8 * p.re;
        x.im = 0.2 * (x.i2 * p.q2 - x.q2 * p.i2) + 0.8 * p.im;
        // A zero re would divide by zero and a zero im would give an infinite period. In either
        // case period stays 0 and the limits below raise it.
        if (x.im != 0.0 && x.re != 0.0)
            x.period = 360.0 / (std::atan(x.im / x.re) * kDegrees);
        if (x.period > 1.5 * p.period)
            x.period = 1.5 * p.period;
        if (x.period < 0.67 * p.period)
            x.period = 0.67 * p.period;
        if (x.period < 6.0)
            x.period = 6.0;
        if (x.period > 50.0)
            x.period = 50.0;
        // Smoothing follows the limits, so the stored period can be below 6 during warm-up: the
        // first bar stores 0.2 * 6 = 1.2 and the second 0.2 * 6 + 0.8 * 1.2 = 2.16.
        x.period = 0.2 * x.period + 0.8 * p.period;
        x.smoothPeriod = 0.33 * x.period + 0.67 * p.smoothPeriod;
        if (x.i1 != 0.0)
            x.phase = std::atan(x.q1 / x.i1) * kDegrees;
        x.deltaPhase = std::max(p.phase - x.phase, 1.0);
        // With limits 0.5 and 0.05, a phase drop of 5 degrees gives alpha 0.1, while a drop of 20
        // gives 0.025, raised to 0.05.
        const double alpha = std::max(fastLimit / x.deltaPhase, slowLimit);
        x.mama = alpha * price + (1.0 - alpha) * p.mama;
        // Uses the MAMA just computed and half its alpha, so FAMA trails it; this line must stay
        // after the previous one.
        x.fama = 0.5 * alpha * x.mama + (1.0 - 0.5 * alpha) * p.fama;
        mama[i] = x.mama;
        fama[i] = x.fama;
    }
}

void Calc_MAMASignals(const double* mama, const double* fama, size_t count, int* code, int* age)
{
    // Starting at 0 lets the first signal be of either side. Items skipped for a missing
    // predecessor leave both last and running untouched, so a gap does not allow a repeat signal
    // of the same side.
    int last = 0;
    int running = 0;
    bool seen = false;
    for (size_t i = 0; i < count; ++i) {
        code[i] = 0;
        age[i] = 0;
        if (i == 0 || !Calc_Has(mama[i - 1]) || !Calc_Has(fama[i - 1]))
            continue;
        if (seen)
            ++running;
        int signal = 0;
        if (last != 1 && mama[i] > fama[i])
            signal = 1;
        else if (last != -1 && fama[i] > mama[i])
            signal = -1;
        if (signal != 0) {
            code[i] = signal;
            last = signal;
            running = 0;
            seen = true;
        }
        age[i] = running;
    }
}

void Calc_TDMA(const double* high, const double* low, size_t count, int lookBack, int average, int extend,
               double* bullish, double* bearish)
{
    using namespace AdaptiveAverages_detail;
    // A unit of fewer bars than the look-back never fills it: nothing starts there.
    if (average < 1 || periodOf(lookBack) > count) {
        std::fill(bullish, bullish + count, kCalcNone);
        std::fill(bearish, bearish + count, kCalcNone);
        return;
    }
    const size_t span = periodOf(lookBack);
    // The ring can be shorter than the average, but the divisor is not: with average 5 and 3 bars,
    // the sums still divide by 5.
    const size_t avg = std::min(size_t(average), std::max<size_t>(count, 1));
    const double divisor = double(average);
    const int bars = std::max(extend, 1);
    // Rings of the taken bars: the averages' window, and the look-back windows of lows
    // and highs, each with its own fill (the look-back windows are emptied apart).
    std::vector<double> avgLow(avg), avgHigh(avg), lows(span), highs(span);
    size_t avgFill = 0, avgSlot = 0, lowFill = 0, highFill = 0, slot = 0;
    double sumLow = 0.0, sumHigh = 0.0;
    int bull = 0, bear = 0;
    for (size_t i = 0; i < count; ++i) {
        bullish[i] = bearish[i] = kCalcNone;
        const double h = high[i], l = low[i];
        if (!Calc_Has(h) || !Calc_Has(l))
            continue;
        sumLow += l;
        sumHigh += h;
        if (avgFill == avg) {
            sumLow -= avgLow[avgSlot];
            sumHigh -= avgHigh[avgSlot];
        } else {
            ++avgFill;
        }
        avgLow[avgSlot] = l;
        avgHigh[avgSlot] = h;
        avgSlot = avgSlot + 1 == avg ? 0 : avgSlot + 1;

        // Both look-back rings share the slot of the newest bar; a ring emptied
        // counts only the bars appended since. A full ring with nothing beyond `v`
        // (above it for the lows, below it for the highs) fires.
        lows[slot] = l;
        highs[slot] = h;
        // Walks from the newest bar backwards; adding span before subtracting k keeps the unsigned
        // index from wrapping. The comparisons are strict, so a bar that ties the extreme still
        // fires.
        auto fires = [&](const std::vector<double>& ring, size_t fill, double v, bool top) {
            if (fill < span)
                return false;
            for (size_t k = 0; k < fill; ++k) {
                const double x = ring[(slot + span - k) % span];
                if (top ? x > v : x < v)
                    return false;
            }
            return true;
        };
        lowFill = std::min(lowFill + 1, span);
        if (fires(lows, lowFill, l, true)) {
            bull = bars;
            bear = 0;
            // The highs' window is emptied before this bar is counted into it, so this bar becomes
            // its first entry. The bearish case below empties the lows' window after the count, so
            // that one restarts with the next taken bar.
            highFill = 0;
        }
        if (bull > 0) {
            // The signal bar uses up one of the bars itself: an extend of 4 covers it and the next
            // three taken bars, unless a new signal restarts or ends the run.
            --bull;
            bullish[i] = sumLow / divisor;
        }
        highFill = std::min(highFill + 1, span);
        if (fires(highs, highFill, h, false)) {
            bear = bars;
            bull = 0;
            lowFill = 0;
        }
        if (bear > 0) {
            --bear;
            bearish[i] = sumHigh / divisor;
        }
        slot = slot + 1 == span ? 0 : slot + 1;
    }
}

std::vector<int> Calc_RainbowPeriods(int a, int b, double inc)
{
    // The wider type keeps p plus a step from overflowing when the periods are near the int limit.
    const long long lo = std::max(std::min(a, b), 1);
    const long long hi = std::max(std::max(a, b), 1);
    std::vector<int> out;
    for (long long p = lo; p <= hi;) {
        out.push_back(int(p));
        // With periods 4 to 20 and inc 0.5 the steps are 2, 3, 4 and 6, giving 4, 6, 9, 13, 19;
        // the larger bound itself need not appear.
        const double step = std::trunc(double(p) * inc + 0.4);
        // A NaN, negative or tiny increment steps by one; a huge one ends the list.
        p += step >= 1.0 ? (step > double(hi) ? hi : (long long)step) : 1;
    }
    return out;
}

uint32_t Calc_RainbowColour(int p, int hi, uint32_t first, uint32_t last)
{
    const double t = hi != 0 ? double(p) / double(hi) : 1.0;
    if (!(t > 0.0))
        return first;
    if (t >= 1.0)
        return last;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double lo = double((first >> shift) & 0xFF), up = double((last >> shift) & 0xFF);
        // Each byte is blended separately and truncated: halfway between 0 and 255 is 127.5,
        // stored as 127.
        out |= uint32_t(up * t + lo * (1.0 - t)) << shift;
    }
    return out;
}

std::vector<int> Calc_ParsePeriodList(const char16_t* text, size_t length, int maxPeriod)
{
    std::vector<int> out;
    size_t i = 0;
    for (;;) {
        while (i < length && (text[i] == u' ' || text[i] == u'\t' || text[i] == u','))
            ++i;
        if (i >= length)
            break;
        long long value = 0;
        while (i < length && text[i] >= u'0' && text[i] <= u'9') {
            // Clamping after every digit keeps a long run of digits from overflowing. With a
            // maximum of 200, "1234" goes 1, 12, 123, 200.
            value = std::min<long long>(value * 10 + (text[i] - u'0'), maxPeriod);
            ++i;
        }
        // Also what ends the loop on other characters, since i does not advance past them: "5, 10
        // x 20" yields 5 and 10.
        if (value < 1)
            break;
        out.push_back(int(value));
    }
    return out;
}
