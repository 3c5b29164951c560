#pragma once
// CWSFolioPaymentDlg ("Payment Details Management Dialog", 2025): one dividend
// payment of a dividends account ("$Dividends").
//
//   CWSFolioPaymentDlg dlg(&node, payment /* null: new */, parentWindow);
//   dlg.SetEditMode(2 /* new */ or 1 /* edit */);
//   if (dlg.DoModal() == IDOK) ...   // dlg.Record(): the payment written
//
// `node` is the dividends folder, one of its year folders or a payment. Insert
// (2020 in mode 2) makes the record "%02i%02i-<code>" from the payment date in
// the year folder of the payment date, under the first free name (base,
// base(0), base(1)...) so that an existing payment is never overwritten; Save
// (mode 1) writes the editable items. OK on a payment never inserted inserts
// it, or is refused with the dialog open. The total dividend follows quantity
// and dividend per unit while it is not positive. Test (2029) opens http and
// https addresses only. Ownership: handles into the caller's tree. Threads:
// user-interface thread.
#include "FolioDialogParts.h"
#include "FolioRecords.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;

class CWSFolioPaymentDlg : public FolioStockDialog
{
    Q_OBJECT
public:
    CWSFolioPaymentDlg(const DovraField* node, const DovraField* payment, QWidget* parent);

    DovraField Record() const { return m_record; }
    QString NameText() const override;

    void DoStatusUpdate();
    void OnBtnClickedSaveItem();
    void OnBtnClickedItemWebRef();
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    bool ReadForm(const char* member, SFolioPayment& p) const;
    void Insert(const SFolioPayment& p);
    void LoadRecord(const DovraField& r);

    DovraField m_node;
    DovraField m_record;
    DovraField m_account;
    bool m_loading = false;

    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_reference;
    QComboBox* m_type;
    QDateTimeEdit* m_exDate;
    QDateTimeEdit* m_payDate;
    QLineEdit* m_qty;
    QLineEdit* m_unitDivn;
    QLineEdit* m_credit;
    QLineEdit* m_unfranked;
    QLineEdit* m_franked;
    QLineEdit* m_total;
    QLineEdit* m_webRef;
    QLineEdit* m_comments;
    QPushButton* m_action;
};
