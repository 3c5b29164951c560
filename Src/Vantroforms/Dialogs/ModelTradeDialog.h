#pragma once
// CWSModelTradeDlg ("Modelled Account-Trade Edit Dialog", 2023): one modelled
// trade. Opened from a chart (mode 1) it composes a new trade and posts it as
// the peer message "WSModelTradePost" (from and to "MFC") to the modelling pane
// that holds the chosen store; opened on a stored trade (mode 2) it saves it in
// place.
//
//   CWSModelTradeDlg dlg(&parent, trade /* null: new */, parentWindow);
//   dlg.m_nMode = 1;                     // 1 post (chart), 2 save a stored trade
//   dlg.m_pLstDStores = &attachedStores; // the stores offered in 2113
//   dlg.SetNewTrade(code, name, date, price);   // mode 1: the chart's cursor bar
//   callerTarget.RegisterTarget(&dlg);   // so the error reply can reach it
//   dlg.DoModal();
//
// Opened to post (mode 1) with no modelling store attached, it reports so and
// does not show: DoModal answers IDCANCEL. Opened on a store without accounts
// it reports that once and shows; choosing such a store in 2113 reports it again.
//
// The post carries "WParam" = the dialog's target id (GetTargetID(): an opaque,
// never reused registry id, not an address); an error reply whose request
// carries another id is not this dialog's (0). A reply for this dialog is
// reported with the advice "Modelling post trade request abandoned". Before a
// post the form is checked: a quantity above 0, a buy or sell, finite numbers.
// After a Post the dialog holds no stored trade, so Save is disabled: it would
// write nothing. Post follows the boxes as they are typed in (the trade value too).
// No road out but the Cancel button drops what was typed without asking: OK, the
// close box (Alt+F4), and the close of the chart or of the program while the dialog
// is open ask, with a complete trade not yet posted (mode 1), a trade changed after
// its Post, or a stored trade changed since it was last saved (mode 2), whether to
// post (save) it: Yes posts (saves; a trade changed after its Post goes as a new one)
// and closes as OK, unless the form is refused, No closes without, Cancel returns to
// the dialog. Enter presses Post or Save; Escape does nothing. The last store, account and quantity are remembered in the
// attribute "CWSModelTradeDlg" of the parent's root ("MDStore",
// "MDStoreAccount", "Qty").
//
// Ownership: the caller owns the nodes and the store list. Threads: user-
// interface thread; replies arriving elsewhere are handed over to it.
#include "FolioDialogParts.h"
#include "VantroformsDialog.h"

#include "QelpeerTarget.h"

#include <QList>
#include <QStringList>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class VantroMgr;

class CWSModelTradeDlg : public VantroformsDialog, public QelpeerTarget
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    CWSModelTradeDlg(const DovraField* parentNode, const DovraField* trade, QWidget* parent);
    ~CWSModelTradeDlg() override;

    int m_nMode = 1;                             // 1 post a new trade, 2 save the stored one
    QList<VantroMgr*>* m_pLstDStores = nullptr;  // attached stores; only "$WSModel" roots are offered
    VantroMgr* m_pMgr = nullptr;                 // the chosen store (optional)

    // Mode 1: what the chart gives for the new trade.
    void SetNewTrade(const QString& code, const QString& company, double date, double unitPrice);

    QString NameText() const override;

    static QString GetThisClassName() { return QStringLiteral("CWSModelTradeDlg"); }

    void DoStatusUpdate();
    void OnBtnClickedSaveItem();   // Post or Save (2020)
    // OK: asks first when it would drop what was typed (AskBeforeLeaving).
    void accept() override;
    void OnCboSelChangeMDStore();
    void OnBtnClickedItemWebRef();
    virtual int On_WSModelTradePostCatch(QelpeerMsg* reply);

protected:
    void OnInitDialog() override;
    // A complete trade not posted, a change after the Post, or a change not saved:
    // asks whether to post (save) it first.
    Leave AskBeforeLeaving() override;

private:
    void PopulateWSModels();
    // Takes the store box's selection as the chosen store and fills the account box.
    void SelectStore();
    void ReportNoAccounts(const char* member) const;
    void PopulateWSModelAccounts();
    int SynchroniseFolders();
    bool ReadForm(const char* member, double values[6]) const;
    // Post or Save; true when it posted or saved (a refusal is reported).
    bool SaveItem();
    // What the form shows: store, account, buy-sell and the boxes a user types into.
    QStringList FormTexts() const;

    DovraField m_parent;
    DovraField m_trade;
    DovraField m_settings;
    DovraField m_transactions;
    QString m_storeName, m_accountName;
    QString m_newCode, m_newCompany;
    double m_newDate = 0, m_newPrice = 0;
    bool m_hasNew = false;
    bool m_posted = false;     // a Post went out: the dialog then holds no stored trade
    QStringList m_savedForm;   // FormTexts() at opening and after each Post or Save

    QComboBox* m_stores;
    QComboBox* m_accounts;
    QComboBox* m_buySell;
    QLineEdit* m_code;
    QLineEdit* m_name;
    QLineEdit* m_id;
    QDateTimeEdit* m_date;
    QLineEdit* m_qty;
    QLineEdit* m_price;
    QLineEdit* m_value;
    QLineEdit* m_brokerage;
    QLineEdit* m_gst;
    QLineEdit* m_total;
    QLineEdit* m_webRef;
    QLineEdit* m_comments;
    QPushButton* m_action;
    std::unique_ptr<FolioDialogParts::TradeAmounts> m_amounts;
};
