#pragma once
// What the Workspace Explorer needs from the window that hosts it (the main
// frame), so that the pane never reaches above its own floor: the open
// workspace, its saving, its changed settings, the hub the pane joins and the command route the
// pane's unhandled commands continue on. Tests implement it with a fake.
//
// Ownership: the host outlives the pane and keeps the workspace store; the
// pane only borrows the pointers it gets. Threads: user-interface thread.
// "No value": WorkspaceMgr() is null while no workspace is open; the hub and
// the command route may be null (the pane then stands alone).
class QelpeerTarget;
class VantroCmdTarget;
class VantroMgr;

class WSExplorerHost
{
public:
    virtual ~WSExplorerHost() = default;
    // The open workspace, or null.
    virtual VantroMgr* WorkspaceMgr() const = 0;
    // Saves the open workspace to its own file (compact: tidy the store while
    // at it) and brings the frame's title up to date. A failure is reported
    // by the host; false then.
    virtual bool SaveWorkspace(bool compact) = 0;
    // The workspace's settings ("Config": the trading and news addresses) were
    // changed in its dialog; the host takes them now.
    virtual void WorkspaceConfigChanged() {}
    // The hub target the pane registers under; null: none.
    virtual QelpeerTarget* HubTarget() const { return nullptr; }
    // Where commands the pane does not handle go next (the frame routes
    // "Properties..." to the active chart view); null: nowhere.
    virtual VantroCmdTarget* FrameCmdTarget() const { return nullptr; }
};
