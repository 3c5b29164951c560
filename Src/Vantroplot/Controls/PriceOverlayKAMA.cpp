// The adaptive-average kind "Kaufman" of the price chart's overlay registry, registered
// when the library loads.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesKAMA.h"

namespace PriceOverlayKAMA_detail {

GraphDSeries* MakeKAMA(const QString& tag, int)
{
    return new GraphDSeriesKAMA(tag, DrawStyleKAMA_Line);
}

const bool kKAMARegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("Kaufman"), MakeKAMA);
    return true;
}();

}   // namespace PriceOverlayKAMA_detail
