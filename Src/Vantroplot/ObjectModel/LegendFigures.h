#pragma once
// What the legends and the price heading show of a value. A value exists where the
// calculation gave one (Calc_Has: kCalcNone is no value); a legend shows its figure only
// then and "n/a" in its place otherwise, never a number standing in for nothing. Every
// label's value and every figure of the heading is made here.
//
// SLegendBar: the last bar a price series drew, posted to the heading after each paint
// (sink SNK_ChartNotn, a 56-byte blob); every field is no value until a bar is drawn, so
// a paint that drew no bar (nothing up to the replay cursor, nothing in the window)
// tells the heading there is nothing to show.
// Window free; any thread.
#include "Calc/CalcNone.h"

#include <QString>

// The value with `decimals` decimals, or "n/a".
QString Legend_Figure(double value, int decimals);
// The value rounded to a whole number with thousands separators, or "n/a".
QString Legend_WholeWithCommas(double value);

struct SLegendBar
{
    double firstDate = 0.0;        // first drawn date (line style only; 0 otherwise, not read)
    double open = kCalcNone;
    double close = kCalcNone;
    double high = kCalcNone;
    double low = kCalcNone;
    double volume = kCalcNone;
    double date = kCalcNone;       // date of the last bar drawn
};
static_assert(sizeof(SLegendBar) == 56);
