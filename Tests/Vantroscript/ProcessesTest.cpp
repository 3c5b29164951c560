// The processes of a run in the program's own process: the run's are ended with it,
// the program's own children are not. Starts processes: out of the thread sanitizer's
// run (test.sh).
#include "ScriptTestSupport.h"

#include "ProcessCheck.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace ProcessesTest {

class ScriptChildren : public ScriptFixture::ScriptTest
{
};

// A copy of the program forked through ctypes and a daemon are ended with their run,
// in the program itself, and reaped; the program's children started before the run,
// during it (on the user-interface thread, once the script's processes are there)
// and detached during it (the detached process comes to the program, a subreaper
// during the run, as the daemon did before) go on running.
TEST_F(ScriptChildren, TheRunsAreEndedAndTheProgramsOwnGoOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ready = dir.filePath(QStringLiteral("ready"));
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString pidsPath = dir.filePath(QStringLiteral("pids"));
    const QStringList sleep = {QStringLiteral("60")};
    QProcess before, during;
    before.start(QStringLiteral("/bin/sleep"), sleep);
    ASSERT_TRUE(before.waitForStarted());
    qint64 detached = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!QFile::exists(ready))
            return;
        poll.stop();
        during.start(QStringLiteral("/bin/sleep"), sleep);
        during.waitForStarted();
        QProcess::startDetached(QStringLiteral("/bin/sleep"), sleep, QString(), &detached);
        QFile(started).open(QIODevice::WriteOnly);
    });
    poll.start();
    const std::string setup = std::string(ProcessCheck::kPrologue) + ProcessCheck::kCtypesFork + ProcessCheck::kDaemon +
                              "open('" + ready.toStdString() + "', 'w').close()\n" + "while not os.path.exists('" +
                              started.toStdString() + "'):\n    time.sleep(0.01)\n" + ProcessCheck::WritePids(pidsPath);
    EXPECT_EQ(Eval(setup, "len(pids)"), "2");

    const std::vector<pid_t> pids = ProcessCheck::ReadPids(pidsPath);
    EXPECT_EQ(pids.size(), 2u);
    for (pid_t pid : pids) {
        EXPECT_EQ(ProcessCheck::ProcessLeft(pid), "") << "pid " << pid;
        ProcessCheck::EndLeftover(pid);
    }
    ASSERT_GT(detached, 0);
    for (qint64 pid : {before.processId(), during.processId(), detached})
        EXPECT_EQ(ProcessCheck::ProcessLeft(pid_t(pid)), "alive (state S)") << "pid " << pid;
    EXPECT_EQ(before.state(), QProcess::Running);
    EXPECT_EQ(during.state(), QProcess::Running);
    before.kill();
    during.kill();
    before.waitForFinished();
    during.waitForFinished();
    ProcessCheck::EndLeftover(pid_t(detached));
}

}   // namespace ProcessesTest
