/*
 * Two ways to find extremes of an array with absent entries. The range-maximum structure copies
 * the values, stores maxima of whole blocks and of power-of-two runs of blocks, and joins two
 * table reads with direct scans of the ragged ends. Lowest values go through the same structure
 * negated, so both questions share one code path. Separately, the widening functions stretch a
 * given lo .. hi over an array; their fast form must match a plain sequential walk exactly, and
 * falls back to it where order matters.
 */
#include "Calc/RangeExtremes.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

double scanMax(const double* v, size_t first, size_t last)
{
    double m = kCalcNone;
    for (size_t i = first; i < last; ++i)
        m = std::max(m, v[i]);
    return m;
}

// The walk of Calc_WidenRange, one value after the other.
void widenWalk(const double* v, size_t count, double& lo, double& hi)
{
    for (size_t i = 0; i < count; ++i) {
        if (!Calc_Has(v[i]))
            continue;
        // Order matters when lo starts above hi, since one value moves only one end. From lo 10,
        // hi -10, the values 5, 7 give 5 .. 7, but 7, 5 leave hi at -10.
        if (v[i] < lo)
            lo = v[i];
        else if (v[i] > hi)
            hi = v[i];
    }
}

} // namespace

void Calc_WidenRange(const double* values, size_t count, double& lo, double& hi)
{
    if (!(lo <= hi)) {
        widenWalk(values, count, lo, hi);
        return;
    }
    // Four independent lanes: the walk's one chain of comparisons would wait on each
    // result before the next. An absent value counts as +inf to the lows, -inf to the highs.
    constexpr double inf = std::numeric_limits<double>::infinity();
    double l0 = inf, l1 = inf, l2 = inf, l3 = inf, h0 = -inf, h1 = -inf, h2 = -inf, h3 = -inf;
    auto take = [](double v, double& l, double& h) {
        const bool has = Calc_Has(v);
        const double forLow = has ? v : inf, forHigh = has ? v : -inf;
        l = forLow < l ? forLow : l;
        h = forHigh > h ? forHigh : h;
    };
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        take(values[i], l0, h0);
        take(values[i + 1], l1, h1);
        take(values[i + 2], l2, h2);
        take(values[i + 3], l3, h3);
    }
    for (; i < count; ++i)
        take(values[i], l0, h0);
    // With no value present these stay +inf and -inf, so neither test below can change the range.
    const double low = std::min(std::min(l0, l1), std::min(l2, l3));
    const double high = std::max(std::max(h0, h1), std::max(h2, h3));
    // A zero extreme beyond a range on one side of zero: which zero the walk keeps
    // depends on the order of the values, so the walk decides.
    if ((low == 0.0 && low < lo) || (high == 0.0 && high > hi)) {
        // lo and hi are still as given here, so the walk starts from the caller's range.
        widenWalk(values, count, lo, hi);
        return;
    }
    if (low < lo)
        lo = low;
    if (high > hi)
        hi = high;
}

void Calc_WidenRangeResumable(const double* values, size_t count, double lo, double hi, size_t from,
                              CalcWidenState* states)
{
    from = std::min(from, count);
    if (from > 0) {
        // The given lo .. hi are ignored when resuming, so the states before `from` must still
        // match the values before it.
        lo = states[from - 1].lo;
        hi = states[from - 1].hi;
    }
    for (size_t i = from; i < count; ++i) {
        widenWalk(values + i, 1, lo, hi);
        states[i] = CalcWidenState{lo, hi};
    }
}

void Calc_RangeMax::Build(const double* values, size_t count)
{
    m_values.assign(values, values + count);
    for (double& v : m_values)
        if (!Calc_Has(v))
            v = kCalcNone;   // NaN takes no part either
    // Only whole blocks enter the table: 100 values make 3 blocks, and values 96 to 99 are always
    // scanned directly.
    m_blocks = count / kBlock;
    m_levels.assign(m_blocks == 0 ? 0 : size_t(std::bit_width(m_blocks)) * m_blocks, kCalcNone);
    makeLevels(0);
}

void Calc_RangeMax::ReplaceTail(size_t from, const double* values)
{
    if (from >= m_values.size())
        return;
    for (size_t i = from; i < m_values.size(); ++i)
        m_values[i] = Calc_Has(values[i - from]) ? values[i - from] : kCalcNone;
    makeLevels(from / kBlock);
}

void Calc_RangeMax::makeLevels(size_t fromBlock)
{
    // A change confined to the partial last block touches no table entry.
    if (m_blocks == 0 || fromBlock >= m_blocks)
        return;
    const int levels = std::bit_width(m_blocks);
    for (size_t b = fromBlock; b < m_blocks; ++b)
        m_levels[b] = scanMax(m_values.data(), b * kBlock, (b + 1) * kBlock);
    // An entry of level k covers blocks b .. b + 2^k - 1: those reaching fromBlock change.
    for (int k = 1; k < levels; ++k) {
        const size_t half = size_t(1) << (k - 1);
        const double* below = &m_levels[size_t(k - 1) * m_blocks];
        double* level = &m_levels[size_t(k) * m_blocks];
        const size_t span = 2 * half;
        // With fromBlock 5 and span 4 the first entry to remake is 2, covering blocks 2 to 5. The
        // test keeps the unsigned subtraction from wrapping.
        const size_t first = fromBlock + 1 > span ? fromBlock + 1 - span : 0;
        for (size_t b = first; b + span <= m_blocks; ++b)
            level[b] = std::max(below[b], below[b + half]);
    }
}

double Calc_RangeMax::Max(size_t first, size_t last) const
{
    last = std::min(last, m_values.size());
    if (first >= last)
        return kCalcNone;
    const size_t firstBlock = (first + kBlock - 1) / kBlock;
    const size_t endBlock = last / kBlock;
    if (firstBlock >= endBlock)   // no whole block inside: a short scan
        return scanMax(m_values.data(), first, last);
    // For [10, 130) this scans 10 to 31 and 128 to 129, leaving blocks 1 to 3.
    double m = std::max(scanMax(m_values.data(), first, firstBlock * kBlock),
                        scanMax(m_values.data(), endBlock * kBlock, last));
    const size_t blocks = endBlock - firstBlock;
    const int k = std::bit_width(blocks) - 1;
    const double* level = &m_levels[size_t(k) * m_blocks];
    // The two entries may overlap, which a maximum tolerates: for blocks 1 to 3, k is 1 and the
    // entries cover 1 to 2 and 2 to 3.
    return std::max({m, level[firstBlock], level[endBlock - (size_t(1) << k)]});
}

void Calc_RangeExtremes::Build(const double* highs, const double* lows, size_t count)
{
    m_high.Build(highs, count);
    std::vector<double> negated(lows, lows + count);
    // The absent marker is kept as it is, not negated, so a missing low still takes no part.
    for (double& v : negated)
        v = Calc_Has(v) ? -v : kCalcNone;
    m_negatedLow.Build(negated.data(), count);
}

void Calc_RangeExtremes::ReplaceTail(size_t from, const double* highs, const double* lows)
{
    // This must come before size() - from below, which would wrap for a larger `from`.
    if (from >= size())
        return;
    m_high.ReplaceTail(from, highs);
    std::vector<double> negated(lows, lows + (size() - from));
    for (double& v : negated)
        v = Calc_Has(v) ? -v : kCalcNone;
    m_negatedLow.ReplaceTail(from, negated.data());
}

double Calc_RangeExtremes::Min(size_t first, size_t last) const
{
    const double m = m_negatedLow.Max(first, last);
    return Calc_Has(m) ? -m : kCalcNone;
}
