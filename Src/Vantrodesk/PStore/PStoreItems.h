#pragma once
// The personal data store's tree rules without windows: the kinds of item (by
// their "$" attribute), new items and their first free names, the clipboard's
// paste naming, exchange files (import with unique names, export), the store
// size text and the monitors' settings groups.
//
// Ownership: every function works on the caller's tree and keeps nothing.
// Threads: the store's own thread (the user-interface thread). "No value": a
// void field means "none"; functions that refuse raise an error event.
#include "DovraField.h"
#include "EventKeys.h"
#include "MonitorScan.h"

#include <QString>
#include <array>
#include <vector>

class VantroMgr;

namespace PStoreKey {
inline const QString Marker = QStringLiteral("$ZAZezoz");
inline const QString WSEvent = QStringLiteral("$WSEvent");
inline const QString Folder = QStringLiteral("$Folder");
inline const QString DataSet = QStringLiteral("$DataSet");
inline const QString OHLCv = QStringLiteral("OHLCv");
inline const QString TradeSet = QStringLiteral("$TradeSet");
inline const QString EventSet = EventKey::EventSet;
inline const QString TimeSet = QStringLiteral("$TimeSet");
inline const QString ShadeSet = QStringLiteral("$ShadeSet");
inline const QString Root = QStringLiteral("$Root");
inline const QString Shorts = QStringLiteral("$SHORTS");
inline const QString Filename = QStringLiteral("Filename");
inline const QString Config = QStringLiteral("Config");
inline const QString ImportFormats = QStringLiteral("ImportFormats");
inline const QString Utils = QStringLiteral("Utils");
inline const QString Exchange = QStringLiteral("Vdeskws");
inline const QString ExchangeValue = QStringLiteral("ZAZezoz");
} // namespace PStoreKey

enum class PSKind { None, Root, Folder, DataSet, TradeSet, EventSet, TimeSet, ShadeSet, Other };

// The kind of an item: the root (no parent), else by its "$" attribute.
PSKind PStore_KindOf(const DovraField& item);
// The root or a folder: where new items and pastes go.
bool PStore_IsContainer(const DovraField& item);

// Appends a new item of the kind (Folder, DataSet, TradeSet, EventSet, TimeSet,
// ShadeSet) below the root or a folder under the first free of its base name,
// "<base>(0)" .. "<base>(8)"; void when all ten are taken or the parent is no
// container. The store is marked modified and told of the insertion.
DovraField PStore_NewItem(VantroMgr* mgr, const DovraField& parent, PSKind kind);

// Appends the pasted field's store items to the container: a name already
// taken becomes "%s - Copy", then "%s - Copy(1)", ...; children of other kinds
// are skipped. Returns how many were appended.
int PStore_Paste(VantroMgr* mgr, const DovraField& target, const DovraField& pasted);

// Appends the items of an exchange file's root (named "Vdeskws", value
// "ZAZezoz", both ignoring case; else an error event under `module`) to the
// target, each under a name unique among the target's children; trade sets and
// other items are skipped. Returns how many were appended.
int PStore_ImportExchange(VantroMgr* mgr, const DovraField& target, const DovraField& exchangeRoot, const QString& module);
// Reads an exchange file (never saved) and imports it as above.
int PStore_ImportExchangeFile(VantroMgr* mgr, const DovraField& target, const QString& path, const QString& module);
// Writes a new exchange file holding a copy of the item.
void PStore_ExportExchangeFile(const DovraField& item, const QString& path);

// The store size as the property list shows it.
QString PStore_SizeText(quint64 bytes);

// ---- property lists
struct PStorePropRow {
    QString name;
    QString value;
    QString description;
};
// An empty heading: the item is not of the list's kind (the list stays empty).
struct PStorePropList {
    QString heading;
    QString headingDescription;
    std::vector<PStorePropRow> rows;
};
// The kind as the lists show it: "NULL", "Root", "Folder", "Unknown", or a data
// set's "OHLCv", "Events", "Trades", "Shades", "Times".
QString PStore_KindText(const DovraField& item);
PStorePropList PStore_StoreProps(const QString& path, quint64 sizeBytes);
PStorePropList PStore_DataSetProps(const DovraField& item);
PStorePropList PStore_ShadeSetProps(const DovraField& item);

// ---- monitors
// The three monitors of a personal store, in slot order.
struct PStoreMonitorKind {
    const char* group;       // settings group below the root's "Config"
    const char* wildcardKey;
    const char* pumpName;
    const char* format;      // the parsing style handed to the import ("" for the merge)
    MonitorRule rule;
};
inline constexpr std::array<PStoreMonitorKind, 3> kPStoreMonitors{{
    {.group = "BulkOHLCvEoD", .wildcardKey = "Wildcard4EoD", .pumpName = "ZAZezoz", .format = "StockEasy",
     .rule = MonitorRule::Plain},
    {.group = "BulkZAZezozMerge", .wildcardKey = "Wildcard4Merge", .pumpName = "ZAZezozMerge", .format = "",
     .rule = MonitorRule::Merge},
    {.group = "BulkY2DateShorts", .wildcardKey = "Wildcard4Y2Date", .pumpName = "ZAZezozY2Date", .format = "ASIC - CSV",
     .rule = MonitorRule::Plain},
}};
// The slot's settings group (void when the root has no "Config" or no such
// group). Moves the older names first ("BulkZAZezoz", "Wildcard4EoD" of the
// merge group).
DovraField PStore_MonitorGroup(const DovraField& root, int slot);
// The slot's job when its monitor is switched on and has a folder and a
// wildcard; false otherwise.
bool PStore_MonitorJob(const DovraField& root, int slot, MonitorJob& job);
