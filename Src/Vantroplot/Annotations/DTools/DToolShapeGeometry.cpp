/*
 * Computes the pixel box of a figure around its centre, finds the part of that box the mouse is
 * on, and turns the drag of one edge into new sizes. The answer of the handle test is the mode the
 * edge drag expects, so the handle list and ShapeDragMode must keep the same order.
 */
#include "Annotations/DTools/DToolShapeGeometry.h"

#include "ObjectModel/GDIpHelpers.h"

#include <cstdlib>

namespace DToolGeometry {

SShapeBox ShapeBox(ShapeFigure figure, int x0, int y0, const SShapeSize& size)
{
    if (figure == ShapeFigure::Circle)
        return {x0 - size.radius, x0 + size.radius, y0 - size.radius, y0 + size.radius};
    // Width 5 at x0 = 100 gives 98 to 103 and height 5 at y0 = 100 gives 97 to 102, so both spans
    // equal the size.
    return {x0 - size.width / 2, x0 + (size.width + 1) / 2, y0 - (size.height + 1) / 2, y0 + size.height / 2};
}

int ShapeHandleHit(const SShapeBox& box, const QPoint& point)
{
    const QPoint handles[] = {{box.XM(), box.YM()}, {box.xl, box.YM()}, {box.xr, box.YM()}, {box.XM(), box.yt},
                              {box.XM(), box.yb}};
    for (int i = 0; i < 5; ++i)
        if (CPoint_IsNearPoint(point, handles[i].x(), handles[i].y(), kShapeGrab))
            return ShapeDrag_Move + i;
    return 0;
}

bool ShapeContextHit(const SShapeBox& box, const QPoint& point)
{
    // Inside, or within kShapeGrab of a side: the box grown by that much on every side
    // (a side is a segment, so reaching past a corner stays within the grown corner).
    return box.Rect().adjusted(-kShapeGrab, -kShapeGrab, kShapeGrab, kShapeGrab).contains(point);
}

SShapeEdgeDrag ShapeEdgeDrag(int mode, ShapeFigure figure, const SShapeBox& box, const SShapeSize& size, const QPoint& mouse)
{
    SShapeEdgeDrag d;
    d.size = size;
    const bool horizontal = mode == ShapeDrag_Left || mode == ShapeDrag_Right;
    int moving = 0;
    bool roundUp = false;
    switch (mode) {
    case ShapeDrag_Left: d.fixedEdge = box.xr; moving = mouse.x(); roundUp = true; break;
    case ShapeDrag_Right: d.fixedEdge = box.xl; moving = mouse.x(); break;
    case ShapeDrag_Top: d.fixedEdge = box.yb; moving = mouse.y(); break;
    case ShapeDrag_Bottom: d.fixedEdge = box.yt; moving = mouse.y(); roundUp = true; break;
    // A centre move or an unknown mode leaves the sizes as given and is not accepted.
    default: return d;
    }
    const int extent = std::abs(moving - d.fixedEdge);
    if (extent <= kShapeMinDrag)
        return d;
    d.accepted = true;
    (horizontal ? d.size.width : d.size.height) = extent;
    // An extent of 21 gives radius 11 on a left or bottom drag and 10 on a right or top drag.
    if (figure == ShapeFigure::Circle)
        d.size.radius = roundUp ? (extent + 1) / 2 : extent / 2;
    return d;
}

} // namespace DToolGeometry
