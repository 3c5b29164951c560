#pragma once
// The pane's decisions that need no window: which context sub-menu an item
// gets, which creation commands it enables, and the two questions of "Release
// from Workspace". The pane shows the menus and boxes; these say what to show
// and what follows.
//
// Threads: user-interface thread. "No value": a void node is "no item".
#include "DovraField.h"
#include "ZQStore.h"

// Sub-menus of the context menu, by their position in the menu resource.
enum class ZQStoreMenu : int {
    Root = 0, Country = 1, Market = 2, MarketFolder = 3, OHLCvs = 4, ShadeSets = 5, EventSets = 6,
    TimeSets = 7, TradesSets = 8, Miscellaneous = 9, Markups = 10, MarkupsFolder = 11
};

// The sub-menu for a right-click on `node` (void: no item under the point).
ZQStoreMenu ZQStore_ContextMenu(const DovraField& node);

// Command ids of the pane (its context menu, toolbar and sort menu).
namespace ZQStoreCmd {
inline constexpr int CountryNew = 33306;
inline constexpr int MarketNew = 33309;
inline constexpr int MarkupNew = 33322;
inline constexpr int OHLCvsNew = 33310;
inline constexpr int FolderNew = 33329;
inline constexpr int EventSetNew = 33358;
inline constexpr int TimeSetNew = 33348;
inline constexpr int ShadeSetNew = 33353;
inline constexpr int Copy = 57634;
inline constexpr int Paste = 57637;
inline constexpr int Remove = 33359;
inline constexpr int Rename = 33360;
// The pane's other commands.
inline constexpr int Sorting = 144;          // toolbar drop-down carrying the sort menu
inline constexpr int SortGroupTypes = 145;   // the default sort choice
inline constexpr int SortAlpha = 146;
inline constexpr int SortGroupFolders = 147;
inline constexpr int SortAccess = 148;
inline constexpr int Release = 33331;
inline constexpr int StoreConfig = 33302;
inline constexpr int Save = 33330;
inline constexpr int Defragment = 33303;
inline constexpr int AssertValid = 33304;
inline constexpr int Flush = 33326;
inline constexpr int FlushDataset = 33327;
inline constexpr int RootProperties = 33305;
inline constexpr int CountryConfig = 33328;
inline constexpr int CountryRemove = 33308;
inline constexpr int CountryRename = 33307;
inline constexpr int CountryProperties = 33332;
inline constexpr int MarketConfig = 33320;
inline constexpr int MarketProperties = 33321;
inline constexpr int BulkOHLCvs = 33350;
inline constexpr int BulkShorts = 33352;
inline constexpr int BulkMerge = 33159;
inline constexpr int SetScanItem = 33114;
inline constexpr int PeriodUpdate = 33339;
inline constexpr int FolderConfig = 40426;
inline constexpr int FolderProperties = 33334;
inline constexpr int EditOHLCv = 33301;
inline constexpr int ViewOHLCvs = 33361;
inline constexpr int ChartOHLCvs = 40424;
inline constexpr int DatasetProperties = 33357;
inline constexpr int EditShades = 33355;
inline constexpr int ExportShades = 33356;
inline constexpr int ShadeProperties = 33354;
inline constexpr int EditEvents = 33351;
inline constexpr int EditTimes = 33349;
inline constexpr int MarkupConfig = 33324;
inline constexpr int MarkupProperties = 33325;
inline constexpr int Cut = 57635;
inline constexpr int Import = 32806;
inline constexpr int Export = 32807;
} // namespace ZQStoreCmd

// Menu entries without a handler: shown, always disabled.
inline constexpr int kZQStoreNoHandler[] = {
    33335, 33336, 33337, 33340, 32883, 33116, 33346, 33118, 33122, 33347, 33124,
    33126, 33127, 33128, 33129, 33341, 33342, 33343, 33345,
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
