/*
 * Builds error events through chained calls and delivers them in one of three ways: thrown as a
 * C++ exception, handed to a process-wide reporter, or kept as the calling thread's last event
 * until ThrowQelpevent raises it. The building methods return the event itself, so a chain can end
 * in Throw, Cancel or SetLast. The reporter is shared by all threads under a mutex, while the last
 * event is thread-local and needs no lock. Events also convert to plain text, to a flat field list
 * and back, and caught exceptions convert to events.
 */
#include "Qelpevent.h"

#include <QByteArray>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace Qelpevent_detail {

// Each thread keeps its own last event, so a worker's failure never overwrites
// the user-interface thread's.
thread_local std::optional<Qelpevent> lastEvent;

// Guards the reporter variable alone and is held just long enough to copy or swap it.
std::mutex reporterMutex;
QelpeventReporter reporter;   // empty: the default (stderr)

void ReportToStderr(const Qelpevent& e)
{
    const QByteArray text = e.Text().toUtf8();
    std::fputs(text.constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString FormatNarrow(const char* format, va_list args)
{
    if (!format)
        return QString();
    return QString::vasprintf(format, args);
}

// Only the format is converted to UTF-8; the arguments pass through untouched, so %s still takes a
// narrow string here.
QString FormatWide(const char16_t* format, va_list args)
{
    if (!format)
        return QString();
    const QByteArray utf8 = QString::fromUtf16(format).toUtf8();
    return QString::vasprintf(utf8.constData(), args);
}

// Keeps parameters apart from the event's own fields in the flat list: a parameter called "Module"
// travels as "Param.Module".
const QString paramPrefix = QStringLiteral("Param.");

} // namespace Qelpevent_detail

Qelpevent Qelpevent::MakeEvent(int severity)
{
    Qelpevent e;
    e.m_severity = severity;
    return e;
}

// Assigning a fresh event first drops the message, advice, parameters and result code left from an
// earlier use.
Qelpevent& Qelpevent::InitEvent(int severity)
{
    *this = Qelpevent();
    m_severity = severity;
    return *this;
}

Qelpevent& Qelpevent::Module_(const QString& module)
{
    m_module = module;
    return *this;
}

// Repeated messages build up line by line: "a" then "b" gives "a\nb". An empty text added first
// leaves no blank line in front.
Qelpevent& Qelpevent::AddMessage(const QString& line)
{
    if (m_message.isEmpty())
        m_message = line;
    else
        m_message += QLatin1Char('\n') + line;
    return *this;
}

Qelpevent& Qelpevent::Message(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = Qelpevent_detail::FormatNarrow(format, args);
    va_end(args);
    return AddMessage(text);
}

Qelpevent& Qelpevent::Message(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const QString text = Qelpevent_detail::FormatWide(format, args);
    va_end(args);
    return AddMessage(text);
}

Qelpevent& Qelpevent::Message(const QString& text)
{
    return AddMessage(text);
}

// Unlike messages, advice texts stay separate entries, and a null format still adds an empty one.
Qelpevent& Qelpevent::Advice(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_advice.append(Qelpevent_detail::FormatNarrow(format, args));
    va_end(args);
    return *this;
}

Qelpevent& Qelpevent::Advice(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    m_advice.append(Qelpevent_detail::FormatWide(format, args));
    va_end(args);
    return *this;
}

Qelpevent& Qelpevent::Advice(const QString& text)
{
    m_advice.append(text);
    return *this;
}

// Names stay unique and keep the place of their first setting: A=1, B=2, A=3 leaves A=3, B=2.
Qelpevent& Qelpevent::SetFParam(const QString& name, const QVariant& value)
{
    for (auto& p : m_params) {
        if (p.first == name) {
            p.second = value;
            return *this;
        }
    }
    m_params.append(qMakePair(name, value));
    return *this;
}

// An unknown name gives an invalid QVariant.
QVariant Qelpevent::GetFParam(const QString& name) const
{
    for (const auto& p : m_params)
        if (p.first == name)
            return p.second;
    return QVariant();
}

Qelpevent& Qelpevent::HResult(qint64 code, const char* text)
{
    return HResult(code, text ? QString::fromUtf8(text) : QString());
}

Qelpevent& Qelpevent::HResult(qint64 code, const QString& text)
{
    m_hresult = code;
    m_hresultText = text;
    // A flag of its own lets a result code of 0 count as set, so Text and ToFields still include
    // it.
    m_hasHResult = true;
    return *this;
}

// Throws a copy, so the exception does not depend on the lifetime of this event, often a temporary
// at the end of a chain.
void Qelpevent::Throw(bool) const
{
    throw Qelpevent(*this);
}

// The constant false lets a failing bool function report and return in one statement; SetLast
// works the same way.
bool Qelpevent::Cancel(bool) const
{
    QelpeventReporter r;
    {
        std::lock_guard<std::mutex> lock(Qelpevent_detail::reporterMutex);
        // The copy keeps the callable alive if another thread replaces the reporter meanwhile. A
        // replaced reporter can therefore still be called after Qelpevent_SetReporter has
        // returned.
        r = Qelpevent_detail::reporter;
    }
    // The reporter runs outside the lock: a message box may take a long time,
    // and a reporter may itself report.
    if (r)
        r(*this);
    else
        Qelpevent_detail::ReportToStderr(*this);
    return false;
}

bool Qelpevent::SetLast() const
{
    Qelpevent_detail::lastEvent = *this;
    return false;
}

// An error with module "Save", message "Disk full" and result code 5 without text gives "Error in
// Save", "Disk full" and "Result code: 5" on three lines.
QString Qelpevent::Text() const
{
    QString severity;
    switch (m_severity) {
    case QelpeventInformation: severity = QStringLiteral("Information"); break;
    case QelpeventError: severity = QStringLiteral("Error"); break;
    case QelpeventCritical: severity = QStringLiteral("Critical error"); break;
    default: severity = QStringLiteral("Event %1").arg(m_severity); break;
    }
    QStringList lines;
    lines << (m_module.isEmpty() ? severity : QStringLiteral("%1 in %2").arg(severity, m_module));
    if (!m_message.isEmpty())
        lines << m_message;
    for (const QString& a : m_advice)
        lines << QStringLiteral("Advice: ") + a;
    if (m_hasHResult) {
        QString line = QStringLiteral("Result code: %1").arg(m_hresult);
        if (!m_hresultText.isEmpty())
            line += QStringLiteral(" (%1)").arg(m_hresultText);
        lines << line;
    }
    // The two-string arg() fills both places in one pass, so a "%2" inside a parameter's name is
    // not substituted.
    for (const auto& p : m_params)
        lines << QStringLiteral("%1 = %2").arg(p.first, p.second.toString());
    return lines.join(QLatin1Char('\n'));
}

// Advice repeats under the same name, in order, and the result code pair is left out when none was
// set, so FromFields can tell that from a code of 0.
Qelpevent::Fields Qelpevent::ToFields() const
{
    Fields f;
    f.append(qMakePair(QStringLiteral("Severity"), QVariant(m_severity)));
    f.append(qMakePair(QStringLiteral("Module"), QVariant(m_module)));
    f.append(qMakePair(QStringLiteral("Message"), QVariant(m_message)));
    for (const QString& a : m_advice)
        f.append(qMakePair(QStringLiteral("Advice"), QVariant(a)));
    if (m_hasHResult) {
        f.append(qMakePair(QStringLiteral("HResult"), QVariant(qlonglong(m_hresult))));
        f.append(qMakePair(QStringLiteral("HResultText"), QVariant(m_hresultText)));
    }
    for (const auto& p : m_params)
        f.append(qMakePair(Qelpevent_detail::paramPrefix + p.first, p.second));
    return f;
}

// Missing fields keep their defaults and unknown names are skipped. When a name repeats, the last
// value wins, except that advice accumulates.
Qelpevent Qelpevent::FromFields(const Fields& fields)
{
    Qelpevent e;
    for (const auto& f : fields) {
        const QString& name = f.first;
        if (name == QLatin1String("Severity"))
            e.m_severity = f.second.toInt();
        else if (name == QLatin1String("Module"))
            e.m_module = f.second.toString();
        else if (name == QLatin1String("Message"))
            e.m_message = f.second.toString();
        else if (name == QLatin1String("Advice"))
            e.m_advice.append(f.second.toString());
        else if (name == QLatin1String("HResult")) {
            e.m_hresult = f.second.toLongLong();
            e.m_hasHResult = true;
        } else if (name == QLatin1String("HResultText"))
            e.m_hresultText = f.second.toString();
        else if (name.startsWith(Qelpevent_detail::paramPrefix) && name.size() > Qelpevent_detail::paramPrefix.size())
            e.SetFParam(name.mid(Qelpevent_detail::paramPrefix.size()), f.second);
    }
    return e;
}

// Points into the thread's own slot: ClearQelpevent or ThrowQelpevent on this thread ends its
// validity, and another SetLast overwrites the event behind it.
Qelpevent* GetQelpevent()
{
    auto& last = Qelpevent_detail::lastEvent;
    return last ? &*last : nullptr;
}

void ClearQelpevent()
{
    Qelpevent_detail::lastEvent.reset();
}

// Never returns: without a stored event it throws a generic "Unknown error" instead.
void ThrowQelpevent()
{
    auto& last = Qelpevent_detail::lastEvent;
    if (!last) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("ThrowQelpevent"))
            .Message(QStringLiteral("Unknown error"))
            .Throw(true);
    }
    // The slot is emptied before the throw, so a handler does not find the same event still stored
    // as the last one.
    Qelpevent e = std::move(*last);
    last.reset();
    throw e;
}

Qelpevent Qelpevent_catch(const std::exception& e, bool)
{
    const char* what = e.what();
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Message((what && *what) ? QString::fromUtf8(what) : QStringLiteral("Unknown exception"));
    return ev;
}

Qelpevent Qelpevent_catch(const std::exception* e, bool autoDelete)
{
    if (e)
        return Qelpevent_catch(*e, autoDelete);
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Message(QStringLiteral("Unknown exception"));
    return ev;
}

// Reduces a full function signature to its qualified name: "bool Store<int>::Load(int)" gives
// "Store::Load". One scan finds where the name starts and ends, then template arguments are cut
// out.
QString Qelpevent_ModuleName(const char* signature)
{
    std::string s = signature ? signature : "";
    // These go first because the parenthesis and space in "(anonymous namespace)" would otherwise
    // be taken for the parameter list and a word break.
    for (const char* anonymous : {"(anonymous namespace)::", "{anonymous}::"})
        for (size_t at; (at = s.find(anonymous)) != std::string::npos;)
            s.erase(at, std::strlen(anonymous));

    // The name is the word that ends at the parameter list: the first '(' outside
    // template arguments, past the "(*" of a returned function pointer. An
    // operator's name runs to its own parameter list ("operator()", "operator bool").
    size_t start = 0;
    size_t end = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < s.size() && end == std::string::npos; ++i) {
        const char c = s[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            depth = std::max(depth - 1, 0);
        } else if (depth > 0) {
            // Spaces and parentheses inside template arguments neither start a word nor end the
            // name.
            continue;
        } else if (c == ' ') {
            // Each space outside template arguments restarts the word, which drops the return type
            // and any specifiers before the name.
            start = i + 1;
        } else if (s.compare(i, 8, "operator") == 0 && (i == 0 || std::strchr(": &*", s[i - 1]))) {
            // In "A::operator()(int)" the first "()" belongs to the name, so the search for the
            // parameter list starts after it. If no '(' follows, the name runs to the end of the
            // text.
            size_t j = i + 8;
            if (s.compare(j, 2, "()") == 0)
                j += 2;
            end = std::min(s.find('(', j), s.size());
        } else if (c == '(') {
            // For "void (*A::get(int))(char)" the scan resumes after "(*", so start is 7 and the
            // next '(' ends the name "A::get".
            const size_t next = s.find_first_not_of(' ', i + 1);
            if (next != std::string::npos && (s[next] == '*' || s[next] == '&')) {
                start = next + 1;
                i = next;
                continue;
            }
            end = i;
        }
    }
    std::string name = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Removes pointer and reference signs written against the name, as in "char *f()".
    name.erase(0, name.find_first_not_of("*& "));

    // Template arguments go, except in an operator's own name ("operator<<").
    const size_t op = std::min(name.find("operator"), name.size());
    std::string plain;
    depth = 0;
    for (size_t i = 0; i < op; ++i) {
        if (name[i] == '<')
            ++depth;
        else if (name[i] == '>')
            depth = std::max(depth - 1, 0);
        else if (depth == 0)
            plain += name[i];
    }
    plain += name.substr(op);
    // If nothing is left, the whole signature serves as the name.
    return plain.empty() ? QString::fromUtf8(signature ? signature : "") : QString::fromStdString(plain);
}

// Meant for use inside a catch block; without a current exception it builds an event from
// otherMessage alone.
Qelpevent Qelpevent_FromCurrent(const QString& module, const QString& otherMessage)
{
    if (std::current_exception()) {
        try {
            // Rethrowing lets the handlers below sort the exception by type. The check above is
            // essential, since a bare throw with no current exception terminates the program.
            throw;
        } catch (const Qelpevent& e) {
            // An event passes through unchanged: neither module nor otherMessage is applied to it.
            return e;
        } catch (const std::exception& e) {
            // With an otherMessage given, a standard exception falls through to the end and is
            // described by that text rather than its own what().
            if (otherMessage.isEmpty()) {
                Qelpevent ev = Qelpevent_catch(e, true);
                ev.Module_(module);
                return ev;
            }
        } catch (...) {
        }
    }
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(module).Message(otherMessage.isEmpty() ? QStringLiteral("Unknown exception") : otherMessage);
    return ev;
}

// Returns the old reporter so that the caller can put it back; an empty one selects stderr again.
QelpeventReporter Qelpevent_SetReporter(QelpeventReporter r)
{
    std::lock_guard<std::mutex> lock(Qelpevent_detail::reporterMutex);
    QelpeventReporter previous = std::move(Qelpevent_detail::reporter);
    Qelpevent_detail::reporter = std::move(r);
    return previous;
}

QelpeventCapture::QelpeventCapture()
    : m_state(std::make_shared<State>())
{
    // The lambda shares ownership of the state because Cancel may still be running a copy of it
    // after the capture is gone. While installed it only records: events are not passed on to the
    // previous reporter.
    m_previous = Qelpevent_SetReporter([state = m_state](const Qelpevent& e) {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->events.push_back(e);
    });
}

// Nested captures must end in reverse order of creation, or an outer one's reporter is replaced
// too early and an ended one's is put back.
QelpeventCapture::~QelpeventCapture()
{
    Qelpevent_SetReporter(std::move(m_previous));
}

// Returns a copy, since other threads may append events as soon as the lock is released.
std::vector<Qelpevent> QelpeventCapture::Events() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->events;
}

size_t QelpeventCapture::Count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->events.size();
}

void QelpeventCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->events.clear();
}
