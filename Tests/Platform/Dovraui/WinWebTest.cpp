// Web page requests and the link opener: http and https only.
#include "DovrauiWeb.h"
#include "Qelpevent.h"
#include "TestSupport.h"
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace WinWebTest_ns {

class PageSink : public QObject
{
public:
    struct Request {
        UINT message;
        QString url;
        LPARAM external;
    };
    std::vector<Request> got;
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam());
        got.push_back({m->message(), url ? *url : QString(), m->lParam()});
        return true;
    }
};

// Installs the sink as the thread-message target for one test.
struct TargetScope {
    QObject* previous;
    explicit TargetScope(QObject* t) : previous(Vantro_ThreadMessageTarget()) { Vantro_SetThreadMessageTarget(t); }
    ~TargetScope() { Vantro_SetThreadMessageTarget(previous); }
};

struct OpenerScope {
    VantroUrlOpener previous;
    explicit OpenerScope(VantroUrlOpener o) : previous(Vantro_SetUrlOpener(std::move(o))) {}
    ~OpenerScope() { Vantro_SetUrlOpener(previous); }
};

// The two roads an address takes, watched for one test: the opener
// (Vantro_OpenWebAddress) and the page request (CWndApp_PostHtmlURL).
struct Roads {
    std::vector<QUrl> opened;
    OpenerScope opener{[this](const QUrl& u) {
        opened.push_back(u);
        return true;
    }};
    PageSink sink;
    TargetScope target{&sink};

    // Refused on both, each with one error event that says why and names the
    // address as shown, never with the tests' password "s3cret".
    void ExpectRefused(const QString& address, const QString& shown, const QString& why)
    {
        for (bool page : {false, true}) {
            SCOPED_TRACE(page ? "page request" : "opener");
            QelpeventCapture capture;
            EXPECT_FALSE(page ? CWndApp_PostHtmlURL(address, 1) : Vantro_OpenWebAddress(address, QStringLiteral("Test")));
            ASSERT_EQ(capture.Count(), 1u);
            const Qelpevent ev = capture.Events()[0];
            EXPECT_EQ(ev.GetModule(), page ? QStringLiteral("CWndApp_PostHtmlURL") : QStringLiteral("Test"));
            EXPECT_TRUE(ev.GetMessage().contains(why)) << ev.GetMessage().toStdString();
            EXPECT_TRUE(ev.GetMessage().contains(shown)) << ev.GetMessage().toStdString();
            EXPECT_EQ(ev.GetFParam(QStringLiteral("lpszURL")).toString(), shown);
            EXPECT_FALSE(ev.Text().contains(QStringLiteral("s3cret")));
        }
    }
};


TEST(WinWeb, OnlyHttpAndHttpsAddresses)
{
    struct Case {
        const char* address;
        const char* url;   // null: refused
    } cases[] = {
        {"http://example.com/", "http://example.com/"},
        {"https://www.asx.com.au/markets?code=BHP", "https://www.asx.com.au/markets?code=BHP"},
        {"HTTPS://Example.COM/Path", "https://example.com/Path"},
        {"  https://example.com/a  ", "https://example.com/a"},
        {"www.example.com", "http://www.example.com"},
        {"file:///etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"mailto:someone@example.com", nullptr},
        {"ftp://example.com/file", nullptr},
        {"data:text/html,<b>x</b>", nullptr},
        {"http://", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        QUrl url;
        const bool ok = Vantro_IsWebAddress(QString::fromLatin1(c.address), &url);
        EXPECT_EQ(ok, c.url != nullptr);
        if (ok && c.url) {
            EXPECT_EQ(url.toString(), QString::fromLatin1(c.url));
        }
    }
}

// An address without a scheme is read as http only when it starts with a host;
// text that cannot be parsed as written is refused, never repaired into an
// address on a host named "http".
TEST(WinWeb, UnreadableAddressesAreRefusedNotRepaired)
{
    const struct {
        const char* name;
        const char* address;
        const char* handedOn;   // null: refused as unreadable
    } cases[] = {
        {"bare host", "www.example.com", "http://www.example.com"},
        {"host and path", "example.com/page", "http://example.com/page"},
        {"host, port and path", "localhost:8080/x", "http://localhost:8080/x"},
        {"host and query", "example.com?q=1", "http://example.com?q=1"},
        {"explicit scheme, a space in the path", "https://example.com/a b", "https://example.com/a%20b"},
        {"the scheme's colon missing", "http//example.com", nullptr},
        {"the scheme's colon missing, https", "https//example.com/page", nullptr},
        {"a control character after the scheme", "http:/\x01", nullptr},
        {"a space in the scheme", "ht tp://x", nullptr},
        {"a space in the host", "http://exa mple.com", nullptr},
        {"a port out of range", "http://example.com:99999/", nullptr},
        {"a space in a bare host", "example .com", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QUrl url;
        const QString why = Vantro_WebAddressRefusal(QString::fromLatin1(c.address), &url);
        if (c.handedOn) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.handedOn));
        } else {
            EXPECT_TRUE(why.contains(QStringLiteral("cannot be read"))) << why.toStdString();
            EXPECT_TRUE(url.isEmpty()) << url.toString().toStdString();
        }
    }
}

// Through both roads: neither the opener nor the page window gets the address;
// each refusal names it, its password hidden.
TEST(WinWeb, UnreadableAddressIsReportedAndNeitherOpenedNorPosted)
{
    Roads roads;
    roads.ExpectRefused(QStringLiteral("http//user:s3cret@example.com/page"), QStringLiteral("http//user:***@example.com/page"),
                        QStringLiteral("cannot be read"));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(roads.opened.empty());
    EXPECT_TRUE(roads.sink.got.empty());
}

TEST(WinWeb, PageRequestIsPostedToTheApplication)
{
    PageSink sink;
    TargetScope scope(&sink);
    EXPECT_EQ(g_uiWM_PostHtmlURL, WM_APP + 271);
    EXPECT_TRUE(CWndApp_PostHtmlURL(QStringLiteral("https://example.com/a b"), 1));
    EXPECT_TRUE(CWndApp_PostHtmlURL(QStringLiteral("http://example.org"), 0));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return sink.got.size() == 2; }));
    EXPECT_EQ(sink.got[0].message, 0x810Fu);
    EXPECT_EQ(sink.got[0].url, QStringLiteral("https://example.com/a%20b"));
    EXPECT_EQ(sink.got[0].external, 1);
    EXPECT_EQ(sink.got[1].url, QStringLiteral("http://example.org"));
    EXPECT_EQ(sink.got[1].external, 0);
}

TEST(WinWeb, RefusedPageRequestIsReportedAndNotPosted)
{
    PageSink sink;
    TargetScope scope(&sink);
    QelpeventCapture capture;
    EXPECT_FALSE(CWndApp_PostHtmlURL(QStringLiteral("file:///home/user/.ssh/id_rsa"), 1));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(sink.got.empty());
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CWndApp_PostHtmlURL"));
    EXPECT_EQ(capture.Events()[0].GetFParam(QStringLiteral("lpszURL")).toString(), QStringLiteral("file:///home/user/.ssh/id_rsa"));
}

TEST(WinWeb, PageRequestWithoutReceiverIsReported)
{
    TargetScope scope(nullptr);
    QelpeventCapture capture;
    EXPECT_FALSE(CWndApp_PostHtmlURL(QStringLiteral("https://example.com"), 0));
    EXPECT_EQ(capture.Count(), 1u);
}

TEST(WinWeb, OpenerGetsCheckedAddressesOnly)
{
    std::vector<QUrl> opened;
    OpenerScope scope([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    QelpeventCapture capture;
    EXPECT_TRUE(Vantro_OpenWebAddress(QStringLiteral("https://example.com/x?y=1")));
    EXPECT_FALSE(Vantro_OpenWebAddress(QStringLiteral("javascript:alert(1)"), QStringLiteral("CWSFolioContractDlg::OnBnClickedTest")));
    EXPECT_FALSE(Vantro_OpenWebAddress(QStringLiteral("C:\\Windows\\notepad.exe")));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://example.com/x?y=1"));
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("CWSFolioContractDlg::OnBnClickedTest"));
}

TEST(WinWeb, FailedOpenIsReported)
{
    OpenerScope scope([](const QUrl&) { return false; });
    QelpeventCapture capture;
    EXPECT_FALSE(Vantro_OpenWebAddress(QStringLiteral("https://example.com")));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_TRUE(capture.Events()[0].GetMessage().contains(QStringLiteral("browser")));
}

// An address with user information never reaches the browser or a page window:
// "http://bank.example@other.example/" would open other.example, and a password
// would stay in the browser's history. The refusal names the address with its
// password hidden.
TEST(WinWeb, AddressesWithUserInformationAreRefusedAndTheirPasswordHidden)
{
    Roads roads;
    const struct {
        const char* name;
        const char* address;
        const char* shown;   // the address as the refusal shows it
    } cases[] = {
        {"name and password", "http://user:s3cret@host.example/path", "http://user:***@host.example/path"},
        {"another host behind a name", "http://bank.example@other.example/login", "http://bank.example@other.example/login"},
        {"https, empty password", "https://user:@host.example/", "https://user:***@host.example/"},
        {"a bare @", "https://@host.example/", "https://@host.example/"},
        {"password holding @ and :", "http://u:p@ss:w@host.example/", "http://u:***@host.example/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString address = QString::fromLatin1(c.address);
        EXPECT_FALSE(Vantro_IsWebAddress(address));
        roads.ExpectRefused(address, QString::fromLatin1(c.shown), QStringLiteral("user information"));
    }
    {
        // Without a scheme too (whatever reading refuses it), the password stays hidden.
        QelpeventCapture capture;
        EXPECT_FALSE(Vantro_OpenWebAddress(QStringLiteral("user:s3cret@host.example")));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_FALSE(capture.Events()[0].Text().contains(QStringLiteral("s3cret")));
        EXPECT_TRUE(capture.Events()[0].GetMessage().contains(QStringLiteral("user:***@host.example")));
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(roads.opened.empty());
    EXPECT_TRUE(roads.sink.got.empty());
    // An "@" after the host is the path's or query's own and passes.
    EXPECT_TRUE(Vantro_OpenWebAddress(QStringLiteral("https://example.com/people/@someone?mail=a@b")));
    ASSERT_EQ(roads.opened.size(), 1u);
    EXPECT_EQ(roads.opened[0].host(), QStringLiteral("example.com"));
}

} // namespace WinWebTest_ns
