#pragma once
// A named peer message: from-address, to-address, name, a data-tree payload.
//
// Kinds (QelpCategory):
//   Request   - a new message, or a response built with ResponseFactory;
//   Reflect   - the success reply: the request sent back to its sender
//               (QelpeerTarget::ReflectQelpeerMsg);
//   Exception - the error reply "VantroException" (ExceptionFactory): it carries
//               the error event and, as part 1, a copy of the failed request.
//
// Messages are values. Posting copies the message into the framework (or moves
// it, from an rvalue), so the poster keeps or drops its own object as it likes;
// a handler receives the framework's copy for the length of the call. Several
// handlers of one delivery see the same object: treat it as read-only.
//
// Ownership: QelpeerTarget::AssignOwnership marks the target that sends a
// request; replies built on the request (Reflect, ExceptionFactory,
// ResponseFactory) are delivered to that target first.
#include "DovraField.h"
#include "Qelpaddr.h"
#include <QAnyStringView>
#include <QString>
#include <memory>

class Qelpevent;

enum class QelpCategory : int {
    Exception = 1,   // the framework's error reply "VantroException"
    Request = 2,     // a request (and a response made by ResponseFactory)
    Catch = 5,       // map entries only: the error reply to one's own request, by request name
    Reflect = 6,     // the success reply: one's own request reflected
};

class QelpeerMsg
{
public:
    // The name of every error reply.
    static const QString& ExceptionName();   // "VantroException"

    QelpeerMsg();
    // A request from `from` to `to`; the payload starts as a copy of data, or
    // empty when data is null.
    QelpeerMsg(const Qelpaddr& from, const Qelpaddr& to, QAnyStringView name, const DovraField* data = nullptr);
    QelpeerMsg(const QelpeerMsg& other);
    QelpeerMsg(QelpeerMsg&& other) noexcept;
    QelpeerMsg& operator=(const QelpeerMsg& other);
    QelpeerMsg& operator=(QelpeerMsg&& other) noexcept;
    ~QelpeerMsg();

    const Qelpaddr& GetFrom() const { return m_from; }
    const Qelpaddr& GetTo() const { return m_to; }
    const QString& GetName() const { return m_name; }
    QelpCategory GetCategory() const { return m_category; }
    bool IsReflected() const { return m_category == QelpCategory::Reflect; }
    bool IsException() const { return m_category == QelpCategory::Exception; }
    // Built on a request (Reflect, ExceptionFactory, ResponseFactory): delivered
    // to the owner first, then handed on until a handler takes it.
    bool IsReply() const { return m_reply; }

    // The payload: a detached item named after the message; the request's
    // items are its children. Copies of a message get their own deep copy.
    DovraField& r_datn() { return m_payload; }
    const DovraField& r_datn() const { return m_payload; }

    // The target that sent the request this message belongs to (0: none).
    unsigned GetOwnerID() const { return m_owner; }
    void SetOwnerID(unsigned targetId) { m_owner = targetId; }

    // Parts: 0 is this message; 1 is the failed request that an error reply
    // carries. Null for any other index.
    QelpeerMsg* operator[](int part);
    const QelpeerMsg* operator[](int part) const;
    int GetPartCount() const { return m_part1 ? 2 : 1; }

    // The error event of an error reply. `name` is accepted for the callers'
    // customary form and not used: a reply carries one event.
    bool HasQelpevent() const { return bool(m_event); }
    Qelpevent ExtractQelpevent(QAnyStringView name = {}) const;   // an "Unknown error" event when none

    // Replies built on this request. Each goes back to the sender: from and to
    // are swapped and the owner is kept.
    // The error reply "VantroException" carrying ev and a copy of this request.
    QelpeerMsg ExceptionFactory(const Qelpevent& ev) const;
    // A response of another name (the SQL hub's row replies, "DStoreStockDetailsRSP");
    // its payload starts as a copy of data, or empty. `flags` is not used.
    QelpeerMsg ResponseFactory(QAnyStringView name, const DovraField* data = nullptr, int flags = 0) const;
    // This request as its success reply (what ReflectQelpeerMsg posts).
    QelpeerMsg ReflectFactory() const;

    // Readable dump for traces: a header line (name, kind, from -> to, owner),
    // the payload as the data tree prints it, and the event of an error reply.
    QString Print() const;

private:
    Qelpaddr m_from;
    Qelpaddr m_to;
    QString m_name;
    QelpCategory m_category = QelpCategory::Request;
    unsigned m_owner = 0;
    bool m_reply = false;
    DovraField m_payload;
    std::unique_ptr<Qelpevent> m_event;
    std::unique_ptr<QelpeerMsg> m_part1;
};
