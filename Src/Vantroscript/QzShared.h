#pragma once
// What every script module shares: the current stack of the run, texts between the
// interpreter (UTF-8) and the chart library (QString), the exception guard round each
// call, the ValueError policy and the handle rules.
//
// Handles: a script handle is GraphObject::GetHandle() of a live element, found again
// through the chart library's registry (never an address). A handle is accepted only
// during a run, only for an element of the expected kind, and only when it belongs to
// the current stack: the stack itself, one of its charts, or a series of their panes.
// Anything else answers null and the calling function raises its handle text.
//
// Threads: module functions run on the script thread, with the GIL, while the
// user-interface thread waits for them (CreateModule), so chart elements are touched
// by one thread at a time. A chart-library call that pumps messages, creates a window
// or shows a dialog must run on the user-interface thread itself: it goes through
// OnUserInterfaceThread. No value:
// functions that fail return null with a Python exception set.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Qelpevent.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <string>

class GraphCStack;
class ChartCtrl;
class GraphDSeries;

// A method-table entry for a function that also takes the keyword dictionary.
#define QZ_KW(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

namespace Qz {

// The stack of the running script inside one of its module calls; null outside a
// call, after the run was stopped, or when the stack is gone.
GraphCStack* CurrentStack();

// The module object of `definition` (PyModule_Create2, interface version 1013) with
// every function of its method table replaced by one of the same name, convention and
// documentation text that calls the table's function through ChartCall (with a null
// self: no module here keeps state). Every PyInit_ uses it, so no function body runs
// while the user-interface thread may touch the charts.
PyObject* CreateModule(PyModuleDef* definition);

// Runs call(context), a module function's body, with the GIL held. On the script thread
// it first waits until the user-interface thread has stopped to serve the run (see
// the host), and calls a stopped run's function not at all (the stop exception is
// raised). Elsewhere (no run, or a call made on the user-interface thread itself) it
// calls at once.
using BodyCall = PyObject* (*)(void* context);
PyObject* ChartCall(BodyCall call, void* context);

// Inside a module function: runs `task` on the user-interface thread, which is
// waiting for the call, and waits for it without the GIL (so `task` must not use the
// interpreter). An exception `task` throws is thrown here. Off the script thread it
// runs `task` at once.
void OnUserInterfaceThread(const std::function<void()>& task);

// Raises ValueError with `text`; returns null for the caller to return.
PyObject* ValueError(const char* text);
inline PyObject* ValueError(const std::string& text) { return ValueError(text.c_str()); }
// The "Null Tickmoor pointer" test of the functions that need the running stack.
GraphCStack* RequireStack();

// Texts: the interpreter hands UTF-8, the chart library takes QString; a missing text
// is empty. The last few texts are kept converted (scripts pass the same names in
// their loops), so a repeated name costs a compare, not an allocation.
QString Text(const char* utf8);
PyObject* Str(const QString& text);

// Handle rules (see above). Null when refused.
GraphCStack* StackOf(int handle);
ChartCtrl* ChartOf(int handle);
GraphDSeries* SeriesOf(int handle);

// The stack's named variables, shared by QzRoot (current stack) and QzStack/QzScanner
// (stack by handle). An undeclared name makes the stack raise its error event.
enum class VarOp { Declvar_i, Declvar_d, Getvar_i, Getvar_d, Setvar_i, Setvar_d };
inline bool IsIntOp(VarOp op) { return op == VarOp::Declvar_i || op == VarOp::Getvar_i || op == VarOp::Setvar_i; }
inline const char* VarOpName(VarOp op)
{
    static const char* const names[] = {"Declvar_i", "Declvar_d", "Getvar_i", "Getvar_d", "Setvar_i", "Setvar_d"};
    return names[int(op)];
}
PyObject* Variable(GraphCStack* stack, VarOp op, const QString& name, int intValue, double doubleValue, int overwrite);

// "QzStack_ChartOpen() Invalid handle" from ("QzStack", "ChartOpen", "Invalid handle").
inline std::string Msg(const char* module, const char* function, const char* tail)
{
    return std::string(module) + '_' + function + "() " + tail;
}

// Runs body (returning a new reference, or null with an exception set) under the
// three-way catch: an error event, a std::exception or anything else is reported to
// the user under "module_function", then the call fails with ValueError
// "module_function() Tickmoor exception" (or `finalText` when given). The texts are
// built only on failure.
template <class F>
PyObject* Guard(const char* module, const char* function, F&& body, const char* finalText = nullptr)
{
    PyObject* result = nullptr;
    const auto report = [&] { return QString::fromLatin1(module) + QLatin1Char('_') + QString::fromLatin1(function); };
    if (Qelpevent_Guard(report, [&] { result = body(); }))
        return result;
    return finalText ? ValueError(finalText) : ValueError(Msg(module, function, "Tickmoor exception"));
}

// Replaces a failed parse by the function's own ValueError.
inline PyObject* ParseFailed(const char* module, const char* function, const char* tail = "Invalid parameter list")
{
    PyErr_Clear();
    return ValueError(Msg(module, function, tail));
}

}   // namespace Qz
