#pragma once
// Vantroscript: runs one expert-advisor or scan script at a time against one chart
// stack in the embedded Python 3.11 interpreter, with the script modules QzRoot,
// QzStack, QzScanner, QzSeries and QzModel.
//
// Ownership: the caller owns the GraphCStack. The bridge never creates or frees a
// stack and keeps no pointer to it between chart calls: it finds the stack again by
// its script handle at each call, so a stack deleted during a run (its view closed)
// only makes the script's later calls fail. The interpreter is started at the first
// run and kept for the program's life (numpy cannot be imported again after a
// shutdown); each run gets a fresh namespace, so script variables never survive a
// run, while modules a script imported stay loaded. What survives lives on the stack
// (its variables, shade bars, locks, selection flag and texts).
//
// Threads: the interpreter lives on a script thread of its own, started with the first
// run; the script's Python code runs there, so the user-interface thread keeps
// handling events (paints, input, timers, Stop) while a script runs, even inside a
// long C call. The script's calls of module functions (and so every chart-library
// call they make) run only while the user-interface thread waits for them: that
// thread serves the run in slices of at most 10 ms between its other events, and
// chart creation, which pumps messages, is handed to it. So the chart elements are
// never touched by two threads at once. Runs are started on the user-interface
// thread (the thread whose event loop serves them), one at a time: a run asked for
// while another is in progress is refused with an error event.
//
// Stopping: a run past its time limit, or stopped with ExpertAdvisor_Interrupt, gets an
// exception that `except Exception` cannot catch at its next Python step; a sleep,
// a wait for a lock, a blocking read, a select or a regular-expression match is cut
// short at once. Other C calls (a long sum over a range, a numpy operation) cannot be
// cut short: the run ends when such a call returns. From the moment of the stop the
// script's chart calls are refused, and a stopped run counts as failed even when its
// text went on to its end.
//
// Safety: the entry points run only the text they are given, never a file or a
// path; the views run a script only on the user's command (Run, Run Global, a scan
// step), never when a workspace or chart opens. A script that raises, loops past the
// time limit or calls sys.exit fails its run and the program goes on. The processes a
// run starts, by any road (subprocess, os.posix_spawn, a fork through ctypes, a daemon),
// are killed and reaped when its text has ended, before its end is announced; the
// program's own children are left alone, and the program is a child subreaper while a
// run is in progress (ScriptProcesses.h). os.fork is refused. This is not a sandbox:
// os._exit or a crashing C extension still ends the process.
#include <QtGlobal>

#if defined(VANTROSCRIPT_BUILD)
#define VANTROSCRIPT_API extern "C" Q_DECL_EXPORT
#define VANTROSCRIPT_CXX Q_DECL_EXPORT
#else
#define VANTROSCRIPT_API extern "C" Q_DECL_IMPORT
#define VANTROSCRIPT_CXX Q_DECL_IMPORT
#endif

// Runs `scriptText` (UTF-8 source, NUL-terminated) on `stack` (a GraphCStack*) and
// returns when the run has ended; the calling thread's events are handled meanwhile
// (a local event loop), so the caller must expect its own windows to change under it.
// 1 when the text ran to its end (or called sys.exit with 0 or None), 0 otherwise; a
// failure is reported to the user at once, naming the line where the script failed
// and why (the whole traceback goes to stderr). Views use ExpertAdvisor_Start instead.
VANTROSCRIPT_API int ExpertAdvisor_RunScript(void* stack, const char* scriptText);

// The same run for one data set of a scan; a failure is kept as the thread's last
// error event (GetQelpevent) instead of being reported.
VANTROSCRIPT_API int ExpertAdvisor_RunScan(void* stack, const char* scriptText);

// Stops the running script (if any) with an exception that `except Exception` cannot
// catch; its chart calls are refused from now on. Callable from any thread; returns 1
// when a run was in progress. The run's end is announced as usual, once the script
// thread is back (at once, unless a C call that cannot be cut short is running).
VANTROSCRIPT_API int ExpertAdvisor_Interrupt();

// Time limit of one run in milliseconds (a chart run, or one data set of a scan);
// 0 means none. Default 30000. Returns the previous limit. A run keeps the limit it
// started with.
VANTROSCRIPT_API int ExpertAdvisor_SetTimeLimit(int milliseconds);

#include "Qelpevent.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

class GraphCStack;
class QObject;

// How a run ended. A failure's event is named "ExpertAdvisor_RunScript" for a chart
// run and "ExpertAdvisor_RunScan" for a scan run.
struct ExpertAdvisorEnd
{
    bool succeeded = false;              // ran to its end and was not stopped
    bool stopped = false;                // stopped by its time limit or on request
    std::optional<Qelpevent> failure;    // why it did not succeed: the script's file, its own line
                                         // (where a failure in a library or an imported module was
                                         // called from) and the exception (the message), that
                                         // line's text (advice)
    QString trace;                       // the whole traceback of a failure (empty otherwise)
};

enum class ExpertAdvisorKind { Chart, Scan };

// Starts a run of `text` on `stack` and returns at once: the view's road for Run, Run
// Global and each scan step. `done` is called on the calling thread when the run has
// ended, unless `context` (may be null) was deleted before; it may start the next
// run. Returns false, with the refusal kept as the thread's last error event, when a
// run is already in progress or there is no application object. User-interface
// thread only (the thread whose event loop hands the chart calls). `fileName` is the
// script's file: its tracebacks and failures name it (empty: "<script>"); the text
// run is always `text`, never the file. `printed` (may be empty) is called on the
// calling thread with the lines the script writes to sys.stdout and sys.stderr, in the
// order written, as they come and all of them before `done`, whether or not `context`
// is still there; the script never waits for it (text it writes faster than this
// thread takes it, beyond a few megabytes, is dropped and the number of its bytes
// said). Written text also goes, as without `printed`, to the program's own output.
VANTROSCRIPT_CXX bool ExpertAdvisor_Start(GraphCStack& stack, const QByteArray& text, ExpertAdvisorKind kind,
                                          QObject* context, std::function<void(const ExpertAdvisorEnd&)> done,
                                          const QString& fileName = QString(),
                                          std::function<void(const QStringList&)> printed = {});

// A run is in progress (started and not yet announced as ended).
VANTROSCRIPT_CXX bool ExpertAdvisor_IsRunning();

// Calls `then` on the calling thread once no run is in progress: at the next turn of its
// event loop when none is, else right after the end of the run in progress has been
// announced (and when that end's `done` started another run, after that one's end).
// Waiters are called in the order they asked; nothing is called once `context` (may be
// null) is deleted. User-interface thread only, as ExpertAdvisor_Start.
VANTROSCRIPT_CXX void ExpertAdvisor_WhenFree(QObject* context, std::function<void()> then);
