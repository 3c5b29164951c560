#pragma once
// An indicator chart window built as a chart view builds it, for tests, benchmarks and
// the indicator tool: constructor, registration under the view, settings under
// `viewProps`, Create as a child of `parent` (null: the window fails and only the pane
// is built), then the kind's series (the one given, else ChartIndicator_MakeSeries with
// the factory's arguments; none for a kind whose series has not landed) bound under the
// chart's item and attached, shades on, unit Day, and the harness's stack takes it.
// Test equipment.
#include "Controls/ChartIndicatorCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/EPUnits.h"
#include "ObjectModel/GraphDSeries.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"
#include "DovrauiPump.h"

#include <vector>

inline ChartIndicatorCtrl* IndicatorWindow_Build(GraphHarness& view, DovraField viewProps,
                                                 const ChartIndicatorKind& kind, QWidget* parent,
                                                 GraphDSeries* series = nullptr, bool* created = nullptr)
{
    const QString key = QString::fromLatin1(kind.keyword);
    auto* chart = new ChartIndicatorCtrl(kind, key);
    view.RegisterTarget(chart);
    chart->CreateGridProps(&view, viewProps);
    const bool ok = chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 150, 80), parent, 1);
    if (created)
        *created = ok;
    if (!series)
        series = ChartIndicator_MakeSeries(key, key, -1, 1);
    if (series) {
        series->CreateGridProps(chart, chart->r_GridProps());
        chart->AttachDSeries(series, QStringLiteral("Period"), key);
        series->Release();
    }
    chart->EoDShades(1, QStringLiteral("Period"), key);
    chart->SetPUnits(EPUnits_Day);
    chart->SetAutoZoom(true);
    view.Stack().AddTailChartCtrl(chart);
    return chart;
}

// The view a replay is tried on: a price chart ("OHLCv") with its 20-day simple and
// 50-day exponential averages switched on by the chart's commands, then an indicator
// window of each kind keyword in `windows`; the charts in that order, the price chart
// first. Test equipment.
inline std::vector<ChartCtrl*> IndicatorWindow_BuildBesidePrice(GraphHarness& view, DovraField viewProps,
                                                                const std::vector<const char*>& windows,
                                                                QWidget* parent)
{
    std::vector<ChartCtrl*> charts{PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), parent)};
    RunMsgPump2Completion();
    for (unsigned id : {unsigned(ID_SMAAnchor), unsigned(ID_SMA020), unsigned(ID_EMAAnchor), unsigned(ID_EMA050)})
        Vantro_ExecuteCommand(charts.front(), id);
    for (const char* kind : windows)
        charts.push_back(IndicatorWindow_Build(view, viewProps, *ChartIndicator_FindKind(QString::fromLatin1(kind)), parent));
    RunMsgPump2Completion();
    return charts;
}
