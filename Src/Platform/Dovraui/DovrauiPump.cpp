#include "DovrauiPump.h"
#include <QCoreApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QStringList>
#include <vector>

namespace DovrauiPump_detail {

QEvent::Type SentinelType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Receives the marker event that closes one round of the pump.
class Sentinel : public QObject
{
public:
    bool seen = false;
    bool event(QEvent* e) override
    {
        if (e->type() == SentinelType()) {
            seen = true;
            return true;
        }
        return QObject::event(e);
    }
};

// Counts posted work delivered on the main thread while a round runs: window
// and thread messages, queued calls and other custom events. Paints, timers and
// input are not work that someone posted and waits for, and neither are the calls
// Qt's animation driver queues to itself to start and stop its ticks (a layout
// pass moves the docks by animations, and a window that lays itself out again on
// each paint would otherwise keep every round busy).
//
// As an application filter it calls members of every receiver in the process, the web
// engine's objects among them, whose library is built without type information: UBSan's
// vptr check takes those live objects for broken ones, so this filter goes without that
// one check (the class tests call qt_metacast here, not the inline inherits(), which
// would be checked on its own).
#if defined(__clang__) || defined(__GNUC__)
#define DOVRAUI_ANY_RECEIVER __attribute__((no_sanitize("vptr")))
#else
#define DOVRAUI_ANY_RECEIVER
#endif
class WorkCounter : public QObject
{
public:
    int count = 0;
    // What the round delivered, for a caller that asks what kept the pump busy.
    bool describe = false;
    QStringList seen;
    DOVRAUI_ANY_RECEIVER bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == SentinelType())
            return false;
        if (t == QEvent::MetaCall
            && (receiver->qt_metacast("QAbstractAnimationTimer") || receiver->qt_metacast("QUnifiedTimer")))
            return false;
        if (t == QEvent::MetaCall || t >= QEvent::User) {
            ++count;
            if (describe && seen.size() < 8) {
                QString what = QStringLiteral("event %1 to %2").arg(int(t)).arg(QString::fromLatin1(receiver->metaObject()->className()));
                if (!receiver->objectName().isEmpty())
                    what += QStringLiteral(" \"%1\"").arg(receiver->objectName());
                if (!seen.contains(what))
                    seen.append(what);
            }
        }
        return false;
    }
};

struct Registration {
    QPointer<QObject> window;
    QObject* key;   // identity even after the window is gone
    UINT message;
};

QMutex& RegistryMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<Registration>& Registry()
{
    static std::vector<Registration> registry;
    return registry;
}

void DropDeadLocked()
{
    auto& reg = Registry();
    std::erase_if(reg, [](const Registration& r) { return r.window.isNull(); });
}

} // namespace DovrauiPump_detail

bool RunMsgPump2Completion(int timeoutMs, QString* pending)
{
    using namespace DovrauiPump_detail;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;

    QElapsedTimer clock;
    clock.start();
    const bool mainThread = QThread::currentThread() == app->thread();
    WorkCounter counter;
    counter.describe = pending != nullptr;
    if (mainThread)
        app->installEventFilter(&counter);

    // A round ends when its marker arrives: everything posted before it has been
    // delivered by then. Work posted during the round comes after the marker and
    // is taken by the next round. Off the main thread the work cannot be counted,
    // so one round is all that is done there.
    constexpr int kMaxRounds = 32;
    bool drained = false;
    for (int round = 0; round < kMaxRounds; ++round) {
        Sentinel sentinel;
        counter.count = 0;
        counter.seen.clear();
        QCoreApplication::postEvent(&sentinel, new QEvent(SentinelType()), Qt::LowEventPriority - 1);
        while (!sentinel.seen && clock.elapsed() <= timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!sentinel.seen) {
            QCoreApplication::removePostedEvents(&sentinel, SentinelType());
            if (pending)
                counter.seen.prepend(QStringLiteral("a round's events not all delivered within %1 ms").arg(timeoutMs));
            break;
        }
        if (!mainThread || counter.count == 0) {
            drained = true;
            break;
        }
        if (clock.elapsed() > timeoutMs)
            break;
    }
    if (mainThread)
        app->removeEventFilter(&counter);
    if (pending)
        *pending = drained ? QString() : counter.seen.join(QStringLiteral("; "));
    return drained;
}

bool RunMsgPump2Until(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!done())
            QThread::yieldCurrentThread();
    }
    return true;
}

bool CWnd_BCastRegister(QObject* window, UINT message, int enable)
{
    using namespace DovrauiPump_detail;
    if (!window)
        return false;
    QMutexLocker lock(&RegistryMutex());
    DropDeadLocked();
    auto& reg = Registry();
    auto it = std::find_if(reg.begin(), reg.end(),
                           [&](const Registration& r) { return r.key == window && r.message == message; });
    if (enable) {
        if (it == reg.end())
            reg.push_back({QPointer<QObject>(window), window, message});
    } else if (it != reg.end()) {
        reg.erase(it);
    }
    return true;
}

int CWnd_BCastCancel(QObject* window)
{
    using namespace DovrauiPump_detail;
    if (!window)
        return 0;
    QMutexLocker lock(&RegistryMutex());
    auto& reg = Registry();
    const auto before = reg.size();
    std::erase_if(reg, [&](const Registration& r) { return r.key == window; });
    DropDeadLocked();
    return int(before - reg.size());
}

bool CWnd_BCastIsRegistered(QObject* window, UINT message)
{
    using namespace DovrauiPump_detail;
    QMutexLocker lock(&RegistryMutex());
    for (const auto& r : Registry())
        if (r.key == window && r.message == message && !r.window.isNull())
            return true;
    return false;
}

int CWnd_BCastMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    using namespace DovrauiPump_detail;
    // Snapshot first: a handler may register, cancel or destroy windows.
    std::vector<QPointer<QObject>> targets;
    {
        QMutexLocker lock(&RegistryMutex());
        DropDeadLocked();
        for (const auto& r : Registry())
            if (r.message == message)
                targets.push_back(r.window);
    }
    int reached = 0;
    for (const auto& target : targets) {
        QObject* window = target.data();
        if (!window || !CWnd_BCastIsRegistered(window, message))
            continue;
        if (window->thread() == QThread::currentThread())
            Vantro_SendMessage(window, message, wParam, lParam);
        else
            Vantro_PostMessage(window, message, wParam, lParam);
        ++reached;
    }
    return reached;
}
