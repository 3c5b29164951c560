// The band and channel overlays in the price chart window, through its overlay
// registry: each command builds its series on the pane (an overlay, shown, with its
// label after the first layout), a second command hides it and its label, the chart
// node's switch follows, and the label's first menu item is the same command.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/PriceOverlays.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cfloat>

namespace PriceOverlayBandsTest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

struct Kind
{
    const char* name;
    unsigned command;
    const char* switchKey;
    const char* seriesTag;
    std::vector<const char*> labels;   // tags of the labels the command shows
    int switchOn;                      // the switch after the first command
};

class BandOverlayCommands : public ::testing::TestWithParam<Kind>
{
protected:
    BandOverlayCommands() { viewProps = view.Tree().DeclareItem(QStringLiteral("Charts")); }
    QWidget parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{900, 600};
    DovraField viewProps;
};

TEST_P(BandOverlayCommands, CommandBuildsShowsAndHidesTheOverlay)
{
    const Kind& k = GetParam();
    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 300)));
    const int row = PriceOverlays_Row(QString::fromLatin1(k.switchKey));
    ASSERT_TRUE(PriceOverlays_IsRegistered(row));
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, k.command));
    ASSERT_FALSE(view.Paint().isNull());
    GraphForm* pane = chart->GetGraphForm();
    GraphDSeries* series = pane->SelectDSeries(QString::fromLatin1(k.seriesTag));
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->IsOverlay());
    EXPECT_TRUE(series->IsObjectEoD());
    EXPECT_EQ(chart->Overlays().GetSwitch(row), k.switchOn);
    EXPECT_FALSE(series->UnitItems(5).empty());   // the price bars were replayed into it
    for (const char* tag : k.labels) {
        GraphLabel* label = pane->SelectLabel(QString::fromLatin1(tag));
        ASSERT_NE(label, nullptr) << tag;
        EXPECT_TRUE(label->IsObjectEoD()) << tag;
        QPoint at;
        QMenu* menu = label->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr) << tag;
        EXPECT_EQ(VantroAction_Id(menu->actions()[0]), k.command) << tag;
    }

    ASSERT_TRUE(Vantro_ExecuteCommand(chart, k.command));
    EXPECT_EQ(chart->Overlays().GetSwitch(row), 0);
    EXPECT_EQ(pane->SelectDSeries(QString::fromLatin1(k.seriesTag)), series);   // kept, hidden
    EXPECT_FALSE(series->IsObjectEoD());
    for (const char* tag : k.labels)
        EXPECT_FALSE(pane->SelectLabel(QString::fromLatin1(tag))->IsObjectEoD()) << tag;
}

INSTANTIATE_TEST_SUITE_P(PriceOverlayBands, BandOverlayCommands,
                         ::testing::Values(Kind{"BB", ID_BollingerBands, "BollingerBands", "BB", {"BB"}, 1},
                                           Kind{"Keltner", ID_KeltnerChannels, "Keltner", "Keltner", {"Keltner"}, 1},
                                           Kind{"Donchian", ID_PriceChannels, "PriceChannels", "Donchian",
                                                {"Donchian"}, 1},
                                           Kind{"Ichimoku", ID_IchimokuCloud, "IchimokuCloud", "Ichimoku",
                                                {"Ichimoku"}, 1},
                                           Kind{"ChandelierShort", ID_ChandelierShort, "ChandelierExit", "Chandelier",
                                                {"Chandelier-Short"}, 2},
                                           Kind{"ChandelierLong", ID_ChandelierLong, "ChandelierExit", "Chandelier",
                                                {"Chandelier-Long"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}   // namespace PriceOverlayBandsTest

namespace PriceOverlayBandsTest {

// A band switched on after the pane was laid out widens the price axis at the next paint:
// every band value in the window lies inside the axis, without a scroll.
TEST(PriceOverlayBandsRange, TheValueAxisTakesTheBandsInViewAtTheirFirstPaint)
{
    QWidget parent;
    GraphHarness view{900, 600};
    DovraField viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
    ChartOHLCCtrl* chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
    view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 300)));
    ASSERT_FALSE(view.Paint().isNull());
    GraphForm* pane = chart->GetGraphForm();
    GraphAxis* axis = pane->SelectDSeries(QStringLiteral("Price"))->GetMapAxisY();
    ASSERT_NE(axis, nullptr);
    const double plainLow = axis->GetViewLimitMin(), plainHigh = axis->GetViewLimitMax();

    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_BollingerBands));
    ASSERT_FALSE(view.Paint().isNull());
    GraphDSeries* bands = pane->SelectDSeries(QStringLiteral("BB"));
    ASSERT_NE(bands, nullptr);
    // The band's own values in the window, read item by item.
    double low = DBL_MAX, high = -DBL_MAX;
    const auto items = bands->UnitItems(5);
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->date < chart->GetZoomLower() || items[i]->date > chart->GetZoomUpper())
            continue;
        const int offset = int(items.size() - 1 - i);
        for (const char* name : {"BB-", "BB+"}) {
            const double v = bands->GetValue_d(QString::fromLatin1(name), 5, offset);
            if (v == -DBL_MAX)
                continue;
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    ASSERT_LT(low, plainLow);   // the walk's bands reach past its prices
    EXPECT_LE(axis->GetViewLimitMin(), low);
    EXPECT_GE(axis->GetViewLimitMax(), high);
    EXPECT_GE(axis->GetViewLimitMax(), plainHigh);

    // Switched off: back to the prices alone.
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_BollingerBands));
    ASSERT_FALSE(view.Paint().isNull());
    EXPECT_EQ(axis->GetViewLimitMin(), plainLow);
    EXPECT_EQ(axis->GetViewLimitMax(), plainHigh);
}

}   // namespace PriceOverlayBandsTest
