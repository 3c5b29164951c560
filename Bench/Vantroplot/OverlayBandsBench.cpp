// The band and channel overlays of the price pane: their kernels and their series'
// full recalculation (all five units, items to items) over the same 50 years of bars as
// the indicator benchmarks, to be compared (items per second) with the floor loops of
// the same run (BM_FloorSMA20, BM_FloorEMA20 in IndicatorsBench.cpp); and the paint of
// a price chart of 10,000 daily candles at 1920 x 1080 alone and with the Bollinger
// bands and the Ichimoku cloud (leaves PriceBBIchimoku.png, or $VANTRO_BENCH_PNG_OVERLAYS).
#include "Calc/Bands.h"
#include "Calc/TrendRange.h"
#include "Controls/ChartOHLCCtrl.h"
#include "DSeries/GraphDSeriesBands.h"
#include "DSeries/GraphDSeriesIchimoku.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiDC.h"
#include "DovrauiPump.h"

#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace OverlayBandsBench {

struct Bar
{
    double date;
    char16_t unit;
    double close;
};

// The bars of IndicatorsBench: weekday bars from 1950 as a random walk, with a bar of
// each longer unit at its end, interleaved as the shared bars are.
const std::vector<Bar>& bars()
{
    static const std::vector<Bar> list = [] {
        std::vector<Bar> out;
        double price = 100.0;
        unsigned seed = 12345;
        auto rnd = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 16) & 0x7FFF) / 32768.0;
        };
        for (int i = 0; i < 50 * 261; ++i) {
            const double date = 18264.0 + 7 * (i / 5) + i % 5;
            price = std::max(1.0, price * (1.0 + (rnd() - 0.5) * 0.04));
            out.push_back({date, u'D', price});
            if (i % 5 == 4)
                out.push_back({date, u'W', price});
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

struct Columns
{
    std::vector<double> high, low, close;
};

const Columns& columns()
{
    static const Columns c = [] {
        Columns out;
        for (const Bar& b : bars()) {
            out.close.push_back(b.close);
            out.high.push_back(b.close * 1.01);
            out.low.push_back(b.close * 0.99);
        }
        return out;
    }();
    return c;
}

template <class Fill>
void overBars(benchmark::State& state, Fill fill)
{
    const Columns& in = columns();
    const size_t n = in.close.size();
    std::vector<double> a(n), b(n), c(n), d(n), e(n);
    for (auto _ : state) {
        fill(in, n, a.data(), b.data(), c.data(), d.data(), e.data());
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

void BM_KernelBollinger(benchmark::State& state)
{
    overBars(state, [](const Columns& in, size_t n, double* u, double* m, double* l, double*, double*) {
        Calc_Bollinger(in.close.data(), n, 20, 2.0, u, m, l);
    });
}
BENCHMARK(BM_KernelBollinger)->Unit(benchmark::kMicrosecond);

void BM_KernelKeltner(benchmark::State& state)
{
    overBars(state, [](const Columns& in, size_t n, double* u, double* l, double* ema, double* atr, double*) {
        Calc_Keltner(in.high.data(), in.low.data(), in.close.data(), n, 20, 10, 3.0, {ema, atr, u, l});
    });
}
BENCHMARK(BM_KernelKeltner)->Unit(benchmark::kMicrosecond);

void BM_KernelWindowExtremes(benchmark::State& state)
{
    overBars(state, [](const Columns& in, size_t n, double* hi, double* lo, double*, double*, double*) {
        Calc_WindowExtremes(in.high.data(), in.low.data(), in.close.data(), n, 20, CalcTake::HighAndLow, hi, lo);
    });
}
BENCHMARK(BM_KernelWindowExtremes)->Unit(benchmark::kMicrosecond);

void BM_KernelIchimoku(benchmark::State& state)
{
    overBars(state, [](const Columns& in, size_t n, double* t, double* k, double* c, double* a, double* b) {
        Calc_Ichimoku(in.high.data(), in.low.data(), in.close.data(), n, {}, {t, k, c, a, b});
    });
}
BENCHMARK(BM_KernelIchimoku)->Unit(benchmark::kMicrosecond);

// An overlay on a pane of its own, fed once; each iteration recalculates all five units.
template <class Make>
void overlayRecalc(benchmark::State& state, Make make)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Pane"), &rect);
    form->AttachAxis(new GraphAxis(QStringLiteral("Period")), GraphSide_Bottom);
    form->AttachAxis(new GraphAxis(QStringLiteral("Price")), GraphSide_Left);
    GraphDSeries* series = make();
    series->SetasOverlay(1);
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    for (const Bar& b : bars())
        series->AppendOHLCv(b.date, b.unit, b.close, b.close * 1.01, b.close * 0.99, b.close, 1000.0);
    series->RecalcDSet(GRM_DSet, 1);
    for (auto _ : state) {
        series->RecalcDSet(GRM_DSet, 1);
        benchmark::DoNotOptimize(series->ValueYmax(5));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bars().size()));
    form->RemoveDSeries(series->GetTag());
    series->Release();
    form->Release();
}

void BM_SeriesBB(benchmark::State& state)
{
    overlayRecalc(state, [] { return new GraphDSeriesBB(QStringLiteral("BB"), DrawStyleBB_Bands); });
}
BENCHMARK(BM_SeriesBB)->Unit(benchmark::kMicrosecond);

void BM_SeriesKeltner(benchmark::State& state)
{
    overlayRecalc(state, [] { return new GraphDSeriesKeltner(QStringLiteral("Keltner"), DrawStyleKeltner_Channels); });
}
BENCHMARK(BM_SeriesKeltner)->Unit(benchmark::kMicrosecond);

void BM_SeriesDonchian(benchmark::State& state)
{
    overlayRecalc(state, [] { return new GraphDSeriesDonchian(QStringLiteral("Donchian"), DrawStyleDonchian_Channel); });
}
BENCHMARK(BM_SeriesDonchian)->Unit(benchmark::kMicrosecond);

void BM_SeriesChandelierBoth(benchmark::State& state)
{
    overlayRecalc(state, [] {
        return new GraphDSeriesChandelier(QStringLiteral("Chandelier"), CalcTypeChandelier_Both,
                                          CalcTypeChandelier_Both);
    });
}
BENCHMARK(BM_SeriesChandelierBoth)->Unit(benchmark::kMicrosecond);

void BM_SeriesIchimoku(benchmark::State& state)
{
    overlayRecalc(state, [] { return new GraphDSeriesIchimoku(QStringLiteral("Ichimoku"), DrawStyleIchimoku_Cloud); });
}
BENCHMARK(BM_SeriesIchimoku)->Unit(benchmark::kMicrosecond);

// One price chart of 10,000 daily candles filling 1920 x 1080; `overlays` switched on.
struct OneChart
{
    explicit OneChart(std::initializer_list<unsigned> overlays) : view(1920, 1080)
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(18264.0, 10000)));
        const DovraField props = view.Tree().DeclareItem(QStringLiteral("Charts"));
        chart = PriceChart_Build(view, props, QStringLiteral("OHLCv"), &parent);
        RunMsgPump2Completion();
        for (unsigned id : overlays)
            Vantro_ExecuteCommand(chart, id);
        image = Dovraui_CreateImage(1920, 1080);
        view.PaintInto(image);   // the first paint calculates every series
        chart->SetAutoZoom(false);
    }
    QWidget parent;
    GraphHarness view;
    ChartOHLCCtrl* chart = nullptr;
    QImage image;
};

void repaint(benchmark::State& state, OneChart& f)
{
    for (auto _ : state) {
        f.image.fill(Qt::white);
        f.view.PaintInto(f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}

void BM_PaintPricePaneAlone(benchmark::State& state)
{
    OneChart f({});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneAlone)->Unit(benchmark::kMillisecond);

void BM_PaintPricePaneWithBB(benchmark::State& state)
{
    OneChart f({ID_BollingerBands});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneWithBB)->Unit(benchmark::kMillisecond);

void BM_PaintPricePaneWithIchimoku(benchmark::State& state)
{
    OneChart f({ID_IchimokuCloud});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneWithIchimoku)->Unit(benchmark::kMillisecond);

void BM_PaintPricePaneWithBBAndIchimoku(benchmark::State& state)
{
    OneChart f({ID_BollingerBands, ID_IchimokuCloud});
    repaint(state, f);
    const QString path = qEnvironmentVariableIsSet("VANTRO_BENCH_PNG_OVERLAYS")
                             ? qEnvironmentVariable("VANTRO_BENCH_PNG_OVERLAYS")
                             : QStringLiteral("PriceBBIchimoku.png");
    f.image.save(path);
}
BENCHMARK(BM_PaintPricePaneWithBBAndIchimoku)->Unit(benchmark::kMillisecond);

}   // namespace OverlayBandsBench
