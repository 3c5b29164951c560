#pragma once
// The program's one table of numbers: window and thread messages, command ids,
// ribbon categories and panes, application looks. Every part of the program
// (Shell, Explorer, the panes and views that follow) takes its numbers from here.
//
// Header only, no state; safe from any thread. The data-tree trigger messages
// (WM_APP + 161..163) live with the store manager in VantroMgr.h.
#include "DovrauiMessage.h"
#include "VantroMgr.h"

#include <array>
#include <cstdint>

// ---- window, broadcast and thread messages ---------------------------------
inline constexpr UINT WM_APP_BOLDACTIVEITEM = WM_APP + 164;      // broadcast: wParam manager, lParam position
inline constexpr UINT WM_APP_PROPSCHANGED = WM_APP + 165;        // chart control -> its view
inline constexpr UINT WM_APP_REFRESHWORKSPACE = WM_APP + 257;    // posted to the main window
inline constexpr UINT WM_APP_CLOSEWORKSPACE = WM_APP + 258;      // sent to the main window
inline constexpr UINT WM_APP_VIEWOHLCVCHART = WM_APP + 263;      // thread: manager, chart node
inline constexpr UINT WM_APP_DROPSTORE_ZAZEZOZ = WM_APP + 264;   // personal data store pane
inline constexpr UINT WM_APP_VIEWDATASET = WM_APP + 265;         // thread: manager, data set
inline constexpr UINT WM_APP_DROPSTORE_DEDUVIV = WM_APP + 266;   // SQL store pane
inline constexpr UINT WM_APP_DROPSTORE_WDSTORE = WM_APP + 267;   // web store pane
inline constexpr UINT WM_APP_SAVESTORES = WM_APP + 268;          // broadcast
inline constexpr UINT WM_APP_RIBBONCONTEXT = WM_APP + 269;       // posted: category id, view count
inline constexpr UINT WM_APP_VIEWPFIGURECHART = WM_APP + 270;    // thread: manager, chart node
inline constexpr UINT WM_APP_VIEWHTML = WM_APP + 271;            // thread: QString* address, external flag
inline constexpr UINT WM_APP_DROPSTORE_WSFOLIO = WM_APP + 272;   // portfolio pane
inline constexpr UINT WM_APP_VIEWFOLIOTRANS = WM_APP + 273;      // thread: manager, item
inline constexpr UINT WM_APP_DROPSTORE_WSMODEL = WM_APP + 274;   // modelling pane
inline constexpr UINT WM_APP_VIEWFOLIODIVNS = WM_APP + 276;      // thread: manager, item
inline constexpr UINT WM_APP_DROPSTORE_WSADVISOR = WM_APP + 277; // advisor-map pane
inline constexpr UINT WM_APP_EALOCALSCRIPT = WM_APP + 278;       // to the active chart views
inline constexpr UINT WM_APP_EAGLOBALSCRIPT = WM_APP + 279;      // to the active chart views
inline constexpr UINT WM_APP_VIEWSCRIPT = WM_APP + 280;          // thread: advisor map, script
inline constexpr UINT WM_APP_DROPSTORE_ZQSTORE = WM_APP + 281;   // product data-store pane
inline constexpr UINT WM_APP_VIEWEASCAN = WM_APP + 283;          // thread: workspace, scan node
inline constexpr UINT WM_APP_SETSCANSCRIPT = WM_APP + 283;       // window message to the active scan view
inline constexpr UINT WM_APP_SETSCANDATASET = WM_APP + 284;      // window message to the active scan view
inline constexpr UINT WM_APP_VIEWSCANCHART = WM_APP + 285;       // thread: workspace, chart node
inline constexpr UINT WM_APP_OHLCVSPOST2CHART = WM_APP + 286;    // to the last activated chart view
inline constexpr UINT WM_APP_QELPEERTARGET = 0x9FFF;             // hub traffic for the UI thread

// The ten window kinds ("templates"), numbered as the program numbers them.
enum class VantroTemplate : int {
    OleContainer = 1, DataSetList = 2, PriceChart = 3, PFigureChart = 4, WebPage = 5,
    Script = 6, FolioTrans = 7, FolioDivns = 8, Scan = 9, ScanChart = 10
};

// Thread messages that open a window, and the kind each one opens.
struct VantroViewMessage {
    UINT message;
    VantroTemplate kind;
    const char* handler;   // module name used in reports
};
inline constexpr std::array<VantroViewMessage, 9> kVantroViewMessages{{
    {WM_APP_VIEWOHLCVCHART, VantroTemplate::PriceChart, "CVantrodeskApp::OnViewOHLCvChart"},
    {WM_APP_VIEWPFIGURECHART, VantroTemplate::PFigureChart, "CVantrodeskApp::OnViewPFigureChart"},
    {WM_APP_VIEWDATASET, VantroTemplate::DataSetList, "CVantrodeskApp::OnViewDataSet"},
    {WM_APP_VIEWHTML, VantroTemplate::WebPage, "CVantrodeskApp::OnHtmlView"},
    {WM_APP_VIEWFOLIOTRANS, VantroTemplate::FolioTrans, "CVantrodeskApp::OnViewFolioTrans"},
    {WM_APP_VIEWFOLIODIVNS, VantroTemplate::FolioDivns, "CVantrodeskApp::OnViewFolioDivns"},
    {WM_APP_VIEWSCRIPT, VantroTemplate::Script, "CVantrodeskApp::OnViewScript"},
    {WM_APP_VIEWEASCAN, VantroTemplate::Scan, "CVantrodeskApp::OnViewEAScan"},
    {WM_APP_VIEWSCANCHART, VantroTemplate::ScanChart, "CVantrodeskApp::OnViewScanChart"},
}};

// ---- commands ----------------------------------------------------------------
enum VantroCommand : int {
    // workspace file commands (application)
    ID_FILE_CLOSE_WORKSPACE = 32771,
    ID_FILE_SAVE_WORKSPACE = 32773,
    ID_FILE_SAVE_WORKSPACE_AS = 32774,
    ID_FILE_NEW_WORKSPACE = 32775,
    ID_FILE_OPEN_WORKSPACE = 32777,
    ID_FILE_SAVEALL = 32871,
    ID_FILE_MRU_FIRST = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_VIEW_CONSOLE = 33237,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_DIRECT = 57608,
    ID_FILE_PRINT_PREVIEW = 57609,

    // edit and window commands answered by views
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_SELECT_ALL = 57642,
    ID_WINDOW_NEW = 57648,
    ID_OLE_INSERT_NEW = 57856,
    ID_CANCEL_EDIT_CNTR = 32768,

    // frame commands
    ID_WINDOW_MANAGER = 131,
    ID_VIEW_OUTPUTWND = 149,
    ID_VIEW_PROPERTIESWND = 150,
    ID_VIEW_WORKSPACEWND = 220,
    ID_VIEW_PROPERTIES_BAR = 32772,
    ID_VIEW_WORKSPACE_BAR = 32925,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_EXTERNAL_URL_SPAWN = 33141,
    ID_TRADING_SPAWN_URL = 33142,
    ID_NEWSFEED1_SPAWN_URL = 33154,
    ID_NEWSFEED2_SPAWN_URL = 33155,
    ID_NEWSFEED3_SPAWN_URL = 33156,
    ID_CLOSE_ALL = 33137,
    ID_CLOSE_ALL_BUT_THIS = 33138,
    ID_CLOSE_ALL_URLS = 33139,
    ID_CLOSE_ALL_BUT_THIS_URL = 33140,
    ID_CLOSE_ALL_PORTFOLIO = 33177,
    ID_CLOSE_ALL_SCRIPTS = 33252,
    ID_CLOSE_ALL_SCANS = 33241,

    // web page view
    ID_HTML_EXTERNALISE_THIS = 33144,
    ID_HTML_EXTERNALISE_ORIGINAL = 33153,

    // attachment commands (New / Attach per kind)
    ID_FILE_NEW_ZQStore = 33266,
    ID_FILE_OPEN_ZQStore = 33267,
    ID_FILE_NEW_ZAZEZOZ = 32799,
    ID_FILE_OPEN_ZAZEZOZ = 32798,
    ID_FILE_NEW_DEDUVIV = 32841,
    ID_FILE_OPEN_DEDUVIV = 32843,
    ID_FILE_NEW_WDSTORE = 32863,
    ID_FILE_OPEN_WDSTORE = 32862,
    ID_FILE_NEW_PORTFOLIO = 32917,
    ID_FILE_OPEN_PORTFOLIO = 32919,
    ID_FILE_NEW_WSMODEL = 33181,
    ID_FILE_OPEN_WSMODEL = 33182,
    ID_FILE_NEW_WSADVISOR = 33195,
    ID_FILE_OPEN_WSADVISOR = 33196,

    // ribbon context categories (WM_APP_RIBBONCONTEXT wParam)
    ID_CONTEXT_CHART_OHLCv = 32887,
    ID_CONTEXT_CHART_PFigure = 32914,
    ID_CONTEXT_VIEW_Portfolio = 32932,
    ID_CONTEXT_VIEW_Script = 33254,     // script views: no category of their own
    ID_CONTEXT_VIEW_ScriptScan = 33269,

    // application looks
    ID_VIEW_APPLOOK_WIN_2000 = 205,
    ID_VIEW_APPLOOK_OFF_XP = 206,
    ID_VIEW_APPLOOK_WIN_XP = 207,
    ID_VIEW_APPLOOK_OFF_2003 = 208,
    ID_VIEW_APPLOOK_VS_2005 = 209,
    ID_VIEW_APPLOOK_VS_2008 = 210,
    ID_VIEW_APPLOOK_OFF_2007_BLUE = 215,
    ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
    ID_VIEW_APPLOOK_OFF_2007_SILVER = 217,
    ID_VIEW_APPLOOK_OFF_2007_AQUA = 218,
    ID_VIEW_APPLOOK_WINDOWS_7 = 219,
};

inline constexpr int kVantroMruEntries = 4;
inline constexpr int kVantroDefaultLook = ID_VIEW_APPLOOK_VS_2008;

// Registration id under which every user-interface target joins the hub "MFC".
inline constexpr int kVantroTargetRegId = 65409;
