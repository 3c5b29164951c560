/*
 * Walks the indicator window table and enters factory hooks for each keyword that has none yet,
 * counting those the factory accepts.
 */
#include "ChartIndicatorViews.h"

#include "ChartFactory.h"

#include "Controls/ChartIndicatorCtrl.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "ObjectModel/GraphDSeries.h"


int ChartViews_RegisterIndicatorCharts()
{
    int registered = 0;
    for (const ChartIndicatorKind& kind : ChartIndicator_Kinds()) {
        const QString keyword = QString::fromLatin1(kind.keyword);
        if (ChartFactory_IsRegistered(keyword))
            continue;
        ChartKindHooks hooks;
        // The hook keeps a reference to the table entry, so that table must outlive the
        // registration.
        hooks.construct = [&kind](const QString& name) -> ChartCtrl* { return new ChartIndicatorCtrl(kind, name); };
        // Without a series class both series hooks stay empty, and the chart gets no result series
        // either.
        if (kind.seriesClass) {
            hooks.series = [keyword](const QString& tag, int calcType, int drawStyle) {
                return ChartIndicator_MakeSeries(keyword, tag, calcType, drawStyle);
            };
            hooks.resultSeries = []() -> GraphDSeries* {
                return new GraphDSeriesCTA(QStringLiteral("CTA"), DrawStyleCTA_Shades);
            };
        }
        if (ChartFactory_Register(keyword, std::move(hooks)))
            ++registered;
    }
    return registered;
}
