#pragma once
// A price chart built as a chart view builds it, for tests, benchmarks and tools:
// constructor, registration under the view, settings under `viewProps`, Create as a
// child of `parent` (null: the window fails, which is reported, and only the pane is
// built), the "Price" series bound and attached, shades on, unit Day, auto zoom.
// PriceChart_Make stops there (for a view's chart factory, whose caller adds the chart);
// PriceChart_Build then hands it to the harness's stack; PriceChart_Add does both under
// the harness's own chart list, as a child of its host window.
// Test equipment.
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/EPUnits.h"
#include "Vantroplot/GraphHarness.h"

inline ChartOHLCCtrl* PriceChart_Make(GraphHarness& view, DovraField viewProps, const QString& name, QWidget* parent,
                                      bool* created = nullptr, const RECT& rect = MakeRECT(0, 0, 300, 300),
                                      unsigned id = 1, int drawStyle = 3)
{
    auto* chart = new ChartOHLCCtrl(name);
    view.RegisterTarget(chart);
    chart->CreateGridProps(&view, viewProps);
    const bool ok = chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, rect, parent, id);
    if (created)
        *created = ok;
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_e(drawStyle));
    series->CreateGridProps(chart, chart->r_GridProps());
    chart->AttachDSeries(series, QStringLiteral("Period"), QStringLiteral("Price"));
    series->Release();
    chart->EoDShades(1, QStringLiteral("Period"), QStringLiteral("Price"));
    chart->SetPUnits(EPUnits_Day);
    chart->SetAutoZoom(true);
    return chart;
}

inline ChartOHLCCtrl* PriceChart_Build(GraphHarness& view, DovraField viewProps, const QString& name, QWidget* parent,
                                       bool* created = nullptr)
{
    ChartOHLCCtrl* chart = PriceChart_Make(view, viewProps, name, parent, created);
    view.Stack().AddTailChartCtrl(chart);
    return chart;
}

inline ChartOHLCCtrl* PriceChart_Add(GraphHarness& view, const QString& name, int drawStyle = 3)
{
    ChartOHLCCtrl* chart = PriceChart_Make(view, view.ChartList(), name, view.HostWindow(), nullptr,
                                           MakeRECT(0, 0, 300, 300), 1, drawStyle);
    view.AddChart(chart);
    return chart;
}
