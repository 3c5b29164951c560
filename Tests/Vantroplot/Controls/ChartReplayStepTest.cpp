// Market replay steps taken with the keyboard over a view of a price chart (with its
// simple and exponential averages) and indicator windows show what the same view opened
// with the cursor already there shows: pixel for pixel, in the unit stepped and in every
// other unit chosen afterwards, across the ends of weeks, months and quarters. (A step
// remakes in place the coarse bars whose period holds the cursor; a load of every bar
// is what it must equal.) The price bars are drawn in each style the price label's
// popup offers for bars, since each draws other values of the remade bars (the codes,
// the Heikin-Ashi values, the ranges).
#include "Controls/ChartCtrl.h"
#include "PumpSettled.h"
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>
#include <memory>
#include <tuple>
#include <vector>

namespace ChartReplayStepTest_ns {

constexpr double kFirstDay = 18264.0;   // 1 January 1950
constexpr int kDays = 700;

// The view of one case: the bars, the windows, one unit, a fixed zoom, replay on at
// `cursor` (switched on with the cursor already there).
struct ReplayView
{
    QWidget parent;
    GraphHarness view{900, 900};
    std::vector<ChartCtrl*> charts;
    ChartOHLCCtrl* price = nullptr;

    ReplayView(const std::vector<const char*>& windows, int unit, double cursor, double lower, double upper,
               unsigned style, int days, bool signalLine = false)
    {
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, days)));
        charts = IndicatorWindow_BuildBesidePrice(view, view.Tree().DeclareItem(QStringLiteral("Charts")), windows,
                                                  &parent);
        price = static_cast<ChartOHLCCtrl*>(charts.front());
        // The RSI's signal line switched on by its chart's command.
        for (size_t k = 0; signalLine && k < windows.size(); ++k)
            if (QLatin1String(windows[k]) == QLatin1String("RSI"))
                Vantro_ExecuteCommand(charts[k + 1], ID_SignalLine);
        VantroTest::PumpSettled();
        ShowUnit(unit);
        view.Paint();
        if (style)
            ChooseStyle(style);
        for (ChartCtrl* c : charts) {
            c->SetAutoZoom(false);
            c->SetZoomPeriod(lower, upper);
        }
        price->Replay().SetReplayLimit(cursor);
        price->Replay().SetReplayCursor(cursor);
        view.PostQelpeerSnc(view.ChartSink(), SNK_CtrlChart, CtrlChart_Replay, LPARAM(view.ChartSink()));
        VantroTest::PumpSettled();
    }
    // The price label's popup (a right click on the label), entry `id`.
    void ChooseStyle(unsigned id)
    {
        GraphLabel* label = price->GetGraphForm()->SelectLabel(QStringLiteral("OHLC"));
        ASSERT_NE(label, nullptr);
        QMenu* popup = price->OnContextMenu(price->mapToGlobal(label->GetObjectRect().ToQRect().center()));
        ASSERT_NE(popup, nullptr);
        QAction* entry = nullptr;
        std::vector<QMenu*> menus{popup};   // the popup and its submenus
        for (size_t m = 0; m < menus.size(); ++m)
            for (QAction* a : menus[m]->actions()) {
                if (a->menu())
                    menus.push_back(a->menu());
                else if (VantroAction_Id(a) == id)
                    entry = a;
            }
        ASSERT_NE(entry, nullptr) << "no entry " << id << " in the price label's popup";
        entry->trigger();
        VantroTest::PumpSettled();
        view.Paint();
    }
    void ShowUnit(int unit)
    {
        for (ChartCtrl* c : charts)
            c->SetPUnits(unit);
    }
    // The right arrow released on the price chart: one step of the unit shown.
    void Step()
    {
        QKeyEvent right(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(price, &right);
        VantroTest::PumpSettled();
    }
    double Cursor() const { return price->GetReplayCursor(); }
};

struct StepCase
{
    const char* name;
    int unit;    // the unit stepped
    int steps;
    std::vector<const char*> windows;
    unsigned style = 0;   // the price label's popup entry chosen first (0: the style the chart opens in)
    // The cursor's first day (0: Wednesday 26 September 1951, or Monday 15 October 1951
    // for the month steps), the zoom's days before it and the weekday bars loaded.
    double start = 0.0;
    double before = 400.0;
    int days = kDays;
    bool signalLine = false;   // the RSI's signal line on
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

const StepCase kCases[] = {
    {.name = "days_over_a_month_end", .unit = EPUnits_Day, .steps = 9, .windows = {"RSI", "MACD", "Volume"}},
    {.name = "weeks_over_a_quarter_end", .unit = EPUnits_Week, .steps = 7, .windows = {"RSI", "MACD", "Volume"}},
    {.name = "weeks_in_candles", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"}, .style = ID_PriceChartsCandle},
    {.name = "weeks_in_ohlc_bars", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"}, .style = ID_PriceChartsOHLC},
    {.name = "weeks_in_heikin_ashi", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"},
     .style = ID_PriceChartsHeikinAshi},
    {.name = "weeks_in_a_line", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"}, .style = ID_PriceChartsLine},
    {.name = "months_in_heikin_ashi", .unit = EPUnits_Month, .steps = 4, .windows = {"Volume"},
     .style = ID_PriceChartsHeikinAshi},
    // More weeks in view than the plot has pixel columns: each column draws the extremes
    // of its two or three weeks (cursor on Wednesday 26 September 1990, 2,085 weeks shown).
    {.name = "weeks_in_columns_of_candles", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"},
     .style = ID_PriceChartsCandle, .start = 33142.0, .before = 14600.0, .days = 10900},
    {.name = "weeks_in_columns_of_heikin_ashi", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"},
     .style = ID_PriceChartsHeikinAshi, .start = 33142.0, .before = 14600.0, .days = 10900},
    {.name = "weeks_in_columns_of_a_line", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"},
     .style = ID_PriceChartsLine, .start = 33142.0, .before = 14600.0, .days = 10900},
    {.name = "months_over_a_year_end", .unit = EPUnits_Month, .steps = 4, .windows = {"PPO", "ROC", "Volume"}},
    {.name = "weeks_stochastic_rsi_over_a_quarter_end", .unit = EPUnits_Week, .steps = 7, .windows = {"StochRSI", "Volume"}},
    {.name = "months_rsi_over_a_year_end", .unit = EPUnits_Month, .steps = 4, .windows = {"RSI", "StochRSI"}},
    {.name = "weeks_rsi_signal_line_over_a_quarter_end", .unit = EPUnits_Week, .steps = 7, .windows = {"RSI"},
     .signalLine = true},
    // The momentum kinds that resume at the first remade bar, and one that calculates whole.
    {.name = "weeks_of_momentum_kinds", .unit = EPUnits_Week, .steps = 7, .windows = {"PVO", "TRIX", "TSI"}},
    {.name = "weeks_of_more_momentum_kinds", .unit = EPUnits_Week, .steps = 7, .windows = {"PPO", "PMO", "KST"}},
    {.name = "weeks_of_the_rates_of_change", .unit = EPUnits_Week, .steps = 7, .windows = {"ROC", "Coppock", "Ratio"}},
    // MACD and PPO over forty years of weeks (cursor on Wednesday 26 September 1990).
    {.name = "weeks_of_a_long_macd", .unit = EPUnits_Week, .steps = 7, .windows = {"MACD", "PPO"}, .start = 33142.0,
     .before = 14600.0, .days = 10900},
    // A few weeks in view: the volume axis spans the weeks up to the cursor only.
    {.name = "weeks_of_volume_in_a_narrow_view", .unit = EPUnits_Week, .steps = 7, .windows = {"Volume"},
     .before = 24.0},
    // Kinds that are loaded again at every step, beside the ones remade in place.
    {.name = "days_beside_loaded_kinds", .unit = EPUnits_Day, .steps = 6, .windows = {"STO", "ATR", "OBV"}},
};

// A signal list as unit, date and value per signal.
std::vector<std::tuple<int, double, double>> Signals(const std::vector<STradeSignal>& list)
{
    std::vector<std::tuple<int, double, double>> out;
    for (const STradeSignal& s : list)
        out.emplace_back(s.unit, s.date, s.y);
    return out;
}

class ChartReplayStep : public ::testing::TestWithParam<StepCase>
{
};

// The cursor starts on Wednesday 26 September 1951 (or the row's day), four days before
// the end of a month and quarter (on Monday 15 October 1951 for the month steps), with
// the zoom reaching past every step.
TEST_P(ChartReplayStep, AStepShowsWhatTheViewOpenedAtTheCursorShows)
{
    const StepCase& c = GetParam();
    const double start = c.start ? c.start : c.unit == EPUnits_Month ? 18916.0 : 18897.0;
    const double lower = start - c.before, upper = start + 200.0;
    ReplayView stepped(c.windows, c.unit, start, lower, upper, c.style, c.days, c.signalLine);
    ASSERT_EQ(stepped.Cursor(), start);
    for (int i = 0; i < c.steps; ++i) {
        const double before = stepped.Cursor();
        stepped.Step();
        ASSERT_GT(stepped.Cursor(), before) << "step " << i;
        const QImage shown = stepped.view.Paint();
        ReplayView opened(c.windows, c.unit, stepped.Cursor(), lower, upper, c.style, c.days, c.signalLine);
        const QImage want = opened.view.Paint();
        ASSERT_EQ(shown.size(), want.size());
        EXPECT_TRUE(shown == want) << "step " << i << ", cursor on day " << stepped.Cursor();
        // The buy and sell signals each window holds (drawn when switched on), in order.
        for (size_t k = 1; k < stepped.charts.size(); ++k) {
            const QString kind = QString::fromLatin1(c.windows[k - 1]);
            const GraphDSeries* a = stepped.charts[k]->GetGraphForm()->SelectDSeries(kind);
            const GraphDSeries* b = opened.charts[k]->GetGraphForm()->SelectDSeries(kind);
            ASSERT_TRUE(a && b) << c.windows[k - 1];
            EXPECT_EQ(Signals(a->BuySignals()), Signals(b->BuySignals())) << "step " << i << ", " << c.windows[k - 1];
            EXPECT_EQ(Signals(a->SellSignals()), Signals(b->SellSignals())) << "step " << i << ", " << c.windows[k - 1];
        }
        if (shown != want)
            break;
    }
    // Every unit chosen after the steps shows the bars as they stand at the cursor, each
    // window as the opened view's (a window with no value in view among them: a MACD or
    // PPO of a few year or quarter bars, a PVO of year, quarter and month bars).
    ReplayView opened(c.windows, c.unit, stepped.Cursor(), lower, upper, c.style, c.days, c.signalLine);
    for (int unit = EPUnits_Year; unit <= EPUnits_Day; ++unit) {
        stepped.ShowUnit(unit);
        opened.ShowUnit(unit);
        const QImage a = stepped.view.Paint(), b = opened.view.Paint();
        for (size_t k = 0; k < stepped.charts.size(); ++k) {
            const QRect r = stepped.charts[k]->GetGraphForm()->GetObjectRect().ToQRect();
            ASSERT_EQ(r, opened.charts[k]->GetGraphForm()->GetObjectRect().ToQRect());
            EXPECT_TRUE(a.copy(r) == b.copy(r)) << "unit " << EPUnits_Name(unit).toStdString() << ", window " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Units, ChartReplayStep, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}   // namespace ChartReplayStepTest_ns
