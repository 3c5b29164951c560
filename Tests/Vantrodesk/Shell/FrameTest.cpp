// The frame: ribbon context categories, looks, panes, the trading and news buttons.
#include "COutputWnd.h"
#include "CWSChartsView.h"
#include "FakeView.h"
#include "DovrauiWeb.h"
#include "ShellFixture.h"
#include "VantroMgr.h"
#include "TestSupport.h"
#include "WSWorkspace.h"

#include <QApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QMenu>
#include <QPlainTextEdit>

#include <QAction>
#include <QDockWidget>
#include <QSettings>
#include <QEnterEvent>
#include <QStatusBar>
#include <QToolButton>
#include <QTabWidget>

using namespace ShellTest;

namespace {

class Frame : public ShellFixture {};

TEST_F(Frame, RibbonContextShowsAndHidesCategories)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    for (int id : {ID_CONTEXT_CHART_OHLCv, ID_CONTEXT_CHART_PFigure, ID_CONTEXT_VIEW_Portfolio, ID_CONTEXT_VIEW_ScriptScan})
        EXPECT_FALSE(frame->IsCategoryVisible(id)) << id;
    Vantro_PostMessage(frame, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_ScriptScan, 2);
    EXPECT_SOON_TRUE(frame->IsCategoryVisible(ID_CONTEXT_VIEW_ScriptScan));
    EXPECT_EQ(frame->CurrentCategory(), "Scan");

    // Script views have no category: nothing changes, also not the current one.
    const int tabs = frame->Ribbon()->count();
    Vantro_PostMessage(frame, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_Script, 1);
    Vantro_PostMessage(frame, WM_APP_RIBBONCONTEXT, 12345, 1);
    Pump();
    EXPECT_EQ(frame->Ribbon()->count(), tabs);
    EXPECT_EQ(frame->CurrentCategory(), "Scan");

    Vantro_PostMessage(frame, WM_APP_RIBBONCONTEXT, ID_CONTEXT_VIEW_ScriptScan, 0);
    EXPECT_SOON_FALSE(frame->IsCategoryVisible(ID_CONTEXT_VIEW_ScriptScan));
}

// Whichever window becomes active, its kind's category is shown and current,
// whatever the category shown before and whatever the window reported itself; a
// kind without a category leaves the current tab. Each row is one window,
// activated in this order after all are open.
TEST_F(Frame, TheActiveWindowsCategoryIsTheCurrentTabForEveryKind)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    const struct {
        const char* name;
        VantroTemplate kind;
        const char* category;   // null: none of its own
    } windows[] = {
        {"point-and-figure chart", VantroTemplate::PFigureChart, "Point Figure Charts"},
        {"price chart", VantroTemplate::PriceChart, "OHLCvs Charts"},
        {"scan", VantroTemplate::Scan, "Scan"},
        {"script editor", VantroTemplate::Script, nullptr},
        {"trade list", VantroTemplate::FolioTrans, "Portfolio"},
        {"price chart of a scan", VantroTemplate::ScanChart, "OHLCvs Charts"},
        {"web page", VantroTemplate::WebPage, nullptr},
        {"dividend list", VantroTemplate::FolioDivns, "Portfolio"},
        {"data-set list", VantroTemplate::DataSetList, nullptr},
        {"second point-and-figure chart", VantroTemplate::PFigureChart, "Point Figure Charts"},
        {"scan again", VantroTemplate::Scan, "Scan"},
        {"price chart again", VantroTemplate::PriceChart, "OHLCvs Charts"},
    };
    QList<FakeView*> views;
    int n = 0;
    for (const auto& w : windows) {
        views << new FakeView(w.kind, QStringLiteral("9:%1").arg(++n));
        frame->AddView(views.back());
    }
    Pump();
    // The first window made active again; then each in turn.
    for (int i = 0; i < int(views.size()); ++i) {
        const QString before = frame->CurrentCategory();
        frame->ActivateView(views[i]);
        const QString expected = windows[i].category ? QString::fromLatin1(windows[i].category) : before;
        if (windows[i].category)
            VantroTest::PumpUntil([&] { return frame->CurrentCategory() == expected; }, VantroTest::kSoonMs);
        else
            Pump();   // a window without a category changes nothing: its activation ran
        EXPECT_EQ(frame->CurrentCategory(), expected) << windows[i].name;
        if (windows[i].category)
            EXPECT_TRUE(frame->Ribbon()->isTabVisible(frame->Ribbon()->currentIndex())) << windows[i].name;
    }
}

// A window's own report that arrives after another window became active does not
// take the tab from the active window's category (it still shows its own).
TEST_F(Frame, ALateReportKeepsTheActiveWindowsCategory)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* pfigure = new FakeView(VantroTemplate::PFigureChart, QStringLiteral("1:3"));
    auto* price = new FakeView(VantroTemplate::PriceChart, QStringLiteral("1:2"));
    frame->AddView(pfigure);
    frame->AddView(price);
    EXPECT_SOON_EQ(frame->CurrentCategory(), "OHLCvs Charts");
    Vantro_PostMessage(frame, WM_APP_RIBBONCONTEXT, ID_CONTEXT_CHART_PFigure, 1);
    EXPECT_SOON_TRUE(frame->IsCategoryVisible(ID_CONTEXT_CHART_PFigure));
    EXPECT_EQ(frame->CurrentCategory(), "OHLCvs Charts");
    frame->ActivateView(pfigure);
    EXPECT_SOON_EQ(frame->CurrentCategory(), "Point Figure Charts");
}

TEST_F(Frame, PriceChartCategoryOffersTheActivePriceViewsCommands)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* view = new FakeView(VantroTemplate::PriceChart, QStringLiteral("1:2"));
    view->handled = 33135;   // the first stock link
    view->text = QStringLiteral("news.example.com");
    frame->AddView(view);
    Pump();
    frame->UpdateCommandUI();
    QAction* link = frame->Action(33135);
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isEnabled());
    EXPECT_EQ(link->text(), QStringLiteral("news.example.com"));
    frame->OnCommand(33135);
    EXPECT_EQ(view->commands, 1);
    // The buttons sit in the price-chart category, checkable where they toggle.
    QWidget* category = nullptr;
    for (int i = 0; i < frame->Ribbon()->count(); ++i)
        if (frame->Ribbon()->tabText(i) == QStringLiteral("OHLCvs Charts"))
            category = frame->Ribbon()->widget(i);
    ASSERT_NE(category, nullptr);
    for (int id : {32826, 32874, 33003, 32852, 33201, 33257, 33135, 40423}) {
        QAction* a = frame->Action(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_TRUE(category->actions().contains(a)) << id;
    }
    EXPECT_TRUE(frame->Action(33201)->isCheckable());
    EXPECT_FALSE(frame->Action(40423)->isCheckable());
    // Commands the view does not answer stay disabled.
    EXPECT_FALSE(frame->Action(32826)->isEnabled());
}

// The stack menus list what the active price view names as they open, with its
// states, and their entries are its commands; the bar edits show the view's values
// and hand typed ones over, showing the kept value again after a refusal.
TEST_F(Frame, PriceChartMenusAndEditsFollowTheActiveView)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* view = new FakeView(VantroTemplate::PriceChart, QStringLiteral("1:2"));
    view->handled = 32941;   // the second entry answers, the first does not
    view->menuId = 32900;
    view->menu = {{32940, QStringLiteral("Aroon")}, {32941, QStringLiteral("ATR")}};
    view->editId = 32902;
    view->text = QStringLiteral("5");
    frame->AddView(view);
    Pump();
    frame->UpdateCommandUI();

    QAction* add = frame->Action(32900);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->menu(), nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add 2 Stack"));
    ASSERT_NE(frame->Action(33006), nullptr);
    EXPECT_NE(frame->Action(33006)->menu(), nullptr);
    emit add->menu()->aboutToShow();
    const QList<QAction*> entries = add->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Aroon"));
    EXPECT_FALSE(entries[0]->isEnabled());
    EXPECT_EQ(entries[1]->text(), QStringLiteral("ATR"));
    EXPECT_TRUE(entries[1]->isEnabled());
    EXPECT_TRUE(entries[1]->isChecked());
    entries[1]->trigger();
    EXPECT_EQ(view->commands, 1);
    // Opening again lists afresh, not twice.
    emit add->menu()->aboutToShow();
    EXPECT_EQ(add->menu()->actions().size(), 2);

    QLineEdit* size = frame->CommandEdit(32902);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->text(), QStringLiteral("5"));
    size->setText(QStringLiteral("12"));
    emit size->editingFinished();
    EXPECT_EQ(view->edits, QStringList{"12"});
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    size->setText(QStringLiteral("-3"));
    emit size->editingFinished();
    EXPECT_EQ(size->text(), QStringLiteral("12"));
    // The gap edit has no taker here: it is disabled.
    ASSERT_NE(frame->CommandEdit(32903), nullptr);
    EXPECT_FALSE(frame->Action(32903)->isEnabled());
    EXPECT_EQ(frame->CommandEdit(32901), nullptr);
}

// The point-and-figure category: its buttons share ids with the price
// category's (32900 is also "Add 2 Stack") and follow the active
// point-and-figure view; its edits show and take that view's values.
TEST_F(Frame, PointFigureButtonsAndEditsFollowTheActiveView)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    auto* view = new FakeView(VantroTemplate::PFigureChart, QStringLiteral("1:3"));
    view->handled = 32920;
    view->editId = 32916;
    view->text = QStringLiteral("3");
    frame->AddView(view);
    Pump();
    frame->UpdateCommandUI();

    QWidget* category = nullptr;
    for (int i = 0; i < frame->Ribbon()->count(); ++i)
        if (frame->Ribbon()->tabText(i) == QStringLiteral("Point Figure Charts"))
            category = frame->Ribbon()->widget(i);
    ASSERT_NE(category, nullptr);
    QMap<int, QAction*> buttons;
    for (QAction* a : category->actions())
        if (a->data().isValid())
            buttons.insert(a->data().toInt(), a);
    for (int id : {32900, 32920, 32922, 32916, 32923, 32924, 32822, 32826, 40423, 32870})
        EXPECT_TRUE(buttons.contains(id)) << id;
    ASSERT_TRUE(buttons.contains(32920));
    EXPECT_EQ(buttons[32920]->text(), QStringLiteral("Percent"));
    EXPECT_TRUE(buttons[32920]->isEnabled());
    EXPECT_TRUE(buttons[32920]->isChecked());
    EXPECT_FALSE(buttons[32922]->isEnabled());   // not answered by this view
    buttons[32920]->trigger();
    EXPECT_EQ(view->commands, 1);
    // The price category keeps its own button under the shared id.
    EXPECT_EQ(frame->Action(32900)->text(), QStringLiteral("Add 2 Stack"));

    QLineEdit* reversals = frame->CommandEdit(32916);
    ASSERT_NE(reversals, nullptr);
    EXPECT_EQ(reversals->text(), QStringLiteral("3"));
    reversals->setText(QStringLiteral("16"));
    emit reversals->editingFinished();
    EXPECT_EQ(view->edits, QStringList{"16"});
    EXPECT_EQ(reversals->text(), QStringLiteral("16"));
}

TEST_F(Frame, UnknownLookKeepsItsNumber)
{
    QSettings().setValue("ApplicationLook", 212);
    Start();
    EXPECT_EQ(app->MainFrame()->ApplicationLook(), 212);
    EXPECT_EQ(QSettings().value("ApplicationLook").toInt(), 212);
    app->MainFrame()->OnCommand(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_EQ(app->MainFrame()->ApplicationLook(), 216);
    EXPECT_TRUE(app->MainFrame()->Action(ID_VIEW_APPLOOK_OFF_2007_BLACK)->isChecked());
    EXPECT_FALSE(app->MainFrame()->Action(ID_VIEW_APPLOOK_WINDOWS_7)->isChecked());
    EXPECT_EQ(QSettings().value("ApplicationLook").toInt(), 216);
}

// The stored look is set before the frame's widgets are made; every widget, made
// before or after, then shows it, and a look chosen later reaches them all.
TEST_F(Frame, StoredLookIsWornFromTheStartAndAChosenOneEverywhere)
{
    QSettings().setValue("ApplicationLook", int(ID_VIEW_APPLOOK_OFF_2007_BLACK));
    Start();
    CMainFrame* frame = app->MainFrame();
    // Fusion, behind the frame's own proxy.
    auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
    QWidget* ribbon = frame->findChild<QWidget*>(QStringLiteral("Ribbon"));
    ASSERT_NE(ribbon, nullptr);
    const QRgb black = 0x535353, windows7 = 0xf0f0f0;
    for (QWidget* w : {static_cast<QWidget*>(frame), ribbon, static_cast<QWidget*>(frame->WorkspaceWnd())})
        EXPECT_EQ(w->palette().color(QPalette::Window).rgb() & 0xffffff, black) << w->objectName().toStdString();
    EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(Qt::white));

    frame->OnCommand(ID_VIEW_APPLOOK_WINDOWS_7);
    // The widgets take a new application palette from the event loop.
    EXPECT_SOON_EQ(frame->WorkspaceWnd()->palette().color(QPalette::Window).rgb() & 0xffffff, windows7);
    for (QWidget* w : {static_cast<QWidget*>(frame), ribbon, static_cast<QWidget*>(frame->WorkspaceWnd())})
        EXPECT_EQ(w->palette().color(QPalette::Window).rgb() & 0xffffff, windows7) << w->objectName().toStdString();
    EXPECT_EQ(frame->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(QSettings().value("ApplicationLook").toInt(), int(ID_VIEW_APPLOOK_WINDOWS_7));
    // Back to the look the start wore: a palette set again after another one.
    frame->OnCommand(ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_SOON_EQ(ribbon->palette().color(QPalette::Window).rgb() & 0xffffff, black);
}

TEST_F(Frame, NewsButtonsShowShortSiteNames)
{
    const QString path = Path("News.Vdeskws");
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(ws.get(), true);
        DovraField config = WS_Config(ws.get());
        config.DeclareItem("NewsFeedURL1").r_data() = QStringLiteral("https://www.longsitename.com/markets");
        config.DeclareItem("NewsFeedURL2").r_data() = QStringLiteral("https://www.abc.com/news");
        ASSERT_TRUE(ws->Save());
    }
    Start({path});
    CMainFrame* frame = app->MainFrame();
    frame->UpdateCommandUI();
    EXPECT_EQ(frame->Action(ID_NEWSFEED1_SPAWN_URL)->text(), "News#1");
    EXPECT_EQ(frame->Action(ID_NEWSFEED2_SPAWN_URL)->text(), "abc");
    EXPECT_EQ(frame->Action(ID_NEWSFEED3_SPAWN_URL)->text(), "News#3");
    EXPECT_TRUE(frame->Action(ID_NEWSFEED1_SPAWN_URL)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_NEWSFEED3_SPAWN_URL)->isEnabled());
    // No trading address: Trade is disabled and does nothing.
    EXPECT_FALSE(frame->Action(ID_TRADING_SPAWN_URL)->isEnabled());
    EXPECT_FALSE(frame->OnCommand(ID_TRADING_SPAWN_URL));
    // Closing the workspace empties nothing of the file and the title returns.
    app->OnFileCloseWorkspace();
    EXPECT_EQ(Title(), "Vantrodesk");
    EXPECT_EQ(frame->WorkspaceWnd()->windowTitle(), "Workspace Explorer");
}

TEST_F(Frame, TradeOpensTheConfiguredPage)
{
    const QString path = Path("Trade.Vdeskws");
    {
        std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(path, VantroMgr::ModeCreateKind));
        DeclareWorkspaceDefaults(ws.get(), true);
        WS_Config(ws.get()).DeclareItem("StockTradingURL").r_data() = QStringLiteral("https://broker.example.org/trade");
        ASSERT_TRUE(ws->Save());
    }
    QStringList browser;
    VantroUrlOpener previous = Vantro_SetUrlOpener([&](const QUrl& url) {
        browser << url.toString();
        return true;
    });
    Start({path});
    app->MainFrame()->OnCommand(ID_VIEW_EXTERNAL_URL_SPAWN);
    EXPECT_TRUE(app->MainFrame()->OnCommand(ID_TRADING_SPAWN_URL));
    EXPECT_SOON_EQ(browser, QStringList{"https://broker.example.org/trade"});
    app->MainFrame()->OnCommand(ID_VIEW_EXTERNAL_URL_SPAWN);
    Vantro_SetUrlOpener(previous);
}

TEST_F(Frame, PaneCommandsToggleTheirPanes)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    EXPECT_TRUE(frame->WorkspaceWnd()->isVisible());
    frame->OnCommand(ID_VIEW_WORKSPACE_BAR);
    EXPECT_FALSE(frame->WorkspaceWnd()->isVisible());
    EXPECT_FALSE(frame->Action(ID_VIEW_WORKSPACE_BAR)->isChecked());
    frame->OnCommand(ID_VIEW_WORKSPACE_BAR);
    EXPECT_TRUE(frame->WorkspaceWnd()->isVisible());
    EXPECT_TRUE(frame->Action(ID_VIEW_WORKSPACE_BAR)->isChecked());

    frame->OnCommand(ID_VIEW_OUTPUTWND);
    EXPECT_TRUE(frame->OutputWnd()->isVisible());
    EXPECT_EQ(frame->OutputWnd()->List(1)->item(0)->text(), "Debug output is being displayed here.");
    frame->OutputWnd()->List(0)->OnViewOutput();
    EXPECT_FALSE(frame->OutputWnd()->isVisible());
}

TEST_F(Frame, ConsoleCopiesStandardOutputIntoItsWindow)
{
    Start();
    app->MainFrame()->OnCommand(ID_VIEW_CONSOLE);
    ASSERT_TRUE(app->HasConsole());
    EXPECT_TRUE(app->MainFrame()->Action(ID_VIEW_CONSOLE)->isChecked());
    ASSERT_NE(app->ConsoleWindow(), nullptr);
    EXPECT_EQ(app->ConsoleWindow()->windowTitle(), "Tickmoor Diagnostics Console");
    std::printf("console line\n");
    std::fflush(stdout);
    std::fprintf(stderr, "console error line\n");
    EXPECT_TRUE(VantroTest::PumpUntil([&] {
        const QString text = app->ConsoleWindow()->toPlainText();
        return text.contains("console line") && text.contains("console error line");
    }));
    app->MainFrame()->OnCommand(ID_VIEW_CONSOLE);   // restores and joins the readers
    EXPECT_FALSE(app->HasConsole());
    std::printf("after the console\n");   // goes to the terminal again
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(Frame, ClosingTheWindowWithAWorkspaceAsksAndCancelKeepsIt)
{
    const QString path = Path("Keep.Vdeskws");
    WriteSample(path);
    Start({path});
    app->m_pWorkspaceMgr->GetRoot().r_Desc().PushBack("Changed");
    prompt.AnswerMessage(IDCANCEL);
    app->MainFrame()->close();
    Pump();
    EXPECT_TRUE(app->MainFrame()->isVisible());
    ASSERT_NE(app->m_pWorkspaceMgr, nullptr);
    ASSERT_EQ(prompt.Questions().size(), 1);
    EXPECT_EQ(prompt.Questions()[0].text, "Save workspace changes?");
    prompt.AnswerMessage(IDNO);
    app->MainFrame()->close();
    EXPECT_SOON_FALSE(app->MainFrame()->isVisible());
    EXPECT_EQ(app->m_pWorkspaceMgr, nullptr);
}

} // namespace

namespace {

// The pointer on a ribbon button (as it rests there after a click) shows the idle
// message in the status bar, never a placeholder.
TEST_F(Frame, HoveredButtonsShowTheIdleMessageNotAPlaceholder)
{
    Start();
    CMainFrame* frame = app->MainFrame();
    frame->AddView(new FakeView(VantroTemplate::PriceChart, QStringLiteral("1:2")));
    Pump();
    frame->UpdateCommandUI();
    frame->BuildRibbonPages();   // buttons of categories not shown yet
    struct Row {
        const char* name;
        int id;
    };
    const Row rows[] = {
        {.name = "weekly", .id = ChartBaseCmd::PeriodWeekly},  {.name = "daily", .id = ChartBaseCmd::PeriodDaily},
        {.name = "monthly", .id = ChartBaseCmd::PeriodMonthly}, {.name = "trend line", .id = ChartBaseCmd::ToolLine},
        {.name = "refresh", .id = ChartBaseCmd::Refresh},       {.name = "new store", .id = ID_FILE_NEW_ZQStore},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QAction* a = frame->Action(r.id);
        ASSERT_NE(a, nullptr);
        QToolButton* button = nullptr;
        for (QToolButton* b : frame->Ribbon()->findChildren<QToolButton*>())
            if (b->defaultAction() == a)
                button = b;
        ASSERT_NE(button, nullptr);
        frame->statusBar()->showMessage(QStringLiteral("before"));
        // The pointer entering the ribbon button.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button->mapToGlobal(QPointF(2, 2)));
        QCoreApplication::sendEvent(button, &enter);
        EXPECT_SOON_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Ready"));
    }
}

} // namespace
