// The script editor and the script buttons in the program: the Python Experts
// pane's request opens one editor per script through template 6 (a second
// request activates it), closing the program with a changed script asks first;
// the chart categories carry LOCAL, GLOBAL and Cancel and the "Scan" category
// its scan buttons, each disabled while no view of its kind is open.
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "VantroScriptView.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ShellTest;

namespace {

class ScriptEditorInFrame : public ShellFixture {};

QList<QAction*> ActionsNamed(CMainFrame* frame, const char* text)
{
    QList<QAction*> found;
    for (QAction* a : frame->findChildren<QAction*>())
        if (a->text() == QString::fromLatin1(text))
            found << a;
    return found;
}

TEST_F(ScriptEditorInFrame, TheExpertsRequestOpensOneEditorPerScript)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("trend.pya"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x = 1\n");
    }
    std::unique_ptr<VantroMgr> map(VantroMgr::Factory(dir.filePath(QStringLiteral("Experts.Vdeskpye")), VantroMgr::ModeCreate));
    ASSERT_TRUE(map);
    DovraField script = map->GetRoot().DeclareItem(QStringLiteral("trend.pya"));
    script.r_data() = file;
    WS_InsertDStore(map.get());

    WS_OpenScriptEditor(map.get(), script.GetQelpos());
    WS_OpenScriptEditor(map.get(), script.GetQelpos());
    Pump();
    EXPECT_EQ(capture->Count(), 0u);
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    auto* editor = dynamic_cast<VantroScriptView*>(frame->MdiArea()->subWindowList().front()->widget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("x = 1\n"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("trend.pya"));

    // A changed script: Exit asks, and Cancel keeps the program and the text.
    QTest::keyClicks(editor->Editor(), QStringLiteral("#"));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("trend.pya*"));
    prompt.AnswerMessage(IDCANCEL);
    EXPECT_FALSE(Exit());
    ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(editor->Editor()->toPlainText(), QStringLiteral("#x = 1\n"));
    // Closing every window asks again, and No leaves the file alone.
    prompt.AnswerMessage(IDNO);
    EXPECT_TRUE(frame->CloseAllDocuments(false));
    Pump();
    EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_TRUE(prompt.Questions()[0].text.startsWith(QStringLiteral("Save changes to ")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x = 1\n"));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
    g_lstDStores().removeAll(map.get());
}

TEST_F(ScriptEditorInFrame, TheChartAndScanCategoriesCarryTheirScriptButtons)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandUI();
    // One per chart category, answered by that kind's view only.
    for (const char* text : {"LOCAL", "GLOBAL", "Cancel"}) {
        const QList<QAction*> actions = ActionsNamed(frame, text);
        ASSERT_EQ(actions.size(), 2) << text;
        for (QAction* a : actions)
            EXPECT_FALSE(a->isEnabled()) << text;
    }
    for (const char* text : {"Step", "Run Auto", "Pause", "Rewind", "View Scan Chart", "Reference Date"}) {
        const QList<QAction*> actions = ActionsNamed(frame, text);
        ASSERT_EQ(actions.size(), 1) << text;
        EXPECT_FALSE(actions.front()->isEnabled()) << text;
    }
    EXPECT_FALSE(frame->IsCategoryVisible(ID_CONTEXT_VIEW_ScriptScan));
}

} // namespace
