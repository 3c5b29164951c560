/*
 * Translates between a monitor's settings in a data tree and the plain structs a folder scan works
 * with. Writing first reads the group back through the same reader, and leaves the tree untouched
 * when nothing differs. The entries of counted files sit either as children of "SeenFiles" or in a
 * ledger file that "SeenFiles" names, and MonitorMoveEntries turns the first form into the second.
 */
#include "MonitorSettings.h"
#include "MonitorLedger.h"

namespace {

const QString kLastUpdate = QStringLiteral("LastUpdate");
const QString kSeenFiles = QStringLiteral("SeenFiles");
const QString kFile = QStringLiteral("File");
const QString kDate = QStringLiteral("DATE");
const QString kLedger = QStringLiteral("Ledger");
const QString kLength = QStringLiteral("Length");
const QString kUnasked = QStringLiteral("Unasked");

// The children named `kind` of a "SeenFiles" item as entries.
MonitorSeen Entries(const DovraField& seen, const QString& kind)
{
    MonitorSeen entries;
    for (int i = 0; i < seen.GetCount(); ++i) {
        const DovraField file = seen.Child(i);
        const DovraField date = file.r_Attr().SelectItem(kDate);
        // A child without "DATE" is dropped, since an entry is a name together with its time.
        if (file.r_name().c_wcsicmp(kind) == 0 && date)
            entries.insert(file.r_data().c_wstr(), date.r_data().c_double());
    }
    return entries;
}

void PushEntries(const DovraField& seen, const QString& kind, const MonitorSeen& entries)
{
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        seen.r_Desc().PushBack(kind, DovraData(it.key())).r_Attr().DeclareItem(kDate, DovraData(it.value()));
}

}   // namespace

MonitorGroup MonitorReadGroup(const DovraField& group, const QString& wildcardKey)
{
    MonitorGroup g;
    if (!group)
        return g;
    auto text = [&group](const QString& key) {
        const DovraField f = group.SelectItem(key);
        return f ? f.r_data().c_wstr() : QString();
    };
    if (const DovraField on = group.SelectItem(QStringLiteral("Monitor4Updates")))
        g.monitor4Updates = on.r_data().c_int();
    g.wildcard = text(wildcardKey);
    g.parsingStyle = text(QStringLiteral("ParsingStyle"));
    g.downloadDir = text(QStringLiteral("DownloadDir"));
    if (const DovraField last = group.SelectItem(kLastUpdate))
        g.lastUpdate = last.r_data().c_double();
    if (const DovraField seen = group.SelectItem(kSeenFiles)) {
        g.seenMark = seen.r_data().c_double();
        // The "Ledger" attribute decides the form: with it "File" children are not looked at,
        // without it "Unasked" ones are not.
        if (const DovraField ledger = seen.r_Attr().SelectItem(kLedger)) {
            const DovraField length = seen.r_Attr().SelectItem(kLength);
            g.ledger = MonitorLedgerRef{.name = ledger.r_data().c_wstr(),
                                        .length = length ? qint64(length.r_data().c_double()) : 0,
                                        .unasked = Entries(seen, kUnasked)};
        } else {
            g.seen = Entries(seen, kFile);
        }
    }
    return g;
}

bool MonitorGroupSwitchedOn(const DovraField& group, MonitorStore store)
{
    return MonitorSwitchedOn(MonitorReadGroup(group, QString()), store);
}

bool MonitorWriteRestart(const DovraField& group, const MonitorRestart& restart)
{
    if (!group)
        return false;
    const MonitorGroup now = MonitorReadGroup(group, QString());
    // Exists is asked as well because a missing "LastUpdate" reads as 0 and would otherwise pass
    // for a stored 0.
    const bool lastSame = group.Exists(kLastUpdate) && now.lastUpdate == restart.lastUpdate;
    const bool entries = restart.seen || restart.ledger;
    // The mark is compared just when the point has entries; without them no "SeenFiles" is written
    // that could hold one.
    const bool seenSame =
        now.seen == restart.seen && now.ledger == restart.ledger && (!entries || now.seenMark == restart.lastUpdate);
    if (lastSame && seenSame)
        return false;
    group.DeclareItem(kLastUpdate).r_data() = DovraData(restart.lastUpdate);
    // Deleted first because PushEntries appends: old children, or the attributes of the other
    // form, would otherwise stay beside the new ones.
    group.Delete(kSeenFiles);
    if (restart.ledger) {
        const DovraField seen = group.DeclareItem(kSeenFiles, DovraData(restart.lastUpdate));
        seen.r_Attr().DeclareItem(kLedger, DovraData(restart.ledger->name));
        seen.r_Attr().DeclareItem(kLength, DovraData(double(restart.ledger->length)));
        PushEntries(seen, kUnasked, restart.ledger->unasked);
    } else if (restart.seen) {
        PushEntries(group.DeclareItem(kSeenFiles, DovraData(restart.lastUpdate)), kFile, *restart.seen);
    }
    return true;
}

bool MonitorMoveEntries(const DovraField& group, MonitorJob& job)
{
    // A job that already names a ledger, or may not write one, keeps its entries where they are.
    if (!group || !job.seen || job.ledger || job.ledgerFolder.isEmpty() || job.ledgerReadOnly)
        return false;
    MonitorLedgerWriter ledger;
    ledger.Open(job.ledgerFolder, std::nullopt, std::nullopt, MonitorSeen());
    const std::optional<MonitorLedgerRef> ref = ledger.Write(*job.seen);
    if (!ref)
        return false;
    // The last update stays the same, so the group changes just in where its entries are kept; the
    // job is then switched to the same ledger.
    MonitorWriteRestart(group, {.lastUpdate = job.lastUpdate, .ledger = ref});
    job.ledger = ref;
    job.seen.reset();
    return true;
}
