// The product store pane's monitors: started, restarted and stopped by the
// pane, their reports handled on the user-interface thread.
#include "ZQStoreView.h"

#include "DovrauiPromptCore.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "ZQStore.h"
#include "ZQStoreMonitors.h"

void ZQStoreView::Monitor(int slot, bool start)
{
    if (slot < 0 || slot >= MonitorRunner::kMonitorSlots)
        return;
    // Jobs change only while their worker is stopped.
    if (start && Monitors()->Running(slot))
        return;
    Monitors()->Stop(slot);
    m_jobs[size_t(slot)].clear();
    // Only a store that loaded ever gets a monitor.
    if (!start || !m_store.HasStore())
        return;
    m_jobs[size_t(slot)] = ZQStore_MonitorJobs(m_store.Root(), slot, ZQStore_LoginName());
    if (m_jobs[size_t(slot)].empty())
        return;
    const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
    Monitors()->Start(slot, QString::fromLatin1(k.pumpName),
                      {.jobs = m_jobs[size_t(slot)], .rule = MonitorRule::Plain,
                       .scanAdvice = QString::fromLatin1(k.scanAdvice)});
}

void ZQStoreView::OnMonitorReport(int slot, const MonitorReport& report)
{
    const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
    const QString module = QString::fromLatin1(k.module);
    CaptureMonitorReport(module, QString::fromLatin1(k.abandoned), [&] {
        MonitorReport_ThrowError(report, module);
        if (!m_store.HasStore())
            return;
        const std::vector<MonitorJob>& jobs = m_jobs[size_t(slot)];
        for (const MonitorReport::Item& item : report.items) {
            if (item.job < 0 || item.job >= int(jobs.size()))
                continue;
            const MonitorJob& job = jobs[size_t(item.job)];
            const DovraField market = m_store.Root().SelectObject(job.marketPath);
            const DovraField group = ZQStore_MonitorGroup(market, slot);
            if (!group)
                continue;   // the market went since the monitor started
            const DovraField last = group.DeclareItem(QStringLiteral("LastUpdate"), DovraData(0.0));
            if (item.file.date > last.r_data().c_double()) {
                last.r_data() = DovraData(item.file.date);
                m_store.Mgr()->SetModified();
            }
            const QString question = QString::fromLatin1(k.question) + QStringLiteral("\t: Market=") + job.marketPath;
            const int answer = AskMonitorImport(question, item.file.path);
            if (answer == IDCANCEL)
                return;
            if (answer != IDYES || !m_store.HasStore())
                continue;
            const DovraField formats = ZQStore::GetParentCountry(market);
            WS_Dialogs().MonitorFileImport(k.import, formats, market, item.file.path, job.parsingStyle, m_store.Mgr(), this);
        }
    });
}
