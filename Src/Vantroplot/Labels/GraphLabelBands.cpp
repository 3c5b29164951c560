/*
 * Builds the fixed descriptions from which the price-band and trailing-exit overlay labels work:
 * settings with defaults and limits, legend pieces, menu and captions. Small helpers make one
 * setting each, a table function gathers them with the list that orders them under headings, and a
 * Desc function ties a table to its legend and menu. Tables and descriptions are function-local
 * statics, built on first use and shared by every label of that kind. Setting keys are plain
 * strings repeated in the table, its ordering list and the legend, so a key must be changed in all
 * of them together.
 */
#include "Labels/GraphLabelBands.h"

#include "ObjectModel/VantroplotCodes.h"

namespace GraphLabelBands_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

// For the numeric settings, periods and multipliers alike. It differs from kCosmetic only by
// GSF_LabelPeriods, so the numbers carry that flag and the pens and brushes do not.
constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
// For pens and brushes, which change how the overlay looks and not what it calculates.
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// Packs a pen into the DovraData form a pen setting's default needs. The colour is a COLORREF with
// red in the low byte, so 0xFF0000 is blue, 0x0000FF red and 0x000080 dark red.
DovraData pen(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

// An int setting whose edit is kept within [lo, hi] (lo > hi: stored as entered) and
// recalculates the owner.
SGraphSetting intSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo,
                         double hi, const char* caption, const char* description)
{
    // The tables pass captureless lambdas for def, which convert to a plain function pointer; the
    // default is therefore made anew at each call and must not depend on local state.
    return {.key = key, .kind = EGraphSettingKind::Int, .member = member, .makeDefault = def, .clampMin = lo,
            .clampMax = hi, .caption = caption, .description = description, .flags = kPeriod, .after = L::RecalcOwner};
}

// The same limits and recalculation as intSetting, for a fractional value. Only the kind differs,
// so the default has to be a double: DovraData(3.0), not DovraData(3).
SGraphSetting doubleSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo,
                            double hi, const char* caption, const char* description)
{
    return {.key = key, .kind = EGraphSettingKind::Double, .member = member, .makeDefault = def, .clampMin = lo,
            .clampMax = hi, .caption = caption, .description = description, .flags = kPeriod, .after = L::RecalcOwner};
}

// Sets neither limits nor an after step: a pen has no range, and a new one leaves the calculated
// values as they are, so no recalculation of the owner is asked for here.
SGraphSetting penSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(),
                         const char* caption, const char* description)
{
    return {.key = key, .kind = EGraphSettingKind::Pen, .member = member, .makeDefault = def, .caption = caption,
            .description = description, .flags = kCosmetic};
}

// As penSetting, with the Brush kind; the default comes from LabelDefaults::Brush in the tables.
SGraphSetting brushSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(),
                           const char* caption, const char* description)
{
    return {.key = key, .kind = EGraphSettingKind::Brush, .member = member, .makeDefault = def, .caption = caption,
            .description = description, .flags = kCosmetic};
}

// The overlay's switch (none: no item, no separator), then the label's own commands.
std::vector<VantroMenuItem> menu(std::vector<VantroMenuItem> first)
{
    // The separator depends on whether the caller gave items, so it is decided before the common
    // commands are added. One switch gives six entries: switch, separator, Copy, Paste, separator,
    // Properties. An empty list gives the last four.
    std::vector<VantroMenuItem> items = std::move(first);
    if (!items.empty())
        items.push_back(Separator());
    for (const VantroMenuItem& m :
         {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_LabelProperties, "Properties...")})
        items.push_back(m);
    return items;
}

// Each L::Value<N> binds a key to one value slot, so the numbers must stay distinct within a
// table. The second list sets the order of display by key, with a null key opening a headed group;
// it may differ from the slot order, as SMAperiods (slot 1) before KValue (slot 0) does. Both
// numbers have limits 1 and 0, which is lo > hi, so an edit is stored as entered.
const SGraphSettings& bbTable()
{
    static const SGraphSettings t{
        {
            doubleSetting("KValue", L::Value<0>, [] { return DovraData(2.0); }, 1, 0, "K Value",
                          "Standard deviation multiplier for upper and lower bands, usually 2.0"),
            intSetting("SMAperiods", L::Value<1>, [] { return DovraData(20); }, 1, 0, "SMA Periods",
                       "Number of periods used to calculate simple moving average, usually 20"),
            brushSetting("BrushFill", L::Value<2>, [] { return LabelDefaults::Brush(0x80FF80); }, "Fill Brush",
                         "Brush used to fill between the upper and lower Bollinger Bands"),
            penSetting("PenBands", L::Value<3>, [] { return pen(PS_SOLID, 1, 0x00FF00); }, "Bands Pen",
                       "Pen used to draw and label the upper and lower Bollinger Bands"),
            penSetting("PenSMA", L::Value<4>, [] { return pen(PS_DOT, 1, 0x00FF00); }, "SMA Pen",
                       "Pen used to draw and label the simple moving average (SMA)"),
        },
        {
            {nullptr, "Calculations", "Bollinger Bands overlay calculation parameters"},
            {"SMAperiods"},
            {"KValue"},
            {nullptr, "Cosmetics", "Bollinger Bands (BB) overlay display cosmetics"},
            {"PenBands"},
            {"BrushFill"},
            {"PenSMA"},
        },
    };
    // The static outlives every caller, so the reference can be kept; its address is the same on
    // each call.
    return t;
}

// Here the pen holds slot 0 and the numbers slots 1 to 3, so slot numbers cannot be carried over
// from another table. The limits are real ones: both periods stay within 5 to 50 and the offset
// within 0.5 to 5.0, and the defaults 20, 10 and 3.0 lie inside them.
const SGraphSettings& keltnerTable()
{
    static const SGraphSettings t{
        {
            penSetting("PenChannels", L::Value<0>, [] { return pen(PS_SOLID, 2, 0x00C000); }, "Channels Pen",
                       "Specifies the pen used to draw upper and lower Keltner channels"),
            intSetting("PeriodsEMA", L::Value<1>, [] { return DovraData(20); }, 5, 50, "Periods EMA",
                       "Number of periods used to calculate exponentual moving average for closing price"),
            intSetting("PeriodsATR", L::Value<2>, [] { return DovraData(10); }, 5, 50, "Periods ATR",
                       "Number of periods used to calculate the Average True Range"),
            doubleSetting("OffsetsATR", L::Value<3>, [] { return DovraData(3.0); }, 0.5, 5.0, "Offset ATR",
                          "Offset factor used to extent ATR above and below the exponentual moving average"),
        },
        {
            {nullptr, "Calculations", "Keltner Channels overlay calculation parameters"},
            {"PeriodsEMA"},
            {"PeriodsATR"},
            {"OffsetsATR"},
            {nullptr, "Cosmetics", "Keltner channels overlay display cosmetics"},
            {"PenChannels"},
        },
    };
    return t;
}

// One period drives the whole overlay, kept within 5 to 50. The two pens share a dark red and
// differ in style: solid for the bands, dotted for the mean.
const SGraphSettings& donchianTable()
{
    static const SGraphSettings t{
        {
            intSetting("PeriodsPC", L::Value<0>, [] { return DovraData(20); }, 5, 50, "Lookback Period",
                       "Number of lookback periods used to calculate upper and lower bounds, usually 20"),
            penSetting("PenBandPC", L::Value<1>, [] { return pen(PS_SOLID, 1, 0x000080); }, "Bands Pen",
                       "Pen used to draw the upper and lower Donchian Price Channels bands"),
            penSetting("PenMeanPC", L::Value<2>, [] { return pen(PS_DOT, 1, 0x000080); }, "Mean Pen",
                       "Pen used to draw the mean Donchian Price Channels line"),
        },
        {
            {nullptr, "Calculations", "Price Channels (Donchian) Overlay, calculation parameters"},
            {"PeriodsPC"},
            {nullptr, "Cosmetics", "Price Channels (Donchian) Overlay, display cosmetics"},
            {"PenBandPC"},
            {"PenMeanPC"},
        },
    };
    return t;
}

// The six keys both Chandelier labels bind, in declaration order.
std::vector<SGraphSetting> chandelierItems()
{
    // Returned by value, so each of the three tables owns its copy, while the slots and defaults
    // stay the same in all of them. Slots 0 and 1 hold the short and then the long period, but
    // slots 2 and 3 the long and then the short multiplier. Periods are kept within 1 to 99; the
    // multipliers, with limits 1 and 0, are stored as entered.
    return {
        intSetting("PeriodsShort", L::Value<0>, [] { return DovraData(22); }, 1, 99, "Periods Short",
                   "Periods used to calculate Chandelier Exit (SHORT)"),
        intSetting("PeriodsLong", L::Value<1>, [] { return DovraData(22); }, 1, 99, "Periods Long",
                   "Periods used to calculate Chandelier Exit (LONG)"),
        doubleSetting("ATRmultLong", L::Value<2>, [] { return DovraData(3.0); }, 1, 0, "ATR multiplier Long",
                      "Periods used to calculate Average True Range (LONG)"),
        doubleSetting("ATRmultShort", L::Value<3>, [] { return DovraData(3.0); }, 1, 0, "ATR multiplier Short",
                      "Periods used to calculate Average True Range (SHORT)"),
        penSetting("PenLong", L::Value<4>, [] { return pen(PS_SOLID, 1, 0xFF0000); }, "Chandelier Long Pen",
                   "Specifies the pen used to draw the Chandelier Exit (LONG) line"),
        penSetting("PenShort", L::Value<5>, [] { return pen(PS_SOLID, 1, 0x0000FF); }, "Chandelier Short Pen",
                   "Specifies the pen used to draw the Chandelier Exit (SHORT) line"),
    };
}

// Binds all six keys but lists only the three of the short exit. The long exit's settings keep
// their slots and defaults without being named in the list.
const SGraphSettings& chandelierShortTable()
{
    static const SGraphSettings t{
        chandelierItems(),
        {
            {nullptr, "Calculations", "Chandelier Exit (SHORT) overlay calculation parameters"},
            {"PeriodsShort"},
            {"ATRmultShort"},
            {nullptr, "Cosmetics", "Chandelier Exit (SHORT) overlay display cosmetics"},
            {"PenShort"},
        },
    };
    return t;
}

// The mirror of chandelierShortTable: the same six bindings, with only the long exit's period,
// multiplier and pen listed.
const SGraphSettings& chandelierLongTable()
{
    static const SGraphSettings t{
        chandelierItems(),
        {
            {nullptr, "Calculations", "Chandelier Exit (LONG) overlay calculation parameters"},
            {"PeriodsLong"},
            {"ATRmultLong"},
            {nullptr, "Cosmetics", "Chandelier Exit (LONG) overlay display cosmetics"},
            {"PenLong"},
        },
    };
    return t;
}

// The empty second list leaves all six settings bound with none of them placed under a heading.
const SGraphSettings& chandelierNeitherTable()
{
    static const SGraphSettings t{chandelierItems(), {}};
    return t;
}

// Eleven settings, of which ten are listed: PeriodsChikou has a slot, a default of 26 and limits
// of 10 to 50, but null caption and description and no entry in the second list. Slots run periods
// 0 to 3, pens 4 to 8, brushes 9 and 10. The two fill brushes cover the two cases of which Senkou
// band is the greater.
const SGraphSettings& ichimokuTable()
{
    static const SGraphSettings t{
        {
            intSetting("PeriodsTenkan", L::Value<0>, [] { return DovraData(9); }, 2, 30, "Periods Tenkan",
                       "Specifies the number or periods used to calculate simple moving average, usually 9"),
            intSetting("PeriodsKijun", L::Value<1>, [] { return DovraData(26); }, 10, 50, "Periods Kijun",
                       "Specifies the number or periods used to calculate simple moving average, usually 26"),
            intSetting("PeriodsChikou", L::Value<2>, [] { return DovraData(26); }, 10, 50, nullptr, nullptr),
            intSetting("PeriodsSenkou", L::Value<3>, [] { return DovraData(52); }, 10, 104, "Periods Senkou",
                       "Specifies the number or periods used to calculate simple moving average, usually 26"),
            penSetting("PenTenkan", L::Value<4>, [] { return pen(PS_SOLID, 1, 0xFF0000); }, "Tenkan Pen",
                       "Specifies the pen used to draw the simple moving average (Tenkan)"),
            penSetting("PenKijun", L::Value<5>, [] { return pen(PS_SOLID, 1, 0x0000FF); }, "Kijun Pen",
                       "Specifies the pen used to draw the simple moving average (Kijun)"),
            penSetting("PenSenkouA", L::Value<6>, [] { return pen(PS_SOLID, 1, 0x00FF00); }, "SenkouA Pen",
                       "Pen used to draw the SenkouA Band"),
            penSetting("PenSenkouB", L::Value<7>, [] { return pen(PS_SOLID, 1, 0x0000FF); }, "SenkouB Pen",
                       "Pen used to draw the SenkouB Band"),
            penSetting("PenChikou", L::Value<8>, [] { return pen(PS_SOLID, 1, 0x00FF00); }, "Chikou Pen",
                       "Pen used to draw the Chikou Band, close lagging by Senkou periods"),
            brushSetting("BrushSenkouAoB", L::Value<9>, [] { return LabelDefaults::Brush(0x80FF80); },
                         "Fill Brush SenkouA > B", "Bush used to fill regions whereby SenkouA is greater than SenkouB"),
            brushSetting("BrushSenkouBoA", L::Value<10>, [] { return LabelDefaults::Brush(0x0000FF); },
                         "Fill Brush SenkouB > A", "Bush used to fill regions whereby SenkouB is greater than SenkouA"),
        },
        {
            {nullptr, "Calculations", "Ichimoku Cloud overlay calculation parameters"},
            {"PeriodsTenkan"},
            {"PeriodsKijun"},
            {"PeriodsSenkou"},
            {nullptr, "Cosmetics", "Ichimoku Cloud overlay display cosmetics"},
            {"PenTenkan"},
            {"PenKijun"},
            {"PenSenkouA"},
            {"PenSenkouB"},
            {"PenChikou"},
            {"BrushSenkouAoB"},
            {"BrushSenkouBoA"},
        },
    };
    return t;
}

}   // namespace GraphLabelBands_detail

// The settings member is given the function bbTable itself, not its result, so building the
// description does not build the table. The first legend piece is text with setting keys in
// braces; the others each take one value by index and name a pen key. legendValues is 3 for the
// lower, SMA and upper values, and both bands share PenBands.
const SIndicatorLabelDesc& GraphLabelBands::DescBB()
{
    using namespace GraphLabelBands_detail;
    static const SIndicatorLabelDesc d{
        .name = "BB", .priority = 20001, .marker = "$LabelBB", .settings = bbTable,
        .legend = {{"BB{EA} ({SMAperiods},{KValue.1}) "}, {"{V}, ", BB_Lower, 2, "PenBands"},
                   {"{V}, ", BB_SMA, 2, "PenSMA"}, {"{V}", BB_Upper, 2, "PenBands"}},
        .legendValues = 3, .menu = menu({Cmd(ID_BollingerBands, "Bollinger Bands (BB)")}), .expanding = false,
        .refKind = "BB", .refTitle = "External BB web references",
        .refDescription = "Bollinger Bands(BB) Overlay, external web reference URL's",
        .caption = "Bollinger Bands (BB) Overlay Label", .pageReturnsParent = true,
    };
    return d;
}

// Two values, lower and upper, both with PenChannels. The heading gives the numbers as EMA
// periods, offset and ATR periods, which is not the order of the settings list, so the keys and
// not their positions decide what is shown.
const SIndicatorLabelDesc& GraphLabelBands::DescKeltner()
{
    using namespace GraphLabelBands_detail;
    static const SIndicatorLabelDesc d{
        .name = "Keltner", .priority = 20040, .marker = "$LabelKeltner", .settings = keltnerTable,
        .legend = {{"Keltner{EA} ({PeriodsEMA},{OffsetsATR.1},{PeriodsATR}) "},
                   {"{V}, ", Keltner_Lower, 2, "PenChannels"}, {"{V} ", Keltner_Upper, 2, "PenChannels"}},
        .legendValues = 2, .menu = menu({Cmd(ID_KeltnerChannels, "Keltner Channels")}), .expanding = false,
        .refKind = "Keltner", .refTitle = "External Keltner web references",
        .refDescription = "Keltner Channels Overlay, external web reference URL's", .caption = "Keltner Overlay Label",
        .pageReturnsParent = true,
    };
    return d;
}

// Three values in the order lower, mean, upper; the outer two use PenBandPC and the mean
// PenMeanPC, matching the solid and dotted defaults of donchianTable.
const SIndicatorLabelDesc& GraphLabelBands::DescDonchian()
{
    using namespace GraphLabelBands_detail;
    static const SIndicatorLabelDesc d{
        .name = "Donchian", .priority = 20100, .marker = "$LabelDonchian", .settings = donchianTable,
        .legend = {{"Donchian{EA} ({PeriodsPC}) "}, {" {V},", Donchian_Lower, 2, "PenBandPC"},
                   {" {V}", Donchian_Mean, 2, "PenMeanPC"}, {" {V}", Donchian_Upper, 2, "PenBandPC"}},
        .legendValues = 3, .menu = menu({Cmd(ID_PriceChannels, "Price Channels (PChan)")}), .expanding = false,
        .refKind = "Donchian", .refTitle = "External (Donchian)web references",
        .refDescription = "Price Channels (Donchian) Overlay, external web reference URL's",
        .caption = "Price Channels (Donchian) Overlay Label", .pageReturnsParent = true,
    };
    return d;
}

// Five values, each with a pen of its own, so legendValues must follow the number of value pieces
// if a line is added or removed. The heading names three periods and leaves out PeriodsChikou, as
// the settings list does.
const SIndicatorLabelDesc& GraphLabelBands::DescIchimoku()
{
    using namespace GraphLabelBands_detail;
    static const SIndicatorLabelDesc d{
        .name = "Ichimoku", .priority = 20020, .marker = "$LabelIchimoku", .settings = ichimokuTable,
        .legend = {{"Ichimoku{EA} ({PeriodsTenkan},{PeriodsKijun},{PeriodsSenkou}) "},
                   {"{V}, ", Ichimoku_Tenkan, 2, "PenTenkan"}, {"{V}, ", Ichimoku_Kijun, 2, "PenKijun"},
                   {"{V}, ", Ichimoku_SenkouA, 2, "PenSenkouA"}, {"{V}, ", Ichimoku_SenkouB, 2, "PenSenkouB"},
                   {"{V} ", Ichimoku_Chikou, 2, "PenChikou"}},
        .legendValues = 5, .menu = menu({Cmd(ID_IchimokuCloud, "Ichimoku")}), .expanding = false, .refKind = "Ichimoku",
        .refTitle = "External Ichimoku web references",
        .refDescription = "Ichimoku Clouds Overlay, external web reference URL's", .caption = "Ichimoku Overlay Label",
        .renames = {{"PenBands", "PenChikou"}}, .pageReturnsParent = true,
    };
    return d;
}

// --- GraphLabelChandelier ------------------------------------------------------------------------

const SIndicatorLabelDesc& GraphLabelChandelier::DescOf(int exit)
{
    using namespace GraphLabelBands_detail;
    // All three descriptions are built on the first call, whichever exit is asked for. They share
    // the name and the marker, and differ in priority, settings table, legend and menu.
    static const SIndicatorLabelDesc shortExit{
        .name = "Chandelier", .priority = 20011, .marker = "$LabelChandelier", .settings = chandelierShortTable,
        .legend = {{"Chandelier{EA} "}, {"({PeriodsShort},{ATRmultShort.1},short) {V}", LegendShort, 2, "PenShort"}},
        .legendValues = 2, .menu = menu({Cmd(ID_ChandelierShort, "Chandelier Short")}), .expanding = false,
        .refKind = "Chandelier", .refTitle = "CHANDLR - Chandelier Exit (SHORT) overlay",
        .refDescription = "Chandelier Exit (SHORT) overlay calculation and display parameters",
        .caption = "CHANDLR(SHORT) Label", .pageReturnsParent = true,
    };
    // Takes its value from index LegendLong where the short one uses LegendShort; legendValues is
    // 2 in both, so the two indices keep their meaning whichever exit is shown.
    static const SIndicatorLabelDesc longExit{
        .name = "Chandelier", .priority = 20012, .marker = "$LabelChandelier", .settings = chandelierLongTable,
        .legend = {{"Chandelier "}, {"({PeriodsLong},{ATRmultLong.1},long) {V}", LegendLong, 2, "PenLong"}},
        .legendValues = 2, .menu = menu({Cmd(ID_ChandelierLong, "Chandelier Long")}), .expanding = false,
        .refKind = "Chandelier", .refTitle = "CHANDLR - Chandelier Exit (LONG) overlay",
        .refDescription = "Chandelier Exit (LONG) overlay calculation and display parameters",
        .caption = "CHANDLR(LONG) Label", .pageReturnsParent = true,
    };
    // For a label tied to neither exit: no legend pieces, no reference texts, and menu({}) yields
    // just Copy, Paste, a separator and Properties.
    static const SIndicatorLabelDesc neither{
        .name = "Chandelier", .priority = 20010, .marker = "$LabelChandelier", .settings = chandelierNeitherTable,
        .legend = {}, .legendValues = 2, .menu = menu({}), .expanding = false, .pageReturnsParent = true,
    };
    // Any value other than Short or Long falls through to neither, so there is no failing input.
    return exit == Short ? shortExit : exit == Long ? longExit : neither;
}

// Makes the same three-way choice as DescOf, fallback included. The two must stay in step, since
// the shared name and marker do not tell the exits apart and the tag does.
QString GraphLabelChandelier::TagOf(int exit)
{
    return exit == Short ? QStringLiteral("Chandelier-Short")
                         : exit == Long ? QStringLiteral("Chandelier-Long") : QStringLiteral("Chandelier");
}

// DescOf is called for the base class before m_exit is set, so it has to work from the argument
// and must not read the member. The tag is set in the body, once the base is complete.
GraphLabelChandelier::GraphLabelChandelier(GraphDSeries* owner, int exit)
    : GraphLabelIndicator(owner, DescOf(exit)), m_exit(exit)
{
    SetUniqueTag(TagOf(exit));
}
