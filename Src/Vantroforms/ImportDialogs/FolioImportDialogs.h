#pragma once
// The portfolio's importers of broker files: CWSFolioParseTransDlg ("Transactions
// - Bulk Import Dialog", 2020) on an account's transactions folder and
// CWSFolioParseDivnsDlg ("Dividends - Bulk Import Dialog", 2024) on its dividends
// folder. Both read broker transaction lines with the styles of the list
// "Transactions" and write contract records into year folders below the target
// (FolioBrokerImport.h: bad lines listed with their reason, repeated contract
// numbers dropped, missing amounts never written, Overwrite 2008).
//
//   CWSFolioParseTransDlg dlg(&parseFormats, &transactionsFolder, parentWindow);
//   dlg.DoModal();   // what Save wrote stays after Cancel
//
// `parseFormats` is the portfolio root's attribute "ParseFormats": opening
// declares the list "Transactions" with "Commsec - CSV" and keeps every other
// list and style the user has there. The target's attributes "Filename" and
// "Format" keep the last file and style (Save and OK). The account details
// 2105, 2107, 2109 show the folder found from the target (itself, its parent or
// grandparent carrying "$Transaction", or "$Dividends").
//
// Ownership: the caller owns the nodes. Threads: user-interface thread.
#include "FolioBrokerImport.h"
#include "ImportDialogs.h"

#include <memory>

class FolioImportDialog : public ImportDialogFrame
{
    Q_OBJECT
public:
    const FolioBrokerParse* Parsed() const { return m_parse.get(); }
    DovraField Account() const { return m_account; }
    void accept() override;

protected:
    FolioImportDialog(const Frame& frame, const QString& marker, const QString& group, const DovraField* formats,
                      const DovraField* target, QWidget* parent);
    void OnInitDialog() override;
    void Parse() override;
    void Save() override;
    bool HasRecords() const override { return m_parse && !m_parse->Trades().isEmpty(); }
    void ClearRecords() override;
    QString RepeatedNoteText() const override;

private:
    void KeepChoice();

    QString m_marker;
    DovraField m_target;
    DovraField m_account;
    std::unique_ptr<FolioBrokerParse> m_parse;
};

class CWSFolioParseTransDlg : public FolioImportDialog
{
    Q_OBJECT
public:
    CWSFolioParseTransDlg(const DovraField* formats, const DovraField* target, QWidget* parent);
};

class CWSFolioParseDivnsDlg : public FolioImportDialog
{
    Q_OBJECT
public:
    CWSFolioParseDivnsDlg(const DovraField* formats, const DovraField* target, QWidget* parent);
};
