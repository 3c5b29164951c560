// The script host: one interpreter for the program's life, a fresh namespace per run,
// compiled code cached by text, exceptions fetched by the host (an uncaught SystemExit
// never ends the program), a watchdog that stops a run past its time limit or on
// request, and nested runs refused.
#include "Vantroscript.h"

#include "QzModules.h"
#include "QzShared.h"

#include "Controls/GraphCStack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace VantroscriptHost_detail {

GraphCStack* g_current = nullptr;          // the run thread's stack; null outside a run
std::atomic<bool> g_running{false};        // a run is in progress (nested runs refused)
std::atomic<int> g_timeLimitMs{30000};

enum StopReason : int { NotStopped = 0, StoppedByLimit = 1, StoppedByRequest = 2 };

// Raises the stop exception in the running script from its own thread: past the
// deadline, or when asked to. Takes the GIL only while a run is armed; fires again
// every 200 ms in case the script swallowed the exception with a bare except.
class Watchdog
{
public:
    explicit Watchdog(PyObject* exception) : m_exception(exception), m_thread([this] { loop(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard lk(m_mutex);
            m_stop = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

    // GIL held, on the run thread.
    void Arm(unsigned long threadId, int limitMs)
    {
        {
            std::lock_guard lk(m_mutex);
            ++m_generation;
            m_active = true;
            m_threadId = threadId;
            m_requested = false;
            m_reason = NotStopped;
            m_hasDeadline = limitMs > 0;
            if (m_hasDeadline)
                m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        }
        m_cv.notify_all();
    }

    // GIL held, on the run thread: ends the watch and drops a stop exception that has
    // not fired yet, so it cannot hit the next run. Returns why the run was stopped.
    StopReason Disarm()
    {
        StopReason reason;
        {
            std::lock_guard lk(m_mutex);
            m_active = false;
            reason = m_reason;
        }
        PyThreadState_SetAsyncExc(m_threadId, nullptr);
        m_cv.notify_all();
        return reason;
    }

    bool Request()
    {
        std::lock_guard lk(m_mutex);
        if (!m_active)
            return false;
        m_requested = true;
        m_cv.notify_all();
        return true;
    }

private:
    void loop()
    {
        std::unique_lock lk(m_mutex);
        while (!m_stop) {
            if (!m_active) {
                m_cv.wait(lk);
                continue;
            }
            const bool due = m_requested || (m_hasDeadline && std::chrono::steady_clock::now() >= m_deadline);
            if (!due) {
                if (m_hasDeadline)
                    m_cv.wait_until(lk, m_deadline);
                else
                    m_cv.wait(lk);
                continue;
            }
            const unsigned long long generation = m_generation;
            const StopReason reason = m_requested ? StoppedByRequest : StoppedByLimit;
            lk.unlock();
            // Never wait for the GIL while holding the mutex: the run thread takes the
            // mutex with the GIL held.
            PyGILState_STATE gil = PyGILState_Ensure();
            lk.lock();
            if (m_active && m_generation == generation) {
                if (m_reason == NotStopped)
                    m_reason = reason;
                PyThreadState_SetAsyncExc(m_threadId, m_exception);
            }
            lk.unlock();
            PyGILState_Release(gil);
            lk.lock();
            m_cv.wait_for(lk, std::chrono::milliseconds(200),
                          [&] { return m_stop || !m_active || m_generation != generation; });
        }
    }

    PyObject* m_exception;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stop = false;
    bool m_active = false;
    bool m_requested = false;
    bool m_hasDeadline = false;
    unsigned long m_threadId = 0;
    unsigned long long m_generation = 0;
    StopReason m_reason = NotStopped;
    std::chrono::steady_clock::time_point m_deadline;
    std::thread m_thread;
};

// The interpreter, started at the first run and never shut down.
class Interpreter
{
public:
    static Interpreter& Get()
    {
        static Interpreter instance;
        return instance;
    }

    // Throws an error event when the interpreter cannot be started.
    void Start(const QString& report)
    {
        if (m_started)
            return;
        if (!m_registered) {
            for (const QzModuleEntry* m = Qz_Modules(); m->name; ++m) {
                const int rc = PyImport_AppendInittab(m->name, m->init);
                if (rc != 0)
                    Qelpevent::MakeEvent(1).Module_(report)
                        .Message("PyImport_AppendInittab(%s) failed", m->name).HResult(rc, nullptr).Throw(true);
            }
            m_registered = true;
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
        m_watchdog = new Watchdog(m_stopException);   // lives as long as the interpreter
        m_started = true;
        PyEval_SaveThread();   // runs take the GIL through PyGILState_Ensure
    }

    // GIL held. Borrowed code object, or null with an exception set (syntax error).
    PyObject* Compiled(const char* text)
    {
        auto it = m_codeCache.find(text);
        if (it != m_codeCache.end())
            return it->second;
        PyObject* code = Py_CompileString(text, "<script>", Py_file_input);
        if (!code)
            return nullptr;
        if (m_codeCache.size() >= 64) {
            for (auto& [key, value] : m_codeCache)
                Py_DECREF(value);
            m_codeCache.clear();
        }
        m_codeCache.emplace(text, code);
        return code;
    }

    PyObject* StopException() const { return m_stopException; }
    PyObject* FormatException() const { return m_formatException; }
    Watchdog* GetWatchdog() const { return m_watchdog; }
    bool Started() const { return m_started; }

private:
    bool m_registered = false;
    std::atomic<bool> m_started{false};
    PyObject* m_stopException = nullptr;
    PyObject* m_formatException = nullptr;
    Watchdog* m_watchdog = nullptr;
    std::unordered_map<std::string, PyObject*> m_codeCache;
};

struct GilHold
{
    PyGILState_STATE state = PyGILState_Ensure();
    ~GilHold() { PyGILState_Release(state); }
};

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

// GIL held, an exception set. The traceback goes to stderr; the event to return
// describes the failure, or nothing when the script ended with sys.exit(0 or None).
std::optional<Qelpevent> describeFailure(const QString& report, StopReason stopped)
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
    if (exited && (!exitCode || exitCode == Py_None || (PyLong_Check(exitCode) && PyLong_AsLong(exitCode) == 0)))
        return std::nullopt;

    QString trace;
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
    if (trace.isEmpty())
        trace = pyText(value ? value : type) + QLatin1Char('\n');
    std::fputs(trace.toUtf8().constData(), stderr);
    std::fflush(stderr);

    Qelpevent ev = Qelpevent::MakeEvent(1).Module_(report);
    if (exited) {
        ev.Message(QStringLiteral("Script called sys.exit(%1)").arg(pyText(exitCode)));
    } else if (type && PyErr_GivenExceptionMatches(type, interp.StopException())) {
        if (stopped == StoppedByRequest)
            ev.Message(QStringLiteral("Script stopped on request"));
        else
            ev.Message(QStringLiteral("Script stopped: it ran past its time limit of %1 ms").arg(g_timeLimitMs.load()));
    } else {
        ev.Message(QStringLiteral("PyRun_SimpleString() failed"))
            .Advice(QStringLiteral("Refer Tickmoor Diagnostic Console for further details"))
            .Advice(QStringLiteral("Activate via [Home] ribbon bar tab >> Console Window check box"))
            .HResult(-1, nullptr);
    }
    // The traceback's last lines (the failing line and the exception) as advice.
    QStringList lines = trace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("Traceback (most recent call last):"));
    const qsizetype from = std::max<qsizetype>(0, lines.size() - 3);
    for (qsizetype i = from; i < lines.size(); ++i)
        ev.Advice(lines[i].trimmed());
    return ev;
}

// One run with the interpreter started; throws the run's error event.
void runText(GraphCStack* stack, const char* text, const QString& report)
{
    Interpreter& interp = Interpreter::Get();
    interp.Start(report);
    std::optional<Qelpevent> failure;
    {
        GilHold gil;
        PyObject* code = interp.Compiled(text);
        if (!code) {
            failure = describeFailure(report, NotStopped);
        } else {
            PyObject* globals = PyDict_New();
            PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins());
            PyObject* name = PyUnicode_FromString("__main__");
            PyDict_SetItemString(globals, "__name__", name);
            Py_DECREF(name);
            g_current = stack;
            interp.GetWatchdog()->Arm(PyThread_get_thread_ident(), g_timeLimitMs.load());
            PyObject* result = PyEval_EvalCode(code, globals, globals);
            const StopReason stopped = interp.GetWatchdog()->Disarm();
            g_current = nullptr;
            if (result)
                Py_DECREF(result);
            else
                failure = describeFailure(report, stopped);
            // Functions and classes of the script refer to the namespace: clear it so
            // that the cycle is gone with the run.
            PyDict_Clear(globals);
            Py_DECREF(globals);
        }
        flushStream("stdout");
        flushStream("stderr");
    }
    if (failure)
        failure->Throw(true);
}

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
    bool idle = false;
    if (!g_running.compare_exchange_strong(idle, true))
        // Starting a run under a running script would take its stack away from it.
        return fail(Qelpevent::MakeEvent(1).Module_(report)
                        .Message("Another script is running: the nested run is refused"));
    std::optional<Qelpevent> event = Qelpevent_Capture(report, [&] {
        if (!stack || !text)
            Qelpevent::MakeEvent(1).Module_(report).Message("No chart stack or script text given").Throw(true);
        runText(static_cast<GraphCStack*>(stack), text, report);
    });
    g_current = nullptr;
    g_running = false;
    return event ? fail(*event) : 1;
}

}   // namespace VantroscriptHost_detail

GraphCStack* Qz::CurrentStack()
{
    return VantroscriptHost_detail::g_current;
}

VANTROSCRIPT_API int ExpertAdvisor_RunScript(void* stack, const char* scriptText)
{
    return VantroscriptHost_detail::runEntry(stack, scriptText, false);
}

VANTROSCRIPT_API int ExpertAdvisor_RunScan(void* stack, const char* scriptText)
{
    return VantroscriptHost_detail::runEntry(stack, scriptText, true);
}

VANTROSCRIPT_API int ExpertAdvisor_Interrupt()
{
    using namespace VantroscriptHost_detail;
    Interpreter& interp = Interpreter::Get();
    return g_running && interp.Started() && interp.GetWatchdog()->Request() ? 1 : 0;
}

VANTROSCRIPT_API int ExpertAdvisor_SetTimeLimit(int milliseconds)
{
    return VantroscriptHost_detail::g_timeLimitMs.exchange(std::max(milliseconds, 0));
}
