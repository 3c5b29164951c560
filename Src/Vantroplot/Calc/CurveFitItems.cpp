/*
 * Filters one unit's items down to those a curve fit can use, and scores a finished fit against
 * the observed values.
 */
#include "CurveFitItems.h"

#include <algorithm>
#include <cmath>

FitItems SelectFitItems(const double* dates, const double* values, size_t n, FitWindow window,
                        bool positiveOnly)
{
    FitItems items;
    if (!std::isfinite(window.left) || !std::isfinite(window.right))
        return items;
    const double lo = std::min(window.left, window.right);
    const double hi = std::max(window.left, window.right);
    items.x.reserve(n);
    items.y.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = dates[i];
        const double v = values[i];
        // The range test is negated so that a NaN date, for which both comparisons are false, is
        // dropped as well.
        if (!(t >= lo && t <= hi) || !std::isfinite(v) || v == kCalcNone)
            continue;
        if (positiveOnly && !(v > 0.0))
            continue;
        items.x.push_back(t);
        items.y.push_back(v);
    }
    return items;
}

double FitGoodness(const double* observed, const double* fitted, size_t n)
{
    if (n == 0)
        return 0.0;
    double mean = 0.0;
    for (size_t i = 0; i < n; ++i)
        mean += observed[i];
    mean /= double(n);
    double rss = 0.0;
    double tss = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double r = fitted[i] - observed[i];
        const double d = observed[i] - mean;
        rss += r * r;
        tss += d * d;
    }
    if (tss == 0.0)
        return 0.0;
    // Observed 1, 2, 3 with fitted 1, 2, 4 gives RSS 1, TSS 2 and 0.5; a fit worse than the plain
    // mean comes out negative.
    const double g = 1.0 - rss / tss;
    return std::isfinite(g) ? g : 0.0;
}
