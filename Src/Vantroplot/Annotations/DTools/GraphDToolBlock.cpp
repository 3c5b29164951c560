/*
 * Registers the block tool's class under its item code during static initialisation; the
 * constructor forwards that code.
 */
#include "Annotations/DTools/GraphDToolBlock.h"

namespace {

[[maybe_unused]] const bool kBlockRegistered = DToolShape_Register<GraphDToolBlock>(DToolItem_Block);

} // namespace

GraphDToolBlock::GraphDToolBlock(const QString& setName, const QString& tag) : GraphDToolShape(setName, tag, DToolItem_Block) {}
