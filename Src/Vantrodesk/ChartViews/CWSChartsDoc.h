#pragma once
// CWSChartsDoc: the document of a chart window. It holds the workspace chart
// node and binds it to the price data set that the node's "DataSetPath" names:
// the store is found among the attached stores by the path's root name, the
// data set is paged in, its bars are extracted and kept as the stack's shared
// bar set. A path naming a node that is no price data set (a country, market or
// folder) is treated as a missing data set.
//
// Ownership: the document holds one reference on the cached bar set and owns
// the cached data-set handle; the workspace (not the document) owns the nodes.
// Threads: user-interface thread. "No value": a void node before a successful
// open; null bar set / void data-set node with the error event.
#include "DovraField.h"

#include <QString>
#include <functional>

class GraphOHLCvsDSet;
class VantroMgr;

class CWSChartsDoc
{
public:
    // The workspace the document path's positions belong to.
    explicit CWSChartsDoc(VantroMgr* workspace);
    ~CWSChartsDoc();
    CWSChartsDoc(const CWSChartsDoc&) = delete;
    CWSChartsDoc& operator=(const CWSChartsDoc&) = delete;

    // Opens "%i:%i" (the view-opening message's manager and node position). A
    // failure is reported (module "CWSChartsDoc::OnOpenDocument") and false returned.
    bool OnOpenDocument(const QString& path);
    // Binds a node directly (tests, benchmarks).
    void SetNode(const DovraField& node);
    DovraField Node() const { return m_node; }
    VantroMgr* Workspace() const { return m_workspace; }

    // "§" for a template chart, the node's name, "*" when modified.
    QString GetTitle() const;
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);
    // Called with the new title whenever it may have changed.
    std::function<void(const QString&)> onTitleChanged;

    // The shared bar set, built once and kept until refresh or DropCache. Raises
    // the error event when the store is not attached, the data set is missing,
    // the page-in fails or the extraction is refused; nothing is cached then.
    // Not owned by the caller.
    GraphOHLCvsDSet* OHLCvsDSetFactory(bool refresh);
    GraphOHLCvsDSet* CachedBars() const { return m_bars; }
    // The data-set node, paged in; void with the event as the thread's last
    // error when it cannot be resolved.
    DovraField GetOHLCvsDSet_r();
    // Forgets the bar set and the data-set node (a new path, a refresh).
    void DropCache();
    // The attached store the data-set path names by its root name; null when none is.
    VantroMgr* DataStore() const;

private:
    DovraField resolve(const QString& module, const QString& param, bool factory) const;

    VantroMgr* m_workspace;
    DovraField m_node;
    DovraField m_dataset;
    GraphOHLCvsDSet* m_bars = nullptr;
    bool m_modified = false;
};
