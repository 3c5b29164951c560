#include "MonitorWorker.h"
#include "MonitorLedger.h"
#include "Qelpevent.h"
#include "Vantrohub.h"
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <time.h>
#include <unistd.h>

namespace {

// A hard link or an O_TMPFILE published by linkat gives IN_CREATE alone.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB | IN_ONLYDIR;

struct Watches {
    int fd = -1;
    ~Watches()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the queued events: each only brings a pass. False when the descriptor failed.
bool Drain(const Watches& w)
{
    alignas(inotify_event) char buf[8192];
    for (;;) {
        const ssize_t n = ::read(w.fd, buf, sizeof buf);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        if (n == 0)
            return true;
    }
}

using Marks = QHash<QString, MonitorMarks>;   // folder -> its entries when the pause began

Marks MarksOf(const QStringList& folders)
{
    Marks marks;
    for (const QString& folder : folders)
        marks.insert(folder, MonitorFolderMarks(folder));   // an unreadable one: the scan reports it
    return marks;
}

enum class Wait { Closing, Failed, Done };

// Waits up to ms (-1: without end) on the pump and the watches, running pump
// jobs as they come. *changed is set when watch events arrived.
Wait WaitFor(Watches& w, int ms, bool* changed)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = ms < 0 ? -1 : int(std::max<qint64>(0, ms - clock.elapsed()));
        pollfd fds[2] = {{GetVantroPumpHANDLE(), POLLIN, 0}, {w.fd, POLLIN, 0}};
        const int n = ::poll(fds, 2, left);
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
        if (n > 0 && fds[0].revents) {
            int status = 0;
            while (PumpVantro(0, &status) == 2) {
            }
            if (status == 1 || VantroPumpClosing())
                return Wait::Closing;
        }
        if (VantroPumpClosing())
            return Wait::Closing;
        if (n > 0 && fds[1].revents) {
            if (!Drain(w))
                return Wait::Failed;
            *changed = true;
            if (ms < 0)
                return Wait::Done;
        }
        if (ms >= 0 && clock.elapsed() >= ms)
            return Wait::Done;
    }
}

// Per job: the entries counted at or after its last update; none before its
// first scan unless the job brought them.
using Seen = std::vector<std::optional<MonitorSeen>>;
// Per job: the entries its last scan found that the monitor would take.
using Present = std::vector<MonitorSeen>;

// Scans every job. Files a writer holds open, or that came or changed since
// the pause began (`before`), are left for a later pass; the scan keeps the last
// update from passing them, and *unsettled tells whether there are any. Returns
// false on an error (in report).
bool ScanAll(std::vector<MonitorJob>& jobs, Seen& seen, Present& present, const MonitorWorkerSetup& setup,
             const Marks& before, MonitorReport& report, bool* unsettled)
{
    *unsettled = false;
    for (size_t i = 0; i < jobs.size(); ++i) {
        MonitorJob& job = jobs[i];
        const MonitorSeen* seenBefore = seen[i] ? &*seen[i] : nullptr;
        const MonitorMarks* stable = &*before.constFind(job.folder);   // every job's folder is there
        MonitorScanResult r =
            MonitorScanFolder(job.folder, job.wildcard, job.lastUpdate, setup.rule, seenBefore, stable);
        if (!r.ok) {
            report.error = r.error;
            if (!setup.scanAdvice.isEmpty())
                report.advice << setup.scanAdvice;
            return false;
        }
        *unsettled = *unsettled || r.unsettled;
        job.lastUpdate = r.newest;
        seen[i] = std::move(r.seen);
        present[i] = std::move(r.present);
        for (MonitorFind& f : r.files)
            report.items.push_back({.job = int(i), .file = std::move(f)});
    }
    return true;
}

// Per job: the ledger its entries are kept in (closed: none).
using Ledgers = std::vector<MonitorLedgerWriter>;

// Where each job starts: the entries its ledger holds, less those its stored
// point leaves out, read here on the worker's thread; and the ledger it goes
// on in (a new one holding its entries when it names none that reads whole).
Seen StartEntries(const std::vector<MonitorJob>& jobs, Ledgers& ledgers)
{
    Seen seen;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const MonitorJob& job = jobs[i];
        std::optional<MonitorSeen> held;
        seen.push_back(job.seen);
        if (job.ledgerFolder.isEmpty())
            continue;
        if (job.ledger) {
            held = MonitorLedgerRead(job.ledgerFolder, *job.ledger);
            seen.back() = held ? std::optional(MonitorLedgerLeaveOut(*held, job.ledger->unasked)) : std::nullopt;
        }
        if (!job.ledgerReadOnly)
            ledgers[i].Open(job.ledgerFolder, job.ledger, held, seen.back().value_or(MonitorSeen()));
    }
    return seen;
}

// After a pass that found a job's files, its ledger takes every file the job
// counted (the files found among them) and the entries it started the pass
// with that are still there, as a pane's stored point would: the report names
// the ledger's point. Not the ledger's own entries: those a stored point left
// out (files still to be offered) stay out until counted.
void KeepEntries(const std::vector<MonitorJob>& jobs, const Seen& before, const Seen& seen, const Present& present,
                 Ledgers& ledgers, MonitorReport& report)
{
    report.ledgers.resize(jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::vector<MonitorFind> found;
        for (const MonitorReport::Item& item : report.items)
            if (item.job == int(i))
                found.push_back(item.file);
        if (found.empty() || !ledgers[i].IsOpen())
            continue;
        const MonitorRestart kept = MonitorRestartAfter({.seen = before[i]},
                                                        {.lastUpdate = jobs[i].lastUpdate, .seen = seen[i].value_or(MonitorSeen())},
                                                        present[i], found, {});
        report.ledgers[i] = ledgers[i].Write(*kept.seen);
    }
}

MonitorReport Failure(const QString& error)
{
    MonitorReport r;
    r.error = error;
    return r;
}

}   // namespace

void RunMonitorWorker(MonitorWorkerSetup setup, const std::function<void(MonitorReport&&)>& report)
{
    std::vector<MonitorJob>& jobs = setup.jobs;
    Ledgers ledgers(jobs.size());
    Seen seen = StartEntries(jobs, ledgers);
    Present present(jobs.size());
    auto finish = [&](MonitorReport&& r) {
        for (size_t i = 0; i < jobs.size(); ++i) {
            r.lastUpdates.push_back(jobs[i].lastUpdate);
            r.seen.push_back(seen[i].value_or(MonitorSeen()));
            r.present.push_back(present[i]);
        }
        r.ledgers.resize(jobs.size());
        report(std::move(r));
    };
    Watches w;
    w.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.fd < 0) {
        finish(Failure(QStringLiteral("inotify_init1() failed")));
        return;
    }
    for (const QString& folder : MonitorDistinctFolders(jobs)) {
        if (::inotify_add_watch(w.fd, QFile::encodeName(folder).constData(), kWatchMask) < 0) {
            finish(Failure(QStringLiteral("Folder watch failed\nDownload directory[%1]").arg(folder)));
            return;
        }
    }
    bool changed = true;      // the first pass, at start, pauses and compares as every later one
    bool unsettled = false;   // a file left out may settle without an event
    for (;;) {
        if (!changed && !unsettled) {
            const Wait got = WaitFor(w, -1, &changed);
            if (got == Wait::Closing)
                return;
            if (got == Wait::Failed) {
                finish(Failure(QStringLiteral("Folder watch failed")));
                return;
            }
        }
        // The pause lets a writer finish; events during it bring one more pass.
        changed = false;
        const qint64 began = MonitorPassClock();
        const Marks before = MarksOf(MonitorDistinctFolders(jobs));
        const Wait got = WaitFor(w, setup.pauseMs, &changed);
        if (got == Wait::Closing)
            return;
        if (got == Wait::Failed) {
            finish(Failure(QStringLiteral("Folder watch failed")));
            return;
        }
        MonitorReport pass;
        pass.passBegan = began;
        const Seen started = seen;
        const bool ok = ScanAll(jobs, seen, present, setup, before, pass, &unsettled);
        if (ok)
            KeepEntries(jobs, started, seen, present, ledgers, pass);
        finish(std::move(pass));
        if (!ok)
            return;
    }
}

qint64 MonitorPassClock()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void MonitorReport_ThrowError(const MonitorReport& report, const QString& module)
{
    if (report.error.isEmpty())
        return;
    Qelpevent e = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    e.Module_(module).Message(report.error);
    for (const QString& line : report.advice)
        e.Advice(line);
    e.Throw();
}

MonitorRestart MonitorReport_Restart(const MonitorReport& report, int job)
{
    const size_t i = size_t(job);
    return {.lastUpdate = i < report.lastUpdates.size() ? report.lastUpdates[i] : 0.0,
            .seen = i < report.seen.size() ? report.seen[i] : MonitorSeen(),
            .ledger = i < report.ledgers.size() ? report.ledgers[i] : std::nullopt};
}

void MonitorUnasked::Clear()
{
    m_files.clear();
}

MonitorRestart MonitorUnasked::Asking(const MonitorRestart& stored, const MonitorReport& report, size_t index)
{
    const MonitorReport::Item& item = report.items[index];
    std::vector<MonitorFind>& left = m_files[item.job];
    // A file offered anew was rewritten: its older time is no longer there.
    std::erase_if(left, [&](const MonitorFind& f) { return f.path == item.file.path; });
    std::vector<MonitorFind> later = left;
    for (size_t n = index + 1; n < report.items.size(); ++n)
        if (report.items[n].job == item.job)
            later.push_back(report.items[n].file);
    const size_t job = size_t(item.job);
    const MonitorSeen present = job < report.present.size() ? report.present[job] : MonitorSeen();
    return MonitorRestartAfter(stored, MonitorReport_Restart(report, item.job), present, {item.file}, later);
}

void MonitorUnasked::Cancelled(const MonitorReport& report, size_t index)
{
    for (size_t n = index + 1; n < report.items.size(); ++n)
        m_files[report.items[n].job].push_back(report.items[n].file);
}
