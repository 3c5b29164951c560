// Replies of the subscribed markups (events, trades, dividends, modelled trades) that
// arrive off the user-interface thread: the chart sits on a hub with a thread of its
// own, so every sink call reaches the markups there first, and the records are posted
// from yet another thread. Each call must be handled once, on the user-interface
// thread, in the order posted. Also run under ThreadSanitizer.
#include "Annotations/Markups/GraphMarkupEvents.h"
#include "Annotations/Markups/GraphMarkupPositions.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/MarkupChartFixture.h"

#include "QelpeerHub.h"
#include "Vantrohub.h"

#include <gtest/gtest.h>

#include <thread>

namespace MarkupRepliesOffThreadTest {

using namespace MarkupChart;

constexpr double kMar01 = 42795;

DovraField Position(const QString& key, const char* type, double day, double qty, double price)
{
    DovraField f(key);
    f.r_Attr().DeclareItem(QStringLiteral("AccId"), DovraData(QStringLiteral("ID-Acc")));
    f.DeclareItem(QStringLiteral("Dte"), DovraData(day));
    f.DeclareItem(QStringLiteral("TrdTyp"), DovraData(QString::fromLatin1(type)));
    f.DeclareItem(QStringLiteral("Qty"), DovraData(qty));
    f.DeclareItem(QStringLiteral("UntPrc"), DovraData(price));
    f.DeclareItem(QStringLiteral("TotVal"), DovraData(qty * price));
    return f;
}

DovraField Event(const QString& key, int yyyymmdd)
{
    DovraField f(key, DovraData(45000.0));
    f.DeclareItem(QStringLiteral("Begin"), DovraData(yyyymmdd));
    f.DeclareItem(QStringLiteral("End"), DovraData(yyyymmdd));
    return f;
}

DovraField Refresh()
{
    DovraField f(QStringLiteral("Set"));
    f.r_Attr().DeclareItem(QStringLiteral("$REFRESH"), DovraData(0));
    return f;
}

struct OffThreadReplies : ::testing::Test, MarkupChart::Chart {
    std::unique_ptr<QelpeerHub> hub;
    unsigned hubThread = 0;

    void SetUp() override
    {
        if (!VantroIsStarted())
            ASSERT_EQ(StartupVantro(64), 1);
        hub = std::make_unique<QelpeerHub>("ChartsThread");
        hubThread = hub->SpawnHub();
        ASSERT_NE(hubThread, 0u);
        // As Chart::Open, without painting: the raster engine's own worker threads are
        // not what this test is about (and are not instrumented).
        view = std::make_unique<GraphHarness>(800, 500);
        hub->RegisterTarget(view.get());
        view->LatchBars(GraphHarness::MakeBars(Weekdays(kJan02_2017, 130)));
        chart = PriceChart_Add(*view, QStringLiteral("Price"));
        form = view->Stack().FindGraphForm_(QStringLiteral("Price"));
    }
    void TearDown() override
    {
        Drained();
        view.reset();
        hub.reset();
        Drained();
    }
    template <class T>
    T* Subscribed(const char* group, unsigned code)
    {
        T* m = AddPositions<T>(group, QStringLiteral("Acc"), QStringLiteral("F\\Acc"), QStringLiteral("*"));
        m->CreateObjectCtrlSink();
        m->RegisterObjectCtrlSink(code);
        return m;
    }
};

TEST_F(OffThreadReplies, EachRecordIsTakenOnceOnTheUserInterfaceThreadInOrder)
{
    auto* trades = Subscribed<GraphMarkupTrades>("MarkupTrades", MarkupReply::FolioTrades);
    auto* divns = Subscribed<GraphMarkupDivns>("MarkupDivns", MarkupReply::FolioDivns);
    auto* models = Subscribed<GraphMarkupModels>("MarkupModels", MarkupReply::ModelTrades);
    DovraField group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupEvents"));
    auto* events = new GraphMarkupEvents(QStringLiteral("Events"));
    events->CreateGridProps(chart, group);
    chart->AttachMarkups(events, QStringLiteral("Period"), QStringLiteral("Price"));
    events->Release();
    events->CreateObjectCtrlSink();
    events->RegisterObjectCtrlSink(MarkupReply::Events);

    struct Sinks {
        unsigned trades, divns, models, events;
    } const sinks{trades->CreateObjectCtrlSink(), divns->CreateObjectCtrlSink(), models->CreateObjectCtrlSink(),
                  events->CreateObjectCtrlSink()};
    // The pane's side, on a thread of its own: each kind's publication twice over, the
    // second one changed (a trade's quantity, a model dropped, an event moved).
    std::thread pane([sinks] {
        QelpeerTarget from("Pane", 0);
        for (int round = 0; round < 2; ++round) {
            from.PostQelpeerSnc(sinks.models, MarkupReply::ModelTrades, Refresh(), 0, 0);
            from.PostQelpeerSnc(sinks.events, MarkupReply::Events, Refresh(), 0, 0);
            for (int i = 0; i < 40; ++i) {
                const QString key = QStringLiteral("K%1").arg(i);
                const double day = kMar01 + i;
                from.PostQelpeerSnc(sinks.trades, MarkupReply::FolioTrades,
                                    Position(key, i % 2 ? "S" : "B", day, 100 + round, 10.0), 0, 0);
                from.PostQelpeerSnc(sinks.divns, MarkupReply::FolioDivns, Position(key, "B", day, 1000, 0.1), 0, 0);
                if (round == 0 || i % 2 == 0)
                    from.PostQelpeerSnc(sinks.models, MarkupReply::ModelTrades, Position(key, "B", day, 50, 9.5), 0, 0);
                from.PostQelpeerSnc(sinks.events, MarkupReply::Events, Event(key, 20170301 + round), 0, 0);
            }
        }
        from.DetachTarget();
    });
    pane.join();
    ASSERT_TRUE(Drained());

    ASSERT_EQ(trades->GetCount(), 40);
    ASSERT_EQ(divns->GetCount(), 40);
    ASSERT_EQ(models->GetCount(), 20);   // the last publication only
    ASSERT_EQ(events->GetCount(), 40);
    for (int i = 0; i < 40; ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        EXPECT_EQ(trades->Items().At(i).tag, key);
        EXPECT_EQ(trades->Items().At(i).qty, 101.0) << "the later reply wins";
        EXPECT_EQ(divns->Items().At(i).tag, key);
        EXPECT_EQ(events->Items().At(i).tag, key);
        EXPECT_EQ(events->Items().At(i).x1, kMar01 + 1);
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(models->Items().At(i).tag, QStringLiteral("K%1").arg(2 * i));

    // The replies' recalculation runs once, on this thread, when asked for.
    for (GraphMarkupPositions* m : {static_cast<GraphMarkupPositions*>(trades), static_cast<GraphMarkupPositions*>(divns),
                                    static_cast<GraphMarkupPositions*>(models)}) {
        EXPECT_TRUE(m->IsRecalcPending()) << m->Desc().className;
        EXPECT_TRUE(m->EnsureCalculated());
        EXPECT_FALSE(m->EnsureCalculated());
    }
    EXPECT_EQ(trades->Summary().qty, 40 * 101.0);
    EXPECT_EQ(models->Summary().qty, 20 * 50.0);
}

}   // namespace MarkupRepliesOffThreadTest
