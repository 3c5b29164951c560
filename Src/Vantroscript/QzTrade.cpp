// QzTrade: a script asks a chart's view to open the modelled-trade dialog at the
// stack's operative date, as the chart's own command does; QzMarkup holds only the
// samples. `random` and `example` are the shared samples of QzSamples.h.
#include "QzModules.h"
#include "FolioKeys.h"
#include "QzSamples.h"
#include "QzShared.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantrohub.h"

#include <cmath>
#include <cstdio>

namespace QzTrade_detail {

// Builds two Python extension modules from static tables. A call to Trade needs a chart stack; it
// finds the chart by name, packs the operative date and its x position into a field and posts that
// to the chart's sink, and the post's int result goes back to the script. Type and Modelmsg reach
// only the printed line. Each module definition is reachable both through a plain accessor and
// through its PyInit function.
PyObject* trade(PyObject*, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"Chart", "Type", "Modelmsg", nullptr};
    const char* chartName = nullptr;
    const char* type = nullptr;
    const char* message = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ss:Trade", const_cast<char**>(keywords), &chartName, &type,
                                     &message))
        return nullptr;
    GraphCStack* stack = Qz::RequireStack();
    if (!stack)
        return nullptr;
    // Both results are captured by reference, because a return inside the lambda leaves only the
    // lambda and not trade.
    int posted = 0;
    bool missing = false;
    Qelpevent_Guard(QStringLiteral("QzModel_Trade"), [&] {
        ChartCtrl* chart = stack->FindChartCtrl(Qz::Text(chartName));
        if (!chart) {
            missing = true;
            return;
        }
        const double date = stack->r_OperativeDate();
        GraphForm* form = chart->GetGraphForm();
        GraphAxis* period = form ? form->SelectAxis(QStringLiteral("Period")) : nullptr;
        // Without a form, a "Period" axis or a finite date, x falls back to 0; TrdDte below still
        // carries the date unchanged.
        const int x = period && std::isfinite(date) ? period->Axis2devX(date, 0) : 0;
        DovraField field(QStringLiteral("ModelTrade"));
        field.DeclareItem(QStringLiteral("CPointx"), DovraData(x), 0);
        field.DeclareItem(QStringLiteral("CPointy"), DovraData(0), 0);
        field.DeclareItem(QStringLiteral("TrdDte"), DovraData(date), 0);
        field.DeclareItem(FolioKey::UntPrc, DovraData(1.234), 0);
        // The chart is named by its opaque id, as its own command names it.
        posted = PostVantroSink(chart->GetChartCtrlSink(), SNK_CtrlModelTrade, nullptr, &field,
                                WPARAM(chart->GetHandle()), 0);
        // The optional arguments stay null when omitted, and a null pointer must not reach %s.
        std::printf("QzTrade.Trade Chart=%s Type=%s Modelmsg=%s\n", chartName, type ? type : "", message ? message : "");
        std::fflush(stdout);
    });
    // An unknown chart raises nothing: the script gets this str where it otherwise gets an int, so
    // callers must check the type.
    if (missing)
        return Qz::Str(QStringLiteral("Nominated Chart does not exist"));
    return PyLong_FromLong(posted);
}

// Python reads entries until the null name, so new ones go before it. A METH_KEYWORDS flag must
// match a function taking three arguments.
PyMethodDef kTradeMethods[] = {
    {"Trade", QZ_KW(trade), METH_VARARGS | METH_KEYWORDS,
     "Trade(Chart, Type, Modelmsg) Opens the modelled-trade dialog at the operative date"},
    {"random", Qz_SampleRandom, METH_NOARGS, "random() Sample: a number 0 to 9"},
    {nullptr, nullptr, 0, nullptr},
};

PyMethodDef kMarkupMethods[] = {
    {"example", QZ_KW(Qz_SampleExample), METH_VARARGS | METH_KEYWORDS, "example(obj, number) Sample"},
    {"random", Qz_SampleRandom, METH_NOARGS, "random() Sample: a number 0 to 9"},
    {nullptr, nullptr, 0, nullptr},
};

// The -1 means the module has no per-module state and does not support sub-interpreters.
PyModuleDef kTrade = {PyModuleDef_HEAD_INIT, "QzTrade", "Python-Tickmoor trade functions", -1, kTradeMethods,
                      nullptr, nullptr, nullptr, nullptr};
PyModuleDef kMarkup = {PyModuleDef_HEAD_INIT, "QzMarkup", "Python-Tickmoor markup functions", -1, kMarkupMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzTrade_detail

PyModuleDef* QzTrade_Definition()
{
    return &QzTrade_detail::kTrade;
}

PyModuleDef* QzMarkup_Definition()
{
    return &QzTrade_detail::kMarkup;
}

// Import looks for PyInit_ followed by the module's name, so the two must change together.
PyMODINIT_FUNC PyInit_QzTrade()
{
    return Qz::CreateModule(&QzTrade_detail::kTrade);
}

PyMODINIT_FUNC PyInit_QzMarkup()
{
    return Qz::CreateModule(&QzTrade_detail::kMarkup);
}
