/*
 * Builds the work lists for the download-folder monitors from the settings stored with the
 * markets. A slot number picks one entry of kZQStoreMonitors, whose group and wildcard key say
 * where a market's settings lie. ZQStore_MonitorJobs walks the tree, asks ZQStore_MonitorGroup for
 * each market's group and turns the usable ones into jobs.
 */
#include "ZQStoreMonitors.h"

#include "MonitorSettings.h"
#include "ZQStoreKeys.h"

#include <pwd.h>
#include <unistd.h>

DovraField ZQStore_MonitorGroup(const DovraField& market, int slot)
{
    // With three monitors, slots 0 to 2 pass. The test for negatives must precede the cast below,
    // which would turn -1 into a huge index.
    if (!market || slot < 0 || slot >= int(kZQStoreMonitors.size()) || !market.r_Attr().Exists(ZQSKey::Config))
        return DovraField();
    return market.r_Attr().SelectItem(ZQSKey::Config).SelectItem(QString::fromLatin1(kZQStoreMonitors[size_t(slot)].group));
}

std::vector<MonitorJob> ZQStore_MonitorJobs(const DovraField& root, int slot, const QString& user)
{
    std::vector<MonitorJob> jobs;
    if (slot < 0 || slot >= int(kZQStoreMonitors.size()))
        return jobs;
    const ZQStoreMonitorKind& k = kZQStoreMonitors[size_t(slot)];
    for (VantroRecurs r(root); !r.IsEoRecurs(); ++r) {
        const DovraField item = r.r_item();
        if (!item.r_Attr().Exists(ZQSKey::Market)) {
            // Not a market, so the walk goes into its children; this is how markets below
            // countries and folders are found.
            r.Push();
            continue;
        }
        const DovraField group = ZQStore_MonitorGroup(item, slot);
        if (!group)
            continue;
        const MonitorGroup settings = MonitorReadGroup(group, QString::fromLatin1(k.wildcardKey));
        if (!MonitorProductJobWanted(settings))
            continue;
        // Not const, because its seen list and ledger are moved into the job below.
        MonitorRestart start = MonitorGroupRestart(settings);
        jobs.push_back({.wildcard = settings.wildcard,
                        .parsingStyle = settings.parsingStyle,
                        .folder = MonitorDownloadDir(settings.downloadDir, user),
                        .marketName = item.GetName(),
                        .marketPath = Dovra_GetPath(item),
                        .lastUpdate = start.lastUpdate,
                        .seen = std::move(start.seen),
                        .ledger = std::move(start.ledger)});
    }
    return jobs;
}

QString ZQStore_LoginName()
{
    // The real user id is looked up, and the text is copied at once because getpwuid may reuse its
    // buffer. Without an entry the USER variable decides, and the result is empty if that is
    // unset.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

