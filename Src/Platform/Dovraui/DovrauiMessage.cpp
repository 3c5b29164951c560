/*
 * Wraps a message number and its two parameters in a Qt event and hands it to a QObject, queued or
 * at once. Thread messages take the queued path to one process-wide target held in an atomic
 * pointer.
 */
#include "DovrauiMessage.h"
#include <QAtomicPointer>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

namespace DovrauiMessage_detail {
QAtomicPointer<QObject> g_threadTarget;
}

QEvent::Type VantroMessageEvent::Type()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool Vantro_PostMessage(QObject* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return false;
    // On the heap because the event queue takes ownership and deletes the event after delivery.
    QCoreApplication::postEvent(window, new VantroMessageEvent(message, wParam, lParam));
    return true;
}

LRESULT Vantro_SendMessage(QObject* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return 0;
    // On the stack: sendEvent returns after delivery, and the result stays 0 unless the receiver
    // sets it.
    VantroMessageEvent ev(message, wParam, lParam);
    QCoreApplication::sendEvent(window, &ev);
    return ev.result;
}

void Vantro_SetThreadMessageTarget(QObject* target)
{
    DovrauiMessage_detail::g_threadTarget.storeRelease(target);
}

QObject* Vantro_ThreadMessageTarget()
{
    return DovrauiMessage_detail::g_threadTarget.loadAcquire();
}

bool Vantro_PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Vantro_PostMessage(Vantro_ThreadMessageTarget(), message, wParam, lParam);
}
