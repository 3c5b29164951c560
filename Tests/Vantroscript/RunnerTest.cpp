#include "ProcessCheck.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace RunnerTest {

// The runner prints what the script left on the stack: five daily bars stepped once each.
TEST(ScriptRunner, PrintsWhatTheScriptLeftOnTheStack)
{
    QProcess runner;
    runner.start(QStringLiteral(VANTROSCRIPT_RUNNER),
                 {QStringLiteral("--scan"), QStringLiteral("--code"), QStringLiteral("ABC"),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("bars.csv")),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py"))});
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().constData();
    EXPECT_EQ(QString::fromUtf8(runner.readAllStandardOutput()),
              QStringLiteral("result ok\nint bars = 5\ndouble half = 2.5\nselected 1\ncomments ABC scanned\n"));
}

TEST(ScriptRunner, RefusesABadBarFile)
{
    QProcess runner;
    runner.start(QStringLiteral(VANTROSCRIPT_RUNNER),
                 {VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py")),
                  VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("scan.py"))});
    ASSERT_TRUE(runner.waitForFinished(60000));
    EXPECT_EQ(runner.exitCode(), 2);
    EXPECT_TRUE(runner.readAllStandardError().contains("expected date,open,high,low,close,volume"));
}

// A road by which a script starts processes, the number of pids it leaves, and what
// the run prints.
struct Road
{
    const char* name;
    const char* python;
    int left = 1;
    const char* output = nullptr;
};

const Road kRoads[] = {
    {.name = "CtypesFork", .python = ProcessCheck::kCtypesFork},
    {.name = "DaemonisingDoubleFork", .python = ProcessCheck::kDaemon},
    {.name = "PosixSpawn", .python = "pids.append(os.posix_spawn('/bin/sleep', ['sleep', '60'], os.environ))\n"},
    {.name = "PopenInANewSession",
     .python = "pids.append(subprocess.Popen(['sleep', '60'], start_new_session=True).pid)\n"},
    {.name = "ShellLeavesABackgroundJob",
     .python = "job = subprocess.run(['sh', '-c', 'sleep 60 >/dev/null 2>&1 & echo $!'], capture_output=True,\n"
               "                     text=True, check=True)\n"
               "pids.append(int(job.stdout))\n"},
    {.name = "ChildOfAnEndedScriptThread",
     .python = "t = threading.Thread(target=lambda: pids.append(subprocess.Popen(['sleep', '60']).pid))\n"
               "t.start()\n"
               "t.join()\n"},
    {.name = "SubprocessRunOutputReachesTheRun",
     .python = "said = subprocess.run(['echo', 'hi'], capture_output=True, text=True, check=True).stdout.strip()\n"
               "print('echo said', said, flush=True)\n"
               "subprocess.run(['echo', 'straight'], check=True)\n",
     .left = 0,
     .output = "echo said hi\nstraight\n"},
};

// Whatever road a script starts a process by, none outlives its run: once the runner
// has ended, no pid the script left names a process, alive or unreaped (what the
// runner leaves comes to this program). A program the script waits for still runs and
// its output reaches the run's.
TEST(ScriptRunner, NoProcessAScriptStartsOutlivesItsRun)
{
    ProcessCheck::Subreaper adopter;
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString scriptPath = dir.filePath(QStringLiteral("road.py"));
        const QString pidsPath = dir.filePath(QStringLiteral("pids"));
        {
            QFile script(scriptPath);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            const std::string text = ProcessCheck::kPrologue + std::string(road.python) + ProcessCheck::WritePids(pidsPath);
            script.write(text.c_str());
        }
        QProcess runner;
        runner.start(QStringLiteral(VANTROSCRIPT_RUNNER),
                     {VantroTest::DataPath(VANTRO_TEST_DATA, QStringLiteral("bars.csv")), scriptPath});
        ASSERT_TRUE(runner.waitForFinished(60000));
        EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().constData();
        const QByteArray output = runner.readAllStandardOutput();
        if (road.output) {
            EXPECT_TRUE(output.contains(road.output)) << output.constData();
        }
        const std::vector<pid_t> pids = ProcessCheck::ReadPids(pidsPath);
        EXPECT_EQ(int(pids.size()), road.left);
        for (pid_t pid : pids) {
            EXPECT_EQ(ProcessCheck::ProcessLeft(pid), "") << "pid " << pid;
            ProcessCheck::EndLeftover(pid);
        }
    }
}

}   // namespace RunnerTest
