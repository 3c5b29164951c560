#pragma once
// GraphDToolFibiHorz: Fibonacci time zones. A vertical line at the anchor date, and
// vertical lines 1, 2, 3, 5, 8 ... 610 periods of the X axis later (on the time axis, in
// the chart's period unit), those inside the X axis's view only, all over the plot's
// full height.
// "FibiHorz": 8-byte record of one double, the anchor (an X world value); "PenFibs"
// draws the zone lines; "FontFibs" is kept but draws nothing.
// Drag modes: 1 places, 3 moves; in both the anchor follows the mouse.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolFibi.h"

#include <vector>

class GraphDToolFibiHorz : public GraphDToolFibi
{
public:
    GraphDToolFibiHorz(const QString& setName, const QString& tag);

    // The anchor line over the plot's height; sets drag mode 3.
    int EditHitTest(unsigned flags, const QPoint& point) override;
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    void DoDraw_Tool(QPainter& g) override;

    double Anchor() const;
    void SetAnchor(double x);
    // The anchor line's middle: it is placed where the button goes up.
    std::vector<QPoint> PlacedEnds() override;
    int DragMode() const { return m_dragMode; }
    // World values of the zone lines inside the view; empty without both axes or before
    // placing.
    std::vector<double> Zones();

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    void MoveTo(const QPointF& world) override;

private:
    bool AnchorLineHit(const QPoint& point);

    int m_dragMode = 1;
};
