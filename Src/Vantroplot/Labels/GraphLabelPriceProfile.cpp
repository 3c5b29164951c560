/*
 * Builds the setting tables and descriptors that turn the generic indicator label into the two
 * price histogram labels. One builder, table(), makes the three tables from a set of words, and
 * desc() wraps a table with name, menu, legend and reference texts. The Desc functions keep the
 * results in function-local statics, so they are built on first use and shared by all labels of
 * that kind. The constructors do no more than pick a descriptor and hand it to
 * GraphLabelIndicator, which later reaches the settings through the stored table function.
 */
#include "Labels/GraphLabelPriceProfile.h"

#include "ObjectModel/VantroplotCodes.h"

namespace GraphLabelPriceProfile_detail {

using L = GraphLabelIndicator;
using namespace LabelMenu;

constexpr unsigned kPeriod = GSF_Checked | GSF_Copy | GSF_LabelPeriods;
constexpr unsigned kCosmetic = GSF_Checked | GSF_Copy;

// The words that differ between the two labels.
struct Words
{
    // The two keys are also spelled out elsewhere: in the legend template ("{PeriodsPBV}"), in the
    // pen argument of desc() and in Bins(). Renaming one here alone would leave those lookups
    // without their setting. The members are filled by position and share one type, so a swapped
    // pair of texts still compiles.
    const char* periodsKey;
    const char* penKey;
    const char* periodsTitle;
    const char* periodsDescription;
    const char* extentDescription;
    const char* calcDescription;
    const char* cosmeticsDescription;
    const char* buyDescription;
    const char* sellDescription;
};

const Words kPBV{"PeriodsPBV",
                 "PenPBV",
                 "PBV Periods",
                 "Number of horizontal volume bars or PBV intervals, usually 20",
                 "Percentage by which volume bars extend horizontally across the chart, usually 40pc",
                 "Price by Volume overlay calculation parameters",
                 "Price by Value (PBV) overlay display cosmetics",
                 "Brush used to paint buy volume bars",
                 "Brush used to paint sell volume bars"};
const Words kPBS{"PeriodsPBS",
                 "PenPBS",
                 "PBS Periods",
                 "Number of horizontal short bars or PBS intervals, usually 20",
                 "Percentage by which short bars extend horizontally across the chart, usually 40pc",
                 "Price by Shorts overlay calculation parameters",
                 "Price by Shorts (PBS) overlay display cosmetics",
                 "Brush used to paint short buy back bars",
                 "Brush used to paint short selling bars"};

// Keys in declaration order: "Extent", the band count, the two brushes, the pen.
SGraphSettings table(const Words& w, bool periodsRow)
{
    // The band count is declared whether or not the page shows it, so Bins() finds its setting for
    // the box variant too. Brush colours are in COLORREF order, blue-green-red: 0x00FF00 is green
    // and 0x0000FF is red, not blue.
    SGraphSettings t{
        {
            {.key = "Extent", .kind = EGraphSettingKind::Int, .member = L::Value<0>,
             .makeDefault = [] { return DovraData(40); }, .clampMin = 10, .clampMax = 100, .caption = "Extension",
             .description = w.extentDescription, .flags = kPeriod, .after = L::RecalcOwner},
            {.key = w.periodsKey, .kind = EGraphSettingKind::Int, .member = L::Value<1>,
             .makeDefault = [] { return DovraData(20); }, .clampMin = 5, .clampMax = 100, .caption = w.periodsTitle,
             .description = w.periodsDescription, .flags = kPeriod, .after = L::RecalcOwner},
            {.key = "BrushBuy", .kind = EGraphSettingKind::Brush, .member = L::Value<2>,
             .makeDefault = [] { return LabelDefaults::Brush(0x00FF00); }, .caption = "Buy Brush",
             .description = w.buyDescription, .flags = kCosmetic},
            {.key = "BrushSell", .kind = EGraphSettingKind::Brush, .member = L::Value<3>,
             .makeDefault = [] { return LabelDefaults::Brush(0x0000FF); }, .caption = "Sell Brush",
             .description = w.sellDescription, .flags = kCosmetic},
            {.key = w.penKey, .kind = EGraphSettingKind::Pen, .member = L::Value<4>,
             .makeDefault = [] { return LabelDefaults::Pen(PS_SOLID, 0); }, .flags = kCosmetic},
        },
        {{nullptr, "Calculations", w.calcDescription}},
    };
    // Must run before the insert below, so that the band count lands under "Calculations" and
    // ahead of "Extent". With the flag, the PBV page reads Calculations, PeriodsPBV, Extent,
    // Cosmetics, BrushBuy, BrushSell; without it, the second row drops out. The pen gets no row
    // either way.
    if (periodsRow)
        t.page.push_back({w.periodsKey});
    t.page.insert(t.page.end(), {{"Extent"}, {nullptr, "Cosmetics", w.cosmeticsDescription}, {"BrushBuy"},
                                 {"BrushSell"}});
    return t;
}

const SGraphSettings& pbvTable()
{
    static const SGraphSettings t = table(kPBV, true);
    return t;
}
const SGraphSettings& pbvBoxesTable()
{
    // A table of its own is needed because the page is fixed once built; the keys and defaults
    // equal those of pbvTable().
    static const SGraphSettings t = table(kPBV, false);
    return t;
}
const SGraphSettings& pbsTable()
{
    static const SGraphSettings t = table(kPBS, true);
    return t;
}

SIndicatorLabelDesc desc(const char* name, int priority, const char* marker, const SGraphSettings& (*settings)(),
                         const char* legend, const char* penKey, unsigned command, const char* refTitle,
                         const char* refDescription, const char* caption)
{
    // The fields are filled by position. The legend is a single piece whose value index is -1, as
    // these labels have no legend values (the 0 after it); its text comes from the template alone,
    // so 20 bands give "PBV (20)". The name serves three times: as label name, as menu text of the
    // overlay command and as reference kind.
    SIndicatorLabelDesc d{
        name,
        priority,
        marker,
        settings,
        {{legend, -1, 2, penKey}},
        0,
        {Cmd(command, name), Separator(), Cmd(ID_ObjectCopy, "Copy"), Cmd(ID_ObjectPaste, "Paste"), Separator(),
         Cmd(ID_LabelProperties, "Properties...")},
        false,
        name,
        refTitle,
        refDescription,
        caption,
    };
    d.pageReturnsParent = true;
    return d;
}

}   // namespace GraphLabelPriceProfile_detail

namespace PP = GraphLabelPriceProfile_detail;

const SIndicatorLabelDesc& GraphLabelPBV::Desc()
{
    static const SIndicatorLabelDesc d =
        PP::desc("PBV", 20190, "$LabelPBV", PP::pbvTable, "PBV ({PeriodsPBV})", "PenPBV", ID_PricebyVolume,
                "External (PBV) web references", "Price By Volume (PBV) Overlay, external web reference URL's",
                "Price By Volume (PBV) Overlay Label");
    return d;
}

const SIndicatorLabelDesc& GraphLabelPBV::DescBoxes()
{
    // Starts from a copy of Desc(), so name, priority, marker and menu stay the same for both
    // variants. Table and legend have to change together: the page without a band count goes with
    // an entry that shows none.
    static const SIndicatorLabelDesc d = [] {
        SIndicatorLabelDesc c = Desc();
        c.settings = PP::pbvBoxesTable;
        c.legend = {{"PBV ", -1, 2, "PenPBV"}};
        return c;
    }();
    return d;
}

// A nonzero flag of whatever value selects the band count page and is stored as 1, so
// PeriodsFlag() returns only 0 or 1. The base is constructed first, which is why the descriptor is
// chosen from the argument and not from the member.
GraphLabelPBV::GraphLabelPBV(GraphDSeries* owner, int periodsFlag)
    : GraphLabelIndicator(owner, periodsFlag ? Desc() : DescBoxes()), m_periodsFlag(periodsFlag ? 1 : 0)
{
}

const SIndicatorLabelDesc& GraphLabelPBS::Desc()
{
    static const SIndicatorLabelDesc d =
        PP::desc("PBS", 20191, "$LabelPBS", PP::pbsTable, "PBS ({PeriodsPBS})", "PenPBS", ID_PricebyShorts,
                "External (PBS) web references", "Price By Shorts (PBS) Overlay, external web reference URL's",
                "Price By Shorts (PBS) Overlay Label");
    return d;
}

GraphLabelPBS::GraphLabelPBS(GraphDSeries* owner, int) : GraphLabelIndicator(owner, Desc()) {}
