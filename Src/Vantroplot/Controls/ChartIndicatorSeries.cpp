// The series of each indicator window kind, as the chart factory builds it. A kind whose
// series has not been built yet answers null: its window shows the pane and axes alone.
#include "Controls/ChartIndicatorCtrl.h"

#include "DSeries/GraphDSeriesMACD.h"
#include "DSeries/GraphDSeriesRSI.h"

namespace ChartIndicatorSeries_detail {

struct Maker
{
    const char* keyword;
    GraphDSeries* (*make)(const QString& tag, int calcType, int drawStyle);
};

const Maker kMakers[] = {
    {"RSI",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesRSI(tag, CalcTypeRSI_RSI, DrawStyleRSI_e(draw > 0 ? draw : DrawStyleRSI_RSI));
     }},
    {"StochRSI",
     [](const QString& tag, int, int draw) -> GraphDSeries* {
         return new GraphDSeriesRSI(tag, CalcTypeRSI_StochRSI, DrawStyleRSI_e(draw > 0 ? draw : DrawStyleRSI_StochRSI));
     }},
    {"MACD", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesMACD(tag, draw); }},
    {"PPO", [](const QString& tag, int, int draw) -> GraphDSeries* { return new GraphDSeriesPPO(tag, draw); }},
};

const Maker* Find(const QString& keyword)
{
    for (const Maker& m : kMakers)
        if (keyword.compare(QLatin1String(m.keyword), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

}   // namespace ChartIndicatorSeries_detail

GraphDSeries* ChartIndicator_MakeSeries(const QString& keyword, const QString& tag, int calcType, int drawStyle)
{
    const auto* m = ChartIndicatorSeries_detail::Find(keyword);
    return m ? m->make(tag, calcType, drawStyle) : nullptr;
}

bool ChartIndicator_SeriesLanded(const QString& keyword)
{
    return ChartIndicatorSeries_detail::Find(keyword) != nullptr;
}
