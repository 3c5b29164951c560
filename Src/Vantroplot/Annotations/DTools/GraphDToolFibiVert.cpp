#include "Annotations/DTools/GraphDToolFibiVert.h"

#include "CQelpropertiesWnd.h"

#include "Annotations/DTools/DToolGeometry.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GDIpHelpers.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Qelpevent.h"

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

constexpr double kPercents[] = {0.0, 23.6, 38.2, 50.0, 61.8, 78.6, 88.6, 100.0};
const QString kView = QStringLiteral("Fibview");
const QString kPen = QStringLiteral("PenFibs");
const QString kFont = QStringLiteral("FontFibs");

bool fibIs(const QString& name, const QString& key)
{
    return name.compare(key, Qt::CaseInsensitive) == 0;
}

bool fibFits(const QString& key, const DovraData& v)
{
    if (fibIs(key, kView))
        return DToolDoublesFit<6>(v);
    if (fibIs(key, kPen))
        return DToolRecordFits<LOGPEN>(v);
    if (fibIs(key, kFont))
        return DToolRecordFits<LOGFONTcrx>(v);
    return true;
}

DovraData fibFont()
{
    LOGFONTcrx f = MakeLOGFONTcrx(-13, 300, QStringLiteral("Arial"), 0);
    f.font.lfItalic = 1;
    f.font.lfCharSet = 1;
    f.font.lfOutPrecision = 7;
    f.font.lfPitchAndFamily = 0;
    return DovraData(DovrauiRecord_Encode(f), DovraType_Blob);
}

} // namespace

GraphDToolFibiVert::GraphDToolFibiVert(const QString& setName, const QString& tag)
    : GraphDTool(setName, tag, DToolItem_FibiVert),
      m_view(DToolDoublesData<6>({})),
      m_penFibs(DovrauiRecord_Encode(MakeLOGPEN(2, 1, 0xC0C0C0)), DovraType_Blob),
      m_font(fibFont())
{
}

void GraphDToolFibiVert::DeclareKind()
{
    DropUnfit(m_own, kView, &DToolDoublesFit<6>);
    DropUnfit(m_own, kPen, &DToolRecordFits<LOGPEN>);
    DropUnfit(m_own, kFont, &DToolRecordFits<LOGFONTcrx>);
    m_own.BindItem(kView, m_view);
    m_own.BindItem(kPen, m_penFibs);
    m_own.BindItem(kFont, m_font);
}

std::array<double, 6> GraphDToolFibiVert::View() const
{
    return DToolDoubles<6>(m_view);
}

void GraphDToolFibiVert::SetView(const std::array<double, 6>& view)
{
    m_view = DToolDoublesData<6>(view);
    SetPlaced();
}

bool GraphDToolFibiVert::GeometryIsZero() const
{
    return DToolAllZero(View());
}

LOGPEN GraphDToolFibiVert::FibPen() const
{
    LOGPEN p = MakeLOGPEN(2, 1, 0xC0C0C0);
    DovrauiRecord_FromData(m_penFibs, p);
    return p;
}

LOGFONTcrx GraphDToolFibiVert::Font() const
{
    return DToolFontOf(m_font, fibFont());
}

void GraphDToolFibiVert::MoveTo(const QPointF& world)
{
    auto v = View();
    if (!IsPlaced()) {
        GraphAxis* ax = GetMapAxisX();
        GraphAxis* ay = GetMapAxisY();
        if (!ax || !ay)
            return;
        const double dx = (ax->GetViewLimitMax() - ax->GetViewLimitMin()) / 5.0;
        const double dy = (ay->GetViewLimitMax() - ay->GetViewLimitMin()) / 5.0;
        double mx = 0, my = 0;
        ViewMiddle(mx, my);
        v = {mx - dx, mx + dx, my - dy, mx - dx, mx + dx, my + dy};
    }
    const QPoint mouse = World2device(world.x(), world.y());
    auto farX = [&](double other) { return std::abs(mouse.x() - World2device(other, 0).x()) > 5; };
    auto farY = [&](double other) { return std::abs(mouse.y() - World2device(0, other).y()) > 5; };
    switch (m_dragMode) {
    case 1: {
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
    default: break;
    }
    SetView(v);
}

int GraphDToolFibiVert::HitIndex(const QPoint& point)
{
    if (!IsMapped())
        return -1;
    const auto v = View();
    for (int b = 0; b < 2; ++b) {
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

int GraphDToolFibiVert::EditHitTest(unsigned, const QPoint& point)
{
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
        Level l{p, p * (v[2] - v[5]) / 100.0 + v[5], 0, 0, 0, p > 0.01 && p < 99.99, QString()};
        l.y = World2device(v[0], l.value).y();
        if (!DToolGeometry::InterpolateX(a1.x(), a1.y(), a2.x(), a2.y(), l.y, l.left)
            || !DToolGeometry::InterpolateX(b1.x(), b1.y(), b2.x(), b2.y(), l.y, l.right))
            continue;
        l.label = QString::asprintf("%.1f%% %.2f", l.percent, l.value);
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

    QPen fibs;
    GDIp_SetPenFromLogPen(fibs, FibPen());
    const LOGFONTcrx font = Font();
    const QFont qfont = LOGFONTW_ToQFont(font.font);
    const QBrush text(COLORREF_ToQColor(font.crText));
    for (const Level& l : Levels()) {
        if (l.line) {
            g.setPen(fibs);
            g.drawLine(l.left, l.y, l.right, l.y);
        }
        GDIp_DrawString(g, l.label, qfont, QPointF(l.right, l.y - 2), text, 2);
    }
}

void GraphDToolFibiVert::UpdateGridProp(const QString& name, const DovraData& value)
{
    if (fibIs(name, kView) || fibIs(name, kPen) || fibIs(name, kFont)) {
        SetNodeItem(m_own, QStringLiteral("GraphDToolFibiVert::UpdateGridProp"), name, value, &fibFits);
        if (fibIs(name, kView))
            SetPlaced();
    }
    else
        GraphDTool::UpdateGridProp(name, value);
}

int GraphDToolFibiVert::UpdateGridProps(const DovraField& edited, unsigned flags)
{
    const QString name = edited.GetName();
    if (fibIs(name, kPen) || fibIs(name, kFont))
        return UpdateEditedItem(QStringLiteral("GraphDToolFibiVert::UpdateGridProps"), edited);
    return GraphDTool::UpdateGridProps(edited, flags);
}

CMFCPropertyGridProperty* GraphDToolFibiVert::LatchWithQelpropsWnd(CQelpropertiesWnd* window, CMFCPropertyGridProperty*)
{
    if (!window)
        return nullptr;
    CMFCPropertyGridProperty* look = LatchCosmetics(window, QStringLiteral("Fibonacci Vertical Drawing Tool"),
                                                    QStringLiteral("Pens colors and associated details"));
    window->AddItem_PEN(look, CommonItem("PenDraw"), QStringLiteral("Draw Pen"),
                        QStringLiteral("Pen used to draw upper and lower Fibonacci boundaries"));
    window->AddItem_PEN(look, CommonItem("PenEdit"), QStringLiteral("Edit Pen"),
                        QStringLiteral("Pen used to edit upper and lower Fibonacci boundaries"));
    window->AddItem_PEN(look, m_own.SelectItem(kPen), QStringLiteral("Retracements Pen"),
                        QStringLiteral("Pen used to draw Fibonacci retracement lines"));
    window->AddItem_FONTcrx(look, m_own.SelectItem(kFont), QStringLiteral("Labelling Font"),
                            QStringLiteral("Font used to label Fibonacci retracement lines"));
    return nullptr;
}

void GraphDToolFibiVert::PasteKind(const DovraField& node)
{
    // Checked first, all or nothing; the geometry is never pasted.
    for (const QString& key : {kPen, kFont})
        if (const DovraField item = node.SelectItem(key); item && !fibFits(key, item.r_data()))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("GraphDToolFibiVert::PasteGridProps"))
                .Message(QStringLiteral("\"%1\" of the pasted retracement holds no valid value").arg(key))
                .Advice(QStringLiteral("The tool keeps its value"))
                .Throw();
    if (const DovraField p = node.SelectItem(kPen))
        m_penFibs = p.r_data();
    if (const DovraField f = node.SelectItem(kFont))
        m_font = f.r_data();
}

void GraphDToolFibiVert::OnDToolContextRange(unsigned command)
{
    if (command != ID_DToolFlip) {
        GraphDTool::OnDToolContextRange(command);
        return;
    }
    auto v = View();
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
