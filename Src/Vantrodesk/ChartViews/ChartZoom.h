#pragma once
// The price view's time window, scroll bar and stack geometry as pure functions
// of plain numbers, so every rule is tested without a window.
//
// Dates are normalised day counts (DATE2Normalised: linear across the 1899
// epoch). Units are EPUnits 1 Year .. 5 Day. Every loop here is bounded: stored
// values reach these functions only after ChartViewValues clamped them, but a
// value that slipped through still ends in bounded time with a usable result.
// No state, any thread.
#include "VantrodeskCodes.h"

#include <vector>

namespace ChartZoom {

// Zoom commands (the price view's ids); their spans in days (0 for whole period
// and automatic).
using ChartCmd::ID_ZOOM_3MONTHS, ChartCmd::ID_ZOOM_6MONTHS, ChartCmd::ID_ZOOM_1YEAR, ChartCmd::ID_ZOOM_2YEARS,
    ChartCmd::ID_ZOOM_5YEARS, ChartCmd::ID_ZOOM_10YEARS, ChartCmd::ID_ZOOM_WHOLEPERIOD, ChartCmd::ID_ZOOM_AUTO;
// Ids that are no zoom command become ID_ZOOM_5YEARS.
unsigned NormaliseZoomType(unsigned id);
// The fixed span of a zoom command in days; 0 for whole period and automatic.
double ZoomSpan(unsigned id);

// Calendar steps of a unit (n may be negative). Day steps do not skip weekends.
double AddUnits(double date, int unit, int n);
double StartOfUnit(double date, int unit);
double EndOfUnit(double date, int unit);

// One scroll step by a unit. Days skip the days a week of `daysInWeek` trading
// days leaves out: backwards Sunday below 7 and Saturday too at 5 or less;
// forwards Sunday below 7, and Saturday with Sunday at exactly 5.
double StepBy(double date, int unit, int direction, unsigned daysInWeek);

struct Window {
    double zpMin = 0.0;
    double zpMax = 0.0;
    double period = 0.0;
};

// Bars that fit a client width: width / (barSize + barGap), 0 when the sum is 0.
int BarsThatFit(int clientWidth, unsigned barSize, unsigned barGap);

// The automatic zoom: as many bars as fit, anchored at the first bar when the
// data is short or starts close enough, else at the window's start.
Window AutoZoom(int unit, int barsFit, unsigned daysInWeek, double zpMin, double zpMax, double first, double last);
// The whole data set with a margin after the last bar (3 years, 4 quarters,
// 6 months, 4 weeks).
Window WholePeriod(int unit, double first, double last);

// Horizontal scroll size: 10 when the window from the first bar holds the last whole
// (LastWindowStart is the first; for weeks, whose axis rounds the window out to the end
// of its last week, when the window is as long as the data), else the client width times
// the number of windows in the data, at least two (bounded to 1 << 30).
int HorzScrollSize(int unit, int clientWidth, double period, double first, double last);

struct ScrollSync {
    double zpMin = 0.0;
    double zpMax = 0.0;
    double first = 0.0;
    double last = 0.0;
    int position = -1;   // -1 when the window holds every bar (no position)
};
// The latest window start: the window then ends at the trading period after the last
// bar (StepBy of a five-day week), so the last bar stands whole at the plot's right
// edge (never before `first`, never after `last`: a window shorter than the unit starts
// at the last bar; `last` itself for a window of no length). `first` exactly when the
// window from the first bar ends at or after that trading period, so holds every bar:
// the calendar length alone does not tell, since a window ending on a weekend ends
// where Friday's bar begins.
double LastWindowStart(int unit, double period, double first, double last);
// Brings the window inside the data (a unit without bars, both dates 0, is taken as
// [now, now + 1]; one bar has first == last): it starts no later than LastWindowStart;
// gives the scroll position for a scroll range. Only the first start takes position 0
// and only the latest the range's end, so a step from either end, however many days a
// position stands for, leaves the thumb off that end.
ScrollSync SyncScrollPos(int unit, double zpMin, double period, double first, double last, int range, double now);
// The window start that shows `bar` whole (a replay's last bar): `zpMin` when the window
// holds it already, else the latest start of data ending at that bar (LastWindowStart).
double StartShowing(int unit, double zpMin, double period, double first, double bar);
// The window start for a scroll position: the range runs from `first` to `lastStart`
// (LastWindowStart), so its end shows the last bar at the right edge.
double ScrollToDate(int position, int range, double first, double lastStart);

// Periods of the unit between two dates (days: weeks x 5 unless daysInWeek is 7).
int CountPeriods(int unit, double from, double to, unsigned daysInWeek);

struct BarGeometry {
    int width = 1;
    int gap = 0;
};
// The bar size and gap: as stored under automatic zoom, else sized so that the
// counted periods fill the plot width. Never a width below 1.
BarGeometry BarGeometryFor(bool autoZoom, unsigned barSize, unsigned barGap, int plotWidth, int periods);

// Stack types (the price view's ids).
using ChartCmd::StackNoScroll, ChartCmd::StackFixed, ChartCmd::StackDynamic;
unsigned NormaliseStackType(unsigned id);   // any other id: StackDynamic

struct StackChart {
    int referenceHeight = 0;
    bool shown = true;
};
struct StackLayout {
    int available = 0;          // the height shared out
    bool resetScroll = false;   // types 33002 and 33003 reset the vertical position
    std::vector<int> top;       // per chart (hidden charts: -1)
    std::vector<int> height;    // per chart (hidden charts: 0)
};
// Vertical layout of the charts below a legend of `legendHeight`: the available
// height by stack type, shared out by reference height (integer arithmetic).
StackLayout LayoutStack(const std::vector<StackChart>& charts, int clientHeight, int legendHeight, unsigned stackType,
                        unsigned stackHeight);

} // namespace ChartZoom
