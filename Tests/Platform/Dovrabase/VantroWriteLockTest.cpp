// One writer per file: the lock, who holds it, what it covers, and the saves
// that depend on it (refusals, save-as, the clean-up of dead writers' files).
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantroWriteLock.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>

// Named, not anonymous: the unity build puts the tests of a library in one unit.
namespace VantroWriteLockTest {

QString LastMessage()
{
    const Qelpevent* ev = GetQelpevent();
    return ev ? ev->GetMessage() : QString();
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file as a killed save leaves it, last written an hour ago.
void WriteStale(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("partial");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

QString HostName()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QString::fromLatin1(host);
}

class WriteLock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ClearQelpevent();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    std::unique_ptr<VantroWriteLock> Take(const QString& file, VantroWriteLock::Covers covers = VantroWriteLock::Covers::File)
    {
        why.clear();
        return VantroWriteLock::Take(file, covers, why);
    }

    QTemporaryDir dir;
    QString why;
};

TEST_F(WriteLock, SecondOpenerIsRefusedAndToldWhoHoldsIt)
{
    const QString file = Path("Desk.Vdeskws");
    std::unique_ptr<VantroWriteLock> first = Take(file);
    ASSERT_TRUE(first) << why.toStdString();
    EXPECT_EQ(FileBytes(file + ".lock"), QStringLiteral("pid %1\nhost %2\ncovers file\n").arg(::getpid()).arg(HostName()).toLatin1());
    // Another opener in this process is refused too, told the file is open
    // here: this program's own process id means nothing to its user.
    EXPECT_FALSE(Take(file));
    EXPECT_EQ(why, QStringLiteral("it is open in this program"));
    EXPECT_EQ(VantroWriteLock_Advice(file), QStringLiteral("Close it in this program first, then try again"));
    // ... also when it asks for the file's folder.
    EXPECT_FALSE(Take(file, VantroWriteLock::Covers::Folder));
    EXPECT_EQ(why, QStringLiteral("it is open in this program"));
    // Letting go removes the lock file; the next opener takes the file.
    first.reset();
    EXPECT_FALSE(QFile::exists(file + ".lock"));
    EXPECT_TRUE(Take(file)) << why.toStdString();
}

TEST_F(WriteLock, LockFileOfAKilledHolderIsTakenOver)
{
    const QString file = Path("Desk.Vdeskws");
    QFile stale(file + ".lock");
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("pid 999999\nhost elsewhere\n");
    stale.close();
    std::unique_ptr<VantroWriteLock> lock = Take(file);
    ASSERT_TRUE(lock) << why.toStdString();
    EXPECT_TRUE(FileBytes(file + ".lock").startsWith(QStringLiteral("pid %1\n").arg(::getpid()).toLatin1()));
}

TEST_F(WriteLock, HolderTextFromAnUnreadableLockFileStaysPlain)
{
    const QString file = Path("Desk.Vdeskws");
    QProcess child;
    ASSERT_TRUE(VantroTest::StartChildTest(child, "WriteLockChild.DISABLED_Hold", {{"VANTRO_LOCK_FILE", file}}));
    QByteArray out;
    ASSERT_TRUE(VantroTest::ReadUntil(child, out, "holding\n")) << out.toStdString();
    // Anyone may write the lock file: only a number and a printable host are shown.
    const struct {
        const char* name;
        QByteArray text;
        QString shown;
    } cases[] = {
        {"Empty", "", "another process"},
        {"NoNumber", "pid x\nhost h\n", "another process"},
        {"ControlInHost", "pid 12\nhost a\x1b[2Jb\n", "process 12"},
        {"NoHost", "pid 12\n", "process 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file + ".lock");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        EXPECT_FALSE(Take(file));
        EXPECT_EQ(why, "it is open for writing in " + c.shown);
        EXPECT_EQ(VantroWriteLock_Advice(file),
                  QStringLiteral("A store is written by one program at a time; close it there and attach it again"));
    }
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
}

TEST_F(WriteLock, FolderLockCoversEveryFileBelowItsFolderOnly)
{
    ASSERT_TRUE(QDir().mkpath(Path("Store/Land.Vdeskcountry")));
    ASSERT_TRUE(QDir().mkpath(Path("Store2")));
    std::unique_ptr<VantroWriteLock> store = Take(Path("Store/Vdeskzqs.Vdeskroot"), VantroWriteLock::Covers::Folder);
    std::unique_ptr<VantroWriteLock> desk = Take(Path("Desk.Vdeskws"));
    ASSERT_TRUE(store && desk);
    const struct {
        const char* path;
        bool covered;
    } cases[] = {
        {"Store/Vdeskzqs.Vdeskroot", true},
        {"Store/Land.Vdeskcountry/ABC.VdeskOHLCvs", true},
        {"Store/../Store/x", true},
        {"Store2/x", false},
        {"Desk.Vdeskws", true},
        {"Desk.Vdeskws.other", false},
        {"Other.Vdeskws", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VantroWriteLock_Covers(Path(c.path)), c.covered) << c.path;
    store.reset();
    EXPECT_FALSE(VantroWriteLock_Covers(Path("Store/Vdeskzqs.Vdeskroot")));
}

TEST_F(WriteLock, ReadOnlyManagerRefusesItsFileAndSavesAsAnother)
{
    const QString file = Path("Desk.Vdeskws");
    std::unique_ptr<VantroMgr> holder(VantroMgr::Factory(file, VantroMgr::ModeCreate));
    holder->AdoptWriteLock(Take(file));
    ASSERT_TRUE(holder->HoldsWriteLock());
    ASSERT_TRUE(holder->Save());
    const QByteArray before = FileBytes(file);

    std::unique_ptr<VantroMgr> second(VantroMgr::Factory(file, VantroMgr::ModeOpen));
    ASSERT_FALSE(Take(file));
    second->SetReadOnly(why);
    second->GetRoot().DeclareItem("Mine", 1);
    EXPECT_FALSE(second->Save());
    EXPECT_EQ(LastMessage(), QStringLiteral("Cannot save store file \"%1\": %2").arg(file, why));
    EXPECT_EQ(FileBytes(file), before);
    // Save As to a free file takes its lock and ends the refusal there.
    const QString copy = Path("Copy.Vdeskws");
    ASSERT_TRUE(second->Save(copy)) << LastMessage().toStdString();
    EXPECT_TRUE(second->HoldsWriteLock());
    EXPECT_TRUE(second->ReadOnlyReason().isEmpty());
    EXPECT_TRUE(VantroWriteLock_Covers(copy));
    // ... and the holder cannot save as that file now.
    EXPECT_FALSE(holder->Save(copy));
    EXPECT_EQ(LastMessage(), QStringLiteral("Cannot save store file \"%1\": it is open in this program").arg(copy));
    EXPECT_EQ(holder->GetFilename(), file);
    // A save-as moves the lock with the file.
    const QString moved = Path("Moved.Vdeskws");
    ASSERT_TRUE(holder->Save(moved));
    EXPECT_FALSE(QFile::exists(file + ".lock"));
    EXPECT_TRUE(QFile::exists(moved + ".lock"));
    EXPECT_TRUE(Take(file)) << why.toStdString();
}

// Temporaries that killed saves left are removed only where this process
// holds the lock: no other writer of the file can then be alive.
TEST_F(WriteLock, SaveRemovesLeftoverTemporariesOnlyUnderItsLock)
{
    const QString file = Path("store.Vdeskpds");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreate));
    ASSERT_TRUE(mgr->Save());
    const QString other = Path("store.Vdeskpds.tmp.a1B2c3");
    WriteStale(other);
    ASSERT_TRUE(mgr->Save());
    EXPECT_TRUE(QFile::exists(other)) << "unlocked: its writer may be alive";
    mgr->AdoptWriteLock(Take(file));
    ASSERT_TRUE(mgr->Save());
    EXPECT_FALSE(QFile::exists(other));
}

// The other half of TwoProcessesHoldingOneFile: holds the lock of the file
// named in VANTRO_LOCK_FILE (of its folder when VANTRO_LOCK_COVERS is
// "folder") until it is killed.
TEST(WriteLockChild, DISABLED_Hold)
{
    QString why;
    const VantroWriteLock::Covers covers = qEnvironmentVariable("VANTRO_LOCK_COVERS") == QLatin1String("folder")
        ? VantroWriteLock::Covers::Folder
        : VantroWriteLock::Covers::File;
    std::unique_ptr<VantroWriteLock> lock = VantroWriteLock::Take(qEnvironmentVariable("VANTRO_LOCK_FILE"), covers, why);
    ASSERT_TRUE(lock) << why.toStdString();
    std::printf("holding\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

TEST_F(WriteLock, TwoProcessesHoldingOneFile)
{
    const QString file = Path("Desk.Vdeskws");
    QProcess child;
    ASSERT_TRUE(VantroTest::StartChildTest(child, "WriteLockChild.DISABLED_Hold", {{"VANTRO_LOCK_FILE", file}}));
    QByteArray out;
    ASSERT_TRUE(VantroTest::ReadUntil(child, out, "holding\n")) << out.toStdString();
    EXPECT_FALSE(Take(file));
    EXPECT_EQ(why, QStringLiteral("it is open for writing in process %1 on host %2").arg(child.processId()).arg(HostName()));
    // Killed, it leaves its lock file behind, unlocked: the next opener takes it.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_TRUE(QFile::exists(file + ".lock"));
    EXPECT_TRUE(Take(file)) << why.toStdString();
}

// A store's folder lock, held by this process or another, refuses every file
// and folder below the store's folder, and only those; a killed holder's
// leftover lock file refuses nothing. The refusal names the store.
enum class StoreHolder {
    ThisProcess,
    OtherProcess,
    OtherProcessFileOnly,   // another process locks the root file alone
    Leftover                // a killed holder's lock file, unlocked
};

TEST_F(WriteLock, AStoresFolderLockRefusesTheFilesBelowIt)
{
    const QString root = Path("Store/Vdeskzqs.Vdeskroot");
    ASSERT_TRUE(QDir().mkpath(Path("Store/Land.Vdeskcountry/XYZ.Vdeskmarket")));
    ASSERT_TRUE(QDir().mkpath(Path("Store2")));
    // What the store's module declares; another process's lock is found by it alone.
    VantroWriteLock_DeclareFolderRoot(QStringLiteral("Vdeskzqs.Vdeskroot"));
    const struct {
        const char* name;
        StoreHolder holder;
        const char* path;
        VantroWriteLock::Covers covers;
        const char* refusal;   // %1: the store's root file, %2: the other process; null: taken
    } cases[] = {
        {"ThisProcessPageBelow", StoreHolder::ThisProcess, "Store/ABC.VdeskOHLCvs", VantroWriteLock::Covers::File,
         "it belongs to the store \"%1\", which is open in this program"},
        {"ThisProcessPageDeeper", StoreHolder::ThisProcess, "Store/Land.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs",
         VantroWriteLock::Covers::File, "it belongs to the store \"%1\", which is open in this program"},
        {"ThisProcessStoreInside", StoreHolder::ThisProcess, "Store/Land.Vdeskcountry/Vdeskzqs.Vdeskroot",
         VantroWriteLock::Covers::Folder, "it belongs to the store \"%1\", which is open in this program"},
        {"ThisProcessTheStoreAgain", StoreHolder::ThisProcess, "Store/Vdeskzqs.Vdeskroot", VantroWriteLock::Covers::Folder,
         "it is open in this program"},
        {"ThisProcessSiblingFolder", StoreHolder::ThisProcess, "Store2/ABC.VdeskOHLCvs", VantroWriteLock::Covers::File, nullptr},
        {"OtherProcessPageBelow", StoreHolder::OtherProcess, "Store/ABC.VdeskOHLCvs", VantroWriteLock::Covers::File,
         "it belongs to the store \"%1\", which is open for writing in %2"},
        {"OtherProcessPageDeeper", StoreHolder::OtherProcess, "Store/Land.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs",
         VantroWriteLock::Covers::File, "it belongs to the store \"%1\", which is open for writing in %2"},
        {"OtherProcessStoreInside", StoreHolder::OtherProcess, "Store/Land.Vdeskcountry/Vdeskzqs.Vdeskroot",
         VantroWriteLock::Covers::Folder, "it belongs to the store \"%1\", which is open for writing in %2"},
        {"OtherProcessTheStoreAgain", StoreHolder::OtherProcess, "Store/Vdeskzqs.Vdeskroot", VantroWriteLock::Covers::Folder,
         "it is open for writing in %2"},
        {"OtherProcessSiblingFolder", StoreHolder::OtherProcess, "Store2/ABC.VdeskOHLCvs", VantroWriteLock::Covers::File, nullptr},
        {"OtherProcessFileOnlyPageBelow", StoreHolder::OtherProcessFileOnly, "Store/ABC.VdeskOHLCvs",
         VantroWriteLock::Covers::File, nullptr},
        {"LeftoverPageBelow", StoreHolder::Leftover, "Store/ABC.VdeskOHLCvs", VantroWriteLock::Covers::File, nullptr},
        {"LeftoverPageDeeper", StoreHolder::Leftover, "Store/Land.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs",
         VantroWriteLock::Covers::File, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VantroWriteLock> store;
        QProcess child;
        QString other;
        const QByteArray leftover = QStringLiteral("pid 999999\nhost %1\ncovers folder\n").arg(HostName()).toLatin1();
        switch (c.holder) {
        case StoreHolder::ThisProcess:
            store = Take(root, VantroWriteLock::Covers::Folder);
            ASSERT_TRUE(store) << why.toStdString();
            break;
        case StoreHolder::OtherProcess:
        case StoreHolder::OtherProcessFileOnly: {
            const bool folder = c.holder == StoreHolder::OtherProcess;
            ASSERT_TRUE(VantroTest::StartChildTest(child, "WriteLockChild.DISABLED_Hold",
                                                   {{"VANTRO_LOCK_FILE", root},
                                                    {"VANTRO_LOCK_COVERS", folder ? "folder" : "file"}}));
            QByteArray out;
            ASSERT_TRUE(VantroTest::ReadUntil(child, out, "holding\n")) << out.toStdString();
            other = QStringLiteral("process %1 on host %2").arg(child.processId()).arg(HostName());
            break;
        }
        case StoreHolder::Leftover: {
            QFile f(root + ".lock");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(leftover);
            f.close();
            break;
        }
        }
        const QString path = Path(QString::fromLatin1(c.path));
        std::unique_ptr<VantroWriteLock> lock = Take(path, c.covers);
        if (c.refusal) {
            EXPECT_FALSE(lock);
            const QString expected = QString::fromLatin1(c.refusal).replace("%1", root).replace("%2", other);
            EXPECT_EQ(why, expected);
            if (path != root)
                EXPECT_FALSE(QFile::exists(path + ".lock")) << "a refused opener makes no lock file";
        } else {
            EXPECT_TRUE(lock) << why.toStdString();
        }
        lock.reset();
        if (c.holder == StoreHolder::Leftover) {
            EXPECT_EQ(FileBytes(root + ".lock"), leftover) << "the leftover is only read";
            QFile::remove(root + ".lock");
        }
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            ASSERT_TRUE(child.waitForFinished(10000));
            QFile::remove(root + ".lock");
        }
    }
}

// The other half of AChildLeftRunningKeepsNoLock: takes the lock of the file in
// VANTRO_LOCK_FILE, forks a child that outlives it (it prints its pid and
// waits, ended by an alarm at the latest), and waits to be killed.
TEST(WriteLockChild, DISABLED_HoldAndFork)
{
    QString why;
    std::unique_ptr<VantroWriteLock> lock =
        VantroWriteLock::Take(qEnvironmentVariable("VANTRO_LOCK_FILE"), VantroWriteLock::Covers::File, why);
    ASSERT_TRUE(lock) << why.toStdString();
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        // Past the fork's own handlers: whatever the child keeps, it keeps now.
        ::alarm(60);
        std::printf("orphan ready\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    std::printf("forked %d\nholding\n", int(child));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

TEST_F(WriteLock, AChildLeftRunningKeepsNoLock)
{
    const QString file = Path("Desk.Vdeskws");
    QProcess holder;
    ASSERT_TRUE(VantroTest::StartChildTest(holder, "WriteLockChild.DISABLED_HoldAndFork", {{"VANTRO_LOCK_FILE", file}}));
    QByteArray out;
    ASSERT_TRUE(VantroTest::ReadUntil(holder, out, "holding\n")) << out.toStdString();
    ASSERT_TRUE(out.contains("orphan ready\n") || VantroTest::ReadUntil(holder, out, "orphan ready\n")) << out.toStdString();
    const qint64 orphan = out.mid(out.indexOf("forked ") + 7).split('\n').value(0).toLongLong();
    ASSERT_GT(orphan, 0) << out.toStdString();
    EXPECT_FALSE(Take(file));
    EXPECT_EQ(why, QStringLiteral("it is open for writing in process %1 on host %2").arg(holder.processId()).arg(HostName()));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_EQ(::kill(pid_t(orphan), 0), 0) << "the forked child still runs";
    // The holder is gone; its child, still running, holds nothing.
    std::unique_ptr<VantroWriteLock> lock = Take(file);
    EXPECT_TRUE(lock) << why.toStdString();
    ::kill(pid_t(orphan), SIGKILL);
}

// The other half of ARefusalNamesTheLiveHolderNotTheEndedOneItRecorded: holds
// the lock file under the name of a process that has ended, as a lock inherited
// from an ended parent would look, and waits to be killed.
TEST(WriteLockChild, DISABLED_HoldUnderAnEndedName)
{
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const QByteArray lockFile = QFile::encodeName(qEnvironmentVariable("VANTRO_LOCK_FILE") + ".lock");
    const int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QByteArray text = "pid " + QByteArray::number(ended) + "\nhost " + HostName().toLatin1() + "\n";
    ASSERT_EQ(::pwrite(fd, text.constData(), size_t(text.size()), 0), ssize_t(text.size()));
    std::printf("ended %d\nholding\n", int(ended));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

TEST_F(WriteLock, ARefusalNamesTheLiveHolderNotTheEndedOneItRecorded)
{
    const QString file = Path("Desk.Vdeskws");
    QProcess holder;
    ASSERT_TRUE(VantroTest::StartChildTest(holder, "WriteLockChild.DISABLED_HoldUnderAnEndedName", {{"VANTRO_LOCK_FILE", file}}));
    QByteArray out;
    ASSERT_TRUE(VantroTest::ReadUntil(holder, out, "holding\n")) << out.toStdString();
    const qint64 ended = out.mid(out.indexOf("ended ") + 6).split('\n').value(0).toLongLong();
    ASSERT_GT(ended, 0) << out.toStdString();
    EXPECT_FALSE(Take(file));
    EXPECT_EQ(why, QStringLiteral("it is open for writing in process %1 on host %2 (process %3, which took the lock, has ended)")
                       .arg(holder.processId()).arg(HostName()).arg(ended));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(Take(file)) << why.toStdString();
}

} // namespace VantroWriteLockTest
