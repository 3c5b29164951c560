// Latching the shared bars into a stack and painting a price pane, headless (the
// application is made by BenchMain.cpp).
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ObjectModel/GraphLegend.h"

#include "DovrauiDC.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace ChartCoreBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950

// 50 years of weekday bars, latched with every unit derived into three price panes;
// each pane then recalculates its series.
void BM_LatchFiftyYearsIntoThreePanes(benchmark::State& state)
{
    const auto days = GraphHarness::MakeWalk(kFirstDay, 50 * 261);
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(days);
    GraphHarness view(1280, 900);
    for (const char* tag : {"Price", "Second", "Third"})
        PriceChart_Add(view, QString::fromLatin1(tag));
    for (auto _ : state) {
        view.Stack().LatchOHLCvsDSet(bars);
        for (ChartCtrl* c : view.Stack().GetShownCharts())
            c->GetGraphForm()->RecalcLayout(0);
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = double(bars->GetCount());
    view.Stack().LatchOHLCvsDSet(nullptr);
    bars->Release();
}
BENCHMARK(BM_LatchFiftyYearsIntoThreePanes)->Unit(benchmark::kMillisecond);

// One price pane with its four axes, its legend label and the legend heading,
// 10,000 daily candles, 1920 x 1080.
void BM_PaintPricePane10kCandles(benchmark::State& state)
{
    GraphHarness view(1920, 1080);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 10000)));
    PriceChart_Add(view, QStringLiteral("Price"));
    view.SetLegend(new GraphLegend(LegendMODE_OHLCvs))->Code() = QStringLiteral("BENCH");
    QImage image = Dovraui_CreateImage(1920, 1080);
    view.PaintInto(image);   // first paint calculates the series
    for (auto _ : state) {
        image.fill(Qt::white);
        view.PaintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintPricePane10kCandles)->Unit(benchmark::kMillisecond);

}   // namespace ChartCoreBench
