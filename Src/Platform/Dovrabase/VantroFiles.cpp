// Checked reads (no wait on special files) and writes confined to a folder.
#include "VantroFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// The type tests exclude one another, so their order does not matter. A link reaches the last
// line, because callers that can meet one word it themselves.
QString KindText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a pipe (FIFO), not a regular file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device, not a regular file");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket, not a regular file");
    return QStringLiteral("not a regular file");
}

// Both paths must already be canonical, since this only compares text. The slash added to the base
// keeps siblings out: for base /data, /data/x is inside but /database is not. The base itself
// counts as inside.
bool Inside(const QString& real, const QString& base)
{
    if (real == base)
        return true;
    return real.startsWith(base.endsWith(u'/') ? base : base + u'/');
}

// Where an open folder really is now.
QString FolderOfFd(int dfd)
{
    char buf[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(dfd);
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
    // readlink writes no terminating zero, so the length comes from n. On failure the empty result
    // cannot match a canonical base, so the caller's Inside check refuses it.
    return n > 0 ? QFile::decodeName(QByteArray(buf, qsizetype(n))) : QString();
}

// The mount an entry of a folder lies on, and what it is, without following a link.
bool StatAt(int dfd, const char* name, struct statx& sx)
{
    // Returns false with errno set, which Remove reads straight away. The mount id is asked for so
    // that Remove can tell a mounted file system from an ordinary subfolder.
    return ::statx(dfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &sx) == 0;
}

// The depth-first removal below one folder; every entry is named relative to it.
class Remover
{
public:
    explicit Remover(VantroRemoval& result) : m_r(result) {}

    // Removes `name` of the open folder `dfd` (on mount `mount`); true when it is gone.
    bool Remove(int dfd, quint64 mount, const QByteArray& name, const QString& rel)
    {
        struct statx sx;
        // An entry that vanished in the meantime counts as removed, because the goal is reached
        // either way.
        if (!StatAt(dfd, name.constData(), sx))
            return errno == ENOENT || Fail(rel, errno);
        // Anything but a folder is unlinked by name. For a link this removes the link itself and
        // leaves its target alone.
        if (!S_ISDIR(sx.stx_mode))
            return ::unlinkat(dfd, name.constData(), 0) == 0 || errno == ENOENT || Fail(rel, errno);
        // Stays false when the folder lies on another mount. The attempt to remove it below then
        // fails with an error such as EBUSY, which is reported as a failure.
        bool emptied = false;
        // Another file system mounted here is not this folder's to empty.
        if (sx.stx_mnt_id == mount) {
            // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry has become a link or a
            // file since StatAt, so the descent cannot leave the tree.
            const int fd = ::openat(dfd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            if (fd < 0)
                return Fail(rel, errno);
            // Swapped since it was looked at: leave it.
            if (::fstat(fd, &st) != 0 || st.st_ino != sx.stx_ino) {
                ::close(fd);
                return Fail(rel, EAGAIN);
            }
            emptied = Empty(fd, mount, rel);
        }
        if (::unlinkat(dfd, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return true;
        const int e = errno;
        // A folder still holding what could not go says no more than that.
        if (emptied || (e != ENOTEMPTY && e != EEXIST))
            return Fail(rel, e);
        // The entry that blocked this folder has already been recorded by the deeper call. If
        // a/b/c cannot be unlinked, failed gets one line for a/b/c, while left gets a/b/c, then
        // a/b, then a.
        m_r.left << rel;
        return false;
    }

private:
    // Removes everything in the folder `fd` (taken over); true when all went.
    bool Empty(int fd, quint64 mount, const QString& rel)
    {
        // On success the stream owns fd and closedir releases it; only when fdopendir fails must
        // fd be closed here.
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return Fail(rel, errno);
        }
        // All names are read before anything is removed, because what readdir returns for entries
        // changed during a scan is unspecified.
        QList<QByteArray> names;
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is therefore cleared before each call.
        errno = 0;
        while (const dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names << QByteArray(e->d_name);
            errno = 0;
        }
        const int readError = errno;
        bool all = readError == 0 || Fail(rel, readError);
        // Remove stands before "&& all", so the remaining siblings are still tried after one has
        // failed. The stream must stay open during the loop, as each removal works relative to its
        // descriptor. One descriptor is held per level of depth.
        for (const QByteArray& name : names)
            all = Remove(::dirfd(dir), mount, name, rel + u'/' + QFile::decodeName(name)) && all;
        ::closedir(dir);
        return all;
    }

    // Returns false in every case, so that callers can end an "||" chain with it. err keeps the
    // first error code, while failed and left collect an entry for each call.
    bool Fail(const QString& rel, int e)
    {
        if (!m_r.err)
            m_r.err = e;
        m_r.failed << QStringLiteral("%1: %2").arg(rel, ErrnoText(e));
        m_r.left << rel;
        return false;
    }

    // Refers to the caller's result, which must outlive the Remover.
    VantroRemoval& m_r;
};

} // namespace

// Removes a file or a whole tree below dir and tells the outcome through the result. refused is
// filled when the removal is turned down before it starts; failures during it go to failed and
// left. A missing dir sets only err, to ENOENT.
VantroRemoval Vantro_RemoveInside(const QString& dir, const QString& relative)
{
    VantroRemoval r;
    // Splitting keeps empty parts, so "/a", "a//b" and "a/" are refused along with "." and "..".
    // The list has at least one name, which names.last() below relies on.
    const QStringList names = relative.split(u'/');
    for (const QString& n : names)
        if (n.isEmpty() || n == u"." || n == u"..") {
            r.refused = QStringLiteral("[%1] is not a path of names below the folder").arg(relative);
            return r;
        }
    // dir itself may be a link, as O_NOFOLLOW applies only to the names below it.
    int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        r.err = errno;
        if (r.err != ENOENT)
            r.refused = QStringLiteral("cannot open the folder [%1]: %2").arg(dir, ErrnoText(r.err));
        return r;
    }
    // The folders on the way: each a real folder, never a link out of `dir`.
    QString rel;
    // Walks all names but the last: for a/b/c it opens a, then b inside a, and leaves c to the
    // Remover. Each step starts from the open descriptor, so renaming a folder above cannot
    // redirect the walk.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        rel += (i ? QStringLiteral("/") : QString()) + names[i];
        const int next = ::openat(dfd, QFile::encodeName(names[i]).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved before close, which may overwrite errno.
        const int e = errno;
        ::close(dfd);
        if (next < 0) {
            // A missing folder on the way means there is nothing to remove, so the result goes
            // back without a refusal.
            if (e != ENOENT) {
                r.err = e;
                r.refused = e == ELOOP || e == ENOTDIR
                                ? QStringLiteral("[%1] is a link or a file, not a folder of [%2]").arg(rel, dir)
                                : QStringLiteral("cannot open [%1]: %2").arg(rel, ErrnoText(e));
            }
            return r;
        }
        dfd = next;
    }
    // The mount of the folder that holds the last name is the reference for the removal; folders
    // on other mounts are not emptied.
    struct statx self;
    if (::statx(dfd, "", AT_EMPTY_PATH, STATX_MNT_ID, &self) != 0) {
        r.err = errno;
        r.refused = QStringLiteral("cannot look at the folder of [%1]: %2").arg(relative, ErrnoText(r.err));
        ::close(dfd);
        return r;
    }
    // The return value is not needed, since the Remover has written every failure into r.
    Remover(r).Remove(dfd, self.stx_mnt_id, QFile::encodeName(names.last()), relative);
    ::close(dfd);
    return r;
}

// write may take fewer bytes than offered: if 4 of 10 are accepted, the loop goes on with the
// other 6. On false, errno still holds the error of write and part of the data may be written.
// Zero bytes succeed at once.
bool Vantro_WriteAll(int fd, const char* p, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// Returns a descriptor in blocking mode that the caller must close, or -1 with why set and, if err
// is not null, the error code stored there. On success neither is touched.
int Vantro_OpenRegular(const QString& path, QString& why, int* err)
{
    const QByteArray name = QFile::encodeName(path);
    auto fail = [&](int e, const QString& text) {
        if (err)
            *err = e;
        why = text;
        return -1;
    };
    if (name.isEmpty())
        return fail(ENOENT, QStringLiteral("the file does not exist"));
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        return fail(e, e == ENOENT ? QStringLiteral("the file does not exist") : ErrnoText(e));
    }
    // The type is checked on the open descriptor rather than the path, so the file checked is the
    // file that will be read.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e, ErrnoText(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(EINVAL, KindText(st.st_mode));
    }
    // O_NONBLOCK was needed only for the open; callers get an ordinary blocking descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e, ErrnoText(e));
    }
    return fd;
}

bool Vantro_OpenRegular(QFile& file, const QString& path, QString& why, int* err)
{
    const int fd = Vantro_OpenRegular(path, why, err);
    if (fd < 0)
        return false;
    // With AutoCloseHandle the QFile owns fd once open succeeds. When it fails, ownership stays
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        why = file.errorString();
        // QFile gives only a text here, so a general EIO stands in for the code.
        if (err)
            *err = EIO;
        return false;
    }
    return true;
}

// A negative maxBytes means no limit, and a file of exactly maxBytes passes. An empty file gives
// an empty array, distinct from the nullopt of a failure.
std::optional<QByteArray> Vantro_ReadRegular(const QString& path, qint64 maxBytes, QString& why)
{
    const int fd = Vantro_OpenRegular(path, why);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || (maxBytes >= 0 && st.st_size > maxBytes)) {
        why = QStringLiteral("the file exceeds the maximum size of %1 bytes").arg(maxBytes);
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = ErrnoText(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        // The limit is checked after each block, so at most one buffer beyond it is held. With a
        // limit of 100000, a first block of 65536 passes and a second full one is refused.
        bytes.append(buf, qsizetype(n));
        // A file that grew since fstat is still caught.
        if (maxBytes >= 0 && bytes.size() > maxBytes) {
            why = QStringLiteral("the file exceeds the maximum size of %1 bytes").arg(maxBytes);
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

// Returns the canonical path of a target strictly below dir, or an empty string with why set. The
// target need not exist, but its folder must.
QString Vantro_ResolveInside(const QString& path, const QString& dir, QString& why)
{
    const QString base = dir.isEmpty() ? QString() : QFileInfo(dir).canonicalFilePath();
    if (base.isEmpty()) {
        why = QStringLiteral("its folder [%1] does not exist").arg(dir);
        return QString();
    }
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    if (path.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        why = QStringLiteral("[%1] names no file").arg(path);
        return QString();
    }
    QString real;
    struct stat st;
    // lstat sees a link even when its target is missing. Such a link is refused below instead of
    // passing for a new file.
    if (::lstat(QFile::encodeName(fi.absoluteFilePath()).constData(), &st) == 0) {
        // Present (a link too): the whole path is resolved, its last component included.
        real = fi.canonicalFilePath();
        if (real.isEmpty()) {
            why = QStringLiteral("[%1] is a link that leads nowhere").arg(path);
            return QString();
        }
    } else {
        // A file that does not exist has no canonical path, so its folder is resolved and the name
        // added. If /data/sub links to /etc, /data/sub/new.txt becomes /etc/new.txt and fails the
        // check against /data.
        const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
        if (folder.isEmpty()) {
            why = QStringLiteral("the folder of [%1] does not exist").arg(path);
            return QString();
        }
        real = folder + u'/' + name;
    }
    // Inside accepts the base itself, so that case needs its own test.
    if (real == base || !Inside(real, base)) {
        why = QStringLiteral("[%1] lies outside the folder [%2]").arg(path, dir);
        return QString();
    }
    return real;
}

// Writes a temporary file beside the target and renames it over the name, so readers find either
// the old content or the complete new one. Because the path is resolved first, a link to a file
// inside dir has its target replaced and stays a link.
bool Vantro_WriteInside(const QString& path, const QString& dir, const QByteArray& bytes, QString& why)
{
    const QString real = Vantro_ResolveInside(path, dir, why);
    if (real.isEmpty())
        return false;
    const QString base = QFileInfo(dir).canonicalFilePath();
    const QFileInfo target(real);
    const QByteArray name = QFile::encodeName(target.fileName());
    // The suffix is ".tmp." plus six characters, 11 bytes in all, and a name may have 255. A name
    // of 244 bytes still fits; 245 is refused.
    if (name.size() + 11 > 255) {
        why = QStringLiteral("the file name leaves no room for the temporary file of a save");
        return false;
    }
    const int dfd = ::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        why = QStringLiteral("cannot open its folder: %1").arg(ErrnoText(errno));
        return false;
    }
    // Once dfd is open, failures must leave through here so that it is closed. Callers build the
    // text first, while errno is still intact.
    auto fail = [&](const QString& text) {
        why = text;
        ::close(dfd);
        return false;
    };
    // The folder may have been swapped for a link since it was resolved.
    if (!Inside(FolderOfFd(dfd), base))
        return fail(QStringLiteral("[%1] lies outside the folder [%2]").arg(path, dir));
    struct stat st;
    mode_t mode;
    if (::fstatat(dfd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
            return fail(S_ISLNK(st.st_mode) ? QStringLiteral("it became a link after it was checked") : KindText(st.st_mode));
        // An existing file passes its permission bits on to the replacement.
        mode = st.st_mode & 07777;
    } else {
        // umask can be read only by setting it, hence the second call that puts it back. A mask of
        // 022 turns 0666 into 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device rd;
    QByteArray tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmp = name + ".tmp.";
        for (int k = 0; k < 6; ++k)
            tmp.append(kLetters[rd() % (sizeof kLetters - 1)]);
        // O_EXCL makes a taken name fail with EEXIST, which leads to another random name, up to
        // 100 tries. Any other error ends the save.
        fd = ::openat(dfd, tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return fail(QStringLiteral("cannot create a temporary file in its folder: %1").arg(ErrnoText(errno)));
    }
    if (fd < 0)
        return fail(QStringLiteral("cannot create a temporary file in its folder"));
    // For failures while fd is open: errno is saved before the cleanup can change it, then the
    // temporary file is closed and removed.
    auto abandon = [&](const QString& what) {
        const int e = errno;
        ::close(fd);
        ::unlinkat(dfd, tmp.constData(), 0);
        return fail(QStringLiteral("%1: %2").arg(what, ErrnoText(e)));
    };
    // The mode given to openat is reduced by the umask, so the exact mode is set again here.
    if (::fchmod(fd, mode) != 0)
        return abandon(QStringLiteral("cannot set the file mode"));
    if (!Vantro_WriteAll(fd, bytes.constData(), bytes.size()))
        return abandon(QStringLiteral("cannot write the file"));
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // incomplete content.
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush the file to disk"));
    // close can still report a write error. abandon is not used here, because it would close fd a
    // second time.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlinkat(dfd, tmp.constData(), 0);
        return fail(QStringLiteral("cannot close the file: %1").arg(ErrnoText(e)));
    }
    // renameat replaces the name itself: a link there is replaced, not followed.
    if (::renameat(dfd, tmp.constData(), dfd, name.constData()) != 0) {
        const int e = errno;
        ::unlinkat(dfd, tmp.constData(), 0);
        return fail(QStringLiteral("cannot replace the file: %1").arg(ErrnoText(e)));
    }
    ::fsync(dfd);
    ::close(dfd);
    return true;
}
