#pragma once
// The portfolio list windows: the trades of a transactions folder
// (CWSFolioTransView, template 7) and the dividend payments of a dividends
// folder (CWSFolioDivnsView, template 8) of a portfolio store or modelling
// book, on the report-list base (document path, column layout below
// "Classes\<class>\Headers", closing when the folder is deleted) with the
// Buy, Sell, Open and Closed filters of the "Portfolio" ribbon category.
//
// The list is rebuilt from the store when it opens, at each filter toggle and
// at every change the store announces at, below or above its folder (the
// base), so a dialog, an import, a paste or a delete shows at once.
//
// Ownership: as the base; the model holds handles of the listed records.
// Threads: user-interface thread only. The open-view count and the last
// activated list are shared by both classes. "No value": no list activated yet
// (or the last one closed or deactivated): every list answers the filters.
#include "FolioListModel.h"
#include "StoreListView.h"

class CWSFolioListView : public CStoreListView
{
    Q_OBJECT
public:
    CWSFolioListView(const FolioListKind& kind, const StoreListDoc& doc, const DovraField& headers,
                     QWidget* parent = nullptr);
    ~CWSFolioListView() override;

    const FolioListKind& ListKind() const { return m_kind; }
    CWSFolioListModel* Model() const { return m_model; }
    const FolioListFilter& Filter() const { return m_filter; }
    // Rebuilds the rows from the store (raises on a fault; the rows stay as they were).
    void RefreshContents() override;
    QString RefreshModule() const override { return QString::fromLatin1(m_kind.refreshModule); }

    // The filter toggles, answered only by the last activated portfolio list
    // (any list while none is), so a command reaches the list the user last
    // worked in whichever of the two kinds the frame offers it to first.
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;

    // Portfolio list windows of both classes now open.
    static int OpenViewCount();
    static CWSFolioListView* LastActivated();

protected:
    bool event(QEvent* e) override;

private slots:
    void OnDocumentState(Qt::WindowStates was, Qt::WindowStates now);

private:
    bool* FlagOf(int id);
    void OnActivateView(bool activate);

    const FolioListKind& m_kind;
    CWSFolioListModel* m_model;
    FolioListFilter m_filter;
};

class CWSFolioTransView : public CWSFolioListView
{
    Q_OBJECT
public:
    CWSFolioTransView(const StoreListDoc& doc, const DovraField& headers, QWidget* parent = nullptr)
        : CWSFolioListView(FolioList_Trades(), doc, headers, parent) {}
};

class CWSFolioDivnsView : public CWSFolioListView
{
    Q_OBJECT
public:
    CWSFolioDivnsView(const StoreListDoc& doc, const DovraField& headers, QWidget* parent = nullptr)
        : CWSFolioListView(FolioList_Divns(), doc, headers, parent) {}
};

// The document templates' factories: the path "%i:%i" (store manager, folder
// position) of an attached store; the layout is kept below `configRoot` (void:
// none). Raises an error event (module "CWSFolioDoc::OnOpenDocument") when the
// path names no item of an attached store; a failed first rebuild is reported
// and leaves the window open and empty.
QWidget* ListViews_OpenFolioTrans(const QString& documentPath, const DovraField& configRoot);
QWidget* ListViews_OpenFolioDivns(const QString& documentPath, const DovraField& configRoot);
