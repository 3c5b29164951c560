#pragma once
// GraphDToolBlock: the shape tool that marks a place with a rectangle of fixed width and height
// in pixels, filled only when wider and taller than twice the pen. Everything else is the shape
// body's (GraphDToolShape). Tags "Block[i]"; saved under the mark "$DToolBlock" (older
// "$TrendBlock").
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolShape.h"

class GraphDToolBlock : public GraphDToolShape
{
public:
    GraphDToolBlock(const QString& setName, const QString& tag);
    bool IsBlock() const override { return true; }
};
