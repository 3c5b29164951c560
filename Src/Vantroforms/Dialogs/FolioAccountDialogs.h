#pragma once
// The account dialogs of the portfolio and of the modelling book.
//
// CWSFolioAccountDlg (2019, "Workspace Portfolio Account Management Dialog") and
// CWSModelAccountDlg (2027, "Workspace Modelling Account Configuration Dialog"):
//   CWSFolioAccountDlg dlg(&portfolioFolder, account /* null: new */, parentWindow);
//   if (dlg.DoModal() == IDOK) ...   // dlg.Item(): the account named and skeleton declared
// Name 2004 (127 characters), description 2000 (255, the attribute "Description").
// OK names the account (a new one is appended; a name another account has is
// refused, "Portfolio account name already exists" / "Modelling account name
// already exists", also on a rename) and declares its skeleton keeping what
// exists (FolioDeclareAccountSkeleton). Opening declares "Description" and drops
// an obsolete child "ShadeSetPath", also when cancelled.
//
// CWSFolioTransactionDlg (2022) and CWSFolioDividendsDlg (2026), both "Transaction
// Account Management Dialog": the "AccId" 2105, "AccNam" 2107 and "HIN" 2109 of
// the transactions ("$Transaction") or dividends ("$Dividends") folder found from
// the node (itself, its parent or its grandparent); OK stores the three. Without
// a folder OK is refused and nothing is written.
//
// Ownership: handles into the caller's tree. Threads: user-interface thread.
#include "VantroformsDialog.h"

class QLineEdit;

class FolioAccountDialog : public VantroformsItemDialog
{
    Q_OBJECT
public:
    QString NameText() const override;
    void accept() override;

protected:
    FolioAccountDialog(const QString& className, int templateId, const QString& caption, const QString& nameExists,
                       const QStringList& notes, const DovraField* parentNode, const DovraField* account,
                       QWidget* parent);
    void OnInitDialog() override;

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
};

class CWSFolioAccountDlg : public FolioAccountDialog
{
    Q_OBJECT
public:
    CWSFolioAccountDlg(const DovraField* portfolioFolder, const DovraField* account, QWidget* parent);
};

class CWSModelAccountDlg : public FolioAccountDialog
{
    Q_OBJECT
public:
    CWSModelAccountDlg(const DovraField* root, const DovraField* account, QWidget* parent);
};

class FolioAccountDetailsDialog : public VantroformsDialog
{
    Q_OBJECT
public:
    QString NameText() const override;
    DovraField Folder() const { return m_folder; }
    void accept() override;

protected:
    FolioAccountDetailsDialog(const QString& className, int templateId, const QString& group, const QString& marker,
                              const DovraField* node, QWidget* parent);
    void OnInitDialog() override;

private:
    QString m_marker;
    DovraField m_node;
    DovraField m_folder;
};

class CWSFolioTransactionDlg : public FolioAccountDetailsDialog
{
    Q_OBJECT
public:
    CWSFolioTransactionDlg(const DovraField* node, const DovraField* item, QWidget* parent);
};

class CWSFolioDividendsDlg : public FolioAccountDetailsDialog
{
    Q_OBJECT
public:
    CWSFolioDividendsDlg(const DovraField* node, const DovraField* item, QWidget* parent);
};
