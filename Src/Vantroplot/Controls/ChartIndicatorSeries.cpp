// The series of each indicator window kind, as the chart factory builds it. A kind whose
// series has not been built yet answers null: its window shows the pane and axes alone.
#include "Controls/ChartIndicatorCtrl.h"

#include "DSeries/GraphDSeriesDeviationSlope.h"
#include "DSeries/GraphDSeriesMACD.h"
#include "DSeries/GraphDSeriesMSA.h"
#include "DSeries/GraphDSeriesMomentum.h"
#include "DSeries/GraphDSeriesPriceChange.h"
#include "DSeries/GraphDSeriesRSI.h"
#include "DSeries/GraphDSeriesRange.h"
#include "DSeries/GraphDSeriesTrend.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "DSeries/GraphDSeriesVolumeFlow.h"

namespace ChartIndicatorSeries_detail {

// The factory's draw style, or the series' own default when it gives none.
template <class E>
E Or(int draw, E fallback)
{
    // Zero and negative numbers both count as no style given. A positive number goes through the
    // cast as it is, so it has to be a value of that series' own enum: the same 2 can mean
    // different things for two kinds.
    return draw > 0 ? E(draw) : fallback;
}

// Shared maker for the series whose constructor takes a tag and a style that falls back to 1. Its
// parameters match Maker::make, so an instantiation can stand in the table by name, with no lambda
// around it. The calc type is left unnamed because it is ignored.
template <class Series>
GraphDSeries* Momentum(const QString& tag, int, int draw)
{
    return new Series(tag, draw > 0 ? draw : 1);
}

// One row of the lookup table: a keyword and the function that builds its series. Every maker has
// the same signature, so a kind that has no use for calcType still receives it.
struct Maker
{
    const char* keyword;
    GraphDSeries* (*make)(const QString& tag, int calcType, int drawStyle);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// Maker. Only STO reads calcType. MACD and PPO hand draw to their constructors untouched, zero
// included, while the other rows replace a draw of zero or less with a default.
const Maker kMakers[] = {
    {"RSI",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         // RSI and StochRSI share one class, so the keyword picks the calc type here and the
         // caller's calcType has no effect. The cast wraps the whole conditional because mixing an
         // int with an enumerator gives an int.
         return new GraphDSeriesRSI(tag, CalcTypeRSI_RSI, DrawStyleRSI_e(draw > 0 ? draw : DrawStyleRSI_RSI));
     }},
    {"StochRSI",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesRSI(tag, CalcTypeRSI_StochRSI, DrawStyleRSI_e(draw > 0 ? draw : DrawStyleRSI_StochRSI));
     }},
    {"MACD", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesMACD(tag, draw); }},
    {"PPO", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesPPO(tag, draw); }},
    {"PVO", Momentum<GraphDSeriesPVO>},
    {"PMO", Momentum<GraphDSeriesPMO>},
    {"TRIX", Momentum<GraphDSeriesTRIX>},
    {"ROC", Momentum<GraphDSeriesROC>},
    {"KST", Momentum<GraphDSeriesKST>},
    {"Ratio", Momentum<GraphDSeriesRatio>},
    {"Coppock", Momentum<GraphDSeriesCoppock>},
    {"TSI", Momentum<GraphDSeriesTSI>},
    {"ADX",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesADX(tag, CalcTypeADX_ADX, Or(draw, DrawStyleADX_Lines));
     }},
    {"ATR", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesATR(tag, Or(draw, DrawStyleATR_Line)); }},
    {"VORTEX",
     [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesVORTEX(tag, Or(draw, DrawStyleVORTEX_Lines)); }},
    {"STO",
     [](const QString& tag, int calc, int draw) -> GraphDSeries* {
         auto* s = new GraphDSeriesSTO(tag, Or(draw, DrawStyleSTO_Lines));
         // The calc type is set after construction, and only when it lies from Fast to Slow
         // inclusive; any other number leaves the series with the one it was constructed with. The
         // test relies on the order of the enumerators.
         if (calc >= CalcStyleSTO_Fast && calc <= CalcStyleSTO_Slow)
             s->SetCalcType(calc);
         return s;
     }},
    {"WmR", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesWmR(tag, Or(draw, DrawStyleWilliams_Line)); }},
    {"CCI", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesCCI(tag, Or(draw, DrawStyleCCI_Line)); }},
    {"Chaikin",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesChaikin(tag, CalcTypeChaikin_Default, Or(draw, DrawStyleChaikin_Default));
     }},
    {"CMF",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesCMF(tag, CalcTypeCMF_Default, Or(draw, DrawStyleCMF_Default));
     }},
    {"MFI",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesMFI(tag, CalcTypeMFI_Default, Or(draw, DrawStyleMFI_Default));
     }},
    {"OBV", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesOBV(tag, Or(draw, DrawStyleOBV_Default)); }},
    {"EFI", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesEFI(tag, Or(draw, DrawStyleEFI_Default)); }},
    {"Aroon",
     [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesAroon(tag, Or(draw, DrawStyleAroon_Oscillator)); }},
    {"Volume",
     [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesVolume(tag, Or(draw, DrawStyleVolume_Bars)); }},
    {"Shorts",
     [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesShorts(tag, Or(draw, DrawStyleShorts_Total)); }},
    {"STDEV", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesSTDEV(tag, Or(draw, DrawStyleStdDev_Line)); }},
    {"DPO", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesDPO(tag, Or(draw, DrawStyleDPO_Line)); }},
    {"SLOPE", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesSLOPE(tag, Or(draw, DrawStyleSLOPE_Line)); }},
    {"EhlerFT",
     [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesEhlerFT(tag, Or(draw, DrawStyleEhlerFT_Lines)); }},
    {"PBars", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesPBars(tag, Or(draw, DrawStylePBars_Price)); }},
    {"MSA", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesMSA(tag, Or(draw, DrawStyleOHLCv_Percent)); }},
};

// The series a windowless pane makes itself.
struct PaneMaker
{
    // Serves as the lookup key and also as the Y tag passed to the maker, so its spelling and case
    // matter beyond the search.
    const char* keyword;
    GraphDSeries* (*make)(GraphObject* owner, DovraField& under, GraphForm* pane, const QString& xTag,
                          const QString& yTag);
};

const PaneMaker kPaneMakers[] = {
    {"MACD",
     [](GraphObject* owner, DovraField& under, GraphForm* pane, const QString& x, const QString& y) -> GraphDSeries* {
         return GraphDSeriesMACD::Factory(owner, under, pane, x, y);
     }},
    {"PPO",
     [](GraphObject* owner, DovraField& under, GraphForm* pane, const QString& x, const QString& y) -> GraphDSeries* {
         return GraphDSeriesPPO::Factory(owner, under, pane, x, y);
     }},
};

// Compares the whole keyword without regard to case: "stochrsi" finds StochRSI, while "Stoch"
// finds nothing, as a prefix is no match. The result points into the static table, so it stays
// valid and must not be deleted.
const Maker* Find(const QString& keyword)
{
    for (const Maker& m : kMakers)
        if (keyword.compare(QLatin1String(m.keyword), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

}   // namespace ChartIndicatorSeries_detail

// Each call that finds a maker allocates a new series and hands it back as a raw pointer.
GraphDSeries* ChartIndicator_MakeSeries(const QString& keyword, const QString& tag, int calcType, int drawStyle)
{
    const auto* m = ChartIndicatorSeries_detail::Find(keyword);
    return m ? m->make(tag, calcType, drawStyle) : nullptr;
}

// Asks the same table as ChartIndicator_MakeSeries, so the two agree on which keywords are known,
// and no series is built to find out. The pane table plays no part in the answer.
bool ChartIndicator_SeriesLanded(const QString& keyword)
{
    return ChartIndicatorSeries_detail::Find(keyword) != nullptr;
}

// Looks only in kPaneMakers, so a keyword such as RSI gives null here even though
// ChartIndicator_MakeSeries can build it. The X tag is "Period" for every kind, and the Y tag is
// the table's spelling, not the caller's: "macd" yields "MACD".
GraphDSeries* ChartIndicator_PaneSeries(const QString& keyword, GraphObject* owner, DovraField& under, GraphForm* pane)
{
    for (const auto& m : ChartIndicatorSeries_detail::kPaneMakers)
        if (keyword.compare(QLatin1String(m.keyword), Qt::CaseInsensitive) == 0)
            return m.make(owner, under, pane, QStringLiteral("Period"), QString::fromLatin1(m.keyword));
    return nullptr;
}
