// What fitted curves add to the paint of a price pane: the 10,000-candle pane at
// 1920 x 1080 painted alone and, beside it, the same pane with one curve of each kind
// (fits of the last 1,000 bars with a 60-day extension; the fits themselves are done
// before the timed loop, as they are once per edit, not per paint). The curves' strokes
// are kept between paints; a third row pays the stroke at every paint.
#include "Annotations/DCurves/GraphDCurve.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace DCurvesPaintBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950

// `restroke`: the curves' pen alpha alternates at every paint, so that each paint
// strokes the bands anew (what a zoom, scroll or edit costs) instead of laying over
// the kept strokes.
void paintPane(benchmark::State& state, bool withCurves, bool restroke = false)
{
    GraphHarness view(1920, 1080);
    const auto days = GraphHarness::MakeWalk(kFirstDay, 10000);
    view.LatchBars(GraphHarness::MakeBars(days));
    PriceChart_Add(view, QStringLiteral("Price"));
    QImage image = Dovraui_CreateImage(1920, 1080);
    view.PaintInto(image);   // first paint calculates the series
    int shown = 0;
    std::vector<GraphDCurve*> curves;
    if (withCurves) {
        GraphForm* pane = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        auto* set = new GraphFormDCurves(QStringLiteral("DCurves"));
        DovraField node = pane->r_Props();
        set->CreateGridProps(pane, node);
        pane->AttachDCurves(set);
        set->Release();
        const double left = days[days.size() - 1000].date;
        const double right = days.back().date;
        for (unsigned code : {DCurveItem_Linear, DCurveItem_Polyn, DCurveItem_Exponential, DCurveItem_Bubble,
                              DCurveItem_AntiBubble}) {
            auto* curve = static_cast<GraphDCurve*>(set->CreateItem(code, 5));
            curve->SetView(SViewDCurve{left, right, 60});
            set->AttachItem(curve);
            curve->DoItemEdit(0);
            curve->FocusEoD(0);
            curves.push_back(curve);
            curve->Release();
        }
        view.PaintInto(image);
        for (int i = 0; i < set->GetCount(); ++i)
            shown += static_cast<GraphDCurve*>(set->GetItem(i))->IsVisibleCurve();
    }
    int paint = 0;
    for (auto _ : state) {
        if (restroke)
            for (GraphDCurve* curve : curves)
                curve->UpdateGridProp(QStringLiteral("PenCurve"),
                                      DovrauiRecord_ToData(MakeLOGPENcrx(0, 15, 0x00FF00, 30 + paint % 2, 1)));
        ++paint;
        image.fill(Qt::white);
        view.PaintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["curvesDrawn"] = shown;
}

void BM_PaintPricePane10kCandlesAlone(benchmark::State& state)
{
    paintPane(state, false);
}
BENCHMARK(BM_PaintPricePane10kCandlesAlone)->Unit(benchmark::kMillisecond);

void BM_PaintPricePane10kCandlesFiveCurves(benchmark::State& state)
{
    paintPane(state, true);
}
BENCHMARK(BM_PaintPricePane10kCandlesFiveCurves)->Unit(benchmark::kMillisecond);

void BM_PaintPricePane10kCandlesFiveCurvesRestroked(benchmark::State& state)
{
    paintPane(state, true, true);
}
BENCHMARK(BM_PaintPricePane10kCandlesFiveCurvesRestroked)->Unit(benchmark::kMillisecond);

}   // namespace DCurvesPaintBench
