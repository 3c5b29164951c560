// Web buttons in the running program: a button whose address the web check refuses
// is drawn off, says why in its tool tip and, pressed or commanded all the same,
// reports the refusal naming the address (a password as "***") and opens nothing;
// a button with an accepted address opens its page. The property pane's Wiki and
// UTube1 buttons of the sample's price chart, edited through the pane's own rows,
// and the ribbon's Trade and News buttons of a workspace. Addresses edited in the
// workspace's dialog and in a data set's dialog reach the ribbon's buttons at OK.
#include "CommandWalk.h"

#include "CQelpropertiesWnd.h"
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "DovrauiWeb.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "WSChartsCommands.h"
#include "WSPaneFrame.h"
#include "WSWorkspace.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"

#include <QAction>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

// One web button and the address it is given.
struct WebCase {
    const char* name;
    const char* button;   // the button's text
    const char* address;
    const char* opens;    // the page asked for; null: refused
    const char* shown;    // the address as the refusal names it
};

// The property pane's buttons, each given its address through its row.
const WebCase kPaneCases[] = {
    {"wiki_scheme_without_colon", "Wiki", "http//example.com", nullptr, "http//example.com"},
    {"utube_password", "UTube1", "http://ann:secret@example.com/v", nullptr, "http://ann:***@example.com/v"},
    {"wiki_script", "Wiki", "javascript:alert(1)", nullptr, "javascript:alert(1)"},
    {"wiki_bare_host", "Wiki", "example.com/page", "http://example.com/page", nullptr},
    {"utube_https", "UTube1", "https://example.org/video", "https://example.org/video", nullptr},
};

class WebButtons : public CommandWalk
{
protected:
    // The button as drawn, and as the same button is drawn on and off: the same
    // text, font and size, so the comparison holds whatever font is installed.
    struct Pictures {
        QImage now, on, off;
    };
    static Pictures Draw(QToolButton* button, const std::function<void(bool)>& setEnabled)
    {
        const bool was = button->isEnabled();
        Pictures p;
        p.now = button->grab().toImage();
        setEnabled(true);
        p.on = button->grab().toImage();
        setEnabled(false);
        p.off = button->grab().toImage();
        setEnabled(was);
        return p;
    }
    QString Errors() const { return ErrorMessages().join(u'\n'); }
    // A button's look and tip for its case; a working one is clicked and must open
    // its page. Returns the address as a refusal names it (empty for a working one).
    QString CheckButton(const WebCase& c, QToolButton* b, const Pictures& drawn)
    {
        capture->Clear();
        addresses.clear();
        if (c.opens) {
            EXPECT_TRUE(b->isEnabled());
            EXPECT_EQ(drawn.now, drawn.on);
            EXPECT_EQ(b->toolTip(), QString::fromLatin1(c.address));
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return !addresses.isEmpty(); }, 20000));
            Settle();
            EXPECT_EQ(addresses, QStringList{QString::fromLatin1(c.opens)});
            EXPECT_EQ(Errors(), QString());
            return QString();
        }
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_FALSE(b->isEnabled());
        EXPECT_EQ(drawn.now, drawn.off);
        EXPECT_NE(drawn.now, drawn.on);
        EXPECT_TRUE(b->toolTip().startsWith(QStringLiteral("Web address refused: "))) << b->toolTip().toStdString();
        EXPECT_TRUE(b->toolTip().endsWith(u'\n' + shown)) << b->toolTip().toStdString();
        return shown;
    }
    // After a refused button was pressed or commanded: the refusal names the address
    // (a password hidden) and nothing opened.
    void ExpectRefusalNaming(const QString& shown)
    {
        EXPECT_TRUE(Errors().contains(QStringLiteral("Web address refused"))) << Errors().toStdString();
        EXPECT_TRUE(Errors().contains(shown)) << Errors().toStdString();
        EXPECT_FALSE(Errors().contains(QStringLiteral("secret"))) << Errors().toStdString();
        EXPECT_EQ(addresses, QStringList());
    }
    // Types the address into the row's editor, as the user does, and presses Enter.
    static void TypeInto(CQelpropertiesWnd* pane, const QString& title, const QString& text)
    {
        CMFCPropertyGridProperty* row = pane->FindRow(title);
        ASSERT_NE(row, nullptr) << title.toStdString();
        CMFCPropertyGridCtrl* grid = pane->GetPropertyGrid();
        grid->scrollToItem(row->GetGridItem());
        grid->setCurrentItem(row->GetGridItem(), 1);
        grid->editItem(row->GetGridItem(), 1);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor)
            editor = grid->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(row->GetValueText(), text);
    }
    // The next dialog gets these texts typed into its edits (by id) and its OK pressed.
    static void AnswerDialog(VantroScriptedPrompt& answers, const QList<QPair<int, QString>>& texts)
    {
        answers.AnswerDialog([texts](QDialog& d) {
            for (const auto& [id, text] : texts) {
                auto* edit = d.findChild<QLineEdit*>(QString::number(id));
                ASSERT_NE(edit, nullptr) << id;
                edit->clear();
                QTest::keyClicks(edit, text);
            }
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("1"));
            ASSERT_NE(ok, nullptr);
            ok->click();
        });
    }
    // A ribbon button that, once the frame's idle update has run, names the address
    // in its tooltip and, clicked, opens it.
    void ExpectShowsAndOpens(QToolButton* b, const QString& address)
    {
        VantroTest::PumpUntil([&] { return b->toolTip() == address; }, 3000);
        EXPECT_EQ(b->toolTip(), address);
        ASSERT_TRUE(b->isEnabled());
        addresses.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !addresses.isEmpty(); }, 20000));
        Settle();
        EXPECT_EQ(addresses, QStringList{address});
    }
};

TEST_F(WebButtons, PropertyPaneLinkButtonsOfThePriceChart)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    g_bExternalURLSpawn = true;   // pages go to the recorded browser
    CQelpropertiesWnd* pane = app->MainFrame()->PropertiesWnd();
    ASSERT_NE(pane, nullptr);
    pane->show();
    // A click on the plot shows the chart's page with its reference rows.
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    const QRect plot = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, plot.bottomRight() - QPoint(6, 6));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return pane->FindRow(QStringLiteral("Wiki Button URL")) != nullptr; }, 20000));
    Settle();

    for (const WebCase& c : kPaneCases) {
        SCOPED_TRACE(c.name);
        const QString button = QString::fromLatin1(c.button);
        TypeInto(pane, button + QStringLiteral(" Button URL"), QString::fromLatin1(c.address));
        if (HasFatalFailure())
            return;
        QToolButton* b = button == QLatin1String("Wiki") ? pane->GetWikiButton() : pane->GetUTube1Button();
        ASSERT_EQ(b->text(), button);
        const Pictures drawn = Draw(b, [b](bool on) { b->setEnabled(on); });
        ASSERT_NE(drawn.on, drawn.off) << "a button that is off looks like one that works";
        const QString shown = CheckButton(c, b, drawn);
        if (!c.opens) {
            // Pressed all the same: the refusal names the address, and nothing opens.
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_TRUE(VantroTest::PumpUntil([&] { return capture->Count() > 0; }, 20000));
            Settle();
            ExpectRefusalNaming(shown);
            // The command road (a script, a key) says the same.
            capture->Clear();
            EXPECT_FALSE(button == QLatin1String("Wiki") ? pane->OnLinkWiki() : pane->OnLinkUTube1());
            EXPECT_TRUE(Errors().contains(shown)) << Errors().toStdString();
            Settle();
            EXPECT_EQ(addresses, QStringList());
        }
    }
}

// The ribbon's web buttons of the workspace: Trade and the three News buttons.
TEST_F(WebButtons, RibbonTradeAndNewsButtons)
{
    const WebCase cases[] = {
        {"trade_password", "Trade", "http://ann:secret@broker.example.org/", nullptr, "http://ann:***@broker.example.org/"},
        {"news1_scheme_without_colon", "News#1", "http//example.com", nullptr, "http//example.com"},
        {"news2_https", "News#2", "https://news.example.org/today", "https://news.example.org/today", nullptr},
        {"news3_bare_host", "News#3", "example.com/page", "http://example.com/page", nullptr},
    };
    const int ids[] = {ID_TRADING_SPAWN_URL, ID_NEWSFEED1_SPAWN_URL, ID_NEWSFEED2_SPAWN_URL, ID_NEWSFEED3_SPAWN_URL};
    const char* keys[] = {"StockTradingURL", "NewsFeedURL1", "NewsFeedURL2", "NewsFeedURL3"};
    const QString path = Path(QStringLiteral("Web.Vdeskws"));
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        ASSERT_TRUE(ws);
        DeclareWorkspaceDefaults(ws.get(), true);
        for (int i = 0; i < 4; ++i)
            WS_Config(ws.get()).DeclareItem(QString::fromLatin1(keys[i])).r_data() = QString::fromLatin1(cases[i].address);
        ASSERT_TRUE(ws->Save());
    }
    Start({path});
    g_bExternalURLSpawn = true;
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandUI();
    Settle();
    for (int i = 0; i < 4; ++i) {
        const WebCase& c = cases[i];
        SCOPED_TRACE(c.name);
        QAction* action = frame->Action(ids[i]);
        QToolButton* b = RibbonButton(ids[i]);
        ASSERT_NE(b, nullptr);
        const Pictures drawn = Draw(b, [action](bool on) { action->setEnabled(on); });
        ASSERT_NE(drawn.on, drawn.off) << "a button that is off looks like one that works";
        const QString shown = CheckButton(c, b, drawn);
        if (!c.opens) {
            EXPECT_EQ(b->text(), QString::fromLatin1(c.button)) << "a refused address names no site";
            // The command road reaches the opener, which names the address.
            frame->OnCommand(ids[i]);
            Settle();
            ExpectRefusalNaming(shown);
        }
    }
}

// The workspace's dialog, run from the Workspace Explorer's top item: the trading and
// news addresses confirmed with OK are the ones the ribbon's Trade and News buttons
// show and open, without opening the workspace again.
TEST_F(WebButtons, RibbonTradeAndNewsTakeTheWorkspaceDialogsAddressesAtOk)
{
    ASSERT_NE(OpenSample(), nullptr);
    g_bExternalURLSpawn = true;
    CMainFrame* frame = app->MainFrame();
    const QString trade = QStringLiteral("https://broker.example.org/desk");
    const QString news2 = QStringLiteral("https://news.example.org/today");
    ASSERT_NE(WS_ConfigText(app->m_pWorkspaceMgr, WSKey::StockTradingURL), trade);
    QToolButton* tradeButton = RibbonButton(ID_TRADING_SPAWN_URL);
    QToolButton* newsButton = RibbonButton(ID_NEWSFEED2_SPAWN_URL);
    ASSERT_NE(tradeButton, nullptr);
    ASSERT_NE(newsButton, nullptr);
    EXPECT_FALSE(newsButton->isEnabled()) << "the sample has no second news page";

    VantroScriptedPrompt answers;
    VantroPromptScope scope(answers);
    AnswerDialog(answers, {{2081, trade}, {2086, news2}});
    CWSChartsView* explorer = frame->WorkspaceWnd();
    CVantroTreeCtrl* tree = explorer->Tree();
    QTreeWidgetItem* top = tree->topLevelItem(0);
    ASSERT_NE(top, nullptr);
    const QPoint at = tree->visualItemRect(top).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    emit tree->customContextMenuRequested(at);
    ChooseEntry(VantroMenu_SubMenu(explorer->ContextMenu(), explorer->ContextPopupFor(top)), ID_WSCHARTS_CONFIG);
    Settle();
    ASSERT_EQ(WS_ConfigText(app->m_pWorkspaceMgr, WSKey::StockTradingURL), trade);

    ExpectShowsAndOpens(tradeButton, trade);
    ExpectShowsAndOpens(newsButton, news2);
    EXPECT_EQ(Errors(), QString());
}

// A data set's dialog, run from the product store pane's popup on the data set of the
// open price chart: the addresses confirmed with OK are the ones the chart category's
// Home Page and web reference buttons show and open, the stock code put into the
// reference, without opening the chart again.
TEST_F(WebButtons, RibbonWebReferencesTakeTheDataSetDialogsAddressesAtOk)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    g_bExternalURLSpawn = true;
    const DovraField dataset = view->Doc().GetOHLCvsDSet_r();
    ASSERT_TRUE(bool(dataset));
    const QString code = dataset.GetName();
    const QString home = QStringLiteral("https://home.example.org/company");
    const QString webref = QStringLiteral("https://forum.example.org/<stockcode>/talk");
    const QString webrefOpened = QStringLiteral("https://forum.example.org/%1/talk")
                                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(code)));
    QToolButton* homeButton = RibbonButton(ChartCmd::UrlHome);
    QToolButton* webrefButton = RibbonButton(ChartCmd::UrlBlog1);
    ASSERT_NE(homeButton, nullptr);
    ASSERT_NE(webrefButton, nullptr);
    ASSERT_NE(homeButton->toolTip(), home);

    CWSExplorerView* pane = PaneOf(WSKey::ZQStore);
    ASSERT_NE(pane, nullptr);
    VantroScriptedPrompt answers;
    VantroPromptScope scope(answers);
    AnswerDialog(answers, {{2069, home}, {2068, webref}});
    ChooseInPane(pane, dataset.GetQelpos(), ZQStoreCmd::EditOHLCv);
    Settle();
    ASSERT_EQ(dataset.r_Attr().SelectItem(QStringLiteral("StockHPageURL")).r_data().c_wstr(), home);
    ASSERT_EQ(app->MainFrame()->ActiveView(), Vantro_ViewOf(view));

    ExpectShowsAndOpens(homeButton, home);
    ExpectShowsAndOpens(webrefButton, webrefOpened);
    EXPECT_EQ(Errors(), QString());
}

} // namespace
