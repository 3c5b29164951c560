// The adaptive-average overlay in the price chart window: the chart's KAMA command
// builds the "Kaufman" series on the pane with its "KAMA" label, the series computes
// every unit from the replayed bars and paints its line in the label's pen; a second
// command hides both.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/PriceOverlays.h"
#include "Calc/CalcNone.h"
#include "DSeries/GraphDSeriesKAMA.h"
#include "Labels/GraphLabelMAverages.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"

#include <QImage>
#include <QWidget>
#include <climits>
#include <gtest/gtest.h>

namespace PriceOverlayKAMATest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

class KAMAOverlayCommand : public ::testing::Test
{
protected:
    KAMAOverlayCommand() { viewProps = view.Tree().DeclareItem(QStringLiteral("Charts")); }
    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 600};
    DovraField viewProps;
};

// Pixels of exactly that colour in the image.
int CountColour(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

TEST_F(KAMAOverlayCommand, CommandBuildsTheSeriesAndDrawsItsLine)
{
    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 300)));
    const int row = PriceOverlays_Row(QStringLiteral("Kaufman"));
    ASSERT_TRUE(PriceOverlays_IsRegistered(row));
    const QImage before = view.Paint();
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_OverlayKAMA));
    const QImage after = view.Paint();
    ASSERT_FALSE(after.isNull());

    GraphForm* pane = chart->GetGraphForm();
    auto* series = dynamic_cast<GraphDSeriesKAMA*>(pane->SelectDSeries(QStringLiteral("Kaufman")));
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->IsOverlay());
    EXPECT_TRUE(series->IsObjectEoD());
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 1);
    auto* label = dynamic_cast<GraphLabelKAMA*>(pane->SelectLabel(QStringLiteral("KAMA")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label, series->KAMALabel());
    EXPECT_TRUE(label->IsObjectEoD());

    // Computed from the bars: the first daily item's KAMA is its close, the newest has a
    // value, and the script names answer the label's default periods.
    const auto days = series->UnitItems(5);
    ASSERT_GT(days.size(), 11u);
    const auto* first = static_cast<const OverlayItem*>(days[0]);
    EXPECT_DOUBLE_EQ(series->Field(first, KAMA_KAMA), first->close);
    EXPECT_DOUBLE_EQ(series->Field(first, KAMA_ER), 1.0);   // |close - 0| over the same single change
    EXPECT_TRUE(Calc_Has(series->Field(days[days.size() - 1], KAMA_KAMA)));
    EXPECT_EQ(series->GetParam_i(QStringLiteral("ERperiods")), 10);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("fastPERIODS")), 2);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("SLOWperiods")), 30);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("Other")), INT_MIN);

    // The line: pixels of the label's pen colour that the chart without it did not have,
    // and the legend holds a drawn value.
    const LOGPEN pen = label->PenKAMA();
    const QRgb colour = qRgb(pen.lopnColor & 0xFF, (pen.lopnColor >> 8) & 0xFF, (pen.lopnColor >> 16) & 0xFF);
    EXPECT_GT(CountColour(after, colour), CountColour(before, colour) + 100);
    EXPECT_TRUE(Calc_Has(label->LegendValue()));

    // The Y range is the KAMA in view, not a fixed band that would squash the prices.
    double ymin = 0.0, ymax = 0.0;
    series->SummariseLimitsX(-1e9, 1e9, ymin, ymax);
    ASSERT_TRUE(Calc_Has(ymin) && Calc_Has(ymax));
    EXPECT_LE(ymin, ymax);
    EXPECT_GT(ymin, 50.0);   // the walk starts at 100 and the KAMA follows it

    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_OverlayKAMA));
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 0);
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("Kaufman")), series);   // kept, hidden
    EXPECT_FALSE(series->IsObjectEoD());
    EXPECT_FALSE(label->IsObjectEoD());
}

TEST(GraphDSeriesKAMA, WithoutAPaneAnswersNothing)
{
    GraphDSeriesKAMA& series = *new GraphDSeriesKAMA(QStringLiteral("Kaufman"), DrawStyleKAMA_Line);
    EXPECT_EQ(series.KAMALabel(), nullptr);
    EXPECT_EQ(series.GetParam_i(QStringLiteral("ERperiods")), 0);
    EXPECT_EQ(series.GetValue_d(QStringLiteral("KAMA"), 5, 0), kCalcNone);
    EXPECT_EQ(series.GetValue_d(QStringLiteral("ER"), 5, 0), kCalcNone);
    double ymin = 0.0, ymax = 0.0;
    series.SummariseLimitsX(0.0, 1e9, ymin, ymax);
    EXPECT_EQ(ymin, kCalcNone);
    EXPECT_EQ(ymax, kCalcNone);
    series.Release();
}

}   // namespace PriceOverlayKAMATest
