// The RSI series, its label and the shared "Signal" label in a pane: label making and
// binding, descriptor defaults, clamps and migrations, the signal line's commands and
// configuration, value answers, legend pieces and paste rules. The values themselves
// are checked against the independent reference (IndicatorReferenceTest) and the
// kernels' tables (OscillatorKernelsTest).
#include "DSeriesTestSupport.h"

#include "Calc/MovingAverages.h"
#include "Calc/Oscillators.h"
#include "DSeries/GraphDSeriesRSI.h"
#include "Labels/GraphLabelRSI.h"
#include "Labels/GraphLabelSignal.h"
#include "ObjectModel/GraphForm.h"

#include <QMenu>
#include <list>
#include <QPainter>
#include <gtest/gtest.h>

namespace DSeriesRSITest {

using DSeriesTest::kMon;

// Thirty closes of a small zig-zag walk, every unit 'D' (one unit is enough here).
std::vector<double> Closes()
{
    std::vector<double> c;
    double v = 50.0;
    for (int i = 0; i < 30; ++i) {
        v += (i % 3 == 0 ? -1.5 : 1.0) + 0.1 * (i % 5);
        c.push_back(v);
    }
    return c;
}

class RSIPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("RSI"), &rect);
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 10, 10);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("RSI"), 0, 250, 2);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        x->Place(0, 300, 400);
        y->Place(0, 300, 300);
        series = Make(QStringLiteral("RSI"), CalcTypeRSI_RSI);
    }
    void TearDown() override
    {
        for (GraphDSeries* s : made) {
            form->RemoveDSeries(s->GetTag());
            s->Release();
        }
        form->Release();
    }
    GraphDSeriesRSI* Make(const QString& tag, CalcTypeRSI_e calc, DovraField* tree = nullptr)
    {
        auto* s = new GraphDSeriesRSI(tag, calc, calc == CalcTypeRSI_RSI ? DrawStyleRSI_RSI : DrawStyleRSI_StochRSI);
        // Each chart keeps its series' settings in an item of its own.
        trees.emplace_back(QStringLiteral("Chart"));
        s->CreateGridProps(form, tree ? *tree : trees.back());
        form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("RSI"));
        s->SetMapAxisX(x);
        s->SetMapAxisY(y);
        s->SetPUnits(5);
        const std::vector<double> closes = Closes();
        for (size_t i = 0; i < closes.size(); ++i)
            s->AppendOHLCvs(kMon + double(i), u'D', closes[i], closes[i], closes[i], closes[i], 100.0, 0, 0);
        s->RecalcDSet(GRM_DSet, 1);
        made.push_back(s);
        return s;
    }
    // A value of every item of unit 5, asked of the series.
    std::vector<double> Field(GraphDSeriesRSI* s, double (GraphDSeriesRSI::*field)(const GraphDSet*) const)
    {
        std::vector<double> out;
        for (const RSIItem* item : s->UnitItems<RSIItem>(5))
            out.push_back((s->*field)(item));
        return out;
    }
    GraphLabelRSI* RSILabel() { return dynamic_cast<GraphLabelRSI*>(form->SelectLabel(QStringLiteral("RSI"))); }
    GraphLabelSignal* SignalLabel()
    {
        return dynamic_cast<GraphLabelSignal*>(form->SelectLabel(QStringLiteral("Signal")));
    }
    // An edit as the property pane sends it: the bound item's name and value, with the
    // label's marker attribute when `marker` is given.
    static DovraField Edit(const QString& key, const DovraData& value, const char* marker)
    {
        DovraField edited(key, value);
        if (marker)
            edited.r_Attr().DeclareItem(QString::fromLatin1(marker));
        return edited;
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    GraphDSeriesRSI* series = nullptr;
    std::vector<GraphDSeries*> made;
    std::list<DovraField> trees;
};

TEST_F(RSIPane, JoiningThePaneMakesTheLabelWithItsDefaults)
{
    // A series bound and joined, neither fed nor calculated.
    form->RemoveDSeries(QStringLiteral("RSI"));
    ASSERT_EQ(RSILabel(), nullptr);
    series = new GraphDSeriesRSI(QStringLiteral("RSI"), CalcTypeRSI_RSI, DrawStyleRSI_RSI);
    made.push_back(series);
    trees.emplace_back(QStringLiteral("Chart"));
    series->CreateGridProps(form, trees.back());
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("RSI"));
    ASSERT_EQ(series->GetCount_(), 0);
    GraphLabelRSI* label = RSILabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->LabelPriority(), 2000);
    EXPECT_EQ(label->GetOwnerSeries(), series);
    EXPECT_EQ(label->Periods(), 14);
    EXPECT_EQ(label->OBought(), 70.0);
    EXPECT_EQ(label->OSold(), 30.0);
    EXPECT_EQ(label->MediumLevel(), 50.0);
    EXPECT_EQ(label->Pen("PenMedium").lopnStyle, uint32_t(PS_DASHDOTDOT));
    EXPECT_EQ(label->Pen("PenMedium").lopnColor, 0x828282u);
    EXPECT_EQ(label->Brush("BrushOBought").lbColor, 0x008080u);
    EXPECT_EQ(label->Brush("BrushOBought").alpha, 40);
    // Stored under the series' class item, marked for the label's page.
    const DovraField item = series->ClassItem().SelectItem(QStringLiteral("RSI"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item.SelectItem(QStringLiteral("PeriodsRSI")).r_data().c_int(), 14);
    EXPECT_TRUE(item.SelectItem(QStringLiteral("OBought")).r_Attr().Exists(QStringLiteral("$LabelRSI")));
    EXPECT_TRUE(series->ClassItem().Exists(QStringLiteral("Signaline")));
    EXPECT_EQ(series->GetParam_i(QStringLiteral("RSIperiods")), 14);
    // No signal line and no "Signal" label while it is off.
    EXPECT_EQ(SignalLabel(), nullptr);

    // Fed and calculated: the same label, looked up.
    const std::vector<double> closes = Closes();
    for (size_t i = 0; i < closes.size(); ++i)
        series->AppendOHLCvs(kMon + double(i), u'D', closes[i], closes[i], closes[i], closes[i], 100.0, 0, 0);
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(RSILabel(), label);
    EXPECT_EQ(series->GetDSeriesType(), QStringLiteral("RSI"));
    EXPECT_EQ(series->ValueYmin(5), 0.0);
    EXPECT_EQ(series->ValueYmax(5), 100.0);
    for (double v : Field(series, &GraphDSeriesRSI::SignalValue))
        EXPECT_EQ(v, kCalcNone);

    // The other calc type's label is made when the series takes it, with its own defaults.
    EXPECT_EQ(form->SelectLabel(QStringLiteral("StochRSI")), nullptr);
    series->SetCalcType(CalcTypeRSI_StochRSI);
    auto* stochastic = dynamic_cast<GraphLabelRSI*>(form->SelectLabel(QStringLiteral("StochRSI")));
    ASSERT_NE(stochastic, nullptr);
    EXPECT_EQ(stochastic->MediumLevel(), 0.5);
    EXPECT_EQ(RSILabel(), label);
}

TEST_F(RSIPane, TheItemsCarryTheKernelsValues)
{
    const std::vector<double> closes = Closes();
    std::vector<double> expected(closes.size());
    Calc_RSI(closes.data(), closes.size(), 14, expected.data());
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::RSIValue), expected);
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::CalcValue), expected);
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::StochRSIValue), std::vector<double>(closes.size(), kCalcNone));
}

TEST_F(RSIPane, StoredLevelsOfAnotherTypeBindAsTheDefault)
{
    DovraField tree(QStringLiteral("Stored"));
    DovraField label = tree.DeclareItem(QStringLiteral("DSeriesRSI")).DeclareItem(QStringLiteral("RSI"));
    label.DeclareItem(QStringLiteral("OBought"), DovraData(75));        // an int: replaced
    label.DeclareItem(QStringLiteral("OSold"), DovraData(25.0));        // a double: kept
    label.DeclareItem(QStringLiteral("PeriodsRSI"), DovraData(2));      // below the range
    form->RemoveDSeries(QStringLiteral("RSI"));
    GraphDSeriesRSI* other = Make(QStringLiteral("RSI2"), CalcTypeRSI_RSI, &tree);
    GraphLabelRSI* l = RSILabel();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetOwnerSeries(), other);
    EXPECT_EQ(l->OBought(), 70.0);
    EXPECT_EQ(label.SelectItem(QStringLiteral("OBought")).r_data().c_type(), DovraData(70.0).c_type());
    EXPECT_EQ(l->OSold(), 25.0);
    // A stored period outside the edit range is used clamped.
    EXPECT_EQ(l->Periods(), 5);
    const std::vector<double> closes = Closes();
    std::vector<double> expected(closes.size());
    Calc_RSI(closes.data(), closes.size(), 5, expected.data());
    EXPECT_EQ(Field(other, &GraphDSeriesRSI::RSIValue), expected);
}

TEST_F(RSIPane, PeriodEditsAreClampedAndRecalculate)
{
    GraphLabelRSI* label = RSILabel();
    struct Row
    {
        const char* name;
        int typed;
        int stored;
    };
    const Row rows[] = {{"below the range", 3, 5}, {"above the range", 100, 40}, {"inside", 9, 9}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("PeriodsRSI"), DovraData(r.typed), "$LabelRSI"), 0), 1);
        EXPECT_EQ(label->Setting("PeriodsRSI")->c_int(), r.stored);
        const std::vector<double> closes = Closes();
        std::vector<double> expected(closes.size());
        Calc_RSI(closes.data(), closes.size(), r.stored, expected.data());
        EXPECT_EQ(Field(series, &GraphDSeriesRSI::RSIValue), expected);   // recalculated at once
    }
    // Marked, unknown key: 0. Levels are only stored.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("Nonsense"), DovraData(1), "$LabelRSI"), 0), 0);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(80.0), "$LabelRSI"), 0), 1);
    EXPECT_EQ(label->OBought(), 80.0);
    // Without the marker the edit is not the label's own.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(90.0), nullptr), 0), 0);
    EXPECT_EQ(label->OBought(), 80.0);
}

TEST_F(RSIPane, LevelsAnsweredAsIntsAndDoubles)
{
    EXPECT_EQ(series->GetParam_i(QStringLiteral("RSIperiods")), 14);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("obought")), 70);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("OSold")), 30);
    // The level itself, with or without a "Signal" label in the pane.
    EXPECT_EQ(series->GetParam_d(QStringLiteral("OBought")), 70.0);
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    EXPECT_EQ(series->GetParam_d(QStringLiteral("OBought")), 70.0);
    EXPECT_EQ(series->GetParam_d(QStringLiteral("OSold")), 30.0);
    EXPECT_EQ(series->GetParam_d(QStringLiteral("PeriodSignal")), 15.0);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("PeriodSignal")), 15);
}

TEST_F(RSIPane, StochasticKeepsTheEditedLevels)
{
    GraphDSeriesRSI* stoch = Make(QStringLiteral("StochRSI"), CalcTypeRSI_StochRSI);
    auto* label = dynamic_cast<GraphLabelRSI*>(form->SelectLabel(QStringLiteral("StochRSI")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->OBought(), 0.8);
    EXPECT_EQ(label->OSold(), 0.2);
    EXPECT_EQ(label->MediumLevel(), 0.5);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("OBought"), DovraData(0.9), "$LabelStochRSI"), 0), 1);
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("OSold"), DovraData(0.15), "$LabelStochRSI"), 0), 1);
    stoch->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(label->OBought(), 0.9);
    EXPECT_EQ(label->OSold(), 0.15);
    EXPECT_EQ(stoch->GetParam_d(QStringLiteral("OBought")), 0.9);
    EXPECT_EQ(stoch->GetParam_i(QStringLiteral("StochRSIperiods")), 14);
    EXPECT_EQ(stoch->GetDSeriesType(), QStringLiteral("StochRSI"));
    EXPECT_EQ(stoch->ValueYmax(5), 1.0);
    // No signal line and no calc values under the stochastic calculation.
    stoch->SetConfig_i(QStringLiteral("Signaline"), 1);
    stoch->RecalcDSet(GRM_DSet, 1);
    for (double v : Field(stoch, &GraphDSeriesRSI::SignalValue))
        EXPECT_EQ(v, kCalcNone);
    for (double v : Field(stoch, &GraphDSeriesRSI::CalcValue))
        EXPECT_EQ(v, kCalcNone);
    const std::vector<double> closes = Closes();
    std::vector<double> stage(closes.size()), expected(closes.size());
    Calc_RSIStochStage(closes.data(), closes.size(), 14, stage.data());
    Calc_WindowStochastic(stage.data(), stage.size(), 14, 0.001, expected.data());
    EXPECT_EQ(Field(stoch, &GraphDSeriesRSI::StochRSIValue), expected);
    EXPECT_EQ(stoch->MapDate2value(kMon + 29, QString()), stage.back());
}

TEST_F(RSIPane, SignalLineCommandMakesShowsAndHidesTheSharedLabel)
{
    VantroCmdUI ui(ID_SignalLine);
    series->OnUpdateDSeriesContextRange(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetCheck(), 0);

    series->OnDSeriesContextRange(ID_SignalLine);
    GraphLabelSignal* label = SignalLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsObjectEoD());
    EXPECT_EQ(label->LabelPriority(), 20085);
    EXPECT_EQ(label->SignalType(), 2);
    EXPECT_EQ(label->Periods(), 15);
    EXPECT_TRUE(series->GetRecalcMask() & GRM_DSet);
    VantroCmdUI checked(ID_SignalLine);
    series->OnUpdateDSeriesContextRange(checked);
    EXPECT_EQ(checked.GetCheck(), 1);

    series->RecalcDSet(GRM_DSet, 1);
    const std::vector<double> rsi = Field(series, &GraphDSeriesRSI::RSIValue);
    std::vector<double> ema(rsi.size());
    Calc_EMA(rsi.data(), rsi.size(), 15, CalcSkip::NoValue, ema.data());
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::SignalValue), ema);
    // The signal base answers the signal value; the RSI series its close.
    EXPECT_EQ(series->GraphDSeriesSignal::GetLastValue(QStringLiteral("S")), ema.back());
    EXPECT_EQ(series->GetLastValue(QStringLiteral("S")), 0.0);
    EXPECT_EQ(series->GetLastValue(QString()), Closes().back());
    EXPECT_EQ(series->GetValue_d(QStringLiteral("CalcDiff"), 5, 0), kCalcNone);   // no cursor item yet

    // A second RSI series in the pane shares both labels.
    GraphDSeriesRSI* second = Make(QStringLiteral("RSI2"), CalcTypeRSI_RSI);
    EXPECT_EQ(second->SetConfig_i(QStringLiteral("Signaline"), 1), 1);
    EXPECT_EQ(SignalLabel(), label);
    EXPECT_EQ(RSILabel()->GetOwnerSeries(), series);

    series->OnDSeriesContextRange(ID_SignalLine);
    EXPECT_FALSE(SignalLabel()->IsObjectEoD());
    EXPECT_EQ(series->Signaline(), 0);
    // Switched off, the line has no values left to answer.
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::SignalValue), std::vector<double>(rsi.size(), kCalcNone));
    EXPECT_EQ(series->GetValue_d(QStringLiteral("CalcSignal"), 5, 0), kCalcNone);
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::CalcValue), rsi);   // the calc values stay
}

TEST_F(RSIPane, AStoredSignalLineBringsItsLabelWhenTheSeriesJoins)
{
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    ASSERT_NE(SignalLabel(), nullptr);
    // A calculation only looks the label up: without it the line has no values.
    form->DropLabel(QStringLiteral("Signal"));
    series->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(SignalLabel(), nullptr);
    for (double v : Field(series, &GraphDSeriesRSI::SignalValue))
        EXPECT_EQ(v, kCalcNone);

    // The same stored settings joining again (as a restored chart does), neither fed nor
    // calculated: the line is on, so its label comes with the join, shown.
    form->RemoveDSeries(QStringLiteral("RSI"));
    form->DropLabel(QStringLiteral("Signal"));
    series = new GraphDSeriesRSI(QStringLiteral("RSI"), CalcTypeRSI_RSI, DrawStyleRSI_RSI);
    made.push_back(series);
    series->CreateGridProps(form, trees.front());
    form->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("RSI"));
    ASSERT_EQ(series->GetCount_(), 0);
    EXPECT_EQ(series->Signaline(), 1);
    GraphLabelSignal* label = SignalLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsObjectEoD());
}

TEST_F(RSIPane, SignalKindCommandsAndConfiguration)
{
    // Without the label and with the line off there is nothing to switch.
    EXPECT_EQ(series->SetConfig_i(QStringLiteral("SignalineSMA"), 1), INT_MIN);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("PeriodSignal")), 0);
    EXPECT_EQ(series->SetConfig_i(QStringLiteral("signaline"), 5), 1);
    GraphLabelSignal* label = SignalLabel();
    ASSERT_NE(label, nullptr);

    EXPECT_EQ(series->SetConfig_i(QStringLiteral("SignalineSMA"), 1), 1);
    EXPECT_EQ(label->SignalType(), 1);
    series->RecalcDSet(GRM_DSet, 1);
    const std::vector<double> rsi = Field(series, &GraphDSeriesRSI::RSIValue);
    std::vector<double> sma(rsi.size());
    Calc_SMA(rsi.data(), rsi.size(), 15, CalcSkip::NoValue, sma.data());
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::SignalValue), sma);

    struct Row
    {
        unsigned id;
        int type;
    };
    for (const Row& r : {Row{ID_SignalineEMA, 2}, Row{ID_SignalineSMA, 1}}) {
        series->RecalcLayout(0);
        label->OnLabelContextRange(r.id);
        EXPECT_EQ(label->SignalType(), r.type);
        EXPECT_EQ(series->GetRecalcMask() & 0xD2u, 0xD2u);
        VantroCmdUI ema(ID_SignalineEMA), sma(ID_SignalineSMA), other(ID_ObjectCopy);
        label->OnUpdateLabelContextRange(ema);
        label->OnUpdateLabelContextRange(sma);
        label->OnUpdateLabelContextRange(other);
        EXPECT_TRUE(ema.IsRadio());
        EXPECT_EQ(ema.GetCheck(), r.type == 2 ? 1 : 0);
        EXPECT_EQ(sma.GetCheck(), r.type == 1 ? 1 : 0);
        EXPECT_TRUE(ema.IsEnabled());
        EXPECT_FALSE(other.IsEnabled());
    }
}

TEST_F(RSIPane, SignalPeriodsZeroCountsAsOne)
{
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    GraphLabelSignal* label = SignalLabel();
    *label->Setting("Periods") = 0u;   // as a stored tree may hold it
    EXPECT_EQ(label->Periods(), 1);
    series->RecalcDSet(GRM_DSet, 1);
    const std::vector<double> rsi = Field(series, &GraphDSeriesRSI::RSIValue);
    std::vector<double> ema(rsi.size());
    Calc_EMA(rsi.data(), rsi.size(), 1, CalcSkip::NoValue, ema.data());
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::SignalValue), ema);
    for (size_t i = 0; i < rsi.size(); ++i)
        EXPECT_EQ(ema[i], rsi[i]);   // EMA of one value is the value
    // A "Periods" edit recalculates the owner.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("Periods"), DovraData(3u), "$LabelSignal"), 0), 1);
    Calc_EMA(rsi.data(), rsi.size(), 3, CalcSkip::NoValue, ema.data());
    EXPECT_EQ(Field(series, &GraphDSeriesRSI::SignalValue), ema);
    // The kind has no row: an edit is not taken.
    EXPECT_EQ(label->UpdateGridProps(Edit(QStringLiteral("SignalType"), DovraData(1), "$LabelSignal"), 0), 0);
    EXPECT_EQ(label->SignalType(), 2);
}

TEST_F(RSIPane, LegendPiecesWithTheirColours)
{
    GraphLabelRSI* rsi = RSILabel();
    rsi->SetLegendValue(0, 63.456);
    auto pieces = rsi->LegendPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("RSI  (14)"));
    EXPECT_EQ(pieces[1].text, QStringLiteral(" 63.46"));
    EXPECT_EQ(pieces[1].colour, 0x000000u);

    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    GraphLabelSignal* signal = SignalLabel();
    signal->SetLegendValue(0, 12.345);
    pieces = signal->LegendPieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("Signaline (EMA,15)"));
    EXPECT_EQ(pieces[1].text, QStringLiteral("12.35"));
    EXPECT_EQ(pieces[1].colour, 0x0000FFu);

    // Lock bits 0x280 of the owner: the double dagger after the name.
    series->SetEALocks(EALock_Opened | EALock_Enabled, 0);
    EXPECT_EQ(rsi->LegendPieces()[0].text, QStringLiteral("RSI\u2021 (14)"));

    // ClearState leaves both legend values without a value.
    rsi->SetLegendValue(1, 0.5);
    rsi->ClearState();
    EXPECT_EQ(rsi->LegendValue(0), kCalcNone);
    EXPECT_EQ(rsi->LegendValue(1), kCalcNone);

    // A kind other than 1 or 2 draws no entry.
    *signal->Setting("SignalType") = 3;
    QImage image(200, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    signal->DoDraw(g);
    g.end();
    EXPECT_TRUE(signal->GetLegendText().isEmpty());
    EXPECT_EQ(image.pixel(5, 5), QColor(Qt::white).rgb());
}

TEST_F(RSIPane, PasteTakesEitherNamePeriodsOnlyWithPeriods)
{
    GraphLabelRSI* label = RSILabel();
    auto pasted = [](const QString& name) {
        DovraField item(QStringLiteral("GraphLabel"), DovraData(name));
        item.DeclareItem(QStringLiteral("PeriodsRSI"), DovraData(21));
        item.DeclareItem(QStringLiteral("OBought"), DovraData(85.0));
        item.DeclareItem(QStringLiteral("PenRSI"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x00FF00)));
        item.DeclareItem(QStringLiteral("PenMedium"), DovraData(7));   // wrong type: refused
        return item;
    };
    DovraField fromStoch = pasted(QStringLiteral("StochRSI"));
    label->PasteGridProps(fromStoch, 0);
    EXPECT_EQ(label->Pen("PenRSI").lopnColor, 0x00FF00u);
    EXPECT_EQ(label->Periods(), 14);
    EXPECT_EQ(label->OBought(), 70.0);
    EXPECT_EQ(label->Pen("PenMedium").lopnColor, 0x828282u);
    DovraField withPeriods = pasted(QStringLiteral("RSI"));
    label->PasteGridProps(withPeriods, 1);
    EXPECT_EQ(label->Periods(), 21);
    EXPECT_EQ(label->OBought(), 85.0);
    // Another label's settings are not taken.
    DovraField other = pasted(QStringLiteral("Signal"));
    other.SelectItem(QStringLiteral("PenRSI")).r_data() = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x123456));
    label->PasteGridProps(other, 1);
    EXPECT_EQ(label->Pen("PenRSI").lopnColor, 0x00FF00u);

    // The "Signal" label pastes its pen and brushes, never its kind or periods.
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    GraphLabelSignal* signal = SignalLabel();
    DovraField item(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Signal")));
    item.DeclareItem(QStringLiteral("SignalType"), DovraData(1));
    item.DeclareItem(QStringLiteral("Periods"), DovraData(30u));
    item.DeclareItem(QStringLiteral("BrushLong"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0xABCDEF, 3, 40, 0)));
    signal->PasteGridProps(item, 1);
    EXPECT_EQ(signal->SignalType(), 2);
    EXPECT_EQ(signal->Periods(), 15);
    EXPECT_EQ(signal->Brush("BrushLong").lbColor, 0xABCDEFu);
}

TEST_F(RSIPane, LabelMenusCarryTheirCommands)
{
    auto ids = [](QMenu* menu) {
        std::vector<unsigned> out;
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
        return out;
    };
    QPoint at;
    QMenu* rsi = RSILabel()->DoContextMenu(nullptr, at);
    ASSERT_NE(rsi, nullptr);
    EXPECT_EQ(ids(rsi), (std::vector<unsigned>{ID_SignalLine, 0, ID_ObjectCopy, ID_ObjectPaste, 0, ID_RSIProperties}));
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    QMenu* signal = SignalLabel()->DoContextMenu(nullptr, at);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(ids(signal), (std::vector<unsigned>{ID_SignalLine, 0, ID_SignalineSMA, ID_SignalineEMA, 0, ID_ObjectCopy,
                                                  ID_ObjectPaste, 0, ID_LabelProperties}));
    GraphDSeriesRSI* stoch = Make(QStringLiteral("StochRSI"), CalcTypeRSI_StochRSI);
    (void)stoch;
    QMenu* stochMenu = form->SelectLabel(QStringLiteral("StochRSI"))->DoContextMenu(nullptr, at);
    ASSERT_NE(stochMenu, nullptr);
    EXPECT_EQ(ids(stochMenu), (std::vector<unsigned>{ID_ObjectCopy, ID_ObjectPaste, 0, ID_StochRSIProperties}));
}

TEST_F(RSIPane, DrawsTheLineLevelsAndSignal)
{
    series->SetConfig_i(QStringLiteral("Signaline"), 1);
    series->RecalcDSet(GRM_DSet, 1);
    // Without a view range on the period axis the line is not drawn.
    QImage blank(400, 300, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    QPainter b(&blank);
    series->DoDraw(b);
    b.end();
    EXPECT_EQ(RSILabel()->LegendValue(0), kCalcNone);
    x->SetViewLimitMin(kMon);
    x->SetViewLimitMax(kMon + 35);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    series->DoDraw(g);
    g.end();
    // The legend values are those of the newest item drawn.
    const RSIItem* last = series->UnitItems<RSIItem>(5).back();
    EXPECT_EQ(RSILabel()->LegendValue(0), series->RSIValue(last));
    EXPECT_EQ(SignalLabel()->LegendValue(0), series->SignalValue(last));
    EXPECT_GT(last->clientX, 0);
    // The overbought line (grey, anti-aliased) at Y(70) = 250 - 140, across the view:
    // grey pixels on most of its row pair, none left of the view's start.
    auto greyIn = [&](int x0, int x1) {
        int n = 0;
        for (int px = x0; px < x1; ++px)
            for (int py = 109; py <= 110; ++py) {
                const QColor c(image.pixel(px, py));
                n += c.red() == c.green() && c.green() == c.blue() && c.red() < 250 ? 1 : 0;
            }
        return n;
    };
    EXPECT_GT(greyIn(20, 350), 330);
    EXPECT_EQ(greyIn(0, 9), 0);
}

}   // namespace DSeriesRSITest
