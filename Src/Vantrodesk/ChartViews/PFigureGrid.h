#pragma once
// The point-and-figure view's grid and window arithmetic, without a window:
// the grid size from the font, how many whole cells fit the client area, the
// scroll sizes and positions, where a scroll code or the wheel moves a window
// start, and how the ribbon edits read their text.
//
// The window is a start value in the series' X values (columns) or Y values
// (boxes) plus a number of visible cells; the scroll bar maps that start onto
// its own range. Every function is total: a zero grid, a zero range or a
// non-finite start never divides by zero or loops.
//
// Pure functions; no state, any thread. "No value": std::nullopt for a ribbon
// text that is refused.
#include "VantrodeskCodes.h"

#include <QString>

#include <optional>

namespace PFigureGrid {

// Box-size styles: the command id, the chart's method and the per-unit item.
struct BoxStyle {
    unsigned id;
    int method;
    const char* item;
};
using PFigureCmd::Traditional, PFigureCmd::Percent, PFigureCmd::Manual;   // the view's ids
inline constexpr BoxStyle kBoxStyles[] = {
    {Traditional, 4, "Traditional"},
    {Percent, 7, "Percent"},
    {Manual, 5, "Manual"},
};
// The style of a command id; an unknown id is the traditional style.
const BoxStyle& StyleOf(unsigned id);
// The style whose item name matches (ignoring case); null for another name.
const BoxStyle* StyleNamed(const QString& name);

// Pixels per box side: the height of an "X" less 2, never below 1.
int GridSize(int textHeight);
// Whole cells of `grid` pixels in `pixels` (a grid below 1 counts as 1).
int VisibleCells(int pixels, int grid);
// Total scroll size: 10 when the span fits the visible cells, else the client
// size times trunc(span / (visible + 1) + 1).
int ScrollTotal(double span, int visible, int client);
// The scroll position of a window start: trunc(range x (start - first) / span);
// 0 for an empty span or range.
int ScrollPosition(int rangeMin, int rangeMax, double start, double first, double span);
// A window start kept inside the series: raised to `first` when below it, then
// lowered by whole steps of 1 until it lies below `last`. A non-finite start
// becomes `first`.
double ClampStart(double start, double first, double last);

// What a scroll bar reports: the code and the bar's state.
struct ScrollBar {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int page = 0;
    int track = 0;
};
enum ScrollCode : int {
    LineUp = 0, LineDown = 1, PageUp = 2, PageDown = 3, ThumbPosition = 4, ThumbTrack = 5, Top = 6, Bottom = 7
};
// The new window start for a scroll code; other codes leave it unchanged.
double ScrollStart(int code, double start, const ScrollBar& bar, double first, double last, int visible);
// The wheel: whole notches of 120 (towards zero) move the start.
double WheelStart(double start, int delta);

// "Reversals": a whole number, its base from the text (0x hexadecimal, a
// leading 0 octal, else decimal; trailing text ignored); 1 to 99 only.
std::optional<unsigned> ParseReversals(const QString& text);
// A number typed into a size edit (leading number read, else 0).
double ParseSize(const QString& text);
// "Percent Size": clamped into 1.0 .. 10.0; `outside` tells whether it was.
double ClampPercent(double percent, bool* outside);

} // namespace PFigureGrid
