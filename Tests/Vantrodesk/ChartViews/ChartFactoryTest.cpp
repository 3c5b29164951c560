// The chart factory: keyword table, naming rules, legacy renames, control ids,
// where the extra settings apply, the hidden result series and unregistered
// keywords. Charts are test-registered pane charts with a recording series.
#include "ChartFactory.h"
#include "ChartKinds.h"
#include "ChartPaneCtrl.h"

#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartShadesCtrl.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphAxis.h"

#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A series that records, at every style and calculation-type change, whether
// its properties were bound and whether it was attached already.
class RecordingSeries : public GraphDSeriesOHLCv
{
public:
    // Style 3 goes straight to the base constructor. While that runs the overrides below are not
    // yet in force, so the log only shows changes made after construction.
    RecordingSeries(const QString& tag, QStringList& log) : GraphDSeriesOHLCv(tag, DrawStyleOHLCv_e(3)), m_log(log) {}
    int SetDrawStyle(int style) override
    {
        // Logged before the base class acts, so the line shows the state the factory had reached
        // when it made the call, for example "style 2 props detached".
        m_log << QStringLiteral("style %1 %2").arg(style).arg(state());
        return GraphDSeriesOHLCv::SetDrawStyle(style);
    }
    int SetCalcType(int type) override
    {
        m_log << QStringLiteral("calc %1 %2").arg(type).arg(state());
        return GraphDSeriesOHLCv::SetCalcType(type);
    }

private:
    QString state()
    {
        // Reads as two words: "props" once r_Props() holds a field, "attached" once the series is
        // mapped to an x axis. Together they place a call in the factory's sequence of create,
        // bind settings, attach.
        return QStringLiteral("%1 %2").arg(QLatin1String(r_Props() ? "props" : "noprops"), QLatin1String(GetMapAxisX() ? "attached" : "detached"));
    }
    // Refers to the fixture's list, so a series must not outlive the fixture. TearDown releases
    // the charts of Make before the list is destroyed.
    QStringList& m_log;
};

struct ChartFactoryTest : ::testing::Test {
    void SetUp() override
    {
        // Only these six kinds get a builder. RSI is left out on purpose: it has a row in the
        // table but nothing registered, which the test of unregistered keywords relies on.
        for (const char* k : {"OHLCv", "Volume", "WmR", "StochRSI", "Aroon", "Markups"})
            Register(QString::fromLatin1(k));
        // The context's field and the fixture's stand for the same node: what the factory declares
        // or renames through ctx is what the tests then look up in chartNode.
        ctx.chartNode = chartNode;
        // Passed by address because the factory advances the counter; it carries on from one Make
        // to the next within a test.
        ctx.nextId = &nextId;
        // An output: the factory stores the price chart in this pointer when it builds one, and
        // other kinds have no test here that expects it to change.
        ctx.priceChart = &price;
        ctx.periodUnits = 4;
    }
    void TearDown() override
    {
        // The registry is global and outlives a test, so the whole table is cleared, not just the
        // six keywords of SetUp. Some tests also call ChartViews_RegisterKinds, and the hooks
        // registered here capture this fixture.
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            ChartFactory_Unregister(QString::fromLatin1(k.keyword));
        for (ChartCtrl* c : made)
            c->Release();
    }
    void Register(const QString& keyword)
    {
        ChartKindHooks hooks;
        // The keyword is captured by value since the hook runs long after Register has returned. A
        // kind without a series tag, such as Markups, names its value axis by the keyword instead.
        hooks.construct = [this, keyword](const QString& name) -> ChartCtrl* {
            const ChartKindInfo* kind = ChartFactory_FindKind(keyword);
            return new ChartPaneCtrl(name, QString::fromLatin1(kind->seriesTag ? kind->seriesTag : kind->keyword));
        };
        // The hook drops its two int arguments, so the style and calculation type in the log can
        // only come from later calls on the series, not from its construction.
        hooks.series = [this](const QString& tag, int, int) -> GraphDSeries* { return new RecordingSeries(tag, log); };
        hooks.resultSeries = [] { return new GraphDSeriesOHLCv(QStringLiteral("CTA"), DrawStyleOHLCv_e(1)); };
        ChartFactory_Register(keyword, hooks);
    }
    ChartCtrl* Make(const QString& keyword, const QString& text)
    {
        // Goes through the real factory with the shared context. Only a chart that was built is
        // kept for release in TearDown; a null result is handed back for the test to check.
        ChartCtrl* c = ChartFactory_CreateChartCtrl(ctx, keyword, text);
        if (c)
            made.push_back(c);
        return c;
    }

    DovraField chartNode{QStringLiteral("Chart")};
    unsigned nextId = 20002;
    ChartCtrl* price = nullptr;
    ChartFactoryContext ctx;
    QStringList log;
    std::vector<ChartCtrl*> made;
};

} // namespace

TEST_F(ChartFactoryTest, OhlcInAnyCaseBuildsThePriceChartAndRenamesTheLegacyItem)
{
    chartNode.DeclareItem(QStringLiteral("OHLC"), DovraData(QStringLiteral("OHLC")));
    ChartCtrl* c = Make(QStringLiteral("ohlc"), QStringLiteral("OHLC"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetUniqueTag(), QStringLiteral("OHLCv"));
    EXPECT_EQ(c->GetChartType(), QStringLiteral("OHLCv"));
    EXPECT_EQ(price, c);
    // A key of 0 matches the table, where a row with no add command has an addId of 0.
    EXPECT_EQ(c->GetKey(), 0u);   // the price chart answers no add command
    EXPECT_FALSE(chartNode.Exists(QStringLiteral("OHLC")));
    // Still one child: the legacy item was renamed in place, name and value both, rather than left
    // beside a new one.
    EXPECT_EQ(chartNode.GetCount(), 1);
    EXPECT_EQ(chartNode.Child(0).GetName(), QStringLiteral("OHLCv"));
    EXPECT_EQ(chartNode.Child(0).r_data().c_wstr(), QStringLiteral("OHLCv"));
}

TEST_F(ChartFactoryTest, WilliamsBecomesWmRAndWmRKeepsItsOwnName)
{
    chartNode.DeclareItem(QStringLiteral("Williams"), DovraData(QStringLiteral("Williams")));
    ChartCtrl* a = Make(QStringLiteral("Williams"), QStringLiteral("Williams"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetUniqueTag(), QStringLiteral("WmR"));
    EXPECT_TRUE(chartNode.Exists(QStringLiteral("WmR")));
    EXPECT_EQ(chartNode.GetCount(), 1);
    // The text asks for "WmR-01" but the chart is still called "WmR": this kind ignores a numbered
    // name, unlike RSI, which keeps "RSI-01".
    ChartCtrl* b = Make(QStringLiteral("WmR"), QStringLiteral("WmR-01"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetUniqueTag(), QStringLiteral("WmR"));
    EXPECT_EQ(b->GetKey(), 32958u);
}

TEST_F(ChartFactoryTest, ControlIdsCountUpAndTheUnitIsSet)
{
    Make(QStringLiteral("OHLCv"), QStringLiteral("OHLCv"));
    ChartCtrl* v = Make(QStringLiteral("Volume"), QStringLiteral("Volume"));
    // Each chart takes one id from the counter, so two charts move it from 20002 to 20004.
    EXPECT_EQ(nextId, 20004u);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKey(), 32956u);
    EXPECT_EQ(v->GetPUnits(), 4);
    EXPECT_EQ(chartNode.SelectItem(QStringLiteral("Volume")).r_data().c_wstr(), QStringLiteral("Volume"));
}

TEST_F(ChartFactoryTest, ThePriceChartIsTheRealChartWindowOfTheView)
{
    // The fixture's pane builder for OHLCv has to go first, so that ChartViews_RegisterKinds can
    // put the real window's builder in its place.
    ChartFactory_Unregister(QStringLiteral("OHLCv"));
    ChartViews_RegisterKinds();
    QWidget view;   // owns the chart window, as the view's window does
    ctx.parent = &view;
    chartNode.DeclareItem(QStringLiteral("OHLC"), DovraData(QStringLiteral("OHLC")));
    // Calls the factory directly instead of Make. The window is a child of view and is deleted
    // with it at the end of the test, so a pointer kept in the list for TearDown would be left
    // dangling.
    ChartCtrl* c = ChartFactory_CreateChartCtrl(ctx, QStringLiteral("ohlc"), QStringLiteral("OHLC"));
    ASSERT_NE(dynamic_cast<ChartOHLCCtrl*>(c), nullptr);
    EXPECT_EQ(price, c);
    EXPECT_EQ(c->GetUniqueTag(), QStringLiteral("OHLCv"));
    // A child window of the view with the next control id.
    ASSERT_NE(c->GetChartWindow(), nullptr);
    EXPECT_EQ(c->GetChartWindow()->parentWidget(), &view);
    EXPECT_EQ(c->GetCtrlID(), 20002u);
    EXPECT_EQ(nextId, 20003u);
    EXPECT_EQ(c->GetPUnits(), 4);
    // Its settings went under the chart node before the window was made: the
    // stored item, valued with the type, carries the chart's overlay switches.
    ASSERT_EQ(chartNode.GetCount(), 1);
    const DovraField item = chartNode.Child(0);
    EXPECT_EQ(item.GetName(), QStringLiteral("OHLCv"));
    EXPECT_EQ(item.r_data().c_wstr(), QStringLiteral("OHLCv"));
    EXPECT_TRUE(item.Exists(QStringLiteral("DSeriesMgrSMA")));
    // The candles series on "Period" and "Price", the result series hidden, the
    // shades named after the chart.
    GraphForm* form = c->GetGraphForm();
    ASSERT_NE(form, nullptr);
    GraphDSeries* bars = form->SelectDSeries(QStringLiteral("Price"));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->GetDrawStyle(), 3);
    ASSERT_NE(bars->GetMapAxisX(), nullptr);
    ASSERT_NE(bars->GetMapAxisY(), nullptr);
    EXPECT_EQ(bars->GetMapAxisX()->GetTag(), QStringLiteral("Period"));
    EXPECT_EQ(bars->GetMapAxisY()->GetTag(), QStringLiteral("Price"));
    GraphDSeries* cta = form->SelectDSeries(QStringLiteral("CTA"));
    ASSERT_NE(cta, nullptr);
    // IsObjectEoD() returning 0 is how a hidden object shows; the series is found in the form all
    // the same.
    EXPECT_EQ(cta->IsObjectEoD(), 0);
    EXPECT_NE(form->SelectShades(QStringLiteral("OHLCv")), nullptr);
}

TEST_F(ChartFactoryTest, ResultSeriesIsAttachedHiddenExceptOnMarkups)
{
    ChartCtrl* v = Make(QStringLiteral("Volume"), QStringLiteral("Volume"));
    ASSERT_NE(v, nullptr);
    GraphDSeries* cta = v->GetGraphForm()->SelectDSeries(QStringLiteral("CTA"));
    ASSERT_NE(cta, nullptr);
    EXPECT_EQ(cta->IsObjectEoD(), 0);
    GraphDSeries* main = v->GetGraphForm()->SelectDSeries(QStringLiteral("Volume"));
    ASSERT_NE(main, nullptr);
    // The counterpart of the check above: the chart's own series stays visible, so hiding touches
    // the result series alone.
    EXPECT_NE(main->IsObjectEoD(), 0);

    ChartCtrl* m = Make(QStringLiteral("Markups"), QStringLiteral("Markups"));
    ASSERT_NE(m, nullptr);
    // EnumDSeries gives the position to start a walk from, and 0 means there is nothing to walk.
    // Markups therefore lacks the hidden result series too, not just a main one.
    int pos = m->GetGraphForm()->EnumDSeries();
    EXPECT_EQ(pos, 0);   // no series at all
    EXPECT_EQ(m->GetKey(), 32964u);
}

TEST_F(ChartFactoryTest, ExtraSettingsApplyWhereTheTableSays)
{
    Make(QStringLiteral("StochRSI"), QStringLiteral("StochRSI"));
    // The order matters as much as the values: the calculation type is set before the settings are
    // bound, the style after binding but before the series is attached to its axes.
    EXPECT_EQ(log, (QStringList{QStringLiteral("calc 2 noprops detached"), QStringLiteral("style 2 props detached")}));
    log.clear();
    Make(QStringLiteral("Aroon"), QStringLiteral("Aroon"));
    // Aroon gets its style only once the series is attached, so a factory change that merges this
    // step with the StochRSI one fails here.
    EXPECT_EQ(log, (QStringList{QStringLiteral("style 6 props attached")}));
    log.clear();
    Make(QStringLiteral("Volume"), QStringLiteral("Volume"));
    // Volume has no extra settings in its row, so the factory must not call either setter, not
    // even with a default value.
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ChartFactoryTest, TheShadesChartIsTheRealShadesWindow)
{
    ChartViews_RegisterKinds();
    QWidget view;   // owns the chart window, as the view's window does
    ctx.parent = &view;
    // Built without Make for the same reason as the real price chart: view owns the window and
    // deletes it.
    ChartCtrl* c = ChartFactory_CreateChartCtrl(ctx, QStringLiteral("Shades"), QStringLiteral("Shades"));
    auto* shades = dynamic_cast<ChartShadesCtrl*>(c);
    ASSERT_NE(shades, nullptr);
    EXPECT_EQ(c->GetKey(), 32961u);
    EXPECT_EQ(chartNode.SelectItem(QStringLiteral("Shades")).r_data().c_wstr(), QStringLiteral("Shades"));
    EXPECT_TRUE(chartNode.SelectItem(QStringLiteral("Shades")).Exists(QStringLiteral("ShadeItems")));
    ASSERT_NE(c->GetGraphForm(), nullptr);
    EXPECT_TRUE(c->GetGraphForm()->SelectShades(QStringLiteral("Private"))->IsShowAll());
    EXPECT_EQ(c->GetGraphForm()->SelectDSeries(QStringLiteral("Shades")), nullptr);   // no series
}

TEST_F(ChartFactoryTest, UnregisteredOrUnknownKeywordsBuildNothingAndLeaveTheNode)
{
    // A child that looks loadable, with a numbered name and a known type as its value, to show
    // that a failed build neither renames nor removes it.
    chartNode.DeclareItem(QStringLiteral("RSI-01"), DovraData(QStringLiteral("RSI")));
    const QString before = chartNode.PrintText();
    // Two different failures: RSI is a known kind with no builder registered, while Bollinger has
    // no row at all. Both give null.
    EXPECT_EQ(Make(QStringLiteral("RSI"), QStringLiteral("RSI-01")), nullptr);
    EXPECT_EQ(Make(QStringLiteral("Bollinger"), QStringLiteral("x")), nullptr);
    EXPECT_EQ(chartNode.PrintText(), before);
    // The counter has not moved, so a failed build uses up no control id.
    EXPECT_EQ(nextId, 20002u);
    EXPECT_FALSE(ChartFactory_IsRegistered(QStringLiteral("RSI")));
    // The legacy name, in another case, leads to the registered WmR entry.
    EXPECT_TRUE(ChartFactory_IsRegistered(QStringLiteral("williams")));
    EXPECT_FALSE(ChartFactory_Register(QStringLiteral("Bollinger"), ChartKindHooks{}));
}

TEST(ChartFactory, ChildNamesSelectTheKeywordOrTakeItFromTheValue)
{
    // The first two fields are the child's name and value, the last two the keyword and chart name
    // expected from them.
    struct Row {
        const char* name;
        const char* value;
        const char* keyword;
        const char* chartName;
    } rows[] = {
        {"OHLCv", "OHLCv", "OHLCv", "OHLCv"},
        {"WILLIAMS", "WmR", "WILLIAMS", "WmR"},
        {"RSI-01", "RSI", "RSI", "RSI-01"},   // a name from the add command
        {"Notes", "text", "", ""},
        {"MACD", "", "MACD", ""},
    };
    for (const Row& r : rows) {
        DovraField child(QString::fromLatin1(r.name), DovraData(QString::fromLatin1(r.value)));
        // If the child's name is a keyword, the name gives the keyword and the value the chart
        // name: "WILLIAMS" valued "WmR" gives those two as they stand. Otherwise the value is
        // tried as the keyword and the name becomes the chart name, as with "RSI-01" valued "RSI".
        // When neither matches, both results are empty.
        const ChartChildKind k = ChartFactory_ChildKind(child);
        EXPECT_EQ(k.keyword, QString::fromLatin1(r.keyword)) << r.name;
        EXPECT_EQ(k.name, QString::fromLatin1(r.chartName)) << r.name;
    }
}

TEST(ChartFactory, OnlyTheFirstPriceChildIsKept)
{
    DovraField node(QStringLiteral("Chart"));
    for (const char* n : {"Volume", "OHLCv", "MACD", "OHLC", "ohlcv"})
        node.DeclareItem(QString::fromLatin1(n)).r_Desc().PushBack(QStringLiteral("x"));
    // DeclareItem ignores case: the last one names the existing "OHLCv"; add it plainly.
    node.r_Desc().PushBack(QStringLiteral("OHLCV"));
    // The node now holds five children: Volume, OHLCv, MACD, OHLC and OHLCV. The last two are also
    // price charts, by legacy name and by case, so two are removed and the first one stays in its
    // place.
    EXPECT_EQ(ChartFactory_KeepOnePriceChart(node), 2);
    QStringList names;
    for (int i = 0; i < node.GetCount(); ++i)
        names << node.Child(i).GetName();
    EXPECT_EQ(names, (QStringList{"Volume", "OHLCv", "MACD"}));
}

TEST(ChartFactory, TheTableHoldsEveryAddCommandOnce)
{
    QSet<unsigned> ids;
    for (const ChartKindInfo& k : ChartFactory_Kinds()) {
        // Rows with an addId of 0 have no add command and would otherwise clash with each other in
        // the set.
        if (!k.addId)
            continue;
        EXPECT_FALSE(ids.contains(k.addId)) << k.keyword;
        ids.insert(k.addId);
        // Compares addresses, so the lookup must return the row of the table itself and not a
        // copy. The loop variable has to stay a reference for this to work.
        EXPECT_EQ(ChartFactory_KindOfAddId(k.addId), &k);
        EXPECT_GE(k.addId, 32940u);
        EXPECT_LE(k.addId, 32973u);
    }
    // The range 32940 to 32973 has exactly 34 values. With 34 distinct ids inside it, the commands
    // fill the range without a gap, so a new command means changing these bounds as well.
    EXPECT_EQ(ids.size(), 34);
    EXPECT_EQ(ChartFactory_FindKind(QStringLiteral("stddev"))->keyword, std::string("STDEV"));
}
