#include "WSWorkspace.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFileInfo>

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
    if (root.GetName().isEmpty())
        root.r_name().c_name(QFileInfo(workspace->GetFilename()).completeBaseName());
    if (created && !attrs.Exists(WSKey::Vdeskws))
        attrs.DeclareItem(WSKey::Vdeskws);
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

VantroMgr* WS_SelectDStore(const QString& rootName)
{
    for (VantroMgr* mgr : g_lstDStores())
        if (mgr && mgr->GetRootname().compare(rootName, Qt::CaseInsensitive) == 0)
            return mgr;
    return nullptr;
}

void WS_InsertDStore(VantroMgr* mgr)
{
    if (!mgr)
        return;
    const QString name = mgr->GetRootname();
    if (WS_SelectDStore(name))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantrodeskApp::InsertDStore"))
            .Message(QStringLiteral("Application data store [%1] already exists").arg(name))
            .Throw();
    g_lstDStores().append(mgr);
}

bool WS_RemoveDStore(VantroMgr* mgr)
{
    return g_lstDStores().removeAll(mgr) > 0;
}

void WS_DeleteAllDStores()
{
    QList<VantroMgr*> all;
    all.swap(g_lstDStores());
    qDeleteAll(all);
}

const QList<WSStoreList>& WS_StoreLists()
{
    static const QList<WSStoreList> lists{
        {WSKey::ZQStore, QStringLiteral("ZQS")}, {WSKey::ZAZezoz, QStringLiteral("PDS")},
        {WSKey::DEDuviv, QStringLiteral("QDS")}, {WSKey::WDStore, QStringLiteral("WDS")},
        {WSKey::WSFolio, QStringLiteral("PDS")}, {WSKey::WSModel, QStringLiteral("PDS")},
        {WSKey::WSAdvisor, QStringLiteral("WSA")}};
    return lists;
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
            entry.r_data() = QDir::cleanPath(base.absoluteFilePath(path));
            ++changed;
        }
    }
    return changed;
}
