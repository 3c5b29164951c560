// The axes of a price pane drawn alone, in the geometry the pane gives them:
// 10,000 daily bars in view, 1920 x 1080 (the application is made by BenchMain.cpp).
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ObjectModel/GraphLegend.h"
#include "BenchTiming.h"

#include "DovrauiDC.h"

#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace AxisBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950

// The benchmark pane, laid out and painted once (series calculated).
struct Pane
{
    GraphHarness view{1920, 1080};
    QImage image = Dovraui_CreateImage(1920, 1080);

    explicit Pane(int days = 10000)
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, days)));
        PriceChart_Add(view, QStringLiteral("Price"));
        view.SetLegend(new GraphLegend(LegendMODE_OHLCvs))->Code() = QStringLiteral("BENCH");
        view.PaintInto(image);
    }
    GraphForm* form() { return view.Stack().GetShownCharts().front()->GetGraphForm(); }
    GraphAxis* axis(int side) { return form()->SelectAxis(side); }
};

void drawAxis(benchmark::State& state, int side)
{
    Pane pane;
    GraphAxis* axis = pane.axis(side);
    if (!axis) {
        state.SkipWithError("no axis on that side");
        return;
    }
    QPainter g(&pane.image);
    for (auto _ : state) {
        axis->DoDraw(g);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
}

// The time axis: every year, quarter, month, week and day boundary of 40 years.
void BM_DrawPeriodAxis10kDays(benchmark::State& state)
{
    drawAxis(state, GraphSide_Bottom);
}
BENCHMARK(BM_DrawPeriodAxis10kDays)->Unit(benchmark::kMillisecond);

// The time axis over a million days (about 2,700 years) in the same width, beside the
// 10k-day axis timed in the same run: "x_10k" is this paint over that one (thread CPU).
void BM_DrawPeriodAxis1MDays(benchmark::State& state)
{
    double tenK = 0.0;
    {
        Pane small;
        GraphAxis* axis = small.axis(GraphSide_Bottom);
        QPainter g(&small.image);
        axis->DoDraw(g);
        tenK = BenchTiming_MedianMs(31, [&] { axis->DoDraw(g); });
    }
    Pane pane(1000000);
    GraphAxis* axis = pane.axis(GraphSide_Bottom);
    QPainter g(&pane.image);
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state) {
        axis->DoDraw(g);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
    const double mine = (BenchTiming_ThreadMs() - t0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["10k_ms"] = tenK;
    state.counters["x_10k"] = mine / tenK;
}
BENCHMARK(BM_DrawPeriodAxis1MDays)->Unit(benchmark::kMillisecond);

// The pane's price axis (log10 axis in the mode the chart starts in).
void BM_DrawPriceAxis(benchmark::State& state)
{
    drawAxis(state, GraphSide_Left);
}
BENCHMARK(BM_DrawPriceAxis)->Unit(benchmark::kMicrosecond);

// The plain top and right axes: base line, hit box and an empty label flush.
void BM_DrawPlainAxes(benchmark::State& state)
{
    Pane pane;
    GraphAxis* top = pane.axis(GraphSide_Top);
    GraphAxis* right = pane.axis(GraphSide_Right);
    QPainter g(&pane.image);
    for (auto _ : state) {
        top->DoDraw(g);
        right->DoDraw(g);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
}
BENCHMARK(BM_DrawPlainAxes)->Unit(benchmark::kMicrosecond);

// A linear value axis in the price axis' place, over the same price range.
void BM_DrawLinearAxis(benchmark::State& state)
{
    Pane pane;
    GraphAxis* price = pane.axis(GraphSide_Left);
    GraphAxisLinear linear(QStringLiteral("Linear"));
    linear.SetStyle(0x20, 0);
    linear.SetAnnotations(0x201, 0);
    linear.NSDigitsMin() = 2;
    linear.SetViewLimitMin(price->ScaledLimitMin());
    linear.SetViewLimitMax(price->ScaledLimitMax());
    linear.SetSize(price->GetSide(), price->GetOriginX(), price->GetOriginY(), price->GetLength(),
                   price->GetAvailableDepth());
    linear.SetGridWidth(price->GetGridWidth());
    linear.RecalcLayout(0);
    QPainter g(&pane.image);
    for (auto _ : state) {
        linear.DoDraw(g);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
}
BENCHMARK(BM_DrawLinearAxis)->Unit(benchmark::kMicrosecond);

// Label margins worked out again, as after a font or orientation change.
void BM_RecalcAxisLabels(benchmark::State& state)
{
    Pane pane;
    GraphAxis* axes[4] = {pane.axis(GraphSide_Bottom), pane.axis(GraphSide_Left), pane.axis(GraphSide_Top),
                          pane.axis(GraphSide_Right)};
    for (auto _ : state) {
        for (GraphAxis* a : axes) {
            a->SetRecalcMask(GRM_Labels | GRM_Titles, 0);
            benchmark::DoNotOptimize(a->RecalcLabels());
            benchmark::DoNotOptimize(a->RecalcTitles());
        }
    }
}
BENCHMARK(BM_RecalcAxisLabels)->Unit(benchmark::kMicrosecond);

}   // namespace AxisBench
