#pragma once
// GraphDToolCircle: the shape tool that marks a place with a circle of fixed radius in pixels
// ("ShapeRadius"). Everything else is the shape body's (GraphDToolShape). Tags "Circle[i]"; saved
// under the mark "$DToolCircle" (older "$TrendCircle").
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolShape.h"

class GraphDToolCircle : public GraphDToolShape
{
public:
    GraphDToolCircle(const QString& setName, const QString& tag);
    bool IsCircle() const override { return true; }
};
