// Writer locks: flock on a lock file beside the locked file, the holder recorded in it.
#include "VantroWriteLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <limits>
#include <pthread.h>
#include <signal.h>
#include <cstdlib>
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
    int fd;
    QSet<QString> swept;   // folders below a folder lock's scope swept under it

    // A folder lock whose folder is `path` or holds it.
    bool FolderCovers(const QString& path) const
    {
        return folder && (path == scope || path.startsWith(scope + u'/'));
    }
};

struct Registry
{
    std::mutex mutex;
    std::vector<Held> held;
    QSet<QString> folderRoots;   // names of the root files of folder locks (VantroWriteLock_DeclareFolderRoot)
};

Registry& Locks();

// A flock belongs to the open file description, which a forked child shares:
// the child would keep the lock after its parent is gone. The child closes its
// copies at once, so the lock lives exactly as long as the process that took it
// (close-on-exec covers children that run another program).
void BeforeFork() { Locks().mutex.lock(); }
void AfterForkParent() { Locks().mutex.unlock(); }
void AfterForkChild()
{
    Registry& r = Locks();
    for (const Held& h : r.held)
        ::close(h.fd);
    r.held.clear();
    r.mutex.unlock();
}

Registry& Locks()
{
    static Registry* r = [] {
        auto* made = new Registry;   // never destroyed: locks may outlive statics
        ::pthread_atfork(&BeforeFork, &AfterForkParent, &AfterForkChild);
        return made;
    }();
    return *r;
}

// The process exists and has not ended (a zombie has ended).
bool Alive(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.read(512);
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || close + 2 >= text.size() || text.at(close + 2) != 'Z';
}

// A live process other than this one that has the lock file open (the one that
// really holds its lock when the recorded one has ended); 0 when none is seen.
qint64 ProcessWithFileOpen(const struct stat& lockFile)
{
    const qint64 self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    qint64 found = 0;
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid <= 0 || *end || pid == self)
            continue;
        const QByteArray fdDir = "/proc/" + QByteArray(e->d_name) + "/fd";
        DIR* fds = ::opendir(fdDir.constData());
        if (!fds)
            continue;
        while (const dirent* f = ::readdir(fds)) {
            struct stat st;
            if (f->d_name[0] != '.' && ::stat((fdDir + '/' + f->d_name).constData(), &st) == 0
                && st.st_dev == lockFile.st_dev && st.st_ino == lockFile.st_ino) {
                found = pid;
                break;
            }
        }
        ::closedir(fds);
        if (found && Alive(found))
            break;
        found = 0;
    }
    ::closedir(proc);
    return found;
}

QByteArray HostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || !host[0])
        return QByteArrayLiteral("unknown");
    return QByteArray(host);
}

// "process 123 on host h" from a lock file's text; the text is anyone's to
// write, so only a plain number and a short printable host name are taken. A
// recorded process of this host that has ended is not named as the holder: the
// live process that has the lock file open is, when one is seen.
QString HolderText(const QByteArray& text, const struct stat& lockFile)
{
    qint64 pid = 0;
    QByteArray host;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("pid "))
            pid = line.mid(4).trimmed().toLongLong();
        else if (line.startsWith("host "))
            host = line.mid(5).trimmed().left(64);
    }
    if (std::any_of(host.cbegin(), host.cend(), [](char c) { return c < 0x21 || c > 0x7E; }))
        host.clear();
    if (pid <= 0)
        return QStringLiteral("another process");
    if (host == HostName() && !Alive(pid)) {
        const qint64 live = ProcessWithFileOpen(lockFile);
        const QString ended = QStringLiteral("process %1, which took the lock, has ended").arg(pid);
        return live ? QStringLiteral("process %1 on host %2 (%3)").arg(live).arg(QString::fromLatin1(host), ended)
                    : QStringLiteral("another process (%1)").arg(ended);
    }
    return host.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("process %1 on host %2").arg(pid).arg(QString::fromLatin1(host));
}

QByteArray ReadSome(int fd)
{
    char buf[256];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    return n > 0 ? QByteArray(buf, qsizetype(n)) : QByteArray();
}

// The holder of the folder lock whose lock file is `lockPath`, as HolderText
// names it; empty when there is no such file, it records a lock of its file
// alone, or nobody holds it (a killed holder's leftover). A lock file without
// the coverage line (an older writer's) counts as a folder lock. Held-ness is
// asked of flock itself, so it holds between machines too: a shared lock is
// refused while the holder has it; on a free file it is had for an instant and
// let go, and only an opener taking the lock in that instant is refused.
QString FolderLockHolder(const QString& lockPath)
{
    // Non-blocking: a fifo planted under the name must not stop the open.
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return QString();
    QString holder;
    struct stat lockFile {};
    const QByteArray text = ReadSome(fd);
    if (!text.split('\n').contains("covers file") && ::fstat(fd, &lockFile) == 0 && S_ISREG(lockFile.st_mode)
        && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        holder = HolderText(text, lockFile);
    ::close(fd);   // lets go of a shared lock it had
    return holder;
}

// Why `file` may not be locked: a lock this process holds covers it (the
// file's own, or a folder lock over it), or another live process's folder lock
// does; empty when none does. This process is told apart from the others by its
// own list, never by the process id a lock file records. The other processes'
// folder locks are found by their lock files: "<root>.lock" of each declared
// root name, in `file` (taken as a folder) and every folder above it. Their
// locks of the file itself are left to the flock of Take.
QString CoveringLock(const QString& file, const QString& lockPath)
{
    QList<QString> roots;
    {
        Registry& r = Locks();
        std::lock_guard<std::mutex> guard(r.mutex);
        for (const Held& h : r.held) {
            if (h.folder ? !h.FolderCovers(file) : h.scope != file)
                continue;
            return h.lock->File() == file
                ? QStringLiteral("it is open in this program")
                : QStringLiteral("it belongs to the store \"%1\", which is open in this program").arg(h.lock->File());
        }
        roots = r.folderRoots.values();
    }
    for (QString folder = file;;) {
        for (const QString& root : std::as_const(roots)) {
            const QString rootFile = folder.endsWith(u'/') ? folder + root : folder + u'/' + root;
            if (rootFile + QStringLiteral(".lock") == lockPath)
                continue;
            const QString holder = FolderLockHolder(rootFile + QStringLiteral(".lock"));
            if (!holder.isEmpty())
                return QStringLiteral("it belongs to the store \"%1\", which is open for writing in %2").arg(rootFile, holder);
        }
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    return QString();
}

} // namespace VantroWriteLock_detail

using namespace VantroWriteLock_detail;

std::unique_ptr<VantroWriteLock> VantroWriteLock::Take(const QString& fileIn, Covers covers, QString& why)
{
    const QString file = Clean(fileIn);
    const QString lockPath = file + QStringLiteral(".lock");
    const QByteArray name = QFile::encodeName(lockPath);
    if (covers == Covers::Folder)
        VantroWriteLock_DeclareFolderRoot(QFileInfo(file).fileName());
    // A file this program holds, or a file of a store held open, is written by
    // its holder alone.
    const QString covered = CoveringLock(file, lockPath);
    if (!covered.isEmpty()) {
        why = covered;
        return nullptr;
    }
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
            struct stat lockFile {};
            ::fstat(fd, &lockFile);
            ::close(fd);
            why = err == EWOULDBLOCK ? QStringLiteral("it is open for writing in %1").arg(HolderText(text, lockFile))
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
        const QByteArray holder = "pid " + QByteArray::number(qint64(::getpid())) + "\nhost " + HostName()
            + (covers == Covers::Folder ? "\ncovers folder\n" : "\ncovers file\n");
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) != ssize_t(holder.size())) {
            why = QStringLiteral("cannot write its lock file \"%1\": %2").arg(lockPath, QString::fromLocal8Bit(std::strerror(errno)));
            ::unlink(name.constData());
            ::close(fd);
            return nullptr;
        }
        std::unique_ptr<VantroWriteLock> lock(new VantroWriteLock(file, covers, fd));
        Registry& r = Locks();
        std::lock_guard<std::mutex> guard(r.mutex);
        r.held.push_back({lock.get(), covers == Covers::Folder ? QFileInfo(file).path() : file, covers == Covers::Folder, fd});
        return lock;
    }
    why = QStringLiteral("its lock file \"%1\" keeps being replaced").arg(lockPath);
    return nullptr;
}

VantroWriteLock::VantroWriteLock(const QString& file, Covers covers, int fd)
    : m_file(file), m_covers(covers), m_fd(fd), m_owner(::getpid()) {}

VantroWriteLock::~VantroWriteLock()
{
    // In a forked child the lock is not its own (its copy was closed at the fork):
    // the lock file stays for the parent.
    if (::getpid() != m_owner)
        return;
    {
        Registry& r = Locks();
        std::lock_guard<std::mutex> guard(r.mutex);
        std::erase_if(r.held, [this](const Held& h) { return h.lock == this; });
    }
    ::unlink(QFile::encodeName(LockFile()).constData());
    ::close(m_fd);
}

void VantroWriteLock_DeclareFolderRoot(const QString& rootName)
{
    Registry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.folderRoots.insert(rootName);
}

QString VantroWriteLock_Advice(const QString& file)
{
    return VantroWriteLock_Covers(file)
        ? QStringLiteral("Close it in this program first, then try again")
        : QStringLiteral("A store is written by one program at a time; close it there and attach it again");
}

bool VantroWriteLock_Covers(const QString& pathIn)
{
    const QString path = Clean(pathIn);
    Registry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (const Held& h : r.held) {
        if (path == h.scope || h.FolderCovers(path))
            return true;
    }
    return false;
}

VantroSweep VantroWriteLock_ClaimSweep(const QString& folderIn)
{
    const QString folder = Clean(folderIn);
    Registry& r = Locks();
    std::lock_guard<std::mutex> guard(r.mutex);
    for (Held& h : r.held) {
        if (!h.FolderCovers(folder))
            continue;
        if (h.swept.contains(folder))
            return VantroSweep::Done;
        h.swept.insert(folder);
        return VantroSweep::Whole;
    }
    return VantroSweep::Files;
}
