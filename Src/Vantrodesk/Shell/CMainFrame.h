#pragma once
// CMainFrame: the program's main window and the hub "MFC" of every
// user-interface target. Documents live as tabs of a document area; the output
// pane (bottom, hidden at first start), the Workspace Explorer (left) and the
// property window (right) are docks. Their placement, with a place for each
// attachment pane, is stored in the settings as a workspace closes and restored
// at start (a first start, or an entry that cannot be read, keeps them as made).
// The window's own geometry and maximized state are stored as it closes and
// restored at start; whether first shown at its start size or at a stored one, its
// frame, decorations included, is kept inside its screen's work area once a window
// manager has framed it.
// Above them, across the window, the menus (File, Style, Help) and the ribbon
// (categories as tabs, captioned panels of buttons) carry the commands of the
// ribbon table; update handlers enable and check them. Commands go first to
// the active view of each kind, then to the frame, then to the attachment
// panes; Cut, Copy and Paste (buttons and keys) go to what holds the focus when
// it is outside the document windows: a text field, else the pane, which runs
// its own entry and enables the button as that entry. Escape anywhere in the
// window goes to the active chart views first.
//
// Ownership: owns its panes and document windows; the application owns the frame.
// Threads: user-interface thread only; hub traffic arrives as 0x9FFF events.
// "No value": empty web-address copies disable their buttons.
#include "CVantroView.h"
#include "DovrauiCommands.h"
#include "QelpeerHub.h"
#include "VantroRibbonBar.h"
#include "VantrodeskCodes.h"
#include "WSExplorerHost.h"

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class COutputWnd;
class CQelpropertiesWnd;
class CVantrodeskApp;
class CWSChartsView;
class QAction;
class QDockWidget;
class QKeyEvent;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class FramePrint;
class QMenuBar;
class QTabWidget;
class WSPaneFrame;

class CMainFrame : public QMainWindow, public QelpeerHub, public WSExplorerHost
{
    Q_OBJECT
public:
    explicit CMainFrame(CVantrodeskApp& app);
    ~CMainFrame() override;

    // Builds panes, ribbon, status bar, hub thread and pump. False on failure.
    bool OnCreate();
    // Closes the pump and the hub (shut-down).
    void ShutDown();

    // ---- documents
    QMdiArea* MdiArea() const { return m_mdi; }
    QMdiSubWindow* AddView(QWidget* view);
    QList<CVantroView*> Views() const;
    CVantroView* ActiveView() const;
    // The last activated view of a kind that is still open (null: none).
    CVantroView* ActiveViewOf(VantroTemplate kind) const;
    // The kind of window whose value a ribbon edit shows (a price chart's unless listed).
    VantroTemplate EditOwner(int id) const;
    // Puts the view's value into a ribbon field and remembers it as the one shown.
    void ShowEdit(int id, QLineEdit* edit, const QString& text);
    void ActivateView(CVantroView* view);
    // False when a window refused to close (a changed script whose question was cancelled).
    bool CloseAllDocuments(bool appEnding);

    // ---- commands
    bool OnCommand(int id);
    void PostCommand(int id);
    void UpdateCommandUI();
    // The state the update handlers give a command; false when nobody handles it.
    bool CommandState(int id, bool& enabled, bool& checked) const;
    QAction* Action(int id) const { return m_actions.value(id); }
    // A ribbon number edit (bar size, bar gap); null for other ids.
    QLineEdit* CommandEdit(int id) const { return m_edits.value(id); }
    // Hands an edit's text to the active views; the edit then shows what they keep.
    bool OnCommandEdit(int id, const QString& text);
    // Shows the tab menu for the active view (null when none applies).
    QMenu* TabContextMenu();
    // The main window's menus (File, Style, Help), above the ribbon.
    QMenuBar* Menus() const { return m_menus; }

    // ---- ribbon context categories (WM_APP_RIBBONCONTEXT)
    bool IsCategoryVisible(int categoryId) const;
    QString CurrentCategory() const;
    LRESULT OnRibbonContext(WPARAM category, LPARAM count);
    // Shows or hides a context category; a shown one becomes the current tab.
    void ShowRibbonContext(int category, bool show, bool makeCurrent = true);

    // ---- looks
    void OnApplicationLook(int id);
    int ApplicationLook() const { return m_look; }

    // ---- workspace
    LRESULT OnRefreshWorkspace();
    LRESULT OnCloseWorkspace();
    bool LoadStockTradingURL();
    void LoadNewsFeedURLs();
    QString StockTradingURL() const { return m_tradingURL; }
    QString NewsFeedURL(int n) const { return n >= 1 && n <= 3 ? m_newsURL[n - 1] : QString(); }
    void UpdateTitle();
    // The workspace file was written: every window's changes kept there are saved.
    void OnWorkspaceSaved();
    // File > Save (and Ctrl+S wherever the focus is in the program): the active
    // window's own file while it holds unsaved changes (a script), else the workspace
    // (the charts' and scans' changes live there). Offered whenever either has
    // something to save.
    bool SaveOffered() const;
    void OnSave();

    // ---- panes
    COutputWnd* OutputWnd() const { return m_wndOutput; }
    CQelpropertiesWnd* PropertiesWnd() const { return m_wndProperties; }
    CWSChartsView* WorkspaceWnd() const { return m_wndWorkspaceView; }
    QTabWidget* Ribbon() const { return m_ribbon; }
    // Makes the ribbon pages not shown yet (a page is made at its first show),
    // for code that looks up their buttons.
    void BuildRibbonPages();
    // The attachment panes of every registered kind.
    WSPaneFrame* Panes() const { return m_panes; }

    // ---- what the Workspace Explorer asks of its host
    VantroMgr* WorkspaceMgr() const override;
    bool SaveWorkspace(bool compact) override;
    void WorkspaceConfigChanged() override;
    QelpeerTarget* HubTarget() const override;
    VantroCmdTarget* FrameCmdTarget() const override;

    // Set by a start-up trace: called once at the first paint.
    std::function<void()> OnFirstPaint;

signals:
    // Every command that went through OnCommand, and whether a handler took it.
    void CommandDispatched(int id, bool handled);

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The stored geometry (or the start size) bounded by the work area, and the stored
    // maximized state; before the first show.
    void RestorePlacement();
    void SavePlacement() const;
    // The geometry the window has when neither maximized nor full screen: kept from its
    // moves and resizes in that state, as the window system may not tell it.
    void KeepNormalGeometry();
    // After a move or resize: the geometry kept as its state then says, and the frame
    // fitted again where its decorations changed.
    void GeometryChanged();
    QRect NormalGeometry() const;
    // Whether the window manager is still bringing the window back from the maximized or
    // full-screen state (see m_restoring); ends once the window has come back.
    bool Restoring();
    // What the window manager's frame adds around the window (none before it is framed).
    QMargins Decorations() const;
    // Moves and, where it must, shrinks the frame so that it lies wholly inside the work
    // area of its screen (the status bar and the title in view); a maximized frame is left.
    // Once per set of decorations: the frame as a window manager framed it.
    void FitToScreen();
    // Fits again once the decorations differ from those the frame was fitted with.
    void FitWhenFramed();

    struct Command {
        std::function<void()> on;
        std::function<bool()> enabled;   // empty: always enabled
        std::function<bool()> checked;   // empty: not checked
    };
    void BuildCommands();
    void BuildRibbon();
    void CreateDockingWindows();
    void OnSubWindowActivated(QMdiSubWindow* sub);
    void TogglePane(QDockWidget* pane);
    void OnWorkspaceBar();
    void OnTradingSpawnURL();
    void OnNewsFeed(int n);
    void CloseViews(int commandId);
    // Escape anywhere in the window goes to the active price view, then to the
    // active point-and-figure view.
    bool OfferEscape();
    // The Clipboard panel (and the clipboard keys in a pane) acts on what has the
    // focus: a text field, else the pane (a dock that takes commands) holding it.
    QWidget* FocusText() const;
    QWidget* FocusPane() const;
    // Cut, Copy, Paste and Select All while the focus is outside the document windows
    // (a pane, a ribbon field): the focus decides, not the active views.
    bool FocusTakesEdit(int id) const;
    // The clipboard command of a key (Ctrl+C, Ctrl+Insert...); 0 for any other key.
    static int EditKeyCommand(const QKeyEvent* key);
    void BuildEditCommands();
    void BuildPrintCommands();
    bool RouteToViews(const std::function<bool(CVantroView*)>& offer) const;

    CVantrodeskApp& m_app;
    QMdiArea* m_mdi = nullptr;
    VantroRibbonBar* m_ribbon = nullptr;
    QMenuBar* m_menus = nullptr;
    QMap<int, QWidget*> m_categories;           // context categories by id
    std::unique_ptr<FramePrint> m_print;
    QMap<int, QAction*> m_actions;
    QMap<int, QLineEdit*> m_edits;
    QHash<int, QString> m_editShown;    // the value each field last showed from its view
    QList<QAction*> m_pfigureActions;   // the point-and-figure category's buttons
    QSet<int> m_pfigureEdits;           // its edits (in m_edits)
    // Buttons answered by the active view of one kind only (script runs, the scan category).
    QList<QPair<QAction*, VantroTemplate>> m_viewActions;
    QSet<int> m_scanEdits;              // the scan category's edits (in m_edits)
    QMap<int, Command> m_commands;
    COutputWnd* m_wndOutput = nullptr;
    CWSChartsView* m_wndWorkspaceView = nullptr;
    CQelpropertiesWnd* m_wndProperties = nullptr;
    WSPaneFrame* m_panes = nullptr;   // a child object
    QMap<VantroTemplate, QPointer<QWidget>> m_activeViews;
    // The document window whose objects the property dock may show: the last one activated.
    QPointer<QMdiSubWindow> m_pageWindow;
    // The frame's commands as a command target, where the Explorer's route goes on.
    class FrameCmdRoute : public VantroCmdTarget
    {
    public:
        explicit FrameCmdRoute(CMainFrame& frame) : m_frame(frame) {}
        bool OnCmdMsg(UINT id, VantroCmdUI* ui) override;
        bool HasCommand(UINT id) const override;

    private:
        CMainFrame& m_frame;
    };
    FrameCmdRoute m_cmdRoute{*this};
    unsigned m_pumpId = 0;
    int m_look = kVantroDefaultLook;
    QString m_tradingURL;
    QString m_newsURL[3];
    bool m_painted = false;
    bool m_placementRestored = false;   // the stored dock placement, once, at the first show
    std::optional<QMargins> m_fittedDecorations;   // those of the last fit into the work area
    QRect m_normalGeometry[2];   // the last two normal geometries, the latest last
    // Leaving the maximized state, the window manager tells the new state, its decorations
    // and the geometry apart, and on a loaded machine they come in that order with time
    // between them; even one geometry comes in steps (the position, read from the server,
    // before the size the event brings). Until the window is back at the normal geometry
    // it left (or has a position and a size both other than it had maximized, where the
    // window manager put it elsewhere), what it shows is neither kept nor fitted.
    struct Return {
        QRect to;     // the normal geometry it left
        QRect from;   // the geometry it had maximized
    };
    std::optional<Return> m_restoring;
    bool m_shutDown = false;
};
