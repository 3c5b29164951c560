#pragma once
// One tool of every kind with geometry and cosmetics away from the defaults, laid out in
// device pixels (x 150 .. 450, y 130 .. 370) on whichever pane it is placed, with what its
// picture must show there: the draw pen (magenta, 3 px) around a device point, the fill
// (green) only within a box, a handle at a point.
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolBar.h"
#include "Annotations/DTools/GraphDToolChannel.h"
#include "Annotations/DTools/GraphDToolFibiFans.h"
#include "Annotations/DTools/GraphDToolFibiHorz.h"
#include "Annotations/DTools/GraphDToolFibiVert.h"
#include "Annotations/DTools/GraphDToolLine.h"
#include "Annotations/DTools/GraphDToolShape.h"
#include "Annotations/DTools/GraphDToolTag.h"

#include <functional>
#include <optional>

namespace DToolTest {

inline constexpr QRgb kMagenta = qRgb(255, 0, 255);

inline DovraData GreenFill()
{
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, 0x00FF00, 0, 255, 1)), DovraType_Blob);
}

// World values of a device point on the pane the tool is placed on.
using DeviceToWorld = std::function<QPointF(int x, int y)>;

struct KindCase
{
    const char* name;
    DToolItem_e code;
    void (*setup)(GraphDTool* tool, const DeviceToWorld& w);
    std::optional<QPoint> pen;   // the draw pen passes within 2 px
    QRect fill;                  // null: no fill; else green only inside, and some there
    QPoint handle;               // a handle centre apart from the others; y -1: mid plot
};

namespace KindSetup {

inline void Line(GraphDTool* t, const DeviceToWorld& w)
{
    auto* l = dynamic_cast<GraphDToolLine*>(t);
    l->SetAnchor(0, w(150, 370).x(), w(150, 370).y());
    l->SetAnchor(1, w(450, 130).x(), w(450, 130).y());
}

inline void LinePair(GraphDToolChannel* c, const DeviceToWorld& w, const QPoint (&ends)[4])
{
    for (int i = 0; i < 4; ++i)
        c->SetAnchor(i / 2, i % 2, w(ends[i].x(), ends[i].y()).x(), w(ends[i].x(), ends[i].y()).y());
}

inline void Channel(GraphDTool* t, const DeviceToWorld& w)
{
    auto* c = dynamic_cast<GraphDToolChannel*>(t);
    LinePair(c, w, {{150, 370}, {450, 290}, {150, 210}, {450, 130}});
    c->UpdateGridProp(QStringLiteral("BrushFill"), GreenFill());
}

inline void Wedge(GraphDTool* t, const DeviceToWorld& w)
{
    LinePair(dynamic_cast<GraphDToolChannel*>(t), w, {{150, 370}, {450, 270}, {150, 130}, {450, 230}});
}

inline void FibiVert(GraphDTool* t, const DeviceToWorld& w)
{
    auto* f = dynamic_cast<GraphDToolFibiVert*>(t);
    f->SetView({w(150, 0).x(), w(350, 0).x(), w(0, 370).y(), w(200, 0).x(), w(400, 0).x(), w(0, 130).y()});
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x008080, 1));
}

inline void FibiHorz(GraphDTool* t, const DeviceToWorld& w)
{
    auto* f = dynamic_cast<GraphDToolFibiHorz*>(t);
    f->SetAnchor(w(200, 0).x());
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x008080, 1));
}

inline void FibiFans(GraphDTool* t, const DeviceToWorld& w)
{
    auto* f = dynamic_cast<GraphDToolFibiFans*>(t);
    f->SetView({w(150, 370).x(), w(150, 370).y(), w(350, 130).x(), w(350, 130).y()});
    f->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x008080, 1));
}

inline void Tag(GraphDTool* t, const DeviceToWorld& w)
{
    auto* g = dynamic_cast<GraphDToolTag*>(t);
    // The box from the middle of device x 250 .. 400 at row 130, the pointer to (150, 370).
    g->SetView({w(250, 0).x(), w(400, 0).x(), w(0, 130).y(), w(150, 370).x(), w(150, 370).y(), 0, 0, 0});
    g->UpdateGridProp(QStringLiteral("TagText"), DovraData(QStringLiteral("Round trip")));
    g->UpdateGridProp(QStringLiteral("BrushTag"), GreenFill());
}

inline void Flag(GraphDTool* t, const DeviceToWorld& w)
{
    LinePair(dynamic_cast<GraphDToolChannel*>(t), w, {{150, 370}, {450, 330}, {150, 290}, {450, 250}});
}

// From device x 150 to 450 at row `y`.
inline void Bar(GraphDTool* t, const DeviceToWorld& w, int y, const char* height, const char* brush)
{
    auto* b = dynamic_cast<GraphDToolBar*>(t);
    b->SetView(w(150, 0).x(), w(450, 0).x(), w(0, y).y());
    b->UpdateGridProp(QString::fromLatin1(height), DovraData(20));
    if (brush)
        b->UpdateGridProp(QString::fromLatin1(brush), GreenFill());
}
inline void SRBar(GraphDTool* t, const DeviceToWorld& w) { Bar(t, w, 250, "SRBarHeight", nullptr); }
inline void PBar(GraphDTool* t, const DeviceToWorld& w) { Bar(t, w, 300, "PBarHeight", "BrushPBar"); }

// Centred on device (300, 250).
inline void Shape(GraphDTool* t, const DeviceToWorld& w, int width, int height, int radius, bool fill)
{
    auto* s = dynamic_cast<GraphDToolShape*>(t);
    s->SetCentre(w(300, 250).x(), w(300, 250).y());
    s->UpdateGridProp(QStringLiteral("ShapeWidth"), DovraData(width));
    s->UpdateGridProp(QStringLiteral("ShapeHeight"), DovraData(height));
    s->UpdateGridProp(QStringLiteral("ShapeRadius"), DovraData(radius));
    if (fill)
        s->UpdateGridProp(QStringLiteral("BrushShape"), GreenFill());
}
inline void Circle(GraphDTool* t, const DeviceToWorld& w) { Shape(t, w, 20, 30, 20, false); }
inline void Ellipse(GraphDTool* t, const DeviceToWorld& w) { Shape(t, w, 60, 30, 15, false); }
inline void Block(GraphDTool* t, const DeviceToWorld& w) { Shape(t, w, 60, 40, 15, true); }

} // namespace KindSetup

inline const std::vector<KindCase>& KindCases()
{
    static const std::vector<KindCase> cases = {
        {"Line", DToolItem_Line, &KindSetup::Line, QPoint(300, 250), QRect(), QPoint(150, 370)},
        {"Channel", DToolItem_Channel, &KindSetup::Channel, QPoint(300, 330), QRect(145, 125, 311, 251), QPoint(150, 370)},
        {"Wedge", DToolItem_Wedge, &KindSetup::Wedge, QPoint(300, 320), QRect(), QPoint(150, 370)},
        {"Fibonacci", DToolItem_FibiVert, &KindSetup::FibiVert, QPoint(250, 370), QRect(), QPoint(150, 370)},
        {"FibiHorz", DToolItem_FibiHorz, &KindSetup::FibiHorz, QPoint(200, 150), QRect(), QPoint(200, -1)},
        {"FibiFans", DToolItem_FibiFans, &KindSetup::FibiFans, QPoint(250, 250), QRect(), QPoint(150, 370)},
        {"Tag", DToolItem_Tag, &KindSetup::Tag, std::nullopt, QRect(300, 100, 200, 60), QPoint(150, 370)},
        {"Circle", DToolItem_Circle, &KindSetup::Circle, QPoint(319, 250), QRect(), QPoint(280, 250)},
        {"Ellipse", DToolItem_Ellipse, &KindSetup::Ellipse, QPoint(329, 250), QRect(), QPoint(270, 250)},
        {"Block", DToolItem_Block, &KindSetup::Block, QPoint(270, 250), QRect(265, 225, 71, 51), QPoint(270, 250)},
        {"Flag", DToolItem_Flag, &KindSetup::Flag, QPoint(300, 350), QRect(), QPoint(150, 370)},
        {"SRBar", DToolItem_SRBar, &KindSetup::SRBar, std::nullopt, QRect(), QPoint(150, 250)},
        {"PBar", DToolItem_PBar, &KindSetup::PBar, QPoint(300, 300), QRect(140, 270, 320, 60), QPoint(150, 300)},
    };
    return cases;
}

// Sets the case's geometry and cosmetics (draw pen magenta, 3 px) on an attached tool.
inline void SetUpCase(GraphDTool* tool, const KindCase& c, const DeviceToWorld& w)
{
    c.setup(tool, w);
    tool->UpdateGridProp(QStringLiteral("PenDraw"), PenOf(0xFF00FF, 3));
}

// Places the case's tool on the test pane and attaches it.
inline GraphDTool* PlaceCase(Pane& pane, const KindCase& c)
{
    GraphDTool* tool = pane.CreateKind(c.code);
    if (!tool)
        return nullptr;
    pane.Attach(tool);
    SetUpCase(tool, c, [&](int x, int y) { return QPointF(pane.x->Device2worldX(x), pane.y->Device2worldY(y)); });
    return tool;
}

} // namespace DToolTest
