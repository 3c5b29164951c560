// Checked file access on real special files: no reader waits on a FIFO or reads
// a device, and writes confined to a folder never follow a link out of it. A
// load that could wait runs in a child process with an alarm, so a reader that
// waits again fails the test instead of hanging it.
#include "Qelpevent.h"
#include "VantroFiles.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace VantroFilesTest {

// Runs `fn` in a forked child that an alarm ends after 10 s: its exit code, or
// 100 + the signal that ended it (SIGALRM: it waited).
int InChild(const std::function<int()>& fn)
{
    // Output still buffered would be copied into the child and could then appear twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    // The child must never return into the test runner, or it would go on running tests beside its
    // parent. _exit ends it at once, without the exit handlers copied from the parent.
    if (pid == 0) {
        ::alarm(10);
        ::_exit(fn());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    // The bodies return 0 or 1, so values above 100 can only mean a signal: the alarm, signal 14
    // on Linux, gives 114. A failed fork or wait has already given -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Returns void because ASSERT_TRUE leaves through a plain return; it ends this helper, not the
// test that called it.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives each test a folder with a FIFO and a small saved store, and a second folder that stands
// for everything a confined write must not touch.
class CheckedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(outside.isValid());
        // Nobody ever opens this FIFO for writing, so a plain blocking open for reading would wait
        // until the alarm.
        ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe")).constData(), 0600), 0);
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(Path("store.Vdeskpds"), VantroMgr::ModeCreate));
        ASSERT_TRUE(store);
        store->GetRoot().DeclareItem(QStringLiteral("Item"));
        ASSERT_TRUE(store->Save());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir, outside;
};

// Every store the program opens (workspace, portfolio, personal store, advisor
// map, page file) is read through VantroMgr's loader.
TEST_F(CheckedFiles, TheStoreLoaderRefusesSpecialFilesAtOnceNamingThem)
{
    // The links and the folder carry a store's extension, so a refusal has to come from what the
    // path leads to, not from its name.
    ASSERT_TRUE(QFile::link(Path("pipe"), Path("linktopipe.Vdeskpds")));
    // Reading /dev/zero never reaches an end, so a loader that reads until the end would not
    // return.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), Path("zero.Vdeskpds")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.Vdeskpds")));
    const struct {
        const char* name;
        QString path;
        const char* reason;   // empty: it loads
    } cases[] = {
        {"a regular store file", Path("store.Vdeskpds"), ""},
        {"a FIFO", Path("pipe"), "it is a pipe (FIFO), not a regular file"},
        {"a link to a FIFO", Path("linktopipe.Vdeskpds"), "it is a pipe (FIFO), not a regular file"},
        {"a link to /dev/zero", Path("zero.Vdeskpds"), "it is a device, not a regular file"},
        {"the device itself", QStringLiteral("/dev/null"), "it is a device, not a regular file"},
        {"a folder", Path("folder.Vdeskpds"), "it is a folder, not a file"},
        {"a missing file", Path("missing.Vdeskpds"), "the file does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = QString::fromLatin1(c.reason);
        const QString path = c.path;
        const int rc = InChild([&] {
            // The child starts with a copy of the parent's last event; cleared, the one read below
            // can only come from this load.
            ClearQelpevent();
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
            if (reason.isEmpty())
                return mgr ? 0 : 1;
            const Qelpevent* ev = GetQelpevent();
            const QString message = ev ? ev->GetMessage() : QString();
            // The parent sees nothing but the exit code, so the child prints the message itself to
            // leave it in the test output.
            std::fprintf(stderr, "%s\n", qPrintable(message));
            // The message must hold the path as it was asked for, which for a link is the link's
            // own path, together with the reason.
            return !mgr && message.contains(path) && message.contains(reason) ? 0 : 1;
        });
        EXPECT_EQ(rc, 0) << (rc == 100 + SIGALRM ? "the load waited on the file" : "wrong answer");
    }
}

TEST_F(CheckedFiles, ReadersTakeRegularFilesOnlyAndKeepTheirBound)
{
    Put(Path("script.pya"), "0123456789");
    ASSERT_TRUE(QFile::link(Path("script.pya"), Path("alias.pya")));
    const struct {
        const char* name;
        QString path;
        // -1 sets no bound. The bound is inclusive: the ten bytes pass with 10, and with 9 the
        // file is refused whole, not cut to nine bytes.
        qint64 bound;
        QByteArray bytes;   // "<refused>": not read
    } cases[] = {
        {"a file", Path("script.pya"), -1, "0123456789"},
        {"a link to a file", Path("alias.pya"), 10, "0123456789"},
        {"a file over the bound", Path("script.pya"), 9, "<refused>"},
        {"a FIFO", Path("pipe"), -1, "<refused>"},
        {"/dev/zero, which never ends", QStringLiteral("/dev/zero"), -1, "<refused>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cs = c;
        const int rc = InChild([cs] {
            QString why;
            const std::optional<QByteArray> bytes = Vantro_ReadRegular(cs.path, cs.bound, why);
            // Besides the bytes, this checks that a reason is given exactly when the read was
            // refused.
            return (bytes ? *bytes : QByteArray("<refused>")) == cs.bytes && (bytes.has_value() == why.isEmpty()) ? 0 : 1;
        });
        EXPECT_EQ(rc, 0) << (rc == 100 + SIGALRM ? "the read waited on the file" : "wrong answer");
    }
    // The descriptor is handed back blocking, close-on-exec.
    QString why;
    const int fd = Vantro_OpenRegular(Path("script.pya"), why);
    ASSERT_GE(fd, 0) << why.toStdString();
    // A non-blocking open is the usual way not to wait on a FIFO; left set, the flag would also
    // change how later reads behave.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    // With this flag, programs started later do not inherit the open file. It belongs to the
    // descriptor, hence F_GETFD and not F_GETFL.
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
}

TEST_F(CheckedFiles, AConfinedWriteNeverFollowsALinkOutOfItsFolder)
{
    const QString victim = outside.filePath("victim.txt");
    Put(victim, "precious");
    Put(Path("real.pya"), "old");
    ASSERT_TRUE(QFile::link(victim, Path("out.pya")));
    ASSERT_TRUE(QFile::link(Path("real.pya"), Path("in.pya")));
    // A link to a folder: in away/victim.txt the last name is a regular file and only the step
    // before it leads outside, so a look at the last name alone would not notice.
    ASSERT_TRUE(QFile::link(outside.path(), Path("away")));
    const struct {
        const char* name;
        QString path;
        bool written;
        // For a link inside the folder this is the link's target, not the link.
        QString lands;   // the file that then holds the bytes
    } cases[] = {
        {"a regular file", Path("real.pya"), true, Path("real.pya")},
        {"a new file", Path("new.pya"), true, Path("new.pya")},
        {"a link inside the folder", Path("in.pya"), true, Path("real.pya")},
        {"a link out of the folder", Path("out.pya"), false, QString()},
        {"a file below a link out", Path("away/victim.txt"), false, QString()},
        {"a FIFO", Path("pipe"), false, QString()},
        {"the folder itself", dir.path(), false, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_EQ(Vantro_WriteInside(c.path, dir.path(), "new", why), c.written) << why.toStdString();
        // The reason stays empty exactly when the bytes were written.
        EXPECT_EQ(why.isEmpty(), c.written);
        if (c.written) {
            EXPECT_EQ(FileBytes(c.lands), QByteArray("new"));
        }
        // Checked after every row, so a write that got out is pinned to the row that caused it.
        EXPECT_EQ(FileBytes(victim), QByteArray("precious"));
    }
    // A write that renamed a new file over the link's path would turn the link into a regular
    // file; it must still be a link.
    EXPECT_TRUE(QFileInfo(Path("in.pya")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("out.pya")).isSymLink());
    // No temporary file is left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.tmp.*")}, QDir::AllEntries | QDir::System).isEmpty());
}

} // namespace VantroFilesTest
