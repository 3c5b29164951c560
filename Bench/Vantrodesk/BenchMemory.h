#pragma once
// Resident memory of this process in MB, for the benchmarks' memory counters.
#include <QFile>
#include <QList>
#include <unistd.h>

inline double ResidentMB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? double(parts[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}
