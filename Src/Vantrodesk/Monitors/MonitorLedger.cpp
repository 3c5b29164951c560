/*
 * Keeps a map of names and times on disk as a log of additions and removals after a short header.
 * MonitorLedgerRead replays the log to rebuild the map; MonitorLedgerWriter appends only what
 * differs from the entries it last held. A name and a length together mark a saved point: bytes
 * past that length do not count, and Open cuts them off. Open must come before Write, and after a
 * failed Write the writer gives nothing until it is opened again.
 */
#include "MonitorLedger.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "VdeskSeen" and a format byte.
constexpr char kMagic[] = {'V', 'd', 'e', 's', 'k', 'S', 'e', 'e', 'n', 1};
// Ten bytes, nine letters and the format byte. The array is spelled out by character, so no
// terminator is counted.
constexpr qint64 kHeader = qint64(sizeof kMagic);
constexpr char kAdd = '+';
constexpr char kRemove = '-';

// A record: its kind, the entry's time (an addition's), the name's length in
// UTF-16 units and the name, little-endian as every store file.
void Append(QByteArray& out, char kind, const QString& name, double time)
{
    // Adding "AB" takes 17 bytes: 1 for the kind, 8 for the time, 4 for the length and 4 for the
    // name. Removing it takes 9, as no time is written.
    out.append(kind);
    if (kind == kAdd)
        out.append(reinterpret_cast<const char*>(&time), sizeof time);
    const quint32 units = quint32(name.size());
    out.append(reinterpret_cast<const char*>(&units), sizeof units);
    out.append(reinterpret_cast<const char*>(name.utf16()), qsizetype(units) * 2);
}

// The entries of the first `length` bytes of `bytes`; nullopt unless they are
// a header and whole records.
std::optional<MonitorSeen> Parse(const QByteArray& bytes, qint64 length)
{
    // A file shorter than its point is refused as a whole. The size tests also keep memcmp within
    // the buffer.
    if (length < kHeader || bytes.size() < length || std::memcmp(bytes.constData(), kMagic, kHeader) != 0)
        return std::nullopt;
    MonitorSeen seen;
    const char* p = bytes.constData();
    qint64 at = kHeader;
    auto take = [&](void* to, qint64 n) {
        if (length - at < n)
            return false;
        std::memcpy(to, p + at, size_t(n));
        at += n;
        return true;
    };
    while (at < length) {
        char kind = 0;
        double time = 0;
        quint32 units = 0;
        // The name's length is widened to 64 bits before doubling, since 0x80000000 units would
        // wrap to 0 in 32 bits. It is checked before the string is allocated.
        if (!take(&kind, 1) || (kind != kAdd && kind != kRemove) || (kind == kAdd && !take(&time, sizeof time))
            || !take(&units, sizeof units) || length - at < qint64(units) * 2)
            return std::nullopt;
        QString name(qsizetype(units), Qt::Uninitialized);
        take(name.data(), qint64(units) * 2);
        if (kind == kAdd)
            seen.insert(name, time);
        else
            seen.remove(name);
    }
    return seen;
}

bool SyncedAppend(int fd, const QByteArray& bytes)
{
    // write may accept only part of the bytes, so the loop goes on from where it stopped.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return ::fdatasync(fd) == 0;
}

}   // namespace

QString MonitorLedgerFolder(const QString& storeFile)
{
    return storeFile + QStringLiteral(".seen");
}

std::optional<MonitorSeen> MonitorLedgerRead(const QString& folder, const MonitorLedgerRef& ref)
{
    if (ref.name.isEmpty() || ref.name.contains(u'/'))
        return std::nullopt;
    QFile file(folder + u'/' + ref.name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Parse(file.read(ref.length), ref.length);
}

MonitorSeen MonitorLedgerLeaveOut(MonitorSeen held, const MonitorSeen& unasked)
{
    // An entry goes only if name and time both agree: "A" held at 5 is removed by "A" at 5 but
    // stays for "A" at 4.
    for (auto it = unasked.cbegin(); it != unasked.cend(); ++it)
        if (held.value(it.key(), -1) == it.value())
            held.remove(it.key());
    return held;
}

std::optional<MonitorSeen> MonitorLedgerEntries(const QString& folder, const MonitorLedgerRef& ref)
{
    const std::optional<MonitorSeen> held = MonitorLedgerRead(folder, ref);
    return held ? std::optional(MonitorLedgerLeaveOut(*held, ref.unasked)) : std::nullopt;
}

void MonitorLedgerWriter::Open(const QString& folder, const std::optional<MonitorLedgerRef>& ref,
                               const std::optional<MonitorSeen>& held, const MonitorSeen& start)
{
    m_folder = folder;
    if (ref && held) {
        // Records past the point's length belong to a point never saved.
        // A ledger already at that length is left as it is: a start that stores nothing
        // changes nothing on disk, not even a file's time.
        const QByteArray path = QFile::encodeName(folder + u'/' + ref->name);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(ref->length) &&
            (st.st_size == off_t(ref->length) || ::truncate(path.constData(), off_t(ref->length)) == 0)) {
            m_name = ref->name;
            m_length = ref->length;
            // Must be all that the file holds up to this length. An entry left out here would stay
            // in the file, as Write only records removals for names in m_held.
            m_held = *held;
            return;
        }
    }
    // A new ledger, made at its first write: a start that stores nothing leaves no file.
    m_name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".seen");
    // Zero means that no file exists yet; a written ledger has at least its header.
    m_length = 0;
    m_held = start;
}

bool MonitorLedgerWriter::Create(const MonitorSeen& entries)
{
    if (!QDir().mkpath(m_folder))
        return false;
    const QString path = m_folder + u'/' + m_name;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QByteArray bytes(kMagic, kHeader);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        Append(bytes, kAdd, it.key(), it.value());
    const bool ok = SyncedAppend(fd, bytes);
    ::close(fd);
    // A partly written file is deleted, and the length and entries are set only after success.
    if (!ok) {
        QFile::remove(path);
        return false;
    }
    // The new name lasts only once its folder entry is on disk.
    if (const int dir = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_length = bytes.size();
    m_held = entries;
    return true;
}

std::optional<MonitorLedgerRef> MonitorLedgerWriter::Write(const MonitorSeen& entries)
{
    if (m_name.isEmpty())
        return std::nullopt;
    if (m_length == 0) {
        if (!Create(entries)) {
            m_name.clear();
            return std::nullopt;
        }
        return MonitorLedgerRef{.name = m_name, .length = m_length};
    }
    // Only the difference is written. From {A:5, B:7} to {A:6, C:1} it is a removal of B, then
    // additions of A at 6 and C at 1; on replay the second A replaces the first.
    QByteArray bytes;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
        if (!entries.contains(it.key()))
            Append(bytes, kRemove, it.key(), 0);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (m_held.value(it.key(), -1) != it.value())
            Append(bytes, kAdd, it.key(), it.value());
    if (!bytes.isEmpty()) {
        const int fd = ::open(QFile::encodeName(m_folder + u'/' + m_name).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        // Appended after exactly the records held, or given up.
        const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size == m_length && SyncedAppend(fd, bytes);
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            // Part of a record may now lie past the last point, so this file is not appended to
            // again. The point returned earlier still reads correctly, because its length ends
            // before those bytes.
            m_name.clear();
            return std::nullopt;
        }
        m_length += bytes.size();
        m_held = entries;
    }
    return MonitorLedgerRef{.name = m_name, .length = m_length};
}
