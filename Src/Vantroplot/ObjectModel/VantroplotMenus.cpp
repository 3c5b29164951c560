#include "ObjectModel/VantroplotMenus.h"

#include "DovrauiCommands.h"

#include <QAction>
#include <QMenu>
#include <memory>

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

// A label's popup: its own items, then Copy, Paste and Properties.
QMenu* labelMenu(const char* title, std::vector<VantroMenuItem> own, QObject* owner)
{
    own.push_back(Separator());
    own.push_back(Cmd(ID_ObjectCopy, "Copy"));
    own.push_back(Cmd(ID_ObjectPaste, "Paste"));
    own.push_back(Separator());
    own.push_back(Cmd(ID_LabelProperties, "Properties..."));
    return VantroMenu_Build(std::vector<VantroMenuItem>{Popup(title, std::move(own))}, owner);
}

// A moving-average label's items: its period entry, then Auto and the five units.
std::vector<VantroMenuItem> unitItems(UINT first, const char* name)
{
    return {Cmd(first, name),          Separator(),
            Cmd(first + 1, "Auto"),    Cmd(first + 2, "Yearly"),
            Cmd(first + 3, "Quarterly"), Cmd(first + 4, "Monthly"),
            Cmd(first + 5, "Weekly"),  Cmd(first + 6, "Daily")};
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
    case IDR_OHLCV_CHART_MENU:
        // The price chart's popups without overlay items: overlays add their own from the
        // overlay registry when the popup is shown.
        return VantroMenu_Build(
            std::vector<VantroMenuItem>{
                Popup("Empty(0)", {Cmd(32822, "Empty Menu")}),
                Popup("OHLCvChart(1)",
                      {
                          Popup("Markups", {Cmd(ID_AnnouncementsLoad, "Announcements..."),
                                            Cmd(ID_EventSeriesLoad, "Event Series..."),
                                            Cmd(ID_TimelinesLoad, "Time Lines..."),
                                            Cmd(ID_TradePositionsLoad, "Trade Positions..."),
                                            Cmd(ID_DivnPaymentsLoad, "Dividend Payments..."),
                                            Cmd(ID_ModelPositionsLoad, "Model Positions...")}),
                          Separator(),
                          Cmd(ID_PeriodAxis, "Period Axis"),
                          Separator(),
                          Cmd(ID_CopyImage, "Copy Image"),
                          Cmd(ID_ObjectCopy, "Copy"),
                          Cmd(ID_ObjectPaste, "Paste"),
                          Separator(),
                          Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                          Popup("Market Replay", {Cmd(ID_ReplayLimit, "Limit"), Cmd(ID_ReplayPlay, "Play"),
                                                  Cmd(ID_ReplayStep, "Step"), Cmd(ID_ReplayMove, "Move"),
                                                  Cmd(ID_ReplayRewind, "Rewind"), Cmd(ID_ReplayStop, "Stop"),
                                                  Separator(), Cmd(ID_ReplayProperties, "Properties")}),
                          Popup("Expert Advisor", {Cmd(ID_EAdvisorLimitStart, "Trade Modelling Begin"),
                                                   Cmd(ID_EAdvisorLimitStop, "Trade Modelling End")}),
                          Separator(),
                          Cmd(ID_PriceChartProperties, "Properties..."),
                      }),
                Popup("Unused(2)", {}),
                Popup("Unused(3)", {}),
                Popup("Unused(4)", {}),
                Popup("Unused(5)", {}),
                Popup("Unused(6)", {}),
                Popup("MarkupLabel(7)", {Cmd(ID_DropEventSeries, "Drop Event Series"), Cmd(32967, "Properties...")}),
                Popup("OverlayLabel(8)", {Cmd(32948, "Drop Overlay"), Cmd(32797, "Properties...")}),
            },
            owner);
    case IDR_MMA_LABEL_MENU:
        return labelMenu("MMALabel(0)", {Cmd(33043, "MMA"), Separator(), Cmd(33044, "Simple Moving Averages (SMA)"),
                                         Cmd(33045, "Exponential Moving Averages (EMA)")},
                         owner);
    case IDR_KAMA_LABEL_MENU:
        return labelMenu("KAMALabel(0)", {Cmd(33082, "Kaufmans (KAMA)")}, owner);
    case IDR_MAMA_LABEL_MENU:
        return labelMenu("MAMALabel(0)", {Cmd(33605, "Ehlers (MAMA)")}, owner);
    case IDR_SMA_LABEL_MENU:
        return labelMenu("SimpleMovingAverage(0)", unitItems(33380, "SMAnnn"), owner);
    case IDR_EMA_LABEL_MENU:
        return labelMenu("ExponentialMovingAverage(0)", unitItems(33480, "EMAnnn"), owner);
    case IDR_CTA_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup(
                                    "CTALabel(0)", {
                                                       Cmd(33501, "Bullish Momentum"),
                                                       Cmd(33502, "Overbought"),
                                                       Cmd(33503, "Sell"),
                                                       Cmd(33504, "Bearish Momentum"),
                                                       Cmd(33505, "Oversold"),
                                                       Cmd(33506, "Buy"),
                                                       Separator(),
                                                       Cmd(33510, "Year"),
                                                       Cmd(33511, "Quarter"),
                                                       Cmd(33512, "Month"),
                                                       Cmd(33513, "Week"),
                                                       Cmd(33514, "Day"),
                                                       Separator(),
                                                       Cmd(ID_LabelProperties, "Properties..."),
                                                   })},
                                owner);
    default:
        return nullptr;
    }
}

QString Vantroplot_CommandText(unsigned commandId)
{
    static const unsigned resources[] = {IDR_OHLCV_CHART_MENU, IDR_LEGEND_MENU,     IDR_OHLCV_LABEL_MENU,
                                         IDR_MMA_LABEL_MENU,   IDR_KAMA_LABEL_MENU, IDR_SMA_LABEL_MENU,
                                         IDR_EMA_LABEL_MENU,   IDR_CTA_LABEL_MENU,  IDR_MAMA_LABEL_MENU};
    for (unsigned id : resources) {
        std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(id, nullptr));
        if (QAction* action = menu ? VantroMenu_FindCommand(menu.get(), commandId) : nullptr)
            return action->text();
    }
    return QString();
}
