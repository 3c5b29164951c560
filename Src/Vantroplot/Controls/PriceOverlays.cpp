/*
 * Turns each overlay command into work on one table row: the row's kind selects the toggle, its
 * factory builds the series on first use, and later toggles only show or hide what exists. A row's
 * index is shared by the table, the factory registry and the per-chart switches and managers, so
 * it identifies a kind everywhere. CreateGridProps binds the switches to the chart node and has to
 * run before the restore, which clears each stored switch and posts its command so that the
 * ordinary toggle builds the overlay and sets the switch again. Menus, Drop Overlay and script
 * requests end in the same toggle commands.
 */
#include "Controls/PriceOverlays.h"

#include "DSeries/GraphDSeriesxMAnnn.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include "DovrauiCommands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <map>
#include <utility>

namespace {

using OK = PriceOverlayKind;

// Rows in re-creation order. Declaration ranks follow the chart node's historic layout.
const std::vector<PriceOverlayRow>& OverlayRows()
{
    // A function-local static, so a library that registers factories from its own static
    // initialiser finds the table built whatever the load order. The ranks run from 0 to 20
    // without repeats. Bits within one row must be distinct single bits, since they are combined
    // into one switch: the three pivots use 2, 4 and 8, so all of them on is stored as 14.
    static const std::vector<PriceOverlayRow> rows = {
        // First, so that its shading lies over the price bars and under every overlay.
        {.switchKey = "CTA", .kind = OK::Result, .seriesTag = "CTA", .yAxis = "Price", .lockTest = false,
         .declareRank = 0, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_EAResultSeries, 0, nullptr, nullptr, "CTA", nullptr}}},
        {.switchKey = "BollingerBands", .kind = OK::Flag, .seriesTag = "BB", .yAxis = "Price", .lockTest = true,
         .declareRank = 9, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_BollingerBands, 0, "Bollinger Bands (BB)", "BB", "BB", nullptr}}},
        {.switchKey = "ChandelierExit", .kind = OK::Bits, .seriesTag = "Chandelier", .yAxis = "Price",
         .lockTest = false, .declareRank = 10, .managerType = 0, .manageListCommand = 0, .bitsRebuild = true,
         .variants = {{ID_ChandelierLong, 1, "Long", "Chandelier-Long", "Chandelier-LONG", nullptr},
          {ID_ChandelierShort, 2, "Short", "Chandelier-Short", "Chandelier-SHORT", nullptr}}},
        {.switchKey = "IchimokuCloud", .kind = OK::Flag, .seriesTag = "Ichimoku", .yAxis = "Price", .lockTest = true,
         .declareRank = 11, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_IchimokuCloud, 0, "Ichimoku Cloud", "Ichimoku", "Ichimoku", nullptr}}},
        {.switchKey = "Kaufman", .kind = OK::Flag, .seriesTag = "Kaufman", .yAxis = "Price", .lockTest = true,
         .declareRank = 1, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_OverlayKAMA, 0, "Kaufmans (KAMA)", "KAMA", "Kaufman", nullptr}}},
        {.switchKey = "EhlersMAMA", .kind = OK::Flag, .seriesTag = "EhlersMAMA", .yAxis = "Price", .lockTest = true,
         .declareRank = 2, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_OverlayMAMA, 0, "Ehlers (MAMA)", "MAMA", "MAMA", nullptr}}},
        {.switchKey = "Keltner", .kind = OK::Flag, .seriesTag = "Keltner", .yAxis = "Price", .lockTest = true,
         .declareRank = 3, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_KeltnerChannels, 0, "Keltner Channels", "Keltner", "Keltner", nullptr}}},
        {.switchKey = "ParabolicSAR", .kind = OK::Flag, .seriesTag = "SAR", .yAxis = "Price", .lockTest = true,
         .declareRank = 8, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_ParabolicSAR, 0, "Parabolic Set and Retrace (SAR)", "SAR", "SAR", nullptr}}},
        {.switchKey = "PIVOTS", .kind = OK::Bits, .seriesTag = "PIVOTS", .yAxis = "Price", .lockTest = false,
         .declareRank = 4, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_PivotStandard, 2, "Standard", "PIVOT-Standard", "PIVOT-STANDARD", nullptr},
          {ID_PivotFibonacci, 4, "Fibonacci", "PIVOT-Fibo", "PIVOT-FIBO", nullptr},
          {ID_PivotDemark, 8, "Demark", "PIVOT-Demark", "PIVOT-DEMARK", nullptr}}},
        {.switchKey = "PricebyVolume", .kind = OK::Flag, .seriesTag = "PBV", .yAxis = "Price", .lockTest = true,
         .declareRank = 5, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_PricebyVolume, 0, "Price by Volume (PBV)", "PBV", "PBV", nullptr}}},
        {.switchKey = "PricebyShorts", .kind = OK::Flag, .seriesTag = "PBS", .yAxis = "Price", .lockTest = true,
         .declareRank = 6, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_PricebyShorts, 0, "Price by Shorts (PBS)", "PBS", "PBS", nullptr}}},
        {.switchKey = "PriceChannels", .kind = OK::Flag, .seriesTag = "Donchian", .yAxis = "Price", .lockTest = true,
         .declareRank = 7, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_PriceChannels, 0, "Price Channels (Donchian)", "Donchian", "Donchian", nullptr}}},
        {.switchKey = "Rainbow", .kind = OK::Flag, .seriesTag = "Rainbow", .yAxis = "Price", .lockTest = true,
         .declareRank = 12, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_Rainbow, 0, "Rainbow", "Rainbow", "Rainbow", nullptr}}},
        {.switchKey = "DSeriesMgrSMA", .kind = OK::Manager, .seriesTag = nullptr, .yAxis = "Price", .lockTest = false,
         .declareRank = 13, .managerType = 1, .manageListCommand = ID_SMAnnnManageList, .bitsRebuild = false,
         .variants = {{ID_SMAAnchor, 0, "EoD", "SMAnnn", "SMAnnn", nullptr}}},
        {.switchKey = "DSeriesMgrEMA", .kind = OK::Manager, .seriesTag = nullptr, .yAxis = "Price", .lockTest = false,
         .declareRank = 14, .managerType = 2, .manageListCommand = ID_EMAnnnManageList, .bitsRebuild = false,
         .variants = {{ID_EMAAnchor, 0, "EoD", "EMAnnn", "EMAnnn", nullptr}}},
        {.switchKey = "MMA", .kind = OK::Flag, .seriesTag = "MMA", .yAxis = "Price", .lockTest = true,
         .declareRank = 18, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_OverlayMMA, 0, "Multiple Moving Averages (MMA)", "MMA", "MMA", nullptr}}},
        {.switchKey = "Reversals", .kind = OK::Flag, .seriesTag = "Reversals", .yAxis = "Price", .lockTest = true,
         .declareRank = 15, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_Reversals, 0, "Reversals", "Reversals", "Reversals", nullptr}}},
        {.switchKey = "TDemark", .kind = OK::Flag, .seriesTag = "TDemark", .yAxis = "Price", .lockTest = false,
         .declareRank = 16, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_TDemark, 0, "Tom DeMark (TDemark) Indicators", "TDemark", "TDemark", nullptr}}},
        {.switchKey = "TDMA", .kind = OK::SeriesPerBit, .seriesTag = nullptr, .yAxis = "Price", .lockTest = false,
         .declareRank = 17, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_TDemarkAverageA, 2, "TDMA-A", nullptr, "TDMAI-A", "TDMA-A"},
          {ID_TDemarkAverageB, 4, "TDMA-B", nullptr, "TDMAI-B", "TDMA-B"},
          {ID_TDemarkAverageC, 8, "TDMA-C", nullptr, "TDMAI-C", "TDMA-C"}}},
        {.switchKey = "Volume", .kind = OK::Flag, .seriesTag = "Volume", .yAxis = "Volume", .lockTest = true,
         .declareRank = 19, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_VolumeOverlay, 0, "Volume", "Volume", "Volume", nullptr}}},
        {.switchKey = "ZigZag", .kind = OK::Flag, .seriesTag = "ZigZag", .yAxis = "Price", .lockTest = true,
         .declareRank = 20, .managerType = 0, .manageListCommand = 0, .bitsRebuild = false,
         .variants = {{ID_ZigZag, 0, "Zig-Zag", "ZigZag", "ZigZag", nullptr}}},
    };
    return rows;
}

// Two vectors parallel to the table. The registration functions fill a row's slot in one of them
// only, chosen by its kind; the slot in the other stays empty.
struct OverlayFactories
{
    std::vector<PriceOverlaySeriesFactory> series;
    std::vector<PriceOverlayManagerFactory> managers;
};

OverlayFactories& OverlayRegistry()
{
    // Sized from the table once, on first use, so that a row index is a valid subscript in both
    // vectors before anything has been registered.
    static OverlayFactories f{std::vector<PriceOverlaySeriesFactory>(OverlayRows().size()),
                       std::vector<PriceOverlayManagerFactory>(OverlayRows().size())};
    return f;
}

// The script's name that CreateEASeries runs at once instead of posting (the script
// bridge asks for the series by its tag right after).
const char kImmediateScript[] = "MAMA";

// Object flags that lock an overlay's command (advisor locks).
constexpr int kLockFlags = 0x380;
// Shown: EoD_Shown or the advisor's enabled bit.
constexpr int kShownFlags = 0x201;

// A null table entry (a manager's seriesTag, or a variant without a label) becomes a null QString
// instead of being read as text.
QString OverlayText(const char* s) { return s ? QString::fromLatin1(s) : QString(); }

// Renames a legacy child of the node, keeping its value and children; an item of the
// new name that already exists wins and the old one goes.
void MigrateChild(const DovraField& node, const QString& oldName, const QString& newName)
{
    // With nothing under the old name there is nothing to move, which makes a second run on an
    // already migrated node harmless.
    DovraField old = node.SelectItem(oldName);
    if (!old)
        return;
    if (node.Exists(newName))
        node.Delete(oldName);
    else
        old.r_name().c_name(newName);
}

// Removes the actions of `ids` from the menu and its submenus; drops submenus left
// without commands and separators left at an edge or doubled.
void PruneActions(QMenu* menu, const std::vector<unsigned>& ids)
{
    // actions() returns a copy of the list, so entries can be removed from the menu while the loop
    // goes on.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu()) {
            PruneActions(sub, ids);
            // Looked at after the recursive call, so a submenu that has just lost its last command
            // is dropped at once, and the parent sees it gone in turn.
            bool any = false;
            for (QAction* s : sub->actions())
                any = any || !s->isSeparator();
            if (!any) {
                menu->removeAction(a);
                // A QMenu owns its menuAction(), so the action goes with the submenu and is not
                // deleted separately here.
                delete sub;
            }
        } else if (const unsigned id = VantroAction_Id(a); id && std::find(ids.begin(), ids.end(), id) != ids.end()) {
            menu->removeAction(a);
            delete a;
        }
    }
    // Second pass, over what the first one left. `previous` is the last action kept: separator, A,
    // separator, separator, B, separator loses its first and fourth entries here and its last one
    // below, giving A, separator, B.
    QAction* previous = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() && (!previous || previous->isSeparator())) {
            menu->removeAction(a);
            delete a;
            continue;
        }
        previous = a;
    }
    // One check is enough for the end of the menu, because the loop above has left no two
    // separators in a row.
    if (previous && previous->isSeparator()) {
        menu->removeAction(previous);
        delete previous;
    }
}

// How many times each command appears in the menu and its submenus.
void CountCommands(QMenu* menu, std::map<unsigned, int>& counts)
{
    // Actions without a command id, separators among them, are not counted, so id 0 never gets a
    // count above zero.
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            CountCommands(sub, counts);
        else if (const unsigned id = VantroAction_Id(a))
            ++counts[id];
    }
}

// Drops submenus left holding only commands offered elsewhere in the menu (the TDMA
// submenu keeps the SMA "EoD" after its own kind went), one at a time so that the
// last copy of a command always stays.
void DropEchoSubmenus(QMenu* root)
{
    // Counts are taken afresh after each removal. If two submenus hold only command X, X counts 2
    // and the first one found goes; the next round counts 1, so the other one stays.
    for (bool dropped = true; dropped;) {
        dropped = false;
        std::map<unsigned, int> counts;
        CountCommands(root, counts);
        // An explicit stack of menus still to search. It is thrown away as soon as a submenu is
        // deleted, and the next round starts again from the root.
        std::vector<QMenu*> pending{root};
        while (!pending.empty() && !dropped) {
            QMenu* menu = pending.back();
            pending.pop_back();
            for (QAction* a : menu->actions()) {
                QMenu* sub = a->menu();
                if (!sub)
                    continue;
                // Stays true only if each entry is a separator or a command counted more than
                // once. A nested submenu, or an action without a command id, keeps the submenu; an
                // empty submenu counts as an echo.
                bool echo = true;
                for (QAction* s : sub->actions())
                    echo = echo && (s->isSeparator() || (!s->menu() && counts[VantroAction_Id(s)] > 1));
                if (echo) {
                    menu->removeAction(a);
                    delete sub;
                    dropped = true;
                    break;
                }
                // Only submenus that are kept are searched further, so the stack does not receive
                // a menu that has just been deleted.
                pending.push_back(sub);
            }
        }
    }
}

}   // namespace

const std::vector<PriceOverlayRow>& PriceOverlays_Table() { return OverlayRows(); }

// The key is compared ignoring case. The result is also the index into the registry, the switches
// and the managers, so a caller has to rule out -1 before using it as a subscript.
int PriceOverlays_Row(const QString& switchKey)
{
    const auto& rows = OverlayRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (switchKey.compare(OverlayText(rows[i].switchKey), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

PriceOverlaySeriesFactory PriceOverlays_RegisterSeries(const QString& switchKey, PriceOverlaySeriesFactory factory)
{
    // An unknown key, or the key of a manager kind, stores nothing and returns an empty function.
    // A first successful registration returns an empty function too, so the result does not tell
    // the two apart.
    const int row = PriceOverlays_Row(switchKey);
    if (row < 0 || OverlayRows()[row].kind == OK::Manager)
        return {};
    // Handing back the old factory lets a caller put it back later by registering it again.
    return std::exchange(OverlayRegistry().series[row], std::move(factory));
}

PriceOverlayManagerFactory PriceOverlays_RegisterManager(const QString& switchKey, PriceOverlayManagerFactory factory)
{
    // The mirror of the test for series: only manager rows are accepted, so a factory cannot land
    // in a slot that the toggles do not read.
    const int row = PriceOverlays_Row(switchKey);
    if (row < 0 || OverlayRows()[row].kind != OK::Manager)
        return {};
    return std::exchange(OverlayRegistry().managers[row], std::move(factory));
}

bool PriceOverlays_IsRegistered(int row)
{
    // Accepts any integer, including the -1 of a failed lookup. The answer comes from the slot
    // that belongs to the row's kind, and turns false again when an empty function is registered.
    if (row < 0 || row >= int(OverlayRows().size()))
        return false;
    return OverlayRows()[row].kind == OK::Manager ? bool(OverlayRegistry().managers[row]) : bool(OverlayRegistry().series[row]);
}

// --- PriceOverlays -----------------------------------------------------------------

PriceOverlays::PriceOverlays(PriceOverlayHost& host)
    : m_host(host), m_switches(OverlayRows().size(), DovraData(0)), m_managerNodes(OverlayRows().size()), m_managers(OverlayRows().size())
{
}

PriceOverlays::~PriceOverlays() = default;

void PriceOverlays::CreateGridProps(const DovraField& chartNode)
{
    if (!chartNode)
        return;
    const auto& rows = OverlayRows();
    // Both keys must stay in the table: the two indices are used as subscripts below without a
    // check for -1.
    const int sma = PriceOverlays_Row(QStringLiteral("DSeriesMgrSMA"));
    const int ema = PriceOverlays_Row(QStringLiteral("DSeriesMgrEMA"));

    // The managers' nodes first (the same items later carry their switches).
    MigrateChild(chartNode, QStringLiteral("SMAnnn"), QStringLiteral("DSeriesMgrSMA"));
    // Declared only after the migration. Were the new item there first, MigrateChild would find it
    // and delete the old one together with its saved value and children.
    m_managerNodes[sma] = chartNode.DeclareItem(QStringLiteral("DSeriesMgrSMA"), DovraData(0));
    MigrateChild(chartNode, QStringLiteral("EMAnnn"), QStringLiteral("DSeriesMgrEMA"));
    m_managerNodes[ema] = chartNode.DeclareItem(QStringLiteral("DSeriesMgrEMA"), DovraData(0));

    std::vector<int> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        order[i] = int(i);
    // std::sort does not keep equal elements in order, so the layout is well defined only while
    // the ranks are distinct.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return rows[a].declareRank < rows[b].declareRank; });
    for (int row : order) {
        // The result series keeps no stored switch; its entry in m_switches stays at the 0 set by
        // the constructor.
        if (rows[row].kind == OK::Result)
            continue;
        if (row == sma)
            chartNode.Delete(QStringLiteral("SMAnnnEoD"));
        else if (row == ema)
            chartNode.Delete(QStringLiteral("EMAnnnEoD"));
        // Kinds without a factory are bound as well, which keeps their stored value in the node
        // although no toggle will run for them.
        chartNode.BindItem(OverlayText(rows[row].switchKey), m_switches[row]);
    }
}

// No range check here or in SetSwitch: the row has to come from the table, from FindCommand or
// from a successful lookup.
int PriceOverlays::GetSwitch(int row) const { return m_switches[row].c_int(); }
void PriceOverlays::SetSwitch(int row, int value) { m_switches[row] = value; }

PriceOverlayManager* PriceOverlays::Manager(int row) const
{
    // Null for an index outside the table, for a row that is not a manager, and for a manager kind
    // that has not been switched on yet.
    return row >= 0 && row < int(m_managers.size()) ? m_managers[row].get() : nullptr;
}

// Only the two moving-average rows get a node, and only once CreateGridProps has run on a valid
// chart node.
DovraField PriceOverlays::ManagerNode(int row) const { return m_managerNodes[row]; }

GraphDSeries* PriceOverlays::SelectOverlay(const QString& tag) const
{
    // A chart without a pane gives the same null as an overlay that has not been built, so callers
    // need only one test.
    GraphForm* pane = m_host.OverlayPane();
    return pane ? pane->SelectDSeries(tag) : nullptr;
}

// Its presence is the precondition of every toggle: OnToggle does nothing until the pane has its
// price series.
GraphDSeries* PriceOverlays::PriceSeries() const { return SelectOverlay(QStringLiteral("Price")); }

// Id 0 matches nothing. A miss returns the default Hit with row -1, which callers test before they
// use either index.
PriceOverlays::Hit PriceOverlays::FindCommand(unsigned id)
{
    const auto& rows = OverlayRows();
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t v = 0; v < rows[r].variants.size(); ++v)
            if (id && rows[r].variants[v].command == id)
                return {int(r), int(v)};
    return {};
}

// Returns null when the kind has no factory or the factory yields nothing. Otherwise the pointer
// is borrowed: the pane holds the reference, and the caller must not release it.
GraphDSeries* PriceOverlays::Build(int row, const QString& tag, int bits)
{
    const PriceOverlaySeriesFactory& factory = OverlayRegistry().series[row];
    GraphDSeries* series = factory ? factory(tag, bits) : nullptr;
    if (!series)
        return nullptr;
    series->SetasOverlay(1);
    DovraField node = m_host.OverlayChartNode();
    series->CreateGridProps(m_host.OverlayOwner(), node);
    m_host.AttachOverlay(series, OverlayText(OverlayRows()[row].yAxis));
    // Gives up the factory's reference. This has to follow the attachment, as before it that
    // reference is the only one and releasing it would destroy the series.
    series->Release();
    return series;
}

void PriceOverlays::OnToggle(unsigned id)
{
    // The registration test protects the toggles below, which rely on a filled factory slot;
    // ToggleManager calls its factory without testing it again.
    const Hit hit = FindCommand(id);
    if (hit.row < 0 || !PriceOverlays_IsRegistered(hit.row) || !PriceSeries())
        return;
    switch (OverlayRows()[hit.row].kind) {
    case OK::Flag:
        ToggleFlag(hit.row);
        break;
    case OK::Bits:
        ToggleBits(hit.row, hit.variant);
        break;
    case OK::SeriesPerBit:
        ToggleSeriesPerBit(hit.row, hit.variant);
        break;
    case OK::Manager:
        ToggleManager(hit.row);
        break;
    case OK::Result:
        BuildResult(hit.row);
        // The result series is built hidden, so nothing visible changes and the relayout is
        // skipped.
        return;
    }
    m_host.OverlayRelayout();
}

// Trace for a new overlay: switch 0 and no series, so it is built, the switch becomes 1 and the
// series is shown. The next call finds switch 1, stores 0 and hides the series, which stays in the
// pane for the call after that.
void PriceOverlays::ToggleFlag(int row)
{
    const PriceOverlayRow& r = OverlayRows()[row];
    const int on = GetSwitch(row);
    GraphDSeries* series = SelectOverlay(OverlayText(r.seriesTag));
    // A switch stored as 1 with no series yet (before the restore's posts ran) only
    // clears: the posted command that follows builds it.
    if (!series && on == 0)
        series = Build(row, OverlayText(r.seriesTag), 0);
    // !on reduces any nonzero stored value to 0, so the switch holds 0 or 1 from here on.
    SetSwitch(row, !on);
    if (series)
        series->ObjectEoD(!on);
    // Only the volume row names another axis. The host is told after the series has changed state.
    if (QString::fromLatin1(r.yAxis) != QStringLiteral("Price"))
        m_host.OverlayVolumeShown(!on);
}

void PriceOverlays::ToggleBits(int row, int variant)
{
    const PriceOverlayRow& r = OverlayRows()[row];
    const int bit = r.variants[variant].bit;
    // Flips the one bit and leaves the others: with the pivots at 6 (Standard and Fibonacci), the
    // Fibonacci command gives 6 ^ 4 = 2, and one more press gives 6 again.
    const int bits = GetSwitch(row) ^ bit;
    SetSwitch(row, bits);
    GraphDSeries* series = SelectOverlay(OverlayText(r.seriesTag));
    // Clearing the last bit of an overlay that was never built needs no series; the switch has
    // already been stored.
    if (!series && bits == 0)
        return;
    if (!series)
        series = Build(row, OverlayText(r.seriesTag), r.bitsRebuild ? bits : bit);
    if (!series)
        return;
    // The whole mask goes to the series, not just the bit that changed, because one series draws
    // all the variants. The same value decides visibility: 0 hides it, anything else shows it.
    series->SetDrawStyle(bits);
    series->SetCalcType(bits);
    series->ObjectEoD(bits);
    if (r.bitsRebuild)
        series->SetRecalcMask(GRM_DSet, 0);
}

// Each bit has its own series, found by the variant's tag. Whether to show or hide is read from
// that series' flags, while the switch only has its bit flipped. A series that is missing is built
// and shown.
void PriceOverlays::ToggleSeriesPerBit(int row, int variant)
{
    const PriceOverlayVariant& v = OverlayRows()[row].variants[variant];
    const QString tag = OverlayText(v.seriesTag);
    if (GraphDSeries* series = SelectOverlay(tag))
        series->ObjectEoD(!(series->GetFlags() & kShownFlags));
    else if (GraphDSeries* built = Build(row, tag, v.bit))
        built->ObjectEoD(1);
    SetSwitch(row, GetSwitch(row) ^ v.bit);
}

void PriceOverlays::BuildResult(int row)
{
    // Whoever built it first (a view may), the pane keeps one; it stays hidden until an
    // advisor run shows it.
    const QString tag = OverlayText(OverlayRows()[row].seriesTag);
    if (SelectOverlay(tag))
        return;
    // Hidden explicitly after building, so that the restore does not put it on screen.
    if (GraphDSeries* series = Build(row, tag, 0))
        series->ObjectEoD(0);
}

// Follows the same pattern as ToggleFlag: an existing manager is shown or hidden, a missing one is
// created only when the switch reads 0, and a switch of 1 without a manager is merely cleared.
void PriceOverlays::ToggleManager(int row)
{
    const int on = GetSwitch(row);
    if (PriceOverlayManager* manager = m_managers[row].get()) {
        manager->ObjectEoD(!on);
    } else if (on == 0) {
        DovraField node = m_host.OverlayChartNode();
        node.Delete(QStringLiteral("DSeriesMAnnn"));
        m_managers[row] = OverlayRegistry().managers[row](m_host.OverlayPane(), OverlayRows()[row].managerType);
        if (PriceOverlayManager* created = m_managers[row].get()) {
            // Create comes before ObjectEoD because it rebuilds the saved averages, which are then
            // there to be shown. The price series passed in is not null, as OnToggle has checked
            // it.
            created->Create(m_host.OverlayOwner(), m_host.OverlayWindow(), node, PriceSeries());
            created->ObjectEoD(1);
        }
    }
    SetSwitch(row, !on);
}

void PriceOverlays::OnUpdateToggle(VantroCmdUI& ui) const
{
    // A command that is not in the table leaves the item untouched.
    const Hit hit = FindCommand(ui.m_nID);
    if (hit.row < 0)
        return;
    const PriceOverlayRow& r = OverlayRows()[hit.row];
    const PriceOverlayVariant& v = r.variants[hit.variant];
    const bool usable = PriceOverlays_IsRegistered(hit.row) && PriceSeries();
    const int sw = GetSwitch(hit.row);
    switch (r.kind) {
    case OK::Result:
        // Depends on registration alone, not on the price series, unlike the other kinds that set
        // the enabled state here.
        ui.Enable(PriceOverlays_IsRegistered(hit.row));
        return;
    case OK::Manager:
        ui.SetCheck(sw == 1);
        return;
    case OK::SeriesPerBit: {
        ui.Enable(usable);
        GraphDSeries* series = SelectOverlay(OverlayText(v.seriesTag));
        // The check mark follows the visible state of the series, not the stored bit, so it also
        // shows a series that an advisor has enabled.
        ui.SetCheck(series && (series->GetFlags() & kShownFlags));
        QString text = QStringLiteral("TDMA");
        if (series && series->GetCalcType() == 1) {
            // The pane cannot be null here, since the series was found through it. Without a label
            // the plain "TDMA" text remains.
            if (GraphLabel* label = m_host.OverlayPane()->SelectLabel(OverlayText(v.seriesTag))) {
                const DovraField props = label->r_GridProps();
                text = QStringLiteral("TDMA I(%1,%2,%3)")
                           .arg(props.SelectItem(QStringLiteral("PeriodILB")).r_data().c_int())
                           .arg(props.SelectItem(QStringLiteral("PeriodIaverage")).r_data().c_int())
                           .arg(props.SelectItem(QStringLiteral("PeriodIExtend")).r_data().c_int());
            }
        }
        // Set on every update, so the item returns to plain "TDMA" once the calculation type is no
        // longer 1.
        ui.SetText(text);
        return;
    }
    case OK::Flag:
    case OK::Bits: {
        bool enabled = usable;
        // The lock can be tested only on a series that exists; before that the item is enabled
        // whenever the kind is usable.
        if (enabled && r.lockTest)
            if (GraphDSeries* series = SelectOverlay(OverlayText(r.seriesTag)))
                enabled = !(series->GetFlags() & kLockFlags);
        ui.Enable(enabled);
        // For bits, each item looks at its own bit: with a switch of 6, Standard (2) and Fibonacci
        // (4) are checked and Demark (8) is not.
        ui.SetCheck(r.kind == OK::Bits ? (sw & v.bit) != 0 : sw != 0);
        return;
    }
    }
}

// The handlers hold a bare `this`, so they must not run after this object is gone. The row
// references they capture stay valid because the table is a static that is never changed.
void PriceOverlays::BindCommands(VantroCommandMap& map, std::function<GraphLabel*()> contextLabel)
{
    for (const PriceOverlayRow& r : OverlayRows()) {
        for (const PriceOverlayVariant& v : r.variants) {
            map.On(v.command, [this, id = v.command] { OnToggle(id); });
            map.OnUpdate(v.command, [this](VantroCmdUI& ui) { OnUpdateToggle(ui); });
        }
        if (r.kind != OK::Manager)
            continue;
        // The row index comes from the element's position in the vector, which works only because
        // the loop variable is a reference and not a copy.
        const int row = int(&r - OverlayRows().data());
        // "Manage List..." has no behaviour of its own (the periods are the items beside
        // it): shown, never offered.
        map.OnUpdate(r.manageListCommand, [](VantroCmdUI& ui) { ui.Enable(false); });
        // The period items: the manager's own range after "EoD" and "Manage List...".
        const unsigned first = r.manageListCommand + 1, last = r.manageListCommand + 78;
        // A period chosen before the averages were ever switched on switches them on
        // first (the submenu lists the periods from its first opening).
        map.OnRange(first, last, [this, row, &r](UINT id) {
            // The manager is looked up again after the toggle, because OnToggle may have refused,
            // for instance with no price series in the pane; the chosen period is then ignored.
            if (!Manager(row))
                OnToggle(r.variants.front().command);
            if (PriceOverlayManager* m = Manager(row))
                m->OnDSeriesRange(id);
        });
        map.OnUpdateRange(first, last, [this, row](VantroCmdUI& ui) {
            if (PriceOverlayManager* m = Manager(row)) {
                m->OnUpdateDSeriesRange(ui);
                return;
            }
            // With no manager yet, no period can be checked. The item is offered under the two
            // conditions OnToggle itself demands, so that choosing it can create the manager.
            ui.SetCheck(0);
            ui.Enable(PriceOverlays_IsRegistered(row) && PriceSeries() != nullptr);
        });
    }
    // contextLabel is called when the command runs, not when it is bound, so it yields the label
    // current at that moment. An empty function counts as no label.
    map.On(ID_DropOverlay, [this, contextLabel] { OnDropOverlay(contextLabel ? contextLabel() : nullptr); });
    map.OnUpdate(ID_DropOverlay, [](VantroCmdUI& ui) { ui.Enable(true); });
}

void PriceOverlays::OnDropOverlay(GraphLabel* label)
{
    if (!label)
        return;
    const auto& rows = OverlayRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!PriceOverlays_IsRegistered(int(r)))
            continue;
        for (const PriceOverlayVariant& v : rows[r].variants) {
            // Variants without a label, such as the result series and the three TDMA averages,
            // cannot be dropped this way.
            if (!v.label || label->GetUniqueTag().compare(OverlayText(v.label), Qt::CaseInsensitive) != 0)
                continue;
            const int sw = GetSwitch(int(r));
            // The command is a toggle, so it is posted only while the overlay is on; otherwise
            // dropping would switch it on. With the pivots at 6, dropping the Fibonacci label
            // tests 6 & 4 and posts, and the toggle then leaves 2.
            if (v.bit ? (sw & v.bit) : sw)
                m_host.PostOverlayCommand(v.command);
            return;
        }
    }
}

// The switches must already be bound when this runs. Each posted command later finds its flag or
// bit cleared and turns it on again, so after the posts have run the switches hold their stored
// values and the series exist.
void PriceOverlays::Create_SyncOverlays()
{
    const auto& rows = OverlayRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!PriceOverlays_IsRegistered(int(r)))
            continue;
        for (const PriceOverlayVariant& v : rows[r].variants) {
            // Handled before the switch test, because this kind's switch is always 0 here and the
            // test would skip it.
            if (rows[r].kind == OK::Result) {
                m_host.PostOverlayCommand(v.command);
                continue;
            }
            // Read again for each variant, since the one before may have cleared its bit. Pivots
            // stored as 6 go to 4 and then 0 with two commands posted, and those commands bring
            // the switch back through 2 to 6.
            const int sw = GetSwitch(int(r));
            if (v.bit == 0 ? sw == 0 : (sw & v.bit) == 0)
                continue;
            SetSwitch(int(r), v.bit == 0 ? 0 : sw & ~v.bit);
            m_host.PostOverlayCommand(v.command);
        }
    }
}

GraphDSeries* PriceOverlays::CreateEASeries(const QString& name, bool& matched)
{
    matched = false;
    // An overlay already in the pane is returned without toggling, which could hide it, and
    // without setting any lock.
    if (GraphDSeries* series = SelectOverlay(name)) {
        matched = true;
        return series;
    }
    // Script names are matched ignoring case; the series is then found by its own tag
    // when the script name is that tag.
    QString tag = name;
    const auto& rows = OverlayRows();
    for (size_t r = 0; r < rows.size() && !matched; ++r) {
        if (!PriceOverlays_IsRegistered(int(r)))
            continue;
        for (const PriceOverlayVariant& v : rows[r].variants) {
            if (name.compare(OverlayText(v.script), Qt::CaseInsensitive) != 0)
                continue;
            matched = true;
            const QString own = OverlayText(v.seriesTag ? v.seriesTag : rows[r].seriesTag);
            // The pane is searched with the table's spelling when the script name differs from the
            // tag only in case: "kaufman" is looked up as "Kaufman". Any other script name is
            // searched for as given.
            if (own.compare(name, Qt::CaseInsensitive) == 0)
                tag = own;
            if (name.compare(OverlayText(kImmediateScript), Qt::CaseInsensitive) == 0)
                OnToggle(v.command);
            else
                m_host.PostOverlayCommand(v.command);
            break;
        }
    }
    // A name that is neither in the pane nor a script name of a registered kind ends here, before
    // any messages are pumped.
    if (!matched)
        return nullptr;
    // Runs the command posted above, so that the series can exist by the time the next line looks
    // for it.
    m_host.PumpOverlayMessages();
    GraphDSeries* series = SelectOverlay(tag);
    // May still be null although `matched` is true, for instance when the toggle was refused;
    // callers have to test both.
    if (series)
        series->SetEALocks(0x300, 0);
    return series;
}

void PriceOverlays::PreparePopup(QMenu* popup) const
{
    if (!popup)
        return;
    std::vector<unsigned> absent;
    const auto& rows = OverlayRows();
    for (size_t r = 0; r < rows.size(); ++r) {
        if (PriceOverlays_IsRegistered(int(r)))
            continue;
        for (const PriceOverlayVariant& v : rows[r].variants)
            // The TDMA submenu repeats the SMA "EoD"; it goes only with the SMA kind.
            absent.push_back(v.command);
        // Only manager rows have this command; for the others it is 0 and is left out.
        if (rows[r].manageListCommand)
            absent.push_back(rows[r].manageListCommand);
    }
    PruneActions(popup, absent);
    // Has to follow the pruning: only when an unregistered TDMA kind has lost its own items does
    // its submenu hold nothing but the repeated SMA "EoD".
    DropEchoSubmenus(popup);
    // With no ids to remove, this pass only tidies up: dropping a submenu may have left a
    // separator at an edge or doubled, or a parent submenu empty.
    PruneActions(popup, {});
    // Period items are added last, to the menu as it stands after pruning. Managers that exist add
    // their own; the loop below covers the registered kinds that have none yet.
    for (const auto& m : m_managers)
        if (m)
            m->AddMenuItems(popup);
    // Averages not yet switched on list their periods all the same, in the submenu
    // holding their "Manage List...": choosing one switches them on.
    for (size_t r = 0; r < rows.size(); ++r)
        if (rows[r].kind == OK::Manager && PriceOverlays_IsRegistered(int(r)) && !m_managers[r])
            if (QMenu* submenu = PriceOverlays_MenuHolding(popup, rows[r].manageListCommand))
                MAnnn_AddPeriodItems(submenu, rows[r].managerType, m_host.OverlayWindow());
}
