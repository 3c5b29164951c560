/*
 * Computes trend codes, body codes, Heikin-Ashi bars and the price range, each in its own forward
 * loop; the loops share only the hasPrices test. CalcBarsPass promises the same results bit for
 * bit, so a change to a rule here needs the same change there.
 */
#include "PriceBars.h"

#include <algorithm>

namespace {

inline bool hasPrices(const CalcBars& b, size_t i)
{
    return Calc_Has(b.open[i]) && Calc_Has(b.high[i]) && Calc_Has(b.low[i]) && Calc_Has(b.close[i]);
}

}   // namespace

void Calc_TrendCodes(const CalcBars& bars, int* trend)
{
    double previousClose = 0.0;
    bool havePrevious = false;
    for (size_t i = 0; i < bars.count; ++i) {
        trend[i] = OHLCvTrend_First;
        if (!hasPrices(bars, i))
            continue;
        if (havePrevious)
            trend[i] = OHLCv_TrendCode(previousClose, bars.open[i], bars.close[i]);
        // A bar without prices leaves this as it was, so the comparison reaches across gaps. After
        // a close of 10, open 11 and close 10.5 give 1 + 0 + 4 = 5.
        previousClose = bars.close[i];
        havePrevious = true;
    }
}

int Calc_TrendCodes_WarmUp()
{
    return 1;
}

void Calc_BodyCodes(const CalcBars& bars, int* body)
{
    for (size_t i = 0; i < bars.count; ++i)
        body[i] = hasPrices(bars, i) ? OHLCv_BodyCode(bars.open[i], bars.high[i], bars.low[i], bars.close[i]) : 0;
}

void Calc_HeikinAshi(const CalcBars& bars, const CalcHeikinAshi& ha)
{
    bool inRun = false;   // the previous bar had prices
    for (size_t i = 0; i < bars.count; ++i) {
        ha.trend[i] = 0;
        ha.body[i] = 0;
        // This clearing comes before the prices of bar i are read, so the outputs must not share
        // arrays with `bars`.
        ha.open[i] = ha.high[i] = ha.low[i] = ha.close[i] = kCalcNone;
        if (!hasPrices(bars, i)) {
            inRun = false;
            continue;
        }
        if (inRun) {
            const CalcHeikinAshiBar b = Calc_HeikinAshiBar(bars.open[i - 1], bars.close[i - 1], ha.close[i - 1],
                                                           bars.open[i], bars.high[i], bars.low[i], bars.close[i]);
            ha.open[i] = b.open;
            ha.high[i] = b.high;
            ha.low[i] = b.low;
            ha.close[i] = b.close;
            ha.trend[i] = b.trend;
            ha.body[i] = b.body;
        }
        inRun = true;
    }
}

int Calc_HeikinAshi_WarmUp()
{
    return 1;
}

CalcRange Calc_PriceRange(const CalcBars& bars)
{
    CalcRange r{kCalcNone, 0.0};
    for (size_t i = 0; i < bars.count; ++i) {
        if (!hasPrices(bars, i))
            continue;
        // The first low replaces the marker before std::min can compare with it.
        if (r.min == kCalcNone)
            r.min = bars.low[i];
        r.min = std::min(r.min, bars.low[i]);
        r.max = std::max(r.max, bars.high[i]);
    }
    return r;
}
