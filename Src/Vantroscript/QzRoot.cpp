// QzRoot: the environment of the run, the current stack's handle, the run counter and
// the stack's variables, all on the current stack.
#include "QzModules.h"
#include "QzShared.h"

#include "Controls/GraphCStack.h"

namespace QzRoot_detail {

// The six category functions: the environment they need and their texts.
struct Category
{
    // PyArg_ParseTuple format: one required string, then the function name the interpreter puts in
    // its argument errors.
    const char* format;
    int kind;            // 3 advisor stack, 2 scanning stack
    const char* envText;
    const char* unknownText;
    // Must begin with the seven characters "QzRoot_", because category() skips exactly that many
    // to get the bare function name.
    const char* report;
    enum Result { Exists, Type, Open } result;
};

// The position in this array is the template argument of category<I> in kMethods: 0 to 2 are the
// stack functions, 3 to 5 the scanner functions. Moving a row without changing kMethods would give
// a script function another row's environment check and result.
const Category kCategories[] = {
    {.format = "s:QzRoot_StackExists", .kind = 3,
     .envText = "QzRoot_StackExists() operation only valid for EAdvisor environment",
     .unknownText = "QzRoot_StackExists() Unknown category", .report = "QzRoot_StackExists",
     .result = Category::Exists},
    {.format = "s:QzRoot_StackType", .kind = 3,
     .envText = "QzRoot_StackType() operation only valid for EAdvisor environment",
     .unknownText = "QzRoot_StackType() Unknown category", .report = "QzRoot_StackType", .result = Category::Type},
    {.format = "s:QzRoot_StackOpen", .kind = 3,
     .envText = "QzRoot_StackOpen() operation only valid for EAdvisor environment",
     .unknownText = "QzRoot_StackOpen() Unknown category", .report = "QzRoot_StackOpen", .result = Category::Open},
    {.format = "s:QzRoot_ScannerExists", .kind = 2,
     .envText = "QzRoot_ScannerExists() operation only valid for scanning environment",
     .unknownText = "QzRoot_ScannerExists() Unknown scanner", .report = "QzRoot_CScannerExists",
     .result = Category::Exists},
    {.format = "s:QzRoot_ScannerType", .kind = 2,
     .envText = "QzRoot_ScannerType() operation only valid for scanning environment",
     .unknownText = "QzRoot_ScannerType() Unknown category", .report = "QzRoot_CScannerType",
     .result = Category::Type},
    {.format = "s:QzRoot_CScannerOpen", .kind = 2,
     .envText = "QzRoot_ScannerExists() operation only valid for scanning environment",
     .unknownText = "QzRoot_CScannerOpen() Unknown category", .report = "QzRoot_CScannerOpen",
     .result = Category::Open},
};

template <int I>
PyObject* category(PyObject*, PyObject* args, PyObject*)
{
    const Category& c = kCategories[I];
    GraphCStack* stack = Qz::RequireStack();
    if (!stack)
        return nullptr;
    // Adding 7 skips "QzRoot_", so "QzRoot_StackOpen" is passed on as "StackOpen".
    return Qz::Guard("QzRoot", c.report + 7, [&]() -> PyObject* {
        // Tested before the arguments are read, so a call from the wrong environment gets envText
        // even when its arguments are bad too.
        const bool kindOk = c.kind == 3 ? stack->IsCStack() : stack->IsCScanner();
        if (!kindOk)
            return Qz::ValueError(c.envText);
        const char* name = nullptr;
        if (!PyArg_ParseTuple(args, c.format, &name))
            return nullptr;   // the interpreter's own error
        // The only category accepted is "this", in any letter case, and it stands for the current
        // stack. "THIS" passes; any other name raises unknownText.
        if (Qz::Text(name).compare(QLatin1String("this"), Qt::CaseInsensitive) != 0)
            return Qz::ValueError(c.unknownText);
        switch (c.result) {
        case Category::Exists: return Qz::Str(QStringLiteral("exists"));
        case Category::Type: return Qz::Str(stack->CategoryType());
        case Category::Open: return PyLong_FromLong(stack->GetHandle());
        }
        // Each of the three results returns inside the switch, so this is reached only if a result
        // is added to the enum without a case.
        return nullptr;
    });
}

PyObject* instance(PyObject*, PyObject*)
{
    GraphCStack* stack = Qz::RequireStack();
    // RequireStack has already raised when there is no current stack, so null alone is enough
    // here.
    return stack ? PyLong_FromLong(stack->r_Instance()) : nullptr;
}

// Each operation is its own instance, so the static format below is built once per operation. An
// integer declaration gets "si|i:QzRoot_" plus its name, and a double operation that is no
// declaration gets "sd:QzRoot_" plus its name.
template <Qz::VarOp Op>
PyObject* variable(PyObject*, PyObject* args)
{
    GraphCStack* stack = Qz::RequireStack();
    if (!stack)
        return nullptr;
    return Qz::Guard("QzRoot", Qz::VarOpName(Op), [&]() -> PyObject* {
        const char* name = nullptr;
        int i = 0, overwrite = 0;
        double d = 0.0;
        // Only the declarations take the optional overwrite number. For the other operations it
        // stays 0.
        const bool declare = Op == Qz::VarOp::Declvar_i || Op == Qz::VarOp::Declvar_d;
        // Getvar_i/Getvar_d take a second number they do not use, as the others' value.
        static const std::string format =
            std::string(Qz::IsIntOp(Op) ? "si" : "sd") + (declare ? "|i:QzRoot_" : ":QzRoot_") + Qz::VarOpName(Op);
        // The pointer type must follow the format: "i" writes an int and "d" a double. Without the
        // "|i" part the parser never touches the trailing overwrite pointer, so passing it each
        // time does no harm.
        const bool ok = Qz::IsIntOp(Op) ? PyArg_ParseTuple(args, format.c_str(), &name, &i, &overwrite)
                                        : PyArg_ParseTuple(args, format.c_str(), &name, &d, &overwrite);
        if (!ok)
            return Qz::ParseFailed("QzRoot", Qz::VarOpName(Op), "Invalid arguments");
        // Both numbers are handed over, and Qz::Variable uses the one that belongs to Op. The
        // other is still 0, and the two Getvar operations use neither.
        return Qz::Variable(stack, Op, Qz::Text(name), i, d, overwrite);
    });
}

// The flags must match each function's signature. callTable goes by them to choose the call, and
// casts a METH_KEYWORDS function back to its three-argument type before calling it.
PyMethodDef kMethods[] = {
    {"Instance", instance, METH_NOARGS, "Instance(obj) Returns instance number"},
    {"StackExists", QZ_KW(category<0>), METH_VARARGS | METH_KEYWORDS, "StackExists(obj, CStack) Returns state summary string"},
    {"StackType", QZ_KW(category<1>), METH_VARARGS | METH_KEYWORDS, "StackType(obj, CStack) Returns category type"},
    {"StackOpen", QZ_KW(category<2>), METH_VARARGS | METH_KEYWORDS, "StackOpen(obj, CStack) Returns reference handle"},
    {"CScannerExists", QZ_KW(category<3>), METH_VARARGS | METH_KEYWORDS, "CScannerExists(obj, CScanner) Returns state summary string"},
    {"CScannerType", QZ_KW(category<4>), METH_VARARGS | METH_KEYWORDS, "CScannerType(obj, CScanner) Returns category type"},
    {"CScannerOpen", QZ_KW(category<5>), METH_VARARGS | METH_KEYWORDS, "CScannerOpen(obj, CScanner) Returns reference handle"},
    {"Declvar_i", variable<Qz::VarOp::Declvar_i>, METH_VARARGS, "Declvar_i(obj) Declare integer variable"},
    {"Declvar_d", variable<Qz::VarOp::Declvar_d>, METH_VARARGS, "Declvar_d(obj) Declare double variable"},
    {"Setvar_i", variable<Qz::VarOp::Setvar_i>, METH_VARARGS, "Setvar_i(obj) Set integer variable value"},
    {"Setvar_d", variable<Qz::VarOp::Setvar_d>, METH_VARARGS, "Setvar_d(obj,name,value) Set double variable value"},
    {"Getvar_i", variable<Qz::VarOp::Getvar_i>, METH_VARARGS, "Getvar_i(obj) Get integer variable value"},
    {"Getvar_d", variable<Qz::VarOp::Getvar_d>, METH_VARARGS, "Getvar_d(obj) Get double variable value"},
    {nullptr, nullptr, 0, nullptr},
};

PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "QzRoot", "Python-Tickmoor Root series of functions", -1, kMethods,
                       nullptr, nullptr, nullptr, nullptr};

}   // namespace QzRoot_detail

PyModuleDef* QzRoot_Definition()
{
    return &QzRoot_detail::kModule;
}

PyMODINIT_FUNC PyInit_QzRoot()
{
    return Qz::CreateModule(&QzRoot_detail::kModule);
}
