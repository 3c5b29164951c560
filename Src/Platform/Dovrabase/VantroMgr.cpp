// Store files: open, create, atomic save, positions, triggers and paging.
#include "VantroMgr.h"
#include "DovraNodeImpl.h"
#include "Qelpevent.h"
#include "VantroFiles.h"
#include "VantroWriteLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <random>
#include <sys/mman.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Dovra_detail {
void (*SaveStepHook)(int step) = nullptr;
void (*LoadHook)(const QString& path) = nullptr;
}

namespace VantroMgr_detail {

void Step(int step)
{
    if (Dovra_detail::SaveStepHook)
        Dovra_detail::SaveStepHook(step);
}

Qelpevent FactoryError(const QString& path, const QString& why)
{
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(QStringLiteral("VantroMgr::Factory"))
        .Message(QStringLiteral("Cannot open store file \"%1\": %2").arg(path, why))
        .SetFParam(QStringLiteral("lpszFilename"), path);
    return ev;
}

// Loads the tree of a store file; false with the reason. `*opened` tells
// whether the file could be opened for reading at all.
bool LoadFile(const QString& path, DovraField& root, QString& why, bool* dataStore = nullptr, bool* opened = nullptr,
              mode_t* mode = nullptr)
{
    // Never waits on a FIFO: opened without blocking, refused unless a regular file.
    const int fd = Vantro_OpenRegular(path, why);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    if (quint64(st.st_size) > quint64(std::numeric_limits<qsizetype>::max() / 2)) {
        why = QStringLiteral("the file is too large");
        ::close(fd);
        return false;
    }
    if (opened)
        *opened = true;
    if (mode)
        *mode = st.st_mode & 07777;
    const bool ok = Dovra_detail::LoadFile(fd, quint64(st.st_size), root, &why, dataStore);
    ::close(fd);
    return ok;
}

QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Records the error event of a save that left `target` as it was; false.
bool SaveFailed(const QString& module, const QString& target, const QString& step, int err)
{
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(module)
        .Message(QStringLiteral("Cannot save store file \"%1\": %2").arg(target, step))
        .Advice(QStringLiteral("The previous file was left as it is"))
        .SetFParam(QStringLiteral("lpszFilename"), target);
    if (err)
        ev.HResult(err, ErrnoText(err));
    return ev.SetLast();
}

bool WriteAll(int fd, const char* p, qsizetype n) { return Vantro_WriteAll(fd, p, n); }

// True for "<base>.tmp.XXXXXX" as mkstemp makes it from `base`: six letters or digits.
bool IsOwnTemporary(const char* name, const QByteArray& base)
{
    const size_t n = std::strlen(name);
    const size_t head = size_t(base.size()) + 5;
    if (n != head + 6 || std::strncmp(name, base.constData(), size_t(base.size())) != 0
        || std::strncmp(name + base.size(), ".tmp.", 5) != 0)
        return false;
    for (size_t k = head; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(name[k]);
        if (!std::isalnum(c))
            return false;
    }
    return true;
}

// A save killed before its rename leaves its temporary file behind. Removes,
// in folder `dir`, those of the files named in `bases` only, and only where
// this process holds a writer lock covering the file: no other writer of it
// can then be alive, so the temporaries are those of dead writers. Under a
// lock covering the folder whole, the folder is read once while the lock is
// held, for every file's temporaries (VantroWriteLock_ClaimSweep); its later
// saves do not read it again. Of those, only files last written before
// `since` (the start of the save that just succeeded) go, so this process's
// own saves under way keep theirs (a store is written from one thread). Best
// effort: a file that cannot be removed stays.
void RemoveStaleTemporaries(const QByteArray& dir, std::unordered_set<std::string> bases, const timespec& since)
{
    const VantroSweep sweep = VantroWriteLock_ClaimSweep(QFile::decodeName(dir));
    if (sweep == VantroSweep::Done)
        return;
    const bool whole = sweep == VantroSweep::Whole;
    if (!whole) {
        std::erase_if(bases, [&](const std::string& base) {
            return !VantroWriteLock_Covers(QFile::decodeName(dir + '/' + QByteArray::fromStdString(base)));
        });
        if (bases.empty())
            return;
    }
    DIR* d = ::opendir(dir.constData());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    constexpr size_t Tail = VantroMgr::TemporaryTail;   // ".tmp." and six letters or digits
    while (const dirent* e = ::readdir(d)) {
        const size_t n = std::strlen(e->d_name);
        if (n <= Tail || (!whole && !bases.count(std::string(e->d_name, n - Tail)))
            || !IsOwnTemporary(e->d_name, QByteArray(e->d_name, qsizetype(n - Tail))))
            continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const bool older = st.st_mtim.tv_sec < since.tv_sec
                        || (st.st_mtim.tv_sec == since.tv_sec && st.st_mtim.tv_nsec < since.tv_nsec);
        if (older)
            ::unlinkat(dfd, e->d_name, 0);
    }
    ::closedir(d);
}

void RemoveStaleTemporaries(const QByteArray& finalName, const timespec& since)
{
    const QFileInfo info(QFile::decodeName(finalName));
    RemoveStaleTemporaries(QFile::encodeName(info.absolutePath()), {QFile::encodeName(info.fileName()).toStdString()},
                           since);
}

// One file written into a batch, waiting for the commit.
struct StagedFile
{
    QByteArray temporary;
    QByteArray target;
    std::vector<std::function<void(bool)>> done;
};

} // namespace VantroMgr_detail

struct VantroSaveBatch::Impl
{
    VantroSaveBatch* owner = nullptr;
    std::vector<VantroMgr_detail::StagedFile> files;
    std::unordered_map<std::string, size_t> byTarget;   // target -> index in files
    timespec started{};
    quint64 serial = 0;   // tells this batch from earlier ones
    mode_t umask = 0;     // the process's, read once for the batch

    void stage(QByteArray temporary, const QByteArray& target)
    {
        const auto [it, fresh] = byTarget.try_emplace(target.toStdString(), files.size());
        if (fresh) {
            files.push_back({std::move(temporary), target, {}});
            return;
        }
        // Saved again: the newer temporary replaces the older one.
        VantroMgr_detail::StagedFile& f = files[it->second];
        ::unlink(f.temporary.constData());
        f.temporary = std::move(temporary);
    }
    void finish(VantroMgr_detail::StagedFile& f, bool inPlace)
    {
        if (!inPlace)
            ::unlink(f.temporary.constData());
        for (auto& d : f.done)
            d(inPlace);
        f.done.clear();
    }
};

namespace VantroMgr_detail {

thread_local VantroSaveBatch::Impl* t_batch = nullptr;

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Creates "<target>.tmp.XXXXXX" as mkstemp does (six letters or digits, made
// exclusively), but with the file's final mode and close-on-exec from the
// start. `name` gets the name made. -1 with errno set on failure.
int MakeTemporary(const QByteArray& finalName, mode_t mode, QByteArray& name)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    name = finalName + ".tmp.XXXXXX";
    char* tail = name.data() + name.size() - 6;
    for (int attempt = 0; attempt < 100; ++attempt) {
        quint64 r = random();
        for (int k = 0; k < 6; ++k, r /= sizeof Letters - 1)
            tail[k] = Letters[r % (sizeof Letters - 1)];
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes a temporary file beside `target`, flushes it to disk, renames it over
// the target and flushes the folder. Inside a batch it only writes and closes
// the temporary file and hands it to the batch. On failure the target is untouched and
// the temporary file removed; `err` holds errno. After a success, temporaries
// that earlier killed saves of the same store left behind are removed.
bool AtomicWrite(const QString& target, const std::function<bool(int fd)>& fill, int& err, QString& step,
                 const mode_t* knownMode)
{
    const QByteArray finalName = QFile::encodeName(target);
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    static_assert(sizeof(".tmp.XXXXXX") - 1 == VantroMgr::TemporaryTail);
    // Keep the mode of the file being replaced (known to the caller that has
    // just read it, in a batch); a new file gets 0666 less umask.
    const mode_t mask = t_batch ? t_batch->umask : CurrentUmask();
    struct stat st;
    mode_t mode;
    bool known = true;
    if (knownMode)
        mode = *knownMode;
    else if (::stat(finalName.constData(), &st) == 0)
        mode = st.st_mode & 07777;
    else {
        mode = 0666 & ~mask;
        known = false;
    }
    QByteArray tmpl;
    const int fd = MakeTemporary(finalName, mode, tmpl);
    if (fd < 0) {
        err = errno;
        step = QStringLiteral("cannot create a temporary file in the folder");
        return false;
    }
    auto abandon = [&](const QString& what) {
        err = errno;
        step = what;
        ::close(fd);
        ::unlink(tmpl.constData());
        return false;
    };
    // The umask took bits the file had, or the mode has bits that creating
    // does not set: set it as it is.
    if (known && ((mode & mask) != 0 || (mode & 07000) != 0) && ::fchmod(fd, mode) != 0)
        return abandon(QStringLiteral("cannot set the file mode"));
    if (!fill(fd))
        return abandon(QStringLiteral("cannot write the file"));
    Step(1);
    if (t_batch) {
        // Start the write-back now, so the batch's sync finds most of it done.
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        if (::close(fd) != 0) {
            err = errno;
            step = QStringLiteral("cannot close the file");
            ::unlink(tmpl.constData());
            return false;
        }
        t_batch->stage(std::move(tmpl), finalName);
        return true;
    }
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("cannot flush the file to disk"));
    Step(2);
    if (::close(fd) != 0) {
        err = errno;
        step = QStringLiteral("cannot close the file");
        ::unlink(tmpl.constData());
        return false;
    }
    if (::rename(tmpl.constData(), finalName.constData()) != 0) {
        err = errno;
        step = QStringLiteral("cannot replace the file");
        ::unlink(tmpl.constData());
        return false;
    }
    Step(3);
    // The rename itself must reach the disk too.
    const QByteArray dir = QFile::encodeName(QFileInfo(target).absolutePath());
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    RemoveStaleTemporaries(finalName, started);
    return true;
}

// The folders of a batch's files, each opened once: the sync, the renames and
// the folder's own flush go through its descriptor, not a path per file.
struct StagedFolder
{
    int fd = -1;
    std::unordered_set<std::string> bases;   // files renamed into it
};

struct StagedFolders
{
    std::unordered_map<std::string, StagedFolder> byPath;
    std::vector<StagedFolder*> ofFile;   // by index in the batch's files
    ~StagedFolders()
    {
        for (auto& [path, f] : byPath)
            if (f.fd >= 0)
                ::close(f.fd);
    }
};

// Opens the folders of the staged files and flushes every staged file to
// disk: one sync of each file system they are on (the write-back was started
// as each was written; a temporary file is on its folder's file system).
// False with errno set.
bool SyncStaged(const std::vector<StagedFile>& files, StagedFolders& folders)
{
    std::unordered_set<dev_t> done;
    folders.ofFile.reserve(files.size());
    for (const StagedFile& f : files) {
        const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(f.target)).absolutePath());
        auto [it, fresh] = folders.byPath.try_emplace(dir.toStdString());
        folders.ofFile.push_back(&it->second);
        if (!fresh)
            continue;
        const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        it->second.fd = fd;
        struct stat st;
        if (::fstat(fd, &st) != 0 || (done.insert(st.st_dev).second && ::syncfs(fd) != 0))
            return false;
    }
    return true;
}

const char* BaseName(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return path.constData() + slash + 1;
}

} // namespace VantroMgr_detail

VantroSaveBatch::VantroSaveBatch()
{
    if (VantroMgr_detail::t_batch)
        return;   // joins the outer batch
    static std::atomic<quint64> serials{0};
    m_impl = new Impl;
    m_impl->owner = this;
    m_impl->serial = ++serials;
    m_impl->umask = VantroMgr_detail::CurrentUmask();
    ::clock_gettime(CLOCK_REALTIME, &m_impl->started);
    VantroMgr_detail::t_batch = m_impl;
}

VantroSaveBatch::~VantroSaveBatch()
{
    if (!m_impl)
        return;
    if (VantroMgr_detail::t_batch == m_impl)
        VantroMgr_detail::t_batch = nullptr;
    for (auto& f : m_impl->files)
        m_impl->finish(f, false);
    delete m_impl;
}

VantroSaveBatch* VantroSaveBatch::Current()
{
    return VantroMgr_detail::t_batch ? VantroMgr_detail::t_batch->owner : nullptr;
}

int VantroSaveBatch::Staged() const
{
    const Impl* impl = m_impl ? m_impl : VantroMgr_detail::t_batch;
    return impl ? int(impl->files.size()) : 0;
}

void VantroSaveBatch::AfterCommit(const QString& target, std::function<void(bool inPlace)> done)
{
    Impl* impl = m_impl ? m_impl : VantroMgr_detail::t_batch;
    if (impl) {
        const auto it = impl->byTarget.find(QFile::encodeName(target).toStdString());
        if (it != impl->byTarget.end()) {
            impl->files[it->second].done.push_back(std::move(done));
            return;
        }
    }
    done(false);
}

bool VantroSaveBatch::Commit()
{
    using namespace VantroMgr_detail;
    if (!m_impl)
        return true;   // the outer batch commits
    if (t_batch == m_impl)
        t_batch = nullptr;
    std::vector<StagedFile> files = std::move(m_impl->files);
    m_impl->files.clear();
    m_impl->byTarget.clear();
    if (files.empty())
        return true;
    const QString module = QELPEVENT_MODULE;
    auto fail = [&](int err, const QString& step, const QByteArray& target) {
        return SaveFailed(module, QFile::decodeName(target), step, err);
    };
    StagedFolders folders;
    if (!SyncStaged(files, folders)) {
        const int err = errno;
        for (auto& f : files)
            m_impl->finish(f, false);
        return fail(err, QStringLiteral("cannot flush the file to disk"), files.front().target);
    }
    Step(2);
    // Every file is on disk: from here a kill leaves each one old or new.
    std::vector<bool> renamed(files.size());
    int firstErr = 0;
    const QByteArray* firstFailed = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        StagedFolder& folder = *folders.ofFile[i];
        const char* base = BaseName(files[i].target);
        renamed[i] = ::renameat(folder.fd, BaseName(files[i].temporary), folder.fd, base) == 0;
        if (!renamed[i]) {
            if (!firstFailed) {
                firstErr = errno;
                firstFailed = &files[i].target;
            }
            continue;
        }
        Step(3);
        folder.bases.insert(base);
    }
    // The renames must reach the disk too: each folder once.
    for (auto& [dir, folder] : folders.byPath) {
        if (folder.bases.empty())
            continue;
        ::fsync(folder.fd);
        RemoveStaleTemporaries(QByteArray::fromStdString(dir), std::move(folder.bases), m_impl->started);
    }
    for (size_t i = 0; i < files.size(); ++i)
        m_impl->finish(files[i], renamed[i]);
    if (firstFailed)
        return fail(firstErr, QStringLiteral("cannot replace the file"), *firstFailed);
    return true;
}

namespace VantroMgr_detail {

// ---------------------------------------------------------------------------
// Trigger registry, shared by every manager.
struct Subscription
{
    VantroMgr* mgr;
    QObject* window;
    Qelpos position;
    int kind;
};

struct Triggers
{
    std::recursive_mutex mutex;
    std::vector<Subscription> subs;
    std::unordered_map<QObject*, QMetaObject::Connection> watched;
    VantroTriggerPost hook;
};

Triggers& Trig()
{
    static Triggers* t = new Triggers;   // never destroyed: windows may outlive statics
    return *t;
}

// Caller holds the mutex. Stops watching a window that has no subscription left.
void Unwatch(Triggers& t, QObject* window)
{
    for (const Subscription& s : t.subs)
        if (s.window == window)
            return;
    auto it = t.watched.find(window);
    if (it != t.watched.end()) {
        QObject::disconnect(it->second);
        t.watched.erase(it);
    }
}

void DropWindow(QObject* window)
{
    Triggers& t = Trig();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    std::erase_if(t.subs, [&](const Subscription& s) { return s.window == window; });
    t.watched.erase(window);
}

void Post(Triggers& t, QObject* window, quint32 message, Qelpos position, VantroMgr* mgr)
{
    if (t.hook)
        t.hook(window, message, position, mgr);
    else
        QCoreApplication::postEvent(window, new DovraTriggerEvent(message, position, mgr));
}

} // namespace VantroMgr_detail

QEvent::Type DovraTriggerEvent::Type()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

VantroTriggerPost VantroMgr_SetTriggerPost(VantroTriggerPost hook)
{
    auto& t = VantroMgr_detail::Trig();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    VantroTriggerPost previous = std::move(t.hook);
    t.hook = std::move(hook);
    return previous;
}

// ---------------------------------------------------------------------------
VantroMgr* VantroMgr::Factory(const QString& path, int mode, int kind, int)
{
    if (path.isEmpty()) {
        VantroMgr_detail::FactoryError(path, QStringLiteral("no file name given")).SetLast();
        return nullptr;
    }
    const QFileInfo info(path);
    switch (mode) {
    case ModeOpen:
    case ModeOpenConfig: {
        QString why;
        DovraField root;
        bool dataStore = false, opened = false;
        mode_t fileMode = 0;
        if (Dovra_detail::LoadHook)
            Dovra_detail::LoadHook(path);
        if (!VantroMgr_detail::LoadFile(path, root, why, &dataStore, &opened, &fileMode)) {
            Qelpevent ev = VantroMgr_detail::FactoryError(path, why);
            if (opened)
                ev.Advice(QStringLiteral("The file was left as it is"));
            ev.SetLast();
            return nullptr;
        }
        if (mode == ModeOpenConfig) {
            const QString fault = Dovra_detail::Check(root.node());
            if (!fault.isEmpty()) {
                VantroMgr_detail::FactoryError(path, QStringLiteral("invalid configuration store: %1").arg(fault)).SetLast();
                return nullptr;
            }
        }
        auto* mgr = new VantroMgr;
        mgr->m_root = root;
        mgr->m_filename = path;
        mgr->m_dataStore = dataStore;
        if (VantroMgr_detail::t_batch) {
            mgr->m_loadedMode = fileMode;
            mgr->m_loadedInBatch = VantroMgr_detail::t_batch->serial;
        }
        Dovra_detail::SetMgr(root.node(), mgr);
        return mgr;
    }
    case ModeCreate:
    case ModeCreateKind: {
        const QFileInfo dir(info.absolutePath());
        if (!dir.isDir()) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QELPEVENT_MODULE)
                .Message(QStringLiteral("Cannot create store file \"%1\": the folder \"%2\" does not exist")
                             .arg(path, info.absolutePath()))
                .SetFParam(QStringLiteral("lpszFilename"), path)
                .SetLast();
            return nullptr;
        }
        if (info.isDir()) {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QELPEVENT_MODULE)
                .Message(QStringLiteral("Cannot create store file \"%1\": a folder of that name exists").arg(path))
                .SetFParam(QStringLiteral("lpszFilename"), path)
                .SetLast();
            return nullptr;
        }
        auto* mgr = new VantroMgr;
        mgr->m_root = DovraField(info.completeBaseName());
        mgr->m_filename = path;
        mgr->m_dataStore = (mode == ModeCreateKind && kind == KindDataStore);
        mgr->m_modified = true;
        Dovra_detail::SetMgr(mgr->m_root.node(), mgr);
        return mgr;
    }
    default:
        VantroMgr_detail::FactoryError(path, QStringLiteral("unknown open mode %1").arg(mode)).SetLast();
        return nullptr;
    }
}

VantroMgr::~VantroMgr()
{
    {
        auto& t = VantroMgr_detail::Trig();
        std::lock_guard<std::recursive_mutex> lock(t.mutex);
        std::vector<QObject*> windows;
        for (const auto& s : t.subs)
            if (s.mgr == this)
                windows.push_back(s.window);
        std::erase_if(t.subs, [&](const VantroMgr_detail::Subscription& s) { return s.mgr == this; });
        for (QObject* w : windows)
            VantroMgr_detail::Unwatch(t, w);
    }
    Dovra_detail::SetMgr(m_root.node(), nullptr);
}

DovraField VantroMgr::GetRoot() const { return m_root; }
QString VantroMgr::GetRootname() const { return m_root.GetName(); }
QString VantroMgr::GetFilename() const { return m_filename; }

bool VantroMgr::Save(std::nullptr_t, bool compact) { return Save(QString(), compact); }

void VantroMgr::AdoptWriteLock(std::unique_ptr<VantroWriteLock> lock)
{
    m_lock = std::move(lock);
    if (m_lock)
        m_readOnly.clear();
}

bool VantroMgr::Save(const QString& path, bool compact)
{
    const QString target = path.isEmpty() ? m_filename : path;
    // Another file under a writer lock: its own lock first, so no other
    // process writes it meanwhile.
    std::unique_ptr<VantroWriteLock> targetLock;
    const bool sameFile = path.isEmpty() || QFileInfo(path).absoluteFilePath() == QFileInfo(m_filename).absoluteFilePath();
    if (sameFile && !m_readOnly.isEmpty())
        return VantroMgr_detail::SaveFailed(QELPEVENT_MODULE, target, m_readOnly, 0);
    if (!sameFile && (m_lock || !m_readOnly.isEmpty())) {
        QString why;
        targetLock = VantroWriteLock::Take(target, m_lock ? m_lock->Coverage() : VantroWriteLock::Covers::File, why);
        if (!targetLock)
            return VantroMgr_detail::SaveFailed(QELPEVENT_MODULE, target, why, 0);
    }
    // The image streams into the file; its header, known at the end, goes first.
    // A tree the load would refuse is refused here, with the load's words,
    // before a byte of it is written.
    QString refusal;
    auto fill = [this, &refusal](int fd) {
        // Written in pieces of up to a megabyte, the header's room first: a
        // file that fits one piece takes one write, its header filled in.
        struct ToFile : Dovra_detail::ImageSink
        {
            const qsizetype Piece = 1 << 20;
            int fd;
            bool ok = true;
            bool flushed = false;
            QByteArray pending;
            void reserve(quint64 size) override
            {
                pending.reserve(qsizetype(std::min<quint64>(size + 32, Piece)));
                pending.append(32, '\0');
            }
            bool flush()
            {
                ok = ok && VantroMgr_detail::WriteAll(fd, pending.constData(), pending.size());
                flushed = flushed || !pending.isEmpty();
                pending.clear();
                return ok;
            }
            bool put(const char* p, size_t n) override
            {
                if (!ok)
                    return false;
                if (pending.size() + qsizetype(n) > Piece && !flush())
                    return false;
                if (qsizetype(n) >= Piece)
                    return ok = VantroMgr_detail::WriteAll(fd, p, qsizetype(n));
                pending.append(p, qsizetype(n));
                return true;
            }
        } sink;
        sink.fd = fd;
        char header[32] = {};
        if (!Dovra_detail::WriteImage(m_root.node(), m_dataStore, sink, header, &refusal) || !sink.ok)
            return false;
        if (!sink.flushed && sink.pending.size() >= qsizetype(sizeof header)) {
            std::memcpy(sink.pending.data(), header, sizeof header);
            return sink.flush();
        }
        if (!sink.flush())
            return false;
        return ::pwrite(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    };
    int err = 0;
    QString step;
    // A file read in the batch it is saved in: its mode as it was read.
    const bool modeKnown = sameFile && m_loadedInBatch != 0 && VantroMgr_detail::t_batch
                        && VantroMgr_detail::t_batch->serial == m_loadedInBatch;
    if (!VantroMgr_detail::AtomicWrite(target, fill, err, step, modeKnown ? &m_loadedMode : nullptr))
        return VantroMgr_detail::SaveFailed(QELPEVENT_MODULE, target, refusal.isEmpty() ? step : refusal,
                                            refusal.isEmpty() ? err : 0);
    m_filename = target;
    if (targetLock)
        AdoptWriteLock(std::move(targetLock));
    if (!VantroSaveBatch::Current())
        m_modified = false;   // a staged file is not on disk yet
    if (compact) {
        // Give back spare list capacity, drop name indexes (rebuilt on demand)
        // and give every block its own buffer, so that the image it was loaded
        // from can be freed.
        std::vector<Dovra_detail::Node*> stack{m_root.node()};
        while (!stack.empty()) {
            Dovra_detail::Node* n = stack.back();
            stack.pop_back();
            n->v.unshareBytes();
            if (!n->lists)
                continue;
            n->lists->kids.shrink_to_fit();
            n->lists->attrs.shrink_to_fit();
            Dovra_detail::DropIndex(n, false);
            Dovra_detail::DropIndex(n, true);
            for (auto* k : n->lists->kids)
                stack.push_back(k);
            for (auto* a : n->lists->attrs)
                stack.push_back(a);
        }
    }
    return true;
}

void VantroMgr::NoteFileMode(mode_t mode)
{
    if (!VantroMgr_detail::t_batch)
        return;
    m_loadedMode = mode;
    m_loadedInBatch = VantroMgr_detail::t_batch->serial;
}

QString VantroMgr::SaveRefusal() const { return Dovra_detail::ImageRefusal(m_root.node()); }

quint64 VantroMgr::Sizeof() const
{
    const QFileInfo info(m_filename);
    return info.exists() ? quint64(info.size()) : 0;
}

bool VantroMgr::IsValid() const
{
    if (Dovra_detail::RootOf(m_root.node()) != m_root.node() || Dovra_detail::MgrOf(m_root.node()) != this) {
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(QStringLiteral("Store \"%1\": the root is not linked to its store").arg(m_filename))
            .SetLast();
    }
    return m_root.AssertValid();
}

// ---------------------------------------------------------------------------
DovraField VantroMgr::Qelpos2Object(Qelpos position, int raise) const
{
    DovraField f = Qelpos_Resolve(position);
    if (!f.IsVoid() && Dovra_detail::RootOf(f.node()) == m_root.node())
        return f;
    if (raise) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(QStringLiteral("Position %1 is not an item of store \"%2\"").arg(position).arg(GetRootname()))
            .Throw();
    }
    return DovraField();
}

bool VantroMgr::IsField(Qelpos position) const { return !Qelpos2Object(position).IsVoid(); }

// ---------------------------------------------------------------------------
bool VantroMgr::CreateTrigger(int kind, QObject* window, Qelpos position)
{
    if (!window || position == 0 || position == QelposAll)
        return false;
    auto& t = VantroMgr_detail::Trig();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    for (const auto& s : t.subs)
        if (s.mgr == this && s.window == window && s.position == position)
            return true;
    t.subs.push_back({this, window, position, kind});
    if (!t.watched.count(window)) {
        // Unsubscribe a window when it is destroyed, so nothing is posted to it after.
        t.watched.emplace(window, QObject::connect(window, &QObject::destroyed, [window] {
                              VantroMgr_detail::DropWindow(window);
                          }));
    }
    return true;
}

int VantroMgr::DropTriggers(Qelpos position, QObject* window, int)
{
    auto& t = VantroMgr_detail::Trig();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    const size_t before = t.subs.size();
    std::erase_if(t.subs, [&](const VantroMgr_detail::Subscription& s) {
        return s.mgr == this && s.window == window && (position == QelposAll || s.position == position);
    });
    const int dropped = int(before - t.subs.size());
    if (dropped)
        VantroMgr_detail::Unwatch(t, window);
    return dropped;
}

void VantroMgr::raise(quint32 message, const DovraField& item)
{
    if (item.IsVoid())
        return;
    const Qelpos itemPos = item.GetQelpos();
    // Positions of the item and its ancestors: a subscription on any of them hears it.
    std::vector<Qelpos> chain;
    for (Dovra_detail::Node* n = item.node(); n; n = n->parent)
        if (const Qelpos p = Dovra_detail::PositionIfAny(n))
            chain.push_back(p);
    auto& t = VantroMgr_detail::Trig();
    std::lock_guard<std::recursive_mutex> lock(t.mutex);
    const std::vector<VantroMgr_detail::Subscription> subs = t.subs;   // the hook may not change it, but be safe
    std::vector<QObject*> told;
    for (const auto& s : subs) {
        if (s.mgr != this || std::find(chain.begin(), chain.end(), s.position) == chain.end())
            continue;
        if (std::find(told.begin(), told.end(), s.window) != told.end())
            continue;   // one message per window, however many of its subscriptions match
        told.push_back(s.window);
        VantroMgr_detail::Post(t, s.window, message, itemPos, this);
    }
}

void VantroMgr::TriggerUPDATE(const DovraField& item) { raise(WM_APP_TRIGUPDATE, item); }
void VantroMgr::TriggerINSERT(const DovraField& item) { raise(WM_APP_TRIGINSERT, item); }
void VantroMgr::TriggerDELETE(const DovraField& item) { raise(WM_APP_TRIGDELETE, item); }
void VantroMgr::TriggerUPDATE(Qelpos position) { raise(WM_APP_TRIGUPDATE, Qelpos_Resolve(position)); }
void VantroMgr::TriggerINSERT(Qelpos position) { raise(WM_APP_TRIGINSERT, Qelpos_Resolve(position)); }
void VantroMgr::TriggerDELETE(Qelpos position) { raise(WM_APP_TRIGDELETE, Qelpos_Resolve(position)); }

// ---------------------------------------------------------------------------
void VantroMgr::RegisterPaging(void* context, PageInProc pageIn, PageOutProc pageOut, PageFileProc pageFile)
{
    m_pageContext = context;
    m_pageIn = pageIn;
    m_pageOut = pageOut;
    m_pageFile = pageFile;
}

QString VantroMgr::PageFile(const DovraField& item) const
{
    if (!m_pageFile || item.IsVoid())
        return QString();
    return m_pageFile(m_pageContext, item.GetQelpos());
}

bool VantroMgr::PageIn(const DovraField& item)
{
    if (!m_pageIn || item.IsVoid())
        return true;
    return m_pageIn(m_pageContext, item.GetQelpos());
}

bool VantroMgr::PageOut(const DovraField& item, bool unload)
{
    if (!m_pageOut || item.IsVoid())
        return true;
    return m_pageOut(m_pageContext, item.GetQelpos(), unload);
}

VantroMgr::PagingScope::PagingScope(VantroMgr& mgr, void* context, PageInProc pageIn, PageOutProc pageOut)
    : m_mgr(mgr), m_context(mgr.m_pageContext), m_in(mgr.m_pageIn), m_out(mgr.m_pageOut), m_file(mgr.m_pageFile)
{
    mgr.RegisterPaging(context, pageIn, pageOut);
}

VantroMgr::PagingScope::~PagingScope() { m_mgr.RegisterPaging(m_context, m_in, m_out, m_file); }

unsigned VantroMgr::PageFlags(const DovraField& item, unsigned set, unsigned clear)
{
    Dovra_detail::Node* n = item.node();
    if (!n)
        return 0;
    const quint8 before = n->lists ? n->lists->pageFlags : 0;
    const quint8 flags = quint8((before | set) & ~clear);
    if (flags != before)
        n->L().pageFlags = flags;
    return flags;
}

unsigned VantroMgr::PageFlags(Qelpos position, unsigned set, unsigned clear)
{
    return PageFlags(Qelpos2Object(position), set, clear);
}

// ---------------------------------------------------------------------------
bool VantroMgr_TriggerConcerns(const DovraField& changed, const DovraField& item)
{
    if (item.IsVoid())
        return false;
    if (changed.IsVoid())
        return true;
    for (DovraField n = changed; !n.IsVoid(); n = n.GetParent())
        if (n == item)
            return true;
    for (DovraField n = item.GetParent(); !n.IsVoid(); n = n.GetParent())
        if (n == changed)
            return true;
    return false;
}

bool VantroMgr_IsValid(const VantroMgr* mgr) { return mgr && mgr->IsValid(); }

bool VantroMgr_IsValid(const QString& path)
{
    QString why;
    DovraField root;
    return VantroMgr_detail::LoadFile(path, root, why);
}

bool VantroMgr_Swap(VantroMgr* mgr, const DovraField& a, const DovraField& b)
{
    if (!mgr)
        return false;
    Dovra_detail::Node* root = mgr->GetRoot().node();
    if (Dovra_detail::RootOf(a.node()) != root || Dovra_detail::RootOf(b.node()) != root)
        return false;
    return Dovra_Swap(a, b);
}
