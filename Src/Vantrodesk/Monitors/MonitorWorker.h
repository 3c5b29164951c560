#pragma once
// The worker of one download-folder monitor. It runs inside a pump's worker
// (QelpeerTarget::SpawnPump), on that pump's thread, until the pump is closed or
// a folder cannot be watched or read. It only scans and reports: the report
// callback runs on the worker's thread and must hand the report over (post it);
// the store, including "LastUpdate", is written on the user-interface thread.
// A file is opened only read-only, to ask whether a writer holds it
// (MonitorScanFolder); nothing found is read, let alone run.
//
// Watching: one inotify descriptor with one watch per distinct folder, for a
// file closed after writing, moved in, created (a hard link, an O_TMPFILE file
// published by linkat) or its attributes changed. Every pass, the first one at
// start too, notes the folders' entries, pauses, and offers only files that
// were there at the same size and time when its pause began and that no
// process holds open for writing. While a file that may qualify is left out,
// the worker passes again after each pause even without an event (a writer's
// close may be heard in another folder, or not under the file's name); the
// job's last update stays at or below the time of each file it leaves out. The
// worker remembers every file it counted that is still there (name and time),
// so a file closed in the same clock tick as one offered before is offered in
// a later pass, no file is offered twice in one run, a file rewritten later (a
// new time) is offered again, and once the clock went back below a job's last
// update (by any amount) a download since is offered and nothing counted before. A job started with those
// entries (a restart from what a pane stored, MonitorJob::seen) goes on as if
// it had never stopped: a file left out before the stop is offered when it
// settles, and no file offered before is offered again. A job with a ledger
// folder reads its stored entries from its ledger at start and, after each
// pass that found its files, appends what changed there (MonitorLedger.h),
// both on the worker's thread: the report names the ledger instead of the
// user-interface thread writing the entries into the store.
#include "MonitorScan.h"
#include <QStringList>
#include <functional>

struct MonitorWorkerSetup {
    std::vector<MonitorJob> jobs{};   // the worker's own copy; it advances their last updates
    MonitorRule rule = MonitorRule::Plain;
    int pauseMs = 1000;             // between a change and the scan it causes
    // The advice line of a folder that cannot be read (the monitor's "Automatic ...
    // update sequences abandoned until manually restarted"); none when empty.
    QString scanAdvice{};
};

// What one pass found: the files per job (job index, in job order) and every
// job's restart point after the pass (its last update, at or below every file
// left out, and the entries of every file it counted); or the error that
// ended the worker. A pass that found nothing reports too, without items.
struct MonitorReport {
    struct Item {
        int job = 0;
        MonitorFind file;
    };
    std::vector<Item> items{};
    std::vector<double> lastUpdates{};
    std::vector<MonitorSeen> seen{};   // per job, beside lastUpdates
    std::vector<MonitorSeen> present{};   // per job: what its scan found that the monitor would take
    // Per job with a ledger (MonitorJob::ledgerFolder): the ledger holding every
    // file it counted, after a pass that found its files; none otherwise.
    std::vector<std::optional<MonitorLedgerRef>> ledgers{};
    QString error{};   // non-empty: the worker has ended
    QStringList advice{};   // the error's advice lines, in order
    // When the pass's pause began and it noted the folders' entries
    // (MonitorPassClock): it looked at everything that landed before. 0 for an
    // error before the first pass.
    qint64 passBegan = 0;
};

// Now on the clock of MonitorReport::passBegan (monotonic, nanoseconds).
qint64 MonitorPassClock();

// Runs the monitor; returns when the calling pump closes or after reporting an
// error. A report is made for each pass, and for an error.
void RunMonitorWorker(MonitorWorkerSetup setup, const std::function<void(MonitorReport&&)>& report);

// A report's error as the error event a pane's handler raises: the error as the
// message and the report's advice lines, under `module`. The handler adds its own
// line (the monitor's "Bulk ... abandoned") to whatever fails inside it. Nothing for
// a report without error.
void MonitorReport_ThrowError(const MonitorReport& report, const QString& module);

// The job's restart point in a report (job index in range).
MonitorRestart MonitorReport_Restart(const MonitorReport& report, int job);

// The files of a running monitor's reports that a Cancel left unasked, per job,
// and the restart points a pane stores as it asks about a report's files one by
// one: the file asked counts as offered; the report's later files of its job and
// those a Cancel left unasked before are offered again after a restart. Every
// store pane asks by these rules. Cleared whenever the monitor starts or stops.
class MonitorUnasked
{
public:
    void Clear();
    // The restart point to store for the job of report.items[index] as that file is asked.
    MonitorRestart Asking(const MonitorRestart& stored, const MonitorReport& report, size_t index);
    // Cancel on report.items[index]: the report's later files stay unasked.
    void Cancelled(const MonitorReport& report, size_t index);

private:
    QHash<int, std::vector<MonitorFind>> m_files;
};
