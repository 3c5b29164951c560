/*
 * Turns closes into box numbers, box numbers into X and O columns, and columns into volume rows.
 * PFigure_Columns asks PFigure_BoxNumber for the box of each positive close and, where a glyph
 * results, takes its price and size from PFigure_BoxPrice and PFigure_BoxSize. PFigure_VolumeBins
 * reads such column and box arrays and relies on column numbers that never fall.
 */
#include "PointFigure.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kBandCount = sizeof kPFigureBands / sizeof kPFigureBands[0];

bool usable(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// A box number inside the limit, else none.
double bounded(double k)
{
    return std::isfinite(k) && std::fabs(k) <= kPFigureBoxLimit ? k : kCalcNone;
}

double traditionalBox(double p)
{
    if (p > kPFigureBands[kBandCount - 1].from)
        return 0.0;
    // The first band whose next band starts at or above p: a boundary price belongs
    // to the lower band.
    for (size_t i = 0; i + 1 < kBandCount; ++i) {
        // For 22.5 the band from 20 is taken: trunc(2.5 / 1) + 57 = box 59. Exactly 20 stays in
        // the band from 5: 15 / 0.5 + 27 = 57, the number the next band starts with.
        const PFigureBand& b = kPFigureBands[i];
        if (kPFigureBands[i + 1].from >= p)
            return std::trunc((p - b.from) / b.box) + b.firstBox;
    }
    return 0.0;
}

double traditionalPrice(double k)
{
    k = std::trunc(k);
    if (k > kPFigureBands[kBandCount - 1].firstBox)
        return 0.0;
    for (size_t i = 0; i + 1 < kBandCount; ++i) {
        // Box 59 gives 20 + (59 - 57) * 1 = 22, the lower edge of the box and not the close that
        // fell into it.
        const PFigureBand& b = kPFigureBands[i];
        if (kPFigureBands[i + 1].firstBox >= k)
            return b.from + (k - b.firstBox) * b.box;
    }
    return 0.0;
}

}   // namespace

double PFigure_BoxNumber(const PFigureBoxing& boxing, double p)
{
    if (!usable(p))
        return kCalcNone;
    switch (boxing.method) {
    case PFigure_Traditional: return traditionalBox(p);
    case PFigure_Manual: {
        const double b = boxing.boxSize;
        if (!usable(b))
            return kCalcNone;
        // b * 0.01 is added after the division, so it is a share of a box: with b = 2, a close of
        // 19.97 gives 9.985 + 0.02 = 10.005, box 10.
        return bounded(std::trunc(std::floor(p / b + b * 0.01)));
    }
    case PFigure_Percent: {
        const double q = boxing.boxPercent / 100.0;
        if (!usable(q))
            return kCalcNone;
        // Truncation goes towards zero, so box 0 reaches to both sides of price 1: at 0.5 percent,
        // 1.01 gives 0.86 and 0.99 gives -0.87, both box 0.
        return bounded(std::trunc(std::log10(p) / q));
    }
    default: return kCalcNone;
    }
}

double PFigure_BoxPrice(const PFigureBoxing& boxing, double k)
{
    if (!Calc_Has(k) || !std::isfinite(k))
        return kCalcNone;
    switch (boxing.method) {
    case PFigure_Traditional: return traditionalPrice(k);
    case PFigure_Manual: return k * boxing.boxSize;
    case PFigure_Percent: return std::pow(10.0, k * (boxing.boxPercent / 100.0));
    default: return kCalcNone;
    }
}

double PFigure_BoxSize(const PFigureBoxing& boxing, double boxPrice)
{
    switch (boxing.method) {
    case PFigure_Traditional: return Calc_Has(boxing.highestClose) ? boxing.highestClose * 0.01 : 0.5;
    case PFigure_Manual: return boxing.boxSize;
    case PFigure_Percent: return boxPrice * (boxing.boxPercent / 100.0);
    default: return kCalcNone;
    }
}

PFigureColumnsResult PFigure_Columns(const double* close, size_t n, const PFigureBoxing& boxing, unsigned reversals,
                                     const PFigureColumnsOut& out)
{
    PFigureColumnsResult r;
    const double turn = reversals ? double(reversals) : 1.0;
    int c = 0;
    // The first box at least `turn` away from 0 opens column 1, as X above 0 and as O below.
    double last = 0.0;   // L
    int direction = 0;   // d
    for (size_t i = 0; i < n; ++i) {
        out.x[i] = kCalcNone;
        out.box[i] = kCalcNone;
        out.boxPrice[i] = kCalcNone;
        out.glyph[i] = 0;
        out.column[i] = c;
        const double p = close[i];
        if (!(p > 0.0))
            continue;
        const double k = PFigure_BoxNumber(boxing, p);
        if (!Calc_Has(k))
            continue;
        out.box[i] = k;
        if (k == last)
            continue;
        if (k > last) {
            if (direction <= 0) {
                if (k - last < turn)
                    continue;
                ++c;
            }
            out.glyph[i] = u'X';
            direction = 1;
        } else {
            if (direction >= 0) {
                // `last` stays at the last glyph's box when a turn is too small, so small steps
                // back add up. With three boxes to turn, 59, 61, 59, 58 marks 59 and 61 as X,
                // skips 59 (2 back) and opens an O column at 58 (3 back).
                if (last - k < turn)
                    continue;
                ++c;
            }
            out.glyph[i] = u'O';
            direction = -1;
        }
        out.column[i] = c;
        out.boxPrice[i] = PFigure_BoxPrice(boxing, k);
        out.boxSize[i] = PFigure_BoxSize(boxing, out.boxPrice[i]);
        last = k;
        out.x[i] = c;
        if (!Calc_Has(r.boxMin) || k < r.boxMin)
            r.boxMin = k;
        if (!Calc_Has(r.boxMax) || k > r.boxMax)
            r.boxMax = k;
    }
    r.columns = c;
    return r;
}

double PFigure_VolumeBins(const double* column, const double* box, const double* close, const double* volume,
                          size_t n, double x0, double x1, double* up, double* down)
{
    for (int k = 0; k < kPFigureBins; ++k)
        up[k] = down[k] = 0.0;
    double top = 0.0;
    double earlier = kCalcNone;   // close of the earlier item with a close and a volume
    for (size_t i = 0; i < n; ++i) {
        if (!Calc_Has(close[i]) || !Calc_Has(volume[i]))
            continue;
        if (column[i] > x1)
            break;
        if (x0 <= column[i] && Calc_Has(earlier) && Calc_Has(box[i])) {
            const double k = std::trunc(box[i]);
            if (k >= 0.0 && k < kPFigureBins) {
                const int row = int(k);
                (close[i] >= earlier ? up : down)[row] += volume[i];
                top = std::max(top, up[row] + down[row]);
            }
        }
        // Also kept for closes left of x0 or without a box, so the first close in view can have
        // one to compare with.
        earlier = close[i];
    }
    return top;
}
