#pragma once
// Dovra_AppendContent: a tree's values as bytes, the key of caches of what is drawn
// from a tree (two trees that append the same bytes hold the same values).
//
// Reads the tree only; the caller's thread must be the tree's. "No value": a void item
// appends nothing.
#include "DovraField.h"

#include <QByteArray>

// Appends to `out`, for the item and each attribute and child below it (depth first),
// the name's hash, the type, the null state and the value's bytes (names compared by
// their hash).
void Dovra_AppendContent(const DovraField& root, QByteArray& out);
