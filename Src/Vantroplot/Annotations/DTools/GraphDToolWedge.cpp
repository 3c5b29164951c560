/*
 * Adds to the channel's two lines a fill whose outline does not depend on the direction in which
 * each line was drawn, and lets a wedge or flag be pasted with its brush. DrawFill orders the ends
 * through WedgeOutline and leaves the painting to the inherited polygon fill.
 */
#include "Annotations/DTools/GraphDToolWedge.h"

#include "ObjectModel/GDIpHelpers.h"
#include "Qelpevent.h"

#include <QPainter>

namespace {

GraphDToolItem* makeWedge(const QString& set, const QString& tag)
{
    return new GraphDToolWedge(set, tag);
}
[[maybe_unused]] const bool kWedgeRegistered =
    (GraphDToolKinds_Register({DToolItem_Wedge, QStringLiteral("$DToolWedge"), &makeWedge}), true);

} // namespace

// Without the swap, lines drawn in opposite directions would give a crossed outline. With A from
// (90,10) to (10,20) and B from (10,50) to (90,60), only A is swapped, giving (10,20), (90,10),
// (90,60), (10,50), (10,20).
QPolygon DToolGeometry::WedgeOutline(const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2)
{
    const bool aSwap = a2.x() < a1.x(), bSwap = b2.x() < b1.x();
    const QPoint al = aSwap ? a2 : a1, ar = aSwap ? a1 : a2;
    const QPoint bl = bSwap ? b2 : b1, br = bSwap ? b1 : b2;
    return QPolygon({al, ar, br, bl, al});
}

GraphDToolWedge::GraphDToolWedge(const QString& setName, const QString& tag)
    : GraphDToolWedge(setName, tag, DToolItem_Wedge)
{
}

GraphDToolWedge::GraphDToolWedge(const QString& setName, const QString& tag, DToolItem_e kind)
    : GraphDToolChannel(setName, tag, kind)
{
}

void GraphDToolWedge::DrawFill(QPainter& g, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2)
{
    // Not while the handles show.
    if (IsFocusEoD())
        return;
    DrawFillPolygon(g, DToolGeometry::WedgeOutline(a1, a2, b1, b2));
}

bool GraphDToolWedge::AcceptsPaste(const QString& value) const
{
    return value.compare(QLatin1String("Wedge"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("Flag"), Qt::CaseInsensitive) == 0;
}

void GraphDToolWedge::PasteKind(const DovraField& node)
{
    const DovraField brush = node.SelectItem(QStringLiteral("BrushFill"));
    if (!brush)
        return;
    // Checked before the brush is set, so a throw leaves the fill unchanged.
    if (!DToolRecordFits<LOGBRUSHcrx>(brush.r_data()))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("GraphDToolWedge::PasteGridProps"))
            .Message(QStringLiteral("\"BrushFill\" of the pasted %1 holds no brush record").arg(node.r_data().c_wstr()))
            .Advice(QStringLiteral("The tool keeps its value"))
            .Throw();
    SetFillBrush(brush.r_data());
}
