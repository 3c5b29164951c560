/*
 * Passes handles that are zero, unknown, destroyed, of the wrong kind or of another stack to the
 * script functions and checks that each is refused with the function's own message. RefusedHandle
 * makes the bad handle in C++, runs one call with it and compares the state before and after.
 * AcceptedHandle has a handle accepted first and then passes it as another kind. The HandleIndex
 * tests cover a handle that goes stale in the middle of a run and two handles that share a slot,
 * so an accepted handle must be checked again at each use.
 */
#include "ScriptTestSupport.h"

#include <QTimer>

namespace HandleTest {

using ScriptFixture::ScriptTest;

// Which bad handle a row passes as `bad`.
enum class Bad { Zero, Unknown, DestroyedChart, DestroyedSeries, ChartOfOtherStack, SeriesOfOtherStack,
                 // Names with "For" tell which kind of handle is given and where. The rows reuse
                 // them freely: ChartGivenAsSeries passes ChartForStack, because what counts is
                 // the kind of the handle itself.
                 OtherStack, SeriesForChart, ChartForStack, StackForSeries, EarlierRunDroppedChart };

// One row: the bad handle to make, the call that uses it and the exact exception text. The name
// becomes part of the test's name, so it must be unique in the table and hold only letters, digits
// and underscores.
struct HandleCase
{
    const char* name;
    Bad bad;
    const char* call;        // uses `bad`
    const char* expected;
};

// Adds a second harness with a stack and chart of its own, so that handles which are alive, but
// belong elsewhere, can be tried as well.
class RefusedHandle : public ScriptTest, public ::testing::WithParamInterface<HandleCase>
{
protected:
    // Returns the handle for a row, first building and destroying objects where the row needs it.
    // It can therefore change the stack and even run a script, so it has to be called before the
    // state to compare is recorded.
    int BadHandle(Bad bad)
    {
        switch (bad) {
        case Bad::Zero: return 0;
        case Bad::Unknown: return 0x3FFFFFF0;
        case Bad::DestroyedChart:
        case Bad::DestroyedSeries: {
            ChartCtrl* chart = PriceChart_Add(*view, QStringLiteral("Gone"));
            // The handle must be read before the drop, because the chart and its series cannot be
            // used after it.
            const int handle = bad == Bad::DestroyedChart
                                   ? chart->GetHandle()
                                   : chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price"))->GetHandle();
            DovraField none;
            Stack().DropChartCtrl(chart, none);
            return handle;
        }
        // This chart is alive for the whole test; the handle is bad only because it belongs to the
        // other harness's stack.
        case Bad::ChartOfOtherStack: return other->Stack().GetHeadChartCtrl()->GetHandle();
        case Bad::SeriesOfOtherStack:
            return other->Stack().GetHeadChartCtrl()->GetGraphForm()->SelectDSeries(QStringLiteral("Price"))->GetHandle();
        case Bad::OtherStack: return other->Stack().GetHandle();
        // The next three are live handles of the test's own stack, and only their kind is wrong
        // for the calls that get them.
        case Bad::SeriesForChart: return priceSeries->GetHandle();
        case Bad::ChartForStack: return price->GetHandle();
        case Bad::StackForSeries: return Stack().GetHandle();
        // Here a script run hands the handle out before the chart is dropped, so a later run must
        // not accept it on the strength of the earlier one.
        case Bad::EarlierRunDroppedChart: {
            const std::string issued = Eval("", "QzStack.ChartCreate(h, 'RSI')");
            ChartCtrl* rsi = Stack().FindChartCtrl(QStringLiteral("RSI"));
            // The ASSERT macros return without a value and cannot be used in a function that
            // returns int, hence a check that records the failure followed by a plain return.
            EXPECT_NE(rsi, nullptr);
            if (!rsi)
                return 0;
            const int handle = rsi->GetHandle();
            // Confirms that the number the script saw is the handle about to go stale; otherwise
            // the row would test some other value.
            EXPECT_EQ(issued, std::to_string(handle));
            DovraField none;
            Stack().DropChartCtrl(rsi, none);
            return handle;
        }
        }
        // Each enumerator returns inside the switch, so this line only serves a value outside the
        // enum.
        return 0;
    }

    void SetUp() override
    {
        // The base must come first here and last in TearDown, so that the second harness lives
        // entirely within the fixture's own set-up.
        ScriptTest::SetUp();
        other = std::make_unique<GraphHarness>(400, 300);
        other->LatchBars(GraphHarness::MakeBars(ScriptFixture::TenBars()));
        PriceChart_Add(*other, QStringLiteral("OHLCv"));
    }
    void TearDown() override
    {
        other.reset();
        ScriptTest::TearDown();
    }

    // Owned by the test, and reset in TearDown before the base cleans up.
    std::unique_ptr<GraphHarness> other;
};

// The function's handle text, and nothing changed on the stack.
TEST_P(RefusedHandle, GivesTheHandleTextAndChangesNothing)
{
    const HandleCase& c = GetParam();
    // Comes before the snapshots because making the handle may itself drop a chart or run a
    // script, and those changes must not count as done by the refused call.
    const int bad = BadHandle(c.bad);
    // Plain auto makes a copy, so the later comparison is with the old contents and not with the
    // live map.
    const auto intsBefore = Stack().GetVarsInt();
    const int flagsBefore = price->GetFlags();
    // The handle is given to the script as the variable `bad`, which each row's call uses.
    EXPECT_EQ(Eval("bad = " + std::to_string(bad), c.call), c.expected);
    EXPECT_EQ(Stack().GetVarsInt(), intsBefore);
    EXPECT_EQ(price->GetFlags(), flagsBefore);
    // Catches a shade written in spite of the refusal, as the SeriesOfAnotherStack row would do
    // with its value 9; the next line does the same for the buy and sell rows.
    EXPECT_EQ(cta->DayShade(0, 0), 0);
    EXPECT_TRUE(cta->trades.empty());
    // The script's exception comes back as text and must not also be reported as an event.
    EXPECT_TRUE(lastReports.empty());
}

// The texts are compared whole, including differences between functions such as "Invalid handle",
// "Invalid Chart handle", "Invalid chart handle" and "Invalid scanner handle". A change of wording
// in one function breaks its rows here.
INSTANTIATE_TEST_SUITE_P(
    Handles, RefusedHandle,
    ::testing::Values(
        HandleCase{"StackZero", Bad::Zero, "QzStack.Declvar_i(bad, 'x', 1)", "ValueError: QzStack_Declvar_i() Invalid handle"},
        HandleCase{"StackUnknown", Bad::Unknown, "QzScanner.CA_Update(bad, 5, 0, 0, 1)",
                   "ValueError: QzScanner_CA_Update() Invalid handle"},
        HandleCase{"StackOfAnotherView", Bad::OtherStack, "QzStack.ChartOpen(bad, 'OHLC')",
                   "ValueError: QzStack_ChartOpen() Invalid handle"},
        HandleCase{"ChartGivenAsStack", Bad::ChartForStack, "QzScanner.Prerequisites(bad, 'OHLC')",
                   "ValueError: QzScanner_Prerequisites() Invalid scanner handle"},
        HandleCase{"ChartZero", Bad::Zero, "QzModel.PerformBuy(bad, 5, 'a', 'b', 100.0)",
                   "ValueError: QzModel_PerformBuy() Invalid Chart handle"},
        HandleCase{"ChartUnknown", Bad::Unknown, "QzModel.Cleanup(bad, 0)", "ValueError: QzModel_Cleanup() Invalid Chart handle"},
        HandleCase{"ChartDestroyed", Bad::DestroyedChart, "QzModel.PerformSell(bad, 5, 'a', 'b', 0)",
                   "ValueError: QzModel_PerformSell() Invalid Chart handle"},
        HandleCase{"SeriesGivenAsChart", Bad::SeriesForChart, "QzModel.Cleanup(bad, 0)",
                   "ValueError: QzModel_Cleanup() Invalid Chart handle"},
        HandleCase{"ChartOfAnotherStack", Bad::ChartOfOtherStack, "QzModel.Cleanup(bad, 0)",
                   "ValueError: QzModel_Cleanup() Invalid Chart handle"},
        HandleCase{"ChartDroppedAfterAnEarlierRun", Bad::EarlierRunDroppedChart, "QzModel.Cleanup(bad, 0)",
                   "ValueError: QzModel_Cleanup() Invalid Chart handle"},
        HandleCase{"SeriesZero", Bad::Zero, "QzSeries.GetParam_i(bad, 'Period')",
                   "ValueError: QzSeries_GetParam_i() Invalid handle"},
        HandleCase{"SeriesDestroyed", Bad::DestroyedSeries, "QzSeries.GetValue_d(bad, 'Close', 5, 0)",
                   "ValueError: QzSeries_GetValue_d() Invalid handle"},
        HandleCase{"SeriesOfAnotherStack", Bad::SeriesOfOtherStack, "QzSeries.EA_SetShadeBar(bad, 5, 0, 0, 9)",
                   "ValueError: QzSeries_EA_SetShadeBar() Invalid handle"},
        HandleCase{"StackGivenAsSeries", Bad::StackForSeries, "QzSeries.Setenvar_s(bad, 'Summary', 'x')",
                   "ValueError: QzSeries_Setenvar_s() Invalid handle"},
        HandleCase{"ChartGivenAsSeries", Bad::ChartForStack, "QzSeries.SetConfig_i(bad, 'SignalBUY', 1)",
                   "ValueError: QzSeries_SetConfig_i() Invalid handle"},
        HandleCase{"ChartExistsZero", Bad::Zero, "QzChart.DSeriesExists(bad, 'OHLC')",
                   "ValueError: QzChart_DSeriesExists() Invalid handle"},
        HandleCase{"ChartTypeOfSeriesHandle", Bad::SeriesForChart, "QzChart.DSeriesType(bad, 'OHLC')",
                   "ValueError: QzChart.DSeriesType() Invalid handle"},
        HandleCase{"ChartOpenOfAnotherStack", Bad::ChartOfOtherStack, "QzChart.DSeriesOpen(bad, 'OHLC')",
                   "ValueError: QzChart.DSeriesOpen() Invalid handle"},
        HandleCase{"ChartPrerequisitesDestroyed", Bad::DestroyedChart, "QzChart.Prerequisites(bad, 'MAMA')",
                   "ValueError: QzChart.Prerequisites() Invalid chart handle"},
        HandleCase{"ChartSetShadeBarStackHandle", Bad::StackForSeries, "QzChart.EA_SetShadeBar(bad, 5, 0, 0, 7)",
                   "ValueError: QzChart.EA_SetShadeBar() Invalid handle"},
        HandleCase{"ChartGetShadeBarDroppedAfterAnEarlierRun", Bad::EarlierRunDroppedChart,
                   "QzChart.EA_GetShadeBar(bad, 5, 0, 0)", "ValueError: QzChart_EA_GetShadeBar() Invalid handle"},
        HandleCase{"DrawAttachTagUnknown", Bad::Unknown, "QzDraw.AttachTag(bad, 5, 'a', 'b')",
                   "ValueError: QzDraw_AttachTags() Invalid Chart handle"},
        HandleCase{"DrawAttachTagSeriesHandle", Bad::SeriesForChart, "QzDraw.AttachTag(bad, 5, 'a', 'b')",
                   "ValueError: QzDraw_AttachTags() Invalid Chart handle"},
        HandleCase{"DrawRemoveTagsZero", Bad::Zero, "QzDraw.RemoveTags(bad)",
                   "ValueError: QzDraw_RemoveTags() Invalid Chart handle"}),
    [](const auto& info) { return std::string(info.param.name); });

// A handle accepted once in a run is still checked for its kind by every function.
using ScriptFixture::Case;

// Adds nothing to the fixture but the row type. It is a class of its own so that its table runs
// only the test below.
class AcceptedHandle : public ScriptTest, public ::testing::WithParamInterface<Case>
{
};

// The setup uses the handle correctly, and the expression then uses it in the same run, usually as
// another kind. A check that only remembered "this handle was accepted" would let that through.
TEST_P(AcceptedHandle, KeepsItsKind)
{
    const Case& c = GetParam();
    EXPECT_EQ(Eval(c.setup, c.expr, c.scan), c.expected);
    EXPECT_TRUE(lastReports.empty());
}

// The fifth field, where given, makes the row a scan run. In the last row three steps reach the
// bar with close 12, and offset 1 reads the bar before it, hence 11.0; the refused read in between
// must not disturb that.
INSTANTIATE_TEST_SUITE_P(
    AcceptedFirst, AcceptedHandle,
    ::testing::Values(
        Case{"SeriesThenAsChart", "QzSeries.GetValue_d(hs, 'Close', 5, 0)", "QzModel.Cleanup(hs, 0)",
             "ValueError: QzModel_Cleanup() Invalid Chart handle"},
        Case{"SeriesThenAsDrawChart", "QzSeries.GetValue_d(hs, 'Close', 5, 0)", "QzDraw.AttachTag(hs, 5, 'a', 'b')",
             "ValueError: QzDraw_AttachTags() Invalid Chart handle"},
        Case{"ChartThenAsSeries", "QzChart.DSeriesExists(hp, 'Price')", "QzSeries.GetValue_d(hp, 'Close', 5, 0)",
             "ValueError: QzSeries_GetValue_d() Invalid handle"},
        Case{"SeriesThenAsScanner", "QzSeries.GetValue_i(hs, 'Close', 5, 0)", "QzScanner.Step(hs, 5, 1)",
             "ValueError: QzScanner_Step() Invalid handle", true},
        Case{"StackThenAsSeries", "QzStack.Step(h, 5, 1)", "QzSeries.GetValue_d(h, 'Close', 5, 0)", "ValueError: QzSeries_GetValue_d() Invalid handle"},
        // The same read again, after a refusal, still answers the series' own value.
        Case{"SeriesAgainAfterARefusal",
             "QzScanner.Rewind(h)\nQzScanner.Step(h, 5, 3)\nQzSeries.GetValue_d(hs, 'Close', 5, 0)\n"
             "try:\n    QzSeries.GetValue_d(hp, 'Close', 5, 0)\nexcept ValueError:\n    pass",
             "QzSeries.GetValue_d(hs, 'Close', 5, 1)", "11.0", true}),
    ScriptFixture::CaseName);

// Gives the two tests below a suite name of their own and adds nothing else.
class HandleIndex : public ScriptTest
{
};

// A series read in a run, then destroyed by the user-interface thread while the script
// waits between two calls: the next read refuses the handle.
TEST_F(HandleIndex, SeriesDestroyedDuringTheRunIsRefused)
{
    ChartCtrl* gone = PriceChart_Add(*view, QStringLiteral("Gone"));
    // Taken now, because the chart is gone by the time the script uses this number for the second
    // time.
    const int handle = gone->GetGraphForm()->SelectDSeries(QStringLiteral("Price"))->GetHandle();
    // Between slices: once the script has read the series, drop its chart and say so.
    QTimer dropper;
    // The timer can only fire if the program's event loop is served while the script runs, so the
    // test also depends on the run letting events through.
    QObject::connect(&dropper, &QTimer::timeout, [&] {
        // The first condition makes the drop happen once although the timer keeps firing. The
        // second waits until the script has declared 'read', which it does only after its first
        // read of the series has succeeded.
        if (!gone || !Stack().GetVarsInt().count(QStringLiteral("read")))
            return;
        DovraField none;
        Stack().DropChartCtrl(gone, none);
        gone = nullptr;
        // Set last, so that the script leaves its waiting loop only when the chart is already
        // gone.
        Stack().Setvar_i(QStringLiteral("dropped"), 1);
    });
    dropper.start(5);
    const std::string hg = std::to_string(handle);
    // 'dropped' is declared as 0 before 'read' appears, so the declaration cannot overwrite the 1
    // that the timer sets. The short sleeps keep the loop from spinning while it waits.
    const std::string setup = "import time\nQzStack.Declvar_i(h, 'dropped', 0)\nQzSeries.GetValue_d(" + hg +
                              ", 'Close', 5, 0)\nQzStack.Declvar_i(h, 'read', 1)\n"
                              "while not QzStack.Getvar_i(h, 'dropped'):\n    time.sleep(0.01)\n";
    EXPECT_EQ(Eval(setup, "QzSeries.GetValue_d(" + hg + ", 'Close', 5, 0)"),
              "ValueError: QzSeries_GetValue_d() Invalid handle");
    // Shows that the refusal came after a real drop, and not because the handle had been bad from
    // the start.
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(Stack().FindChartCtrl(QStringLiteral("Gone")), nullptr);
}

// A series of another stack whose handle falls on the same index slot as an accepted
// one is refused, and the accepted one still reads its own values.
TEST_F(HandleIndex, HandleOnTheSameSlotIsCheckedWhole)
{
    GraphHarness other(400, 300);
    other.LatchBars(GraphHarness::MakeBars(ScriptFixture::TenBars()));
    const int own = priceSeries->GetHandle();
    // Zero means not found yet, which works because zero is not a valid handle.
    int collider = 0;
    // The 64 rounds bound the search, and the check after the loop stops the test if no matching
    // handle turned up.
    for (int i = 0; i < 64 && !collider; ++i) {
        // Spare elements shift the handles by a different step each time, so every slot
        // comes round whatever a chart takes.
        for (int spare = 0; spare < i % 8; ++spare)
            (new ScriptFixture::FakeCTA())->Release();
        // The running number gives each chart a different name on the other stack.
        ChartCtrl* chart = PriceChart_Add(other, QStringLiteral("C%1").arg(i));
        const int h = chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price"))->GetHandle();
        // Two handles share a slot when they differ by a multiple of 8; for example 20 and 44
        // differ by 24. The sign of the difference does not matter, since the remainder is
        // compared with zero.
        if ((h - own) % 8 == 0)
            collider = h;
    }
    ASSERT_NE(collider, 0);
    const std::string hx = std::to_string(collider);
    // The exception is caught inside the script so that the run goes on, and the accepted handle
    // can be read again after the refusal.
    const std::string setup = "QzScanner.Rewind(h)\nQzScanner.Step(h, 5, 4)\nfirst = QzSeries.GetValue_d(hs, 'Close', 5, 0)\n"
                              "try:\n    refused = QzSeries.GetValue_d(" + hx + ", 'Close', 5, 0)\n"
                              "except ValueError as e:\n    refused = str(e)\n";
    // Four steps reach the close 13.0, and offset 1 gives 12.0. Had the refused handle taken over
    // the slot, the last read would fail or give another series' value.
    EXPECT_EQ(Eval(setup, "(first, refused, QzSeries.GetValue_d(hs, 'Close', 5, 1))", true),
              "(13.0, 'QzSeries_GetValue_d() Invalid handle', 12.0)");
}

}   // namespace HandleTest
