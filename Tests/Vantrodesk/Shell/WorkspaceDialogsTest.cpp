// The Workspace Explorer's configuration commands in the running program run the
// dialog library's dialogs.
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "WSChartsCommands.h"
#include "WSWorkspace.h"

#include <QDialog>
#include <QLineEdit>

using namespace ShellTest;

namespace {

class WorkspaceDialogs : public ShellFixture
{
protected:
    // Queues the answer for a dialog, so it must be called before the command that opens one. Each
    // number is the object name of a QLineEdit that must exist in that dialog. The texts are
    // captured by value because the lambda runs after Fill has returned; caption must still be
    // alive then.
    void Fill(const QList<QPair<int, QString>>& texts, QString* caption = nullptr)
    {
        prompt.AnswerDialog([texts, caption](QDialog& d) {
            if (caption)
                *caption = d.windowTitle();
            for (const auto& t : texts)
                d.findChild<QLineEdit*>(QString::number(t.first))->setText(t.second);
            d.accept();
        });
    }
};

TEST_F(WorkspaceDialogs, ExplorerCommandsRunTheConfigurationDialogs)
{
    const QString ws = Path("Desk.Vdeskws");
    WriteSample(ws);
    Start({ws});
    VantroMgr* mgr = app->m_pWorkspaceMgr;
    ASSERT_NE(mgr, nullptr);
    const DovraField root = mgr->GetRoot();
    DovraField miners = root.r_Desc().PushBack("Miners");
    miners.r_Attr().DeclareItem("$Folder");
    root.r_Desc().PushBack("Banks").r_Attr().DeclareItem("$Folder");
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    ASSERT_NE(explorer, nullptr);
    // The folders were pushed straight into the store, so the view is refreshed before the tree is
    // searched for them.
    explorer->RefreshView();
    CVantroTreeCtrl* tree = explorer->Tree();

    ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));
    QString caption;
    Fill({{2046, "Miners and banks"}, {2084, "https://news.example.org/"}}, &caption);
    EXPECT_TRUE(Vantro_ExecuteCommand(explorer, ID_WSCHARTS_CONFIG));
    EXPECT_EQ(caption, "Workspace Explorer Configuration Dialog - " + mgr->GetRootname());
    EXPECT_EQ(WS_ConfigText(mgr, "Description"), "Miners and banks");
    EXPECT_EQ(WS_ConfigText(mgr, "NewsFeedURL1"), "https://news.example.org/");

    // A folder renamed onto a sibling's name is refused; another name is taken.
    ASSERT_TRUE(tree->SelectItem(tree->FindItem(miners.GetQelpos())));
    // The typed name differs from the sibling "Banks" in case alone, so this also shows that the
    // clash test ignores case.
    Fill({{2004, "banks"}});
    // The command's result is left unchecked here; the unchanged name and the single captured
    // event show the refusal.
    Vantro_ExecuteCommand(explorer, ID_WSCHARTS_FOLDER_CONFIG);
    EXPECT_EQ(miners.GetName(), "Miners");
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_EQ(capture->Events()[0].GetMessage(), "Workspace folder name already exists");
    // Without this the refusal's event would still be counted in the final check, which expects
    // none from the second attempt.
    capture->Clear();
    // Field 2004 holds the folder's name and field 2000 ends up in its Description attribute, as
    // the checks below read them back.
    Fill({{2004, "Mining"}, {2000, "Diggers"}});
    EXPECT_TRUE(Vantro_ExecuteCommand(explorer, ID_WSCHARTS_FOLDER_CONFIG));
    EXPECT_EQ(miners.GetName(), "Mining");
    EXPECT_EQ(miners.r_Attr().SelectItem("Description").r_data().c_wstr(), "Diggers");
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
