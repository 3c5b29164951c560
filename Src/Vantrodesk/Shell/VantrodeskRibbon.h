#pragma once
// The ribbon as tables: a "File" menu and one ribbon tab per category, each
// button an (id, text, category, panel) row, shown in row order within its
// panel. The frame builds its actions from these rows and enables them through
// the update handlers. The "WS Attachments" tab has no rows: each pane kind's
// registration names its panel and its New, Attach and Release ids (WSPaneKind.h).
//
// Header only, constant data; any thread.
#include "VantrodeskCodes.h"

#include <array>

// What a row puts in its panel: a button, a menu button whose entries the active
// view names as the menu opens, or a number edit the active view fills and takes.
enum class VantroRibbonControl { Button, Menu, Edit };

struct VantroRibbonItem {
    int id;
    const char* text;
    const char* category;   // "File", "Home", "WS Attachments", "Style", "Help"
    const char* panel;      // group inside the category (null for the File menu)
    bool checkable;
    VantroRibbonControl control = VantroRibbonControl::Button;
};

inline constexpr const char* kRibbonFile = "File";
inline constexpr const char* kRibbonHome = "Home";
inline constexpr const char* kRibbonAttachments = "WS Attachments";
inline constexpr const char* kRibbonStyle = "Style";
inline constexpr const char* kRibbonHelp = "Help";

inline constexpr std::array<VantroRibbonItem, 42> kVantroRibbon{{
    {ID_FILE_NEW_WORKSPACE, "&New", kRibbonFile, nullptr, false},
    {ID_FILE_OPEN_WORKSPACE, "&Open...", kRibbonFile, nullptr, false},
    {ID_FILE_SAVE_WORKSPACE, "&Save", kRibbonFile, nullptr, false},
    {ID_FILE_SAVE_WORKSPACE_AS, "Save &As...", kRibbonFile, nullptr, false},
    {ID_FILE_SAVEALL, "Save All", kRibbonFile, nullptr, false},
    {ID_FILE_PRINT, "&Print", kRibbonFile, nullptr, false},
    {ID_FILE_PRINT_DIRECT, "&Quick Print", kRibbonFile, nullptr, false},
    {ID_FILE_PRINT_PREVIEW, "Print Pre&view", kRibbonFile, nullptr, false},
    {ID_FILE_PRINT_SETUP, "Print Set&up", kRibbonFile, nullptr, false},
    {ID_FILE_CLOSE_WORKSPACE, "&Close", kRibbonFile, nullptr, false},
    {ID_APP_EXIT, "E&xit", kRibbonFile, nullptr, false},

    {ID_EDIT_PASTE, "Paste", kRibbonHome, "Clipboard", false},
    {ID_EDIT_CUT, "Cut", kRibbonHome, "Clipboard", false},
    {ID_EDIT_COPY, "Copy", kRibbonHome, "Clipboard", false},
    {ID_EDIT_SELECT_ALL, "Select All", kRibbonHome, "Clipboard", false},
    {ID_OLE_INSERT_NEW, "Insert Object", kRibbonHome, "Insert", false},
    {ID_VIEW_STATUS_BAR, "Status Bar", kRibbonHome, "Views", true},
    {ID_VIEW_PROPERTIES_BAR, "Properties Bar", kRibbonHome, "Views", true},
    {ID_VIEW_WORKSPACE_BAR, "Workspace Bar", kRibbonHome, "Views", true},
    {ID_VIEW_EXTERNAL_URL_SPAWN, "External URL Spawn", kRibbonHome, "Views", true},
    {ID_VIEW_CONSOLE, "Toggle Console Window", kRibbonHome, "Views", true},
    {ID_VIEW_OUTPUTWND, "Output Bar", kRibbonHome, "Views", true},
    {ID_WINDOW_MANAGER, "Windows", kRibbonHome, "Window", false},
    {ID_WINDOW_NEW, "New Window", kRibbonHome, "Window", false},
    {ID_TRADING_SPAWN_URL, "Trade", kRibbonHome, "Broker", false},
    {ID_NEWSFEED1_SPAWN_URL, "News#1", kRibbonHome, "News Feeds", false},
    {ID_NEWSFEED2_SPAWN_URL, "News#2", kRibbonHome, "News Feeds", false},
    {ID_NEWSFEED3_SPAWN_URL, "News#3", kRibbonHome, "News Feeds", false},

    {ID_VIEW_APPLOOK_WIN_2000, "Windows 2000", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_XP, "Office XP", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_WIN_XP, "Windows XP", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_2003, "Office 2003", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_VS_2005, "Visual Studio 2005", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_VS_2008, "Visual Studio 2008", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, "Office 2007 (&Blue Style)", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, "Office 2007 (B&lack Style)", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, "Office 2007 (&Silver Style)", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, "Office 2007 (&Aqua Style)", kRibbonStyle, nullptr, true},
    {ID_VIEW_APPLOOK_WINDOWS_7, "Win&dows 7", kRibbonStyle, nullptr, true},

    {ID_APP_ABOUT, "&About Tickmoor...", kRibbonHelp, nullptr, false},
    {ID_HTML_EXTERNALISE_THIS, "Externalise This URL", nullptr, nullptr, false},
    {ID_HTML_EXTERNALISE_ORIGINAL, "Externalise Original URL", nullptr, nullptr, false},
}};

// The context categories that WM_APP_RIBBONCONTEXT shows and hides.
struct VantroRibbonContext {
    int id;
    const char* text;
};
inline constexpr std::array<VantroRibbonContext, 4> kVantroRibbonContexts{{
    {ID_CONTEXT_CHART_OHLCv, "OHLCvs Charts"},
    {ID_CONTEXT_CHART_PFigure, "Point Figure Charts"},
    {ID_CONTEXT_VIEW_Portfolio, "Portfolio"},
    {ID_CONTEXT_VIEW_ScriptScan, "Scan"},
}};

// The context category each window kind shows while its window is the active
// one: the frame shows it and makes it the current tab whenever such a window
// becomes active. Kinds not listed have none (the current tab stays).
struct VantroRibbonKindContext {
    VantroTemplate kind;
    int context;
};
inline constexpr std::array<VantroRibbonKindContext, 6> kVantroRibbonKindContexts{{
    {.kind = VantroTemplate::PriceChart, .context = ID_CONTEXT_CHART_OHLCv},
    {.kind = VantroTemplate::ScanChart, .context = ID_CONTEXT_CHART_OHLCv},
    {.kind = VantroTemplate::PFigureChart, .context = ID_CONTEXT_CHART_PFigure},
    {.kind = VantroTemplate::FolioTrans, .context = ID_CONTEXT_VIEW_Portfolio},
    {.kind = VantroTemplate::FolioDivns, .context = ID_CONTEXT_VIEW_Portfolio},
    {.kind = VantroTemplate::Scan, .context = ID_CONTEXT_VIEW_ScriptScan},
}};
// The context category of a window kind; 0: none.
constexpr int VantroRibbon_ContextOf(VantroTemplate kind)
{
    for (const VantroRibbonKindContext& row : kVantroRibbonKindContexts)
        if (row.kind == kind)
            return row.context;
    return 0;
}

// The price-chart category's buttons, by panel; the active price view answers
// them (and their update handlers).
inline constexpr std::array<VantroRibbonItem, 50> kVantroRibbonOHLCv{{
    {ChartCmd::PeriodYearly, "Yearly", "OHLCvs Charts", "Period", true},
    {ChartCmd::PeriodQuarterly, "Quarterly", "OHLCvs Charts", "Period", true},
    {ChartCmd::PeriodMonthly, "Monthly", "OHLCvs Charts", "Period", true},
    {ChartCmd::PeriodWeekly, "Weekly", "OHLCvs Charts", "Period", true},
    {ChartCmd::PeriodDaily, "Daily", "OHLCvs Charts", "Period", true},
    {ChartCmd::ID_ZOOM_3MONTHS, "3 Months", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_6MONTHS, "6 Months", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_1YEAR, "1 Year", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_2YEARS, "2 Years", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_5YEARS, "5 Years", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_10YEARS, "10 Years", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_WHOLEPERIOD, "Whole Period", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::ID_ZOOM_AUTO, "Auto", "OHLCvs Charts", "Zoom", true},
    {ChartCmd::StackNoScroll, "No Scroll", "OHLCvs Charts", "Stack", true},
    {ChartCmd::StackFixed, "Fixed", "OHLCvs Charts", "Stack", true},
    {ChartCmd::StackDynamic, "Dynamic", "OHLCvs Charts", "Stack", true},
    {ChartCmd::AddChart, "Add 2 Stack", "OHLCvs Charts", "Stack", false, VantroRibbonControl::Menu},
    {ChartCmd::StackItems, "EoD Stack Items", "OHLCvs Charts", "Stack", false, VantroRibbonControl::Menu},
    {ChartCmd::BarSize, "Bar Size", "OHLCvs Charts", "Bars", false, VantroRibbonControl::Edit},
    {ChartCmd::BarGap, "Bar Gap", "OHLCvs Charts", "Bars", false, VantroRibbonControl::Edit},
    {ChartCmd::Inspect, "Inspect", "OHLCvs Charts", "Modes", true},
    {ChartCmd::Replay, "Replay", "OHLCvs Charts", "Modes", true},
    {ChartCmd::EAdvisorLimits, "EAdvisor", "OHLCvs Charts", "Modes", true},
    {ChartCmd::CurveLimits, "Curve Limits", "OHLCvs Charts", "Modes", true},
    {ChartCmd::ToolLimits, "Tool Limits", "OHLCvs Charts", "Modes", true},
    {ChartCmd::ToolLine, "Line", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolWedge, "Wedge", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolFlag, "Flag", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolChannel, "Channel", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolRetracement, "Retracement", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolHorizontal, "Horizontal", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolFans, "Fans", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolSRBar, "Support-Resistance", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolPBar, "Period Bar", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolCircle, "Circle", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolEllipse, "Ellipse", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::ToolBlock, "Block", "OHLCvs Charts", "Drawing Tools", true},
    {ChartCmd::CurveLinear, "Linear", "OHLCvs Charts", "Curves", true},
    {ChartCmd::CurvePolynomial, "Polynomial", "OHLCvs Charts", "Curves", true},
    {ChartCmd::CurveExponential, "Exponential", "OHLCvs Charts", "Curves", true},
    {ChartCmd::CurveLPPLBubble, "LPPL Spec-bubble", "OHLCvs Charts", "Curves", true},
    {ChartCmd::CurveLPPLAntiBubble, "LPPL Anti-bubble", "OHLCvs Charts", "Curves", true},
    {ChartCmd::UrlHome, "Home Page", "OHLCvs Charts", "Web References", false},
    {ChartCmd::UrlWiki, "Wikipedia", "OHLCvs Charts", "Web References", false},
    {ChartCmd::UrlBlog1, "Webref #1", "OHLCvs Charts", "Web References", false},
    {ChartCmd::UrlBlog2, "Webref #2", "OHLCvs Charts", "Web References", false},
    {ChartCmd::UrlStat1, "Webref #3", "OHLCvs Charts", "Web References", false},
    {ChartCmd::UrlStat2, "Webref #4", "OHLCvs Charts", "Web References", false},
    {ChartCmd::Refresh, "Refresh", "OHLCvs Charts", "Chart", false},
    {ChartCmd::CopyImage, "Copy Image", "OHLCvs Charts", "Chart", false},
}};

// The point-and-figure category ("Point Figure Charts"); the active
// point-and-figure view answers its buttons and fills its edits.
inline constexpr std::array<VantroRibbonItem, 13> kVantroRibbonPFigure{{
    {PFigureCmd::Traditional, "Traditional", "Point Figure Charts", "Common Parameters", true},
    {PFigureCmd::Percent, "Percent", "Point Figure Charts", "Common Parameters", true},
    {PFigureCmd::Manual, "Manual", "Point Figure Charts", "Common Parameters", true},
    {PFigureCmd::Reversals, "Reversals", "Point Figure Charts", "Common Parameters", false, VantroRibbonControl::Edit},
    {PFigureCmd::BoxSize, "Box Size", "Point Figure Charts", "Manual", false, VantroRibbonControl::Edit},
    {PFigureCmd::PercentSize, "Percent Size", "Point Figure Charts", "Percent", false, VantroRibbonControl::Edit},
    {PFigureCmd::PeriodYearly, "Yearly", "Point Figure Charts", "Period Units", true},
    {PFigureCmd::PeriodQuarterly, "Quarterly", "Point Figure Charts", "Period Units", true},
    {PFigureCmd::PeriodMonthly, "Monthly", "Point Figure Charts", "Period Units", true},
    {PFigureCmd::PeriodWeekly, "Weekly", "Point Figure Charts", "Period Units", true},
    {PFigureCmd::PeriodDaily, "Daily", "Point Figure Charts", "Period Units", true},
    {PFigureCmd::Refresh, "Refresh", "Point Figure Charts", "Chart", false},
    {PFigureCmd::CopyImage, "Copy Image", "Point Figure Charts", "Chart", false},
}};

// The "Portfolio" category: the filters of the trade and dividend lists; the
// last activated list answers them. Tooltips where the buttons have one.
inline constexpr std::array<VantroRibbonItem, 4> kVantroRibbonPortfolio{{
    {FolioListCmd::FilterBuy, "Buy", "Portfolio", "Filters", true},
    {FolioListCmd::FilterSell, "Sell", "Portfolio", "Filters", true},
    {FolioListCmd::FilterOpen, "Open", "Portfolio", "Filters", true},
    {FolioListCmd::FilterClosed, "Closed", "Portfolio", "Filters", true},
}};
struct VantroRibbonTip {
    int id;
    const char* tip;
};
inline constexpr std::array<VantroRibbonTip, 2> kVantroRibbonPortfolioTips{{
    {FolioListCmd::FilterBuy, "Toggles display of Buy transactions on and off"},
    {FolioListCmd::FilterSell, "Toggles display of Sell transactions on and off"},
}};

// The tab context menu: one popup per active view kind, first match wins.
struct VantroTabMenu {
    VantroTemplate kind;
    const char* title;
    std::array<int, 4> commands;   // 0: unused
};
inline constexpr std::array<VantroTabMenu, 6> kVantroTabMenus{{
    {VantroTemplate::PriceChart, "MDITabs[OHLCvs]", {ID_CLOSE_ALL, ID_CLOSE_ALL_BUT_THIS, 0, 0}},
    {VantroTemplate::PFigureChart, "MDITabs[PFigure]", {ID_CLOSE_ALL, ID_CLOSE_ALL_BUT_THIS, 0, 0}},
    {VantroTemplate::WebPage, "MDITabs[HTML]", {ID_CLOSE_ALL_URLS, ID_CLOSE_ALL_BUT_THIS_URL, ID_HTML_EXTERNALISE_THIS, ID_HTML_EXTERNALISE_ORIGINAL}},
    {VantroTemplate::FolioTrans, "MDITabs[Portfolio]", {ID_CLOSE_ALL_PORTFOLIO, ID_CLOSE_ALL, 0, 0}},
    {VantroTemplate::Script, "MDITabs[Scripts]", {ID_CLOSE_ALL_SCRIPTS, ID_CLOSE_ALL, 0, 0}},
    {VantroTemplate::Scan, "MDITabs[Scans]", {ID_CLOSE_ALL_SCANS, ID_CLOSE_ALL, 0, 0}},
}};

// Close commands: which views each one closes.
enum class VantroCloseWhich { All, AllButActive, Kind, KindButActive };
struct VantroCloseCommand {
    int id;
    const char* text;
    VantroCloseWhich which;
    VantroTemplate kind;   // for Kind / KindButActive
};
inline constexpr std::array<VantroCloseCommand, 7> kVantroCloseCommands{{
    {ID_CLOSE_ALL, "Close All", VantroCloseWhich::All, VantroTemplate::PriceChart},
    {ID_CLOSE_ALL_BUT_THIS, "Close All But This", VantroCloseWhich::AllButActive, VantroTemplate::PriceChart},
    {ID_CLOSE_ALL_URLS, "Close All URL's", VantroCloseWhich::Kind, VantroTemplate::WebPage},
    {ID_CLOSE_ALL_BUT_THIS_URL, "Close All But This URL", VantroCloseWhich::KindButActive, VantroTemplate::WebPage},
    {ID_CLOSE_ALL_PORTFOLIO, "Close All Portfolio Views", VantroCloseWhich::Kind, VantroTemplate::FolioTrans},
    {ID_CLOSE_ALL_SCRIPTS, "Close All Scripts's", VantroCloseWhich::Kind, VantroTemplate::Script},
    {ID_CLOSE_ALL_SCANS, "Close All Scan's", VantroCloseWhich::Kind, VantroTemplate::Scan},
}};

// Buttons a chart category carries for the active view of one kind only: the
// script runs of the price and point-and-figure views and the "Scan" category.
// Their ids repeat across categories, so each button reaches its own kind's
// active view directly rather than through the shared routing.
// The price category's script runs sit in a menu button of its "Modes" panel, so
// the category still fits a 1280-pixel window.
struct VantroRibbonViewItem {
    VantroTemplate kind;   // the view that answers
    VantroRibbonItem item;
    const char* menu = nullptr;   // an entry of this menu button of the panel (null: a button)
};
inline constexpr std::array<VantroRibbonViewItem, 21> kVantroRibbonViewItems{{
    {VantroTemplate::PriceChart, {ChartScriptCmd::RunLocal, "LOCAL", "OHLCvs Charts", "Modes", false}, "Scripts"},
    {VantroTemplate::PriceChart, {ChartScriptCmd::RunGlobal, "GLOBAL", "OHLCvs Charts", "Modes", false}, "Scripts"},
    {VantroTemplate::PriceChart, {ChartScriptCmd::CancelRun, "Cancel", "OHLCvs Charts", "Modes", true}, "Scripts"},
    {VantroTemplate::PFigureChart, {ChartScriptCmd::RunLocal, "LOCAL", "Point Figure Charts", "Local EA's", false}},
    {VantroTemplate::PFigureChart, {ChartScriptCmd::RunGlobal, "GLOBAL", "Point Figure Charts", "Local EA's", false}},
    {VantroTemplate::PFigureChart, {ChartScriptCmd::CancelRun, "Cancel", "Point Figure Charts", "Local EA's", true}},
    {VantroTemplate::Scan, {ScanCmd::Step, "Step", "Scan", "Scan", false}},
    {VantroTemplate::Scan, {ScanCmd::RunAuto, "Run Auto", "Scan", "Scan", false}},
    {VantroTemplate::Scan, {ScanCmd::Pause, "Pause", "Scan", "Scan", true}},
    {VantroTemplate::Scan, {ScanCmd::Rewind, "Rewind", "Scan", "Scan", false}},
    {VantroTemplate::Scan, {ScanCmd::ViewScanChart, "View Scan Chart", "Scan", "Scan", false}},
    {VantroTemplate::Scan, {ScanCmd::RefDate, "Reference Date", "Scan", "Parameters", false}},
    {VantroTemplate::Scan, {ScanCmd::LookBack, "Lookback Periods", "Scan", "Parameters", false, VantroRibbonControl::Edit}},
    {VantroTemplate::Scan, {ScanCmd::PeriodFirst, "Yearly", "Scan", "Period Units", true}},
    {VantroTemplate::Scan, {ScanCmd::PeriodFirst + 1, "Quarterly", "Scan", "Period Units", true}},
    {VantroTemplate::Scan, {ScanCmd::PeriodFirst + 2, "Monthly", "Scan", "Period Units", true}},
    {VantroTemplate::Scan, {ScanCmd::PeriodFirst + 3, "Weekly", "Scan", "Period Units", true}},
    {VantroTemplate::Scan, {ScanCmd::PeriodLast, "Daily", "Scan", "Period Units", true}},
    {VantroTemplate::PFigureChart, {ChartBaseCmd::Inspect, "Inspect", "Point Figure Charts", "Inspect", true}},
    {VantroTemplate::PFigureChart, {ChartBaseCmd::Replay, "Replay", "Point Figure Charts", "Inspect", true}},
    // The one drawing tool of a point-and-figure chart.
    {VantroTemplate::PFigureChart, {ChartBaseCmd::ToolLine, "Trend Line", "Point Figure Charts", "Drawing", true}},
}};
