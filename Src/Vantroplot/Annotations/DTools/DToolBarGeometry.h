#pragma once
// Device geometry of the bar tools (support-resistance and period bars): a horizontal
// band between two ends at one level. Pure functions over integer device pixels (y grows
// downwards); no chart, no painter.
#include <QPoint>

namespace DToolGeometry {

// The band of a bar: ends XL and XR (unordered, as the user placed them), its top and
// bottom rows and the middle row M = (top + bottom) / 2.
struct SBarBand
{
    int xl = 0, xr = 0, top = 0, bottom = 0;
    int Middle() const { return (top + bottom) / 2; }
    int XM() const { return (xl + xr) / 2; }
};

// A band of fixed height h around the level row y: top = y - h / 2, bottom = top + h
// (an odd height puts the extra row below).
SBarBand BarBand(int xl, int xr, int y, int h);

// Handle grab of a bar: at most this many pixels off in both directions.
inline constexpr int kBarGrab = 5;
// An end dragged to this many pixels of the other end, or closer, stays where it was.
inline constexpr int kBarMinDrag = 5;

// Drag modes: move the whole bar, then its first and its second end.
enum BarDragMode { BarDrag_Move = 1, BarDrag_First, BarDrag_Second };

// The handle the point grabs on the middle row: the first end, the second end, then the
// middle; 0 for none.
int BarHandleHit(const SBarBand& band, const QPoint& point);

// On either end's vertical edge (the line tolerance, within the band's rows widened by
// the same tolerance) or inside the band (edges included).
bool BarContextHit(const SBarBand& band, const QPoint& point);

// Title offset bits of a bar's text.
inline constexpr unsigned kBarTextLeft = 128;
inline constexpr unsigned kBarTextCentre = 256;
inline constexpr unsigned kBarTextRight = 512;

// Left x of a text `w` pixels wide: xl + 2; centred on the ends' middle with 256; ending
// 2 px before xr with 512 (and not 256).
int BarTextX(unsigned mask, int xl, int xr, int w);

// Whether an end dragged to device x `mouseX` may go there: more than kBarMinDrag
// pixels from the other end `otherX`.
bool BarEndDragAccepted(int mouseX, int otherX);

} // namespace DToolGeometry
