#pragma once
// Small builders shared by the Explorer's tests.
#include "DovraField.h"

#include <QStringList>

namespace ExplorerTest {

// Appends a child carrying a kind attribute (none when kind is empty).
inline DovraField addNode(const DovraField& parent, const QString& name, const QString& kind)
{
    DovraField node = parent.r_Desc().PushBack(name);
    if (!kind.isEmpty())
        node.r_Attr().DeclareItem(kind);
    return node;
}

inline QStringList childNames(const DovraField& node)
{
    QStringList names;
    for (int i = 0; i < node.GetCount(); ++i)
        names << node.Child(i).GetName();
    return names;
}

} // namespace ExplorerTest
