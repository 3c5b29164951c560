// File > Save follows what is unsaved in the active window, and its key works
// wherever the focus is: a script editor with changes saves its script; a chart
// window, whose state lives in the workspace file, saves the workspace and its "*"
// goes. Given through the File menu, Ctrl+S in the window and Ctrl+S with the
// focus in a dock.
#include "CommandWalk.h"

#include "DovrauiMessage.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/VantroplotCodes.h"

#include "CMainFrame.h"
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "VantroMgr.h"
#include "VantroScriptView.h"
#include "WSAdvisorSample.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

namespace SaveFollowsTest {
using namespace CommandWalkTest;

enum class Window { Script, PriceChart };
enum class Road { FileMenu, CtrlSInTheWindow, CtrlSInADock };

// One row of the table. The window picks the branch of the test body and the road picks how Give
// sends the command, so any window can be paired with any road.
struct SaveCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    Window window;
    Road road;
};

// Two windows by three roads, written out as six rows. A new Window or Road value is tested only
// once rows for it are added here.
const SaveCase kCases[] = {
    {"ScriptByFileMenu", Window::Script, Road::FileMenu},
    {"ScriptByCtrlSInTheEditor", Window::Script, Road::CtrlSInTheWindow},
    {"ScriptByCtrlSInADock", Window::Script, Road::CtrlSInADock},
    {"ChartByFileMenu", Window::PriceChart, Road::FileMenu},
    {"ChartByCtrlSInTheChart", Window::PriceChart, Road::CtrlSInTheWindow},
    {"ChartByCtrlSInADock", Window::PriceChart, Road::CtrlSInADock},
};

class SaveFollows : public CommandWalk, public ::testing::WithParamInterface<SaveCase>
{
protected:
    // Finds the entry by its command id, since its text changes with what there is to save.
    // Returns null when the File menu holds no such entry.
    QAction* FileSaveEntry()
    {
        // Brings the entry's text and enabled state up to date first; callers judge both straight
        // after this call.
        app->MainFrame()->UpdateCommandUI();
        // Titles carry a mnemonic mark, so "&File" is compared as "File".
        for (QAction* title : app->MainFrame()->Menus()->actions())
            if (title->menu() && title->text().remove(u'&') == QStringLiteral("File"))
                for (QAction* a : title->menu()->actions())
                    if (IdOf(a) == UINT(ID_FILE_SAVE_WORKSPACE))
                        return a;
        return nullptr;
    }
    void ChooseSaveInFileMenu()
    {
        QMenuBar* bar = app->MainFrame()->Menus();
        QAction* title = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->text().remove(u'&') == QStringLiteral("File"))
                title = a;
        ASSERT_NE(title, nullptr);
        QMenu* menu = title->menu();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        // The entry is clicked by its place in the menu, so the menu has to be on screen first.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return menu->isVisible(); }, 10000));
        QAction* entry = FileSaveEntry();
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        Settle();
    }
    // Sends the save by the given road and lets the program settle. Only the road through the
    // window uses inWindow.
    void Give(Road road, QWidget* inWindow)
    {
        switch (road) {
        // Returns at once because the menu helper settles by itself; the two key roads share the
        // Settle below.
        case Road::FileMenu: ChooseSaveInFileMenu(); return;
        case Road::CtrlSInTheWindow:
            inWindow->setFocus();
            QTest::keyClick(inWindow, Qt::Key_S, Qt::ControlModifier);
            break;
        case Road::CtrlSInADock: {
            // The key goes to the workspace tree, outside the window with the changes, which stays
            // the one to be saved.
            QWidget* tree = app->MainFrame()->WorkspaceWnd()->Tree();
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
            break;
        }
        }
        Settle();
    }
};

// Both branches take the same path: nothing to save at first, one change that brings the "*", Save
// offered, the save given by the case's road, then the "*" gone and the change found on disk.
TEST_P(SaveFollows, SaveIsOfferedForWhatIsUnsavedAndSavesIt)
{
    const SaveCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    const QString workspace = app->m_pWorkspaceMgr->GetFilename();
    if (c.window == Window::Script) {
        ASSERT_NO_FATAL_FAILURE(ChooseOnSampleScript(WSAdvisorSample::ChartScript, ExpertsCmd::ViewScript));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Script)) != nullptr; }, 10000));
        auto* editor = qobject_cast<VantroScriptView*>(ViewOf(int(VantroTemplate::Script)));
        ASSERT_NE(editor, nullptr);
        Activate(editor);
        const QString file = editor->Doc().GetPathName();
        ASSERT_FALSE(FileSaveEntry()->text().startsWith(QStringLiteral("&Save Means"))) << "nothing of the script to save yet";
        // The user types a line at the top.
        editor->Editor()->setFocus();
        // The text and Return go in at the start of the script, so the old first line moves down
        // to line two.
        QTest::keyClicks(editor->Editor(), QStringLiteral("NOTE = 1"));
        QTest::keyClick(editor->Editor(), Qt::Key_Return);
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return editor->windowTitle().endsWith(u'*'); }, 5000));
        QAction* save = FileSaveEntry();
        ASSERT_NE(save, nullptr);
        EXPECT_TRUE(save->isEnabled()) << "Save is offered while the script shows *";
        EXPECT_TRUE(save->text().startsWith(QStringLiteral("&Save ") + WSAdvisorSample::ChartScript + u'*'))
            << save->text().toStdString();
        Give(c.road, editor->Editor());
        // The file is read only after the "*" has gone, since that is the sign that the save is
        // done.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !editor->windowTitle().endsWith(u'*'); }, 5000)) << "still unsaved";
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Read without text translation, so the line must end in a bare "\n"; "NOTE = 1\r\n" would
        // fail.
        EXPECT_TRUE(f.readAll().startsWith("NOTE = 1\n"));
    } else {
        Activate(price);
        // Opening the sample and its chart changed the workspace: saved first, as setup.
        app->OnFileSaveWorkspace();
        Settle();
        // Taken after the setup save, so a difference at the end can come only from what is
        // changed below.
        const QByteArray before = ShellTest::Bytes(workspace);
        ASSERT_FALSE(app->IsWorkspaceModified());
        EXPECT_FALSE(FileSaveEntry()->isEnabled()) << "nothing to save yet";
        // A chart property changed: the window shows "*".
        Vantro_SendMessage(price, WMChart_PropsChanged, 0, 0);
        ASSERT_TRUE(ClickRibbon(ChartCmd::PeriodWeekly));
        Settle();
        ASSERT_TRUE(price->windowTitle().endsWith(u'*')) << price->windowTitle().toStdString();
        EXPECT_TRUE(FileSaveEntry()->isEnabled()) << "Save is offered while the chart shows *";
        Give(c.road, price->PriceChart());
        EXPECT_FALSE(price->windowTitle().endsWith(u'*')) << price->windowTitle().toStdString();
        EXPECT_FALSE(app->IsWorkspaceModified());
        EXPECT_FALSE(FileSaveEntry()->isEnabled()) << "all saved";
        // Compares whole contents: it proves that the file was written anew with other bytes, not
        // which bytes hold the period.
        EXPECT_NE(ShellTest::Bytes(workspace), before) << "the chart's new period is in the workspace file";
    }
    // Holds for both branches: a save that reports an error fails the case even if the "*" went
    // away.
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Shell, SaveFollows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace SaveFollowsTest
