#include "MonitorRunner.h"

#include "QelpeerTarget.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

MonitorRunner::MonitorRunner(QelpeerTarget& owner, Handler handler, QObject* parent)
    : QObject(parent), m_owner(owner), m_handler(std::move(handler))
{
}

MonitorRunner::~MonitorRunner()
{
    StopAll();
}

bool MonitorRunner::Running(int slot) const
{
    if (slot < 0 || slot >= kMonitorSlots)
        return false;
    const Slot& s = m_slots[size_t(slot)];
    return s.pump != 0 && !(s.ended && s.ended->load());
}

namespace {

// What the handler gets: a pass that found files, or an error.
bool ForTheHandler(const MonitorReport& report)
{
    return !report.items.empty() || !report.error.isEmpty();
}

}   // namespace

int MonitorRunner::Pending() const
{
    return int(std::count_if(m_queue.begin(), m_queue.end(), [](const Queued& q) { return ForTheHandler(q.report); }));
}

qint64 MonitorRunner::LastPassBegan(int slot) const
{
    return slot >= 0 && slot < kMonitorSlots ? m_slots[size_t(slot)].lastPassBegan : 0;
}

unsigned MonitorRunner::PumpId(int slot) const
{
    return slot >= 0 && slot < kMonitorSlots ? m_slots[size_t(slot)].pump : 0;
}

bool MonitorRunner::Start(int slot, const QString& pumpName, const MonitorWorkerSetup& setup)
{
    if (slot < 0 || slot >= kMonitorSlots)
        return false;
    if (Running(slot))
        return true;
    Stop(slot);   // a worker that ended keeps its pump until closed
    Slot& s = m_slots[size_t(slot)];
    const quint64 generation = s.generation;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    // The worker reaches the runner only through a queued call on a guarded
    // pointer: nothing arrives once the runner is gone. The report itself goes
    // through an inbox under a mutex and the queued call only says that one is
    // there (one call per report, so order is kept): Qt's event queue orders the
    // two threads with a lock the thread sanitizer cannot see, this mutex it can.
    QPointer<MonitorRunner> self(this);
    auto inbox = std::make_shared<Inbox>();
    auto worker = [self, slot, generation, setup, ended, inbox] {
        RunMonitorWorker(setup, [self, slot, generation, inbox](MonitorReport&& report) {
            {
                std::lock_guard<std::mutex> hold(inbox->mutex);
                inbox->reports.push_back(std::move(report));
            }
            QMetaObject::invokeMethod(
                self.data(), [self, slot, generation, inbox] {
                    MonitorReport r;
                    {
                        std::lock_guard<std::mutex> hold(inbox->mutex);
                        if (inbox->reports.empty())
                            return;
                        r = std::move(inbox->reports.front());
                        inbox->reports.pop_front();
                    }
                    if (self)
                        self->Arrive(slot, generation, std::move(r));
                },
                Qt::QueuedConnection);
        });
        ended->store(true);
    };
    unsigned pump = 0;
    if (m_owner.SpawnPump(worker, pumpName, &pump) != 1 || pump == 0)
        return false;
    s.pump = pump;
    s.ended = ended;
    return true;
}

void MonitorRunner::Stop(int slot)
{
    if (slot < 0 || slot >= kMonitorSlots)
        return;
    Slot& s = m_slots[size_t(slot)];
    if (s.pump)
        QelpeerTarget::ClosePump(s.pump);
    s.pump = 0;
    s.ended.reset();
    s.lastPassBegan = 0;
    ++s.generation;   // reports of the stopped worker still on their way are dropped
    std::erase_if(m_queue, [slot](const Queued& q) { return q.slot == slot; });
}

void MonitorRunner::StopAll()
{
    for (int slot = 0; slot < kMonitorSlots; ++slot)
        Stop(slot);
}

void MonitorRunner::Arrive(int slot, quint64 generation, MonitorReport report)
{
    if (slot < 0 || slot >= kMonitorSlots || m_slots[size_t(slot)].generation != generation)
        return;
    m_queue.push_back({slot, generation, std::move(report)});
    Drain();
}

void MonitorRunner::Drain()
{
    // A handler's modal loop may deliver the next report: it waits here and
    // is handled when the running call returns.
    if (m_handling)
        return;
    QPointer<MonitorRunner> self(this);
    while (self && !m_queue.empty()) {
        Queued next = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_slots[size_t(next.slot)].generation != next.generation)
            continue;
        if (ForTheHandler(next.report)) {
            m_handling = true;
            try {
                if (m_handler)
                    m_handler(next.slot, next.report);
            } catch (...) {
                if (self)
                    m_handling = false;
                throw;
            }
            if (!self)
                return;
            m_handling = false;
        }
        // Still the same worker (the handler may have stopped it).
        Slot& s = m_slots[size_t(next.slot)];
        if (s.generation == next.generation)
            s.lastPassBegan = std::max(s.lastPassBegan, next.report.passBegan);
    }
}
