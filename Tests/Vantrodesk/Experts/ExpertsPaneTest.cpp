// The Python Experts pane over real map files and script folders: the marker
// refusal before anything is written, the listing kept out of the file, paste,
// rename and delete on disk, and the run commands, a double click and a drag
// through real mouse input; the pane itself runs nothing, it only posts to the views.
#include "CWSEAdvisorView.h"

#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "ExpertsTestFiles.h"
#include "DovrauiClipboard.h"
#include "DovrauiPrompt.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "WSPaneKind.h"
#include "TestSupport.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <fcntl.h>

using namespace ExpertsTest;

namespace {

// A view or the frame: keeps the messages posted to it.
class Receiver : public QObject
{
public:
    // The message number and both parameters are copied out, because Qt deletes a posted event
    // once it has been delivered.
    struct Got { UINT message; WPARAM w; LPARAM l; };
    std::vector<Got> got;
    bool event(QEvent* e) override
    {
        // Other events, such as timers and deferred deletion, must still reach QObject, or the
        // object would stop behaving normally.
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        const auto* m = static_cast<VantroMessageEvent*>(e);
        got.push_back({m->message(), m->wParam(), m->lParam()});
        // True tells Qt that the message was handled here.
        return true;
    }
};

// The pane's surroundings cut down to what it asks for: a workspace, a frame to post to and the
// active view of a kind. The host owns the frame receiver but not the workspace or the views.
class Host : public WSPaneHost
{
public:
    explicit Host(VantroMgr* ws) : m_ws(ws) {}
    VantroMgr* Workspace() const override { return m_ws; }
    // The interface is const but hands out a pointer that can receive events, hence the cast. The
    // host objects are created non-const, so this is well defined.
    QObject* FrameWindow() const override { return const_cast<Receiver*>(&frame); }
    QObject* ActiveView(int kind) const override
    {
        if (kind == int(VantroTemplate::PriceChart))
            return price;
        if (kind == int(VantroTemplate::Scan))
            return scan;
        // Kinds other than the two script targets have no view here.
        return nullptr;
    }
    Receiver frame;
    // Both views start as null, meaning that no such view is open. A test points them at its own
    // receivers when it wants messages delivered.
    QObject* price = nullptr;
    QObject* scan = nullptr;

private:
    VantroMgr* m_ws;
};

// Each test gets its own temporary folder, workspace, scripted prompt and error capture. The
// prompt supplies answers queued beforehand and the capture collects reported errors, so no test
// waits for a person.
class ExpertsPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The library is started once per process; later tests find it running and skip this.
        if (!VantroIsStarted()) {
            ASSERT_EQ(StartupVantro(64), 1);
        }
        ws.reset(VantroMgr::Factory(dir.filePath("Work.Vdeskws"), VantroMgr::ModeCreate));
        ASSERT_TRUE(ws);
        host = std::make_unique<Host>(ws.get());
        // The scope is in place before any pane exists, so each question a pane asks meets the
        // scripted prompt.
        scope = std::make_unique<VantroPromptScope>(prompt);
        capture = std::make_unique<QelpeventCapture>();
        // A portfolio kind, so that its marker is one of the foreign ones.
        WSPaneKind folio;
        folio.listItem = QStringLiteral("TestFolio");
        folio.rootMarker = QStringLiteral("$WSFolio");
        folio.slotIds = {1};
        // The registration is there for its marker; no pane of this kind is created, so the
        // factory may return null.
        folio.factory = [] { return nullptr; };
        ASSERT_TRUE(WS_RegisterPaneKind(folio));
        // The scripts folder sits beside the map files, which lets a map name it by the relative
        // path "scripts". The "elsewhere" folder is in no map and serves as a forbidden source.
        scripts = dir.filePath("scripts");
        PutFile(scripts + "/a.pya", "print('a')\n");
        PutFile(scripts + "/scan.pys", "print('s')\n");
        PutFile(scripts + "/sub/b.pyw", "print('b')\n");
        PutFile(dir.filePath("elsewhere/x.pya"), "print('x')\n");
    }
    void TearDown() override
    {
        // The pane goes first, while the host, prompt scope and capture it works with still exist.
        // The kind is unregistered as well, because the registry outlives the fixture and the next
        // SetUp registers the same name.
        pane.reset();
        WS_UnregisterPaneKind(QStringLiteral("TestFolio"));
        capture.reset();
        scope.reset();
        // A test also fails here on what the scripted prompt noted as a problem, even if its own
        // checks passed.
        EXPECT_TRUE(prompt.Problems().isEmpty()) << prompt.Problems().join(QLatin1Char('\n')).toStdString();
    }
    CWSEAdvisorView* NewPane()
    {
        // The new pane is built before the assignment destroys the old one. A test that needs the
        // old pane gone at a certain point, for instance before comparing file bytes, calls
        // pane.reset() itself.
        pane = std::make_unique<CWSEAdvisorView>();
        pane->SetHost(host.get());
        pane->SetKind(WSKey::WSAdvisor);
        pane->SetDropMessage(WM_APP_DROPSTORE_WSADVISOR);
        pane->SetReleaseQuestions(QStringLiteral("Save?"), QStringLiteral("Remove?"));
        return pane.get();
    }
    // A map file with one map "Charts" of the scripts folder (relative to the file).
    QString MakeMap(const QString& name, bool marker = true)
    {
        const QString path = dir.filePath(name + ".Vdeskpye");
        // This manager is local, so it is gone when the path is returned and the pane then opens
        // the saved file by itself.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        EXPECT_TRUE(mgr);
        // The root takes the map's name, and so item paths in the tests begin with it, as in
        // "Experts\\Charts".
        mgr->GetRoot().r_name().c_name(name);
        if (marker)
            mgr->GetRoot().r_Attr().DeclareItem(EAKey::Marker);
        DovraField map = mgr->GetRoot().DeclareItem(QStringLiteral("Charts"), DovraData(QStringLiteral("scripts")));
        map.r_Attr().DeclareItem(EAKey::Map);
        map.r_Attr().DeclareItem(EAKey::Folder);
        EXPECT_TRUE(mgr->Save(nullptr, false));
        return path;
    }
    CWSEAdvisorView* Opened()
    {
        NewPane()->OpenStoreMgr(MakeMap("Experts"));
        // Rows in a collapsed branch have no rectangle on screen, so the mouse tests need the tree
        // expanded before they aim at an item.
        pane->TreeCtrl()->expandAll();
        return pane.get();
    }
    // Goes from a path to the store's node and from the node's position to the tree item. Null
    // means that the store has no such node or that the tree does not show it. A store must be
    // open, as the manager is used unchecked.
    QTreeWidgetItem* Item(const QString& path) const
    {
        const DovraField node = pane->GetVantroMgr()->GetRoot().SelectObject(path);
        return node ? pane->TreeCtrl()->FindItem(node.GetQelpos()) : nullptr;
    }
    bool Select(const QString& path)
    {
        // A missing item gives false, not a crash, which is why callers wrap this in ASSERT_TRUE.
        QTreeWidgetItem* item = Item(path);
        return item && pane->TreeCtrl()->SelectItem(item);
    }
    QStringList Errors() const
    {
        QStringList out;
        for (const Qelpevent& e : capture->Events())
            out << e.GetMessage();
        return out;
    }

    // Declared first and so destroyed last: the managers and the pane below work on files in this
    // folder.
    QTemporaryDir dir;
    QString scripts;
    std::unique_ptr<VantroMgr> ws;
    std::unique_ptr<Host> host;
    VantroScriptedPrompt prompt;
    std::unique_ptr<VantroPromptScope> scope;
    std::unique_ptr<QelpeventCapture> capture;
    std::unique_ptr<CWSEAdvisorView> pane;
};

} // namespace

TEST_F(ExpertsPane, AnotherKindsFileIsRefusedUnchangedAndAPlainTreeIsAdoptedAsAMap)
{
    struct Row { const char* name; const char* marker; };
    for (const Row& r : {Row{"portfolio", "$WSFolio"}, Row{"workspace", "$Vdeskws"}}) {
        const QString path = dir.filePath(QStringLiteral("%1.Vdeskpfo").arg(r.name));
        {
            // The block ends the manager before the bytes are read, so the comparison covers a
            // finished file that nobody else holds.
            std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
            mgr->GetRoot().r_Attr().DeclareItem(QString::fromLatin1(r.marker));
            ASSERT_TRUE(mgr->Save(nullptr, false));
        }
        const QByteArray before = FileBytes(path);
        NewPane();
        EXPECT_THROW(pane->OpenStoreMgr(path), Qelpevent) << r.name;
        EXPECT_FALSE(pane->GetVantroMgr()) << r.name;
        // The pane is destroyed before the bytes are compared, so a write during its destruction
        // would show up too.
        pane.reset();
        EXPECT_EQ(FileBytes(path), before) << r.name;
        // A refused file must not linger in the global list of open stores.
        EXPECT_FALSE(g_lstDStores().size()) << r.name;
    }
    // An unmarked data-tree file becomes a map when the user attaches it; a
    // workspace's listed path is only restored when it is a map already.
    const QString plain = MakeMap("Plain", false);
    const QByteArray unmarked = FileBytes(plain);
    // Returns the refusal's message, or "restored" when nothing was thrown, so that one string
    // comparison covers both outcomes. Each call uses a fresh pane.
    auto restoreRefusal = [&] {
        NewPane();
        try {
            pane->RestoreStoreMgr(plain);
        } catch (const Qelpevent& e) {
            EXPECT_FALSE(pane->GetVantroMgr());
            return e.GetMessage();
        }
        return QStringLiteral("restored");
    };
    // First hurdle: the path is not listed in the workspace.
    EXPECT_EQ(restoreRefusal(), QStringLiteral("Python Experts map does not exist"));
    // Listing the path clears the first hurdle, and the refusal now comes from the missing map
    // marker.
    WS_RecordStoreEntry(ws.get(), WSKey::WSAdvisor, plain);
    EXPECT_TRUE(restoreRefusal().endsWith(QStringLiteral("Cannot isolate Python Experts map entry point in nominated file")));
    pane.reset();
    EXPECT_EQ(FileBytes(plain), unmarked);
    // The entry is taken out again, because a map listed in the workspace counts as opened and the
    // attach further down would be refused.
    WS_DropStoreEntries(ws.get(), WSKey::WSAdvisor, {plain});
    // An old map's "$WSFolio" goes at the refresh.
    {
        // The file already holds a map, "Charts", so the folio marker added here marks an old map
        // and not a foreign file.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(plain, VantroMgr::ModeOpen));
        mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$WSFolio"));
        ASSERT_TRUE(mgr->Save(nullptr, false));
    }
    NewPane()->OpenStoreMgr(plain);
    ASSERT_TRUE(pane->GetVantroMgr());
    const DovraField root = pane->GetVantroMgr()->GetRoot();
    // Attaching by hand did three things to the root: it set the map's own marker, removed the old
    // one and recorded the file's path.
    EXPECT_TRUE(root.r_Attr().Exists(EAKey::Marker));
    EXPECT_FALSE(root.r_Attr().Exists(QStringLiteral("$WSFolio")));
    EXPECT_EQ(QString(root.r_Attr().SelectItem(EAKey::Filename).r_data().c_wstr()), plain);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Python Experts Explorer - Plain"));
    // The same map listed in the workspace cannot be attached twice.
    pane->SaveCustomState();
    // The first pane stays open with its map while this second one, sharing the same host and
    // workspace, tries the same file.
    auto second = std::make_unique<CWSEAdvisorView>();
    second->SetHost(host.get());
    try {
        second->OpenStoreMgr(plain);
        // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
        ADD_FAILURE() << "attached twice";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Python Experts map previously opened"));
        EXPECT_EQ(e.GetModule(), QStringLiteral("CWSEAdvisorView::OpenWSAdvisorMgr"));
    }
}

TEST_F(ExpertsPane, MapsShowTheirFolderButTheFileKeepsOnlyTheMaps)
{
    Opened();
    // A handle into the pane's live store, used before and after the save to see that the listing
    // returns.
    const DovraField map = pane->GetVantroMgr()->GetRoot().SelectItem(QStringLiteral("Charts"));
    // The count is of direct children. "b.pyw" lies inside "sub" and is checked by its path
    // instead.
    ASSERT_EQ(map.GetCount(), 3);   // "sub", "a.pya", "scan.pys"
    EXPECT_TRUE(Item(QStringLiteral("Experts\\Charts\\sub\\b.pyw")));
    // Marks the store as changed so that the save has something to write.
    pane->GetVantroMgr()->SetModified();
    pane->SaveStore();
    EXPECT_EQ(map.GetCount(), 3) << "shown again after the save";
    // A second manager reads the file from disk, since the pane's own store shows the listing and
    // cannot tell what was written.
    std::unique_ptr<VantroMgr> saved(VantroMgr::Factory(dir.filePath("Experts.Vdeskpye"), VantroMgr::ModeOpen));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetRoot().SelectItem(QStringLiteral("Charts")).GetCount(), 0);
    EXPECT_TRUE(saved->GetRoot().SelectItem(QStringLiteral("Charts")).r_Attr().Exists(EAKey::Map));
}

TEST_F(ExpertsPane, PasteCopiesAMappedScriptUnderAFreeNameOrRefuses)
{
    Opened();
    // The clipboard is shared by the whole process, so content left by an earlier test is cleared
    // first.
    QApplication::clipboard()->clear();
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\a.pya")));
    // Copy puts the script's path on the clipboard; the selected item at the time of the paste
    // decides the target folder.
    ASSERT_TRUE(pane->RunCommand(ExpertsCmd::Copy));
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\sub")));
    ASSERT_TRUE(pane->RunCommand(ExpertsCmd::Paste));
    EXPECT_EQ(FileBytes(scripts + "/sub/a.pya"), "print('a')\n");
    // The folder is selected again, because the first paste read it anew and the selection should
    // not be relied on.
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\sub")));
    ASSERT_TRUE(pane->RunCommand(ExpertsCmd::Paste));
    EXPECT_EQ(FileBytes(scripts + "/sub/a - Copy(1).pya"), "print('a')\n");
    QCoreApplication::processEvents();   // the tree follows the store's triggers
    EXPECT_TRUE(Item(QStringLiteral("Experts\\Charts\\sub\\a - Copy(1).pya"))) << "the folder was read again";
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(QLatin1Char('\n')).toStdString();

    // Nine numbered copies are the limit.
    for (int n = 2; n <= 9; ++n)
        PutFile(scripts + QStringLiteral("/sub/a - Copy(%1).pya").arg(n), "taken");
    // The two pastes made the plain name and copy 1, and the loop above took 2 to 9, so none of
    // the ten names is free.
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\sub")));
    pane->RunCommand(ExpertsCmd::Paste);
    // Exactly one error is expected. The message ends with the last name tried, and the content
    // "taken" proves that this file was not overwritten.
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_EQ(capture->Events().front().GetMessage(),
              QStringLiteral("Paste file limit reached\n") + scripts + QStringLiteral("/sub/a - Copy(9).pya"));
    EXPECT_EQ(FileBytes(scripts + "/sub/a - Copy(9).pya"), "taken");

    // A folder made in the pane names no directory: nothing is written anywhere.
    capture->Clear();
    ASSERT_TRUE(Select(QStringLiteral("Experts")));
    ASSERT_TRUE(pane->RunCommand(ID_WSPANE_NEWFOLDER));
    // The new folder reaches the tree through posted notices, so the events must run before it can
    // be selected by its name "Folder".
    QCoreApplication::processEvents();
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Folder")));
    pane->RunCommand(ExpertsCmd::Paste);
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_TRUE(capture->Events().front().GetMessage().startsWith(QStringLiteral("Paste needs a mapped folder")));
    // With no directory behind the folder, a careless join would give a relative path, and the
    // copy would land in the process's current directory.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("a.pya")));

    // A source no map maps is not copied.
    capture->Clear();
    // The clipboard entry is built by hand in the pane's own format, since the pane offers no item
    // for a script outside its maps.
    DovraField clip(QStringLiteral("WSAdvisor"), DovraData(dir.filePath("elsewhere/x.pya")));
    ASSERT_TRUE(Vantro_Copy2Clipboard(pane.get(), Vantro_RegisterClipboardFormat(QStringLiteral("EAdvisorCBFormat")), clip));
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts")));
    pane->RunCommand(ExpertsCmd::Paste);
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_FALSE(QFileInfo::exists(scripts + "/x.pya"));

    // Nor one that a link inside a map leads to.
    capture->Clear();
    ASSERT_TRUE(QFile::link(dir.filePath("elsewhere/x.pya"), scripts + "/link.pya"));
    // By its text this path lies in the mapped folder; resolved, it leads to "elsewhere". The
    // source check has to go by the resolved path.
    DovraField viaLink(QStringLiteral("WSAdvisor"), DovraData(scripts + "/link.pya"));
    ASSERT_TRUE(Vantro_Copy2Clipboard(pane.get(), Vantro_RegisterClipboardFormat(QStringLiteral("EAdvisorCBFormat")), viaLink));
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\sub")));
    pane->RunCommand(ExpertsCmd::Paste);
    ASSERT_EQ(capture->Count(), 1u);
    EXPECT_FALSE(QFileInfo::exists(scripts + "/sub/link.pya"));
}

TEST_F(ExpertsPane, RenameMovesTheFileInsideItsFolderAndRefusesWhatWouldEscapeOrReplace)
{
    Opened();
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    struct Row { const char* name; const char* item; QString text; bool taken; const char* file; };
    // The rows run in order and build on each other: the first turns "a.pya" into "c.pya", which
    // the next three try and fail to rename. "file" is what must exist under the scripts folder
    // after the row.
    const Row rows[] = {
        {"script renamed on disk", "Experts\\Charts\\a.pya", QStringLiteral("c.pya"), true, "c.pya"},
        {"existing target", "Experts\\Charts\\c.pya", QStringLiteral("scan.pys"), false, "c.pya"},
        {"asterisk", "Experts\\Charts\\c.pya", QStringLiteral("c*.pya"), false, "c.pya"},
        {"dot dot", "Experts\\Charts\\c.pya", QStringLiteral(".."), false, "c.pya"},
        {"folder renamed on disk", "Experts\\Charts\\sub", QStringLiteral("lib"), true, "lib/b.pyw"},
    };
    for (const Row& r : rows) {
        QTreeWidgetItem* item = Item(QString::fromLatin1(r.item));
        ASSERT_TRUE(item) << r.name;
        // The tree's answer and the disk have to agree: true goes with a renamed file, false with
        // one still under its old name.
        EXPECT_EQ(tree->EndLabelEdit(item, r.text), r.taken) << r.name;
        EXPECT_TRUE(QFileInfo::exists(scripts + QLatin1Char('/') + QString::fromLatin1(r.file))) << r.name;
    }
    EXPECT_EQ(FileBytes(scripts + "/scan.pys"), "print('s')\n");
    // Renaming a folder also changes the paths stored in the items below it; a stale path would
    // make later commands on "b.pyw" look in "sub".
    EXPECT_EQ(QString(pane->GetVantroMgr()->GetRoot().SelectObject("Experts\\Charts\\lib\\b.pyw").r_data().c_wstr()),
              QFileInfo(scripts + "/lib/b.pyw").absoluteFilePath());
    // A map keeps its directory: only its name changes.
    EXPECT_TRUE(tree->EndLabelEdit(Item(QStringLiteral("Experts\\Charts")), QStringLiteral("Mine")));
    EXPECT_TRUE(QFileInfo(scripts).isDir());
    // Successful renames report nothing, so the three events stand in the order of the three
    // refused rows.
    const std::vector<Qelpevent> events = capture->Events();
    ASSERT_EQ(events.size(), 3u);   // the existing target, the asterisk and ".."
    EXPECT_TRUE(events[0].GetMessage().startsWith(
        QStringLiteral("%1 rename to %2 failed").arg(QFileInfo(scripts + "/c.pya").absoluteFilePath(),
                                                     QFileInfo(scripts).absoluteFilePath() + "/scan.pys")));
    EXPECT_TRUE(events[1].GetMessage().contains(QStringLiteral("[c*.pya] holds *"))) << events[1].Text().toStdString();
    // The advice tells the user which name remains after the refusal.
    EXPECT_EQ(events[1].GetAdvice(), QStringList{QStringLiteral("The name [c.pya] stays.")});
}

TEST_F(ExpertsPane, RemoveMapTouchesNoDiskAndRemoveScriptDeletesOnlyAfterYes)
{
    Opened();
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\a.pya")));
    // Each answer is queued before the command that asks, since the command needs it while it
    // runs.
    prompt.AnswerMessage(IDNO);
    pane->RunCommand(ExpertsCmd::RemoveScript);
    EXPECT_TRUE(QFileInfo::exists(scripts + "/a.pya"));
    prompt.AnswerMessage(IDYES);
    pane->RunCommand(ExpertsCmd::RemoveScript);
    EXPECT_FALSE(QFileInfo::exists(scripts + "/a.pya"));
    // The item leaves the tree along with the file, without a separate refresh by the test.
    EXPECT_FALSE(Item(QStringLiteral("Experts\\Charts\\a.pya")));

    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts")));
    prompt.AnswerMessage(IDCANCEL);
    pane->RunCommand(ExpertsCmd::RemoveMap);
    EXPECT_TRUE(Item(QStringLiteral("Experts\\Charts")));
    prompt.AnswerMessage(IDYES);
    pane->RunCommand(ExpertsCmd::RemoveMap);
    // The map is gone from the store, while the checks that follow show its folder still holding
    // the scripts.
    EXPECT_FALSE(pane->GetVantroMgr()->GetRoot().Exists(QStringLiteral("Charts")));
    EXPECT_TRUE(QFileInfo::exists(scripts + "/scan.pys"));
    EXPECT_TRUE(QFileInfo::exists(scripts + "/sub/b.pyw"));
    // Four commands, four questions: No and Yes for the script, Cancel and Yes for the map. A
    // command that skipped its question would break the count.
    EXPECT_EQ(prompt.Questions().size(), 4);
    EXPECT_EQ(prompt.Questions().back().text, QStringLiteral("Are you sure you wish to remove a NON-empty Python Experts map?"));
}

TEST_F(ExpertsPane, RunCommandsPostToTheActiveViewsOnlyForTheirScripts)
{
    Opened();
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\a.pya")));
    // Selecting a chart script is not enough; without an active chart view both run commands are
    // disabled.
    EXPECT_FALSE(Vantro_UpdateCommand(pane.get(), ExpertsCmd::RunLocal).IsEnabled()) << "no chart view";
    EXPECT_FALSE(Vantro_UpdateCommand(pane.get(), ExpertsCmd::RunGlobal).IsEnabled()) << "no chart view";

    Receiver price, scan;
    host->price = &price;
    host->scan = &scan;
    VantroMgr* mgr = pane->GetVantroMgr();
    // The script travels as a store pointer plus this position, so the expected position is read
    // before the command runs.
    const Qelpos a = mgr->GetRoot().SelectObject("Experts\\Charts\\a.pya").GetQelpos();
    pane->RunCommand(ExpertsCmd::RunGlobal);
    pane->RunCommand(ExpertsCmd::SetScanScript);   // a chart script is no scan script
    // The pane posts and does not send, so the receivers stay empty until the events are
    // processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(price.got.size(), 1u);
    EXPECT_EQ(price.got[0].message, WM_APP_EAGLOBALSCRIPT);
    // wParam carries the address of the store and lParam the item's position in it. A receiver
    // needs both, as a position means nothing without its store.
    EXPECT_EQ(price.got[0].w, WPARAM(reinterpret_cast<quintptr>(mgr)));
    EXPECT_EQ(price.got[0].l, LPARAM(a));
    EXPECT_TRUE(scan.got.empty());

    // The chart view is there now, so the enabled state depends on the selection: yes for "a.pya",
    // no for "scan.pys".
    EXPECT_TRUE(Vantro_UpdateCommand(pane.get(), ExpertsCmd::RunLocal).IsEnabled());
    ASSERT_TRUE(Select(QStringLiteral("Experts\\Charts\\scan.pys")));
    EXPECT_FALSE(Vantro_UpdateCommand(pane.get(), ExpertsCmd::RunLocal).IsEnabled());
    pane->RunCommand(ExpertsCmd::SetScanScript);
    QCoreApplication::processEvents();
    ASSERT_EQ(scan.got.size(), 1u);
    EXPECT_EQ(scan.got[0].message, WM_APP_SETSCANSCRIPT);
    EXPECT_EQ(scan.got[0].l, LPARAM(mgr->GetRoot().SelectObject("Experts\\Charts\\scan.pys").GetQelpos()));

    // View Script hands the item to the script editor's opener.
    std::vector<Qelpos> opened;
    // The hook is global and the replacement captures locals by reference, so the old one is put
    // back before those locals go out of scope.
    const auto keep = Experts_Hooks().openScript;
    // A position is recorded only when it comes with the pane's own store, so a wrong manager
    // shows up as an empty list.
    Experts_Hooks().openScript = [&](VantroMgr* m, Qelpos p) { if (m == mgr) opened.push_back(p); };
    pane->RunCommand(ExpertsCmd::ViewScript);
    Experts_Hooks().openScript = keep;
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], mgr->GetRoot().SelectObject("Experts\\Charts\\scan.pys").GetQelpos());
    // Still the one message from the first run: neither the scan command nor the view command
    // reached the chart view.
    EXPECT_EQ(price.got.size(), 1u);
}

TEST_F(ExpertsPane, ADoubleClickRunsAChartScriptLocallyAndOnlyBoldsAScanScript)
{
    Opened();
    Receiver price;
    host->price = &price;
    pane->resize(400, 600);
    pane->show();
    // Item rectangles and mouse input need a window that is really shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    // Scrolls the row into view first, because the rectangle is in viewport coordinates and a
    // click outside the viewport would miss. The events are drained at the end so that posted run
    // messages have arrived when the checks follow.
    auto doubleClick = [&](const char* path) {
        QTreeWidgetItem* item = Item(QString::fromLatin1(path));
        // Inside a lambda a failed ASSERT leaves just the lambda; the test body goes on with its
        // own checks.
        ASSERT_TRUE(item);
        tree->scrollToItem(item);
        const QPoint at = tree->visualItemRect(item).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    };
    // A scan script posts nothing to the chart view on a double click, yet it becomes the bold
    // item.
    doubleClick("Experts\\Charts\\scan.pys");
    EXPECT_TRUE(price.got.empty());
    EXPECT_EQ(tree->GetBoldItem(), Item(QStringLiteral("Experts\\Charts\\scan.pys")));

    // The bold mark moves to the chart script, and this time the local run message arrives, with
    // the script's position.
    doubleClick("Experts\\Charts\\sub\\b.pyw");
    ASSERT_EQ(price.got.size(), 1u);
    EXPECT_EQ(price.got[0].message, WM_APP_EALOCALSCRIPT);
    EXPECT_EQ(price.got[0].l, LPARAM(pane->GetVantroMgr()->GetRoot().SelectObject("Experts\\Charts\\sub\\b.pyw").GetQelpos()));
    EXPECT_EQ(tree->GetBoldItem(), Item(QStringLiteral("Experts\\Charts\\sub\\b.pyw")));
}

TEST_F(ExpertsPane, AMouseDragCarriesTheScriptsMapPathInItsDropFormat)
{
    Opened();
    pane->resize(400, 600);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    QByteArray carried;
    QString format;
    // Takes the place of running the drag, which would otherwise enter the platform's drag loop
    // and wait for a real drop. The data is copied inside the call, while the drag object is
    // certain to exist.
    pane->SetDragExec([&](QDrag* drag) {
        format = drag->mimeData()->formats().value(0);
        carried = drag->mimeData()->data(format);
    });
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    auto drag = [&](const char* path) {
        // Emptied before each attempt, so that empty bytes afterwards mean no drag was started.
        carried.clear();
        QTreeWidgetItem* item = Item(QString::fromLatin1(path));
        ASSERT_TRUE(item);
        const QPoint from = tree->visualItemRect(item).center();
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        // The move is built by hand with the left button among the held buttons, as in a real
        // drag. The 40 pixels are meant to exceed the distance Qt asks for before a press and a
        // move count as a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, 40)), tree->viewport()->mapToGlobal(QPointF(from + QPoint(0, 40))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, from + QPoint(0, 40));
    };
    drag("Experts\\Charts\\a.pya");
    EXPECT_EQ(format, QString::fromLatin1(ScriptDrop::kPya));
    // 21 bytes: "Experts\\Charts\\a.pya" is 7 + 1 + 6 + 1 + 5 = 20 characters, and the closing NUL
    // is part of the data.
    EXPECT_EQ(carried, QByteArray("Experts\\Charts\\a.pya\0", 21));
    // Dragging marks the script bold, just as a double click does.
    EXPECT_EQ(tree->GetBoldItem(), Item(QStringLiteral("Experts\\Charts\\a.pya")));
    drag("Experts\\Charts\\sub");   // a folder is no drag
    EXPECT_TRUE(carried.isEmpty());
}

TEST_F(ExpertsPane, ReleaseNoWritesNothing)
{
    const QString path = MakeMap("Experts");
    NewPane()->OpenStoreMgr(path);   // Open records the path it was attached through: a change
    // A precondition: with an unmodified store there would be nothing to save, and the test would
    // prove nothing.
    ASSERT_TRUE(pane->IsStoreModified());
    const QByteArray before = FileBytes(path);
    // The answers are used in the order they are queued: No to saving, then Yes to removing the
    // map from the workspace.
    prompt.AnswerMessage(IDNO);
    prompt.AnswerMessage(IDYES);
    pane->RunCommand(ExpertsCmd::Release);
    QCoreApplication::processEvents();
    // The pane does not release itself; it posts a request to the frame and stays alive until the
    // frame acts. lParam says whether to save.
    ASSERT_EQ(host->frame.got.size(), 1u);
    EXPECT_EQ(host->frame.got[0].message, WM_APP_DROPSTORE_WSADVISOR);
    EXPECT_EQ(host->frame.got[0].l, 0) << "no save asked";
    pane->SetDiscardChanges(true);   // the frame's answer to lParam 0
    // Destroying the pane is the last chance for a write, so the bytes are compared after it.
    pane.reset();
    EXPECT_EQ(FileBytes(path), before);
}

// Toolbar 199 through real clicks: the sort drop-down lists the four choices, the
// one chosen is checked, shown on the button and orders every map's listing; the
// map and save buttons follow their commands.
TEST_F(ExpertsPane, TheToolbarsSortChoiceOrdersTheListingsAndItsButtonsRunTheirCommands)
{
    // Last read: scan.pys most recently, then the folder, then a.pya (ahead of
    // now, so listing or reading them cannot move the times).
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The access times lie one, two and three hours ahead, giving the order "scan.pys", "sub",
    // "a.pya", which differs from the order by name.
    for (auto [name, ahead] : {std::pair{"a.pya", 3600}, std::pair{"sub", 7200}, std::pair{"scan.pys", 10800}}) {
        // The first entry is the access time. UTIME_OMIT in the second leaves the modification
        // time as it is.
        const timespec times[2] = {{time_t(now + ahead), 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(scripts + "/" + name).constData(), times, 0), 0) << name;
    }
    int mapDialogs = 0;
    // Counts the calls and answers as if the user cancelled, so no dialog opens and the map stays
    // as it is. The hook is global and captures a local, hence its reset at the end of the test.
    Experts_Hooks().mapDialog = [&](const DovraField&, const DovraField&, QWidget*) { return ++mapDialogs, IDCANCEL; };
    Opened();
    pane->SaveStore();   // the attach itself marked the file
    ASSERT_FALSE(pane->IsStoreModified());
    pane->resize(400, 600);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));

    QToolButton* sort = pane->SortButton();
    ASSERT_NE(sort, nullptr);
    ASSERT_EQ(sort->parentWidget(), pane->ToolBar());
    ASSERT_NE(sort->menu(), nullptr);
    QStringList texts;
    for (QAction* a : sort->menu()->actions())
        texts << a->text();
    // The labels are compared with their ampersands, which mark the keyboard letters. The helper
    // below finds menu entries by the same text, so a changed label must be changed in both
    // places.
    EXPECT_EQ(texts, (QStringList{"&Sort Alphabeticaly", "Sort by &Type", "Sort by Acc&ess", "Group by t&ype"}));
    QList<UINT> ids;
    // Toolbar entries without a command id, such as the one holding the sort button, are skipped.
    for (QAction* a : pane->ToolBar()->actions())
        if (VantroAction_Id(a))
            ids << VantroAction_Id(a);
    EXPECT_EQ(ids, (QList<UINT>{UINT(ExpertsCmd::MapExperts), UINT(ExpertsCmd::Save)}));

    // Presses the drop-down, then the entry of that text in the menu it opens.
    // Every entry chosen below differs from the one before it.
    auto choose = [&](const QString& text) {
        // Opening the menu by a click can keep the click from returning until the menu closes. The
        // timer is therefore started first, and its callback makes the choice from inside the
        // menu's own event loop.
        QMenu* menu = sort->menu();
        const int previousChoice = pane->SortCommand();
        QStringList checked;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!menu->isVisible())
                return;
            // Stopped before the clicks below, so that events they process cannot run this
            // callback a second time.
            poll.stop();
            // The check marks are read before the click, because choosing an entry changes them.
            for (QAction* a : menu->actions())
                if (a->isChecked())
                    checked << a->text();
            for (QAction* a : menu->actions())
                if (a->text() == text) {
                    const QPoint at = menu->actionGeometry(a).center();
                    // The pointer moves onto the entry first, so that the menu has it as its
                    // active action when the click arrives.
                    QTest::mouseMove(menu, at);
                    QTest::mouseClick(menu, Qt::LeftButton, {}, at);
                }
            // If no entry had this text, the menu would stay open and the test could hang, so it
            // is closed here and the checks on the sort command then fail.
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        QTest::mouseClick(sort, Qt::LeftButton);
        // The menu has closed with the entry chosen; the pane's new order follows.
        VantroTest::PumpUntil([&] { return !menu->isVisible() && pane->SortCommand() != previousChoice; },
                              VantroTest::kSoonMs);
        return checked;
    };
    // Returns the order in the store, but first waits until the tree shows the same, so each use
    // checks both.
    auto listing = [&] {
        QStringList names;
        const DovraField map = pane->GetVantroMgr()->GetRoot().SelectItem(QStringLiteral("Charts"));
        for (int i = 0; i < map.GetCount(); ++i)
            names << map.Child(i).GetName();
        // The tree follows the store's change notices, which are posted.
        auto shown = [&] {
            // An item that is not there gives an empty list, which is unequal to the store's
            // names, and so the wait goes on.
            QStringList texts;
            if (QTreeWidgetItem* item = Item(QStringLiteral("Experts\\Charts")))
                for (int i = 0; i < item->childCount(); ++i)
                    texts << item->child(i)->text(0);
            return texts;
        };
        // The wait ends on success or at its time limit without telling which here; the comparison
        // after it turns a timeout into a failure with both lists shown.
        VantroTest::PumpUntil([&] { return shown() == names; }, VantroTest::kSoonMs);
        EXPECT_EQ(shown(), names) << "the tree shows the listing";
        return names;
    };
    // Before any choice the pane groups by type, so the first case must pick something else for
    // the wait in the helper to work.
    EXPECT_EQ(pane->SortCommand(), ID_WSPANE_SORT_GROUPBYTYPE);
    EXPECT_EQ(listing(), (QStringList{"sub", "a.pya", "scan.pys"}));

    // Each case differs from the one before it, and the last returns to the default. By type and
    // grouped by type look alike here, because ".pya" precedes ".pys" just as "a.pya" precedes
    // "scan.pys"; those rows are told apart by the command.
    const struct {
        const char* text;
        int command;
        QStringList listed;
    } cases[] = {
        {"&Sort Alphabeticaly", ID_WSPANE_SORT_ALPHA, {"a.pya", "scan.pys", "sub"}},
        {"Sort by Acc&ess", ID_WSPANE_SORT_ACCESS, {"scan.pys", "sub", "a.pya"}},
        {"Sort by &Type", ID_WSPANE_SORT_TYPE, {"sub", "a.pya", "scan.pys"}},
        {"Group by t&ype", ID_WSPANE_SORT_GROUPBYTYPE, {"sub", "a.pya", "scan.pys"}},
    };
    int previous = pane->SortCommand();
    for (const auto& c : cases) {
        // The cache key identifies an icon's content, so a changed key shows that the button was
        // given another icon.
        const qint64 iconBefore = sort->icon().cacheKey();
        const QStringList checkedBefore = choose(QString::fromLatin1(c.text));
        EXPECT_EQ(checkedBefore.size(), 1) << c.text << ": the menu checks the current choice only";
        EXPECT_EQ(pane->SortCommand(), c.command) << c.text;
        EXPECT_EQ(listing(), c.listed) << c.text;
        EXPECT_NE(sort->icon().cacheKey(), iconBefore) << c.text << ": the button shows the new choice";
        EXPECT_EQ(Vantro_UpdateCommand(pane.get(), UINT(c.command)).GetCheck(), 1) << c.text;
        // The old choice must lose its check when the new one gains it, which needs the previous
        // command remembered from case to case.
        EXPECT_EQ(Vantro_UpdateCommand(pane.get(), UINT(previous)).GetCheck(), 0) << c.text;
        previous = c.command;
    }
    EXPECT_FALSE(pane->IsStoreModified()) << "a new order is not a change of the map file";

    // The map button runs the map dialog; Save is enabled only while the map file is changed.
    auto button = [&](int id) {
        for (QAction* a : pane->ToolBar()->actions())
            if (VantroAction_Id(a) == UINT(id))
                return qobject_cast<QToolButton*>(pane->ToolBar()->widgetForAction(a));
        return static_cast<QToolButton*>(nullptr);
    };
    QToolButton* map = button(ExpertsCmd::MapExperts);
    QToolButton* save = button(ExpertsCmd::Save);
    ASSERT_TRUE(map && save);
    EXPECT_TRUE(map->isEnabled());
    // Nothing has changed the map file since the save near the top: the four new orders do not
    // count as changes.
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(map, Qt::LeftButton);
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return mapDialogs == 1; }, 2000));
    // A named attribute is added so that the saved file can be recognised later. The change flag
    // is set explicitly, and the selection change after it makes the toolbar ask for the command
    // states again.
    pane->GetVantroMgr()->GetRoot().r_Attr().DeclareItem(QStringLiteral("Touched"));
    pane->GetVantroMgr()->SetModified();
    Select(QStringLiteral("Experts\\Charts"));
    EXPECT_TRUE(save->isEnabled()) << "a selection change brings the buttons up to date";
    QTest::mouseClick(save, Qt::LeftButton);
    // Waits for the change flag to clear, the sign that the click ran the save; the button then
    // turns disabled again.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return !pane->IsStoreModified(); }, 2000));
    EXPECT_FALSE(save->isEnabled());
    // Read back through a second manager, so the attribute is known to be in the file and not just
    // in the pane's store.
    std::unique_ptr<VantroMgr> saved(VantroMgr::Factory(dir.filePath("Experts.Vdeskpye"), VantroMgr::ModeOpen));
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->GetRoot().r_Attr().Exists(QStringLiteral("Touched")));
    Experts_Hooks().mapDialog = {};
}

// Sink 3057: the pane takes edits of its own four lists while the property
// window shows them, and nothing else.
TEST_F(ExpertsPane, PropertyEditsAreAnsweredForThePanesShownListsOnly)
{
    // A local property window stands as the default one. It must be withdrawn before it goes out
    // of scope, or the global pointer would dangle; the last line of the test does that.
    CQelpropertiesWnd props;
    CQelpropertiesWnd::SetDefaultWnd(&props);
    Opened();
    // Plays the property window's part: the list's id is split over wParam and lParam and the
    // edited property is passed by address. The pane answers 1 when it takes the edit and 0 when
    // the list is not its shown one.
    auto answer = [&](const QUuid& list) {
        WPARAM w = 0;
        LPARAM l = 0;
        Qelprops_GUIDToParams(list, w, l);
        DovraField edited(QStringLiteral("Name"));
        return pane->On_VantroProperties(&edited, w, l);
    };
    // The list each click shows, by the item clicked.
    const struct {
        const char* row;
        const char* path;
    } lists[] = {
        {"pane", "Experts"}, {"map", "Experts\\Charts"}, {"folder", "Experts\\Charts\\sub"},
        {"script", "Experts\\Charts\\a.pya"},
    };
    // Collects the lists in the order shown. After each click the newest must be answered and all
    // the earlier ones refused, although the pane owned them a moment ago.
    std::vector<QUuid> shown;
    for (const auto& c : lists) {
        // The click handler is called directly, so no window has to be shown for this test.
        pane->OnTreeClick(Item(QString::fromLatin1(c.path)));
        ASSERT_EQ(props.GetPropListOwner(), pane.get()) << c.row;
        shown.push_back(props.GetPropListGUID());
        EXPECT_EQ(answer(shown.back()), 1) << c.row;
        // Written as i + 1 < size so that the last entry, the list shown now, is left out and the
        // unsigned size is not decremented.
        for (size_t i = 0; i + 1 < shown.size(); ++i)
            EXPECT_EQ(answer(shown[i]), 0) << c.row << ": an earlier list, no longer shown";
    }
    EXPECT_EQ(answer(QUuid::createUuid()), 0) << "a foreign list";
    // A null id means that no list is shown, and it must not match anything in the pane.
    EXPECT_EQ(answer(QUuid()), 0) << "no list";
    CQelpropertiesWnd::SetDefaultWnd(nullptr);
}
