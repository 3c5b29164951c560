// The web data-store pane: marker refusals, the unanswered stock request, the empty
// property pane, exchange files and the links its items carry.
#include "HubSettled.h"
#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "CWSDStoreView.h"
#include "DStoreTarget.h"
#include "DovrauiWeb.h"
#include "QelpeerHub.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskCodes.h"
#include "WSTestHost.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <memory>
#include <optional>

namespace {

using Host = WSTestHost;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Turns a thrown Qelpevent into a value, so a test can examine its text. An empty result means the
// body finished normally; an exception of another type passes through to the test framework.
std::optional<Qelpevent> Raised(const std::function<void()>& body)
{
    try {
        body();
    } catch (Qelpevent& e) {
        return e;
    }
    return std::nullopt;
}

class WebStorePane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        ASSERT_TRUE(m_dir.isValid());
        // Each test gets a fresh workspace in its own temporary directory, made after
        // StartupVantro and owned by the host that MakePane hands to the panes.
        host.ws.reset(VantroMgr::Factory(Path("W.Vdeskws"), VantroMgr::ModeCreateKind));
        ASSERT_TRUE(host.ws);
    }
    void TearDown() override
    {
        // Jobs still waiting in the hub would otherwise run into the cleanup on the next line, so
        // the hub must settle first; if it does not, the test fails and gives the number pending.
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }
    // The pane keeps working with the fixture's host, so it must not outlive the fixture. It has
    // no store yet: the test calls NewStoreMgr or OpenStoreMgr next.
    std::unique_ptr<CWSDStoreView> MakePane()
    {
        auto pane = std::make_unique<CWSDStoreView>();
        pane->SetHost(&host);
        pane->SetKind(WSKey::WDStore);
        return pane;
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // A single-file store whose root carries `marker` (none when empty).
    QString MakeFile(const char* name, const char* marker)
    {
        // The manager is local and goes away on return, so the caller gets a path to a saved file
        // with no manager of this function still holding it.
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(Path(name), VantroMgr::ModeCreateKind));
        if (*marker)
            mgr->GetRoot().r_Attr().DeclareItem(QString::fromLatin1(marker));
        // The root is named after the part of the file name before the first dot: "ok.VdeskWEB"
        // gets the root "Rootok". Tests rebuild this name to look the store up.
        mgr->GetRoot().r_name().c_name(QStringLiteral("Root%1").arg(QString::fromLatin1(name).section('.', 0, 0)));
        EXPECT_TRUE(mgr->Save());
        return Path(name);
    }
    Host host;

private:
    QTemporaryDir m_dir;
};

// Open and Restore test the marker first: a wrong file is neither registered nor
// written, and the pane stays empty.
TEST_F(WebStorePane, OpenAndRestoreRefuseAFileWithoutTheMarkerBeforeRegisteringIt)
{
    struct Case { const char* name; const char* file; const char* marker; bool restore; };
    const Case cases[] = {
        {.name = "open an SQL store", .file = "a.VdeskSQL", .marker = "$DEDuviv", .restore = false},
        {.name = "restore an SQL store", .file = "b.VdeskSQL", .marker = "$DEDuviv", .restore = true},
        {.name = "open a bare store", .file = "c.VdeskWEB", .marker = "", .restore = false},
        {.name = "restore a bare store", .file = "d.VdeskWEB", .marker = "", .restore = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(c.file, c.marker);
        // Taken before the pane touches the file, as the reference for the comparison at the end
        // of the round.
        const QByteArray before = Bytes(path);
        const QString rootName = QStringLiteral("Root%1").arg(QString::fromLatin1(c.file).section('.', 0, 0));
        {
            auto pane = MakePane();
            // One lambda covers both entry points, so opening and restoring must fail with the
            // same message.
            const auto ev = Raised([&] { c.restore ? pane->RestoreStoreMgr(path) : pane->OpenStoreMgr(path); });
            ASSERT_TRUE(ev);
            EXPECT_TRUE(ev->Text().contains("Invalid or corrupted Web Data Store file"));
            EXPECT_EQ(pane->GetVantroMgr(), nullptr);
            // Stores are looked up by root name, not by file name, so a null result here shows
            // that the refused file was not registered.
            EXPECT_EQ(WS_SelectDStore(rootName), nullptr);
        }
        // Compared after the inner block has destroyed the pane, so a write made while closing
        // would be noticed as well.
        EXPECT_EQ(Bytes(path), before);
    }
    // The right kind opens.
    auto pane = MakePane();
    pane->OpenStoreMgr(MakeFile("ok.VdeskWEB", "$WDStore"));
    // The title uses the file's base name, "ok", while the lookup below uses the root name,
    // "Rootok".
    EXPECT_EQ(pane->windowTitle(), "WDStore View - ok");
    EXPECT_NE(WS_SelectDStore(QStringLiteral("Rootok")), nullptr);
}

// Stands in for a product store pane that knows every code.
class AnsweringPane : public QelpeerTarget
{
    QELP_DECLARE_MSGMAP()
public:
    int asked = 0;
    // Counts the request and posts a response built from it, carrying a stock code. The response
    // travels through the hub, so the requester sees it only after events have been pumped.
    int On_Request(QelpeerMsg* msg)
    {
        ++asked;
        QelpeerMsg rsp = msg->ResponseFactory(CDStoreTarget::ResponseName());
        rsp.r_datn().DeclareItem(QStringLiteral("StkCde"), DovraData(QStringLiteral("BHP")));
        PostQelpeerMsg(std::move(rsp));
        return 1;
    }
};

// The map is built once, on the first call, and is linked to the base class's map, so messages
// without an entry here can still be looked up there.
const Qelp_MSGMAP* AnsweringPane::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsREQ", &AnsweringPane::On_Request),
    });
    return &map;
}

// Sends the stock request through its base class and counts replies and errors apart, so silence
// can be told from a failure that was reported back.
class Requester : public CDStoreTarget
{
    QELP_DECLARE_MSGMAP()
public:
    int replies = 0, errors = 0;
    int On_Reply(QelpeerMsg*) { ++replies; return 1; }
    int On_Error(QelpeerMsg*) { ++errors; return 1; }
};

const Qelp_MSGMAP* Requester::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(CDStoreTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Request("DStoreStockDetailsRSP", &Requester::On_Reply),
        Qelp_MSGMAP::Exception(&Requester::On_Error),
    });
    return &map;
}

// Works in two steps: first the web pane is alone on the hub and must stay silent, then an
// answering pane joins it. The second step shows that the route works, so the earlier silence is
// the pane's doing and not a lost message.
TEST_F(WebStorePane, AStockRequestIsTakenAndNeverAnswered)
{
    // Declared first, so it is destroyed after the pane, the requester and the product that are
    // attached to it.
    QelpeerHub hub("MFC");
    auto pane = MakePane();
    pane->NewStoreMgr(Path("s.VdeskWEB"));
    hub.RegisterTarget(pane.get());
    Requester requester;
    // The requester is registered with the pane, not with the hub, so its request has to pass the
    // pane on its way.
    pane->RegisterTarget(&requester);
    QelpeventCapture reported;
    // The result 1 says that the request was accepted for posting; it says nothing about a reply.
    ASSERT_EQ(requester.Post_DStoreStockDetailsREQ(nullptr, nullptr, QStringLiteral("BHP")), 1);
    ASSERT_TRUE(VantroTest::HubSettled());   // an answer would have come by now
    EXPECT_EQ(requester.replies, 0);
    EXPECT_EQ(requester.errors, 0);
    EXPECT_EQ(reported.Count(), 0u);

    // The same request reaches a pane that answers: the only reply is its.
    AnsweringPane product;
    hub.RegisterTarget(&product);
    ASSERT_EQ(requester.Post_DStoreStockDetailsREQ(nullptr, nullptr, QStringLiteral("BHP")), 1);
    // Waiting for the first reply is not enough to prove there is one only, hence the second
    // settling and the repeated count.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return requester.replies == 1; }, VantroTest::kSoonMs));
    ASSERT_TRUE(VantroTest::HubSettled());   // a second answer would have come by now
    EXPECT_EQ(product.asked, 1);
    EXPECT_EQ(requester.replies, 1);
    // Done while the hub, the requester and the product still exist, since locals are destroyed in
    // reverse order and those two go before the pane.
    pane->DetachTarget();
}

TEST_F(WebStorePane, AClickOnAnyItemEmptiesThePropertyPane)
{
    CQelpropertiesWnd window;
    CQelpropertiesWnd* previous = CQelpropertiesWnd::GetDefaultWnd();
    // The default window is a global pointer to a local here, so the previous one is put back
    // before the function ends.
    CQelpropertiesWnd::SetDefaultWnd(&window);
    auto pane = MakePane();
    pane->NewStoreMgr(Path("p.VdeskWEB"));
    // The root is selected so that both commands create their items directly below it, which the
    // count of 2 confirms.
    pane->TreeCtrl()->SelectItem(pane->TreeCtrl()->GetRootItem());
    ASSERT_TRUE(pane->OnCmdMsg(UINT(WDStoreCmd::NewFolder), nullptr));
    ASSERT_TRUE(pane->OnCmdMsg(UINT(WDStoreCmd::NewOHLCv), nullptr));
    const DovraField root = pane->GetVantroMgr()->GetRoot();
    ASSERT_EQ(root.GetCount(), 2);
    EXPECT_TRUE(root.SelectItem("OHLCvItem").r_Attr().Exists("OHLCv"));
    // Without this the tree would not yet hold the new items and FindItem could not return them.
    QCoreApplication::sendPostedEvents();   // the store's insert notices reach the tree
    QelpeerTarget other;
    for (QTreeWidgetItem* item : {pane->TreeCtrl()->GetRootItem(),
                                  pane->TreeCtrl()->FindItem(root.SelectItem("Folder").GetQelpos()),
                                  pane->TreeCtrl()->FindItem(root.SelectItem("OHLCvItem").GetQelpos())}) {
        ASSERT_NE(item, nullptr);
        // Each round refills the window with another owner's list, so finding it empty afterwards
        // is the work of this click and not left over from the round before.
        window.CreatePropList(&other, QUuid::createUuid());
        window.AddGroup_HEADING(nullptr, QStringLiteral("Other"), QStringLiteral("another owner's list"));
        pane->OnTreeClick(item);
        EXPECT_EQ(window.GetPropListOwner(), nullptr) << qPrintable(item->text(0));
        EXPECT_TRUE(window.GetPropListGUID().isNull());
    }
    CQelpropertiesWnd::SetDefaultWnd(previous);
}

TEST_F(WebStorePane, AnSqlExchangeFileIsRefusedAndOwnFilesImportUnderFreeNames)
{
    auto pane = MakePane();
    pane->NewStoreMgr(Path("x.VdeskWEB"));
    DovraField root = pane->GetVantroMgr()->GetRoot();
    // This folder occupies the name that both imported folders carry, which forces the renaming
    // checked at the end.
    root.r_Desc().PushBack("Folder").r_Attr().DeclareItem("$Folder");
    // The two files are alike except for the root's data string, so the refusal of the first must
    // depend on that string.
    for (const char* data : {"DEDuviv", "WDStore"}) {
        std::unique_ptr<VantroMgr> file(VantroMgr::Factory(Path(data), VantroMgr::ModeCreateKind));
        DovraField r = file->GetRoot();
        r.r_name().c_name("Vdeskws");
        r.r_data() = QString::fromLatin1(data);
        r.r_Desc().PushBack("Folder").r_Attr().DeclareItem("$Folder");
        r.r_Desc().PushBack("Folder").r_Attr().DeclareItem("$Folder");
        ASSERT_TRUE(file->Save());
    }
    const auto refused = Raised([&] { pane->ImportExchange(root, Path("DEDuviv")); });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Text().contains("Import file not .WDStore.DataSets compatible chunk"));
    // The refused import has added nothing: the one folder made above is still the only child.
    EXPECT_EQ(root.GetCount(), 1);
    EXPECT_EQ(pane->ImportExchange(root, Path("WDStore")).size(), 2);
    ASSERT_EQ(root.GetCount(), 3);
    // Both incoming items are called "Folder", which is taken. The first becomes "Folder(0)"; the
    // second finds that taken too and becomes "Folder(1)". They are appended in file order behind
    // the existing folder.
    EXPECT_EQ(root.Child(1).GetName(), "Folder(0)");
    EXPECT_EQ(root.Child(2).GetName(), "Folder(1)");
    // Looking the item up by its new name must give the same field as its position, so the rename
    // has reached the name lookup too.
    EXPECT_TRUE(root.SelectObject("Folder(1)") == root.Child(2));
}

// Stands in for the program's message target and collects the addresses posted to it. It checks
// the event type, not the message number, and leaves other events to QObject.
class PageSink : public QObject
{
public:
    QStringList pages;
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        // The message carries a handle in wParam, and taking it passes ownership of the string to
        // the unique_ptr, which frees it. A null result is recorded as an empty string, so the
        // message still counts.
        std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam());
        pages << (url ? *url : QString());
        return true;
    }
};

// An item's link opens only as an http or https page with a host; anything else is
// an error event and nothing is opened.
TEST_F(WebStorePane, ItemLinksOpenOnlyAsWebPages)
{
    PageSink sink;
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    // This target and the message number below are globals. Both are saved first and restored at
    // the end, because the sink is a local object.
    Vantro_SetThreadMessageTarget(&sink);
    const UINT previousMessage = g_uiWM_PostHtmlURL;
    g_uiWM_PostHtmlURL = WM_APP_VIEWHTML;
    struct Link { const char* name; const char* address; bool opens; };
    const Link links[] = {
        {.name = "http", .address = "http://example.com/a", .opens = true},
        {.name = "https", .address = "https://example.com/b?c=d", .opens = true},
        {.name = "file", .address = "file:///etc/passwd", .opens = false},
        {.name = "javascript", .address = "javascript:alert(1)", .opens = false},
        {.name = "no host", .address = "http:///path", .opens = false},
    };
    auto pane = MakePane();
    pane->NewStoreMgr(Path("l.VdeskWEB"));
    DovraField root = pane->GetVantroMgr()->GetRoot();
    DovraField set = root.r_Desc().PushBack("Events");
    set.r_Attr().DeclareItem("$EventSet");
    for (const Link& l : links) {
        SCOPED_TRACE(l.name);
        sink.pages.clear();
        // The same set gets a new address in each round; the trigger and the event pass below
        // bring the change to the tree.
        set.r_Attr().DeclareItem("WebRef", DovraData(QString::fromLatin1(l.address)), 1);
        pane->GetVantroMgr()->TriggerINSERT(root);
        QCoreApplication::sendPostedEvents();
        // Looked up again after every trigger, so no item pointer is carried over from an earlier
        // state of the tree.
        QTreeWidgetItem* item = pane->TreeCtrl()->FindItem(set.GetQelpos());
        ASSERT_NE(item, nullptr);
        // Made anew in each round, so the count covers this double click alone.
        QelpeventCapture reported;
        pane->OnTreeDoubleClick(item);
        // Opening a page is a posted message, so the sink stays empty until its queue is
        // delivered.
        QCoreApplication::sendPostedEvents(&sink);
        // An accepted address arrives unchanged and without an event. For "no host" the list stays
        // empty and exactly one event is reported, although the scheme is http.
        EXPECT_EQ(sink.pages, l.opens ? QStringList{QString::fromLatin1(l.address)} : QStringList{});
        EXPECT_EQ(reported.Count(), l.opens ? 0u : 1u);
    }
    // An event's own URL comes before the set's reference.
    DovraField event = set.r_Desc().PushBack("E1");
    // The set still holds the last address of the loop, the one without a host, so getting this
    // URL back shows that the event's own value won.
    event.r_Desc().PushBack("URL", DovraData(QStringLiteral("https://example.com/event")));
    EXPECT_EQ(CWSDStoreView::LinkOf(event), "https://example.com/event");
    Vantro_SetThreadMessageTarget(previousTarget);
    g_uiWM_PostHtmlURL = previousMessage;
}

} // namespace
