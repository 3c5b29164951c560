// How paint and latch grow with the bars: a 1920 x 1080 price pane with 1k to 1M daily
// bars all in view (candles and lines, the zoom to the series repeated by every paint
// as the price chart does), and the latch of 10k and 1M bars into a stack of three
// panes. Each figure runs beside a floor measured in the same run on the same bars:
//   paint: the bars copied into columns, aggregated per pixel column and drawn with one
//          primitive per column (BM_PaintReference);
//   latch: three contiguous copies of the bars plus a trend pass over each
//          (BM_LatchReference).
// The paint and latch benchmarks time their floor themselves before running and report
// "floor_ms" and "x_floor" (their own time over it, both in thread CPU time) beside each figure; the latch also
// reports the heap growth per bar and pane and its ratio to the bar record the set keeps.
// The price pane keeps its backdrop (background, grid, axis labels) between paints of the
// same view; "backdrop_kept" is the share of paints that wrote it back.
#include "Calc/PriceBars.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/DrawStyleOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "BenchTiming.h"

#include "DovrauiDC.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <cmath>
#include <malloc.h>
#include <vector>

namespace PaintScaleBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double ThreadMs()
{
    return BenchTiming_ThreadMs();
}

template <class F>
double MedianMs(int runs, F&& f)
{
    return BenchTiming_MedianMs(runs, f);
}

// The bars of one unit as columns (what a chart could keep instead of item records).
struct Columns
{
    std::vector<double> date, open, high, low, close;
    void From(const GraphOHLCvsDSet& set, char16_t unit)
    {
        for (auto* c : {&date, &open, &high, &low, &close})
            c->clear();
        for (const OHLCvsDSet& b : set.GetOHLCvsDataset()) {
            if (b.unit != unit)
                continue;
            date.push_back(b.date);
            open.push_back(b.open);
            high.push_back(b.high);
            low.push_back(b.low);
            close.push_back(b.close);
        }
    }
};

// The paint floor: the image cleared, every bar placed in its pixel column, the columns
// aggregated (first open, highest high, lowest low, last close) and drawn as one candle
// (wick and body) or one span plus the join to the next column, on a log price scale.
struct PaintReference
{
    const Columns& bars;
    QRect plot;
    bool lines;
    std::vector<double> o, h, l, c;
    void Run(QImage& image)
    {
        image.fill(Qt::white);
        const size_t n = bars.close.size();
        const int w = plot.width();
        o.assign(size_t(w), -DBL_MAX);
        h.assign(size_t(w), -DBL_MAX);
        l.assign(size_t(w), DBL_MAX);
        c.assign(size_t(w), -DBL_MAX);
        double lo = DBL_MAX, hi = -DBL_MAX;
        for (size_t i = 0; i < n; ++i) {
            const size_t col = size_t(double(i) * w / double(n));
            if (o[col] == -DBL_MAX)
                o[col] = bars.open[i];
            h[col] = std::max(h[col], bars.high[i]);
            l[col] = std::min(l[col], bars.low[i]);
            c[col] = bars.close[i];
            lo = std::min(lo, bars.low[i]);
            hi = std::max(hi, bars.high[i]);
        }
        const double top = std::log10(hi), scale = plot.height() / (std::log10(hi) - std::log10(lo));
        auto y = [&](double v) { return plot.top() + int((top - std::log10(v)) * scale); };
        QPainter g(&image);
        g.setPen(Qt::black);
        int px = -1, py = 0;
        for (int col = 0; col < w; ++col) {
            if (o[size_t(col)] == -DBL_MAX)
                continue;
            const int x = plot.left() + col;
            const int yo = y(o[size_t(col)]), yc = y(c[size_t(col)]), yh = y(h[size_t(col)]), yl = y(l[size_t(col)]);
            if (lines) {
                if (px >= 0)
                    g.drawLine(px, py, x, yo);
                g.drawLine(x, yh, x, yl);
                px = x;
                py = yc;
            } else {
                g.fillRect(QRect(x, yh, 1, yl - yh + 1), Qt::black);
                g.fillRect(QRect(x, std::min(yo, yc), 1, std::abs(yc - yo) + 1), Qt::black);
            }
        }
    }
};

struct PricePane
{
    GraphHarness view{kWidth, kHeight};
    GraphOHLCvsDSet* bars = nullptr;
    ChartCtrl* chart = nullptr;
    QImage image = Dovraui_CreateImage(kWidth, kHeight);
    PricePane(int count, int style)
    {
        bars = GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, count));
        bars->AddRef();
        view.LatchBars(bars);
        chart = PriceChart_Add(view, QStringLiteral("Price"), style);
        chart->SetAutoZoom(true);   // every paint zooms to all the bars
        view.PaintInto(image);      // the first paint calculates the series
    }
    ~PricePane() { bars->Release(); }
    void Paint()
    {
        image.fill(Qt::white);
        view.PaintInto(image);
    }
};

void ReportFloor(benchmark::State& state, double floorMs, double totalMs)
{
    const double mine = totalMs / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["floor_ms"] = floorMs;
    state.counters["x_floor"] = mine / floorMs;
}

// args: bars, draw style (1 lines, 3 candles), column aggregation (1 on, 0 bar by bar)
void BM_PaintPricePane(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int style = int(state.range(1));
    PricePane pane(count, style);
    if (auto* price = dynamic_cast<GraphDSeriesOHLCv*>(pane.chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price"))))
        price->SetColumnAggregation(state.range(2) != 0);
    Columns days;
    days.From(*pane.bars, u'D');
    QImage scratch = Dovraui_CreateImage(kWidth, kHeight);
    PaintReference ref{days, pane.chart->GetGraphForm()->GetClientRectGraph().ToQRect(), style == DrawStyleOHLCv_Lines, {}, {}, {}, {}};
    const double floorMs = MedianMs(15, [&] { ref.Run(scratch); });
    const double t0 = ThreadMs();
    for (auto _ : state) {
        pane.Paint();
        benchmark::DoNotOptimize(pane.image.constBits());
    }
    ReportFloor(state, floorMs, ThreadMs() - t0);
    state.counters["bars"] = double(days.close.size());
    // The share of paints that wrote the backdrop back rather than drawing it.
    const GraphForm* form = pane.chart->GetGraphForm();
    state.counters["backdrop_kept"] = double(form->BackdropReuses()) / double(form->BackdropReuses() + form->BackdropDraws());
}
BENCHMARK(BM_PaintPricePane)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {DrawStyleOHLCv_Candles, DrawStyleOHLCv_Lines}, {1, 0}})
    ->ArgNames({"bars", "style", "aggregate"})
    ->Unit(benchmark::kMillisecond);

// The floor alone, for the record.
void BM_PaintReference(benchmark::State& state)
{
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, int(state.range(0))), false);
    Columns days;
    days.From(*bars, u'D');
    bars->Release();
    QImage image = Dovraui_CreateImage(kWidth, kHeight);
    PaintReference ref{days, QRect(60, 20, kWidth - 120, kHeight - 60), state.range(1) == DrawStyleOHLCv_Lines, {}, {}, {}, {}};
    for (auto _ : state) {
        ref.Run(image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintReference)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {DrawStyleOHLCv_Candles, DrawStyleOHLCv_Lines}})
    ->ArgNames({"bars", "style"})
    ->Unit(benchmark::kMillisecond);

// The latch floor: three contiguous copies of every bar, and over each the trend codes
// of every unit against the previous close of the same unit.
struct LatchReference
{
    const GraphOHLCvsDSet::List& bars;
    std::vector<OHLCvsDSet> copies[3];
    std::vector<int> trends[3];
    void Run()
    {
        for (int p = 0; p < 3; ++p) {
            copies[p].assign(bars.begin(), bars.end());   // capacity kept between runs
            std::vector<int>& t = trends[p];
            t.assign(bars.size(), 0);
            double previous[128];
            std::fill(std::begin(previous), std::end(previous), -DBL_MAX);
            for (size_t i = 0; i < copies[p].size(); ++i) {
                const OHLCvsDSet& b = copies[p][i];
                double& prev = previous[b.unit & 127];
                t[i] = prev == -DBL_MAX ? 0 : OHLCv_TrendCode(prev, b.open, b.close);
                prev = b.close;
            }
        }
    }
};

// Bytes the program holds from malloc, the large blocks malloc maps on their own included
// (a vector of a million pointers is one of those and would otherwise not count).
size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Latch into three price panes (every unit), then each pane recalculates its series.
void BM_LatchIntoThreePanes(benchmark::State& state)
{
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, int(state.range(0))));
    double floorMs = 0.0;
    {
        // Warmed like the timed loop, which relatches into storage it already has: one
        // untimed run takes the fresh pages' faults, then the median of several.
        LatchReference ref{bars->GetOHLCvsDataset(), {}, {}};
        ref.Run();
        floorMs = MedianMs(7, [&] { ref.Run(); });
    }
    GraphHarness view(kWidth, kHeight);
    for (const char* tag : {"Price", "Second", "Third"})
        PriceChart_Add(view, QString::fromLatin1(tag));
    auto latch = [&] {
        view.Stack().LatchOHLCvsDSet(bars);
        for (ChartCtrl* c : view.Stack().GetShownCharts())
            c->GetGraphForm()->RecalcLayout(0);
    };
    // The first latch fills empty panes: it gives the heap growth, and the loop then
    // times the steady relatch (each series reuses its emptied items).
    malloc_trim(0);
    const size_t before = HeapInUse();
    latch();
    const double perBarPane = double(HeapInUse() - before) / double(bars->GetCount()) / 3.0;
    const double t0 = ThreadMs();
    for (auto _ : state) {
        latch();
        benchmark::ClobberMemory();
    }
    ReportFloor(state, floorMs, ThreadMs() - t0);
    state.counters["bars"] = double(bars->GetCount());
    state.counters["heap_B/bar/pane"] = perBarPane;
    state.counters["x_record"] = perBarPane / double(sizeof(OHLCvsDSet));
    view.Stack().LatchOHLCvsDSet(nullptr);
    bars->Release();
}
BENCHMARK(BM_LatchIntoThreePanes)->Arg(10000)->Arg(1000000)->ArgName("days")->Unit(benchmark::kMillisecond);

void BM_LatchReference(benchmark::State& state)
{
    GraphOHLCvsDSet* bars = GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, int(state.range(0))));
    LatchReference ref{bars->GetOHLCvsDataset(), {}, {}};
    ref.Run();   // the copies' fresh pages are faulted in here, as the latch's are in its first fill
    for (auto _ : state) {
        ref.Run();
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = double(bars->GetCount());
    bars->Release();
}
BENCHMARK(BM_LatchReference)->Arg(10000)->Arg(1000000)->ArgName("days")->Unit(benchmark::kMillisecond);

}   // namespace PaintScaleBench
