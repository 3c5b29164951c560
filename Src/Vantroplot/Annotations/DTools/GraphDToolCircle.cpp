#include "Annotations/DTools/GraphDToolCircle.h"

namespace {

GraphDToolItem* makeCircle(const QString& set, const QString& tag)
{
    return new GraphDToolCircle(set, tag);
}
// The current mark first (it answers the code); nodes of the older mark are re-created
// as the same kind and take the current mark when declared.
[[maybe_unused]] const bool kCircleRegistered =
    (GraphDToolKinds_Register({DToolItem_Circle, QStringLiteral("$DToolCircle"), &makeCircle}),
     GraphDToolKinds_Register({DToolItem_Circle, QStringLiteral("$TrendCircle"), &makeCircle}), true);

} // namespace

GraphDToolCircle::GraphDToolCircle(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Circle) {}
