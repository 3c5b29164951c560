#pragma once
// IndicatorRangeTable: the Y range of a set of result columns over any run of a unit's
// items, answered from block range tables (Calc_RangeExtremes) instead of a walk over the
// run. Each table is over one unit, one column set and gate: per item the lowest and
// highest of its counting values (IndicatorColumns_Range's rule), then the table over
// those. A table is built on the first question after a change and holds while the
// unit's stamp (appends, emptying, recalculation) and item count stay; after a change
// of a tail only (a replay step: the series tells from which item on), the table of the
// earlier stamp is brought up to date over that tail alone. Otherwise the tables of an
// earlier stamp are freed when a new one is built, and of the current stamp a few are
// kept (a pane asks of one unit and set at a time), the oldest replaced. A table costs
// about four doubles an item.
//
// Owned by its series; user-interface thread only. No value: kCalcNone, in the per-item
// values and as an answer.
#include "Calc/RangeExtremes.h"

#include <algorithm>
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
        size_t firstNegativeZero = SIZE_MAX;   // the first item with one
        bool made = false;
    };

    // The table of these items and columns, unless it holds: `fill(from, lows, highs)`
    // gives items [from, count) (arrays of count - from, kCalcNone where an item has no
    // counting value); `changedSince(stamp)` the first item that may differ since the
    // unit's stamp was `stamp` (0: any; SIZE_MAX: none), so that a table of an earlier
    // stamp takes only the changed tail.
    template <class Columns, class ChangedSince, class Fill>
    const Table& For(uint64_t stamp, int unit, size_t count, const Columns& columns, size_t gate,
                     ChangedSince changedSince, Fill fill)
    {
        const std::vector<size_t> key(std::begin(columns), std::end(columns));
        if (Table* t = find(stamp, unit, count, key, gate))
            return *t;
        if (Table* t = findEarlier(stamp, unit, count, key, gate)) {
            const size_t from = changedSince(t->stamp);
            if (from > 0) {
                const size_t start = std::min(from, count);
                std::vector<double> lows(count - start, kCalcNone), highs(count - start, kCalcNone);
                fill(start, lows.data(), highs.data());
                return takeTail(*t, stamp, start, lows, highs);
            }
        }
        std::vector<double> lows(count, kCalcNone), highs(count, kCalcNone);
        fill(size_t(0), lows.data(), highs.data());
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
    // The same table of an earlier stamp (the newest), or null.
    Table* findEarlier(uint64_t stamp, int unit, size_t count, const std::vector<size_t>& columns, size_t gate);
    // `table` brought to `stamp` with the values of items [from, count).
    const Table& takeTail(Table& table, uint64_t stamp, size_t from, const std::vector<double>& lows,
                          const std::vector<double>& highs);
    const Table& make(uint64_t stamp, int unit, size_t count, const std::vector<size_t>& columns, size_t gate,
                      const std::vector<double>& lows, const std::vector<double>& highs);

    static constexpr size_t kTables = 4;
    Table m_tables[kTables];
    size_t m_next = 0;   // the slot a new table takes
    size_t m_made = 0;
};
