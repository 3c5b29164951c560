// The share of the total issue from stored day records to the Shorts window's
// "PoTotal" line: the store's period builder carries the share as the bars' flags, the
// series reads it as flags / 1000 and the line is drawn through each share's height.
#include "Controls/ChartIndicatorCtrl.h"

#include "DSeries/GraphDSeriesVolume.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "StoreExtract.h"
#include "Vantroplot/IndicatorWindowFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QImage>
#include <QWidget>

namespace ChartShortsShareTest {

// Twenty weekdays from Monday 6 Jan 2020 (day 43836). The first is the record
// "D 20200106 1 2 0.5 1.5 100 5000 2500"; the next four report no share (the line
// breaks there), then the share climbs by 0.25 % a day to 5 % and falls back.
struct Day
{
    int32_t ymd;
    double date;
    int32_t share;
};
std::vector<Day> Days()
{
    std::vector<Day> days;
    double date = 43836;   // Monday 6 Jan 2020
    for (int i = 0; i < 20; ++i) {
        QDate d = QDate(1899, 12, 30).addDays(qint64(date));
        const int32_t share = i == 0 ? 2500 : i < 5 ? 0 : i < 15 ? 2500 + 250 * (i - 5) : 4750 - 250 * (i - 14);
        days.push_back({d.year() * 10000 + d.month() * 100 + d.day(), date, share});
        date += d.dayOfWeek() == 5 ? 3 : 1;
    }
    return days;
}

GraphOHLCvsDSet* Bars(const std::vector<Day>& days)
{
    VantroStoredBars stored;
    for (size_t i = 0; i < days.size(); ++i) {
        const double c = i == 0 ? 1.5 : 1.5 + 0.1 * double(i);
        StoredBar bar = i == 0 ? StoredBar_Make(days[i].ymd, 1, 2, 0.5, 1.5, 100)
                               : StoredBar_Make(days[i].ymd, c, c + 0.5, c - 0.5, c, 100 + double(i));
        bar.bHasShorts = true;
        bar.dShorts = 5000 + 100 * double(i);
        bar.nShortsShare = days[i].share;
        stored.days.push_back({days[i].ymd, bar});
    }
    OHLCvsPeriodList periods;
    Vantrostore_BuildPeriods(stored, periods);
    auto* set = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    set->AssignPeriods(periods);
    return set;
}

// The line's two colours (the label's defaults): green where the share falls, red
// where it rises; antialiased edges blend with the white background.
bool LineInk(QRgb p)
{
    const int r = qRed(p), g = qGreen(p), b = qBlue(p);
    return (r > 160 && g < 110 && b < 110) || (g > 160 && r < 110 && b < 110);
}

bool LineNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(x + dx, y + dy) && LineInk(image.pixel(x + dx, y + dy)))
                return true;
    return false;
}

TEST(ShortsShare, ThePoTotalLineRunsThroughTheStoredShares)
{
    QWidget parent;
    GraphHarness view(900, 400);
    DovraField viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
    const ChartIndicatorKind* kind = ChartIndicator_FindKind(QStringLiteral("Shorts"));
    ASSERT_NE(kind, nullptr);
    GraphDSeries* made = ChartIndicator_MakeSeries(QStringLiteral("Shorts"), QStringLiteral("Shorts"), -1,
                                                   DrawStyleShorts_PoTotal);
    ChartIndicatorCtrl* chart = IndicatorWindow_Build(view, viewProps, *kind, &parent, made);
    const std::vector<Day> days = Days();
    view.LatchBars(Bars(days));
    const QImage image = view.Paint();

    GraphForm* pane = chart->GetGraphForm();
    ASSERT_NE(pane, nullptr);
    auto* series = dynamic_cast<GraphDSeriesShorts*>(pane->SelectDSeries(QStringLiteral("Shorts")));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetDrawStyle(), DrawStyleShorts_PoTotal);
    GraphAxis* axisY = series->GetMapAxisY();
    ASSERT_NE(axisY, nullptr);
    const auto items = series->UnitItems<ShortsItem>(EPUnits_Day);
    ASSERT_EQ(items.size(), days.size());

    // Each share is a point of the line; where the line breaks (days 1 to 4, no share)
    // it draws nothing.
    const RECT graph = pane->GetClientRectGraph();
    for (size_t i = 0; i < days.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "day " << i << " share " << days[i].share);
        const ShortsItem* item = items[i];
        EXPECT_DOUBLE_EQ(item->poTotal, days[i].share / 1000.0);
        const int x = item->clientX;
        ASSERT_GT(x, graph.left);
        ASSERT_LT(x, graph.right);
        if (days[i].share > 0 && i >= 5) {
            const int y = axisY->Axis2devY(days[i].share / 1000.0, 0);
            EXPECT_TRUE(LineNear(image, x, y)) << "no line at " << x << "," << y;
        }
        if (days[i].share == 0) {
            int ink = 0;
            for (int y = graph.top; y < graph.bottom; ++y)
                ink += LineInk(image.pixel(x, y));
            EXPECT_EQ(ink, 0) << "line drawn at " << x;
        }
    }
    // The highest share (4.75 %) is the top of the line: nothing above it.
    const int top = axisY->Axis2devY(4.75, 0);
    ASSERT_GT(top - 3, graph.top);
    int above = 0;
    for (int y = graph.top; y < top - 3; ++y)
        for (int x = graph.left; x < graph.right; ++x)
            above += LineInk(image.pixel(x, y));
    EXPECT_EQ(above, 0);
}

}   // namespace ChartShortsShareTest
