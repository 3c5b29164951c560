#pragma once
// GraphDToolFlag: a wedge under a kind of its own: the same two lines, handles, hits and
// fill between the lines' left and right ends, saved under the mark "$DToolFlag" and
// copied as "DToolFlag". A copy of a flag or a wedge pastes onto it with its fill and
// pens (either kind takes the other's).
// Ownership and threads as GraphDTool.
#include "Annotations/DTools/GraphDToolWedge.h"

class GraphDToolFlag : public GraphDToolWedge
{
public:
    GraphDToolFlag(const QString& setName, const QString& tag);
};
