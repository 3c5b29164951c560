#include "Controls/ChartIndicatorCtrl.h"

#include "DovrauiCommands.h"

#include <QMenu>

namespace ChartIndicatorKinds_detail {

using E = IndicatorEdit;
using R = IndicatorRefs;
using LI = IndicatorLabelItems;
using CI = IndicatorChartItems;
using MK = IndicatorMarkups;
using IS = IndicatorImageSep;

constexpr unsigned Plain = 0;
constexpr unsigned KeyLabel = IndMenu_LabelIsKeyword;
constexpr unsigned MarkupNone = IndMenu_MarkupLabelNone;
constexpr unsigned AnyLabel = IndMenu_AnyLabelPopup;
constexpr unsigned LabelRect = IndMenu_MainLabelRect;

constexpr unsigned BuySell = IndCmd_BuySell;
constexpr unsigned Signal = IndCmd_SignalLine;
constexpr unsigned Inspect = IndCmd_Inspect;

#define WIKI(page) "https://en.wikipedia.org/wiki/" page
#define VIDEO(words) "https://www.youtube.com/results?search_query=" words

// Columns: keyword, class, series class, menu, caption, heading, description,
// chart / label / inspect ids, reference links, time axis (clear 0x2000, annotations
// exactly 3), pane names (main, curve), curve set, manual scaling, pane style 0x200,
// edit routing, context-menu rules, tool pick without key flags, chart list (series
// rows, expand all, series stack rows, heading left open), own commands, label popup
// items, separator before its "Properties...", chart popup items, markups submenu,
// separator at "Copy Image", default "Wiki" and "UTube1".
const std::vector<ChartIndicatorKind> kKinds = {
    {"ADX", "ChartADXCtrl", "GraphDSeriesADX", 4018, "ADX Chart", "External (ADX) Web References",
     "ADX Chart community reference URL's", 32910, 32909, 0, R::WikiUTube, true, false, true, true, true, false,
     true, E::Label, Plain, true, false, false, false, false, 0, LI::None, true, CI::None, MK::Full, IS::After,
     WIKI("Average_directional_movement_index"), VIDEO("average+directional+index")},
    {"Aroon", "ChartAroonCtrl", "GraphDSeriesAroon", 4008, "Aroon Chart", "External (Aroon) Web References",
     "Aroon Chart community reference URL's", 32854, 32852, 0, R::WikiUTube, true, false, true, true, false, false,
     true, E::Label, Plain, true, false, false, false, false, BuySell | IndCmd_AroonStyles, LI::BuySell, true,
     CI::Aroon, MK::Full, IS::Before, WIKI("Aroon_indicator"), VIDEO("aroon+indicator")},
    {"ATR", "ChartATRCtrl", "GraphDSeriesATR", 4011, "ATR Chart", "External (ATR) Web References",
     "Average True Range (ATR) Chart community reference URL's", 32875, 32874, 0, R::Wiki, true, false, true, true,
     true, false, true, E::Label, MarkupNone | LabelRect, false, false, false, false, false, Signal, LI::SignalLine,
     true, CI::None, MK::Full, IS::Before, WIKI("Average_true_range"), nullptr},
    {"CCI", "ChartCCICtrl", "GraphDSeriesCCI", 4006, "CCI Chart", "External (CCI) Web References",
     "Commodity Channel Index (CCI) Chart community reference URL's", 32844, 32842, 0, R::WikiUTube, false, false,
     true, true, true, false, true, E::MainSeries, MarkupNone, false, false, false, false, false, Signal,
     LI::SignalLine, true, CI::None, MK::Full, IS::Before, WIKI("Commodity_channel_index"),
     VIDEO("commodity+channel+index")},
    {"Chaikin", "ChartChaikinCtrl", "GraphDSeriesChaikin", 4016, "Chaikin Chart", "External (Chaikin) Web References",
     "Chaikin Chart community reference URL's", 32898, 32896, 0, R::WikiUTube, true, false, true, true, true, false,
     true, E::Label, Plain, false, false, false, false, false, 0, LI::None, true, CI::None, MK::Full, IS::Before,
     WIKI("Chaikin_Analytics"), VIDEO("chaikin+oscillator")},
    {"CMF", "ChartCMFCtrl", "GraphDSeriesCMF", 4017, "CMF Chart", "External (CMF) Web References",
     "Chaikin Money Flow (CMF) Chart community reference URL's", 32901, 32900, 0, R::Wiki, true, false, true, true,
     true, false, true, E::Label, Plain, false, false, false, false, false, Signal, LI::SignalLine, true, CI::None,
     MK::Full, IS::Before, WIKI("Chaikin_Analytics"), nullptr},
    {"Coppock", "ChartCoppockCtrl", "GraphDSeriesCoppock", 4012, "Coppock Chart", "External (Coppock) Web References",
     "Coppock Chart community reference URL's", 32881, 32880, 0, R::WikiUTube, true, false, true, true, true, false,
     true, E::Label, LabelRect, false, false, false, false, false, Signal, LI::SignalLine, true, CI::None, MK::Full,
     IS::Before, WIKI("Coppock_curve"), VIDEO("coppock+curve")},
    {"DPO", "ChartDPOCtrl", "GraphDSeriesDPO", 4010, "DPO Chart", "External (DPO) Web References",
     "Detrended Price Oscillator (DPO) Chart community reference URL's", 32871, 32870, 0, R::Wiki, true, false, true,
     true, true, false, true, E::Label, LabelRect, false, false, false, false, false, 0, LI::None, true, CI::None,
     MK::Full, IS::Before, WIKI("Detrended_price_oscillator"), nullptr},
    {"EFI", "ChartEFICtrl", "GraphDSeriesEFI", 4019, "EFI Chart", "External (EFI) Web References",
     "Elder Force Index (EFI) Chart community reference URL's", 32923, 32922, 0, R::Wiki, true, false, true, true,
     true, false, true, E::Label, Plain, false, false, false, false, false, 0, LI::None, false, CI::None, MK::Full,
     IS::Before, WIKI("Force_index"), nullptr},
    {"EhlerFT", "ChartEhlerFTCtrl", "GraphDSeriesEhlerFT", 4068, "EhlerFT Chart", "External (EhlerFT) Web References",
     "Ehlers Fisher Transform (EhlerFT) Chart community reference URL's", 32893, 32892, 0, R::WikiUTube, true, false,
     true, true, true, false, true, E::Label, Plain, false, false, false, false, false, BuySell, LI::BuySell, true,
     CI::None, MK::Full, IS::Before, WIKI("Fisher_transformation"), VIDEO("ehlers+fisher+transform")},
    {"KST", "ChartKSTCtrl", "GraphDSeriesKST", 4021, "KST Chart", "External (KST) Web References",
     "Pring's Know Sure Thing (KST) Chart community reference URL's", 32935, 32934, 0, R::WikiUTube, true, false,
     true, true, true, false, true, E::Label, Plain, false, false, false, false, false, BuySell, LI::BuySell, true,
     CI::None, MK::Full, IS::Before, WIKI("KST_oscillator"), VIDEO("know+sure+thing+indicator")},
    {"MACD", "ChartMACDCtrl", "GraphDSeriesMACD", 314, "MACD Chart", "External (MACD) Web References",
     "Moving Average Cumulative Distribution (MACD) Chart community reference URL's", 32786, 32795, 0, R::WikiUTube,
     true, false, true, true, true, false, true, E::LabelSeries, LabelRect, false, false, false, true, false, BuySell,
     LI::BuySell, true, CI::None, MK::Full, IS::Before, WIKI("MACD"), VIDEO("macd+indicator")},
    {"Markups", "ChartMarkupsCtrl", nullptr, 4025, "Markups Chart", "Markup Chart", "Markup Chart property management",
     32959, 32969, 0, R::None, false, false, true, true, false, false, true, E::MainSeries, AnyLabel, false, true,
     true, true, true, 0, LI::None, true, CI::None, MK::NoDividends, IS::Before, nullptr, nullptr},
    {"MFI", "ChartMFICtrl", "GraphDSeriesMFI", 4028, "MFI Chart", "External (MFI) Web References",
     "Money Flow Index (MFI) Chart community reference URL's", 33013, 33012, 0, R::Wiki, true, false, true, true, true,
     false, true, E::Label, Plain, true, false, false, false, false, Signal, LI::SignalLine, true, CI::None, MK::Full,
     IS::Before, WIKI("Money_flow_index"), nullptr},
    {"MSA", "ChartMSACtrl", "GraphDSeriesMSA", 4061, "MSA Chart", "External (MSA) Web References",
     "Momentum Structural Analysis (MSA) Chart community reference URL's", 32959, 32957, 0, R::None, false, false,
     true, true, false, false, true, E::MainSeries, AnyLabel, false, true, true, false, true, IndCmd_MSARange,
     LI::None, true, CI::PricePercent, MK::NoDividends, IS::Before, nullptr, nullptr},
    {"OBV", "ChartOBVCtrl", "GraphDSeriesOBV", 4007, "OBV Chart", "External (OBV) Web References",
     "On Balance Volume (OBV) Chart community reference URL's", 32848, 32846, 0, R::Wiki, false, false, true, true,
     true, false, true, E::MainSeries, Plain, false, true, false, false, false, Signal, LI::SignalLine, true,
     CI::None, MK::Full, IS::Before, WIKI("On-balance_volume"), nullptr},

    {"PBars", "ChartPBarsCtrl", "GraphDSeriesPBars", 4024, "PBars Chart", "External (PBars) Web References",
     "Price Bars (PBars) Chart community reference URL's", 32959, 32957, 32956, R::NodeOnly, false, false, true, true,
     false, false, false, E::SeriesKeyed, AnyLabel, false, true, true, false, false, IndCmd_PBarsStyles | Inspect,
     LI::PricePercent, true, CI::None, MK::NoDividends, IS::Before, nullptr, nullptr},
    {"PMO", "ChartPMOCtrl", "GraphDSeriesPMO", 4038, "PMO Chart", "External (PMO) Web References",
     "Price Momentum Oscillator (PMO) Chart community reference URL's", 33070, 33069, 33068, R::NodeOnly, true, false,
     true, false, true, false, false, E::Label, KeyLabel, false, false, false, false, false, Inspect, LI::None, true,
     CI::None, MK::NoTrades, IS::None, nullptr, nullptr},
    {"PPO", "ChartPPOCtrl", "GraphDSeriesPPO", 4070, "PPO Chart", "External (PPO) Web References",
     "Moving Average Cumulative Distribution (PPO) Chart community reference URL's", 32786, 32795, 32800,
     R::WikiUTube, true, false, true, true, true, false, false, E::LabelThenAll, KeyLabel | LabelRect, false, false,
     false, true, false, BuySell | IndCmd_PPOSmoothing | Inspect, LI::BuySell, true, CI::None, MK::Full, IS::Before,
     WIKI("Percentage_price_oscillator"), VIDEO("percentage+price+oscillator")},
    {"PVO", "ChartPVOCtrl", "GraphDSeriesPVO", 4051, "PVO Chart", "External (PVO) Web References",
     "Percentage Volume Oscillator (PVO) Chart community reference URL's", 33151, 33150, 33152, R::WikiUTube, true,
     false, true, true, true, false, false, E::LabelThenAll, KeyLabel | LabelRect, false, false, false, true, false,
     BuySell | Inspect, LI::None, true, CI::BuySell, MK::Full, IS::Before, WIKI("Volume_analysis"),
     VIDEO("percentage+volume+oscillator")},
    {"Ratio", "ChartRatioCtrl", "GraphDSeriesRatio", 4063, "Ratio Chart", "External (Ratio) Web References",
     "Ratio Chart community reference URL's", 33576, 33578, 32933, R::WikiUTube, true, false, true, true, true, false,
     false, E::Label, KeyLabel, false, false, false, false, false, BuySell | Inspect, LI::Quotient, true, CI::None,
     MK::Full, IS::Before, WIKI("Relative_strength"), VIDEO("ratio+chart+relative+strength")},
    {"ROC", "ChartROCCtrl", "GraphDSeriesROC", 4013, "ROC Chart", "External (ROC) Web References",
     "Rate of Change (ROC) Chart community reference URL's", 32885, 32884, 32883, R::Wiki, true, false, true, true,
     true, false, false, E::Label, KeyLabel | MarkupNone | LabelRect, false, false, false, false, false,
     Signal | Inspect, LI::SignalLine, true, CI::None, MK::Full, IS::Before, WIKI("Momentum_(technical_analysis)"),
     nullptr},
    {"RSI", "ChartRSICtrl", "GraphDSeriesRSI", 4001, "RSI Chart", "External (RSI) Web References",
     "Relative Strength Index (RSI) Chart community reference URL's", 32783, 32796, 32802, R::WikiUTube, false, false,
     false, false, true, true, false, E::SeriesKeyed, KeyLabel, false, false, false, false, false, Signal | Inspect,
     LI::SignalLine, true, CI::None, MK::Full, IS::Before, WIKI("Relative_strength_index"),
     VIDEO("relative+strength+index")},
    {"Shorts", "ChartShortsCtrl", "GraphDSeriesShorts", 4056, "Shorts Chart", "External (Shorts) Web References",
     "Shorts Chart property management", 32818, 32792, 32803, R::None, false, false, true, true, false, false, false,
     E::SeriesKeyed, Plain, false, true, true, false, true, IndCmd_ShortsRange | Inspect, LI::None, true, CI::None,
     MK::FlagsEventsLines, IS::Before, nullptr, nullptr},

    {"SLOPE", "ChartSLOPECtrl", "GraphDSeriesSLOPE", 4066, "SLOPE Chart", "External (SLOPE) Web References",
     "Moving Average Cumulative Distribution (SLOPE) Chart community reference URL's", 32786, 32795, 32800,
     R::WikiUTube, true, false, true, true, true, false, false, E::LabelThenAll, KeyLabel | LabelRect, false, false,
     false, true, false, BuySell | IndCmd_SlopeTypes | Signal | Inspect, LI::Slope, true, CI::None, MK::Full,
     IS::Before, WIKI("Linear_regression"), VIDEO("linear+regression+slope+indicator")},
    {"STDEV", "ChartSTDEVCtrl", "GraphDSeriesSTDEV", 4014, "STDEV Chart", "External (STDEV) Web References",
     "Volativity or Standard Deviation (STDEV) Chart community reference URL's", 32889, 32888, 32887, R::Wiki, true,
     false, true, true, true, false, false, E::Label, KeyLabel, false, false, false, false, false, Inspect, LI::None,
     true, CI::None, MK::Full, IS::Before, WIKI("Standard_deviation"), nullptr},
    {"StochRSI", "ChartStochRSICtrl", "GraphDSeriesRSI", 4023, "StochRSI Chart", "External (StochRSI) Web References",
     "Stochastics RSI (StochRSI) Chart community reference URL's", 32783, 32796, 32802, R::Wiki, false, false, false,
     false, true, false, false, E::SeriesKeyed, KeyLabel, false, false, false, false, false, Inspect, LI::None, true,
     CI::None, MK::Full, IS::Before, WIKI("Stochastic_oscillator"), nullptr},
    {"STO", "ChartSTOCtrl", "GraphDSeriesSTO", 4009, "STO Chart", "External (STO) Web References",
     "Stochastics Oscillator (STO) Chart community reference URL's", 32863, 32861, 32860, R::Wiki, true, false, true,
     true, true, false, false, E::Label, KeyLabel, false, false, false, false, false, IndCmd_STOTypes | Inspect,
     LI::None, true, CI::STO, MK::Full, IS::Before, WIKI("Stochastic_oscillator"), nullptr},
    {"TRIX", "ChartTRIXCtrl", "GraphDSeriesTRIX", 4015, "TRIX Chart", "External (TRIX) Web References",
     "Triple Smoothed Exponential moving average (TRIX) Chart community reference URL's", 32893, 32892, 32891,
     R::WikiUTube, true, false, true, true, true, false, false, E::Label, KeyLabel, false, false, false, false, false,
     BuySell | Inspect, LI::BuySell, true, CI::None, MK::Full, IS::Before, WIKI("Trix_(technical_analysis)"),
     VIDEO("trix+indicator")},
    {"TSI", "ChartTSICtrl", "GraphDSeriesTSI", 4020, "TSI Chart", "External (TSI) Web References",
     "True Strength Index (TSI) Chart community reference URL's", 32927, 32926, 32925, R::WikiUTube, true, false, true,
     true, true, false, false, E::Label, KeyLabel, false, false, false, false, false, BuySell | Inspect, LI::BuySell,
     true, CI::None, MK::Full, IS::Before, WIKI("True_strength_index"), VIDEO("true+strength+index")},
    {"Volume", "ChartVolumeCtrl", "GraphDSeriesVolume", 4000, "Volume Chart", "External (Volume) Web References",
     "Volume Chart community reference URL's", 32818, 32792, 32803, R::None, false, false, true, true, false, false,
     false, E::SeriesKeyed, Plain, false, true, true, false, true, IndCmd_OBVOverlay | Inspect, LI::None, true,
     CI::None, MK::FlagsEventsLines, IS::Before, nullptr, nullptr},
    {"VORTEX", "ChartVORTEXCtrl", "GraphDSeriesVORTEX", 4022, "VORTEX Chart", "External (VORTEX) Web References",
     "VORTEX Chart community reference URL's", 32942, 32941, 32940, R::WikiUTube, true, true, true, true, true, false,
     false, E::Label, KeyLabel, false, false, false, false, false, Inspect, LI::None, true, CI::None, MK::Full,
     IS::Before, WIKI("Vortex_indicator"), VIDEO("vortex+indicator")},
    {"WmR", "ChartWmRCtrl", "GraphDSeriesWmR", 4005, "Williams %R Chart", "External (Wm%R) Web References",
     "Williams %R Chart community reference URL's", 32840, 32838, 32839, R::WikiUTube, false, false, false, false,
     true, false, false, E::SeriesKeyed, KeyLabel, false, true, false, false, false, Signal | Inspect, LI::SignalLine,
     true, CI::None, MK::Full, IS::Before, WIKI("Williams_%25R"), VIDEO("williams+percent+r")},
};

#undef WIKI
#undef VIDEO

VantroMenuItem Cmd(UINT id, const char* text)
{
    return VantroMenuItem{id, QString::fromLatin1(text), {}};
}
VantroMenuItem Sep()
{
    return VantroMenuItem{};
}


std::vector<VantroMenuItem> LabelPopup(const ChartIndicatorKind& k)
{
    std::vector<VantroMenuItem> items;
    switch (k.labelItems) {
    case LI::None:
        break;
    case LI::BuySell:
        items = {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals")};
        break;
    case LI::SignalLine:
        items = {Cmd(ID_SignalLine, "Signal Line")};
        break;
    case LI::PricePercent:
        items = {Cmd(ID_PBarsPrice, "Price"), Cmd(ID_PBarsPercent, "Percent")};
        break;
    case LI::Quotient:
        items = {Cmd(ID_RatioQuotient, "Quotient...")};
        break;
    case LI::Slope:
        items = {Cmd(ID_SlopeLinear, "Linear"), Cmd(ID_SlopePolynomial, "Polynomial"), Sep(),
                 Cmd(ID_BuySignals, "Buy Crossovers"),
                 Cmd(ID_SellSignals, "Sell Crossovers"), Sep(), Cmd(ID_SignalLine, "Signal Line")};
        break;
    }
    if (!items.empty())
        items.push_back(Sep());
    items.insert(items.end(), {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste")});
    if (k.labelSepBeforeProps)
        items.push_back(Sep());
    items.push_back(Cmd(k.labelProps, "Properties..."));
    return items;
}

std::vector<VantroMenuItem> MarkupsPopup(IndicatorMarkups m)
{
    std::vector<VantroMenuItem> items = {Cmd(ID_NewFlag, "New Flag"), Sep(), Cmd(ID_EventSeriesLoad, "Event Series...")};
    auto add = [&](UINT id, const char* text) { items.insert(items.end(), {Sep(), Cmd(id, text)}); };
    switch (m) {
    case MK::Full:
    case MK::NoDividends:
        add(ID_TimelinesLoad, "Time Lines...");
        add(ID_TradePositionsLoad, "Trade Positions...");
        if (m == MK::Full)
            add(ID_DivnPaymentsLoad, "Dividend Payments...");
        add(ID_ModelPositionsLoad, "Model Positions...");
        break;
    case MK::NoTrades:
        add(ID_DivnPaymentsLoad, "Dividend Payments...");
        add(ID_TimelinesLoad, "Time Lines...");
        break;
    case MK::FlagsEventsLines:
        add(ID_TimelinesLoad, "Time Lines...");
        break;
    }
    return items;
}

std::vector<VantroMenuItem> ChartPopup(const ChartIndicatorKind& k)
{
    std::vector<VantroMenuItem> items;
    switch (k.chartItems) {
    case CI::None:
        break;
    case CI::Aroon:
        items = {Cmd(ID_AroonUpDown, "Aroon Up-Down"), Cmd(ID_AroonOscillator, "Aroon Oscillator")};
        break;
    case CI::PricePercent:
        items = {Cmd(ID_PBarsPrice, "Price"), Cmd(ID_PBarsPercent, "Percent")};
        break;
    case CI::STO:
        items = {Cmd(ID_STOFast, "Fast"), Cmd(ID_STOSlow, "Slow"), Cmd(ID_STOFull, "Full")};
        break;
    case CI::BuySell:
        items = {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals")};
        break;
    }
    if (!items.empty())
        items.push_back(Sep());
    items.push_back(VantroMenuItem{0, QStringLiteral("Markups"), MarkupsPopup(k.markups)});
    if (k.commands & IndCmd_OBVOverlay)
        items.insert(items.end(), {Sep(), Cmd(ID_OBVOverlay, "On Balance Volume (OBV)")});
    items.insert(items.end(), {Sep(), Cmd(ID_PeriodAxis, "Period Axis"), Sep(), Cmd(ID_ChartHide, "Hide"),
                               Cmd(ID_ChartDrop, "Remove"),
                               Cmd(ID_ChartShuffleUp, "Shuffle Up"), Cmd(ID_ChartShuffleDown, "Shuffle Down")});
    if (k.imageSep == IS::Before)
        items.push_back(Sep());
    items.push_back(Cmd(ID_CopyImage, "Copy Image"));
    if (k.imageSep == IS::After)
        items.push_back(Sep());
    items.insert(items.end(), {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Sep(),
                               Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                               Cmd(k.chartProps, "Properties...")});
    return items;
}

}   // namespace ChartIndicatorKinds_detail

const std::vector<ChartIndicatorKind>& ChartIndicator_Kinds()
{
    return ChartIndicatorKinds_detail::kKinds;
}

const ChartIndicatorKind* ChartIndicator_FindKind(const QString& keyword)
{
    for (const ChartIndicatorKind& k : ChartIndicatorKinds_detail::kKinds)
        if (keyword.compare(QLatin1String(k.keyword), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

std::vector<VantroMenuItem> ChartIndicator_MenuItems(const ChartIndicatorKind& kind)
{
    using namespace ChartIndicatorKinds_detail;
    const QString name = QString::fromLatin1(kind.keyword);
    return {VantroMenuItem{0, name + QStringLiteral("Label(0)"), LabelPopup(kind)},
            VantroMenuItem{0, name + QStringLiteral("Chart(1)"), ChartPopup(kind)}};
}

QMenu* ChartIndicator_LoadMenu(const ChartIndicatorKind& kind, QObject* owner)
{
    return VantroMenu_Build(ChartIndicator_MenuItems(kind), owner);
}
