#include "WSChartLinks.h"

#include "VantroMgr.h"
#include "WSChartsNodes.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// The attribute of a node that names a store item, by the node's kind; empty for
// folders and anything else.
QString linkKeyOf(WSNodeKind kind)
{
    switch (kind) {
    case WSNodeKind::Chart:
    case WSNodeKind::PFigure: return WSKey::DataSetPath;
    case WSNodeKind::Scan: return WSKey::DatasetFolder;
    default: return QString();
    }
}

QString textOf(const DovraField& node, const QString& key)
{
    const DovraField attr = node.r_Attr().SelectItem(key);
    return attr ? attr.r_data().c_wstr() : QString();
}

bool isIn(const DovraField& item, VantroMgr* mgr)
{
    return item && mgr && Dovra_GetRoot(item) == mgr->GetRoot();
}

} // namespace

WSChartLinks::WSChartLinks(QObject* parent) : QObject(parent)
{
    m_watch = WS_WatchDStores([this] {
        // A released store's address may be taken by the next one attached before the
        // pass runs: it is forgotten at once.
        m_heard.removeIf([](VantroMgr* store) { return !g_lstDStores().contains(store); });
        schedule();
    });
}

WSChartLinks::~WSChartLinks()
{
    WS_DropDStoresWatch(m_watch);
    Bind(nullptr);
}

void WSChartLinks::Bind(VantroMgr* workspace)
{
    if (m_workspace && m_workspace != workspace)
        m_workspace->DropTriggers(QelposAll, this);
    dropStores();
    m_links.clear();
    m_workspace = workspace;
    if (!m_workspace)
        return;
    m_workspace->DropTriggers(QelposAll, this);
    m_workspace->CreateTrigger(4, this, m_workspace->GetRoot().GetQelpos());
    Refresh();
}

void WSChartLinks::schedule()
{
    if (m_pending || !m_workspace)
        return;
    m_pending = true;
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
}

int WSChartLinks::Refresh()
{
    m_pending = false;
    if (!m_workspace)
        return 0;
    const int followed = follow();
    m_links.clear();
    collect(m_workspace->GetRoot());
    hear();
    return followed;
}

int WSChartLinks::follow()
{
    int followed = 0;
    for (const Link& link : m_links) {
        // A store released, an item or node removed, a path the user changed: no rename to follow.
        if (!g_lstDStores().contains(link.store) || !isIn(link.item, link.store) || !isIn(link.node, m_workspace))
            continue;
        const QString stored = textOf(link.node, link.key);
        const QString now = Dovra_GetPath(link.item);
        if (stored != link.path || now == stored)
            continue;
        // A store that took another root name lets go of its charts' paths.
        if (Dovra_GetRootname(now) != Dovra_GetRootname(stored))
            continue;
        link.node.r_Attr().DeclareItem(link.key).r_data() = now;
        // A price chart keeps the path as its value too.
        const DovraData value(link.node.r_data());
        if (value.c_type() == DovraType_WStr && value.c_wstr() == stored)
            link.node.r_data() = now;
        m_workspace->SetModified(true);
        m_workspace->TriggerUPDATE(link.node);
        ++followed;
    }
    return followed;
}

void WSChartLinks::collect(const DovraField& parent)
{
    for (int i = 0, n = parent.GetCount(); i < n; ++i) {
        const DovraField node = parent.Child(i);
        const WSNodeKind kind = WSCharts_NodeKind(node);
        if (kind == WSNodeKind::Folder) {
            collect(node);
            continue;
        }
        const QString key = linkKeyOf(kind);
        const QString path = key.isEmpty() ? QString() : textOf(node, key);
        if (path.isEmpty())
            continue;
        VantroMgr* store = WS_SelectDStore(Dovra_GetRootname(path));
        const DovraField item = store ? store->GetRoot().SelectObject(path) : DovraField();
        if (item)
            m_links.push_back({node, key, path, store, item});
    }
}

void WSChartLinks::hear()
{
    m_heard.removeIf([](VantroMgr* store) { return !g_lstDStores().contains(store); });
    // Every attached store is heard: a data set inserted at a path a node names links it.
    for (VantroMgr* store : g_lstDStores()) {
        if (!store || store == m_workspace || m_heard.contains(store))
            continue;
        if (store->CreateTrigger(4, this, store->GetRoot().GetQelpos()))
            m_heard << store;
    }
}

void WSChartLinks::dropStores()
{
    for (VantroMgr* store : m_heard)
        if (g_lstDStores().contains(store))
            store->DropTriggers(QelposAll, this);
    m_heard.clear();
}

bool WSChartLinks::event(QEvent* e)
{
    if (e->type() == DovraTriggerEvent::Type()) {
        schedule();
        return true;
    }
    return QObject::event(e);
}
