#include "CMainFrame.h"
#include "Controls/ChartCtrl.h"
#include "WSPaneFrame.h"
#include "WSPaneKind.h"
#include "ChartViewCommon.h"
#include "FramePrint.h"
#include "FrameStyle.h"
#include "VantroRibbonBar.h"
#include "CLParser.h"
#include "COutputWnd.h"
#include "WSOutput.h"
#include "CQelpropertiesWnd.h"
#include "CVantrodeskApp.h"
#include "CWSChartsView.h"
#include "DovrauiModal.h"
#include "DovrauiPrompt.h"
#include "DovrauiWaitCursor.h"
#include "DovrauiWeb.h"
#include "MdiTitles.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "Vantrohub.h"
#include "VantrodeskRibbon.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QStyle>
#include <QToolButton>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>
#include <memory>

namespace CMainFrame_detail {

const QString kTitle = QStringLiteral("Vantrodesk");
const QString kLookKey = QStringLiteral("ApplicationLook");
// The docks' placement (QMainWindow::saveState), with a place for each attachment pane.
const QString kDockStateKey = QStringLiteral("DockState");
constexpr int kDockStateVersion = 1;
// The frame's size at first start, on a screen whose work area holds it.
constexpr QSize kStartSize(1200, 800);
// The window's own placement, kept as it closes: its normal (not maximized) geometry
// without the decorations, and whether it was maximized.
const QString kFrameGeometryKey = QStringLiteral("FrameGeometry");
const QString kFrameMaximizedKey = QStringLiteral("FrameMaximized");

// The geometry that puts a window whose frame adds `decorations` around `geometry` inside
// `area`: shrunk where the frame is larger than the area, moved where it sticks out.
QRect FitInside(QRect geometry, const QMargins& decorations, const QRect& area)
{
    geometry.setSize(geometry.size().boundedTo(area.size().shrunkBy(decorations)));
    QRect frame = geometry.marginsAdded(decorations);
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    return frame.marginsRemoved(decorations);
}
// The status bar's idle message, also shown while a command without a prompt is hovered.
QString IdleMessage()
{
    return QStringLiteral("Ready");
}

// One palette per look: window, base, button, highlight.
struct Look {
    int id;
    QRgb window, base, button, highlight;
};
constexpr Look kLooks[] = {
    {ID_VIEW_APPLOOK_WIN_2000, 0xd4d0c8, 0xffffff, 0xd4d0c8, 0x0a246a},
    {ID_VIEW_APPLOOK_OFF_XP, 0xf6f6f6, 0xffffff, 0xebe9ed, 0x316ac5},
    {ID_VIEW_APPLOOK_WIN_XP, 0xece9d8, 0xffffff, 0xece9d8, 0x316ac5},
    {ID_VIEW_APPLOOK_OFF_2003, 0xc3daf9, 0xffffff, 0xdde9fb, 0x3169c6},
    {ID_VIEW_APPLOOK_VS_2005, 0xeeede5, 0xffffff, 0xe4e2d5, 0x316ac5},
    {ID_VIEW_APPLOOK_VS_2008, 0xe9ecee, 0xffffff, 0xdde2e6, 0x3399ff},
    {ID_VIEW_APPLOOK_OFF_2007_BLUE, 0xbfdbff, 0xffffff, 0xd5e6fc, 0x4c83c8},
    {ID_VIEW_APPLOOK_OFF_2007_BLACK, 0x535353, 0x404040, 0x6a6a6a, 0xe6a43c},
    {ID_VIEW_APPLOOK_OFF_2007_SILVER, 0xd0d4dd, 0xffffff, 0xe3e6ec, 0x7a8ca8},
    {ID_VIEW_APPLOOK_OFF_2007_AQUA, 0xc9d8e3, 0xffffff, 0xdbe6ee, 0x3f8fb5},
    {ID_VIEW_APPLOOK_WINDOWS_7, 0xf0f0f0, 0xffffff, 0xe6e6e6, 0x3399ff},
};

QPalette PaletteOf(const Look& look)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p = fusion->standardPalette();
    const QColor window(look.window), base(look.base), button(look.button), highlight(look.highlight);
    const bool dark = window.lightness() < 128;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base.darker(105));
    // A box that is off takes no keys: it lies on the window's colour, not on the
    // background of a box one types into, or an empty one looks ready for input.
    p.setColor(QPalette::Disabled, QPalette::Base, window);
    p.setColor(QPalette::Disabled, QPalette::AlternateBase, window);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::Highlight, highlight);
    // Texts are set for the enabled groups only: a control that is off keeps a text
    // halfway to its background, so it never looks like one that works.
    const auto texts = [&p](QPalette::ColorRole role, const QColor& text, const QColor& under) {
        p.setColor(QPalette::Active, role, text);
        p.setColor(QPalette::Inactive, role, text);
        p.setColor(QPalette::Disabled, role,
                   QColor((text.red() + under.red()) / 2, (text.green() + under.green()) / 2, (text.blue() + under.blue()) / 2));
    };
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    texts(QPalette::WindowText, text, window);
    texts(QPalette::ButtonText, text, button);
    texts(QPalette::Text, base.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black), base);
    return p;
}

// The look's style and palette. Restyling a window full of widgets costs about
// as much as painting it, so a look already worn is left as it is; any change
// sets both again. An unknown look keeps the current palette.
void ApplyLook(int id)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const Look* known = nullptr;
    for (const Look& look : kLooks)
        if (look.id == id)
            known = &look;
    const QPalette palette = known ? PaletteOf(*known) : QApplication::palette();
    if (qobject_cast<FrameStyle*>(QApplication::style()) && QApplication::palette() == palette)
        return;
    QApplication::setStyle(new FrameStyle);
    if (known)
        QApplication::setPalette(palette);
}

// The order in which active views are offered a command.
constexpr VantroTemplate kRouteOrder[] = {VantroTemplate::PFigureChart, VantroTemplate::PriceChart,
                                           VantroTemplate::WebPage, VantroTemplate::FolioTrans,
                                           VantroTemplate::FolioDivns, VantroTemplate::Script,
                                           VantroTemplate::Scan};

// The window's own Save (a script's file), when it has one that is offered now.
bool OwnSaveOffered(CVantroView* view)
{
    bool enabled = false, checked = false;
    return view && view->OnUpdateCommand(ScriptCmd::FileSave, enabled, checked) && enabled;
}

} // namespace CMainFrame_detail

using namespace CMainFrame_detail;

CMainFrame::CMainFrame(CVantrodeskApp& app) : QelpeerHub(u"MFC"), m_app(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    QSettings settings;
    m_look = settings.value(kLookKey, kVantroDefaultLook).toInt();
    // The stored look is in place before the first widget is made, so that
    // choosing it again at creation's end restyles nothing.
    ApplyLook(m_look);
}

CMainFrame::~CMainFrame()
{
    if (m_wndOutput)
        WS_SetOutputWriter({});
    if (m_ribbon)
        ChartViews_SetStatusHook(nullptr);
    if (qApp)
        qApp->removeEventFilter(this);
    // Document windows go with the area after this object has become a plain
    // QWidget: their activation signals must no longer reach it.
    if (m_mdi)
        disconnect(m_mdi, nullptr, this, nullptr);
    // A ribbon field losing its focus as the window goes must not reach this object.
    for (QLineEdit* edit : std::as_const(m_edits))
        disconnect(edit, nullptr, this, nullptr);
    // The Explorer is a target of this hub: it goes while the hub is whole.
    delete m_wndWorkspaceView;
    m_wndWorkspaceView = nullptr;
    ShutDown();
}

void CMainFrame::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (m_pumpId)
        CloseVantroPump(m_pumpId);
    m_pumpId = 0;
    CloseHub();
}

bool CMainFrame::OnCreate()
{
    setWindowTitle(kTitle);
    RestorePlacement();

    // The menus and the ribbon span the window above the docks.
    auto* top = new QWidget(this);
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menus = new QMenuBar(top);
    m_ribbon = new VantroRibbonBar(top);
    layout->addWidget(m_menus);
    layout->addWidget(m_ribbon);
    setMenuWidget(top);
    m_mdi = new QMdiArea(this);
    m_mdi->setViewMode(QMdiArea::TabbedView);
    m_mdi->setTabsClosable(true);
    m_mdi->setTabsMovable(true);
    m_mdi->setDocumentMode(true);
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    if (auto* tabs = m_mdi->findChild<QTabBar*>()) {
        tabs->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tabs, &QWidget::customContextMenuRequested, this, [this, tabs](const QPoint& at) {
            if (QMenu* menu = TabContextMenu()) {
                menu->exec(tabs->mapToGlobal(at));
                menu->deleteLater();
            }
        });
    }

    BuildCommands();
    BuildRibbon();
    // Ctrl+S saves wherever the focus is (a dock, a chart, a list); an editor that
    // takes the key itself saves its own file, as Save would.
    auto* save = new QShortcut(QKeySequence::Save, this);
    save->setContext(Qt::ApplicationShortcut);
    connect(save, &QShortcut::activated, this, [this] { OnCommand(ID_FILE_SAVE_WORKSPACE); });

    for (const char* indicator : {"CAP", "NUM", "SCRL"})
        statusBar()->addPermanentWidget(new QLabel(QString::fromLatin1(indicator), this));
    statusBar()->showMessage(IdleMessage());
    // The charts' menu prompts; an empty prompt clears the message.
    ChartViews_SetStatusHook([this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });

    CreateDockingWindows();
    MdiTitles_FollowDockTabs(this);
    OnApplicationLook(m_look);

    SpawnHub();
    m_pumpId = CreateVantroPump(GetHubID(), u"MFC", this, this);

    // The update handlers run when idle, as the ribbon expects.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    idle->start(250);
    UpdateCommandUI();
    installEventFilter(this);
    qApp->installEventFilter(this);   // Escape, wherever the focus is in this window
    return true;
}

void CMainFrame::CreateDockingWindows()
{
    m_wndOutput = new COutputWnd(this);
    addDockWidget(Qt::BottomDockWidgetArea, m_wndOutput);
    m_wndOutput->hide();
    WS_SetOutputWriter([output = QPointer<COutputWnd>(m_wndOutput)](WSOutputList list, const QStringList& lines) {
        if (output)
            output->Append(int(list), lines);
    });

    m_wndWorkspaceView = new CWSChartsView(*this, this);   // joins this hub itself
    m_wndWorkspaceView->setObjectName(QStringLiteral("WorkspaceView"));
    addDockWidget(Qt::LeftDockWidgetArea, m_wndWorkspaceView);

    m_wndProperties = new CQelpropertiesWnd(this);
    m_wndProperties->setObjectName(QStringLiteral("PropertiesWnd"));
    m_wndProperties->setWindowTitle(QStringLiteral("Properties"));
    addDockWidget(Qt::RightDockWidgetArea, m_wndProperties);

    for (QDockWidget* dock : {static_cast<QDockWidget*>(m_wndOutput), static_cast<QDockWidget*>(m_wndWorkspaceView),
                              static_cast<QDockWidget*>(m_wndProperties)})
        dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_wndWorkspaceView->setWindowIcon(style()->standardIcon(QStyle::SP_DirClosedIcon));
    m_wndProperties->setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    // Panes stacked at the sides keep their tabs along the window's height, where a
    // name has room to be read even when many stores are attached.
    setTabPosition(Qt::LeftDockWidgetArea, QTabWidget::West);
    setTabPosition(Qt::RightDockWidgetArea, QTabWidget::East);

    CVantrodeskApp* app = &m_app;
    m_panes = new WSPaneFrame(this, this, m_wndWorkspaceView, [app] { return app->m_pWorkspaceMgr; });
    // Panes post to the last activated chart and scan views (the view's widget).
    m_panes->ActiveViewOf = [this](int kind) -> QObject* {
        CVantroView* view = ActiveViewOf(VantroTemplate(kind));
        return view ? view->Widget() : nullptr;
    };
    m_panes->CurrentViewOf = [this]() -> QObject* {
        CVantroView* view = ActiveView();
        return view ? view->Widget() : nullptr;
    };
}

void CMainFrame::BuildCommands()
{
    CVantrodeskApp* app = &m_app;
    auto workspaceOpen = [app] { return app->m_pWorkspaceMgr != nullptr; };
    m_commands = {
        {ID_FILE_NEW_WORKSPACE, {[app] { app->OnFileNewWorkspace(); }, {}, {}}},
        {ID_FILE_OPEN_WORKSPACE, {[app] { app->OnFileOpenWorkspace(); }, {}, {}}},
        {ID_FILE_CLOSE_WORKSPACE, {[app] { app->OnFileCloseWorkspace(); }, workspaceOpen, {}}},
        {ID_FILE_SAVE_WORKSPACE, {[this] { OnSave(); }, [this] { return SaveOffered(); }, {}}},
        {ID_FILE_SAVE_WORKSPACE_AS, {[app] { app->OnFileSaveWorkspaceAs(); }, workspaceOpen, {}}},
        {ID_FILE_SAVEALL, {[app] { app->OnFileSaveAll(); }, {}, {}}},
        {ID_APP_EXIT, {[app] { app->OnAppExit(); }, {}, {}}},
        {ID_APP_ABOUT, {[app] { app->OnAppAbout(); }, {}, {}}},
        {ID_VIEW_CONSOLE, {[app] { app->OnConsoleWindow(); }, {}, [app] { return app->HasConsole(); }}},
        {ID_VIEW_STATUS_BAR, {[this] { statusBar()->setVisible(!statusBar()->isVisible()); }, {},
                              [this] { return statusBar()->isVisible(); }}},
        {ID_VIEW_WORKSPACE_BAR, {[this] { OnWorkspaceBar(); }, {}, [this] { return m_wndWorkspaceView->isVisible(); }}},
        {ID_VIEW_PROPERTIES_BAR, {[this] { TogglePane(m_wndProperties); }, {}, [this] { return m_wndProperties->isVisible(); }}},
        {ID_VIEW_OUTPUTWND, {[this] { TogglePane(m_wndOutput); }, {}, [this] { return m_wndOutput->isVisible(); }}},
        {ID_VIEW_EXTERNAL_URL_SPAWN, {[] { g_bExternalURLSpawn = !g_bExternalURLSpawn; }, {}, [] { return g_bExternalURLSpawn; }}},
        {ID_TRADING_SPAWN_URL, {[this] { OnTradingSpawnURL(); }, [this] { return !m_tradingURL.isEmpty(); }, {}}},
        {ID_WINDOW_MANAGER, {[this] { if (QMdiSubWindow* s = m_mdi->activeSubWindow()) s->showSystemMenu(); }, {}, {}}},
    };
    for (int n = 1; n <= 3; ++n)
        m_commands.insert(ID_NEWSFEED1_SPAWN_URL + n - 1,
                          {[this, n] { OnNewsFeed(n); }, [this, n] { return !m_newsURL[n - 1].isEmpty(); }, {}});
    for (const VantroCloseCommand& c : kVantroCloseCommands) {
        const int id = c.id;
        m_commands.insert(id, {[this, id] { CloseViews(id); }, {}, {}});
    }
    for (const Look& look : kLooks) {
        const int id = look.id;
        m_commands.insert(id, {[this, id] { OnApplicationLook(id); }, {}, [this, id] { return m_look == id; }});
    }
    for (int id = ID_FILE_MRU_FIRST; id <= ID_FILE_MRU_LAST; ++id)
        m_commands.insert(id, {[app, id] { app->OnMRUFileHandler(id); }, {}, {}});
    BuildEditCommands();
    BuildPrintCommands();
}

QWidget* CMainFrame::FocusText() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

QWidget* CMainFrame::FocusPane() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return nullptr;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (qobject_cast<QDockWidget*>(w) && dynamic_cast<VantroCmdTarget*>(w))
            return w;
    return nullptr;
}

bool CMainFrame::FocusTakesEdit(int id) const
{
    if (id != ID_EDIT_CUT && id != ID_EDIT_COPY && id != ID_EDIT_PASTE && id != ID_EDIT_SELECT_ALL)
        return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == this && !m_mdi->isAncestorOf(focus);
}

int CMainFrame::EditKeyCommand(const QKeyEvent* key)
{
    static constexpr struct {
        QKeySequence::StandardKey key;
        int id;
    } kKeys[] = {{QKeySequence::Cut, ID_EDIT_CUT}, {QKeySequence::Copy, ID_EDIT_COPY}, {QKeySequence::Paste, ID_EDIT_PASTE}};
    for (const auto& k : kKeys)
        if (key->matches(k.key))
            return k.id;
    return 0;
}

void CMainFrame::BuildEditCommands()
{
    // A text field with the focus runs its own slot of that name, enabled as the field
    // allows it; else a pane with the focus runs its own entry of the id (the one its
    // popup offers), enabled exactly when that entry is. Only the pane's own bindings
    // are asked: its route ends at this frame.
    struct Edit {
        int id;
        const char* slot;
        bool needsSelection;
        bool needsWritable;
    };
    static constexpr Edit kEdits[] = {
        {.id = ID_EDIT_CUT, .slot = "cut", .needsSelection = true, .needsWritable = true},
        {.id = ID_EDIT_COPY, .slot = "copy", .needsSelection = true, .needsWritable = false},
        {.id = ID_EDIT_PASTE, .slot = "paste", .needsSelection = false, .needsWritable = true},
        {.id = ID_EDIT_SELECT_ALL, .slot = "selectAll", .needsSelection = false, .needsWritable = false},
    };
    const auto paneEnabled = [](QWidget* pane, UINT id) {
        const VantroCommandMap& map = dynamic_cast<VantroCmdTarget*>(pane)->CommandMap();
        if (!map.HasHandler(id))
            return false;
        VantroCmdUI ui(id);
        map.Update(ui);
        return ui.IsEnabled();
    };
    for (const Edit& e : kEdits) {
        m_commands.insert(e.id, {[this, e] {
                                     if (QWidget* field = FocusText())
                                         QMetaObject::invokeMethod(field, e.slot);
                                     else if (QWidget* pane = FocusPane())
                                         Vantro_SendCommand(pane, UINT(e.id));
                                 },
                                 [this, e, paneEnabled] {
                                     QWidget* field = FocusText();
                                     if (!field) {
                                         QWidget* pane = FocusPane();
                                         return pane && paneEnabled(pane, UINT(e.id));
                                     }
                                     if (e.needsWritable && field->property("readOnly").toBool())
                                         return false;
                                     if (auto* line = qobject_cast<QLineEdit*>(field))
                                         return !e.needsSelection || line->hasSelectedText();
                                     if (auto* text = qobject_cast<QTextEdit*>(field))
                                         return !e.needsSelection || text->textCursor().hasSelection();
                                     auto* plain = qobject_cast<QPlainTextEdit*>(field);
                                     return !e.needsSelection || plain->textCursor().hasSelection();
                                 },
                                 {}});
    }
}

void CMainFrame::BuildPrintCommands()
{
    m_print = std::make_unique<FramePrint>();
    auto active = [this]() -> QWidget* {
        CVantroView* view = ActiveView();
        return view ? view->Widget() : nullptr;
    };
    auto hasView = [active] { return active() != nullptr; };
    m_commands.insert(ID_FILE_PRINT, {[this, active] { m_print->Print(active(), true); }, hasView, {}});
    m_commands.insert(ID_FILE_PRINT_DIRECT, {[this, active] { m_print->Print(active(), false); }, hasView, {}});
    m_commands.insert(ID_FILE_PRINT_PREVIEW, {[this, active] { m_print->Preview(active()); }, hasView, {}});
    m_commands.insert(ID_FILE_PRINT_SETUP, {[this] { m_print->Setup(this); }, {}, {}});
}

void CMainFrame::BuildRibbon()
{
    QMenu* file = m_menus->addMenu(QStringLiteral("&File"));
    QMenu* style = m_menus->addMenu(QStringLiteral("&Style"));
    QMenu* help = m_menus->addMenu(QStringLiteral("&Help"));
    // Many buttons in little room: these panels show icons, their texts as tooltips.
    for (const char* panel : {"Drawing Tools", "Curves", "Web References"})
        m_ribbon->SetIconsOnly(QString::fromLatin1(panel));
    QMap<QString, QWidget*> pages;
    auto page = [&](const QString& category) {
        QWidget*& p = pages[category];
        if (!p)
            p = m_ribbon->AddCategory(category);
        return p;
    };
    auto makeAction = [this](const VantroRibbonItem& item) {
        auto* action = new QAction(QString::fromUtf8(item.text), this);
        action->setCheckable(item.checkable);
        const int id = item.id;
        action->setData(id);
        // The frame's commands have no prompts of their own: hovering one shows the
        // idle message rather than a placeholder.
        action->setStatusTip(IdleMessage());
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions.insert(id, action);
        return action;
    };
    for (const VantroRibbonItem& item : kVantroRibbon) {
        QAction* action = makeAction(item);
        const int id = item.id;
        if (!item.category)
            continue;
        const QString category = QString::fromUtf8(item.category);
        if (category == QLatin1String(kRibbonFile)) {
            file->addAction(action);
            if (id == ID_FILE_CLOSE_WORKSPACE) {
                file->addSeparator();
                // The recent-file entries, refreshed each time the menu opens.
                QMenu* recent = file->addMenu(QStringLiteral("Recent Workspaces"));
                connect(file, &QMenu::aboutToShow, this, [this, recent] {
                    recent->clear();
                    const QStringList files = m_app.RecentFiles();
                    for (int i = 0; i < files.size(); ++i) {
                        const int mru = ID_FILE_MRU_FIRST + i;
                        recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MdiTitles_Literal(files[i])), this, [this, mru] { OnCommand(mru); });
                    }
                    recent->setEnabled(!files.isEmpty());
                });
                file->addSeparator();
            }
        } else if (category == QLatin1String(kRibbonStyle)) {
            style->addAction(action);
        } else if (category == QLatin1String(kRibbonHelp)) {
            help->addAction(action);
        } else {
            m_ribbon->AddButton(page(category), QString::fromUtf8(item.panel), action);
        }
    }
    // Each pane kind's panel on the attachments tab: New, Attach and, where the
    // kind has one, the ribbon's Release.
    for (const WSPaneKind* kind : WS_PaneKinds()) {
        const struct {
            int id;
            const char* text;
        } buttons[] = {{kind->newCommand, "New..."}, {kind->attachCommand, "Attach..."}, {kind->ribbonReleaseCommand, "Release"}};
        for (const auto& b : buttons) {
            if (b.id == 0)
                continue;
            QAction* action = makeAction({.id = b.id, .text = b.text, .category = kRibbonAttachments,
                                          .panel = nullptr, .checkable = false});
            m_ribbon->AddButton(page(QString::fromUtf8(kRibbonAttachments)), kind->ribbonPanel, action);
        }
    }
    // Platform limits: the buttons say why they are never offered.
    const struct {
        int id;
        const char* reason;
    } unavailable[] = {
        {ID_OLE_INSERT_NEW, "Embedded objects are not available on this platform"},
        {ID_WINDOW_NEW, "A chart is shown in one window at a time"},
    };
    for (const auto& u : unavailable) {
        QAction* action = m_actions.value(u.id);
        action->setEnabled(false);
        action->setToolTip(QString::fromUtf8(u.reason));
        action->setStatusTip(action->toolTip());
    }

    for (const VantroRibbonContext& context : kVantroRibbonContexts) {
        QWidget* p = m_ribbon->AddCategory(QString::fromUtf8(context.text));
        m_ribbon->setTabVisible(m_ribbon->indexOf(p), false);
        m_categories.insert(context.id, p);
    }
    // A caption and an edit; typing a value hands it to the active view.
    auto addEdit = [this](QWidget* p, const VantroRibbonItem& item) {
        const int id = item.id;
        auto* edit = new QLineEdit(p);
        edit->setObjectName(QString::fromUtf8(item.text));
        // Only a text other than the one the frame shows goes to the view: the field shown
        // again with the value in force (after a refusal) loses its focus without a word.
        connect(edit, &QLineEdit::editingFinished, this, [this, id, edit] {
            if (edit->text() != m_editShown.value(id))
                OnCommandEdit(id, edit->text());
        });
        auto* action = new QAction(QString::fromUtf8(item.text), this);
        action->setData(id);
        m_ribbon->AddEdit(p, QString::fromUtf8(item.panel), QString::fromUtf8(item.text), edit, action);
        m_actions.insert(id, action);
        m_edits.insert(id, edit);
    };
    QWidget* prices = m_categories.value(ID_CONTEXT_CHART_OHLCv);
    for (const VantroRibbonItem& item : kVantroRibbonOHLCv) {
        const int id = item.id;
        if (item.control == VantroRibbonControl::Edit) {
            addEdit(prices, item);
            continue;
        }
        QAction* action = makeAction(item);
        if (item.control == VantroRibbonControl::Menu) {
            // The entries are the active view's, read each time the menu opens.
            auto* menu = new QMenu(this);
            action->setMenu(menu);
            connect(menu, &QMenu::aboutToShow, this, [this, menu, id] {
                menu->clear();
                CVantroView* view = ActiveViewOf(VantroTemplate::PriceChart);
                if (!view)
                    return;
                for (const QPair<int, QString>& entry : view->CommandMenu(id)) {
                    const int command = entry.first;
                    QAction* a = menu->addAction(entry.second, this, [this, command] { OnCommand(command); });
                    a->setData(command);
                    a->setCheckable(true);
                    bool enabled = false, checked = false;
                    CommandState(command, enabled, checked);
                    a->setEnabled(enabled);
                    a->setChecked(checked);
                }
            });
        }
        m_ribbon->AddButton(prices, QString::fromUtf8(item.panel), action);
    }
    // The point-and-figure category. Its style and period buttons share ids with
    // the price category's: they are the view's own actions, updated beside the
    // frame's (m_pfigureActions); only the active document window answers them.
    QWidget* pfigure = m_categories.value(ID_CONTEXT_CHART_PFigure);
    for (const VantroRibbonItem& item : kVantroRibbonPFigure) {
        if (item.control == VantroRibbonControl::Edit) {
            addEdit(pfigure, item);
            m_pfigureEdits.insert(item.id);
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(item.text), this);
        action->setCheckable(item.checkable);
        action->setData(item.id);
        connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
        m_ribbon->AddButton(pfigure, QString::fromUtf8(item.panel), action);
        m_pfigureActions.push_back(action);
    }
    // Script runs and the scan category: each button asks its own kind's active view.
    QMap<QString, QMenu*> viewMenus;   // by category, panel and menu name
    for (const VantroRibbonViewItem& row : kVantroRibbonViewItems) {
        const VantroRibbonItem& item = row.item;
        QWidget* category = nullptr;
        for (const VantroRibbonContext& context : kVantroRibbonContexts)
            if (QString::fromUtf8(context.text) == QString::fromUtf8(item.category))
                category = m_categories.value(context.id);
        if (!category)
            continue;
        if (item.control == VantroRibbonControl::Edit) {
            addEdit(category, item);
            m_scanEdits.insert(item.id);
            continue;
        }
        auto* action = new QAction(QString::fromUtf8(item.text), this);
        action->setCheckable(item.checkable);
        action->setData(item.id);
        connect(action, &QAction::triggered, this, [this, kind = row.kind, id = item.id] {
            CVantroView* view = ActiveViewOf(kind);
            const bool handled = view && view->OnCommand(id);
            emit CommandDispatched(id, handled);
            UpdateCommandUI();
        });
        if (row.menu) {
            const QString key = QStringLiteral("%1/%2/%3").arg(QString::fromUtf8(item.category), QString::fromUtf8(item.panel), QString::fromUtf8(row.menu));
            QMenu* menu = viewMenus.value(key);
            if (!menu) {
                menu = new QMenu(this);
                auto* button = new QAction(QString::fromUtf8(row.menu), this);
                button->setMenu(menu);
                m_ribbon->AddButton(category, QString::fromUtf8(item.panel), button);
                viewMenus.insert(key, menu);
            }
            menu->addAction(action);
        } else {
            m_ribbon->AddButton(category, QString::fromUtf8(item.panel), action);
        }
        m_viewActions.push_back({action, row.kind});
    }
    // The portfolio lists' filters.
    QWidget* portfolio = m_categories.value(ID_CONTEXT_VIEW_Portfolio);
    for (const VantroRibbonItem& item : kVantroRibbonPortfolio) {
        QAction* action = makeAction(item);
        for (const VantroRibbonTip& tip : kVantroRibbonPortfolioTips)
            if (tip.id == item.id)
                action->setToolTip(QString::fromUtf8(tip.tip));
        m_ribbon->AddButton(portfolio, QString::fromUtf8(item.panel), action);
    }
}

bool CMainFrame::OnCommandEdit(int id, const QString& text)
{
    const bool taken = RouteToViews([&](CVantroView* view) { return view->OnCommandEdit(id, text); });
    // The field shows the value in force once the view has had its say, while it still
    // holds the focus too: a value the view refused is never left standing as if it were.
    if (QLineEdit* edit = m_edits.value(id))
        if (CVantroView* view = ActiveViewOf(EditOwner(id)))
            ShowEdit(id, edit, view->CommandText(id));
    UpdateCommandUI();
    return taken;
}

void CMainFrame::ShowEdit(int id, QLineEdit* edit, const QString& text)
{
    m_editShown.insert(id, text);
    edit->setText(text);
}

VantroTemplate CMainFrame::EditOwner(int id) const
{
    return m_pfigureEdits.contains(id) ? VantroTemplate::PFigureChart
           : m_scanEdits.contains(id)  ? VantroTemplate::Scan
                                       : VantroTemplate::PriceChart;
}

// ---- documents

QMdiSubWindow* CMainFrame::AddView(QWidget* view)
{
    QMdiSubWindow* sub = m_mdi->addSubWindow(view);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Whoever closes it (a store's removal, the program's close), a window running a
    // dialog or popup of its own leaves that first and closes after.
    Vantro_HoldCloseWhileModal(sub);
    MdiTitles_Follow(m_mdi, sub, view);
    sub->showMaximized();
    m_mdi->setActiveSubWindow(sub);
    return sub;
}

QList<CVantroView*> CMainFrame::Views() const
{
    QList<CVantroView*> views;
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (CVantroView* view = Vantro_ViewOf(sub))
            views << view;
    return views;
}

CVantroView* CMainFrame::ActiveView() const
{
    return Vantro_ViewOf(m_mdi->activeSubWindow());
}

CVantroView* CMainFrame::ActiveViewOf(VantroTemplate kind) const
{
    QWidget* widget = m_activeViews.value(kind);
    return widget ? dynamic_cast<CVantroView*>(widget) : nullptr;
}

void CMainFrame::ActivateView(CVantroView* view)
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        if (Vantro_ViewOf(sub) == view) {
            m_mdi->setActiveSubWindow(sub);
            return;
        }
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* sub)
{
    // The dock shows the active window's objects: another window's page goes, and a
    // window made active over an empty dock shows its own. No window (the frame itself
    // inactive, a floating dock or a dialog in front) changes nothing.
    if (sub && sub != m_pageWindow) {
        // A window that is going drops its pages itself.
        if (m_pageWindow && m_mdi->subWindowList().contains(m_pageWindow))
            if (CVantroView* was = Vantro_ViewOf(m_pageWindow))
                was->DropPages();
        m_pageWindow = sub;
        if (CVantroView* now = Vantro_ViewOf(sub); now && m_wndProperties->GetPropListGUID().isNull())
            now->ShowOwnPage();
    }
    if (CVantroView* view = Vantro_ViewOf(sub)) {
        m_activeViews.insert(view->Kind(), view->Widget());
        // The frame, not the window, follows which window is active: the
        // window's kind's category is shown and made current at every switch,
        // whatever the window itself reported before.
        if (const int context = VantroRibbon_ContextOf(view->Kind()))
            ShowRibbonContext(context, true);
    }
    // The windows now behind the current one are covered, not hidden: their charts
    // give back their paint memory once the switch has settled.
    QTimer::singleShot(0, m_mdi, [mdi = m_mdi] { ChartCtrl_ReleaseOffScreen(mdi); });
    UpdateCommandUI();
}

bool CMainFrame::CloseAllDocuments(bool)
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList())
        sub->close();
    m_activeViews.clear();
    // A window that stayed (its document asked and was kept) still takes commands.
    const QList<QMdiSubWindow*> kept = m_mdi->subWindowList();
    for (QMdiSubWindow* sub : kept)
        if (CVantroView* view = Vantro_ViewOf(sub))
            m_activeViews.insert(view->Kind(), view->Widget());
    return kept.isEmpty();
}

void CMainFrame::CloseViews(int commandId)
{
    const VantroCloseCommand* command = nullptr;
    for (const VantroCloseCommand& c : kVantroCloseCommands)
        if (c.id == commandId)
            command = &c;
    if (!command)
        return;
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        CVantroView* view = Vantro_ViewOf(sub);
        const bool butActive = command->which == VantroCloseWhich::AllButActive || command->which == VantroCloseWhich::KindButActive;
        const bool ofKind = command->which == VantroCloseWhich::All || command->which == VantroCloseWhich::AllButActive
                            || (view && view->Kind() == command->kind);
        if (ofKind && !(butActive && sub == active))
            sub->close();
    }
}

QMenu* CMainFrame::TabContextMenu()
{
    for (const VantroTabMenu& entry : kVantroTabMenus) {
        if (!ActiveViewOf(entry.kind) || ActiveView() != ActiveViewOf(entry.kind))
            continue;
        auto* menu = new QMenu(QString::fromLatin1(entry.title), this);
        for (int id : entry.commands) {
            if (!id)
                continue;
            if (QAction* action = m_actions.value(id)) {
                menu->addAction(action);
            } else {
                for (const VantroCloseCommand& c : kVantroCloseCommands)
                    if (c.id == id)
                        menu->addAction(QString::fromLatin1(c.text), this, [this, id] { OnCommand(id); });
            }
        }
        return menu;
    }
    return nullptr;
}

// ---- commands

bool CMainFrame::RouteToViews(const std::function<bool(CVantroView*)>& offer) const
{
    for (VantroTemplate kind : kRouteOrder)
        if (CVantroView* view = ActiveViewOf(kind))
            if (offer(view))
                return true;
    return false;
}

bool CMainFrame::OnCommand(int id)
{
    bool handled = false;
    if (!FocusTakesEdit(id) && RouteToViews([id](CVantroView* view) { return view->OnCommand(id); })) {
        handled = true;
        UpdateCommandUI();
    } else if (auto it = m_commands.constFind(id); it == m_commands.constEnd()) {
        if (m_panes && m_panes->HandlesCommand(id)) {
            handled = m_panes->OnCommand(id);
            UpdateCommandUI();
        }
    } else if (it->on && (!it->enabled || it->enabled())) {
        it->on();
        handled = true;
        if (!m_shutDown)
            UpdateCommandUI();
    }
    emit CommandDispatched(id, handled);
    return handled;
}

void CMainFrame::PostCommand(int id)
{
    QMetaObject::invokeMethod(this, [this, id] { OnCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::UpdateCommandUI()
{
    for (auto it = m_actions.constBegin(); it != m_actions.constEnd(); ++it) {
        const int id = it.key();
        QAction* action = it.value();
        if (id == ID_OLE_INSERT_NEW || id == ID_WINDOW_NEW)
            continue;
        bool enabled = false, checked = false;
        CommandState(id, enabled, checked);
        action->setEnabled(enabled);
        if (action->isCheckable())
            action->setChecked(checked);
        // Buttons named by the active view (a price chart's reference links); edits
        // show the view's value unless the user is typing in them.
        if (CVantroView* view = ActiveViewOf(EditOwner(id))) {
            const QString text = view->CommandText(id);
            if (QLineEdit* edit = m_edits.value(id)) {
                if (!edit->hasFocus())
                    ShowEdit(id, edit, text);
            } else if (!text.isEmpty()) {
                action->setText(text);
            }
            if (QString tip; view->CommandTip(id, tip))
                action->setToolTip(tip);
        }
    }
    // The point-and-figure buttons share their ids with the price category's: while a
    // window of another kind is active they would reach its commands, so they wait for a
    // point-and-figure window.
    const CVantroView* active = ActiveView();
    const bool pfigureActive = active && active->Kind() == VantroTemplate::PFigureChart;
    for (QAction* action : m_pfigureActions) {
        bool enabled = false, checked = false;
        if (pfigureActive)
            CommandState(action->data().toInt(), enabled, checked);
        action->setEnabled(enabled);
        if (action->isCheckable())
            action->setChecked(checked);
    }
    for (const auto& [action, kind] : m_viewActions) {
        bool enabled = false, checked = false;
        CVantroView* view = ActiveViewOf(kind);
        const int id = action->data().toInt();
        if (view)
            view->OnUpdateCommand(id, enabled, checked);
        action->setEnabled(view && enabled);
        if (action->isCheckable())
            action->setChecked(view && checked);
        if (const QString text = view ? view->CommandText(id) : QString(); !text.isEmpty())
            action->setText(text);
    }
    // Save names what it saves: the active window's own file, or the workspace.
    if (QAction* save = m_actions.value(ID_FILE_SAVE_WORKSPACE)) {
        CVantroView* view = ActiveView();
        const QString own = OwnSaveOffered(view) ? view->CommandText(ScriptCmd::FileSave) : QString();
        save->setText((own.isEmpty() ? QStringLiteral("&Save") : own) + QStringLiteral("\t")
                      + QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
    }
    // News buttons show the address's short site name when it is short enough.
    for (int n = 1; n <= 3; ++n) {
        const QString domain = Vantro_IsWebAddress(m_newsURL[n - 1]) ? CLParser_ExtractDomain(m_newsURL[n - 1]) : QString();
        const QString text = domain.isEmpty() || domain.size() > 6 ? QStringLiteral("News#%1").arg(n) : domain;
        m_actions.value(ID_NEWSFEED1_SPAWN_URL + n - 1)->setText(text);
    }
    // A web button whose address the web check refuses is drawn off and says why;
    // the command itself still reaches the opener, which reports the address.
    const auto webButton = [this](int id, const QString& address) {
        QAction* action = m_actions.value(id);
        if (!address.isEmpty() && !Vantro_IsWebAddress(address))
            action->setEnabled(false);
        action->setToolTip(Vantro_WebAddressTip(address));
    };
    webButton(ID_TRADING_SPAWN_URL, m_tradingURL);
    for (int n = 1; n <= 3; ++n)
        webButton(ID_NEWSFEED1_SPAWN_URL + n - 1, m_newsURL[n - 1]);
}

bool CMainFrame::CommandState(int id, bool& enabled, bool& checked) const
{
    enabled = checked = false;
    if (!FocusTakesEdit(id) && RouteToViews([&](CVantroView* view) { return view->OnUpdateCommand(id, enabled, checked); }))
        return true;
    // A view that declined may have written its defaults: nobody's state is off.
    enabled = checked = false;
    auto c = m_commands.constFind(id);
    if (c == m_commands.constEnd() && m_panes && m_panes->HandlesCommand(id)) {
        enabled = m_panes->IsCommandEnabled(id);
        return true;
    }
    if (c == m_commands.constEnd())
        return false;   // nobody handles it: disabled, as the ribbon shows it
    enabled = !c->enabled || c->enabled();
    checked = c->checked && c->checked();
    return true;
}

bool CMainFrame::FrameCmdRoute::OnCmdMsg(UINT id, VantroCmdUI* ui)
{
    if (!ui)
        return m_frame.OnCommand(int(id));
    bool enabled = false, checked = false;
    if (!m_frame.CommandState(int(id), enabled, checked))
        return false;
    ui->Enable(enabled);
    ui->SetCheck(checked ? 1 : 0);
    return true;
}

bool CMainFrame::FrameCmdRoute::HasCommand(UINT id) const
{
    bool enabled = false, checked = false;
    return m_frame.CommandState(int(id), enabled, checked);
}

// ---- the Explorer's host

VantroMgr* CMainFrame::WorkspaceMgr() const
{
    return m_app.m_pWorkspaceMgr;
}

bool CMainFrame::SaveOffered() const
{
    CVantroView* view = ActiveView();
    return OwnSaveOffered(view) || m_app.IsWorkspaceModified() || (view && view->HoldsWorkspaceChanges());
}

void CMainFrame::OnSave()
{
    CVantroView* view = ActiveView();
    if (OwnSaveOffered(view))
        view->OnCommand(ScriptCmd::FileSave);
    else
        m_app.OnFileSaveWorkspace();
}

void CMainFrame::OnWorkspaceSaved()
{
    for (CVantroView* view : Views())
        view->WorkspaceSaved();
    UpdateTitle();
}

bool CMainFrame::SaveWorkspace(bool compact)
{
    VantroMgr* ws = m_app.m_pWorkspaceMgr;
    if (!ws)
        return false;
    CWaitCursor wait;
    if (!ws->Save(nullptr, compact)) {
        if (Qelpevent* last = GetQelpevent())
            last->Cancel();
        return false;
    }
    OnWorkspaceSaved();
    return true;
}

QelpeerTarget* CMainFrame::HubTarget() const
{
    return const_cast<CMainFrame*>(this);
}

VantroCmdTarget* CMainFrame::FrameCmdTarget() const
{
    return const_cast<FrameCmdRoute*>(&m_cmdRoute);
}

void CMainFrame::TogglePane(QDockWidget* pane)
{
    if (pane->isVisible()) {
        pane->hide();
    } else {
        pane->show();
        pane->setFocus();
    }
}

void CMainFrame::OnWorkspaceBar()
{
    TogglePane(m_wndWorkspaceView);
    // Attachment panes follow the explorer's new state.
    const bool show = m_wndWorkspaceView->isVisible();
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        if (dock->property("attachmentPane").toBool())
            dock->setVisible(show);
}

void CMainFrame::OnTradingSpawnURL()
{
    if (LoadStockTradingURL())
        CWndApp_PostHtmlURL(m_tradingURL, 0);
}

void CMainFrame::OnNewsFeed(int n)
{
    if (!m_newsURL[n - 1].isEmpty())
        CWndApp_PostHtmlURL(m_newsURL[n - 1], 0);
}

// ---- ribbon contexts

bool CMainFrame::IsCategoryVisible(int categoryId) const
{
    QWidget* bar = m_categories.value(categoryId);
    return bar && m_ribbon->isTabVisible(m_ribbon->indexOf(bar));
}

void CMainFrame::BuildRibbonPages()
{
    m_ribbon->BuildPages();
}

QString CMainFrame::CurrentCategory() const
{
    return m_ribbon->tabText(m_ribbon->currentIndex());
}

LRESULT CMainFrame::OnRibbonContext(WPARAM category, LPARAM count)
{
    // Script views (33254) have no category of their own: nothing changes.
    if (!m_categories.contains(int(category)))
        return 1;
    // A report posted before another window became active does not take the
    // tab from the active window's own category.
    const CVantroView* active = ActiveView();
    const int activeContext = active ? VantroRibbon_ContextOf(active->Kind()) : 0;
    ShowRibbonContext(int(category), count > 0, !activeContext || activeContext == int(category));
    return 1;
}

void CMainFrame::ShowRibbonContext(int category, bool show, bool makeCurrent)
{
    QWidget* bar = m_categories.value(category);
    if (!bar)
        return;
    const int index = m_ribbon->indexOf(bar);
    m_ribbon->setTabVisible(index, show);
    if (show && makeCurrent)
        m_ribbon->setCurrentIndex(index);
}

// ---- looks

void CMainFrame::OnApplicationLook(int id)
{
    CWaitCursor wait;
    m_look = id;
    ApplyLook(id);
    QSettings settings;
    if (settings.value(kLookKey).toInt() != id || !settings.contains(kLookKey))
        settings.setValue(kLookKey, id);
    if (m_wndOutput)
        m_wndOutput->UpdateFonts();
    update();
}

// ---- workspace

void CMainFrame::UpdateTitle()
{
    VantroMgr* ws = m_app.m_pWorkspaceMgr;
    setWindowTitle(ws ? QStringLiteral("%1 - %2").arg(ws->GetFilename(), kTitle) : kTitle);
}

LRESULT CMainFrame::OnRefreshWorkspace()
{
    LRESULT result = 1;
    CWaitCursor wait;
    bool panesOk = true;
    const bool ok = Qelpevent_Guard(QStringLiteral("CMainFrame::OnRefreshWorkspace"), [&] {
        m_wndWorkspaceView->RefreshView();
        UpdateTitle();
        // Reports its own failure; the copies are emptied as for any failure.
        panesOk = m_panes->RefreshWorkspace();
        m_wndWorkspaceView->show();
        // The workspace opens on its Explorer, the current tab of its stack (the
        // bar scrolls to it), whichever pane was made last.
        m_wndWorkspaceView->raise();
        m_wndProperties->show();
        LoadStockTradingURL();
        LoadNewsFeedURLs();
    });
    if (!ok || !panesOk) {
        m_tradingURL.clear();
        for (QString& url : m_newsURL)
            url.clear();
        result = 0;
    }
    UpdateCommandUI();
    // Lets a run on a virtual display see which panes a workspace brought back.
    if (qEnvironmentVariableIntValue("VANTRODESK_TRACE_PANES") == 1) {
        for (const CWSExplorerView* pane : m_panes->AllPanes())
            std::printf("pane %s: %s [%s]\n", qPrintable(pane->objectName()), qPrintable(pane->windowTitle()),
                        qPrintable(pane->StorePath()));
        std::fflush(stdout);
    }
    return result;
}

LRESULT CMainFrame::OnCloseWorkspace()
{
    // The placement is kept before the panes leave it: the next start lays them out
    // as they are now, the user's tab order included. (Once gone, each leaves a
    // hidden place behind, which a later save keeps as well.) A window never shown
    // has not taken the stored placement and does not replace it.
    if (m_placementRestored)
        QSettings().setValue(kDockStateKey, saveState(kDockStateVersion));
    m_panes->CloseWorkspace();
    // The tree lets go of the workspace before the application deletes it.
    m_wndWorkspaceView->RecycleView();
    m_wndWorkspaceView->setWindowTitle(QStringLiteral("Workspace Explorer"));
    setWindowTitle(kTitle);
    return 1;
}

bool CMainFrame::LoadStockTradingURL()
{
    m_tradingURL.clear();
    VantroMgr* ws = m_app.m_pWorkspaceMgr;
    if (!ws)
        return false;
    m_tradingURL = WS_ConfigText(ws, WSKey::StockTradingURL);
    return !m_tradingURL.isEmpty();
}

void CMainFrame::WorkspaceConfigChanged()
{
    // The ribbon's Trade and News buttons open the addresses just confirmed.
    LoadStockTradingURL();
    LoadNewsFeedURLs();
    UpdateCommandUI();
}

void CMainFrame::LoadNewsFeedURLs()
{
    VantroMgr* ws = m_app.m_pWorkspaceMgr;
    const QString keys[3] = {WSKey::NewsFeedURL1, WSKey::NewsFeedURL2, WSKey::NewsFeedURL3};
    for (int i = 0; i < 3; ++i)
        m_newsURL[i] = ws ? WS_ConfigText(ws, keys[i]) : QString();
}

// ---- events

bool CMainFrame::event(QEvent* e)
{
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        switch (m->message()) {
        case QELP_MSG_UITHREAD:
            Qelpevent_Guard(QStringLiteral("CMainFrame::OnQelpeerTarget"), [&] { CWnd_OnQelpeerTarget(m->wParam(), m->lParam()); });
            m->result = 1;
            return true;
        case WM_APP_REFRESHWORKSPACE: m->result = OnRefreshWorkspace(); return true;
        case WM_APP_CLOSEWORKSPACE: m->result = OnCloseWorkspace(); return true;
        case WM_APP_RIBBONCONTEXT: m->result = OnRibbonContext(m->wParam(), m->lParam()); return true;
        default: break;
        }
    }
    if (e->type() == QEvent::ApplicationFontChange) {
        if (m_wndOutput)
            m_wndOutput->UpdateFonts();
    }
    return QMainWindow::event(e);
}

bool CMainFrame::OfferEscape()
{
    for (VantroTemplate kind : {VantroTemplate::PriceChart, VantroTemplate::PFigureChart})
        if (CVantroView* view = ActiveViewOf(kind); view && view->OnEscape())
            return true;
    return false;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Menus and dialogs keep their own Escape.
        if (widget && widget->window() == this && !QApplication::activePopupWidget() && OfferEscape())
            return true;
    }
    // The clipboard keys in a pane reach its own Cut, Copy and Paste, as the ribbon's
    // buttons do; a text field (a label being edited) keeps its own.
    if (e->type() == QEvent::KeyPress && watched == QApplication::focusWidget() && !FocusText() && FocusPane()
        && !QApplication::activePopupWidget()) {
        if (const int id = EditKeyCommand(static_cast<QKeyEvent*>(e))) {
            OnCommand(id);
            return true;
        }
    }
    // Exposed once the window manager has framed and mapped the window, with or without
    // a move: its decorations are known from then on.
    if (e->type() == QEvent::Expose && windowHandle() && watched == windowHandle())
        FitWhenFramed();
    if (watched == this && e->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        if (OnFirstPaint)
            QTimer::singleShot(0, this, OnFirstPaint);
    }
    return QMainWindow::eventFilter(watched, e);
}

void CMainFrame::RestorePlacement()
{
    // A saved geometry goes to the screen that holds it (another one may be gone).
    QSettings settings;
    const QRect saved = settings.value(kFrameGeometryKey).toRect();
    const QScreen* s = saved.isValid() ? QGuiApplication::screenAt(saved.center()) : nullptr;
    if (!s)
        s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(QPoint(), kStartSize);
    // Bounded by the work area already: the decorations are known only once a window
    // manager has framed the window, when it is fitted again (FitToScreen).
    if (saved.isValid())
        setGeometry(FitInside(saved, {}, area));
    else
        resize(kStartSize.boundedTo(area.size()));
    m_normalGeometry[1] = geometry();
    if (settings.value(kFrameMaximizedKey).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::SavePlacement() const
{
    QSettings settings;
    settings.setValue(kFrameGeometryKey, NormalGeometry());
    settings.setValue(kFrameMaximizedKey, isMaximized());
}

void CMainFrame::KeepNormalGeometry()
{
    if ((windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        || Restoring() || geometry() == m_normalGeometry[1])
        return;
    m_normalGeometry[0] = m_normalGeometry[1];
    m_normalGeometry[1] = geometry();
}

QRect CMainFrame::NormalGeometry() const
{
    if (m_restoring)
        return m_restoring->to;
    if (!isMaximized() && !isFullScreen())
        return geometry();
    // A window manager may resize the window before it tells the new state: the last
    // geometry kept is then the maximized one, and the one before it the normal one.
    if (m_normalGeometry[1] == geometry() && m_normalGeometry[0].isValid())
        return m_normalGeometry[0];
    return m_normalGeometry[1];
}

bool CMainFrame::Restoring()
{
    if (!m_restoring)
        return false;
    const QRect now = geometry();
    if (now == m_restoring->to
        || (now.topLeft() != m_restoring->from.topLeft() && now.size() != m_restoring->from.size()))
        m_restoring.reset();
    return m_restoring.has_value();
}

QMargins CMainFrame::Decorations() const
{
    // Asked of the window system: the widget's own frame geometry follows only a move.
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void CMainFrame::FitToScreen()
{
    const QScreen* s = screen();
    if (!s || isMaximized() || isFullScreen() || isMinimized() || Restoring())
        return;
    const QMargins decorations = Decorations();
    if (m_fittedDecorations == decorations)
        return;
    m_fittedDecorations = decorations;
    const QRect inner = geometry();
    const QRect fitted = FitInside(inner, decorations, s->availableGeometry());
    if (fitted != inner)
        setGeometry(fitted);
}

void CMainFrame::FitWhenFramed()
{
    // The window manager frames the window after it is shown, and frames it anew as it
    // leaves the maximized state; each time the decorations it tells differ from those
    // the frame was last fitted with. A move or resize of the user's keeps them and stays.
    if (m_placementRestored && isVisible() && (!m_fittedDecorations || *m_fittedDecorations != Decorations()))
        QMetaObject::invokeMethod(this, &CMainFrame::FitToScreen, Qt::QueuedConnection);
}

void CMainFrame::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    GeometryChanged();
}

void CMainFrame::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    GeometryChanged();
}

void CMainFrame::GeometryChanged()
{
    // Kept once the window system's events at hand are delivered: one new geometry comes
    // as a move and a resize, and its state may come right after it; the geometry is
    // judged by the state it has then, not by the order they came in.
    QMetaObject::invokeMethod(this, &CMainFrame::KeepNormalGeometry, Qt::QueuedConnection);
    FitWhenFramed();
}

void CMainFrame::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange)
        return;
    constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowFullScreen;
    const bool was = static_cast<QWindowStateChangeEvent*>(e)->oldState() & kNotNormal;
    if (windowState() & kNotNormal) {
        m_restoring.reset();
    } else if (was) {
        // A window manager that moves the window before it tells the state has already
        // put it back at a normal geometry kept; else it shows the maximized geometry
        // still, and comes back to the latest normal one.
        const QRect from = geometry();
        if (m_normalGeometry[1].isValid() && from != m_normalGeometry[0] && from != m_normalGeometry[1])
            m_restoring = Return{m_normalGeometry[1], from};
    }
    FitWhenFramed();
}

void CMainFrame::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_placementRestored)
        return;
    m_placementRestored = true;
    // Without a window manager (or offscreen) no frame comes: fitted as shown.
    QMetaObject::invokeMethod(this, &CMainFrame::FitToScreen, Qt::QueuedConnection);
    // Restored on a shown window: a hidden one lays its docks out again from their
    // size hints as it shows, and the stored widths would be lost. Panes not made yet
    // keep their places, which they take when a workspace brings them back
    // (WSPaneFrame::CreatePane; the workspace's refresh is posted, so it comes later).
    // A state that cannot be read leaves the docks as made.
    restoreState(QSettings().value(kDockStateKey).toByteArray(), kDockStateVersion);
}

void CMainFrame::closeEvent(QCloseEvent* e)
{
    // With a workspace open, closing runs Exit (which asks about changes).
    if (m_app.m_pWorkspaceMgr) {
        e->ignore();
        PostCommand(ID_APP_EXIT);
        return;
    }
    // A window never shown has no placement of its own to keep.
    if (m_placementRestored)
        SavePlacement();
    QMainWindow::closeEvent(e);
}
