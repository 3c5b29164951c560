// An indicator pane's zoom question (the Y range of the last fifth of 50 years of daily
// bars) answered from the first item in view, or from the series' range table, beside its
// yardstick measured in the same run: the walk from the unit's first item over the same
// items and columns (the series' earlier loop). Each benchmark times its yardstick
// itself before running and reports "walk_us" and "x_walk" (both thread CPU time); the
// range table's rows also report "inview_us" and "x_inview", the scan of the items in
// view from the first one found by binary search.
#include "DSeries/GraphDSeriesMSA.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "DSeries/GraphDSeriesPIVOT.h"
#include "DSeries/GraphDSeriesPatterns.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesxMAnnn.h"
#include "DSeries/IndicatorDesc.h"
#include "Labels/GraphLabelPatterns.h"
#include "ObjectModel/GraphForm.h"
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

// The shared descriptor range of two gated columns over the last fifth, with the plain
// list of the unit's items that takes the walk from the first.
struct ColumnsQuestion
{
    const Pane pane;
    const GraphDSetUnitView<GraphDSet> view = pane.series.UnitItems(EPUnits_Day);
    std::vector<GraphDSet*> walked;
    const double from = Day(kDays * 4 / 5), to = Day(kDays - 1);
    const std::vector<size_t> columns{0, 1};
    ColumnsQuestion()
    {
        for (GraphDSet* item : view)
            walked.push_back(item);
    }
    // Microseconds per answer of IndicatorColumns_Range over `items` dated a .. b (WalkUs).
    template <class Items>
    double Us(const Items& items, double a, double b) const
    {
        double lo = 0.0, hi = 0.0, sink = 0.0;
        const double us = WalkUs([&] {
            IndicatorColumns_Range(items, columns, 0, a, b, lo, hi, pane.value());
            sink += hi;
        });
        benchmark::DoNotOptimize(sink);
        return us;
    }
    // Times `answer()` in the benchmark's loop; the total in microseconds.
    template <class Answer>
    static double Loop(benchmark::State& state, Answer answer)
    {
        const double t0 = BenchTiming_ThreadMs();
        for (auto _ : state)
            benchmark::DoNotOptimize(answer());
        return (BenchTiming_ThreadMs() - t0) * 1e3;
    }
};

// Over the per-unit view: the scan of the items in view from the first found by binary search.
void BM_IndicatorColumnsZoomRange(benchmark::State& state)
{
    const ColumnsQuestion q;
    const double walkUs = q.Us(q.walked, q.from, q.to);
    double lo = 0.0, hi = 0.0;
    report(state, walkUs, ColumnsQuestion::Loop(state, [&] {
               IndicatorColumns_Range(q.view, q.columns, 0, q.from, q.to, lo, hi, q.pane.value());
               return hi;
           }));
}
BENCHMARK(BM_IndicatorColumnsZoomRange)->Unit(benchmark::kMicrosecond);

// From the range table, built before the timing (a zoom after the first question since
// the last change).
void BM_IndicatorColumnsTableZoomRange(benchmark::State& state)
{
    const ColumnsQuestion q;
    const double walkUs = q.Us(q.walked, q.from, q.to);
    const double inViewUs = q.Us(q.view, q.from, q.to);
    IndicatorRangeTable table;
    double lo = 0.0, hi = 0.0;
    const double totalUs = ColumnsQuestion::Loop(state, [&] {
        IndicatorColumns_Range(table, q.pane.series, EPUnits_Day, q.columns, 0, q.from, q.to, lo, hi, q.pane.value());
        return hi;
    });
    report(state, walkUs, totalUs);
    state.counters["inview_us"] = inViewUs;
    state.counters["x_inview"] = totalUs / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) / inViewUs;
}
BENCHMARK(BM_IndicatorColumnsTableZoomRange)->Unit(benchmark::kMicrosecond);

// The first question after a change: the table built over the whole unit, then answered.
// Its yardstick is the walk over the whole unit (what a question of the whole span costs).
void BM_IndicatorColumnsTableFirstAfterChange(benchmark::State& state)
{
    const ColumnsQuestion q;
    const double walkUs = q.Us(q.walked, -DBL_MAX, DBL_MAX);
    double lo = 0.0, hi = 0.0;
    report(state, walkUs, ColumnsQuestion::Loop(state, [&] {
               IndicatorRangeTable table;   // nothing built yet, as after a change
               IndicatorColumns_Range(table, q.pane.series, EPUnits_Day, q.columns, 0, q.from, q.to, lo, hi,
                                      q.pane.value());
               return hi;
           }));
}
BENCHMARK(BM_IndicatorColumnsTableFirstAfterChange)->Unit(benchmark::kMicrosecond);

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

// --- series whose own Y range starts at the first item (or record) in view ---------------

// A pane with one series fed 50 years of weekday bars (a zig-zag of prices, a monthly bar
// at each month's last weekday for the pivots) and calculated.
struct SeriesPane
{
    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    SeriesPane()
    {
        const RECT r{0, 0, 1920, 1080};
        form = new GraphForm(QStringLiteral("Pane"), &r);
        form->SetPUnits(EPUnits_Day);
        form->CreateGridProps(nullptr, chart);
    }
    ~SeriesPane()
    {
        form->DetachAll();
        form->Release();
    }
    static double Close(int i) { return 50.0 + 10.0 * std::sin(i * 0.02) + double((i * 7919) % 13) * 0.25; }
    template <class S>
    S* Join(S* s, bool months = false)
    {
        s->CreateGridProps(form, chart);
        for (int i = 0; i < kDays; ++i) {
            const double open = Close(i - 1), close = Close(i);
            const double high = std::max(open, close) + 0.5, low = std::min(open, close) - 0.5;
            s->AppendOHLCvs(Day(i), u'D', open, high, low, close, 1000.0, 0, 0);
            if (months && i % 21 == 20)
                s->AppendOHLCvs(Day(i - 20), u'M', open, high + 3.0, low - 3.0, close, 20000.0, 0, 0);
        }
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Value"));
        s->Release();
        s->SetPUnits(EPUnits_Day);
        s->RecalcDSet(GRM_DSet, 1);
        return s;
    }
};

// Times the series' SummariseLimitsX over the last fifth beside `walk` (the earlier loop
// from the unit's first item, answering lo .. hi).
template <class Walk>
void runZoom(benchmark::State& state, GraphDSeries& series, double from, double to, Walk walk)
{
    double sink = 0.0;
    const double walkUs = WalkUs([&] {
        double lo = -DBL_MAX, hi = -DBL_MAX;
        walk(from, to, lo, hi);
        sink += hi;
    });
    double lo = 0.0, hi = 0.0, wantLo = -DBL_MAX, wantHi = -DBL_MAX;
    series.SummariseLimitsX(from, to, lo, hi);
    walk(from, to, wantLo, wantHi);
    if (!(lo == wantLo && hi == wantHi))
        state.SkipWithError("the answer is not the walk's");
    benchmark::DoNotOptimize(sink);
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state) {
        series.SummariseLimitsX(from, to, lo, hi);
        benchmark::DoNotOptimize(hi);
    }
    report(state, walkUs, (BenchTiming_ThreadMs() - t0) * 1e3);
}

void widen(double v, double& lo, double& hi)
{
    lo = Calc_Has(lo) ? std::min(lo, v) : v;
    hi = Calc_Has(hi) ? std::max(hi, v) : v;
}

void BM_MSAZoomRange(benchmark::State& state)
{
    SeriesPane pane;
    auto* s = pane.Join(new GraphDSeriesMSA(QStringLiteral("MSA"), DrawStyleOHLCv_Lines));
    runZoom(state, *s, Day(kDays * 4 / 5), Day(kDays - 1), [&](double from, double to, double& lo, double& hi) {
        for (const GraphDSet* item : s->UnitItems(EPUnits_Day)) {
            if (!(item->date > 0.0) || item->date < from)
                continue;
            if (item->date > to)
                break;
            const double low = s->Field(item, MSA_Low), high = s->Field(item, MSA_High);
            if (Calc_Has(low))
                lo = Calc_Has(lo) ? std::min(lo, low) : low;
            if (Calc_Has(high))
                hi = Calc_Has(hi) ? std::max(hi, high) : high;
        }
        const double m = std::max(Calc_Has(lo) ? std::abs(lo) : 0.0, Calc_Has(hi) ? std::abs(hi) : 0.0);
        if (Calc_Has(lo) || Calc_Has(hi)) {
            lo = -m;
            hi = m;
        }
    });
}
BENCHMARK(BM_MSAZoomRange)->Unit(benchmark::kMicrosecond);

void BM_ReversalsZoomRange(benchmark::State& state)
{
    SeriesPane pane;
    auto* s = pane.Join(new GraphDSeriesReversals(QStringLiteral("Reversals"), DrawStyleReversals_Ellipses));
    auto* label = dynamic_cast<GraphLabelReversals*>(s->SelectLabel());
    if (!label) {
        state.SkipWithError("no label");
        return;
    }
    label->SetMask(~0u);
    runZoom(state, *s, Day(kDays * 4 / 5), Day(kDays - 1), [&](double from, double to, double& lo, double& hi) {
        for (const OverlayItem* item : s->UnitItems<OverlayItem>(EPUnits_Day)) {
            if (!(item->ownDate > 0.0) || item->ownDate < from)
                continue;
            if (item->ownDate > to)
                break;
            if (!int(s->Field(item, RV_Pattern)))
                continue;
            lo = Calc_Has(lo) ? std::min(lo, item->low) : item->low;
            hi = Calc_Has(hi) ? std::max(hi, item->high) : item->high;
        }
    });
}
BENCHMARK(BM_ReversalsZoomRange)->Unit(benchmark::kMicrosecond);

void BM_MAnnnZoomRange(benchmark::State& state)
{
    SeriesPane pane;
    auto* s = pane.Join(new GraphDSeriesxMAnnn(50, CalcTypeMAnnn_SMA));
    runZoom(state, *s, Day(kDays * 4 / 5), Day(kDays - 1), [&](double from, double to, double& lo, double& hi) {
        for (const SMAnnnItem* item : s->UnitItems<SMAnnnItem>(EPUnits_Day)) {
            const double a = s->Average(item);
            if (!(item->ownDate > 0.0) || !Calc_Has(a) || item->ownDate < from)
                continue;
            if (item->ownDate > to)
                break;
            widen(a, lo, hi);
        }
    });
}
BENCHMARK(BM_MAnnnZoomRange)->Unit(benchmark::kMicrosecond);

void BM_PIVOTZoomRange(benchmark::State& state)
{
    SeriesPane pane;
    auto* s = pane.Join(new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard), true);
    s->SetCalcType(PivotMethod_Standard | PivotMethod_Fibonacci | PivotMethod_Demark);
    s->RecalcDSet(GRM_DSet, 1);
    runZoom(state, *s, Day(kDays * 4 / 5), Day(kDays - 1), [&](double from, double to, double& lo, double& hi) {
        for (int method : {PivotMethod_Standard, PivotMethod_Fibonacci, PivotMethod_Demark})
            for (const SPivotRecord& r : s->Records(method, EPUnits_Day)) {
                if (r.to < from)
                    continue;
                if (r.from > to)
                    break;
                const SPivotLevels& l = r.levels;
                widen(l.p, lo, hi);
                if (method == PivotMethod_Demark) {
                    for (double v : {l.s1, l.r1})
                        widen(v, lo, hi);
                } else if (method == PivotMethod_Standard) {
                    for (double v : {l.s1, l.s2, l.r1, l.r2})
                        widen(v, lo, hi);
                } else {
                    for (double v : {l.s1, l.s2, l.s3, l.r1, l.r2, l.r3})
                        widen(v, lo, hi);
                }
            }
    });
}
BENCHMARK(BM_PIVOTZoomRange)->Unit(benchmark::kMicrosecond);

void BM_PFigureZoomRange(benchmark::State& state)
{
    GraphDSeriesPFigure s(QStringLiteral("Price"), 1);
    s.SetCalcType(PFigure_Manual);
    s.SetPUnits(EPUnits_Day);
    for (int i = 0; i < kDays; ++i)
        s.AppendOHLCv(Day(i), u'D', SeriesPane::Close(i), 0, 0, SeriesPane::Close(i), 1000.0);
    s.RecalcDSet(GRM_DSet, 1);
    const double columns = s.ValueXmax();
    runZoom(state, s, columns * 0.8, columns, [&](double from, double to, double& lo, double& hi) {
        for (const PFigureItem* item : s.UnitItems<PFigureItem>(EPUnits_Day)) {
            if (!Calc_Has(item->date) || !Calc_Has(item->close) || !Calc_Has(item->valueY))
                continue;
            if (item->date < from || item->date > to)
                continue;
            widen(item->valueY, lo, hi);
        }
    });
    state.counters["columns"] = columns;
}
BENCHMARK(BM_PFigureZoomRange)->Unit(benchmark::kMicrosecond);

// The price series without its column search (the walk it falls back to).
void BM_OHLCvWalkZoomRange(benchmark::State& state)
{
    GraphDSeriesOHLCv s(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    for (int i = 0; i < kDays; ++i) {
        const double open = SeriesPane::Close(i - 1), close = SeriesPane::Close(i);
        s.AppendOHLCvs(Day(i), u'D', open, std::max(open, close) + 0.5, std::min(open, close) - 0.5, close, 1000, 0, 0);
    }
    s.RecalcDSet(GRM_DSet, 1);
    s.SetPUnits(EPUnits_Day);
    s.SetColumnSearch(false);
    runZoom(state, s, Day(kDays * 4 / 5), Day(kDays - 1), [&](double from, double to, double& lo, double& hi) {
        bool first = true;
        for (const SOHLCvItem* item : s.UnitItems<SOHLCvItem>(EPUnits_Day)) {
            if (!(item->ownDate > 0.0) || !Calc_Has(item->low) || item->ownDate < from)
                continue;
            if (item->ownDate > to)
                break;
            lo = first ? item->low : std::min(lo, item->low);
            hi = first ? item->high : std::max(hi, item->high);
            first = false;
        }
    });
}
BENCHMARK(BM_OHLCvWalkZoomRange)->Unit(benchmark::kMicrosecond);

}   // namespace IndicatorRangeBench
