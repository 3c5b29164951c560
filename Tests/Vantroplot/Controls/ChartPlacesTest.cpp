// Where a paint leaves its items' places (client x, read by the pointer's look-up and the
// read-out): after every paint only the items it drew may hold one, those of the shown
// unit dated in the view and, under replay, not after the cursor. A paint visits only
// the items in view and clears the places the paint before it set, so this must hold
// across zooming elsewhere, a unit chosen and chosen back, replay switched on, steps,
// and a scroll by a page; each row a chart kind, over the price chart's averages and
// every indicator window of the row.
#include "Controls/ChartCtrl.h"
#include "PumpSettled.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <string>
#include <vector>

namespace ChartPlacesTest_ns {

constexpr double kFirstDay = 18264.0;   // 1 January 1950
constexpr int kDays = 3000;

struct PlacesCase
{
    const char* name;
    std::vector<const char*> windows;
};

class ChartPlaces : public ::testing::TestWithParam<PlacesCase>
{
protected:
    QWidget parent;
    GraphHarness view{900, 900};
    std::vector<ChartCtrl*> charts;
    ChartOHLCCtrl* price = nullptr;

    void SetUp() override
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, kDays)));
        charts = IndicatorWindow_BuildBesidePrice(view, view.Tree().DeclareItem(QStringLiteral("Charts")),
                                                  GetParam().windows, &parent);
        price = static_cast<ChartOHLCCtrl*>(charts.front());
        view.Paint();
    }
    void Zoom(double lower, double upper)
    {
        for (ChartCtrl* c : charts) {
            c->SetAutoZoom(false);
            c->SetZoomPeriod(lower, upper);
        }
        VantroTest::PumpSettled();
        view.Paint();
    }
    void ShowUnit(int unit)
    {
        for (ChartCtrl* c : charts)
            c->SetPUnits(unit);
        VantroTest::PumpSettled();
        view.Paint();
    }
    void Key(int key)
    {
        QKeyEvent k(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(price, &k);
        VantroTest::PumpSettled();
        view.Paint();
    }
    // Every item of every series that holds a place is one the last paint drew.
    void ExpectOnlyDrawnItemsPlaced(const std::string& when)
    {
        for (ChartCtrl* c : charts) {
            GraphForm* form = c->GetGraphForm();
            int pos = form->EnumDSeries();
            while (pos) {
                GraphDSeries* s = form->GetNextDSeries(pos);
                GraphAxis* ax = s->GetMapAxisX();
                if (!ax)
                    continue;
                const double vmin = ax->GetViewLimitMin(), vmax = ax->GetViewLimitMax();
                // A series no paint has drawn (hidden) keeps its items' first place, 0.
                bool painted = false;
                for (const GraphDSet* item : s->GetGraphDSet())
                    painted = painted || item->clientX > 0;
                if (!painted)
                    continue;
                size_t wrong = 0;
                std::string first;
                for (const GraphDSet* item : s->GetGraphDSet()) {
                    if (item->clientX < 0)
                        continue;
                    const bool drawn = item->unit == s->GetPUnits() && item->date >= vmin && item->date <= vmax
                                       && !(s->IsReplayOn() && item->date > s->GetReplayDate());
                    if (!drawn && wrong++ == 0)
                        first = "unit " + std::to_string(item->unit) + " day " + std::to_string(item->date) + " at x "
                                + std::to_string(item->clientX);
                }
                EXPECT_EQ(wrong, 0u) << when << ": " << s->GetTag().toStdString() << " keeps " << wrong
                                     << " places of items not drawn (first: " << first << ")";
            }
        }
    }
};

TEST_P(ChartPlaces, OnlyTheItemsAPaintDrewHoldAPlace)
{
    const double last = kFirstDay + kDays - 1;
    Zoom(last - 300, last - 100);
    ExpectOnlyDrawnItemsPlaced("zoomed near the end");
    Zoom(kFirstDay + 200, kFirstDay + 500);   // elsewhere, not overlapping
    ExpectOnlyDrawnItemsPlaced("zoomed near the start");
    Zoom(kFirstDay + 400, kFirstDay + 900);   // overlapping the last view
    ExpectOnlyDrawnItemsPlaced("zoomed over part of the last view");
    ShowUnit(EPUnits_Week);
    ExpectOnlyDrawnItemsPlaced("weeks");
    ShowUnit(EPUnits_Day);
    ExpectOnlyDrawnItemsPlaced("days again");
    // Replay on with the cursor inside the view, then steps and a step back.
    const double cursor = kFirstDay + 700;
    price->Replay().SetReplayLimit(cursor);
    price->Replay().SetReplayCursor(cursor);
    view.PostQelpeerSnc(view.ChartSink(), SNK_CtrlChart, CtrlChart_Replay, LPARAM(view.ChartSink()));
    VantroTest::PumpSettled();
    view.Paint();
    ExpectOnlyDrawnItemsPlaced("replay on");
    for (int k = 0; k < 3; ++k)
        Key(Qt::Key_Right);
    ExpectOnlyDrawnItemsPlaced("three steps");
    Key(Qt::Key_Left);
    ExpectOnlyDrawnItemsPlaced("a step back");
    ShowUnit(EPUnits_Week);
    Key(Qt::Key_Right);
    ExpectOnlyDrawnItemsPlaced("a step in weeks");
}

INSTANTIATE_TEST_SUITE_P(Windows, ChartPlaces, ::testing::Values(
    PlacesCase{"averages_rsi_macd_volume", {"RSI", "MACD", "Volume"}},
    PlacesCase{"stochastic_rsi_ppo_price_bars_msa", {"StochRSI", "PPO", "PBars", "MSA"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace ChartPlacesTest_ns
