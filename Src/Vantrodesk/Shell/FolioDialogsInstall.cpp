#include "FolioDialogsInstall.h"

#include "CWSModelView.h"
#include "DovrauiPromptCore.h"
#include "ExplorerConfigDialogs.h"
#include "FolioAccountDialogs.h"
#include "FolioContractDialogs.h"
#include "FolioImportDialogs.h"
#include "FolioPaymentDialog.h"
#include "FolioRecords.h"
#include "ModelTradeDialog.h"
#include "QelpeerTarget.h"
#include "WSFolioDialogs.h"

namespace {

// IDOK when the dialog confirmed or wrote a record below `node` while it ran:
// Insert, Save, Allocate and the importers' Save all stay after Cancel.
template <class Run>
int RunWriting(const DovraField& node, Run run)
{
    const double before = FolioStampNow();
    const int answer = run();
    return answer == IDOK || FolioStampedAfter(node, before) ? IDOK : answer;
}

// A record dialog of the portfolio: Insert on (folder, void record), Save on
// (record, record); registered under the pane for the stock-name replies.
template <class Dialog>
int RunRecordDialog(const DovraField& parent, const DovraField& record, WSFolioDialogMode mode, QelpeerTarget* target,
                    QWidget* owner)
{
    const DovraField watched = record ? record : parent;
    return RunWriting(watched, [&] {
        Dialog dlg(&parent, record ? &record : nullptr, owner);
        dlg.SetEditMode(mode == WSFolioMode_Insert ? 2 : 1);
        if (target)
            target->RegisterTarget(&dlg);
        return dlg.DoModal();
    });
}

// The account dialogs name a new account on OK; the pane adopts it.
template <class Dialog>
int RunAccountDialog(const DovraField& root, DovraField& account, QWidget* owner)
{
    Dialog dlg(&root, account ? &account : nullptr, owner);
    const int answer = dlg.DoModal();
    if (answer == IDOK)
        account = dlg.Item();
    return answer;
}

template <class Dialog>
int RunConfigure(const DovraField& config, const QString& rootName, QWidget* owner)
{
    Dialog dlg(&config, owner);
    dlg.SetNameText(rootName);
    return dlg.DoModal();
}

template <class Dialog>
int RunImporter(const DovraField& formats, const DovraField& folder, QWidget* owner)
{
    return RunWriting(folder, [&] {
        Dialog dlg(&formats, &folder, owner);
        return dlg.DoModal();
    });
}

} // namespace

void Folio_InstallDialogs()
{
    WSFolioDialogs& folio = WSFolio_Dialogs();
    folio.configure = RunConfigure<ZQFolioConfigureDlg>;
    folio.account = RunAccountDialog<CWSFolioAccountDlg>;
    folio.transactions = [](const DovraField& folder, QWidget* owner) {
        CWSFolioTransactionDlg dlg(&folder, &folder, owner);
        return dlg.DoModal();
    };
    folio.dividends = [](const DovraField& folder, QWidget* owner) {
        CWSFolioDividendsDlg dlg(&folder, &folder, owner);
        return dlg.DoModal();
    };
    folio.buy = RunRecordDialog<CWSFolioContractDlg>;
    folio.sell = RunRecordDialog<CWSFolioTradeSellDlg>;
    folio.payment = RunRecordDialog<CWSFolioPaymentDlg>;
    folio.parseTrans = RunImporter<CWSFolioParseTransDlg>;
    folio.parseDivns = RunImporter<CWSFolioParseDivnsDlg>;

    WSModelDialogs& model = WSModel_Dialogs();
    model.configure = RunConfigure<ZQModelConfigureDlg>;
    model.account = RunAccountDialog<CWSModelAccountDlg>;
    // A stored trade saved in place (mode 2) under its own parent folder.
    model.trade = [](const DovraField& parent, const DovraField& trade, WSFolioDialogMode, QelpeerTarget* target,
                     QWidget* owner) {
        const DovraField folder = parent == trade ? trade.GetParent() : parent;
        return RunWriting(trade, [&] {
            CWSModelTradeDlg dlg(&folder, &trade, owner);
            dlg.m_nMode = 2;
            if (target)
                target->RegisterTarget(&dlg);
            return dlg.DoModal();
        });
    };
}
