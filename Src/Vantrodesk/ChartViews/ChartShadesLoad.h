#pragma once
// The shade-set load both chart windows answer a shades chart's "Load..." with
// (sink SNK_CtrlShadesLoad, wParam = the shades chart's opaque id): the user picks
// an item among the attached stores; a shade set ("$ShadeSet") replaces the
// chart's bands, one per item of the set from its "Begin" and "End" (yyyymmdd) in
// the set's "Color", and names the chart after the set, its path and its
// "Description". The shades chart keeps the bands in its own saved node, so
// they come back when the window is opened again, and hands them to every chart
// of the view that shows shades.
//
//   int On_CtrlShadesLoad(DovraField*, WPARAM w, LPARAM) {
//       return ChartViews_LoadShadeSet(view, ChartViews_ShadesChart(w), module); }
//
// Failures (an item that is no shade set, an item of the set without a valid
// "Begin" or "End", a set the store cannot page in) are reported as the error
// event under the caller's module; the chart then keeps every band it had. A
// cancelled picker changes nothing. Ownership: the chart belongs to the view,
// the stores to the application. User-interface thread only. "No value": an id
// that names no live shades chart is null and the load does nothing.
#include "DovrauiMessage.h"

#include <QString>

class ChartShadesCtrl;
class QWidget;

// The live shades chart an opaque id names, else null.
ChartShadesCtrl* ChartViews_ShadesChart(WPARAM id);
// Runs the load; returns 1 (the sink's "handled"), also when nothing was loaded.
int ChartViews_LoadShadeSet(QWidget* parent, ChartShadesCtrl* shades, const QString& module);
