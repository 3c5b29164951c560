#pragma once
// Per-unit columns of an indicator series: its inputs (prices, volumes) kept in step
// with the per-unit view as the items are appended, and its results written by the
// kernels, so that a recalculation runs the kernels over contiguous arrays without a
// walk over the items, and an item's result is found by its unit and index in the unit.
//
// Inputs: Append after AppendItem; a fill that starts again (an item of index 0)
// clears the unit's columns; an item out of step (the view changed another way) marks
// the unit, whose inputs Inputs() then gathers again from the items.
// Results: Output(unit, k) is sized for the unit's items by Inputs(); Value(item, k) is
// none (-DBL_MAX) for an item of another unit or before the first calculation.
// Owned by the series; user-interface thread only.
#include "ObjectModel/GraphDSeries.h"

#include <array>
#include <vector>

template <size_t In, size_t Out>
class IndicatorInputColumns
{
public:
    void Append(const GraphDSet& item, const std::array<double, In>& inputs)
    {
        const int u = item.unit;
        if (u < 1 || u > 5)
            return;
        Unit& c = m_units[u];
        if (item.unitIndex == 0) {
            for (auto& col : c.in)
                col.clear();
            c.stale = false;
        }
        if (!c.stale && c.in[0].size() == size_t(item.unitIndex)) {
            for (size_t k = 0; k < In; ++k)
                c.in[k].push_back(inputs[k]);
        } else {
            c.stale = true;
        }
    }

    // The unit's input columns (gathered again by `read(item, row)` when out of step)
    // and its result columns sized for its `items`.
    template <class Item, class Read>
    std::array<const double*, In> Inputs(int unit, const GraphDSetUnitView<Item>& items, Read read)
    {
        std::array<const double*, In> out{};
        if (unit < 1 || unit > 5)
            return out;
        Unit& c = m_units[unit];
        const size_t n = items.size();
        if (c.stale || c.in[0].size() != n) {
            for (auto& col : c.in)
                col.resize(n);
            std::array<double, In> row{};
            for (size_t i = 0; i < n; ++i) {
                read(items[i], row);
                for (size_t k = 0; k < In; ++k)
                    c.in[k][i] = row[k];
            }
            c.stale = false;
        }
        for (auto& col : c.out)
            col.resize(n);
        for (size_t k = 0; k < In; ++k)
            out[k] = c.in[k].data();
        return out;
    }

    double* Output(int unit, size_t k) { return unit >= 1 && unit <= 5 ? m_units[unit].out[k].data() : nullptr; }
    const std::vector<double>& Results(int unit, size_t k) const { return m_units[unit >= 1 && unit <= 5 ? unit : 0].out[k]; }

    double Value(const GraphDSet* item, size_t k) const
    {
        if (!item || item->unit < 1 || item->unit > 5 || item->unitIndex < 0)
            return -DBL_MAX;
        const std::vector<double>& col = m_units[item->unit].out[k];
        return size_t(item->unitIndex) < col.size() ? col[size_t(item->unitIndex)] : -DBL_MAX;
    }

private:
    struct Unit
    {
        std::array<std::vector<double>, In> in;
        std::array<std::vector<double>, Out> out;
        bool stale = false;
    };
    Unit m_units[6];
};
