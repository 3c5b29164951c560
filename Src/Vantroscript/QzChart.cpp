// QzChart: one chart of the running stack through its handle: the state, type and
// handle of a series by script name, a series made sure of for an advisor, and the
// advisor's shade bars on the chart's "CTA" series.
#include "QzModules.h"
#include "QzShared.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphObject.h"

namespace QzChart_detail {

constexpr const char* M = "QzChart";

// Script names of series: "OHLC" is the price series, "MAMA" the Ehlers MAMA.
// `mamaAnyCase` for DSeriesType, which matches "MAMA" without regard to case.
QString seriesAlias(const QString& name, bool mamaAnyCase = false)
{
    // Exact case is required here whatever `mamaAnyCase` says: "ohlc" passes through unchanged.
    if (name == QLatin1String("OHLC"))
        return QStringLiteral("Price");
    // For "mama", DSeriesType therefore looks up "EhlersMAMA", while DSeriesExists and DSeriesOpen
    // look up "mama" itself.
    if (mamaAnyCase ? name.compare(QLatin1String("MAMA"), Qt::CaseInsensitive) == 0 : name == QLatin1String("MAMA"))
        return QStringLiteral("EhlersMAMA");
    return name;
}

GraphDSeries* select(ChartCtrl* chart, const QString& tag)
{
    GraphForm* form = chart->GetGraphForm();
    // A chart without a form counts as one without the series, so callers have a single null to
    // test.
    return form ? form->SelectDSeries(tag) : nullptr;
}

// The chart of a handle of the running stack, or null with `text` raised.
ChartCtrl* chartOr(int handle, const std::string& text)
{
    ChartCtrl* chart = Qz::ChartOf(handle);
    if (!chart)
        Qz::ValueError(text);
    // On null the callers just return nullptr: the Python exception is already set, and raising
    // another would replace its text.
    return chart;
}

// Answers "created" when the series was missing and has been requested, "enabled" when it was
// found but failed the IsObjectEoD() test, and "exists" otherwise.
PyObject* prerequisites(PyObject*, PyObject* args, PyObject* kwargs)
{
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(
        M, "Prerequisites",
        [&]() -> PyObject* {
            static const char* keys[] = {"hChart", "DSeries", nullptr};
            int handle = 0;
            const char* name = nullptr;
            if (!PyArg_ParseTupleAndKeywords(args, kwargs, "i|s", const_cast<char**>(keys), &handle, &name)) {
                // The parser has set its own exception; clearing it lets the script see this
                // module's text instead.
                PyErr_Clear();
                return Qz::ValueError("QzChart.Prerequisites() Invalid arguments");
            }
            ChartCtrl* chart = chartOr(handle, "QzChart.Prerequisites() Invalid chart handle");
            if (!chart)
                return nullptr;
            const QString given = Qz::Text(name);
            GraphDSeries* series = select(chart, given);
            // The name is tried as given first, and only an exact "MAMA" gets a second look-up.
            // seriesAlias is not used, so "OHLC" is not turned into "Price" here as it is in the
            // other functions.
            if (!series && given == QLatin1String("MAMA"))
                series = select(chart, QStringLiteral("EhlersMAMA"));
            if (!series) {
                // The view builds the series while messages are pumped.
                Qz::OnUserInterfaceThread([&] { chart->CreateEASeries(given); });
                // Reports the request, not its outcome: the series is not looked up again here, so
                // a script that needs it should ask DSeriesExists afterwards.
                return Qz::Str(QStringLiteral("created"));
            }
            // The same test makes DSeriesExists answer "disabled", so the two functions agree on
            // which series still need enabling.
            if (!series->IsObjectEoD()) {
                series->SetEALocks(EALock_Enabled, 0);
                return Qz::Str(QStringLiteral("enabled"));
            }
            return Qz::Str(QStringLiteral("exists"));
        },
        "QzChart.Prerequisits() Tickmoor exception");
}

// DSeriesExists and DSeriesType share the look-up; they differ in texts and answer.
template <bool Type>
PyObject* seriesState(PyObject*, PyObject* args, PyObject*)
{
    // `Type` is a compile-time choice, so each instantiation is a separate plain function that the
    // method table can point to.
    const char* fn = Type ? "DSeriesType" : "DSeriesExists";
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(
        M, fn,
        [&]() -> PyObject* {
            int handle = 0;
            const char* name = nullptr;
            if (!PyArg_ParseTuple(args, Type ? "is:QzChart.DSeriesType" : "is:QzChart.DSeriesExists", &handle, &name)) {
                if (Type)
                    return nullptr;   // the interpreter's own message
                return Qz::ParseFailed(M, fn);
            }
            ChartCtrl* chart = chartOr(handle, Type ? "QzChart.DSeriesType() Invalid handle"
                                                    : "QzChart_DSeriesExists() Invalid handle");
            if (!chart)
                return nullptr;
            // `Type` doubles as `mamaAnyCase`, so only DSeriesType ignores the case of "MAMA".
            GraphDSeries* series = select(chart, seriesAlias(Qz::Text(name), Type));
            if (!series)
                return Qz::Str(QStringLiteral("nodseries"));
            // Tested before the type is read, so DSeriesType also answers "nodseries" or
            // "disabled" and gives a type only for a series that passes both tests.
            if (!series->IsObjectEoD())
                return Qz::Str(QStringLiteral("disabled"));
            if (!Type)
                return Qz::Str(QStringLiteral("exists"));
            // Maps type names back to the words scripts use: "OHLCv" becomes "OHLC" and
            // "EhlersMAMA" becomes "MAMA", while other types are returned unchanged.
            const QString& type = series->GetDSeriesType();
            if (type == QLatin1String("OHLCv"))
                return Qz::Str(QStringLiteral("OHLC"));
            if (type == QLatin1String("EhlersMAMA"))
                return Qz::Str(QStringLiteral("MAMA"));
            return Qz::Str(type);
        },
        Type ? "QzChart.DSeriesType() Tickmoor exception" : "QzChart.DSeriesExists() Tickmoor exception");
}

PyObject* seriesOpen(PyObject*, PyObject* args, PyObject*)
{
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(
        M, "DSeriesOpen",
        [&]() -> PyObject* {
            int handle = 0;
            const char* name = nullptr;
            if (!PyArg_ParseTuple(args, "is:QzChart.DSeriesOpen", &handle, &name))
                return nullptr;
            ChartCtrl* chart = chartOr(handle, "QzChart.DSeriesOpen() Invalid handle");
            if (!chart)
                return nullptr;
            GraphDSeries* series = select(chart, seriesAlias(Qz::Text(name)));
            // Unlike Prerequisites, a missing series is an error here and is not created, so a
            // script calls Prerequisites first when it is unsure.
            if (!series)
                return Qz::ValueError("QzChart.DSeriesOpen() Unknown DSeries");
            // Both flags are set before the handle is handed out; Prerequisites sets only
            // EALock_Enabled.
            series->SetEALocks(EALock_Opened | EALock_Enabled, 0);
            return PyLong_FromLong(series->GetHandle());
        },
        "QzChart.DSeriesOpen() Tickmoor exception");
}

// The chart's "CTA" series as shade bars, or null with the function's texts. The two
// functions name themselves differently ("QzChart.EA_SetShadeBar", "QzChart_EA_GetShadeBar").
GraphEAShadeBars* shadeBarsOr(int handle, const std::string& prefix)
{
    // The prefix supplies the function's name, so "QzChart.EA_SetShadeBar" gives
    // "QzChart.EA_SetShadeBar() Invalid handle".
    ChartCtrl* chart = chartOr(handle, prefix + "() Invalid handle");
    if (!chart)
        return nullptr;
    GraphDSeries* cta = select(chart, QStringLiteral("CTA"));
    if (!cta) {
        Qz::ValueError(prefix + "() Missing CTA series object");
        return nullptr;
    }
    // The cast gives null when the "CTA" series is of another class, which is reported separately
    // from a missing series.
    auto* bars = dynamic_cast<GraphEAShadeBars*>(cta);
    if (!bars)
        Qz::ValueError(prefix + "() Interval inconsistency");
    return bars;
}

PyObject* setShadeBar(PyObject*, PyObject* args)
{
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(
        M, "EA_SetShadeBar",
        [&]() -> PyObject* {
            int handle = 0, unit = 0, offset = 0, type = 0, value = 0;
            if (!PyArg_ParseTuple(args, "iiiii:QzChart.EA_SetShadeBar", &handle, &unit, &offset, &type, &value)) {
                PyErr_Clear();
                return Qz::ValueError("QzChart.EA_SetShadeBar() Invalid parameter list");
            }
            GraphEAShadeBars* bars = shadeBarsOr(handle, "QzChart.EA_SetShadeBar");
            if (!bars)
                return nullptr;
            // `type` is parsed as a signed int and converted, so a negative number from the script
            // arrives as a large unsigned one: -1 becomes 4294967295 with 32-bit integers.
            bars->EA_SetShadeBar(unit, offset, unsigned(type), value);
            // Echoes the script's own argument; the stored bar is not read back, which is what
            // EA_GetShadeBar is for.
            return PyLong_FromLong(value);
        },
        "QzChart.EA_SetShadeBar() Tickmoor exception");
}

PyObject* getShadeBar(PyObject*, PyObject* args)
{
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(M, "EA_GetShadeBar", [&]() -> PyObject* {
        int handle = 0, unit = 0, offset = 0, type = 0;
        if (!PyArg_ParseTuple(args, "iiii:QzChart_EA_GetShadeBar", &handle, &unit, &offset, &type))
            return Qz::ParseFailed(M, "EA_GetShadeBar");
        GraphEAShadeBars* bars = shadeBarsOr(handle, "QzChart_EA_GetShadeBar");
        // Null here means that shadeBarsOr has already raised the exception.
        return bars ? PyLong_FromLong(bars->EA_GetShadeBar(unit, offset, unsigned(type))) : nullptr;
    });
}

// The flags must match each function's signature: with METH_KEYWORDS the interpreter passes a
// third argument, without it only two. The all-null row ends the table, so new entries go above
// it.
PyMethodDef kMethods[] = {
    {"DSeriesExists", QZ_KW(seriesState<false>), METH_VARARGS | METH_KEYWORDS,
     "DSeriesExists(obj, sDSeriesName) Returns state summary string"},
    {"DSeriesType", QZ_KW(seriesState<true>), METH_VARARGS | METH_KEYWORDS, "DSeriesType(obj, sDSeriesName ) Returns DSeries type"},
    {"DSeriesOpen", QZ_KW(seriesOpen), METH_VARARGS | METH_KEYWORDS, "DSeriesOpen(obj, sDSeriesName ) Returns reference handle"},
    {"Prerequisites", QZ_KW(prerequisites), METH_VARARGS | METH_KEYWORDS,
     "Prerequisites(obj, sDSeriesName) Returns state summary string"},
    {"EA_SetShadeBar", setShadeBar, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Update shade bar status"},
    {"EA_GetShadeBar", getShadeBar, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Select shade bar status"},
    {nullptr, nullptr, 0, nullptr},
};

// The -1 tells Python that the module keeps its state in globals and has no per-module memory. The
// interpreter holds on to this definition and its table, so both must have static lifetime.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "QzChart", "Python-Tickmoor Chart series of functions", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzChart_detail

PyModuleDef* QzChart_Definition()
{
    return &QzChart_detail::kModule;
}

// Python's import finds this function by name: it must be PyInit_ followed by the module's name.
PyMODINIT_FUNC PyInit_QzChart()
{
    return Qz::CreateModule(&QzChart_detail::kModule);
}
