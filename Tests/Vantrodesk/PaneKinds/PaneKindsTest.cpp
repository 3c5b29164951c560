// Every attachment-pane kind a program loads registered itself as its library
// loaded, and completely: its workspace list (key and entry name, one of the
// workspace's lists), its drop message, its ribbon panel with New/Attach/Release
// ids of the frame's context, and its own command context holding the pane's
// Release, where no number means two things; no id, message, panel or caption
// shared with another kind. Joined to each pane kind's test program and to the
// shell's (vantro_pane_kind in cmake/Vantro.cmake); ctest runs it in a process of
// its own, before any test registers a kind.
#include "VantrodeskCodes.h"
#include "WSPaneKind.h"
#include "WSWorkspace.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>

namespace {

bool Holds(std::span<const VantroIdName> table, int id)
{
    for (const VantroIdName& e : table)
        if (e.id == id)
            return true;
    return false;
}

// A range's bound ("ZoomFirst", "ID_X_LAST") repeats the number of its end row.
bool IsBound(const std::string& name)
{
    for (const char* tail : {"First", "Last", "_FIRST", "_LAST"}) {
        const std::string t(tail);
        if (name.size() > t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0)
            return true;
    }
    return false;
}

const WSStoreList* ListOf(const QString& attribute)
{
    for (const WSStoreList& list : WS_StoreLists())
        if (list.attribute == attribute)
            return &list;
    return nullptr;
}

TEST(PaneKinds, EveryLoadedKindRegisteredComplete)
{
    const QList<const WSPaneKind*> kinds = WS_PaneKinds();
    ASSERT_FALSE(kinds.isEmpty()) << "no pane kind registered itself: its library's registration was left out";
    for (const WSPaneKind* k : kinds) {
        SCOPED_TRACE(k->listItem.toStdString());
        // The workspace key and the name of its list's entries.
        EXPECT_FALSE(k->listChild.isEmpty());
        const WSStoreList* list = ListOf(k->listItem);
        ASSERT_NE(list, nullptr) << "its workspace list is not declared";
        EXPECT_EQ(list->child, k->listChild);
        // The drop message: the kind's own.
        EXPECT_GT(k->dropMessage, WM_APP);
        EXPECT_EQ(WS_FindPaneKindByDropMessage(k->dropMessage), k);
        // The ribbon panel and its buttons, commands of the frame's context.
        EXPECT_FALSE(k->ribbonPanel.isEmpty());
        for (int id : {k->newCommand, k->attachCommand, k->ribbonReleaseCommand}) {
            if (id == k->ribbonReleaseCommand && id == 0)
                continue;   // a kind whose panes only release themselves
            EXPECT_TRUE(Holds(kVantroFrameIds, id)) << id;
            EXPECT_EQ(WS_FindPaneKindByCommand(id), k) << id;
        }
        // The kind's own command context, which its panes' Release belongs to.
        EXPECT_FALSE(k->commandIds.empty());
        EXPECT_TRUE(Holds(k->commandIds, k->paneReleaseCommand)) << k->paneReleaseCommand;
        // ... where, with the commands every pane has, no number means two things.
        std::map<int, std::string> seen;
        for (std::span<const VantroIdName> table : {std::span<const VantroIdName>(kVantroPaneIds), k->commandIds})
            for (const VantroIdName& e : table) {
                if (IsBound(e.name))
                    continue;
                const auto [it, fresh] = seen.emplace(e.id, e.name);
                EXPECT_TRUE(fresh) << e.id << " is both " << it->second << " and " << e.name;
            }
        EXPECT_FALSE(k->classLabel.isEmpty());
        EXPECT_TRUE(k->factory);
        EXPECT_GT(k->Limit(), 0);
        for (const WSPaneKind* other : kinds) {
            if (other == k)
                continue;
            EXPECT_NE(other->ribbonPanel, k->ribbonPanel) << other->listItem.toStdString();
            EXPECT_NE(other->captionFormat, k->captionFormat) << other->listItem.toStdString();
        }
    }
}

#ifdef VANTRO_PANE_KINDS_ALL
// The program has a kind for each of the workspace's lists, in the lists' order
// (the order the frame restores them and the ribbon shows their panels).
TEST(PaneKinds, EveryWorkspaceListHasItsKindInOrder)
{
    const QList<const WSPaneKind*> kinds = WS_PaneKinds();
    const QList<WSStoreList>& lists = WS_StoreLists();
    ASSERT_EQ(kinds.size(), lists.size());
    for (qsizetype i = 0; i < lists.size(); ++i)
        EXPECT_EQ(kinds[i]->listItem, lists[i].attribute) << i;
}
#endif

} // namespace
