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
    SNK_CtrlPFigure = 2828,         // point-and-figure chart -> view: box size
    SNK_ChartCtrl = 2829,       // chart -> view: a field "ChartCtrl" with one request child
    SNK_CtrlEventsLoad = 2830,      // chart -> view: (chart id, command id)
    SNK_CtrlTimelinesLoad = 2831,
    SNK_CtrlTPositionsLoad = 2832,
    SNK_CtrlAnnouncementsLoad = 2833,
    SNK_CtrlModellingLoad = 2836,
    SNK_CtrlModelTrade = 2837,      // chart -> view: (chart id, 0, trade point items)
    SNK_CtrlDivnPaymentsLoad = 2840,
    SNK_CtrlReplayPlay = 2841,      // chart -> view: (2, 0)
    SNK_CtrlChart = 2842,           // modes and adoptions (sub-type, sink id or chart id)
    SNK_CtrlReplay = 2843,          // chart -> charts on the replay sink: action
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
