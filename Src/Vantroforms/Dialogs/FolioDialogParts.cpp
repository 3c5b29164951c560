/*
 * Builds, fills and reads the boxes that trade and payment forms are made of, and puts a stock's
 * name into a form when a store answers. The Set functions turn stored numbers into box text,
 * ReadNumber and ReadUnits turn the text back and refuse what does not parse, and CheckContract
 * tests values already read. TradeAmounts recomputes the derived boxes from what the input boxes
 * show, through DerivedAmount, which remembers its last text to tell its own amount from one typed
 * over it. Account and stock boxes are looked up by control id, so a form has to be built before
 * it is filled.
 */
#include "FolioDialogParts.h"

#include "ConfigDialogParts.h"
#include "DovrauiDate.h"
#include "FolioContractRule.h"
#include "FolioRecords.h"
#include "Qelpevent.h"
#include "Vantrohub.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace FolioDialogParts {

namespace {
// Day numbers count from midnight on 30 December 1899, so 1.5 stands for noon on the 31st. SetDate
// and GetDate must share this start, or a date would move when a record is read and written back.
const QDateTime kDayZero(QDate(1899, 12, 30), QTime(0, 0));
constexpr qint64 kMsPerDay = 86400000;
} // namespace

QLineEdit* AddNumber(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id)
{
    return ConfigDialogParts::AddEdit(dialog, form, label, id, 64);
}

QDateTimeEdit* AddDate(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id)
{
    auto* edit = dialog->SetId(new QDateTimeEdit(dialog), id);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    form->addRow(label, edit);
    return edit;
}

void AddAccountBoxes(VantroformsDialog* dialog, QFormLayout* form, bool enabled)
{
    for (const SAccountBox& b : kAccountBoxes)
        ConfigDialogParts::AddEdit(dialog, form, QString::fromLatin1(b.label), b.id, 127)->setEnabled(enabled);
}

// Needs AddAccountBoxes to have run on the dialog, because the boxes found by id are used without
// a check. A missing attribute clears its box, so nothing of an earlier account stays in view.
void ShowAccount(const VantroformsDialog* dialog, const DovraField& account)
{
    for (const SAccountBox& b : kAccountBoxes) {
        const DovraField at = account ? account.r_Attr().SelectItem(QString::fromLatin1(b.key)) : DovraField();
        dialog->Control<QLineEdit>(b.id)->setText(at ? at.r_data().c_wstr() : QString());
    }
}

void SetNumber(QLineEdit* edit, double value)
{
    // Fifteen significant digits keep binary noise out of the box: 0.1 + 0.2 shows as 0.3.
    edit->setText(QString::number(value, 'g', 15));
}

void SetUnits(QLineEdit* edit, double value)
{
    // Sign and fraction are dropped, so -12.7 shows as 12; NaN and infinity show as 0.
    const double units = std::isfinite(value) ? std::trunc(std::fabs(value)) : 0.0;
    edit->setText(QString::number(units, 'f', 0));
}

QString MoneyText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const double cents = std::round(value * 100) / 100;
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);   // never "-0.00"
}

QString PriceText(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 2)
        return MoneyText(value);
    // Four decimals first, then trailing zeros go while more than two decimals are left: 0.125
    // becomes "0.1250" and ends as "0.125", while 1.5 becomes "1.5000" and stops at "1.50".
    const double rounded = std::round(value * 10000) / 10000;
    QString text = QString::number(rounded == 0 ? 0.0 : rounded, 'f', 4);
    while (text.endsWith(QLatin1Char('0')) && text.size() - text.indexOf(QLatin1Char('.')) > 3)
        text.chop(1);
    return text;
}

void SetMoney(QLineEdit* edit, double value)
{
    edit->setText(MoneyText(value));
}

void SetPrice(QLineEdit* edit, double value)
{
    edit->setText(PriceText(value));
}

// Text that is no number does not follow, so a half-typed amount is not overwritten; 0 and
// negative amounts count as not yet filled in.
bool DerivedAmount::Follows() const
{
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty() || text == m_given)
        return true;
    bool ok = false;
    const double shown = text.toDouble(&ok);
    return ok && !(shown > 0);
}

void DerivedAmount::Follow(double value)
{
    if (!Follows())
        return;
    // Remembered before the box changes, because setText can fire textChanged and re-enter Update.
    // The nested call then finds its own text in the box, sets nothing more, and the recursion
    // ends.
    m_given = MoneyText(value);
    if (m_edit->text() != m_given)
        m_edit->setText(m_given);
}

TradeAmounts::TradeAmounts(QLineEdit* qty, QLineEdit* price, QLineEdit* value, QLineEdit* brokerage, QLineEdit* total)
    : m_qty(qty), m_price(price), m_valueBox(value), m_brokerage(brokerage), m_value(value), m_total(total)
{
}

// With 100 units at 2.50 the value box gets 250.00, and with brokerage of 19.95 the total gets
// 269.95. The value is read back from its box for the second step, so the total builds on the
// amount shown, be it derived or typed. An empty box counts as 0; no units or no positive price
// gives a value of 0, and that gives a total of 0 whatever the brokerage.
void TradeAmounts::Update()
{
    auto read = [](const QLineEdit* e, double& out) {
        const QString text = e->text().trimmed();
        bool ok = text.isEmpty();
        out = ok ? 0.0 : text.toDouble(&ok);
        return ok && std::isfinite(out);
    };
    double qty = 0, price = 0, value = 0, brokerage = 0;
    if (read(m_qty, qty) && read(m_price, price)) {
        const qint64 units = FolioUnits(qty);
        m_value.Follow(units != 0 && price > 0 ? double(units) * price : 0.0);
    }
    if (read(m_valueBox, value) && read(m_brokerage, brokerage))
        m_total.Follow(value > 0 ? value + brokerage : 0.0);
}

void TradeAmounts::UpdateOnEdits(QObject* context, std::function<bool()> paused)
{
    // The total box is left out, as nothing is derived from it. The lambda holds this, so the
    // object has to live as long as the boxes can change under the context.
    for (QLineEdit* e : {m_qty, m_price, m_valueBox, m_brokerage})
        QObject::connect(e, &QLineEdit::textChanged, context, [this, paused] {
            if (!paused || !paused())
                Update();
        });
}

bool ReadNumber(const VantroformsDialog* dialog, const char* member, QLineEdit* edit, double& out)
{
    bool ok = false;
    const QString text = edit->text().trimmed();
    const double v = text.isEmpty() ? 0.0 : text.toDouble(&ok);
    if ((text.isEmpty() || ok) && std::isfinite(v)) {
        out = v;
        return true;
    }
    dialog->Refuse(member, QStringLiteral("Please enter a number."));
    edit->setFocus();
    return false;
}

// "12.5" and "-5" fail the integer parse and contain a character other than a digit, so they are
// refused, while a very long run of digits goes on as a double to be held against max.
bool ReadUnits(const VantroformsDialog* dialog, const char* member, QLineEdit* edit, double& out, double max)
{
    bool ok = false;
    const QString text = edit->text().trimmed();
    double v = text.isEmpty() ? 0.0 : double(text.toULongLong(&ok));
    // More digits than 64 bits hold are still a count of units, for the bound
    // (or the contract rule) to name.
    if (!ok && !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        v = text.toDouble(&ok);
    if ((text.isEmpty() || ok) && v <= max) {
        out = v;
        return true;
    }
    dialog->Refuse(member, QStringLiteral("Please enter an unsigned integer."));
    edit->setFocus();
    return false;
}

bool CheckContract(const VantroformsDialog* dialog, const char* member, QLineEdit* qty, double qtyValue,
                   QLineEdit* price, double priceValue, QDateTimeEdit* date, double dateValue)
{
    // Each value is tested alone, with kFolioNoValue for the other two, so that a fault can be
    // tied to the box that caused it. The first fault in the order quantity, price, date is the
    // one reported.
    const struct {
        QWidget* box;
        QString fault;
    } checks[] = {
        {qty, FolioContractFault(qtyValue, kFolioNoValue, kFolioNoValue)},
        {price, FolioContractFault(kFolioNoValue, priceValue, kFolioNoValue)},
        {date, FolioContractFault(kFolioNoValue, kFolioNoValue, dateValue)},
    };
    for (const auto& c : checks) {
        if (c.fault.isEmpty())
            continue;
        dialog->Refuse(member, QStringLiteral("Contract refused: ") + c.fault);
        c.box->setFocus();
        return false;
    }
    return true;
}

void SetDate(QDateTimeEdit* edit, double dateTime)
{
    edit->setDateTime(kDayZero.addMSecs(qint64(std::llround(dateTime * double(kMsPerDay)))));
}

double GetDate(const QDateTimeEdit* edit)
{
    return double(kDayZero.msecsTo(edit->dateTime())) / double(kMsPerDay);
}

double NowDate()
{
    return COleDateTime::GetCurrentTime();
}

QString ActionCaption(int mode)
{
    switch (mode) {
    case 0: return QString();
    case 1: return QStringLiteral("Save");
    case 2: return QStringLiteral("Insert");
    case 3: return QStringLiteral("Append");
    case 4: return QStringLiteral("Delete");
    default: return QStringLiteral("Action");
    }
}

void SelectByPrefix(QComboBox* box, const QString& text)
{
    // As the combo box's own prefix search: an empty text matches the first entry.
    for (int i = 0; i < box->count(); ++i) {
        // The first match in box order wins: "Main" picks "Main 2" if that stands before "Main".
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

} // namespace FolioDialogParts

// ---------------------------------------------------------------------------
FolioStockDialog::FolioStockDialog(const QString& className, int templateId, const QString& caption, QWidget* parent)
    : VantroformsDialog(className, templateId, caption, parent), CDStoreTarget(className)
{
}

FolioStockDialog::~FolioStockDialog()
{
    // No reply may reach the dialog while it is being taken apart.
    DetachTarget();
}

const Qelp_MSGMAP* FolioStockDialog::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(CDStoreTarget::QelpeerMsgMap(),
                                 {Qelp_MSGMAP::Request(CDStoreTarget::ResponseName(),
                                                       &FolioStockDialog::On_DStoreStockDetailsRSP)});
    return &map;
}

QString FolioStockDialog::StockCode() const
{
    const QLineEdit* code = Control<QLineEdit>(2064);
    return code ? code->text() : QString();
}

void FolioStockDialog::RequestStockDetails(const QString& code)
{
    if (!code.isEmpty())
        Post_DStoreStockDetailsREQ(nullptr, nullptr, code);
}

int FolioStockDialog::On_DStoreStockDetailsRSP(QelpeerMsg* msg)
{
    // On another thread nothing of the dialog is touched; the message is handed over and the rest
    // is left to the user-interface thread.
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(nullptr);
    try {
        // The code is read when the reply arrives, not when it was asked for, so a late answer for
        // a code the user has since replaced is dropped.
        const QString code = StockCode();
        const DovraField stock = msg->r_datn().SelectItem(QStringLiteral("StkCde"));
        if (stock && !code.isEmpty() && stock.r_data().c_wcsicmp(code) == 0) {
            const DovraField name = stock.SelectItem(QStringLiteral("StockName"));
            if (name)
                Control<QLineEdit>(2066)->setText(name.r_data().c_wstr());
        }
    } catch (Qelpevent& ev) {
        ev.Advice(QStringLiteral("DStore stock details request failed")).Cancel(true);
    }
    return 1;
}
