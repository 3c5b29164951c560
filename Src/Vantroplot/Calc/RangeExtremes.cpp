#include "Calc/RangeExtremes.h"

#include <algorithm>
#include <bit>

namespace {

double scanMax(const double* v, size_t first, size_t last)
{
    double m = kCalcNone;
    for (size_t i = first; i < last; ++i)
        m = std::max(m, v[i]);
    return m;
}

} // namespace

void Calc_RangeMax::Build(const double* values, size_t count)
{
    m_values.assign(values, values + count);
    for (double& v : m_values)
        if (!Calc_Has(v))
            v = kCalcNone;   // NaN takes no part either
    m_blocks = count / kBlock;
    m_levels.clear();
    if (m_blocks == 0)
        return;
    const int levels = std::bit_width(m_blocks);
    m_levels.assign(size_t(levels) * m_blocks, kCalcNone);
    for (size_t b = 0; b < m_blocks; ++b)
        m_levels[b] = scanMax(m_values.data(), b * kBlock, (b + 1) * kBlock);
    for (int k = 1; k < levels; ++k) {
        const size_t half = size_t(1) << (k - 1);
        const double* below = &m_levels[size_t(k - 1) * m_blocks];
        double* level = &m_levels[size_t(k) * m_blocks];
        for (size_t b = 0; b + 2 * half <= m_blocks; ++b)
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
    double m = std::max(scanMax(m_values.data(), first, firstBlock * kBlock),
                        scanMax(m_values.data(), endBlock * kBlock, last));
    const size_t blocks = endBlock - firstBlock;
    const int k = std::bit_width(blocks) - 1;
    const double* level = &m_levels[size_t(k) * m_blocks];
    return std::max({m, level[firstBlock], level[endBlock - (size_t(1) << k)]});
}

void Calc_RangeExtremes::Build(const double* highs, const double* lows, size_t count)
{
    m_high.Build(highs, count);
    std::vector<double> negated(lows, lows + count);
    for (double& v : negated)
        v = Calc_Has(v) ? -v : kCalcNone;
    m_negatedLow.Build(negated.data(), count);
}

double Calc_RangeExtremes::Min(size_t first, size_t last) const
{
    const double m = m_negatedLow.Max(first, last);
    return Calc_Has(m) ? -m : kCalcNone;
}
