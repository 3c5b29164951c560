#pragma once
// The chart library's numeric codes, each named once: sink codes, menu resources and
// command ids. Values are fixed (views, panes and other libraries post and subscribe to
// them by number), so a code is never renumbered; a new one is added here, not next to
// the class that first uses it. The property pane's edit code (SNK_Properties) belongs
// to the window library and comes in with this header.
#include "VantrouiCodes.h"

// Sink codes on the view's "ChartCtrl_Sink".
enum : unsigned {
    SNK_Period = 2817,              // view -> charts: period unit (member only)
    SNK_Cursor = 2818,              // chart -> charts: the cursor at a screen point
    SNK_Inspect = 2819,             // view -> charts: inspection sink id, 0 off
    SNK_InspectCtrl = 2820,         // chart -> charts: (1, hold)
    SNK_CtrlShades = 2821,          // shades chart -> charts: (action, key, shade item)
    SNK_CtrlShadesLoad = 2822,      // shades chart -> view
    SNK_CtrlPFigure = 2828,         // point-and-figure chart -> view: box size, replay moved
    SNK_ChartCtrl = 2829,       // chart -> view: a field "ChartCtrl" with one request child
    SNK_CtrlEventsLoad = 2830,      // chart -> view: (chart id, command id)
    SNK_CtrlTimelinesLoad = 2831,
    SNK_CtrlTPositionsLoad = 2832,
    SNK_CtrlAnnouncementsLoad = 2833,
    SNK_CtrlModellingLoad = 2836,
    SNK_CtrlModelTrade = 2837,      // chart -> view: (chart id, 0, trade point items)
    SNK_CtrlDivnPaymentsLoad = 2840,
    SNK_CtrlReplayPlay = 2841,      // chart -> view: (ReplayPlay_*, 0)
    SNK_CtrlChart = 2842,           // modes and adoptions (sub-type, sink id or chart id)
    SNK_CtrlReplay = 2843,          // chart -> charts on the replay sink: action
    SNK_ChartNotn = 2834,       // price series -> legend window: the last bar drawn
    SNK_DToolItem = 2827,       // a drawing tool's edit began or ended
    SNK_DSeriesRecalc = 2846,   // series -> view, after a recalculation
    SNK_CtrlEAdvisor = 2847,    // advisor run started, ended or its limits changed
    SNK_DCurveItem = 2848,      // a curve picked (1, kind) or its edit ended (0, 0)
};

// Requests of SNK_CtrlReplayPlay: the view switches its inspection, or its replay on or
// off (a request for the state the view is in already changes nothing).
enum : int { ReplayPlay_Inspect = 1, ReplayPlay_Start = 2, ReplayPlay_Stop = 3 };

// Reply codes of the workspace panes on a subscribed markup's own sink (MarkupReply)
// belong to the markups' request contract (MarkupRequests.h), which both sides include.

// Menu resources (built from tables by Vantroplot_LoadMenu).
enum : unsigned {
    IDR_LEGEND_MENU = 4002,        // legend window
    IDR_OHLCV_LABEL_MENU = 4034,   // price-series label
    IDR_DCURVES_MENU = 4060,       // fitted curves, one submenu per kind
    IDR_DTOOLS_MENU = 4049,        // drawing tools
    IDR_OHLCV_CHART_MENU = 312,    // price chart
    IDR_MMA_LABEL_MENU = 4033,     // multiple moving averages label
    IDR_KAMA_LABEL_MENU = 4041,    // adaptive average label
    IDR_SMA_LABEL_MENU = 4047,     // one simple moving-average overlay's label
    IDR_EMA_LABEL_MENU = 4048,     // one exponential moving-average overlay's label
    IDR_CTA_LABEL_MENU = 4059,     // expert-advisor result label
    IDR_MAMA_LABEL_MENU = 4067,    // adaptive MESA average label
    IDR_PFIGURE_CHART_MENU = 4004, // point-and-figure chart and its label (popup 0)
    IDR_SHADES_CHART_MENU = 4003,  // shades chart
    IDR_MARKUPS_MENU = 4053,       // markups: one popup per kind (position 0 a plain entry)
};

// Commands.
enum : unsigned {
    // Shared by every element's context menu.
    ID_ObjectCopy = 33182,
    ID_ObjectPaste = 33183,

    // Properties entries of the context menus.
    ID_LegendProperties = 32787,
    ID_LabelProperties = 32991,

    // Draw styles of the price series (the price label's menu).
    ID_PriceChartsHL = 32788,
    ID_PriceChartsOHLC = 32811,
    ID_PriceChartsCandle = 32812,
    ID_PriceChartsHeikinAshi = 33531,
    ID_PriceChartsLine = 32813,
    ID_PriceChartsPercent = 32814,

    // The axis menu (4065) and the chart's axis command.
    ID_DrawingAxis = 33146,
    ID_ScaleDynamic = 33581,
    ID_ScaleSeries = 33582,
    ID_ScaleManual = 33583,
    ID_LogLinear = 33584,
    ID_LogLogarithmic = 33585,
    ID_PeriodProperties = 33586,
    ID_LogProperties = 33587,
    ID_AxisProperties = 33588,
    ID_PeriodAxis = 32808,
    ID_NewFlag = 32809,

    // The chart windows' own commands.
    ID_ChartShuffleUp = 32930,
    ID_ChartShuffleDown = 32932,
    ID_ChartHide = 32937,
    ID_ChartDrop = 32939,
    ID_CopyImage = 32799,
    ID_ObjectDelete = 33200,
    ID_ObjectEdit = 33201,
    ID_DropEventSeries = 32968,
    ID_MarkupDrop = 33007,
    ID_MarkupHide = 33008,
    ID_MarkupProperties = 33145,     // a markup's "Properties..." (its selected item's page)
    ID_ChartModelTrade = 33158,
    ID_DToolAdjustLimits = 33252,
    ID_DToolDelete = 32833,
    ID_DToolCopy = 32963,
    ID_DToolProperties = 32859,
    ID_TimelinesLoad = 33015,        // .. 33019
    ID_EventSeriesLoad = 33020,      // .. 33024
    ID_TradePositionsLoad = 33025,   // .. 33029
    ID_AnnouncementsLoad = 33030,    // .. 33035
    ID_ModelPositionsLoad = 33153,   // .. 33157
    ID_DivnPaymentsLoad = 33203,     // .. 33207
    // "Positions" toggles of the dividend, trade and model labels (they share the pattern
    // and advisor labels' numbers; a label answers only its own).
    ID_TradesOpen = 32994, ID_TradesClosed = 32995, ID_TradesSummary = 32996, ID_TradesBuy = 32997,
    ID_TradesSell = 32998, ID_TradesMatched = 32999, ID_TradesPending = 33000,
    ID_ModelTradesOpen = 33190, ID_ModelTradesClosed = 33191, ID_ModelTradesSummary = 33192,
    ID_ReplayLimit = 33219,
    ID_ReplayPlay = 33220,
    ID_ReplayStep = 33221,
    ID_ReplayMove = 33222,
    ID_ReplayRewind = 33223,
    ID_ReplayStop = 33224,
    ID_ReplayProperties = 33228,
    ID_EAdvisorLimitStart = 33520,
    ID_EAdvisorLimitStop = 33521,
    ID_PriceChartProperties = 32815,
    ID_EmptyMenu = 32822,              // the price chart menu's unused first popup
    ID_MarkupLabelProperties = 32967,  // a markup label's "Properties..."
    ID_OverlayLabelProperties = 32797, // an overlay label's "Properties..."
    // Label ranges the chart passes to the selected label.
    ID_ReversalsLabelFirst = 32976, ID_ReversalsLabelLast = 32990,
    ID_PatternLabelFirst = 32994, ID_PatternLabelLast = 33002,
    ID_RainbowLabelFirst = 33038, ID_RainbowLabelLast = 33042,
    ID_MMALabelFirst = 33044, ID_MMALabelLast = 33048,
    ID_ZigZagLabelFirst = 33057, ID_ZigZagLabelLast = 33061,
    ID_EALabelFirst = 33190, ID_EALabelLast = 33199,
    ID_CTALabelFirst = 33501, ID_CTALabelLast = 33519,
    // The selected tool's own commands and the selected axis' menu (4065).
    ID_DToolRangeFirst = 33212, ID_DToolRangeLast = 33217,
    ID_AxisRangeFirst = 33580, ID_AxisRangeLast = 33599,

    // Fitted curves' context menu: the units a curve shows in, then its own commands.
    ID_DCurveYearly = 33532,
    ID_DCurveQuarterly = 33533,
    ID_DCurveMonthly = 33534,
    ID_DCurveWeekly = 33535,
    ID_DCurveDaily = 33536,
    ID_DCurveDelete = 33540,
    ID_DCurveProperties = 33541,
    ID_DCurveShow = 33542,
    ID_DCurveAdjustLimits = 33543,
    // The drawing-tool menu (4049): the display mask of a tool, yearly .. daily.
    ID_DToolShowYearly = 33523,
    ID_DToolShowQuarterly = 33524,
    ID_DToolShowMonthly = 33525,
    ID_DToolShowWeekly = 33526,
    ID_DToolShowDaily = 33527,
    ID_DToolFlip = 33214,

    // Moving-average overlays of the price chart: the managers' period commands (one
    // per period of the fixed table), inserted before the anchors 33300 (SMA) and
    // 33400 (EMA) of the price chart's menu; the chart routes 33302..33379 and
    // 33402..33479 to the managers.
    ID_SMAAnchor = 33300,
    ID_SMA005 = 33303,
    ID_SMA010 = 33304,
    ID_SMA020 = 33305,
    ID_SMA040 = 33306,
    ID_SMA050 = 33307,
    ID_SMA100 = 33308,
    ID_SMA200 = 33309,
    ID_SMARangeFirst = 33302,
    ID_SMARangeLast = 33379,
    ID_EMAAnchor = 33400,
    ID_EMA005 = 33403,
    ID_EMA010 = 33404,
    ID_EMA020 = 33405,
    ID_EMA040 = 33406,
    ID_EMA050 = 33407,
    ID_EMA100 = 33408,
    ID_EMA200 = 33409,
    ID_EMARangeFirst = 33402,
    ID_EMARangeLast = 33479,
    // A moving-average label's menu (4047 / 4048): hide its entry, then the units
    // Auto, Yearly .. Daily (the EMA ids are the SMA ids + 100).
    ID_SMALabelShow = 33380,
    ID_SMALabelUnitAuto = 33381,
    ID_SMALabelUnitDaily = 33386,
    ID_EMALabelShow = 33480,
    ID_EMALabelUnitAuto = 33481,
    ID_EMALabelUnitDaily = 33486,
    // Overlay switches of the price chart that lead the overlay labels' menus.
    ID_OverlayMMA = 33043,
    ID_MMASimple = 33044,
    ID_MMAExponential = 33045,
    ID_OverlayKAMA = 33082,
    ID_OverlayMAMA = 33605,
    // Expert-advisor result label (4059): the six shade kinds, then the units Year .. Day.
    ID_CTABullish = 33501,
    ID_CTAOBought = 33502,
    ID_CTASell = 33503,
    ID_CTABearish = 33504,
    ID_CTAOSold = 33505,
    ID_CTABuy = 33506,
    ID_CTAYear = 33510,
    ID_CTAQuarter = 33511,
    ID_CTAMonth = 33512,
    ID_CTAWeek = 33513,
    ID_CTADay = 33514,
};

// The indicator panes: the signal line of the signal-line series and its label.
enum : unsigned {
    ID_SignalLine = 33127,       // the series' signal line on and off
    ID_SignalineEMA = 33128,     // "Signal" label: exponential signal line
    ID_SignalineSMA = 33129,     // "Signal" label: simple signal line
    ID_SignalLabelLast = 33132,  // the "Signal" label's commands: ID_SignalineEMA .. here
    ID_Smoothing = 32829,        // the slope and PPO panes' smoothing
    ID_AroonUpDown = 32853,      // the Aroon pane's forms
    ID_AroonOscillator = 32857,
    ID_RSIProperties = 32796,    // the RSI label's page
    ID_StochRSIProperties = 32954,
    ID_BuySignals = 32827,       // a series' buy signal circles on and off
    ID_SellSignals = 32828,
    ID_MACDProperties = 32795,
    ID_PPOProperties = 33616,
    // Label pages of the trend and range oscillators.
    ID_ADXProperties = 32909,
    ID_ATRProperties = 32874,
    ID_VORTEXProperties = 32941,
    ID_CCIProperties = 32842,
    ID_STOProperties = 32861,
    ID_WmRProperties = 32838,
    // The stochastic pane's forms (calc styles 1, 3, 2).
    ID_STOFast = 32866,
    ID_STOSlow = 32867,
    ID_STOFull = 32868,
    ID_PVOProperties = 33150,
    ID_PMOProperties = 33069,
    ID_TSIProperties = 32926,
    ID_TRIXProperties = 32892,   // the TRIX window's; the ROC window serves 32884
    ID_ROCProperties = 32884,
    ID_KSTProperties = 32934,
    ID_RatioProperties = 33578,
    ID_RatioQuotient = 33577,    // "Quotient..." of the ratio label: served by nothing, shown disabled
    ID_CoppockProperties = 32880,
    ID_LabelNoAction = 33998,    // a label menu item without an action: shown disabled
};

// The indicator windows (one row each in Controls/ChartIndicatorKinds.cpp): their context
// menus, the chart popup's "Properties...", the label's Inspect and the label pages the
// kinds above do not name. Windows repeat numbers among themselves: each window routes
// only its own.
enum : unsigned {
    IDR_ADX_CHART_MENU = 4018, ID_ADXChartProperties = 32910,
    IDR_AROON_CHART_MENU = 4008, ID_AroonChartProperties = 32854,
    IDR_ATR_CHART_MENU = 4011, ID_ATRChartProperties = 32875,
    IDR_CCI_CHART_MENU = 4006, ID_CCIChartProperties = 32844,
    IDR_CHAIKIN_CHART_MENU = 4016, ID_ChaikinChartProperties = 32898,
    IDR_CMF_CHART_MENU = 4017, ID_CMFChartProperties = 32901,
    IDR_COPPOCK_CHART_MENU = 4012, ID_CoppockChartProperties = 32881,
    IDR_DPO_CHART_MENU = 4010, ID_DPOChartProperties = 32871,
    IDR_EFI_CHART_MENU = 4019, ID_EFIChartProperties = 32923,
    IDR_EHLERFT_CHART_MENU = 4068, ID_EhlerFTChartProperties = 32893,
    IDR_KST_CHART_MENU = 4021, ID_KSTChartProperties = 32935,
    IDR_MACD_CHART_MENU = 314, ID_MACDChartProperties = 32786,
    IDR_MARKUPS_CHART_MENU = 4025, ID_MarkupsChartProperties = 32959, ID_MarkupsProperties = 32969,
    IDR_MFI_CHART_MENU = 4028, ID_MFIChartProperties = 33013,
    IDR_MSA_CHART_MENU = 4061, ID_MSAChartProperties = 32959, ID_MSAProperties = 32957,
    IDR_OBV_CHART_MENU = 4007, ID_OBVChartProperties = 32848,
    IDR_PBARS_CHART_MENU = 4024, ID_PBarsChartProperties = 32959, ID_PBarsInspect = 32956,
    IDR_PMO_CHART_MENU = 4038, ID_PMOChartProperties = 33070, ID_PMOInspect = 33068,
    IDR_PPO_CHART_MENU = 4070, ID_PPOChartProperties = 32786, ID_PPOInspect = 32800,
    IDR_PVO_CHART_MENU = 4051, ID_PVOChartProperties = 33151, ID_PVOInspect = 33152,
    IDR_RATIO_CHART_MENU = 4063, ID_RatioChartProperties = 33576, ID_RatioInspect = 32933,
    IDR_ROC_CHART_MENU = 4013, ID_ROCChartProperties = 32885, ID_ROCInspect = 32883,
    IDR_RSI_CHART_MENU = 4001, ID_RSIChartProperties = 32783, ID_RSIInspect = 32802,
    IDR_SHORTS_CHART_MENU = 4056, ID_ShortsChartProperties = 32818, ID_ShortsProperties = 32792,
    ID_ShortsInspect = 32803,
    IDR_SLOPE_CHART_MENU = 4066, ID_SLOPEChartProperties = 32786, ID_SLOPEInspect = 32800,
    IDR_STDEV_CHART_MENU = 4014, ID_STDEVChartProperties = 32889, ID_STDEVInspect = 32887,
    IDR_STOCHRSI_CHART_MENU = 4023, ID_StochRSIChartProperties = 32783, ID_StochRSIInspect = 32802,
    IDR_STO_CHART_MENU = 4009, ID_STOChartProperties = 32863, ID_STOInspect = 32860,
    IDR_TRIX_CHART_MENU = 4015, ID_TRIXChartProperties = 32893, ID_TRIXInspect = 32891,
    IDR_TSI_CHART_MENU = 4020, ID_TSIChartProperties = 32927, ID_TSIInspect = 32925,
    IDR_VOLUME_CHART_MENU = 4000, ID_VolumeChartProperties = 32818, ID_VolumeProperties = 32792,
    ID_VolumeInspect = 32803,
    IDR_VORTEX_CHART_MENU = 4022, ID_VORTEXChartProperties = 32942, ID_VORTEXInspect = 32940,
    IDR_WMR_CHART_MENU = 4005, ID_WmRChartProperties = 32840, ID_WmRInspect = 32839,
};

// The volume-flow, volume, shorts and Aroon panes: their labels' pages and commands.
enum : unsigned {
    ID_ChaikinProperties = 32896,
    ID_CMFProperties = 32900,
    ID_EFIProperties = 32922,
    ID_MFIProperties = 33012,
    ID_AroonProperties = 32852,
    ID_OBVProperties = 32846,
    ID_OBVOverlay = 33579,        // the volume pane's on-balance volume overlay on and off
    ID_VolumeBar = 33051,         // volume label: draw styles 2, 1, 3 and the shorts switch
    ID_VolumeLine = 33052,
    ID_VolumeOppBars = 33053,
    ID_VolumeShorts = 33055,
    ID_ShortsOverlay = 33070,     // shorts label's overlay popup (served by no window)
    ID_ShortsBar = 33071,         // shorts label: draw styles 2, 1, 3, 4
    ID_ShortsLine = 33072,
    ID_ShortsOppBars = 33073,
    ID_ShortsPoTotal = 33074,
    ID_ShortsLabelLast = 33075,   // the shorts label's commands: ID_ShortsBar .. here
};

// The deviation, slope, Fisher-transform and price-change panes: their labels' pages and
// commands (ids their chart windows route).
enum : unsigned {
    ID_STDEVProperties = 32888,
    ID_DPOProperties = 32870,
    ID_SLOPEProperties = 32795,
    ID_EhlerFTProperties = 32892,
    ID_PBarsProperties = 32957,
    ID_SlopeLinear = 32903,
    ID_SlopePolynomial = 32904,
    ID_PBarsPrice = 32958,
    ID_PBarsPercent = 32960,
};

// The replay keys without a menu item (Left steps back, End ends).
enum : unsigned {
    ID_ReplayBack = 33225,
    ID_ReplayEnd = 33226,
};

// Price chart overlays: one toggle per kind or variant, the moving-average managers'
// "EoD" and "Manage List..." (their period items follow: 33302-33379, 33402-33479),
// and Drop Overlay of an overlay's legend label.
enum : unsigned {
    ID_BollingerBands = 32830,
    ID_ChandelierShort = 32944,
    ID_ChandelierLong = 32945,
    ID_IchimokuCloud = 33121,
    ID_KeltnerChannels = 33077,
    ID_ParabolicSAR = 33101,
    ID_PivotStandard = 32916,
    ID_PivotFibonacci = 32918,
    ID_PivotDemark = 32920,
    ID_PricebyVolume = 33062,
    ID_PricebyShorts = 33250,
    ID_PriceChannels = 33089,
    ID_Rainbow = 33037,
    ID_SMAnnnManageList = 33301,
    ID_EMAnnnManageList = 33401,
    ID_Reversals = 32975,
    ID_TDemark = 33105,
    ID_TDemarkAverageA = 33230,
    ID_TDemarkAverageB = 33231,
    ID_TDemarkAverageC = 33232,
    ID_VolumeOverlay = 33050,
    ID_ZigZag = 33056,
    ID_DropOverlay = 32948,
};

// Commands of the price-pattern and price-profile overlay labels.
enum : unsigned {
    ID_ReversalsHookUp = 32976,   // 32976..32983 toggle the pattern bits 0x002..0x100
    ID_ReversalsHookDown = 32977,
    ID_ReversalsBullEngulfing = 32978,
    ID_ReversalsBearEngulfing = 32979,
    ID_ReversalsDojiGravestone = 32980,
    ID_ReversalsHangingMan = 32981,
    ID_ReversalsHammer = 32982,
    ID_ReversalsHammerInverted = 32983,
    ID_ZigZagLimitHigh = 33057,
    ID_ZigZagLine = 33058,
    ID_ZigZagLimitLow = 33059,
    ID_ZigZagAbsolute = 33060,
    ID_ZigZagPercentage = 33061,
};

// The price chart's own commands.
enum : unsigned {
    ID_LabelInspect = 32801,
    // No menu item: a restored price chart builds its hidden advisor result series.
    ID_EAResultSeries = 33522,
};

// The point-and-figure chart's commands (menu 4004).
enum : unsigned {
    ID_PFigureTraditional = 32835,
    ID_PFigurePercent = 32836,
    ID_PFigureManual = 32837,
    ID_PFigurePricebyVolume = 32950,
    ID_PFigureDropOverlay = 32951,
    ID_PFigureChartProperties = 32818,
    ID_PFigureLabelInspect = 32803,
    ID_PFigureLabelProperties = 32792,
};

// The shades chart's commands (menu 4003).
enum : unsigned {
    ID_ShadesLoad = 32811,
    ID_ShadesChartProperties = 32810,
    ID_ShadesItemEnable = 32813,
    ID_ShadesItemDisable = 32814,
    ID_ShadesItemProperties = 32812,
};

// Window messages of the chart windows.
enum : unsigned {
    // Chart -> its parent window (the view) after a property edit of the chart's time
    // axis list: the view marks its document modified and repaints.
    WMChart_PropsChanged = 0x80A5,   // WM_APP + 165
    // Broadcast a chart registers for (Register4ChartInspection).
    WMChart_Inspection = 0x8A01,
};

// Menus and commands of the rainbow, pivot, SAR and Demark overlay labels (their first
// items are the price chart's overlay switches above).
enum : unsigned {
    IDR_RAINBOW_LABEL_MENU = 4032,
    IDR_SAR_LABEL_MENU = 4044,
    IDR_TDEMARK_LABEL_MENU = 4045,
    IDR_PIVOT_LABEL_MENU = 4050,
    IDR_TDMA_LABEL_MENU = 4055,
    ID_RainbowSimple = 33038,
    ID_RainbowExponential = 33039,
    // TD sequential label: modes (one of three), then three independent switches.
    ID_TDemarkSequential = 33106,
    ID_TDemarkCombo = 33107,
    ID_TDemarkCountdown = 33108,
    ID_TDemarkTags = 33109,
    ID_TDemarkProjection = 33110,
    ID_TDemarkMAverage = 33111,
    ID_TDemarkRangeLast = 33120,
    // TD moving-average label: the average's type.
    ID_TDMATypeI = 33242,
    ID_TDMATypeII = 33243,
    ID_TDMARangeLast = 33248,
};

// Menu and commands of the momentum-structure label (MSA): the average's kind, the
// offsets' kind (shown only) and the draw styles.
enum : unsigned {
    IDR_MSA_LABEL_MENU = 4062,
    ID_MSAExponential = 33551,
    ID_MSASimple = 33552,
    ID_MSAPriceOffsets = 33553,
    ID_MSAPercentOffsets = 33554,
    ID_MSAOHLC = 33555,
    ID_MSAHL = 33556,
    ID_MSACandles = 33560,
    ID_MSALine = 33561,
    ID_MSAHeikinAshi = 33562,
    ID_MSABars = 33563,
    ID_MSALabelLast = 33569,      // the MSA label's commands: ID_MSAExponential .. here
};
