/*
 * Describes the trend, volatility and range oscillator labels as data: a settings table, a legend,
 * a menu and page texts for each, which the generic indicator label interprets. Tables and
 * descriptors are function-local statics, built on first use and then shared by the labels that
 * refer to them. A table ties a key to a numbered value slot of the label, and the legend pieces
 * refer to the same keys, so key, slot and legend must change together. Williams adds a check for
 * an older stored layout before binding, and the stochastic chooses among three descriptors by its
 * owner's calculation type whenever it builds its page or draws.
 */
#include "Labels/GraphLabelTrendRange.h"
#include "Labels/SeriesCalcTypes.h"

#include "ObjectModel/GraphDSeries.h"

namespace GraphLabelTrendRange_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

// The period flag makes a paste take the setting only when the paste carries periods; kCosmetic
// lacks it, so pens and brushes are taken by every accepted paste.
constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// Colours are COLORREF values with blue in the high byte and red in the low one, so 0x0000FF is
// red and 0x00C000 is green.
DovraData pen(int width, COLORREF colour)
{
    return DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, width, colour));
}
DovraData black1() { return pen(1, 0x000000); }
DovraData green1() { return pen(1, 0x00C000); }
DovraData red1() { return pen(1, 0x0000FF); }
DovraData black0() { return pen(0, 0x000000); }
DovraData olive() { return LabelDefaults::Brush(0x008080); }

// A period setting whose edit is kept within [lo, hi] and recalculates the owner.
SGraphSetting period(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), double lo, double hi,
                     const char* caption, const char* description)
{
    // Both limits are passed as doubles but apply to an Int setting: with 5 and 50 an entry of 3
    // ends as 5 and one of 60 as 50. The after hook makes the owner series recalculate, which a
    // change of period needs and a change of pen does not.
    return {.key = key, .kind = EGraphSettingKind::Int, .member = member, .makeDefault = def, .clampMin = lo,
            .clampMax = hi, .caption = caption, .description = description, .flags = kPeriod, .after = L::RecalcOwner};
}

// The caption and description may stay null when the page's row list supplies them instead. No
// after hook is given, so editing a pen doesn't request a recalculation through this table.
SGraphSetting penSetting(const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(),
                         const char* caption = nullptr, const char* description = nullptr)
{
    return {.key = key, .kind = EGraphSettingKind::Pen, .member = member, .makeDefault = def, .caption = caption,
            .description = description, .flags = kCosmetic};
}

// The first list defines what is stored, the second what the property page shows. A row without a
// key opens a heading, and the rows after it name settings by key, so renaming a key means
// changing both lists and the legend of the descriptor.
const SGraphSettings& adxTable()
{
    static const SGraphSettings t{
        {
            period("PeriodsADX", L::Value<0>, [] { return DovraData(14); }, 5, 50, "Periods ADX",
                   "Look back periods used to calculate ADX, usually 14"),
            penSetting("PenADX", L::Value<1>, black1, "Pen ADX", "Pen used to draw the calculated ADX series"),
            penSetting("PenDIplus", L::Value<2>, green1, "Pen +DI", "Pen used to draw the positive directional index"),
            penSetting("PenDIminus", L::Value<3>, red1, "Pen -DI", "Pen used to draw the negative directional index"),
        },
        {
            {nullptr, "Calculations", "Average Directional Index (ADX) calculation parameters"},
            {"PeriodsADX"},
            {nullptr, "Cosmetics", "Average Directional Index (ADX) display cosmetics"},
            {"PenADX"},
            {"PenDIplus"},
            {"PenDIminus"},
        },
    };
    return t;
}

// Slot numbers start again at 0 in this table. That works because a label uses one indicator's
// table, so slots need to be distinct only within a table.
const SGraphSettings& atrTable()
{
    static const SGraphSettings t{
        {
            period("PeriodsATR", L::Value<0>, [] { return DovraData(14); }, 5, 50, "ATR Periods",
                   "Average True Range (ATR) look back periods, usually 14"),
            penSetting("PenATR", L::Value<1>, black1, "ATR Pen",
                       "Specifies the pen used to draw the calculated Average True Range (ATR)"),
        },
        {
            {nullptr, "Calculations", "ATR indicator calculation parameters"},
            {"PeriodsATR"},
            {nullptr, "Cosmetics", "ATR indicator display cosmetics"},
            {"PenATR"},
        },
    };
    return t;
}

// The plus and minus lines take slots 1 and 2 here, while their legend values are numbered 0 and
// 1: slots count settings, legend indices count drawn values.
const SGraphSettings& vortexTable()
{
    static const SGraphSettings t{
        {
            period("PeriodsVORTEX", L::Value<0>, [] { return DovraData(14); }, 5, 50, "Periods VORTEX",
                   "Look back periods used to calculate VORTEX Indicator"),
            penSetting("PenVIplus", L::Value<1>, green1, "Pen +VI",
                       "Specifies the pen used to draw the positive VORTEX Indicator"),
            penSetting("PenVIminus", L::Value<2>, red1, "Pen - VI",
                       "Specifies the pen used to draw the negative VORTEX Indicator"),
        },
        {
            {nullptr, "Calculations", "VORTEX Indicator calculation parameters"},
            {"PeriodsVORTEX"},
            {nullptr, "Cosmetics", "VORTEX Indicator display cosmetics"},
            {"PenVIplus"},
            {"PenVIminus"},
        },
    };
    return t;
}

// The level keys of the band labels, in declaration order after the line pen.
// `levelFlags`: what a paste needs to take the levels.
std::vector<SGraphSetting> bandItems(std::vector<SGraphSetting> head, DovraData (*overbought)(),
                                     DovraData (*oversold)(), unsigned levelFlags)
{
    // The tail occupies slots 2 to 8, so the head may use only slots 0 and 1, for the period and
    // the line pen. A third setting in the head would share a slot with the medium pen unless the
    // tail is renumbered.
    std::vector<SGraphSetting> items = std::move(head);
    // The two levels have neither an after hook nor a clamp range set here, unlike the period
    // settings: editing one requests no recalculation through the table. Their pens and brushes
    // are plain cosmetics whatever levelFlags says.
    const std::vector<SGraphSetting> tail = {
        penSetting("PenMedium", L::Value<2>, black0, "Medium Pen"),
        penSetting("PenOBought", L::Value<3>, black0, "Overbought Pen"),
        {.key = "OBought", .kind = EGraphSettingKind::Double, .member = L::Value<4>, .makeDefault = overbought,
         .caption = "Overbought value", .flags = levelFlags},
        {.key = "BrushOBought", .kind = EGraphSettingKind::Brush, .member = L::Value<5>, .makeDefault = olive,
         .caption = "Overbought Brush", .flags = kCosmetic},
        penSetting("PenOSold", L::Value<6>, black0, "Oversold Pen"),
        {.key = "OSold", .kind = EGraphSettingKind::Double, .member = L::Value<7>, .makeDefault = oversold,
         .caption = "Oversold value", .flags = levelFlags},
        {.key = "BrushOSold", .kind = EGraphSettingKind::Brush, .member = L::Value<8>, .makeDefault = olive,
         .caption = "Oversold Brush", .flags = kCosmetic},
    };
    items.insert(items.end(), tail.begin(), tail.end());
    return items;
}

const SGraphSettings& cciTable()
{
    // The levels are passed kCosmetic, so a paste without periods still brings 100 and -100 style
    // levels along. The rows below give a null caption where the setting already has one, and add
    // only the description.
    static const SGraphSettings t{
        bandItems({period("PeriodsCCI", L::Value<0>, [] { return DovraData(20); }, 5, 40, "Lookback Periods",
                          "Commodity Channel Index (CCI) lookback periods, usually 20"),
                   penSetting("PenCCI", L::Value<1>, black1, "CCI Pen",
                              "Pen used to draw the calculated Commodity Channel Index series line")},
                  [] { return DovraData(100.0); }, [] { return DovraData(-100.0); }, kCosmetic),
        {
            {nullptr, "Calculations", "Commodity Channel Index (CCI) calculation parameters"},
            {"PeriodsCCI"},
            {nullptr, "Cosmetics", "Commodity Channel Index (CCI) display cosmetics"},
            {"PenCCI"},
            {"PenMedium", nullptr, "Pen used to draw the medium Commodity Channel Index bar"},
            {nullptr, "Over Bought Analysis", "Commodity Channel Index (CCI) overbought analysis settings"},
            {"OBought", nullptr, "Arbitary over bought value, usual values (100)"},
            {"PenOBought", nullptr, "Pen used to annotate the overbought bar"},
            {"BrushOBought", nullptr, "Brush used to fill over bought regions above the overbought bar"},
            {nullptr, "Over Sold Analysis", "Commodity Channel Index (CCI) oversold analysis settings"},
            {"OSold", nullptr, "Arbitary over sold value, usual values (-100)"},
            {"PenOSold", nullptr, "Pen used to annotate the oversold bar"},
            {"BrushOSold", nullptr, "Brush used to fill over sold regions above the oversold bar"},
        },
    };
    return t;
}

const SGraphSettings& wmrTable()
{
    // Here the levels are passed kPeriod, so they travel with the lookback period: a paste without
    // periods changes the pens and brushes but leaves the target's own levels, by default -20 and
    // -80, as they are.
    static const SGraphSettings t{
        bandItems({period("PeriodsWmR", L::Value<0>, [] { return DovraData(14); }, 5, 40, "Williams Periods",
                          "Williams Momentum (WmR) indicator lookback periods, usually 14"),
                   penSetting("PenWmR", L::Value<1>, black1, "WmR Pen",
                              "Pen used to draw the calculated Williams series line")},
                  [] { return DovraData(-20.0); }, [] { return DovraData(-80.0); }, kPeriod),
        {
            {nullptr, "Calculations", "Williams momentum (WmR) indicator calculation parameters"},
            {"PeriodsWmR"},
            {nullptr, "Cosmetics", "Williams momentum (WmR) indicator display cosmetics"},
            {"PenWmR"},
            {"PenMedium", nullptr, "Pen used to draw the Medium Williams bar"},
            {nullptr, "Over Bought Analysis", "Williams momentum (WmR) indicator overbought analysis settings"},
            {"OBought", nullptr, "Arbitary over bought value, usual values (70,80,90)"},
            {"PenOBought", nullptr, "Pen used to annotate the overbought bar"},
            {"BrushOBought", nullptr, "Brush used to fill over bought regions above the over bought bar"},
            {nullptr, "Over Sold Analysis", "Williams momentum (WmR) indicator oversold analysis settings"},
            {"OSold", nullptr, "Arbitary over sold value, usual values (10,20,30)"},
            {"PenOSold", nullptr, "Pen used to annotate the oversold bar"},
            {"BrushOSold", nullptr, "Brush used to fill over sold regions above the oversold bar"},
        },
    };
    return t;
}

// The stochastic's keys (one layout for the three forms); periods without edit bounds.
std::vector<SGraphSetting> stoItems()
{
    // Differs from period() in setting no clamp limits, so the table doesn't bound these three
    // values; the recalculation hook is the same.
    auto periodOf = [](const char* key, DovraData& (*member)(GraphObject&), DovraData (*def)(), const char* caption,
                       const char* description) {
        return SGraphSetting{.key = key, .kind = EGraphSettingKind::Int, .member = member, .makeDefault = def,
                             .caption = caption, .description = description, .flags = kPeriod, .after = L::RecalcOwner};
    };
    // The three forms share this one list, so a key keeps its slot when the label switches form.
    // That is what lets the descriptor change on a bound label without binding its settings again;
    // giving a form its own layout would break it.
    return {
        periodOf("PeriodsK", L::Value<0>, [] { return DovraData(14); }, "Periods K",
                 "Look back periods used to calculate K"),
        periodOf("PeriodsD", L::Value<1>, [] { return DovraData(3); }, "Periods D",
                 "Smoothing periods used to calculate D"),
        periodOf("PeriodsX", L::Value<2>, [] { return DovraData(3); }, nullptr, nullptr),
        {.key = "BrushFill", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
         .makeDefault = [] { return LabelDefaults::Brush(0x80FF80); }, .flags = kCosmetic},
        penSetting("PenK", L::Value<4>, [] { return pen(2, 0x00C000); }, nullptr, "Pen used to draw the oscillator K"),
        penSetting("PenD", L::Value<5>, [] { return pen(2, 0x0000FF); }, nullptr,
                   "Pen used to draw the oscillator moving average D"),
    };
}

// Holds just the texts in which the forms differ. The pen captions live here because the pen
// settings in stoItems carry none.
struct STOForm
{
    const char* title;
    const char* description;
    const char* cosmetics;
    const char* kCaption;
    const char* dCaption;
};

// Returns a fresh table by value; the callers keep it in a static. PeriodsX and BrushFill are
// stored and pasted like the other settings but have no row in this list.
SGraphSettings stoTable(const STOForm& f)
{
    return SGraphSettings{
        stoItems(),
        {
            {nullptr, f.title, f.description},
            {"PeriodsK"},
            {"PeriodsD"},
            {nullptr, "Cosmetics", f.cosmetics},
            {"PenK", f.kCaption},
            {"PenD", f.dCaption},
        },
    };
}

// The static gives the table a lasting address, so the reference stays valid for the descriptor
// that reaches it through this function.
const SGraphSettings& stoFastTable()
{
    static const SGraphSettings t = stoTable({"STO Fast - Stochasic Oscillator",
                                              "Fast Stochastic Oscillator calculation and cosmetic settings",
                                              "Fast Stochastic Oscillator display cosmetics", "Oscillator K",
                                              "Moving Average D"});
    return t;
}
const SGraphSettings& stoFullTable()
{
    static const SGraphSettings t = stoTable({"STO Full - Stochasic Oscillator",
                                              "Full Stochastic Oscillator calculation and cosmetic settings",
                                              "Full Stochastic Oscillator display cosmetics", "Pen Oscillator K",
                                              "Pen Moving Average D"});
    return t;
}
const SGraphSettings& stoSlowTable()
{
    static const SGraphSettings t = stoTable({"STO Slow - Stochasic Oscillator",
                                              "Slow Stochastic Oscillator calculation and cosmetic settings",
                                              "Slow Stochastic Oscillator display cosmetics", "Pen Oscillator K",
                                              "Pen Moving Average D"});
    return t;
}

// The signal line entry comes first with its own separator, so the list has six items with it and
// four without: Copy, Paste, a separator and Properties.
std::vector<VantroMenuItem> menu(unsigned properties, bool signalLine)
{
    std::vector<VantroMenuItem> items;
    if (signalLine)
        items = {Cmd(ID_SignalLine, "Signal Line"), Separator()};
    for (const VantroMenuItem& m :
         {Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(), Cmd(properties, "Properties...")})
        items.push_back(m);
    return items;
}

// The fields are given by position, so their order must match SIndicatorLabelDesc. The forms share
// one name and one marker: the stored item and the marked rows therefore stay recognisable after
// the owner changes form.
SIndicatorLabelDesc stoDesc(const SGraphSettings& (*table)(), std::vector<SLabelLegendPiece> legend)
{
    return SIndicatorLabelDesc{"STO", 2000, "$LabelSTO", table, std::move(legend), 2, menu(ID_STOProperties, false),
                               true};
}

}   // namespace GraphLabelTrendRange_detail

const SIndicatorLabelDesc& GraphLabelTrendRange::DescADX()
{
    using namespace GraphLabelTrendRange_detail;
    // Pieces are drawn in order. The first has only text and the period; the next three take
    // legend values 0, 1 and 2 and name the pen setting of the matching line. A name in braces,
    // such as PeriodsADX, must be a key of adxTable, and legendValues must cover the highest index
    // used, here 2.
    static const SIndicatorLabelDesc d{
        .name = "ADX", .priority = 2000, .marker = "$LabelADX", .settings = adxTable,
        .legend = {{"ADX{EA} ({PeriodsADX}) "}, {" {V}, ", 0, 2, "PenADX"}, {"+DI {V}, ", 1, 2, "PenDIplus"},
                   {"-DI {V} ", 2, 2, "PenDIminus"}},
        .legendValues = 3, .menu = menu(ID_ADXProperties, false), .expanding = false, .refKind = "ADX",
        .refTitle = "External ADX web references",
        .refDescription = "Average Directional Index (ADX) Chart, reference URL's", .caption = "ADX Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelTrendRange::DescATR()
{
    using namespace GraphLabelTrendRange_detail;
    // The whole entry is a single piece that names no pen setting, so text and value aren't split
    // as in the ADX legend. It reads legend value 0 alone, and legendValues is left at its
    // default.
    static const SIndicatorLabelDesc d{
        .name = "ATR", .priority = 2000, .marker = "$LabelATR", .settings = atrTable,
        .legend = {{"ATR{EA} ({PeriodsATR}) {V}", 0, 3}}, .menu = menu(ID_ATRProperties, true), .expanding = false,
        .refKind = "ATR", .refTitle = "External ATR web references",
        .refDescription = "Average True Range (ATR) Chart, reference URL's", .caption = "ATR Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelTrendRange::DescVORTEX()
{
    using namespace GraphLabelTrendRange_detail;
    // Two values are declared for the two lines, and the pieces read indices 0 and 1. The heading
    // piece has the period but no {EA} placeholder, unlike the other legends here.
    static const SIndicatorLabelDesc d{
        .name = "VORTEX", .priority = 2000, .marker = "$LabelVORTEX", .settings = vortexTable,
        .legend = {{"VORTEX ({PeriodsVORTEX}) "}, {"+VI {V}, ", 0, 2, "PenVIplus"}, {"-VI {V}", 1, 2, "PenVIminus"}},
        .legendValues = 2, .menu = menu(ID_VORTEXProperties, false), .expanding = false, .refKind = "VORTEX",
        .refTitle = "External (VORTEX) web references",
        .refDescription = "VORTEX Indicator (VORTEX) Chart, reference URL's", .caption = "VORTEX Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

const SIndicatorLabelDesc& GraphLabelTrendRange::DescCCI()
{
    using namespace GraphLabelTrendRange_detail;
    // Only the line itself has a legend value; the medium, overbought and oversold levels don't
    // appear in the entry.
    static const SIndicatorLabelDesc d{
        .name = "CCI", .priority = 2000, .marker = "$LabelCCI", .settings = cciTable,
        .legend = {{"CCI{EA} ({PeriodsCCI})"}, {" {V} ", 0, 2, "PenCCI"}}, .menu = menu(ID_CCIProperties, true),
        .expanding = false, .refKind = "CCI", .refTitle = "External CCI web references",
        .refDescription = "Commodity Channel Index (CCI) Chart, reference URL's", .caption = "CCI Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

// --- Williams %R ------------------------------------------------------------------------

const SIndicatorLabelDesc& GraphLabelWmR::Desc()
{
    using namespace GraphLabelTrendRange_detail;
    // The tag "WmR" names the label's stored item, while the legend writes "Wm %R": changing the
    // legend text is harmless to stored settings, changing the name is not.
    static const SIndicatorLabelDesc d{
        .name = "WmR", .priority = 2000, .marker = "$LabelWmR", .settings = wmrTable,
        .legend = {{"Wm %R{EA} ({PeriodsWmR})"}, {" {V},", 0, 2, "PenWmR"}}, .menu = menu(ID_WmRProperties, true),
        .expanding = false, .refKind = "Williams", .refTitle = "External (WmR) web references",
        .refDescription = "Williams %R Momentum (WmR) Chart, reference URL's", .caption = "Williams %R Chart Label",
        .pageReturnsParent = true,
    };
    return d;
}

// Desc() is static, so it can be called before the base exists.
GraphLabelWmR::GraphLabelWmR(GraphDSeries* owner) : GraphLabelIndicator(owner, Desc()) {}

DovraField GraphLabelWmR::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    // Keys of the older layout: the label starts again from its defaults.
    const DovraField stored = tree ? tree.SelectItem(m_name) : DovraField();
    // Either old key is enough to empty the item. This has to happen before the base call below,
    // which would otherwise bind the values still stored there.
    if (stored && (stored.Exists(QStringLiteral("PeriodsWilliams")) || stored.Exists(QStringLiteral("PenRSI"))))
        stored.Truncate();
    return GraphLabelIndicator::CreateGridProps(owner, tree);
}

// --- Stochastic ---------------------------------------------------------------------------

const SIndicatorLabelDesc* GraphLabelSTO::DescOf(int calcType)
{
    using namespace GraphLabelTrendRange_detail;
    // The first call builds all three descriptors, whichever type is asked for. Being static, they
    // outlive the labels that point to them, and callers must not free the result.
    static const SIndicatorLabelDesc fast = stoDesc(
        stoFastTable,
        {{"Fast STO{EA} %K({PeriodsK}) %D({PeriodsD}) "}, {"{V}, ", 0, 1, "PenK"}, {"{V} ", 1, 1, "PenD"}});
    static const SIndicatorLabelDesc full = stoDesc(
        stoFullTable,
        {{"Full STO{EA} %K({PeriodsK}) %D({PeriodsD}) "}, {"{V}, ", 0, 1, "PenK"}, {"{V} ", 1, 1, "PenD"}});
    // The slow form shows PeriodsD inside %K and PeriodsX as the %D period: with the defaults 14,
    // 3 and 3 the text reads %K(14,3) %D(3), where the other two forms show %K(14) %D(3).
    static const SIndicatorLabelDesc slow = stoDesc(
        stoSlowTable,
        {{"Slow STO{EA} %K({PeriodsK},{PeriodsD}) %D({PeriodsX})"}, {" {V},", 0, 1, "PenK"}, {" {V}", 1, 1, "PenD"}});
    switch (calcType) {
    case CalcStyleSTO_Fast: return &fast;
    case CalcStyleSTO_Full: return &full;
    case CalcStyleSTO_Slow: return &slow;
    default: return nullptr;
    }
}

// The base needs a descriptor at once, so the full form serves as the start; its lookup can't
// yield null. followOwner then replaces it if the owner has another known form.
GraphLabelSTO::GraphLabelSTO(GraphDSeries* owner) : GraphLabelIndicator(owner, *DescOf(CalcStyleSTO_Full))
{
    followOwner();
}

bool GraphLabelSTO::followOwner()
{
    GraphDSeries* owner = GetOwnerSeries();
    // A label without an owner series counts as the full form.
    const SIndicatorLabelDesc* d = DescOf(owner ? owner->GetCalcType() : CalcStyleSTO_Full);
    // For a type without a form the previous descriptor stays in place, so the label never lacks
    // one. Callers must go by the return value, not by the descriptor, to decide whether to show
    // something.
    if (d)
        SetDesc(*d);
    return d != nullptr;
}

DovraField GraphLabelSTO::CreateGridProps(GraphObject* owner, DovraField& tree)
{
    const DovraField stored = tree ? tree.SelectItem(m_name) : DovraField();
    // Must be read before the base call: binding declares the missing keys with their defaults,
    // after which PeriodsX would be found in every tree.
    const bool hadX = stored && stored.Exists(QStringLiteral("PeriodsX"));
    DovraField item = GraphLabelIndicator::CreateGridProps(owner, tree);
    // A tree without the third period takes the %D period bound just before it.
    if (!hadX && item)
        *Setting("PeriodsX") = Setting("PeriodsD")->c_int();
    return item;
}

CMFCPropertyGridProperty* GraphLabelSTO::LatchWithQelpropsWnd(CQelpropertiesWnd* pane, CMFCPropertyGridProperty* parent)
{
    // The form is looked up again here because the owner's type may have changed since the label
    // was created or last drawn.
    if (followOwner())
        return GraphLabelIndicator::LatchWithQelpropsWnd(pane, parent);
    // Without a form only the shared label rows are added, and the null result tells the caller
    // that there is no page of its own, where the table page would return the parent.
    LatchWithQelpropsWnd_Common(pane, parent);
    return nullptr;
}

std::vector<GraphLabelIndicator::Piece> GraphLabelSTO::FormPieces()
{
    // followOwner has to run first, since LegendPieces works from the current descriptor. An empty
    // list stands for a type without a form, so the pieces of the previous form don't leak out.
    return followOwner() ? LegendPieces() : std::vector<Piece>{};
}

void GraphLabelSTO::DoDraw(QPainter& g)
{
    // Checked on each draw, so a change of the owner's type shows at the next repaint; for a type
    // without a form nothing is drawn.
    if (followOwner())
        GraphLabelIndicator::DoDraw(g);
}
