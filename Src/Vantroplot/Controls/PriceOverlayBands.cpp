// The band and channel kinds of the price chart's overlay registry, registered when the
// library loads: each factory builds the series with the draw style the chart uses.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesBands.h"

namespace PriceOverlayBands_detail {

GraphDSeries* MakeBB(const QString& tag, int)
{
    return new GraphDSeriesBB(tag, DrawStyleBB_Bands);
}

const bool kBandsRegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("BollingerBands"), MakeBB);
    return true;
}();

}   // namespace PriceOverlayBands_detail
