#pragma once
// Window and thread messages carried as Qt events, so that the system's message
// numbers (0x8107, 0x9FFF, WM_APP + n, ...) keep their meaning on Qt.
//
// A "window" is any QObject; it receives a VantroMessageEvent in QObject::event()
// (or customEvent()). Posting is thread-safe; the event is delivered on the
// receiver's thread by the Qt event loop. Thread messages go to the object set
// with Vantro_SetThreadMessageTarget (the application's handler).
#include <QEvent>
#include <cstdint>

class QObject;

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

class VantroMessageEvent : public QEvent
{
public:
    VantroMessageEvent(UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(Type()), m_message(message), m_wParam(wParam), m_lParam(lParam) {}
    static QEvent::Type Type();   // one registered Qt event type for every message number

    UINT message() const { return m_message; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }
    // Set by the receiver of a sent (not posted) message.
    LRESULT result = 0;

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
};

// Queues the message for the window; returns false when window is null.
bool Vantro_PostMessage(QObject* window, UINT message, WPARAM wParam, LPARAM lParam);
// Delivers the message now, on the calling thread (the window must live on it);
// returns the receiver's result.
LRESULT Vantro_SendMessage(QObject* window, UINT message, WPARAM wParam, LPARAM lParam);
// Thread messages: posted to the application's message target.
void Vantro_SetThreadMessageTarget(QObject* target);
QObject* Vantro_ThreadMessageTarget();
bool Vantro_PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
