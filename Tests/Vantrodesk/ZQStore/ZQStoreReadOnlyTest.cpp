// A product store in a folder its user cannot write: opened read-only (no lock
// file can be made there), said so in the title, every change refused with an
// error naming the reason, and nothing on disk touched. Tests run as root, who
// may write anywhere: the user here is a child process that dropped to
// "nobody" before opening the store, on a real folder owned by root.
#include "CQelpropertiesWnd.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "ZQStoreTestSupport.h"
#include "ZQStoreView.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZQTest;

namespace ZQStoreReadOnlyTest {

// Serves as both the user id and the group id.
constexpr uid_t kNobody = 65534;

// Lets every user read and enter everything below `folder` (and the folder).
void OpenToAll(const QString& folder)
{
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Hidden entries are included so that dot files are opened up too. Directories get the execute
    // bit, without which another user could not enter them. Write permission stays with the owner,
    // root, which is what makes the store read-only to the child.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        ::chmod(QFile::encodeName(p).constData(), QFileInfo(p).isDir() ? 0755 : 0644);
    }
}

// The store's folder "Prices", in a folder root owns.
class ZQStoreReadOnly : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, and gtest then leaves the test body out. The same holds
        // when the assertion on `dir` fails, so the tests can rely on `folder` being set.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to drop to another user";
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("Prices"));
    }
    // Removes the folder and its contents when the fixture is destroyed in the parent.
    QTemporaryDir dir{QStringLiteral("/tmp/vantro-readonly-XXXXXX")};
    QString folder;
};

// Root builds and saves a store, then a forked child drops its rights, opens the same folder and
// tries each change. The child reports through its exit status, and the parent compares the
// folder's contents before and after.
TEST_F(ZQStoreReadOnly, AStoreInAFolderItsUserCannotWriteOpensReadOnlyAndRefusesEveryChange)
{
    {
        // The block ends this store's life before the permissions are changed, the snapshot is
        // taken and the child is forked.
        ZQStore store;
        store.New(folder, nullptr);
        DovraField country = store.NewCountry(store.Root());
        ASSERT_TRUE(store.Rename(country, QStringLiteral("Land1"), nullptr));
        DovraField market = store.NewMarket(country);
        ASSERT_TRUE(store.Rename(market, QStringLiteral("XYZ"), nullptr));
        DovraField set = store.NewOHLCvs(market);
        ASSERT_TRUE(store.Rename(set, QStringLiteral("ABC"), nullptr));
        // The child later pages this bar in and expects its close of 10.0, so the date and price
        // here must match the check there.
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
        // The return type is void, so whatever a change returns is dropped and only an exception
        // counts as a refusal. The rows run in order on one store and one data set, so a change
        // that got through could upset the rows after it. The remove row answers IDYES so that the
        // confirmation cannot be what stops it.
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
    // Text still buffered at the fork would be copied into the child and printed a second time by
    // the child's own flush.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    // The alarm ends a hung child with a signal, which the parent reports through WIFEXITED
    // instead of waiting forever.
    if (child == 0) {
        ::alarm(20);
        // The group has to go first, since after setuid the process no longer has the right to
        // change it. Status 90 stands apart from the failure count, which can reach 10 at most:
        // two opening checks, seven changes and one outer exception.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(90);
        int failed = 0;
        // Failures are counted by hand because gtest assertions in the forked child would be
        // recorded only in its own copy of memory, out of the parent's sight.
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
                    // Reached only when the change returned without throwing.
                    fail(c.name);
                } catch (const Qelpevent& e) {
                    // The prefix is compared so that an error with another cause is still a
                    // failure, and the message actually received is then printed.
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
        // _exit skips buffer flushing and destructors, hence the explicit flush. It also keeps the
        // child from running the fixture's cleanup of `dir`, which belongs to the parent. The
        // child's store has already been destroyed at the end of the try block, so the parent's
        // snapshot covers closing it too.
        std::fflush(nullptr);
        ::_exit(failed);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has meaning only after a normal exit, so this must hold before WEXITSTATUS
    // is read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refusals that failed (see stderr)";
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Vdeskzqs.Vdeskroot.lock")));
}

// The other half of APropertyEditIsRefusedAtTheEdit: as "nobody", shows the
// store of VANTRO_STORE (read-only to it) in a pane, edits the descriptions in
// the property window and checks each edit is refused as it is made.
TEST(ZQStoreReadOnlyChild, DISABLED_EditDescriptions)
{
    // Giving up root cannot be undone, so this needs a process of its own. The DISABLED_ prefix
    // keeps it out of ordinary runs. As above, the group is dropped before the user.
    ASSERT_EQ(::setgid(kNobody), 0);
    ASSERT_EQ(::setuid(kNobody), 0);
    CQelpropertiesWnd props;
    // `props` is declared outside the inner block, so the pane is destroyed while the default
    // window still exists. The pointer is cleared at the end, before `props` itself goes.
    CQelpropertiesWnd::SetDefaultWnd(&props);
    QelpeventCapture capture;
    {
        ZQStoreView pane;
        pane.OpenStoreMgr(qEnvironmentVariable("VANTRO_STORE"));
        ASSERT_FALSE(pane.Store().ReadOnlyReason().isEmpty());
        pane.RefreshView();
        pane.TreeCtrl()->expandAll();
        const DovraField root = pane.Store().Root();
        const DovraField shades = root.SelectObject(QStringLiteral("Land1\\Marks\\Shades"));
        ASSERT_FALSE(shades.IsVoid());
        // A void `node` marks the store's own list, which is shown with no tree item. Its
        // description lies below the root's Config item, while the shade set carries its
        // description directly.
        const struct {
            const char* name;
            ZQStoreView::PropList list;
            DovraField node;
            DovraField description;
        } rows[] = {
            {"Store", ZQStoreView::PL_Root, DovraField(),
             root.r_Attr().SelectItem(ZQSKey::Config).r_Attr().SelectItem(ZQSKey::Description)},
            {"ShadeSet", ZQStoreView::PL_ShadeSet, shades, shades.r_Attr().SelectItem(ZQSKey::Description)},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            capture.Clear();
            props.EmptyPropList();
            ASSERT_TRUE(pane.ShowPropList(r.list, r.node.IsVoid() ? nullptr : pane.TreeCtrl()->FindItem(r.node.GetQelpos())));
            CMFCPropertyGridProperty* row = props.FindRow(ZQSKey::Description);
            ASSERT_NE(row, nullptr);
            // The value before the edit, "Old words" or "Old shades" as written by the parent
            // test, and the one that must still be there afterwards.
            const QString held = r.description.r_data().c_wstr();
            EXPECT_EQ(row->GetValueText(), held);
            row->SetValueText(QStringLiteral("Changed"));
            // Checked before any events are pumped, so even a change that was taken and later
            // rolled back would show.
            EXPECT_EQ(r.description.r_data().c_wstr(), held) << "the store took the edit";
            // The error may arrive only once the event loop runs, so the test pumps until it is
            // there and then demands exactly one.
            ASSERT_TRUE(VantroTest::PumpUntil([&] { return capture.Count() > 0; }));
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_TRUE(capture.Events()[0].GetMessage().startsWith(
                QStringLiteral("Tickmoor Data Store is open read-only: its folder cannot be written")))
                << capture.Events()[0].GetMessage().toStdString();
            // The row is looked up again because `row` would dangle if the refusal had refilled
            // the list.
            ASSERT_NE(props.FindRow(ZQSKey::Description), nullptr);
            EXPECT_EQ(props.FindRow(ZQSKey::Description)->GetValueText(), held) << "the row shows the store's value";
            EXPECT_EQ(r.description.r_data().c_wstr(), held);
            EXPECT_FALSE(pane.IsStoreModified());
        }
    }
    CQelpropertiesWnd::SetDefaultWnd(nullptr);
}

// Prepares the store as root and runs the disabled test above in a separate process, because that
// test needs a window and a pane under the other user. The parent then judges exit status, output
// and the untouched folder.
TEST_F(ZQStoreReadOnly, APropertyEditIsRefusedAtTheEdit)
{
    {
        ZQStore store;
        store.New(folder, nullptr);
        // DeclareItem returns the item it declared, so the second call puts the description below
        // Config.
        store.Root().r_Attr().DeclareItem(ZQSKey::Config, DovraData(0)).r_Attr().DeclareItem(
            ZQSKey::Description, DovraData(QStringLiteral("Old words")));
        DovraField country = store.NewCountry(store.Root());
        ASSERT_TRUE(store.Rename(country, QStringLiteral("Land1"), nullptr));
        DovraField markup = store.NewMarkup(country);
        ASSERT_TRUE(store.Rename(markup, QStringLiteral("Marks"), nullptr));
        DovraField shades = store.NewMarkupSet(markup, ZQSKind::ShadeSet);
        ASSERT_TRUE(store.Rename(shades, QStringLiteral("Shades"), nullptr));
        shades.r_Attr().DeclareItem(ZQSKey::Description, DovraData(QStringLiteral("Old shades")));
        // The descriptions were declared straight on the nodes, so the manager is marked modified
        // by hand before Save.
        store.Mgr()->SetModified(true);
        store.Save();
    }
    OpenToAll(dir.path());
    const QMap<QString, QByteArray> before = Snapshot(folder);
    QProcess child;
    // The store's folder travels in VANTRO_STORE, which the child reads when it opens its pane.
    ASSERT_TRUE(VantroTest::StartChildTest(child, QStringLiteral("ZQStoreReadOnlyChild.DISABLED_EditDescriptions"),
                                           {{QStringLiteral("VANTRO_STORE"), folder}}));
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // By default gtest also exits with 0 when a filter matches no test, so the output must show
    // that one test really ran and passed.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    EXPECT_EQ(Snapshot(folder), before);
}

} // namespace ZQStoreReadOnlyTest
