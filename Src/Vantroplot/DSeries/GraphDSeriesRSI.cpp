#include "DSeries/GraphDSeriesRSI.h"

#include "CQelpropertiesWnd.h"
#include "Calc/Oscillators.h"
#include "DSeries/IndicatorColumns.h"
#include "DSeries/IndicatorFamily.h"
#include "DSeries/ReadoutBox.h"
#include "Labels/GraphLabelRSI.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <QPolygon>
#include <climits>

namespace GraphDSeriesRSI_detail {

// Below the spread of the window's RSI values the stochastic position has no meaning.
inline constexpr double kStochMinSpread = 0.001;

QString labelName(int kind)
{
    return kind == CalcTypeRSI_StochRSI ? QStringLiteral("StochRSI") : QStringLiteral("RSI");
}

bool is(const QString& name, const char* key)
{
    return name.compare(QLatin1String(key), Qt::CaseInsensitive) == 0;
}

}   // namespace GraphDSeriesRSI_detail

GraphDSeriesRSI::GraphDSeriesRSI(const QString& tag, CalcTypeRSI_e calc, DrawStyleRSI_e draw)
    : GraphDSeriesSignal(tag, calc, draw, 0)
{
    m_calcStyle = int(calc);
    m_plotStyle = int(draw);
    m_workYMin = 0.0;
    m_workYMax = calc == CalcTypeRSI_StochRSI ? 1.0 : 100.0;
}

GraphDSeriesRSI::~GraphDSeriesRSI() = default;

int GraphDSeriesRSI::CalcKind() const
{
    return GetCalcType() == CalcTypeRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI;
}

int GraphDSeriesRSI::DrawKind() const
{
    return GetDrawStyle() == DrawStyleRSI_StochRSI ? DrawStyleRSI_StochRSI : DrawStyleRSI_RSI;
}

DovraField GraphDSeriesRSI::CreateGridProps(GraphObject* parent, DovraField& under)
{
    if (!m_classItem && under)
        m_classItem = under.DeclareItem(ClassItemName());
    return GraphDSeriesSignal::CreateGridProps(parent, m_classItem);
}

CMFCPropertyGridProperty* GraphDSeriesRSI::LatchWithQelpropsWnd(CQelpropertiesWnd* wnd, CMFCPropertyGridProperty* group)
{
    if (!wnd)
        return group;
    return wnd->AddGroup_HEADING(group, QStringLiteral("RSI Data Series"), QStringLiteral("RSI data series display management"));
}

void GraphDSeriesRSI::AppendOHLCv(DATE date, char16_t unit, double open, double high, double low, double close,
                                  double volume)
{
    AppendItem(IndicatorBar_Make<RSIItem>(date, unit, open, high, low, close, volume));
}

GraphLabelRSI* GraphDSeriesRSI::SelectLabelRSI() const
{
    if (!m_form)
        return nullptr;
    return dynamic_cast<GraphLabelRSI*>(m_form->SelectLabel(GraphDSeriesRSI_detail::labelName(CalcKind())));
}

GraphLabelRSI* GraphDSeriesRSI::drawnLabel() const
{
    if (!m_form)
        return nullptr;
    const int kind = DrawKind() == DrawStyleRSI_StochRSI ? CalcTypeRSI_StochRSI : CalcTypeRSI_RSI;
    return dynamic_cast<GraphLabelRSI*>(m_form->SelectLabel(GraphDSeriesRSI_detail::labelName(kind)));
}

GraphLabelRSI* GraphDSeriesRSI::labelFor(int kind)
{
    return IndicatorLabel_FindOrMake<GraphLabelRSI>(m_form, GraphDSeriesRSI_detail::labelName(kind), this, m_classItem,
                                                    [this] { return new GraphLabelRSI(this); });
}

void GraphDSeriesRSI::RecalcDSetPUnits(int unit)
{
    ChartCtrlSinkId();
    if (CalcKind() == CalcTypeRSI_StochRSI)
        recalcStochRSI(unit);
    else
        recalcRSI(unit);
}

int GraphDSeriesRSI::beginUnit(int unit, int kind, double* close)
{
    const bool stochastic = kind == CalcTypeRSI_StochRSI;
    m_typeName = GraphDSeriesRSI_detail::labelName(kind);
    GraphLabelRSI* label = labelFor(kind);
    m_workYMin = 0.0;
    m_workYMax = stochastic ? 1.0 : 100.0;
    if (unit >= 0 && unit <= 5) {
        m_yMin[unit] = m_workYMin;
        m_yMax[unit] = m_workYMax;
    }
    if (label && stochastic)
        label->MediumLevel() = 0.5;
    const auto items = UnitItems<RSIItem>(unit);
    for (size_t i = 0; i < items.size(); ++i)
        close[i] = items[i]->close;
    return label ? label->Periods() : 14;
}

void GraphDSeriesRSI::recalcRSI(int unit)
{
    const auto items = UnitItems<RSIItem>(unit);
    const size_t n = items.size();
    IndicatorColumns& c = IndicatorColumns::Get(n);
    double* close = c.Column(2);
    double* rsi = c.Column(3);
    Calc_RSI(close, n, beginUnit(unit, CalcTypeRSI_RSI, close), rsi);
    for (size_t i = 0; i < n; ++i) {
        RSIItem* item = items[i];
        item->rsi = rsi[i];
        item->valueY = rsi[i];
        item->calc = rsi[i];
        item->stochRsi = kCalcNone;
    }
    RecalcDSet_Signaline(unit);
}

void GraphDSeriesRSI::recalcStochRSI(int unit)
{
    const auto items = UnitItems<RSIItem>(unit);
    const size_t n = items.size();
    IndicatorColumns& c = IndicatorColumns::Get(n);
    double* close = c.Column(2);
    double* rsi = c.Column(3);
    double* stoch = c.Column(4);
    const int period = beginUnit(unit, CalcTypeRSI_StochRSI, close);
    Calc_RSIStochStage(close, n, period, rsi);
    Calc_WindowStochastic(rsi, n, period, GraphDSeriesRSI_detail::kStochMinSpread, stoch);
    for (size_t i = 0; i < n; ++i) {
        RSIItem* item = items[i];
        item->rsi = rsi[i];
        item->stochRsi = stoch[i];
        item->calc = kCalcNone;
        item->signal = kCalcNone;
    }
}

void GraphDSeriesRSI::SummariseLimitsX(double, double, double& ymin, double& ymax)
{
    ymin = 0.0;
    ymax = DrawKind() == DrawStyleRSI_StochRSI ? 1.0 : 100.0;
}

void GraphDSeriesRSI::DoDraw(QPainter& g)
{
    drawRSI(g, DrawKind() == DrawStyleRSI_StochRSI);
}

void GraphDSeriesRSI::drawRSI(QPainter& g, bool stochastic)
{
    GraphLabelRSI* label = drawnLabel();
    if (!label || !m_axisX || !m_axisY)
        return;
    label->ClearState();
    GraphDSeries::DoDraw(g);
    const double vmin = m_axisX->GetViewLimitMin();
    const double vmax = m_axisX->GetViewLimitMax();
    const bool limited = Calc_Has(vmin) && Calc_Has(vmax);
    if (!limited && !stochastic)
        return;
    g.save();
    g.setRenderHint(QPainter::Antialiasing, true);
    // Level lines across the view.
    if (limited) {
        const int x0 = m_axisX->Axis2devX(vmin, 0);
        const int x1 = m_axisX->Axis2devX(vmax, 0);
        const std::pair<const char*, double> levels[] = {
            {"PenOBought", label->OBought()}, {"PenMedium", label->MediumLevel()}, {"PenOSold", label->OSold()}};
        for (const auto& [key, level] : levels) {
            QPen pen;
            GDIp_SetPenFromLogPen(pen, label->Pen(key));
            g.setPen(pen);
            const int y = m_axisY->Axis2devY(level, 0);
            g.drawLine(x0, y, x1, y);
        }
    }
    QPen pen;
    GDIp_SetPenFromLogPen(pen, label->Pen("PenRSI"));
    const LOGBRUSHcrx obRecord = label->Brush("BrushOBought");
    QBrush obBrush, osBrush;
    GDIp_SetBrushFromLogBrushCrx(obBrush, obRecord);
    GDIp_SetBrushFromLogBrushCrx(osBrush, label->Brush("BrushOSold"));
    const int yOB = m_axisY->Axis2devY(label->OBought(), 0);
    const int yOS = m_axisY->Axis2devY(label->OSold(), 0);
    for (GraphDSet* base : GetGraphDSet())
        base->clientX = -1;
    bool havePrevious = false;
    int px = 0, py = 0;
    for (RSIItem* item : UnitItems<RSIItem>(m_unit)) {
        if (limited && (item->ownDate < vmin || item->ownDate > vmax))
            continue;
        if (m_replayOn && item->ownDate > m_replayDate)
            continue;
        const double value = stochastic ? item->stochRsi : item->rsi;
        const int x = m_axisX->Axis2devX(item->ownDate, 0) + BarCenterOS();
        item->clientX = x;
        if (!GraphDSeries_IsValidDate(item->ownDate) || !Calc_Has(value)) {
            havePrevious = false;
            continue;
        }
        const int y = m_axisY->Axis2devY(value, 0);
        if (havePrevious) {
            g.setPen(pen);
            g.drawLine(px, py, x, y);
            if (obRecord.enabled) {
                DSeries_FillBeyondLevel(g, px, py, x, y, yOB, true, obBrush);
                DSeries_FillBeyondLevel(g, px, py, x, y, yOS, false, osBrush);
            }
        }
        havePrevious = true;
        px = x;
        py = y;
        label->SetLegendValue(stochastic ? 1 : 0, value);
    }
    g.restore();
    if (!stochastic)
        DoDraw_Signaline(g);
}

QPoint GraphDSeriesRSI::DoDrawLegend(QPainter& g, QPoint* at, QSize* size)
{
    const QPoint point = GraphDSeries::DoDrawLegend(g, at, size);
    const auto* item = static_cast<const RSIItem*>(Client2DSetItem(point.x()));
    if (!item)
        return point;
    const QStringList lines = {
        DATE_Format(Normalised2DATE(item->ownDate), QStringLiteral("X: %d %b %Y")),
        Calc_Has(item->rsi) ? QString::asprintf("R: %.1f", item->rsi) : QStringLiteral("R:"),
        QString::asprintf("Y: %.1f", Client2valueY(point.y())),
    };
    return DSeries_DrawReadout(*this, g, point, lines);
}

double GraphDSeriesRSI::GetValue_d(const QString& name, int unit, int offset)
{
    using GraphDSeriesRSI_detail::is;
    const int kind = CalcKind();
    if ((kind == CalcTypeRSI_RSI && is(name, "RSI")) || (kind == CalcTypeRSI_StochRSI && is(name, "StochRSI"))) {
        const auto* item = static_cast<const RSIItem*>(CA_SelectDSet(unit, offset));
        return item ? item->rsi : -DBL_MAX;
    }
    return GraphDSeriesSignal::GetValue_d(name, unit, offset);
}

int GraphDSeriesRSI::GetParam_i(const QString& name)
{
    using GraphDSeriesRSI_detail::is;
    const bool stochastic = DrawKind() == DrawStyleRSI_StochRSI;
    GraphLabelRSI* label = drawnLabel();
    if (!label)
        return 0;
    if (!stochastic) {
        if (is(name, "RSIperiods"))
            return label->Periods();
        if (is(name, "OBought"))
            return int(label->OBought());
        if (is(name, "OSold"))
            return int(label->OSold());
    } else if (is(name, "StochRSIperiods")) {
        return label->Periods();
    }
    return GraphDSeriesSignal::GetParam_i(name);
}

double GraphDSeriesRSI::GetParam_d(const QString& name)
{
    using GraphDSeriesRSI_detail::is;
    GraphLabelRSI* label = drawnLabel();
    if (!label)
        return 0.0;
    // The levels as doubles, for both calculations.
    if (is(name, "OBought"))
        return label->OBought();
    if (is(name, "OSold"))
        return label->OSold();
    const int answer = GetParam_i(name);
    return answer == INT_MIN ? -DBL_MAX : double(answer);
}

double GraphDSeriesRSI::GetLastValue(const QString& code)
{
    return IndicatorBar_LastValue(UnitItems<RSIItem>(m_unit).back(), code);
}

double GraphDSeriesRSI::MapDate2value(double date, const QString& code)
{
    const auto* item = static_cast<const RSIItem*>(Date2DSetItem(date));
    return IndicatorBar_MapValue(item, code, QLatin1Char('R'), item ? item->rsi : 0.0);
}
