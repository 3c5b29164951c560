/*
 * Registers the ellipse kind during static initialization; the shape body is constructed with that
 * kind.
 */
#include "Annotations/DTools/GraphDToolEllipse.h"

namespace {

[[maybe_unused]] const bool kEllipseRegistered = DToolShape_Register<GraphDToolEllipse>(DToolItem_Ellipse);

} // namespace

GraphDToolEllipse::GraphDToolEllipse(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Ellipse) {}
