#pragma once
// The item under a device x among the items a paint placed.
//
// Positions first .. last-1 carry places: `placeOf(i)` gives the device x a paint gave
// position i, or a negative number when it placed none there (out of view, hidden by
// replay, nothing to draw). The places of the placed positions never fall from one to
// the next (items in date order on a time axis). Unplaced positions lie nowhere: they
// are neither left nor right of any x.
//
// Calc_PlacedAt answers the last placed position left of x (place < x); when none is,
// the first placed position; `kCalcNoPlace` when none of them is placed. A binary
// search that steps over runs of unplaced positions (every position it looks at is
// ruled out afterwards, so the search looks at each at most once), then a walk from
// where it ended to the nearest placed position. With n = last - first it calls
// `placeOf` at most floor(log2 n) + 2 times when every position is placed, and at most
// 2n times in all: a run of unplaced positions is looked at once by the search and
// once more by the walk (every position twice when none is placed). Pure function,
// any thread.
#include <cstddef>

inline constexpr size_t kCalcNoPlace = size_t(-1);

template <class PlaceOf>
size_t Calc_PlacedAt(size_t first, size_t last, int x, PlaceOf placeOf)
{
    // Every placed position in [first, lo) lies left of x, none in [hi, last) does.
    size_t lo = first, hi = last;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        size_t p = mid;
        int at = -1;
        while (p < hi && (at = placeOf(p)) < 0)
            ++p;
        if (p == hi)
            hi = mid;   // nothing placed in [mid, hi)
        else if (at < x)
            lo = p + 1;
        else
            hi = mid;   // p is the first placed from mid on, at or right of x
    }
    for (size_t p = lo; p > first; --p)
        if (placeOf(p - 1) >= 0)
            return p - 1;
    for (size_t p = lo; p < last; ++p)
        if (placeOf(p) >= 0)
            return p;
    return kCalcNoPlace;
}
