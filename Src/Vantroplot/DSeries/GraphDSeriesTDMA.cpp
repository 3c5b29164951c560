/*
 * Computes the two averages of a unit into its output columns and draws them as lines, reusing the
 * overlay base for columns, points and line drawing. RecalcDSetPUnits settles the calculation
 * type, prepares and clears the unit's columns, then lets compute fill them; DoDraw later reads
 * those columns for the current unit. The periods and pens come from the label that carries the
 * series' own tag, made by makeLabels and otherwise only looked up.
 */
#include "DSeries/GraphDSeriesTDMA.h"

#include "Calc/AdaptiveAverages.h"
#include "Labels/GraphLabelDemark.h"
#include "ObjectModel/GraphForm.h"

#include <algorithm>

namespace GraphDSeriesTDMA_detail {

constexpr char kLabelName[] = "TDMA";

// Clamped while still unsigned, so a huge setting cannot turn negative in the cast; 0 becomes 1.
int PeriodOf(unsigned v)
{
    return int(std::clamp(v, 1u, GraphLabelTDMA::kMaxPeriods));
}

}   // namespace GraphDSeriesTDMA_detail

namespace TDMA = GraphDSeriesTDMA_detail;

GraphDSeriesTDMA::GraphDSeriesTDMA(const QString& tag, CalcTypeTDaver_e)
    : GraphDSeriesOverlay(tag, CalcTypeTDaver_I, 8, TDMA_Fields)
{
    m_typeName = QStringLiteral("TDMA");
    SetUniqueTag(tag);
}

const SOverlayTraits& GraphDSeriesTDMA::traits() const
{
    static const SOverlayTraits t{
        .typeName = "TDMA", .classItem = "DSeriesTDMA", .olderItems = {}, .refWord = "TDMA", .wikiKey = "Wiki",
        .wikiDefault = "https://en.wikipedia.org/wiki/Moving_average", .videoDefault = nullptr, .pageWord = "TDMA",
        .pagePeriodKey = "PeriodTDMA", .pagePenKey = "LogPenTDMA", .pageTitle = nullptr, .pageDescription = nullptr,
        .label = DSeries_TableLabelName<TDMA::kLabelName>, .values = {}, .params = {}, .readout = {},
    };
    return t;
}

DovraField GraphDSeriesTDMA::CreateGridProps(GraphObject* parent, DovraField& under)
{
    // Bound before the base call, so the base finds m_item already set; a second call leaves the
    // binding alone.
    if (!m_item && under) {
        m_item = under.DeclareItem(QStringLiteral("TDMA")).DeclareItem(m_tag);
        m_item.SetPermissions(DovraPerm_Items, 0);
        DovraRefactor_Delete(under, QStringLiteral("DSeriesTDMA"));
    }
    return GraphDSeriesOverlay::CreateGridProps(parent, under);
}

GraphLabelTDMA* GraphDSeriesTDMA::TDMALabel() const
{
    return const_cast<GraphDSeriesTDMA*>(this)->tableLabel<GraphLabelTDMA>(m_tag, false);
}

void GraphDSeriesTDMA::makeLabels()
{
    tableLabel<GraphLabelTDMA>(m_tag, true);
}

void GraphDSeriesTDMA::RecalcDSetPUnits(int unit)
{
    while (GetCalcType() != CalcTypeTDaver_I) {
        if (GetCalcType() == CalcTypeTDaver_II)
            return;
        SetCalcType(CalcTypeTDaver_I);
    }
    if (unit < 1 || unit > 5)
        return;
    prepare(unit);
    m_columns.ClearOut(unit);
    compute(unit, nullptr);
}

void GraphDSeriesTDMA::compute(int unit, GraphLabelIndicator*)
{
    GraphLabelTDMA* label = TDMALabel();
    // Without a label the periods are 12, 5 and 4, so a unit can be computed before one exists.
    const int lookBack = label ? TDMA::PeriodOf(label->PeriodILB()) : 12;
    const int average = label ? TDMA::PeriodOf(label->PeriodIaverage()) : 5;
    const int extend = label ? TDMA::PeriodOf(label->PeriodIExtend()) : 4;
    const size_t n = UnitItems<OverlayItem>(unit).size();
    Calc_TDMA(m_columns.High(unit), m_columns.Low(unit), n, lookBack, average, extend,
              m_columns.Out(unit, TDMA_Bullish), m_columns.Out(unit, TDMA_Bearish));
}

void GraphDSeriesTDMA::DoDraw(QPainter& g)
{
    GraphLabelTDMA* label = TDMALabel();
    if (!label)
        return;
    GraphDSeries::DoDraw(g);
    SOverlayPoints pts = points(nullptr, true, false);
    // At the items' own x, not at the bar centres.
    const int centre = BarCenterOS();
    const auto items = UnitItems<OverlayItem>(m_unit);
    pts.Shift(-centre);
    // Points that are not shown leave their item's clientX as it was.
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts.shown[i])
            items[i]->clientX = pts.x[i];
    drawLine(g, pts, ShownColumn(TDMA_Bullish), label->PenBullish(), nullptr);
    drawLine(g, pts, ShownColumn(TDMA_Bearish), label->PenBearish(), nullptr);
}

QPoint GraphDSeriesTDMA::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    return GraphDSeries::DoDrawLegend(g, at, size);
}

void GraphDSeriesTDMA::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    ymin = ymax = kCalcNone;
}
