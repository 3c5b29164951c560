#pragma once
// ChartPaneCtrl (test support): a plain chart for the kinds whose chart window
// library has not come yet, so the factory and the view can be tested with
// indicator charts in the stack. Its pane is built at construction: the
// period axis "Period" below, a log10 value axis named by its series tag on
// the left, plain axes on top and right. CreateGridProps keeps its settings in
// a chart-node child named by the chart's name, valued with its type, as every
// chart window does. Ownership and threads as ChartCtrl.
#include "Controls/ChartCtrl.h"

class ChartPaneCtrl : public ChartCtrl
{
public:
    // valueAxis: the tag of the left value axis (the series tag).
    ChartPaneCtrl(const QString& name, const QString& valueAxis);

    DovraField CreateGridProps(GraphObject* parent, DovraField& chartNode) override;
    DovraField& r_GridProps() override { return m_item; }

private:
    DovraField m_item;
};
