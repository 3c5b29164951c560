// Pumping posted work to completion, and window broadcasts.
#include "DovrauiPump.h"
#include "TestSupport.h"
#include <QCoreApplication>
#include <QPropertyAnimation>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace WinPumpTest_ns {

// Checks that pumping runs posted messages, and the messages those post in turn, until none is
// left or a bound is reached, and that broadcasts reach the windows registered for a message.
// Receiver stands in for a window: it records each message as a Got and can post more or run a
// callback while handling it. Pump tests post first and then pump. Broadcast tests register
// receivers first and cancel them at the end, since registrations outlive a single call.
struct Got {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Got& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

class Receiver : public QObject
{
public:
    std::vector<Got> got;
    int chainLeft = 0;          // posts message + 1 this many times
    bool repostForever = false;
    std::function<void()> onMessage;

    // Records the message before anything else, so that onMessage can read it from got.back().
    // Events of other types go to QObject, which needs them for its own work.
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        got.push_back({m->message(), m->wParam(), m->lParam()});
        m->result = 42;
        // The count drops before the next post, so the chain ends. With chainLeft 3 and a first
        // message of WM_APP + 1, the posts are + 2, + 3 and + 4, which makes four deliveries.
        if (chainLeft > 0) {
            --chainLeft;
            Vantro_PostMessage(this, m->message() + 1, 0, 0);
        }
        if (repostForever)
            Vantro_PostMessage(this, m->message(), 0, 0);
        if (onMessage)
            onMessage();
        return true;
    }
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> out;
        for (const Got& g : got)
            out.push_back(g.message);
        return out;
    }
};

constexpr UINT kSaveStores = WM_APP + 268;
constexpr UINT kBoldItem = WM_APP + 164;


TEST(WinPump, DeliversPostedWorkAndWhatItPostsInTurn)
{
    Receiver r;
    r.chainLeft = 3;
    Vantro_PostMessage(&r, WM_APP + 1, 0, 0);
    EXPECT_TRUE(RunMsgPump2Completion(5000));
    EXPECT_EQ(r.Messages(), (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3, WM_APP + 4}));
}

TEST(WinPump, KeepsPostingOrder)
{
    Receiver a, b;
    Vantro_PostMessage(&a, 1, 10, 0);
    Vantro_PostMessage(&b, 2, 20, 0);
    Vantro_PostMessage(&a, 3, 30, 0);
    std::vector<UINT> order;
    // Setting the callbacks after posting is fine, as nothing is delivered before the pump runs.
    a.onMessage = [&] { order.push_back(a.got.back().message); };
    b.onMessage = [&] { order.push_back(b.got.back().message); };
    EXPECT_TRUE(RunMsgPump2Completion());
    // The order holds across receivers, not just within one: b's message arrives between the two
    // for a.
    EXPECT_EQ(order, (std::vector<UINT>{1, 2, 3}));
}

TEST(WinPump, StopsAtTheBoundWhenWorkNeverEnds)
{
    Receiver r;
    r.repostForever = true;
    Vantro_PostMessage(&r, WM_APP + 7, 0, 0);
    // Each delivery posts the next message, so the queue never empties and the pump gives up with
    // false.
    EXPECT_FALSE(RunMsgPump2Completion(100));
    EXPECT_GT(r.got.size(), 1u);
    // One repost is still queued from the stopped pump. It is delivered without posting another,
    // so the next pump can finish.
    r.repostForever = false;
    EXPECT_TRUE(RunMsgPump2Completion());   // the last repost is drained
}

// Animations started over and over (as a layout pass starts one per dock) keep Qt's
// animation driver queueing calls to itself: no one waits for those.
TEST(WinPump, AnimationsStartedOnEachTickAreNotPendingWork)
{
    QObject target;
    target.setProperty("step", 0);
    QTimer ticks;
    // An interval of 0 fires on each pass of the event loop, so there is always something for the
    // loop to do.
    ticks.setInterval(0);
    int started = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        auto* animation = new QPropertyAnimation(&target, "step", &target);
        animation->setDuration(0);
        animation->setEndValue(++started);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
    ticks.start();
    // Must be true while the timer is still running: neither its ticks nor the animations count as
    // pending work.
    EXPECT_TRUE(RunMsgPump2Completion(2000));
    EXPECT_GT(started, 0);
    ticks.stop();
    // Work posted meanwhile is still waited for.
    Receiver r;
    r.chainLeft = 2;
    ticks.start();
    Vantro_PostMessage(&r, WM_APP + 1, 0, 0);
    EXPECT_TRUE(RunMsgPump2Completion(2000));
    EXPECT_EQ(r.Messages(), (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
    ticks.stop();
}

TEST(WinPump, NothingPendingIsDoneAtOnce)
{
    EXPECT_TRUE(RunMsgPump2Completion());
}

TEST(WinPump, UntilPredicate)
{
    bool done = false;
    QTimer::singleShot(20, [&] { done = true; });
    EXPECT_TRUE(RunMsgPump2Until([&] { return done; }, 5000));
    // The predicate never holds, so the call ends at its bound and returns false.
    EXPECT_FALSE(RunMsgPump2Until([] { return false; }, 30));
}

TEST(WinBroadcast, ReachesEveryRegisteredWindowOnce)
{
    Receiver a, b, c;
    EXPECT_TRUE(CWnd_BCastRegister(&a, kSaveStores, 1));
    EXPECT_TRUE(CWnd_BCastRegister(&b, kSaveStores, 1));
    // Returns true again, but the broadcast below still counts b once and b receives a single
    // message.
    EXPECT_TRUE(CWnd_BCastRegister(&b, kSaveStores, 1));   // twice: still one entry
    EXPECT_TRUE(CWnd_BCastRegister(&c, kBoldItem, 1));
    EXPECT_FALSE(CWnd_BCastRegister(nullptr, kSaveStores, 1));

    // Sent, not posted: the windows have it when the broadcast returns.
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 5, -6), 2);
    EXPECT_EQ(a.got, (std::vector<Got>{{kSaveStores, 5, -6}}));
    EXPECT_EQ(b.got, (std::vector<Got>{{kSaveStores, 5, -6}}));
    EXPECT_TRUE(c.got.empty());

    EXPECT_EQ(CWnd_BCastMessage(kBoldItem, 1, 2), 1);
    EXPECT_EQ(c.got, (std::vector<Got>{{kBoldItem, 1, 2}}));
    EXPECT_EQ(CWnd_BCastMessage(WM_APP + 999, 0, 0), 0);

    EXPECT_EQ(CWnd_BCastCancel(&a), 1);
    EXPECT_EQ(CWnd_BCastCancel(&b), 1);
    EXPECT_EQ(CWnd_BCastCancel(&c), 1);
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 0, 0), 0);
}

TEST(WinBroadcast, UnregisterOneMessageKeepsTheOthers)
{
    Receiver a;
    CWnd_BCastRegister(&a, kSaveStores, 1);
    CWnd_BCastRegister(&a, kBoldItem, 1);
    // A last argument of 0 takes back the registration for this message alone.
    CWnd_BCastRegister(&a, kSaveStores, 0);
    EXPECT_FALSE(CWnd_BCastIsRegistered(&a, kSaveStores));
    EXPECT_TRUE(CWnd_BCastIsRegistered(&a, kBoldItem));
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 0, 0), 0);
    EXPECT_EQ(CWnd_BCastMessage(kBoldItem, 0, 0), 1);
    EXPECT_EQ(CWnd_BCastCancel(&a), 1);
}

TEST(WinBroadcast, DestroyedWindowsDropOut)
{
    Receiver a;
    auto gone = std::make_unique<Receiver>();
    CWnd_BCastRegister(&a, kSaveStores, 1);
    CWnd_BCastRegister(gone.get(), kSaveStores, 1);
    // Destroyed without being cancelled first; the broadcast must neither touch it nor count it.
    gone.reset();
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 0, 0), 1);
    EXPECT_EQ(a.got.size(), 1u);
    CWnd_BCastCancel(&a);
}

TEST(WinBroadcast, WindowCancelledDuringBroadcastIsSkipped)
{
    Receiver a, b;
    CWnd_BCastRegister(&a, kSaveStores, 1);
    CWnd_BCastRegister(&b, kSaveStores, 1);
    // Changes the registrations in the middle of a broadcast. It relies on a being served before
    // b, in the order they registered.
    a.onMessage = [&] { CWnd_BCastCancel(&b); };
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 0, 0), 1);
    EXPECT_TRUE(b.got.empty());
    CWnd_BCastCancel(&a);
}

TEST(WinBroadcast, WindowOnAnotherThreadGetsItPosted)
{
    QThread worker;
    worker.start();
    auto* r = new Receiver;
    // Atomic because the worker thread raises it while this thread polls it.
    std::atomic<int> count{0};
    r->onMessage = [&] { ++count; };
    // Called last in the set-up: the callback is in place before the worker can run it, and an
    // object may only be moved away by the thread it lives in.
    r->moveToThread(&worker);
    CWnd_BCastRegister(r, kSaveStores, 1);
    EXPECT_EQ(CWnd_BCastMessage(kSaveStores, 3, 4), 1);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return count.load() == 1; }, 5000));
    CWnd_BCastCancel(r);
    // The receiver belongs to the worker, so it is deleted there. The blocking call waits for
    // this, and the worker's loop must still be running, so quit comes after it.
    QMetaObject::invokeMethod(r, [r] { delete r; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
}

} // namespace WinPumpTest_ns
