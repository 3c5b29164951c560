// QzSeries: one data series through its handle (parameters, values by backward
// offset, signals, the advisor's shade bars, series variables) and a state query by
// chart and series name.
#include "QzModules.h"
#include "QzShared.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

namespace QzSeries_detail {

constexpr const char* M = "QzSeries";

// The series of a handle, or null with the function's handle text raised. The
// functions that resolve through the current stack first need a run.
GraphDSeries* seriesOr(int handle, const char* fn)
{
    // SeriesOf accepts a series only when a chart of the current stack has the form that holds it.
    // A handle from another stack, handle 0 and a call without a run therefore all end in "Invalid
    // handle".
    GraphDSeries* series = Qz::SeriesOf(handle);
    if (!series)
        Qz::ValueError(Qz::Msg(M, fn, "Invalid handle"));
    return series;
}

// Call this only with a series that is not null. A null would fail the cast as well, and the CTA
// text would replace the "Invalid handle" error already raised by seriesOr, which is why the
// callers test the series first.
GraphEAShadeBars* ctaOr(GraphDSeries* series, const char* fn)
{
    auto* cta = dynamic_cast<GraphEAShadeBars*>(series);
    if (!cta)
        Qz::ValueError(Qz::Msg(M, fn, "Invalid CTA series object"));
    return cta;
}

bool is(const char* name, const char* key)
{
    return Qz::Text(name).compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

// Answers with a text instead of an error once there is a run and the arguments parse. The checks
// go from the outside in (chart, series, item), and the first level that fails names the answer,
// so "noDSeries" also tells the script that the chart was found and enabled.
PyObject* exists(PyObject*, PyObject* args, PyObject* kwargs)
{
    GraphCStack* stack = Qz::RequireStack();
    if (!stack)
        return nullptr;
    return Qz::Guard(M, "Exists", [&]() -> PyObject* {
        static const char* keys[] = {"Chart", "DSeries", "Item", nullptr};
        const char *chartName = nullptr, *seriesName = nullptr, *item = nullptr;
        // Only the chart name is required. A series or item name left out stays null, and Qz::Text
        // turns that into an empty QString for the look-ups below.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "s|ss", const_cast<char**>(keys), &chartName, &seriesName, &item))
            return Qz::ParseFailed(M, "Exists");
        ChartCtrl* chart = stack->FindChartCtrl(Qz::Text(chartName));
        if (!chart)
            return Qz::Str(QStringLiteral("nochart"));
        if (!chart->IsObjectEoD())
            return Qz::Str(QStringLiteral("disabledChart"));
        // A chart that has no form gives the same answer as an unknown series name.
        GraphDSeries* series = chart->GetGraphForm() ? chart->GetGraphForm()->SelectDSeries(Qz::Text(seriesName)) : nullptr;
        if (!series)
            return Qz::Str(QStringLiteral("noDSeries"));
        if (!series->IsObjectEoD())
            return Qz::Str(QStringLiteral("disabledDSeries"));
        // isValidItem is read as a status here: 0 gives "Exists", and any other number gives
        // "invalidItem".
        return Qz::Str(series->isValidItem(Qz::Text(item)) == 0 ? QStringLiteral("Exists") : QStringLiteral("invalidItem"));
    });
}

// GetParam_i, SetParam_i, GetParam_d.
enum class ParamOp { GetI, SetI, GetD };

// Op is fixed at compile time, and its number also indexes names, so that array must keep the
// order of ParamOp.
template <ParamOp Op>
PyObject* param(PyObject*, PyObject* args)
{
    static const char* const names[] = {"GetParam_i", "SetParam_i", "GetParam_d"};
    const char* fn = names[int(Op)];
    // Checked before the arguments are read, so a call without a run reports the missing stack
    // rather than a bad handle.
    if (!Qz::RequireStack())
        return nullptr;
    return Qz::Guard(M, fn, [&]() -> PyObject* {
        int handle = 0, value = 0;
        const char* name = nullptr;
        // Only SetParam_i has a third argument; for the two readers value stays 0 and is not used.
        const bool ok = Op == ParamOp::SetI ? PyArg_ParseTuple(args, "isi", &handle, &name, &value)
                                            : PyArg_ParseTuple(args, "is", &handle, &name);
        if (!ok)
            return Qz::ParseFailed(M, fn);
        GraphDSeries* series = seriesOr(handle, fn);
        if (!series)
            return nullptr;
        const QString key = Qz::Text(name);
        if (Op == ParamOp::GetI) {
            const int v = series->GetParam_i(key);
            // INT_MIN is taken as the mark for no value and raises, so a parameter that really
            // held INT_MIN could not be read through this function.
            return v == INT_MIN ? Qz::ValueError("QzSeries.GetParam_i() Invalid DSeries value") : PyLong_FromLong(v);
        }
        if (Op == ParamOp::SetI) {
            const int v = series->SetParam_i(key, value);
            // Success means that the series returns the very number it was given. If a script sets
            // 20 and the series answers 14, the call raises ValueError; nothing here puts an
            // earlier value back.
            return v != value ? Qz::ValueError("QzSeries.SetParam_i() Invalid DSeries parameter") : PyLong_FromLong(v);
        }
        const double v = series->GetParam_d(key);
        // This is INT_MIN written as a double, which a double holds exactly, so the equality test
        // is reliable. A neighbour such as -2147483647.5 is returned as a normal value.
        return v == -2147483648.0 ? Qz::ValueError("QzSeries.GetParam_d() Invalid DSeries value") : PyFloat_FromDouble(v);
    });
}

// GetValue_d, GetValue_i once their arguments are read.
template <bool Double>
PyObject* valueOf(int handle, const QString& name, int unit, int offset)
{
    // Both the table function and the fast twin end here, so the unit default, the offset rule and
    // the None results are the same on either path.
    const char* fn = Double ? "GetValue_d" : "GetValue_i";
    GraphDSeries* series = seriesOr(handle, fn);
    if (!series)
        return nullptr;
    // Zero or a negative unit means the series' own period unit.
    if (unit < 1)
        unit = series->GetPUnits();
    // Scripts count backwards with numbers from 0 up, so -1, which would ask for a later item, is
    // refused before the series is touched.
    if (offset < 0)
        return Qz::ValueError(Qz::Msg(M, fn, "Only backwards offsets allowed"));
    // The series counts later items as positive offsets.
    if (Double) {
        // The sign turns here and only here: a script's 3 becomes -3, three items back, and 0
        // stays 0.
        const double v = Qz_SeriesValue_d(series, name, unit, -offset);
        // Values below this limit mean that there is none, and the script gets None. For example,
        // -1e301 gives None while -1e300 is still returned as a number. A NaN fails the comparison
        // and is returned as a float.
        if (v < -9.9999999e300)
            Py_RETURN_NONE;
        return PyFloat_FromDouble(v);
    }
    const int v = Qz_SeriesValue_i(series, name, unit, -offset);
    // The integer mark for no value gives None here, unlike GetParam_i, which raises for the same
    // number. A script can thus step back over items and test for None.
    if (v == INT_MIN)
        Py_RETURN_NONE;
    return PyLong_FromLong(v);
}

// The ordinary path, with the arguments in a tuple. It also serves calls that the fast twin
// declines, and it raises the errors for arguments that do not parse.
template <bool Double>
PyObject* value(PyObject*, PyObject* args)
{
    const char* fn = Double ? "GetValue_d" : "GetValue_i";
    return Qz::Guard(M, fn, [&]() -> PyObject* {
        int handle = 0, unit = 0, offset = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, "isii", &handle, &name, &unit, &offset))
            return Qz::ParseFailed(M, fn);
        return valueOf<Double>(handle, Qz::Text(name), unit, offset);
    });
}

// The twin of value for calls without keywords: it reads the arguments straight from the
// interpreter's array, with no tuple and no format parsing. It must accept only what value would
// read the same way, and leave the rest to value.
template <bool Double>
PyObject* fastValue(PyObject* const* args, Py_ssize_t nargs)
{
    int handle = 0, unit = 0, offset = 0;
    // Points into the cache of TextArg, which keeps four texts and reuses their places, so it is
    // for this call only and must not be stored.
    const QString* name = nullptr;
    // The count is tested first because the tests after it index args up to 3. A refusal returns
    // NotFast without doing any work, and callFast then packs the same arguments into a tuple and
    // calls value.
    if (nargs != 4 || !Qz::IntArg(args[0], handle) || !(name = Qz::TextArg(args[1])) || !Qz::IntArg(args[2], unit) ||
        !Qz::IntArg(args[3], offset))
        return Qz::NotFast();
    // Uses the same function name as the table function, so the caller cannot tell from it which
    // path ran.
    return Qz::Guard(M, Double ? "GetValue_d" : "GetValue_i",
                     [&]() -> PyObject* { return valueOf<Double>(handle, *name, unit, offset); });
}

PyObject* setConfig(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "SetConfig_i", [&]() -> PyObject* {
        int handle = 0, v = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, "isi", &handle, &name, &v))
            return Qz::ParseFailed(M, "SetConfig_i");
        // There is no RequireStack before this, so without a run the script gets the "Invalid
        // handle" error here instead of the null pointer text that GetParam_i raises.
        GraphDSeries* series = seriesOr(handle, "SetConfig_i");
        // The result is handed back as a Python float, although the value passed in is an integer.
        return series ? PyFloat_FromDouble(series->SetConfig_i(Qz::Text(name), v)) : nullptr;
    }, "QzSeries_SetConfig() Tickmoor exception");
}

PyObject* setShadeBar(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "EA_SetShadeBar", [&]() -> PyObject* {
        int handle = 0, unit = 0, offset = 0, unused = 0, v = 0;
        // Five integers are required. The fourth is read only to keep the argument positions, and
        // a constant 0 is passed on in its place.
        if (!PyArg_ParseTuple(args, "iiiii:QzSeries_EA_SetShadeBar", &handle, &unit, &offset, &unused, &v))
            return Qz::ParseFailed(M, "EA_SetShadeBar");
        GraphDSeries* series = seriesOr(handle, "EA_SetShadeBar");
        // Two steps, each with its own error: an unknown handle stops at seriesOr, and a series of
        // another class stops at ctaOr.
        GraphEAShadeBars* cta = series ? ctaOr(series, "EA_SetShadeBar") : nullptr;
        // The offset goes through exactly as the script gave it, with neither the sign change nor
        // the check for negative numbers that valueOf applies.
        return cta ? PyLong_FromLong(cta->EA_SetShadeBar(unit, offset, 0, v)) : nullptr;
    });
}

PyObject* getShadeBar(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "EA_GetShadeBar", [&]() -> PyObject* {
        int handle = 0, unit = 0, offset = 0, unused = 0;
        // The same positions as EA_SetShadeBar without the final value; the fourth number is again
        // read and replaced by 0.
        if (!PyArg_ParseTuple(args, "iiii:QzSeries_EA_GetShadeBar", &handle, &unit, &offset, &unused))
            return Qz::ParseFailed(M, "EA_GetShadeBar");
        GraphDSeries* series = seriesOr(handle, "EA_GetShadeBar");
        GraphEAShadeBars* cta = series ? ctaOr(series, "EA_GetShadeBar") : nullptr;
        return cta ? PyLong_FromLong(cta->EA_GetShadeBar(unit, offset, 0)) : nullptr;
    });
}

PyObject* clearShadeBar(PyObject*, PyObject* args)
{
    return Qz::Guard(M, "EA_ClearShadeBar", [&]() -> PyObject* {
        int handle = 0, unit = 0;
        if (!PyArg_ParseTuple(args, "ii:QzSeries_EA_ClearShadeBar", &handle, &unit))
            return Qz::ParseFailed(M, "EA_ClearShadeBar");
        GraphDSeries* series = seriesOr(handle, "EA_ClearShadeBar");
        GraphEAShadeBars* cta = series ? ctaOr(series, "EA_ClearShadeBar") : nullptr;
        if (!cta)
            return nullptr;
        cta->EA_ClearShadeBar(unit);
        // The clearing call's outcome is not passed on: the script gets 0 whenever the handle and
        // the series class were accepted.
        return PyLong_FromLong(0);
    });
}

// Series variables: no integer ones; the text "PUnits" reads "Unknown", "Summary" is written.
enum class EnvOp { GetI, GetS, SetI, SetS };

// The four functions share one path: parse, resolve the handle, then match the name. Only GetS and
// SetS have a name that succeeds; the integer pair goes through the same checks and then raises.
template <EnvOp Op>
PyObject* envar(PyObject*, PyObject* args, PyObject*)
{
    // This array and formats are both indexed by Op and must keep the order of EnvOp.
    static const char* const names[] = {"Getenvar_i", "Getenvar_s", "Setenvar_i", "Setenvar_s"};
    static const char* const formats[] = {"is:QzSeries_Getenvar_i", "is:QzSeries_Getenvar_s", "isi:QzSeries_Setenvar_i",
                                          "iss:QzSeries_Setenvar_s"};
    const char* fn = names[int(Op)];
    return Qz::Guard(M, fn, [&]() -> PyObject* {
        int handle = 0, number = 0;
        const char *name = nullptr, *text = nullptr;
        // Each format must get pointers of the kinds it lists, in that order: "isi" ends in an int
        // and "iss" in a string. The two readers have no third argument.
        const bool ok = Op == EnvOp::SetI   ? PyArg_ParseTuple(args, formats[int(Op)], &handle, &name, &number)
                        : Op == EnvOp::SetS ? PyArg_ParseTuple(args, formats[int(Op)], &handle, &name, &text)
                                            : PyArg_ParseTuple(args, formats[int(Op)], &handle, &name);
        if (!ok)
            return Qz::ParseFailed(M, fn);
        GraphDSeries* series = seriesOr(handle, fn);
        if (!series)
            return nullptr;
        // The series is not asked, but its handle has already been checked, so a bad handle raises
        // even for this fixed answer.
        if (Op == EnvOp::GetS && is(name, "PUnits"))
            return PyUnicode_FromString("Unknown");
        if (Op == EnvOp::SetS && is(name, "Summary")) {
            // r_Summary gives access to the series' own text, so this assignment changes the
            // series directly. The 0 returned afterwards is a constant.
            series->r_Summary() = Qz::Text(text);
            return PyLong_FromLong(0);
        }
        // The names work in one direction only: reading "Summary" or writing "PUnits" ends here,
        // like an unknown name.
        return Qz::ValueError(Qz::Msg(M, fn, "Unknown environment variable"));
    });
}

// CreateModule compares the function pointers in this table with the fast list in PyInit_QzSeries.
// GetValue_d and GetValue_i therefore get fast entries, and the other rows get guarded ones.
PyMethodDef kMethods[] = {
    {"Exists", QZ_KW(exists), METH_VARARGS | METH_KEYWORDS, "Exists(obj, Chart, DSeries) DSeries state query function"},
    {"GetParam_i", param<ParamOp::GetI>, METH_VARARGS, "Param(obj, hDSeries, sParam ) DSeries get integer param function"},
    {"SetParam_i", param<ParamOp::SetI>, METH_VARARGS, "Param(obj, hDSeries, sParam ) DSeries set param function"},
    {"GetParam_d", param<ParamOp::GetD>, METH_VARARGS, "Param(obj, hDSeries, sParam ) DSeries get double param function"},
    {"GetValue_d", value<true>, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries value select function"},
    {"GetValue_i", value<false>, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries value select function"},
    {"SetConfig_i", setConfig, METH_VARARGS, "Config(obj, hDSeries, sConfig, iValue ) DSeries set configuration function"},
    {"EA_SetShadeBar", setShadeBar, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) DSeries update shade bar"},
    {"EA_ClearShadeBar", clearShadeBar, METH_VARARGS, "EA_ClearShadeBar(obj, hDSeries, ePUnits ) Clear DSeries shade bars for period units"},
    {"EA_GetShadeBar", getShadeBar, METH_VARARGS, "Value(obj, hDSeries, ePUnits, sVName, iOffset ) Select shade bar status"},
    {"Getenvar_i", QZ_KW(envar<EnvOp::GetI>), METH_VARARGS | METH_KEYWORDS, "Value(obj, hDSeries, sEnvarName ) Get DSeries environment variable integer value"},
    {"Getenvar_s", QZ_KW(envar<EnvOp::GetS>), METH_VARARGS | METH_KEYWORDS, "Value(obj, hDSeries, sEnvarName ) Get DSeries environment variable string value"},
    {"Setenvar_i", QZ_KW(envar<EnvOp::SetI>), METH_VARARGS | METH_KEYWORDS, "Value(obj, hDSeries, sEnvarName, iEnvarvalue ) Get DSeries environment variable integer value"},
    {"Setenvar_s", QZ_KW(envar<EnvOp::SetS>), METH_VARARGS | METH_KEYWORDS, "Value(obj, hDSeries, sEnvarName. sEnvarvalue ) Get DSeries environment variable string value"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "QzSeries", "Python-Tickmoor DSeries of functions", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzSeries_detail

// Today the series walks from its analysis cursor to the item; a per-unit item view
// will make this a constant-time look-up without changing the callers.
double Qz_SeriesValue_d(GraphDSeries* series, const QString& name, int unit, int offset)
{
    // The offset already has the series' sign here, so earlier items are negative. A caller
    // starting from a script's backward count must negate it first, as valueOf does.
    return series->GetValue_d(name, unit, offset);
}

int Qz_SeriesValue_i(GraphDSeries* series, const QString& name, int unit, int offset)
{
    return series->GetValue_i(name, unit, offset);
}

PyModuleDef* QzSeries_Definition()
{
    return &QzSeries_detail::kModule;
}

PyMODINIT_FUNC PyInit_QzSeries()
{
    using namespace QzSeries_detail;
    // Twins are matched by function pointer, not by name, and the null pair ends the search. Calls
    // to these entries skip the StaleResolved step that guardedTable does, so a function listed
    // here must not change charts or series in a way that makes accepted handles wrong.
    static const Qz::FastEntry fast[] = {
        {value<true>, fastValue<true>},
        {value<false>, fastValue<false>},
        {nullptr, nullptr},
    };
    return Qz::CreateModule(&kModule, fast);
}
