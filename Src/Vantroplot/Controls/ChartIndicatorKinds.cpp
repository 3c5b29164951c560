/*
 * Holds the table of 33 indicator window kinds and turns a row's menu fields into the two popups
 * of its window. A caller takes a row from ChartIndicator_FindKind or ChartIndicator_Kinds and
 * gives it to ChartIndicator_LoadMenu; ChartIndicator_MenuItems then has LabelPopup and ChartPopup
 * assemble the entries as plain data, and VantroMenu_Build makes the menu from them. The builders
 * read nothing but the row and keep no state between calls. The table is filled once, during
 * static initialisation, and is const afterwards, so static initialisers in other source files
 * must not depend on it.
 */
#include "Controls/ChartIndicatorCtrl.h"

#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"

#include <QMenu>

namespace ChartIndicatorKinds_detail {

using E = IndicatorEdit;
using R = IndicatorRefs;
using LI = IndicatorLabelItems;
using CI = IndicatorChartItems;
using MK = IndicatorMarkups;
using IS = IndicatorImageSep;

// The rule names are bits for a row's menuRules, so a row may join several with |; Plain adds no
// rule to the common order. PPO's KeyLabel | LabelRect gives 0x01 | 0x08 = 0x09, and ROC's three
// rules give 0x01 | 0x02 | 0x08 = 0x0B.
constexpr unsigned Plain = 0;
// Narrower than AnyLabel: it answers to the label of the window's own keyword and leaves other
// labels to the common order. No row sets both, and a row with AnyLabel would gain little from
// this one.
constexpr unsigned KeyLabel = IndMenu_LabelIsKeyword;
// The one rule that takes a menu away; the other three open the label popup. ATR, CCI and ROC set
// it, so a right click on a markup's label there shows nothing.
constexpr unsigned MarkupNone = IndMenu_MarkupLabelNone;
// Set alone by Markups, MSA and PBars. It catches picked labels that have no menu of their own, so
// it works as a fallback and does not replace a label's own menu.
constexpr unsigned AnyLabel = IndMenu_AnyLabelPopup;
// Goes by the click point and not by what was picked, so the label popup can open inside the
// rectangle of the keyword's label even where KeyLabel finds no pick. PPO, PVO, ROC and SLOPE
// therefore set both; ATR, Coppock, DPO and MACD rely on the rectangle without KeyLabel.
constexpr unsigned LabelRect = IndMenu_MainLabelRect;

// The command names are bits for a row's commands field, which is separate from the menu contents:
// setting BuySell adds no entry to a popup. The entries come from labelItems, as for MACD, or from
// chartItems, as for PVO, so a new kind needs both fields filled in.
constexpr unsigned BuySell = IndCmd_BuySell;
// Each row with this bit has LI::SignalLine or LI::Slope as its label items, and both of those
// lists hold the "Signal Line" entry. Keep the pair together when a row changes, or the entry and
// its command come apart.
constexpr unsigned Signal = IndCmd_SignalLine;
// Goes with a nonzero inspectId: the rows from PBars to WmR have both, and the rows before them
// have inspectId 0 and no such bit. The popups get no entry for it, so neither builder below looks
// at it.
constexpr unsigned Inspect = IndCmd_Inspect;

// Joins the prefix and the page name by literal concatenation while compiling, so the argument
// must be a string literal, not a variable or nullptr. The result has static storage, which lets
// the row keep a bare const char*. Nothing is escaped here: the page name must already be in
// address form, as in the WmR row, where the percent sign is written %25. Rows without a reference
// use nullptr and skip the macro.
#define WIKI(page) "https://en.wikipedia.org/wiki/" page
// Works as WIKI does, but takes search words, which the rows join with plus signs because a space
// may not stand in the query. Both macros are undefined right after the table, so these short
// names do not reach the code below it.
#define VIDEO(words) "https://www.youtube.com/results?search_query=" words

// One row per window kind; ChartIndicatorKind (ChartIndicatorCtrl.h) says what each field does.
const std::vector<ChartIndicatorKind> kKinds = {
    {.keyword = "ADX", .className = "ChartADXCtrl", .seriesClass = "GraphDSeriesADX", .menu = IDR_ADX_CHART_MENU,
     .caption = "ADX Chart", .heading = "External (ADX) Web References",
     .description = "ADX Chart community reference URL's", .chartProps = ID_ADXChartProperties,
     .labelProps = ID_ADXProperties, .inspectId = 0, .refs = R::WikiUTube, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = true,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = 0, .labelItems = LI::None, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::After, .wiki = WIKI("Average_directional_movement_index"),
     .utube = VIDEO("average+directional+index"), .paneFactory = false},
    {.keyword = "Aroon", .className = "ChartAroonCtrl", .seriesClass = "GraphDSeriesAroon",
     .menu = IDR_AROON_CHART_MENU, .caption = "Aroon Chart", .heading = "External (Aroon) Web References",
     .description = "Aroon Chart community reference URL's", .chartProps = ID_AroonChartProperties,
     .labelProps = ID_AroonProperties, .inspectId = 0, .refs = R::WikiUTube, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = false,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = true,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = BuySell | IndCmd_AroonStyles, .labelItems = LI::BuySell, .labelSepBeforeProps = true,
     .chartItems = CI::Aroon, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Aroon_indicator"),
     .utube = VIDEO("aroon+indicator"), .paneFactory = false},
    {.keyword = "ATR", .className = "ChartATRCtrl", .seriesClass = "GraphDSeriesATR", .menu = IDR_ATR_CHART_MENU,
     .caption = "ATR Chart", .heading = "External (ATR) Web References",
     .description = "Average True Range (ATR) Chart community reference URL's", .chartProps = ID_ATRChartProperties,
     .labelProps = ID_ATRProperties, .inspectId = 0, .refs = R::Wiki, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = MarkupNone | LabelRect,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Average_true_range"),
     .utube = nullptr, .paneFactory = false},
    {.keyword = "CCI", .className = "ChartCCICtrl", .seriesClass = "GraphDSeriesCCI", .menu = IDR_CCI_CHART_MENU,
     .caption = "CCI Chart", .heading = "External (CCI) Web References",
     .description = "Commodity Channel Index (CCI) Chart community reference URL's",
     .chartProps = ID_CCIChartProperties, .labelProps = ID_CCIProperties, .inspectId = 0, .refs = R::WikiUTube,
     .periodClear2000 = false, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = true, .manualScale = false, .paneStyle200 = true, .edit = E::MainSeries, .menuRules = MarkupNone,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Commodity_channel_index"),
     .utube = VIDEO("commodity+channel+index"), .paneFactory = false},
    {.keyword = "Chaikin", .className = "ChartChaikinCtrl", .seriesClass = "GraphDSeriesChaikin",
     .menu = IDR_CHAIKIN_CHART_MENU, .caption = "Chaikin Chart", .heading = "External (Chaikin) Web References",
     .description = "Chaikin Chart community reference URL's", .chartProps = ID_ChaikinChartProperties,
     .labelProps = ID_ChaikinProperties, .inspectId = 0, .refs = R::WikiUTube, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = false,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = 0, .labelItems = LI::None, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Chaikin_Analytics"),
     .utube = VIDEO("chaikin+oscillator"), .paneFactory = false},
    {.keyword = "CMF", .className = "ChartCMFCtrl", .seriesClass = "GraphDSeriesCMF", .menu = IDR_CMF_CHART_MENU,
     .caption = "CMF Chart", .heading = "External (CMF) Web References",
     .description = "Chaikin Money Flow (CMF) Chart community reference URL's", .chartProps = ID_CMFChartProperties,
     .labelProps = ID_CMFProperties, .inspectId = 0, .refs = R::Wiki, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = false,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Chaikin_Analytics"), .utube = nullptr,
     .paneFactory = false},
    {.keyword = "Coppock", .className = "ChartCoppockCtrl", .seriesClass = "GraphDSeriesCoppock",
     .menu = IDR_COPPOCK_CHART_MENU, .caption = "Coppock Chart", .heading = "External (Coppock) Web References",
     .description = "Coppock Chart community reference URL's", .chartProps = ID_CoppockChartProperties,
     .labelProps = ID_CoppockProperties, .inspectId = 0, .refs = R::WikiUTube, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = LabelRect, .toolPickNoFlags = false,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Coppock_curve"), .utube = VIDEO("coppock+curve"),
     .paneFactory = false},
    {.keyword = "DPO", .className = "ChartDPOCtrl", .seriesClass = "GraphDSeriesDPO", .menu = IDR_DPO_CHART_MENU,
     .caption = "DPO Chart", .heading = "External (DPO) Web References",
     .description = "Detrended Price Oscillator (DPO) Chart community reference URL's",
     .chartProps = ID_DPOChartProperties, .labelProps = ID_DPOProperties, .inspectId = 0, .refs = R::Wiki,
     .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = true, .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = LabelRect,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = 0, .labelItems = LI::None, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Detrended_price_oscillator"), .utube = nullptr, .paneFactory = false},
    {.keyword = "EFI", .className = "ChartEFICtrl", .seriesClass = "GraphDSeriesEFI", .menu = IDR_EFI_CHART_MENU,
     .caption = "EFI Chart", .heading = "External (EFI) Web References",
     .description = "Elder Force Index (EFI) Chart community reference URL's", .chartProps = ID_EFIChartProperties,
     .labelProps = ID_EFIProperties, .inspectId = 0, .refs = R::Wiki, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = false,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = 0, .labelItems = LI::None, .labelSepBeforeProps = false, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Force_index"), .utube = nullptr,
     .paneFactory = false},
    {.keyword = "EhlerFT", .className = "ChartEhlerFTCtrl", .seriesClass = "GraphDSeriesEhlerFT",
     .menu = IDR_EHLERFT_CHART_MENU, .caption = "EhlerFT Chart", .heading = "External (EhlerFT) Web References",
     .description = "Ehlers Fisher Transform (EhlerFT) Chart community reference URL's",
     .chartProps = ID_EhlerFTChartProperties, .labelProps = ID_EhlerFTProperties, .inspectId = 0,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = true, .edit = E::Label,
     .menuRules = Plain, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = BuySell, .labelItems = LI::BuySell,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Fisher_transformation"), .utube = VIDEO("ehlers+fisher+transform"), .paneFactory = false},
    {.keyword = "KST", .className = "ChartKSTCtrl", .seriesClass = "GraphDSeriesKST", .menu = IDR_KST_CHART_MENU,
     .caption = "KST Chart", .heading = "External (KST) Web References",
     .description = "Pring's Know Sure Thing (KST) Chart community reference URL's",
     .chartProps = ID_KSTChartProperties, .labelProps = ID_KSTProperties, .inspectId = 0, .refs = R::WikiUTube,
     .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = true, .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = BuySell, .labelItems = LI::BuySell, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("KST_oscillator"),
     .utube = VIDEO("know+sure+thing+indicator"), .paneFactory = false},
    {.keyword = "MACD", .className = "ChartMACDCtrl", .seriesClass = "GraphDSeriesMACD",
     .menu = IDR_MACD_CHART_MENU, .caption = "MACD Chart", .heading = "External (MACD) Web References",
     .description = "Moving Average Cumulative Distribution (MACD) Chart community reference URL's",
     .chartProps = ID_MACDChartProperties, .labelProps = ID_MACDProperties, .inspectId = 0, .refs = R::WikiUTube,
     .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = true, .manualScale = false, .paneStyle200 = true, .edit = E::LabelSeries, .menuRules = LabelRect,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = true,
     .headingExpanded = false, .commands = BuySell, .labelItems = LI::BuySell, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("MACD"),
     .utube = VIDEO("macd+indicator"), .paneFactory = true},
    {.keyword = "Markups", .className = "ChartMarkupsCtrl", .seriesClass = nullptr, .menu = IDR_MARKUPS_CHART_MENU,
     .caption = "Markups Chart", .heading = "Markup Chart", .description = "Markup Chart property management",
     .chartProps = ID_MarkupsChartProperties, .labelProps = ID_MarkupsProperties, .inspectId = 0, .refs = R::None,
     .periodClear2000 = false, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = false, .manualScale = false, .paneStyle200 = true, .edit = E::MainSeries, .menuRules = AnyLabel,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = true, .seriesStackRows = true,
     .headingExpanded = true, .commands = 0, .labelItems = LI::None, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::NoDividends, .imageSep = IS::Before, .wiki = nullptr, .utube = nullptr,
     .paneFactory = false},
    {.keyword = "MFI", .className = "ChartMFICtrl", .seriesClass = "GraphDSeriesMFI", .menu = IDR_MFI_CHART_MENU,
     .caption = "MFI Chart", .heading = "External (MFI) Web References",
     .description = "Money Flow Index (MFI) Chart community reference URL's", .chartProps = ID_MFIChartProperties,
     .labelProps = ID_MFIProperties, .inspectId = 0, .refs = R::Wiki, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::Label, .menuRules = Plain, .toolPickNoFlags = true,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Money_flow_index"), .utube = nullptr,
     .paneFactory = false},
    {.keyword = "MSA", .className = "ChartMSACtrl", .seriesClass = "GraphDSeriesMSA", .menu = IDR_MSA_CHART_MENU,
     .caption = "MSA Chart", .heading = "External (MSA) Web References",
     .description = "Momentum Structural Analysis (MSA) Chart community reference URL's",
     .chartProps = ID_MSAChartProperties, .labelProps = ID_MSAProperties, .inspectId = 0, .refs = R::None,
     .periodClear2000 = false, .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true,
     .curves = false, .manualScale = false, .paneStyle200 = true, .edit = E::MainSeries, .menuRules = AnyLabel,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = true, .seriesStackRows = false,
     .headingExpanded = true, .commands = IndCmd_MSARange, .labelItems = LI::None, .labelSepBeforeProps = true,
     .chartItems = CI::PricePercent, .markups = MK::NoDividends, .imageSep = IS::Before, .wiki = nullptr,
     .utube = nullptr, .paneFactory = false},
    {.keyword = "OBV", .className = "ChartOBVCtrl", .seriesClass = "GraphDSeriesOBV", .menu = IDR_OBV_CHART_MENU,
     .caption = "OBV Chart", .heading = "External (OBV) Web References",
     .description = "On Balance Volume (OBV) Chart community reference URL's", .chartProps = ID_OBVChartProperties,
     .labelProps = ID_OBVProperties, .inspectId = 0, .refs = R::Wiki, .periodClear2000 = false,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = true, .edit = E::MainSeries, .menuRules = Plain,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Signal, .labelItems = LI::SignalLine, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("On-balance_volume"),
     .utube = nullptr, .paneFactory = false},

    {.keyword = "PBars", .className = "ChartPBarsCtrl", .seriesClass = "GraphDSeriesPBars",
     .menu = IDR_PBARS_CHART_MENU, .caption = "PBars Chart", .heading = "External (PBars) Web References",
     .description = "Price Bars (PBars) Chart community reference URL's", .chartProps = ID_PBarsChartProperties,
     .labelProps = ID_PBarsProperties, .inspectId = ID_PBarsInspect, .refs = R::NodeOnly, .periodClear2000 = false,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = false,
     .manualScale = false, .paneStyle200 = false, .edit = E::SeriesKeyed, .menuRules = AnyLabel,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = true, .seriesStackRows = false,
     .headingExpanded = false, .commands = IndCmd_PBarsStyles | Inspect, .labelItems = LI::PricePercent,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::NoDividends, .imageSep = IS::Before,
     .wiki = nullptr, .utube = nullptr, .paneFactory = false},
    {.keyword = "PMO", .className = "ChartPMOCtrl", .seriesClass = "GraphDSeriesPMO", .menu = IDR_PMO_CHART_MENU,
     .caption = "PMO Chart", .heading = "External (PMO) Web References",
     .description = "Price Momentum Oscillator (PMO) Chart community reference URL's",
     .chartProps = ID_PMOChartProperties, .labelProps = ID_PMOProperties, .inspectId = ID_PMOInspect,
     .refs = R::NodeOnly, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = false, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = Inspect, .labelItems = LI::None,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::NoTrades, .imageSep = IS::None,
     .wiki = nullptr, .utube = nullptr, .paneFactory = false},
    {.keyword = "PPO", .className = "ChartPPOCtrl", .seriesClass = "GraphDSeriesPPO", .menu = IDR_PPO_CHART_MENU,
     .caption = "PPO Chart", .heading = "External (PPO) Web References",
     .description = "Moving Average Cumulative Distribution (PPO) Chart community reference URL's",
     .chartProps = ID_PPOChartProperties, .labelProps = ID_MACDProperties, .inspectId = ID_PPOInspect,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::LabelThenAll,
     .menuRules = KeyLabel | LabelRect, .toolPickNoFlags = false, .seriesRowsOnProps = false,
     .expandOnProps = false, .seriesStackRows = true, .headingExpanded = false,
     .commands = BuySell | IndCmd_PPOSmoothing | Inspect, .labelItems = LI::BuySell, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Percentage_price_oscillator"), .utube = VIDEO("percentage+price+oscillator"),
     .paneFactory = true},
    {.keyword = "PVO", .className = "ChartPVOCtrl", .seriesClass = "GraphDSeriesPVO", .menu = IDR_PVO_CHART_MENU,
     .caption = "PVO Chart", .heading = "External (PVO) Web References",
     .description = "Percentage Volume Oscillator (PVO) Chart community reference URL's",
     .chartProps = ID_PVOChartProperties, .labelProps = ID_PVOProperties, .inspectId = ID_PVOInspect,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::LabelThenAll,
     .menuRules = KeyLabel | LabelRect, .toolPickNoFlags = false, .seriesRowsOnProps = false,
     .expandOnProps = false, .seriesStackRows = true, .headingExpanded = false, .commands = BuySell | Inspect,
     .labelItems = LI::None, .labelSepBeforeProps = true, .chartItems = CI::BuySell, .markups = MK::Full,
     .imageSep = IS::Before, .wiki = WIKI("Volume_analysis"), .utube = VIDEO("percentage+volume+oscillator"),
     .paneFactory = false},
    {.keyword = "Ratio", .className = "ChartRatioCtrl", .seriesClass = "GraphDSeriesRatio",
     .menu = IDR_RATIO_CHART_MENU, .caption = "Ratio Chart", .heading = "External (Ratio) Web References",
     .description = "Ratio Chart community reference URL's", .chartProps = ID_RatioChartProperties,
     .labelProps = ID_RatioProperties, .inspectId = ID_RatioInspect, .refs = R::WikiUTube, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = false, .edit = E::Label, .menuRules = KeyLabel, .toolPickNoFlags = false,
     .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false, .headingExpanded = false,
     .commands = BuySell | Inspect, .labelItems = LI::Quotient, .labelSepBeforeProps = true, .chartItems = CI::None,
     .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Relative_strength"),
     .utube = VIDEO("ratio+chart+relative+strength"), .paneFactory = false},
    {.keyword = "ROC", .className = "ChartROCCtrl", .seriesClass = "GraphDSeriesROC", .menu = IDR_ROC_CHART_MENU,
     .caption = "ROC Chart", .heading = "External (ROC) Web References",
     .description = "Rate of Change (ROC) Chart community reference URL's", .chartProps = ID_ROCChartProperties,
     .labelProps = ID_ROCProperties, .inspectId = ID_ROCInspect, .refs = R::Wiki, .periodClear2000 = true,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = true,
     .manualScale = false, .paneStyle200 = false, .edit = E::Label, .menuRules = KeyLabel | MarkupNone | LabelRect,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Signal | Inspect, .labelItems = LI::SignalLine,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Momentum_(technical_analysis)"), .utube = nullptr, .paneFactory = false},
    {.keyword = "RSI", .className = "ChartRSICtrl", .seriesClass = "GraphDSeriesRSI", .menu = IDR_RSI_CHART_MENU,
     .caption = "RSI Chart", .heading = "External (RSI) Web References",
     .description = "Relative Strength Index (RSI) Chart community reference URL's",
     .chartProps = ID_RSIChartProperties, .labelProps = ID_RSIProperties, .inspectId = ID_RSIInspect,
     .refs = R::WikiUTube, .periodClear2000 = false, .periodAnnotationsExact = false, .mainSeriesName = false,
     .curveSeriesName = false, .curves = true, .manualScale = true, .paneStyle200 = false, .edit = E::SeriesKeyed,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = Signal | Inspect, .labelItems = LI::SignalLine,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Relative_strength_index"), .utube = VIDEO("relative+strength+index"), .paneFactory = true},
    {.keyword = "Shorts", .className = "ChartShortsCtrl", .seriesClass = "GraphDSeriesShorts",
     .menu = IDR_SHORTS_CHART_MENU, .caption = "Shorts Chart", .heading = "External (Shorts) Web References",
     .description = "Shorts Chart property management", .chartProps = ID_ShortsChartProperties,
     .labelProps = ID_ShortsProperties, .inspectId = ID_ShortsInspect, .refs = R::None, .periodClear2000 = false,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = false,
     .manualScale = false, .paneStyle200 = false, .edit = E::SeriesKeyed, .menuRules = Plain,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = true, .seriesStackRows = false,
     .headingExpanded = true, .commands = IndCmd_ShortsRange | Inspect, .labelItems = LI::None,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::FlagsEventsLines, .imageSep = IS::Before,
     .wiki = nullptr, .utube = nullptr, .paneFactory = false},

    {.keyword = "SLOPE", .className = "ChartSLOPECtrl", .seriesClass = "GraphDSeriesSLOPE",
     .menu = IDR_SLOPE_CHART_MENU, .caption = "SLOPE Chart", .heading = "External (SLOPE) Web References",
     .description = "Moving Average Cumulative Distribution (SLOPE) Chart community reference URL's",
     .chartProps = ID_SLOPEChartProperties, .labelProps = ID_SLOPEProperties, .inspectId = ID_SLOPEInspect,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::LabelThenAll,
     .menuRules = KeyLabel | LabelRect, .toolPickNoFlags = false, .seriesRowsOnProps = false,
     .expandOnProps = false, .seriesStackRows = true, .headingExpanded = false,
     .commands = BuySell | IndCmd_SlopeTypes | Signal | Inspect, .labelItems = LI::Slope,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Linear_regression"), .utube = VIDEO("linear+regression+slope+indicator"), .paneFactory = false},
    {.keyword = "STDEV", .className = "ChartSTDEVCtrl", .seriesClass = "GraphDSeriesSTDEV",
     .menu = IDR_STDEV_CHART_MENU, .caption = "STDEV Chart", .heading = "External (STDEV) Web References",
     .description = "Volativity or Standard Deviation (STDEV) Chart community reference URL's",
     .chartProps = ID_STDEVChartProperties, .labelProps = ID_STDEVProperties, .inspectId = ID_STDEVInspect,
     .refs = R::Wiki, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = Inspect, .labelItems = LI::None,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Standard_deviation"), .utube = nullptr, .paneFactory = false},
    {.keyword = "StochRSI", .className = "ChartStochRSICtrl", .seriesClass = "GraphDSeriesRSI",
     .menu = IDR_STOCHRSI_CHART_MENU, .caption = "StochRSI Chart", .heading = "External (StochRSI) Web References",
     .description = "Stochastics RSI (StochRSI) Chart community reference URL's",
     .chartProps = ID_StochRSIChartProperties, .labelProps = ID_RSIProperties, .inspectId = ID_StochRSIInspect,
     .refs = R::Wiki, .periodClear2000 = false, .periodAnnotationsExact = false, .mainSeriesName = false,
     .curveSeriesName = false, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::SeriesKeyed,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = Inspect, .labelItems = LI::None,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Stochastic_oscillator"), .utube = nullptr, .paneFactory = false},
    {.keyword = "STO", .className = "ChartSTOCtrl", .seriesClass = "GraphDSeriesSTO", .menu = IDR_STO_CHART_MENU,
     .caption = "STO Chart", .heading = "External (STO) Web References",
     .description = "Stochastics Oscillator (STO) Chart community reference URL's",
     .chartProps = ID_STOChartProperties, .labelProps = ID_STOProperties, .inspectId = ID_STOInspect,
     .refs = R::Wiki, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = IndCmd_STOTypes | Inspect,
     .labelItems = LI::None, .labelSepBeforeProps = true, .chartItems = CI::STO, .markups = MK::Full,
     .imageSep = IS::Before, .wiki = WIKI("Stochastic_oscillator"), .utube = nullptr, .paneFactory = false},
    {.keyword = "TRIX", .className = "ChartTRIXCtrl", .seriesClass = "GraphDSeriesTRIX",
     .menu = IDR_TRIX_CHART_MENU, .caption = "TRIX Chart", .heading = "External (TRIX) Web References",
     .description = "Triple Smoothed Exponential moving average (TRIX) Chart community reference URL's",
     .chartProps = ID_TRIXChartProperties, .labelProps = ID_TRIXProperties, .inspectId = ID_TRIXInspect,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = BuySell | Inspect, .labelItems = LI::BuySell,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Trix_(technical_analysis)"), .utube = VIDEO("trix+indicator"), .paneFactory = false},
    {.keyword = "TSI", .className = "ChartTSICtrl", .seriesClass = "GraphDSeriesTSI", .menu = IDR_TSI_CHART_MENU,
     .caption = "TSI Chart", .heading = "External (TSI) Web References",
     .description = "True Strength Index (TSI) Chart community reference URL's",
     .chartProps = ID_TSIChartProperties, .labelProps = ID_TSIProperties, .inspectId = ID_TSIInspect,
     .refs = R::WikiUTube, .periodClear2000 = true, .periodAnnotationsExact = false, .mainSeriesName = true,
     .curveSeriesName = true, .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label,
     .menuRules = KeyLabel, .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false,
     .seriesStackRows = false, .headingExpanded = false, .commands = BuySell | Inspect, .labelItems = LI::BuySell,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("True_strength_index"), .utube = VIDEO("true+strength+index"), .paneFactory = false},
    {.keyword = "Volume", .className = "ChartVolumeCtrl", .seriesClass = "GraphDSeriesVolume",
     .menu = IDR_VOLUME_CHART_MENU, .caption = "Volume Chart", .heading = "External (Volume) Web References",
     .description = "Volume Chart community reference URL's", .chartProps = ID_VolumeChartProperties,
     .labelProps = ID_VolumeProperties, .inspectId = ID_VolumeInspect, .refs = R::None, .periodClear2000 = false,
     .periodAnnotationsExact = false, .mainSeriesName = true, .curveSeriesName = true, .curves = false,
     .manualScale = false, .paneStyle200 = false, .edit = E::SeriesKeyed, .menuRules = Plain,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = true, .seriesStackRows = false,
     .headingExpanded = true, .commands = IndCmd_OBVOverlay | Inspect, .labelItems = LI::None,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::FlagsEventsLines, .imageSep = IS::Before,
     .wiki = nullptr, .utube = nullptr, .paneFactory = false},
    {.keyword = "VORTEX", .className = "ChartVORTEXCtrl", .seriesClass = "GraphDSeriesVORTEX",
     .menu = IDR_VORTEX_CHART_MENU, .caption = "VORTEX Chart", .heading = "External (VORTEX) Web References",
     .description = "VORTEX Chart community reference URL's", .chartProps = ID_VORTEXChartProperties,
     .labelProps = ID_VORTEXProperties, .inspectId = ID_VORTEXInspect, .refs = R::WikiUTube,
     .periodClear2000 = true, .periodAnnotationsExact = true, .mainSeriesName = true, .curveSeriesName = true,
     .curves = true, .manualScale = false, .paneStyle200 = false, .edit = E::Label, .menuRules = KeyLabel,
     .toolPickNoFlags = false, .seriesRowsOnProps = false, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Inspect, .labelItems = LI::None, .labelSepBeforeProps = true,
     .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before, .wiki = WIKI("Vortex_indicator"),
     .utube = VIDEO("vortex+indicator"), .paneFactory = false},
    {.keyword = "WmR", .className = "ChartWmRCtrl", .seriesClass = "GraphDSeriesWmR", .menu = IDR_WMR_CHART_MENU,
     .caption = "Williams %R Chart", .heading = "External (Wm%R) Web References",
     .description = "Williams %R Chart community reference URL's", .chartProps = ID_WmRChartProperties,
     .labelProps = ID_WmRProperties, .inspectId = ID_WmRInspect, .refs = R::WikiUTube, .periodClear2000 = false,
     .periodAnnotationsExact = false, .mainSeriesName = false, .curveSeriesName = false, .curves = true,
     .manualScale = false, .paneStyle200 = false, .edit = E::SeriesKeyed, .menuRules = KeyLabel,
     .toolPickNoFlags = false, .seriesRowsOnProps = true, .expandOnProps = false, .seriesStackRows = false,
     .headingExpanded = false, .commands = Signal | Inspect, .labelItems = LI::SignalLine,
     .labelSepBeforeProps = true, .chartItems = CI::None, .markups = MK::Full, .imageSep = IS::Before,
     .wiki = WIKI("Williams_%25R"), .utube = VIDEO("williams+percent+r"), .paneFactory = false},
};

#undef WIKI
#undef VIDEO

// Makes a leaf entry: a command id, its text and an empty list of children. The same id may appear
// under different texts; SLOPE shows ID_BuySignals as "Buy Crossovers", while MACD shows it as
// "Buy Signals", and a handler sees one and the same command.
VantroMenuItem Cmd(UINT id, const char* text)
{
    // The text is read byte by byte as Latin-1 and copied into the QString, so the literals here
    // must stay within that set; a UTF-8 literal with other characters would come out garbled.
    return VantroMenuItem{id, QString::fromLatin1(text), {}};
}
// An item with every member left at its default stands for a separator line. The builders place it
// only between entries, which is why several of them add it under a condition.
VantroMenuItem Sep()
{
    // Differs from the "Markups" submenu item, which also passes id 0 but has a text and children.
    // An entry made with id 0 and no text would therefore be hard to tell from a separator.
    return VantroMenuItem{};
}


// Builds popup 0 in a fixed order: the kind's own items and a separator if there are any, Copy and
// Paste, an optional separator, then the properties command. MACD gets Buy Signals, Sell Signals,
// separator, Copy, Paste, separator, Properties..., which is seven items; ADX has no items of its
// own and gets the last four.
std::vector<VantroMenuItem> LabelPopup(const ChartIndicatorKind& k)
{
    std::vector<VantroMenuItem> items;
    // There is no default branch, so that a compiler can warn when a new IndicatorLabelItems value
    // has no case. Such a value would leave the list empty and give the same popup as LI::None.
    switch (k.labelItems) {
    // Leaves the list empty on purpose; the check after the switch then omits the separator, and
    // the popup starts with Copy.
    case LI::None:
        break;
    // Used by Aroon, EhlerFT, KST, MACD, PPO, TRIX and TSI. PVO offers the same two commands in
    // its chart popup instead, through CI::BuySell.
    case LI::BuySell:
        items = {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals")};
        break;
    case LI::SignalLine:
        items = {Cmd(ID_SignalLine, "Signal Line")};
        break;
    // Chosen by PBars alone. MSA shows the same two ids in its chart popup, so a change to the ids
    // or texts here has a twin in ChartPopup.
    case LI::PricePercent:
        items = {Cmd(ID_PBarsPrice, "Price"), Cmd(ID_PBarsPercent, "Percent")};
        break;
    // Chosen by Ratio alone, and it takes the place of the buy and sell entries, because a row can
    // name only one list of label items.
    case LI::Quotient:
        items = {Cmd(ID_RatioQuotient, "Quotient...")};
        break;
    // The only list with separators inside it, as it joins three groups: the slope type, the
    // crossovers and the signal line. A row names a single value, so SLOPE needs this combined
    // case to show what LI::BuySell and LI::SignalLine offer separately.
    case LI::Slope:
        // Seven items here become twelve in the finished popup: the separator after them, Copy,
        // Paste, another separator and Properties... are still to come. The list must not end in a
        // separator itself, or two would stand together before Copy.
        items = {Cmd(ID_SlopeLinear, "Linear"), Cmd(ID_SlopePolynomial, "Polynomial"), Sep(),
                 Cmd(ID_BuySignals, "Buy Crossovers"),
                 Cmd(ID_SellSignals, "Sell Crossovers"), Sep(), Cmd(ID_SignalLine, "Signal Line")};
        break;
    }
    // Added only when the kind brought items of its own; without the check, popups of kinds such
    // as ADX or STO would open with a separator on top.
    if (!items.empty())
        items.push_back(Sep());
    // These two ids are also used in the chart popup, so the command alone does not tell which
    // popup it came from.
    items.insert(items.end(), {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste")});
    // EFI is the one row that turns this off: its popup is just Copy, Paste and Properties...,
    // three items with no separator.
    if (k.labelSepBeforeProps)
        items.push_back(Sep());
    // The id comes from the row, and kinds may share one: PPO carries MACD's label id and StochRSI
    // carries RSI's. The kind can therefore not be worked out from this id; the window's own row
    // has to be asked.
    items.push_back(Cmd(k.labelProps, "Properties..."));
    return items;
}

// Builds the children of the "Markups" submenu. It takes just the enum value and not the whole
// row, as nothing else in a row affects this list.
std::vector<VantroMenuItem> MarkupsPopup(IndicatorMarkups m)
{
    // The three items every variant starts with. They end in a command and not in a separator,
    // which the helper below counts on.
    std::vector<VantroMenuItem> items = {Cmd(ID_NewFlag, "New Flag"), Sep(), Cmd(ID_EventSeriesLoad, "Event Series...")};
    // Puts the separator in front of its command, so the list ends in a command however many
    // entries are added, and no clean-up is needed at the end. It holds a reference to the vector
    // itself, not to an element, so growth of the vector during the inserts does no harm.
    auto add = [&](UINT id, const char* text) { items.insert(items.end(), {Sep(), Cmd(id, text)}); };
    // A new IndicatorMarkups value without a case would yield just the three starting items, New
    // Flag, separator and Event Series..., with no error at run time.
    switch (m) {
    // The two variants share one branch because they differ by a single entry in the middle. Full
    // ends with 3 + 4 * 2 = 11 items, and NoDividends, which Markups, MSA and PBars use, with 3 +
    // 3 * 2 = 9.
    case MK::Full:
    case MK::NoDividends:
        add(ID_TimelinesLoad, "Time Lines...");
        add(ID_TradePositionsLoad, "Trade Positions...");
        // Tested in place, not added after the switch, so that Dividend Payments... keeps its
        // position between the trade and the model positions.
        if (m == MK::Full)
            add(ID_DivnPaymentsLoad, "Dividend Payments...");
        add(ID_ModelPositionsLoad, "Model Positions...");
        break;
    // Chosen by PMO alone. It leaves out the model positions as well as the trade positions, and
    // it puts the dividends before the time lines, the reverse of the Full order, so it cannot be
    // folded into the branch above without moving entries. It ends with 3 + 2 * 2 = 7 items.
    case MK::NoTrades:
        add(ID_DivnPaymentsLoad, "Dividend Payments...");
        add(ID_TimelinesLoad, "Time Lines...");
        break;
    // The shortest variant, five items, used by Shorts and Volume.
    case MK::FlagsEventsLines:
        add(ID_TimelinesLoad, "Time Lines...");
        break;
    }
    return items;
}

// Builds popup 1: the kind's own items, the "Markups" submenu, the overlay switch where the kind
// has one, then the axis, window, image, clipboard and properties entries. A kind without items of
// its own, such as MACD, gets 15 top-level items; STO gets 19, for its three types and the
// separator after them. Each separator is tied to an entry next to it, so none stands first, last
// or beside another.
std::vector<VantroMenuItem> ChartPopup(const ChartIndicatorKind& k)
{
    std::vector<VantroMenuItem> items;
    // Separate from the labelItems choice, so a kind may have items in both popups: Aroon shows
    // its two styles here and the buy and sell entries in the label popup. As in LabelPopup, a
    // value without a case gives no items.
    switch (k.chartItems) {
    case CI::None:
        break;
    // Chosen by Aroon alone, whose commands field also holds IndCmd_AroonStyles for these two ids.
    case CI::Aroon:
        items = {Cmd(ID_AroonUpDown, "Aroon Up-Down"), Cmd(ID_AroonOscillator, "Aroon Oscillator")};
        break;
    // Chosen by MSA, while PBars has the pair in its label popup; both use the ids named after
    // PBars.
    case CI::PricePercent:
        items = {Cmd(ID_PBarsPrice, "Price"), Cmd(ID_PBarsPercent, "Percent")};
        break;
    // Chosen by STO alone and paired with IndCmd_STOTypes in its commands field.
    case CI::STO:
        items = {Cmd(ID_STOFast, "Fast"), Cmd(ID_STOSlow, "Slow"), Cmd(ID_STOFull, "Full")};
        break;
    // Chosen by PVO alone, whose label popup has no items of its own. The ids are those of the
    // label popups, so one pair of commands serves either place.
    case CI::BuySell:
        items = {Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals")};
        break;
    }
    // Same guard as in LabelPopup: most rows have no items here, and their popup must begin with
    // the submenu and not with a separator.
    if (!items.empty())
        items.push_back(Sep());
    // The one nested item: it carries its entries as children and passes id 0, since choosing it
    // opens a list and runs no command. It is present for every kind, so the separators that
    // follow always have an entry above them.
    items.push_back(VantroMenuItem{0, QStringLiteral("Markups"), MarkupsPopup(k.markups)});
    // Driven by the command bit and not by a menu field, so the entry and its command cannot be
    // set apart. Volume's commands are 0x080 | 0x400 = 0x480, and masking with 0x080 leaves a
    // nonzero value; MACD's 0x001 leaves 0. The separator comes first, as the submenu stands just
    // above, and Volume's popup grows from 15 to 17 items.
    if (k.commands & IndCmd_OBVOverlay)
        items.insert(items.end(), {Sep(), Cmd(ID_OBVOverlay, "On Balance Volume (OBV)")});
    // This group ends in Shuffle Down without a separator, because the row decides whether Copy
    // Image joins it or starts a new group. Adding a separator to the end of this list would
    // double the one that follows for kinds with IS::Before.
    items.insert(items.end(), {Sep(), Cmd(ID_PeriodAxis, "Period Axis"), Sep(), Cmd(ID_ChartHide, "Hide"),
                               Cmd(ID_ChartDrop, "Remove"),
                               Cmd(ID_ChartShuffleUp, "Shuffle Up"), Cmd(ID_ChartShuffleDown, "Shuffle Down")});
    // Sets Copy Image in one group with Copy and Paste. All rows but ADX and PMO choose this.
    if (k.imageSep == IS::Before)
        items.push_back(Sep());
    items.push_back(Cmd(ID_CopyImage, "Copy Image"));
    // Sets Copy Image at the end of the hide and shuffle group, as ADX does. The field holds one
    // value, so this and the check above cannot both add a separator. With IS::None, PMO's choice,
    // neither does: Hide through Paste form one group, and the popup has 14 items instead of 15.
    if (k.imageSep == IS::After)
        items.push_back(Sep());
    // Common ending of every chart popup. The last id is the row's chartProps, the counterpart of
    // labelProps in popup 0; the two must stay distinct within a row, as one opens the chart's
    // properties and the other the label's.
    items.insert(items.end(), {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Sep(),
                               Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                               Cmd(k.chartProps, "Properties...")});
    return items;
}

}   // namespace ChartIndicatorKinds_detail

// Gives out the table by reference, without a copy, in the order of the rows. The vector is const
// and never grows, so references and pointers to rows stay valid until the program's static
// objects are destroyed; a chart window depends on this, because it keeps a reference to its row
// and not a copy.
const std::vector<ChartIndicatorKind>& ChartIndicator_Kinds()
{
    return ChartIndicatorKinds_detail::kKinds;
}

// Compares the whole keyword with each row in turn: "macd" finds MACD, and "stochrsi" finds
// StochRSI and not RSI. An empty or unknown keyword matches no row. The caller must test for null
// before using the result and must not delete it, as the row belongs to the table.
const ChartIndicatorKind* ChartIndicator_FindKind(const QString& keyword)
{
    // The loop variable has to be a reference, since its address is returned; with a copy, the
    // pointer would dangle as soon as the loop ends. The first match wins, so a second row whose
    // keyword differed only in case would never be found.
    for (const ChartIndicatorKind& k : ChartIndicatorKinds_detail::kKinds)
        if (keyword.compare(QLatin1String(k.keyword), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Puts both popups of a kind into one list, built afresh on each call. The position carries the
// meaning, 0 for the label popup and 1 for the chart popup, so the two must not be swapped and a
// further popup belongs at the end.
std::vector<VantroMenuItem> ChartIndicator_MenuItems(const ChartIndicatorKind& kind)
{
    using namespace ChartIndicatorKinds_detail;
    // Uses the keyword as spelled in the row, not the caption: the WmR window gets "WmRLabel(0)"
    // and "WmRChart(1)", although its caption reads "Williams %R Chart".
    const QString name = QString::fromLatin1(kind.keyword);
    // Each popup is an item with id 0 and its entries as children, the same form as the nested
    // "Markups" item, so the menu is a tree of one item type: popup, entry and, under "Markups",
    // one level more.
    return {VantroMenuItem{0, name + QStringLiteral("Label(0)"), LabelPopup(kind)},
            VantroMenuItem{0, name + QStringLiteral("Chart(1)"), ChartPopup(kind)}};
}

// Turns a kind's item data into a real menu. The contents follow from the row's item, separator
// and command fields; the row's menu resource id is not read here. QMenu is a widget, so the call
// belongs on the user-interface thread, after the application object exists. Each call builds
// anew, so a caller that needs the menu again should keep the pointer.
QMenu* ChartIndicator_LoadMenu(const ChartIndicatorKind& kind, QObject* owner)
{
    // The item list is a temporary that is destroyed when this statement ends, so the build has to
    // take what it needs during the call and must not hold on to references into the list. The
    // owner is passed on unchanged.
    return VantroMenu_Build(ChartIndicator_MenuItems(kind), owner);
}
