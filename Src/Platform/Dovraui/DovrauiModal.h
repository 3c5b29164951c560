#pragma once
// The nested loops the program runs for a window (a question, a dialog, a chooser, a
// popup menu) and what must wait for them. A window whose code runs such a loop is on
// the call stack below it: deleting that window, or a window inside it, from a handler
// the loop delivers (a store's announcement, a monitor's download, a script) frees what
// the loop returns into. So such a close or rebuild is asked to wait until the loops
// under the window have ended.
//
//   { VantroModalLoop running(ownerWindow, &dialog); dialog.exec(); }
//   if (Vantro_ModalLoopUnder(view))
//       Vantro_AfterModalLoops(view, "ReloadBars", [view] { view->ReloadBars(); });
//
// The prompts (DovrauiPrompt.h) and Vantro_TrackPopupMenu register their loops; code
// that runs a loop of its own registers it with VantroModalLoop. A document window
// given to Vantro_HoldCloseWhileModal never closes under a loop of its own: its close
// first closes the loops' windows (a dialog asks about what it holds, as its close box
// does) and is then done once the loops have ended. A loop's window that stays (its
// question answered Cancel) keeps what was being closed, whoever asked for the close
// (Vantro_AfterEndingModalLoops); only a window whose contents are gone closes once
// the loops have ended whatever they answered (Vantro_CloseAfterModalLoops).
//
// Ownership: nothing is owned; the windows are followed by QPointer, and what waits
// for a destroyed window is dropped. Threads: user-interface thread only. "No value":
// a null window stands for every loop.
#include <QString>
#include <functional>

class QObject;
class QWidget;

// Registers one nested loop for its lifetime. `owner`: the window the loop runs for
// (a dialog's parent, a popup's owner); `loopWindow`: the window that runs it (the
// dialog, the menu), which Vantro_EndModalLoopsUnder closes; either may be null.
class VantroModalLoop
{
public:
    VantroModalLoop(QObject* owner, QObject* loopWindow);
    // Hands on (queued) what waited for the last loop under its window.
    ~VantroModalLoop();
    VantroModalLoop(const VantroModalLoop&) = delete;
    VantroModalLoop& operator=(const VantroModalLoop&) = delete;

private:
    int m_id;
};

// True while a loop runs whose owner is `window` or lies inside it (any loop for null).
bool Vantro_ModalLoopUnder(const QObject* window);
// Closes the windows of the loops under `window` (null: all), the innermost first,
// through their own close (a dialog may ask, and may stay). True when none of them is
// shown any more, so that every loop under the window is ending; false when one stays
// or has no window to close (a question box of the scripted prompt).
bool Vantro_EndModalLoopsUnder(const QObject* window);
// Runs `then` once no loop runs under `window` (null: none at all): at once when none
// runs, else queued after the last of them has ended. A later call with the same
// window and key replaces the waiting one; it is dropped when `window` goes first.
void Vantro_AfterModalLoops(QObject* window, const QString& key, std::function<void()> then);
// Leaves the loops under `window` (null: all) through their own close and runs `then`
// once they have ended, at once when none runs. When one of their windows stays (a
// dialog whose question was answered Cancel), `then` is dropped: what was being closed
// stays. True when `then` ran or waits.
bool Vantro_AfterEndingModalLoops(QObject* window, const QString& key, std::function<void()> then);
// Makes `window` (a document window's frame) wait for the loops under it before it
// closes, whoever asks it to close; a loop's window that stays keeps it open.
void Vantro_HoldCloseWhileModal(QWidget* window);
// Closes `window` for good (what it shows is gone): at once when no loop runs under it,
// else its loops are left through their own close and it closes once they have ended,
// whatever their windows answered.
void Vantro_CloseAfterModalLoops(QWidget* window);
