/*
 * Builds, copies and prints messages, and derives the replies to a request. A message owns its
 * payload, its error event and the failed request it carries, so copying a message copies these
 * too. The three reply factories swap the two addresses and keep the owner, which lets routing
 * find the target that sent the request.
 */
#include "QelpeerMsg.h"
#include "Qelpevent.h"

namespace QelpeerMsg_detail {

const char* CategoryText(QelpCategory c)
{
    switch (c) {
    case QelpCategory::Exception: return "exception";
    case QelpCategory::Request: return "request";
    case QelpCategory::Catch: return "catch";
    case QelpCategory::Reflect: return "reflect";
    }
    return "?";
}

} // namespace QelpeerMsg_detail

const QString& QelpeerMsg::ExceptionName()
{
    static const QString name = QStringLiteral("VantroException");
    return name;
}

QelpeerMsg::QelpeerMsg()
    : m_payload(QString())
{
}

QelpeerMsg::QelpeerMsg(const Qelpaddr& from, const Qelpaddr& to, QAnyStringView name, const DovraField* data)
    : m_from(from), m_to(to), m_name(name.toString())
{
    // Null data and a void item end alike: the payload becomes an empty item under the message's
    // name.
    m_payload = (data && !data->IsVoid()) ? data->Clone() : DovraField(m_name);
}

// Part 1 is copied through this same constructor, so a chain of nested failures is copied to its
// end.
QelpeerMsg::QelpeerMsg(const QelpeerMsg& other)
    : m_from(other.m_from), m_to(other.m_to), m_name(other.m_name), m_category(other.m_category),
      m_owner(other.m_owner), m_reply(other.m_reply),
      m_payload(other.m_payload.IsVoid() ? DovraField(other.m_name) : other.m_payload.Clone()),
      m_event(other.m_event ? std::make_unique<Qelpevent>(*other.m_event) : nullptr),
      m_part1(other.m_part1 ? std::make_unique<QelpeerMsg>(*other.m_part1) : nullptr)
{
}

// Defaulted here and not in the header, because unique_ptr needs the complete type Qelpevent to
// destroy it.
QelpeerMsg::QelpeerMsg(QelpeerMsg&& other) noexcept = default;
QelpeerMsg& QelpeerMsg::operator=(QelpeerMsg&& other) noexcept = default;
QelpeerMsg::~QelpeerMsg() = default;

QelpeerMsg& QelpeerMsg::operator=(const QelpeerMsg& other)
{
    if (this != &other) {
        // The copy is complete before anything is replaced, so this also works when other is this
        // message's own part 1, which the move destroys.
        QelpeerMsg copy(other);
        *this = std::move(copy);
    }
    return *this;
}

QelpeerMsg* QelpeerMsg::operator[](int part)
{
    return part == 0 ? this : part == 1 ? m_part1.get() : nullptr;
}

const QelpeerMsg* QelpeerMsg::operator[](int part) const
{
    return part == 0 ? this : part == 1 ? m_part1.get() : nullptr;
}

Qelpevent QelpeerMsg::ExtractQelpevent(QAnyStringView) const
{
    if (m_event)
        return *m_event;
    return Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(QELPEVENT_MODULE)
        .Message(QStringLiteral("Unknown error"));
}

QelpeerMsg QelpeerMsg::ExceptionFactory(const Qelpevent& ev) const
{
    QelpeerMsg reply(m_to, m_from, ExceptionName());
    reply.m_category = QelpCategory::Exception;
    reply.m_owner = m_owner;
    reply.m_reply = true;
    reply.m_event = std::make_unique<Qelpevent>(ev);
    reply.m_part1 = std::make_unique<QelpeerMsg>(*this);
    return reply;
}

QelpeerMsg QelpeerMsg::ResponseFactory(QAnyStringView name, const DovraField* data, int) const
{
    QelpeerMsg reply(m_to, m_from, name, data);
    // The category stays Request; m_reply alone makes routing prefer the owner.
    reply.m_owner = m_owner;
    reply.m_reply = true;
    return reply;
}

QelpeerMsg QelpeerMsg::ReflectFactory() const
{
    // Starts from a full copy, unlike the other two factories, so the sender gets its own name and
    // payload back.
    QelpeerMsg reply(*this);
    reply.m_from = m_to;
    reply.m_to = m_from;
    reply.m_category = QelpCategory::Reflect;
    reply.m_reply = true;
    return reply;
}

QString QelpeerMsg::Print() const
{
    QString text = QStringLiteral("QelpeerMsg \"%1\" (%2) %3 -> %4, owner %5\n")
                       .arg(m_name, QString::fromLatin1(QelpeerMsg_detail::CategoryText(m_category)),
                            m_from.ToString(), m_to.ToString())
                       .arg(m_owner);
    if (!m_payload.IsVoid())
        text += m_payload.PrintText(1, 1);
    if (m_event)
        text += m_event->Text() + QLatin1Char('\n');
    if (m_part1)
        text += QStringLiteral("Part 1: ") + m_part1->Print();
    return text;
}
