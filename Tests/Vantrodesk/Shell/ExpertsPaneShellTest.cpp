// The Python Experts pane in the running program: New through the frame's
// command, a map made in the dialog library's map dialog showing its folder,
// one pane at most, restored with the workspace, and its scripts found by the
// program's mapped-script lookup; nothing runs on the way.
#include "CVantroTreeCtrl.h"
#include "CWSEAdvisorView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace ShellTest;

namespace {

class ExpertsShell : public ShellFixture
{
protected:
    CWSEAdvisorView* Pane() const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(WSKey::WSAdvisor))
            if (p)
                return dynamic_cast<CWSEAdvisorView*>(p);
        return nullptr;
    }
};

} // namespace

TEST_F(ExpertsShell, NewMapShowsItsFolderAndComesBackWithTheWorkspace)
{
    const QString scripts = Path(QStringLiteral("scripts"));
    const QString marker = Path(QStringLiteral("ran.txt"));
    QDir().mkpath(scripts);
    {
        QFile f(scripts + QStringLiteral("/a.pya"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("open(r'" + marker.toUtf8() + "', 'a').write('x')\n");
    }
    Start();
    CMainFrame* frame = app->MainFrame();
    prompt.AnswerFile(Path(QStringLiteral("Desk.Vdeskws")));
    app->OnFileNewWorkspace();
    Pump();

    const QString mapFile = Path(QStringLiteral("Advisors.Vdeskpye"));
    prompt.AnswerFile(mapFile);
    EXPECT_TRUE(frame->OnCommand(ID_FILE_NEW_WSADVISOR));
    Pump();
    CWSEAdvisorView* pane = Pane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->GetVantroMgr());
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Python Experts Explorer - Advisors"));

    // "Map Python Experts..." runs the library's map dialog.
    prompt.AnswerDialog([&](QDialog& d) {
        d.findChild<QLineEdit*>(QStringLiteral("2004"))->setText(QStringLiteral("Charts"));
        d.findChild<QLineEdit*>(QStringLiteral("2003"))->setText(scripts);
        d.findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    ASSERT_TRUE(pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->GetRootItem()));
    EXPECT_TRUE(pane->RunCommand(ExpertsCmd::MapExperts));
    Pump();
    const DovraField script = pane->GetVantroMgr()->GetRoot().SelectObject(QStringLiteral("Advisors\\Charts\\a.pya"));
    ASSERT_TRUE(script);
    EXPECT_TRUE(pane->TreeCtrl()->FindItem(script.GetQelpos()));

    // One advisor map pane at most.
    capture->Clear();
    prompt.AnswerFile(Path(QStringLiteral("Other.Vdeskpye")));
    frame->OnCommand(ID_FILE_NEW_WSADVISOR);
    Pump();
    EXPECT_TRUE(ErrorMessages().join('\n').contains(QStringLiteral("Attempt to exceed Workspace Advisor limit[=1]")))
        << qPrintable(ErrorMessages().join('\n'));

    app->OnFileSaveWorkspace();
    app->OnFileCloseWorkspace();
    EXPECT_FALSE(Pane());

    // Reopened: the map is restored from the workspace's list, its folder shown again,
    // and the program's lookup finds the script through it; nothing ran.
    capture->Clear();
    EXPECT_EQ(app->OpenWorkspace(Path(QStringLiteral("Desk.Vdeskws"))), 0);
    Pump();
    pane = Pane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->GetVantroMgr());
    EXPECT_TRUE(ErrorMessages().isEmpty()) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(pane->GetVantroMgr()->GetRoot().SelectObject(QStringLiteral("Advisors\\Charts\\a.pya")));
    ASSERT_TRUE(WS_AdvisorMaps());
    QString why;
    const std::optional<WSMappedScript> found = WS_AdvisorMaps()->FindScript(QStringLiteral("Advisors\\Charts\\a.pya"), why);
    ASSERT_TRUE(found) << qPrintable(why);
    EXPECT_TRUE(WS_ScriptRefusal(*found, WSScriptUse::Chart).isEmpty());
    EXPECT_FALSE(QFile::exists(marker));
    app->OnFileCloseWorkspace();
}
