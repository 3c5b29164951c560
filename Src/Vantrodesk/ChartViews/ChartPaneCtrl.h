#pragma once
// ChartPaneCtrl: a chart of the stack without a window of its own, painted by
// its view into the view's window. It carries a plot area with the period
// axis "Period" below, a log10 value axis named by its series tag on the left
// and plain axes on top and right, and shows the time window the view gives
// it (ChartCtrl::SetZoomPeriod) with every value axis fitted to its series over
// that window. It is never created as a window (GetChartWindow stays null).
//
// It stands in for the price chart until a chart window library registers
// its own for "OHLCv" (ChartViews_RegisterPaneCharts registers it only for
// kinds nobody registered). Ownership and threads as ChartCtrl.
#include "Controls/ChartCtrl.h"

class ChartPaneCtrl : public ChartCtrl
{
public:
    // valueAxis: the tag of the left value axis (the series tag).
    ChartPaneCtrl(const QString& name, const QString& valueAxis);
};

// Registers the pane charts for the price chart ("OHLCv", with its price series
// and the hidden "CTA" result series) unless a chart window library registered
// that kind already.
void ChartViews_RegisterPaneCharts();
