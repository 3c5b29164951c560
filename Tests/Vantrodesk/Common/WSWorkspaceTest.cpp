// Workspace defaults, the attached-store list and the stand-in dialogs.
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSStandInDialogs.h"
#include "WSWorkspace.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Names come in the order the item holds them, so a caller that compares them as a set has to sort
// first.
QStringList AttrNames(const DovraField& item)
{
    QStringList names;
    DovraAttr attrs = item.r_Attr();
    for (int i = 0; i < attrs.Count(); ++i)
        names << attrs.Item(i).GetName();
    return names;
}

} // namespace

// The root takes its name from the file name without the extension, and the defaults are
// attributes of the root, so it still has no child items.
TEST(WSWorkspace, NewWorkspaceHoldsExactlyTheDefaults)
{
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath("Fresh.Vdeskws"), VantroMgr::ModeCreateKind));
    ASSERT_TRUE(ws);
    DeclareWorkspaceDefaults(ws.get(), true);
    EXPECT_EQ(ws->GetRootname(), "Fresh");
    QStringList names = AttrNames(ws->GetRoot());
    // Sorting makes the check independent of the order of declaration; '$' sorts before the
    // letters, hence the order of the expected list.
    names.sort();
    EXPECT_EQ(names, QStringList({"$Root", "$Vdeskws", "DEDuviv", "WDStore", "WSFolio", "ZAZezoz"}));
    EXPECT_EQ(ws->GetRoot().GetCount(), 0);
    EXPECT_TRUE(WS_IsWorkspace(ws.get()));
}

// With false as second argument the missing lists are still declared, but the store does not
// become a workspace.
TEST(WSWorkspace, OpeningNeverMarksAStoreAsWorkspaceNorChangesValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Other.Vdeskws");
    {
        // The inner block destroys this manager before the file is opened again, so the checks
        // below read what Save wrote.
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        store->GetRoot().r_Attr().DeclareItem("ZAZezoz").r_data() = QStringLiteral("kept");
        ASSERT_TRUE(store->Save());
    }
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(ws);
    DeclareWorkspaceDefaults(ws.get(), false);
    EXPECT_FALSE(WS_IsWorkspace(ws.get()));
    EXPECT_EQ(ws->GetRoot().r_Attr().SelectItem("ZAZezoz").r_data().c_wstr(), "kept");
    // One fewer than the six of a new workspace. The ZAZezoz declared beforehand counts among the
    // five; a second one would make it six.
    EXPECT_EQ(ws->GetRoot().r_Attr().Count(), 5);
}

// The root name is fixed when the file is created and stored inside it, so a copy under another
// file name still answers "Original".
TEST(WSWorkspace, CopiedFileKeepsItsRootName)
{
    QTemporaryDir dir;
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath("Original.Vdeskws"), VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(ws.get(), true);
        ASSERT_TRUE(ws->Save());
    }
    ASSERT_TRUE(QFile::copy(dir.filePath("Original.Vdeskws"), dir.filePath("Copy.Vdeskws")));
    std::unique_ptr<VantroMgr> copy(VantroMgr::Factory(dir.filePath("Copy.Vdeskws"), VantroMgr::ModeOpen));
    ASSERT_TRUE(copy);
    DeclareWorkspaceDefaults(copy.get(), false);
    EXPECT_EQ(copy->GetRootname(), "Original");
    EXPECT_TRUE(WS_IsWorkspace(copy.get()));
}

TEST(WSWorkspace, StoreListRefusesARootNameDifferingOnlyInCase)
{
    QTemporaryDir dir;
    // The first store goes into the list as a raw pointer, while the second stays with its
    // unique_ptr because the list refuses it.
    VantroMgr* a = VantroMgr::Factory(dir.filePath("Prices.Vdeskpds"), VantroMgr::ModeCreateKind);
    std::unique_ptr<VantroMgr> b(VantroMgr::Factory(dir.filePath("PRICES.Vdeskpds"), VantroMgr::ModeCreateKind));
    WS_InsertDStore(a);
    try {
        WS_InsertDStore(b.get());
        ADD_FAILURE() << "second store accepted";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), "CVantrodeskApp::InsertDStore");
        EXPECT_EQ(e.GetMessage(), "Application data store [PRICES] already exists");
    }
    // The list is global: this count needs it empty when the test starts, and the test empties it
    // again at its end.
    EXPECT_EQ(g_lstDStores().size(), 1);
    // The lookup ignores case just as the refusal does, and an unknown name gives a null pointer.
    EXPECT_EQ(WS_SelectDStore("prices"), a);
    EXPECT_EQ(WS_SelectDStore("none"), nullptr);
    WS_DeleteAllDStores();
    EXPECT_TRUE(g_lstDStores().isEmpty());
}

// Entries of the store lists: found whether written relative or absolute and in
// any case, recorded once under the list's child name, dropped without skipping.
TEST(WSStoreEntries, FoundRelativeOrInAnyCaseRecordedOnceAndDropped)
{
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath("W.Vdeskws"), VantroMgr::ModeCreateKind));
    ASSERT_TRUE(ws);
    const QString desk = QFileInfo(ws->GetFilename()).absolutePath();
    // A relative entry is joined to the folder of the workspace and then cleaned, so
    // "Stores/../Shop" becomes Shop directly in that folder.
    EXPECT_EQ(WS_ResolveStoreEntry(ws.get(), "Stores/../Shop"), desk + "/Shop");
    EXPECT_EQ(WS_ResolveStoreEntry(ws.get(), "/a//b/"), "/a/b");
    // An empty entry stays empty instead of turning into the workspace folder itself.
    EXPECT_EQ(WS_ResolveStoreEntry(ws.get(), QString()), QString());
    // Without a workspace there is no folder to join, so the path is merely cleaned.
    EXPECT_EQ(WS_ResolveStoreEntry(nullptr, "x/./y"), "x/y");

    // Zero means not found; the sole entry recorded below gives 1.
    EXPECT_EQ(WS_FindStoreEntry(ws.get(), WSKey::ZQStore, desk + "/Shop"), 0);
    EXPECT_FALSE(ws->GetRoot().r_Attr().Exists(WSKey::ZQStore));   // looking declares nothing

    // Cleared so that the check after the call shows that recording itself marks the workspace as
    // modified.
    ws->SetModified(false);
    EXPECT_TRUE(WS_RecordStoreEntry(ws.get(), WSKey::ZQStore, desk + "/Shop"));
    EXPECT_TRUE(ws->IsModified());
    EXPECT_FALSE(WS_RecordStoreEntry(ws.get(), WSKey::ZQStore, "SHOP"));   // the same store, relative
    DovraField list = ws->GetRoot().r_Attr().SelectItem(WSKey::ZQStore);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Child(0).GetName(), "ZQS");
    // Upper case throughout and a trailing slash: both sides are compared as cleaned paths without
    // regard to case.
    EXPECT_EQ(WS_FindStoreEntry(ws.get(), WSKey::ZQStore, (desk + "/shop/").toUpper()), 1);

    // A list the program does not know names its children after itself.
    EXPECT_TRUE(WS_RecordStoreEntry(ws.get(), "Other", "/x"));
    EXPECT_EQ(ws->GetRoot().r_Attr().SelectItem("Other").Child(0).GetName(), "Other");

    // Two adjacent entries of the store (folder, relative; root file) and one other.
    list.r_Desc().PushBack("ZQS", DovraData(QStringLiteral("Shop")));
    // Pushed straight into the list, because WS_RecordStoreEntry would refuse "Shop" as already
    // recorded.
    list.r_Desc().PushBack("ZQS", DovraData(desk + "/Shop/root.file"));
    list.r_Desc().PushBack("ZQS", DovraData(QStringLiteral("Other")));
    ws->SetModified(false);
    // The list now holds desk/Shop, Shop, desk/Shop/root.file and Other. The first target matches
    // the first two entries, the second resolves to the third, and the empty one matches nothing,
    // which makes three. Adjacent matches would show a loop that steps on after a removal and so
    // skips the next entry.
    EXPECT_EQ(WS_DropStoreEntries(ws.get(), WSKey::ZQStore, {desk + "/Shop", "Shop/root.file", QString()}), 3);
    EXPECT_TRUE(ws->IsModified());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(QString(list.Child(0).r_data().c_wstr()), "Other");
    ws->SetModified(false);
    // A call that drops nothing returns 0 and leaves the modified flag alone.
    EXPECT_EQ(WS_DropStoreEntries(ws.get(), WSKey::ZQStore, {desk + "/Shop"}), 0);
    EXPECT_FALSE(ws->IsModified());
}

TEST(WSStandInDialogs, NewChartRefusesAnExistingNameThenAppends)
{
    WSStandInScope standIns;
    DovraField parent("Root");
    parent.r_Desc().PushBack("Existing");
    VantroScriptedPrompt prompt;
    // Declared after the prompt it refers to, so it is destroyed first, while the prompt still
    // exists.
    VantroPromptScope scope(prompt);
    QelpeventCapture capture;
    int refusals = 0;
    // Registered before ChartOHLCv is called, since it runs while that call has its dialog open.
    prompt.AnswerDialog([&](QDialog& dialog) {
        // The cast is unchecked, so this answer suits only a dialog that really is a WSNodeDialog.
        auto& d = static_cast<WSNodeDialog&>(dialog);
        d.SetValue("Name", "existing");
        d.accept();   // refused: the dialog stays open
        // Read between the two accepts, this ties the one event to the first name, "existing",
        // which differs from "Existing" in case alone. The total is still one afterwards, so the
        // second accept raised nothing.
        refusals = int(capture.Count());
        d.SetValue("Name", "BHP daily");
        d.SetValue("DataSetPath", "Sample\\Australia\\ASX\\BHP");
        d.accept();
    });
    DovraField node;
    EXPECT_EQ(WS_Dialogs().ChartOHLCv(parent, node, nullptr), IDOK);
    EXPECT_EQ(refusals, 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), "Chart name already exists");
    // The node is passed in empty and comes back as the appended child.
    ASSERT_TRUE(node);
    EXPECT_EQ(node.GetName(), "BHP daily");
    EXPECT_EQ(parent.GetCount(), 2);
    EXPECT_EQ(node.r_Attr().SelectItem("DataSetPath").r_data().c_wstr(), "Sample\\Australia\\ASX\\BHP");
    EXPECT_TRUE(node.Exists("OHLCv"));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join('\n').toStdString();
}

// Values set in the dialog reach the item on accept; after reject the folder keeps its old name
// although "Renamed" was typed.
TEST(WSStandInDialogs, CancelChangesNothing)
{
    WSStandInScope standIns;
    DovraField root("Root");
    DovraField folder = root.r_Desc().PushBack("Folder");
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    prompt.AnswerDialog([](QDialog& dialog) {
        static_cast<WSNodeDialog&>(dialog).SetValue("Name", "Renamed");
        dialog.reject();
    });
    EXPECT_EQ(WS_Dialogs().WorkspaceFolder(root, folder, nullptr), IDCANCEL);
    EXPECT_EQ(folder.GetName(), "Folder");
}

TEST(WSStandInDialogs, WithoutADisplayADialogIsCancelledAtOnce)
{
    WSStandInScope standIns;
    // The default prompt: on the offscreen platform nothing may block.
    VantroWidgetPrompt widgets;
    VantroPromptScope scope(widgets);
    DovraField root("Root");
    DovraField node;
    EXPECT_EQ(WS_Dialogs().ChartOHLCv(root, node, nullptr), IDCANCEL);
    // A cancelled new chart leaves the passed node empty and adds no child to the parent.
    EXPECT_FALSE(node);
    EXPECT_EQ(root.GetCount(), 0);
}
