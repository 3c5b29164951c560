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
    if (slot < 0 || slot >= MonitorRunner::kMonitorSlots)
        return;
    // Jobs change only while their worker is stopped.
    if (start && Monitors()->Running(slot))
        return;
    Monitors()->Stop(slot);
    m_jobs[size_t(slot)].clear();
    m_unasked[size_t(slot)].clear();
    // Only a store that loaded ever gets a monitor.
    if (!start || !m_store.HasStore())
        return;
    m_jobs[size_t(slot)] = ZQStore_MonitorJobs(m_store.Root(), slot, ZQStore_LoginName());
    if (m_jobs[size_t(slot)].empty())
        return;
    m_unasked[size_t(slot)].resize(m_jobs[size_t(slot)].size());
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
        std::vector<std::vector<MonitorFind>>& unasked = m_unasked[size_t(slot)];
        const auto& items = report.items;
        auto inRange = [&](const MonitorReport::Item& item) { return item.job >= 0 && item.job < int(jobs.size()); };
        for (size_t i = 0; i < items.size(); ++i) {
            const MonitorReport::Item& item = items[i];
            if (!inRange(item))
                continue;
            const MonitorJob& job = jobs[size_t(item.job)];
            const DovraField market = m_store.Root().SelectObject(job.marketPath);
            const DovraField group = ZQStore_MonitorGroup(market, slot);
            if (!group)
                continue;   // the market went since the monitor started
            // The market's restart point as this file is asked: it counts as
            // offered; the report's later files of the market, and those a Cancel
            // left unasked before, are still to be offered after a restart (a
            // file offered anew was rewritten: its older time is no longer there).
            std::erase_if(unasked[size_t(item.job)], [&](const MonitorFind& f) { return f.path == item.file.path; });
            std::vector<MonitorFind> later = unasked[size_t(item.job)];
            for (size_t n = i + 1; n < items.size(); ++n)
                if (items[n].job == item.job)
                    later.push_back(items[n].file);
            const MonitorRestart stored = MonitorGroupRestart(MonitorReadGroup(group, QString()));
            if (MonitorWriteRestart(group, MonitorRestartAfter(stored, MonitorReport_Restart(report, item.job), {item.file}, later)))
                m_store.Mgr()->SetModified();
            const QString question = QString::fromLatin1(k.question) + QStringLiteral("\t: Market=") + job.marketPath;
            const int answer = AskMonitorImport(question, item.file.path);
            if (answer == IDCANCEL) {
                for (size_t n = i + 1; n < items.size(); ++n)
                    if (inRange(items[n]))
                        unasked[size_t(items[n].job)].push_back(items[n].file);
                return;
            }
            if (answer != IDYES || !m_store.HasStore())
                continue;
            const DovraField formats = ZQStore::GetParentCountry(market);
            WS_Dialogs().MonitorFileImport(k.import, formats, market, item.file.path, job.parsingStyle, m_store.Mgr(), this);
        }
    });
}
