#pragma once
// Codes and derived values of price bars as pure functions over contiguous arrays:
// trend codes against the previous close, full-body codes, Heikin-Ashi bars and the
// price range of a run of bars; the one-pass form of them all, also resumable.
//
// Arrays hold one entry per bar in date order (the bars of one period unit); a bar
// "has prices" when its open, high, low and close all have a value (kCalcNone marks
// a missing one). Outputs are written for every bar: 0 codes and kCalcNone values
// where nothing is computed. No state between calls; any thread.
#include "CalcNone.h"
#include <algorithm>
#include <cstddef>
#include <initializer_list>

// Trend codes: 0 first valid bar of the unit; bit 0 set (1, 5) = close at or above
// the previous close; 5 and 6 = close below open.
enum : int {
    OHLCvTrend_First = 0,
    OHLCvTrend_UpUp = 1,       // close >= previous close, close >= open
    OHLCvTrend_DownUp = 2,     // close < previous close, close >= open
    OHLCvTrend_UpDown = 5,     // close >= previous close, close < open
    OHLCvTrend_DownDown = 6,   // close < previous close, close < open
};

// The span of one bar on a value axis: its low and high when it has a low (a missing
// high stays missing); without a low, the lowest and highest of the open, high and
// close it has, since a line of closes draws a bar of closes only. False when the bar
// has none of them (low and high are then kCalcNone).
inline bool Calc_BarSpan(double open, double high, double low, double close, double& spanHigh, double& spanLow)
{
    spanHigh = high;
    spanLow = low;
    if (Calc_Has(low))
        return true;
    spanHigh = spanLow = kCalcNone;
    for (const double v : {open, high, close})
        if (Calc_Has(v)) {
            spanHigh = Calc_Has(spanHigh) ? std::max(spanHigh, v) : v;
            spanLow = Calc_Has(spanLow) ? std::min(spanLow, v) : v;
        }
    return Calc_Has(spanLow);
}

// Trend code of one bar against the previous valid close (1, 2, 5 or 6).
// Computed without branches: on real bars both tests go either way at random.
inline int OHLCv_TrendCode(double previousClose, double open, double close)
{
    const int down = !(close >= previousClose);   // 1 2 / 5 6: one more when down
    const int downBody = !(close >= open);        // four more when the body falls
    return OHLCvTrend_UpUp + down + 4 * downBody;
}

// Body code: 1 a full up body (high = max(open, close), low = min(open, close),
// open < close), 2 the same with open > close, else 0 (wicks, or open = close).
inline int OHLCv_BodyCode(double open, double high, double low, double close)
{
    const int full = (high == (open < close ? close : open)) & (low == (close < open ? close : open));
    return full * (int(open < close) + 2 * int(open > close));
}

struct CalcBars
{
    const double* open;
    const double* high;
    const double* low;
    const double* close;
    size_t count;
};

// Trend code of every bar against the previous bar with prices; 0 for the first bar
// with prices and for bars without.
void Calc_TrendCodes(const CalcBars& bars, int* trend);
int Calc_TrendCodes_WarmUp();

// Body code of every bar with prices; 0 for bars without.
void Calc_BodyCodes(const CalcBars& bars, int* body);

// Heikin-Ashi bars. A run of bars with prices starts again after every bar without.
// The first bar of a run has no Heikin-Ashi values; each later one has
//   close = (open + high + low + close) / 4,
//   open = (previous bar's own open + own close) / 2,
//   high = max(high, HA open, HA close), low = min(low, HA open, HA close),
// its body code on those values and its trend code against the previous bar's HA
// close (0 while that has none, so the second bar of a run has none either).
struct CalcHeikinAshi
{
    double* open;
    double* high;
    double* low;
    double* close;
    int* trend;
    int* body;
};
void Calc_HeikinAshi(const CalcBars& bars, const CalcHeikinAshi& ha);

// One Heikin-Ashi bar of a run past its first: from the previous bar's own open and
// close, the previous bar's HA close (kCalcNone: no trend code) and this bar's prices.
struct CalcHeikinAshiBar
{
    double open, high, low, close;
    int trend, body;
};
inline CalcHeikinAshiBar Calc_HeikinAshiBar(double previousOpen, double previousClose, double previousHaClose,
                                            double open, double high, double low, double close)
{
    CalcHeikinAshiBar r;
    r.close = (open + high + low + close) * 0.25;
    r.open = (previousOpen + previousClose) * 0.5;
    r.high = std::max({high, r.open, r.close});
    r.low = std::min({low, r.open, r.close});
    r.trend = Calc_Has(previousHaClose) ? OHLCv_TrendCode(previousHaClose, r.open, r.close) : 0;
    r.body = OHLCv_BodyCode(r.open, r.high, r.low, r.close);
    return r;
}
int Calc_HeikinAshi_WarmUp();   // bars of a run without values

// The price pane's range of a unit: the lowest low of the bars with prices (kCalcNone
// without any) and the highest high, never below 0 (0 without any).
struct CalcRange
{
    double min;
    double max;
};
CalcRange Calc_PriceRange(const CalcBars& bars);

// Everything above for one bar, as the array kernels give it.
struct CalcBarCodes
{
    int trend;
    int body;
    double haOpen;
    double haHigh;
    double haLow;
    double haClose;
    int haTrend;
    int haBody;
};

// The kernels above in one pass, bar by bar: fed the bars of a unit in date order it
// returns what Calc_TrendCodes, Calc_BodyCodes and Calc_HeikinAshi give for each bar
// (bit for bit), and Range() is Calc_PriceRange of the bars fed so far. Lets a caller
// read its bars from wherever they lie and store the results in the same loop, with
// no copy into columns and back. A value, one per pass; any thread.
class CalcBarsPass
{
public:
    CalcBarCodes Next(double open, double high, double low, double close)
    {
        CalcBarCodes r{OHLCvTrend_First, 0, kCalcNone, kCalcNone, kCalcNone, kCalcNone, 0, 0};
        if (!(Calc_Has(open) && Calc_Has(high) && Calc_Has(low) && Calc_Has(close))) {
            m_inRun = false;
            return r;
        }
        if (m_havePrevious)
            r.trend = OHLCv_TrendCode(m_previousClose, open, close);
        r.body = OHLCv_BodyCode(open, high, low, close);
        if (m_range.min == kCalcNone)
            m_range.min = low;
        m_range.min = std::min(m_range.min, low);
        m_range.max = std::max(m_range.max, high);
        if (m_inRun) {
            const CalcHeikinAshiBar ha =
                Calc_HeikinAshiBar(m_previousOpen, m_previousClose, m_previousHaClose, open, high, low, close);
            r.haOpen = ha.open;
            r.haHigh = ha.high;
            r.haLow = ha.low;
            r.haClose = ha.close;
            r.haTrend = ha.trend;
            r.haBody = ha.body;
        }
        // Within a run the previous bar with prices is the previous bar, so one close
        // serves both the trend code and the next Heikin-Ashi open.
        m_previousOpen = open;
        m_previousClose = close;
        m_previousHaClose = r.haClose;
        m_havePrevious = true;
        m_inRun = true;
        return r;
    }
    CalcRange Range() const { return m_range; }

private:
    double m_previousOpen = 0.0;
    double m_previousClose = 0.0;            // of the last bar with prices
    double m_previousHaClose = kCalcNone;    // of the previous bar
    CalcRange m_range{kCalcNone, 0.0};
    bool m_havePrevious = false;             // a bar with prices came before
    bool m_inRun = false;                    // the previous bar had prices
};

// The pass resumed, for a recalculation after the bars changed from bar `from` on
// (each bar's results depend on it and the bars before it only). The pass's state is
// more than its results hold (the last bar with prices, the range so far), so the pass
// after every bar is kept: `states` has `count` entries, those of [from, count) are
// written, and the pass starts at bar `from` from states[from - 1] (from 0: a new pass).
// read(i) answers bar i's prices (CalcBarPrices), store(i, codes) takes its results;
// the answer is the range of all `count` bars. Given states left by an earlier pass
// over the same bars before `from`, every result is bit for bit the whole pass's.
struct CalcBarPrices
{
    double open, high, low, close;
};
template <class Read, class Store>
CalcRange Calc_BarsPassResumable(size_t count, size_t from, CalcBarsPass* states, Read&& read, Store&& store)
{
    from = std::min(from, count);
    CalcBarsPass pass = from > 0 ? states[from - 1] : CalcBarsPass();
    for (size_t i = from; i < count; ++i) {
        const CalcBarPrices b = read(i);
        store(i, pass.Next(b.open, b.high, b.low, b.close));
        states[i] = pass;
    }
    return pass.Range();
}
