#pragma once
// Inner state of the peer-message framework, shared by its source files only.
//
// One mutex guards everything below (registry, sinks, pumps, queues); it is
// never held while a handler runs or while an event is posted to Qt.
#include "Vantrohub.h"
#include "DovraField.h"
#include "VantroMgr.h"
#include <QThread>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace VantrohubCore {

// One queued delivery.
struct Job {
    enum class Kind { Message, Sink };
    Kind kind = Kind::Message;
    // Exactly one target with a known handler (a swapped call, a sink call).
    bool single = false;
    unsigned target = 0;
    // Message.
    std::shared_ptr<QelpeerMsg> msg;
    unsigned hubTarget = 0;            // hub whose tree takes the message (0: none)
    Qelp_MSGMAP::Entry msgEntry{};     // set on swapped message calls
    // Sink call.
    unsigned sink = 0;
    unsigned code = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool hasField = false;
    DovraField field;                  // the framework's own copy
    bool direct = false;               // for `target` alone: no subscription needed
    Qelp_SNKMAP::Entry snkEntry{};     // set on swapped sink calls
    unsigned uiPump = 0;               // queue it counts in (user-interface jobs)
};

struct TargetRec {
    QelpeerTarget* obj = nullptr;
    QString name;
    unsigned flags = 0;
    std::vector<unsigned> parents;
    std::vector<unsigned> children;
    std::vector<unsigned> sinks;       // sinks this target created
    std::vector<unsigned> busyOn;      // threads now running a call into it
    bool isHub = false;
};

struct HubRec {
    QString name;
    unsigned pump = 0;                 // the hub's thread (a pump), 0 when not spawned
    unsigned uiPump = 0;               // its user-interface pump, 0 when none
};

struct Pump {
    unsigned id = 0;
    QString name;
    std::function<void()> worker;
    unsigned ownerTarget = 0;
    std::thread thread;
    std::deque<std::unique_ptr<Job>> queue;
    std::condition_variable cv;
    int running = 0;
    bool closing = false;
    int efd = -1;
    ~Pump();
};

struct UIPump {
    unsigned hubTarget = 0;
    QObject* window = nullptr;         // null: the framework's dispatcher
    QString name;
};

struct Sink {
    QString name;
    unsigned owner = 0;                // creating target, 0 for a global sink
    std::vector<std::pair<unsigned, unsigned>> subs;   // (target, code), unique
};

// Where a job goes.
struct Route {
    unsigned pump = 0;                 // non-zero: a pump's queue
    QObject* window = nullptr;         // else: posted to this window (null: dispatcher)
    UINT message = QELP_MSG_UITHREAD;
    unsigned uiPump = 0;
};

// A user-interface job to post once the lock is released.
struct UIPost {
    QObject* window;
    UINT message;
    quint64 job;
};

// A thread in WaitVantroCountAtMost: woken once the count it waits for is reached.
struct CountWaiter {
    int limit = 0;
    unsigned exceptId = 0;
};

struct State {
    std::mutex mu;
    std::condition_variable idleCv;    // a call into a target ended
    // Count waiters are woken only when their own condition holds, not at every
    // job's end: a producer held back by a slow reader then wakes once per
    // stretch the reader drained instead of once per message.
    std::condition_variable countCv;
    std::vector<const CountWaiter*> countWaiters;
    bool started = false;
    int maxHubs = 64;
    unsigned nextId = 1;               // threads, pumps and user-interface pumps
    unsigned nextTarget = 1;
    unsigned nextSink = 1;
    quint64 nextJob = 1;
    QThread* uiThread = nullptr;
    unsigned uiThreadId = 0;
    QObject* dispatcher = nullptr;
    bool hookInstalled = false;
    VantroTriggerPost previousHook;    // restored by CleanupVantro
    std::unordered_map<unsigned, TargetRec> targets;
    std::map<unsigned, HubRec> hubs;   // by hub target id (creation order)
    std::unordered_map<unsigned, std::shared_ptr<Pump>> pumps;
    std::unordered_map<unsigned, UIPump> uiPumps;
    std::unordered_map<unsigned, Sink> sinks;
    std::unordered_map<quint64, std::unique_ptr<Job>> uiJobs;
    int uiRunning = 0;
};

State& S();
// Starts the framework when it is not running (lock held).
void EnsureStartedLocked(std::unique_lock<std::mutex>& lock);
// Locks and makes sure the framework runs.
std::unique_lock<std::mutex> Lock();
// Locks without starting it (paths that only tear down).
std::unique_lock<std::mutex> PlainLock();

unsigned ThreadIdLocked();

// Routing (lock held).
// Breadth first up the parents from start (start included), each target once: the
// first non-zero result of visit, 0 when there is none.
unsigned WalkUpLocked(unsigned start, const std::function<unsigned(unsigned id, const TargetRec& target)>& visit);
unsigned HomeHubLocked(unsigned target);
Route HubRouteLocked(unsigned hubTarget);
Route TargetRouteLocked(unsigned target);
unsigned ResolveHubLocked(unsigned poster, const Qelpaddr& to);
// Queues job on route; user-interface posts are collected in posts.
void EnqueueLocked(const Route& route, std::unique_ptr<Job> job, std::vector<UIPost>& posts);
// The same without waking the pump: the pumps that took a job are collected in
// wake (each once), for SignalPumpsLocked when the whole batch is queued.
void EnqueueQuietLocked(const Route& route, std::unique_ptr<Job> job, std::vector<UIPost>& posts,
                        std::vector<unsigned>& wake);
void SignalPumpsLocked(const std::vector<unsigned>& wake);
// The same in two steps, for posters that wake the pumps once the lock is
// released: a woken pump then finds the lock free instead of blocking on it
// at once (the poster may even be preempted by it while holding the lock).
std::vector<std::shared_ptr<Pump>> PumpsToSignalLocked(const std::vector<unsigned>& wake);
void SignalPumps(const std::vector<std::shared_ptr<Pump>>& pumps);
// A job ended or was dropped: wakes the count waiters whose condition now holds.
void CountFellLocked(State& s);
// Posts the collected user-interface events (lock released).
void FlushPosts(const std::vector<UIPost>& posts);

// Runs one job on the calling thread (no lock held).
void RunJob(Job& job);

// Pumps (lock held for the first).
unsigned SpawnPumpLocked(std::function<void()> worker, const QString& name, unsigned ownerTarget);
int ClosePumpById(unsigned pumpId);

// Queues a sink call for one target (lock held).
void QueueSinkCallLocked(unsigned sink, unsigned code, unsigned target, const DovraField* field,
                         WPARAM wParam, LPARAM lParam, bool direct, std::vector<UIPost>& posts);

} // namespace VantrohubCore
