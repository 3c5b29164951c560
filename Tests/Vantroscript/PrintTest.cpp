// What a script prints reaches whoever started the run: each line it writes to
// sys.stdout or sys.stderr, in the order written, before the run's end is announced;
// and printing never waits for the user-interface thread: a script that prints a lot
// while that thread is busy elsewhere runs to its end, and text beyond what can wait
// is said to be dropped, never out of order.
#include "ScriptTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace PrintTest {

using ScriptFixture::ScriptTest;

struct PrintCase
{
    const char* name;
    const char* script;          // a complete script; {done} is a file it writes last
    QStringList printed;         // every line handed over, in order
    bool succeeds = true;
};

const PrintCase kPrints[] = {
    {"PrintToStdoutAndStderr",
     "import sys\nprint('first', 1)\nprint('to stderr', file=sys.stderr)\nsys.stdout.write('two ')\n"
     "sys.stdout.write('parts\\n')\nprint('no end', end='')\n",
     {"first 1", "to stderr", "two parts", "no end"}},
    {"PrintThenFail", "print('before')\nprint('the failure')\nraise ValueError('bad value')\n",
     {"before", "the failure"}, false},
    {"PrintFromAThread",
     "import threading\nprint('main')\nt = threading.Thread(target=lambda: print('thread'))\nt.start()\nt.join()\n"
     "print('main again')\n",
     {"main", "thread", "main again"}},
    {"TextThatIsNotUtf8", "print('a\\udcffb')\nprint('\\u65e5\\u672c')\n", {"a\\udcffb", "\u65e5\u672c"}},
};

class Prints : public ScriptTest, public ::testing::WithParamInterface<PrintCase>
{
};

TEST_P(Prints, EveryLineInOrderBeforeTheEnd)
{
    QStringList printed;
    bool ended = false;
    QStringList printedAtEnd;
    ExpertAdvisorEnd end;
    QEventLoop loop;
    ASSERT_TRUE(ExpertAdvisor_Start(
        Stack(), GetParam().script, ExpertAdvisorKind::Chart, &loop,
        [&](const ExpertAdvisorEnd& e) {
            end = e;
            ended = true;
            printedAtEnd = printed;
            loop.quit();
        },
        QString(), [&](const QStringList& lines) { printed += lines; }));
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    ASSERT_TRUE(ended);
    EXPECT_EQ(end.succeeded, GetParam().succeeds) << (end.failure ? end.failure->Text().toStdString() : "");
    EXPECT_EQ(printedAtEnd, GetParam().printed) << "every line, before the end";
    EXPECT_EQ(printed, GetParam().printed) << "nothing after the end";
}

INSTANTIATE_TEST_SUITE_P(Host, Prints, ::testing::ValuesIn(kPrints),
                         [](const auto& info) { return std::string(info.param.name); });

struct FloodCase
{
    const char* name;
    int lines;          // "line <n>" padded to 64 characters, n from 0
    bool allKept;       // within what may wait for the user-interface thread
};

const FloodCase kFloods[] = {
    {"ManyLines", 40000, true},
    {"MoreThanCanWait", 120000, false},
};

class Flood : public ScriptTest, public ::testing::WithParamInterface<FloodCase>
{
};

TEST_P(Flood, TheScriptRunsToItsEndWhileTheUserInterfaceThreadIsBusy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString done = QDir(dir.path()).filePath(QStringLiteral("done"));
    const std::string script = "for n in range(" + std::to_string(GetParam().lines) + "):\n"
                               "    print(('line %d' % n).ljust(63, '.'))\n"
                               "open(r'" + done.toStdString() + "', 'w').write('done')\n";
    QStringList printed;
    bool ended = false;
    ExpertAdvisorEnd end;
    QEventLoop loop;
    ASSERT_TRUE(ExpertAdvisor_Start(
        Stack(), QByteArray::fromStdString(script), ExpertAdvisorKind::Chart, &loop,
        [&](const ExpertAdvisorEnd& e) {
            end = e;
            ended = true;
            loop.quit();
        },
        QString(), [&](const QStringList& lines) { printed += lines; }));
    // This thread handles no event until the script has written its last file: the
    // script got there without it.
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(done) && waited.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_TRUE(QFileInfo::exists(done)) << "the script waited for the user-interface thread";
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!ended)
        loop.exec();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(end.succeeded) << (end.failure ? end.failure->Text().toStdString() : "");

    // The lines kept come in the order written, from the first; the rest is said.
    const int kept = GetParam().allKept ? GetParam().lines : int(printed.size()) - 1;
    ASSERT_GE(kept, 1);
    for (int n = 0; n < kept; ++n)
        ASSERT_EQ(printed[n], QStringLiteral("line %1").arg(n).leftJustified(63, u'.')) << n;
    if (GetParam().allKept) {
        EXPECT_EQ(printed.size(), GetParam().lines);
    } else {
        // 64 bytes a line; what was not kept is the rest of the lines.
        EXPECT_LT(kept, GetParam().lines);
        const qint64 droppedBytes = qint64(GetParam().lines - kept) * 64;
        EXPECT_EQ(printed.back(), QStringLiteral("[%1 bytes the script printed are not shown: it printed faster "
                                                 "than they could be taken]").arg(droppedBytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Host, Flood, ::testing::ValuesIn(kFloods),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace PrintTest
