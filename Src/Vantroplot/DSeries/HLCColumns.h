#pragma once
// HLCColumns: the per-unit columns of a series whose kernels read the high, low and
// close of its bars (the trend and range oscillators). The inputs of each unit are kept
// in step with the per-unit view as bars are appended (gathered again from the items
// when out of step, e.g. after the items were replaced), and the kernels write the
// series' fields into output columns of their own, so a recalculation runs over
// contiguous arrays without a walk over the items. A field of an item is read by the
// item's place in its unit (GraphDSet::unitIndex).
//
// No value: kCalcNone, also for an item of a unit not yet calculated. Owned by its
// series; user-interface thread only.
#include "Calc/CalcNone.h"
#include "DSeries/IndicatorBars.h"

#include <array>
#include <vector>

class HLCColumns
{
public:
    explicit HLCColumns(size_t fields) : m_fields(fields)
    {
        for (Unit& u : m_units)
            u.out.resize(fields);
    }

    // After AppendItem of an item of the bar: extends its unit's inputs (a unit whose
    // first item arrives starts again).
    void Appended(const GraphDSet& item, const SIndicatorBar& bar)
    {
        const int code = item.unit;
        if (code < 1 || code > 5)
            return;
        Unit& u = m_units[size_t(code)];
        if (item.unitIndex == 0)
            u.Clear();
        if (u.close.size() == size_t(item.unitIndex)) {
            u.high.push_back(bar.high);
            u.low.push_back(bar.low);
            u.close.push_back(bar.close);
        } else {
            u.Clear();   // out of step: gathered again at the next recalculation
        }
    }

    // Makes the unit's inputs match its items and sizes its outputs; the item count
    // (0 for a unit code outside 1..5).
    template <class Item>
    size_t Prepare(int unit, const GraphDSetUnitView<Item>& items)
    {
        if (unit < 1 || unit > 5)
            return 0;
        Unit& u = m_units[size_t(unit)];
        const size_t n = items.size();
        if (u.close.size() != n) {
            u.high.resize(n);
            u.low.resize(n);
            u.close.resize(n);
            for (size_t i = 0; i < n; ++i) {
                const Item* item = items[i];
                u.high[i] = item->high;
                u.low[i] = item->low;
                u.close[i] = item->close;
            }
        }
        for (std::vector<double>& f : u.out)
            f.resize(n, kCalcNone);
        return n;
    }

    const double* High(int unit) const { return m_units[size_t(unit)].high.data(); }
    const double* Low(int unit) const { return m_units[size_t(unit)].low.data(); }
    const double* Close(int unit) const { return m_units[size_t(unit)].close.data(); }
    double* Out(int unit, size_t field) { return m_units[size_t(unit)].out[field].data(); }
    // Every output of the unit set to no value.
    void ClearOut(int unit)
    {
        if (unit >= 1 && unit <= 5)
            for (std::vector<double>& f : m_units[size_t(unit)].out)
                std::fill(f.begin(), f.end(), kCalcNone);
    }

    // The field of an item; kCalcNone when it has none (or is not calculated).
    double Value(const GraphDSet* item, size_t field) const
    {
        if (!item || item->unit < 1 || item->unit > 5 || field >= m_fields || item->unitIndex < 0)
            return kCalcNone;
        const std::vector<double>& f = m_units[size_t(item->unit)].out[field];
        return size_t(item->unitIndex) < f.size() ? f[size_t(item->unitIndex)] : kCalcNone;
    }

private:
    struct Unit
    {
        std::vector<double> high, low, close;
        std::vector<std::vector<double>> out;
        void Clear()
        {
            high.clear();
            low.clear();
            close.clear();
            for (std::vector<double>& f : out)
                f.clear();
        }
    };
    size_t m_fields;
    std::array<Unit, 6> m_units;
};
