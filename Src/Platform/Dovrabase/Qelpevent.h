#pragma once
// The error event: every failure of the program is described by one Qelpevent,
// built by a chain of calls and ended in one of three ways.
//
//   Qelpevent::MakeEvent(1).Module_("ZQStoreView::OnFolderNew")
//       .Message("Cannot open %s", qPrintable(path))
//       .Advice("Folder creation abandoned")
//       .HResult(rc, nullptr)
//       .Throw(true);            // raise: caught as `catch (Qelpevent& e)`
//   ... .Cancel(true);           // report to the user now
//   return ev.SetLast();         // keep as this thread's last event, return false
//
// Formats: Message and Advice with a `const char*` or `const char16_t*` first
// argument are printf formats (QString::asprintf rules: %s takes UTF-8 text,
// %ls a char16_t string). Never pass outside text as the format: use the QString
// overloads, which take the text as it stands.
//
// The event is thrown by value and is NOT a std::exception, so the three-way
// catch of handlers (event, std::exception, anything else) cannot confuse them.
// Handlers get that catch from Qelpevent_Guard or Qelpevent_FromCurrent below.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#define QELPEVENT_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define QELPEVENT_PRINTF(fmtIndex, firstArg)
#endif

class Qelpevent
{
public:
    // Severities; every failure of the program is reported with QelpeventError.
    enum : int { QelpeventInformation = 0, QelpeventError = 1, QelpeventCritical = 2 };

    Qelpevent() = default;
    virtual ~Qelpevent() = default;
    Qelpevent(const Qelpevent&) = default;
    Qelpevent& operator=(const Qelpevent&) = default;
    Qelpevent(Qelpevent&&) noexcept = default;
    Qelpevent& operator=(Qelpevent&&) noexcept = default;

    // Starts an event of the given severity.
    static Qelpevent MakeEvent(int severity);
    // Resets this object to a new event (for classes derived from Qelpevent).
    Qelpevent& InitEvent(int severity);

    // Where the event arose: "Class::Member". Replaces an earlier module name.
    Qelpevent& Module_(const QString& module);
    Qelpevent& Module(const QString& module) { return Module_(module); }

    // The message line; a second call adds a further line.
    Qelpevent& Message(const char* format, ...) QELPEVENT_PRINTF(2, 3);
    Qelpevent& Message(const char16_t* format, ...);
    Qelpevent& Message(const QString& text);            // plain text, never a format
    Qelpevent& MessageText(const QString& text) { return Message(text); }

    // An advice line (what was abandoned, what the user may do), in order of calls.
    Qelpevent& Advice(const char* format, ...) QELPEVENT_PRINTF(2, 3);
    Qelpevent& Advice(const char16_t* format, ...);
    Qelpevent& Advice(const QString& text);             // plain text, never a format

    // A named parameter; setting a name again replaces its value.
    Qelpevent& SetFParam(const QString& name, const QVariant& value);
    Qelpevent& SetFParam(const QString& name, int v) { return SetFParam(name, QVariant(v)); }
    Qelpevent& SetFParam(const QString& name, unsigned v) { return SetFParam(name, QVariant(v)); }
    Qelpevent& SetFParam(const QString& name, long v) { return SetFParam(name, QVariant(qlonglong(v))); }
    Qelpevent& SetFParam(const QString& name, unsigned long v) { return SetFParam(name, QVariant(qulonglong(v))); }
    Qelpevent& SetFParam(const QString& name, long long v) { return SetFParam(name, QVariant(qlonglong(v))); }
    Qelpevent& SetFParam(const QString& name, unsigned long long v) { return SetFParam(name, QVariant(qulonglong(v))); }
    Qelpevent& SetFParam(const QString& name, double v) { return SetFParam(name, QVariant(v)); }
    Qelpevent& SetFParam(const QString& name, const char* v) { return SetFParam(name, QVariant(QString::fromUtf8(v))); }
    Qelpevent& SetFParam(const QString& name, const char16_t* v) { return SetFParam(name, QVariant(QString::fromUtf16(v))); }
    Qelpevent& SetFParam(const QString& name, const QString& v) { return SetFParam(name, QVariant(v)); }

    // An operating-system or library result code with an optional text (null: none).
    Qelpevent& HResult(qint64 code, const char* text);
    Qelpevent& HResult(qint64 code, const QString& text);

    // Endings.
    // Raises a copy of the event as a C++ exception (catch `Qelpevent&`).
    [[noreturn]] void Throw(bool autoDelete = true) const;
    // Reports the event to the user now through the reporter; returns false.
    bool Cancel(bool autoDelete = true) const;
    // Keeps a copy as the calling thread's last event; returns false (failure).
    bool SetLast() const;

    // Reading.
    int GetSeverity() const { return m_severity; }
    const QString& GetModule() const { return m_module; }
    const QString& GetMessage() const { return m_message; }
    const QStringList& GetAdvice() const { return m_advice; }
    bool HasHResult() const { return m_hasHResult; }
    qint64 GetHResult() const { return m_hresult; }
    const QString& GetHResultText() const { return m_hresultText; }
    const QList<QPair<QString, QVariant>>& GetFParams() const { return m_params; }
    QVariant GetFParam(const QString& name) const;   // invalid when absent

    // Readable multi-line form, for logs, message boxes and stderr.
    QString Text() const;

    // Flat, ordered name/value form, for carrying an event in a message payload:
    // "Severity" int, "Module", "Message", one "Advice" per line, "HResult" and
    // "HResultText" when set, and one "Param.<name>" per parameter.
    using Fields = QList<QPair<QString, QVariant>>;
    Fields ToFields() const;
    // Rebuilds an event; unknown names are ignored.
    static Qelpevent FromFields(const Fields& fields);

private:
    Qelpevent& AddMessage(const QString& line);

    int m_severity = QelpeventError;
    QString m_module;
    QString m_message;
    QStringList m_advice;
    QList<QPair<QString, QVariant>> m_params;
    qint64 m_hresult = 0;
    QString m_hresultText;
    bool m_hasHResult = false;
};

// The calling thread's last event (SetLast), or null when there is none.
Qelpevent* GetQelpevent();
// Forgets the calling thread's last event.
void ClearQelpevent();
// Raises the calling thread's last event and forgets it; raises an
// "Unknown error" event when none was recorded.
[[noreturn]] void ThrowQelpevent();

// The module name of a function from its compiler signature (__PRETTY_FUNCTION__):
// "Class::Member" or "Function", without return type, parameters, template
// arguments and anonymous namespaces; inside a lambda, the function around it.
QString Qelpevent_ModuleName(const char* signature);

// The module name of the enclosing function, for events that name where they
// arose: .Module_(QELPEVENT_MODULE). A name the user sees in a fixed form stays
// written out.
#if defined(__GNUC__)
#define QELPEVENT_MODULE Qelpevent_ModuleName(__PRETTY_FUNCTION__)
#else
#define QELPEVENT_MODULE Qelpevent_ModuleName(__func__)
#endif

// Turns a caught framework exception (std::exception) into an event with its
// text as the message; the caller adds the module name.
Qelpevent Qelpevent_catch(const std::exception& e, bool autoDelete = true);
// The same for a pointer; null gives "Unknown exception".
Qelpevent Qelpevent_catch(const std::exception* e, bool autoDelete = true);

// For use inside a catch block only: turns the exception being handled into an
// event, three ways. A raised Qelpevent is returned as it is; a std::exception
// becomes an event with its text and the given module name; anything else
// becomes an event with that module name and the message "Unknown exception".
// With otherMessage not empty, every exception that is not an event becomes an
// event with the module name and that message (handlers whose error replies name
// one fixed text).
Qelpevent Qelpevent_FromCurrent(const QString& module, const QString& otherMessage = QString());

namespace Qelpevent_detail {
// A module name given as text, or as a callable that makes it, so that a name
// composed at run time is built only when something failed.
template <class Module>
QString ModuleName(Module&& module)
{
    if constexpr (std::is_invocable_r_v<QString, Module>)
        return std::forward<Module>(module)();
    else
        return QString(std::forward<Module>(module));
}
} // namespace Qelpevent_detail

// The handler guard without the report: runs body; an exception it lets out is
// turned into an event as by Qelpevent_FromCurrent and returned; nothing when
// body completed (callers that post an error reply or keep the event
// themselves). module is text or a callable returning it (see ModuleName).
template <class Module, class Body>
std::optional<Qelpevent> Qelpevent_Capture(Module&& module, const QString& otherMessage, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        return Qelpevent_FromCurrent(Qelpevent_detail::ModuleName(std::forward<Module>(module)), otherMessage);
    }
    return std::nullopt;
}

template <class Module, class Body>
std::optional<Qelpevent> Qelpevent_Capture(Module&& module, Body&& body)
{
    return Qelpevent_Capture(std::forward<Module>(module), QString(), std::forward<Body>(body));
}

// The handler guard: as Qelpevent_Capture, and the event is reported (Cancel).
// Returns true when body completed. Use for every command and message handler:
//   void CView::OnFolderNew() { Qelpevent_Guard("CView::OnFolderNew", [&] { ... }); }
template <class Module, class Body>
bool Qelpevent_Guard(Module&& module, Body&& body)
{
    std::optional<Qelpevent> e = Qelpevent_Capture(std::forward<Module>(module), std::forward<Body>(body));
    if (!e)
        return true;
    e->Cancel(true);
    return false;
}

// Reporter used by Cancel. The shell sets one that shows a message box; the
// default writes Text() to stderr. Passing an empty function restores the
// default. Returns the previous reporter. Cancel calls it on the reporting
// thread, so a reporter that shows a window must pass the event to the
// user-interface thread itself.
using QelpeventReporter = std::function<void(const Qelpevent&)>;
QelpeventReporter Qelpevent_SetReporter(QelpeventReporter reporter);

// For tests: while alive, reported events are collected here instead of being
// shown. Captures nest (an inner one restores the outer on exit) but are global to
// the process: reports from every thread land in the newest capture.
class QelpeventCapture
{
public:
    QelpeventCapture();
    ~QelpeventCapture();
    QelpeventCapture(const QelpeventCapture&) = delete;
    QelpeventCapture& operator=(const QelpeventCapture&) = delete;

    std::vector<Qelpevent> Events() const;   // in order of report
    size_t Count() const;
    void Clear();

private:
    // Shared with the installed reporter, so that a report still running on
    // another thread when the capture ends never touches freed memory.
    struct State
    {
        std::mutex mutex;
        std::vector<Qelpevent> events;
    };
    std::shared_ptr<State> m_state;
    QelpeventReporter m_previous;
};
