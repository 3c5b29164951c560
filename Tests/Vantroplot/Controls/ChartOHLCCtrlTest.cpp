// The price chart window built as a view builds it (constructor, registration, settings,
// Create, price series, attachment, shades), offscreen as a child of a plain widget:
// its pane, its stored settings and their migrations, overlays restored from the node,
// draw-style commands and the paint order of an overlaid chart.
#include "Controls/ChartOHLCCtrl.h"
#include "PumpSettled.h"

#include "Controls/ChartReplay.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

namespace ChartOHLCCtrlTest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

ChartOHLCCtrl* BuildPriceChart(GraphHarness& view, DovraField viewProps, const QString& name, QWidget* parent,
                               bool* created = nullptr)
{
    return PriceChart_Build(view, viewProps, name, parent, created);
}

void RunPosted()
{
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
}

class ChartOHLCCtrlFixture : public testing::Test
{
protected:
    ChartOHLCCtrlFixture() { viewProps = view.Tree().DeclareItem(QStringLiteral("Charts")); }
    QStringList SeriesOrder(ChartOHLCCtrl* chart)
    {
        QStringList tags;
        GraphForm* pane = chart->GetGraphForm();
        for (int pos = pane->EnumDSeries(); pos;)
            tags << pane->GetNextDSeries(pos)->GetTag();
        return tags;
    }

    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 600};
    DovraField viewProps;
};

TEST_F(ChartOHLCCtrlFixture, FactoryOrderBuildsWindowAndPane)
{
    bool created = false;
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent, &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(chart->GetChartWindow(), chart);
    EXPECT_EQ(chart->parentWidget(), &parent);
    EXPECT_EQ(chart->GetChartType(), QStringLiteral("OHLCv"));

    GraphForm* pane = chart->GetGraphForm();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetName(), QStringLiteral("OHLCv"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Bottom)->GetTag(), QStringLiteral("Period"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Left)->GetTag(), QStringLiteral("Price"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Top)->GetTag(), QStringLiteral("Top"));
    EXPECT_EQ(pane->SelectAxis(GraphSide_Right)->GetTag(), QStringLiteral("Volume"));
    EXPECT_FALSE(pane->SelectAxis(GraphSide_Right)->IsObjectEoD());   // until the volume overlay
    EXPECT_EQ(pane->r_MainSeriesTag(), QStringLiteral("Price"));
    EXPECT_NE(pane->SelectShades(QStringLiteral("Private")), nullptr);
    EXPECT_NE(pane->SelectDTools(QStringLiteral("DTools")), nullptr);
    EXPECT_NE(pane->SelectDCurves(QStringLiteral("DCurves")), nullptr);
    EXPECT_NE(pane->SelectDSeries(QStringLiteral("Price")), nullptr);

    // The chart node: named by the chart's tag, value "OHLCv", every switch declared.
    const DovraField node = viewProps.SelectItem(QStringLiteral("OHLCv"));
    ASSERT_TRUE(node);
    EXPECT_EQ(node, chart->r_GridProps());
    EXPECT_EQ(node.r_data().c_wstr(), QStringLiteral("OHLCv"));
    for (const PriceOverlayRow& r : PriceOverlays_Table()) {
        if (r.kind != PriceOverlayKind::Result) {
            EXPECT_TRUE(node.Exists(QString::fromLatin1(r.switchKey))) << r.switchKey;
        }
    }
    EXPECT_TRUE(node.r_Attr().Exists(QStringLiteral("RefURLs")));
}

TEST_F(ChartOHLCCtrlFixture, StoredNodeMigratesAndKeepsItsValues)
{
    DovraField stored = viewProps.DeclareItem(QStringLiteral("OHLCv"), DovraData(QStringLiteral("OHLCv")));
    stored.DeclareItem(QStringLiteral("SMAnnn"), DovraData(1));
    stored.DeclareItem(QStringLiteral("SMAnnnEoD"), DovraData(1));
    stored.DeclareItem(QStringLiteral("EMAnnnEoD"), DovraData(0));
    stored.DeclareItem(QStringLiteral("Kaufman"), DovraData(1));   // kind not in this build (below)
    // Unregistered for this test, so that the stored switch belongs to a kind unknown to the build.
    struct Unregistered
    {
        PriceOverlaySeriesFactory kept = PriceOverlays_RegisterSeries(QStringLiteral("Kaufman"), {});
        ~Unregistered() { PriceOverlays_RegisterSeries(QStringLiteral("Kaufman"), kept); }
    } unregistered;
    stored.r_Attr().DeclareItem(QStringLiteral("ChartCtrl")).r_Attr().DeclareItem(QStringLiteral("RefHeight"),
                                                                                  DovraData(123));

    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    EXPECT_EQ(chart->r_GridProps(), stored);
    EXPECT_FALSE(stored.Exists(QStringLiteral("SMAnnn")));
    EXPECT_FALSE(stored.Exists(QStringLiteral("SMAnnnEoD")));
    EXPECT_FALSE(stored.Exists(QStringLiteral("EMAnnnEoD")));
    // The reference height survives Create.
    EXPECT_EQ(chart->ReferenceHeight(), 123);

    // Create posted the stored switch; the manager comes when the thread runs it.
    const int sma = PriceOverlays_Row(QStringLiteral("DSeriesMgrSMA"));
    EXPECT_EQ(chart->Overlays().GetSwitch(sma), 0);
    RunPosted();
    EXPECT_NE(chart->Overlays().Manager(sma), nullptr);
    EXPECT_EQ(stored.SelectItem(QStringLiteral("DSeriesMgrSMA")).r_data().c_int(), 1);
    EXPECT_EQ(stored.SelectItem(QStringLiteral("Kaufman")).r_data().c_int(), 1);
    EXPECT_EQ(chart->GetGraphForm()->SelectDSeries(QStringLiteral("Kaufman")), nullptr);
}

TEST_F(ChartOHLCCtrlFixture, WindowFailureReportedPaneStillBuilt)
{
    QelpeventCapture capture;
    bool created = true;
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("Orphan"), nullptr, &created);
    EXPECT_FALSE(created);
    EXPECT_NE(chart->GetGraphForm(), nullptr);
    bool reported = false;
    for (const Qelpevent& e : capture.Events())
        reported = reported || e.GetModule() == QStringLiteral("ChartOHLCCtrl::Create");
    EXPECT_TRUE(reported);
}

TEST_F(ChartOHLCCtrlFixture, DrawStyleCommands)
{
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    GraphDSeries* price = chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
    struct Row
    {
        unsigned id;
        int style;
    };
    for (Row r : {Row{ID_PriceChartsOHLC, 2}, Row{ID_PriceChartsHL, 5}, Row{ID_PriceChartsCandle, 3},
                  Row{ID_PriceChartsHeikinAshi, 7}, Row{ID_PriceChartsLine, 1}, Row{ID_PriceChartsPercent, 4}}) {
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, r.id)) << r.id;
        EXPECT_EQ(price->GetDrawStyle(), r.style) << r.id;
        const VantroCmdUI ui = Vantro_UpdateCommand(chart, r.id);
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_TRUE(ui.IsRadio());
        EXPECT_EQ(ui.GetCheck(), 1);
        EXPECT_EQ(Vantro_UpdateCommand(chart, r.id == ID_PriceChartsLine ? ID_PriceChartsOHLC : ID_PriceChartsLine)
                      .GetCheck(),
                  0);
    }
}

TEST_F(ChartOHLCCtrlFixture, AdvisorRequestsGoThroughTheRegistryOrTheBase)
{
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    // Not a script name: the base's lookup.
    EXPECT_EQ(chart->CreateEASeries(QStringLiteral("Price")), chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price")));
    EXPECT_EQ(chart->CreateEASeries(QStringLiteral("Nothing")), nullptr);
    // The manager's script name builds the manager (no series of that name: null).
    EXPECT_EQ(chart->CreateEASeries(QStringLiteral("SMAnnn")), nullptr);
    EXPECT_NE(chart->Overlays().Manager(PriceOverlays_Row(QStringLiteral("DSeriesMgrSMA"))), nullptr);
}

TEST_F(ChartOHLCCtrlFixture, OverlaidChartPaintsInOrder)
{
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 400)));
    for (unsigned id : std::initializer_list<unsigned>{ID_SMAAnchor, 33305 /* SMA020 */, ID_EMAAnchor, 33407 /* EMA050 */})
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, id)) << id;
    EXPECT_EQ(SeriesOrder(chart), (QStringList{"Price", "SMA020", "EMA050"}));
    const QImage image = view.Paint();
    ASSERT_FALSE(image.isNull());

    // After the paint every overlay is shown, flagged as overlay and labelled; the pane
    // draws them in its list order (price first, then the overlays as they joined).
    GraphForm* pane = chart->GetGraphForm();
    for (const char* tag : {"SMA020", "EMA050"}) {
        GraphDSeries* s = pane->SelectDSeries(QString::fromLatin1(tag));
        ASSERT_NE(s, nullptr) << tag;
        EXPECT_TRUE(s->IsObjectEoD()) << tag;
        EXPECT_TRUE(s->IsOverlay()) << tag;
        EXPECT_NE(pane->SelectLabel(QString::fromLatin1(tag)), nullptr) << tag;
    }
    QStringList labels;
    for (GraphLabel* l : pane->Labels())
        labels << l->GetUniqueTag();
    // The price label heads the legend; the overlays' labels follow it.
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), QStringLiteral("OHLC"));
    EXPECT_TRUE(labels.contains(QStringLiteral("SMA020")));
    EXPECT_TRUE(labels.contains(QStringLiteral("EMA050")));

    // Hiding the SMA manager hides its labels but keeps the series in the pane.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_SMAAnchor));
    EXPECT_FALSE(pane->SelectLabel(QStringLiteral("SMA020"))->IsObjectEoD());
    EXPECT_EQ(SeriesOrder(chart), (QStringList{"Price", "SMA020", "EMA050"}));
}

TEST_F(ChartOHLCCtrlFixture, ReplayModeDrawsLinesAndKeysStep)
{
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 200)));
    view.Paint();   // lays out and zooms to the bars
    const double lower = chart->GetZoomLower(), upper = chart->GetZoomUpper();
    ASSERT_LT(lower, upper);
    const unsigned sink = chart->GetChartCtrlSink();
    ASSERT_NE(sink, 0u);

    // A right-arrow release with replay off does nothing.
    QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &right);
    RunPosted();
    EXPECT_EQ(chart->Replay().GetReplayCursor(), 0.0);

    chart->On_CtrlChart(nullptr, CtrlChart_Replay, LPARAM(sink));
    EXPECT_EQ(chart->Replay().GetReplayLimit(), (lower + upper) * 0.5);
    EXPECT_EQ(chart->Replay().GetReplayCursor(), (lower + upper) * 0.5 + 2.0);
    // The shared values are the chart's own "MarketReplay" items.
    EXPECT_EQ(chart->GetReplayLimit(), chart->Replay().GetReplayLimit());
    const int limitX = chart->GetOverlayLine(ChartLine_ReplayLimit);
    const int cursorX = chart->GetOverlayLine(ChartLine_ReplayCursor);
    EXPECT_GT(limitX, 0);
    EXPECT_GT(cursorX, limitX);

    const double before = chart->Replay().GetReplayCursor();
    QCoreApplication::sendEvent(chart, &right);
    RunPosted();
    EXPECT_EQ(chart->Replay().GetReplayCursor(), Replay_StepDate(before, EPUnits_Day, 1));
    EXPECT_GT(chart->Replay().GetReplayCursor(), before);

    chart->On_CtrlChart(nullptr, CtrlChart_Replay, 0);
    EXPECT_EQ(chart->GetOverlayLine(ChartLine_ReplayLimit), -1);
    EXPECT_EQ(chart->GetOverlayLine(ChartLine_ReplayCursor), -1);
}

TEST_F(ChartOHLCCtrlFixture, ClearEALocksClearsSeriesAndAsksToDropACreatedChart)
{
    ChartOHLCCtrl* chart = BuildPriceChart(view, viewProps, QStringLiteral("OHLCv"), &parent);
    GraphDSeries* price = chart->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
    price->SetEALocks(0x280, 0);
    chart->SetEALocks(0x300, 0);
    chart->ClearEALocks();
    EXPECT_EQ(price->GetFlags() & 0x380, 0);
    EXPECT_EQ(chart->GetFlags() & 0x380, 0x100);
}

}   // namespace ChartOHLCCtrlTest
