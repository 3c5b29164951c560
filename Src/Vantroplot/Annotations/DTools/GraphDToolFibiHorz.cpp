/*
 * Implements a tool whose whole geometry is one X value, from which the zone lines are computed
 * afresh for each drawing. A press on the anchor line selects the moving mode, and MoveTo then
 * stores the mouse's X. Conversions to pixels pass 0 as the Y value because just the column is
 * used; rows come from the plot rectangle.
 */
#include "Annotations/DTools/GraphDToolFibiHorz.h"

#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <QPainter>

namespace {

GraphDToolItem* makeFibiHorz(const QString& set, const QString& tag)
{
    return new GraphDToolFibiHorz(set, tag);
}
// The expression yields true after the call, so the registration happens during static
// initialization.
[[maybe_unused]] const bool kFibiHorzRegistered =
    (GraphDToolKinds_Register({DToolItem_FibiHorz, QStringLiteral("$FibiHorz"), &makeFibiHorz}), true);

constexpr int kCounts[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233, 377, 610};

} // namespace

GraphDToolFibiHorz::GraphDToolFibiHorz(const QString& setName, const QString& tag)
    : GraphDToolFibi(setName, tag, DToolItem_FibiHorz, QStringLiteral("FibiHorz"), 1, &DToolDoublesFit<1>,
                     MakeLOGPEN(2, 2, 0x808080),
                     {"Fibonacci Horizontal Drawing Tool", "Pen used to draw base line for Fibonacci time line",
                      "Pen used to edit base line for Fibonacci time line", "Time lines pen",
                      "Pen used to draw Fibonacci time lines or zones", "Font used to label Fibonacci time lines"})
{
}

double GraphDToolFibiHorz::Anchor() const
{
    return DToolDoubles<1>(m_view)[0];
}

void GraphDToolFibiHorz::SetAnchor(double x)
{
    m_view = DToolDoublesData<1>({x});
    SetPlaced();
}

void GraphDToolFibiHorz::MoveTo(const QPointF& world)
{
    // The mouse's Y is ignored. The initial mode is 1, so a tool not yet placed takes its anchor
    // from the first move.
    if (m_dragMode == 1 || m_dragMode == 3)
        SetAnchor(world.x());
}

bool GraphDToolFibiHorz::AnchorLineHit(const QPoint& point)
{
    if (!IsMapped())
        return false;
    const QRect plot = PlotRect();
    const int x = World2device(Anchor(), 0).x();
    return CPoint_IsNearLine(point, x, plot.bottom(), x, plot.top());
}

int GraphDToolFibiHorz::HitInputs(double* out)
{
    out[0] = Anchor();
    return 1;
}

DToolGeometry::SHitBox GraphDToolFibiHorz::HitBounds()
{
    // The anchor line runs the plot's height: its reach is the whole column.
    const int x = World2device(Anchor(), 0).x();
    DToolGeometry::SHitBox box;
    box.AddNearLine(x, 0, x, 1);
    return box;
}

int GraphDToolFibiHorz::EditHitTest(unsigned, const QPoint& point)
{
    // A miss keeps the drag mode as it was.
    if (!AnchorLineHit(point))
        return 0;
    m_dragMode = 3;
    return 1;
}

int GraphDToolFibiHorz::ContextHitTest(unsigned, const QPoint& point, int)
{
    return AnchorLineHit(point) ? 1 : 0;
}

std::vector<double> GraphDToolFibiHorz::Zones()
{
    std::vector<double> out;
    if (!IsMapped() || !IsPlaced())
        return out;
    GraphAxis* ax = GetMapAxisX();
    const double min = ax->GetViewLimitMin(), max = ax->GetViewLimitMax();
    // Each count is shifted from the anchor itself, not from the previous line. If a period were
    // one world unit, an anchor at 100 in a view from 90 to 110 would give 101, 102, 103, 105 and
    // 108, with 113 outside. Values exactly on a limit are kept.
    for (int n : kCounts)
        if (const double xs = ax->WorldValueShift(Anchor(), n); xs >= min && xs <= max)
            out.push_back(xs);
    return out;
}

void GraphDToolFibiHorz::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped() || !IsPlaced())
        return;
    const QRect plot = PlotRect();
    const int x = World2device(Anchor(), 0).x();
    if (IsFocusEoD()) {
        // Handles in the line's pen, hollow, outside the plot clip.
        g.save();
        g.setClipping(false);
        g.setPen(LinePen());
        g.setBrush(Qt::NoBrush);
        // The handle sits at mid-height, though the whole line can be grabbed.
        DoDraw_GHandle(g, x, (plot.top() + plot.bottom()) / 2, 5);
        g.restore();
    }
    g.setPen(LinePen());
    g.drawLine(x, plot.top(), x, plot.bottom());
    g.setPen(FibQPen());
    for (double xs : Zones()) {
        const int zx = World2device(xs, 0).x();
        g.drawLine(zx, plot.top(), zx, plot.bottom());
    }
}

std::vector<QPoint> GraphDToolFibiHorz::PlacedEnds()
{
    if (!IsMapped() || !IsPlaced())
        return {};
    // The anchor has no row of its own, so the plot's middle row is used.
    return {QPoint(World2device(Anchor(), 0).x(), PlotRect().center().y())};
}
