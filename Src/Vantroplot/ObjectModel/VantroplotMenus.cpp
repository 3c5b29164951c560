#include "ObjectModel/VantroplotMenus.h"

#include "DovrauiCommands.h"

#include <QMenu>

namespace VantroplotMenus_detail {

VantroMenuItem Cmd(UINT id, const char* text)
{
    return VantroMenuItem{id, QString::fromUtf8(text), {}};
}

VantroMenuItem Separator()
{
    return VantroMenuItem{};
}

VantroMenuItem Popup(const char* title, std::vector<VantroMenuItem> items)
{
    return VantroMenuItem{0, QString::fromUtf8(title), std::move(items)};
}

// One popup of the curves' menu: every kind has the same commands under its own name.
VantroMenuItem CurvePopup(const char* title, const char* kind)
{
    return Popup(title, {
        Cmd(ID_DCurveShow, kind),
        Cmd(ID_DCurveAdjustLimits, "Adjust Limits"),
        Separator(),
        Cmd(ID_DCurveYearly, "Yearly"),
        Cmd(ID_DCurveQuarterly, "Quarterly"),
        Cmd(ID_DCurveMonthly, "Monthly"),
        Cmd(ID_DCurveWeekly, "Weekly"),
        Cmd(ID_DCurveDaily, "Daily"),
        Separator(),
        Cmd(ID_ObjectCopy, "Copy"),
        Cmd(ID_ObjectPaste, "Paste"),
        Cmd(ID_DCurveDelete, "Delete..."),
        Separator(),
        Cmd(ID_DCurveProperties, "Properties..."),
    });
}

}   // namespace VantroplotMenus_detail

QMenu* Vantroplot_LoadMenu(unsigned resourceId, QObject* owner)
{
    using namespace VantroplotMenus_detail;
    switch (resourceId) {
    case IDR_LEGEND_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup("Legend(0)", {
                                    Cmd(ID_ObjectCopy, "Copy"),
                                    Cmd(ID_ObjectPaste, "Paste"),
                                    Separator(),
                                    Cmd(ID_LegendProperties, "Properties"),
                                })},
                                owner);
    case IDR_OHLCV_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup("OHLCvLabel(0)", {
                                    Cmd(ID_PriceChartsHL, "Hi Lo"),
                                    Cmd(ID_PriceChartsOHLC, "Open Hi Lo Close"),
                                    Cmd(ID_PriceChartsCandle, "Candles"),
                                    Cmd(ID_PriceChartsHeikinAshi, "Heikin-Ashi"),
                                    Cmd(ID_PriceChartsLine, "Line"),
                                    Cmd(ID_PriceChartsPercent, "Percentage Change"),
                                    Separator(),
                                    Cmd(ID_ObjectCopy, "Copy"),
                                    Cmd(ID_ObjectPaste, "Paste"),
                                    Separator(),
                                    Cmd(ID_LabelProperties, "Properties..."),
                                })},
                                owner);
    case IDR_DCURVES_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{
                                    // A plain entry; its number is shared with the axis command.
                                    Cmd(ID_DrawingAxis, "DCurves(0)"),
                                    CurvePopup("Linear(1)", "Linear"),
                                    CurvePopup("Polynomial(2)", "Polynomial"),
                                    CurvePopup("LPPL(3)", "LPPL Spec-Bubble"),
                                    CurvePopup("Exponential(4)", "Exponential"),
                                    CurvePopup("LPPLantiBubble(5)", "LPPL Anti-Bubble"),
                                },
                                owner);
    default:
        return nullptr;
    }
}
