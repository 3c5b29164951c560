// The code table's numbers: views, panes and other libraries post and subscribe to
// these by number, so a renumbered code breaks them silently. The expected values
// are the documented sink-code and command tables, typed in by hand.
#include "ObjectModel/VantroplotCodes.h"

#include <gtest/gtest.h>

namespace VantroplotCodesTest {

struct Code
{
    const char* name;
    unsigned value;
    unsigned expected;
};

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
};

TEST(VantroplotCodes, EachCodeKeepsItsNumber)
{
    for (const Code& c : kCodes)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

}   // namespace VantroplotCodesTest
