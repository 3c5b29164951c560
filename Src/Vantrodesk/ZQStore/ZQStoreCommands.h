#pragma once
// The pane's decisions that need no window: which context sub-menu an item
// gets, which creation commands it enables, and the two questions of "Release
// from Workspace". The pane shows the menus and boxes; these say what to show
// and what follows.
//
// Threads: user-interface thread. "No value": a void node is "no item".
#include "DovraField.h"
#include "VantrodeskCodes.h"
#include "ZQStore.h"

// Sub-menus of the context menu, by their position in the menu resource.
enum class ZQStoreMenu : int {
    Root = 0, Country = 1, Market = 2, MarketFolder = 3, OHLCvs = 4, ShadeSets = 5, EventSets = 6,
    TimeSets = 7, TradesSets = 8, Miscellaneous = 9, Markups = 10, MarkupsFolder = 11
};

// The sub-menu for a right-click on `node` (void: no item under the point).
ZQStoreMenu ZQStore_ContextMenu(const DovraField& node);

// Command ids of the pane (its context menu, toolbar and sort menu): ZQStoreCmd in
// VantrodeskCodes.h.

// Menu entries without a handler: shown, always disabled.
inline constexpr int kZQStoreNoHandler[] = {
    ZQStoreCmd::CountryImport, ZQStoreCmd::CountryExport, ZQStoreCmd::MarketExport, ZQStoreCmd::FolderExport,
    ZQStoreCmd::ViewShades, ZQStoreCmd::ViewEvents, ZQStoreCmd::ExportEvents, ZQStoreCmd::EventProperties,
    ZQStoreCmd::ViewTimes, ZQStoreCmd::ExportTimes, ZQStoreCmd::TimeProperties, ZQStoreCmd::EditTrades,
    ZQStoreCmd::ViewTrades, ZQStoreCmd::ExportTrades, ZQStoreCmd::TradeProperties, ZQStoreCmd::MarkupExport,
    ZQStoreCmd::MarkupImport, ZQStoreCmd::MarkupFolderImport, ZQStoreCmd::MarkupFolderExport,
};

// Whether a creation, clipboard, removal or rename command is enabled on the
// selected node (void: nothing selected). Unknown ids are disabled.
bool ZQStore_CommandEnabled(int id, const DovraField& selection);

// What "Release from Workspace" does after its questions.
struct ZQStoreRelease {
    bool release = false;   // post the drop message
    bool saved = false;     // the store was saved on the user's Yes
};
// Asks "Save Tickmoor-Datastore folder changes?" when the store has changes
// (Cancel ends, Yes saves, No writes nothing), then whether to remove the store.
ZQStoreRelease ZQStore_AskRelease(ZQStore& store, const ZQStoreAsk& ask);
