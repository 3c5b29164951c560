#pragma once
// Device geometry of the shape tools (circle, ellipse, block): a figure of fixed pixel
// size around a centre mapped from world values. Pure functions over integer device
// pixels (y grows downwards); no chart, no painter.
#include <QPoint>
#include <QRect>

namespace DToolGeometry {

// Which figure a shape draws; the box rules differ between the circle and the others.
enum class ShapeFigure { Circle, Ellipse, Block };

// Sizes in device pixels: the circle uses the radius, the others width and height.
struct SShapeSize
{
    int radius = 15;
    int width = 20;
    int height = 30;
};

// The box of a figure: left, right, top and bottom edges and the middle.
struct SShapeBox
{
    int xl = 0, xr = 0, yt = 0, yb = 0;
    int XM() const { return (xl + xr) / 2; }
    int YM() const { return (yb + yt) / 2; }
    // The edges as a rectangle, both edges inside.
    QRect Rect() const { return QRect(QPoint(xl, yt), QPoint(xr, yb)); }
};

// The box around the device centre (x0, y0). Circle: R on every side. Ellipse and block:
// W / 2 left, (W + 1) / 2 right, H / 2 below, (H + 1) / 2 above (integer halves, so an
// odd size puts the extra pixel right and up).
SShapeBox ShapeBox(ShapeFigure figure, int x0, int y0, const SShapeSize& size);

// Handle grab: at most 5 px off in both directions.
inline constexpr int kShapeGrab = 5;
// A dragged edge closer than this (or as close) to the opposite edge is refused.
inline constexpr int kShapeMinDrag = 8;

// Drag modes: move the centre, then the left, right, top and bottom edge.
enum ShapeDragMode { ShapeDrag_Move = 1, ShapeDrag_Left, ShapeDrag_Right, ShapeDrag_Top, ShapeDrag_Bottom };

// The handle the point grabs, tested centre, left, right, top, bottom; 0 for none.
int ShapeHandleHit(const SShapeBox& box, const QPoint& point);

// Inside the box (edges included) or at most kShapeGrab px from one of its four sides.
bool ShapeContextHit(const SShapeBox& box, const QPoint& point);

// An edge drag: the edge that stays (device x for left/right drags, y for top/bottom) and
// the sizes after it. `accepted` is false when the mouse lies within kShapeMinDrag of the
// edge that stays; the sizes are then those given.
struct SShapeEdgeDrag
{
    bool accepted = false;
    int fixedEdge = 0;
    SShapeSize size;
};
// Left and bottom drags give a circle the radius (size + 1) / 2, right and top drags
// size / 2; width and height follow the mouse for every figure.
SShapeEdgeDrag ShapeEdgeDrag(int mode, ShapeFigure figure, const SShapeBox& box, const SShapeSize& size,
                             const QPoint& mouse);

} // namespace DToolGeometry
