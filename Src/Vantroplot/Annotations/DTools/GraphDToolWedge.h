#pragma once
// GraphDToolWedge: two lines A and B placed, dragged and hit like the channel's, with a
// fill between them that runs from each line's left end to its right end (so lines drawn
// in either direction give the same area) and shows only while the handles do not. A
// copy of a wedge or a flag pastes onto it with its fill ("BrushFill") and pens.
// Saved under the mark "$DToolWedge"; keys as the channel's.
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolChannel.h"

namespace DToolGeometry {

// The outline of the area between two lines: left end of A, right end of A, right end
// of B, left end of B, and the left end of A again. The left end is the one of smaller
// x (the first when both share x).
QPolygon WedgeOutline(const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2);

} // namespace DToolGeometry

class GraphDToolWedge : public GraphDToolChannel
{
public:
    GraphDToolWedge(const QString& setName, const QString& tag);

protected:
    // Kinds drawn as a wedge under a kind of their own (the flag).
    GraphDToolWedge(const QString& setName, const QString& tag, DToolItem_e kind);
    void DrawFill(QPainter& g, const QPoint& a1, const QPoint& a2, const QPoint& b1, const QPoint& b2) override;
    bool AcceptsPaste(const QString& value) const override;
    void PasteKind(const DovraField& node) override;
};
