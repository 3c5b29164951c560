// Opening a price chart of 50 years of daily bars from a product store, from
// the open request to the first complete paint, warm (data set paged in) and
// cold (paged out, page file in the OS cache); beside it, page-in, extraction,
// latch and one paint alone, so the view's own share shows. Then a zoom command
// (1 year -> whole period) and a page scroll to the repainted stack next to a
// plain repaint. The point-and-figure view of the same data set: open to first
// paint beside one plain repaint of it.
#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphOHLCvsDSet.h"

#include "StoreExtract.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"
#include "ZQStore.h"
#include "ZQStoreSample.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace ChartViewsBench_ns {

// A store with one 50-year data set and a workspace whose chart node names it;
// both live for the whole run.
struct Fixture {
    QTemporaryDir dir;
    ZQStore store;
    std::unique_ptr<VantroMgr> ws;
    DovraField set;
    DovraField chart;
    DovraField pfigure;
    Fixture()
    {
        store.New(dir.filePath(QStringLiteral("Bench")), nullptr);
        DovraField market = store.NewMarket(store.NewCountry(store.Root()));
        set = store.NewOHLCvs(market);
        ZQStore_FillSampleBars(set, 50, 20261130, 7u, false, false);
        store.PageFlags(set, VantroMgr::PageModified, 0);
        store.Save();
        ws.reset(VantroMgr::Factory(dir.filePath(QStringLiteral("b.Vdeskws")), VantroMgr::ModeCreate));
        chart = ws->GetRoot().DeclareItem(QStringLiteral("Fifty"));
        chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = Dovra_GetPath(set);
        chart.DeclareItem(QStringLiteral("OHLCv"));
        pfigure = ws->GetRoot().DeclareItem(QStringLiteral("Fifty P&F"));
        pfigure.r_Attr().DeclareItem(QStringLiteral("$PFigure"));
        pfigure.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = Dovra_GetPath(set);
        pfigure.DeclareItem(QStringLiteral("ViewList")).DeclareItem(QStringLiteral("PFigure"));
    }
    QString DocPath() const { return DocOpenPath(WPARAM(ws.get()), LPARAM(chart.GetQelpos())); }
    QString PFigurePath() const { return DocOpenPath(WPARAM(ws.get()), LPARAM(pfigure.GetQelpos())); }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// Fonts, metrics and the chart library's first-use tables are made by the first
// view of the process; the measured opens are the ones after it.
void WarmUp()
{
    static const bool done = [] {
        std::unique_ptr<CVantroOHLCvView> view(
            static_cast<CVantroOHLCvView*>(ChartViews_OpenPriceView(F().ws.get(), F().DocPath())));
        view->resize(1280, 800);
        QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
        view->render(&image);
        return true;
    }();
    (void)done;
}

QImage& Canvas()
{
    static QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    return image;
}

// One complete paint of the view into an image.
void Paint(QWidget* view)
{
    view->render(&Canvas());
}

std::unique_ptr<CVantroOHLCvView> OpenView()
{
    std::unique_ptr<CVantroOHLCvView> view(static_cast<CVantroOHLCvView*>(ChartViews_OpenPriceView(F().ws.get(), F().DocPath())));
    view->resize(1280, 800);
    return view;
}

// Open to first paint; cold pages the data set out before every open.
void BM_OpenChart(benchmark::State& state)
{
    const bool cold = state.range(0) != 0;
    WarmUp();
    F().store.PageInDataset(F().set.GetQelpos());
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            F().store.PageOutDataset(F().set.GetQelpos(), true);
            state.ResumeTiming();
        }
        std::unique_ptr<CVantroOHLCvView> view = OpenView();
        Paint(view.get());
    }
    state.SetLabel(cold ? "cold" : "warm");
}
BENCHMARK(BM_OpenChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PageIn(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        F().store.PageOutDataset(F().set.GetQelpos(), true);
        state.ResumeTiming();
        F().store.PageInDataset(F().set.GetQelpos());
    }
}
BENCHMARK(BM_PageIn)->Unit(benchmark::kMillisecond);

void BM_Extract(benchmark::State& state)
{
    F().store.PageInDataset(F().set.GetQelpos());
    for (auto _ : state) {
        OHLCvsPeriodList periods;
        DStoreExtract_OHLCvsItems(F().set, periods);
        auto* bars = new GraphOHLCvsDSet(QStringLiteral("DSet"));
        bars->AssignPeriods(periods);
        benchmark::DoNotOptimize(bars->GetCount());
        bars->Release();
    }
}
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond);

// The latch of the shared bars into an open view's stack (every series reloads).
void BM_Latch(benchmark::State& state)
{
    F().store.PageInDataset(F().set.GetQelpos());
    std::unique_ptr<CVantroOHLCvView> view = OpenView();
    Paint(view.get());
    GraphOHLCvsDSet* bars = view->Doc().CachedBars();
    for (auto _ : state) {
        view->Stack().LatchOHLCvsDSet(nullptr);
        view->Stack().LatchOHLCvsDSet(bars);
        for (ChartCtrl* c : view->Stack().GetShownCharts())
            c->PrepareLayout();
    }
}
BENCHMARK(BM_Latch)->Unit(benchmark::kMillisecond);

// A plain repaint like for like: the same window (zoom command given as the
// argument), every chart window drawing itself again as after a change, but
// nothing recalculated.
void BM_Repaint(benchmark::State& state)
{
    WarmUp();
    std::unique_ptr<CVantroOHLCvView> view = OpenView();
    view->OnCommand(int(state.range(0)));
    Paint(view.get());
    for (auto _ : state) {
        for (ChartCtrl* c : view->Stack().GetShownCharts())
            c->InvalidateChart();
        Paint(view.get());
    }
    state.SetLabel(state.range(0) == 32837 ? "whole period" : "one year");
}
BENCHMARK(BM_Repaint)->Arg(32833)->Arg(32837)->Unit(benchmark::kMillisecond);

void BM_ZoomYearToWhole(benchmark::State& state)
{
    std::unique_ptr<CVantroOHLCvView> view = OpenView();
    view->OnCommand(32833);
    Paint(view.get());
    bool whole = false;
    for (auto _ : state) {
        whole = !whole;
        view->OnCommand(whole ? 32837 : 32833);
        Paint(view.get());
    }
}
BENCHMARK(BM_ZoomYearToWhole)->Unit(benchmark::kMillisecond);

void BM_PageScroll(benchmark::State& state)
{
    std::unique_ptr<CVantroOHLCvView> view = OpenView();
    view->OnCommand(32833);
    Paint(view.get());
    QScrollBar* h = view->horizontalScrollBar();
    bool back = false;
    for (auto _ : state) {
        back = !back;
        h->triggerAction(back ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd);
        Paint(view.get());
    }
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

std::unique_ptr<CVantroPFigureView> OpenPFigure()
{
    std::unique_ptr<CVantroPFigureView> view(
        static_cast<CVantroPFigureView*>(ChartViews_OpenPFigureView(F().ws.get(), F().PFigurePath())));
    view->resize(1280, 800);
    return view;
}

// The point-and-figure view, warm: open to the first complete paint.
void BM_OpenPFigure(benchmark::State& state)
{
    WarmUp();
    F().store.PageInDataset(F().set.GetQelpos());
    OpenPFigure();
    for (auto _ : state) {
        std::unique_ptr<CVantroPFigureView> view = OpenPFigure();
        Paint(view.get());
    }
}
BENCHMARK(BM_OpenPFigure)->Unit(benchmark::kMillisecond);

// One plain repaint of an open point-and-figure view, every chart drawing again.
void BM_PFigureRepaint(benchmark::State& state)
{
    WarmUp();
    std::unique_ptr<CVantroPFigureView> view = OpenPFigure();
    Paint(view.get());
    for (auto _ : state) {
        for (ChartCtrl* c : view->Charts())
            c->InvalidateChart();
        Paint(view.get());
    }
}
BENCHMARK(BM_PFigureRepaint)->Unit(benchmark::kMillisecond);

} // namespace ChartViewsBench_ns
