#include "Annotations/DTools/GraphDToolBlock.h"

namespace {

GraphDToolItem* makeBlock(const QString& set, const QString& tag)
{
    return new GraphDToolBlock(set, tag);
}
// The current mark first (it answers the code); nodes of the older mark are re-created
// as the same kind and take the current mark when declared.
[[maybe_unused]] const bool kBlockRegistered =
    (GraphDToolKinds_Register({DToolItem_Block, QStringLiteral("$DToolBlock"), &makeBlock}),
     GraphDToolKinds_Register({DToolItem_Block, QStringLiteral("$TrendBlock"), &makeBlock}), true);

} // namespace

GraphDToolBlock::GraphDToolBlock(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Block) {}
