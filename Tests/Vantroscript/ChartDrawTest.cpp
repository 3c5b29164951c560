/*
 * Runs small Python scripts against a price chart and checks what the QzChart and QzDraw functions
 * return, refuse and leave behind. The table rows compare only the result or exception as text;
 * the tests after them also look at the C++ objects, so a call that answers correctly but changes
 * the wrong thing still fails. State set up in C++, such as series flags or the replay cursor,
 * must be in place before Eval starts the script that reads it. The last test keeps two functions
 * beyond their run and calls them through the Python C API.
 */
#include "ScriptTestSupport.h"

#include "Annotations/DTools/GraphDToolTag.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "ObjectModel/GraphFormDTools.h"

namespace ChartDrawTest {

using ScriptFixture::Case;
using ScriptFixture::ScriptCase;
using ScriptFixture::ScriptTest;

// Each row runs its setup, evaluates the expression and compares the result as Python prints it,
// so a string result keeps its quotes while an exception reads as type and message. The text must
// match letter for letter: some messages begin with "QzChart." and others with "QzChart_", and
// those of AttachTag say AttachTags. In the shade bar rows the fourth argument 2 is accepted and
// reads back the 7 just set, while 6 raises.
INSTANTIATE_TEST_SUITE_P(
    ChartDraw, ScriptCase,
    ::testing::Values(
        Case{"ExistsByAlias", "", "(QzChart.DSeriesExists(hp, 'OHLC'), QzChart.DSeriesExists(hp, 'ohlc'))",
             "('exists', 'nodseries')"},
        Case{"TypeOfThePriceSeries", "", "(QzChart.DSeriesType(hp, 'OHLC'), QzChart.DSeriesType(hp, 'Price'))",
             "('OHLC', 'OHLC')"},
        Case{"TypeOfAMissingSeries", "", "QzChart.DSeriesType(hp, 'mama')", "'nodseries'"},
        Case{"OpenGivesTheSeriesHandle", "", "QzChart.DSeriesOpen(hp, 'OHLC') == hs", "True"},
        Case{"OpenMissingSeries", "", "QzChart.DSeriesOpen(hp, 'Nothing')",
             "ValueError: QzChart.DSeriesOpen() Unknown DSeries"},
        Case{"PrerequisitesOfAShownSeries", "", "QzChart.Prerequisites(hChart=hp, DSeries='Price')", "'exists'"},
        // The chart builds no series of that name: "created" whatever the request gave.
        Case{"PrerequisitesAsksTheChart", "", "QzChart.Prerequisites(hp, 'MAMA')", "'created'"},
        Case{"PrerequisitesBadArguments", "", "QzChart.Prerequisites('x')",
             "ValueError: QzChart.Prerequisites() Invalid arguments"},
        Case{"ExistsBadArguments", "", "QzChart.DSeriesExists(hp)",
             "ValueError: QzChart_DSeriesExists() Invalid parameter list"},
        Case{"SetShadeBarGivesTheValue", "QzStack.Rewind(h)\nQzStack.Step(h, 5, 3)",
             "(QzChart.EA_SetShadeBar(hp, 5, 0, 2, 7), QzChart.EA_GetShadeBar(hp, 5, 0, 2))", "(7, 7)"},
        // No item before the first step: nothing is set, the value still comes back.
        Case{"SetShadeBarWithoutAnItem", "QzStack.Rewind(h)", "QzChart.EA_SetShadeBar(hp, 5, 0, 0, 7)", "7"},
        Case{"SetShadeBarTypeOutOfRange", "QzStack.Rewind(h)\nQzStack.Step(h, 5, 3)",
             "QzChart.EA_SetShadeBar(hp, 5, 0, 6, 1)", "ValueError: QzChart.EA_SetShadeBar() Tickmoor exception"},
        Case{"SetShadeBarBadArguments", "", "QzChart.EA_SetShadeBar(hp, 5, 0, 0)",
             "ValueError: QzChart.EA_SetShadeBar() Invalid parameter list"},
        Case{"GetShadeBarBadArguments", "", "QzChart.EA_GetShadeBar(hp, 5, 0)",
             "ValueError: QzChart_EA_GetShadeBar() Invalid parameter list"},
        Case{"ShadeBarsNeedACTASeries", "r = QzStack.ChartCreate(h, 'RSI')", "QzChart.EA_GetShadeBar(r, 5, 0, 0)",
             "ValueError: QzChart_EA_GetShadeBar() Missing CTA series object"},
        Case{"AttachTagNeedsTheAdvisorSeries", "", "QzDraw.AttachTag(hp, 5, 'a', 'b')",
             "ValueError: QzDraw_AttachTags() Missing CTA object"},
        Case{"AttachTagBadArguments", "", "QzDraw.AttachTag(hp, 5, 'a')",
             "ValueError: QzDraw_AttachTags() Invalid parameter list"},
        Case{"RemoveTagsRefusesEveryHandle", "", "QzDraw.RemoveTags(hp, 1)",
             "ValueError: QzDraw_RemoveTags() Invalid Chart handle"},
        Case{"RemoveTagsBadArguments", "", "QzDraw.RemoveTags('x')",
             "ValueError: QzDraw_RemoveTags() Invalid parameter list"},
        Case{"TagOnAnUnknownChart", "", "QzDraw.Tag('OHLC', 'x', 'y')", "'Nominated Chart does not exist'"},
        Case{"ExampleRaisesTheObject", "", "QzDraw.example('given', -1)", "ValueError: given"},
        Case{"ExampleReturnsNone", "", "QzDraw.example(obj=1, number=0)", "None"},
        Case{"RandomIsADigit", "", "QzDraw.random() in range(10)", "True"}),
    ScriptFixture::CaseName);

TEST_F(ScriptTest, OpenAndPrerequisitesSetTheAdvisorLocks)
{
    // Only the shown bit is cleared, so the series is still on the chart but counts as disabled.
    priceSeries->r_Flags() = DovraData(priceSeries->GetFlags() & ~EoD_Shown);
    // Python evaluates a tuple from left to right, and this check depends on it: the first two
    // calls see the hidden series, Prerequisites then enables it, and the last call finds it as
    // 'exists'. Moving Prerequisites forward would change the answers after it.
    EXPECT_EQ(Eval("", "(QzChart.DSeriesExists(hp, 'OHLC'), QzChart.DSeriesType(hp, 'OHLC'), "
                       "QzChart.Prerequisites(hp, 'Price'), QzChart.DSeriesExists(hp, 'OHLC'))"),
              "('disabled', 'disabled', 'enabled', 'exists')");
    // Masking with both lock bits and expecting one proves two things at once: Prerequisites set
    // the enabled lock, and none of the calls so far set the opened one.
    EXPECT_EQ(priceSeries->GetFlags() & (EALock_Opened | EALock_Enabled), EALock_Enabled);
    EXPECT_EQ(Eval("", "QzChart.DSeriesOpen(hp, 'OHLC') == hs"), "True");
    // Opening adds its own lock and keeps the enabled one, so both bits are now set.
    EXPECT_EQ(priceSeries->GetFlags() & (EALock_Opened | EALock_Enabled), EALock_Opened | EALock_Enabled);
}

// A chart script on the price chart: reads the chart and series types, places two tags
// at the replay cursor, and the tools are on the chart with the cursor's bar in them.
TEST_F(ScriptTest, ScriptTagsThePriceChartAtTheReplayCursor)
{
    // Dates are day numbers with the time as the fraction. The closes of the test bars rise by
    // one, so the third bar closes at 12 and the fourth at 13.
    const double cursor = 45294.0;   // Wednesday 2024-01-03, the third bar: close 12
    price->r_ReplayCursor() = DovraData(cursor);
    ::testing::internal::CaptureStdout();
    // The doubled backslash leaves the escape for Python to decode, so the accented letter passes
    // through a Python string before it reaches the console and the tag. The second call names its
    // arguments and leaves out Tag.
    EXPECT_EQ(Eval("t = (QzStack.ChartType(h, 'OHLCv'), QzChart.DSeriesType(hp, 'OHLC'))\n"
                   "a = QzDraw.Tag('OHLCv', 'first', 'Breakout \\u00e9')\n"
                   "b = QzDraw.Tag(Chart='OHLCv', Tagmsg='Second')",
                   "(t, a, b)"),
              "(('OHLC', 'OHLC'), 0, 0)");
    // This also ends the capture begun above, so later output goes to the real console again.
    const std::string console = ::testing::internal::GetCapturedStdout();
    // Python's single character U+00E9 must come out as the two UTF-8 bytes c3 a9.
    EXPECT_NE(console.find("QzDraw_Tag Chart=OHLCv Tag=first Tagmsg=Breakout \xc3\xa9\n"), std::string::npos) << console;
    // A Tag that was not given is printed as empty text.
    EXPECT_NE(console.find("QzDraw_Tag Chart=OHLCv Tag= Tagmsg=Second\n"), std::string::npos) << console;
    EXPECT_TRUE(lastReports.empty());

    GraphFormDTools* set = price->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    // The checks that stop the test come before each use of a pointer, since going on with a null
    // one would end the whole test program.
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 2);
    // Items are named by their index in order of creation. The cast gives null both when the item
    // is absent and when it is of another type, so one check covers both.
    auto* first = dynamic_cast<GraphDToolTag*>(set->SelectItem(QStringLiteral("Tag[0]")));
    auto* second = dynamic_cast<GraphDToolTag*>(set->SelectItem(QStringLiteral("Tag[1]")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Text(), QString::fromUtf8("Breakout \xc3\xa9"));
    EXPECT_EQ(second->Text(), QStringLiteral("Second"));
    // The values are compared exactly, without a tolerance, so the second is written as the sum
    // cursor + 0.1 and not as a rounded 45294.1. The 12.0 is the close of the cursor's bar.
    const std::array<double, 8> expected{cursor, cursor + 0.1, 12.0, cursor, 12.0, 0.0, 0.0, 0.0};
    EXPECT_EQ(first->View(), expected);
    // Two tags placed at the same cursor get the same position; the second is not moved aside.
    EXPECT_EQ(second->View(), expected);
    EXPECT_EQ(first->GetDSeries(), priceSeries);
}

// An advisor tag on a chart whose "CTA" is the real result series: on the cursor's bar,
// with both texts.
TEST_F(ScriptTest, AttachTagOnTheAdvisorResultSeries)
{
    ChartCtrl* chart = PriceChart_Add(*view, QStringLiteral("Advisor"));
    GraphForm* form = chart->GetGraphForm();
    // The fixture's own "CTA" will not do here, because AttachTag needs a GraphDSeriesCTA, as the
    // AttachTagNeedsTheAdvisorSeries row shows.
    auto* real = new GraphDSeriesCTA(QStringLiteral("CTA"), DrawStyleCTA_Shades);
    real->CreateGridProps(form, form->r_Props());
    form->AttachDSeries(real, QStringLiteral("Period"), QStringLiteral("Price"));
    // This gives up the creator's reference. The pointer is used further on, so from here the form
    // it was attached to must keep the series alive.
    real->Release();
    // The series gets the same ten bars that the script steps through, so the stepped bar's date
    // is found in it too.
    for (const SHarnessBar& b : ScriptFixture::TenBars())
        real->AppendOHLCv(b.date, u'D', b.open, b.high, b.low, b.close, b.volume);
    // The same 5 is passed to Step and AttachTag below.
    real->SetPUnits(5);
    const std::string ha = "ha = " + std::to_string(chart->GetHandle()) + "\n";
    // Eval returns the result as text, so the numeric id is compared as decimal digits. Three
    // steps from the start put the tag on the third bar.
    const std::string id = Eval(ha + "QzStack.Rewind(h)\nQzStack.Step(h, 5, 3)", "QzDraw.AttachTag(ha, 5, 'Cross', 'up')");
    // Stops here if there is no tag, since the next line takes the first element.
    ASSERT_EQ(real->Tags().size(), 1u);
    const GraphTagEA& tag = real->Tags()[0];
    EXPECT_EQ(id, std::to_string(tag.id));
    EXPECT_NE(tag.id, 0u);
    EXPECT_EQ(tag.caption, QStringLiteral("Cross"));
    EXPECT_EQ(tag.message, QStringLiteral("up"));
    EXPECT_DOUBLE_EQ(tag.date, 45294.0);   // the third bar, Wednesday 2024-01-03
}

TEST_F(ScriptTest, ChartAndDrawFunctionsRefuseOutsideARun)
{
    // Names made by a script end with its run, but attributes of builtins stay, so the two
    // functions can still be called afterwards.
    ASSERT_EQ(Eval("import builtins\nbuiltins._qz_keep = (QzChart.DSeriesType, QzDraw.Tag)", "1"), "1");
    // Python objects may be touched from C++ only while this thread holds the interpreter lock; it
    // is given back by the matching Release below.
    PyGILState_STATE gil = PyGILState_Ensure();
    PyObject* builtins = PyImport_AddModule("builtins");
    // This is a new reference and is dropped below, whereas the module pointer above and the tuple
    // items in the loop are borrowed and must not be released.
    PyObject* kept = PyObject_GetAttrString(builtins, "_qz_keep");
    for (int i = 0; i < 2; ++i) {
        // The format "is" passes an int and a string, "s" one string. The arguments are valid, so
        // the refusal can only come from there being no running stack.
        PyObject* result = i == 0 ? PyObject_CallFunction(PyTuple_GetItem(kept, 0), "is", price->GetHandle(), "OHLC")
                                  : PyObject_CallFunction(PyTuple_GetItem(kept, 1), "s", "OHLCv");
        EXPECT_EQ(result, nullptr) << i;
        PyObject *type, *value, *tb;
        // Fetching clears the pending exception and hands over its references. Without it the
        // second round would call into Python with an error still set.
        PyErr_Fetch(&type, &value, &tb);
        PyObject* text = value ? PyObject_Str(value) : nullptr;
        EXPECT_STREQ(text ? PyUnicode_AsUTF8(text) : "", "Null Tickmoor pointer") << i;
        Py_XDECREF(text);
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(tb);
    }
    Py_DECREF(kept);
    // Removes the name so that the functions do not stay reachable in later tests.
    PyObject_DelAttrString(builtins, "_qz_keep");
    PyGILState_Release(gil);
    // The refused Tag call must not have added a tag.
    EXPECT_EQ(price->GetGraphForm()->SelectDTools(QStringLiteral("DTools"))->GetCount(), 0);
}

}   // namespace ChartDrawTest
