#pragma once
// The price chart's overlays: one registry row per kind (its switch in the chart node,
// flag or bits, commands, series tags, label and script names, lock test, axis and
// factory) and PriceOverlays, the per-chart logic every overlay command reads that
// table through: toggles and their update handlers, re-creation after a restore, Drop
// Overlay, the chart popup and the series requests of advisor scripts.
//
// A kind is usable once its factory is registered (PriceOverlays_RegisterSeries or
// PriceOverlays_RegisterManager, from the library that brings the series). An
// unregistered kind has no menu item and does nothing; its stored switch is bound but
// never changed, so a later build that knows the kind restores it.
//
// Ownership: the pane owns every overlay series (one reference, taken at attachment);
// PriceOverlays owns the moving-average managers and deletes them with itself. The
// host (the price chart window) outlives its PriceOverlays.
// Threads: user-interface thread only; CreateEASeries pumps the thread's messages.
// No value: a switch that is absent reads 0; SelectOverlay returns null for an overlay
// not built yet.
#include "Dovrabase.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class GraphDSeries;
class GraphForm;
class GraphLabel;
class GraphObject;
class QMenu;
class QObject;
class VantroCmdUI;
class VantroCommandMap;

enum class PriceOverlayKind : int {
    Flag,           // one series, switch 0 or 1
    Bits,           // one series drawing every variant whose bit is set
    SeriesPerBit,   // one series per bit (Tom DeMark averages)
    Manager,        // a moving-average manager, switch 0 or 1
    Result,         // the hidden advisor result series: no switch, no menu item; built
                    // once after a restore, shown by the advisor run
};

// One variant of a kind: its command and names. A flag or manager has one.
struct PriceOverlayVariant
{
    unsigned command;
    int bit;                  // 0 for a flag or manager
    const char* menuText;
    const char* label;        // legend-label tag Drop Overlay compares; null: none
    const char* script;       // the name CreateEASeries accepts
    const char* seriesTag;    // SeriesPerBit only: the variant's series
};

struct PriceOverlayRow
{
    const char* switchKey;    // integer item of the chart node (Result: the registry key only)
    PriceOverlayKind kind;
    const char* seriesTag;    // Flag and Bits kinds
    const char* yAxis;        // "Price", or "Volume" for the volume histogram
    bool lockTest;            // item disabled while the series carries an advisor lock
    int declareRank;          // order of the switch declarations in the chart node
    int managerType;          // Manager kind: 1 simple, 2 exponential
    unsigned manageListCommand;   // Manager kind: "Manage List..."
    // Bits kind: the series is built with the switch bits (true) or with the bit of the
    // command that builds it (false); on every toggle it recalculates (true).
    bool bitsRebuild;
    std::vector<PriceOverlayVariant> variants;
};

// The moving-average manager as the price chart drives it.
class PriceOverlayManager
{
public:
    virtual ~PriceOverlayManager() = default;
    // Binds under the chart node, registers under the chart and rebuilds the averages
    // saved under its node. `window` receives the commands of its menu items.
    virtual void Create(GraphObject* chart, QObject* window, const DovraField& chartNode, GraphDSeries* price) = 0;
    // Shows or hides the manager's averages and labels.
    virtual int ObjectEoD(int on) = 0;
    // Period items of the chart popup (inserted before the manager's "EoD" item).
    virtual void AddMenuItems(QMenu* popup) = 0;
    virtual void OnDSeriesRange(unsigned id) = 0;
    virtual void OnUpdateDSeriesRange(VantroCmdUI& ui) = 0;
};

// Factories: a new series with one reference (the tag, and the bits or command bit of
// a Bits kind, else 0); a new manager for the pane and type.
using PriceOverlaySeriesFactory = std::function<GraphDSeries*(const QString& tag, int bits)>;
using PriceOverlayManagerFactory = std::function<std::unique_ptr<PriceOverlayManager>(GraphForm* pane, int type)>;

// The registry, in the order a restore re-creates the kinds (which is the order their
// series join the pane).
const std::vector<PriceOverlayRow>& PriceOverlays_Table();
// Index of the row of that switch key; -1 when none.
int PriceOverlays_Row(const QString& switchKey);
// Fill a row's factory; an empty function unregisters. Return the previous one.
PriceOverlaySeriesFactory PriceOverlays_RegisterSeries(const QString& switchKey, PriceOverlaySeriesFactory factory);
PriceOverlayManagerFactory PriceOverlays_RegisterManager(const QString& switchKey, PriceOverlayManagerFactory factory);
bool PriceOverlays_IsRegistered(int row);
// The menu or submenu of `menu` that lists the command itself; null when none does.
QMenu* PriceOverlays_MenuHolding(QMenu* menu, unsigned id);

// What the overlays take from their chart.
class PriceOverlayHost
{
public:
    virtual ~PriceOverlayHost() = default;
    virtual GraphForm* OverlayPane() const = 0;
    // The chart object (owner of the overlays' settings, parent of the managers) and its
    // window (null for a chart without one).
    virtual GraphObject* OverlayOwner() = 0;
    virtual QObject* OverlayWindow() { return nullptr; }
    virtual DovraField OverlayChartNode() const = 0;
    // Attaches a new overlay on ("Period", yAxis); the caller then drops its reference.
    virtual void AttachOverlay(GraphDSeries* series, const QString& yAxis) = 0;
    // The volume overlay was shown or hidden: its axis follows, and the zoom period is
    // set again.
    virtual void OverlayVolumeShown(int on) = 0;
    // RecalcLayout(24) and a repaint.
    virtual void OverlayRelayout() = 0;
    // WM_COMMAND to the chart window itself; and the pump that runs such posts.
    virtual void PostOverlayCommand(unsigned id) = 0;
    virtual void PumpOverlayMessages() = 0;
};

class PriceOverlays
{
public:
    explicit PriceOverlays(PriceOverlayHost& host);
    ~PriceOverlays();
    PriceOverlays(const PriceOverlays&) = delete;
    PriceOverlays& operator=(const PriceOverlays&) = delete;

    // Declares the switches under the chart node (stored values win), with the legacy
    // migrations: "SMAnnn"/"EMAnnn" become "DSeriesMgrSMA"/"DSeriesMgrEMA" (value and
    // children kept), "SMAnnnEoD" and "EMAnnnEoD" go.
    void CreateGridProps(const DovraField& chartNode);
    int GetSwitch(int row) const;
    void SetSwitch(int row, int value);

    // Commands: every kind's toggles with update handlers, the managers' period ranges
    // and "Manage List...", Drop Overlay (acting on `contextLabel()`).
    void BindCommands(VantroCommandMap& map, std::function<GraphLabel*()> contextLabel);
    void OnToggle(unsigned id);
    void OnUpdateToggle(VantroCmdUI& ui) const;
    void OnDropOverlay(GraphLabel* label);

    // After a restore: clears each set flag or bit and posts its command, in table order;
    // a registered result series is asked for by its own command in the same order.
    void Create_SyncOverlays();

    // A series by name for an advisor script: an existing series is returned as it is;
    // a script name of a registered kind builds the overlay (posted, then the pump
    // runs) and the series of that name, when there is one now, is locked (0x300) and
    // returned. `matched` tells whether the name was a script name.
    GraphDSeries* CreateEASeries(const QString& name, bool& matched);

    // The chart popup: drops the items of unregistered kinds (and submenus left empty),
    // then lets each existing manager add its period items.
    void PreparePopup(QMenu* popup) const;

    PriceOverlayManager* Manager(int row) const;
    GraphDSeries* SelectOverlay(const QString& tag) const;
    DovraField ManagerNode(int row) const;

private:
    struct Hit
    {
        int row = -1;
        int variant = -1;
    };
    static Hit FindCommand(unsigned id);
    GraphDSeries* PriceSeries() const;
    GraphDSeries* Build(int row, const QString& tag, int bits);
    void ToggleFlag(int row);
    void ToggleBits(int row, int variant);
    void ToggleSeriesPerBit(int row, int variant);
    void ToggleManager(int row);
    void BuildResult(int row);

    PriceOverlayHost& m_host;
    std::vector<DovraData> m_switches;
    std::vector<DovraField> m_managerNodes;
    std::vector<std::unique_ptr<PriceOverlayManager>> m_managers;
};
