/*
 * Shows, inserts and edits share trade contracts, and matches sells against earlier bought
 * parcels. The base dialog moves data between a record and its boxes; the sell dialog adds a list
 * of parcels with allocate and undo, and the booking dialog reuses that list with a preset code
 * and date. OnInitDialog must find the account folder and fill the code and date before the list
 * is built, since the list is filtered by them. DoStatusUpdate then derives captions, enabled
 * states and the bookings list from the edit mode and the record, and calls ExtraStatus for the
 * sell part. After a write the parcel list is refilled before the status is updated.
 */
#include "FolioContractDialogs.h"

#include "ConfigDialogParts.h"
#include "FolioContractRule.h"
#include "DovrauiDate.h"
#include "DovrauiWeb.h"
#include "FolioKeys.h"
#include "Qelpevent.h"
#include "DovraPrintf.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QScopeGuard>

using namespace ConfigDialogParts;
using namespace FolioDialogParts;

namespace FolioContractDialogs_detail {

const QString kTransaction = FolioKey::Transaction;

// The item of a record read as the dialog shows it; absent items leave the box.
double Stored(const DovraField& record, const char* key, bool* present = nullptr)
{
    // An empty record is allowed and reads as if the item were absent.
    const DovraField item = record ? record.SelectItem(QString::fromLatin1(key)) : DovraField();
    if (present)
        *present = bool(item);
    // An absent item gives the same 0.0 as a stored zero, so a caller that must tell them apart
    // passes present.
    return item ? item.r_data().c_double() : 0.0;
}

QString StoredText(const DovraField& record, const char* key)
{
    const DovraField item = record ? record.SelectItem(QString::fromLatin1(key)) : DovraField();
    // Absent and blank texts look the same to the caller: both come back empty.
    return item ? item.r_data().c_wstr() : QString();
}

// Older records kept these as attributes: moved into items, then declared.
void DeclareTexts(const DovraField& record, bool moveOld)
{
    const struct {
        const char* key;
        const char* def;
    } texts[] = {{"Description", "<Description>"}, {FolioKey::WebRef, ""}, {FolioKey::Comments, ""}};
    for (const auto& t : texts) {
        const QString key = QString::fromLatin1(t.key);
        // The move comes before the declare, so that the older text is in place first and the
        // default is left for records that had none.
        if (moveOld)
            DovraRefactor_Move(record.r_Attr(), record, key);
        record.DeclareItem(key, DovraData(QString::fromLatin1(t.def)));
    }
}

} // namespace FolioContractDialogs_detail

using namespace FolioContractDialogs_detail;

// The plain dialog starts as a buy; an existing record can still change the type when it is
// loaded.
CWSFolioContractDlg::CWSFolioContractDlg(const DovraField* node, const DovraField* contract, QWidget* parent)
    : CWSFolioContractDlg(QStringLiteral("CWSFolioContractDlg"), 2021, QStringLiteral("Portfolio Trade Dialog"), u'B',
                          node, contract, parent)
{
}

// Shared by the derived dialogs. It builds the common rows at once, so a subclass constructor can
// append its own rows to m_form and look controls up by id. Either handle may be null: without a
// contract m_record is empty and the dialog works on a new trade.
CWSFolioContractDlg::CWSFolioContractDlg(const QString& className, int templateId, const QString& caption,
                                         QChar tradeType, const DovraField* node, const DovraField* contract,
                                         QWidget* parent)
    : FolioStockDialog(className, templateId, caption, parent), m_tradeType(tradeType)
{
    if (node)
        m_node = node->r_Object();
    if (contract)
        m_record = contract->r_Object();
    SetKeyRule(KeyRule::ListEditor);
    // Template 2021 is the one that gets the Match button. Its id, 2140, is taken by the Details
    // button in the sell dialogs, and a lookup by id needs one owner per dialog.
    Build(templateId == 2021);
}

void CWSFolioContractDlg::Build(bool withMatch)
{
    m_form = new QFormLayout(this);
    m_form->addRow(new QLabel(QStringLiteral("Transaction Account Details:"), this));
    AddAccountBoxes(this, m_form, false);
    m_form->addRow(new QLabel(QStringLiteral("Trade Details:"), this));
    m_id = AddEdit(this, m_form, QStringLiteral("Contract Id:"), 2110, 127);
    auto* statusRow = new QHBoxLayout;
    m_status = SetId(new QLabel(this), 2143);
    m_bookings = SetId(new QComboBox(this), 2139);
    statusRow->addWidget(m_status);
    statusRow->addWidget(m_bookings, 1);
    if (withMatch) {
        m_match = SetId(new QPushButton(QStringLiteral("Match"), this), 2140);
        m_match->setEnabled(false);   // the booking dialog has no way in from here
        statusRow->addWidget(m_match);
    }
    m_form->addRow(QString(), statusRow);
    m_code = AddEdit(this, m_form, QStringLiteral("Stock Code:"), 2064, 15);
    m_name = AddEdit(this, m_form, QStringLiteral("Stock Name:"), 2066, 127);
    m_buySell = SetId(new QComboBox(this), 2065);
    m_buySell->addItem(QStringLiteral("Buy"), 1);
    m_buySell->addItem(QStringLiteral("Sell"), -1);
    // The index follows the order of the two addItem calls above: 0 is Buy, 1 is Sell.
    // OnInitDialog relies on the same order, and ReadForm on the first letter of the captions.
    m_buySell->setCurrentIndex(m_tradeType == u'S' ? 1 : 0);
    m_form->addRow(QStringLiteral("Buy-Sell:"), m_buySell);
    m_date = AddDate(this, m_form, QStringLiteral("Date:"), 2016);
    m_qty = AddNumber(this, m_form, QStringLiteral("Quantity:"), 2062);
    m_price = AddNumber(this, m_form, QStringLiteral("Unit Price:"), 2100);
    m_value = AddNumber(this, m_form, QStringLiteral("Trade Value:"), 2063);
    m_brokerage = AddNumber(this, m_form, QStringLiteral("Brokerage:"), 2102);
    m_gst = AddNumber(this, m_form, QStringLiteral("GST:"), 2097);
    m_total = AddNumber(this, m_form, QStringLiteral("Total Value:"), 2067);
    m_form->addRow(new QLabel(QStringLiteral("External Trade References & Comments:"), this));
    QPushButton* test = AddEditWithTest(this, m_form, QStringLiteral("Ref URL:"), 2058, 255, 2029, &m_webRef);
    m_comments = AddEdit(this, m_form, QStringLiteral("Comments:"), 2027, 127);
    m_action = SetId(new QPushButton(QStringLiteral("Action"), this), 2020);
    // In a QDialog, Enter can press an auto-default button, which here would write a record.
    m_action->setAutoDefault(false);
    m_form->addRow(m_action);

    // The helper works on the edits themselves, so they must exist before it is made. GST is not
    // handed to it.
    m_amounts = std::make_unique<TradeAmounts>(m_qty, m_price, m_value, m_brokerage, m_total);
    // The callback is asked at the time of an edit, so values set while a record loads are not
    // taken for entries by the user.
    m_amounts->UpdateOnEdits(this, [this] { return m_loading; });

    connect(test, &QPushButton::clicked, this, &CWSFolioContractDlg::OnBtnClickedItemWebRef);
    connect(m_action, &QPushButton::clicked, this, &CWSFolioContractDlg::OnBtnClickedSaveItem);
    for (QLineEdit* e : {m_id, m_name, m_code, m_comments})
        connect(e, &QLineEdit::textChanged, this, [this] {
            // This flag holds back just the signals. A direct call of DoStatusUpdate, as at the
            // end of OnInitDialog, still runs while it is set.
            if (!m_loading)
                DoStatusUpdate();
        });
}

QString CWSFolioContractDlg::NameText() const
{
    return m_id->text();
}

// Opening a record also writes to it: its texts are moved or declared, a misspelt code is
// replaced, and the status update declares the booked quantity. These changes remain if the dialog
// is cancelled.
void CWSFolioContractDlg::OnInitDialog()
{
    // The boxes fill one by one: no status update may see half a record.
    m_loading = true;
    // The guard lowers the flag on each way out, an exception included; a flag left up would
    // silence the edit signals for good.
    const auto loaded = qScopeGuard([this] { m_loading = false; });
    // Locked for the start; DoStatusUpdate below opens it again when the edit mode is 2.
    m_date->setEnabled(false);
    m_account = FolioSynchroniseFolders(m_node, kTransaction, ClassName() + QStringLiteral("::SynchroniseFolders"));
    ShowAccount(this, m_account);
    const DovraField r = m_record;
    if (r) {
        DeclareTexts(r, true);
        m_webRef->setText(StoredText(r, FolioKey::WebRef));
        m_comments->setText(StoredText(r, FolioKey::Comments));
        m_id->setText(r.GetName());
        const QString code = StoredText(r, FolioKey::Cde);
        m_code->setText(code);
        if (code == u"GXD")   // a code stored misspelt by older versions
            r.DeclareItem(FolioKey::Cde, DovraData(QStringLiteral("GDX")), 1);
        m_name->setText(StoredText(r, FolioKey::CpyDsc));
        bool has = false;
        const double qty = Stored(r, FolioKey::Qty, &has);
        // A missing quantity leaves the box as it was, so it is not shown as a stored zero.
        if (has)
            SetUnits(m_qty, qty);
        const double date = Stored(r, FolioKey::Dte, &has);
        // A record without a date shows the current one.
        SetDate(m_date, has ? date : NowDate());
        const struct {
            const char* key;
            QLineEdit* edit;
            // Each amount carries its own formatter, so the unit price goes through SetPrice while
            // the other four use SetMoney.
            void (*show)(QLineEdit*, double);
        } numbers[] = {{FolioKey::GST, m_gst, SetMoney},         {FolioKey::UntPrc, m_price, SetPrice},
                       {FolioKey::Brkage, m_brokerage, SetMoney}, {FolioKey::TrdVal, m_value, SetMoney},
                       {FolioKey::TotVal, m_total, SetMoney}};
        for (const auto& n : numbers) {
            const double v = Stored(r, n.key, &has);
            if (has)
                n.show(n.edit, v);
        }
        const QString type = StoredText(r, FolioKey::TrdTyp);
        // Just the first character counts, so a stored "Sell" would give 'S'. A blank type keeps
        // the one given to the constructor.
        if (!type.isEmpty())
            m_tradeType = type.at(0);
        // Another letter stays in m_tradeType but leaves the Buy-Sell list at the choice made in
        // Build.
        if (m_tradeType == u'B' || m_tradeType == u'S')
            m_buySell->setCurrentIndex(m_tradeType == u'S' ? 1 : 0);
    } else {
        SetDate(m_date, NowDate());
        SetUnits(m_qty, 0);
        SetPrice(m_price, 0);
        for (QLineEdit* e : {m_value, m_brokerage, m_gst, m_total})
            SetMoney(e, 0);
    }
    // Called directly because the edit signals were held back during the fill, so nothing has
    // updated the status yet.
    DoStatusUpdate();
    RequestStockDetails(m_code->text());
}

// Runs after loads, edits and writes, and recomputes the whole state from the mode, the boxes and
// the record. In the shown save code mode 2 inserts, mode 1 updates, and mode 3 turns into mode 1.
void CWSFolioContractDlg::DoStatusUpdate()
{
    const int mode = EditMode();
    m_action->setText(ActionCaption(mode));
    // Contract id, code and date can be typed just for an insert; in the other modes they are
    // fixed.
    for (QWidget* w : std::initializer_list<QWidget*>{m_id, m_code, m_date})
        w->setEnabled(mode == 2);
    // The side is never chosen by hand: it comes from the dialog's own trade type or from the
    // stored record.
    m_buySell->setEnabled(false);
    // The trade value and total follow what they derive from until the user enters one.
    m_amounts->Update();
    bool okQty = false;
    const double qty = m_qty->text().trimmed().toDouble(&okQty);
    // An insert needs both a code and a contract id. In mode 2 with an empty code the button is
    // off; in mode 1 the same empty box does not matter; in mode 0 it is off whatever the boxes
    // hold.
    m_action->setEnabled(mode > 0 && !(mode == 2 && (m_code->text().isEmpty() || m_id->text().isEmpty())));
    double booked = 0;
    if (m_record) {
        // Declares a zero on a record that has no booked quantity, so the SelectItem further down
        // finds an item whose children can be listed.
        booked = m_record.DeclareItem(FolioKey::QtyBkd, DovraData(0.0)).r_data().c_double();
        const QString type = StoredText(m_record, FolioKey::TrdTyp);
        if (!type.isEmpty())
            m_tradeType = type.at(0);
    }
    // A quantity that does not parse, such as a half-typed one, counts as zero for the status
    // text.
    m_status->setText(FolioContractStatus(m_tradeType, okQty ? qty : 0.0, booked));
    // Taken before clear(), which resets the index. With index 2 kept, a refill of three names
    // selects 2 again, while a refill of two names falls back to 0. The position is kept, not the
    // name.
    const int keep = m_bookings->currentIndex();
    m_bookings->clear();
    if (m_record) {
        QStringList names;
        const DovraField bookings = m_record.SelectItem(FolioKey::QtyBkd);
        // The bookings are the children of the booked quantity item, and a child's name is what
        // the list shows.
        for (int i = 0; bookings && i < bookings.GetCount(); ++i)
            names << bookings.Child(i).GetName();
        names.sort(Qt::CaseInsensitive);
        m_bookings->addItems(names);
        if (!names.isEmpty())
            m_bookings->setCurrentIndex(keep >= 0 && keep < names.size() ? keep : 0);
    }
    // Hook for a subclass to set its own buttons, run while the trade type and booked quantity are
    // up to date.
    ExtraStatus();
    VantroformsDialog::DoStatusUpdate();
}

// Returns false at the first number that fails, as the && chain stops there, and the checks on the
// whole contract run just when all numbers were read. The text fields of c are filled even then,
// so a caller must not use c after false. The member name is passed on to the readers and the
// check.
bool CWSFolioContractDlg::ReadForm(const char* member, SFolioContract& c) const
{
    c.code = m_code->text();
    c.company = m_name->text();
    c.contractNo = m_id->text();
    c.date = GetDate(m_date);
    // Taken from the list caption: "Buy" gives 'B', anything else 'S'.
    c.tradeType = m_buySell->currentText().startsWith(u'B') ? QChar(u'B') : QChar(u'S');
    c.webRef = m_webRef->text();
    c.comments = m_comments->text();
    return ReadUnits(this, member, m_qty, c.qty) && ReadNumber(this, member, m_price, c.unitPrice) &&
           ReadNumber(this, member, m_value, c.tradeValue) && ReadNumber(this, member, m_brokerage, c.brokerage) &&
           ReadNumber(this, member, m_gst, c.gst) && ReadNumber(this, member, m_total, c.totalValue) &&
           // The date is written only by an insert.
           CheckContract(this, member, m_qty, c.qty, m_price, c.unitPrice, m_date,
                         EditMode() == 2 || !m_record ? c.date : kFolioNoValue);
}

void CWSFolioContractDlg::OnBtnClickedSaveItem()
{
    Guard("OnBtnClickedSaveItem", [this] {
        SFolioContract c;
        if (!ReadForm("OnBtnClickedSaveItem", c))
            return;
        switch (EditMode()) {
        case 2:
            // An insert needs the folder found at opening; the event raised here keeps a missing
            // one from reaching FolioInsertContract.
            if (!m_account)
                Qelpevent::MakeEvent(1)
                    .Module_(ClassName() + QStringLiteral("::OnBtnClickedSaveItem"))
                    .Message(QStringLiteral("Folder synchronisation failed"))
                    .Throw(true);
            m_record = FolioInsertContract(m_account, c);
            m_tradeType = c.tradeType;
            // The new record now exists, so the next press must update it; left in mode 2 it would
            // insert the contract again.
            SetEditMode(1);
            break;
        case 1:
            if (m_record)
                FolioUpdateContract(m_record, c);
            break;
        // Mode 3 writes nothing on this press: it just opens the record for editing, and a second
        // press saves.
        case 3: SetEditMode(1); break;
        default: break;
        }
        // Reached after a mode change too, not just after a write. A failed ReadForm returns
        // earlier and skips it.
        AfterWrite();
    });
    // Outside the lambda, so the status is also refreshed after a form that failed its checks.
    DoStatusUpdate();
}

void CWSFolioContractDlg::OnBtnClickedItemWebRef()
{
    Guard("OnBtnClickedItemWebRef", [this] {
        // Opens what the box holds now, saved or not.
        Vantro_OpenWebAddress(m_webRef->text(), ClassName() + QStringLiteral("::OnBtnClickedItemWebRef"));
    });
}

// For an existing record OK stores just the comments and the web reference. Changed amounts are
// checked by ReadForm, and a bad one keeps the dialog open, but they are written by the Action
// button. A new contract is inserted with all its values.
void CWSFolioContractDlg::accept()
{
    Guard("OnOK", [this] {
        SFolioContract c;
        if (!ReadForm("OnOK", c))
            return;
        if (!m_record) {
            // Never an unmarked record and IDOK: the new contract is inserted
            // as the Action button would, or refused with the dialog open.
            if (!m_account) {
                Refuse("OnOK", QStringLiteral("Folder synchronisation failed"));
                return;
            }
            m_record = FolioInsertContract(m_account, c);
            // If a later step fails and the dialog stays open, the inserted record is then edited
            // and not inserted twice.
            SetEditMode(1);
        }
        // OK keeps the notes; changed notes are a change the markups are sent.
        if (m_record[FolioKey::Comments].r_data().c_wstr() != c.comments || m_record[FolioKey::WebRef].r_data().c_wstr() != c.webRef)
            FolioTouch(m_record);
        // Must follow the comparison above: once the new texts are stored, no change could be
        // detected and FolioTouch would be skipped.
        m_record.DeclareItem(FolioKey::Comments, DovraData(c.comments), 1);
        m_record.DeclareItem(FolioKey::WebRef, DovraData(c.webRef), 1);
        // Drops the item that DeclareTexts declares at opening; after a cancel it stays on the
        // record.
        m_record.Delete(QStringLiteral("Description"));
        QDialog::accept();
    });
}

// ---------------------------------------------------------------------------
CWSFolioTradeSellDlg::CWSFolioTradeSellDlg(const DovraField* node, const DovraField* contract, QWidget* parent)
    : CWSFolioTradeSellDlg(QStringLiteral("CWSFolioTradeSellDlg"), 2041, QStringLiteral("Portfolio SELL Transaction"),
                           node, contract, parent)
{
}

// The base constructor has already laid out the trade rows, so the parcel list, its two display
// boxes and the buttons land below them. OK and Cancel come last for the same reason.
CWSFolioTradeSellDlg::CWSFolioTradeSellDlg(const QString& className, int templateId, const QString& caption,
                                           const DovraField* node, const DovraField* contract, QWidget* parent)
    : CWSFolioContractDlg(className, templateId, caption, u'S', node, contract, parent)
{
    m_form->addRow(new QLabel(QStringLiteral("Transaction Matching (Buy)"), this));
    m_list = SetId(new QTreeWidget(this), 2060);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    const struct {
        const char* header;
        int width;
    } columns[] = {{"Contract Id", 70}, {"Code", 40},     {"Trade Date", 75}, {"Unit Price", 50},
                   {"Quantity", 55},    {"Total Cost", 70}, {"Matched", 55},    {"Rem Value", 70}};
    QStringList headers;
    for (const auto& c : columns)
        headers << QString::fromLatin1(c.header);
    m_list->setHeaderLabels(headers);
    // The table's widths are doubled for the control: 70 becomes 140. The 8 must match the number
    // of entries in columns.
    for (int i = 0; i < 8; ++i)
        m_list->setColumnWidth(i, columns[i].width * 2);
    m_form->addRow(m_list);
    m_parcelId = AddEdit(this, m_form, QStringLiteral("Contract Id:"), 2111, 127);
    m_available = AddEdit(this, m_form, QStringLiteral("Available:"), 2073, 32);
    // Both boxes just display the selected parcel; the code fills them and the user cannot type in
    // them.
    m_parcelId->setEnabled(false);
    m_available->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    m_details = SetId(new QPushButton(QStringLiteral("Details..."), this), 2140);
    m_allocate = SetId(new QPushButton(QStringLiteral("Allocate"), this), 2141);
    m_undo = SetId(new QPushButton(QStringLiteral("Undo"), this), 2142);
    for (QPushButton* b : {m_details, m_allocate, m_undo}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_form->addRow(buttons);
    AddOkCancel(this, m_form);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CWSFolioTradeSellDlg::OnTradeItemChanged);
    connect(m_allocate, &QPushButton::clicked, this, &CWSFolioTradeSellDlg::OnBtnClickedAllocate);
    connect(m_undo, &QPushButton::clicked, this, &CWSFolioTradeSellDlg::OnBtnClickedUndo);
    connect(m_details, &QPushButton::clicked, this, &CWSFolioTradeSellDlg::OnBtnClickedBookings);
}

// The base runs first, because the list needs m_account and the code and date boxes it fills.
void CWSFolioTradeSellDlg::OnInitDialog()
{
    CWSFolioContractDlg::OnInitDialog();
    PopulateTradeItems();
}

// Rebuilds the list from the account folder. Row n of the list and m_parcels[n] must be the same
// contract, as a selected row is turned back into a record by its index; sorting the widget would
// break that.
void CWSFolioTradeSellDlg::PopulateTradeItems()
{
    // Copied before m_parcel is reset below, to find the same parcel again after the refill.
    const DovraField keep = m_parcel;
    // Without the block, clearing and reselecting would call OnTradeItemChanged in the middle of
    // the refill, when rows and m_parcels do not yet agree.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_parcels.clear();
    m_parcel = DovraField();
    const QString code = Control<QLineEdit>(2064)->text();
    const double date = GetDate(Control<QDateTimeEdit>(2016));
    QList<QTreeWidgetItem*> rows;
    for (VantroRecurs r(m_account); m_account && !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        // A node that is no contract is entered with Push, so contracts in nested folders are
        // found; a contract itself is not searched for further ones.
        if (!FolioIsContract(item)) {
            r.Push();
            continue;
        }
        // Keeps buys of the same stock dated no later than the sell: a parcel with the very same
        // date value passes, a later one does not.
        if (!FolioSameCode(item[FolioKey::Cde].r_data().c_wstr(), code) || item[FolioKey::TrdTyp].r_data().c_wstr() != u"B" ||
            item[FolioKey::Dte].r_data().c_double() > date)
            continue;
        // Gives a parcel that was never booked a zero, before the booked quantity is read below.
        item.DeclareItem(FolioKey::QtyBkd, DovraData(0.0));
        const double price = item[FolioKey::UntPrc].r_data().c_double();
        const double total = item[FolioKey::TotVal].r_data().c_double();
        const double booked = item[FolioKey::QtyBkd].r_data().c_double();
        // The last column is the total less the booked units at unit price. With a total of 1020,
        // a price of 10 and 40 units booked it shows 1020 - 400 = 620, so costs beyond the unit
        // price stay in the remainder.
        auto* row = new QTreeWidgetItem(QStringList{
            item.GetName(), item[FolioKey::Cde].r_data().c_wstr(), DATE_Format(item[FolioKey::Dte].r_data().c_double(), "%Y-%m-%d"),
            CString_Printf("%.2f", price), CString_Printf("%.0f", item[FolioKey::Qty].r_data().c_double()),
            CString_Printf("%.02f", total), CString_Printf("%.0f", booked),
            CString_Printf("%.0f", total - price * booked)});
        rows << row;
        m_parcels << item;
    }
    m_list->addTopLevelItems(rows);
    // The parcel worked on stays selected across the refill.
    const int again = m_parcels.indexOf(keep);
    // A parcel that no longer passes the filter is not found, and m_parcel stays empty.
    if (again >= 0) {
        m_list->setCurrentItem(m_list->topLevelItem(again));
        m_parcel = keep;
    }
    // The display boxes are set here because the selection signal is blocked. For 100 units with
    // 40 booked, Available shows 60.
    if (m_parcel) {
        const qint64 available = FolioUnits(m_parcel[FolioKey::Qty].r_data().c_double()) -
                                 FolioUnits(m_parcel[FolioKey::QtyBkd].r_data().c_double());
        m_parcelId->setText(m_parcel.GetName());
        m_available->setText(QString::number(available));
    } else {
        m_parcelId->clear();
        m_available->clear();
    }
}

// Selects by row from code; a row outside the list, such as -1, clears the selection.
void CWSFolioTradeSellDlg::SelectParcel(int row)
{
    if (row < 0 || row >= m_list->topLevelItemCount())
        m_list->clearSelection();
    else
        m_list->setCurrentItem(m_list->topLevelItem(row));
    // Called by hand because selecting the row that is already selected sends no signal. After a
    // real change the handler simply runs a second time.
    OnTradeItemChanged();
}

void CWSFolioTradeSellDlg::OnTradeItemChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    const int row = selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
    // No selection gives row -1 and so an empty parcel, which turns the parcel buttons off in
    // ExtraStatus.
    m_parcel = row >= 0 && row < m_parcels.size() ? m_parcels[row] : DovraField();
    if (m_parcel) {
        m_parcelId->setText(m_parcel.GetName());
        m_available->setText(QString::number(FolioUnits(m_parcel[FolioKey::Qty].r_data().c_double()) -
                                             FolioUnits(m_parcel[FolioKey::QtyBkd].r_data().c_double())));
    } else {
        m_parcelId->clear();
        m_available->clear();
    }
    DoStatusUpdate();
}

void CWSFolioTradeSellDlg::ExtraStatus()
{
    const bool selected = bool(m_parcel);
    m_details->setEnabled(selected);
    bool canAllocate = false, canUndo = false;
    if (selected && m_record) {
        const auto units = [](const DovraField& r, const char* key) { return FolioUnits(r[key].r_data().c_double()); };
        // Both sides need units left: a sell of 100 with 100 booked cannot be allocated, however
        // much the parcel still has. The comparison is made on the results of FolioUnits, not on
        // the raw doubles.
        canAllocate = units(m_record, FolioKey::QtyBkd) < units(m_record, FolioKey::Qty) &&
                      units(m_parcel, FolioKey::QtyBkd) < units(m_parcel, FolioKey::Qty);
        // A booking is a child named after the other contract. Finding it on either side is
        // enough, so a booking present on one side alone can still be undone.
        canUndo = bool(m_record[FolioKey::QtyBkd].SelectItem(m_parcel.GetName())) ||
                  bool(m_parcel[FolioKey::QtyBkd].SelectItem(m_record.GetName()));
    }
    m_allocate->setEnabled(canAllocate);
    m_undo->setEnabled(canUndo);
}

// A save can give the sell its record or change its figures, so the parcels are read again.
void CWSFolioTradeSellDlg::AfterWrite()
{
    PopulateTradeItems();
}

void CWSFolioTradeSellDlg::OnBtnClickedAllocate()
{
    Guard("OnBtnClickedAllocate", [this] {
        // Checked again although ExtraStatus disables the button, since the handler reads both
        // records.
        if (!m_parcel || !m_record) {
            Refuse("OnBtnClickedAllocate", QStringLiteral("Select a bought parcel of a saved sell to allocate"));
            return;
        }
        FolioAllocate(m_account, m_record, m_parcel);
    });
    // Refilled even after a refusal. The list goes first, because it sets m_parcel, on which the
    // button states depend.
    PopulateTradeItems();
    DoStatusUpdate();
}

void CWSFolioTradeSellDlg::OnBtnClickedUndo()
{
    Guard("OnBtnClickedUndo", [this] {
        if (!m_parcel || !m_record) {
            Refuse("OnBtnClickedUndo", QStringLiteral("Select a bought parcel of a saved sell to undo"));
            return;
        }
        // Takes the same three handles as FolioAllocate, in the same order: folder, sell, parcel.
        FolioUndo(m_account, m_record, m_parcel);
    });
    PopulateTradeItems();
    DoStatusUpdate();
}

void CWSFolioTradeSellDlg::OnBtnClickedBookings()
{
    if (!m_parcel)
        return;
    // The parcel is shown in the plain contract dialog, in mode 1, so that its Action button
    // updates it.
    CWSFolioContractDlg details(&m_node, &m_parcel, this);
    RegisterTarget(&details);
    details.SetEditMode(1);
    details.DoModal();
    // The parcel may have been edited in that dialog, so its row and the available units are read
    // again.
    PopulateTradeItems();
    DoStatusUpdate();
}

// ---------------------------------------------------------------------------
CWSFolioBookingDlg::CWSFolioBookingDlg(const DovraField* node, const DovraField* contract, QWidget* parent)
    : CWSFolioTradeSellDlg(QStringLiteral("CWSFolioBookingDlg"), 2040, QStringLiteral("Portfolio Booking Dialog"), node,
                           contract, parent)
{
    // Hidden and not removed, because DoStatusUpdate still sets its caption and state. A booking
    // is saved with OK.
    Control<QPushButton>(2020)->hide();
}

// Marks sells, so contract "C7" reads "C7[SELL]", while a buy keeps its plain id.
QString CWSFolioBookingDlg::NameText() const
{
    const QString id = CWSFolioContractDlg::NameText();
    return m_tradeType == u'S' ? id + QStringLiteral("[SELL]") : id;
}

void CWSFolioBookingDlg::OnInitDialog()
{
    // Calls the contract dialog directly and passes over the sell dialog, whose version would fill
    // the list before the given code and date are in their boxes.
    CWSFolioContractDlg::OnInitDialog();
    if (!m_record) {
        Control<QLineEdit>(2064)->setText(m_givenCode);
        // Zero means that no date was given, and the current date set by the base stays.
        if (m_givenDate != 0)
            SetDate(Control<QDateTimeEdit>(2016), m_givenDate);
    }
    PopulateTradeItems();
}
