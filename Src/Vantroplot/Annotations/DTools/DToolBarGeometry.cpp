/*
 * Turns a bar's two ends and its level row into a band of pixels, then answers which handle, edge
 * or inside part of that band the mouse is on. Nothing is kept between calls, so a caller builds
 * the band anew after the bar has moved.
 */
#include "Annotations/DTools/DToolBarGeometry.h"

#include "ObjectModel/GDIpHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace DToolGeometry {

SBarBand BarBand(int xl, int xr, int y, int h)
{
    // Height 7 at row 100 gives top 97 and bottom 104; taking the bottom from the top keeps odd
    // heights exact.
    const int top = y - h / 2;
    return {xl, xr, top, top + h};
}

int BarHandleHit(const SBarBand& band, const QPoint& point)
{
    const int m = band.Middle();
    // Ends are tested first, so on a bar short enough for the grabs to overlap, an end wins over
    // the middle.
    if (CPoint_IsNearPoint(point, band.xl, m, kBarGrab))
        return BarDrag_First;
    if (CPoint_IsNearPoint(point, band.xr, m, kBarGrab))
        return BarDrag_Second;
    if (CPoint_IsNearPoint(point, band.XM(), m, kBarGrab))
        return BarDrag_Move;
    return 0;
}

bool BarContextHit(const SBarBand& band, const QPoint& point)
{
    const int left = std::min(band.xl, band.xr), right = std::max(band.xl, band.xr);
    if (point.x() >= left && point.x() <= right && point.y() >= band.top && point.y() <= band.bottom)
        return true;
    // The edge test measures from the line through the edge, which runs the whole height
    // of the pane: only the band's own rows count.
    if (point.y() < band.top - kBarGrab || point.y() > band.bottom + kBarGrab)
        return false;
    return CPoint_IsNearLine(point, band.xl, band.top, band.xl, band.bottom)
           || CPoint_IsNearLine(point, band.xr, band.top, band.xr, band.bottom);
}

int BarTextX(unsigned mask, int xl, int xr, int w)
{
    if (mask & kBarTextCentre)
        return (xl + xr) / 2 - w / 2;
    if (mask & kBarTextRight)
        return xr - w - 2;
    return xl + 2;
}

bool BarEndDragAccepted(int mouseX, int otherX)
{
    return std::abs(mouseX - otherX) > kBarMinDrag;
}

} // namespace DToolGeometry
