#include "Annotations/DCurves/DCurvePath.h"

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
