#pragma once
// What a price view's paint shows, measured on its own image: the test option
// of the program on a virtual X server (VANTRODESK_CHART_REPORT=<file>) writes
// it after the first complete paint with bars, so a script can check the
// window by its properties without an image library.
//
// Report lines (key=value): code, heading (legend texts joined by '|'), plot
// (left,top,right,bottom of the price chart's plot area), barstep (bar size plus
// gap), auto (automatic zoom 0/1), candles (columns whose ink rises above both
// neighbours': the wicks), spacing (the most frequent distance between
// neighbouring candles), firstink and
// lastink (x of the first and last inked column), leftink (inked pixels in the
// left axis margin: its labels).
// The point-and-figure view's report: code, heading, plot, columns (visible
// columns), shown (boxes inside the window), ink (inked pixels inside the plot).
// User-interface thread; no state.
#include <QString>

#include <functional>

class CVantroOHLCvView;
class CVantroPFigureView;
class QImage;
class QWidget;

// The report of a view's image; empty when the view has no price chart.
QString ChartViews_Report(CVantroOHLCvView& view, const QImage& image);
// The same for a point-and-figure view; empty without a chart.
QString ChartViews_PFigureReport(CVantroPFigureView& view, const QImage& image);
// After the queued notices of the first paint: the widget's image beside the
// report (<path>.png) and the report written whole to `path`.
void ChartViews_WriteReport(const QString& path, QWidget* widget, const std::function<QString(const QImage&)>& describe);
