// QzDraw: drawing on charts of the running stack: a text tag tool on a chart named by
// the script, an advisor tag on a chart's "CTA" series, and the shared samples.
#include "QzModules.h"
#include "QzShared.h"
#include "QzSamples.h"

#include "Annotations/DTools/GraphDToolTag.h"
#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "Qelpevent.h"

#include <array>
#include <cstdio>

namespace QzDraw_detail {

constexpr const char* M = "QzDraw";

// A tag tool in the chart's "DTools" set under its first free "Tag[n]", mapped on the
// pane's main series, pointing at the replay cursor. Runs on the user-interface thread.
void placeTag(ChartCtrl* chart, const QString& text)
{
    GraphForm* form = chart->GetGraphForm();
    GraphFormDTools* set = form ? form->SelectDTools(QStringLiteral("DTools")) : nullptr;
    GraphDSeries* main = form ? form->SelectDSeries(form->r_MainSeriesTag()) : nullptr;
    // Both pointers are dereferenced below, so the code relies on this call not returning. It
    // comes before the tool is allocated, which leaves nothing to release.
    if (!set || !main)
        Qelpevent::MakeEvent(1).Module_(QStringLiteral("QzDraw_Tag")).Message("Chart has no drawing tools").Throw(true);
    auto* tool = new GraphDToolTag(QStringLiteral("DTools"), set->GetUniqueItemTag(QStringLiteral("Tag")));
    // An axis that is missing is skipped, and the tool keeps its own default for it.
    if (GraphAxis* x = main->GetMapAxisX())
        tool->SetMapAxisX(x->GetTag());
    if (GraphAxis* y = main->GetMapAxisY())
        tool->SetMapAxisY(y->GetTag());
    tool->SetDSeries(main->GetTag());
    const bool attached = set->AttachItem(tool);   // a full set refuses the empty tag (reported)
    if (attached)
        tool->Attach2Form(form);
    // Gives up the reference held since `new`. After a successful attach the tool is still used
    // below, so the set must hold its own reference; after a refused one it must not be touched
    // again, hence the return.
    tool->Release();
    if (!attached)
        return;
    tool->UpdateGridProp(QStringLiteral("TagText"), DovraData(text));
    const double cursor = chart->GetReplayCursor();
    const double value = main->MapDate2value(cursor, QString());
    // With a cursor of 45000.0 and a main series value of 1.25 there, the array is 45000.0,
    // 45000.1, 1.25, 45000.0, 1.25 and three zeros.
    const std::array<double, 8> view{cursor, cursor + 0.1, value, cursor, value, 0.0, 0.0, 0.0};
    tool->UpdateGridProp(QStringLiteral("TagView"), DToolDoublesData<8>(view));
}

PyObject* tag(PyObject*, PyObject* args, PyObject* kwargs)
{
    GraphCStack* stack = Qz::RequireStack();
    if (!stack)
        return nullptr;
    static const char* keys[] = {"Chart", "Tag", "Tagmsg", nullptr};
    const char *chartName = nullptr, *tagName = nullptr, *message = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ss", const_cast<char**>(keys), &chartName, &tagName, &message))
        return nullptr;   // the interpreter's own message
    const QString chartText = Qz::Text(chartName), tagText = Qz::Text(tagName), messageText = Qz::Text(message);
    PyObject* result = Qz::Guard(M, "Tag", [&]() -> PyObject* {
        ChartCtrl* chart = stack->FindChartCtrl(chartText);
        // An unknown chart raises nothing: the script gets this sentence as a string, where a
        // placed tag gives the number 0.
        if (!chart)
            return Qz::Str(QStringLiteral("Nominated Chart does not exist"));
        // placeTag changes the chart's form and tools, so it runs on the user-interface thread,
        // and the redraw is requested only once the tag is in place.
        Qz::OnUserInterfaceThread([&] {
            placeTag(chart, messageText);
            chart->InvalidateChart();
        });
        // `Tag` is used only in this line; the tool's real tag comes from GetUniqueItemTag.
        std::printf("QzDraw_Tag Chart=%s Tag=%s Tagmsg=%s\n", chartText.toUtf8().constData(),
                    tagText.toUtf8().constData(), messageText.toUtf8().constData());
        // Output to a pipe or file is buffered, so without the flush the line could appear much
        // later.
        std::fflush(stdout);
        return PyLong_FromLong(0);
    });
    if (result)
        return result;
    // Reported already; the script goes on with 0.
    PyErr_Clear();
    // The same 0 as on success, so a script cannot tell the two apart by the result.
    return PyLong_FromLong(0);
}

PyObject* attachTag(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "AttachTag", [&]() -> PyObject* {
        int handle = 0, unit = 0;
        const char *text1 = nullptr, *text2 = nullptr;
        if (!PyArg_ParseTuple(args, "iiss:QzDraw_AttachTags", &handle, &unit, &text1, &text2)) {
            PyErr_Clear();
            return Qz::ValueError("QzDraw_AttachTags() Invalid parameter list");
        }
        ChartCtrl* chart = Qz::ChartOf(handle);
        if (!chart)
            return Qz::ValueError("QzDraw_AttachTags() Invalid Chart handle");
        GraphForm* form = chart->GetGraphForm();
        // A chart without a form, a missing "CTA" series and one of another class all give null
        // here and share one error.
        auto* cta = dynamic_cast<GraphDSeriesCTA*>(form ? form->SelectDSeries(QStringLiteral("CTA")) : nullptr);
        if (!cta)
            return Qz::ValueError("QzDraw_AttachTags() Missing CTA object");
        unsigned id = 0;
        const QString caption = Qz::Text(text1), message = Qz::Text(text2);
        // `id` is filled in by the lambda and read on the next line, so this relies on the call
        // having finished when it returns.
        Qz::OnUserInterfaceThread([&] { id = cta->EA_AttachTag(unit, caption, message); });
        return PyLong_FromUnsignedLong(id);
    });
}

// Removing tags is not offered to scripts: every parsed call is refused.
PyObject* removeTags(PyObject*, PyObject* args)
{
    int handle = 0, unused = 0;
    // Malformed arguments get the parse error; well-formed ones go on to the refusal below,
    // whatever the handle.
    if (!PyArg_ParseTuple(args, "i|i:QzDraw_RemoveTags", &handle, &unused))
        return Qz::ParseFailed(M, "RemoveTags");
    return Qz::ValueError("QzDraw_RemoveTags() Invalid Chart handle");
}

// QZ_KW marks the functions that take keyword arguments, and their flags must include
// METH_KEYWORDS to match. "example" and "random" are served by the shared samples.
PyMethodDef kMethods[] = {
    {"Tag", QZ_KW(tag), METH_VARARGS | METH_KEYWORDS, "Tag(obj, kwargs) Draw chart tag function"},
    {"RemoveTags", removeTags, METH_VARARGS, "RemoveTags(obj, args) Draw Remove tags function"},
    {"AttachTag", attachTag, METH_VARARGS, "AttachTag(obj, args) Attach tag function"},
    {"example", QZ_KW(Qz_SampleExample), METH_VARARGS | METH_KEYWORDS, "Tag(obj, kwargs) Draw chart tag function"},
    {"random", Qz_SampleRandom, METH_NOARGS, "Generate random number betweeen 0-9"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "QzDraw", "Python-Tickmoor Drawing series of functions", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzDraw_detail

PyModuleDef* QzDraw_Definition()
{
    return &QzDraw_detail::kModule;
}

// The name after PyInit_ must stay equal to the module name in kModule, or importing it by that
// name fails.
PyMODINIT_FUNC PyInit_QzDraw()
{
    return Qz::CreateModule(&QzDraw_detail::kModule);
}
