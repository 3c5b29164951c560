// The indicator chart windows: painting an RSI pane (signal line on, level fills) and
// the histogram panes (volume, MACD, price changes) with 10,000 daily bars at 1920 x
// 1080 against the price pane with 10,000 candles in the same run; and a stack of 20
// indicator windows over 50 years of daily bars, every series recalculated for all five
// units, with and without latching the bars first.
#include "Controls/ChartIndicatorCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"

#include <QImage>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace IndicatorWindowsBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kPaintBars = 10000;
constexpr int kFiftyYears = 50 * 261;   // weekdays

void PaintLoop(benchmark::State& state, GraphHarness& view, ChartCtrl* chart)
{
    QImage image = Dovraui_CreateImage(1920, 1080);
    view.PaintInto(image);   // the first paint calculates and zooms
    chart->SetAutoZoom(false);
    for (auto _ : state) {
        image.fill(Qt::white);
        view.PaintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintRSIPane(benchmark::State& state)
{
    QWidget parent;
    GraphHarness view(1920, 1080);
    ChartIndicatorCtrl* rsi = IndicatorWindow_Build(view, view.Tree().DeclareItem(QStringLiteral("Charts")),
                                                    *ChartIndicator_FindKind(QStringLiteral("RSI")), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kPaintBars)));
    if (GraphDSeries* s = rsi->GetGraphForm()->SelectDSeries(QStringLiteral("RSI")))
        s->SetConfig_i(QStringLiteral("Signaline"), 1);
    PaintLoop(state, view, rsi);
}
BENCHMARK(BM_PaintRSIPane)->Unit(benchmark::kMillisecond);

// The histogram panes (the volume's bars, MACD with its histogram, the price changes)
// with the same bars, beside the RSI pane and the price pane of the same run; the
// series drawn in `style` where one is given.
void PaintHistogramPane(benchmark::State& state, const char* kind, int style = 0)
{
    QWidget parent;
    GraphHarness view(1920, 1080);
    ChartIndicatorCtrl* chart = IndicatorWindow_Build(view, view.Tree().DeclareItem(QStringLiteral("Charts")),
                                                      *ChartIndicator_FindKind(QString::fromLatin1(kind)), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kPaintBars)));
    if (GraphDSeries* s = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(kind)); s && style)
        s->SetDrawStyle(style);
    PaintLoop(state, view, chart);
}

// The volume pane as it opens (a line) and as bars.
void BM_PaintVolumePane(benchmark::State& state)
{
    PaintHistogramPane(state, "Volume");
}
BENCHMARK(BM_PaintVolumePane)->Unit(benchmark::kMillisecond);

void BM_PaintVolumeBarsPane(benchmark::State& state)
{
    PaintHistogramPane(state, "Volume", 2);
}
BENCHMARK(BM_PaintVolumeBarsPane)->Unit(benchmark::kMillisecond);

void BM_PaintMACDPane(benchmark::State& state)
{
    PaintHistogramPane(state, "MACD");
}
BENCHMARK(BM_PaintMACDPane)->Unit(benchmark::kMillisecond);

void BM_PaintPBarsPane(benchmark::State& state)
{
    PaintHistogramPane(state, "PBars");
}
BENCHMARK(BM_PaintPBarsPane)->Unit(benchmark::kMillisecond);

void BM_PaintPricePane(benchmark::State& state)
{
    QWidget parent;
    GraphHarness view(1920, 1080);
    ChartCtrl* price =
        PriceChart_Build(view, view.Tree().DeclareItem(QStringLiteral("Charts")), QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kPaintBars)));
    PaintLoop(state, view, price);
}
BENCHMARK(BM_PaintPricePane)->Unit(benchmark::kMillisecond);

// Twenty windows of the kinds whose series exist, in turn.
struct TwentyWindows
{
    TwentyWindows() : view(1920, 1080)
    {
        QStringList kinds;
        for (const ChartIndicatorKind& k : ChartIndicator_Kinds())
            if (ChartIndicator_SeriesLanded(QString::fromLatin1(k.keyword)))
                kinds << QString::fromLatin1(k.keyword);
        DovraField props = view.Tree().DeclareItem(QStringLiteral("Charts"));
        for (int i = 0; i < 20 && !kinds.isEmpty(); ++i) {
            const ChartIndicatorKind& kind = *ChartIndicator_FindKind(kinds[i % kinds.size()]);
            const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(kind.keyword)).arg(i);
            auto* chart = new ChartIndicatorCtrl(kind, name);
            view.RegisterTarget(chart);
            chart->CreateGridProps(&view, props);
            chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 150, 80), &parent, 1);
            GraphDSeries* s = ChartIndicator_MakeSeries(QString::fromLatin1(kind.keyword), QString::fromLatin1(kind.keyword), -1, 1);
            s->CreateGridProps(chart, chart->r_GridProps());
            chart->AttachDSeries(s, QStringLiteral("Period"), QString::fromLatin1(kind.keyword));
            series.push_back(s);
            s->Release();
            chart->SetPUnits(EPUnits_Day);
            view.Stack().AddTailChartCtrl(chart);
        }
        bars = GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kFiftyYears));
    }
    ~TwentyWindows() { bars->Release(); }
    void Recalculate()
    {
        for (GraphDSeries* s : series)
            s->RecalcDSet(GRM_DSet, 1);
    }
    QWidget parent;
    GraphHarness view;
    std::vector<GraphDSeries*> series;
    GraphOHLCvsDSet* bars = nullptr;
};

void BM_RecalcTwentyIndicators(benchmark::State& state)
{
    TwentyWindows f;
    f.bars->AddRef();
    f.view.LatchBars(f.bars);
    f.Recalculate();
    for (auto _ : state)
        f.Recalculate();
    state.counters["windows"] = double(f.series.size());
}
BENCHMARK(BM_RecalcTwentyIndicators)->Unit(benchmark::kMillisecond);

void BM_LatchAndRecalcTwentyIndicators(benchmark::State& state)
{
    TwentyWindows f;
    for (auto _ : state) {
        f.bars->AddRef();
        f.view.LatchBars(f.bars);
        f.Recalculate();
    }
    state.counters["windows"] = double(f.series.size());
}
BENCHMARK(BM_LatchAndRecalcTwentyIndicators)->Unit(benchmark::kMillisecond);

}   // namespace IndicatorWindowsBench
