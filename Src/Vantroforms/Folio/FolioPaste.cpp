#include "FolioPaste.h"

#include "FolioContractRule.h"
#include "FolioRecords.h"
#include "Qelpevent.h"

#include <QSet>

namespace FolioPaste_detail {

const QString kFolderKinds[] = {FolioKey::Transaction, FolioKey::DividendsKind};

bool IsRecordFolder(const DovraField& node)
{
    for (const QString& marker : kFolderKinds)
        if (node.r_Attr().Exists(marker))
            return true;
    return false;
}

[[noreturn]] void Refuse(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(1).Module_(module).Message(message).Throw(true);
}

// The contracts below `node` (or `node` itself).
QList<DovraField> Contracts(const DovraField& node)
{
    QList<DovraField> out;
    if (FolioIsContract(node))
        return {node};
    for (VantroRecurs r(node); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (FolioIsContract(item))
            out.append(item);
        else
            r.Push();
    }
    return out;
}

// A record's amount; a missing item is no value.
double Amount(const DovraField& record, const QString& name)
{
    const DovraField item = record.SelectItem(name);
    return item ? item.r_data().c_double() : kFolioNoValue;
}

// One folder of records: ids new to `taken` and not repeated, quantities,
// prices and dates by the contract rule, bookings between the records of
// `unit` alone.
void CheckUnit(const DovraField& unit, QSet<QString> taken, const QString& module)
{
    for (const DovraField& c : Contracts(unit)) {
        const QString id = c.GetName().toLower();
        if (taken.contains(id))
            Refuse(module, QStringLiteral("Contract Identification already exists: %1").arg(c.GetName()));
        taken.insert(id);
        const QString fault = FolioContractFault(Amount(c, FolioKey::Qty), Amount(c, FolioKey::UntPrc),
                                                 Amount(c, FolioKey::Dte));
        if (!fault.isEmpty())
            Refuse(module, QStringLiteral("Contract %1 refused: %2").arg(c.GetName(), fault));
    }
    QString fault;
    if (!FolioCheckBookings(unit, &fault))
        Refuse(module, QStringLiteral("Pasted contracts are booked against contracts not pasted with them: %1")
                           .arg(fault));
}

// A copy pasted where no record folder holds it: each record folder inside it
// is a unit of its own, and the contracts lying outside any are one more.
void CheckLoose(const DovraField& copy, const QString& module)
{
    if (IsRecordFolder(copy)) {
        CheckUnit(copy, {}, module);
        return;
    }
    DovraField loose(QStringLiteral("Loose"));
    for (VantroRecurs r(copy); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (IsRecordFolder(item))
            CheckUnit(item, {}, module);
        else if (FolioIsContract(item))
            loose.Append(item);
        else
            r.Push();
    }
    CheckUnit(loose, {}, module);
}

// The record folder `target` lies in (or is), void when none.
DovraField Holder(const DovraField& target)
{
    for (DovraField n = target; n; n = n.GetParent())
        if (IsRecordFolder(n))
            return n;
    return DovraField();
}

QSet<QString> TakenIds(const DovraField& holder)
{
    QSet<QString> taken;
    if (holder)
        for (const DovraField& c : Contracts(holder))
            taken.insert(c.GetName().toLower());
    return taken;
}

QString FreeName(const DovraField& target, const QString& base)
{
    if (!target.Exists(base))
        return base;
    QString name = base + QStringLiteral(" - Copy");
    for (int n = 1; target.Exists(name); ++n)
        name = QStringLiteral("%1 - Copy(%2)").arg(base).arg(n);
    return name;
}

void Stamp(const DovraField& copy)
{
    if (FolioIsContract(copy) || FolioIsPayment(copy)) {
        FolioTouch(copy);
        return;
    }
    for (VantroRecurs r(copy); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (FolioIsContract(item) || FolioIsPayment(item))
            FolioTouch(item);
        else
            r.Push();
    }
}

} // namespace FolioPaste_detail

using namespace FolioPaste_detail;

DovraField FolioClipField(const DovraField& folder)
{
    DovraField clip(QStringLiteral("WSFolio"));
    clip.Append(folder);
    return clip;
}

bool FolioIsPastedKind(const DovraField& item)
{
    return item && (item.r_Attr().Exists(QStringLiteral("$Folder")) || item.r_Attr().Exists(QStringLiteral("$DataSet")) ||
                    item.r_Attr().Exists(QStringLiteral("$ShadeSet")));
}

QList<DovraField> FolioPaste(const DovraField& target, const DovraField& clip, const QString& module)
{
    const DovraField holder = Holder(target);   // the record folder the target lies in, if any
    QSet<QString> taken = TakenIds(holder);

    // Every copy checked, and named, before the first one is appended.
    QList<DovraField> copies;
    for (int i = 0; clip && i < clip.GetCount(); ++i) {
        const DovraField item = clip.Child(i);
        if (!FolioIsPastedKind(item))
            continue;
        const DovraField copy = item.Clone();
        if (holder) {
            CheckUnit(copy, taken, module);
            for (const DovraField& c : Contracts(copy))
                taken.insert(c.GetName().toLower());
        } else {
            CheckLoose(copy, module);
        }
        copies.append(copy);
    }
    QList<DovraField> pasted;
    for (const DovraField& copy : std::as_const(copies)) {
        copy.r_name().c_name(FreeName(target, copy.GetName()));
        Stamp(copy);
        pasted.append(target.Append(copy));
    }
    return pasted;
}

QList<DovraField> FolioPasteRecords(const DovraField& target, const QList<DovraField>& records, const QString& module)
{
    const DovraField holder = Holder(target);
    if (!holder)
        Refuse(module, QStringLiteral("A contract or payment goes into a transactions or dividends folder"));
    // The copies are checked together, before the first one is appended.
    DovraField unit(QStringLiteral("Records"));
    for (const DovraField& record : records)
        if (FolioIsContract(record) || FolioIsPayment(record))
            unit.Append(record);
    CheckUnit(unit, TakenIds(holder), module);
    QList<DovraField> pasted;
    for (int i = 0; i < unit.GetCount(); ++i) {
        const DovraField copy = unit.Child(i);
        const bool contract = FolioIsContract(copy);
        // Into the record folder itself: the year folder of the record's date,
        // where a new record of that date would go.
        const QString dateItem = contract ? FolioKey::Dte : FolioKey::DtePayment;
        const DovraField folder = target == holder ? FolioYearFolder(holder, copy[dateItem].r_data().c_double()) : target;
        // A contract's name is its id, new to the account; a payment's is free.
        if (!contract)
            copy.r_name().c_name(FolioFreeName(folder, copy.GetName()));
        FolioTouch(copy);
        pasted.append(folder.Append(copy));
    }
    return pasted;
}
