/*
 * Turns sampled values into the line segments of a curve and measures how far a device point lies
 * from a drawn line; neither function keeps state between calls.
 */
#include "Annotations/DCurves/DCurvePath.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

std::vector<SDCurveSegment> DCurve_Segments(const std::vector<double>& xs, const std::function<double(double)>& value,
                                            double right, double replayDate)
{
    std::vector<SDCurveSegment> segments;
    bool havePrevious = false;
    double px = 0.0, py = 0.0;
    for (double x : xs) {
        if (!std::isnan(replayDate) && x > replayDate)
            continue;
        const double y = value(x);
        // Negated so that a NaN, which fails every comparison, breaks the line too; clearing the
        // flag keeps the next sample from being joined across the gap.
        if (!(y > -DBL_MAX) || !std::isfinite(y)) {
            havePrevious = false;
            continue;
        }
        if (havePrevious)
            segments.push_back(SDCurveSegment{px, py, x, y, x > right});
        px = x;
        py = y;
        havePrevious = true;
    }
    return segments;
}

double DCurve_LineDistance(const QPoint* points, long long count, const QPoint& p)
{
    double best = HUGE_VAL;
    for (long long i = 0; i < count; ++i) {
        const double ax = points[i].x(), ay = points[i].y();
        // The last point is paired with itself, which gives length 0 and t = 0, so a single point
        // still yields its distance.
        const double bx = i + 1 < count ? points[i + 1].x() : ax, by = i + 1 < count ? points[i + 1].y() : ay;
        const double dx = bx - ax, dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        // The foot of the perpendicular, held within the segment.
        const double t = length2 > 0.0 ? std::clamp(((p.x() - ax) * dx + (p.y() - ay) * dy) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(p.x() - (ax + t * dx), p.y() - (ay + t * dy)));
    }
    return best;
}
