#pragma once
// Unit dates and views for checking a Y range found by binary search against the walk
// from the unit's first item: dates in order (with repeats, gaps, an undated item and
// days of 1899 first: up to 30 December 1899 a DATE is not positive, and still counts),
// out of order, a NaN, one item and none; views over all, none, one item, before and
// after every item, inside a gap and reversed.
#include <cctype>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace RangeWalkCases {

struct Dates
{
    const char* name;
    std::vector<double> dates;
    bool inOrder;   // what the per-unit view must report
};

inline const std::vector<Dates>& DateRows()
{
    static const std::vector<Dates> rows = {
        {"in order", {10, 11, 12, 13, 14, 15}, true},
        {"repeated dates", {10, 11, 11, 11, 12, 13}, true},
        {"gaps", {10, 11, 20, 21, 40}, true},
        {"an undated item and days of 1899 first", {-DBL_MAX, -3, 0, 0, 10, 11, 12}, true},
        {"30 December 1899 between", {10, 0, 11, 12}, false},
        {"out of order", {10, 12, 11, 13, 9, 14}, false},
        {"a later date then earlier ones", {10, 30, 11, 12}, false},
        {"a NaN date", {10, NAN, 12}, false},
        {"one item", {12}, true},
        {"no items", {}, true},
    };
    return rows;
}

// A test name of date row `row` ("repeated dates": "RepeatedDates").
inline std::string DateRowName(size_t row)
{
    std::string out;
    bool upper = true;
    for (const char* c = DateRows()[row].name; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return out;
}

struct View
{
    const char* name;
    double from, to;
};

inline const std::vector<View>& ViewRows()
{
    static const std::vector<View> rows = {
        {"everything", -DBL_MAX, DBL_MAX},
        {"from 0", 0.0, 1e9},
        {"one date", 11, 11},
        {"a repeated date's run", 11, 12},
        {"before every item", 1, 5},
        {"after every item", 50, 60},
        {"inside a gap", 12.5, 19.5},
        {"from a gap on", 15, 30},
        {"the first half", -1, 12},
        {"the last item", 12, 40},
        {"reversed", 13, 11},
        {"no start", NAN, 12},
        {"no end", 11, NAN},
    };
    return rows;
}

}   // namespace RangeWalkCases
