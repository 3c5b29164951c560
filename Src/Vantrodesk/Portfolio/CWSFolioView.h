#pragma once
// CWSFolioView: the portfolio pane over one ".Vdeskpfo" store: accounts with
// their Transactions (year folders of contracts), Positions and Dividends
// (payments). It runs the portfolio dialogs through WSFolio_Dialogs(), opens
// the list windows by thread message, and feeds trade and dividend markups:
// "WSFolioTradeReg", "WSFolioDivnsReg", "WSFolioTradeEdit",
// "WSFolioTradeDelete" and "BCastWSFolioCmd" on the hub "MFC".
//
// Ownership, threads and "no value": as WSFolioPane. Registration:
// CWSFolioView_RegisterKind() once at start-up.
#include "WSFolioDialogs.h"
#include "WSFolioPane.h"

#include <vector>

class QMenu;

// Popups of the context menu, by item kind.
enum WSFolioPopup : int {
    WSFolioPopup_Root = 0, WSFolioPopup_Account = 1, WSFolioPopup_Transactions = 2, WSFolioPopup_Positions = 3,
    WSFolioPopup_Contract = 4, WSFolioPopup_Misc = 5, WSFolioPopup_Vacant = 6, WSFolioPopup_Dividends = 7,
    WSFolioPopup_Payments = 8,
};
std::vector<VantroMenuItem> WSFolio_ContextMenuTable();

class CWSFolioView : public WSFolioPane
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    explicit CWSFolioView(QWidget* parent = nullptr);
    ~CWSFolioView() override;

    // ---- markup service
    int On_BCastWSFolioCmd(QelpeerMsg* msg);
    int On_WSFolioTradeReg(QelpeerMsg* msg);
    int On_WSFolioDivnsReg(QelpeerMsg* msg);
    int On_WSFolioTradeEdit(QelpeerMsg* msg);
    int On_WSFolioTradeDelete(QelpeerMsg* msg);
    void PublishTrades();
    void PublishDividends();
    void PublishAll();
    void PublishChanges(bool refresh) override;
    const QList<WSFolioSrvCntRegs>& TradeRegistrations() const { return m_trades.List(); }
    const QList<WSFolioSrvCntRegs>& DividendRegistrations() const { return m_divns.List(); }

    // ---- the user interface
    WSFolioPopup PopupFor(QTreeWidgetItem* item) const;
    int PopupIndex(QTreeWidgetItem* item) const override { return PopupFor(item); }
    void OnTreeDoubleClick(QTreeWidgetItem* item) override;

private:
    void BuildCommands();
    // The record dialog for a contract by its trade type (null: none).
    const WSFolioDialogs::RecordDialog* TradeDialog(const DovraField& contract) const;
    void OnNewAccount();
    void OnImport(bool dividends);
    void OnExport();
    // Reads a chunk file under the selection (FolioImportChunk's rules).
    void OnChunkImport();
    // The store changed by items appended under `target`: announced and shown.
    void Appended(const DovraField& target, const QList<DovraField>& items);
    // Runs a trade dialog; what it wrote is announced on OK, and on Cancel
    // when it wrote anyway (the sell dialog's bookings stay after Cancel).
    int RunTradeDialog(const WSFolioDialogs::RecordDialog& dialog, const DovraField& parent,
                       const DovraField& contract, WSFolioDialogMode mode);
    // Pastes the clipboard's folders under the selection (FolioPaste's rules).
    void OnPaste();
    bool RemovePayment(QTreeWidgetItem* item);

    WSFolioRegistrations m_trades{FolioRecordKind::Trade};
    WSFolioRegistrations m_divns{FolioRecordKind::Payment};
    UINT m_cbFormat = 0;   // "ZAZezozCBFormat", shared with the personal store
};

void CWSFolioView_RegisterKind();
