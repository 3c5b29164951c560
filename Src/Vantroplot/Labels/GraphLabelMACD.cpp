/*
 * Builds the MACD and PPO label descriptors from one shared layout. table() places seven settings
 * in fixed slots of the label's value array and takes the strings that differ from a Kind, while
 * desc() does the same for legend, menu and reference links. A descriptor refers to its table
 * through a function pointer, so the table is not built until a label first asks for it. Tables
 * and descriptors are function-local statics, which lets labels keep pointers to them until the
 * program ends.
 */
#include "Labels/GraphLabelMACD.h"

namespace GraphLabelMACD_detail {

using L = GraphLabelIndicator;

// The keys of one kind: only the signal period's and the line pen's names and the page
// texts differ.
struct Kind
{
    // Serves as the stored key and as the page row's key, and the legend template in DescMACD or
    // DescPPO must name it in braces. If the two differ, the placeholder is drawn as plain text.
    const char* signalKey;
    const char* penKey;
    const char* calculations;
    const char* cosmetics;
    const char* signalDescription;
    const char* penCaption;
    const char* penDescription;
    const char* histogramDescription;
    const char* brushDescription;
};

// The Kind may be a temporary, but the strings it points to must live as long as the table; both
// callers pass literals.
SGraphSettings table(const Kind& k)
{
    using LabelDefaults::Brush;
    using LabelDefaults::Pen;
    // The period flags include GSF_LabelPeriods, so a paste without periods leaves the two EMA
    // periods and the signal period alone, while the cosmetic settings are taken either way.
    constexpr unsigned period = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
    constexpr unsigned cosmetic = GSF_Checked | GSF_Copy;
    // Each setting needs a Value index of its own below kMaxSettings, as two settings on one index
    // would overwrite each other. The periods give no clamp range, so Period() supplies the lower
    // limit of 1. The second list orders the property page: an entry with a null key is a heading,
    // the others name a setting above. Colours are COLORREF values with red in the low byte, so
    // the signal pen's 0x0000FF is red.
    return SGraphSettings{
        {
            {.key = "EMAperiodLow", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(12); }, .caption = "EMA period low",
             .description = "Low exponential moving average periods (12) daily, weekly, monthly or yearly",
             .flags = period, .after = L::RecalcOwner},
            {.key = "EMAperiodHigh", .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(26); }, .caption = "EMA period high",
             .description = "High exponential moving average periods (26) daily, weekly, monthly or yearly",
             .flags = period, .after = L::RecalcOwner},
            {.key = k.signalKey, .kind = EGraphSettingKind::Int, .member = L::Value<2>,
             .makeDefault = [] { return DovraData(9); }, .caption = "Signal Period", .description = k.signalDescription,
             .flags = period, .after = L::RecalcOwner},
            {.key = k.penKey, .kind = EGraphSettingKind::Pen, .member = L::Value<3>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .caption = k.penCaption,
             .description = k.penDescription, .flags = cosmetic},
            {.key = "LogPenSignal", .kind = EGraphSettingKind::Pen, .member = L::Value<4>,
             .makeDefault = [] { return Pen(PS_SOLID, 0x0000FF); }, .caption = "Signal Pen",
             .description = "Pen used to draw the Signal series line", .flags = cosmetic},
            {.key = "HistogramColor", .kind = EGraphSettingKind::UInt, .member = L::Value<5>,
             .makeDefault = [] { return DovraData(0u); }, .caption = "Histogram color",
             .description = k.histogramDescription, .flags = cosmetic},
            {.key = "HistogramBrush", .kind = EGraphSettingKind::Brush, .member = L::Value<6>,
             .makeDefault = [] { return Brush(0x80FF80); }, .caption = "Histogram Brush",
             .description = k.brushDescription, .flags = cosmetic},
        },
        {
            {nullptr, "Calculations", k.calculations},
            {"EMAperiodLow"},
            {"EMAperiodHigh"},
            {k.signalKey},
            {nullptr, "Cosmetics", k.cosmetics},
            {k.penKey},
            {"LogPenSignal"},
            {"HistogramColor"},
            {"HistogramBrush"},
        },
    };
}

const SGraphSettings& macdTable()
{
    // The nine strings are matched to Kind by position and share one type, so a swapped pair would
    // compile and only show up as wrong keys or texts.
    static const SGraphSettings t = table(
        {"EMAperiodMACD", "LogPenMACD",
         "Moving Average Cummulative Distribution (MACD) oscillator calculation parameters",
         "Moving Average Cummulative Distribution (MACD) oscillator display cosmetics",
         "MACD signal periods (9) daily, weekly, monthly or yearly", "MACD Pen", "Pen used to draw the MACD series line",
         "Color used to draw the MACD series histogram bars", "Brush used to draw the MACD series histogram bars"});
    return t;
}

const SGraphSettings& ppoTable()
{
    // Uses the same slots 0 to 6 as the MACD table; the stored keys differ only for the signal
    // period and the line pen.
    static const SGraphSettings t = table(
        {"EMAperiodPPO", "LogPenPPO", "Percentage Price Osciallator (PPO) calculation parameters",
         "Percentage Price Oscillator (PPO) oscillator display cosmetics",
         "PPO signal periods (9) daily, weekly, monthly or yearly", "PPO Pen", "Pen used to draw the PPO series line",
         "Color used to draw the PPO series histogram bars", "Brush used to draw the PPO series histogram bars"});
    return t;
}

SIndicatorLabelDesc desc(const char* name, const char* marker, const SGraphSettings& (*settings)(), const char* title,
                         unsigned properties, const char* refTitle, const char* refDescription, const char* caption)
{
    using namespace LabelMenu;
    // The fields are filled by position, and those after the caption keep their defaults. Three
    // legend values are reserved because the pieces read indexes 0, 1 and 2. Marker aside, values
    // of 1.234, 0.987 and 0.247 would read "MACD(12,26,9) 1.234," then "0.987," in the signal
    // pen's colour and "0.247 " in the histogram colour. The title piece names no pen, so the
    // line's own value appears in the label text colour.
    return SIndicatorLabelDesc{
        name, 2000, marker, settings,
        {{title, 0, 3}, {"{V},", 1, 3, "LogPenSignal"}, {"{V} ", 2, 3, "HistogramColor"}},
        3,
        {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
         Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")},
        false, name, refTitle, refDescription, caption,
    };
}

}   // namespace GraphLabelMACD_detail

const SIndicatorLabelDesc& GraphLabelMACD::DescMACD()
{
    using namespace GraphLabelMACD_detail;
    // The names in braces have to match the keys in macdTable, since LegendPieces only replaces
    // keys it finds in the label's table.
    static const SIndicatorLabelDesc d =
        desc("MACD", "$LabelMACD", macdTable, "MACD{EA}({EMAperiodLow},{EMAperiodHigh},{EMAperiodMACD}) {V},",
             ID_MACDProperties, "External MACD web references",
             "Moving Average Cummulative Distrubution (MACD) Chart, reference URL's", "MACD Chart Label");
    return d;
}

const SIndicatorLabelDesc& GraphLabelMACD::DescPPO()
{
    using namespace GraphLabelMACD_detail;
    // The third placeholder is EMAperiodPPO here, the signal key of ppoTable; the MACD key would
    // not be found in that table.
    static const SIndicatorLabelDesc d =
        desc("PPO", "$LabelPPO", ppoTable, "PPO{EA}({EMAperiodLow},{EMAperiodHigh},{EMAperiodPPO}) {V},",
             ID_PPOProperties, "External PPO web references",
             "Percentage Price Oscillator (PPO) Chart, reference URL's", "PPO Chart Label");
    return d;
}
