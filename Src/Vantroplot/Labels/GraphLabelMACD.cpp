#include "Labels/GraphLabelMACD.h"

namespace GraphLabelMACD_detail {

using L = GraphLabelIndicator;

// The keys of one kind: only the signal period's and the line pen's names and the page
// texts differ.
struct Kind
{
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

SGraphSettings table(const Kind& k)
{
    using LabelDefaults::Brush;
    using LabelDefaults::Pen;
    constexpr unsigned period = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
    constexpr unsigned cosmetic = GSF_Checked | GSF_Copy;
    return SGraphSettings{
        {
            {"EMAperiodLow", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(12); }, 1, 0, "EMA period low",
             "Low exponential moving average periods (12) daily, weekly, monthly or yearly", 0, period, nullptr,
             L::RecalcOwner},
            {"EMAperiodHigh", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(26); }, 1, 0,
             "EMA period high", "High exponential moving average periods (26) daily, weekly, monthly or yearly", 0,
             period, nullptr, L::RecalcOwner},
            {k.signalKey, EGraphSettingKind::Int, L::Value<2>, [] { return DovraData(9); }, 1, 0, "Signal Period",
             k.signalDescription, 0, period, nullptr, L::RecalcOwner},
            {k.penKey, EGraphSettingKind::Pen, L::Value<3>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, k.penCaption,
             k.penDescription, 0, cosmetic},
            {"LogPenSignal", EGraphSettingKind::Pen, L::Value<4>, [] { return Pen(PS_SOLID, 0x0000FF); }, 1, 0,
             "Signal Pen", "Pen used to draw the Signal series line", 0, cosmetic},
            {"HistogramColor", EGraphSettingKind::UInt, L::Value<5>, [] { return DovraData(0u); }, 1, 0,
             "Histogram color", k.histogramDescription, 0, cosmetic},
            {"HistogramBrush", EGraphSettingKind::Brush, L::Value<6>, [] { return Brush(0x80FF80); }, 1, 0,
             "Histogram Brush", k.brushDescription, 0, cosmetic},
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
    static const SIndicatorLabelDesc d =
        desc("MACD", "$LabelMACD", macdTable, "MACD{EA}({EMAperiodLow},{EMAperiodHigh},{EMAperiodMACD}) {V},",
             ID_MACDProperties, "External MACD web references",
             "Moving Average Cummulative Distrubution (MACD) Chart, reference URL's", "MACD Chart Label");
    return d;
}

const SIndicatorLabelDesc& GraphLabelMACD::DescPPO()
{
    using namespace GraphLabelMACD_detail;
    static const SIndicatorLabelDesc d =
        desc("PPO", "$LabelPPO", ppoTable, "PPO{EA}({EMAperiodLow},{EMAperiodHigh},{EMAperiodPPO}) {V},",
             ID_PPOProperties, "External PPO web references",
             "Percentage Price Oscillator (PPO) Chart, reference URL's", "PPO Chart Label");
    return d;
}
