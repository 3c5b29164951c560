/*
 * Opens web pages in a browser view and limits where they may go. Open has the address checked,
 * then builds the view and loads the parsed URL; afterwards the page object judges each navigation
 * request it receives. The views share one browser profile, made on first use. A view keeps the
 * address it was opened with, apart from the URL it currently shows, for matching, titles and the
 * two externalise commands.
 */
#include "CVantroHtmlView.h"
#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

CVantroHtmlPage::CVantroHtmlPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool CVantroHtmlPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // Addresses may come from foreign workspaces: only the web is reachable.
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    if ((web && url.userInfo().isEmpty()) || scheme == QLatin1String("about"))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    ++m_refused;
    return false;
}

QWebEngineProfile* CVantroHtmlView::Profile()
{
    // The initialiser runs once, on the first call. The application object must exist by then, as
    // it becomes the profile's parent.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());   // off the record
        p->setHttpUserAgent(QString::fromLatin1(UserAgent()));
        p->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        p->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        return p;
    }();
    return profile;
}

CVantroHtmlView* CVantroHtmlView::Open(const QString& address)
{
    QUrl url;
    // The check also fills url, which is what gets loaded; an empty reason means the address is
    // accepted.
    if (const QString why = Vantro_WebAddressRefusal(address, &url); !why.isEmpty()) {
        // Cut to 2048 characters so that a huge address cannot swell the message.
        const QString shown = Vantro_WebAddressForMessage(address.left(2048));
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QStringLiteral("CVantroHtmlDoc::OnOpenDocument"))
            .Message(QStringLiteral("Web address refused: %1").arg(why))
            .Message(shown)
            .SetFParam(QStringLiteral("lpszURL"), shown)
            .Throw();
    }
    auto* view = new CVantroHtmlView(address);
    view->load(url);
    return view;
}

CVantroHtmlView::CVantroHtmlView(const QString& address) : m_address(address)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The view is the page's parent, so the page goes with it.
    m_page = new CVantroHtmlPage(Profile(), this);
    setPage(m_page);
    setWindowTitle(address);
    connect(this, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        // A page without a title shows the opened address instead.
        setWindowTitle(title.isEmpty() ? m_address : title);
    });
}

bool CVantroHtmlView::Shows(WPARAM wParam, LPARAM) const
{
    // wParam must be null or point to a live QString; null matches no view.
    const auto* address = reinterpret_cast<const QString*>(wParam);
    return address && *address == m_address;
}

void CVantroHtmlView::OnExternaliseThis()
{
    // Takes the URL shown now, which differs from m_address once the user has followed a link.
    Vantro_OpenWebAddress(url().toString(), QStringLiteral("CVantroHtmlView::OnExternaliseThis"));
}

void CVantroHtmlView::OnExternaliseOriginal()
{
    Vantro_OpenWebAddress(m_address, QStringLiteral("CVantroHtmlView::OnExternaliseOriginal"));
}

bool CVantroHtmlView::OnCommand(int id)
{
    switch (id) {
    case ID_HTML_EXTERNALISE_THIS: OnExternaliseThis(); return true;
    case ID_HTML_EXTERNALISE_ORIGINAL: OnExternaliseOriginal(); return true;
    // False tells the caller that the command is not one of this view's.
    default: return false;
    }
}

bool CVantroHtmlView::OnUpdateCommand(int id, bool& enabled, bool&)
{
    if (id != ID_HTML_EXTERNALISE_THIS && id != ID_HTML_EXTERNALISE_ORIGINAL)
        return false;
    enabled = true;
    return true;
}
