#pragma once
// Vantroscript: runs one expert-advisor or scan script at a time against one chart
// stack in the embedded Python 3.11 interpreter, with the script modules QzRoot,
// QzStack, QzScanner, QzSeries and QzModel.
//
// Ownership: the caller owns the GraphCStack and keeps it alive for the call; the
// bridge never creates or frees a stack. The interpreter is started at the first run
// and kept for the program's life (numpy cannot be imported again after a shutdown);
// each run gets a fresh namespace, so script variables never survive a run, while
// modules a script imported stay loaded. What survives lives on the stack (its
// variables, shade bars, locks, selection flag and texts).
//
// Threads: the run entry points are called on the user-interface thread, one run at
// a time; a run entered while another is in progress (a message handled while a
// script function pumps) is refused with an error event. ExpertAdvisor_Interrupt
// may be called from any thread.
//
// Safety: the entry points run only the text they are given, never a file or a
// path; the views run a script only on the user's command (Run, Run Global, a scan
// step), never when a workspace or chart opens. A script that raises, loops past the
// time limit or calls sys.exit fails its run and the program goes on. This is not a
// sandbox: os._exit or a crashing C extension still ends the process.
#include <QtGlobal>

#if defined(VANTROSCRIPT_BUILD)
#define VANTROSCRIPT_API extern "C" Q_DECL_EXPORT
#else
#define VANTROSCRIPT_API extern "C" Q_DECL_IMPORT
#endif

// Runs `scriptText` (UTF-8 source, NUL-terminated) on `stack` (a GraphCStack*). 1 when
// the text ran to its end (or called sys.exit with 0 or None), 0 otherwise; a failure
// is reported to the user at once, with the traceback's last lines as advice (the
// whole traceback goes to stderr).
VANTROSCRIPT_API int ExpertAdvisor_RunScript(void* stack, const char* scriptText);

// The same run for one data set of a scan; a failure is kept as the thread's last
// error event (GetQelpevent) instead of being reported.
VANTROSCRIPT_API int ExpertAdvisor_RunScan(void* stack, const char* scriptText);

// Stops the running script (if any) with an exception that `except Exception` cannot
// catch. Callable from any thread; returns 1 when a run was in progress.
VANTROSCRIPT_API int ExpertAdvisor_Interrupt();

// Time limit of one run in milliseconds (a chart run, or one data set of a scan);
// 0 means none. Default 30000. Returns the previous limit.
VANTROSCRIPT_API int ExpertAdvisor_SetTimeLimit(int milliseconds);
