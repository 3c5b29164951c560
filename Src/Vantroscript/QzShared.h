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
#include <climits>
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

// A table function's fast twin, for the functions scripts call per bar: it takes the
// arguments as the interpreter's vector (no tuple, no format text) and answers exactly
// as the table function would. When an argument is not of the plain kind it reads
// itself (an exact int that fits, an exact str, an exact float), it returns NotFast()
// and the table function gets the call, with its own errors.
using FastBody = PyObject* (*)(PyObject* const* args, Py_ssize_t nargs);
struct FastEntry
{
    PyCFunction table;   // the method table's function it stands for
    FastBody fast;
};
PyObject* NotFast();

// The module object of `definition` (PyModule_Create2, interface version 1013) with
// every function of its method table replaced by one of the same name, documentation
// text and keyword rule that calls the table's function through ChartCall (with a null
// self: no module here keeps state). A function listed in `fast` (null-terminated)
// calls its fast twin instead, through the interpreter's vector call. Every PyInit_
// uses it, so no function body runs while the user-interface thread may touch the
// charts.
PyObject* CreateModule(PyModuleDef* definition, const FastEntry* fast = nullptr);

// Arguments of a fast twin: true with the value for the plain kind, false otherwise.
inline bool IntArg(PyObject* o, int& value)
{
    if (!PyLong_CheckExact(o))
        return false;
    int overflow = 0;
    const long v = PyLong_AsLongAndOverflow(o, &overflow);
    if (overflow || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}
inline bool DoubleArg(PyObject* o, double& value)
{
    if (!PyFloat_CheckExact(o))
        return false;
    value = PyFloat_AS_DOUBLE(o);
    return true;
}
// The text of an exact str without NUL characters, or null. Scripts pass the same
// names in their loops: the last few str objects are kept (a reference each) with
// their text, so a repeated name costs a pointer compare. Valid until the next call.
const QString* TextArg(PyObject* o);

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
//
// ChartOf and SeriesOf keep what they accepted in a small index (slots by handle) and
// trust an entry while nothing could have changed the answer: the script thread's
// ResolveGeneration is the same (same slice of the same run, no user-interface task,
// no call other than a fast twin) and no element has been destroyed since
// (GraphObject_HandlesDropped). Handles are never reused, so a destroyed element's
// handle always goes the whole way again and is refused.
GraphCStack* StackOf(int handle);
ChartCtrl* ChartOf(int handle);
GraphDSeries* SeriesOf(int handle);
// The script thread's count of those points (the host's); StaleResolved adds one.
unsigned long long ResolveGeneration();
void StaleResolved();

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
