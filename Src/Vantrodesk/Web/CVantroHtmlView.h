#pragma once
// The web page window: a browser view opened on one http or https address.
// The browser engine starts with the first such window (its profile is made
// then); pages get the user agent "Tickmoor", show no script dialogs, and may
// only go to http and https addresses.
//
// Ownership: the frame's document area owns the view; the shared profile lives
// until the application ends. Threads: user-interface thread only.
#include "CVantroView.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

class QWebEngineProfile;

// The page: refuses other schemes and keeps scripts from opening dialogs.
class CVantroHtmlPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit CVantroHtmlPage(QWebEngineProfile* profile, QObject* parent = nullptr);
    int RefusedCount() const { return m_refused; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }

private:
    int m_refused = 0;
};

class CVantroHtmlView : public QWebEngineView, public CVantroView
{
    Q_OBJECT
public:
    // Opens a window on the address; a refused address raises an error event
    // (module "CVantroHtmlDoc::OnOpenDocument").
    static CVantroHtmlView* Open(const QString& address);
    // The one profile of the program's web pages (made on first use).
    static QWebEngineProfile* Profile();
    static const char* UserAgent() { return "Tickmoor"; }

    VantroTemplate Kind() const override { return VantroTemplate::WebPage; }
    // wParam: a QString* address, compared exactly with the one opened.
    bool Shows(WPARAM wParam, LPARAM lParam) const override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, bool& enabled, bool& checked) override;
    QWidget* Widget() override { return this; }

    const QString& Address() const { return m_address; }
    CVantroHtmlPage* Page() const { return m_page; }
    void OnExternaliseThis();
    void OnExternaliseOriginal();

private:
    explicit CVantroHtmlView(const QString& address);
    QString m_address;
    CVantroHtmlPage* m_page;
};
