/*
 * Describes the label of the RSI series in its two variants, plain and stochastic. Both share one
 * list of nine keys from items(), and differ in the default levels, the page texts, the menu and
 * the legend value they show. The constructor reads the owner's calc type once and passes the
 * matching descriptor to GraphLabelIndicator, so the series must have its calc type set before it
 * creates the label. A later change of that type does not switch an existing label.
 */
#include "Labels/GraphLabelRSI.h"
#include "Labels/SeriesCalcTypes.h"

#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelRSI_detail {

using L = GraphLabelIndicator;

using LabelDefaults::Pen;
// COLORREF order is blue-green-red, so 0x008080 has red and green at 0x80 and no blue: olive,
// where an RGB reading would give teal.
DovraData olive() { return LabelDefaults::Brush(0x008080); }

// The keys of both variants, in declaration order; the levels' defaults differ.
std::vector<SGraphSetting> items(DovraData (*overbought)(), DovraData (*oversold)())
{
    // The Value numbers run from 0 to 8 in list order and must stay distinct, as each names the
    // place of one setting. Only the period asks the owner to recalculate after an edit; levels,
    // pens and brushes have no such step. The two levels name no clamp range here, because the
    // same rows serve levels such as 70 and levels such as 0.8.
    constexpr unsigned checked = GSF_Checked | GSF_Copy;
    return {
        {.key = "PeriodsRSI", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
         .makeDefault = [] { return DovraData(14); }, .clampMin = 5, .clampMax = 40, .caption = "Calculation Period",
         .description = "Specifies the calculation period (5 - 40) daily, weekly, monthly or yearly, usually 14",
         .flags = checked | GSF_LabelPeriods, .after = L::RecalcOwner},
        {.key = "PenRSI", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x000000); }, .flags = checked},
        {.key = "PenMedium", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
         .makeDefault = [] { return Pen(PS_DASHDOTDOT, 0x828282); }, .caption = "Medium Pen", .flags = checked},
        {.key = "PenOBought", .kind = EGraphSettingKind::Pen, .member = L::Value<3>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x828282); }, .caption = "Overbought Pen",
         .description = "Pen used to annotate the Overbought bar", .flags = checked},
        {.key = "OBought", .kind = EGraphSettingKind::Double, .member = L::Value<4>, .makeDefault = overbought,
         .caption = "Overbought value", .flags = checked | GSF_LabelPeriods},
        {.key = "BrushOBought", .kind = EGraphSettingKind::Brush, .member = L::Value<5>, .makeDefault = olive,
         .caption = "Overbought Brush",
         .description = "Brush used to fill over bought regions above the over bought bar", .flags = checked},
        {.key = "PenOSold", .kind = EGraphSettingKind::Pen, .member = L::Value<6>,
         .makeDefault = [] { return Pen(PS_SOLID, 0x828282); }, .caption = "Oversold Pen",
         .description = "Pen used to annotate the Oversold bar", .flags = checked},
        {.key = "OSold", .kind = EGraphSettingKind::Double, .member = L::Value<7>, .makeDefault = oversold,
         .caption = "Oversold value", .flags = checked | GSF_LabelPeriods},
        {.key = "BrushOSold", .kind = EGraphSettingKind::Brush, .member = L::Value<8>, .makeDefault = olive,
         .caption = "Oversold Brush", .description = "Brush used to fill over sold regions above the over sold bar",
         .flags = checked},
    };
}

// The page texts of one variant: what it is called in the headings, its line's name
// and the usual levels.
struct PageTexts
{
    // Both tables fill these nine texts by position. They all have the same type, so a changed
    // order compiles and merely puts a text on the wrong row; keep the order in step with the two
    // initialisers below.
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
    // Page rows find their settings by key, so their order is free of the declaration order: a
    // level comes before its pen and brush here, but after its pen in items(). A row without a key
    // is a heading. A null caption leaves the one given in items(), so "PenMedium" keeps "Medium
    // Pen" and takes only its description from the variant.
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
    // The level defaults must be doubles to match the Double kind of their rows; a plain 70 would
    // make an integer value. The lambdas capture nothing, which lets them convert to the function
    // pointers items() expects.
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
    // The same keys on the stochastic scale of 0 to 1, so the levels start at 0.8 and 0.2 instead
    // of 70 and 30.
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
    // The second legend piece shows value 0, the RSI, in the colour of "PenRSI". Two values are
    // declared although one is shown, because both variants use the same pair of slots. A period
    // of 14 puts "(14)" in the first piece.
    static const SIndicatorLabelDesc desc{
        .name = "RSI", .priority = 2000, .marker = "$LabelRSI", .settings = rsiTable,
        .legend = {{"RSI{EA} ({PeriodsRSI})"}, {" {V}", 0, 2, "PenRSI"}}, .legendValues = 2,
        .menu = {Cmd(ID_SignalLine, "Signal Line"), Separator(), Cmd(ID_ObjectCopy, "Copy"),
                 Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(ID_RSIProperties, "Properties...")},
        .refKind = "RSI", .refTitle = "External (RSI) web references",
        .refDescription = "Relative Strength Index (RSI) Chart, reference URL's", .caption = "RSI Chart Label",
    };
    return desc;
}

const SIndicatorLabelDesc& GraphLabelRSI::DescStochRSI()
{
    using namespace GraphLabelRSI_detail;
    using namespace LabelMenu;
    // Shows legend value 1, the stochastic RSI, where the plain variant shows value 0. With 63.2
    // and 0.71 in the slots, this label prints the 0.71 and the other one the 63.2.
    static const SIndicatorLabelDesc desc{
        .name = "StochRSI", .priority = 2000, .marker = "$LabelStochRSI", .settings = stochTable,
        .legend = {{"StochRSI{EA} ({PeriodsRSI})"}, {" {V}", 1, 2, "PenRSI"}}, .legendValues = 2,
        .menu = {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
                 Cmd(ID_StochRSIProperties, "Properties...")},
        .refKind = "StochRSI", .refTitle = "External (StochRSI) web references",
        .refDescription = "Stochastic Relative Strength Index (StochRSI) Chart, reference URL's",
        .caption = "StochRSI Chart Label",
    };
    return desc;
}

// A null owner gives the plain RSI label with the middle level left at 50.
GraphLabelRSI::GraphLabelRSI(GraphDSeries* owner)
    : GraphLabelIndicator(owner, owner && owner->GetCalcType() == CalcTypeRSI_StochRSI ? DescStochRSI() : DescRSI())
{
    // The middle level is not among the settings, so it has to be set at each construction. It
    // lies halfway between the default levels: 50 between 30 and 70, 0.5 between 0.2 and 0.8.
    if (owner && owner->GetCalcType() == CalcTypeRSI_StochRSI)
        m_medium = 0.5;
}

bool GraphLabelRSI::AcceptsPasteOf(const QString& name) const
{
    // Widens the accepted source to both variants, whichever this label is. The comparison is
    // exact and case-sensitive, so "rsi" is refused.
    return name == QLatin1String("RSI") || name == QLatin1String("StochRSI");
}
