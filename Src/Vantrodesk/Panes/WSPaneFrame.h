#pragma once
// WSPaneFrame: the main frame's side of the attachment panes, for every
// registered kind alike: the slot tables, the factory, docking as a tab, the
// remover, workspace restore and close, and the New, Attach and Release
// commands. The frame creates one and forwards its workspace messages and the
// kinds' commands (HandlesCommand/OnCommand/IsCommandEnabled); the kinds' drop
// messages posted to the frame window are taken here (an event filter).
//
// Saving rules: only changed stores are written; a "No" to the corrupted-store
// question or a Release without save writes nothing (the pane is told to
// discard). Restore keeps the entry of a store that fails to open (tried again
// next time) and drops the entry of a store that got no pane, without passing
// over the entry that follows it. Workspace lists of kinds not registered are
// left as they are (one line on standard error).
//
// Ownership: owns the panes in its table (deleted by RemovePane and in the
// destructor, which saves nothing it was not asked to); the frame window, hub
// and Workspace Explorer dock are the caller's and outlive it. Threads:
// user-interface thread only. "No value": a null pane is a free slot; a null
// factory result leaves the reason as the thread's last error event.
#include "CWSExplorerView.h"
#include "WSPaneKind.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

class QDockWidget;
class QMainWindow;
class QelpeerTarget;

class WSPaneFrame : public QObject, public WSPaneHost
{
    Q_OBJECT
public:
    // `hub`: the target panes register under (65409); `explorer`: the dock new
    // panes join as tabs when no pane of their kind is there; `workspace`
    // returns the open workspace.
    WSPaneFrame(QMainWindow* frame, QelpeerTarget* hub, QDockWidget* explorer,
                std::function<VantroMgr*()> workspace);
    ~WSPaneFrame() override;

    VantroMgr* Workspace() const override { return m_workspace ? m_workspace() : nullptr; }
    QObject* FrameWindow() const override;
    QObject* ActiveView(int templateKind) const override { return ActiveViewOf ? ActiveViewOf(templateKind) : nullptr; }
    QObject* CurrentView() const override { return CurrentViewOf ? CurrentViewOf() : nullptr; }
    // The frame's record of the last activated view of a kind (set by the frame).
    std::function<QObject*(int templateKind)> ActiveViewOf;
    std::function<QObject*()> CurrentViewOf;

    // ---- one kind (by list item)
    // The first free slot's new pane, or null (limit reached, window not made,
    // kind not registered) with the reason as the last error event. A pane whose
    // caption has a place kept in the window's layout (a restored window state, or a
    // pane of that caption removed earlier) takes that place, and *placed (when given)
    // is set true; else it is docked at its kind's side and *placed is false.
    CWSExplorerView* CreatePane(const QString& kind, bool* placed = nullptr);
    // Makes the pane a tab of the last pane of its kind, else of the Workspace Explorer;
    // a kind docked on the right joins the window docked there.
    void DockAsTab(CWSExplorerView* pane);
    // Takes the pane out of the layout, records (keep) or drops its workspace
    // entry and deletes it. Returns null.
    CWSExplorerView* RemovePane(CWSExplorerView* pane, bool keep);
    // The slot table of a kind (null entries are free); empty for an unknown kind.
    QVector<CWSExplorerView*> Panes(const QString& kind) const;
    QList<CWSExplorerView*> AllPanes() const;

    // ---- workspace messages
    // Re-creates the panes every registered kind lists, each in the place the
    // window's layout kept for it, else as a tab (DockAsTab); true unless an error
    // escaped the per-store handling (reported; only the half-made pane undone).
    bool RefreshWorkspace();
    // Saves (changed stores only; corrupted ones after a Yes) and removes every pane.
    void CloseWorkspace();

    // ---- commands
    bool HandlesCommand(int id) const;
    // New/Attach need an open workspace.
    bool IsCommandEnabled(int id) const;
    bool OnCommand(int id);
    // The pane of a kind a ribbon Release acts on; null when none is open.
    CWSExplorerView* ReleaseTarget(const WSPaneKind& kind) const;
    void OnNew(const QString& kind);
    void OnAttach(const QString& kind);
    // A drop message of some kind: true when it is one (result is then 1).
    bool OnDropMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnDrop(const QString& kind, WPARAM wParam, LPARAM lParam);

    // Whether Shift is down (Attach's redirect); tests replace it.
    std::function<bool()> ShiftDown;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // New refuses a folder holding a store or other files; a missing folder is made.
    void CheckNewFolder(const WSPaneKind& kind, const QString& path) const;
    QVector<CWSExplorerView*>& Table(const WSPaneKind& kind);
    // The kind's chooser; New also refuses a listed path and an unusable
    // folder (reported). Empty when cancelled or refused.
    QString ChoosePath(const WSPaneKind& kind, bool forNew);
    // A new pane of the kind, `hold` gives it its store, then it is listed, docked
    // and shown; on any failure the pane goes again (keep false), unseen, before
    // the failure is reported.
    void InNewPane(const WSPaneKind& kind, const QString& module, const std::function<void(CWSExplorerView*)>& hold);

    QMainWindow* m_frame;
    QelpeerTarget* m_hub;
    QPointer<QDockWidget> m_explorer;
    std::function<VantroMgr*()> m_workspace;
    QHash<QString, QVector<CWSExplorerView*>> m_slots;
};
