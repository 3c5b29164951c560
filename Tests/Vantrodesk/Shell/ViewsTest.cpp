// View-opening thread messages, web page requests and the commands that close
// groups of windows.
#include "COutputWnd.h"
#include "CVantroHtmlView.h"
#include "DovrauiWeb.h"
#include "FakeView.h"
#include "ShellFixture.h"

#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <memory>

using namespace ShellTest;

namespace {

class Views : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        Start();
        for (VantroTemplate kind : {VantroTemplate::PriceChart, VantroTemplate::Scan})
            app->RegisterTemplate(kind, [this, kind](const QString& path) {
                ++opened;
                return new FakeView(kind, path);
            });
        previousOpener = Vantro_SetUrlOpener([this](const QUrl& url) {
            browser << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        Vantro_SetUrlOpener(previousOpener);
        g_bExternalURLSpawn = false;
        ShellFixture::TearDown();
    }
    int Windows() const { return int(app->MainFrame()->MdiArea()->subWindowList().size()); }

    int opened = 0;
    QStringList browser;
    VantroUrlOpener previousOpener;
};

TEST_F(Views, OneMessageTwiceGivesOneWindow)
{
    Vantro_PostThreadMessage(WM_APP_VIEWOHLCVCHART, 7, 11);
    Vantro_PostThreadMessage(WM_APP_VIEWOHLCVCHART, 7, 12);
    ASSERT_SOON_EQ(Windows(), 2);
    Vantro_PostThreadMessage(WM_APP_VIEWOHLCVCHART, 7, 11);
    Pump();   // the message ran: no third window
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Windows(), 2);
    ASSERT_NE(app->MainFrame()->ActiveView(), nullptr);
    EXPECT_TRUE(app->MainFrame()->ActiveView()->Shows(7, 11));
    // A scan's chart message finds the price window already showing that node.
    Vantro_PostThreadMessage(WM_APP_VIEWSCANCHART, 7, 12);
    EXPECT_SOON_TRUE(app->MainFrame()->ActiveView()->Shows(7, 12));
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(Views, DataSetMessageOpensOneListWindowOfAnAttachedStore)
{
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> store(VantroMgr::Factory(dir.filePath("Mine.Vdeskpds"), VantroMgr::ModeCreate));
    ASSERT_TRUE(store);
    const DovraField set = store->GetRoot().DeclareItem("ABC");
    WS_InsertDStore(store.get());
    const WPARAM mgr = WPARAM(reinterpret_cast<quintptr>(store.get()));
    Vantro_PostThreadMessage(WM_APP_VIEWDATASET, mgr, LPARAM(set.GetQelpos()));
    Vantro_PostThreadMessage(WM_APP_VIEWDATASET, mgr, LPARAM(set.GetQelpos()));
    EXPECT_SOON_EQ(Windows(), 1);
    Pump();   // the second message ran too: still one window
    EXPECT_EQ(Windows(), 1);
    EXPECT_EQ(capture->Count(), 0u);
    ASSERT_NE(app->MainFrame()->ActiveView(), nullptr);
    EXPECT_EQ(app->MainFrame()->ActiveView()->Kind(), VantroTemplate::DataSetList);
    app->MainFrame()->CloseAllDocuments(true);
    Pump();
    WS_RemoveDStore(store.get());

    // A manager that is not an attached store opens nothing.
    Vantro_PostThreadMessage(WM_APP_VIEWDATASET, 7, 11);
    ASSERT_SOON_EQ(capture->Count(), 1u);
    EXPECT_EQ(Windows(), 0);
    EXPECT_EQ(capture->Events()[0].GetModule(), "CZAZezozDoc::OnOpenDocument");
}

TEST_F(Views, EmbeddedObjectsNeverOpen)
{
    // The embedded-object kind is registered but can never open here.
    EXPECT_TRUE(app->IsTemplateRegistered(VantroTemplate::OleContainer));
    EXPECT_FALSE(app->MainFrame()->Action(ID_OLE_INSERT_NEW)->isEnabled());
    EXPECT_FALSE(app->MainFrame()->Action(ID_OLE_INSERT_NEW)->toolTip().isEmpty());
}

TEST_F(Views, ExternalFlagOrSpawnSettingSendsTheAddressToTheBrowser)
{
    ASSERT_TRUE(CWndApp_PostHtmlURL("https://news.example.org/today", 1));
    EXPECT_SOON_EQ(browser, QStringList{"https://news.example.org/today"});
    EXPECT_EQ(Windows(), 0);

    app->MainFrame()->OnCommand(ID_VIEW_EXTERNAL_URL_SPAWN);
    EXPECT_TRUE(g_bExternalURLSpawn);
    EXPECT_TRUE(app->MainFrame()->Action(ID_VIEW_EXTERNAL_URL_SPAWN)->isChecked());
    ASSERT_TRUE(CWndApp_PostHtmlURL("https://trade.example.org/", 0));
    EXPECT_SOON_EQ(browser.size(), 2);
    EXPECT_EQ(browser.value(1), "https://trade.example.org/");
    EXPECT_EQ(Windows(), 0);
}

TEST_F(Views, OtherSchemesNeverReachAWindowOrTheBrowser)
{
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "/etc/passwd", "ftp://example.org/x"}) {
        EXPECT_FALSE(CWndApp_PostHtmlURL(QString::fromLatin1(address), 0)) << address;
        EXPECT_FALSE(Vantro_OpenWebAddress(QString::fromLatin1(address)));
    }
    // A request posted by hand with such an address is refused by the window kind.
    const std::size_t before = capture->Events().size();
    Vantro_PostThreadMessage(WM_APP_VIEWHTML, WPARAM(new QString("file:///etc/passwd")), 0);
    ASSERT_SOON_EQ(capture->Events().size(), before + 1);
    EXPECT_EQ(Windows(), 0);
    EXPECT_TRUE(browser.isEmpty());
    EXPECT_EQ(capture->Events().back().GetModule(), "CVantroHtmlDoc::OnOpenDocument");
}

TEST_F(Views, CloseCommandsCloseTheirGroup)
{
    auto add = [&](VantroTemplate kind, const QString& path) { app->MainFrame()->AddView(new FakeView(kind, path)); };
    add(VantroTemplate::PriceChart, "1:1");
    add(VantroTemplate::WebPage, "https://a.example/");
    add(VantroTemplate::WebPage, "https://b.example/");
    add(VantroTemplate::Scan, "1:2");
    ASSERT_SOON_EQ(Windows(), 4);
    app->MainFrame()->OnCommand(ID_CLOSE_ALL_SCANS);
    EXPECT_SOON_EQ(Windows(), 3);
    app->MainFrame()->ActivateView(Vantro_ViewOf(app->MainFrame()->MdiArea()->subWindowList().at(2)));
    app->MainFrame()->OnCommand(ID_CLOSE_ALL_BUT_THIS_URL);
    EXPECT_SOON_EQ(Windows(), 2);
    app->MainFrame()->OnCommand(ID_CLOSE_ALL_BUT_THIS);
    ASSERT_SOON_EQ(Windows(), 1);
    EXPECT_EQ(app->MainFrame()->ActiveView()->Kind(), VantroTemplate::WebPage);
}

TEST_F(Views, TabMenuFollowsTheActiveViewKind)
{
    EXPECT_EQ(app->MainFrame()->TabContextMenu(), nullptr);
    app->MainFrame()->AddView(new FakeView(VantroTemplate::Scan, "1:2"));
    Pump();
    std::unique_ptr<QMenu> menu(app->MainFrame()->TabContextMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "MDITabs[Scans]");
    app->MainFrame()->AddView(new FakeView(VantroTemplate::FolioDivns, "1:3"));
    Pump();
    // The dividends list has no tab menu of its own and none of the others is active.
    EXPECT_EQ(app->MainFrame()->TabContextMenu(), nullptr);
}

TEST_F(Views, CommandsGoToTheActiveViewFirst)
{
    auto* view = new FakeView(VantroTemplate::Scan, "1:2");
    view->handled = ID_VIEW_OUTPUTWND;
    app->MainFrame()->AddView(view);
    Pump();
    app->MainFrame()->OnCommand(ID_VIEW_OUTPUTWND);
    EXPECT_EQ(view->commands, 1);
    EXPECT_FALSE(app->MainFrame()->OutputWnd()->isVisible());
}

} // namespace
