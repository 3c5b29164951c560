// The price-pattern and price-histogram kinds of the price chart's overlay registry,
// registered when the library loads: each factory builds the series with the draw style
// the chart uses.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesPatterns.h"
#include "DSeries/GraphDSeriesPriceProfile.h"

namespace PriceOverlayPatterns_detail {

GraphDSeries* MakeSAR(const QString& tag, int)
{
    return new GraphDSeriesSAR(tag, DrawStyleSAR_Dots);
}

GraphDSeries* MakeZigZag(const QString& tag, int)
{
    return new GraphDSeriesZigZag(tag, DrawStyleZigZag_Line);
}

GraphDSeries* MakeReversals(const QString& tag, int)
{
    return new GraphDSeriesReversals(tag, DrawStyleReversals_Ellipses);
}

GraphDSeries* MakePBV(const QString& tag, int)
{
    return new GraphDSeriesPBV(tag, CalcTypePBV_Volume, DrawStylePBV_Bars);
}

GraphDSeries* MakePBS(const QString& tag, int)
{
    return new GraphDSeriesPBS(tag, CalcTypePBS_Shorts, DrawStylePBS_Bars);
}

const bool kPatternsRegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("ParabolicSAR"), MakeSAR);
    PriceOverlays_RegisterSeries(QStringLiteral("ZigZag"), MakeZigZag);
    PriceOverlays_RegisterSeries(QStringLiteral("Reversals"), MakeReversals);
    PriceOverlays_RegisterSeries(QStringLiteral("PricebyVolume"), MakePBV);
    PriceOverlays_RegisterSeries(QStringLiteral("PricebyShorts"), MakePBS);
    return true;
}();

}   // namespace PriceOverlayPatterns_detail
