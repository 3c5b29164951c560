/*
 * Works out close-to-close changes per unit and paints one of them as bars from the zero line.
 * RecalcDSetPUnits fills the change, percent and run columns, and range, drawing and queries only
 * read them back, so a unit must be recalculated before they can show new closes. The calc type
 * picks the column that sets the range and the draw style the one drawn, so the range fits the
 * bars when both name the same column.
 */
#include "DSeries/GraphDSeriesPriceChange.h"

#include "Calc/DeviationSlope.h"
#include "DSeries/ColumnRoad.h"
#include "DSeries/HistogramBars.h"
#include "DSeries/IndicatorBarWalk.h"
#include "Labels/GraphLabelDeviationSlope.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <QPainter>
#include <climits>
#include <cmath>

GraphDSeriesPBars::GraphDSeriesPBars(const QString& tag, DrawStylePBars_e draw)
    : GraphDSeriesHLC(tag, 2, draw)
{
    m_typeName = QStringLiteral("PBars");
}

const SIndicatorDesc& GraphDSeriesPBars::traits() const
{
    static const SIndicatorDesc t{
        .type = "PBars", .classItem = "DSeriesPBars", .label = GraphLabelPBars::Desc,
        .values = {{"PC", PB_Percent}, {"PD", PB_Change}}, .letter = 'P', .mainColumn = PB_Change,
        .readout = {{"V: %.0f", "V:", PB_Change}}, .cursorFormat = "Y: %.0f",
    };
    return t;
}

GraphLabelIndicator* GraphDSeriesPBars::makeLabel()
{
    return new GraphLabelPBars(this);
}

QString GraphDSeriesPBars::GetDrawType_s()
{
    return GetDrawStyle() == DrawStylePBars_Percent ? QStringLiteral("Percent") : QStringLiteral("Price");
}

void GraphDSeriesPBars::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    const size_t count = prepare(unit).size();
    if (unit < 1 || unit > 5)
        return;
    // The kernel writes int run counts while the columns hold doubles, so the counts pass through
    // m_runs and are widened below. It must be sized before the call.
    m_runs.resize(count);
    Calc_PriceChanges(m_columns.Input(unit, HLC_Close), count, m_columns.Output(unit, PB_Change), m_columns.Output(unit, PB_Percent),
                      m_runs.data());
    double* runs = m_columns.Output(unit, PB_Runs);
    for (size_t i = 0; i < count; ++i)
        runs[i] = m_runs[i];
}

void GraphDSeriesPBars::SummariseLimitsX(double xmin, double xmax, double& ymin, double& ymax)
{
    ymin = ymax = kCalcNone;
    const int calc = GetCalcType();
    if (calc != 1 && calc != 2)
        return;
    visibleRange({calc == 2 ? PB_Change : PB_Percent}, kHLCNoField, xmin, xmax, ymin, ymax);
    // Symmetric about 0; nothing counted stays none (not the largest double).
    if (!Calc_Has(ymin))
        return;
    // ymax is set first because ymin is overwritten next: -3 and 5 give -5 to 5, and -8 and 2 give
    // -8 to 8.
    ymax = std::max(std::abs(ymin), std::abs(ymax));
    ymin = -ymax;
}

int GraphDSeriesPBars::GetValue_i(const QString& name, int unit, int offset)
{
    if (!DSeries_NameIs(name, "PBage"))
        return INT_MIN;
    const GraphDSet* item = CA_SelectDSet(unit, offset);
    if (!item)
        return INT_MIN;
    // An item without a run count answers 0, while INT_MIN is kept for an unknown name or no item.
    const double runs = Field(item, PB_Runs);
    return Calc_Has(runs) ? int(runs) : 0;
}

void GraphDSeriesPBars::drawSeries(QPainter& g, GraphLabelIndicator& label)
{
    const int style = GetDrawStyle();
    if ((style != DrawStylePBars_Percent && style != DrawStylePBars_Price) || !m_axisX || !m_axisY)
        return;
    const size_t field = style == DrawStylePBars_Price ? PB_Change : PB_Percent;
    QPen up, down;
    GDIp_SetPenFromLogPen(up, label.Pen("PenUp"));
    GDIp_SetPenFromLogPen(down, label.Pen("PenDown"));
    const int y0 = m_axisY->Axis2devY(0.0, 0);
    DSeriesYMap rows;
    rows.Bind(m_axisY);
    DSeriesHistogramBars drawn;
    SIndicatorBarPlacer placer;
    double lastValue = kCalcNone, lastRuns = kCalcNone;
    IndicatorBars_WalkDrawn<PBarsItem>(*this, [&](PBarsItem* item) {
        const double v = Field(item, field);
        // The 0.05 added before rounding up moves a whole position to the next pixel: 42.0 becomes
        // 43, while 41.9 becomes 42.
        const int x = int(std::ceil(m_axisX->Axis2devX_d(item->ownDate, 0) + 0.05));
        // Stored before the value test, so an item without a value still gets its position.
        item->clientX = x;
        if (!Calc_Has(v))
            return;
        drawn.Add(placer.left(x), rows.Row(v), x + int(m_barSize), y0, v >= 0.0 ? 0 : 1);
        placer.placed(x, m_barSize, m_barGap);
        lastValue = v;
        lastRuns = Field(item, PB_Runs);
    });
    // The order matches the group number given to Add: 0 for changes of 0 or more, 1 for falls.
    const SHistogramPaint paints[] = {{&up, nullptr}, {&down, nullptr}};
    drawn.Draw(g, paints, 2);
    if (Calc_Has(lastValue)) {
        label.SetLegendValue(0, lastValue);
        label.SetLegendValue(1, lastRuns);
    }
}
