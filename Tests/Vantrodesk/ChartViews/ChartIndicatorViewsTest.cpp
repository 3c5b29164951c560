// The indicator chart windows registered with the chart factory: every window kind of
// the factory's table has a builder, the factory builds the window with the series of
// its row (or the pane alone while the series waits), the hidden result series and the
// add command as the chart's key.
#include "ChartFactory.h"
#include "ChartIndicatorViews.h"

#include "Controls/ChartIndicatorCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct ChartIndicatorViewsTest : ::testing::Test {
    void SetUp() override
    {
        // Clears whatever earlier tests left in the global registry. Without this the count of
        // newly registered kinds in the first test would depend on the order the tests run in.
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            ChartFactory_Unregister(QString::fromLatin1(k.keyword));
        ctx.chartNode = chartNode;
        ctx.nextId = &nextId;
        ctx.parent = &parent;
        ctx.periodUnits = 5;
    }
    void TearDown() override
    {
        // The windows are children of the parent member. Releasing them here, before the fixture's
        // members are destroyed, keeps the parent from still holding them when it deletes its
        // children.
        for (ChartCtrl* c : made)
            c->Release();
        for (const ChartKindInfo& k : ChartFactory_Kinds())
            ChartFactory_Unregister(QString::fromLatin1(k.keyword));
    }
    ChartCtrl* Make(const QString& keyword, const QString& text)
    {
        // The context's nextId and chartNode carry over between calls, so charts made in one test
        // share a counter and a node.
        ChartCtrl* c = ChartFactory_CreateChartCtrl(ctx, keyword, text);
        if (c)
            made.push_back(c);
        return c;
    }

    QWidget parent;
    DovraField chartNode{QStringLiteral("Chart")};
    unsigned nextId = 20002;
    ChartFactoryContext ctx;
    std::vector<ChartCtrl*> made;
};

} // namespace

TEST_F(ChartIndicatorViewsTest, EveryWindowKindOfTheFactoryIsRegistered)
{
    // The return value counts the kinds newly registered by this call, not the size of the
    // registry, which is why the second call below gives 0.
    EXPECT_EQ(ChartViews_RegisterIndicatorCharts(), 33);
    int windows = 0;
    for (const ChartKindInfo& k : ChartFactory_Kinds()) {
        const QString key = QString::fromLatin1(k.keyword);
        const bool window = ChartIndicator_FindKind(key) != nullptr;
        windows += window;
        // Checked in both directions: a kind with an indicator window must be registered, and a
        // kind without one must not be registered by this function.
        EXPECT_EQ(ChartFactory_IsRegistered(key), window) << k.keyword;
        // Series and windows agree on which kinds hold none.
        if (window)
            EXPECT_EQ(k.seriesTag == nullptr, ChartIndicator_FindKind(key)->seriesClass == nullptr) << k.keyword;
    }
    EXPECT_EQ(windows, 33);
    // Registering again leaves what is there.
    EXPECT_EQ(ChartViews_RegisterIndicatorCharts(), 0);
}

TEST_F(ChartIndicatorViewsTest, FactoryBuildsTheWindowWithItsSeriesAndResultSeries)
{
    ChartViews_RegisterIndicatorCharts();
    // Keyword and text play different parts: "rsi" finds the RSI row in any case, while "RSI-01"
    // becomes the chart's tag and the name of its item. The item's value is the type, "RSI", so a
    // later load can tell the kind from it.
    ChartCtrl* c = Make(QStringLiteral("rsi"), QStringLiteral("RSI-01"));
    ASSERT_NE(c, nullptr);
    auto* rsi = dynamic_cast<ChartIndicatorCtrl*>(c);
    ASSERT_NE(rsi, nullptr);
    EXPECT_EQ(rsi->Keyword(), QStringLiteral("RSI"));
    EXPECT_EQ(rsi->GetUniqueTag(), QStringLiteral("RSI-01"));
    EXPECT_EQ(rsi->GetKey(), 32953u);
    EXPECT_EQ(rsi->parentWidget(), &parent);
    EXPECT_EQ(chartNode.SelectItem(QStringLiteral("RSI-01")).r_data().c_wstr(), QStringLiteral("RSI"));
    GraphForm* pane = rsi->GetGraphForm();
    ASSERT_NE(pane, nullptr);
    GraphDSeries* series = pane->SelectDSeries(QStringLiteral("RSI"));
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetCalcType(), 1);
    GraphDSeries* cta = pane->SelectDSeries(QStringLiteral("CTA"));
    ASSERT_NE(cta, nullptr);
    // Present but hidden, as on the other charts that have a series.
    EXPECT_FALSE(cta->IsObjectEoD());
    // The series' settings lie in the window's own item.
    EXPECT_TRUE(series->r_Props());

    ChartCtrl* stoch = Make(QStringLiteral("StochRSI"), QStringLiteral("StochRSI"));
    ASSERT_NE(stoch, nullptr);
    GraphDSeries* s2 = stoch->GetGraphForm()->SelectDSeries(QStringLiteral("StochRSI"));
    ASSERT_NE(s2, nullptr);
    // The same calculation type 2 and style 2 that ChartFactoryTest records for StochRSI, here
    // read back from the real series after the build.
    EXPECT_EQ(s2->GetCalcType(), 2);
    EXPECT_EQ(s2->GetDrawStyle(), 2);
}

TEST_F(ChartIndicatorViewsTest, WaitingAndSerieslessKindsBuildThePaneAlone)
{
    ChartViews_RegisterIndicatorCharts();
    for (const char* keyword : {"Markups"}) {
        ChartCtrl* c = Make(QString::fromLatin1(keyword), QString::fromLatin1(keyword));
        ASSERT_NE(c, nullptr) << keyword;
        GraphForm* pane = c->GetGraphForm();
        ASSERT_NE(pane, nullptr);
        // The value axis is there even without a series, named by the keyword.
        EXPECT_NE(pane->SelectAxis(QString::fromLatin1(keyword)), nullptr);
        // Stricter than the check in the loop below: here the pane may hold no series at all,
        // including the result series.
        EXPECT_EQ(pane->EnumDSeries(), 0) << keyword;
    }
    for (const ChartIndicatorKind& k : ChartIndicator_Kinds()) {
        const QString key = QString::fromLatin1(k.keyword);
        // Leaves the kinds that have a series class whose series has not landed yet. Once every
        // series has landed the loop does nothing, and the test still passes.
        if (!k.seriesClass || ChartIndicator_SeriesLanded(key))
            continue;
        ChartCtrl* c = Make(key, key);
        ASSERT_NE(c, nullptr) << k.keyword;
        // Only the kind's own series must be missing; the result series is not looked at here.
        EXPECT_EQ(c->GetGraphForm()->SelectDSeries(key), nullptr) << k.keyword;
        EXPECT_NE(c->GetGraphForm()->SelectAxis(key), nullptr) << k.keyword;
    }
}
