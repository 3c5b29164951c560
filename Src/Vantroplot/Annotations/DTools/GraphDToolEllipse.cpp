#include "Annotations/DTools/GraphDToolEllipse.h"

namespace {

GraphDToolItem* makeEllipse(const QString& set, const QString& tag)
{
    return new GraphDToolEllipse(set, tag);
}
// The current mark first (it answers the code); nodes of the older mark are re-created
// as the same kind and take the current mark when declared.
[[maybe_unused]] const bool kEllipseRegistered =
    (GraphDToolKinds_Register({DToolItem_Ellipse, QStringLiteral("$DToolEllipse"), &makeEllipse}),
     GraphDToolKinds_Register({DToolItem_Ellipse, QStringLiteral("$TrendEllipse"), &makeEllipse}), true);

} // namespace

GraphDToolEllipse::GraphDToolEllipse(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Ellipse) {}
