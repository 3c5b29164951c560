// The MACD and PPO series with their labels in a pane: the factory, the label's
// descriptor (defaults, periods used as at least 1, legend pieces, paste, menu), the
// smoothing settings, crossings and value answers. Values of every unit are checked
// against the independent reference (IndicatorReferenceTest); here the kernels'
// outputs are the yardstick only where the behaviour around them is under test.
#include "DSeriesTestSupport.h"

#include "Calc/EMADifference.h"
#include "DSeries/GraphDSeriesMACD.h"
#include "Labels/GraphLabelMACD.h"
#include "ObjectModel/GraphForm.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace DSeriesMACDTest {

using DSeriesTest::kMon;

// Builds a pane with 60 daily bars and already computed MACD values for each test, so a test
// starts from finished items and changes one thing. Settings live in the chart field tree, which
// is a member and therefore new for every test; edits made in one test cannot reach another.
class MACDPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("MACD"), &rect);
        // Unit 5 is the day. It has to agree with the u'D' bars appended below and with the
        // UnitItems(5) calls of the tests.
        form->SetPUnits(5);
        form->CreateGridProps(nullptr, chart);
        // A day is 5 pixels wide from x = 10, so the last bar (day 59) falls at 305, inside the
        // 400 wide pane. On the Y axis 0 sits at y = 150, mid-height, with 20 pixels per unit,
        // leaving room for values of both signs.
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 10, 5);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("MACD"), 0, 150, 20);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        series = GraphDSeriesMACD::Factory(form, chart, form, QStringLiteral("Period"), QStringLiteral("MACD"));
        series->SetMapAxisX(x);
        series->SetMapAxisY(y);
        series->SetPUnits(5);
        // Down, then up, then down again: crossings both ways.
        for (int i = 0; i < 60; ++i) {
            // Three straight legs: 50 down to 40.5 at bar 19, 40 up to 55.2 at bar 39, then 56
            // down to 42.7 at bar 59. The two turns are what make the line cross its signal.
            const double c = 50.0 + (i < 20 ? -0.5 * i : i < 40 ? -10.0 + 0.8 * (i - 20) : 6.0 - 0.7 * (i - 40));
            // The 0 is stored here as well as fed to the series, so index i means bar i in both
            // and the vector can go straight into the kernel.
            closes.push_back(i == 10 ? 0.0 : c);   // one bar without a price
            series->AppendOHLCvs(kMon + i, u'D', c, c, c, closes.back(), 100.0, 0, 0);
        }
        series->RecalcDSet(GRM_DSet, 1);
    }
    void TearDown() override
    {
        // Detach first: the form must still be alive while its series and axes are taken off it.
        form->DetachAll();
        form->Release();
    }
    GraphLabelIndicator* Label() { return series->SelectLabel(); }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    GraphDSeriesMACD* series = nullptr;
    std::vector<double> closes;
};

TEST_F(MACDPane, FactoryFindsTheSeriesOfThePane)
{
    EXPECT_EQ(form->SelectDSeries(QStringLiteral("MACD")), series);
    EXPECT_TRUE(series->IsOverlay());
    // A second call with the same arguments returns the existing series instead of adding another
    // to the pane.
    EXPECT_EQ(GraphDSeriesMACD::Factory(form, chart, form, QStringLiteral("Period"), QStringLiteral("MACD")), series);
    EXPECT_TRUE(chart.Exists(QStringLiteral("DSeriesMACD")));
    EXPECT_EQ(series->GetDSeriesType(), QStringLiteral("MACD"));
    EXPECT_EQ(series->GetSmoothing(), 1);
    EXPECT_EQ(series->GetSmoothingAlpha(), 0.5);
}

TEST_F(MACDPane, LabelDescriptorDefaultsAndLegend)
{
    GraphLabelIndicator* label = Label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetName(), QStringLiteral("MACD"));
    EXPECT_EQ(label->LabelPriority(), 2000);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("EMA1periods")), 12);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("ema2periods")), 26);
    EXPECT_EQ(series->GetParam_i(QStringLiteral("Signalperiods")), 9);
    // INT_MIN is the answer to a parameter name the series does not know.
    EXPECT_EQ(series->GetParam_i(QStringLiteral("Other")), INT_MIN);
    // Colours are COLORREFs, red in the lowest byte: 0x0000FF is red.
    EXPECT_EQ(label->Pen("LogPenSignal").lopnColor, 0x0000FFu);
    EXPECT_EQ(label->Brush("HistogramBrush").lbColor, 0x80FF80u);
    *label->Setting("HistogramColor") = 0x00FF00u;
    label->SetLegendValue(0, 1.23456);
    label->SetLegendValue(1, -0.5);
    // The third value is line minus signal, 1.23456 - (-0.5). Pieces are rounded to three
    // decimals, giving 1.235 and 1.735.
    label->SetLegendValue(2, 1.73456);
    const auto pieces = label->LegendPieces();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].text, QStringLiteral("MACD (12,26,9) 1.235,"));
    EXPECT_EQ(pieces[1].text, QStringLiteral("-0.500,"));
    // The signal's piece takes the signal pen's colour, the difference's piece the HistogramColor
    // set above, not the brush's 0x80FF80.
    EXPECT_EQ(pieces[1].colour, 0x0000FFu);
    EXPECT_EQ(pieces[2].text, QStringLiteral("1.735 "));
    EXPECT_EQ(pieces[2].colour, 0x00FF00u);
}

TEST_F(MACDPane, PeriodsBelowOneAreUsedAsOne)
{
    GraphLabelIndicator* label = Label();
    DovraField edit(QStringLiteral("EMAperiodLow"), DovraData(0));
    edit.r_Attr().DeclareItem(QStringLiteral("$LabelMACD"));
    EXPECT_EQ(label->UpdateGridProps(edit, 0), 1);
    EXPECT_EQ(label->Setting("EMAperiodLow")->c_int(), 0);   // stored as typed (no edit range)
    // The limit is applied when the period is read, so the stored 0 and the used 1 exist side by
    // side.
    EXPECT_EQ(series->GetParam_i(QStringLiteral("EMA1periods")), 1);
    std::vector<double> fast(closes.size());
    // Only the fast average is requested; the other outputs are passed as null.
    Calc_EMADifference(closes.data(), closes.size(), 1, 26, 9, false, {fast.data(), nullptr, nullptr, nullptr});
    size_t i = 0;
    // Pairs items with kernel outputs by position, which relies on one item per bar, the unpriced
    // bar 10 included. The test never calls RecalcDSet: the label edit alone must have refreshed
    // the series.
    for (const MACDItem* item : series->UnitItems<MACDItem>(5))
        EXPECT_EQ(series->Fast(item), fast[i++]);   // recalculated with 1: the close itself
    EXPECT_EQ(fast[5], closes[5]);
}

TEST_F(MACDPane, SmoothingEditsRecalculate)
{
    DovraField off(QStringLiteral("Smoothing"), DovraData(0u));
    EXPECT_EQ(series->UpdateGridProps(off, 0), 1);
    for (const MACDItem* item : series->UnitItems<MACDItem>(5))
        EXPECT_EQ(series->Smoothed(item), kCalcNone);
    // Smoothing has to be on again before alpha is tried, otherwise every smoothed value would
    // still be kCalcNone.
    EXPECT_EQ(series->SetSmoothing(1), 1);
    DovraField alpha(QStringLiteral("SmoothingAlpha"), DovraData(1.0));
    EXPECT_EQ(series->UpdateGridProps(alpha, 0), 1);
    // Alpha 1 leaves the line unchanged.
    for (const MACDItem* item : series->UnitItems<MACDItem>(5))
        EXPECT_EQ(series->Smoothed(item), series->Line(item));
}

TEST_F(MACDPane, CrossingsFillTheSignalListsAndAnswers)
{
    int buys = 0, sells = 0;
    for (const MACDItem* item : series->UnitItems<MACDItem>(5)) {
        buys += series->Crossing(item) > 0;
        sells += series->Crossing(item) < 0;
    }
    // Without at least one crossing each way, the size checks below could pass by comparing zeros.
    EXPECT_GT(buys, 0);
    EXPECT_GT(sells, 0);
    EXPECT_EQ(series->BuySignals().size(), size_t(buys));
    EXPECT_EQ(series->SellSignals().size(), size_t(sells));
    for (const STradeSignal& s : series->BuySignals()) {
        EXPECT_EQ(s.unit, 5);
        EXPECT_GT(s.x, kMon);
    }
    // The cursor's answers by name.
    series->QzPyw_FastForward(5);
    // The fast-forward puts the cursor on the newest day, so the answers by name are compared with
    // the last item.
    const MACDItem* last = series->UnitItems<MACDItem>(5).back();
    EXPECT_EQ(series->GetValue_d(QStringLiteral("macd"), 5, 0), series->Line(last));
    EXPECT_EQ(series->GetValue_d(QStringLiteral("MACDsignal"), 5, 0), series->Signal(last));
    EXPECT_EQ(series->GetValue_d(QStringLiteral("MACDiff"), 5, 0), series->Line(last) - series->Signal(last));
    EXPECT_EQ(series->GetValue_i(QStringLiteral("BoSage"), 5, 0), series->CrossingAge(last));
    EXPECT_EQ(series->GetLastValue(QString()), closes.back());
    // Day 59 is the last bar's date. "M" maps it to the line's value there, "D" gives the date
    // back.
    EXPECT_EQ(series->MapDate2value(kMon + 59, QStringLiteral("M")), series->Line(last));
    EXPECT_EQ(series->MapDate2value(kMon + 59, QStringLiteral("D")), kMon + 59);
    // The Y range holds 0 and every line value.
    EXPECT_LE(series->ValueYmin(5), 0.0);
    EXPECT_GE(series->ValueYmax(5), 0.0);
}

TEST_F(MACDPane, SignalCommandsOfTheLabelMenu)
{
    QPoint at;
    QMenu* menu = Label()->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    std::vector<unsigned> ids;
    for (QAction* a : menu->actions())
        ids.push_back(VantroAction_Id(a));
    // Compared as a sequence, so a command moved within the menu fails as well as a missing one.
    EXPECT_EQ(ids, (std::vector<unsigned>{ID_BuySignals, ID_SellSignals, 0, ID_ObjectCopy, ID_ObjectPaste, 0,
                                          ID_MACDProperties}));
    series->OnDSeriesContextRange(ID_BuySignals);
    VantroCmdUI ui(ID_BuySignals);
    series->OnUpdateDSeriesContextRange(ui);
    EXPECT_EQ(ui.GetCheck(), 1);
    EXPECT_EQ(series->GetBuySignals(), 1);
    // Switching the buy signals on leaves the sell signals off: the two are separate settings.
    EXPECT_EQ(series->GetSellSignals(), 0);
}

// Builds its own pane without axes or the fixture, since only values, settings and legend text are
// looked at.
TEST(PPOSeries, PercentOfTheSlowAverageWithItsOwnLabel)
{
    DovraField chart(QStringLiteral("Chart"));
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("PPO"), &rect);
    form->CreateGridProps(nullptr, chart);
    GraphDSeriesPPO* ppo = GraphDSeriesPPO::Factory(form, chart, form, QStringLiteral("Period"), QStringLiteral("PPO"));
    ASSERT_NE(ppo, nullptr);
    // Closes repeat 20 to 26 every seven bars. They stay well above 0, so the slow average is a
    // sound divisor, and 40 bars outlast the slow period of 26.
    for (int i = 0; i < 40; ++i)
        ppo->AppendOHLCvs(kMon + i, u'D', 0, 0, 0, 20.0 + (i % 7), 0, 0, 0);
    ppo->RecalcDSet(GRM_DSet, 1);
    EXPECT_TRUE(chart.Exists(QStringLiteral("DSeriesPPO")));
    auto* label = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QStringLiteral("PPO")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(ppo->GetParam_i(QStringLiteral("Signalperiods")), 9);
    EXPECT_NE(label->Setting("EMAperiodPPO"), nullptr);
    // No line while both averages weigh the closes alike (the first 12); then the percent.
    int counted = 0;
    for (const PPOItem* item : ppo->UnitItems<PPOItem>(5)) {
        // Counting starts at 1: bars 1 to 12 have no line and bar 13 is the first with a
        // percentage.
        if (++counted <= 12)
            EXPECT_EQ(ppo->Line(item), kCalcNone) << counted;
        else
            EXPECT_NEAR(ppo->Line(item), (ppo->Fast(item) - ppo->Slow(item)) / ppo->Slow(item) * 100.0, 1e-12);
    }
    // The legend prints the value set here, not one computed from the bars.
    label->SetLegendValue(0, 2.0);
    EXPECT_EQ(label->LegendPieces()[0].text, QStringLiteral("PPO (12,26,9) 2.000,"));
    form->DetachAll();
    form->Release();
}

}   // namespace DSeriesMACDTest
