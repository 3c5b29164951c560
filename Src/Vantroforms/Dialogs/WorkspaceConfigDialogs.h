#pragma once
// The Workspace Explorer's configuration dialogs.
//
// CWSChartsConfigDlg (one node: the workspace root's "Config" item, declared by the
// caller, which also writes the workspace's name with SetNameText; shown, never stored).
// Opening drops the obsolete "Monitor4Update", "CustomTA1".."CustomTA3" and declares
// "Description" ("<Description>"), "StockTradingURL" (kWSDefaultTradingURL),
// "NewsFeedURL1".."NewsFeedURL3" (empty), as children of "Config", where the main frame
// reads them; OK stores the five texts. Each "Test" button posts the text as typed to
// the program's web view (CWndApp_PostHtmlURL, which passes on http and https only and
// reports anything else); nothing is stored. Enter and Escape never close it.
//
// CWSChartsConfigFolderDlg (two nodes: the folder's parent and the folder, void to
// create one): name and "Description", as the store's folder dialog
// (ExplorerConfigDialogs.h), refusing a sibling's name with
// "Workspace folder name already exists".
//
// Ownership: the caller owns the nodes. Threads: user-interface thread. IDOK or IDCANCEL.
#include "ExplorerConfigDialogs.h"

inline constexpr char kWSDefaultTradingURL[] = "https://www.commsec.com.au/";

class CWSChartsConfigDlg : public VantroformsDialog
{
    Q_OBJECT
public:
    CWSChartsConfigDlg(const DovraField* config, QWidget* parent);

    void SetNameText(const QString& name);
    QString NameText() const override { return m_name; }
    void accept() override;

    // The Test buttons (2075..2078).
    void OnBtnClickedTradingURL();
    void OnBtnClickedNewsFeedURL1();
    void OnBtnClickedNewsFeedURL2();
    void OnBtnClickedNewsFeedURL3();

protected:
    void OnInitDialog() override;

private:
    void PostEdit(const char* member, int editId);

    DovraField m_config;
    QString m_name;
};

class CWSChartsConfigFolderDlg : public NamedItemConfigDlg
{
    Q_OBJECT
public:
    CWSChartsConfigFolderDlg(const DovraField* parentNode, const DovraField* item, QWidget* parent);
};
