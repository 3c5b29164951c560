#include "Labels/GraphLabelMomentum.h"

namespace GraphLabelMomentum_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

DovraData pen(uint32_t width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, width, colour));
}
DovraData black() { return pen(1, 0x000000); }
DovraData red() { return pen(1, 0x0000FF); }
DovraData green2() { return pen(2, 0x00C000); }
DovraData red2() { return pen(2, 0x0000FF); }

// The menu of a label with buy and sell signals, one with the signal line, one with neither.
std::vector<VantroMenuItem> signalsMenu(UINT properties)
{
    return {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"), Separator(),
            Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")};
}
std::vector<VantroMenuItem> signalLineMenu(UINT properties)
{
    return {Cmd(ID_SignalLine, "Signal Line"), Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"),
            Separator(), Cmd(properties, "Properties...")};
}
std::vector<VantroMenuItem> plainMenu(UINT properties)
{
    return {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")};
}

const SGraphSettings& pvoTable()
{
    // The periods go with every paste (no period flag).
    constexpr unsigned period = GSF_Checked | GSF_Copy;
    static const SGraphSettings t{
        {
            {"EMAperiodLow", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(12); }, 1, 0, "EMA period low",
             "Low exponential moving average periods (12) daily, weekly, monthly or yearly", 0, period, nullptr,
             L::RecalcOwner},
            {"EMAperiodHigh", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(26); }, 1, 0,
             "EMA period high", "High exponential moving average periods (26) daily, weekly, monthly or yearly", 0,
             period, nullptr, L::RecalcOwner},
            {"EMAperiodPVO", EGraphSettingKind::Int, L::Value<2>, [] { return DovraData(9); }, 1, 0, "Signal Period",
             "PVO signal periods (9) daily, weekly, monthly or yearly", 0, period, nullptr, L::RecalcOwner},
            {"LogPenPVO", EGraphSettingKind::Pen, L::Value<3>, black, 1, 0, "PVO Pen",
             "Pen used to draw the PVO series line", 0, kCosmetic},
            {"LogPenSignal", EGraphSettingKind::Pen, L::Value<4>, red, 1, 0, "Signal Pen",
             "Pen used to draw the Signal series line", 0, kCosmetic},
            {"HistogramColor", EGraphSettingKind::UInt, L::Value<5>, [] { return DovraData(0u); }, 1, 0,
             "Histogram color", "Color used to draw the PVO series histogram bars", 0, kCosmetic},
            {"HistogramBrush", EGraphSettingKind::Brush, L::Value<6>, [] { return LabelDefaults::Brush(0x80FF80); }, 1,
             0, "Histogram Brush", "Brush used to draw the PVO series histogram bars", 0, kCosmetic},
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

const SGraphSettings& pmoTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsPMO1", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(35); }, 1, 0,
             "Primary Periods PMO", "Primary number of smoothing periods used to calculate PMO, usually 35", 0, kPeriod,
             nullptr, L::RecalcOwner},
            {"PeriodsPMO2", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(20); }, 1, 0,
             "Secondary Periods PMO", "Secondary number of smoothing periods used to calculate PMO, usually 20", 0,
             kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsEMA", EGraphSettingKind::Int, L::Value<2>, [] { return DovraData(9); }, 1, 0, "Periods Signal",
             "Exponentially Smoothed (PMO) signal line periods, usually 10", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PenPMO", EGraphSettingKind::Pen, L::Value<3>, green2, 1, 0, "Pen PMO", "Pen used to draw the PMO indicator",
             0, kCosmetic},
            {"PenSignal", EGraphSettingKind::Pen, L::Value<4>, red2, 1, 0, "Pen Signal Line",
             "Pen used to draw the PMO indicator signal line", 0, kCosmetic},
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

const SGraphSettings& trixTable()
{
    static const SGraphSettings t{
        {
            {"PeriodEMA", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(15); }, 1, 0, "Periods TRIX",
             "Look back periods used to calculate TRIX, usually 15", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodSignal", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(9); }, 1, 0, "Periods Signal",
             "Triple Smoothed Exponential Moving Average (TRIX) signal line periods, usually 9", 0, kPeriod, nullptr,
             L::RecalcOwner},
            {"PenTRIX", EGraphSettingKind::Pen, L::Value<2>, green2, 1, 0, "Pen TRIX",
             "Pen used to draw the TRIX indicator", 0, kCosmetic},
            {"PenSignal", EGraphSettingKind::Pen, L::Value<3>, red2, 1, 0, "Pen Signal Line",
             "Pen used to draw the TRIX indicator signal line", 0, kCosmetic},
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

const SGraphSettings& rocTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsROC", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(20); }, 5, 250, "ROC Periods",
             "Specifies Rate-of-Change (ROC) oscillator lookback period, usually 12", 0, kPeriod, nullptr,
             L::RecalcOwner},
            {"PenROC", EGraphSettingKind::Pen, L::Value<1>, black, 1, 0, "ROC Pen",
             "Pen used to draw the Rate-of-Change (ROC) oscillator", 0, kCosmetic},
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
    const char* linePen;
    const char* calculations;
    const char* cosmetics;
    const char* penCaption;
    const char* penDescription;
    const char* signalDescription;
};

SGraphSettings kstTable(const KSTKind& k)
{
    struct Period
    {
        const char* key;
        const char* caption;
        const char* description;
    };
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
    static const Member members[] = {L::Value<0>, L::Value<1>, L::Value<2>, L::Value<3>, L::Value<4>,
                                     L::Value<5>, L::Value<6>, L::Value<7>, L::Value<8>};
    static DovraData (*const defaults[])() = {
        [] { return DovraData(10); }, [] { return DovraData(15); }, [] { return DovraData(20); },
        [] { return DovraData(30); }, [] { return DovraData(10); }, [] { return DovraData(10); },
        [] { return DovraData(10); }, [] { return DovraData(15); }, [] { return DovraData(9); }};
    SGraphSettings t;
    t.page.push_back({nullptr, "Calculations", k.calculations});
    for (size_t i = 0; i < 9; ++i) {
        t.items.push_back({periods[i].key, EGraphSettingKind::Int, members[i], defaults[i], 1, 100, periods[i].caption,
                           periods[i].description, 0, kPeriod, nullptr, L::RecalcOwner});
        t.page.push_back({periods[i].key});
    }
    t.items.push_back({k.linePen, EGraphSettingKind::Pen, L::Value<9>, black, 1, 0, k.penCaption, k.penDescription, 0,
                       kCosmetic});
    t.items.push_back({"PenSignal", EGraphSettingKind::Pen, L::Value<10>, red, 1, 0, "Pen Signal Line",
                       k.signalDescription, 0, kCosmetic});
    t.page.push_back({nullptr, "Cosmetics", k.cosmetics});
    t.page.push_back({k.linePen});
    t.page.push_back({"PenSignal"});
    return t;
}

const SGraphSettings& kstSettings()
{
    static const SGraphSettings t = kstTable({"PenKST", "Pring's Know Sure Thing (KST) calculation parameters",
                                              "Martin Pring's KST oscillator display cosmetics", "Pen KST",
                                              "Pen used to draw the Know Sure Thing (KST) line",
                                              "Pen used to draw the KST signal line"});
    return t;
}

const SGraphSettings& ratioSettings()
{
    static const SGraphSettings t = kstTable({"PenRatio", "Know Sure Thing (Ratio) calculation parameters",
                                              "Martin Pring's Ratio oscillator display cosmetics", "Pen Ratio",
                                              "Pen used to draw the Know Sure Thing (Ratio) line",
                                              "Pen used to draw the Ratio signal line"});
    return t;
}

const SGraphSettings& coppockTable()
{
    static const SGraphSettings t{
        {
            {"PeriodsROCA", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(14); }, 5, 50, "Periods ROCA",
             "Coppock curve lookback periods A, usually 14", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsROCB", EGraphSettingKind::Int, L::Value<1>, [] { return DovraData(11); }, 5, 50, "Periods ROCB",
             "Coppock curve lookback periods B, usually 11", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsWMAA", EGraphSettingKind::Int, L::Value<2>, [] { return DovraData(10); }, 5, 50, "Periods WMA-A",
             "Weighted moving average period of Rate of Change A, usually 10", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PenCoppock", EGraphSettingKind::Pen, L::Value<3>, black, 1, 0, "Coppock Pen",
             "Pen used to draw the Coppock curve", 0, kCosmetic},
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

const SGraphSettings& tsiTable()
{
    static const SGraphSettings t{
        {
            {"PenTSI", EGraphSettingKind::Pen, L::Value<0>, black, 1, 0, "Pen TSI",
             "Pen used to draw the calculated TSI series", 0, kCosmetic},
            {"PenSignal", EGraphSettingKind::Pen, L::Value<1>, red, 1, 0, "Pen Signal",
             "Pen used to draw the calculated TSI signal line", 0, kCosmetic},
            {"PeriodsPC1", EGraphSettingKind::Int, L::Value<2>, [] { return DovraData(25); }, 1, 100, "Periods PC1",
             "Look back periods used to exponentially smooth price change 1", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsPC2", EGraphSettingKind::Int, L::Value<3>, [] { return DovraData(13); }, 1, 100, "Periods PC2",
             "Look back periods used to exponentially smooth price change 2", 0, kPeriod, nullptr, L::RecalcOwner},
            {"PeriodsSignal", EGraphSettingKind::Int, L::Value<4>, [] { return DovraData(7); }, 1, 100,
             "Periods Signal", "Look back periods used to exponentially smooth calculated TSI for signal line", 0,
             kPeriod, nullptr, L::RecalcOwner},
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

const SIndicatorLabelDesc& GraphLabelMomentum::DescPVO()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "PVO", 2000, "$LabelPVO", pvoTable,
        {{"PVO({EMAperiodLow},{EMAperiodHigh},{EMAperiodPVO}) {V}, ", 0, 3},
         {"{V}, ", 1, 3, "LogPenSignal"},
         {"{V} ", 2, 3, "HistogramColor"}},
        3, plainMenu(ID_PVOProperties), false, "PVO", "External (PVO) web references",
        "Percentage Volume Oscillator (PVO) Chart, reference URL's", "PVO Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescPMO()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "PMO", 2000, "$LabelPMO", pmoTable,
        {{"PMO{EA} ({PeriodsPMO1},{PeriodsPMO2},{PeriodsEMA})"}, {" {V}, ", 0, 3, "PenPMO"}, {"{V}", 1, 3, "PenSignal"}},
        2, plainMenu(ID_PMOProperties), false, "PMO", "External (PMO) web references",
        "Price Momentum Oscillator (PMO) Chart, reference URL's", "PMO Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescTRIX()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "TRIX", 2000, "$LabelTRIX", trixTable,
        {{"TRIX{EA} ({PeriodEMA},{PeriodSignal})"}, {" {V}, ", 0, 3, "PenTRIX"}, {"{V}", 1, 3, "PenSignal"}},
        2, signalsMenu(ID_TRIXProperties), false, "TRIX", "External (TRIX) web references",
        "Triple Smoothed Exponentual Moving Average (TRIX) Chart, reference URL's", "TRIX Chart Label",
        false, {{"PeriodsEMA", "PeriodEMA"}, {"PeriodsTRIX", "PeriodSignal"}, {"PenEMA", "PenSignal"}},
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescROC()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "ROC", 2000, "$LabelROC", rocTable, {{"ROC{EA} ({PeriodsROC}) {V}%", 0, 2}}, 1, signalLineMenu(ID_ROCProperties),
        false, "ROC", "External (ROC) web references", "Rate Of Change (ROC) Chart, reference URL's", "ROC Chart Label",
        true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescKST()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "KST", 2000, "$LabelKST", kstSettings,
        {{"KST{EA} ({PeriodsROC1},{PeriodsROC2},{PeriodsROC3},{PeriodsROC4},{PeriodsSMA1},{PeriodsSMA2},{PeriodsSMA3},"
          "{PeriodsSMA4},{PeriodsSignal}) {V}, ",
          0, 2},
         {"{V}", 1, 2, "PenSignal"}},
        2, signalsMenu(ID_KSTProperties), false, "KST", "External KST web references",
        "Pring's Know Sure Thing (KST) Chart, reference URL's", "KST Chart Label",
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescRatio()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "Ratio", 2000, "$LabelRatio", ratioSettings,
        {{"Ratio{EA} ({PeriodsROC1},{PeriodsROC2},{PeriodsROC3},{PeriodsROC4},{PeriodsSMA1},{PeriodsSMA2},"
          "{PeriodsSMA3},{PeriodsSMA4},{PeriodsSignal}) {V}, ",
          0, 2},
         {"{V}", 1, 2, "PenSignal"}},
        2,
        {Cmd(ID_LabelNoAction, "Quotient..."), Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"),
         Separator(), Cmd(ID_RatioProperties, "Properties...")},
        false, "Ratio", "Ratio - Know Sure Thing",
        "Know Sure Thing (Ratio) reference URL's, calculation and cosmetic parameters", nullptr,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescCoppock()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "Coppock", 2000, "$LabelCoppock", coppockTable,
        {{"Coppock{EA} ({PeriodsROCA},{PeriodsROCB},{PeriodsWMAA}) "}, {"{V} ", 0, 2, "PenCoppock"}},
        1, signalLineMenu(ID_CoppockProperties), false, "Coppock", "External Coppock web references",
        "Coppock Curve Chart, reference URL's", "Coppock Chart Label", true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelMomentum::DescTSI()
{
    using namespace GraphLabelMomentum_detail;
    static const SIndicatorLabelDesc d{
        "TSI", 2000, "$LabelTSI", tsiTable,
        {{"TSI{EA} ({PeriodsPC1},{PeriodsPC2},{PeriodsSignal}) "}, {"{V}, ", 0, 2, "PenTSI"}, {"{V}", 1, 2, "PenSignal"}},
        2, signalsMenu(ID_TSIProperties), false, "TSI", "External (TSI) web references",
        "True Strength Index (TSI) Chart, reference URL's", "TSI Chart Label",
    };
    return d;
}
