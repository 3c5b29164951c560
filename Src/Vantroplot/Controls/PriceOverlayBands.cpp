// The band and channel kinds of the price chart's overlay registry, registered when the
// library loads: each factory builds the series with the draw style the chart uses.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesBands.h"
#include "DSeries/GraphDSeriesIchimoku.h"

namespace PriceOverlayBands_detail {

GraphDSeries* MakeBB(const QString& tag, int)
{
    return new GraphDSeriesBB(tag, DrawStyleBB_Bands);
}

GraphDSeries* MakeKeltner(const QString& tag, int)
{
    return new GraphDSeriesKeltner(tag, DrawStyleKeltner_Channels);
}

GraphDSeries* MakeDonchian(const QString& tag, int)
{
    return new GraphDSeriesDonchian(tag, DrawStyleDonchian_Channel);
}

// Built with the switch bits (1 long, 2 short) as calc type and draw style.
GraphDSeries* MakeChandelier(const QString& tag, int bits)
{
    return new GraphDSeriesChandelier(tag, CalcTypeChandelier_e(bits), DrawStyleChandelier_e(bits));
}

GraphDSeries* MakeIchimoku(const QString& tag, int)
{
    return new GraphDSeriesIchimoku(tag, DrawStyleIchimoku_Cloud);
}

const bool kBandsRegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("BollingerBands"), MakeBB);
    PriceOverlays_RegisterSeries(QStringLiteral("Keltner"), MakeKeltner);
    PriceOverlays_RegisterSeries(QStringLiteral("PriceChannels"), MakeDonchian);
    PriceOverlays_RegisterSeries(QStringLiteral("ChandelierExit"), MakeChandelier);
    PriceOverlays_RegisterSeries(QStringLiteral("IchimokuCloud"), MakeIchimoku);
    return true;
}();

}   // namespace PriceOverlayBands_detail
