#pragma once
// The chart library's numeric codes, each named once: sink codes, menu resources and
// command ids. Values are fixed (views, panes and other libraries post and subscribe to
// them by number), so a code is never renumbered; a new one is added here, not next to
// the class that first uses it. The property pane's edit code (SNK_Properties) belongs
// to the window library and comes in with this header.
#include "VantrouiCodes.h"

// Sink codes on the view's "ChartCtrl_Sink".
enum : unsigned {
    SNK_ChartCtrl = 2829,       // chart -> view: a field "ChartCtrl" with one request child
    SNK_ChartNotn = 2834,       // price series -> legend window: the last bar drawn
    SNK_DToolItem = 2827,       // a drawing tool's edit began or ended
    SNK_DSeriesRecalc = 2846,   // series -> view, after a recalculation
    SNK_CtrlEAdvisor = 2847,    // advisor run started, ended or its limits changed
    SNK_DCurveItem = 2848,      // a curve picked (1, kind) or its edit ended (0, 0)
};

// Menu resources (built from tables by Vantroplot_LoadMenu).
enum : unsigned {
    IDR_LEGEND_MENU = 4002,        // legend window
    IDR_OHLCV_LABEL_MENU = 4034,   // price-series label
    IDR_DCURVES_MENU = 4060,       // fitted curves, one submenu per kind
    IDR_DTOOLS_MENU = 4049,        // drawing tools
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
};

// Market replay and advisor limits (the chart popup's "Market Replay" and "Expert
// Advisor" submenus; Back and End come from the arrow keys only).
enum : unsigned {
    ID_MarketReplayLimit = 33219,
    ID_MarketReplayPlay = 33220,
    ID_MarketReplayStep = 33221,
    ID_MarketReplayMove = 33222,
    ID_MarketReplayRewind = 33223,
    ID_MarketReplayStop = 33224,
    ID_MarketReplayBack = 33225,
    ID_MarketReplayEnd = 33226,
    ID_MarketReplayProperties = 33228,
    ID_EAdvisorLimitStart = 33520,
    ID_EAdvisorLimitStop = 33521,
};

// Price chart overlays: one toggle per kind or variant, the moving-average managers'
// "EoD" and "Manage List..." (their period items follow: 33302-33379, 33402-33479),
// and Drop Overlay of an overlay's legend label.
enum : unsigned {
    ID_BollingerBands = 32830,
    ID_ChandelierShort = 32944,
    ID_ChandelierLong = 32945,
    ID_IchimokuCloud = 33121,
    ID_KaufmansAMA = 33082,
    ID_EhlersMAMA = 33605,
    ID_KeltnerChannels = 33077,
    ID_ParabolicSAR = 33101,
    ID_PivotStandard = 32916,
    ID_PivotFibonacci = 32918,
    ID_PivotDemark = 32920,
    ID_PricebyVolume = 33062,
    ID_PricebyShorts = 33250,
    ID_PriceChannels = 33089,
    ID_Rainbow = 33037,
    ID_SMAnnnEoD = 33300,
    ID_SMAnnnManageList = 33301,
    ID_EMAnnnEoD = 33400,
    ID_EMAnnnManageList = 33401,
    ID_MMA = 33043,
    ID_Reversals = 32975,
    ID_TDemark = 33105,
    ID_TDemarkAverageA = 33230,
    ID_TDemarkAverageB = 33231,
    ID_TDemarkAverageC = 33232,
    ID_VolumeOverlay = 33050,
    ID_ZigZag = 33056,
    ID_DropOverlay = 32948,
};
