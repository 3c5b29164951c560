// Threads, pumps, contexts, the user-interface pump, triggers and target life.
#include "HubTestSupport.h"
#include "VantroMgr.h"
#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>

namespace HubThreadTest_detail {

using HubTest::Call;
using HubTest::CallLog;

// Checks on which thread a handler runs: a hub's own, a pump's, or the user-interface thread,
// reached through window events or the dispatcher. The targets log each entry and then compare
// their context with the wanted one; if it differs they ask for the same call to be repeated
// there, so one post can leave two log entries. The test body itself runs on the user-interface
// thread, which means deliveries there happen only while the test pumps the event loop. Further
// tests destroy targets and windows, close pumps and restart the framework with work queued or
// running, and follow store triggers to their window.
enum : unsigned { kEdit = 3057, kPing = 100 };

// A property-edit handler that must run on the user-interface thread: entered
// elsewhere, it hands the same call over (through `window`, null: the
// framework's dispatcher).
class UiBound : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
    QELP_DECLARE_MSGMAP()
public:
    UiBound(CallLog& log, QObject* window = nullptr) : QelpeerTarget("UiBound", 0), m_log(log), m_window(window) {}
    // Detaching first keeps calls from other threads out of the handlers while the members are
    // being destroyed.
    ~UiBound() override { DetachTarget(); }
    // Logs before it looks at the context, so a call that is handed over appears twice: first with
    // the thread it came in on, then with the user-interface thread.
    int On_Edit(DovraField* f, WPARAM w, LPARAM l)
    {
        m_log.Add(Call{"Edit", GetTargetID(), VantroThreadID(), w, l, f ? f->r_data().c_wstr() : QString()});
        // False on the second entry, which is what ends the repetition.
        if (!QelpeerContext(VantroUIThreadID()))
            return QelpeerContextSwap(m_window, QELP_MSG_UITHREAD);
        return 1;
    }
    // The message form of the same pattern; the logged text is the "Path" child of the payload,
    // empty when the message has none.
    int On_Publish(QelpeerMsg* msg)
    {
        m_log.Add(Call{"Publish", GetTargetID(), VantroThreadID(), 0, 0, HubTest::ItemText(msg->r_datn(), "Path")});
        if (!QelpeerContext(VantroUIThreadID()))
            return QelpeerContextSwap(m_window);
        return 1;
    }

private:
    CallLog& m_log;
    // Not owned; a window passed here has to outlive the calls that are handed over through it.
    QObject* m_window;
};

const Qelp_SNKMAP* UiBound::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {Qelp_SNKMAP::On(kEdit, &UiBound::On_Edit)});
    return &map;
}

const Qelp_MSGMAP* UiBound::QelpeerMsgMap()
{
    // "Publish" matches the third argument of the messages that the tests post.
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {Qelp_MSGMAP::Request("Publish", &UiBound::On_Publish)});
    return &map;
}

// Moves each ping to a pump, as the SQL hub moves statements to its "SQL" pump.
class PumpUser : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    explicit PumpUser(CallLog& log) : QelpeerTarget("PumpUser", 0), m_log(log) {}
    ~PumpUser() override { DetachTarget(); }
    // Atomic because the test sets it on its own thread while the handler may read it on a hub's
    // thread; 0 means the ping stays where it arrived.
    std::atomic<unsigned> pump{0};
    int On_Ping(WPARAM w, LPARAM l)
    {
        m_log.Add(Call{"Ping", GetTargetID(), VantroThreadID(), w, l, {}});
        // Once the call runs on the wanted pump the context matches and the handler returns 1
        // instead of swapping again.
        if (pump && !QelpeerContext(pump))
            return QelpeerContextSwap(pump.load());
        return 1;
    }

private:
    CallLog& m_log;
};

const Qelp_SNKMAP* PumpUser::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {Qelp_SNKMAP::On(kPing, &PumpUser::On_Ping)});
    return &map;
}

// A main window: runs the framework's events and counts them.
class MainWindow : public QObject
{
public:
    std::atomic<int> hubEvents{0};
    bool event(QEvent* e) override
    {
        // True only for the framework's own events, which are thereby done; the rest must go on to
        // QObject.
        if (Vantro_HandleHubEvent(e)) {
            ++hubEvents;
            return true;
        }
        return QObject::event(e);
    }
};

// A main window that reads the framework's event itself and hands its numbers
// to CWnd_OnQelpeerTarget, as windows with their own message switch do.
class ReadingWindow : public QObject
{
public:
    std::atomic<int> handed{0};
    bool event(QEvent* e) override
    {
        if (e->type() == VantroMessageEvent::Type()) {
            // The cast is valid only after the type check above.
            auto* m = static_cast<VantroMessageEvent*>(e);
            if (m->message() == QELP_MSG_UITHREAD) {
                // Adds up the results, so the test can tell that each event was accepted and not
                // merely received.
                handed += CWnd_OnQelpeerTarget(m->wParam(), m->lParam());
                return true;
            }
        }
        return QObject::event(e);
    }
};

// Records the store triggers it receives.
class TriggerWindow : public QObject
{
public:
    struct Seen {
        quint32 message;
        Qelpos position;
        VantroMgr* mgr;
        unsigned thread;
    };
    std::vector<Seen> seen;   // user-interface thread only
    bool event(QEvent* e) override
    {
        if (e->type() == DovraTriggerEvent::Type()) {
            auto* t = static_cast<DovraTriggerEvent*>(e);
            // Copied out at once, because Qt deletes a posted event after its delivery.
            seen.push_back(Seen{t->message(), t->position(), t->mgr(), VantroThreadID()});
            return true;
        }
        return QObject::event(e);
    }
};

// A new data file with a "Folder" item below its root, and a window that receives
// the triggers of the whole tree (dropped again at the end).
struct TriggeredFile {
    // Declared first and so destroyed last: the field and the manager with its open file go before
    // the directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> mgr;
    DovraField item;
    Qelpos itemPos;
    TriggerWindow window;

    // A separate void method instead of a constructor, since the fatal assertions return from the
    // function they stand in; callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Open()
    {
        ASSERT_TRUE(dir.isValid());
        mgr.reset(VantroMgr::Factory(dir.filePath("t.Vdeskpds"), VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr);
        DovraField root = mgr->GetRoot();
        item = root.DeclareItem("Folder");
        itemPos = item.GetQelpos();
        // Set on the root, although the tests raise triggers on "Folder": the registration covers
        // the items below it too.
        ASSERT_TRUE(mgr->CreateTrigger(4, &window, root.GetQelpos()));
    }
    ~TriggeredFile()
    {
        // Null when Open failed early. Otherwise the triggers go here, while the window still
        // exists, as it is the first member to be destroyed.
        if (mgr)
            mgr->DropTriggers(QelposAll, &window);
    }
};

// Its handler takes a while; its destructor records whether that call had
// ended by the time DetachTarget returned.
class SlowTarget : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()
public:
    explicit SlowTarget(bool* finishedWhenDetached) : QelpeerTarget("Slow", 0), m_out(finishedWhenDetached) {}
    ~SlowTarget() override
    {
        // Has to return only after a running handler has ended; the next line reads the flag that
        // the handler sets last.
        DetachTarget();
        *m_out = finished.load();
    }
    // Both flags are atomic, as the handler sets them on the hub's thread while the test polls
    // them on its own.
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    int On_Ping(WPARAM, LPARAM)
    {
        entered = true;
        // Long enough for the test to notice the entry and start the deletion while the handler is
        // still busy.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        finished = true;
        return 1;
    }

private:
    // Points outside the object, so the result can be read after the target is gone.
    bool* m_out;
};

const Qelp_SNKMAP* SlowTarget::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {Qelp_SNKMAP::On(kPing, &SlowTarget::On_Ping)});
    return &map;
}

class HubThreads : public HubTest::HubFixture
{
};

// A "Worker" hub on its own thread, with a UiBound target subscribed to kEdit on a
// new sink.
struct WorkerWithTarget {
    // The hub's thread starts in the initializer list, which works because worker is declared
    // before hubThread and is complete by then.
    explicit WorkerWithTarget(const char* sinkName) : hubThread(worker.SpawnHub())
    {
        worker.RegisterTarget(&target);
        sink = HubTest::SubscribedSink(target, sinkName, kEdit);
    }
    // First member, so it outlives the target that holds a reference to it.
    CallLog log;
    QelpeerHub worker{"Worker"};
    const unsigned hubThread;
    UiBound target{log};
    unsigned sink = 0;
};


TEST_F(HubThreads, ThreadIdsAndContexts)
{
    const unsigned ui = VantroUIThreadID();
    EXPECT_EQ(VantroThreadID(), ui);
    EXPECT_TRUE(QelpeerTarget::QelpeerContext(ui));
    EXPECT_FALSE(QelpeerTarget::QelpeerContext(0));
    unsigned other = 0;
    // Starts as the opposite of the expected value, so the check fails if the thread never stores
    // its answer.
    bool uiContextThere = true;
    std::thread t([&] {
        other = VantroThreadID();
        uiContextThere = QelpeerTarget::QelpeerContext(ui);
    });
    // The join makes both variables safe to read here.
    t.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, ui);
    EXPECT_FALSE(uiContextThere);
    EXPECT_FALSE(QelpeerTarget::QelpeerContext(other));
    // Swapping outside a handler does nothing.
    EXPECT_EQ(QelpeerTarget::QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD), 0);
}

TEST_F(HubThreads, SinkHandlerOnAHubThreadRunsAgainOnTheUserInterfaceThread)
{
    WorkerWithTarget w("Props");
    DovraField edit("IBGBrush", DovraData(QStringLiteral("red")));
    ASSERT_EQ(w.target.PostQelpeerSnc(w.sink, kEdit, &edit, 7, 8), 1);
    // One post, two entries: the hub's thread first, then the repeat on the user-interface thread.
    ASSERT_TRUE(w.log.WaitFor(2));
    const auto calls = w.log.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].thread, w.hubThread);
    EXPECT_EQ(calls[1].thread, VantroUIThreadID());
    // The same call: same field content and integers.
    EXPECT_EQ(calls[1].text, "red");
    EXPECT_EQ(calls[1].wParam, WPARAM(7));
    EXPECT_EQ(calls[1].lParam, LPARAM(8));
}

TEST_F(HubThreads, APosterKeepsChangingItsFieldWhileAHubThreadReadsItsCopy)
{
    WorkerWithTarget w("Race");
    DovraField edit("Edit", DovraData(QStringLiteral("v0")));
    // The child is changed along with the field, so the copy has to hold the whole tree and not
    // just the top value.
    edit.DeclareItem("Child", DovraData(0));
    for (int i = 1; i <= 20; ++i) {
        // Posts first and changes afterwards: call 1 carries "v0", call 20 carries "v19", while
        // the poster's field already moves on.
        w.target.PostQelpeerSnc(w.sink, kEdit, &edit, WPARAM(i), 0);
        edit.r_data() = QStringLiteral("v%1").arg(i);
        edit.SelectItem("Child").r_data() = i;
    }
    // Twenty posts, each logged on the hub's thread and again after the hand-over.
    ASSERT_TRUE(w.log.WaitFor(40));
    int onHub = 0;
    for (const Call& c : w.log.Calls()) {
        if (c.thread != w.hubThread)
            continue;
        // Each call saw the value at its own post.
        EXPECT_EQ(c.text, QStringLiteral("v%1").arg(int(c.wParam) - 1));
        ++onHub;
    }
    EXPECT_EQ(onHub, 20);
}

TEST_F(HubThreads, MessageHandlerSwapsThroughTheMainWindow)
{
    CallLog log;
    MainWindow window;
    QelpeerHub worker("Worker");
    const unsigned hubThread = worker.SpawnHub();
    UiBound target(log, &window);
    worker.RegisterTarget(&target);
    QelpeerMsg msg("Worker", "Worker", "Publish");
    msg.r_datn().DeclareItem("Path", DovraData(QStringLiteral("A\\B")));
    ASSERT_EQ(target.PostQelpeerMsg(msg), 1);
    ASSERT_TRUE(log.WaitFor(2));
    const auto calls = log.Calls();
    EXPECT_EQ(calls[0].thread, hubThread);
    EXPECT_EQ(calls[1].thread, VantroUIThreadID());
    EXPECT_EQ(calls[1].text, "A\\B");
    // Only the hand-over passes through the window; the first run took place on the hub's thread.
    EXPECT_EQ(window.hubEvents.load(), 1);
}

TEST_F(HubThreads, UserInterfacePumpDeliversHubTrafficThroughTheWindow)
{
    CallLog log;
    MainWindow window;
    QelpeerHub mfc("MFC");
    const unsigned hubThread = mfc.SpawnHub();
    // Binds the hub's traffic to this thread: as long as this pump is open, calls for the hub's
    // targets arrive as window events instead of on hubThread.
    const unsigned uiPump = CreateVantroPump(mfc.GetHubID(), "MFC", &mfc, &window);
    ASSERT_NE(uiPump, 0u);
    EXPECT_TRUE(QelpeerTarget::QelpeerContext(uiPump));   // it stands for this thread
    UiBound pane(log);
    mfc.RegisterTarget(&pane);
    const unsigned sink = HubTest::SubscribedSink(pane, "UiSink", kEdit);
    pane.PostQelpeerSnc(sink, kEdit, 1, 0);
    pane.PostQelpeerMsg(QelpeerMsg("MFC", "MFC", "Publish"));
    // One sink call and one message, both waiting because nothing has run the event loop since.
    EXPECT_EQ(GetVantroCount(int(uiPump)), 2);
    ASSERT_TRUE(log.WaitFor(2));
    for (const Call& c : log.Calls())
        EXPECT_EQ(c.thread, VantroUIThreadID());   // no hand-over needed
    EXPECT_EQ(window.hubEvents.load(), 2);

    // Without the pump the hub's own thread serves its traffic.
    EXPECT_EQ(CloseVantroPump(uiPump), 1);
    EXPECT_EQ(CloseVantroPump(uiPump), 0);
    pane.PostQelpeerSnc(sink, kEdit, 2, 0);
    // The single new post adds two entries, since it starts on the hub's thread again and has to
    // be handed over.
    ASSERT_TRUE(log.WaitFor(4));
    const auto calls = log.Calls();
    EXPECT_EQ(calls[2].thread, hubThread);
    EXPECT_EQ(calls[3].thread, VantroUIThreadID());
    // Unchanged, because pane was given no window and its hand-over goes through the framework's
    // dispatcher.
    EXPECT_EQ(window.hubEvents.load(), 2);
}

TEST_F(HubThreads, WorkerPumpServesItsQueueUntilClosed)
{
    CallLog log;
    PumpUser user(log);
    std::atomic<int> rounds{0};
    std::atomic<bool> sawHandle{false};
    unsigned pumpId = 0;
    auto worker = [&] {
        // Asked for on the worker's own thread; the descriptor becomes readable when the pump has
        // something to do.
        const int fd = GetVantroPumpHANDLE();
        sawHandle = fd >= 0;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 5000);
            int status = 0;
            // Goes on as long as the result is 2, so one wake-up can serve several queued calls
            // before the next poll.
            while (PumpVantro(0, &status) == 2) {
            }
            ++rounds;
            // The worker has to return here once the pump closes, because ClosePump waits for its
            // end.
            if (status == 1 || VantroPumpClosing())
                return;
        }
    };
    ASSERT_EQ(user.SpawnPump(worker, "Watcher", &pumpId), 1);
    ASSERT_NE(pumpId, 0u);
    // Set before the post, so the very first ping already finds the pump it should move to.
    user.pump = pumpId;
    const unsigned sink = HubTest::SubscribedSink(user, "PumpSink", kPing);
    user.PostQelpeerSnc(sink, kPing, 4, 2);
    ASSERT_TRUE(log.WaitFor(2));
    const auto calls = log.Calls();
    // This target belongs to no hub, so its sink calls start on the user-interface thread.
    EXPECT_EQ(calls[0].thread, VantroUIThreadID());
    EXPECT_EQ(calls[1].thread, pumpId);
    EXPECT_EQ(calls[1].wParam, WPARAM(4));
    EXPECT_TRUE(sawHandle.load());
    EXPECT_EQ(QelpeerTarget::ClosePump(pumpId), 1);   // returns once the worker has ended
    // Taken after the worker has ended; the same number at the end of the test shows that it made
    // no further round.
    const int roundsAtClose = rounds.load();
    EXPECT_GE(roundsAtClose, 1);
    EXPECT_EQ(QelpeerTarget::ClosePump(pumpId), 0);
    // A closed pump takes no more work.
    user.PostQelpeerSnc(sink, kPing, 5, 0);
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    // The third ping is logged once where it arrives; the swap to the closed pump leads to no
    // second entry.
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_EQ(rounds.load(), roundsAtClose);
}

TEST_F(HubThreads, SwapByIdToTheUserInterfaceThreadOrAClosedPump)
{
    CallLog log;
    QelpeerHub worker("Worker");
    const unsigned hubThread = worker.SpawnHub();
    PumpUser user(log);
    worker.RegisterTarget(&user);
    const unsigned sink = HubTest::SubscribedSink(user, "SwapSink", kPing);

    // The id of the user-interface thread works as a swap goal just like that of a pump.
    user.pump = VantroUIThreadID();
    user.PostQelpeerSnc(sink, kPing, 1, 0);
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(log.Calls()[0].thread, hubThread);
    EXPECT_EQ(log.Calls()[1].thread, VantroUIThreadID());

    // A pump that was closed takes nothing: the handler's swap returns 0.
    unsigned closed = 0;
    // An empty function gives the pump the framework's default loop.
    ASSERT_EQ(user.SpawnPump({}, "Gone", &closed), 1);
    ASSERT_EQ(QelpeerTarget::ClosePump(closed), 1);
    user.pump = closed;
    user.PostQelpeerSnc(sink, kPing, 2, 0);
    ASSERT_TRUE(log.WaitFor(3));
    ASSERT_TRUE(HubTest::Drained());
    // Two entries from the first ping and one from the second, which found its pump closed.
    EXPECT_EQ(log.Count(), 3u);
    EXPECT_EQ(log.Calls()[2].thread, hubThread);
}

TEST_F(HubThreads, DefaultPumpAndItsOwnerClosingIt)
{
    CallLog log;
    unsigned pumpId = 0;
    {
        // The inner scope ends the owner's life before the test asks about the pump, whose id is
        // kept outside.
        PumpUser user(log);
        ASSERT_EQ(user.SpawnPump({}, "SQL", &pumpId), 1);
        user.pump = pumpId;
        const unsigned sink = HubTest::SubscribedSink(user, "SqlSink", kPing);
        user.PostQelpeerSnc(sink, kPing, 1, 0);
        ASSERT_TRUE(log.WaitFor(2));
        EXPECT_EQ(log.Calls()[1].thread, pumpId);
    }
    // The owner's destruction closed its pump.
    EXPECT_EQ(QelpeerTarget::ClosePump(pumpId), 0);
}

TEST_F(HubThreads, DestructionWaitsForACallRunningOnAnotherThread)
{
    QelpeerHub worker("Worker");
    worker.SpawnHub();
    bool finishedWhenDetached = false;
    auto* slow = new SlowTarget(&finishedWhenDetached);
    worker.RegisterTarget(slow);
    const unsigned sink = HubTest::SubscribedSink(*slow, "SlowSink", kPing);
    slow->PostQelpeerSnc(sink, kPing, 0, 0);
    // Deleting before the handler was entered would only drop the queued call and prove nothing
    // about waiting.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return slow->entered.load(); }));
    EXPECT_FALSE(slow->finished.load());
    delete slow;   // on this thread, while the handler runs on the hub's
    EXPECT_TRUE(finishedWhenDetached);
}

TEST_F(HubThreads, HubsSpawnCloseAndAreBounded)
{
    // The fixture has already started the framework with room for 64 hubs, so it is stopped and
    // started again with a bound of 2.
    CleanupVantro();
    ASSERT_EQ(StartupVantro(2), 1);
    QelpeerHub a("A"), b("B"), c("C");
    EXPECT_EQ(a.GetHubID(), 0u);
    const unsigned ida = a.SpawnHub();
    EXPECT_NE(ida, 0u);
    // A hub that is already running keeps its thread and returns the same id.
    EXPECT_EQ(a.SpawnHub(), ida);
    EXPECT_NE(b.SpawnHub(), 0u);
    EXPECT_EQ(c.SpawnHub(), 0u);   // the bound
    EXPECT_EQ(a.CloseHub(), 1);
    EXPECT_EQ(a.GetHubID(), 0u);
    EXPECT_EQ(a.CloseHub(), 0);
    // Closing a has freed a place, so the hub refused above now gets its thread.
    EXPECT_NE(c.SpawnHub(), 0u);
    EXPECT_EQ(a.GetHubName(), "A");
    EXPECT_EQ(a.GetQelpaddr(), Qelpaddr("A"));
}

TEST_F(HubThreads, CleanupStopsThreadsAndTheFrameworkRestarts)
{
    CallLog log;
    QelpeerHub worker("Worker");
    const unsigned id = worker.SpawnHub();
    ASSERT_NE(id, 0u);
    const unsigned sink = VantroSinkCreate("S");
    CleanupVantro();
    EXPECT_FALSE(VantroIsStarted());
    // The hub object survives the cleanup but loses its id, so it can be spawned again later.
    EXPECT_EQ(worker.GetHubID(), 0u);
    ASSERT_EQ(StartupVantro(64), 1);
    // Sink ids do not carry over into the restarted framework.
    EXPECT_EQ(VantroSinkIsValid(sink), 0);
    EXPECT_NE(worker.SpawnHub(), 0u);
}

TEST_F(HubThreads, TriggersFromAWorkerThreadArriveOnTheUserInterfaceThread)
{
    TriggeredFile f;
    ASSERT_NO_FATAL_FAILURE(f.Open());
    std::thread worker([&] {
        f.mgr->TriggerUPDATE(f.item);
        f.mgr->TriggerINSERT(f.item);
    });
    worker.join();
    // The worker has been joined, so both triggers were raised by now and can only be waiting in
    // the queue.
    EXPECT_TRUE(f.window.seen.empty());   // queued, not delivered on the worker
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return f.window.seen.size() == 2; }));
    EXPECT_EQ(f.window.seen[0].message, WM_APP_TRIGUPDATE);
    EXPECT_EQ(f.window.seen[1].message, WM_APP_TRIGINSERT);
    for (const auto& s : f.window.seen) {
        EXPECT_EQ(s.position, f.itemPos);
        EXPECT_EQ(s.mgr, f.mgr.get());
        EXPECT_EQ(s.thread, VantroUIThreadID());
    }
}

TEST_F(HubThreads, RegistrationRefusesCyclesAndCopiesStartUnregistered)
{
    QelpeerHub hub("MFC");
    QelpeerTarget a("A", 3), b("B", 0);
    EXPECT_EQ(hub.RegisterTarget(&a), 1);
    EXPECT_EQ(a.RegisterTarget(&b), 1);
    // The chain is hub, a, b; putting a or the hub below b would close a ring.
    EXPECT_EQ(b.RegisterTarget(&a), 0);
    EXPECT_EQ(b.RegisterTarget(&hub), 0);
    EXPECT_EQ(a.RegisterTarget(&a), 0);
    EXPECT_EQ(a.RegisterTarget(nullptr), 0);
    EXPECT_TRUE(b.IsRegistered());
    // b reaches its hub through a, to which it is registered directly.
    EXPECT_EQ(b.GetQelpaddrHub(), Qelpaddr("MFC"));

    QelpeerTarget copy(a);
    // A copy takes over name and flags but gets an id of its own and no place in the tree.
    EXPECT_NE(copy.GetTargetID(), a.GetTargetID());
    EXPECT_EQ(copy.GetTargetName(), "A");
    EXPECT_EQ(copy.GetTargetFlags(), 3u);
    EXPECT_FALSE(copy.IsRegistered());
    EXPECT_TRUE(copy.GetQelpaddrHub().IsEmpty());
    b = a;
    EXPECT_EQ(b.GetTargetName(), "A");
    EXPECT_TRUE(b.IsRegistered());   // kept its own registration

    EXPECT_EQ(a.UnregisterTarget(&b), 1);
    EXPECT_EQ(a.UnregisterTarget(&b), 0);
    EXPECT_FALSE(b.IsRegistered());
}

// Workers post while the user-interface thread is already running the event
// loop: the handover must not depend on the workers having ended first.
TEST_F(HubThreads, WorkersPostWhileTheUserInterfaceThreadDelivers)
{
    CallLog log;
    ReadingWindow window;
    QelpeerHub mfc("MFC");
    // No hub thread is spawned here; the pump alone, tied to the hub object with hub id 0, carries
    // the traffic.
    ASSERT_NE(CreateVantroPump(0, "MFC", &mfc, &window), 0u);
    UiBound pane(log, &window);
    mfc.RegisterTarget(&pane);
    const unsigned sink = HubTest::SubscribedSink(pane, "Busy", kEdit);

    constexpr int kWorkers = 4;
    constexpr int kPosts = 150;
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                DovraField f("Edit", DovraData(QStringLiteral("w%1-%2").arg(t).arg(i)));
                PostVantroSink(sink, kEdit, nullptr, &f, WPARAM(t), LPARAM(i));
                QelpeerMsg msg("MFC", "MFC", "Publish");
                msg.r_datn().DeclareItem("Path", DovraData(QStringLiteral("p%1-%2").arg(t).arg(i)));
                pane.PostQelpeerMsg(std::move(msg));
            }
        });
    }
    // 4 workers with 150 rounds of one sink call and one message make 1200. The result is kept
    // rather than asserted at once, because leaving with unjoined threads would terminate the
    // program.
    const bool all = log.WaitFor(size_t(2 * kWorkers * kPosts), 60000);
    for (auto& w : workers)
        w.join();
    ASSERT_TRUE(all);
    const auto calls = log.Calls();
    ASSERT_EQ(calls.size(), size_t(2 * kWorkers * kPosts));
    std::vector<int> nextEdit(kWorkers, 0);
    std::vector<int> seenPaths(kWorkers, 0);
    for (const Call& c : calls) {
        EXPECT_EQ(c.thread, VantroUIThreadID());
        if (c.what == "Edit") {
            // Per poster, sink calls keep their order and carry their own field.
            const int t = int(c.wParam);
            // Fatal, because t is used as an index right after.
            ASSERT_LT(t, kWorkers);
            EXPECT_EQ(c.lParam, LPARAM(nextEdit[t]));
            EXPECT_EQ(c.text, QStringLiteral("w%1-%2").arg(t).arg(nextEdit[t]));
            ++nextEdit[t];
        } else {
            // Cuts the worker number out of the path: in "p2-17" the dash is at index 2, so one
            // character from index 1 gives 2.
            const int t = c.text.mid(1, c.text.indexOf('-') - 1).toInt();
            ASSERT_LT(t, kWorkers);
            EXPECT_EQ(c.text, QStringLiteral("p%1-%2").arg(t).arg(seenPaths[t]));
            ++seenPaths[t];
        }
    }
    // 1200 events for 1200 log entries: every call arrived through the window and none was handed
    // over a second time.
    EXPECT_EQ(window.handed.load(), 2 * kWorkers * kPosts);
}

TEST_F(HubThreads, TriggersRaisedWhileTheUserInterfaceThreadDelivers)
{
    TriggeredFile f;
    ASSERT_NO_FATAL_FAILURE(f.Open());
    constexpr size_t kRounds = 200;
    std::thread worker([&] {
        for (size_t i = 0; i < kRounds; ++i)
            f.mgr->TriggerUPDATE(f.itemPos);
    });
    // Pumps while the worker is still raising triggers; as above, the outcome is asserted only
    // after the join.
    const bool all = VantroTest::PumpUntil([&] { return f.window.seen.size() >= kRounds; }, 60000);
    worker.join();
    ASSERT_TRUE(all);
    // The wait ends at 200 or more, so this rules out triggers delivered twice.
    ASSERT_EQ(f.window.seen.size(), kRounds);
    for (const auto& s : f.window.seen) {
        EXPECT_EQ(s.message, WM_APP_TRIGUPDATE);
        EXPECT_EQ(s.position, f.itemPos);
        EXPECT_EQ(s.mgr, f.mgr.get());
        EXPECT_EQ(s.thread, VantroUIThreadID());
    }
}

// A window destroyed with the framework's events still queued for it, its pump
// closed afterwards: nothing of that traffic runs, and it no longer counts.
TEST_F(HubThreads, AWindowDestroyedWithQueuedEventsRunsNoneOfThem)
{
    CallLog log;
    auto* window = new MainWindow;
    QelpeerHub mfc("MFC");
    const unsigned uiPump = CreateVantroPump(0, "MFC", &mfc, window);
    ASSERT_NE(uiPump, 0u);
    UiBound pane(log, window);
    mfc.RegisterTarget(&pane);
    const unsigned sink = HubTest::SubscribedSink(pane, "Dropped", kEdit);
    // A worker posts while nothing runs the event loop here. The flag is relaxed
    // on purpose: like Qt's own queue, it orders nothing for the race detector,
    // so the discarded events reach their end as they would in the program.
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i) {
            DovraField f("Edit", DovraData(i));
            // Names the target directly, so each post makes one call and five are queued in all.
            PostVantroSink(sink, kEdit, &pane, &f, WPARAM(i), 0);
        }
        posted.store(true, std::memory_order_relaxed);
    });
    // Sleeps in steps of a millisecond, up to 10000 times, instead of pumping, which would deliver
    // the very events that are to stay queued.
    for (int waited = 0; !posted.load(std::memory_order_relaxed) && waited < 10000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!posted.load(std::memory_order_relaxed)) {
        // FAIL returns from the test, and a thread still joinable at that point would terminate
        // the program.
        worker.join();
        FAIL() << "the worker did not post";
    }
    delete window;   // its five events are discarded unseen
    EXPECT_EQ(GetVantroCount(int(uiPump)), 5);   // until the pump is closed
    EXPECT_EQ(CloseVantroPump(uiPump), 1);
    EXPECT_EQ(GetVantroCount(-1), 0);
    // Runs the event loop once more, so that a surviving event would reach pane and show up in the
    // log.
    QCoreApplication::processEvents();
    // Joined this late because a join before the deletion would itself order the worker's posts
    // ahead of it.
    worker.join();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(GetVantroCount(-1), 0);
}

TEST_F(HubThreads, HostName)
{
    char name[256] = {};
    // One byte less than the buffer is offered, so the zero at its end stays and the name is
    // terminated at any length.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(WSA_GetHostName(), QString::fromLocal8Bit(name));
}

} // namespace HubThreadTest_detail
