/*
 * Registers a maker for the flag kind during static initialisation and leaves everything else to
 * the wedge, which receives the flag's kind value.
 */
#include "Annotations/DTools/GraphDToolFlag.h"

namespace {

GraphDToolItem* makeFlag(const QString& set, const QString& tag)
{
    return new GraphDToolFlag(set, tag);
}
[[maybe_unused]] const bool kFlagRegistered =
    (GraphDToolKinds_Register({DToolItem_Flag, QStringLiteral("$DToolFlag"), &makeFlag}), true);

} // namespace

GraphDToolFlag::GraphDToolFlag(const QString& setName, const QString& tag)
    : GraphDToolWedge(setName, tag, DToolItem_Flag)
{
}
