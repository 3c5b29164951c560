#pragma once
// The Workspace Explorer's context menu (popups by item kind) and its toolbar.
// Its command ids, like every number of the program, live in VantrodeskCodes.h.
//
// Header only, constant tables; any thread.
#include "DovrauiCommands.h"
#include "VantrodeskCodes.h"

#include <vector>

// The command ids themselves: kVantroExplorerIds in VantrodeskCodes.h.

// Commands that exist in the menus but never apply here.
inline constexpr UINT kWSChartsNeverEnabled[] = {
    ID_WSCHARTS_NEW_OHLCR, ID_WSCHARTS_CUT, ID_WSCHARTS_IMPORT_ROOT, ID_WSCHARTS_VIEW_PFIGURE, ID_WSCHARTS_VIEW_OHLCR,
    ID_WSCHARTS_SORT_FIRST, ID_WSCHARTS_SORT_FIRST + 1, ID_WSCHARTS_SORT_FIRST + 2, ID_WSCHARTS_SORT_LAST,
};
// Toolbar and menu entries of no use in this pane: handled by doing nothing.
inline constexpr UINT kWSChartsIgnored[] = {
    ID_WSCHARTS_UNUSED_136, ID_WSCHARTS_UNUSED_137, ID_WSCHARTS_UNUSED_138, ID_WSCHARTS_EDIT_CLEAR,
};

// Popups of the context menu, in menu order; the kind of the item under the
// cursor picks one. Popup 4 (a chart kind the tree never produces) is kept
// for the numbering and never chosen.
enum WSChartsPopup : int {
    WSPopup_Root = 0, WSPopup_Folder = 1, WSPopup_OHLCvs = 2, WSPopup_PFigure = 3, WSPopup_OHLCr = 4,
    WSPopup_Scan = 5, WSPopup_Misc = 6
};

inline std::vector<VantroMenuItem> WSCharts_ContextMenu()
{
    const VantroMenuItem sep{};
    const VantroMenuItem copy{ID_WSCHARTS_COPY, "Copy", {}};
    const VantroMenuItem paste{ID_WSCHARTS_PASTE, "Paste", {}};
    const VantroMenuItem remove{ID_WSCHARTS_REMOVE, "Remove", {}};
    const VantroMenuItem rename{ID_WSCHARTS_RENAME, "Rename", {}};
    return {
        {0, "Root(0)", {
            {ID_WSCHARTS_CONFIG, "Configuration...", {}},
            {ID_WSCHARTS_SAVE, "&Save", {}},
            {ID_WSCHARTS_DEFRAGMENT, "Defragment", {}},
            {ID_WSCHARTS_ASSERTVALID, "Assert Valid", {}},
            sep,
            {ID_WSCHARTS_NEW_FOLDER, "New Folder", {}},
            {ID_WSCHARTS_NEW_OHLCV, "New OHLCv Chart...", {}},
            {ID_WSCHARTS_NEW_PFIGURE, "New P&&F Chart...", {}},
            {ID_WSCHARTS_NEW_EASCAN, "New EAdvisor Scan...", {}},
            sep,
            paste,
            {ID_WSCHARTS_IMPORT, "Import...", {}},
            sep,
            {ID_WSCHARTS_PROPS_WORKSPACE, "Properties", {}},
        }},
        {0, "Folder(1)", {
            {ID_WSCHARTS_NEW_FOLDER, "New Folder", {}},
            {ID_WSCHARTS_NEW_OHLCV, "New OHLCv Chart...", {}},
            {ID_WSCHARTS_NEW_PFIGURE, "New P&&F Chart...", {}},
            {ID_WSCHARTS_NEW_EASCAN, "New EAdvisor Scan...", {}},
            {ID_WSCHARTS_NEW_OHLCR, "New OHLCr Chart...", {}},
            sep,
            {ID_WSCHARTS_CUT, "Cut", {}}, copy, paste, remove, rename,
            sep,
            {ID_WSCHARTS_IMPORT, "Import...", {}},
            {ID_WSCHARTS_EXPORT_FIRST, "Export...", {}},
            sep,
            {ID_WSCHARTS_FOLDER_CONFIG, "Configuration...", {}},
            {ID_WSCHARTS_PROPS_FOLDER, "Properties", {}},
        }},
        {0, "OHLCvs(2)", {
            {ID_WSCHARTS_VIEW_OHLCV, "View OHLCvs Chart", {}},
            {ID_WSCHARTS_EDIT_OHLCV, "Edit OHLCvs Chart...", {}},
            sep, copy, paste, remove, rename, sep,
            {ID_WSCHARTS_EXPORT_FIRST + 1, "Export...", {}},
            {ID_WSCHARTS_PROPS_OHLCV, "Properties", {}},
        }},
        {0, "PFigure(3)", {
            {ID_WSCHARTS_VIEW_PFIGURE, "View PFigure Chart", {}},
            {ID_WSCHARTS_EDIT_PFIGURE, "Edit PFigure Chart...", {}},
            sep, copy, paste, remove, rename, sep,
            {ID_WSCHARTS_EXPORT_FIRST + 2, "Export...", {}},
            {ID_WSCHARTS_PROPS_PFIGURE, "Properties", {}},
        }},
        {0, "OHLCr(4)", {
            {ID_WSCHARTS_VIEW_OHLCR, "View OHLCvsratio Chart", {}},
            {ID_WSCHARTS_EDIT_OHLCR, "Edit OHLCvsratio Chart...", {}},
            {ID_WSCHARTS_PROPS_OHLCR, "Properties", {}},
        }},
        {0, "Scan(5)", {
            {ID_WSCHARTS_VIEW_EASCAN, "View EAdvisor Scan", {}},
            {ID_WSCHARTS_EDIT_EASCAN, "Edit EAdvisor Scan...", {}},
            sep, copy, paste, remove, rename, sep,
            {ID_WSCHARTS_EXPORT_LAST, "Export...", {}},
            {ID_WSCHARTS_PROPS_EASCAN, "Properties", {}},
        }},
        {0, "Miscellaneous(6)", {
            {ID_WSCHARTS_IMPORT_ROOT, "Import...", {}},
            {ID_WSCHARTS_PROPS_WORKSPACE, "Properties", {}},
        }},
    };
}

// The sort popup of the toolbar's drop-down button.
inline std::vector<VantroMenuItem> WSCharts_SortMenu()
{
    return {{0, "Sorting", {
        {ID_WSCHARTS_SORT_FIRST, "Sort by Type", {}}, {ID_WSCHARTS_SORT_FIRST + 1, "Sort by Name", {}},
        {ID_WSCHARTS_SORT_FIRST + 2, "Sort by Access", {}}, {ID_WSCHARTS_SORT_LAST, "Sort by Date", {}},
    }}};
}
