// A batch of store-file saves: nothing is in place before the commit, the last
// save of a file wins, a dropped or failed batch leaves the old files, and a kill
// at any step leaves every file old or new.
#include "DovraNodeImpl.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace VantroSaveBatchTest_detail {

// Tests VantroSaveBatch, which holds back the saves of several store files until one commit puts
// them in place. While a batch is open, a save writes a temporary in the target's folder, and
// Commit renames the temporaries over their targets. The manager is not handed the batch: creating
// one makes it current, and the saves that follow join it. The tests store a number in each file
// and read it back through a new manager, which tells whether the old or the new file is on disk.
QString LastMessage()
{
    const Qelpevent* ev = GetQelpevent();
    return ev ? ev->GetMessage() : QString();
}

class VantroSaveBatchTest : public ::testing::Test
{
protected:
    // The rename test spells out its expected values for five files, so it must change along with
    // this number.
    static constexpr int Files = 5;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The last error outlives the manager that raised it; clearing it on both sides keeps one
        // test's message out of the next.
        ClearQelpevent();
        // Saved outside any batch, so a file that a test leaves untouched reads as 1.
        for (int i = 0; i < Files; ++i)
            ASSERT_TRUE(Write(i, 1));
    }
    void TearDown() override { ClearQelpevent(); }

    QString Path(int i) const { return m_dir.filePath(QStringLiteral("F%1.Vdeskroot").arg(i)); }
    // Saves file i holding `value` (and a block that grows with it).
    bool Write(int i, int value)
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Path(i), VantroMgr::ModeCreateKind, VantroMgr::KindDataStore));
        if (!mgr)
            return false;
        mgr->GetRoot().r_data() = DovraData(value);
        mgr->GetRoot().DeclareItem("Block", DovraData(QByteArray(1000 * value, char(value)), 34));
        return mgr->Save();
    }
    // The value file i holds; 0 when it does not load or its block disagrees.
    int Value(int i) const
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Path(i), 0));
        if (!mgr)
            return 0;
        const int v = mgr->GetRoot().r_data().c_int();
        const QByteArray block = mgr->GetRoot().SelectItem("Block").r_data().c_blob();
        return block == QByteArray(1000 * v, char(v)) ? v : 0;
    }
    std::vector<int> Values() const
    {
        std::vector<int> out;
        for (int i = 0; i < Files; ++i)
            out.push_back(Value(i));
        return out;
    }
    QStringList Temporaries() const
    {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.tmp.*")}, QDir::Files);
    }

    QTemporaryDir m_dir;
};

TEST_F(VantroSaveBatchTest, FilesAreInPlaceOnlyAfterTheCommit)
{
    // -1 marks a callback that has not run, apart from 0 for not in place and 1 for in place.
    std::vector<int> done(Files, -1);
    {
        VantroSaveBatch batch;
        EXPECT_EQ(VantroSaveBatch::Current(), &batch);
        for (int i = 0; i < Files; ++i) {
            ASSERT_TRUE(Write(i, 2));
            // The index is captured by value because the callback runs after the loop; done is
            // declared outside the block so that it outlives the batch.
            batch.AfterCommit(Path(i), [&done, i](bool inPlace) { done[i] = inPlace; });
        }
        EXPECT_EQ(batch.Staged(), Files);
        EXPECT_EQ(Values(), std::vector<int>(Files, 1));
        EXPECT_EQ(done, std::vector<int>(Files, -1));
        EXPECT_EQ(Temporaries().size(), Files);
        ASSERT_TRUE(batch.Commit()) << LastMessage().toStdString();
        EXPECT_EQ(batch.Staged(), 0);
        // Commit itself ends the batch's time as the current one, before the destructor runs.
        EXPECT_EQ(VantroSaveBatch::Current(), nullptr);
    }
    EXPECT_EQ(Values(), std::vector<int>(Files, 2));
    EXPECT_EQ(done, std::vector<int>(Files, 1));
    EXPECT_TRUE(Temporaries().isEmpty());
}

// A save keeps the mode of the file it replaces, bits the umask would take
// included, whether the file was read in the batch, saved outside one, or is
// new (0666 less the umask).
TEST_F(VantroSaveBatchTest, ASaveKeepsTheModeOfTheFileItReplaces)
{
    struct Case {
        const char* name;
        mode_t before;   // 0: no file yet
        bool batched;
        bool readInBatch;
    };
    const Case cases[] = {
        {.name = "private, read in the batch", .before = 0600, .batched = true, .readInBatch = true},
        {.name = "group-readable, read in the batch", .before = 0640, .batched = true, .readInBatch = true},
        {.name = "world-writable, read in the batch", .before = 0666, .batched = true, .readInBatch = true},
        {.name = "world-writable, read before the batch", .before = 0666, .batched = true, .readInBatch = false},
        {.name = "others only, outside a batch", .before = 0604, .batched = false, .readInBatch = false},
        {.name = "new file in a batch", .before = 0, .batched = true, .readInBatch = false},
        {.name = "new file outside a batch", .before = 0, .batched = false, .readInBatch = false},
    };
    // A fixed mask makes the mode of a new file known: 0666 less 022 is 0644. It also makes 0666 a
    // telling case, since the mask would cut it to 0644 if the old mode were not put back. The
    // mask belongs to the whole process, so the old one is restored after the loop.
    const mode_t oldMask = ::umask(022);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.filePath(QStringLiteral("M%1.Vdeskroot").arg(++n));
        if (c.before) {
            std::unique_ptr<VantroMgr> made(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore));
            ASSERT_TRUE(made && made->Save());
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.before), 0);
        }
        // Opened before the batch exists, so the batch takes a save from a manager whose file was
        // read earlier.
        std::unique_ptr<VantroMgr> early;
        if (c.before && !c.readInBatch)
            early.reset(VantroMgr::Factory(path, 0));
        {
            std::optional<VantroSaveBatch> batch;
            if (c.batched)
                batch.emplace();
            std::unique_ptr<VantroMgr> mgr;
            if (early)
                mgr = std::move(early);
            else
                mgr.reset(c.before ? VantroMgr::Factory(path, 0)
                                   : VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore));
            ASSERT_TRUE(mgr);
            mgr->GetRoot().r_data() = DovraData(7);
            ASSERT_TRUE(mgr->Save());
            if (batch)
                ASSERT_TRUE(batch->Commit());
        }
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits that stat reports along with the permissions.
        EXPECT_EQ(st.st_mode & 07777, c.before ? c.before : mode_t(0644));
        std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, 0));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRoot().r_data().c_int(), 7);
    }
    ::umask(oldMask);
    EXPECT_TRUE(Temporaries().isEmpty());
}

// A file larger than one write piece is written whole, its header in place.
TEST_F(VantroSaveBatchTest, AFileOfSeveralPiecesLoadsWhole)
{
    // An odd length, 3145745 bytes, so pieces of a power-of-two size leave a short last one.
    const QByteArray big(3 * 1024 * 1024 + 17, 'q');
    for (const bool batched : {false, true}) {
        SCOPED_TRACE(batched ? "batched" : "alone");
        {
            std::optional<VantroSaveBatch> batch;
            if (batched)
                batch.emplace();
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Path(0), 0));
            ASSERT_TRUE(mgr);
            mgr->GetRoot().DeclareItem("Big", DovraData(big, 34), 1);
            // Tells the rounds apart: the second opens the file the first one saved, where Small
            // is 1, so reading 2 shows that the batched save arrived.
            mgr->GetRoot().DeclareItem("Small", DovraData(batched ? 2 : 1), 1);
            ASSERT_TRUE(mgr->Save());
            if (batch)
                ASSERT_TRUE(batch->Commit());
        }
        std::unique_ptr<VantroMgr> back(VantroMgr::Factory(Path(0), 0));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetRoot().SelectItem("Big").r_data().c_blob(), big);
        EXPECT_EQ(back->GetRoot().SelectItem("Small").r_data().c_int(), batched ? 2 : 1);
    }
}

TEST_F(VantroSaveBatchTest, TheLastSaveOfAFileWinsAndLeavesOneTemporary)
{
    VantroSaveBatch batch;
    ASSERT_TRUE(Write(0, 2));
    ASSERT_TRUE(Write(0, 3));
    // Staged counts files, not saves: the second save replaces the first one's temporary.
    EXPECT_EQ(batch.Staged(), 1);
    EXPECT_EQ(Temporaries().size(), 1);
    ASSERT_TRUE(batch.Commit());
    EXPECT_EQ(Value(0), 3);
    EXPECT_TRUE(Temporaries().isEmpty());
}

TEST_F(VantroSaveBatchTest, ADroppedBatchRenamesNothingAndRemovesItsTemporaries)
{
    int calls = 0, inPlace = 0;
    {
        VantroSaveBatch batch;
        for (int i = 0; i < Files; ++i) {
            ASSERT_TRUE(Write(i, 2));
            batch.AfterCommit(Path(i), [&](bool in) { ++calls; inPlace += in; });
        }
        // Nothing staged for this one: told at once.
        batch.AfterCommit(m_dir.filePath("none"), [&](bool in) { ++calls; inPlace += in; });
        EXPECT_EQ(calls, 1);
    }
    // Destroying the uncommitted batch calls the five waiting callbacks with false, which makes 6
    // with the one told at once. The counters are declared outside the block because the
    // destructor still writes to them.
    EXPECT_EQ(calls, Files + 1);
    EXPECT_EQ(inPlace, 0);
    EXPECT_EQ(Values(), std::vector<int>(Files, 1));
    EXPECT_TRUE(Temporaries().isEmpty());
    EXPECT_EQ(VantroSaveBatch::Current(), nullptr);
}

TEST_F(VantroSaveBatchTest, AnInnerBatchJoinsTheOuterOne)
{
    VantroSaveBatch outer;
    {
        VantroSaveBatch inner;
        // The inner batch does not become current, so the save goes to the outer one. Its Commit
        // returns true without putting anything in place: the file still reads 1 until the outer
        // commit.
        EXPECT_EQ(VantroSaveBatch::Current(), &outer);
        ASSERT_TRUE(Write(0, 2));
        EXPECT_TRUE(inner.Commit());
    }
    EXPECT_EQ(Value(0), 1);
    EXPECT_EQ(outer.Staged(), 1);
    ASSERT_TRUE(outer.Commit());
    EXPECT_EQ(Value(0), 2);
}

// A file that cannot be renamed over its target (a folder took its place): the
// commit fails with an error, the others are in place, its temporary is gone.
TEST_F(VantroSaveBatchTest, ARenameThatFailsLeavesThatFileAndReportsIt)
{
    std::vector<int> done(Files, -1);
    VantroSaveBatch batch;
    for (int i = 0; i < Files; ++i) {
        ASSERT_TRUE(Write(i, 2));
        batch.AfterCommit(Path(i), [&done, i](bool inPlace) { done[i] = inPlace; });
    }
    ASSERT_TRUE(QFile::remove(Path(2)));
    // A plain file cannot be renamed over a folder, so the commit fails at this target after its
    // save was staged without error.
    ASSERT_TRUE(QDir().mkpath(Path(2) + "/inside"));
    EXPECT_FALSE(batch.Commit());
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("cannot replace the file"))) << LastMessage().toStdString();
    // The commit goes on past the failure: files 3 and 4 come after it and are still in place.
    // File 2 reads 0 because a folder does not load.
    EXPECT_EQ(done, (std::vector<int>{1, 1, 0, 1, 1}));
    EXPECT_EQ(Values(), (std::vector<int>{2, 2, 0, 2, 2}));
    EXPECT_TRUE(QFileInfo(Path(2) + "/inside").isDir());
    EXPECT_TRUE(Temporaries().isEmpty());
}

// Killed at the n-th time the batch reaches a step: after writing a temporary
// (1), after the sync (2), after a rename (3). Before any rename every file is
// old; after n renames the first n are new and the rest old.
TEST_F(VantroSaveBatchTest, KilledAtEachStepLeavesEveryFileOldOrNew)
{
    // nth counts arrivals at that one step, and renamed is how many files must then be new. It is
    // 0 for steps 1 and 2, which come before any rename.
    struct Case { const char* name; int step; int nth; int renamed; };
    const Case cases[] = {
        {"after the second temporary", 1, 2, 0},
        {"after the last temporary", 1, Files, 0},
        {"after the sync", 2, 1, 0},
        {"after the first rename", 3, 1, 1},
        {"after three renames", 3, 3, 3},
        {"after the last rename", 3, Files, Files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left some files at 2.
        for (int i = 0; i < Files; ++i)
            ASSERT_TRUE(Write(i, 1));
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        // The child works in the same folder as the parent. It ends by SIGKILL or _exit, neither
        // of which runs destructors, so it does not remove the temporary folder the parent still
        // needs.
        if (child == 0) {
            // The hook's lambda captures nothing, so its countdown has to be static. With step 3
            // and nth 3, left goes from 3 to 0 over three renames, and the kill follows the third.
            static int step, left;
            step = c.step;
            left = c.nth;
            Dovra_detail::SaveStepHook = [](int s) {
                if (s == step && --left == 0)
                    ::kill(::getpid(), SIGKILL);
            };
            VantroSaveBatch batch;
            // No ASSERT here: it would return from the test body, and the child would carry on as
            // a second test run.
            for (int i = 0; i < Files; ++i)
                Write(i, 2);
            batch.Commit();
            ::_exit(3);   // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that got through the commit would exit with status 3, not by a signal, so a step
        // that is not reached often enough fails here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // Renames follow the order of the saves, so three of them give 2, 2, 2, 1, 1.
        std::vector<int> want(Files, 1);
        for (int i = 0; i < c.renamed; ++i)
            want[size_t(i)] = 2;
        EXPECT_EQ(Values(), want);
    }
}

} // namespace VantroSaveBatchTest_detail
