#include "Labels/GraphLabelRSI.h"

#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelRSI_detail {

using L = GraphLabelIndicator;

using LabelDefaults::Pen;
DovraData olive() { return LabelDefaults::Brush(0x008080); }

// The keys of both variants, in declaration order; the levels' defaults differ.
std::vector<SGraphSetting> items(DovraData (*overbought)(), DovraData (*oversold)())
{
    constexpr unsigned checked = GSF_Checked | GSF_Copy;
    return {
        {"PeriodsRSI", EGraphSettingKind::Int, L::Value<0>, [] { return DovraData(14); }, 5, 40, "Calculation Period",
         "Specifies the calculation period (5 - 40) daily, weekly, monthly or yearly, usually 14", 0,
         checked | GSF_LabelPeriods, nullptr, L::RecalcOwner},
        {"PenRSI", EGraphSettingKind::Pen, L::Value<1>, [] { return Pen(PS_SOLID, 0x000000); }, 1, 0, nullptr, nullptr,
         0, checked},
        {"PenMedium", EGraphSettingKind::Pen, L::Value<2>, [] { return Pen(PS_DASHDOTDOT, 0x828282); }, 1, 0,
         "Medium Pen", nullptr, 0, checked},
        {"PenOBought", EGraphSettingKind::Pen, L::Value<3>, [] { return Pen(PS_SOLID, 0x828282); }, 1, 0,
         "Overbought Pen", "Pen used to annotate the Overbought bar", 0, checked},
        {"OBought", EGraphSettingKind::Double, L::Value<4>, overbought, 1, 0, "Overbought value", nullptr, 0,
         checked | GSF_LabelPeriods},
        {"BrushOBought", EGraphSettingKind::Brush, L::Value<5>, olive, 1, 0, "Overbought Brush",
         "Brush used to fill over bought regions above the over bought bar", 0, checked},
        {"PenOSold", EGraphSettingKind::Pen, L::Value<6>, [] { return Pen(PS_SOLID, 0x828282); }, 1, 0, "Oversold Pen",
         "Pen used to annotate the Oversold bar", 0, checked},
        {"OSold", EGraphSettingKind::Double, L::Value<7>, oversold, 1, 0, "Oversold value", nullptr, 0,
         checked | GSF_LabelPeriods},
        {"BrushOSold", EGraphSettingKind::Brush, L::Value<8>, olive, 1, 0, "Oversold Brush",
         "Brush used to fill over sold regions above the over sold bar", 0, checked},
    };
}

// The page texts of one variant: what it is called in the headings, its line's name
// and the usual levels.
struct PageTexts
{
    const char* calculations;
    const char* cosmetics;
    const char* linePen;
    const char* lineDescription;
    const char* mediumDescription;
    const char* overbought;
    const char* overboughtUsual;
    const char* oversold;
    const char* oversoldUsual;
};

SGraphSettings table(std::vector<SGraphSetting> keys, const PageTexts& t)
{
    return SGraphSettings{
        std::move(keys),
        {
            {nullptr, "Calculations", t.calculations},
            {"PeriodsRSI"},
            {nullptr, "Cosmetics", t.cosmetics},
            {"PenRSI", t.linePen, t.lineDescription},
            {"PenMedium", nullptr, t.mediumDescription},
            {nullptr, "Over Bought Analysis", t.overbought},
            {"OBought", nullptr, t.overboughtUsual},
            {"PenOBought"},
            {"BrushOBought"},
            {nullptr, "Over Sold Analysis", t.oversold},
            {"OSold", nullptr, t.oversoldUsual},
            {"PenOSold"},
            {"BrushOSold"},
        },
    };
}

const SGraphSettings& rsiTable()
{
    static const SGraphSettings t = table(
        items([] { return DovraData(70.0); }, [] { return DovraData(30.0); }),
        {"Relative Strength Index (RSI) calculation parameters", "Relative Strength Index (RSI) display cosmetics",
         "RSI Pen", "Pen used to draw the calculated RSI series line", "Pen used to draw the Medium RSI bar",
         "Relative Strength Index (RSI) Overbought analysis settings",
         "Arbitary over bought value, usual values (70,80,90)",
         "Relative Strength Index (RSI) over sold analysis settings",
         "Arbitary over sold value, usual values (10,20,30)"});
    return t;
}

const SGraphSettings& stochTable()
{
    static const SGraphSettings t = table(
        items([] { return DovraData(0.8); }, [] { return DovraData(0.2); }),
        {"Stochastic Relative Strength Index (StochRSI) calculation parameters",
         "Stochastic Relative Strength Index (StochRSI) display cosmetics", "StochRSI Pen",
         "Pen used to draw the calculated StochRSI series line", "Pen used to draw the Medium StochRSI bar",
         "Stochastic Relative Strength Index (StochRSI) Overbought analysis settings",
         "Arbitary over bought value, usual values (0.8)",
         "Stochastic Relative Strength Index (StochRSI) over sold analysis settings",
         "Arbitary over sold value, usual values (0.20)"});
    return t;
}

}   // namespace GraphLabelRSI_detail

const SIndicatorLabelDesc& GraphLabelRSI::DescRSI()
{
    using namespace GraphLabelRSI_detail;
    using namespace LabelMenu;
    static const SIndicatorLabelDesc desc{
        "RSI", 2000, "$LabelRSI", rsiTable,
        {{"RSI{EA} ({PeriodsRSI})"}, {" {V}", 0, 2, "PenRSI"}},
        2,
        {Cmd(ID_SignalLine, "Signal Line"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
         Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_RSIProperties, "Properties...")},
        true, "RSI", "External (RSI) web references", "Relative Strength Index (RSI) Chart, reference URL's",
        "RSI Chart Label",
    };
    return desc;
}

const SIndicatorLabelDesc& GraphLabelRSI::DescStochRSI()
{
    using namespace GraphLabelRSI_detail;
    using namespace LabelMenu;
    static const SIndicatorLabelDesc desc{
        "StochRSI", 2000, "$LabelStochRSI", stochTable,
        {{"StochRSI{EA} ({PeriodsRSI})"}, {" {V}", 1, 2, "PenRSI"}},
        2,
        {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
         Cmd(ID_StochRSIProperties, "Properties...")},
        true, "StochRSI", "External (StochRSI) web references",
        "Stochastic Relative Strength Index (StochRSI) Chart, reference URL's", "StochRSI Chart Label",
    };
    return desc;
}

GraphLabelRSI::GraphLabelRSI(GraphDSeries* owner)
    : GraphLabelIndicator(owner, owner && owner->GetCalcType() == 2 ? DescStochRSI() : DescRSI())
{
    if (owner && owner->GetCalcType() == 2)
        m_medium = 0.5;
}

bool GraphLabelRSI::AcceptsPasteOf(const QString& name) const
{
    return name == QLatin1String("RSI") || name == QLatin1String("StochRSI");
}
