/*
 * Enters the hooks of the price chart and of the shades chart in the factory registry; the factory
 * calls them later, when it builds such a chart.
 */
#include "ChartKinds.h"

#include "ChartFactory.h"

#include "Controls/ChartOHLCCtrl.h"
#include "Controls/ChartShadesCtrl.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "DSeries/GraphDSeriesOHLCv.h"

void ChartViews_RegisterKinds()
{
    // Each keyword is tested on its own, so one that is already taken does not stop the other from
    // being entered.
    if (!ChartFactory_IsRegistered(QStringLiteral("OHLCv"))) {
        ChartKindHooks price;
        price.construct = [](const QString& name) -> ChartCtrl* { return new ChartOHLCCtrl(name); };
        // The calculation type is ignored; the style number is cast to the draw style unchecked.
        price.series = [](const QString& tag, int, int style) -> GraphDSeries* {
            return new GraphDSeriesOHLCv(tag, DrawStyleOHLCv_e(style));
        };
        price.resultSeries = []() -> GraphDSeries* {
            return new GraphDSeriesCTA(QStringLiteral("CTA"), DrawStyleCTA_Shades);
        };
        ChartFactory_Register(QStringLiteral("OHLCv"), std::move(price));
    }
    // The shades chart holds no series: its bands come from the stored list.
    if (!ChartFactory_IsRegistered(QStringLiteral("Shades"))) {
        ChartKindHooks shades;
        shades.construct = [](const QString& name) -> ChartCtrl* { return new ChartShadesCtrl(name); };
        ChartFactory_Register(QStringLiteral("Shades"), std::move(shades));
    }
}
