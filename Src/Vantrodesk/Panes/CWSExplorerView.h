#pragma once
// CWSExplorerView: the base of every attachment pane. A dock widget with a
// small tool bar above a tree control bound to one store file; a peer-message
// target (the frame registers it under its hub "MFC"); the owner of its store
// manager; and the event-set service through which chart markups subscribe to
// the event sets kept in the store ("WSEventsReg", "WSEventsEdit",
// "WSEventsDelete", answered as sink calls on the markup's own sink).
//
// Store changes. The pane follows every change its store announces
// (VantroMgr triggers, whoever raised them: a command, a dialog, an import, a
// paste, a delete, a request) and hands it to OnStoreChanged, the one place
// from which the markups it serves are told and the property page it shows is
// renewed (or emptied when its item went); the base republishes the event sets
// the change concerns and follows its folder page.
//
// A pane kind derives from it and registers once (WSPaneKind.h). The base
// gives single-file kinds working New/Open/Restore operations; a kind with a
// store of another shape (the product store's folder) overrides them.
//
// Saving. A store is written only when it changed (IsStoreModified), and never
// after SetDiscardChanges(true) (the user answered "No"): the destructor saves
// a changed store unless discarded, reports a failed save and still goes.
//
// Commands. The pane is a command target: a pane kind binds its own ids in
// CommandMap(); the common commands below (WSPaneCommand) answer every id the
// kind leaves unbound. The tree's context menu, click, double-click and label
// edit have defaults here that a kind replaces by overriding the On* hooks.
//
// Ownership: owns its store manager (m_pVantroMgr, null while the pane holds
// no store), its tree control and its event registrations; the host (the
// frame side) outlives its panes. Threads: user-interface thread only; the
// event requests re-deliver themselves there when they arrive on another
// thread. "No value": a null manager means "no store"; an empty file name
// means "no store file".
#include "DovraField.h"
#include "DovrauiCommands.h"
#include "DovrauiMessage.h"
#include "MarkupRequests.h"
#include "QelpeerTarget.h"
#include "VantrodeskCodes.h"

#include <QDateTime>
#include <QDockWidget>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QUuid>
#include <functional>
#include <initializer_list>
#include <memory>

class CQelpropertiesWnd;
class CVantroTreeCtrl;
class QelpeerMsg;
class QMenu;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class VantroMgr;
class WSPaneHost;

// Sink code of the event-set answers.
inline constexpr unsigned SNK_WSEvents = MarkupReply::Events;

// Commands every pane has: WSPaneCommand in VantrodeskCodes.h.

// One markup sink subscribed to an event set of the pane's store.
struct WSExplorerSrvCntRegs {
    quint32 wParam = 0;        // passed back in every sink call
    qint32 lParam = 0;
    quint32 SinkID = 0;        // the subscriber's global sink; the key
    quint32 sinkCode = 0;      // "QelpsysID" of the request
    QString path;              // tree path of the event set ("EventsPath")
    QString wildcard;          // "WildcardEvents"; kept, not used to filter
    QDateTime lastPublication; // invalid until the first publication
};

// What the frame knows of its panes' surroundings.
class WSPaneHost
{
public:
    virtual ~WSPaneHost() = default;
    // The open workspace (null: none).
    virtual VantroMgr* Workspace() const = 0;
    // The window that receives the panes' drop messages.
    virtual QObject* FrameWindow() const = 0;
    // The last activated view of a kind that is still open (null: none).
    virtual QObject* ActiveView(int templateKind) const
    {
        (void)templateKind;
        return nullptr;
    }
    // The view of the active document window (null: none).
    virtual QObject* CurrentView() const { return nullptr; }
};

class CWSExplorerView;
// The pane as the wParam of its drop message.
WPARAM WSPane_Handle(const CWSExplorerView* pane);
// Raises an error event with that module (or origin) and message.
[[noreturn]] void WSPane_Refuse(const QString& module, const QString& message);
// Opens (VantroMgr::ModeOpen) or creates (ModeCreate, ModeCreateKind with
// `kind`) the file of a single-file store under its writer lock
// (VantroWriteLock on "<path>.lock"), taken before the file is read or made and
// handed to the manager: one program writes the store while a pane holds it.
// When another program holds the lock it raises "<storeName> cannot be opened
// for writing: it is open for writing in process N on host H", advising to
// close it there; when this program holds it (another pane, the workspace)
// "... it is open in this program", advising to close it here first (for a
// file of a product store held open, in this program or another: "it belongs
// to the store "<root file>", which is open ..."). A create whose root name
// (the file's base name) is an attached store's raises the list's "Application
// data store [name] already exists". Each refusal comes having read and
// written nothing; a failed Factory raises its own event. Never returns null.
std::unique_ptr<VantroMgr> WSPane_OpenStoreFile(const QString& path, int mode, const QString& module,
                                                const QString& storeName, int kind = 0);

// The event-series editor the "WSEventsEdit" request runs (parent of the set,
// the set, owner window) -> IDOK or IDCANCEL. Until the dialog library plugs
// one in, none runs and the set is published unchanged. Returns the previous one.
using WSEventSeriesDialog = std::function<int(const DovraField& parent, const DovraField& set, QWidget* owner)>;
WSEventSeriesDialog WSPane_SetEventSeriesDialog(WSEventSeriesDialog dialog);

// The default context menu: "Root(0)" on the root item, "Miscellaneous(5)"
// elsewhere (sub-menus 1 to 4 belong to kinds that bring their own menu).
enum WSPanePopup : int { WSPanePopup_Root = 0, WSPanePopup_Misc = 5 };
std::vector<VantroMenuItem> WSPane_DefaultContextMenu();
// The sort drop-down's menu as the store panes show it (one popup, the four
// sort choices 145..148).
std::vector<VantroMenuItem> WSPane_SortMenu();

class CWSExplorerView : public QDockWidget, public QelpeerTarget, public VantroCmdTarget
{
    Q_OBJECT
public:
    explicit CWSExplorerView(QWidget* parent = nullptr);
    ~CWSExplorerView() override;

    // ---- set by the frame's factory
    void SetHost(WSPaneHost* host) { m_host = host; }
    WSPaneHost* Host() const { return m_host; }
    void SetKind(const QString& listItem) { m_kind = listItem; }
    QString Kind() const { return m_kind; }
    void SetClassLabel(const QString& label) { m_strClassLabel = label; }
    QString ClassLabel() const { return m_strClassLabel; }
    void SetControlId(int id) { m_controlId = id; }
    int ControlId() const { return m_controlId; }
    void SetDropMessage(UINT message) { m_dropMessage = message; }
    UINT DropMessage() const { return m_dropMessage; }
    void SetReleaseQuestions(const QString& save, const QString& remove)
    {
        m_releaseSaveQuestion = save;
        m_releaseQuestion = remove;
    }
    // Root attribute that Open and Restore require ("" checks nothing).
    void SetRootMarker(const QString& marker) { m_rootMarker = marker; }
    QString RootMarker() const { return m_rootMarker; }

    // ---- the store
    VantroMgr* GetVantroMgr() const { return m_pVantroMgr; }
    QString StoreFilename() const { return m_strFilename; }
    CVantroTreeCtrl* TreeCtrl() const { return m_wndTree; }
    QToolBar* ToolBar() const { return m_toolBar; }
    VantroMgr* Workspace() const;

    // The path the workspace lists for this pane's store (the store file;
    // a folder kind returns its folder). Empty while the pane holds no store.
    virtual QString StorePath() const;
    // Creates the store at `path` and holds it; raises an error event on refusal.
    // Default: a new single-file store whose root carries the root marker.
    virtual void NewStoreMgr(const QString& path);
    // Opens the existing store at `path` and holds it; raises on refusal.
    virtual void OpenStoreMgr(const QString& path);
    // Opens the store a workspace lists; the file name is kept even when it fails.
    virtual void RestoreStoreMgr(const QString& path);
    // Whether saving would write anything.
    virtual bool IsStoreModified() const;
    // Whether the store's structures are sound (false: the frame asks before saving).
    virtual bool IsStoreValid() const;
    // Writes the store; raises an error event on failure.
    virtual void SaveStore();
    // The user declined saving ("No"): nothing of this store is written any more.
    void SetDiscardChanges(bool discard) { m_discard = discard; }
    bool DiscardChanges() const { return m_discard; }
    // Saves a changed, not discarded store; reports a failure (module) and returns false.
    bool SaveIfModified(const QString& module);

    // ---- workspace state
    // Records StorePath() in the kind's workspace list unless listed.
    void SaveCustomState();
    // Deletes this store's entries (naming its path or its file) from the kind's
    // workspace list. Finding and resolving entries: WS_FindStoreEntry and
    // WS_ResolveStoreEntry.
    void DropCustomState();

    // ---- pane operations
    virtual void AttachClassConfig(const DovraField& settings);
    DovraField ClassConfig() const { return m_classConfig; }
    virtual QString ClassConfigKey() const { return QStringLiteral("CWFolioView"); }
    virtual bool IsRemovableItem(QTreeWidgetItem* item) const;
    // Shows the store: the base drops the tree's binding and the bold item.
    virtual void RefreshView();
    bool IsFolderItem(QTreeWidgetItem* item) const;
    bool IsRootItem(QTreeWidgetItem* item) const;
    // Sorts the children of the item's node by upper-cased name.
    void SortByName(QTreeWidgetItem* item);
    // New Folder below the root or a folder item: the first free of "Folder",
    // "Folder(0)".."Folder(8)"; null when all are taken.
    DovraField NewFolder(QTreeWidgetItem* item);
    // Has the frame take this pane away (posts the drop message; lParam
    // non-zero only when `save`).
    void PostRelease(bool save);
    // The Release command: a changed store asks the save question first
    // (Cancel ends, Yes saves now, No writes nothing), then the removal
    // question; only its Yes posts the release.
    void OnRelease();

    // ---- event-set service
    // The peer-message map that binds the three requests; panes that answer
    // them chain their own map to it (or use it as theirs).
    static const Qelp_MSGMAP* EventSetMsgMap();
    virtual int On_WSEventsReg(QelpeerMsg* msg);
    virtual int On_WSEventsEdit(QelpeerMsg* msg);
    virtual int On_WSEventsDelete(QelpeerMsg* msg);
    void PublishEvents();
    // Only the registrations whose set `concerned` accepts (empty: all).
    void PublishEvents(const std::function<bool(const DovraField& set)>& concerned);
    const QList<WSExplorerSrvCntRegs>& Registrations() const { return m_registrations; }

    int SortCommand() const { return m_nSortCmd; }
    // Remembers a sort choice (145..148) and shows its image on the sort drop-down.
    void OnSortCommand(int id);
    // The image of a sort choice, as the sort drop-down shows it.
    static QIcon SortImage(int id);
    // The toolbar's sort drop-down (null until AddSortButton).
    QToolButton* SortButton() const { return m_sortButton; }

    // ---- common commands (WSPaneCommand), on the tree's selected item
    // Runs a common command; false when it is none or disabled.
    virtual bool OnCommand(int id);
    // Whether a common command is enabled now (false for ids it does not know).
    virtual bool IsCommandEnabled(int id) const;
    // Remove of a folder item: a non-empty one asks first (Yes/No/Cancel).
    bool RemoveFolder(QTreeWidgetItem* item);
    // Command routing: the kind's own map first, then the common commands.
    bool OnCmdMsg(UINT id, VantroCmdUI* ui) override;
    bool HasCommand(UINT id) const override;

    // ---- the tree's mouse and menu hooks (defaults replaced by pane kinds)
    // Right-click at a point of the tree's viewport (global point for the menu):
    // selects the item there and shows the popup; returns the popup shown.
    virtual QMenu* OnTreeContextMenu(const QPoint& viewportPos, const QPoint& globalPos);
    // A click on an item (null: on no item).
    virtual void OnTreeClick(QTreeWidgetItem* item);
    // A double-click; the selected item is the one clicked.
    virtual void OnTreeDoubleClick(QTreeWidgetItem* item);
    // The left button pressed on an item and moved the drag distance: true when
    // a drag was started (the move is then consumed). Default: no drag.
    virtual bool OnTreeBeginDrag(QTreeWidgetItem* item)
    {
        (void)item;
        return false;
    }
    // The popup the last context menu showed (null before the first).
    QMenu* LastPopup() const { return m_lastPopup; }
    // The folder property list of command 32788 for a folder item; false when
    // nothing was started (no window, no folder, or shown already).
    bool ShowFolderProperties(QTreeWidgetItem* item);
    const QUuid& FolderListGuid() const { return m_folderList; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    // Takes over `mgr`, entering it into the attached stores; raises (and
    // deletes mgr) when a store of its root name is attached already.
    void AdoptStoreMgr(VantroMgr* mgr);
    // Raises when the manager's root lacks the root marker.
    void CheckRootMarker(VantroMgr* mgr, const QString& module) const;
    // Binds each id to `body` (given the id): it runs, in the three-way catch with
    // `module`, only while `enabled` holds, and the update handler follows `enabled`.
    void BindCommands(std::initializer_list<int> ids, const QString& module, std::function<void(int)> body,
                      std::function<bool()> enabled);
    // Adds the sort drop-down to the toolbar: it drops down the first popup of
    // `table`, whose entries are updated against this pane before it shows.
    QToolButton* AddSortButton(const std::vector<VantroMenuItem>& table);
    // Sink SNK_Properties for a pane's own lists: an edit of one of `lists` while
    // the property window shows it repaints the pane and answers 1; else 0.
    int RepaintOnListEdit(WPARAM wParam, LPARAM lParam, std::initializer_list<QUuid> lists);
    // Binds the tree control to the store's root (for RefreshView overrides)
    // and has the pane follow the store's changes.
    void BindTreeToRoot();
    // A change the store announced (WM_APP_TRIGUPDATE, INSERT or DELETE) at
    // `changed`, void when the item is gone (a deletion is delivered after the
    // removal). Runs on the user-interface thread under the pane's error guard.
    virtual void OnStoreChanged(quint32 message, const DovraField& changed);
    // Releases the store without saving (remove from the attached list, delete).
    void ReleaseStoreMgr();
    // The folder page's rows.
    static void FillFolderProperties(CQelpropertiesWnd* wnd, const DovraField& folder);

    VantroMgr* m_pVantroMgr = nullptr;
    QString m_strFilename;
    QMenu* m_lastPopup = nullptr;   // the popup the last context menu showed

private:
    // The request's answer when the sender is not one of this process's targets.
    bool IsInProcessRequest(const QelpeerMsg* msg) const;
    int RunEventRequest(QelpeerMsg* msg, const QString& module, const QString& advice,
                        const std::function<int(DovraField& set)>& body);

    QMenu* m_defaultMenu = nullptr;
    QUuid m_folderList = QUuid::createUuid();
    Qelpos m_folderShown = 0;
    // The item a left press began on (by position, so a refresh cannot leave it dangling).
    Qelpos m_pressQelpos = QelposNone;
    QPoint m_pressPoint;
    WSPaneHost* m_host = nullptr;
    CVantroTreeCtrl* m_wndTree = nullptr;
    QToolBar* m_toolBar = nullptr;
    QToolButton* m_sortButton = nullptr;
    DovraField m_classConfig;
    QString m_kind;
    QString m_strClassLabel;
    QString m_rootMarker;
    int m_controlId = 0;
    UINT m_dropMessage = 0;
    QString m_releaseSaveQuestion;
    QString m_releaseQuestion;
    int m_nSortCmd = 145;
    bool m_discard = false;
    QList<WSExplorerSrvCntRegs> m_registrations;
};
