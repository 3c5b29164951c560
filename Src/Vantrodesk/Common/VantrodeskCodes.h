/*
 * Gives each window message, thread message, command and ribbon category one compile-time number,
 * and pairs those numbers with names that code and checks can read at run time. Messages are plain
 * constants, and the ones that open a window also sit in a lookup table that gives the window
 * kind. Commands are kept as X-macro lists, one per context, and each list is expanded twice:
 * first into enumerators or constants, then into a table of name and number rows. The frame and
 * common pane enums have to come before the namespaces, because several of these alias their
 * members. The two chart contexts draw in a shared base set through a using directive, so a chart
 * view answers the numbers of two lists.
 */
#pragma once
// The program's one table of numbers: window and thread messages, command ids,
// ribbon categories and panes, application looks. Every part of the program
// (Shell, Explorer, the panes and views that follow) takes its numbers from here.
//
// Header only, no state; safe from any thread. The data-tree trigger messages
// (WM_APP + 161..163) live with the store manager in VantroMgr.h.
#include "DovrauiMessage.h"

#include <array>
#include <cstdint>

// ---- window, broadcast and thread messages ---------------------------------
inline constexpr UINT WM_APP_BOLDACTIVEITEM = WM_APP + 164;      // broadcast: wParam manager, lParam position
// WM_APP + 165 (a chart control -> its view) is the chart library's WMChart_PropsChanged.
inline constexpr UINT WM_APP_REFRESHWORKSPACE = WM_APP + 257;    // posted to the main window
// A sent message is handled before the sender goes on, unlike the posted refresh message above, so
// code after the send may rely on the main window having dealt with it. WM_APP + 259 to 262 are
// not defined in this table.
inline constexpr UINT WM_APP_CLOSEWORKSPACE = WM_APP + 258;      // sent to the main window
// First of the messages that open a window. These messages are not contiguous: drop, save, ribbon
// and script messages lie between them, so a test such as "from 263 to 285" would catch unrelated
// ones. Look the number up in kVantroViewMessages instead.
inline constexpr UINT WM_APP_VIEWOHLCVCHART = WM_APP + 263;      // thread: manager, chart node
// There is one drop message per pane kind, and this is the first of seven: 264, 266, 267, 272,
// 274, 277 and 281. The spacing is uneven, so the pane kind cannot be worked out from the number
// by subtraction.
inline constexpr UINT WM_APP_DROPSTORE_ZAZEZOZ = WM_APP + 264;   // personal data store pane
// Opens a VantroTemplate::DataSetList window through its row in kVantroViewMessages.
// WM_APP_SETSCANDATASET also concerns a data set, but it goes to a scan view that is already open
// and has no row there.
inline constexpr UINT WM_APP_VIEWDATASET = WM_APP + 265;         // thread: manager, data set
inline constexpr UINT WM_APP_DROPSTORE_DEDUVIV = WM_APP + 266;   // SQL store pane
inline constexpr UINT WM_APP_DROPSTORE_WDSTORE = WM_APP + 267;   // web store pane
inline constexpr UINT WM_APP_SAVESTORES = WM_APP + 268;          // broadcast
// The category id is a VantroRibbonContextId value such as 32887, not a VantroTemplate kind. The
// two sets do not match one to one: there are five categories and ten window kinds, so a sender
// has to choose the category explicitly.
inline constexpr UINT WM_APP_RIBBONCONTEXT = WM_APP + 269;       // posted: category id, view count
// Same parameters as WM_APP_VIEWOHLCVCHART, so the message number alone tells which kind of chart
// window is meant. Sending the wrong one of the pair compiles without complaint and hands the node
// to the other handler.
inline constexpr UINT WM_APP_VIEWPFIGURECHART = WM_APP + 270;    // thread: manager, chart node
// The first parameter is a pointer, so the string must still exist when the handler runs, and for
// a queued message that is after the poster has gone on. The address of a local QString would be
// dangling by then.
inline constexpr UINT WM_APP_VIEWHTML = WM_APP + 271;            // thread: QString* address, external flag
inline constexpr UINT WM_APP_DROPSTORE_WSFOLIO = WM_APP + 272;   // portfolio pane
// Shares its parameter pair with WM_APP_VIEWFOLIODIVNS. The number is what separates the trades
// window (kind 7) from the dividends window (kind 8).
inline constexpr UINT WM_APP_VIEWFOLIOTRANS = WM_APP + 273;      // thread: manager, item
inline constexpr UINT WM_APP_DROPSTORE_WSMODEL = WM_APP + 274;   // modelling pane
// WM_APP + 275 is left out of the sequence here. A number missing from this table is not proof
// that it is free, since WM_APP + 165 belongs to the chart library and 161 to 163 to the store
// manager.
inline constexpr UINT WM_APP_VIEWFOLIODIVNS = WM_APP + 276;      // thread: manager, item
inline constexpr UINT WM_APP_DROPSTORE_WSADVISOR = WM_APP + 277; // advisor-map pane
// Goes to chart views that are already open, so unlike the WM_APP_VIEW messages around it this one
// has no row in kVantroViewMessages and creates no window through that table. The same holds for
// the global variant below.
inline constexpr UINT WM_APP_EALOCALSCRIPT = WM_APP + 278;       // to the active chart views
inline constexpr UINT WM_APP_EAGLOBALSCRIPT = WM_APP + 279;      // to the active chart views
// The first parameter is an advisor map here, where the chart, data set and portfolio messages
// carry a manager. The parameters arrive untyped, so sender and handler must agree on the type for
// each message number.
inline constexpr UINT WM_APP_VIEWSCRIPT = WM_APP + 280;          // thread: advisor map, script
inline constexpr UINT WM_APP_DROPSTORE_ZQSTORE = WM_APP + 281;   // product data-store pane
// The first parameter is the workspace, not a manager as in the price chart message.
// WM_APP_VIEWSCANCHART follows the same pattern.
inline constexpr UINT WM_APP_VIEWEASCAN = WM_APP + 283;          // thread: workspace, scan node
// A window message with a number between two thread messages, 283 and 285. It needs an open scan
// view as its target and has no entry in kVantroViewMessages, so code that looks up that table
// will not find it.
inline constexpr UINT WM_APP_SETSCANDATASET = WM_APP + 284;      // window message to the active scan view
// Opens kind ScanChart (10), which is separate from PriceChart (3) although both messages carry a
// chart node. The sender picks the window kind by choosing between this message and
// WM_APP_VIEWOHLCVCHART.
inline constexpr UINT WM_APP_VIEWSCANCHART = WM_APP + 285;       // thread: workspace, chart node
// The target is the chart view activated last, which need not be the view that has the focus now.
// WM_APP + 287, just below, is the highest number in this table, so 288 is the first one above it.
inline constexpr UINT WM_APP_OHLCVSPOST2CHART = WM_APP + 286;    // to the last activated chart view
// Posted to a live window only (never stored or scripted), so it took the next free number
// when it stopped sharing the scan window's opening message.
inline constexpr UINT WM_APP_SETSCANSCRIPT = WM_APP + 287;       // window message to the active scan view
// Hub traffic for the user-interface thread arrives as the hub's QELP_MSG_UITHREAD.

// The ten window kinds ("templates"), numbered as the program numbers them.
enum class VantroTemplate : int {
    // The values are written out and start at 1, so 0 names no kind and a zero-initialised
    // VantroTemplate can be told apart from a real one. OleContainer is the one kind without a row
    // in kVantroViewMessages: nine messages serve ten kinds.
    OleContainer = 1, DataSetList = 2, PriceChart = 3, PFigureChart = 4, WebPage = 5,
    Script = 6, FolioTrans = 7, FolioDivns = 8, Scan = 9, ScanChart = 10
};

// Thread messages that open a window, and the kind each one opens.
struct VantroViewMessage {
    // The key of a row. It has to be unique in the table, since a search by message stops at a
    // single kind. The rows are not sorted by this number (263, 270, 265 and so on), which rules
    // out a binary search.
    UINT message;
    // The kind is stored in the row because it cannot be derived from the row's position. For
    // instance the third row, index 2, holds DataSetList, whose value is 2, while the first row,
    // index 0, holds PriceChart, whose value is 3.
    VantroTemplate kind;
    // Text only, with nothing tying it to the function it names. Renaming a handler leaves this
    // string compiling with the old name, so the two have to be changed together for reports to
    // stay accurate.
    const char* handler;   // module name used in reports
};
// The size is stated, so a tenth row does not compile until the 9 is raised. Raising it without
// adding a row does compile, and leaves a last entry with message 0, kind 0 and a null handler
// name, which a loop printing handler names would trip over. The outer braces belong to std::array
// and the inner ones to the built-in array it wraps.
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

// ---- command ids, one table per context --------------------------------------
// A context is one place a command is routed to: the frame, a kind of view, a
// pane. Inside a context a number means one thing; across contexts numbers
// repeat (the frame offers a command to the active views first, so no view
// context takes a frame number). Each context is one list X(name, number) that
// makes both its enumerators and its table kIds, so the table a test checks is
// the same text the code compiles. Ids the chart library owns (its menus) live
// in VantroplotCodes.h. A pair NameFirst / NameLast bounds a range of ids.
struct VantroIdName {
    // Points at a string literal made by the # operator, so it lives as long as the program and
    // must not be freed. The text is the bare name without its namespace: "Release" occurs in
    // several tables, so a report needs to name the context as well.
    const char* name;
    // Unique at most within one context. 33359, for example, is Remove in the ZQStoreCmd and
    // PStoreCmd tables and MiscRemove in the DEDuvivCmd table, so searching all tables for a
    // number can give several answers.
    int id;
};
// Turns X(ID_WSPANE_SAVE, 32808) into "ID_WSPANE_SAVE = 32808,". The trailing comma is legal at
// the end of an enum and also lets more enumerators be written straight after the list, as
// WSChartsCommand does. A name that another header has already defined as a macro would be
// replaced by its value here and would not compile.
#define VANTRO_ID_ENUMERATOR(name, number) name = number,
// Makes each entry a separate int constant, for lists expanded inside a namespace where short
// names such as Save or Remove can repeat between contexts. An entry may use an earlier one as its
// number: X(PeriodYearly, PeriodFirst) works because PeriodFirst is already declared by then, so
// swapping those two lines breaks the build.
#define VANTRO_ID_CONSTANT(name, number) inline constexpr int name = number;
#define VANTRO_ID_ROW(name, number) VantroIdName{#name, int(name)},

// The frame's and the application's commands (the File menu, Home, WS Attachments,
// Style and Help categories, the tab menus).
#define VANTRO_FRAME_IDS(X)                                                              \
    /* workspace file commands (application) */                                          \
    X(ID_FILE_CLOSE_WORKSPACE, 32771)                                                     \
    X(ID_FILE_SAVE_WORKSPACE, 32773)                                                      \
    X(ID_FILE_SAVE_WORKSPACE_AS, 32774)                                                   \
    X(ID_FILE_NEW_WORKSPACE, 32775)                                                       \
    X(ID_FILE_OPEN_WORKSPACE, 32777)                                                      \
    X(ID_FILE_SAVEALL, 32871)                                                             \
    X(ID_FILE_MRU_FIRST, 57616)                                                           \
    X(ID_FILE_MRU_LAST, 57631)                                                            \
    X(ID_APP_ABOUT, 57664)                                                                \
    X(ID_APP_EXIT, 57665)                                                                 \
    X(ID_VIEW_CONSOLE, 33237)                                                             \
    X(ID_FILE_PRINT_SETUP, 57606)                                                         \
    X(ID_FILE_PRINT, 57607)                                                               \
    X(ID_FILE_PRINT_DIRECT, 57608)                                                        \
    X(ID_FILE_PRINT_PREVIEW, 57609)                                                       \
    /* edit and window commands answered by views */                                     \
    X(ID_EDIT_CLEAR, 57632)                                                               \
    X(ID_EDIT_COPY, 57634)                                                                \
    X(ID_EDIT_CUT, 57635)                                                                 \
    X(ID_EDIT_PASTE, 57637)                                                               \
    X(ID_EDIT_SELECT_ALL, 57642)                                                          \
    X(ID_WINDOW_NEW, 57648)                                                               \
    X(ID_OLE_INSERT_NEW, 57856)                                                           \
    X(ID_CANCEL_EDIT_CNTR, 32768)                                                         \
    /* frame commands */                                                                 \
    X(ID_WINDOW_MANAGER, 131)                                                             \
    X(ID_VIEW_OUTPUTWND, 149)                                                             \
    X(ID_VIEW_PROPERTIESWND, 150)                                                         \
    X(ID_VIEW_WORKSPACEWND, 220)                                                          \
    X(ID_VIEW_PROPERTIES_BAR, 32772)                                                      \
    X(ID_VIEW_WORKSPACE_BAR, 32925)                                                       \
    X(ID_VIEW_STATUS_BAR, 59393)                                                          \
    X(ID_VIEW_EXTERNAL_URL_SPAWN, 33141)                                                  \
    X(ID_TRADING_SPAWN_URL, 33142)                                                        \
    X(ID_NEWSFEED1_SPAWN_URL, 33154)                                                      \
    X(ID_NEWSFEED2_SPAWN_URL, 33155)                                                      \
    X(ID_NEWSFEED3_SPAWN_URL, 33156)                                                      \
    X(ID_CLOSE_ALL, 33137)                                                                \
    X(ID_CLOSE_ALL_BUT_THIS, 33138)                                                       \
    X(ID_CLOSE_ALL_URLS, 33139)                                                           \
    X(ID_CLOSE_ALL_BUT_THIS_URL, 33140)                                                   \
    X(ID_CLOSE_ALL_PORTFOLIO, 33177)                                                      \
    X(ID_CLOSE_ALL_SCRIPTS, 33252)                                                        \
    X(ID_CLOSE_ALL_SCANS, 33241)                                                          \
    /* web page view */                                                                  \
    X(ID_HTML_EXTERNALISE_THIS, 33144)                                                    \
    X(ID_HTML_EXTERNALISE_ORIGINAL, 33153)                                                \
    /* attachment commands (New / Attach per kind) */                                    \
    X(ID_FILE_NEW_ZQStore, 33266)                                                         \
    X(ID_FILE_OPEN_ZQStore, 33267)                                                        \
    X(ID_FILE_NEW_ZAZEZOZ, 32799)                                                         \
    X(ID_FILE_OPEN_ZAZEZOZ, 32798)                                                        \
    X(ID_FILE_NEW_DEDUVIV, 32841)                                                         \
    X(ID_FILE_OPEN_DEDUVIV, 32843)                                                        \
    X(ID_FILE_NEW_WDSTORE, 32863)                                                         \
    X(ID_FILE_OPEN_WDSTORE, 32862)                                                        \
    X(ID_FILE_NEW_PORTFOLIO, 32917)                                                       \
    X(ID_FILE_OPEN_PORTFOLIO, 32919)                                                      \
    X(ID_FILE_NEW_WSMODEL, 33181)                                                         \
    X(ID_FILE_OPEN_WSMODEL, 33182)                                                        \
    X(ID_FILE_NEW_WSADVISOR, 33195)                                                       \
    X(ID_FILE_OPEN_WSADVISOR, 33196)                                                      \
    /* the ribbon's Release buttons (a pane kind's own release, see WSPaneKind) */       \
    X(ID_FILE_DROP_ZQSTORE, 33268)                                                        \
    X(ID_PORTFOLIO_RELEASE, 40350)                                                        \
    X(ID_FILE_DROP_WSMODEL, 33183)                                                        \
    X(ID_EADVISORS_RELEASE, 33197)                                                        \
    /* application looks */                                                              \
    X(ID_VIEW_APPLOOK_WIN_2000, 205)                                                      \
    X(ID_VIEW_APPLOOK_OFF_XP, 206)                                                        \
    X(ID_VIEW_APPLOOK_WIN_XP, 207)                                                        \
    X(ID_VIEW_APPLOOK_OFF_2003, 208)                                                      \
    X(ID_VIEW_APPLOOK_VS_2005, 209)                                                       \
    X(ID_VIEW_APPLOOK_VS_2008, 210)                                                       \
    X(ID_VIEW_APPLOOK_OFF_2007_BLUE, 215)                                                 \
    X(ID_VIEW_APPLOOK_OFF_2007_BLACK, 216)                                                \
    X(ID_VIEW_APPLOOK_OFF_2007_SILVER, 217)                                               \
    X(ID_VIEW_APPLOOK_OFF_2007_AQUA, 218)                                                 \
    X(ID_VIEW_APPLOOK_WINDOWS_7, 219)
// An unscoped enum, so its names are visible program-wide and convert to int without a cast; the
// pane namespaces use this for aliases such as Cut = ID_EDIT_CUT. The other unscoped enums here
// share the same scope, so their names must differ from these. The application looks leave a hole:
// they run 205 to 210 and 215 to 219, and a plain range test from 205 to 219 would also accept 211
// to 214.
enum VantroCommand : int { VANTRO_FRAME_IDS(VANTRO_ID_ENUMERATOR) };
// Includes the bounds ID_FILE_MRU_FIRST and ID_FILE_MRU_LAST as two ordinary rows. The fourteen
// ids between them have no row, so a check for clashes must treat 57616 to 57631 as a span instead
// of comparing single numbers.
inline constexpr VantroIdName kVantroFrameIds[] = {VANTRO_FRAME_IDS(VANTRO_ID_ROW)};

// Ribbon context categories (WM_APP_RIBBONCONTEXT wParam).
#define VANTRO_RIBBON_CONTEXT_IDS(X)                                                     \
    X(ID_CONTEXT_CHART_OHLCv, 32887)                                                      \
    X(ID_CONTEXT_CHART_PFigure, 32914)                                                    \
    X(ID_CONTEXT_VIEW_Portfolio, 32932)                                                   \
    X(ID_CONTEXT_VIEW_Script, 33254) /* script views: no category of their own */         \
    X(ID_CONTEXT_VIEW_ScriptScan, 33269)
// These numbers travel as a message parameter and name a ribbon category, so they are not routed
// as commands. They have their own enum and table, which means that looking one up in
// kVantroFrameIds finds nothing.
enum VantroRibbonContextId : int { VANTRO_RIBBON_CONTEXT_IDS(VANTRO_ID_ENUMERATOR) };
// Holds five rows, one of them for script views, which have no category of their own. Code that
// maps an id from this table to a ribbon category has to cope with finding none for 33254.
inline constexpr VantroIdName kVantroRibbonContextIds[] = {VANTRO_RIBBON_CONTEXT_IDS(VANTRO_ID_ROW)};

// Both chart views (price and point-and-figure): period units, properties, copy
// image, refresh, the mode toggles, the reference links, the drawing-tool and
// curve buttons and the tool panels' group buttons.
#define VANTRO_CHARTBASE_IDS(X)                                                          \
    X(PeriodFirst, 32822)                                                                 \
    X(PeriodYearly, PeriodFirst)                                                          \
    X(PeriodQuarterly, 32823)                                                             \
    X(PeriodMonthly, 32824)                                                               \
    X(PeriodWeekly, 32825)                                                                \
    X(PeriodDaily, 32826)                                                                 \
    X(PeriodLast, PeriodDaily)                                                            \
    X(Properties, 32815) /* the view's property list; the explorer posts it too */        \
    X(CopyImage, 32870)                                                                   \
    X(Refresh, 40423)                                                                     \
    X(Inspect, 32852)                                                                     \
    X(Replay, 33192)                                                                      \
    X(EAdvisorLimits, 33256)                                                              \
    X(CurveLimits, 33265)                                                                 \
    X(ToolLimits, 33233)                                                                  \
    X(UrlHome, 33133)                                                                     \
    X(UrlWiki, 33134)                                                                     \
    X(UrlBlog1, 33135)                                                                    \
    X(UrlBlog2, 33149)                                                                    \
    X(UrlStat1, 33146)                                                                    \
    X(UrlStat2, 33148)                                                                    \
    X(ToolLine, 33201)                                                                    \
    X(ToolWedge, 33202)                                                                   \
    X(ToolFlag, 33203)                                                                    \
    X(ToolChannel, 33204)                                                                 \
    X(ToolRetracement, 33223)                                                             \
    X(ToolHorizontal, 33221)                                                              \
    X(ToolFans, 33222)                                                                    \
    X(ToolSRBar, 33111)                                                                   \
    X(ToolPBar, 33145)                                                                    \
    X(ToolCircle, 33150)                                                                  \
    X(ToolEllipse, 33151)                                                                 \
    X(ToolBlock, 33152)                                                                   \
    X(ToolTag, 33228)                                                                     \
    X(CurveLinear, 33257)                                                                 \
    X(CurvePolynomial, 33258)                                                             \
    X(CurveLPPLBubble, 33259)                                                             \
    X(CurveExponential, 33260)                                                            \
    X(CurveLPPLAntiBubble, 33261)                                                         \
    /* group buttons of the tool panels: menu buttons, enabled only */                   \
    X(ToolGroupLines, 33200)                                                              \
    X(ToolGroupFibonacci, 33220)                                                          \
    X(ToolGroupShapes, 33226)                                                             \
    X(ToolGroupBars, 33210)                                                               \
    X(ToolGroupCurves, 33227)                                                             \
    X(ToolGroupLimits, 33238)
namespace ChartBaseCmd {
// The period ids are consecutive, so id - PeriodFirst gives an index from 0 to 4: weekly is 32825
// - 32822 = 3. PeriodFirst and PeriodYearly are the same number, as are PeriodLast and
// PeriodDaily. A switch that lists both names of a pair will not compile, and a uniqueness check
// over kIds has to allow for these two pairs.
VANTRO_CHARTBASE_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_CHARTBASE_IDS(VANTRO_ID_ROW)};
} // namespace ChartBaseCmd

// The price view's own commands ("OHLCvs Charts"); the view answers the base's too.
#define VANTRO_CHART_IDS(X)                                                              \
    X(ZoomFirst, 32830)                                                                   \
    X(ID_ZOOM_3MONTHS, 32831)                                                             \
    X(ID_ZOOM_6MONTHS, 32832)                                                             \
    X(ID_ZOOM_1YEAR, 32833)                                                               \
    X(ID_ZOOM_2YEARS, 32834)                                                              \
    X(ID_ZOOM_5YEARS, 32835)                                                              \
    X(ID_ZOOM_10YEARS, 32836)                                                             \
    X(ID_ZOOM_WHOLEPERIOD, 32837)                                                         \
    X(ZoomLast, 32838)                                                                    \
    X(ID_ZOOM_AUTO, 32874)                                                                \
    X(BarSize, 32902)                                                                     \
    X(BarGap, 32903)                                                                      \
    X(AddChart, 32900) /* "Add 2 Stack", the menu button */                               \
    X(ChartAddFirst, 32940)                                                               \
    /* one "Add 2 Stack" entry per chart kind (ChartFactory's table) */                   \
    X(ChartAddAroon, 32940)                                                               \
    X(ChartAddATR, 32941)                                                                 \
    X(ChartAddADX, 32942)                                                                 \
    X(ChartAddCCI, 32943)                                                                 \
    X(ChartAddChaikin, 32944)                                                             \
    X(ChartAddCMF, 32945)                                                                 \
    X(ChartAddCoppock, 32946)                                                             \
    X(ChartAddEFI, 32947)                                                                 \
    X(ChartAddDPO, 32948)                                                                 \
    X(ChartAddKST, 32949)                                                                 \
    X(ChartAddOBV, 32950)                                                                 \
    X(ChartAddROC, 32951)                                                                 \
    X(ChartAddSTDEV, 32952)                                                               \
    X(ChartAddRSI, 32953)                                                                 \
    X(ChartAddTRIX, 32954)                                                                \
    X(ChartAddTSI, 32955)                                                                 \
    X(ChartAddVolume, 32956)                                                              \
    X(ChartAddVORTEX, 32957)                                                              \
    X(ChartAddWmR, 32958)                                                                 \
    X(ChartAddSTO, 32959)                                                                 \
    X(ChartAddMACD, 32960)                                                                \
    X(ChartAddShades, 32961)                                                              \
    X(ChartAddStochRSI, 32962)                                                            \
    X(ChartAddPBars, 32963)                                                               \
    X(ChartAddMarkups, 32964)                                                             \
    X(ChartAddMFI, 32965)                                                                 \
    X(ChartAddPMO, 32966)                                                                 \
    X(ChartAddPVO, 32967)                                                                 \
    X(ChartAddShorts, 32968)                                                              \
    X(ChartAddMSA, 32969)                                                                 \
    X(ChartAddRatio, 32970)                                                               \
    X(ChartAddSLOPE, 32971)                                                               \
    X(ChartAddEhlerFT, 32972)                                                             \
    X(ChartAddPPO, 32973)                                                                 \
    X(ChartAddLast, 32990)                                                                \
    X(StackTypeFirst, 33000)                                                              \
    X(StackNoScroll, 33001)                                                               \
    X(StackFixed, 33002)                                                                  \
    X(StackDynamic, 33003)                                                                \
    X(StackTypeLast, 33005)                                                               \
    X(StackItems, 33006) /* "EoD Stack Items", the menu button */                         \
    X(StackItemFirst, 33007)                                                              \
    X(StackItemLast, 33105)
namespace ChartCmd {
// The range bounds behave differently. ChartAddFirst is itself a real entry (32940, Aroon), while
// ZoomFirst and ZoomLast (32830 and 32838) lie just outside the named zooms 32831 to 32837.
// ChartAddLast is 32990 although the last named kind is 32973, so 17 ids at the end pass a range
// test without having a kind. The stack items span 33007 to 33105, which makes 99 slots, and a
// slot's index is id - 33007.
VANTRO_CHART_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_CHART_IDS(VANTRO_ID_ROW)};
using namespace ChartBaseCmd;
} // namespace ChartCmd

// The point-and-figure view's own commands ("Point Figure Charts"); the view
// answers the base's too.
#define VANTRO_PFIGURE_IDS(X)                                                            \
    X(Traditional, 32900)                                                                 \
    X(Percent, 32920)                                                                     \
    X(Manual, 32922)                                                                      \
    X(Reversals, 32916)                                                                   \
    X(BoxSize, 32923)                                                                     \
    X(PercentSize, 32924)
namespace PFigureCmd {
// Some numbers also occur in ChartCmd with another meaning: 32900 is Traditional here and AddChart
// there. That works only while the command reaches the view it was meant for. The using directive
// below makes the base ids reachable, so PFigureCmd::Refresh is 40423, but PFigureCmd::kIds still
// names this namespace's own six rows, because a direct declaration hides one found through the
// directive.
VANTRO_PFIGURE_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_PFIGURE_IDS(VANTRO_ID_ROW)};
using namespace ChartBaseCmd;
} // namespace PFigureCmd

// Commands every attachment pane has (a pane binding the same id itself takes over).
#define VANTRO_PANE_IDS(X)                                                               \
    X(ID_WSPANE_SAVE, 32808)                                                              \
    X(ID_WSPANE_DEFRAGMENT, 32876)                                                        \
    X(ID_WSPANE_ASSERTVALID, 32880)                                                       \
    X(ID_WSPANE_NEWFOLDER, 32779)                                                         \
    X(ID_WSPANE_REMOVEFOLDER, 40380)                                                      \
    X(ID_WSPANE_RENAME, 33360)                                                            \
    X(ID_WSPANE_PROPERTIES, 32788) /* folder properties; also a click on a folder */      \
    X(ID_WSPANE_SORTING, 144)      /* toolbar drop-down carrying the sort menu */         \
    X(ID_WSPANE_SORT_GROUPBYTYPE, 145) /* the default sort choice */                      \
    X(ID_WSPANE_SORT_ALPHA, 146)                                                          \
    X(ID_WSPANE_SORT_TYPE, 147)                                                           \
    X(ID_WSPANE_SORT_ACCESS, 148)
// The four sort choices are consecutive, 145 to 148, and the explorer relies on this when it takes
// the first and last as a range. The drop-down that carries the menu, 144, sits just below and is
// not a choice. ID_WSPANE_REMOVEFOLDER (40380) and ID_WSPANE_RENAME (33360) lie well away from the
// rest, so the whole set cannot be tested as one range.
enum WSPaneCommand : int { VANTRO_PANE_IDS(VANTRO_ID_ENUMERATOR) };
// To see everything a pane answers, read this table together with the pane's own kIds. The pane
// tables avoid these numbers, with the explorer as the exception: its ID_WSCHARTS_PROPS_FOLDER is
// 32788, the same as ID_WSPANE_PROPERTIES.
inline constexpr VantroIdName kVantroPaneIds[] = {VANTRO_PANE_IDS(VANTRO_ID_ROW)};

// The product data-store pane's own commands (its context menu, toolbar and sort
// menu); the pane answers the common pane commands too.
#define VANTRO_ZQSTORE_IDS(X)                                                            \
    X(CountryNew, 33306)                                                                  \
    X(MarketNew, 33309)                                                                   \
    X(MarkupNew, 33322)                                                                   \
    X(OHLCvsNew, 33310)                                                                   \
    X(FolderNew, 33329)                                                                   \
    X(EventSetNew, 33358)                                                                 \
    X(TimeSetNew, 33348)                                                                  \
    X(ShadeSetNew, 33353)                                                                 \
    X(Remove, 33359)                                                                      \
    X(Release, 33331)                                                                     \
    X(StoreConfig, 33302)                                                                 \
    X(Save, 33330)                                                                        \
    X(Defragment, 33303)                                                                  \
    X(AssertValid, 33304)                                                                 \
    X(Flush, 33326)                                                                       \
    X(FlushDataset, 33327)                                                                \
    X(RootProperties, 33305)                                                              \
    X(CountryConfig, 33328)                                                               \
    X(CountryRemove, 33308)                                                               \
    X(CountryRename, 33307)                                                               \
    X(CountryProperties, 33332)                                                           \
    X(MarketConfig, 33320)                                                                \
    X(MarketProperties, 33321)                                                            \
    X(BulkOHLCvs, 33350)                                                                  \
    X(BulkShorts, 33352)                                                                  \
    X(BulkMerge, 33159)                                                                   \
    X(SetScanItem, 33114)                                                                 \
    X(PeriodUpdate, 33339)                                                                \
    X(FolderConfig, 40426)                                                                \
    X(FolderProperties, 33334)                                                            \
    X(EditOHLCv, 33301)                                                                   \
    X(ViewOHLCvs, 33361)                                                                  \
    X(ChartOHLCvs, 40424)                                                                 \
    X(DatasetProperties, 33357)                                                           \
    X(EditShades, 33355)                                                                  \
    X(ExportShades, 33356)                                                                \
    X(ShadeProperties, 33354)                                                             \
    X(EditEvents, 33351)                                                                  \
    X(EditTimes, 33349)                                                                   \
    X(MarkupConfig, 33324)                                                                \
    X(MarkupProperties, 33325)                                                            \
    X(Import, 32806)                                                                      \
    X(Export, 32807)                                                                      \
    /* menu entries without a handler: shown, always disabled */                         \
    X(CountryImport, 33335)                                                               \
    X(CountryExport, 33336)                                                               \
    X(MarketExport, 33337)                                                                \
    X(FolderExport, 33340) /* market folders and data sets */                             \
    X(ViewShades, 32883)                                                                  \
    X(ViewEvents, 33116)                                                                  \
    X(ExportEvents, 33346)                                                                \
    X(EventProperties, 33118)                                                             \
    X(ViewTimes, 33122)                                                                   \
    X(ExportTimes, 33347)                                                                 \
    X(TimeProperties, 33124)                                                              \
    X(EditTrades, 33126)                                                                  \
    X(ViewTrades, 33127)                                                                  \
    X(ExportTrades, 33128)                                                                \
    X(TradeProperties, 33129)                                                             \
    X(MarkupExport, 33341)                                                                \
    X(MarkupImport, 33342)                                                                \
    X(MarkupFolderImport, 33343)                                                          \
    X(MarkupFolderExport, 33345)
namespace ZQStoreCmd {
// Save, Defragment and AssertValid have numbers of their own here (33330, 33303, 33304), distinct
// from the common pane's 32808, 32876 and 32880, so both sets can reach this pane. Release is
// 33331, while the ribbon's Release button for this kind sends ID_FILE_DROP_ZQSTORE, 33268.
// Binding one of those two does not bind the other.
VANTRO_ZQSTORE_IDS(VANTRO_ID_CONSTANT)
// The clipboard, rename and sort commands are the framework's and the common pane's.
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE, Rename = ID_WSPANE_RENAME;
// The short names do not follow the wording of the ids. SortGroupTypes is 145 (GROUPBYTYPE), while
// SortGroupFolders is 147, the id spelled SORT_TYPE. Matching by similar words would swap the two
// choices.
inline constexpr int Sorting = ID_WSPANE_SORTING, SortGroupTypes = ID_WSPANE_SORT_GROUPBYTYPE,
                     SortAlpha = ID_WSPANE_SORT_ALPHA, SortGroupFolders = ID_WSPANE_SORT_TYPE,
                     SortAccess = ID_WSPANE_SORT_ACCESS;
// Built from the list alone, so the aliases above (Cut, Copy, Paste, Rename and the sort names)
// have no row here. Their numbers are found in kVantroFrameIds and kVantroPaneIds. The entries
// without a handler do have rows, so a row does not mean the command does anything.
inline constexpr VantroIdName kIds[] = {VANTRO_ZQSTORE_IDS(VANTRO_ID_ROW)};
} // namespace ZQStoreCmd

// The SQL and web data-store panes' own commands (context menus 315 and 316, toolbars
// 191 and 195); both answer the common pane commands too.
#define VANTRO_DEDUVIV_IDS(X)                                                            \
    X(Release, 32844)                                                                     \
    X(Save, 32912)                                                                        \
    X(Configuration, 33107)                                                               \
    X(Login, 32909)                                                                       \
    X(Logout, 33110)                                                                      \
    X(Logoff, 32911) /* no handler */                                                     \
    X(Defragment, 32904)                                                                  \
    X(AssertValid, 32905)                                                                 \
    X(NewFolderMenu, 32778) /* no handler */                                              \
    X(NewFolder, 32780)                                                                   \
    X(NewOHLCv, 32845)                                                                    \
    X(NewEvents, 32846)                                                                   \
    X(Remove, 32847)                                                                      \
    X(RenameItem, 32848)                                                                  \
    X(Refresh, 33108) /* no handler */                                                    \
    X(Import, 32849)                                                                      \
    X(Export, 32850)                                                                      \
    X(ViewDataSet, 32851)                                                                 \
    X(Properties, 135)                                                                    \
    X(RootProperties, 33513)                                                              \
    X(DataSetProperties, 33514)                                                           \
    X(MiscRelease, 32801) /* no handler */                                                \
    X(MiscRemove, 33359)  /* no handler */                                                \
    X(MiscProperties, 32864) /* no handler */
namespace DEDuvivCmd {
// Three of the entries without a handler use numbers that are live in the personal store pane:
// 32801 is Release there, 33359 is Remove and 32864 is StoreProperties. Giving one of them a
// handler here is possible, since the contexts are separate, but the command must then be routed
// by pane and not by number alone.
VANTRO_DEDUVIV_IDS(VANTRO_ID_CONSTANT)
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE;
// A click on a folder: the common folder property list's number.
inline constexpr int FolderProperties = ID_WSPANE_PROPERTIES;
// FolderProperties is an alias of ID_WSPANE_PROPERTIES (32788) and so has no row here, whereas
// Properties (135), RootProperties and DataSetProperties do. In the explorer, 135 is the notice
// that ends a refresh, which is why these rows mean nothing without their context.
inline constexpr VantroIdName kIds[] = {VANTRO_DEDUVIV_IDS(VANTRO_ID_ROW)};
} // namespace DEDuvivCmd
#define VANTRO_WDSTORE_IDS(X)                                                            \
    X(Release, 32855)                                                                     \
    X(Save, 32933)                                                                        \
    X(Defragment, 32906)                                                                  \
    X(AssertValid, 32907)                                                                 \
    X(NewFolderMenu, 32778) /* no handler */                                              \
    X(NewFolder, 32781)                                                                   \
    X(NewOHLCv, 32853)                                                                    \
    X(NewEvents, 32854)                                                                   \
    X(Remove, 32856)                                                                      \
    X(RenameItem, 32857)                                                                  \
    X(Import, 32858)                                                                      \
    X(Export, 32859)                                                                      \
    X(ViewDataSet, 32860)                                                                 \
    X(Properties, 135)
namespace WDStoreCmd {
// NewFolder is 32781 here, 32780 in the SQL pane and 32779 among the common pane commands, so each
// can be told apart. NewFolderMenu (32778) and Properties (135) are shared with the SQL pane, and
// for those only the receiving pane decides the meaning.
VANTRO_WDSTORE_IDS(VANTRO_ID_CONSTANT)
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE;
// Has no rows for the clipboard aliases, and there is no folder property alias as in DEDuvivCmd.
// Folder properties reach this pane under the common id ID_WSPANE_PROPERTIES.
inline constexpr VantroIdName kIds[] = {VANTRO_WDSTORE_IDS(VANTRO_ID_ROW)};
} // namespace WDStoreCmd
// The personal data-store pane's own commands; the pane answers the common pane
// commands too (Save, Defragment, Assert Valid, New Folder, Rename, folder
// Properties, the sort choices).
#define VANTRO_PSTORE_IDS(X)                                                             \
    X(Release, 32801)                                                                     \
    X(StoreConfig, 33112)                                                                 \
    X(BulkEoD, 33350)                                                                     \
    X(BulkShorts, 33352)                                                                  \
    X(BulkMerge, 33159)                                                                   \
    X(OHLCvNew, 32805)                                                                    \
    X(EventSetNew, 33358)                                                                 \
    X(ShadeSetNew, 33353)                                                                 \
    X(TimeSetNew, 33348)                                                                  \
    X(TradeSetNew, 33125)                                                                 \
    X(Remove, 33359)                                                                      \
    X(Import, 32806)                                                                      \
    X(Export, 32807)                                                                      \
    X(ExportShades, 33356)                                                                \
    X(EditOHLCv, 33301)                                                                   \
    X(ViewDataSet, 33361)                                                                 \
    X(EditShades, 33355)                                                                  \
    X(EditEvents, 33351)                                                                  \
    X(EditTimes, 33349)                                                                   \
    X(EditTrades, 33126)                                                                  \
    X(StoreProperties, 32864)                                                             \
    X(DatasetProperties, 33357)                                                           \
    X(ShadeProperties, 33354)
namespace PStoreCmd {
// Many numbers are the same as in ZQStoreCmd, at times under another name: 33350 is BulkEoD here
// and BulkOHLCvs there, and 33361 is ViewDataSet here and ViewOHLCvs there. Others differ although
// the names look alike: OHLCvNew is 32805 here, and OHLCvsNew is 33310 there. Take the constant
// from the pane's own namespace and do not borrow it from the other one.
VANTRO_PSTORE_IDS(VANTRO_ID_CONSTANT)
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE;
// Save, Defragment and Rename are missing on purpose, since this pane takes them from
// kVantroPaneIds. A check that looks only at this table would report them as unknown.
inline constexpr VantroIdName kIds[] = {VANTRO_PSTORE_IDS(VANTRO_ID_ROW)};
} // namespace PStoreCmd
// The Python Experts pane's own commands (menu 325, toolbar 199); it also answers
// the common pane commands (New Folder 32779, Rename 33360, folder Properties
// 32788, the sort choices).
#define VANTRO_EXPERTS_IDS(X)                                                            \
    X(Release, 33197)                                                                     \
    X(Configure, 40400)                                                                   \
    X(Save, 33251)                                                                        \
    X(Defragment, 40401)                                                                  \
    X(AssertValid, 40402)                                                                 \
    X(MapExperts, 33242)                                                                  \
    X(RootProperties, 40403)                                                              \
    X(EditMap, 33243)                                                                     \
    X(RemoveMap, 33244)                                                                   \
    X(MapProperties, 33250)                                                               \
    X(RenameItem, 33247)                                                                  \
    X(RunLocal, 33245)                                                                    \
    X(ViewScript, 33248)                                                                  \
    X(RunGlobal, 40406)                                                                   \
    X(SetScanScript, 40413)                                                               \
    X(ScriptProperties, 33249)                                                            \
    X(RemoveScript, 33246)                                                                \
    X(Remove, 33359) /* menu entry without a handler */                                   \
    X(MiscProperties, 32864) /* menu entry without a handler */
namespace ExpertsCmd {
// Release is 33197, the same number as the ribbon's ID_EADVISORS_RELEASE, so the ribbon button and
// the pane's menu raise one and the same command. RunLocal and RunGlobal (33245 and 40406) are not
// the chart views' commands of the same names, which are 33234 and 40405 in ChartScriptCmd.
VANTRO_EXPERTS_IDS(VANTRO_ID_CONSTANT)
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE;
// RenameItem (33247) has a row here, while the common Rename (33360) that the pane also answers is
// in kVantroPaneIds. The last two rows, 33359 and 32864, are menu entries without a handler.
inline constexpr VantroIdName kIds[] = {VANTRO_EXPERTS_IDS(VANTRO_ID_ROW)};
} // namespace ExpertsCmd

// The data-set list window's commands (a view context of its own).
#define VANTRO_DATASETLIST_IDS(X)                                                        \
    X(Import, 32806)
namespace DataSetListCmd {
// Reuses 32806, which is also Import in the ZQStoreCmd, PStoreCmd and WSFolioCmd panes. The list
// window is a view and those are panes, so the place the command is routed to settles which import
// runs. No frame command has this number, so the frame cannot mistake it for its own.
VANTRO_DATASETLIST_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_DATASETLIST_IDS(VANTRO_ID_ROW)};
} // namespace DataSetListCmd

// The portfolio list windows' commands (trades and dividends lists, one view
// context): the "Filters" panel of the "Portfolio" ribbon category.
#define VANTRO_FOLIOLIST_IDS(X)                                                          \
    X(FilterBuy, 40365)                                                                   \
    X(FilterSell, 40366)                                                                  \
    X(FilterOpen, 40367)                                                                  \
    X(FilterClosed, 40368)
namespace FolioListCmd {
// The four filters are consecutive, and they fill a gap in WSFolioCmd between ViewTrans (40364)
// and TransProperties (40369). A new portfolio pane command in that gap would share a number with
// a filter that belongs to the view context.
VANTRO_FOLIOLIST_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_FOLIOLIST_IDS(VANTRO_ID_ROW)};
} // namespace FolioListCmd

// The Workspace Explorer's commands (its context menu and toolbar).
#define VANTRO_EXPLORER_IDS(X)                                                           \
    X(ID_WSCHARTS_REFRESHED, 135) /* posted to the pane at the end of a refresh */        \
    X(ID_WSCHARTS_UNUSED_136, 136)                                                        \
    X(ID_WSCHARTS_UNUSED_137, 137)                                                        \
    X(ID_WSCHARTS_UNUSED_138, 138)                                                        \
    X(ID_WSCHARTS_CONFIG, 33509)                                                          \
    X(ID_WSCHARTS_SAVE, 33510)                                                            \
    X(ID_WSCHARTS_DEFRAGMENT, 33515)                                                      \
    X(ID_WSCHARTS_ASSERTVALID, 33516)                                                     \
    X(ID_WSCHARTS_NEW_FOLDER, 33501)                                                      \
    X(ID_WSCHARTS_NEW_OHLCV, 33525)                                                       \
    X(ID_WSCHARTS_NEW_PFIGURE, 33511)                                                     \
    X(ID_WSCHARTS_NEW_EASCAN, 40371)                                                      \
    X(ID_WSCHARTS_NEW_OHLCR, 33507) /* never enabled */                                   \
    X(ID_WSCHARTS_REMOVE, 33502)                                                          \
    X(ID_WSCHARTS_REMOVE_2, 33528)                                                        \
    X(ID_WSCHARTS_RENAME, 33503)                                                          \
    X(ID_WSCHARTS_RENAME_F2, 33529)                                                       \
    X(ID_WSCHARTS_IMPORT, 33523)                                                          \
    X(ID_WSCHARTS_IMPORT_ROOT, 33524) /* never enabled */                                 \
    X(ID_WSCHARTS_EXPORT_FIRST, 33519)                                                    \
    X(ID_WSCHARTS_EXPORT_LAST, 33522)                                                     \
    X(ID_WSCHARTS_FOLDER_CONFIG, 40427)                                                   \
    X(ID_WSCHARTS_EDIT_OHLCV, 33527)                                                      \
    X(ID_WSCHARTS_EDIT_PFIGURE, 33517)                                                    \
    X(ID_WSCHARTS_EDIT_OHLCR, 33518)                                                      \
    X(ID_WSCHARTS_EDIT_EASCAN, 33239)                                                     \
    X(ID_WSCHARTS_VIEW_OHLCV, 33526)                                                      \
    X(ID_WSCHARTS_VIEW_EASCAN, 33240)                                                     \
    X(ID_WSCHARTS_VIEW_PFIGURE, 33512) /* never enabled */                                \
    X(ID_WSCHARTS_VIEW_OHLCR, 33508)   /* never enabled */                                \
    X(ID_WSCHARTS_PROPS_WORKSPACE, 33513)                                                 \
    X(ID_WSCHARTS_PROPS_FOLDER, 32788)                                                    \
    X(ID_WSCHARTS_PROPS_OHLCV, 33504)                                                     \
    X(ID_WSCHARTS_PROPS_PFIGURE, 33505)                                                   \
    X(ID_WSCHARTS_PROPS_OHLCR, 33506)                                                     \
    X(ID_WSCHARTS_PROPS_EASCAN, 33132)                                                    \
    X(ID_WSCHARTS_PROPS_CURSOR, 33514)
// Unscoped like the frame enum, with the ID_WSCHARTS_ prefix keeping its names apart in the shared
// global scope. It has to stay below WSPaneCommand and ChartBaseCmd, whose values it copies.
// Because the underlying type is int, enumerators can be given values from those other sets
// directly.
enum WSChartsCommand : int {
    // The list expands with a comma after its last entry, so the aliases can follow directly; a
    // comma added here would be a syntax error. ID_WSCHARTS_EXPORT_FIRST to
    // ID_WSCHARTS_EXPORT_LAST bound four ids, 33519 to 33522, and the two in the middle have no
    // name. Remove and Rename have two ids each, so a handler or an enabling rule has to cover
    // both numbers.
    VANTRO_EXPLORER_IDS(VANTRO_ID_ENUMERATOR)
    // The framework's and the common pane's ids the explorer answers under its own names.
    ID_WSCHARTS_SORTING = ID_WSPANE_SORTING,
    // Lower bound of the explorer's sort range, 145 to 148. In the attachment panes this same
    // number is the default sort choice, so the disabled state applies to the explorer only.
    ID_WSCHARTS_SORT_FIRST = ID_WSPANE_SORT_GROUPBYTYPE,   // no handler, always disabled
    // Upper bound, 148. It follows ID_WSPANE_SORT_ACCESS, so a sort choice added after that one in
    // the pane list stays out of the explorer's range until this line is changed.
    ID_WSCHARTS_SORT_LAST = ID_WSPANE_SORT_ACCESS,
    // Value 57632, one above ID_FILE_MRU_LAST. Besides this id the explorer has its own remove
    // commands, 33502 and 33528, and these are separate numbers.
    ID_WSCHARTS_EDIT_CLEAR = ID_EDIT_CLEAR,
    // Kept under the explorer's own name so the menu entry can be found and held disabled. Copy
    // and Paste below carry no such restriction.
    ID_WSCHARTS_CUT = ID_EDIT_CUT,   // never enabled
    ID_WSCHARTS_COPY = ID_EDIT_COPY,
    // Same number as the panes' Paste aliases, since all of them come from ID_EDIT_PASTE (57637).
    // Which tree receives the paste depends on where the command is routed.
    ID_WSCHARTS_PASTE = ID_EDIT_PASTE,
    // "Properties...": the explorer posts the chart views' own command, which the
    // frame routes to the active chart view.
    ID_WSCHARTS_PROPERTIES_FRAME = ChartBaseCmd::Properties,
};
// Covers the list but not the aliases in the enum, so ID_WSCHARTS_SORTING, the clipboard names and
// ID_WSCHARTS_PROPERTIES_FRAME have no rows here. The last of these, 32815, appears as
// "Properties" in ChartBaseCmd::kIds, as it is a chart view command that the explorer only posts.
inline constexpr VantroIdName kVantroExplorerIds[] = {VANTRO_EXPLORER_IDS(VANTRO_ID_ROW)};

// The id range for recent files holds 57631 - 57616 + 1 = 16 commands, so this may grow to 16
// without new ids. A seventeenth entry numbered from ID_FILE_MRU_FIRST would be 57632, which is
// ID_EDIT_CLEAR.
inline constexpr int kVantroMruEntries = 4;
// Holds a command id (210), not an index into a list of looks. A stored or compared look has to
// use the same numbering, and any replacement should be one of the eleven ID_VIEW_APPLOOK ids, as
// 211 to 214 name none.
inline constexpr int kVantroDefaultLook = ID_VIEW_APPLOOK_VS_2008;

// Registration id under which every user-interface target joins the hub "MFC".
inline constexpr int kVantroTargetRegId = 65409;

// ---- portfolio and trade-modelling panes --------------------------------------
// The portfolio pane's own commands (its context menu); it also answers the
// common pane commands (Remove 40380, Rename 33360, folder Properties 32788,
// New Folder 32779, the sort choices).
#define VANTRO_WSFOLIO_IDS(X)                                                            \
    X(Release, 40350)                                                                     \
    X(Configure, 40351)                                                                   \
    X(Defragment, 40352)                                                                  \
    X(AssertValid, 40353)                                                                 \
    X(Save, 40354)                                                                        \
    X(AccountProperties, 40355)                                                           \
    X(RootProperties, 40356)                                                              \
    X(NewAccount, 40357)                                                                  \
    X(AccountConfigure, 40358)                                                            \
    X(TransEdit, 40359)                                                                   \
    X(BulkTrans, 40361)                                                                   \
    X(ContractEdit, 40362)                                                                \
    X(ContractProperties, 40363)                                                          \
    X(ViewTrans, 40364)                                                                   \
    X(TransProperties, 40369)                                                             \
    X(ContractRemove, 40370)                                                              \
    X(RenameAccount, 40381)                                                               \
    X(RemoveItem, 40382)                                                                  \
    X(DivnsEdit, 40372)                                                                   \
    X(ViewDivns, 40373)                                                                   \
    X(BulkDivns, 40374)                                                                   \
    X(AddPayment, 40376)                                                                  \
    X(PaymentEdit, 40377)                                                                 \
    X(PaymentRemove, 40378)                                                               \
    X(Buy, 40407)                                                                         \
    X(Sell, 40408)                                                                        \
    X(TradeEnd, 40412) /* 40409..40412 only republish */                                  \
    X(Import, 32806)                                                                      \
    X(Export, 32807)                                                                      \
    /* menu entries without a handler: shown, always disabled */                         \
    X(Unused33162, 33162)                                                                 \
    X(Unused40360, 40360)                                                                 \
    X(Unused40375, 40375)                                                                 \
    X(Unused40379, 40379)
namespace WSFolioCmd {
// Release is 40350, equal to the ribbon's ID_PORTFOLIO_RELEASE, so the ribbon button and the pane
// menu share one command. TradeEnd (40412) closes a range that starts at Buy and covers 40407 to
// 40412; only Buy, Sell and the end have names, and the numbers from 40409 on do no more than
// republish. Code that wants a real trade must test for Buy or Sell and not for the whole range.
VANTRO_WSFOLIO_IDS(VANTRO_ID_CONSTANT)
inline constexpr int Cut = ID_EDIT_CUT, Copy = ID_EDIT_COPY, Paste = ID_EDIT_PASTE;
// Lists TradeEnd but not 40409 to 40411, so a clash check based on rows alone would miss those
// three. The disabled menu entries are listed too, which keeps their numbers visibly taken in this
// context.
inline constexpr VantroIdName kIds[] = {VANTRO_WSFOLIO_IDS(VANTRO_ID_ROW)};
} // namespace WSFolioCmd

// The trade-modelling pane's own commands (its context menu).
#define VANTRO_WSMODEL_IDS(X)                                                            \
    X(NewAccount, 40314)                                                                  \
    X(Defragment, 40315)                                                                  \
    X(AssertValid, 40316)                                                                 \
    X(RootProperties, 40317)                                                              \
    X(Configure, 40318)                                                                   \
    X(Save, 40319)                                                                        \
    X(Release, 40320)                                                                     \
    X(AccountEdit, 40321)                                                                 \
    X(AccountProperties, 40324)                                                           \
    X(TransEdit, 40325)                                                                   \
    X(ViewTrans, 40326)                                                                   \
    X(TransProperties, 40327)                                                             \
    X(TradeEdit, 40328)                                                                   \
    X(ContractRemove, 40329)                                                              \
    X(ContractProperties, 40330)                                                          \
    X(RootProperties2, 33162)                                                             \
    /* menu entries without a handler: shown, always disabled */                         \
    X(Unused40322, 40322)                                                                 \
    X(Unused40323, 40323)                                                                 \
    X(Unused40359, 40359)                                                                 \
    X(Unused40360, 40360)                                                                 \
    X(Unused40361, 40361)                                                                 \
    X(Unused32807, 32807)
namespace WSModelCmd {
// Overlaps the portfolio pane with different roles. 33162 is live here as RootProperties2 but has
// no handler in WSFolioCmd, while 40359 and 40361 have no handler here but are TransEdit and
// BulkTrans there. Release is 40320, unlike the ribbon's ID_FILE_DROP_WSMODEL (33183), so the two
// are bound separately. There are no clipboard aliases in this namespace.
VANTRO_WSMODEL_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_WSMODEL_IDS(VANTRO_ID_ROW)};
} // namespace WSModelCmd

// ---- scan window ----------------------------------------------------------------
// The scan view's commands (ribbon category "Scan" and its context menu).
#define VANTRO_SCAN_IDS(X)                                                               \
    X(Step, 33236)                                                                        \
    X(RunAuto, 40422)                                                                     \
    X(Pause, 40415)                                                                       \
    X(Rewind, 40414)                                                                      \
    X(RefDate, 40418)                                                                     \
    X(LookBack, 32918)                                                                    \
    X(PeriodFirst, 32822) /* 1 Year .. 5 Day */                                           \
    X(PeriodLast, 32826)                                                                  \
    X(ViewScanChart, 40416)                                                               \
    X(ScanProperties, 40425)
namespace ScanCmd {
// The period bounds equal those in ChartBaseCmd, so the same index rule holds: 32826 - 32822 = 4
// is the last of five choices. The three ids between the bounds have no name here. Both namespaces
// declare PeriodFirst and PeriodLast, so code that opens both with using directives must qualify
// those names or the compiler reports them as ambiguous.
VANTRO_SCAN_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_SCAN_IDS(VANTRO_ID_ROW)};
// Run Auto: the longest the window goes unserved between steps (ms).
inline constexpr int kAutoSliceMs = 50;
} // namespace ScanCmd

// The chart views' script runs (the price view answers them).
#define VANTRO_CHARTSCRIPT_IDS(X)                                                        \
    X(RunLocal, 33234)                                                                    \
    X(RunGlobal, 40405)                                                                   \
    X(CancelRun, 33235)
namespace ChartScriptCmd {
// Kept apart from ChartCmd, so neither ChartCmd::kIds nor ChartBaseCmd::kIds holds these three.
// They fall next to existing ids without touching them: 33233 is ToolLimits in the chart base and
// 33236 is Step in the scan view, which leaves 33234 and 33235 for this list.
VANTRO_CHARTSCRIPT_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_CHARTSCRIPT_IDS(VANTRO_ID_ROW)};
} // namespace ChartScriptCmd

// Script drags of the Python Experts pane (a script's map path, UTF-8, NUL-ended):
// the chart views take ".pyw" (513) and ".pya" (514), the scan view ".pyw" and ".pys" (515).
namespace ScriptDrop {
// The one format that both kinds of view accept. The script kind is part of the format name, so a
// target can decide whether to accept a drag before it reads the path. Compare the name by its
// characters: these are char pointers, and == would compare addresses.
inline constexpr const char* kPyw = "application/x-vantrodesk-script-513";
// Accepted by the chart views only. The drag source and the drop target both have to use this
// exact text, because a format name that differs by one character simply does not match and the
// drop is ignored.
inline constexpr const char* kPya = "application/x-vantrodesk-script-514";
// Accepted by the scan view only, so a drag offering just this format finds no match in a chart
// view. Since the payload is NUL-ended, the terminator takes one byte of whatever the drop
// carries.
inline constexpr const char* kPys = "application/x-vantrodesk-script-515";
// No map path is longer; a longer drop is refused unread.
inline constexpr int kMaxBytes = 4096;
} // namespace ScriptDrop

// The script editor's commands (a view context of its own): the document's
// Close, Save and Save As (the same file), answered by the active script view.
#define VANTRO_SCRIPT_IDS(X)                                                             \
    X(FileClose, 57602)                                                                   \
    X(FileSave, 57603)                                                                    \
    X(FileSaveAs, 57604)
namespace ScriptCmd {
// These are the standard MFC ids for a document's Close, Save and Save As, separate from the
// workspace commands 32771, 32773 and 32774 in the frame list. Saving a script therefore does not
// save the workspace, and the reverse holds too. The frame list has no 57602 to 57604, so with no
// active script view to answer them these commands match nothing in that list.
VANTRO_SCRIPT_IDS(VANTRO_ID_CONSTANT)
inline constexpr VantroIdName kIds[] = {VANTRO_SCRIPT_IDS(VANTRO_ID_ROW)};
} // namespace ScriptCmd
