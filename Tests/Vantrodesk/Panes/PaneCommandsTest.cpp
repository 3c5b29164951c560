// The common commands of the pane base on a restored store: New Folder's ten
// names, Remove of a folder, sorting by name, Save only when changed.
#include "PaneFixture.h"

#include "CVantroTreeCtrl.h"
#include "TestSupport.h"

#include <QFile>

using namespace PaneTest;

// Runs the pane base's own commands against a real store file. SetUp writes the store, lists it in
// the workspace and lets the restore build the pane, so pane, manager and tree are joined as the
// frame joins them. The tests then drive the pane by command id and read the result from the
// store's children, the scripted prompt or a second manager opened on the file. The root item is
// selected first because the folder commands work on the tree's selection.
class PaneCommands : public PaneFixture
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        path = MakeStore(QStringLiteral("Cmds.fake"));
        AddEntry(kStore, path);
        panes->RefreshWorkspace();
        pane = PanesOf(kStore).value(0);
        ASSERT_TRUE(pane && pane->GetVantroMgr());
        tree = pane->TreeCtrl();
        ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));
    }
    DovraField Root() const { return pane->GetVantroMgr()->GetRoot(); }
    QStringList ChildNames(const DovraField& node) const
    {
        QStringList out;
        for (int i = 0; i < node.GetCount(); ++i)
            out.append(node.Child(i).GetName());
        return out;
    }

    QString path;
    CWSExplorerView* pane = nullptr;
    CVantroTreeCtrl* tree = nullptr;
};

TEST_F(PaneCommands, NewFolderTakesTenNamesAndThenMakesNothing)
{
    // Ten calls use up "Folder" and "Folder(0)" to "Folder(8)". The eleventh still returns true
    // while adding nothing, so true means the command was handled, not that a folder was made.
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(pane->OnCommand(ID_WSPANE_NEWFOLDER));
    QStringList expected{QStringLiteral("Folder")};
    for (int i = 0; i <= 8; ++i)
        expected.append(QStringLiteral("Folder(%1)").arg(i));
    EXPECT_EQ(ChildNames(Root()), expected);
    EXPECT_TRUE(Root().Child(3).r_Attr().Exists(QStringLiteral("$Folder")));
    EXPECT_TRUE(pane->IsStoreModified());
    EXPECT_TRUE(pane->IsCommandEnabled(ID_WSPANE_SAVE));
}

TEST_F(PaneCommands, SortByNameIgnoresCase)
{
    for (const char* name : {"b", "A", "c"})
        Root().r_Desc().PushBack(QString::fromLatin1(name));
    pane->SortByName(tree->GetRootItem());
    EXPECT_EQ(ChildNames(Root()), (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(PaneCommands, RemovingANonEmptyFolderAsksFirst)
{
    ASSERT_TRUE(pane->OnCommand(ID_WSPANE_NEWFOLDER));
    DovraField folder = Root().SelectItem(QStringLiteral("Folder"));
    folder.r_Desc().PushBack(QStringLiteral("Inside"));
    pane->GetVantroMgr()->TriggerINSERT(Root());
    // The tree learns of the new child from the announced insert, so its item may come later. A
    // timeout shows up as the null item asserted below.
    VantroTest::PumpUntil([&] { return tree->FindItem(folder.GetQelpos()) != nullptr; }, 2000);
    QTreeWidgetItem* item = tree->FindItem(folder.GetQelpos());
    ASSERT_TRUE(item);
    ASSERT_TRUE(tree->SelectItem(item));
    EXPECT_FALSE(pane->IsRemovableItem(item));
    prompt.AnswerMessage(IDNO);
    EXPECT_TRUE(pane->OnCommand(ID_WSPANE_REMOVEFOLDER));
    EXPECT_TRUE(Root().Exists(QStringLiteral("Folder")));
    prompt.AnswerMessage(IDYES);
    EXPECT_TRUE(pane->OnCommand(ID_WSPANE_REMOVEFOLDER));
    EXPECT_FALSE(Root().Exists(QStringLiteral("Folder")));
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_EQ(prompt.Questions()[0].text, QStringLiteral("Are you sure you wish to remove a NON-empty folder?"));
    EXPECT_EQ(prompt.Questions()[0].caption, QStringLiteral("Folder"));
}

TEST_F(PaneCommands, SaveIsOfferedOnlyForAChangedStore)
{
    EXPECT_FALSE(pane->IsCommandEnabled(ID_WSPANE_SAVE));
    EXPECT_FALSE(pane->OnCommand(ID_WSPANE_SAVE));
    ASSERT_TRUE(pane->OnCommand(ID_WSPANE_NEWFOLDER));
    EXPECT_TRUE(pane->OnCommand(ID_WSPANE_SAVE));
    EXPECT_FALSE(pane->IsStoreModified());
    // Reads the file through a second manager, which proves that the folder reached the disk and
    // not just the pane's memory.
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GetRoot().Exists(QStringLiteral("Folder")));
    EXPECT_FALSE(pane->IsCommandEnabled(12345));
}
