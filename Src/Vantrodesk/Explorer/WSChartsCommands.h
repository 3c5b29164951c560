#pragma once
// The Workspace Explorer's command ids, its context menu (popups by item kind)
// and its toolbar. The program-wide numbers (messages, file commands) live in
// VantrodeskCodes.h; these are the pane's own.
//
// Header only, constant tables; any thread.
#include "DovrauiCommands.h"

#include <vector>

enum WSChartsCommand : UINT {
    ID_WSCHARTS_SORTING = 144,            // toolbar drop-down carrying the sort popup
    ID_WSCHARTS_SORT_FIRST = 145,         // sort commands: no handler, always disabled
    ID_WSCHARTS_SORT_LAST = 148,
    ID_WSCHARTS_REFRESHED = 135,          // posted to the pane at the end of a refresh
    ID_WSCHARTS_UNUSED_136 = 136,
    ID_WSCHARTS_UNUSED_137 = 137,
    ID_WSCHARTS_UNUSED_138 = 138,
    ID_WSCHARTS_EDIT_CLEAR = 57632,
    ID_WSCHARTS_PROPERTIES_FRAME = 32815, // "Properties...": routed by the frame to the active chart view

    ID_WSCHARTS_CONFIG = 33509,
    ID_WSCHARTS_SAVE = 33510,
    ID_WSCHARTS_DEFRAGMENT = 33515,
    ID_WSCHARTS_ASSERTVALID = 33516,
    ID_WSCHARTS_NEW_FOLDER = 33501,
    ID_WSCHARTS_NEW_OHLCV = 33525,
    ID_WSCHARTS_NEW_PFIGURE = 33511,
    ID_WSCHARTS_NEW_EASCAN = 40371,
    ID_WSCHARTS_NEW_OHLCR = 33507,        // never enabled
    ID_WSCHARTS_CUT = 57635,              // never enabled
    ID_WSCHARTS_COPY = 57634,
    ID_WSCHARTS_PASTE = 57637,
    ID_WSCHARTS_REMOVE = 33502,
    ID_WSCHARTS_REMOVE_2 = 33528,
    ID_WSCHARTS_RENAME = 33503,
    ID_WSCHARTS_RENAME_F2 = 33529,
    ID_WSCHARTS_IMPORT = 33523,
    ID_WSCHARTS_IMPORT_ROOT = 33524,      // never enabled
    ID_WSCHARTS_EXPORT_FIRST = 33519,
    ID_WSCHARTS_EXPORT_LAST = 33522,
    ID_WSCHARTS_FOLDER_CONFIG = 40427,
    ID_WSCHARTS_EDIT_OHLCV = 33527,
    ID_WSCHARTS_EDIT_PFIGURE = 33517,
    ID_WSCHARTS_EDIT_OHLCR = 33518,
    ID_WSCHARTS_EDIT_EASCAN = 33239,
    ID_WSCHARTS_VIEW_OHLCV = 33526,
    ID_WSCHARTS_VIEW_EASCAN = 33240,
    ID_WSCHARTS_VIEW_PFIGURE = 33512,     // never enabled
    ID_WSCHARTS_VIEW_OHLCR = 33508,       // never enabled
    ID_WSCHARTS_PROPS_WORKSPACE = 33513,
    ID_WSCHARTS_PROPS_FOLDER = 32788,
    ID_WSCHARTS_PROPS_OHLCV = 33504,
    ID_WSCHARTS_PROPS_PFIGURE = 33505,
    ID_WSCHARTS_PROPS_OHLCR = 33506,
    ID_WSCHARTS_PROPS_EASCAN = 33132,
    ID_WSCHARTS_PROPS_CURSOR = 33514,
};

// Commands that exist in the menus but never apply here.
inline constexpr UINT kWSChartsNeverEnabled[] = {
    ID_WSCHARTS_NEW_OHLCR, ID_WSCHARTS_CUT, ID_WSCHARTS_IMPORT_ROOT, ID_WSCHARTS_VIEW_PFIGURE, ID_WSCHARTS_VIEW_OHLCR,
    145, 146, 147, 148,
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
        {145, "Sort by Type", {}}, {146, "Sort by Name", {}}, {147, "Sort by Access", {}}, {148, "Sort by Date", {}},
    }}};
}
