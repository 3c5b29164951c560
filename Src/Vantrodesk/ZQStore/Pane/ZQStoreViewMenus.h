/*
 * Builds two menu descriptions as plain values: the twelve popups of the tree's context menu, and
 * the single popup behind the toolbar's sort button. An entry holds a command id, a label and its
 * nested entries; popups and submenus carry id 0, and an empty entry separates groups. The pane
 * turns a ZQStoreMenu value into an index into the outer list, so that list's order matters as
 * much as its contents. Nothing here decides whether an entry is enabled or checked: the pane
 * registers update handlers under the same ids for that.
 */
#pragma once
// The product data-store pane's context menu (one popup per item kind, in
// ZQStoreMenu order) and the sort menu of its toolbar; the ids are
// ZQStoreCommands.h's.
//
// Header only, constant tables; any thread.
#include "DovrauiCommands.h"
#include "ZQStoreCommands.h"

#include <vector>

// Menu resource 326: twelve popups, indexed by ZQStoreMenu.
inline std::vector<VantroMenuItem> ZQStore_ContextMenuTable()
{
    using namespace ZQStoreCmd;
    // Value-initialized, so it has id 0, no text and no children. The same constant is copied into
    // the tables wherever a group ends.
    const VantroMenuItem sep{};
    auto item = [](int id, const char* text) { return VantroMenuItem{UINT(id), QString::fromLatin1(text), {}}; };
    const VantroMenuItem assertValid = item(AssertValid, "Assert Valid");
    const VantroMenuItem flush = item(Flush, "Flush");
    const VantroMenuItem cut = item(ZQStoreCmd::Cut, "Cut");
    const VantroMenuItem copy = item(ZQStoreCmd::Copy, "Copy");
    const VantroMenuItem paste = item(ZQStoreCmd::Paste, "Paste");
    const VantroMenuItem remove = item(ZQStoreCmd::Remove, "Remove");
    const VantroMenuItem rename = item(ZQStoreCmd::Rename, "Rename");
    // The parent entry has id 0 because it only opens the submenu. Its three children carry ids
    // that the pane sends to OnNewItem, which picks the set kind from the id.
    const VantroMenuItem newDataSet{0, QStringLiteral("New Data Set"), {
        item(EventSetNew, "Events"), item(ShadeSetNew, "Shades"), item(TimeSetNew, "Times")}};
    // The popups of market folders and markup folders differ only in a few entries.
    auto folderPopup = [&](const char* name, int config, const char* newFolder, int import, int exportId,
                           int properties, bool market) {
        // The configuration id and the new-folder label come from the caller, since market, markup
        // and plain folders are configured by different commands while FolderNew serves them all.
        std::vector<VantroMenuItem> p{item(config, "Configuration..."), assertValid, flush, sep, item(FolderNew, newFolder)};
        if (market)
            p.push_back(item(OHLCvsNew, "New OHLCvs Data Set"));
        else
            p.push_back(newDataSet);
        // From here to the removal group both variants are alike. The bulk updates and the scan
        // entry follow only on the market side, with their own closing separator, so the markup
        // side doesn't get two separators in a row.
        p.insert(p.end(), {sep, cut, copy, paste, sep, remove, rename, sep});
        if (market)
            p.insert(p.end(), {item(BulkOHLCvs, "Bulk OHLCvs Update..."), item(BulkShorts, "Bulk Shorts Update..."),
                               item(BulkMerge, "Bulk ZAzezoz Merge..."), sep,
                               item(SetScanItem, "Set as Scan Item"), sep});
        // The import id is a parameter: the two market popups pass PeriodUpdate, while each markup
        // popup passes an import id of its own.
        p.insert(p.end(), {item(import, "Import..."), item(exportId, "Export..."), sep, item(properties, "Properties")});
        return VantroMenuItem{0, QString::fromLatin1(name), p};
    };
    // Popups of the four kinds of set: editor, view, clipboard, removal, export, properties.
    auto setPopup = [&](const char* name, int edit, const char* editText, int view, const char* viewText, int exportId,
                        int properties) {
        // All four callers get the same layout and differ only in the ids and the two leading
        // labels; a change here changes popups 5 to 8 together.
        return VantroMenuItem{0, QString::fromLatin1(name), {
            item(edit, editText), item(view, viewText), sep, cut, copy, paste, sep, remove, rename, sep,
            item(exportId, "Export..."), sep, item(properties, "Properties")}};
    };
    // The number in each popup's label is its index: a ZQStoreMenu value of 4 opens "OHLCvs(4)".
    // Inserting or moving a popup shifts all those after it, so the enumeration has to change with
    // it.
    return {
        {0, QStringLiteral("Root(0)"), {
            item(Release, "Release from Workspace"), item(StoreConfig, "Configuration..."), item(Save, "&Save"), sep,
            item(Defragment, "Defragment "), assertValid, flush, sep, item(CountryNew, "New Country Folder"), sep,
            paste, sep, item(RootProperties, "Properties")}},
        {0, QStringLiteral("Country(1)"), {
            item(CountryConfig, "Configuration..."), assertValid, flush, sep, item(MarketNew, "New Market Folder"),
            item(MarkupNew, "New Markups Folder"), sep, cut, copy, paste, sep, item(CountryRemove, "Remove"),
            item(CountryRename, "Rename"), sep, item(CountryImport, "Import..."), item(CountryExport, "Export..."), sep,
            item(CountryProperties, "Properties")}},
        folderPopup("Market(2)", MarketConfig, "New Market Sub-Folder", PeriodUpdate, MarketExport, MarketProperties,
                    true),
        folderPopup("MarketFolder(3)", FolderConfig, "New Market Sub-Folder", PeriodUpdate, FolderExport,
                    FolderProperties, true),
        {0, QStringLiteral("OHLCvs(4)"), {
            item(EditOHLCv, "Edit OHLCv..."), item(ViewOHLCvs, "View OHLCvs Dataset"), item(ChartOHLCvs, "Chart OHLCvs"),
            item(FlushDataset, "Flush"), sep, cut, copy, paste, sep, remove, rename, sep,
            item(PeriodUpdate, "OHLCvs Period Update..."), item(FolderExport, "Export..."), sep,
            item(DatasetProperties, "Properties")}},
        setPopup("ShadeSets(5)", EditShades, "Edit Shades...", ViewShades, "View Shades", ExportShades, ShadeProperties),
        setPopup("EventSets(6)", EditEvents, "Edit Events...", ViewEvents, "View Events", ExportEvents, EventProperties),
        setPopup("TimeSets(7)", EditTimes, "Edit Times...", ViewTimes, "View Times", ExportTimes, TimeProperties),
        setPopup("TradesSets(8)", EditTrades, "Edit Trades...", ViewTrades, "View Trades", ExportTrades,
                  TradeProperties),
        {0, QStringLiteral("Miscellaneous(9)"), {
            item(Release, "Release from Workspace"), remove, sep, item(RootProperties, "Properties")}},
        folderPopup("Markups(10)", MarkupConfig, "New Markup Sub-Folder", MarkupImport, MarkupExport, MarkupProperties,
                    false),
        folderPopup("MarkupsFolder(11)", FolderConfig, "New Markups Sub-Folder", MarkupFolderImport, MarkupFolderExport,
                     FolderProperties, false),
    };
}

// Menu resource 327: the toolbar's sort drop-down.
inline std::vector<VantroMenuItem> ZQStore_SortMenuTable()
{
    using namespace ZQStoreCmd;
    // One outer popup wraps the four entries, in the same shape as the context table. The
    // ampersand marks the keyboard mnemonic, and the check mark on the current choice is set by
    // the pane's update handler.
    return {{0, QStringLiteral("Sort"), {
        {UINT(SortAlpha), QStringLiteral("&Sort Alphabeticaly"), {}},
        {UINT(SortAccess), QStringLiteral("Sort by Acc&ess"), {}},
        {UINT(SortGroupFolders), QStringLiteral("Group &Folders"), {}},
        {UINT(SortGroupTypes), QStringLiteral("Group t&ypes"), {}},
    }}};
}
