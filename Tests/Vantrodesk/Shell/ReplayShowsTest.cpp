// A window hidden in the stack and shown again during market replay shows at once the
// bars up to the replay cursor, whichever window kind it is and however it is hidden
// (its popup's "Hide", or its entry in the ribbon's "EoD Stack Items") and shown again
// (that entry, or the kind chosen again in "Add 2 Stack"). The hardest case: the window
// is hidden above the price chart, the chart is opened again (the hidden window was never
// laid out in this view) and Replay is switched on for the first time.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CMainFrame.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QMenu>
#include <QToolButton>
#include <QtTest/QTest>

#include <string>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

enum class Road { AddMenu, StackItems };

struct ShowCase
{
    const char* kind;
    Road show;
};

void PrintTo(const ShowCase& c, std::ostream* os)
{
    *os << c.kind << (c.show == Road::AddMenu ? " shown from Add 2 Stack" : " shown from EoD Stack Items");
}

class ReplayShows : public CommandWalk, public ::testing::WithParamInterface<ShowCase>
{
protected:
    // The window of a kind in the view's stack, shown or not.
    static ChartCtrl* WindowOf(CVantroOHLCvView* view, const QString& kind)
    {
        for (ChartCtrl* c = view->Stack().GetHeadChartCtrl(); c; c = c->GetNextChart())
            if (c->GetChartType() == kind)
                return c;
        return nullptr;
    }
    // The entry of the window's own popup that sends `id`, chosen over its plot.
    void ChooseInPlot(ChartCtrl* window, unsigned id)
    {
        const QRect plot = window->GetGraphForm()->GetClientRectGraph().ToQRect();
        QMenu* popup = RightClick(window, plot.center());
        ASSERT_NE(popup, nullptr);
        ChooseEntry(popup, id);
        popup->hide();
        Settle();
    }
    // The price chart window opened again from the Workspace Explorer.
    CVantroOHLCvView* Reopen()
    {
        app->MainFrame()->CloseAllDocuments(true);
        Settle();
        OpenNode(WSKey::Charts, WM_APP_VIEWOHLCVCHART);
        VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::PriceChart)) != nullptr; }, 10000);
        auto* view = qobject_cast<CVantroOHLCvView*>(ViewOf(int(VantroTemplate::PriceChart)));
        if (!view)
            return nullptr;
        view->resize(1000, 700);
        Activate(view);
        Settle();
        return view;
    }
};

// Shown again, the window paints its bars up to the replay cursor at once: the last item
// it places is the last day bar dated up to the cursor (read from the price bars),
// without a replay step in between.
TEST_P(ReplayShows, AWindowShownAgainShowsTheBarsUpToTheCursorAtOnce)
{
    const ShowCase& c = GetParam();
    const QString kind = QString::fromLatin1(c.kind);
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    app->MainFrame()->resize(1800, 1300);
    view->resize(1000, 700);
    Activate(view);
    ChartCtrl* window = WindowOf(view, kind);
    if (!window)
        window = AddedIndicator(view, c.kind);
    ASSERT_NE(window, nullptr);
    // Moved above the price chart, then hidden from its own popup.
    while (view->Stack().GetHeadChartCtrl() != window) {
        ChooseInPlot(window, ID_ChartShuffleUp);
        if (HasFatalFailure())
            return;
    }
    ChooseInPlot(window, ID_ChartHide);
    if (HasFatalFailure())
        return;
    ASSERT_FALSE(window->IsObjectEoD()) << "hidden";

    view = Reopen();
    ASSERT_NE(view, nullptr);
    window = WindowOf(view, kind);
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->IsObjectEoD()) << "opened hidden";
    ASSERT_TRUE(ClickRibbon(ChartCmd::ID_ZOOM_6MONTHS));
    Settle();
    ASSERT_TRUE(ClickRibbon(ChartBaseCmd::Replay));
    Settle();
    ChartCtrl* price = view->PriceChart();
    ASSERT_NE(price, nullptr);
    const double cursor = price->GetReplayCursor();
    double lastShown = 0.0;
    for (GraphDSet* item : price->GetMainSeries()->UnitItems(5))
        if (item->date <= cursor)
            lastShown = item->date;
    ASSERT_GT(lastShown, price->GetZoomLower()) << "the replay shows bars in view";
    ASSERT_LT(cursor, price->GetZoomUpper()) << "the replay hides bars in view";

    if (c.show == Road::AddMenu)
        AddIndicator(kind);
    else
        ChooseStackItem(kind);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(window->IsObjectEoD()) << "shown again";
    ASSERT_SOON_TRUE(!ShellTest::Shown(window).isNull());
    GraphDSeries* series = window->GetMainSeries();
    ASSERT_NE(series, nullptr);
    double lastDrawn = 0.0;
    int drawn = 0;
    for (GraphDSet* item : series->UnitItems(5))
        if (item->clientX >= 0) {
            lastDrawn = item->date;
            ++drawn;
        }
    EXPECT_GT(drawn, 20) << "the window shows the bars in view up to the cursor";
    EXPECT_EQ(lastDrawn, lastShown);
    EXPECT_EQ(window->GetReplayCursor(), cursor);
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

std::vector<ShowCase> ShowCases()
{
    std::vector<ShowCase> cases;
    for (const char* kind : {"RSI", "Volume", "STO", "MACD", "Aroon", "Chaikin", "ATR"})
        for (Road road : {Road::AddMenu, Road::StackItems})
            cases.push_back({kind, road});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReplayShows, ::testing::ValuesIn(ShowCases()), [](const ::testing::TestParamInfo<ShowCase>& info) {
    return std::string(info.param.kind) + (info.param.show == Road::AddMenu ? "_from_add_menu" : "_from_stack_items");
});

} // namespace
