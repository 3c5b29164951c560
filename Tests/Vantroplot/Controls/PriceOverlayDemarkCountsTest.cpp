// The TD sequential and pivot-point overlays in the price chart window, through its
// overlay registry: the chart's commands build the "TDemark" and "PIVOTS" series on the
// pane, the series compute from the replayed bars, show their labels and paint; the
// pivot commands switch methods on and off as bits of one series; a second command
// hides.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/PriceOverlays.h"
#include "DSeries/GraphDSeriesPIVOT.h"
#include "DSeries/GraphDSeriesTDemark.h"
#include "Labels/GraphLabelDemark.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

namespace PriceOverlayDemarkCountsTest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

class PriceOverlayDemarkCommands : public ::testing::Test
{
protected:
    PriceOverlayDemarkCommands() { viewProps = view.Tree().DeclareItem(QStringLiteral("Charts")); }
    ChartOHLCCtrl* Chart()
    {
        ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 300)));
        return chart;
    }
    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 600};
    DovraField viewProps;
};

// Pixels of exactly that colour (a COLORREF) in the image.
int CountColour(const QImage& image, COLORREF c)
{
    const QRgb colour = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(PriceOverlayDemarkCommands, TDemarkCommandBuildsDrawsAndHides)
{
    ChartOHLCCtrl* chart = Chart();
    const int row = PriceOverlays_Row(QStringLiteral("TDemark"));
    ASSERT_TRUE(PriceOverlays_IsRegistered(row));
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_TDemark));
    ASSERT_FALSE(view.Paint().isNull());

    GraphForm* pane = chart->GetGraphForm();
    auto* series = dynamic_cast<GraphDSeriesTDemark*>(pane->SelectDSeries(QStringLiteral("TDemark")));
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->IsOverlay());
    EXPECT_TRUE(series->IsObjectEoD());
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 1);
    GraphLabelTDemark* label = series->TDemarkLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(pane->SelectLabel(QStringLiteral("TDemark")), label);
    EXPECT_TRUE(label->IsObjectEoD());

    // A walk of 300 days holds completed setups; the bars drawn over record their place
    // and the texts drawn at them.
    const auto days = series->UnitItems(5);
    ASSERT_EQ(days.size(), 300u);
    size_t completed = 0, placed = 0, texts = 0;
    for (size_t i = 0; i < days.size(); ++i) {
        completed += series->Field(days[i], TD_BuySetup) == 'C' || series->Field(days[i], TD_SellSetup) == 'C';
        placed += days[i]->clientX >= 0;
        texts += !series->DrawnAt(i).isEmpty();
    }
    EXPECT_GT(completed, 0u);
    EXPECT_EQ(placed, days.size());
    EXPECT_GT(texts, 9u);

    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_TDemark));
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 0);
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("TDemark")), series);   // kept, hidden
    EXPECT_FALSE(series->IsObjectEoD());
    EXPECT_FALSE(label->IsObjectEoD());
}

TEST_F(PriceOverlayDemarkCommands, PivotCommandsSwitchMethodsOfOneSeries)
{
    ChartOHLCCtrl* chart = Chart();
    const int row = PriceOverlays_Row(QStringLiteral("PIVOTS"));
    ASSERT_TRUE(PriceOverlays_IsRegistered(row));
    const QImage before = view.Paint();
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PivotStandard));
    const QImage after = view.Paint();

    GraphForm* pane = chart->GetGraphForm();
    auto* series = dynamic_cast<GraphDSeriesPIVOT*>(pane->SelectDSeries(QStringLiteral("PIVOTS")));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(chart->Overlays().GetSwitch(row), PivotMethod_Standard);
    EXPECT_EQ(series->GetCalcType(), PivotMethod_Standard);
    GraphLabelPIVOT* standard = series->MethodLabel(PivotMethod_Standard);
    ASSERT_NE(standard, nullptr);
    EXPECT_TRUE(standard->IsObjectEoD());
    EXPECT_EQ(series->MethodLabel(PivotMethod_Fibonacci), nullptr);
    // The daily view: one record per monthly bar of the ten months.
    EXPECT_GE(series->Records(PivotMethod_Standard, 5).size(), 10u);
    // Its lines in the standard pen's colour, and the legend holds the levels drawn.
    EXPECT_GT(CountColour(after, standard->PenStandard().lopnColor),
              CountColour(before, standard->PenStandard().lopnColor) + 100);
    EXPECT_NE(standard->LegendValue(GraphLabelPIVOT::P), 0.0);

    // Fibonacci joins as a second bit: its own label after the next calculation.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PivotFibonacci));
    view.Paint();
    EXPECT_EQ(chart->Overlays().GetSwitch(row), PivotMethod_Standard | PivotMethod_Fibonacci);
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("PIVOTS")), series);
    GraphLabelPIVOT* fibo = series->MethodLabel(PivotMethod_Fibonacci);
    ASSERT_NE(fibo, nullptr);
    EXPECT_TRUE(fibo->IsObjectEoD());
    EXPECT_FALSE(series->Records(PivotMethod_Fibonacci, 5).empty());

    // Standard off: its label hidden, Fibonacci stays.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_PivotStandard));
    view.Paint();
    EXPECT_EQ(chart->Overlays().GetSwitch(row), PivotMethod_Fibonacci);
    EXPECT_FALSE(standard->IsObjectEoD());
    EXPECT_TRUE(fibo->IsObjectEoD());
}

}   // namespace PriceOverlayDemarkCountsTest
