#include "MonitorSettings.h"

namespace {

const QString kLastUpdate = QStringLiteral("LastUpdate");
const QString kSeenFiles = QStringLiteral("SeenFiles");
const QString kFile = QStringLiteral("File");
const QString kDate = QStringLiteral("DATE");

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
        g.seen.emplace();
        for (int i = 0; i < seen.GetCount(); ++i) {
            const DovraField file = seen.Child(i);
            const DovraField date = file.r_Attr().SelectItem(kDate);
            if (file.r_name().c_wcsicmp(kFile) == 0 && date)
                g.seen->insert(file.r_data().c_wstr(), date.r_data().c_double());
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
    const bool lastSame = group.Exists(kLastUpdate) && now.lastUpdate == restart.lastUpdate;
    const bool seenSame = now.seen == restart.seen && (!restart.seen || now.seenMark == restart.lastUpdate);
    if (lastSame && seenSame)
        return false;
    group.DeclareItem(kLastUpdate).r_data() = DovraData(restart.lastUpdate);
    group.Delete(kSeenFiles);
    if (restart.seen) {
        const DovraField seen = group.DeclareItem(kSeenFiles, DovraData(restart.lastUpdate));
        for (auto it = restart.seen->cbegin(); it != restart.seen->cend(); ++it)
            seen.r_Desc().PushBack(kFile, DovraData(it.key())).r_Attr().DeclareItem(kDate, DovraData(it.value()));
    }
    return true;
}
