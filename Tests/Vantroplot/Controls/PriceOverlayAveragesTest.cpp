// The MESA adaptive, multiple, rainbow and TD moving-average overlays in the price chart
// window: each command builds its series on the pane with its label, the series computes
// from the replayed bars and paints in its label's colours; the same command hides both.
#include "Controls/ChartOHLCCtrl.h"
#include "PumpSettled.h"
#include "Controls/PriceOverlays.h"
#include "Calc/CalcNone.h"
#include "DSeries/GraphDSeriesMAMA.h"
#include "DSeries/GraphDSeriesMAverages.h"
#include "DSeries/GraphDSeriesTDMA.h"
#include "Labels/GraphLabelDemark.h"
#include "Labels/GraphLabelMAverages.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"

#include <QCoreApplication>

#include <QImage>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace PriceOverlayAveragesTest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

// Pixels of exactly that colour (0x00BBGGRR) in the image.
int CountColour(const QImage& image, COLORREF colour)
{
    const QRgb want = qRgb(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF);
    return n;
}

struct Kind
{
    const char* name;
    unsigned command;
    const char* switchKey;
    const char* tag;
    const char* label;
    int switchOn;   // the switch's value while shown
    // The series' type and a value it computed for the newest daily item.
    std::function<bool(GraphDSeries*)> isKind;
    std::function<double(GraphDSeries*, const GraphDSet*)> value;
    // Colours the drawing must add, from the label.
    std::function<std::vector<COLORREF>(GraphLabel*)> colours;
};

std::vector<Kind> Kinds()
{
    return {
        {"MAMA", ID_OverlayMAMA, "EhlersMAMA", "EhlersMAMA", "MAMA", 1,
         [](GraphDSeries* s) { return dynamic_cast<GraphDSeriesMAMA*>(s) != nullptr; },
         [](GraphDSeries* s, const GraphDSet* i) { return static_cast<GraphDSeriesMAMA*>(s)->Field(i, MAMA_MAMA); },
         [](GraphLabel* l) {
             // (FAMA's red and the band's fill share colours with the candles.)
             return std::vector<COLORREF>{dynamic_cast<GraphLabelMAMA*>(l)->PenMAMA().lopnColor};
         }},
        {"MMA", ID_OverlayMMA, "MMA", "MMA", "MMA", 1,
         [](GraphDSeries* s) { return dynamic_cast<GraphDSeriesMMA*>(s) != nullptr; },
         [](GraphDSeries* s, const GraphDSet* i) { return static_cast<GraphDSeriesMMA*>(s)->AverageValue(i, 11); },
         [](GraphLabel* l) { return std::vector<COLORREF>{dynamic_cast<GraphLabelMMA*>(l)->PenShort().lopnColor}; }},
        {"Rainbow", ID_Rainbow, "Rainbow", "Rainbow", "Rainbow", 1,
         [](GraphDSeries* s) { return dynamic_cast<GraphDSeriesRainbow*>(s) != nullptr; },
         [](GraphDSeries* s, const GraphDSet* i) { return static_cast<GraphDSeriesRainbow*>(s)->AverageValue(i, 52); },
         // The last average drawn (98) lies on top.
         [](GraphLabel*) { return std::vector<COLORREF>{0x6CFB03}; }},
        {"TDMA", ID_TDemarkAverageB, "TDMA", "TDMA-B", "TDMA-B", 4,
         [](GraphDSeries* s) { return dynamic_cast<GraphDSeriesTDMA*>(s) != nullptr; },
         nullptr,
         [](GraphLabel* l) {
             // (The bearish red shares its colour with the candles.)
             return std::vector<COLORREF>{dynamic_cast<GraphLabelTDMA*>(l)->PenBullish().lopnColor};
         }},
    };
}

class AverageOverlayCommand : public ::testing::TestWithParam<Kind>
{
protected:
    AverageOverlayCommand() { viewProps = view.Tree().DeclareItem(QStringLiteral("Charts")); }
    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 600};
    DovraField viewProps;
};

TEST_P(AverageOverlayCommand, CommandBuildsTheSeriesAndDrawsIt)
{
    const Kind& k = GetParam();
    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 300)));
    const int row = PriceOverlays_Row(QString::fromLatin1(k.switchKey));
    ASSERT_TRUE(PriceOverlays_IsRegistered(row));
    const QImage before = view.Paint();
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, k.command));
    const QImage after = view.Paint();
    ASSERT_FALSE(after.isNull());

    GraphForm* pane = chart->GetGraphForm();
    GraphDSeries* series = pane->SelectDSeries(QString::fromLatin1(k.tag));
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(k.isKind(series));
    EXPECT_TRUE(series->IsOverlay());
    EXPECT_TRUE(series->IsObjectEoD());
    EXPECT_EQ(chart->Overlays().GetSwitch(row), k.switchOn);
    GraphLabel* label = pane->SelectLabel(QString::fromLatin1(k.label));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsObjectEoD());

    // Computed from the replayed bars: the newest daily item has a value.
    const auto days = series->UnitItems(5);
    ASSERT_GT(days.size(), 100u);
    if (k.value) {
        EXPECT_TRUE(Calc_Has(k.value(series, days[days.size() - 1])));
    }

    // Drawn: pixels of the label's colours that the chart without it did not have.
    for (COLORREF c : k.colours(label))
        EXPECT_GT(CountColour(after, c), CountColour(before, c) + 10) << std::hex << c;

    ASSERT_TRUE(Vantro_ExecuteCommand(chart, k.command));
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 0);
    EXPECT_EQ(pane->SelectDSeries(QString::fromLatin1(k.tag)), series);   // kept, hidden
    EXPECT_FALSE(series->IsObjectEoD());
    EXPECT_FALSE(label->IsObjectEoD());
}

INSTANTIATE_TEST_SUITE_P(Kinds, AverageOverlayCommand, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// The three TD averages live side by side, each with its own label, items inside the
// chart's "TDMA" item, and the command's text names the periods of type I.
TEST(TDMAOverlayCommands, ThreeAveragesKeepTheirOwnLabels)
{
    QWidget parent;
    GraphHarness view{900, 600};
    DovraField viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 200)));
    for (unsigned id : {unsigned(ID_TDemarkAverageA), unsigned(ID_TDemarkAverageB), unsigned(ID_TDemarkAverageC)})
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, id));
    view.Paint();
    GraphForm* pane = chart->GetGraphForm();
    EXPECT_EQ(chart->Overlays().GetSwitch(PriceOverlays_Row(QStringLiteral("TDMA"))), 14);
    for (const char* tag : {"TDMA-A", "TDMA-B", "TDMA-C"}) {
        SCOPED_TRACE(tag);
        auto* series = dynamic_cast<GraphDSeriesTDMA*>(pane->SelectDSeries(QString::fromLatin1(tag)));
        ASSERT_NE(series, nullptr);
        ASSERT_NE(series->TDMALabel(), nullptr);
        EXPECT_EQ(series->TDMALabel()->GetUniqueTag(), QString::fromLatin1(tag));
        EXPECT_EQ(series->ClassItem().GetName(), QString::fromLatin1(tag));
        EXPECT_EQ(series->ClassItem().GetParent().GetName(), QStringLiteral("TDMA"));
    }
    EXPECT_NE(pane->SelectDSeries(QStringLiteral("TDMA-A"))->GetGraphDSet().size(), 0u);
    VantroCmdUI ui(ID_TDemarkAverageA);
    chart->Overlays().OnUpdateToggle(ui);
    EXPECT_EQ(ui.GetText(), QStringLiteral("TDMA I(12,5,4)"));
}

// A stored chart node brings the overlays back: their switches are kept, the series are
// built again, shown, with the settings stored under their items.
TEST(AverageOverlayRestore, StoredSwitchesAndSettingsComeBack)
{
    QWidget parent;
    GraphHarness view{900, 600};
    DovraField viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
    DovraField stored = viewProps.DeclareItem(QStringLiteral("OHLCv"), DovraData(QStringLiteral("OHLCv")));
    stored.DeclareItem(QStringLiteral("Rainbow"), DovraData(1));
    DovraField tdma = stored.DeclareItem(QStringLiteral("TDMA"), DovraData(10));   // A and C
    tdma.DeclareItem(QStringLiteral("TDMA-C"))
        .DeclareItem(QStringLiteral("TDMA-C"))
        .DeclareItem(QStringLiteral("PeriodIaverage"), DovraData(3u));
    stored.DeclareItem(QStringLiteral("DSeriesMMA"))
        .DeclareItem(QStringLiteral("MMA"))
        .DeclareItem(QStringLiteral("ShortTerm"), DovraData(QStringLiteral("4,9")));
    stored.DeclareItem(QStringLiteral("MMA"), DovraData(1));

    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 120)));
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
    view.Paint();

    GraphForm* pane = chart->GetGraphForm();
    EXPECT_EQ(chart->Overlays().GetSwitch(PriceOverlays_Row(QStringLiteral("Rainbow"))), 1);
    EXPECT_EQ(chart->Overlays().GetSwitch(PriceOverlays_Row(QStringLiteral("TDMA"))), 10);
    EXPECT_EQ(chart->Overlays().GetSwitch(PriceOverlays_Row(QStringLiteral("MMA"))), 1);
    for (const char* tag : {"Rainbow", "TDMA-A", "TDMA-C", "MMA"}) {
        GraphDSeries* s = pane->SelectDSeries(QString::fromLatin1(tag));
        ASSERT_NE(s, nullptr) << tag;
        EXPECT_TRUE(s->IsObjectEoD()) << tag;
    }
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("TDMA-B")), nullptr);
    auto* c = dynamic_cast<GraphDSeriesTDMA*>(pane->SelectDSeries(QStringLiteral("TDMA-C")));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->TDMALabel(), nullptr);
    EXPECT_EQ(c->TDMALabel()->PeriodIaverage(), 3u);
    EXPECT_EQ(dynamic_cast<GraphDSeriesTDMA*>(pane->SelectDSeries(QStringLiteral("TDMA-A")))->TDMALabel()->PeriodIaverage(),
              5u);
    auto* mma = dynamic_cast<GraphDSeriesMMA*>(pane->SelectDSeries(QStringLiteral("MMA")));
    ASSERT_NE(mma, nullptr);
    ASSERT_GE(mma->Averages(5).size(), 2u);
    EXPECT_EQ(mma->Averages(5)[0].periods, 4);
    EXPECT_EQ(mma->Averages(5)[1].periods, 9);
}

}   // namespace PriceOverlayAveragesTest
