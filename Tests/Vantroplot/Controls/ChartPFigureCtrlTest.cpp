// The point-and-figure chart built as its view builds it (constructor, registration,
// settings, Create, series fed and attached, shades, units), offscreen as a child of a
// plain widget: its pane and node, a failed window, the box-size commands that only ask
// the view, the stored price-by-volume switch restored, the zoom, the checked grid font,
// the chart's page, and a painted chart checked by its pixels.
#include "Controls/ChartPFigureCtrl.h"
#include "HubSettled.h"
#include "PumpSettled.h"

#include "DSeries/GraphDSeriesPFigure.h"
#include "Labels/GraphLabelPFigure.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPFigure.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PFigureChartFixture.h"
#include "Controls/GraphCStack.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "QelpeerTarget.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <memory>

namespace ChartPFigureCtrlTest {

// Builds a point-and-figure chart on an offscreen view and checks it through its pane, its stored
// properties, its commands and its painted pixels. The fixture starts the runtime and a harness
// for each test, and its Build feeds six daily closes and puts the chart on the view's stack. Work
// that the chart posts is run by draining the queues before the result is checked. A recorder
// registered on the view's chart sink stands in for the view, so a test can see what the chart
// asks for. Teardown order matters: the sink registration goes first, then the view, then the
// runtime.
constexpr DATE kJan2 = 45293.0;

// Drains the pump first and then Qt's own event queue. Tests call it between an action that posts
// and the check of its effect; without it the check would still see the old state.
void RunPosted()
{
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
}

// What the chart asks of the view on its sink.
class Recorder : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()

public:
    Recorder() : QelpeerTarget("Recorder", 0) {}
    // Detaches here and not in the base destructor, because by then posts is already destroyed and
    // the handler would have nothing to write to.
    ~Recorder() override { DetachTarget(); }
    // Stores copies of the field's name and child names, so the checks don't depend on the field
    // after the handler returns. A null field is recorded as an empty name with no children, and
    // still counts as a post.
    int On_CtrlPFigure(DovraField* f, WPARAM w, LPARAM l)
    {
        QStringList children;
        for (int i = 0; f && i < f->GetCount(); ++i)
            children << f->Child(i).GetName();
        posts.push_back({f ? f->GetName() : QString(), children, w, l});
        return 1;
    }
    struct Post
    {
        QString name;
        QStringList children;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Kept in order of arrival; a test that checks several commands clears it before each one, so
    // that the expected size stays 1.
    std::vector<Post> posts;
};

// The map chains to the base class's map, so messages not listed here are still looked up there.
// It is static, so it is built on the first call and the returned address stays valid.
const Qelp_SNKMAP* Recorder::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_CtrlPFigure, &Recorder::On_CtrlPFigure),
    });
    return &map;
}

class PFigureChart : public testing::Test
{
protected:
    void SetUp() override
    {
        // If startup fails, the test body is skipped but TearDown still runs, with view null and
        // recording false.
        ASSERT_EQ(StartupVantro(64), 1);
        view = std::make_unique<GraphHarness>(640, 400);
        viewProps = view->Tree().DeclareItem(QStringLiteral("Charts"));
    }
    void TearDown() override
    {
        // Must come before the reset below, since it needs the view's sink. The flag skips it for
        // tests that never called Record, and for a failed SetUp, where view is null.
        if (recording)
            recorder.CancelTargetSinkRegistration(view->ChartSink(), 0);
        view.reset();
        // An expectation and not an assertion, so that the cleanup below runs even when jobs are
        // left over.
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }
    // The view's order; the manual run 10 .. 9 as daily closes.
    ChartPFigureCtrl* Build(QWidget* parent, bool* created = nullptr)
    {
        ChartPFigureCtrl* c = PFigureChart_Make(*view, viewProps, QStringLiteral("PFigure"), parent, created,
                                                [](GraphDSeriesPFigure& series) {
                                                    // Up from 10 to 12, then down to 9: one rise and one
                                                    // fall, enough for a column of each kind.
                                                    const double closes[] = {10, 11, 12, 11, 10, 9};
                                                    // Open, high, low and close are equal, so the close
                                                    // alone shapes the columns. Dates are consecutive
                                                    // calendar days and volumes climb from 100 to 600:
                                                    // the last bar, i = 5, closes at 9 with volume 600.
                                                    for (int i = 0; i < 6; ++i)
                                                        series.AppendOHLCv(kJan2 + i, u'D', closes[i], closes[i],
                                                                           closes[i], closes[i], 100.0 * (i + 1));
                                                });
        view->Stack().AddTailChartCtrl(c);
        return c;
    }
    // Called after Build, so that posts made while the chart is being built don't reach the
    // recorder. It sets the flag that makes TearDown cancel the registration.
    void Record()
    {
        recorder.RegisterWithTargetSink(view->ChartSink(), SNK_CtrlPFigure);
        recording = true;
    }

    // Outlives the view, which TearDown resets while the fixture's members still exist, so the
    // chart's parent widget is there throughout the view's destruction.
    QWidget parent;
    std::unique_ptr<GraphHarness> view;
    DovraField viewProps;
    Recorder recorder;
    bool recording = false;
};

TEST_F(PFigureChart, ViewOrderBuildsThePaneAxesAndNode)
{
    bool created = false;
    ChartPFigureCtrl* chart = Build(&parent, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(chart->GetChartType(), QStringLiteral("PFigure"));
    EXPECT_EQ(chart->r_MainSeriesTag(), QStringLiteral("Price"));
    GraphForm* pane = chart->GetGraphForm();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetName(), QStringLiteral("PFigure"));
    // The cast gives null both for a missing axis and for one of another type, so the two null
    // checks below cover both.
    auto* time = dynamic_cast<GraphAxisPFigure*>(pane->SelectAxis(GraphSide_Bottom));
    auto* price = dynamic_cast<GraphAxisPFigure*>(pane->SelectAxis(GraphSide_Left));
    ASSERT_NE(time, nullptr);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(time->GetTag(), QStringLiteral("PFigure"));
    EXPECT_EQ(time->GetPFigureType(), int(PFigureType_Time));
    EXPECT_EQ(time->GetTitle(), QStringLiteral("Non-linear Time (Years)"));
    EXPECT_EQ(time->GetAnnotations(), 1u);
    EXPECT_EQ(time->GetLabellings(), 0x20u);
    EXPECT_EQ(price->GetTag(), QStringLiteral("Price"));
    EXPECT_EQ(price->GetPFigureType(), int(PFigureType_Price));
    EXPECT_EQ(price->GetLabellings(), 0x20u);
    EXPECT_EQ(pane->SelectAxis(GraphSide_Top)->GetTag(), QStringLiteral("Top"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Right)->GetTag(), QStringLiteral("Right"));
    EXPECT_NE(pane->SelectShades(QStringLiteral("Private")), nullptr);
    EXPECT_NE(pane->SelectDTools(QStringLiteral("DTools")), nullptr);
    EXPECT_EQ(pane->SelectDCurves(QStringLiteral("DCurves")), nullptr);   // no curve set
    EXPECT_NE(pane->SelectLabel(QStringLiteral("PFigure")), nullptr);
    const DovraField node = viewProps.SelectItem(QStringLiteral("PFigure"));
    ASSERT_TRUE(node);
    // The chart must work on the very node under the view's properties, not on a copy; otherwise
    // its settings would not be stored with the view.
    EXPECT_EQ(node, chart->r_GridProps());
    EXPECT_EQ(node.r_data().c_wstr(), QStringLiteral("PFigure"));
    EXPECT_EQ(node.SelectItem(QStringLiteral("PricebyVolume")).r_data().c_int(), 0);
    EXPECT_TRUE(node.Exists(QStringLiteral("DSeriesPFigure")));
}

TEST_F(PFigureChart, AFailedWindowIsAFailedCreate)
{
    // Declared before Build so that it is already listening when Create fails.
    QelpeventCapture capture;
    // Starts as true, so the false expected below has to be written by the build.
    bool created = true;
    // The null parent is what makes the window fail. Build still returns the chart and adds it to
    // the stack.
    ChartPFigureCtrl* chart = Build(nullptr, &created);
    EXPECT_FALSE(created);
    EXPECT_NE(chart->GetGraphForm(), nullptr);   // the pane is still built
    bool reported = false;
    // Looks for one matching event among all that were captured, so other reports made during the
    // build don't break the test.
    for (const Qelpevent& e : capture.Events())
        reported = reported || e.GetModule() == QStringLiteral("ChartPFigureCtrl::Create");
    EXPECT_TRUE(reported);
}

TEST_F(PFigureChart, BoxSizeCommandsOnlyAskTheView)
{
    ChartPFigureCtrl* chart = Build(&parent);
    Record();
    GraphDSeriesPFigure* series = chart->PriceSeries();
    const struct
    {
        unsigned id;
        const char* child;
    } rows[] = {{ID_PFigureTraditional, "Traditional"}, {ID_PFigurePercent, "Percent"}, {ID_PFigureManual, "Manual"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.child);
        recorder.posts.clear();
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, r.id));
        RunPosted();
        ASSERT_EQ(recorder.posts.size(), 1u);
        EXPECT_EQ(recorder.posts[0].name, QStringLiteral("PFigureCtrl"));
        EXPECT_EQ(recorder.posts[0].children, QStringList{QString::fromLatin1(r.child)});
        EXPECT_EQ(recorder.posts[0].wParam, WPARAM(0));
        // Holds in all three rounds: even after the Percent and Manual commands the series keeps
        // the Traditional type it was built with.
        EXPECT_EQ(series->GetCalcType(), PFigure_Traditional);   // the window changed nothing
    }
    // The view answers with SetChartStyle: the radio marks follow the series.
    EXPECT_EQ(chart->SetChartStyle(PFigure_Percent), 0u);
    // Here the type does change, because SetChartStyle was called directly, as the view would do
    // on receiving the post.
    EXPECT_EQ(series->GetCalcType(), PFigure_Percent);
    EXPECT_EQ(Vantro_UpdateCommand(chart, ID_PFigurePercent).GetCheck(), 1);
    EXPECT_EQ(Vantro_UpdateCommand(chart, ID_PFigureTraditional).GetCheck(), 0);
    EXPECT_TRUE(Vantro_UpdateCommand(chart, ID_PFigureManual).IsEnabled());
}

TEST_F(PFigureChart, WithoutTheSeriesNothingIsStored)
{
    // Built by hand without the fixture's Build, so no series is ever fed or attached. The steps
    // keep the usual order: register, properties, window, stack.
    auto* chart = new ChartPFigureCtrl(QStringLiteral("Bare"));
    view->RegisterTarget(chart);
    chart->CreateGridProps(view.get(), viewProps);
    chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 300, 300), &parent, 2);
    view->Stack().AddTailChartCtrl(chart);
    EXPECT_FALSE(Vantro_UpdateCommand(chart, ID_PFigureTraditional).IsEnabled());
    EXPECT_FALSE(Vantro_UpdateCommand(chart, ID_PFigurePricebyVolume).IsEnabled());
    // Zero is also what these setters return with a series attached, so the return value does not
    // tell the two cases apart.
    EXPECT_EQ(chart->SetChartStyle(PFigure_Manual), 0u);
    EXPECT_EQ(chart->SetGridSize(20, MakeLOGFONTW(-12, FW_BOLD, QStringLiteral("Arial"))), 0u);
    // Called directly because the command is disabled here; the handler itself must also leave the
    // switch at 0.
    chart->OnPricebyVolume();
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 0);
}

TEST_F(PFigureChart, StoredPriceByVolumeIsRestoredByThePostedCommand)
{
    // Declared before Build under the chart's own name, so the chart finds this node with its
    // value 1 instead of starting from a fresh one.
    DovraField stored = viewProps.DeclareItem(QStringLiteral("PFigure"), DovraData(QStringLiteral("PFigure")));
    stored.DeclareItem(QStringLiteral("PricebyVolume"), DovraData(1));
    ChartPFigureCtrl* chart = Build(&parent);
    // Create cleared the switch and posted the command, which runs after the attachment.
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 0);
    RunPosted();
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 1);
    // The stored value must be 1 again after the posted toggle, or the setting would be lost the
    // next time the chart is built.
    EXPECT_EQ(stored.SelectItem(QStringLiteral("PricebyVolume")).r_data().c_int(), 1);
    EXPECT_EQ(chart->PriceSeries()->GetPricebyVolume(), 1);
    EXPECT_EQ(Vantro_UpdateCommand(chart, ID_PFigurePricebyVolume).GetCheck(), 1);
    // The rows are made for the columns in view when the chart paints.
    view->Paint();
    // Checked after the paint: one item for each price bin, whatever the number of bars.
    EXPECT_EQ(chart->PriceSeries()->PBVItems().size(), size_t(kPFigureBins));
    EXPECT_NE(chart->GetGraphForm()->SelectLabel(QStringLiteral("PBV")), nullptr);
    // Toggling again switches it off.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PFigurePricebyVolume));
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 0);
    EXPECT_EQ(chart->PriceSeries()->GetPricebyVolume(), 0);
}

TEST_F(PFigureChart, DropOverlayPostsOnlyForTheHistogramLabelWhileOn)
{
    ChartPFigureCtrl* chart = Build(&parent);
    GraphDSeriesPFigure* series = chart->PriceSeries();
    // Switching the series on just for the recalculation leaves a "PBV" label behind while the
    // chart's own switch stays 0. That lets the test select the label with the switch off.
    series->SetPricebyVolume(1);
    series->RecalcDSet(GRM_DSet, 1);   // makes the "PBV" label
    series->SetPricebyVolume(0);
    GraphLabel* pbv = chart->GetGraphForm()->SelectLabel(QStringLiteral("PBV"));
    ASSERT_NE(pbv, nullptr);
    chart->SelectLabel(pbv);
    // Switch off: nothing posted.
    chart->OnDropOverlay();
    RunPosted();
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 0);
    // Switch on: the drop posts the toggle, which switches it off.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PFigurePricebyVolume));
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 1);
    // Selected again after the toggle, so the drop is tested on this label whatever the toggle did
    // to the selection.
    chart->SelectLabel(pbv);
    chart->OnDropOverlay();
    RunPosted();
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 0);
    // Another label: nothing.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PFigurePricebyVolume));
    // The switch is on, as in the case before, so the label is the one difference; the switch must
    // stay at 1.
    chart->SelectLabel(chart->GetGraphForm()->SelectLabel(QStringLiteral("PFigure")));
    chart->OnDropOverlay();
    RunPosted();
    EXPECT_EQ(chart->GetPricebyVolumeSwitch(), 1);
}

TEST_F(PFigureChart, OnlyTheColumnRangeZooms)
{
    ChartPFigureCtrl* chart = Build(&parent);
    // The first pair is the column range, the second the box range. The zoom limits read back are
    // 0 and 3, and the 5 and 15 don't show in them.
    chart->SetZoomPeriod(0, 3, 5, 15);
    EXPECT_EQ(chart->GetZoomLower(), 0.0);
    EXPECT_EQ(chart->GetZoomUpper(), 3.0);
    // New box range, same columns: nothing changes.
    EXPECT_EQ(chart->SetZoomPeriod(0, 3, 9, 12), 0);
    EXPECT_EQ(chart->GetZoomUpper(), 3.0);
    // The same box range as the call that changed nothing; this time the columns differ, so the
    // zoom moves to 1 and 2.
    chart->SetZoomPeriod(1, 2, 9, 12);
    EXPECT_EQ(chart->GetZoomLower(), 1.0);
    EXPECT_EQ(chart->GetZoomUpper(), 2.0);
}

TEST_F(PFigureChart, GridFontIsCheckedBeforeUse)
{
    ChartPFigureCtrl* chart = Build(&parent);
    GraphDSeriesPFigure* series = chart->PriceSeries();
    const LOGFONTW good = MakeLOGFONTW(-14, FW_BOLD, QStringLiteral("DejaVu Sans"));
    // The font travels as a packed record inside a data value, which is why the setter has to
    // check type and size before reading it.
    EXPECT_EQ(chart->SetGridSize(18, DovrauiRecord_ToData(good)), 0u);
    EXPECT_EQ(series->GetGridSize(), 18u);
    EXPECT_EQ(series->GetGlyphFont().lfHeight, -14);
    // A blob of another size, and a value of another type: refused, nothing stored.
    for (const DovraData& bad : {DovraData(QByteArray(40, '\0'), DovraType_Blob), DovraData(QStringLiteral("Arial"))}) {
        // A new capture for each bad value, so each must raise its own report.
        QelpeventCapture capture;
        chart->SetGridSize(30, bad);
        // The new size 30 is dropped along with the bad font: the call takes both values or
        // neither.
        EXPECT_EQ(series->GetGridSize(), 18u);
        EXPECT_EQ(series->GetGlyphFont().lfHeight, -14);
        bool reported = false;
        for (const Qelpevent& e : capture.Events())
            reported = reported || e.GetModule() == QStringLiteral("GraphDSeriesPFigure::SetGridSize");
        EXPECT_TRUE(reported);
    }
}

TEST_F(PFigureChart, ChartPageListsTheChartGroupsThenTheSeriesRows)
{
    ChartPFigureCtrl* chart = Build(&parent);
    // Created before the chart is asked for its page, so that there is a window to receive it.
    CQelpropertiesWnd pane;
    chart->OnPFigureChartProperties();
    EXPECT_TRUE(pane.IsPropList(chart->GetPageId()));
    QStringList titles;
    for (CMFCPropertyGridProperty* row : pane.GetTopRows())
        titles << row->GetName();
    // Four rows cover the first title, "Chart Stack" and the last two. Being an assertion, it also
    // keeps the indexing below in range.
    ASSERT_GE(titles.size(), 4);
    EXPECT_EQ(titles.front(), QStringLiteral("External (PFigure) Web References"));
    EXPECT_TRUE(titles.contains(QStringLiteral("Chart Stack")));
    EXPECT_EQ(titles[titles.size() - 2], QStringLiteral("PFigure Data Series"));
    EXPECT_EQ(titles.back(), QStringLiteral("PFigure Data Series (Boxes)"));
    EXPECT_NE(pane.FindRow(QStringLiteral("Traded Up")), nullptr);
    EXPECT_NE(pane.FindRow(QStringLiteral("Traded Down")), nullptr);
}

TEST_F(PFigureChart, PaintedChartShowsBothColumnColours)
{
    ChartPFigureCtrl* chart = Build(&parent);
    chart->SetChartStyle(PFigure_Manual);
    chart->SetGridSize(16, MakeLOGFONTW(-14, FW_BOLD, QStringLiteral("DejaVu Sans")));
    // Shows columns 0 to 3; the zeros for the box range have no effect on the zoom.
    chart->SetZoomPeriod(0, 3, 0, 0);
    const QImage image = view->Paint();
    GraphLabelPFigure* label = chart->PriceSeries()->SelectLabelPFigure();
    // Compared as exact pixel values, so edge pixels blended with the background are not counted.
    const QRgb up = COLORREF_ToQColor(label->BoxColorUp()).rgba();
    const QRgb down = COLORREF_ToQColor(label->BoxColorDown()).rgba();
    int ups = 0, downs = 0;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            ups += image.pixel(px, py) == up;
            downs += image.pixel(px, py) == down;
        }
    // More than 20 pixels of each colour are required, so a few stray matches are not enough.
    EXPECT_GT(ups, 20);
    EXPECT_GT(downs, 20);
    // Drawn boxes carry their client x, the O column right of the X column.
    const auto items = chart->PriceSeries()->UnitItems<PFigureItem>(5);
    // Read after the paint, which is what fills in the client positions.
    EXPECT_GT(items[0]->clientX, 0);
    EXPECT_GT(items[5]->clientX, items[0]->clientX);
}

}   // namespace ChartPFigureCtrlTest
