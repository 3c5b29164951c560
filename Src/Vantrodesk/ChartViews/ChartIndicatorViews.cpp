#include "ChartIndicatorViews.h"

#include "ChartFactory.h"

#include "Controls/ChartIndicatorCtrl.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "ObjectModel/GraphDSeries.h"

#include "Qelpevent.h"

int ChartViews_RegisterIndicatorCharts()
{
    int registered = 0;
    for (const ChartIndicatorKind& kind : ChartIndicator_Kinds()) {
        const QString keyword = QString::fromLatin1(kind.keyword);
        if (ChartFactory_IsRegistered(keyword))
            continue;
        ChartKindHooks hooks;
        hooks.construct = [&kind](const QString& name) -> ChartCtrl* { return new ChartIndicatorCtrl(kind, name); };
        hooks.create = [](ChartCtrl* chart, QWidget* parent, const QRect& rect, unsigned id) {
            // A failed window is reported by Create; the pane is built all the same.
            chart->Create(ChartCtrl::Style_Child | ChartCtrl::Style_Visible,
                          MakeRECT(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1), parent, id);
        };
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
