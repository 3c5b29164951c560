/*
 * Edits one dividend payment: a record is loaded into the boxes, read back as an SFolioPayment and
 * written through the Folio functions. The edit mode steers it: mode 2 inserts and then turns into
 * mode 1, which updates the record in place. OnInitDialog sets defaults, finds the account and
 * lays the record over the defaults, and DoStatusUpdate afterwards keeps the enabled boxes, the
 * button and the total in step. Action and OK both pass through ReadForm first, so a box that does
 * not parse stops either of them before anything is written.
 */
#include "FolioPaymentDialog.h"

#include "ConfigDialogParts.h"
#include "DovrauiWeb.h"
#include "FolioKeys.h"
#include "Qelpevent.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace ConfigDialogParts;
using namespace FolioDialogParts;

CWSFolioPaymentDlg::CWSFolioPaymentDlg(const DovraField* node, const DovraField* payment, QWidget* parent)
    : FolioStockDialog(QStringLiteral("CWSFolioPaymentDlg"), 2025, QStringLiteral("Payment Details Management Dialog"),
                       parent)
{
    if (node)
        m_node = node->r_Object();
    // Without a payment m_record stays void, and accept() takes that as a record still to be
    // inserted.
    if (payment)
        m_record = payment->r_Object();
    SetKeyRule(KeyRule::ListEditor);
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Transaction Account Details:"), this));
    AddAccountBoxes(this, form, false);
    form->addRow(new QLabel(QStringLiteral("Dividend Payment Details:"), this));
    m_code = AddEdit(this, form, QStringLiteral("Stock Code:"), 2064, 15);
    m_name = AddEdit(this, form, QStringLiteral("Stock Name:"), 2066, 127);
    m_reference = AddEdit(this, form, QStringLiteral("Reference Id:"), 2125, 127);
    m_type = SetId(new QComboBox(this), 2119);
    // The sorted box's order.
    m_type->addItem(QStringLiteral("Final"), -1);
    m_type->addItem(QStringLiteral("Interim"), 1);
    m_type->addItem(QStringLiteral("Special"), -1);
    // Nothing is chosen until the user or a record does so. LoadRecord selects by position (0
    // Final, 1 Interim, 2 Special) and ReadForm keeps the caption's first letter, so entries can't
    // be reordered or renamed without changing both.
    m_type->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Type:"), m_type);
    m_exDate = AddDate(this, form, QStringLiteral("Ex-divn Date:"), 2117);
    m_payDate = AddDate(this, form, QStringLiteral("Payment Date:"), 2017);
    m_qty = AddNumber(this, form, QStringLiteral("Quantity:"), 2062);
    m_unitDivn = AddNumber(this, form, QStringLiteral("Divn per Unit:"), 2118);
    m_credit = AddNumber(this, form, QStringLiteral("Franking Credit:"), 2124);
    m_unfranked = AddNumber(this, form, QStringLiteral("Unfranked Amount:"), 2121);
    m_franked = AddNumber(this, form, QStringLiteral("Franked Amount:"), 2122);
    m_total = AddNumber(this, form, QStringLiteral("Total Dividend:"), 2123);
    form->addRow(new QLabel(QStringLiteral("External Dividend References & Comments:"), this));
    QPushButton* test = AddEditWithTest(this, form, QStringLiteral("Ref URL:"), 2058, 255, 2029, &m_webRef);
    m_comments = AddEdit(this, form, QStringLiteral("Comments:"), 2027, 127);
    m_action = SetId(new QPushButton(QStringLiteral("Action"), this), 2020);
    // Qt makes push buttons in a dialog auto-default, which would let Enter press Action once it
    // has the focus.
    m_action->setAutoDefault(false);
    form->addRow(m_action);
    AddOkCancel(this, form);

    connect(test, &QPushButton::clicked, this, &CWSFolioPaymentDlg::OnBtnClickedItemWebRef);
    connect(m_action, &QPushButton::clicked, this, &CWSFolioPaymentDlg::OnBtnClickedSaveItem);
    for (QLineEdit* e : {m_reference, m_name, m_code, m_comments})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // While OnInitDialog fills the boxes, a status update would work on a half-loaded
            // form; it runs one itself at the end.
            if (!m_loading)
                DoStatusUpdate();
        });
}

QString CWSFolioPaymentDlg::NameText() const
{
    // A record that is not in a tree gives no name.
    return m_record && m_record.HasParent() ? m_record.GetName() : QString();
}

void CWSFolioPaymentDlg::OnInitDialog()
{
    m_loading = true;
    // The scope guard clears the flag on an exception too; otherwise later typing would no longer
    // update the status.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    SetDate(m_exDate, NowDate());
    SetDate(m_payDate, NowDate());
    for (QLineEdit* e : {m_qty, m_unitDivn, m_credit, m_unfranked, m_franked, m_total})
        SetNumber(e, 0);
    m_account = FolioSynchroniseFolders(m_node, FolioKey::DividendsKind,
                                        ClassName() + QStringLiteral("::SynchroniseFolders"));
    ShowAccount(this, m_account);
    if (const DovraField r = m_record)
        LoadRecord(r);
    DoStatusUpdate();
}

void CWSFolioPaymentDlg::LoadRecord(const DovraField& r)
{
    // This item is only there while the dialog edits the record: accept() deletes it again.
    r.DeclareItem("Description", DovraData(QStringLiteral("<Description>")));
    m_webRef->setText(r.DeclareItem(FolioKey::WebRef, DovraData(QString())).r_data().c_wstr());
    m_comments->setText(r.DeclareItem(FolioKey::Comments, DovraData(QString())).r_data().c_wstr());
    const SFolioPayment p = FolioReadPayment(r);
    m_reference->setText(p.reference);
    m_code->setText(p.code);
    m_name->setText(p.company);
    // An item the record lacks leaves its box at the opening value, 0 units here and today for the
    // two dates below.
    if (r.Exists(FolioKey::Qty))
        SetUnits(m_qty, p.qty);
    if (r.Exists(FolioKey::DteExDivn))
        SetDate(m_exDate, p.exDate);
    if (r.Exists(FolioKey::DtePayment))
        SetDate(m_payDate, p.payDate);
    SetNumber(m_unitDivn, p.unitDivn);
    m_type->setCurrentIndex(p.divnType == u'F' ? 0 : p.divnType == u'I' ? 1 : p.divnType == u'S' ? 2 : -1);
    SetNumber(m_unfranked, p.unfranked);
    SetNumber(m_franked, p.franked);
    SetNumber(m_total, p.total);
    SetNumber(m_credit, p.credit);
}

void CWSFolioPaymentDlg::DoStatusUpdate()
{
    const int mode = EditMode();
    m_action->setText(ActionCaption(mode));
    // Open only for a new payment. Insert() switches to mode 1, so the status update that follows
    // locks them.
    for (QWidget* w : std::initializer_list<QWidget*>{m_code, m_exDate, m_payDate})
        w->setEnabled(mode == 2);
    bool okQty = false, okUnit = false, okTotal = false;
    const double qty = m_qty->text().trimmed().toDouble(&okQty);
    const double unit = m_unitDivn->text().trimmed().toDouble(&okUnit);
    const double total = m_total->text().trimmed().toDouble(&okTotal);
    // Runs only when all three boxes parse, and an empty box does not, so the total is left alone
    // while one of them is being retyped. 100 units at 0.25 with a total of 0 give 25.
    if (okQty && okUnit && okTotal) {
        const double computed = FolioTotalDividend(qty, unit, total);
        if (computed != total)
            SetNumber(m_total, computed);
    }
    // Inserting needs both a code and a reference; mode 0 disables the button altogether.
    m_action->setEnabled(mode > 0 && !(mode == 2 && (m_code->text().isEmpty() || m_reference->text().isEmpty())));
    VantroformsDialog::DoStatusUpdate();
}

// Stops at the first box that is refused, so one message appears at a time. By then p is partly
// filled, and a caller must drop it when the result is false.
bool CWSFolioPaymentDlg::ReadForm(const char* member, SFolioPayment& p) const
{
    p.code = m_code->text();
    p.company = m_name->text();
    p.reference = m_reference->text();
    p.exDate = GetDate(m_exDate);
    p.payDate = GetDate(m_payDate);
    const QString type = m_type->currentIndex() >= 0 ? m_type->currentText() : QString();
    p.divnType = type.isEmpty() ? QChar() : type.at(0);
    p.webRef = m_webRef->text();
    p.comments = m_comments->text();
    // A payment's units are an unsigned integer, as its box exchanges.
    return ReadUnits(this, member, m_qty, p.qty, 4294967295.0) && ReadNumber(this, member, m_unitDivn, p.unitDivn) &&
           ReadNumber(this, member, m_unfranked, p.unfranked) && ReadNumber(this, member, m_franked, p.franked) &&
           ReadNumber(this, member, m_total, p.total) && ReadNumber(this, member, m_credit, p.credit);
}

// Throws when no account was found, so it has to run inside a Guard. The mode changes only after
// the record is made: a failed insert leaves the dialog in mode 2, ready for another try.
void CWSFolioPaymentDlg::Insert(const SFolioPayment& p)
{
    if (!m_account)
        Qelpevent::MakeEvent(1)
            .Module_(ClassName() + QStringLiteral("::CreatePaymentItem"))
            .Message(QStringLiteral("Folder synchronisation failed"))
            .Throw(true);
    m_record = FolioInsertPayment(m_account, p);
    SetEditMode(1);
}

void CWSFolioPaymentDlg::OnBtnClickedSaveItem()
{
    Guard("OnBtnClickedSaveItem", [this] {
        SFolioPayment p;
        if (!ReadForm("OnBtnClickedSaveItem", p))
            return;
        // Mode 3 writes nothing and only moves on to mode 1; mode 1 without a record does nothing.
        if (EditMode() == 2)
            Insert(p);
        else if (EditMode() == 1 && m_record)
            FolioUpdatePayment(m_record, p);
        else if (EditMode() == 3)
            SetEditMode(1);
    });
    // Outside the Guard, so that button and boxes match the mode after a refusal as well.
    DoStatusUpdate();
}

void CWSFolioPaymentDlg::OnBtnClickedItemWebRef()
{
    Guard("OnBtnClickedItemWebRef", [this] {
        Vantro_OpenWebAddress(m_webRef->text(), ClassName() + QStringLiteral("::OnBtnClickedItemWebRef"));
    });
}

// For a record that already exists OK writes only the comments and the web address; the other
// boxes reach it through Save. QDialog::accept comes last, so a refusal or an exception on the way
// leaves the dialog open.
void CWSFolioPaymentDlg::accept()
{
    Guard("OnOK", [this] {
        SFolioPayment p;
        if (!ReadForm("OnOK", p))
            return;
        if (!m_record) {
            if (p.code.isEmpty()) {
                Refuse("OnOK", QStringLiteral("A payment needs a stock code"));
                return;
            }
            Insert(p);
        }
        // OK keeps the notes; changed notes are a change the markups are sent.
        if (m_record[FolioKey::Comments].r_data().c_wstr() != p.comments || m_record[FolioKey::WebRef].r_data().c_wstr() != p.webRef)
            FolioTouch(m_record);
        // Written after the comparison above, which needs the stored texts as they were.
        m_record.DeclareItem(FolioKey::Comments, DovraData(p.comments), 1);
        m_record.DeclareItem(FolioKey::WebRef, DovraData(p.webRef), 1);
        m_record.Delete(QStringLiteral("Description"));
        QDialog::accept();
    });
}
