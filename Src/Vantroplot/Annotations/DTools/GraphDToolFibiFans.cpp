/*
 * Implements a tool of two anchors from which three fan lines are derived. A press starts a new
 * figure through StartAt or picks a part through EditHitTest; both set the drag mode, and MoveTo
 * then changes the geometry according to it. World values are stored, and Fans recomputes the
 * pixel lines from them for each drawing. Moving the whole figure depends on the snapshot that
 * EditHitTest takes at the press.
 */
#include "Annotations/DTools/GraphDToolFibiFans.h"

#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

GraphDToolItem* makeFibiFans(const QString& set, const QString& tag)
{
    return new GraphDToolFibiFans(set, tag);
}
// The comma expression gives the bool a value, so the registration runs during static
// initialization.
[[maybe_unused]] const bool kFibiFansRegistered =
    (GraphDToolKinds_Register({DToolItem_FibiFans, QStringLiteral("$FibiFans"), &makeFibiFans}), true);

constexpr double kRatios[] = {38.2, 50.0, 61.8};

// An anchor dragged to `p` must stay this far from the other anchor `q`.
bool farEnough(const QPoint& p, const QPoint& q)
{
    const int dx = p.x() - q.x(), dy = p.y() - q.y();
    // Each axis must differ by more than 10 px on its own: an offset of (30, 8) is refused
    // although it is about 31 px long.
    return std::abs(dx) > 10 && std::abs(dy) > 10 && std::sqrt(double(dx) * dx + double(dy) * dy) > 10.0;
}

} // namespace

GraphDToolFibiFans::GraphDToolFibiFans(const QString& setName, const QString& tag)
    : GraphDToolFibi(setName, tag, DToolItem_FibiFans, QStringLiteral("Fibview"), 4, &DToolDoublesFit<4>,
                     MakeLOGPEN(2, 1, 0xC0C0C0),
                     {"Fibonacci Fans Drawing Tool", "Pen used to draw upper and lower Fibonacci Fan boundaries",
                      "Pen used to edit upper and lower Fibonacci Fan boundaries", "Draw Pen",
                      "Pen used to draw Fibonacci Fans retracement lines", "Font used to label Fibonacci retracement lines"})
{
}

std::array<double, 4> GraphDToolFibiFans::View() const
{
    return DToolDoubles<4>(m_view);
}

void GraphDToolFibiFans::SetView(const std::array<double, 4>& view)
{
    m_view = DToolDoublesData<4>(view);
    SetPlaced();
}

void GraphDToolFibiFans::MoveTo(const QPointF& world)
{
    auto v = View();
    if (!IsPlaced()) {
        double mx = 0, my = 0, dx = 0, dy = 0;
        if (!LayoutFrame(mx, my, dx, dy))
            return;
        // With an X view from 0 to 100 the anchors first get 30 and 50; placing mode then centres
        // their box at the mouse.
        v = {mx - dx, my + dy, mx, my - dy};
    }
    const QPoint mouse = World2device(world.x(), world.y());
    switch (m_dragMode) {
    case 1: {
        const double shiftX = world.x() - (std::min(v[0], v[2]) + std::max(v[0], v[2])) / 2;
        const double shiftY = world.y() - (std::min(v[1], v[3]) + std::max(v[1], v[3])) / 2;
        v = {v[0] + shiftX, v[1] + shiftY, v[2] + shiftX, v[3] + shiftY};
        break;
    }
    // A mouse too close to anchor 1 leaves anchor 2 at its last accepted position.
    case 2:
        if (farEnough(mouse, World2device(v[0], v[1])))
            v[2] = world.x(), v[3] = world.y();
        break;
    case 4:
        if (farEnough(mouse, World2device(v[2], v[3])))
            v[0] = world.x(), v[1] = world.y();
        break;
    case 3: {
        // Works from the geometry at the press, not the current one, so pixel rounding does not
        // add up from one mouse move to the next.
        const QPoint offset = mouse - m_hitPoint;
        for (int i : {0, 2}) {
            const QPoint p = World2device(m_hitView[i], m_hitView[i + 1]) + offset;
            const QPointF w = Device2world(p);
            v[i] = w.x();
            v[i + 1] = w.y();
        }
        break;
    }
    default: break;
    }
    SetView(v);
    m_mouse = mouse;
    m_hasMouse = true;
}

int GraphDToolFibiFans::HitIndex(const QPoint& point)
{
    if (!IsMapped())
        return -1;
    const auto v = View();
    const QPoint a = World2device(v[0], v[1]);
    const QPoint b = World2device(v[2], v[3]);
    // The anchors come first because the base line ends at them and would otherwise claim presses
    // there.
    if (CPoint_IsNearPoint(point, a.x(), a.y(), 5))
        return 0;
    if (CPoint_IsNearPoint(point, b.x(), b.y(), 5))
        return 1;
    if (CPoint_IsNearLine(point, a.x(), a.y(), b.x(), b.y()))
        return 2;
    return -1;
}

int GraphDToolFibiFans::HitInputs(double* out)
{
    return DToolCopyDoubles(View(), out);
}

DToolGeometry::SHitBox GraphDToolFibiFans::HitBounds()
{
    const auto v = View();
    const QPoint a = World2device(v[0], v[1]), b = World2device(v[2], v[3]);
    DToolGeometry::SHitBox box;
    // Uses the same 5 px reach and the same line as HitIndex; the two must change together.
    box.AddPoint(a, 5);
    box.AddPoint(b, 5);
    box.AddNearLine(a.x(), a.y(), b.x(), b.y());
    return box;
}

int GraphDToolFibiFans::EditHitTest(unsigned, const QPoint& point)
{
    // Indexed by HitIndex: anchor 1 gives mode 4, anchor 2 mode 2, the base line mode 3. A miss
    // leaves the mode unchanged.
    static constexpr int kModes[3] = {4, 2, 3};
    const int hit = HitIndex(point);
    if (hit < 0)
        return 0;
    m_dragMode = kModes[hit];
    if (m_dragMode == 3) {
        m_hitPoint = point;
        m_hitView = View();
        m_mouse = point;
        m_hasMouse = true;
    }
    return 1;
}

int GraphDToolFibiFans::ContextHitTest(unsigned, const QPoint& point, int)
{
    return HitIndex(point) >= 0 ? 1 : 0;
}

std::vector<GraphDToolFibiFans::Fan> GraphDToolFibiFans::Fans()
{
    std::vector<Fan> out;
    if (!IsMapped() || !IsPlaced())
        return out;
    const auto v = View();
    // The fans always start at the left anchor.
    const bool firstLeft = v[0] < v[2];
    const double xL = firstLeft ? v[0] : v[2], yL = firstLeft ? v[1] : v[3];
    const double xR = firstLeft ? v[2] : v[0], yR = firstLeft ? v[3] : v[1];
    const QPoint left = World2device(xL, yL);
    const int right = World2device(xR, yR).x();
    if (right == left.x())
        return out;
    const int xe = GetMapAxisX()->World2devX(GetMapAxisX()->ViewLimitMax(), 0);
    for (double r : kRatios) {
        // With 100 at the left anchor and 200 at the right, the 38.2 % level is 200 - 100 * 0.382
        // = 161.8.
        const double value = yR - (yR - yL) * r / 100.0;
        const QPoint at(right, World2device(xR, value).y());
        // Extends the line to the view's end: from (100, 300) through (200, 250) it reaches row
        // 150 at column 400. The product is taken in 64 bits and the row clamped, since a steep
        // fan can exceed an int.
        const long long ye = (long long)(at.y() - left.y()) * (xe - left.x()) / (right - left.x()) + left.y();
        out.push_back({r, value, left, at, QPoint(xe, int(std::clamp<long long>(ye, INT_MIN / 2, INT_MAX / 2)))});
    }
    return out;
}

void GraphDToolFibiFans::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped() || !IsPlaced())
        return;
    const auto v = View();
    const QPoint a = World2device(v[0], v[1]);
    const QPoint b = World2device(v[2], v[3]);
    if (IsFocusEoD()) {
        // Handles in the line's pen, hollow, outside the plot clip.
        g.save();
        g.setClipping(false);
        g.setPen(LinePen());
        g.setBrush(Qt::NoBrush);
        DoDraw_GHandle(g, a.x(), a.y(), 5);
        DoDraw_GHandle(g, b.x(), b.y(), 5);
        if (m_hasMouse)
            DoDraw_GHandle(g, m_mouse.x(), m_mouse.y(), 5);
        g.restore();
    }
    g.setPen(LinePen());
    g.drawLine(a, b);
    g.setPen(FibQPen());
    for (const Fan& f : Fans()) {
        g.drawLine(f.left, f.at);
        g.drawLine(f.at, f.end);
    }
}

bool GraphDToolFibiFans::StartAt(const QPointF& world)
{
    // Both anchors start at the press, and anchor 2 leaves it once the mouse is more than 10 px
    // away on both axes.
    SetView({world.x(), world.y(), world.x(), world.y()});
    m_dragMode = 2;
    return true;
}

std::vector<QPoint> GraphDToolFibiFans::PlacedEnds()
{
    if (!IsMapped())
        return {};
    const auto v = View();
    return {World2device(v[0], v[1]), World2device(v[2], v[3])};
}
