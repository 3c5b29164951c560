// The replay's own entries in the running program, chosen from the "Market Replay"
// submenu of a chart window's popup as the user does, judged by what the view (with an
// indicator window or without) paints and what the popup and the ribbon offer: the
// cursor line follows each step; Stop ends the replay (every bar shown again, the lines
// gone, Replay unchecked, Play offered) and Play takes it up again where it stopped;
// Rewind takes the cursor back to the limit (the picture of the replay begun at its
// limit) and is offered only while the cursor is elsewhere, replay on or off.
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
#include <QImage>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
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

class ReplayControls : public CommandWalk, public ::testing::WithParamInterface<WindowCase>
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

} // namespace
