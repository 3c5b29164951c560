/*
 * Checks how the host runs a script: its return code, what it reports on failure, how a run is
 * stopped, and what is left for the next one. Success is 1 and failure 0; a chart run reports the
 * failure as an event, while a scan run keeps it as the last event. Many tests finish with another
 * run, because a stopped, failed or exited script must leave nothing behind that affects it.
 * Others cover nested runs, fork, non-ASCII text, the meaning of module-level names and the Python
 * library in use.
 */
#include "ScriptTestSupport.h"

#include <QFile>
#include <chrono>
#include <thread>

namespace HostTest {

using ScriptFixture::Case;
using ScriptFixture::ScriptCase;
using ScriptFixture::ScriptTest;

TEST_F(ScriptTest, EmptyScriptSucceedsAndLeavesNoCurrentStack)
{
    // Collects the events reported from here to the end of the test; the count is checked last and
    // must be zero.
    QelpeventCapture reports;
    EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), ""), 1);
    // A module function kept past its run finds no running stack.
    ASSERT_EQ(ExpertAdvisor_RunScript(&Stack(), "import builtins, QzRoot\nbuiltins._qz_keep = QzRoot.Instance\n"), 1);
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* builtins = PyImport_AddModule("builtins");
    PyObject* fn = PyObject_GetAttrString(builtins, "_qz_keep");
    // PyObject_CallNoArgs must not be given null, so a failed lookup ends the test here.
    ASSERT_NE(fn, nullptr);
    PyObject* result = PyObject_CallNoArgs(fn);
    EXPECT_EQ(result, nullptr);
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    // Takes the exception out of the interpreter, so that no error is pending when the code below
    // calls Python again. The three references now belong to the test.
    PyErr_Fetch(&type, &value, &tb);
    EXPECT_TRUE(type && PyErr_GivenExceptionMatches(type, PyExc_ValueError));
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    // With no exception the empty text is compared, so the check fails with a message and does not
    // read a null pointer.
    EXPECT_STREQ(text ? PyUnicode_AsUTF8(text) : "", "Null Tickmoor pointer");
    // The X forms accept null, which is needed because any of these may be missing.
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    Py_XDECREF(result);
    Py_DECREF(fn);
    PyObject_DelAttrString(builtins, "_qz_keep");
    PyGILState_Release(gil);
    EXPECT_EQ(reports.Count(), 0u);
}

// One failing script with the text expected from it. The message has three parts separated by line
// breaks: the fixed first line, the line number, and the exception.
struct FailureCase
{
    const char* name;
    const char* script;
    const char* message;   // where it failed, then the exception as the traceback's last line says it
    const char* line;      // the failing line as the advice shows it
};

// Keeps the failure rows apart from other suites that use ScriptTest.
class RunFailure : public ScriptTest, public ::testing::WithParamInterface<FailureCase>
{
};

// A chart run reports the failure; a scan run keeps it as the last event instead.
TEST_P(RunFailure, ReportedByScriptKeptByScan)
{
    const FailureCase& c = GetParam();
    // Both ways of running get the same script and must give the same message and advice; they
    // differ in where the event ends up and in its module name.
    for (const bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "chart");
        // The last event outlives a run, so it is cleared for each round. Otherwise one left from
        // before could satisfy the scan check or break the chart check.
        ClearQelpevent();
        QelpeventCapture reports;
        const int rc = scan ? ExpertAdvisor_RunScan(&Stack(), c.script) : ExpertAdvisor_RunScript(&Stack(), c.script);
        EXPECT_EQ(rc, 0);
        Qelpevent event;
        if (scan) {
            EXPECT_EQ(reports.Count(), 0u);
            ASSERT_NE(GetQelpevent(), nullptr);
            // This is a copy, so the checks below do not depend on the stored event staying as it
            // is.
            event = *GetQelpevent();
        } else {
            ASSERT_EQ(reports.Count(), 1u);
            EXPECT_EQ(GetQelpevent(), nullptr);
            event = reports.Events()[0];
        }
        EXPECT_EQ(event.GetModule(), scan ? "ExpertAdvisor_RunScan" : "ExpertAdvisor_RunScript");
        EXPECT_EQ(event.GetMessage(), c.message);
        EXPECT_EQ(event.GetAdvice(), (QStringList{c.line, "Refer Tickmoor Diagnostic Console for further details",
                                                   "Activate via [Home] ribbon bar tab >> Console Window check box",
                                                   "The whole traceback is in the Output pane and on the Tickmoor Diagnostic Console"}));
        EXPECT_EQ(event.GetHResult(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Host, RunFailure,
                         ::testing::Values(FailureCase{"SyntaxError", "x = (1,\n",
                                                       "PyRun_SimpleString() failed\nScript failed at line 1\nSyntaxError: '(' was never closed", "1: x = (1,"},
                                           FailureCase{"UncaughtException", "x = 1\nraise KeyError('gone')\n",
                                                       "PyRun_SimpleString() failed\nScript failed at line 2\nKeyError: 'gone'", "2: raise KeyError('gone')"},
                                           FailureCase{"InAFunctionItCalls", "def f(n):\n    return 10 // n\nx = f(0)\n",
                                                       "PyRun_SimpleString() failed\nScript failed at line 2\nZeroDivisionError: integer division or modulo by zero",
                                                       "2: return 10 // n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three runs in order: the first sets a script variable and a stack variable, and the later two
// look for them. Only the one declared through QzRoot is still there, since it lives on the stack
// and not in the script's names.
TEST_F(ScriptTest, ScriptVariablesEndWithTheRunStackVariablesStay)
{
    ASSERT_EQ(Eval("import builtins\nsecret = 41\nQzRoot.Declvar_i('kept', 7)", "secret + 1"), "42");
    EXPECT_EQ(Eval("", "secret"), "NameError: name 'secret' is not defined");
    EXPECT_EQ(Eval("", "QzRoot.Getvar_i('kept', 0)"), "7");
}

TEST_F(ScriptTest, SysExitZeroOrNoneSucceedsOtherCodesFail)
{
    // The three forms mean the same to Python, an exit without an error, and the host must count
    // them as success and not end the program.
    for (const char* script : {"import sys\nsys.exit(0)\n", "import sys\nsys.exit()\n", "raise SystemExit(None)\n"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), script), 1);
    }
    // Starts after the successful exits, so the single event counted below belongs to sys.exit(3).
    QelpeventCapture reports;
    EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), "import sys\nQzRoot = 1\nsys.exit(3)\nprint('not reached')\n"), 0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Events()[0].GetMessage(), "Script called sys.exit(3)");
    // The program goes on and the next run works.
    EXPECT_EQ(Eval("", "1 + 1"), "2");
}

// A script that does not end by itself, and the name for its test.
struct LoopCase
{
    const char* name;
    const char* script;
};

// Separate fixture, so that only the loop scripts run under the short time limit.
class EndlessLoop : public ScriptTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(EndlessLoop, StoppedAtTheTimeLimit)
{
    // The limit is in milliseconds and stays in force until it is set again, so it is raised
    // before the follow-up run.
    ExpertAdvisor_SetTimeLimit(300);
    QelpeventCapture reports;
    // The steady clock does not jump when the system time is changed, so the measured span is
    // reliable.
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), GetParam().script), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Wide on purpose: a busy machine may stop the script well after 300 ms, and the check only
    // has to tell a stop from a hang.
    EXPECT_LT(seconds, 10.0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Events()[0].GetMessage(), "Script stopped: it ran past its time limit of 300 ms");
    // Nothing of the stop is left pending for the next run.
    ExpertAdvisor_SetTimeLimit(30000);
    // The short sleep gives a stop that arrives late time to strike this run. If one were pending,
    // the result would be an error and not 'after'.
    EXPECT_EQ(Eval("import time\ntime.sleep(0.05)", "'after'"), "'after'");
}

// The second loop catches Exception on each turn, so the stop must get past such a handler. The
// third runs inside a function, where the stop must end the whole script and not just the call.
INSTANTIATE_TEST_SUITE_P(Host, EndlessLoop,
                         ::testing::Values(LoopCase{"Bare", "while True:\n    pass\n"},
                                           LoopCase{"CatchingException",
                                                    "while True:\n    try:\n        pass\n    except Exception:\n        pass\n"},
                                           LoopCase{"InAFunction", "def f():\n    while True:\n        x = 1\nf()\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptTest, InterruptFromAnotherThreadStopsARunWithoutLimit)
{
    // Zero means no time limit, so only the other thread can end this script.
    ExpertAdvisor_SetTimeLimit(0);
    EXPECT_EQ(ExpertAdvisor_Interrupt(), 0);   // nothing running
    // Atomic because the stopper thread writes it while the main thread may be running.
    std::atomic<int> interrupted{0};
    // Tries every 20 ms because it cannot know when the script has begun; an attempt before that
    // returns 0. It ends after the first success, or after 200 tries, about four seconds.
    std::thread stopper([&] {
        for (int i = 0; i < 200 && !interrupted; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            interrupted = ExpertAdvisor_Interrupt();
        }
    });
    QelpeventCapture reports;
    EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), "while True:\n    pass\n"), 0);
    // Must come before the result is read and before the thread object goes out of scope, because
    // destroying a std::thread that was not joined terminates the program.
    stopper.join();
    EXPECT_EQ(interrupted.load(), 1);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Events()[0].GetMessage(), "Script stopped on request");
}

TEST_F(ScriptTest, NestedRunIsRefusedAndTheOuterScriptGoesOn)
{
    // Starts at -1 to tell "the factory was not called" from the 0 of a refused run.
    int nested = -1;
    // ChartCreate with an unknown name leads to this callback in the middle of the outer script.
    // Returning null then makes the create call fail with "Unknown chart", which the script
    // catches.
    view->SetFactory([&](const QString&) -> ChartCtrl* {
        // The view handles a message while the script pumps, and starts another run.
        nested = ExpertAdvisor_RunScript(&Stack(), "import QzRoot\nQzRoot.Declvar_i('inner', 1)\n");
        return nullptr;
    });
    // Declaring 'outer' after the caught error shows that the outer script still has its stack
    // after the nested attempt.
    EXPECT_EQ(Eval("try:\n    QzStack.ChartCreate(h, 'Other')\nexcept ValueError as e:\n    err = str(e)\n"
                   "QzRoot.Declvar_i('outer', 2)",
                   "(err, QzRoot.Getvar_i('outer', 0))"),
              "('QzStack_ChartCreate() Unknown chart', 2)");
    EXPECT_EQ(nested, 0);
    // The return code alone would not show whether the inner script had partly run; the missing
    // variable does.
    EXPECT_EQ(Stack().GetVarsInt().count(QStringLiteral("inner")), 0u);
    ASSERT_EQ(lastReports.size(), 1u);
    EXPECT_EQ(lastReports[0].GetMessage(), "Another script is running: the nested run is refused");
}

TEST_F(ScriptTest, NumpyImportsInFiftyRuns)
{
    // find_spec looks for the package without importing it, so the first real import happens in
    // the loop below.
    if (Eval("import importlib.util", "importlib.util.find_spec('numpy') is not None") != "True") {
        // Under CI a missing package is a failure, because a skip would pass unnoticed there.
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "numpy (python3-numpy) is missing under CI";
        GTEST_SKIP() << "numpy is not installed (python3-numpy); ./test.sh installs it";
    }
    // The runs share one process, and an extension module such as numpy must stand being imported
    // again in each of them. The sum 0 + 1 + ... + 9 is 45, and float() makes it print as plain
    // 45.0 rather than as a numpy type.
    for (int run = 0; run < 50; ++run)
        ASSERT_EQ(Eval("import numpy", "float(numpy.arange(10).sum())"), "45.0") << "run " << run;
}

// Sends text with umlauts, a Chinese character and symbols both ways: from C++ to the script, from
// the script to C++, and as the name of a variable.
TEST_F(ScriptTest, NonAsciiTextsRoundTrip)
{
    DovraField dataset(QStringLiteral("Zürich-株"));
    Stack().ResetStock(dataset);
    EXPECT_EQ(Eval("", "QzStack.StockCode(h)"), "'Zürich-株'");
    EXPECT_EQ(Eval("", "QzScanner.Setenvar_s(h, 'Comments', 'Größe — ✓')", true), "0");
    EXPECT_EQ(Stack().r_Comments(), QStringLiteral("Größe — ✓"));
    EXPECT_EQ(Eval("QzRoot.Declvar_i('Ärger', 3)", "QzRoot.Getvar_i('Ärger', 0)"), "3");
    // The name must arrive in C++ as the same characters; reading it back from Python alone would
    // not reveal a wrong conversion made in both directions.
    EXPECT_EQ(Stack().GetVarsInt().count(QStringLiteral("Ärger")), 1u);
}

// A fork of the script host would copy the whole program: the copy printed the
// script's output again and waited forever. A script's fork is refused with a
// clear error (on the old code the child below ends at once, so the test fails
// without leaving a copy behind); starting a program with subprocess still works.
TEST_F(ScriptTest, AScriptsForkIsRefusedAndSubprocessStillStartsPrograms)
{
    // The fork functions return a number, but the forkpty ones and pty.fork return a pair with the
    // process id first, so the helper handles both. A child sees 0 and leaves at once through
    // os._exit, without any cleanup.
    const std::string setup = "import os, posix, pty\n"
                              "def forked(call):\n"
                              "    pid = call()\n"
                              "    if (pid[0] if isinstance(pid, tuple) else pid) == 0:\n"
                              "        os._exit(0)\n"
                              "    return 'forked'\n";
    // Only the start of the message is compared, so further text after it is allowed.
    const std::string refused = "RuntimeError: os.fork is refused in a Vantrodesk script";
    // posix holds the functions that os passes on, and pty.fork goes through os, so refusing just
    // the name os.fork would leave other ways open.
    for (const char* call : {"os.fork", "os.forkpty", "posix.fork", "posix.forkpty", "pty.fork"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(Eval(setup, std::string("forked(") + call + ")").substr(0, refused.size()), refused);
    }
    // The subprocess module starts programs through its own helper and not through os.fork, so it
    // has to keep working. The doubled backslash matches the way Python prints the bytes.
    EXPECT_EQ(Eval("import subprocess", "subprocess.run(['/bin/echo', 'hi'], capture_output=True).stdout"), "b'hi\\n'");
}

// A script's names at module level live in the one dictionary that is its globals
// and its locals: every road that reads, writes or deletes them, from the module,
// its functions, its classes, comprehensions, exec and the dictionary itself, sees
// the same names.
INSTANTIATE_TEST_SUITE_P(
    ModuleNames, ScriptCase,
    ::testing::Values(
        Case{"FunctionSeesALaterRebinding", "x = 1\ndef f():\n    return x\nx = 2", "f()", "2"},
        Case{"LoopRebindingSeenByAFunction",
             "t = 0\ndef read():\n    return t\nseen = []\nfor t in range(3):\n    seen.append(read())", "seen",
             "[0, 1, 2]"},
        Case{"FunctionWritesThroughGlobal", "def g():\n    global made\n    made = 4\ng()", "made", "4"},
        Case{"ClassBodyReadsTheModuleThenItsOwn", "x = 'm'\nclass A:\n    y = x\n    x = 'c'\n    z = x",
             "(A.y, A.z, x)", "('m', 'c', 'm')"},
        Case{"DeletedNameIsNotDefined", "gone = 1\ndel gone", "gone", "NameError: name 'gone' is not defined"},
        Case{"DeletingAnUnknownName", "try:\n    del never\nexcept NameError as e:\n    said = str(e)", "said",
             "\"name 'never' is not defined\""},
        Case{"ShadowedBuiltinThenTheBuiltinAgain", "len = lambda s: 7\na = len('x')\ndel len", "(a, len('xy'))",
             "(7, 2)"},
        Case{"AnnotatedName", "n: int = 3", "(n, __annotations__)", "(3, {'n': <class 'int'>})"},
        Case{"GlobalsAreTheLocals", "", "globals() is locals()", "True"},
        Case{"ExecDefinesAName", "exec('q = 5')", "q", "5"},
        Case{"WrittenThroughTheDictionary", "a = 1\nb = a\nglobals()['a'] = 9", "(a, b)", "(9, 1)"},
        Case{"WalrusInAComprehension", "[last := v for v in range(3)]", "last", "2"},
        Case{"ExceptNameGoneAfterItsHandler",
             "try:\n    1 / 0\nexcept ZeroDivisionError as err:\n    kept = str(err)", "(kept, 'err' in globals())",
             "('division by zero', False)"},
        Case{"MatchCapture", "match 5:\n    case caught:\n        pass", "caught", "5"},
        Case{"ImportedUnderAName", "import math as m\nfrom math import floor", "(m.floor(2.5), floor(3.5))",
             "(2, 3)"}),
    ScriptFixture::CaseName);

// The top of a text keeps its meaning (the docstring, __future__ imports first) and
// a failure names the text's own line.
TEST_F(ScriptTest, DocstringFutureImportsAndLineNumbersStay)
{
    // Python accepts a __future__ import only at the top, after the docstring, so nothing may be
    // put in front of the script's text. With that import the annotation is stored as text and not
    // evaluated, so undefined_type raises no error. The sum is 1 + 2 = 3.
    ASSERT_EQ(ExpertAdvisor_RunScript(&Stack(), "'''The doc.'''\nfrom __future__ import annotations\nimport builtins\n"
                                                "x: undefined_type = 1\ny = 2\n"
                                                "builtins._qz_out = repr((__doc__, __annotations__, x + y))\n"),
              1);
    // Reads the text that the script itself stored in builtins._qz_out.
    EXPECT_EQ(Out(), "('The doc.', {'x': 'undefined_type'}, 3)");
    QelpeventCapture reports;
    // The two blank lines count, so the failing line is the fourth.
    EXPECT_EQ(ExpertAdvisor_RunScript(&Stack(), "x = 1\n\n\ny = undefined_name + x\n"), 0);
    ASSERT_EQ(reports.Count(), 1u);
    EXPECT_EQ(reports.Events()[0].GetMessage(), "PyRun_SimpleString() failed\nScript failed at line 4\nNameError: name 'undefined_name' is not defined");
    EXPECT_EQ(reports.Events()[0].GetAdvice().value(0), "4: y = undefined_name + x");
}

// Uses no fixture, since it looks only at the libraries mapped into this test process.
TEST(ScriptHost, LinksDebiansLibpython)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    // Each line of the listing describes one mapped region, and for a library it ends with the
    // file's path.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    // Stays empty if the library is not mapped. It is mapped in several regions with the same
    // path, so it does not matter that the last match wins.
    QByteArray path;
    for (const QByteArray& line : lines)
        if (line.contains("libpython3.11"))
            path = line.mid(line.indexOf('/'));
    ASSERT_FALSE(path.isEmpty());
    // The trailing slashes matter: a copy under /usr/local/lib does not begin with "/usr/lib/" and
    // fails the check.
    EXPECT_TRUE(path.startsWith("/usr/lib/") || path.startsWith("/lib/")) << path.constData();
}

}   // namespace HostTest
