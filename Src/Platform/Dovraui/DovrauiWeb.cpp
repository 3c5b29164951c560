#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include <QDesktopServices>
#include <QMutex>
#include <QMutexLocker>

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

void ReportRefused(const QString& module, const QString& address)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message(QStringLiteral("Web address refused: only http and https addresses are opened"))
        .SetFParam(QStringLiteral("lpszURL"), address.left(2048))
        .Cancel();
}

} // namespace DovrauiWeb_detail

bool Vantro_IsWebAddress(const QString& address, QUrl* url)
{
    const QString text = address.trimmed();
    if (text.isEmpty() || text.size() > 8192)
        return false;
    // Without a scheme the text is read as a host name; an explicit scheme is
    // kept, and a path becomes a file: address, which the test below refuses.
    QUrl parsed = QUrl::fromUserInput(text);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (parsed.host().isEmpty())
        return false;
    if (url)
        *url = parsed;
    return true;
}

bool CWndApp_PostHtmlURL(const QString& address, int external)
{
    QUrl url;
    if (!Vantro_IsWebAddress(address, &url)) {
        DovrauiWeb_detail::ReportRefused(QELPEVENT_MODULE, address);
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
    if (!Vantro_IsWebAddress(address, &url)) {
        DovrauiWeb_detail::ReportRefused(module, address);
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
