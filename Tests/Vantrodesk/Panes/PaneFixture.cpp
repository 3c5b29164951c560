/*
 * Builds and takes down the frame side that the pane tests share, together with the fake kinds
 * they use. SetUp creates a workspace store, a main window, the hub and the pane frame, then
 * registers four kinds whose panes keep plain files. Tests write stores with MakeStore, list them
 * with AddEntry and read panes, entries and errors back through the small query methods. The pane
 * kinds' registry belongs to the process, so it is copied first and put back last. TearDown also
 * checks that no pane and no open store is left.
 */
#include "PaneFixture.h"
#include "PumpSettled.h"
#include "DovrauiPump.h"

#include "TestSupport.h"
#include "WSWorkspace.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace PaneTest {

// Counted up and down by the pane's constructor and destructor. TearDown expects zero, so a leaked
// pane fails the test that leaked it.
int FakePane::s_live = 0;

const Qelp_MSGMAP* FakePane::QelpeerMsgMap()
{
    // The fake adds no entries to the base's map. The map is static, so the returned pointer stays
    // valid after the call.
    static const Qelp_MSGMAP map(CWSExplorerView::EventSetMsgMap(), {});
    return &map;
}

QString FakeFolderPane::StorePath() const
{
    // For a store file "Chosen/Root.fake" this gives the absolute path of "Chosen", which is the
    // form the workspace lists. Without a manager the path is empty.
    return GetVantroMgr() ? QFileInfo(StoreFilename()).absolutePath() : QString();
}

void FakeFolderPane::NewStoreMgr(const QString& path)
{
    // mkpath also succeeds for a folder that exists already, so a missing and an empty folder take
    // the same way.
    if (!QDir().mkpath(path))
        WSPane_Refuse(path, QStringLiteral("Cannot create the folder"));
    CWSExplorerView::NewStoreMgr(QDir(path).filePath(QStringLiteral("Root.fake")));
}

void FakeFolderPane::OpenStoreMgr(const QString& path)
{
    CWSExplorerView::OpenStoreMgr(QDir(path).filePath(QStringLiteral("Root.fake")));
}

// The number n keeps the kinds' messages and commands apart and must differ between them: n = 3
// gives the drop message WM_APP + 904 and the commands 61030 and 61031. Slot ids run on from
// firstId, so 221 with a limit of 8 ends at 228.
WSPaneKind FakeKind(const QString& listItem, int limit, int firstId, const QString& caption, int n)
{
    WSPaneKind k;
    k.listItem = listItem;
    k.classLabel = listItem;
    k.captionFormat = caption + QStringLiteral("%1");
    for (int i = 0; i < limit; ++i)
        k.slotIds.append(firstId + i);
    k.dropMessage = WM_APP + 901 + n;
    k.newCommand = 61000 + 10 * n;
    k.attachCommand = 61001 + 10 * n;
    k.defaultExt = QStringLiteral("fake");
    k.newFilter = k.attachFilter = QStringLiteral("Fake Files (fake)|*.fake|All Files (*.*)|*.*||");
    k.newTitle = QStringLiteral("New %1").arg(listItem);
    k.attachTitle = QStringLiteral("Open %1").arg(listItem);
    k.rootMarker = QStringLiteral("$Fake");
    // The two-argument arg replaces both places in one pass, so the "%1" put in for "%2" survives.
    // For FakeStore the result is "Attempt to exceed FakeStore limit[=%1]", with room left for the
    // number.
    k.limitMessage = QStringLiteral("Attempt to exceed %1 limit[=%2]").arg(listItem, QStringLiteral("%1"));
    k.createFailedMessage = QStringLiteral("Failed to create %1 Window").arg(listItem);
    k.corruptQuestion = QStringLiteral("%1 has become corrupted, Save changes?").arg(listItem);
    k.alreadyListedMessage = QStringLiteral("%1 already loaded").arg(listItem);
    k.newModule = QStringLiteral("CMainFrame::OnNew%1").arg(listItem);
    k.attachModule = QStringLiteral("CMainFrame::OnOpen%1").arg(listItem);
    k.dropModule = QStringLiteral("CMainFrame::OnDrop%1").arg(listItem);
    k.releaseSaveQuestion = QStringLiteral("Save %1 changes?").arg(listItem);
    k.releaseQuestion = QStringLiteral("Remove %1 from the Workspace?").arg(listItem);
    k.factory = [] { return new FakePane; };
    return k;
}

PaneKindsKept::PaneKindsKept()
{
    // Copies the kinds by value, since pointers into the registry do not stay good once entries
    // are removed.
    for (const WSPaneKind* k : WS_PaneKinds())
        m_kinds.append(*k);
}

PaneKindsKept::~PaneKindsKept()
{
    // Keys first: a removal moves the registry's entries.
    QStringList added;
    for (const WSPaneKind* k : WS_PaneKinds())
        if (std::none_of(m_kinds.begin(), m_kinds.end(), [&](const WSPaneKind& m) { return m.listItem == k->listItem; }))
            added << k->listItem;
    for (const QString& key : added)
        WS_UnregisterPaneKind(key);
    for (const WSPaneKind& k : m_kinds)
        WS_RegisterPaneKind(k);
}

void PaneFixture::SetUp()
{
    kindsKept = std::make_unique<PaneKindsKept>();
    ASSERT_TRUE(m_dir.isValid());
    // The library is started once for the process, so later tests skip this step.
    if (!VantroIsStarted())
        ASSERT_EQ(StartupVantro(64), 1);
    ws = VantroMgr::Factory(Path(QStringLiteral("Work.Vdeskws")), VantroMgr::ModeCreate);
    ASSERT_TRUE(ws);
    ASSERT_TRUE(ws->Save());
    frame = new QMainWindow;
    frame->setCentralWidget(new QWidget(frame));
    explorer = new QDockWidget(QStringLiteral("Workspace Explorer"), frame);
    frame->addDockWidget(Qt::LeftDockWidgetArea, explorer);
    hub = std::make_unique<QelpeerHub>("MFC");
    // The workspace is handed over as a function that reads the member at the time of the call. A
    // test can therefore set ws to null to play a frame without a workspace.
    panes = new WSPaneFrame(frame, hub.get(), explorer, [this] { return ws; });
    // Keeps the real keyboard out of the tests. A test that needs Shift puts in its own function.
    panes->ShiftDown = [] { return false; };
    promptScope = std::make_unique<VantroPromptScope>(prompt);
    capture = std::make_unique<QelpeventCapture>();
    ASSERT_TRUE(WS_RegisterPaneKind(FakeKind(kStore, 8, 221, QStringLiteral("PDS"), 0)));
    ASSERT_TRUE(WS_RegisterPaneKind(FakeKind(kFolio, 2, 250, QStringLiteral("WSF"), 1)));
    ASSERT_TRUE(WS_RegisterPaneKind(FakeKind(kMap, 1, 0, QStringLiteral("WSA"), 2)));
    WSPaneKind folder = FakeKind(kFolder, 8, 277, QStringLiteral("ZQS"), 3);
    folder.folderChooser = true;
    folder.holdsStore = [](const QString& dir) { return QFile::exists(QDir(dir).filePath(QStringLiteral("Root.fake"))); };
    folder.factory = [] { return new FakeFolderPane; };
    ASSERT_TRUE(WS_RegisterPaneKind(folder));
    ClearQelpevent();
}

void PaneFixture::TearDown()
{
    // The pane frame goes first because it works with the window, the hub and the workspace, which
    // are all released after it.
    delete panes;
    panes = nullptr;
    delete frame;
    hub.reset();
    for (const QString& kind : {kStore, kFolio, kMap, kFolder})
        WS_UnregisterPaneKind(kind);
    EXPECT_EQ(FakePane::s_live, 0);
    EXPECT_TRUE(g_lstDStores().isEmpty());
    delete ws;
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    capture.reset();
    promptScope.reset();
    kindsKept.reset();
}

QString PaneFixture::MakeStore(const QString& name, const QString& rootName)
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The manager is closed on return, which lets a pane open the same file for writing
    // afterwards.
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(path, VantroMgr::ModeCreate));
    EXPECT_TRUE(mgr);
    if (!mgr)
        return path;
    if (!rootName.isEmpty())
        mgr->GetRoot().r_name().c_name(rootName);
    // The restore refuses a root without this marker, as it is the fake kinds' rootMarker.
    mgr->GetRoot().r_Attr().DeclareItem(QStringLiteral("$Fake"));
    EXPECT_TRUE(mgr->Save());
    return path;
}

void PaneFixture::AddEntry(const QString& kind, const QString& path)
{
    ws->GetRoot().r_Attr().DeclareItem(kind).r_Desc().PushBack(kind, DovraData(path));
}

QStringList PaneFixture::Entries(const QString& kind) const
{
    QStringList out;
    const DovraField list = ws->GetRoot().r_Attr().SelectItem(kind);
    // A kind that was never listed has no attribute, and the test of list then yields an empty
    // result.
    for (int i = 0; list && i < list.GetCount(); ++i)
        out.append(list.Child(i).r_data().c_wstr());
    return out;
}

QList<CWSExplorerView*> PaneFixture::PanesOf(const QString& kind) const
{
    QList<CWSExplorerView*> out;
    // Free slots are null in the frame's list and are skipped here, so an index into this result
    // is not a slot number.
    for (CWSExplorerView* pane : panes->Panes(kind))
        if (pane)
            out.append(pane);
    return out;
}

QStringList PaneFixture::ErrorMessages() const
{
    QStringList out;
    for (const Qelpevent& e : capture->Events())
        out.append(e.GetMessage());
    return out;
}

void PaneFixture::Pump()
{
    // Fails the test when the hub or the posted work does not settle within the bound,
    // saying what was pending, so a check that nothing more happened checks a program
    // that finished.
    const auto hubSettled = [] {
        if (Settled())
            return true;
        ADD_FAILURE() << "the hub still carried " << VantroTest::HubPending() << " jobs after "
                      << VantroTest::kSoonMs << " ms";
        return false;
    };
    // The posted work may send new traffic through the hub, so the hub is checked again after it.
    // If the first wait fails, the rest is skipped and one failure is reported.
    if (hubSettled() && VantroTest::PumpSettled())
        hubSettled();
}

} // namespace PaneTest
