#pragma once
// Shared steps of the shape-tool tests (circle, ellipse, block) on the pane of
// DToolTestSupport.h: device x = 50 + 5 x, y = 450 - 4 (y - y0).
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolShape.h"

#include <array>

namespace DToolTest {

// A shape placed at the world centre (x, y) and listed in the set.
template <class Shape>
Shape* PlaceShape(Pane& pane, const char* prefix, double x, double y)
{
    auto* s = pane.Create<Shape>(prefix);
    s->SetCentre(x, y);
    return pane.Attach(s);
}

// Grabs the handle at `grab`, drags to `to` and lets go, as the chart window does.
inline int DragShape(GraphDToolShape* s, const QPoint& grab, const QPoint& to)
{
    if (!s->EditHitTest(0, grab))
        return 0;
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    s->FocusEoD(1);
    s->DoItemEdit(1);
    s->DoDraw_Save(g, nullptr);
    s->DoMouseMove(g, to);
    s->DoItemEdit(0);
    s->FocusEoD(0);
    return 1;
}

// A property-pane edit of one of the shape's rows (they carry "$DToolShape").
inline DovraField ShapeRow(const char* name, const DovraData& value)
{
    DovraField row(QString::fromLatin1(name), value);
    row.r_Attr().DeclareItem(QStringLiteral("$DToolShape"), DovraData(1));
    return row;
}

inline DovraData BrushData(COLORREF colour, int enabled)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, colour, 0, 255, enabled)), DovraType_Blob);
}

inline DovraData PenData(int width, COLORREF colour)
{
    return DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, width, colour)), DovraType_Blob);
}

// A shape's node as a chart saved it, under `mark`, centred at (x, y).
inline DovraField SaveShape(const DovraField& setNode, const QString& tag, const char* mark, double x, double y)
{
    DovraField item = setNode.DeclareItem(tag, DovraData(tag));
    item.r_Attr().DeclareItem(QString::fromLatin1(mark), DovraData(1));
    const std::array<double, 7> view{x, y, 0, 0, 0, 0, 0};
    item.DeclareItem(QStringLiteral("Shapeview"), DovraData(view.data(), 56, DovraType_Blob));
    DovraField common = item.DeclareItem(QStringLiteral("TrendItem"), DovraData(QString()));
    common.DeclareItem(QStringLiteral("AxisTagX"), DovraData(QStringLiteral("Period")));
    common.DeclareItem(QStringLiteral("AxisTagY"), DovraData(QStringLiteral("Price")));
    common.DeclareItem(QStringLiteral("DSeriesTag"), DovraData(QStringLiteral("Price")));
    return item;
}

} // namespace DToolTest
