#pragma once
// A point-and-figure chart built as its view builds it, for tests and tools:
// constructor, registration under the view, settings under `viewProps`, Create as a
// child of `parent` (null: the window fails, which is reported, and only the pane is
// built), the "Price" series bound, fed by `feed` (may be empty: the harness's bars
// reach it when they are latched), attached, recalculated, shades on, unit Day.
// The caller adds the chart to a stack (GraphHarness::AddChart or the stack itself).
// Test equipment.
#include "Controls/ChartPFigureCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "ObjectModel/EPUnits.h"
#include "Vantroplot/GraphHarness.h"

#include <functional>

inline ChartPFigureCtrl* PFigureChart_Make(GraphHarness& view, DovraField viewProps, const QString& name, QWidget* parent,
                                           bool* created = nullptr,
                                           const std::function<void(GraphDSeriesPFigure&)>& feed = {},
                                           const RECT& rect = MakeRECT(0, 0, 640, 400), unsigned id = 1)
{
    auto* chart = new ChartPFigureCtrl(name);
    view.RegisterTarget(chart);
    chart->CreateGridProps(&view, viewProps);
    const bool ok = chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible, rect, parent, id);
    if (created)
        *created = ok;
    auto* series = new GraphDSeriesPFigure(QStringLiteral("Price"), 1);
    series->CreateGridProps(chart, chart->r_GridProps());
    if (feed)
        feed(*series);
    chart->AttachDSeries(series, QStringLiteral("PFigure"), QStringLiteral("Price"));
    series->RecalcDSet(0, 1);
    series->Release();
    chart->EoDShades(1, QStringLiteral("PFigure"), QStringLiteral("Price"));
    chart->SetPUnits(EPUnits_Day);
    return chart;
}
