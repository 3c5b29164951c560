// The frame side of the attachment panes on fake kinds: factory limits,
// captions and slot ids, tab docking, restore, close, and the New, Attach and
// Release commands.
#include "PaneFixture.h"

#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace PaneTest;

namespace {
// Drives the pane frame through its public calls and checks four things after each: the panes, the
// workspace's entries, the reported errors and the bytes of the store files. Stores are usually
// prepared on disk and listed by hand, then RefreshWorkspace turns entries into panes and
// CloseWorkspace writes and removes them. The command tests queue their answers in the scripted
// prompt before the call that asks. Byte comparisons before and after a step show whether a file
// was really written. Parameterized cases cover the limits, the answers and the chosen folders.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Adds an item to the pane's store so that it has something to write.
void Change(CWSExplorerView* pane)
{
    pane->GetVantroMgr()->GetRoot().r_Desc().PushBack(QStringLiteral("Changed"), DovraData(1));
    // The close asks the manager whether the store has changed, so the flag is set here along with
    // the new item.
    pane->GetVantroMgr()->SetModified();
}
} // namespace

class PaneFrame : public PaneFixture {};

// ---- factory ---------------------------------------------------------------------

struct LimitCase {
    const char* name;
    QString kind;
    int limit;
    QString caption;   // of the last slot
    // Equals the first id plus the limit minus one: 221 + 8 - 1 = 228 and 250 + 2 - 1 = 251.
    // FakeMap is registered with id 0 and has a single slot, so its last id is 0 too.
    int lastId;
};

class PaneLimits : public PaneFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PaneLimits, OneMoreThanTheLimitIsRefusedWithTheKindsText)
{
    const LimitCase& c = GetParam();
    CWSExplorerView* last = nullptr;
    for (int i = 0; i < c.limit; ++i) {
        last = panes->CreatePane(c.kind);
        ASSERT_TRUE(last) << i;
    }
    EXPECT_EQ(last->windowTitle(), c.caption);
    EXPECT_EQ(last->ControlId(), c.lastId);
    // A pane must have joined the hub by the time CreatePane returns, with a target id of its own,
    // and not first when a store is opened.
    EXPECT_EQ(last->GetTargetID() != 0 && last->IsRegistered(), true);
    // Clears what earlier steps may have reported, so the error read below can only come from the
    // refused call.
    ClearQelpevent();
    EXPECT_EQ(panes->CreatePane(c.kind), nullptr);
    ASSERT_NE(GetQelpevent(), nullptr);
    // Here the places are filled one after the other, the kind first and the number second, which
    // gives "Attempt to exceed FakeStore limit[=8]" for the first case.
    EXPECT_EQ(GetQelpevent()->GetMessage(), QStringLiteral("Attempt to exceed %1 limit[=%2]").arg(c.kind).arg(c.limit));
    // The refused call must leave the existing panes alone and add no empty one.
    EXPECT_EQ(PanesOf(c.kind).size(), c.limit);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaneLimits,
    ::testing::Values(LimitCase{"Eight", kStore, 8, QStringLiteral("PDS8"), 228},
                      LimitCase{"Two", kFolio, 2, QStringLiteral("WSF2"), 251},
                      LimitCase{"One", kMap, 1, QStringLiteral("WSA1"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Three panes fill slots 0, 1 and 2. Once slot 0 is free the next pane goes there and not to slot
// 3, so it takes over the caption "PDS1" and the id 221. A caption thus follows the slot and not
// the number of panes made so far.
TEST_F(PaneFrame, AFreedFirstSlotIsReusedWithItsCaptionAndId)
{
    CWSExplorerView* first = panes->CreatePane(kStore);
    ASSERT_TRUE(panes->CreatePane(kStore));
    ASSERT_TRUE(panes->CreatePane(kStore));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("PDS1"));
    EXPECT_EQ(panes->RemovePane(first, false), nullptr);
    CWSExplorerView* again = panes->CreatePane(kStore);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->windowTitle(), QStringLiteral("PDS1"));
    EXPECT_EQ(again->ControlId(), 221);
    // Panes keeps a place for each slot, so the index found here is the slot itself. PanesOf
    // leaves out the empty ones and could not show this.
    EXPECT_EQ(panes->Panes(kStore).indexOf(again), 0);
}

TEST_F(PaneFrame, AnUnregisteredKindGetsNoPane)
{
    EXPECT_EQ(panes->CreatePane(QStringLiteral("NoSuchKind")), nullptr);
    ASSERT_NE(GetQelpevent(), nullptr);
    // The message must name the kind asked for, since the caller gets nothing but a null pointer
    // back.
    EXPECT_TRUE(GetQelpevent()->GetMessage().contains(QStringLiteral("NoSuchKind")));
}

TEST_F(PaneFrame, ANewPaneJoinsTheExplorerThenTheLastOfItsKind)
{
    frame->show();
    CWSExplorerView* a = panes->CreatePane(kStore);
    // Creating a pane and docking it are separate steps, so the test has to call DockAsTab itself.
    panes->DockAsTab(a);
    EXPECT_TRUE(frame->tabifiedDockWidgets(explorer).contains(a));
    CWSExplorerView* b = panes->CreatePane(kStore);
    panes->DockAsTab(b);
    EXPECT_TRUE(frame->tabifiedDockWidgets(a).contains(b));
    CWSExplorerView* folio = panes->CreatePane(kFolio);
    panes->DockAsTab(folio);
    // FakeFolio has no earlier pane to join, so its first one goes to the explorer's tab group
    // even though FakeStore panes are docked already.
    EXPECT_TRUE(frame->tabifiedDockWidgets(explorer).contains(folio));
}

// ---- restore ---------------------------------------------------------------------

TEST_F(PaneFrame, RestoreKeepsTheEntryOfAMissingStoreAndGoesOn)
{
    const QString a = MakeStore(QStringLiteral("A.fake"));
    const QString missing = Path(QStringLiteral("Missing.fake"));
    const QString b = MakeStore(QStringLiteral("B.fake"));
    // The missing file stands between two good ones, so the test also shows that the restore
    // carries on after a failure.
    for (const QString& p : {a, missing, b})
        AddEntry(kStore, p);
    // A store that cannot be opened is reported as an error event, yet the restore as a whole
    // still returns true. False is what the test with the escaping exception expects.
    EXPECT_TRUE(panes->RefreshWorkspace());
    const QList<CWSExplorerView*> restored = PanesOf(kStore);
    ASSERT_EQ(restored.size(), 3);
    EXPECT_EQ(restored[0]->GetVantroMgr()->GetRootname(), QStringLiteral("A"));
    // The pane of the missing store exists without a manager. Code that walks over the panes has
    // to check GetVantroMgr before using it.
    EXPECT_EQ(restored[1]->GetVantroMgr(), nullptr);
    EXPECT_EQ(restored[2]->GetVantroMgr()->GetRootname(), QStringLiteral("B"));
    EXPECT_EQ(Entries(kStore), (QStringList{a, missing, b}));
    EXPECT_EQ(capture->Count(), 1u);
    // Closing keeps the missing store's entry for the next restore.
    panes->CloseWorkspace();
    EXPECT_EQ(Entries(kStore), (QStringList{a, missing, b}));
}

TEST_F(PaneFrame, RestoreDropsEntriesWithoutAPaneWithoutSkippingTheNext)
{
    const QString a = MakeStore(QStringLiteral("A.fake"));
    const QString b = MakeStore(QStringLiteral("B.fake"));
    const QString c = MakeStore(QStringLiteral("C.fake"));
    // FakeMap allows one pane, so A gets it and B and C are both over the limit. Deleting B moves
    // C into its place in the list, and a loop that then stepped on would leave C listed.
    for (const QString& p : {a, b, c})
        AddEntry(kMap, p);
    EXPECT_TRUE(panes->RefreshWorkspace());
    EXPECT_EQ(PanesOf(kMap).size(), 1);
    // Both entries past the limit go: the one after a deleted entry is not passed over.
    EXPECT_EQ(Entries(kMap), QStringList{a});
    // One message for each dropped entry shows that both were tried.
    EXPECT_EQ(ErrorMessages(), (QStringList{QStringLiteral("Attempt to exceed FakeMap limit[=1]"),
                                            QStringLiteral("Attempt to exceed FakeMap limit[=1]")}));
}

TEST_F(PaneFrame, ASecondStoreOfTheSameRootNameIsRefusedAndItsPaneStays)
{
    // The root name comes from the file's base name, so both files have the root "Same" although
    // their folders differ. The open stores are told apart by root name, not by path.
    const QString x = MakeStore(QStringLiteral("x/Same.fake"));
    const QString y = MakeStore(QStringLiteral("y/Same.fake"));
    AddEntry(kStore, x);
    AddEntry(kStore, y);
    panes->RefreshWorkspace();
    const QList<CWSExplorerView*> restored = PanesOf(kStore);
    ASSERT_EQ(restored.size(), 2);
    EXPECT_NE(restored[0]->GetVantroMgr(), nullptr);
    EXPECT_EQ(restored[1]->GetVantroMgr(), nullptr);
    EXPECT_EQ(ErrorMessages(), QStringList{QStringLiteral("Application data store [Same] already exists")});
    EXPECT_EQ(g_lstDStores().size(), 1);
    // An entry is dropped when it gets no pane at all. Here the second pane exists without a
    // store, so its entry stays, unlike those over the limit in the test above.
    EXPECT_EQ(Entries(kStore).size(), 2);
}

TEST_F(PaneFrame, RestoreRefusesARootWithoutTheKindsMarkerAndWritesNothing)
{
    const QString path = Path(QStringLiteral("Foreign.fake"));
    {
        // The block closes the manager before the file is read and the pane tries to open it. The
        // root is left without "$Fake" on purpose, which MakeStore would have added.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(mgr && mgr->Save());
    }
    const QByteArray before = Bytes(path);
    AddEntry(kStore, path);
    panes->RefreshWorkspace();
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    EXPECT_EQ(PanesOf(kStore)[0]->GetVantroMgr(), nullptr);
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_TRUE(ErrorMessages()[0].contains(QStringLiteral("$Fake")));
    panes->CloseWorkspace();
    // Compared after the close, because that is when changed stores are written. A marker added
    // silently during the refused restore would show up here.
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(PaneFrame, RelativeEntriesResolveAgainstTheWorkspaceFolder)
{
    MakeStore(QStringLiteral("Stores/Rel.fake"));
    // The workspace file lies directly in the temporary folder, so "Stores/Rel.fake" leads to the
    // file made above, whatever the process's current folder is.
    AddEntry(kStore, QStringLiteral("Stores/Rel.fake"));
    panes->RefreshWorkspace();
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    ASSERT_NE(PanesOf(kStore)[0]->GetVantroMgr(), nullptr);
    panes->CloseWorkspace();
    // The entry keeps its relative form.
    EXPECT_EQ(Entries(kStore), QStringList{QStringLiteral("Stores/Rel.fake")});
}

TEST_F(PaneFrame, KindsNotRegisteredKeepTheirEntriesUntouched)
{
    // The path leads nowhere, which does no harm since an entry of an unregistered kind is not
    // opened. No error is expected either, so a workspace can be used where some kinds are not
    // registered.
    AddEntry(QStringLiteral("WSModel"), QStringLiteral("/nowhere/Book.Vdeskpmo"));
    EXPECT_TRUE(panes->RefreshWorkspace());
    EXPECT_EQ(Entries(QStringLiteral("WSModel")), QStringList{QStringLiteral("/nowhere/Book.Vdeskpmo")});
    EXPECT_TRUE(panes->AllPanes().isEmpty());
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(PaneFrame, AnErrorEscapingTheRestoreUndoesOnlyWhatItLeftHalfMade)
{
    const QString a = MakeStore(QStringLiteral("A.fake"));
    const QString b = MakeStore(QStringLiteral("B.fake"));
    AddEntry(kStore, a);
    AddEntry(kStore, b);
    // The second pane's construction fails with an exception of the window framework.
    WSPaneKind kind = *WS_FindPaneKind(kStore);
    // The factory captures this counter by reference, so it must not be called after the test body
    // has ended.
    int built = 0;
    kind.factory = [&built]() -> CWSExplorerView* {
        if (++built == 2)
            throw std::runtime_error("no window");
        return new FakePane;
    };
    WS_RegisterPaneKind(kind);
    // A construction that throws ends the whole restore with false, whereas a store that cannot be
    // opened costs no more than its own pane.
    EXPECT_FALSE(panes->RefreshWorkspace());
    EXPECT_EQ(ErrorMessages(), QStringList{QStringLiteral("no window")});
    // The store restored before the failure keeps its pane and its entry.
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    EXPECT_EQ(PanesOf(kStore)[0]->GetVantroMgr()->GetRootname(), QStringLiteral("A"));
    // B got no pane, but its entry is kept so that a later restore can try again. Only the limit
    // makes the restore drop entries.
    EXPECT_EQ(Entries(kStore), (QStringList{a, b}));
}

// ---- close -----------------------------------------------------------------------

TEST_F(PaneFrame, CloseWritesOnlyTheStoresThatChanged)
{
    const QString kept = MakeStore(QStringLiteral("Kept.fake"));
    const QString changed = MakeStore(QStringLiteral("Changed.fake"));
    AddEntry(kStore, kept);
    AddEntry(kStore, changed);
    panes->RefreshWorkspace();
    ASSERT_EQ(PanesOf(kStore).size(), 2);
    // Panes come in the order of their entries, so index 1 is Changed.fake.
    Change(PanesOf(kStore)[1]);
    // A write of the unchanged store would bring its file back.
    ASSERT_TRUE(QFile::remove(kept));
    panes->CloseWorkspace();
    EXPECT_FALSE(QFile::exists(kept));
    // Opened after the close has let go of the file, to show that the added item was saved.
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(changed, VantroMgr::ModeOpen));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->GetRoot().Exists(QStringLiteral("Changed")));
    EXPECT_TRUE(panes->AllPanes().isEmpty());
    // The close removes panes and never the entries, since these are what the next restore starts
    // from.
    EXPECT_EQ(Entries(kStore), (QStringList{kept, changed}));
}

// The answer is queued for the question asked at the close, and written says whether the file's
// bytes must differ afterwards.
struct CorruptCase {
    const char* name;
    int answer;
    bool written;
};

class CorruptedAtClose : public PaneFixture, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(CorruptedAtClose, YesWritesTheStoreAndNoWritesNothing)
{
    const QString path = MakeStore(QStringLiteral("Sick.fake"));
    AddEntry(kFolio, path);
    panes->RefreshWorkspace();
    ASSERT_EQ(PanesOf(kFolio).size(), 1);
    // The cast is valid because FakeKind's default factory, which FakeFolio uses, makes FakePane
    // objects.
    auto* pane = static_cast<FakePane*>(PanesOf(kFolio)[0]);
    // Without a change a save could leave the same bytes, and the Yes case could not be told from
    // the No case.
    Change(pane);
    // Makes IsStoreValid return false, which brings up the corrupted question in place of a silent
    // save.
    pane->SetValid(false);
    const QByteArray before = Bytes(path);
    prompt.AnswerMessage(GetParam().answer);
    panes->CloseWorkspace();
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].text, QStringLiteral("FakeFolio has become corrupted, Save changes?"));
    EXPECT_EQ(prompt.Questions()[0].caption, path);
    EXPECT_EQ(Bytes(path) != before, GetParam().written);
    EXPECT_TRUE(PanesOf(kFolio).isEmpty());
    // Neither answer touches the entry. A corrupted store that was not saved is still offered at
    // the next restore.
    EXPECT_EQ(Entries(kFolio), QStringList{path});
}

INSTANTIATE_TEST_SUITE_P(Answers, CorruptedAtClose,
    ::testing::Values(CorruptCase{"Yes", IDYES, true}, CorruptCase{"No", IDNO, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- commands --------------------------------------------------------------------

TEST_F(PaneFrame, NewAndAttachAreDisabledWithoutAWorkspace)
{
    // Keeps the workspace while the member is set to null. The member must be back before
    // TearDown, which deletes it, and the checks in the loop are EXPECT so that a failure cannot
    // leave early in between.
    VantroMgr* open = ws;
    for (const QString& kind : {kStore, kFolio, kMap, kFolder}) {
        const WSPaneKind* k = WS_FindPaneKind(kind);
        for (int id : {k->newCommand, k->attachCommand}) {
            // HandlesCommand tells whether the id belongs to a kind, with or without a workspace.
            // IsCommandEnabled and OnCommand are the ones that need a workspace.
            EXPECT_TRUE(panes->HandlesCommand(id)) << id;
            ws = nullptr;
            EXPECT_FALSE(panes->IsCommandEnabled(id)) << id;
            EXPECT_FALSE(panes->OnCommand(id)) << id;
            ws = open;
            EXPECT_TRUE(panes->IsCommandEnabled(id)) << id;
        }
    }
    EXPECT_FALSE(panes->HandlesCommand(12345));
    // A disabled command has to stop before its chooser opens, so the prompt must not have been
    // asked.
    EXPECT_TRUE(prompt.Questions().isEmpty());
}

TEST_F(PaneFrame, NewMakesTheStoreListsAndDocksIt)
{
    const QString path = Path(QStringLiteral("Fresh.fake"));
    // The answer has to be queued before the command, which asks for the file while it runs.
    prompt.AnswerFile(path);
    EXPECT_TRUE(panes->OnCommand(WS_FindPaneKind(kStore)->newCommand));
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].text, QStringLiteral("New FakeStore"));
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    EXPECT_EQ(Entries(kStore), QStringList{path});
    std::unique_ptr<VantroMgr> back(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(back);
    // The marker must be written at creation, or the next restore would refuse the new store as
    // foreign.
    EXPECT_TRUE(back->GetRoot().r_Attr().Exists(QStringLiteral("$Fake")));
}

TEST_F(PaneFrame, NewRefusesAListedPathInAnotherLetterCase)
{
    const QString path = MakeStore(QStringLiteral("Listed.fake"));
    // The entry is listed but not restored, so no pane holds the store open. The refusal can
    // therefore come only from comparing the chosen path with the list.
    AddEntry(kStore, path);
    const QByteArray before = Bytes(path);
    prompt.AnswerFile(Path(QStringLiteral("LISTED.FAKE")));
    panes->OnNew(kStore);
    EXPECT_TRUE(PanesOf(kStore).isEmpty());
    EXPECT_EQ(ErrorMessages(), QStringList{QStringLiteral("FakeStore already loaded")});
    // The event carries the path as the user chose it and not the spelling in the list.
    EXPECT_EQ(capture->Events()[0].GetModule(), Path(QStringLiteral("LISTED.FAKE")));
    EXPECT_EQ(Entries(kStore), QStringList{path});
    // Creating over the listed file would have emptied it, so its bytes are checked as well as its
    // entry.
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(PaneFrame, AttachOfAStoreAlreadyAttachedLeavesNoHalfMadePane)
{
    const QString path = MakeStore(QStringLiteral("Twice.fake"));
    prompt.AnswerFile(path);
    panes->OnAttach(kStore);
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    // Each Attach asks once and uses up one answer, so the second call needs the path queued
    // again.
    prompt.AnswerFile(path);
    panes->OnAttach(kStore);
    // The second pane has been made by the time the open fails and has to be taken away again. A
    // failed restore differs, as its pane stays without a store.
    EXPECT_EQ(PanesOf(kStore).size(), 1);
    // The first pane's writer lock refuses it before the file is read again.
    const QStringList errors = ErrorMessages();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], QStringLiteral("The FakeStore store cannot be opened for writing: it is open in this program\n%1")
                             .arg(path));
    EXPECT_EQ(capture->Events()[0].GetAdvice().value(0), QStringLiteral("Close it in this program first, then try again"));
    // The first pane's entry survives the second pane's removal.
    EXPECT_EQ(Entries(kStore), QStringList{path});
}

struct FolderCase {
    const char* name;
    // Brings the folder into its starting state before the command runs. The "Missing" case does
    // nothing here, so New has to create the folder itself.
    std::function<void(const QString& dir)> prepare;
    QString refusal;   // empty: accepted
};

class NewFolder : public PaneFixture, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(NewFolder, TakesAMissingOrEmptyFolderOnly)
{
    const QString dir = Path(QStringLiteral("Chosen"));
    GetParam().prepare(dir);
    // Names of the files in the folder before New, to be compared after a refusal. For a missing
    // folder the list is empty.
    const QStringList before = QDir(dir).entryList(QDir::Files);
    prompt.AnswerFolder(dir);
    panes->OnNew(kFolder);
    if (GetParam().refusal.isEmpty()) {
        EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
        ASSERT_EQ(PanesOf(kFolder).size(), 1);
        EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("Root.fake"))));
        // The workspace lists the folder and not the "Root.fake" inside it, because
        // FakeFolderPane::StorePath returns the folder.
        EXPECT_EQ(Entries(kFolder), QStringList{dir});
    } else {
        EXPECT_EQ(ErrorMessages(), QStringList{GetParam().refusal});
        EXPECT_TRUE(PanesOf(kFolder).isEmpty());
        // A refused folder must hold the same files as before, so the check has to come ahead of
        // creating anything.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files), before);
        EXPECT_TRUE(Entries(kFolder).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, NewFolder,
    ::testing::Values(
        FolderCase{"Missing", [](const QString&) {}, QString()},
        FolderCase{"Empty", [](const QString& d) { QDir().mkpath(d); }, QString()},
        FolderCase{"HoldsAStore",
                   [](const QString& d) {
                       QDir().mkpath(d);
                       QFile f(QDir(d).filePath(QStringLiteral("Root.fake")));
                       f.open(QIODevice::WriteOnly);
                       // One byte is enough, as holdsStore looks for the file's name and not at
                       // its contents. This case gets its own message although the folder is also
                       // not empty, so the store check has to come first.
                       f.write("x");
                   },
                   QStringLiteral("The folder holds a data store already: use Attach")},
        FolderCase{"OtherFiles",
                   [](const QString& d) {
                       QDir().mkpath(d);
                       QFile f(QDir(d).filePath(QStringLiteral("notes.txt")));
                       f.open(QIODevice::WriteOnly);
                       f.write("x");
                   },
                   QStringLiteral("The folder is not empty: choose an empty or a new folder")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneFrame, AttachRedirectsByShiftOrMarkerAndReportsAMissingKind)
{
    WSPaneKind kind = *WS_FindPaneKind(kFolder);
    // Both redirects lead to the same kind: the marker acts on the chosen path, while Shift acts
    // before anything is chosen.
    kind.attachRedirectKind = kStore;
    kind.attachRedirectMarker = QStringLiteral(".fake");
    WS_RegisterPaneKind(kind);
    // A path with the marker in another case goes to the other kind.
    const QString path = MakeStore(QStringLiteral("Personal.FAKE"));
    prompt.AnswerFolder(path);
    panes->OnAttach(kFolder);
    // The path was picked in the folder kind's chooser, yet the store kind opens it, and no second
    // question is asked.
    EXPECT_EQ(PanesOf(kStore).size(), 1);
    EXPECT_TRUE(PanesOf(kFolder).isEmpty());
    // Shift runs the other kind's Attach with its own chooser.
    panes->ShiftDown = [] { return true; };
    // An empty path stands for a cancelled chooser, so this Attach ends without a pane and without
    // an error.
    prompt.AnswerFile(QString());
    panes->OnAttach(kFolder);
    // The first question was the folder chooser of the earlier Attach, so index 1 is the one asked
    // under Shift.
    ASSERT_EQ(prompt.Questions().size(), 2);
    EXPECT_EQ(prompt.Questions()[1].text, QStringLiteral("Open FakeStore"));
    // Without the other kind, the redirect is reported unavailable.
    kind.attachRedirectKind = QStringLiteral("Unregistered");
    WS_RegisterPaneKind(kind);
    // Shift still counts as held, so the redirect is tried before any chooser and no answer has to
    // be queued.
    panes->OnAttach(kFolder);
    // The list holds this one message, which also shows that the cancelled Attach before it
    // reported nothing.
    EXPECT_EQ(ErrorMessages(), QStringList{QStringLiteral("Attachment pane kind [Unregistered] is not available")});
}

// ---- release ---------------------------------------------------------------------

TEST_F(PaneFrame, AReleaseForAnUnknownPaneChangesNothing)
{
    const QString path = MakeStore(QStringLiteral("Stay.fake"));
    AddEntry(kStore, path);
    panes->RefreshWorkspace();
    CWSExplorerView* pane = PanesOf(kStore).value(0);
    ASSERT_TRUE(pane);
    // The return value says that the message belongs to a registered kind, not that a pane was
    // released. It is true here although no pane has this handle.
    EXPECT_TRUE(panes->OnDropMessage(kStoreDrop, WSPane_Handle(pane) + 8, 1));
    // The right handle with another kind's message is not that kind's pane.
    EXPECT_TRUE(panes->OnDropMessage(kStoreDrop + 1, WSPane_Handle(pane), 1));
    // WM_APP + 999 is no fake kind's drop message, so the frame leaves it for others to handle.
    EXPECT_FALSE(panes->OnDropMessage(WM_APP + 999, WSPane_Handle(pane), 1));
    EXPECT_EQ(PanesOf(kStore), QList<CWSExplorerView*>{pane});
    EXPECT_EQ(Entries(kStore), QStringList{path});
}

struct ReleaseCase {
    const char* name;
    QList<int> answers;   // save question, then removal question
    // Released covers the pane and its entry alike: a release takes the store out of the
    // workspace, whereas a close keeps the entry.
    bool released;
    bool written;
};

class Release : public PaneFixture, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, AnswersDecideWhetherThePaneGoesAndWhatIsWritten)
{
    const QString path = MakeStore(QStringLiteral("Rel.fake"));
    AddEntry(kStore, path);
    panes->RefreshWorkspace();
    CWSExplorerView* pane = PanesOf(kStore).value(0);
    ASSERT_TRUE(pane);
    // The save question is asked for a changed store, and the first answer of each case is meant
    // for it.
    Change(pane);
    const QByteArray before = Bytes(path);
    for (int answer : GetParam().answers)
        prompt.AnswerMessage(answer);
    // OnRelease does not remove the pane on the spot, as the frame does that when the posted
    // message arrives. Without the Pump the checks would look too early.
    pane->OnRelease();
    Pump();
    EXPECT_EQ(PanesOf(kStore).isEmpty(), GetParam().released);
    EXPECT_EQ(Entries(kStore).isEmpty(), GetParam().released);
    EXPECT_EQ(Bytes(path) != before, GetParam().written);
    // Cancelling or staying is a normal outcome and must not be reported as an error.
    EXPECT_EQ(capture->Count(), 0u);
}

// Cancel ends at the first question, so its case queues one answer. In "SaveButStay" the store is
// written although the pane stays, because the save is done whatever the removal question brings.
INSTANTIATE_TEST_SUITE_P(Answers, Release,
    ::testing::Values(ReleaseCase{"CancelKeepsThePane", {IDCANCEL}, false, false},
                      ReleaseCase{"SaveThenRelease", {IDYES, IDYES}, true, true},
                      ReleaseCase{"NoSaveThenRelease", {IDNO, IDYES}, true, false},
                      ReleaseCase{"SaveButStay", {IDYES, IDNO}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaneFrame, RestoreAndCloseLeaveAnUnchangedWorkspaceUnmodified)
{
    EXPECT_TRUE(panes->RefreshWorkspace());
    EXPECT_FALSE(ws->IsModified());
    // Looking for the entries of a kind must not declare an empty list for it, since that would
    // change the workspace by merely opening it.
    EXPECT_FALSE(ws->GetRoot().r_Attr().Exists(kStore));
    AddEntry(kStore, MakeStore(QStringLiteral("Quiet.fake")));
    // Adding the entry may have marked the workspace as changed. The flag is cleared so that the
    // final check speaks for the restore and the close alone.
    ws->SetModified(false);
    EXPECT_TRUE(panes->RefreshWorkspace());
    ASSERT_EQ(PanesOf(kStore).size(), 1);
    panes->CloseWorkspace();
    EXPECT_FALSE(ws->IsModified());
}
