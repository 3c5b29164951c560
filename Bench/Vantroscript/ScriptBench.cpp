// The script bridge: fixed cost of a run, per-call cost of module functions beside a
// no-op C function of the same argument format, and a whole-market scan (5,000 data
// sets of 5,000 daily bars, each latched into a scanning stack and scanned by a script
// that compares a 20- and a 50-bar average of the closes).
//
// This file has its own main: a QApplication, and the no-op module registered before
// the bridge starts the interpreter.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Vantroscript.h"
#include "ScanBenchScript.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "Qelpevent.h"

#include <QApplication>
#include "../BenchReporters.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace ScriptBench_ns {

// No-op functions with the argument formats of QzStack.Getvar_i ("is") and
// QzSeries.GetValue_d ("isii").
PyObject* noopIs(PyObject*, PyObject* args)
{
    int h = 0;
    const char* s = nullptr;
    if (!PyArg_ParseTuple(args, "is", &h, &s))
        return nullptr;
    return PyLong_FromLong(h);
}

PyObject* noopIsii(PyObject*, PyObject* args)
{
    int h = 0, u = 0, o = 0;
    const char* s = nullptr;
    if (!PyArg_ParseTuple(args, "isii", &h, &s, &u, &o))
        return nullptr;
    return PyFloat_FromDouble(1.0);
}

// The cheapest honest way to take the same four arguments: the interpreter's vector
// call, an exact int and str read directly.
PyObject* noopIsiiFast(PyObject*, PyObject* const* args, Py_ssize_t nargs)
{
    if (nargs != 4)
        return nullptr;
    Py_ssize_t size = 0;
    long sum = 0;
    for (int i : {0, 2, 3}) {
        if (!PyLong_CheckExact(args[i]))
            return nullptr;
        sum += PyLong_AsLong(args[i]);
    }
    if (!PyUnicode_CheckExact(args[1]) || !PyUnicode_AsUTF8AndSize(args[1], &size))
        return nullptr;
    return PyFloat_FromDouble(1.0 + double(sum - sum));
}

// A stepper over `g_stepBars` bars that touches no chart: the scan's loop with C
// no-ops in place of the module calls.
int g_stepBars = 0;
int g_stepDone = 0;
PyObject* noopStep(PyObject*, PyObject* const* args, Py_ssize_t nargs)
{
    if (nargs != 3)
        return nullptr;
    for (Py_ssize_t i = 0; i < nargs; ++i)
        if (!PyLong_CheckExact(args[i]))
            return nullptr;
    return PyLong_FromLong(g_stepDone++ < g_stepBars ? 1 : 0);
}

// The daily closes of the pool's bar sets, for the plain-loop yardsticks: closes(i)
// gives the list of set i, made at its first call (with the GIL, on the script
// thread) and kept.
std::vector<std::vector<double>> g_closes;
std::vector<PyObject*> g_closeLists;
PyObject* closesOf(PyObject*, PyObject* index)
{
    const long i = PyLong_AsLong(index);
    if (i == -1 && PyErr_Occurred())
        return nullptr;
    if (i < 0 || size_t(i) >= g_closes.size()) {
        PyErr_SetString(PyExc_IndexError, "no such set");
        return nullptr;
    }
    g_closeLists.resize(g_closes.size(), nullptr);
    PyObject*& list = g_closeLists[size_t(i)];
    if (!list) {
        list = PyList_New(0);
        for (double c : g_closes[size_t(i)]) {
            PyObject* f = PyFloat_FromDouble(c);
            PyList_Append(list, f);
            Py_DECREF(f);
        }
    }
    Py_INCREF(list);
    return list;
}

PyMethodDef kNoopMethods[] = {
    {"closes", closesOf, METH_O, nullptr},
    {"step", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(noopStep)), METH_FASTCALL, nullptr},
    {"is_", noopIs, METH_VARARGS, nullptr},
    {"isii", noopIsii, METH_VARARGS, nullptr},
    {"isii_fast", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(noopIsiiFast)), METH_FASTCALL, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PyModuleDef kNoopModule = {PyModuleDef_HEAD_INIT, "BenchNoop", nullptr, -1, kNoopMethods, nullptr, nullptr, nullptr, nullptr};
PyMODINIT_FUNC initNoop()
{
    return PyModule_Create2(&kNoopModule, 1013);
}

// A scanning stack with one price chart, as the scan view sets it up.
struct ScanView
{
    ScanView()
    {
        PriceChart_Add(view, QStringLiteral("OHLCv"));
        view.Stack().r_Kind() = 2;
        view.Stack().SwapPeriodUnits(5);
        series = view.Stack().GetHeadChartCtrl()->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
    }
    GraphHarness view{800, 600};
    GraphDSeries* series = nullptr;
};

std::vector<SHarnessBar> walk(int count, unsigned seed)
{
    return GraphHarness::MakeWalk(36526.0, count, 50.0 + seed, seed);   // from 2000-01-01
}

int run(ScanView& v, const std::string& script)
{
    return ExpertAdvisor_RunScan(&v.view.Stack(), script.c_str());
}

void BM_FixedRunCost(benchmark::State& state)
{
    ScanView v;
    v.view.LatchBars(GraphHarness::MakeBars(walk(100, 1)));
    run(v, "");
    for (auto _ : state)
        benchmark::DoNotOptimize(run(v, ""));
}
BENCHMARK(BM_FixedRunCost)->Unit(benchmark::kMicrosecond);

// One script times loops of the same length: no-op "is", QzStack.Getvar_i, no-op
// "isii" (tuple and format, and the vector call), QzSeries.GetValue_d at offsets 0 and
// 50; the counters are nanoseconds per call.
void BM_CallOverhead(benchmark::State& state)
{
    ScanView v;
    v.view.LatchBars(GraphHarness::MakeBars(walk(200, 2)));
    const std::string script =
        "import time, BenchNoop, QzRoot, QzScanner, QzStack, QzSeries\n"
        "h = QzRoot.CScannerOpen('this')\n"
        "hs = " + std::to_string(v.series->GetHandle()) + "\n"
        "QzStack.Declvar_i(h, 'x', 1)\nQzScanner.Rewind(h)\nQzScanner.Step(h, 5, 100)\n"
        "N = 200000\n"
        "def timed(f, *a):\n"
        "    t = time.perf_counter()\n"
        "    for _ in range(N):\n"
        "        f(*a)\n"
        "    return (time.perf_counter() - t) / N * 1e9\n"
        "r = [timed(BenchNoop.is_, h, 'x'), timed(QzStack.Getvar_i, h, 'x'),\n"
        "     timed(BenchNoop.isii, hs, 'Close', 5, 0), timed(QzSeries.GetValue_d, hs, 'Close', 5, 0),\n"
        "     timed(QzSeries.GetValue_d, hs, 'Close', 5, 50), timed(BenchNoop.isii_fast, hs, 'Close', 5, 0)]\n"
        "for name, ns in zip(['noop_is', 'getvar_i', 'noop_isii', 'getvalue_d', 'getvalue_d_off50',\n"
        "                     'noop_isii_fast'], r):\n"
        "    QzStack.Declvar_d(h, name, ns, 1)\n";
    constexpr int kLoops = 6;
    double sums[kLoops] = {};
    const char* names[kLoops] = {"noop_is", "getvar_i", "noop_isii", "getvalue_d", "getvalue_d_off50", "noop_isii_fast"};
    for (auto _ : state) {
        if (!run(v, script))
            state.SkipWithError("script failed");
        for (int i = 0; i < kLoops; ++i)
            sums[i] += v.view.Stack().Getvar_d(QString::fromLatin1(names[i]));
    }
    for (int i = 0; i < kLoops; ++i)
        state.counters[std::string(names[i]) + "_ns"] = sums[i] / double(state.iterations());
    state.counters["getvar_ratio"] = sums[1] / sums[0];
    state.counters["getvalue_ratio"] = sums[3] / sums[2];
    state.counters["getvalue_fast_ratio"] = sums[3] / sums[5];
}
BENCHMARK(BM_CallOverhead)->Unit(benchmark::kMillisecond)->Iterations(3);

std::string scanScript(int seriesHandle)
{
    return ScanBench_Script(seriesHandle);
}

// Arguments: data sets, bars per data set. A pool of 16 prepared bar sets stands in
// for the store (extraction is measured by the store's own benchmark). The yardsticks:
// the same scan with C no-op functions (vector calls) in place of the stepping and
// value calls (`per_noop` is its time over the scan's); and the scan's loop in plain
// Python over a list of the same closes (no module call in the loop), run the way
// scripts run (`plain_ratio`: the scan's time over it) and inside a function, where
// names are the frame's own rather than the script's dictionary
// (`plain_fn_ratio`). The selections of the plain loops must match the scan's.
void BM_Scan(benchmark::State& state)
{
    const int datasets = int(state.range(0));
    const int bars = int(state.range(1));
    std::vector<GraphOHLCvsDSet*> pool;
    for (unsigned i = 0; i < 16; ++i)
        pool.push_back(GraphHarness::MakeBars(walk(bars, i + 3)));
    ScanView v;
    const std::string script = scanScript(v.series->GetHandle());
    const std::string empty;
    std::string noopScript = script;
    for (auto [from, to] : {std::pair<std::string, std::string>{"QzScanner.Step\n", "BenchNoop.step\n"},
                            {"QzSeries.GetValue_d\n", "BenchNoop.isii_fast\n"},
                            {"import ", "import BenchNoop, "}}) {
        const size_t at = noopScript.find(from);
        if (at == std::string::npos) {
            state.SkipWithError("the scan script changed: no no-op yardstick");
            return;
        }
        noopScript.replace(at, from.size(), to);
    }
    // The plain loops, one script each per data set, as the scan's.
    const std::string loopBody = ScanBench_LoopBody();
    const std::string plainHead = "import BenchNoop, QzRoot, QzScanner\nh = QzRoot.CScannerOpen('this')\n";
    auto plainScript = [&](int set) {
        return plainHead + "src = BenchNoop.closes(" + std::to_string(set) + ")\n"
               "closes = []\ns20 = s50 = 0.0\nn = 0\nfor c in src:\n" + loopBody +
               "QzScanner.ES_Selected(h, 1 if n >= 50 and s20 / 20 > s50 / 50 else 0)\n";
    };
    auto plainFnScript = [&](int set) {
        return plainHead + "def scan(src):\n    closes = []\n    s20 = s50 = 0.0\n    n = 0\n    for c in src:\n" +
               ScanBench_LoopBody(4) + "    return 1 if n >= 50 and s20 / 20 > s50 / 50 else 0\n"
               "QzScanner.ES_Selected(h, scan(BenchNoop.closes(" + std::to_string(set) + ")))\n";
    };
    // The lists of an earlier run stay (a few MB): they belong to the interpreter.
    g_closes.clear();
    g_closeLists.clear();
    for (GraphOHLCvsDSet* set : pool) {
        std::vector<double> closes;
        for (const OHLCvsDSet& b : set->GetOHLCvsDataset())
            if (b.unit == u'D' && !GraphDSeries_IsWeekendOrInvalid(b.date))
                closes.push_back(b.close);
        g_closes.push_back(std::move(closes));
    }
    std::vector<std::string> plainScripts, plainFnScripts;
    for (size_t i = 0; i < pool.size(); ++i) {
        plainScripts.push_back(plainScript(int(i)));
        plainFnScripts.push_back(plainFnScript(int(i)));
    }
    using clock = std::chrono::steady_clock;
    double latch = 0, fixed = 0, total = 0, noop = 0, plain = 0, plainFn = 0;
    int selected = 0, plainSelected = 0, plainFnSelected = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        for (int d = 0; d < datasets; ++d) {
            const auto a = clock::now();
            v.view.Stack().LatchOHLCvsDSet(pool[size_t(d) % pool.size()]);
            const auto b = clock::now();
            if (!run(v, script))
                state.SkipWithError("scan script failed");
            latch += std::chrono::duration<double>(b - a).count();
            selected += v.view.Stack().GetSelectedShade();
        }
        total += std::chrono::duration<double>(clock::now() - t0).count();
        // The yardstick: the same script and data sets with C no-ops for the module calls.
        const auto y0 = clock::now();
        for (int d = 0; d < datasets; ++d) {
            v.view.Stack().LatchOHLCvsDSet(pool[size_t(d) % pool.size()]);
            g_stepBars = bars;
            g_stepDone = 0;
            if (!run(v, noopScript))
                state.SkipWithError("no-op scan script failed");
        }
        noop += std::chrono::duration<double>(clock::now() - y0).count();
        // The plain loops over the same closes, at the script's level and inside a
        // function (no latch: they read no bars from the stack).
        for (auto [scripts, time, count] : {std::tuple{&plainScripts, &plain, &plainSelected},
                                            std::tuple{&plainFnScripts, &plainFn, &plainFnSelected}}) {
            const auto p0 = clock::now();
            for (int d = 0; d < datasets; ++d) {
                if (!run(v, (*scripts)[size_t(d) % pool.size()]))
                    state.SkipWithError("plain scan script failed");
                *count += v.view.Stack().GetSelectedShade();
            }
            *time += std::chrono::duration<double>(clock::now() - p0).count();
        }
        // The fixed part of each run, measured apart with an empty script.
        const auto f0 = clock::now();
        for (int d = 0; d < 200; ++d)
            run(v, empty);
        fixed += std::chrono::duration<double>(clock::now() - f0).count() / 200.0 * datasets;
    }
    const double n = double(state.iterations());
    const double allBars = double(datasets) * bars * n;
    state.counters["bars_per_s"] = allBars / total;
    state.counters["noop_bars_per_s"] = allBars / noop;
    state.counters["per_noop"] = noop / total;
    state.counters["plain_bars_per_s"] = allBars / plain;
    state.counters["plain_fn_bars_per_s"] = allBars / plainFn;
    // The scan's script time (its latch left out, as the plain loops have none).
    state.counters["plain_ratio"] = (total - latch) / plain;
    state.counters["plain_fn_ratio"] = (total - latch) / plainFn;
    if (plainSelected != selected || plainFnSelected != selected)
        state.SkipWithError("the plain loops selected other data sets than the scan");
    state.counters["latch_s"] = latch / n;
    state.counters["run_fixed_s"] = fixed / n;
    state.counters["script_s"] = (total - latch - fixed) / n;
    state.counters["selected"] = selected / n;
    for (GraphOHLCvsDSet* set : pool)
        set->Release();
}
BENCHMARK(BM_Scan)->Args({500, 5000})->Args({5000, 5000})->Unit(benchmark::kSecond)->Iterations(1);

}   // namespace ScriptBench_ns

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PyImport_AppendInittab("BenchNoop", ScriptBench_ns::initNoop);
    return Bench_RunAll(argc, argv);
}
