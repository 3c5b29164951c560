// The command walk over the panes: every popup of every pane kind (the Workspace
// Explorer, the product and personal store panes and the Python Experts pane of the
// sample; portfolio, modelling, SQL and web store panes made new), one item of each
// popup the pane's tree shows and its empty part, every enabled entry chosen and
// required to show an effect.
#include "CommandWalk.h"

#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "TestSupport.h"
#include "WSChartsCommands.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QMenu>
#include <QTreeWidgetItemIterator>

using namespace CommandWalkTest;

namespace {

class WalkPanes : public CommandWalk
{
protected:
    // A new store of the kind through the frame's New command, its file chosen.
    CWSExplorerView* NewPane(const QString& kind, int command, const QString& file)
    {
        VantroScriptedPrompt answers;
        VantroPromptScope scope(answers);
        answers.AnswerFile(Path(file));
        answers.AnswerFolder(Path(file));
        EXPECT_TRUE(app->MainFrame()->OnCommand(command)) << kind.toStdString();
        Settle();
        return PaneOf(kind);
    }
};

class WalkSamplePanes : public WalkPanes
{
};

TEST_F(WalkSamplePanes, ProductStorePane)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* pane = PaneOf(WSKey::ZQStore);
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(WalkPane(QStringLiteral("product store"), pane), 20);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkSamplePanes, PersonalStorePane)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* pane = PaneOf(WSKey::ZAZezoz);
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(WalkPane(QStringLiteral("personal store"), pane), 10);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkSamplePanes, PythonExpertsPane)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* pane = PaneOf(WSKey::WSAdvisor);
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(WalkPane(QStringLiteral("Python Experts"), pane), 5);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkSamplePanes, WorkspaceExplorer)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    CVantroTreeCtrl* tree = explorer->Tree();
    tree->expandAll();
    // One item of each popup: the last of its kind, so that a price chart's View opens a
    // window (the walk's open chart is the first).
    QMap<int, Qelpos> byPopup;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        byPopup.insert(explorer->ContextPopupFor(*it), tree->GetItemQelpos(*it));
    ASSERT_GE(byPopup.size(), 4);
    int n = 0;
    WalkRules rules;
    rules.last = [](UINT id, const QString&) { return id == ID_WSCHARTS_REMOVE || id == ID_WSCHARTS_CUT; };
    // Every entry here changes the workspace, the clipboard, the tree or the windows, or
    // asks something: none is excused by the walk's list of entries with nothing to do
    // (a Paste offered once Copy filled the clipboard adds a node here), but the check
    // of a sound workspace.
    rules.alwaysJudged = [](UINT id) { return id != ID_WSCHARTS_ASSERTVALID; };
    for (auto it = byPopup.constBegin(); it != byPopup.constEnd(); ++it) {
        const Qelpos position = it.value();
        auto open = [=]() -> QMenu* {
            tree->expandAll();
            QTreeWidgetItem* item = tree->FindItem(position);
            if (!item)
                return nullptr;
            tree->scrollToItem(item);
            emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
            return VantroMenu_SubMenu(explorer->ContextMenu(), explorer->ContextPopupFor(item));
        };
        n += WalkPopup(QStringLiteral("Workspace Explorer popup %1").arg(it.key()), open, rules);
    }
    EXPECT_GT(n, 20);
    EXPECT_WALK_CLEAN();
    // Every entry of the popups walked showed its effect somewhere: one never enabled
    // where it applies, or never offered (a Paste after a Copy that put nothing on the
    // clipboard), did nothing the user could see. Entries that never apply here are
    // excepted, and so is the check of a sound workspace, and Defragment, which waits
    // until no chart window of the workspace is open.
    QSet<UINT> exempt{ID_WSCHARTS_ASSERTVALID, ID_WSCHARTS_DEFRAGMENT};
    for (UINT id : kWSChartsNeverEnabled)
        exempt << id;
    for (UINT id : kWSChartsIgnored)
        exempt << id;
    QStringList without;
    for (auto it = byPopup.constBegin(); it != byPopup.constEnd(); ++it)
        for (QAction* a : Commands(VantroMenu_SubMenu(explorer->ContextMenu(), it.key())))
            if (!exempt.contains(IdOf(a)) && !effectIds.contains(IdOf(a)))
                without << QStringLiteral("popup %1: %2 (%3)").arg(it.key()).arg(a->text()).arg(IdOf(a));
    without.removeDuplicates();
    EXPECT_TRUE(without.isEmpty()) << "entries that never showed an effect:" << qPrintable(Lines(without));
}

class WalkNewPanes : public WalkPanes
{
};

TEST_F(WalkNewPanes, PortfolioAndModellingPanes)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* folio = NewPane(WSKey::WSFolio, ID_FILE_NEW_PORTFOLIO, QStringLiteral("Book.Vdeskpfo"));
    ASSERT_NE(folio, nullptr);
    CWSExplorerView* model = NewPane(WSKey::WSModel, ID_FILE_NEW_WSMODEL, QStringLiteral("Model.Vdeskpmo"));
    ASSERT_NE(model, nullptr);
    int n = WalkPane(QStringLiteral("portfolio"), folio);
    n += WalkPane(QStringLiteral("modelling"), model);
    EXPECT_GT(n, 4);
    EXPECT_WALK_CLEAN();
}

TEST_F(WalkNewPanes, SqlAndWebStorePanes)
{
    ASSERT_NE(OpenSample(), nullptr);
    CWSExplorerView* sql = NewPane(WSKey::DEDuviv, ID_FILE_NEW_DEDUVIV, QStringLiteral("Quotes.VdeskSQL"));
    ASSERT_NE(sql, nullptr);
    CWSExplorerView* web = NewPane(WSKey::WDStore, ID_FILE_NEW_WDSTORE, QStringLiteral("Links.VdeskWEB"));
    ASSERT_NE(web, nullptr);
    int n = WalkPane(QStringLiteral("SQL store"), sql);
    n += WalkPane(QStringLiteral("web store"), web);
    EXPECT_GT(n, 4);
    EXPECT_WALK_CLEAN();
}

} // namespace
