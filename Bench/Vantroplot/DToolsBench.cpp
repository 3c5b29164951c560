// Drawing tools on a 1920 x 1080 price pane of 10,000 daily candles, 1,000 tools of
// every kind spread over the plot (the layouts of the tools' picture tests, shifted):
// a hit test that misses every tool (what a mouse move asks) beside the mapping of the
// tools' anchors alone; the pane painted with the tools beside the pane alone; one drag
// step (background restored, the tool in hand drawn); re-creating the 1,000 saved tools.
#include "../../Tests/Vantroplot/Annotations/DTools/DToolKindsTestSupport.h"

#include "Controls/GraphCStack.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace DToolsBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kTools = 1000;

struct ToolPane
{
    explicit ToolPane(int tools) : view(1920, 1080)
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 10000)));
        PriceChart_Add(view, QStringLiteral("Price"));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        // The price chart brings its own tool set.
        set = form->SelectDTools(QStringLiteral("DTools"));
        image = Dovraui_CreateImage(1920, 1080);
        view.PaintInto(image);   // the first paint calculates the series and lays out
        const auto& cases = DToolTest::KindCases();
        for (int i = 0; i < tools; ++i) {
            const DToolTest::KindCase& c = cases[size_t(i) % cases.size()];
            const SDToolKindEntry* entry = GraphDToolKinds_Find(unsigned(c.code));
            auto* tool = dynamic_cast<GraphDTool*>(
                entry->make(QStringLiteral("DTools"), set->GetUniqueItemTag(QStringLiteral("T%1_").arg(i))));
            tool->Attach2Form(form);
            tool->SetMapAxisX(QStringLiteral("Period"));
            tool->SetMapAxisY(QStringLiteral("Price"));
            tool->SetDSeries(QStringLiteral("Price"));
            // Shifted within the plot: the cases span x 150 .. 450 and y 130 .. 370.
            const int ox = (i * 97) % 1200, oy = (i * 53) % 500 - 60;
            set->AttachItem(tool);
            tool->DoItemEdit(0);
            tool->FocusEoD(0);
            tool->Release();
            DToolTest::SetUpCase(tool, c, [&](int x, int y) { return tool->Device2world(QPoint(x + ox, y + oy)); });
        }
    }
    // The set belongs to the chart's pane.

    GraphHarness view;
    GraphForm* form = nullptr;
    GraphFormDTools* set = nullptr;
    QImage image;
};

void BM_HitTestMissAsksEveryTool(benchmark::State& state)
{
    ToolPane pane(kTools);
    const QPoint miss(5, 5);   // in the margin, left of the plot
    for (auto _ : state)
        benchmark::DoNotOptimize(pane.set->SelectItem(0, miss, 1));
    state.counters["tools"] = pane.set->GetCount();
}
BENCHMARK(BM_HitTestMissAsksEveryTool)->Unit(benchmark::kMicrosecond);

// The floor of the hit test: two anchors of every tool mapped to device pixels.
void BM_AnchorMappingAlone(benchmark::State& state)
{
    ToolPane pane(1);
    auto* tool = static_cast<GraphDTool*>(pane.set->GetItem(0));
    const double x0 = tool->Device2world(QPoint(150, 370)).x(), y0 = tool->Device2world(QPoint(150, 370)).y();
    for (auto _ : state) {
        int sum = 0;
        for (int i = 0; i < kTools; ++i) {
            const QPoint a = tool->World2device(x0 + i % 7, y0);
            const QPoint b = tool->World2device(x0 + 30, y0 * 1.1);
            sum += a.x() + b.y();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_AnchorMappingAlone)->Unit(benchmark::kMicrosecond);

void BM_DToolsPricePaneWithoutTools(benchmark::State& state)
{
    ToolPane pane(0);
    for (auto _ : state) {
        pane.image.fill(Qt::white);
        pane.view.PaintInto(pane.image);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
}
BENCHMARK(BM_DToolsPricePaneWithoutTools)->Unit(benchmark::kMillisecond);

void BM_DToolsPricePaneThousandTools(benchmark::State& state)
{
    ToolPane pane(kTools);
    const int reuses = pane.set->PaintMemo().Reuses();
    const int backdropDraws = pane.form->BackdropDraws();
    for (auto _ : state) {
        pane.image.fill(Qt::white);
        pane.view.PaintInto(pane.image);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
    state.counters["reused"] = pane.set->PaintMemo().Reuses() - reuses;
    state.counters["backdropDrawn"] = pane.form->BackdropDraws() - backdropDraws;
    int shown = 0;
    for (int i = 0; i < pane.set->GetCount(); ++i)
        shown += static_cast<GraphDTool*>(pane.set->GetItem(i))->IsVisibleTool();
    state.counters["toolsDrawn"] = shown;
}
BENCHMARK(BM_DToolsPricePaneThousandTools)->Unit(benchmark::kMillisecond);

// The pane with the 1,000 tools while one of them is in hand: each paint moves it (the
// chart window's full paint after a drag step), the other 999 stay as they were.
void BM_DToolsPricePaneThousandToolsOneInHand(benchmark::State& state)
{
    ToolPane pane(kTools);
    auto* tool = static_cast<GraphDTool*>(pane.set->GetItem(0));
    tool->FocusEoD(1);
    tool->DoItemEdit(1);
    tool->EditHitTest(0, QPoint(150, 370));
    int step = 0;
    const int reuses = pane.set->PaintMemo().Reuses();
    for (auto _ : state) {
        QPainter g(&pane.image);
        tool->DoMouseMove(g, QPoint(300 + step % 200, 300 + step % 100));
        g.end();
        ++step;
        // The window's full paint starts from white.
        pane.image.fill(Qt::white);
        pane.view.PaintInto(pane.image);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
    state.counters["reused"] = pane.set->PaintMemo().Reuses() - reuses;
}
BENCHMARK(BM_DToolsPricePaneThousandToolsOneInHand)->Unit(benchmark::kMillisecond);

// The pane with the 1,000 tools when one of them changed its pen before each paint:
// every tool is drawn again.
void BM_DToolsPricePaneThousandToolsOneEditedEachPaint(benchmark::State& state)
{
    ToolPane pane(kTools);
    auto* tool = static_cast<GraphDTool*>(pane.set->GetItem(0));
    int step = 0;
    for (auto _ : state) {
        tool->UpdateGridProp(QStringLiteral("PenDraw"), DToolTest::PenOf(0xFF00FF, 2 + step % 2));
        ++step;
        pane.image.fill(Qt::white);
        pane.view.PaintInto(pane.image);
        benchmark::DoNotOptimize(pane.image.constBits());
    }
}
BENCHMARK(BM_DToolsPricePaneThousandToolsOneEditedEachPaint)->Unit(benchmark::kMillisecond);

// One mouse move of a channel in hand: the saved background restored, the tool drawn.
void BM_DragStep(benchmark::State& state)
{
    ToolPane pane(2);   // a line and a channel
    auto* tool = static_cast<GraphDTool*>(pane.set->GetItem(1));
    tool->FocusEoD(1);
    pane.image.fill(Qt::white);
    pane.view.PaintInto(pane.image);
    QPainter g(&pane.image);
    tool->DoDraw_Save(g, nullptr);
    tool->DoItemEdit(1);
    tool->EditHitTest(0, QPoint(450, 290));   // the end of line A
    int step = 0;
    for (auto _ : state) {
        tool->DoMouseMove(g, QPoint(500 + step % 200, 300 + step % 100));
        ++step;
    }
    g.end();
    state.counters["saved"] = tool->SavedBackground().isNull() ? 0 : 1;
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

// Opening the chart: a new set on the pane re-creates the 1,000 saved tools.
void BM_RecreateThousandSavedTools(benchmark::State& state)
{
    ToolPane pane(kTools);
    const DovraField saved = pane.set->r_Node().Clone();
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DovraField holder(QStringLiteral("Chart"));
        holder.Append(saved);
        auto* set = new GraphFormDTools(QStringLiteral("DTools"));
        state.ResumeTiming();
        set->CreateGridProps(pane.form, holder);
        set->Attach2Form(pane.form);
        made = set->GetCount();
        state.PauseTiming();
        set->Release();
        state.ResumeTiming();
    }
    state.counters["tools"] = made;
}
BENCHMARK(BM_RecreateThousandSavedTools)->Unit(benchmark::kMillisecond);

}   // namespace DToolsBench
