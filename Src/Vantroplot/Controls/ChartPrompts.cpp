/*
 * Pairs command ids with help texts in a constant table and looks a text up by id.
 * ChartPrompts_Text walks the table from the top and hands back the whole text of the first row
 * that matches, as a new QString. A text may carry a tooltip behind a line feed; the two parts are
 * returned together, so splitting them is left to the caller. The table is fixed at compile time
 * and nothing writes to it, so no set-up call is needed and no state passes from one call to the
 * next.
 */
#include "Controls/ChartPrompts.h"

#include "ObjectModel/VantroplotCodes.h"

namespace {

// Rows of kPrompts name these members in their initializers, and C++ requires such names to follow
// the order of declaration. Swapping the two members here therefore means swapping them in every
// row. Both must stay constant expressions, or the table can no longer be constexpr.
struct Prompt {
    // The search key. Nothing checks that ids are unique: a second row with the same id would
    // compile, but the lookup would never reach it.
    unsigned id;
    // Points to a string literal, which lives as long as the program, so a row owns nothing and
    // needs no clean-up. The lookup decodes it as UTF-8, so a text with characters beyond ASCII
    // must be stored in that encoding.
    const char* text;
};

// Texts as the library's string table has them, typing included.
constexpr Prompt kPrompts[] = {
    {.id = ID_PriceChartsHL, .text = "Use High-Low annotation to display underlying Open-High-Low-Close data"},
    {.id = ID_PeriodAxis, .text = "Toggles display of the period axis on(checked) and off for chart"},
    {.id = ID_NewFlag, .text = "Adds a new flag to Chart"},
    {.id = ID_PriceChartsOHLC, .text = "Use OHLC annotation to display underlying Open-High-Low-Close data"},
    {.id = ID_PriceChartsCandle, .text = "Use traditional Candles to display underlying Open-High-Low-Close data"},
    {.id = ID_PriceChartsLine, .text = "Use simple line to display underlying Open-High-Low-Close data"},
    {.id = ID_BuySignals, .text = "Annotate buy signals"},
    {.id = ID_SellSignals, .text = "Annotate sell signals"},
    {.id = ID_BollingerBands, .text = "Toggles display of Bollinger Bands overlay on(checked) and off\nBollinger Bands"},
    {.id = ID_DToolDelete, .text = "Delete drawing item from chart"},
    {.id = ID_DToolProperties, .text = "Activate grid properties for the Drawing Tool Item"},
    {.id = ID_SlopeLinear, .text = "Selects linear regression for slope calculations"},
    {.id = ID_SlopePolynomial, .text = "Selects polynomial, 2nd degree, regression for slope calculations"},
    {.id = ID_PivotStandard, .text = "Toggles display of PIVOT (Standard) Points overlay on(checked) and off"},
    {.id = ID_PivotFibonacci, .text = "Toggles display of the  PIVOT (Fibonacci) Points overlay on(checked) and off"},
    {.id = ID_PivotDemark, .text = "Toggles display of the  PIVOT (Demark) Points overlay on(checked) and off"},
    {.id = ID_ChandelierShort, .text = "Toggle display of Chandelier Exit (SHORT) overlay on(checked) and off\nChandelier Exit Short"},
    {.id = ID_ChandelierLong, .text = "Toggle display of Chandelier Exit (LONG) overlay on(checked) and off\nChandelier Exit Long"},
    {.id = ID_PFigurePricebyVolume, .text = "Toggle display of the Price by Volume overlay on and off\nPrice by Volume"},
    {.id = ID_Reversals, .text = "Toggles display of Reversals overlay on(checked) and off\nReversals Overlay"},
    {.id = ID_Rainbow, .text = "Toggles the display of the Rainbow overlay on(checked) and off\nRainbow"},
    {.id = ID_OverlayMMA, .text = "Toggles display of the Multiple Moving Average (MMA) overlay on and off\nMMA overlay"},
    {.id = ID_VolumeOverlay, .text = "Toggles display of Volume overlay on(checked) and off\nVolume Overlay"},
    {.id = ID_ZigZag, .text = "Toggles display of Zig-Zag overlay on(checked) and off\nZig-Zag overlay"},
    {.id = ID_PricebyVolume, .text = "Toggles display of Price by Volume (PBV) overlay on(checked) and off\nPrice by Volume Overlay"},
    {.id = ID_KeltnerChannels, .text = "Toggles display of Keltner Channels overlay on(checked) and off\nKeltner Channel overlay"},
    {.id = ID_OverlayKAMA, .text = "Toggles display of Kaufmans Adaptive Moving Average (KAMA) overlay on(check) and off\nKAMA Overlay"},
    {.id = ID_PriceChannels, .text = "Toggles display of Price Channels (Donchian)overlay on(checked) and off\nPrice Channels Overlay"},
    {.id = ID_ParabolicSAR, .text = "Toggles display of Parabolic Set and Retrace (SAR) overlay on(checked) and off\nSAR Overlay"},
    {.id = ID_TDemark, .text = "Toggles display of Tom DeMark indicator overlays on(checked) and off\nTom Demark overlays"},
    {.id = ID_IchimokuCloud, .text = "Toggles display of Ichimoku Clouds overlay on(checked) and off\nIchimoku Cloud"},
    {.id = ID_SignalLine, .text = "Toggles signaline overlay on (checked) and off"},
    {.id = ID_ObjectCopy, .text = "Copies graphic object settings and cosmetics to the clipboard"},
    {.id = ID_ObjectPaste, .text = "Pastes graphic object settings and cosmetics from the clipboard"},
    {.id = ID_TDemarkAverageA, .text = "Toggle Tom Demark moving average selection, configuration A"},
    {.id = ID_TDemarkAverageB, .text = "Toggle Tom Demark moving average selection, configuration B"},
    {.id = ID_TDemarkAverageC, .text = "Toggle Tom Demark moving average selection, configuration C"},
    {.id = ID_PricebyShorts, .text = "Toggles display of Price by Shorts (PBS) overlay(checked) on and off\nPrice by Shorts Overlay"},
    {.id = ID_DToolAdjustLimits, .text = "Toggles adjustment drawing tool limits on (checked) and off"},
    {.id = ID_DToolShowYearly, .text = "Display drawing tool item on yearly charts"},
    {.id = ID_DToolShowQuarterly, .text = "Display drawing tool item on quarterly charts"},
    {.id = ID_DToolShowMonthly, .text = "Display drawing tool item on monthly charts"},
    {.id = ID_DToolShowWeekly, .text = "Display drawing tool item on weekly charts"},
    {.id = ID_DToolShowDaily, .text = "Display drawing tool item on daily charts"},
    {.id = ID_PriceChartsHeikinAshi, .text = "Use Heikin-Ashi Candles to display underlying Open-High-Low-Close data"},
    {.id = ID_OBVOverlay, .text = "Toggles display of the  On BalanceVolume(OBV) overlay on and off\nOBV Overlay"},
    {.id = ID_OverlayMAMA, .text = "Toggles display of Ehlers MESA Adaptive Moving Average (MAMA) overlay on(check) and off\nMAMA Overlay"},
};

}   // namespace

// ID_BuySignals, for example, yields "Annotate buy signals" with no line feed, while
// ID_BollingerBands yields its prompt, a line feed and then "Bollinger Bands".
QString ChartPrompts_Text(unsigned commandId)
{
    // A plain scan, so the rows need no sorting and a new one can go anywhere in the table. The
    // cost grows with the number of rows, which is small for a lookup made once per highlighted
    // item.
    for (const Prompt& p : kPrompts)
        if (p.id == commandId)
            return QString::fromUtf8(p.text);
    // An id without a row is an ordinary result and raises no error. The string is null as well as
    // empty, so isEmpty() is the test to use.
    return QString();
}
