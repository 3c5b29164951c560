#pragma once
// The dialogs the portfolio pane runs, as the dialog library hands them in at
// start-up (WSFolio_Dialogs() filled once). The pane holds no dialog code: a
// command whose dialog is missing stays disabled, a request that needs one is
// answered with an error reply.
//
// Every entry runs its dialog modally and returns IDOK or IDCANCEL; on IDOK it
// has written the store (the pane then announces the change, marks the store
// changed and republishes). A record the dialog writes gets its stamp from
// FolioTouch, so that markups are sent it again.
//
// Threads: user-interface thread only. Ownership: the handles point into the
// pane's store; `target` is the pane's hub target (stock-details lookups go
// through it); `owner` is the parent window.
#include "DovraField.h"

#include <QString>
#include <functional>

class QelpeerTarget;
class QWidget;

// Action modes of the record dialogs.
enum WSFolioDialogMode : int { WSFolioMode_Save = 1, WSFolioMode_Insert = 2 };

struct WSFolioDialogs {
    // ZQFolioConfigureDlg on the root's "Config" item, with the root name.
    std::function<int(const DovraField& config, const QString& rootName, QWidget* owner)> configure;
    // CWSFolioAccountDlg on (root, account); a void account asks for a new one,
    // which the dialog makes and returns in `account`.
    std::function<int(const DovraField& root, DovraField& account, QWidget* owner)> account;
    // CWSFolioTransactionDlg and CWSFolioDividendsDlg on (folder, folder).
    std::function<int(const DovraField& folder, QWidget* owner)> transactions, dividends;
    // CWSFolioContractDlg (buy), CWSFolioTradeSellDlg (sell), CWSFolioPaymentDlg:
    // Insert runs on (folder, void record), Save on (record, record).
    using RecordDialog = std::function<int(const DovraField& parent, const DovraField& record, WSFolioDialogMode mode,
                                           QelpeerTarget* target, QWidget* owner)>;
    RecordDialog buy, sell, payment;
    // CWSFolioParseTransDlg and CWSFolioParseDivnsDlg on (root's "ParseFormats", folder).
    std::function<int(const DovraField& formats, const DovraField& folder, QWidget* owner)> parseTrans, parseDivns;
};

// The program's set of portfolio dialogs (empty until the dialog library fills it).
WSFolioDialogs& WSFolio_Dialogs();
