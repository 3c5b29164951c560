/*
 * Keeps a few range tables keyed by stamp, unit, item count, columns and gate. A lookup tries the
 * exact stamp first, then an earlier one whose tail can be replaced, and only then builds anew.
 * Each table also records where the first -0 stands, which decides whether its answer can be used.
 */
#include "DSeries/IndicatorRangeTable.h"

#include <cmath>
#include <cstdint>

IndicatorRangeTable::Table* IndicatorRangeTable::find(uint64_t stamp, int unit, size_t count,
                                                      const std::vector<size_t>& columns, size_t gate)
{
    for (Table& t : m_tables)
        if (t.made && t.stamp == stamp && t.unit == unit && t.count == count && t.gate == gate && t.columns == columns)
            return &t;
    return nullptr;
}

// The count must match too, so a unit that has grown gets a full build.
IndicatorRangeTable::Table* IndicatorRangeTable::findEarlier(uint64_t stamp, int unit, size_t count,
                                                             const std::vector<size_t>& columns, size_t gate)
{
    Table* newest = nullptr;
    for (Table& t : m_tables)
        if (t.made && t.stamp < stamp && t.unit == unit && t.count == count && t.gate == gate && t.columns == columns
            && (!newest || t.stamp > newest->stamp))
            newest = &t;
    return newest;
}

namespace {

// The first index of [0, n) where a low or high is -0, or SIZE_MAX.
size_t firstNegativeZero(const double* lows, const double* highs, size_t n)
{
    // -0 compares equal to 0, so only the sign bit tells them apart.
    for (size_t i = 0; i < n; ++i)
        if ((lows[i] == 0.0 && std::signbit(lows[i])) || (highs[i] == 0.0 && std::signbit(highs[i])))
            return i;
    return SIZE_MAX;
}

} // namespace

const IndicatorRangeTable::Table& IndicatorRangeTable::takeTail(Table& t, uint64_t stamp, size_t from,
                                                                const std::vector<double>& lows,
                                                                const std::vector<double>& highs)
{
    t.stamp = stamp;
    t.extremes.ReplaceTail(from, highs.data(), lows.data());
    // A -0 before the tail stays the first one. Otherwise the tail is searched, and its index is
    // relative: from 100 and at 3 give item 103.
    if (t.firstNegativeZero >= from) {
        const size_t at = firstNegativeZero(lows.data(), highs.data(), lows.size());
        t.firstNegativeZero = at == SIZE_MAX ? SIZE_MAX : from + at;
    }
    t.negativeZero = t.firstNegativeZero != SIZE_MAX;
    return t;
}

const IndicatorRangeTable::Table& IndicatorRangeTable::make(uint64_t stamp, int unit, size_t count,
                                                            const std::vector<size_t>& columns, size_t gate,
                                                            const std::vector<double>& lows,
                                                            const std::vector<double>& highs)
{
    // A table of an earlier stamp is of no use any more: freed, and its place taken first.
    Table* slot = nullptr;
    // May free or overwrite tables returned earlier, so a reference must not be kept across a
    // build.
    for (Table& t : m_tables)
        if (!t.made || t.stamp != stamp) {
            t = Table{};
            if (!slot)
                slot = &t;
        }
    // Reached only when all slots hold the current stamp; they are then replaced in turn.
    if (!slot) {
        slot = &m_tables[m_next];
        m_next = (m_next + 1) % kTables;
    }
    Table& t = *slot;
    t.stamp = stamp;
    t.unit = unit;
    t.count = count;
    t.columns = columns;
    t.gate = gate;
    t.firstNegativeZero = firstNegativeZero(lows.data(), highs.data(), count);
    t.negativeZero = t.firstNegativeZero != SIZE_MAX;
    t.extremes.Build(highs.data(), lows.data(), count);
    t.made = true;
    ++m_made;
    return t;
}

// Both bounds are written even when the result is false. With a -0 in the table, a range of 0 to 5
// is refused, 1 to 5 accepted.
bool IndicatorRangeTable::Answer(const Table& table, size_t first, size_t last, double& ymin, double& ymax)
{
    ymin = table.extremes.Min(first, last);
    ymax = table.extremes.Max(first, last);
    return !(table.negativeZero && (ymin == 0.0 || ymax == 0.0));
}
