#pragma once
// QelpeerTarget: the base of every object that takes part in peer messaging
// (panes, documents, views, chart elements, dialogs, hubs). Include
// Vantrohub.h for the whole framework (thread ids, pumps, global sinks).
//
// Registration. Targets form trees under hubs: a target is registered under a
// parent with RegisterTarget(child, 65409). A child may be registered under
// several parents (a SQL store pane sits under the hub "MFC" and under its own
// "ODBC" hub); its first registration decides its home, i.e. the thread on which
// its sink calls and its replies are delivered (see Vantrohub.h, "Delivery").
// Destruction unregisters the target everywhere, drops its sink subscriptions
// and closes the sinks it created.
//
// Message maps and sink maps. Each class that handles peer messages or sink
// calls has static tables that chain to its base class's table; lookups try
// the most derived class first. Declare them in the class with
// QELP_DECLARE_MSGMAP() / QELP_DECLARE_SNKMAP() and define them in the .cpp:
//
//   const Qelp_MSGMAP* CMyDlg::QelpeerMsgMap()
//   {
//       static const Qelp_MSGMAP map(CDialogBase::QelpeerMsgMap(), {
//           Qelp_MSGMAP::Exception(&CMyDlg::On_ConnectCatch),            // "VantroException"
//           Qelp_MSGMAP::Catch("SQLDriverConnect", &CMyDlg::On_ConnectCatch),
//           Qelp_MSGMAP::Reflect("SQLDriverConnect", &CMyDlg::On_ConnectReflect),
//           Qelp_MSGMAP::Request("DStoreStockDetailsRSP", &CMyDlg::On_StockDetails),
//       });
//       return &map;
//   }
//   const Qelp_SNKMAP* CMyView::QelpeerSnkMap()
//   {
//       static const Qelp_SNKMAP map(CViewBase::QelpeerSnkMap(), {
//           Qelp_SNKMAP::On(3057, &CMyView::On_VantroProperties),   // (DovraField*, WPARAM, LPARAM)
//           Qelp_SNKMAP::On(2846, &CMyView::On_Recalc),             // (WPARAM, LPARAM)
//       });
//       return &map;
//   }
//
// Message handlers are `int handler(QelpeerMsg*)`; sink handlers are
// `int handler(WPARAM, LPARAM)` or `int handler(DovraField*, WPARAM, LPARAM)`
// (the field is null when the post carried none). The handler's class must
// derive from QelpeerTarget without `virtual` inheritance. A handler returns
// non-zero when it took the message (see Vantrohub.h for what 0 means).
//
// Threads. Every member may be called on any thread. Handlers run on the
// thread the framework delivers them on; a handler that must run on the user-
// interface thread starts with
//     if (!QelpeerContext(VantroUIThreadID()))
//         return QelpeerContextSwap(mainWindow, 0x9FFF);
// which queues the same call, with the same arguments, for that thread.
#include "DovrauiMessage.h"
#include "Qelpaddr.h"
#include "QelpeerMsg.h"
#include <QAnyStringView>
#include <QString>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

class DovraField;
class QObject;
class QelpeerTarget;

// The registration id under which every target of the program registers.
inline constexpr unsigned QELP_REGID = 65409;
// The window message by which hub traffic reaches the user-interface thread.
inline constexpr UINT QELP_MSG_UITHREAD = 0x9FFF;

using QelpMsgHandler = int (QelpeerTarget::*)(QelpeerMsg*);
using QelpSnkHandlerWL = int (QelpeerTarget::*)(WPARAM, LPARAM);
using QelpSnkHandlerFWL = int (QelpeerTarget::*)(DovraField*, WPARAM, LPARAM);

// How a map entry calls its handler. The handler is kept as a member of QelpeerTarget
// (the maps of all classes share one entry type), but it is called on an object of its
// own class: the target is cast down to that class, which finds the class's
// QelpeerTarget base wherever it lies (a window class derives from QWidget first), and
// the handler is called with its own type. Calling the converted member pointer on the
// QelpeerTarget itself hands the handler an object that is not a QelpeerTarget at that
// address once the base is not the first one, which the sanitizers report.
using QelpMsgInvoker = int (*)(QelpeerTarget*, QelpMsgHandler, QelpeerMsg*);
using QelpSnkInvokerWL = int (*)(QelpeerTarget*, QelpSnkHandlerWL, WPARAM, LPARAM);
using QelpSnkInvokerFWL = int (*)(QelpeerTarget*, QelpSnkHandlerFWL, DovraField*, WPARAM, LPARAM);

namespace QelpeerTarget_invoke {
template <class T>
int Msg(QelpeerTarget* target, QelpMsgHandler h, QelpeerMsg* msg)
{
    return (static_cast<T*>(target)->*static_cast<int (T::*)(QelpeerMsg*)>(h))(msg);
}
template <class T>
int SnkWL(QelpeerTarget* target, QelpSnkHandlerWL h, WPARAM wParam, LPARAM lParam)
{
    return (static_cast<T*>(target)->*static_cast<int (T::*)(WPARAM, LPARAM)>(h))(wParam, lParam);
}
template <class T>
int SnkFWL(QelpeerTarget* target, QelpSnkHandlerFWL h, DovraField* field, WPARAM wParam, LPARAM lParam)
{
    return (static_cast<T*>(target)->*static_cast<int (T::*)(DovraField*, WPARAM, LPARAM)>(h))(field, wParam,
                                                                                             lParam);
}
} // namespace QelpeerTarget_invoke

// A message map: message name and kind -> handler.
class Qelp_MSGMAP
{
public:
    struct Entry {
        QString name;              // message name ("VantroException" for Exception entries)
        QelpCategory category;
        QelpMsgHandler handler;
        QelpMsgInvoker invoke = nullptr;   // calls handler on the target (see above)

        int Call(QelpeerTarget* target, QelpeerMsg* msg) const { return invoke(target, handler, msg); }
    };

    Qelp_MSGMAP(const Qelp_MSGMAP* base, std::initializer_list<Entry> entries)
        : m_base(base), m_entries(entries) {}

    const Qelp_MSGMAP* Base() const { return m_base; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // The first entry of that name and kind, in this map then its bases.
    const Entry* Find(const QString& name, QelpCategory category) const;

    // Entry builders.
    template <class T>
    static Entry Request(QAnyStringView name, int (T::*h)(QelpeerMsg*)) { return make(name, QelpCategory::Request, h); }
    template <class T>
    static Entry Reflect(QAnyStringView name, int (T::*h)(QelpeerMsg*)) { return make(name, QelpCategory::Reflect, h); }
    template <class T>
    static Entry Catch(QAnyStringView name, int (T::*h)(QelpeerMsg*)) { return make(name, QelpCategory::Catch, h); }
    template <class T>
    static Entry Exception(int (T::*h)(QelpeerMsg*)) { return make(QelpeerMsg::ExceptionName(), QelpCategory::Exception, h); }

private:
    template <class T>
    static Entry make(QAnyStringView name, QelpCategory c, int (T::*h)(QelpeerMsg*))
    {
        static_assert(std::is_base_of_v<QelpeerTarget, T>, "handler class must derive from QelpeerTarget");
        return Entry{name.toString(), c, static_cast<QelpMsgHandler>(h), &QelpeerTarget_invoke::Msg<T>};
    }

    const Qelp_MSGMAP* m_base;
    std::vector<Entry> m_entries;
};

// A sink map: sink code -> handler.
class Qelp_SNKMAP
{
public:
    struct Entry {
        unsigned code;
        QelpSnkHandlerWL wl = nullptr;     // int (WPARAM, LPARAM)
        QelpSnkHandlerFWL fwl = nullptr;   // int (DovraField*, WPARAM, LPARAM)
        QelpSnkInvokerWL invokeWL = nullptr;    // call them on the target (see above)
        QelpSnkInvokerFWL invokeFWL = nullptr;
    };

    Qelp_SNKMAP(const Qelp_SNKMAP* base, std::initializer_list<Entry> entries)
        : m_base(base), m_entries(entries) {}

    const Qelp_SNKMAP* Base() const { return m_base; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    const Entry* Find(unsigned code) const;

    template <class T>
    static Entry On(unsigned code, int (T::*h)(WPARAM, LPARAM))
    {
        static_assert(std::is_base_of_v<QelpeerTarget, T>, "handler class must derive from QelpeerTarget");
        return Entry{code, static_cast<QelpSnkHandlerWL>(h), nullptr, &QelpeerTarget_invoke::SnkWL<T>, nullptr};
    }
    template <class T>
    static Entry On(unsigned code, int (T::*h)(DovraField*, WPARAM, LPARAM))
    {
        static_assert(std::is_base_of_v<QelpeerTarget, T>, "handler class must derive from QelpeerTarget");
        return Entry{code, nullptr, static_cast<QelpSnkHandlerFWL>(h), nullptr, &QelpeerTarget_invoke::SnkFWL<T>};
    }

private:
    const Qelp_SNKMAP* m_base;
    std::vector<Entry> m_entries;
};

#define QELP_DECLARE_MSGMAP()                   \
public:                                         \
    static const Qelp_MSGMAP* QelpeerMsgMap();  \
    const Qelp_MSGMAP* GetQelpeerMsgMap() const override { return QelpeerMsgMap(); }

#define QELP_DECLARE_SNKMAP()                   \
public:                                         \
    static const Qelp_SNKMAP* QelpeerSnkMap();  \
    const Qelp_SNKMAP* GetQelpeerSnkMap() const override { return QelpeerSnkMap(); }

class QelpeerTarget
{
public:
    explicit QelpeerTarget(QAnyStringView name = {}, unsigned flags = 0);
    // Spelled as the callers construct it: QelpeerTarget(nullptr, 0).
    QelpeerTarget(std::nullptr_t, unsigned flags) : QelpeerTarget(QAnyStringView(), flags) {}
    // A copy is a new, unregistered target with the same name and flags; it
    // shares no registration, subscription or sink with the original.
    QelpeerTarget(const QelpeerTarget& other);
    // Copies name and flags; this target keeps its own identity and registrations.
    QelpeerTarget& operator=(const QelpeerTarget& other);
    virtual ~QelpeerTarget();

    // Unregisters now and waits for calls into this target running on other
    // threads to end. The destructor does this; a class whose handlers may run
    // on another thread calls it first thing in its own destructor, so that no
    // call reaches a half-destroyed object.
    void DetachTarget();

    // Identity: a process-unique, never reused non-zero id.
    unsigned GetTargetID() const { return m_id; }
    QString GetTargetName() const;
    unsigned GetTargetFlags() const;

    // The framework's base maps (no entries); every class's maps chain here.
    static const Qelp_MSGMAP* QelpeerMsgMap();
    static const Qelp_SNKMAP* QelpeerSnkMap();
    virtual const Qelp_MSGMAP* GetQelpeerMsgMap() const { return QelpeerMsgMap(); }
    virtual const Qelp_SNKMAP* GetQelpeerSnkMap() const { return QelpeerSnkMap(); }

    // --- Registration ---------------------------------------------------------
    // Registers child under this target (regId: QELP_REGID). Registering the
    // same pair again does nothing. Returns 1; 0 for a null child, the target
    // itself, or a registration that would make a cycle.
    int RegisterTarget(QelpeerTarget* child, unsigned regId = QELP_REGID);
    // Removes the registration of child under this target; returns 1 if it existed.
    int UnregisterTarget(QelpeerTarget* child);
    // True when registered under at least one parent.
    bool IsRegistered() const;
    // The address of the hub this target belongs to (its first registration's
    // chain; a hub's own address for a hub); empty when it reaches no hub.
    Qelpaddr GetQelpaddrHub() const;

    // --- Messages ---------------------------------------------------------------
    // Marks this target as the sender of msg (replies come back here first).
    void AssignOwnership(QelpeerMsg& msg) const;
    bool HasOwnership(const QelpeerMsg& msg) const;
    // Queues msg for delivery; returns 1 when taken, 0 when its to-address names
    // no hub (or, for a reply, neither its owner nor its hub exists).
    int PostQelpeerMsg(const QelpeerMsg& msg);
    int PostQelpeerMsg(QelpeerMsg&& msg);
    // Queues several messages as PostQelpeerMsg would one after the other (each
    // routed on its own, order kept), under one lock and with one wake-up per
    // receiving thread: for a burst of replies. Takes the messages out of msgs
    // (it is left empty) and returns how many were taken.
    int PostQelpeerMsgs(std::vector<QelpeerMsg>&& msgs);
    // Posts the success reply: request sent back to its sender. Returns as PostQelpeerMsg.
    int ReflectQelpeerMsg(const QelpeerMsg& request);

    // --- Sinks (see Vantrohub.h for global sinks) --------------------------------
    // Creates a sink owned by this target, found by name with LookupTargetSink
    // from any target registered below it; closed when this target is destroyed.
    unsigned CreateTargetSink(QAnyStringView name);
    // Id of the sink of that name created by this target or the nearest target
    // above it (parents in registration order, breadth first); 0 when none.
    unsigned LookupTargetSink(QAnyStringView name) const;
    // Subscribes this target to one code of the sink; 1 when the sink is open.
    int RegisterWithTargetSink(unsigned sink, unsigned code);
    // Drops this target's subscription to code on the sink (0: all codes);
    // returns how many subscriptions were dropped.
    int CancelTargetSinkRegistration(unsigned sink, unsigned code);
    // Closes the sink: no further posts, queued calls are dropped. 1 if it was open.
    int CloseTargetSink(unsigned sink);
    // Queues one call of the sink map handler for code on every subscriber of
    // code (each subscriber once) and returns at once with the number of calls
    // queued (0 when the sink is closed or has no subscriber of that code).
    // The framework keeps its own copy of field for each call.
    int PostQelpeerSnc(unsigned sink, unsigned code, WPARAM wParam, LPARAM lParam);
    int PostQelpeerSnc(unsigned sink, unsigned code, const DovraField* field, WPARAM wParam, LPARAM lParam);
    int PostQelpeerSnc(unsigned sink, unsigned code, const DovraField& field, WPARAM wParam, LPARAM lParam);

    // --- Pumps and contexts -----------------------------------------------------
    // Starts a pump: a thread of its own, named for diagnostics. With a worker,
    // the thread runs worker() and ends when it returns; the worker serves the
    // pump's queue with PumpVantro and watches GetVantroPumpHANDLE (Vantrohub.h).
    // Without one, the thread serves its queue until the pump is closed.
    // Stores the pump id in *pumpId; returns 1 (0 when the framework cannot start it).
    int SpawnPump(std::function<void()> worker, QAnyStringView name, unsigned* pumpId);
    // Closes a pump: asks its worker to stop (PumpVantro status, the handle
    // becomes readable), waits for its thread to end and drops what is still
    // queued for it. Returns 1 when the pump existed.
    static int ClosePump(unsigned pumpId);

    // True when the calling thread is the thread of id (a thread id, a pump id,
    // a hub id or a user-interface pump id).
    static bool QelpeerContext(unsigned threadId);
    // Inside a message or sink handler: queues the call being handled (same
    // target, same handler, same arguments) for the user-interface thread,
    // through `window` (null: the framework's own dispatcher) with message
    // number `message`; the window passes the event to CWnd_OnQelpeerTarget.
    // Returns 1 when queued, 0 outside a handler.
    static int QelpeerContextSwap(QObject* window, UINT message = QELP_MSG_UITHREAD);
    // The same for the thread of a pump or hub id (a user-interface pump id or
    // VantroUIThreadID() queue it for the user-interface thread). 0 when that
    // pump is closed.
    static int QelpeerContextSwap(unsigned pumpId);

private:
    unsigned m_id;
};
