/*
 * Runs the program from start to exit and owns the one open workspace, the configuration store and
 * the frame. Start-up brings up the message framework, registers a factory per window kind, then
 * creates the frame. Commands that replace the workspace end modal loops, ask about unsaved
 * changes, drop the old store, then open or create the new one and post a refresh to the frame.
 * View messages activate a window that already shows the object, or else have a new one opened.
 * Windows and panes must let go of a store before it is deleted, which fixes the order of most
 * closing steps.
 */
#include "CVantrodeskApp.h"
#include "ZQStoreImportDialogs.h"
#include "FolioDialogsInstall.h"
#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "ChartIndicatorViews.h"
#include "DataSetList.h"
#include "FolioListViews.h"
#include "CWSAdvisorScanView.h"
#include "VantroScriptView.h"
#include "ExpertsInstall.h"
#include "CAboutDlg.h"
#include "CWSExplorerView.h"
#include "CMainFrame.h"
#include "DovrauiClipboard.h"
#include "DovrauiModal.h"
#include "DovrauiPrompt.h"
#include "DovrauiPump.h"
#include "DovrauiText.h"
#include "DovrauiWaitCursor.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "VantroConsole.h"
#include "VantroWebLoader.h"
#include "VantroMgr.h"
#include "VantroWriteLock.h"
#include "Vantrohub.h"
#include "WSScriptMaps.h"
#include "WSWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>

// When true, an address that no open page window shows goes to Vantro_OpenWebAddress instead of a
// new page window; see OnHtmlView.
bool g_bExternalURLSpawn = false;

namespace CVantrodeskApp_detail {

// Set by the constructor and cleared by the destructor, so theApp() can return null and callers
// that may run outside that span have to test it.
CVantrodeskApp* g_theApp = nullptr;

const QString kRecentGroup = QStringLiteral("Recent File List");
const QString kInvalidDesk = QStringLiteral("Invalid or corrupted Vantrodesk workspace file");
// Used for a file named on the command line; the menu and the recent file list refuse with
// kInvalidDesk.
const QString kInvalidTickmoor = QStringLiteral("Invalid or corrupted Tickmoor workspace file");
constexpr uint32_t kQuestion = MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL;   // 0x2023

// Opens a store file; a null manager raises the store library's reason.
VantroMgr* OpenStore(const QString& path)
{
    VantroMgr* mgr = VantroMgr::Factory(path, VantroMgr::ModeOpen);
    if (!mgr)
        ThrowQelpevent();
    return mgr;
}

// Refuses a folder or a missing file before the store library sees it, so the
// report names the file in plain words.
void CheckWorkspacePath(const QString& path, const QString& module)
{
    const QFileInfo info(path);
    const char* why = nullptr;
    // The folder test comes before the existence test because a folder exists too and would
    // otherwise pass as a workspace file.
    if (path.isEmpty())
        why = "No workspace file named";
    else if (info.isDir())
        why = "A folder is not a workspace file";
    else if (!info.exists())
        why = "Workspace file not found";
    if (why)
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(path).Message(QString::fromUtf8(why)).Throw();
}

// Opens a workspace and checks its marker; the store is deleted on refusal.
// One process writes a workspace at a time: its writer lock is taken before
// the file is read. A workspace another process holds (or whose folder takes
// no lock file) opens read-only, and the user is told by whom: its saves are
// refused, Save As keeps the changes in another file.
VantroMgr* OpenWorkspaceStore(const QString& path, const QString& module, const QString& invalidText)
{
    CheckWorkspacePath(path, module);
    QString why;
    // A null lock is not a failure here: the reason left in "why" is used further down to mark the
    // store read-only and to tell the user.
    std::unique_ptr<VantroWriteLock> lock = VantroWriteLock::Take(path, VantroWriteLock::Covers::File, why);
    // Held by a unique_ptr until the marker is checked, so the Throw below frees the store, and
    // the lock with it.
    std::unique_ptr<VantroMgr> mgr(OpenStore(path));
    if (!WS_IsWorkspace(mgr.get()))
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(path).Message(invalidText).Throw();
    if (lock) {
        // The manager takes the lock over, so the claim on the file goes with the open workspace
        // and not with this function.
        mgr->AdoptWriteLock(std::move(lock));
    } else {
        mgr->SetReadOnly(why);
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QStringLiteral("Workspace opened read-only: %1").arg(why))
            .Message(path)
            .Advice(QStringLiteral("Save As keeps changes in another file"))
            .Cancel();
    }
    return mgr.release();
}

VantroFileRequest WorkspaceRequest(bool open, const QString& title)
{
    VantroFileRequest request;
    request.open = open;
    request.defaultExt = WSFile::Extension;
    request.filter = WSFile::Filter;
    request.title = title;
    return request;
}

} // namespace CVantrodeskApp_detail

using namespace CVantrodeskApp_detail;

CVantrodeskApp::CVantrodeskApp()
{
    g_theApp = this;
    // Web addresses are posted under this message number, the one OnViewMessage hands on to
    // OnHtmlView.
    g_uiWM_PostHtmlURL = WM_APP_VIEWHTML;
}

CVantrodeskApp::~CVantrodeskApp()
{
    // Covers a program that ends without a call of ExitInstance, as after a failed InitInstance.
    // It runs before the frame is deleted because ExitInstance still closes documents and shuts
    // the hub down through it.
    if (m_started)
        ExitInstance();
    delete m_pMainWnd;
    // The target is cleared just when it is still this object, so one that another object has set
    // since stays in place.
    if (Vantro_ThreadMessageTarget() == this)
        Vantro_SetThreadMessageTarget(nullptr);
    if (g_theApp == this)
        g_theApp = nullptr;
}

CVantrodeskApp* CVantrodeskApp::theApp()
{
    return g_theApp;
}

QString CVantrodeskApp::ProgramDir() const
{
    return m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir;
}

// Returns false when the frame cannot be created; a framework that does not start is raised as an
// event instead. The order matters: factories and dialog hooks are in place before the frame
// exists, and the frame exists before a workspace is opened, because opening posts a refresh to
// it.
bool CVantrodeskApp::InitInstance(const QStringList& arguments)
{
    // The peer-message framework first: nothing of the program runs without it.
    if (StartupVantro(64) != 1)
        ThrowQelpevent();
    // Set as soon as the framework runs, so that ExitInstance cleans up even when a later step of
    // the start fails.
    m_started = true;
    Vantro_SetThreadMessageTarget(this);

    LoadSettings();

    // The kind is registered although it cannot be opened: a request for it then gets this reason
    // rather than the general "not available yet" text of OnViewMessage.
    RegisterTemplate(VantroTemplate::OleContainer, [](const QString&) -> QWidget* {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantrodeskDoc::OnOpenDocument"))
            .Message(QStringLiteral("Embedded objects are not available on this platform"))
            .Throw();
    });
    RegisterTemplate(VantroTemplate::WebPage, [](const QString& address) -> QWidget* {
        return Vantro_OpenWebView(address);
    });
    // The indicator chart windows join the chart factory before the first price view.
    ChartViews_RegisterIndicatorCharts();
    // The lambda holds "this" and reads m_pWorkspaceMgr when it is called, so the factory follows
    // each change of workspace. Capturing the pointer's value here would keep the null it has at
    // start.
    RegisterTemplate(VantroTemplate::PriceChart, [this](const QString& path) -> QWidget* {
        return ChartViews_OpenPriceView(m_pWorkspaceMgr, path);
    });
    RegisterTemplate(VantroTemplate::PFigureChart, [this](const QString& path) -> QWidget* {
        return ChartViews_OpenPFigureView(m_pWorkspaceMgr, path);
    });
    RegisterTemplate(VantroTemplate::DataSetList, [this](const QString& path) -> QWidget* {
        // The configuration store can be null, as when no path for it is found; the list then gets
        // an empty field in place of the store's root.
        VantroMgr* config = GetQelpconfig();
        return ListViews_OpenDataSetList(path, config ? config->GetRoot() : DovraField());
    });
    // The portfolio's and modelling book's trade and dividend lists.
    RegisterTemplate(VantroTemplate::FolioTrans, [this](const QString& path) -> QWidget* {
        VantroMgr* config = GetQelpconfig();
        return ListViews_OpenFolioTrans(path, config ? config->GetRoot() : DovraField());
    });
    RegisterTemplate(VantroTemplate::FolioDivns, [this](const QString& path) -> QWidget* {
        VantroMgr* config = GetQelpconfig();
        return ListViews_OpenFolioDivns(path, config ? config->GetRoot() : DovraField());
    });
    // Scripts run only from advisor maps: until the advisor-map pane holds them,
    // the maps are read from the files the workspace lists.
    static WSAdvisorMapFiles s_maps([] { return theApp() ? theApp()->m_pWorkspaceMgr : nullptr; });
    if (!WS_AdvisorMaps())
        WS_SetAdvisorMaps(&s_maps);
    // Scan windows, and the price view on a chart node a scan generated.
    RegisterTemplate(VantroTemplate::Scan, [this](const QString& path) -> QWidget* {
        return Scan_OpenScanView(m_pWorkspaceMgr, path);
    });
    RegisterTemplate(VantroTemplate::ScanChart, [this](const QString& path) -> QWidget* {
        return ChartViews_OpenPriceView(m_pWorkspaceMgr, path);
    });
    // The script editor on an advisor map's script.
    RegisterTemplate(VantroTemplate::Script, [](const QString& path) -> QWidget* {
        return ScriptEditor_OpenScriptView(path);
    });

    // Pane kinds registered themselves as their libraries loaded (WSPaneKind.h);
    // the store's import commands run the dialog library's importers.
    Experts_InstallHooks();
    ZQStore_InstallImportDialogs();
    // A chart's "Edit..." on an event runs the set's editor, as the store's own command does.
    WSPane_SetEventSeriesDialog([](const DovraField& parent, const DovraField& set, QWidget* owner) {
        return WS_Dialogs().EventSeries(parent, set, owner);
    });
    Folio_InstallDialogs();
    m_pMainWnd = new CMainFrame(*this);
    if (!m_pMainWnd->OnCreate()) {
        delete m_pMainWnd;
        m_pMainWnd = nullptr;
        return false;
    }

    // One file argument opens that workspace; anything else does nothing.
    for (int i = 1; i < arguments.size(); ++i) {
        // Entry 0 is the program itself and entries that begin with '-' are skipped. With the
        // arguments "prog -x a b", i = 1 is passed over, i = 2 opens "a", and the break leaves "b"
        // unread.
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            PreProcessShellCommand(arguments[i]);
            break;
        }
    }

    m_pMainWnd->show();

    for (const char* format : {"WSChartsCBFormat", "ZAZezozCBFormat", "EAdvisorCBFormat"})
        Vantro_RegisterClipboardFormat(QString::fromLatin1(format));
    GetQelpconfig();
    // Comes after the command line on purpose: a workspace opened there is already in the recent
    // list, so the sample is offered just to a user whose list is still empty.
    InitMRU();
    return true;
}

int CVantrodeskApp::ExitInstance()
{
    if (!m_started)
        return 0;
    // Cleared before the work, so a second call, such as the one in the destructor, returns at
    // once.
    m_started = false;
    if (m_console)
        m_console.reset();
    if (m_pConfigMgr) {
        // A configuration that cannot be saved does not hold up the exit: its event is dealt with
        // and the store is deleted all the same.
        if (!m_pConfigMgr->Save())
            if (Qelpevent* last = GetQelpevent())
                last->Cancel();
        delete m_pConfigMgr;
        m_pConfigMgr = nullptr;
    }
    // The panes let go of their stores before the list of attached stores is
    // emptied below (a quit that skipped Exit still has them).
    DropWorkspace(true);
    if (m_pMainWnd) {
        m_pMainWnd->ShutDown();
    }
    // The frame has closed its pump and hub by now, so the framework they run on can go; the
    // attached stores are deleted last.
    CleanupVantro();
    WS_DeleteAllDStores();
    return 0;
}

void CVantrodeskApp::LoadSettings()
{
    QSettings settings;
    // Empty slots are skipped, so stored entries File1 and File3 become positions 0 and 1 of the
    // list.
    m_mru.clear();
    for (int i = 1; i <= kVantroMruEntries; ++i) {
        const QString path = settings.value(QStringLiteral("%1/File%2").arg(kRecentGroup).arg(i)).toString();
        if (!path.isEmpty())
            m_mru << path;
    }
}

void CVantrodeskApp::SaveRecentFiles()
{
    QSettings settings;
    // The whole group goes first, because a shorter list would otherwise leave old entries behind:
    // after going from three paths to two, File3 would come back at the next start.
    settings.remove(kRecentGroup);
    for (int i = 0; i < m_mru.size(); ++i)
        settings.setValue(QStringLiteral("%1/File%2").arg(kRecentGroup).arg(i + 1), m_mru[i]);
}

void CVantrodeskApp::AddToRecentFileList(const QString& path)
{
    // Made absolute so that one file opened by a relative and by a full name gives a single entry.
    // Removing it before the prepend moves a known file to the front instead of listing it twice.
    const QString full = QFileInfo(path).absoluteFilePath();
    m_mru.removeAll(full);
    m_mru.prepend(full);
    while (m_mru.size() > kVantroMruEntries)
        m_mru.removeLast();
    SaveRecentFiles();
}

void CVantrodeskApp::RemoveFromRecentFileList(int index)
{
    // The range test also takes the -1 that indexOf gives for a path no longer listed, which
    // OnMRUFileHandler may pass.
    if (index < 0 || index >= m_mru.size())
        return;
    m_mru.removeAt(index);
    SaveRecentFiles();
}

bool CVantrodeskApp::PreProcessShellCommand(const QString& path)
{
    const QString module = QStringLiteral("CVantrodeskApp::PreProcessShellCommand");
    Qelpevent_Guard(module, [&] {
        // The store stays in the local pointer until it is converted and has its defaults. If a
        // step raises, it is freed and m_pWorkspaceMgr remains null. There is no question about an
        // earlier workspace, since InitInstance calls this before one can be open.
        std::unique_ptr<VantroMgr> mgr(OpenWorkspaceStore(path, module, kInvalidTickmoor));
        // Older workspaces kept their charts below "PrimaryCharts".
        DovraField root = mgr->GetRoot();
        for (int i = 0; i < root.GetCount(); ++i) {
            DovraField item = root.Child(i);
            if (item.Exists(WSKey::PrimaryCharts))
                item.r_name().c_name(WSKey::ChartsName);
        }
        DeclareWorkspaceDefaults(mgr.get(), false);
        m_pWorkspaceMgr = mgr.release();
        Vantro_PostMessage(m_pMainWnd, WM_APP_REFRESHWORKSPACE, 0, 0);
        AddToRecentFileList(path);
    });
    return true;
}

// The caller must have dropped the previous workspace, because the pointer is overwritten without
// a delete. When the open raises, none of the three steps takes effect: no new store, no refresh
// and no entry in the recent list.
void CVantrodeskApp::AdoptWorkspace(const QString& path, const QString& module, const QString& invalidText)
{
    m_pWorkspaceMgr = OpenWorkspaceStore(path, module, invalidText);
    Vantro_PostMessage(m_pMainWnd, WM_APP_REFRESHWORKSPACE, 0, 0);
    AddToRecentFileList(path);
}

// Returns 0 when the workspace was opened and 1 when the guard reports failure. The refresh is
// posted and not sent, so the defaults declared here are in the store before the frame handles it.
int CVantrodeskApp::OpenWorkspace(const QString& path)
{
    const QString module = QStringLiteral("CVantrodeskApp::OpenWorkspace");
    const bool ok = Qelpevent_Guard(module, [&] {
        AdoptWorkspace(path, module, kInvalidDesk);
        CWaitCursor wait;
        DeclareWorkspaceDefaults(m_pWorkspaceMgr, false);
    });
    return ok ? 0 : 1;
}

void CVantrodeskApp::InitMRU()
{
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::InitMRU"), [&] {
        QDir dir(ProgramDir());
        // An installed program sits in a "bin" folder with the sample folder beside it: for
        // "/opt/desk/bin" the search moves to the sample folder below "/opt/desk". In any other
        // layout the sample is looked for in the program's own folder.
        if (dir.dirName() == QLatin1String("bin"))
            dir.setPath(QFileInfo(dir.absolutePath()).dir().filePath(WSFile::SampleFolder));
        const QString sample = dir.filePath(WSFile::SampleName);
        if (QFileInfo(sample).isFile() && m_mru.isEmpty())
            AddToRecentFileList(sample);
    });
}

// Opens the configuration store at the first call and returns the same one afterwards. The result
// can be null, and callers have to allow for that; a null is not remembered, so the next call
// tries again.
VantroMgr* CVantrodeskApp::GetQelpconfig()
{
    if (m_pConfigMgr)
        return m_pConfigMgr;
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::GetQelpconfig"), [&] {
        const QString path = CWinApp_LocalAppDataFilePath(WSFile::ConfigName);
        if (path.isEmpty())
            return;
        if (QFileInfo::exists(path) && VantroMgr_IsValid(path)) {
            m_pConfigMgr = VantroMgr::Factory(path, VantroMgr::ModeOpenConfig);
        } else if (!QFileInfo::exists(path) || QFile::remove(path)) {
            m_pConfigMgr = VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0);
        } else {
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CVantrodeskApp::GetQelpconfig"))
                .Message(path)
                .HResult(0, nullptr)
                .Cancel();
        }
        // Declared for a new file as well as for an existing one that lacks it.
        if (m_pConfigMgr && !m_pConfigMgr->GetRoot().Exists(QStringLiteral("Classes")))
            m_pConfigMgr->GetRoot().DeclareItem(QStringLiteral("Classes"));
    });
    return m_pConfigMgr;
}

VantroMgr* CVantrodeskApp::SelectDStore(const QString& rootName)
{
    return WS_SelectDStore(rootName);
}

void CVantrodeskApp::InsertDStore(VantroMgr* mgr)
{
    WS_InsertDStore(mgr);
}

bool CVantrodeskApp::IsWorkspaceModified() const
{
    return m_pWorkspaceMgr && m_pWorkspaceMgr->IsModified();
}

// Returns IDNO when there is nothing to save, so callers need to test just for IDCANCEL. A save
// that fails raises instead of returning, which keeps the caller from going on to drop a workspace
// with unsaved changes.
int CVantrodeskApp::AskSaveChanges(const QString& question)
{
    if (!IsWorkspaceModified())
        return IDNO;
    const int answer = Vantro_MessageBox(question, m_pWorkspaceMgr->GetFilename(), kQuestion);
    if (answer == IDYES) {
        CWaitCursor wait;
        if (!m_pWorkspaceMgr->Save())
            ThrowQelpevent();
    }
    return answer;
}

// Returns false, with the workspace still open, when a window refuses to close and the program is
// not ending.
bool CVantrodeskApp::DropWorkspace(bool appEnding)
{
    if (m_pMainWnd) {
        if (!m_pMainWnd->CloseAllDocuments(appEnding) && !appEnding)
            return false;
        // Sent and not posted: the panes must have let go of the workspace before the delete
        // below.
        Vantro_SendMessage(m_pMainWnd, WM_APP_CLOSEWORKSPACE, 0, 0);
    }
    delete m_pWorkspaceMgr;
    m_pWorkspaceMgr = nullptr;
    return true;
}

// Returns true when the command was put off, and the caller must then return at once. The command
// is posted to the frame again after the modal loops have ended, so the handler runs a second time
// from its start and finds none. The frame is held by a QPointer because it may be gone by then.
bool CVantrodeskApp::LeaveModalLoopsFirst(int id)
{
    if (!Vantro_ModalLoopUnder(nullptr))
        return false;
    Vantro_AfterEndingModalLoops(nullptr, QStringLiteral("command %1").arg(id), [frame = QPointer<CMainFrame>(m_pMainWnd), id] {
        if (frame)
            frame->PostCommand(id);
    });
    return true;
}

void CVantrodeskApp::OnFileNewWorkspace()
{
    if (LeaveModalLoopsFirst(ID_FILE_NEW_WORKSPACE))
        return;
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnFileNewWorkspace"), [&] {
        if (AskSaveChanges(QStringLiteral("Save existing workspace changes?")) == IDCANCEL)
            return;
        QString path;
        // The name is asked for before anything is closed, so cancelling here leaves the current
        // workspace as it was.
        if (!Vantro_FileDialog(WorkspaceRequest(false, QStringLiteral("New Workspace Name")), path, m_pMainWnd))
            return;
        if (!DropWorkspace())
            return;
        // A file another process writes is not replaced.
        QString why;
        // Taken after the drop: the old manager is deleted by now along with the lock it adopted,
        // so the file of the workspace just closed can be chosen again.
        std::unique_ptr<VantroWriteLock> lock = VantroWriteLock::Take(path, VantroWriteLock::Covers::File, why);
        if (!lock)
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CVantrodeskApp::OnFileNewWorkspace"))
                .Message(QStringLiteral("Cannot create workspace file \"%1\": %2").arg(path, why))
                .Throw();
        std::unique_ptr<VantroMgr> mgr(
            VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindSingleFile, 0));
        if (!mgr)
            ThrowQelpevent();
        mgr->AdoptWriteLock(std::move(lock));
        {
            CWaitCursor wait;
            DeclareWorkspaceDefaults(mgr.get(), true);
        }
        // Set last, so a create or a default that raises leaves no half-made workspace behind as
        // the open one.
        m_pWorkspaceMgr = mgr.release();
        Vantro_PostMessage(m_pMainWnd, WM_APP_REFRESHWORKSPACE, 0, 0);
        AddToRecentFileList(path);
    });
}

void CVantrodeskApp::OnFileOpenWorkspace()
{
    if (LeaveModalLoopsFirst(ID_FILE_OPEN_WORKSPACE))
        return;
    const QString module = QStringLiteral("CVantrodeskApp::OnFileOpenWorkspace");
    Qelpevent_Guard(module, [&] {
        if (AskSaveChanges(QStringLiteral("Save existing workspace changes?")) == IDCANCEL)
            return;
        QString path;
        if (Vantro_FileDialog(WorkspaceRequest(true, QStringLiteral("Open Workspace Name")), path, m_pMainWnd)
            && DropWorkspace())
            AdoptWorkspace(path, module, kInvalidDesk);
        // Holds for a workspace just adopted and also for the earlier one, kept when the dialog
        // was cancelled or a window refused to close.
        if (m_pWorkspaceMgr) {
            CWaitCursor wait;
            DeclareWorkspaceDefaults(m_pWorkspaceMgr, false);
        }
    });
}

void CVantrodeskApp::OnFileCloseWorkspace()
{
    if (LeaveModalLoopsFirst(ID_FILE_CLOSE_WORKSPACE))
        return;
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnFileCloseWorkspace"), [&] {
        if (!m_pWorkspaceMgr)
            return;
        if (AskSaveChanges(QStringLiteral("Save workspace changes?")) == IDCANCEL)
            return;
        DropWorkspace();
    });
}

void CVantrodeskApp::OnFileSaveWorkspace()
{
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnFileSaveWorkspace"), [&] {
        if (!m_pWorkspaceMgr)
            return;
        // Nothing changed since the last save: the file already holds every window's state.
        if (IsWorkspaceModified()) {
            CWaitCursor wait;
            if (!m_pWorkspaceMgr->Save())
                ThrowQelpevent();
        }
        // Also done when the store had no changes. A failed save raises above, so the windows are
        // not told that their changes are kept.
        if (m_pMainWnd)
            m_pMainWnd->OnWorkspaceSaved();
    });
}

void CVantrodeskApp::OnFileSaveWorkspaceAs()
{
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnFileSaveWorkspaceAs"), [&] {
        if (!m_pWorkspaceMgr)
            return;
        VantroFileRequest request = WorkspaceRequest(false, QStringLiteral("Save Workspace As"));
        request.fileName = m_pWorkspaceMgr->GetFilename();
        QString path;
        if (!Vantro_FileDialog(request, path, m_pMainWnd))
            return;
        // Read before the save, because GetFilename gives the new path afterwards.
        const QDir oldDir = QFileInfo(m_pWorkspaceMgr->GetFilename()).absoluteDir();
        // Store paths relative to the workspace would point to the wrong place from another
        // folder, so they are made absolute against the old one. Saving from "/a/x" to "/a/y"
        // leaves them alone; saving to "/b/x" converts them.
        if (QFileInfo(path).absoluteDir() != oldDir)
            WS_AbsoluteStorePaths(m_pWorkspaceMgr, oldDir.absolutePath());
        CWaitCursor wait;
        if (!m_pWorkspaceMgr->Save(path))
            ThrowQelpevent();
        AddToRecentFileList(m_pWorkspaceMgr->GetFilename());
        if (m_pMainWnd)
            m_pMainWnd->OnWorkspaceSaved();
    });
}

void CVantrodeskApp::OnFileSaveAll()
{
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnFileSaveAll"), [&] {
        if (!m_pWorkspaceMgr)
            return;
        CWaitCursor wait;
        CWnd_BCastMessage(WM_APP_SAVESTORES, 0, 0);
        // Every window with a file of its own and unsaved changes saves it.
        if (m_pMainWnd)
            for (CVantroView* view : m_pMainWnd->Views()) {
                bool enabled = false, checked = false;
                // The view's update handler decides: a window that does not know the command, or
                // has it disabled, is passed over.
                if (view->OnUpdateCommand(ScriptCmd::FileSave, enabled, checked) && enabled)
                    view->OnCommand(ScriptCmd::FileSave);
            }
        // Posted, so the workspace is saved after the stores and the windows' own files have had
        // their turn.
        if (m_pMainWnd)
            m_pMainWnd->PostCommand(ID_FILE_SAVE_WORKSPACE);
    });
}

void CVantrodeskApp::OnMRUFileHandler(int id)
{
    if (LeaveModalLoopsFirst(id))
        return;
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnMRUFileHandler"), [&] {
        // The menu ids run on from ID_FILE_MRU_FIRST in list order, so the first id plus 2 gives
        // index 2, the third path.
        const int index = id - ID_FILE_MRU_FIRST;
        if (index < 0 || index >= m_mru.size())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QStringLiteral("CVantrodeskApp::OnMRUFileHandler"))
                .Message(QStringLiteral("Invalid argument"))
                .SetFParam(QStringLiteral("nID"), id)
                .Throw();
        // A copy is needed: opening the workspace reorders m_mru, and the path is used again after
        // that.
        const QString path = m_mru[index];
        if (!QFileInfo(path).isFile()) {
            if (Vantro_MessageBox(QStringLiteral("Selected workspace does not exist\nRemove from list"), path, kQuestion) == IDYES)
                RemoveFromRecentFileList(index);
            return;
        }
        if (AskSaveChanges(QStringLiteral("Save existing workspace changes?")) == IDCANCEL || !DropWorkspace())
            return;
        // The position is looked up afresh because a failure after the store was adopted finds the
        // path already moved to the front: an entry picked at index 2 is then at 0.
        if (OpenWorkspace(path) != 0)
            RemoveFromRecentFileList(int(m_mru.indexOf(path)));
    });
}

// Returns true once the workspace is in a file and false when the user chooses to stay. The
// workspace must be open; OnAppExit tests that before the call.
bool CVantrodeskApp::SaveAtExit()
{
    // Keeping what the user asked to keep comes first: a failed save is
    // reported and the user may retry, choose another file, or stay.
    for (;;) {
        {
            CWaitCursor wait;
            if (m_pWorkspaceMgr->Save())
                return true;
        }
        if (Qelpevent* last = GetQelpevent())
            last->Cancel();
        const int answer = Vantro_MessageBox(
            QStringLiteral("The workspace could not be saved.\n\nYes: try again\nNo: save it to another file\n"
                           "Cancel: return to the program"),
            m_pWorkspaceMgr->GetFilename(), kQuestion);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDNO) {
            QString path;
            // A cancelled file dialog goes back to the top, where the save to the current file is
            // tried again before the question returns.
            if (!Vantro_FileDialog(WorkspaceRequest(false, QStringLiteral("Save Workspace As")), path, m_pMainWnd))
                continue;
            // Done before the save and for any target folder, while GetFilename still names the
            // old file.
            WS_AbsoluteStorePaths(m_pWorkspaceMgr, QFileInfo(m_pWorkspaceMgr->GetFilename()).absolutePath());
            CWaitCursor wait;
            if (m_pWorkspaceMgr->Save(path)) {
                AddToRecentFileList(m_pWorkspaceMgr->GetFilename());
                return true;
            }
            if (Qelpevent* last = GetQelpevent())
                last->Cancel();
        }
    }
}

// Returns true when the program is leaving and false when it stays or the command was put off for
// a modal loop. The question comes first, then the windows and panes close, and the save follows,
// so a cancelled question has closed nothing.
bool CVantrodeskApp::OnAppExit()
{
    if (LeaveModalLoopsFirst(ID_APP_EXIT))
        return false;
    bool leave = true;
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnAppExit"), [&] {
        // Stands for a workspace without changes, which is then closed without a save.
        int answer = IDNO;
        if (IsWorkspaceModified()) {
            answer = Vantro_MessageBox(QStringLiteral("Save workspace changes?"), m_pWorkspaceMgr->GetFilename(), kQuestion);
            if (answer == IDCANCEL) {
                leave = false;
                return;
            }
        }
        if (m_pMainWnd) {
            // A changed script whose question was cancelled keeps the program open.
            if (!m_pMainWnd->CloseAllDocuments(true)) {
                leave = false;
                return;
            }
            Vantro_SendMessage(m_pMainWnd, WM_APP_CLOSEWORKSPACE, 0, 0);
        }
        if (answer == IDYES && m_pWorkspaceMgr && !SaveAtExit()) {
            // Stay: the workspace is still open, so bring its panes back.
            leave = false;
            Vantro_PostMessage(m_pMainWnd, WM_APP_REFRESHWORKSPACE, 0, 0);
            return;
        }
    });
    if (!leave)
        return false;
    delete m_pWorkspaceMgr;
    // Cleared before close(), so handlers that run during it find no workspace rather than a
    // deleted one.
    m_pWorkspaceMgr = nullptr;
    if (m_pMainWnd)
        m_pMainWnd->close();
    return true;
}

void CVantrodeskApp::OnAppAbout()
{
    Qelpevent_Guard(QStringLiteral("CAboutDlg::OnInitDialog"), [&] {
        CAboutDlg dialog(m_pMainWnd);
        RunDialog(dialog);
    });
}

bool CVantrodeskApp::HasConsole() const
{
    return m_console != nullptr;
}

QPlainTextEdit* CVantrodeskApp::ConsoleWindow() const
{
    return m_console ? m_console->Window() : nullptr;
}

void CVantrodeskApp::OnConsoleWindow()
{
    Qelpevent_Guard(QStringLiteral("CVantrodeskApp::OnConsoleWindow"), [&] {
        // The command is a switch: a second call closes the console.
        if (m_console) {
            m_console.reset();
            return;
        }
        // Kept in a local pointer until Start succeeds; if it raises, m_console stays null and the
        // next call tries again instead of closing.
        auto console = std::make_unique<VantroConsole>(QStringLiteral("Tickmoor Diagnostics Console"));
        console->Start();   // raises on failure
        m_console = std::move(console);
    });
}

void CVantrodeskApp::RegisterTemplate(VantroTemplate kind, VantroViewFactory factory)
{
    m_templates.insert(kind, std::move(factory));
}

void CVantrodeskApp::OnViewMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The table ties a message to a window kind and a handler name; a message without an entry is
    // ignored.
    const VantroViewMessage* entry = nullptr;
    for (const VantroViewMessage& m : kVantroViewMessages)
        if (m.message == message)
            entry = &m;
    if (!entry)
        return;
    // Web pages go their own way because wParam carries an address that has to be taken over and
    // freed.
    if (message == WM_APP_VIEWHTML) {
        OnHtmlView(wParam, lParam);
        return;
    }
    Qelpevent_Guard(QString::fromLatin1(entry->handler), [&] {
        if (!m_pMainWnd)
            return;
        // Price views answer both chart messages, whichever kind opened them.
        auto sameFamily = [&](VantroTemplate kind) {
            // A chart opened from a scan is thus found by a price chart request for the same
            // object and brought to the front. Kinds outside this pair must match exactly.
            auto price = [](VantroTemplate k) { return k == VantroTemplate::PriceChart || k == VantroTemplate::ScanChart; };
            return kind == entry->kind || (price(kind) && price(entry->kind));
        };
        for (CVantroView* view : m_pMainWnd->Views())
            if (sameFamily(view->Kind()) && view->Shows(wParam, lParam)) {
                m_pMainWnd->ActivateView(view);
                return;
            }
        // Tested first because value() on a kind without an entry gives an empty factory that
        // cannot be called.
        if (!m_templates.contains(entry->kind))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Module_(QString::fromLatin1(entry->handler))
                .Message(QStringLiteral("%1 windows are not available yet").arg(Vantro_TemplateName(entry->kind)))
                .Throw();
        CWaitCursor wait;
        QWidget* view = m_templates.value(entry->kind)(DocOpenPath(wParam, lParam));
        if (view)
            m_pMainWnd->AddView(view);
    });
}

void CVantrodeskApp::OnHtmlView(WPARAM wParam, LPARAM lParam)
{
    // The address is ours to free on every path.
    std::unique_ptr<QString> address = Vantro_TakeHtmlURL(wParam);
    const QString module = QStringLiteral("CVantrodeskApp::OnHtmlView");
    Qelpevent_Guard(module, [&] {
        if (!address)
            return;
        // An open page window that shows the address is preferred even when the address was meant
        // to be opened outside the program.
        if (m_pMainWnd)
            for (CVantroView* view : m_pMainWnd->Views())
                if (view->Kind() == VantroTemplate::WebPage && view->Shows(WPARAM(address.get()), 0)) {
                    m_pMainWnd->ActivateView(view);
                    return;
                }
        CWaitCursor wait;
        // A nonzero lParam asks for the outside route for this one address, while the global flag
        // asks for it in general.
        if (g_bExternalURLSpawn || lParam != 0) {
            Vantro_OpenWebAddress(*address, module);
            return;
        }
        if (!m_templates.contains(VantroTemplate::WebPage))
            Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(module).Message(QStringLiteral("Web page windows are not available")).Throw();
        QWidget* view = m_templates.value(VantroTemplate::WebPage)(*address);
        if (view && m_pMainWnd)
            m_pMainWnd->AddView(view);
    });
}

// Messages for the thread arrive here as Qt events and count as handled even when OnViewMessage
// knows no entry for them.
bool CVantrodeskApp::event(QEvent* e)
{
    if (e->type() == VantroMessageEvent::Type()) {
        auto* m = static_cast<VantroMessageEvent*>(e);
        OnViewMessage(m->message(), m->wParam(), m->lParam());
        return true;
    }
    return QObject::event(e);
}
