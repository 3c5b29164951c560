#pragma once
// Point-and-figure columns as pure functions over the closes of one period unit.
//
// A box method maps a close to a box number and a box number back to its price:
//   traditional (4): a fixed table of price bands, each with its own box size;
//   manual (5):      boxes of one size B ("BoxSize"); a close within B x 0.01 of the
//                    next box counts as that box;
//   percent (7):     boxes of equal ratio, q = "BoxPercent" / 100 of a decade each.
// Box numbers are signed: closes below 1 give negative percent boxes (never huge
// unsigned ones). Any other method, a close at or below 0, a box size or percent at
// or below 0 (or not finite), and a box number outside +-kPFigureBoxLimit give no box.
//
// Columns: an X column while the boxes rise, an O column while they fall, a new column
// only when the boxes turn by at least the reversal count. Each call visits each close
// once; no walk depends on the size of a price move. No state; any thread. No value:
// kCalcNone.
#include "CalcNone.h"
#include <cstddef>
#include <cstdint>

enum CalcTypePFigure_e : int { PFigure_Traditional = 4, PFigure_Manual = 5, PFigure_Percent = 7 };

// Box numbers beyond this magnitude are refused (no box): the columns, the drawing and
// the price labels then never face more boxes than an int holds.
inline constexpr double kPFigureBoxLimit = 1.0e9;

struct PFigureBoxing
{
    int method = PFigure_Traditional;
    double boxSize = 1.0;        // manual box size B
    double boxPercent = 0.5;     // percent box size (in percent)
    double highestClose = kCalcNone;   // of every close fed (the traditional box size)
};

// One row of the traditional band table.
struct PFigureBand
{
    double from;    // the band covers prices above `from` up to the next band's `from`
    double box;
    int firstBox;   // box number of `from`
};
inline constexpr PFigureBand kPFigureBands[] = {
    {0, 0.0625, 1},  {0.25, 0.125, 5}, {1, 0.25, 11},  {5, 0.5, 27},      {20, 1, 57},       {100, 2, 137},
    {200, 4, 187},   {500, 5, 262},    {1000, 50, 362}, {25000, 500, 842}, {100000, 1000, 992},
};

// Box number of a close (an integer-valued double), or kCalcNone.
double PFigure_BoxNumber(const PFigureBoxing& boxing, double close);
// Price of box k (traditional: of trunc(k)), or kCalcNone for a method without one.
double PFigure_BoxPrice(const PFigureBoxing& boxing, double k);
// The box size stored with a box whose price is `boxPrice`.
double PFigure_BoxSize(const PFigureBoxing& boxing, double boxPrice);

// Per-close results of PFigure_Columns; every array holds n entries.
struct PFigureColumnsOut
{
    double* column;     // the column number (the current count where the close has no glyph)
    double* box;        // box number of the close (kCalcNone where it has none)
    double* x;          // the column where the close has a glyph, else kCalcNone
    double* boxPrice;   // where it has a glyph, else kCalcNone
    double* boxSize;    // where it has a glyph, else left as it was
    char16_t* glyph;    // 'X', 'O' or 0
};

struct PFigureColumnsResult
{
    int columns = 0;              // the last column number (0: none)
    double boxMin = kCalcNone;    // range of the glyph boxes
    double boxMax = kCalcNone;
};

// The columns of the closes in order, with `reversals` boxes to turn (0 counts as 1).
PFigureColumnsResult PFigure_Columns(const double* close, size_t n, const PFigureBoxing& boxing, unsigned reversals,
                                     const PFigureColumnsOut& out);

// Price-by-volume bins of the columns in view [x0, x1]: 1024 rows of up and down
// volume by box number, the volume of each close that follows an earlier valid close
// going up (close at or above the earlier one) or down. Closes and volumes must both
// be valid; a column above x1 ends the walk. Returns the largest up + down of a row.
inline constexpr int kPFigureBins = 1024;
double PFigure_VolumeBins(const double* column, const double* box, const double* close, const double* volume,
                          size_t n, double x0, double x1, double* up, double* down);
