#pragma once
// GraphDToolChannel: two lines A and B, each between two anchors (date, value), with an
// optional translucent fill between them ("BrushFill", off by default). A new channel
// starts with A1 a tenth below and B1 a tenth above the middle of the view; A2 follows
// the mouse and B becomes horizontal from B1 to the X of A2 at the first move.
// Saved nodes of the older form ("X1", "Y1", "X2", "Y2") are renamed to line A's keys
// when declared.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDTool.h"

#include <QPolygon>

class GraphDToolChannel : public GraphDTool
{
public:
    GraphDToolChannel(const QString& setName, const QString& tag);

    // Handles in the order A1, B1, A2, B2; the first within 4 px is remembered for the
    // drag (anchor index and line).
    int EditHitTest(unsigned flags, const QPoint& point) override;
    // Inside the box of the four ends, line A before line B within 8 px.
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    void DoDraw_Tool(QPainter& g) override;
    // "BrushFill" of the own node (checked record), else the common keys.
    void UpdateGridProp(const QString& name, const DovraData& value) override;
    int UpdateGridProps(const DovraField& edited, unsigned flags) override;
    // Then the kind's reference links in the chart's globals ("Wiki" set to an article on
    // the pattern when empty).
    DovraField CreateGridProps(GraphObject* parent, DovraField& node) override;
    // Caption, pens and fill rows (texts by kind); the pane's link buttons get the kind's
    // reference links, which open only through the pane's checked page request.
    CMFCPropertyGridProperty* LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty* parent) override;

    // line 0: A, 1: B; end 0 or 1.
    double X(int line, int end) const { return m_x[line][end].c_double(); }
    double Y(int line, int end) const { return m_y[line][end].c_double(); }
    void SetAnchor(int line, int end, double x, double y);
    int AnchorIndex() const { return m_anchor; }
    int LineFlag() const { return m_line; }
    void SetGrip(int line, int end)
    {
        m_line = line;
        m_anchor = end;
    }
    LOGBRUSHcrx FillBrush() const;
    // Line A's ends.
    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    // Kinds drawn on the channel's lines (the wedge).
    GraphDToolChannel(const QString& setName, const QString& tag, DToolItem_e kind);
    void DeclareKind() override;
    bool GeometryIsZero() const override;
    void MoveTo(const QPointF& world) override;
    // A new channel: line A from the press to the mouse, line B a tenth of the view's
    // height above it (below near the view's top), horizontal to the X of A's second end.
    bool StartAt(const QPointF& world) override;
    // The fill between the lines, drawn over them: the channel joins the ends as drawn
    // (A1, A2, B2, B1) and leaves it out while dragged.
    virtual void DrawFill(QPainter& g, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2);
    // Fills the outline with "BrushFill" when its switch is on (odd-even rule).
    void DrawFillPolygon(QPainter& g, const QPolygon& outline);
    void SetFillBrush(const DovraData& brush) { m_brush = brush; }

private:
    DovraData m_x[2][2];
    DovraData m_y[2][2];
    DovraData m_brush;
    int m_anchor = 1;
    int m_line = 0;
    bool m_starting = false;   // placed by a press, B's second end follows A's
};
