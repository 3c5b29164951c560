// Writer locks: flock on a lock file beside the locked file, the holder recorded in it.
#include "VantroWriteLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VantroWriteLock_detail {

QString Clean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

struct Held
{
    const VantroWriteLock* lock;
    QString scope;   // the file, or its folder
    bool folder;
};

struct Registry
{
    std::mutex mutex;
    std::vector<Held> held;
};

Registry& Locks()
{
    static Registry* r = new Registry;   // never destroyed: locks may outlive statics
    return *r;
}

QByteArray HostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return QByteArrayLiteral("unknown");
    return QByteArray(host);
}

// "process 123 on host h" from a lock file's text; the text is anyone's to
// write, so only a plain number and a short printable host name are taken.
QString HolderText(const QByteArray& text)
{
    qint64 pid = 0;
    QByteArray host;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("pid "))
            pid = line.mid(4).trimmed().toLongLong();
        else if (line.startsWith("host "))
            host = line.mid(5).trimmed().left(64);
    }
    for (char c : host)
        if (c < 0x21 || c > 0x7E)
            host.clear();
    if (pid <= 0)
        return QStringLiteral("another process");
    return host.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("process %1 on host %2").arg(pid).arg(QString::fromLatin1(host));
}

QByteArray ReadSome(int fd)
{
    char buf[256];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? QByteArray(buf, qsizetype(n)) : QByteArray();
}

} // namespace VantroWriteLock_detail

using namespace VantroWriteLock_detail;

std::unique_ptr<VantroWriteLock> VantroWriteLock::Take(const QString& fileIn, Covers covers, QString& why)
{
    const QString file = Clean(fileIn);
    const QString lockPath = file + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    // A holder letting go removes the file while we wait between open and
    // flock: the lock we then get is on a file that is gone, so try again.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            why = QStringLiteral("cannot make its lock file \"%1\": %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            const QByteArray text = ReadSome(fd);
            ::close(fd);
            why = err == EWOULDBLOCK ? QStringLiteral("it is open for writing in %1").arg(HolderText(text))
                                     : QStringLiteral("cannot lock its lock file \"%1\": %2")
                                           .arg(lockPath, QString::fromLocal8Bit(std::strerror(err)));
            return nullptr;
        }
        struct stat mine, now;
        if (::fstat(fd, &mine) != 0 || ::stat(name.constData(), &now) != 0 || mine.st_ino != now.st_ino
            || mine.st_dev != now.st_dev) {
            ::close(fd);
            continue;
        }
        const QByteArray holder = "pid " + QByteArray::number(qint64(::getpid())) + "\nhost " + HostName() + "\n";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) != ssize_t(holder.size())) {
            why = QStringLiteral("cannot write its lock file \"%1\": %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(name.constData());
            ::close(fd);
            return nullptr;
        }
        std::unique_ptr<VantroWriteLock> lock(new VantroWriteLock(file, covers, fd));
        Registry& r = Locks();
        std::lock_guard<std::mutex> guard(r.mutex);
        r.held.push_back({lock.get(), covers == Covers::Folder ? QFileInfo(file).path() : file, covers == Covers::Folder});
        return lock;
    }
    why = QStringLiteral("its lock file \"%1\" keeps being replaced").arg(lockPath);
    return nullptr;
}

VantroWriteLock::VantroWriteLock(const QString& file, Covers covers, int fd) : m_file(file), m_covers(covers), m_fd(fd) {}

VantroWriteLock::~VantroWriteLock()
{
    {
        Registry& r = Locks();
        std::lock_guard<std::mutex> guard(r.mutex);
        std::erase_if(r.held, [this](const Held& h) { return h.lock == this; });
    }
    ::unlink(QFile::encodeName(LockFile()).constData());
    ::close(m_fd);
}

bool VantroWriteLock_Covers(const QString& pathIn)
{
    const QString path = Clean(pathIn);
    Registry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (const Held& h : r.held) {
        if (path == h.scope || (h.folder && path.startsWith(h.scope + u'/')))
            return true;
    }
    return false;
}
