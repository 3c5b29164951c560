#include "MonitorSettings.h"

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
    if (const DovraField last = group.SelectItem(QStringLiteral("LastUpdate")))
        g.lastUpdate = last.r_data().c_double();
    return g;
}
