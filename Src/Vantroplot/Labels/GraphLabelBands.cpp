#include "Labels/GraphLabelBands.h"

#include "ObjectModel/VantroplotCodes.h"

namespace GraphLabelBands_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

DovraData pen(uint32_t style, int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(style, width, colour));
}

// An int setting whose edit is kept within [lo, hi] (lo > hi: stored as entered) and
// recalculates the owner.
SGraphSetting intSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo,
                         double hi, const char* caption, const char* description)
{
    return {key, EGraphSettingKind::Int, member, def, lo, hi, caption, description, 0, kPeriod, nullptr,
            L::RecalcOwner};
}

SGraphSetting doubleSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo,
                            double hi, const char* caption, const char* description)
{
    return {key, EGraphSettingKind::Double, member, def, lo, hi, caption, description, 0, kPeriod, nullptr,
            L::RecalcOwner};
}

SGraphSetting penSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(),
                         const char* caption, const char* description)
{
    return {key, EGraphSettingKind::Pen, member, def, 1, 0, caption, description, 0, kCosmetic};
}

SGraphSetting brushSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(),
                           const char* caption, const char* description)
{
    return {key, EGraphSettingKind::Brush, member, def, 1, 0, caption, description, 0, kCosmetic};
}

// The overlay's switch, then the label's own commands.
std::vector<VantroMenuItem> menu(std::vector<VantroMenuItem> first)
{
    std::vector<VantroMenuItem> items = std::move(first);
    for (const VantroMenuItem& m : {Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"),
                                    Separator(), Cmd(ID_LabelProperties, "Properties...")})
        items.push_back(m);
    return items;
}

const SGraphSettings& bbTable()
{
    static const SGraphSettings t{
        {
            doubleSetting("KValue", L::Value<0>, [] { return DovraData(2.0); }, 1, 0, "K Value",
                          "Standard deviation multiplier for upper and lower bands, usually 2.0"),
            intSetting("SMAperiods", L::Value<1>, [] { return DovraData(20); }, 1, 0, "SMA Periods",
                       "Number of periods used to calculate simple moving average, usually 20"),
            brushSetting("BrushFill", L::Value<2>, [] { return LabelDefaults::Brush(0x80FF80); }, "Fill Brush",
                         "Brush used to fill between the upper and lower Bollinger Bands"),
            penSetting("PenBands", L::Value<3>, [] { return pen(PS_SOLID, 1, 0x00FF00); }, "Bands Pen",
                       "Pen used to draw and label the upper and lower Bollinger Bands"),
            penSetting("PenSMA", L::Value<4>, [] { return pen(PS_DOT, 1, 0x00FF00); }, "SMA Pen",
                       "Pen used to draw and label the simple moving average (SMA)"),
        },
        {
            {nullptr, "Calculations", "Bollinger Bands overlay calculation parameters"},
            {"SMAperiods"},
            {"KValue"},
            {nullptr, "Cosmetics", "Bollinger Bands (BB) overlay display cosmetics"},
            {"PenBands"},
            {"BrushFill"},
            {"PenSMA"},
        },
    };
    return t;
}

}   // namespace GraphLabelBands_detail

const SIndicatorLabelDesc& GraphLabelBands::DescBB()
{
    using namespace GraphLabelBands_detail;
    static const SIndicatorLabelDesc d{
        "BB", 20001, "$LabelBB", bbTable,
        {{"BB{EA} ({SMAperiods},{KValue.1}) "}, {"{V}, ", BB_Lower, 2, "PenBands"}, {"{V}, ", BB_SMA, 2, "PenSMA"},
         {"{V}", BB_Upper, 2, "PenBands"}},
        3, menu({Cmd(ID_BollingerBands, "Bollinger Bands (BB)")}), false, "BB", "External BB web references",
        "Bollinger Bands(BB) Overlay, external web reference URL's", "Bollinger Bands (BB) Overlay Label", false, {},
        nullptr, {}, false, true,
    };
    return d;
}
