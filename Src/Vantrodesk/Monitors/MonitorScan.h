#pragma once
// The scan of one download folder and the monitors' settings rules: functions
// without threads or store. Callers own everything passed and returned. The
// scan lists and stats the folder's entries and opens a file it would take
// read-only, to ask whether a writer holds it (a read lease tried and dropped
// at once); it reads nothing from any file.
// Dates are DATE values (days, local time); a file whose time cannot be read
// never qualifies and never raises the newest date. The newest date a scan
// keeps never passes its own clock, whatever the folder's entries are dated.
// Threads: any; the clock shift (MonitorSetClockShift) is the one shared state.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// Plain: end-of-day and shorts scans. Merge: a time within half a second of the
// last update qualifies too (a file at or below it at every scan). In both only
// entries the monitor would take raise the newest date.
enum class MonitorRule { Plain, Merge };

// Entry name -> last-write time (local DATE) of every entry the monitor
// counted that is still there, whatever its date: a scan does not take them
// again at that time. Only they tell a file counted before the clock went back
// from a download since, dated below the clock among older files.
using MonitorSeen = QHash<QString, double>;

// After the clock went back below a last update, how far below that last update
// (days) the newest date a scan keeps may stay when the files it counts do not
// raise it (still at or below the clock).
inline constexpr double kMonitorBackSpan = 1.0;

// The clock the scans read runs `seconds` ahead of the system's (0, the
// default: the system's). Lets a test set the monitors' clock ahead and back,
// as a clock set wrong and then corrected does; file times stay the system's.
void MonitorSetClockShift(qint64 seconds);

// Where a stored point keeps its entries beside the store (MonitorLedger.h).
struct MonitorLedgerRef {
    QString name{};        // the ledger's file name in the store's ledger folder
    qint64 length = 0;     // the bytes of it that hold the point's entries
    MonitorSeen unasked{}; // entries the point leaves out: files still to be offered, at their times
    bool operator==(const MonitorLedgerRef&) const = default;
};

// One monitor job: what to look for in which folder, and the last update the
// scan compares against (the worker advances its own copy). With seen (a start
// from a stored restart point), the first scan takes a file at exactly
// lastUpdate unless it is there; without it every such file counts as seen.
// With ledgerFolder, the worker keeps its entries in a ledger there
// (MonitorLedger.h): it starts from the one `ledger` names (seen is then
// read from it, on the worker's thread), or from a new one holding seen, and
// reports the ledger's point after each pass that found files; ledgerReadOnly
// reads it and writes nothing (the store is another process's to write).
struct MonitorJob {
    QString wildcard{};
    QString parsingStyle{};
    QString folder{};
    QString marketName{};
    QString marketPath{};
    double lastUpdate = 0;
    std::optional<MonitorSeen> seen{};
    QString ledgerFolder{};
    std::optional<MonitorLedgerRef> ledger{};
    bool ledgerReadOnly = false;
};

// A qualifying file: full path, last-write time (local DATE), size in bytes.
struct MonitorFind {
    QString path{};
    double date = 0;
    qint64 size = 0;
};

struct MonitorScanResult {
    bool ok = true;
    QString error{};                   // "[folder] directory access failure" when !ok
    std::vector<MonitorFind> files{};  // in the folder listing's order
    double newest = 0;               // the last update to keep after this scan
    MonitorSeen seen{};              // every entry counted or taken (the next scan's `seen`)
    MonitorSeen present{};           // every entry the monitor would take, whatever its time, settled or not
    // A file that may qualify was left out: its settling may bring no event (a
    // writer's close through another name, or of an O_TMPFILE file), so the
    // caller looks again after a pause.
    bool unsettled = false;
};

// An entry's size and last-write time (nanoseconds since 1970, UTC) as a
// snapshot of its folder found them.
struct MonitorMark {
    qint64 size = -1;
    qint64 timeNs = -1;
    bool operator==(const MonitorMark&) const = default;
};
using MonitorMarks = QHash<QString, MonitorMark>;   // entry name -> mark

// The folder's entries ("." and ".." left out, links not followed) with their
// marks; empty when the folder cannot be read.
MonitorMarks MonitorFolderMarks(const QString& folder);

// Scans folder for files matching wildcard ('*', '?', ignoring case) newer than
// lastUpdate. A file qualifies when it is a regular file (a symbolic link never,
// whatever it points to), its name does not start with '.', its mode lets its
// owner write it (the owner's write bit stands for "not read-only", whoever the
// owner is), and it is not left out. "." and ".." are not the folder's
// content and are left out.
//
// Only an entry that would qualify at some time (a matching, writable, regular
// file not named with a dot) raises the newest date; the others (subfolders, dot
// files, other names, read-only files) never move it, whatever their dates. The
// newest date stays at or below the scan's clock, read before the listing: a
// qualifying file dated ahead is offered, stays among `seen` so it is not
// offered again while it keeps its time, and hides none of the files that land
// after it.
//
// A lastUpdate ahead of the clock means the clock went back (set right after it
// ran ahead, by an hour or by years, or the autumn change replays an hour of
// local time). No date tells then which files below the clock were counted
// before: every qualifying file is new unless seen has it at its time, and an
// entry dated after the clock and before lastUpdate counts as taken (at
// lastUpdate too without seen). So with seen a download since the clock went
// back is offered and nothing counted before; without seen (a date stored
// alone) every file below the clock is offered again rather than lost. The
// newest date then stays at or below both the clock and every file left out;
// when nothing counted raises it, at lastUpdate less kMonitorBackSpan, or the
// clock when that is lower.
//
// Left out, for a later scan: a file that would qualify but that some process
// holds open for writing (a read lease on it is refused), whatever road it came
// by (written in place, renamed, hard-linked, published by linkat, rewritten),
// and, with before given (the folder's marks when the caller's pause began), an
// entry missing from it or of another size or time (it came or changed since).
// A left-out entry neither qualifies nor raises the newest date, and the newest
// date stays at or below the time of every left-out file that would qualify by
// its time, so the scan after it settles still takes it. Where no lease can be
// had (another user's file without CAP_LEASE, a filesystem without leases) or
// the file cannot be opened for reading, only the marks tell: a writer that
// holds such a file open without writing for the whole pause lets it be taken
// unfinished, and its later writes make it new again.
//
// File times advance in clock ticks of a few milliseconds, and the newest date
// may stay below files already taken: with seen given (a worker's later scans,
// the previous result's), an entry at the name and time it has there is not
// taken again, and a file at exactly lastUpdate qualifies unless it is there; a
// file rewritten since (another time) is new. Without it (a worker's first scan,
// after a start or restart from the stored date) every file at exactly
// lastUpdate counts as seen.
MonitorScanResult MonitorScanFolder(const QString& folder, const QString& wildcard, double lastUpdate,
                                    MonitorRule rule, const MonitorSeen* seen = nullptr,
                                    const MonitorMarks* before = nullptr);

// A file time (seconds and nanoseconds since 1970, UTC) as a local DATE; nullopt
// when it cannot be converted.
std::optional<double> MonitorLocalDate(qint64 seconds, long nanoseconds);

// A product store's "DownloadDir" with the login name for "<user>", or, when
// "<user>" does not occur, for "<username>".
QString MonitorDownloadDir(const QString& dir, const QString& user);

// Where a restarted job's scans take up: its last update, and the entries that
// are not to be offered again (none: every file at exactly the last update
// counts as offered, the rule for a date stored alone): held here, or, with
// ledger, kept in the ledger it names beside the store.
struct MonitorRestart {
    double lastUpdate = 0;
    std::optional<MonitorSeen> seen{};
    std::optional<MonitorLedgerRef> ledger{};
};

// A monitor's settings group as stored; monitor4Updates is empty when the group
// lacks "Monitor4Updates", and seen when it lacks the entries stored with the
// last update (seenMark: the last update they were stored with).
struct MonitorGroup {
    std::optional<int> monitor4Updates{};
    QString wildcard{};
    QString parsingStyle{};
    QString downloadDir{};
    double lastUpdate = 0;
    std::optional<MonitorSeen> seen{};
    std::optional<MonitorLedgerRef> ledger{};   // the entries kept beside the store instead of seen
    double seenMark = 0;
};
// Whether a group's "Monitor4Updates" switches its monitor on: a personal
// store's group unless the key is present and 0, a product market's only with
// the key present and non-zero. The runners and the settings dialog both ask this.
enum class MonitorStore { Product, Personal };
bool MonitorSwitchedOn(const MonitorGroup& group, MonitorStore store);
// A product market gives a job only when switched on and its wildcard, parsing
// style and folder are all filled in.
bool MonitorProductJobWanted(const MonitorGroup& group);

// Where a job built from the group starts. The stored entries go with the last
// update they were stored with; the settings dialog keeps whole seconds, so a
// last update within a second of that mark is the mark itself. A last update
// set later keeps them (they only hold files counted by then); one set
// more than a second earlier asks for the files since it again: no entries.
MonitorRestart MonitorGroupRestart(const MonitorGroup& group);

// The restart point a pane stores for a job after offering `asked` files of a
// worker's report (each counts as offered at its time); `unasked` files (the
// report's files a Cancel left, and those of earlier reports) are to be offered
// after a restart. `worker` is the job's point after the pass (its last update
// stays at or below every file it left out and the pass's clock, its entries
// cover every file it counted), `present` the entries the pass found that the
// monitor would take, `stored` the point stored before. The last update is the
// worker's, lowered to the oldest unasked file; the entries are those of the
// worker, of `stored` and the asked files whose files are still present at the
// same time, whatever their dates, less the unasked: an entry of a file gone
// or rewritten since is dropped, however far ahead it is dated. A worker's
// point with a ledger (its entries kept beside the store, the asked files and
// the stored entries still there among them) gives a point naming that ledger,
// leaving out the unasked: the same entries, at a cost of the unasked alone.
MonitorRestart MonitorRestartAfter(const MonitorRestart& stored, const MonitorRestart& worker, const MonitorSeen& present,
                                   const std::vector<MonitorFind>& asked, const std::vector<MonitorFind>& unasked);

// The jobs' distinct folders (exact text) in first-seen order: one watch each.
QStringList MonitorDistinctFolders(const std::vector<MonitorJob>& jobs);
