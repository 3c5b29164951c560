#pragma once
// Per-unit columns of an indicator series, kept in step with its items: the input of
// every unit (close or volume), appended with the items and gathered again from them
// when out of step, and the results (double and int columns), indexed as the unit's
// items (GraphDSet::unitIndex). A recalculation runs the kernels straight over them,
// and an item finds its values by its unit and index. No value: -DBL_MAX (doubles), 0
// (ints) for an item past a column's end. User-interface thread only.
#include "ObjectModel/GraphDSeries.h"

#include <vector>

class IndicatorUnitColumns
{
public:
    IndicatorUnitColumns(size_t doubles, size_t ints) : m_doubleCount(doubles), m_intCount(ints)
    {
        for (int u = 0; u < 6; ++u) {
            m_doubles[u].resize(doubles);
            m_ints[u].resize(ints);
        }
    }

    // After `item` was appended with that input: the unit's input column grows with it,
    // starts again with a new fill, and is dropped (gathered later) when out of step.
    void Appended(const GraphDSet& item, double input)
    {
        const int u = item.unit;
        if (u < 1 || u > 5)
            return;
        std::vector<double>& column = m_input[u];
        if (item.unitIndex == 0)
            column.clear();
        if (column.size() == size_t(item.unitIndex))
            column.push_back(input);
        else
            column.clear();
    }

    // The unit's input column; `get(item)` gathers it again when out of step.
    template <class Item, class Get>
    const std::vector<double>& Input(int unit, const GraphDSetUnitView<Item>& items, Get get)
    {
        std::vector<double>& column = m_input[unit];
        if (column.size() != items.size()) {
            column.resize(items.size());
            for (size_t i = 0; i < items.size(); ++i)
                column[i] = get(items[i]);
        }
        return column;
    }

    // Result column `c` of the unit, sized to `n`.
    double* Doubles(int unit, size_t c, size_t n)
    {
        m_doubles[unit][c].resize(n);
        return m_doubles[unit][c].data();
    }
    int* Ints(int unit, size_t c, size_t n)
    {
        m_ints[unit][c].resize(n);
        return m_ints[unit][c].data();
    }
    const std::vector<double>& Doubles(int unit, size_t c) const { return m_doubles[unit][c]; }

    double Value(const GraphDSet* item, size_t c) const
    {
        if (!valid(item) || c >= m_doubleCount)
            return -DBL_MAX;
        const std::vector<double>& v = m_doubles[item->unit][c];
        return size_t(item->unitIndex) < v.size() ? v[size_t(item->unitIndex)] : -DBL_MAX;
    }
    int Int(const GraphDSet* item, size_t c) const
    {
        if (!valid(item) || c >= m_intCount)
            return 0;
        const std::vector<int>& v = m_ints[item->unit][c];
        return size_t(item->unitIndex) < v.size() ? v[size_t(item->unitIndex)] : 0;
    }

private:
    static bool valid(const GraphDSet* item) { return item && item->unit >= 1 && item->unit <= 5 && item->unitIndex >= 0; }

    size_t m_doubleCount;
    size_t m_intCount;
    std::vector<double> m_input[6];
    std::vector<std::vector<double>> m_doubles[6];
    std::vector<std::vector<int>> m_ints[6];
};
