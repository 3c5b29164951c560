#include "MonitorScan.h"
#include "DovraField.h"
#include "DovrauiDate.h"
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

std::optional<double> MonitorLocalDate(qint64 seconds, long nanoseconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    SYSTEMTIME st{};
    st.wYear = uint16_t(local.tm_year + 1900);
    st.wMonth = uint16_t(local.tm_mon + 1);
    st.wDay = uint16_t(local.tm_mday);
    st.wHour = uint16_t(local.tm_hour);
    st.wMinute = uint16_t(local.tm_min);
    st.wSecond = uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec);   // a leap second
    st.wMilliseconds = uint16_t(nanoseconds / 1000000);
    DATE date = 0;
    if (!SystemTimeToVariantTime(&st, &date))
        return std::nullopt;
    return date;
}

namespace {

MonitorMark MarkOf(const struct stat& st)
{
    return {.size = qint64(st.st_size), .timeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Whether the entry (listed as st) must wait: some process holds it open for
// writing (a read lease is refused then), or it is no longer that entry. False
// when no lease can be had (another user's file without CAP_LEASE, a
// filesystem without leases) or the file cannot be opened for reading: only
// the marks tell then.
bool HeldForWriting(int dirFd, const char* name, const struct stat& st)
{
    // Non-blocking: an open that would break another's lease fails at once.
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno != EACCES && errno != EPERM;
    struct stat now {};
    bool held = true;
    if (::fstat(fd, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
        // A writer opening the file in the instant the lease stands breaks it with
        // the lease signal: SIGURG, ignored by default, instead of SIGIO, which ends
        // the program. The writer waits only until the lease is dropped.
        if (::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            held = false;
        } else {
            held = errno == EAGAIN;
        }
    }
    ::close(fd);
    return held;
}

std::atomic<qint64> g_clockShift{0};   // seconds (MonitorSetClockShift)

// The clock as a local DATE, as file times are read. CLOCK_REALTIME_COARSE is the tick
// the kernel stamps file times with, up to a tick behind CLOCK_REALTIME.
std::optional<double> ClockDate(clockid_t clockId = CLOCK_REALTIME)
{
    timespec now {};
    if (::clock_gettime(clockId, &now) != 0)
        return std::nullopt;
    return MonitorLocalDate(now.tv_sec + g_clockShift.load(std::memory_order_relaxed), now.tv_nsec);
}

}   // namespace

void MonitorSetClockShift(qint64 seconds)
{
    g_clockShift.store(seconds, std::memory_order_relaxed);
}

MonitorMarks MonitorFolderMarks(const QString& folder)
{
    MonitorMarks marks;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return marks;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        struct stat st {};
        if (raw != "." && raw != ".." && ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            marks.insert(QFile::decodeName(raw), MarkOf(st));
    }
    ::closedir(dir);
    return marks;
}

MonitorScanResult MonitorScanFolder(const QString& folder, const QString& wildcard, double lastUpdate,
                                    MonitorRule rule, const MonitorSeen* seen, const MonitorMarks* before)
{
    MonitorScanResult result;
    result.newest = lastUpdate;
    // The scan's clock, read before the listing: every time it takes from the
    // folder stays at or below it, so an entry dated ahead (a file unpacked with
    // its stored times, a copy from a machine whose clock is ahead) hides nothing
    // that lands after it.
    const double clock = ClockDate().value_or(lastUpdate);
    // A file that lands after this scan is stamped at or after the kernel's coarse tick
    // read now, which may lie below `clock`: the newest date kept stays at or below that
    // tick, or such a download would be dated below it and never asked about.
    const double stamped = std::min(clock, ClockDate(CLOCK_REALTIME_COARSE).value_or(clock));
    // A last update ahead of the clock: the clock went back (set right after it
    // ran ahead, or the autumn change replaying an hour of local time), by how
    // much no scan can tell. A download since the change is dated below the
    // clock, among files counted long before: only the entries tell them apart,
    // so every file they lack is asked about again, whatever its date. An entry
    // dated after the clock and before the last update was written before the
    // change, and without entries counts as taken.
    const double given = lastUpdate;
    const bool wentBack = lastUpdate > clock;
    if (wentBack)
        lastUpdate = std::min(clock, lastUpdate - kMonitorBackSpan);
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        result.ok = false;
        result.error = QStringLiteral("[%1] directory access failure").arg(folder);
        return result;
    }
    const int dirFd = ::dirfd(dir);
    double counted = lastUpdate;                   // the newest date the counted entries give
    std::optional<double> waiting;                 // the oldest left-out file that may qualify later
    std::vector<std::pair<QString, double>> marks;  // entries counted, or taken before and left out now
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(raw);
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // gone since the listing
        const std::optional<double> t = MonitorLocalDate(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (!t)
            continue;
        // The owner's write bit stands for "not read-only", whoever owns the file:
        // what this process may do to it says nothing (root may write everything,
        // another user nothing of a finished 0644 download).
        const bool writable = (st.st_mode & S_IWUSR) != 0;
        // What the monitor would take at some time; nothing else moves its last update.
        const bool takes =
            S_ISREG(st.st_mode) && !name.startsWith(u'.') && writable && Dovra_Wildcard(wildcard, name);
        if (!takes)
            continue;
        result.present.insert(name, *t);
        // With entries, a file at exactly the given last update is taken only by
        // its own: one a Cancel left unasked has none and holds the last update down.
        const bool taken = (seen && seen->contains(name) && seen->value(name) == *t)
                           || (wentBack && *t > clock && (*t < given || (*t == given && !seen)));
        const bool unseen = (*t > lastUpdate || (*t == lastUpdate && seen)) && !taken;
        // Merge takes a file at (or just below) the last update again each time.
        const bool newer = wentBack                    ? !taken
                           : rule == MonitorRule::Merge ? *t > lastUpdate - HALF_SECOND && !(taken && *t > lastUpdate)
                                                        : unseen;
        const bool leftOut = (before && before->value(name) != MarkOf(st)) || (newer && HeldForWriting(dirFd, entry->d_name, st));
        if (leftOut) {
            if (newer) {
                waiting = std::min(waiting.value_or(*t), *t);
                result.unsettled = true;
            } else if (taken) {
                marks.emplace_back(name, *t);
            }
            continue;
        }
        if (newer)
            result.files.push_back({.path = folder + u'/' + name, .date = *t, .size = qint64(st.st_size)});
        counted = std::max(counted, *t);
        marks.emplace_back(name, *t);
    }
    ::closedir(dir);
    // A file left out after the clock went back may be dated below the lowered
    // bar: the newest date stays at or below it all the same.
    double newest = counted;
    if (waiting)
        newest = wentBack ? std::min(counted, *waiting) : std::max(lastUpdate, std::min(counted, *waiting));
    result.newest = std::min(newest, stamped);
    for (const auto& [name, t] : marks)
        result.seen.insert(name, t);
    return result;
}

MonitorRestart MonitorGroupRestart(const MonitorGroup& group)
{
    constexpr double kSecond = 1.0 / 86400.0;
    if ((!group.seen && !group.ledger) || group.lastUpdate < group.seenMark - kSecond)
        return {.lastUpdate = group.lastUpdate};
    if (group.lastUpdate <= group.seenMark + kSecond)
        return {.lastUpdate = group.seenMark, .seen = group.seen, .ledger = group.ledger};
    return {.lastUpdate = group.lastUpdate, .seen = group.seen, .ledger = group.ledger};
}

namespace {

QString EntryName(const MonitorFind& file)
{
    return file.path.mid(file.path.lastIndexOf(u'/') + 1);
}

}   // namespace

MonitorRestart MonitorRestartAfter(const MonitorRestart& stored, const MonitorRestart& worker, const MonitorSeen& present,
                                   const std::vector<MonitorFind>& asked, const std::vector<MonitorFind>& unasked)
{
    MonitorRestart next{.lastUpdate = worker.lastUpdate};
    for (const MonitorFind& f : unasked)
        next.lastUpdate = std::min(next.lastUpdate, f.date);
    if (worker.ledger) {
        // The worker's ledger took every file it counted and the stored entries
        // still there: the point names it and leaves out the unasked.
        next.ledger = MonitorLedgerRef{.name = worker.ledger->name, .length = worker.ledger->length};
        for (const MonitorFind& f : unasked)
            next.ledger->unasked.insert(EntryName(f), f.date);
        return next;
    }
    next.seen.emplace();
    MonitorSeen& seen = *next.seen;
    // Only a file still there at the time it was counted needs its entry: one
    // gone or rewritten since is no longer what the entry names.
    auto keep = [&](const QString& name, double t) {
        if (!seen.contains(name) && present.value(name, -1) == t)
            seen.insert(name, t);
    };
    if (worker.seen)
        for (auto it = worker.seen->cbegin(); it != worker.seen->cend(); ++it)
            keep(it.key(), it.value());
    if (stored.seen)
        for (auto it = stored.seen->cbegin(); it != stored.seen->cend(); ++it)
            keep(it.key(), it.value());
    for (const MonitorFind& f : asked)
        keep(EntryName(f), f.date);
    for (const MonitorFind& f : unasked)
        if (seen.value(EntryName(f), -1) == f.date)
            seen.remove(EntryName(f));
    return next;
}

QString MonitorDownloadDir(const QString& dir, const QString& user)
{
    QString out = dir;
    if (out.contains(QStringLiteral("<user>")))
        return out.replace(QStringLiteral("<user>"), user);
    return out.replace(QStringLiteral("<username>"), user);
}

bool MonitorProductJobWanted(const MonitorGroup& group)
{
    return MonitorSwitchedOn(group, MonitorStore::Product) && !group.wildcard.isEmpty() && !group.parsingStyle.isEmpty()
           && !group.downloadDir.isEmpty();
}

bool MonitorSwitchedOn(const MonitorGroup& group, MonitorStore store)
{
    return group.monitor4Updates.value_or(store == MonitorStore::Personal ? 1 : 0) != 0;
}

QStringList MonitorDistinctFolders(const std::vector<MonitorJob>& jobs)
{
    QStringList folders;
    for (const MonitorJob& job : jobs)
        if (!folders.contains(job.folder))
            folders.append(job.folder);
    return folders;
}
