// An inspection-cursor move over a price chart window (1920 x 400, daily candles) zoomed
// to its last 250 bars, with 1,000, 100,000 and 1,000,000 bars in the data set: the
// strips of the moved lines and the read-out of the bar under the cursor (its look-up,
// its box), painted over the chart's last full paint. The bars outside the view must
// not make a move dearer. The yardstick is the same move over the 1,000-bar set,
// measured in the same run: "1k_ms" is that move, "x_1k" this one over it (thread CPU).
#include "BenchTiming.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiPump.h"
#include "Vantrohub.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace InspectMoveBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kInView = 250;

struct ZoomedChart {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<GraphHarness> view = std::make_unique<GraphHarness>(1920, 400);
    ChartOHLCCtrl* chart = nullptr;
    QRect graph;
    int step = 0;

    explicit ZoomedChart(int bars)
    {
        const std::vector<SHarnessBar> days = GraphHarness::MakeWalk(kFirstDay, bars);
        view->LatchBars(GraphHarness::MakeBars(days, false));
        window->resize(1920, 400);
        chart = PriceChart_Make(*view, view->ChartList(), QStringLiteral("Price"), window.get(), nullptr,
                                RECT{0, 0, 1920, 400}, 100);
        view->AddChart(chart);
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(days[size_t(bars - kInView)].date, days.back().date);
        window->show();
        Settle();
        view->PostQelpeerSnc(view->ChartSink(), SNK_CtrlChart, CtrlChart_Inspect, LPARAM(view->ChartSink()));
        Settle();
        graph = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
        Move();   // the first read-out
    }
    // Runs the posted notifications, then the pending paints.
    static void Settle()
    {
        RunMsgPump2Until([] { return GetVantroCount(-1) == 0; }, 2000);
        QCoreApplication::processEvents();
    }
    // One move of the pointer along the plot's middle row, 7 pixels on, wrapping.
    void Move()
    {
        const int span = std::max(1, graph.width() - 20);
        const QPoint at(graph.left() + 10 + (step++ * 7) % span, graph.center().y());
        chart->DoDraw_CursorInspect(chart->mapToGlobal(at));
        QCoreApplication::processEvents();
    }
};

void BM_InspectMoveZoomedTo250(benchmark::State& state)
{
    double oneK = 0.0;
    {
        ZoomedChart small(1000);
        oneK = BenchTiming_MedianMs(31, [&] {
            for (int i = 0; i < 20; ++i)
                small.Move();
        }) / 20.0;
    }
    ZoomedChart zoomed(int(state.range(0)));
    const int before = zoomed.chart->GetFullPaintCount();
    const double t0 = BenchTiming_ThreadMs();
    for (auto _ : state)
        zoomed.Move();
    const double mine = (BenchTiming_ThreadMs() - t0) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["1k_ms"] = oneK;
    state.counters["x_1k"] = mine / oneK;
    state.counters["fullPaints"] = double(zoomed.chart->GetFullPaintCount() - before);
    state.counters["boxes"] = zoomed.chart->GetInspectReadout().box.isEmpty() ? 0.0 : 1.0;
}
BENCHMARK(BM_InspectMoveZoomedTo250)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}   // namespace InspectMoveBench
