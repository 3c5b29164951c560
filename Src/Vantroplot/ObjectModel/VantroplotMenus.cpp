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
                                    Cmd(33182, "Copy"),
                                    Cmd(33183, "Paste"),
                                    Separator(),
                                    Cmd(32787, "Properties"),
                                })},
                                owner);
    case IDR_OHLCV_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup("OHLCvLabel(0)", {
                                    Cmd(32788, "Hi Lo"),
                                    Cmd(32811, "Open Hi Lo Close"),
                                    Cmd(32812, "Candles"),
                                    Cmd(33531, "Heikin-Ashi"),
                                    Cmd(32813, "Line"),
                                    Cmd(32814, "Percentage Change"),
                                    Separator(),
                                    Cmd(33182, "Copy"),
                                    Cmd(33183, "Paste"),
                                    Separator(),
                                    Cmd(32991, "Properties..."),
                                })},
                                owner);
    default:
        return nullptr;
    }
}
