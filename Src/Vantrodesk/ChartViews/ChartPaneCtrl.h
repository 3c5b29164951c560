#pragma once
// ChartPaneCtrl: a chart of the stack without a window of its own, painted by
// its view into the view's window. It carries a plot area with the period
// axis "Period" below, a log10 value axis named by its series tag on the left
// and plain axes on top and right, and shows the time window the view gives
// it (SetZoomPeriod) with every value axis fitted to its series over that window.
//
// It stands in for the price chart until a chart window library registers
// its own for "OHLCv" (ChartViews_RegisterPaneCharts registers it only for
// kinds nobody registered). Ownership and threads as ChartCtrlBase.
#include "ObjectModel/ChartCtrlBase.h"

class ChartPaneCtrl : public ChartCtrlBase
{
public:
    // valueAxis: the tag of the left value axis (the series tag).
    ChartPaneCtrl(const QString& name, const QString& valueAxis);

    // Stores the visible period; false when unchanged.
    bool SetZoomPeriod(double first, double last);
    double ZoomFirst() const { return m_first; }
    double ZoomLast() const { return m_last; }
    void Recalc_ZoomPeriod() override;

private:
    double m_first = 0.0;
    double m_last = 0.0;
    bool m_hasWindow = false;
};

// The visible period of any chart of a stack (charts without one ignore it);
// true when it changed.
bool ChartViews_SetZoomPeriod(ChartCtrlBase* chart, double first, double last);

// Registers the pane charts for the price chart ("OHLCv", with its price series
// and the hidden "CTA" result series) unless a chart window library registered
// that kind already.
void ChartViews_RegisterPaneCharts();
