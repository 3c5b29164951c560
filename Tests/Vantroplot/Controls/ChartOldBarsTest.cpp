// A price chart whose oldest bars lie in the nineteenth century, a century before the
// rest (thirty days of January-February 1896, then every weekday of 2002-2026): after
// each move of the time window (the jump to the start, a zoom to a span, a scroll, a
// window across the gap, the whole period) the price axis spans exactly the bars in
// view and their candles are painted inside the plot area; the volume pane below draws
// their volume bars.
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "Labels/GraphLabelIndicator.h"
#include "Labels/GraphLabelOHLC.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/IndicatorWindowFixture.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"
#include "DovrauiRecords.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ChartOldBarsTest {

constexpr int kWidth = 900, kHeight = 600;
// Days since 30 December 1899 (worked out on the calendar).
constexpr double kJan2_1896 = -1458.0;    // Thursday, the first old bar
constexpr double kFeb12_1896 = -1417.0;   // Wednesday, the 30th and last old bar
constexpr double kJan1_2002 = 37257.0;    // Tuesday, the first recent bar
constexpr double kJun30_2026 = 46203.0;   // Tuesday, the last recent bar
constexpr int kOldBars = 30;

// Old bar i: low 40 + i, high 44 + i; on even i open 41 + i and close 43 + i, on odd i
// the other way round, so the closes zigzag (an up candle, then a down one).
// Recent bar k: low 175 + k % 11, high 200 + k % 11 (so every eleven bars span 175-210).
// Volumes: 1000 + 100 i for old bar i, 50000 for every recent bar.
std::vector<SHarnessBar> Bars()
{
    std::vector<SHarnessBar> bars;
    auto weekdays = [&bars](double from, double to, auto make) {
        int n = 0;
        for (double d = from; d <= to; d += 1.0) {
            const int weekday = int(std::fmod(std::fmod(d, 7.0) + 7.0, 7.0));   // 0 Saturday .. 6 Friday
            if (weekday >= 2)
                bars.push_back(make(d, n++));
        }
        return n;
    };
    const int old = weekdays(kJan2_1896, kFeb12_1896, [](double d, int i) {
        const double lo = 40.0 + i, hi = 44.0 + i;
        return SHarnessBar{d, i % 2 ? lo + 3 : lo + 1, hi, lo, i % 2 ? lo + 1 : lo + 3, 1000.0 + 100.0 * i, 0.0};
    });
    EXPECT_EQ(old, kOldBars);
    weekdays(kJan1_2002, kJun30_2026, [](double d, int k) {
        const double lo = 175.0 + k % 11, hi = 200.0 + k % 11;
        return SHarnessBar{d, k % 2 ? lo + 20 : lo + 5, hi, lo, k % 2 ? lo + 5 : lo + 20, 50000.0, 0.0};
    });
    return bars;
}

struct Move
{
    const char* name;
    double from, to;          // the time window the move leaves
    double low, high;         // the price axis, by hand from the bars in the window
    int firstOld, lastOld;    // old bars in the window (-1: none)
};

void PrintTo(const Move& m, std::ostream* os)
{
    *os << m.name;
}

const Move kMoves[] = {
    // Home under a ten-year zoom: all thirty old bars, no recent one.
    {"HomeTenYears", kJan2_1896, kJan2_1896 + 3652.0, 40.0, 73.0, 0, 29},
    // Zoomed to two weeks from the start: 2-16 January, bars 0-10.
    {"ZoomTwoWeeks", kJan2_1896, kJan2_1896 + 14.0, 40.0, 54.0, 0, 10},
    // Scrolled right by a week: 13-27 January, bars 7-17.
    {"ScrollRight", kJan2_1896 + 11.0, kJan2_1896 + 25.0, 47.0, 61.0, 7, 17},
    // The last old bar alone.
    {"LastOldBar", kFeb12_1896, kFeb12_1896 + 1.0, 69.0, 73.0, 29, 29},
    // From 30 January 1896 over the gap to 31 January 2002: old bars 20-29 and the
    // 23 weekdays of January 2002.
    {"AcrossTheGap", kJan2_1896 + 28.0, kJan1_2002 + 30.0, 60.0, 210.0, 20, 29},
    {"WholePeriod", kJan2_1896, kJun30_2026, 40.0, 210.0, 0, 29},
    // The latest year: recent bars only.
    {"LatestYear", kJun30_2026 - 365.0, kJun30_2026, 175.0, 210.0, -1, -1},
};

class OldBarsAfterAGap : public ::testing::TestWithParam<Move>
{
protected:
    OldBarsAfterAGap()
    {
        bars = Bars();
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = PriceChart_Add(view, QStringLiteral("Price"));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        series = dynamic_cast<GraphDSeriesOHLCv*>(form->SelectDSeries(QStringLiteral("Price")));
        volume = IndicatorWindow_Build(view, view.ChartList(), *ChartIndicator_FindKind(QStringLiteral("Volume")),
                                       view.HostWindow());
        // First the view a chart opens on: the latest bars.
        view.Paint();
        chart->SetAutoZoom(false);
        volume->SetAutoZoom(false);
    }
    // Pixels of either colour inside `area` of the image.
    static int CountColours(const QImage& image, const QRect& area, QRgb a, QRgb b)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == a || image.pixel(x, y) == b;
        return n;
    }
    QRgb Colour(COLORREF c) const { return COLORREF_ToQColor(c).rgb(); }

    GraphHarness view{kWidth, kHeight};
    std::vector<SHarnessBar> bars;
    ChartCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    GraphDSeriesOHLCv* series = nullptr;
    ChartCtrl* volume = nullptr;
};

TEST_P(OldBarsAfterAGap, PriceAxisFitsTheBarsInViewAndTheirCandlesAndVolumesArePainted)
{
    const Move& m = GetParam();
    ASSERT_NE(series, nullptr);
    GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(price, nullptr);
    ASSERT_EQ(price->GetViewLimitMax(), 210.0) << "the chart opens on the latest bars";

    chart->SetZoomPeriod(m.from, m.to);
    volume->SetZoomPeriod(m.from, m.to);
    const QImage image = view.Paint();
    EXPECT_EQ(price->GetViewLimitMin(), m.low);
    EXPECT_EQ(price->GetViewLimitMax(), m.high);
    if (m.firstOld < 0)
        return;

    // Candle pixels (the label's up and down colours) inside the plot area, in the
    // columns of the old bars in view and the rows of their prices.
    const QRgb up = Colour(series->SelectLabelOHLC()->ColorUp());
    const QRgb down = Colour(series->SelectLabelOHLC()->ColorDown());
    const QRect plot = form->GetClientRectGraph().ToQRect();
    GraphAxis* period = form->SelectAxis(QStringLiteral("Period"));
    const int left = period->Axis2devX(bars[size_t(m.firstOld)].date, 0) - 1;
    const int right = period->Axis2devX(bars[size_t(m.lastOld)].date, 0) + 12;
    const int top = price->Axis2devY(44.0 + m.lastOld, 0) - 1;
    const int bottom = price->Axis2devY(40.0 + m.firstOld, 0) + 1;
    const QRect old = QRect(QPoint(left, top), QPoint(right, bottom)).intersected(plot);
    const int upPixels = CountColours(image, old, up, up), downPixels = CountColours(image, old, down, down);
    EXPECT_GT(upPixels + downPixels, 0) << "no candle painted in " << old.x() << "," << old.y() << " " << old.width()
                                        << "x" << old.height();
    // Two bars or more, each drawn by itself: both kinds of candle.
    if (m.lastOld > m.firstOld && m.to - m.from < 100.0) {
        EXPECT_GT(upPixels, 0);
        EXPECT_GT(downPixels, 0);
    }

    // The volume pane: its bars in the columns of the old bars, from the zero row up
    // (a single bar gives its axis no span to draw in).
    if (m.lastOld == m.firstOld)
        return;
    GraphForm* volumeForm = volume->GetGraphForm();
    GraphAxis* volumeAxis = volumeForm->SelectAxis(QStringLiteral("Volume"));
    ASSERT_NE(volumeAxis, nullptr);
    auto* volumeLabel = dynamic_cast<GraphLabelIndicator*>(volumeForm->Labels().empty() ? nullptr
                                                                                      : volumeForm->Labels().front());
    ASSERT_NE(volumeLabel, nullptr);
    const QRect volumePlot = volumeForm->GetClientRectGraph().ToQRect();
    const QRect oldVolumes = QRect(QPoint(left, volumeAxis->Axis2devY(1000.0 + 100.0 * m.lastOld, 0) - 1),
                                   QPoint(right, volumeAxis->Axis2devY(0.0, 0)))
                                 .intersected(volumePlot);
    EXPECT_GT(CountColours(image, oldVolumes, Colour(volumeLabel->Pen("PenBarsUp").lopnColor),
                           Colour(volumeLabel->Pen("PenBarsDown").lopnColor)),
              0)
        << "no volume bar painted";
}

INSTANTIATE_TEST_SUITE_P(Moves, OldBarsAfterAGap, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

}   // namespace ChartOldBarsTest
