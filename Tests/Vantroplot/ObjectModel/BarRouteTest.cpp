// One bar's way from the store to a candle: day records stored in a data set, the
// store's extraction, the chart's bar set, the stack's latch, and a weekly candle
// drawn at the start of its week.
#include "Controls/ChartCtrl.h"
#include "DovraField.h"
#include "ObjectModel/GraphAxis.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "Qelpevent.h"
#include "StoreExtract.h"

#include <QImage>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace BarRouteTest {

// Tuesday 2 January 2024 .. Friday 19 January 2024, weekdays only: day k (from 0)
// opens at 10 + k, closes at 10.5 + k, with high 11 + k and low 9.5 + k.
const int kDays[] = {2, 3, 4, 5, 8, 9, 10, 11, 12, 15, 16, 17, 18, 19};

DovraField StoredDataset()
{
    auto record = [](int32_t ymd, double o, double h, double l, double c, double v) {
        return DovraData(StoredBar_Encode(StoredBar_Make(ymd, o, h, l, c, v)), DovraType_Bars);
    };
    DovraField ds(QStringLiteral("VTX"));
    ds.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"), DovraData(0));
    const double none = kStoredBarNoValue;
    DovraField year = ds.r_Desc().PushBack(QStringLiteral("Y2024"), record(20240101, none, none, none, none, none));
    DovraField month = year.r_Desc().PushBack(QStringLiteral("M01"), record(20240101, none, none, none, none, none));
    int k = 0;
    for (int day : kDays) {
        month.r_Desc().PushBack(QStringLiteral("D%1").arg(day, 2, 10, QLatin1Char('0')),
                                record(20240100 + day, 10 + k, 11 + k, 9.5 + k, 10.5 + k, 100));
        ++k;
    }
    return ds;
}

TEST(BarRoute, StoredDaysBecomeAWeeklyCandleAtTheWeeksStart)
{
    GraphOHLCvsDSet* bars = GraphOHLCvsDSet::FromDataset(QStringLiteral("DSet"), StoredDataset());
    ASSERT_EQ(bars->GetCount(), 1 + 1 + 1 + 3 + 14);   // Y Q M, three weeks, the days

    GraphHarness view(800, 400);
    view.LatchBars(bars);
    PriceChart_Add(view, QStringLiteral("Price"));
    view.Stack().SwapPeriodUnits(EPUnits_Week);
    const QImage image = view.Paint();

    GraphForm* form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
    ASSERT_NE(form, nullptr);
    auto* price = dynamic_cast<GraphDSeriesOHLCv*>(form->SelectDSeries(QStringLiteral("Price")));
    ASSERT_NE(price, nullptr);
    ASSERT_EQ(price->GetPUnits(), int(EPUnits_Week));

    // Worked by hand: the weeks start on Sundays 31 Dec 2023 (45291), 7 Jan (45298)
    // and 14 Jan (45305); days 0-3, 4-8 and 9-13 fall in them.
    struct Week { double start, open, high, low, close, volume; };
    const Week weeks[] = {
        {45291.0, 10, 14, 9.5, 13.5, 400},
        {45298.0, 14, 19, 13.5, 18.5, 500},
        {45305.0, 19, 24, 18.5, 23.5, 500},
    };
    const auto items = price->UnitItems<SOHLCvItem>(EPUnits_Week);
    ASSERT_EQ(items.size(), std::size(weeks));
    GraphAxis* x = price->GetMapAxisX();
    GraphAxis* y = price->GetMapAxisY();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    const RECT client = form->GetClientRectGraph();
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const SOHLCvItem* item = items[i];
        const Week& w = weeks[i];
        EXPECT_EQ(item->ownDate, w.start);
        EXPECT_EQ(item->open, w.open);
        EXPECT_EQ(item->high, w.high);
        EXPECT_EQ(item->low, w.low);
        EXPECT_EQ(item->close, w.close);
        EXPECT_EQ(item->volume, w.volume);
        // The candle stands at its week's start (a candle's x: the date's device x
        // plus 0.05, rounded up), with ink on that column from its high to its low.
        ASSERT_GE(item->clientX, 0);
        EXPECT_EQ(item->clientX, int(std::ceil(x->Axis2devX_d(w.start, 0) + 0.05)));
        const int col = item->clientX + price->BarCenterOS();
        ASSERT_GT(col, client.left);
        ASSERT_LT(col, client.right);
        int ink = 0;
        for (int row = y->Axis2devY(w.high, 0); row <= y->Axis2devY(w.low, 0); ++row) {
            const QColor c = image.pixelColor(col, row);
            ink += std::min({c.red(), c.green(), c.blue()}) < 160 ? 1 : 0;
        }
        EXPECT_GT(ink, 0);
    }
}

TEST(BarRoute, APeriodOfAnUnknownUnitIsRefused)
{
    OHLCvsPeriodList periods;
    DStoreExtract_OHLCvsItems(StoredDataset(), periods);
    GraphOHLCvsDSet set(QStringLiteral("DSet"));
    ASSERT_TRUE(set.AssignPeriods(periods));
    ASSERT_EQ(set.GetCount(), int(periods.size()));
    EXPECT_EQ(set.GetOHLCvsDataset().front().unit, u'Y');   // years first, as extracted
    EXPECT_EQ(set.GetOHLCvsDataset().back().date, 45310.0);   // Friday 19 Jan 2024

    periods[3].unit = u'X';
    ClearQelpevent();
    EXPECT_FALSE(set.AssignPeriods(periods.mid(0, 5)));
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QStringLiteral("GraphOHLCvsDSet::AssignPeriods"));
    EXPECT_EQ(set.GetCount(), int(periods.size()));   // what it held stays
}

}   // namespace BarRouteTest
