/*
 * Registers the circle kind during static initialization and constructs each tool with that kind.
 */
#include "Annotations/DTools/GraphDToolCircle.h"

namespace {

[[maybe_unused]] const bool kCircleRegistered = DToolShape_Register<GraphDToolCircle>(DToolItem_Circle);

} // namespace

GraphDToolCircle::GraphDToolCircle(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Circle) {}
