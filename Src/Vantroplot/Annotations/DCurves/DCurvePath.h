#pragma once
// The line of a fitted curve as world segments, before any axis sees a value: a
// sample that is "no value" (not above -DBL_MAX) or not finite (a power law past its
// critical time, a NaN) breaks the line, so it never reaches the value axis.
//
// Pure functions over the sample dates and the device points drawn; the caller maps
// the segments to the device and picks the pen by `extension`. Threads: any.
#include <QPoint>
#include <functional>
#include <limits>
#include <vector>

struct SDCurveSegment
{
    double x0, y0, x1, y1;
    bool extension;   // the segment's end lies past the right limit: the extension pen
};

// `xs` ascending sample dates; `value` the fit at a date; `right` the right limit;
// samples after `replayDate` are skipped without breaking the line (NaN: no replay).
std::vector<SDCurveSegment> DCurve_Segments(const std::vector<double>& xs, const std::function<double(double)>& value,
                                            double right,
                                            double replayDate = std::numeric_limits<double>::quiet_NaN());

// Device pixels from `p` to the nearest point of the line joining `points` in order
// (measured across the line, so a steep stretch is hit as wide as it is drawn); a
// single point: the distance to it; none: infinity.
double DCurve_LineDistance(const QPoint* points, long long count, const QPoint& p);
