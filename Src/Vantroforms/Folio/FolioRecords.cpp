/*
 * Keeps an account's contracts and payments as marked fields in year folders, their values in
 * child items and their latest stamp as the field's own data. A booking is held twice, under
 * "QtyBkd" of the sell and of the bought parcel: the item's value is the booked total, and each
 * child is named after a counterpart and holds its units. Booking writes check the pair, refuse
 * damage already stored, change both sides, then stamp and announce both. Stamps come from one
 * process-wide counter, so that a reader can ask what changed since an earlier one.
 */
#include "FolioRecords.h"

#include "Qelpevent.h"
#include "VantroMgr.h"
#include "DovraPrintf.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QTime>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Day 0 of the stored dates: day 2 is 1900-01-01 and 45000 is 2023-03-15; the fraction is the time
// of day.
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

QString Lower(const QString& s) { return s.toLower(); }

[[noreturn]] void Refuse(const char* module, const QString& message)
{
    Qelpevent::MakeEvent(1).Module_(QString::fromLatin1(module)).Message(message).Throw(true);
}

// Only the first character counts and its case is kept, so "Buy" gives 'B' but "buy" matches
// neither type. An empty text gives a null QChar.
QChar TradeType(const DovraField& record)
{
    const QString t = record[FolioKey::TrdTyp].r_data().c_wstr();
    return t.isEmpty() ? QChar() : t.at(0);
}

qint64 Booked(const DovraField& record) { return FolioUnits(record[FolioKey::QtyBkd].r_data().c_double()); }

// Takes `units` of the booking named `counterpart` off the record's "QtyBkd".
void Unbook(const DovraField& record, const QString& counterpart, qint64 units)
{
    // Without the item there is nothing to release, and none is made just to hold a zero.
    const DovraField booked = record.SelectItem(FolioKey::QtyBkd);
    if (!booked)
        return;
    booked.Delete(counterpart);
    // The total stops at 0: 100 less 40 leaves 60, 30 less 40 leaves 0.
    booked.r_data() = double(std::max<qint64>(0, FolioUnits(booked.r_data().c_double()) - units));
}

// `total` is the record's whole new booked quantity and replaces the old one, while `units` is
// only what this booking adds. The caller has to keep the two in step, or CheckRecord finds a
// total that is not the sum.
void Book(const DovraField& record, qint64 total, const QString& counterpart, qint64 units)
{
    const DovraField booked = record.DeclareItem(FolioKey::QtyBkd, DovraData(0.0));
    booked.r_data() = double(total);
    // A second booking with the same counterpart adds to its child, 30 and then 20 giving 50, so
    // one pair of records has one entry on each side.
    const DovraField pair = booked.SelectItem(counterpart);
    if (pair)
        pair.r_data() = double(FolioUnits(pair.r_data().c_double()) + units);
    else
        booked.r_Desc().PushBack(counterpart, DovraData(double(units)));
}

// Looking each name up again proves that the handle is the very record the account finds under it.
// A record of another account, or one hidden behind an equal id, is refused, because later lookups
// by name would reach a different record.
void CheckPair(const DovraField& account, const DovraField& sell, const DovraField& parcel, const char* module)
{
    if (!FolioIsContract(sell) || !FolioIsContract(parcel) || sell == parcel || TradeType(sell) != u'S' ||
        TradeType(parcel) != u'B' || FolioFindContract(account, sell.GetName()) != sell ||
        FolioFindContract(account, parcel.GetName()) != parcel)
        Refuse(module, QStringLiteral("Booking needs a sell and a bought parcel of the same account"));
}

// The booking rules on one record; `find` gives a counterpart by name.
template <typename Find>
bool CheckRecord(const DovraField& record, const Find& find, QString* fault)
{
    // `fault` may be null when the caller wants only the verdict, as FolioDeleteContract does.
    auto fail = [fault](const QString& text) {
        if (fault)
            *fault = text;
        return false;
    };
    const QString name = record.GetName();
    const DovraField booked = record.SelectItem(FolioKey::QtyBkd);
    // A record without "QtyBkd" counts as unbooked and passes: no pairs, a sum of 0 and a total of
    // 0.
    const double total = booked ? booked.r_data().c_double() : 0.0;
    double sum = 0;
    for (int i = 0; booked && i < booked.GetCount(); ++i) {
        const DovraField pair = booked.Child(i);
        sum += pair.r_data().c_double();
        const DovraField counterpart = find(pair.GetName());
        // The counterpart must name this record in return; a counterpart that `find` does not know
        // ends in the same fault.
        const DovraField mirror = counterpart ? counterpart[FolioKey::QtyBkd].SelectItem(name) : DovraField();
        if (!mirror)
            return fail(name + QStringLiteral(": booking with ") + pair.GetName() + QStringLiteral(" is one-sided"));
        if (mirror.r_data().c_double() != pair.r_data().c_double())
            return fail(name + QStringLiteral(": booking with ") + pair.GetName() +
                        QStringLiteral(" differs between the two records"));
    }
    // Exact comparison of doubles works here because bookings are written as whole units, whose
    // sums carry no rounding.
    if (sum != total)
        return fail(name + QStringLiteral(": \"QtyBkd\" is not the sum of its bookings"));
    // With a quantity of 100, a total of 100 passes and 120 fails.
    if (total < 0 || total > double(FolioUnits(record[FolioKey::Qty].r_data().c_double())))
        return fail(name + QStringLiteral(": \"QtyBkd\" outside 0 to \"Qty\""));
    return true;
}

// The two records of a booking write, and the counterparts they name.
bool CheckPairRecords(const DovraField& account, const DovraField& sell, const DovraField& parcel, QString* fault)
{
    // Each lookup walks the account's tree, which is acceptable for two records and their
    // counterparts; FolioCheckBookings builds an index instead, since it checks them all.
    const auto find = [&account](const QString& id) { return FolioFindContract(account, id); };
    return CheckRecord(sell, find, fault) && CheckRecord(parcel, find, fault);
}

// Stored bookings already broken (a damaged or hand-edited file) are refused
// before anything is written, so that a write never spreads the damage.
void RefuseBrokenPair(const DovraField& account, const DovraField& sell, const DovraField& parcel, const char* module)
{
    QString fault;
    if (!CheckPairRecords(account, sell, parcel, &fault))
        Qelpevent::MakeEvent(1)
            .Module_(QString::fromLatin1(module))
            .Message(QStringLiteral("Stored bookings are inconsistent: ") + fault)
            .Throw(true);
}

// The payment's items in the record's order; the two dates only on insert.
void WritePayment(const DovraField& record, const SFolioPayment& p, bool withDates)
{
    const double qty = double(FolioUnits(p.qty));
    record.DeclareItem(FolioKey::CpyDsc, DovraData(p.company), 1);
    record.DeclareItem(FolioKey::Qty, DovraData(qty), 1);
    record.DeclareItem(FolioKey::DCRNo, DovraData(p.reference), 1);
    // The payment date chose the record's year folder and the start of its name, so changing it in
    // place would leave the record filed under the old date.
    if (withDates) {
        record.DeclareItem(FolioKey::DteExDivn, DovraData(p.exDate), 1);
        record.DeclareItem(FolioKey::DtePayment, DovraData(p.payDate), 1);
    }
    record.DeclareItem(FolioKey::UntDivn, DovraData(p.unitDivn), 1);
    // With a null type no item is written, so on an update a type stored earlier stays.
    if (!p.divnType.isNull())
        record.DeclareItem(FolioKey::DivnTyp, DovraData(QString(p.divnType)), 1);
    record.DeclareItem(FolioKey::AmtUnfranked, DovraData(p.unfranked), 1);
    record.DeclareItem(FolioKey::AmtFranked, DovraData(p.franked), 1);
    record.DeclareItem(FolioKey::AmtTot, DovraData(FolioTotalDividend(qty, p.unitDivn, p.total)), 1);
    record.DeclareItem(FolioKey::CdtFranked, DovraData(p.credit), 1);
    record.DeclareItem(FolioKey::WebRef, DovraData(p.webRef), 1);
    record.DeclareItem(FolioKey::Comments, DovraData(p.comments), 1);
}

// Repeats the booking check after a write, in builds without NDEBUG; it catches a change to Book
// or Unbook that no longer keeps both sides equal.
void AssertPair(const DovraField& account, const DovraField& sell, const DovraField& parcel)
{
#ifndef NDEBUG
    QString fault;
    Q_ASSERT_X(CheckPairRecords(account, sell, parcel, &fault), "FolioCheckBookings", qPrintable(fault));
#else
    (void)account, (void)sell, (void)parcel;
#endif
}

} // namespace

double FolioTradeValue(double qty, double unitPrice, double tradeValue)
{
    const qint64 units = FolioUnits(qty);
    // A value above 0 is kept as given. Otherwise it is worked out when units and price allow: 100
    // units at 2.50 with a value of 0 give 250. The negated comparison also replaces a NaN.
    return (unitPrice > 0 && units != 0 && !(tradeValue > 0)) ? double(units) * unitPrice : tradeValue;
}

double FolioTotalDividend(double qty, double unitDivn, double total)
{
    const qint64 units = FolioUnits(qty);
    // The same rule as for trades: 200 units at 0.25 with a total of 0 give 50, while a stated
    // total of 49.99 stays.
    return (unitDivn > 0 && units != 0 && !(total > 0)) ? double(units) * unitDivn : total;
}

// Uses the quantity as passed, without FolioUnits, so a sign or a fraction carries into the total:
// 100 at 2.50 plus 9.50 is 259.50.
double FolioModelTotal(double qty, double unitPrice, double brokerage) { return qty * unitPrice + brokerage; }

// Drops sign and fraction, so -100.7 gives 100; NaN and infinities give 0. Quantities pass through
// here before they are compared or booked, which keeps the booking sums whole.
qint64 FolioUnits(double stored)
{
    if (!std::isfinite(stored))
        return 0;
    return qint64(std::trunc(std::fabs(stored)));
}

QString FolioContractStatus(QChar tradeType, double qty, double qtyBooked)
{
    // A buy of 100 with 40 booked is OPEN and with 100 booked CLOSED; a quantity of 0 has nothing
    // left to book and counts as closed too.
    const bool open = FolioUnits(qty) > FolioUnits(qtyBooked);
    if (tradeType == u'B')
        return open ? QStringLiteral("OPEN") : QStringLiteral("CLOSED");
    if (tradeType == u'S')
        return open ? QStringLiteral("PENDING") : QStringLiteral("MATCHED");
    return QStringLiteral("PENDING");
}

// Floor keeps an afternoon on its own day: 45000.75 is still 2023-03-15.
int FolioDateYear(double dateTime) { return kDayZero.addDays(qint64(std::floor(dateTime))).year(); }

QString FolioYearFolderName(double dateTime) { return QString::asprintf("Y%04d", FolioDateYear(dateTime)); }

// Dates of one year give one name, so their records share a folder, "Y2023" for day 45000. The
// "$Folder" mark is one of those FolioIsPastedKind accepts, which lets a year folder be copied and
// pasted.
DovraField FolioYearFolder(const DovraField& account, double dateTime)
{
    const DovraField folder = account.DeclareItem(FolioYearFolderName(dateTime), DovraData(dateTime));
    folder.SetPermissions(4, 0);
    folder.r_Attr().DeclareItem("$Folder", DovraData(0));
    return folder;
}

QString FolioFreeName(const DovraField& folder, const QString& base)
{
    // Records are never turned away for want of a name: no limit on the tries.
    return Dovra_UniqueChildName(folder, base, std::numeric_limits<int>::max());
}

// Month and day, then the code: a payment of 15 March for ABC is "0315-ABC". The year is left to
// the folder, and a second such payment needs FolioFreeName.
QString FolioPaymentBaseName(double paymentDate, const QString& code)
{
    const QDate d = kDayZero.addDays(qint64(std::floor(paymentDate)));
    return QString::asprintf("%02i%02i-", d.month(), d.day()) + code;
}

QString FolioModelBaseKey(double tradeDate, double now)
{
    // Thousandths of a day, 0 to 999, each about 86 seconds. Day 45000.75 keyed at noon gives
    // "M45000o0500"; a second key for that day within the same slot is equal, so it serves only as
    // a base.
    const int thousandths = int((now - std::floor(now)) * 1000);
    // The trade's day: an afternoon trade must not round up to the next one.
    return CString_Printf("M%.0fo%04i", std::floor(tradeDate), thousandths);
}

// Gives the current time as a day number, but always at least a millisecond after the stamp before
// it, even when two calls share a millisecond or the clock is set back. FolioStampedAfter compares
// with "greater than" and would miss a change whose stamp equals the reader's last one.
double FolioStampNow()
{
    // Counted in whole milliseconds, so that "one more" is exact; shared by all threads of the
    // process.
    static std::atomic<qint64> last{0};
    const QDateTime t = QDateTime::currentDateTime();
    const qint64 now = kDayZero.daysTo(t.date()) * kMsPerDay + t.time().msecsSinceStartOfDay();
    qint64 prev = last.load();
    qint64 next = 0;
    // When another thread stores first, the exchange reloads `prev`, and the next value is worked
    // out again from it.
    do
        next = std::max(now, prev + 1);
    while (!last.compare_exchange_weak(prev, next));
    return double(next) / double(kMsPerDay);
}

// Sets the stamp without telling the manager; FolioTouch does both.
double FolioStamp(const DovraField& record)
{
    const double stamp = FolioStampNow();
    record.r_data() = stamp;
    return stamp;
}

double FolioTouch(const DovraField& record)
{
    const double stamp = FolioStamp(record);
    // The announcement follows the stamp, so whoever handles it already reads the new one.
    FolioAnnounce(record, false);
    return stamp;
}

void FolioAnnounce(const DovraField& changed, bool inserted)
{
    VantroMgr* mgr = changed.GetMgr();
    // A detached tree has no manager and so nobody to tell; the change itself stands.
    if (!mgr)
        return;
    mgr->SetModified();
    if (inserted)
        mgr->TriggerINSERT(changed);
    else
        mgr->TriggerUPDATE(changed);
}

bool FolioStampedAfter(const DovraField& node, double since)
{
    const auto stamped = [since](const DovraField& item) {
        // The type is tested first because a record's data starts as its name's text and becomes a
        // number only when it is stamped.
        return item.r_data().c_type() == DovraType_Double && item.r_data().c_double() > since;
    };
    if (FolioIsContract(node) || FolioIsPayment(node))
        return stamped(node);
    for (VantroRecurs r(node); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        // Only folders are entered; a record's own items carry no stamps, and the walk ends at the
        // first record that is newer.
        if (!FolioIsContract(item) && !FolioIsPayment(item))
            r.Push();
        else if (stamped(item))
            return true;
    }
    return false;
}

// A void handle is no contract, so the result of a failed lookup can be passed straight in.
bool FolioIsContract(const DovraField& item) { return item && item.r_Attr().Exists(FolioKey::Contract); }
bool FolioIsPayment(const DovraField& item) { return item && item.r_Attr().Exists(FolioKey::Payment); }

bool FolioSameCode(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Walks the account in tree order, entering everything but contracts, and returns the first whose
// name matches with case ignored, or a void handle. The cost grows with the account, so repeated
// lookups are better served by an index.
DovraField FolioFindContract(const DovraField& account, const QString& id)
{
    for (VantroRecurs r(account); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (!FolioIsContract(item))
            r.Push();
        else if (item.r_name().c_wcsicmp(id) == 0)
            return item;
    }
    return DovraField();
}

DovraField FolioInsertContract(const DovraField& account, const SFolioContract& c)
{
    const char* module = "FolioInsertContract";
    if (c.contractNo.isEmpty() || c.code.isEmpty())
        Refuse(module, QStringLiteral("A contract needs a stock code and a contract identification"));
    // The whole account is searched, not just the year folder, because bookings refer to contracts
    // by id alone. Both refusals come before FolioYearFolder, so a refused contract leaves no
    // empty folder behind.
    if (FolioFindContract(account, c.contractNo))
        Refuse(module, QStringLiteral("Contract Identification already exists"));
    const DovraField folder = FolioYearFolder(account, c.date);
    const DovraField record = folder.r_Desc().PushBack(c.contractNo, DovraData(c.contractNo));
    // One stamp serves both the contract mark and the record's data; later touches move only the
    // data.
    const double stamp = FolioStampNow();
    record.r_Attr().DeclareItem(FolioKey::Contract, DovraData(stamp));
    const double qty = double(FolioUnits(c.qty));
    record.DeclareItem(FolioKey::Cde, DovraData(c.code), 1);
    record.DeclareItem(FolioKey::CpyDsc, DovraData(c.company), 1);
    record.DeclareItem(FolioKey::CntNum, DovraData(c.contractNo), 1);
    record.DeclareItem(FolioKey::Dte, DovraData(c.date), 1);
    record.DeclareItem(FolioKey::TrdTyp, DovraData(QString(c.tradeType)), 1);
    record.DeclareItem(FolioKey::Brkage, DovraData(c.brokerage), 1);
    record.DeclareItem(FolioKey::TotVal, DovraData(c.totalValue), 1);
    record.DeclareItem(FolioKey::TrdVal, DovraData(FolioTradeValue(qty, c.unitPrice, c.tradeValue)), 1);
    record.DeclareItem(FolioKey::UntPrc, DovraData(c.unitPrice), 1);
    record.DeclareItem(FolioKey::Qty, DovraData(qty), 1);
    // A new contract starts unbooked; FolioAllocate adds bookings afterwards.
    record.DeclareItem(FolioKey::QtyBkd, DovraData(0.0), 1);
    record.DeclareItem(FolioKey::GST, DovraData(c.gst), 1);
    record.DeclareItem(FolioKey::Bkd, DovraData(QString()));
    record.DeclareItem(FolioKey::WebRef, DovraData(c.webRef), 1);
    record.DeclareItem(FolioKey::Comments, DovraData(c.comments), 1);
    // Replaces the contract number put there when the field was made. It is set once the items are
    // complete, and the announcement comes last, so a handler finds a whole record.
    record.r_data() = stamp;
    FolioAnnounce(record, true);
    return record;
}

DovraField FolioInsertPayment(const DovraField& account, const SFolioPayment& p)
{
    if (p.code.isEmpty())
        Refuse("FolioInsertPayment", QStringLiteral("A payment needs a stock code"));
    const DovraField folder = FolioYearFolder(account, p.payDate);
    // Payments have no unique id to refuse on: an equal day and code in that year takes another
    // free name instead.
    const QString name = FolioFreeName(folder, FolioPaymentBaseName(p.payDate, p.code));
    const DovraField record = folder.r_Desc().PushBack(name, DovraData(name));
    const double stamp = FolioStampNow();
    record.r_Attr().DeclareItem(FolioKey::Payment, DovraData(stamp));
    record.DeclareItem(FolioKey::Cde, DovraData(p.code), 1);
    WritePayment(record, p, true);
    record.r_data() = stamp;
    FolioAnnounce(record, true);
    return record;
}

qint64 FolioAllocate(const DovraField& account, const DovraField& sell, const DovraField& parcel)
{
    // The account check comes first, then the check of stored bookings, and only then is anything
    // written.
    CheckPair(account, sell, parcel, "FolioAllocate");
    RefuseBrokenPair(account, sell, parcel, "FolioAllocate");
    // Both sides are read from the tree now, not from what a window last showed.
    const qint64 sellQty = FolioUnits(sell[FolioKey::Qty].r_data().c_double());
    const qint64 sellBkd = Booked(sell);
    const qint64 parcelQty = FolioUnits(parcel[FolioKey::Qty].r_data().c_double());
    const qint64 parcelBkd = Booked(parcel);
    // Either side being full is no error: the call returns 0 and leaves both records and their
    // stamps alone.
    if (sellBkd >= sellQty || parcelBkd >= parcelQty)
        return 0;
    // A sell of 100 with 30 booked against an unbooked parcel of 50 takes min(70, 50) = 50, which
    // leaves the sell at 80 booked and the parcel full.
    const qint64 units = std::min(sellQty - sellBkd, parcelQty - parcelBkd);
    Book(sell, sellBkd + units, parcel.GetName(), units);
    Book(parcel, parcelBkd + units, sell.GetName(), units);
    FolioTouch(sell);
    FolioTouch(parcel);
    AssertPair(account, sell, parcel);
    return units;
}

// Releases the pair's whole booking, not a part of it, and returns the units freed, 0 when the two
// were not booked together.
qint64 FolioUndo(const DovraField& account, const DovraField& sell, const DovraField& parcel)
{
    CheckPair(account, sell, parcel, "FolioUndo");
    RefuseBrokenPair(account, sell, parcel, "FolioUndo");
    const DovraField pair = sell[FolioKey::QtyBkd].SelectItem(parcel.GetName());
    const DovraField mirror = parcel[FolioKey::QtyBkd].SelectItem(sell.GetName());
    // Read before Unbook, which deletes the child holding the number. After the check above,
    // `pair` and `mirror` are either both there with equal units or both missing.
    const qint64 units = pair ? FolioUnits(pair.r_data().c_double()) : 0;
    if (pair)
        Unbook(sell, parcel.GetName(), units);
    if (mirror)
        Unbook(parcel, sell.GetName(), FolioUnits(mirror.r_data().c_double()));
    FolioTouch(sell);
    FolioTouch(parcel);
    AssertPair(account, sell, parcel);
    return units;
}

bool FolioDeleteContract(const DovraField& account, const DovraField& record)
{
    // Nothing is touched unless the account finds this very record under its name.
    if (!FolioIsContract(record) || FolioFindContract(account, record.GetName()) != record)
        return false;
    const auto find = [&account](const QString& id) { return FolioFindContract(account, id); };
    const DovraField booked = record.SelectItem(FolioKey::QtyBkd);
    QList<DovraField> released;   // counterparts sound before, to be sound after
    for (int i = 0; booked && i < booked.GetCount(); ++i) {
        const DovraField counterpart = FolioFindContract(account, booked.Child(i).GetName());
        const DovraField mirror = counterpart ? counterpart[FolioKey::QtyBkd].SelectItem(record.GetName()) : DovraField();
        // A one-sided booking left nothing on the counterpart to release.
        if (!mirror)
            continue;
        // Tested before Unbook, so that the later assertion does not blame this delete for damage
        // the counterpart already had.
        if (CheckRecord(counterpart, find, nullptr))
            released.append(counterpart);
        Unbook(counterpart, record.GetName(), FolioUnits(mirror.r_data().c_double()));
        FolioTouch(counterpart);
    }
    // Dropped only after the loop, which reads the record's bookings, and whose checks need the
    // record to be found by name.
    record.Drop();
    for (const DovraField& counterpart : std::as_const(released)) {
        QString fault;
        Q_ASSERT_X(CheckRecord(counterpart, find, &fault), "FolioCheckBookings", qPrintable(fault));
        (void)counterpart;
    }
    return true;
}

// Checks every contract below `account` against the others there. A counterpart outside that
// subtree is not found and makes the booking one-sided, which is how a paste notices contracts
// copied without their partners.
bool FolioCheckBookings(const DovraField& account, QString* fault)
{
    // Tree order, so that the first fault named is the same on every run.
    QList<DovraField> order;
    // Keyed by lower case, to match the lookup by name that ignores case; a missing id gives a
    // void handle.
    QHash<QString, DovraField> contracts;
    for (VantroRecurs r(account); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (FolioIsContract(item)) {
            order.append(item);
            contracts.insert(Lower(item.GetName()), item);
        } else
            r.Push();
    }
    const auto find = [&contracts](const QString& id) { return contracts.value(Lower(id)); };
    for (const DovraField& record : std::as_const(order))
        if (!CheckRecord(record, find, fault))
            return false;
    return true;
}

// Climbs from `node` to the folder carrying `marker`, looking at the node, its parent and its
// grandparent. That is enough for a record in a year folder: record, "Y2023", transactions folder.
// An unmarked third level raises an error, while running out of parents sooner returns a void
// handle.
DovraField FolioSynchroniseFolders(const DovraField& node, const QString& marker, const QString& module)
{
    DovraField at = node;
    for (int level = 0; at; ++level) {
        if (at.r_Attr().Exists(marker))
            return at;
        if (level == 2)
            Qelpevent::MakeEvent(1).Module_(module).Message(QStringLiteral("Folder synchronisation failed")).Throw(true);
        if (!at.HasParent())
            break;
        at = at.GetParent();
    }
    return DovraField();
}

namespace {

double Number(const DovraField& record, const char* key) { return record[QString::fromLatin1(key)].r_data().c_double(); }
QString Text(const DovraField& record, const char* key) { return record[QString::fromLatin1(key)].r_data().c_wstr(); }

void RefuseBelowBooked(const DovraField& record, double qty, const char* module)
{
    // With 40 units booked, 40 is accepted and 39 refused; a smaller quantity would break the rule
    // that "QtyBkd" stays within "Qty".
    if (FolioUnits(qty) < Booked(record))
        Refuse(module, QStringLiteral("The quantity is below the %1 units already booked").arg(Booked(record)));
}

} // namespace

SFolioContract FolioReadContract(const DovraField& record)
{
    SFolioContract c;
    c.code = Text(record, FolioKey::Cde);
    c.company = Text(record, FolioKey::CpyDsc);
    // Taken from the record's name, not its "CntNum" item, because lookups and bookings go by the
    // name.
    c.contractNo = record.GetName();
    c.date = Number(record, FolioKey::Dte);
    const QChar type = TradeType(record);
    // A record without a type is read as a buy.
    c.tradeType = type.isNull() ? u'B' : type;
    c.qty = double(FolioUnits(Number(record, FolioKey::Qty)));
    c.unitPrice = Number(record, FolioKey::UntPrc);
    c.tradeValue = Number(record, FolioKey::TrdVal);
    c.brokerage = Number(record, FolioKey::Brkage);
    c.gst = Number(record, FolioKey::GST);
    c.totalValue = Number(record, FolioKey::TotVal);
    c.webRef = Text(record, FolioKey::WebRef);
    c.comments = Text(record, FolioKey::Comments);
    return c;
}

SFolioPayment FolioReadPayment(const DovraField& record)
{
    SFolioPayment p;
    p.code = Text(record, FolioKey::Cde);
    p.company = Text(record, FolioKey::CpyDsc);
    p.reference = Text(record, FolioKey::DCRNo);
    p.exDate = Number(record, FolioKey::DteExDivn);
    p.payDate = Number(record, FolioKey::DtePayment);
    p.qty = double(FolioUnits(Number(record, FolioKey::Qty)));
    p.unitDivn = Number(record, FolioKey::UntDivn);
    const QString type = Text(record, FolioKey::DivnTyp);
    // A missing type becomes a null QChar, which WritePayment leaves unwritten, so reading and
    // updating does not invent one.
    p.divnType = type.isEmpty() ? QChar() : type.at(0);
    p.unfranked = Number(record, FolioKey::AmtUnfranked);
    p.franked = Number(record, FolioKey::AmtFranked);
    p.total = Number(record, FolioKey::AmtTot);
    p.credit = Number(record, FolioKey::CdtFranked);
    p.webRef = Text(record, FolioKey::WebRef);
    p.comments = Text(record, FolioKey::Comments);
    return p;
}

void FolioUpdateContract(const DovraField& record, const SFolioContract& c)
{
    // Comes before the first write, so a refused update changes nothing. Code, contract number,
    // date and type are not written from `c`: counterparts' bookings name the number, and the date
    // chose the year folder.
    RefuseBelowBooked(record, c.qty, "FolioUpdateContract");
    const double qty = double(FolioUnits(c.qty));
    record.DeclareItem(FolioKey::CpyDsc, DovraData(c.company), 1);
    record.DeclareItem(FolioKey::Brkage, DovraData(c.brokerage), 1);
    record.DeclareItem(FolioKey::TotVal, DovraData(c.totalValue), 1);
    record.DeclareItem(FolioKey::TrdVal, DovraData(FolioTradeValue(qty, c.unitPrice, c.tradeValue)), 1);
    record.DeclareItem(FolioKey::UntPrc, DovraData(c.unitPrice), 1);
    record.DeclareItem(FolioKey::Qty, DovraData(qty), 1);
    // `c` brings no booked units to this update; they belong to FolioAllocate and FolioUndo. This
    // is the one call here that leaves out the final 1.
    record.DeclareItem(FolioKey::QtyBkd, DovraData(0.0));
    record.DeclareItem(FolioKey::GST, DovraData(c.gst), 1);
    record.DeclareItem(FolioKey::WebRef, DovraData(c.webRef), 1);
    record.DeclareItem(FolioKey::Comments, DovraData(c.comments), 1);
    FolioTouch(record);
}

void FolioUpdatePayment(const DovraField& record, const SFolioPayment& p)
{
    WritePayment(record, p, false);
    FolioTouch(record);
}

// Lays out an empty account: its own mark, then folders for transactions, positions and dividends,
// each with a kind mark of its own.
void FolioDeclareAccountSkeleton(const DovraField& account)
{
    account.r_Attr().DeclareItem(FolioKey::Account);
    account.r_Attr().DeclareItem("$Folder");
    // Placeholder holder details, given to the two folders that keep records and not to positions.
    const auto details = [](const DovraField& folder) {
        folder.r_Attr().DeclareItem(FolioKey::AccId, DovraData(QStringLiteral("<AccountId>")));
        folder.r_Attr().DeclareItem(FolioKey::AccNam, DovraData(QStringLiteral("<Name>")));
        folder.r_Attr().DeclareItem(FolioKey::HIN, DovraData(QStringLiteral("HIN")));
    };
    const DovraField trans = account.DeclareItem(FolioKey::Transactions);
    trans.r_Attr().DeclareItem("$Folder");
    // This mark, like the dividends one below, is what a paste looks for to find the folder within
    // which contract ids must be unique.
    trans.r_Attr().DeclareItem(FolioKey::Transaction);
    details(trans);
    const DovraField positions = account.DeclareItem(FolioKey::Positions);
    positions.r_Attr().DeclareItem("$Folder");
    positions.r_Attr().DeclareItem(FolioKey::Position);
    const DovraField divns = account.DeclareItem(FolioKey::Dividends);
    divns.r_Attr().DeclareItem("$Folder");
    divns.r_Attr().DeclareItem(FolioKey::DividendsKind);
    details(divns);
}
