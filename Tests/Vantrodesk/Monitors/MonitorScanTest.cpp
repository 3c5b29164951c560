// The folder scan over real files with set modification times, and the
// monitors' settings rules.
#include "MonitorScan.h"
#include "MonitorSettings.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

namespace {

// 2026-01-10 12:00:00 UTC, as seconds since 1970 and as a DATE worked out by hand:
// 1970-01-01 is day 25569; 2026-01-10 is 20463 days later; noon adds 0.5.
constexpr qint64 kBaseSeconds = 20463LL * 86400 + 43200;
constexpr double kBaseDate = 25569.0 + 20463.0 + 0.5;
constexpr double kMsDays = 1.0 / 86400000.0;

enum class Kind { File, ReadOnly, Link, Folder };

struct Entry {
    const char* name;
    Kind kind = Kind::File;
    qint64 offsetMs = 0;   // its modification time against the last update
};

struct ScanCase {
    const char* title;
    MonitorRule rule = MonitorRule::Plain;
    std::vector<Entry> entries;
    std::vector<const char*> offered;
    qint64 newestOffsetMs = 0;
};

void SetTime(const QString& path, qint64 offsetMs)
{
    const qint64 ms = kBaseSeconds * 1000 + offsetMs;
    const timespec times[2] = {{time_t(ms / 1000), long(ms % 1000) * 1000000},
                               {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0) << path.toStdString();
}

void Make(const QString& folder, const QString& outside, const Entry& e)
{
    const QString path = folder + '/' + e.name;
    switch (e.kind) {
    case Kind::File:
    case Kind::ReadOnly: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1,2,3\n");
        f.close();
        if (e.kind == Kind::ReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        }
        break;
    }
    case Kind::Link: {
        // Points at a newer matching file outside the folder.
        const QString target = outside + '/' + e.name;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        SetTime(target, e.offsetMs + 3600000);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    case Kind::Folder:
        ASSERT_TRUE(QDir(folder).mkdir(e.name));
        break;
    }
    SetTime(path, e.offsetMs);
}

class MonitorScanTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
};

TEST_F(MonitorScanTable, WhichFilesQualifyAndTheNewestDate)
{
    const std::vector<ScanCase> cases = {
        {.title = "matching and newer", .entries = {{"a.txt", Kind::File, 60000}}, .offered = {"a.txt"}, .newestOffsetMs = 60000},
        {.title = "older and equal never", .entries = {{"a.txt", Kind::File, -60000}, {"b.txt", Kind::File, 0}}, .offered = {}, .newestOffsetMs = 0},
        {.title = "a newer non-matching file leaves the bar",
         .entries = {{"a.txt", Kind::File, 1000}, {"b.csv", Kind::File, 7200000}},
         .offered = {"a.txt"},
         .newestOffsetMs = 1000},
        {.title = "dot-named is left and leaves the bar", .entries = {{".a.txt", Kind::File, 5000}}, .offered = {}, .newestOffsetMs = 0},
        {.title = "read-only is left and leaves the bar", .entries = {{"a.txt", Kind::ReadOnly, 5000}}, .offered = {}, .newestOffsetMs = 0},
        {.title = "a link to a matching file is left and leaves the bar", .entries = {{"a.txt", Kind::Link, 5000}}, .offered = {}, .newestOffsetMs = 0},
        {.title = "a folder of a matching name is left and leaves the bar", .entries = {{"d.txt", Kind::Folder, 5000}}, .offered = {}, .newestOffsetMs = 0},
        {.title = "wildcard ignores case", .entries = {{"EOD.TXT", Kind::File, 1}}, .offered = {"EOD.TXT"}, .newestOffsetMs = 1},
        {.title = "merge takes a time within half a second",
         .rule = MonitorRule::Merge,
         .entries = {{"same.txt", Kind::File, 0}, {"near.txt", Kind::File, -400}, {"far.txt", Kind::File, -600}},
         .offered = {"same.txt", "near.txt"},
         .newestOffsetMs = 0},
        {.title = "merge: only qualifying files raise the bar",
         .rule = MonitorRule::Merge,
         .entries = {{"a.txt", Kind::File, -300}, {"b.csv", Kind::File, 7200000}, {".c.txt", Kind::File, 7200000}},
         .offered = {"a.txt"},
         .newestOffsetMs = 0},
        {.title = "merge: newer qualifying file raises the bar",
         .rule = MonitorRule::Merge,
         .entries = {{"a.txt", Kind::File, 1500}},
         .offered = {"a.txt"},
         .newestOffsetMs = 1500},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir, outside;
        ASSERT_TRUE(dir.isValid() && outside.isValid());
        for (const Entry& e : c.entries)
            Make(dir.path(), outside.path(), e);
        const MonitorScanResult r = MonitorScanFolder(dir.path(), "*.txt", kBaseDate, c.rule);
        ASSERT_TRUE(r.ok);
        QStringList got, want;
        for (const MonitorFind& f : r.files) {
            got << f.path;
            EXPECT_EQ(f.size, QFileInfo(f.path).size());
        }
        for (const char* name : c.offered)
            want << dir.path() + '/' + name;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        EXPECT_NEAR(r.newest, kBaseDate + c.newestOffsetMs * kMsDays, 0.5 * kMsDays);
        for (const MonitorFind& f : r.files) {
            const Entry* e = nullptr;
            for (const Entry& x : c.entries)
                if (dir.path() + '/' + x.name == f.path)
                    e = &x;
            ASSERT_NE(e, nullptr);
            EXPECT_NEAR(f.date, kBaseDate + e->offsetMs * kMsDays, 0.5 * kMsDays);
        }
    }
}

// The real clock as a local DATE worked out by hand (the tests run in UTC):
// 1970-01-01 is day 25569. CLOCK_REALTIME_COARSE: the tick file times are stamped with.
double ClockNow(clockid_t clockId = CLOCK_REALTIME)
{
    timespec now {};
    ::clock_gettime(clockId, &now);
    return 25569.0 + (double(now.tv_sec) + now.tv_nsec / 1e9) / 86400.0;
}

// Waits (5 s at most) until the local clock, as a scan reads file times, has passed
// `date`, so that a file written then is dated after a pass that stored `date`: the
// coarse tick, which file times are stamped with.
bool LocalClockPasses(double date)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        const std::optional<double> local = MonitorLocalDate(now.tv_sec, now.tv_nsec);
        if (local && *local > date)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SetSecondsFromNow(const QString& path, qint64 seconds)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec at{now.tv_sec + seconds, 0};
    const timespec times[2] = {at, at};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0) << path.toStdString();
}

// One entry of the folder dated a year past the real clock, beside a download
// of a minute ago, against a last update an hour ago (or one stored a year
// ahead). The newest date never passes the scan's clock and only an entry the
// monitor takes raises it; a file that lands after the scan is offered by the
// next one, and a matching file dated ahead is offered once.
TEST_F(MonitorScanTable, EntriesDatedAheadOfTheClock)
{
    constexpr qint64 kYear = 365LL * 86400;
    struct AheadCase {
        const char* title;
        Entry ahead;           // its offset is not used: it is dated a year ahead
        bool lastUpdateAhead;  // the last update stored a year ahead (by an older version)
        std::vector<const char*> first;
        bool newestIsTheDownload;   // else the scan's clock
    };
    const AheadCase cases[] = {
        {"a file of another name", {"notes.dat", Kind::File}, false, {"eod1.txt"}, true},
        {"a subfolder of a matching name", {"unpacked.txt", Kind::Folder}, false, {"eod1.txt"}, true},
        {"a dot file", {".eod9.txt", Kind::File}, false, {"eod1.txt"}, true},
        {"a read-only matching file", {"eod9.txt", Kind::ReadOnly}, false, {"eod1.txt"}, true},
        {"a matching file: offered once", {"eod9.txt", Kind::File}, false, {"eod1.txt", "eod9.txt"}, false},
        {"a last update stored a year ahead, alone: the download below the clock asked for again",
         {"notes.dat", Kind::File}, true, {"eod1.txt"}, false},
    };
    for (const AheadCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Make(dir.path(), dir.path(), {"eod1.txt", Kind::File, 0});
        SetSecondsFromNow(dir.path() + "/eod1.txt", -60);
        Make(dir.path(), dir.path(), c.ahead);
        SetSecondsFromNow(dir.path() + '/' + c.ahead.name, kYear);
        const double download = *MonitorLocalDate(QFileInfo(dir.path() + "/eod1.txt").lastModified().toSecsSinceEpoch(), 0);
        const double lastUpdate = c.lastUpdateAhead ? ClockNow() + 365.0 : ClockNow() - 1.0 / 24;

        const double before = ClockNow(CLOCK_REALTIME_COARSE);   // the scan keeps its tick
        const MonitorScanResult first = MonitorScanFolder(dir.path(), "*.txt", lastUpdate, MonitorRule::Plain);
        const double after = ClockNow();
        ASSERT_TRUE(first.ok);
        QStringList got;
        for (const MonitorFind& f : first.files)
            got << QFileInfo(f.path).fileName();
        got.sort();
        QStringList want;
        for (const char* name : c.first)
            want << name;
        EXPECT_EQ(got, want);
        if (c.newestIsTheDownload) {
            EXPECT_NEAR(first.newest, download, 0.5 * kMsDays);
        } else {
            EXPECT_GE(first.newest, before - 1 * kMsDays);
            EXPECT_LE(first.newest, after + 1 * kMsDays);
        }

        // A download after the scan: offered by the next one, and nothing else.
        ASSERT_TRUE(LocalClockPasses(first.newest)) << "the clock did not pass the stored point";
        Make(dir.path(), dir.path(), {"eod2.txt", Kind::File, 0});
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path() + "/eod2.txt").constData(), nullptr, 0), 0);
        const MonitorScanResult second =
            MonitorScanFolder(dir.path(), "*.txt", first.newest, MonitorRule::Plain, &first.seen);
        ASSERT_TRUE(second.ok);
        got.clear();
        for (const MonitorFind& f : second.files)
            got << QFileInfo(f.path).fileName();
        EXPECT_EQ(got, QStringList{"eod2.txt"});
        EXPECT_LE(second.newest, ClockNow() + 1 * kMsDays);
    }
}

// A time zone one hour east of UTC whose summer time (two hours east) ended
// `agoSeconds` ago: the autumn change, just past.
QByteArray SummerTimeEndedAgo(qint64 agoSeconds)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t endsInSummerTime = time_t(now.tv_sec - agoSeconds + 7200);
    struct tm at {};
    gmtime_r(&endsInSummerTime, &at);
    return QByteArrayLiteral("XST-1XDT,0/0,") + QByteArray::number(at.tm_yday) + '/' + QByteArray::number(at.tm_hour)
           + ':' + QByteArray::number(at.tm_min) + ':' + QByteArray::number(at.tm_sec);
}

// The clock went back below the stored last update: set right after it ran
// ahead (a.txt and b.txt were offered while it read hours, days or a year
// ahead), or the autumn change replays an hour of local time (e1 and e2 were
// offered in the hour before it). The scan after it offers nothing counted
// before and what landed since (c.txt, e3), though dated below the clock; what
// it cannot tell from a download since (a file below the clock missing from
// the entries: none kept, or only those of a day an older version kept) it
// offers again. The pass after that offers nothing, and a download after it is
// offered.
TEST_F(MonitorScanTable, TheClockGoneBackOffersNothingCountedBefore)
{
    struct File {
        const char* name;
        qint64 seconds;   // its last-write time from the real clock on
    };
    struct BackCase {
        const char* title;
        bool autumn;      // else the clock set right
        std::vector<File> files;
        const char* lastUpdate;   // the file whose time the pass before kept
        std::optional<std::vector<const char*>> seen;   // the entries it kept (none: a date stored alone)
        std::vector<const char*> offered;
    };
    // old.txt and e0 were counted long before, below the clock: only entries
    // reaching below the last update (as kept now) tell them from a download.
    const std::vector<File> ranAhead = {{"a.txt", 3600}, {"b.txt", 5400}, {"c.txt", -10}};
    // Offered while the clock ran `ahead` seconds ahead, and old.txt before.
    auto ranAheadBy = [](qint64 ahead) {
        return std::vector<File>{{"old.txt", -3 * 3600}, {"a.txt", ahead - 1800}, {"b.txt", ahead - 900}, {"c.txt", -10}};
    };
    constexpr qint64 kHours25 = 25 * 3600, kDays7 = 7 * 86400, kYear = 365 * 86400;
    const std::vector<const char*> everyEntry = {"old.txt", "a.txt", "b.txt"};
    const std::vector<File> autumn = {{"e1.txt", -40 * 60}, {"e2.txt", -20 * 60}, {"e3.txt", -5 * 60}};
    std::vector<File> ranAheadOld = ranAhead, autumnOld = autumn;
    ranAheadOld.push_back({"old.txt", -3 * 3600});
    autumnOld.push_back({"e0.txt", -90 * 60});
    const BackCase cases[] = {
        {"clock set right, every entry kept", false, ranAheadOld, "b.txt",
         std::vector<const char*>{"old.txt", "a.txt", "b.txt"}, {"c.txt"}},
        {"clock set right, the entries older versions kept", false, ranAhead, "b.txt", std::vector<const char*>{"b.txt"},
         {"c.txt"}},
        {"clock set right, a last update stored alone: what landed since is asked for", false, ranAhead, "b.txt",
         std::nullopt, {"c.txt"}},
        {"clock set right after an hour ahead, a last update stored alone: the older file is asked for again", false,
         ranAheadBy(3600), "b.txt", std::nullopt, {"c.txt", "old.txt"}},
        {"clock set right after 25 hours ahead, every entry kept", false, ranAheadBy(kHours25), "b.txt", everyEntry,
         {"c.txt"}},
        {"clock set right after 7 days ahead, every entry kept", false, ranAheadBy(kDays7), "b.txt", everyEntry, {"c.txt"}},
        {"clock set right after a year ahead, every entry kept", false, ranAheadBy(kYear), "b.txt", everyEntry, {"c.txt"}},
        {"clock set right after 7 days ahead, the entries of a day an older version kept: the older file asked again",
         false, ranAheadBy(kDays7), "b.txt", std::vector<const char*>{"a.txt", "b.txt"}, {"c.txt", "old.txt"}},
        {"clock set right after 25 hours ahead, a last update stored alone", false, ranAheadBy(kHours25), "b.txt",
         std::nullopt, {"c.txt", "old.txt"}},
        {"clock set right after a year ahead, a last update stored alone", false, ranAheadBy(kYear), "b.txt",
         std::nullopt, {"c.txt", "old.txt"}},
        {"autumn change, every entry kept", true, autumnOld, "e2.txt",
         std::vector<const char*>{"e0.txt", "e1.txt", "e2.txt"}, {"e3.txt"}},
        {"autumn change, the entries older versions kept", true, autumn, "e2.txt", std::vector<const char*>{"e2.txt"},
         {"e3.txt"}},
    };
    auto names = [](const MonitorScanResult& r) {
        QStringList out;
        for (const MonitorFind& f : r.files)
            out << QFileInfo(f.path).fileName();
        out.sort();
        return out.join(", ").toStdString();
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.title);
        ::setenv("TZ", c.autumn ? SummerTimeEndedAgo(10 * 60).constData() : "UTC", 1);
        ::tzset();
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QHash<QString, double> dates;   // as a scan reads them
        for (const File& f : c.files) {
            Make(dir.path(), dir.path(), {f.name, Kind::File, 0});
            SetSecondsFromNow(dir.path() + '/' + f.name, f.seconds);
            dates.insert(f.name, *MonitorLocalDate(QFileInfo(dir.path() + '/' + f.name).lastModified().toSecsSinceEpoch(), 0));
        }
        MonitorSeen stored;
        if (c.seen)
            for (const char* name : *c.seen)
                stored.insert(name, dates.value(name));
        const double lastUpdate = dates.value(c.lastUpdate);
        const double before = ClockNow() + (c.autumn ? 1.0 / 24 : 0.0);   // the local clock, an hour east
        ASSERT_GT(lastUpdate, before) << "the last update lies ahead of the clock";

        const MonitorScanResult first =
            MonitorScanFolder(dir.path(), "*.txt", lastUpdate, MonitorRule::Plain, c.seen ? &stored : nullptr);
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(names(first), QStringList(c.offered.begin(), c.offered.end()).join(", ").toStdString());
        EXPECT_LE(first.newest, ClockNow() + (c.autumn ? 1.0 / 24 : 0.0) + 1 * kMsDays);

        const MonitorScanResult second = MonitorScanFolder(dir.path(), "*.txt", first.newest, MonitorRule::Plain, &first.seen);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(names(second), "");

        // A download landing at once, stamped as the kernel stamps files: by its coarse
        // tick, which may lie below the clock the scan read.
        Make(dir.path(), dir.path(), {"z.txt", Kind::File, 0});
        timespec tick[2] {};
        ASSERT_EQ(::clock_gettime(CLOCK_REALTIME_COARSE, &tick[0]), 0);
        tick[1] = tick[0];
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.path() + "/z.txt").constData(), tick, 0), 0);
        const MonitorScanResult third = MonitorScanFolder(dir.path(), "*.txt", second.newest, MonitorRule::Plain, &second.seen);
        ASSERT_TRUE(third.ok);
        EXPECT_EQ(names(third), "z.txt");
    }
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

// Opens the named files for writing, as a writer that has not finished them
// holds them, and closes them when it goes.
class Writers
{
public:
    Writers(const QString& folder, const std::vector<const char*>& names)
    {
        for (const char* name : names) {
            m_fds.push_back(::open(QFile::encodeName(folder + '/' + name).constData(), O_WRONLY | O_CLOEXEC));
            EXPECT_GE(m_fds.back(), 0) << name;
        }
    }
    ~Writers()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    Writers(const Writers&) = delete;
    Writers& operator=(const Writers&) = delete;

private:
    std::vector<int> m_fds;
};

// Files open for writing neither qualify nor raise the bar, by whatever road
// they came (a hard link of a file written elsewhere shares its writer); a file
// only open for reading is taken.
TEST_F(MonitorScanTable, FilesHeldOpenForWritingNeitherQualifyNorRaiseTheBar)
{
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(dir.isValid() && elsewhere.isValid());
    Make(dir.path(), dir.path(), {"busy.txt", Kind::File, 9000});
    Make(elsewhere.path(), elsewhere.path(), {"linked.txt", Kind::File, 8000});
    ASSERT_EQ(::link(QFile::encodeName(elsewhere.path() + "/linked.txt").constData(),
                     QFile::encodeName(dir.path() + "/linked.txt").constData()),
              0);
    Make(dir.path(), dir.path(), {"read.txt", Kind::File, 2000});
    Make(dir.path(), dir.path(), {"done.txt", Kind::File, 1000});
    const Writers writers(dir.path(), {"busy.txt"});
    const Writers elsewhereWriters(elsewhere.path(), {"linked.txt"});
    QFile reader(dir.path() + "/read.txt");
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    const MonitorScanResult r = MonitorScanFolder(dir.path(), "*", kBaseDate, MonitorRule::Plain);
    QStringList got;
    for (const MonitorFind& f : r.files)
        got << QFileInfo(f.path).fileName();
    got.sort();
    EXPECT_EQ(got.join(", ").toStdString(), "done.txt, read.txt");
    EXPECT_NEAR(r.newest, kBaseDate + 2000 * kMsDays, 0.5 * kMsDays);
    EXPECT_TRUE(r.unsettled);
}

// A file left out of a scan (still being written, grown or come since the
// caller's pause began) keeps the newest date at or below its own time, so the
// scan after it settles takes it; what the first scan took is not taken again.
TEST_F(MonitorScanTable, ALeftOutFileIsTakenOnceItSettles)
{
    struct SettleCase {
        const char* title;
        MonitorRule rule = MonitorRule::Plain;
        std::vector<Entry> entries;
        std::vector<const char*> held{};   // open for writing at the first scan
        std::vector<const char*> grown{};  // another size when the pause began
        std::vector<const char*> touched{};  // another time when the pause began
        std::vector<const char*> came{};   // not there when the pause began
        std::vector<Entry> seen{};         // taken before the first scan, at these times
        std::vector<const char*> first;
        qint64 firstNewestMs;
        std::vector<const char*> second;
        qint64 secondNewestMs;
    };
    const std::vector<SettleCase> cases = {
        {.title = "grew and came during the pause",
         .entries = {{"done.txt", Kind::File, 500}, {"grown.txt", Kind::File, 1000}, {"late.txt", Kind::File, 3000}},
         .grown = {"grown.txt"},
         .came = {"late.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 500,
         .second = {"grown.txt", "late.txt"},
         .secondNewestMs = 3000},
        {.title = "still written while a later file closed",
         .entries = {{"busy.txt", Kind::File, 1000}, {"done.txt", Kind::File, 3000}},
         .held = {"busy.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 1000,
         .second = {"busy.txt"},
         .secondNewestMs = 3000},
        {.title = "touched during the pause",
         .entries = {{"done.txt", Kind::File, 500}, {"touched.txt", Kind::File, 3000}},
         .touched = {"touched.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 500,
         .second = {"touched.txt"},
         .secondNewestMs = 3000},
        {.title = "left out in the tick of the last update",
         .entries = {{"held.txt", Kind::File, 0}, {"done.txt", Kind::File, 2000}},
         .came = {"held.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 0,
         .second = {"held.txt"},
         .secondNewestMs = 2000},
        {.title = "only a file that could qualify holds the date",
         .entries = {{"other.csv", Kind::File, 1000}, {".hidden.txt", Kind::File, 1000}, {"done.txt", Kind::File, 3000}},
         .came = {"other.csv", ".hidden.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 3000,
         .second = {},
         .secondNewestMs = 3000},
        {.title = "merge: held below a later file taken once",
         .rule = MonitorRule::Merge,
         .entries = {{"busy.txt", Kind::File, 1000}, {"done.txt", Kind::File, 3000}},
         .held = {"busy.txt"},
         .first = {"done.txt"},
         .firstNewestMs = 1000,
         .second = {"busy.txt"},
         .secondNewestMs = 3000},
        {.title = "a file rewritten since is new",
         .entries = {{"same.txt", Kind::File, 1000}, {"again.txt", Kind::File, 2000}},
         .seen = {{"same.txt", Kind::File, 1000}, {"again.txt", Kind::File, 1000}},
         .first = {"again.txt"},
         .firstNewestMs = 2000,
         .second = {},
         .secondNewestMs = 2000},
    };
    // Names sorted and joined, so a failure prints them.
    auto names = [](const MonitorScanResult& r) {
        QStringList out;
        for (const MonitorFind& f : r.files)
            out << QFileInfo(f.path).fileName();
        out.sort();
        return out.join(", ").toStdString();
    };
    auto want = [](const std::vector<const char*>& list) {
        QStringList out;
        for (const char* name : list)
            out << name;
        out.sort();
        return out.join(", ").toStdString();
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const Entry& e : c.entries)
            Make(dir.path(), dir.path(), e);
        const MonitorMarks settled = MonitorFolderMarks(dir.path());
        ASSERT_EQ(settled.size(), qsizetype(c.entries.size()));
        MonitorMarks before = settled;
        for (const char* name : c.grown)
            before[name].size -= 1;
        for (const char* name : c.touched)
            before[name].timeNs -= 1000000000;
        for (const char* name : c.came)
            before.remove(name);
        QHash<QString, double> seen;   // at the time each had when taken, as a scan reads it
        for (const Entry& e : c.seen)
            seen.insert(e.name, *MonitorLocalDate(kBaseSeconds + e.offsetMs / 1000, long(e.offsetMs % 1000) * 1000000));
        std::optional<Writers> writers(std::in_place, dir.path(), c.held);
        const MonitorScanResult first = MonitorScanFolder(dir.path(), "*.txt", kBaseDate, c.rule, &seen, &before);
        writers.reset();
        ASSERT_TRUE(first.ok);
        EXPECT_EQ(names(first), want(c.first));
        EXPECT_NEAR(first.newest, kBaseDate + c.firstNewestMs * kMsDays, 0.5 * kMsDays);
        // Whatever the second scan takes was left out, and nothing else was: it
        // had to be looked at again.
        EXPECT_EQ(first.unsettled, !c.second.empty());
        // Everything has settled: the next pass's pause saw every file whole.
        const MonitorScanResult second = MonitorScanFolder(dir.path(), "*.txt", first.newest, c.rule, &first.seen, &settled);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(names(second), want(c.second));
        EXPECT_NEAR(second.newest, kBaseDate + c.secondNewestMs * kMsDays, 0.5 * kMsDays);
        EXPECT_FALSE(second.unsettled);
    }
}

// Two files closed in one clock tick share their modification time: within a
// run each is offered once; a start from the stored date offers neither again.
TEST_F(MonitorScanTable, FilesOfOneTickAreEachOfferedOnce)
{
    QTemporaryDir dir;
    auto names = [](const MonitorScanResult& r) {
        QStringList out;
        for (const MonitorFind& f : r.files)
            out << QFileInfo(f.path).fileName();
        return out;
    };
    Make(dir.path(), dir.path(), {"a.txt", Kind::File, 0});
    const MonitorScanResult first = MonitorScanFolder(dir.path(), "*.txt", kBaseDate - 1.0, MonitorRule::Plain);
    ASSERT_EQ(names(first), QStringList{"a.txt"});
    Make(dir.path(), dir.path(), {"b.txt", Kind::File, 0});
    const MonitorScanResult second =
        MonitorScanFolder(dir.path(), "*.txt", first.newest, MonitorRule::Plain, &first.seen);
    EXPECT_EQ(names(second), QStringList{"b.txt"});
    EXPECT_EQ(second.newest, first.newest);
    const MonitorScanResult third =
        MonitorScanFolder(dir.path(), "*.txt", second.newest, MonitorRule::Plain, &second.seen);
    EXPECT_EQ(names(third), QStringList{});

    // A start from the stored date: what lies at exactly that date was offered.
    Make(dir.path(), dir.path(), {"c.txt", Kind::File, 4});
    const MonitorScanResult restart = MonitorScanFolder(dir.path(), "*.txt", third.newest, MonitorRule::Plain);
    EXPECT_EQ(names(restart), QStringList{"c.txt"});
    QStringList entries = restart.seen.keys();   // every file counted, a day below the newest date on
    entries.sort();
    EXPECT_EQ(entries, QStringList({"a.txt", "b.txt", "c.txt"}));
    const MonitorScanResult after =
        MonitorScanFolder(dir.path(), "*.txt", restart.newest, MonitorRule::Plain, &restart.seen);
    EXPECT_EQ(names(after), QStringList{});
}

// A finished download of another account: the owner's write bit decides, for
// whoever scans (root, who may write anything, or another unprivileged user,
// who may write nothing of it).
TEST_F(MonitorScanTable, AnotherAccountsFileFollowsItsOwnersWriteBit)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file another owner and to scan as another user";
    constexpr uid_t kOwner = 4242;       // the account that downloaded the file
    constexpr uid_t kScanner = 65534;    // the monitor's own account when not root
    struct OwnerCase {
        const char* title;
        bool asOtherUser;
        mode_t mode;
        bool offered;
    };
    const OwnerCase cases[] = {
        {.title = "0644 of another owner, scanned by another user", .asOtherUser = true, .mode = 0644, .offered = true},
        {.title = "0444 of another owner, scanned by another user", .asOtherUser = true, .mode = 0444, .offered = false},
        {.title = "0644 of another owner, scanned by root", .asOtherUser = false, .mode = 0644, .offered = true},
        {.title = "0444 of another owner, scanned by root", .asOtherUser = false, .mode = 0444, .offered = false},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        Make(dir.path(), dir.path(), {"eod.txt", Kind::File, 1000});
        const QByteArray path = QFile::encodeName(dir.path() + "/eod.txt");
        ASSERT_EQ(::chown(path.constData(), kOwner, kOwner), 0);
        ASSERT_EQ(::chmod(path.constData(), c.mode), 0);
        if (c.asOtherUser) {
            ASSERT_EQ(::setegid(kScanner), 0);
            ASSERT_EQ(::seteuid(kScanner), 0);
        }
        const MonitorScanResult r = MonitorScanFolder(dir.path(), "*.txt", kBaseDate, MonitorRule::Plain);
        if (c.asOtherUser) {
            ASSERT_EQ(::seteuid(0), 0);
            ASSERT_EQ(::setegid(0), 0);
        }
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_EQ(r.files.size(), c.offered ? 1u : 0u);
        // Only a file the monitor takes raises the bar.
        EXPECT_NEAR(r.newest, kBaseDate + (c.offered ? 1000 : 0) * kMsDays, 0.5 * kMsDays);
    }
}

// Files by name and time offset (ms) from the base date, as a scan would read them.
MonitorSeen SeenAt(const std::vector<std::pair<const char*, qint64>>& entries)
{
    MonitorSeen seen;
    for (const auto& [name, ms] : entries)
        seen.insert(name, kBaseDate + ms * kMsDays);
    return seen;
}

std::vector<MonitorFind> FilesAt(const std::vector<std::pair<const char*, qint64>>& entries)
{
    std::vector<MonitorFind> files;
    for (const auto& [name, ms] : entries)
        files.push_back({.path = QStringLiteral("/in/") + name, .date = kBaseDate + ms * kMsDays});
    return files;
}

// The restart point a pane stores after a report, worked out by hand: the last
// update never passes a file still to be offered, and every file offered or
// counted that is still there is among the entries, whatever its date.
TEST(MonitorRestart, ThePointStoredAfterAReport)
{
    using Entries = std::vector<std::pair<const char*, qint64>>;
    constexpr qint64 kYearMs = 365LL * 86400000;
    constexpr qint64 kDayMs = 86400000;
    struct RestartCase {
        const char* title;
        qint64 storedMs;
        std::optional<Entries> storedSeen;
        qint64 workerMs;
        Entries workerSeen;
        Entries present;   // what the pass found that the monitor would take
        Entries asked;
        Entries unasked;
        qint64 wantMs;
        Entries wantSeen;
    };
    const RestartCase cases[] = {
        {.title = "a report answered whole: the worker's point",
         .storedMs = 0, .storedSeen = std::nullopt,
         .workerMs = 3000, .workerSeen = {{"c.txt", 3000}},
         .present = {{"a.txt", 1000}, {"b.txt", 2000}, {"c.txt", 3000}},
         .asked = {{"a.txt", 1000}, {"b.txt", 2000}, {"c.txt", 3000}}, .unasked = {},
         .wantMs = 3000, .wantSeen = {{"a.txt", 1000}, {"b.txt", 2000}, {"c.txt", 3000}}},
        {.title = "a file held at 1 s keeps the mark below the later files offered",
         .storedMs = 0, .storedSeen = Entries{},
         .workerMs = 1000, .workerSeen = {{"b.txt", 2000}, {"c.txt", 3000}},
         .present = {{"held.txt", 1000}, {"b.txt", 2000}, {"c.txt", 3000}},
         .asked = {{"b.txt", 2000}, {"c.txt", 3000}}, .unasked = {},
         .wantMs = 1000, .wantSeen = {{"b.txt", 2000}, {"c.txt", 3000}}},
        {.title = "Cancel on the first of three: the other two stay to offer",
         .storedMs = 0, .storedSeen = std::nullopt,
         .workerMs = 3000, .workerSeen = {{"c.txt", 3000}},
         .present = {{"a.txt", 1000}, {"b.txt", 2000}, {"c.txt", 3000}},
         .asked = {{"a.txt", 1000}}, .unasked = {{"b.txt", 2000}, {"c.txt", 3000}},
         .wantMs = 2000, .wantSeen = {{"a.txt", 1000}}},
        {.title = "an older unasked file lowers the mark; offered files stay entries",
         .storedMs = 1000, .storedSeen = Entries{{"x.txt", 2500}, {"low.txt", 1200}},
         .workerMs = 3000, .workerSeen = {{"c.txt", 3000}},
         .present = {{"low.txt", 1200}, {"y.txt", 1500}, {"b.txt", 2000}, {"x.txt", 2500}, {"c.txt", 3000}},
         .asked = {{"b.txt", 2000}}, .unasked = {{"y.txt", 1500}},
         .wantMs = 1500, .wantSeen = {{"low.txt", 1200}, {"b.txt", 2000}, {"x.txt", 2500}, {"c.txt", 3000}}},
        {.title = "entries of files still there, however far below the last update",
         .storedMs = 1000, .storedSeen = Entries{{"older.txt", 3000 - kYearMs}, {"within.txt", 3000 - kDayMs + 1000}},
         .workerMs = 3000, .workerSeen = {{"c.txt", 3000}},
         .present = {{"older.txt", 3000 - kYearMs}, {"within.txt", 3000 - kDayMs + 1000}, {"c.txt", 3000}},
         .asked = {{"c.txt", 3000}}, .unasked = {},
         .wantMs = 3000, .wantSeen = {{"older.txt", 3000 - kYearMs}, {"within.txt", 3000 - kDayMs + 1000}, {"c.txt", 3000}}},
        {.title = "a file rewritten since keeps only its newer time",
         .storedMs = 1000, .storedSeen = Entries{{"a.txt", 1000}},
         .workerMs = 3000, .workerSeen = {{"a.txt", 3000}},
         .present = {{"a.txt", 3000}},
         .asked = {{"a.txt", 3000}}, .unasked = {},
         .wantMs = 3000, .wantSeen = {{"a.txt", 3000}}},
        {.title = "while a file is held, entries of files gone or rewritten since go, however far ahead",
         .storedMs = 1000, .storedSeen = Entries{{"gone.txt", 2000}, {"ahead.txt", kYearMs}, {"kept.txt", 2500},
                                                 {"again.txt", 2200}},
         .workerMs = 1000, .workerSeen = {{"kept.txt", 2500}, {"again.txt", 2600}, {"d.txt", 3000}},
         .present = {{"held.txt", 1000}, {"kept.txt", 2500}, {"again.txt", 2600}, {"d.txt", 3000}},
         .asked = {{"d.txt", 3000}}, .unasked = {},
         .wantMs = 1000, .wantSeen = {{"kept.txt", 2500}, {"again.txt", 2600}, {"d.txt", 3000}}},
        {.title = "a matching file dated ahead keeps its entry while it is there",
         .storedMs = 1000, .storedSeen = Entries{{"ahead.txt", kYearMs}},
         .workerMs = 3000, .workerSeen = {{"ahead.txt", kYearMs}},
         .present = {{"ahead.txt", kYearMs}, {"c.txt", 3000}},
         .asked = {{"c.txt", 3000}}, .unasked = {},
         .wantMs = 3000, .wantSeen = {{"c.txt", 3000}, {"ahead.txt", kYearMs}}},
    };
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.title);
        const MonitorRestart stored{.lastUpdate = kBaseDate + c.storedMs * kMsDays,
                                    .seen = c.storedSeen ? std::optional<MonitorSeen>(SeenAt(*c.storedSeen)) : std::nullopt};
        const MonitorRestart worker{.lastUpdate = kBaseDate + c.workerMs * kMsDays, .seen = SeenAt(c.workerSeen)};
        const MonitorRestart next =
            MonitorRestartAfter(stored, worker, SeenAt(c.present), FilesAt(c.asked), FilesAt(c.unasked));
        EXPECT_EQ(next.lastUpdate, kBaseDate + c.wantMs * kMsDays);
        ASSERT_TRUE(next.seen.has_value());
        EXPECT_EQ(*next.seen, SeenAt(c.wantSeen));
    }
}

// Where a job built from a stored group starts.
TEST(MonitorRestart, WhereAJobStartsFromItsGroup)
{
    const double mark = kBaseDate + 2300 * kMsDays;
    const MonitorSeen entries = SeenAt({{"b.txt", 3000}});
    struct StartCase {
        const char* title;
        double lastUpdate;
        bool withEntries;
        double wantLastUpdate;
        bool wantEntries;
    };
    const StartCase cases[] = {
        {"a date stored alone (an older file)", mark, false, mark, false},
        {"as the pane stored it", mark, true, mark, true},
        {"the settings dialog kept the whole second", kBaseDate + 2000 * kMsDays, true, mark, true},
        {"the settings dialog rounded to the next second", kBaseDate + 3000 * kMsDays - 1e-9, true, mark, true},
        {"set a day later by the user", mark + 1.0, true, mark + 1.0, true},
        {"set a day earlier by the user: the files since are asked for again", mark - 1.0, true, mark - 1.0, false},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.title);
        MonitorGroup group{.lastUpdate = c.lastUpdate};
        if (c.withEntries) {
            group.seen = entries;
            group.seenMark = mark;
        }
        const MonitorRestart start = MonitorGroupRestart(group);
        EXPECT_EQ(start.lastUpdate, c.wantLastUpdate);
        EXPECT_EQ(start.seen.has_value(), c.wantEntries);
        if (c.wantEntries && start.seen)
            EXPECT_EQ(*start.seen, entries);
    }
}

// A file held open by its writer while the others are offered, the point stored
// in a settings group as a pane stores it, the monitor started again from the
// group (as stored, or after the settings dialog kept whole seconds), the
// writer done: the held file is offered, whole, and nothing offered before.
TEST_F(MonitorScanTable, AFileHeldAcrossARestartIsOfferedOnceItIsLetGo)
{
    const double wholeSecond = kBaseDate + 2000 * kMsDays;
    for (const bool dialog : {false, true}) {
        SCOPED_TRACE(dialog ? "after the settings dialog" : "as stored");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const Entry& e : std::vector<Entry>{{"a.txt", Kind::File, 1000}, {"held.txt", Kind::File, 2300},
                                                 {"b.txt", Kind::File, 2300}, {"c.txt", Kind::File, 4000}})
            Make(dir.path(), dir.path(), e);
        std::optional<Writers> holder(std::in_place, dir.path(), std::vector<const char*>{"held.txt"});
        const MonitorScanResult run = MonitorScanFolder(dir.path(), "*.txt", kBaseDate, MonitorRule::Plain);
        QStringList offered;
        for (const MonitorFind& f : run.files)
            offered << QFileInfo(f.path).fileName();
        offered.sort();
        ASSERT_EQ(offered, QStringList({"a.txt", "b.txt", "c.txt"}));
        EXPECT_NEAR(run.newest, kBaseDate + 2300 * kMsDays, 0.5 * kMsDays);

        DovraField group(QStringLiteral("BulkOHLCvEoD"));
        group.DeclareItem(QStringLiteral("LastUpdate")).r_data() = DovraData(kBaseDate);
        const MonitorRestart stored = MonitorGroupRestart(MonitorReadGroup(group, QString()));
        ASSERT_TRUE(MonitorWriteRestart(group, MonitorRestartAfter(stored, {.lastUpdate = run.newest, .seen = run.seen},
                                                                   run.present, run.files, {})));
        EXPECT_FALSE(MonitorWriteRestart(group, MonitorGroupRestart(MonitorReadGroup(group, QString()))))
            << "written again unchanged";
        if (dialog)
            group.SelectItem(QStringLiteral("LastUpdate")).r_data() = DovraData(wholeSecond);
        holder.reset();

        const MonitorRestart start = MonitorGroupRestart(MonitorReadGroup(group, QString()));
        ASSERT_TRUE(start.seen.has_value());
        const MonitorScanResult after = MonitorScanFolder(dir.path(), "*.txt", start.lastUpdate, MonitorRule::Plain, &*start.seen);
        ASSERT_EQ(after.files.size(), 1u);
        EXPECT_EQ(QFileInfo(after.files[0].path).fileName(), "held.txt");
        EXPECT_EQ(after.files[0].size, 6);
        EXPECT_NEAR(after.newest, kBaseDate + 4000 * kMsDays, 0.5 * kMsDays);
    }
}

TEST_F(MonitorScanTable, AMissingFolderIsAnErrorAndKeepsTheLastUpdate)
{
    QTemporaryDir dir;
    const QString gone = dir.path() + "/gone";
    const MonitorScanResult r = MonitorScanFolder(gone, "*", kBaseDate, MonitorRule::Plain);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "[" + gone + "] directory access failure");
    EXPECT_TRUE(r.files.empty());
    EXPECT_EQ(r.newest, kBaseDate);
}

TEST_F(MonitorScanTable, LocalDateOfAFileTime)
{
    EXPECT_NEAR(*MonitorLocalDate(kBaseSeconds, 250000000), kBaseDate + 250 * kMsDays, 0.5 * kMsDays);
    EXPECT_NEAR(*MonitorLocalDate(0, 0), 25569.0, 1e-12);
    // Local time: three hours east of UTC makes noon 15:00.
    ::setenv("TZ", "XYZ-3", 1);
    ::tzset();
    EXPECT_NEAR(*MonitorLocalDate(kBaseSeconds, 0), kBaseDate + 0.125, 0.5 * kMsDays);
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

TEST(MonitorSettings, LoginNameInTheDownloadFolder)
{
    struct Case {
        const char* title;
        const char* dir;
        const char* want;
    } cases[] = {
        {"<user> replaced", "/home/<user>/dl", "/home/ann/dl"},
        {"<username> replaced", "/home/<username>/dl", "/home/ann/dl"},
        {"<user> first, <username> kept", "/<username>/<user>", "/<username>/ann"},
        {"every <user>", "/<user>/<user>", "/ann/ann"},
        {"neither", "/srv/dl", "/srv/dl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonitorDownloadDir(c.dir, "ann"), QString(c.want)) << c.title;
}

TEST(MonitorSettings, WhenAGroupMakesAJobOrSwitchesItsMonitorOn)
{
    const MonitorGroup full{.monitor4Updates = 1, .wildcard = "*.txt", .parsingStyle = "Metastock - TXT", .downloadDir = "/dl"};
    struct Case {
        const char* title;
        MonitorGroup group;
        bool productJob;
        bool productOn;
        bool personalOn;
    };
    MonitorGroup noKey = full, off = full, noWildcard = full, noStyle = full, noDir = full;
    noKey.monitor4Updates.reset();
    off.monitor4Updates = 0;
    noWildcard.wildcard.clear();
    noStyle.parsingStyle.clear();
    noDir.downloadDir.clear();
    const Case cases[] = {
        {"all set", full, true, true, true},
        {"without Monitor4Updates", noKey, false, false, true},
        {"switched off", off, false, false, false},
        {"no wildcard", noWildcard, false, true, true},
        {"no parsing style", noStyle, false, true, true},
        {"no folder", noDir, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorProductJobWanted(c.group), c.productJob) << c.title;
        EXPECT_EQ(MonitorSwitchedOn(c.group, MonitorStore::Product), c.productOn) << c.title;
        EXPECT_EQ(MonitorSwitchedOn(c.group, MonitorStore::Personal), c.personalOn) << c.title;
    }
}

TEST(MonitorSettings, TwoMarketsOnOneFolderShareOneWatch)
{
    const std::vector<MonitorJob> jobs = {{.folder = "/dl/a"}, {.folder = "/dl/b"}, {.folder = "/dl/a"}, {.folder = "/dl/a/"}};
    EXPECT_EQ(MonitorDistinctFolders(jobs), QStringList({"/dl/a", "/dl/b", "/dl/a/"}));
}

}   // namespace
