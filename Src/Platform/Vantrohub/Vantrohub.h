#pragma once
// The peer-message framework in one include: hubs, targets, messages,
// addresses, sinks, pumps and threads.
//
// Start-up and clean-up
//   StartupVantro(64) starts the framework on the user-interface thread (the
//   thread of the QCoreApplication, else the caller's). Any call of the
//   framework starts it on first use as well. CleanupVantro() closes every pump
//   and hub thread, closes every sink and drops queued traffic; targets stay
//   registered until they are destroyed.
//
// Threads and ids
//   Every thread that touches the framework gets a non-zero id (VantroThreadID).
//   A pump's id and a hub's id are the ids of their threads; a user-interface
//   pump's id stands for the user-interface thread. QelpeerContext(id) is true
//   on that thread.
//
// Delivery
//   Everything is queued; nothing is called on the poster's stack.
//   - A target's home is the hub its first registration chain reaches (a hub
//     is its own home); targets without a hub live on the user-interface thread.
//   - Traffic for a home with a user-interface pump, or for none, is posted to
//     a window as VantroMessageEvent(0x9FFF, job, tag) and run by
//     CWnd_OnQelpeerTarget on the user-interface thread, through the Qt event
//     loop (no locks are needed there). Traffic for a home with a hub thread
//     runs on that thread.
//   - Sink calls go to each subscriber's home. Messages are dispatched on the
//     home of the hub they are addressed to, or, for replies, of their owner.
//   - Queues are FIFO per thread.
//   - ClosePump and CloseHub wait for the job running on that thread: a job
//     that waits for something (the SQL hub's back-pressure) must also stop
//     waiting when VantroPumpClosing() turns true.
//
// Dispatch of a message (at the hub of its to-address; the tree below the hub
// is walked depth first in registration order, the hub first):
//   - A request: every target whose map has a Request entry of that name is
//     called once (handlers that serve only their own messages test
//     HasOwnership).
//   - Replies (Reflect, Exception, and responses made by ResponseFactory) go
//     to their owner first; when the owner has no entry or returns 0, they are
//     handed on through the tree until a handler returns non-zero. A reply
//     whose owner has been destroyed is offered to the tree alone.
//   - An error reply takes, per target, the Catch entry of the failed
//     request's name, else the Exception entry ("VantroException").
//   - Exceptions that a handler lets out are reported as error events
//     (Qelpevent::Cancel) and the dispatch goes on.
//
// Trigger delivery
//   While the framework runs it owns the data tree's trigger posting
//   (VantroMgr_SetTriggerPost): triggers raised on any thread are posted to the
//   subscribed window as DovraTriggerEvent and so arrive on the window's thread
//   through its event loop. CleanupVantro restores the previous hook.
#include "Qelpaddr.h"
#include "QelpeerHub.h"
#include "QelpeerMsg.h"
#include "QelpeerTarget.h"
#include <QString>

class QEvent;
class QObject;

// --- Start-up and clean-up -----------------------------------------------------
// Starts the framework; maxHubs bounds the number of hub threads running at
// once (SpawnHub beyond it returns 0). Returns 1 (also when already started).
int StartupVantro(int maxHubs = 64);
void CleanupVantro();
bool VantroIsStarted();

// --- Threads -------------------------------------------------------------------
unsigned VantroThreadID();     // the calling thread's id
unsigned VantroUIThreadID();   // the user-interface thread's id

// Queued and running jobs: id -1 (or 0) counts the whole framework, a pump, hub
// or user-interface pump id counts that one queue.
int GetVantroCount(int id = -1);
// The jobs the calling thread is inside now (0 outside any handler; 1 in a handler, also
// while it runs a modal dialog whose loop delivers further jobs). They are part of
// GetVantroCount until they return, so a wait for the framework to fall idle from within
// such a handler waits for GetVantroCount(-1) == GetVantroCallDepth().
int GetVantroCallDepth();
// Waits until the whole framework's count, less that of queue `exceptId` (0:
// none), is at most `limit`, or `timeoutMs` has passed; true when it is. Wakes
// when a job's end (or a dropped queue) brings the count there, not at every
// job's end, so a producer can hold back for a slow consumer without polling.
bool WaitVantroCountAtMost(int limit, unsigned exceptId, int timeoutMs);

// --- User-interface pumps -----------------------------------------------------------
// Makes the hub's traffic run on the user-interface thread: jobs are posted to
// window (null: the framework's dispatcher) as message 0x9FFF; the window hands
// each such event to CWnd_OnQelpeerTarget (or Vantro_HandleHubEvent). hubId is
// the hub's id as GetHubID returns it (0 is accepted: the hub need not have a
// thread). Returns the pump id, 0 for a null hub.
unsigned CreateVantroPump(unsigned hubId, QAnyStringView name, QelpeerHub* hub, QObject* window = nullptr);
// Detaches the pump from its hub; its queued jobs are dropped. 1 when it existed.
int CloseVantroPump(unsigned pumpId);

// Runs the job that an event 0x9FFF carries, on the calling (user-interface)
// thread. Returns 1 when a job ran, 0 for an unknown or dropped job. Exceptions
// of the handler are reported by the framework, never let out.
int CWnd_OnQelpeerTarget(WPARAM wParam, LPARAM lParam);
// For a window's event(): true when e was the framework's 0x9FFF event (it
// has then run).
bool Vantro_HandleHubEvent(QEvent* e);

// The framework's own dispatcher window on the user-interface thread (lives
// until the process ends).
QObject* VantroDispatcherWindow();

// --- Worker pumps (on a pump's own thread, inside its worker) ---------------------
// Delivers the jobs queued for the calling pump, waiting up to timeoutMs for the
// first when none is queued (0: no wait, -1: until one comes or the pump
// closes). Returns 0 when nothing ran, 1 when jobs ran and the queue is empty,
// 2 when more are queued (call again without waiting). *status (may be null)
// becomes 1 when the pump is being closed (leave the worker), else 0.
int PumpVantro(int timeoutMs, int* status);
// A file descriptor that polls readable while jobs are queued for the calling
// pump or the pump is being closed; PumpVantro resets it. Wait on it together
// with the worker's own descriptors (poll). -1 outside a pump.
int GetVantroPumpHANDLE();
// True when the calling pump is being closed.
bool VantroPumpClosing();

// --- Global sinks --------------------------------------------------------------------
// Creates the named sink, or returns the id of the open sink of that name.
// Sink ids are never reused, so a closed sink stays invalid.
unsigned VantroSinkCreate(QAnyStringView name);
// Id of the open global sink of that name, 0 when none.
unsigned VantroSinkLookup(QAnyStringView name);
// Subscribes target to code on the sink (once per target and code). 1 when
// the sink is open and target not null.
int VantroSinkRegister(unsigned sink, QelpeerTarget* target, unsigned code);
// Drops target's subscription to code (0: every code); returns how many.
int VantroSinkCancel(unsigned sink, QelpeerTarget* target, unsigned code);
// Non-zero while the sink is open.
int VantroSinkIsValid(unsigned sink);
// Closes the sink; queued calls of it are dropped. 1 when it was open.
int VantroSinkClose(unsigned sink);
// Queues the call for `to` alone (it must be alive; it needs no subscription),
// or for every subscriber of code when to is null. Returns the calls queued.
int PostVantroSink(unsigned sink, unsigned code, QelpeerTarget* to, WPARAM wParam, LPARAM lParam);
int PostVantroSink(unsigned sink, unsigned code, QelpeerTarget* to, const DovraField* field, WPARAM wParam, LPARAM lParam);

// --- Miscellaneous --------------------------------------------------------------------
// The local machine's host name (empty when unknown).
QString WSA_GetHostName();
