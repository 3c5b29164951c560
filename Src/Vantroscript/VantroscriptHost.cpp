// The script host: one interpreter for the program's life on a script thread of its
// own, a fresh namespace per run, compiled code cached by text, exceptions fetched by
// the host (an uncaught SystemExit never ends the program), the script's chart calls
// kept apart from the user-interface thread's work, a watchdog that stops a run past
// its time limit or on request, and nested runs refused.
//
// Chart calls: the user-interface thread serves a run in slices. A module call of the
// script asks for a slice (a queued event, so the events before it are handled
// first); in its slice the user-interface thread waits, doing only the tasks a call
// hands to it (chart creation, which pumps messages), while the script thread runs
// module functions directly. The slice ends after 10 ms, or after 1 ms without a
// call, once the call in progress has returned. The first slice is offered as the run
// starts, so a script's first call usually finds one waiting. So the charts are
// touched by one thread at a time, a call in a slice costs two atomic flags (no lock,
// no trip between threads), and events wait at most one slice.
//
// Why a thread of its own: Python handles signals only on the thread that started the
// interpreter, and only there does a signal cut short a sleep, a lock wait, a blocking
// read or a regular-expression match (elsewhere a sleep resumes after the signal). So
// the interpreter is started on the script thread, and the stop is a signal to it
// whose Python handler raises the stop exception. The watchdog also marks that signal
// as arrived itself (PyErr_SetInterruptEx), so a C call that checks for signals sees
// the stop even when the real signal has not been delivered (a thread sanitizer holds
// signals back until the thread makes a call it watches), and has the GIL asked for,
// which makes the interpreter's loop look at the mark.
// Python first: its headers use names that Qt defines as macros (slots).
#include "QzModules.h"
#include "QzShared.h"
#include "ScriptProcesses.h"

#include "Vantroscript.h"

#include "Controls/GraphCStack.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

namespace VantroscriptHost_detail {

std::atomic<int> g_timeLimitMs{30000};

enum StopReason : int { NotStopped = 0, StoppedByLimit = 1, StoppedByRequest = 2 };

// The signal that tells the script thread to stop; no other part of the program uses
// the real-time signals.
int stopSignal()
{
    return SIGRTMIN + 5;
}

// One run. Fixed at the start on the user-interface thread; then `stopped` (any
// thread), the slice state (under `mutex`) and `end` (script thread, read on the
// user-interface thread once the end is announced).
struct Run
{
    std::string text;
    std::string fileName;   // the script's file, as its tracebacks name it ("<script>": none given)
    QString report;
    int stackHandle = 0;
    GraphCStack* stack = nullptr;   // compared, never followed, until the handle finds it alive
    int limitMs = 0;
    // The doorbell: the script thread writes to the event descriptor, the notifier (on
    // the user-interface thread) reads it and looks at `rang`. No Qt object or event
    // crosses the threads, so every hand-over is seen by the mutex and the descriptor.
    int bell = -1;
    QSocketNotifier* notifier = nullptr;
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void(const ExpertAdvisorEnd&)> done;

    std::atomic<int> stopped{NotStopped};

    // `parked` is written under `mutex` by the user-interface thread, `inCall` and
    // `calls` by the script thread without it: a call in a slice takes no lock. A call
    // going in writes `inCall`, then reads `parked`; the user-interface thread leaving
    // writes `parked`, then reads `inCall` (both sequentially consistent), so it never
    // leaves a slice while a call that saw it parked runs.
    std::mutex mutex;
    std::condition_variable uiWake, scriptWake;
    std::atomic<bool> parked{false};              // in a slice: module calls may run
    bool servePosted = false;                     // a slice is asked for
    bool endPosted = false;                       // the end is to be announced
    std::atomic<bool> inCall{false};              // the script thread is in a module call
    bool wanting = false;                         // the script thread waits for a slice to call in
    std::atomic<unsigned long long> calls{0};     // module calls so far
    std::atomic<unsigned long long> slices{0};    // slices so far (written before `parked`)
    const std::function<void()>* task = nullptr;   // handed to the user-interface thread
    std::exception_ptr taskError;
    bool taskDone = false;
    bool finished = false;           // the script thread is done with the run

    // What the script prints (sys.stdout, sys.stderr), for `printed`: appended by any
    // thread of the script under `printMutex`, which nobody holds while waiting, and
    // taken by the user-interface thread at the doorbell; beyond kPrintedLimit waiting
    // bytes the text is counted, not kept, so printing never waits for that thread.
    std::function<void(const QStringList&)> printed;   // empty: nothing is taken
    std::mutex printMutex;
    std::string printedText;
    unsigned long long printedDropped = 0;   // bytes not kept
    QString printedLine;                     // user-interface thread: a line not ended yet

    ExpertAdvisorEnd end;
};

constexpr size_t kPrintedLimit = size_t(4) << 20;

// Script thread, `mutex` held: rings the doorbell.
void ring(Run& run)
{
    eventfd_write(run.bell, 1);
}

// Script thread: the run's stack found alive in the current slice (null outside a
// module call), and the slice it was looked up in. One thread-local block, so a call
// looks its state up once.
struct CallState
{
    Run* run = nullptr;                   // t_scriptRun's run, or null
    GraphCStack* stack = nullptr;
    unsigned long long slice = 0;
    // Counts every point at which resolved handles may have gone stale (see
    // Qz::ResolveGeneration); never goes back, across runs.
    unsigned long long generation = 1;
};
// The library is linked with the program, never loaded later: its thread-local block
// is in the initial one, so a call reads it without asking the loader.
__attribute__((tls_model("initial-exec"))) thread_local CallState t_call;
// The run the script thread is executing (null elsewhere), and whether its text is
// running (the stop handler raises only then).
thread_local std::shared_ptr<Run> t_scriptRun;
thread_local bool t_armed = false;

// The run in progress, from its start until its end is announced.
std::mutex g_runMutex;
std::shared_ptr<Run> g_run;

// The run whose text is running, for what its threads print: set and read with the GIL held.
std::shared_ptr<Run> g_printingRun;

// Stops the running script from its own thread: past the deadline, or when the run's
// stop flag is set. Never waits for the GIL: a C call holding it (a backtracking
// regular expression) must not keep the watchdog from signalling again. Fires every
// 200 ms until the run ends, in case the script swallowed the exception with a bare
// except or a signal went unseen.
class Watchdog
{
public:
    explicit Watchdog(pthread_t scriptThread)
        : m_scriptThread(scriptThread), m_thread([this] { loop(); }), m_knocker([this] { knock(); })
    {
    }

    // Script thread, before the run's text starts.
    void Arm(Run* run)
    {
        {
            std::lock_guard lk(m_mutex);
            ++m_generation;
            m_run = run;
            m_hasDeadline = run->limitMs > 0;
            if (m_hasDeadline)
                m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(run->limitMs);
        }
        m_cv.notify_all();
    }

    // Script thread: ends the watch; once it returns the watchdog signals no more for
    // this run. Returns why the run was stopped.
    StopReason Disarm()
    {
        StopReason reason;
        {
            std::lock_guard lk(m_mutex);
            reason = m_run ? StopReason(m_run->stopped.load()) : NotStopped;
            m_run = nullptr;
        }
        m_cv.notify_all();
        return reason;
    }

    // Any thread: look at the run's stop flag now.
    void Wake() { m_cv.notify_all(); }

private:
    void loop()
    {
        std::unique_lock lk(m_mutex);
        for (;;) {
            if (!m_run) {
                m_cv.wait(lk);
                continue;
            }
            if (m_hasDeadline && std::chrono::steady_clock::now() >= m_deadline) {
                int expected = NotStopped;
                m_run->stopped.compare_exchange_strong(expected, StoppedByLimit);
            }
            if (m_run->stopped == NotStopped) {
                if (m_hasDeadline)
                    m_cv.wait_until(lk, m_deadline);
                else
                    m_cv.wait(lk);
                continue;
            }
            // All under the mutex, so nothing is sent after Disarm. Marking the signal
            // as arrived needs no GIL, and C calls that check for signals (a regular
            // expression's match) see it; the real signal cuts blocking calls short;
            // the knock makes a plain loop look.
            PyErr_SetInterruptEx(stopSignal());
            pthread_kill(m_scriptThread, stopSignal());
            ++m_knocks;
            m_knockCv.notify_one();
            const unsigned long long generation = m_generation;
            m_cv.wait_for(lk, std::chrono::milliseconds(200), [&] { return !m_run || m_generation != generation; });
        }
    }

    // Asks for the GIL after each signal. The mark set from another thread does not
    // wake a loop that calls nothing checking for signals (3.11 wakes the interpreter's
    // loop only from the thread that handles signals); a thread waiting for the GIL
    // does, and the loop then handles the pending signal before it lets the GIL go.
    // May wait long behind a C call that holds the GIL: the watchdog goes on without it.
    void knock()
    {
        std::unique_lock lk(m_mutex);
        for (;;) {
            m_knockCv.wait(lk, [&] { return m_knocked != m_knocks; });
            m_knocked = m_knocks;
            lk.unlock();
            const PyGILState_STATE gil = PyGILState_Ensure();
            PyGILState_Release(gil);
            lk.lock();
        }
    }

    pthread_t m_scriptThread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    Run* m_run = nullptr;
    bool m_hasDeadline = false;
    unsigned long long m_generation = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::condition_variable m_knockCv;
    unsigned long long m_knocks = 0, m_knocked = 0;
    std::thread m_thread;
    std::thread m_knocker;
};

// The stop signal's Python handler, on the script thread: raises the stop exception
// while the running script is to stop, and does nothing otherwise (a late signal).
PyObject* stopHandler(PyObject*, PyObject*);
QString pyText(PyObject* object);
PyMethodDef kStopHandler = {"_vantroscript_stop", stopHandler, METH_VARARGS, nullptr};

// GIL held, any thread: text the script wrote to sys.stdout or sys.stderr, kept for
// the running run's `printed`; nothing between runs or for a run that takes none.
PyObject* takePrinted(PyObject*, PyObject* text)
{
    Run* run = g_printingRun.get();
    if (!run || !run->printed || !PyUnicode_Check(text))
        Py_RETURN_NONE;
    PyObject* encoded = nullptr;
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
    if (!utf8) {
        // A lone surrogate: shown escaped.
        PyErr_Clear();
        encoded = PyUnicode_AsEncodedString(text, "utf-8", "backslashreplace");
        if (!encoded) {
            PyErr_Clear();
            Py_RETURN_NONE;
        }
        utf8 = PyBytes_AS_STRING(encoded);
        size = PyBytes_GET_SIZE(encoded);
    }
    bool ring = false;
    {
        std::lock_guard lk(run->printMutex);
        ring = run->printedText.empty() && run->printedDropped == 0;
        // Once text is dropped, everything is until the text kept is taken: what is
        // shown stays in the order written.
        if (run->printedDropped == 0 && run->printedText.size() + size_t(size) <= kPrintedLimit)
            run->printedText.append(utf8, size_t(size));
        else
            run->printedDropped += (unsigned long long)size;
    }
    Py_XDECREF(encoded);
    if (ring && size > 0)
        eventfd_write(run->bell, 1);
    Py_RETURN_NONE;
}
PyMethodDef kTakePrinted = {"_vantroscript_printed", takePrinted, METH_O, nullptr};

// The interpreter, started on the script thread at the first run and never shut down.
// Script thread only, except StopException (fixed once started).
class Interpreter
{
public:
    static Interpreter& Get()
    {
        static Interpreter instance;
        return instance;
    }

    // Throws an error event when the interpreter cannot be started. Leaves the GIL held.
    void Start(const QString& report)
    {
        for (const QzModuleEntry* m = Qz_Modules(); m->name; ++m) {
            const int rc = PyImport_AppendInittab(m->name, m->init);
            if (rc != 0)
                Qelpevent::MakeEvent(1).Module_(report)
                    .Message("PyImport_AppendInittab(%s) failed", m->name).HResult(rc, nullptr).Throw(true);
        }
        PyConfig config;
        PyConfig_InitPythonConfig(&config);
        config.install_signal_handlers = 0;   // the program's own signal handling stays
        config.parse_argv = 0;
        PyStatus status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
        if (PyStatus_Exception(status))
            Qelpevent::MakeEvent(1).Module_(report).Message("Py_InitializeFromConfig() failed")
                .Advice(QString::fromUtf8(status.err_msg ? status.err_msg : "")).Throw(true);
        m_stopException = PyErr_NewException("Vantroscript.ScriptStopped", PyExc_BaseException, nullptr);
        if (PyObject* tb = PyImport_ImportModule("traceback")) {
            m_formatException = PyObject_GetAttrString(tb, "format_exception");
            Py_DECREF(tb);
        }
        PyErr_Clear();
        // The stop signal's handler; without it a stop still ends loops (asynchronous
        // exception) but no longer cuts blocking calls short.
        PyObject* handler = PyCFunction_New(&kStopHandler, nullptr);
        PyObject* signalModule = PyImport_ImportModule("signal");
        PyObject* r = handler && signalModule ? PyObject_CallMethod(signalModule, "signal", "iO", stopSignal(), handler)
                                              : nullptr;
        if (!r) {
            std::fputs("Vantroscript: the stop signal's handler could not be installed\n", stderr);
            PyErr_Print();
        }
        Py_XDECREF(r);
        Py_XDECREF(signalModule);
        Py_XDECREF(handler);
        PyErr_Clear();
        refuseFork();
        m_compile = makeCompiler();
        m_where = makeWhere();
        m_streams = makeStreams();
        m_watchdog = new Watchdog(pthread_self());   // lives as long as the interpreter
    }

    // A fork of the script host would copy the whole program: the copy prints the
    // script's output again, keeps its files and waits forever. Scripts get a clear
    // error instead; subprocess (fork and exec in one call) still starts programs. A
    // fork by another road (ctypes) is ended with the run, as every process it starts.
    static void refuseFork()
    {
        static const char kRefuse[] =
            "def _vantro_refuse_fork():\n"
            "    import os, posix\n"
            "    def refused(*args, **kwargs):\n"
            "        raise RuntimeError('os.fork is refused in a Vantrodesk script: a copy of the program would outlive "
            "the run; start programs with subprocess')\n"
            "    for module in (os, posix):\n"
            "        for name in ('fork', 'forkpty'):\n"
            "            if hasattr(module, name):\n"
            "                setattr(module, name, refused)\n"
            "_vantro_refuse_fork()\n"
            "del _vantro_refuse_fork\n";
        if (PyRun_SimpleString(kRefuse) != 0)
            std::fputs("Vantroscript: os.fork could not be refused to scripts\n", stderr);
        PyErr_Clear();
    }

    // The compiler of script texts: a script runs with one dictionary as its globals
    // and locals, so a name at module level means the same read or written as a
    // global, and the interpreter's global instructions (their look-ups cached per
    // dictionary version) stand in for the name instructions (a dictionary look-up
    // in the locals, then the globals, then the builtins, every time). Module-level
    // names are declared global at the top of the parsed text (after the docstring
    // and __future__ imports); line numbers, texts and errors stay those of the
    // text. Annotated names cannot be global and keep the name instructions; a text
    // the declaration does not compile gives None, and the plain compile answers.
    static PyObject* makeCompiler()
    {
        static const char kCompiler[] =
            "def _vantro_compiler():\n"
            "    import ast\n"
            "    scopes = (ast.FunctionDef, ast.AsyncFunctionDef, ast.ClassDef, ast.Lambda, ast.ListComp,\n"
            "              ast.SetComp, ast.DictComp, ast.GeneratorExp)\n"
            "    def module_names(body):\n"
            "        names, annotated, todo = set(), set(), list(body)\n"
            "        while todo:\n"
            "            node = todo.pop()\n"
            "            if isinstance(node, ast.Name):\n"
            "                names.add(node.id)\n"
            "            elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):\n"
            "                annotated.add(node.target.id)\n"
            "            if not isinstance(node, scopes):\n"
            "                todo.extend(ast.iter_child_nodes(node))\n"
            "        return sorted(names - annotated)\n"
            "    def compile_script(text, filename):\n"
            "        try:\n"
            "            tree = ast.parse(text, filename, 'exec')\n"
            "            body = tree.body\n"
            "            at = 0\n"
            "            if body and isinstance(body[0], ast.Expr) and isinstance(body[0].value, ast.Constant) \\\n"
            "                    and isinstance(body[0].value.value, str):\n"
            "                at = 1\n"
            "            while at < len(body) and isinstance(body[at], ast.ImportFrom) and body[at].module == '__future__':\n"
            "                at += 1\n"
            "            names = module_names(body)\n"
            "            if names and at < len(body):\n"
            "                first = body[at]\n"
            "                body.insert(at, ast.Global(names=names, lineno=first.lineno, col_offset=first.col_offset,\n"
            "                                           end_lineno=first.lineno, end_col_offset=first.col_offset))\n"
            "            return compile(tree, filename, 'exec', dont_inherit=True)\n"
            "        except Exception:\n"
            "            return None\n"
            "    return compile_script\n";
        PyObject* space = PyDict_New();
        PyObject* compiler = nullptr;
        if (space && PyDict_SetItemString(space, "__builtins__", PyEval_GetBuiltins()) == 0) {
            if (PyObject* r = PyRun_String(kCompiler, Py_file_input, space, space)) {
                Py_DECREF(r);
                if (PyObject* make = PyDict_GetItemString(space, "_vantro_compiler"))   // borrowed
                    compiler = PyObject_CallNoArgs(make);
            }
        }
        if (!compiler) {
            std::fputs("Vantroscript: scripts are compiled without their module names as globals\n", stderr);
            PyErr_Print();
        }
        Py_XDECREF(space);
        PyErr_Clear();
        return compiler;
    }

    // Where an exception arose, for the user: (file, line, the line's text, "Type:
    // message"). The place is the script's own (the file the run carries): a syntax
    // error of the script itself, else the innermost frame of the traceback in the
    // script, so a failure inside a library or a module the script imported names
    // the script's line that called it (the traceback shows the frames below). Only
    // when no frame is the script's: the syntax error's place, or the innermost frame.
    // The run's text is put where tracebacks read source lines, so they show the
    // lines that ran even when the file has changed since.
    static PyObject* makeWhere()
    {
        static const char kWhere[] =
            "def _vantro_where():\n"
            "    import traceback, linecache\n"
            "    def remember(filename, text):\n"
            "        linecache.cache[filename] = (len(text), None, text.splitlines(True), filename)\n"
            "    def where(etype, value, tb, script):\n"
            "        what = ''.join(traceback.format_exception_only(etype, value)).strip().splitlines()\n"
            "        what = what[-1] if what else etype.__name__\n"
            "        syntax = isinstance(value, SyntaxError)\n"
            "        if syntax and value.filename == script:\n"
            "            return (value.filename, value.lineno or 0, (value.text or '').strip(), what)\n"
            "        frames = traceback.extract_tb(tb)\n"
            "        own = [f for f in frames if f.filename == script]\n"
            "        if own:\n"
            "            last = own[-1]\n"
            "        elif syntax:\n"
            "            return (value.filename or '', value.lineno or 0, (value.text or '').strip(), what)\n"
            "        elif frames:\n"
            "            last = frames[-1]\n"
            "        else:\n"
            "            return ('', 0, '', what)\n"
            "        return (last.filename or '', last.lineno or 0, (last.line or '').strip(), what)\n"
            "    return remember, where\n";
        PyObject* space = PyDict_New();
        PyObject* pair = nullptr;
        if (space && PyDict_SetItemString(space, "__builtins__", PyEval_GetBuiltins()) == 0) {
            if (PyObject* r = PyRun_String(kWhere, Py_file_input, space, space)) {
                Py_DECREF(r);
                if (PyObject* make = PyDict_GetItemString(space, "_vantro_where"))   // borrowed
                    pair = PyObject_CallNoArgs(make);
            }
        }
        if (!pair || !PyTuple_Check(pair) || PyTuple_Size(pair) != 2) {
            std::fputs("Vantroscript: failures are reported without their place in the script\n", stderr);
            PyErr_Print();
            Py_XDECREF(pair);
            pair = nullptr;
        }
        Py_XDECREF(space);
        PyErr_Clear();
        return pair;
    }

    // The script's sys.stdout and sys.stderr: what is written goes to the running run
    // (takePrinted) and, as before, to the stream it replaces (the process's own
    // output; nothing when there is none, and a failing write there is ignored).
    // Installed again at every run, so a script that replaced them leaves the next
    // run its own. Null when they cannot be made: scripts print as before.
    static PyObject* makeStreams()
    {
        static const char kStreams[] =
            "def _vantro_streams(take):\n"
            "    import io, sys\n"
            "    class ScriptStream(io.TextIOBase):\n"
            "        def __init__(self, original):\n"
            "            self._original = original\n"
            "        @property\n"
            "        def encoding(self):\n"
            "            return 'utf-8'\n"
            "        @property\n"
            "        def errors(self):\n"
            "            return 'strict'\n"
            "        def writable(self):\n"
            "            return True\n"
            "        def isatty(self):\n"
            "            return False\n"
            "        def write(self, text):\n"
            "            if not isinstance(text, str):\n"
            "                raise TypeError('write() argument must be str, not ' + type(text).__name__)\n"
            "            take(text)\n"
            "            try:\n"
            "                self._original.write(text)\n"
            "            except Exception:\n"
            "                pass\n"
            "            return len(text)\n"
            "        def flush(self):\n"
            "            try:\n"
            "                self._original.flush()\n"
            "            except Exception:\n"
            "                pass\n"
            "    out, err = ScriptStream(sys.stdout), ScriptStream(sys.stderr)\n"
            "    def install():\n"
            "        sys.stdout, sys.stderr = out, err\n"
            "    return install\n";
        PyObject* space = PyDict_New();
        PyObject* install = nullptr;
        PyObject* take = PyCFunction_New(&kTakePrinted, nullptr);
        if (space && take && PyDict_SetItemString(space, "__builtins__", PyEval_GetBuiltins()) == 0) {
            if (PyObject* r = PyRun_String(kStreams, Py_file_input, space, space)) {
                Py_DECREF(r);
                if (PyObject* make = PyDict_GetItemString(space, "_vantro_streams"))   // borrowed
                    install = PyObject_CallOneArg(make, take);
            }
        }
        if (!install) {
            std::fputs("Vantroscript: what scripts print goes only to the program's output\n", stderr);
            PyErr_Print();
        }
        Py_XDECREF(take);
        Py_XDECREF(space);
        PyErr_Clear();
        return install;
    }

    // GIL held: the script's streams in place for a run (see makeStreams).
    void InstallStreams()
    {
        if (!m_streams)
            return;
        if (PyObject* r = PyObject_CallNoArgs(m_streams))
            Py_DECREF(r);
        PyErr_Clear();
    }

    // GIL held: the run's text is the source tracebacks show for its file.
    void RememberText(const Run& run)
    {
        if (!m_where)
            return;
        if (PyObject* r = PyObject_CallFunction(PyTuple_GetItem(m_where, 0), "ss", run.fileName.c_str(), run.text.c_str()))
            Py_DECREF(r);
        PyErr_Clear();
    }

    // GIL held: where the exception arose, the run's script (`script`, as its
    // tracebacks name it) first; nothing when it cannot be told.
    struct Where {
        QString file;
        int line = 0;
        QString source;
        QString what;
    };
    std::optional<Where> WhereOf(PyObject* type, PyObject* value, PyObject* traceback, const std::string& script)
    {
        if (!m_where || !type)
            return std::nullopt;
        std::optional<Where> where;
        PyObject* name = PyUnicode_DecodeFSDefaultAndSize(script.data(), Py_ssize_t(script.size()));
        if (PyObject* r = name ? PyObject_CallFunctionObjArgs(PyTuple_GetItem(m_where, 1), type, value ? value : Py_None,
                                                              traceback ? traceback : Py_None, name, nullptr)
                               : nullptr) {
            if (PyTuple_Check(r) && PyTuple_Size(r) == 4) {
                where = Where{pyText(PyTuple_GetItem(r, 0)), int(PyLong_AsLong(PyTuple_GetItem(r, 1))),
                              pyText(PyTuple_GetItem(r, 2)), pyText(PyTuple_GetItem(r, 3))};
            }
            Py_DECREF(r);
        }
        Py_XDECREF(name);
        PyErr_Clear();
        return where;
    }

    // GIL held. Borrowed code object, or null with an exception set (syntax error).
    // `fileName` names the text in its tracebacks.
    PyObject* Compiled(const char* text, const char* fileName)
    {
        const std::string key = std::string(fileName) + '\0' + text;
        auto it = m_codeCache.find(key);
        if (it != m_codeCache.end())
            return it->second;
        PyObject* code = nullptr;
        if (m_compile) {
            code = PyObject_CallFunction(m_compile, "ys", text, fileName);
            if (!code || !PyCode_Check(code)) {
                Py_XDECREF(code);
                code = nullptr;
                PyErr_Clear();
            }
        }
        if (!code)
            code = Py_CompileString(text, fileName, Py_file_input);
        if (!code)
            return nullptr;
        if (m_codeCache.size() >= 64) {
            for (auto& [key, value] : m_codeCache)
                Py_DECREF(value);
            m_codeCache.clear();
        }
        m_codeCache.emplace(key, code);
        return code;
    }

    PyObject* StopException() const { return m_stopException; }
    PyObject* FormatException() const { return m_formatException; }
    Watchdog* GetWatchdog() const { return m_watchdog; }
    ScriptProcesses& Processes() { return m_processes; }

private:
    ScriptProcesses m_processes;
    PyObject* m_stopException = nullptr;
    PyObject* m_formatException = nullptr;
    PyObject* m_compile = nullptr;   // see makeCompiler; null: the plain compile only
    PyObject* m_where = nullptr;     // see makeWhere; null: failures without their place
    PyObject* m_streams = nullptr;   // see makeStreams; null: the interpreter's own streams
    Watchdog* m_watchdog = nullptr;
    std::unordered_map<std::string, PyObject*> m_codeCache;
};

PyObject* stopHandler(PyObject*, PyObject*)
{
    if (t_armed && t_scriptRun && t_scriptRun->stopped != NotStopped) {
        PyErr_SetNone(Interpreter::Get().StopException());
        return nullptr;
    }
    Py_RETURN_NONE;
}

PyObject* raiseStopped()
{
    PyErr_SetNone(Interpreter::Get().StopException());
    return nullptr;
}

QString pyText(PyObject* object)
{
    QString text;
    if (PyObject* s = object ? PyObject_Str(object) : nullptr) {
        if (const char* utf8 = PyUnicode_AsUTF8(s))
            text = QString::fromUtf8(utf8);
        Py_DECREF(s);
    }
    PyErr_Clear();
    return text;
}

void flushStream(const char* name)
{
    if (PyObject* stream = PySys_GetObject(name)) {   // borrowed
        if (PyObject* r = PyObject_CallMethod(stream, "flush", nullptr))
            Py_DECREF(r);
    }
    PyErr_Clear();
}

// GIL held. Describes why the run failed: the exception that is set, or the stop when
// the run was stopped, whatever the script did after. The message names the script's
// file and the line where it failed, with the exception; the advice shows that line.
// The whole traceback goes to `trace` and to stderr. Nothing when the script ended
// with sys.exit(0 or None) and was not stopped.
std::optional<Qelpevent> describeFailure(const Run& run, StopReason stopped, QString& trace)
{
    // The fetched exception, released on every way out.
    struct Fetched
    {
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr, *exitCode = nullptr;
        ~Fetched()
        {
            Py_XDECREF(exitCode);
            Py_XDECREF(type);
            Py_XDECREF(value);
            Py_XDECREF(traceback);
            PyErr_Clear();
        }
    } f;
    PyErr_Fetch(&f.type, &f.value, &f.traceback);
    PyErr_NormalizeException(&f.type, &f.value, &f.traceback);
    if (f.traceback && f.value)
        PyException_SetTraceback(f.value, f.traceback);
    PyObject *type = f.type, *value = f.value, *traceback = f.traceback;
    Interpreter& interp = Interpreter::Get();
    const bool exited = type && PyErr_GivenExceptionMatches(type, PyExc_SystemExit);
    f.exitCode = exited && value ? PyObject_GetAttrString(value, "code") : nullptr;
    PyObject* exitCode = f.exitCode;
    PyErr_Clear();
    if (stopped == NotStopped && exited &&
        (!exitCode || exitCode == Py_None || (PyLong_Check(exitCode) && PyLong_AsLong(exitCode) == 0)))
        return std::nullopt;

    trace.clear();
    if (interp.FormatException() && type) {
        if (PyObject* lines = PyObject_CallFunctionObjArgs(interp.FormatException(), type, value ? value : Py_None,
                                                           traceback ? traceback : Py_None, nullptr)) {
            const Py_ssize_t n = PyList_Check(lines) ? PyList_Size(lines) : 0;
            for (Py_ssize_t i = 0; i < n; ++i)
                trace += pyText(PyList_GetItem(lines, i));
            Py_DECREF(lines);
        }
        PyErr_Clear();
    }
    if (trace.isEmpty() && type)
        trace = pyText(value ? value : type) + QLatin1Char('\n');
    std::fputs(trace.toUtf8().constData(), stderr);
    std::fflush(stderr);

    // The script's file ("" when the run was given none), and where it failed: "line 6"
    // of the script itself, or "line 3 of [other file]" in a module it imported.
    const QString script = run.fileName == "<script>" ? QString() : QString::fromStdString(run.fileName);
    const std::optional<Interpreter::Where> where = interp.WhereOf(type, value, traceback, run.fileName);
    QString place;
    if (where && where->line > 0)
        place = where->file == QString::fromStdString(run.fileName)
                    ? QStringLiteral("line %1").arg(where->line)
                    : QStringLiteral("line %1 of [%2]").arg(where->line).arg(where->file);
    const QString named = script.isEmpty() ? QStringLiteral("Script") : QStringLiteral("Script [%1]").arg(script);
    Qelpevent ev = Qelpevent::MakeEvent(1).Module_(run.report);
    if (stopped == StoppedByRequest) {
        ev.Message(QStringLiteral("Script stopped on request"));
    } else if (stopped == StoppedByLimit) {
        ev.Message(QStringLiteral("Script stopped: it ran past its time limit of %1 ms").arg(run.limitMs));
    } else if (exited) {
        ev.Message(QStringLiteral("Script called sys.exit(%1)").arg(pyText(exitCode)));
    } else {
        // The interpreter's failure as it has always been reported, then what failed and where.
        ev.Message(QStringLiteral("PyRun_SimpleString() failed"));
        ev.Message(place.isEmpty() ? named + QStringLiteral(" failed") : QStringLiteral("%1 failed at %2").arg(named, place));
        ev.Message(where && !where->what.isEmpty() ? where->what : trace.trimmed().section(QLatin1Char('\n'), -1));
        ev.HResult(-1, nullptr);
    }
    // A stop or an exit says where the script was; every failure shows that line.
    if (stopped != NotStopped || exited)
        ev.Advice(place.isEmpty() ? named : QStringLiteral("%1 was at %2").arg(named, place));
    if (where && where->line > 0 && !where->source.isEmpty())
        ev.Advice(QStringLiteral("%1: %2").arg(where->line).arg(where->source));
    if (stopped == NotStopped && !exited)
        ev.Advice(QStringLiteral("Refer Tickmoor Diagnostic Console for further details"))
            .Advice(QStringLiteral("Activate via [Home] ribbon bar tab >> Console Window check box"));
    ev.Advice(QStringLiteral("The whole traceback is in the Output pane and on the Tickmoor Diagnostic Console"));
    if (!script.isEmpty())
        ev.SetFParam(QStringLiteral("strScriptPath"), script);
    return ev;
}

// Script thread, GIL held: one run with the interpreter started.
void execute(Run& run)
{
    Interpreter& interp = Interpreter::Get();
    std::optional<Qelpevent> failure;
    QString trace;
    interp.RememberText(run);
    interp.InstallStreams();
    g_printingRun = t_scriptRun;
    PyObject* code = interp.Compiled(run.text.c_str(), run.fileName.c_str());
    if (!code) {
        failure = describeFailure(run, NotStopped, trace);
    } else if (run.stopped != NotStopped) {
        failure = describeFailure(run, StopReason(run.stopped.load()), trace);   // stopped before it began
    } else {
        PyObject* globals = PyDict_New();
        PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
        PyObject* name = PyUnicode_FromString("__main__");
        PyDict_SetItemString(globals, "__name__", name);
        Py_DECREF(name);
        interp.Processes().Begin();
        interp.GetWatchdog()->Arm(&run);
        t_armed = true;
        PyObject* result = PyEval_EvalCode(code, globals, globals);
        t_armed = false;
        const StopReason stopped = interp.GetWatchdog()->Disarm();
        // A stop still marked (by the signal or by the watchdog) is handled now,
        // harmlessly, not in the next run; one that lands later finds its handler
        // raising only while a stopped run's text runs.
        PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
        PyErr_Fetch(&type, &value, &traceback);
        if (PyErr_CheckSignals() < 0)
            PyErr_Clear();
        PyErr_Restore(type, value, traceback);
        if (result)
            Py_DECREF(result);
        if (!result || stopped != NotStopped)
            failure = describeFailure(run, stopped, trace);
        // Functions and classes of the script refer to the namespace: clear it so
        // that the cycle is gone with the run.
        PyDict_Clear(globals);
        Py_DECREF(globals);
        interp.Processes().End();
    }
    flushStream("stdout");
    flushStream("stderr");
    // Whatever prints later (a thread the script left running) goes to the program's output only.
    g_printingRun.reset();
    run.end.succeeded = !failure;
    run.end.stopped = run.stopped != NotStopped && failure;
    run.end.failure = std::move(failure);
    run.end.trace = trace;
}

// User-interface thread: hands what the script printed to `printed`, whole lines
// (a line not ended yet waits for its end, or for the run's end when `ended`).
void deliverPrinted(Run& run, bool ended)
{
    if (!run.printed)
        return;
    std::string text;
    unsigned long long dropped = 0;
    {
        std::lock_guard lk(run.printMutex);
        text.swap(run.printedText);
        dropped = std::exchange(run.printedDropped, 0);
    }
    QStringList lines;
    if (!text.empty()) {
        lines = (run.printedLine + QString::fromUtf8(text.data(), qsizetype(text.size()))).split(QLatin1Char('\n'));
        run.printedLine = lines.takeLast();
    }
    if (dropped > 0) {
        // Kept apart from the next text: what was dropped lay between.
        if (!run.printedLine.isEmpty())
            lines << std::exchange(run.printedLine, QString());
        lines << QStringLiteral("[%1 bytes the script printed are not shown: it printed faster than they could be "
                                "taken]").arg(dropped);
    }
    if (ended && !run.printedLine.isEmpty())
        lines << std::exchange(run.printedLine, QString());
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    if (!lines.isEmpty())
        run.printed(lines);
}

// User-interface thread: who waits for the script thread to be free (ExpertAdvisor_WhenFree),
// in the order they asked.
struct FreeWaiter
{
    QPointer<QObject> context;
    bool hasContext = false;
    std::function<void()> then;
};
std::deque<FreeWaiter> g_freeWaiters;

// User-interface thread: calls the waiters while no run is in progress; one that starts a
// run leaves the rest waiting for that run's end.
void callFreeWaiters()
{
    while (!g_freeWaiters.empty() && !ExpertAdvisor_IsRunning()) {
        FreeWaiter w = std::move(g_freeWaiters.front());
        g_freeWaiters.pop_front();
        if (!w.hasContext || w.context)
            w.then();
    }
}

// User-interface thread: announces the end of a run, after what it printed.
void finish(const std::shared_ptr<Run>& run)
{
    {
        std::lock_guard lk(g_runMutex);
        if (g_run == run)
            g_run.reset();
    }
    run->notifier->setEnabled(false);
    run->notifier->deleteLater();   // with it go its hold on the run and the descriptor
    deliverPrinted(*run, true);
    run->printed = nullptr;
    if (!run->hasContext || run->context)
        run->done(run->end);
    run->done = nullptr;   // what it holds goes on this thread
    callFreeWaiters();
}

// The thread the interpreter lives on, started with the first run and kept for the
// program's life (never joined: the process may end while it waits or runs).
class ScriptThread
{
public:
    static ScriptThread& Get()
    {
        static ScriptThread* thread = new ScriptThread();
        return *thread;
    }

    void Submit(std::shared_ptr<Run> run)
    {
        {
            std::lock_guard lk(m_mutex);
            m_next = std::move(run);
        }
        m_cv.notify_one();
    }

    Watchdog* GetWatchdog()
    {
        std::lock_guard lk(m_mutex);
        return m_watchdog;
    }

private:
    ScriptThread() { std::thread([this] { main(); }).detach(); }

    void main()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, stopSignal());
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        Interpreter& interp = Interpreter::Get();
        bool tried = false;
        std::optional<Qelpevent> startFailure;
        PyThreadState* state = nullptr;
        for (;;) {
            std::shared_ptr<Run> run = next();
            if (!tried) {
                tried = true;
                startFailure = Qelpevent_Capture(run->report, [&] { interp.Start(run->report); });
                if (!startFailure)
                    state = PyEval_SaveThread();
                std::lock_guard lk(m_mutex);
                m_watchdog = interp.GetWatchdog();
            }
            t_scriptRun = run;
            t_call.run = run.get();
            t_call.slice = 0;
            t_call.stack = nullptr;
            ++t_call.generation;
            if (startFailure) {
                run->end.failure = startFailure->Module_(run->report);
            } else {
                PyEval_RestoreThread(state);
                execute(*run);
                state = PyEval_SaveThread();
            }
            t_call.stack = nullptr;
            t_call.run = nullptr;
            ++t_call.generation;
            t_scriptRun.reset();
            {
                std::lock_guard lk(run->mutex);
                run->finished = true;
                run->endPosted = true;
                ring(*run);
            }
            run->uiWake.notify_all();
            // The run is let go here: it ends its life on the user-interface thread.
        }
    }

    std::shared_ptr<Run> next()
    {
        std::unique_lock lk(m_mutex);
        m_cv.wait(lk, [&] { return m_next != nullptr; });
        return std::move(m_next);
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::shared_ptr<Run> m_next;
    Watchdog* m_watchdog = nullptr;
};

// User-interface thread: one slice of a run (see the top of this file).
void serve(const std::shared_ptr<Run>& run)
{
    using namespace std::chrono;
    const auto sliceEnd = steady_clock::now() + milliseconds(10);
    std::unique_lock lk(run->mutex);
    run->servePosted = false;
    if (run->finished)
        return;
    ++run->slices;
    run->parked = true;
    run->scriptWake.notify_all();
    unsigned long long seen = run->calls;
    for (;;) {
        if (run->task && !run->taskDone) {
            const std::function<void()>* task = run->task;
            lk.unlock();
            std::exception_ptr error;
            try {
                (*task)();
            } catch (...) {
                error = std::current_exception();
            }
            lk.lock();
            run->taskError = error;
            run->taskDone = true;
            run->scriptWake.notify_all();
            continue;
        }
        if (!run->parked) {
            // Leaving: the call in progress returns first (it may still hand a task).
            if (!run->inCall)
                break;
            run->uiWake.wait_for(lk, milliseconds(1));
            continue;
        }
        const auto now = steady_clock::now();
        if (run->finished || now >= sliceEnd) {
            run->parked = false;
            continue;
        }
        run->uiWake.wait_until(lk, std::min(now + milliseconds(1), sliceEnd));
        if (run->parked && !run->inCall && !run->wanting && run->calls == seen && !(run->task && !run->taskDone))
            run->parked = false;   // a millisecond without a call: the script is busy elsewhere
        // A call may have come in between the look at `inCall` and the store: the loop
        // sees it in `inCall` before it leaves.
        seen = run->calls;
    }
}

// User-interface thread: the doorbell rang.
void answerBell(const std::shared_ptr<Run>& run)
{
    eventfd_t count = 0;
    eventfd_read(run->bell, &count);
    deliverPrinted(*run, false);
    bool serveNow = false, endNow = false;
    {
        std::lock_guard lk(run->mutex);
        serveNow = run->servePosted;
        endNow = run->endPosted;
        run->endPosted = false;
    }
    if (serveNow) {
        serve(run);
        // A run that ended during the slice is announced now, not at the next
        // turn of the event loop (its ring is read and ignored there: the
        // notifier is off by then).
        std::lock_guard lk(run->mutex);
        endNow = endNow || std::exchange(run->endPosted, false);
    }
    if (endNow)
        finish(run);
}

// The synchronous entry points: a run and a local event loop until its end.
int runEntry(void* stack, const char* text, bool scan)
{
    const QString report = QString::fromLatin1(scan ? "ExpertAdvisor_RunScan" : "ExpertAdvisor_RunScript");
    auto fail = [scan](const Qelpevent& ev) {
        if (scan)
            ev.SetLast();
        else
            ev.Cancel(true);
        return 0;
    };
    if (!stack || !text)
        return fail(Qelpevent::MakeEvent(1).Module_(report).Message("No chart stack or script text given"));
    QEventLoop loop;
    bool ended = false;
    ExpertAdvisorEnd end;
    if (!ExpertAdvisor_Start(*static_cast<GraphCStack*>(stack), QByteArray(text),
                             scan ? ExpertAdvisorKind::Scan : ExpertAdvisorKind::Chart, &loop,
                             [&](const ExpertAdvisorEnd& e) {
                                 end = e;
                                 ended = true;
                                 loop.quit();
                             })) {
        const Qelpevent refusal = *GetQelpevent();
        ClearQelpevent();
        return fail(refusal);
    }
    if (!ended)
        loop.exec();
    if (!ended) {
        // The application is quitting and ended every event loop: the run is stopped
        // and its end is no longer awaited (the loop, its context, goes with us).
        ExpertAdvisor_Interrupt();
        return fail(Qelpevent::MakeEvent(1).Module_(report).Message("Script stopped on request"));
    }
    return end.succeeded ? 1 : fail(*end.failure);
}

}   // namespace VantroscriptHost_detail

GraphCStack* Qz::CurrentStack()
{
    return VantroscriptHost_detail::t_call.stack;
}

unsigned long long Qz::ResolveGeneration()
{
    return VantroscriptHost_detail::t_call.generation;
}

void Qz::StaleResolved()
{
    ++VantroscriptHost_detail::t_call.generation;
}

namespace VantroscriptHost_detail {

// Script thread, outside a slice: asks for one and waits for it without the GIL. On
// return the script thread is in a call (`inCall`) of a parked slice.
void enterSlice(Run* run)
{
    std::unique_lock lk(run->mutex);
    run->wanting = true;   // keeps a slice from ending as idle before this call is in
    for (;;) {
        run->inCall = true;
        if (run->parked)
            break;
        run->inCall = false;
        if (!run->servePosted) {
            run->servePosted = true;
            ring(*run);
        }
        const unsigned long long before = run->slices;
        lk.unlock();
        PyThreadState* state = PyEval_SaveThread();
        {
            std::unique_lock wait(run->mutex);
            run->scriptWake.wait(wait, [&] { return run->parked || run->slices != before; });
        }
        PyEval_RestoreThread(state);
        lk.lock();
    }
    run->wanting = false;
}

// Script thread: ends a call (or a try to go in). A user-interface thread leaving the
// slice may wait for it; it also looks again every millisecond, so this side needs no
// fence of its own between the store and the look at `parked`.
void leaveCall(Run* run)
{
    run->inCall.store(false, std::memory_order_release);
    if (!run->parked.load(std::memory_order_relaxed)) {
        std::lock_guard lk(run->mutex);
        run->uiWake.notify_all();
    }
}

}   // namespace VantroscriptHost_detail

PyObject* Qz::ChartCall(BodyCall call, void* context)
{
    using namespace VantroscriptHost_detail;
    CallState& t = t_call;
    Run* run = t.run;
    if (!run)
        return call(context);
    if (run->stopped != NotStopped)
        return raiseStopped();
    // In a slice the call goes in without a lock (see Run).
    run->inCall = true;
    if (!run->parked) {
        leaveCall(run);
        enterSlice(run);
    }
    run->calls.store(run->calls.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // The user-interface thread may have deleted the stack between two slices.
    if (const unsigned long long slice = run->slices.load(std::memory_order_relaxed); slice != t.slice) {
        t.slice = slice;
        ++t.generation;
        t.stack = GraphObject_FromHandle(run->stackHandle) == run->stack ? run->stack : nullptr;
    }
    PyObject* result = nullptr;
    if (run->stopped != NotStopped) {
        result = raiseStopped();   // the results of a stopped run are discarded
    } else {
        try {
            result = call(context);
        } catch (...) {
            // Module functions catch everything themselves.
            PyErr_SetString(PyExc_SystemError, "Unknown exception");
            result = nullptr;
        }
    }
    leaveCall(run);
    return result;
}

void Qz::OnUserInterfaceThread(const std::function<void()>& task)
{
    using namespace VantroscriptHost_detail;
    Run* run = t_scriptRun.get();
    if (!run) {
        task();
        return;
    }
    // The user-interface thread may change anything the call has resolved.
    Qz::StaleResolved();
    std::exception_ptr error;
    PyThreadState* state = PyEval_SaveThread();
    {
        // Inside a module call: the user-interface thread serves the slice until the
        // call returns, so it takes the task.
        std::unique_lock lk(run->mutex);
        run->task = &task;
        run->taskDone = false;
        run->uiWake.notify_all();
        run->scriptWake.wait(lk, [&] { return run->taskDone; });
        run->task = nullptr;
        error = std::exchange(run->taskError, nullptr);
    }
    PyEval_RestoreThread(state);
    if (error)
        std::rethrow_exception(error);
}

VANTROSCRIPT_API int ExpertAdvisor_RunScript(void* stack, const char* scriptText)
{
    return VantroscriptHost_detail::runEntry(stack, scriptText, false);
}

VANTROSCRIPT_API int ExpertAdvisor_RunScan(void* stack, const char* scriptText)
{
    return VantroscriptHost_detail::runEntry(stack, scriptText, true);
}

VANTROSCRIPT_CXX bool ExpertAdvisor_Start(GraphCStack& stack, const QByteArray& text, ExpertAdvisorKind kind,
                                          QObject* context, std::function<void(const ExpertAdvisorEnd&)> done,
                                          const QString& fileName, std::function<void(const QStringList&)> printed)
{
    using namespace VantroscriptHost_detail;
    const QString report = QString::fromLatin1(kind == ExpertAdvisorKind::Scan ? "ExpertAdvisor_RunScan"
                                                                                : "ExpertAdvisor_RunScript");
    if (!QCoreApplication::instance())
        return Qelpevent::MakeEvent(1).Module_(report)
            .Message("Scripts run only in a program with an application object").SetLast();
    auto run = std::make_shared<Run>();
    {
        std::lock_guard lk(g_runMutex);
        if (g_run)
            // Starting a run under a running script would take the script thread from it.
            return Qelpevent::MakeEvent(1).Module_(report)
                .Message("Another script is running: the nested run is refused").SetLast();
        g_run = run;
    }
    run->text = text.toStdString();
    run->fileName = fileName.isEmpty() ? std::string("<script>") : fileName.toStdString();
    run->report = report;
    run->stack = &stack;
    run->stackHandle = stack.GetHandle();
    run->limitMs = g_timeLimitMs.load();
    run->bell = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (run->bell < 0) {
        std::lock_guard lk(g_runMutex);
        g_run.reset();
        return Qelpevent::MakeEvent(1).Module_(report).Message("eventfd() failed").HResult(errno, nullptr).SetLast();
    }
    run->notifier = new QSocketNotifier(run->bell, QSocketNotifier::Read);
    QObject::connect(run->notifier, &QSocketNotifier::activated, run->notifier, [run] { answerBell(run); });
    QObject::connect(run->notifier, &QObject::destroyed, [bell = run->bell] { ::close(bell); });
    run->context = context;
    run->hasContext = context != nullptr;
    run->done = std::move(done);
    run->printed = std::move(printed);
    // The first slice is asked for now, as the script's first module call would ask
    // for it: the user-interface thread is ready for that call at the next turn of
    // its event loop instead of waiting for the doorbell (a script that calls in
    // within the idle millisecond crosses threads once less).
    {
        std::lock_guard lk(run->mutex);
        run->servePosted = true;
    }
    QMetaObject::invokeMethod(run->notifier, [run] { serve(run); }, Qt::QueuedConnection);
    ScriptThread::Get().Submit(std::move(run));
    return true;
}

VANTROSCRIPT_CXX bool ExpertAdvisor_IsRunning()
{
    using namespace VantroscriptHost_detail;
    std::lock_guard lk(g_runMutex);
    return g_run != nullptr;
}

VANTROSCRIPT_CXX void ExpertAdvisor_WhenFree(QObject* context, std::function<void()> then)
{
    using namespace VantroscriptHost_detail;
    g_freeWaiters.push_back({context, context != nullptr, std::move(then)});
    if (!ExpertAdvisor_IsRunning())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { callFreeWaiters(); }, Qt::QueuedConnection);
}

VANTROSCRIPT_API int ExpertAdvisor_Interrupt()
{
    using namespace VantroscriptHost_detail;
    std::shared_ptr<Run> run;
    {
        std::lock_guard lk(g_runMutex);
        run = g_run;
    }
    if (!run)
        return 0;
    int expected = NotStopped;
    run->stopped.compare_exchange_strong(expected, StoppedByRequest);
    if (Watchdog* watchdog = ScriptThread::Get().GetWatchdog())
        watchdog->Wake();
    return 1;
}

VANTROSCRIPT_API int ExpertAdvisor_SetTimeLimit(int milliseconds)
{
    return VantroscriptHost_detail::g_timeLimitMs.exchange(std::max(milliseconds, 0));
}
