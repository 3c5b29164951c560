// QzModel: modelled trades on the advisor result series ("CTA") of a chart.
#include "QzModules.h"
#include "QzShared.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

namespace QzModel_detail {

constexpr const char* M = "QzModel";

// The chart's "CTA" series as the trade operations, or null with the function's text.
GraphEAModelTrades* tradesOr(int chartHandle, const char* fn)
{
    // ChartOf gives null for handle 0, when there is no current stack, and for a chart that is not
    // in the current stack's list, so another stack's chart also ends in "Invalid Chart handle".
    ChartCtrl* chart = Qz::ChartOf(chartHandle);
    if (!chart) {
        Qz::ValueError(Qz::Msg(M, fn, "Invalid Chart handle"));
        return nullptr;
    }
    GraphForm* form = chart->GetGraphForm();
    // A null passes through dynamic_cast unchanged, so three cases share the error below: a chart
    // without a form, a form without a "CTA" series, and a "CTA" series of another class.
    auto* trades = dynamic_cast<GraphEAModelTrades*>(form ? form->SelectDSeries(QStringLiteral("CTA")) : nullptr);
    if (!trades)
        Qz::ValueError(Qz::Msg(M, fn, "Missing CTA object"));
    return trades;
}

PyObject* performBuy(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "PerformBuy", [&]() -> PyObject* {
        int chart = 0, unit = 0;
        const char *text1 = nullptr, *text2 = nullptr;
        double amount = 0.0;
        if (!PyArg_ParseTuple(args, "iissd:QzModel_PerformBuy", &chart, &unit, &text1, &text2, &amount))
            return Qz::ParseFailed(M, "PerformBuy");
        GraphEAModelTrades* trades = tradesOr(chart, "PerformBuy");
        // On null the exception is already set by tradesOr, so null is passed on without raising
        // again. PerformSell and Cleanup rely on the same rule.
        return trades ? PyLong_FromUnsignedLong(trades->EA_AttachModelBuy(unit, Qz::Text(text1), Qz::Text(text2), amount))
                      : nullptr;
    });
}

PyObject* performSell(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "PerformSell", [&]() -> PyObject* {
        int chart = 0, unit = 0, trade = 0;
        const char *text1 = nullptr, *text2 = nullptr;
        if (!PyArg_ParseTuple(args, "iissi:QzModel_PerformSell", &chart, &unit, &text1, &text2, &trade))
            return Qz::ParseFailed(M, "PerformSell");
        GraphEAModelTrades* trades = tradesOr(chart, "PerformSell");
        // The trade number is read as a signed int and converted afterwards, so a script's -1
        // arrives as 4294967295 where unsigned has 32 bits.
        return trades ? PyLong_FromUnsignedLong(
                            trades->EA_ModelTradeSell(unit, Qz::Text(text1), Qz::Text(text2), unsigned(trade)))
                      : nullptr;
    });
}

PyObject* cleanup(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "Cleanup", [&]() -> PyObject* {
        int chart = 0, trade = 0;
        if (!PyArg_ParseTuple(args, "ii:QzModel_Cleanup", &chart, &trade))
            return Qz::ParseFailed(M, "Cleanup");
        GraphEAModelTrades* trades = tradesOr(chart, "Cleanup");
        return trades ? PyLong_FromLong(trades->EA_RemoveModelTrade(unsigned(trade))) : nullptr;
    });
}

// CreateModule walks this table up to the null name. guardedEntry keeps its replacement entries
// under the address of each row, so the table must stay in place for the program's life.
PyMethodDef kMethods[] = {
    {"PerformBuy", performBuy, METH_VARARGS, "PerformBuy(obj, args) Performs model buy trade"},
    {"PerformSell", performSell, METH_VARARGS, "PerformSell(obj, args) Performs model sell trade"},
    {"Cleanup", cleanup, METH_VARARGS, "Cleanup(obj, args) Cleanup previously modelled trade(s)"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "QzModel", "Python-Tickmoor Modelling series of functions", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzModel_detail

PyModuleDef* QzModel_Definition()
{
    return &QzModel_detail::kModule;
}

PyMODINIT_FUNC PyInit_QzModel()
{
    // No fast list is passed, so every function here runs through guardedTable, which calls
    // Qz::StaleResolved before the function itself.
    return Qz::CreateModule(&QzModel_detail::kModule);
}
