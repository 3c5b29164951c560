/*
 * Builds a chart control with one pane and four axes (period, top, value, right), and registers it
 * as the price chart when that keyword is still free. The value axis name passed to the
 * constructor ties the pane's series to the axis; the registered hook passes "Price".
 */
#include "ChartPaneCtrl.h"

#include "ChartFactory.h"

#include "DSeries/GraphDSeriesCTA.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <algorithm>

ChartPaneCtrl::ChartPaneCtrl(const QString& name, const QString& valueAxis) : ChartCtrl(QString(), name)
{
    const RECT r{0, 0, 300, 300};
    auto* pane = new GraphForm(QStringLiteral("Form"), &r);
    pane->SetPUnits(EPUnits_Day);
    // Both tags must equal the name given to the value axis below.
    pane->r_MainSeriesTag() = valueAxis;
    pane->r_CurveSeriesTag() = valueAxis;

    auto* period = new GraphAxisPeriod(QStringLiteral("Period"), 7);
    period->SetStyle(0x20, 0x2000);
    period->SetAnnotations(0x3, 0);
    pane->AttachAxis(period, GraphSide_Bottom);
    auto* top = new GraphAxis(QStringLiteral("Top"));
    top->SetStyle(0, 0x3020);
    pane->AttachAxis(top, GraphSide_Top);
    auto* value = new GraphAxisLog10(valueAxis);
    value->SetStyle(0x20, 0);
    value->SetAnnotations(0x201, 0);
    // Only ever raises the minimum: 0 becomes 2, while 3 stays 3.
    value->NSDigitsMin() = std::max(value->NSDigitsMin(), 2);
    pane->AttachAxis(value, GraphSide_Left);
    auto* right = new GraphAxis(QStringLiteral("Right"));
    right->SetStyle(0, 0x3020);
    pane->AttachAxis(right, GraphSide_Right);
    // The pane is handed over once its axes are attached; the day unit is then set on the chart as
    // well as on the pane.
    SetGraphForm(pane);
    SetPUnits(EPUnits_Day);
    // The view gives the window (SetZoomPeriod); every layout fits the value axes to it.
    SetAutoZoom(false);
}

void ChartViews_RegisterPaneCharts()
{
    // ChartViews_RegisterKinds tests the same keyword, so whichever runs first provides the price
    // chart.
    if (ChartFactory_IsRegistered(QStringLiteral("OHLCv")))
        return;
    ChartKindHooks hooks;
    hooks.construct = [](const QString& name) -> ChartCtrl* { return new ChartPaneCtrl(name, QStringLiteral("Price")); };
    hooks.series = [](const QString& tag, int, int style) -> GraphDSeries* {
        return new GraphDSeriesOHLCv(tag, DrawStyleOHLCv_e(style));
    };
    // The expert-advisor result series, hidden until an advisor run shows it.
    hooks.resultSeries = []() -> GraphDSeries* { return new GraphDSeriesCTA(QStringLiteral("CTA"), DrawStyleCTA_Shades); };
    ChartFactory_Register(QStringLiteral("OHLCv"), std::move(hooks));
}
