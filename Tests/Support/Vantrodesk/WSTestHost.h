#pragma once
// Test equipment: what a pane knows of the frame, without a frame. It holds the
// workspace the pane records its store in; the pane's release message goes nowhere.
#include "CWSExplorerView.h"
#include "VantroMgr.h"

#include <memory>

class WSTestHost : public WSPaneHost
{
public:
    VantroMgr* Workspace() const override { return ws.get(); }
    QObject* FrameWindow() const override { return nullptr; }
    std::unique_ptr<VantroMgr> ws;
};
