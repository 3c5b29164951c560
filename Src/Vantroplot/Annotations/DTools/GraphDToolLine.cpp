/*
 * Keeps two anchors in world coordinates and converts them to device points whenever it draws,
 * tests a hit or reports its ends. A new line gets both anchors at the press (StartAt); after that
 * MoveTo shifts whichever anchor m_anchor names. EditHitTest sets that index when a handle is
 * grabbed, so it has to run before an existing line is dragged. Without mapped axes the hit tests,
 * the drawing and PlacedEnds give up at once.
 */
#include "Annotations/DTools/GraphDToolLine.h"

#include "Annotations/DTools/DToolGeometry.h"
#include "CQelpropertiesWnd.h"

#include <QPainter>

namespace {
GraphDToolItem* makeLine(const QString& set, const QString& tag)
{
    return new GraphDToolLine(set, tag);
}
[[maybe_unused]] const bool kLineRegistered = (GraphDToolKinds_Register({DToolItem_Line, QStringLiteral("$DToolLine"), &makeLine}), true);
} // namespace

GraphDToolLine::GraphDToolLine(const QString& setName, const QString& tag)
    : GraphDTool(setName, tag, DToolItem_Line), m_x{DovraData(0.0), DovraData(0.0)}, m_y{DovraData(0.0), DovraData(0.0)}
{
}

void GraphDToolLine::DeclareKind()
{
    BindGeometry(QStringLiteral("X1"), m_x[0]);
    BindGeometry(QStringLiteral("Y1"), m_y[0]);
    BindGeometry(QStringLiteral("X2"), m_x[1]);
    BindGeometry(QStringLiteral("Y2"), m_y[1]);
}

CMFCPropertyGridProperty* GraphDToolLine::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    CMFCPropertyGridProperty* look = LatchCosmetics(window, QStringLiteral("Trend Line Drawing Tool"),
                                                    QStringLiteral("Pens colors and associated details"));
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"), QStringLiteral("Pen used to draw trend line"));
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"), QStringLiteral("Pen used to edit trend line"));
    return nullptr;
}

bool GraphDToolLine::GeometryIsZero() const
{
    // All four coordinates must be exactly zero; a line with just one end at the origin still
    // counts as having geometry.
    return X(0) == 0 && Y(0) == 0 && X(1) == 0 && Y(1) == 0;
}

void GraphDToolLine::SetAnchor(int i, double x, double y)
{
    m_x[i] = x;
    m_y[i] = y;
    // Marks the line as positioned; MoveTo asks IsPlaced before it shifts anything.
    SetPlaced();
}

void GraphDToolLine::MoveTo(const QPointF& world)
{
    // A new line has no end until the press gives it one (StartAt).
    if (!IsPlaced())
        return;
    m_x[m_anchor] = world.x();
    m_y[m_anchor] = world.y();
}

bool GraphDToolLine::StartAt(const QPointF& world)
{
    // Both ends begin on the press point, so the line has no length until the mouse moves. Anchor
    // 1 then becomes the one that follows.
    for (int i = 0; i < 2; ++i) {
        m_x[i] = world.x();
        m_y[i] = world.y();
    }
    m_anchor = 1;
    return true;
}

int GraphDToolLine::HitInputs(double* out)
{
    // Writes x and y of anchor 0, then of anchor 1, so the caller's buffer needs room for four
    // doubles.
    for (int i = 0; i < 2; ++i) {
        out[2 * i] = X(i);
        out[2 * i + 1] = Y(i);
    }
    return 4;
}

DToolGeometry::SHitBox GraphDToolLine::HitBounds()
{
    // The handles, and the box of the ends the context test stays within.
    DToolGeometry::SHitBox box;
    const QPoint a = World2device(X(0), Y(0)), b = World2device(X(1), Y(1));
    box.AddPoint(a, DToolGeometry::kGrab);
    box.AddPoint(b, DToolGeometry::kGrab);
    return box;
}

int GraphDToolLine::EditHitTest(unsigned, const QPoint& point)
{
    if (!IsMapped())
        return 0;
    for (int i = 0; i < 2; ++i) {
        const QPoint p = World2device(X(i), Y(i));
        if (DToolGeometry::AnchorHit(point, p.x(), p.y())) {
            // Changed on a hit only; a miss leaves the previously chosen anchor in place.
            m_anchor = i;
            return 1;
        }
    }
    return 0;
}

int GraphDToolLine::ContextHitTest(unsigned, const QPoint& point, int)
{
    if (!IsMapped())
        return 0;
    const QPoint a = World2device(X(0), Y(0));
    const QPoint b = World2device(X(1), Y(1));
    return DToolGeometry::LineContextHit(point, a.x(), a.y(), b.x(), b.y()) ? 1 : 0;
}

void GraphDToolLine::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped())
        return;
    const QPoint a = World2device(X(0), Y(0));
    const QPoint b = World2device(X(1), Y(1));
    // The handles go first, so the line is painted over them, and the pen is set afterwards so
    // that it governs the line whatever the handles used.
    if (IsFocusEoD()) {
        DoDraw_GHandle(g, a.x(), a.y(), 5);
        DoDraw_GHandle(g, b.x(), b.y(), 5);
    }
    g.setPen(LinePen());
    g.drawLine(a, b);
}

std::vector<QPoint> GraphDToolLine::PlacedEnds()
{
    if (!IsMapped())
        return {};
    return {World2device(X(0), Y(0)), World2device(X(1), Y(1))};
}
