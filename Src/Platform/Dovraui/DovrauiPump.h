#pragma once
// Message pumping until posted requests are done, and window broadcasts.
//
// RunMsgPump2Completion lets the caller wait, on its own thread, for the work
// that it (or a handler it triggered) has posted: a chart asked of the view, a
// Cancel posted before a Run. It never waits for outside events: it stops when
// the queue has been drained or when the bound is reached, whichever is first.
//
// Broadcasts deliver one message number to every window that registered for
// it (the store panes for WM_APP_SAVESTORES and WM_APP_BOLDACTIVEITEM).
#include "DovrauiMessage.h"
#include <functional>

class QString;

// Delivers the events pending on the calling thread, and those that their
// handlers post in turn, until a round delivers no posted work or timeoutMs
// passes. Returns true when the queue was drained within the bound. When it was
// not and `pending` is given, it receives what the last round delivered (event
// numbers and receivers), the work that kept the pump busy; empty when drained.
bool RunMsgPump2Completion(int timeoutMs = 2000, QString* pending = nullptr);

// Pumps the calling thread's events until done() holds or timeoutMs passes;
// returns done(). For requests whose completion the caller can observe.
bool RunMsgPump2Until(const std::function<bool()>& done, int timeoutMs = 2000);

// Registers (enable non-zero) or unregisters (enable 0) the window for the
// message number. Registering twice keeps one entry. A window that is destroyed
// drops out by itself. Returns false for a null window.
bool CWnd_BCastRegister(QObject* window, UINT message, int enable = 1);

// Removes every registration of the window; returns how many there were.
int CWnd_BCastCancel(QObject* window);

// Whether the window is registered for the message number.
bool CWnd_BCastIsRegistered(QObject* window, UINT message);

// Delivers the message to every window registered for it, in order of
// registration: sent (synchronously) to windows of the calling thread, posted to
// windows of other threads. Returns the number of windows reached.
int CWnd_BCastMessage(UINT message, WPARAM wParam, LPARAM lParam);
