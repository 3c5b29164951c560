// The personal store pane over real store files: the marker tested before
// anything is written, Release answers checked by the file's bytes, the export's
// save dialog, stock requests over the hub, the property lists, and live monitors (real inotify) whose "LastUpdate" the pane
// writes on its own thread, and none for a store that failed to load.
#include "CZAZezozView.h"
#include "PumpSettled.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "WSStockAsker.h"
#include "QelpeerHub.h"

#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A missing or unreadable file reads as an empty array, so two failed reads would compare equal.
// The tests take their first reading from a store that was just saved, which gives the later
// comparison real bytes to work with.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The frame side's window: keeps the drop messages posted to it.
class DropSink : public QObject, public WSPaneHost
{
public:
    // The workspace is borrowed: whoever makes the sink must keep the manager alive for as long as
    // a pane may ask for it.
    explicit DropSink(VantroMgr* ws) : m_ws(ws) {}
    VantroMgr* Workspace() const override { return m_ws; }
    // The sink is its own frame window. The interface method is const but hands out a QObject that
    // messages are posted to, hence the cast.
    QObject* FrameWindow() const override { return const_cast<DropSink*>(this); }
    bool event(QEvent* e) override
    {
        // The type is tested first because the static_cast below is only valid for a message
        // event; timers, deferred deletes and the like go on to QObject.
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        const auto* m = static_cast<VantroMessageEvent*>(e);
        // The message number is not looked at, only the lParam is kept: the release test reads 0
        // in it as "save nothing".
        drops.push_back(m->lParam());
        return true;
    }
    std::vector<LPARAM> drops;

private:
    VantroMgr* m_ws;
};

// Each test gets a fresh folder, workspace, scripted prompt and event capture. Panes are locals of
// the test bodies, so they are gone before TearDown runs, and whatever a closing pane asks or
// reports still meets the script and the capture.
class PStorePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // SetUp runs for every test but the library is started once per process, so a start made
        // by an earlier test is kept.
        if (!VantroIsStarted()) {
            ASSERT_EQ(StartupVantro(64), 1);
        }
        ws.reset(VantroMgr::Factory(dir.filePath("Work.Vdeskws"), VantroMgr::ModeCreate));
        ASSERT_TRUE(ws);
        host = std::make_unique<DropSink>(ws.get());
        scope = std::make_unique<VantroPromptScope>(prompt);
        capture = std::make_unique<QelpeventCapture>();
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order in SetUp. The workspace and host are left to the
        // members' destructors.
        capture.reset();
        scope.reset();
    }
    // Gives a pane with no store yet; the test owns it and calls Open, Restore or New itself. The
    // host is only lent, so the pane must go before the fixture does.
    std::unique_ptr<CZAZezozView> NewPane()
    {
        auto pane = std::make_unique<CZAZezozView>();
        pane->SetHost(host.get());
        pane->SetKind(WSKey::ZAZezoz);
        pane->SetDropMessage(WM_APP_DROPSTORE_ZAZEZOZ);
        pane->SetReleaseQuestions("Save personnel data store changes?", "Remove?");
        return pane;
    }
    // A personal store file, optionally without its marker, with an end-of-day watch.
    QString MakeStore(const QString& name, bool marker, const QString& watch = QString())
    {
        const QString path = dir.filePath(name + ".Vdeskpds");
        // The manager is local, so this opener has ended before a pane gets the path.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        EXPECT_TRUE(mgr);
        if (marker)
            mgr->GetRoot().r_Attr().DeclareItem(PStoreKey::Marker);
        // One data set without any bars. As the first item under the root it is child 0 of the
        // tree, which the export and property list tests count on.
        mgr->GetRoot().DeclareItem("ABC").r_Attr().DeclareItem(PStoreKey::DataSet);
        if (!watch.isEmpty()) {
            // This group is what monitor slot 0 runs from. Without a watch argument it is not
            // written, and such a store has no folder to watch.
            const DovraField eod = mgr->GetRoot().r_Attr().DeclareItem(PStoreKey::Config).DeclareItem("BulkOHLCvEoD");
            eod.DeclareItem("Wildcard4EoD").r_data() = DovraData(QStringLiteral("*.txt"));
            eod.DeclareItem("DownloadDir").r_data() = DovraData(watch);
            // A starting value far below the 40000 the monitor test asks for later, so passing
            // there shows that the pane wrote a new one.
            eod.DeclareItem("LastUpdate").r_data() = DovraData(1.0);
        }
        EXPECT_TRUE(mgr->Save(nullptr, false));
        return path;
    }

    // Declared first and so destroyed last, after the workspace whose file lies in the folder.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> ws;
    std::unique_ptr<DropSink> host;
    // Declared before the scope that refers to it, so that it outlives the scope even if TearDown
    // did not reset it.
    VantroScriptedPrompt prompt;
    std::unique_ptr<VantroPromptScope> scope;
    std::unique_ptr<QelpeventCapture> capture;
};

} // namespace

TEST_F(PStorePane, AFileWithoutTheMarkerIsRefusedUnchangedOnOpenAndRestore)
{
    const QString watch = dir.filePath("in");
    QDir().mkpath(watch);
    const QString path = MakeStore("Foreign", false, watch);
    const QByteArray before = Bytes(path);
    // The two rounds need different workspaces: Restore starts with the store listed, Open without
    // it. The entry is made here, deleted for the first round (Open) and put back at its end for
    // the second (Restore).
    WS_RecordStoreEntry(ws.get(), WSKey::ZAZezoz, path);
    for (bool restore : {false, true}) {
        std::unique_ptr<CZAZezozView> pane = NewPane();
        try {
            if (restore)
                pane->RestoreStoreMgr(path);
            else {
                ws->GetRoot().r_Attr().Delete(WSKey::ZAZezoz);
                pane->OpenStoreMgr(path);
            }
            // Reached only when nothing was thrown; without it a store that was taken would pass
            // the text check unnoticed.
            ADD_FAILURE() << "taken, restore=" << restore;
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.Text().contains("Invalid or corrupted Personnel Data Store file")) << e.Text().toStdString();
        }
        EXPECT_EQ(pane->GetVantroMgr(), nullptr);
        // The file does carry a watch group and its folder exists, so a monitor started before the
        // marker test would show up here.
        EXPECT_FALSE(pane->Monitors()->Running(0)) << "a monitor for a store that failed";
        pane.reset();   // nothing to save either
        // Compared after the pane has gone, because a pane with changes saves them as it closes.
        EXPECT_EQ(Bytes(path), before) << "restore=" << restore;
        // The process-wide list must not keep a store whose opening failed, or the next round
        // would start with it.
        EXPECT_TRUE(g_lstDStores().isEmpty());
        if (!restore)
            WS_RecordStoreEntry(ws.get(), WSKey::ZAZezoz, path);
    }
}

TEST_F(PStorePane, OpenMarksTheStoreAndRefusesASecondOne)
{
    const QString path = MakeStore("Mine", true);
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(path);
    ASSERT_NE(pane->GetVantroMgr(), nullptr);
    const DovraField root = pane->GetVantroMgr()->GetRoot();
    // MakeStore does not write this attribute, so finding it shows that opening the store added
    // it.
    EXPECT_TRUE(root.r_Attr().Exists(PStoreKey::WSEvent));
    EXPECT_EQ(root.r_Attr().SelectItem(PStoreKey::Filename).r_data().c_wstr(), path);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("ZAZezoz View - Mine"));
    // The pane already has a store, so a further Open throws, here even for the same file.
    EXPECT_THROW(pane->OpenStoreMgr(path), Qelpevent);
}

// One run of the release questions: the replies in the order they are asked, then what must come
// of them.
struct ReleaseRow {
    const char* name;
    std::vector<int> answers;
    // Whether the frame side received a drop message.
    bool released;
    // Whether the file differs from its saved state after the pane has gone. It is compared only
    // in rows where the pane is released.
    bool written;
};

class PStoreRelease : public PStorePane, public ::testing::WithParamInterface<ReleaseRow> {};

TEST_P(PStoreRelease, AnswersDecideWhatIsWritten)
{
    const ReleaseRow& row = GetParam();
    const QString path = MakeStore("Mine", true);
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(path);
    // Opening records the file name and an attribute in the store. Saving these first makes the
    // added folder below the only difference, so that "No" can be told from "Yes" by the bytes
    // alone.
    ASSERT_TRUE(pane->GetVantroMgr()->Save(nullptr, false));
    const QByteArray saved = Bytes(path);
    pane->GetVantroMgr()->GetRoot().DeclareItem("Extra").r_Attr().DeclareItem(PStoreKey::Folder);
    // The release is to find a changed store, so the flag is set explicitly after the edit.
    pane->GetVantroMgr()->SetModified();
    // The replies must be queued before OnRelease, which asks its questions while it runs.
    for (int a : row.answers)
        prompt.AnswerMessage(a);
    pane->OnRelease();
    VantroTest::PumpSettled();   // what the release posted to the frame ran
    EXPECT_EQ(!host->drops.empty(), row.released);
    // The frame's part: "No" (lParam 0) writes nothing; then the pane goes.
    if (!host->drops.empty()) {
        // Example: {IDNO, IDYES} posts lParam 0, the pane is told to discard, and the bytes stay
        // equal to the saved ones, matching written = false. With {IDYES, IDYES} the lParam is not
        // 0, nothing is discarded and the bytes differ.
        if (host->drops[0] == 0)
            pane->SetDiscardChanges(true);
        pane.reset();
    }
    if (pane)
        pane.reset();   // a kept pane saves at program end: not part of the answer
    else
        EXPECT_EQ(Bytes(path) != saved, row.written);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join("; ").toStdString();
}

// The first reply settles saving, the second the removal. Cancel ends the matter at the first
// question, so that row has one reply only. The names become part of the test names and must stay
// unique, of letters and digits.
INSTANTIATE_TEST_SUITE_P(Answers, PStoreRelease,
    ::testing::Values(ReleaseRow{"CancelKeepsThePane", {IDCANCEL}, false, false},
                      ReleaseRow{"YesSavesThenReleases", {IDYES, IDYES}, true, true},
                      ReleaseRow{"NoWritesNothing", {IDNO, IDYES}, true, false},
                      ReleaseRow{"NoThenKeep", {IDNO, IDNO}, false, false}),
    [](const ::testing::TestParamInfo<ReleaseRow>& info) { return std::string(info.param.name); });

TEST_F(PStorePane, ExportAsksWithASaveDialog)
{
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(MakeStore("Mine", true));
    // Top-level item 0 is the store's root and its child 0 the data set "ABC". The export works on
    // the selected node, so the selection comes first.
    pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->topLevelItem(0)->child(0));
    ASSERT_EQ(PStore_KindOf(pane->SelectedNode()), PSKind::DataSet);
    const QString out = dir.filePath("out");
    // The reply has no extension; the check at the end shows that the export appends its own.
    prompt.AnswerFile(out);
    EXPECT_TRUE(pane->RunCommand(PStoreCmd::Export));
    ASSERT_EQ(prompt.Questions().size(), 1);
    // False means that a name to save under was asked for, not an existing file to open.
    EXPECT_FALSE(prompt.Questions()[0].file.open);
    EXPECT_EQ(prompt.Questions()[0].file.title, QStringLiteral("Export Dataset"));
    EXPECT_TRUE(QFile::exists(out + ".Vdesk#Dataset"));
}

TEST_F(PStorePane, AWatchedFileIsOfferedAndLastUpdateWrittenByThePane)
{
    const QString watch = dir.filePath("in");
    // The folder has to exist before the store is opened, since opening starts the monitor on it.
    QDir().mkpath(watch);
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(MakeStore("Mine", true, watch));
    ASSERT_TRUE(pane->Monitors()->Running(0));
    EXPECT_FALSE(pane->Monitors()->Running(1)) << "no merge group";
    // Its first pass, made once it watches the folder, has been dealt with.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->Monitors()->LastPassBegan(0) > 0; }, 20000));
    // Queued before the file appears, because the question may come as soon as messages are
    // pumped. The reply declines the offer.
    prompt.AnswerMessage(IDNO);
    {
        // The inner block closes the file before the wait begins, so its content is on disk when
        // the monitor looks.
        QFile f(watch + "/day.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x\n");
    }
    // The question is asked on this thread, so the wait has to pump messages; a plain sleep would
    // never see it.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !prompt.Questions().isEmpty(); }, 10000));
    EXPECT_EQ(prompt.Questions()[0].caption, watch + "/day.txt");
    const DovraField group = PStore_MonitorGroup(pane->GetVantroMgr()->GetRoot(), 0);
    // LastUpdate moves on from the stored 1.0 although the offer was answered with No.
    EXPECT_GT(group.SelectItem("LastUpdate").r_data().c_double(), 40000.0);
    // A change of no file the monitor takes brings a pass: nothing more is asked by then.
    const qint64 t = MonitorPassClock();
    {
        // The name does not match the group's "*.txt", yet the change wakes the monitor.
        QFile f(watch + "/notes.dat");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The clock was read before the file was made, so only a pass begun after that reading ends
    // the wait; an earlier one cannot pass for it.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->Monitors()->LastPassBegan(0) > t; }, 20000));
    EXPECT_EQ(prompt.Questions().size(), 1) << "offered once";
    EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join("; ").toStdString();
    pane.reset();
}

// A watched folder removed while the program runs: the monitor ends and the pane
// reports the failure with the monitor's two advice lines.
TEST_F(PStorePane, ARemovedWatchedFolderIsReportedWithTheMonitorsAdvice)
{
    const QString watch = dir.filePath("in");
    QDir().mkpath(watch);
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(MakeStore("Mine", true, watch));
    ASSERT_TRUE(pane->Monitors()->Running(0));
    // The folder may be removed only once it is being watched; otherwise the test would meet a
    // failure to start, not a loss while running.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->Monitors()->LastPassBegan(0) > 0; }, 20000)) << "watching";
    ASSERT_TRUE(QDir(watch).removeRecursively());
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return capture->Count() > 0; }, 10000));
    const std::vector<Qelpevent> events = capture->Events();
    // Exactly one report is expected, and the fatal check also guards the indexing below.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].GetMessage(), "[" + watch + "] directory access failure");
    EXPECT_EQ(events[0].GetAdvice(), (QStringList{"Automatic EOD update sequences abandoned until manually restarted",
                                                 "Bulk End-of-Day OHLCv sequence abandoned"}));
    EXPECT_FALSE(pane->Monitors()->Running(0));
    EXPECT_TRUE(prompt.Questions().isEmpty());
    pane.reset();
}

// A second opener (here: a second pane over another workspace in this process,
// told so; another program is told the holder's process) must not write a store
// the first holds: both would save over each other and import a watched folder twice.
TEST_F(PStorePane, AStoreHeldByAnotherOpenerIsRefusedUntilReleased)
{
    const QString watch = dir.filePath("in");
    QDir().mkpath(watch);
    const QString path = MakeStore("Shared", true, watch);
    // This pane keeps the store open throughout the loop, so each attempt below meets a live
    // holder.
    std::unique_ptr<CZAZezozView> first = NewPane();
    first->OpenStoreMgr(path);
    ASSERT_TRUE(first->Monitors()->Running(0));
    // Read while the first pane has the store open. Its own change is still in memory only, so any
    // difference later would come from a second opener.
    const QByteArray before = Bytes(path);

    std::unique_ptr<VantroMgr> ws2(VantroMgr::Factory(dir.filePath("Other.Vdeskws"), VantroMgr::ModeCreate));
    // Declared after its workspace and before the panes that use it, so the locals are destroyed
    // in a workable order.
    DropSink host2(ws2.get());
    WS_RecordStoreEntry(ws2.get(), WSKey::ZAZezoz, path);
    const QString holder = QStringLiteral("it is open in this program");
    struct Row {
        const char* name;
        std::function<void(CZAZezozView&)> open;
    };
    const Row rows[] = {
        {"Open", [&](CZAZezozView& p) { p.OpenStoreMgr(path); }},
        {"Restore", [&](CZAZezozView& p) { p.RestoreStoreMgr(path); }},
        {"New", [&](CZAZezozView& p) { p.NewStoreMgr(path); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Open and New start from a workspace that does not list the store, while Restore needs
        // the entry. It is put back after the attempt, so the next row and the final Restore find
        // it.
        if (std::string(row.name) != "Restore")
            ws2->GetRoot().r_Attr().Delete(WSKey::ZAZezoz);
        // Built by hand rather than with NewPane, since it belongs to the other host. No drop
        // message or questions are set because it is never released.
        auto second = std::make_unique<CZAZezozView>();
        second->SetHost(&host2);
        second->SetKind(WSKey::ZAZezoz);
        try {
            row.open(*second);
            ADD_FAILURE() << "a second writer was let in";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.Text().contains("Personnel Data Store cannot be opened for writing: " + holder)) << e.Text().toStdString();
            // value(0) gives an empty string when there is no advice, so a missing line fails the
            // comparison without stopping the test.
            EXPECT_EQ(e.GetAdvice().value(0), "Close it in this program first, then try again");
        }
        EXPECT_EQ(second->GetVantroMgr(), nullptr);
        EXPECT_FALSE(second->Monitors()->Running(0)) << "a second monitor on the same folder";
        second.reset();
        // This matters most for New, which must not empty or replace a file that someone else
        // holds.
        EXPECT_EQ(Bytes(path), before);
        if (std::string(row.name) != "Restore")
            WS_RecordStoreEntry(ws2.get(), WSKey::ZAZezoz, path);
        // In the Restore row the entry was never deleted, so this shows that a failed restore
        // leaves it in the list.
        EXPECT_TRUE(WS_FindStoreEntry(ws2.get(), WSKey::ZAZezoz, path)) << "the workspace keeps its entry";
    }

    first.reset();   // saves its change (the recorded file name) and lets go
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
    auto second = std::make_unique<CZAZezozView>();
    second->SetHost(&host2);
    second->SetKind(WSKey::ZAZezoz);
    second->RestoreStoreMgr(path);
    ASSERT_NE(second->GetVantroMgr(), nullptr);
    EXPECT_TRUE(second->Monitors()->Running(0));
    // The lock file was gone a moment ago, so this one belongs to the second pane.
    EXPECT_TRUE(QFileInfo::exists(path + ".lock"));
    second->SetDiscardChanges(true);
}

// Over the program's hub: the first matching data set answers, no match gets
// no reply, and a broadcast store command is taken without any change or reply.
TEST_F(PStorePane, StockRequestsAreAnsweredFromTheFirstMatchOverTheHub)
{
    const QString path = MakeStore("Mine", true);
    {
        // The store is filled through a manager of its own, which ends with this block before the
        // pane opens the file.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeOpen));
        // "BHP*" fits both the data set inside this folder and "BHPL" after it at the root. The
        // expected answer is "Broken Hill", so the search has to go down into the folder before it
        // moves on to the next root item.
        DovraField folder = mgr->GetRoot().DeclareItem("Miners");
        folder.r_Attr().DeclareItem(PStoreKey::Folder);
        DovraField bhp = folder.DeclareItem("BHP");
        bhp.r_Attr().DeclareItem(PStoreKey::DataSet);
        bhp.r_Attr().DeclareItem("StockName", DovraData(QStringLiteral("Broken Hill")));
        bhp.r_Attr().DeclareItem("ExchangeCode", DovraData(QStringLiteral("KX")));
        DovraField later = mgr->GetRoot().DeclareItem("BHPL");
        later.r_Attr().DeclareItem(PStoreKey::DataSet);
        later.r_Attr().DeclareItem("StockName", DovraData(QStringLiteral("Later")));
        ASSERT_TRUE(mgr->Save(nullptr, false));
    }
    QelpeerHub hub("MFC");
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(path);
    // Clears the change made by opening, so that IsModified below speaks only of the requests.
    ASSERT_TRUE(pane->GetVantroMgr()->Save(nullptr, false));
    // The links run from hub to pane to requester. The hub is declared first and so outlives the
    // targets under it.
    hub.RegisterTarget(pane.get());
    WSStockAsker requester;
    pane->RegisterTarget(&requester);
    WSExpectStockAnswers(requester, QStringLiteral("BHP*"), QStringLiteral("Broken Hill"), QStringLiteral("KX"));
    EXPECT_FALSE(pane->GetVantroMgr()->IsModified());
    EXPECT_EQ(capture->Count(), 0u);
    pane->DetachTarget();
}

// A click picks the list by the item's kind; each list shows its item's rows,
// a trade set gets the data-set list without rows.
TEST_F(PStorePane, AClickShowsThePropertyListOfTheItemsKind)
{
    // Declared before the pane because the pane has to let go of it on closing, which the end of
    // the test checks.
    CQelpropertiesWnd props;
    CQelpropertiesWnd* previous = CQelpropertiesWnd::GetDefaultWnd();
    CQelpropertiesWnd::SetDefaultWnd(&props);
    const QString path = MakeStore("Mine", true);
    std::unique_ptr<CZAZezozView> pane = NewPane();
    pane->OpenStoreMgr(path);
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    QTreeWidgetItem* root = tree->GetRootItem();
    tree->SelectItem(root);
    // New items are added behind "ABC" in the order of this loop: child 1 is the folder, 2 the
    // trade set, 3 the shade set. The cases below rely on these positions.
    for (PSKind kind : {PSKind::Folder, PSKind::TradeSet, PSKind::ShadeSet})
        ASSERT_TRUE(PStore_NewItem(pane->GetVantroMgr(), pane->GetVantroMgr()->GetRoot(), kind));
    QCoreApplication::sendPostedEvents();   // the store's insert notices reach the tree
    ASSERT_EQ(root->childCount(), 4);
    struct Case {
        const char* name;
        QTreeWidgetItem* item;
        QUuid list;
        const char* heading;   // null: the list has no rows
    };
    // The trade set shares its list id with the data set, so only the absence of rows tells the
    // two apart. It comes after the folder, whose rows must be gone by then.
    const Case cases[] = {
        {.name = "root", .item = root, .list = pane->ListGuid(CZAZezozView::PL_Store), .heading = "Personnel Data Space"},
        {.name = "data set", .item = root->child(0), .list = pane->ListGuid(CZAZezozView::PL_DataSet),
         .heading = "ZAZezoz Dataset - ABC"},
        {.name = "folder", .item = root->child(1), .list = pane->FolderListGuid(), .heading = "Dataspace Folder"},
        {.name = "trade set", .item = root->child(2), .list = pane->ListGuid(CZAZezozView::PL_DataSet), .heading = nullptr},
        {.name = "shade set", .item = root->child(3), .list = pane->ListGuid(CZAZezozView::PL_ShadeSet),
         .heading = "ZAZezoz Shadeset - Shadeset"},
    };
    for (const Case& c : cases) {
        pane->OnTreeClick(c.item);
        EXPECT_TRUE(props.IsPropList(c.list)) << c.name;
        EXPECT_EQ(props.GetPropListOwner(), pane.get()) << c.name;
        if (c.heading)
            EXPECT_NE(props.FindRow(QString::fromLatin1(c.heading)), nullptr) << c.name;
        else
            EXPECT_TRUE(props.GetTopRows().isEmpty()) << c.name;
    }
    // The last case left the shade set's rows showing, so the root is clicked again before its
    // rows are read.
    pane->OnTreeClick(root);
    ASSERT_NE(props.FindRow("Filename"), nullptr);
    EXPECT_EQ(props.FindRow("Filename")->GetValueText(), path);
    ASSERT_NE(props.FindRow("Size"), nullptr);
    EXPECT_EQ(props.FindRow("Size")->GetValueText(), PStore_SizeText(QFileInfo(path).size()));
    // The data-set command without a mouse lists the selected data set.
    tree->SelectItem(root->child(0));
    // No click comes before this command, so it has to take the item from the tree's selection.
    EXPECT_TRUE(pane->RunCommand(PStoreCmd::DatasetProperties));
    ASSERT_NE(props.FindRow("Path"), nullptr);
    // The path starts with the store's name and is joined with backslashes. "Items" is 0 because
    // MakeStore puts no bars into "ABC".
    EXPECT_EQ(props.FindRow("Path")->GetValueText(), QStringLiteral("Mine\\ABC"));
    ASSERT_NE(props.FindRow("Items"), nullptr);
    EXPECT_EQ(props.FindRow("Items")->GetValueText(), QStringLiteral("0"));
    // The three added items are not wanted in the file, so closing must not save them.
    pane->SetDiscardChanges(true);
    pane.reset();
    EXPECT_EQ(props.GetPropListOwner(), nullptr) << "the pane let go of the window";
    // The default window is process-wide and this one is a local, so the former one is put back
    // before it goes.
    CQelpropertiesWnd::SetDefaultWnd(previous);
}
