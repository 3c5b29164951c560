#pragma once
// Per-unit columns of an indicator series: its inputs (prices, volumes) kept in step
// with the per-unit view as the items are appended, and its results (doubles, and int
// codes such as crossings) written by the kernels, so that a recalculation runs the
// kernels over contiguous arrays without a walk over the items, and an item's result is
// found by its unit and index in the unit (GraphDSet::unitIndex).
//
// Inputs: Append after AppendItem; a fill that starts again (an item of index 0)
// clears the unit's columns; an item out of step (the view changed another way) marks
// the unit, whose inputs Inputs() then gathers again from the items. Either way the
// unit's results are dropped: they belonged to other items.
// Results: Inputs() sizes every result column for the unit's items, new places no value.
// No value: kCalcNone (-DBL_MAX) for doubles, 0 for ints, also for an item of another
// unit or before the first calculation. Owned by the series; user-interface thread only.
#include "Calc/CalcNone.h"
#include "ObjectModel/GraphDSeries.h"

#include <algorithm>
#include <array>
#include <vector>

template <size_t In, size_t Out, size_t Ints = 0>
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
            c.ClearResults();
            c.stale = false;
        }
        if (!c.stale && c.in[0].size() == size_t(item.unitIndex)) {
            for (size_t k = 0; k < In; ++k)
                c.in[k].push_back(inputs[k]);
        } else {
            c.stale = true;
            c.ClearResults();
        }
    }

    // A replay step's remade item (GraphDSeries::Remaking(): it has the unitIndex of the
    // item it replaces): its inputs written in place, the results kept for a calculation
    // that resumes at the first remade item. A unit out of step is marked as Append does.
    void Replace(const GraphDSet& item, const std::array<double, In>& inputs)
    {
        const int u = item.unit;
        if (u < 1 || u > 5)
            return;
        Unit& c = m_units[u];
        if (!c.stale && item.unitIndex >= 0 && size_t(item.unitIndex) < c.in[0].size()) {
            for (size_t k = 0; k < In; ++k)
                c.in[k][size_t(item.unitIndex)] = inputs[k];
        } else {
            c.stale = true;
            c.ClearResults();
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
            col.resize(n, kCalcNone);
        for (auto& col : c.ints)
            col.resize(n, 0);
        for (size_t k = 0; k < In; ++k)
            out[k] = c.in[k].data();
        return out;
    }

    // An input column of the unit as the last Inputs() left it; null for another code.
    const double* Input(int unit, size_t k) const { return valid(unit) ? m_units[unit].in[k].data() : nullptr; }
    double* Output(int unit, size_t k) { return valid(unit) ? m_units[unit].out[k].data() : nullptr; }
    int* IntOutput(int unit, size_t k) { return valid(unit) ? m_units[unit].ints[k].data() : nullptr; }
    const std::vector<double>& Results(int unit, size_t k) const { return m_units[valid(unit) ? unit : 0].out[k]; }
    // Every double result of the unit set to no value.
    void ClearOutputs(int unit)
    {
        if (valid(unit))
            for (auto& col : m_units[unit].out)
                std::fill(col.begin(), col.end(), kCalcNone);
    }

    double Value(const GraphDSet* item, size_t k) const
    {
        if (!item || !valid(item->unit) || item->unitIndex < 0 || k >= Out)
            return kCalcNone;
        const std::vector<double>& col = m_units[item->unit].out[k];
        return size_t(item->unitIndex) < col.size() ? col[size_t(item->unitIndex)] : kCalcNone;
    }
    int Int(const GraphDSet* item, size_t k) const
    {
        if (!item || !valid(item->unit) || item->unitIndex < 0 || k >= Ints)
            return 0;
        const std::vector<int>& col = m_units[item->unit].ints[k];
        return size_t(item->unitIndex) < col.size() ? col[size_t(item->unitIndex)] : 0;
    }

private:
    static bool valid(int unit) { return unit >= 1 && unit <= 5; }

    struct Unit
    {
        std::array<std::vector<double>, In> in;
        std::array<std::vector<double>, Out> out;
        std::array<std::vector<int>, Ints> ints;
        bool stale = false;
        void ClearResults()
        {
            for (auto& col : out)
                col.clear();
            for (auto& col : ints)
                col.clear();
        }
    };
    Unit m_units[6];
};
