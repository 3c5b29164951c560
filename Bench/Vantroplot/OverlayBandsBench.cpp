// The paint of a price chart of 10,000 daily candles at 1920 x 1080 alone, with the
// Bollinger bands, with the Ichimoku cloud and with both (leaves PriceBBIchimoku.png, or
// $VANTRO_BENCH_PNG_OVERLAYS). The overlays' kernels and recalculation are rows of
// IndicatorsBench.cpp, next to its floor loops.
#include "Controls/ChartOHLCCtrl.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiDC.h"
#include "DovrauiPump.h"

#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace OverlayBandsBench {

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

// The moving-average overlays' paints: the rainbow's 53 lines, the MMA's 12, MAMA's
// two lines with the band between them (reported next to the pane alone).
void BM_PaintPricePaneWithRainbow(benchmark::State& state)
{
    OneChart f({ID_Rainbow});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneWithRainbow)->Unit(benchmark::kMillisecond);

void BM_PaintPricePaneWithMMA(benchmark::State& state)
{
    OneChart f({ID_OverlayMMA});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneWithMMA)->Unit(benchmark::kMillisecond);

void BM_PaintPricePaneWithMAMA(benchmark::State& state)
{
    OneChart f({ID_OverlayMAMA});
    repaint(state, f);
}
BENCHMARK(BM_PaintPricePaneWithMAMA)->Unit(benchmark::kMillisecond);

}   // namespace OverlayBandsBench
