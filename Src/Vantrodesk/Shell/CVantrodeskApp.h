#pragma once
// CVantrodeskApp: the program's one application object. It runs start-up and
// shut-down in a fixed order, owns the open workspace store, the configuration
// store and the window kinds ("templates"), receives the thread messages that
// open windows, and carries the workspace File commands and the recent-file list.
//
// Ownership: owns m_pWorkspaceMgr, m_pConfigMgr and the main frame; the stores in
// g_lstDStores belong to their panes until ExitInstance deletes what is left.
// The QApplication is the caller's (main or a test); one application object
// lives at a time (theApp()).
// Threads: user-interface thread only; thread messages reach it through the Qt
// event loop (Vantro_PostThreadMessage).
// "No value": a null m_pWorkspaceMgr means no workspace is open.
#include "CVantroView.h"
#include "VantrodeskCodes.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CMainFrame;
class QPlainTextEdit;
class QSettings;
class VantroConsole;
class VantroMgr;

// While set, every web page goes to the system browser ("External URL Spawn").
extern bool g_bExternalURLSpawn;

class CVantrodeskApp : public QObject
{
    Q_OBJECT
public:
    CVantrodeskApp();
    ~CVantrodeskApp() override;
    static CVantrodeskApp* theApp();

    // Where the program file lives (InitMRU looks beside it); defaults to the
    // running program's folder. Set before InitInstance.
    void SetProgramDir(const QString& dir) { m_programDir = dir; }
    QString ProgramDir() const;

    // Start-up in the program's fixed order; arguments as QCoreApplication::arguments()
    // (the first is the program). False when start-up failed.
    bool InitInstance(const QStringList& arguments);
    // Shut-down: saves the configuration store, drops the workspace without
    // saving (the commands asked already) after closing its attachment panes
    // (which write only changed stores), frees what is left. Returns the exit code.
    int ExitInstance();

    bool PreProcessShellCommand(const QString& path);
    int OpenWorkspace(const QString& path);
    void InitMRU();
    VantroMgr* GetQelpconfig();
    VantroMgr* SelectDStore(const QString& rootName);
    void InsertDStore(VantroMgr* mgr);

    // File commands.
    void OnFileNewWorkspace();
    void OnFileOpenWorkspace();
    void OnFileCloseWorkspace();
    void OnFileSaveWorkspace();
    void OnFileSaveWorkspaceAs();
    void OnFileSaveAll();
    void OnMRUFileHandler(int id);
    // True when the program goes on to leave (false: the user cancelled). With a
    // dialog or popup open, that is left first and Exit runs again after it (false).
    bool OnAppExit();
    void OnAppAbout();
    void OnConsoleWindow();
    bool HasConsole() const;
    // The console's text window while it exists, else null.
    QPlainTextEdit* ConsoleWindow() const;
    bool IsWorkspaceModified() const;

    // Recent files, newest first (at most four).
    QStringList RecentFiles() const { return m_mru; }
    void AddToRecentFileList(const QString& path);
    void RemoveFromRecentFileList(int index);

    // Window kinds. Registering again replaces; an unregistered kind is
    // reported as not available when a message asks for it.
    void RegisterTemplate(VantroTemplate kind, VantroViewFactory factory);
    bool IsTemplateRegistered(VantroTemplate kind) const { return m_templates.contains(kind); }
    // The view-opening handlers (also reached through thread messages).
    void OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnHtmlView(WPARAM wParam, LPARAM lParam);

    CMainFrame* MainFrame() const { return m_pMainWnd; }

    VantroMgr* m_pWorkspaceMgr = nullptr;
    VantroMgr* m_pConfigMgr = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    // Asks "Save ... changes?" when the workspace is modified; saves on Yes.
    // Returns IDYES, IDNO (or nothing to ask) or IDCANCEL (stop).
    int AskSaveChanges(const QString& question);
    // Closes every document, sends WM_APP_CLOSEWORKSPACE, deletes the store. False,
    // with the workspace kept, when a window stayed (its question answered Cancel);
    // at the program's end the workspace goes all the same.
    bool DropWorkspace(bool appEnding = false);
    // A dialog or popup still open is left first by its own close (a dialog asks about
    // what it holds) and the command `id` runs again once they have ended; one that
    // stays keeps what the command would close. True when the command must wait.
    bool LeaveModalLoopsFirst(int id);
    // Opens `path` as the workspace after the old one was dropped; raises on failure.
    void AdoptWorkspace(const QString& path, const QString& module, const QString& invalidText);
    // Saves the workspace at exit, offering a retry or another file when it fails.
    // False when the user chose to stay in the program.
    bool SaveAtExit();
    void LoadSettings();
    void SaveRecentFiles();

    QString m_programDir;
    QStringList m_mru;
    QMap<VantroTemplate, VantroViewFactory> m_templates;
    CMainFrame* m_pMainWnd = nullptr;
    std::unique_ptr<VantroConsole> m_console;
    bool m_started = false;
};
