// Sinks: named global and target sinks, subscriptions per code, queued calls.
#include "DovrauiPump.h"
#include "HubTestSupport.h"
#include <thread>

namespace HubSinkTest_detail {

using HubTest::Call;
using HubTest::CallLog;

// Exercises named sinks: targets subscribe to a numeric code on a sink, and a post queues a call
// for each subscriber of that code. Queued calls run only while the event loop is pumped, so a
// test posts first, then waits on its CallLog or on an empty queue, and only then checks what was
// recorded. Chart and Relay are the receivers; their sink maps lead from a code to a member
// handler, which logs target, thread and arguments. Where a test has a log, it is declared before
// the targets, because they keep a reference to it until they are destroyed.
enum : unsigned { kRecalc = 2846, kLastBar = 2834, kProperties = 3057 };

// A chart element: 2846 as (wParam, lParam), 2834 and 3057 with a field.
class Chart : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    Chart(const char* name, CallLog& log) : QelpeerTarget(name, 0), m_log(log) {}
    // Detaches while m_log is still usable, so that no queued call can enter a handler once the
    // members are gone; the base destructor would run too late for that.
    ~Chart() override { DetachTarget(); }
    int On_Recalc(WPARAM w, LPARAM l)
    {
        m_log.Add(Call{"Recalc:" + GetTargetName(), GetTargetID(), VantroThreadID(), w, l, {}});
        return 1;
    }
    int On_LastBar(DovraField* f, WPARAM w, LPARAM l)
    {
        const QString text = f ? f->GetName() + "=" + f->r_data().c_wstr() : QStringLiteral("<none>");
        m_log.Add(Call{"LastBar:" + GetTargetName(), GetTargetID(), VantroThreadID(), w, l, text});
        if (f)
            f->r_data() = QStringLiteral("touched by ") + GetTargetName();   // must not reach other subscribers
        return 1;
    }

private:
    CallLog& m_log;
};

const Qelp_SNKMAP* Chart::QelpeerSnkMap()
{
    // Built once and then shared, so each call returns the same address; the test that compares
    // Base() with the base class's map relies on such stable pointers.
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(kRecalc, &Chart::On_Recalc),
        Qelp_SNKMAP::On(kLastBar, &Chart::On_LastBar),
    });
    return &map;
}

// Answers each 2846 by posting 2834 to the same sink: a second round of work
// that one pump to completion must also cover.
class Relay : public Chart
{
    QELP_DECLARE_SNKMAP()
public:
    Relay(const char* name, CallLog& log, unsigned sink) : Chart(name, log), m_sink(sink) {}
    // Passes on w + 1, so the follow-up can be told from its cause: a 2846 with wParam 1 leads to
    // a 2834 with wParam 2.
    int On_Relay(WPARAM w, LPARAM l)
    {
        // Called directly because Relay's map entry for kRecalc takes the place of Chart's;
        // without this line the first round would leave no trace in the log.
        On_Recalc(w, l);
        // The number of calls queued by the post becomes the handler's own result.
        return PostQelpeerSnc(m_sink, kLastBar, w + 1, l);
    }

private:
    unsigned m_sink;
};

const Qelp_SNKMAP* Relay::QelpeerSnkMap()
{
    // Chains to Chart's map and puts its own kRecalc entry in front of it.
    static const Qelp_SNKMAP map(Chart::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(kRecalc, &Relay::On_Relay),
    });
    return &map;
}

class HubSinks : public HubTest::HubFixture
{
};


TEST_F(HubSinks, SinkMapsChainAndKeepBothHandlerForms)
{
    const Qelp_SNKMAP* map = Chart::QelpeerSnkMap();
    // Fatal on null, since the next lines dereference the entry.
    ASSERT_NE(map->Find(kRecalc), nullptr);
    // An entry fills one of two handler slots: wl for handlers with integers only, fwl for those
    // that also take a field.
    EXPECT_NE(map->Find(kRecalc)->wl, nullptr);
    EXPECT_EQ(map->Find(kRecalc)->fwl, nullptr);
    ASSERT_NE(map->Find(kLastBar), nullptr);
    EXPECT_NE(map->Find(kLastBar)->fwl, nullptr);
    // Neither Chart's map nor the one it chains to has an entry for 3057, so the search through
    // both ends in null.
    EXPECT_EQ(map->Find(kProperties), nullptr);
    EXPECT_EQ(map->Base(), QelpeerTarget::QelpeerSnkMap());
}

TEST_F(HubSinks, EverySubscriberOfTheCodeIsCalledOnce)
{
    CallLog log;
    const unsigned sink = VantroSinkCreate("ChartCtrl_Sink.Test");
    ASSERT_NE(sink, 0u);
    EXPECT_EQ(VantroSinkCreate("ChartCtrl_Sink.Test"), sink);   // the open sink of that name
    EXPECT_EQ(VantroSinkLookup("ChartCtrl_Sink.Test"), sink);
    Chart c1("c1", log), c2("c2", log), c3("c3", log);
    EXPECT_EQ(c1.RegisterWithTargetSink(sink, kRecalc), 1);
    EXPECT_EQ(c1.RegisterWithTargetSink(sink, kRecalc), 1);   // twice: still one call per post
    EXPECT_EQ(c2.RegisterWithTargetSink(sink, kRecalc), 1);
    EXPECT_EQ(c2.RegisterWithTargetSink(sink, kLastBar), 1);
    EXPECT_EQ(VantroSinkRegister(sink, &c3, kLastBar), 1);

    // c1 and c2 make two, with c1's double registration counted once; c3 posts but subscribed to
    // kLastBar only, so it gets no call.
    EXPECT_EQ(c3.PostQelpeerSnc(sink, kRecalc, 11, -5), 2);
    EXPECT_EQ(log.Count(), 0u);   // queued, not called on the poster's stack
    ASSERT_TRUE(log.WaitFor(2));
    // WaitFor stops as soon as two calls are there; draining the queue as well lets a surplus
    // third call show up in the exact count below.
    ASSERT_TRUE(HubTest::Drained());
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    // Calls come in the order in which the targets subscribed.
    EXPECT_EQ(calls[0].what, "Recalc:c1");
    EXPECT_EQ(calls[1].what, "Recalc:c2");
    for (const Call& c : calls) {
        EXPECT_EQ(c.wParam, WPARAM(11));
        EXPECT_EQ(c.lParam, LPARAM(-5));
        EXPECT_EQ(c.thread, VantroUIThreadID());
    }
}

TEST_F(HubSinks, EachCallGetsTheFrameworksOwnCopyOfTheField)
{
    CallLog log;
    Chart c1("c1", log), c2("c2", log);
    const unsigned sink = HubTest::SubscribedSink(c1, "FieldSink", kLastBar);
    c2.RegisterWithTargetSink(sink, kLastBar);
    {
        DovraField bar("LastBar", DovraData(QStringLiteral("2024-05-01")));
        // Two subscribers, two queued calls; both must hold the field as it is at this moment.
        EXPECT_EQ(c1.PostQelpeerSnc(sink, kLastBar, bar, 1, 2), 2);
        // The poster changes and then drops its field right after the call.
        bar.r_data() = QStringLiteral("changed");
    }
    // A null target addresses the subscribers of the code, as opposed to one given target.
    EXPECT_EQ(PostVantroSink(sink, kLastBar, nullptr, nullptr, 3, 4), 2);   // without a field
    // Two posts to two subscribers make four calls, logged in pairs: indexes 0 and 1 from the
    // first post, 2 and 3 from the second.
    ASSERT_TRUE(log.WaitFor(4));
    const auto calls = log.Calls();
    EXPECT_EQ(calls[0].text, "LastBar=2024-05-01");
    EXPECT_EQ(calls[1].text, "LastBar=2024-05-01");   // c1's write did not reach c2
    EXPECT_EQ(calls[2].text, "<none>");
    EXPECT_EQ(calls[3].text, "<none>");
}

TEST_F(HubSinks, CallsToOneSubscriberKeepTheirOrder)
{
    CallLog log;
    Chart c("c", log);
    const unsigned sink = HubTest::SubscribedSink(c, "OrderSink", kRecalc);
    for (int i = 0; i < 20; ++i)
        c.PostQelpeerSnc(sink, kRecalc, WPARAM(i), 0);
    ASSERT_TRUE(log.WaitFor(20));
    const auto calls = log.Calls();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(calls[i].wParam, WPARAM(i));
}

TEST_F(HubSinks, PostingToOneTargetNeedsNoSubscription)
{
    CallLog log;
    Chart subscriber("s", log), direct("d", log);
    const unsigned sink = HubTest::SubscribedSink(subscriber, "DirectSink", kRecalc);
    // The given target gets the call although it never subscribed, and the sink's real subscriber
    // is left out, hence 1.
    EXPECT_EQ(PostVantroSink(sink, kRecalc, &direct, 5, 6), 1);
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(HubTest::Drained());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Calls()[0].what, "Recalc:d");
}

TEST_F(HubSinks, AClosedSinkTakesNothingAndDropsWhatWasQueued)
{
    CallLog log;
    Chart c("c", log);
    const unsigned sink = HubTest::SubscribedSink(c, "ClosingSink", kRecalc);
    EXPECT_EQ(c.PostQelpeerSnc(sink, kRecalc, 1, 0), 1);
    EXPECT_EQ(VantroSinkIsValid(sink), 1);
    // Closes with one call still queued; that call carries wParam 1 and must never reach the log.
    EXPECT_EQ(VantroSinkClose(sink), 1);
    EXPECT_EQ(VantroSinkIsValid(sink), 0);
    EXPECT_EQ(VantroSinkClose(sink), 0);
    EXPECT_EQ(c.PostQelpeerSnc(sink, kRecalc, 2, 0), 0);
    EXPECT_EQ(c.RegisterWithTargetSink(sink, kRecalc), 0);
    // A new sink of the same name is another sink: the old id stays invalid.
    const unsigned again = VantroSinkCreate("ClosingSink");
    EXPECT_NE(again, sink);
    EXPECT_EQ(VantroSinkIsValid(sink), 0);
    c.RegisterWithTargetSink(again, kRecalc);
    c.PostQelpeerSnc(again, kRecalc, 3, 0);
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(HubTest::Drained());
    ASSERT_EQ(log.Count(), 1u);
    // Of the three posts, 1 was dropped with the old sink, 2 was refused, and only 3 went to the
    // new one.
    EXPECT_EQ(log.Calls()[0].wParam, WPARAM(3));
    // Zero is never a valid id, which lets lookups return it for "not found".
    EXPECT_EQ(VantroSinkIsValid(0), 0);
}

TEST_F(HubSinks, CancellingOneCodeOrAllCodes)
{
    CallLog log;
    Chart c("c", log);
    const unsigned sink = HubTest::SubscribedSink(c, "CancelSink", kRecalc);
    c.RegisterWithTargetSink(sink, kLastBar);
    EXPECT_EQ(c.CancelTargetSinkRegistration(sink, kLastBar), 1);
    EXPECT_EQ(c.PostQelpeerSnc(sink, kLastBar, 0, 0), 0);
    EXPECT_EQ(c.PostQelpeerSnc(sink, kRecalc, 0, 0), 1);
    c.RegisterWithTargetSink(sink, kLastBar);
    // Code 0 stands for all codes; the result counts the subscriptions removed, here kRecalc and
    // the renewed kLastBar.
    EXPECT_EQ(c.CancelTargetSinkRegistration(sink, 0), 2);
    EXPECT_EQ(c.PostQelpeerSnc(sink, kRecalc, 0, 0), 0);
    // The call queued before the cancellation is not delivered either.
    ASSERT_TRUE(HubTest::Drained());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(HubSinks, TargetSinksAreFoundFromBelowAndCloseWithTheirCreator)
{
    CallLog log;
    QelpeerHub mfc("MFC");
    // On the heap because the test deletes it midway, while the targets below it live on.
    auto* view = new QelpeerTarget("View", 0);
    Chart chart("chart", log), stranger("stranger", log);
    QelpeerTarget pane("Pane", 0);
    mfc.RegisterTarget(view);
    view->RegisterTarget(&pane);
    pane.RegisterTarget(&chart);
    const unsigned sink = view->CreateTargetSink("ChartCtrl_Sink");
    const unsigned axis = view->CreateTargetSink("AxisFormSync_Sink");
    ASSERT_NE(sink, 0u);
    EXPECT_NE(axis, sink);
    EXPECT_EQ(view->CreateTargetSink("ChartCtrl_Sink"), sink);
    // The search climbs from chart over pane to view, which owns the sink; stranger has no such
    // parent and finds nothing.
    EXPECT_EQ(chart.LookupTargetSink("ChartCtrl_Sink"), sink);
    EXPECT_EQ(view->LookupTargetSink("ChartCtrl_Sink"), sink);
    EXPECT_EQ(stranger.LookupTargetSink("ChartCtrl_Sink"), 0u);
    EXPECT_EQ(chart.LookupTargetSink("Other_Sink"), 0u);
    EXPECT_EQ(VantroSinkLookup("ChartCtrl_Sink"), 0u);   // not a global sink

    chart.RegisterWithTargetSink(sink, kRecalc);
    chart.PostQelpeerSnc(sink, kRecalc, 1, 0);
    delete view;   // closes its sinks; the queued call is dropped
    EXPECT_EQ(VantroSinkIsValid(sink), 0);
    // With view gone, pane and chart have no way up to a sink owner any more.
    EXPECT_EQ(chart.LookupTargetSink("ChartCtrl_Sink"), 0u);
    EXPECT_EQ(chart.PostQelpeerSnc(sink, kRecalc, 2, 0), 0);
    ASSERT_TRUE(HubTest::Drained());
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(HubSinks, ASubscriberDestroyedBeforeDeliveryIsSkipped)
{
    CallLog log;
    Chart stays("stays", log);
    const unsigned sink = HubTest::SubscribedSink(stays, "GoneSink", kRecalc);
    {
        Chart gone("gone", log);
        gone.RegisterWithTargetSink(sink, kRecalc);
        // Both calls are queued before the inner scope ends; only then is one receiver destroyed.
        EXPECT_EQ(stays.PostQelpeerSnc(sink, kRecalc, 1, 0), 2);
    }
    ASSERT_TRUE(log.WaitFor(1));
    ASSERT_TRUE(HubTest::Drained());
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Calls()[0].what, "Recalc:stays");
}

TEST_F(HubSinks, PostsFromWorkerThreadsArriveOnTheUserInterfaceThread)
{
    CallLog log;
    Chart c("c", log);
    const unsigned sink = HubTest::SubscribedSink(c, "WorkerSink", kLastBar);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([sink, t] {
            for (int i = 0; i < 25; ++i) {
                DovraField f("Bar", DovraData(t * 100 + i));
                // wParam names the poster and lParam its running number, so the order can be
                // checked per thread.
                PostVantroSink(sink, kLastBar, nullptr, &f, WPARAM(t), LPARAM(i));
            }
        });
    }
    // The workers end before the event loop runs, so all 100 calls are queued before the first is
    // delivered.
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(log.WaitFor(100));
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 100u);
    std::vector<int> next(4, 0);
    for (const Call& call : calls) {
        EXPECT_EQ(call.thread, VantroUIThreadID());
        // Per poster, calls keep their order and carry their own field.
        const int t = int(call.wParam);
        EXPECT_EQ(call.lParam, LPARAM(next[t]));
        // For example poster 2 at its fourth call expects lParam 3 and the text "Bar=203".
        EXPECT_EQ(call.text, QStringLiteral("Bar=%1").arg(t * 100 + next[t]));
        ++next[t];
    }
}

TEST_F(HubSinks, CountOfQueuedCalls)
{
    CallLog log;
    Chart c("c", log);
    const unsigned sink = HubTest::SubscribedSink(c, "CountSink", kRecalc);
    for (int i = 0; i < 3; ++i)
        c.PostQelpeerSnc(sink, kRecalc, 0, 0);
    // Nothing has pumped yet, so all three are still waiting; -1 counts every queue, a thread id
    // just the one of that thread.
    EXPECT_EQ(GetVantroCount(-1), 3);
    EXPECT_EQ(GetVantroCount(int(VantroUIThreadID())), 3);
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    EXPECT_EQ(GetVantroCount(-1), 0);
}

TEST_F(HubSinks, PumpingToCompletionDeliversPostedCallsAndTheirFollowUps)
{
    CallLog log;
    const unsigned sink = VantroSinkCreate("RelaySink");
    Relay relay("relay", log, sink);
    Chart listener("listener", log);
    relay.RegisterWithTargetSink(sink, kRecalc);
    listener.RegisterWithTargetSink(sink, kLastBar);
    relay.PostQelpeerSnc(sink, kRecalc, 1, 0);
    // Must not return after the first round: the 2834 is posted only while the 2846 is being
    // handled.
    EXPECT_TRUE(RunMsgPump2Completion(2000));
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "Recalc:relay");
    EXPECT_EQ(calls[1].what, "LastBar:listener");
    EXPECT_EQ(calls[1].wParam, WPARAM(2));
    EXPECT_EQ(GetVantroCount(-1), 0);
}

} // namespace HubSinkTest_detail
