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
    default:
        return nullptr;
    }
}
