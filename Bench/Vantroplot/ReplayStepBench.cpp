// Market replay steps over a view of four charts (1920 x 1080): a price chart with the
// 20-day simple and 50-day exponential averages, and RSI, MACD and volume windows, with
// 10,000 and 100,000 days in the data set, shown in daily and in weekly bars, zoomed to
// 250 bars around the replay cursor, which lies 400 bars before the data end. A step is
// the chart's "Step" command (a day or a week, forward and back in turn): the cursor's
// move through the view's messages and the layout it leaves to recalculate, then the
// view's full paint. A step changes one day shown, and the week, month, quarter and year
// bars holding the cursor: the bars outside the view must not make it dearer.
//
// Figures (thread CPU time, medians of runs in the same process): "step_ms" the step's
// own work (move and layout), "step_paint_ms" with its paint; yardsticks "paint_ms", one
// full paint of the same view without a step ("x_paint": step_ms over it), and, for
// 100,000 days, "10k_ms", the same step over the 10,000-day set ("x_10k": step_ms over
// it; "paint_x_10k" the paint's own growth). A step over 100,000 days whose own work
// costs more than 1.5 times the one over 10,000 days fails the benchmark (its error
// names the figures).
#include "BenchTiming.h"
#include "Controls/ChartCtrl.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiDC.h"
#include "DovrauiPump.h"

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace ReplayStepBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kInView = 250;            // bars of the shown unit
constexpr int kAfterCursor = 400;       // bars of the shown unit after the cursor
constexpr double kBound = 1.5;          // 100,000 days against 10,000

struct ReplayView
{
    QWidget parent;
    GraphHarness view{1920, 1080};
    std::vector<ChartCtrl*> charts;
    ChartOHLCCtrl* price = nullptr;
    QImage image = Dovraui_CreateImage(1920, 1080);
    bool forward = true;

    ReplayView(int days, int unit)
    {
        const std::vector<SHarnessBar> walk = GraphHarness::MakeWalk(kFirstDay, days);
        view.LatchBars(GraphHarness::MakeBars(walk));
        charts = IndicatorWindow_BuildBesidePrice(view, view.Tree().DeclareItem(QStringLiteral("Charts")),
                                                  {"RSI", "MACD", "Volume"}, &parent);
        price = static_cast<ChartOHLCCtrl*>(charts.front());
        for (ChartCtrl* c : charts)
            c->SetPUnits(unit);
        view.PaintInto(image);   // the first paint calculates every series
        // The cursor on a Wednesday, kAfterCursor bars of the unit before the end.
        const double perBar = unit == EPUnits_Week ? 7.0 : 7.0 / 5.0;
        double cursor = walk.back().date - kAfterCursor * perBar;
        while (int64_t(cursor + 6) % 7 != 3)   // day 0 was a Saturday
            cursor -= 1.0;
        for (ChartCtrl* c : charts) {
            c->SetAutoZoom(false);
            c->SetZoomPeriod(cursor - (kInView - 20) * perBar, cursor + 20 * perBar);
        }
        price->Replay().SetReplayLimit(cursor);
        price->Replay().SetReplayCursor(cursor);
        view.PostQelpeerSnc(view.ChartSink(), SNK_CtrlChart, CtrlChart_Replay, LPARAM(view.ChartSink()));
        RunMsgPump2Completion();
        Paint();
    }
    void Paint()
    {
        image.fill(Qt::white);
        view.PaintInto(image);
    }
    // One step, forward and back in turn: the move and the layout it leaves.
    void StepOnly()
    {
        Vantro_ExecuteCommand(price, forward ? ID_ReplayStep : ID_ReplayBack);
        forward = !forward;
        RunMsgPump2Completion();
        view.Layout();
    }
    // The step and the paint that shows it.
    void Step()
    {
        StepOnly();
        Paint();
    }
    bool Replaying() const { return price->GetReplaySink() != 0 && price->GetGraphForm()->IsReplayOn(); }
};

constexpr int kRuns = 41;

struct Figures
{
    double step = 0.0;        // the step's own work
    double stepPaint = 0.0;   // with its paint
    double paint = 0.0;       // a full paint without a step
};

// Median thread-CPU milliseconds over a view warmed by two steps.
Figures Measure(ReplayView& v)
{
    v.Step();
    v.Step();
    Figures f;
    f.paint = BenchTiming_MedianMs(kRuns, [&] { v.Paint(); });
    std::vector<double> own;
    f.stepPaint = BenchTiming_MedianMs(kRuns, [&] {
        const double t0 = BenchTiming_ThreadMs();
        v.StepOnly();
        own.push_back(BenchTiming_ThreadMs() - t0);
        v.Paint();
    });
    std::nth_element(own.begin(), own.begin() + own.size() / 2, own.end());
    f.step = own[own.size() / 2];
    return f;
}

void BM_ReplayStep(benchmark::State& state)
{
    const int days = int(state.range(0));
    const int unit = int(state.range(1));
    Figures tenK;
    if (days != 10000) {
        ReplayView small(10000, unit);
        tenK = Measure(small);
    }
    ReplayView v(days, unit);
    if (!v.Replaying()) {
        state.SkipWithError("replay did not start");
        return;
    }
    const double before = v.price->GetReplayCursor();
    v.Step();
    if (v.price->GetReplayCursor() == before) {
        state.SkipWithError("the step did not move the cursor");
        return;
    }
    for (auto _ : state)
        v.Step();
    const Figures mine = Measure(v);
    state.counters["step_ms"] = mine.step;
    state.counters["step_paint_ms"] = mine.stepPaint;
    state.counters["paint_ms"] = mine.paint;
    state.counters["x_paint"] = mine.step / mine.paint;
    if (tenK.step > 0.0) {
        state.counters["10k_ms"] = tenK.step;
        state.counters["x_10k"] = mine.step / tenK.step;
        state.counters["paint_x_10k"] = mine.paint / tenK.paint;
        if (mine.step > kBound * tenK.step) {
            const std::string why = "a step over " + std::to_string(days) + " days costs " + std::to_string(mine.step)
                + " ms, over 1.5 x the " + std::to_string(tenK.step) + " ms over 10,000 days (x_10k "
                + std::to_string(mine.step / tenK.step) + "; with its paint " + std::to_string(mine.stepPaint)
                + " ms; a full paint " + std::to_string(mine.paint) + " ms, x_paint "
                + std::to_string(mine.step / mine.paint) + ")";
            state.SkipWithError(why.c_str());
        }
    }
}
BENCHMARK(BM_ReplayStep)
    ->ArgNames({"days", "unit"})
    ->Args({10000, EPUnits_Day})
    ->Args({100000, EPUnits_Day})
    ->Args({10000, EPUnits_Week})
    ->Args({100000, EPUnits_Week})
    ->Unit(benchmark::kMillisecond);

}   // namespace ReplayStepBench
