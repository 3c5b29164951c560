/*
 * Edits a modelled trade and either posts it as a message to the modelling hub or writes it back
 * to the stored record. Mode 1 offers the attached model stores and their accounts and posts a new
 * trade; mode 2 takes store and account from the tree the trade sits in. OnInitDialog fills the
 * form and keeps a snapshot of its texts, against which AskBeforeLeaving later decides whether
 * something would be lost. Button and closing question share SaveItem, which reads the form,
 * writes or posts it, and renews the snapshot on success. A failed post comes back as a message
 * and is matched to this dialog by its target id.
 */
#include "ModelTradeDialog.h"

#include "ConfigDialogParts.h"
#include "FolioContractRule.h"
#include "FolioDialogParts.h"
#include "FolioKeys.h"
#include "FolioRecords.h"
#include "DovrauiPrompt.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

using namespace ConfigDialogParts;
using namespace FolioDialogParts;

namespace ModelTradeDialog_detail {

const QString kModelPost = ModelPost::Request;
const QString kModelHub = QStringLiteral("MFC");
const QString kNoStores = QStringLiteral("Could not find any attached modelling data stores.");
const QString kNoAccounts = QStringLiteral("Could not find any Accounts in the selected modelling data store.");

// The form's amounts, in the order ReadForm gives them.
enum Amount { Qty, UnitPrice, TradeValue, Brokerage, GST, TotalValue };

} // namespace ModelTradeDialog_detail

using namespace ModelTradeDialog_detail;

CWSModelTradeDlg::CWSModelTradeDlg(const DovraField* parentNode, const DovraField* trade, QWidget* parent)
    : VantroformsDialog(GetThisClassName(), 2023, QStringLiteral("Modelled Account-Trade Edit Dialog"), parent),
      QelpeerTarget(GetThisClassName())
{
    if (parentNode)
        m_parent = parentNode->r_Object();
    if (trade)
        m_trade = trade->r_Object();
    // The last store, account and quantity are kept in the attributes of the tree's root, under
    // the class name. Without a parent node there is no such place, so each use tests m_settings
    // first.
    if (m_parent)
        m_settings = Dovra_GetRoot(m_parent).r_Attr().DeclareItem(GetThisClassName());
    SetKeyRule(KeyRule::ListEditor);
    SetEditMode(1);   // Enter presses Post or Save

    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Model Account Details:"), this));
    m_stores = SetId(new QComboBox(this), 2113);
    form->addRow(QStringLiteral("Data Store:"), m_stores);
    m_accounts = SetId(new QComboBox(this), 2114);
    form->addRow(QStringLiteral("Model Name:"), m_accounts);
    form->addRow(new QLabel(QStringLiteral("Modelled Trade Details:"), this));
    m_code = AddEdit(this, form, QStringLiteral("Stock Code:"), 2064, 15);
    m_name = AddEdit(this, form, QStringLiteral("Stock Name:"), 2066, 127);
    m_id = AddEdit(this, form, QStringLiteral("Contract Id:"), 2110, 127);
    m_date = AddDate(this, form, QStringLiteral("Date:"), 2016);
    m_buySell = SetId(new QComboBox(this), 2065);
    m_buySell->addItem(QStringLiteral("Buy"), 1);
    m_buySell->addItem(QStringLiteral("Sell"), -1);
    form->addRow(QStringLiteral("Buy-Sell:"), m_buySell);
    m_qty = AddNumber(this, form, QStringLiteral("Quantity:"), 2062);
    m_price = AddNumber(this, form, QStringLiteral("Unit Price:"), 2100);
    m_value = AddNumber(this, form, QStringLiteral("Trade Value:"), 2063);
    m_brokerage = AddNumber(this, form, QStringLiteral("Brokerage:"), 2102);
    m_gst = AddNumber(this, form, QStringLiteral("GST:"), 2097);
    m_total = AddNumber(this, form, QStringLiteral("Total Value:"), 2067);
    form->addRow(new QLabel(QStringLiteral("External Modelling References and Comments:"), this));
    QPushButton* test = AddEditWithTest(this, form, QStringLiteral("Ref URL:"), 2058, 255, 2029, &m_webRef);
    m_comments = AddEdit(this, form, QStringLiteral("Comments:"), 2027, 127);
    m_action = SetId(new QPushButton(QStringLiteral("Action"), this), 2020);
    m_action->setAutoDefault(false);
    form->addRow(m_action);
    AddNotes(form, {QStringLiteral("1. Trade date is taken to be period cursor position at which dialog was activated."),
                    QStringLiteral("2. Trade price is last or closing price for cursor position at which dialog was activated."),
                    QStringLiteral("3. Stock code is taken from the primary chart for the view.")});
    AddOkCancel(this, form);

    connect(m_action, &QPushButton::clicked, this, &CWSModelTradeDlg::OnBtnClickedSaveItem);
    connect(test, &QPushButton::clicked, this, &CWSModelTradeDlg::OnBtnClickedItemWebRef);
    // activated fires on the user's own choice only, so filling the boxes from code does not run
    // these two handlers, and OnInitDialog has to call SelectStore itself. currentIndexChanged,
    // used for Buy-Sell below, also fires when code sets the index.
    connect(m_stores, &QComboBox::activated, this, &CWSModelTradeDlg::OnCboSelChangeMDStore);
    connect(m_accounts, &QComboBox::activated, this, [this] {
        m_accountName = m_accounts->currentText();
        DoStatusUpdate();
    });
    // Created before the connections below, because DoStatusUpdate uses m_amounts without testing
    // it.
    m_amounts = std::make_unique<TradeAmounts>(m_qty, m_price, m_value, m_brokerage, m_total);
    // No pause is given, so amounts are also derived while OnInitDialog loads the boxes.
    m_amounts->UpdateOnEdits(this);
    connect(m_buySell, &QComboBox::currentIndexChanged, this, [this] { DoStatusUpdate(); });
    connect(m_qty, &QLineEdit::textChanged, this, [this] { DoStatusUpdate(); });
}

CWSModelTradeDlg::~CWSModelTradeDlg()
{
    DetachTarget();
}

// Both routes end in one handler, which finds out by target id whether the failure is this
// dialog's.
const Qelp_MSGMAP* CWSModelTradeDlg::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(),
                                 {Qelp_MSGMAP::Exception(&CWSModelTradeDlg::On_WSModelTradePostCatch),
                                  Qelp_MSGMAP::Catch(kModelPost, &CWSModelTradeDlg::On_WSModelTradePostCatch)});
    return &map;
}

// Only keeps the values; OnInitDialog puts them into the boxes, so this has to be called before
// the dialog opens.
void CWSModelTradeDlg::SetNewTrade(const QString& code, const QString& company, double date, double unitPrice)
{
    m_newCode = code;
    m_newCompany = company;
    m_newDate = date;
    m_newPrice = unitPrice;
    m_hasNew = true;
}

QString CWSModelTradeDlg::NameText() const
{
    return m_code->text();
}

// Fills in layers, each over the last: zeros and a date, then the values from SetNewTrade, then
// the stored trade. Store and account come after that, since their choice depends on the mode and
// on names the trade may have given.
void CWSModelTradeDlg::OnInitDialog()
{
    m_buySell->setCurrentIndex(0);
    SetDate(m_date, m_hasNew ? m_newDate : NowDate());
    SetUnits(m_qty, 0);
    SetPrice(m_price, 0);
    for (QLineEdit* e : {m_value, m_brokerage, m_gst, m_total})
        SetMoney(e, 0);
    if (m_hasNew) {
        m_code->setText(m_newCode);
        m_name->setText(m_newCompany);
        SetPrice(m_price, m_newPrice);   // the bar's close, as a price
    }
    if (const DovraField t = m_trade) {
        m_storeName = t[ModelPost::Store].r_data().c_wstr();
        m_accountName = t[ModelPost::Account].r_data().c_wstr();
        // Moved from the trade's attributes to the trade itself before the boxes below read them
        // there.
        for (const char* key : {"Description", FolioKey::WebRef, FolioKey::Comments})
            DovraRefactor_Move(t.r_Attr(), t, QString::fromLatin1(key));
        t.DeclareItem("Description", DovraData(QStringLiteral("<Description>")));
        m_webRef->setText(t.DeclareItem(FolioKey::WebRef, DovraData(QString())).r_data().c_wstr());
        m_comments->setText(t.DeclareItem(FolioKey::Comments, DovraData(QString())).r_data().c_wstr());
        m_id->setText(t.GetName());
        const SFolioContract c = FolioReadContract(t);
        m_code->setText(c.code);
        m_name->setText(c.company);
        SetUnits(m_qty, c.qty);
        // A trade without a date keeps the one set above.
        if (t.Exists(FolioKey::Dte))
            SetDate(m_date, c.date);
        SetMoney(m_gst, c.gst);
        SetPrice(m_price, c.unitPrice);
        SetMoney(m_brokerage, c.brokerage);
        // Value and total come last and replace what was derived from quantity and price on the
        // way. For 100 units at 2.50 the box first shows 250.00; a stored 240 then counts as
        // entered and stays, while a stored 0 is derived again as 250.00.
        SetMoney(m_value, c.tradeValue);
        SetMoney(m_total, c.totalValue);
        const QString type = t[FolioKey::TrdTyp].r_data().c_wstr();
        // An unknown type selects neither side, which keeps Post disabled in mode 1.
        m_buySell->setCurrentIndex(type == u"S" ? 1 : type == u"B" ? 0 : -1);
    }
    DoStatusUpdate();
    if (m_nMode == 1) {
        // A store named by the trade goes before the remembered one, and the account below is
        // handled alike. The order matters: stores are listed first, one is selected, and only
        // then are there accounts to list.
        if (m_storeName.isEmpty() && m_settings)
            m_storeName = m_settings["MDStore"].r_data().c_wstr();
        PopulateWSModels();
        SelectByPrefix(m_stores, m_storeName);
        // Quietly: the opening's own check below reports a store without accounts.
        SelectStore();
        if (m_accountName.isEmpty() && m_settings)
            m_accountName = m_settings["MDStoreAccount"].r_data().c_wstr();
        PopulateWSModelAccounts();
        // Matches by prefix, so the name is then replaced by the full caption of the entry that
        // was picked.
        SelectByPrefix(m_accounts, m_accountName);
        if (m_accounts->currentIndex() >= 0)
            m_accountName = m_accounts->currentText();
        // The remembered quantity fills in only where nothing else gave one, that is while the box
        // still shows "0".
        if (m_qty->text() == u"0" && m_settings && m_settings.Exists(FolioKey::Qty))
            SetUnits(m_qty, m_settings[FolioKey::Qty].r_data().c_double());
    } else {
        SynchroniseFolders();
    }
    DoStatusUpdate();
    // A remembered store name does not make up for no store attached: a new
    // trade needs one to go to.
    if (m_stores->count() == 0 && (m_storeName.isEmpty() || m_nMode == 1)) {
        Qelpevent::MakeEvent(1)
            .Module_(ClassName() + QStringLiteral("::OnInitDialog"))
            .Message(kNoStores)
            .Advice(QStringLiteral("Modelling data stores can be attached via Ribbon Bar."))
            .Advice(QStringLiteral("Refer [Data Stores] tab, Modelling buttons for further details."))
            .Cancel(true);
        // A new trade could go nowhere: the dialog is not shown with empty boxes.
        if (m_nMode == 1)
            CloseAtOpening();
    } else if (m_accounts->count() == 0 && (m_accountName.isEmpty() || m_nMode == 1)) {
        // A remembered account name is no account of the chosen store.
        ReportNoAccounts("OnInitDialog");
    }
    // Taken after the last fill, so that only later changes count as the user's.
    m_savedForm = FormTexts();
}

QStringList CWSModelTradeDlg::FormTexts() const
{
    // The contract id, code, date and unit price are left out because DoStatusUpdate keeps those
    // boxes disabled. Texts are compared, not amounts: "100.0" in place of "100" counts as a
    // change.
    QStringList texts{m_stores->currentText(), m_accounts->currentText(), m_buySell->currentText()};
    for (const QLineEdit* e : {m_name, m_qty, m_value, m_brokerage, m_gst, m_total, m_webRef, m_comments})
        texts << e->text();
    return texts;
}

CWSModelTradeDlg::Leave CWSModelTradeDlg::AskBeforeLeaving()
{
    // Nothing typed is dropped without a word: a complete new trade not yet posted, a
    // trade changed after its Post, or a stored trade whose boxes changed since its last
    // Save is offered first.
    const bool stored = m_trade && m_trade.HasParent();
    const bool changed = FormTexts() != m_savedForm;
    QString question;
    // A new trade without a quantity or a side has Post disabled, so it is dropped without a
    // question.
    if (m_nMode == 1 && m_action->isEnabled())
        question = QStringLiteral("This modelled trade has not been posted.\nPost it before closing?");
    else if (m_posted && !stored && changed)
        question = QStringLiteral("This modelled trade was changed after it was posted.\n"
                                  "Post the changed trade as a new one before closing?");
    else if (m_nMode == 2 && stored && changed)
        question = QStringLiteral("The changes to this modelled trade have not been saved.\nSave them before closing?");
    if (question.isEmpty())
        return Leave::Go;
    // Cancel keeps the dialog open and No leaves with nothing written. Yes goes through SaveItem,
    // which writes a stored trade in place and sends any other as a new post, even where the
    // button itself is disabled.
    const int answer = Vantro_MessageBox(question, TitleText(), MB_YESNOCANCEL | MB_ICONQUESTION, this);
    if (answer == IDCANCEL)
        return Leave::Stay;
    if (answer == IDNO)
        return Leave::Go;
    // A refused Post or Save has been reported; the dialog stays open to mend it.
    return SaveItem() ? Leave::GoAsOk : Leave::Stay;
}

// Saves nothing unasked. After a No the dialog still closes as accepted, so an accepted dialog is
// no proof that the trade was written.
void CWSModelTradeDlg::accept()
{
    if (AskBeforeLeaving() != Leave::Stay)
        VantroformsDialog::accept();
}

// Takes the store's name from the root and the account's from the nearest marked parent. A missing
// root, transactions folder or account throws, which ends the Guard and makes the result 0; what
// was set before that point stays.
int CWSModelTradeDlg::SynchroniseFolders()
{
    return Guard("SynchroniseFolders", [this] {
        const QString module = ClassName() + QStringLiteral("::SynchroniseFolders");
        const DovraField root = Dovra_GetRoot(m_parent);
        if (!root)
            Qelpevent::MakeEvent(1).Module_(module).Message(QStringLiteral("Failed to find Account root")).Throw(true);
        m_storeName = root.GetName();
        PopulateWSModels();
        m_transactions = Dovra_FindParentWithAttr(m_parent, FolioKey::Transaction);
        // The search above looks for a parent, so the case where the given node is itself the
        // transactions folder is tested separately.
        if (!m_transactions && m_parent.r_Attr().Exists(FolioKey::Transaction))
            m_transactions = m_parent;
        if (!m_transactions)
            Qelpevent::MakeEvent(1).Module_(module).Message(QStringLiteral("Failed to find Transaction parent")).Throw(true);
        const DovraField account = Dovra_FindParentWithAttr(m_parent, FolioKey::Account);
        if (!account)
            Qelpevent::MakeEvent(1).Module_(module).Message(QStringLiteral("Failed to find Account parent")).Throw(true);
        m_accountName = account.GetName();
        // Has to follow the search for the transactions folder, because in mode 2 the account is
        // listed only once m_transactions is set.
        PopulateWSModelAccounts();
    }) ? 1 : 0;
}

void CWSModelTradeDlg::PopulateWSModels()
{
    m_stores->clear();
    if (m_nMode == 2) {
        // In mode 2 the single entry carries no manager pointer; it only shows where the trade
        // lives.
        m_stores->addItem(m_storeName);
        m_stores->setCurrentIndex(0);
        return;
    }
    // A missing list counts as an empty one, and null entries are passed over. Only managers whose
    // root has the ModelStore attribute are offered. The entry holds a plain pointer that the
    // dialog does not own, so the managers have to outlive it.
    for (VantroMgr* mgr : m_pLstDStores ? *m_pLstDStores : QList<VantroMgr*>()) {
        if (mgr && mgr->GetRoot().r_Attr().Exists(FolioKey::ModelStore))
            m_stores->addItem(mgr->GetRootname(), QVariant::fromValue(static_cast<void*>(mgr)));
    }
}

void CWSModelTradeDlg::PopulateWSModelAccounts()
{
    m_accounts->clear();
    if (m_nMode == 2) {
        if (!m_accountName.isEmpty() && m_transactions) {
            m_accounts->addItem(m_accountName);
            m_accounts->setCurrentIndex(0);
        }
        return;
    }
    if (!m_pMgr)
        return;
    const DovraField root = m_pMgr->GetRoot();
    // Each direct child of the store's root is offered as an account.
    for (int i = 0; i < root.GetCount(); ++i)
        m_accounts->addItem(root.Child(i).GetName());
}

void CWSModelTradeDlg::SelectStore()
{
    // Cleared first, so that with nothing selected no manager of an earlier choice remains in use.
    m_pMgr = nullptr;
    if (m_stores->currentIndex() < 0)
        return;
    m_storeName = m_stores->currentText();
    m_pMgr = static_cast<VantroMgr*>(m_stores->currentData().value<void*>());
    DoStatusUpdate();
    PopulateWSModelAccounts();
}

void CWSModelTradeDlg::ReportNoAccounts(const char* member) const
{
    Qelpevent::MakeEvent(1)
        .Module_(ClassName() + QStringLiteral("::") + QString::fromLatin1(member))
        .Message(kNoAccounts)
        .Advice(QStringLiteral("Accounts can be created via the Root and Folder context menus."))
        .Cancel(true);
}

void CWSModelTradeDlg::OnCboSelChangeMDStore()
{
    SelectStore();
    if (m_nMode == 1 && m_stores->currentIndex() >= 0 && m_accounts->count() == 0)
        ReportNoAccounts("OnCboSelChangeMDStore");
}

void CWSModelTradeDlg::DoStatusUpdate()
{
    m_action->setText(m_nMode == 1 ? QStringLiteral("Post") : QStringLiteral("Save"));
    // Locked in both modes: these values come from the chart position or the stored trade, not
    // from typing.
    for (QWidget* w : std::initializer_list<QWidget*>{m_id, m_code, m_date, m_price})
        w->setEnabled(false);
    m_buySell->setEnabled(true);
    m_stores->setEnabled(m_nMode == 1);
    m_accounts->setEnabled(m_nMode == 1);
    m_amounts->Update();
    bool okQty = false;
    const double qty = m_qty->text().trimmed().toDouble(&okQty);
    bool enabled = true;
    // Post needs a quantity that parses to at least one unit and a chosen side; an empty quantity
    // box does not parse and so disables it.
    if (m_nMode == 1)
        enabled = okQty && FolioUnits(qty) != 0 && m_buySell->currentIndex() >= 0;
    else
        enabled = m_trade && m_trade.HasParent();   // after a Post there is nothing stored to save
    m_action->setEnabled(enabled);
    VantroformsDialog::DoStatusUpdate();
}

// v needs room for six values and is filled by the Amount names. The chain stops at the first
// refused box, so the contract rule sees only numbers that were read, and a false result leaves v
// partly filled.
bool CWSModelTradeDlg::ReadForm(const char* member, double v[6]) const
{
    return ReadUnits(this, member, m_qty, v[Qty]) && ReadNumber(this, member, m_price, v[UnitPrice]) &&
           ReadNumber(this, member, m_value, v[TradeValue]) && ReadNumber(this, member, m_brokerage, v[Brokerage]) &&
           ReadNumber(this, member, m_gst, v[GST]) && ReadNumber(this, member, m_total, v[TotalValue]) &&
           // A stored trade's date is not written again.
           CheckContract(this, member, m_qty, v[Qty], m_price, v[UnitPrice], m_date,
                         m_nMode == 1 ? GetDate(m_date) : kFolioNoValue);
}

void CWSModelTradeDlg::OnBtnClickedSaveItem()
{
    SaveItem();
}

bool CWSModelTradeDlg::SaveItem()
{
    // Set only as the last step inside the Guard, so a refusal, an early return or an exception
    // makes the result false.
    bool done = false;
    Guard("OnBtnClickedSaveItem", [this, &done] {
        double v[6] = {};
        if (!ReadForm("OnBtnClickedSaveItem", v))
            return;
        // The side is stored as one letter, "B" or "S", cut from the caption, so the captions
        // can't be changed freely.
        const QString type = m_buySell->currentIndex() >= 0 ? m_buySell->currentText().left(1) : QString();
        // After a Post the dialog holds no stored trade: what it holds goes as a new one.
        if (m_nMode == 2 && !(m_posted && !(m_trade && m_trade.HasParent()))) {
            if (!m_trade || !m_trade.HasParent())
                return;
            m_trade.DeclareItem(ModelPost::Store, DovraData(m_storeName));
            m_trade.DeclareItem(ModelPost::Account, DovraData(m_accountName));
            const struct {
                const char* key;
                DovraData value;
            } items[] = {{FolioKey::CpyDsc, DovraData(m_name->text())}, {FolioKey::Brkage, DovraData(v[Brokerage])},
                         {FolioKey::TotVal, DovraData(v[TotalValue])},   {FolioKey::TrdVal, DovraData(v[TradeValue])},
                         {FolioKey::UntPrc, DovraData(v[UnitPrice])},    {FolioKey::Qty, DovraData(v[Qty])},
                         {FolioKey::GST, DovraData(v[GST])},             {FolioKey::WebRef, DovraData(m_webRef->text())},
                         {FolioKey::Comments, DovraData(m_comments->text())}};
            for (const auto& i : items)
                m_trade.DeclareItem(QString::fromLatin1(i.key), i.value, 1);
            FolioTouch(m_trade);
        } else {
            // Tested again here because a repeated post from the closing question does not pass
            // the button's own check.
            if (FolioUnits(v[Qty]) == 0 || (type != u"B" && type != u"S")) {
                Refuse("OnBtnClickedSaveItem", QStringLiteral("A modelled trade needs a quantity and Buy or Sell"));
                return;
            }
            const Qelpaddr hub{kModelHub};
            QelpeerMsg msg(hub, hub, kModelPost);
            AssignOwnership(msg);
            // The payload is part of msg, so every item has to be in place before msg is moved
            // into the post below.
            DovraField payload = msg.r_datn();
            payload.DeclareItem(ModelPost::Store, DovraData(m_storeName));
            payload.DeclareItem(ModelPost::Account, DovraData(m_accountName));
            payload.DeclareItem(FolioKey::Cde, DovraData(m_code->text()), 1);
            payload.DeclareItem(FolioKey::CpyDsc, DovraData(m_name->text()), 1);
            payload.DeclareItem(FolioKey::CntNum, DovraData(m_id->text()), 1);
            payload.DeclareItem(FolioKey::Dte, DovraData(GetDate(m_date)), 1);
            payload.DeclareItem(FolioKey::TrdTyp, DovraData(type), 1);
            payload.DeclareItem(FolioKey::Brkage, DovraData(v[Brokerage]), 1);
            payload.DeclareItem(FolioKey::TotVal, DovraData(v[TotalValue]), 1);
            payload.DeclareItem(FolioKey::TrdVal, DovraData(v[TradeValue]), 1);
            payload.DeclareItem(FolioKey::UntPrc, DovraData(v[UnitPrice]), 1);
            payload.DeclareItem(FolioKey::Qty, DovraData(v[Qty]), 1);
            payload.DeclareItem(FolioKey::GST, DovraData(v[GST]), 1);
            payload.DeclareItem(FolioKey::WebRef, DovraData(m_webRef->text()), 1);
            payload.DeclareItem(FolioKey::Comments, DovraData(m_comments->text()), 1);
            // Sent along so that On_WSModelTradePostCatch can recognise a failure of this dialog's
            // own post.
            payload.DeclareItem(ModelPost::WParam, DovraData(GetTargetID()));
            if (!PostQelpeerMsg(std::move(msg)))
                Refuse("OnBtnClickedSaveItem", QStringLiteral("No modelling pane takes trades (hub \"MFC\" missing)"));
            m_nMode = 2;
            m_posted = true;
        }
        // Remembered after a save as well as after a post; the next new trade starts from these.
        if (m_settings) {
            m_settings.DeclareItem("MDStore", DovraData(m_storeName), 1);
            m_settings.DeclareItem("MDStoreAccount", DovraData(m_accountName), 1);
            m_settings.DeclareItem(FolioKey::Qty, DovraData(v[Qty]), 1);
        }
        done = true;
    });
    // Runs before the snapshot, because it may still change the derived amounts, and those should
    // not look like an edit by the user. After a failure the old snapshot stays, so the changes
    // are still offered on closing.
    DoStatusUpdate();
    if (done)
        m_savedForm = FormTexts();
    return done;
}

void CWSModelTradeDlg::OnBtnClickedItemWebRef()
{
    Guard("OnBtnClickedItemWebRef", [this] {
        Vantro_OpenWebAddress(m_webRef->text(), ClassName() + QStringLiteral("::OnBtnClickedItemWebRef"));
    });
}

int CWSModelTradeDlg::On_WSModelTradePostCatch(QelpeerMsg* reply)
{
    // As with stock replies, the work is handed to the user-interface thread before the dialog or
    // a message is touched.
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(nullptr);
    try {
        // The reply carries the request it answers. Without one, or with another target id in it,
        // 0 is returned and nothing is shown.
        const QelpeerMsg* request = (*reply)[1];
        if (!request || request->r_datn().SelectItem(ModelPost::WParam).r_data().c_uint() != GetTargetID())
            return 0;   // another dialog's post
        // Rethrown here so that the handler below can add its advice and report the failure in one
        // place.
        reply->ExtractQelpevent().Throw(true);
    } catch (Qelpevent& ev) {
        ev.Advice(QStringLiteral("Modelling post trade request abandoned")).Cancel(true);
    }
    return 1;
}
