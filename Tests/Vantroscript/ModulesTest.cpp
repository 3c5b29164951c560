/*
 * Runs small Python scripts against the harness's stack and compares the text that comes back: the
 * printed form of a value, or the exception's type and message. Cases that need just a script and
 * its answer are rows in two tables, both fed through one parameterised test. The fixture tests
 * after them also prepare the C++ objects before a script or read them afterwards, for effects
 * that the answer alone does not show. Within such a test the state carries over from one Eval to
 * the next, so the order of the calls matters.
 */
#include "ScriptTestSupport.h"

namespace ModulesTest {

using ScriptFixture::Case;
using ScriptFixture::ScriptCase;
using ScriptFixture::ScriptTest;

// Runs once per row of the suites below. A row holds name, setup, expression and expected text,
// and a final true makes it a scan run. In DeclareKeepsThenOverwrites the first call stores 5, the
// second offers 7 but still answers 5, and the third passes 1 as well and gets 7, hence (5, 5, 7).
TEST_P(ScriptCase, Answers)
{
    const Case& c = GetParam();
    EXPECT_EQ(Eval(c.setup, c.expr, c.scan), c.expected);
}

// QzRoot on the current stack; the harness marks its stack as one of price bars.
INSTANTIATE_TEST_SUITE_P(
    Root, ScriptCase,
    ::testing::Values(
        Case{"StackExistsAnyCase", "", "QzRoot.StackExists('THIS')", "'exists'"},
        Case{"StackExistsOtherCategory", "", "QzRoot.StackExists('that')", "ValueError: QzRoot_StackExists() Unknown category"},
        Case{"StackType", "", "QzRoot.StackType('this')", "'OHLC'"},
        Case{"StackOpenSameHandle", "", "QzRoot.StackOpen('this') == h and h != 0", "True"},
        Case{"StackOpenInScan", "", "QzRoot.StackOpen('this')",
             "ValueError: QzRoot_StackOpen() operation only valid for EAdvisor environment", true},
        Case{"ScannerOpenInChartRun", "", "QzRoot.CScannerOpen(42)",
             "ValueError: QzRoot_ScannerExists() operation only valid for scanning environment"},
        Case{"ScannerExistsUnknown", "", "QzRoot.CScannerExists('x')", "ValueError: QzRoot_ScannerExists() Unknown scanner", true},
        Case{"ScannerTypeInScan", "", "QzRoot.CScannerType('This')", "'OHLC'", true},
        Case{"CategoryArgumentMissing", "", "QzRoot.StackExists()",
             "TypeError: QzRoot_StackExists() takes exactly 1 argument (0 given)"},
        Case{"DeclareKeepsThenOverwrites", "a = QzRoot.Declvar_i('n', 5)\nb = QzRoot.Declvar_i('n', 7)\nc = QzRoot.Declvar_i('n', 7, 1)",
             "(a, b, c)", "(5, 5, 7)"},
        Case{"GetvarNeedsItsSecondArgument", "QzRoot.Declvar_i('n', 5)", "QzRoot.Getvar_i('n')",
             "ValueError: QzRoot_Getvar_i() Invalid arguments"},
        Case{"GetvarWithAnyNumber", "QzRoot.Declvar_i('n', 5)", "QzRoot.Getvar_i('n', 99)", "5"},
        Case{"SetvarUndeclaredDouble", "", "QzRoot.Setvar_d('zz', 1.5)", "ValueError: QzRoot_Setvar_d() Tickmoor exception"},
        Case{"IntAndDoubleShareAName", "QzRoot.Declvar_i('v', 1)\nQzRoot.Declvar_d('v', 2.5)",
             "(QzRoot.Getvar_i('v', 0), QzRoot.Getvar_d('v', 0.0))", "(1, 2.5)"},
        Case{"Instance", "", "QzRoot.Instance()", "0"}),
    ScriptFixture::CaseName);

// QzStack and QzScanner: the same members on both, with their own names in the texts.
INSTANTIATE_TEST_SUITE_P(
    StackScanner, ScriptCase,
    ::testing::Values(
        Case{"SummaryOhlcAlias", "", "QzStack.ChartSummary(h, 'ohlc')", "'exists'"},
        Case{"SummaryNameIsExact", "", "QzStack.ChartSummary(h, 'ohlcv')", "'nochart'"},
        Case{"SummaryKeepsParseError", "", "QzStack.ChartSummary(h)",
             "TypeError: QzStack_ChartSummary() takes exactly 2 arguments (1 given)"},
        Case{"TypeReportsOhlc", "", "QzStack.ChartType(h, 'OHLC')", "'OHLC'"},
        Case{"TypeOfMissingChart", "", "QzScanner.ChartType(h, 'RSI')", "'nochart'", true},
        Case{"PrerequisitesByKeywords", "", "(QzStack.Prerequisites(hStack=h, Chart='RSI'), QzStack.Prerequisites(h, 'RSI'))",
             "('created', 'exists')"},
        Case{"PrerequisitesScannerKeywords", "", "QzScanner.Prerequisites(hCScanner=h, Chart='OHLC')", "'exists'", true},
        Case{"PrerequisitesNothingBuilt", "", "QzStack.Prerequisites(h)", "ValueError: QzStack_Prerequisites() Unknown chart"},
        Case{"PrerequisitesBadArguments", "", "QzStack.Prerequisites('x')",
             "ValueError: QzStack_Prerequisites() Invalid arguments"},
        Case{"ChartOpenTupleOnly", "", "QzStack.ChartOpen(hStack=h, sChartName='OHLC')",
             "ValueError: QzStack_ChartOpen() Invalid parameter list"},
        Case{"ChartOpenGivesChartHandle", "", "QzStack.ChartOpen(h, 'OHLC') == hp", "True"},
        Case{"ChartOpenUnknown", "", "QzScanner.ChartOpen(h, 'RSI')", "ValueError: QzScanner_ChartOpen() Unknown chart", true},
        Case{"ChartCreateTwice", "QzStack.ChartCreate(h, 'RSI')", "QzStack.ChartCreate(h, 'RSI')",
             "ValueError: QzStack_ChartCreate() Unknown chart"},
        Case{"DateNowWithoutMicroseconds", "import datetime\nd = QzStack.DATE(h)",
             "(type(d) is datetime.datetime, d.microsecond, abs((datetime.datetime.now() - d).total_seconds()) < 5)",
             "(True, 0, True)"},
        Case{"PeriodUnitsName", "", "QzStack.PeriodUnits(h)", "'Day'"},
        Case{"StockCodeEnvironment", "", "QzStack.Getenvar_s(h, 'stockcode') == QzStack.StockCode(h)", "True"},
        Case{"ScannerHasNoStockCodeVariable", "", "QzScanner.Getenvar_s(h, 'StockCode')",
             "ValueError: QzScanner_Getenvar_s() Unknown environment variable", true},
        Case{"PUnitsBothWays", "", "(QzStack.Getenvar_i(h, 'PUNITS'), QzScanner.Getenvar_s(h, 'punits'))", "(5, 'Day')"},
        Case{"LookBackInScanner", "", "(QzScanner.Getenvar_i(h, 'lbperiods'), QzScanner.LBPeriods(h))", "(6, 6)", true},
        Case{"LookBackNotInStack", "", "QzStack.Getenvar_i(h, 'LBPeriods')",
             "ValueError: QzStack_Getenvar_i() Unknown environment variable"},
        Case{"SetenvarIntStoresNothing", "", "(QzScanner.Setenvar_i(h, 'LBPeriods', 20), QzScanner.LBPeriods(h))", "(6, 6)", true},
        Case{"SetenvarUnknown", "", "QzScanner.Setenvar_s(h, 'Colour', 'x')",
             "ValueError: QzScanner_Setenvar_s() Unknown environment variable", true},
        Case{"StepFindsAndRunsOff", "QzStack.Rewind(h)", "(QzStack.Step(h, 5, 1), QzStack.Step(h, 5, 100))", "(1, 0)"},
        Case{"ShadeTypeOutOfRange", "", "QzStack.CA_Update(h, 5, 0, 6, 1)", "ValueError: QzStack_CA_Update() Invalid shade bar type"},
        Case{"GetvarDouble", "QzStack.Declvar_d(h, 'x', 2.5)", "QzStack.Getvar_d(h, 'x')", "2.5"},
        Case{"GetvarDoubleOfIntName", "QzStack.Declvar_i(h, 'k', 2)", "QzScanner.Getvar_d(h, 'k')",
             "ValueError: QzScanner_Getvar_d() Tickmoor exception"},
        Case{"DeclvarOverwriteOnStack", "QzScanner.Declvar_i(h, 'n', 5)", "(QzScanner.Declvar_i(h, 'n', 7), QzStack.Declvar_i(h, 'n', 7, 1))",
             "(5, 7)", true}),
    ScriptFixture::CaseName);

// The script sees only a general message under the called function's name; the variable at fault
// is named in the report to the host.
TEST_F(ScriptTest, UndeclaredVariableIsReportedUnderTheFunctionsName)
{
    EXPECT_EQ(Eval("", "QzStack.Getvar_d(h, 'k')"), "ValueError: QzStack_Getvar_d() Tickmoor exception");
    // ASSERT, because the next line indexes the first report.
    ASSERT_EQ(lastReports.size(), 1u);
    EXPECT_EQ(lastReports[0].GetMessage(), "Double variable [k] has not been declared");
    // A failed read must not declare the variable as a side effect.
    EXPECT_TRUE(Stack().GetVarsDouble().empty());
}

// Also covers the limits of shade type and mask, and clearing in a later run what an earlier one
// stored.
TEST_F(ScriptTest, CaUpdateStoresTheLowEightBitsOnTheCursorItem)
{
    // The cursor has to be placed first: after Rewind, a step of 2 leaves it on the item that
    // DayShade reads as index 1. The first 5 is the period unit Day, the second the shade type.
    EXPECT_EQ(Eval("QzStack.Rewind(h)\nQzStack.Step(h, 5, 2)", "QzStack.CA_Update(h, 5, 0, 5, 300)"), "0");
    EXPECT_EQ(cta->DayShade(1, 5), 44);   // 300 - 256
    // Type 5 was accepted above, so 6 shows where the range ends.
    EXPECT_EQ(Eval("", "QzStack.CA_Update(h, 5, 0, 6, 1)"), "ValueError: QzStack_CA_Update() Invalid shade bar type");
    // A refused argument raises an error in the script but sends no report, unlike the undeclared
    // variable in the test above.
    EXPECT_TRUE(lastReports.empty());
    EXPECT_EQ(Eval("", "(QzScanner.CA_MaskShadeBars(h, 0, 0x1FF), QzStack.EA_ClearShadeBar(h, 0))", true), "(0, 0)");
    // The value was 44 before, so zero here can only come from the clearing.
    EXPECT_EQ(cta->DayShade(1, 5), 0);
    // 0x1FF has nine bits set; the six low ones remain, 0x3F, one for each type from 0 to 5.
    EXPECT_EQ(cta->masks[3], 0x3Fu);
}

// Follows one chart through hidden, enabled and opened. Each step depends on the one before, and
// the flags are read from the C++ object once the run is over, so they must outlast it.
TEST_F(ScriptTest, HiddenChartIsEnabledByPrerequisitesAndMarkedByChartOpen)
{
    price->ObjectEoD(0);
    EXPECT_EQ(Eval("", "(QzStack.ChartSummary(h, 'OHLC'), QzStack.ChartType(h, 'OHLC'))"), "('disabledChart', 'disabledChart')");
    // The answer is 'enabled' here, where a chart that was never hidden gives 'exists' and a newly
    // built one 'created'.
    EXPECT_EQ(Eval("", "QzStack.Prerequisites(h, 'OHLC')"), "'enabled'");
    // Masking and then comparing with the same constant requires all of its bits, and ignores
    // other flags that may be set.
    EXPECT_EQ(price->GetFlags() & EALock_Enabled, EALock_Enabled);
    EXPECT_EQ(Eval("", "QzStack.ChartOpen(h, 'OHLC') == hp"), "True");
    EXPECT_EQ(price->GetFlags() & EALock_Opened, EALock_Opened);
}

// Sets fields on the C++ side and reads them through a script, then does the reverse for the two
// texts.
TEST_F(ScriptTest, StackFieldsTheViewsKeep)
{
    // The harness's stack otherwise answers 'Day', so 'Unknown' shows that the change was seen.
    Stack().SwapPeriodUnits(0);
    // Counted in days from 1899-12-30: 45292 is the date and .5 is noon. Python leaves zero
    // seconds out of the printed datetime, so the expected text ends at the minutes.
    Stack().r_OperativeDate() = 45292.5;   // 2024-01-01 12:00
    Stack().r_Instance() = 1;
    EXPECT_EQ(Eval("", "(QzStack.PeriodUnits(h), QzRoot.Instance())"), "('Unknown', 1)");
    EXPECT_EQ(Eval("", "QzScanner.DATE(h)", true), "datetime.datetime(2024, 1, 1, 12, 0)");
    // The two names differ in their capitals on purpose, as variable names are matched without
    // regard to case. Both calls answer 0, so only the fields read below prove that the texts were
    // stored.
    EXPECT_EQ(Eval("", "(QzScanner.Setenvar_s(h, 'Comments', 'c'), QzScanner.Setenvar_s(h, 'description', 'd'))", true),
              "(0, 0)");
    EXPECT_EQ(Stack().r_Comments(), "c");
    EXPECT_EQ(Stack().r_Description(), "d");
}

// Needs two runs on the same stack, as the value set in the first must still be there after the
// second.
TEST_F(ScriptTest, SelectionIsKeptIntoTheNextDataSet)
{
    Stack().r_Kind() = 2;
    const std::string select = Prologue(true) + "QzScanner.ES_Selected(h, 1)\n";
    ASSERT_EQ(ExpertAdvisor_RunScan(&Stack(), select.c_str()), 1);
    // Runs the prologue alone, without a call to ES_Selected, so the 1 read below can only be left
    // from the first run.
    ASSERT_EQ(ExpertAdvisor_RunScan(&Stack(), Prologue(true).c_str()), 1);
    EXPECT_EQ(Stack().GetSelectedShade(), 1);
}

}   // namespace ModulesTest
