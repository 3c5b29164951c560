/*
 * Paints price panes into an image and checks the pixels against positions the panes' own axes
 * give, after first checking the harness that derives week, month, quarter and year bars from
 * days. The fixture latches one daily walk and adds a pane named Price; the rendering tests start
 * from that state and add a second pane, a factory or a legend. Rectangles, axis mappings and item
 * positions are read only after a paint or layout of the view. Ink is counted over areas rather
 * than compared with a stored picture, so small changes of style pass while misplaced bars, labels
 * or margins fail.
 */
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphLegend.h"

#include <QImage>
#include <gtest/gtest.h>
#include <cmath>

namespace PricePaneRenderTest {

// Monday 1 January 2024.
constexpr double kFirstDay = 45292.0;

// A pixel is ink when its darkest channel is below 160, so a saturated colour counts as well as
// black: pure red has channels 255, 0, 0 and a minimum of 0. White and a light grey of 200 do not
// count.
bool isInk(const QImage& image, int x, int y)
{
    // The point must lie inside the image: outside it pixelColor gives an invalid colour whose
    // channels read 0, which would pass for ink. inkIn clips its area first for this reason.
    const QColor c = image.pixelColor(x, y);
    return std::min({c.red(), c.green(), c.blue()}) < 160;
}

int inkIn(const QImage& image, const QRect& area)
{
    int n = 0;
    // An area wholly outside the image becomes an empty rectangle, the loops do not run and the
    // count is 0.
    const QRect r = area.intersected(image.rect());
    // QRect's bottom and right are the last row and column inside it, hence the inclusive bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += isInk(image, x, y) ? 1 : 0;
    return n;
}

struct PricePaneRender : ::testing::Test {
    // The tests repeat this size as literals: 500 is the bottom of the last pane and 900 the
    // legend's width.
    GraphHarness view{900, 500};
    std::vector<SHarnessBar> days = GraphHarness::MakeWalk(kFirstDay, 60, 100.0, 11);

    void SetUp() override
    {
        // The bars are latched before any pane exists, so the pane added next has to get them from
        // what the view holds.
        view.LatchBars(GraphHarness::MakeBars(days));
        PriceChart_Add(view, QStringLiteral("Price"));
    }
    GraphForm* pane() { return view.Stack().FindGraphForm_(QStringLiteral("Price")); }
};

TEST(HarnessBars, WeeksMonthsQuartersAndYearsAreDerivedFromDays)
{
    // Thursday 28 Dec 2023 .. Tuesday 2 Jan 2024: two weeks, two months, quarters, years.
    const std::vector<SHarnessBar> days = {
        {45288.0, 10, 12, 9, 11, 100, 1}, {45289.0, 11, 13, 10, 12, 200, 2},
        {45292.0, 12, 15, 11, 14, 300, 3}, {45293.0, 14, 14, 8, 9, 400, 4}};
    // No view takes this set over, so the test holds the reference and releases it at the end.
    GraphOHLCvsDSet* set = GraphHarness::MakeBars(days);
    int count[6] = {0, 0, 0, 0, 0, 0};
    // The index runs from the longest unit to the shortest, 1 for years to 5 for days, and matches
    // the index into count. Slot 0 is unused in both.
    const char16_t letters[6] = {0, u'Y', u'Q', u'M', u'W', u'D'};
    const OHLCvsDSet* firstWeek = nullptr;
    const OHLCvsDSet* year2024 = nullptr;
    for (const OHLCvsDSet& b : set->GetOHLCvsDataset()) {
        for (int u = 1; u <= 5; ++u)
            count[u] += b.unit == letters[u] ? 1 : 0;
        if (b.unit == u'W' && !firstWeek)
            firstWeek = &b;
        if (b.unit == u'Y' && b.date == 45292.0)   // dated by its first day, 1 Jan 2024
            year2024 = &b;
    }
    EXPECT_EQ(count[5], 4);
    EXPECT_EQ(count[4], 2);   // week of 24 Dec (Thu, Fri) and week of 31 Dec (Mon, Tue)
    EXPECT_EQ(count[3], 2);
    EXPECT_EQ(count[2], 2);
    EXPECT_EQ(count[1], 2);
    ASSERT_NE(firstWeek, nullptr);
    EXPECT_DOUBLE_EQ(firstWeek->date, 45284.0);   // the week's Sunday, 24 Dec 2023
    // Open comes from Thursday (10) and close from Friday (12); high is the larger of 12 and 13,
    // low the smaller of 9 and 10, and volume the sum 100 + 200.
    EXPECT_DOUBLE_EQ(firstWeek->open, 10.0);
    EXPECT_DOUBLE_EQ(firstWeek->high, 13.0);
    EXPECT_DOUBLE_EQ(firstWeek->low, 9.0);
    EXPECT_DOUBLE_EQ(firstWeek->close, 12.0);
    EXPECT_DOUBLE_EQ(firstWeek->volume, 300.0);
    ASSERT_NE(year2024, nullptr);
    EXPECT_DOUBLE_EQ(year2024->open, 12.0);
    EXPECT_DOUBLE_EQ(year2024->low, 8.0);
    EXPECT_DOUBLE_EQ(year2024->close, 9.0);
    // Shorts are not summed like volume: the year takes the last day's 4, not 3 + 4.
    EXPECT_DOUBLE_EQ(year2024->shorts, 4.0);
    set->Release();
}

TEST(HarnessBars, WalkSkipsWeekends)
{
    const auto bars = GraphHarness::MakeWalk(kFirstDay, 10);
    ASSERT_EQ(bars.size(), 10u);
    // Mon 1 Jan .. Fri 5 Jan, then Mon 8 Jan .. Fri 12 Jan.
    EXPECT_DOUBLE_EQ(bars[4].date, kFirstDay + 4);
    EXPECT_DOUBLE_EQ(bars[5].date, kFirstDay + 7);
    for (const auto& b : bars) {
        EXPECT_LE(b.low, std::min(b.open, b.close));
        EXPECT_GE(b.high, std::max(b.open, b.close));
    }
}

TEST_F(PricePaneRender, CandlesWhereTheBarsAreAndLabelsInsideTheirMargins)
{
    // Painting comes first because the rectangles and each item's clientX read below are those
    // this paint used.
    const QImage image = view.Paint();
    // Setting the variable to a file path keeps the picture for viewing; the checks do not depend
    // on it.
    if (qEnvironmentVariableIsSet("VANTRO_SAVE_RENDER"))
        image.save(qEnvironmentVariable("VANTRO_SAVE_RENDER"));
    GraphForm* form = pane();
    ASSERT_NE(form, nullptr);
    const RECT client = form->GetClientRectGraph();
    const RECT outer = form->GetObjectRect();
    ASSERT_GT(client.left, outer.left);      // the price labels took a left margin
    ASSERT_LT(client.bottom, outer.bottom);  // and the period labels a bottom one

    GraphDSeries* price = form->SelectDSeries(QStringLiteral("Price"));
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetPUnits(), int(EPUnits_Day));
    GraphAxis* y = price->GetMapAxisY();
    ASSERT_NE(y, nullptr);

    // Every daily bar in view has ink on its column between its high and its low.
    int checked = 0;
    for (GraphDSet* item : price->GetGraphDSet()) {
        // The series holds the items of all units in one list, so the longer bars are passed over
        // here.
        if (item->unit != EPUnits_Day)
            continue;
        const int x = item->clientX + price->BarCenterOS();
        if (x <= client.left || x >= client.right)
            continue;
        const SHarnessBar* bar = nullptr;
        for (const auto& d : days)
            if (d.date == item->date)
                bar = &d;
        ASSERT_NE(bar, nullptr);
        // Device y grows downwards, so the bar's high gives the smaller y and the top of the
        // rectangle.
        const int top = y->Axis2devY(bar->high, 0);
        const int bottom = y->Axis2devY(bar->low, 0);
        ASSERT_LE(top, bottom);
        EXPECT_GT(inkIn(image, QRect(QPoint(x - 1, top), QPoint(x + 1, bottom))), 0) << "bar at " << item->date;
        ++checked;
    }
    // Guards against an empty pass: if the loop skipped nearly all the bars, the checks above
    // would prove nothing.
    EXPECT_GE(checked, 30);

    // Saturdays have no bar: their column stays clear over the range of the Friday before.
    GraphAxis* x = price->GetMapAxisX();
    ASSERT_NE(x, nullptr);
    int saturdays = 0;
    for (const auto& d : days) {
        const double saturday = d.date + 1.0;
        // No item exists for a Saturday, so its column comes from the axis mapping plus the same
        // centre offset the bars use.
        const int col = x->Axis2devX(saturday, 0) + price->BarCenterOS();
        // Counted from a Monday, a Friday has remainder 4: 45296 - 45292 = 4. Columns within two
        // pixels of the plot's sides are left out, where a border could add ink.
        if (std::fmod(d.date - kFirstDay, 7.0) != 4.0 || col <= client.left + 2 || col >= client.right - 2)
            continue;
        const int top = std::max(y->Axis2devY(d.high, 0), int(client.top) + 20);   // below the legend line
        const int bottom = y->Axis2devY(d.low, 0);
        if (top > bottom)
            continue;
        EXPECT_EQ(inkIn(image, QRect(QPoint(col, top), QPoint(col, bottom))), 0) << "Saturday " << saturday;
        ++saturdays;
    }
    EXPECT_GE(saturdays, 5);

    // Price labels: ink in the left margin, none left of the pane.
    const QRect leftMargin(QPoint(outer.left, client.top), QPoint(client.left - 3, client.bottom - 1));
    // The area ends short of the plot's left edge, so ink on the edge itself cannot pass for a
    // label.
    EXPECT_GT(inkIn(image, leftMargin), 20);
    // Period labels: ink in the bottom margin below the plot.
    const QRect bottomMargin(QPoint(client.left, client.bottom + 2), QPoint(client.right - 1, outer.bottom - 1));
    EXPECT_GT(inkIn(image, bottomMargin), 20);
    // The legend entry sits at the plot's top-left corner.
    GraphLabel* legend = form->SelectLabel(QStringLiteral("OHLC"));
    ASSERT_NE(legend, nullptr);
    const RECT lr = legend->GetObjectRect();
    EXPECT_EQ(lr.left, client.left + 4);
    EXPECT_EQ(lr.top, client.top + 4);
    EXPECT_GT(inkIn(image, lr.ToQRect()), 10);
}

TEST_F(PricePaneRender, StackedPanesShareTheirMargins)
{
    PriceChart_Add(view, QStringLiteral("Second"), 1);
    const QPair<int, int> margins = view.Layout();
    GraphForm* a = pane();
    GraphForm* b = view.Stack().FindGraphForm_(QStringLiteral("Second"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetClientRectGraph().left, b->GetClientRectGraph().left);
    EXPECT_EQ(a->GetClientRectGraph().right, b->GetClientRectGraph().right);
    EXPECT_EQ(a->GetCalcGeometry().left, margins.first);
    // The margin is what the price labels of the scaled axis need.
    EXPECT_GT(margins.first, 20);
    // The pane needing the deeper margin sets it for both, which keeps their plots aligned.
    EXPECT_EQ(margins.first, std::max(a->SelectAxis(GraphSide_Left)->GetMarginDepth(),
                                      b->SelectAxis(GraphSide_Left)->GetMarginDepth()));
    // The panes tile the height without a gap: the first ends where the second begins, and the
    // second ends at the view's bottom.
    EXPECT_EQ(a->GetObjectRect().bottom, b->GetObjectRect().top);
    EXPECT_EQ(b->GetObjectRect().bottom, 500);
}

TEST_F(PricePaneRender, ScriptRequestedChartIsBuiltByTheView)
{
    // The stack does not build the chart itself; its request by name comes back to the view, which
    // calls this factory.
    view.SetFactory([this](const QString& name) -> ChartCtrl* {
        return PriceChart_Make(view, view.ChartList(), name, view.HostWindow());
    });
    ChartCtrl* made = view.Stack().CreateEAChartCtrl(QStringLiteral("Requested"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetUniqueTag(), QStringLiteral("Requested"));
    EXPECT_EQ(made->IsLocked(EALock_Created), EALock_Created);
    GraphDSeries* s = made->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->isEmpty(), 0);   // the shared bars reached it
    // Two charts are counted: the fixture's Price and the one just requested.
    EXPECT_EQ(view.Stack().ReorderChartCtrl(), 2);
    // Asking again builds nothing.
    EXPECT_EQ(view.Stack().CreateEAChartCtrl(QStringLiteral("Requested")), nullptr);
}

TEST_F(PricePaneRender, LegendHeadsTheStackWithTheLastBar)
{
    GraphLegend* legend = view.SetLegend(new GraphLegend(LegendMODE_OHLCvs));
    legend->Code() = QStringLiteral("VTX");
    legend->StockName() = QStringLiteral("Vantro Test");
    const QImage image = view.Paint();
    if (qEnvironmentVariableIsSet("VANTRO_SAVE_RENDER"))
        image.save(qEnvironmentVariable("VANTRO_SAVE_RENDER"));
    // The height is read after the paint, and the pane below must start exactly there.
    const int top = legend->height();
    ASSERT_GT(top, 0);
    EXPECT_EQ(legend->width(), 900);
    EXPECT_EQ(pane()->GetObjectRect().top, top);
    EXPECT_EQ(pane()->GetObjectRect().bottom, 500);
    EXPECT_GT(inkIn(image, QRect(0, 0, 900, top)), 20);
    // The price series' last-bar notice reached the legend through the view's sink.
    EXPECT_DOUBLE_EQ(legend->GetBarValues().close, days.back().close);
    EXPECT_DOUBLE_EQ(legend->GetBarValues().date, days.back().date);
}

}   // namespace PricePaneRenderTest
