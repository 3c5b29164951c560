// Start-up of the whole program in process: arguments, the recent-file list,
// bad workspace files.
#include "COutputWnd.h"
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTreeWidgetItem>

using namespace ShellTest;

namespace {

class Startup : public ShellFixture {};

TEST_F(Startup, NoArgumentShowsAnEmptyFrame)
{
    Start();
    EXPECT_EQ(Title(), "Vantrodesk");
    // A null workspace manager is how the tests here tell that no workspace is open.
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
    EXPECT_TRUE(app->MainFrame()->isVisible());
    EXPECT_FALSE(app->MainFrame()->OutputWnd()->isVisible());
    EXPECT_TRUE(app->MainFrame()->MdiArea()->subWindowList().isEmpty());
    // The frame is the hub of the user-interface targets, with a thread of its own.
    EXPECT_EQ(app->MainFrame()->GetHubName(), "MFC");
    EXPECT_NE(app->MainFrame()->GetHubID(), 0u);
    // Attachment commands wait for their panes; the workspace-only ones for a workspace.
    for (int id : {ID_FILE_NEW_ZQStore, ID_FILE_OPEN_ZQStore, ID_FILE_NEW_PORTFOLIO, ID_FILE_OPEN_WSADVISOR,
                   ID_FILE_CLOSE_WORKSPACE, ID_FILE_SAVE_WORKSPACE, ID_FILE_SAVE_WORKSPACE_AS, ID_OLE_INSERT_NEW})
        EXPECT_FALSE(app->MainFrame()->Action(id)->isEnabled()) << id;
    for (int id : {ID_FILE_NEW_WORKSPACE, ID_FILE_OPEN_WORKSPACE, ID_APP_EXIT, ID_VIEW_OUTPUTWND})
        EXPECT_TRUE(app->MainFrame()->Action(id)->isEnabled()) << id;
    EXPECT_EQ(capture->Count(), 0u);
}

// The workspace file, its product store folder and its personal store are read before the start
// and compared after the exit, so a write made while opening, showing or closing any of them fails
// the test.
TEST_F(Startup, SampleOpensTitledByItsPathAndIsLeftUntouched)
{
    const QString path = Path("Sample.Vdeskws");
    CopySample(path);
    const QByteArray before = Bytes(path);
    const auto storeBefore = FolderBytes(SampleStoreFolder(path));
    // Two empty snapshots would compare equal and prove nothing, so the store must have content
    // before the program runs. The personal store gets the same check below.
    ASSERT_FALSE(storeBefore.isEmpty());
    const QString personal = QFileInfo(path).absoluteDir().filePath("SamplePDS.Vdeskpds");
    const QByteArray personalBefore = Bytes(personal);
    ASSERT_FALSE(personalBefore.isEmpty());
    Start({path});
    ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    EXPECT_EQ(Title(), path + " - Vantrodesk");
    EXPECT_EQ(app->RecentFiles(), QStringList{path});
    EXPECT_FALSE(app->IsWorkspaceModified());
    EXPECT_TRUE(app->MainFrame()->WorkspaceWnd()->isVisible());
    // The workspace's product store, personal store and advisor map come back in their panes.
    const QList<CWSExplorerView*> panes = app->MainFrame()->Panes()->AllPanes();
    // The lines below index panes 0 to 2, so a wrong count has to end the test here. The order of
    // the panes is part of what is checked.
    ASSERT_EQ(panes.size(), 3);
    EXPECT_EQ(panes[0]->windowTitle(), "Datastore Attachment - SampleStore");
    EXPECT_EQ(panes[0]->StorePath(), SampleStoreFolder(path));
    EXPECT_EQ(panes[1]->windowTitle(), "ZAZezoz View - SamplePDS");
    EXPECT_EQ(panes[1]->StorePath(), personal);
    EXPECT_EQ(panes[2]->windowTitle(), "Python Experts Explorer - SampleAdvisors");
    // No answer to a save question is prepared, because the workspace was found unmodified above.
    // The rename test below has to prepare one.
    EXPECT_TRUE(Exit());
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(FolderBytes(SampleStoreFolder(path)), storeBefore);
    EXPECT_EQ(Bytes(personal), personalBefore);
    EXPECT_EQ(capture->Count(), 0u);
}

// Three runs of the program share one test folder, so what a later run lists can be traced to the
// runs before it. The sample has to be in place before the first of them.
TEST_F(Startup, FirstStartListsTheSampleLaterStartsLeaveTheList)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("WS&Attachments"));
    const QString sample = Path("WS&Attachments/SampleWorkspace.Vdeskws");
    CopySample(sample);
    Start();
    EXPECT_EQ(app->RecentFiles(), QStringList{sample});
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);   // listed, not opened
    // Each run is ended and its application object destroyed before the next Start creates another
    // in the same process.
    app->ExitInstance();
    app.reset();

    // A later start with another entry keeps the list as it is.
    const QString other = Path("Other.Vdeskws");
    CopySample(other);
    Start({other});
    app->ExitInstance();
    app.reset();
    Start();
    // This run got no argument, so both entries come from the list kept by the earlier runs. The
    // second run put its file in front of the sample, and the sample is not added twice.
    EXPECT_EQ(app->RecentFiles(), (QStringList{other, sample}));
}

// The same file is opened twice: first through OpenWorkspace in a running program, which leaves
// "Legacy" alone, then as a start argument, which renames it to "Charts". The second half relies
// on the first not having changed the file.
TEST_F(Startup, PrimaryChartsRenamedOnlyFromTheCommandLine)
{
    const QString path = Path("Old.Vdeskws");
    {
        // The inner block destroys this manager before the program opens the same path.
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(ws.get(), true);
        // PushBack returns the new node, so the chain builds "Legacy" under the root and
        // "PrimaryCharts" inside it.
        ws->GetRoot().r_Desc().PushBack("Legacy").r_Desc().PushBack("PrimaryCharts");
        ASSERT_TRUE(ws->Save());
    }
    Start();
    ASSERT_EQ(app->OpenWorkspace(path), 0);
    EXPECT_TRUE(app->m_pWorkspaceMgr->GetRoot().Exists("Legacy"));
    app->OnFileCloseWorkspace();
    app->ExitInstance();
    app.reset();

    Start({path});
    ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    DovraField renamed = app->m_pWorkspaceMgr->GetRoot().SelectItem("Charts");
    ASSERT_TRUE(renamed);
    // Only the parent gets a new name; its child is still found under the old one.
    EXPECT_TRUE(renamed.Exists("PrimaryCharts"));
    EXPECT_FALSE(app->m_pWorkspaceMgr->GetRoot().Exists("Legacy"));
    prompt.AnswerMessage(IDNO);   // the rename is a change: leave it unsaved
    EXPECT_TRUE(Exit());
}

// Bad input: every case reports an event naming the file, opens nothing,
// lists nothing and writes nothing.
struct BadFile {
    const char* name;
    // Puts the bad input at the path. It runs in the test body, before the program starts.
    std::function<void(const QString& path)> make;
    // Text that the reported event must contain besides the path.
    const char* message;
};

// GoogleTest finds this overload by its parameter type and prints the case's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const BadFile& f, std::ostream* os)
{
    *os << f.name;
}

class BadWorkspace : public ShellFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadWorkspace, IsRefusedWithoutAWorkspaceOrEntry)
{
    const QString path = Path("Bad.Vdeskws");
    GetParam().make(path);
    const QByteArray before = Bytes(path);
    Start({path});
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
    EXPECT_TRUE(app->RecentFiles().isEmpty());
    EXPECT_EQ(Title(), "Vantrodesk");
    ASSERT_GE(capture->Count(), 1u);
    const Qelpevent e = capture->Events().front();
    EXPECT_TRUE(e.GetMessage().contains(path)) << e.Text().toStdString();
    EXPECT_TRUE(e.GetMessage().contains(QString::fromUtf8(GetParam().message))) << e.Text().toStdString();
    EXPECT_EQ(Bytes(path), before);
    // The File menu's Open refuses it the same way, with the program's own name.
    capture->Clear();
    // The file answer is queued first, because the dialog is asked for inside the call that
    // follows.
    prompt.AnswerFile(path);
    app->OnFileOpenWorkspace();
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
    // Exactly one event is expected from the menu, counted from the clearing above, while the
    // start may report more than one.
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_TRUE(capture->Events().front().GetMessage().contains(path));
    EXPECT_EQ(Bytes(path), before);
}

// ASSERT_TRUE returns without a value on failure, so the helper must return void. The file is
// closed when `f` goes out of scope, before the program reads it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadWorkspace,
    ::testing::Values(
        BadFile{"Missing", [](const QString&) {}, "not found"},
        BadFile{"Folder", [](const QString& p) { QDir().mkpath(p); }, "folder"},
        BadFile{"Truncated", [](const QString& p) { WriteBytes(p, Bytes(ShippedSample()).left(100)); }, ""},
        BadFile{"BitFlipped",
                [](const QString& p) {
                    // Flips a single bit in the middle byte and keeps the length, so a byte 0x41
                    // there would become 0x51. Unlike the truncated case, the size gives no hint
                    // of the damage.
                    QByteArray b = Bytes(ShippedSample());
                    b[b.size() / 2] = char(b[b.size() / 2] ^ 0x10);
                    WriteBytes(p, b);
                },
                ""},
        BadFile{"NotAWorkspace",
                [](const QString& p) {
                    // Made by the same factory and save as the rename test's file, but with false
                    // passed to DeclareWorkspaceDefaults. The file is whole, so it must be refused
                    // for what it holds and not for damaged bytes.
                    std::unique_ptr<VantroMgr> store(VantroMgr::Factory(p, VantroMgr::ModeCreateKind));
                    DeclareWorkspaceDefaults(store.get(), false);
                    ASSERT_TRUE(store->Save());
                },
                "Invalid or corrupted Tickmoor workspace file"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

} // namespace

namespace {

class WithExplorer : public ShellFixture {};

// Follows one workspace from its tree through an opened chart to its closing, and checks that the
// explorer ends empty and the file keeps its bytes.
TEST_F(WithExplorer, ExplorerShowsTheWorkspaceAndLetsGoWhenItCloses)
{
    const QString path = Path("Sample.Vdeskws");
    CopySample(path);
    const QByteArray before = Bytes(path);
    Start({path});
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    QTreeWidgetItem* top = explorer->Tree()->GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), "Sample");
    EXPECT_EQ(top->childCount(), 4);   // the three sector folders of the sample and "Sample scan"
    EXPECT_EQ(top->child(3)->text(0), "Sample scan");
    EXPECT_FALSE(app->IsWorkspaceModified());

    // Opening a chart opens its price chart window on the sample store.
    QTreeWidgetItem* folder = top->child(0);
    ASSERT_NE(folder, nullptr);
    ASSERT_GT(folder->childCount(), 0);
    EXPECT_TRUE(explorer->OpenItem(folder->child(0), true));
    Pump();
    EXPECT_EQ(capture->Count(), 0u);
    // Checked with ASSERT because the next line takes the first view.
    ASSERT_EQ(app->MainFrame()->Views().size(), 1);
    EXPECT_EQ(app->MainFrame()->Views()[0]->Kind(), VantroTemplate::PriceChart);

    // The window keeps its view state in the chart node; No leaves the file as it was.
    prompt.AnswerMessage(IDNO);
    app->OnFileCloseWorkspace();
    // The tree has no root once the workspace is closed, so `top` and `folder` must not be used
    // from here on.
    EXPECT_EQ(explorer->Tree()->GetRootItem(), nullptr);
    EXPECT_EQ(explorer->windowTitle(), "Workspace Explorer");
    EXPECT_EQ(Bytes(path), before);
}

} // namespace
