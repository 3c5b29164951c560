/*
 * Builds the library's popup menus from nested lists written in code, keyed by menu resource
 * number, and finds a command's display text by searching those same menus. The small helpers each
 * return one item by value (a command, a separator, or a popup holding further items), so a menu
 * is one nested expression that is handed to the menu builder with its owner. The text lookup
 * loads menus through the same loader, so an entry's wording is written only in its table. No menu
 * is kept between calls. The number in a top-level title is the entry's position, so the order of
 * top-level entries must hold.
 */
#include "ObjectModel/VantroplotMenus.h"

#include "DovrauiCommands.h"

#include <QAction>
#include <QMenu>
#include <memory>

namespace VantroplotMenus_detail {

// Makes a leaf: the child list is empty, so the item stands for a command and not a popup. The
// literal is read as UTF-8, so labels with other characters must be saved in that encoding.
VantroMenuItem Cmd(UINT id, const char* text)
{
    return VantroMenuItem{id, QString::fromUtf8(text), {}};
}

// A default-made item, with no command, text or children given. A childless popup such as
// "Unused(2)" still carries a title, which is what sets it apart from this one, so a popup should
// not be given an empty title.
VantroMenuItem Separator()
{
    return VantroMenuItem{};
}

// The id is 0 because a popup opens a list and sends no command of its own. The list is taken by
// value and moved into the item, and since its members may be popups themselves, submenus nest to
// any depth.
VantroMenuItem Popup(const char* title, std::vector<VantroMenuItem> items)
{
    return VantroMenuItem{0, QString::fromUtf8(title), std::move(items)};
}

// One popup of the curves' menu: every kind has the same commands under its own name.
VantroMenuItem CurvePopup(const char* title, const char* kind)
{
    // The same ids come back in each curve popup, so a command id says what to do but not to which
    // kind of curve. Whoever handles it must know the curve from the selection or from the popup
    // that was opened. The kind's name serves as the text of the show command.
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

// "Market Replay" of the chart menus.
VantroMenuItem ReplayPopup()
{
    // Used by both the price chart's and the point-and-figure chart's menu, so an entry added or
    // renamed here changes in both.
    return Popup("Market Replay", {Cmd(ID_ReplayLimit, "Limit"), Cmd(ID_ReplayPlay, "Play"), Cmd(ID_ReplayStep, "Step"),
                                   Cmd(ID_ReplayMove, "Move"), Cmd(ID_ReplayRewind, "Rewind"), Cmd(ID_ReplayStop, "Stop"),
                                   Separator(), Cmd(ID_ReplayProperties, "Properties")});
}

// A label's popup: its own items, then a separator, "Copy", "Paste", a separator and
// "Properties...".
VantroMenuItem LabelPopup(const char* title, std::vector<VantroMenuItem> items)
{
    // The common tail goes after the label's own items, so their positions stay as the caller
    // listed them. The list is this function's own copy, and it should not end in a separator, or
    // two would follow each other. The one-item SAR label, for example, comes out with six
    // entries: its switch, two separators, "Copy", "Paste" and "Properties...".
    items.push_back(Separator());
    items.push_back(Cmd(ID_ObjectCopy, "Copy"));
    items.push_back(Cmd(ID_ObjectPaste, "Paste"));
    items.push_back(Separator());
    items.push_back(Cmd(ID_LabelProperties, "Properties..."));
    return Popup(title, std::move(items));
}

// One popup of the drawing-tool menu: its edit command, then the display-mask group or
// the retracement's "Flip" where the kind has one, the clipboard and delete commands and
// "Properties...".
enum class DToolExtra { None, Mask, Flip };
// The edit text differs per kind, but the edit command is the same id for all of them. The popup's
// length depends on the extra group: 7 entries with None, 9 with Flip and 13 with Mask, separators
// included. Code that addresses an entry by a fixed position would therefore hit different
// commands in different popups, so entries are better found by id.
VantroMenuItem DToolPopup(const char* title, const char* edit, DToolExtra extra)
{
    std::vector<VantroMenuItem> items = {Cmd(ID_DToolAdjustLimits, edit), Separator()};
    // The group brings its own closing separator. Without the group, the separator after the edit
    // command already divides it from "Copy", so neither case shows two separators in a row.
    if (extra == DToolExtra::Mask)
        items.insert(items.end(), {Cmd(ID_DToolShowYearly, "Yearly"), Cmd(ID_DToolShowQuarterly, "Quarterly"),
                                   Cmd(ID_DToolShowMonthly, "Monthly"), Cmd(ID_DToolShowWeekly, "Weekly"),
                                   Cmd(ID_DToolShowDaily, "Daily"), Separator()});
    // The id 33214 lies inside ID_DToolRangeFirst .. ID_DToolRangeLast (33212 .. 33217), the range
    // of the selected tool's own commands, while the mask ids 33523 .. 33527 lie outside it.
    if (extra == DToolExtra::Flip)
        items.insert(items.end(), {Cmd(ID_DToolFlip, "Flip"), Separator()});
    items.insert(items.end(), {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Cmd(ID_DToolDelete, "Delete..."),
                               Separator(), Cmd(ID_DToolProperties, "Properties...")});
    return Popup(title, std::move(items));
}

}   // namespace VantroplotMenus_detail

// Builds a new menu on each call. With a null owner the caller has to delete the result, as
// Vantroplot_CommandText does. A number without a case here gives null, so the result must be
// checked before use.
QMenu* Vantroplot_LoadMenu(unsigned resourceId, QObject* owner)
{
    using namespace VantroplotMenus_detail;
    switch (resourceId) {
    case IDR_LEGEND_MENU:
        // Built with Popup rather than LabelPopup because the legend has its own properties
        // command, ID_LegendProperties, and no items of its own above "Copy".
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup("Legend(0)", {
                                    Cmd(ID_ObjectCopy, "Copy"),
                                    Cmd(ID_ObjectPaste, "Paste"),
                                    Separator(),
                                    Cmd(ID_LegendProperties, "Properties"),
                                })},
                                owner);
    // Some of these draw-style ids are also used by the shades chart's menu: 32811 is "Open Hi Lo
    // Close" here and "Load..." there. An id is therefore only clear together with the window that
    // shows the menu.
    case IDR_OHLCV_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("OHLCvLabel(0)", {
                                    Cmd(ID_PriceChartsHL, "Hi Lo"),
                                    Cmd(ID_PriceChartsOHLC, "Open Hi Lo Close"),
                                    Cmd(ID_PriceChartsCandle, "Candles"),
                                    Cmd(ID_PriceChartsHeikinAshi, "Heikin-Ashi"),
                                    Cmd(ID_PriceChartsLine, "Line"),
                                    Cmd(ID_PriceChartsPercent, "Percentage Change"),
                                })},
                                owner);
    // The ids do not follow the order of the entries: "Simple" is 33552 and stands above
    // "Exponential", 33551, and "Hi Lo" (33556) stands above 33555. There are also gaps, from
    // 33556 to 33560, so an id cannot be worked out from a position.
    case IDR_MSA_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("MSALabel(0)", {
                                    Cmd(ID_MSASimple, "Simple Moving Average"),
                                    Cmd(ID_MSAExponential, "Exponential Moving Average"),
                                    Separator(),
                                    Cmd(ID_MSAPriceOffsets, "Price offsets"),
                                    Cmd(ID_MSAPercentOffsets, "Percent offsets"),
                                    Separator(),
                                    Cmd(ID_MSAHL, "Hi Lo"),
                                    Cmd(ID_MSAOHLC, "Open Hi Lo Close"),
                                    Cmd(ID_MSACandles, "Candles"),
                                    Cmd(ID_MSAHeikinAshi, "Heikin-Ashi"),
                                    Cmd(ID_MSALine, "Line"),
                                    Cmd(ID_MSABars, "Bars"),
                                })},
                                owner);
    // Both averages share one table, since their ids differ only by a fixed 100.
    case IDR_SMA_LABEL_MENU:
    case IDR_EMA_LABEL_MENU: {
        const bool sma = resourceId == IDR_SMA_LABEL_MENU;
        // The entries below count up from this base, so each id block must stay contiguous and in
        // the order show, Auto, Yearly .. Daily. For the simple average, base is 33380, "Auto" is
        // 33381 and base + 6 is 33386, equal to ID_SMALabelUnitDaily; for the exponential one the
        // same steps end at 33486, ID_EMALabelUnitDaily.
        const UINT base = sma ? ID_SMALabelShow : ID_EMALabelShow;
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup(sma ? "SimpleMovingAverage(0)" : "ExponentialMovingAverage(0)", {
                                    Cmd(base, sma ? "SMAnnn" : "EMAnnn"),
                                    Separator(),
                                    Cmd(base + 1, "Auto"),
                                    Cmd(base + 2, "Yearly"),
                                    Cmd(base + 3, "Quarterly"),
                                    Cmd(base + 4, "Monthly"),
                                    Cmd(base + 5, "Weekly"),
                                    Cmd(base + 6, "Daily"),
                                })},
                                owner);
    }
    // The first entry is the price chart's own overlay switch (33043) and lies just below the
    // label range 33044 .. 33048, so it does not reach the label by that range. The two average
    // kinds do.
    case IDR_MMA_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("MMALabel(0)", {
                                    Cmd(ID_OverlayMMA, "MMA"),
                                    Separator(),
                                    Cmd(ID_MMASimple, "Simple Moving Averages (SMA)"),
                                    Cmd(ID_MMAExponential, "Exponential Moving Averages (EMA)"),
                                })},
                                owner);
    case IDR_KAMA_LABEL_MENU:
    case IDR_MAMA_LABEL_MENU: {
        // The two adaptive averages differ only in title and in the single switch they show, which
        // is the same command as in the price chart's "Adaptive Moving Averages" popup.
        const bool kama = resourceId == IDR_KAMA_LABEL_MENU;
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup(kama ? "KAMALabel(0)" : "MAMALabel(0)", {
                                    kama ? Cmd(ID_OverlayKAMA, "Kaufmans (KAMA)") : Cmd(ID_OverlayMAMA, "Ehlers (MAMA)"),
                                })},
                                owner);
    }
    // As with the MMA label, the switch on top (33037) is the price chart's and sits one below the
    // label's range, which starts at 33038 with "Simple".
    case IDR_RAINBOW_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("RainbowLabel(0)", {
                                    Cmd(ID_Rainbow, "Rainbow"),
                                    Separator(),
                                    Cmd(ID_RainbowSimple, "Simple Moving Averages (SMA)"),
                                    Cmd(ID_RainbowExponential, "Exponential Moving Averages (EMA)"),
                                })},
                                owner);
    case IDR_SAR_LABEL_MENU:
        return VantroMenu_Build(
            std::vector<VantroMenuItem>{LabelPopup("SARLabel(0)", {Cmd(ID_ParabolicSAR, "Parabolic Set and Retrace (SAR)")})},
            owner);
    // The three switches are the price chart's commands under longer names. Their ids go up in
    // steps of two (32916, 32918, 32920), so they must be named one by one and not counted up from
    // the first.
    case IDR_PIVOT_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("PIVOT(0)", {
                                    Cmd(ID_PivotStandard, "PIVOT Standard"),
                                    Cmd(ID_PivotFibonacci, "PIVOT Fibonacci"),
                                    Cmd(ID_PivotDemark, "PIVOT Demark"),
                                })},
                                owner);
    // The upper group holds the price chart's switches for the three averages, the lower group the
    // label's own type commands, which start at 33242.
    case IDR_TDMA_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("TDMALabel(0)", {
                                    Cmd(ID_TDemarkAverageA, "TDMA-A"),
                                    Cmd(ID_TDemarkAverageB, "TDMA-B"),
                                    Cmd(ID_TDemarkAverageC, "TDMA-C"),
                                    Separator(),
                                    Cmd(ID_TDMATypeI, "Type I"),
                                    Cmd(ID_TDMATypeII, "Type II"),
                                })},
                                owner);
    // The separators mark what belongs together: "Countdown", "Sequential" and "Combo" are one
    // choice of three, while "Moving Average", "Tags" and "Projection" switch independently. A new
    // entry should go into the group whose behaviour it shares.
    case IDR_TDEMARK_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{LabelPopup("TDemarkLabel(0)", {
                                    Cmd(ID_TDemark, "TDemark"),
                                    Separator(),
                                    Cmd(ID_TDemarkCountdown, "Countdown"),
                                    Cmd(ID_TDemarkSequential, "Sequential"),
                                    Cmd(ID_TDemarkCombo, "Combo"),
                                    Separator(),
                                    Cmd(ID_TDemarkMAverage, "Moving Average"),
                                    Separator(),
                                    Cmd(ID_TDemarkTags, "Tags"),
                                    Cmd(ID_TDemarkProjection, "Projection"),
                                })},
                                owner);
    // Uses Popup and adds "Properties..." by hand, because LabelPopup would also bring "Copy" and
    // "Paste", which this label does not offer. The shade kinds run 33501 .. 33506 and the units
    // 33510 .. 33514, each in menu order.
    case IDR_CTA_LABEL_MENU:
        return VantroMenu_Build(std::vector<VantroMenuItem>{Popup("CTALabel(0)", {
                                    Cmd(ID_CTABullish, "Bullish Momentum"),
                                    Cmd(ID_CTAOBought, "Overbought"),
                                    Cmd(ID_CTASell, "Sell"),
                                    Cmd(ID_CTABearish, "Bearish Momentum"),
                                    Cmd(ID_CTAOSold, "Oversold"),
                                    Cmd(ID_CTABuy, "Buy"),
                                    Separator(),
                                    Cmd(ID_CTAYear, "Year"),
                                    Cmd(ID_CTAQuarter, "Quarter"),
                                    Cmd(ID_CTAMonth, "Month"),
                                    Cmd(ID_CTAWeek, "Week"),
                                    Cmd(ID_CTADay, "Day"),
                                    Separator(),
                                    Cmd(ID_LabelProperties, "Properties..."),
                                })},
                                owner);
    // The plain entry fills position 0, so the curve popups start at 1 and each one's position
    // equals the number in its title. A further kind belongs at the end; put in between, it would
    // shift the ones after it.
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
    // The three "Fibi" kinds have no display mask and only the retracement can flip; the other ten
    // kinds carry the mask group. As with the curves, all popups share their command ids, so the
    // id does not tell the kind of tool.
    case IDR_DTOOLS_MENU:
        // Position 0 is a plain entry; the kinds' popups follow at the positions of the
        // tool kind table.
        return VantroMenu_Build(std::vector<VantroMenuItem>{
                                    Cmd(ID_DrawingAxis, "DrawingTools(0)"),
                                    DToolPopup("TrendLines(1)", "Edit Trendline", DToolExtra::Mask),
                                    DToolPopup("Fibi-Retracements(2)", "Edit Retracement", DToolExtra::Flip),
                                    DToolPopup("Fibi-Zones(3)", "Edit Zone", DToolExtra::None),
                                    DToolPopup("Fibi-Fans(4)", "Edit Fan", DToolExtra::None),
                                    DToolPopup("SRBars(5)", "Edit SRBar", DToolExtra::Mask),
                                    DToolPopup("PBars(6)", "Edit Period Bar", DToolExtra::Mask),
                                    DToolPopup("Tags(7)", "Edit Tag", DToolExtra::Mask),
                                    DToolPopup("Wedges(8)", "Edit Wedge", DToolExtra::Mask),
                                    DToolPopup("Flags(9)", "Edit Flag", DToolExtra::Mask),
                                    DToolPopup("Channel(10)", "Edit Channel", DToolExtra::Mask),
                                    DToolPopup("Circle(11)", "Edit Circle", DToolExtra::Mask),
                                    DToolPopup("Ellipse(12)", "Edit Ellipse", DToolExtra::Mask),
                                    DToolPopup("Block(13)", "Edit Block", DToolExtra::Mask),
                                },
                                owner);
    // The empty "Unused" popups hold positions 2 to 6, which keeps "MarkupLabel" at 7 and
    // "OverlayLabel" at 8; removing one would move both. The "EoD" entries of the two
    // moving-average popups carry the anchor ids 33300 and 33400, before which the managers'
    // period commands are inserted, so they must stay in the table.
    case IDR_OHLCV_CHART_MENU:
        // Every overlay item is listed; the price chart drops the items of kinds this
        // build does not register when it shows the popup.
        return VantroMenu_Build(
            std::vector<VantroMenuItem>{
                Popup("Empty(0)", {Cmd(ID_EmptyMenu, "Empty Menu")}),
                Popup("OHLCvChart(1)",
                      {
                          Popup("Simple Moving Averages (SMA)",
                                {Cmd(ID_SMAAnchor, "EoD"), Cmd(ID_SMAnnnManageList, "Manage List...")}),
                          Popup("Exponential Moving Averages (EMA)",
                                {Cmd(ID_EMAAnchor, "EoD"), Cmd(ID_EMAnnnManageList, "Manage List...")}),
                          Cmd(ID_OverlayMMA, "Multiple Moving Averages (MMA)"),
                          Popup("Demark Moving Averages (TDMA)",
                                {Cmd(ID_TDemarkAverageA, "TDMA-A"), Cmd(ID_TDemarkAverageB, "TDMA-B"),
                                 Cmd(ID_TDemarkAverageC, "TDMA-C"), Cmd(ID_SMAAnchor, "EoD")}),
                          Popup("Adaptive Moving Averages",
                                {Cmd(ID_OverlayMAMA, "Ehlers (MAMA)"), Cmd(ID_OverlayKAMA, "Kaufmans (KAMA)")}),
                          Cmd(ID_Rainbow, "Rainbow"),
                          Separator(),
                          Popup("Markups", {Cmd(ID_AnnouncementsLoad, "Announcements..."),
                                            Cmd(ID_EventSeriesLoad, "Event Series..."),
                                            Cmd(ID_TimelinesLoad, "Time Lines..."),
                                            Cmd(ID_TradePositionsLoad, "Trade Positions..."),
                                            Cmd(ID_DivnPaymentsLoad, "Dividend Payments..."),
                                            Cmd(ID_ModelPositionsLoad, "Model Positions...")}),
                          Separator(),
                          Cmd(ID_BollingerBands, "Bollinger Bands (BB)"),
                          Popup("Chandelier Exit", {Cmd(ID_ChandelierShort, "Short"), Cmd(ID_ChandelierLong, "Long")}),
                          Cmd(ID_IchimokuCloud, "Ichimoku Cloud"),
                          Cmd(ID_KeltnerChannels, "Keltner Channels"),
                          Cmd(ID_ParabolicSAR, "Parabolic Set and Retrace (SAR)"),
                          Popup("PIVOT Points", {Cmd(ID_PivotStandard, "Standard"), Cmd(ID_PivotFibonacci, "Fibonacci"),
                                                 Cmd(ID_PivotDemark, "Demark")}),
                          Cmd(ID_PriceChannels, "Price Channels (Donchian)"),
                          Cmd(ID_PricebyVolume, "Price by Volume (PBV)"),
                          Cmd(ID_PricebyShorts, "Price by Shorts (PBS)"),
                          Cmd(ID_Reversals, "Reversals"),
                          Cmd(ID_TDemark, "Tom DeMark (TDemark) Indicators"),
                          Cmd(ID_VolumeOverlay, "Volume"),
                          Cmd(ID_ZigZag, "Zig-Zag"),
                          Separator(),
                          Cmd(ID_PeriodAxis, "Period Axis"),
                          Separator(),
                          Cmd(ID_CopyImage, "Copy Image"),
                          Cmd(ID_ObjectCopy, "Copy"),
                          Cmd(ID_ObjectPaste, "Paste"),
                          Separator(),
                          Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                          ReplayPopup(),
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
                Popup("MarkupLabel(7)",
                      {Cmd(ID_DropEventSeries, "Drop Event Series"), Cmd(ID_MarkupLabelProperties, "Properties...")}),
                Popup("OverlayLabel(8)",
                      {Cmd(ID_DropOverlay, "Drop Overlay"), Cmd(ID_OverlayLabelProperties, "Properties...")}),
            },
            owner);
    // The positions differ from the price chart's: the overlay label's popup is at 6 here and at 8
    // there, and its "Drop Overlay" has another id (32951 instead of 32948). The two empty popups
    // at 2 and 3 keep the later ones in place. The label popup is written out because its
    // properties command is not the shared ID_LabelProperties.
    case IDR_PFIGURE_CHART_MENU:
        return VantroMenu_Build(
            std::vector<VantroMenuItem>{
                Popup("PFigureLabel(0)", {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
                                          Cmd(ID_PFigureLabelProperties, "Properties...")}),
                Popup("PFigureChart(1)",
                      {
                          Cmd(ID_PFigureTraditional, "Traditional"),
                          Cmd(ID_PFigurePercent, "Percent"),
                          Cmd(ID_PFigureManual, "Manual"),
                          Separator(),
                          Popup("Markups", {Cmd(ID_TradePositionsLoad, "Trade Positions..."),
                                            Cmd(ID_DivnPaymentsLoad, "Dividend Payments..."),
                                            Cmd(ID_ModelPositionsLoad, "Model Positions...")}),
                          Separator(),
                          Cmd(ID_PFigurePricebyVolume, "Price by Volume"),
                          Separator(),
                          Cmd(ID_PeriodAxis, "Period Axis"),
                          Separator(),
                          Cmd(ID_CopyImage, "Copy Image"),
                          Cmd(ID_ObjectCopy, "Copy"),
                          Cmd(ID_ObjectPaste, "Paste"),
                          Separator(),
                          Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                          ReplayPopup(),
                          Separator(),
                          Cmd(ID_PFigureChartProperties, "Properties..."),
                      }),
                Popup("Unused(2)", {}),
                Popup("Unused(3)", {}),
                Popup("PFigureNotes(4)", {}),
                Popup("PFigureTrend(5)", {}),
                Popup("OverlayLabel(6)", {Cmd(ID_PFigureDropOverlay, "Drop Overlay")}),
            },
            owner);
    case IDR_MARKUPS_MENU: {
        // Position 0 is a plain entry; each kind takes the popup at its position.
        const auto deletable = [](const char* title) {
            // For the kinds without an "Edit..." entry. "Delete..." sends the drawing tools'
            // ID_DToolDelete here, but ID_ObjectDelete in the editable popups below, so code that
            // handles deletion of markups has to answer both ids.
            return Popup(title, {Cmd(ID_DToolDelete, "Delete..."), Cmd(ID_ObjectCopy, "Copy"),
                                 Cmd(ID_ObjectPaste, "Paste"), Cmd(ID_MarkupProperties, "Properties...")});
        };
        const auto editable = [](const char* title) {
            return Popup(title, {Cmd(ID_ObjectEdit, "Edit..."), Separator(), Cmd(ID_ObjectCopy, "Copy"),
                                 Cmd(ID_ObjectPaste, "Paste"), Cmd(ID_ObjectDelete, "Delete..."), Separator(),
                                 Cmd(ID_MarkupProperties, "Properties...")});
        };
        // ID_MarkupProperties occurs six times, in the plain entry and in each of the five popups,
        // so a search by id over the whole menu cannot tell the kinds apart. Take the popup by its
        // position first, then look inside it.
        return VantroMenu_Build(std::vector<VantroMenuItem>{Cmd(ID_MarkupProperties, "Markups(0)"),
                                                            deletable("Announcements(1)"), editable("Events(2)"),
                                                            editable("Models(3)"), deletable("Timelines(4)"),
                                                            editable("Trades(5)")},
                                owner);
    }
    // Position 0 serves the chart as a whole and position 1 a single shade item. Several ids, such
    // as 32811 to 32814, mean draw styles or label commands in the price series' menu, so these
    // commands must be routed by the shades chart itself.
    case IDR_SHADES_CHART_MENU:
        return VantroMenu_Build(
            std::vector<VantroMenuItem>{
                Popup("ShadesChart(0)",
                      {
                          Cmd(ID_ShadesLoad, "Load..."),
                          Separator(),
                          Cmd(ID_PeriodAxis, "Period Axis"),
                          Separator(),
                          Cmd(ID_ChartHide, "Hide"),
                          Cmd(ID_ChartDrop, "Remove"),
                          Cmd(ID_ChartShuffleUp, "Shuffle Up"),
                          Cmd(ID_ChartShuffleDown, "Shuffle Down"),
                          Separator(),
                          Cmd(ID_CopyImage, "Copy Image"),
                          Cmd(ID_ObjectCopy, "Copy"),
                          Cmd(ID_ObjectPaste, "Paste"),
                          Separator(),
                          Cmd(ID_ShadesChartProperties, "Properties..."),
                      }),
                Popup("ShadesItem(1)",
                      {
                          Cmd(ID_ShadesItemEnable, "Enable"),
                          Cmd(ID_ShadesItemDisable, "Disable"),
                          Separator(),
                          Cmd(ID_ChartModelTrade, "Modelling Trade..."),
                          Separator(),
                          Cmd(ID_ShadesItemProperties, "Properties..."),
                      }),
            },
            owner);
    // Menu numbers that have a constant but no case above, such as IDR_ADX_CHART_MENU (4018), also
    // end here.
    default:
        return nullptr;
    }
}

// Returns the text of the first entry found with this id, trying the menus in the order of the
// list. A miss can build all 17 menus, so this is not a call for a paint or mouse-move path.
QString Vantroplot_CommandText(unsigned commandId)
{
    // The order decides which text wins when menus share an id. 32811 gives "Open Hi Lo Close"
    // because the price label comes before the shades chart, and 33043 gives the price chart's
    // long name rather than the label's "MMA". The curve, drawing-tool and markup menus are not
    // searched, so a command found only there, such as 33543, yields an empty string.
    static const unsigned resources[] = {IDR_OHLCV_CHART_MENU, IDR_LEGEND_MENU,     IDR_OHLCV_LABEL_MENU,
                                         IDR_MMA_LABEL_MENU,   IDR_KAMA_LABEL_MENU, IDR_SMA_LABEL_MENU,
                                         IDR_EMA_LABEL_MENU,   IDR_CTA_LABEL_MENU,  IDR_MAMA_LABEL_MENU,
                                         IDR_RAINBOW_LABEL_MENU, IDR_SAR_LABEL_MENU, IDR_PIVOT_LABEL_MENU,
                                         IDR_TDMA_LABEL_MENU, IDR_TDEMARK_LABEL_MENU, IDR_PFIGURE_CHART_MENU,
                                         IDR_SHADES_CHART_MENU, IDR_MSA_LABEL_MENU};
    for (unsigned id : resources) {
        // No owner is passed, so the unique_ptr is what deletes the menu at the end of each turn.
        std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(id, nullptr));
        // The null check covers a listed number that the loader has no case for. The action
        // belongs to the menu, so its text is returned by value, taken before the menu is
        // destroyed; the action pointer itself must not leave this loop.
        if (QAction* action = menu ? VantroMenu_FindCommand(menu.get(), commandId) : nullptr)
            return action->text();
    }
    // An empty string means that none of the searched menus holds the command, so callers need
    // their own fallback text.
    return QString();
}
