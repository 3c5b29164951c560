// The code table's numbers: views, panes and other libraries post and subscribe to
// these by number, so a renumbered code breaks them silently. The expected values
// are the documented sink-code and command tables, typed in by hand.
#include "ObjectModel/VantroplotCodes.h"

#include <gtest/gtest.h>

namespace VantroplotCodesTest {

// One row pairs the number the header gives a code now with the number it must have. The first
// follows the header at each build, the second does not, and that difference is what lets the test
// notice a renumbering.
struct Code
{
    // Used only in the failure message. It is typed apart from the identifier beside it, so a
    // renamed code needs both changed by hand.
    const char* name;
    // Brace initialisation refuses narrowing, so a code that became a negative constant would stop
    // the build here instead of wrapping to a large number.
    unsigned value;
    // Must stay a typed literal: written in terms of the code itself, the row would compare a
    // number with itself and pass whatever the header says.
    unsigned expected;
};

// Rows are grouped by subject, not sorted by number: ID_PriceChartsHeikinAshi, 33531, stands
// between 32812 and 32813. Removing a code from the header breaks the build at its row, while a
// newly added code goes unchecked until it gets a row of its own.
const Code kCodes[] = {
    {"SNK_ChartCtrl", SNK_ChartCtrl, 2829},
    {"SNK_ChartNotn", SNK_ChartNotn, 2834},
    {"SNK_DSeriesRecalc", SNK_DSeriesRecalc, 2846},
    {"SNK_CtrlEAdvisor", SNK_CtrlEAdvisor, 2847},
    {"SNK_DCurveItem", SNK_DCurveItem, 2848},
    {"SNK_Properties", SNK_Properties, 3057},
    {"IDR_LEGEND_MENU", IDR_LEGEND_MENU, 4002},
    {"IDR_OHLCV_LABEL_MENU", IDR_OHLCV_LABEL_MENU, 4034},
    {"IDR_DCURVES_MENU", IDR_DCURVES_MENU, 4060},
    {"ID_DCurveYearly", ID_DCurveYearly, 33532},
    {"ID_DCurveQuarterly", ID_DCurveQuarterly, 33533},
    {"ID_DCurveMonthly", ID_DCurveMonthly, 33534},
    {"ID_DCurveWeekly", ID_DCurveWeekly, 33535},
    {"ID_DCurveDaily", ID_DCurveDaily, 33536},
    {"ID_DCurveDelete", ID_DCurveDelete, 33540},
    {"ID_DCurveProperties", ID_DCurveProperties, 33541},
    {"ID_DCurveShow", ID_DCurveShow, 33542},
    {"ID_DCurveAdjustLimits", ID_DCurveAdjustLimits, 33543},
    {"ID_ObjectCopy", ID_ObjectCopy, 33182},
    {"ID_ObjectPaste", ID_ObjectPaste, 33183},
    {"ID_LegendProperties", ID_LegendProperties, 32787},
    {"ID_LabelProperties", ID_LabelProperties, 32991},
    {"ID_PriceChartsHL", ID_PriceChartsHL, 32788},
    {"ID_PriceChartsOHLC", ID_PriceChartsOHLC, 32811},
    {"ID_PriceChartsCandle", ID_PriceChartsCandle, 32812},
    {"ID_PriceChartsHeikinAshi", ID_PriceChartsHeikinAshi, 33531},
    {"ID_PriceChartsLine", ID_PriceChartsLine, 32813},
    {"ID_PriceChartsPercent", ID_PriceChartsPercent, 32814},
    {"ID_DrawingAxis", ID_DrawingAxis, 33146},
    {"ID_ScaleDynamic", ID_ScaleDynamic, 33581},
    {"ID_ScaleSeries", ID_ScaleSeries, 33582},
    {"ID_ScaleManual", ID_ScaleManual, 33583},
    {"ID_LogLinear", ID_LogLinear, 33584},
    {"ID_LogLogarithmic", ID_LogLogarithmic, 33585},
    {"ID_PeriodProperties", ID_PeriodProperties, 33586},
    {"ID_LogProperties", ID_LogProperties, 33587},
    {"ID_AxisProperties", ID_AxisProperties, 33588},
    {"ID_PeriodAxis", ID_PeriodAxis, 32808},
    {"ID_ReplayLimit", ID_ReplayLimit, 33219},
    {"ID_ReplayPlay", ID_ReplayPlay, 33220},
    {"ID_ReplayStep", ID_ReplayStep, 33221},
    {"ID_ReplayMove", ID_ReplayMove, 33222},
    {"ID_ReplayRewind", ID_ReplayRewind, 33223},
    {"ID_ReplayStop", ID_ReplayStop, 33224},
    {"ID_ReplayBack", ID_ReplayBack, 33225},
    {"ID_ReplayEnd", ID_ReplayEnd, 33226},
    {"ID_ReplayProperties", ID_ReplayProperties, 33228},
    {"ID_EAdvisorLimitStart", ID_EAdvisorLimitStart, 33520},
    {"ID_EAdvisorLimitStop", ID_EAdvisorLimitStop, 33521},
    {"ID_BollingerBands", ID_BollingerBands, 32830},
    {"ID_ChandelierShort", ID_ChandelierShort, 32944},
    {"ID_ChandelierLong", ID_ChandelierLong, 32945},
    {"ID_IchimokuCloud", ID_IchimokuCloud, 33121},
    {"ID_OverlayKAMA", ID_OverlayKAMA, 33082},
    {"ID_OverlayMAMA", ID_OverlayMAMA, 33605},
    {"ID_KeltnerChannels", ID_KeltnerChannels, 33077},
    {"ID_ParabolicSAR", ID_ParabolicSAR, 33101},
    {"ID_PivotStandard", ID_PivotStandard, 32916},
    {"ID_PivotFibonacci", ID_PivotFibonacci, 32918},
    {"ID_PivotDemark", ID_PivotDemark, 32920},
    {"ID_PricebyVolume", ID_PricebyVolume, 33062},
    {"ID_PricebyShorts", ID_PricebyShorts, 33250},
    {"ID_PriceChannels", ID_PriceChannels, 33089},
    {"ID_Rainbow", ID_Rainbow, 33037},
    {"ID_SMAAnchor", ID_SMAAnchor, 33300},
    {"ID_SMAnnnManageList", ID_SMAnnnManageList, 33301},
    {"ID_EMAAnchor", ID_EMAAnchor, 33400},
    {"ID_EMAnnnManageList", ID_EMAnnnManageList, 33401},
    {"ID_OverlayMMA", ID_OverlayMMA, 33043},
    {"ID_Reversals", ID_Reversals, 32975},
    {"ID_TDemark", ID_TDemark, 33105},
    {"ID_TDemarkAverageA", ID_TDemarkAverageA, 33230},
    {"ID_TDemarkAverageB", ID_TDemarkAverageB, 33231},
    {"ID_TDemarkAverageC", ID_TDemarkAverageC, 33232},
    {"ID_VolumeOverlay", ID_VolumeOverlay, 33050},
    {"ID_ZigZag", ID_ZigZag, 33056},
    {"ID_DropOverlay", ID_DropOverlay, 32948},
    {"ID_PriceChartProperties", ID_PriceChartProperties, 32815},
    {"ID_LabelInspect", ID_LabelInspect, 32801},
    {"ID_NewFlag", ID_NewFlag, 32809},
};

// Each row is checked by itself, with no comparison between rows. If SNK_Properties moved from
// 3057 to 3058, only its row would fail, showing both numbers and the name.
TEST(VantroplotCodes, EachCodeKeepsItsNumber)
{
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names every code that moved.
    // Inserting an entry into a run of consecutive codes, for example, could shift several at
    // once, and an assertion that stopped at the first would hide the rest.
    for (const Code& c : kCodes)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

}   // namespace VantroplotCodesTest
