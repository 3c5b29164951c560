#pragma once
// The scan of one download folder and the monitors' settings rules: pure
// functions, no threads, no store. Callers own everything passed and returned.
// Dates are DATE values (days, local time); a file whose time cannot be read
// never qualifies and never raises the newest date.
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

// Plain: end-of-day and shorts scans (every entry raises the newest date).
// Merge: a time within half a second of the last update qualifies too, and only
// qualifying files raise the newest date.
enum class MonitorRule { Plain, Merge };

// One monitor job: what to look for in which folder, and the last update the
// scan compares against (the worker advances its own copy).
struct MonitorJob {
    QString wildcard{};
    QString parsingStyle{};
    QString folder{};
    QString marketName{};
    QString marketPath{};
    double lastUpdate = 0;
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
    QSet<QString> seenAtNewest{};    // names seen at exactly `newest` (for the next scan's `seenAtLast`)
};

// Scans folder for files matching wildcard ('*', '?', ignoring case) newer than
// lastUpdate. File times advance in clock ticks of a few milliseconds, so two
// files closed in one tick share a time: with seenAtLast given (a worker's later
// scans), a file at exactly lastUpdate qualifies too unless its name is in
// seenAtLast. Without it (a worker's first scan, after a start or restart from
// the stored date) every file at exactly lastUpdate counts as seen. A file qualifies when it is a regular file (a symbolic link never,
// whatever it points to), its name does not start with '.', its mode lets its
// owner write it, and it is not in skip (names the caller knows are still being
// written: they neither qualify nor raise the newest date). "." and ".." are not
// the folder's content and are left out.
MonitorScanResult MonitorScanFolder(const QString& folder, const QString& wildcard, double lastUpdate,
                                    MonitorRule rule, const QSet<QString>& skip = {},
                                    const QSet<QString>* seenAtLast = nullptr);

// A file time (seconds and nanoseconds since 1970, UTC) as a local DATE; nullopt
// when it cannot be converted.
std::optional<double> MonitorLocalDate(qint64 seconds, long nanoseconds);

// A product store's "DownloadDir" with the login name for "<user>", or, when
// "<user>" does not occur, for "<username>".
QString MonitorDownloadDir(const QString& dir, const QString& user);

// A monitor's settings group as stored; monitor4Updates is empty when the group
// lacks "Monitor4Updates".
struct MonitorGroup {
    std::optional<int> monitor4Updates{};
    QString wildcard{};
    QString parsingStyle{};
    QString downloadDir{};
    double lastUpdate = 0;
};
// A product market gives a job only with the key set non-zero and its wildcard,
// parsing style and folder all filled in.
bool MonitorProductJobWanted(const MonitorGroup& group);
// A personal group switches its monitor on unless the key is present and 0.
bool MonitorPersonalSwitchedOn(const MonitorGroup& group);

// The jobs' distinct folders (exact text) in first-seen order: one watch each.
QStringList MonitorDistinctFolders(const std::vector<MonitorJob>& jobs);
