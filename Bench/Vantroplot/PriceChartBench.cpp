// Three stacked price charts (the first with the 20-day simple and 50-day exponential
// averages and advisor shading on every third bar), 10,000 daily candles each,
// 1920 x 1080 in all: a full repaint through the
// chart windows against painting the same panes straight through GraphForm, and a zoom
// to a new window and a one-bar scroll against a plain repaint. The first benchmark
// leaves the painted image as PriceCharts.png (or $VANTRO_BENCH_PNG).
#include "Controls/ChartOHLCCtrl.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiDC.h"
#include "DovrauiPump.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace PriceChartBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kBars = 10000;

struct ThreeCharts
{
    ThreeCharts() : view(1920, 1080)
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kBars)));
        const DovraField props = view.Tree().DeclareItem(QStringLiteral("Charts"));
        for (const char* tag : {"OHLCv", "Second", "Third"})
            charts.push_back(PriceChart_Build(view, props, QString::fromLatin1(tag), &parent));
        RunMsgPump2Completion();   // the restore's posts: each chart's hidden result series
        for (unsigned id : {unsigned(ID_SMAAnchor), unsigned(ID_SMA020), unsigned(ID_EMAAnchor), unsigned(ID_EMA050)})
            Vantro_ExecuteCommand(charts[0], id);
        // The advisor's shading on the first chart: a bullish, sell or buy bar in turn.
        if (auto* cta = dynamic_cast<GraphDSeriesCTA*>(charts[0]->GetGraphForm()->SelectDSeries(QStringLiteral("CTA")))) {
            const auto days = cta->UnitItems(EPUnits_Day);
            for (size_t i = 0; i < days.size(); i += 3)
                static_cast<CTAItem*>(days[i])->shade[(i / 3) % 3 * 2 + (i % 2)] = 1;
            cta->ObjectEoD(1);
        }
        image = Dovraui_CreateImage(1920, 1080);
        view.PaintInto(image);   // the first paint calculates every series
    }
    void FixZoom()
    {
        for (ChartOHLCCtrl* c : charts)
            c->SetAutoZoom(false);
    }
    QWidget parent;
    GraphHarness view;
    std::vector<ChartOHLCCtrl*> charts;
    QImage image;
};

void BM_RepaintThreePriceCharts(benchmark::State& state)
{
    ThreeCharts f;
    f.FixZoom();
    for (auto _ : state) {
        f.image.fill(Qt::white);
        f.view.PaintInto(f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
    const QString path = qEnvironmentVariableIsSet("VANTRO_BENCH_PNG") ? qEnvironmentVariable("VANTRO_BENCH_PNG")
                                                                        : QStringLiteral("PriceCharts.png");
    f.image.save(path);
}
BENCHMARK(BM_RepaintThreePriceCharts)->Unit(benchmark::kMillisecond);

// The same panes painted in the chart's order straight through GraphForm, laid out once.
void BM_RepaintThreePanesThroughGraphForm(benchmark::State& state)
{
    ThreeCharts f;
    f.FixZoom();
    f.view.Layout();
    for (auto _ : state) {
        f.image.fill(Qt::white);
        QPainter g(&f.image);
        for (ChartOHLCCtrl* c : f.charts) {
            GraphForm* form = c->GetGraphForm();
            g.save();
            g.setClipRect(form->GetObjectRect().ToQRect());
            form->DoDraw_Bckground(g);
            form->DoDraw_Shades(g);
            form->DoDraw_Form(g);
            form->DoDraw_Series(g);
            form->DoDraw_DTools(g);
            form->DoDraw_Markups(g);
            form->DoDraw_DCurves(g);
            form->DoDraw_Focus(g);
            g.restore();
        }
        g.end();
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_RepaintThreePanesThroughGraphForm)->Unit(benchmark::kMillisecond);

// Zoom: alternately the last 2,000 bars and all of them (limits, Y range, repaint).
void BM_ZoomToNewWindowAndRepaint(benchmark::State& state)
{
    ThreeCharts f;
    f.FixZoom();
    const double first = kFirstDay, last = f.charts[0]->GetZoomUpper();
    const double mid = last - (last - first) * 0.2;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        for (ChartOHLCCtrl* c : f.charts)
            c->SetZoomPeriod(wide ? first : mid, last);
        f.image.fill(Qt::white);
        f.view.PaintInto(f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_ZoomToNewWindowAndRepaint)->Unit(benchmark::kMillisecond);

// Scroll: the whole window one trading day later, then back.
void BM_ScrollOneBarAndRepaint(benchmark::State& state)
{
    ThreeCharts f;
    f.FixZoom();
    const double lower = f.charts[0]->GetZoomLower(), upper = f.charts[0]->GetZoomUpper();
    bool shifted = false;
    for (auto _ : state) {
        shifted = !shifted;
        const double d = shifted ? 1.0 : 0.0;
        for (ChartOHLCCtrl* c : f.charts)
            c->SetZoomPeriod(lower + d, upper + d);
        f.image.fill(Qt::white);
        f.view.PaintInto(f.image);
        benchmark::DoNotOptimize(f.image.constBits());
    }
}
BENCHMARK(BM_ScrollOneBarAndRepaint)->Unit(benchmark::kMillisecond);

}   // namespace PriceChartBench
