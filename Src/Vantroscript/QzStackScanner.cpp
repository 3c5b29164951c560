// QzStack and QzScanner: the twin modules that work on a whole chart stack through
// its handle. One set of functions, instantiated once per module (M = Stack or
// Scanner), and one table from which both method tables are built.
#include "QzModules.h"
#include "QzShared.h"

#include "Controls/ChartCtrl.h"
#include "DovrauiDate.h"
#include "Controls/GraphCStack.h"

#include <datetime.h>

#include <QDateTime>
#include <vector>

namespace QzStackScanner_detail {

// The underlying int lets one name serve two ways: as the template argument M, which picks the
// module at compile time (M == Stack, M == Scanner), and as the run-time argument of methods() and
// definition(). A function instantiated for both values differs in its texts and in the branches
// that test M, while the handle lookup and the stack calls are the same.
enum Twin : int { Stack = 0, Scanner = 1 };

// Module part of the texts a script can see: the function name inside parse formats, the
// ValueError messages and the name under which Guard reports a failure. It has the same spelling
// as the module names in definition().
template <int M>
constexpr const char* P = M == Stack ? "QzStack" : "QzScanner";

// A format with the function's name part, made once per module and function.
#define QZ_FORMAT(units, fn)                                                                   \
    ([] {                                                                                      \
        static const std::string f = std::string(units ":") + P<M> + "_" + fn;                 \
        return f.c_str();                                                                      \
    }())

// Turns a script's handle into its stack, or leaves a ValueError set and returns null, so a caller
// just returns null and raises nothing itself. A refused handle in stackOr<Scanner>(handle,
// "Step") gives "QzScanner_Step() Invalid handle". M changes only that text: both modules accept
// the same handles.
template <int M>
GraphCStack* stackOr(int handle, const char* fn, const char* tail = "Invalid handle")
{
    GraphCStack* stack = Qz::StackOf(handle);
    if (!stack)
        Qz::ValueError(Qz::Msg(P<M>, fn, tail));
    return stack;
}

// Scripts call the price chart "OHLC"; the chart library names it "OHLCv".
QString chartAlias(const QString& name)
{
    // The whole name is compared, ignoring case: "ohlc" becomes "OHLCv", while "OHLCv" itself and
    // every other name pass through as given. ChartType applies the reverse mapping to what it
    // returns.
    return name.compare(QLatin1String("OHLC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("OHLCv") : name;
}

const char* unitName(int unit)
{
    // Units count from 1 and the array from 0, so 1 gives "Year" and 5 gives "Day". The range test
    // comes before the index, and 0, 6 or a negative unit answers "Unknown" instead of reading
    // outside the array.
    static const char* const names[] = {"Year", "Quarter", "Month", "Week", "Day"};
    return unit >= 1 && unit <= 5 ? names[unit - 1] : "Unknown";
}

// --- Charts -------------------------------------------------------------------------------------

template <int M>
PyObject* chartSummary(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "ChartSummary", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        // The format carries the function's name after the colon because this parse error reaches
        // the script as the interpreter wrote it. The other functions here replace theirs through
        // ParseFailed.
        if (!PyArg_ParseTuple(args, QZ_FORMAT("is", "ChartSummary"), &handle, &name))
            return nullptr;   // the interpreter's own error
        GraphCStack* stack = stackOr<M>(handle, "ChartSummary");
        if (!stack)
            return nullptr;
        ChartCtrl* chart = stack->FindChartCtrl(chartAlias(Qz::Text(name)));
        // A missing chart is an answer here, not an error. The null test has to come first, since
        // IsObjectEoD() is called on the chart. A chart for which it is false counts as disabled,
        // the state that Prerequisites turns into "enabled".
        return Qz::Str(!chart ? QStringLiteral("nochart")
                              : !chart->IsObjectEoD() ? QStringLiteral("disabledChart") : QStringLiteral("exists"));
    });
}

// Makes sure a chart is there and enabled, and tells the script what that took: "created" when it
// had to be built, "enabled" when it was there but disabled, "exists" when nothing was needed. A
// name the stack cannot build raises ValueError. This is the one function of the family that reads
// its keyword dictionary; the others parse the tuple alone.
template <int M>
PyObject* prerequisites(PyObject*, PyObject* args, PyObject* kwargs)
{
    return Qz::Guard(P<M>, "Prerequisites", [&]() -> PyObject* {
        static const char* stackKeys[] = {"hStack", "Chart", nullptr};
        static const char* scannerKeys[] = {"hCScanner", "Chart", nullptr};
        int handle = 0;
        const char* name = nullptr;
        // The handle's keyword depends on the module, hStack or hCScanner, and so does the error
        // text for a refused handle below. Chart is optional: when it is left out, name stays
        // null, Qz::Text makes an empty text of it, and the lookup goes ahead with that.
        if (!PyArg_ParseTupleAndKeywords(args, kwargs, "i|s", const_cast<char**>(M == Stack ? stackKeys : scannerKeys),
                                         &handle, &name))
            return Qz::ParseFailed(P<M>, "Prerequisites", "Invalid arguments");
        GraphCStack* stack =
            stackOr<M>(handle, "Prerequisites", M == Stack ? "Invalid handle" : "Invalid scanner handle");
        if (!stack)
            return nullptr;
        const QString tag = chartAlias(Qz::Text(name));
        ChartCtrl* chart = stack->FindChartCtrl(tag);
        // Building a chart has to happen on the user-interface thread. The task runs without the
        // GIL, so it uses only the stack and the converted tag, no Python object. Capturing both
        // by reference works because the call does not return before the task has ended.
        if (!chart) {
            // "created" only when the view really built the chart.
            Qz::OnUserInterfaceThread([&] { stack->CreateEAChartCtrl(tag); });
            if (!stack->FindChartCtrl(tag))
                return Qz::ValueError(Qz::Msg(P<M>, "Prerequisites", "Unknown chart"));
            return Qz::Str(QStringLiteral("created"));
        }
        // A chart that is present but disabled is switched on in place rather than built again, so
        // the script can use it straight after this call.
        if (!chart->IsObjectEoD()) {
            chart->SetEALocks(EALock_Enabled, 0);
            return Qz::Str(QStringLiteral("enabled"));
        }
        return Qz::Str(QStringLiteral("exists"));
    });
}

// Answers "nochart" and "disabledChart" in the same cases as ChartSummary, and otherwise the
// chart's type. Both are ordinary return values, so a script has to compare the text; an exception
// means bad arguments, a refused handle or a failure inside the chart library.
template <int M>
PyObject* chartType(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "ChartType", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("is", "ChartType"), &handle, &name))
            return Qz::ParseFailed(P<M>, "ChartType");
        GraphCStack* stack = stackOr<M>(handle, "ChartType");
        if (!stack)
            return nullptr;
        ChartCtrl* chart = stack->FindChartCtrl(chartAlias(Qz::Text(name)));
        if (!chart)
            return Qz::Str(QStringLiteral("nochart"));
        if (!chart->IsObjectEoD())
            return Qz::Str(QStringLiteral("disabledChart"));
        // Undoes chartAlias: a type of "OHLCv", in any case, goes back as "OHLC", the name scripts
        // use for the price chart. Other types are returned as the chart holds them.
        const QString& type = chart->GetChartType();
        return Qz::Str(type.compare(QLatin1String("OHLCv"), Qt::CaseInsensitive) == 0 ? QStringLiteral("OHLC") : type);
    });
}

// Finds an existing chart, marks it with EALock_Opened and returns its handle. It builds nothing:
// where ChartType answers "nochart", this raises "Unknown chart", because there is no handle to
// give. The number returned is the kind that Qz::ChartOf resolves later, so it is of use only
// during the run and while the chart lives.
template <int M>
PyObject* chartOpen(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "ChartOpen", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, "is", &handle, &name))
            return Qz::ParseFailed(P<M>, "ChartOpen");
        GraphCStack* stack = stackOr<M>(handle, "ChartOpen");
        if (!stack)
            return nullptr;
        ChartCtrl* chart = stack->FindChartCtrl(chartAlias(Qz::Text(name)));
        if (!chart)
            return Qz::ValueError(Qz::Msg(P<M>, "ChartOpen", "Unknown chart"));
        chart->SetEALocks(EALock_Opened, 0);
        return PyLong_FromLong(chart->GetHandle());
    });
}

// Unlike Prerequisites, this does not look for an existing chart first; what happens to a name
// already in the stack is up to CreateEAChartCtrl. The result is a handle, as from ChartOpen, not
// a state text.
template <int M>
PyObject* chartCreate(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "ChartCreate", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("is", "ChartCreate"), &handle, &name))
            return Qz::ParseFailed(P<M>, "ChartCreate");
        GraphCStack* stack = stackOr<M>(handle, "ChartCreate");
        if (!stack)
            return nullptr;
        const QString tag = chartAlias(Qz::Text(name));
        ChartCtrl* chart = nullptr;
        // The task writes `chart` on the other thread, and it is read only after
        // OnUserInterfaceThread has returned. An exception thrown while building comes out of this
        // call and ends in Guard's ValueError.
        Qz::OnUserInterfaceThread([&] { chart = stack->CreateEAChartCtrl(tag); });
        if (!chart)
            return Qz::ValueError(Qz::Msg(P<M>, "ChartCreate", "Unknown chart"));
        return PyLong_FromLong(chart->GetHandle());
    });
}

// Returns the stack's operative date as a Python datetime, or the computer's current local time
// when the stack has none. The result has whole seconds and no time zone.
template <int M>
PyObject* date(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "DATE", [&]() -> PyObject* {
        // Imported on every call: an interface kept from an earlier interpreter is not valid.
        auto* api = static_cast<PyDateTime_CAPI*>(PyCapsule_Import(PyDateTime_CAPSULE_NAME, 0));
        // A failed import has already set its own exception, so null is returned without another
        // text.
        if (!api)
            return nullptr;
        int handle = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("i", "DATE"), &handle))
            return Qz::ParseFailed(P<M>, "DATE");
        GraphCStack* stack = stackOr<M>(handle, "DATE");
        if (!stack)
            return nullptr;
        // The -1 values are there for a date that cannot be converted. If VariantTimeToSystemTime
        // fails they stay in place, and the datetime constructor refuses year -1 with a
        // ValueError, so the script gets an error rather than an invented date.
        int part[6] = {-1, -1, -1, -1, -1, -1};
        const double operative = stack->r_OperativeDate();
        // The date is a count of days from 30 December 1899 with the time as the fraction: 2.5 is
        // noon on 1 January 1900. Values up to 0.01, less than a quarter of an hour past the zero
        // point, count as "no date set" and take the branch with the current time.
        if (operative > 0.01) {
            SYSTEMTIME st;
            if (VariantTimeToSystemTime(operative, &st)) {
                const int converted[6] = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
                std::copy(converted, converted + 6, part);
            }
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            const int converted[6] = {now.date().year(), now.date().month(), now.date().day(),
                                      now.time().hour(), now.time().minute(), now.time().second()};
            std::copy(converted, converted + 6, part);
        }
        return api->DateTime_FromDateAndTime(part[0], part[1], part[2], part[3], part[4], part[5], 0, Py_None,
                                             api->DateTimeType);
    });
}

// --- Stack fields ---------------------------------------------------------------------------------

PyObject* periodUnits(PyObject*, PyObject* args, PyObject*)
{
    int handle = 0;
    if (!PyArg_ParseTuple(args, "i", &handle))
        return Qz::ParseFailed("QzStack", "PeriodUnits");
    // In QzStack only. A scanner script gets the same word from Getenvar_s with "PUnits", and
    // Getenvar_i gives the bare number in both modules.
    GraphCStack* stack = stackOr<Stack>(handle, "PeriodUnits");
    return stack ? PyUnicode_FromString(unitName(stack->GetPeriodUnits())) : nullptr;
}

PyObject* lbPeriods(PyObject*, PyObject* args, PyObject*)
{
    int handle = 0;
    if (!PyArg_ParseTuple(args, "i:QzScanner_LBPeriods", &handle))
        return Qz::ParseFailed("QzScanner", "LBPeriods");
    GraphCStack* stack = stackOr<Scanner>(handle, "LBPeriods");
    // The same value that Getenvar_i returns for "LBPeriods" in this module. On a refused handle
    // the exception is already set by stackOr, so null is enough.
    return stack ? PyLong_FromLong(stack->r_LBPeriods()) : nullptr;
}

template <int M>
PyObject* stockCode(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "StockCode", [&]() -> PyObject* {
        int handle = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("i", "StockCode"), &handle))
            return Qz::ParseFailed(P<M>, "StockCode");
        GraphCStack* stack = stackOr<M>(handle, "StockCode");
        return stack ? Qz::Str(stack->GetStockCode()) : nullptr;
    });
}

// Tests a script's variable name against one known key, whole and ignoring case, so "punits"
// matches "PUnits". Callers test one key after another with the same name; Qz::Text keeps recent
// conversions, which makes the repeated calls cheap.
bool is(const char* name, const char* key)
{
    return Qz::Text(name).compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

template <int M>
PyObject* getenvarI(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "Getenvar_i", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("is", "Getenvar_i"), &handle, &name))
            return Qz::ParseFailed(P<M>, "Getenvar_i");
        GraphCStack* stack = stackOr<M>(handle, "Getenvar_i");
        if (!stack)
            return nullptr;
        if (is(name, "PUnits"))
            return PyLong_FromLong(stack->GetPeriodUnits());
        // M is fixed at compile time, so in QzStack this test is always false and "LBPeriods" ends
        // in the "Unknown environment variable" error below.
        if (M == Scanner && is(name, "LBPeriods"))
            return PyLong_FromLong(stack->r_LBPeriods());
        return Qz::ValueError(Qz::Msg(P<M>, "Getenvar_i", "Unknown environment variable"));
    });
}

template <int M>
PyObject* getenvarS(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "Getenvar_s", [&]() -> PyObject* {
        int handle = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("is", "Getenvar_s"), &handle, &name))
            return Qz::ParseFailed(P<M>, "Getenvar_s");
        GraphCStack* stack = stackOr<M>(handle, "Getenvar_s");
        if (!stack)
            return nullptr;
        if (is(name, "PUnits"))
            return PyUnicode_FromString(unitName(stack->GetPeriodUnits()));
        // Offered by QzStack alone. In QzScanner this name raises the error below, and scripts
        // there call StockCode() instead.
        if (M == Stack && is(name, "StockCode"))
            return Qz::Str(stack->GetStockCode());
        return Qz::ValueError(Qz::Msg(P<M>, "Getenvar_s", "Unknown environment variable"));
    });
}

// Accepts a value but answers with the current one: with period unit 5 in force, setting "PUnits"
// to 3 returns 5. The value must still be passed and be an int, or the parse fails.
PyObject* setenvarI(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard("QzScanner", "Setenvar_i", [&]() -> PyObject* {
        int handle = 0, value = 0;
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, "isi:QzScanner_Setenvar_i", &handle, &name, &value))
            return Qz::ParseFailed("QzScanner", "Setenvar_i");
        GraphCStack* stack = stackOr<Scanner>(handle, "Setenvar_i");
        if (!stack)
            return nullptr;
        // The value is not stored: the scan's settings own both.
        if (is(name, "PUnits"))
            return PyLong_FromLong(stack->GetPeriodUnits());
        if (is(name, "LBPeriods"))
            return PyLong_FromLong(stack->r_LBPeriods());
        return Qz::ValueError("QzScanner_Setenvar_i() Unknown environment variable");
    });
}

PyObject* setenvarS(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard("QzScanner", "Setenvar_s", [&]() -> PyObject* {
        int handle = 0;
        const char *name = nullptr, *value = nullptr;
        if (!PyArg_ParseTuple(args, "iss:QzScanner_Setenvar_s", &handle, &name, &value))
            return Qz::ParseFailed("QzScanner", "Setenvar_s");
        GraphCStack* stack = stackOr<Scanner>(handle, "Setenvar_s");
        if (!stack)
            return nullptr;
        // Both accessors return a reference, so the assignment writes into the stack itself. The
        // new text replaces the old one, and the function answers 0 for success.
        if (is(name, "Comments"))
            stack->r_Comments() = Qz::Text(value);
        else if (is(name, "Description"))
            stack->r_Description() = Qz::Text(value);
        else
            return Qz::ValueError("QzScanner_Setenvar_s() Unknown environment variable");
        return PyLong_FromLong(0);
    });
}

// --- Stepping, shade bars, selection -----------------------------------------------------------

template <int M>
PyObject* rewind(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "Rewind", [&]() -> PyObject* {
        int handle = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("i", "Rewind"), &handle))
            return Qz::ParseFailed(P<M>, "Rewind");
        GraphCStack* stack = stackOr<M>(handle, "Rewind");
        return stack ? PyLong_FromLong(stack->Rewind()) : nullptr;
    });
}

// The part of Step that the table function and its fast twin share, so both give the same result
// and the same handle error. Step's outcome reaches the script as the int 1 or 0. A null return
// always means that an exception is set.
template <int M>
PyObject* stepOf(int handle, int unit, int steps)
{
    GraphCStack* stack = stackOr<M>(handle, "Step");
    return stack ? PyLong_FromLong(stack->Step(unit, steps) ? 1 : 0) : nullptr;
}

template <int M>
PyObject* step(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "Step", [&]() -> PyObject* {
        int handle = 0, unit = 0, steps = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("iii", "Step"), &handle, &unit, &steps))
            return Qz::ParseFailed(P<M>, "Step");
        return stepOf<M>(handle, unit, steps);
    });
}

// Fast twin of step(). Every argument is checked before the stack is touched, because after
// NotFast() the table function runs the whole call from the start; a step made before that would
// be made twice. For example, True as the unit is not an exact int, so that call goes to step(),
// whose "i" format reads it as 1.
template <int M>
PyObject* fastStep(PyObject* const* args, Py_ssize_t nargs)
{
    int handle = 0, unit = 0, steps = 0;
    if (nargs != 3 || !Qz::IntArg(args[0], handle) || !Qz::IntArg(args[1], unit) || !Qz::IntArg(args[2], steps))
        return Qz::NotFast();
    return Qz::Guard(P<M>, "Step", [&]() -> PyObject* { return stepOf<M>(handle, unit, steps); });
}

// Not a fast twin in the sense of fastStep, in spite of the name: it is an ordinary table function
// that runs the stack's QzPyw_FastForward and returns its number.
PyObject* fastForward(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard("QzScanner", "FastForward", [&]() -> PyObject* {
        int handle = 0;
        if (!PyArg_ParseTuple(args, "i:QzScanner_FastForward", &handle))
            return Qz::ParseFailed("QzScanner", "FastForward");
        GraphCStack* stack = stackOr<Scanner>(handle, "FastForward");
        return stack ? PyLong_FromLong(stack->QzPyw_FastForward()) : nullptr;
    });
}

template <int M>
PyObject* caUpdate(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "CA_Update", [&]() -> PyObject* {
        int handle = 0, unit = 0, offset = 0, type = 0, value = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("iiiii", "CA_Update"), &handle, &unit, &offset, &type, &value))
            return Qz::ParseFailed(P<M>, "CA_Update");
        GraphCStack* stack = stackOr<M>(handle, "CA_Update");
        if (!stack)
            return nullptr;
        // The range is tested while the type is still signed. After the cast below, -1 would be
        // 4294967295 and the lower bound could no longer be seen. The handle is resolved earlier,
        // so a call with both a bad handle and a bad type reports the handle.
        if (type < 0 || type > 5)
            return Qz::ValueError(Qz::Msg(P<M>, "CA_Update", "Invalid shade bar type"));
        return PyLong_FromLong(stack->EA_SetShadeBars(unit, offset, unsigned(type), value));
    });
}

template <int M>
PyObject* clearShadeBar(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "EA_ClearShadeBar", [&]() -> PyObject* {
        int handle = 0, unit = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("ii", "EA_ClearShadeBar"), &handle, &unit))
            return Qz::ParseFailed(P<M>, "EA_ClearShadeBar");
        GraphCStack* stack = stackOr<M>(handle, "EA_ClearShadeBar");
        return stack ? PyLong_FromLong(stack->EA_ClearShadeBar(unit)) : nullptr;
    });
}

template <int M>
PyObject* maskShadeBars(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard(P<M>, "CA_MaskShadeBars", [&]() -> PyObject* {
        int handle = 0, unit = 0, mask = 0;
        if (!PyArg_ParseTuple(args, QZ_FORMAT("iii", "CA_MaskShadeBars"), &handle, &unit, &mask))
            return Qz::ParseFailed(P<M>, "CA_MaskShadeBars");
        GraphCStack* stack = stackOr<M>(handle, "CA_MaskShadeBars");
        // The mask is parsed as a signed int and its bits are then taken as unsigned, so a script
        // sets all 32 bits with -1. The number 4294967295 does not fit the "i" format and is
        // answered with "Invalid parameter list".
        return stack ? PyLong_FromLong(stack->CA_MaskShadeBars(unit, unsigned(mask))) : nullptr;
    });
}

PyObject* selected(PyObject*, PyObject* args, PyObject*)
{
    return Qz::Guard("QzScanner", "ES_Selected", [&]() -> PyObject* {
        int handle = 0, flag = 0;
        if (!PyArg_ParseTuple(args, "ii:QzScanner_ES_Selected", &handle, &flag))
            return Qz::ParseFailed("QzScanner", "ES_Selected");
        GraphCStack* stack = stackOr<Scanner>(handle, "ES_Selected");
        return stack ? PyLong_FromLong(stack->ES_Selected(flag)) : nullptr;
    });
}

// --- Variables --------------------------------------------------------------------------------------

template <int M, Qz::VarOp Op>
PyObject* variable(PyObject*, PyObject* args, PyObject*)
{
    // One body serves all six operations, and each pair of M and Op is a function of its own. The
    // name taken from Op is used for the format, the error texts and the report alike.
    const char* fn = Qz::VarOpName(Op);
    return Qz::Guard(P<M>, fn, [&]() -> PyObject* {
        // "isi|i", "isd|i", "is", "is", "isi", "isd" with the function's name part.
        static const std::string format = [fn] {
            // Built on the first call of each instantiation and kept. For Declvar_d in QzScanner
            // it grows from "is" to "isd", then "isd|i", and ends as "isd|i:QzScanner_Declvar_d".
            // A Getvar format stays at "is" plus the name.
            std::string units = "is";
            if (Op != Qz::VarOp::Getvar_i && Op != Qz::VarOp::Getvar_d)
                units += Qz::IsIntOp(Op) ? "i" : "d";
            if (Op == Qz::VarOp::Declvar_i || Op == Qz::VarOp::Declvar_d)
                units += "|i";
            return units + ":" + P<M> + "_" + fn;
        }();
        int handle = 0, i = 0, overwrite = 0;
        double d = 0.0;
        const char* name = nullptr;
        // The third pointer must have the type the format names, int for "i" and double for "d",
        // hence the two calls. Formats with fewer units leave the remaining pointers alone, so i,
        // d and overwrite keep their zeros: a Getvar call passes 0 for all three, and a Declvar
        // without its last argument gets overwrite 0.
        const bool ok = Qz::IsIntOp(Op) ? PyArg_ParseTuple(args, format.c_str(), &handle, &name, &i, &overwrite)
                                        : PyArg_ParseTuple(args, format.c_str(), &handle, &name, &d, &overwrite);
        if (!ok)
            return Qz::ParseFailed(P<M>, fn);
        GraphCStack* stack = stackOr<M>(handle, fn);
        return stack ? Qz::Variable(stack, Op, Qz::Text(name), i, d, overwrite) : nullptr;
    });
}

// Getvar_i, Getvar_d, Setvar_i, Setvar_d with plain arguments.
template <int M, Qz::VarOp Op>
PyObject* fastVariable(PyObject* const* args, Py_ssize_t nargs)
{
    // The two Declvar operations take an optional fourth value that this reader does not handle,
    // so instantiating it for them is refused at compile time. They have no row in fastEntries()
    // either.
    static_assert(Op != Qz::VarOp::Declvar_i && Op != Qz::VarOp::Declvar_d);
    constexpr bool get = Op == Qz::VarOp::Getvar_i || Op == Qz::VarOp::Getvar_d;
    int handle = 0, i = 0;
    double d = 0.0;
    const QString* name = nullptr;
    // The count is tested first, so args[0] and args[1] exist when they are read; a setter's count
    // of 3 covers args[2] below. TextArg's pointer is valid only until its next call, which is why
    // this function calls it once and keeps no copy.
    if (nargs != (get ? 2 : 3) || !Qz::IntArg(args[0], handle) || !(name = Qz::TextArg(args[1])))
        return Qz::NotFast();
    if (Op == Qz::VarOp::Setvar_i && !Qz::IntArg(args[2], i))
        return Qz::NotFast();
    // An int given to Setvar_d, such as 1, is not an exact float, so the call falls back to the
    // table function, whose "d" format turns it into 1.0. Nothing has been written by then.
    if (Op == Qz::VarOp::Setvar_d && !Qz::DoubleArg(args[2], d))
        return Qz::NotFast();
    const char* fn = Qz::VarOpName(Op);
    return Qz::Guard(P<M>, fn, [&]() -> PyObject* {
        GraphCStack* stack = stackOr<M>(handle, fn);
        // The 0 is the overwrite value that the table function would pass for these four
        // operations, which keeps both routes equal.
        return stack ? Qz::Variable(stack, Op, *name, i, d, 0) : nullptr;
    });
}

// The fast twins of one module.
template <int M>
const Qz::FastEntry* fastEntries()
{
    using Qz::VarOp;
    // Each row pairs a table function with its twin, and the function must be the same
    // instantiation that members() lists, since it identifies the entry. A twin that is written
    // but not listed here is not called. The array is static because the caller gets a pointer to
    // it, and the null pair marks its end.
    static const Qz::FastEntry entries[] = {
        {QZ_KW(step<M>), fastStep<M>},
        {QZ_KW((variable<M, VarOp::Getvar_i>)), fastVariable<M, VarOp::Getvar_i>},
        {QZ_KW((variable<M, VarOp::Getvar_d>)), fastVariable<M, VarOp::Getvar_d>},
        {QZ_KW((variable<M, VarOp::Setvar_i>)), fastVariable<M, VarOp::Setvar_i>},
        {QZ_KW((variable<M, VarOp::Setvar_d>)), fastVariable<M, VarOp::Setvar_d>},
        {nullptr, nullptr},
    };
    return entries;
}

// --- The one table of both modules ---------------------------------------------------------------

// A member of the family: its place in each method table (-1: absent), its entries
// and documentation texts. Every entry takes the tuple and keywords.
struct Member
{
    const char* name;
    // Within one module the positions must run from 0 without gaps or repeats. methods() leaves a
    // zeroed entry at a missing position, and its null name would end the table there, hiding
    // every later function; a repeated position overwrites the earlier entry.
    int stackPos, scannerPos;
    PyCFunction stackFn, scannerFn;
    // Null for members that only QzScanner has; those carry their text in scannerDoc.
    const char* stackDoc;
    const char* scannerDoc;   // null: as stackDoc
};

// Builds the row of one variable operation for both modules. The name comes from VarOpName, as in
// variable() itself, so the name a script calls and the name in its error texts cannot drift
// apart.
template <Qz::VarOp Op>
Member var(int stackPos, int scannerPos, const char* doc)
{
    return {Qz::VarOpName(Op), stackPos, scannerPos, QZ_KW((variable<Stack, Op>)), QZ_KW((variable<Scanner, Op>)), doc,
            nullptr};
}

// Expands to two initialisers, stackFn then scannerFn, matching the field order in Member. It fits
// templates whose only parameter is the module; variable() also takes an operation, so var()
// writes its pair out.
#define QZ_TWIN(f) QZ_KW(f<Stack>), QZ_KW(f<Scanner>)

const std::vector<Member>& members()
{
    // The order of rows is free, since the two position columns decide where a function goes:
    // StockCode is 7 in QzStack and 10 in QzScanner. As listed, QzStack fills 0 to 20 and
    // QzScanner 0 to 24. Adding a member in the middle means renumbering the later ones of that
    // module.
    static const std::vector<Member> table = {
        {"ChartSummary", 0, 0, QZ_TWIN(chartSummary), "ChartExists(obj, sChartName) Returns state summary string", nullptr},
        {"Prerequisites", 1, 1, QZ_TWIN(prerequisites), "Prerequisites(obj, sChartName) Creates temporary chart Prerequisites", nullptr},
        {"ChartType", 2, 2, QZ_TWIN(chartType), "ChartType(obj, sChartName ) Returns chart type", nullptr},
        {"ChartOpen", 3, 3, QZ_TWIN(chartOpen), "ChartOpen(obj, sChartName ) Returns reference handle", nullptr},
        {"ChartCreate", 4, 4, QZ_TWIN(chartCreate), "ChartCreate(obj, sChartName ) Creates chart and return reference handle", nullptr},
        {"DATE", 5, 5, QZ_TWIN(date), "DATE(obj, sChartName ) Returns operative chart DATE", nullptr},
        {"PeriodUnits", 6, -1, QZ_KW(periodUnits), nullptr, "PeriodUnits(obj) Chart Stack stepping period query function", nullptr},
        {"StockCode", 7, 10, QZ_TWIN(stockCode), "StockCode(obj) Chart stock code", "StockCode(obj) Scan stock code"},
        {"Rewind", 8, 12, QZ_TWIN(rewind), "Rewind(obj) Chart stack position pointers", nullptr},
        {"Step", 9, 13, QZ_TWIN(step), "Step(obj) Chart stack position pointers", nullptr},
        {"CA_Update", 10, 15, QZ_TWIN(caUpdate), "CA_Update(obj) Chart stack Custom Analyzer update", nullptr},
        {"EA_ClearShadeBar", 11, 16, QZ_TWIN(clearShadeBar), "EA_ClearShadeBar(obj) Clear all shade bars", nullptr},
        {"CA_MaskShadeBars", 12, 17, QZ_TWIN(maskShadeBars), "CA_MaskShadeBars(obj) Set shade bars mask", nullptr},
        {"Getenvar_i", 13, 6, QZ_TWIN(getenvarI),
         "Value(obj, hDSeries, sEnvarName ) Fetch CStack environment variable integer value",
         "Value(obj, hScanner, sEnvarName ) Get CScanner environment variable integer value"},
        {"Getenvar_s", 14, 7, QZ_TWIN(getenvarS),
         "Value(obj, hDSeries, sEnvarName ) Fetch CStack environment variable string value",
         "Value(obj, hScanner, sEnvarName ) Get CScanner environment variable string value"},
        {"Setenvar_i", -1, 8, nullptr, QZ_KW(setenvarI), nullptr,
         "Value(obj, hScanner, sEnvarName, iEnvarvalue ) Set CScanner environment variable integer value"},
        {"Setenvar_s", -1, 9, nullptr, QZ_KW(setenvarS), nullptr,
         "Value(obj, hScanner, sEnvarName, iEnvarvalue ) Set CScanner environment variable string value"},
        {"LBPeriods", -1, 11, nullptr, QZ_KW(lbPeriods), nullptr, "StockLBPeriods(obj) Scanning look back periods"},
        {"FastForward", -1, 14, nullptr, QZ_KW(fastForward), nullptr, "FastForward(obj) Chart stack position pointers"},
        {"ES_Selected", -1, 18, nullptr, QZ_KW(selected), nullptr, "ES_Selected(obj) Scan selection result"},
        var<Qz::VarOp::Declvar_i>(15, 19, "Declvar_i(obj) Declare integer variable"),
        var<Qz::VarOp::Declvar_d>(16, 20, "Declvar_d(obj) Declare double variable"),
        var<Qz::VarOp::Getvar_i>(17, 21, "Getvar_i(obj) Get integer value"),
        var<Qz::VarOp::Getvar_d>(18, 22, "Getvar_d(obj) Get double value"),
        var<Qz::VarOp::Setvar_i>(19, 23, "Setvar_i(obj) Set integer variable value"),
        var<Qz::VarOp::Setvar_d>(20, 24, "Setvar_d(obj) Set double integer value"),
    };
    return table;
}

// The method table of one module, in its order, null-terminated.
PyMethodDef* methods(Twin twin)
{
    auto build = [](Twin t) {
        std::vector<PyMethodDef> defs;
        for (const Member& m : members()) {
            const int pos = t == Stack ? m.stackPos : m.scannerPos;
            if (pos < 0)
                continue;
            // Rows can arrive ahead of their turn, so the table grows to the position needed. For
            // QzScanner, StockCode at 10 comes when there are 6 entries; the table grows to 11,
            // and the zeroed places 6 to 9 are filled by the Getenvar and Setenvar rows further
            // down.
            if (int(defs.size()) <= pos)
                defs.resize(size_t(pos) + 1);
            const char* doc = t == Stack || !m.scannerDoc ? m.stackDoc : m.scannerDoc;
            if (!doc)
                doc = m.scannerDoc;
            // The flags must stay in step with the function type: with both set, the interpreter
            // calls with self, tuple and keywords, the three parameters that every function in the
            // table declares.
            defs[size_t(pos)] = {m.name, t == Stack ? m.stackFn : m.scannerFn, METH_VARARGS | METH_KEYWORDS, doc};
        }
        // The interpreter finds the end of the table by this null name. It is added after the
        // loop, when no later resize can put an entry behind it.
        defs.push_back({nullptr, nullptr, 0, nullptr});
        return defs;
    };
    // Both tables are built on the first call, whichever module is asked for, and are not resized
    // afterwards. The pointers from data() therefore stay good for the module definitions that
    // hold them.
    static std::vector<PyMethodDef> stack = build(Stack);
    static std::vector<PyMethodDef> scanner = build(Scanner);
    return twin == Stack ? stack.data() : scanner.data();
}

PyModuleDef* definition(Twin twin)
{
    // Static because the interpreter goes on using the definition after the module is created. The
    // -1 declares a module without per-module memory and without support for sub-interpreters. The
    // null pointers at the end are the optional slots and hooks, which these modules do not need.
    static PyModuleDef stack = {PyModuleDef_HEAD_INIT, "QzStack", "Python-Tickmoor CStack series of functions", -1,
                                methods(Stack), nullptr, nullptr, nullptr, nullptr};
    static PyModuleDef scanner = {PyModuleDef_HEAD_INIT, "QzScanner", "Python-Tickmoor CScanner series of functions", -1,
                                  methods(Scanner), nullptr, nullptr, nullptr, nullptr};
    return twin == Stack ? &stack : &scanner;
}

}   // namespace QzStackScanner_detail

// Gives out the one static definition that PyInit_QzStack also uses, so every caller sees the same
// method table.
PyModuleDef* QzStack_Definition()
{
    return QzStackScanner_detail::definition(QzStackScanner_detail::Stack);
}

PyModuleDef* QzScanner_Definition()
{
    return QzStackScanner_detail::definition(QzStackScanner_detail::Scanner);
}

PyMODINIT_FUNC PyInit_QzStack()
{
    using namespace QzStackScanner_detail;
    // The fast list has to be the one of the same module: its rows name the Stack instantiations,
    // and those are the functions in this method table.
    return Qz::CreateModule(QzStack_Definition(), fastEntries<Stack>());
}

PyMODINIT_FUNC PyInit_QzScanner()
{
    using namespace QzStackScanner_detail;
    // As for QzStack, with the Scanner definition and the Scanner twins.
    return Qz::CreateModule(QzScanner_Definition(), fastEntries<Scanner>());
}
