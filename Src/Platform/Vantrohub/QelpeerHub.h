#pragma once
// QelpeerHub: a named hub ("MFC", "ODBC") and the root of a tree of targets.
//
// Messages addressed to the hub's name are dispatched to the hub itself and to
// the targets registered below it (see Vantrohub.h, "Dispatch"). Where that
// runs depends on the hub:
//   - with a user-interface pump (CreateVantroPump): on the user-interface
//     thread, through the pump's window and the Qt event loop;
//   - else, once SpawnHub has run: on the hub's own thread;
//   - else: on the user-interface thread through the framework's dispatcher.
#include "QelpeerTarget.h"

class QelpeerHub : public QelpeerTarget
{
public:
    explicit QelpeerHub(QAnyStringView hubName);
    // Closes the hub (CloseHub) and unregisters it.
    ~QelpeerHub() override;

    QString GetHubName() const;
    Qelpaddr GetQelpaddr() const { return Qelpaddr(GetHubName()); }

    // The id of the hub's thread; 0 until SpawnHub and after CloseHub.
    unsigned GetHubID() const;
    // Starts the hub's thread (once; a second call returns the same id).
    unsigned SpawnHub();
    // Stops the hub's thread and drops the traffic still queued for it. A hub
    // that has a user-interface pump keeps it. Returns 1 when a thread ran.
    int CloseHub();
};
