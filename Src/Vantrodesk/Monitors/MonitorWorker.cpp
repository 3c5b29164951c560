#include "MonitorWorker.h"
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
#include <unistd.h>

namespace {

constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ATTRIB | IN_ONLYDIR;

struct Watches {
    int fd = -1;
    QHash<int, QString> folderOf;              // watch descriptor -> folder
    QHash<QString, QSet<QString>> writing;     // folder -> names created, not yet closed
    ~Watches()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads the queued events; false when the descriptor failed.
bool Drain(Watches& w)
{
    alignas(inotify_event) char buf[8192];
    for (;;) {
        const ssize_t n = ::read(w.fd, buf, sizeof buf);
        if (n < 0)
            return errno == EAGAIN || errno == EINTR;
        if (n == 0)
            return true;
        for (ssize_t at = 0; at < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
            at += ssize_t(sizeof(inotify_event) + ev->len);
            if (ev->len == 0 || (ev->mask & IN_ISDIR))
                continue;
            const QString folder = w.folderOf.value(ev->wd);
            const QString name = QFile::decodeName(ev->name);
            if (ev->mask & IN_CREATE)
                w.writing[folder].insert(name);
            if (ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
                w.writing[folder].remove(name);
        }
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

// Per job: the entries counted at or after its last update; none before its first scan.
using Seen = std::vector<std::optional<QHash<QString, double>>>;

// Scans every job. Files still being written, or that came or changed since
// `before` (when the pause began), are left for the pass their close or arrival
// brings; the scan keeps the last update from passing them. Returns false on an
// error (in report).
bool ScanAll(std::vector<MonitorJob>& jobs, Seen& seen, const MonitorWorkerSetup& setup, const Watches& w,
             const Marks* before, MonitorReport& report)
{
    for (size_t i = 0; i < jobs.size(); ++i) {
        MonitorJob& job = jobs[i];
        const QHash<QString, double>* seenBefore = seen[i] ? &*seen[i] : nullptr;
        const MonitorMarks* stable = before ? &*before->constFind(job.folder) : nullptr;   // every job's folder is there
        MonitorScanResult r = MonitorScanFolder(job.folder, job.wildcard, job.lastUpdate, setup.rule,
                                                w.writing.value(job.folder), seenBefore, stable);
        if (!r.ok) {
            report.error = r.error;
            if (!setup.scanAdvice.isEmpty())
                report.advice << setup.scanAdvice;
            return false;
        }
        job.lastUpdate = r.newest;
        seen[i] = std::move(r.seen);
        for (MonitorFind& f : r.files)
            report.items.push_back({.job = int(i), .file = std::move(f)});
    }
    return true;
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
    Seen seen(jobs.size());
    auto finish = [&](MonitorReport&& r) {
        for (const MonitorJob& job : jobs)
            r.lastUpdates.push_back(job.lastUpdate);
        if (!r.items.empty() || !r.error.isEmpty())
            report(std::move(r));
    };
    Watches w;
    w.fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w.fd < 0) {
        finish(Failure(QStringLiteral("inotify_init1() failed")));
        return;
    }
    for (const QString& folder : MonitorDistinctFolders(jobs)) {
        const int wd = ::inotify_add_watch(w.fd, QFile::encodeName(folder).constData(), kWatchMask);
        if (wd < 0) {
            finish(Failure(QStringLiteral("Folder watch failed\nDownload directory[%1]").arg(folder)));
            return;
        }
        w.folderOf.insert(wd, folder);
    }
    {
        MonitorReport first;
        const bool ok = ScanAll(jobs, seen, setup, w, nullptr, first);
        finish(std::move(first));
        if (!ok)
            return;
    }
    bool changed = false;
    for (;;) {
        if (!changed) {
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
        const Marks before = MarksOf(MonitorDistinctFolders(jobs));
        const Wait got = WaitFor(w, setup.pauseMs, &changed);
        if (got == Wait::Closing)
            return;
        if (got == Wait::Failed) {
            finish(Failure(QStringLiteral("Folder watch failed")));
            return;
        }
        MonitorReport pass;
        const bool ok = ScanAll(jobs, seen, setup, w, &before, pass);
        finish(std::move(pass));
        if (!ok)
            return;
    }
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
