// Live monitor workers on real pumps, watching temporary folders with inotify.
#include "MonitorWorker.h"
#include "MonitorLedger.h"
#include "MonitorSettings.h"
#include "FolderSpy.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <time.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class Owner : public QelpeerTarget
{
public:
    Owner() : QelpeerTarget("MonitorOwner", 0) {}
    ~Owner() override { DetachTarget(); }
};

// A worker on its own pump, with the reports it made that found something
// (taken on its thread) and when its last pass began.
class LiveMonitor
{
public:
    explicit LiveMonitor(MonitorWorkerSetup setup)
    {
        auto worker = [this, setup] {
            RunMonitorWorker(setup, [this](MonitorReport&& r) {
                std::lock_guard<std::mutex> lock(m_mu);
                m_lastPass = std::max(m_lastPass, r.passBegan);
                if (!r.items.empty() || !r.error.isEmpty())
                    m_reports.push_back(std::move(r));
            });
            m_ended = true;
        };
        EXPECT_EQ(m_owner.SpawnPump(worker, "Monitor", &m_pump), 1);
    }
    ~LiveMonitor() { Stop(); }
    void Stop()
    {
        if (m_pump)
            QelpeerTarget::ClosePump(m_pump);
        m_pump = 0;
    }
    std::vector<MonitorReport> Reports() const
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_reports;
    }
    bool WaitForReports(size_t n, int ms = 10000) const
    {
        return VantroTest::PumpUntil([&] { return Reports().size() >= n; }, ms);
    }
    // Waits for a pass that began after `t` (MonitorPassClock) to report: it looked
    // at everything that landed before.
    bool WaitForPassAfter(qint64 t, int ms = 20000) const
    {
        return VantroTest::PumpUntil([&] { return LastPassBegan() > t; }, ms);
    }
    // Lands a file no job takes and waits for the pass it brings: whatever the
    // worker would still offer of the earlier files is reported by then.
    bool PassOnce(const QString& folder) const
    {
        const qint64 t = MonitorPassClock();
        QFile f(folder + QStringLiteral("/other-%1.csv").arg(t));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.close();
        return WaitForPassAfter(t);
    }
    bool Ended() const { return m_ended; }

private:
    qint64 LastPassBegan() const
    {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_lastPass;
    }
    Owner m_owner;
    unsigned m_pump = 0;
    mutable std::mutex m_mu;
    std::vector<MonitorReport> m_reports;
    qint64 m_lastPass = 0;
    std::atomic<bool> m_ended{false};
};

class LiveMonitors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { CleanupVantro(); }
    MonitorWorkerSetup Setup(const QString& wildcard = "*.txt") const
    {
        return {.jobs = {{.wildcard = wildcard, .parsingStyle = "Metastock - TXT", .folder = dir.path()}}};
    }
    // Waits for the worker's first pass, made once it watches its folders.
    static void Settle(const LiveMonitor& monitor) { ASSERT_TRUE(monitor.WaitForPassAfter(0)); }
    QTemporaryDir dir;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The offered paths in report order (as std::string, so failures print readably).
std::vector<std::string> Paths(const std::vector<MonitorReport>& reports)
{
    std::vector<std::string> paths;
    for (const MonitorReport& r : reports)
        for (const MonitorReport::Item& i : r.items)
            paths.push_back(i.file.path.toStdString());
    return paths;
}

std::string In(const QTemporaryDir& dir, const char* name)
{
    return (dir.path() + '/' + name).toStdString();
}

TEST_F(LiveMonitors, AFileWrittenInPiecesIsOfferedOnceAndWhole)
{
    LiveMonitor monitor(Setup());
    Settle(monitor);
    const QString slow = dir.path() + "/slow.txt";
    QByteArray whole;
    {
        QFile f(slow);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int piece = 0; piece < 5; ++piece) {
            const QByteArray bytes = QByteArray::number(piece).repeated(1000) + '\n';
            whole += bytes;
            f.write(bytes);
            f.flush();
            if (piece == 1)   // another file closing meanwhile brings a scan
                WriteFile(dir.path() + "/fast.txt", "done\n");
            std::this_thread::sleep_for(450ms);
        }
    }
    ASSERT_TRUE(monitor.WaitForReports(2));
    ASSERT_TRUE(monitor.PassOnce(dir.path()));   // no further offer of either file
    const std::vector<MonitorReport> reports = monitor.Reports();
    ASSERT_EQ(Paths(reports), std::vector<std::string>({In(dir, "fast.txt"), In(dir, "slow.txt")}));
    const MonitorReport::Item& offered = reports[1].items[0];
    EXPECT_EQ(offered.file.size, whole.size());
    EXPECT_EQ(offered.job, 0);
    ASSERT_EQ(reports[1].lastUpdates.size(), 1u);
    EXPECT_GE(reports[1].lastUpdates[0], offered.file.date);
    EXPECT_TRUE(reports[1].error.isEmpty());
}

TEST_F(LiveMonitors, MovedInRewrittenAndTouchedFilesAreOffered)
{
    QTemporaryDir elsewhere(dir.path() + "/../monitor-elsewhere-XXXXXX");
    ASSERT_TRUE(elsewhere.isValid());
    LiveMonitor monitor(Setup());
    Settle(monitor);
    const QString staged = elsewhere.path() + "/eod.txt";
    const QString path = dir.path() + "/eod.txt";
    WriteFile(staged, "first\n");
    ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    ASSERT_TRUE(monitor.WaitForReports(1));

    std::this_thread::sleep_for(20ms);   // a later modification time
    WriteFile(path, "second, longer\n");
    ASSERT_TRUE(monitor.WaitForReports(2));

    std::this_thread::sleep_for(20ms);
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0);
    ASSERT_TRUE(monitor.WaitForReports(3));

    const std::vector<MonitorReport> reports = monitor.Reports();
    EXPECT_EQ(Paths(reports), std::vector<std::string>(3, path.toStdString()));
    EXPECT_EQ(reports[0].items[0].file.size, 6);
    EXPECT_EQ(reports[1].items[0].file.size, 15);
    EXPECT_LT(reports[0].items[0].file.date, reports[1].items[0].file.date);
    EXPECT_LT(reports[1].items[0].file.date, reports[2].items[0].file.date);
}

// A second file closed in the tick of the one offered before it (its time set
// to the same instant) is offered, once.
TEST_F(LiveMonitors, AFileOfTheSameTickAsTheLastOfferedIsOfferedOnce)
{
    MonitorWorkerSetup setup = Setup();
    setup.pauseMs = 300;
    LiveMonitor monitor(setup);
    Settle(monitor);
    const QString first = dir.path() + "/first.txt";
    const QString second = dir.path() + "/second.txt";
    WriteFile(first, "1\n");
    ASSERT_TRUE(monitor.WaitForReports(1));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &st), 0);
    WriteFile(second, "2\n");
    const timespec times[2] = {st.st_mtim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(second).constData(), times, 0), 0);
    ASSERT_TRUE(monitor.WaitForReports(2));
    ASSERT_TRUE(monitor.PassOnce(dir.path()));   // one more change: nothing offered again
    const std::vector<MonitorReport> reports = monitor.Reports();
    ASSERT_EQ(Paths(reports), std::vector<std::string>({In(dir, "first.txt"), In(dir, "second.txt")}));
    EXPECT_EQ(reports[0].items[0].file.date, reports[1].items[0].file.date);
}

enum class Landing { InPlace, MovedIn, Alternating };

struct ArrivalCase {
    const char* title;
    int files;
    int gapUs;   // spread over each file's writing, so passes fall mid-file too
    Landing landing;
};

// Writes `name` in four pieces (into `folder` directly, or into `staging` and
// then renames it into `folder`) and returns its size.
qint64 LandFile(const QString& folder, const QString& staging, const QString& name, int n, int gapUs, bool moved)
{
    const QString path = (moved ? staging : folder) + '/' + name;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0) << path.toStdString();
    const QByteArray piece = QByteArray(1 + n % 61, char('a' + n % 26)) + '\n';
    for (int k = 0; k < 4; ++k) {
        if (gapUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs / 4));
        EXPECT_EQ(::write(fd, piece.constData(), size_t(piece.size())), ssize_t(piece.size()));
    }
    ::close(fd);
    if (moved) {
        EXPECT_EQ(std::rename(QFile::encodeName(path).constData(), QFile::encodeName(folder + '/' + name).constData()), 0);
    }
    return 4 * qint64(piece.size());
}

bool Offered(const std::vector<MonitorReport>& reports, const QString& path)
{
    for (const MonitorReport& r : reports)
        for (const MonitorReport::Item& i : r.items)
            if (i.file.path == path)
                return true;
    return false;
}

bool AllOffered(const std::vector<MonitorReport>& reports, const QHash<QString, qint64>& landed)
{
    QSet<QString> paths;
    for (const MonitorReport& r : reports)
        for (const MonitorReport::Item& i : r.items)
            paths.insert(i.file.path);
    for (auto it = landed.cbegin(); it != landed.cend(); ++it)
        if (!paths.contains(it.key()))
            return false;
    return true;
}

// Waits for every landed file to be offered, lands one more file whose pass
// lists every earlier one again, stops the worker and expects each landed file
// (path -> final size) offered exactly once, at that size, and nothing else.
void ExpectEachOfferedOnceWhole(LiveMonitor& monitor, const QString& folder, QHash<QString, qint64> landed)
{
    // A file may wait a pass or two for the ones landed after it to settle, but
    // no event more: the worker looks again while any is left out.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return AllOffered(monitor.Reports(), landed); }, 60000))
        << "not every file offered before another event";
    const QString last = folder + "/zz-last.txt";
    landed.insert(last, LandFile(folder, folder, "zz-last.txt", 0, 0, false));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Offered(monitor.Reports(), last); }, 60000));
    monitor.Stop();
    QHash<QString, int> offers;
    QStringList partial, unknown;
    for (const MonitorReport& r : monitor.Reports()) {
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        for (const MonitorReport::Item& i : r.items) {
            ++offers[i.file.path];
            if (!landed.contains(i.file.path))
                unknown << i.file.path;
            else if (i.file.size != landed.value(i.file.path))
                partial << i.file.path;
        }
    }
    QStringList missing, twice;
    for (auto it = landed.cbegin(); it != landed.cend(); ++it) {
        if (offers.value(it.key()) == 0)
            missing << it.key();
        if (offers.value(it.key()) > 1)
            twice << it.key();
    }
    missing.sort();
    partial.removeDuplicates();
    EXPECT_EQ(missing.size(), 0) << "never offered, first: " << missing.mid(0, 5).join(", ").toStdString();
    EXPECT_EQ(twice.size(), 0) << "offered twice: " << twice.mid(0, 5).join(", ").toStdString();
    EXPECT_EQ(partial.size(), 0) << "offered unfinished: " << partial.mid(0, 5).join(", ").toStdString();
    EXPECT_EQ(unknown.size(), 0) << unknown.mid(0, 5).join(", ").toStdString();
}

// Files landing one after another while the worker runs short passes: every
// one is offered exactly once, at its final size, whatever the pace and
// however a pass falls among the writes and renames.
TEST_F(LiveMonitors, EveryFileLandingWhileTheWorkerScansIsOfferedOnceAndWhole)
{
    const std::vector<ArrivalCase> cases = {
        {.title = "tight loop, written in place", .files = 3000, .gapUs = 0, .landing = Landing::InPlace},
        {.title = "tight loop, moved in", .files = 3000, .gapUs = 0, .landing = Landing::MovedIn},
        {.title = "1 ms apart, in place and moved in", .files = 1500, .gapUs = 1000, .landing = Landing::Alternating},
        {.title = "6 ms apart, in place and moved in", .files = 400, .gapUs = 6000, .landing = Landing::Alternating},
        {.title = "24 ms apart, in place and moved in", .files = 100, .gapUs = 24000, .landing = Landing::Alternating},
    };
    for (const ArrivalCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir folder(dir.path() + "/in-XXXXXX");
        QTemporaryDir staging(dir.path() + "/staging-XXXXXX");
        ASSERT_TRUE(folder.isValid() && staging.isValid());
        MonitorWorkerSetup setup = Setup();
        setup.jobs[0].folder = folder.path();
        setup.pauseMs = 20;
        LiveMonitor monitor(setup);
        Settle(monitor);
        QHash<QString, qint64> landed;   // path -> final size
        for (int n = 0; n < c.files; ++n) {
            const bool moved = c.landing == Landing::MovedIn || (c.landing == Landing::Alternating && n % 2 == 1);
            const QString name = QStringLiteral("f%1.txt").arg(n, 5, 10, QChar('0'));
            landed.insert(folder.path() + '/' + name, LandFile(folder.path(), staging.path(), name, n, c.gapUs, moved));
        }
        ExpectEachOfferedOnceWhole(monitor, folder.path(), landed);
    }
}

// Every road a file can land by in a watched folder, each taken by many files.
enum class Road { InPlace, RenamedIn, RenamedOver, HardLink, TmpFileLinked, Copied, RewrittenStalled, HeldAtStart };

struct RoadCase {
    const char* title;
    Road road;
    int files;
};

// The writes are plain system calls on the test's own thread: no child process.
int OpenFile(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.toStdString() << ": " << std::strerror(errno);
    return fd;
}

void WriteAll(int fd, const QByteArray& bytes)
{
    EXPECT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
}

void CloseFile(int fd)
{
    EXPECT_EQ(::close(fd), 0);
}

// File n's content: its size varies with n, so a partial offer shows.
QByteArray Body(int n)
{
    return QByteArray(20 + n % 61, char('a' + n % 26)) + '\n';
}

// Yesterday's file of that name: its time lies a day below the job's last update.
void Yesterday(const QString& path, const timespec& now)
{
    const int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    WriteAll(fd, "yesterday\n");
    const timespec times[2] = {{now.tv_sec - 2 * 86400, 0}, {now.tv_sec - 2 * 86400, 0}};
    EXPECT_EQ(::futimens(fd, times), 0);
    CloseFile(fd);
}

// Each road ends in exactly one offer of the whole file: files written in place,
// renamed in, renamed over yesterday's, hard-linked in (some while their writer
// still holds them open elsewhere, whose close the folder never hears of),
// published from O_TMPFILE by linkat, copied, rewritten in place over
// yesterday's with a stall across a whole pass, and held half-written while the
// worker starts. The job's last update is a day back, so yesterday's files are
// not offered themselves.
TEST_F(LiveMonitors, EveryRoadAFileLandsByEndsInOneOfferOfTheWholeFile)
{
    const std::vector<RoadCase> cases = {
        {.title = "written in place", .road = Road::InPlace, .files = 200},
        {.title = "renamed in", .road = Road::RenamedIn, .files = 200},
        {.title = "renamed over yesterday's file", .road = Road::RenamedOver, .files = 200},
        {.title = "hard-linked in, half of them still open", .road = Road::HardLink, .files = 200},
        {.title = "O_TMPFILE published by linkat", .road = Road::TmpFileLinked, .files = 200},
        {.title = "copied, new and over yesterday's", .road = Road::Copied, .files = 200},
        {.title = "rewritten in place with O_TRUNC, stalled across a pass", .road = Road::RewrittenStalled, .files = 30},
        {.title = "half-written while the worker starts", .road = Road::HeldAtStart, .files = 50},
    };
    timespec now {};
    ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &now), 0);
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir folder(dir.path() + "/in-XXXXXX");
        QTemporaryDir staging(dir.path() + "/staging-XXXXXX");
        ASSERT_TRUE(folder.isValid() && staging.isValid());
        auto at = [&](const QString& base, int n) { return base + QStringLiteral("/f%1.txt").arg(n, 4, 10, QChar('0')); };
        auto replaces = [&](int n) {
            return c.road == Road::RenamedOver || c.road == Road::RewrittenStalled || (c.road == Road::Copied && n % 2 == 1);
        };
        QHash<QString, qint64> landed;   // path -> final size
        for (int n = 0; n < c.files; ++n) {
            landed.insert(at(folder.path(), n), Body(n).size());
            if (replaces(n))
                Yesterday(at(folder.path(), n), now);
        }
        std::vector<std::pair<int, int>> open;   // descriptor, file: held by their writer, first halves written
        auto startWriting = [&](const QString& path, int n, int flags) {
            open.emplace_back(OpenFile(path, O_WRONLY | flags), n);
            WriteAll(open.back().first, Body(n).left(Body(n).size() / 2));
        };
        if (c.road == Road::HeldAtStart) {
            for (int n = 0; n < c.files; ++n)
                startWriting(at(folder.path(), n), n, O_CREAT | O_TRUNC);
        }
        // Offered by the first pass: once it is, the worker watches and has passed once.
        const QString ready = folder.path() + "/ready.txt";
        landed.insert(ready, LandFile(folder.path(), folder.path(), "ready.txt", 1, 0, false));
        MonitorWorkerSetup setup = Setup();
        setup.jobs[0].folder = folder.path();
        setup.jobs[0].lastUpdate = *MonitorLocalDate(now.tv_sec - 86400, 0);
        setup.pauseMs = 50;
        LiveMonitor monitor(setup);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return Offered(monitor.Reports(), ready); }, 60000));
        for (int n = 0; n < c.files; ++n) {
            const QString path = at(folder.path(), n), staged = at(staging.path(), n);
            const QByteArray body = Body(n);
            switch (c.road) {
            case Road::InPlace:
            case Road::RenamedIn:
            case Road::RenamedOver: {
                const bool moved = c.road != Road::InPlace;
                landed[path] = LandFile(folder.path(), staging.path(), QFileInfo(path).fileName(), n, 1000, moved);
                break;
            }
            case Road::HardLink:
                if (n % 2 == 1) {   // linked while still written: its close is heard in the staging folder only
                    startWriting(staged, n, O_CREAT | O_TRUNC);
                } else {
                    const int fd = OpenFile(staged, O_WRONLY | O_CREAT | O_TRUNC);
                    WriteAll(fd, body);
                    CloseFile(fd);
                }
                EXPECT_EQ(::link(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
                break;
            case Road::TmpFileLinked: {
                const int fd = OpenFile(folder.path(), O_TMPFILE | O_WRONLY);
                WriteAll(fd, body);
                const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
                EXPECT_EQ(::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW), 0)
                    << std::strerror(errno);
                CloseFile(fd);
                break;
            }
            case Road::Copied: {
                const int source = OpenFile(staged, O_RDWR | O_CREAT | O_TRUNC);
                WriteAll(source, body);
                const int target = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
                loff_t from = 0;
                while (from < body.size())
                    if (::copy_file_range(source, &from, target, nullptr, size_t(body.size() - from), 0) <= 0) {
                        ADD_FAILURE() << "copy_file_range: " << std::strerror(errno);
                        break;
                    }
                CloseFile(target);
                CloseFile(source);
                break;
            }
            case Road::RewrittenStalled:
                startWriting(path, n, O_TRUNC);
                break;
            case Road::HeldAtStart:
                break;
            }
        }
        if (!open.empty()) {
            // A file closed after the first halves brings a pass, longer than the
            // pause, while every writer stalls holding its file open.
            const QString trigger = folder.path() + "/trigger.txt";
            landed.insert(trigger, LandFile(folder.path(), folder.path(), "trigger.txt", 2, 0, false));
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return Offered(monitor.Reports(), trigger); }, 60000));
        }
        for (const auto& [fd, n] : open) {
            WriteAll(fd, Body(n).mid(Body(n).size() / 2));
            CloseFile(fd);
        }
        ExpectEachOfferedOnceWhole(monitor, folder.path(), landed);
    }
}

// A file its writer keeps open read-write, whole, while later files land and
// are offered; the worker stopped and started again from the point a pane
// stores after its reports; then the writer lets go, changing nothing: that
// file is offered once, whole, and no file offered before the stop again.
TEST_F(LiveMonitors, AFileHeldAcrossARestartIsOfferedOnceWhenLetGo)
{
    MonitorWorkerSetup setup = Setup();
    setup.pauseMs = 100;
    const QString held = dir.path() + "/held.txt";
    const int holder = OpenFile(held, O_RDWR | O_CREAT | O_TRUNC);
    WriteAll(holder, "the whole download\n");
    MonitorRestart stored{.lastUpdate = setup.jobs[0].lastUpdate};
    {
        LiveMonitor monitor(setup);
        Settle(monitor);
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            WriteFile(dir.path() + '/' + name, "done\n");
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return Paths(monitor.Reports()).size() >= 3; }, 10000));
        ASSERT_TRUE(monitor.WaitForPassAfter(MonitorPassClock()));   // passes go on while the file is held
        monitor.Stop();
        std::vector<std::string> offered = Paths(monitor.Reports());
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, std::vector<std::string>({In(dir, "a.txt"), In(dir, "b.txt"), In(dir, "c.txt")}));
        for (const MonitorReport& r : monitor.Reports()) {
            std::vector<MonitorFind> files;
            for (const MonitorReport::Item& i : r.items)
                files.push_back(i.file);
            stored = MonitorRestartAfter(stored, MonitorReport_Restart(r, 0), r.present.at(0), files, {});
        }
    }
    CloseFile(holder);
    setup.jobs[0].lastUpdate = stored.lastUpdate;
    setup.jobs[0].seen = stored.seen;
    LiveMonitor again(setup);
    ASSERT_TRUE(again.WaitForReports(1));
    WriteFile(dir.path() + "/d.txt", "later\n");   // one more pass, which lists every file again
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Paths(again.Reports()).size() >= 2; }, 10000));
    ASSERT_TRUE(again.PassOnce(dir.path()));
    again.Stop();
    const std::vector<MonitorReport> reports = again.Reports();
    EXPECT_EQ(Paths(reports), std::vector<std::string>({In(dir, "held.txt"), In(dir, "d.txt")}));
    EXPECT_EQ(reports[0].items[0].file.size, 19);
}

TEST_F(LiveMonitors, FilesAlreadyThereAreOfferedAtStartAndNothingQualifyingPostsNothing)
{
    WriteFile(dir.path() + "/old.txt", "x\n");
    WriteFile(dir.path() + "/.hidden.txt", "x\n");
    LiveMonitor monitor(Setup());
    ASSERT_TRUE(monitor.WaitForReports(1));
    ASSERT_TRUE(monitor.PassOnce(dir.path()));   // a change, nothing to offer
    const std::vector<MonitorReport> reports = monitor.Reports();
    EXPECT_EQ(Paths(reports), std::vector<std::string>({In(dir, "old.txt")}));
}

TEST_F(LiveMonitors, TwoMarketsOnOneFolderAreScannedFromOneWatch)
{
    MonitorWorkerSetup setup = Setup();
    setup.jobs.push_back({.wildcard = "*.csv", .parsingStyle = "CSV", .folder = dir.path(), .marketName = "Second"});
    LiveMonitor monitor(setup);
    Settle(monitor);
    WriteFile(dir.path() + "/day.csv", "x\n");
    ASSERT_TRUE(monitor.WaitForReports(1));
    const MonitorReport r = monitor.Reports()[0];
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].job, 1);
    // The end-of-day job's own scan saw the newer file too but does not take it:
    // its bar stays where it started.
    ASSERT_EQ(r.lastUpdates.size(), 2u);
    EXPECT_EQ(r.lastUpdates[0], setup.jobs[0].lastUpdate);
    EXPECT_EQ(r.lastUpdates[1], r.items[0].file.date);
}

TEST_F(LiveMonitors, AStopDuringThePauseEndsPromptly)
{
    MonitorWorkerSetup setup = Setup();
    setup.pauseMs = 60000;
    FolderSpy spy(dir.path());
    ASSERT_TRUE(spy.Watching());
    LiveMonitor monitor(setup);
    // The first pass notes the folder's entries (reads the folder, closes it),
    // then pauses.
    ASSERT_TRUE(spy.WaitFor(IN_CLOSE_NOWRITE, QByteArray())) << "the worker never noted the folder";
    WriteFile(dir.path() + "/eod.txt", "x\n");
    QElapsedTimer clock;
    clock.start();
    monitor.Stop();
    EXPECT_LT(clock.elapsed(), 10000);   // far below the pause
    EXPECT_TRUE(monitor.Ended());
    EXPECT_TRUE(monitor.Reports().empty());
}

TEST_F(LiveMonitors, AStopWhileIdleEndsTheWorker)
{
    LiveMonitor monitor(Setup());
    Settle(monitor);
    monitor.Stop();
    EXPECT_TRUE(monitor.Ended());
}

TEST_F(LiveMonitors, AFolderThatCannotBeWatchedIsReportedOnceAndEndsTheWorker)
{
    MonitorWorkerSetup setup = Setup();
    setup.jobs[0].folder = dir.path() + "/missing";
    LiveMonitor monitor(setup);
    ASSERT_TRUE(monitor.WaitForReports(1));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return monitor.Ended(); }));
    const std::vector<MonitorReport> reports = monitor.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].items.empty());
    EXPECT_TRUE(reports[0].error.contains(dir.path() + "/missing")) << reports[0].error.toStdString();
}

TEST_F(LiveMonitors, AFolderRemovedWhileWatchedIsReported)
{
    QTemporaryDir inner(dir.path() + "/inner-XXXXXX");
    MonitorWorkerSetup setup = Setup();
    setup.jobs[0].folder = inner.path();
    setup.scanAdvice = "Automatic EoD update sequences abandoned until manually restarted";
    LiveMonitor monitor(setup);
    Settle(monitor);
    FolderSpy spy(inner.path());
    ASSERT_TRUE(spy.Watching());
    WriteFile(inner.path() + "/eod.txt", "x\n");
    // The pass it brings notes the folder's entries and pauses; the folder goes meanwhile.
    ASSERT_TRUE(spy.WaitFor(IN_CLOSE_NOWRITE, QByteArray())) << "no pass noted the folder";
    ASSERT_TRUE(inner.remove());
    ASSERT_TRUE(monitor.WaitForReports(1));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return monitor.Ended(); }));
    const std::vector<MonitorReport> reports = monitor.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].error, "[" + inner.path() + "] directory access failure");
    EXPECT_EQ(reports[0].advice, QStringList{"Automatic EoD update sequences abandoned until manually restarted"});
}

TEST(MonitorReportError, TheEventCarriesTheErrorAndItsAdviceLines)
{
    MonitorReport none;
    EXPECT_NO_THROW(MonitorReport_ThrowError(none, "Module::Handler"));
    MonitorReport failed;
    failed.error = "[/in] directory access failure";
    failed.advice = {"Automatic Shorts update sequences abandoned until manually restarted"};
    try {
        MonitorReport_ThrowError(failed, "Module::Handler");
        FAIL() << "no event raised";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), "Module::Handler");
        EXPECT_EQ(e.GetMessage(), "[/in] directory access failure");
        EXPECT_EQ(e.GetAdvice(), failed.advice);
    }
}

}   // namespace

// ---- the entries kept in a ledger beside the store

// A file's last-write time `seconds` from now.
void DateFrom(const QString& path, qint64 seconds)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec at[2] = {{now.tv_sec + seconds, now.tv_nsec}, {now.tv_sec + seconds, now.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), at, 0), 0);
}

// A download written while the clock runs ahead (dated three hours ahead,
// past the last update a file dated two hours ahead left), moved in whole.
void LandAhead(const QString& aside, const QString& folder, const char* name)
{
    WriteFile(aside + '/' + name, "x\n");
    DateFrom(aside + '/' + name, 3 * 3600);
    ASSERT_TRUE(QFile::rename(aside + '/' + name, folder + '/' + name));
}

// The monitors' clock set ahead; set right again when it goes.
struct ClockAhead {
    explicit ClockAhead(qint64 seconds) { MonitorSetClockShift(seconds); }
    ~ClockAhead() { MonitorSetClockShift(0); }
};

// Stores the point a pane stores as it asks about the report's file at
// `index` (the last: every file asked about; an earlier one: those after it
// are still to be offered).
void StorePoint(const DovraField& group, const MonitorReport& report, std::optional<size_t> index = std::nullopt)
{
    MonitorUnasked unasked;
    const MonitorRestart stored = MonitorGroupRestart(MonitorReadGroup(group, QString()));
    MonitorWriteRestart(group, unasked.Asking(stored, report, index.value_or(report.items.size() - 1)));
}

struct LedgerRestartCase {
    const char* title;
    bool unsaved = false;     // a download offered after the point stored, its own point never stored
    bool putBack = false;     // a counted file taken away (a later point without it), put back at its time
    bool olderGroup = false;  // the point's entries in the group, as an older version stored them
    bool heldUnasked = false; // the point leaves a file to offer, held open at the next start
};

// A folder of 3,000 downloads counted while the clock ran a day ahead (one
// dated two hours ahead, so the last update is), the point stored beside the
// store as a pane stores it, the worker stopped; the clock set right, two
// downloads land, the worker started from the stored point: it offers the two
// and nothing counted before, whatever the ledger holds after the point, and a
// file whose entry went with it; an older group's entries move to a ledger,
// none lost.
TEST_F(LiveMonitors, AStartFromTheStoredPointAfterTheClockWentBackOffersOnlyWhatItLacks)
{
    constexpr int kCounted = 3000;
    const LedgerRestartCase cases[] = {
        {.title = "as stored"},
        {.title = "records after the point that no stored point took", .unsaved = true},
        {.title = "a counted file taken away and put back", .putBack = true},
        {.title = "an older version's group", .olderGroup = true},
        {.title = "a file left to offer, held open through a start", .heldUnasked = true},
    };
    for (const LedgerRestartCase& c : cases) {
        SCOPED_TRACE(c.title);
        QTemporaryDir downloads, store, aside;
        ASSERT_TRUE(downloads.isValid() && store.isValid() && aside.isValid());
        const QString ledgers = store.path() + "/Mine.Vdeskpds.seen";
        for (int i = 0; i < kCounted; ++i) {
            const QString path = downloads.path() + QStringLiteral("/old%1.txt").arg(i, 4, 10, QChar('0'));
            WriteFile(path, "x\n");
            DateFrom(path, -2 * 86400 + i);
        }
        WriteFile(downloads.path() + "/ahead.txt", "x\n");
        DateFrom(downloads.path() + "/ahead.txt", 2 * 3600);
        MonitorWorkerSetup setup{.jobs = {{.wildcard = "*.txt", .folder = downloads.path(), .ledgerFolder = ledgers}},
                                 .pauseMs = 100};
        DovraField group(QStringLiteral("BulkOHLCvEoD"));
        QStringList want = {"new1.txt", "new2.txt"};
        QString left;   // the file the point leaves to offer (heldUnasked)
        {
            ClockAhead clock(86400);
            LiveMonitor first(setup);
            ASSERT_TRUE(first.WaitForReports(1, 30000));
            const std::vector<MonitorReport> reports = first.Reports();
            const MonitorReport& counted = reports[0];
            ASSERT_EQ(counted.items.size(), size_t(kCounted + 1));
            StorePoint(group, counted, c.heldUnasked ? counted.items.size() - 2 : counted.items.size() - 1);
            if (c.heldUnasked)
                left = counted.items.back().file.path;
            if (c.putBack) {
                ASSERT_TRUE(QFile::rename(downloads.path() + "/old0017.txt", aside.path() + "/old0017.txt"));
                LandAhead(aside.path(), downloads.path(), "mid.txt");
                ASSERT_TRUE(first.WaitForReports(2));
                StorePoint(group, first.Reports()[1]);
                want << "old0017.txt";
            }
            if (c.unsaved) {
                LandAhead(aside.path(), downloads.path(), "unsaved.txt");
                ASSERT_TRUE(first.WaitForReports(2));
                want << "unsaved.txt";
            }
            first.Stop();
        }
        const DovraField seen = group.SelectItem(QStringLiteral("SeenFiles"));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen.GetCount(), c.heldUnasked ? 1 : 0) << "no entry in the group, only the file still to offer";
        const MonitorGroup stored = MonitorReadGroup(group, QString());
        ASSERT_TRUE(stored.ledger.has_value());
        const std::optional<MonitorSeen> entries = MonitorLedgerEntries(ledgers, *stored.ledger);
        ASSERT_TRUE(entries.has_value());
        // Every file counted: the old ones, the one ahead, and with putBack the one
        // that landed while another was away (which went).
        EXPECT_EQ(entries->size(), kCounted + 1 - (c.heldUnasked ? 1 : 0));
        if (c.olderGroup)
            ASSERT_TRUE(MonitorWriteRestart(group, {.lastUpdate = stored.seenMark, .seen = entries}));
        if (c.putBack)
            ASSERT_TRUE(QFile::rename(aside.path() + "/old0017.txt", downloads.path() + "/old0017.txt"));

        WriteFile(downloads.path() + "/new1.txt", "x\n");
        WriteFile(downloads.path() + "/new2.txt", "x\n");
        const int holder = c.heldUnasked ? OpenFile(left, O_RDWR) : -1;
        auto startFromGroup = [&] {
            const MonitorRestart start = MonitorGroupRestart(MonitorReadGroup(group, QString()));
            setup.jobs[0].lastUpdate = start.lastUpdate;
            setup.jobs[0].seen = start.seen;
            setup.jobs[0].ledger = start.ledger;
        };
        startFromGroup();
        LiveMonitor again(setup);
        ASSERT_TRUE(again.WaitForReports(1, 30000));
        ASSERT_TRUE(again.PassOnce(downloads.path()));
        again.Stop();
        QStringList offered;
        for (const MonitorReport& r : again.Reports())
            for (const MonitorReport::Item& i : r.items)
                offered << QFileInfo(i.file.path).fileName();
        offered.sort();
        want.sort();
        EXPECT_EQ(offered.join(' ').toStdString(), want.join(' ').toStdString());

        // The point after it names a ledger holding every file counted.
        StorePoint(group, again.Reports()[0]);
        const MonitorGroup after = MonitorReadGroup(group, QString());
        EXPECT_FALSE(after.seen.has_value()) << "the older group's entries left the group";
        ASSERT_TRUE(after.ledger.has_value());
        const std::optional<MonitorSeen> kept = MonitorLedgerEntries(ledgers, *after.ledger);
        ASSERT_TRUE(kept.has_value());
        for (int i = 0; i < kCounted; ++i) {
            const QString name = QStringLiteral("old%1.txt").arg(i, 4, 10, QChar('0'));
            EXPECT_EQ(kept->contains(name), name != QFileInfo(left).fileName()) << i;
        }
        EXPECT_TRUE(kept->contains("new1.txt") && kept->contains("new2.txt"));
        if (c.heldUnasked) {
            // Let go after that point: the next start offers it, and only it.
            EXPECT_FALSE(kept->contains(QFileInfo(left).fileName()));
            CloseFile(holder);
            startFromGroup();
            LiveMonitor last(setup);
            ASSERT_TRUE(last.WaitForReports(1, 30000));
            ASSERT_TRUE(last.PassOnce(downloads.path()));
            last.Stop();
            EXPECT_EQ(Paths(last.Reports()), std::vector<std::string>({left.toStdString()}));
        }
    }
}
