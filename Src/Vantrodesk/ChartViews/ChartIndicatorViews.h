#pragma once
// Registers the indicator chart windows of the chart library with the chart factory:
// one builder per keyword of the window table (ChartIndicatorCtrl): the window, its
// series (when the series exists) and the hidden advisor result series.
// A keyword already registered keeps its builder. Call on the user-interface thread
// before the first view builds its stack. Returns how many keywords were registered.
int ChartViews_RegisterIndicatorCharts();
