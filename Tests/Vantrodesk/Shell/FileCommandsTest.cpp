// The workspace File commands against the save question: what is open after,
// what is written, what the recent-file list holds.
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace ShellTest;

namespace {

// The command picks both the action that is run and the end state checked after it. Open and
// Recent share one check, since both must leave the second workspace open.
enum class Cmd { Close, Exit, New, Open, Recent };

// One row of the table. Both flags speak of the first workspace: in the rows below it stays open
// only on Cancel and is written only on Yes.
struct Case {
    const char* name;
    Cmd command;
    int answer;            // to the save question
    bool stillOpen;        // the changed workspace is still the open one
    bool saved;            // the changed workspace was written
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then print the row's name instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class SaveQuestion : public ShellFixture, public ::testing::WithParamInterface<Case>
{
protected:
    // The bytes of the second file are taken before the program starts with it, so the later
    // comparison covers every opening of that file.
    void SetUp() override
    {
        ShellFixture::SetUp();
        first = Path("First.Vdeskws");
        second = Path("Second.Vdeskws");
        WriteSample(first);
        WriteSample(second);
        secondBytes = Bytes(second);
        Start({second});
        Start2();
    }
    // ASSERT macros leave only the function they stand in. This is the last call of SetUp, and
    // GoogleTest skips the test body after a fatal failure here.
    void Start2()
    {
        // The recent list gets Second; then First is opened and changed.
        app->OnFileCloseWorkspace();
        ASSERT_EQ(app->OpenWorkspace(first), 0);
        Pump();
        // Read after the opening has settled and before the change, so the comparison covers only
        // what the command under test writes.
        firstBytes = Bytes(first);
        // Changes the store in memory only. It gives the save question its reason and is the mark
        // later looked for in the file.
        app->m_pWorkspaceMgr->GetRoot().r_Desc().PushBack("Added by the test");
        ASSERT_TRUE(app->IsWorkspaceModified());
    }
    QString first, second;
    QByteArray firstBytes, secondBytes;
};

TEST_P(SaveQuestion, AnswersDecideWhatIsWrittenAndOpen)
{
    const Case& c = GetParam();
    // Answers are queued before the command runs, because the question is asked from inside it.
    prompt.AnswerMessage(c.answer);
    const QString created = Path("Created.Vdeskws");
    // Yes and No both let the command finish; only Cancel stops it, and then no file is asked for.
    const bool goesOn = c.answer != IDCANCEL;
    switch (c.command) {
    case Cmd::Close: app->OnFileCloseWorkspace(); break;
    case Cmd::Exit: EXPECT_EQ(Exit(), goesOn); break;
    case Cmd::New:
        if (goesOn)
            prompt.AnswerFile(created);
        app->OnFileNewWorkspace();
        break;
    case Cmd::Open:
        if (goesOn)
            prompt.AnswerFile(second);
        app->OnFileOpenWorkspace();
        break;
    // The id is built from the entry's position, so index 1 gives ID_FILE_MRU_FIRST + 1. Looking
    // it up keeps the test independent of the list's order.
    case Cmd::Recent: app->OnMRUFileHandler(ID_FILE_MRU_FIRST + int(app->RecentFiles().indexOf(second))); break;
    }
    Pump();
    // NewYes asks twice, for saving and for the file; NewCancel and RecentYes ask once. Being
    // fatal, this check also protects the front() calls below from an empty list.
    ASSERT_EQ(prompt.Questions().size(), goesOn && (c.command == Cmd::New || c.command == Cmd::Open) ? 2 : 1);
    EXPECT_EQ(prompt.Questions().front().text,
              c.command == Cmd::Close || c.command == Cmd::Exit ? "Save workspace changes?" : "Save existing workspace changes?");
    EXPECT_EQ(prompt.Questions().front().caption, first);
    EXPECT_EQ(prompt.Questions().front().type, 0x2023u);

    // After Close or Exit the manager is null, so it is tested before its file name is read.
    const bool firstOpen = app->m_pWorkspaceMgr && app->m_pWorkspaceMgr->GetFilename() == first;
    EXPECT_EQ(firstOpen, c.stillOpen);
    if (c.saved) {
        // A second manager reads the file from disk, which proves the change was written and not
        // merely kept in memory.
        std::unique_ptr<VantroMgr> reread(VantroMgr::Factory(first, VantroMgr::ModeOpen));
        ASSERT_TRUE(reread);
        EXPECT_TRUE(reread->GetRoot().Exists("Added by the test"));
    } else {
        EXPECT_EQ(Bytes(first), firstBytes);
    }
    EXPECT_EQ(Bytes(second), secondBytes);   // never written by opening it

    // After Cancel the first workspace is still open, as checked above, so the end states below do
    // not apply.
    if (!goesOn)
        return;
    switch (c.command) {
    case Cmd::Close:
    case Cmd::Exit: EXPECT_EQ(app->m_pWorkspaceMgr, nullptr); break;
    case Cmd::New:
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
        EXPECT_EQ(app->m_pWorkspaceMgr->GetFilename(), created);
        EXPECT_TRUE(WS_IsWorkspace(app->m_pWorkspaceMgr));
        EXPECT_EQ(app->RecentFiles().front(), created);
        EXPECT_EQ(Title(), created + " - Vantrodesk");
        break;
    case Cmd::Open:
    case Cmd::Recent:
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
        EXPECT_EQ(app->m_pWorkspaceMgr->GetFilename(), second);
        EXPECT_EQ(app->RecentFiles().front(), second);
        break;
    }
}

// Five commands times three answers give 15 rows. The row's name becomes the last part of the
// test's name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, SaveQuestion,
    ::testing::Values(Case{"CloseYes", Cmd::Close, IDYES, false, true},
                      Case{"CloseNo", Cmd::Close, IDNO, false, false},
                      Case{"CloseCancel", Cmd::Close, IDCANCEL, true, false},
                      Case{"ExitYes", Cmd::Exit, IDYES, false, true},
                      Case{"ExitNo", Cmd::Exit, IDNO, false, false},
                      Case{"ExitCancel", Cmd::Exit, IDCANCEL, true, false},
                      Case{"NewYes", Cmd::New, IDYES, false, true},
                      Case{"NewNo", Cmd::New, IDNO, false, false},
                      Case{"NewCancel", Cmd::New, IDCANCEL, true, false},
                      Case{"OpenYes", Cmd::Open, IDYES, false, true},
                      Case{"OpenNo", Cmd::Open, IDNO, false, false},
                      Case{"OpenCancel", Cmd::Open, IDCANCEL, true, false},
                      Case{"RecentYes", Cmd::Recent, IDYES, false, true},
                      Case{"RecentNo", Cmd::Recent, IDNO, false, false},
                      Case{"RecentCancel", Cmd::Recent, IDCANCEL, true, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class FileCommands : public ShellFixture {};

TEST_F(FileCommands, NewWorkspaceCanBeSavedAndReopened)
{
    Start();
    const QString path = Path("Fresh.Vdeskws");
    // The program started without a workspace, so only the file choice needs an answer.
    prompt.AnswerFile(path);
    app->OnFileNewWorkspace();
    Pump();
    ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    EXPECT_TRUE(app->MainFrame()->Action(ID_FILE_SAVE_WORKSPACE)->isEnabled());
    // Saving first leaves nothing modified, so the close below needs no answer queued for a save
    // question.
    app->OnFileSaveWorkspace();
    EXPECT_FALSE(app->IsWorkspaceModified());
    app->OnFileCloseWorkspace();
    EXPECT_EQ(app->OpenWorkspace(path), 0);
    // The root is named after the file without its extension: Fresh.Vdeskws gives Fresh.
    EXPECT_EQ(app->m_pWorkspaceMgr->GetRootname(), "Fresh");
    EXPECT_FALSE(app->IsWorkspaceModified());   // reopening adds nothing
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(FileCommands, RecentEntryThatVanishedIsRemovedOnYes)
{
    const QString path = Path("Gone.Vdeskws");
    WriteSample(path);
    Start({path});
    app->OnFileCloseWorkspace();
    // The file goes only after the workspace is closed; its entry from the opening stays in the
    // recent list.
    ASSERT_TRUE(QFile::remove(path));
    prompt.AnswerMessage(IDNO);
    app->OnMRUFileHandler(ID_FILE_MRU_FIRST);
    // No keeps the entry, so the second call can use the same first id and meet the same question.
    EXPECT_EQ(app->RecentFiles(), QStringList{path});
    prompt.AnswerMessage(IDYES);
    app->OnMRUFileHandler(ID_FILE_MRU_FIRST);
    EXPECT_TRUE(app->RecentFiles().isEmpty());
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_EQ(prompt.Questions()[0].text, "Selected workspace does not exist\nRemove from list");
    EXPECT_EQ(prompt.Questions()[0].caption, path);
}

TEST_F(FileCommands, RecentEntryThatIsNoLongerAWorkspaceIsRemoved)
{
    const QString path = Path("Replaced.Vdeskws");
    WriteSample(path);
    Start({path});
    app->OnFileCloseWorkspace();
    {
        // Overwrites the workspace with a store of another kind. The inner scope destroys this
        // manager before the command opens the file.
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        ASSERT_TRUE(store->Save());
    }
    app->OnMRUFileHandler(ID_FILE_MRU_FIRST);
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
    EXPECT_TRUE(app->RecentFiles().isEmpty());
    EXPECT_EQ(ErrorMessages(), QStringList{path + "\nInvalid or corrupted Vantrodesk workspace file"});
}

TEST_F(FileCommands, SaveAsIntoAnotherFolderMakesStorePathsAbsolute)
{
    const QString path = Path("Sample.Vdeskws");
    WriteSample(path);
    Start({path});
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("elsewhere"));
    const QString target = Path("elsewhere/Moved.Vdeskws");
    prompt.AnswerFile(target);
    app->OnFileSaveWorkspaceAs();
    EXPECT_EQ(app->m_pWorkspaceMgr->GetFilename(), target);
    EXPECT_EQ(app->RecentFiles().front(), target);
    EXPECT_EQ(Title(), target + " - Vantrodesk");
    std::unique_ptr<VantroMgr> moved(VantroMgr::Factory(target, VantroMgr::ModeOpen));
    ASSERT_TRUE(moved);
    // The first child of ZQStore holds the store's path. Left relative, SampleStore would be
    // looked for under elsewhere once the workspace has moved there.
    const QString entry = moved->GetRoot().r_Attr().SelectItem("ZQStore").Child(0).r_data().c_wstr();
    EXPECT_EQ(entry, QDir(m_dir.path()).filePath("SampleStore"));
    // Saving under another name does not rename the root: the file is Moved, the root still
    // Sample.
    EXPECT_EQ(moved->GetRootname(), "Sample");
}

TEST_F(FileCommands, FailedSaveAtExitOffersAnotherFileBeforeLeaving)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("doomed"));
    const QString path = Path("doomed/Work.Vdeskws");
    WriteSample(path);
    Start({path});
    app->m_pWorkspaceMgr->GetRoot().r_Desc().PushBack("Precious");
    ASSERT_TRUE(QDir(Path("doomed")).removeRecursively());   // the save now has nowhere to go

    const QString rescue = Path("Rescue.Vdeskws");
    // The answers are used in this order, one for each question; the file answer serves the choice
    // that follows No.
    prompt.AnswerMessage(IDYES);      // Save workspace changes?
    prompt.AnswerMessage(IDYES);      // failed: try again (fails again)
    prompt.AnswerMessage(IDNO);       // failed: another file
    prompt.AnswerFile(rescue);
    EXPECT_TRUE(Exit());
    std::unique_ptr<VantroMgr> saved(VantroMgr::Factory(rescue, VantroMgr::ModeOpen));
    ASSERT_TRUE(saved);
    // The unsaved change must arrive in the rescue file, as the original folder no longer exists.
    EXPECT_TRUE(saved->GetRoot().Exists("Precious"));
    EXPECT_EQ(capture->Count(), 2u);   // each failed save was reported
}

TEST_F(FileCommands, FailedSaveAtExitCanReturnToTheProgram)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("doomed"));
    const QString path = Path("doomed/Work.Vdeskws");
    WriteSample(path);
    Start({path});
    app->m_pWorkspaceMgr->GetRoot().r_Desc().PushBack("Precious");
    ASSERT_TRUE(QDir(Path("doomed")).removeRecursively());
    prompt.AnswerMessage(IDYES);
    // This answers the question after the failed save, not the first one: Yes starts the save, and
    // Cancel then calls off the exit.
    prompt.AnswerMessage(IDCANCEL);
    EXPECT_FALSE(Exit());
    ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    // The failed save must not cost the user the change, which now exists only in memory.
    EXPECT_TRUE(app->m_pWorkspaceMgr->GetRoot().Exists("Precious"));
    EXPECT_EQ(Title(), path + " - Vantrodesk");
    // The workspace is still modified, so leaving asks again; No drops the change and lets the
    // program end without another save attempt.
    prompt.AnswerMessage(IDNO);
    EXPECT_TRUE(Exit());
}

} // namespace
