#pragma once
// GraphDToolEllipse: the shape tool that marks a place with an ellipse of fixed width and height
// in pixels. Everything else is the shape body's (GraphDToolShape). Tags "Ellipse[i]"; saved
// under the mark "$DToolEllipse" (older "$TrendEllipse").
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolShape.h"

class GraphDToolEllipse : public GraphDToolShape
{
public:
    GraphDToolEllipse(const QString& setName, const QString& tag);
    bool IsEllipse() const override { return true; }
};
