// The Volume pane's recalculation and its zoom over 50 years of bars of all five units,
// each beside its floor measured in the same run: a plain loop over the volumes in one
// contiguous array per unit, taking the largest of each unit (the recalculation) or of
// the last fifth of the days (the zoom's Y range). Each benchmark times its floor itself
// before running and reports "floor_us" and "x_floor" (both thread CPU time).
#include "DSeries/GraphDSeriesVolume.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "BenchTiming.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cfloat>
#include <vector>

namespace VolumeRangeBench {

struct Bar
{
    double date;
    char16_t unit;
    double volume;
};

// Weekday bars from 1950 with a varying volume, a bar of each longer unit at its end
// (interleaved as the shared bars are).
const std::vector<Bar>& bars()
{
    static const std::vector<Bar> list = [] {
        std::vector<Bar> out;
        unsigned seed = 777;
        auto volume = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return 1000.0 + double((seed >> 16) & 0x7FFF);
        };
        for (int i = 0; i < 50 * 261; ++i) {
            const double date = 18264.0 + 7 * (i / 5) + i % 5;
            out.push_back({date, u'D', volume()});
            if (i % 5 == 4)
                out.push_back({date, u'W', volume()});
            if (i % 21 == 20)
                out.push_back({date, u'M', volume()});
            if (i % 63 == 62)
                out.push_back({date, u'Q', volume()});
            if (i % 261 == 260)
                out.push_back({date, u'Y', volume()});
        }
        return out;
    }();
    return list;
}

double ThreadUs()
{
    return BenchTiming_ThreadMs() * 1e3;
}

// Median of 15 timings of f (each repeated `inner` times), in microseconds per call.
template <class F>
double MedianUs(int inner, F&& f)
{
    return BenchTiming_MedianMs(15, [&] {
               for (int i = 0; i < inner; ++i)
                   f();
           }) * 1e3 / inner;
}

// The volumes of each unit in contiguous arrays, with their dates.
struct UnitColumns
{
    std::vector<double> date[6], volume[6];
    UnitColumns()
    {
        for (const Bar& b : bars()) {
            const int u = b.unit == u'Y' ? 1 : b.unit == u'Q' ? 2 : b.unit == u'M' ? 3 : b.unit == u'W' ? 4 : 5;
            date[u].push_back(b.date);
            volume[u].push_back(b.volume);
        }
    }
};

struct VolumePane
{
    GraphForm* form = nullptr;
    GraphDSeriesVolume* series = nullptr;
    VolumePane()
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Pane"), &rect);
        form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
        form->AttachAxis(new GraphAxis(QStringLiteral("Value")), GraphSide_Left);
        series = new GraphDSeriesVolume(QStringLiteral("Volume"), DrawStyleVolume_Bars);
        form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Value"));
        for (const Bar& b : bars())
            series->AppendOHLCvs(b.date, b.unit, 100.0, 101.0, 99.0, 100.0, b.volume, -DBL_MAX, 0);
        series->SetPUnits(EPUnits_Day);
        series->RecalcDSet(GRM_DSet, 1);
    }
    ~VolumePane()
    {
        form->RemoveDSeries(series->GetTag());
        series->Release();
        form->Release();
    }
};

void report(benchmark::State& state, double floorUs, double totalUs)
{
    const double mine = totalUs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["floor_us"] = floorUs;
    state.counters["x_floor"] = mine / floorUs;
}

// Every unit recalculated (the items' volumes read again, each unit's range stored).
void BM_VolumeRecalcFiveUnits(benchmark::State& state)
{
    VolumePane pane;
    const UnitColumns c;
    double sink = 0.0;
    const double floorUs = MedianUs(20, [&] {
        for (int u = 1; u <= 5; ++u) {
            double hi = -DBL_MAX;
            for (double v : c.volume[u])
                hi = std::max(hi, v);
            sink += hi;
        }
    });
    benchmark::DoNotOptimize(sink);
    const double t0 = ThreadUs();
    for (auto _ : state) {
        pane.series->RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(pane.series->ValueYmax(5));
    }
    report(state, floorUs, ThreadUs() - t0);
    state.counters["bars"] = double(bars().size());
}
BENCHMARK(BM_VolumeRecalcFiveUnits)->Unit(benchmark::kMicrosecond);

// The zoom's question: the range of the daily volumes of the last fifth of the dates.
void BM_VolumeZoomRange(benchmark::State& state)
{
    VolumePane pane;
    const UnitColumns c;
    const std::vector<double>& dates = c.date[5];
    const double from = dates[dates.size() * 4 / 5], to = dates.back();
    double sink = 0.0;
    const double floorUs = MedianUs(200, [&] {
        double hi = -DBL_MAX, lo = DBL_MAX;
        for (size_t i = 0; i < dates.size(); ++i)
            if (dates[i] >= from && dates[i] <= to) {
                hi = std::max(hi, c.volume[5][i]);
                lo = std::min(lo, c.volume[5][i]);
            }
        sink += hi + lo;
    });
    benchmark::DoNotOptimize(sink);
    double lo = 0.0, hi = 0.0;
    pane.series->SummariseLimitsX(from, to, lo, hi);   // the table is made at the first question
    const double t0 = ThreadUs();
    for (auto _ : state) {
        pane.series->SummariseLimitsX(from, to, lo, hi);
        benchmark::DoNotOptimize(hi);
    }
    report(state, floorUs, ThreadUs() - t0);
}
BENCHMARK(BM_VolumeZoomRange)->Unit(benchmark::kMicrosecond);

}   // namespace VolumeRangeBench
