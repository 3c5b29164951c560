// The Workspace Explorer pane on a small workspace: what the tree shows, the
// commands with their enabled states, the property lists, and the thread
// messages that open views.
#include "CWSChartsView.h"
#include "PumpSettled.h"

#include "ExplorerTestSupport.h"
#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"
#include "VantrouiControls.h"
#include "WSChartsCommands.h"
#include "WSStandInDialogs.h"
#include "WSExplorerHost.h"
#include "WSWorkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace CWSChartsViewTest_detail {

// These tests drive the Workspace Explorer pane by command id, label edit, broadcast and scripted
// dialog answer, on a small workspace file in a temporary folder. The fixture saves that
// workspace, points the property window and the thread-message target at its own members, and only
// then creates the pane. A test then compares the tree, the nodes in the store, the files on disk
// and what the recording helpers kept. Dialog and message answers are queued on the prompt before
// the command that asks for them is run. Work that reaches the pane through messages needs a pump
// before it is checked.
class FakeHost : public WSExplorerHost
{
public:
    VantroMgr* WorkspaceMgr() const override { return mgr; }
    bool SaveWorkspace(bool compact) override
    {
        // The flag is kept before the save is tried, so a call without a manager, or one whose
        // save fails, still shows in the list. A plain save adds false and a defragment adds true.
        saves.push_back(compact);
        return mgr && mgr->Save(nullptr, compact);
    }
    VantroCmdTarget* FrameCmdTarget() const override { return route; }
    VantroMgr* mgr = nullptr;
    // Null unless a test sets it. A test that points it at a local object sets it back to null
    // before that object goes out of scope.
    VantroCmdTarget* route = nullptr;
    std::vector<bool> saves;
};

// Records the thread messages posted to the application.
using ThreadTarget = VantroTest::MessageRecorder;

using ExplorerTest::addNode;

QStringList childTexts(const QTreeWidgetItem* item)
{
    QStringList out;
    // Testing the item in the loop condition lets a null item give an empty list, so an item the
    // tree does not have fails a comparison instead of crashing the test.
    for (int i = 0; item && i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty array, which is why the round-trip
    // test first asserts that the exported file exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Workspace "Work": folder "Miners" holding the price chart "BHP", the
// point-and-figure chart "BHP P&F" and the scan "Breakouts"; an empty folder
// "Spare". Saved, so it starts without unsaved changes.
class Explorer : public ::testing::Test
{
protected:
    // The configuration and chart commands run the workspace dialogs' stand-ins.
    WSStandInScope standIns;
    void SetUp() override
    {
        StartupVantro(64);
        // When an assertion in SetUp fails, Google Test skips the test body but still calls
        // TearDown, which therefore has to cope with a pane that was never made.
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Work.Vdeskws");
        mgr.reset(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        ASSERT_TRUE(mgr);
        DeclareWorkspaceDefaults(mgr.get(), true);
        root = mgr->GetRoot();
        miners = addNode(root, "Miners", "$Folder");
        chart = addNode(miners, "BHP", "$Charts");
        chart.r_Attr().DeclareItem("Description", DovraData("Big miner"));
        chart.r_Attr().DeclareItem("DataSetPath", DovraData("ASX\\BHP"));
        // The chart type goes among the node's descendants, while the description and dataset path
        // are attributes. The property lists show the attributes, and the tree draws no child item
        // for a descendant such as this one.
        chart.r_Desc().PushBack("PriceChart", DovraData("Candles"));
        pfigure = addNode(miners, "BHP P&F", "$PFigure");
        scan = addNode(miners, "Breakouts", "$EAscan");
        scan.r_Attr().DeclareItem("EAdvisorFile", DovraData("/tmp/never-run.py"));
        spare = addNode(root, "Spare", "$Folder");
        ASSERT_TRUE(mgr->Save());

        // The default property window and the thread-message target are global and point at
        // members of this fixture. They are set before the pane exists and taken back in TearDown,
        // or the next test would inherit pointers to destroyed objects.
        CQelpropertiesWnd::SetDefaultWnd(&props);
        Vantro_SetThreadMessageTarget(&app);
        host.mgr = mgr.get();
        pane = std::make_unique<CWSChartsView>(host);
        pane->RefreshView();
        tree = pane->Tree();
        settle();
    }
    void TearDown() override
    {
        // The pane goes first, while the host, the manager and both global targets it was using
        // are still there. Only then are the globals cleared.
        pane.reset();
        Vantro_SetThreadMessageTarget(nullptr);
        CQelpropertiesWnd::SetDefaultWnd(nullptr);
        // This check runs after each test, so a problem noted by the scripted prompt fails the
        // test even if its own expectations passed.
        EXPECT_EQ(prompt.Problems(), QStringList());
    }
    void settle() { VantroTest::PumpSettled(); }
    // Looks the item up by the node's position in the store and not by its text, so it still finds
    // a folder after a rename. The result is null while the tree has no item for the node.
    QTreeWidgetItem* itemOf(const DovraField& node) const { return tree->FindItem(node.GetQelpos()); }
    // A failed assertion in this helper returns from the helper only. The test is marked as
    // failed, but its next lines still run.
    void select(const DovraField& node) { ASSERT_TRUE(tree->SelectItem(itemOf(node))); }
    bool enabled(UINT id) { return Vantro_UpdateCommand(pane.get(), id).IsEnabled(); }
    bool run(UINT id) { return Vantro_ExecuteCommand(pane.get(), id); }

    QTemporaryDir dir;
    QString path;
    std::unique_ptr<VantroMgr> mgr;
    // These are handles on nodes in the store, not copies: after a label edit in the tree,
    // chart.GetName() gives the new name. Tests can therefore keep using them across renames and
    // edits.
    DovraField root, miners, chart, pfigure, scan, spare;
    CQelpropertiesWnd props;
    ThreadTarget app;
    FakeHost host;
    VantroScriptedPrompt prompt;
    // Members are built in declaration order and destroyed in reverse, so this scope must stay
    // below the prompt it refers to.
    VantroPromptScope promptScope{prompt};
    std::unique_ptr<CWSChartsView> pane;
    // Taken from the pane and not deleted here. It must not be used once the pane has been reset.
    CVantroTreeCtrl* tree = nullptr;
};

} // namespace CWSChartsViewTest_detail

using CWSChartsViewTest_detail::Explorer;
using CWSChartsViewTest_detail::childTexts;
using CWSChartsViewTest_detail::fileBytes;
using ExplorerTest::addNode;

TEST_F(Explorer, ShowsTheChartTreeWithoutChangingTheWorkspace)
{
    EXPECT_EQ(pane->windowTitle(), "Workspace Explorer");
    QTreeWidgetItem* top = tree->GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->text(0), "Work");
    EXPECT_EQ(childTexts(top), QStringList({"Miners", "Spare"}));
    EXPECT_EQ(childTexts(itemOf(miners)), QStringList({"BHP", "BHP P&F", "Breakouts"}));
    // The pane's bookkeeping item exists and declaring it was no change of the user's.
    EXPECT_TRUE(root.r_Attr().Exists("WSChartsView"));
    EXPECT_FALSE(mgr->IsModified());
    EXPECT_EQ(pane->ContextPopupFor(top), int(WSPopup_Root));
    EXPECT_EQ(pane->ContextPopupFor(itemOf(miners)), int(WSPopup_Folder));
    EXPECT_EQ(pane->ContextPopupFor(itemOf(chart)), int(WSPopup_OHLCvs));
    EXPECT_EQ(pane->ContextPopupFor(itemOf(pfigure)), int(WSPopup_PFigure));
    EXPECT_EQ(pane->ContextPopupFor(itemOf(scan)), int(WSPopup_Scan));
    // Having no item is a valid case with a popup of its own, so callers need not test for null
    // first.
    EXPECT_EQ(pane->ContextPopupFor(nullptr), int(WSPopup_Misc));
}

TEST_F(Explorer, AnOlderChartNodeIsFlattenedWhenDrawn)
{
    DovraField old = addNode(miners, "RIO", "$Charts");
    old.r_Desc().PushBack("Description", DovraData("Old layout"));
    DovraField viewList = old.r_Desc().PushBack("ViewList");
    viewList.r_Desc().PushBack("PriceChart", DovraData("Bars"));
    viewList.r_Desc().PushBack("Volume", DovraData(1));
    // addNode writes to the store behind the tree's back. The trigger names the parent whose
    // children changed, and the tree then draws the new node while messages are pumped.
    mgr->TriggerINSERT(miners);
    // The node is rewritten as part of being drawn, so the store can only be checked once its item
    // has appeared.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return itemOf(old) != nullptr; }, 3000));
    EXPECT_EQ(childTexts(itemOf(miners)), QStringList({"BHP", "BHP P&F", "Breakouts", "RIO"}));
    // From now on the list's entries sit directly under the node.
    EXPECT_FALSE(old.Exists("ViewList"));
    EXPECT_EQ(ExplorerTest::childNames(old), QStringList({"PriceChart", "Volume"}));
    EXPECT_EQ(old.r_Attr().SelectItem("Description").r_data().c_wstr(), "Old layout");
    // PriceChart and Volume are now direct descendants of the node, yet neither becomes a tree
    // item.
    EXPECT_EQ(itemOf(old)->childCount(), 0);
}

TEST_F(Explorer, WithoutWorkspaceTheTreeIsEmptyAndCommandsOff)
{
    // The pane was already showing a workspace, so this covers letting go of one as well as
    // starting without one.
    host.mgr = nullptr;
    pane->RefreshView();
    EXPECT_FALSE(tree->IsConnected());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    for (UINT id : {ID_WSCHARTS_CONFIG, ID_WSCHARTS_SAVE, ID_WSCHARTS_DEFRAGMENT, ID_WSCHARTS_ASSERTVALID,
                    ID_WSCHARTS_NEW_FOLDER, ID_WSCHARTS_COPY, ID_WSCHARTS_REMOVE, ID_WSCHARTS_EXPORT_FIRST})
        EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(Explorer, RenameRefusesForbiddenTextAndTakesAGoodOne)
{
    QTreeWidgetItem* item = itemOf(chart);
    const struct {
        const char* row;
        QString text;
    } refused[] = {
        {"slash", "BHP/2"}, {"backslash", "BHP\\2"}, {"less", "a<b"}, {"greater", "a>b"}, {"quote", "a\"b"},
        {"bar", "a|b"},     {"question", "a?"},      {"star", "a*"},  {"caret", "a^b"},   {"empty", ""},
    };
    // Each refusal is checked in three places: the returned value, the name in the store and the
    // text of the item. The row label tells which text failed.
    for (const auto& c : refused) {
        EXPECT_FALSE(tree->EndLabelEdit(item, c.text)) << c.row;
        EXPECT_EQ(chart.GetName(), "BHP") << c.row;
        EXPECT_EQ(item->text(0), "BHP") << c.row;
    }
    // This has to come before the accepted rename below, which sets the modified flag. Here it
    // shows that none of the refused texts touched the workspace.
    EXPECT_FALSE(mgr->IsModified());
    EXPECT_TRUE(tree->EndLabelEdit(item, "BHP Group"));
    EXPECT_EQ(chart.GetName(), "BHP Group");
    EXPECT_TRUE(mgr->IsModified());
    EXPECT_TRUE(enabled(ID_WSCHARTS_SAVE));

    // The top item is never put into label editing; rename is off for it.
    ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));
    EXPECT_FALSE(enabled(ID_WSCHARTS_RENAME));
    // The command is run although it is off for the top item, so the handler itself must also
    // refuse to open the label editor.
    run(ID_WSCHARTS_RENAME_F2);
    EXPECT_FALSE(tree->IsEditingLabel());
}

TEST_F(Explorer, NewFolderNamesTheFirstFreeAndStopsAtTen)
{
    // The names are tried in the order Folder, Folder(0), Folder(1) and so on. With the first two
    // taken, the command must make Folder(1).
    addNode(miners, "Folder", "$Folder");
    addNode(miners, "Folder(0)", "$Folder");
    select(miners);
    ASSERT_TRUE(enabled(ID_WSCHARTS_NEW_FOLDER));
    run(ID_WSCHARTS_NEW_FOLDER);
    const DovraField made = miners.SelectItem("Folder(1)");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made.r_Attr().Exists("$Folder"));
    ASSERT_NE(itemOf(made), nullptr);
    EXPECT_TRUE(itemOf(miners)->isExpanded());

    // Folder and Folder(0) to Folder(8) are now all taken, which makes ten names. The next run
    // finds none free and must leave the folder's count as it was.
    for (int i = 2; i <= 8; ++i)
        addNode(miners, QStringLiteral("Folder(%1)").arg(i), "$Folder");
    const int before = miners.GetCount();
    run(ID_WSCHARTS_NEW_FOLDER);
    EXPECT_EQ(miners.GetCount(), before);

    // Not on a chart.
    select(chart);
    EXPECT_FALSE(enabled(ID_WSCHARTS_NEW_FOLDER));
}

TEST_F(Explorer, PasteCountsCopiesUpAndLandsInTheFolder)
{
    DovraField target = addNode(root, "Target", "$Folder");
    addNode(target, "BHP", "$Charts");
    addNode(target, "BHP - Copy", "$Charts");
    // The target folder and its two charts were added straight to the store. The tree must catch
    // up before the folder can be selected.
    mgr->TriggerINSERT(root);
    settle();

    select(chart);
    ASSERT_TRUE(enabled(ID_WSCHARTS_COPY));
    ASSERT_TRUE(run(ID_WSCHARTS_COPY));
    select(target);
    ASSERT_TRUE(enabled(ID_WSCHARTS_PASTE));
    run(ID_WSCHARTS_PASTE);
    // BHP is taken in the target, and so is BHP - Copy, so the number starts at 1. In Miners,
    // further down, only BHP is taken and the paste becomes plain BHP - Copy.
    const DovraField pasted = target.SelectItem("BHP - Copy(1)");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted.r_Attr().SelectItem("DataSetPath").r_data().c_wstr(), "ASX\\BHP");
    EXPECT_EQ(childTexts(itemOf(target)), QStringList({"BHP", "BHP - Copy", "BHP - Copy(1)"}));

    // Pasting on a chart puts the copy beside it, never inside a chart.
    select(pfigure);
    // Nothing is copied again here: the earlier copy of BHP is still there to paste a second time.
    run(ID_WSCHARTS_PASTE);
    EXPECT_TRUE(miners.Exists("BHP - Copy"));
    EXPECT_EQ(pfigure.GetCount(), 0);
}

TEST_F(Explorer, ExportImportRoundTripThroughTheFileDialogs)
{
    const QString file = dir.filePath("Miners");   // the default extension is added
    select(miners);
    prompt.AnswerFile(file);
    ASSERT_TRUE(run(ID_WSCHARTS_EXPORT_FIRST));
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_FALSE(prompt.Questions()[0].file.open);   // a save dialog: export names a new file
    EXPECT_EQ(prompt.Questions()[0].file.title, "Export Chart");
    EXPECT_EQ(prompt.Questions()[0].file.defaultExt, "Vdeskws#Chart");
    const QString exported = file + ".Vdeskws#Chart";
    ASSERT_TRUE(QFile::exists(exported));
    const QByteArray bytes = fileBytes(exported);

    // Import into "Spare": the folder comes back whole, with its scan inside it.
    select(spare);
    prompt.AnswerFile(exported);
    ASSERT_TRUE(run(ID_WSCHARTS_IMPORT));
    const DovraField imported = spare.SelectItem("Miners");
    ASSERT_TRUE(imported);
    // Comparing the serialised nodes covers names, attributes and descendants at every depth,
    // where the tree check below sees just the item texts.
    EXPECT_EQ(Dovra_Serialise(imported), Dovra_Serialise(miners));
    EXPECT_EQ(childTexts(itemOf(imported)), QStringList({"BHP", "BHP P&F", "Breakouts"}));
    EXPECT_EQ(fileBytes(exported), bytes);   // the imported file is never written

    // A second export to the same file asks first; No keeps the file.
    select(chart);
    // Two answers are queued because this export asks twice, first for the file name and then
    // whether to replace the existing file.
    prompt.AnswerFile(exported);
    prompt.AnswerMessage(IDNO);
    // Exporting uses a range of ids. These tests run it with the first, the second and the last id
    // of the range, and each one exports the selected item.
    run(ID_WSCHARTS_EXPORT_FIRST + 1);
    EXPECT_EQ(fileBytes(exported), bytes);

    // A scan exported on its own is skipped by the import.
    select(scan);
    const QString scanFile = dir.filePath("Scan.Vdeskws#Chart");
    prompt.AnswerFile(scanFile);
    run(ID_WSCHARTS_EXPORT_LAST);
    select(spare);
    // Spare already holds the imported Miners folder, so the count is compared with its earlier
    // value and not with zero. A scan is accepted inside an imported folder but not as the
    // exported item itself.
    const int before = spare.GetCount();
    prompt.AnswerFile(scanFile);
    run(ID_WSCHARTS_IMPORT);
    EXPECT_EQ(spare.GetCount(), before);
}

TEST_F(Explorer, ImportOfAWrongChunkIsReportedAndAddsNothing)
{
    const QString other = dir.filePath("Other.Vdeskws#Chart");
    {
        // The manager lives in this inner block so that it is destroyed, and done with the file,
        // before the import opens it.
        std::unique_ptr<VantroMgr> f(VantroMgr::Factory(other, VantroMgr::ModeCreateKind));
        f->GetRoot().r_name().c_name("Vdeskws");
        // The file has the expected extension and holds an ordinary chart node. Only what its root
        // says is wrong, so the refusal must come from reading the content and not from the file
        // name.
        f->GetRoot().r_data() = DovraData("WSFolio");
        addNode(f->GetRoot(), "BHP", "$Charts");
        ASSERT_TRUE(f->Save());
    }
    QelpeventCapture events;
    select(spare);
    prompt.AnswerFile(other);
    run(ID_WSCHARTS_IMPORT);
    ASSERT_EQ(events.Count(), 1u);
    EXPECT_EQ(events.Events()[0].GetMessage(), "Import file not .Vdeskws#Chart compatible chunk");
    EXPECT_EQ(events.Events()[0].GetModule(), "CWSChartsView::OnItemImport");
    EXPECT_EQ(spare.GetCount(), 0);
}

TEST_F(Explorer, ExportNeverOverwritesTheOpenWorkspace)
{
    const QByteArray before = fileBytes(path);
    QelpeventCapture events;
    select(chart);
    // The answer names the file of the workspace that is open. No reply to a replace question is
    // queued: the export has to end with one reported event and the file's bytes unchanged.
    prompt.AnswerFile(path);
    run(ID_WSCHARTS_EXPORT_FIRST + 1);
    ASSERT_EQ(events.Count(), 1u);
    EXPECT_EQ(events.Events()[0].GetModule(), "CWSChartsView::OnItemExport");
    EXPECT_EQ(fileBytes(path), before);
}

TEST_F(Explorer, DefragmentIsOffWhileAnItemIsBold)
{
    EXPECT_TRUE(enabled(ID_WSCHARTS_DEFRAGMENT));
    // A chart window of the workspace becomes active.
    CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(mgr.get()), LPARAM(chart.GetQelpos()));
    EXPECT_EQ(tree->GetBoldItem(), itemOf(chart));
    EXPECT_TRUE(CTreeCtrl_IsBoldItem(itemOf(chart)));
    EXPECT_FALSE(enabled(ID_WSCHARTS_DEFRAGMENT));
    // A view of another store clears the mark.
    std::unique_ptr<VantroMgr> other(VantroMgr::Factory(dir.filePath("Other.Vdeskpds"), VantroMgr::ModeCreateKind));
    CWnd_BCastMessage(WM_APP_BOLDACTIVEITEM, WPARAM(other.get()), LPARAM(other->GetRoot().GetQelpos()));
    EXPECT_EQ(tree->GetBoldItem(), nullptr);
    EXPECT_FALSE(CTreeCtrl_IsBoldItem(itemOf(chart)));
    ASSERT_TRUE(enabled(ID_WSCHARTS_DEFRAGMENT));

    run(ID_WSCHARTS_DEFRAGMENT);
    // One save, made with the compact flag. The checks after it make sure that the tree is
    // connected and still shows both folders once the store has been compacted.
    EXPECT_EQ(host.saves, std::vector<bool>({true}));
    EXPECT_TRUE(tree->IsConnected());
    EXPECT_EQ(childTexts(tree->GetRootItem()), QStringList({"Miners", "Spare"}));
}

TEST_F(Explorer, OpeningPostsTheViewMessageOfTheKind)
{
    // The second argument asks for the item to be made bold. It is true here and false for the
    // point-and-figure chart below, so BHP keeps the mark.
    EXPECT_TRUE(pane->OpenItem(itemOf(chart), true));
    EXPECT_EQ(tree->GetBoldItem(), itemOf(chart));
    select(scan);
    run(ID_WSCHARTS_VIEW_EASCAN);
    EXPECT_EQ(tree->GetBoldItem(), itemOf(chart));   // View commands do not bold
    EXPECT_TRUE(pane->OpenItem(itemOf(pfigure), false));
    EXPECT_FALSE(pane->OpenItem(itemOf(miners), true));
    EXPECT_FALSE(pane->OpenItem(tree->GetRootItem(), true));
    // The view messages are posted and not sent, so they reach the recorder only when the queue is
    // pumped.
    settle();
    // Five openings were tried, but the folder and the top item have no view and post nothing. The
    // assertion also guards the indexing in the loop below.
    ASSERT_EQ(app.got.size(), 3u);
    const struct {
        UINT message;
        DovraField node;
    } expected[] = {{0x8107, chart}, {0x811B, scan}, {0x810E, pfigure}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(app.got[i].message, expected[i].message) << i;
        EXPECT_EQ(app.got[i].wParam, WPARAM(mgr.get())) << i;
        EXPECT_EQ(app.got[i].lParam, LPARAM(expected[i].node.GetQelpos())) << i;
    }
}

TEST_F(Explorer, RemoveAsksOnlyForANonEmptyFolder)
{
    select(spare);
    run(ID_WSCHARTS_REMOVE);   // empty: no question
    EXPECT_FALSE(root.Exists("Spare"));
    EXPECT_EQ(childTexts(tree->GetRootItem()), QStringList({"Miners"}));

    select(miners);
    prompt.AnswerMessage(IDNO);
    run(ID_WSCHARTS_REMOVE_2);
    EXPECT_TRUE(root.Exists("Miners"));
    // One question in total after two removals shows that removing the empty folder asked nothing.
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].text, "Are you sure you wish to remove a NON-empty folder?");
    EXPECT_EQ(prompt.Questions()[0].caption, "Miners");
    EXPECT_EQ(prompt.Questions()[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);

    select(miners);
    prompt.AnswerMessage(IDYES);
    run(ID_WSCHARTS_REMOVE);
    // The folder goes together with the two charts and the scan in it, which leaves the top item
    // without children.
    EXPECT_FALSE(root.Exists("Miners"));
    EXPECT_EQ(tree->GetRootItem()->childCount(), 0);
    // The top item is never removed.
    ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));
    EXPECT_FALSE(enabled(ID_WSCHARTS_REMOVE));
}

TEST_F(Explorer, NewChartThroughItsDialogGetsItsKindAndRefusesATakenName)
{
    select(miners);
    prompt.AnswerDialog([](QDialog& d) {
        auto& dlg = static_cast<WSNodeDialog&>(d);
        dlg.SetValue("Name", "RIO");
        dlg.SetValue("DataSetPath", "ASX\\RIO");
        dlg.accept();
    });
    run(ID_WSCHARTS_NEW_OHLCV);
    const DovraField rio = miners.SelectItem("RIO");
    ASSERT_TRUE(rio);
    EXPECT_TRUE(rio.r_Attr().Exists("$Charts"));
    ASSERT_NE(itemOf(rio), nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(rio));

    // A name already used: the dialog refuses and stays open; nothing is made.
    QelpeventCapture events;
    // Creating RIO moved the selection to the new chart, where the commands for new items are off,
    // so the folder has to be selected again.
    select(miners);
    prompt.AnswerDialog([](QDialog& d) {
        static_cast<WSNodeDialog&>(d).SetValue("Name", "Breakouts");
        d.accept();
    });
    const int before = miners.GetCount();
    run(ID_WSCHARTS_NEW_EASCAN);
    EXPECT_EQ(miners.GetCount(), before);
    ASSERT_EQ(events.Count(), 1u);
    EXPECT_EQ(events.Events()[0].GetMessage(), "Expert Advisor scan name already exists");
}

TEST_F(Explorer, PropertyListsByKind)
{
    pane->ShowProperties(itemOf(chart));
    EXPECT_TRUE(props.IsPropList(pane->ListGuid(CWSChartsView::PL_Chart)));
    EXPECT_EQ(props.GetComboTag(), "OHLCvs Chart");
    ASSERT_NE(props.FindRow("Name"), nullptr);
    EXPECT_EQ(props.FindRow("Name")->GetValueText(), "BHP");
    ASSERT_NE(props.FindRow("Description"), nullptr);
    EXPECT_EQ(props.FindRow("Description")->GetValueText(), "Big miner");
    ASSERT_NE(props.FindRow("Dataset Path"), nullptr);
    EXPECT_EQ(props.FindRow("Dataset Path")->GetValueText(), "ASX\\BHP");

    // An edit in the window writes the node and leaves the workspace to be saved.
    EXPECT_FALSE(mgr->IsModified());
    ASSERT_TRUE(props.FindRow("Description")->SetValueText("Biggest miner"));
    EXPECT_EQ(chart.r_Attr().SelectItem("Description").r_data().c_wstr(), "Biggest miner");
    // The node has its new value as soon as the row is set, but the workspace is marked as
    // modified only when a later message is handled, hence the pump.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return mgr->IsModified(); }, 3000));

    pane->ShowProperties(itemOf(scan));
    EXPECT_EQ(props.GetComboTag(), "Python Scanner");
    ASSERT_NE(props.FindRow("Python Script"), nullptr);
    EXPECT_FALSE(props.FindRow("Python Script")->IsEditable());   // script paths come from the scan's dialog

    pane->ShowProperties(itemOf(miners));
    EXPECT_EQ(props.GetComboTag(), "Folder");
    EXPECT_EQ(props.FindRow("Name")->GetValueText(), "Miners");

    // The top item and no item at all must give the same workspace list. The cast gives both
    // entries one type, which the braced list needs.
    for (QTreeWidgetItem* item : {tree->GetRootItem(), static_cast<QTreeWidgetItem*>(nullptr)}) {
        pane->ShowProperties(item);
        EXPECT_TRUE(props.IsPropList(pane->ListGuid(CWSChartsView::PL_Workspace)));
        EXPECT_EQ(props.GetComboTag(), "Workspace");
        ASSERT_NE(props.FindRow("Filename"), nullptr);
        EXPECT_EQ(props.FindRow("Filename")->GetValueText(), path);
        EXPECT_EQ(props.FindRow("Size")->GetValueText(), QStringLiteral("%1 bytes").arg(QFileInfo(path).size()));
    }
}

namespace CWSChartsViewTest_detail {

// The frame's command route as the pane sees it.
class FrameRoute : public VantroCmdTarget
{
public:
    // Registers a handler that only counts, so a test can tell whether the pane passed the frame's
    // properties command on to its route.
    FrameRoute()
    {
        CommandMap().On(ID_WSCHARTS_PROPERTIES_FRAME, [this] { ++chartProperties; });
    }
    int chartProperties = 0;
};

} // namespace CWSChartsViewTest_detail

TEST_F(Explorer, ContextMenuEnablesCommandsByTheSelectedKind)
{
    // Rows: command; columns: top item, folder, price chart, point-and-figure, scan.
    const struct {
        const char* row;
        UINT id;
        // The selected item decides, not the kind named in the id: the scan's edit command is on
        // for both charts too, and the price chart's view command is on for a scan.
        bool on[5];
    } table[] = {
        {"configuration", ID_WSCHARTS_CONFIG, {true, true, true, true, true}},
        {"new folder", ID_WSCHARTS_NEW_FOLDER, {true, true, false, false, false}},
        {"new price chart", ID_WSCHARTS_NEW_OHLCV, {true, true, false, false, false}},
        {"new scan", ID_WSCHARTS_NEW_EASCAN, {true, true, false, false, false}},
        {"new ratio chart", ID_WSCHARTS_NEW_OHLCR, {false, false, false, false, false}},
        {"cut", ID_WSCHARTS_CUT, {false, false, false, false, false}},
        {"copy", ID_WSCHARTS_COPY, {false, true, true, true, true}},
        {"remove", ID_WSCHARTS_REMOVE, {false, true, true, true, true}},
        {"rename", ID_WSCHARTS_RENAME_F2, {false, true, true, true, true}},
        {"import", ID_WSCHARTS_IMPORT, {true, true, false, false, false}},
        {"import on top", ID_WSCHARTS_IMPORT_ROOT, {false, false, false, false, false}},
        {"export", ID_WSCHARTS_EXPORT_FIRST + 2, {false, true, true, true, true}},
        {"folder configuration", ID_WSCHARTS_FOLDER_CONFIG, {false, true, false, false, false}},
        {"edit", ID_WSCHARTS_EDIT_EASCAN, {false, false, true, true, true}},
        {"view", ID_WSCHARTS_VIEW_OHLCV, {false, false, true, true, true}},
        {"view point and figure", ID_WSCHARTS_VIEW_PFIGURE, {false, false, false, false, false}},
        {"properties", ID_WSCHARTS_PROPS_CURSOR, {true, true, true, true, true}},
        {"sort", 146, {false, false, false, false, false}},
    };
    // The order here must match the columns of the table, since k indexes both.
    QTreeWidgetItem* items[5] = {tree->GetRootItem(), itemOf(miners), itemOf(chart), itemOf(pfigure), itemOf(scan)};
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(tree->SelectItem(items[k]));
        for (const auto& r : table)
            EXPECT_EQ(enabled(r.id), r.on[k]) << r.row << " on item " << k;
    }
    // The popups carry their commands, and the menu's own update pass agrees.
    QMenu* folderPopup = VantroMenu_SubMenu(pane->ContextMenu(), WSPopup_Folder);
    ASSERT_NE(folderPopup, nullptr);
    ASSERT_TRUE(tree->SelectItem(itemOf(miners)));
    // The update pass sets the enabled state of the popup's actions, so it has to run before they
    // are read below.
    CMenu_OnInitPopupMenu(folderPopup, pane.get());
    ASSERT_NE(VantroMenu_FindCommand(folderPopup, ID_WSCHARTS_NEW_FOLDER), nullptr);
    EXPECT_TRUE(VantroMenu_FindCommand(folderPopup, ID_WSCHARTS_NEW_FOLDER)->isEnabled());
    EXPECT_FALSE(VantroMenu_FindCommand(folderPopup, ID_WSCHARTS_CUT)->isEnabled());
    EXPECT_EQ(VantroMenu_FindCommand(VantroMenu_SubMenu(pane->ContextMenu(), WSPopup_Root), ID_WSCHARTS_SAVE)->text(),
              "&Save");
}

TEST_F(Explorer, PropertyEditsAnsweredForTheirOwnLists)
{
    WPARAM w = 0;
    LPARAM l = 0;
    pane->ShowProperties(itemOf(chart));
    // Packs the list's identifier into the two message parameters, the form in which the pane's
    // handler receives it.
    Qelprops_GUIDToParams(pane->ListGuid(CWSChartsView::PL_Chart), w, l);
    EXPECT_EQ(pane->On_VantroProperties(nullptr, w, l), 1);
    EXPECT_TRUE(mgr->IsModified());
    // Cleared so that the next call shows by itself whether it marks the workspace as modified.
    mgr->SetModified(false);

    // An edit of another owner's list is not ours: nothing changes.
    Qelprops_GUIDToParams(QUuid::createUuid(), w, l);
    EXPECT_EQ(pane->On_VantroProperties(nullptr, w, l), 0);
    EXPECT_FALSE(mgr->IsModified());

    // A scan's edits change the workspace but are not answered as taken.
    pane->ShowProperties(itemOf(scan));
    Qelprops_GUIDToParams(pane->ListGuid(CWSChartsView::PL_Scan), w, l);
    // The result alone does not tell whether something changed: 0 comes back for a foreign list,
    // which leaves the workspace alone, and for a scan's list, which marks it as modified.
    EXPECT_EQ(pane->On_VantroProperties(nullptr, w, l), 0);
    EXPECT_TRUE(mgr->IsModified());
}

TEST_F(Explorer, PropertiesOfTheBoldChartAskTheFrameForTheViewsProperties)
{
    CWSChartsViewTest_detail::FrameRoute frame;
    host.route = &frame;
    pane->ShowProperties(itemOf(chart));   // not bold: the node's own list only
    // Pumping before the zero check gives a request that arrives late the chance to be counted.
    settle();
    EXPECT_EQ(frame.chartProperties, 0);
    pane->OpenItem(itemOf(scan), true);
    pane->ShowProperties(itemOf(scan));
    settle();
    EXPECT_EQ(frame.chartProperties, 1);
    // The route is a local object that ends with this test, while the pane lives on until
    // TearDown.
    host.route = nullptr;
}

TEST_F(Explorer, SaveAndConfigurationCommands)
{
    EXPECT_FALSE(enabled(ID_WSCHARTS_SAVE));
    // Workspace configuration edits "Config" in place, the root's name in the caption.
    ASSERT_TRUE(tree->SelectItem(tree->GetRootItem()));
    QString caption;
    prompt.AnswerDialog([&](QDialog& d) {
        caption = d.windowTitle();
        static_cast<WSNodeDialog&>(d).SetValue("Description", "Miners and banks");
        d.accept();
    });
    run(ID_WSCHARTS_CONFIG);
    EXPECT_EQ(WS_ConfigText(mgr.get(), "Description"), "Miners and banks");
    ASSERT_TRUE(enabled(ID_WSCHARTS_SAVE));
    run(ID_WSCHARTS_SAVE);
    EXPECT_EQ(host.saves, std::vector<bool>({false}));
    EXPECT_FALSE(mgr->IsModified());
    // A second manager reads the file from disk, so the description is shown to have been written
    // and not just held in memory.
    std::unique_ptr<VantroMgr> reread(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(reread);
    EXPECT_EQ(WS_ConfigText(reread.get(), "Description"), "Miners and banks");

    // Folder configuration renames the folder and keeps it selected.
    select(miners);
    prompt.AnswerDialog([](QDialog& d) {
        static_cast<WSNodeDialog&>(d).SetValue("Name", "Mining");
        d.accept();
    });
    run(ID_WSCHARTS_FOLDER_CONFIG);
    EXPECT_EQ(miners.GetName(), "Mining");
    EXPECT_EQ(tree->GetSelectedItem(), itemOf(miners));
    // The item is found at once by its position, but its text follows the new name only after
    // messages have been pumped.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return itemOf(miners)->text(0) == "Mining"; }, 3000));

    // Assert Valid on a sound workspace reports nothing.
    QelpeventCapture events;
    run(ID_WSCHARTS_ASSERTVALID);
    EXPECT_EQ(events.Count(), 0u);
}
