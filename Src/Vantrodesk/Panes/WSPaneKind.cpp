#include "WSPaneKind.h"

#include <list>

namespace {
// A list keeps the registrations' addresses stable while others come and go.
std::list<WSPaneKind>& Registry()
{
    static std::list<WSPaneKind> kinds;
    return kinds;
}

template <class Pred>
const WSPaneKind* FindIf(Pred pred)
{
    for (const WSPaneKind& k : Registry())
        if (pred(k))
            return &k;
    return nullptr;
}
} // namespace

bool WS_RegisterPaneKind(const WSPaneKind& kind)
{
    if (kind.listItem.isEmpty() || !kind.factory || kind.slotIds.isEmpty())
        return false;
    for (WSPaneKind& k : Registry())
        if (k.listItem == kind.listItem) {
            k = kind;
            return true;
        }
    Registry().push_back(kind);
    return true;
}

bool WS_UnregisterPaneKind(const QString& listItem)
{
    return std::erase_if(Registry(), [&](const WSPaneKind& k) { return k.listItem == listItem; }) > 0;
}

const WSPaneKind* WS_FindPaneKind(const QString& listItem)
{
    return FindIf([&](const WSPaneKind& k) { return k.listItem == listItem; });
}

const WSPaneKind* WS_FindPaneKindByCommand(int commandId)
{
    if (commandId == 0)
        return nullptr;
    return FindIf([&](const WSPaneKind& k) {
        return k.newCommand == commandId || k.attachCommand == commandId || k.ribbonReleaseCommand == commandId;
    });
}

const WSPaneKind* WS_FindPaneKindByDropMessage(UINT message)
{
    if (message == 0)
        return nullptr;
    return FindIf([&](const WSPaneKind& k) { return k.dropMessage == message; });
}

QList<const WSPaneKind*> WS_PaneKinds()
{
    QList<const WSPaneKind*> out;
    for (const WSPaneKind& k : Registry())
        out.append(&k);
    return out;
}
