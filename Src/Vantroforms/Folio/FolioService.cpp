/*
 * Sends copies of contract or payment records below a tree node to a callback, and checks and
 * files contracts that arrive as requests. Publishing selects records by stamp and stock code and
 * may write missing bookkeeping on the way. Filing takes two calls in a fixed order:
 * FolioModelPostCheck only reads the request, and FolioModelPost then writes it without checking
 * again. Both halves meet in the record's value, its stamp: a newly filed contract gets a fresh
 * one, so a publication comparing against an earlier stamp finds it.
 */
#include "FolioService.h"

#include "DovrauiText.h"
#include "FolioContractRule.h"
#include "FolioKeys.h"
#include "FolioRecords.h"

#include <cmath>

namespace {

const QString kContract = FolioKey::Contract;
const QString kPayment = FolioKey::Payment;

// Tests the stored type and converts nothing, so a number held as text is refused. NaN and
// infinity are doubles and pass here; callers that need a finite value test that separately.
bool IsNumber(const DovraField& item)
{
    const int t = item.r_data().c_type();
    return t == DovraType_Int || t == DovraType_UInt || t == DovraType_Double;
}

// The payment's values under the names a trade markup reads, where missing.
void AddTradeNames(const DovraField& copy)
{
    auto alias = [&copy](const char* name, const char* from) {
        if (!copy.Exists(QLatin1String(name)))
            copy.DeclareItem(QLatin1String(name), DovraData(copy[QLatin1String(from)].r_data().c_double()));
    };
    // Payment date, dividend per unit and total take the places of trade date, unit price and
    // trade value. "AmtTot" fills both value items, as a payment has one total.
    alias(FolioKey::Dte, FolioKey::DtePayment);
    alias(FolioKey::UntPrc, FolioKey::UntDivn);
    alias(FolioKey::TrdVal, FolioKey::AmtTot);
    alias(FolioKey::TotVal, FolioKey::AmtTot);
    if (!copy.Exists(FolioKey::TrdTyp))
        copy.DeclareItem(FolioKey::TrdTyp, DovraData(QStringLiteral("B")));
}

} // namespace

bool FolioWildcardMatch(const QString& wildcard, const QString& code)
{
    // An empty wildcard selects every code and never reaches the matcher.
    return wildcard.isEmpty() || Dovra_Wildcard(wildcard, code);
}

DovraField FolioPublicationCopy(const DovraField& record, const DovraField& path, FolioRecordKind kind)
{
    // The additions below go to the clone, so the stored record gains neither account items nor
    // trade names.
    DovraField copy = record.Clone();
    for (const char* name : {FolioKey::AccId, FolioKey::AccNam})
        if (const DovraField a = path.r_Attr().SelectItem(QLatin1String(name)))
            copy.r_Attr() += a;
    if (kind == FolioRecordKind::Payment)
        AddTradeNames(copy);
    return copy;
}

// Returns whether the walk itself altered the tree, not whether anything was sent. A negative
// `since` sends every record that matches the wildcard.
bool FolioPublish(const DovraField& path, FolioRecordKind kind, const QString& wildcard, double since,
                  const std::function<void(const DovraField& copy)>& send)
{
    const QString& marker = kind == FolioRecordKind::Payment ? kPayment : kContract;
    const QString& other = kind == FolioRecordKind::Payment ? kContract : kPayment;
    bool wrote = false;
    for (VantroRecurs r(path); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (!item.r_Attr().Exists(marker)) {
            // Records hold no records: the other kind's items are not walked.
            if (item.GetCount() > 0 && !item.r_Attr().Exists(other))
                r.Push();
            continue;
        }
        // Must come before the comparison with `since`: a record without a stamp gets one now,
        // which is later than any earlier FolioStampNow value, and so goes out in this pass.
        if (item.r_data().c_type() != DovraType_Double) {
            FolioStamp(item);   // bookkeeping of the walk, announced by no trigger
            wrote = true;
        }
        // Unchanged records cost one comparison: a republication with nothing
        // new walks the tree and posts nothing.
        if (since >= 0 && !(item.r_data().c_double() > since))
            continue;
        if (!FolioWildcardMatch(wildcard, item[FolioKey::Cde].r_data().c_wstr()))
            continue;
        // Every record sent carries its bookings' total.
        if (kind == FolioRecordKind::Trade && !item.Exists(FolioKey::QtyBkd)) {
            // Declared before the copy is taken, so the copy carries it too. The stamp stays as it
            // is, so this write alone does not make the record count as changed next time.
            item.DeclareItem(FolioKey::QtyBkd, DovraData(0.0));
            wrote = true;
        }
        send(FolioPublicationCopy(item, path, kind));
    }
    return wrote;
}

// Stops at the first fault and describes it in `fault`, which may be null; on success `fault` is
// left untouched.
bool FolioModelPostCheck(const DovraField& request, QString* fault)
{
    auto fail = [fault](const QString& text) {
        if (fault)
            *fault = text;
        return false;
    };
    const DovraField date = request.SelectItem(FolioKey::Dte);
    if (!date || !IsNumber(date))
        return fail(QStringLiteral("Trade date missing or invalid"));
    for (const char* name :
         {FolioKey::Brkage, FolioKey::TotVal, FolioKey::TrdVal, FolioKey::UntPrc, FolioKey::Qty, FolioKey::GST}) {
        // An absent amount passes here; one that is present must be numeric and finite.
        const DovraField item = request.SelectItem(QLatin1String(name));
        if (item && (!IsNumber(item) || !std::isfinite(item.r_data().c_double())))
            return fail(QStringLiteral("\"%1\" is not a finite amount").arg(QLatin1String(name)));
    }
    // The contract rule item by item, so that the fault names the item. Missing
    // amounts are filed as 0, and are checked as such.
    const double qty = request[FolioKey::Qty].r_data().c_double();
    const double price = request[FolioKey::UntPrc].r_data().c_double();
    // Each entry passes one real value and kFolioNoValue for the other two, so a fault can only
    // come from the named item.
    const struct {
        const char* name;
        QString fault;
    } rules[] = {
        {.name = FolioKey::Qty, .fault = FolioContractFault(qty, kFolioNoValue, kFolioNoValue)},
        {.name = FolioKey::UntPrc, .fault = FolioContractFault(kFolioNoValue, price, kFolioNoValue)},
        {.name = FolioKey::Dte, .fault = FolioContractFault(kFolioNoValue, kFolioNoValue, date.r_data().c_double())},
    };
    for (const auto& r : rules)
        if (!r.fault.isEmpty())
            return fail(QStringLiteral("\"%1\" refused: %2").arg(QLatin1String(r.name), r.fault));
    const QString type = request[FolioKey::TrdTyp].r_data().c_wstr();
    if (type != QStringLiteral("B") && type != QStringLiteral("S"))
        return fail(QStringLiteral("\"TrdTyp\" is neither B nor S"));
    struct Limit { const char* name; int max; };
    constexpr Limit limits[] = {
        {.name = FolioKey::Cde, .max = kFolioCodeMax},         {.name = FolioKey::CpyDsc, .max = kFolioNameMax},
        {.name = FolioKey::CntNum, .max = kFolioNameMax},      {.name = ModelPost::Store, .max = kFolioNameMax},
        {.name = ModelPost::Account, .max = kFolioNameMax}, {.name = FolioKey::WebRef, .max = kFolioWebRefMax},
        {.name = FolioKey::Comments, .max = kFolioCommentsMax},
    };
    // A text of exactly the maximum length passes: a code of 15 characters is accepted, one of 16
    // refused.
    for (const Limit& l : limits)
        if (request[QLatin1String(l.name)].r_data().c_wstr().size() > l.max)
            return fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(QLatin1String(l.name)).arg(l.max));
    if (request[FolioKey::Cde].r_data().c_wstr().isEmpty())
        return fail(QStringLiteral("\"Cde\" is empty"));
    return true;
}

DovraField FolioModelPost(const DovraField& transactions, const DovraField& request, double now)
{
    const double date = request[FolioKey::Dte].r_data().c_double();
    transactions.SetPermissions(4, 0);
    const DovraField folder = FolioYearFolder(transactions, date);
    // Trade day 45000 posted at midday gives "M45000o0500"; a second such post within the same
    // thousandth of a day (86.4 seconds) becomes "M45000o0500(0)" instead of overwriting the
    // first.
    const QString key = FolioFreeName(folder, FolioModelBaseKey(date, now));
    const DovraField contract = folder.r_Desc().PushBack(key, DovraData(FolioStampNow()));
    contract.r_Attr().DeclareItem(kContract, DovraData(0));
    auto text = [&](const char* name) {
        contract.r_Desc().PushBack(QLatin1String(name), DovraData(request[QLatin1String(name)].r_data().c_wstr()));
    };
    auto number = [&](const char* name) {
        contract.r_Desc().PushBack(QLatin1String(name), DovraData(request[QLatin1String(name)].r_data().c_double()));
    };
    text(FolioKey::Cde);
    text(FolioKey::CpyDsc);
    text(FolioKey::CntNum);
    number(FolioKey::Dte);
    text(FolioKey::TrdTyp);
    number(FolioKey::Brkage);
    number(FolioKey::TrdVal);
    number(FolioKey::UntPrc);
    number(FolioKey::Qty);
    number(FolioKey::GST);
    // Computed from the items just written, so it must follow them; the request's own "TotVal" is
    // not used. 100 units at 2.5 with brokerage 20 give 270.
    contract.r_Desc().PushBack(FolioKey::TotVal,
                               DovraData(FolioModelTotal(contract[FolioKey::Qty].r_data().c_double(),
                                                         contract[FolioKey::UntPrc].r_data().c_double(),
                                                         contract[FolioKey::Brkage].r_data().c_double())));
    text(FolioKey::WebRef);
    text(FolioKey::Comments);
    return contract;
}
