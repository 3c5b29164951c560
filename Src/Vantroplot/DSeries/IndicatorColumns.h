#pragma once
// Scratch columns of the indicator calculations: a unit's inputs gathered from the
// per-unit view into contiguous arrays for the kernels, and the kernels' outputs before
// they are stored back into the items. One set per thread, grown to the largest unit
// seen and reused by every series, so a recalculation allocates nothing once warm.
// A column's contents last until the next Get on the same thread.
#include <cstddef>
#include <vector>

class IndicatorColumns
{
public:
    static constexpr size_t kColumns = 8;

    // The thread's set, each column holding at least `count` doubles.
    static IndicatorColumns& Get(size_t count)
    {
        thread_local IndicatorColumns set;
        if (set.m_size < count) {
            for (std::vector<double>& c : set.m_columns)
                c.resize(count);
            set.m_size = count;
        }
        return set;
    }
    double* Column(size_t i) { return m_columns[i].data(); }

private:
    std::vector<double> m_columns[kColumns];
    size_t m_size = 0;
};
