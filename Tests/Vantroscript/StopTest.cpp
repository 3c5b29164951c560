// Runs on the script thread: the event loop goes on while a script runs (a timer keeps
// firing), a run past its limit or stopped by the user ends within a bound wherever a
// stop can cut the call short, a C call that cannot be cut short ends first and its
// run's results are discarded, and the script's chart calls reach the chart on the
// user-interface thread.
#include "ScriptTestSupport.h"

#include "QzModules.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <thread>

namespace StopTest {

using ScriptFixture::ScriptTest;

// What a run looked like from the event loop.
struct Outcome
{
    bool started = false;
    bool ended = false;
    ExpertAdvisorEnd end;
    double seconds = 0.0;            // start to announced end
    double afterStop = -1.0;         // stop request to announced end
    int ticks = 0;                   // 20 ms timer ticks handled during the run
    bool runningDuring = false;      // ExpertAdvisor_IsRunning() seen from a tick
};

class StopTest : public ScriptTest
{
protected:
    // Starts `script` and handles events until its end is announced; with stopAfterMs
    // set, the user stops it that long after the start; with `stopWhen`, as soon as it
    // holds (checked at each tick).
    Outcome Run(const std::string& script, int stopAfterMs = -1, std::function<bool()> stopWhen = nullptr)
    {
        Outcome o;
        QEventLoop loop;
        QTimer ticker, stopper, giveUp;
        QElapsedTimer clock, sinceStop;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++o.ticks;
            o.runningDuring = o.runningDuring || ExpertAdvisor_IsRunning();
            if (stopWhen && stopWhen()) {
                stopWhen = nullptr;
                sinceStop.start();
                EXPECT_EQ(ExpertAdvisor_Interrupt(), 1);
            }
        });
        stopper.setSingleShot(true);
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            sinceStop.start();
            EXPECT_EQ(ExpertAdvisor_Interrupt(), 1);
        });
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        clock.start();
        o.started = ExpertAdvisor_Start(Stack(), QByteArray::fromStdString(script), ExpertAdvisorKind::Chart, &loop,
                                        [&](const ExpertAdvisorEnd& end) {
                                            o.end = end;
                                            o.ended = true;
                                            o.seconds = clock.elapsed() / 1000.0;
                                            if (sinceStop.isValid())
                                                o.afterStop = sinceStop.elapsed() / 1000.0;
                                            loop.quit();
                                        });
        if (!o.started)
            return o;
        ticker.start();
        if (stopAfterMs >= 0)
            stopper.start(stopAfterMs);
        giveUp.start(120000);
        loop.exec();
        return o;
    }
};

struct StopCase
{
    const char* name;
    const char* script;
};

// Each case would run for a minute or forever.
const StopCase kStoppable[] = {
    {"Loop", "while True:\n    pass\n"},
    {"LoopCatchingException", "while True:\n    try:\n        pass\n    except Exception:\n        pass\n"},
    {"Sleep", "import time\ntime.sleep(60)\n"},
    {"BacktrackingRegex", "import re\nre.match(r'(a+)+$', 'a' * 40 + 'b')\n"},
    {"BlockingRead", "import os\nr, w = os.pipe()\nos.read(r, 1)\n"},
    {"LockWait", "import threading\nlock = threading.Lock()\nlock.acquire()\nlock.acquire()\n"},
    // No signal reaches the script thread while these run (as when a sanitizer holds
    // signals back): the stop must still get in, through a C call that keeps the GIL.
    {"BacktrackingRegexWithSignalsHeld", "import re, signal\n"
                                         "held = signal.pthread_sigmask(signal.SIG_BLOCK, range(signal.SIGRTMIN, signal.SIGRTMAX + 1))\n"
                                         "try:\n    re.match(r'(a+)+$', 'a' * 40 + 'b')\n"
                                         "finally:\n    signal.pthread_sigmask(signal.SIG_SETMASK, held)\n"},
    {"LoopWithSignalsHeld", "import signal\n"
                            "held = signal.pthread_sigmask(signal.SIG_BLOCK, range(signal.SIGRTMIN, signal.SIGRTMAX + 1))\n"
                            "try:\n    while True:\n        pass\n"
                            "finally:\n    signal.pthread_sigmask(signal.SIG_SETMASK, held)\n"},
};

class Stoppable : public StopTest, public ::testing::WithParamInterface<StopCase>
{
};

TEST_P(Stoppable, EndsSoonAfterItsTimeLimitWhileEventsGoOn)
{
    ExpertAdvisor_SetTimeLimit(300);
    const Outcome o = Run(GetParam().script);
    ASSERT_TRUE(o.ended);
    EXPECT_FALSE(o.end.succeeded);
    EXPECT_TRUE(o.end.stopped);
    ASSERT_TRUE(o.end.failure);
    EXPECT_EQ(o.end.failure->GetMessage(), "Script stopped: it ran past its time limit of 300 ms");
    EXPECT_EQ(o.end.failure->GetModule(), "ExpertAdvisor_RunScript");
    EXPECT_GE(o.seconds, 0.3);
    EXPECT_LT(o.seconds, 10.0);
    // A loaded machine handles only a few of the 20 ms ticks in 300 ms; two show that
    // the events went on.
    EXPECT_GE(o.ticks, 2);
    EXPECT_TRUE(o.runningDuring);
    EXPECT_FALSE(ExpertAdvisor_IsRunning());
}

TEST_P(Stoppable, EndsSoonAfterTheUserStopsIt)
{
    ExpertAdvisor_SetTimeLimit(0);
    // Stopped from the 15th tick (about 300 ms in): counted rather than timed, so a
    // loaded machine that handles fewer ticks still shows the events going on.
    int ticks = 0;
    const Outcome o = Run(GetParam().script, -1, [&] { return ++ticks == 15; });
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.end.stopped);
    ASSERT_TRUE(o.end.failure);
    EXPECT_EQ(o.end.failure->GetMessage(), "Script stopped on request");
    EXPECT_GE(o.afterStop, 0.0);
    EXPECT_LT(o.afterStop, 10.0);
    EXPECT_GE(o.ticks, 15);
    // Nothing of the stop is left pending for the next run.
    ExpertAdvisor_SetTimeLimit(30000);
    EXPECT_EQ(Eval("import time\ntime.sleep(0.05)", "'after'"), "'after'");
}

INSTANTIATE_TEST_SUITE_P(Host, Stoppable, ::testing::ValuesIn(kStoppable),
                         [](const auto& info) { return std::string(info.param.name); });

// A sum over a long range is one C call that checks for no signal: the stop waits for
// it, the events do not, and what the script does after it never reaches the chart,
// even when the script swallows the stop exception.
TEST_F(StopTest, ACallThatCannotBeCutShortEndsFirstAndItsResultsAreDiscarded)
{
    ExpertAdvisor_SetTimeLimit(0);
    const std::string script = "import QzRoot\nQzRoot.Declvar_i('before', 1)\n"
                               "try:\n    total = sum(range(10 ** 8))\nexcept BaseException:\n    pass\n"
                               "QzRoot.Declvar_i('after', 1)\n";
    // Stopped once the script is past its first chart call, inside the sum.
    const Outcome o = Run(script, -1, [&] { return Stack().GetVarsInt().count(QStringLiteral("before")) == 1; });
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.end.stopped);
    ASSERT_TRUE(o.end.failure);
    EXPECT_EQ(o.end.failure->GetMessage(), "Script stopped on request");
    EXPECT_EQ(Stack().GetVarsInt().count(QStringLiteral("after")), 0u);
    // The timer kept firing while the call ran.
    EXPECT_GE(o.ticks, 5);
}

// A run that reached its end after the user stopped it still counts as stopped.
TEST_F(StopTest, ARunStoppedDuringItsLastCallIsNotASuccess)
{
    ExpertAdvisor_SetTimeLimit(0);
    const Outcome o = Run("total = sum(range(10 ** 8))\n", 100);
    ASSERT_TRUE(o.ended);
    EXPECT_FALSE(o.end.succeeded);
    EXPECT_TRUE(o.end.stopped);
}

// The script hammers a chart element while the user-interface thread keeps doing work
// of its own on the same element's state: never both at once, and both get on.
TEST_F(StopTest, ChartCallsNeverOverlapTheUserInterfaceThreadsWork)
{
    const unsigned long uiThread = static_cast<unsigned long>(pthread_self());
    int busyTicks = 0;
    QTimer busy;
    busy.setInterval(2);
    QObject::connect(&busy, &QTimer::timeout, [&] {
        cta->uiBusy = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cta->uiBusy = false;
        ++busyTicks;
    });
    busy.start();
    const Outcome o = Run("import time, builtins, threading, QzRoot, QzStack, QzSeries\n"
                          "builtins._qz_out = str(threading.get_ident())\n"
                          "h = QzRoot.StackOpen('this')\nQzStack.Rewind(h)\nQzStack.Step(h, 5, 3)\n"
                          "hc = " + std::to_string(cta->GetHandle()) + "\n"
                          "end = time.monotonic() + 0.5\n"
                          "while time.monotonic() < end:\n"
                          "    QzSeries.EA_SetShadeBar(hc, 5, 1, 3, 9)\n");
    busy.stop();
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.end.succeeded) << (o.end.failure ? o.end.failure->Text().toStdString() : "");
    EXPECT_NE(Out(), std::to_string(uiThread));   // the script ran on a thread of its own
    EXPECT_EQ(cta->DayShade(3, 0), 9);
    EXPECT_GT(cta->sets.load(), 100);
    EXPECT_GE(busyTicks, 20);
    EXPECT_EQ(cta->overlaps.load(), 0);
}

// Chart creation pumps messages: the view builds the chart on the user-interface thread.
TEST_F(StopTest, ChartsAreCreatedOnTheUserInterfaceThread)
{
    std::thread::id factoryThread;
    view->SetFactory([&](const QString& name) -> ChartCtrl* {
        factoryThread = std::this_thread::get_id();
        return name == QLatin1String("RSI") ? IndicatorFixture_MakeChart(*IndicatorCatalog_Find(name)) : nullptr;
    });
    EXPECT_EQ(Eval("", "QzStack.Prerequisites(h, 'RSI')"), "'created'");
    EXPECT_EQ(factoryThread, std::this_thread::get_id());
}

// No module function body can be reached except through the call that waits for the
// user-interface thread: every function of every registered module is a replaced one.
TEST_F(StopTest, EveryModuleFunctionWaitsForTheUserInterfaceThread)
{
    std::string names;
    for (const QzModuleEntry* m = Qz_Modules(); m->name; ++m)
        names += std::string(names.empty() ? "" : ", ") + m->name;
    EXPECT_EQ(Eval("import " + names + "\nmodules = [" + names + "]",
                   "[m.__name__ + '.' + n for m in modules for n in dir(m)\n"
                   " if type(getattr(m, n)).__name__ == 'builtin_function_or_method'\n"
                   " and type(getattr(m, n).__self__).__name__ != 'PyCapsule']"),
              "[]");
}

TEST_F(StopTest, ASecondStartIsRefusedWhileARunIsInProgress)
{
    ExpertAdvisor_SetTimeLimit(0);
    bool refused = false;
    QString refusal;
    QTimer second;
    second.setSingleShot(true);
    QObject::connect(&second, &QTimer::timeout, [&] {
        ClearQelpevent();
        refused = !ExpertAdvisor_Start(Stack(), "x = 1\n", ExpertAdvisorKind::Scan, nullptr,
                                       [](const ExpertAdvisorEnd&) { ADD_FAILURE() << "the refused run ended"; });
        refusal = GetQelpevent() ? GetQelpevent()->GetMessage() : QString();
        ExpertAdvisor_Interrupt();
    });
    second.start(100);
    const Outcome o = Run("import time\ntime.sleep(60)\n");
    EXPECT_TRUE(refused);
    EXPECT_EQ(refusal, "Another script is running: the nested run is refused");
    EXPECT_TRUE(o.end.stopped);
}

// Who waits for the script thread is called once no run is in progress, in the order
// asked: a waiter that starts a run leaves the next one waiting for that run's end, and
// one whose context is gone is passed over.
TEST_F(StopTest, WaitersAreCalledInTurnOnceNoRunIsInProgress)
{
    QStringList calls;
    const auto served = [&](qsizetype n) {
        QDeadlineTimer deadline(30000);
        while (calls.size() < n && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return calls.size() >= n;
    };
    const auto end = [&](const char* name) { return [&calls, name](const ExpertAdvisorEnd&) { calls << name; }; };
    ASSERT_TRUE(ExpertAdvisor_Start(Stack(), "import time\ntime.sleep(0.1)\n", ExpertAdvisorKind::Chart, nullptr,
                                    end("first run ended")));
    auto gone = std::make_unique<QObject>();
    ExpertAdvisor_WhenFree(nullptr, [&] {
        calls << "first waiter";
        EXPECT_TRUE(ExpertAdvisor_Start(Stack(), "x = 1\n", ExpertAdvisorKind::Chart, nullptr, end("second run ended")));
    });
    ExpertAdvisor_WhenFree(gone.get(), [&] { calls << "waiter of a context gone"; });
    ExpertAdvisor_WhenFree(nullptr, [&] { calls << (ExpertAdvisor_IsRunning() ? "second waiter, a run going" : "second waiter"); });
    gone.reset();
    ASSERT_TRUE(served(4)) << calls.join(u'|').toStdString();
    EXPECT_EQ(calls, (QStringList{"first run ended", "first waiter", "second run ended", "second waiter"}));

    // Nothing running: the waiter is called at the next turn of the event loop.
    calls.clear();
    ExpertAdvisor_WhenFree(nullptr, [&] { calls << "free"; });
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(served(1));
    EXPECT_EQ(calls, QStringList{"free"});
}

// The view closes while its script runs: the script's later calls find no stack.
TEST_F(StopTest, AStackDeletedDuringTheRunIsNoLongerReached)
{
    // Closed once the script has made its first call, during its sleep.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (view && Stack().GetVarsInt().count(QStringLiteral("a")) == 1)
            view.reset();
    });
    closer.start(10);
    const Outcome o = Run("import time, builtins, QzRoot\nQzRoot.Declvar_i('a', 1)\ntime.sleep(0.5)\n"
                          "try:\n    QzRoot.Getvar_i('a', 0)\nexcept ValueError as e:\n    builtins._qz_out = str(e)\n");
    ASSERT_TRUE(o.ended);
    EXPECT_TRUE(o.end.succeeded);
    EXPECT_EQ(Out(), "Null Tickmoor pointer");
}

TEST_F(StopTest, TheEndIsNotAnnouncedToAContextThatIsGone)
{
    int announced = 0;
    auto context = std::make_unique<QObject>();
    ASSERT_TRUE(ExpertAdvisor_Start(Stack(), "import time\ntime.sleep(0.2)\n", ExpertAdvisorKind::Chart, context.get(),
                                    [&](const ExpertAdvisorEnd&) { ++announced; }));
    context.reset();
    // The next run starts once the first has ended, and its end is announced.
    QEventLoop loop;
    QTimer retry;
    bool second = false;
    QObject::connect(&retry, &QTimer::timeout, [&] {
        if (!second && !ExpertAdvisor_IsRunning())
            second = ExpertAdvisor_Start(Stack(), "x = 1\n", ExpertAdvisorKind::Chart, &loop,
                                         [&](const ExpertAdvisorEnd& end) {
                                             EXPECT_TRUE(end.succeeded);
                                             loop.quit();
                                         });
    });
    retry.start(10);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(second);
    EXPECT_EQ(announced, 0);
}

}   // namespace StopTest
