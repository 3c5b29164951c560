/*
 * Describes eight momentum oscillator labels as data: the settings a label holds, the rows of its
 * property page, the text of its legend and the entries of its menu. A descriptor receives its
 * table function uncalled, so the settings table is built when that function first runs. Setting
 * keys tie the parts together: page rows, legend placeholders and legend colour names repeat the
 * key strings of the table, so a key renamed in one place must be renamed in the others. Tables
 * and descriptors are function-local statics, built once on first use and returned by const
 * reference.
 */
#include "Labels/GraphLabelMomentum.h"

namespace GraphLabelMomentum_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

// GSF_LabelPeriods is the one bit that tells a calculation period from a cosmetic item. A new
// period that should be treated as a period at paste time needs this constant; with kCosmetic it
// would be copied like a pen.
constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
// Serves pens, brushes and colours. The items that use it set no "after" hook, since they change
// how a series is drawn and not its values.
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// Packs a solid LOGPEN into the record form in which a pen setting is held. COLORREF is laid out
// as 0x00BBGGRR, so 0x0000FF is pure red and not blue, and 0x00C000 is a green of strength 192.
DovraData pen(uint32_t width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, width, colour));
}
// These helpers take no arguments so that they can be named directly as makeDefault. A call
// returns a new DovraData by value, so labels do not share a default pen.
DovraData black() { return pen(1, 0x000000); }
DovraData red() { return pen(1, 0x0000FF); }
// The digit in the name is the pen width: green2 and red2 draw with width 2, black and red with
// width 1.
DovraData green2() { return pen(2, 0x00C000); }
DovraData red2() { return pen(2, 0x0000FF); }

// The menu of a label with buy and sell signals, one with the signal line, one with neither.
std::vector<VantroMenuItem> signalsMenu(UINT properties)
{
    // The caller passes only the command of its own Properties entry; the other commands are
    // shared by the labels that use this menu. TRIX, KST and TSI do. The list order is the order
    // of the entries.
    return {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"), Separator(),
            Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")};
}
std::vector<VantroMenuItem> signalLineMenu(UINT properties)
{
    // ROC and Coppock use this menu. It carries one signal entry where signalsMenu has two; the
    // copy, paste and properties part is the same.
    return {Cmd(ID_SignalLine, "Signal Line"), Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"),
            Separator(), Cmd(properties, "Properties...")};
}
std::vector<VantroMenuItem> plainMenu(UINT properties)
{
    // PVO and PMO use this menu, as does no label with a signal toggle.
    return {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")};
}

// The PVO settings: three periods in slots 0 to 2, two pens in 3 and 4, then the histogram's
// colour and brush in 5 and 6. A slot is the N of L::Value<N> and must stay unique within the
// table, because two items with the same accessor would read and write one value.
const SGraphSettings& pvoTable()
{
    // The periods go with every paste (no period flag).
    constexpr unsigned period = GSF_Checked | GSF_Copy;
    // The first list defines the items, the second lays out the page. A page row with a null key
    // is a heading with its own title and text; a row with only a key refers to an item of the
    // first list, which holds its caption and description. The default's C++ type follows the
    // item's kind: 12 is an int for an Int item, while the histogram colour is written 0u to make
    // it unsigned for UInt. Periods name RecalcOwner because the series depends on them.
    static const SGraphSettings t{
        {
            {.key = "EMAperiodLow", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(12); }, .caption = "EMA period low",
             .description = "Low exponential moving average periods (12) daily, weekly, monthly or yearly",
             .flags = period, .after = L::RecalcOwner},
            {.key = "EMAperiodHigh", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(26); }, .caption = "EMA period high",
             .description = "High exponential moving average periods (26) daily, weekly, monthly or yearly",
             .flags = period, .after = L::RecalcOwner},
            {.key = "EMAperiodPVO", .kind = EGraphSettingKind::Int, .member = L::Value<2>,
             .makeDefault = [] { return DovraData(9); }, .caption = "Signal Period",
             .description = "PVO signal periods (9) daily, weekly, monthly or yearly", .flags = period,
             .after = L::RecalcOwner},
            {.key = "LogPenPVO", .kind = EGraphSettingKind::Pen, .member = L::Value<3>, .makeDefault = black,
             .caption = "PVO Pen", .description = "Pen used to draw the PVO series line", .flags = kCosmetic},
            {.key = "LogPenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<4>, .makeDefault = red,
             .caption = "Signal Pen", .description = "Pen used to draw the Signal series line", .flags = kCosmetic},
            {.key = "HistogramColor", .kind = EGraphSettingKind::UInt, .member = L::Value<5>,
             .makeDefault = [] { return DovraData(0u); }, .caption = "Histogram color",
             .description = "Color used to draw the PVO series histogram bars", .flags = kCosmetic},
            {.key = "HistogramBrush", .kind = EGraphSettingKind::Brush, .member = L::Value<6>,
             .makeDefault = [] { return LabelDefaults::Brush(0x80FF80); }, .caption = "Histogram Brush",
             .description = "Brush used to draw the PVO series histogram bars", .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Percentage Volume Oscillator (PVO) calculation parameters"},
            {"EMAperiodLow"},
            {"EMAperiodHigh"},
            {"EMAperiodPVO"},
            {nullptr, "Cosmetics", "Percentage Volume Oscillator (PVO) display cosmetics"},
            {"LogPenPVO"},
            {"LogPenSignal"},
            {"HistogramColor"},
            {"HistogramBrush"},
        },
    };
    return t;
}

// Unlike pvoTable, the PMO periods use kPeriod and so carry the period flag. They fill slots 0 to
// 2, with the pens in 3 and 4. No clamp is given, so the limits are whatever SGraphSettings items
// have by default.
const SGraphSettings& pmoTable()
{
    // The page rows follow the order of the items here, but nothing relies on that: rows find
    // their item by key, as tsiTable shows with a different order.
    static const SGraphSettings t{
        {
            {.key = "PeriodsPMO1", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(35); }, .caption = "Primary Periods PMO",
             .description = "Primary number of smoothing periods used to calculate PMO, usually 35", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodsPMO2", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(20); }, .caption = "Secondary Periods PMO",
             .description = "Secondary number of smoothing periods used to calculate PMO, usually 20", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodsEMA", .kind = EGraphSettingKind::Int, .member = L::Value<2>,
             .makeDefault = [] { return DovraData(9); }, .caption = "Periods Signal",
             .description = "Exponentially Smoothed (PMO) signal line periods, usually 10", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PenPMO", .kind = EGraphSettingKind::Pen, .member = L::Value<3>, .makeDefault = green2,
             .caption = "Pen PMO", .description = "Pen used to draw the PMO indicator", .flags = kCosmetic},
            {.key = "PenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<4>, .makeDefault = red2,
             .caption = "Pen Signal Line", .description = "Pen used to draw the PMO indicator signal line",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Price Momentum Oscillator (PMO) indicator calculation parameters"},
            {"PeriodsPMO1"},
            {"PeriodsPMO2"},
            {"PeriodsEMA"},
            {nullptr, "Cosmetics", "PMO indicator display cosmetics"},
            {"PenPMO"},
            {"PenSignal"},
        },
    };
    return t;
}

// TRIX has two periods, so its pens start at slot 2 and not at 3 as in pmoTable. The keys are
// "PeriodEMA" and "PeriodSignal", without the plural "Periods" of the other tables; DescTRIX lists
// the plural spellings as renames to them.
const SGraphSettings& trixTable()
{
    static const SGraphSettings t{
        {
            {.key = "PeriodEMA", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(15); }, .caption = "Periods TRIX",
             .description = "Look back periods used to calculate TRIX, usually 15", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodSignal", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(9); }, .caption = "Periods Signal",
             .description = "Triple Smoothed Exponential Moving Average (TRIX) signal line periods, usually 9",
             .flags = kPeriod, .after = L::RecalcOwner},
            {.key = "PenTRIX", .kind = EGraphSettingKind::Pen, .member = L::Value<2>, .makeDefault = green2,
             .caption = "Pen TRIX", .description = "Pen used to draw the TRIX indicator", .flags = kCosmetic},
            {.key = "PenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<3>, .makeDefault = red2,
             .caption = "Pen Signal Line", .description = "Pen used to draw the TRIX indicator signal line",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Triple Smoothed Exponential Moving Average (TRIX) indicator calculation parameters"},
            {"PeriodEMA"},
            {"PeriodSignal"},
            {nullptr, "Cosmetics", "TRIX indicator display cosmetics"},
            {"PenTRIX"},
            {"PenSignal"},
        },
    };
    return t;
}

// The smallest table: one period in slot 0 and one pen in slot 1. The period has the widest clamp
// of these tables, 5 to 250, and its default of 20 lies inside it.
const SGraphSettings& rocTable()
{
    // The clamp members stand between makeDefault and caption because designated initialisers must
    // follow the declaration order of the struct; a member moved out of that order does not
    // compile.
    static const SGraphSettings t{
        {
            {.key = "PeriodsROC", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(20); }, .clampMin = 5, .clampMax = 250, .caption = "ROC Periods",
             .description = "Specifies Rate-of-Change (ROC) oscillator lookback period, usually 12", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PenROC", .kind = EGraphSettingKind::Pen, .member = L::Value<1>, .makeDefault = black,
             .caption = "ROC Pen", .description = "Pen used to draw the Rate-of-Change (ROC) oscillator",
             .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Rate of Change (ROC) oscillator calculation parameters"},
            {"PeriodsROC"},
            {nullptr, "Cosmetics", "Rate of Change (ROC) oscillator display cosmetics"},
            {"PenROC"},
        },
    };
    return t;
}

// KST and Ratio: the same nine periods; the line pen, the texts naming the line differ.
struct KSTKind
{
    // Used twice by kstTable, as the key of the pen item and as the key of its page row, so the
    // two cannot drift apart. The legend of the matching descriptor does not name this pen.
    const char* linePen;
    // The six members are all plain strings and are filled by position, so two swapped arguments
    // compile silently and merely put a text in the wrong place. Keep the order of these members
    // and of both kstTable calls in step.
    const char* calculations;
    const char* cosmetics;
    const char* penCaption;
    const char* penDescription;
    const char* signalDescription;
};

// Builds one table from the shared period lists and the texts in k. It reads k only during the
// call; the strings it passes on are literals, so they outlive the temporary KSTKind of the
// callers. The result is a new object per call, which is why kstSettings and ratioSettings store
// it in a static.
SGraphSettings kstTable(const KSTKind& k)
{
    struct Period
    {
        const char* key;
        const char* caption;
        const char* description;
    };
    // This list, members and defaults are parallel: index i means the same period in all three.
    // For i = 7 that gives "PeriodsSMA4", slot 7 and a default of 15. The four rate-of-change
    // periods come first, then the four averages over them, then the signal line.
    static const Period periods[] = {
        {"PeriodsROC1", "Periods ROC1", "Look back periods for Rate of Change calculation 1"},
        {"PeriodsROC2", "Periods ROC2", "Look back periods for Rate of Change calculation 2"},
        {"PeriodsROC3", "Periods ROC3", "Look back periods for Rate of Change calculation 3"},
        {"PeriodsROC4", "Periods ROC4", "Look back periods for Rate of Change calculation 4"},
        {"PeriodsSMA1", "Periods SMA1", "Periods used for Rate of Change ROC1, Simple Moving Average calculation SMA1"},
        {"PeriodsSMA2", "Periods SMA2", "Periods used for Rate of Change ROC2, Simple Moving Average calculation SMA2"},
        {"PeriodsSMA3", "Periods SMA3", "Periods used for Rate of Change ROC3, Simple Moving Average calculation SMA3"},
        {"PeriodsSMA4", "Periods SMA4", "Periods used for Rate of Change ROC4, Simple Moving Average calculation SMA4"},
        {"PeriodsSignal", "Periods Signal", "Periods used for signal line, Simple Moveing Average calculation"},
    };
    using Member = DovraData& (*)(GraphObject&);
    // The slot is a template argument and must be a compile-time constant, so the loop cannot
    // write L::Value<i>. This array turns the running index into the matching accessor.
    static const Member members[] = {L::Value<0>, L::Value<1>, L::Value<2>, L::Value<3>, L::Value<4>,
                                     L::Value<5>, L::Value<6>, L::Value<7>, L::Value<8>};
    // Lambdas without captures convert to plain function pointers, which lets them sit in an
    // array. In the order of periods the defaults are 10, 15, 20, 30 for ROC1 to ROC4, 10, 10, 10,
    // 15 for SMA1 to SMA4, and 9 for the signal.
    static DovraData (*const defaults[])() = {
        [] { return DovraData(10); }, [] { return DovraData(15); }, [] { return DovraData(20); },
        [] { return DovraData(30); }, [] { return DovraData(10); }, [] { return DovraData(10); },
        [] { return DovraData(10); }, [] { return DovraData(15); }, [] { return DovraData(9); }};
    // Items and page are filled side by side below. The order of the push_back calls on page is
    // the row order, so a heading has to be pushed before the rows that belong under it.
    SGraphSettings t;
    t.page.push_back({nullptr, "Calculations", k.calculations});
    // The bound is written out and not taken from the arrays. A tenth period needs an entry in all
    // three arrays, a bound of 10 and new slots for the two pens, which now hold 9 and 10; a bound
    // above the array length would read past the end.
    for (size_t i = 0; i < 9; ++i) {
        // All nine periods share the clamp 1 to 100, the period flag and the recalculation hook;
        // only key, slot, default and texts vary with i. The defaults run from 9 to 30 and so fit
        // the clamp.
        t.items.push_back({.key = periods[i].key, .kind = EGraphSettingKind::Int, .member = members[i],
                           .makeDefault = defaults[i], .clampMin = 1, .clampMax = 100, .caption = periods[i].caption,
                           .description = periods[i].description, .flags = kPeriod, .after = L::RecalcOwner});
        // The row holds the key alone, as in the hand-written tables, and leaves caption and
        // description to the item just added.
        t.page.push_back({periods[i].key});
    }
    // The first slot after the periods. Its key differs between the two labels, "PenKST" or
    // "PenRatio", while the slot is the same.
    t.items.push_back({.key = k.linePen, .kind = EGraphSettingKind::Pen, .member = L::Value<9>, .makeDefault = black,
                       .caption = k.penCaption, .description = k.penDescription, .flags = kCosmetic});
    // The signal pen keeps the same key in both tables, so both legends can refer to "PenSignal"
    // whatever the line pen is called.
    t.items.push_back({.key = "PenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<10>, .makeDefault = red,
                       .caption = "Pen Signal Line", .description = k.signalDescription, .flags = kCosmetic});
    // Pushed after the loop so that the period rows stay under "Calculations" and only the two
    // pens fall under this heading.
    t.page.push_back({nullptr, "Cosmetics", k.cosmetics});
    t.page.push_back({k.linePen});
    t.page.push_back({"PenSignal"});
    return t;
}

const SGraphSettings& kstSettings()
{
    // The static keeps the table alive after the call and makes kstTable run once; returning a
    // reference to its result directly would leave the reference dangling. The arguments follow
    // the member order of KSTKind.
    static const SGraphSettings t = kstTable({"PenKST", "Pring's Know Sure Thing (KST) calculation parameters",
                                              "Martin Pring's KST oscillator display cosmetics", "Pen KST",
                                              "Pen used to draw the Know Sure Thing (KST) line",
                                              "Pen used to draw the KST signal line"});
    return t;
}

const SGraphSettings& ratioSettings()
{
    // Has its own static, so the KST and Ratio tables are separate objects even though their
    // periods, defaults and clamps are equal.
    static const SGraphSettings t = kstTable({"PenRatio", "Know Sure Thing (Ratio) calculation parameters",
                                              "Martin Pring's Ratio oscillator display cosmetics", "Pen Ratio",
                                              "Pen used to draw the Know Sure Thing (Ratio) line",
                                              "Pen used to draw the Ratio signal line"});
    return t;
}

// Two rate-of-change periods and one averaging period, all clamped to 5 to 50, with defaults 14,
// 11 and 10. There is a single pen and no signal pen, although the label's menu has a signal line
// entry.
const SGraphSettings& coppockTable()
{
    static const SGraphSettings t{
        {
            {.key = "PeriodsROCA", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(14); }, .clampMin = 5, .clampMax = 50, .caption = "Periods ROCA",
             .description = "Coppock curve lookback periods A, usually 14", .flags = kPeriod, .after = L::RecalcOwner},
            {.key = "PeriodsROCB", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(11); }, .clampMin = 5, .clampMax = 50, .caption = "Periods ROCB",
             .description = "Coppock curve lookback periods B, usually 11", .flags = kPeriod, .after = L::RecalcOwner},
            {.key = "PeriodsWMAA", .kind = EGraphSettingKind::Int, .member = L::Value<2>,
             .makeDefault = [] { return DovraData(10); }, .clampMin = 5, .clampMax = 50, .caption = "Periods WMA-A",
             .description = "Weighted moving average period of Rate of Change A, usually 10", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PenCoppock", .kind = EGraphSettingKind::Pen, .member = L::Value<3>, .makeDefault = black,
             .caption = "Coppock Pen", .description = "Pen used to draw the Coppock curve", .flags = kCosmetic},
        },
        {
            {nullptr, "Calculations", "Coppock curve calculation parameters"},
            {"PeriodsROCA"},
            {"PeriodsROCB"},
            {"PeriodsWMAA"},
            {nullptr, "Cosmetics", "Coppock Oscillator display cosmetics"},
            {"PenCoppock"},
        },
    };
    return t;
}

// Here the pens take slots 0 and 1 and the periods 2 to 4, the reverse of the other tables.
const SGraphSettings& tsiTable()
{
    // The page still shows the periods first, because its rows are looked up by key and not by
    // item position or slot. The three periods default to 25, 13 and 7 within a clamp of 1 to 100.
    static const SGraphSettings t{
        {
            {.key = "PenTSI", .kind = EGraphSettingKind::Pen, .member = L::Value<0>, .makeDefault = black,
             .caption = "Pen TSI", .description = "Pen used to draw the calculated TSI series", .flags = kCosmetic},
            {.key = "PenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<1>, .makeDefault = red,
             .caption = "Pen Signal", .description = "Pen used to draw the calculated TSI signal line",
             .flags = kCosmetic},
            {.key = "PeriodsPC1", .kind = EGraphSettingKind::Int, .member = L::Value<2>,
             .makeDefault = [] { return DovraData(25); }, .clampMin = 1, .clampMax = 100, .caption = "Periods PC1",
             .description = "Look back periods used to exponentially smooth price change 1", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodsPC2", .kind = EGraphSettingKind::Int, .member = L::Value<3>,
             .makeDefault = [] { return DovraData(13); }, .clampMin = 1, .clampMax = 100, .caption = "Periods PC2",
             .description = "Look back periods used to exponentially smooth price change 2", .flags = kPeriod,
             .after = L::RecalcOwner},
            {.key = "PeriodsSignal", .kind = EGraphSettingKind::Int, .member = L::Value<4>,
             .makeDefault = [] { return DovraData(7); }, .clampMin = 1, .clampMax = 100, .caption = "Periods Signal",
             .description = "Look back periods used to exponentially smooth calculated TSI for signal line",
             .flags = kPeriod, .after = L::RecalcOwner},
        },
        {
            {nullptr, "Calculations", "True Strength Index (TSI) calculation parameters"},
            {"PeriodsPC1"},
            {"PeriodsPC2"},
            {"PeriodsSignal"},
            {nullptr, "Cosmetics", "True Strength Index (TSI) display cosmetics"},
            {"PenTSI"},
            {"PenSignal"},
        },
    };
    return t;
}

}   // namespace GraphLabelMomentum_detail

// The names Cmd, Separator and the menu helpers are visible in the Desc functions through the
// using directive: GraphLabelMomentum_detail itself pulls in LabelMenu, and such directives carry
// through.
const SIndicatorLabelDesc& GraphLabelMomentum::DescPVO()
{
    using namespace GraphLabelMomentum_detail;
    // The braces in the first legend piece name keys of pvoTable, so with the default periods it
    // starts "PVO(12,26,9)". The number after the text selects the value for {V}: 0, 1 and 2,
    // matching legendValues = 3. The last string names the setting that colours the piece; for the
    // histogram that is the UInt "HistogramColor" and not a pen. The first piece names none, so
    // "LogPenPVO" does not affect it.
    static const SIndicatorLabelDesc d{
        .name = "PVO", .priority = 2000, .marker = "$LabelPVO", .settings = pvoTable,
        .legend = {{"PVO({EMAperiodLow},{EMAperiodHigh},{EMAperiodPVO}) {V}, ", 0, 3}, {"{V}, ", 1, 3, "LogPenSignal"},
                   {"{V} ", 2, 3, "HistogramColor"}},
        .legendValues = 3, .menu = plainMenu(ID_PVOProperties), .expanding = false, .refKind = "PVO",
        .refTitle = "External (PVO) web references",
        .refDescription = "Percentage Volume Oscillator (PVO) Chart, reference URL's", .caption = "PVO Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescPMO()
{
    using namespace GraphLabelMomentum_detail;
    // The heading is a piece of its own without a {V}, which lets the PMO value after it take the
    // colour of "PenPMO" while the heading stays uncoloured. Two pieces show a value, hence
    // legendValues = 2.
    static const SIndicatorLabelDesc d{
        .name = "PMO", .priority = 2000, .marker = "$LabelPMO", .settings = pmoTable,
        .legend = {{"PMO{EA} ({PeriodsPMO1},{PeriodsPMO2},{PeriodsEMA})"}, {" {V}, ", 0, 3, "PenPMO"},
                   {"{V}", 1, 3, "PenSignal"}},
        .legendValues = 2, .menu = plainMenu(ID_PMOProperties), .expanding = false, .refKind = "PMO",
        .refTitle = "External (PMO) web references",
        .refDescription = "Price Momentum Oscillator (PMO) Chart, reference URL's", .caption = "PMO Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescTRIX()
{
    using namespace GraphLabelMomentum_detail;
    // In a rename pair the second name is a key of trixTable and the first is not. The pairs
    // cannot be guessed from the words: "PeriodsTRIX" goes to the signal period and "PeriodsEMA"
    // to the TRIX period, so a value of 9 under "PeriodsTRIX" belongs to "PeriodSignal".
    static const SIndicatorLabelDesc d{
        .name = "TRIX", .priority = 2000, .marker = "$LabelTRIX", .settings = trixTable,
        .legend = {{"TRIX{EA} ({PeriodEMA},{PeriodSignal})"}, {" {V}, ", 0, 3, "PenTRIX"}, {"{V}", 1, 3, "PenSignal"}},
        .legendValues = 2, .menu = signalsMenu(ID_TRIXProperties), .expanding = false, .refKind = "TRIX",
        .refTitle = "External (TRIX) web references",
        .refDescription = "Triple Smoothed Exponentual Moving Average (TRIX) Chart, reference URL's",
        .caption = "TRIX Chart Label",
        .renames = {{"PeriodsEMA", "PeriodEMA"}, {"PeriodsTRIX", "PeriodSignal"}, {"PenEMA", "PenSignal"}},
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescROC()
{
    using namespace GraphLabelMomentum_detail;
    // Heading and value share one piece, and the percent sign after {V} is literal text. With one
    // value shown, legendValues is left at the struct's default. The piece names no pen, so the
    // legend does not follow "PenROC".
    static const SIndicatorLabelDesc d{
        .name = "ROC", .priority = 2000, .marker = "$LabelROC", .settings = rocTable,
        .legend = {{"ROC{EA} ({PeriodsROC}) {V}%", 0, 2}}, .menu = signalLineMenu(ID_ROCProperties), .expanding = false,
        .refKind = "ROC", .refTitle = "External (ROC) web references",
        .refDescription = "Rate Of Change (ROC) Chart, reference URL's", .caption = "ROC Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescKST()
{
    using namespace GraphLabelMomentum_detail;
    // The two adjacent string literals join into one text, so the list of nine periods has no gap
    // at the break; with the defaults it reads (10,15,20,30,10,10,10,15,9). That piece names no
    // pen, while the signal value takes "PenSignal".
    static const SIndicatorLabelDesc d{
        .name = "KST", .priority = 2000, .marker = "$LabelKST", .settings = kstSettings,
        .legend = {
                   {"KST{EA} ({PeriodsROC1},{PeriodsROC2},{PeriodsROC3},{PeriodsROC4},{PeriodsSMA1},{PeriodsSMA2},{PeriodsSMA3},"
                    "{PeriodsSMA4},{PeriodsSignal}) {V}, ",
                    0, 2},
                   {"{V}", 1, 2, "PenSignal"}},
        .legendValues = 2, .menu = signalsMenu(ID_KSTProperties), .expanding = false, .refKind = "KST",
        .refTitle = "External KST web references",
        .refDescription = "Pring's Know Sure Thing (KST) Chart, reference URL's", .caption = "KST Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescRatio()
{
    using namespace GraphLabelMomentum_detail;
    // The legend has the same shape as KST's, with the literals merely split at another place. The
    // menu is written out here because its first entry is not one of the signal toggles of the
    // three helpers. No caption is set, unlike in the other descriptors.
    static const SIndicatorLabelDesc d{
        .name = "Ratio", .priority = 2000, .marker = "$LabelRatio", .settings = ratioSettings,
        .legend = {
                   {"Ratio{EA} ({PeriodsROC1},{PeriodsROC2},{PeriodsROC3},{PeriodsROC4},{PeriodsSMA1},{PeriodsSMA2},"
                    "{PeriodsSMA3},{PeriodsSMA4},{PeriodsSignal}) {V}, ",
                    0, 2},
                   {"{V}", 1, 2, "PenSignal"}},
        .legendValues = 2,
        .menu = {Cmd(ID_LabelNoAction, "Quotient..."), Separator(), Cmd(ID_ObjectCopy, "Copy"),
                 Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_RatioProperties, "Properties...")},
        .expanding = false, .refKind = "Ratio", .refTitle = "Ratio - Know Sure Thing",
        .refDescription = "Know Sure Thing (Ratio) reference URL's, calculation and cosmetic parameters",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescCoppock()
{
    using namespace GraphLabelMomentum_detail;
    // The heading piece ends in a space and the value piece follows in the colour of "PenCoppock".
    // Only one value is shown, so legendValues keeps its default, as for ROC.
    static const SIndicatorLabelDesc d{
        .name = "Coppock", .priority = 2000, .marker = "$LabelCoppock", .settings = coppockTable,
        .legend = {{"Coppock{EA} ({PeriodsROCA},{PeriodsROCB},{PeriodsWMAA}) "}, {"{V} ", 0, 2, "PenCoppock"}},
        .menu = signalLineMenu(ID_CoppockProperties), .expanding = false, .refKind = "Coppock",
        .refTitle = "External Coppock web references", .refDescription = "Coppock Curve Chart, reference URL's",
        .caption = "Coppock Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescTSI()
{
    using namespace GraphLabelMomentum_detail;
    // The placeholders list the periods in page order, giving (25,13,7) with the defaults; the
    // pens' lower slots play no part in it. Index 0 is the TSI value and index 1 the signal,
    // coloured by their own pens.
    static const SIndicatorLabelDesc d{
        .name = "TSI", .priority = 2000, .marker = "$LabelTSI", .settings = tsiTable,
        .legend = {{"TSI{EA} ({PeriodsPC1},{PeriodsPC2},{PeriodsSignal}) "}, {"{V}, ", 0, 2, "PenTSI"},
                   {"{V}", 1, 2, "PenSignal"}},
        .legendValues = 2, .menu = signalsMenu(ID_TSIProperties), .expanding = false, .refKind = "TSI",
        .refTitle = "External (TSI) web references",
        .refDescription = "True Strength Index (TSI) Chart, reference URL's", .caption = "TSI Chart Label",
    };
    return d;
}
