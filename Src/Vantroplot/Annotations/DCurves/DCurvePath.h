#pragma once
// The line of a fitted curve as world segments, before any axis sees a value: a
// sample that is "no value" (not above -DBL_MAX) or not finite (a power law past its
// critical time, a NaN) breaks the line, so it never reaches the value axis.
//
// Pure function over the sample dates; the caller maps the segments to the device
// and picks the pen by `extension`. Threads: any.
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
