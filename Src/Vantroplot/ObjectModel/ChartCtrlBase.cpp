/*
 * Keeps one pane laid out, zoomed and painted, and links charts into a doubly linked chain. A
 * paint goes from DoDraw through PrepareLayout, which settles the pane's layout, chooses the time
 * window from the main series' dates, fits the value axes to it and lays out again before the pane
 * draws. Work on the pane is skipped while the chart has none. The chain functions change both
 * neighbours together, so walks from any chart reach the same head and tail.
 */
#include "ObjectModel/ChartCtrlBase.h"

#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"

#include <QPainter>
#include <algorithm>
#include <cfloat>
#include <vector>
#include <QWidget>

ChartCtrlBase::ChartCtrlBase(const QString& tag, unsigned key) : m_key(key)
{
    SetObjectType(QStringLiteral("ChartCtrl"));
    if (!tag.isEmpty())
        SetUniqueTag(tag);
}

ChartCtrlBase::~ChartCtrlBase()
{
    Unlink();
    SetGraphForm(nullptr);
}

void ChartCtrlBase::SetGraphForm(GraphForm* form)
{
    // Setting the same pane again must stop here: the code below would detach and release the pane
    // still in use.
    if (form == m_form)
        return;
    GraphForm* old = m_form;
    m_form = form;
    // The pane and its members find the view's sinks through the chart.
    if (form)
        RegisterTarget(form, QELP_REGID);
    if (old) {
        UnregisterTarget(old);
        old->DetachAll();
        old->Release();
    }
}

DovraField ChartCtrlBase::CreateGridProps(GraphObject* parent, DovraField& node)
{
    DovraField own = GraphObject::CreateGridProps(parent, node);
    if (!m_form)
        return own;
    m_form->CreateGridProps(this, own);
    for (int side = 0; side < 4; ++side)
        if (GraphAxis* axis = m_form->SelectAxis(side))
            axis->CreateGridProps(m_form, m_form->r_Props());
    int pos = m_form->EnumDSeries();
    while (pos)
        m_form->GetNextDSeries(pos)->CreateGridProps(this, own);
    return own;
}

int ChartCtrlBase::SetPUnits(int units)
{
    m_pUnits = units;
    if (!m_form)
        return m_pUnits;
    m_form->SetPUnits(units);
    // An axis of another class, or none under that name, fails the cast and is left alone.
    if (auto* period = dynamic_cast<GraphAxisPeriod*>(m_form->SelectAxis(QStringLiteral("Period"))))
        period->SetPUnits(units);
    int pos = m_form->EnumDSeries();
    while (pos) {
        GraphDSeries* s = m_form->GetNextDSeries(pos);
        // A series already in this unit is spared the recalculation, and its axes are not marked.
        if (s->GetPUnits() == units)
            continue;
        s->SetPUnits(units);
        if (s->GetMapAxisX())
            s->GetMapAxisX()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        if (s->GetMapAxisY())
            s->GetMapAxisY()->SetRecalcMask(GRM_Scale | GRM_Labels, 0);
        s->RecalcDSet(2, 1);
    }
    return m_pUnits;
}

void ChartCtrlBase::DoDraw(QPainter& g)
{
    if (!m_form)
        return;
    PrepareLayout();
    m_form->DoDraw_All(g);
}

void ChartCtrlBase::PrepareLayout()
{
    if (!m_form)
        return;
    // The first layout runs pending recalculations, so the zoom reads current dates; the second
    // one applies the limits the zoom has set.
    m_form->RecalcLayout(0);
    if (m_autoZoom || (m_form->GetRecalcMask() & GRM_Zoom)) {
        Recalc_ZoomPeriod();
        m_form->RecalcLayout(0);
    }
}

void ChartCtrlBase::Recalc_ZoomPeriod()
{
    if (!m_form)
        return;
    GraphDSeries* main = m_form->SelectDSeries(m_form->r_MainSeriesTag());
    int pos = m_form->EnumDSeries();
    // When the main tag finds no series, the pane's first one supplies the dates.
    if (!main && pos)
        main = m_form->GetNextDSeries(pos);
    GraphAxis* xAxis = main ? main->GetMapAxisX() : nullptr;
    if (!xAxis)
        return;
    // Dates of the main series' own unit, oldest first.
    double first = -DBL_MAX, last = -DBL_MAX;
    std::vector<double> dates;
    for (GraphDSet* item : main->UnitItems(main->GetPUnits()))
        dates.push_back(item->date);
    if (dates.empty())
        return;
    last = dates.back();
    // With 100 dates and 30 zoom bars the window starts at index 70, which leaves 30 bars. A count
    // of 0, or one not below 100, shows them all.
    first = m_zoomBars > 0 && size_t(m_zoomBars) < dates.size() ? dates[dates.size() - size_t(m_zoomBars)] : dates.front();
    ShowWindow(xAxis, first, last);
}

void ChartCtrlBase::ShowWindow(GraphAxis* xAxis, double first, double last)
{
    if (!m_form || !xAxis)
        return;
    xAxis->SetViewLimitMin(first);
    xAxis->SetViewLimitMax(last);
    // Each value axis covers the series mapped on it over the window.
    for (int side = 0; side < 4; ++side) {
        GraphAxis* yAxis = m_form->SelectAxis(side);
        if (!yAxis || yAxis == xAxis)
            continue;
        // The range starts inverted, so an axis that gets no values fails the lo <= hi test below
        // and keeps its old limits.
        double lo = DBL_MAX, hi = -DBL_MAX;
        int p = m_form->EnumDSeries();
        while (p) {
            GraphDSeries* s = m_form->GetNextDSeries(p);
            if (s->GetMapAxisY() != yAxis || !s->IsObjectEoD())
                continue;
            double ymin = -DBL_MAX, ymax = -DBL_MAX;
            s->SummariseLimitsX(first, last, ymin, ymax);
            // A limit still at -DBL_MAX means the series gave no range for this window.
            if (ymin == -DBL_MAX || ymax == -DBL_MAX)
                continue;
            lo = std::min(lo, ymin);
            hi = std::max(hi, ymax);
        }
        if (lo <= hi) {
            yAxis->SetViewLimitMin(lo);
            yAxis->SetViewLimitMax(hi);
        }
    }
    m_form->SetRecalcMask(0, GRM_Zoom);
}

void ChartCtrlBase::Unlink()
{
    if (m_prevChart)
        m_prevChart->m_nextChart = m_nextChart;
    if (m_nextChart)
        m_nextChart->m_prevChart = m_prevChart;
    m_prevChart = m_nextChart = nullptr;
}

void ChartCtrlBase::LinkAfter(ChartCtrlBase* prev)
{
    // Unlinking comes first: if this chart already followed prev, prev's successor would be this
    // chart and the chain would loop onto itself.
    Unlink();
    if (!prev || prev == this)
        return;
    m_prevChart = prev;
    m_nextChart = prev->m_nextChart;
    if (m_nextChart)
        m_nextChart->m_prevChart = this;
    prev->m_nextChart = this;
}

ChartCtrlBase* ChartCtrlBase::GetHeadChart()
{
    ChartCtrlBase* c = this;
    while (c->m_prevChart)
        c = c->m_prevChart;
    return c;
}

ChartCtrlBase* ChartCtrlBase::GetTailChart()
{
    ChartCtrlBase* c = this;
    while (c->m_nextChart)
        c = c->m_nextChart;
    return c;
}

int ChartCtrl_Reorder(std::vector<ChartCtrlBase*>& list, ChartCtrlBase* chart)
{
    list.clear();
    if (!chart)
        return 0;
    // Hidden charts stay in the chain, so one shown again returns to its old place.
    for (ChartCtrlBase* c = chart->GetHeadChart(); c; c = c->GetNextChart()) {
        const bool shown = c->IsObjectEoD() != 0;
        if (shown)
            list.push_back(c);
        if (QWidget* w = c->GetChartWindow())
            w->setVisible(shown);
    }
    return int(list.size());
}
