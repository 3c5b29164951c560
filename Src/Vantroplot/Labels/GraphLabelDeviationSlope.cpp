/*
 * Describes five chart-pane labels as data, so that the generic GraphLabelIndicator can run them.
 * For each label, a function-local static settings table gives its keys, value slots, defaults and
 * page rows, and a descriptor joins that table to a marker, legend pieces and a context menu. The
 * legend pieces and page rows refer to settings by key string, so the strings must agree across
 * table and descriptor. The price-change label goes further with a class of its own: its bar and
 * line colours and widths live in member arrays, which are bound to tree sub-items, updated by
 * name and shown on a page built by hand.
 */
#include "Labels/GraphLabelDeviationSlope.h"

#include "CQelpropertiesWnd.h"
#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelDeviationSlope_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

// Settings with these flags are built by period(), which also attaches RecalcOwner, because a new
// look-back changes the computed series and not just its look.
constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
// Lacks the periods flag. Rows that use it, pens and the DPO brush, also set no after hook, so the
// table itself asks for no recalculation when a colour or width changes.
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// A plain function, so that its address can serve as a makeDefault callback; the STDEV and DPO
// pens share it.
DovraData black1() { return LabelDefaults::Pen(PS_SOLID, 0x000000); }

// A period setting: edits kept within [lo, hi] (lo > hi: as typed), recalculating.
SGraphSetting period(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo, double hi,
                     const char* caption, const char* description)
{
    // The member argument is a function from a label object to its DovraData, which lets one
    // static table serve all labels of a kind. The limits 5 and 250 keep an edited STDEV period in
    // that range, while 1 and 0 (lower above upper) switch the limit off.
    return {.key = key, .kind = EGraphSettingKind::Int, .member = member, .makeDefault = def, .clampMin = lo,
            .clampMax = hi, .caption = caption, .description = description, .flags = kPeriod, .after = L::RecalcOwner};
}

// Sets neither limits nor an after hook, so those fields keep the defaults of SGraphSetting.
SGraphSetting pen(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), const char* caption,
                  const char* description)
{
    return {.key = key, .kind = EGraphSettingKind::Pen, .member = member, .makeDefault = def, .caption = caption,
            .description = description, .flags = kCosmetic};
}

// The Properties id is a parameter because each chart window routes its own command to its label's
// page; Copy and Paste use the same ids in all the menus.
std::vector<VantroMenuItem> copyPasteProperties(unsigned properties)
{
    return {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")};
}

// Takes head by value and appends to that copy, so the caller's list stays unchanged.
// Label-specific commands come first and the shared Copy, Paste and Properties block ends the
// menu; a separator between the two has to be the last item of head.
std::vector<VantroMenuItem> joined(std::vector<VantroMenuItem> head, const std::vector<VantroMenuItem>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The first list defines the settings, the second lays out the page: an entry with a null key is a
// heading, the others name a setting by key. The index in Value<n> picks the storage slot, so two
// settings with the same index would share one value. The table is built on the first call and the
// returned reference stays valid from then on.
const SGraphSettings& stdevTable()
{
    static const SGraphSettings t{
        {
            period("PeriodsStdDev", L::Value<0>, [] { return DovraData(20); }, 5, 250, "STDEV Periods",
                   "Volitility or Standard Deviation Oscillator lookback period, usually 20"),
            pen("PenStdDev", L::Value<1>, black1, "STDEV Pen",
                "Pen used to draw the standard deviation Volitility Oscillator"),
        },
        {
            {nullptr, "Calculations", "Volitility or Standard Deviation (STDEV) oscillator calculation parameters"},
            {"PeriodsStdDev"},
            {nullptr, "Cosmetics", "Volitility oscilator display cosmetics"},
            {"PenStdDev"},
        },
    };
    return t;
}

// Slot numbers and page order are independent: the brush has slot 1 and the pen slot 2, yet the
// page lists the pen first. Moving a page row therefore needs no change of slot.
const SGraphSettings& dpoTable()
{
    static const SGraphSettings t{
        {
            period("PeriodsDPO", L::Value<0>, [] { return DovraData(20); }, 5, 50, "DPO Periods",
                   "Detrended Price Oscillator (DPO) lookback periods, usually 20"),
            {.key = "BrushDPO", .kind = EGraphSettingKind::Brush, .member = L::Value<1>,
             .makeDefault = [] { return LabelDefaults::Brush(0x80FF80); }, .caption = "Fill Brush",
             .description = "Brush used to fill regions above and below the DPO neutral or zero axis",
             .flags = kCosmetic},
            pen("PenDPO", L::Value<2>, black1, "DPO Pen", "Pen used to draw the Detrended Price Oscillator (DPO)"),
        },
        {
            {nullptr, "Calculations", "Detrended Price Oscillator (DPO) calculation parameters"},
            {"PeriodsDPO"},
            {nullptr, "Cosmetics", "Detrended Price Oscillator (DPO) oscillator display cosmetic settings"},
            {"PenDPO"},
            {"BrushDPO"},
        },
    };
    return t;
}

// The period's limits are 1 and 0, so an edit is stored as typed. Code that reads the period has
// to apply its own minimum, since the stored number may be below the points the fit needs.
const SGraphSettings& slopeTable()
{
    static const SGraphSettings t{
        {
            period("PeriodSLOPE", L::Value<0>, [] { return DovraData(20); }, 1, 0, "SLOPE periods",
                   "Regression periods over which SLOPE oscillator is calculated (20) daily, weekly, monthly or "
                   "yearly"),
            pen("PenSLOPE", L::Value<1>, [] { return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x000000)); },
                "SLOPE Pen", "Pen used to draw the SLOPE series line"),
        },
        {
            {nullptr, "Calculations", "Linear regressed slope oscillator (SLOPE) oscillator calculation parameters"},
            {"PeriodSLOPE"},
            {nullptr, "Cosmetics", "Linear regressed slope oscillator (SLOPE) display cosmetics"},
            {"PenSLOPE"},
        },
    };
    return t;
}

// The kept brushes occupy slots 1 and 2, which is why the pens use 3 and 4. As with SLOPE, the
// limits 1 and 0 leave the period as typed, so readers must guard against values below 1.
const SGraphSettings& ehlerTable()
{
    // The two brushes are kept in the tree only: no row, no paste, no edit.
    constexpr unsigned kKept = GSF_Checked | GSF_NoEdit;
    static const SGraphSettings t{
        {
            period("PeriodsFisher", L::Value<0>, [] { return DovraData(10); }, 1, 0, "Periods Fisher",
                   "Periods used to calculate the Fisher Transform, usually 10"),
            {.key = "BrushLong", .kind = EGraphSettingKind::Brush, .member = L::Value<1>,
             .makeDefault = [] { return LabelDefaults::Brush(0x80FF80); }, .flags = kKept},
            {.key = "BrushShort", .kind = EGraphSettingKind::Brush, .member = L::Value<2>,
             .makeDefault = [] { return LabelDefaults::Brush(0x0000FF); }, .flags = kKept},
            pen("PenEhlerFT", L::Value<3>, [] { return LabelDefaults::Pen(PS_SOLID, 0x00C000); }, "Pen EhlerFT",
                "Pen used to draw the calculated EhlerFT"),
            pen("PenFAMA", L::Value<4>, [] { return LabelDefaults::Pen(PS_SOLID, 0x0000FF); }, "Pen signal",
                "Pen used to draw the calculated Ehler Fisher Transform (EhlerFT) signal line"),
        },
        {
            {nullptr, "Calculations", "EhlerFT chart calculation parameters"},
            {"PeriodsFisher"},
            {nullptr, "Cosmetics", "Ehlers Fisher Transform (EhlerFT) chart display cosmetics"},
            {"PenEhlerFT"},
            {"PenFAMA"},
        },
    };
    return t;
}

// The pens of the price-change bars and of the legend value, read by the series and the
// legend only: no row, and a paste takes nothing.
const SGraphSettings& pbarsTable()
{
    constexpr unsigned kStored = GSF_Checked;
    // The empty second list means that no page rows come from this table;
    // GraphLabelPBars::LatchWithQelpropsWnd adds its rows itself. PenPBars still matters, because
    // the legend pieces in Desc name it as their colour.
    static const SGraphSettings t{
        {
            {.key = "PenUp", .kind = EGraphSettingKind::Pen, .member = L::Value<0>,
             .makeDefault = [] { return LabelDefaults::Pen(PS_SOLID, 0x000000); }, .flags = kStored},
            {.key = "PenDown", .kind = EGraphSettingKind::Pen, .member = L::Value<1>,
             .makeDefault = [] { return LabelDefaults::Pen(PS_SOLID, 0x0000FF); }, .flags = kStored},
            {.key = "PenPBars", .kind = EGraphSettingKind::Pen, .member = L::Value<2>,
             .makeDefault = [] { return DovrauiRecord_ToData(MakeLOGPEN(0, 0, 0)); }, .flags = kStored},
            {.key = "PeriodsPBars", .kind = EGraphSettingKind::Int, .member = L::Value<3>,
             .makeDefault = [] { return DovraData(20); }, .flags = kStored},
        },
        {},
    };
    return t;
}

// The bar and line sub-items of the price-change label: key, default.
struct SubKey
{
    // Serves both as the item name in the tree and as the name UpdateGridProps matches, so a
    // changed key no longer finds values stored under the old one.
    const char* key;
    // Returns a new default on each call; the captureless lambdas below convert to this pointer
    // type.
    DovraData (*def)();
};
// The position is the contract: entry k belongs to m_bars[k], and the accessors read 0 as up
// colour, 1 as down colour and 2 as width. Colours are COLORREF values with red in the low byte,
// so 0x0000FF is red. They are unsigned and the width is signed, matching the c_uint and c_int
// reads.
const SubKey kBarKeys[] = {{"BarsColorUp", [] { return DovraData(0x000000u); }},
                           {"BarsColorDown", [] { return DovraData(0x0000FFu); }},
                           {"BarsWidth", [] { return DovraData(2); }}};
// Same order as the bar keys, with m_lines[k] as the target. Both arrays need exactly three
// entries, because the loops over them run to a fixed 3.
const SubKey kLineKeys[] = {{"LineColorUp", [] { return DovraData(0x000000u); }},
                            {"LineColorDown", [] { return DovraData(0x0000FFu); }},
                            {"LineWidth", [] { return DovraData(1); }}};

}   // namespace GraphLabelDeviationSlope_detail

// The legend is a list of pieces, and a name in braces is filled in from the setting of that key:
// with the default period the first piece reads "(20)" after the tag. The value is a separate
// piece so that it can take the colour of PenStdDev. Renaming a key means changing it here as well
// as in stdevTable.
const SIndicatorLabelDesc& GraphLabelDeviationSlope::DescSTDEV()
{
    using namespace GraphLabelDeviationSlope_detail;
    static const SIndicatorLabelDesc d{
        .name = "STDEV", .priority = 2000, .marker = "$LabelSTDEV", .settings = stdevTable,
        .legend = {{"STDEV{EA} ({PeriodsStdDev}) "}, {"{V} ", 0, 2, "PenStdDev"}},
        .menu = copyPasteProperties(ID_STDEVProperties), .refKind = "STDEV",
        .refTitle = "External (STDEV) web references",
        .refDescription = "Volitility or Standard Deviation (STDEV) Oscillator Chart, reference URL's",
        .caption = "STDEV Chart Label", .pageReturnsParent = true,
    };
    return d;
}

// Title and value form a single legend piece without a pen key, so the value is not coloured by
// PenDPO, unlike the STDEV legend.
const SIndicatorLabelDesc& GraphLabelDeviationSlope::DescDPO()
{
    using namespace GraphLabelDeviationSlope_detail;
    static const SIndicatorLabelDesc d{
        .name = "DPO", .priority = 2000, .marker = "$LabelDPO", .settings = dpoTable,
        .legend = {{"DPO{EA} ({PeriodsDPO}) {V}", 0, 3}}, .menu = copyPasteProperties(ID_DPOProperties),
        .expanding = false, .refKind = "DPO", .refTitle = "External DPO web references",
        .refDescription = "Detrended Price Oscillator (DPO) Chart, reference URL's", .caption = "DPO Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

// {Type} comes from the series' calculation type, not from a setting, so a linear fit over 20
// periods shows "(Linear,20)". The buy and sell commands use the same ids as in the EhlerFT menu
// under other captions, so a handler must go by the id and its series, not by the text.
const SIndicatorLabelDesc& GraphLabelDeviationSlope::DescSLOPE()
{
    using namespace GraphLabelDeviationSlope_detail;
    static const SIndicatorLabelDesc d{
        .name = "SLOPE", .priority = 2000, .marker = "$LabelSLOPE", .settings = slopeTable,
        .legend = {{"SLOPE{EA}({Type},{PeriodSLOPE}) {V}", 0, 3}},
        .menu = joined({Cmd(ID_SlopeLinear, "Linear"), Cmd(ID_SlopePolynomial, "Polynomial"), Separator(),
                        Cmd(ID_BuySignals, "Buy Crossovers"), Cmd(ID_SellSignals, "Sell Crossovers"), Separator(),
                        Cmd(ID_SignalLine, "Signal Line"), Separator()}, copyPasteProperties(ID_SLOPEProperties)),
        .expanding = false, .refKind = "SLOPE", .refTitle = "External SLOPE web references",
        .refDescription = "Linear regressed slope oscillator (SLOPE) Chart, reference URL's",
        .caption = "SLOPE Chart Label", .ownerRows = true, .pageReturnsParent = true,
    };
    return d;
}

// The first number of a value piece is its index: 0 is drawn in the colour of PenEhlerFT and 1 in
// that of PenFAMA. legendValues has to cover the highest index used, hence 2.
const SIndicatorLabelDesc& GraphLabelDeviationSlope::DescEhlerFT()
{
    using namespace GraphLabelDeviationSlope_detail;
    static const SIndicatorLabelDesc d{
        .name = "EhlerFT", .priority = 2000, .marker = "$LabelEhlerFT", .settings = ehlerTable,
        .legend = {{"EhlerFT{EA}({PeriodsFisher}) "}, {"{V},", 0, 2, "PenEhlerFT"}, {"{V} ", 1, 2, "PenFAMA"}},
        .legendValues = 2,
        .menu = joined({Cmd(ID_BuySignals, "Buy Signals"), Cmd(ID_SellSignals, "Sell Signals"), Separator()},
                       copyPasteProperties(ID_EhlerFTProperties)),
        .expanding = false, .refKind = "EhlerFT", .refTitle = "External EhlerFT web references",
        .refDescription = "Ehlers Fisher Transform (EhlerFT) chart external web reference URL's",
        .caption = "EhlerFT Chart Label", .ownerRows = true, .pageReturnsParent = true,
    };
    return d;
}

// --- PBars ------------------------------------------------------------------------------

const SIndicatorLabelDesc& GraphLabelPBars::Desc()
{
    using namespace GraphLabelDeviationSlope_detail;
    // Value 0 is the last change and value 1 the run count, both in the colour of PenPBars. The
    // headings that depend on the draw style are not here, since this descriptor is shared by all
    // PBars labels; LatchWithQelpropsWnd composes them.
    static const SIndicatorLabelDesc d{
        .name = "PBars", .priority = 2000, .marker = "$LabelPBars", .settings = pbarsTable,
        .legend = {{"PBars({Type}) "}, {"{V},", 0, 2, "PenPBars"}, {"{V}", 1, 0, "PenPBars"}}, .legendValues = 2,
        .menu = joined({Cmd(ID_PBarsPrice, "Price"), Cmd(ID_PBarsPercent, "Percent"), Separator()},
                       copyPasteProperties(ID_PBarsProperties)),
        .refKind = "PBars", .refTitle = "External (PBars) web references", .caption = "PBars Chart Label",
    };
    return d;
}

// Desc is static, so it can be called here before the base part of the object exists.
GraphLabelPBars::GraphLabelPBars(GraphDSeries* owner) : GraphLabelIndicator(owner, Desc())
{
    using namespace GraphLabelDeviationSlope_detail;
    // Fills the members before any tree item is bound, so the colour and width accessors already
    // return the defaults on a label that has not been through CreateGridProps.
    for (int k = 0; k < 3; ++k) {
        m_bars[k] = kBarKeys[k].def();
        m_lines[k] = kLineKeys[k].def();
    }
}

// The base creates the label's item first because the sub-items hang below it. If it yields no
// item, that empty field is returned and the members keep their present values.
DovraField GraphLabelPBars::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    using namespace GraphLabelDeviationSlope_detail;
    DovraField item = GraphLabelIndicator::CreateGridProps(owner, tree);
    if (!item)
        return item;
    // Both bar sub-items carry the bar keys; the members follow the second.
    for (const char* sub : {"DSeriesBars", "DSeriesOppBars"}) {
        const DovraField node = item.DeclareItem(QString::fromLatin1(sub), DovraData(0));
        // Both passes bind the same three members: for k = 2, "BarsWidth" of "DSeriesBars" and
        // then that of "DSeriesOppBars" go to m_bars[2]. The order of the two names therefore
        // decides which stored set the label starts with.
        for (int k = 0; k < 3; ++k)
            node.BindItem(QString::fromLatin1(kBarKeys[k].key), m_bars[k]);
    }
    const DovraField lines = item.DeclareItem(QStringLiteral("DSeriesLines"), DovraData(0));
    for (int k = 0; k < 3; ++k)
        lines.BindItem(QString::fromLatin1(kLineKeys[k].key), m_lines[k]);
    return item;
}

// Tries the six bar and line names before the base, so those edits are settled here and return 1.
// The names must stay distinct from the table's keys, or this override would take an edit meant
// for the base.
int GraphLabelPBars::UpdateGridProps(const DovraField& edited, unsigned how)
{
    using namespace GraphLabelDeviationSlope_detail;
    if (!edited)
        return 0;
    const QString name = edited.GetName();
    for (int k = 0; k < 3; ++k) {
        // Only the field's own name is compared, not its parent, so "BarsWidth" from either bar
        // sub-item ends up in m_bars[2].
        if (name.compare(QLatin1String(kBarKeys[k].key), Qt::CaseInsensitive) == 0) {
            m_bars[k] = edited.r_data();
            return 1;
        }
        if (name.compare(QLatin1String(kLineKeys[k].key), Qt::CaseInsensitive) == 0) {
            m_lines[k] = edited.r_data();
            return 1;
        }
    }
    // Reached by names outside both key arrays, such as "PenUp" or "PeriodsPBars", which belong to
    // the settings table.
    return GraphLabelIndicator::UpdateGridProps(edited, how);
}

CMFCPropertyGridProperty* GraphLabelPBars::LatchWithQelpropsWnd(CQelpropertiesWnd* pane,
                                                                CMFCPropertyGridProperty* parent)
{
    if (!pane)
        return parent;
    // Without an owner series this is false, so the page falls back to the opposing-bars wording
    // and sub-item.
    const bool price = GetOwnerSeries() && GetOwnerSeries()->GetDrawStyle() == 2;
    const QString kind = price ? QStringLiteral("Price Bars (PBars)") : QStringLiteral("Opposing Price Bars (PBars)");
    pane->SetComboTag(QStringLiteral("PBars Chart Label"));
    CMFCPropertyGridProperty* refs = pane->AddGroup_HEADING(parent, QStringLiteral("External (PBars) web references"),
                                                            kind + QStringLiteral(" Chart, reference URL's"));
    LatchWithQelpropsWnd_OHLCvRefURLs(pane, refs, QStringLiteral("PBars"));
    if (refs)
        refs->Expand(false);
    CMFCPropertyGridProperty* cosmetics =
        pane->AddGroup_HEADING(parent, QStringLiteral("Cosmetics"), kind + QStringLiteral(" display cosmetics"));
    // Uses the same flag as the headings, so that the title and the edited sub-item agree.
    const DovraField sub = m_labelItem.SelectItem(price ? QStringLiteral("DSeriesBars") : QStringLiteral("DSeriesOppBars"));
    // If the sub-item is missing, the colour and width rows are left out, but the heading above
    // and the common group below still appear.
    if (sub) {
        // The rows are tied to tree fields, not to the members; an edited field reaches m_bars
        // through UpdateGridProps, which relies on these same key names.
        pane->AddItem_COLOR(cosmetics, sub.SelectItem(QStringLiteral("BarsColorUp")), QStringLiteral("Traded Up"),
                            QStringLiteral("Specifies the color that will be used to annotate close greater than open "
                                           "data sets"));
        pane->AddItem_COLOR(cosmetics, sub.SelectItem(QStringLiteral("BarsColorDown")), QStringLiteral("Traded Down"),
                            QStringLiteral("Specifies the color that will be used to annotate close less than open "
                                           "data sets"));
        pane->AddItem(cosmetics, sub.SelectItem(QStringLiteral("BarsWidth")), QStringLiteral("Line Thickness"),
                      QStringLiteral("Specifies the line thickness in pixels (1-12)"));
    }
    LatchWithQelpropsWnd_Common(pane, parent);
    return parent;
}
