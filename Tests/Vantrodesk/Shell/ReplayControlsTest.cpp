// The replay's own entries in the running program, chosen from the "Market Replay"
// submenu of a chart window's popup as the user does, judged by what the view (with an
// indicator window or without) paints and what the popup and the ribbon offer: the
// cursor line follows each step; Stop ends the replay (every bar shown again, the lines
// gone, Replay unchecked, Play offered) and Play takes it up again where it stopped;
// Rewind takes the cursor back to the limit (the picture of the replay begun at its
// limit) and is offered only while the cursor is elsewhere, replay on or off. End shows
// the last bar however the view was left short of it, and Home the first (EndKey); a
// replay switched on shows the bars up to its cursor wherever the view stood
// (ReplayStart); a data set of one, two or three bars shows them all (ShortData).
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "StoredBar.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartReplay.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <cfloat>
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
// machine), in every unit and zoom; a replay stepped back and switched off by each road;
// a press or the wheel on the scroll bar after keys typed ahead. A view that lays out at
// its next paint must not let End or the scroll bar start from a position that paint has
// not caught up with yet, and a window shorter than one bar's period (three months of
// years) must still hold the last bar. Over long histories of days, where a scroll
// position stands for more than a day, End after the Left that takes the last bar out of
// view, and Home after the Right that takes the first out, still move the window: End
// shows the last bar and Home the first.
// Every unit and zoom, as the ribbon offers them.
const std::pair<const char*, int> kUnits[] = {{"years", ChartCmd::PeriodYearly},
                                              {"quarters", ChartCmd::PeriodQuarterly},
                                              {"months", ChartCmd::PeriodMonthly},
                                              {"weeks", ChartCmd::PeriodWeekly},
                                              {"days", ChartCmd::PeriodDaily}};
const std::pair<const char*, unsigned> kZooms[] = {
    {"3_months", ChartCmd::ID_ZOOM_3MONTHS}, {"6_months", ChartCmd::ID_ZOOM_6MONTHS},
    {"1_year", ChartCmd::ID_ZOOM_1YEAR},     {"2_years", ChartCmd::ID_ZOOM_2YEARS},
    {"5_years", ChartCmd::ID_ZOOM_5YEARS},   {"10_years", ChartCmd::ID_ZOOM_10YEARS},
    {"whole", ChartCmd::ID_ZOOM_WHOLEPERIOD}, {"auto", ChartCmd::ID_ZOOM_AUTO}};

enum class ShortRoad
{
    Keys,            // Left ten times, each paint awaited
    KeysTypedAhead,  // Left ten times and End, no paint in between
    ReplayRibbon,    // Replay on, Left ten times, the ribbon's Replay off
    ReplayPopupStop, // ... the popup's Market Replay > Stop
    ReplayEscape,    // ... Escape
    BarArrow,        // Left ten times typed ahead, a click on the scroll bar's left arrow
    BarWheel,        // ... the wheel turned back once over the scroll bar
    OneStep          // Left until the last bar leaves, End; Right until the first leaves, Home
};

struct EndKeyCase
{
    std::string name;
    int unit;
    unsigned zoom;
    ShortRoad road;
    int years = 0;   // years of weekdays from Monday 3 January 2000; 0: the sample's bars
    int width = 0;   // the view's client width in pixels; 0: as the sample opens
};

void PrintTo(const EndKeyCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EndKeyCase> EndKeyCaseTable()
{
    const auto& units = kUnits;
    const auto& zooms = kZooms;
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
    // The scroll bar's own press and wheel after keys typed ahead.
    cases.push_back({"days_3_months_Left_typed_ahead_then_scroll_bar_arrow", ChartCmd::PeriodDaily,
                     ChartCmd::ID_ZOOM_3MONTHS, ShortRoad::BarArrow});
    cases.push_back({"days_3_months_Left_typed_ahead_then_wheel_on_scroll_bar", ChartCmd::PeriodDaily,
                     ChartCmd::ID_ZOOM_3MONTHS, ShortRoad::BarWheel});
    // Long histories of days at several widths, each longer than the window, and two as
    // long as a window of years: one step from either end and back. One year ends on
    // Tuesday 2 January 2001 and five on Friday 31 December 2004: the window from the first
    // bar ends where that bar begins (on the squeezed axis the weekend is Friday's place),
    // so no window holds both ends.
    const auto addLong = [&](size_t zoomIndex, int years) {
        for (int width : {600, 1000, 1700})
            cases.push_back({"days_" + std::to_string(years) + "_years_of_bars_" + zooms[zoomIndex].first + "_" +
                                 std::to_string(width) + "_px",
                             ChartCmd::PeriodDaily, zooms[zoomIndex].second, ShortRoad::OneStep, years, width});
    };
    const std::pair<size_t, int> spans[] = {{0, 0}, {2, 1}, {4, 5}, {5, 10}};   // zoom index, its years
    for (const auto& [zoomIndex, zoomYears] : spans)
        for (int years : {1, 10, 25, 30})
            if (years > zoomYears)
                addLong(zoomIndex, years);
    addLong(2, 1);
    addLong(4, 5);
    return cases;
}

// The long histories' bars: weekday i from Monday 3 January 2000, rising slowly.
QDate LongDayOf(int i)
{
    return WeekdayFrom(QDate(2000, 1, 3), i);
}

StoredBar LongBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(LongDayOf(i), BarPeriod::Daily);
    bar.dClose = 100.0 + 0.01 * i;
    bar.dOpen = bar.dClose - 0.5;
    bar.dHigh = bar.dClose + 1.0;
    bar.dLow = bar.dClose - 1.5;
    bar.dVolume = 10000.0;
    return bar;
}

// The weekdays from 3 January 2000 before the same day `years` on.
int LongBarCount(int years)
{
    int n = 0;
    while (LongDayOf(n) < QDate(2000 + years, 1, 3))
        ++n;
    return n;
}

// What the price window drew and the data holds, and keys where the user's keys go.
class DrawnBars : public ReplayPopup
{
protected:
    // Whether the last paint placed a price bar in the plot: its period begins before the
    // plot's right end, as the period axis places it before rounding to a pixel (many bars
    // share the last pixel of a long window). A bar dated at the window's end is placed
    // too, at that end, where its period begins: outside.
    bool InPlot(const GraphDSet* item) const
    {
        GraphAxis* axis = window->GetGraphForm()->SelectAxis(QStringLiteral("Period"));
        return item->clientX >= Plot().left()
               && axis->Axis2devX_d(item->date, 0) < double(axis->GetOriginX() + axis->GetLength()) - 0.01;
    }
    // The date of the last price bar the window drew, 0 when none.
    double LastDrawn() const
    {
        window->grab();
        GraphDSeries* bars = window->GetMainSeries();
        double last = 0.0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            if (InPlot(item))
                last = std::max(last, item->date);
        return last;
    }
    // The date of the first price bar the window drew, 0 when none.
    double FirstDrawn() const
    {
        window->grab();
        GraphDSeries* bars = window->GetMainSeries();
        double first = 0.0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            if (InPlot(item) && (first == 0.0 || item->date < first))
                first = item->date;
        return first;
    }
    // The date of the data's first bar in the unit shown.
    double FirstOfData() const
    {
        GraphDSeries* bars = window->GetMainSeries();
        const auto items = bars->UnitItems(bars->GetPUnits());
        return items.size() ? items[0]->date : 0.0;
    }
    // The date of the bar `back` bars before the data's last in the unit shown.
    double BarBeforeLast(size_t back) const
    {
        GraphDSeries* bars = window->GetMainSeries();
        const auto items = bars->UnitItems(bars->GetPUnits());
        return items.size() > back ? items[items.size() - 1 - back]->date : 0.0;
    }
    // The date of the data's last bar in the unit shown up to `cursor`, 0 when none.
    double LastUpTo(double cursor) const
    {
        GraphDSeries* bars = window->GetMainSeries();
        double last = 0.0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            if (item->date <= cursor)
                last = std::max(last, item->date);
        return last;
    }
    // The date of the data's last bar in the unit shown.
    double LastOfData() const { return LastUpTo(DBL_MAX); }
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

class EndKey : public DrawnBars, public ::testing::WithParamInterface<EndKeyCase>
{
};

TEST_P(EndKey, EndShowsTheLastBar)
{
    const EndKeyCase& c = GetParam();
    CVantroOHLCvView* price =
        c.years ? OpenSample([&](const QString& ws) { PutSampleBars(ws, LongBarCount(c.years), LongBarOf, LongDayOf); })
                : OpenSample();
    ASSERT_NE(price, nullptr);
    view = price;
    if (c.width) {
        app->MainFrame()->resize(2200, 1300);
        price->resize(c.width + price->width() - price->viewport()->width(), 700);
        ASSERT_SOON_EQ(price->viewport()->width(), c.width);
    }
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

    if (c.road == ShortRoad::OneStep) {
        ASSERT_TRUE(scrolls) << "the window holds the whole history";
        // Left until the last bar leaves the window (a step over a weekend keeps it).
        for (int i = 0; i < 4 && LastDrawn() == lastBar; ++i)
            ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Left));
        ASSERT_TRUE(LastDrawn() > 0.0 && LastDrawn() < lastBar) << "Left leaves the last bar in view";
        EXPECT_LT(bar->value(), bar->maximum()) << "the step left the thumb at its end";
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
        {
            SCOPED_TRACE("End after one Left shows the last bar");
            EXPECT_SOON_EQ(LastDrawn(), lastBar);
        }
        const double firstBar = FirstOfData();
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Home));
        {
            SCOPED_TRACE("Home shows the first bar");
            EXPECT_SOON_EQ(FirstDrawn(), firstBar);
            EXPECT_EQ(bar->value(), 0);
        }
        for (int i = 0; i < 4 && FirstDrawn() == firstBar; ++i)
            ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Right));
        ASSERT_GT(FirstDrawn(), firstBar) << "Right leaves the first bar in view";
        EXPECT_GT(bar->value(), 0) << "the step left the thumb at its start";
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Home));
        {
            SCOPED_TRACE("Home after one Right shows the first bar");
            EXPECT_SOON_EQ(FirstDrawn(), firstBar);
        }
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    } else if (c.road == ShortRoad::BarArrow || c.road == ShortRoad::BarWheel) {
        // Ten Lefts typed ahead leave the window ten days back, the last drawn bar the
        // tenth before the last; the scroll bar's step back then goes further back. Taken
        // from a thumb the paint has not caught up with (still at its end), it would go
        // back from the end instead, to a window a step short of the last bar.
        ASSERT_TRUE(scrolls);
        const double tenBack = BarBeforeLast(10);
        QWidget* keys = Keys();
        ASSERT_NE(keys, nullptr) << "the chart has not the keys";
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(keys, Qt::Key_Left);
        if (c.road == ShortRoad::BarArrow) {
            QStyleOptionSlider opt;
            opt.initFrom(bar);
            opt.orientation = Qt::Horizontal;
            opt.minimum = bar->minimum();
            opt.maximum = bar->maximum();
            opt.sliderPosition = opt.sliderValue = bar->value();
            opt.singleStep = bar->singleStep();
            opt.pageStep = bar->pageStep();
            opt.subControls = QStyle::SC_All;
            const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, bar);
            ASSERT_FALSE(arrow.isEmpty()) << "the scroll bar has no left arrow";
            QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
        } else {
            const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &wheel);
        }
        Settle();
        {
            SCOPED_TRACE("the scroll bar's step back from ten Lefts");
            ASSERT_SOON_TRUE(LastDrawn() > 0.0 && LastDrawn() <= tenBack);
        }
        ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    }
    const bool replay = c.road != ShortRoad::Keys && c.road != ShortRoad::KeysTypedAhead && c.road != ShortRoad::OneStep
                        && c.road != ShortRoad::BarArrow && c.road != ShortRoad::BarWheel;
    if (replay) {
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
        Settle();
        ASSERT_TRUE(ReplayChecked());
    }
    if (c.road == ShortRoad::OneStep || c.road == ShortRoad::BarArrow || c.road == ShortRoad::BarWheel) {
        // Done above.
    } else if (c.road == ShortRoad::KeysTypedAhead) {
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
    // The heading names the bar it drew last: the history's last day, also where many
    // bars share the plot's last pixels.
    if (c.years)
        EXPECT_EQ(Heading(price).value(0).toStdString(),
                  HeadingDate(LongDayOf(LongBarCount(c.years) - 1)).toStdString());
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(UnitsZoomsAndRoads, EndKey, ::testing::ValuesIn(EndKeyCaseTable()),
                         [](const ::testing::TestParamInfo<EndKeyCase>& info) { return info.param.name; });

// A replay switched on shows the bars up to its cursor, in every unit and zoom, by the
// ribbon's Replay and by the popup's Market Replay > Play, wherever the view stood: ten
// years of days, the cursor left near their start by a weekly replay's Limit, the view
// then taken to the end of the data in another unit and zoom. A window left after the cursor would
// show no bar at all (every bar in it lies after the cursor); one before it, not the
// bars up to it.
struct ReplayStartCase
{
    std::string name;
    int unit;
    unsigned zoom;
    bool popup;   // Play from the popup; else the ribbon's Replay
};

void PrintTo(const ReplayStartCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ReplayStartCase> ReplayStartCaseTable()
{
    const auto& units = kUnits;
    const auto& zooms = kZooms;
    std::vector<ReplayStartCase> cases;
    for (const auto& [unitName, unit] : units)
        for (const auto& [zoomName, zoom] : zooms)
            for (bool popup : {false, true})
                cases.push_back({std::string(unitName) + "_" + zoomName + (popup ? "_popup_Play" : "_ribbon_Replay"), unit,
                                 zoom, popup});
    return cases;
}

class ReplayStart : public DrawnBars, public ::testing::WithParamInterface<ReplayStartCase>
{
};

TEST_P(ReplayStart, ShowsTheBarsUpToTheCursor)
{
    const ReplayStartCase& c = GetParam();
    CVantroOHLCvView* price =
        OpenSample([](const QString& ws) { PutSampleBars(ws, LongBarCount(10), LongBarOf, LongDayOf); });
    ASSERT_NE(price, nullptr);
    view = price;
    Activate(view);
    window = price->PriceChart();
    ASSERT_NE(window, nullptr);
    // A weekly replay's Limit near the data's start: the cursor stays there.
    ASSERT_TRUE(ClickRibbon(ChartCmd::PeriodWeekly));
    Settle();
    ASSERT_TRUE(ClickRibbon(int(ChartCmd::ID_ZOOM_AUTO)));
    Settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, Plot().center());
    Settle();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_Home));
    const int near = OverABar();
    ASSERT_GE(near, 0) << "the window shows no bar";
    ASSERT_NO_FATAL_FAILURE(Pick(ID_ReplayLimit, near));
    const double cursor = window->Replay().GetReplayCursor();
    ASSERT_TRUE(Replay_IsSet(cursor));
    ASSERT_FALSE(ReplayChecked());

    // What the replay shows in the unit when the window holds every bar: the whole
    // period's window, replay on and off again by the ribbon.
    ASSERT_TRUE(ClickRibbon(c.unit));
    Settle();
    ASSERT_TRUE(ClickRibbon(int(ChartCmd::ID_ZOOM_WHOLEPERIOD)));
    Settle();
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_TRUE(ReplayChecked());
    const double shown = LastDrawn();
    ASSERT_GT(shown, 0.0) << "no bar up to the cursor";
    ASSERT_LT(shown, LastOfData()) << "the cursor at the data's end";
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_FALSE(ReplayChecked());

    // The zoom, the view at the data's end, then the replay switched on.
    ASSERT_TRUE(ClickRibbon(int(c.zoom)));
    Settle();
    QTest::mouseClick(window, Qt::LeftButton, {}, Plot().center());
    Settle();
    ASSERT_NO_FATAL_FAILURE(Press(Qt::Key_End));
    ASSERT_SOON_EQ(LastDrawn(), LastOfData());
    if (c.popup)
        ASSERT_NO_FATAL_FAILURE(Pick(ID_ReplayPlay));
    else
        ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ASSERT_TRUE(ReplayChecked());
    ASSERT_EQ(window->Replay().GetReplayCursor(), cursor) << "the replay began elsewhere";
    SCOPED_TRACE("the replay switched on shows the bars up to its cursor");
    EXPECT_SOON_EQ(LastDrawn(), shown);
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(UnitsZoomsAndRoads, ReplayStart, ::testing::ValuesIn(ReplayStartCaseTable()),
                         [](const ::testing::TestParamInfo<ReplayStartCase>& info) { return info.param.name; });

// A data set of one, two or three bars: Friday 18, Monday 21 and Tuesday 22 June 2021
// (two weeks; one month, quarter and year). In every unit, zoom and price style each
// bar of the unit is drawn inside the plot (Heikin-Ashi: each but the first, which has
// no values), and the heading is dated on the last.
const QDate kShortDays[] = {QDate(2021, 6, 18), QDate(2021, 6, 21), QDate(2021, 6, 22)};

QDate ShortDayOf(int i)
{
    return kShortDays[i];
}

StoredBar ShortBarOf(int i)
{
    return DailyBarClosingAt(ShortDayOf(i), 100.0 + i, 10000.0 + 100.0 * i);
}

struct ShortDataCase
{
    std::string name;
    int bars;
    int unit;
};

void PrintTo(const ShortDataCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<ShortDataCase> ShortDataCaseTable()
{
    std::vector<ShortDataCase> cases;
    for (int bars = 1; bars <= 3; ++bars)
        for (const auto& [unitName, unit] : kUnits)
            cases.push_back({std::to_string(bars) + (bars == 1 ? "_bar_" : "_bars_") + unitName, bars, unit});
    return cases;
}

class ShortData : public DrawnBars, public ::testing::WithParamInterface<ShortDataCase>
{
protected:
    // How many of the unit's bars the window drew inside its plot.
    int DrawnInPlot() const
    {
        window->grab();
        GraphDSeries* bars = window->GetMainSeries();
        int n = 0;
        for (GraphDSet* item : bars->UnitItems(bars->GetPUnits()))
            n += InPlot(item);
        return n;
    }
    int BarsOfUnit() const
    {
        GraphDSeries* bars = window->GetMainSeries();
        return int(bars->UnitItems(bars->GetPUnits()).size());
    }
};

TEST_P(ShortData, EveryBarIsDrawnAndTheHeadingTellsTheLast)
{
    const ShortDataCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample([&](const QString& ws) { PutSampleBars(ws, c.bars, ShortBarOf, ShortDayOf); });
    ASSERT_NE(price, nullptr);
    view = price;
    Activate(view);
    window = price->PriceChart();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(ClickRibbon(c.unit));
    Settle();
    const int count = BarsOfUnit();
    ASSERT_GE(count, 1);
    const QString lastDay = HeadingDate(QDate(1899, 12, 30).addDays(qint64(LastOfData())));
    const std::pair<const char*, UINT> styles[] = {{"high-low bars", ID_PriceChartsHL},
                                                   {"OHLC bars", ID_PriceChartsOHLC},
                                                   {"candles", ID_PriceChartsCandle},
                                                   {"Heikin-Ashi", ID_PriceChartsHeikinAshi},
                                                   {"line", ID_PriceChartsLine}};
    for (const auto& [zoomName, zoom] : kZooms) {
        ASSERT_TRUE(ClickRibbon(int(zoom)));
        Settle();
        for (const auto& [styleName, style] : styles) {
            SCOPED_TRACE(std::string(zoomName) + ", " + styleName);
            GraphLabel* label = window->GetGraphForm()->SelectLabel(QStringLiteral("OHLC"));
            ASSERT_NE(label, nullptr);
            ChooseEntry(RightClick(window, label->GetObjectRect().ToQRect().center()), style);
            Settle();
            // Heikin-Ashi's first bar has no values of its own (none before it), so no candle.
            const int drawn = style == ID_PriceChartsHeikinAshi ? count - 1 : count;
            EXPECT_SOON_EQ(DrawnInPlot(), drawn);
            if (drawn > 0)
                EXPECT_EQ(Heading(price).value(0).toStdString(), lastDay.toStdString());
        }
    }
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(BarsAndUnits, ShortData, ::testing::ValuesIn(ShortDataCaseTable()),
                         [](const ::testing::TestParamInfo<ShortDataCase>& info) { return info.param.name; });

} // namespace
