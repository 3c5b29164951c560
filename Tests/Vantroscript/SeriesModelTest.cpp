#include "ScriptTestSupport.h"

namespace SeriesModelTest {

using ScriptFixture::Case;
using ScriptFixture::ScriptCase;
using ScriptFixture::ScriptTest;

// The cursor on the third day (close 12.0; the closes are 10, 11, ... by day).
constexpr const char* kThirdDay = "QzStack.Rewind(h)\nQzStack.Step(h, 5, 3)";

// Offsets count back from the cursor's bar. From day three, offset 2 is day one, whose open is 10
// - 0.5 = 9.5, and offset 3 falls before the first bar and gives None. An absent value is expected
// as None, while a negative offset raises ValueError.
INSTANTIATE_TEST_SUITE_P(
    Series, ScriptCase,
    ::testing::Values(
        Case{"ValueAtCursor", kThirdDay, "QzSeries.GetValue_d(hs, 'Close', 5, 0)", "12.0"},
        Case{"ValueOneBack", kThirdDay, "QzSeries.GetValue_d(hs, 'close', 5, 1)", "11.0"},
        Case{"ValueBeforeTheFirstItem", kThirdDay, "QzSeries.GetValue_d(hs, 'Close', 5, 3)", "None"},
        Case{"NegativeOffset", kThirdDay, "QzSeries.GetValue_d(hs, 'Close', 5, -1)",
             "ValueError: QzSeries_GetValue_d() Only backwards offsets allowed"},
        Case{"UnitZeroIsTheSeriesUnit", kThirdDay, "QzSeries.GetValue_d(hs, 'Open', 0, 2)", "9.5"},
        Case{"UnknownValueName", kThirdDay, "QzSeries.GetValue_d(hs, 'Nothing', 5, 0)", "None"},
        Case{"NoIntegerValues", kThirdDay, "QzSeries.GetValue_i(hs, 'Close', 5, 0)", "None"},
        Case{"NegativeOffsetInt", kThirdDay, "QzSeries.GetValue_i(hs, 'Close', 5, -2)",
             "ValueError: QzSeries_GetValue_i() Only backwards offsets allowed"},
        Case{"UnknownSetting", "", "QzSeries.SetConfig_i(hs, 'Colour', 1)", "-2147483648.0"},
        Case{"ExistsChartOnly", "", "QzSeries.Exists('OHLCv')", "'noDSeries'"},
        Case{"ExistsNoChart", "", "QzSeries.Exists(Chart='OHLC')", "'nochart'"},
        Case{"ExistsWithoutItem", "", "QzSeries.Exists('OHLCv', 'Price')", "'invalidItem'"},
        Case{"ExistsWithItem", "", "QzSeries.Exists(Chart='OHLCv', DSeries='Price', Item='date')", "'Exists'"},
        Case{"PUnitsVariable", "", "QzSeries.Getenvar_s(hs, 'punits')", "'Unknown'"},
        Case{"NoIntegerVariables", "", "QzSeries.Getenvar_i(hs, 'PUnits')",
             "ValueError: QzSeries_Getenvar_i() Unknown environment variable"},
        Case{"SetIntegerVariable", "", "QzSeries.Setenvar_i(hs, 'PUnits', 1)",
             "ValueError: QzSeries_Setenvar_i() Unknown environment variable"},
        Case{"NotAnAdvisorSeries", "", "QzSeries.EA_GetShadeBar(hs, 5, 0, 0)",
             "ValueError: QzSeries_EA_GetShadeBar() Invalid CTA series object"},
        Case{"ShadeBarBadArguments", "", "QzSeries.EA_ClearShadeBar(hc)",
             "ValueError: QzSeries_EA_ClearShadeBar() Invalid parameter list"},
        Case{"ChartWithoutCTA", "r = QzStack.ChartCreate(h, 'RSI')", "QzModel.PerformBuy(r, 5, 'a', 'b', 10.0)",
             "ValueError: QzModel_PerformBuy() Missing CTA object"},
        Case{"ParamUnknownOnPriceSeries", "", "QzSeries.GetParam_i(hs, 'x')", "0"}),
    ScriptFixture::CaseName);

TEST_F(ScriptTest, SeriesFunctionsNeedingTheRunRefuseOutside)
{
    // GetParam_i resolves through the running stack: kept past the run, it has none.
    ASSERT_EQ(Eval("import builtins\nbuiltins._qz_keep = QzSeries.GetParam_i", "1"), "1");
    // The run is over and this thread calls Python itself, so it must hold the GIL until the
    // release at the end.
    PyGILState_STATE gil = PyGILState_Ensure();
    // A borrowed reference, so it is not released below; fn and text are owned.
    PyObject* builtins = PyImport_AddModule("builtins");
    PyObject* fn = PyObject_GetAttrString(builtins, "_qz_keep");
    PyObject* result = PyObject_CallFunction(fn, "is", priceSeries->GetHandle(), "x");
    EXPECT_EQ(result, nullptr);
    PyObject *type, *value, *tb;
    // Takes the pending exception over and clears it, so the calls below run with no error set.
    // The three references now belong to the test, and any may be null, hence Py_XDECREF.
    PyErr_Fetch(&type, &value, &tb);
    PyObject* text = PyObject_Str(value);
    // The UTF-8 buffer belongs to text, so it is compared before text is released.
    EXPECT_STREQ(PyUnicode_AsUTF8(text), "Null Tickmoor pointer");
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    Py_DECREF(fn);
    // Builtins outlives the run, so the kept function would otherwise stay visible to later
    // scripts in this process.
    PyObject_DelAttrString(builtins, "_qz_keep");
    PyGILState_Release(gil);
}

TEST_F(ScriptTest, SignalSwitchAnswersTheNewState)
{
    auto* sig = new GraphDSeries(QStringLiteral("Sig"), 1, 1, 1);
    price->GetGraphForm()->AttachDSeries(sig, QStringLiteral("Period"), QStringLiteral("Price"));
    // Drops the creator's reference; the form's attachment keeps sig alive for the checks below.
    sig->Release();
    const std::string hsig = "hsig = " + std::to_string(sig->GetHandle());
    // The mixed spellings show that setting names match whatever their case. The answer is a
    // float, as with the -2147483648.0 for an unknown setting.
    EXPECT_EQ(Eval(hsig, "(QzSeries.SetConfig_i(hsig, 'SignalBUY', 1), QzSeries.SetConfig_i(hsig, 'signalsell', 0))"),
              "(1.0, 0.0)");
    EXPECT_EQ(sig->GetBuySignals(), 1);
    EXPECT_EQ(sig->GetSellSignals(), 0);
}

TEST_F(ScriptTest, SeriesSummaryAndShadeBarsOfTheAdvisorSeries)
{
    EXPECT_EQ(Eval("", "QzSeries.Setenvar_s(hs, 'SUMMARY', 'trend up')"), "0");
    EXPECT_EQ(priceSeries->r_Summary(), "trend up");
    // The fourth argument is read and not used: slot type 0 is set. The offset goes to
    // the series as given: one after the cursor's third day is the fourth.
    EXPECT_EQ(Eval(std::string(kThirdDay) + "\nQzSeries.EA_SetShadeBar(hc, 5, 1, 3, 7)",
                   "(QzSeries.EA_GetShadeBar(hc, 5, 1, 4), QzSeries.EA_GetShadeBar(hc, 0, 0, 0))"),
              "(7, 0)");
    // DayShade counts days from 0, so the cursor's third day plus offset 1 is index 3.
    EXPECT_EQ(cta->DayShade(3, 0), 7);
    EXPECT_EQ(cta->DayShade(3, 3), 0);
    EXPECT_EQ(Eval("", "QzSeries.EA_ClearShadeBar(hc, 5)"), "0");
    EXPECT_EQ(cta->DayShade(3, 0), 0);
}

TEST_F(ScriptTest, ModelledTradesOnTheAdvisorSeries)
{
    EXPECT_EQ(Eval(std::string(kThirdDay) + "\nb1 = QzModel.PerformBuy(hp, 5, 'buy', 'one', 1200.0)\n"
                                            "b2 = QzModel.PerformBuy(hp, 5, 'buy', 'two', 600.0)",
                   "(b1, b2, QzModel.PerformSell(hp, 5, 'sell', 'all', 0))"),
              "(101, 102, 103)");
    // Fatal on a mismatch, because the lines below index into the list.
    ASSERT_EQ(cta->trades.size(), 3u);
    EXPECT_EQ(cta->trades[0].state, "BC");
    EXPECT_DOUBLE_EQ(cta->trades[0].quantity, 100.0);   // 1200 / 12.0
    EXPECT_EQ(cta->trades[2].state, "SC");
    EXPECT_DOUBLE_EQ(cta->trades[2].quantity, 150.0);   // 100 + 600 / 12.0
    EXPECT_EQ(cta->trades[2].text1, "sell");
    // Both buys are already "BC", so the second sale finds no quantity, answers 0 and adds no
    // record. Cleanup with trade 0 therefore removes three records: two buys and one sale.
    EXPECT_EQ(Eval("", "(QzModel.PerformSell(hp, 5, 'again', '', 0), QzModel.Cleanup(hp, 0))"), "(0, 3)");
    EXPECT_TRUE(cta->trades.empty());
}

}   // namespace SeriesModelTest
