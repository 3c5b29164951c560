#include "ChartPaneCtrl.h"

#include "Vantroplot/GraphHarness.h"

#include "ObjectModel/GraphForm.h"

ChartPaneCtrl::ChartPaneCtrl(const QString& name, const QString& valueAxis) : ChartCtrl(QString(), name)
{
    GraphForm* pane = GraphHarness::MakePane(valueAxis);
    SetGraphForm(pane);
    SetPUnits(EPUnits_Day);
    // The view gives the window (SetZoomPeriod); every layout fits the value axes to it.
    SetAutoZoom(false);
}

DovraField ChartPaneCtrl::CreateGridProps(GraphObject* parent, DovraField& chartNode)
{
    if (!m_item && chartNode)
        m_item = chartNode.DeclareItem(GetUniqueTag(), DovraData(GetChartType()), 1);
    return ChartCtrl::CreateGridProps(parent, m_item);
}
