// An events markup of a price chart registering with the product store's pane that
// holds its event set of 50 events, until all 50 are in the markup (the request, the
// pane's "$REFRESH" and 50 records through the hub "MFC"), beside the same request
// answered by a target that posts 51 bare sink calls to a do-nothing subscriber.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ZQStore.h"
#include "ZQStoreView.h"

#include "QelpeerHub.h"
#include "QelpeerMsg.h"
#include "Vantrohub.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace MarkupRegistrationBench {

constexpr int kEvents = 50;

void Drain()
{
    while (GetVantroCount(-1) != 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// A product store with one event set of 50 one-day events; its path from the root.
struct Store
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Events"));
    QString eventsPath;
    Store()
    {
        ZQStore store;
        store.New(folder, nullptr);
        const DovraField country = store.NewCountry(store.Root());
        const DovraField markup = store.NewMarkup(country);
        const DovraField events = store.NewMarkupSet(markup, ZQSKind::EventSet);
        for (int i = 0; i < kEvents; ++i) {
            const int ymd = 20200101 + (i / 28) * 100 + i % 28;
            DovraField e = events.r_Desc().PushBack(QStringLiteral("Event %1").arg(i), DovraData(double(i)));
            e.DeclareItem(QStringLiteral("Begin"), DovraData(ymd));
            e.DeclareItem(QStringLiteral("End"), DovraData(ymd));
        }
        eventsPath = QStringList{store.Root().GetName(), country.GetName(), markup.GetName(), events.GetName()}.join(u'\\');
        store.Save();
    }
};

// The program's "MFC" hub with its user-interface pump, the store's pane under it, and
// a price chart of 500 bars on the same hub.
struct Desk
{
    Store store;
    std::unique_ptr<QelpeerHub> hub;
    unsigned pump = 0;
    std::unique_ptr<ZQStoreView> pane;
    std::unique_ptr<GraphHarness> view;
    ChartCtrl* chart = nullptr;
    Desk()
    {
        if (!VantroIsStarted())
            StartupVantro(64);
        hub = std::make_unique<QelpeerHub>("MFC");
        pump = CreateVantroPump(0, "MFC", hub.get(), nullptr);
        pane = std::make_unique<ZQStoreView>();
        pane->OpenStoreMgr(store.folder);
        hub->RegisterTarget(pane.get());
        view = std::make_unique<GraphHarness>(1200, 700);
        hub->RegisterTarget(view.get());
        view->LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(43831.0, 500)));
        chart = PriceChart_Add(*view, QStringLiteral("Price"));
        view->Paint();
    }
    ~Desk()
    {
        Drain();
        view.reset();
        pane->SetDiscardChanges(true);
        pane.reset();
        CloseVantroPump(pump);
        hub.reset();
    }
};

void BM_EventsRegistrationToComplete(benchmark::State& state)
{
    Desk desk;
    DovraField group = desk.chart->r_GridProps().DeclareItem(QStringLiteral("MarkupEvents"));
    auto* m = new GraphMarkupEvents(QStringLiteral("Events"));
    m->CreateGridProps(desk.chart, group);
    desk.chart->AttachMarkups(m, QStringLiteral("Period"), QStringLiteral("Price"));
    m->Release();
    m->SetEventsDataPath(desk.store.eventsPath);
    m->SetEventsWildcard(QStringLiteral("*"));
    for (auto _ : state) {
        m->Register4WSEvents();
        Drain();
        if (m->GetCount() != kEvents) {
            state.SkipWithError("the markup did not receive the 50 events");
            break;
        }
    }
    state.counters["events"] = m->GetCount();
}
BENCHMARK(BM_EventsRegistrationToComplete)->Unit(benchmark::kMicrosecond);

// The yardstick: a request on the same hub whose answer is 51 bare sink calls taken
// by a subscriber that does nothing.
class Answerer : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    Answerer() : QelpeerTarget("Answerer", 0) {}
    unsigned sink = 0;
    int On_Request(QelpeerMsg*)
    {
        for (int i = 0; i <= kEvents; ++i)
            PostQelpeerSnc(sink, MarkupReply::Events, 0, 0);
        return 1;
    }
};

const Qelp_MSGMAP* Answerer::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("BenchEventsReg", &Answerer::On_Request),
    });
    return &map;
}

class Taker : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    Taker() : QelpeerTarget("Taker", 0) {}
    long taken = 0;
    int On_Call(WPARAM, LPARAM)
    {
        ++taken;
        return 1;
    }
};

const Qelp_SNKMAP* Taker::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(MarkupReply::Events, &Taker::On_Call),
    });
    return &map;
}

void BM_FloorRequestAndBareSinkCalls(benchmark::State& state)
{
    Desk desk;
    Answerer answerer;
    Taker taker;
    desk.hub->RegisterTarget(&answerer);
    desk.hub->RegisterTarget(&taker);
    answerer.sink = VantroSinkCreate("MarkupRegistrationBench");
    taker.RegisterWithTargetSink(answerer.sink, MarkupReply::Events);
    for (auto _ : state) {
        taker.taken = 0;
        QelpeerMsg msg(QStringLiteral("MFC"), QStringLiteral("MFC"), QStringLiteral("BenchEventsReg"));
        taker.AssignOwnership(msg);
        taker.PostQelpeerMsg(std::move(msg));
        Drain();
        if (taker.taken != kEvents + 1) {
            state.SkipWithError("the subscriber missed calls");
            break;
        }
    }
    VantroSinkClose(answerer.sink);
    answerer.DetachTarget();
    taker.DetachTarget();
}
BENCHMARK(BM_FloorRequestAndBareSinkCalls)->Unit(benchmark::kMicrosecond);

}   // namespace MarkupRegistrationBench
