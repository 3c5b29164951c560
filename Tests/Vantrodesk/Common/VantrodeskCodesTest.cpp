// The program's id table: every context keeps each number for one meaning, its
// ranges hold only their own members, the frame's numbers never reach a view (the
// frame offers a command to the active views first), and the numbers stay those
// that workspaces, menus and peers already use.
#include "VantrodeskCodes.h"

#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using Table = std::span<const VantroIdName>;

// One receiver of commands and the id tables it answers together. Numbers must be distinct within
// a context, not across contexts: 32900 is AddChart in the price view and Traditional in the
// point-and-figure view, and the tests accept both. The spans refer to the tables' rows and do not
// copy them.
struct Context {
    const char* name;
    std::vector<Table> tables;   // what one routing target answers
};

// Groups the tables as the tests judge them. A table shared by several receivers stands in each of
// their rows, so the pane ids are checked once against every store's own ids. A new view or pane
// is checked by these tests only once it has a row here.
const std::vector<Context>& Contexts()
{
    // Built at the first call and kept until the program ends, so the returned reference and the
    // name pointers stay valid for each test that loops over it.
    static const std::vector<Context> contexts = {
        {"frame", {kVantroFrameIds}},
        {"ribbon categories", {kVantroRibbonContextIds}},
        {"price view", {ChartBaseCmd::kIds, ChartCmd::kIds}},
        {"point-and-figure view", {ChartBaseCmd::kIds, PFigureCmd::kIds}},
        {"product store pane", {kVantroPaneIds, ZQStoreCmd::kIds}},
        {"SQL store pane", {kVantroPaneIds, DEDuvivCmd::kIds}},
        {"web store pane", {kVantroPaneIds, WDStoreCmd::kIds}},
        {"explorer", {kVantroExplorerIds}},
        {"portfolio pane", {kVantroPaneIds, WSFolioCmd::kIds}},
        {"modelling pane", {kVantroPaneIds, WSModelCmd::kIds}},
        {"data-set list view", {DataSetListCmd::kIds}},
        {"portfolio list views", {FolioListCmd::kIds}},
        {"personal store pane", {kVantroPaneIds, PStoreCmd::kIds}},
        {"script view", {ScriptCmd::kIds}},
        {"Python Experts pane", {kVantroPaneIds, ExpertsCmd::kIds}},
    };
    // Handed out by reference to const: the tests share one list and none of them can alter it for
    // the next.
    return contexts;
}

// Compares by case, so "First" does not match a name in "_FIRST". A string equal to the tail
// counts as ending with it.
bool EndsWith(const std::string& s, const std::string& tail)
{
    // The length test must come first. With a shorter string the unsigned subtraction would wrap
    // to a huge position, and compare() would throw std::out_of_range.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "ZoomFirst" -> "Zoom", "ID_WSCHARTS_EXPORT_FIRST" -> "ID_WSCHARTS_EXPORT_"; empty for a single id.
std::string RangeKey(const std::string& name, bool* first)
{
    // The two spellings cannot both match one name, as they differ in case, so their order does
    // not matter. The flag is written only when a tail matches; a caller must look at the key
    // before it uses the flag.
    for (const char* tail : {"First", "_FIRST"})
        if (EndsWith(name, tail)) {
            *first = true;
            // Cuts the whole tail, its underscore included. "ZoomFirst" keeps 9 - 5 = 4
            // characters, "Zoom"; "ID_WSCHARTS_EXPORT_FIRST" keeps 24 - 6 = 18,
            // "ID_WSCHARTS_EXPORT".
            return name.substr(0, name.size() - std::string(tail).size());
        }
    for (const char* tail : {"Last", "_LAST"})
        if (EndsWith(name, tail)) {
            *first = false;
            // The cut must match the one for the lower bound, since equal keys are what joins the
            // two: "ZoomLast" gives "Zoom" again, and "ID_WSCHARTS_EXPORT_LAST" gives
            // "ID_WSCHARTS_EXPORT".
            return name.substr(0, name.size() - std::string(tail).size());
        }
    // The empty key marks an ordinary id. "StackItems" ends here, while "StackItemFirst" and
    // "StackItemLast" give "StackItem", so the similar names do not mix.
    return {};
}

// A range of ids as its two bound rows give it, gathered one bound at a time by RangesOf().
struct Range {
    // Both ends belong to the range. A bound that was not found stays 0, so the flags below have
    // to be asked before these numbers mean anything.
    int first = 0, last = 0;
    // Positions of the bound rows in their table. The order of the rows matters: the members of a
    // range are those listed between these two.
    size_t firstRow = 0, lastRow = 0;
    // Needed because 0 is a valid row, so a missing bound cannot be told from the row numbers
    // alone.
    bool hasFirst = false, hasLast = false;
    // Start of the table that lists the bounds. Row numbers of different tables cannot be
    // compared, so the membership check first asks whether a row comes from this table.
    const VantroIdName* table = nullptr;
};

// Pairs the bound rows of one table by their RangeKey(). A range with only one bound is still
// returned, with the other flag false, so that the caller can report it.
std::map<std::string, Range> RangesOf(Table t)
{
    // The map lives for one table only. If the first bound stood in one table and the last in
    // another, each table would give half a range, and both halves would fail the test for
    // wholeness.
    std::map<std::string, Range> ranges;
    for (size_t i = 0; i < t.size(); ++i) {
        bool first = false;
        const std::string key = RangeKey(t[i].name, &first);
        if (key.empty())
            continue;
        // The first bound met creates the entry and the second finds it again, so either may be
        // listed first. If a bound were listed twice, the later row would replace the earlier.
        Range& r = ranges[key];
        r.table = t.data();
        (first ? r.first : r.last) = t[i].id;
        (first ? r.firstRow : r.lastRow) = i;
        (first ? r.hasFirst : r.hasLast) = true;
    }
    return ranges;
}

// Tells a row that only marks the end of a range from a row that is a command of its own. The
// tests pass over the former, because a bound may share its number with a member.
bool IsBound(const char* name)
{
    bool first = false;
    return !RangeKey(name, &first).empty();
}

// Looks at a context's tables as one set, so an id of a view's own table is also held against the
// table it shares with other views.
TEST(VantrodeskCodes, NoNumberMeansTwoThingsInOneContext)
{
    for (const Context& c : Contexts()) {
        // Starts empty for each context, which is what lets two contexts reuse a number, as 32788
        // for ID_WSPANE_PROPERTIES and ID_WSCHARTS_PROPS_FOLDER.
        std::map<int, std::string> seen;
        for (Table t : c.tables)
            for (const VantroIdName& e : t) {
                // Without this, sound ranges would fail: PeriodFirst and PeriodYearly are both
                // 32822, PeriodLast and PeriodDaily both 32826.
                if (IsBound(e.name))
                    continue;
                // emplace() leaves an existing entry as it is, so on a clash the iterator still
                // gives the name met first, for the message. The same name listed twice fails as
                // well.
                const auto [it, fresh] = seen.emplace(e.id, e.name);
                EXPECT_TRUE(fresh) << c.name << ": " << e.id << " is both " << it->second << " and " << e.name;
            }
    }
}

// Checks three things in turn: both bounds exist and are in order, no two ranges of a context
// meet, and the number of each single id agrees with its place in the table.
TEST(VantrodeskCodes, RangesAreWholeAndHoldOnlyTheirOwnRows)
{
    for (const Context& c : Contexts()) {
        // Collects the ranges of all the context's tables before any are compared, so a range of
        // the shared chart table is also held against those of the view. A vector keeps equal keys
        // from two tables apart, where a map would merge them.
        std::vector<std::pair<std::string, Range>> ranges;
        for (Table t : c.tables)
            for (const auto& [key, r] : RangesOf(t)) {
                EXPECT_TRUE(r.hasFirst && r.hasLast) << c.name << ": " << key << " lacks a bound";
                // Equal bounds pass, as a range of one number. A range that has its first bound
                // but no last one fails here too, since its last is still 0.
                EXPECT_LE(r.first, r.last) << c.name << ": " << key;
                ranges.emplace_back(key, r);
            }
        // Ranges of one context do not overlap.
        for (size_t i = 0; i < ranges.size(); ++i)
            for (size_t j = i + 1; j < ranges.size(); ++j)
                EXPECT_TRUE(ranges[i].second.last < ranges[j].second.first ||
                            ranges[j].second.last < ranges[i].second.first)
                    << c.name << ": " << ranges[i].first << " overlaps " << ranges[j].first;
        // A single id inside a range is one of the rows listed between its bounds.
        for (Table t : c.tables)
            for (size_t row = 0; row < t.size(); ++row) {
                // A bound has a number inside its own range but does not lie strictly between the
                // bound rows, so the comparison below would fail for it.
                if (IsBound(t[row].name))
                    continue;
                // Every range of the context is tried, not just those of the row's own table, so
                // an id of one table that strays into a range of another is found.
                for (const auto& [key, r] : ranges) {
                    // ID_ZOOM_3MONTHS, 32831, lies in 32830 to 32838 and must therefore be listed
                    // between ZoomFirst and ZoomLast. ID_ZOOM_AUTO, 32874, lies outside and must
                    // not be.
                    const bool inside = t[row].id >= r.first && t[row].id <= r.last;
                    // Strictly between the bound rows and in the same table. Comparing this with
                    // the number catches both mistakes: a member given a number beyond the bounds,
                    // and a foreign id that took a number within them.
                    const bool member = r.table == t.data() && row > r.firstRow && row < r.lastRow;
                    EXPECT_EQ(inside, member) << c.name << ": " << t[row].name << " " << t[row].id
                                              << (inside ? " lies in the range " : " is listed in the range ") << key;
                }
            }
    }
}

// Compares the frame's ids with the two chart views alone. A shared number would let a view take a
// command meant for the frame, as the views are asked first.
TEST(VantrodeskCodes, FrameCommandsNeverReachAView)
{
    // Keyed by number for the lookup below. The frame's own bound rows, if it has some, go in as
    // well.
    std::map<int, std::string> frame;
    for (const VantroIdName& e : kVantroFrameIds)
        frame.emplace(e.id, e.name);
    for (const Context& c : Contexts()) {
        // The names must be spelled as in Contexts(), or the view is passed over without a
        // failure. They are made std::string because comparing two char pointers would compare
        // addresses, not text.
        if (std::string(c.name) != "price view" && std::string(c.name) != "point-and-figure view")
            continue;
        // Ranges are tested besides the rows because a range covers numbers that need no row of
        // their own: with StackItemFirst 33007 and StackItemLast 33105, a frame id of 33050 would
        // be caught even if no row has that number.
        for (Table t : c.tables) {
            for (const auto& [key, r] : RangesOf(t))
                for (const auto& [id, name] : frame)
                    EXPECT_FALSE(id >= r.first && id <= r.last) << name << " lies in the " << c.name << " range " << key;
            // Bounds are not skipped here: a frame id equal to one is a clash like any other.
            for (const VantroIdName& e : t)
                EXPECT_EQ(frame.count(e.id), 0u) << c.name << " takes the frame's " << e.id << " as " << e.name;
        }
    }
}

// The numbers as the menus, ribbon and saved workspaces know them.
struct Pin {
    // The one table that must list the name. The same name in another table does not satisfy the
    // pin.
    Table table;
    const char* name;
    int id;
};

// Returns the id of the first row with this name. The name is a std::string so that == compares
// the text.
std::optional<int> Find(Table t, const std::string& name)
{
    for (const VantroIdName& e : t)
        if (name == e.name)
            return e.id;
    // No value, instead of a number such as 0, keeps a missing or renamed row from being taken for
    // one with that id: the comparison with the pinned number then fails.
    return std::nullopt;
}

// Works from the pins to the tables, so a pinned row that is removed, renamed or renumbered fails,
// while a new row without a pin goes unnoticed here.
TEST(VantrodeskCodes, NumbersAreTheKnownOnes)
{
    // Taken as single tables, not as contexts: the ids common to both chart views need pinning
    // only once.
    const Table frame = kVantroFrameIds, ribbon = kVantroRibbonContextIds, base = ChartBaseCmd::kIds,
                price = ChartCmd::kIds, pfigure = PFigureCmd::kIds, pane = kVantroPaneIds, store = ZQStoreCmd::kIds,
                explorer = kVantroExplorerIds;
    // The numbers are typed out and not taken from the constants, since an expectation that
    // followed the code would move with it. Bounds are pinned like other rows, which also fixes
    // the extent of the ranges.
    const Pin pins[] = {
        // frame and application
        {frame, "ID_FILE_CLOSE_WORKSPACE", 32771}, {frame, "ID_FILE_SAVE_WORKSPACE", 32773},
        {frame, "ID_FILE_SAVE_WORKSPACE_AS", 32774}, {frame, "ID_FILE_NEW_WORKSPACE", 32775},
        {frame, "ID_FILE_OPEN_WORKSPACE", 32777}, {frame, "ID_FILE_SAVEALL", 32871},
        {frame, "ID_VIEW_CONSOLE", 33237}, {frame, "ID_VIEW_PROPERTIES_BAR", 32772},
        {frame, "ID_VIEW_WORKSPACE_BAR", 32925}, {frame, "ID_VIEW_EXTERNAL_URL_SPAWN", 33141},
        {frame, "ID_TRADING_SPAWN_URL", 33142}, {frame, "ID_NEWSFEED1_SPAWN_URL", 33154},
        {frame, "ID_NEWSFEED2_SPAWN_URL", 33155}, {frame, "ID_NEWSFEED3_SPAWN_URL", 33156},
        {frame, "ID_CLOSE_ALL", 33137}, {frame, "ID_CLOSE_ALL_BUT_THIS", 33138}, {frame, "ID_CLOSE_ALL_URLS", 33139},
        {frame, "ID_CLOSE_ALL_BUT_THIS_URL", 33140}, {frame, "ID_CLOSE_ALL_PORTFOLIO", 33177},
        {frame, "ID_CLOSE_ALL_SCRIPTS", 33252}, {frame, "ID_CLOSE_ALL_SCANS", 33241},
        {frame, "ID_HTML_EXTERNALISE_THIS", 33144}, {frame, "ID_HTML_EXTERNALISE_ORIGINAL", 33153},
        {frame, "ID_FILE_NEW_ZQStore", 33266}, {frame, "ID_FILE_OPEN_ZQStore", 33267},
        {frame, "ID_FILE_NEW_ZAZEZOZ", 32799}, {frame, "ID_FILE_OPEN_ZAZEZOZ", 32798},
        {frame, "ID_FILE_NEW_DEDUVIV", 32841}, {frame, "ID_FILE_OPEN_DEDUVIV", 32843},
        {frame, "ID_FILE_NEW_WDSTORE", 32863}, {frame, "ID_FILE_OPEN_WDSTORE", 32862},
        {frame, "ID_FILE_NEW_PORTFOLIO", 32917}, {frame, "ID_FILE_OPEN_PORTFOLIO", 32919},
        {frame, "ID_FILE_NEW_WSMODEL", 33181}, {frame, "ID_FILE_OPEN_WSMODEL", 33182},
        {frame, "ID_FILE_NEW_WSADVISOR", 33195}, {frame, "ID_FILE_OPEN_WSADVISOR", 33196},
        {frame, "ID_CANCEL_EDIT_CNTR", 32768}, {frame, "ID_EDIT_COPY", 57634}, {frame, "ID_APP_EXIT", 57665},
        {frame, "ID_VIEW_APPLOOK_VS_2008", 210}, {frame, "ID_WINDOW_MANAGER", 131},
        // ribbon categories
        {ribbon, "ID_CONTEXT_CHART_OHLCv", 32887}, {ribbon, "ID_CONTEXT_CHART_PFigure", 32914},
        {ribbon, "ID_CONTEXT_VIEW_Portfolio", 32932}, {ribbon, "ID_CONTEXT_VIEW_Script", 33254},
        {ribbon, "ID_CONTEXT_VIEW_ScriptScan", 33269},
        // both chart views
        {base, "PeriodFirst", 32822}, {base, "PeriodYearly", 32822}, {base, "PeriodQuarterly", 32823},
        {base, "PeriodMonthly", 32824}, {base, "PeriodWeekly", 32825}, {base, "PeriodDaily", 32826},
        {base, "PeriodLast", 32826}, {base, "Properties", 32815}, {base, "CopyImage", 32870},
        {base, "Refresh", 40423}, {base, "Inspect", 32852}, {base, "Replay", 33192}, {base, "EAdvisorLimits", 33256},
        {base, "CurveLimits", 33265}, {base, "ToolLimits", 33233}, {base, "UrlHome", 33133}, {base, "UrlWiki", 33134},
        {base, "UrlBlog1", 33135}, {base, "UrlBlog2", 33149}, {base, "UrlStat1", 33146}, {base, "UrlStat2", 33148},
        {base, "ToolLine", 33201}, {base, "ToolWedge", 33202}, {base, "ToolFlag", 33203}, {base, "ToolChannel", 33204},
        {base, "ToolRetracement", 33223}, {base, "ToolHorizontal", 33221}, {base, "ToolFans", 33222},
        {base, "ToolSRBar", 33111}, {base, "ToolPBar", 33145}, {base, "ToolCircle", 33150},
        {base, "ToolEllipse", 33151}, {base, "ToolBlock", 33152}, {base, "ToolTag", 33228},
        {base, "CurveLinear", 33257}, {base, "CurvePolynomial", 33258}, {base, "CurveLPPLBubble", 33259},
        {base, "CurveExponential", 33260}, {base, "CurveLPPLAntiBubble", 33261}, {base, "ToolGroupLines", 33200},
        {base, "ToolGroupFibonacci", 33220}, {base, "ToolGroupShapes", 33226}, {base, "ToolGroupBars", 33210},
        {base, "ToolGroupCurves", 33227}, {base, "ToolGroupLimits", 33238},
        // the price view
        {price, "ZoomFirst", 32830}, {price, "ID_ZOOM_3MONTHS", 32831}, {price, "ID_ZOOM_6MONTHS", 32832},
        {price, "ID_ZOOM_1YEAR", 32833}, {price, "ID_ZOOM_2YEARS", 32834}, {price, "ID_ZOOM_5YEARS", 32835},
        {price, "ID_ZOOM_10YEARS", 32836}, {price, "ID_ZOOM_WHOLEPERIOD", 32837}, {price, "ZoomLast", 32838},
        {price, "ID_ZOOM_AUTO", 32874}, {price, "BarSize", 32902}, {price, "BarGap", 32903},
        {price, "AddChart", 32900}, {price, "ChartAddFirst", 32940}, {price, "ChartAddLast", 32990},
        {price, "ChartAddAroon", 32940}, {price, "ChartAddATR", 32941}, {price, "ChartAddADX", 32942}, {price,
        "ChartAddCCI", 32943}, {price, "ChartAddChaikin", 32944}, {price, "ChartAddCMF", 32945}, {price,
        "ChartAddCoppock", 32946}, {price, "ChartAddEFI", 32947}, {price, "ChartAddDPO", 32948}, {price,
        "ChartAddKST", 32949}, {price, "ChartAddOBV", 32950}, {price, "ChartAddROC", 32951}, {price,
        "ChartAddSTDEV", 32952}, {price, "ChartAddRSI", 32953}, {price, "ChartAddTRIX", 32954}, {price,
        "ChartAddTSI", 32955}, {price, "ChartAddVolume", 32956}, {price, "ChartAddVORTEX", 32957}, {price,
        "ChartAddWmR", 32958}, {price, "ChartAddSTO", 32959}, {price, "ChartAddMACD", 32960}, {price,
        "ChartAddShades", 32961}, {price, "ChartAddStochRSI", 32962}, {price, "ChartAddPBars", 32963}, {price,
        "ChartAddMarkups", 32964}, {price, "ChartAddMFI", 32965}, {price, "ChartAddPMO", 32966}, {price,
        "ChartAddPVO", 32967}, {price, "ChartAddShorts", 32968}, {price, "ChartAddMSA", 32969}, {price,
        "ChartAddRatio", 32970}, {price, "ChartAddSLOPE", 32971}, {price, "ChartAddEhlerFT", 32972}, {price,
        "ChartAddPPO", 32973},
        {price, "StackTypeFirst", 33000}, {price, "StackNoScroll", 33001}, {price, "StackFixed", 33002},
        {price, "StackDynamic", 33003}, {price, "StackTypeLast", 33005}, {price, "StackItems", 33006},
        {price, "StackItemFirst", 33007}, {price, "StackItemLast", 33105},
        // the point-and-figure view
        {pfigure, "Traditional", 32900}, {pfigure, "Percent", 32920}, {pfigure, "Manual", 32922},
        {pfigure, "Reversals", 32916}, {pfigure, "BoxSize", 32923}, {pfigure, "PercentSize", 32924},
        // every pane
        {pane, "ID_WSPANE_SAVE", 32808}, {pane, "ID_WSPANE_DEFRAGMENT", 32876}, {pane, "ID_WSPANE_ASSERTVALID", 32880},
        {pane, "ID_WSPANE_NEWFOLDER", 32779}, {pane, "ID_WSPANE_REMOVEFOLDER", 40380},
        {pane, "ID_WSPANE_RENAME", 33360}, {pane, "ID_WSPANE_PROPERTIES", 32788}, {pane, "ID_WSPANE_SORTING", 144},
        {pane, "ID_WSPANE_SORT_GROUPBYTYPE", 145}, {pane, "ID_WSPANE_SORT_ALPHA", 146},
        {pane, "ID_WSPANE_SORT_TYPE", 147}, {pane, "ID_WSPANE_SORT_ACCESS", 148},
        // the product store pane
        {store, "CountryNew", 33306}, {store, "MarketNew", 33309}, {store, "MarkupNew", 33322},
        {store, "OHLCvsNew", 33310}, {store, "FolderNew", 33329}, {store, "EventSetNew", 33358},
        {store, "TimeSetNew", 33348}, {store, "ShadeSetNew", 33353}, {store, "Remove", 33359},
        {store, "Release", 33331}, {store, "StoreConfig", 33302}, {store, "Save", 33330},
        {store, "Defragment", 33303}, {store, "AssertValid", 33304}, {store, "Flush", 33326},
        {store, "FlushDataset", 33327}, {store, "RootProperties", 33305}, {store, "CountryConfig", 33328},
        {store, "CountryRemove", 33308}, {store, "CountryRename", 33307}, {store, "CountryProperties", 33332},
        {store, "MarketConfig", 33320}, {store, "MarketProperties", 33321}, {store, "BulkOHLCvs", 33350},
        {store, "BulkShorts", 33352}, {store, "BulkMerge", 33159}, {store, "SetScanItem", 33114},
        {store, "PeriodUpdate", 33339}, {store, "FolderConfig", 40426}, {store, "FolderProperties", 33334},
        {store, "EditOHLCv", 33301}, {store, "ViewOHLCvs", 33361}, {store, "ChartOHLCvs", 40424},
        {store, "DatasetProperties", 33357}, {store, "EditShades", 33355}, {store, "ExportShades", 33356},
        {store, "ShadeProperties", 33354}, {store, "EditEvents", 33351}, {store, "EditTimes", 33349},
        {store, "MarkupConfig", 33324}, {store, "MarkupProperties", 33325}, {store, "Import", 32806},
        {store, "Export", 32807}, {store, "CountryImport", 33335}, {store, "CountryExport", 33336},
        {store, "MarketExport", 33337}, {store, "FolderExport", 33340}, {store, "ViewShades", 32883},
        {store, "ViewEvents", 33116}, {store, "ExportEvents", 33346}, {store, "EventProperties", 33118},
        {store, "ViewTimes", 33122}, {store, "ExportTimes", 33347}, {store, "TimeProperties", 33124},
        {store, "EditTrades", 33126}, {store, "ViewTrades", 33127}, {store, "ExportTrades", 33128},
        {store, "TradeProperties", 33129}, {store, "MarkupExport", 33341}, {store, "MarkupImport", 33342},
        {store, "MarkupFolderImport", 33343}, {store, "MarkupFolderExport", 33345},
        // the Workspace Explorer
        {explorer, "ID_WSCHARTS_REFRESHED", 135}, {explorer, "ID_WSCHARTS_CONFIG", 33509},
        {explorer, "ID_WSCHARTS_SAVE", 33510}, {explorer, "ID_WSCHARTS_DEFRAGMENT", 33515},
        {explorer, "ID_WSCHARTS_ASSERTVALID", 33516}, {explorer, "ID_WSCHARTS_NEW_FOLDER", 33501},
        {explorer, "ID_WSCHARTS_NEW_OHLCV", 33525}, {explorer, "ID_WSCHARTS_NEW_PFIGURE", 33511},
        {explorer, "ID_WSCHARTS_NEW_EASCAN", 40371}, {explorer, "ID_WSCHARTS_NEW_OHLCR", 33507},
        {explorer, "ID_WSCHARTS_REMOVE", 33502}, {explorer, "ID_WSCHARTS_REMOVE_2", 33528},
        {explorer, "ID_WSCHARTS_RENAME", 33503}, {explorer, "ID_WSCHARTS_RENAME_F2", 33529},
        {explorer, "ID_WSCHARTS_IMPORT", 33523}, {explorer, "ID_WSCHARTS_IMPORT_ROOT", 33524},
        {explorer, "ID_WSCHARTS_EXPORT_FIRST", 33519}, {explorer, "ID_WSCHARTS_EXPORT_LAST", 33522},
        {explorer, "ID_WSCHARTS_FOLDER_CONFIG", 40427}, {explorer, "ID_WSCHARTS_EDIT_OHLCV", 33527},
        {explorer, "ID_WSCHARTS_EDIT_PFIGURE", 33517}, {explorer, "ID_WSCHARTS_EDIT_OHLCR", 33518},
        {explorer, "ID_WSCHARTS_EDIT_EASCAN", 33239}, {explorer, "ID_WSCHARTS_VIEW_OHLCV", 33526},
        {explorer, "ID_WSCHARTS_VIEW_EASCAN", 33240}, {explorer, "ID_WSCHARTS_VIEW_PFIGURE", 33512},
        {explorer, "ID_WSCHARTS_VIEW_OHLCR", 33508}, {explorer, "ID_WSCHARTS_PROPS_WORKSPACE", 33513},
        {explorer, "ID_WSCHARTS_PROPS_FOLDER", 32788}, {explorer, "ID_WSCHARTS_PROPS_OHLCV", 33504},
        {explorer, "ID_WSCHARTS_PROPS_PFIGURE", 33505}, {explorer, "ID_WSCHARTS_PROPS_OHLCR", 33506},
        {explorer, "ID_WSCHARTS_PROPS_EASCAN", 33132}, {explorer, "ID_WSCHARTS_PROPS_CURSOR", 33514},
    };
    // Both sides are optionals, so a missing row is reported as a failure under its name and the
    // loop goes on to the remaining pins.
    for (const Pin& p : pins)
        EXPECT_EQ(Find(p.table, p.name), std::optional<int>(p.id)) << p.name;
    // Names the code uses beside the tables: the framework's, the common pane's and the views' own.
    EXPECT_EQ(ID_WSCHARTS_PROPERTIES_FRAME, 32815);
    // The same number as the frame's ID_EDIT_COPY pinned above.
    EXPECT_EQ(ID_WSCHARTS_COPY, 57634);
    // Equal to ID_WSPANE_SORT_GROUPBYTYPE, the lowest of the four sort orders pinned at 145 to
    // 148.
    EXPECT_EQ(ID_WSCHARTS_SORT_FIRST, 145);
    // The number of ID_WSPANE_RENAME. A row for it in the store's own table would repeat 33360
    // within the product store context and fail the first test, so the constant is checked
    // directly.
    EXPECT_EQ(ZQStoreCmd::Rename, 33360);
    EXPECT_EQ(ZQStoreCmd::Cut, 57635);
}

// A window or thread message is told apart only by its number: a view that takes two
// messages would run the one for the other. WM_APP is 0x8000; the numbers are typed in.
TEST(VantrodeskCodes, EachMessageHasItsOwnNumber)
{
    // A new message takes part only when it is added to this list. Gaps are accepted: 0x8113 and
    // 0x811A, for instance, have no row.
    const struct {
        const char* name;
        // The constant as the program's headers define it.
        UINT value;
        // The number it must keep, typed in hexadecimal. Failure messages print decimal, so 0x8101
        // shows as 33025.
        UINT expected;
    } messages[] = {
        {"WM_APP_TRIGUPDATE", WM_APP_TRIGUPDATE, 0x80A1},
        {"WM_APP_TRIGINSERT", WM_APP_TRIGINSERT, 0x80A2},
        {"WM_APP_TRIGDELETE", WM_APP_TRIGDELETE, 0x80A3},
        {"WM_APP_BOLDACTIVEITEM", WM_APP_BOLDACTIVEITEM, 0x80A4},
        {"WM_APP_REFRESHWORKSPACE", WM_APP_REFRESHWORKSPACE, 0x8101},
        {"WM_APP_CLOSEWORKSPACE", WM_APP_CLOSEWORKSPACE, 0x8102},
        {"WM_APP_VIEWOHLCVCHART", WM_APP_VIEWOHLCVCHART, 0x8107},
        {"WM_APP_DROPSTORE_ZAZEZOZ", WM_APP_DROPSTORE_ZAZEZOZ, 0x8108},
        {"WM_APP_VIEWDATASET", WM_APP_VIEWDATASET, 0x8109},
        {"WM_APP_DROPSTORE_DEDUVIV", WM_APP_DROPSTORE_DEDUVIV, 0x810A},
        {"WM_APP_DROPSTORE_WDSTORE", WM_APP_DROPSTORE_WDSTORE, 0x810B},
        {"WM_APP_SAVESTORES", WM_APP_SAVESTORES, 0x810C},
        {"WM_APP_RIBBONCONTEXT", WM_APP_RIBBONCONTEXT, 0x810D},
        {"WM_APP_VIEWPFIGURECHART", WM_APP_VIEWPFIGURECHART, 0x810E},
        {"WM_APP_VIEWHTML", WM_APP_VIEWHTML, 0x810F},
        {"WM_APP_DROPSTORE_WSFOLIO", WM_APP_DROPSTORE_WSFOLIO, 0x8110},
        {"WM_APP_VIEWFOLIOTRANS", WM_APP_VIEWFOLIOTRANS, 0x8111},
        {"WM_APP_DROPSTORE_WSMODEL", WM_APP_DROPSTORE_WSMODEL, 0x8112},
        {"WM_APP_VIEWFOLIODIVNS", WM_APP_VIEWFOLIODIVNS, 0x8114},
        {"WM_APP_DROPSTORE_WSADVISOR", WM_APP_DROPSTORE_WSADVISOR, 0x8115},
        {"WM_APP_EALOCALSCRIPT", WM_APP_EALOCALSCRIPT, 0x8116},
        {"WM_APP_EAGLOBALSCRIPT", WM_APP_EAGLOBALSCRIPT, 0x8117},
        {"WM_APP_VIEWSCRIPT", WM_APP_VIEWSCRIPT, 0x8118},
        {"WM_APP_DROPSTORE_ZQSTORE", WM_APP_DROPSTORE_ZQSTORE, 0x8119},
        {"WM_APP_VIEWEASCAN", WM_APP_VIEWEASCAN, 0x811B},
        {"WM_APP_SETSCANDATASET", WM_APP_SETSCANDATASET, 0x811C},
        {"WM_APP_VIEWSCANCHART", WM_APP_VIEWSCANCHART, 0x811D},
        {"WM_APP_OHLCVSPOST2CHART", WM_APP_OHLCVSPOST2CHART, 0x811E},
        {"WM_APP_SETSCANSCRIPT", WM_APP_SETSCANSCRIPT, 0x811F},
    };
    std::map<UINT, std::string> seen;
    for (const auto& m : messages) {
        EXPECT_EQ(m.value, m.expected) << m.name;
        // Uses the real value, not the expected one, so two constants that came to share a number
        // are named together, beside the mismatch reported above.
        const auto [it, fresh] = seen.emplace(m.value, m.name);
        EXPECT_TRUE(fresh) << m.value << " is both " << it->second << " and " << m.name;
    }
}

} // namespace
