// The Python Experts pane in the running program: New through the frame's
// command, a map made in the dialog library's map dialog showing its folder,
// one pane at most, restored with the workspace, and its scripts found by the
// program's mapped-script lookup; nothing runs on the way. Scripts written,
// renamed and removed in the mapped folder while the program runs show in the
// pane without a refresh, the folder removed and made again included.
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
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <functional>

using namespace ShellTest;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes = "print('x')\n")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
    f.write(bytes);
}

// The labels shown below an item, a folder's as "folder/label", in the tree's order.
QStringList Shown(QTreeWidgetItem* item, const QString& prefix = QString())
{
    QStringList labels;
    for (int i = 0; item && i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        labels << prefix + child->text(0);
        labels += Shown(child, prefix + child->text(0) + QLatin1Char('/'));
    }
    return labels;
}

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
    // A new workspace with a new map file "Advisors", and the map "Charts" of
    // `folder` made in the map dialog as the user makes it; both saved.
    CWSEAdvisorView* NewMap(const QString& folder)
    {
        prompt.AnswerFile(Path(QStringLiteral("Desk.Vdeskws")));
        app->OnFileNewWorkspace();
        Pump();
        prompt.AnswerFile(Path(QStringLiteral("Advisors.Vdeskpye")));
        EXPECT_TRUE(app->MainFrame()->OnCommand(ID_FILE_NEW_WSADVISOR));
        Pump();
        CWSEAdvisorView* pane = Pane();
        if (!pane || !pane->GetVantroMgr())
            return nullptr;
        prompt.AnswerDialog([&](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("2004"))->setText(QStringLiteral("Charts"));
            d.findChild<QLineEdit*>(QStringLiteral("2003"))->setText(folder);
            d.findChild<QPushButton*>(QString::number(IDOK))->click();
        });
        EXPECT_TRUE(pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->GetRootItem()));
        EXPECT_TRUE(pane->RunCommand(ExpertsCmd::MapExperts));
        Pump();
        EXPECT_TRUE(pane->RunCommand(ExpertsCmd::Save));
        app->OnFileSaveWorkspace();
        Pump();
        return pane;
    }
    // The map's item in the pane's tree; null when not shown.
    QTreeWidgetItem* MapItem(CWSEAdvisorView* pane) const
    {
        const DovraField map = pane->GetVantroMgr()->GetRoot().SelectObject(QStringLiteral("Advisors\\Charts"));
        return map ? pane->TreeCtrl()->FindItem(map.GetQelpos()) : nullptr;
    }
    // The item shown below the map with that label path ("sub/b.pya"); null when none.
    QTreeWidgetItem* ShownItem(CWSEAdvisorView* pane, const QString& labels) const
    {
        QTreeWidgetItem* item = MapItem(pane);
        for (const QString& label : labels.split(QLatin1Char('/'))) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; item && i < item->childCount() && !next; ++i)
                if (item->child(i)->text(0) == label)
                    next = item->child(i);
            item = next;
        }
        return item;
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
    // "Map Python Experts..." runs the library's map dialog.
    CWSEAdvisorView* pane = NewMap(scripts);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Python Experts Explorer - Advisors"));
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

// ---- the mapped folder watched ----------------------------------------------------------

namespace {

// One change made on disk while the program runs, and what the map shows after it.
struct DiskChange {
    const char* name;
    std::function<void(const QString& folder)> make;
    QStringList shown;   // below the map, in the tree's order (folders first)
};

void Rename(const QString& from, const QString& to)
{
    ASSERT_TRUE(QFile::rename(from, to)) << qPrintable(from);
}

} // namespace

TEST_F(ExpertsShell, ScriptsWrittenRenamedAndRemovedInTheFolderShowWhileTheProgramRuns)
{
    const QString scripts = Path(QStringLiteral("SampleScripts"));
    ASSERT_TRUE(QDir().mkpath(scripts + QStringLiteral("/sub")));
    WriteFile(scripts + QStringLiteral("/0.pya"));
    WriteFile(scripts + QStringLiteral("/a.pya"));
    WriteFile(scripts + QStringLiteral("/sub/b.pya"));
    Start();
    CWSEAdvisorView* pane = NewMap(scripts);
    ASSERT_TRUE(pane);
    ASSERT_EQ(Shown(MapItem(pane)), (QStringList{"sub", "sub/b.pya", "0.pya", "a.pya"}));
    // The user's view of the map: its folder open, a script chosen.
    ShownItem(pane, QStringLiteral("sub"))->setExpanded(true);
    ASSERT_TRUE(pane->TreeCtrl()->SelectItem(ShownItem(pane, QStringLiteral("a.pya"))));

    const std::vector<DiskChange> changes = {
        {"a script before the chosen one removed", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/0.pya")); },
         {"sub", "sub/b.pya", "a.pya"}},
        {"four scripts written", [](const QString& f) {
             for (const char* name : {"w1.pya", "w2.pya", "w3.pya", "w4.pya"})
                 WriteFile(f + QLatin1Char('/') + QLatin1String(name));
         }, {"sub", "sub/b.pya", "a.pya", "w1.pya", "w2.pya", "w3.pya", "w4.pya"}},
        {"a script renamed", [](const QString& f) { Rename(f + "/w1.pya", f + "/r1.pya"); },
         {"sub", "sub/b.pya", "a.pya", "r1.pya", "w2.pya", "w3.pya", "w4.pya"}},
        {"a script removed", [](const QString& f) { ASSERT_TRUE(QFile::remove(f + "/w2.pya")); },
         {"sub", "sub/b.pya", "a.pya", "r1.pya", "w3.pya", "w4.pya"}},
        {"a script written in a sub-folder", [](const QString& f) { WriteFile(f + "/sub/c.pya"); },
         {"sub", "sub/b.pya", "sub/c.pya", "a.pya", "r1.pya", "w3.pya", "w4.pya"}},
        {"a new sub-folder with a script at once", [](const QString& f) {
             ASSERT_TRUE(QDir().mkpath(f + "/new"));
             WriteFile(f + "/new/d.pys");
         }, {"new", "new/d.pys", "sub", "sub/b.pya", "sub/c.pya", "a.pya", "r1.pya", "w3.pya", "w4.pya"}},
        {"a script written in the new sub-folder", [](const QString& f) { WriteFile(f + "/new/e.py"); },
         {"new", "new/d.pys", "new/e.py", "sub", "sub/b.pya", "sub/c.pya", "a.pya", "r1.pya", "w3.pya", "w4.pya"}},
        {"a sub-folder renamed", [](const QString& f) { Rename(f + "/new", f + "/newer"); },
         {"newer", "newer/d.pys", "newer/e.py", "sub", "sub/b.pya", "sub/c.pya", "a.pya", "r1.pya", "w3.pya", "w4.pya"}},
    };
    for (const DiskChange& change : changes) {
        SCOPED_TRACE(change.name);
        change.make(scripts);
        EXPECT_SOON_EQ(Shown(MapItem(pane)), change.shown);
    }
    // What stayed kept its place: the folder open, the script chosen.
    EXPECT_TRUE(ShownItem(pane, QStringLiteral("sub"))->isExpanded());
    EXPECT_EQ(pane->TreeCtrl()->GetSelectedItem(), ShownItem(pane, QStringLiteral("a.pya")));
    // Nothing of it is a change of the map file.
    EXPECT_FALSE(pane->GetVantroMgr()->IsModified());

    // The folder removed, and made again with a script.
    ASSERT_TRUE(QDir(scripts).removeRecursively());
    EXPECT_SOON_EQ(Shown(MapItem(pane)), QStringList());
    ASSERT_TRUE(QDir().mkpath(scripts));
    WriteFile(scripts + QStringLiteral("/back.pya"));
    EXPECT_SOON_EQ(Shown(MapItem(pane)), QStringList{"back.pya"});
    WriteFile(scripts + QStringLiteral("/again.pya"));
    EXPECT_SOON_EQ(Shown(MapItem(pane)), (QStringList{"again.pya", "back.pya"}));
    EXPECT_TRUE(ErrorMessages().isEmpty()) << qPrintable(ErrorMessages().join('\n'));
    app->OnFileCloseWorkspace();
}

TEST_F(ExpertsShell, TheWatchFollowsNoLinkOutOfTheFolderAndEndsWithTheMap)
{
    const QString scripts = Path(QStringLiteral("scripts"));
    const QString outside = Path(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(scripts + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(outside));
    WriteFile(outside + QStringLiteral("/x.pya"));
    ASSERT_TRUE(QFile::link(outside, scripts + QStringLiteral("/link")));
    Start();
    CWSEAdvisorView* pane = NewMap(scripts);
    ASSERT_TRUE(pane);
    const QString real = QFileInfo(scripts).canonicalFilePath();
    EXPECT_EQ(pane->WatchedFolders(), (QStringList{real, real + QStringLiteral("/sub")}));
    // A folder made a link after it was listed is not followed either.
    ASSERT_TRUE(QDir(scripts + QStringLiteral("/sub")).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, scripts + QStringLiteral("/sub")));
    EXPECT_SOON_EQ(pane->WatchedFolders(), QStringList{real});
    WriteFile(outside + QStringLiteral("/y.pya"));
    WriteFile(scripts + QStringLiteral("/z.pya"));
    EXPECT_SOON_EQ(Shown(MapItem(pane)), QStringList{"z.pya"});

    // Remove Map: its folder is watched no more.
    QTreeWidgetItem* map = MapItem(pane);
    ASSERT_TRUE(map);
    prompt.AnswerMessage(IDYES);
    ASSERT_TRUE(ChooseInPane(pane, map, ExpertsCmd::RemoveMap));
    EXPECT_TRUE(pane->WatchedFolders().isEmpty());
    app->OnFileCloseWorkspace();
}
