// Many indicator windows stacked under the price chart in the running program, added
// from the ribbon's "Add 2 Stack": in every bar unit chosen on the ribbon each indicator
// line ends where its drawing rule puts it, in line with the last price bar.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CMainFrame.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <QStringList>
#include <QtTest/QTest>

#include <map>
#include <string>
#include <vector>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

class StackedWindows : public CommandWalk
{
protected:
    // The sample's first price chart in a 1200 x 800 window, the windows of `kinds`
    // added from the ribbon.
    CVantroOHLCvView* OpenWith(const std::vector<const char*>& kinds)
    {
        CVantroOHLCvView* view = OpenSample();
        if (!view)
            return nullptr;
        app->MainFrame()->resize(1600, 1100);
        view->resize(1200, 800);
        Activate(view);
        for (const char* kind : kinds) {
            AddIndicator(QString::fromLatin1(kind));
            if (HasFatalFailure())
                return nullptr;
        }
        Settle();
        return view;
    }
    // The shown window of a kind in the view's stack; null when none.
    static ChartCtrl* WindowOf(CVantroOHLCvView* view, const QString& kind)
    {
        for (ChartCtrl* c = view->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (c->GetChartType() == kind && c->IsObjectEoD())
                return c;
        return nullptr;
    }
    // Every window painted anew, as the screen shows it.
    void PaintAll(CVantroOHLCvView* view)
    {
        view->repaint();
        Settle();
        for (ChartCtrl* c = view->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (c->IsObjectEoD())
                c->repaint();
        Settle();
    }
};

// One bar unit: its ribbon button, and the line windows that have values in it (the
// sample holds a year of bars: twelve months are too few for the slow averages).
struct UnitCase
{
    const char* name;
    int button;
    std::vector<const char*> kinds;
};

void PrintTo(const UnitCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<const char*> kAllLines = {"STO",   "RSI",     "StochRSI", "MACD", "ROC",    "CCI",  "ATR",
                                            "ADX",   "MFI",     "WmR",      "TRIX", "OBV",    "EFI",  "DPO",
                                            "PPO",   "TSI",     "KST",      "Aroon", "Chaikin", "CMF", "Coppock",
                                            "EhlerFT", "PMO",   "PVO",      "Ratio", "SLOPE", "STDEV", "VORTEX"};

// Where a kind's line stands in its bar, by its own drawing rule: the bar's centre (its left
// edge plus half its width, BarCenterOS, where every overlay of the price chart stands too),
// else its date (the left edge) or its right edge.
enum class InBar { Centre, Date, RightEdge };
InBar InBarOf(const std::string& kind)
{
    static const std::map<std::string, InBar> kOwnPlaces = {
        {"STO", InBar::Date}, {"Aroon", InBar::RightEdge}, {"Chaikin", InBar::RightEdge}};
    const auto it = kOwnPlaces.find(kind);
    return it == kOwnPlaces.end() ? InBar::Centre : it->second;
}

std::vector<const char*> Without(std::vector<const char*> kinds, const std::vector<std::string>& out)
{
    std::erase_if(kinds, [&](const char* k) { return std::find(out.begin(), out.end(), k) != out.end(); });
    return kinds;
}

const UnitCase kUnits[] = {
    {.name = "days", .button = ChartCmd::PeriodDaily, .kinds = kAllLines},
    {.name = "weeks", .button = ChartCmd::PeriodWeekly, .kinds = kAllLines},
    {.name = "months", .button = ChartCmd::PeriodMonthly, .kinds = Without(kAllLines, {"MACD", "PPO", "PVO", "KST", "Coppock", "TRIX", "TSI"})},
};

class StackedLines : public StackedWindows, public ::testing::WithParamInterface<UnitCase>
{
};

// With the unit chosen on the ribbon and three months in view (a week's or month's bar
// many pixels wide), each window's line ends in the last price bar at its kind's place
// (InBarOf): the bar's centre, STO's at the bar's left edge, Aroon's and Chaikin's at its
// right edge.
TEST_P(StackedLines, EveryLineEndsAtItsPlaceInTheLastPriceBar)
{
    const UnitCase& c = GetParam();
    CVantroOHLCvView* view = OpenWith(c.kinds);
    ASSERT_NE(view, nullptr);
    view->resize(1200, 800);
    ASSERT_TRUE(ClickRibbon(c.button));
    ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_3MONTHS));
    Settle();
    // The latest bars in view: End pressed in the window.
    QTest::keyClick(view, Qt::Key_End);
    Settle();
    PaintAll(view);
    ChartCtrl* price = view->PriceChart();
    ASSERT_NE(price, nullptr);
    GraphDSeries* bars = price->GetMainSeries();
    int lastBar = -1;
    double lastDate = 0.0;
    for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
        if (item->clientX >= 0) {
            lastBar = item->clientX;
            lastDate = item->date;
        }
    ASSERT_GE(lastBar, 0) << "no price bar painted";
    ASSERT_GE(bars->BarSize(), 10u) << "bars wide enough to tell their edge from their middle";
    for (const char* kind : c.kinds) {
        SCOPED_TRACE(kind);
        ChartCtrl* w = WindowOf(view, QString::fromLatin1(kind));
        ASSERT_NE(w, nullptr);
        GraphDSeries* line = w->GetMainSeries();
        // The last bar's left edge in this window: the windows share the time axis.
        const int edge = w->GetGraphForm()->SelectAxis(QStringLiteral("Period"))->Axis2devX(lastDate, 0);
        const InBar inBar = InBarOf(kind);
        const double place = edge + (inBar == InBar::Date        ? 0.0
                                     : inBar == InBar::RightEdge ? double(line->BarSize())
                                                                 : line->BarSize() / 2.0);
        int last = -1;
        for (GraphDSet* item : line->UnitItems(line->GetPUnits()))
            if (item->clientX >= 0)
                last = item->clientX;
        EXPECT_NEAR(last, place, 1.5) << "the last bar spans " << edge << " .. " << edge + int(line->BarSize());
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Units, StackedLines, ::testing::ValuesIn(kUnits),
                         [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

} // namespace
