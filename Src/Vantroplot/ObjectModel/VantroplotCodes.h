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

// The indicator panes: the signal line of the signal-line series and its label.
enum : unsigned {
    ID_SignalLine = 33127,       // the series' signal line on and off
    ID_SignalineEMA = 33128,     // "Signal" label: exponential signal line
    ID_SignalineSMA = 33129,     // "Signal" label: simple signal line
    ID_RSIProperties = 32796,    // the RSI label's page
    ID_StochRSIProperties = 32954,
    ID_BuySignals = 32827,       // a series' buy signal circles on and off
    ID_SellSignals = 32828,
    ID_MACDProperties = 32795,
    ID_PPOProperties = 33616,
};
