#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

UINT g_uiWM_PostHtmlURL = WM_APP + 271;

namespace DovrauiWeb_detail {

QMutex& OpenerMutex()
{
    static QMutex mutex;
    return mutex;
}

VantroUrlOpener& Opener()
{
    static VantroUrlOpener opener;
    return opener;
}

bool DefaultOpen(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QString RefusedHeading(const QString& why)
{
    return QStringLiteral("Web address refused: %1").arg(why);
}

void ReportRefused(const QString& module, const QString& address, const QString& why)
{
    const QString shown = Vantro_WebAddressForMessage(address.left(2048));
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message(RefusedHeading(why))
        .Message(shown)
        .SetFParam(QStringLiteral("lpszURL"), shown)
        .Cancel();
}

} // namespace DovrauiWeb_detail

QString Vantro_WebAddressRefusal(const QString& address, QUrl* url)
{
    static const QString kWebOnly = QStringLiteral("only http and https addresses are opened");
    const QString text = address.trimmed();
    if (text.isEmpty() || text.size() > 8192)
        return kWebOnly;
    // "http://bank.example@other.example/" opens other.example, and a password
    // in an address ends up in the browser's history. Looked for in the raw text
    // too, which an "@" in a password may make unparsable.
    static const QString kUserInfo = QStringLiteral("it carries user information (a name or password before \"@\"); "
                                                    "addresses with user information are not opened");
    static const QRegularExpression rawUserInfo(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://[^/?#]*@"));
    if (rawUserInfo.match(text).hasMatch())
        return kUserInfo;
    // Without a scheme the text is read as http only when it starts with a host
    // name (a port may follow) and goes on with a path, a query or nothing; a
    // second "/" after the host means a mangled scheme ("http//host"), which
    // would otherwise open a host named "http". An explicit scheme is parsed as
    // written: text Qt cannot parse is refused, never repaired by guessing.
    static const QString kUnreadable = QStringLiteral("it cannot be read as a web address");
    static const QRegularExpression bareHost(
        QStringLiteral("^(?:\\[[^\\]\\s/?#@]*\\]|[^\\s/?#:@\\[\\]\\\\]+)(?::[0-9]+)?(?:$|[?#]|/(?!/))"));
    static const QRegularExpression schemePrefix(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    QUrl parsed;
    if (bareHost.match(text).hasMatch())
        parsed = QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    else if (schemePrefix.match(text).hasMatch())
        parsed = QUrl(text, QUrl::TolerantMode);
    else
        return kUnreadable;
    if (!parsed.isValid())
        return kUnreadable;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return kWebOnly;
    if (parsed.host().isEmpty())
        return kUnreadable;
    if (!parsed.userInfo().isEmpty() || parsed.authority(QUrl::FullyEncoded).contains(u'@'))
        return kUserInfo;
    if (url)
        *url = parsed;
    return QString();
}

bool Vantro_IsWebAddress(const QString& address, QUrl* url)
{
    return Vantro_WebAddressRefusal(address, url).isEmpty();
}

QString Vantro_WebAddressForMessage(const QString& address)
{
    // scheme://name:password@ -> scheme://name:***@, on the raw text, so an
    // address Qt would not even parse is redacted too (its scheme's ":" missing too).
    static const QRegularExpression password(
        QStringLiteral("^(\\s*(?:[A-Za-z][A-Za-z0-9+.-]*(?:://?|//))?[^/?#@:]*):[^/?#]*@"));
    QString shown = address;
    shown.replace(password, QStringLiteral("\\1:***@"));
    return shown;
}

QString Vantro_WebAddressTip(const QString& address)
{
    if (address.isEmpty())
        return QString();
    const QString why = Vantro_WebAddressRefusal(address);
    if (why.isEmpty())
        return address;
    // What the error event says of it: the reason, then the address as shown.
    return DovrauiWeb_detail::RefusedHeading(why) + QLatin1Char('\n') + Vantro_WebAddressForMessage(address.left(2048));
}

bool CWndApp_PostHtmlURL(const QString& address, int external)
{
    QUrl url;
    if (const QString why = Vantro_WebAddressRefusal(address, &url); !why.isEmpty()) {
        DovrauiWeb_detail::ReportRefused(QELPEVENT_MODULE, address, why);
        return false;
    }
    if (g_uiWM_PostHtmlURL == 0 || !Vantro_ThreadMessageTarget()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(QStringLiteral("No receiver for web page requests"))
            .SetFParam(QStringLiteral("lpszURL"), address.left(2048))
            .Cancel();
        return false;
    }
    auto* text = new QString(url.toString(QUrl::FullyEncoded));
    if (!Vantro_PostThreadMessage(g_uiWM_PostHtmlURL, reinterpret_cast<WPARAM>(text), external ? 1 : 0)) {
        delete text;
        return false;
    }
    return true;
}

std::unique_ptr<QString> Vantro_TakeHtmlURL(WPARAM wParam)
{
    return std::unique_ptr<QString>(reinterpret_cast<QString*>(wParam));
}

bool Vantro_OpenWebAddress(const QString& address, const QString& module)
{
    QUrl url;
    if (const QString why = Vantro_WebAddressRefusal(address, &url); !why.isEmpty()) {
        DovrauiWeb_detail::ReportRefused(module, address, why);
        return false;
    }
    VantroUrlOpener opener;
    {
        QMutexLocker lock(&DovrauiWeb_detail::OpenerMutex());
        opener = DovrauiWeb_detail::Opener();
    }
    const bool opened = opener ? opener(url) : DovrauiWeb_detail::DefaultOpen(url);
    if (!opened) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(module)
            .Message(QStringLiteral("The system browser could not be started"))
            .SetFParam(QStringLiteral("lpszURL"), url.toString())
            .Cancel();
    }
    return opened;
}

VantroUrlOpener Vantro_SetUrlOpener(VantroUrlOpener opener)
{
    QMutexLocker lock(&DovrauiWeb_detail::OpenerMutex());
    VantroUrlOpener previous = DovrauiWeb_detail::Opener();
    DovrauiWeb_detail::Opener() = std::move(opener);
    return previous;
}
