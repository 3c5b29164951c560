// Smaller parts of the program: the configuration store, Save All, the about box.
#include "CAboutDlg.h"
#include "DovrauiText.h"
#include "DovrauiWeb.h"
#include "ShellFixture.h"
#include "VantroMgr.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

using namespace ShellTest;

namespace {

// Runs the program through the fixture and checks the traces its parts leave. Each test sets up
// its input, calls Start, acts on the application object or main frame, then looks at the result
// from outside. The two store tests change an item in memory, let the program save it, and read
// the file back through the factory, so a change that never reached the disk fails them. The
// dialog test swaps in its own URL opener and a scripted answer before it issues the command.
class ProgramParts : public ShellFixture {};

TEST_F(ProgramParts, BrokenConfigurationStoreIsMadeAnewAndSavedAtExit)
{
    const QString config = CWinApp_LocalAppDataFilePath("Vantrodesk.Qelpconfig");
    ASSERT_FALSE(config.isEmpty());
    {
        // The inner scope destroys the QFile, which flushes and closes it, so Start finds these
        // bytes on disk.
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a store");
    }
    Start();
    ASSERT_NE(app->GetQelpconfig(), nullptr);
    EXPECT_TRUE(app->GetQelpconfig()->GetRoot().Exists("Classes"));
    app->GetQelpconfig()->GetRoot().SelectItem("Classes").DeclareItem("CZAZezozListView");
    app->ExitInstance();
    // The application object is destroyed before the file is opened again, so what is read back
    // comes from the file alone.
    app.reset();
    EXPECT_TRUE(VantroMgr_IsValid(config));
    std::unique_ptr<VantroMgr> reread(VantroMgr::Factory(config, VantroMgr::ModeOpen));
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->GetRoot().SelectItem("Classes").Exists("CZAZezozListView"));
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(ProgramParts, SaveAllSavesTheChangedWorkspace)
{
    const QString path = Path("All.Vdeskws");
    WriteSample(path);
    Start({path});
    app->m_pWorkspaceMgr->GetRoot().r_Desc().PushBack("Saved by Save All");
    app->MainFrame()->OnCommand(ID_FILE_SAVEALL);
    Pump();
    EXPECT_FALSE(app->IsWorkspaceModified());
    std::unique_ptr<VantroMgr> reread(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(reread);
    EXPECT_TRUE(reread->GetRoot().Exists("Saved by Save All"));
}

TEST_F(ProgramParts, AboutBoxShowsTheVersionAndOpensTheHomePageOutside)
{
    Start();
    QStringList browser;
    // The lambda captures the local list by reference, so the previous opener has to be put back
    // before this test returns.
    VantroUrlOpener previous = Vantro_SetUrlOpener([&](const QUrl& url) {
        browser << url.toString();
        return true;
    });
    QString version;
    // The answer is set up before the command, because the dialog is handled while OnCommand or
    // Pump runs.
    prompt.AnswerDialog([&](QDialog& dialog) {
        version = dialog.findChild<QLabel*>("Version")->text();
        dialog.findChild<QPushButton*>("HomePage")->click();
        dialog.accept();
    });
    app->MainFrame()->OnCommand(ID_APP_ABOUT);
    Pump();
    Vantro_SetUrlOpener(previous);
    EXPECT_EQ(version, "Tickmoor version 1.1.00 build 10825 8th May, 2019");
    EXPECT_EQ(browser, QStringList{CAboutDlg::HomePage()});
}

} // namespace
