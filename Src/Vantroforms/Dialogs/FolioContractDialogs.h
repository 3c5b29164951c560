#pragma once
// The portfolio's contract dialogs: CWSFolioContractDlg ("Portfolio Trade
// Dialog", 2021) enters or edits a buy contract; CWSFolioTradeSellDlg
// ("Portfolio SELL Transaction", 2041) enters or edits a sell and books it
// against bought parcels of the same code listed below it.
//
//   CWSFolioContractDlg dlg(&node, contract /* null: new */, parentWindow);
//   dlg.SetEditMode(2 /* new */ or 1 /* edit */);
//   paneTarget.RegisterTarget(&dlg);       // stock-name replies (optional)
//   if (dlg.DoModal() == IDOK) ...           // dlg.Record(): the record written
//
// `node` is the transactions folder ("$Transaction"), one of its year folders,
// or a contract: the account is found from it. Records are written through
// VantroFolio (FolioRecords.h), so the tree's rules hold at every click:
// - Action (2020): "Insert" in mode 2 makes the record in the year folder of
//   its date, refused ("Contract Identification already exists") when that id
//   is anywhere in the account; "Save" in mode 1 writes the editable items (a
//   quantity below the booked units is refused). Both stamp the record and stay
//   after Cancel.
// - OK on a new record that was never inserted inserts it, or is refused and
//   the dialog stays open: never a record without its marker and IDOK.
// - Allocate (2141) books the sell against the selected row's parcel, re-read
//   from the tree, on both records or neither; Undo (2142) removes the pair's
//   booking from both. Both need a selected row and a saved sell.
// - Test (2029) opens only http and https addresses (Vantro_OpenWebAddress).
//
// Ownership: the caller owns the tree; the dialog keeps handles. Threads:
// user-interface thread (stock replies are handed over to it).
#include "FolioDialogParts.h"
#include "FolioRecords.h"

#include <QList>

class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
#include <memory>

class QTreeWidget;

class CWSFolioContractDlg : public FolioStockDialog
{
    Q_OBJECT
public:
    CWSFolioContractDlg(const DovraField* node, const DovraField* contract, QWidget* parent);

    DovraField Record() const { return m_record; }
    DovraField Account() const { return m_account; }
    QString NameText() const override;

    void DoStatusUpdate();
    void OnBtnClickedSaveItem();
    void OnBtnClickedItemWebRef();
    void accept() override;

protected:
    CWSFolioContractDlg(const QString& className, int templateId, const QString& caption, QChar tradeType,
                        const DovraField* node, const DovraField* contract, QWidget* parent);
    void OnInitDialog() override;
    // The form as a contract; false (reported) when a number box holds none.
    bool ReadForm(const char* member, SFolioContract& c) const;
    // Called after every write, for the sell dialog's list.
    virtual void AfterWrite() {}
    // The sell dialog's part of the status update.
    virtual void ExtraStatus() {}

    QFormLayout* m_form;
    DovraField m_node;
    DovraField m_record;
    DovraField m_account;
    QChar m_tradeType;
    bool m_loading = false;

private:
    void Build(bool withMatch);

    QLineEdit* m_id;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QComboBox* m_buySell;
    QDateTimeEdit* m_date;
    QLineEdit* m_qty;
    QLineEdit* m_price;
    QLineEdit* m_value;
    QLineEdit* m_brokerage;
    QLineEdit* m_gst;
    QLineEdit* m_total;
    QLineEdit* m_webRef;
    QLineEdit* m_comments;
    QLabel* m_status;
    QComboBox* m_bookings;
    QPushButton* m_action;
    QPushButton* m_match = nullptr;
    std::unique_ptr<FolioDialogParts::TradeAmounts> m_amounts;
};

class CWSFolioTradeSellDlg : public CWSFolioContractDlg
{
    Q_OBJECT
public:
    CWSFolioTradeSellDlg(const DovraField* node, const DovraField* contract, QWidget* parent);

    // The matching list's records in row order, and the selected parcel.
    const QList<DovraField>& Parcels() const { return m_parcels; }
    DovraField SelectedParcel() const { return m_parcel; }
    void SelectParcel(int row);   // -1 clears the selection

    void PopulateTradeItems();
    void OnBtnClickedAllocate();
    void OnBtnClickedUndo();
    void OnBtnClickedBookings();   // "Details..." on the selected parcel

protected:
    CWSFolioTradeSellDlg(const QString& className, int templateId, const QString& caption, const DovraField* node,
                         const DovraField* contract, QWidget* parent);
    void OnInitDialog() override;
    void AfterWrite() override;
    void ExtraStatus() override;

private:
    void OnTradeItemChanged();

    QTreeWidget* m_list;
    QLineEdit* m_parcelId;
    QLineEdit* m_available;
    QPushButton* m_details;
    QPushButton* m_allocate;
    QPushButton* m_undo;
    QList<DovraField> m_parcels;
    DovraField m_parcel;
};

// CWSFolioBookingDlg ("Portfolio Booking Dialog", 2040): the sell dialog's
// matching on one contract, without the Action button. The opener gives the
// stock code and trade date that select the parcels (the contract's own, when
// it has them). Only a sell books against bought parcels: Allocate on a buy is
// refused with nothing written. The window text ends in "[SELL]" for a sell.
class CWSFolioBookingDlg : public CWSFolioTradeSellDlg
{
    Q_OBJECT
public:
    CWSFolioBookingDlg(const DovraField* node, const DovraField* contract, QWidget* parent);
    void SetStockCode(const QString& code) { m_givenCode = code; }
    void SetTradeDate(double date) { m_givenDate = date; }
    QString NameText() const override;

protected:
    void OnInitDialog() override;

private:
    QString m_givenCode;
    double m_givenDate = 0;
};
