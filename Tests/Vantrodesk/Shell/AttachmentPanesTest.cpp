// The frame's attachment panes in the running program, on the portfolio kind
// the program registers: commands follow the workspace, Attach docks a pane
// beside the Workspace Explorer, close and reopen restore it, Release drops it.
#include "CWSExplorerView.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include <QAction>
#include <QFile>

using namespace ShellTest;

namespace {
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class AttachmentPanes : public ShellFixture
{
protected:
    QString MakeFolio(const QString& name)
    {
        const QString path = Path(name);
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        EXPECT_TRUE(mgr);
        mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        EXPECT_TRUE(mgr->Save());
        return path;
    }
    QList<CWSExplorerView*> Folios() const
    {
        QList<CWSExplorerView*> out;
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QStringLiteral("WSFolio")))
            if (p)
                out.append(p);
        return out;
    }
};
} // namespace

TEST_F(AttachmentPanes, AttachCloseReopenAndRelease)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->Action(ID_FILE_OPEN_PORTFOLIO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_FILE_NEW_PORTFOLIO)->isEnabled());

    const QString wsPath = Path(QStringLiteral("Desk.Vdeskws"));
    prompt.AnswerFile(wsPath);
    app->OnFileNewWorkspace();
    Pump();
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->Action(ID_FILE_OPEN_PORTFOLIO)->isEnabled());

    const QString folio = MakeFolio(QStringLiteral("Book.Vdeskpfo"));
    const QByteArray before = FileBytes(folio);
    prompt.AnswerFile(folio);
    EXPECT_TRUE(frame->OnCommand(ID_FILE_OPEN_PORTFOLIO));
    ASSERT_EQ(Folios().size(), 1);
    EXPECT_EQ(Folios()[0]->objectName(), QStringLiteral("WSF1"));
    EXPECT_EQ(Folios()[0]->windowTitle(), QStringLiteral("Portfolio Attachment - Book"));
    EXPECT_TRUE(frame->tabifiedDockWidgets(frame->WorkspaceWnd()).contains(Folios()[0]));
    app->OnFileSaveWorkspace();

    app->OnFileCloseWorkspace();
    EXPECT_TRUE(Folios().isEmpty());
    EXPECT_EQ(FileBytes(folio), before);   // unchanged: not written

    EXPECT_EQ(app->OpenWorkspace(wsPath), 0);
    Pump();
    ASSERT_EQ(Folios().size(), 1);
    ASSERT_NE(Folios()[0]->GetVantroMgr(), nullptr);
    EXPECT_EQ(Folios()[0]->GetVantroMgr()->GetFilename(), folio);

    prompt.AnswerMessage(IDYES);
    Folios()[0]->OnRelease();
    Pump();
    EXPECT_TRUE(Folios().isEmpty());
    EXPECT_FALSE(app->m_pWorkspaceMgr->GetRoot().r_Attr().SelectItem(QStringLiteral("WSFolio")).GetCount() > 0);
    EXPECT_EQ(FileBytes(folio), before);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}
