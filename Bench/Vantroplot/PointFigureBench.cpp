// Point-and-figure columns of 50 years of daily closes (about 12,600 bars), per method:
// the kernel over the contiguous closes, and the series' full recalculation of the shown
// unit (gathering the closes from the items, the kernel, writing the items back). The
// bound is 1 ms per method. The histogram rows of the columns in view are reported too.
#include "Calc/PointFigure.h"
#include "DSeries/GraphDSeriesPFigure.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace PointFigureBench {

constexpr size_t kDays = 50 * 252;

const std::vector<double>& closes()
{
    static const std::vector<double> values = [] {
        std::vector<double> v(kDays);
        double price = 20.0;
        unsigned seed = 777;
        for (double& x : v) {
            seed = seed * 1103515245u + 12345u;
            price *= 1.0 + (double((seed >> 16) & 0x7FFF) / 32768.0 - 0.5) * 0.04;
            x = price;
        }
        return v;
    }();
    return values;
}

PFigureBoxing boxingOf(int method)
{
    return PFigureBoxing{method, 0.5, 1.0, 1000.0};
}

void BM_PFigureKernel(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    const size_t n = in.size();
    std::vector<double> column(n), box(n), x(n), price(n), size(n);
    std::vector<char16_t> glyph(n);
    const PFigureColumnsOut out{column.data(), box.data(), x.data(), price.data(), size.data(), glyph.data()};
    const PFigureBoxing boxing = boxingOf(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(PFigure_Columns(in.data(), n, boxing, 3, out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_PFigureKernel)->Arg(PFigure_Traditional)->Arg(PFigure_Manual)->Arg(PFigure_Percent)
    ->Unit(benchmark::kMicrosecond);

// One unit's computation as the series runs it (RecalcDSetPUnits of the shown unit).
void BM_PFigureSeriesUnit(benchmark::State& state)
{
    GraphDSeriesPFigure series(QStringLiteral("Price"), 1);
    series.SetCalcType(int(state.range(0)));
    series.SetManualSize(0.5);
    series.SetPercentSize(1.0);
    series.SetPUnits(5);
    const std::vector<double>& in = closes();
    for (size_t i = 0; i < in.size(); ++i)
        series.AppendOHLCv(30000.0 + double(i), u'D', in[i], in[i], in[i], in[i], 1000.0);
    for (auto _ : state) {
        series.RecalcDSetPUnits(5);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_PFigureSeriesUnit)->Arg(PFigure_Traditional)->Arg(PFigure_Manual)->Arg(PFigure_Percent)
    ->Unit(benchmark::kMicrosecond);

void BM_PFigureVolumeBins(benchmark::State& state)
{
    const std::vector<double>& in = closes();
    const size_t n = in.size();
    std::vector<double> column(n), box(n), x(n), price(n), size(n), volume(n, 1000.0);
    std::vector<char16_t> glyph(n);
    const PFigureColumnsResult r = PFigure_Columns(in.data(), n, boxingOf(PFigure_Manual), 3,
                                                   {column.data(), box.data(), x.data(), price.data(), size.data(),
                                                    glyph.data()});
    std::vector<double> up(kPFigureBins), down(kPFigureBins);
    for (auto _ : state) {
        benchmark::DoNotOptimize(PFigure_VolumeBins(column.data(), box.data(), in.data(), volume.data(), n, 0.0,
                                                    double(r.columns), up.data(), down.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}
BENCHMARK(BM_PFigureVolumeBins)->Unit(benchmark::kMicrosecond);

}   // namespace PointFigureBench
