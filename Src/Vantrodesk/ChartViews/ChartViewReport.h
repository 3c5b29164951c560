#pragma once
// Test equipment: what a chart view's paint shows, measured on its own image.
// The program on a virtual X server (VANTRODESK_CHART_REPORT=<file>) writes it
// after the first complete paint with bars, so a script can check the window by
// its properties without an image library. Views are read through
// ChartReportSource only.
//
// Report lines (key=value): code, heading (legend texts joined by '|'), plot
// (left,top,right,bottom of the price chart's plot area), barstep (bar size plus
// gap), auto (automatic zoom 0/1), candles (columns whose ink rises above both
// neighbours': the wicks), spacing (the most frequent distance between
// neighbouring candles), firstink and
// lastink (x of the first and last inked column), leftink (inked pixels in the
// left axis margin: its labels), plotink (inked pixels inside the plot).
// The price view adds origin (the surface's top left on the screen), hscroll (value,
// maximum, thumb centre x and y, right end x on the screen), lastbar (first and last
// pixel of the last bar's slot), unit, status (the status bar's message) and the
// panes' lines of ChartReportPanes.h, and markups (the price pane's markups as
// "name:items", space-separated) and box lines, one per trade box the last paint drew:
// "box=<markup>,<key>,<type>,<yyyy-mm-dd>,<x of the date's slot>,left,top,right,bottom,
// <percent of its pixels inked>"; then series (the price pane's shown series by tag),
// replay (x of the replay cursor's column, while replay is on) and a box line per tag
// drawn on the price pane: "box=Tag,<tool tag>,<text>,left,top,right,bottom,<percent>".
// The point-and-figure view's report: code, heading, plot, columns (visible
// columns), shown (boxes inside the window), ink (inked pixels inside the plot).
// User-interface thread; no state.

#include "ChartReportSource.h"

#include <QString>

class QImage;

// The report of the facts and the image of the surface; empty when there is no chart.
QString ChartViews_Report(const ChartReportFacts& facts, const QImage& image);
// After the queued notices of the first paint: the surface's image beside the
// report (<path>.png) and the report written whole to `path`.
void ChartViews_WriteReport(const QString& path, ChartReportSource& source);
