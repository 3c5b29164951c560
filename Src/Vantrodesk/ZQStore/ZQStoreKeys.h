#pragma once
// The product data store's names in one place: node markers, disk extensions,
// file names and exchange-file keys. Every other file of the store reads them
// from here.
//
// Threads: constants only. "No value": an empty extension means the kind has
// no place of its own on disk.
#include "EventKeys.h"

#include <QList>
#include <QString>

namespace ZQSKey {
// Markers (attributes whose presence tells a node's kind).
inline const QString ZQStore = QStringLiteral("$ZQStore");
inline const QString WSEvent = QStringLiteral("$WSEvent");
inline const QString Root = QStringLiteral("$Root");
inline const QString Country = QStringLiteral("$Country");
inline const QString Market = QStringLiteral("$Market");
inline const QString Markup = QStringLiteral("$Markup");
inline const QString Folder = QStringLiteral("$Folder");
inline const QString DataSet = QStringLiteral("$DataSet");
inline const QString OHLCvs = QStringLiteral("$OHLCvs");
inline const QString EventSet = EventKey::EventSet;
inline const QString TimeSet = QStringLiteral("$TimeSet");
inline const QString ShadeSet = QStringLiteral("$ShadeSet");
inline const QString TradeSet = QStringLiteral("$TradeSet");
// Markers of price data sets written by older versions.
inline const QString LegacyOHLCv1 = QStringLiteral("$OHLCv");
inline const QString LegacyOHLCv2 = QStringLiteral("OHLCv");

// Root and node attributes.
inline const QString Filename = QStringLiteral("Filename");
inline const QString Config = QStringLiteral("Config");
inline const QString Description = QStringLiteral("Description");
inline const QString ImportFormats = QStringLiteral("ImportFormats");

// Disk layout.
inline const QString RootFile = QStringLiteral("Vdeskzqs.Vdeskroot");
inline const QString RootDir = QStringLiteral("Root.Vdeskzqs");
inline const QString CorruptSuffix = QStringLiteral(".corrupt");

// Workspace entries: root attribute "ZQStore", one child "ZQS" per store.
inline const QString WSList = QStringLiteral("ZQStore");
inline const QString WSEntry = QStringLiteral("ZQS");

// Exchange files and the clipboard field.
inline const QString ExchangeRoot = QStringLiteral("Vdeskws");
inline const QString ExchangeKind = QStringLiteral("ZAZezoz");
inline const QString ClipboardField = QStringLiteral("ZQStore");
inline const QString ExtDataset = QStringLiteral("Vdesk#Dataset");
inline const QString ExtShadeset = QStringLiteral("Vdesk#Shadeset");
inline const QString ExtShades = QStringLiteral("Vdesk#Shades");
} // namespace ZQSKey

// The kinds of node a store holds, with their marker and disk extension.
enum class ZQSKind { None, Root, Country, Market, Markup, Folder, OHLCvs, EventSet, TimeSet, ShadeSet, TradeSet };

struct ZQSKindInfo {
    ZQSKind kind;
    QString marker;       // the marker that tells this kind
    QString extension;    // with its dot; empty: no disk place of its own
    QString baseName;     // first candidate name of a new item; empty: not made here
    QString typeText;     // as shown in property lists
};

// Directory kinds (country, market, markup, folder) and page-file kinds
// (price, event, shade, time sets), in the order the disk-path rule tests them.
const QList<ZQSKindInfo>& ZQS_Kinds();
const ZQSKindInfo& ZQS_KindInfo(ZQSKind kind);
