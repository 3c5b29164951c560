/*
 * Keeps the process-wide table of pane kinds and answers lookups by list item, command id or drop
 * message. Registration checks a kind, declares its workspace list and then stores it under its
 * list item. The finders return null when nothing matches, and WS_PaneKinds sorts by the
 * workspace's lists rather than by load order.
 */
#include "WSPaneKind.h"

#include "DovraKindRegistry.h"
#include "WSWorkspace.h"

#include <algorithm>

namespace {
DovraKindRegistry<WSPaneKind>& Registry()
{
    // Built on the first call, so a library registering during static initialisation finds the
    // table ready whatever the load order.
    static DovraKindRegistry<WSPaneKind> kinds([](const WSPaneKind& a, const WSPaneKind& b) { return a.listItem == b.listItem; });
    return kinds;
}
} // namespace

bool WS_RegisterPaneKind(const WSPaneKind& kind)
{
    if (kind.listItem.isEmpty() || !kind.factory || kind.slotIds.isEmpty())
        return false;
    if (!kind.listChild.isEmpty())
        WS_RegisterStoreList({.attribute = kind.listItem, .child = kind.listChild});
    return Registry().Register(kind);
}

bool WS_UnregisterPaneKind(const QString& listItem)
{
    return Registry().UnregisterIf([&](const WSPaneKind& k) { return k.listItem == listItem; }) > 0;
}

const WSPaneKind* WS_FindPaneKind(const QString& listItem)
{
    return Registry().FindIf([&](const WSPaneKind& k) { return k.listItem == listItem; });
}

const WSPaneKind* WS_FindPaneKindByCommand(int commandId)
{
    // Zero stands for "no command" in a registration; unchecked, it would match a kind that leaves
    // one of its three ids unset.
    if (commandId == 0)
        return nullptr;
    return Registry().FindIf([&](const WSPaneKind& k) {
        return k.newCommand == commandId || k.attachCommand == commandId || k.ribbonReleaseCommand == commandId;
    });
}

const WSPaneKind* WS_FindPaneKindByDropMessage(UINT message)
{
    if (message == 0)
        return nullptr;
    return Registry().FindIf([&](const WSPaneKind& k) { return k.dropMessage == message; });
}

QList<const WSPaneKind*> WS_PaneKinds()
{
    // Libraries start in an order of their own: the workspace's lists give the kinds theirs.
    const QList<WSStoreList>& lists = WS_StoreLists();
    const auto place = [&](const WSPaneKind* k) {
        for (qsizetype i = 0; i < lists.size(); ++i)
            if (lists[i].attribute == k->listItem)
                return i;
        // A kind without a list sorts last, and the stable sort keeps such kinds in registry
        // order.
        return lists.size();
    };
    QList<const WSPaneKind*> out;
    for (const WSPaneKind& k : Registry().Entries())
        out.append(&k);
    std::stable_sort(out.begin(), out.end(), [&](const WSPaneKind* a, const WSPaneKind* b) { return place(a) < place(b); });
    return out;
}
