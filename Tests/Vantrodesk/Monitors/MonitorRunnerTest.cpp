// The monitors' hand-over to the owner's thread: live workers on real pumps
// and inotify, reports handled one after another (never inside a handler's own
// modal loop), nothing after a stop or once the runner is gone, and a worker
// that ended after its error started again.
#include "MonitorRunner.h"
#include "FolderSpy.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace RunnerTest {

class RunnerOwner : public QelpeerTarget
{
public:
    RunnerOwner() : QelpeerTarget("RunnerOwner", 0) {}
    ~RunnerOwner() override { DetachTarget(); }
};

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs every call posted to this thread so far (a stopped worker's among them).
bool RunPosted()
{
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&ran] { ran = true; }, Qt::QueuedConnection);
    return VantroTest::PumpUntil([&] { return ran; }, 10000);
}

struct Seen {
    int slot;
    QString path;
    qint64 size;
};

class Runner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        runner.reset();
        owner.reset();
        CleanupVantro();
    }
    MonitorWorkerSetup Setup(const QString& folder) const
    {
        return {.jobs = {{.wildcard = "*.txt", .parsingStyle = "Metastock - TXT", .folder = folder}}, .pauseMs = 300};
    }
    void Make(MonitorRunner::Handler handler)
    {
        owner = std::make_unique<RunnerOwner>();
        runner = std::make_unique<MonitorRunner>(*owner, std::move(handler));
    }
    QTemporaryDir dir;
    std::unique_ptr<RunnerOwner> owner;
    std::unique_ptr<MonitorRunner> runner;
};

TEST_F(Runner, AFileWrittenInPiecesReachesTheHandlerOnceAndWhole)
{
    std::vector<Seen> seen;
    Make([&](int slot, const MonitorReport& r) {
        for (const MonitorReport::Item& i : r.items)
            seen.push_back({slot, i.file.path, i.file.size});
    });
    ASSERT_TRUE(runner->Start(2, "RunnerEoD", Setup(dir.path())));
    EXPECT_TRUE(runner->Running(2));
    EXPECT_FALSE(runner->Running(0));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return runner->LastPassBegan(2) > 0; }, 10000)) << "watching";
    QByteArray whole;
    {
        QFile f(dir.path() + "/eod.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int piece = 0; piece < 4; ++piece) {
            const QByteArray bytes = QByteArray::number(piece).repeated(500) + '\n';
            whole += bytes;
            f.write(bytes);
            f.flush();
            VantroTest::PumpUntil([] { return false; }, 500);   // the owner's thread keeps running
        }
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !seen.empty(); }, 10000));
    // Nothing more comes: a change of no file the job takes brings a pass, handed over without a call.
    const qint64 t = MonitorPassClock();
    Write(dir.path() + "/other.csv", "x\n");
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return runner->LastPassBegan(2) > t; }, 10000));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].slot, 2);
    EXPECT_EQ(seen[0].path, dir.path() + "/eod.txt");
    EXPECT_EQ(seen[0].size, whole.size());
}

TEST_F(Runner, AReportArrivingDuringAHandlersModalLoopWaitsForIt)
{
    int depth = 0, deepest = 0;
    QStringList order;
    Make([&](int, const MonitorReport& r) {
        ++depth;
        deepest = std::max(deepest, depth);
        order << QFileInfo(r.items.at(0).file.path).fileName();
        if (order.size() == 1) {
            // A question box's loop: the second file lands while it is open.
            Write(dir.path() + "/second.txt", "2\n");
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return runner->Pending() >= 1; }, 10000))
                << "the second report should wait for this handler";
            EXPECT_EQ(runner->Pending(), 1);
        }
        --depth;
    });
    ASSERT_TRUE(runner->Start(0, "RunnerNest", Setup(dir.path())));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return runner->LastPassBegan(0) > 0; }, 10000)) << "watching";
    Write(dir.path() + "/first.txt", "1\n");
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return order.size() >= 2; }, 15000));
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(order, QStringList({"first.txt", "second.txt"}));
}

TEST_F(Runner, NothingArrivesAfterAStopOrOnceTheRunnerIsGone)
{
    int handled = 0;
    Make([&](int, const MonitorReport&) { ++handled; });
    Write(dir.path() + "/there.txt", "x\n");
    // The first scan tests there.txt (opens it read-only) and then reports; a
    // stop waits for the worker, so its report is on its way by then, held in
    // this thread's queue (not run until RunPosted).
    FolderSpy spy(dir.path());
    ASSERT_TRUE(spy.Watching());
    ASSERT_TRUE(runner->Start(1, "RunnerStop", Setup(dir.path())));
    ASSERT_TRUE(spy.WaitFor(IN_CLOSE_NOWRITE, "there.txt")) << "no scan tested the file";
    runner->Stop(1);
    EXPECT_FALSE(runner->Running(1));
    EXPECT_EQ(runner->PumpId(1), 0u);
    ASSERT_TRUE(RunPosted());
    EXPECT_EQ(handled, 0);

    ASSERT_TRUE(runner->Start(1, "RunnerGone", Setup(dir.path())));
    ASSERT_TRUE(spy.WaitFor(IN_CLOSE_NOWRITE, "there.txt")) << "no scan tested the file";
    runner.reset();   // the store's pane goes (its workers stopped): its queued report must not arrive
    ASSERT_TRUE(RunPosted());
    EXPECT_EQ(handled, 0);
}

TEST_F(Runner, AWorkerThatEndedAfterItsErrorIsStartedAgain)
{
    std::vector<QString> errors;
    std::vector<QString> files;
    Make([&](int, const MonitorReport& r) {
        if (!r.error.isEmpty())
            errors.push_back(r.error);
        for (const MonitorReport::Item& i : r.items)
            files.push_back(i.file.path);
    });
    ASSERT_TRUE(runner->Start(0, "RunnerGoneFolder", Setup(dir.path() + "/missing")));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !errors.empty(); }, 10000));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !runner->Running(0); }, 5000));
    Write(dir.path() + "/later.txt", "x\n");
    ASSERT_TRUE(runner->Start(0, "RunnerAgain", Setup(dir.path())));
    EXPECT_TRUE(runner->Running(0));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !files.empty(); }, 10000));
    EXPECT_EQ(files[0], dir.path() + "/later.txt");
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace RunnerTest
