#pragma once
// CWSModelView: the trade-modelling pane over one ".Vdeskpmo" book of
// modelled trades. The modelled-trade dialog posts "WSModelTradePost"; the
// pane checks the post, files it under the account's Transactions in the
// year folder of its date, and sends it to the registered model markups
// ("WSModelTradeReg", "WSModelTradeEdit", "WSModelTradeDelete" on the hub
// "MFC"; registration, edit and delete send "$REFRESH" and then every match).
//
// Ownership, threads and "no value": as WSFolioPane. Registration:
// CWSModelView_RegisterKind() once at start-up.
#include "WSFolioDialogs.h"
#include "WSFolioPane.h"

#include <vector>

class QMenu;

// The modelling book's own dialogs (the transactions dialog is the
// portfolio's), handed in by the dialog library as WSFolio_Dialogs().
struct WSModelDialogs {
    // ZQModelConfigureDlg on the root's "Config" item, with the root name.
    std::function<int(const DovraField& config, const QString& rootName, QWidget* owner)> configure;
    // CWSModelAccountDlg on (root, account): a void account asks for a new one.
    std::function<int(const DovraField& root, DovraField& account, QWidget* owner)> account;
    // CWSModelTradeDlg in mode 2 on (parent, contract): changes the contract in place.
    WSFolioDialogs::RecordDialog trade;
};
WSModelDialogs& WSModel_Dialogs();

enum WSModelPopup : int {
    WSModelPopup_Root = 0, WSModelPopup_Account = 1, WSModelPopup_Transactions = 2, WSModelPopup_Positions = 3,
    WSModelPopup_Contract = 4, WSModelPopup_Misc = 5, WSModelPopup_Vacant = 6,
};
std::vector<VantroMenuItem> WSModel_ContextMenuTable();

class CWSModelView : public WSFolioPane
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    explicit CWSModelView(QWidget* parent = nullptr);
    ~CWSModelView() override;

    int On_BCastWSModelCmd(QelpeerMsg* msg);
    int On_WSModelTradeReg(QelpeerMsg* msg);
    int On_WSModelTradePost(QelpeerMsg* msg);
    int On_WSModelTradeEdit(QelpeerMsg* msg);
    int On_WSModelTradeDelete(QelpeerMsg* msg);
    // With refresh: "$REFRESH", then every contract that matches; without:
    // the contracts changed since each registration's last publication.
    void PublishTrades(bool refresh);
    void PublishChanges(bool refresh) override { PublishTrades(refresh); }
    const QList<WSFolioSrvCntRegs>& Registrations() const { return m_models.List(); }

    WSModelPopup PopupFor(QTreeWidgetItem* item) const;
    int PopupIndex(QTreeWidgetItem* item) const override { return PopupFor(item); }
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;

private:
    void BuildCommands();

    WSFolioRegistrations m_models{FolioRecordKind::Model};
};

void CWSModelView_RegisterKind();
