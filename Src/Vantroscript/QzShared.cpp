#include "QzShared.h"

#include "QzModules.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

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

ChartCtrl* Qz::ChartOf(int handle)
{
    GraphCStack* stack = CurrentStack();
    if (!stack || handle == 0)
        return nullptr;
    ChartCtrl* chart = GraphCStack::Handle2Chart(handle);
    return chart && QzShared_detail::chartOfStack(stack, chart) ? chart : nullptr;
}

GraphDSeries* Qz::SeriesOf(int handle)
{
    GraphCStack* stack = CurrentStack();
    if (!stack || handle == 0)
        return nullptr;
    GraphDSeries* series = GraphCStack::Handle2DSeries(handle);
    if (!series)
        return nullptr;
    // A series belongs to the stack when one of its charts' panes holds it.
    for (ChartCtrl* c = stack->GetHeadChartCtrl(); c; c = c->GetNextChart())
        if (GraphForm* form = c->GetGraphForm(); form && series->GetForm() == form)
            return series;
    return nullptr;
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

PyObject* guarded(PyObject* self, PyObject* args, PyObject* kwargs)
{
    TableCall call{static_cast<const PyMethodDef*>(PyCapsule_GetPointer(self, kCapsule)), args, kwargs};
    if (!call.def)
        return nullptr;
    return Qz::ChartCall(callTable, &call);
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

}   // namespace QzShared_detail

PyObject* Qz::CreateModule(PyModuleDef* definition)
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
        PyObject* self = PyCapsule_New(const_cast<PyMethodDef*>(def), kCapsule, nullptr);
        PyObject* function = self ? PyCFunction_NewEx(guardedEntry(def), self, moduleName) : nullptr;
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
