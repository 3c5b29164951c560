// Markups on a 1920 x 1080 price pane of 10,000 daily candles.
// Paint: a markup of 10,000 dated records (one per bar) with one year in view, beside
// a markup holding only that year's records (the date index should make them cost the
// same); all records in view, beside the floor of the same boxes drawn directly
// (prepared text and one antialiased box each).
// The same for a trade markup of 10,000 records (buys and sells at the bars' closes,
// every filter on), beside the floor of its boxes.
// Publication: 10,000 (and 20,000) event records posted to one events markup's sink,
// taken and the pane repainted once, beside the hub delivering the same sink calls to
// a do-nothing subscriber.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"
#include "DovrauiDate.h"
#include "DovrauiPump.h"
#include "DovrauiRecords.h"
#include "QelpeerHub.h"
#include "Vantrohub.h"

#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

namespace MarkupsBench {

constexpr double kFirstDay = 18264.0;   // Monday 2 January 1950
constexpr int kBars = 10000;

struct MarkupPane
{
    MarkupPane() : view(1920, 1080)
    {
        bars = GraphHarness::MakeWalk(kFirstDay, kBars);
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = PriceChart_Add(view, QStringLiteral("Price"));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        image = Dovraui_CreateImage(1920, 1080);
        view.PaintInto(image);
        chart->SetAutoZoom(false);
        group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupAnnouncements"));
    }
    // An announcement markup with one record per bar from `from` (inclusive) to `to`.
    GraphMarkupAnnounce* Add(const QString& tag, double from, double to)
    {
        auto* m = new GraphMarkupAnnounce(tag);
        m->CreateGridProps(chart, group);
        chart->AttachMarkups(m);
        m->Release();
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i].date >= from && bars[i].date <= to)
                m->AppendItem(QStringLiteral("T%1").arg(i), bars[i].date, bars[i].date, {}, {}, {});
        return m;
    }
    void ZoomLastYear() { chart->SetZoomPeriod(bars.back().date - 365.0, bars.back().date); }
    void ZoomAll() { chart->SetZoomPeriod(bars.front().date, bars.back().date); }
    void Paint()
    {
        image.fill(Qt::white);
        view.PaintInto(image);
        benchmark::DoNotOptimize(image.constBits());
    }

    GraphHarness view;
    std::vector<SHarnessBar> bars;
    ChartOHLCCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    DovraField group;
    QImage image;
};

// Repaints the pane with a markup of the bars from `from` to `to` (last year in view,
// or all of them).
void PaintWith(benchmark::State& state, bool lastYear, bool onlyLastYear)
{
    MarkupPane p;
    if (lastYear)
        p.ZoomLastYear();
    else
        p.ZoomAll();
    const double from = onlyLastYear ? p.bars.back().date - 365.0 : p.bars.front().date;
    GraphMarkupAnnounce* m = p.Add(QStringLiteral("Markup"), from, p.bars.back().date);
    p.Paint();
    const int reuses = m->PaintMemo().Reuses();
    for (auto _ : state)
        p.Paint();
    state.counters["records"] = m->GetCount();
    state.counters["reused"] = m->PaintMemo().Reuses() - reuses;
}

void BM_PaintYearOfTenThousandRecords(benchmark::State& state)
{
    PaintWith(state, true, false);
}
BENCHMARK(BM_PaintYearOfTenThousandRecords)->Unit(benchmark::kMillisecond);

void BM_PaintYearOfOnlyItsRecords(benchmark::State& state)
{
    PaintWith(state, true, true);
}
BENCHMARK(BM_PaintYearOfOnlyItsRecords)->Unit(benchmark::kMillisecond);

void BM_PaintAllTenThousandInView(benchmark::State& state)
{
    PaintWith(state, false, false);
}
BENCHMARK(BM_PaintAllTenThousandInView)->Unit(benchmark::kMillisecond);

// The yardstick of the one above: the same pane, all bars in view, without the markup.
void BM_BarePaneAllInView(benchmark::State& state)
{
    MarkupPane p;
    p.ZoomAll();
    p.Paint();
    for (auto _ : state)
        p.Paint();
}
BENCHMARK(BM_BarePaneAllInView)->Unit(benchmark::kMillisecond);

// All 10,000 in view, one record moved before each paint (nothing the last paint drew
// can be written back).
void BM_PaintAllTenThousandOneMovedEachPaint(benchmark::State& state)
{
    MarkupPane p;
    p.ZoomAll();
    GraphMarkupAnnounce* m = p.Add(QStringLiteral("Markup"), p.bars.front().date, p.bars.back().date);
    p.Paint();
    int step = 0;
    for (auto _ : state) {
        const double day = p.bars[size_t(step % 100)].date;
        m->AppendItem(QStringLiteral("T0"), day, day, {}, {}, {});
        ++step;
        p.Paint();
    }
    state.counters["records"] = m->GetCount();
}
BENCHMARK(BM_PaintAllTenThousandOneMovedEachPaint)->Unit(benchmark::kMillisecond);

// The floor: the pane alone, then the same boxes as prepared text in one antialiased
// box each, at the places the markup put them.
// The font the markup's label gives its boxes.
QFont BoxFont(MarkupPane& p, const char* labelTag)
{
    auto* look = dynamic_cast<GraphLabelIndicator*>(p.form->SelectLabel(QString::fromLatin1(labelTag)));
    return look ? LOGFONTW_ToQFont(look->Font("FontBox").font) : QFont(QStringLiteral("Arial"), 9);
}

void PaintFloor(benchmark::State& state, MarkupPane& p, const std::vector<QRect>& boxes,
                const std::vector<QString>& tags, const QFont& font)
{
    std::vector<QStaticText> texts;
    for (const QString& tag : tags) {
        texts.emplace_back(tag);
        texts.back().prepare(QTransform(), font);
    }
    for (auto _ : state) {
        p.Paint();
        QPainter g(&p.image);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setFont(font);
        g.setBrush(QColor(255, 255, 255, 40));
        for (size_t i = 0; i < boxes.size(); ++i) {
            g.drawRect(boxes[i]);
            g.drawStaticText(boxes[i].topLeft(), texts[i]);
        }
    }
    state.counters["records"] = double(boxes.size());
}

void BM_FloorPaneAndPreparedBoxes(benchmark::State& state)
{
    MarkupPane p;
    p.ZoomAll();
    GraphMarkupAnnounce* m = p.Add(QStringLiteral("All"), p.bars.front().date, p.bars.back().date);
    p.Paint();
    std::vector<QRect> boxes;
    std::vector<QString> tags;
    for (int i = 0; i < m->GetCount(); ++i) {
        boxes.push_back(m->Items().At(i).box);
        tags.push_back(m->Items().At(i).tag);
    }
    const QFont font = BoxFont(p, "Announcements");
    GraphMarkup* removed = p.form->RemoveMarkup(QStringLiteral("All"));
    removed->Release();
    PaintFloor(state, p, boxes, tags, font);
}
BENCHMARK(BM_FloorPaneAndPreparedBoxes)->Unit(benchmark::kMillisecond);

// --- Trade positions --------------------------------------------------------------------------

// A trade markup of one record per bar from `from` on: buys and sells by turns at the
// bar's close, every filter of the label on.
GraphMarkupTrades* AddTrades(MarkupPane& p, const QString& tag, double from)
{
    DovraField group = p.chart->r_GridProps().DeclareItem(QStringLiteral("MarkupTrades"));
    auto* m = new GraphMarkupTrades(tag);
    m->CreateGridProps(p.chart, group);
    p.chart->AttachMarkups(m);
    m->Release();
    for (size_t i = 0; i < p.bars.size(); ++i) {
        if (p.bars[i].date < from)
            continue;
        const unsigned qty = 100 + unsigned(i % 50) * 10;
        m->AppendItem(QStringLiteral("C%1").arg(i), i % 2 ? QStringLiteral("S") : QStringLiteral("B"), p.bars[i].date,
                      qty, p.bars[i].close * qty, {}, {}, {});
    }
    auto* look = dynamic_cast<GraphLabelIndicator*>(p.form->SelectLabel(QString::fromLatin1(m->Desc().labelTag), m));
    if (DovraData* bits = look ? look->Setting("Positions") : nullptr)
        *bits = DovraData(0x27Eu);
    return m;
}

void PaintTradesWith(benchmark::State& state, bool lastYear, bool onlyLastYear)
{
    MarkupPane p;
    if (lastYear)
        p.ZoomLastYear();
    else
        p.ZoomAll();
    GraphMarkupTrades* m =
        AddTrades(p, QStringLiteral("Trades"), onlyLastYear ? p.bars.back().date - 365.0 : p.bars.front().date);
    p.Paint();
    int drawn = 0;
    for (int i = 0; i < m->GetCount(); ++i)
        drawn += m->Items().At(i).drawn;
    for (auto _ : state)
        p.Paint();
    state.counters["records"] = m->GetCount();
    state.counters["drawn"] = drawn;
}

void BM_PaintTradesYearOfTenThousand(benchmark::State& state)
{
    PaintTradesWith(state, true, false);
}
BENCHMARK(BM_PaintTradesYearOfTenThousand)->Unit(benchmark::kMillisecond);

void BM_PaintTradesYearOfOnlyItsRecords(benchmark::State& state)
{
    PaintTradesWith(state, true, true);
}
BENCHMARK(BM_PaintTradesYearOfOnlyItsRecords)->Unit(benchmark::kMillisecond);

void BM_PaintTradesAllTenThousandInView(benchmark::State& state)
{
    PaintTradesWith(state, false, false);
}
BENCHMARK(BM_PaintTradesAllTenThousandInView)->Unit(benchmark::kMillisecond);

void BM_FloorPaneAndPreparedTradeBoxes(benchmark::State& state)
{
    MarkupPane p;
    p.ZoomAll();
    GraphMarkupTrades* m = AddTrades(p, QStringLiteral("Trades"), p.bars.front().date);
    p.Paint();
    std::vector<QRect> boxes;
    std::vector<QString> tags;
    for (int i = 0; i < m->GetCount(); ++i) {
        const SPositionItem& r = m->Items().At(i);
        if (!r.drawn)
            continue;
        boxes.push_back(r.hit);
        tags.push_back(PositionRules::BoxText(r));
    }
    const QFont font = BoxFont(p, m->Desc().labelTag);
    GraphMarkup* removed = p.form->RemoveMarkup(QStringLiteral("Trades"));
    removed->Release();
    PaintFloor(state, p, boxes, tags, font);
}
BENCHMARK(BM_FloorPaneAndPreparedTradeBoxes)->Unit(benchmark::kMillisecond);

// --- Publication --------------------------------------------------------------------------------

void Drain()
{
    RunMsgPump2Until([] { return GetVantroCount(-1) == 0; }, 60000);
}

DovraField EventRecord(int i)
{
    DovraField f(QStringLiteral("E%1").arg(i), DovraData(45000.0));
    f.DeclareItem(QStringLiteral("Begin"), DovraData(19500101 + (i % 28)));
    f.DeclareItem(QStringLiteral("End"), DovraData(19500101 + (i % 28)));
    f.DeclareItem(QStringLiteral("Comments"), DovraData(QStringLiteral("c")));
    f.r_Attr().DeclareItem(QStringLiteral("Description"), DovraData(QStringLiteral("d")));
    return f;
}

std::vector<DovraField> EventRecords(int n)
{
    if (!VantroIsStarted())
        StartupVantro(64);
    std::vector<DovraField> records;
    for (int i = 0; i < n; ++i)
        records.push_back(EventRecord(i));
    return records;
}

// The user-interface hub "MFC" with its pump, as the program has it: the markup and the
// floor's subscriber both take their calls through it.
struct UiHub
{
    UiHub() : hub(std::make_unique<QelpeerHub>("MFC")) { pump = CreateVantroPump(0, "MFC", hub.get(), nullptr); }
    ~UiHub()
    {
        CloseVantroPump(pump);
        hub.reset();
    }
    std::unique_ptr<QelpeerHub> hub;
    unsigned pump = 0;
};

// Posts `n` records (after a refresh) on the sink as a pane publishes them.
void Publish(QelpeerTarget& from, unsigned sink, unsigned code, const std::vector<DovraField>& records)
{
    DovraField refresh(QStringLiteral("Set"));
    refresh.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
    from.PostQelpeerSnc(sink, code, refresh, 0, 0);
    for (const DovraField& r : records)
        from.PostQelpeerSnc(sink, code, r, 0, 0);
}

void BM_PublishEventsToOneMarkup(benchmark::State& state)
{
    const std::vector<DovraField> records = EventRecords(int(state.range(0)));
    UiHub ui;
    MarkupPane p;
    ui.hub->RegisterTarget(&p.view);
    DovraField group = p.chart->r_GridProps().DeclareItem(QStringLiteral("MarkupEvents"));
    auto* m = new GraphMarkupEvents(QStringLiteral("Events"));
    m->CreateGridProps(p.chart, group);
    p.chart->AttachMarkups(m);
    m->Release();
    const unsigned sink = m->CreateObjectCtrlSink();
    m->RegisterObjectCtrlSink(MarkupReply::Events);
    QelpeerTarget pane("Pane", 0);
    // Thread CPU time of the delivery and of the repaint, apart.
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    double deliver = 0.0, paint = 0.0;
    for (auto _ : state) {
        const double t0 = cpuMs();
        Publish(pane, sink, MarkupReply::Events, records);
        Drain();
        const double t1 = cpuMs();
        p.Paint();
        deliver += t1 - t0;
        paint += cpuMs() - t1;
    }
    state.counters["records"] = m->GetCount();
    state.counters["deliver_cpu_ms"] = benchmark::Counter(deliver, benchmark::Counter::kAvgIterations);
    state.counters["paint_cpu_ms"] = benchmark::Counter(paint, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PublishEventsToOneMarkup)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The floor: the same sink calls to a subscriber that does nothing.
class Nothing : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    Nothing() : QelpeerTarget("Nothing", 0) {}
    int On_Record(DovraField*, WPARAM, LPARAM) { return 1; }
};

const Qelp_SNKMAP* Nothing::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::Events, &Nothing::On_Record),
    });
    return &map;
}

void BM_FloorHubToDoNothingSubscriber(benchmark::State& state)
{
    const std::vector<DovraField> records = EventRecords(int(state.range(0)));
    UiHub ui;
    Nothing nothing;
    ui.hub->RegisterTarget(&nothing);
    const unsigned sink = VantroSinkCreate("MarkupsBenchNothing");
    nothing.RegisterWithTargetSink(sink, MarkupReply::Events);
    QelpeerTarget pane("Pane", 0);
    for (auto _ : state) {
        Publish(pane, sink, MarkupReply::Events, records);
        Drain();
    }
    VantroSinkClose(sink);
}
BENCHMARK(BM_FloorHubToDoNothingSubscriber)->Arg(10000)->Unit(benchmark::kMillisecond);

}   // namespace MarkupsBench
