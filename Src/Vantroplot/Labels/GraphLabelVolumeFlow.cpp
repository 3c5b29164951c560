/*
 * Describes a family of volume-related indicator labels as constant data, and runs the style menus
 * of the volume and shorts labels. The descriptor functions name a settings table, a legend
 * pattern and menus; the table binds a text key to a value slot, a kind, a default and, where
 * wanted, a follow-up action. Keys are the glue: legends, property rows and lookups refer to
 * settings by the same spelling, so a renamed key has to change in all of them. Tables and
 * descriptors are function-local statics, built on first call and then shared unchanged by
 * reference. GraphLabelVolume picks its descriptor at construction and afterwards works from the
 * owner's draw style number.
 */
#include "Labels/GraphLabelVolumeFlow.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelVolumeFlow_detail {

using L = GraphLabelIndicator;
using LabelDefaults::Brush;
using LabelDefaults::Pen;
using namespace LabelMenu;

// Differs from kCosmetic by GSF_LabelPeriods alone. The look-back settings in the tables below use
// it, while pens, brushes, colours, widths and levels use kCosmetic.
constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// Packs a solid pen two pixels wide into the setting value type. The solid style matters: a LOGPEN
// with a dashed or dotted style keeps its pattern only at a width of one pixel or less.
DovraData widePen(COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, colour));
}

// A COLORREF is laid out as 0x00BBGGRR, so 0x008080 is red 128, green 128 and blue 0. It is a
// named function rather than a lambda because both the overbought and the oversold brush take it
// as their default maker.
DovraData olive()
{
    return Brush(0x008080);
}

// Builds the tail shared by most label menus, with the properties command supplied by the caller
// because several labels have their own id. By default the result has four entries (Copy, Paste,
// separator, Properties); with separated set to false it has three.
std::vector<VantroMenuItem> copyPaste(UINT properties, bool separated = true)
{
    std::vector<VantroMenuItem> m{Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste")};
    if (separated)
        m.push_back(Separator());
    m.push_back(Cmd(properties, "Properties..."));
    return m;
}

// Puts the signal line command and a separator in front of an existing menu. The vector is taken
// by value, so the caller's list is not altered. For CMF the four entries from copyPaste become
// six: Signal Line, separator, Copy, Paste, separator, Properties.
std::vector<VantroMenuItem> withSignalLine(std::vector<VantroMenuItem> rest)
{
    rest.insert(rest.begin(), {Cmd(ID_SignalLine, "Signal Line"), Separator()});
    return rest;
}

// Items and page rows are two separate lists: the first defines the settings, the second says
// which of them appear on the property page, in what order and under which headings. Rows with a
// null key are headings. A row finds its setting by key, so the spelling must match an item above
// it.
const SGraphSettings& chaikinTable()
{
    // The designated initializers have to follow the declaration order of the struct members, so a
    // new field cannot be slipped in at an arbitrary place. The number in L::Value identifies the
    // slot that holds the setting, and two items of one table must not share a number.
    static const SGraphSettings t{
        {
            {.key = "PeriodsFast", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(3); }, .caption = "Periods Fast",
             .description = "Fast look back periods of the Chaikin oscillator, usually 3", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodsSlow", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(10); }, .caption = "Periods Slow",
             .description = "Slow look back periods of the Chaikin oscillator, usually 10", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PenChaikin", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "Chaikin Pen",
             .description = "Pen used to draw the calculated Chaikin oscillator", .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Chaikin oscillator (Chaikin) calculation parameters"},
            {"PeriodsFast"},
            {"PeriodsSlow"},
            {nullptr, "Cosmetics", "Chaikin oscillator display cosmetics"},
            {"PenChaikin"},
        },
    };
    return t;
}

// Same layout as chaikinTable, with limits added to the period. The default of 20 lies inside the
// 5 to 50 range, and a changed default should stay inside it too.
const SGraphSettings& cmfTable()
{
    // The fill colour 0x80FF80 reads as blue 128, green 255, red 128, a light green. Because green
    // sits in the middle byte, this value looks the same in RGB and BGR order; other colours in
    // these tables do not.
    static const SGraphSettings t{
        {
            {.key = "PeriodsCMF", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(20); }, .clampMin = 5, .clampMax = 50, .caption = "Periods CMF",
             .description = "Look back periods used to calculate Chaikin Money Flow, usually 20", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PenCMF", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "CMF Pen",
             .description = "Pen used to draw the calculated CMF oscillator", .flags = kCosmetic},
            {.key = "BrushCMF", .kind = EGraphSettingKind::Brush, .member = L::Value<2>,
             .makeDefault = [] { return Brush(0x80FF80); }, .caption = "Fill Brush",
             .description = "Brush used to fill regions above and below the CMF neutral or zero axis",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Chaikin Money Flow (CMF) oscillator calculation parameters"},
            {"PeriodsCMF"},
            {nullptr, "Cosmetics", "Chaikin Money Flow (CMF) oscillator display cosmetics"},
            {"PenCMF"},
            {"BrushCMF"},
        },
    };
    return t;
}

// The MFI keys; the levels' defaults follow the calculation (70 and 30 for the money
// flow index, 0.8 and 0.2 for another calc type, which shows no rows of its own).
SGraphSettings mfiSettings(DovraData (*overbought)(), DovraData (*oversold)(), bool rows)
{
    // Slots 0 to 8 follow the item order, whereas the page shows a level before its pen and brush.
    // Reordering the rows is therefore harmless to the slots, but the numbers in L::Value must
    // stay unique and agree with whatever reads them.
    SGraphSettings t{
        {
            {.key = "PeriodsMFI", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(14); }, .clampMin = 5, .clampMax = 40,
             .caption = "Calculation Period",
             .description = "Specifies the calculation period (7 - 21) daily, weekly, monthly or yearly, usually 14",
             .flags = kPeriod, .after = L::RecalcOwner},
            {.key = "PenMFI", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "MFI Pen",
             .description = "Pen used to draw the calculated MFI series line", .flags = kCosmetic},
            {.key = "PenMedium", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
             .makeDefault = [] { return Pen(PS_DASHDOTDOT, 0x828282); }, .caption = "Medium Pen",
             .description = "Pen used to draw the Medium MFI bar", .flags = kCosmetic},
            {.key = "PenOBought", .kind = EGraphSettingKind::Pen, .member = L::Value<3>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x828282); }, .caption = "Overbought Pen",
             .description = "Pen used to annotate the Overbought bar", .flags = kCosmetic},
            {.key = "OBought", .kind = EGraphSettingKind::Double, .member = L::Value<4>, .makeDefault = overbought,
             .caption = "Overbought value", .description = "Arbitary over bought value, usual values (70,80,90)",
             .flags = kCosmetic},
            {.key = "BrushOBought", .kind = EGraphSettingKind::Brush, .member = L::Value<5>, .makeDefault = olive,
             .caption = "Overbought Brush",
             .description = "Brush used to fill over bought regions above the over bought bar", .flags = kCosmetic},
            {.key = "PenOSold", .kind = EGraphSettingKind::Pen, .member = L::Value<6>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x828282); }, .caption = "Oversold Pen",
             .description = "Pen used to annotate the Oversold bar", .flags = kCosmetic},
            {.key = "OSold", .kind = EGraphSettingKind::Double, .member = L::Value<7>, .makeDefault = oversold,
             .caption = "Oversold value", .description = "Arbitary over sold value, usual values (10,20,30)",
             .flags = kCosmetic},
            {.key = "BrushOSold", .kind = EGraphSettingKind::Brush, .member = L::Value<8>, .makeDefault = olive,
             .caption = "Oversold Brush", .description = "Brush used to fill over sold regions above the over sold bar",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Monet Flow Index (MFI) indicator calculation parameters"},
            {"PeriodsMFI"},
            {nullptr, "Cosmetics", "Money Flow Index (MFI) display cosmetics"},
            {"PenMFI"},
            {"PenMedium"},
            {nullptr, "Over Bought Analysis", "Money Flow Index (MFI) Overbought analysis settings"},
            {"OBought"},
            {"PenOBought"},
            {"BrushOBought"},
            {nullptr, "Over Sold Analysis", "Money Flow Index (MFI) over sold analysis settings"},
            {"OSold"},
            {"PenOSold"},
            {"BrushOSold"},
        },
    };
    // Only the page is emptied. The nine items stay, so the variant without rows still has its
    // settings, their defaults and the keys its legend refers to.
    if (!rows)
        t.page.clear();
    return t;
}

const SGraphSettings& mfiTable()
{
    // The unary levels are on the 0 to 100 scale of the money flow index. This is a separate
    // static from the one in mfiOtherTable because the defaults are part of the table itself.
    static const SGraphSettings t =
        mfiSettings([] { return DovraData(70.0); }, [] { return DovraData(30.0); }, true);
    return t;
}

const SGraphSettings& mfiOtherTable()
{
    // Passing false drops the property rows while 0.8 and 0.2 take the place of 70 and 30.
    // Everything else, including the period range of 5 to 40, is identical to mfiTable.
    static const SGraphSettings t = mfiSettings([] { return DovraData(0.8); }, [] { return DovraData(0.2); }, false);
    return t;
}

// On balance volume is a running total without a look-back period, so there is a single pen and no
// setting here that triggers a recalculation.
const SGraphSettings& obvTable()
{
    static const SGraphSettings t{
        {
            {.key = "PenOBV", .kind = EGraphSettingKind::Pen, .member = L::Value<0>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "OBV Pen",
             .description = "Pen used to draw the calculated OBV series data", .flags = kCosmetic},
        },
        {
            {nullptr, "Cosmetics", "On Balance Volume (OBV) display cosmetics"},
            {"PenOBV"},
        },
    };
    return t;
}

// The page lists the pen before the brush although the brush has the lower slot number. Slot order
// and display order are independent, so do not renumber the slots to match the page.
const SGraphSettings& efiTable()
{
    static const SGraphSettings t{
        {
            {.key = "PeriodsEFI", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(20); }, .clampMin = 5, .clampMax = 100, .caption = "EFI Periods",
             .description = "Number of volume bars or EFI periods, usually 20", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "BrushFill", .kind = EGraphSettingKind::Brush, .member = L::Value<1>,
             .makeDefault = [] { return Brush(0x00FF00); }, .caption = "EFI Brush",
             .description = "Brush used to fill the positive and negative regions", .flags = kCosmetic},
            {.key = "PenEFI", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "EFI Pen",
             .description = "Specifies the pen used to draw the calculated Elder Force Index (EFI) line",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Elder Force Index (EFI) calculation parameters"},
            {"PeriodsEFI"},
            {nullptr, "Cosmetics", "EFI display cosmetics"},
            {"PenEFI"},
            {"BrushFill"},
        },
    };
    return t;
}

// BrushFill is a setting without a caption, and it has no row on the page, so it keeps its key and
// slot but is not offered there. The rows also show Up before Down, the reverse of slots 3 and 2.
const SGraphSettings& aroonTable()
{
    // Read as COLORREF values, 0x0000FF for the Down pen is pure red and 0x00C000 for the Up pen
    // is a darker green. Swapping the bytes to RGB habit would turn the Down line blue.
    static const SGraphSettings t{
        {
            {.key = "PeriodsAroon", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(25); }, .caption = "Lookback Period",
             .description = "Aroon indication calculation lookback periods, usually 25", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "BrushFill", .kind = EGraphSettingKind::Brush, .member = L::Value<1>,
             .makeDefault = [] { return Brush(0x80FF80); }, .flags = kCosmetic},
            {.key = "PenAroonDown", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
             .makeDefault = [] { return widePen(0x0000FF); }, .caption = "Aroon Down",
             .description = "Pen used to draw the calculated Aroon-Down data series", .flags = kCosmetic},
            {.key = "PenAroonUp", .kind = EGraphSettingKind::Pen, .member = L::Value<3>,
             .makeDefault = [] { return widePen(0x00C000); }, .caption = "Aroon Up",
             .description = "Pen used to draw the calculated Aroon-Up data series", .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Aroon indicator (Aroon) oscillator calculation parameters"},
            {"PeriodsAroon"},
            {nullptr, "Cosmetics", "Aroon indicators display cosmetics"},
            {"PenAroonUp"},
            {"PenAroonDown"},
        },
    };
    return t;
}

// The bar settings of the volume and shorts labels (same keys, volume has more).
std::vector<SGraphSetting> barItems(const char* upPen, const char* upBrush, const char* downPen,
                                    const char* downBrush)
{
    // Mind the two orders. The parameters run up pen, up brush, down pen, down brush, but the
    // items come out as up pen (0), down pen (1), up brush (2), down brush (3). shortsTable
    // addresses them by these positions, so the sequence must not change. Both callers pass string
    // literals, which last for the whole run even if just the pointer is kept.
    return {
        {.key = "PenBarsUp", .kind = EGraphSettingKind::Pen, .member = L::Value<0>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = "Traded Up", .description = upPen,
         .flags = kCosmetic},
        {.key = "PenBarsDown", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x0000FF); }, .caption = "Traded Down", .description = downPen,
         .flags = kCosmetic},
        {.key = "BrushUp", .kind = EGraphSettingKind::Brush, .member = L::Value<2>,
         .makeDefault = [] { return Brush(0x00FF00); }, .caption = "Fill Brush", .description = upBrush,
         .flags = kCosmetic},
        {.key = "BrushDown", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
         .makeDefault = [] { return Brush(0x0000FF); }, .caption = "Fill Brush", .description = downBrush,
         .flags = kCosmetic},
    };
}

// Extends the four bar items with slots 4 to 8. No page rows are set here; stylePage adds them to
// a copy, depending on the draw style.
const SGraphSettings& volumeTable()
{
    // The lambda is called on the spot, so the table can be assembled with push_back and still be
    // a const static that is initialized once.
    static const SGraphSettings t = [] {
        SGraphSettings s;
        s.items = barItems("Color used to draw bars with current closing price greater than previous closing price",
                           "Brush used to fill the traded up bars",
                           "Color used to draw bars with current closing price less than previous closing price",
                           "Brush used to fill the traded down bars");
        // The u suffix makes the default an unsigned value, in line with the UInt kind. LineWidth
        // further down uses a plain int for the Int kind.
        s.items.push_back({.key = "ColorLineUp", .kind = EGraphSettingKind::UInt, .member = L::Value<4>,
                           .makeDefault = [] { return DovraData(0u); }, .caption = "Traded Up",
                           .description = "Color used to draw bars with current closing price greater than previous closing price",
                           .flags = kCosmetic});
        s.items.push_back({.key = "ColorLineDown", .kind = EGraphSettingKind::UInt, .member = L::Value<5>,
                           .makeDefault = [] { return DovraData(0u); }, .caption = "Traded Down",
                           .description = "Color used to draw bars with current closing price less than previous closing price",
                           .flags = kCosmetic});
        s.items.push_back({.key = "LineWidth", .kind = EGraphSettingKind::Int, .member = L::Value<6>,
                           .makeDefault = [] { return DovraData(1); }, .caption = "Line Width",
                           .description = "Thickness of volume line in pixels (1-12)", .flags = kCosmetic});
        // Carries the period flag like the other look-back settings but has no follow-up action,
        // no caption and no row in any of the volume pages of stylePage.
        s.items.push_back({.key = "PeriodsVolume", .kind = EGraphSettingKind::Int, .member = L::Value<7>,
                           .makeDefault = [] { return DovraData(20); }, .flags = kPeriod});
        // An on/off switch kept as an int, off by default. ShortsOn reads it under this exact key
        // and OnLabelContextRange flips it between 0 and 1.
        s.items.push_back({.key = "Shorts", .kind = EGraphSettingKind::Int, .member = L::Value<8>,
                           .makeDefault = [] { return DovraData(0); }, .flags = kCosmetic});
        return s;
    }();
    return t;
}

// Uses slots 0 to 6 with the same keys as volumeTable, so the pages of both labels can name the
// same rows. It has no PeriodsVolume and no "Shorts" key, which is why ShortsOn does not look for
// one on a shorts label.
const SGraphSettings& shortsTable()
{
    static const SGraphSettings t = [] {
        SGraphSettings s;
        s.items = barItems("Color used to draw bars where buyback volume exceeds short selling volume.",
                           "Brush used to fill short buy back bars",
                           "Color used to draw bars where short selling volume exceeds buyback volume.",
                           "Brush used to fill short selling bars");
        // Replaces the generic captions from barItems by position. Index 1 is the down pen, not
        // the up brush, hence Selling Pen in second place and the two brushes after it.
        s.items[0].caption = "Buyback Pen";
        s.items[1].caption = "Selling Pen";
        s.items[2].caption = "Buy Brush";
        s.items[3].caption = "Sell Brush";
        s.items.push_back({.key = "ColorLineUp", .kind = EGraphSettingKind::UInt, .member = L::Value<4>,
                           .makeDefault = [] { return DovraData(0x00FF00u); }, .caption = "Buyback Pen",
                           .description = "Color used to draw lines where buyback volume exceeds short selling volume.",
                           .flags = kCosmetic});
        s.items.push_back({.key = "ColorLineDown", .kind = EGraphSettingKind::UInt, .member = L::Value<5>,
                           .makeDefault = [] { return DovraData(0x0000FFu); }, .caption = "Selling Pen",
                           .description = "Color used to draw lines where short selling volume exceeds buyback volume.",
                           .flags = kCosmetic});
        s.items.push_back({.key = "LineWidth", .kind = EGraphSettingKind::Int, .member = L::Value<6>,
                           .makeDefault = [] { return DovraData(2); }, .caption = "Line Width",
                           .description = "Thickness of Short selling lines in pixels (1-12)", .flags = kCosmetic});
        return s;
    }();
    return t;
}

// The pages of the volume and shorts labels by draw style: the table's settings with
// the rows of that style.
const SGraphSettings& stylePage(bool shorts, int style)
{
    // Copies the base table and replaces its page in the copy. The shared table keeps its empty
    // page, and each variant still holds the full item list, so rows can refer to any key of the
    // base.
    auto make = [](const SGraphSettings& base, std::vector<SGraphSettingRow> rows) {
        SGraphSettings s = base;
        s.page = std::move(rows);
        return s;
    };
    // All seven variants are built on the first call, whichever label or style asks, so that call
    // also builds both volumeTable and shortsTable. Later calls just pick a reference.
    static const SGraphSettings volumeBars = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume bars display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings volumeOpp = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume (Opposing Bars) display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings volumeLines = make(
        volumeTable(), {{nullptr, "Cosmetics", "Volume (Lines) display cosmetics"}, {"ColorLineUp"}, {"ColorLineDown"},
                        {"LineWidth"}});
    static const SGraphSettings shortsBars = make(
        shortsTable(), {{nullptr, "Cosmetics", "Short selling bars, display cosmetics"}, {"PenBarsUp"}, {"BrushUp"},
                        {"PenBarsDown"}, {"BrushDown"}});
    static const SGraphSettings shortsOpp = make(
        shortsTable(), {{nullptr, "Cosmetics", "Shorts (Opposing Bars) display cosmetics"}, {"PenBarsUp"},
                        {"BrushUp"}, {"PenBarsDown"}, {"BrushDown"}});
    // These rows give their own caption and description next to the key. The same two colour
    // settings serve the plain line style, but here the colours stand for a falling or rising
    // total instead of buyback against selling volume.
    static const SGraphSettings shortsPoTotal = make(
        shortsTable(),
        {{nullptr, "Cosmetics", "Shorts (Percentage of Totals) display cosmetics"},
         {"ColorLineUp", "Buyback Color",
          "Color used to draw lines where total short selling volume is decreasing (buybacks)."},
         {"ColorLineDown", "Selling Color", "Color used to draw lines where total short selling volume is increasing."},
         {"LineWidth"}});
    static const SGraphSettings shortsLines = make(
        shortsTable(), {{nullptr, "Cosmetics", "Shorts (Lines) display cosmetics"}, {"ColorLineUp"}, {"ColorLineDown"},
                        {"LineWidth"}});
    // Styles without a branch of their own get the line page, including 1 (line) and the 0 that
    // ownerStyle returns without an owner. For example, style 4 gives the percentage page for
    // shorts but the line page for volume.
    if (!shorts)
        return style == 2 ? volumeBars : style == 3 ? volumeOpp : volumeLines;
    return style == 2 ? shortsBars : style == 3 ? shortsOpp : style == 4 ? shortsPoTotal : shortsLines;
}

// Used twice by DescVolume, as the label's menu and as the tail of its overlay menu, so an entry
// added here shows up in both. The three style commands must also be known to both handlers of
// GraphLabelVolume.
std::vector<VantroMenuItem> volumeMenu()
{
    return {Cmd(ID_VolumeBar, "Bar"), Cmd(ID_VolumeOppBars, "Oppositing Bars"), Cmd(ID_VolumeLine, "Line"),
            Separator(), Cmd(ID_VolumeShorts, "Shorts"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
            Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_LabelProperties, "Properties...")};
}

// The style block common to the shorts menu and its overlay menu. PoTotal exists only here; the
// volume menu has no counterpart.
std::vector<VantroMenuItem> shortsStyles()
{
    return {Cmd(ID_ShortsBar, "Bar"), Cmd(ID_ShortsOppBars, "Oppositing Bars"), Cmd(ID_ShortsLine, "Line"),
            Cmd(ID_ShortsPoTotal, "PoTotal Line")};
}

}   // namespace GraphLabelVolumeFlow_detail

using namespace GraphLabelVolumeFlow_detail;

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescChaikin()
{
    // The table is given as a function, not as a finished object, so creating the descriptor does
    // not itself build the table. The names in braces, such as {PeriodsFast}, and the pen name in
    // the legend are keys of chaikinTable.
    static const SIndicatorLabelDesc d{
        .name = "Chaikin", .priority = 2000, .marker = "$LabelChaikin", .settings = chaikinTable,
        .legend = {{"Chaikin{EA} ({PeriodsFast},{PeriodsSlow}) "}, {"{V} ", 0, 0, "PenChaikin", true}},
        .menu = copyPaste(ID_ChaikinProperties), .expanding = false, .refKind = "Chaikin",
        .refTitle = "External Chaikin web references",
        .refDescription = "Chaikin Oscillator (Chaikin) Chart, reference URL's", .caption = "Chaikin Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescCMF()
{
    // The whole legend is one piece of text here, so unlike the Chaikin legend its value part
    // names no pen of its own.
    static const SIndicatorLabelDesc d{
        .name = "CMF", .priority = 2000, .marker = "$LabelCMF", .settings = cmfTable,
        .legend = {{"CMF{EA} ({PeriodsCMF}) {V}", 0, 3}}, .menu = withSignalLine(copyPaste(ID_CMFProperties)),
        .expanding = false, .refKind = "CMF", .refTitle = "External CMF web references",
        .refDescription = "Chaikin Money Flow (CMF) oscillator Chart, reference URL's", .caption = "CMF Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescMFI()
{
    // Splits the legend in two so that the value part can name PenMFI while the title and period
    // do not.
    static const SIndicatorLabelDesc d{
        .name = "MFI", .priority = 2000, .marker = "$LabelMFI", .settings = mfiTable,
        .legend = {{"MFI{EA} ({PeriodsMFI})"}, {" {V}", 0, 2, "PenMFI"}},
        .menu = withSignalLine(copyPaste(ID_MFIProperties)), .refKind = "MFI",
        .refTitle = "External MFI web references", .refDescription = "Money Flow Index (MFI) Chart, reference URL's",
        .caption = "MFI(TRADITIONAL) Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescMFIOther()
{
    // Name, marker, legend and menu match DescMFI; what differs is the table. The reference and
    // caption fields are not given, so they keep the defaults of the struct.
    static const SIndicatorLabelDesc d{
        .name = "MFI", .priority = 2000, .marker = "$LabelMFI", .settings = mfiOtherTable,
        .legend = {{"MFI{EA} ({PeriodsMFI})"}, {" {V}", 0, 2, "PenMFI"}},
        .menu = withSignalLine(copyPaste(ID_MFIProperties)),
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescOBV()
{
    // The overlay menu is a second, independent list: it starts with the overlay command and has
    // no separator before Properties. A change to copyPaste reaches the normal menu but not this
    // one.
    static const SIndicatorLabelDesc d{
        .name = "OBV", .priority = 2000, .marker = "$LabelOBV", .settings = obvTable,
        .legend = {{"OBV{EA}"}, {" {V}", 0, 0, nullptr, true}}, .menu = copyPaste(ID_OBVProperties), .expanding = false,
        .refKind = "OBV", .refTitle = "External OBV web references",
        .refDescription = "On Balance Volume (OBV) Chart, reference URL's",
        .caption = "On Balance Volume (OBV) Chart Label", .overlayPopup = "OBVOverlayLabel(1)",
        .overlayMenu = {Cmd(ID_OBVOverlay, "On Balance Volume (OBV)"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
                        Cmd(ID_ObjectPaste, "Paste"), Cmd(ID_OBVProperties, "Properties...")},
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescEFI()
{
    // Asks copyPaste for the short form, so this menu has three entries and no separator.
    static const SIndicatorLabelDesc d{
        .name = "EFI", .priority = 2000, .marker = "$LabelEFI", .settings = efiTable,
        .legend = {{"EFI{EA} ({PeriodsEFI}) {V}", 0, 0}}, .menu = copyPaste(ID_EFIProperties, false), .refKind = "EFI",
        .refTitle = "External EFI web references", .refDescription = "Elder Force Index (EFI) Chart, reference URL's",
        .caption = "EFI Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescAroon()
{
    // The legend text holds just the name and the period, with no {V} part, although legendValues
    // is 2.
    static const SIndicatorLabelDesc d{
        .name = "Aroon", .priority = 2000, .marker = "$LabelAroon", .settings = aroonTable,
        .legend = {{"AROON{EA} ({PeriodsAroon})"}}, .legendValues = 2,
        .menu = [] {
            // Three entries of its own followed by the four from copyPaste make seven. The lambda
            // runs once, when the static descriptor is initialized.
            std::vector<VantroMenuItem> m{Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"),
                                          Separator()};
            // The temporary vector lives until the loop ends, so binding references to its
            // elements is valid; push_back then copies each entry.
            for (VantroMenuItem& i : copyPaste(ID_AroonProperties))
                m.push_back(i);
            return m;
        }(),
        .expanding = false, .refKind = "Aroon", .refTitle = "External Aroon web references",
        .refDescription = "Aroon Chart, reference URL's", .caption = "Aroon Chart Label", .ownerRows = true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescVolume()
{
    // The settings field names volumeTable, whose page is empty. The cosmetic rows come from
    // GraphLabelVolume::LatchWithQelpropsWnd, which passes a stylePage variant instead.
    static const SIndicatorLabelDesc d{
        .name = "Volume", .priority = 20170, .marker = "$LabelVolume", .settings = volumeTable,
        .legend = {{"Volume{EA}"}, {" {V}", 0, 0, nullptr, true}}, .legendValues = 2, .menu = volumeMenu(),
        .expanding = false, .refKind = "Volume", .refTitle = "External (Volume) web references",
        .refDescription = "Volume Chart, reference URL's", .caption = "Volume Chart Label",
        .overlayPopup = "VolumeOverlayLabel(0)",
        .overlayMenu = [] {
            // Two leading entries plus the ten of volumeMenu give twelve. Copy, Paste and
            // Properties are already part of that list and must not be added again.
            std::vector<VantroMenuItem> m{Cmd(ID_VolumeOverlay, "Volume"), Separator()};
            for (VantroMenuItem& i : volumeMenu())
                m.push_back(i);
            return m;
        }(),
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelVolumeFlow::DescShorts()
{
    // The legend placeholder {Type} is not a key of shortsTable, unlike the period names in the
    // other legends.
    static const SIndicatorLabelDesc d{
        .name = "Shorts", .priority = 20170, .marker = "$LabelShorts", .settings = shortsTable,
        .legend = {{"Shorts{EA}({Type})"}, {" {V}", 0, 0, nullptr, true}},
        .menu = [] {
            // Four styles, a separator and the four entries of copyPaste give nine.
            std::vector<VantroMenuItem> m = shortsStyles();
            m.push_back(Separator());
            for (VantroMenuItem& i : copyPaste(ID_LabelProperties))
                m.push_back(i);
            return m;
        }(),
        .expanding = false, .refKind = "Shorts", .refTitle = "Shorts - Short positions overlay",
        .refDescription = "Shorts Overlay reference URL's, calculation and cosmetic parameters",
        .caption = "Shorts Data Series", .overlayPopup = "ShortsLabelOverlay(1)",
        .overlayMenu = [] {
            // Ten entries: the overlay command and a separator, four styles, a separator, then
            // Copy, Paste and Properties without the separator that the normal menu has between
            // them.
            std::vector<VantroMenuItem> m{Cmd(ID_ShortsOverlay, "Shorts"), Separator()};
            for (VantroMenuItem& i : shortsStyles())
                m.push_back(i);
            m.push_back(Separator());
            for (VantroMenuItem& i : copyPaste(ID_LabelProperties, false))
                m.push_back(i);
            return m;
        }(),
    };
    return d;
}

// The descriptor is chosen from the parameter and not from m_shorts, because the base class is
// constructed before the member has a value. The choice holds for the label's lifetime; nothing in
// the class changes m_shorts later.
GraphLabelVolume::GraphLabelVolume(GraphDSeries* owner, bool shorts)
    : GraphLabelIndicator(owner, shorts ? GraphLabelVolumeFlow::DescShorts() : GraphLabelVolumeFlow::DescVolume()),
      m_shorts(shorts)
{
}

// Returns the stored number as it is, so callers should test for nonzero rather than compare with
// 1. A setting that is not found counts as off.
int GraphLabelVolume::ShortsOn()
{
    DovraData* d = m_shorts ? nullptr : Setting("Shorts");
    return d ? d->c_int() : 0;
}

// Gives 0 when there is no owner. No menu entry maps to 0, so no style is marked as current, and
// stylePage falls back to its line page.
int GraphLabelVolume::ownerStyle() const
{
    const GraphDSeries* owner = GetOwnerSeries();
    return owner ? owner->GetDrawStyle() : 0;
}

// Fills the page in display order: reference links, the rows for the current style, then the
// common part. The style is read at the time of the call, so the rows reflect the owner as it is
// when the page is built. Returns the parent passed in, or null when there is no pane.
CMFCPropertyGridProperty* GraphLabelVolume::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                 CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return nullptr;
    const SIndicatorLabelDesc& d = Desc();
    CMFCPropertyGridProperty* links =
        pane->AddGroup_HEADING(parent, QString::fromLatin1(d.refTitle), QString::fromLatin1(d.refDescription));
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, links, QString::fromLatin1(d.refKind));
    // The links group starts folded so that the cosmetic rows below it are in view. It may be
    // null, and in that case the rest of the page is still added.
    if (links)
        links->Expand(false);
    AddSettingRows(stylePage(m_shorts, ownerStyle()), pane, parent);
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}

// Translates a menu id to a draw style: 1 line, 2 bar, 3 opposing bars, and 4 percentage of totals
// for shorts. A 0 means the id is not a style command. stylePage and OnUpdateLabelContextRange
// rely on the same numbers, so a new style has to be added in all three.
void GraphLabelVolume::OnLabelContextRange(unsigned id)
{
    GraphDSeries* owner = GetOwnerSeries();
    int style = 0;
    if (!m_shorts) {
        style = id == ID_VolumeBar ? 2 : id == ID_VolumeLine ? 1 : id == ID_VolumeOppBars ? 3 : 0;
        if (id == ID_VolumeShorts) {
            // Any nonzero value turns into 0, and 0 turns into 1. The value is written before the
            // recalculation below so that the owner works with the new state.
            if (DovraData* on = Setting("Shorts"))
                *on = DovraData(on->c_int() == 0 ? 1 : 0);
            if (owner)
                owner->RecalcDSet(GRM_DSet, 1);
        }
    } else {
        style = id == ID_ShortsBar ? 2 : id == ID_ShortsLine ? 1 : id == ID_ShortsOppBars ? 3
              : id == ID_ShortsPoTotal                      ? 4
                                                            : 0;
    }
    // For ID_VolumeShorts the style is still 0, so this block is skipped and the owner
    // recalculates once, not twice. The new style is set before the recalculation for the same
    // reason as the switch above.
    if (style && owner) {
        owner->SetDrawStyle(style);
        owner->RecalcDSet(GRM_DSet, 1);
    }
    InvalidateParentWnd();
}

// Starts from disabled and enables just the ids it recognises, so an id missing from the mapping
// shows up greyed. The mapping mirrors OnLabelContextRange.
void GraphLabelVolume::OnUpdateLabelContextRange(VantroCmdUI& ui)
{
    ui.Enable(false);
    const int style = ownerStyle();
    const unsigned id = ui.m_nID;
    int itemStyle = 0;
    if (!m_shorts) {
        itemStyle = id == ID_VolumeBar ? 2 : id == ID_VolumeLine ? 1 : id == ID_VolumeOppBars ? 3 : 0;
        if (id == ID_VolumeShorts) {
            // The "Shorts" entry is a check mark independent of the draw style, so it returns
            // before the radio handling. Any nonzero setting is shown as checked.
            ui.SetCheck(ShortsOn() ? 1 : 0);
            ui.Enable(true);
            return;
        }
    } else {
        itemStyle = id == ID_ShortsBar ? 2 : id == ID_ShortsLine ? 1 : id == ID_ShortsOppBars ? 3
                  : id == ID_ShortsPoTotal                      ? 4
                                                                : 0;
    }
    if (!itemStyle)
        return;
    // With owner style 3, for instance, the opposing bars entry gets the radio mark and the other
    // styles lose it, yet all of them stay selectable.
    ui.SetRadio(style == itemStyle);
    ui.Enable(true);
}
