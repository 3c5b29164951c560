// The web page window against a local server: user agent, one window per
// address, refused schemes, and the two Externalise commands.
#include "CVantroHtmlView.h"
#include "DovrauiWeb.h"
#include "ShellFixture.h"
#include "TestSupport.h"

#include <QMdiArea>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineHistory>

using namespace ShellTest;

namespace {

// Answers every GET with a small page and remembers the request lines.
class LocalWebServer : public QTcpServer
{
public:
    // The constructor wires the whole server with nested lambdas. Bytes are gathered per socket
    // because a request can arrive in several readyRead calls, and it is recorded and answered
    // only once the blank line that ends the headers is in the buffer.
    LocalWebServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // drains the queue until nextPendingConnection returns null.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_buffer[socket] += socket->readAll();
                    const QByteArray& request = m_buffer[socket];
                    if (!request.contains("\r\n\r\n"))
                        return;
                    // The whole header block is kept, not just the request line, so a test can
                    // look for the path at its start and for a header such as User-Agent further
                    // in.
                    requests << QString::fromLatin1(request);
                    const QByteArray body = "<html><head><title>Local page</title></head><body>"
                                            "<script>alert('never shown');</script>Hello</body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // disconnectFromHost lets the bytes already written go out before it closes,
                    // so the answer is not cut short.
                    socket->disconnectFromHost();
                    // The buffer is keyed by the socket's pointer. Dropping it here keeps a later
                    // socket allocated at the same place from starting with this request's bytes.
                    m_buffer.remove(socket);
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // listen is given port 0, so the system picks the port and the result is usable only after
    // SetUp has called listen.
    QString Address(const QString& page) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(page); }
    QStringList requests;

private:
    QHash<QTcpSocket*, QByteArray> m_buffer;
};

class WebView : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        previous = Vantro_SetUrlOpener([this](const QUrl& url) {
            browser << url.toString();
            return true;
        });
        Start();
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it must be taken out before the fixture
        // is destroyed.
        Vantro_SetUrlOpener(previous);
        ShellFixture::TearDown();
    }
    int Windows() const { return int(app->MainFrame()->MdiArea()->subWindowList().size()); }
    // Pumps events until a recorded request starts with the page's path. It is a prefix test:
    // "first" would also match a request for "/first2", so page names within one test must not
    // begin with one another.
    bool PageRequested(const QString& page)
    {
        return VantroTest::PumpUntil([&] {
            for (const QString& r : server.requests)
                if (r.startsWith("GET /" + page))
                    return true;
            return false;
        }, 20000);
    }

    LocalWebServer server;
    QStringList browser;
    VantroUrlOpener previous;
};

TEST_F(WebView, PageIsFetchedAsTickmoorOnceAndExternalisedBothWays)
{
    const QString address = server.Address("first");
    ASSERT_TRUE(CWndApp_PostHtmlURL(address, 0));
    ASSERT_TRUE(PageRequested("first"));
    ASSERT_EQ(Windows(), 1);
    const QString& request = server.requests.front();
    // The line breaks on both sides make this a match of the complete header line; a longer
    // browser string that merely contained the name would fail.
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Tickmoor\r\n", Qt::CaseInsensitive)) << request.toStdString();

    ASSERT_TRUE(CWndApp_PostHtmlURL(address, 0));
    Pump();   // the posted request ran: the address shown in the window there is, no second one
    EXPECT_EQ(Windows(), 1);

    auto* view = dynamic_cast<CVantroHtmlView*>(app->MainFrame()->ActiveView());
    ASSERT_NE(view, nullptr);
    // Moving the same view to a second page makes its current address differ from the one it was
    // opened with, so the two commands below must give different results.
    view->load(QUrl(server.Address("second")));
    ASSERT_TRUE(PageRequested("second"));
    // The server sees the request before the view takes over the new address, so the view's own
    // url is awaited too.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return view->url().path() == "/second"; }, 20000));
    EXPECT_TRUE(app->MainFrame()->OnCommand(ID_HTML_EXTERNALISE_THIS));
    EXPECT_TRUE(app->MainFrame()->OnCommand(ID_HTML_EXTERNALISE_ORIGINAL));
    // The list order follows the commands: the current page first, then the address the window was
    // opened with. An exact comparison also rules out extra openings.
    EXPECT_EQ(browser, (QStringList{server.Address("second"), address}));
    EXPECT_EQ(capture->Count(), 0u);
}

TEST_F(WebView, FileAddressesAreRefused)
{
    ASSERT_TRUE(CWndApp_PostHtmlURL(server.Address("start"), 0));
    ASSERT_TRUE(PageRequested("start"));
    auto* view = dynamic_cast<CVantroHtmlView*>(app->MainFrame()->ActiveView());
    ASSERT_NE(view, nullptr);
    view->load(QUrl("file:///etc/hostname"));
    // The load runs asynchronously, so the refusal is awaited through the page's counter, and the
    // extra Pump gives remaining events a chance to change the url before it is checked.
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return view->Page()->RefusedCount() == 1; }, 20000));
    Pump();
    EXPECT_NE(view->url().scheme(), "file");
    // Open reports a refused scheme by throwing, unlike a load inside an existing window, which
    // counts it on the page.
    EXPECT_THROW(CVantroHtmlView::Open("file:///etc/hostname"), Qelpevent);
}

} // namespace
