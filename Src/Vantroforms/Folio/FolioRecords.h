#pragma once
// The portfolio's records on the data tree, without any window: contract and
// payment records, their keys and stamps, the computed amounts, the contract
// status, and the booking of sells against bought parcels.
//
// Ownership: every function works on handles into the caller's tree and keeps
// none. Threads: the tree's own rule (one thread at a time, the UI thread in
// the program). Failures raise a Qelpevent (severity 1) before anything is
// written. "No value" of an amount is 0 (the computed amounts fill only what is
// not positive); a missing item reads as 0 or empty.
//
// Booking invariant, kept by every write here and asserted (debug builds) on
// the records each write touched; FolioCheckBookings checks a whole account:
// on every contract, "QtyBkd" equals the sum of its children; each child names
// a counterpart in the same account that holds the mirror child with the same
// units; 0 <= "QtyBkd" <= "Qty". A booking write on records that already break
// it (a damaged file) is refused with an error event, nothing written.
#include "DovraField.h"
#include "FolioKeys.h"

#include <QChar>
#include <QString>

// Limits of a record's texts, for posts and broker lines alike.
inline constexpr int kFolioCodeMax = 15;     // "Cde"
inline constexpr int kFolioNameMax = 127;    // "CpyDsc", "CntNum", book and account names
inline constexpr int kFolioWebRefMax = 2048;
inline constexpr int kFolioCommentsMax = 4096;

// Amounts computed for display and storage. Unrounded; a positive entered
// value is never recomputed, so the user can keep a figure that differs.
double FolioTradeValue(double qty, double unitPrice, double tradeValue);   // Qty x UntPrc while tradeValue <= 0
double FolioTotalDividend(double qty, double unitDivn, double total);      // Qty x UntDivn while total <= 0
double FolioModelTotal(double qty, double unitPrice, double brokerage);    // Qty x UntPrc + Brkage (no GST)

// Quantities are whole units; a stored negative count means its size.
qint64 FolioUnits(double stored);

// "OPEN"/"CLOSED" for buys, "PENDING"/"MATCHED" for sells, "PENDING" otherwise.
QString FolioContractStatus(QChar tradeType, double qty, double qtyBooked);

// Date-time values are days since 1899-12-30 with the time of day as fraction.
int FolioDateYear(double dateTime);
QString FolioYearFolderName(double dateTime);                 // "Y%04d"
// The year folder under an account: declared with `dateTime` as its value when
// missing, "$Folder" = 0, child-list permission 4.
DovraField FolioYearFolder(const DovraField& account, double dateTime);

// The first name free among `folder`'s children: base, base(0), base(1), ...
QString FolioFreeName(const DovraField& folder, const QString& base);
// "%02i%02i-%s" of the payment date's month and day and the stock code.
QString FolioPaymentBaseName(double paymentDate, const QString& code);
// "M%0.fo%04i": the trade day, 'o', the thousandths of the current day.
QString FolioModelBaseKey(double tradeDate, double now);

// The current local date-time in whole milliseconds, strictly increasing over
// the process's life: two stamps never compare equal, so "changed since the
// last publication" never misses an edit made in the same second.
double FolioStampNow();
// Stamps the record's value and announces its change to the store holding it
// (the store marked changed, an update trigger at the record), so that whatever
// stores a record (a dialog's Insert, Save or OK, a booking) reaches the store's
// open views (its pane's tree and markups, lists) at once, while a dialog is
// still open. A record no store holds (a copy not yet appended) is only
// stamped. Returns the stamp.
double FolioTouch(const DovraField& record);
// The stamp alone, for writes that are no change of what a record shows (a
// publication stamping a record that had none).
double FolioStamp(const DovraField& record);
// Announces a change at `changed` to the store holding it: the store marked
// changed and an insert (`inserted`) or update trigger raised there. One
// announcement for a write of many records (an import) makes every open view
// follow once. Nothing for a tree no store holds.
void FolioAnnounce(const DovraField& changed, bool inserted);
// Whether `node` (a record) or any record below it was stamped after `since`
// (a FolioStampNow value): what a dialog wrote while it ran, Cancel or not.
bool FolioStampedAfter(const DovraField& node, double since);

// The first "$Contract" record below `account` with that name (void if none).
DovraField FolioFindContract(const DovraField& account, const QString& id);
bool FolioIsContract(const DovraField& item);
// Whether two stock codes name the same stock (case not significant).
bool FolioSameCode(const QString& a, const QString& b);
bool FolioIsPayment(const DovraField& item);

struct SFolioContract
{
    QString code, company, contractNo;   // contractNo names the record
    double date = 0;
    QChar tradeType = u'B';
    double qty = 0, unitPrice = 0, tradeValue = 0, brokerage = 0, gst = 0, totalValue = 0;
    QString webRef, comments;
};

struct SFolioPayment
{
    QString code, company, reference;    // reference: "DCRNo"
    double exDate = 0, payDate = 0;
    double qty = 0, unitDivn = 0;
    QChar divnType;                      // 'I', 'F', 'S', or null for none
    double unfranked = 0, franked = 0, total = 0, credit = 0;
    QString webRef, comments;
};

// A new contract in the year folder of its date. Refused ("Contract
// Identification already exists") when a contract of that id is anywhere in
// the account, or with an empty id or code; nothing is written then.
DovraField FolioInsertContract(const DovraField& account, const SFolioContract& c);
// A new payment in the year folder of its payment date, under the first free
// name from FolioPaymentBaseName: an existing payment is never overwritten.
DovraField FolioInsertPayment(const DovraField& account, const SFolioPayment& p);

// Books the sell against the parcel: min(sell's remaining, parcel's available)
// units on both records, re-read from the tree. Returns the units booked (0:
// nothing to match, nothing written). Both records are checked before either
// is written; a wrong pair (not a sell and a buy of this account) is refused.
// Stamps both records (markups read "QtyBkd" of buys as well).
qint64 FolioAllocate(const DovraField& account, const DovraField& sell, const DovraField& parcel);
// Removes the whole booking between the two records from both; returns the
// units released. Stamps both also when there was none.
qint64 FolioUndo(const DovraField& account, const DovraField& sell, const DovraField& parcel);
// Removes a contract; its bookings are first taken off its counterparts.
bool FolioDeleteContract(const DovraField& account, const DovraField& record);

// The account a record dialog or importer works in: `node` itself, its parent
// or its grandparent, the first that carries `marker` ("$Transaction",
// "$Dividends"). A chain of parents that ends first gives a void field without
// an error; a grandparent without the marker raises "Folder synchronisation
// failed" under `module`.
DovraField FolioSynchroniseFolders(const DovraField& node, const QString& marker, const QString& module);

// What a record holds, read back (missing items: 0 or empty; "Qty" as units).
SFolioContract FolioReadContract(const DovraField& record);
SFolioPayment FolioReadPayment(const DovraField& record);
// The Save of the record dialogs: the editable items only (not the code, the
// identification, the dates nor the type), then the stamp. A quantity below
// the units already booked is refused before anything is written.
void FolioUpdateContract(const DovraField& record, const SFolioContract& c);
void FolioUpdatePayment(const DovraField& record, const SFolioPayment& p);

// The skeleton every portfolio or modelling account has, declared keeping what
// exists: "$Account", "$Folder"; "Transactions" ("$Folder", "$Transaction",
// "AccId" "<AccountId>", "AccNam" "<Name>", "HIN" "HIN"); "Positions"
// ("$Folder", "$Position"); "Dividends" (as "Transactions" with "$Dividends").
void FolioDeclareAccountSkeleton(const DovraField& account);

// The booking invariant over every contract below `account`. False with the
// first fault described in `fault` (when given).
bool FolioCheckBookings(const DovraField& account, QString* fault = nullptr);
