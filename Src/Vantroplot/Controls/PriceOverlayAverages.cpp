// The moving-average kinds "EhlersMAMA", "MMA", "Rainbow" and "TDMA" of the price chart's
// overlay registry, registered when the library loads.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesMAMA.h"
#include "DSeries/GraphDSeriesMAverages.h"
#include "DSeries/GraphDSeriesTDMA.h"

namespace PriceOverlayAverages_detail {

const bool kAveragesRegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("EhlersMAMA"), [](const QString& tag, int) -> GraphDSeries* {
        return new GraphDSeriesMAMA(tag, DrawStyleMAMA_Lines);
    });
    PriceOverlays_RegisterSeries(QStringLiteral("MMA"), [](const QString& tag, int) -> GraphDSeries* {
        return new GraphDSeriesMMA(tag, DrawStyleMMA_Lines);
    });
    PriceOverlays_RegisterSeries(QStringLiteral("Rainbow"), [](const QString& tag, int) -> GraphDSeries* {
        return new GraphDSeriesRainbow(tag, DrawStyleRainbow_Lines);
    });
    // Each of the three averages is a series of its own tag, always built as type I.
    PriceOverlays_RegisterSeries(QStringLiteral("TDMA"), [](const QString& tag, int) -> GraphDSeries* {
        return new GraphDSeriesTDMA(tag, CalcTypeTDaver_I);
    });
    return true;
}();

}   // namespace PriceOverlayAverages_detail
