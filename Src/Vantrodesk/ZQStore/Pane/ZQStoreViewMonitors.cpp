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
    if (start && m_monitors->Running(slot))
        return;
    m_monitors->Stop(slot);
    m_jobs[size_t(slot)].clear();
    // Only a store that loaded ever gets a monitor.
    if (!start || !m_store.HasStore())
        return;
    m_jobs[size_t(slot)] = ZQStore_MonitorJobs(m_store.Root(), slot, ZQStore_LoginName());
    if (m_jobs[size_t(slot)].empty())
        return;
    m_monitors->Start(slot, QString::fromLatin1(kZQStoreMonitors[size_t(slot)].pumpName),
                      {.jobs = m_jobs[size_t(slot)], .rule = MonitorRule::Plain});
}

void ZQStoreView::StartMonitors()
{
    for (int slot = 0; slot < MonitorRunner::kMonitorSlots; ++slot)
        Monitor(slot, true);
}

void ZQStoreView::StopMonitors()
{
    for (int slot = 0; slot < MonitorRunner::kMonitorSlots; ++slot)
        Monitor(slot, false);
}

void ZQStoreView::OnMonitorReport(int slot, const MonitorReport& report)
{
    static const char* const kModules[] = {"ZQStoreView::On_BulkUpdateOHLCvEoD", "ZQStoreView::On_ZQStoreOHLCvDSet",
                                           "ZQStoreView::On_BulkUpdateY2DateShorts"};
    Qelpevent_Guard(QString::fromLatin1(kModules[slot]), [&] {
        if (!report.error.isEmpty())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QString::fromLatin1(kModules[slot]))
                .Message(report.error)
                .Throw();
        if (!m_store.HasStore())
            return;
        const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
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
            const int answer = Vantro_MessageBox(question, item.file.path, MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
            if (answer == IDCANCEL)
                return;
            if (answer != IDYES || !m_store.HasStore())
                continue;
            const DovraField formats = ZQStore::GetParentCountry(market);
            WS_Dialogs().MonitorFileImport(k.import, formats, market, item.file.path, job.parsingStyle, m_store.Mgr(), this);
        }
    });
}
