/*
 * Reads and writes the items a workspace keeps under its root attributes, and holds the
 * process-wide list of attached stores together with the callbacks told of its changes. Finding,
 * recording and dropping a store entry all resolve both paths first, so a relative and an absolute
 * spelling of one file match. The attached stores, their watches and the table of list names each
 * live in a function-local static, built on first use. Changes to the store list are finished
 * before the watches are called, so a watch that reads the list sees the new state.
 */
#include "WSWorkspace.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

bool WS_IsWorkspace(const VantroMgr* mgr)
{
    return mgr && mgr->GetRoot().r_Attr().Exists(WSKey::Vdeskws);
}

void DeclareWorkspaceDefaults(VantroMgr* workspace, bool created)
{
    if (!workspace)
        return;
    DovraField root = workspace->GetRoot();
    DovraAttr attrs = root.r_Attr();
    // completeBaseName cuts only the last suffix: "My.Desk.Vdeskws" names the root "My.Desk".
    if (root.GetName().isEmpty())
        root.r_name().c_name(QFileInfo(workspace->GetFilename()).completeBaseName());
    if (created && !attrs.Exists(WSKey::Vdeskws))
        attrs.DeclareItem(WSKey::Vdeskws);
    // A key is declared only when absent, so a second run on the same file adds nothing. The other
    // store lists are not declared here; WS_RecordStoreEntry declares one when its first entry is
    // recorded.
    for (const QString& key : {WSKey::ZAZezoz, WSKey::DEDuviv, WSKey::WDStore, WSKey::WSFolio, WSKey::Root})
        if (!attrs.Exists(key))
            attrs.DeclareItem(key);
}

DovraField WS_Config(VantroMgr* workspace)
{
    if (!workspace)
        return DovraField();
    DovraAttr attrs = workspace->GetRoot().r_Attr();
    if (!attrs.Exists(WSKey::Config))
        return attrs.DeclareItem(WSKey::Config);
    return attrs.SelectItem(WSKey::Config);
}

QString WS_ConfigText(VantroMgr* workspace, const QString& key)
{
    if (!workspace)
        return QString();
    // Selects the item instead of going through WS_Config, which would declare a missing "Config"
    // merely because somebody read a setting.
    DovraField config = workspace->GetRoot().r_Attr().SelectItem(WSKey::Config);
    if (!config)
        return QString();
    DovraField item = config.SelectItem(key);
    return item ? item.r_data().c_wstr() : QString();
}

QList<VantroMgr*>& g_lstDStores()
{
    static QList<VantroMgr*> list;
    return list;
}

std::optional<Qelpos> WS_DocumentPosition(const QString& path)
{
    // Both numbers must be present, but only the second is used: "3:120" and "-1 : 120" both give
    // 120, while "120" and "3:" give nothing.
    static const QRegularExpression form(QStringLiteral("^\\s*(-?\\d+)\\s*:\\s*(\\d+)\\s*$"));
    const QRegularExpressionMatch m = form.match(path);
    bool ok = false;
    // ok stays false when the form does not match, and toULongLong clears it for a number beyond
    // 64 bits, so one test covers both failures.
    const Qelpos pos = m.hasMatch() ? Qelpos(m.captured(2).toULongLong(&ok)) : 0;
    if (!ok)
        return std::nullopt;
    return pos;
}

bool WS_IsPriceDataSet(const DovraField& node)
{
    const DovraAttr attrs = node.r_Attr();
    for (const char* marker : {"$OHLCvs", "$OHLCv", "OHLCv"})
        if (attrs.Exists(QString::fromLatin1(marker)))
            return true;
    return false;
}

VantroMgr* WS_SelectDStore(const QString& rootName)
{
    for (VantroMgr* mgr : g_lstDStores())
        if (mgr && mgr->GetRootname().compare(rootName, Qt::CaseInsensitive) == 0)
            return mgr;
    return nullptr;
}

void WS_RefuseAttachedName(const QString& rootName)
{
    if (WS_SelectDStore(rootName))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantrodeskApp::InsertDStore"))
            .Message(QStringLiteral("Application data store [%1] already exists").arg(rootName))
            .Throw();
}

namespace {

QMap<int, std::function<void()>>& storeWatches()
{
    static QMap<int, std::function<void()>> watches;
    return watches;
}

void storesChanged()
{
    // A watch may drop itself when it hears of the change.
    const QMap<int, std::function<void()>> watches = storeWatches();
    // The round runs over the copy, so a watch dropped by an earlier one in the same round is
    // still called once more.
    for (const std::function<void()>& changed : watches)
        changed();
}

} // namespace

int WS_WatchDStores(std::function<void()> changed)
{
    // Ids count up from 1 and are not handed out again, so dropping an id twice cannot remove a
    // later watch.
    static int last = 0;
    storeWatches().insert(++last, std::move(changed));
    return last;
}

void WS_DropDStoresWatch(int id)
{
    storeWatches().remove(id);
}

void WS_InsertDStore(VantroMgr* mgr)
{
    if (!mgr)
        return;
    // Comes before the append: a refused store changes neither the list nor anything the watches
    // see.
    WS_RefuseAttachedName(mgr->GetRootname());
    g_lstDStores().append(mgr);
    storesChanged();
}

bool WS_RemoveDStore(VantroMgr* mgr)
{
    const bool removed = g_lstDStores().removeAll(mgr) > 0;
    if (removed)
        storesChanged();
    return removed;
}

void WS_DeleteAllDStores()
{
    QList<VantroMgr*> all;
    // The list is emptied before the watches run and the stores are deleted last, so no watch can
    // find a pointer here to a store already destroyed.
    all.swap(g_lstDStores());
    if (!all.isEmpty())
        storesChanged();
    qDeleteAll(all);
}

namespace {
QList<WSStoreList>& StoreLists()
{
    // Several lists share the child name "PDS", so a child's name alone does not tell which list
    // it belongs to.
    static QList<WSStoreList> lists{
        {WSKey::ZQStore, QStringLiteral("ZQS")}, {WSKey::ZAZezoz, QStringLiteral("PDS")},
        {WSKey::DEDuviv, QStringLiteral("QDS")}, {WSKey::WDStore, QStringLiteral("WDS")},
        {WSKey::WSFolio, QStringLiteral("PDS")}, {WSKey::WSModel, QStringLiteral("PDS")},
        {WSKey::WSAdvisor, QStringLiteral("WSA")}};
    return lists;
}
} // namespace

const QList<WSStoreList>& WS_StoreLists()
{
    return StoreLists();
}

void WS_RegisterStoreList(const WSStoreList& list)
{
    for (WSStoreList& known : StoreLists())
        if (known.attribute == list.attribute) {
            // Only the child name is replaced; the list keeps its place, and with it the restore
            // order.
            known.child = list.child;
            return;
        }
    StoreLists().append(list);
}

int WS_AbsoluteStorePaths(VantroMgr* workspace, const QString& fromFolder)
{
    if (!workspace)
        return 0;
    const QDir base(fromFolder);
    int changed = 0;
    DovraAttr attrs = workspace->GetRoot().r_Attr();
    for (const WSStoreList& list : WS_StoreLists()) {
        DovraField item = attrs.SelectItem(list.attribute);
        if (!item)
            continue;
        for (int i = 0; i < item.GetCount(); ++i) {
            DovraField entry = item.Child(i);
            const QString path = entry.r_data().c_wstr();
            if (path.isEmpty() || !QDir::isRelativePath(path))
                continue;
            // With fromFolder "/desk/ws", the entry "../data/a" becomes "/desk/data/a".
            entry.r_data() = QDir::cleanPath(base.absoluteFilePath(path));
            ++changed;
        }
    }
    return changed;
}

// ---- entries of the store lists ---------------------------------------------
QString WS_ResolveStoreEntry(VantroMgr* workspace, const QString& entry)
{
    if (entry.isEmpty())
        return entry;
    if (!QDir::isRelativePath(entry) || !workspace)
        return QDir::cleanPath(entry);
    return QDir::cleanPath(QFileInfo(workspace->GetFilename()).absoluteDir().absoluteFilePath(entry));
}

namespace {
// Expects wanted to be resolved already, since only the entry's own text is resolved here.
bool NamesPath(VantroMgr* workspace, const DovraField& entry, const QString& wanted)
{
    const QString text = entry.r_data().c_wstr();
    return !text.isEmpty() && WS_ResolveStoreEntry(workspace, text).compare(wanted, Qt::CaseInsensitive) == 0;
}
} // namespace

int WS_FindStoreEntry(VantroMgr* workspace, const QString& attribute, const QString& path)
{
    if (!workspace || path.isEmpty())
        return 0;
    const DovraField list = workspace->GetRoot().r_Attr().SelectItem(attribute);
    if (!list)
        return 0;
    const QString wanted = WS_ResolveStoreEntry(workspace, path);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (NamesPath(workspace, list.Child(i), wanted))
            return i + 1;
    }
    return 0;
}

bool WS_RecordStoreEntry(VantroMgr* workspace, const QString& attribute, const QString& path)
{
    if (!workspace || path.isEmpty() || WS_FindStoreEntry(workspace, attribute, path))
        return false;
    QString child = attribute;
    for (const WSStoreList& list : WS_StoreLists()) {
        if (list.attribute == attribute)
            child = list.child;
    }
    // The path is stored as given: a relative one stays relative and keeps following the
    // workspace's folder.
    workspace->GetRoot().r_Attr().DeclareItem(attribute).r_Desc().PushBack(child, DovraData(path));
    workspace->SetModified();
    return true;
}

int WS_DropStoreEntries(VantroMgr* workspace, const QString& attribute, const QStringList& paths)
{
    if (!workspace)
        return 0;
    DovraField list = workspace->GetRoot().r_Attr().SelectItem(attribute);
    if (!list)
        return 0;
    // Resolved once, ahead of the loop, because each entry is compared with the whole list.
    QStringList wanted;
    for (const QString& path : paths) {
        if (!path.isEmpty())
            wanted.append(WS_ResolveStoreEntry(workspace, path));
    }
    int dropped = 0;
    // A deleted child brings the next one to i: advance only past kept ones.
    for (int i = 0; i < list.GetCount();) {
        const DovraField entry = list.Child(i);
        const bool named = std::any_of(wanted.cbegin(), wanted.cend(),
                                       [&](const QString& w) { return NamesPath(workspace, entry, w); });
        if (named) {
            entry.Drop();
            ++dropped;
        } else {
            ++i;
        }
    }
    if (dropped)
        workspace->SetModified();
    return dropped;
}
