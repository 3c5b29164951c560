/*
 * Does the arithmetic behind chart axes, with no drawing and no state kept between calls. For
 * numeric axes it turns a range and a pixel length into a round step, limits and units per pixel,
 * using one shared table of steps. For the time axis it maps dates to scale positions and back:
 * the plain pair works in whole slots, and the Place pair builds on it to carry the part of a slot
 * already passed. -DBL_MAX stands for "no date": the way back and the shift can return it, and the
 * linear scale refuses it.
 */
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/EPUnits.h"
#include "DovraPrintf.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace GraphAxisScale_detail {

struct ScaleRow
{
    double multiplier;
    int subdivisions;
    // Decimals needed beyond the power of ten; 2.5 is the one multiplier that is not whole.
    int extraDecimals;
};

// Largest multiplier first, because the search stops at the first row that fits. The last row also
// serves a ratio below 1, such as that of a zero range. The minor step comes out as one power of
// ten, or half of one for 2.5.
constexpr ScaleRow kScaleTable[] = {
    {10.0, 10, 0}, {5.0, 5, 0}, {4.0, 4, 0}, {2.5, 5, 1}, {2.0, 2, 0}, {1.0, 1, 0},
};

// Picks the table row for a range per 60 pixels; fills step, subdivisions, digits.
void PickRow(double perSixty, int digitsMin, SAxisScale& s)
{
    const int e = GraphAxis_DecimalExponent(perSixty);
    const double g = std::pow(10.0, e);
    const double ratio = std::fabs(perSixty) / g;
    for (const ScaleRow& row : kScaleTable) {
        // A range of 0.3 per 60 pixels has e = -1 and ratio 3, so the 2.5 row gives step 0.25 and
        // 1 - (-1) = 2 decimals. At e = 1 the same row gives 25 and digitsMin alone decides.
        s.digits = std::max(digitsMin, e < row.extraDecimals ? row.extraDecimals - e : 0);
        s.step = g * row.multiplier;
        s.subdivisions = row.subdivisions;
        // A hair of tolerance so that 2.4999999999 picks the 2.5 row as 2.5 would.
        if (row.multiplier <= ratio * (1.0 + 1e-9))
            break;
    }
    s.minorStep = s.step / s.subdivisions;
}

COleDateTime ToDate(double normalised)
{
    return COleDateTime(Normalised2DATE(normalised));
}

// The caller chooses what an invalid date becomes: the shift passes -DBL_MAX, the period start and
// end pass the date they were given.
double FromDate(const COleDateTime& date, double fallback)
{
    return date.IsValid() ? DATE2Normalised(date.m_dt) : fallback;
}

} // namespace GraphAxisScale_detail

// Reads the exponent from printed text, so rounding to seven decimals counts: 9.99999999 prints as
// 1.0000000e+01 and gives 1. Zero, infinities and NaN give 0.
int GraphAxis_DecimalExponent(double value)
{
    double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude))
        return 0;
    // Lifts a large value just short of a power of ten over it: 9999999 becomes 10000000 and gives
    // 7, not 6.
    if (magnitude > 1000000.0)
        magnitude += 1.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%14.7e", magnitude);
    const char* e = std::strchr(buf, 'e');
    return e ? std::atoi(e + 1) : 0;
}

// Each further letter needs three more zeros, so no other digit is lost: 25000000 goes through
// 25000K to 25M, while 1500000 stops at 1500K.
QString GraphAxis_Abbreviate(const QString& text)
{
    QString t = text;
    // Only whole numbers: "20.000" is twenty, not twenty thousandths of a K.
    if (t.contains(QLatin1Char('.')) || !t.endsWith(QLatin1String("000")))
        return t;
    t.chop(3);
    t += QLatin1Char('K');
    if (!t.endsWith(QLatin1String("000K")))
        return t;
    t.chop(4);
    t += QLatin1Char('M');
    if (!t.endsWith(QLatin1String("000M")))
        return t;
    t.chop(4);
    t += QLatin1Char('B');
    return t;
}

// The sign goes only when every digit printed is a zero: -0.004 at two decimals gives 0.00, while
// -0.05 keeps its minus.
QString GraphAxis_FixedText(int decimals, double value)
{
    if (!std::isfinite(value))
        return CString_Printf("%g", value);
    const int d = std::clamp(decimals, 0, 15);
    QString text = CString_Printf("%.*f", d, value);
    // "-0.00": a drifted zero.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) == text.size() - 1 - (d > 0 ? 1 : 0))
        text.remove(0, 1);
    return text;
}

int GraphAxis_LabelSeparation(int lineSpacing)
{
    return std::max(2, lineSpacing / 3);
}

// Limits move outward to multiples of the step: 3 to 47 over 240 pixels is 11 per 60 pixels, so
// the step is 10 and the limits are 0 and 50.
SAxisScale GraphAxis_LinearScale(double min, double max, int usablePixels, int digitsMin)
{
    SAxisScale s;
    if (usablePixels <= 0 || !std::isfinite(min) || !std::isfinite(max) || min == -DBL_MAX || max == -DBL_MAX)
        return s;
    if (min > max)
        std::swap(min, max);
    const double perSixty = (max - min) / usablePixels * 60.0;
    GraphAxisScale_detail::PickRow(perSixty, digitsMin, s);
    s.limitMin = std::floor(min / s.step) * s.step;
    s.limitMax = std::ceil(max / s.step) * s.step;
    // Equal ends on a multiple of the step leave no span: 5 to 5 has step 1 and becomes 5 to 6.
    if (!(s.limitMax > s.limitMin))
        s.limitMax = s.limitMin + s.step;
    // Taken from the widened limits, so that they, not the raw range, fill the pixels.
    s.unitsPerPixel = (s.limitMax - s.limitMin) / usablePixels;
    s.valid = std::isfinite(s.unitsPerPixel) && s.unitsPerPixel > 0.0;
    return s;
}

// Step and units per pixel count decades, while the limits stay the unrounded values. A reversed
// range is kept and gives negative units per pixel, which is why the validity test is for
// non-zero.
SAxisScale GraphAxis_Log10Scale(double min, double max, int length, int digitsMin)
{
    SAxisScale s;
    if (length <= 0 || !std::isfinite(min) || !std::isfinite(max) || min <= 0.0 || max <= 0.0 || min == max)
        return s;
    const double decades = std::log10(max) - std::log10(min);
    GraphAxisScale_detail::PickRow(decades / length * 60.0, digitsMin, s);
    s.limitMin = min;
    s.limitMax = max;
    s.unitsPerPixel = decades / length;
    s.valid = std::isfinite(s.unitsPerPixel) && s.unitsPerPixel != 0.0;
    return s;
}

SAxisAnchor GraphAxis_LabelAnchor(int side, unsigned style, int labelHeight)
{
    const bool portrait = (style & 0x800) != 0;
    // The 0x80 bit wins when both bits are set.
    const int offset = (style & 0x80) ? 0 : (style & 0x200) ? 1 : 2;   // left, right, neither
    SAxisAnchor a;
    switch (side) {
    case 1: {
        static const unsigned land[3] = {0x84, 0x44, 0x24}, port[3] = {0x42, 0x44, 0x41};
        a.code = portrait ? port[offset] : land[offset];
        break;
    }
    case 2: {
        static const unsigned land[3] = {0x42, 0x44, 0x41}, port[3] = {0x42, 0x44, 0x41};
        a.code = portrait ? port[offset] : land[offset];
        break;
    }
    case 3: {
        static const unsigned land[3] = {0x82, 0x42, 0x22}, port[3] = {0x82, 0x84, 0x81};
        a.code = portrait ? port[offset] : land[offset];
        break;
    }
    default: {
        static const unsigned land[3] = {0x42, 0x44, 0x41}, port[3] = {0x06, 0x04, 0x44};
        a.code = portrait ? port[offset] : land[offset];
        if (!portrait)
            a.dy = labelHeight;
        else if (offset == 2)
            a.dx = labelHeight / 2;
        break;
    }
    }
    return a;
}

// Year, quarter and month slots lie 100000 apart and ignore the day: in May 2024 the month slot is
// (2024 * 12 + 4) * 100000. A date that cannot be converted gets a negative position.
double GraphAxisPeriod_Transform(int units, unsigned daysInWeek, double date)
{
    switch (units) {
    case EPUnits_Year:
    case EPUnits_Quarter:
    case EPUnits_Month: {
        SYSTEMTIME st;
        const bool ok = std::isfinite(date) && VariantTimeToSystemTime(Normalised2DATE(date), &st);
        const int year = ok ? st.wYear : -1;
        const int month = ok ? st.wMonth : -1;
        if (units == EPUnits_Year)
            return ok ? year * 100000.0 : -100000.0;
        if (units == EPUnits_Quarter)
            return (year * 4 + (month - 1) / 3) * 100000.0;
        return (year * 12 + month - 1) * 100000.0;
    }
    case EPUnits_Day: {
        if (daysInWeek == 7 || !(date >= MIN_DATE && date < MAX_DATE + 1.0))
            return date;
        // Day 1 of the linear count was a Sunday: weeks start on days 7k + 1.
        const double day = std::floor(date);
        const long long k = (long long)day - 1;
        // The second modulo keeps the weekday in 0..6 for days before day 1 too.
        const int weekday = int(((k % 7) + 7) % 7);   // 0 Sunday .. 6 Saturday
        static const int offsets[7] = {0, 1, 2, 3, 4, 5, 5};
        // With five days, Friday 13 and Saturday 14 give 5 * 8 / 7 + 5, and Sunday 15 gives 5 * 15
        // / 7, the same position.
        return double(daysInWeek) * (day - weekday) / 7.0 + offsets[weekday];
    }
    default:
        return date;
    }
}

// Returns the first day of the slot's period. The small amounts added before each int() keep a
// value a hair under a whole number from dropping to the period before.
double GraphAxisPeriod_Detransform(int units, unsigned daysInWeek, double value)
{
    const double a = value / 100000.0;
    COleDateTime d;
    switch (units) {
    case EPUnits_Year:
        d.SetDate(int(a + 0.01), 1, 1);
        break;
    case EPUnits_Quarter:
        d.SetDate(int(a * 0.25 + 0.001), int(std::fmod(a, 4.0) + 0.001) * 3 + 1, 1);
        break;
    case EPUnits_Month: {
        const int y = int(a / 12.0 + 0.01);
        d.SetDate(y, int(a - 12.0 * y + 0.01) + 1, 1);
        break;
    }
    case EPUnits_Day: {
        // The week length is a divisor below, so zero has to leave here.
        if (daysInWeek == 7 || daysInWeek == 0)
            return value;
        // Sundays are the days 7k + 1 of the linear count; week k starts at
        // daysInWeek * (7k + 1) / 7 on the scale.
        const double w = double(daysInWeek);
        const double base0 = w / 7.0;
        // Rounding here does no harm at a week's edge: the end of one week and the start of the
        // next both lead to the same Friday.
        const double k = std::floor((value - base0) / w);
        const double sunday = 7.0 * k + 1.0;
        const double rem = value - (base0 + w * k);
        int day = int(std::floor(rem + 1e-9));
        if (day < 0)
            day = 0;
        if (day > 5)
            day = 5;
        // Sunday's position is Friday's of the week before.
        return day == 0 ? sunday - 2.0 : sunday + day;
    }
    default:
        return value;
    }
    return d.IsValid() ? DATE2Normalised(d.m_dt) : -DBL_MAX;
}

double GraphAxisPeriod_TransformPlace(int units, unsigned daysInWeek, double date)
{
    const double slot = GraphAxisPeriod_Transform(units, daysInWeek, date);
    if (!std::isfinite(date))
        return slot;
    switch (units) {
    case EPUnits_Year:
    case EPUnits_Quarter:
    case EPUnits_Month: {
        const double start = GraphAxisPeriod_Detransform(units, daysInWeek, slot);
        const double next = GraphAxisPeriod_Detransform(units, daysInWeek, slot + 100000.0);
        // Without a valid following period there is no length to divide by, so the date stays at
        // its slot's start.
        if (start == -DBL_MAX || next == -DBL_MAX || !(next > start))
            return slot;
        // April 16 at midnight is 15 of 30 days in, so it lies 50000 past April's slot.
        return slot + 100000.0 * std::clamp((date - start) / (next - start), 0.0, 1.0);
    }
    case EPUnits_Day: {
        if (daysInWeek == 7 || daysInWeek == 0 || !(date >= MIN_DATE && date < MAX_DATE + 1.0))
            return slot;
        // Weekend days have no slot of their own: they take Friday's.
        const double day = std::floor(date);
        const int weekday = int(((((long long)day - 1) % 7) + 7) % 7);
        return weekday == 0 || weekday == 6 ? slot : slot + (date - day);
    }
    default:
        return slot;
    }
}

// Inverse of the Place transform within a period: 50000 past April's slot gives April 16. Weekend
// dates do not come back, as they share Friday's slot.
double GraphAxisPeriod_DetransformPlace(int units, unsigned daysInWeek, double value)
{
    if (!std::isfinite(value))
        return GraphAxisPeriod_Detransform(units, daysInWeek, value);
    switch (units) {
    case EPUnits_Year:
    case EPUnits_Quarter:
    case EPUnits_Month: {
        // The tolerance keeps a value a hair below a boundary in the period that starts there.
        const double base = std::floor(value / 100000.0 + 1e-9) * 100000.0;
        const double start = GraphAxisPeriod_Detransform(units, daysInWeek, base);
        const double next = GraphAxisPeriod_Detransform(units, daysInWeek, base + 100000.0);
        if (start == -DBL_MAX || next == -DBL_MAX)
            return start;
        return start + (next - start) * std::clamp((value - base) / 100000.0, 0.0, 1.0);
    }
    case EPUnits_Day: {
        if (daysInWeek == 7 || daysInWeek == 0)
            return value;
        const double day = GraphAxisPeriod_Detransform(units, daysInWeek, value);
        const double part = value - GraphAxisPeriod_Transform(units, daysInWeek, day);
        // Friday 13.5 lies half a unit past the next week's start; that stretch maps back to
        // Friday, so the half is restored. The cap of 0.999 keeps the result from reaching the
        // next day.
        return day + std::clamp(part, 0.0, 0.999);
    }
    default:
        return value;
    }
}

// Moves a date by n periods, cutting fractions: 1.9 moves one, 0.9995 also moves one. An unknown
// unit returns the date unchanged, a failed move -DBL_MAX.
double GraphAxisPeriod_Shift(int units, double date, double n)
{
    // Whole periods with a little tolerance, symmetric so that -1 moves back one.
    const int k = n >= 0 ? int(n + 0.001) : -int(-n + 0.001);
    const COleDateTime d = GraphAxisScale_detail::ToDate(date);
    COleDateTime moved;
    switch (units) {
    case EPUnits_Year: moved = COleTime_AddYears(d, k); break;
    case EPUnits_Quarter: moved = COleTime_AddQuarters(d, k); break;
    case EPUnits_Month: moved = COleTime_AddMonths(d, k); break;
    case EPUnits_Week: moved = COleTime_AddWeeks(d, k); break;
    case EPUnits_Day: moved = COleTime_AddDays(d, k); break;
    default: return date;
    }
    return GraphAxisScale_detail::FromDate(moved, -DBL_MAX);
}

// Units other than the four named here, Day included, use the start of the day.
double GraphAxisPeriod_StartOf(int units, double date)
{
    const COleDateTime d = GraphAxisScale_detail::ToDate(date);
    switch (units) {
    case EPUnits_Year: return GraphAxisScale_detail::FromDate(COleTime_SoYear(d), date);
    case EPUnits_Quarter: return GraphAxisScale_detail::FromDate(COleTime_SoQuarter(d), date);
    case EPUnits_Month: return GraphAxisScale_detail::FromDate(COleTime_SoMonth(d), date);
    case EPUnits_Week: return GraphAxisScale_detail::FromDate(COleTime_SoWeek(d), date);
    default: return GraphAxisScale_detail::FromDate(COleTime_SoDay(d), date);
    }
}

// Mirrors the period start, with the same fallbacks: day for other units, the given date when the
// result is invalid.
double GraphAxisPeriod_EndOf(int units, double date)
{
    const COleDateTime d = GraphAxisScale_detail::ToDate(date);
    switch (units) {
    case EPUnits_Year: return GraphAxisScale_detail::FromDate(COleTime_EoYear(d), date);
    case EPUnits_Quarter: return GraphAxisScale_detail::FromDate(COleTime_EoQuarter(d), date);
    case EPUnits_Month: return GraphAxisScale_detail::FromDate(COleTime_EoMonth(d), date);
    case EPUnits_Week: return GraphAxisScale_detail::FromDate(COleTime_EoWeek(d), date);
    default: return GraphAxisScale_detail::FromDate(COleTime_EoDay(d), date);
    }
}
