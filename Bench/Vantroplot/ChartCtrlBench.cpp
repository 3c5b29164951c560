// Three stacked chart windows (1920 x 1080 in all, 10,000 daily candles each): an
// inspection-cursor move across the three against a full repaint of the three. The move
// repaints only the strips of the old and new lines over each chart's last full paint.
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiPump.h"
#include "Vantrohub.h"

#include <QCoreApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace ChartCtrlBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950

struct ThreeCharts {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<GraphHarness> view = std::make_unique<GraphHarness>(1920, 1080);
    std::vector<ChartCtrl*> charts;

    ThreeCharts()
    {
        view->LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 10000)));
        window->resize(1920, 1080);
        for (int i = 0; i < 3; ++i) {
            ChartCtrl* c = view->AddChart(PriceChart_Make(*view, view->ChartList(), QStringLiteral("Price%1").arg(i),
                                                          window.get(), nullptr, RECT{0, 360 * i, 1920, 360 * (i + 1)},
                                                          unsigned(100 + i)));
            charts.push_back(c);
        }
        window->show();
        Settle();
        view->PostQelpeerSnc(view->ChartSink(), SNK_CtrlChart, CtrlChart_Inspect, LPARAM(view->ChartSink()));
        Settle();
    }
    // Runs the posted notifications, then the pending paints.
    static void Settle()
    {
        RunMsgPump2Until([] { return GetVantroCount(-1) == 0; }, 2000);
        QCoreApplication::processEvents();
    }
    int FullPaints() const
    {
        int n = 0;
        for (ChartCtrl* c : charts)
            n += c->GetFullPaintCount();
        return n;
    }
};

void BM_ThreeChartsFullRepaint(benchmark::State& state)
{
    ThreeCharts v;
    for (auto _ : state) {
        for (ChartCtrl* c : v.charts)
            c->InvalidateChart();
        QCoreApplication::processEvents();
    }
    state.counters["fullPaints/iter"] = benchmark::Counter(double(v.FullPaints()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThreeChartsFullRepaint)->Unit(benchmark::kMillisecond);

void BM_ThreeChartsInspectionCursorMove(benchmark::State& state)
{
    ThreeCharts v;
    ChartCtrl* a = v.charts[1];
    const RECT g = a->GetGraphForm()->GetClientRectGraph();
    const int before = v.FullPaints();
    int step = 0;
    for (auto _ : state) {
        // Move in the middle chart: every chart moves its vertical line, the middle one
        // its horizontal line too.
        const QPoint p(g.left + 50 + (step++ % 400) * 3, (g.top + g.bottom) / 2);
        a->OnMouseMove(0, p);
        ThreeCharts::Settle();
    }
    state.counters["fullPaints"] = double(v.FullPaints() - before);
}
BENCHMARK(BM_ThreeChartsInspectionCursorMove)->Unit(benchmark::kMillisecond);

// The same move without the hub's hand-over between threads: each chart gets the cursor
// position directly, then the strips are painted.
void BM_ThreeChartsCursorStripsOnly(benchmark::State& state)
{
    ThreeCharts v;
    ChartCtrl* a = v.charts[1];
    const RECT g = a->GetGraphForm()->GetClientRectGraph();
    const int before = v.FullPaints();
    int step = 0;
    for (auto _ : state) {
        const QPoint screen = a->mapToGlobal(QPoint(g.left + 50 + (step++ % 400) * 3, (g.top + g.bottom) / 2));
        for (ChartCtrl* c : v.charts)
            c->DoDraw_CursorInspect(screen);
        QCoreApplication::processEvents();
    }
    state.counters["fullPaints"] = double(v.FullPaints() - before);
}
BENCHMARK(BM_ThreeChartsCursorStripsOnly)->Unit(benchmark::kMillisecond);

}   // namespace ChartCtrlBench
