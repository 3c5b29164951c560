#pragma once
// WSChartLinks: keeps the workspace's chart nodes naming the store items they
// name while those items are renamed. A price chart or point-and-figure chart
// names its data set by "DataSetPath", a scan its folder by "DatasetFolder",
// each a path of an attached store. Each path that names an item is linked to
// that item; when the store renames the item, or a country, market or folder
// above it, the node's path is rewritten to the item's new path, whether a
// window shows the node or not, and the workspace is marked changed and the
// node announced (so the Workspace Explorer and a saved workspace show it).
//
// The links are made again after every change of the workspace or of an
// attached store and after every store attached or released, always after
// following the renames the old links saw, in one queued pass for the changes
// that arrive together. A path the user changed since it was linked is left
// as it is; an item removed, or a store released, ends its links; a store
// whose root took another name lets go of its charts' paths.
//
// Ownership: owned by the Workspace Explorer. It borrows the workspace and the
// attached stores; Bind(nullptr) lets go of the workspace before it is deleted,
// and stores are touched only while the attached-store list holds them.
// Threads: user-interface thread only.
// "No value": with no workspace bound it links nothing and hears nothing.
#include "DovraField.h"

#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class VantroMgr;

class WSChartLinks : public QObject
{
    Q_OBJECT
public:
    explicit WSChartLinks(QObject* parent = nullptr);
    ~WSChartLinks() override;

    // Links the workspace's nodes (null: lets go of everything).
    void Bind(VantroMgr* workspace);
    // Follows the renames the links saw, then links again. Returns how many
    // nodes took a new path.
    int Refresh();

protected:
    bool event(QEvent* e) override;

private:
    struct Link {
        DovraField node;   // the workspace node
        QString key;       // its attribute naming the item
        QString path;      // the path it held when linked
        VantroMgr* store;
        DovraField item;   // the store item the path named
    };
    void schedule();
    int follow();
    void collect(const DovraField& parent);
    void hear();
    void dropStores();

    VantroMgr* m_workspace = nullptr;
    std::vector<Link> m_links;
    QList<VantroMgr*> m_heard;   // stores whose changes reach this object
    int m_watch = 0;
    bool m_pending = false;
};
