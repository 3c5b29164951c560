#pragma once
// GraphDToolLine: the trend line, one line between two anchors (date, value). A new
// line starts where the button goes down and its second end follows the mouse.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDTool.h"

class GraphDToolLine : public GraphDTool
{
public:
    GraphDToolLine(const QString& setName, const QString& tag);

    // A handle within 4 px grabs it (the first anchor first); remembered for the drag.
    int EditHitTest(unsigned flags, const QPoint& point) override;
    // The point lies on the line (within 8 px, inside the box of its ends).
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    void DoDraw_Tool(QPainter& g) override;
    // Caption and the draw and edit pen rows.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;

    double X(int i) const { return m_x[i].c_double(); }
    double Y(int i) const { return m_y[i].c_double(); }
    void SetAnchor(int i, double x, double y);
    int AnchorIndex() const { return m_anchor; }
    void SetAnchorIndex(int index) { m_anchor = index; }

    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    void DeclareKind() override;
    bool GeometryIsZero() const override;
    void MoveTo(const QPointF& world) override;
    bool StartAt(const QPointF& world) override;

private:
    DovraData m_x[2];
    DovraData m_y[2];
    int m_anchor = 1;
};
