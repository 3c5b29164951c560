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
// Threads: a script calls module functions on the script thread; each module's
// functions are entered through a hand-off (CreateModule) that runs the function body
// on the user-interface thread, with the GIL, while the script thread waits. So every
// function below runs on the user-interface thread with the GIL held. No value:
// functions that fail return null with a Python exception set.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Qelpevent.h"

#include <QByteArray>
#include <QString>
#include <string>

class GraphCStack;
class ChartCtrl;
class GraphDSeries;

// A method-table entry for a function that also takes the keyword dictionary.
#define QZ_KW(f) reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f))

namespace Qz {

// The stack of the running script while one of its calls is handed to this thread;
// null outside such a call, after the run was stopped, or when the stack is gone.
GraphCStack* CurrentStack();

// The module object of `definition` (PyModule_Create2, interface version 1013) with
// every function of its method table replaced by a hand-off of the same name,
// convention and documentation text that calls the table's function through
// CallOnUiThread (with a null self: no module here keeps state). Every PyInit_ uses it,
// so a script can reach no function body on its own thread.
PyObject* CreateModule(PyModuleDef* definition);

// Runs call(context) on the thread that started the running script, with the GIL,
// while the calling script thread waits without the GIL, and moves its result and
// exception back. Called with the GIL held. Off the script thread (no run, or the
// caller is the user-interface thread itself) it calls at once. A call of a stopped
// run is refused with the stop exception.
using UiCall = PyObject* (*)(void* context);
PyObject* CallOnUiThread(UiCall call, void* context);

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
