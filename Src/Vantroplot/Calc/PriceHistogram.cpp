/*
 * Adds the amounts of the visible bars into fixed tables of up and down bands, then scales the
 * drawn bands to lengths in date units. The walk needs ascending dates, as it stops at the first
 * counting bar past x1. An unusable view skips the walk, but its records are still written, with
 * lengths of 0.
 */
#include "PriceHistogram.h"

#include <algorithm>
#include <array>
#include <cmath>

int Calc_PriceBins(int requested)
{
    return std::clamp(requested, 1, kCalcPriceBins);
}

int Calc_PriceHistogram(const double* date, const double* close, const double* amount, size_t count,
                        CalcHistogramBy by, const SCalcHistogramView& view, SCalcPriceBin* out, double* scale)
{
    const int n = Calc_PriceBins(view.bins);
    const double h = (view.ymax - view.ymin) / n;
    std::array<double, kCalcPriceBins> up{}, down{};
    double most = 0.0;
    // h is tested by itself because the difference of two finite limits can overflow.
    const bool sound = std::isfinite(view.ymin) && std::isfinite(view.ymax) && std::isfinite(view.x0) &&
                       std::isfinite(view.x1) && std::isfinite(h) && h > 0.0;
    bool earlier = false;
    double earlierClose = 0.0;
    for (size_t i = 0; sound && i < count; ++i) {
        const double c = close[i];
        if (!Calc_Has(c) || (by == CalcHistogramBy::Volume && !Calc_Has(amount[i])))
            continue;
        if (date[i] > view.x1)
            break;
        if (date[i] >= view.x0 && earlier) {
            // With ymin 10 and h 1, a close of 12.995 gives 2.995 + 0.01 and lands in band 3.
            const double k = std::floor((c - view.ymin) / h + 0.01);
            if (k >= 0.0 && k < double(kCalcPriceBins)) {
                const size_t b = size_t(k);
                // A change that is none counts as 0 (no usable shorts).
                const double a = Calc_Has(amount[i]) ? amount[i] : 0.0;
                if (by == CalcHistogramBy::Volume ? c >= earlierClose : a >= 0.0)
                    up[b] += a;
                else
                    down[b] += by == CalcHistogramBy::Volume ? a : -a;
                most = std::max(most, up[b] + down[b]);
            }
        }
        // Set for bars before x0 too, so the first visible bar can have an earlier close.
        earlier = true;
        earlierClose = c;
    }
    // With extent 40, a date span of 100 and a largest total of 500 the factor is 0.08, which
    // makes that band 40 long.
    const double e = most > 0.0001 ? view.extent * ((view.x1 - view.x0) / most) / 100.0 : 0.0;
    if (scale)
        *scale = e;
    for (int i = 0; i < n; ++i) {
        const double low = view.ymin + i * h;
        out[i] = {low, low + h, up[size_t(i)] * e, down[size_t(i)] * e};
    }
    return n;
}
