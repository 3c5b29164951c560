#pragma once
// Test equipment: the report lines a chart view adds for the panes of its stack, so
// a script can check the painted window by its properties (ChartViewReport.h):
//   pane=<i>,<left>,<top>,<right>,<bottom>          pane i's plot area (inclusive)
//   label=<i>,<side>,<left>,<top>,<right>,<bottom>,<text>   a value label as the
//        axis' label queue drew it (side: 0 bottom, 1 left, 2 top, 3 right)
//   tool=<i>,<x1>,<y1>,<x2>,<y2>,<kind>            a drawing tool's placed ends
// all in the surface's coordinates. The labels are found by drawing each axis again
// on a scratch image (the queue keeps only the last axis' labels).
//
// User-interface thread; no state. "No value": a chart without a form gives no lines.
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>

class ChartCtrl;

struct ChartReportPane
{
    ChartCtrl* chart = nullptr;
    QRect rect;   // the chart on the surface
};

QList<QPair<QString, QString>> ChartViews_PaneFacts(const QList<ChartReportPane>& panes);
// A chart's plot area on the surface (empty without a form).
QRect ChartViews_PlotOnSurface(const ChartReportPane& pane);
