#pragma once
// Scale arithmetic of the axes, free of any drawing: the value axes' round steps,
// the logarithmic extent, label abbreviation, label anchoring and the period axis'
// date-to-scale mapping. The axis classes call these; tests check them directly.
#include "DovrauiDate.h"
#include <QString>

// Decimal exponent of |value| as "%14.7e" prints it (1 added first above 1000000,
// so that 999999.99999999 rounds the same way the labels do). 0 for 0.
int GraphAxis_DecimalExponent(double value);

// A text ending in "000" ends in "K" instead; only then "000K" becomes "M"; only
// then "000M" becomes "B" (1000 -> 1K, 2500000 -> 2500K, 3000000 -> 3M). Texts with
// decimals stay as they are.
QString GraphAxis_Abbreviate(const QString& text);

// Text of a linear axis' label: every label of the axis with the same `decimals` (the
// step's), so that neighbouring marks never read alike and formats never mix ("135.50",
// "136.00"; not "136", "136"). A value that rounds to zero reads "0" with its decimals,
// never "-0".
QString GraphAxis_FixedText(int decimals, double value);

// The room a value label keeps clear of its neighbours along the axis: boxes that only
// touch read as one text ("24Dec", "NovDec2003"). A third of the label's line spacing,
// at least 2 pixels.
int GraphAxis_LabelSeparation(int lineSpacing);

// One round scale of a value axis.
struct SAxisScale
{
    bool valid = false;
    double step = 0.0;          // primary step
    double minorStep = 0.0;     // secondary step
    int subdivisions = 0;
    int digits = 0;             // decimals of the labels
    double limitMin = 0.0;      // limits rounded outward to whole steps
    double limitMax = 0.0;
    double unitsPerPixel = 0.0;
};

// Linear scale: the largest step of the table (10, 5, 4, 2.5, 2, 1 times a power of
// ten) not above the range per 60 pixels, so that primary marks lie 30 to 60 pixels
// apart; limits rounded outward to it. Invalid without usable pixels or with a
// limit that is not finite. A range that rounds to nothing is widened by one step.
SAxisScale GraphAxis_LinearScale(double min, double max, int usablePixels, int digitsMin);

// Logarithmic scale over the full length: the limits stay as given, units per pixel
// in decades. Invalid unless both limits are positive and finite, differ, and the
// length is positive.
SAxisScale GraphAxis_Log10Scale(double min, double max, int length, int digitsMin);

// Anchor of a value label beside the axis: the alignment code of GDIp_DrawString /
// GDIp_DrawStringPortrait and the extra offsets, by side (0 bottom, 1 left, 2 top,
// 3 right) and style bits (0x80 / 0x200 offset, 0x800 portrait).
struct SAxisAnchor
{
    unsigned code = 0;
    int dx = 0;
    int dy = 0;
};
SAxisAnchor GraphAxis_LabelAnchor(int side, unsigned style, int labelHeight);

// Period axis mapping of a date to a scale value: Year, Quarter and Month count
// whole periods (times 100000), Week and Day run in days; Day with fewer than seven
// days in a week squeezes the weekend onto Friday's position.
double GraphAxisPeriod_Transform(int units, unsigned daysInWeek, double date);
// The inverse: the first day of the period for Year, Quarter and Month; the value
// itself for Week and 7-day Day units; for a squeezed week, the weekday nearest
// below the value (Monday to Friday; a value on Friday's position gives Friday).
double GraphAxisPeriod_Detransform(int units, unsigned daysInWeek, double value);
// The same mapping without the steps: a date inside a period lies as far into the
// period's slot as it is into the period (days of the year, quarter or month; the
// time of a weekday in a squeezed week). The inverse gives such a date back, so a
// pixel maps to a date and that date to the same pixel.
double GraphAxisPeriod_TransformPlace(int units, unsigned daysInWeek, double date);
double GraphAxisPeriod_DetransformPlace(int units, unsigned daysInWeek, double value);
// The date moved by whole periods of the unit (int(n + 0.001) of them; negative
// counts move back as many). -DBL_MAX when the result leaves the calendar.
double GraphAxisPeriod_Shift(int units, double date, double n);
// The limits widened to the start and end of their periods.
double GraphAxisPeriod_StartOf(int units, double date);
double GraphAxisPeriod_EndOf(int units, double date);
