// The read-out's search over placed items against a plain walk written from its
// contract: for every row of places, every x from before the first place to after
// the last (each place itself, so ties, and the gaps between), and the extremes of
// int. Each row also holds the search to the number of looks its header promises.
#include "Calc/PlacedSearch.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <climits>
#include <string>
#include <vector>

namespace PlacedSearchTest {

constexpr int kOff = -1;   // a position the paint placed nowhere

// The contract, walked: the last placed position of [first, last) whose place lies left
// of x; when none does, the first placed position; kCalcNoPlace when none is placed.
size_t PlainWalk(const std::vector<int>& places, size_t first, size_t last, int x)
{
    size_t lastLeft = kCalcNoPlace, firstPlaced = kCalcNoPlace;
    for (size_t i = first; i < last; ++i) {
        if (places[i] < 0)
            continue;
        if (firstPlaced == kCalcNoPlace)
            firstPlaced = i;
        if (places[i] < x)
            lastLeft = i;
    }
    return lastLeft != kCalcNoPlace ? lastLeft : firstPlaced;
}

std::vector<int> Repeat(int place, size_t count)
{
    return std::vector<int>(count, place);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const std::vector<int>& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Every other position placed, the places rising by 7.
std::vector<int> Alternating(size_t count)
{
    std::vector<int> v(count, kOff);
    for (size_t i = 0; i < count; i += 2)
        v[i] = int(i) * 7;
    return v;
}

struct PlacedCase
{
    const char* name;
    std::vector<int> places;
    size_t first = 0;
    size_t last = size_t(-1);   // -1: to the end of places
};

std::ostream& operator<<(std::ostream& os, const PlacedCase& c)
{
    return os << c.name;
}

class CalcPlacedAt : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(CalcPlacedAt, AgreesWithAPlainWalkAndKeepsItsBound)
{
    const PlacedCase& c = GetParam();
    const size_t last = std::min(c.last, c.places.size());
    const size_t first = std::min(c.first, last);
    const size_t n = last - first;
    bool dense = true;
    int lowest = 0, highest = 0;
    for (size_t i = first; i < last; ++i) {
        dense = dense && c.places[i] >= 0;
        if (c.places[i] >= 0) {
            lowest = std::min(lowest, c.places[i]);
            highest = std::max(highest, c.places[i]);
        }
    }
    std::vector<int> xs = {INT_MIN, INT_MAX};
    for (int x = lowest - 3; x <= highest + 3; ++x)
        xs.push_back(x);
    // The header's bounds: 2n looks at most; with every position placed, floor(log2 n) + 2.
    const size_t bound = dense && n > 0 ? size_t(std::bit_width(n)) + 1 : 2 * n;
    for (int x : xs) {
        size_t looks = 0;
        const size_t got = Calc_PlacedAt(first, last, x, [&](size_t i) {
            ++looks;
            EXPECT_TRUE(i >= first && i < last) << "looked at " << i << " outside " << first << ".." << last;
            return c.places[i];
        });
        const size_t want = PlainWalk(c.places, first, last, x);
        EXPECT_EQ(got, want) << "x = " << x;
        EXPECT_LE(looks, bound) << "x = " << x << ", " << n << " positions";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, CalcPlacedAt,
    ::testing::Values(
        PlacedCase{"dense_rising", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        PlacedCase{"dense_one", {12}},
        PlacedCase{"dense_two", {3, 9}},
        PlacedCase{"dense_ties_in_runs", {5, 5, 5, 10, 10, 20, 20, 20, 20}},
        PlacedCase{"dense_all_at_one_place", Repeat(4, 17)},
        PlacedCase{"dense_place_zero_is_placed", {0, 0, 1, 2}},
        PlacedCase{"sparse", {kOff, kOff, 3, kOff, kOff, kOff, 17, kOff, 40, kOff}},
        PlacedCase{"sparse_ties", {kOff, 8, kOff, 8, kOff, 8, kOff, 9}},
        PlacedCase{"alternating", Alternating(41)},
        PlacedCase{"unplaced_run_at_start", Join({Repeat(kOff, 20), {5, 6}})},
        PlacedCase{"unplaced_run_at_end", Join({{5, 6}, Repeat(kOff, 20)})},
        PlacedCase{"unplaced_run_in_middle", Join({{1, 2, 3}, Repeat(kOff, 25), {50, 60}})},
        PlacedCase{"unplaced_runs_around_one", Join({Repeat(kOff, 13), {30}, Repeat(kOff, 13)})},
        PlacedCase{"unplaced_runs_between_ties", Join({{7}, Repeat(kOff, 9), {7}, Repeat(kOff, 9), {7}})},
        PlacedCase{"all_unplaced", Repeat(kOff, 12)},
        PlacedCase{"one_unplaced", {kOff}},
        PlacedCase{"empty", {}},
        PlacedCase{"empty_range_in_places", {1, 2, 3}, 2, 2},
        PlacedCase{"window_ignores_places_outside", {1, 2, kOff, 20, kOff, 30, 40, 50}, 2, 6},
        PlacedCase{"window_of_unplaced_between_placed", {1, 2, kOff, kOff, kOff, 30}, 2, 5}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace PlacedSearchTest
