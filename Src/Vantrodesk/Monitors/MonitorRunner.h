#pragma once
// The monitors of one store pane: up to a few workers (RunMonitorWorker), each
// on a pump of the pane's peer-message target, and the hand-over of their
// reports to the thread that owns the runner (the user-interface thread).
//
// Delivery: a worker's report is posted to the runner's thread; reports with
// files or an error are handed to the handler one after another, in arrival
// order, and never while another handler call is still running (a report that
// arrives during a handler's modal question or import waits until that handler
// returns); a pass that found nothing only moves LastPassBegan. A
// report from a monitor stopped (or restarted) since it was made is dropped,
// and so is everything still queued once the runner is gone: a store released
// with its pane never receives one.
//
// Ownership: the runner belongs to its pane and must be destroyed (which stops
// every worker) before the store goes. The owner target outlives the runner.
// Threads: create, start, stop and destroy on the owner's thread; the handler
// runs there. "No value": monitor slot numbers are 0..kMonitorSlots-1; pump id
// 0 means not running.
#include "MonitorWorker.h"

#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QelpeerTarget;

class MonitorRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMonitorSlots = 3;
    using Handler = std::function<void(int slot, const MonitorReport& report)>;

    MonitorRunner(QelpeerTarget& owner, Handler handler, QObject* parent = nullptr);
    ~MonitorRunner() override;

    // Starts the slot's worker on a pump of that name unless one is running.
    // A worker that ended (after reporting an error) counts as not running.
    // Returns true when a worker runs afterwards.
    bool Start(int slot, const QString& pumpName, const MonitorWorkerSetup& setup);
    // Stops the slot's worker (waits for it); its queued reports are dropped.
    void Stop(int slot);
    void StopAll();
    bool Running(int slot) const;
    unsigned PumpId(int slot) const;
    // Reports waiting for the handler.
    int Pending() const;
    // When the last pass of the slot's worker whose report has been dealt with
    // (the handler returned, or it found nothing) began (MonitorReport::passBegan);
    // 0 before the first. Lets a caller wait for a pass that saw a change.
    qint64 LastPassBegan(int slot) const;

private:
    struct Slot {
        unsigned pump = 0;
        quint64 generation = 0;
        std::shared_ptr<std::atomic<bool>> ended;
        qint64 lastPassBegan = 0;
    };
    // A worker's reports on their way to the runner's thread (shared by the
    // worker and its queued calls, so it outlives whichever ends last).
    struct Inbox {
        std::mutex mutex;
        std::deque<MonitorReport> reports;
    };
    struct Queued {
        int slot;
        quint64 generation;
        MonitorReport report;
    };
    void Arrive(int slot, quint64 generation, MonitorReport report);
    void Drain();

    QelpeerTarget& m_owner;
    Handler m_handler;
    std::array<Slot, kMonitorSlots> m_slots{};
    std::deque<Queued> m_queue;
    bool m_handling = false;
};
