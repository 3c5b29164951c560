#pragma once
// Highest and lowest value over any run of an array, answered without walking the run:
// a sparse table over blocks of the array (each level holds the extreme of 2^k blocks
// from every block on), with the partial blocks at the two ends scanned directly.
// A query costs at most two short scans and two table reads, whatever its length.
//
// Built once from the array (the values are copied) and read any number of times;
// building again replaces everything. ReplaceTail replaces the values from one index to
// the end (a replay step remakes the last bars of a unit): it costs the tail and a pass
// over the block levels, and answers as a Build over the new values would. No value: kCalcNone, both in the input (an entry
// that takes no part) and as the answer for a run with no value or an empty run.
// Not shared between threads while being built; read-only use from any thread.
#include "CalcNone.h"
#include <cstddef>
#include <vector>

class Calc_RangeMax
{
public:
    void Build(const double* values, size_t count);
    // The values of [from, size()) replaced by values[0 .. size() - from).
    void ReplaceTail(size_t from, const double* values);
    // Highest value of [first, last); kCalcNone when the run is empty or has no value.
    double Max(size_t first, size_t last) const;
    size_t size() const { return m_values.size(); }

private:
    void makeLevels(size_t fromBlock);   // the block maxima and levels of blocks from `fromBlock` on
    static constexpr size_t kBlock = 32;
    std::vector<double> m_values;
    std::vector<double> m_levels;   // level k at k * m_blocks: max of blocks b .. b + 2^k - 1
    size_t m_blocks = 0;
};

// The highest of one array and the lowest of another over the same runs (a bar's high
// and low): kCalcNone marks an entry that takes no part in either.
class Calc_RangeExtremes
{
public:
    void Build(const double* highs, const double* lows, size_t count);
    // The entries of [from, size()) replaced by highs/lows[0 .. size() - from).
    void ReplaceTail(size_t from, const double* highs, const double* lows);
    double Max(size_t first, size_t last) const { return m_high.Max(first, last); }
    // Lowest value of [first, last); kCalcNone when none.
    double Min(size_t first, size_t last) const;
    size_t size() const { return m_high.size(); }

private:
    Calc_RangeMax m_high;
    Calc_RangeMax m_negatedLow;   // the lows negated, so one maximum structure serves both
};

// Widens lo .. hi (lo <= hi) to take in every value of the array that is present: the
// result of a walk that lowers lo to each value below it and raises hi to each above
// (strict comparisons: an equal value, or a zero of the other sign, changes nothing).
// Independent running extremes do the walk; a range given with lo above hi (or a NaN)
// takes the walk itself.
void Calc_WidenRange(const double* values, size_t count, double& lo, double& hi);
// The same walk resumable: states[i] holds lo .. hi after value i; a run starts at
// item `from` from states[from - 1] (from 0: the given lo .. hi) and writes
// states[from, count). The last state is what Calc_WidenRange gives over the whole
// array, so a change of the values from `from` on widens only over them.
struct CalcWidenState
{
    double lo;
    double hi;
};
void Calc_WidenRangeResumable(const double* values, size_t count, double lo, double hi, size_t from,
                              CalcWidenState* states);
