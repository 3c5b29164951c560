// The replay's own entries in the running program, chosen from the "Market Replay"
// submenu of a chart window's popup as the user does, judged by what the view (with an
// indicator window or without) paints and what the popup and the ribbon offer: the
// cursor line follows each step; Stop ends the replay (every bar shown again, the lines
// gone, Replay unchecked, Play offered) and Play takes it up again where it stopped;
// Rewind takes the cursor back to the limit (the picture of the replay begun at its
// limit) and is offered only while the cursor is elsewhere, replay on or off. End shows
// the last bar however the view was left short of it (EndKey).
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// Where the replay is driven: the popup of the price chart or of the point-and-figure
// chart; with an indicator window added from the ribbon, whose picture must follow.
struct WindowCase
{
    const char* name;
    const char* added;
    bool pfigure;
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.name;
}

const WindowCase kWindows[] = {
    {.name = "price_chart", .added = nullptr, .pfigure = false},
    {.name = "price_chart_with_an_indicator_window", .added = "RSI", .pfigure = false},
    {.name = "point_and_figure_chart", .added = nullptr, .pfigure = true},
};

// The replay's entries of a chart window's popup and the ribbon's Replay button, as the
// user reaches them.
class ReplayPopup : public CommandWalk
{
protected:
    // The replay entry `id` of the window's popup at `x` (the plot's centre by default):
    // right-clicked down that column until the plot's own popup shows, not a line's or a
    // label's.
    QAction* Entry(UINT id, int x = -1)
    {
        const QRect plot = Plot();
        if (x < 0)
            x = plot.center().x();
        for (int y = plot.top() + 4; y < plot.bottom() - 4; y += 6) {
            QMenu* popup = RightClick(window, QPoint(x, y));
            QAction* replay = nullptr;
            for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
                if (IdOf(a) == ID_ReplayPlay)
                    replay = a;
            if (!replay)
                continue;
            for (QAction* a : Commands(popup))
                if (IdOf(a) == id)
                    return a;
        }
        return nullptr;
    }
    bool Offered(UINT id)
    {
        QAction* a = Entry(id);
        return a && a->isEnabled();
    }
    // Chooses an entry of the submenu, which must be offered.
    void Pick(UINT id, int x = -1)
    {
        QAction* a = Entry(id, x);
        ASSERT_NE(a, nullptr) << id;
        ASSERT_TRUE(a->isEnabled()) << qPrintable(a->text()) << " is not offered";
        a->trigger();
        Settle();
    }
    QRect Plot() const { return window->GetGraphForm()->GetClientRectGraph().ToQRect(); }
    // The x of the bar two fifths along those the window drew (a point-and-figure
    // chart's columns may end well before the plot's right edge); -1 when none.
    int OverABar() const
    {
        window->grab();
        GraphDSeries* main = window->GetMainSeries();
        std::vector<int> xs;
        for (GraphDSet* item : main->UnitItems(main->GetPUnits()))
            if (item->clientX > Plot().left() && item->clientX < Plot().right())
                xs.push_back(item->clientX);
        std::sort(xs.begin(), xs.end());
        return xs.empty() ? -1 : xs[xs.size() * 2 / 5];
    }
    // What the view paints now: every chart window of it.
    QImage Picture() const { return Fresh(view); }
    // Steps on until the view shows more (a point-and-figure column may take several
    // bars before it draws a box); false when forty steps showed nothing.
    bool StepUntilChanged()
    {
        const QImage from = Picture();
        for (int i = 0; i < 40; ++i) {
            Pick(ID_ReplayStep);
            if (HasFatalFailure())
                return false;
            if (Picture() != from)
                return true;
        }
        return false;
    }
    bool ReplayChecked()
    {
        QToolButton* b = RibbonButton(ChartBaseCmd::Replay);
        app->MainFrame()->UpdateCommandUI();
        return b && b->defaultAction()->isChecked();
    }

    QWidget* view = nullptr;
    ChartCtrl* window = nullptr;
};

class ReplayControls : public ReplayPopup, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P(ReplayControls, StopEndsTheReplayAndRewindGoesBackToTheLimit)
{
    const WindowCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    app->MainFrame()->resize(1800, 1300);
    CVantroPFigureView* pfigure = c.pfigure ? OpenPFigure() : nullptr;
    ASSERT_TRUE(pfigure || !c.pfigure);
    view = pfigure ? static_cast<QWidget*>(pfigure) : price;
    view->resize(1000, 800);
    Activate(view);
    window = pfigure ? static_cast<ChartCtrl*>(pfigure->Chart()) : price->PriceChart();
    ASSERT_NE(window, nullptr);
    if (c.added)
        ASSERT_NE(AddedIndicator(price, c.added), nullptr);
    Settle();
    const QImage off = Picture();
    EXPECT_FALSE(ReplayChecked());
    EXPECT_FALSE(Offered(ID_ReplayStop)) << "Stop offered with replay off";
    EXPECT_FALSE(Offered(ID_ReplayRewind)) << "Rewind offered with no limit";

    // The limit set at a bar two fifths along, then Play: the replay begins at its limit.
    const int limitAt = OverABar();
    ASSERT_GE(limitAt, 0) << "the window shows no bar";
    Pick(ID_ReplayLimit, limitAt);
    EXPECT_EQ(Picture(), off) << "the limit shows nothing while replay is off";
    EXPECT_FALSE(Offered(ID_ReplayRewind)) << "Rewind offered with the cursor at the limit, replay off";
    Pick(ID_ReplayPlay);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(ReplayChecked());
    const QImage atLimit = Picture();
    ASSERT_NE(atLimit, off) << "the replay hides nothing and draws no line";
    EXPECT_FALSE(Offered(ID_ReplayPlay));
    EXPECT_TRUE(Offered(ID_ReplayStop));
    EXPECT_FALSE(Offered(ID_ReplayRewind)) << "Rewind offered with the cursor at the limit";

    // Steps on: the cursor leaves the limit, its line with it (where Replay switched off
    // and on again on the ribbon draws it), and Rewind takes it back.
    ASSERT_TRUE(StepUntilChanged()) << "the steps showed nothing";
    const QImage firstSteps = Picture();
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_FALSE(ReplayChecked());
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    EXPECT_EQ(Picture(), firstSteps) << "after the steps the cursor line stood where it was";
    EXPECT_TRUE(Offered(ID_ReplayRewind));
    Pick(ID_ReplayRewind);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Picture(), atLimit) << "Rewind did not take the replay back to its limit";
    EXPECT_FALSE(Offered(ID_ReplayRewind)) << "Rewind offered again at the limit";

    // Steps on again, then Stop: the replay ends in the whole view, as Replay chosen again.
    ASSERT_TRUE(StepUntilChanged()) << "the steps showed nothing";
    const QImage stepped = Picture();
    Pick(ID_ReplayStop);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Picture(), off) << "after Stop the view still replays";
    EXPECT_FALSE(ReplayChecked()) << "Replay still checked on the ribbon after Stop";
    EXPECT_FALSE(Offered(ID_ReplayStop));
    EXPECT_FALSE(Offered(ID_ReplayStep));

    // Play takes the replay up where Stop left it.
    Pick(ID_ReplayPlay);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Picture(), stepped) << "Play did not resume where the replay stopped";

    // Stopped away from the limit, Rewind is offered and the next Play begins at the limit.
    Pick(ID_ReplayStop);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Offered(ID_ReplayRewind)) << "Rewind not offered with the cursor away from the limit, replay off";
    Pick(ID_ReplayRewind);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Picture(), off) << "Rewind showed a replay while replay is off";
    EXPECT_FALSE(Offered(ID_ReplayRewind));
    Pick(ID_ReplayPlay);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Picture(), atLimit) << "after Rewind, Play did not begin at the limit";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Windows, ReplayControls, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// End shows the data's last bar of the unit, however the view was left short of it:
// Left pressed with each paint awaited or typed ahead of the paints (a fast hand, a busy
// machine), in every unit and zoom; and a replay stepped back and switched off by each
// road. A view that lays out at its next paint must not let End start from a scroll
// position that paint has not caught up with yet, and a window shorter than one bar's
// period (three months of years) must still hold the last bar.
enum class ShortRoad
{
    Keys,            // Left ten times, each paint awaited
    KeysTypedAhead,  // Left ten times and End, no paint in between
    ReplayRibbon,    // Replay on, Left ten times, the ribbon's Replay off
    ReplayPopupStop, // ... the popup's Market Replay > Stop
    ReplayEscape     // ... Escape
};

struct EndKeyCase
{
    std::string name;
    int unit;
    unsigned zoom;
    ShortRoad road;
};

void PrintTo(const EndKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EndKeyCase> EndKeyCaseTable()
{
    const std::pair<const char*, int> units[] = {{"years", ChartCmd::PeriodYearly},
                                                 {"quarters", ChartCmd::PeriodQuarterly},
                                                 {"months", ChartCmd::PeriodMonthly},
                                                 {"weeks", ChartCmd::PeriodWeekly},
                                                 {"days", ChartCmd::PeriodDaily}};
    const std::pair<const char*, unsigned> zooms[] = {
        {"3_months", ChartCmd::ID_ZOOM_3MONTHS}, {"6_months", ChartCmd::ID_ZOOM_6MONTHS},
        {"1_year", ChartCmd::ID_ZOOM_1YEAR},     {"2_years", ChartCmd::ID_ZOOM_2YEARS},
        {"5_years", ChartCmd::ID_ZOOM_5YEARS},   {"10_years", ChartCmd::ID_ZOOM_10YEARS},
        {"whole", ChartCmd::ID_ZOOM_WHOLEPERIOD}, {"auto", ChartCmd::ID_ZOOM_AUTO}};
    std::vector<EndKeyCase> cases;
    for (const auto& [unitName, unit] : units)
        for (const auto& [zoomName, zoom] : zooms)
            for (const auto& [roadName, road] :
                 {std::pair{"Left", ShortRoad::Keys}, std::pair{"Left_typed_ahead", ShortRoad::KeysTypedAhead}})
                cases.push_back({std::string(unitName) + "_" + zoomName + "_" + roadName, unit, zoom, road});
    // The replay's roads off, in the units whose bars the sample's automatic zoom scrolls.
    const std::pair<const char*, ShortRoad> offRoads[] = {{"replay_off_by_ribbon", ShortRoad::ReplayRibbon},
                                                     {"replay_off_by_popup_Stop", ShortRoad::ReplayPopupStop},
                                                     {"replay_off_by_Escape", ShortRoad::ReplayEscape}};
    for (const auto& [unitName, unit] : {units[2], units[3], units[4]})
        for (const auto& [roadName, road] : offRoads)
            cases.push_back({std::string(unitName) + "_auto_" + roadName, unit, ChartCmd::ID_ZOOM_AUTO, road});
    return cases;
}

class EndKey : public ReplayPopup, public ::testing::WithParamInterface<EndKeyCase>
{
protected:
    // The date of the last price bar the window drew, 0 when none.
    double LastDrawn() const
    {
        window->grab();
        GraphDSeries* bars = window->GetMainSeries();
        double last = 0.0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            if (item->clientX >= 0)
                last = std::max(last, item->date);
        return last;
    }
    // The date of the data's last bar in the unit shown.
    double LastOfData() const
    {
        GraphDSeries* bars = window->GetMainSeries();
        double last = 0.0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            last = std::max(last, item->date);
        return last;
    }
    // A key where the user's keys go: the widget the click in the plot focused.
    QWidget* Keys() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == view || view->isAncestorOf(focus)) ? focus : nullptr;
    }
    void Press(Qt::Key key)
    {
        QWidget* keys = Keys();
        ASSERT_NE(keys, nullptr) << "the chart has not the keys";
        QTest::keyClick(keys, key);
        Settle();
    }
};

TEST_P(EndKey, EndShowsTheLastBar)
{
    const EndKeyCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    view = price;
    Activate(view);
    window = price->PriceChart();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ClickRibbon(c.unit));
    Settle();
    ASSERT_TRUE(ClickRibbon(int(c.zoom)));
    Settle();
    const double lastBar = LastOfData();
    ASSERT_GT(lastBar, 0.0) << "no bars in the unit";
    QScrollBar* bar = price->horizontalScrollBar();
    QTest::mouseClick(window, Qt::LeftButton, {}, Plot().center());
    Settle();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    {
        SCOPED_TRACE("End at once");
        EXPECT_SOON_EQ(LastDrawn(), lastBar);
    }
    // Whether the window is shorter than the data: then Left leaves the view short.
    const bool scrolls = bar->maximum() > 0;

    const bool replay = c.road != ShortRoad::Keys && c.road != ShortRoad::KeysTypedAhead;
    if (replay) {
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        ASSERT_TRUE(ReplayChecked());
    }
    if (c.road == ShortRoad::KeysTypedAhead) {
        QWidget* keys = Keys();
        ASSERT_NE(keys, nullptr) << "the chart has not the keys";
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(keys, Qt::Key_Left);
        QTest::keyClick(keys, Qt::Key_End);
        Settle();
    } else {
        for (int i = 0; i < 10; ++i)
            ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Left));
        switch (c.road) {
        case ShortRoad::ReplayRibbon: ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay)); break;
        case ShortRoad::ReplayPopupStop: ASSERT_NO_FATAL_FAILURE(Pick(ID_ReplayStop)); break;
        case ShortRoad::ReplayEscape: ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Escape)); break;
        default: break;
        }
        Settle();
        ASSERT_FALSE(ReplayChecked()) << "the replay is still on";
        if (scrolls) {
            SCOPED_TRACE("Left leaves the view short of the last bar");
            ASSERT_SOON_TRUE(LastDrawn() > 0.0 && LastDrawn() < lastBar);
        }
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    }
    SCOPED_TRACE("End shows the last bar");
    EXPECT_SOON_EQ(LastDrawn(), lastBar);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the scroll bar short of its end";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(UnitsZoomsAndRoads, EndKey, ::testing::ValuesIn(EndKeyCaseTable()),
                         [](const ::testing::TestParamInfo<EndKeyCase>& info) { return info.param.name; });

} // namespace
