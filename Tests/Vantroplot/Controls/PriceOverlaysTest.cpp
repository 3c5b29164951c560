// The price chart's overlay registry and the per-chart overlay logic, on a real pane
// with its "Price" series and a stored chart node. Overlay kinds are registered here
// with test-only factories (plain series, a recording manager) and unregistered again
// when a test ends, so every test states which kinds exist.
#include "Controls/PriceOverlays.h"
#include "DSeries/GraphDSeriesVolume.h"
#include "Labels/GraphLabelVolumeFlow.h"

#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "ObjectModel/VantroplotMenus.h"

#include "DovrauiCommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <deque>
#include <map>

namespace PriceOverlaysTest {

// How often each tag was constructed by the test factories.
std::map<QString, int>& Built()
{
    // One map shared by the factories and the assertions. It outlives each test, so the fixture's
    // constructor clears it. Reading a tag with [] adds a zero entry, so a test that expects the
    // map to be empty must not look a tag up first.
    static std::map<QString, int> built;
    return built;
}

// A plain series keeping its settings under a node of its own tag (real overlays each
// have their own item names).
class OverlaySeries : public GraphDSeries
{
public:
    // The bits go to the base as both of its number arguments, which is what lets a test read them
    // back from GetCalcType and GetDrawStyle. Zero bits are replaced by 1, so a kind without
    // variants still gets a nonzero value in both.
    OverlaySeries(const QString& tag, int bits) : GraphDSeries(tag, bits ? bits : 1, bits ? bits : 1, 0) {}
    DovraField CreateGridProps(GraphObject* parent, DovraField& under) override
    {
        // The extra level under the series' tag keeps two plain series on one chart node apart;
        // without it both would declare their settings directly under the same parent item.
        DovraField own = under.DeclareItem(GetTag());
        return GraphDSeries::CreateGridProps(parent, own);
    }
};

// The factory given to every series row that a test registers. The count is kept by series tag,
// not by switch key, so Bollinger bands are counted under "BB" and not under "BollingerBands".
GraphDSeries* MakePlain(const QString& tag, int bits)
{
    ++Built()[tag];
    // The new object is handed over with its creating reference. After the overlay code has
    // attached it, a test expects a reference count of 1, so nothing here may keep or release it.
    return new OverlaySeries(tag, bits);
}

// A manager that keeps a set of periods and records what the chart asks of it.
class RecordingManager : public PriceOverlayManager
{
public:
    // Counts constructions over all instances, which shows whether a second switch-on reuses the
    // manager. The fixture's constructor sets it back to 0 for each test.
    static inline int created = 0;
    explicit RecordingManager(int type) : type(type) { ++created; }
    // Keeps the arguments for later comparison and looks at the node at this very moment:
    // hadLegacyItem tells whether the old "DSeriesMAnnn" item was still there when the manager was
    // created, not whether it went away afterwards.
    void Create(GraphObject* chart, QObject*, const DovraField& node, GraphDSeries* price) override
    {
        owner = chart;
        priceSeries = price;
        hadLegacyItem = node.Exists(QStringLiteral("DSeriesMAnnn"));
    }
    // Every call is appended, so a test can check the order and number of the calls: on, off, on
    // gives {1, 0, 1}. The value is passed back unchanged, as if the request was always met.
    int ObjectEoD(int on) override
    {
        shown.push_back(on);
        return on;
    }
    // Only the menu pointer is recorded and no item is added. Any period item found in a popup
    // during these tests was therefore put there by the overlay code itself.
    void AddMenuItems(QMenu* popup) override { menus.push_back(popup); }
    void OnDSeriesRange(unsigned id) override
    {
        // A toggle in one step: erase returns how many entries it removed, so 0 means the id was
        // not in the map and it is inserted. Running the same id twice leaves the map as it was.
        if (!periods.erase(id))
            periods.insert({id, 1});
    }
    void OnUpdateDSeriesRange(VantroCmdUI& ui) override { ui.SetCheck(periods.count(ui.m_nID) ? 1 : 0); }

    int type;
    GraphObject* owner = nullptr;
    GraphDSeries* priceSeries = nullptr;
    // Starts as true, so a test that expects false also fails when Create was never called.
    bool hadLegacyItem = true;
    std::vector<int> shown;
    std::vector<QMenu*> menus;
    std::map<unsigned, int> periods;
};

// For one test, exactly the named kinds are registered (with the test factories); the
// library's own registrations come back afterwards.
class Registration
{
public:
    // Works in two passes. The first takes every row of the table out of use and saves what was
    // registered; the second registers the test factories for the named keys. An empty list leaves
    // no kind registered at all.
    explicit Registration(std::initializer_list<const char*> keys)
    {
        for (const PriceOverlayRow& r : PriceOverlays_Table()) {
            const QString key = QString::fromLatin1(r.switchKey);
            // Registering an empty factory switches the kind off and returns the factory it had
            // before, which is saved under its key. Managers and series have different factory
            // types, hence the two maps.
            if (r.kind == PriceOverlayKind::Manager)
                m_managers[key] = PriceOverlays_RegisterManager(key, {});
            else
                m_series[key] = PriceOverlays_RegisterSeries(key, {});
        }
        for (const char* k : keys) {
            const QString key = QString::fromLatin1(k);
            // The row is used as an index without a check, and an unknown key gives -1, so the
            // names passed in must be switch keys of the table, such as "BollingerBands", and not
            // series tags such as "BB".
            const int row = PriceOverlays_Row(key);
            if (PriceOverlays_Table()[row].kind == PriceOverlayKind::Manager) {
                PriceOverlays_RegisterManager(key, [](GraphForm*, int type) {
                    return std::make_unique<RecordingManager>(type);
                });
            } else {
                // Everything that is not a manager comes through here, so the result series "CTA"
                // gets the plain factory as well.
                PriceOverlays_RegisterSeries(key, MakePlain);
            }
        }
    }
    // Puts each saved factory back, which also overwrites the test factories. A Registration is a
    // local of the test body, so this runs before the fixture's members are destroyed, and later
    // tests that use the library's own kinds depend on it.
    ~Registration()
    {
        for (auto& [key, f] : m_series)
            PriceOverlays_RegisterSeries(key, f);
        for (auto& [key, f] : m_managers)
            PriceOverlays_RegisterManager(key, f);
    }

private:
    std::map<QString, PriceOverlaySeriesFactory> m_series;
    std::map<QString, PriceOverlayManagerFactory> m_managers;
};

// A price chart's stand-in: the harness chart's pane, the chart object, a chart node
// and a queue of posted commands that PumpOverlayMessages runs.
class Host : public PriceOverlayHost
{
public:
    // The node is the chart's own property item, so what a test declares on it before
    // CreateGridProps plays the part of a stored chart.
    Host() : view(800, 400)
    {
        chart = PriceChart_Add(view, QStringLiteral("OHLCv"));
        node = chart->r_Props();
    }
    GraphForm* OverlayPane() const override { return chart->GetGraphForm(); }
    GraphObject* OverlayOwner() override { return chart; }
    DovraField OverlayChartNode() const override { return node; }
    void AttachOverlay(GraphDSeries* series, const QString& yAxis) override
    {
        // The horizontal axis is fixed to "Period" for all overlays, while the vertical axis is
        // the choice of the overlay code.
        OverlayPane()->AttachDSeries(series, QStringLiteral("Period"), yAxis);
    }
    void OverlayVolumeShown(int on) override { volumeShown.push_back(on); }
    void OverlayRelayout() override { ++relayouts; }
    // Each command goes into two lists: posted is the record that tests compare and may clear,
    // queue is the work still to do. Clearing posted therefore does not cancel a pending command.
    void PostOverlayCommand(unsigned id) override
    {
        posted.push_back(id);
        queue.push_back(id);
    }
    void PumpOverlayMessages() override
    {
        // The id is taken off the queue before it runs, so a nested pump cannot run it a second
        // time. A command posted by a running toggle joins the end and is still handled by the
        // same loop.
        while (!queue.empty()) {
            const unsigned id = queue.front();
            queue.pop_front();
            overlays->OnToggle(id);
        }
    }

    GraphHarness view;
    ChartCtrl* chart = nullptr;
    DovraField node;
    // Not set by the constructor: PriceOverlays needs a host to be built, so the fixture fills
    // this in afterwards. It must be set before the queue is pumped.
    PriceOverlays* overlays = nullptr;
    std::vector<unsigned> posted;
    std::deque<unsigned> queue;
    std::vector<int> volumeShown;
    int relayouts = 0;
};

class PriceOverlaysFixture : public testing::Test
{
protected:
    PriceOverlaysFixture()
    {
        Built().clear();
        RecordingManager::created = 0;
        // Closes the circle between the two objects. The members are already constructed when this
        // body runs, so the pointer is valid for the whole test.
        host.overlays = &overlays;
    }
    int Row(const char* key) { return PriceOverlays_Row(QString::fromLatin1(key)); }
    int Switch(const char* key) { return overlays.GetSwitch(Row(key)); }
    std::vector<QString> PaneSeries()
    {
        std::vector<QString> tags;
        // GetNextDSeries moves the position on, so the loop has no step of its own and ends when
        // the position becomes 0. The tags come out in the pane's order, which the restore tests
        // compare.
        for (int pos = host.OverlayPane()->EnumDSeries(); pos;)
            tags.push_back(host.OverlayPane()->GetNextDSeries(pos)->GetTag());
        return tags;
    }
    // Asks the bound update handler how the command would look in a menu, starting from a fresh
    // state each time. BindCommands has to come first, because the answer comes from the command
    // map.
    VantroCmdUI Update(unsigned id)
    {
        VantroCmdUI ui(id);
        commands.Update(ui);
        return ui;
    }

    // The order of these members matters: overlays is built from host, so host must be declared
    // first, and it is then also destroyed after it.
    Host host;
    PriceOverlays overlays{host};
    VantroCommandMap commands;
    GraphLabel* contextLabel = nullptr;
};

// --- The table ----------------------------------------------------------------------

TEST(PriceOverlaysTable, CommandsAndScriptNamesAreUnique)
{
    std::map<unsigned, int> commands;
    std::map<QString, int> scripts;
    for (const PriceOverlayRow& r : PriceOverlays_Table())
        for (const PriceOverlayVariant& v : r.variants) {
            ++commands[v.command];
            // Script names are counted in lower case because the advisor lookup ignores case
            // ("zigzag" finds ZigZag). Two names that differ only in case would be a clash.
            ++scripts[QString::fromLatin1(v.script).toLower()];
        }
    for (auto& [id, n] : commands)
        EXPECT_EQ(n, 1) << id;
    for (auto& [name, n] : scripts)
        EXPECT_EQ(n, 1) << name.toStdString();
    // Twenty switches, and the advisor result series that has none.
    int switches = 0, results = 0;
    // The conditional picks the counter to increase, so manager rows and series rows both count as
    // switches and only result rows count as results.
    for (const PriceOverlayRow& r : PriceOverlays_Table())
        ++(r.kind == PriceOverlayKind::Result ? results : switches);
    EXPECT_EQ(switches, 20);
    EXPECT_EQ(results, 1);
}

TEST(PriceOverlaysTable, OnlyKnownKeysRegister)
{
    Registration none{};
    // The registration returns the previous factory, and an empty one tests as false. For a key
    // outside the table there is none to return, and the next check shows that no row was added
    // for it.
    EXPECT_FALSE(PriceOverlays_RegisterSeries(QStringLiteral("NoSuchOverlay"), MakePlain));
    EXPECT_EQ(PriceOverlays_Row(QStringLiteral("NoSuchOverlay")), -1);
    // A manager row takes no series factory and the other way round.
    PriceOverlays_RegisterSeries(QStringLiteral("DSeriesMgrSMA"), MakePlain);
    EXPECT_FALSE(PriceOverlays_IsRegistered(PriceOverlays_Row(QStringLiteral("DSeriesMgrSMA"))));
}

// --- Stored switches ------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, SwitchesAndLegacyMigrationsOnAStoredNode)
{
    Registration none{};
    // The stored tree in its old form: the simple average's item with its value and one period
    // below it. Both have to arrive under the new name, so the checks below look at the value and
    // at the child.
    DovraField legacy = host.node.DeclareItem(QStringLiteral("SMAnnn"), DovraData(1));
    legacy.DeclareItem(QStringLiteral("SMA020"), DovraData(20));
    host.node.DeclareItem(QStringLiteral("EMAnnn"), DovraData(0));
    host.node.DeclareItem(QStringLiteral("SMAnnnEoD"), DovraData(1));
    host.node.DeclareItem(QStringLiteral("EMAnnnEoD"), DovraData(1));
    // 6 is 2 + 4, two pivot methods at once. It shows that a stored bit mask is kept whole and not
    // reduced to on or off.
    host.node.DeclareItem(QStringLiteral("PIVOTS"), DovraData(6));

    overlays.CreateGridProps(host.node);

    // No kind is registered in this test, so the renaming and the creation of the switches do not
    // depend on a factory being present.
    EXPECT_FALSE(host.node.Exists(QStringLiteral("SMAnnn")));
    EXPECT_FALSE(host.node.Exists(QStringLiteral("EMAnnn")));
    EXPECT_FALSE(host.node.Exists(QStringLiteral("SMAnnnEoD")));
    EXPECT_FALSE(host.node.Exists(QStringLiteral("EMAnnnEoD")));
    const DovraField sma = host.node.SelectItem(QStringLiteral("DSeriesMgrSMA"));
    ASSERT_TRUE(sma);
    EXPECT_EQ(sma.r_data().c_int(), 1);
    EXPECT_EQ(sma.SelectItem(QStringLiteral("SMA020")).r_data().c_int(), 20);
    EXPECT_EQ(overlays.ManagerNode(Row("DSeriesMgrSMA")), sma);
    EXPECT_EQ(Switch("DSeriesMgrSMA"), 1);
    EXPECT_EQ(Switch("PIVOTS"), 6);

    // Every switch exists; those not stored are 0. The result series keeps no switch.
    for (const PriceOverlayRow& r : PriceOverlays_Table()) {
        const QString key = QString::fromLatin1(r.switchKey);
        if (r.kind == PriceOverlayKind::Result) {
            EXPECT_FALSE(host.node.Exists(key)) << r.switchKey;
            continue;
        }
        ASSERT_TRUE(host.node.Exists(key)) << r.switchKey;
        if (key != QStringLiteral("DSeriesMgrSMA") && key != QStringLiteral("PIVOTS")) {
            EXPECT_EQ(host.node.SelectItem(key).r_data().c_int(), 0) << r.switchKey;
        }
    }
    // A switch is bound: writing it writes the node.
    overlays.SetSwitch(Row("ZigZag"), 1);
    EXPECT_EQ(host.node.SelectItem(QStringLiteral("ZigZag")).r_data().c_int(), 1);
}

// No Registration here: the order is checked with the library's own factories in place.
TEST_F(PriceOverlaysFixture, DeclarationOrderOfTheSwitches)
{
    overlays.CreateGridProps(host.node);
    const QStringList expected = {"DSeriesMgrSMA", "DSeriesMgrEMA", "Kaufman", "EhlersMAMA", "Keltner",
                                  "PIVOTS", "PricebyVolume", "PricebyShorts", "PriceChannels", "ParabolicSAR",
                                  "BollingerBands", "ChandelierExit", "IchimokuCloud", "Rainbow", "Reversals",
                                  "TDemark", "TDMA", "MMA", "Volume", "ZigZag"};
    QStringList found;
    // Children with other names are skipped, so further items on the node do not disturb the test.
    // A switch that is missing, declared twice or out of order makes the lists differ.
    for (int i = 0; i < host.node.GetCount(); ++i)
        if (expected.contains(host.node.Child(i).GetName()))
            found << host.node.Child(i).GetName();
    EXPECT_EQ(found, expected);
}

TEST_F(PriceOverlaysFixture, UnregisteredSwitchIsLeftForALaterBuild)
{
    Registration reg{"DSeriesMgrSMA", "DSeriesMgrEMA"};
    host.node.DeclareItem(QStringLiteral("Kaufman"), DovraData(1));
    host.node.DeclareItem(QStringLiteral("DSeriesMgrEMA"), DovraData(1));
    overlays.CreateGridProps(host.node);
    overlays.Create_SyncOverlays();
    // Both switches are stored as 1, but only the registered kind is asked for. "Kaufman" keeps
    // its 1 instead of being cleared, so a saved chart does not lose the setting.
    EXPECT_EQ(host.posted, (std::vector<unsigned>{ID_EMAAnchor}));
    host.PumpOverlayMessages();
    EXPECT_EQ(Switch("Kaufman"), 1);
    EXPECT_EQ(Switch("DSeriesMgrEMA"), 1);
    EXPECT_EQ(RecordingManager::created, 1);
    // Its command does nothing either.
    overlays.OnToggle(ID_OverlayKAMA);
    EXPECT_EQ(Switch("Kaufman"), 1);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("Kaufman")), nullptr);
}

// --- Toggles --------------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, OnOffOnBuildsOnceAndKeepsTheSeries)
{
    Registration reg{"ZigZag"};
    overlays.CreateGridProps(host.node);
    overlays.OnToggle(ID_ZigZag);
    GraphDSeries* zz = overlays.SelectOverlay(QStringLiteral("ZigZag"));
    ASSERT_NE(zz, nullptr);
    EXPECT_TRUE(zz->IsOverlay());
    EXPECT_TRUE(zz->IsObjectEoD());
    EXPECT_EQ(Switch("ZigZag"), 1);
    // A count of 2 would mean that the reference from the factory's new was never given up, and
    // the series would outlive its pane.
    EXPECT_EQ(zz->GetRefCount(), 1);   // the pane's reference only

    overlays.OnToggle(ID_ZigZag);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("ZigZag")), zz);
    EXPECT_FALSE(zz->IsObjectEoD());
    EXPECT_EQ(Switch("ZigZag"), 0);

    overlays.OnToggle(ID_ZigZag);
    EXPECT_TRUE(zz->IsObjectEoD());
    EXPECT_EQ(Built()[QStringLiteral("ZigZag")], 1);
    // Each of the three toggles asks for one new layout, the one that hides as well as those that
    // show.
    EXPECT_EQ(host.relayouts, 3);
}

TEST_F(PriceOverlaysFixture, VolumeGoesOnItsOwnAxisAndShowsIt)
{
    Registration reg{"Volume"};
    overlays.CreateGridProps(host.node);
    overlays.OnToggle(ID_VolumeOverlay);
    overlays.OnToggle(ID_VolumeOverlay);
    // The host is told on both toggles, first 1 and then 0, so that it can follow the volume in
    // both directions.
    EXPECT_EQ(host.volumeShown, (std::vector<int>{1, 0}));
}

TEST_F(PriceOverlaysFixture, NothingWithoutThePriceSeries)
{
    Registration reg{"ZigZag"};
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    // Takes away the series the overlays are built on. The toggle must then leave the switch at 0
    // and call no factory, and the menu item is disabled rather than offered without effect.
    host.OverlayPane()->RemoveDSeries(QStringLiteral("Price"));
    overlays.OnToggle(ID_ZigZag);
    EXPECT_EQ(Switch("ZigZag"), 0);
    EXPECT_TRUE(Built().empty());
    EXPECT_FALSE(Update(ID_ZigZag).IsEnabled());
}

TEST_F(PriceOverlaysFixture, BitKindsShareOneSeries)
{
    Registration reg{"ChandelierExit", "PIVOTS"};
    overlays.CreateGridProps(host.node);
    // Fibonacci is bit 4 and Standard bit 2, so the switch goes 4, then 6, and back over 2 to 0.
    // The series built for the first bit has to take on the second one, which the calculation type
    // and draw style of 6 show.
    overlays.OnToggle(ID_PivotFibonacci);
    overlays.OnToggle(ID_PivotStandard);
    GraphDSeries* pivots = overlays.SelectOverlay(QStringLiteral("PIVOTS"));
    ASSERT_NE(pivots, nullptr);
    EXPECT_EQ(Switch("PIVOTS"), 6);
    EXPECT_EQ(pivots->GetCalcType(), 6);
    EXPECT_EQ(pivots->GetDrawStyle(), 6);
    EXPECT_TRUE(pivots->IsObjectEoD());
    overlays.OnToggle(ID_PivotFibonacci);
    overlays.OnToggle(ID_PivotStandard);
    EXPECT_EQ(Switch("PIVOTS"), 0);
    EXPECT_FALSE(pivots->IsObjectEoD());
    EXPECT_EQ(Built()[QStringLiteral("PIVOTS")], 1);

    // Clearing a bit of a kind never built builds nothing.
    overlays.SetSwitch(Row("ChandelierExit"), 1);
    overlays.OnToggle(ID_ChandelierLong);
    EXPECT_EQ(Switch("ChandelierExit"), 0);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("Chandelier")), nullptr);
}

TEST_F(PriceOverlaysFixture, TDemarkAveragesOneSeriesPerBit)
{
    Registration reg{"TDMA"};
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    // With no series built the item has only the plain name; there is no label yet to take periods
    // from.
    EXPECT_EQ(Update(ID_TDemarkAverageA).GetText(), QStringLiteral("TDMA"));
    overlays.OnToggle(ID_TDemarkAverageC);
    // The three averages use the bits 2, 4 and 8 for A, B and C. Unlike the pivots each bit has a
    // series of its own, so switching C on must not create A.
    EXPECT_EQ(Switch("TDMA"), 8);
    ASSERT_NE(overlays.SelectOverlay(QStringLiteral("TDMA-C")), nullptr);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("TDMA-A")), nullptr);
    EXPECT_EQ(Update(ID_TDemarkAverageC).GetCheck(), 1);
    overlays.OnToggle(ID_TDemarkAverageC);
    EXPECT_EQ(Switch("TDMA"), 0);
    EXPECT_FALSE(overlays.SelectOverlay(QStringLiteral("TDMA-C"))->IsObjectEoD());
    EXPECT_EQ(Update(ID_TDemarkAverageC).GetCheck(), 0);
}

TEST_F(PriceOverlaysFixture, ManagerLivesFromFirstSwitchOn)
{
    Registration reg{"DSeriesMgrSMA"};
    host.node.DeclareItem(QStringLiteral("DSeriesMAnnn"), DovraData(1));
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    EXPECT_FALSE(Update(ID_SMAnnnManageList).IsEnabled());

    commands.Execute(ID_SMAAnchor);
    // The cast relies on the Registration above, whose factory makes a RecordingManager for every
    // manager row.
    auto* m = static_cast<RecordingManager*>(overlays.Manager(Row("DSeriesMgrSMA")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type, 1);
    EXPECT_EQ(m->owner, host.chart);
    EXPECT_EQ(m->priceSeries, overlays.SelectOverlay(QStringLiteral("Price")));
    // The old item was still on the node when the test began, so a false here proves it was
    // removed before the manager's Create ran.
    EXPECT_FALSE(m->hadLegacyItem);
    EXPECT_FALSE(host.node.Exists(QStringLiteral("DSeriesMAnnn")));
    EXPECT_EQ(Switch("DSeriesMgrSMA"), 1);
    EXPECT_FALSE(Update(ID_SMAnnnManageList).IsEnabled());   // no behaviour: never offered
    EXPECT_EQ(Update(ID_SMAAnchor).GetCheck(), 1);

    commands.Execute(ID_SMAAnchor);
    commands.Execute(ID_SMAAnchor);
    EXPECT_EQ(RecordingManager::created, 1);
    // Three runs of the command reach one and the same manager. It is hidden and shown again, not
    // destroyed and rebuilt.
    EXPECT_EQ(m->shown, (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(overlays.Manager(Row("DSeriesMgrEMA")), nullptr);
}

TEST_F(PriceOverlaysFixture, PeriodItemTwiceAddsThenRemoves)
{
    Registration reg{"DSeriesMgrSMA", "DSeriesMgrEMA"};
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    // Before the averages were ever switched on an item is offered, unchecked; choosing
    // it switches them on and adds its average. (As written the item did nothing until
    // "EoD" had been chosen, and the submenu listed no periods at its first opening.)
    EXPECT_TRUE(Update(33305).IsEnabled());
    EXPECT_EQ(Update(33305).GetCheck(), 0);
    EXPECT_TRUE(commands.Execute(33305));
    auto* m = static_cast<RecordingManager*>(overlays.Manager(Row("DSeriesMgrSMA")));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Switch("DSeriesMgrSMA"), 1);
    // Exactly one entry: choosing a period switches the averages on once, and the period itself is
    // passed on separately.
    EXPECT_EQ(m->shown, (std::vector<int>{1}));
    EXPECT_EQ(Update(33305).GetCheck(), 1);
    commands.Execute(33305);
    EXPECT_EQ(Update(33305).GetCheck(), 0);
    EXPECT_TRUE(m->periods.empty());
    // EMA ids go to the EMA manager, which they switch on.
    commands.Execute(33405);
    EXPECT_TRUE(m->periods.empty());
    EXPECT_EQ(Switch("DSeriesMgrEMA"), 1);
    EXPECT_EQ(RecordingManager::created, 2);
}

TEST_F(PriceOverlaysFixture, UpdateHandlersLockAndCheck)
{
    Registration reg{"ZigZag", "TDemark"};
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    EXPECT_TRUE(Update(ID_ZigZag).IsEnabled());
    EXPECT_EQ(Update(ID_ZigZag).GetCheck(), 0);
    EXPECT_FALSE(Update(ID_BollingerBands).IsEnabled());   // unregistered

    overlays.OnToggle(ID_ZigZag);
    overlays.OnToggle(ID_TDemark);
    EXPECT_EQ(Update(ID_ZigZag).GetCheck(), 1);
    // Both series get the same lock values, so the different answers below come from the kind of
    // overlay and not from the state of the series.
    overlays.SelectOverlay(QStringLiteral("ZigZag"))->SetEALocks(0x100, 0);
    overlays.SelectOverlay(QStringLiteral("TDemark"))->SetEALocks(0x100, 0);
    EXPECT_FALSE(Update(ID_ZigZag).IsEnabled());
    EXPECT_TRUE(Update(ID_TDemark).IsEnabled());   // no lock test for this kind
}

// --- Restore ----------------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, RestorePostsInTableOrderAndRebuildsEachOnce)
{
    Registration reg{"BollingerBands", "ChandelierExit", "PIVOTS", "DSeriesMgrSMA", "TDMA", "Volume", "ZigZag"};
    // Stored in an order that differs from the table's, so the expected list of commands can only
    // come from the table and not from the order of the node's children.
    for (auto [key, value] : std::initializer_list<std::pair<const char*, int>>{
             {"ZigZag", 1}, {"Volume", 1}, {"TDMA", 10}, {"DSeriesMgrSMA", 1}, {"PIVOTS", 6},
             {"ChandelierExit", 3}, {"BollingerBands", 1}})
        host.node.DeclareItem(QString::fromLatin1(key), DovraData(value));
    overlays.CreateGridProps(host.node);

    overlays.Create_SyncOverlays();
    // One command per set bit. ChandelierExit 3 gives Long (1) and Short (2), PIVOTS 6 gives
    // Standard (2) and Fibonacci (4), and TDMA 10 gives A (2) and C (8).
    EXPECT_EQ(host.posted, (std::vector<unsigned>{ID_BollingerBands, ID_ChandelierLong, ID_ChandelierShort,
                                                  ID_PivotStandard, ID_PivotFibonacci, ID_SMAAnchor,
                                                  ID_TDemarkAverageA, ID_TDemarkAverageC, ID_VolumeOverlay,
                                                  ID_ZigZag}));
    // The switches must be 0 between posting and pumping. The posted commands are toggles, so a
    // switch left on would be turned off by its own restore.
    for (const char* key : {"BollingerBands", "ChandelierExit", "PIVOTS", "DSeriesMgrSMA", "TDMA", "Volume", "ZigZag"})
        EXPECT_EQ(Switch(key), 0) << key;

    host.PumpOverlayMessages();
    // Two commands for the Chandelier and two for the pivots end in one series each, while TDMA
    // makes one per bit. The average manager adds nothing here because the recording one builds no
    // series.
    EXPECT_EQ(PaneSeries(), (std::vector<QString>{"Price", "BB", "Chandelier", "PIVOTS", "TDMA-A", "TDMA-C",
                                                  "Volume", "ZigZag"}));
    EXPECT_EQ(Switch("ChandelierExit"), 3);
    EXPECT_EQ(Switch("PIVOTS"), 6);
    EXPECT_EQ(Switch("TDMA"), 10);
    EXPECT_EQ(Switch("DSeriesMgrSMA"), 1);
    EXPECT_EQ(Switch("BollingerBands"), 1);
    for (const char* tag : {"BB", "Chandelier", "PIVOTS", "TDMA-A", "TDMA-C", "Volume", "ZigZag"}) {
        EXPECT_EQ(Built()[QString::fromLatin1(tag)], 1) << tag;
        EXPECT_TRUE(overlays.SelectOverlay(QString::fromLatin1(tag))->IsObjectEoD()) << tag;
    }
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("TDMA-B")), nullptr);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("Chandelier"))->GetCalcType(), 3);
}

// --- Drop Overlay ------------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, DropOverlayTurnsOffTheLabelsVariant)
{
    Registration reg{"PIVOTS", "ZigZag"};
    host.node.DeclareItem(QStringLiteral("PIVOTS"), DovraData(6));
    overlays.CreateGridProps(host.node);
    overlays.Create_SyncOverlays();
    host.PumpOverlayMessages();
    // Removes the commands of the restore from the record, so the comparison below sees only what
    // the drop posted. The queue is already empty after the pump.
    host.posted.clear();
    // The callback reads contextLabel at the moment the command runs, so the test can change the
    // label without binding again.
    overlays.BindCommands(commands, [this] { return contextLabel; });

    GraphLabel fibo(static_cast<GraphDSeries*>(nullptr), QStringLiteral("pivot-fibo"));   // compared ignoring case
    contextLabel = &fibo;
    commands.Execute(ID_DropOverlay);
    host.PumpOverlayMessages();
    EXPECT_EQ(host.posted, (std::vector<unsigned>{ID_PivotFibonacci}));
    // Only the Fibonacci bit goes: 6 without 4 leaves 2. The shared series therefore stays shown
    // for the standard method.
    EXPECT_EQ(Switch("PIVOTS"), 2);
    EXPECT_TRUE(overlays.SelectOverlay(QStringLiteral("PIVOTS"))->IsObjectEoD());

    // Already off: nothing; a label of no overlay: nothing; no label: nothing.
    host.posted.clear();
    // The label still points to Fibonacci, whose bit is now clear. A posted toggle would switch it
    // on again, so dropping must look at the switch first.
    commands.Execute(ID_DropOverlay);
    GraphLabel zigzag(static_cast<GraphDSeries*>(nullptr), QStringLiteral("ZigZag"));
    contextLabel = &zigzag;
    commands.Execute(ID_DropOverlay);
    GraphLabel other(static_cast<GraphDSeries*>(nullptr), QStringLiteral("OHLC"));
    contextLabel = &other;
    commands.Execute(ID_DropOverlay);
    contextLabel = nullptr;
    commands.Execute(ID_DropOverlay);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(Update(ID_DropOverlay).IsEnabled());
}

// --- Advisor scripts ----------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, CreateEASeriesBuildsLocksAndReturns)
{
    Registration reg{"ZigZag", "EhlersMAMA", "PIVOTS"};
    overlays.CreateGridProps(host.node);
    bool matched = false;

    GraphDSeries* zz = overlays.CreateEASeries(QStringLiteral("zigzag"), matched);
    EXPECT_TRUE(matched);
    ASSERT_NE(zz, nullptr);
    EXPECT_EQ(zz->GetFlags() & 0x300, 0x300);
    EXPECT_TRUE(zz->IsObjectEoD());
    // The command was posted, yet the series is returned from the same call. That works only
    // because the overlay code pumps the host's queue before it looks the series up; the test
    // itself does not pump here.
    EXPECT_EQ(host.posted, (std::vector<unsigned>{ID_ZigZag}));

    // Second request: the same series, no toggle.
    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("ZigZag"), matched), zz);
    EXPECT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(Switch("ZigZag"), 1);

    // MAMA is built at once (not posted) and its tag differs: null.
    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("MAMA"), matched), nullptr);
    EXPECT_TRUE(matched);
    EXPECT_NE(overlays.SelectOverlay(QStringLiteral("EhlersMAMA")), nullptr);
    EXPECT_EQ(host.posted.size(), 1u);

    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("PIVOT-DEMARK"), matched), nullptr);
    // The name stands for a single pivot method, so only its bit 8 is set, although the call
    // returns null because the shared series has another tag.
    EXPECT_EQ(Switch("PIVOTS"), 8);

    // Not a script name, or the name of an unregistered kind: the base decides.
    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("Nonsense"), matched), nullptr);
    EXPECT_FALSE(matched);
    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("Keltner"), matched), nullptr);
    EXPECT_FALSE(matched);
}

// --- The popup ------------------------------------------------------------------------------

TEST_F(PriceOverlaysFixture, PopupOffersOnlyRegisteredKinds)
{
    Registration reg{"DSeriesMgrSMA", "ZigZag"};
    QObject owner;
    // Entries with children are submenus, and entries with id 0 and no text are separators.
    // "Period Axis" is no overlay, so it must come through untouched.
    std::unique_ptr<QMenu> menu(VantroMenu_Build(
        {{0, QStringLiteral("Simple Moving Averages (SMA)"),
          {{ID_SMAAnchor, QStringLiteral("EoD"), {}}, {ID_SMAnnnManageList, QStringLiteral("Manage List..."), {}}}},
         {0, QStringLiteral("Exponential Moving Averages (EMA)"),
          {{ID_EMAAnchor, QStringLiteral("EoD"), {}}, {ID_EMAnnnManageList, QStringLiteral("Manage List..."), {}}}},
         {0, QStringLiteral("Adaptive Moving Averages"),
          {{ID_OverlayMAMA, QStringLiteral("Ehlers (MAMA)"), {}}, {ID_OverlayKAMA, QStringLiteral("Kaufmans (KAMA)"), {}}}},
         {0, QString(), {}},
         {ID_BollingerBands, QStringLiteral("Bollinger Bands (BB)"), {}},
         {ID_ZigZag, QStringLiteral("Zig-Zag"), {}},
         {0, QString(), {}},
         {ID_PeriodAxis, QStringLiteral("Period Axis"), {}}},
        &owner));
    overlays.CreateGridProps(host.node);
    // Creates the manager before the popup is prepared, so that there is one to receive the menu.
    // Without this AddMenuItems would have nobody to go to.
    overlays.OnToggle(ID_SMAAnchor);
    overlays.PreparePopup(menu.get());

    EXPECT_TRUE(CMenu_ItemExists(menu.get(), ID_SMAAnchor));
    EXPECT_TRUE(CMenu_ItemExists(menu.get(), ID_SMAnnnManageList));
    EXPECT_TRUE(CMenu_ItemExists(menu.get(), ID_ZigZag));
    EXPECT_TRUE(CMenu_ItemExists(menu.get(), ID_PeriodAxis));
    for (unsigned id : std::initializer_list<unsigned>{ID_EMAAnchor, ID_EMAnnnManageList, ID_OverlayMAMA, ID_OverlayKAMA, ID_BollingerBands})
        EXPECT_FALSE(CMenu_ItemExists(menu.get(), id)) << id;
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The EMA and adaptive submenus lose all their items and disappear with them, and so does the
    // Bollinger item. The separators around what remains are neither doubled nor lost.
    EXPECT_EQ(texts, (QStringList{"Simple Moving Averages (SMA)", "-", "Zig-Zag", "-", "Period Axis"}));
    auto* m = static_cast<RecordingManager*>(overlays.Manager(Row("DSeriesMgrSMA")));
    EXPECT_EQ(m->menus, (std::vector<QMenu*>{menu.get()}));
}


// The SMA and EMA submenus list their periods from their first opening, before the
// averages were ever switched on, and again (once) once they are.
TEST_F(PriceOverlaysFixture, MovingAverageSubmenusListTheirPeriodsAtTheFirstOpening)
{
    Registration reg{"DSeriesMgrSMA", "DSeriesMgrEMA"};
    overlays.CreateGridProps(host.node);
    QObject owner;
    // Builds a new menu for every opening. PreparePopup changes the menu it is given, so using one
    // twice would mix the results of both runs.
    auto build = [&] {
        return std::unique_ptr<QMenu>(VantroMenu_Build(
            {{0, QStringLiteral("Simple Moving Averages (SMA)"),
              {{ID_SMAAnchor, QStringLiteral("EoD"), {}}, {ID_SMAnnnManageList, QStringLiteral("Manage List..."), {}}}},
             {0, QStringLiteral("Exponential Moving Averages (EMA)"),
              {{ID_EMAAnchor, QStringLiteral("EoD"), {}}, {ID_EMAnnnManageList, QStringLiteral("Manage List..."), {}}}}},
            &owner));
    };
    auto texts = [](QMenu* menu, unsigned listed) {
        QStringList out;
        // Finds the submenu through an item it holds rather than by position. If there is none the
        // list stays empty, and the comparison fails with a readable difference.
        if (QMenu* sub = PriceOverlays_MenuHolding(menu, listed))
            for (QAction* a : sub->actions())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    const QStringList sma = {"SMA005", "SMA010", "SMA020", "SMA040", "SMA050", "SMA100", "SMA200", "-", "EoD", "Manage List..."};
    const QStringList ema = {"EMA005", "EMA010", "EMA020", "EMA040", "EMA050", "EMA100", "EMA200", "-", "EoD", "Manage List..."};
    {
        SCOPED_TRACE("first opening, nothing switched on");
        std::unique_ptr<QMenu> menu = build();
        overlays.PreparePopup(menu.get());
        EXPECT_EQ(texts(menu.get(), ID_SMAnnnManageList), sma);
        EXPECT_EQ(texts(menu.get(), ID_EMAnnnManageList), ema);
        QMenu* sub = PriceOverlays_MenuHolding(menu.get(), ID_SMAnnnManageList);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(VantroAction_Id(sub->actions().at(2)), 33305u) << "the 20-period average";
    }
    {
        SCOPED_TRACE("the SMA switched on: its manager lists them");
        overlays.OnToggle(ID_SMAAnchor);
        std::unique_ptr<QMenu> menu = build();
        overlays.PreparePopup(menu.get());
        auto* m = static_cast<RecordingManager*>(overlays.Manager(Row("DSeriesMgrSMA")));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->menus, (std::vector<QMenu*>{menu.get()}));
        // Once a manager exists the listing is left to it, so the submenu stays as built. The EMA
        // has no manager yet and still gets its list from the overlay code.
        EXPECT_EQ(texts(menu.get(), ID_SMAnnnManageList), (QStringList{"EoD", "Manage List..."}))
            << "the recording manager adds none itself: none added twice";
        EXPECT_EQ(texts(menu.get(), ID_EMAnnnManageList), ema);
    }
}
}   // namespace PriceOverlaysTest

namespace PriceOverlaysTest {

// --- The library's own kinds --------------------------------------------------------------

TEST(PriceOverlaysTable, TheLibraryRegistersTheMovingAverageManagersTheResultSeriesAndTheVolume)
{
    // One kind per line: the kinds this library brings.
    const QStringList own = {
        QStringLiteral("DSeriesMgrSMA"),
        QStringLiteral("DSeriesMgrEMA"),
        QStringLiteral("CTA"),
        QStringLiteral("Volume"),
        QStringLiteral("BollingerBands"),
        QStringLiteral("Keltner"),
        QStringLiteral("PriceChannels"),
        QStringLiteral("ChandelierExit"),
        QStringLiteral("IchimokuCloud"),
        QStringLiteral("ParabolicSAR"),
        QStringLiteral("ZigZag"),
        QStringLiteral("Reversals"),
        QStringLiteral("PricebyVolume"),
        QStringLiteral("PricebyShorts"),
        QStringLiteral("Kaufman"),
        QStringLiteral("TDemark"),
        QStringLiteral("PIVOTS"),
        QStringLiteral("EhlersMAMA"),
        QStringLiteral("MMA"),
        QStringLiteral("Rainbow"),
        QStringLiteral("TDMA"),
    };
    for (size_t r = 0; r < PriceOverlays_Table().size(); ++r) {
        const QString key = QString::fromLatin1(PriceOverlays_Table()[r].switchKey);
        // Compares in both directions: a listed kind that is not registered fails, and so does a
        // registered kind that is not in the list.
        EXPECT_EQ(PriceOverlays_IsRegistered(int(r)), own.contains(key)) << key.toStdString();
    }
}

// --- The advisor result series --------------------------------------------------------------

TEST_F(PriceOverlaysFixture, ResultSeriesIsBuiltHiddenOnceAfterARestore)
{
    Registration reg{"CTA", "ZigZag"};
    host.node.DeclareItem(QStringLiteral("ZigZag"), DovraData(1));
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    overlays.Create_SyncOverlays();
    // No switch to clear: it is asked for first, so it joins right after the price.
    EXPECT_EQ(host.posted, (std::vector<unsigned>{ID_EAResultSeries, ID_ZigZag}));
    host.PumpOverlayMessages();
    EXPECT_EQ(PaneSeries(), (std::vector<QString>{"Price", "CTA", "ZigZag"}));
    GraphDSeries* cta = overlays.SelectOverlay(QStringLiteral("CTA"));
    ASSERT_NE(cta, nullptr);
    EXPECT_FALSE(cta->IsObjectEoD());
    EXPECT_TRUE(cta->IsOverlay());

    // A second request (a second restore, a view that built one) adds nothing.
    commands.Execute(ID_EAResultSeries);
    // Shows the hidden series by hand. The repeated command must leave it shown, which tells this
    // command apart from the toggles that would now hide it.
    cta->ObjectEoD(1);
    commands.Execute(ID_EAResultSeries);
    EXPECT_EQ(Built()[QStringLiteral("CTA")], 1);
    EXPECT_TRUE(cta->IsObjectEoD());
    EXPECT_EQ(PaneSeries().size(), 3u);
    // No stored switch: a restore always asks for it.
    overlays.Create_SyncOverlays();
    // Each restore posts the command once, which makes two. The two direct runs in between do not
    // count, since they do not go through the host's post.
    EXPECT_EQ(std::count(host.posted.begin(), host.posted.end(), unsigned(ID_EAResultSeries)), 2);
    EXPECT_TRUE(Update(ID_EAResultSeries).IsEnabled());
}

TEST_F(PriceOverlaysFixture, AdvisorAsksForTheResultSeriesByName)
{
    Registration reg{"CTA"};
    overlays.CreateGridProps(host.node);
    bool matched = false;
    GraphDSeries* cta = overlays.CreateEASeries(QStringLiteral("cta"), matched);
    EXPECT_TRUE(matched);
    // The series is returned here, other than for "MAMA", because its tag is the same as the
    // script name.
    ASSERT_NE(cta, nullptr);
    EXPECT_EQ(cta->GetTag(), QStringLiteral("CTA"));
    EXPECT_EQ(cta->GetFlags() & 0x300, 0x300);
    // Asked again: the same series, nothing built.
    EXPECT_EQ(overlays.CreateEASeries(QStringLiteral("CTA"), matched), cta);
    EXPECT_EQ(Built()[QStringLiteral("CTA")], 1);
}

TEST_F(PriceOverlaysFixture, WithoutItsRegistrationNoResultSeries)
{
    Registration none{};
    overlays.CreateGridProps(host.node);
    overlays.Create_SyncOverlays();
    EXPECT_TRUE(host.posted.empty());
    // Even a direct request builds nothing while no factory is registered.
    overlays.OnToggle(ID_EAResultSeries);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("CTA")), nullptr);
}

// --- The chart menu's overlay items --------------------------------------------------------

TEST_F(PriceOverlaysFixture, ChartPopupKeepsRegisteredItemsAndDropsSubmenusLeftWithEchoes)
{
    Registration reg{"DSeriesMgrSMA", "ZigZag"};
    QObject owner;
    std::unique_ptr<QMenu> menu(Vantroplot_LoadMenu(IDR_OHLCV_CHART_MENU, &owner));
    QMenu* popup = VantroMenu_SubMenu(menu.get(), 1);
    ASSERT_NE(popup, nullptr);
    // Before: every kind's item is listed, the SMA "EoD" twice (SMA and TDMA submenus).
    for (unsigned id : {32830u, 32944u, 32945u, 33121u, 33082u, 33605u, 33077u, 33101u, 32916u, 32918u, 32920u,
                        33062u, 33250u, 33089u, 33056u, 33037u, 33300u, 33301u, 33400u, 33401u, 32975u, 33043u,
                        33105u, 33230u, 33231u, 33232u, 33050u})
        EXPECT_TRUE(CMenu_ItemExists(popup, id)) << id;
    overlays.CreateGridProps(host.node);
    overlays.PreparePopup(popup);

    QStringList titles;
    for (QAction* a : popup->actions())
        titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(titles, (QStringList{"Simple Moving Averages (SMA)", "-", "Markups", "-", "Zig-Zag", "-", "Period Axis",
                                   "-", "Copy Image", "Copy", "Paste", "-", "Modelling Trade...", "Market Replay",
                                   "Expert Advisor", "-", "Properties..."}));
    QMenu* sma = VantroMenu_SubMenu(popup, 0);
    ASSERT_NE(sma, nullptr);
    // The seven periods and a separator before "EoD", though the SMA was never switched on.
    EXPECT_EQ(sma->actions().size(), 10);
    EXPECT_TRUE(CMenu_ItemExists(sma, 33305));
    EXPECT_TRUE(CMenu_ItemExists(sma, ID_SMAAnchor));
    EXPECT_TRUE(CMenu_ItemExists(sma, ID_SMAnnnManageList));
}

// The real volume overlay: a volume series marked as overlay, shown and hidden by the
// command, whose label offers the overlay popup led by the command itself.
TEST_F(PriceOverlaysFixture, RealVolumeOverlayToggledTwice)
{
    host.view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(45292, 120)));
    overlays.CreateGridProps(host.node);
    overlays.OnToggle(ID_VolumeOverlay);
    // No Registration in this test, so the library's own factory builds the series, and the cast
    // confirms its type.
    auto* volume = dynamic_cast<GraphDSeriesVolume*>(overlays.SelectOverlay(QStringLiteral("Volume")));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->IsOverlay(), 1);
    EXPECT_EQ(volume->GetDrawStyle(), int(DrawStyleVolume_Bars));
    EXPECT_EQ(overlays.GetSwitch(Row("Volume")), 1);
    // Runs the calculation directly, since this test does not paint. The label is asked for only
    // after it.
    volume->RecalcDSet(GRM_DSet, 1);
    GraphLabel* label = volume->SelectLabel();
    ASSERT_NE(label, nullptr);
    QPoint at;
    QMenu* popup = label->DoContextMenu(nullptr, at);
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(popup->actions().isEmpty());
    EXPECT_EQ(VantroAction_Id(popup->actions().first()), ID_VolumeOverlay);
    overlays.OnToggle(ID_VolumeOverlay);
    EXPECT_EQ(overlays.GetSwitch(Row("Volume")), 0);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("Volume")), volume);   // kept, hidden
    EXPECT_EQ(host.volumeShown, (std::vector<int>{1, 0}));
}

TEST_F(PriceOverlaysFixture, RealManagerPeriodItemTwice)
{
    host.view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(45292, 120)));
    overlays.CreateGridProps(host.node);
    overlays.BindCommands(commands, nullptr);
    commands.Execute(ID_SMAAnchor);
    ASSERT_NE(overlays.Manager(Row("DSeriesMgrSMA")), nullptr);

    // 33305 is the 20-period simple average: the first run adds it, the second removes it.
    commands.Execute(33305);
    GraphDSeries* sma = overlays.SelectOverlay(QStringLiteral("SMA020"));
    ASSERT_NE(sma, nullptr);
    EXPECT_EQ(Update(33305).GetCheck(), 1);
    commands.Execute(33305);
    // Removing a period takes its series off the pane altogether, unlike the single overlays,
    // which stay there hidden when switched off.
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("SMA020")), nullptr);
    EXPECT_EQ(Update(33305).GetCheck(), 0);
    // The EMA range does not reach the SMA manager: it switches the EMA on and adds
    // its own 20-period average.
    commands.Execute(33405);
    EXPECT_EQ(overlays.SelectOverlay(QStringLiteral("SMA020")), nullptr);
    EXPECT_NE(overlays.SelectOverlay(QStringLiteral("EMA020")), nullptr);
    EXPECT_EQ(overlays.GetSwitch(Row("DSeriesMgrEMA")), 1);
}

}   // namespace PriceOverlaysTest
