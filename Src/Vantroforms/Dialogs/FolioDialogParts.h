#pragma once
// What the portfolio record dialogs share: number and date boxes read as the
// framework's data exchange reads them, the account details box, and the base
// of the dialogs that ask the store panes for a stock's name.
//
// Numbers: a box that does not hold a number refuses the whole read ("Please
// enter a number.", reported under "<Class>::<member>"), so nothing is written
// from a half-read form. Dates are the framework's day numbers with the time
// of day as fraction. User-interface thread only.
#include "DStoreTarget.h"
#include "FolioKeys.h"
#include "VantroformsDialog.h"

#include <functional>
#include <limits>

class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLineEdit;

namespace FolioDialogParts {

QLineEdit* AddNumber(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id);
QDateTimeEdit* AddDate(VantroformsDialog* dialog, QFormLayout* form, const QString& label, int id);
// The account boxes every account, record and import dialog shows: the control,
// its label, and the account attribute it shows (and the account dialog saves).
struct SAccountBox {
    int id;
    const char* label;
    const char* key;
};
inline constexpr SAccountBox kAccountBoxes[] = {
    {.id = 2105, .label = "Account Id:", .key = FolioKey::AccId},
    {.id = 2107, .label = "Account Name:", .key = FolioKey::AccNam},
    {.id = 2109, .label = "HIN:", .key = FolioKey::HIN},
};
void AddAccountBoxes(VantroformsDialog* dialog, QFormLayout* form, bool enabled);
// Shows the account's attributes in the boxes (empty ones when void).
void ShowAccount(const VantroformsDialog* dialog, const DovraField& account);

void SetNumber(QLineEdit* edit, double value);   // the data exchange's "%.15g"
void SetUnits(QLineEdit* edit, double value);    // whole units of a stored count

// The trade boxes' texts, as the portfolio lists show the amounts: money with two
// decimals; a unit price with two, or up to four below 2 (sub-cent ticks), so a
// chart's close shows as a price and a penny stock's price is not cut. What the
// box shows is what is read back and stored, so the amounts a user sees add up.
QString MoneyText(double value);
QString PriceText(double value);
void SetMoney(QLineEdit* edit, double value);
void SetPrice(QLineEdit* edit, double value);

// A box whose amount the dialog derives from others (the trade value from the
// quantity and unit price, the total from the trade value and brokerage). It
// follows while it is empty, holds 0 or less, or still shows what it was last
// given here; an amount the user (or the record) put there stays.
class DerivedAmount
{
public:
    explicit DerivedAmount(QLineEdit* edit) : m_edit(edit) {}
    bool Follows() const;
    // Shows value (as money) when the box follows.
    void Follow(double value);

private:
    QLineEdit* m_edit;
    QString m_given;
};

// The amount boxes of a trade form, kept adding up as the user types: the trade
// value follows quantity x unit price, the total follows trade value + brokerage
// (a contract note's total; its brokerage includes the tax), each only while it
// follows. Boxes that do not hold a number leave the derived ones as they are.
class TradeAmounts
{
public:
    TradeAmounts(QLineEdit* qty, QLineEdit* price, QLineEdit* value, QLineEdit* brokerage, QLineEdit* total);
    void Update();
    // Updates after every change of an input box, except while paused() holds.
    void UpdateOnEdits(QObject* context, std::function<bool()> paused = {});

private:
    QLineEdit* m_qty;
    QLineEdit* m_price;
    QLineEdit* m_valueBox;
    QLineEdit* m_brokerage;
    DerivedAmount m_value;
    DerivedAmount m_total;
};
// False (reported, focus on the box) when the box holds no number.
bool ReadNumber(const VantroformsDialog* dialog, const char* member, QLineEdit* edit, double& out);
// A whole number of units (empty is 0): false (reported, focus on the box) for a
// text that is no unsigned integer or one above max. The editors of a contract
// leave max open: their quantity is bounded by the contract rule (CheckContract,
// 0 to kFolioQtyMax), whose refusal names it.
bool ReadUnits(const VantroformsDialog* dialog, const char* member, QLineEdit* edit, double& out,
               double max = std::numeric_limits<double>::infinity());
// The contract rule (FolioContractRule.h) over a form's quantity, unit price
// and date: false (reported, focus on the box at fault) when one breaks it.
bool CheckContract(const VantroformsDialog* dialog, const char* member, QLineEdit* qty, double qtyValue,
                   QLineEdit* price, double priceValue, QDateTimeEdit* date, double dateValue);

void SetDate(QDateTimeEdit* edit, double dateTime);
double GetDate(const QDateTimeEdit* edit);
double NowDate();

// The item action button's caption by edit mode: "", Save, Insert, Append, Delete.
QString ActionCaption(int mode);

// Selects the first combo entry whose text begins with `text` (ignoring case;
// an empty text matches the first entry); none when nothing matches.
void SelectByPrefix(QComboBox* box, const QString& text);

} // namespace FolioDialogParts

// A portfolio record dialog that asks the store panes for a stock's details.
// The caller registers it under its pane (RegisterTarget(dialog, 65409)) before
// DoModal; a reply whose "StkCde" equals the shown code (ignoring case) puts its
// "StockName" into the stock-name box 2066. Replies arriving on another thread
// are handed to the user-interface thread first.
class FolioStockDialog : public VantroformsDialog, public CDStoreTarget
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    FolioStockDialog(const QString& className, int templateId, const QString& caption, QWidget* parent);
    ~FolioStockDialog() override;

    virtual int On_DStoreStockDetailsRSP(QelpeerMsg* msg);
    // The code a reply must carry (the stock-code box 2064).
    virtual QString StockCode() const;

protected:
    void RequestStockDetails(const QString& code);
};
