/*
 * Keeps one list of the nested loops now running and one of the actions waiting for them. A
 * VantroModalLoop adds its entry when constructed; its destructor removes the entry and then walks
 * the waiting list, queuing what no remaining loop holds back. Ending loops on request only closes
 * their windows: an entry stays listed until the code that ran the loop leaves its scope, which is
 * why a close goes through the waiting list. Both lists are shared by all callers without a lock.
 */
#include "DovrauiModal.h"

#include <QEvent>
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace DovrauiModal_detail {

struct Loop {
    int id;
    QPointer<QObject> owner;
    QPointer<QObject> window;
};

struct Waiting {
    QPointer<QObject> window;
    bool any;   // waits for every loop, whatever its owner
    QString key;
    std::function<void()> then;
};

QList<Loop>& Loops()
{
    static QList<Loop> loops;
    return loops;
}

QList<Waiting>& Waitings()
{
    static QList<Waiting> waiting;
    return waiting;
}

bool Inside(const QObject* o, const QObject* window)
{
    // Starts at the object itself, so a loop owned by the window counts as inside it; a null owner
    // is inside nothing.
    for (; o; o = o->parent())
        if (o == window)
            return true;
    return false;
}

bool Shown(QObject* w)
{
    auto* widget = qobject_cast<QWidget*>(w);
    return widget && widget->isVisible();
}

// Hands on what no loop holds back any more.
void Release()
{
    QList<Waiting>& waiting = Waitings();
    for (qsizetype i = 0; i < waiting.size();) {
        Waiting& w = waiting[i];
        // The window was destroyed, so its entry goes; the next one slides into index i, which
        // therefore stays.
        if (!w.any && !w.window) {
            waiting.removeAt(i);
            continue;
        }
        if (Vantro_ModalLoopUnder(w.any ? nullptr : w.window.data())) {
            ++i;
            continue;
        }
        QObject* context = w.any ? QCoreApplication::instance() : w.window.data();
        // Moved out first, since w refers to the element removed next.
        std::function<void()> then = std::move(w.then);
        waiting.removeAt(i);
        // Queued: the code that ran the loop returns first.
        if (context)
            QTimer::singleShot(0, context, std::move(then));
    }
}

// Defers the close of a document window while a loop runs under it.
class CloseHold : public QObject
{
public:
    explicit CloseHold(QWidget* window) : QObject(window), m_window(window) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_window || e->type() != QEvent::Close || !Vantro_ModalLoopUnder(m_window))
            return false;
        // The dialogs and popups of the window are left by their own close first.
        e->ignore();
        // This close() comes through the filter again, so a loop begun meanwhile defers it anew.
        Vantro_AfterEndingModalLoops(m_window, QStringLiteral("close"), [w = QPointer<QWidget>(m_window)] {
            if (w)
                w->close();
        });
        return true;
    }

private:
    QWidget* m_window;
};

} // namespace DovrauiModal_detail

using namespace DovrauiModal_detail;

VantroModalLoop::VantroModalLoop(QObject* owner, QObject* loopWindow)
{
    static int next = 0;
    m_id = ++next;
    Loops().append({m_id, owner, loopWindow});
}

VantroModalLoop::~VantroModalLoop()
{
    QList<Loop>& loops = Loops();
    // Found by id, so loops need not end in the reverse of the order they began.
    for (qsizetype i = 0; i < loops.size(); ++i)
        if (loops[i].id == m_id) {
            loops.removeAt(i);
            break;
        }
    Release();
}

bool Vantro_ModalLoopUnder(const QObject* window)
{
    for (const Loop& l : Loops())
        if (!window || Inside(l.owner.data(), window))
            return true;
    return false;
}

bool Vantro_EndModalLoopsUnder(const QObject* window)
{
    // A copy: a close may open a question (a loop of its own) or end a loop.
    const QList<Loop> loops = Loops();
    bool ending = true;
    for (qsizetype i = loops.size() - 1; i >= 0; --i) {
        const Loop& l = loops[i];
        if (window && !Inside(l.owner.data(), window))
            continue;
        if (!l.window) {
            ending = false;
            continue;
        }
        if (Shown(l.window.data()))
            QMetaObject::invokeMethod(l.window.data(), "close", Qt::DirectConnection);
        // Looked at again because close() may have been refused, or may have deleted the window.
        if (l.window && Shown(l.window.data()))
            ending = false;
    }
    return ending;
}

void Vantro_AfterModalLoops(QObject* window, const QString& key, std::function<void()> then)
{
    if (!Vantro_ModalLoopUnder(window)) {
        then();
        return;
    }
    QList<Waiting>& waiting = Waitings();
    // A destroyed window reads as null too; comparing any as well keeps its entry from matching a
    // request that waits for every loop.
    for (Waiting& w : waiting)
        if (w.any == !window && w.window == window && w.key == key) {
            w.then = std::move(then);
            return;
        }
    waiting.append({window, !window, key, std::move(then)});
}

bool Vantro_AfterEndingModalLoops(QObject* window, const QString& key, std::function<void()> then)
{
    // Closing the windows does not unregister their loops at once, so then may still have to wait
    // for the destructors.
    if (Vantro_ModalLoopUnder(window) && !Vantro_EndModalLoopsUnder(window))
        return false;
    Vantro_AfterModalLoops(window, key, std::move(then));
    return true;
}

void Vantro_HoldCloseWhileModal(QWidget* window)
{
    if (window)
        window->installEventFilter(new CloseHold(window));
}

void Vantro_CloseAfterModalLoops(QWidget* window)
{
    if (!window)
        return;
    if (!Vantro_ModalLoopUnder(window)) {
        window->close();
        return;
    }
    // The result is not looked at: a window that stays only delays the close.
    Vantro_EndModalLoopsUnder(window);
    // Again once they have ended: a loop begun meanwhile is waited for too.
    Vantro_AfterModalLoops(window, QStringLiteral("close"), [w = QPointer<QWidget>(window)] {
        if (w)
            Vantro_CloseAfterModalLoops(w);
    });
}
