// The price-pattern and price-histogram overlays of the price pane (ZigZag, Reversals,
// PBV, PBS) on the shared overlay base: labels made on the first calculation, worked
// examples through the series, answers, Y limits from what is drawn, the client x of
// what is drawn, read-outs from drawn values, the histogram following the view and its
// band count kept inside the table. The kernels' numbers are checked against the
// reference in PatternKernelsReferenceTest and by hand in PricePatternKernelsTest; the
// rows here are hand-worked (arithmetic in the comments).
#include "OverlayPaneFixture.h"
#include "RangeWalkCases.h"

#include "DSeries/GraphDSeriesPatterns.h"
#include "DSeries/GraphDSeriesPriceProfile.h"
#include "Labels/GraphLabelPatterns.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "Labels/GraphLabelPriceProfile.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QImage>
#include <QPainter>
#include <cfloat>
#include <climits>
#include <gtest/gtest.h>

namespace DSeriesPatternsTest {

constexpr double kNone = -DBL_MAX;

double Weekday(int n)
{
    return DSeriesTest::kMon + 7 * (n / 5) + n % 5;
}

struct Bar
{
    double open, high, low, close, volume, shorts;
};

// A price pane (root of a chart tree); the overlays take daily bars directly.
struct PatternPane : DSeriesTest::OverlayPricePane
{
    PatternPane() : OverlayPricePane(20, 2) {}

    template <class S>
    S* Attach(S* s, const std::vector<Bar>& bars)
    {
        return AttachFed(s, [&bars](GraphDSeries& g) {
            for (size_t i = 0; i < bars.size(); ++i) {
                const Bar& b = bars[i];
                g.AppendOHLCvs(Weekday(int(i)), u'D', b.open, b.high, b.low, b.close, b.volume, b.shorts, 0);
            }
        });
    }
    static std::vector<double> Column(GraphDSeriesOverlay& s, size_t field, int unit = 5)
    {
        std::vector<double> out;
        for (GraphDSet* item : s.UnitItems(unit))
            out.push_back(s.Field(item, field));
        return out;
    }
    void ViewAll(int bars)
    {
        x.SetViewLimitMin(Weekday(0));
        x.SetViewLimitMax(Weekday(bars - 1));
    }
};

// The kernel test's SAR bars (PricePatternKernelsTest, from the written rules): an
// outside second bar starts a rising trend, bar 2 has no high, bar 8 reverses.
std::vector<Bar> SARBars()
{
    const double high[] = {10.0, 10.5, kNone, 11.0, 11.6, 12.0, 11.8, 11.0, 10.2, 10.0};
    const double low[] = {9.0, 8.8, 9.5, 10.0, 10.6, 11.2, 11.0, 9.8, 9.4, 9.6};
    std::vector<Bar> out;
    for (int i = 0; i < 10; ++i)
        out.push_back({low[i], high[i], low[i], low[i], 100, 0});
    return out;
}

TEST_F(PatternPane, SARMakesItsLabelComputesAndAnswers)
{
    auto* sar = Attach(new GraphDSeriesSAR(QStringLiteral("SAR"), DrawStyleSAR_Dots), SARBars());
    EXPECT_EQ(sar->GetDSeriesType(), QStringLiteral("SAR"));
    EXPECT_TRUE(chart.Exists(QStringLiteral("DSeriesSAR")));
    GraphLabelSAR* label = sar->SARLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 20070);
    EXPECT_EQ(Column(*sar, SAR_SAR),
              (std::vector<double>{9.0, 9.0, kNone, 8.8, 8.8, 9.024000000000001, 9.3216, 9.58944, 12.0, 11.948}));
    EXPECT_EQ(Column(*sar, SAR_Trend), (std::vector<double>{1, 0, 0, 1, 1, 1, 1, 1, -1, -1}));
    // The two start bars carry no value y; later bars their SAR.
    const auto items = sar->UnitItems(5);
    EXPECT_EQ(items[0]->valueY, kNone);
    EXPECT_EQ(items[1]->valueY, kNone);
    EXPECT_EQ(items[3]->valueY, 8.8);
    // Answers: the cursor before the first item, offset 0 is bar 0.
    EXPECT_EQ(sar->GetValue_d(QStringLiteral("sar"), 5, 0), 9.0);
    EXPECT_EQ(sar->GetValue_i(QStringLiteral("AoB"), 5, 0), 1);
    EXPECT_EQ(sar->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_EQ(sar->GetParam_d(QStringLiteral("af")), 0.02);
    EXPECT_EQ(sar->GetParam_d(QStringLiteral("AFmax")), 0.2);
    EXPECT_EQ(sar->GetParam_d(QStringLiteral("Other")), kNone);
    // Y limits: the SARs in view.
    double lo = 0, hi = 0;
    sar->SummariseLimitsX(Weekday(3), Weekday(9), lo, hi);
    EXPECT_EQ(lo, 8.8);
    EXPECT_EQ(hi, 12.0);
    form->DropLabel(label);
    EXPECT_EQ(sar->GetParam_d(QStringLiteral("AF")), 0.0);
}

TEST_F(PatternPane, SARStoredFactorsAreUsedWithinTheLabelRanges)
{
    // A stored step of 5 (far beyond 0.1) would jump the SAR past the price at once.
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeriesSAR")).DeclareItem(QStringLiteral("SAR"));
    stored.DeclareItem(QStringLiteral("AF"), DovraData(5.0));
    stored.DeclareItem(QStringLiteral("AFmax"), DovraData(-1.0));
    EXPECT_EQ(GraphDSeriesSAR::KeptAF(5.0), 0.1);
    EXPECT_EQ(GraphDSeriesSAR::KeptAFmax(-1.0), 0.01);
    auto* sar = Attach(new GraphDSeriesSAR(QStringLiteral("SAR"), DrawStyleSAR_Dots), SARBars());
    // Step 0.1, max 0.01: the factor is the step at the start and min(0.01, ...) after a
    // new extreme. Bar 3: EP 10.5 (bar 1's high), AF 0.01: 9 + 0.01 x 1.5 = 9.015, held
    // at the lows 8.8: 8.8.
    EXPECT_EQ(sar->Field(sar->UnitItems(5)[3], SAR_SAR), 8.8);
}

TEST_F(PatternPane, SARDrawsItsDotsAndRecordsTheirPlaces)
{
    auto* sar = Attach(new GraphDSeriesSAR(QStringLiteral("SAR"), DrawStyleSAR_Dots), SARBars());
    ViewAll(10);
    const QImage image = Paint(*sar);
    const auto items = sar->UnitItems(5);
    const int centre = sar->BarCenterOS();
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(items[size_t(n)]->clientX, x.Axis2devX(Weekday(n), 0) + centre) << n;
    // A dot around bar 3's SAR (8.8): its outline passes 2 pixels above the centre.
    const int cx = items[3]->clientX, cy = y.Axis2devY(8.8, 0);
    EXPECT_NE(image.pixel(cx, cy - 2), qRgb(255, 255, 255));
    // The newest dot drawn is the legend value.
    EXPECT_DOUBLE_EQ(sar->SARLabel()->LegendValue(), 11.948);
    // The read-out: the date and "H:" of the bar's SAR; bare "M:" where it has none.
    QStringList lines = sar->SARReadoutLines(QPoint(items[3]->clientX + 1, 100));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("H: 8.800000"));
    EXPECT_EQ(sar->SARReadoutLines(QPoint(items[2]->clientX + 1, 100))[1], QStringLiteral("M:"));
}

// Closes 100, 105, 110, 101, 96; high = close + 1, low = close - 1.
std::vector<Bar> ZigZagBars()
{
    std::vector<Bar> out;
    for (double c : {100.0, 105.0, 110.0, 101.0, 96.0})
        out.push_back({c, c + 1, c - 1, c, 1000, 0});
    return out;
}

TEST_F(PatternPane, ZigZagWorkedExampleThroughTheSeries)
{
    auto* zz = Attach(new GraphDSeriesZigZag(QStringLiteral("ZigZag"), DrawStyleZigZag_Line), ZigZagBars());
    EXPECT_EQ(zz->GetDSeriesType(), QStringLiteral("ZigZag"));
    EXPECT_TRUE(chart.Exists(QStringLiteral("DSeriesZigZag")));
    auto* label = dynamic_cast<GraphLabelZigZag*>(zz->SelectLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Percent(), 7.5);
    // 110 turns (its drop to 101 is 8.2 % >= 7.5 %), 96 is the last candidate.
    EXPECT_EQ(Column(*zz, ZZ_Value), (std::vector<double>{100, kNone, 110, kNone, 96}));
    // The cursor before the first item: offset 0 is the first bar.
    EXPECT_EQ(zz->GetValue_d(QStringLiteral("zigzag"), 5, 0), 100.0);
    EXPECT_EQ(zz->GetValue_d(QStringLiteral("Other"), 5, 0), kNone);
    // A swing of 12 %: 110 is no longer a turning point; the edit recalculates.
    DovraField edit(QStringLiteral("PercentZigZag"), DovraData(12.0));
    edit.r_Attr().DeclareItem(QStringLiteral("$LabelZigZag"));
    label->UpdateGridProps(edit, 0);
    EXPECT_EQ(Column(*zz, ZZ_Value), (std::vector<double>{100, kNone, kNone, kNone, kNone}));
}

TEST_F(PatternPane, ZigZagCalloutTexts)
{
    // V: close 100, high 101, low 99. Peak N (close 110, high 111): (111 - 99) / 99 =
    // 12.12 %. Trough M after the peak (close 96, low 95): (111 - 95) / 111 = 14.41 %.
    const auto bar = [](double c) {
        SIndicatorBar b;
        b.close = c;
        b.high = c + 1;
        b.low = c - 1;
        return b;
    };
    const SIndicatorBar v = bar(100), n = bar(110), m = bar(96);
    bool peak = false;
    EXPECT_EQ(GraphDSeriesZigZag::CalloutText(n, v, 15, peak), QStringLiteral("111.00"));
    EXPECT_TRUE(peak);
    EXPECT_EQ(GraphDSeriesZigZag::CalloutText(n, v, ZigZagOption_Percentage, peak), QStringLiteral("+12.1pc"));
    EXPECT_EQ(GraphDSeriesZigZag::CalloutText(m, n, 15, peak), QStringLiteral("95.00"));
    EXPECT_FALSE(peak);
    EXPECT_EQ(GraphDSeriesZigZag::CalloutText(m, n, ZigZagOption_Percentage, peak), QStringLiteral("-14.4pc"));
}

TEST_F(PatternPane, ZigZagRecordsWhatItDrawsAndReadsItBack)
{
    auto* zz = Attach(new GraphDSeriesZigZag(QStringLiteral("ZigZag"), DrawStyleZigZag_Line), ZigZagBars());
    // Without a view range nothing is drawn; every item gets -1.
    Paint(*zz);
    for (GraphDSet* item : zz->UnitItems(5))
        EXPECT_EQ(item->clientX, -1);
    ViewAll(5);
    const QImage image = Paint(*zz);
    const auto items = zz->UnitItems(5);
    const int centre = zz->BarCenterOS();
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(items[size_t(n)]->clientX, x.Axis2devX(Weekday(n), 0) + centre) << n;
    // The line is drawn: some pixel between the first two turning points is not white.
    int dark = 0;
    for (int px = items[0]->clientX + 2; px < items[2]->clientX - 2; ++px)
        for (int py = 0; py < 300; ++py)
            dark += image.pixel(px, py) != qRgb(255, 255, 255);
    EXPECT_GT(dark, 0);
    // The read-out shows the drawn turning point under the cursor.
    const QStringList lines = zz->ReadoutLines(QPoint(items[2]->clientX + 1, 100));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("R: 110.000000"));
    // A bar between turning points reads the bare "R:".
    EXPECT_EQ(zz->ReadoutLines(QPoint(items[3]->clientX + 1, 100))[1], QStringLiteral("R:"));
    // Outside the view nothing is given a place.
    x.SetViewLimitMin(Weekday(3));
    Paint(*zz);
    EXPECT_EQ(items[1]->clientX, -1);
    EXPECT_GE(items[3]->clientX, 0);
    // Y limits: the turning points in view.
    double lo = 0, hi = 0;
    zz->SummariseLimitsX(Weekday(1), Weekday(4), lo, hi);
    EXPECT_EQ(lo, 96.0);
    EXPECT_EQ(hi, 110.0);
    zz->SummariseLimitsX(Weekday(1), Weekday(1), lo, hi);
    EXPECT_EQ(lo, kNone);
    EXPECT_EQ(hi, kNone);
}

std::vector<Bar> ReversalBars()
{
    // The rows of the kernel table (PricePatternKernelsTest): codes 0 0 0 8 0 16 32 64.
    return {
        {10.5, 11.0, 10.3, 10.4, 1, 0},  {10.0, 10.8, 9.8, 10.1, 1, 0},   {10.55, 10.7, 9.9, 10.0, 1, 0},
        {9.9, 10.6, 8.9, 10.6, 1, 0},    {10.6, 10.8, 10.4, 10.7, 1, 0},  {10.8, 10.9, 10.3, 10.5, 1, 0},
        {10.5, 11.0, 10.49, 10.5, 1, 0}, {10.9, 11.0, 10.0, 11.0, 1, 0},
    };
}

// The reversals' Y range starts at the first item in view when the unit's dates are in
// order; for every unit's dates and view it must be the walk's from the unit's first
// item (worked out here over the marked items' lows and highs).
class ReversalsRange : public PatternPane, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(ReversalsRange, AnswersAsTheWalkFromTheFirstItem)
{
    const RangeWalkCases::Dates& d = RangeWalkCases::DateRows()[GetParam()];
    const std::vector<Bar> bars = ReversalBars();
    auto* rev = AttachFed(new GraphDSeriesReversals(QStringLiteral("Reversals"), DrawStyleReversals_Ellipses),
                          [&](GraphDSeries& g) {
                              for (size_t i = 0; i < d.dates.size(); ++i) {
                                  const Bar& b = bars[i % bars.size()];
                                  g.AppendOHLCvs(d.dates[i], u'D', b.open, b.high, b.low, b.close, b.volume, 0, 0);
                              }
                          });
    auto* label = dynamic_cast<GraphLabelReversals*>(rev->SelectLabel());
    ASSERT_NE(label, nullptr);
    const unsigned mask = 0x18 | 0x20;   // engulfing both ways and one more: one marked bar left out
    label->SetMask(mask);
    const auto items = rev->UnitItems<OverlayItem>(5);
    EXPECT_EQ(items.datesInOrder(), d.inOrder);
    int marked = 0;
    for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
        SCOPED_TRACE(v.name);
        double lo = kNone, hi = kNone;
        for (const OverlayItem* item : items) {
            if (!GraphDSeries_IsValidDate(item->ownDate) || item->ownDate < v.from)
                continue;
            if (item->ownDate > v.to)
                break;
            const int code = int(rev->Field(item, RV_Pattern));
            if (!(unsigned(code) & mask))
                continue;
            ++marked;
            lo = lo > kNone ? std::min(lo, item->low) : item->low;
            hi = hi > kNone ? std::max(hi, item->high) : item->high;
        }
        double gotLo = 1.0, gotHi = 1.0;
        rev->SummariseLimitsX(v.from, v.to, gotLo, gotHi);
        EXPECT_EQ(gotLo, lo);
        EXPECT_EQ(gotHi, hi);
    }
    if (d.dates.size() >= 6 && d.inOrder)
        EXPECT_GT(marked, 0);   // marked bars in view: the comparison is not only of nones
}

INSTANTIATE_TEST_SUITE_P(Dates, ReversalsRange, ::testing::Range<size_t>(0, RangeWalkCases::DateRows().size()),
                         [](const auto& info) { return RangeWalkCases::DateRowName(info.param); });

TEST_F(PatternPane, ReversalsCodesMaskDrawingAndAnswers)
{
    auto* rev = Attach(new GraphDSeriesReversals(QStringLiteral("Reversals"), DrawStyleReversals_Ellipses),
                       ReversalBars());
    EXPECT_EQ(Column(*rev, RV_Pattern), (std::vector<double>{0, 0, 0, 8, 0, 16, 32, 64}));
    EXPECT_EQ(rev->GetValue_i(QStringLiteral("ALL"), 5, 0), 0);   // the first bar: no code, not INT_MIN
    EXPECT_EQ(rev->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    auto* label = dynamic_cast<GraphLabelReversals*>(rev->SelectLabel());
    ASSERT_NE(label, nullptr);
    ViewAll(8);
    // The default mask 0 marks nothing: the paint leaves the image white.
    const QImage blank = Paint(*rev);
    int marked = 0;
    for (int px = 0; px < 400; ++px)
        for (int py = 0; py < 300; ++py)
            marked += blank.pixel(px, py) != qRgb(255, 255, 255);
    EXPECT_EQ(marked, 0);
    double lo = 0, hi = 0;
    rev->SummariseLimitsX(Weekday(0), Weekday(7), lo, hi);
    EXPECT_EQ(lo, kNone);
    // The script sets the mask (bull and bear engulfing): stored, returned, nothing
    // recalculated.
    EXPECT_EQ(rev->SetParam_i(QStringLiteral("rtype-mask"), 0x18), 0x18);
    EXPECT_EQ(rev->SetParam_i(QStringLiteral("Other"), 1), INT_MIN);
    EXPECT_EQ(label->Mask(), 0x18u);
    Paint(*rev);
    const auto items = rev->UnitItems(5);
    // Every bar in view has its place; the marked ones carry their drawn code.
    for (int n = 0; n < 8; ++n)
        EXPECT_GE(items[size_t(n)]->clientX, 0) << n;
    EXPECT_EQ(rev->ReadoutLines(QPoint(items[5]->clientX + 1, 100))[1], QStringLiteral("R: 16"));
    EXPECT_EQ(rev->ReadoutLines(QPoint(items[6]->clientX + 1, 100))[1], QStringLiteral("R:"));
    // Y limits: the marked bars' lows and highs.
    rev->SummariseLimitsX(Weekday(0), Weekday(7), lo, hi);
    EXPECT_EQ(lo, 8.9);
    EXPECT_EQ(hi, 10.9);
    // Without the label: 0.
    form->DropLabel(label);
    EXPECT_EQ(rev->SetParam_i(QStringLiteral("RTYPE-Mask"), 2), 0);
}

// PBV over the hand-worked table of the kernel test (dates are weekdays 0..8 here; the
// view holds weekdays 2..7 and prices 10..20 in 5 bands).
std::vector<Bar> HistogramBars()
{
    const double close[] = {11, 12, 12, 11.99, 10, 9, 30, 14, 15};
    const double volume[] = {100, kNone, 50, 30, 20, 10, 200, 10, 999};
    const double shorts[] = {500, 480, 480, 490, -5, 470, 490, 495, 400};
    std::vector<Bar> out;
    for (int i = 0; i < 9; ++i)
        out.push_back({close[i], close[i], close[i], close[i], volume[i], shorts[i]});
    return out;
}

TEST_F(PatternPane, PBVBinsTheViewAndFollowsIt)
{
    x.SetShown(Weekday(2), Weekday(7));
    y.SetShown(10, 20);
    auto* pbv = Attach(new GraphDSeriesPBV(QStringLiteral("PBV"), CalcTypePBV_Volume, DrawStylePBV_Bars),
                       HistogramBars());
    auto* label = dynamic_cast<GraphLabelPBV*>(pbv->SelectLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 20190);
    *label->Setting("PeriodsPBV") = DovraData(5);
    pbv->RecalcDSet(GRM_DSet, 1);
    // Longest band total 200 (close 30, band 10, never drawn); the view spans 7 days
    // (weekday 2 is Wednesday, weekday 7 the next Thursday): scale 40 x (7 / 200) / 100
    // = 0.014 date units per volume.
    const auto& bands = pbv->Bands(5);
    ASSERT_EQ(bands.size(), 5u);
    const double up[] = {0, 0.7, 0, 0, 0}, down[] = {0.28, 0.42, 0.14, 0, 0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(bands[i].low, 10 + 2.0 * double(i)) << i;
        EXPECT_NEAR(bands[i].up, up[i], 1e-12) << i;
        EXPECT_NEAR(bands[i].down, down[i], 1e-12) << i;
    }
    EXPECT_EQ(pbv->RecalcDSet_Summary(), 0);
    // The read-out: the total of the band under the cursor (band 1: 50 + 30).
    EXPECT_NEAR(pbv->BandTotal(13.0), 80.0, 1e-9);
    EXPECT_EQ(pbv->BandTotal(25.0), kNone);
    // No Y range of its own.
    double lo = 0, hi = 0;
    pbv->SummariseLimitsX(Weekday(0), Weekday(8), lo, hi);
    EXPECT_EQ(lo, kNone);
    EXPECT_EQ(hi, kNone);
    // The view moves: the next paint bins the shown unit again for it.
    y.SetShown(10, 15);
    EXPECT_EQ(pbv->RecalcDSet_Summary(), 1);
    const QImage image = Paint(*pbv);
    EXPECT_EQ(pbv->RecalcDSet_Summary(), 0);
    EXPECT_DOUBLE_EQ(pbv->Bands(5)[1].low, 11.0);
    // Something was filled from the left edge of the view.
    int dark = 0;
    for (int px = 0; px < 400; ++px)
        for (int py = 0; py < 300; ++py)
            dark += image.pixel(px, py) != qRgb(255, 255, 255);
    EXPECT_GT(dark, 0);
}

TEST_F(PatternPane, PriceHistogramBandsNeverPassTheTable)
{
    x.SetShown(Weekday(2), Weekday(7));
    y.SetShown(10, 20);
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeriesPBV")).DeclareItem(QStringLiteral("PBV"));
    stored.DeclareItem(QStringLiteral("PeriodsPBV"), DovraData(100000));
    auto* pbv = Attach(new GraphDSeriesPBV(QStringLiteral("PBV"), CalcTypePBV_Volume, DrawStylePBV_Bars),
                       HistogramBars());
    // The label keeps it within 5..100; the series within the table.
    EXPECT_EQ(pbv->Bands(5).size(), 100u);
    Paint(*pbv);
}

TEST_F(PatternPane, PBSBinsTheShortsChanges)
{
    x.SetShown(Weekday(2), Weekday(7));
    y.SetShown(10, 20);
    auto* pbs = Attach(new GraphDSeriesPBS(QStringLiteral("PBS"), CalcTypePBS_Shorts, DrawStylePBS_Bars),
                       HistogramBars());
    EXPECT_EQ(pbs->GetDSeriesType(), QStringLiteral("PBS"));
    ASSERT_NE(dynamic_cast<GraphLabelPBS*>(pbs->SelectLabel()), nullptr);
    // Changes: bar 0 first (0); 480 - 500 = -20; 0; 490 - 480 = 10; bar 4's shorts -5 are
    // no report (0, and not the earlier bar); 470 - 490 = -20; 20; 5; (bar 8 after the view).
    EXPECT_EQ(Column(*pbs, PP_Change), (std::vector<double>{0, -20, 0, 10, 0, -20, 20, 5, -95}));
    // Counted from bar 2 (weekday 2) to bar 7, bands of 2 from 10 (20 bands by default:
    // bands of 0.5): bar 2 close 12 change 0 -> band 4 up 0; bar 3 11.99 +10 -> band 3
    // (3.98 + 0.01 floors to 3) up 10; bar 4 10 -> band 0, 0; bar 5 close 9 dropped;
    // bar 6 close 30 -> band 40 up 20 (longest); bar 7 close 14 +5 -> band 8 up 5.
    // Scale 40 x (7 / 20) / 100 = 0.14.
    const auto& bands = pbs->Bands(5);
    ASSERT_EQ(bands.size(), 20u);
    EXPECT_NEAR(bands[3].up, 1.4, 1e-12);
    EXPECT_NEAR(bands[8].up, 0.7, 1e-12);
    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ(bands[i].down, 0.0) << i;
    EXPECT_NEAR(pbs->BandTotal(11.6), 10.0, 1e-9);
}

}   // namespace DSeriesPatternsTest
