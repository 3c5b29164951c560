// An indicator pane's zoom question (the Y range of the last fifth of 50 years of daily
// bars) answered from the first item in view, beside its yardstick measured in the same
// run: the walk from the unit's first item over the same items and columns. Each
// benchmark times its yardstick itself before running and reports "walk_us" and
// "x_walk" (both thread CPU time).
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/IndicatorDesc.h"
#include "BenchTiming.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <cmath>
#include <vector>

namespace IndicatorRangeBench {

constexpr int kDays = 50 * 261;

double Day(int i)
{
    return 18264.0 + 7 * (i / 5) + i % 5;
}

// Shorts over 50 years of weekdays (one unit), with two result-like columns per item.
struct Pane
{
    GraphDSeriesShorts series{QStringLiteral("Shorts"), DrawStyleShorts_Bars};
    std::vector<double> line, signal;
    Pane()
    {
        unsigned seed = 4242;
        for (int i = 0; i < kDays; ++i) {
            seed = seed * 1103515245u + 12345u;
            const double s = 1000.0 + double((seed >> 16) & 0x7FFF);
            series.AppendOHLCvs(Day(i), u'D', 1, 1, 1, 1, 1, s, int(seed % 1000));
            line.push_back(i % 9 == 0 ? kCalcNone : std::sin(i * 0.01) * 50.0);
            signal.push_back(std::cos(i * 0.013) * 40.0);
        }
        series.SetPUnits(EPUnits_Day);
        series.RecalcDSet(GRM_DSet, 1);
    }
    // What a series' column accessor does: the item's row of a contiguous column.
    auto value() const
    {
        return [this](const GraphDSet* item, size_t k) {
            return (k == 0 ? line : signal)[size_t(item->unitIndex)];
        };
    }
};

// Microseconds per call of f: the median of 15 timings of 50 calls (thread CPU time).
template <class F>
double WalkUs(F&& f)
{
    constexpr int kCalls = 50;
    return BenchTiming_MedianMs(15, [&] {
               for (int i = 0; i < kCalls; ++i)
                   f();
           }) * 1e3 / kCalls;
}

void report(benchmark::State& state, double walkUs, double totalUs)
{
    const double mine = totalUs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["walk_us"] = walkUs;
    state.counters["x_walk"] = mine / walkUs;
}

// The shared descriptor range of two gated columns over the per-unit view.
void BM_IndicatorColumnsZoomRange(benchmark::State& state)
{
    const Pane pane;
    const auto view = pane.series.UnitItems(EPUnits_Day);
    std::vector<GraphDSet*> walked;   // a plain list takes the walk
    for (GraphDSet* item : view)
        walked.push_back(item);
    const double from = Day(kDays * 4 / 5), to = Day(kDays - 1);
    const std::vector<size_t> columns{0, 1};
    double lo = 0.0, hi = 0.0, sink = 0.0;
    const double walkUs = WalkUs([&] {
        IndicatorColumns_Range(walked, columns, 0, from, to, lo, hi, pane.value());
        sink += hi;
    });
    benchmark::DoNotOptimize(sink);
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state) {
        IndicatorColumns_Range(view, columns, 0, from, to, lo, hi, pane.value());
        benchmark::DoNotOptimize(hi);
    }
    report(state, walkUs, (BenchTiming_ThreadMs() - t0) * 1e3);
}
BENCHMARK(BM_IndicatorColumnsZoomRange)->Unit(benchmark::kMicrosecond);

// The shorts' range (their changes) over the same view; the yardstick walks from the
// unit's first item as the series did.
void BM_ShortsZoomRange(benchmark::State& state)
{
    Pane pane;
    const auto view = pane.series.UnitItems(EPUnits_Day);
    const double from = Day(kDays * 4 / 5), to = Day(kDays - 1);
    double sink = 0.0;
    const double walkUs = WalkUs([&] {
        double hi = -DBL_MAX;
        for (const GraphDSet* item : view) {
            if (!Calc_Has(item->date) || item->date < from)
                continue;
            if (item->date > to)
                break;
            const double change = pane.series.Change(item);
            if (change != 0.0)
                hi = std::max(hi, std::abs(change));
        }
        sink += hi;
    });
    benchmark::DoNotOptimize(sink);
    double lo = 0.0, hi = 0.0;
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state) {
        pane.series.SummariseLimitsX(from, to, lo, hi);
        benchmark::DoNotOptimize(hi);
    }
    report(state, walkUs, (BenchTiming_ThreadMs() - t0) * 1e3);
}
BENCHMARK(BM_ShortsZoomRange)->Unit(benchmark::kMicrosecond);

}   // namespace IndicatorRangeBench
