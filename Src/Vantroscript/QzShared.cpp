#include "QzShared.h"

#include "QzModules.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <cstring>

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

const QzModuleEntry* Qz_Modules()
{
    static const QzModuleEntry modules[] = {
        {"QzRoot", PyInit_QzRoot, QzRoot_Definition},
        {"QzStack", PyInit_QzStack, QzStack_Definition},
        {"QzScanner", PyInit_QzScanner, QzScanner_Definition},
        {"QzSeries", PyInit_QzSeries, QzSeries_Definition},
        {"QzModel", PyInit_QzModel, QzModel_Definition},
        {nullptr, nullptr, nullptr},
    };
    return modules;
}
