#pragma once
// Kernel of the price histograms (price by volume, price by shorts) as a pure function
// over the columns of one period unit (items in date order): the visible price range
// split into equal bands, and per band the amounts of the visible bars that closed in it,
// split into an up and a down part.
//
// Bins live in a fixed table of kCalcPriceBins; a bin count outside 1..kCalcPriceBins is
// brought to the nearest bound, so no record reads past the table. Nothing is allocated.
// No state between calls; any thread.
#include "CalcNone.h"
#include <cstddef>

inline constexpr int kCalcPriceBins = 256;

// What decides a bar's side and its amount.
enum class CalcHistogramBy {
    // Price by volume: a bar counts with a valid close and a valid volume; it goes up
    // when its close is at or above the previous counting bar's close; amount = volume.
    Volume,
    // Price by shorts: every bar with a valid close counts; it goes up when its change
    // is at or above 0 (amount = change), else down (amount = -change).
    Change,
};

// The view a histogram describes: prices ymin..ymax, dates x0..x1.
struct SCalcHistogramView
{
    double ymin = 0.0, ymax = 0.0, x0 = 0.0, x1 = 0.0;
    int bins = 20;
    double extent = 40.0;   // longest bar in percent of the date span
};

// One band: its prices and the lengths of its two parts in date units.
struct SCalcPriceBin
{
    double low = 0.0, high = 0.0, up = 0.0, down = 0.0;
};

// The bin count the histogram uses for a requested one (1..kCalcPriceBins).
int Calc_PriceBins(int requested);

// Bins the bars dated x0..x1 (a bar dated after x1 ends the walk; a bar is only counted
// when an earlier counting bar exists, inside the view or before it) by k = floor((close
// - ymin) / h + 0.01), h = (ymax - ymin) / bins; bands 0..255 gather (also those above
// the drawn ones, which still set the longest bar), others are dropped. The lengths are
// scaled so the largest band total is `extent` percent of x1 - x0 (all 0 when no total
// exceeds 0.0001). A view whose limits are not finite numbers or whose price span is
// not positive counts no bar. Writes Calc_PriceBins(view.bins) records into `out` and
// returns that count. `amount` is the volume (Volume) or the change (Change). `scale`
// (may be null) receives the factor from amounts to lengths (0 when nothing counted).
int Calc_PriceHistogram(const double* date, const double* close, const double* amount, size_t count,
                        CalcHistogramBy by, const SCalcHistogramView& view, SCalcPriceBin* out,
                        double* scale = nullptr);
