// The deviation, slope, Fisher-transform and price-change panes (STDEV, DPO, SLOPE,
// EhlerFT, PBars) with
// their labels: label making, defaults, clamps and migrations, the series carrying the
// kernels' results, value answers, Y ranges, signals, the mended faults (crossings on
// the slope, periods used within their range or the fit's point count, Fisher values of
// skipped bars), drawing, legend pieces, paste rules, menus and pages. The values
// themselves are checked against the independent reference (IndicatorReferenceTest) and
// the kernels' tables (DeviationSlopeKernelsTest).
#include "DSeriesPaneFixture.h"

#include "CQelpropertiesWnd.h"
#include "Calc/DeviationSlope.h"
#include "Calc/MovingAverages.h"
#include "DSeries/GraphDSeriesDeviationSlope.h"
#include "DSeries/GraphDSeriesPriceChange.h"
#include "Labels/GraphLabelDeviationSlope.h"
#include "ObjectModel/GraphForm.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <list>

namespace DSeriesDeviationSlopeTest {

using DSeriesTest::kMon;

using Bars = DSeriesTest::PaneBars;

// Thirty bars of a wave: the slope changes sign a few times.
Bars Wave(size_t n = 30)
{
    Bars b;
    for (size_t i = 0; i < n; ++i) {
        const double v = 50.0 + 6.0 * std::sin(double(i) / 3.0) + 0.2 * double(i);
        b.close.push_back(v);
        b.high.push_back(v + 0.6 + 0.1 * double(i % 3));
        b.low.push_back(v - 0.5 - 0.1 * double(i % 4));
    }
    return b;
}

// Day k at x 10 + 10 k; value v at y 150 - (v + 10) * 10.
class DeviationSlopePane : public DSeriesTest::IndicatorPane
{
public:
    DeviationSlopePane() : IndicatorPane(10, -10, 150, 10) {}
    Bars DefaultBars() const override { return Wave(); }
    static DovraField Edit(const char* key, const DovraData& value, const char* marker)
    {
        return IndicatorPane::Edit(QString::fromLatin1(key), value, marker);
    }
    static std::vector<double> Dates(size_t n)
    {
        std::vector<double> d(n);
        for (size_t i = 0; i < n; ++i)
            d[i] = kMon + double(i);
        return d;
    }
};

GraphDSeriesSTDEV* NewSTDEV() { return new GraphDSeriesSTDEV(QStringLiteral("STDEV"), DrawStyleStdDev_Line); }
GraphDSeriesDPO* NewDPO() { return new GraphDSeriesDPO(QStringLiteral("DPO"), DrawStyleDPO_Line); }
GraphDSeriesSLOPE* NewSLOPE() { return new GraphDSeriesSLOPE(QStringLiteral("SLOPE"), DrawStyleSLOPE_Line); }
GraphDSeriesEhlerFT* NewEhlerFT() { return new GraphDSeriesEhlerFT(QStringLiteral("EhlerFT"), DrawStyleEhlerFT_Lines); }

TEST_F(DeviationSlopePane, JoiningThePaneMakesEachLabelWithItsDefaults)
{
    struct Pen
    {
        const char* key;
        COLORREF colour;
    };
    struct Row
    {
        const char* label;
        std::function<GraphDSeries*(DeviationSlopePane&)> make;
        const char* classItem;
        const char* periodKey;
        int period;
        const char* marker;
        const char* paramName;
        std::vector<Pen> pens;
    };
    const Row rows[] = {
        {"STDEV", [](DeviationSlopePane& p) { return p.Join(NewSTDEV()); }, "DSeriesSTDEV", "PeriodsStdDev", 20,
         "$LabelSTDEV", "STDEVperiods", {{"PenStdDev", 0x000000}}},
        {"DPO", [](DeviationSlopePane& p) { return p.Join(NewDPO()); }, "DSeriesDPO", "PeriodsDPO", 20, "$LabelDPO",
         "DPOperiods", {{"PenDPO", 0x000000}}},
        {"SLOPE", [](DeviationSlopePane& p) { return p.Join(NewSLOPE()); }, "DSeriesSLOPE", "PeriodSLOPE", 20,
         "$LabelSLOPE", "SLOPEperiods", {{"PenSLOPE", 0x000000}}},
        {"EhlerFT", [](DeviationSlopePane& p) { return p.Join(NewEhlerFT()); }, "DSeriesEhlerFT", "PeriodsFisher", 10,
         "$LabelEhlerFT", "EMAperiods", {{"PenEhlerFT", 0x00C000}, {"PenFAMA", 0x0000FF}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphDSeries* s = r.make(*this);
        GraphLabelIndicator* label = Label(r.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->LabelPriority(), 2000);
        EXPECT_EQ(label->GetOwnerSeries(), s);
        EXPECT_EQ(label->Period(r.periodKey), r.period);
        EXPECT_EQ(s->GetDSeriesType(), QString::fromLatin1(r.label));
        for (const Pen& p : r.pens) {
            EXPECT_EQ(label->Pen(p.key).lopnWidth.x, 1) << p.key;
            EXPECT_EQ(label->Pen(p.key).lopnColor, p.colour) << p.key;
        }
        const DovraField own = trees.back().SelectItem(QString::fromLatin1(r.classItem)).SelectItem(
            QString::fromLatin1(r.label));
        ASSERT_TRUE(own);
        EXPECT_EQ(own.SelectItem(QString::fromLatin1(r.periodKey)).r_data().c_int(), r.period);
        EXPECT_TRUE(own.SelectItem(QString::fromLatin1(r.periodKey)).r_Attr().Exists(QString::fromLatin1(r.marker)));
        EXPECT_EQ(s->GetParam_i(QString::fromLatin1(r.paramName)), r.period);
    }
    // A label the pane already holds is looked up by the next series of its kind, not
    // made again; its calculation uses it.
    GraphLabelIndicator* stdev = Label("STDEV");
    *stdev->Setting("PeriodsStdDev") = DovraData(30);
    auto* again = Make(new GraphDSeriesSTDEV(QStringLiteral("STDEV2"), DrawStyleStdDev_Line));
    EXPECT_EQ(Label("STDEV"), stdev);
    EXPECT_EQ(std::count_if(form->Labels().begin(), form->Labels().end(),
                            [](GraphLabel* l) { return l->GetUniqueTag() == QStringLiteral("STDEV"); }),
              1);
    EXPECT_EQ(again->GetParam_i(QStringLiteral("STDEVperiods")), 30);
    EXPECT_EQ(Label("DPO")->Brush("BrushDPO").lbColor, 0x80FF80u);
    EXPECT_EQ(Label("DPO")->Brush("BrushDPO").enabled, 1);
    EXPECT_EQ(Label("EhlerFT")->Brush("BrushLong").lbColor, 0x80FF80u);
    EXPECT_EQ(Label("EhlerFT")->Brush("BrushShort").lbColor, 0x0000FFu);
    // EhlerFT answers its period under both names.
    auto* ehler = dynamic_cast<GraphDSeriesEhlerFT*>(form->SelectDSeries(QStringLiteral("EhlerFT")));
    EXPECT_EQ(ehler->GetParam_i(QStringLiteral("signalperiods")), 10);
    EXPECT_EQ(ehler->GetParam_i(QStringLiteral("Other")), INT_MIN);
    // SLOPE keeps its smoothing settings but not the stored signal cosmetics.
    const DovraField slopeItem = std::next(trees.begin(), 2)->SelectItem(QStringLiteral("DSeriesSLOPE"));
    ASSERT_TRUE(slopeItem);
    EXPECT_EQ(slopeItem.SelectItem(QStringLiteral("Smoothing")).r_data().c_uint(), 1u);
    EXPECT_EQ(slopeItem.SelectItem(QStringLiteral("SmoothingAlpha")).r_data().c_double(), 0.5);
    for (const char* key : {"BuySignals", "PenBuySignal", "SellSignals", "PenSellSignal", "SignalRadius"})
        EXPECT_FALSE(slopeItem.Exists(QString::fromLatin1(key))) << key;
}

// The series carry the kernels' results for their label's period.
TEST_F(DeviationSlopePane, SeriesCarryTheKernelsValues)
{
    const Bars b = Wave();
    const size_t n = b.close.size();
    std::vector<double> expected(n), trigger(n);
    auto* stdev = Make(NewSTDEV());
    Calc_StoredDeviation(b.close.data(), n, 20, expected.data(), nullptr);
    EXPECT_EQ(Column(stdev, STD_STDEV), expected);
    auto* dpo = Make(NewDPO());
    Calc_DPO(b.close.data(), n, n, 20, expected.data());
    EXPECT_EQ(Column(dpo, DPO_DPO), expected);
    auto* slope = Make(NewSLOPE());
    Calc_LinearSlope(Dates(n).data(), b.close.data(), n, 20, expected.data());
    EXPECT_EQ(Column(slope, SLP_Slope), expected);
    std::vector<double> calc;
    for (const GraphDSet* item : slope->UnitItems(5))
        calc.push_back(slope->CalcValue(item));
    EXPECT_EQ(calc, expected);   // the signal line's input
    slope->SetCalcType(CalcTypeSLOPE_Poly2);
    slope->RecalcDSet(GRM_DSet, 1);
    Calc_Poly2Slope(Dates(n).data(), b.close.data(), n, 20, expected.data());
    EXPECT_EQ(Column(slope, SLP_Slope), expected);
    auto* ehler = Make(NewEhlerFT());
    Calc_FisherTransform(b.high.data(), b.low.data(), n, 10, expected.data(), trigger.data());
    EXPECT_EQ(Column(ehler, EFT_Fisher), expected);
    EXPECT_EQ(Column(ehler, EFT_Trigger), trigger);
}

// The worked examples through the series: STDEV of closes 1, 3 over 2 bars and DPO of
// 1..5, 11 over 5 bars, with their value answers.
TEST_F(DeviationSlopePane, WorkedExamples)
{
    DovraField tree(QStringLiteral("Stored"));
    // Stored periods below the edit range are used at its lower end (5): give the range's
    // own values, and a window too short for the DPO example shows none.
    tree.DeclareItem(QStringLiteral("DSeriesDPO")).DeclareItem(QStringLiteral("DPO")).DeclareItem(
        QStringLiteral("PeriodsDPO"), DovraData(5));
    Bars b;
    b.close = {1, 2, 3, 4, 5, 11};
    b.high = b.low = b.close;
    auto* dpo = Make(NewDPO(), b, &tree);
    const std::vector<double> want = {kCalcNone, kCalcNone, 0.0, -1.0, kCalcNone, kCalcNone};
    EXPECT_EQ(Column(dpo, DPO_DPO), want);
    EXPECT_EQ(dpo->MapDate2value(kMon + 3, QStringLiteral("D")), -1.0);   // the value, not the date
    EXPECT_EQ(dpo->MapDate2value(kMon + 3, QString()), -1.0);
    EXPECT_EQ(dpo->MapDate2value(kMon + 3, QStringLiteral("X")), 0.0);
    EXPECT_EQ(dpo->GetValue_d(QStringLiteral("dpo"), 5, 0), kCalcNone);   // the unit's first item
    // The unit's range always holds 0 .. 100; the visible range is always -4 .. 4.
    EXPECT_EQ(dpo->ValueYmin(5), -1.0);
    EXPECT_EQ(dpo->ValueYmax(5), 100.0);
    double lo = 0, hi = 0;
    dpo->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_EQ(lo, -4.0);
    EXPECT_EQ(hi, 4.0);

    auto* stdev = Make(NewSTDEV(), b);
    const std::vector<double> s = Column(stdev, STD_STDEV);
    EXPECT_EQ(s[0], 0.0);   // the first taken bar
    EXPECT_EQ(stdev->MapDate2value(kMon, QStringLiteral("S")), 0.0);
    EXPECT_EQ(stdev->MapDate2value(kMon + 1, QStringLiteral("D")), kMon + 1);
    EXPECT_EQ(stdev->GetLastValue(QString()), 11.0);
    EXPECT_EQ(stdev->ValueYmin(5), 0.0);
    EXPECT_EQ(stdev->ValueYmax(5), *std::max_element(s.begin(), s.end()));
    // Closes 1 and 3 over 2 bars, through a stored period the label keeps at 5: the same
    // as 2 bars while the window is short.
    Bars two;
    two.close = two.high = two.low = {1, 3};
    auto* small = new GraphDSeriesSTDEV(QStringLiteral("STDEV2"), DrawStyleStdDev_Line);
    Make(small, two);
    EXPECT_EQ(small->Field(small->UnitItems(5)[1], STD_STDEV), std::sqrt(0.5));
    EXPECT_EQ(small->Field(small->UnitItems(5)[1], STD_SqDev), 1.0);
}

// Edits of the periods: STDEV kept within 5..250, DPO within 5..50; SLOPE and EhlerFT
// store what is typed. Each recalculates; pens are only stored.
TEST_F(DeviationSlopePane, PeriodEditsAreClampedAndRecalculate)
{
    auto* stdev = Make(NewSTDEV());
    Make(NewDPO());
    auto* slope = Make(NewSLOPE());
    Make(NewEhlerFT());
    struct Row
    {
        const char* label;
        const char* key;
        int typed;
        int stored;
    };
    const Row rows[] = {
        {"STDEV", "PeriodsStdDev", 2, 5},  {"STDEV", "PeriodsStdDev", 300, 250}, {"DPO", "PeriodsDPO", 4, 5},
        {"DPO", "PeriodsDPO", 60, 50},     {"SLOPE", "PeriodSLOPE", 35, 35},     {"SLOPE", "PeriodSLOPE", 1, 1},
        {"EhlerFT", "PeriodsFisher", 0, 0}, {"STDEV", "PeriodsStdDev", 7, 7},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.label) + " " + std::to_string(r.typed));
        const QString marker = QStringLiteral("$Label%1").arg(QString::fromLatin1(r.label));
        EXPECT_EQ(Label(r.label)->UpdateGridProps(Edit(r.key, DovraData(r.typed), qPrintable(marker)), 0), 1);
        EXPECT_EQ(Label(r.label)->Setting(r.key)->c_int(), r.stored);
    }
    const Bars b = Wave();
    const size_t n = b.close.size();
    std::vector<double> expected(n);
    Calc_StoredDeviation(b.close.data(), n, 7, expected.data(), nullptr);
    EXPECT_EQ(Column(stdev, STD_STDEV), expected);
    // A SLOPE window of 1 is used as the linear fit's 2 points.
    Calc_LinearSlope(Dates(n).data(), b.close.data(), n, 2, expected.data());
    EXPECT_EQ(Column(slope, SLP_Slope), expected);
    slope->SetCalcType(CalcTypeSLOPE_Poly2);
    slope->RecalcDSet(GRM_DSet, 1);
    Calc_Poly2Slope(Dates(n).data(), b.close.data(), n, 3, expected.data());
    EXPECT_EQ(Column(slope, SLP_Slope), expected);
    // A Fisher period of 0 is used as 1.
    auto* ehler = dynamic_cast<GraphDSeriesEhlerFT*>(form->SelectDSeries(QStringLiteral("EhlerFT")));
    std::vector<double> trigger(n);
    Calc_FisherTransform(b.high.data(), b.low.data(), n, 1, expected.data(), trigger.data());
    EXPECT_EQ(Column(ehler, EFT_Fisher), expected);
    EXPECT_EQ(ehler->GetParam_i(QStringLiteral("EMAperiods")), 1);
    // Pens are stored; unknown marked keys give 0; unmarked edits are not the label's.
    const DovraData red = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x0000FF));
    EXPECT_EQ(Label("SLOPE")->UpdateGridProps(Edit("PenSLOPE", red, "$LabelSLOPE"), 0), 1);
    EXPECT_EQ(Label("SLOPE")->Pen("PenSLOPE").lopnColor, 0x0000FFu);
    EXPECT_EQ(Label("DPO")->UpdateGridProps(Edit("Nonsense", DovraData(1), "$LabelDPO"), 0), 0);
    EXPECT_EQ(Label("DPO")->UpdateGridProps(Edit("PeriodsDPO", DovraData(9), nullptr), 0), 0);
    EXPECT_EQ(Label("DPO")->Period("PeriodsDPO"), 50);
    // The Fisher brushes are kept only: an edit does not change them.
    Label("EhlerFT")->UpdateGridProps(
        Edit("BrushLong", LabelDefaults::Brush(0x123456), "$LabelEhlerFT"), 0);
    EXPECT_EQ(Label("EhlerFT")->Brush("BrushLong").lbColor, 0x80FF80u);
}

// Stored periods outside the edit range are used clamped.
TEST_F(DeviationSlopePane, StoredPeriodsAreUsedClamped)
{
    DovraField tree(QStringLiteral("Stored"));
    tree.DeclareItem(QStringLiteral("DSeriesSTDEV")).DeclareItem(QStringLiteral("STDEV")).DeclareItem(
        QStringLiteral("PeriodsStdDev"), DovraData(2));
    tree.DeclareItem(QStringLiteral("DSeriesDPO")).DeclareItem(QStringLiteral("DPO")).DeclareItem(
        QStringLiteral("PeriodsDPO"), DovraData(80));
    auto* stdev = Make(NewSTDEV(), Wave(), &tree);
    auto* dpo = Make(NewDPO(), Wave(), &tree);
    EXPECT_EQ(stdev->GetParam_i(QStringLiteral("STDEVperiods")), 5);
    EXPECT_EQ(dpo->GetParam_i(QStringLiteral("DPOperiods")), 50);
    const Bars b = Wave();
    std::vector<double> expected(b.close.size());
    Calc_StoredDeviation(b.close.data(), expected.size(), 5, expected.data(), nullptr);
    EXPECT_EQ(Column(stdev, STD_STDEV), expected);
    // A window of 50 over 30 bars: no DPO at all.
    EXPECT_EQ(Column(dpo, DPO_DPO), std::vector<double>(expected.size(), kCalcNone));
}

// Older names of the STDEV series' item and of its label's item.
TEST_F(DeviationSlopePane, MigrationsOfOlderSettings)
{
    struct Row
    {
        const char* name;
        const char* seriesItem;
    };
    const Row rows[] = {{"oldest series item", "GraphDSeriesStdDev"}, {"older series item", "DSeriesStdDev"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DovraField tree(QStringLiteral("Stored"));
        DovraField old = tree.DeclareItem(QString::fromLatin1(r.seriesItem)).DeclareItem(QStringLiteral("StdDev"));
        old.DeclareItem(QStringLiteral("PeriodsStdDev"), DovraData(30));
        old.DeclareItem(QStringLiteral("PenStdDev"), DovrauiRecord_ToData(MakeLOGPEN(PS_DOT, 1, 0x00AA00)));
        auto* stdev = Make(new GraphDSeriesSTDEV(QString::fromLatin1(r.seriesItem), DrawStyleStdDev_Line), Wave(),
                           &tree);
        EXPECT_FALSE(tree.Exists(QString::fromLatin1(r.seriesItem)));
        const DovraField item = tree.SelectItem(QStringLiteral("DSeriesSTDEV"));
        ASSERT_TRUE(item);
        EXPECT_FALSE(item.Exists(QStringLiteral("StdDev")));
        EXPECT_EQ(item.SelectObject(QStringLiteral("STDEV\\PeriodsStdDev")).r_data().c_int(), 30);
        auto* label = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QStringLiteral("STDEV")));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(stdev->GetParam_i(QStringLiteral("STDEVperiods")), 30);
        EXPECT_EQ(label->Pen("PenStdDev").lopnColor, 0x00AA00u);
        form->RemoveDSeries(stdev->GetTag());
        form->DropLabel(label);
        made.pop_back();
        stdev->Release();
    }
}

// The zero crossings of the slope are signals with the signal line off (as it is by
// default): codes, ages, buy and sell circles on the zero line midway between the bars.
TEST_F(DeviationSlopePane, SlopeCrossingsWithoutTheSignalLine)
{
    auto* slope = Make(NewSLOPE());
    ASSERT_EQ(slope->Signaline(), 0);
    const std::vector<double> values = Column(slope, SLP_Slope);
    std::vector<int> bos(values.size()), age(values.size());
    Calc_ZeroCrossings(values.data(), values.size(), bos.data(), age.data());
    size_t buys = 0, sells = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        buys += bos[i] > 0;
        sells += bos[i] < 0;
    }
    ASSERT_GT(buys + sells, 0u) << "the wave's slope crosses zero";
    EXPECT_EQ(slope->BuySignals().size(), buys);
    EXPECT_EQ(slope->SellSignals().size(), sells);
    const auto items = slope->UnitItems(5);
    for (size_t i = 0, b = 0; i < values.size(); ++i) {
        if (bos[i] <= 0)
            continue;
        const STradeSignal& s = slope->BuySignals()[b++];
        EXPECT_EQ(s.date, (items[i - 1]->date + items[i]->date) * 0.5);
        EXPECT_EQ(s.x, s.date);
        EXPECT_EQ(s.y, 0.0);
        EXPECT_EQ(s.unit, 5);
    }
    // The answers by the script's names, at the item the cursor selects (the first).
    EXPECT_EQ(slope->GetValue_i(QStringLiteral("bos"), 5, 0), bos[0]);
    EXPECT_EQ(slope->GetValue_i(QStringLiteral("BoSage"), 5, 0), age[0]);
    EXPECT_EQ(slope->GetValue_d(QStringLiteral("SLOPE"), 5, 0), values[0]);
    EXPECT_EQ(slope->GetValue_d(QStringLiteral("SLOPEdiff"), 5, 0), kCalcNone);
    // Recalculating gives the same signals, not twice as many.
    slope->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(slope->BuySignals().size(), buys);
    // With the signal line on: the signal and the difference.
    slope->SetConfig_i(QStringLiteral("Signaline"), 1);
    slope->RecalcDSet(GRM_DSet, 1);
    std::vector<double> ema(values.size());
    Calc_EMA(values.data(), values.size(), 15, CalcSkip::NoValue, ema.data());
    const GraphDSet* last = items.back();
    EXPECT_EQ(slope->SignalValue(last), ema.back());
    EXPECT_EQ(slope->MapDate2value(last->date, QStringLiteral("M")), values.back());
    EXPECT_EQ(slope->MapDate2value(last->date, QStringLiteral("D")), last->date);
    // A calc style other than 1 or 2 becomes 2.
    slope->SetCalcType(3);
    slope->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(slope->GetCalcType(), CalcTypeSLOPE_Poly2);
    EXPECT_EQ(slope->GetDrawType_s(), QStringLiteral("Poly2"));
}

// Bars without a high or low have no Fisher value and no trigger (not 0.0), and take part
// in no crossing; the crossings of the others become signals.
TEST_F(DeviationSlopePane, FisherOfSkippedBarsIsNone)
{
    Bars b = Wave();
    b.high[12] = kCalcNone;
    b.low[20] = kCalcNone;
    auto* ehler = Make(NewEhlerFT(), b);
    const std::vector<double> fisher = Column(ehler, EFT_Fisher);
    const std::vector<double> trigger = Column(ehler, EFT_Trigger);
    EXPECT_EQ(fisher[12], kCalcNone);
    EXPECT_EQ(trigger[12], kCalcNone);
    EXPECT_EQ(fisher[20], kCalcNone);
    EXPECT_EQ(Column(ehler, EFT_BoS)[13], 0.0);
    EXPECT_EQ(Column(ehler, EFT_BoS)[21], 0.0);
    // The trigger of the bar after a skipped one is the Fisher of the last bar taken.
    EXPECT_EQ(trigger[13], fisher[11]);
    size_t crossings = 0;
    for (double code : Column(ehler, EFT_BoS))
        crossings += code != 0.0;
    EXPECT_EQ(ehler->BuySignals().size() + ehler->SellSignals().size(), crossings);
    EXPECT_GT(crossings, 0u);
    // The unit's range is the Fisher values' range widened from 0.
    EXPECT_LE(ehler->ValueYmin(5), 0.0);
    EXPECT_EQ(ehler->ValueYmax(5), *std::max_element(fisher.begin(), fisher.end()));
    EXPECT_EQ(ehler->GetValue_i(QStringLiteral("BoSage"), 5, 0), 0);
    EXPECT_EQ(ehler->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_EQ(ehler->GetValue_d(QStringLiteral("EhlerFTsignal"), 5, 0), 0.0);
    EXPECT_EQ(ehler->MapDate2value(kMon + 11, QStringLiteral("T")), fisher[11]);
    EXPECT_EQ(ehler->MapDate2value(kMon + 12, QString()), kCalcNone);
}

// Drawing: the newest drawn value goes to the legend; STDEV and SLOPE draw nothing while
// the view range is unset, DPO and EhlerFT every item; DPO fills against the zero line.
TEST_F(DeviationSlopePane, DrawingAndLegendValues)
{
    auto* stdev = Make(NewSTDEV());
    auto* dpo = Make(NewDPO());
    auto* ehler = Make(NewEhlerFT());
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    stdev->DoDraw(g);
    dpo->DoDraw(g);
    ehler->DoDraw(g);
    EXPECT_EQ(Label("STDEV")->LegendValue(0), kCalcNone);
    EXPECT_EQ(stdev->UnitItems(5).back()->clientX, -1);
    const std::vector<double> d = Column(dpo, DPO_DPO);
    double lastDPO = kCalcNone;
    for (double v : d)
        if (Calc_Has(v))
            lastDPO = v;
    EXPECT_EQ(Label("DPO")->LegendValue(0), lastDPO);
    EXPECT_EQ(Label("EhlerFT")->LegendValue(0), Column(ehler, EFT_Fisher).back());
    EXPECT_EQ(Label("EhlerFT")->LegendValue(1), Column(ehler, EFT_Trigger).back());
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 20);
    stdev->DoDraw(g);
    g.end();
    EXPECT_EQ(Label("STDEV")->LegendValue(0), Column(stdev, STD_STDEV)[20]);
    EXPECT_EQ(stdev->UnitItems(5)[20]->clientX, 10 + 20 * 10 + stdev->BarCenterOS());
    // Between the DPO line and the zero line (y 50 here) the fill's light green shows.
    QImage fill(400, 300, QImage::Format_ARGB32);
    fill.fill(Qt::white);
    QPainter f(&fill);
    dpo->DoDraw(f);
    f.end();
    int filled = 0;
    for (int py = 0; py < 150; ++py)
        for (int px = 10; px < 400; ++px) {
            const QColor c(fill.pixel(px, py));
            filled += c.green() == 255 && c.red() > 200 && c.red() < 250;
        }
    EXPECT_GT(filled, 100);
    // With the brush off only the line is drawn.
    DovraData* brush = Label("DPO")->Setting("BrushDPO");
    *brush = DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x80FF80, 3, 40, 0));
    fill.fill(Qt::white);
    f.begin(&fill);
    dpo->DoDraw(f);
    f.end();
    filled = 0;
    for (int py = 0; py < 150; ++py)
        for (int px = 10; px < 400; ++px) {
            const QColor c(fill.pixel(px, py));
            filled += c.green() == 255 && c.red() > 200 && c.red() < 250;
        }
    EXPECT_EQ(filled, 0);
    // ClearState (before the next paint) leaves every label without a value.
    EXPECT_EQ(Label("DPO")->LegendValue(0), lastDPO);
    Label("DPO")->ClearState();
    EXPECT_EQ(Label("DPO")->LegendValue(0), kCalcNone);
    Label("EhlerFT")->ClearState();
    EXPECT_EQ(Label("EhlerFT")->LegendValue(0), kCalcNone);
    // Without its label nothing is drawn and the period answer is 0.
    form->DropLabel(Label("STDEV"));
    EXPECT_EQ(stdev->GetParam_i(QStringLiteral("STDEVperiods")), 0);
}

// Legend pieces with their colours.
TEST_F(DeviationSlopePane, LegendPiecesWithTheirColours)
{
    auto* slope = Make(NewSLOPE());
    Make(NewSTDEV());
    Make(NewDPO());
    Make(NewEhlerFT());
    struct Piece
    {
        const char* text;
        COLORREF colour;
    };
    struct Row
    {
        const char* label;
        std::vector<double> values;
        std::vector<Piece> pieces;
    };
    const COLORREF font = Label("STDEV")->LegendPieces()[0].colour;
    const Row rows[] = {
        {"STDEV", {1.23456}, {{"STDEV  (20) ", font}, {"1.23 ", 0x000000}}},
        {"DPO", {-0.12345}, {{"DPO  (20) -0.123", font}}},
        {"SLOPE", {0.04567}, {{"SLOPE (Linear,20) 0.046", font}}},
        {"EhlerFT", {1.5, -0.25}, {{"EhlerFT (10) ", font}, {"1.50,", 0x00C000}, {"-0.25 ", 0x0000FF}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        GraphLabelIndicator* label = Label(r.label);
        for (size_t i = 0; i < r.values.size(); ++i)
            label->SetLegendValue(int(i), r.values[i]);
        const auto pieces = label->LegendPieces();
        ASSERT_EQ(pieces.size(), r.pieces.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_EQ(pieces[i].text, QString::fromUtf8(r.pieces[i].text)) << i;
            EXPECT_EQ(pieces[i].colour, r.pieces[i].colour) << i;
        }
    }
    // The fit follows the calc type; a stored period is shown as stored.
    slope->SetCalcType(CalcTypeSLOPE_Poly2);
    EXPECT_EQ(Label("SLOPE")->LegendPieces()[0].text, QStringLiteral("SLOPE (Poly2,20) 0.046"));
    slope->SetCalcType(5);
    EXPECT_EQ(Label("SLOPE")->LegendPieces()[0].text, QStringLiteral("SLOPE (Unknown,20) 0.046"));
    Label("SLOPE")->ClearState();
    EXPECT_EQ(Label("SLOPE")->LegendPieces()[0].text, QStringLiteral("SLOPE (Unknown,20) n/a"));
}

// A paste takes only an item of the label's name; periods only with periods, pens (and
// the DPO brush) always, the Fisher brushes never.
TEST_F(DeviationSlopePane, PasteRules)
{
    Make(NewDPO());
    Make(NewSLOPE());
    Make(NewEhlerFT());
    DovraField dpo(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("DPO")));
    dpo.DeclareItem(QStringLiteral("PeriodsDPO"), DovraData(30));
    dpo.DeclareItem(QStringLiteral("BrushDPO"), LabelDefaults::Brush(0x112233));
    dpo.DeclareItem(QStringLiteral("PenDPO"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x00FF00)));
    Label("DPO")->PasteGridProps(dpo, 0);
    EXPECT_EQ(Label("DPO")->Period("PeriodsDPO"), 20);
    EXPECT_EQ(Label("DPO")->Brush("BrushDPO").lbColor, 0x112233u);
    EXPECT_EQ(Label("DPO")->Pen("PenDPO").lopnColor, 0x00FF00u);
    Label("DPO")->PasteGridProps(dpo, 1);
    EXPECT_EQ(Label("DPO")->Period("PeriodsDPO"), 30);

    DovraField slope(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("SLOPE")));
    slope.DeclareItem(QStringLiteral("PeriodSLOPE"), DovraData(12));
    Label("SLOPE")->PasteGridProps(slope, 0);
    EXPECT_EQ(Label("SLOPE")->Period("PeriodSLOPE"), 20);
    Label("SLOPE")->PasteGridProps(slope, 1);
    EXPECT_EQ(Label("SLOPE")->Period("PeriodSLOPE"), 12);

    DovraField ehler(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("EhlerFT")));
    ehler.DeclareItem(QStringLiteral("BrushShort"), LabelDefaults::Brush(0x445566));
    ehler.DeclareItem(QStringLiteral("PenFAMA"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x0000AA)));
    Label("EhlerFT")->PasteGridProps(ehler, 1);
    EXPECT_EQ(Label("EhlerFT")->Brush("BrushShort").lbColor, 0x0000FFu);
    EXPECT_EQ(Label("EhlerFT")->Pen("PenFAMA").lopnColor, 0x0000AAu);

    // Another label's item is not taken.
    DovraField other(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("SLOPE")));
    other.DeclareItem(QStringLiteral("PeriodsDPO"), DovraData(7));
    Label("DPO")->PasteGridProps(other, 1);
    EXPECT_EQ(Label("DPO")->Period("PeriodsDPO"), 30);
}

// Every label's menu carries its own "Properties..." command (the one its window routes),
// the SLOPE menu its fits, crossings and signal line, the Fisher menu its signals.
TEST_F(DeviationSlopePane, LabelMenusCarryTheirCommands)
{
    Make(NewSTDEV());
    Make(NewDPO());
    Make(NewSLOPE());
    Make(NewEhlerFT());
    auto ids = [](QMenu* menu) {
        std::vector<unsigned> out;
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
        return out;
    };
    struct Row
    {
        const char* label;
        std::vector<unsigned> ids;
    };
    const Row rows[] = {
        {"STDEV", {33182, 33183, 0, 32888}},
        {"DPO", {33182, 33183, 0, 32870}},
        {"SLOPE", {32903, 32904, 0, 32827, 32828, 0, 33127, 0, 33182, 33183, 0, 32795}},
        {"EhlerFT", {32827, 32828, 0, 33182, 33183, 0, 32892}},
    };
    QPoint at;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        QMenu* menu = Label(r.label)->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(ids(menu), r.ids);
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
}

// The label pages: headings in order, the reference heading collapsed, the caption; the
// SLOPE and Fisher pages carry the series' buy and sell rows.
TEST_F(DeviationSlopePane, LabelPages)
{
    Make(NewSTDEV());
    Make(NewDPO());
    Make(NewSLOPE());
    Make(NewEhlerFT());
    CQelpropertiesWnd pane;
    struct Row
    {
        const char* label;
        QStringList headings;
        const char* caption;
    };
    const Row rows[] = {
        {"STDEV", {"External (STDEV) web references", "Calculations", "Cosmetics", "Labels"}, "STDEV Chart Label"},
        {"DPO", {"External DPO web references", "Calculations", "Cosmetics", "Labels"}, "DPO Chart Label"},
        {"SLOPE", {"External SLOPE web references", "Calculations", "Cosmetics", "Buy-Sell Cosmetics", "Labels"},
         "SLOPE Chart Label"},
        {"EhlerFT", {"External EhlerFT web references", "Calculations", "Cosmetics", "Buy-Sell Cosmetics", "Labels"},
         "EhlerFT Chart Label"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Label(r.label)->DoLabelProperties(Label(r.label)->GetOwnerSeries(), SNK_Properties, true);
        QStringList titles;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            titles << row->GetName();
        EXPECT_EQ(titles, r.headings);
        EXPECT_EQ(pane.GetComboTag(), QString::fromLatin1(r.caption));
    }
    // The non-expanding labels leave their reference heading collapsed.
    Label("DPO")->DoLabelProperties(Label("DPO")->GetOwnerSeries(), SNK_Properties, true);
    EXPECT_FALSE(pane.GetTopRows()[0]->IsExpanded());
    // The Fisher page has no rows for its brushes.
    Label("EhlerFT")->DoLabelProperties(Label("EhlerFT")->GetOwnerSeries(), SNK_Properties, true);
    EXPECT_EQ(pane.GetTopRows()[2]->GetSubItemsCount(), 2);
    // Its signal rows: both pens and the radius; SLOPE shows the same rows over the
    // series' own values (its node no longer stores them).
    EXPECT_EQ(pane.GetTopRows()[3]->GetSubItemsCount(), 3);
    Label("SLOPE")->DoLabelProperties(Label("SLOPE")->GetOwnerSeries(), SNK_Properties, true);
    EXPECT_EQ(pane.GetTopRows()[3]->GetSubItemsCount(), 3);
}

GraphDSeriesPBars* NewPBars(DrawStylePBars_e draw = DrawStylePBars_Price)
{
    return new GraphDSeriesPBars(QStringLiteral("PBars"), draw);
}

// The worked examples of the price changes through the series, with the answers.
TEST_F(DeviationSlopePane, PriceChangesAndRunCounts)
{
    Bars b;
    b.close = {10, 11, 10.5, 12};
    b.high = b.low = b.close;
    auto* pbars = Make(NewPBars(), b);
    EXPECT_EQ(Column(pbars, PB_Change), (std::vector<double>{kCalcNone, 1.0, -0.5, 1.5}));
    EXPECT_EQ(Column(pbars, PB_Runs), (std::vector<double>{0, 0, 2, 0}));
    EXPECT_EQ(Column(pbars, PB_Percent)[1], 10.0);
    EXPECT_EQ(pbars->GetValue_d(QStringLiteral("pc"), 5, 0), kCalcNone);   // the first item: no change
    EXPECT_EQ(pbars->GetValue_i(QStringLiteral("PBage"), 5, 0), 0);
    EXPECT_EQ(pbars->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_EQ(pbars->GetValue_d(QStringLiteral("Other"), 5, 0), kCalcNone);
    EXPECT_EQ(pbars->GetParam_i(QStringLiteral("PBarsperiods")), INT_MIN);
    EXPECT_EQ(pbars->GetLastValue(QString()), kCalcNone);
    EXPECT_EQ(pbars->MapDate2value(kMon + 1, QString()), kCalcNone);
    // The label: its pens, the bar colours of both bar sub-items, no signals.
    GraphLabelIndicator* label = Label("PBars");
    ASSERT_NE(dynamic_cast<GraphLabelPBars*>(label), nullptr);
    EXPECT_EQ(label->Pen("PenUp").lopnColor, 0x000000u);
    EXPECT_EQ(label->Pen("PenDown").lopnColor, 0x0000FFu);
    const DovraField own = trees.back().SelectObject(QStringLiteral("DSeriesPBars\\PBars"));
    ASSERT_TRUE(own);
    for (const char* sub : {"DSeriesBars", "DSeriesOppBars"})
        EXPECT_EQ(own.SelectItem(QString::fromLatin1(sub)).SelectItem(QStringLiteral("BarsWidth")).r_data().c_int(), 2)
            << sub;
    EXPECT_EQ(own.SelectObject(QStringLiteral("DSeriesLines\\LineWidth")).r_data().c_int(), 1);
    EXPECT_EQ(pbars->SignalsEnabled(), 0);
}

// The visible range follows the calc type (2 price, 1 percent), symmetric about 0; no
// counted item gives none, not the largest double.
TEST_F(DeviationSlopePane, PriceChangeRanges)
{
    Bars b;
    b.close = {10, 11, 10.5, 12};
    b.high = b.low = b.close;
    auto* pbars = Make(NewPBars(), b);
    double lo = 0, hi = 0;
    pbars->SummariseLimitsX(kMon, kMon + 10, lo, hi);
    EXPECT_EQ(lo, -1.5);
    EXPECT_EQ(hi, 1.5);
    pbars->SetCalcType(1);
    pbars->SummariseLimitsX(kMon, kMon + 10, lo, hi);
    const double percent = 1.5 / 10.5 * 100.0;
    EXPECT_EQ(hi, percent);
    EXPECT_EQ(lo, -percent);
    pbars->SetCalcType(3);
    pbars->SummariseLimitsX(kMon, kMon + 10, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);
    pbars->SetCalcType(2);
    pbars->SummariseLimitsX(kMon + 20, kMon + 30, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);
}

// Bars from the zero line: rising in "PenUp", falling in "PenDown"; the legend keeps the
// last drawn change and run count (never cleared); draw style 1 draws percent changes,
// other styles nothing.
TEST_F(DeviationSlopePane, PriceChangeBars)
{
    Bars b;
    b.close = {10, 11, 10.5, 12, 11, 13};
    b.high = b.low = b.close;
    auto* pbars = Make(NewPBars(), b);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    pbars->DoDraw(g);
    // y axis: value v at 150 - (v + 10) * 10; the zero line at 50. Day k's bar starts at
    // ceil(10 + 10 k + 0.05) and is 6 wide.
    const int x1 = 10 + 10 * 1 + 1;
    EXPECT_EQ(pbars->UnitItems(5)[1]->clientX, x1);
    EXPECT_EQ(image.pixel(x1, 45), QColor(Qt::black).rgb());   // the rise of 1: 40 .. 50, left edge
    EXPECT_EQ(image.pixel(x1 + 10, 52), QColor(Qt::red).rgb());   // the fall of 0.5: 50 .. 55
    EXPECT_EQ(image.pixel(x1 + 3, 30), QColor(Qt::white).rgb());   // above the bar
    EXPECT_EQ(Label("PBars")->LegendValue(0), 2.0);
    EXPECT_EQ(Label("PBars")->LegendValue(1), 0.0);
    const auto pieces = Label("PBars")->LegendPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("PBars(Price) "));
    EXPECT_EQ(pieces[1].text + pieces[2].text, QStringLiteral("2.00,0"));
    // A paint that draws nothing leaves no value.
    pbars->SetDrawStyle(4);
    pbars->DoDraw(g);
    EXPECT_EQ(Label("PBars")->LegendValue(0), kCalcNone);
    pbars->SetDrawStyle(DrawStylePBars_Percent);
    pbars->DoDraw(g);
    g.end();
    EXPECT_EQ(Label("PBars")->LegendValue(0), 2.0 / 11.0 * 100.0);
    EXPECT_EQ(Label("PBars")->LegendPieces()[0].text, QStringLiteral("PBars(Percent) "));
}

// The PBars label: its menu, its page by draw style, edits of the bar colours by name,
// and a paste that takes nothing.
TEST_F(DeviationSlopePane, PriceChangeLabel)
{
    auto* pbars = Make(NewPBars());
    auto* label = dynamic_cast<GraphLabelPBars*>(Label("PBars"));
    ASSERT_NE(label, nullptr);
    QPoint at;
    QMenu* menu = label->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    std::vector<unsigned> ids;
    for (QAction* a : menu->actions())
        ids.push_back(VantroAction_Id(a));
    EXPECT_EQ(ids, (std::vector<unsigned>{32958, 32960, 0, 33182, 33183, 0, 32957}));
    // Edits by name, no marker needed.
    EXPECT_EQ(label->UpdateGridProps(DovraField(QStringLiteral("BarsWidth"), DovraData(5)), 0), 1);
    EXPECT_EQ(label->BarsWidth(), 5);
    EXPECT_EQ(label->UpdateGridProps(DovraField(QStringLiteral("LineColorUp"), DovraData(0x00AA00u)), 0), 1);
    EXPECT_EQ(label->LineColorUp(), 0x00AA00u);
    // The page edits "DSeriesBars" for draw style 2, "DSeriesOppBars" for another.
    CQelpropertiesWnd pane;
    label->DoLabelProperties(pbars, SNK_Properties, true);
    QStringList titles;
    for (CMFCPropertyGridProperty* row : pane.GetTopRows())
        titles << row->GetName();
    EXPECT_EQ(titles, (QStringList{"External (PBars) web references", "Cosmetics", "Labels"}));
    EXPECT_EQ(pane.GetComboTag(), QStringLiteral("PBars Chart Label"));
    EXPECT_EQ(pane.GetTopRows()[1]->GetDescription(), QStringLiteral("Price Bars (PBars) display cosmetics"));
    EXPECT_EQ(pane.GetTopRows()[1]->GetSubItemsCount(), 3);
    pbars->SetDrawStyle(DrawStylePBars_Percent);
    label->DoLabelProperties(pbars, SNK_Properties, true);
    EXPECT_EQ(pane.GetTopRows()[1]->GetDescription(), QStringLiteral("Opposing Price Bars (PBars) display cosmetics"));
    // A pasted item of the label's name takes nothing.
    DovraField pasted(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PBars")));
    pasted.DeclareItem(QStringLiteral("PenUp"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x00FF00)));
    pasted.DeclareItem(QStringLiteral("PeriodsPBars"), DovraData(7));
    label->PasteGridProps(pasted, 1);
    EXPECT_EQ(label->Pen("PenUp").lopnColor, 0x000000u);
    EXPECT_EQ(label->Setting("PeriodsPBars")->c_int(), 20);
}

}   // namespace DSeriesDeviationSlopeTest
