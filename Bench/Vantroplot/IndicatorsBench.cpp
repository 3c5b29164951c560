// The indicator panes' kernels and series over 50 years of bars of all five units,
// each next to the floor measured in the same run: the plainest SMA(20) and EMA(20)
// loops over the same closes in one contiguous array. Compare the items per second.
#include "Calc/AdaptiveAverages.h"
#include "Calc/DemarkCounts.h"
#include "Calc/DeviationSlope.h"
#include "Calc/Bands.h"
#include "Calc/EMADifference.h"
#include "Calc/Momentum.h"
#include "Calc/MovingAverages.h"
#include "Calc/Oscillators.h"
#include "Calc/TrendRange.h"
#include "DSeries/GraphDSeriesDeviationSlope.h"
#include "DSeries/GraphDSeriesBands.h"
#include "DSeries/GraphDSeriesIchimoku.h"
#include "DSeries/GraphDSeriesMACD.h"
#include "DSeries/GraphDSeriesPIVOT.h"
#include "DSeries/GraphDSeriesMAMA.h"
#include "DSeries/GraphDSeriesMAverages.h"
#include "DSeries/GraphDSeriesTDMA.h"
#include "Labels/GraphLabelMAverages.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/VantroplotCodes.h"
#include "DSeries/GraphDSeriesMSA.h"
#include "DSeries/GraphDSeriesRange.h"
#include "DSeries/GraphDSeriesTrend.h"
#include "DSeries/GraphDSeriesMomentum.h"
#include "DSeries/GraphDSeriesPriceChange.h"
#include "DSeries/GraphDSeriesRSI.h"
#include "DSeries/GraphDSeriesTDemark.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesVolumeFlow.h"
#include "Calc/VolumeFlow.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include "BenchTiming.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

namespace IndicatorsBench {

// One synthetic bar: a day count, a unit letter and a close. Nothing else is stored, because the
// code that feeds series or kernels derives highs, lows and volumes from the close or from the
// bar's index.
struct Bar
{
    // A day count in which 18264 is a Monday. A longer unit's bar carries the date of the weekday
    // bar it follows, so dates repeat in the mixed list.
    double date;
    char16_t unit;
    double close;
};

// Weekday bars from 1950 as a random walk, with a bar of each longer unit at its end
// (interleaved as the shared bars are).
const std::vector<Bar>& bars()
{
    // Built on the first call and kept for the life of the process, so every benchmark sees the
    // same bars and references or pointers into the list stay valid. The list holds 13,050 day,
    // 2,610 week, 621 month, 207 quarter and 50 year bars, 16,538 in all.
    static const std::vector<Bar> list = [] {
        std::vector<Bar> out;
        double price = 100.0;
        // The fixed seed makes the walk identical in every run; without it, times of two runs
        // would be measured on different prices.
        unsigned seed = 12345;
        auto rnd = [&seed] {
            // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator relies on.
            // The next line takes bits 16 to 30, since the low bits of such a generator repeat
            // after short cycles, and yields a value from 0 up to but not including 1.
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 16) & 0x7FFF) / 32768.0;
        };
        for (int i = 0; i < 50 * 261; ++i) {
            // Five bars to a week, with the weekend skipped: i = 7 gives 18264 + 7 * 1 + 2 =
            // 18273, the Wednesday of the second week.
            const double date = 18264.0 + 7 * (i / 5) + i % 5;
            // Each step multiplies the price by a factor from 0.98 to just under 1.02. The floor
            // of 1 keeps all closes positive, so the loops that skip closes of 0 or less take
            // every one of these bars.
            price = std::max(1.0, price * (1.0 + (rnd() - 0.5) * 0.04));
            out.push_back({date, u'D', price});
            // The longer bars are appended after the day bar that completes them, with its date
            // and price. At i = 104 both the week and the month end (104 % 5 = 4, 104 % 21 = 20),
            // so the list gets D, W and M entries in that order.
            if (i % 5 == 4)
                out.push_back({date, u'W', price});
            // Months, quarters and years are fixed counts of 21, 63 and 261 weekdays, not calendar
            // periods. A last period that is not full gets no bar.
            if (i % 21 == 20)
                out.push_back({date, u'M', price});
            if (i % 63 == 62)
                out.push_back({date, u'Q', price});
            if (i % 261 == 260)
                out.push_back({date, u'Y', price});
        }
        return out;
    }();
    return list;
}

// The closes of all units in one array, in the order and with the indices of bars(). Kernels run
// over this mixed array as one sequence of 16,538 values, whereas a series recalculation treats
// the five units separately; both count the same number of items.
const std::vector<double>& closes()
{
    static const std::vector<double> c = [] {
        std::vector<double> v;
        for (const Bar& b : bars())
            v.push_back(b.close);
        return v;
    }();
    return c;
}

// --- Plain loops of the definitions, the yardsticks of the series ------------------------
// Each definition as a plain loop over one unit's bars in contiguous arrays, the five
// units in turn as the series computes them. A series benchmark given one times it
// before its own loop (median of 15, thread CPU time) and reports "plain_us" and
// "x_plain": its own time per recalculation over the plain loops'.

// The bars of each unit code as columns: high and low 1% around the close, and the
// volume of the flow benchmarks (below).
struct UnitBars
{
    // Columns of equal length: index i is the same bar in all four, in date order.
    std::vector<double> high, low, close, volume;
};
// Declared ahead because the plain loops use it, while its definition needs flowInputs(), which
// comes further down. The result is indexed by unit code 1 to 5; entry 0 stays empty.
const std::vector<UnitBars>& unitBars();

// Marks "no value" in inputs and outputs. It is the lowest finite double, so a marked entry can
// never win a search for a maximum but would win one for a minimum, which is why minimum searches
// have to test has() first.
constexpr double kNone = -DBL_MAX;
// The comparison is also false for NaN and for minus infinity, so those count as missing too.
inline bool has(double v) { return v > -DBL_MAX; }
// The definitions' working range: a value below the minimum lowers it, otherwise one
// above the maximum raises it.
inline void widen(double v, double& lo, double& hi)
{
    // One test per value is enough as long as lo <= hi, since a value below the minimum cannot
    // also be above the maximum. Starting from 0 .. 0, the values -3 and 2 give -3 .. 0 and then
    // -3 .. 2.
    if (v < lo)
        lo = v;
    else if (v > hi)
        hi = v;
}

// Output and scratch columns, sized once for the largest unit.
struct PlainScratch
{
    // Sized for the bars of all units together, which is more than any one unit has, so no plain
    // loop allocates while it is timed. Each unit overwrites the results of the one before.
    std::vector<double> out, a, b;
    PlainScratch() : out(bars().size()), a(bars().size()), b(bars().size()) {}
};

// Rate of change: over the closes above 0, the window of the last `n` of them with the
// current one; rate = (close - oldest) / oldest * 100; the range starts at 0 .. 0.
void plainROC(PlainScratch& s, int n)
{
    // The codes run from 1 to 5; entry 0 of unitBars() has no bars.
    for (int unit = 1; unit <= 5; ++unit) {
        const std::vector<double>& close = unitBars()[size_t(unit)].close;
        // Accepted closes are packed here without gaps, so the window counts accepted bars, not
        // positions in the input.
        double* taken = s.a.data();
        double lo = 0.0, hi = 0.0;
        size_t t = 0;
        for (size_t i = 0; i < close.size(); ++i) {
            // The marker is written before any test, so each early continue leaves the bar with
            // "no value" instead of a result from an earlier unit or pass.
            s.out[i] = kNone;
            const double c = close[i];
            // Written as a negated comparison so that NaN is skipped as well; c <= 0.0 would let
            // it through.
            if (!(c > 0.0))
                continue;
            taken[t] = c;
            // Here t is still the index of the current close, so the window includes it. With n =
            // 20, t = 19 compares with entry 0 and t = 20 with entry 1, a distance of 19 closes.
            // The condition also keeps the unsigned subtraction from wrapping while fewer than n
            // closes are there.
            const double oldest = taken[t + 1 > size_t(n) ? t + 1 - size_t(n) : 0];
            ++t;
            // The first close is compared with itself and gives 0. A close of 105 against an
            // oldest of 100 gives 5. The divisor is above 0 because no other closes are taken.
            const double r = (c - oldest) / oldest * 100.0;
            s.out[i] = r;
            widen(r, lo, hi);
        }
        // Uses the range so that the compiler cannot drop the work of widen(), which the series
        // has to do as well.
        benchmark::DoNotOptimize(lo + hi);
    }
}

// Williams %R: bars with a close above 0 enter the window of the last `n`; from the
// second on, the highest valid high and lowest valid low of the window give
// (highest - close) / (highest - lowest) * -100.
void plainWmR(PlainScratch& s, int n)
{
    for (int unit = 1; unit <= 5; ++unit) {
        const UnitBars& u = unitBars()[size_t(unit)];
        double* highs = s.a.data();
        double* lows = s.b.data();
        size_t t = 0;
        for (size_t i = 0; i < u.close.size(); ++i) {
            s.out[i] = kNone;
            const double c = u.close[i];
            if (!(c > 0.0))
                continue;
            // Highs and lows go in unchecked, even when they are markers. Such a bar takes up a
            // place in the window, and the search below passes over the missing value.
            highs[t] = u.high[i];
            lows[t] = u.low[i];
            // The first accepted bar is stored for later windows but gets no result itself. From
            // here on t is a count, one past the current bar's index.
            if (++t == 1)
                continue;
            // The starting values are the losing extremes: a missing high cannot exceed kNone, and
            // an ll still at DBL_MAX after the search means the window had no valid low.
            double hh = kNone, ll = DBL_MAX;
            // The window is scanned afresh for each bar. With n = 14 and t = 15 it covers entries
            // 1 to 14, the last of them the current bar.
            for (size_t j = t > size_t(n) ? t - size_t(n) : 0; j < t; ++j) {
                if (highs[j] > hh)
                    hh = highs[j];
                if (has(lows[j]) && lows[j] < ll)
                    ll = lows[j];
            }
            // Equal extremes would divide by zero, so such a bar keeps its marker. With a highest
            // of 110, a lowest of 100 and a close of 105 the result is 5 / 10 * -100 = -50.
            if (has(hh) && ll < DBL_MAX && hh != ll)
                s.out[i] = (hh - c) / (hh - ll) * -100.0;
        }
    }
}

// CCI: bars with a close above 0 enter the window of the last `n` with their typical
// price (low + high + close) / 3; from the second on, the mean of the window's valid
// typical prices, their mean deviation from it, and (TP - mean) / deviation / 0.015;
// the range starts at 0 .. 0.
void plainCCI(PlainScratch& s, int n)
{
    for (int unit = 1; unit <= 5; ++unit) {
        const UnitBars& u = unitBars()[size_t(unit)];
        double* tp = s.a.data();
        double lo = 0.0, hi = 0.0;
        size_t t = 0;
        for (size_t i = 0; i < u.close.size(); ++i) {
            s.out[i] = kNone;
            const double c = u.close[i];
            if (!(c > 0.0))
                continue;
            // A bar lacking a high or low still enters the window, as a marker. It uses up one of
            // the n places but counts in neither the sum nor the divisor.
            const double typical = has(u.high[i]) && has(u.low[i]) ? (u.low[i] + u.high[i] + c) / 3.0 : kNone;
            tp[t] = typical;
            if (++t == 1)
                continue;
            // t already counts the current bar, so with n = 20 and t = 21 the window starts at
            // entry 1 and holds 20 entries.
            const size_t from = t > size_t(n) ? t - size_t(n) : 0;
            double sum = 0.0;
            size_t valid = 0;
            for (size_t j = from; j < t; ++j)
                if (has(tp[j])) {
                    sum += tp[j];
                    ++valid;
                }
            // A bar without a typical price of its own gets no result, even if its window has
            // valid ones.
            if (valid == 0 || !has(typical))
                continue;
            const double mean = sum / double(valid);
            double dev = 0.0;
            // A second pass is needed because the mean moves with every bar, and each distance to
            // it changes with it; a running sum cannot carry the deviation along.
            for (size_t j = from; j < t; ++j)
                if (has(tp[j]))
                    dev += std::fabs(tp[j] - mean);
            dev /= double(valid);
            // Equal typical prices have a deviation of 0, which must not become a divisor.
            if (dev == 0.0)
                continue;
            // Typical prices of 10, 11 and 12 have a mean of 11 and a mean deviation of 2/3, so
            // the last bar gets 1 / (2/3) / 0.015 = 100.
            const double cci = (typical - mean) / dev / 0.015;
            s.out[i] = cci;
            widen(cci, lo, hi);
        }
        benchmark::DoNotOptimize(lo + hi);
    }
}

// Chaikin money flow: bars with a valid high, low and close; MFV = volume * ((close -
// low) - (high - close)) / (high - low) (0 for a range of 0.0001 or less); over the last
// `n` of them (running sums) CMF = sum MFV / sum volume while that is above 0; the
// range starts at 0 .. 100.
void plainCMF(PlainScratch& s, int n)
{
    for (int unit = 1; unit <= 5; ++unit) {
        const UnitBars& u = unitBars()[size_t(unit)];
        double* mfv = s.a.data();
        double* vol = s.b.data();
        // While closes lie within their bars a result is between -1 and 1, so the upper end
        // remains at its starting 100 and only the lower end can move.
        double lo = 0.0, hi = 100.0, sm = 0.0, sv = 0.0;
        size_t t = 0;
        for (size_t i = 0; i < u.close.size(); ++i) {
            s.out[i] = kNone;
            const double h = u.high[i], l = u.low[i], c = u.close[i];
            if (!has(h) || !has(l) || !has(c))
                continue;
            // A missing volume counts as 0; the bar still takes a place in the window.
            const double v = has(u.volume[i]) ? u.volume[i] : 0.0;
            const double range = h - l;
            // The factor runs from -1 for a close at the low to 1 for a close at the high. With a
            // high of 12, a low of 10, a close of 11.5 and a volume of 1000 it is (1.5 - 0.5) / 2
            // = 0.5, which stores 500.
            mfv[t] = v * (std::fabs(range) > 0.0001 ? ((c - l) - (h - c)) / range : 0.0);
            vol[t] = v;
            sm += mfv[t];
            sv += v;
            // At this point t is the index of the entry just added. With n = 20 the first removal
            // is at t = 20, when entry 0 leaves and entries 1 to 20 remain. Raising t before this
            // test would shorten the window by one.
            if (t >= size_t(n)) {
                sm -= mfv[t - size_t(n)];
                sv -= vol[t - size_t(n)];
            }
            ++t;
            // With no volume in the window the bar keeps its marker, but its entries stay in the
            // running sums and leave them at the usual time.
            if (sv > 0.0) {
                const double cmf = sm / sv;
                s.out[i] = cmf;
                widen(cmf, lo, hi);
            }
        }
        benchmark::DoNotOptimize(lo + hi);
    }
}

// Rainbow: an average of the closes above 0 per period p from 3 to 100, p stepping by
// (int)(p * 0.05 + 0.4), at least 1 (53 averages). Simple: the running sum over the
// last p closes, from the second close on; exponential: e starts at 0, e += 2 / (p + 1)
// * (close - e).
void plainRainbow(PlainScratch& s, bool exponential)
{
    for (int unit = 1; unit <= 5; ++unit) {
        const std::vector<double>& close = unitBars()[size_t(unit)].close;
        double* taken = s.a.data();
        // The floor of 1 on the step matters: p = 3 gives int(0.55) = 0, and without it the loop
        // would not advance. Later p = 40 gives int(2.4) = 2, so 42 comes next.
        for (int p = 3; p <= 100; p += std::max(1, int(p * 0.05 + 0.4))) {
            double sum = 0.0, e = 0.0;
            // The weight of a new close, 0.5 for p = 3. As e starts at 0 and is not seeded with
            // the first close, a first close of 100 gives an average of 50, and the averages climb
            // towards the prices over the first bars.
            const double alpha = 2.0 / (p + 1.0);
            size_t t = 0;
            for (size_t i = 0; i < close.size(); ++i) {
                s.out[i] = kNone;
                const double c = close[i];
                if (!(c > 0.0))
                    continue;
                if (exponential) {
                    e += alpha * (c - e);
                    s.out[i] = e;
                    continue;
                }
                taken[t] = c;
                sum += c;
                // A single close gives no simple average. It is already in the sum, though, so the
                // second close gets the mean of both.
                if (++t == 1)
                    continue;
                // t has been raised already, so the entry leaving the window is t - 1 - p: with p
                // = 3 and t = 4 that is entry 0, and entries 1 to 3 remain.
                if (t > size_t(p))
                    sum -= taken[t - 1 - size_t(p)];
                // Until p closes have been taken the divisor is their actual number.
                s.out[i] = sum / double(std::min(t, size_t(p)));
            }
            // Inside the period loop on purpose: every average overwrites the same column, so
            // without a use after each one the compiler could drop all but the last.
            benchmark::DoNotOptimize(s.out.data());
        }
    }
}

// Times `plain` once warmed (median of 15, thread CPU time, ms).
double plainMs(const std::function<void()>& plain)
{
    // An untimed call first: it builds the shared bar lists on first use and brings the columns
    // into the cache, which would otherwise be charged to the first of the 15 samples.
    plain();
    return BenchTiming_MedianMs(15, plain);
}

// The timed loop of a series benchmark: every unit recalculated per iteration; with a
// plain loop (non-null), that is timed first and the ratio reported.
void recalcLoop(benchmark::State& state, GraphDSeries& series, const std::function<void()>& plain)
{
    // An empty function object tests as false, and the plain time is then 0 and goes unused.
    // Google Benchmark may call a benchmark function several times while it looks for an iteration
    // count, and each call measures the plain loop anew.
    const double plainTime = plain ? plainMs(plain) : 0.0;
    // Read after the plain loop has finished, so that its time is not counted as the series' own.
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state) {
        series.RecalcDSet(GRM_DSet, 1);
        // Reads a result after each recalculation, so that the calculated values are used.
        benchmark::DoNotOptimize(series.ValueYmax(5));
    }
    if (!plain)
        return;
    // Thread CPU time per iteration in ms, the same clock as the plain loop, so the two can be
    // divided. The lower limit of 1 prevents a division by zero if no iteration ran.
    const double mine = (BenchTiming_ThreadMs() - t0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // Milliseconds to microseconds. A plain loop of 0.2 ms and a recalculation of 0.3 ms are
    // reported as plain_us = 200 and x_plain = 1.5.
    state.counters["plain_us"] = plainTime * 1e3;
    state.counters["x_plain"] = mine / plainTime;
}

// The statistic behind "min" in the registrations below, taken over the repetitions of a
// benchmark, so it shows up only when repetitions are asked for. The fastest run is the one least
// disturbed by other load. The list must not be empty, since the iterator is dereferenced
// unchecked.
double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Runs a kernel over closes() with two output columns of the same length; a kernel with one result
// ignores the second. The kernel's type is a template parameter, so the call can be inlined and
// the floor loops carry no call overhead.
template <class Fill>
void overCloses(benchmark::State& state, Fill fill)
{
    const std::vector<double>& in = closes();
    // Allocated before the timed loop and reused, so an iteration measures the calculation and not
    // the allocator.
    std::vector<double> out(in.size()), extra(in.size());
    for (auto _ : state) {
        fill(in.data(), in.size(), out.data(), extra.data());
        // Together with the clobber below this makes the compiler treat the column as read from
        // outside, so the kernel's writes must really take place in each iteration.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

// A running sum, one addition and at most one subtraction per value. Other kernels are judged by
// how near they come to this rate.
void BM_FloorSMA20(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            sum += in[i];
            if (i >= 20)
                sum -= in[i - 20];
            // The divisor grows from 1 to 20 over the first 20 values: index 4 divides by 5, index
            // 19 and later by 20.
            out[i] = sum / double(i < 20 ? i + 1 : 20);
        }
    });
}
BENCHMARK(BM_FloorSMA20)->Unit(benchmark::kMicrosecond);

void BM_FloorEMA20(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        const double alpha = 2.0 / 21.0;
        double value = 0.0;
        for (size_t i = 0; i < n; ++i) {
            // The weight falls from 1 during the warm-up: index 0 has 2 / 2, so the first result
            // is the first close and the initial 0 has no effect; index 1 has 2/3, index 18 has
            // 0.1, and from index 19 on it stays at 2 / 21.
            const double w = i + 1 < 20 ? 2.0 / (double(i) + 2.0) : alpha;
            value = (1.0 - w) * value + w * in[i];
            out[i] = value;
        }
    });
}
BENCHMARK(BM_FloorEMA20)->Unit(benchmark::kMicrosecond);

void BM_KernelRSI(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) { Calc_RSI(in, n, 14, out); });
}
BENCHMARK(BM_KernelRSI)->Unit(benchmark::kMicrosecond);

// Two stages per iteration. The first fills the second column, which the other then reads as its
// input, so the order is fixed and the time covers both.
void BM_KernelStochRSI(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* stage) {
        Calc_RSIStochStage(in, n, 14, stage);
        Calc_WindowStochastic(stage, n, 14, 0.001, out);
    });
}
BENCHMARK(BM_KernelStochRSI)->Unit(benchmark::kMicrosecond);

// The average is run over the closes, not over a real indicator line, so its cost can be set
// beside the floors. This and the simple average below use the NoValue rule, where the price
// averages further down use NotPositive.
void BM_KernelSignalEMA(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        Calc_EMA(in, n, 15, CalcSkip::NoValue, out);
    });
}
BENCHMARK(BM_KernelSignalEMA)->Unit(benchmark::kMicrosecond);

void BM_KernelSignalSMA(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        Calc_SMA(in, n, 15, CalcSkip::NoValue, out);
    });
}
BENCHMARK(BM_KernelSignalSMA)->Unit(benchmark::kMicrosecond);

// Has its own loop because it fills five columns and overCloses() offers two. The first call
// produces the line and its signal, and the second builds the smoothed column from these two, so
// they cannot be swapped.
void BM_KernelMACD(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    std::vector<double> fast(in.size()), slow(in.size()), line(in.size()), signal(in.size()), smoothed(in.size());
    for (auto _ : state) {
        Calc_EMADifference(in.data(), in.size(), 12, 26, 9, false, {fast.data(), slow.data(), line.data(), signal.data()});
        Calc_SmoothedLine(line.data(), signal.data(), in.size(), 0.5, smoothed.data());
        benchmark::DoNotOptimize(smoothed.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_KernelMACD)->Unit(benchmark::kMicrosecond);

void BM_SeriesMACD(benchmark::State& state)
{
    const RECT rect{0, 0, 400, 300};
    // The form is created with new and ended by Release(), not delete. Both axes must be attached
    // under the names that the series is given below.
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("MACD")), GraphSide_Left);
    DovraField tree(QStringLiteral("Chart"));
    GraphDSeriesMACD* series = GraphDSeriesMACD::Factory(form, tree, form, QStringLiteral("Period"), QStringLiteral("MACD"));
    for (const Bar& b : bars())
        series->AppendOHLCvs(b.date, b.unit, b.close, b.close, b.close, b.close, 1000.0, 0, 0);
    // A first calculation ahead of the timed loop, so that work done just once after feeding does
    // not count as a recalculation.
    series->RecalcDSet(GRM_DSet, 1);
    for (auto _ : state) {
        series->RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(series->ValueYmax(5));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars().size()));
    // The contents are detached before the form's own reference is given up.
    form->DetachAll();
    form->Release();
}
BENCHMARK(BM_SeriesMACD)->Unit(benchmark::kMicrosecond);

// A series in a pane of its own, fed once; each iteration recalculates all five units.
void seriesRecalc(benchmark::State& state, CalcTypeRSI_e calc, int signaline)
{
    // The same order as in the other series benchmarks: form, axes, series, bars, settings, one
    // untimed calculation, then the loop. Google Benchmark may repeat the whole function, so each
    // call builds its own pane and releases it at the end.
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("RSI")), GraphSide_Left);
    // The draw style follows the calculation type, so the series is set up for one of the two
    // indicators throughout.
    auto* series = new GraphDSeriesRSI(QStringLiteral("RSI"), calc,
                                       calc == CalcTypeRSI_RSI ? DrawStyleRSI_RSI : DrawStyleRSI_StochRSI);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("RSI"));
    for (const Bar& b : bars())
        series->AppendOHLCvs(b.date, b.unit, b.close, b.close, b.close, b.close, 1000.0, 0, 0);
    // Set before the first calculation, so the signal line is already switched on or off for the
    // whole timed loop.
    series->SetConfig_i(QStringLiteral("Signaline"), signaline);
    series->RecalcDSet(GRM_DSet, 1);
    for (auto _ : state) {
        series->RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(series->ValueYmax(5));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars().size()));
    // The series is taken out of the form first, under the tag it was created with. Then the
    // reference held here is released, and the form last.
    form->RemoveDSeries(QStringLiteral("RSI"));
    series->Release();
    form->Release();
}

void BM_SeriesRSI(benchmark::State& state) { seriesRecalc(state, CalcTypeRSI_RSI, 0); }
BENCHMARK(BM_SeriesRSI)->Unit(benchmark::kMicrosecond);

// Differs from the benchmark above in the signal line alone, so the difference between the two
// times is the cost of that line.
void BM_SeriesRSIWithSignalLine(benchmark::State& state) { seriesRecalc(state, CalcTypeRSI_RSI, 1); }
BENCHMARK(BM_SeriesRSIWithSignalLine)->Unit(benchmark::kMicrosecond);

void BM_SeriesStochRSI(benchmark::State& state) { seriesRecalc(state, CalcTypeRSI_StochRSI, 0); }
BENCHMARK(BM_SeriesStochRSI)->Unit(benchmark::kMicrosecond);

// --- Trend, volatility and range oscillators --------------------------------------------
// The bars' highs and lows: 1% above and below the close.
struct HLC
{
    std::vector<double> high, low, close;
};

// Has the same length and order as closes(). A close of 100 gets a high of 101 and a low of 99, so
// no bar has a range of zero.
const HLC& hlc()
{
    static const HLC h = [] {
        HLC out;
        for (double c : closes()) {
            out.high.push_back(c * 1.01);
            out.low.push_back(c * 0.99);
            out.close.push_back(c);
        }
        return out;
    }();
    return h;
}

// The counterpart of overCloses() for kernels that need highs and lows: three input columns, two
// outputs, and the same count of items per iteration.
template <class Kernel>
void overHLC(benchmark::State& state, Kernel kernel)
{
    const HLC& in = hlc();
    const size_t n = in.close.size();
    std::vector<double> a(n), b(n);
    for (auto _ : state) {
        kernel(in.high.data(), in.low.data(), in.close.data(), n, a.data(), b.data());
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_KernelATR(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* out, double*) {
        Calc_ATR(h, l, c, n, 14, nullptr, out);
    });
}
BENCHMARK(BM_KernelATR)->Unit(benchmark::kMicrosecond);

void BM_KernelADX(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* out, double*) {
        // Only the final line is given a target; the other members of the output struct keep their
        // initial values.
        SCalcADXOut o;
        o.adx = out;
        Calc_ADX(h, l, c, n, 14, o);
    });
}
BENCHMARK(BM_KernelADX)->Unit(benchmark::kMicrosecond);

void BM_KernelVortex(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* plus, double* minus) {
        SCalcVortexOut o;
        o.viPlus = plus;
        o.viMinus = minus;
        Calc_Vortex(h, l, c, n, 14, o);
    });
}
BENCHMARK(BM_KernelVortex)->Unit(benchmark::kMicrosecond);

// The smoothing stage reads the raw column filled just before it, so the two calls must stay in
// this order.
void BM_KernelStochasticFull(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* raw, double* k) {
        // A third output column, since overHLC() passes only two. It keeps its memory between
        // calls, so the resize allocates on the first one and costs next to nothing afterwards.
        static thread_local std::vector<double> d;
        d.resize(n);
        Calc_StochasticK(h, l, c, n, 14, raw);
        Calc_StochasticSmooth(raw, c, n, CalcStochForm::Full, 3, 3, k, d.data());
    });
}
BENCHMARK(BM_KernelStochasticFull)->Unit(benchmark::kMicrosecond);

void BM_KernelWilliamsR(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* out, double*) {
        Calc_WilliamsR(h, l, c, n, 14, out);
    });
}
BENCHMARK(BM_KernelWilliamsR)->Unit(benchmark::kMicrosecond);

// The second column receives the typical prices, an intermediate result. The window of 20 is the
// one used by plainCCI() in the series benchmark.
void BM_KernelCCI(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* out, double* tp) {
        Calc_CCI(h, l, c, n, 20, tp, out);
    });
}
BENCHMARK(BM_KernelCCI)->Unit(benchmark::kMicrosecond);

// A trend or range series in a pane of its own, fed once with the bars' highs and lows;
// each iteration recalculates all five units.
// `perBar`: how many results a bar counts for (the averages of a set); `ready` runs once
// after the first calculation (null: nothing).
// The series has its settings (and so its labels) as in a chart. `plain`: the plain loop
// of its definition to report against (null: none).
template <class Make>
void trendRangeRecalc(benchmark::State& state, Make make, int64_t perBar = 1,
                      const std::function<void(GraphDSeries*)>& ready = nullptr,
                      const std::function<void()>& plain = nullptr)
{
    // One set-up for many kinds of series: the caller's factory supplies the object, and
    // everything else is equal, so the times of different indicators can be compared.
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("Value")), GraphSide_Left);
    DovraField tree(QStringLiteral("Chart"));
    GraphDSeries* series = make();
    // Comes before the bars are fed and before `ready` runs, because callers reach for the label
    // in `ready`, and the labels come with these settings.
    series->CreateGridProps(form, tree);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Value"));
    // The high and low are the same 1% around the close that unitBars() holds, so a plain loop and
    // the series it is compared with work on the same prices.
    for (const Bar& b : bars())
        series->AppendOHLCvs(b.date, b.unit, b.close, b.close * 1.01, b.close * 0.99, b.close, 1000.0, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    // Runs before the timed loop, so a setting changed here applies to all timed recalculations.
    // The change itself is not timed.
    if (ready)
        ready(series);
    recalcLoop(state, *series, plain);
    // A set of averages counts as one pass over the bars for each average: with 12 of them an
    // iteration counts 12 * 16,538 = 198,456 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars().size()) * perBar);
    // Asks the series for its tag, so the factory is free to choose the name.
    form->RemoveDSeries(series->GetTag());
    series->Release();
    form->Release();
}

void BM_SeriesADX(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesADX(QStringLiteral("ADX"), CalcTypeADX_ADX, DrawStyleADX_Lines); });
}
BENCHMARK(BM_SeriesADX)->Unit(benchmark::kMicrosecond);

void BM_SeriesATR(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesATR(QStringLiteral("ATR"), DrawStyleATR_Line); });
}
BENCHMARK(BM_SeriesATR)->Unit(benchmark::kMicrosecond);

void BM_SeriesVORTEX(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesVORTEX(QStringLiteral("VORTEX"), DrawStyleVORTEX_Lines); });
}
BENCHMARK(BM_SeriesVORTEX)->Unit(benchmark::kMicrosecond);

void BM_SeriesSTO(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesSTO(QStringLiteral("STO"), DrawStyleSTO_Lines); });
}
BENCHMARK(BM_SeriesSTO)->Unit(benchmark::kMicrosecond);

void BM_SeriesWmR(benchmark::State& state)
{
    // Allocated outside the timed parts. The lambda holds a reference to it, so it must live until
    // trendRangeRecalc() has returned.
    PlainScratch scratch;
    trendRangeRecalc(
        state, [] { return new GraphDSeriesWmR(QStringLiteral("WmR"), DrawStyleWilliams_Line); }, 1, nullptr,
        [&scratch] { plainWmR(scratch, 14); });
}
// The fastest repetition is reported as well because x_plain is a ratio of two measurements, and
// load on the machine during either of them would shift it.
BENCHMARK(BM_SeriesWmR)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_SeriesCCI(benchmark::State& state)
{
    PlainScratch scratch;
    trendRangeRecalc(
        state, [] { return new GraphDSeriesCCI(QStringLiteral("CCI"), DrawStyleCCI_Line); }, 1, nullptr,
        [&scratch] { plainCCI(scratch, 20); });
}
BENCHMARK(BM_SeriesCCI)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

// The momentum oscillators' kernels over the closes (PVO over the same array as volumes).
void BM_KernelROC(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        Calc_RateOfChange(in, n, 20, CalcSkip::NotPositive, out);
    });
}
BENCHMARK(BM_KernelROC)->Unit(benchmark::kMicrosecond);

void BM_KernelKST(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* signal) {
        Calc_KST(in, n, {}, out, signal);
    });
}
BENCHMARK(BM_KernelKST)->Unit(benchmark::kMicrosecond);

// The two rates of change, over 14 and 11 closes, are inputs of the last step, so all three calls
// belong in the iteration. With three columns to fill it cannot use overCloses().
void BM_KernelCoppock(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    std::vector<double> a(in.size()), b(in.size()), out(in.size());
    for (auto _ : state) {
        Calc_RateOfChange(in.data(), in.size(), 14, CalcSkip::NotPositive, a.data());
        Calc_RateOfChange(in.data(), in.size(), 11, CalcSkip::NotPositive, b.data());
        Calc_Coppock(a.data(), b.data(), in.size(), 10, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_KernelCoppock)->Unit(benchmark::kMicrosecond);

void BM_KernelTSI(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* signal) {
        Calc_TSI(in, n, 25, 13, 7, out, signal);
    });
}
BENCHMARK(BM_KernelTSI)->Unit(benchmark::kMicrosecond);

// The null entries are intermediate columns that are not asked for; only the line and its signal
// are stored. PMO and PVO below do the same.
void BM_KernelTRIX(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* signal) {
        Calc_TRIX(in, n, 15, 9, {nullptr, nullptr, nullptr, out, signal});
    });
}
BENCHMARK(BM_KernelTRIX)->Unit(benchmark::kMicrosecond);

void BM_KernelPMO(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* signal) {
        Calc_PMO(in, n, 35, 20, 9, {nullptr, nullptr, out, signal});
    });
}
BENCHMARK(BM_KernelPMO)->Unit(benchmark::kMicrosecond);

void BM_KernelPVO(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* signal) {
        Calc_PVO(in, n, 12, 26, 9, {nullptr, nullptr, out, signal});
    });
}
BENCHMARK(BM_KernelPVO)->Unit(benchmark::kMicrosecond);

// A momentum series fed once (volume varying with the close); each iteration
// recalculates all five units.
void momentumRecalc(benchmark::State& state, const SMomentumDesc& desc,
                    const std::function<void()>& plain = nullptr)
{
    // One pane set-up serves all momentum indicators, since they share a series class and differ
    // in the description passed in. The description's type is also the tag under which the series
    // is removed at the end.
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("Value")), GraphSide_Left);
    DovraField tree(QStringLiteral("Chart"));
    auto* series = new GraphDSeriesMomentum(desc, QString::fromLatin1(desc.type), 1);
    series->CreateGridProps(form, tree);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Value"));
    // The volume moves with the price. With a constant one, an oscillator of volumes would have
    // nothing to measure. The open, high and low are simply the close.
    for (const Bar& b : bars())
        series->AppendOHLCvs(b.date, b.unit, b.close, b.close, b.close, b.close, 1000.0 + b.close, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    recalcLoop(state, *series, plain);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars().size()));
    form->RemoveDSeries(QString::fromLatin1(desc.type));
    series->Release();
    form->Release();
}

void BM_SeriesPVO(benchmark::State& state) { momentumRecalc(state, MomentumSeries::PVO()); }
BENCHMARK(BM_SeriesPVO)->Unit(benchmark::kMicrosecond);
void BM_SeriesPMO(benchmark::State& state) { momentumRecalc(state, MomentumSeries::PMO()); }
BENCHMARK(BM_SeriesPMO)->Unit(benchmark::kMicrosecond);
void BM_SeriesTRIX(benchmark::State& state) { momentumRecalc(state, MomentumSeries::TRIX()); }
BENCHMARK(BM_SeriesTRIX)->Unit(benchmark::kMicrosecond);
// The one momentum series with a plain loop to compare against, a window of 20 closes, as in the
// kernel benchmark above.
void BM_SeriesROC(benchmark::State& state)
{
    PlainScratch scratch;
    momentumRecalc(state, MomentumSeries::ROC(), [&scratch] { plainROC(scratch, 20); });
}
BENCHMARK(BM_SeriesROC)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);
void BM_SeriesKST(benchmark::State& state) { momentumRecalc(state, MomentumSeries::KST()); }
BENCHMARK(BM_SeriesKST)->Unit(benchmark::kMicrosecond);
void BM_SeriesRatio(benchmark::State& state) { momentumRecalc(state, MomentumSeries::Ratio()); }
BENCHMARK(BM_SeriesRatio)->Unit(benchmark::kMicrosecond);
void BM_SeriesCoppock(benchmark::State& state) { momentumRecalc(state, MomentumSeries::Coppock()); }
BENCHMARK(BM_SeriesCoppock)->Unit(benchmark::kMicrosecond);
void BM_SeriesTSI(benchmark::State& state) { momentumRecalc(state, MomentumSeries::TSI()); }
BENCHMARK(BM_SeriesTSI)->Unit(benchmark::kMicrosecond);

// --- Volume flow, on-balance volume, force index, Aroon, volume --------------------------

// High, low and volume beside the closes: a band of 1% around the close and a volume
// that varies from bar to bar.
struct FlowInputs
{
    std::vector<double> high, low, volume;
};
// Indexed like closes() and bars(), so entry i belongs to bar i of the mixed list, whatever its
// unit. Users rely on this to combine the lists.
const FlowInputs& flowInputs()
{
    static const FlowInputs f = [] {
        FlowInputs out;
        const std::vector<double>& c = closes();
        for (size_t i = 0; i < c.size(); ++i) {
            out.high.push_back(c[i] * 1.01);
            out.low.push_back(c[i] * 0.99);
            // Repeats every 17 bars between 1000 and 1160: bar 20 has 20 % 17 = 3 and so 1030. It
            // depends on the index alone and is the same in every run.
            out.volume.push_back(1000.0 + double(i % 17) * 10.0);
        }
        return out;
    }();
    return f;
}

// Splits the mixed list into one set of columns per unit. The bars are visited in list order, so
// each unit stays sorted by date.
const std::vector<UnitBars>& unitBars()
{
    static const std::vector<UnitBars> units = [] {
        // Six entries so that a unit code can be used as the index directly; entry 0 is not
        // filled.
        std::vector<UnitBars> out(6);
        const FlowInputs& f = flowInputs();
        for (size_t i = 0; i < bars().size(); ++i) {
            // The same code numbers the units here and in the plain loops' 1 to 5. Highs, lows and
            // volumes come from flowInputs(), the values that the flow series are fed with.
            UnitBars& u = out[size_t(GraphDSeries_UnitCode(bars()[i].unit))];
            u.high.push_back(f.high[i]);
            u.low.push_back(f.low[i]);
            u.close.push_back(bars()[i].close);
            u.volume.push_back(f.volume[i]);
        }
        return out;
    }();
    return units;
}

// Like overHLC(), with the volume as a fourth input and a third output column. Kernels leave
// unnamed what they do not need, as OBV and EFI do with the highs and lows.
template <class Kernel>
void overFlow(benchmark::State& state, Kernel kernel)
{
    const std::vector<double>& c = closes();
    const FlowInputs& f = flowInputs();
    std::vector<double> a(c.size()), b(c.size()), d(c.size());
    for (auto _ : state) {
        kernel(f.high.data(), f.low.data(), c.data(), f.volume.data(), c.size(), a.data(), b.data(), d.data());
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}

void BM_KernelChaikin(benchmark::State& state)
{
    overFlow(state, [](const double* h, const double* l, const double* c, const double* v, size_t n, double* a,
                       double* b, double*) { Calc_Chaikin(h, l, c, v, n, 3, 10, a, b); });
}
BENCHMARK(BM_KernelChaikin)->Unit(benchmark::kMicrosecond);

void BM_KernelCMF(benchmark::State& state)
{
    overFlow(state, [](const double* h, const double* l, const double* c, const double* v, size_t n, double* a,
                       double* b, double*) { Calc_CMF(h, l, c, v, n, 20, a, b); });
}
BENCHMARK(BM_KernelCMF)->Unit(benchmark::kMicrosecond);

void BM_KernelMFI(benchmark::State& state)
{
    overFlow(state, [](const double* h, const double* l, const double* c, const double* v, size_t n, double* a,
                       double*, double*) { Calc_MFI(h, l, c, v, n, 14, a); });
}
BENCHMARK(BM_KernelMFI)->Unit(benchmark::kMicrosecond);

void BM_KernelOBV(benchmark::State& state)
{
    overFlow(state, [](const double*, const double*, const double* c, const double* v, size_t n, double* a,
                       double* b, double*) { Calc_OBV(c, v, n, a, b); });
}
BENCHMARK(BM_KernelOBV)->Unit(benchmark::kMicrosecond);

void BM_KernelEFI(benchmark::State& state)
{
    overFlow(state, [](const double*, const double*, const double* c, const double* v, size_t n, double* a,
                       double* b, double*) { Calc_EFI(c, v, n, 20, a, b); });
}
BENCHMARK(BM_KernelEFI)->Unit(benchmark::kMicrosecond);

// Needs all three output columns, the reason overFlow() supplies that many.
void BM_KernelAroon(benchmark::State& state)
{
    overFlow(state, [](const double* h, const double* l, const double* c, const double*, size_t n, double* a,
                       double* b, double* d) { Calc_Aroon(h, l, c, n, 25, a, b, d); });
}
BENCHMARK(BM_KernelAroon)->Unit(benchmark::kMicrosecond);

// A series in a pane of its own, fed once with prices, volumes and shorts; each
// iteration recalculates all five units.
template <class Make>
void flowSeriesRecalc(benchmark::State& state, Make make, const std::function<void()>& plain = nullptr)
{
    // Differs from trendRangeRecalc() in what is fed: the volume varies from bar to bar and there
    // is a count of shorts, so series that draw on either have data to work with.
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("Value")), GraphSide_Left);
    DovraField tree(QStringLiteral("Chart"));
    GraphDSeries* series = make();
    series->CreateGridProps(form, tree);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Value"));
    const FlowInputs& f = flowInputs();
    const std::vector<Bar>& list = bars();
    // The two lists are joined by index, which holds because flowInputs() is built from closes()
    // in the order of bars().
    for (size_t i = 0; i < list.size(); ++i)
        series->AppendOHLCvs(list[i].date, list[i].unit, list[i].close, f.high[i], f.low[i], list[i].close,
                             f.volume[i], 500.0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    recalcLoop(state, *series, plain);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(list.size()));
    form->RemoveDSeries(series->GetTag());
    series->Release();
    form->Release();
}

void BM_SeriesChaikin(benchmark::State& state)
{
    flowSeriesRecalc(state, [] {
        return new GraphDSeriesChaikin(QStringLiteral("Chaikin"), CalcTypeChaikin_Default, DrawStyleChaikin_Default);
    });
}
BENCHMARK(BM_SeriesChaikin)->Unit(benchmark::kMicrosecond);

// Compares the series with plainCMF() over 20 bars. Both see the same highs, lows and volumes, as
// unitBars() is filled from flowInputs() too.
void BM_SeriesCMF(benchmark::State& state)
{
    PlainScratch scratch;
    flowSeriesRecalc(
        state, [] { return new GraphDSeriesCMF(QStringLiteral("CMF"), CalcTypeCMF_Default, DrawStyleCMF_Default); },
        [&scratch] { plainCMF(scratch, 20); });
}
BENCHMARK(BM_SeriesCMF)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

void BM_SeriesMFI(benchmark::State& state)
{
    flowSeriesRecalc(state, [] {
        return new GraphDSeriesMFI(QStringLiteral("MFI"), CalcTypeMFI_Default, DrawStyleMFI_Default);
    });
}
BENCHMARK(BM_SeriesMFI)->Unit(benchmark::kMicrosecond);

void BM_SeriesOBV(benchmark::State& state)
{
    flowSeriesRecalc(state, [] { return new GraphDSeriesOBV(QStringLiteral("OBV"), DrawStyleOBV_Default); });
}
BENCHMARK(BM_SeriesOBV)->Unit(benchmark::kMicrosecond);

void BM_SeriesEFI(benchmark::State& state)
{
    flowSeriesRecalc(state, [] { return new GraphDSeriesEFI(QStringLiteral("EFI"), DrawStyleEFI_Default); });
}
BENCHMARK(BM_SeriesEFI)->Unit(benchmark::kMicrosecond);

void BM_SeriesAroon(benchmark::State& state)
{
    flowSeriesRecalc(state, [] { return new GraphDSeriesAroon(QStringLiteral("Aroon"), DrawStyleAroon_UpDown); });
}
BENCHMARK(BM_SeriesAroon)->Unit(benchmark::kMicrosecond);

void BM_SeriesVolume(benchmark::State& state)
{
    flowSeriesRecalc(state, [] { return new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars); });
}
BENCHMARK(BM_SeriesVolume)->Unit(benchmark::kMicrosecond);

void BM_SeriesShorts(benchmark::State& state)
{
    flowSeriesRecalc(state, [] { return new GraphDSeriesShorts(QStringLiteral("Shorts"), DrawStyleShorts_Bars); });
}
BENCHMARK(BM_SeriesShorts)->Unit(benchmark::kMicrosecond);

// Overlay kernels over the same closes (the closes stand in for highs and lows where a
// kernel needs them). KAMA and each multiple or rainbow average compare with the floor.
void BM_KernelKAMA(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* er) { Calc_KAMA(in, n, 10, 2, 30, out, er); });
}
BENCHMARK(BM_KernelKAMA)->Unit(benchmark::kMicrosecond);

// The closes are passed as both the highs and the lows, so the kernel does its usual work on bars
// without any range.
void BM_KernelMAMA(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* fama) {
        Calc_MAMA(in, in, n, 0.5, 0.05, out, fama);
    });
}
BENCHMARK(BM_KernelMAMA)->Unit(benchmark::kMicrosecond);

void BM_KernelTDMA(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* bear) {
        Calc_TDMA(in, in, n, 12, 5, 4, out, bear);
    });
}
BENCHMARK(BM_KernelTDMA)->Unit(benchmark::kMicrosecond);

// Items per second of one average of the set: the whole set per iteration, counted
// as (averages x items).
void averagesOverCloses(benchmark::State& state, const std::vector<int>& periods, bool exponential)
{
    // A single output column serves all averages in turn. They are not kept, because only the time
    // of each pass matters.
    const std::vector<double>& in = closes();
    std::vector<double> out(in.size());
    for (auto _ : state) {
        for (int p : periods) {
            if (exponential)
                Calc_EMASeeded(in.data(), in.size(), p, CalcSkip::NotPositive, out.data());
            else
                Calc_SMA(in.data(), in.size(), p, CalcSkip::NotPositive, out.data());
            // Used after each average, not after the whole set, since the next one overwrites the
            // column.
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()) * int64_t(periods.size()));
}

// The argument chooses the kind: 0 for simple, 1 for exponential averages. The list has 12
// periods, the factor that BM_SeriesMMAPerAverage passes for its items.
void BM_KernelMMAPerAverage(benchmark::State& state)
{
    averagesOverCloses(state, {3, 5, 8, 10, 12, 15, 30, 35, 40, 45, 50, 60}, state.range(0) != 0);
}
BENCHMARK(BM_KernelMMAPerAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The periods are worked out once, before averagesOverCloses() starts its loop, so finding them is
// not timed.
void BM_KernelRainbowPerAverage(benchmark::State& state)
{
    averagesOverCloses(state, Calc_RainbowPeriods(3, 100, 0.05), state.range(0) != 0);
}
BENCHMARK(BM_KernelRainbowPerAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_KernelTDSequential(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    const size_t n = in.size();
    // One pair of columns for each of the three counts, allocated once for all iterations.
    std::vector<char16_t> bs(n), ss(n), bc(n), sc(n), bm(n), sm(n);
    for (auto _ : state) {
        // The setup has to come first, because both the countdown and the combo read the two
        // columns it fills. These two do not depend on each other.
        Calc_TDSetup(in.data(), n, 4, 9, bs.data(), ss.data());
        Calc_TDCountdown(in.data(), bs.data(), ss.data(), n, 2, 13, bc.data(), sc.data());
        Calc_TDCombo(in.data(), bs.data(), ss.data(), n, 2, 13, bm.data(), sm.data());
        benchmark::DoNotOptimize(sm.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_KernelTDSequential)->Unit(benchmark::kMicrosecond);

void BM_KernelPivots(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    for (auto _ : state) {
        // Adding up one level of each result makes every call count without storing the levels. An
        // item is one bar with all three methods, so a single method costs about a third of the
        // time shown per item.
        double sum = 0.0;
        for (size_t i = 0; i < in.size(); ++i)
            for (int method : {PivotMethod_Standard, PivotMethod_Fibonacci, PivotMethod_Demark})
                sum += Calc_PivotLevels(method, in[i], in[i] * 1.01, in[i] * 0.99, in[i]).p;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_KernelPivots)->Unit(benchmark::kMicrosecond);

// The deviation, slope and Fisher-transform kernels (dates: the bars' own) and series.
const std::vector<double>& dates()
{
    // Taken from bars() in the same order as closes(), so the slope kernels can use both with one
    // index. Where a longer unit's bar follows a day bar, two or more neighbouring dates are
    // equal.
    static const std::vector<double> d = [] {
        std::vector<double> v;
        for (const Bar& b : bars())
            v.push_back(b.date);
        return v;
    }();
    return d;
}

void BM_KernelStoredDeviation(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double* sq) {
        Calc_StoredDeviation(in, n, 20, out, sq);
    });
}
BENCHMARK(BM_KernelStoredDeviation)->Unit(benchmark::kMicrosecond);

void BM_KernelDPO(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) { Calc_DPO(in, n, n, 20, out); });
}
BENCHMARK(BM_KernelDPO)->Unit(benchmark::kMicrosecond);

void BM_KernelLinearSlope(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        // dates() is called within the timed kernel, but after the first call it merely returns
        // the finished list, a negligible cost beside the pass over all bars.
        Calc_LinearSlope(dates().data(), in, n, 20, out);
    });
}
BENCHMARK(BM_KernelLinearSlope)->Unit(benchmark::kMicrosecond);

void BM_KernelPoly2Slope(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* out, double*) {
        Calc_Poly2Slope(dates().data(), in, n, 20, out);
    });
}
BENCHMARK(BM_KernelPoly2Slope)->Unit(benchmark::kMicrosecond);

// Works from the highs and lows; the close is left unnamed. Both lines, the transform and its
// trigger, are written.
void BM_KernelFisher(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double*, size_t n, double* fisher, double* trigger) {
        Calc_FisherTransform(h, l, n, 10, fisher, trigger);
    });
}
BENCHMARK(BM_KernelFisher)->Unit(benchmark::kMicrosecond);

void BM_SeriesSTDEV(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesSTDEV(QStringLiteral("STDEV"), DrawStyleStdDev_Line); });
}
BENCHMARK(BM_SeriesSTDEV)->Unit(benchmark::kMicrosecond);

void BM_SeriesDPO(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesDPO(QStringLiteral("DPO"), DrawStyleDPO_Line); });
}
BENCHMARK(BM_SeriesDPO)->Unit(benchmark::kMicrosecond);

void BM_SeriesSLOPE(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesSLOPE(QStringLiteral("SLOPE"), DrawStyleSLOPE_Line); });
}
BENCHMARK(BM_SeriesSLOPE)->Unit(benchmark::kMicrosecond);

void BM_SeriesSLOPEPoly2(benchmark::State& state)
{
    trendRangeRecalc(state, [] {
        auto* s = new GraphDSeriesSLOPE(QStringLiteral("SLOPE"), DrawStyleSLOPE_Line);
        // The type is set inside the factory, so it applies before the bars are fed and before the
        // first calculation. The benchmark above leaves the type as constructed.
        s->SetCalcType(CalcTypeSLOPE_Poly2);
        return s;
    });
}
BENCHMARK(BM_SeriesSLOPEPoly2)->Unit(benchmark::kMicrosecond);

void BM_SeriesEhlerFT(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesEhlerFT(QStringLiteral("EhlerFT"), DrawStyleEhlerFT_Lines); });
}
BENCHMARK(BM_SeriesEhlerFT)->Unit(benchmark::kMicrosecond);

void BM_KernelPriceChanges(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* change, double* percent) {
        // The runs are integers and do not fit the double columns that overCloses() provides. The
        // vector keeps its memory between iterations, so only the first call allocates.
        static thread_local std::vector<int> runs;
        runs.resize(n);
        Calc_PriceChanges(in, n, change, percent, runs.data());
    });
}
BENCHMARK(BM_KernelPriceChanges)->Unit(benchmark::kMicrosecond);

void BM_SeriesPBars(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesPBars(QStringLiteral("PBars"), DrawStylePBars_Price); });
}
BENCHMARK(BM_SeriesPBars)->Unit(benchmark::kMicrosecond);

void BM_KernelAverageRelative(benchmark::State& state)
{
    overCloses(state, [](const double* in, size_t n, double* average, double* relative) {
        // The closes serve as all four prices, and the four relative results share one column,
        // each overwriting the last. That is enough here, since the values are not looked at.
        Calc_AverageRelative(in, in, in, in, n, 20, {average, relative, relative, relative, relative});
    });
}
BENCHMARK(BM_KernelAverageRelative)->Unit(benchmark::kMicrosecond);

void BM_SeriesMSA(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesMSA(QStringLiteral("MSA"), DrawStyleOHLCv_Lines); });
}
BENCHMARK(BM_SeriesMSA)->Unit(benchmark::kMicrosecond);

// --- Band and channel overlays of the price pane ------------------------------------------
// Kernels, and each overlay's full recalculation (all five units, items to items).

void BM_KernelBollinger(benchmark::State& state)
{
    // overHLC() hands out two columns, used for the upper and lower band, so the middle line gets
    // one of its own, created before timing starts and captured by reference.
    std::vector<double> middle(hlc().close.size());
    overHLC(state, [&middle](const double*, const double*, const double* c, size_t n, double* up, double* lo) {
        Calc_Bollinger(c, n, 20, 2.0, up, middle.data(), lo);
    });
}
BENCHMARK(BM_KernelBollinger)->Unit(benchmark::kMicrosecond);

void BM_KernelKeltner(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* up, double* lo) {
        Calc_Keltner(h, l, c, n, 20, 10, 3.0, {nullptr, nullptr, up, lo});
    });
}
BENCHMARK(BM_KernelKeltner)->Unit(benchmark::kMicrosecond);

void BM_KernelWindowExtremes(benchmark::State& state)
{
    overHLC(state, [](const double* h, const double* l, const double* c, size_t n, double* hi, double* lo) {
        Calc_WindowExtremes(h, l, c, n, 20, CalcTake::HighAndLow, hi, lo);
    });
}
BENCHMARK(BM_KernelWindowExtremes)->Unit(benchmark::kMicrosecond);

void BM_KernelIchimoku(benchmark::State& state)
{
    const size_t size = hlc().close.size();
    // Five lines are calculated: two go to the columns of overHLC() and the other three here. All
    // have one entry per bar, as the kernel is given that length.
    std::vector<double> c1(size), c2(size), c3(size);
    overHLC(state, [&](const double* h, const double* l, const double* c, size_t n, double* t, double* k) {
        Calc_Ichimoku(h, l, c, n, {}, {t, k, c1.data(), c2.data(), c3.data()});
    });
}
BENCHMARK(BM_KernelIchimoku)->Unit(benchmark::kMicrosecond);

void BM_SeriesBB(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands); });
}
BENCHMARK(BM_SeriesBB)->Unit(benchmark::kMicrosecond);

void BM_SeriesKeltner(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels); });
}
BENCHMARK(BM_SeriesKeltner)->Unit(benchmark::kMicrosecond);

void BM_SeriesDonchian(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesDonchian(QStringLiteral("Donchian"), DrawStyleDonchian_Channel); });
}
BENCHMARK(BM_SeriesDonchian)->Unit(benchmark::kMicrosecond);

// Calculates both sides, so the time stands for the fullest form of this overlay.
void BM_SeriesChandelierBoth(benchmark::State& state)
{
    trendRangeRecalc(state, [] {
        return new GraphDSeriesChandelier(QStringLiteral("Chandelier"), CalcTypeChandelier_Both,
                                          CalcTypeChandelier_Both);
    });
}
BENCHMARK(BM_SeriesChandelierBoth)->Unit(benchmark::kMicrosecond);

void BM_SeriesIchimoku(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud); });
}
BENCHMARK(BM_SeriesIchimoku)->Unit(benchmark::kMicrosecond);

// --- TD sequential and pivot-point overlays ------------------------------------------------
// Full recalculation (all five units): the TD setup and combo tags of every unit (the
// label's default options), and the records of all three pivot methods for every shown
// unit from the bars of its level unit.

void BM_SeriesTDemark(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags); });
}
BENCHMARK(BM_SeriesTDemark)->Unit(benchmark::kMicrosecond);

// The methods are flags joined with |, so one recalculation covers all three. As with the
// polynomial slope, this is set in the factory, ahead of the first calculation.
void BM_SeriesPIVOT(benchmark::State& state)
{
    trendRangeRecalc(state, [] {
        auto* s = new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard);
        s->SetCalcType(PivotMethod_Standard | PivotMethod_Fibonacci | PivotMethod_Demark);
        return s;
    });
}
BENCHMARK(BM_SeriesPIVOT)->Unit(benchmark::kMicrosecond);

// The moving-average overlays, full recalculation of all five units. MMA and Rainbow
// count every average of the set as a pass over the bars (items per second of one
// average, to compare with the floors); MAMA and TDMA count the bars.
void BM_SeriesMAMA(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesMAMA(QStringLiteral("MAMA"), DrawStyleMAMA_Lines); });
}
BENCHMARK(BM_SeriesMAMA)->Unit(benchmark::kMicrosecond);

void BM_SeriesTDMA(benchmark::State& state)
{
    trendRangeRecalc(state, [] { return new GraphDSeriesTDMA(QStringLiteral("TDMA-A"), CalcTypeTDaver_I); });
}
BENCHMARK(BM_SeriesTDMA)->Unit(benchmark::kMicrosecond);

// Arg 0 simple, 1 exponential (the labels' context commands).
void BM_SeriesMMAPerAverage(benchmark::State& state)
{
    // Read from the benchmark's argument and copied into the lambda. The factor of 12 below must
    // equal the number of averages in the set, or the items per second would no longer stand for
    // one average.
    const bool exponential = state.range(0) != 0;
    trendRangeRecalc(
        state, [] { return new GraphDSeriesMMA(QStringLiteral("MMA"), DrawStyleMMA_Lines); }, 12,
        [exponential](GraphDSeries* s) {
            // The simple kind needs no command, so the series is used as created. The cast is
            // valid because the factory just above returns exactly this class.
            if (exponential)
                static_cast<GraphDSeriesMMA*>(s)->MMALabel()->OnLabelContextRange(ID_MMAExponential);
        });
}
BENCHMARK(BM_SeriesMMAPerAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SeriesRainbowPerAverage(benchmark::State& state)
{
    // The same flag selects the kind in the series and in the plain loop, so x_plain compares like
    // with like. The factor of 53 is the number of periods that the stepping from 3 to 100
    // produces.
    const bool exponential = state.range(0) != 0;
    PlainScratch scratch;
    trendRangeRecalc(
        state, [] { return new GraphDSeriesRainbow(QStringLiteral("Rainbow"), DrawStyleRainbow_Lines); }, 53,
        [exponential](GraphDSeries* s) {
            if (exponential)
                static_cast<GraphDSeriesRainbow*>(s)->RainbowLabel()->OnLabelContextRange(ID_RainbowExponential);
        },
        [&scratch, exponential] { plainRainbow(scratch, exponential); });
}
BENCHMARK(BM_SeriesRainbowPerAverage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest);

}   // namespace IndicatorsBench

namespace IndicatorsBench {

// The plain loops alone, for the record (the series benchmarks time them themselves).
void BM_PlainLoop(benchmark::State& state)
{
    PlainScratch scratch;
    // The position in this array is the benchmark's argument: 0 rate of change, 1 Williams %R, 2
    // CCI, 3 money flow, 4 and 5 the simple and the exponential rainbow. The periods are those
    // used in the series benchmarks.
    const std::function<void()> loops[] = {
        [&] { plainROC(scratch, 20); },   [&] { plainWmR(scratch, 14); },        [&] { plainCCI(scratch, 20); },
        [&] { plainCMF(scratch, 20); },   [&] { plainRainbow(scratch, false); }, [&] { plainRainbow(scratch, true); },
    };
    // The index is not checked, so the range registered below has to match the array. A loop added
    // to the array needs a higher upper end there.
    const std::function<void()>& loop = loops[state.range(0)];
    // The shared bar lists may be built during the first iteration here, as there is no warming
    // call like the one in plainMs().
    for (auto _ : state) {
        loop();
        benchmark::ClobberMemory();
    }
}
// Both ends are included, giving six benchmarks for the six loops.
BENCHMARK(BM_PlainLoop)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}   // namespace IndicatorsBench
