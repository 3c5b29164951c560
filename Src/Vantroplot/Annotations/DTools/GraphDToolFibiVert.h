#pragma once
// GraphDToolFibiVert: Fibonacci retracement levels between two horizontal boundaries.
// Boundary 1 (100 %) runs from xa1 to xb1 at y1, boundary 2 (0 %) from xa2 to xb2 at y2;
// the levels lie between them, their ends interpolated between the boundaries' ends.
// "Fibview": 48-byte record of six doubles xa1, xb1, y1, xa2, xb2, y2 (world values);
// "PenFibs" draws the inner levels, "FontFibs" labels every level. Flip exchanges the
// boundaries.
// Drag modes: 1 moves the whole under the mouse, 2/4 ends of boundary 1, 3 its level,
// 5/7 ends of boundary 2, 6 its level, 8 places a new one: boundary 1 at the press, the
// mouse gives boundary 2's level and both boundaries' right end.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolFibi.h"

#include <array>
#include <vector>

class GraphDToolFibiVert : public GraphDToolFibi
{
public:
    // One level as drawn: percentage, world value, device row and ends, label text.
    struct Level
    {
        double percent;
        double value;
        int y, left, right;
        bool line;   // the boundaries (0 % and 100 %) carry no level line
        QString label;
    };

    GraphDToolFibiVert(const QString& setName, const QString& tag);

    // Ends before lines, boundary 1 before boundary 2; sets the drag mode.
    int EditHitTest(unsigned flags, const QPoint& point) override;
    // The same six tests; the drag mode stays.
    int ContextHitTest(unsigned flags, const QPoint& point, int mode) override;
    void DoDraw_Tool(QPainter& g) override;
    // Flip (exchanges the boundaries), else the base's commands.
    void OnDToolContextRange(unsigned command) override;
    void OnUpdateDToolContextRange(VantroCmdUI& ui) override;

    std::array<double, 6> View() const;
    void SetView(const std::array<double, 6>& view);
    int DragMode() const { return m_dragMode; }
    // The levels of the current geometry; empty without both axes or when degenerate.
    // A level whose interpolation has no divisor (boundaries on one device row) is left out.
    std::vector<Level> Levels();

    // Boundary 1 starts at the press, boundary 2 ends at the release.
    std::vector<QPoint> PlacedEnds() override;

protected:
    int HitInputs(double* out) override;
    DToolGeometry::SHitBox HitBounds() override;
    void MoveTo(const QPointF& world) override;
    bool StartAt(const QPointF& world) override;

private:
    // The index of the first of the six tests hit (0..5), or -1.
    int HitIndex(const QPoint& point);
    bool Drawable() const;

    int m_dragMode = 1;
};
