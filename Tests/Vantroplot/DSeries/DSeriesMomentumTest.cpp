// The momentum oscillators (PVO, PMO, TRIX, ROC, KST, Ratio, Coppock, TSI): the kernels'
// worked examples, and the series with their labels in a pane (descriptor defaults,
// period ranges, renamed keys of older layouts, paste rules, menus, legend pieces,
// Y ranges, value answers, the columns kept in step with the items). Every field of
// every unit is checked against the independent reference in IndicatorReferenceTest;
// the expected numbers here are worked out by hand from the indicators' definitions
// (each derivation in a comment).
#include "DSeriesTestSupport.h"

#include "CQelpropertiesWnd.h"
#include "Calc/Momentum.h"
#include "Controls/ChartCtrl.h"
#include "DSeries/GraphDSeriesMomentum.h"
#include "Labels/GraphLabelMomentum.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/IndicatorFixture.h"

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace DSeriesMomentumTest {

using DSeriesTest::kMon;

constexpr double N = kCalcNone;

std::vector<double> run(size_t n, const std::function<void(double*)>& f)
{
    std::vector<double> out(n, 0.0);
    f(out.data());
    return out;
}

// ---------------------------------------------------------------- kernels

TEST(MomentumKernels, RateOfChangeComparesWithTheCloseNMinusOneBack)
{
    // Closes 100 + k^2: the first rate 0; the 20th (index 19) against the first, the
    // 21st against the second; a close not above 0 is passed over (none, not counted).
    std::vector<double> c;
    for (int k = 0; k < 25; ++k)
        c.push_back(100.0 + k * k);
    c.insert(c.begin() + 5, 0.0);   // index 5 passed over; the rest shift by one
    const auto r = run(c.size(), [&](double* o) { Calc_RateOfChange(c.data(), c.size(), 20, CalcSkip::NotPositive, o); });
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[5], N);
    EXPECT_DOUBLE_EQ(r[20], (c[20] - c[0]) / c[0] * 100.0);   // 20th taken close
    EXPECT_DOUBLE_EQ(r[21], (c[21] - c[1]) / c[1] * 100.0);
    // A zero oldest value gives none, never a division by zero.
    const double z[] = {0.0, 5.0, 10.0};
    const auto q = run(3, [&](double* o) { Calc_RateOfChange(z, 3, 2, CalcSkip::NoValue, o); });
    EXPECT_EQ(q[0], N);
    EXPECT_EQ(q[1], N);
    EXPECT_DOUBLE_EQ(q[2], 100.0);
}

TEST(MomentumKernels, KSTOnAConstantCloseIsZeroAndAZeroOldestCloseGivesNone)
{
    const std::vector<double> flat(40, 50.0);
    std::vector<double> line(40), signal(40);
    Calc_KST(flat.data(), 40, {}, line.data(), signal.data());
    for (size_t i = 0; i < 40; ++i) {
        EXPECT_EQ(line[i], 0.0);
        EXPECT_EQ(signal[i], 0.0);
    }
    // Rates over 2 closes, averages over 1, signal over 1; closes 0, 10, 20 (a close of 0
    // is taken): items 0 and 1 compare with the 0 and have no rate, so no line; item 2:
    // every rate (20 - 10) / 10 = 100 %, line 100 * (1 + 2 + 3 + 4) = 1000.
    const double c[] = {0.0, 10.0, 20.0};
    CalcKSTPeriods p;
    for (int k = 0; k < 4; ++k) {
        p.roc[k] = 2;
        p.sma[k] = 1;
    }
    p.signal = 1;
    double l[3], s[3];
    Calc_KST(c, 3, p, l, s);
    EXPECT_EQ(l[0], N);
    EXPECT_EQ(s[0], N);
    EXPECT_EQ(l[1], N);
    EXPECT_DOUBLE_EQ(l[2], 1000.0);
    EXPECT_DOUBLE_EQ(s[2], 1000.0);
    // A missing close is passed over; the signal averages the lines that are set:
    // signal over 2 with lines none, 1000 -> 1000.
    p.signal = 2;
    Calc_KST(c, 3, p, l, s);
    EXPECT_DOUBLE_EQ(s[2], 1000.0);
}

TEST(MomentumKernels, CoppockWithEqualRatePeriodsIsTwiceAConstantRate)
{
    // Closes growing 1 % a bar: every rate over 11 closes is 1.01^10 - 1 once the window
    // is full; window W (10) of such rates: their mean + the same rate = twice it.
    std::vector<double> c;
    for (int k = 0; k < 60; ++k)
        c.push_back(100.0 * std::pow(1.01, k));
    std::vector<double> a(60), b(60), out(60);
    Calc_RateOfChange(c.data(), 60, 11, CalcSkip::NotPositive, a.data());
    Calc_RateOfChange(c.data(), 60, 11, CalcSkip::NotPositive, b.data());
    Calc_Coppock(a.data(), b.data(), 60, 10, out.data());
    const double rate = (std::pow(1.01, 10) - 1.0) * 100.0;
    EXPECT_NEAR(out[59], 2.0 * rate, 1e-9);
    // The first item: rates 0, Coppock 0 + 0; the second: mean(0, r1) + r1 = 1.5 r1.
    EXPECT_EQ(out[0], 0.0);
    EXPECT_DOUBLE_EQ(out[1], 1.5 * a[1]);
}

TEST(MomentumKernels, TSIOnARisingCloseIsExactly100)
{
    std::vector<double> c;
    for (int k = 0; k < 30; ++k)
        c.push_back(10.0 + k);
    std::vector<double> tsi(30), signal(30);
    Calc_TSI(c.data(), 30, 25, 13, 7, tsi.data(), signal.data());
    EXPECT_EQ(tsi[0], 0.0);
    EXPECT_EQ(signal[0], 0.0);
    for (size_t i = 1; i < 30; ++i)
        EXPECT_DOUBLE_EQ(tsi[i], 100.0) << i;
    // signal = 0 + (100 - 0) * 2 / 8 on the second item.
    EXPECT_DOUBLE_EQ(signal[1], 25.0);
    // No momentum at all: 0, not a division by zero.
    const std::vector<double> flat(5, 7.0);
    Calc_TSI(flat.data(), 5, 25, 13, 7, tsi.data(), signal.data());
    EXPECT_EQ(tsi[4], 0.0);
}

TEST(MomentumKernels, TRIXAndPMOStartAtZero)
{
    const double c[] = {10.0, 11.0, 12.0};
    double s1[3], s2[3], s3[3], trix[3], sig[3];
    Calc_TRIX(c, 3, 15, 9, {s1, s2, s3, trix, sig});
    EXPECT_EQ(trix[0], 0.0);
    EXPECT_EQ(sig[0], 0.0);
    EXPECT_EQ(s3[0], 10.0);
    // k = 2/16: stage1 = 10 + 1/8 = 10.125, stage2 = 10 + 0.125 * 0.125 = 10.015625,
    // stage3 = 10 + 0.015625 * 0.125 = 10.001953125; TRIX = 0.001953125 / 10 * 100.
    EXPECT_DOUBLE_EQ(s1[1], 10.125);
    EXPECT_DOUBLE_EQ(s3[1], 10.001953125);
    EXPECT_DOUBLE_EQ(trix[1], 0.01953125);
    EXPECT_DOUBLE_EQ(sig[1], 0.01953125 * 0.2);
    double roc[3], sm[3], pmo[3], ps[3];
    Calc_PMO(c, 3, 35, 20, 9, {roc, sm, pmo, ps});
    EXPECT_EQ(pmo[0], 0.0);
    EXPECT_EQ(ps[0], 0.0);
    // roc = 10 %, smoothed = 10 * 2/35, PMO = 10 * smoothed * 2/20.
    EXPECT_DOUBLE_EQ(roc[1], 10.0);
    EXPECT_DOUBLE_EQ(sm[1], 10.0 * 2.0 / 35.0);
    EXPECT_DOUBLE_EQ(pmo[1], 10.0 * sm[1] * 0.1);
}

TEST(MomentumKernels, PVOSeedsWithTheMeanAndStartsAtTheSlowPeriod)
{
    // Volumes 100 + k, one zero volume (passed over, not counted).
    std::vector<double> v;
    for (int k = 0; k < 30; ++k)
        v.push_back(100.0 + k);
    v.insert(v.begin() + 3, 0.0);
    std::vector<double> fast(31), slow(31), pvo(31), signal(31);
    Calc_PVO(v.data(), 31, 12, 26, 9, {fast.data(), slow.data(), pvo.data(), signal.data()});
    EXPECT_EQ(fast[3], N);
    EXPECT_EQ(fast[11], N);   // the 11th counted volume
    // The 12th counted volume (index 12): mean of 100..111 = 105.5.
    EXPECT_DOUBLE_EQ(fast[12], 105.5);
    EXPECT_EQ(pvo[25], N);
    EXPECT_NE(pvo[26], N);   // the 26th counted volume
    EXPECT_DOUBLE_EQ(slow[26], 112.5);   // mean of 100..125
    EXPECT_EQ(signal[26], pvo[26]);
    // Both lines rising and meeting within the step: buy; the signal falling: none.
    const double line[] = {1.0, 3.0}, up[] = {2.0, 2.5}, down[] = {2.0, 1.9};
    int bos[2];
    Calc_PVOCrossings(line, up, 2, bos, nullptr, nullptr);
    EXPECT_EQ(bos[1], 1);
    Calc_PVOCrossings(line, down, 2, bos, nullptr, nullptr);
    EXPECT_EQ(bos[1], 0);
    const double fall[] = {3.0, 1.0}, sfall[] = {2.0, 1.5};
    Calc_PVOCrossings(fall, sfall, 2, bos, nullptr, nullptr);
    EXPECT_EQ(bos[1], -1);
}

// ---------------------------------------------------------------- series in a pane

class MomentumPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Pane"), &rect);
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 10, 5);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("Value"), 0, 150, 1);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
    }
    void TearDown() override
    {
        form->DetachAll();
        form->Release();
    }
    // A series of the descriptor fed with 60 daily bars (down, up, down: crossings both
    // ways), attached and recalculated.
    GraphDSeriesMomentum* Make(const SMomentumDesc& desc)
    {
        auto* series = new GraphDSeriesMomentum(desc, QString::fromLatin1(desc.type), 1);
        series->CreateGridProps(form, chart);
        form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Value"));
        series->Release();
        series->SetMapAxisX(x);
        series->SetMapAxisY(y);
        series->SetPUnits(5);
        Feed(series, 0, 60);
        series->RecalcDSet(GRM_DSet, 1);
        return series;
    }
    static double Close(int i)
    {
        return 50.0 + (i < 20 ? -0.5 * i : i < 40 ? -10.0 + 0.8 * (i - 20) : 6.0 - 0.7 * (i - 40));
    }
    static void Feed(GraphDSeries* s, int from, int to)
    {
        for (int i = from; i < to; ++i)
            s->AppendOHLCvs(kMon + i, u'D', Close(i), Close(i), Close(i), Close(i), 1000.0 + 37.0 * (i % 7), 0, 0);
    }
    GraphLabelIndicator* Label(const char* name)
    {
        return dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QString::fromLatin1(name)));
    }
    static std::vector<unsigned> Ids(QMenu* menu)
    {
        std::vector<unsigned> out;
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
        return out;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
};

// One row per indicator: its label's defaults as script parameters, its menu and the
// first legend piece with the defaults and the value 1.23456 (the lock marker of an
// unlocked series is a blank, hence two blanks where the title has a blank after it).
struct LabelRow
{
    const char* name;
    const SMomentumDesc& (*desc)();
    std::vector<std::pair<const char*, int>> params;
    std::vector<unsigned> menu;
    const char* title;
};

TEST_F(MomentumPane, LabelsOfEveryIndicator)
{
    const unsigned B = ID_BuySignals, S = ID_SellSignals, C = ID_ObjectCopy, P = ID_ObjectPaste;
    const LabelRow rows[] = {
        {"PVO", MomentumSeries::PVO, {{"LOperiods", 12}, {"HIperiods", 26}, {"PVOperiods", 9}},
         {C, P, 0, 33150}, "PVO(12,26,9) 1.235, "},
        {"PMO", MomentumSeries::PMO, {{"PMO1periods", 35}, {"PMO2periods", 20}, {"EMAperiods", 9}},
         {C, P, 0, 33069}, "PMO  (35,20,9)"},
        // TRIX's "Properties..." is the id its window serves (32892), not ROC's.
        {"TRIX", MomentumSeries::TRIX, {{"EMAperiods", 15}, {"Signalperiods", 9}}, {B, S, 0, C, P, 0, 32892},
         "TRIX  (15,9)"},
        {"ROC", MomentumSeries::ROC, {{"ROCperiods", 20}}, {ID_SignalLine, 0, C, P, 0, 32884}, "ROC  (20) 1.23%"},
        {"KST", MomentumSeries::KST,
         {{"ROC1periods", 10}, {"ROC2periods", 15}, {"ROC3periods", 20}, {"ROC4periods", 30}, {"SMA1periods", 10},
          {"SMA2periods", 10}, {"SMA3periods", 10}, {"SMA4periods", 15}, {"Signalperiods", 9}},
         {B, S, 0, C, P, 0, 32934}, "KST  (10,15,20,30,10,10,10,15,9) 1.23, "},
        // "Quotient..." no longer carries the window's hide command; Properties is 33578.
        {"Ratio", MomentumSeries::Ratio, {{"ROC1periods", 10}, {"SMA4periods", 15}, {"Signalperiods", 9}},
         {ID_LabelNoAction, 0, C, P, 0, 33578}, "Ratio  (10,15,20,30,10,10,10,15,9) 1.23, "},
        {"Coppock", MomentumSeries::Coppock, {{"ROCAperiods", 14}, {"ROCBperiods", 11}, {"WMAperiods", 10}},
         {ID_SignalLine, 0, C, P, 0, 32880}, "Coppock  (14,11,10) "},
        {"TSI", MomentumSeries::TSI, {{"PC1periods", 25}, {"PC2periods", 13}, {"Signalperiods", 7}},
         {B, S, 0, C, P, 0, 32926}, "TSI  (25,13,7) "},
    };
    std::set<unsigned> properties;
    for (const LabelRow& row : rows) {
        SCOPED_TRACE(row.name);
        GraphDSeriesMomentum* series = Make(row.desc());
        GraphLabelIndicator* label = Label(row.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->LabelPriority(), 2000);
        EXPECT_EQ(series->GetDSeriesType(), QString::fromLatin1(row.name));
        EXPECT_TRUE(chart.Exists(QStringLiteral("DSeries%1").arg(QString::fromLatin1(row.name))));
        for (const auto& [script, value] : row.params)
            EXPECT_EQ(series->GetParam_i(QString::fromLatin1(script).toLower()), value) << script;
        QPoint at;
        QMenu* menu = label->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Ids(menu), row.menu);
        for (QAction* a : menu->actions())
            EXPECT_EQ(a->isEnabled(), VantroAction_Id(a) != ID_LabelNoAction);
        EXPECT_TRUE(properties.insert(row.menu.back()).second) << "each Properties... opens its own list";
        label->SetLegendValue(0, 1.23456);
        EXPECT_EQ(label->LegendPieces()[0].text, QString::fromLatin1(row.title));
        form->RemoveDSeries(QString::fromLatin1(row.name));
    }
}

TEST_F(MomentumPane, LegendPiecesAndTheirColours)
{
    Make(MomentumSeries::TRIX());
    GraphLabelIndicator* trix = Label("TRIX");
    trix->SetLegendValue(0, 0.5);
    trix->SetLegendValue(1, -0.25);
    auto pieces = trix->LegendPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1].text, QStringLiteral(" 0.500, "));
    EXPECT_EQ(pieces[1].colour, 0x00C000u);   // PenTRIX: green, width 2
    EXPECT_EQ(trix->Pen("PenTRIX").lopnWidth.x, 2);
    EXPECT_EQ(pieces[2].text, QStringLiteral("-0.250"));
    EXPECT_EQ(pieces[2].colour, 0x0000FFu);
    Make(MomentumSeries::PVO());
    GraphLabelIndicator* pvo = Label("PVO");
    *pvo->Setting("HistogramColor") = 0x123456u;
    pvo->SetLegendValue(2, 2.0);
    pieces = pvo->LegendPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].text, QStringLiteral("2.000 "));
    EXPECT_EQ(pieces[2].colour, 0x123456u);
}

TEST_F(MomentumPane, TheClearBeforeAPaintLeavesNoLegendValue)
{
    for (const SMomentumDesc* d : {&MomentumSeries::ROC(), &MomentumSeries::Coppock(), &MomentumSeries::KST()}) {
        Make(*d);
        GraphLabelIndicator* label = Label(d->type);
        label->SetLegendValue(0, 3.5);
        label->ClearState();
        EXPECT_EQ(label->LegendValue(0), kCalcNone) << d->type;
    }
}

// Edits of the periods: clamped to the label's range where it has one (stored clamped),
// used as at least 1 where it has none; each recalculates the series.
TEST_F(MomentumPane, PeriodEditsAreClampedAndRecalculate)
{
    struct Row
    {
        const char* name;
        const SMomentumDesc& (*desc)();
        const char* key;
        const char* script;
        int typed;
        int stored;
        int used;
    };
    const Row rows[] = {
        {"KST period 0", MomentumSeries::KST, "PeriodsROC1", "ROC1periods", 0, 1, 1},
        {"KST period 250", MomentumSeries::KST, "PeriodsSignal", "Signalperiods", 250, 100, 100},
        {"Ratio period 250", MomentumSeries::Ratio, "PeriodsSMA2", "SMA2periods", 250, 100, 100},
        {"Coppock period 3", MomentumSeries::Coppock, "PeriodsWMAA", "WMAperiods", 3, 5, 5},
        {"ROC period 300", MomentumSeries::ROC, "PeriodsROC", "ROCperiods", 300, 250, 250},
        {"TSI period 0", MomentumSeries::TSI, "PeriodsPC1", "PC1periods", 0, 1, 1},
        {"TSI period 250", MomentumSeries::TSI, "PeriodsPC2", "PC2periods", 250, 100, 100},
        {"PVO period 0 (no range)", MomentumSeries::PVO, "EMAperiodLow", "LOperiods", 0, 0, 1},
        {"PMO period -3 (no range)", MomentumSeries::PMO, "PeriodsPMO1", "PMO1periods", -3, -3, 1},
        {"TRIX period 0 (no range)", MomentumSeries::TRIX, "PeriodEMA", "EMAperiods", 0, 0, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GraphDSeriesMomentum* series = Make(r.desc());
        GraphLabelIndicator* label = Label(r.desc().type);
        const GraphDSet* last = series->UnitItems(5).back();
        // The line, or the signal where the period is the signal's.
        auto value = [&] { return series->Line(last) + (series->Signal(last) > -DBL_MAX ? series->Signal(last) : 0.0); };
        const double before = value();
        DovraField edit(QString::fromLatin1(r.key), DovraData(r.typed));
        edit.r_Attr().DeclareItem(QString::fromLatin1(label->Desc().marker));
        EXPECT_EQ(label->UpdateGridProps(edit, 0), 1);
        EXPECT_EQ(label->Setting(r.key)->c_int(), r.stored);
        EXPECT_EQ(series->GetParam_i(QString::fromLatin1(r.script)), r.used);
        EXPECT_NE(value(), before) << "recalculated with the new period";
        // An unknown key with the marker: 0; without the marker it goes to the base.
        DovraField other(QStringLiteral("Nothing"), DovraData(1));
        other.r_Attr().DeclareItem(QString::fromLatin1(label->Desc().marker));
        EXPECT_EQ(label->UpdateGridProps(other, 0), 0);
        form->RemoveDSeries(QString::fromLatin1(r.desc().type));
    }
}

TEST_F(MomentumPane, OlderStoredKeysAreRenamed)
{
    // A TRIX tree of the older layout: the series item under its class name, the label's
    // period and signal pen under their older keys.
    DovraField old = chart.DeclareItem(QStringLiteral("GraphDSeriesTRIX"));
    DovraField label = old.DeclareItem(QStringLiteral("TRIX"));
    label.DeclareItem(QStringLiteral("PeriodsEMA"), DovraData(20));
    label.DeclareItem(QStringLiteral("PeriodsTRIX"), DovraData(4));
    const LOGPEN blue = MakeLOGPEN(PS_DOT, 3, 0xFF0000);
    label.DeclareItem(QStringLiteral("PenEMA"), DovrauiRecord_ToData(blue));
    GraphDSeriesMomentum* series = Make(MomentumSeries::TRIX());
    EXPECT_FALSE(chart.Exists(QStringLiteral("GraphDSeriesTRIX")));
    ASSERT_TRUE(chart.Exists(QStringLiteral("DSeriesTRIX")));
    EXPECT_EQ(series->GetParam_i(QStringLiteral("EMAperiods")), 20);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("Signalperiods")), 4);
    EXPECT_EQ(Label("TRIX")->Pen("PenSignal").lopnColor, 0xFF0000u);
    const DovraField stored = chart.SelectItem(QStringLiteral("DSeriesTRIX")).SelectItem(QStringLiteral("TRIX"));
    EXPECT_FALSE(stored.Exists(QStringLiteral("PeriodsEMA")));
    EXPECT_FALSE(stored.Exists(QStringLiteral("PenEMA")));
    EXPECT_EQ(stored.SelectItem(QStringLiteral("PeriodEMA")).r_data().c_int(), 20);
}

// Stored or pasted periods outside the label's range are used clamped (and at least 1
// where the label has no range); the stored value itself is left as it was.
TEST_F(MomentumPane, StoredAndPastedPeriodsAreUsedWithinTheRange)
{
    DovraField label = chart.DeclareItem(QStringLiteral("DSeriesCoppock")).DeclareItem(QStringLiteral("Coppock"));
    label.DeclareItem(QStringLiteral("PeriodsWMAA"), DovraData(0));
    label.DeclareItem(QStringLiteral("PeriodsROCA"), DovraData(900));
    GraphDSeriesMomentum* coppock = Make(MomentumSeries::Coppock());
    EXPECT_EQ(coppock->GetParam_i(QStringLiteral("WMAperiods")), 5);
    EXPECT_EQ(coppock->GetParam_i(QStringLiteral("ROCAperiods")), 50);
    EXPECT_EQ(Label("Coppock")->Setting("PeriodsWMAA")->c_int(), 0);
    GraphDSeriesMomentum* pvo = Make(MomentumSeries::PVO());
    DovraField item(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PVO")));
    item.DeclareItem(QStringLiteral("EMAperiodHigh"), DovraData(-4));
    Label("PVO")->PasteGridProps(item, 0);
    EXPECT_EQ(pvo->GetParam_i(QStringLiteral("HIperiods")), 1);
    pvo->RecalcDSet(GRM_DSet, 1);
    // Slow period 1: the PVO exists from the first counted volume (the fast one, 12, then
    // decides): every item from the 12th on has a value, none is non-finite.
    int values = 0;
    for (const GraphDSet* i : pvo->UnitItems(5)) {
        const double v = pvo->Value(i, "PVO");
        EXPECT_TRUE(v == -DBL_MAX || std::isfinite(v));
        values += v > -DBL_MAX;
    }
    EXPECT_EQ(values, 60 - 11);
}

TEST_F(MomentumPane, PasteRules)
{
    // PVO takes its periods with every paste; Coppock, KST and TRIX only with periods.
    struct Row
    {
        const SMomentumDesc& (*desc)();
        const char* period;
        const char* pen;
        int withPeriods;
        bool periodTaken;
    };
    const Row rows[] = {
        {MomentumSeries::PVO, "EMAperiodHigh", "LogPenPVO", 0, true},
        {MomentumSeries::Coppock, "PeriodsROCA", "PenCoppock", 0, false},
        {MomentumSeries::KST, "PeriodsROC2", "PenKST", 0, false},
        {MomentumSeries::TRIX, "PeriodEMA", "PenTRIX", 1, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.desc().type);
        Make(r.desc());
        GraphLabelIndicator* label = Label(r.desc().type);
        const int before = label->Setting(r.period)->c_int();
        DovraField item(QStringLiteral("GraphLabel"), DovraData(QString::fromLatin1(r.desc().type)));
        item.DeclareItem(QString::fromLatin1(r.period), DovraData(21));
        item.DeclareItem(QString::fromLatin1(r.pen), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x00ABCDEF)));
        label->PasteGridProps(item, r.withPeriods);
        EXPECT_EQ(label->Setting(r.period)->c_int(), r.periodTaken ? 21 : before);
        EXPECT_EQ(label->Pen(r.pen).lopnColor, 0x00ABCDEFu);
        // Another label's settings are not taken.
        DovraField foreign(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("MACD")));
        foreign.DeclareItem(QString::fromLatin1(r.pen), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x1)));
        label->PasteGridProps(foreign, 1);
        EXPECT_EQ(label->Pen(r.pen).lopnColor, 0x00ABCDEFu);
        form->RemoveDSeries(QString::fromLatin1(r.desc().type));
    }
}

TEST_F(MomentumPane, YRangesOfEachIndicator)
{
    GraphDSeriesMomentum* roc = Make(MomentumSeries::ROC());
    EXPECT_LE(roc->ValueYmin(5), 0.0);
    EXPECT_GE(roc->ValueYmax(5), 0.0);
    form->RemoveDSeries(QStringLiteral("ROC"));
    GraphDSeriesMomentum* coppock = Make(MomentumSeries::Coppock());
    EXPECT_LE(coppock->ValueYmin(5), 0.0);
    EXPECT_GE(coppock->ValueYmax(5), 100.0);
    form->RemoveDSeries(QStringLiteral("Coppock"));
    // KST and Ratio: the same range (widened from 0 by the line).
    GraphDSeriesMomentum* kst = Make(MomentumSeries::KST());
    double lo = 0.0, hi = 0.0;
    for (const GraphDSet* item : kst->UnitItems(5)) {
        lo = std::min(lo, kst->Line(item));
        hi = std::max(hi, kst->Line(item));
    }
    EXPECT_EQ(kst->ValueYmin(5), lo);
    EXPECT_EQ(kst->ValueYmax(5), hi);
    GraphDSeriesMomentum* ratio = Make(MomentumSeries::Ratio());
    EXPECT_EQ(ratio->ValueYmin(5), lo);
    EXPECT_EQ(ratio->ValueYmax(5), hi);
    // The visible limits of the current unit: the line only.
    double ymin = 0, ymax = 0;
    kst->SummariseLimitsX(kMon, kMon + 100, ymin, ymax);
    EXPECT_EQ(ymin, lo);
    EXPECT_EQ(ymax, hi);
}

TEST_F(MomentumPane, KSTAndRatioGiveTheSameLinesAndSignals)
{
    GraphDSeriesMomentum* kst = Make(MomentumSeries::KST());
    GraphDSeriesMomentum* ratio = Make(MomentumSeries::Ratio());
    const auto a = kst->UnitItems(5), b = ratio->UnitItems(5);
    ASSERT_EQ(a.size(), b.size());
    int crossings = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(kst->Line(a[i]), ratio->Line(b[i]));
        EXPECT_EQ(kst->Signal(a[i]), ratio->Signal(b[i]));
        EXPECT_EQ(kst->Crossing(a[i]), ratio->Crossing(b[i]));
        crossings += kst->Crossing(a[i]) != 0;
    }
    EXPECT_GT(crossings, 0);
    EXPECT_EQ(kst->BuySignals().size() + kst->SellSignals().size(), size_t(crossings));
    EXPECT_EQ(ratio->BuySignals().size(), kst->BuySignals().size());
}

TEST_F(MomentumPane, ValueAnswers)
{
    GraphDSeriesMomentum* tsi = Make(MomentumSeries::TSI());
    tsi->QzPyw_FastForward(5);
    const GraphDSet* last = tsi->UnitItems(5).back();
    EXPECT_EQ(tsi->GetValue_d(QStringLiteral("tsi"), 5, 0), tsi->Line(last));
    EXPECT_EQ(tsi->GetValue_d(QStringLiteral("TSIsignal"), 5, 0), tsi->Signal(last));
    EXPECT_EQ(tsi->GetValue_d(QStringLiteral("Other"), 5, 0), -DBL_MAX);
    EXPECT_EQ(tsi->GetValue_i(QStringLiteral("BoS"), 5, 0), tsi->Crossing(last));
    EXPECT_EQ(tsi->GetValue_i(QStringLiteral("BoSage"), 5, 0), 0);
    EXPECT_EQ(tsi->GetParam_i(QStringLiteral("Other")), INT_MIN);
    EXPECT_EQ(tsi->GetLastValue(QString()), Close(59));
    EXPECT_EQ(tsi->GetLastValue(QStringLiteral("D")), kMon + 59);
    EXPECT_EQ(tsi->MapDate2value(kMon + 59, QStringLiteral("T")), tsi->Line(last));
    EXPECT_EQ(tsi->MapDate2value(kMon + 59, QStringLiteral("D")), kMon + 59);
    EXPECT_EQ(tsi->MapDate2value(kMon + 59, QStringLiteral("Q")), 0.0);
    form->RemoveDSeries(QStringLiteral("TSI"));
    // ROC: its rate, the signal-line base's names, BoS 0.
    GraphDSeriesMomentum* roc = Make(MomentumSeries::ROC());
    roc->QzPyw_FastForward(5);
    const GraphDSet* rl = roc->UnitItems(5).back();
    // The 60th close against the 41st (window of 20).
    EXPECT_DOUBLE_EQ(roc->GetValue_d(QStringLiteral("ROC"), 5, 0), (Close(59) - Close(40)) / Close(40) * 100.0);
    EXPECT_EQ(roc->GetValue_d(QStringLiteral("Calc"), 5, 0), roc->Line(rl));
    EXPECT_EQ(roc->GetValue_i(QStringLiteral("BoS"), 5, 0), 0);
    EXPECT_EQ(roc->MapDate2value(kMon + 59, QStringLiteral("R")), roc->Line(rl));
    // PMO: no crossings, no BoS.
    GraphDSeriesMomentum* pmo = Make(MomentumSeries::PMO());
    pmo->QzPyw_FastForward(5);
    EXPECT_EQ(pmo->GetValue_i(QStringLiteral("BoS"), 5, 0), INT_MIN);
    EXPECT_TRUE(pmo->BuySignals().empty());
}

TEST_F(MomentumPane, ROCSignalLineAndReferenceLinks)
{
    GraphDSeriesMomentum* roc = Make(MomentumSeries::ROC());
    roc->OnDSeriesContextRange(ID_SignalLine);
    roc->RecalcDSet(GRM_DSet, 1);
    ASSERT_NE(form->SelectLabel(QStringLiteral("Signal")), nullptr);
    int withSignal = 0;
    for (const MomentumItem* item : roc->UnitItems<MomentumItem>(5))
        withSignal += roc->SignalValue(item) > -DBL_MAX;
    EXPECT_GT(withSignal, 50);
    VantroCmdUI ui(ID_SignalLine);
    roc->OnUpdateDSeriesContextRange(ui);
    EXPECT_EQ(ui.GetCheck(), 1);
    // Its reference links get web addresses when empty.
    const DovraField links = roc->CreateGridProps_OHLCvRefURLs(form, QStringLiteral("ROC"));
    ASSERT_TRUE(links);
    for (const char* key : {"Wiki", "UTube1"}) {
        const QString address = links.SelectItem(QString::fromLatin1(key)).r_data().c_wstr();
        EXPECT_TRUE(address.startsWith(QLatin1String("https://"))) << key << " " << qPrintable(address);
    }
}

TEST_F(MomentumPane, BuyAndSellCommandsOfTheLabelMenu)
{
    GraphDSeriesMomentum* trix = Make(MomentumSeries::TRIX());
    trix->OnDSeriesContextRange(ID_SellSignals);
    VantroCmdUI ui(ID_SellSignals);
    trix->OnUpdateDSeriesContextRange(ui);
    EXPECT_EQ(ui.GetCheck(), 1);
    EXPECT_EQ(trix->GetSellSignals(), 1);
    EXPECT_EQ(trix->GetBuySignals(), 0);
}

// The columns follow the items: bars appended after a calculation, and the items
// replaced by a new fill, give what a series fed at once gives.
TEST_F(MomentumPane, ColumnsStayInStepWithTheItems)
{
    GraphDSeriesMomentum* pvo = Make(MomentumSeries::PVO());
    Feed(pvo, 60, 90);
    pvo->RecalcDSet(GRM_DSet, 1);
    auto* whole = new GraphDSeriesPVO(QStringLiteral("Whole"), 1);
    // The same calculation on the pane's label (the second series finds it by name).
    whole->CreateGridProps(form, chart);
    form->AttachDSeries(whole, QStringLiteral("Period"), QStringLiteral("Value"));
    whole->Release();
    Feed(whole, 0, 90);
    whole->RecalcDSet(GRM_DSet, 1);
    const auto a = pvo->UnitItems(5), b = whole->UnitItems(5);
    ASSERT_EQ(a.size(), 90u);
    ASSERT_EQ(b.size(), 90u);
    for (size_t i = 0; i < 90; ++i)
        EXPECT_EQ(pvo->Value(a[i], "PVO"), whole->Value(b[i], "PVO")) << i;
    EXPECT_NE(pvo->Value(a[89], "PVO"), -DBL_MAX);
}

TEST_F(MomentumPane, DrawsBothLinesIntoTheLegend)
{
    GraphDSeriesMomentum* tsi = Make(MomentumSeries::TSI());
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 59);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    tsi->DoDraw(g);
    g.end();
    const GraphDSet* last = tsi->UnitItems(5).back();
    EXPECT_EQ(Label("TSI")->LegendValue(0), tsi->Line(last));
    EXPECT_EQ(Label("TSI")->LegendValue(1), tsi->Signal(last));
    EXPECT_GT(last->clientX, 0);
}

// Every indicator label's "Properties..." opens that label's own list in the chart
// window that shows it (PPO's id included, which no window served), and only while a
// label is selected.
TEST(MomentumLabelCommands, EachPropertiesItemOpensItsLabelsList)
{
    GraphHarness view(800, 600);
    for (const char* name : {"PPO", "PVO", "PMO", "TRIX", "ROC", "KST", "Ratio", "Coppock", "TSI"}) {
        SCOPED_TRACE(name);
        const SIndicatorEntry* entry = IndicatorCatalog_Find(QString::fromLatin1(name));
        ASSERT_NE(entry, nullptr);
        ChartCtrl* chart = view.AddChart(IndicatorFixture_MakeChart(*entry));
        GraphDSeries* series = chart->GetGraphForm()->SelectDSeries(QString::fromLatin1(name));
        ASSERT_NE(series, nullptr);
        for (int i = 0; i < 10; ++i)
            series->AppendOHLCvs(kMon + i, u'D', 10.0 + i, 10.0 + i, 10.0 + i, 10.0 + i, 100.0 + i, 0, 0);
        series->RecalcDSet(GRM_DSet, 1);
        GraphLabel* label = chart->GetGraphForm()->SelectLabel(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr);
        QPoint at;
        QMenu* menu = label->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr);
        const unsigned id = VantroAction_Id(menu->actions().back());
        CQelpropertiesWnd pane;
        EXPECT_FALSE(Vantro_UpdateCommand(chart, id).IsEnabled());
        chart->SelectLabel(label);
        EXPECT_TRUE(Vantro_UpdateCommand(chart, id).IsEnabled());
        Vantro_ExecuteCommand(chart, id);
        EXPECT_TRUE(pane.IsPropList(label->GetGUID()));
        chart->SelectLabel(nullptr);
    }
}

}   // namespace DSeriesMomentumTest
