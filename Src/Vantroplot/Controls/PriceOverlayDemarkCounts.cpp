// The TD sequential and pivot-point kinds of the price chart's overlay registry,
// registered when the library loads. The pivots are one series whose methods are the
// row's bits: the series is built with the bit of the command that builds it.
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesPIVOT.h"
#include "DSeries/GraphDSeriesTDemark.h"

namespace PriceOverlayDemarkCounts_detail {

GraphDSeries* MakeTDemark(const QString& tag, int)
{
    return new GraphDSeriesTDemark(tag, DrawStyleTDemark_Tags);
}

GraphDSeries* MakePIVOT(const QString& tag, int bits)
{
    return new GraphDSeriesPIVOT(tag, DrawStylePIVOT_e(bits ? bits : PivotMethod_Standard));
}

const bool kDemarkCountsRegistered = [] {
    PriceOverlays_RegisterSeries(QStringLiteral("TDemark"), MakeTDemark);
    PriceOverlays_RegisterSeries(QStringLiteral("PIVOTS"), MakePIVOT);
    return true;
}();

}   // namespace PriceOverlayDemarkCounts_detail
