#include "MonitorScan.h"
#include "DovraField.h"
#include "DovrauiDate.h"
#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

std::optional<double> MonitorLocalDate(qint64 seconds, long nanoseconds)
{
    const time_t t = time_t(seconds);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return std::nullopt;
    SYSTEMTIME st{};
    st.wYear = uint16_t(local.tm_year + 1900);
    st.wMonth = uint16_t(local.tm_mon + 1);
    st.wDay = uint16_t(local.tm_mday);
    st.wHour = uint16_t(local.tm_hour);
    st.wMinute = uint16_t(local.tm_min);
    st.wSecond = uint16_t(local.tm_sec > 59 ? 59 : local.tm_sec);   // a leap second
    st.wMilliseconds = uint16_t(nanoseconds / 1000000);
    DATE date = 0;
    if (!SystemTimeToVariantTime(&st, &date))
        return std::nullopt;
    return date;
}

MonitorScanResult MonitorScanFolder(const QString& folder, const QString& wildcard, double lastUpdate,
                                    MonitorRule rule, const QSet<QString>& skip, const QSet<QString>* seenAtLast)
{
    MonitorScanResult result;
    result.newest = lastUpdate;
    if (seenAtLast)
        result.seenAtNewest = *seenAtLast;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        result.ok = false;
        result.error = QStringLiteral("[%1] directory access failure").arg(folder);
        return result;
    }
    const int dirFd = ::dirfd(dir);
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (raw == "." || raw == "..")
            continue;
        const QString name = QFile::decodeName(raw);
        if (skip.contains(name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // gone since the listing
        const std::optional<double> t = MonitorLocalDate(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        if (!t)
            continue;
        // The owner's write bit stands for "not read-only"; root's access() would
        // call every file writable.
        const bool writable = st.st_uid == me ? (st.st_mode & S_IWUSR) != 0 : ::faccessat(dirFd, entry->d_name, W_OK, AT_EACCESS) == 0;
        const bool kind = S_ISREG(st.st_mode) && !name.startsWith(u'.') && writable;
        const bool unseen = *t > lastUpdate || (*t == lastUpdate && seenAtLast && !seenAtLast->contains(name));
        const bool newer = rule == MonitorRule::Merge ? *t > lastUpdate - HALF_SECOND : unseen;
        const bool qualifies = kind && newer && Dovra_Wildcard(wildcard, name);
        if (qualifies)
            result.files.push_back({.path = folder + u'/' + name, .date = *t, .size = qint64(st.st_size)});
        if (!qualifies && rule == MonitorRule::Merge)
            continue;
        if (*t > result.newest) {
            result.newest = *t;
            result.seenAtNewest = {name};
        } else if (*t == result.newest) {
            result.seenAtNewest.insert(name);
        }
    }
    ::closedir(dir);
    return result;
}

QString MonitorDownloadDir(const QString& dir, const QString& user)
{
    QString out = dir;
    if (out.contains(QStringLiteral("<user>")))
        return out.replace(QStringLiteral("<user>"), user);
    return out.replace(QStringLiteral("<username>"), user);
}

bool MonitorProductJobWanted(const MonitorGroup& group)
{
    return group.monitor4Updates.value_or(0) != 0 && !group.wildcard.isEmpty() && !group.parsingStyle.isEmpty()
           && !group.downloadDir.isEmpty();
}

bool MonitorPersonalSwitchedOn(const MonitorGroup& group)
{
    return group.monitor4Updates.value_or(1) != 0;
}

QStringList MonitorDistinctFolders(const std::vector<MonitorJob>& jobs)
{
    QStringList folders;
    for (const MonitorJob& job : jobs)
        if (!folders.contains(job.folder))
            folders.append(job.folder);
    return folders;
}
