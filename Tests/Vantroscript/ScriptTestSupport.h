#pragma once
// Fixtures of the script bridge tests: a headless chart stack (GraphHarness) with a
// price chart "OHLCv" over ten known daily bars, a stand-in for the advisor result
// series "CTA", and Eval(), which runs a script and hands back repr() of one
// expression (or "ExceptionType: text" when it raised).
//
// Eval keeps its answer in the builtins module, which outlives a run's namespace, and
// reads it back with the GIL; every other effect is read from the stack.
// Python first: its headers use names that Qt defines as macros (slots).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "Vantroscript.h"

#include "Controls/ChartCtrl.h"
#include "DovrauiDate.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorFixture.h"
#include "Vantroplot/PriceChartFixture.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ScriptFixture {

// The advisor result series as the scripts use it: one record per bar with six shade
// bytes, picked by unit and offset from the analysis cursor; modelled trades in a list.
class FakeCTA : public GraphDSeries, public GraphEAShadeBars, public GraphEAModelTrades
{
public:
    struct Item : GraphDSet
    {
        double close = 0.0;
        std::array<signed char, 6> shade{};
    };
    struct Trade
    {
        unsigned handle;
        QString state, text1, text2;
        double price, quantity;
    };

    FakeCTA() : GraphDSeries(QStringLiteral("CTA"), 1, 1, 0) {}

    void AppendOHLCvs(DATE date, char16_t unit, double, double, double, double close, double, double, int) override
    {
        auto* item = new Item();
        item->date = date;
        item->unit = static_cast<signed char>(GraphDSeries_UnitCode(unit));
        item->close = close;
        AppendItem(item);
    }
    int EA_SetShadeBar(int unit, int offset, unsigned type, int value) override
    {
        ++sets;
        if (uiBusy)
            ++overlaps;
        checkType("GraphDSeriesCTA::EA_SetShadeBar", type);
        if (auto* item = static_cast<Item*>(CA_SelectDSet(unit, offset)))
            item->shade[type] = static_cast<signed char>(value & 0xFF);
        return 0;
    }
    int EA_GetShadeBar(int unit, int offset, unsigned type) override
    {
        checkType("GraphDSeriesCTA::EA_GetShadeBar", type);
        auto* item = static_cast<Item*>(CA_SelectDSet(unit, offset));
        return item ? item->shade[type] : 0;
    }
    int EA_ClearShadeBar(int unit) override
    {
        for (GraphDSet* d : GetGraphDSet())
            if (unit == 0 || d->unit == unit)
                static_cast<Item*>(d)->shade.fill(0);
        return 0;
    }
    unsigned CA_MaskShadeBars(int unit, unsigned mask) override
    {
        for (int u = 1; u <= 5; ++u)
            if (unit == 0 || unit == u)
                masks[u] = (masks[u] & 0x3E00) | (mask & 0x3F);
        return 0;
    }
    unsigned EA_AttachModelBuy(int unit, const QString& t1, const QString& t2, double amount) override
    {
        auto* item = static_cast<Item*>(CA_SelectDSet(unit, 0));
        if (!item)
            return 0;
        trades.push_back({++m_next, QStringLiteral("BO"), t1, t2, item->close,
                          item->close >= 0.001 ? amount / item->close : 0.0});
        return m_next;
    }
    unsigned EA_ModelTradeSell(int unit, const QString& t1, const QString& t2, unsigned trade) override
    {
        auto* item = static_cast<Item*>(CA_SelectDSet(unit, 0));
        if (!item)
            return 0;
        double quantity = 0.0;
        for (Trade& t : trades)
            if (t.state == QLatin1String("BO") && (trade == 0 || t.handle == trade)) {
                t.state = QStringLiteral("BC");
                quantity += t.quantity;
            }
        if (quantity == 0.0)
            return 0;
        trades.push_back({++m_next, QStringLiteral("SC"), t1, t2, item->close, quantity});
        return m_next;
    }
    int EA_RemoveModelTrade(unsigned trade) override
    {
        if (trade == 0) {
            const int n = int(trades.size());
            trades.clear();
            return n;
        }
        for (auto it = trades.begin(); it != trades.end(); ++it)
            if (it->handle == trade) {
                trades.erase(it);
                return 1;
            }
        return 0;
    }

    // The shade byte of `type` on the n-th day item (0 first).
    int DayShade(int n, int type) const
    {
        const Item* item = UnitItems<Item>(5).At(n);
        return item ? item->shade[size_t(type)] : -999;
    }

    std::map<int, unsigned> masks;
    std::vector<Trade> trades;
    // EA_SetShadeBar calls, and those made while a test marked its own thread busy.
    std::atomic<bool> uiBusy{false};
    std::atomic<int> sets{0}, overlaps{0};

private:
    static void checkType(const char* module, unsigned type)
    {
        if (type > 5)
            Qelpevent::MakeEvent(1).Module_(QString::fromLatin1(module))
                .Message("Shade bar type (%i) out of range (0 to %i)", int(type), 6).Throw(true);
    }
    unsigned m_next = 100;
};

// Ten weekdays from Monday 2024-01-01: open = close - 0.5, close 10, 11, ... 19.
inline std::vector<SHarnessBar> TenBars()
{
    std::vector<SHarnessBar> bars;
    DATE date = 45292.0;   // 2024-01-01, a Monday
    for (int i = 0; i < 10; ++i) {
        while (GraphDSeries_IsWeekendOrInvalid(date))
            date += 1.0;
        const double close = 10.0 + i;
        bars.push_back({date, close - 0.5, close + 1.0, close - 1.0, close, 1000.0 + i, 0.0});
        date += 1.0;
    }
    return bars;
}

class ScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearQelpevent();
        ExpertAdvisor_SetTimeLimit(30000);
        view = std::make_unique<GraphHarness>(800, 600);
        view->LatchBars(GraphHarness::MakeBars(TenBars()));
        // The stand-in result series is attached before the chart's own is asked for.
        ChartCtrl* chart = PriceChart_Make(*view, view->ChartList(), QStringLiteral("OHLCv"), view->HostWindow());
        cta = new FakeCTA();
        chart->GetGraphForm()->AttachDSeries(cta, QStringLiteral("Period"), QStringLiteral("Price"));
        cta->Release();
        price = view->AddChart(chart);
        priceSeries = price->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
        Stack().SwapPeriodUnits(5);
        view->SetFactory([](const QString& name) -> ChartCtrl* {
            // An indicator chart: no advisor result series.
            if (name == QLatin1String("RSI"))
                return IndicatorFixture_MakeChart(*IndicatorCatalog_Find(name));
            return nullptr;
        });
    }
    void TearDown() override { view.reset(); }

    GraphCStack& Stack() { return view->Stack(); }

    // Imports the modules and opens the stack handle h (the scanner's in a scan run).
    std::string Prologue(bool scan) const
    {
        return std::string("import QzRoot, QzStack, QzScanner, QzChart, QzDraw, QzSeries, QzModel\n") +
               (scan ? "h = QzRoot.CScannerOpen('this')\n" : "h = QzRoot.StackOpen('this')\n") +
               "hp = " + std::to_string(price->GetHandle()) + "\nhs = " + std::to_string(priceSeries->GetHandle()) +
               "\nhc = " + std::to_string(cta->GetHandle()) + "\n";
    }

    // Runs `setup` and then evaluates `expr`; repr() of the value, or
    // "Type: text" of what it raised.
    std::string Eval(const std::string& setup, const std::string& expr, bool scan = false)
    {
        Stack().r_Kind() = scan ? 2 : 3;
        const std::string script = Prologue(scan) + setup +
                                   "\nimport builtins\ntry:\n    builtins._qz_out = repr(" + expr +
                                   ")\nexcept BaseException as e:\n    builtins._qz_out = type(e).__name__ + ': ' + str(e)\n";
        QelpeventCapture reports;
        lastRun = ExpertAdvisor_RunScript(&Stack(), script.c_str());
        lastReports = reports.Events();
        return lastRun ? Out() : std::string("<run failed>");
    }

    static std::string Out()
    {
        PyGILState_STATE gil = PyGILState_Ensure();
        std::string out = "<none>";
        PyObject* builtins = PyImport_AddModule("builtins");   // borrowed
        if (PyObject* value = builtins ? PyObject_GetAttrString(builtins, "_qz_out") : nullptr) {
            if (const char* utf8 = PyUnicode_AsUTF8(value))
                out = utf8;
            Py_DECREF(value);
            PyObject_DelAttrString(builtins, "_qz_out");
        }
        PyErr_Clear();
        PyGILState_Release(gil);
        return out;
    }

    std::unique_ptr<GraphHarness> view;
    ChartCtrl* price = nullptr;
    GraphDSeries* priceSeries = nullptr;
    FakeCTA* cta = nullptr;
    int lastRun = -1;
    std::vector<Qelpevent> lastReports;
};

// One row of a table of script cases.
struct Case
{
    const char* name;
    const char* setup;
    const char* expr;
    const char* expected;
    bool scan = false;
};

inline std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// A table of Case rows: each file instantiates it with its own rows.
class ScriptCase : public ScriptTest, public ::testing::WithParamInterface<Case>
{
};

}   // namespace ScriptFixture
