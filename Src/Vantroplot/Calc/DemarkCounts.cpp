/*
 * Turns a column of closes into tag columns in three passes, and computes pivot levels from a
 * single bar. The passes are chained: Calc_TDSetup writes the setup tags, Calc_TDCountdown reads
 * its 'O' and 'C' tags, and Calc_TDCombo reads only 'O'. They compare a close with an earlier one
 * through LookBack, asking for the reference before appending the bar. Tags are written for every
 * bar, 0 where there is none, so the output arrays need no clearing beforehand.
 */
#include "DemarkCounts.h"

#include <algorithm>
#include <vector>

namespace DemarkCounts_detail {

char16_t countTag(unsigned k)
{
    return k < kTDAlphabetSize ? kTDAlphabet[k] : char16_t(0);
}

// The look-back list of one pass: the closes of the last `k` bars appended. The list
// of the original is cut to k before each counting bar is appended, so only the newest
// k closes ever matter; a list never holds more bars than the unit has.
class LookBack
{
public:
    // With a look-back of 0 the ring is empty: Append does nothing, Reference returns the bar's
    // own close, and no bar ever counts.
    LookBack(unsigned k, size_t count) : m_ring(std::min<size_t>(k, count)) {}

    // The close k bars back for a bar whose close is `current` (appended afterwards).
    double Reference(double current) const
    {
        if (m_fill == 0)
            return current;
        // Until the ring is full the oldest close sits in slot 0; once full, m_next points at the
        // oldest, the one Append overwrites next. With k = 2 and closes 10, 9, 8 appended, the
        // slots hold 8 and 9, and the reference is 9.
        return m_fill < m_ring.size() ? m_ring[(m_next + m_ring.size() - m_fill) % m_ring.size()] : m_ring[m_next];
    }
    void Append(double close)
    {
        if (m_ring.empty())
            return;
        m_ring[m_next] = close;
        m_next = m_next + 1 == m_ring.size() ? 0 : m_next + 1;
        m_fill = std::min(m_fill + 1, m_ring.size());
    }

private:
    std::vector<double> m_ring;
    size_t m_next = 0;
    size_t m_fill = 0;
};

constexpr char16_t kOpen = u'O';
constexpr char16_t kComplete = u'C';
constexpr char16_t kBuilding = u'B';
constexpr char16_t kPlus = u'+';
constexpr size_t kNoBar = size_t(-1);

}   // namespace DemarkCounts_detail

void Calc_TDSetup(const double* close, size_t count, unsigned lookBack, unsigned length, char16_t* buySetup,
                  char16_t* sellSetup)
{
    using namespace DemarkCounts_detail;
    LookBack list(lookBack, count);
    size_t buyStart = kNoBar, sellStart = kNoBar, last = kNoBar;
    unsigned i = 0, j = 0;
    // Closes 10, 9, 8, 7 with look-back 2 and length 3: bar 0 has only itself to compare with,
    // bars 1 to 3 count against 10, 10 and 9, and the buy tags end as none, 'O', '2', 'C'.
    for (size_t k = 0; k < count; ++k) {
        buySetup[k] = sellSetup[k] = 0;
        const double c = close[k];
        if (!Calc_Has(c))
            continue;
        last = k;
        const double r = list.Reference(c);
        list.Append(c);
        if (r > c) {
            buySetup[k] = countTag(++i);
            if (buyStart == kNoBar) {
                buyStart = k;
            } else if (i >= length) {
                buySetup[buyStart] = kOpen;
                buySetup[k] = kComplete;
                buyStart = sellStart = kNoBar;
                i = j = 0;
            }
        } else {
            buyStart = kNoBar;
            i = 0;
        }
        if (c > r) {
            sellSetup[k] = countTag(++j);
            if (sellStart == kNoBar) {
                sellStart = k;
            } else if (j >= length) {
                sellSetup[sellStart] = kOpen;
                sellSetup[k] = kComplete;
                buyStart = sellStart = kNoBar;
                i = j = 0;
            }
        } else {
            sellStart = kNoBar;
            j = 0;
        }
    }
    // The last bar with a close either counted or ended the run, so an open run reaches up to it
    // and only one side can be open. 'B' is written first, so that a run of a single bar ends up
    // with 'C'.
    if (buyStart != kNoBar) {
        buySetup[buyStart] = kBuilding;
        buySetup[last] = kComplete;
    }
    if (sellStart != kNoBar) {
        sellSetup[sellStart] = kBuilding;
        sellSetup[last] = kComplete;
    }
}

void Calc_TDCountdown(const double* close, const char16_t* buySetup, const char16_t* sellSetup, size_t count,
                      unsigned lookBack, unsigned length, char16_t* buyCountdown, char16_t* sellCountdown)
{
    using namespace DemarkCounts_detail;
    LookBack buyList(lookBack, count), sellList(lookBack, count);
    bool buyAnchor = false, sellAnchor = false, buyArmed = false, sellArmed = false;
    double buyRef = kCalcNone, sellRef = kCalcNone;
    unsigned buyCount = 0, sellCount = 0;
    for (size_t k = 0; k < count; ++k) {
        buyCountdown[k] = sellCountdown[k] = 0;
        const double c = close[k];
        if (!Calc_Has(c))
            continue;
        // buyArmed is left alone here, so a buy countdown already running goes on with a count of
        // 0 and the new reference.
        if (buySetup[k] == kOpen) {
            buyAnchor = true;
            buyRef = c;
            buyCount = 0;
            sellArmed = false;
        } else if (buySetup[k] == kComplete) {
            buyArmed = true;
        }
        bool buyStep = true;
        if (sellSetup[k] == kOpen) {
            sellAnchor = true;
            sellRef = c;
            sellCount = 0;
            buyArmed = false;
            if (buyAnchor)
                buyList.Append(c);
            buyStep = false;
        } else if (sellSetup[k] == kComplete) {
            sellArmed = true;
        }
        if (buyStep) {
            // The completing bar can itself be counted, as it was armed just above. In the setup
            // example the list then holds 9 and 8, so close 7 is below 9 and gets '1'.
            if (buyArmed) {
                const double r = buyList.Reference(c);
                buyList.Append(c);
                if (r > c) {
                    buyCountdown[k] = countTag(++buyCount);
                    if (buyCount >= length) {
                        buyCount = 0;
                        buyAnchor = buyArmed = false;
                    }
                } else if (!Calc_Has(buyRef)) {
                    // No reference close: no decision either way.
                } else if (c > buyRef) {
                    // The anchor stays set after a cancel, so closes keep entering the list while
                    // the side waits for another 'C'.
                    buyArmed = false;
                } else {
                    buyCountdown[k] = kPlus;
                }
            } else if (buyAnchor) {
                buyList.Append(c);
            }
        }
        if (sellArmed) {
            const double r = sellList.Reference(c);
            sellList.Append(c);
            if (c > r) {
                sellCountdown[k] = countTag(++sellCount);
                if (sellCount >= length) {
                    sellCount = 0;
                    sellAnchor = sellArmed = false;
                }
            } else if (Calc_Has(sellRef) && c >= sellRef) {
                // An unset reference is the lowest double, which any close present passes; without
                // the Calc_Has test the bar would be tagged '+' against no reference at all.
                sellCountdown[k] = kPlus;
            }
        } else if (sellAnchor) {
            sellList.Append(c);
        }
    }
}

void Calc_TDCombo(const double* close, const char16_t* buySetup, const char16_t* sellSetup, size_t count,
                  unsigned lookBack, unsigned length, char16_t* buyCombo, char16_t* sellCombo)
{
    using namespace DemarkCounts_detail;
    LookBack buyList(lookBack, count), sellList(lookBack, count);
    bool buyActive = false, sellActive = false;
    double buyRef = kCalcNone, sellRef = kCalcNone;
    unsigned buyCount = 0, sellCount = 0;
    for (size_t k = 0; k < count; ++k) {
        buyCombo[k] = sellCombo[k] = 0;
        const double c = close[k];
        if (!Calc_Has(c))
            continue;
        if (buySetup[k] == kOpen) {
            // Unlike in the countdown, the other side's 'O' does not stop this one, so both combos
            // can run at once.
            buyRef = c;
            buyCount = 0;
            buyActive = true;
        }
        if (sellSetup[k] == kOpen) {
            sellRef = c;
            sellCount = 0;
            sellActive = true;
        }
        if (buyActive) {
            // On the first combo the list is still empty at the 'O' bar, so its close is compared
            // with itself, equals the reference and gives '+'. Later combos start with closes kept
            // from the earlier ones.
            const double r = buyList.Reference(c);
            buyList.Append(c);
            if (r > c) {
                buyCombo[k] = countTag(++buyCount);
                if (buyCount >= length) {
                    buyActive = false;
                    buyCount = 0;
                }
            } else if (c > buyRef) {
                buyActive = false;
            } else {
                buyCombo[k] = kPlus;
            }
        }
        if (sellActive) {
            const double r = sellList.Reference(c);
            sellList.Append(c);
            if (c > r) {
                sellCombo[k] = countTag(++sellCount);
                if (sellCount >= length) {
                    sellActive = false;
                    sellCount = 0;
                }
            } else if (c >= sellRef) {
                sellCombo[k] = kPlus;
            }
        }
    }
}

SPivotLevels Calc_PivotLevels(int method, double open, double high, double low, double close)
{
    SPivotLevels out;
    const double range = high - low;
    // One method per call: a combination such as 2 | 4 matches no case and returns zeros.
    switch (method) {
    case PivotMethod_Standard:
        out.p = (high + low + close) / 3.0;
        out.r1 = 2.0 * out.p - low;
        out.s1 = 2.0 * out.p - high;
        out.r2 = out.p + range;
        out.s2 = out.p - range;
        break;
    case PivotMethod_Fibonacci:
        out.p = (high + low + close) / 3.0;
        out.r1 = out.p + 0.382 * range;
        out.r2 = out.p + 0.618 * range;
        out.r3 = out.p + 1.0 * range;
        out.s1 = out.p - 0.382 * range;
        out.s2 = out.p - 0.618 * range;
        out.s3 = out.p - 1.0 * range;
        break;
    // Open 9, high 12, low 8, close 10 gives x = 24 + 8 + 10 = 42, so p = 10.5, r1 = 13 and s1 =
    // 9.
    case PivotMethod_Demark: {
        const double x = open > close   ? high + 2.0 * low + close
                         : close > open ? 2.0 * high + low + close
                                        : high + low + 2.0 * close;
        out.p = x / 4.0;
        out.r1 = x / 2.0 - low;
        out.s1 = x / 2.0 - high;
        break;
    }
    default:
        break;
    }
    return out;
}

int Calc_PivotLevelOfUnit(int unit)
{
    switch (unit) {
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    default:
        return 0;
    }
}
