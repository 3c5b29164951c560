// The trend, volatility and range oscillators in a pane (ADX, ATR, VORTEX, STO, WmR,
// CCI) with their labels: label making and binding, descriptor defaults, clamps and
// migrations, value answers, Y ranges, the mended zero divisors, the stochastic's forms
// for every unit, drawing, legend pieces, paste rules, menus and pages. The values
// themselves are checked against the independent reference (IndicatorReferenceTest) and
// the kernels' tables (TrendRangeKernelsTest); here the series must carry the kernels'
// results.
#include "DSeriesPaneFixture.h"

#include "CQelpropertiesWnd.h"
#include "Calc/MovingAverages.h"
#include "Calc/TrendRange.h"
#include "DSeries/GraphDSeriesRange.h"
#include "DSeries/GraphDSeriesTrend.h"
#include "Labels/GraphLabelSignal.h"
#include "Labels/GraphLabelTrendRange.h"
#include "ObjectModel/GraphForm.h"

#include <QMenu>
#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <list>

namespace DSeriesTrendRangeTest {

using DSeriesTest::kMon;

using Bars = DSeriesTest::PaneBars;

// Forty bars of a small zig-zag walk; unit 'D'.
Bars ZigZag(size_t n = 40)
{
    Bars b;
    double v = 50.0;
    for (size_t i = 0; i < n; ++i) {
        v += (i % 3 == 0 ? -1.5 : 1.0) + 0.1 * double(i % 5);
        b.close.push_back(v);
        b.high.push_back(v + 0.5 + 0.1 * double(i % 3));
        b.low.push_back(v - 0.4 - 0.1 * double(i % 4));
    }
    return b;
}

// Bars with high = low = close: every range and deviation is 0.
Bars Flat(size_t n = 30)
{
    Bars b;
    b.high = b.low = b.close = std::vector<double>(n, 25.0);
    return b;
}

class TrendRangePane : public DSeriesTest::IndicatorPane
{
public:
    TrendRangePane() : IndicatorPane(5, -150, 290, 1) {}
    Bars DefaultBars() const override { return ZigZag(); }
    static std::vector<double> ADXOf(const Bars& b, int period)
    {
        std::vector<double> adx(b.close.size());
        SCalcADXOut out;
        out.adx = adx.data();
        Calc_ADX(b.high.data(), b.low.data(), b.close.data(), b.close.size(), period, out);
        return adx;
    }
};

GraphDSeriesADX* NewADX() { return new GraphDSeriesADX(QStringLiteral("ADX"), CalcTypeADX_ADX, DrawStyleADX_Lines); }
GraphDSeriesATR* NewATR() { return new GraphDSeriesATR(QStringLiteral("ATR"), DrawStyleATR_Line); }
GraphDSeriesVORTEX* NewVORTEX() { return new GraphDSeriesVORTEX(QStringLiteral("VORTEX"), DrawStyleVORTEX_Lines); }
GraphDSeriesSTO* NewSTO() { return new GraphDSeriesSTO(QStringLiteral("STO"), DrawStyleSTO_Lines); }
GraphDSeriesWmR* NewWmR() { return new GraphDSeriesWmR(QStringLiteral("WmR"), DrawStyleWilliams_Line); }
GraphDSeriesCCI* NewCCI() { return new GraphDSeriesCCI(QStringLiteral("CCI"), DrawStyleCCI_Line); }

// Every series: its label made when it joins the pane (before any calculation) with the
// descriptor's defaults, stored under the class item, marked; the series' type name and
// class item.
TEST_F(TrendRangePane, JoiningThePaneMakesEachLabelWithItsDefaults)
{
    struct Pen
    {
        const char* key;
        int width;
        COLORREF colour;
    };
    struct Row
    {
        const char* label;
        std::function<GraphDSeries*(TrendRangePane&)> make;
        const char* classItem;
        const char* periodKey;
        int period;
        const char* marker;
        const char* paramName;
        std::vector<Pen> pens;
    };
    const Row rows[] = {
        {"ADX", [](TrendRangePane& p) { return p.Join(NewADX()); }, "DSeriesADX", "PeriodsADX", 14, "$LabelADX", "ADXperiods",
         {{"PenADX", 1, 0x000000}, {"PenDIplus", 1, 0x00C000}, {"PenDIminus", 1, 0x0000FF}}},
        {"ATR", [](TrendRangePane& p) { return p.Join(NewATR()); }, "DSeriesATR", "PeriodsATR", 14, "$LabelATR", "ATRperiods",
         {{"PenATR", 1, 0x000000}}},
        {"VORTEX", [](TrendRangePane& p) { return p.Join(NewVORTEX()); }, "DSeriesVORTEX", "PeriodsVORTEX", 14,
         "$LabelVORTEX", "VTXperiods", {{"PenVIplus", 1, 0x00C000}, {"PenVIminus", 1, 0x0000FF}}},
        {"STO", [](TrendRangePane& p) { return p.Join(NewSTO()); }, "DSeriesSTO", "PeriodsK", 14, "$LabelSTO", "Kperiods",
         {{"PenK", 2, 0x00C000}, {"PenD", 2, 0x0000FF}}},
        {"WmR", [](TrendRangePane& p) { return p.Join(NewWmR()); }, "DSeriesWmR", "PeriodsWmR", 14, "$LabelWmR", "WmRperiods",
         {{"PenWmR", 1, 0x000000}, {"PenMedium", 0, 0x000000}, {"PenOBought", 0, 0x000000}}},
        {"CCI", [](TrendRangePane& p) { return p.Join(NewCCI()); }, "DSeriesCCI", "PeriodsCCI", 20, "$LabelCCI", "CCIperiods",
         {{"PenCCI", 1, 0x000000}, {"PenMedium", 0, 0x000000}, {"PenOSold", 0, 0x000000}}},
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
            EXPECT_EQ(label->Pen(p.key).lopnWidth.x, p.width) << p.key;
            EXPECT_EQ(label->Pen(p.key).lopnColor, p.colour) << p.key;
        }
        const DovraField item = trees.back().SelectItem(QString::fromLatin1(r.classItem));
        ASSERT_TRUE(item);
        const DovraField own = item.SelectItem(QString::fromLatin1(r.label));
        ASSERT_TRUE(own);
        EXPECT_EQ(own.SelectItem(QString::fromLatin1(r.periodKey)).r_data().c_int(), r.period);
        EXPECT_TRUE(own.SelectItem(QString::fromLatin1(r.periodKey)).r_Attr().Exists(QString::fromLatin1(r.marker)));
        EXPECT_EQ(s->GetParam_i(QString::fromLatin1(r.paramName)), r.period);
    }
    // The levels of the band labels.
    EXPECT_EQ(Label("WmR")->Double("OBought"), -20.0);
    EXPECT_EQ(Label("WmR")->Double("OSold"), -80.0);
    EXPECT_EQ(Label("CCI")->Double("OBought"), 100.0);
    EXPECT_EQ(Label("CCI")->Double("OSold"), -100.0);
    EXPECT_EQ(Label("CCI")->Brush("BrushOSold").lbColor, 0x008080u);
    EXPECT_EQ(Label("STO")->Brush("BrushFill").lbColor, 0x80FF80u);
    EXPECT_EQ(Label("STO")->Period("PeriodsD"), 3);
    EXPECT_EQ(Label("STO")->Period("PeriodsX"), 3);
}

// The series carry the kernels' results for their label's period.
TEST_F(TrendRangePane, SeriesCarryTheKernelsValues)
{
    const Bars b = ZigZag();
    const size_t n = b.close.size();
    auto* adx = Make(NewADX());
    EXPECT_EQ(Column(adx, ADX_ADX), ADXOf(b, 14));
    auto* atr = Make(NewATR());
    std::vector<double> expected(n);
    Calc_ATR(b.high.data(), b.low.data(), b.close.data(), n, 14, nullptr, expected.data());
    EXPECT_EQ(Column(atr, ATR_ATR), expected);
    std::vector<double> calc;
    for (const SignalItem* item : atr->UnitItems<SignalItem>(5))
        calc.push_back(atr->CalcValue(item));
    EXPECT_EQ(calc, expected);   // the signal line's input
    auto* wmr = Make(NewWmR());
    Calc_WilliamsR(b.high.data(), b.low.data(), b.close.data(), n, 14, expected.data());
    EXPECT_EQ(Column(wmr, 0), expected);
    auto* cci = Make(NewCCI());
    Calc_CCI(b.high.data(), b.low.data(), b.close.data(), n, 20, nullptr, expected.data());
    EXPECT_EQ(Column(cci, CCI_CCI), expected);
}

// The worked example: true ranges 2, 4, 6 give the average 2, 3, 4.
TEST_F(TrendRangePane, ATRWorkedExample)
{
    Bars b;
    b.close = {10, 10, 10};
    b.high = {11, 12, 13};
    b.low = {9, 8, 7};
    auto* atr = Make(NewATR(), b);
    EXPECT_EQ(Column(atr, ATR_ATR), (std::vector<double>{2, 3, 4}));
    // The item the script selects (the unit's first while the cursor is unset).
    const GraphDSet* first = atr->CA_SelectDSet(5, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(atr->GetValue_d(QStringLiteral("atr"), 5, 0), atr->Field(first, ATR_ATR));
    EXPECT_EQ(atr->GetValue_d(QStringLiteral("Hi"), 5, 0), kCalcNone);
    EXPECT_EQ(atr->GetValue_d(QStringLiteral("Difference"), 5, 0), kCalcNone);
    EXPECT_EQ(atr->MapDate2value(kMon + 2, QString()), 4.0);
    EXPECT_EQ(atr->MapDate2value(kMon + 2, QStringLiteral("M")), 4.0);
    EXPECT_EQ(atr->MapDate2value(kMon + 2, QStringLiteral("D")), kMon + 2);
    EXPECT_EQ(atr->MapDate2value(kMon + 2, QStringLiteral("X")), 0.0);
    EXPECT_EQ(atr->GetLastValue(QString()), 10.0);
    EXPECT_EQ(atr->GetLastValue(QStringLiteral("D")), kMon + 2);
}

// Edits of the periods are kept within each label's range and recalculate at once; the
// stochastic's periods are stored as typed.
TEST_F(TrendRangePane, PeriodEditsAreClampedAndRecalculate)
{
    auto* adx = Make(NewADX());
    Make(NewATR());
    Make(NewVORTEX());
    Make(NewWmR());
    Make(NewCCI());
    Make(NewSTO());
    struct Row
    {
        const char* label;
        const char* key;
        int typed;
        int stored;
    };
    const Row rows[] = {
        {"ADX", "PeriodsADX", 3, 5},     {"ADX", "PeriodsADX", 80, 50},   {"ADX", "PeriodsADX", 9, 9},
        {"ATR", "PeriodsATR", 2, 5},     {"ATR", "PeriodsATR", 51, 50},   {"VORTEX", "PeriodsVORTEX", 4, 5},
        {"VORTEX", "PeriodsVORTEX", 60, 50}, {"WmR", "PeriodsWmR", 3, 5}, {"WmR", "PeriodsWmR", 41, 40},
        {"CCI", "PeriodsCCI", 3, 5},     {"CCI", "PeriodsCCI", 60, 40},   {"STO", "PeriodsK", 2, 2},
        {"STO", "PeriodsD", 99, 99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.label) + " " + std::to_string(r.typed));
        GraphLabelIndicator* label = Label(r.label);
        const QString marker = QStringLiteral("$Label%1").arg(QString::fromLatin1(r.label));
        EXPECT_EQ(label->UpdateGridProps(Edit(QString::fromLatin1(r.key), DovraData(r.typed), qPrintable(marker)), 0),
                  1);
        EXPECT_EQ(label->Setting(r.key)->c_int(), r.stored);
    }
    // The ADX was recalculated with the last edit's period.
    EXPECT_EQ(Column(adx, ADX_ADX), ADXOf(ZigZag(), 9));
    // Marked but unknown: 0; unmarked: not the label's.
    EXPECT_EQ(Label("ADX")->UpdateGridProps(Edit(QStringLiteral("Nonsense"), DovraData(1), "$LabelADX"), 0), 0);
    EXPECT_EQ(Label("CCI")->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(150.0), "$LabelCCI"), 0), 1);
    EXPECT_EQ(Label("CCI")->Double("OBought"), 150.0);
    EXPECT_EQ(Label("CCI")->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(90.0), nullptr), 0), 0);
    EXPECT_EQ(Label("CCI")->Double("OBought"), 150.0);
}

// A stored period outside the edit range is used clamped; the stochastic's periods are
// used at 1 or more.
TEST_F(TrendRangePane, StoredPeriodsAreUsedClamped)
{
    DovraField tree(QStringLiteral("Stored"));
    tree.DeclareItem(QStringLiteral("DSeriesADX")).DeclareItem(QStringLiteral("ADX")).DeclareItem(
        QStringLiteral("PeriodsADX"), DovraData(3));
    DovraField sto = tree.DeclareItem(QStringLiteral("DSeriesSTO")).DeclareItem(QStringLiteral("STO"));
    sto.DeclareItem(QStringLiteral("PeriodsK"), DovraData(0));
    sto.DeclareItem(QStringLiteral("PeriodsD"), DovraData(-4));
    sto.DeclareItem(QStringLiteral("PeriodsX"), DovraData(0));
    auto* adx = Make(NewADX(), ZigZag(), &tree);
    EXPECT_EQ(Label("ADX")->Period("PeriodsADX"), 5);
    EXPECT_EQ(adx->GetParam_i(QStringLiteral("ADXperiods")), 5);
    EXPECT_EQ(Column(adx, ADX_ADX), ADXOf(ZigZag(), 5));
    auto* s = Make(NewSTO(), ZigZag(), &tree);
    EXPECT_EQ(s->GetParam_i(QStringLiteral("kperiods")), 1);
    EXPECT_EQ(s->GetParam_i(QStringLiteral("Dperiods")), 1);
    EXPECT_EQ(s->GetParam_i(QStringLiteral("Xperiods")), 1);
    const Bars b = ZigZag();
    std::vector<double> raw(b.close.size());
    Calc_StochasticK(b.high.data(), b.low.data(), b.close.data(), raw.size(), 1, raw.data());
    EXPECT_EQ(Column(s, STO_RawK), raw);
}

// Older names: the series' items, the Williams label's item and its keys, the
// stochastic's missing third period.
TEST_F(TrendRangePane, MigrationsOfOlderSettings)
{
    DovraField tree(QStringLiteral("Stored"));
    tree.DeclareItem(QStringLiteral("GraphDSeriesADX")).DeclareItem(QStringLiteral("ADX")).DeclareItem(
        QStringLiteral("PeriodsADX"), DovraData(20));
    DovraField williams = tree.DeclareItem(QStringLiteral("DSeriesWilliams")).DeclareItem(QStringLiteral("Williams"));
    williams.DeclareItem(QStringLiteral("PeriodsWilliams"), DovraData(9));
    williams.DeclareItem(QStringLiteral("OBought"), DovraData(-10.0));
    tree.DeclareItem(QStringLiteral("GraphDSeriesSTO")).DeclareItem(QStringLiteral("STO")).DeclareItem(
        QStringLiteral("PeriodsD"), DovraData(5));

    Make(NewADX(), ZigZag(), &tree);
    EXPECT_FALSE(tree.Exists(QStringLiteral("GraphDSeriesADX")));
    EXPECT_EQ(Label("ADX")->Period("PeriodsADX"), 20);

    Make(NewWmR(), ZigZag(), &tree);
    const DovraField wmr = tree.SelectItem(QStringLiteral("DSeriesWmR"));
    ASSERT_TRUE(wmr);
    EXPECT_FALSE(wmr.Exists(QStringLiteral("Williams")));
    // The older layout's keys are gone: the label starts from its defaults.
    EXPECT_FALSE(wmr.SelectItem(QStringLiteral("WmR")).Exists(QStringLiteral("PeriodsWilliams")));
    EXPECT_EQ(Label("WmR")->Period("PeriodsWmR"), 14);
    EXPECT_EQ(Label("WmR")->Double("OBought"), -20.0);
    EXPECT_EQ(Label("WmR")->Double("OSold"), -80.0);

    Make(NewSTO(), ZigZag(), &tree);
    EXPECT_TRUE(tree.Exists(QStringLiteral("DSeriesSTO")));
    EXPECT_EQ(Label("STO")->Period("PeriodsX"), 5);
    EXPECT_EQ(tree.SelectObject(QStringLiteral("DSeriesSTO\\STO\\PeriodsX")).r_data().c_int(), 5);
}

// The CCI label keeps its stored levels and level pens when it binds again.
TEST_F(TrendRangePane, CCIKeepsStoredLevelsAndPens)
{
    DovraField tree(QStringLiteral("Stored"));
    DovraField label = tree.DeclareItem(QStringLiteral("DSeriesCCI")).DeclareItem(QStringLiteral("CCI"));
    label.DeclareItem(QStringLiteral("OBought"), DovraData(150.0));
    label.DeclareItem(QStringLiteral("OSold"), DovraData(-120.0));
    label.DeclareItem(QStringLiteral("PenOBought"), DovrauiRecord_ToData(MakeLOGPEN(PS_DASH, 2, 0x123456)));
    auto* cci = Make(NewCCI(), ZigZag(), &tree);
    EXPECT_EQ(cci->OBought(), 150.0);
    EXPECT_EQ(cci->OSold(), -120.0);
    EXPECT_EQ(Label("CCI")->Pen("PenOBought").lopnColor, 0x123456u);
    EXPECT_EQ(Label("CCI")->Pen("PenOBought").lopnStyle, uint32_t(PS_DASH));
    // The visible range always holds the levels; the unit's range holds 0.
    double lo = 0, hi = 0;
    cci->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_LE(lo, -120.0);
    EXPECT_GE(hi, 150.0);
    EXPECT_LE(cci->ValueYmin(5), 0.0);
    EXPECT_GE(cci->ValueYmax(5), 0.0);
}

// Zero divisors give no value: flat bars make ATR 0, the true-range sum 0, the range
// empty and the mean deviation 0. Nothing non-finite is stored, ranged or answered.
TEST_F(TrendRangePane, ZeroDivisorsGiveNoValue)
{
    const Bars flat = Flat();
    auto* adx = Make(NewADX(), flat);
    auto* vortex = Make(NewVORTEX(), flat);
    auto* sto = Make(NewSTO(), flat);
    auto* wmr = Make(NewWmR(), flat);
    auto* cci = Make(NewCCI(), flat);
    const std::vector<double> none(flat.close.size(), kCalcNone);
    EXPECT_EQ(Column(adx, ADX_ATR), std::vector<double>(flat.close.size(), 0.0));
    for (size_t f : {ADX_DIplus, ADX_DIminus, ADX_ADX})
        EXPECT_EQ(Column(adx, f), none);
    EXPECT_EQ(Column(vortex, VTX_VIplus), none);
    EXPECT_EQ(Column(vortex, VTX_VIminus), none);
    for (size_t f : {STO_RawK, STO_FullK, STO_FullD})
        EXPECT_EQ(Column(sto, f), none);
    EXPECT_EQ(Column(wmr, 0), none);
    EXPECT_EQ(Column(cci, CCI_CCI), none);
    // The unit ranges are the fixed ones, finite.
    EXPECT_EQ(adx->ValueYmin(5), 0.0);
    EXPECT_EQ(adx->ValueYmax(5), 0.0);
    EXPECT_EQ(vortex->ValueYmin(5), 1.0);
    EXPECT_EQ(vortex->ValueYmax(5), 1.0);
    EXPECT_EQ(cci->ValueYmin(5), 0.0);
    EXPECT_EQ(cci->ValueYmax(5), 0.0);
    double lo = 0, hi = 0;
    adx->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(hi, kCalcNone);
    vortex->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_EQ(lo, kCalcNone);
    EXPECT_EQ(vortex->MapDate2value(kMon + 5, QStringLiteral("V")), kCalcNone);
    cci->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_EQ(lo, -100.0);
    EXPECT_EQ(hi, 100.0);
}

// The stochastic computes its form for every unit, not only the shown one; the other
// forms' fields are none and switching the form recalculates them.
TEST_F(TrendRangePane, StochasticFormsForEveryUnit)
{
    auto* sto = Make(NewSTO(), ZigZag(), nullptr, true);
    ASSERT_EQ(sto->GetPUnits(), 5);
    Bars weekly;
    const Bars b = ZigZag();
    for (size_t i = 0; i < b.close.size(); i += 2) {
        weekly.high.push_back(b.high[i]);
        weekly.low.push_back(b.low[i]);
        weekly.close.push_back(b.close[i]);
    }
    const size_t n = weekly.close.size();
    std::vector<double> raw(n), k(n), d(n);
    Calc_StochasticK(weekly.high.data(), weekly.low.data(), weekly.close.data(), n, 14, raw.data());
    const std::vector<double> none(n, kCalcNone);
    struct Row
    {
        const char* name;
        int style;
        CalcStochForm form;
        size_t kField, dField;
    };
    const Row rows[] = {
        {"full (the default)", CalcStyleSTO_Full, CalcStochForm::Full, STO_FullK, STO_FullD},
        {"fast", CalcStyleSTO_Fast, CalcStochForm::Fast, STO_FastK, STO_FastD},
        {"slow", CalcStyleSTO_Slow, CalcStochForm::Slow, STO_SlowK, STO_SlowD},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sto->SetCalcType(r.style);
        sto->RecalcDSet(GRM_DSet, 1);
        Calc_StochasticSmooth(raw.data(), weekly.close.data(), n, r.form, 3, 3, k.data(), d.data());
        EXPECT_EQ(Column(sto, STO_RawK, 4), raw);
        EXPECT_EQ(Column(sto, r.kField, 4), k);
        EXPECT_EQ(Column(sto, r.dField, 4), d);
        for (size_t f = STO_FastK; f < STO_Fields; ++f)
            if (f != r.kField && f != r.dField)
                EXPECT_EQ(Column(sto, f, 4), none) << f;
    }
    // Another calc style: no form at all.
    sto->SetCalcType(7);
    sto->RecalcDSet(GRM_DSet, 1);
    for (size_t f = STO_FastK; f < STO_Fields; ++f)
        EXPECT_EQ(Column(sto, f, 4), none) << f;
    EXPECT_EQ(sto->GetValue_d(QStringLiteral("FastD"), 5, 0), kCalcNone);
    EXPECT_EQ(sto->GetValue_i(QStringLiteral("FastD"), 5, 0), INT_MIN);
    EXPECT_EQ(sto->GetParam_d(QStringLiteral("Kperiods")), kCalcNone);
    double lo = 0, hi = 0;
    sto->SummariseLimitsX(kMon, kMon + 100, lo, hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 100.0);
    EXPECT_EQ(sto->ValueYmax(4), 100.0);
}

// Value answers by name, codes and the rules of the answers without an item or label.
TEST_F(TrendRangePane, ValueAnswers)
{
    auto* vortex = Make(NewVORTEX());
    const GraphDSet* item = vortex->UnitItems(5)[10];
    EXPECT_EQ(vortex->MapDate2value(item->date, QStringLiteral("V")), vortex->Field(item, VTX_VIplus));
    EXPECT_EQ(vortex->MapDate2value(item->date, QStringLiteral("M")), 0.0);
    EXPECT_EQ(vortex->MapDate2value(kMon - 100, QStringLiteral("V")), kCalcNone);
    EXPECT_EQ(vortex->GetDSetValue(const_cast<GraphDSet*>(item), QString()), vortex->Field(item, VTX_VIplus));
    EXPECT_LE(vortex->ValueYmin(5), 1.0);
    EXPECT_GE(vortex->ValueYmax(5), 1.0);
    auto* atr = Make(NewATR());
    EXPECT_EQ(atr->GetValue_d(QStringLiteral("Hi"), 5, 0), kCalcNone);
    EXPECT_EQ(atr->GetParam_i(QStringLiteral("ATRperiods")), 14);
    EXPECT_EQ(atr->GetParam_i(QStringLiteral("PeriodSignal")), 0);   // no "Signal" label yet
    // Its Y ranges stay the constructor's.
    EXPECT_EQ(atr->ValueYmin(5), 0.0);
    auto* wmr = Make(NewWmR());
    EXPECT_EQ(wmr->GetValue_i(QStringLiteral("BoS"), 5, 0), 0);   // whenever an item is selected
    EXPECT_EQ(wmr->GetValue_i(QStringLiteral("BoSage"), 5, 0), 0);
    EXPECT_EQ(wmr->GetValue_i(QStringLiteral("Other"), 5, 0), INT_MIN);
    EXPECT_EQ(wmr->ValueYmin(5), -100.0);
    EXPECT_EQ(wmr->ValueYmax(5), 0.0);
    EXPECT_EQ(wmr->MapDate2value(kMon + 20, QStringLiteral("W")), Column(wmr, 0)[20]);
    auto* adx = Make(NewADX());
    EXPECT_LE(adx->ValueYmin(5), 0.0);
    EXPECT_EQ(adx->MapDate2value(kMon + 20, QString()), Column(adx, ADX_ADX)[20]);
    // Without its label a series answers 0 for its period and draws nothing.
    form->DropLabel(Label("ADX"));
    EXPECT_EQ(adx->GetParam_i(QStringLiteral("ADXperiods")), 0);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    adx->DoDraw(g);
    g.end();
    EXPECT_EQ(image.pixel(200, 150), QColor(Qt::white).rgb());
}

// With the view range unset ADX and VORTEX draw nothing while ATR draws every item;
// drawing leaves the newest drawn values in the legend.
TEST_F(TrendRangePane, DrawingAndLegendValues)
{
    auto* adx = Make(NewADX());
    auto* atr = Make(NewATR());
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter g(&image);
    adx->DoDraw(g);
    atr->DoDraw(g);
    EXPECT_EQ(Label("ADX")->LegendValue(0), kCalcNone);
    EXPECT_EQ(adx->UnitItems(5).back()->clientX, -1);
    EXPECT_EQ(Label("ATR")->LegendValue(0), Column(atr, ATR_ATR).back());
    EXPECT_GT(atr->UnitItems(5).back()->clientX, 0);
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 30);
    adx->DoDraw(g);
    g.end();
    // The newest item inside the view.
    EXPECT_EQ(Label("ADX")->LegendValue(0), Column(adx, ADX_ADX)[30]);
    EXPECT_EQ(Label("ADX")->LegendValue(1), Column(adx, ADX_DIplus)[30]);
    EXPECT_EQ(Label("ADX")->LegendValue(2), Column(adx, ADX_DIminus)[30]);
    EXPECT_EQ(adx->UnitItems(5)[31]->clientX, -1);
    EXPECT_EQ(adx->UnitItems(5)[30]->clientX, 10 + 30 * 5 + adx->BarCenterOS());
}

// The band series fill only the parts of a segment beyond the levels.
TEST(TrendRangeFills, OnlyThePartBeyondTheLevel)
{
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    // From (0, 50) up to (100, 10) across the level at y 30: crossing at x 50.
    DSeries_FillBeyondLevel(g, 0, 50, 100, 10, 30, true, QBrush(Qt::red));
    // Wholly between: nothing.
    DSeries_FillBeyondLevel(g, 0, 40, 100, 45, 30, true, QBrush(Qt::blue));
    DSeries_FillBeyondLevel(g, 0, 40, 100, 45, 55, false, QBrush(Qt::blue));
    g.end();
    EXPECT_EQ(image.pixel(90, 25), QColor(Qt::red).rgb());    // above the level, under the segment
    EXPECT_EQ(image.pixel(90, 12), QColor(Qt::white).rgb());  // above the segment
    EXPECT_EQ(image.pixel(30, 28), QColor(Qt::white).rgb());  // before the crossing
    EXPECT_EQ(image.pixel(50, 42), QColor(Qt::white).rgb());  // below the level: no blue
}

// Many segments over a few pixel columns: each column filled once between the level
// and the line's highest point there, translucent pixels blended once (no darker seams
// where pieces meet), and the second brush apart.
TEST(TrendRangeFills, GatheredPerPixelColumnAndFilledOnce)
{
    QImage image(40, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    DSeriesFillBatch fills(2);
    // Ten points per column over columns 10..19, zigzagging between y 20 and 24 (above
    // the level at 40), then a dip below the lower level at 50 in column 25.
    int px = 10, py = 20;
    for (int i = 1; i < 100; ++i) {
        const int x = 10 + i / 10;
        const int y = i % 2 ? 24 : 20;
        fills.AddBeyondLevel(0, px, py, x, y, 40, true);
        px = x;
        py = y;
    }
    fills.AddBeyondLevel(1, 24, 45, 25, 56, 50, false);
    const QBrush brushes[] = {QBrush(QColor(255, 0, 0, 128)), QBrush(Qt::blue)};
    fills.Fill(g, brushes);
    g.end();
    const QRgb once = image.pixel(12, 30);
    EXPECT_NE(once, QColor(Qt::white).rgb());
    for (int x = 10; x < 19; ++x)
        for (int y = 20; y < 40; ++y)
            ASSERT_EQ(image.pixel(x, y), once) << x << "," << y;
    EXPECT_EQ(image.pixel(12, 19), QColor(Qt::white).rgb());   // above the line's top
    EXPECT_EQ(image.pixel(12, 40), QColor(Qt::white).rgb());   // the level row and below
    EXPECT_EQ(image.pixel(9, 30), QColor(Qt::white).rgb());    // before the first point
    EXPECT_EQ(image.pixel(24, 51), QColor(Qt::blue).rgb());    // below the lower level
    EXPECT_EQ(image.pixel(24, 48), QColor(Qt::white).rgb());
}

// A line reduced per pixel column covers the pixels of the line through every point.
TEST(TrendRangeLines, ReducedPerPixelColumnSamePixels)
{
    std::vector<QPoint> points;
    unsigned seed = 7;
    int y = 50;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        y = std::clamp(y + int((seed >> 16) % 9) - 4, 5, 95);
        points.emplace_back(5 + i / 6, y);   // six points per column
    }
    auto draw = [&](bool reduced) {
        QImage image(120, 100, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        const QPen pen(Qt::black, 1);
        if (reduced) {
            DSeriesLineRuns line;
            for (int i = 0; i < int(points.size()); ++i) {
                if (i == 300)
                    line.Break();   // a none between two runs
                line.Add(points[size_t(i)]);
            }
            line.Draw(g, pen);
        } else {
            g.setPen(pen);
            g.drawPolyline(points.data(), 300);
            g.drawPolyline(points.data() + 300, 300);
        }
        g.end();
        return image;
    };
    // Every pixel alike, but for the last pixel of a run, which the raster engine leaves
    // out or keeps by the direction its last segment comes from.
    const QImage reduced = draw(true), full = draw(false);
    const QPoint ends[] = {points[299], points[599]};
    int inked = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            inked += full.pixel(x, y) != QColor(Qt::white).rgb();
            const bool atEnd = std::any_of(std::begin(ends), std::end(ends), [&](QPoint e) {
                return std::abs(e.x() - x) <= 1 && std::abs(e.y() - y) <= 1;
            });
            if (!atEnd)
                EXPECT_EQ(reduced.pixel(x, y), full.pixel(x, y)) << x << "," << y;
        }
    EXPECT_GT(inked, 300);
}

TEST(TrendRangeReadout, ValueOrBarePrefix)
{
    EXPECT_EQ(DSeries_ReadoutLine("T: %f", "T:", 1.5), QStringLiteral("T: 1.500000"));
    EXPECT_EQ(DSeries_ReadoutLine("T: %f", "T:", kCalcNone), QStringLiteral("T:"));
    EXPECT_EQ(DSeries_ReadoutLine("H: %f", "M:", kCalcNone), QStringLiteral("M:"));
    EXPECT_EQ(DSeries_ReadoutLine("R: %.1f", "R:", -35.46), QStringLiteral("R: -35.5"));
}

// Legend pieces with their colours.
TEST_F(TrendRangePane, LegendPiecesWithTheirColours)
{
    auto* adx = Make(NewADX());
    Make(NewATR());
    Make(NewVORTEX());
    Make(NewCCI());
    Make(NewWmR());
    auto* sto = Make(NewSTO());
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
    // Titles are drawn in the label font's colour (the same for every label here).
    const COLORREF font = Label("ADX")->LegendPieces()[0].colour;
    const Row rows[] = {
        {"ADX", {23.456, 30.1, 12.25},
         {{"ADX  (14) ", font}, {" 23.46, ", 0x000000}, {"+DI 30.10, ", 0x00C000}, {"-DI 12.25 ", 0x0000FF}}},
        {"ATR", {1.23456}, {{"ATR  (14) 1.235", font}}},
        {"VORTEX", {1.234, 0.987}, {{"VORTEX (14) ", font}, {"+VI 1.23, ", 0x00C000}, {"-VI 0.99", 0x0000FF}}},
        {"CCI", {-123.456}, {{"CCI  (20)", font}, {" -123.46 ", 0x000000}}},
        {"WmR", {-35.5}, {{"Wm %R  (14)", font}, {" -35.50,", 0x000000}}},
        {"STO", {81.24, 77.5}, {{"Full STO  %K(14) %D(3) ", font}, {"81.2, ", 0x00C000}, {"77.5 ", 0x0000FF}}},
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
    // The stochastic's entry follows the owner's form.
    auto* stoLabel = dynamic_cast<GraphLabelSTO*>(Label("STO"));
    ASSERT_NE(stoLabel, nullptr);
    sto->SetCalcType(CalcStyleSTO_Slow);
    auto pieces = stoLabel->FormPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("Slow STO  %K(14,3) %D(3)"));
    EXPECT_EQ(pieces[1].text, QStringLiteral(" 81.2,"));
    sto->SetCalcType(CalcStyleSTO_Fast);
    EXPECT_EQ(stoLabel->FormPieces()[0].text, QStringLiteral("Fast STO  %K(14) %D(3) "));
    sto->SetCalcType(5);
    EXPECT_TRUE(stoLabel->FormPieces().empty());
    // Lock bits 0x280: the double dagger after the name.
    adx->SetEALocks(EALock_Opened | EALock_Enabled, 0);
    EXPECT_EQ(Label("ADX")->LegendPieces()[0].text, QStringLiteral("ADX\u2021 (14) "));
    // ClearState (before each paint) leaves every label without a value: no number shown.
    Label("ADX")->ClearState();
    EXPECT_EQ(Label("ADX")->LegendPieces()[1].text, QStringLiteral(" n/a, "));
    Label("ATR")->ClearState();
    EXPECT_EQ(Label("ATR")->LegendPieces()[0].text, QStringLiteral("ATR  (14) n/a"));
    EXPECT_EQ(Label("WmR")->LegendValue(0), -35.5);
    Label("WmR")->ClearState();
    EXPECT_EQ(Label("WmR")->LegendValue(0), kCalcNone);
    EXPECT_EQ(Label("VORTEX")->LegendValue(1), 0.987);
    Label("VORTEX")->ClearState();
    EXPECT_EQ(Label("VORTEX")->LegendValue(1), kCalcNone);
}

// A paste takes only an item of the label's name; periods (and the Williams levels)
// only with periods, the CCI levels always.
TEST_F(TrendRangePane, PasteRules)
{
    Make(NewATR());
    Make(NewCCI());
    Make(NewWmR());
    auto pasted = [](const char* name, const char* period) {
        DovraField item(QStringLiteral("GraphLabel"), DovraData(QString::fromLatin1(name)));
        item.DeclareItem(QString::fromLatin1(period), DovraData(21));
        item.DeclareItem(QStringLiteral("OBought"), DovraData(-5.0));
        item.DeclareItem(QStringLiteral("PenATR"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x00FF00)));
        item.DeclareItem(QStringLiteral("PenMedium"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x0000AA)));
        return item;
    };
    DovraField atr = pasted("ATR", "PeriodsATR");
    Label("ATR")->PasteGridProps(atr, 0);
    EXPECT_EQ(Label("ATR")->Pen("PenATR").lopnColor, 0x00FF00u);
    EXPECT_EQ(Label("ATR")->Period("PeriodsATR"), 14);
    Label("ATR")->PasteGridProps(atr, 1);
    EXPECT_EQ(Label("ATR")->Period("PeriodsATR"), 21);

    DovraField cci = pasted("CCI", "PeriodsCCI");
    Label("CCI")->PasteGridProps(cci, 0);
    EXPECT_EQ(Label("CCI")->Double("OBought"), -5.0);
    EXPECT_EQ(Label("CCI")->Period("PeriodsCCI"), 20);
    EXPECT_EQ(Label("CCI")->Pen("PenMedium").lopnColor, 0x0000AAu);

    DovraField wmr = pasted("WmR", "PeriodsWmR");
    Label("WmR")->PasteGridProps(wmr, 0);
    EXPECT_EQ(Label("WmR")->Double("OBought"), -20.0);
    EXPECT_EQ(Label("WmR")->Pen("PenMedium").lopnColor, 0x0000AAu);
    Label("WmR")->PasteGridProps(wmr, 1);
    EXPECT_EQ(Label("WmR")->Double("OBought"), -5.0);
    EXPECT_EQ(Label("WmR")->Period("PeriodsWmR"), 21);

    // Another label's settings are not taken.
    DovraField other = pasted("CCI", "PeriodsATR");
    Label("ATR")->PasteGridProps(other, 1);
    EXPECT_EQ(Label("ATR")->Period("PeriodsATR"), 21);
    EXPECT_EQ(Label("ATR")->Pen("PenATR").lopnColor, 0x00FF00u);
}

// Every label's menu carries its own "Properties..." command; the signal-line series
// carry "Signal Line".
TEST_F(TrendRangePane, LabelMenusCarryTheirCommands)
{
    Make(NewADX());
    Make(NewATR());
    Make(NewVORTEX());
    Make(NewSTO());
    Make(NewWmR());
    Make(NewCCI());
    auto ids = [](QMenu* menu) {
        std::vector<unsigned> out;
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
        return out;
    };
    const std::vector<unsigned> plain = {ID_ObjectCopy, ID_ObjectPaste, 0};
    const std::vector<unsigned> signal = {ID_SignalLine, 0, ID_ObjectCopy, ID_ObjectPaste, 0};
    struct Row
    {
        const char* label;
        bool signalLine;
        unsigned properties;
    };
    const Row rows[] = {
        {"ADX", false, 32909}, {"ATR", true, 32874}, {"VORTEX", false, 32941},
        {"STO", false, 32861}, {"WmR", true, 32838}, {"CCI", true, 32842},
    };
    QPoint at;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        QMenu* menu = Label(r.label)->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr);
        std::vector<unsigned> expected = r.signalLine ? signal : plain;
        expected.push_back(r.properties);
        EXPECT_EQ(ids(menu), expected);
    }
    // The signal line of a band series through its label's command.
    auto* cci = dynamic_cast<GraphDSeriesCCI*>(form->SelectDSeries(QStringLiteral("CCI")));
    ASSERT_NE(cci, nullptr);
    cci->OnDSeriesContextRange(ID_SignalLine);
    EXPECT_EQ(cci->Signaline(), 1);
    cci->RecalcDSet(GRM_DSet, 1);
    const std::vector<double> values = Column(cci, CCI_CCI);
    std::vector<double> ema(values.size());
    Calc_EMA(values.data(), values.size(), 15, CalcSkip::NoValue, ema.data());
    std::vector<double> got;
    for (const SignalItem* item : cci->UnitItems<SignalItem>(5))
        got.push_back(cci->SignalValue(item));
    EXPECT_EQ(got, ema);
}

// The label pages: headings in order, the reference heading collapsed, the caption.
TEST_F(TrendRangePane, LabelPages)
{
    Make(NewADX());
    Make(NewATR());
    Make(NewVORTEX());
    auto* sto = Make(NewSTO());
    Make(NewWmR());
    Make(NewCCI());
    CQelpropertiesWnd pane;
    struct Row
    {
        const char* label;
        QStringList headings;
        const char* caption;
    };
    const Row rows[] = {
        {"ADX", {"External ADX web references", "Calculations", "Cosmetics", "Labels"}, "ADX Chart Label"},
        {"ATR", {"External ATR web references", "Calculations", "Cosmetics", "Labels"}, "ATR Chart Label"},
        {"VORTEX", {"External (VORTEX) web references", "Calculations", "Cosmetics", "Labels"}, "VORTEX Chart Label"},
        {"CCI",
         {"External CCI web references", "Calculations", "Cosmetics", "Over Bought Analysis", "Over Sold Analysis",
          "Labels"},
         "CCI Chart Label"},
        {"WmR",
         {"External (WmR) web references", "Calculations", "Cosmetics", "Over Bought Analysis", "Over Sold Analysis",
          "Labels"},
         "Williams %R Chart Label"},
        {"STO", {"STO Full - Stochasic Oscillator", "Cosmetics", "Labels"}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Label(r.label)->DoLabelProperties(Label(r.label)->GetOwnerSeries(), SNK_Properties, true);
        QStringList titles;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            titles << row->GetName();
        EXPECT_EQ(titles, r.headings);
        if (r.caption) {
            EXPECT_EQ(pane.GetComboTag(), QString::fromLatin1(r.caption));
            EXPECT_FALSE(pane.GetTopRows()[0]->IsExpanded());
        }
    }
    // The stochastic's page follows the form; another calc type shows the common heading only.
    sto->SetCalcType(CalcStyleSTO_Fast);
    Label("STO")->DoLabelProperties(sto, SNK_Properties, true);
    ASSERT_FALSE(pane.GetTopRows().isEmpty());
    EXPECT_EQ(pane.GetTopRows()[0]->GetName(), QStringLiteral("STO Fast - Stochasic Oscillator"));
    sto->SetCalcType(9);
    Label("STO")->DoLabelProperties(sto, SNK_Properties, true);
    QStringList titles;
    for (CMFCPropertyGridProperty* row : pane.GetTopRows())
        titles << row->GetName();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Labels")});
}

// The series' own pages: the template's three headings, with rows only for the keys the
// class item holds; ADX adds one heading to the stack's page.
TEST_F(TrendRangePane, SeriesPages)
{
    auto* atr = Make(NewATR());
    auto* vortex = Make(NewVORTEX());
    auto* adx = Make(NewADX());
    CQelpropertiesWnd pane;
    auto titles = [&] {
        QStringList out;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            out << row->GetName();
        return out;
    };
    CMFCPropertyGridProperty* first = atr->LatchWithQelpropsWnd(&pane, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), QStringLiteral("ATR Data Series"));
    EXPECT_EQ(titles(), (QStringList{"ATR Data Series", "ATR Signals", "ATR Smoothing"}));
    for (CMFCPropertyGridProperty* heading : pane.GetTopRows())
        EXPECT_EQ(heading->GetSubItemsCount(), 0);
    // A key the class item holds gets its row.
    vortex->ClassItem().DeclareItem(QStringLiteral("SmoothingAlpha"), DovraData(0.5));
    pane.EmptyPropList();
    vortex->LatchWithQelpropsWnd(&pane, nullptr);
    EXPECT_EQ(titles(), (QStringList{"VORTEX Data Series", "VORTEX Signals", "VORTEX Smoothing"}));
    ASSERT_EQ(pane.GetTopRows()[2]->GetSubItemsCount(), 1);
    EXPECT_EQ(pane.GetTopRows()[2]->GetSubItem(0)->GetName(), QStringLiteral("Alpha"));
    pane.EmptyPropList();
    EXPECT_EQ(adx->LatchWithQelpropsWnd_OHLCvStack(&pane, nullptr)->GetName(),
              QStringLiteral("ADX - Average Directional Index"));
}

}   // namespace DSeriesTrendRangeTest
