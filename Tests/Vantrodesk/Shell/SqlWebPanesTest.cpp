// The SQL and web store panes in the running program: New through the frame's
// commands, restored with the workspace, a web store file that lost its marker
// refused at reopen and left as it was, Release through the pane's own command.
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

using namespace ShellTest;

namespace {

class SqlWebPanes : public ShellFixture
{
protected:
    QList<CWSExplorerView*> PanesOf(const QString& kind) const
    {
        QList<CWSExplorerView*> out;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(kind))
            if (p)
                out.append(p);
        return out;
    }
};

} // namespace

TEST_F(SqlWebPanes, NewRestoreRefuseAndRelease)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    const QString wsPath = Path(QStringLiteral("Desk.Vdeskws"));
    prompt.AnswerFile(wsPath);
    app->OnFileNewWorkspace();
    Pump();

    const QString sql = Path(QStringLiteral("Quotes.VdeskSQL"));
    const QString web = Path(QStringLiteral("Links.VdeskWEB"));
    prompt.AnswerFile(sql);
    EXPECT_TRUE(frame->OnCommand(ID_FILE_NEW_DEDUVIV));
    prompt.AnswerFile(web);
    EXPECT_TRUE(frame->OnCommand(ID_FILE_NEW_WDSTORE));
    ASSERT_EQ(PanesOf(QStringLiteral("DEDuviv")).size(), 1);
    ASSERT_EQ(PanesOf(QStringLiteral("WDStore")).size(), 1);
    EXPECT_EQ(PanesOf(QStringLiteral("DEDuviv"))[0]->windowTitle(), QStringLiteral("DEDuviv View - Quotes"));
    app->OnFileSaveWorkspace();
    app->OnFileCloseWorkspace();
    EXPECT_TRUE(PanesOf(QStringLiteral("DEDuviv")).isEmpty());

    // The web store loses its marker while the workspace is closed.
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(web, VantroMgr::ModeOpen));
        ASSERT_TRUE(mgr);
        mgr->GetRoot().r_Attr().Delete(QStringLiteral("$WDStore"));
        ASSERT_TRUE(mgr->Save());
    }
    const QByteArray webBefore = Bytes(web);
    capture->Clear();
    EXPECT_EQ(app->OpenWorkspace(wsPath), 0);
    Pump();
    ASSERT_EQ(PanesOf(QStringLiteral("DEDuviv")).size(), 1);
    ASSERT_NE(PanesOf(QStringLiteral("DEDuviv"))[0]->GetVantroMgr(), nullptr);
    EXPECT_EQ(PanesOf(QStringLiteral("DEDuviv"))[0]->GetVantroMgr()->GetFilename(), sql);
    EXPECT_TRUE(ErrorMessages().join('\n').contains(QStringLiteral("Invalid or corrupted Web Data Store file")))
        << qPrintable(ErrorMessages().join('\n'));
    for (CWSExplorerView* p : PanesOf(QStringLiteral("WDStore")))
        EXPECT_EQ(p->GetVantroMgr(), nullptr);

    // Release at once, without a question.
    CWSExplorerView* pane = PanesOf(QStringLiteral("DEDuviv"))[0];
    EXPECT_TRUE(pane->OnCmdMsg(UINT(DEDuvivCmd::Release), nullptr));
    EXPECT_SOON_TRUE(PanesOf(QStringLiteral("DEDuviv")).isEmpty());
    EXPECT_EQ(app->m_pWorkspaceMgr->GetRoot().r_Attr().SelectItem(QStringLiteral("DEDuviv")).GetCount(), 0);
    prompt.AnswerMessage(IDYES);   // the workspace lost the entry: saved
    app->OnFileCloseWorkspace();
    EXPECT_EQ(Bytes(web), webBefore);
}
