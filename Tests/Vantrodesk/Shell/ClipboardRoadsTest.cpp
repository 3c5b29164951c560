// Copy and Paste from every road the program has besides a pane's own popup: the Home
// category's Copy and Paste buttons (found by their captions) and the keys (Ctrl+C and
// Ctrl+V, Ctrl+Insert and Shift+Insert), with the focus in a pane's tree where the user
// clicked an item: each runs that pane's own Copy and Paste, so that the item appears
// where Paste was pressed; the buttons are enabled exactly when the pane's own entries
// are; a text field keeps its own clipboard.
#include "ShellFixture.h"

#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

using namespace ShellTest;

namespace ClipboardRoadsTest {
namespace {

enum class Road { Ribbon, CtrlKeys, InsertKeys };
enum class Pane { Explorer, PersonalStore, Experts };

struct RoadCase {
    const char* name;
    Road road;
    Pane pane;
};

void PrintTo(const RoadCase& c, std::ostream* out)
{
    *out << c.name;
}

const RoadCase kRoads[] = {
    {.name = "ribbon_buttons_in_the_workspace_explorer", .road = Road::Ribbon, .pane = Pane::Explorer},
    {.name = "ctrl_c_ctrl_v_in_the_workspace_explorer", .road = Road::CtrlKeys, .pane = Pane::Explorer},
    {.name = "ctrl_insert_shift_insert_in_the_workspace_explorer", .road = Road::InsertKeys, .pane = Pane::Explorer},
    {.name = "ribbon_buttons_in_the_personal_store", .road = Road::Ribbon, .pane = Pane::PersonalStore},
    {.name = "ctrl_c_ctrl_v_in_the_personal_store", .road = Road::CtrlKeys, .pane = Pane::PersonalStore},
    {.name = "ribbon_buttons_in_the_python_experts", .road = Road::Ribbon, .pane = Pane::Experts},
    {.name = "ctrl_c_ctrl_v_in_the_python_experts", .road = Road::CtrlKeys, .pane = Pane::Experts},
};

// The tree's item showing `text` below `parent` (the whole tree when null), expanded first.
QTreeWidgetItem* ItemNamed(QTreeWidget* tree, const QString& text, QTreeWidgetItem* parent = nullptr)
{
    tree->expandAll();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == text && (!parent || (*it)->parent() == parent))
            return *it;
    return nullptr;
}

QStringList ChildTexts(QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

QStringList FilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ClipboardRoads : public ShellFixture
{
protected:
    void OpenWorkspace()
    {
        const QString ws = Path(QStringLiteral("Roads.Vdeskws"));
        WriteSample(ws);
        Start({ws});
        ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
        Pump();
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return PaneOf(WSKey::ZAZezoz) && PaneOf(WSKey::WSAdvisor); }, 20000));
        app->MainFrame()->activateWindow();
        QApplication::setActiveWindow(app->MainFrame());
    }
    CWSExplorerView* PaneOf(const QString& kind) const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(kind))
            if (p && p->GetVantroMgr())
                return p;
        return nullptr;
    }
    CWSChartsView* Explorer() const { return app->MainFrame()->WorkspaceWnd(); }
    // The pane's dock and tree.
    QDockWidget* Dock(Pane pane) const
    {
        switch (pane) {
        case Pane::Explorer: return Explorer();
        case Pane::PersonalStore: return PaneOf(WSKey::ZAZezoz);
        case Pane::Experts: return PaneOf(WSKey::WSAdvisor);
        }
        return nullptr;
    }
    QTreeWidget* TreeOf(Pane pane) const
    {
        if (pane == Pane::Explorer)
            return Explorer()->Tree();
        auto* p = qobject_cast<CWSExplorerView*>(Dock(pane));
        return p ? p->TreeCtrl() : nullptr;
    }
    // A click on the item, as the user's: the pane is shown, the item selected and the
    // tree takes the focus.
    void ClickItem(Pane pane, QTreeWidgetItem* item)
    {
        QDockWidget* dock = Dock(pane);
        ASSERT_NE(dock, nullptr);
        dock->show();
        dock->raise();
        QTreeWidget* tree = TreeOf(pane);
        ASSERT_SOON_TRUE(tree->isVisible());
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        ASSERT_SOON_TRUE(tree->currentItem() == item && tree->hasFocus());
        Pump();
    }
    // Whether the pane's own popup at the item (the one a right click there shows) offers the entry.
    bool PopupOffers(Pane pane, QTreeWidgetItem* item, int id)
    {
        QTreeWidget* tree = TreeOf(pane);
        const QPoint at = tree->visualItemRect(item).center();
        QMenu* popup = nullptr;
        if (pane == Pane::Explorer) {
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &e);
            popup = VantroMenu_SubMenu(Explorer()->ContextMenu(), Explorer()->ContextPopupFor(item));
        } else {
            popup = qobject_cast<CWSExplorerView*>(Dock(pane))->OnTreeContextMenu(at, tree->viewport()->mapToGlobal(at));
        }
        // A popup without the entry (a script's, in the experts' pane): the pane's own
        // state of the command, which its toolbar and keys follow.
        if (QAction* entry = popup ? VantroMenu_FindCommand(popup, UINT(id)) : nullptr)
            return entry->isEnabled();
        return Vantro_UpdateCommand(dynamic_cast<VantroCmdTarget*>(Dock(pane)), UINT(id)).IsEnabled();
    }
    // The Home category's button of that caption, as the user sees it.
    QToolButton* HomeButton(const QString& caption)
    {
        QTabWidget* ribbon = app->MainFrame()->Ribbon();
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->tabText(i).remove(u'&') == QStringLiteral("Home"))
                for (QToolButton* b : ribbon->widget(i)->findChildren<QToolButton*>())
                    if (b->text().remove(u'&') == caption && b->isVisible())
                        return b;
        return nullptr;
    }
    void ShowHome()
    {
        QTabWidget* ribbon = app->MainFrame()->Ribbon();
        auto* tabs = ribbon->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(tabs, nullptr);
        for (int i = 0; i < ribbon->count(); ++i)
            if (ribbon->tabText(i).remove(u'&') == QStringLiteral("Home"))
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_SOON_TRUE(ribbon->tabText(ribbon->currentIndex()).remove(u'&') == QStringLiteral("Home"));
    }
    // Copy (copy true) or Paste by the road, with the focus where the user left it.
    void Press(Road road, bool copy, QTreeWidget* tree)
    {
        switch (road) {
        case Road::Ribbon: {
            ShowHome();
            QToolButton* button = HomeButton(copy ? QStringLiteral("Copy") : QStringLiteral("Paste"));
            ASSERT_NE(button, nullptr);
            SCOPED_TRACE(copy ? "Copy" : "Paste");
            ASSERT_SOON_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            break;
        }
        case Road::CtrlKeys:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tree, copy ? Qt::Key_C : Qt::Key_V,
                            Qt::ControlModifier);
            break;
        case Road::InsertKeys:
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : tree, Qt::Key_Insert,
                            copy ? Qt::ControlModifier : Qt::ShiftModifier);
            break;
        }
        Pump();
    }
};

class ClipboardRoadsTable : public ClipboardRoads, public ::testing::WithParamInterface<RoadCase>
{
};

TEST_P(ClipboardRoadsTable, CopyThenPasteElsewherePutsTheItemThere)
{
    const RoadCase& c = GetParam();
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    QTreeWidget* tree = TreeOf(c.pane);
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* source = nullptr;
    QTreeWidgetItem* target = nullptr;
    // What shows the paste: the target's children (and, for scripts, the folder's files).
    QString expected;
    QString scriptDir, scriptPath;
    QStringList filesBefore;
    switch (c.pane) {
    case Pane::Explorer: {
        // A price chart of the root's first folder, pasted into the second: same name.
        const DovraField root = app->m_pWorkspaceMgr->GetRoot();
        QList<DovraField> folders;
        for (int i = 0; i < root.GetCount(); ++i)
            if (root.Child(i).r_Attr().Exists(WSKey::Folder))
                folders << root.Child(i);
        ASSERT_GE(folders.size(), 2);
        DovraField chart;
        for (int i = 0; i < folders[0].GetCount() && !chart; ++i)
            if (folders[0].Child(i).r_Attr().Exists(WSKey::Charts))
                chart = folders[0].Child(i);
        ASSERT_TRUE(chart);
        ASSERT_FALSE(folders[1].Exists(chart.GetName()));
        Explorer()->Tree()->expandAll();
        source = Explorer()->Tree()->FindItem(chart.GetQelpos());
        target = Explorer()->Tree()->FindItem(folders[1].GetQelpos());
        expected = chart.GetName();
        break;
    }
    case Pane::PersonalStore:
        // The data set "BHP" of "Mining", pasted into "My records": same name.
        source = ItemNamed(tree, QStringLiteral("BHP"));
        target = ItemNamed(tree, QStringLiteral("My records"));
        expected = QStringLiteral("BHP");
        break;
    case Pane::Experts: {
        // The chart script, pasted into its own map: a new file of the same bytes.
        QTreeWidgetItem* map = nullptr;
        ASSERT_TRUE(VantroTest::PumpUntil([&] {
            map = ItemNamed(tree, WSAdvisorSample::MapName);
            return map && ItemNamed(tree, WSAdvisorSample::ChartScript, map);
        }, 10000));
        source = ItemNamed(tree, WSAdvisorSample::ChartScript, map);
        target = map;
        // The sample's map lies beside the workspace, its scripts' folder beside the map.
        scriptDir = QFileInfo(Path(QStringLiteral("Roads.Vdeskws"))).absolutePath() + u'/' + WSAdvisorSample::Folder;
        scriptPath = scriptDir + u'/' + WSAdvisorSample::ChartScript;
        filesBefore = FilesIn(scriptDir);
        ASSERT_TRUE(filesBefore.contains(WSAdvisorSample::ChartScript));
        break;
    }
    }
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    const QStringList childrenBefore = ChildTexts(target);
    if (c.pane != Pane::Experts)
        ASSERT_FALSE(childrenBefore.contains(expected));

    ClickItem(c.pane, source);
    if (HasFatalFailure())
        return;
    Press(c.road, true, tree);
    if (HasFatalFailure())
        return;
    ClickItem(c.pane, target);
    if (HasFatalFailure())
        return;
    Press(c.road, false, tree);
    if (HasFatalFailure())
        return;

    if (c.pane == Pane::Experts) {
        // One file more in the mapped folder, a copy of the script, and the map shows it.
        ASSERT_SOON_EQ(FilesIn(scriptDir).size(), filesBefore.size() + 1);
        QStringList added = FilesIn(scriptDir);
        for (const QString& f : filesBefore)
            added.removeAll(f);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(Bytes(scriptDir + u'/' + added[0]), Bytes(scriptPath));
        EXPECT_SOON_TRUE(ChildTexts(target).contains(added[0]));
    } else {
        // The target shows one child more, the copied item under its own name.
        EXPECT_SOON_TRUE(ChildTexts(target).contains(expected));
        EXPECT_EQ(ChildTexts(target).size(), childrenBefore.size() + 1);
        EXPECT_TRUE(source->parent() && ChildTexts(source->parent()).contains(expected)) << "the copied item left its place";
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Roads, ClipboardRoadsTable, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// Pasted in its own folder by Ctrl+V, a chart takes the name "<name> - Copy", and a second
// paste "<name> - Copy(1)".
TEST_F(ClipboardRoads, KeysPasteIntoTheSameFolderUnderCopyNames)
{
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    const DovraField root = app->m_pWorkspaceMgr->GetRoot();
    DovraField folder, chart;
    for (int i = 0; i < root.GetCount() && !chart; ++i)
        if (const DovraField f = root.Child(i); f.r_Attr().Exists(WSKey::Folder))
            for (int j = 0; j < f.GetCount() && !chart; ++j)
                if (f.Child(j).r_Attr().Exists(WSKey::Charts)) {
                    folder = f;
                    chart = f.Child(j);
                }
    ASSERT_TRUE(chart);
    const QString name = chart.GetName();
    CVantroTreeCtrl* tree = Explorer()->Tree();
    tree->expandAll();
    QTreeWidgetItem* chartItem = tree->FindItem(chart.GetQelpos());
    QTreeWidgetItem* folderItem = tree->FindItem(folder.GetQelpos());
    ASSERT_NE(chartItem, nullptr);
    ASSERT_NE(folderItem, nullptr);
    ClickItem(Pane::Explorer, chartItem);
    Press(Road::CtrlKeys, true, tree);
    ClickItem(Pane::Explorer, folderItem);
    Press(Road::CtrlKeys, false, tree);
    ASSERT_SOON_TRUE(ChildTexts(folderItem).contains(name + QStringLiteral(" - Copy")));
    ClickItem(Pane::Explorer, folderItem);
    Press(Road::CtrlKeys, false, tree);
    ASSERT_SOON_TRUE(ChildTexts(folderItem).contains(name + QStringLiteral(" - Copy(1)")));
    EXPECT_TRUE(folder.Exists(name + QStringLiteral(" - Copy")));
    EXPECT_TRUE(folder.Exists(name + QStringLiteral(" - Copy(1)")));
    EXPECT_TRUE(app->IsWorkspaceModified());
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// With the focus in a pane, the Home category's Copy and Paste are enabled exactly when
// the pane's own popup offers them on the item clicked, for every item of its tree.
TEST_F(ClipboardRoads, ButtonsAreEnabledExactlyAsThePanesOwnEntries)
{
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    ShowHome();
    QToolButton* copy = HomeButton(QStringLiteral("Copy"));
    QToolButton* paste = HomeButton(QStringLiteral("Paste"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(paste, nullptr);
    QApplication::clipboard()->clear();
    int offeredCopy = 0, offeredPaste = 0;
    for (Pane pane : {Pane::Explorer, Pane::PersonalStore, Pane::Experts}) {
        QTreeWidget* tree = TreeOf(pane);
        ASSERT_NE(tree, nullptr);
        tree->expandAll();
        QList<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            items << *it;
        // Each item twice: before and after a Copy from its pane filled the clipboard.
        QTreeWidgetItem* copied = nullptr;
        for (int round = 0; round < 2; ++round) {
            for (QTreeWidgetItem* item : items) {
                SCOPED_TRACE(item->text(0).toStdString());
                ClickItem(pane, item);
                if (HasFatalFailure())
                    return;
                const bool canCopy = PopupOffers(pane, item, ID_EDIT_COPY);
                const bool canPaste = PopupOffers(pane, item, ID_EDIT_PASTE);
                ASSERT_TRUE(tree->hasFocus());
                // The buttons as the frame's idle update sets them.
                app->MainFrame()->UpdateCommandUI();
                EXPECT_EQ(copy->isEnabled(), canCopy);
                EXPECT_EQ(paste->isEnabled(), canPaste);
                offeredCopy += canCopy;
                offeredPaste += canPaste;
                if (canCopy && !copied)
                    copied = item;
            }
            if (round == 0) {
                ASSERT_NE(copied, nullptr);
                ClickItem(pane, copied);
                Press(Road::Ribbon, true, tree);
            }
        }
    }
    EXPECT_GT(offeredCopy, 0);
    EXPECT_GT(offeredPaste, 0);
}

// A text field with the focus keeps its own clipboard: the ribbon's Copy and Paste and
// the keys copy and paste its text, not a pane's item.
TEST_F(ClipboardRoads, ATextFieldKeepsItsOwnCopyAndPaste)
{
    OpenWorkspace();
    if (HasFatalFailure())
        return;
    // The label editor of the explorer's tree: a text field inside a pane.
    const DovraField root = app->m_pWorkspaceMgr->GetRoot();
    DovraField folder;
    for (int i = 0; i < root.GetCount() && !folder; ++i)
        if (root.Child(i).r_Attr().Exists(WSKey::Folder))
            folder = root.Child(i);
    ASSERT_TRUE(folder);
    CVantroTreeCtrl* tree = Explorer()->Tree();
    tree->expandAll();
    QTreeWidgetItem* item = tree->FindItem(folder.GetQelpos());
    ASSERT_NE(item, nullptr);
    ClickItem(Pane::Explorer, item);
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(VantroTest::PumpUntil([&] {
        for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->hasFocus())
                editor = e;
        return editor != nullptr;
    }, 10000));
    const int before = folder.GetCount();
    editor->selectAll();
    QApplication::clipboard()->clear();
    Press(Road::Ribbon, true, tree);
    EXPECT_SOON_EQ(QApplication::clipboard()->text(), folder.GetName());
    // The field's text replaced by what the keys paste.
    QApplication::clipboard()->setText(QStringLiteral("Typed"));
    editor->selectAll();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("Typed"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_SOON_TRUE(!tree->IsEditingLabel());
    Pump();
    EXPECT_EQ(folder.GetCount(), before) << "a node was pasted from a text field";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
} // namespace ClipboardRoadsTest
