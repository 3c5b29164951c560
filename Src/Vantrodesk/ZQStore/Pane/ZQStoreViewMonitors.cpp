// The product store pane's monitors: started, restarted and stopped by the
// pane, their reports handled on the user-interface thread.
#include "ZQStoreView.h"

#include "DovrauiPromptCore.h"
#include "MonitorSettings.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "ZQStore.h"
#include "ZQStoreMonitors.h"

void ZQStoreView::Monitor(int slot, bool start)
{
    // The slot indexes both m_jobs and kZQStoreMonitors, so anything outside 0 to kMonitorSlots -
    // 1 is dropped before either is touched.
    if (slot < 0 || slot >= MonitorRunner::kMonitorSlots)
        return;
    // Jobs change only while their worker is stopped.
    if (start && Monitors()->Running(slot))
        return;
    // Stopping comes before clearing because a running worker may still depend on the job list. A
    // call with start false ends after this cleanup.
    Monitors()->Stop(slot);
    m_jobs[size_t(slot)].clear();
    ForgetUnasked(slot);
    // Only a store that loaded ever gets a monitor.
    if (!start || !m_store.HasStore())
        return;
    // A slot for which no market yields a job stays stopped with an empty list.
    m_jobs[size_t(slot)] = ZQStore_MonitorJobs(m_store.Root(), slot, ZQStore_LoginName());
    if (m_jobs[size_t(slot)].empty())
        return;
    const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
    const std::vector<MonitorJob>& jobs = m_jobs[size_t(slot)];
    // The group callback captures locals by reference, so it is valid only while this call runs.
    // It finds the market by path for each job number.
    StartMonitor(slot, QString::fromLatin1(k.pumpName),
                 {.jobs = jobs, .rule = MonitorRule::Plain, .scanAdvice = QString::fromLatin1(k.scanAdvice)},
                 [&](int job) { return ZQStore_MonitorGroup(m_store.Root().SelectObject(jobs[size_t(job)].marketPath), slot); });
}

void ZQStoreView::OnMonitorReport(int slot, const MonitorReport& report)
{
    const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
    const QString module = QString::fromLatin1(k.module);
    CaptureMonitorReport(module, QString::fromLatin1(k.abandoned), [&] {
        // A report that carries an error leaves here by exception, before any question is asked.
        MonitorReport_ThrowError(report, module);
        if (!m_store.HasStore())
            return;
        const std::vector<MonitorJob>& jobs = m_jobs[size_t(slot)];
        // Looks the market up by path each time rather than keeping a node, as the store can
        // change between questions. A bad job number or a store that has gone gives a void node.
        auto market = [&](int job) {
            return job >= 0 && job < int(jobs.size()) && m_store.HasStore()
                       ? m_store.Root().SelectObject(jobs[size_t(job)].marketPath)
                       : DovraField();
        };
        AskMonitorReport(slot, report,
                         {.group = [&](int job) { return ZQStore_MonitorGroup(market(job), slot); },
                          .question =
                              [&](int job) {
                                  return QString::fromLatin1(k.question) + QStringLiteral("\t: Market=")
                                         + jobs[size_t(job)].marketPath;
                              },
                          .import =
                              [&](int job, const MonitorFind& file) {
                                  // The country above the market is passed along as the source of
                                  // the file formats.
                                  const DovraField at = market(job);
                                  const DovraField formats = ZQStore::GetParentCountry(at);
                                  WS_Dialogs().MonitorFileImport(k.import, formats, at, file.path,
                                                                 jobs[size_t(job)].parsingStyle, m_store.Mgr(), this);
                              }});
    });
}
