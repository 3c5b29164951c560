/*
 * Implements a retracement between two horizontal boundaries, each with its own two X ends and one
 * Y value. StartAt collapses both onto the press, MoveTo shapes them by drag mode, and Levels
 * turns the result into rows, edges and labels for drawing. HitIndex numbers its hits like the
 * slots of the geometry array, which ties hit testing to the drag modes. Since the X ends are
 * independent, level lines can start and end at different columns.
 */
#include "Annotations/DTools/GraphDToolFibiVert.h"

#include "Annotations/DTools/DToolGeometry.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"
#include "DovraPrintf.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

GraphDToolItem* makeFibiVert(const QString& set, const QString& tag)
{
    return new GraphDToolFibiVert(set, tag);
}
[[maybe_unused]] const bool kFibiVertRegistered =
    (GraphDToolKinds_Register({DToolItem_FibiVert, QStringLiteral("$Fibonacci"), &makeFibiVert}), true);

// Measured from the second boundary: 0 lies on it and 100 on the first.
constexpr double kPercents[] = {0.0, 23.6, 38.2, 50.0, 61.8, 78.6, 88.6, 100.0};

} // namespace

GraphDToolFibiVert::GraphDToolFibiVert(const QString& setName, const QString& tag)
    : GraphDToolFibi(setName, tag, DToolItem_FibiVert, QStringLiteral("Fibview"), 6, &DToolDoublesFit<6>,
                     MakeLOGPEN(2, 1, 0xC0C0C0),
                     {"Fibonacci Vertical Drawing Tool", "Pen used to draw upper and lower Fibonacci boundaries",
                      "Pen used to edit upper and lower Fibonacci boundaries", "Retracements Pen",
                      "Pen used to draw Fibonacci retracement lines", "Font used to label Fibonacci retracement lines"})
{
}

// Slots 0 and 1 are the X ends of the first boundary and 2 its Y; slots 3 to 5 hold the same for
// the second.
std::array<double, 6> GraphDToolFibiVert::View() const
{
    return DToolDoubles<6>(m_view);
}

void GraphDToolFibiVert::SetView(const std::array<double, 6>& view)
{
    m_view = DToolDoublesData<6>(view);
    SetPlaced();
}

void GraphDToolFibiVert::MoveTo(const QPointF& world)
{
    // A new retracement has no boundary until the press gives it one (StartAt).
    if (!IsPlaced())
        return;
    auto v = View();
    const QPoint mouse = World2device(world.x(), world.y());
    // Handle drags need more than 5 px to the counterpart, the other end or the other boundary;
    // closer than that, the last value stays.
    auto farX = [&](double other) { return std::abs(mouse.x() - World2device(other, 0).x()) > 5; };
    auto farY = [&](double other) { return std::abs(mouse.y() - World2device(0, other).y()) > 5; };
    switch (m_dragMode) {
    case 1: {
        // The box over both boundaries is centred at the mouse: X ends from 10 to 30 and a mouse
        // at 50 shift all four ends by 30.
        const double left = std::min({v[0], v[1], v[3], v[4]}), right = std::max({v[0], v[1], v[3], v[4]});
        const double shiftX = world.x() - (left + right) / 2;
        const double shiftY = world.y() - (std::min(v[2], v[5]) + std::max(v[2], v[5])) / 2;
        for (int i : {0, 1, 3, 4})
            v[i] += shiftX;
        v[2] += shiftY;
        v[5] += shiftY;
        break;
    }
    case 2: if (farX(v[1])) v[0] = world.x(); break;
    case 4: if (farX(v[0])) v[1] = world.x(); break;
    case 5: if (farX(v[4])) v[3] = world.x(); break;
    case 7: if (farX(v[3])) v[4] = world.x(); break;
    case 3: if (farY(v[5])) v[2] = world.y(); break;
    case 6: if (farY(v[2])) v[5] = world.y(); break;
    // Drawing a new figure: the press keeps one corner and the mouse sets the opposite one, with
    // no minimum distance.
    case 8: v[1] = v[4] = world.x(); v[5] = world.y(); break;
    default: break;
    }
    SetView(v);
}

bool GraphDToolFibiVert::StartAt(const QPointF& world)
{
    // Neither boundary has a width yet, so Drawable stays false until the mouse has moved in both
    // X and Y.
    SetView({world.x(), world.x(), world.y(), world.x(), world.x(), world.y()});
    m_dragMode = 8;
    return true;
}

int GraphDToolFibiVert::HitIndex(const QPoint& point)
{
    if (!IsMapped())
        return -1;
    const auto v = View();
    for (int b = 0; b < 2; ++b) {
        // Boundary b uses slots 3b to 3b + 2, and the result is the slot a drag will change. The
        // ends are tested before the line, which also passes through them.
        const QPoint a = World2device(v[3 * b], v[3 * b + 2]);
        const QPoint e = World2device(v[3 * b + 1], v[3 * b + 2]);
        if (CPoint_IsNearPoint(point, a.x(), a.y(), 5))
            return 3 * b;
        if (CPoint_IsNearPoint(point, e.x(), e.y(), 5))
            return 3 * b + 1;
        if (CPoint_IsNearLine(point, a.x(), a.y(), e.x(), e.y()))
            return 3 * b + 2;
    }
    return -1;
}

int GraphDToolFibiVert::HitInputs(double* out)
{
    return DToolCopyDoubles(View(), out);
}

DToolGeometry::SHitBox GraphDToolFibiVert::HitBounds()
{
    const auto v = View();
    DToolGeometry::SHitBox box;
    for (int b = 0; b < 2; ++b) {
        const QPoint a = World2device(v[3 * b], v[3 * b + 2]);
        const QPoint e = World2device(v[3 * b + 1], v[3 * b + 2]);
        box.AddPoint(a, 5);
        box.AddPoint(e, 5);
        box.AddNearLine(a.x(), a.y(), e.x(), e.y());
    }
    return box;
}

int GraphDToolFibiVert::EditHitTest(unsigned, const QPoint& point)
{
    // Indexed by slot: a hit on slot 4, an end of the second boundary, gives mode 7, in which
    // MoveTo writes slot 4.
    static constexpr int kModes[6] = {2, 4, 3, 5, 7, 6};
    const int hit = HitIndex(point);
    if (hit < 0)
        return 0;
    m_dragMode = kModes[hit];
    return 1;
}

int GraphDToolFibiVert::ContextHitTest(unsigned, const QPoint& point, int)
{
    return HitIndex(point) >= 0 ? 1 : 0;
}

bool GraphDToolFibiVert::Drawable() const
{
    const auto v = View();
    // Compares world values exactly. The all-zero geometry of an unplaced tool fails here, so
    // Levels and DoDraw_Tool need no separate placement test.
    return v[2] != v[5] && v[0] != v[1] && v[3] != v[4];
}

std::vector<GraphDToolFibiVert::Level> GraphDToolFibiVert::Levels()
{
    std::vector<Level> out;
    if (!IsMapped() || !Drawable())
        return out;
    const auto v = View();
    const QPoint a1 = World2device(v[0], v[2]), b1 = World2device(v[1], v[2]);
    const QPoint a2 = World2device(v[3], v[5]), b2 = World2device(v[4], v[5]);
    for (double p : kPercents) {
        // With boundaries at 200 and 100, the 38.2 % level is 38.2 * 100 / 100 + 100 = 138.2,
        // labelled "38.2% 138.20". Levels 0 and 100 get a label but no line, because the
        // boundaries are already drawn there.
        Level l{p, p * (v[2] - v[5]) / 100.0 + v[5], 0, 0, 0, p > 0.01 && p < 99.99, QString()};
        l.y = World2device(v[0], l.value).y();
        // The left edge is taken between the two boundaries' first ends, the right edge between
        // their second ends. A level lacking either is skipped along with its label.
        if (!DToolGeometry::InterpolateX(a1.x(), a1.y(), a2.x(), a2.y(), l.y, l.left)
            || !DToolGeometry::InterpolateX(b1.x(), b1.y(), b2.x(), b2.y(), l.y, l.right))
            continue;
        l.label = CString_Printf("%.1f%% %.2f", l.percent, l.value);
        out.push_back(l);
    }
    return out;
}

void GraphDToolFibiVert::DoDraw_Tool(QPainter& g)
{
    if (!IsMapped() || !Drawable())
        return;
    const auto v = View();
    const QPoint a1 = World2device(v[0], v[2]), b1 = World2device(v[1], v[2]);
    const QPoint a2 = World2device(v[3], v[5]), b2 = World2device(v[4], v[5]);
    if (IsFocusEoD()) {
        // Handles in the painter's own pen, outside the plot clip.
        g.save();
        g.setClipping(false);
        for (const auto& [a, b] : {std::pair{a1, b1}, std::pair{a2, b2}}) {
            DoDraw_GHandle(g, a.x(), a.y(), 5);
            DoDraw_GHandle(g, b.x(), b.y(), 5);
            DoDraw_GHandle(g, (a.x() + b.x()) / 2, a.y(), 5);
        }
        g.restore();
    }
    g.setPen(LinePen());
    g.drawLine(a1, b1);
    g.drawLine(a2, b2);

    const QPen fibs = FibQPen();
    const LOGFONTcrx font = Font();
    const QFont qfont = DToolQFont(font.font);
    const QBrush text(COLORREF_ToQColor(font.crText));
    const QRect plot = PlotRect();
    for (const Level& l : Levels()) {
        if (l.line) {
            g.setPen(fibs);
            g.drawLine(l.left, l.y, l.right, l.y);
        }
        // Rounded up so the placement does not work with less than the text's width.
        const int width = int(std::ceil(GDIp_GetStringWidth(g, l.label, qfont)));
        const int left = DToolGeometry::LevelLabelLeft(l.right, width, plot.left(), plot.right());
        GDIp_DrawString(g, l.label, qfont, QPointF(left, l.y - 2), text, GDIp_AlignLeft);
    }
}

void GraphDToolFibiVert::OnDToolContextRange(unsigned command)
{
    if (command != ID_DToolFlip) {
        GraphDTool::OnDToolContextRange(command);
        return;
    }
    auto v = View();
    // Exchanging the boundaries reverses the percentages: with 200 and 100, the 38.2 % level goes
    // from 138.2 to 161.8. The block is written without SetView, so SetPlaced is not called.
    std::swap(v[0], v[3]);
    std::swap(v[1], v[4]);
    std::swap(v[2], v[5]);
    m_view = DToolDoublesData<6>(v);
    InvalidateParentWnd();
}

void GraphDToolFibiVert::OnUpdateDToolContextRange(VantroCmdUI& ui)
{
    if (ui.m_nID == ID_DToolFlip) {
        ui.SetCheck(0);
        ui.Enable(true);
        return;
    }
    GraphDTool::OnUpdateDToolContextRange(ui);
}

std::vector<QPoint> GraphDToolFibiVert::PlacedEnds()
{
    if (!IsMapped())
        return {};
    const auto v = View();
    // Opposite corners of the figure: the press and the mouse position when it is first drawn.
    return {World2device(v[0], v[2]), World2device(v[4], v[5])};
}
