/*
 * Sorts the items of a data-store tree into kinds by the attributes they carry, and creates,
 * pastes, imports, exports and describes them on that basis. Changes to a tree come in through a
 * new item, a paste or an exchange file; each added item is then reported to the store manager
 * with its parent. Export writes the root name and value that import tests. The property lists are
 * built as plain rows from an item. The monitor functions turn a group of the root's configuration
 * into a job, and may rename old keys on the way.
 */
#include "PStoreItems.h"

#include "MonitorSettings.h"
#include "Qelpevent.h"
#include "StoreExtract.h"
#include "VantroMgr.h"
#include "DovraPrintf.h"

#include <QDate>
#include <memory>

namespace {

// Ties a kind to the attribute that marks it and to the name a new item starts from. The attribute
// is held by address, so building the table doesn't read the key strings.
struct KindRow {
    PSKind kind;
    const QString* attribute;
    const char* base;
};
// Row order is the precedence in PStore_KindOf: an item carrying both the folder and the data-set
// attribute counts as a folder.
const KindRow kKinds[] = {
    {.kind = PSKind::Folder, .attribute = &PStoreKey::Folder, .base = "Folder"},
    {.kind = PSKind::DataSet, .attribute = &PStoreKey::DataSet, .base = "OHLCvItem"},
    {.kind = PSKind::TradeSet, .attribute = &PStoreKey::TradeSet, .base = "Trades"},
    {.kind = PSKind::EventSet, .attribute = &PStoreKey::EventSet, .base = "Eventset"},
    {.kind = PSKind::TimeSet, .attribute = &PStoreKey::TimeSet, .base = "Timeset"},
    {.kind = PSKind::ShadeSet, .attribute = &PStoreKey::ShadeSet, .base = "Shadeset"},
};

// Null for None, Root and Other, which have no row; PStore_NewItem relies on this to refuse them.
const KindRow* RowOf(PSKind kind)
{
    for (const KindRow& r : kKinds)
        if (r.kind == kind)
            return &r;
    return nullptr;
}

// Callers have no return after this call, so they depend on Throw leaving the function.
void Refuse(const QString& module, const QString& message)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(message).Throw();
}

// Call it after the tree has changed, with the parent that received the item. With a null manager
// the edit stands, but nothing is marked modified or notified.
void Announce(VantroMgr* mgr, const DovraField& parent)
{
    if (!mgr)
        return;
    mgr->SetModified();
    mgr->TriggerINSERT(parent);
}

} // namespace

// The kind comes from the item's place and attributes, never from its name, so renaming an item
// keeps its kind. The parent test precedes the attributes: an item without a parent is Root
// whatever it carries.
PSKind PStore_KindOf(const DovraField& item)
{
    if (!item)
        return PSKind::None;
    if (!item.HasParent())
        return PSKind::Root;
    const DovraAttr a = item.r_Attr();
    for (const KindRow& r : kKinds)
        if (a.Exists(*r.attribute))
            return r.kind;
    // Data sets of older stores carry only "OHLCv".
    return a.Exists(PStoreKey::OHLCv) ? PSKind::DataSet : PSKind::Other;
}

bool PStore_IsContainer(const DovraField& item)
{
    const PSKind k = PStore_KindOf(item);
    return k == PSKind::Root || k == PSKind::Folder;
}

DovraField PStore_NewItem(VantroMgr* mgr, const DovraField& parent, PSKind kind)
{
    const KindRow* row = RowOf(kind);
    if (!row || !PStore_IsContainer(parent))
        return DovraField();
    // An empty name means no free one was found; nothing has been added to the parent yet, so the
    // caller just gets a null field.
    const QString name = Dovra_UniqueChildName(parent, QString::fromLatin1(row->base), 10);
    if (name.isEmpty())
        return DovraField();
    const DovraField item = parent.r_Desc().PushBack(name, DovraData(qint32(0)));
    item.r_Attr().DeclareItem(*row->attribute, DovraData(qint32(0)));
    if (kind == PSKind::DataSet) {
        // The kind attribute alone makes it a data set; this second one lets PStore_KindText
        // answer "OHLCv" instead of "Unknown".
        item.r_Attr().DeclareItem(PStoreKey::OHLCv, DovraData(qint32(0)));
        item.SetPermissions(4, 0);
    }
    // Announced last, so that listeners meet an item which already has its attributes.
    Announce(mgr, parent);
    return item;
}

// Adds copies of the children of the pasted field, not the field itself, and returns how many were
// added. Children of no known kind are skipped without an error.
int PStore_Paste(VantroMgr* mgr, const DovraField& target, const DovraField& pasted)
{
    if (!PStore_IsContainer(target) || !pasted)
        return 0;
    int appended = 0;
    for (int i = 0; i < pasted.GetCount(); ++i) {
        const DovraField item = pasted.Child(i);
        // Read from the original, which still sits under its parent; an item without one would
        // read as Root and be skipped.
        const PSKind kind = PStore_KindOf(item);
        if (kind == PSKind::Other || kind == PSKind::None || kind == PSKind::Root)
            continue;
        const DovraField copy = item.Clone();
        const QString base = copy.GetName();
        QString name = base;
        // Tested against the target as it grows, so two pasted items of one name also end up
        // apart. If "Gold" and "Gold - Copy" exist, the next copy becomes "Gold - Copy(1)", then
        // "Gold - Copy(2)".
        if (target.Exists(name)) {
            name = base + QStringLiteral(" - Copy");
            for (int n = 1; target.Exists(name); ++n)
                name = QStringLiteral("%1 - Copy(%2)").arg(base).arg(n);
        }
        copy.r_name().c_name(name);
        target.Append(copy);
        Announce(mgr, target);
        ++appended;
    }
    return appended;
}

int PStore_ImportExchange(VantroMgr* mgr, const DovraField& target, const DovraField& exchangeRoot, const QString& module)
{
    // Both header tests ignore case and run before the first append, so a refused file leaves the
    // target unchanged. The target's kind isn't tested here: the caller must pass a root or a
    // folder.
    if (exchangeRoot.GetName().compare(PStoreKey::Exchange, Qt::CaseInsensitive) != 0)
        Refuse(module, QStringLiteral("Dataset import file not Personnel Data Store compatible"));
    if (exchangeRoot.r_data().c_wcsicmp(PStoreKey::ExchangeValue) != 0)
        Refuse(module, QStringLiteral("Dataset import file not .Vdesk#Dataset compatible chunk"));
    int appended = 0;
    for (int i = 0; i < exchangeRoot.GetCount(); ++i) {
        const DovraField item = exchangeRoot.Child(i);
        const PSKind kind = PStore_KindOf(item);
        // Trade sets are not in this list, though PStore_Paste accepts them.
        if (kind != PSKind::Folder && kind != PSKind::DataSet && kind != PSKind::ShadeSet && kind != PSKind::EventSet
            && kind != PSKind::TimeSet)
            continue;
        // Two siblings of one name would break lookups by path.
        const QString name = Dovra_UniqueChildName(target, item.GetName(), 100);
        // An item that gets no free name is left out and not counted, so the result can be lower
        // than the number of items in the file.
        if (name.isEmpty())
            continue;
        const DovraField copy = item.Clone();
        copy.r_name().c_name(name);
        target.Append(copy);
        Announce(mgr, target);
        ++appended;
    }
    return appended;
}

int PStore_ImportExchangeFile(VantroMgr* mgr, const DovraField& target, const QString& path, const QString& module)
{
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    if (!file)
        ThrowQelpevent();
    // The items are cloned while the file's manager is still alive; it is destroyed after the
    // result has been computed.
    return PStore_ImportExchange(mgr, target, file->GetRoot(), module);
}

void PStore_ExportExchangeFile(const DovraField& item, const QString& path)
{
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
    if (!file)
        ThrowQelpevent();
    const DovraField root = file->GetRoot();
    // Name and value must stay equal to what PStore_ImportExchange compares, or exported files
    // would be refused on import.
    root.r_name().c_name(PStoreKey::Exchange);
    root.r_data() = DovraData(PStoreKey::ExchangeValue);
    root.Append(item);
    if (!file->Save(nullptr, false))
        ThrowQelpevent();
}

// Units are decimal and there is no kilobyte step: 999999 gives "999999 bytes", 1500000 gives
// "1.500 Mbytes". The last branch sees values below one million, so the cast to int can't
// overflow.
QString PStore_SizeText(quint64 bytes)
{
    if (bytes >= 1000000000ull)
        return CString_Printf("%.3f Gbytes", double(bytes) / 1e9);
    if (bytes >= 1000000ull)
        return CString_Printf("%.3f Mbytes", double(bytes) / 1e6);
    return QString::asprintf("%i bytes", int(bytes));
}

QString PStore_KindText(const DovraField& item)
{
    if (!item)
        return QStringLiteral("NULL");
    if (!item.HasParent())
        return QStringLiteral("Root");
    const DovraAttr a = item.r_Attr();
    if (a.Exists(PStoreKey::Folder))
        return QStringLiteral("Folder");
    if (!a.Exists(PStoreKey::DataSet))
        return QStringLiteral("Unknown");
    static const std::pair<const char*, const char*> kTexts[] = {
        {"OHLCv", "OHLCv"}, {"Event", "Events"}, {"Trades", "Trades"}, {"Shade", "Shades"}, {"Times", "Times"}};
    // The first match wins: a data set with both "Event" and "Trades" reads "Events".
    for (const auto& [attribute, text] : kTexts)
        if (a.Exists(QString::fromLatin1(attribute)))
            return QString::fromLatin1(text);
    return QStringLiteral("Unknown");
}

PStorePropList PStore_StoreProps(const QString& path, quint64 sizeBytes)
{
    return {.heading = QStringLiteral("Personnel Data Space"),
            .headingDescription = QStringLiteral("Created via File >> New >> PDSpace and opened via File >> New >> PDSpace"),
            .rows = {{.name = QStringLiteral("Filename"), .value = path,
                      .description = QStringLiteral("Name of the file through which the PDSpace persists and is serialised")},
                     {.name = QStringLiteral("Size"), .value = PStore_SizeText(sizeBytes),
                      .description = QStringLiteral("Current size of ZAZezoz")}}};
}

namespace {

// What the data-set and shade-set lists begin with: the heading, the path and the kind.
PStorePropList SetList(const DovraField& item, const QString& word)
{
    PStorePropList list;
    // Both places are filled in one pass, so a "%1" inside an item's name stays as text. The word
    // "Dataset" and an item "Gold" give "ZAZezoz Dataset - Gold".
    list.heading = QStringLiteral("ZAZezoz %1 - %2").arg(word, item.GetName());
    list.headingDescription = QStringLiteral("ZAZezoz %1 properties").arg(word);
    list.rows.push_back({QStringLiteral("Path"), Dovra_GetPath(item), QStringLiteral("Full internal %1 path").arg(word)});
    list.rows.push_back({QStringLiteral("Type"), PStore_KindText(item), QStringLiteral("Dataset type")});
    return list;
}

} // namespace

PStorePropList PStore_DataSetProps(const DovraField& item)
{
    // Any other kind gets a list without heading or rows.
    if (PStore_KindOf(item) != PSKind::DataSet)
        return PStorePropList();
    PStorePropList list = SetList(item, QStringLiteral("Dataset"));
    // A data set keeps its description as a child item, a shade set as an attribute.
    if (const DovraField d = item.SelectItem(QStringLiteral("Description")))
        list.rows.push_back({QStringLiteral("Description"), d.r_data().c_wstr(), QStringLiteral("Dataset description")});
    OHLCvsLimits limits;
    DStoreExtract_OHLCvsLimits(item, limits);
    // Dates count days from 30 December 1899.
    auto day = [](double date) { return QDate(1899, 12, 30).addDays(qint64(date)).toString(QStringLiteral("yyyy-MM-dd")); };
    // An empty set has no dates or units to show, so those rows are dropped while "Items" still
    // shows 0. A first date of 45000.75 shows as 2023-03-15, because the cast drops the part of a
    // day.
    if (limits.nItems) {
        list.rows.push_back({QStringLiteral("From"), day(limits.dFirst), QStringLiteral("First Dataset item date (yyyy-mm-dd)")});
        list.rows.push_back({QStringLiteral("To"), day(limits.dLast), QStringLiteral("Last Dataset item date (yyyy-mm-dd)")});
    }
    list.rows.push_back({QStringLiteral("Items"), QString::number(limits.nItems), QStringLiteral("Number of unit items in the dataset")});
    if (limits.nItems)
        list.rows.push_back({QStringLiteral("Period Units"), limits.units,
                             QStringLiteral("Dataset period units (Year, Quarter, Month, Week & Day)")});
    return list;
}

PStorePropList PStore_ShadeSetProps(const DovraField& item)
{
    if (PStore_KindOf(item) != PSKind::ShadeSet)
        return PStorePropList();
    PStorePropList list = SetList(item, QStringLiteral("Shadeset"));
    if (const DovraField d = item.r_Attr().SelectItem(QStringLiteral("Description")))
        list.rows.push_back({QStringLiteral("Description"), d.r_data().c_wstr(), QStringLiteral("Shadeset description")});
    return list;
}

DovraField PStore_MonitorGroup(const DovraField& root, int slot)
{
    // The slot is checked before it indexes kPStoreMonitors below; a bad slot, a null root or a
    // missing configuration gives a null field.
    if (!root || slot < 0 || slot >= int(kPStoreMonitors.size()) || !root.r_Attr().Exists(PStoreKey::Config))
        return DovraField();
    const DovraField config = root.r_Attr().SelectItem(PStoreKey::Config);
    if (slot == 1) {
        // This lookup can change the tree: the group is renamed first, because the key inside it
        // is then sought under the group's new name.
        DovraRefactor_Rename(config, QStringLiteral("BulkZAZezoz"), QStringLiteral("BulkZAZezozMerge"));
        const DovraField merge = config.SelectItem(QStringLiteral("BulkZAZezozMerge"));
        if (merge)
            DovraRefactor_Rename(merge, QStringLiteral("Wildcard4EoD"), QStringLiteral("Wildcard4Merge"));
    }
    return config.SelectItem(QString::fromLatin1(kPStoreMonitors[size_t(slot)].group));
}

// True means the job can run. The job is untouched when the group is missing or switched off, but
// already filled when the wildcard or folder proves empty, so callers must go by the result.
bool PStore_MonitorJob(const DovraField& root, int slot, MonitorJob& job)
{
    const DovraField group = PStore_MonitorGroup(root, slot);
    if (!group)
        return false;
    const PStoreMonitorKind& k = kPStoreMonitors[size_t(slot)];
    const MonitorGroup settings = MonitorReadGroup(group, QString::fromLatin1(k.wildcardKey));
    if (!MonitorSwitchedOn(settings, MonitorStore::Personal))
        return false;
    job.wildcard = settings.wildcard;
    job.folder = settings.downloadDir;
    job.parsingStyle = QString::fromLatin1(k.format);
    MonitorRestart start = MonitorGroupRestart(settings);
    job.lastUpdate = start.lastUpdate;
    job.seen = std::move(start.seen);
    job.ledger = std::move(start.ledger);
    return !job.wildcard.isEmpty() && !job.folder.isEmpty();
}
