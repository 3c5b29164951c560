// The windowless pane builder of the MACD, PPO and RSI kinds against the pane their
// window builds: the same series with the same values, the same labels, the same
// settings of every element and, painted in the same place, the same image. The
// builder's pane sits in a chart without a window of its own (a scan's kind of chart),
// which is its owner and whose chart item takes its settings.
#include "Controls/ChartIndicatorCtrl.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "Vantroplot/IndicatorWindowFixture.h"

#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

namespace ChartIndicatorPaneFactoryTest {

const QString kPeriod = QStringLiteral("Period");

// Two hundred weekdays of a walk from Monday 6 Jan 2020.
const std::vector<SHarnessBar>& Days()
{
    static const std::vector<SHarnessBar> days = GraphHarness::MakeWalk(43836, 200, 50.0, 11);
    return days;
}

// A chart without a window whose pane the builder makes, finished as a view finishes
// a window: series attached when the builder made none, shades on, unit Day.
ChartIndicatorCtrl* FactoryChart(GraphHarness& view, const ChartIndicatorKind& kind, GraphForm*& built)
{
    const QString key = QString::fromLatin1(kind.keyword);
    auto* chart = new ChartIndicatorCtrl(kind, key);
    view.RegisterTarget(chart);
    DovraField charts = view.Tree().DeclareItem(QStringLiteral("Charts"));
    chart->CreateGridProps(&view, charts);
    built = ChartIndicatorCtrl::GraphFormFactory(kind, chart, chart->r_GridProps());
    chart->SetGraphForm(built);
    if (built && !built->SelectDSeries(key)) {
        GraphDSeries* series = ChartIndicator_MakeSeries(key, key, -1, 1);
        series->CreateGridProps(chart, chart->r_GridProps());
        chart->AttachDSeries(series, kPeriod, key);
        series->Release();
    }
    chart->EoDShades(1, kPeriod, key);
    chart->SetPUnits(EPUnits_Day);
    chart->SetAutoZoom(true);
    view.Stack().AddTailChartCtrl(chart);
    return chart;
}

// Every element of a pane with its settings as text: the pane, its axes by side, its
// series and labels in order, its tool, curve and shade sets.
std::string Settings(GraphForm* pane)
{
    QStringList out;
    auto add = [&](const QString& what, GraphObject* o) {
        out << what + QStringLiteral(": ") + (o ? o->r_GridProps().PrintText() : QStringLiteral("(none)"));
    };
    add(QStringLiteral("pane"), pane);
    for (int side = 0; side < 4; ++side) {
        GraphAxis* axis = pane->SelectAxis(side);
        add(QStringLiteral("axis %1 %2 style %3")
                .arg(side)
                .arg(axis ? axis->GetTag() : QString())
                .arg(axis ? axis->GetStyle() : 0u, 0, 16),
            axis);
    }
    for (int pos = pane->EnumDSeries(); pos;) {
        GraphDSeries* s = pane->GetNextDSeries(pos);
        add(QStringLiteral("series ") + s->GetTag(), s);
    }
    for (GraphLabel* l : pane->Labels())
        add(QStringLiteral("label ") + l->GetName(), l);
    add(QStringLiteral("tools"), pane->SelectDTools(QStringLiteral("DTools")));
    add(QStringLiteral("curves"), pane->SelectDCurves(QStringLiteral("DCurves")));
    add(QStringLiteral("shades"), pane->SelectShades(QStringLiteral("Private")));
    out << QStringLiteral("names: main %1, curve %2").arg(pane->r_MainSeriesTag(), pane->r_CurveSeriesTag());
    return out.join(u'\n').toStdString();
}

// The values of every series of the pane, unit Day, by item.
std::string Values(GraphForm* pane)
{
    QStringList out;
    for (int pos = pane->EnumDSeries(); pos;) {
        GraphDSeries* s = pane->GetNextDSeries(pos);
        QStringList row;
        for (const GraphDSet* item : s->UnitItems(EPUnits_Day))
            row << QString::number(item->valueY, 'g', 17);
        out << s->GetTag() + QStringLiteral(": ") + row.join(u' ');
    }
    return out.join(u'\n').toStdString();
}

struct Built
{
    QWidget parent;
    GraphHarness view{900, 360};
    GraphForm* pane = nullptr;
};

void BuildWindow(Built& b, const ChartIndicatorKind& kind)
{
    ChartIndicatorCtrl* chart =
        IndicatorWindow_Build(b.view, b.view.Tree().DeclareItem(QStringLiteral("Charts")), kind, &b.parent);
    b.pane = chart->GetGraphForm();
}

// The builder's differences from the RSI window, made on the window's pane: the time
// axis loses bit 0x2000, the value axis scales as a new axis does (dynamically)
// instead of manually, and both series names are the keyword.
void AsRSIFactoryPane(GraphForm* pane)
{
    pane->SelectAxis(kPeriod)->SetStyle(0, 0x2000);
    pane->SelectAxis(QStringLiteral("RSI"))->SetStyle(GAS_ScaleDynamic, GAS_ScaleMask);
    pane->r_MainSeriesTag() = QStringLiteral("RSI");
    pane->r_CurveSeriesTag() = QStringLiteral("RSI");
}

TEST(IndicatorPaneFactory, OnlyTheThreeKindsBuildAPane)
{
    GraphHarness view(300, 200);
    DovraField props = view.Tree().DeclareItem(QStringLiteral("Charts"));
    for (const ChartIndicatorKind& k : ChartIndicator_Kinds()) {
        const QString key = QString::fromLatin1(k.keyword);
        const bool builds = key == QLatin1String("MACD") || key == QLatin1String("PPO") || key == QLatin1String("RSI");
        EXPECT_EQ(k.paneFactory, builds) << k.keyword;
        if (builds)
            continue;
        EXPECT_EQ(ChartIndicatorCtrl::GraphFormFactory(k, &view, props), nullptr) << k.keyword;
    }
    EXPECT_EQ(ChartIndicatorCtrl::GraphFormFactory(*ChartIndicator_FindKind(QStringLiteral("MACD")), nullptr, props),
              nullptr);
}

TEST(IndicatorPaneFactory, ThePaneEqualsTheWindowsPane)
{
    for (const char* keyword : {"MACD", "PPO", "RSI"}) {
        SCOPED_TRACE(keyword);
        const QString key = QString::fromLatin1(keyword);
        const ChartIndicatorKind& kind = *ChartIndicator_FindKind(key);
        Built window, factory;
        BuildWindow(window, kind);
        FactoryChart(factory.view, kind, factory.pane);
        ASSERT_NE(window.pane, nullptr);
        ASSERT_NE(factory.pane, nullptr);
        // The builder makes MACD's and PPO's series itself, tagged with the keyword.
        if (key != QLatin1String("RSI")) {
            ASSERT_EQ(factory.pane->GetDSeriesCount(), 1);
            EXPECT_EQ(factory.pane->SelectDSeries(key)->GetTag(), key);
        }
        if (key == QLatin1String("RSI")) {
            // As the builder's rules say, before the window's pane is made alike.
            EXPECT_EQ(factory.pane->SelectAxis(kPeriod)->GetStyle() & 0x2000, 0u);
            EXPECT_EQ(factory.pane->SelectAxis(key)->GetStyle() & GAS_ScaleMask, unsigned(GAS_ScaleDynamic));
            EXPECT_EQ(window.pane->SelectAxis(key)->GetStyle() & GAS_ScaleMask, unsigned(GAS_ScaleManual));
            EXPECT_EQ(factory.pane->r_MainSeriesTag(), key);
            AsRSIFactoryPane(window.pane);
        }

        window.view.LatchBars(GraphHarness::MakeBars(Days()));
        factory.view.LatchBars(GraphHarness::MakeBars(Days()));
        const QImage windowImage = window.view.Paint();
        const QImage factoryImage = factory.view.Paint();

        const std::string windowValues = Values(window.pane);
        EXPECT_EQ(Values(factory.pane), windowValues);
        EXPECT_GT(windowValues.size(), 2000u);   // two hundred values drawn from the bars
        EXPECT_EQ(Settings(factory.pane), Settings(window.pane));
        ASSERT_NE(window.pane->SelectLabel(key), nullptr);
        EXPECT_EQ(window.pane->Labels().size(), factory.pane->Labels().size());
        EXPECT_EQ(factoryImage, windowImage);
        QImage blank(windowImage.size(), windowImage.format());
        blank.fill(Qt::white);
        EXPECT_NE(windowImage, blank);
    }
}

TEST(IndicatorPaneFactory, SettingsGoUnderTheGivenItemAndTheOwner)
{
    GraphHarness view(300, 200);
    DovraField props = view.Tree().DeclareItem(QStringLiteral("Owner"));
    GraphForm* pane = ChartIndicatorCtrl::GraphFormFactory(*ChartIndicator_FindKind(QStringLiteral("PPO")), &view, props);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetParentObject(), &view);
    EXPECT_TRUE(props.Exists(QStringLiteral("GraphForm")));
    EXPECT_TRUE(props.Exists(QStringLiteral("DSeriesPPO")));
    EXPECT_NE(pane->SelectDTools(QStringLiteral("DTools")), nullptr);
    EXPECT_NE(pane->SelectDCurves(QStringLiteral("DCurves")), nullptr);
    // No markups restored, no window.
    EXPECT_EQ(pane->EnumMarkups(), 0);
    view.UnregisterTarget(pane);
    pane->DetachAll();
    pane->Release();
}

}   // namespace ChartIndicatorPaneFactoryTest
