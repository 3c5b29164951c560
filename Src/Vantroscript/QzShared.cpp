#include "QzShared.h"

#include "QzModules.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphObjectHandles.h"

#include <cstring>
#include <map>
#include <memory>

PyObject* Qz::ValueError(const char* text)
{
    PyErr_SetString(PyExc_ValueError, text);
    return nullptr;
}

GraphCStack* Qz::RequireStack()
{
    GraphCStack* stack = CurrentStack();
    if (!stack)
        ValueError("Null Tickmoor pointer");
    return stack;
}

QString Qz::Text(const char* utf8)
{
    if (!utf8 || !*utf8)
        return QString();
    // Only the thread holding the GIL gets here.
    struct Entry
    {
        std::string utf8;
        QString text;
    };
    static Entry cache[4];
    static unsigned next = 0;
    const size_t length = std::strlen(utf8);
    for (const Entry& e : cache)
        if (e.utf8.size() == length && std::memcmp(e.utf8.data(), utf8, length) == 0)
            return e.text;
    Entry& e = cache[next++ % 4];
    e.utf8 = utf8;
    e.text = QString::fromUtf8(utf8);
    return e.text;
}

const QString* Qz::TextArg(PyObject* o)
{
    if (!PyUnicode_CheckExact(o))
        return nullptr;
    // Only the thread holding the GIL gets here. Each kept str holds a reference, so
    // its address names it for as long as it is kept.
    struct Entry
    {
        PyObject* str = nullptr;
        QString text;
    };
    static Entry cache[4];
    static unsigned next = 0;
    for (const Entry& e : cache)
        if (e.str == o)
            return &e.text;
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(o, &size);
    if (!utf8 || std::strlen(utf8) != size_t(size)) {
        PyErr_Clear();   // the table function raises its own error
        return nullptr;
    }
    Entry& e = cache[next++ % 4];
    Py_INCREF(o);
    Py_XSETREF(e.str, o);
    e.text = QString::fromUtf8(utf8, size);
    return &e.text;
}

PyObject* Qz::NotFast()
{
    // Any address that no function returns.
    static char marker;
    return reinterpret_cast<PyObject*>(&marker);
}

PyObject* Qz::Str(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return PyUnicode_FromStringAndSize(utf8.constData(), utf8.size());
}

GraphCStack* Qz::StackOf(int handle)
{
    GraphCStack* stack = CurrentStack();
    return stack && handle != 0 && handle == stack->GetHandle() ? stack : nullptr;
}

PyObject* Qz::Variable(GraphCStack* stack, VarOp op, const QString& name, int intValue, double doubleValue,
                       int overwrite)
{
    switch (op) {
    case VarOp::Declvar_i: return PyLong_FromLong(stack->Declvar_i(name, intValue, overwrite));
    case VarOp::Declvar_d: return PyFloat_FromDouble(stack->Declvar_d(name, doubleValue, overwrite));
    case VarOp::Getvar_i: return PyLong_FromLong(stack->Getvar_i(name));
    case VarOp::Getvar_d: return PyFloat_FromDouble(stack->Getvar_d(name));
    case VarOp::Setvar_i: return PyLong_FromLong(stack->Setvar_i(name, intValue));
    case VarOp::Setvar_d: return PyFloat_FromDouble(stack->Setvar_d(name, doubleValue));
    }
    return nullptr;
}

namespace QzShared_detail {

bool chartOfStack(const GraphCStack* stack, const ChartCtrl* chart)
{
    for (ChartCtrl* c = stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        if (c == chart)
            return true;
    return false;
}

}   // namespace QzShared_detail

namespace QzShared_detail {

// The index of accepted handles of one kind (see ChartOf). Under the GIL.
struct Accepted
{
    int handle = 0;
    void* element = nullptr;
    unsigned long long generation = 0;
    unsigned dropped = 0;
};

template <class T, class Check>
T* accepted(Accepted (&index)[8], int handle, Check&& check)
{
    Accepted& slot = index[unsigned(handle) & 7u];
    static const unsigned& handlesDropped = GraphObject_HandlesDropped();
    const unsigned long long generation = Qz::ResolveGeneration();
    const unsigned dropped = handlesDropped;
    if (slot.handle == handle && slot.generation == generation && slot.dropped == dropped)
        return static_cast<T*>(slot.element);
    T* element = check();
    // Refusals are not kept: a handle unknown now may name an element created later.
    if (element)
        slot = Accepted{handle, element, generation, dropped};
    return element;
}

}   // namespace QzShared_detail

ChartCtrl* Qz::ChartOf(int handle)
{
    GraphCStack* stack = CurrentStack();
    if (!stack || handle == 0)
        return nullptr;
    static QzShared_detail::Accepted index[8];
    return QzShared_detail::accepted<ChartCtrl>(index, handle, [&]() -> ChartCtrl* {
        ChartCtrl* chart = GraphCStack::Handle2Chart(handle);
        return chart && QzShared_detail::chartOfStack(stack, chart) ? chart : nullptr;
    });
}

GraphDSeries* Qz::SeriesOf(int handle)
{
    GraphCStack* stack = CurrentStack();
    if (!stack || handle == 0)
        return nullptr;
    static QzShared_detail::Accepted index[8];
    return QzShared_detail::accepted<GraphDSeries>(index, handle, [&]() -> GraphDSeries* {
        GraphDSeries* series = GraphCStack::Handle2DSeries(handle);
        if (!series)
            return nullptr;
        // A series belongs to the stack when one of its charts' panes holds it.
        for (ChartCtrl* c = stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (GraphForm* form = c->GetGraphForm(); form && series->GetForm() == form)
                return series;
        return nullptr;
    });
}

namespace QzShared_detail {

// One call of a table function.
struct TableCall
{
    const PyMethodDef* def;
    PyObject* args;
    PyObject* kwargs;
};

PyObject* callTable(void* context)
{
    const auto* c = static_cast<const TableCall*>(context);
    const PyMethodDef* def = c->def;
    if (def->ml_flags & METH_NOARGS)
        return def->ml_meth(nullptr, nullptr);
    if (def->ml_flags & METH_KEYWORDS)
        return reinterpret_cast<PyCFunctionWithKeywords>(reinterpret_cast<void (*)()>(def->ml_meth))(nullptr, c->args,
                                                                                                   c->kwargs);
    return def->ml_meth(nullptr, c->args);
}

const char* const kCapsule = "Qz.TableFunction";

PyObject* guardedTable(void* context)
{
    // Any function but a fast twin may change what the handle index holds.
    Qz::StaleResolved();
    return callTable(context);
}

PyObject* guarded(PyObject* self, PyObject* args, PyObject* kwargs)
{
    TableCall call{static_cast<const PyMethodDef*>(PyCapsule_GetPointer(self, kCapsule)), args, kwargs};
    if (!call.def)
        return nullptr;
    return Qz::ChartCall(guardedTable, &call);
}

PyObject* guardedNoArgs(PyObject* self, PyObject*)
{
    return guarded(self, nullptr, nullptr);
}

PyObject* guardedArgs(PyObject* self, PyObject* args)
{
    return guarded(self, args, nullptr);
}

// The entry that replaces a table entry: same name, convention and text. Made once per
// entry and kept for the program's life (function objects point at it); under the GIL.
PyMethodDef* guardedEntry(const PyMethodDef* def)
{
    static std::map<const PyMethodDef*, std::unique_ptr<PyMethodDef>> entries;
    std::unique_ptr<PyMethodDef>& entry = entries[def];
    if (!entry) {
        PyCFunction meth = (def->ml_flags & METH_NOARGS)    ? guardedNoArgs
                           : (def->ml_flags & METH_KEYWORDS) ? QZ_KW(guarded)
                                                             : guardedArgs;
        entry = std::make_unique<PyMethodDef>(PyMethodDef{def->ml_name, meth, def->ml_flags, def->ml_doc});
    }
    return entry.get();
}

// A fast twin and the table entry it stands for; made once per entry, kept for the
// program's life.
struct FastTwin
{
    const PyMethodDef* def;
    Qz::FastBody fast;
    PyMethodDef entry;
};

// The fast twins' capsules have no name: only CreateModule makes them, and the look-up
// then compares no text per call.
const char* const kFastCapsule = nullptr;

struct FastCall
{
    const FastTwin* twin;
    PyObject* const* args;
    Py_ssize_t nargs;
};

// A new tuple of the first `n` arguments, or null with the exception set.
PyObject* tupleOf(PyObject* const* args, Py_ssize_t n)
{
    PyObject* tuple = PyTuple_New(n);
    for (Py_ssize_t i = 0; tuple && i < n; ++i) {
        Py_INCREF(args[i]);
        PyTuple_SET_ITEM(tuple, i, args[i]);
    }
    return tuple;
}

PyObject* callFast(void* context)
{
    const auto* c = static_cast<const FastCall*>(context);
    PyObject* result = c->twin->fast(c->args, c->nargs);
    if (result != Qz::NotFast())
        return result;
    // An argument of another kind: the table function parses it.
    PyObject* args = tupleOf(c->args, c->nargs);
    if (!args)
        return nullptr;
    TableCall call{c->twin->def, args, nullptr};
    result = callTable(&call);
    Py_DECREF(args);
    return result;
}

// The table function with a tuple and keyword dictionary, as the interpreter would call it.
PyObject* callWithKeywords(const FastTwin& twin, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
{
    if (!(twin.def->ml_flags & METH_KEYWORDS)) {
        PyErr_Format(PyExc_TypeError, "%.200s() takes no keyword arguments", twin.def->ml_name);
        return nullptr;
    }
    PyObject* tuple = tupleOf(args, nargs);
    PyObject* kwargs = tuple ? PyDict_New() : nullptr;
    if (!kwargs) {
        Py_XDECREF(tuple);
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(kwnames); ++i)
        if (PyDict_SetItem(kwargs, PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0) {
            Py_DECREF(tuple);
            Py_DECREF(kwargs);
            return nullptr;
        }
    TableCall call{twin.def, tuple, kwargs};
    PyObject* result = Qz::ChartCall(callTable, &call);
    Py_DECREF(tuple);
    Py_DECREF(kwargs);
    return result;
}

PyObject* fastEntry(PyObject* self, PyObject* const* args, Py_ssize_t nargsf, PyObject* kwnames)
{
    const auto* twin = static_cast<const FastTwin*>(PyCapsule_GetPointer(self, kFastCapsule));
    if (!twin)
        return nullptr;
    const Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
    if (kwnames && PyTuple_GET_SIZE(kwnames) > 0)
        return callWithKeywords(*twin, args, nargs, kwnames);
    FastCall call{twin, args, nargs};
    return Qz::ChartCall(callFast, &call);
}

// The fast twin of `def`, if `fast` lists one; under the GIL.
const FastTwin* fastTwin(const PyMethodDef* def, const Qz::FastEntry* fast)
{
    static std::map<const PyMethodDef*, std::unique_ptr<FastTwin>> twins;
    for (; fast && fast->table; ++fast) {
        if (fast->table != def->ml_meth)
            continue;
        std::unique_ptr<FastTwin>& twin = twins[def];
        if (!twin)
            twin = std::make_unique<FastTwin>(FastTwin{
                def, fast->fast,
                PyMethodDef{def->ml_name, QZ_KW(fastEntry), METH_FASTCALL | METH_KEYWORDS, def->ml_doc}});
        return twin.get();
    }
    return nullptr;
}

}   // namespace QzShared_detail

PyObject* Qz::CreateModule(PyModuleDef* definition, const FastEntry* fast)
{
    using namespace QzShared_detail;
    PyObject* module = PyModule_Create2(definition, 1013);
    if (!module)
        return nullptr;
    PyObject* moduleName = PyModule_GetNameObject(module);
    if (!moduleName) {
        Py_DECREF(module);
        return nullptr;
    }
    for (const PyMethodDef* def = definition->m_methods; def && def->ml_name; ++def) {
        const FastTwin* twin = fastTwin(def, fast);
        PyObject* self = twin ? PyCapsule_New(const_cast<FastTwin*>(twin), kFastCapsule, nullptr)
                              : PyCapsule_New(const_cast<PyMethodDef*>(def), kCapsule, nullptr);
        PyMethodDef* entry = twin ? &const_cast<FastTwin*>(twin)->entry : guardedEntry(def);
        PyObject* function = self ? PyCFunction_NewEx(entry, self, moduleName) : nullptr;
        Py_XDECREF(self);
        if (!function || PyModule_AddObject(module, def->ml_name, function) < 0) {
            Py_XDECREF(function);
            Py_DECREF(moduleName);
            Py_DECREF(module);
            return nullptr;
        }
    }
    Py_DECREF(moduleName);
    return module;
}

const QzModuleEntry* Qz_Modules()
{
    static const QzModuleEntry modules[] = {
        {"QzRoot", PyInit_QzRoot, QzRoot_Definition},
        {"QzStack", PyInit_QzStack, QzStack_Definition},
        {"QzScanner", PyInit_QzScanner, QzScanner_Definition},
        {"QzChart", PyInit_QzChart, QzChart_Definition},
        {"QzDraw", PyInit_QzDraw, QzDraw_Definition},
        {"QzSeries", PyInit_QzSeries, QzSeries_Definition},
        {"QzModel", PyInit_QzModel, QzModel_Definition},
        {"QzTrade", PyInit_QzTrade, QzTrade_Definition},
        {"QzMarkup", PyInit_QzMarkup, QzMarkup_Definition},
        {nullptr, nullptr, nullptr},
    };
    return modules;
}
