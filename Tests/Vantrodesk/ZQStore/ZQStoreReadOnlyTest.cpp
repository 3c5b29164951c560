// A product store in a folder its user cannot write: opened read-only (no lock
// file can be made there), said so in the title, every change refused with an
// error naming the reason, and nothing on disk touched. Tests run as root, who
// may write anywhere: the user here is a child process that dropped to
// "nobody" before opening the store, on a real folder owned by root.
#include "Qelpevent.h"
#include "ZQStoreTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZQTest;

namespace ZQStoreReadOnlyTest {

constexpr uid_t kNobody = 65534;

// Lets every user read and enter everything below `folder` (and the folder).
void OpenToAll(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        ::chmod(QFile::encodeName(p).constData(), QFileInfo(p).isDir() ? 0755 : 0644);
    }
}

TEST(ZQStoreReadOnly, AStoreInAFolderItsUserCannotWriteOpensReadOnlyAndRefusesEveryChange)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to drop to another user";
    QTemporaryDir dir(QStringLiteral("/tmp/vantro-readonly-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Prices"));
    {
        ZQStore store;
        store.New(folder, nullptr);
        DovraField country = store.NewCountry(store.Root());
        ASSERT_TRUE(store.Rename(country, QStringLiteral("Land1"), nullptr));
        DovraField market = store.NewMarket(country);
        ASSERT_TRUE(store.Rename(market, QStringLiteral("XYZ"), nullptr));
        DovraField set = store.NewOHLCvs(market);
        ASSERT_TRUE(store.Rename(set, QStringLiteral("ABC"), nullptr));
        AddBar(set, 2020, 1, 2, 10.0);
        store.PageFlags(set, VantroMgr::PageModified, 0);
        store.Save();
    }
    OpenToAll(dir.path());
    const QMap<QString, QByteArray> before = Snapshot(folder);

    // Each change, with the store open read-only; true when it was refused with
    // the read-only error.
    const struct {
        const char* name;
        std::function<void(ZQStore&, DovraField&)> change;
    } changes[] = {
        {"new country", [](ZQStore& s, DovraField&) { s.NewCountry(s.Root()); }},
        {"new data set", [](ZQStore& s, DovraField& set) { s.NewOHLCvs(set.GetParent()); }},
        {"rename", [](ZQStore& s, DovraField& set) { s.Rename(set, QStringLiteral("DEF"), nullptr); }},
        {"remove", [](ZQStore& s, DovraField& set) { s.Remove(set, [](const QString&, const QString&) { return IDYES; }); }},
        {"paste", [](ZQStore& s, DovraField& set) { s.Paste(s.Root(), s.CopyField(set)); }},
        {"new bars paged out", [](ZQStore& s, DovraField& set) {
             AddBar(set, 2020, 1, 3, 11.0);
             s.PageFlags(set, VantroMgr::PageModified, 0);
             s.PageOutDataset(set.GetQelpos(), false);
         }},
        {"save", [](ZQStore& s, DovraField&) { s.Save(); }},
    };
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(90);
        int failed = 0;
        auto fail = [&](const char* what) {
            std::fprintf(stderr, "FAIL %s\n", what);
            ++failed;
        };
        try {
            ZQStore store;
            store.Open(folder, nullptr);
            if (store.ReadOnlyReason().isEmpty() || !store.Title().endsWith(QStringLiteral(" (read-only)")))
                fail("not read-only");
            DovraField set = store.Root().SelectObject(QStringLiteral("Land1\\XYZ\\ABC"));
            // Reading works: the data set's bars page in.
            if (!store.PageInDataset(set.GetQelpos()) || BarClose(set, 2020, 1, 2) != 10.0)
                fail("page-in");
            for (const auto& c : changes) {
                try {
                    c.change(store, set);
                    fail(c.name);
                } catch (const Qelpevent& e) {
                    if (!e.GetMessage().startsWith(QStringLiteral("Tickmoor Data Store is open read-only: its folder cannot be written"))) {
                        std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(e.GetMessage()));
                        fail(c.name);
                    }
                }
            }
        } catch (const Qelpevent& e) {
            std::fprintf(stderr, "open: %s\n", qPrintable(e.GetMessage()));
            fail("open");
        }
        std::fflush(nullptr);
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refusals that failed (see stderr)";
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Vdeskzqs.Vdeskroot.lock")));
}

} // namespace ZQStoreReadOnlyTest
