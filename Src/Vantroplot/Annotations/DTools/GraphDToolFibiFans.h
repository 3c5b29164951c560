#pragma once
// GraphDToolFibiFans: Fibonacci fans. A base line joins anchor 1 (x1, y1) and anchor 2
// (x2, y2); from the left anchor (the smaller x) three fan lines run to the right
// anchor's x at the 38.2, 50 and 61.8 % levels of the two anchors' span (measured from
// the right anchor's value), and on to the right end of the X axis's view.
// "Fibview": 32-byte record of four doubles x1, y1, x2, y2 (world values); "PenFibs"
// draws the fan lines; "FontFibs" is kept but draws nothing.
// Drag modes: 1 places (the box of the anchors centred under the mouse), 2 anchor 2,
// 3 moves the whole by the mouse's device offset, 4 anchor 1. An anchor stays more than
// 10 px away from the other one.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolFibi.h"

#include <array>
#include <vector>

class GraphDToolFibiFans : public GraphDToolFibi
{
public:
    // One fan line as drawn (device pixels): from the left anchor to `at` on the right
    // anchor's column, continued to `end` on the column of the view's right end.
    struct Fan
    {
        double percent;
        double value;   // world value at the right anchor's x
        QPoint left, at, end;
    };

    GraphDToolFibiFans(const QString& setName, const QString& tag);

    // Anchor 1, anchor 2, then the base line; sets the drag mode.
    int EditHitTest(unsigned flags, const QPoint& point) override;
    // The same tests; the drag mode stays.
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    void DoDraw_Tool(QPainter& g) override;

    std::array<double, 4> View() const;
    void SetView(const std::array<double, 4>& view);
    int DragMode() const { return m_dragMode; }
    // The fan lines of the current geometry; empty without both axes or before placing.
    // None when both anchors share a device column (the continuation has no divisor).
    std::vector<Fan> Fans();

    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    void MoveTo(const QPointF& world) override;
    // A new fan: its first anchor at the press, the second following the mouse.
    bool StartAt(const QPointF& world) override;

private:
    int HitIndex(const QPoint& point);

    int m_dragMode = 1;
    // The press that started a move of the whole (device) and the geometry then.
    QPoint m_hitPoint;
    std::array<double, 4> m_hitView{};
    // The last mouse point (device), drawn as a third handle once there is one.
    QPoint m_mouse;
    bool m_hasMouse = false;
};
