#pragma once
// ZQStoreView: the product data-store pane. An attachment pane (CWSExplorerView)
// that shows one ZQStore as a tree of countries, markets, markup folders,
// folders and data sets. Everything that touches the store or the disk is the
// ZQStore's; the pane arranges, asks and paints.
//
// Ownership: the pane owns its ZQStore, which owns the store manager and its
// entry in the list of attached stores; the base's manager pointer only names
// it (the base never deletes it). Destruction saves a changed store unless the
// user declined ("No"), then lets it go. Threads: user-interface thread only.
// "No value": a pane without a store shows an empty tree.
#include "CWSExplorerView.h"
#include "ZQStore.h"

class ZQStoreView : public CWSExplorerView
{
    Q_OBJECT
public:
    explicit ZQStoreView(QWidget* parent = nullptr);
    ~ZQStoreView() override;

    ZQStore& Store() { return m_store; }

    QString StorePath() const override;   // the store folder
    void NewStoreMgr(const QString& folder) override;
    void OpenStoreMgr(const QString& folder) override;
    void RestoreStoreMgr(const QString& folder) override;
    bool IsStoreModified() const override;
    void SaveStore() override;
    void RefreshView() override;

private:
    void Adopt();

    ZQStore m_store;
};

// Registers the product data-store kind with the pane framework (once, at start-up).
void ZQStoreView_RegisterKind();
