#pragma once
// IndicatorRangeTable: the Y range of a set of result columns over any run of a unit's
// items, answered from block range tables (Calc_RangeExtremes) instead of a walk over the
// run. Each table is over one unit, one column set and gate: per item the lowest and
// highest of its counting values (IndicatorColumns_Range's rule), then the table over
// those. A table is built on the first question after a change and holds while the
// series' ItemsStamp (appends, emptying, recalculation) and the unit's item count stay;
// the tables of an earlier stamp are freed when a new one is built, and of the current
// stamp a few are kept (a pane asks of one unit and set at a time), the oldest replaced.
// A table costs about four doubles an item.
//
// Owned by its series; user-interface thread only. No value: kCalcNone, in the per-item
// values and as an answer.
#include "Calc/RangeExtremes.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class IndicatorRangeTable
{
public:
    struct Table
    {
        uint64_t stamp = 0;
        int unit = 0;
        size_t count = 0;
        std::vector<size_t> columns;
        size_t gate = 0;
        Calc_RangeExtremes extremes;
        bool negativeZero = false;   // some counting value is -0
        bool made = false;
    };

    // The table of these items and columns, built by `fill(lows, highs)` (each sized for
    // `count` items, kCalcNone where an item has no counting value) unless it holds.
    template <class Columns, class Fill>
    const Table& For(uint64_t stamp, int unit, size_t count, const Columns& columns, size_t gate, Fill fill)
    {
        const std::vector<size_t> key(std::begin(columns), std::end(columns));
        if (Table* t = find(stamp, unit, count, key, gate))
            return *t;
        std::vector<double> lows(count, kCalcNone), highs(count, kCalcNone);
        fill(lows.data(), highs.data());
        return make(stamp, unit, count, key, gate, lows, highs);
    }

    // The range of the items [first, last) from a table: false when it must come from
    // the walk instead (an extreme of 0 where a -0 counts: which zero the walk keeps
    // depends on the order it meets them).
    static bool Answer(const Table& table, size_t first, size_t last, double& ymin, double& ymax);

    // Tables built so far (a new one for each question after a change).
    size_t Made() const { return m_made; }

private:
    Table* find(uint64_t stamp, int unit, size_t count, const std::vector<size_t>& columns, size_t gate);
    const Table& make(uint64_t stamp, int unit, size_t count, const std::vector<size_t>& columns, size_t gate,
                      const std::vector<double>& lows, const std::vector<double>& highs);

    static constexpr size_t kTables = 4;
    Table m_tables[kTables];
    size_t m_next = 0;   // the slot a new table takes
    size_t m_made = 0;
};
