/*
 * Moves calls between threads as queued jobs and runs each one on the thread its target belongs
 * to. One process-wide state behind a single mutex holds the targets, hubs, sinks, pumps and the
 * jobs bound for the user-interface thread. A route, worked out from a target or hub, sends a job
 * either into a pump's queue or into the map of user-interface jobs, whose ids travel in posted Qt
 * events. Both ways end in RunJob, which dispatches a message or makes a sink call with the mutex
 * released. Each finished job lowers the counts under the mutex and wakes the threads waiting on
 * them.
 */
#include "VantrohubCore.h"
#include "DovrauiMessage.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/eventfd.h>
#include <unistd.h>

// Qt's posted-event queue synchronises inside the Qt libraries, which the
// thread sanitizer does not see (they are not instrumented); the hand-over of
// an event this framework posts is announced to it explicitly. The poster
// releases on the event's address once the event is built; the receiving
// thread acquires on it before anything there reads or frees the event.
#if defined(__SANITIZE_THREAD__)
#define VANTROHUB_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTROHUB_TSAN 1
#endif
#endif
#if defined(VANTROHUB_TSAN)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#define VANTROHUB_TSAN_RELEASE(p) __tsan_release(p)
#define VANTROHUB_TSAN_ACQUIRE(p) __tsan_acquire(p)
#else
#define VANTROHUB_TSAN_RELEASE(p) ((void)(p))
#define VANTROHUB_TSAN_ACQUIRE(p) ((void)(p))
#endif

namespace VantrohubCore_detail {

// GetVantroCount with the framework's mutex held.
int CountLocked(VantrohubCore::State& s, int id);

// Marks the user-interface events that carry a framework job.
constexpr LPARAM kJobTag = 0x51480000;

// The framework's own window on the user-interface thread. In sanitizer builds
// it also filters the application's events, so that the acquire comes before
// any window or event filter of the user-interface thread reads one of the
// framework's events (windows may read them themselves; see Vantrohub.h).
class Dispatcher : public QObject
{
public:
    // Returns true for a framework event even when its job was dropped meanwhile, so QObject never
    // sees it; other events take the normal path.
    bool event(QEvent* e) override
    {
        if (Vantro_HandleHubEvent(e))
            return true;
        return QObject::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the acquire matters here: the base filter returns false, so the event goes on to
        // its window unchanged.
        VANTROHUB_TSAN_ACQUIRE(e);
        return QObject::eventFilter(watched, e);
    }
};

// The events the framework posts. Their destructor acquires as well: an event
// discarded unseen (its window destroyed, the application ending) is freed on
// the receiving thread without having been delivered.
class HubJobEvent final : public VantroMessageEvent
{
public:
    HubJobEvent(UINT message, WPARAM wParam, LPARAM lParam) : VantroMessageEvent(message, wParam, lParam) {}
    ~HubJobEvent() override { VANTROHUB_TSAN_ACQUIRE(this); }
};

class HubTriggerEvent final : public DovraTriggerEvent
{
public:
    HubTriggerEvent(quint32 message, Qelpos position, VantroMgr* mgr) : DovraTriggerEvent(message, position, mgr) {}
    ~HubTriggerEvent() override { VANTROHUB_TSAN_ACQUIRE(this); }
};

// Posts an event built on this thread to a window on another.
void PostHandedOver(QObject* window, QEvent* e)
{
    // The release has to come before the post. Once posted, the event belongs to Qt and the
    // receiving thread may already have freed it, so the poster must not touch it again.
    VANTROHUB_TSAN_RELEASE(e);
    QCoreApplication::postEvent(window, e);
}

// Sanitizer builds: installs the dispatcher as the application's event filter,
// once, from the user-interface thread (the filter must live on the thread of
// the object it watches). Lock held.
void InstallHandoffFilterLocked()
{
#if defined(VANTROHUB_TSAN)
    static bool installed = false;
    auto& s = VantrohubCore::S();
    QCoreApplication* app = QCoreApplication::instance();
    // Each Lock() call comes through here, so an attempt made too early, before the application
    // object exists or from another thread, is simply repeated later.
    if (installed || !app || !s.dispatcher || QThread::currentThread() != app->thread()
        || s.dispatcher->thread() != app->thread())
        return;
    app->installEventFilter(s.dispatcher);
    installed = true;
#endif
}

// Zero means no id has been given yet. PumpMain sets it to the pump's id; for other threads
// ThreadIdLocked fills it on first use.
thread_local unsigned t_threadId = 0;
// Null on threads that are not pumps. The raw pointer stays valid because PumpMain holds a
// shared_ptr to the pump for the life of the thread.
thread_local VantrohubCore::Pump* t_pump = nullptr;

// The call being handled on this thread (for QelpeerContextSwap).
struct Current {
    VantrohubCore::Job* job;
    unsigned target;
    QelpeerMsg* msg;
    const Qelp_MSGMAP::Entry* msgEntry;   // the handler of a message call
    const Qelp_SNKMAP::Entry* snkEntry;   // the handler of a sink call
};
thread_local Current* t_current = nullptr;
// Jobs this thread is inside now, nested: a handler that runs a modal loop is still
// counted as running while the loop delivers further jobs.
thread_local int t_callDepth = 0;

// Saves and restores the outer call, so that after a handler's modal loop has delivered other
// jobs, a context swap in that handler again copies its own call and not the last nested one.
struct CurrentScope {
    Current* prev;
    explicit CurrentScope(Current* c) : prev(t_current) { t_current = c; }
    ~CurrentScope() { t_current = prev; }
};

// A call into one target: marks it busy on this thread for the call's length,
// so that its destruction on another thread waits for the call to end.
class TargetUse
{
public:
    // Lock held.
    bool AcquireLocked(unsigned id)
    {
        auto& s = VantrohubCore::S();
        auto it = s.targets.find(id);
        // A record without an object counts as gone, just like a missing record.
        if (it == s.targets.end() || it->second.obj == nullptr)
            return false;
        m_id = id;
        m_tid = VantrohubCore::ThreadIdLocked();
        m_obj = it->second.obj;
        // The same thread may be entered here several times when calls nest, so this is a list and
        // not a flag; each TargetUse removes one entry.
        it->second.busyOn.push_back(m_tid);
        return true;
    }
    bool Acquire(unsigned id)
    {
        auto lock = VantrohubCore::Lock();
        return AcquireLocked(id);
    }
    ~TargetUse()
    {
        // Nothing was marked when the acquire failed. Otherwise the destructor takes the mutex, so
        // a TargetUse must never go out of scope while its thread holds the lock.
        if (!m_obj)
            return;
        auto& s = VantrohubCore::S();
        {
            std::lock_guard<std::mutex> lock(s.mu);
            auto it = s.targets.find(m_id);
            if (it != s.targets.end()) {
                auto& busy = it->second.busyOn;
                for (auto b = busy.begin(); b != busy.end(); ++b) {
                    if (*b == m_tid) {
                        busy.erase(b);
                        break;
                    }
                }
            }
        }
        // Wakes threads that wait for this target to become idle; they must test the busy list
        // again, since the condition variable is shared with job ends.
        s.idleCv.notify_all();
    }
    QelpeerTarget* obj() const { return m_obj; }

private:
    QelpeerTarget* m_obj = nullptr;
    unsigned m_id = 0;
    unsigned m_tid = 0;
};

int InvokeMsg(QelpeerTarget* obj, unsigned target, const Qelp_MSGMAP::Entry& entry, QelpeerMsg* msg,
              VantrohubCore::Job& job)
{
    // Lives on this stack frame for the length of the call; QelpeerContextSwap reads it through
    // t_current to rebuild the call for another thread.
    Current cur{&job, target, msg, &entry, nullptr};
    CurrentScope scope(&cur);
    int result = 1;   // a handler that fails has taken the message
    Qelpevent_Guard([msg] { return QStringLiteral("Vantrohub::Dispatch(%1)").arg(msg->GetName()); },
                    [&] { result = entry.Call(obj, msg); });
    return result;
}

// Picks the one map entry that fits the kind of message, or null when the target does not handle
// it.
const Qelp_MSGMAP::Entry* SelectEntry(const Qelp_MSGMAP* map, const QelpeerMsg& msg)
{
    if (!map)
        return nullptr;
    switch (msg.GetCategory()) {
    case QelpCategory::Request:
        return map->Find(msg.GetName(), QelpCategory::Request);
    case QelpCategory::Reflect:
        return map->Find(msg.GetName(), QelpCategory::Reflect);
    case QelpCategory::Exception: {
        // The failed request's Catch entry is sought through the whole chain before any Exception
        // entry. With a base class that has Catch("SQLDriverConnect") and a derived class that has
        // only Exception, a failed SQLDriverConnect goes to the base class's handler.
        if (const QelpeerMsg* request = msg[1]) {
            if (const auto* e = map->Find(request->GetName(), QelpCategory::Catch))
                return e;
        }
        return map->Find(QelpeerMsg::ExceptionName(), QelpCategory::Exception);
    }
    // Catch is a kind of map entry, not a kind of message to be matched, so such a message finds
    // no handler.
    case QelpCategory::Catch:
        break;
    }
    return nullptr;
}

// Offers msg to one target: nothing when the target is gone or has no entry.
std::optional<int> OfferTo(unsigned id, QelpeerMsg& msg, VantrohubCore::Job& job)
{
    // The target is marked busy before its virtual map getter is called and stays so until the
    // handler returns, which keeps another thread from finishing its destruction in between. An
    // empty result means no handler ran, as opposed to a handler that returned 0.
    TargetUse use;
    if (!use.Acquire(id))
        return std::nullopt;
    const Qelp_MSGMAP::Entry* entry = SelectEntry(use.obj()->GetQelpeerMsgMap(), msg);
    if (!entry || !entry->handler || !entry->invoke)
        return std::nullopt;
    return InvokeMsg(use.obj(), id, *entry, &msg, job);
}

// The tree below a hub, depth first in registration order, each target once.
void CollectTreeLocked(unsigned root, std::vector<unsigned>& out)
{
    auto& s = VantrohubCore::S();
    if (!root || !s.targets.count(root))
        return;
    std::vector<unsigned> stack{root};
    std::unordered_map<unsigned, bool> seen;
    while (!stack.empty()) {
        const unsigned id = stack.back();
        stack.pop_back();
        // A target registered under several parents can be on the stack more than once; only its
        // first visit counts, which also ends the walk should the links ever form a ring.
        if (seen[id])
            continue;
        seen[id] = true;
        auto it = s.targets.find(id);
        if (it == s.targets.end())
            continue;
        out.push_back(id);
        const auto& kids = it->second.children;
        // Children are pushed last to first because the stack reverses them. For hub 1 with
        // children 2 and 3, 3 is pushed, then 2, so the order comes out as 1, 2, 3.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k)
            stack.push_back(*k);
    }
}

void DispatchMessage(VantrohubCore::Job& job)
{
    QelpeerMsg* msg = job.msg.get();
    if (!msg)
        return;
    // A call moved by a context swap carries its target and handler with it. It runs that handler
    // alone, with no owner step and no walk of the tree.
    if (job.single) {
        TargetUse use;
        if (use.Acquire(job.target) && job.msgEntry.invoke)
            InvokeMsg(use.obj(), job.target, job.msgEntry, msg, job);
        return;
    }
    // Requests reach the whole tree whatever the handlers return; replies stop at the first
    // handler that returns non-zero.
    const bool untilTaken = msg->IsReply();
    const unsigned owner = msg->GetOwnerID();
    if (untilTaken && owner) {
        if (auto r = OfferTo(owner, *msg, job); r && *r != 0)
            return;
    }
    std::vector<unsigned> tree;
    {
        // Only ids are collected under the lock, since handlers must run without it. A target
        // destroyed before its turn fails to be acquired in OfferTo and is passed over.
        auto lock = VantrohubCore::Lock();
        CollectTreeLocked(job.hubTarget, tree);
    }
    for (unsigned id : tree) {
        // The owner was already offered the reply above and declined it or had no entry.
        if (untilTaken && id == owner)
            continue;
        auto r = OfferTo(id, *msg, job);
        if (untilTaken && r && *r != 0)
            return;
    }
}

void RunSinkJob(VantrohubCore::Job& job)
{
    auto& s = VantrohubCore::S();
    // Declared outside the locked block on purpose: its destructor takes the mutex, so the lock
    // has to be released before it on every return path.
    TargetUse use;
    {
        auto lock = VantrohubCore::Lock();
        auto sk = s.sinks.find(job.sink);
        if (sk == s.sinks.end())
            return;   // closed since the post
        // A direct call was meant for one target and needs no subscription. For the others the
        // subscription is tested again now, so a cancel also stops calls that were already queued.
        if (!job.direct) {
            bool subscribed = false;
            for (const auto& sub : sk->second.subs)
                subscribed = subscribed || (sub.first == job.target && sub.second == job.code);
            if (!subscribed)
                return;   // cancelled since the post
        }
        // Taken under the same lock as the checks above, so the target cannot disappear between
        // the check and the call.
        if (!use.AcquireLocked(job.target))
            return;
    }
    // Filled in only for a call copied by a context swap, which keeps its original handler. An
    // ordinary call has no invoker here and looks up the target's map now, on the delivering
    // thread.
    const Qelp_SNKMAP::Entry* entry = &job.snkEntry;
    if (!entry->invokeWL && !entry->invokeFWL) {
        const Qelp_SNKMAP* map = use.obj()->GetQelpeerSnkMap();
        entry = map ? map->Find(job.code) : nullptr;
        if (!entry)
            return;
    }
    Current cur{&job, job.target, nullptr, nullptr, entry};
    CurrentScope scope(&cur);
    Qelpevent_Guard([&job] { return QStringLiteral("Vantrohub::Sink(%1)").arg(job.code); }, [&] {
        if (entry->fwl && entry->invokeFWL)
            entry->invokeFWL(use.obj(), entry->fwl, job.hasField ? &job.field : nullptr, job.wParam, job.lParam);
        else if (entry->wl && entry->invokeWL)
            entry->invokeWL(use.obj(), entry->wl, job.wParam, job.lParam);
    });
}

// Takes the shared_ptr by value, so the pump outlives its removal from the map, even when it is
// closed from its own thread and detached.
void PumpMain(std::shared_ptr<VantrohubCore::Pump> p)
{
    t_threadId = p->id;
    t_pump = p.get();
    // A worker runs once and the thread ends with it. The queue is then served only as far as the
    // worker calls PumpVantro.
    if (p->worker) {
        Qelpevent_Guard([&p] { return QStringLiteral("Vantrohub::Pump(%1)").arg(p->name); }, p->worker);
    } else {
        auto& s = VantrohubCore::S();
        std::unique_lock<std::mutex> lock(s.mu);
        for (;;) {
            p->cv.wait(lock, [&] { return p->closing || !p->queue.empty(); });
            // Closing is tested before the queue, so jobs still queued are left for ClosePumpById
            // to drop.
            if (p->closing)
                break;
            std::unique_ptr<VantrohubCore::Job> job = std::move(p->queue.front());
            p->queue.pop_front();
            // Raised under the same lock that takes the job off the queue, so the count never
            // dips: one queued and none running becomes none queued and one running, still 1.
            ++p->running;
            lock.unlock();
            VantrohubCore::RunJob(*job);
            // The job and its data are destroyed without the mutex and before the count falls, so
            // a thread that sees the framework idle knows the job's data is gone too.
            job.reset();
            lock.lock();
            --p->running;
            VantrohubCore::S().idleCv.notify_all();
            VantrohubCore::CountFellLocked(VantrohubCore::S());
        }
    }
    t_pump = nullptr;
}

void SignalPump(VantrohubCore::Pump& p)
{
    // Two wake-ups are needed: the condition variable reaches threads waiting in PumpMain or
    // PumpVantro, the descriptor reaches workers that poll it beside their own.
    p.cv.notify_all();
    if (p.efd >= 0) {
        const quint64 one = 1;
        // The result can be ignored: the descriptor does not block, and a write refused because
        // the counter is full means it is readable already.
        [[maybe_unused]] ssize_t n = ::write(p.efd, &one, sizeof one);
    }
}

void InstallTriggerHookLocked()
{
    auto& s = VantrohubCore::S();
    // The previous hook must be saved only once; a second pass would store this framework's own
    // hook as the one to restore.
    if (s.hookInstalled)
        return;
    s.hookInstalled = true;
    // Triggers may be raised on any thread; the posted event reaches the window
    // on its own thread (the user-interface thread for every window).
    s.previousHook = VantroMgr_SetTriggerPost([](QObject* window, quint32 message, Qelpos position, VantroMgr* mgr) {
        if (window)
            PostHandedOver(window, new HubTriggerEvent(message, position, mgr));
    });
}

} // namespace VantrohubCore_detail

namespace VantrohubCore {

// The descriptor closes only with the last shared_ptr, so a thread that still signals or polls the
// pump never uses a number that has been given out again.
Pump::~Pump()
{
    if (efd >= 0)
        ::close(efd);
}

State& S()
{
    // Never destroyed: targets of static lifetime may unregister after main.
    static State* state = new State;
    return *state;
}

// The unused parameter makes callers show that they hold the lock. Does nothing when already
// started; after CleanupVantro the next call starts the framework again with the same dispatcher
// and user-interface thread id.
void EnsureStartedLocked(std::unique_lock<std::mutex>&)
{
    State& s = S();
    if (s.started)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the thread that happens to call first becomes the
    // user-interface thread.
    s.uiThread = app ? app->thread() : QThread::currentThread();
    if (!s.uiThreadId)
        s.uiThreadId = s.nextId++;
    if (!s.dispatcher) {
        auto* d = new VantrohubCore_detail::Dispatcher;
        // Qt lets an object be moved only from the thread it lives on, which for a new object is
        // this one.
        if (d->thread() != s.uiThread)
            d->moveToThread(s.uiThread);
        s.dispatcher = d;
    }
    VantrohubCore_detail::InstallTriggerHookLocked();
    s.started = true;
}

// Takes the mutex and starts the framework if needed. The mutex is not recursive, so code that
// holds it must call the Locked functions and not this.
std::unique_lock<std::mutex> Lock()
{
    std::unique_lock<std::mutex> lock(S().mu);
    EnsureStartedLocked(lock);
    VantrohubCore_detail::InstallHandoffFilterLocked();
    return lock;
}

// Takes the mutex without starting anything. ClosePumpById relies on this, since CleanupVantro
// calls it after marking the framework as stopped.
std::unique_lock<std::mutex> PlainLock()
{
    return std::unique_lock<std::mutex>(S().mu);
}

// Gives the calling thread its id once and caches it. Thread, pump and user-interface pump ids
// come from the same counter, so one number never stands for two of them.
unsigned ThreadIdLocked()
{
    using VantrohubCore_detail::t_threadId;
    if (t_threadId)
        return t_threadId;
    State& s = S();
    if (s.uiThread && QThread::currentThread() == s.uiThread)
        t_threadId = s.uiThreadId;
    else
        t_threadId = s.nextId++;
    return t_threadId;
}

// Walks breadth first from start through the parents until visit returns non-zero, and returns
// that value. If A has parents B and C, and B has parent D, the order is A, B, C, D.
unsigned WalkUpLocked(unsigned start, const std::function<unsigned(unsigned id, const TargetRec& target)>& visit)
{
    State& s = S();
    std::vector<unsigned> queue{start};
    std::unordered_map<unsigned, bool> seen;
    // Uses an index because the vector grows during the loop and an iterator would not survive a
    // reallocation.
    for (size_t i = 0; i < queue.size(); ++i) {
        const unsigned id = queue[i];
        if (seen[id])
            continue;
        seen[id] = true;
        auto it = s.targets.find(id);
        if (it == s.targets.end())
            continue;
        if (const unsigned found = visit(id, it->second))
            return found;
        for (unsigned p : it->second.parents)
            queue.push_back(p);
    }
    return 0;
}

// The first hub up the parents from start (start included) that accepts; 0 when none does.
unsigned NearestHubLocked(unsigned start, const std::function<bool(const HubRec&)>& accept)
{
    State& s = S();
    return WalkUpLocked(start, [&](unsigned id, const TargetRec& target) -> unsigned {
        if (!target.isHub)
            return 0;
        auto h = s.hubs.find(id);
        return h != s.hubs.end() && accept(h->second) ? id : 0;
    });
}

unsigned HomeHubLocked(unsigned target)
{
    return NearestHubLocked(target, [](const HubRec&) { return true; });
}

// A user-interface pump wins over the hub's own thread. The empty route, used for an unknown hub
// or one without a running pump, leads to the dispatcher on the user-interface thread.
Route HubRouteLocked(unsigned hubTarget)
{
    State& s = S();
    Route r;
    auto it = s.hubs.find(hubTarget);
    if (it == s.hubs.end())
        return r;   // the dispatcher
    if (it->second.uiPump) {
        auto ui = s.uiPumps.find(it->second.uiPump);
        if (ui != s.uiPumps.end()) {
            r.window = ui->second.window;
            r.uiPump = it->second.uiPump;
            return r;
        }
    }
    // The id is checked against the live pumps, so a hub never routes to a pump that has been
    // removed.
    if (it->second.pump && s.pumps.count(it->second.pump))
        r.pump = it->second.pump;
    return r;
}

Route TargetRouteLocked(unsigned target)
{
    return HubRouteLocked(HomeHubLocked(target));
}

unsigned ResolveHubLocked(unsigned poster, const Qelpaddr& to)
{
    State& s = S();
    if (to.IsEmpty())
        return 0;
    // The hubs the poster belongs to come first.
    const QString& name = to.GetHubName();
    // When two hubs share a name, the one nearest above the poster is chosen; only if none is
    // there does the search go through all hubs.
    if (const unsigned near = NearestHubLocked(poster, [&](const HubRec& hub) { return hub.name == name; }))
        return near;
    for (const auto& [id, hub] : s.hubs) {
        if (hub.name == name)
            return id;
    }
    return 0;
}

// Stores the job but wakes nobody. The caller must afterwards signal the pumps listed in wake and
// pass posts to FlushPosts, or the job stays where it is.
void EnqueueQuietLocked(const Route& route, std::unique_ptr<Job> job, std::vector<UIPost>& posts,
                        std::vector<unsigned>& wake)
{
    State& s = S();
    if (route.pump) {
        auto it = s.pumps.find(route.pump);
        if (it == s.pumps.end() || it->second->closing)
            return;   // the pump is gone: the job is dropped
        it->second->queue.push_back(std::move(job));
        // Lists each pump once, so a burst of 50 jobs for one pump costs one wake-up.
        if (std::find(wake.begin(), wake.end(), route.pump) == wake.end())
            wake.push_back(route.pump);
        return;
    }
    const quint64 id = s.nextJob++;
    job->uiPump = route.uiPump;
    // The map keeps ownership and the event carries only the id. An event that Qt discards frees
    // no job, and one that arrives after its job was dropped finds nothing.
    s.uiJobs[id] = std::move(job);
    posts.push_back(UIPost{route.window ? route.window : s.dispatcher, route.message, id});
}

void SignalPumpsLocked(const std::vector<unsigned>& wake)
{
    State& s = S();
    for (unsigned id : wake) {
        if (auto it = s.pumps.find(id); it != s.pumps.end())
            VantrohubCore_detail::SignalPump(*it->second);
    }
}

// Collects the pumps under the lock so that SignalPumps can wake them after it is released. The
// shared_ptrs keep each pump and its descriptor valid if it is closed in between.
std::vector<std::shared_ptr<Pump>> PumpsToSignalLocked(const std::vector<unsigned>& wake)
{
    State& s = S();
    std::vector<std::shared_ptr<Pump>> out;
    out.reserve(wake.size());
    for (unsigned id : wake) {
        if (auto it = s.pumps.find(id); it != s.pumps.end())
            out.push_back(it->second);
    }
    return out;
}

void SignalPumps(const std::vector<std::shared_ptr<Pump>>& pumps)
{
    for (const auto& p : pumps)
        VantrohubCore_detail::SignalPump(*p);
}

// For a single job: wakes its pump at once, while an event for the user-interface thread is still
// left in posts for the caller to flush.
void EnqueueLocked(const Route& route, std::unique_ptr<Job> job, std::vector<UIPost>& posts)
{
    std::vector<unsigned> wake;
    EnqueueQuietLocked(route, std::move(job), posts, wake);
    SignalPumpsLocked(wake);
}

// To be called with the lock held after anything that lowers a count. One satisfied waiter is
// enough to wake all of them; the rest test their own limit again and go back to sleep.
void CountFellLocked(State& s)
{
    for (const CountWaiter* w : s.countWaiters) {
        const int except = w->exceptId ? VantrohubCore_detail::CountLocked(s, int(w->exceptId)) : 0;
        if (VantrohubCore_detail::CountLocked(s, -1) - except <= w->limit) {
            s.countCv.notify_all();
            return;
        }
    }
}

// Each job is in the map before its event is posted, so it is found even if the other thread
// handles the event immediately.
void FlushPosts(const std::vector<UIPost>& posts)
{
    for (const UIPost& p : posts)
        VantrohubCore_detail::PostHandedOver(
            p.window, new VantrohubCore_detail::HubJobEvent(p.message, WPARAM(p.job), VantrohubCore_detail::kJobTag));
}

void RunJob(Job& job)
{
    ++VantrohubCore_detail::t_callDepth;
    // Lowers the depth in a destructor, so it is right again even when an exception leaves the
    // job.
    struct Leave {
        ~Leave() { --VantrohubCore_detail::t_callDepth; }
    } leave;
    if (job.kind == Job::Kind::Sink)
        VantrohubCore_detail::RunSinkJob(job);
    else
        VantrohubCore_detail::DispatchMessage(job);
}

unsigned SpawnPumpLocked(std::function<void()> worker, const QString& name, unsigned ownerTarget)
{
    State& s = S();
    auto p = std::make_shared<Pump>();
    p->efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Fails before the pump is recorded, so there is nothing to undo.
    if (p->efd < 0)
        return 0;
    p->id = s.nextId++;
    p->name = name;
    p->worker = std::move(worker);
    p->ownerTarget = ownerTarget;
    s.pumps[p->id] = p;
    // Started last, when id, name and worker are set, because the new thread reads them without
    // the lock. The caller's lock keeps ClosePumpById from looking at the thread member before it
    // is assigned.
    p->thread = std::thread(VantrohubCore_detail::PumpMain, p);
    return p->id;
}

int ClosePumpById(unsigned pumpId)
{
    State& s = S();
    std::shared_ptr<Pump> p;
    std::deque<std::unique_ptr<Job>> dropped;
    {
        auto lock = PlainLock();
        auto it = s.pumps.find(pumpId);
        if (it == s.pumps.end())
            return 0;
        p = it->second;
        // Once the pump is out of the map no route leads to it and nothing more can be queued, so
        // the queue can only shrink from here.
        s.pumps.erase(it);
        CountFellLocked(s);   // its queue no longer counts
        p->closing = true;
        VantrohubCore_detail::SignalPump(*p);
        for (auto& [id, hub] : s.hubs) {
            // Traffic for a hub that loses its pump goes from now on to its user-interface pump or
            // the dispatcher.
            if (hub.pump == pumpId)
                hub.pump = 0;
        }
    }
    // The mutex must be free here: the pump's thread needs it to finish its running job and to see
    // that it is closing.
    if (p->thread.joinable()) {
        if (p->thread.get_id() == std::this_thread::get_id())
            p->thread.detach();   // closed from its own worker: it ends when the worker returns
        else
            p->thread.join();
    }
    {
        std::lock_guard<std::mutex> lock(s.mu);
        // Swapped out so that the jobs are destroyed on return, after the mutex is released.
        dropped.swap(p->queue);
    }
    return 1;
}

void QueueSinkCallLocked(unsigned sink, unsigned code, unsigned target, const DovraField* field,
                         WPARAM wParam, LPARAM lParam, bool direct, std::vector<UIPost>& posts)
{
    auto job = std::make_unique<Job>();
    job->kind = Job::Kind::Sink;
    job->single = true;
    job->target = target;
    job->sink = sink;
    job->code = code;
    job->wParam = wParam;
    job->lParam = lParam;
    job->direct = direct;
    // A void field is treated as none, and the handler then gets null. Otherwise the job owns a
    // clone, so the caller's field may change or go away after the post.
    if (field && !field->IsVoid()) {
        job->hasField = true;
        job->field = field->Clone();
    }
    EnqueueLocked(TargetRouteLocked(target), std::move(job), posts);
}

} // namespace VantrohubCore

// --- Public functions -------------------------------------------------------------

int StartupVantro(int maxHubs)
{
    auto lock = VantrohubCore::Lock();
    // Zero or a negative number means 64. A later call changes the limit of a framework that is
    // already running.
    VantrohubCore::S().maxHubs = maxHubs > 0 ? maxHubs : 64;
    VantrohubCore::ThreadIdLocked();
    return 1;
}

void CleanupVantro()
{
    using namespace VantrohubCore;
    State& s = S();
    std::vector<unsigned> pumpIds;
    std::unordered_map<quint64, std::unique_ptr<Job>> dropped;
    {
        // Locks the mutex directly, since Lock() would start a framework that is not running.
        std::lock_guard<std::mutex> lock(s.mu);
        if (!s.started)
            return;
        for (const auto& [id, p] : s.pumps)
            pumpIds.push_back(id);
        // The jobs are moved out and freed at the end without the lock. Their events may still sit
        // in Qt's queue, but their ids no longer lead to a job.
        dropped.swap(s.uiJobs);
        CountFellLocked(s);
        s.uiPumps.clear();
        for (auto& [id, hub] : s.hubs)
            hub.uiPump = 0;
        s.sinks.clear();
        for (auto& [id, t] : s.targets)
            t.sinks.clear();
        if (s.hookInstalled) {
            VantroMgr_SetTriggerPost(std::move(s.previousHook));
            s.previousHook = {};
            s.hookInstalled = false;
        }
        s.started = false;
    }
    // Runs after the lock is released because ClosePumpById takes it itself and waits for the
    // thread; the ids were copied since each close changes the map.
    for (unsigned id : pumpIds)
        ClosePumpById(id);
    dropped.clear();
}

bool VantroIsStarted()
{
    std::lock_guard<std::mutex> lock(VantrohubCore::S().mu);
    return VantrohubCore::S().started;
}

unsigned VantroThreadID()
{
    // The usual path needs no lock, as the id is local to the thread and never changes once set.
    if (VantrohubCore_detail::t_threadId)
        return VantrohubCore_detail::t_threadId;
    auto lock = VantrohubCore::Lock();
    return VantrohubCore::ThreadIdLocked();
}

unsigned VantroUIThreadID()
{
    auto lock = VantrohubCore::Lock();
    return VantrohubCore::S().uiThreadId;
}


int GetVantroCallDepth()
{
    return VantrohubCore_detail::t_callDepth;
}

int GetVantroCount(int id)
{
    auto lock = VantrohubCore::Lock();
    return VantrohubCore_detail::CountLocked(VantrohubCore::S(), id);
}

bool WaitVantroCountAtMost(int limit, unsigned exceptId, int timeoutMs)
{
    using namespace VantrohubCore;
    State& s = S();
    std::unique_lock<std::mutex> lock(s.mu);
    const auto below = [&] {
        // The excepted queue is taken off the total: with 130 jobs in all, 40 of them in that
        // queue, and a limit of 100, the count is 90 and the wait is over.
        const int except = exceptId ? VantrohubCore_detail::CountLocked(s, int(exceptId)) : 0;
        return VantrohubCore_detail::CountLocked(s, -1) - except <= limit;
    };
    if (below())
        return true;
    // Lives on this stack and is listed by address, so it has to be taken out again before
    // returning, under the same lock. CountFellLocked uses it to wake only when a limit is met.
    const CountWaiter me{limit, exceptId};
    s.countWaiters.push_back(&me);
    // A negative timeout counts as 0. The result is that of a last test, so a count that falls to
    // the limit just as time runs out still gives true.
    const bool reached = s.countCv.wait_for(lock, std::chrono::milliseconds(qMax(timeoutMs, 0)), below);
    s.countWaiters.erase(std::find(s.countWaiters.begin(), s.countWaiters.end(), &me));
    return reached;
}

int VantrohubCore_detail::CountLocked(VantrohubCore::State& s, int id)
{
    // Adds queued and running jobs of all queues: one user-interface job, a pump with 3 queued and
    // 1 running and a pump with 2 queued give 7.
    if (id <= 0) {
        size_t n = s.uiJobs.size() + size_t(s.uiRunning);
        for (const auto& [pid, p] : s.pumps)
            n += p->queue.size() + size_t(p->running);
        return int(n);
    }
    const unsigned uid = unsigned(id);
    if (auto it = s.pumps.find(uid); it != s.pumps.end())
        return int(it->second->queue.size()) + it->second->running;
    if (uid == s.uiThreadId)
        return int(s.uiJobs.size()) + s.uiRunning;
    if (s.uiPumps.count(uid)) {
        int n = 0;
        // Jobs of all windows share one map, so those of one pump are found by the tag that
        // EnqueueQuietLocked put on them.
        for (const auto& [jid, job] : s.uiJobs)
            n += job->uiPump == uid ? 1 : 0;
        return n;
    }
    return 0;
}

unsigned CreateVantroPump(unsigned /*hubId*/, QAnyStringView name, QelpeerHub* hub, QObject* window)
{
    using namespace VantrohubCore;
    if (!hub)
        return 0;
    auto lock = Lock();
    State& s = S();
    // The hub is found through the object, not through the id passed in, which is ignored.
    auto h = s.hubs.find(hub->GetTargetID());
    if (h == s.hubs.end())
        return 0;
    const unsigned id = s.nextId++;
    // The window is stored as given; null is replaced by the dispatcher when a job is queued.
    s.uiPumps[id] = UIPump{hub->GetTargetID(), window, name.toString()};
    h->second.uiPump = id;
    return id;
}

int CloseVantroPump(unsigned pumpId)
{
    using namespace VantrohubCore;
    std::vector<std::unique_ptr<Job>> dropped;
    {
        auto lock = Lock();
        State& s = S();
        auto it = s.uiPumps.find(pumpId);
        if (it == s.uiPumps.end())
            return 0;
        auto h = s.hubs.find(it->second.hubTarget);
        // The hub may have been given a newer pump since, and that link must stay.
        if (h != s.hubs.end() && h->second.uiPump == pumpId)
            h->second.uiPump = 0;
        s.uiPumps.erase(it);
        for (auto j = s.uiJobs.begin(); j != s.uiJobs.end();) {
            // Jobs go to the local list first, so they are destroyed after the lock is released;
            // their events then find nothing to run.
            if (j->second->uiPump == pumpId) {
                dropped.push_back(std::move(j->second));
                j = s.uiJobs.erase(j);
            } else {
                ++j;
            }
        }
        CountFellLocked(s);
    }
    return 1;
}

int CWnd_OnQelpeerTarget(WPARAM wParam, LPARAM /*lParam*/)
{
    using namespace VantrohubCore;
    std::unique_ptr<Job> job;
    {
        auto lock = Lock();
        State& s = S();
        auto it = s.uiJobs.find(quint64(wParam));
        if (it == s.uiJobs.end())
            return 0;
        // Taking the job out under the lock means it runs at most once; a second event with the
        // same id returns 0.
        job = std::move(it->second);
        s.uiJobs.erase(it);
        ++s.uiRunning;
    }
    Qelpevent_Guard(QStringLiteral("CWnd_OnQelpeerTarget"), [&job] { RunJob(*job); });
    job.reset();
    std::lock_guard<std::mutex> lock(S().mu);
    --S().uiRunning;
    S().idleCv.notify_all();
    VantrohubCore::CountFellLocked(S());
    return 1;
}

bool Vantro_HandleHubEvent(QEvent* e)
{
    if (!e)
        return false;
    VANTROHUB_TSAN_ACQUIRE(e);
    if (e->type() != VantroMessageEvent::Type())
        return false;
    auto* m = static_cast<VantroMessageEvent*>(e);
    // The tag tells framework events from other window messages of the same event class; the
    // message number is not looked at.
    if (m->lParam() != VantrohubCore_detail::kJobTag)
        return false;
    CWnd_OnQelpeerTarget(m->wParam(), m->lParam());
    return true;
}

QObject* VantroDispatcherWindow()
{
    auto lock = VantrohubCore::Lock();
    return VantrohubCore::S().dispatcher;
}

int PumpVantro(int timeoutMs, int* status)
{
    using namespace VantrohubCore;
    Pump* p = VantrohubCore_detail::t_pump;
    // Outside a pump the status says stop, so a worker loop running on the wrong thread ends and
    // does not spin.
    if (!p) {
        if (status)
            *status = 1;
        return 0;
    }
    State& s = S();
    std::unique_lock<std::mutex> lock(s.mu);
    auto ready = [&] { return p->closing || !p->queue.empty(); };
    if (!ready() && timeoutMs != 0) {
        if (timeoutMs < 0)
            p->cv.wait(lock, ready);
        else
            p->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    quint64 counter = 0;
    // Resets the descriptor before the queue is drained. A job queued while the batch runs signals
    // again afterwards, so a poll that follows does not miss it.
    [[maybe_unused]] ssize_t n = ::read(p->efd, &counter, sizeof counter);
    // Runs no more than what was queued at the start, so handlers that queue further jobs cannot
    // keep the worker from its own work. With 3 queued and one added meanwhile, 3 run and the
    // result is 2.
    const size_t batch = p->queue.size();
    size_t ran = 0;
    while (ran < batch && !p->queue.empty() && !p->closing) {
        std::unique_ptr<Job> job = std::move(p->queue.front());
        p->queue.pop_front();
        ++p->running;
        lock.unlock();
        RunJob(*job);
        job.reset();
        lock.lock();
        --p->running;
        s.idleCv.notify_all();
        CountFellLocked(s);
        ++ran;
    }
    if (status)
        *status = p->closing ? 1 : 0;
    if (ran == 0)
        return 0;
    return p->queue.empty() ? 1 : 2;
}

int GetVantroPumpHANDLE()
{
    VantrohubCore::Pump* p = VantrohubCore_detail::t_pump;
    // The descriptor belongs to the pump, which closes it itself; callers may only poll it.
    return p ? p->efd : -1;
}

bool VantroPumpClosing()
{
    VantrohubCore::Pump* p = VantrohubCore_detail::t_pump;
    if (!p)
        return false;
    std::lock_guard<std::mutex> lock(VantrohubCore::S().mu);
    return p->closing;
}

QString WSA_GetHostName()
{
    char name[256] = {};
    // The last byte is never offered to the call and stays zero, so the name is terminated even
    // when it was cut short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

// --- Contexts (members of QelpeerTarget) -----------------------------------------

bool QelpeerTarget::QelpeerContext(unsigned threadId)
{
    using namespace VantrohubCore;
    auto lock = Lock();
    State& s = S();
    // A user-interface pump has no thread of its own, so its id is replaced by that of the
    // user-interface thread before the comparison.
    if (s.uiPumps.count(threadId))
        threadId = s.uiThreadId;
    return threadId != 0 && threadId == ThreadIdLocked();
}

namespace VantrohubCore_detail {

// A copy of the call being handled, for another thread.
std::unique_ptr<VantrohubCore::Job> CopyCurrent()
{
    // Null when no handler is running on this thread, which makes the swap return 0.
    Current* c = t_current;
    if (!c || !c->job)
        return nullptr;
    auto job = std::make_unique<VantrohubCore::Job>();
    job->kind = c->job->kind;
    job->single = true;
    job->target = c->target;
    if (job->kind == VantrohubCore::Job::Kind::Message) {
        if (!c->msg || !c->msgEntry)
            return nullptr;
        // The copy gets a message object of its own, since the original goes away when the running
        // job ends.
        job->msg = std::make_shared<QelpeerMsg>(*c->msg);
        job->msgEntry = *c->msgEntry;
    } else {
        job->sink = c->job->sink;
        job->code = c->job->code;
        job->wParam = c->job->wParam;
        job->lParam = c->job->lParam;
        // The copy goes to this target without a new subscription test, but RunSinkJob still drops
        // it if the sink has been closed.
        job->direct = true;
        if (c->snkEntry)
            job->snkEntry = *c->snkEntry;
        if (c->job->hasField) {
            job->hasField = true;
            // Cloned from the running job's field, so changes the handler has made to it so far go
            // along with the copy.
            job->field = c->job->field.Clone();
        }
    }
    return job;
}

// Queues a copy of the running call where route leads; pick sets the route up
// (lock held) and may refuse it. 0 when there is no running call or it refused.
int SwapCurrent(const std::function<bool(VantrohubCore::Route&)>& pick)
{
    using namespace VantrohubCore;
    std::unique_ptr<Job> job = CopyCurrent();
    if (!job)
        return 0;
    std::vector<UIPost> posts;
    {
        auto lock = Lock();
        Route route;
        // When the route is refused the copied job is destroyed and nothing has been queued.
        if (!pick(route))
            return 0;
        EnqueueLocked(route, std::move(job), posts);
    }
    // Posted after the lock is released, as the receiving thread takes the same mutex to fetch the
    // job.
    FlushPosts(posts);
    return 1;
}

} // namespace VantrohubCore_detail

// Accepts any window; null falls back to the dispatcher. The call is queued even when made on the
// user-interface thread, so a handler tests QelpeerContext first or it would queue itself again
// and again.
int QelpeerTarget::QelpeerContextSwap(QObject* window, UINT message)
{
    return VantrohubCore_detail::SwapCurrent([&](VantrohubCore::Route& route) {
        route.window = window;
        route.message = message;
        return true;
    });
}

int QelpeerTarget::QelpeerContextSwap(unsigned pumpId)
{
    return VantrohubCore_detail::SwapCurrent([&](VantrohubCore::Route& route) {
        VantrohubCore::State& s = VantrohubCore::S();
        if (auto ui = s.uiPumps.find(pumpId); ui != s.uiPumps.end()) {
            route.window = ui->second.window;
            // Keeps the pump's id on the route so that closing this pump also drops the moved
            // call.
            route.uiPump = pumpId;
        } else if (pumpId == s.uiThreadId) {
            // the user-interface thread itself: the dispatcher
        } else {
            auto it = s.pumps.find(pumpId);
            // A closed pump is refused here, so the caller gets 0 instead of a call that is lost
            // without notice.
            if (it == s.pumps.end() || it->second->closing)
                return false;
            route.pump = pumpId;
        }
        return true;
    });
}
