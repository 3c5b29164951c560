#pragma once
// A price chart built as a chart view builds it, for tests and benchmarks: constructor,
// registration under the view, settings under `viewProps`, Create as a child of
// `parent` (null: the window fails and only the pane is built), the "Price" series
// (candles) bound and attached, shades on; then the harness's stack takes it.
// Test equipment.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/EPUnits.h"
#include "Vantroplot/GraphHarness.h"

inline ChartOHLCCtrl* PriceChart_Build(GraphHarness& view, DovraField viewProps, const QString& name, QWidget* parent,
                                       bool* created = nullptr)
{
    auto* chart = new ChartOHLCCtrl(name);
    view.RegisterTarget(chart);
    chart->CreateGridProps(&view, viewProps);
    const bool ok = chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, MakeRECT(0, 0, 300, 300), parent, 1);
    if (created)
        *created = ok;
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_e(3));
    series->CreateGridProps(chart, chart->r_GridProps());
    chart->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->Release();
    chart->EoDShades(1, QStringLiteral("Period"), QStringLiteral("Price"));
    chart->SetPUnits(EPUnits_Day);
    chart->SetAutoZoom(true);
    view.Stack().AddTailChartCtrl(chart);
    return chart;
}
