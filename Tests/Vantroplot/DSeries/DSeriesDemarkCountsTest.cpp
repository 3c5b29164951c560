// The TD sequential and pivot-point overlays of the price pane on the shared overlay base:
// labels made on the first calculation, worked examples through the series (a 9-bar
// buy setup, the pivots of H 120 L 80 C 110), what is drawn (checked by its pixels, the
// texts drawn at each bar and the client x of the bars drawn), the read-out of the
// drawn texts, the pivot lists of each shown unit and the periods kept inside the tag
// alphabet. Every number here is worked by hand (arithmetic in the comments); the
// kernels' agreement with the reference is checked in OverlayKernelsReferenceTest and
// the series' in IndicatorReferenceTest.
#include "OverlayPaneFixture.h"
#include "RangeWalkCases.h"

#include "Calc/CalcNone.h"
#include "DSeries/GraphDSeriesPIVOT.h"
#include "DSeries/GraphDSeriesTDemark.h"
#include "Labels/GraphLabelDemark.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/GraphForm.h"

#include <QImage>
#include <gtest/gtest.h>

namespace DSeriesDemarkCountsTest {

using DSeriesTest::kMon;

struct Bar
{
    char16_t unit;
    double date, open, high, low, close;
};

// Shows days lo .. hi on a test axis (view and scale limits).
void Show(DSeriesTest::ScaledAxis& axis, double lo, double hi)
{
    axis.SetViewLimitMin(lo);
    axis.SetViewLimitMax(hi);
    axis.SetShown(lo, hi);
}

// A price pane: X 10 pixels a day from x 20, Y 4 pixels a unit from value 0 at y 290.
struct DemarkPane : DSeriesTest::OverlayPricePane
{
    DemarkPane() : OverlayPricePane(10, 4) {}

    template <class S>
    S* Attach(S* s, const std::vector<Bar>& bars, int unit = 5)
    {
        return AttachFed(
            s,
            [&bars](GraphDSeries& g) {
                for (const Bar& b : bars)
                    g.AppendOHLCvs(b.date, b.unit, b.open, b.high, b.low, b.close, 100.0, 0, 0);
            },
            unit);
    }
    // Pixels in the rectangle for which `test` holds.
    static int Count(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
    {
        int n = 0;
        const QRect r = area.intersected(image.rect());
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px)
                n += test(image.pixel(px, py));
        return n;
    }
};

// --- TD sequential ---------------------------------------------------------------------------------

// Daily bars (consecutive days) of these closes; high = close + 1, low = close - 1.
std::vector<Bar> Closes(const std::vector<double>& closes)
{
    std::vector<Bar> out;
    for (size_t i = 0; i < closes.size(); ++i)
        out.push_back({u'D', kMon + double(i), closes[i], closes[i] + 1, closes[i] - 1, closes[i]});
    return out;
}

// Four bars at 20, nine falling closes 19 .. 11, then 30. With the look-back 4 each of
// the nine lies below the close four valid bars back (19 < 20, ..., 15 < 19, 11 < 15),
// the four at 20 meet only equal closes, and 30 lies above 15.
std::vector<double> NineBarSetup()
{
    return {20, 20, 20, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 30};
}

std::vector<double> Tags(GraphDSeriesTDemark& s, size_t field)
{
    std::vector<double> out;
    for (GraphDSet* item : s.UnitItems(5))
        out.push_back(s.Field(item, field));
    return out;
}

TEST_F(DemarkPane, TDemarkNineBarBuySetupWithItsCombo)
{
    chart.DeclareItem(QStringLiteral("DSeriesTDemark"));   // left by an older build
    auto* td = Attach(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags), Closes(NineBarSetup()));
    EXPECT_EQ(td->GetDSeriesType(), QStringLiteral("TDemark"));
    EXPECT_EQ(td->GetCalcType(), 1);
    EXPECT_EQ(td->GetDrawStyle(), 8);
    GraphLabelTDemark* label = td->TDemarkLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Options(), 10u);   // Combo and Tags
    EXPECT_TRUE(chart.Exists(QStringLiteral("TDemark")));
    EXPECT_FALSE(chart.Exists(QStringLiteral("DSeriesTDemark")));

    // The setup: its first bar 'O', counts '2' .. '8', the ninth 'C'. On the sell side
    // only the last bar counts (30 > 14, four bars back): a run still open at the end,
    // whose first bar is also its last, so 'B' is overwritten by 'C'.
    const double O = 'O', C = 'C', P = '+';
    EXPECT_EQ(Tags(*td, TD_BuySetup), (std::vector<double>{0, 0, 0, 0, O, '2', '3', '4', '5', '6', '7', '8', C, 0}));
    std::vector<double> sell(14, 0.0);
    sell[13] = C;
    EXPECT_EQ(Tags(*td, TD_SellSetup), sell);
    // The combo runs from the setup's first bar (reference close 19), look-back 2: bar 4
    // meets itself (19, no count; not above 19: '+'); bars 5 .. 12 lie below the close
    // two bars back (19 > 18, 19 > 17, 18 > 16, ..., 13 > 11): counts 1 .. 8; 30 lies
    // above 19 and ends it without a tag. Combo only: no countdown tags.
    EXPECT_EQ(Tags(*td, TD_BuyCombo), (std::vector<double>{0, 0, 0, 0, P, '1', '2', '3', '4', '5', '6', '7', '8', 0}));
    EXPECT_EQ(Tags(*td, TD_SellCombo), std::vector<double>(14, 0.0));
    EXPECT_EQ(Tags(*td, TD_BuyCountdown), std::vector<double>(14, 0.0));

    // A close at or above the reference breaks a run: 19, 18, then 25 (not below 20) and
    // the next falling bars count again from 1 (17 < 20, 16 < 19, 15 < 18); 40 (not
    // below 25) breaks that run too, so no run is open at the end.
    auto* broken = Attach(new GraphDSeriesTDemark(QStringLiteral("Broken"), DrawStyleTDemark_Tags),
                          Closes({20, 20, 20, 20, 19, 18, 25, 17, 16, 15, 40}));
    EXPECT_EQ(Tags(*broken, TD_BuySetup), (std::vector<double>{0, 0, 0, 0, '1', '2', 0, '1', '2', '3', 0}));
}

TEST_F(DemarkPane, TDemarkDrawsTheSetupAndRecordsWhatItDrew)
{
    auto* td = Attach(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags), Closes(NineBarSetup()));
    Show(x, kMon, kMon + 13);
    const QImage image = Paint(*td);
    const auto items = td->UnitItems(5);
    const int centre = td->BarCenterOS();
    // Every bar with a close is drawn over and records its place.
    for (size_t n = 0; n < items.size(); ++n)
        EXPECT_EQ(items[n]->clientX, x.Axis2devX(kMon + double(n), 0) + centre) << n;
    // The texts: the setup numbered 1 .. 9 (decimal), each followed by its combo tag.
    EXPECT_TRUE(td->DrawnAt(0).isEmpty());
    EXPECT_EQ(td->DrawnAt(4), (QStringList{"1", "+"}));
    EXPECT_EQ(td->DrawnAt(5), (QStringList{"2", "1"}));
    EXPECT_EQ(td->DrawnAt(12), (QStringList{"9", "8"}));
    EXPECT_TRUE(td->DrawnAt(13).isEmpty());
    // The read-out's "R:" is what was drawn at the bar under the cursor.
    QStringList lines = td->TDemarkReadoutLines(QPoint(items[12]->clientX + 1, 100));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[1], QStringLiteral("R: 9 8"));
    EXPECT_EQ(lines[2], QStringLiteral("Y: 47.50"));   // (290 - 100) / 4
    EXPECT_EQ(td->TDemarkReadoutLines(QPoint(items[1]->clientX + 1, 100))[1], QStringLiteral("R:"));

    // The completed setup's line ("PenSetup", 0x800000: blue 128) from bar 4's close (19)
    // to bar 12's (11), and the numbers below the lows.
    auto setupBlue = [](QRgb p) { return qBlue(p) > 90 && qRed(p) < 80 && qGreen(p) < 80; };
    const QRect lineBox(QPoint(items[4]->clientX, y.Axis2devY(19, 0)), QPoint(items[12]->clientX, y.Axis2devY(11, 0)));
    EXPECT_GT(Count(image, lineBox, setupBlue), 20);
    auto ink = [](QRgb p) { return (p & 0xFFFFFF) != 0xFFFFFF; };
    const int x4 = x.Axis2devX(kMon + 4, 0), below = y.Axis2devY(18, 0) + 10;   // bar 4's low 18
    EXPECT_GT(Count(image, QRect(x4, below, 10, 14), ink), 3);
    // Nothing above the bars before the setup: no sell numbers.
    EXPECT_EQ(Count(image, QRect(0, 0, x4 - 1, y.Axis2devY(21, 0) - 1), ink), 0);

    // Without its label the series draws nothing and records nothing.
    form->DropLabel(td->TDemarkLabel());
    const QImage none = Paint(*td);
    EXPECT_EQ(Count(none, none.rect(), ink), 0);
}

TEST_F(DemarkPane, TDemarkSetupRunningAtTheEndIsDrawnAsBuildup)
{
    // Only five falling bars after the four at 20: the run is still open at the end, its
    // first bar 'B' and the last 'C', drawn with "PenBuildup" (0x00FF00: green).
    auto* td = Attach(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags),
                      Closes({20, 20, 20, 20, 19, 18, 17, 16, 15}));
    EXPECT_EQ(Tags(*td, TD_BuySetup), (std::vector<double>{0, 0, 0, 0, 'B', '2', '3', '4', 'C'}));
    Show(x, kMon, kMon + 8);
    const QImage image = Paint(*td);
    const auto items = td->UnitItems(5);
    const QRect lineBox(QPoint(items[4]->clientX, y.Axis2devY(19, 0) - 3),
                        QPoint(items[8]->clientX, y.Axis2devY(15, 0) + 3));
    auto green = [](QRgb p) { return qGreen(p) > 150 && qRed(p) < 120 && qBlue(p) < 120; };
    auto setupBlue = [](QRgb p) { return qBlue(p) > 90 && qRed(p) < 80 && qGreen(p) < 80; };
    EXPECT_GT(Count(image, lineBox, green), 5);
    EXPECT_EQ(Count(image, lineBox, setupBlue), 0);
    EXPECT_EQ(td->DrawnAt(8).front(), QStringLiteral("5"));
}

TEST_F(DemarkPane, TDemarkSellNumbersAreHexadecimal)
{
    // Setup length 11 (stored): a rise of 14 bars after four at 10; the tenth counted
    // bar reads "a", the 11th completes the setup and reads "b".
    DovraField stored = chart.DeclareItem(QStringLiteral("TDemark")).DeclareItem(QStringLiteral("TDemark"));
    stored.DeclareItem(QStringLiteral("PeriodSetup"), DovraData(11u));
    std::vector<double> closes = {10, 10, 10, 10};
    for (int k = 1; k <= 14; ++k)
        closes.push_back(10 + k);
    auto* td = Attach(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags), Closes(closes));
    EXPECT_EQ(td->TDemarkLabel()->PeriodSetup(), 11u);
    const std::vector<double> sell = Tags(*td, TD_SellSetup);
    EXPECT_EQ(sell[4], 'O');
    EXPECT_EQ(sell[13], 'A');   // the tenth count's tag
    EXPECT_EQ(sell[14], 'C');
    Show(x, kMon, kMon + 17);
    Paint(*td);
    EXPECT_EQ(td->DrawnAt(13).front(), QStringLiteral("a"));
    EXPECT_EQ(td->DrawnAt(14).front(), QStringLiteral("b"));
}

TEST_F(DemarkPane, TDemarkPeriodsStayInsideTheTagAlphabet)
{
    // A stored setup length of 40 and look-back of 0: used as 11 and 1. The counts of a
    // setup never reach 'B' or 'C' (the 11th and 12th characters), which would read as
    // a running setup's first bar or a completion. A fall of 25 bars then completes two
    // setups (bars 1 .. 11 and 12 .. 22) and leaves a third running at the end.
    DovraField stored = chart.DeclareItem(QStringLiteral("TDemark")).DeclareItem(QStringLiteral("TDemark"));
    stored.DeclareItem(QStringLiteral("PeriodSetup"), DovraData(40u));
    stored.DeclareItem(QStringLiteral("PeriodSetupLB"), DovraData(0u));
    std::vector<double> closes = {50};
    for (int k = 1; k <= 25; ++k)
        closes.push_back(50 - k);
    auto* td = Attach(new GraphDSeriesTDemark(QStringLiteral("TDemark"), DrawStyleTDemark_Tags), Closes(closes));
    const std::vector<double> buy = Tags(*td, TD_BuySetup);
    // Look-back 1: every falling bar counts from bar 1.
    EXPECT_EQ(buy[1], 'O');
    EXPECT_EQ(buy[10], 'A');
    EXPECT_EQ(buy[11], 'C');
    EXPECT_EQ(buy[12], 'O');
    EXPECT_EQ(buy[22], 'C');
    EXPECT_EQ(buy[23], 'B');
    EXPECT_EQ(buy[24], '2');
    EXPECT_EQ(buy[25], 'C');
    for (size_t i = 1; i < buy.size(); ++i)
        EXPECT_NE(buy[i], 0.0) << i;
    // Drawn: the two completed setups numbered 1 .. 11 each.
    Show(x, kMon, kMon + 25);
    Paint(*td);
    EXPECT_EQ(td->DrawnAt(11).front(), QStringLiteral("11"));
    EXPECT_EQ(td->DrawnAt(12).front(), QStringLiteral("1"));
    EXPECT_EQ(td->DrawnAt(22).front(), QStringLiteral("11"));
}

// --- pivot points ----------------------------------------------------------------------------------

struct PIVOTPane : DemarkPane
{
};

// Period bars: a year (O 100, H 120, L 80, C 110), a quarter (H 50, L 40, C 45), a
// month (H 12, L 8, C 10), each with a few days of the month.
std::vector<Bar> PeriodBars()
{
    const double year = 44928;     // Monday 2023-01-02
    const double quarter = 45019;  // 2023-04-03
    const double month = 45078;    // 2023-06-01
    std::vector<Bar> bars = {
        {u'Y', year, 100, 120, 80, 110},
        {u'Q', quarter, 44, 50, 40, 45},
        {u'M', month, 9, 12, 8, 10},
        // A yearly bar without a close gives no record.
        {u'Y', year + 365, 100, 120, 80, kCalcNone},
    };
    for (int d = 0; d < 5; ++d)
        bars.push_back({u'D', month + d, 10, 11, 9, 10});
    return bars;
}

TEST_F(PIVOTPane, PivotsOfTheWorkedYearAndOfEveryUnit)
{
    // The item of the older name takes the class item's name, its settings kept.
    chart.DeclareItem(QStringLiteral("GraphDSeriesPIVOT")).DeclareItem(QStringLiteral("Kept"), DovraData(7));
    auto* pivots = Attach(new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard), PeriodBars(), 2);
    EXPECT_EQ(pivots->GetDSeriesType(), QStringLiteral("PIVOT"));
    ASSERT_TRUE(chart.Exists(QStringLiteral("DSeriesPIVOT")));
    EXPECT_FALSE(chart.Exists(QStringLiteral("GraphDSeriesPIVOT")));
    EXPECT_EQ(chart.SelectItem(QStringLiteral("DSeriesPIVOT")).SelectItem(QStringLiteral("Kept")).r_data().c_int(), 7);
    // Only the standard method at first: only its label.
    ASSERT_NE(pivots->MethodLabel(PivotMethod_Standard), nullptr);
    EXPECT_EQ(pivots->MethodLabel(PivotMethod_Fibonacci), nullptr);
    pivots->SetCalcType(PivotMethod_Standard | PivotMethod_Fibonacci | PivotMethod_Demark);
    pivots->RecalcDSet(GRM_DSet, 1);
    ASSERT_NE(pivots->MethodLabel(PivotMethod_Fibonacci), nullptr);
    ASSERT_NE(pivots->MethodLabel(PivotMethod_Demark), nullptr);

    // The quarterly and monthly views: the yearly bar. P = (120 + 80 + 110) / 3 = 103.33,
    // R1 = 2P - L = 126.67, S1 = 2P - H = 86.67, R2/S2 = P -+ 40 = 143.33 / 63.33; up to
    // the year's last day, 2023-12-31 (day 45291).
    for (int unit : {2, 3}) {
        const std::vector<SPivotRecord>& st = pivots->Records(PivotMethod_Standard, unit);
        ASSERT_EQ(st.size(), 1u) << unit;
        EXPECT_EQ(st[0].from, 44928.0);
        EXPECT_EQ(std::floor(st[0].to), 45291.0);
        EXPECT_NEAR(st[0].levels.p, 103.3333333333, 1e-9);
        EXPECT_NEAR(st[0].levels.r1, 126.6666666667, 1e-9);
        EXPECT_NEAR(st[0].levels.s1, 86.6666666667, 1e-9);
        EXPECT_NEAR(st[0].levels.r2, 143.3333333333, 1e-9);
        EXPECT_NEAR(st[0].levels.s2, 63.3333333333, 1e-9);
        EXPECT_EQ(st[0].levels.r3, 0.0);
    }
    // Fibonacci: P +- 0.382, 0.618, 1.0 x 40 = 118.61 / 88.05, 128.05 / 78.61, 143.33 / 63.33.
    const SPivotLevels& fi = pivots->Records(PivotMethod_Fibonacci, 2)[0].levels;
    EXPECT_NEAR(fi.r1, 118.6133333333, 1e-9);
    EXPECT_NEAR(fi.r2, 128.0533333333, 1e-9);
    EXPECT_NEAR(fi.r3, 143.3333333333, 1e-9);
    EXPECT_NEAR(fi.s1, 88.0533333333, 1e-9);
    EXPECT_NEAR(fi.s2, 78.6133333333, 1e-9);
    EXPECT_NEAR(fi.s3, 63.3333333333, 1e-9);
    // Demark, C > O: X = 2 x 120 + 80 + 110 = 430, P = 107.5, R1 = 215 - 80, S1 = 215 - 120.
    const SPivotLevels& dm = pivots->Records(PivotMethod_Demark, 3)[0].levels;
    EXPECT_EQ(dm.p, 107.5);
    EXPECT_EQ(dm.r1, 135.0);
    EXPECT_EQ(dm.s1, 95.0);
    EXPECT_EQ(dm.r2, 0.0);

    // The weekly view: the quarterly bar (P = 135 / 3 = 45) up to 2023-06-30 (45107);
    // the daily view: the monthly bar (P = 10) up to 2023-06-30; the yearly view none.
    const std::vector<SPivotRecord>& weekly = pivots->Records(PivotMethod_Standard, 4);
    ASSERT_EQ(weekly.size(), 1u);
    EXPECT_DOUBLE_EQ(weekly[0].levels.p, 45.0);
    EXPECT_EQ(std::floor(weekly[0].to), 45107.0);
    const std::vector<SPivotRecord>& daily = pivots->Records(PivotMethod_Standard, 5);
    ASSERT_EQ(daily.size(), 1u);
    EXPECT_DOUBLE_EQ(daily[0].levels.p, 10.0);
    EXPECT_EQ(std::floor(daily[0].to), 45107.0);
    EXPECT_TRUE(pivots->Records(PivotMethod_Standard, 1).empty());

    // A method switched off keeps its last records.
    pivots->SetCalcType(PivotMethod_Standard);
    pivots->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(pivots->Records(PivotMethod_Fibonacci, 2).size(), 1u);
}

// The pivots' Y range starts at the first record in view when the records' period ends
// never fall; for monthly bars of every row's dates (a daily view's records) and every
// view it must be the walk's from the first record (worked out here over the records).
class PIVOTRange : public PIVOTPane, public ::testing::WithParamInterface<size_t>
{
};

TEST_P(PIVOTRange, AnswersAsTheWalkFromTheFirstRecord)
{
    const RangeWalkCases::Dates& d = RangeWalkCases::DateRows()[GetParam()];
    std::vector<Bar> bars;
    for (size_t i = 0; i < d.dates.size(); ++i) {
        const double close = 20.0 + double((i * 7) % 5) - 0.5 * double(i);
        bars.push_back({u'M', d.dates[i], close, close + 1.0 + double(i % 3), close - 2.0, close});
    }
    auto* pivots = Attach(new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard), bars, 5);
    const std::vector<SPivotRecord>& records = pivots->Records(PivotMethod_Standard, 5);
    EXPECT_EQ(records.size(), d.dates.size());
    for (const RangeWalkCases::View& v : RangeWalkCases::ViewRows()) {
        SCOPED_TRACE(v.name);
        double lo = kCalcNone, hi = kCalcNone;
        for (const SPivotRecord& r : records) {
            if (r.to < v.from)
                continue;
            if (r.from > v.to)
                break;
            const SPivotLevels& l = r.levels;
            const double low = std::min({l.p, l.s1, l.s2, l.r1, l.r2}), high = std::max({l.p, l.s1, l.s2, l.r1, l.r2});
            lo = lo > kCalcNone ? std::min(lo, low) : low;
            hi = hi > kCalcNone ? std::max(hi, high) : high;
        }
        double gotLo = 1.0, gotHi = 1.0;
        pivots->SummariseLimitsX(v.from, v.to, gotLo, gotHi);
        EXPECT_EQ(gotLo, lo);
        EXPECT_EQ(gotHi, hi);
        if (d.dates.size() > 4 && std::string(v.name) == "everything")
            EXPECT_GT(gotHi, 0.0);   // records counted: the comparison is not of nones
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, PIVOTRange, ::testing::Range<size_t>(0, RangeWalkCases::DateRows().size()),
                         [](const auto& info) { return RangeWalkCases::DateRowName(info.param); });

TEST_F(PIVOTPane, PivotsDrawTheLevelsOfTheRecordsInView)
{
    // The daily view of June 2023 shows the monthly bar's levels: P 10, R1 12, S1 8,
    // R2 14, S2 6 (P = 30 / 3; 2P - 8, 2P - 12, 10 +- 4).
    auto* pivots = Attach(new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard), PeriodBars(), 5);
    const double june = 45078;
    DSeriesTest::ScaledAxis days{QStringLiteral("Period"), june, 20, 10};
    days.Place(0, 300, 400);
    Show(days, june + 2, june + 20);   // the record starts before the view
    pivots->SetMapAxisX(&days);
    GraphLabelPIVOT* label = pivots->MethodLabel(PivotMethod_Standard);
    ASSERT_NE(label, nullptr);
    const QImage image = Paint(*pivots);
    EXPECT_EQ(label->LegendValue(GraphLabelPIVOT::P), 10.0);
    EXPECT_EQ(label->LegendValue(GraphLabelPIVOT::R1), 12.0);
    EXPECT_EQ(label->LegendValue(GraphLabelPIVOT::S1), 8.0);
    EXPECT_EQ(label->LegendValue(GraphLabelPIVOT::R2), 14.0);
    EXPECT_EQ(label->LegendValue(GraphLabelPIVOT::S2), 6.0);
    // The P line in "PenStandard" (0x0000FF: red), solid, from the record's start (x 20)
    // to the month's end (30 June 23:59:59, x 320) plus a bar and its gap (7): every
    // pixel of its row from x 20 to 309, none well past its end.
    auto red = [](QRgb p) { return qRed(p) > 150 && qGreen(p) < 120 && qBlue(p) < 120; };
    const int py = y.Axis2devY(10.0, 0);
    EXPECT_GE(Count(image, QRect(20, py, 290, 1), red), 285);
    EXPECT_EQ(Count(image, QRect(350, py - 1, 40, 3), red), 0);
    // Y range: the levels drawn, S2 .. R2.
    double lo = 0, hi = 0;
    pivots->SummariseLimitsX(june + 2, june + 20, lo, hi);
    EXPECT_EQ(lo, 6.0);
    EXPECT_EQ(hi, 14.0);
    // A view after the record's period draws nothing and has no range.
    Show(days, june + 40, june + 60);
    label->ClearState();
    const QImage later = Paint(*pivots);
    EXPECT_EQ(Count(later, later.rect(), red), 0);
    pivots->SummariseLimitsX(june + 40, june + 60, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    pivots->SetMapAxisX(&x);
}

TEST_F(PIVOTPane, PivotLabelsFollowTheDrawStyleAndTheShownFlag)
{
    auto* pivots = Attach(new GraphDSeriesPIVOT(QStringLiteral("PIVOTS"), DrawStylePIVOT_Standard), PeriodBars(), 5);
    pivots->SetCalcType(PivotMethod_Standard | PivotMethod_Demark);
    pivots->RecalcDSet(GRM_DSet, 1);
    GraphLabelPIVOT* standard = pivots->MethodLabel(PivotMethod_Standard);
    GraphLabelPIVOT* demark = pivots->MethodLabel(PivotMethod_Demark);
    ASSERT_TRUE(standard && demark);
    EXPECT_EQ(pivots->SetDrawStyle(PivotMethod_Demark), PivotMethod_Demark);
    EXPECT_FALSE(standard->IsObjectEoD());
    EXPECT_TRUE(demark->IsObjectEoD());
    EXPECT_EQ(pivots->ObjectEoD(PivotMethod_Standard), PivotMethod_Standard);
    EXPECT_TRUE(standard->IsObjectEoD());
    EXPECT_FALSE(demark->IsObjectEoD());
    EXPECT_TRUE(pivots->IsObjectEoD());
    EXPECT_TRUE(pivots->GetRecalcMask() & GRM_DSet);
    EXPECT_EQ(pivots->ObjectEoD(0), 0);
    EXPECT_FALSE(pivots->IsObjectEoD());
    EXPECT_FALSE(standard->IsObjectEoD());
}

}   // namespace DSeriesDemarkCountsTest
