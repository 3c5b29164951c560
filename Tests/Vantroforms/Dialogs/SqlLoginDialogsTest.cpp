// The SQL login dialogs against the real SQL hub: SQLite through its ODBC driver and
// the PostgreSQL server the test services start.
#include "DialogTestSupport.h"
#include "HubSettled.h"
#include "QelpeerHubODBC.h"
#include "SqlLoginDialogs.h"
#include "SqlSecretScan.h"
#include "SqlTestEnv.h"
#include "TestSupport.h"
#include "VantrosqlConnString.h"
#include "VantrosqlDrivers.h"
#include "Vantrohub.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

using namespace DialogTest;

namespace {

// ---- the connection string ------------------------------------------------------------

struct StringCase {
    // Goes into SCOPED_TRACE in the loop, so a failure names the row it came from.
    const char* name;
    DEDuvivLogin login;
    // Expected attributes after parsing, in order.
    QList<QPair<QString, QString>> attributes;
};

TEST(SqlLoginString, EveryFieldReachesTheDriverAsOneValueAndNothingMore)
{
    // Holds the characters that can end or split a value: semicolon, equals sign and both braces,
    // with a closing brace at the very end. Pasted in raw, it would yield an extra PWD attribute
    // with the value x.
    const QString hostile = QStringLiteral("a;PWD=x;{b}=c}");
    // The rows fix these rules. Authentication 1 leaves out UID and PWD even when both are filled
    // in, 2 sends them. Port 0 and 70000 give no PORT, 1 and 5432 do. An empty database gives no
    // DATABASE, and a server of spaces alone becomes localhost.
    const StringCase cases[] = {
        {.name = "windows authentication is the driver's own login",
         .login = {.driver = "PostgreSQL Unicode", .server = "db.example", .port = 5432, .database = "prices",
                   .authentication = 1, .user = "ann", .password = "secret"},
         .attributes = {{"DRIVER", "PostgreSQL Unicode"}, {"SERVER", "db.example"}, {"PORT", "5432"}, {"DATABASE", "prices"}}},
        {.name = "sql server authentication sends user and password",
         .login = {.driver = "PostgreSQL Unicode", .server = "db", .port = 0, .database = "",
                   .authentication = 2, .user = "ann", .password = "pw"},
         .attributes = {{"DRIVER", "PostgreSQL Unicode"}, {"SERVER", "db"}, {"UID", "ann"}, {"PWD", "pw"}}},
        {.name = "an empty server is localhost",
         .login = {.driver = "SQLite3", .server = "  ", .port = 70000, .database = "/tmp/x.db", .authentication = 1},
         .attributes = {{"DRIVER", "SQLite3"}, {"SERVER", "localhost"}, {"DATABASE", "/tmp/x.db"}}},
        {.name = "separators and braces in every field",
         .login = {.driver = hostile, .server = hostile, .port = 1, .database = hostile, .authentication = 2,
                   .user = hostile, .password = hostile},
         .attributes = {{"DRIVER", hostile}, {"SERVER", hostile}, {"PORT", "1"}, {"DATABASE", hostile},
                        {"UID", hostile}, {"PWD", hostile}}},
        {.name = "an equals sign and a closing brace alone",
         .login = {.driver = "D", .server = "=", .database = "}", .authentication = 2, .user = "{", .password = ";"},
         .attributes = {{"DRIVER", "D"}, {"SERVER", "="}, {"DATABASE", "}"}, {"UID", "{"}, {"PWD", ";"}}},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QPair<QString, QString>> parsed;
        // Parsing the built string back compares values instead of text, so the check does not
        // depend on how the builder quotes them. A string that cannot be parsed ends the test, as
        // there is then nothing to compare.
        ASSERT_TRUE(Vantrosql_ParseConnectionString(DEDuviv_ConnectionString(c.login), parsed));
        // Comparing whole lists also checks order and length, so an attribute split out of a
        // hostile value fails just as a missing one does.
        EXPECT_EQ(parsed, c.attributes);
    }
}

// ---- the dialogs on a hub ------------------------------------------------------------------

class SqlLoginDialog : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body but still call TearDown, which therefore
    // has to work with a hub that was never made; resetting an empty pointer does nothing.
    void SetUp() override
    {
        ASSERT_EQ(StartupVantro(64), 1);
        ASSERT_TRUE(m_dir.isValid());
        hub = std::make_unique<QelpeerHubODBC>(QStringLiteral("ODBC"));
        ASSERT_NE(hub->SpawnHub(), 0u);
        // gtest builds a new fixture for each test, so every test starts with an empty tree and
        // the entries stored by one cannot show up in another.
        settings = DovraField(QStringLiteral("SQL"));
    }
    void TearDown() override
    {
        // The order matters: the hub goes first, then its leftover jobs are checked, and Vantro is
        // shut down last. The check is an EXPECT, so the cleanup runs even when jobs are still
        // pending.
        hub.reset();
        EXPECT_TRUE(VantroTest::HubSettled()) << VantroTest::HubPending() << " hub jobs still pending";
        CleanupVantro();
    }

    // Runs the dialog through its DoModal; `fill` plays the user.
    int Run(CDEDuvivLoginDlg& d, const std::function<void(CDEDuvivLoginDlg&)>& fill)
    {
        PromptScope scope;
        // Registration and settings come before DoModal because fill already runs inside it. The
        // test that leaves this step out gets "No SQL hub" when it presses Connect.
        hub->RegisterTarget(&d, QELP_REGID);
        d.AttachProps(settings);
        // The answer is set up before DoModal, which does not return until the dialog is done.
        // Capturing fill by reference works because it outlives that call. When fill leaves the
        // dialog open, as after a refused login, the result is IDCANCEL.
        scope.prompt.AnswerDialog([&](QDialog& q) { fill(static_cast<CDEDuvivLoginDlg&>(q)); });
        return d.DoModal();
    }
    // An ASSERT in this helper returns from the helper alone, not from the test that called it.
    static void Enter(CDEDuvivLoginDlg& d, const QString& driver, const QString& server, int port,
                      const QString& database, int auth, const QString& user, const QString& password)
    {
        QComboBox* type = d.Control<QComboBox>(1000);
        // findText gives -1 for a driver that is not in the list, which clears the selection. The
        // ASSERT below then stops before the other fields are filled in for the wrong driver.
        type->setCurrentIndex(type->findText(driver));
        ASSERT_EQ(type->currentText(), driver);
        d.Control<QComboBox>(1001)->setEditText(server);
        // Port 0 leaves the field blank, as in the SQLite login.
        d.Control<QLineEdit>(1011)->setText(port ? QString::number(port) : QString());
        d.Control<QLineEdit>(1012)->setText(database);
        // auth counts from 1 and the box from 0, so 1 picks index 0, Windows Authentication, and 2
        // picks index 1, which needs a user and password.
        d.Control<QComboBox>(1002)->setCurrentIndex(auth - 1);
        d.Control<QComboBox>(1003)->setEditText(user);
        d.Control<QLineEdit>(1004)->setText(password);
    }
    // Presses Connect and waits for the reply; every control that was enabled just
    // after the press is named in `enabledWhileWaiting`.
    static void ConnectAndWait(CDEDuvivLoginDlg& d, int connectId, QStringList* enabledWhileWaiting)
    {
        // click() runs the connected handlers before it returns, so the waiting state must be
        // there straight afterwards.
        d.Control<QPushButton>(connectId)->click();
        ASSERT_TRUE(d.IsWaiting());
        // The names are gathered between the press and the reply, because a refusal enables the
        // controls again.
        for (QWidget* w : d.findChildren<QWidget*>())
            if (w->isEnabled() && !w->isWindow() && !w->objectName().isEmpty())
                enabledWhileWaiting->append(w->objectName());
        // Pressing Cancel or Escape while waiting does not close the dialog.
        d.reject();
        // Runs the event loop so that the reply can arrive; the limit keeps a lost reply from
        // hanging the test.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return !d.IsWaiting(); }, 30000));
    }
    // A recent-entries list of one dialog class's settings.
    static QStringList Entries(const DovraField& settings, const char* dialog, const char* list)
    {
        QStringList out;
        // A list that was never stored gives an empty result, because the loop tests l before
        // using it. The refused login relies on this.
        const DovraField l = settings.SelectItem(QString::fromLatin1(dialog)).SelectItem(QString::fromLatin1(list));
        for (int i = 0; l && i < l.GetCount(); ++i)
            out << l.Child(i).r_data().c_wstr();
        return out;
    }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // Released in TearDown and not left to the fixture's destructor, because it has to be gone
    // before CleanupVantro.
    std::unique_ptr<QelpeerHubODBC> hub;
    DovraField settings;

private:
    // Deleted together with the fixture, after TearDown has released the hub that may have a
    // database file open in it.
    QTemporaryDir m_dir;
};

TEST_F(SqlLoginDialog, OpensWithTheInstalledDriversLocalhostAndWindowsAuthentication)
{
    // Asked before the lister is replaced, so this looks at the machine itself; the SQLite login
    // test picks the same driver by name.
    EXPECT_TRUE(Vantrosql_InstalledDrivers().contains(QStringLiteral("SQLite3")));
    // A fixed list makes the box's content independent of the machine. The earlier lister is kept
    // because the replacement would otherwise stay in place for later tests.
    DEDuvivDriverLister previous = DEDuviv_SetDriverLister([] { return QStringList{"PostgreSQL Unicode", "SQLite3"}; });
    CDEDuvivConfigDlg d;
    // An ASSERT inside the lambda leaves only the lambda, so the lister is still restored after
    // Run.
    Run(d, [&](CDEDuvivLoginDlg& dlg) {
        QComboBox* type = dlg.Control<QComboBox>(1000);
        ASSERT_EQ(type->count(), 2);
        EXPECT_EQ(type->itemText(1), "SQLite3");
        QComboBox* server = dlg.Control<QComboBox>(1001);
        ASSERT_EQ(server->count(), 1);
        EXPECT_EQ(server->itemText(0), "localhost");
        QComboBox* auth = dlg.Control<QComboBox>(1002);
        EXPECT_EQ(auth->currentText(), "Windows Authentication");
        EXPECT_FALSE(dlg.Control<QComboBox>(1003)->isEnabled());
        EXPECT_FALSE(dlg.Control<QLineEdit>(1004)->isEnabled());
        // No event loop runs before the next checks, so the user and password fields must follow
        // the new index at once.
        auth->setCurrentIndex(1);
        EXPECT_TRUE(dlg.Control<QComboBox>(1003)->isEnabled());
        EXPECT_TRUE(dlg.Control<QLineEdit>(1004)->isEnabled());
        EXPECT_TRUE(dlg.Control<QCheckBox>(2038)->isChecked());
    });
    DEDuviv_SetDriverLister(previous);
    // Opening declared the settings; "AutoConnect" starts at 1 and is kept as it is.
    EXPECT_EQ(settings.Child(0).GetName(), "CDEDuvivConfigDlg");
    EXPECT_EQ(settings.Child(0).SelectItem("AutoConnect").r_data().c_int(), 1);
}

TEST_F(SqlLoginDialog, ConnectingToSqliteDisablesEveryControlThenClosesWithTheListsStored)
{
    QelpeventCapture reported;
    CDEDuvivConnect2ServerDlg d;
    QStringList enabled;
    const int answer = Run(d, [&](CDEDuvivLoginDlg& dlg) {
        // SQLite opens the file given as the database, so dbhost need not exist; it is there to be
        // found in the ServerName list afterwards.
        Enter(dlg, "SQLite3", "dbhost", 0, Path("login.db"), 1, QString(), QString());
        ConnectAndWait(dlg, 1010, &enabled);
    });
    EXPECT_TRUE(enabled.isEmpty()) << qPrintable(enabled.join(','));
    // The lambda never accepts the dialog, so IDOK shows that the successful login closed it.
    EXPECT_EQ(answer, IDOK);
    EXPECT_TRUE(hub->IsConnected());
    // The shown entry first, then the others the box held.
    EXPECT_EQ(Entries(settings, "CDEDuvivConnect2ServerDlg", "ServerName"), (QStringList{"dbhost", "localhost"}));
    EXPECT_EQ(settings.SelectItem("CDEDuvivConnect2ServerDlg").SelectItem("Database").r_data().c_wstr(), Path("login.db"));
    EXPECT_EQ(reported.Count(), 0u);
}

TEST_F(SqlLoginDialog, WithoutAHubConnectIsRefusedAndNothingWaits)
{
    QelpeventCapture reported;
    // The fixture's hub is running, but without Run this dialog is never registered with it.
    CDEDuvivConnect2ServerDlg d;
    d.Control<QPushButton>(1010)->click();
    EXPECT_FALSE(d.IsWaiting());
    ASSERT_EQ(reported.Count(), 1u);
    EXPECT_TRUE(reported.Events()[0].Text().contains("No SQL hub"));
}

// A refused login on PostgreSQL: the controls come back, nothing is stored, the
// password is gone from the dialog and never was in any output; then the right
// password connects.
TEST_F(SqlLoginDialog, PostgresRefusalReenablesAndStoresNothingThenTheRightLoginConnects)
{
    SqlTestEnv::Pg pg;
    VANTRO_REQUIRE_PG(pg);
    // Mixes characters outside ASCII with a semicolon and PWD=, so it tries both the quoting and
    // the search for leaked secrets.
    const QString wrong = QStringLiteral("p\u00e4ssw\u00f6rd\u2713;PWD=x");
    // Both captures start before the first dialog, so the search at the end covers the refused and
    // the accepted login.
    SqlSecretScan::StdoutCapture out;
    QelpeventCapture reported;
    {
        CDEDuvivConfigDlg d;
        QStringList enabled;
        const int answer = Run(d, [&](CDEDuvivLoginDlg& dlg) {
            Enter(dlg, "PostgreSQL Unicode", pg.host, pg.port, pg.database, 2, pg.user, wrong);
            ConnectAndWait(dlg, 2039, &enabled);
            EXPECT_TRUE(dlg.Control<QPushButton>(2)->isEnabled());
            EXPECT_TRUE(dlg.Control<QLineEdit>(1004)->isEnabled());
            EXPECT_TRUE(dlg.Control<QLineEdit>(1004)->text().isEmpty());
        });
        EXPECT_TRUE(enabled.isEmpty()) << qPrintable(enabled.join(','));
        // The refusal must not count as an accepted dialog.
        EXPECT_EQ(answer, IDCANCEL);
    }
    EXPECT_FALSE(hub->IsConnected());
    EXPECT_TRUE(Entries(settings, "CDEDuvivConfigDlg", "ServerName").isEmpty());
    EXPECT_FALSE(settings.SelectItem("CDEDuvivConfigDlg").Exists("Database"));
    ASSERT_GE(reported.Count(), 1u);   // the hub told the user why

    {
        // This class connects with button 1010 instead of 2039 and keeps its settings under its
        // own name.
        CDEDuvivConnect2ServerDlg d;
        QStringList enabled;
        const int answer = Run(d, [&](CDEDuvivLoginDlg& dlg) {
            Enter(dlg, "PostgreSQL Unicode", pg.host, pg.port, pg.database, 2, pg.user, pg.password);
            ConnectAndWait(dlg, 1010, &enabled);
        });
        EXPECT_EQ(answer, IDOK);
    }
    EXPECT_TRUE(hub->IsConnected());
    EXPECT_EQ(Entries(settings, "CDEDuvivConnect2ServerDlg", "ServerName"), (QStringList{pg.host, "localhost"}));
    EXPECT_EQ(Entries(settings, "CDEDuvivConnect2ServerDlg", "Username"), QStringList{pg.user});

    const QByteArray printed = out.Text();
    if (HasFailure())   // what gtest said while standard output was captured
        std::fputs(printed.constData(), stderr);
    // Shows that the capture really covered a login. Without this, an empty capture would pass the
    // searches below.
    EXPECT_TRUE(printed.contains("SQLDriverConnect")) << printed.constData();
    QByteArray texts;
    // Each text goes in twice, as UTF-8 and as the hex digits of those bytes, so one search looks
    // through both forms.
    for (const Qelpevent& e : reported.Events())
        texts += e.Text().toUtf8() + e.Text().toUtf8().toHex();
    // The accepted password is searched for as well, since a successful login stores its server
    // and user and must not store the password with them.
    for (const QString& secret : {wrong, pg.password}) {
        EXPECT_FALSE(SqlSecretScan::Holds(printed, secret));
        EXPECT_FALSE(SqlSecretScan::Holds(texts, secret));
        EXPECT_FALSE(SqlSecretScan::Holds(settings.PrintText(1000, 1).toUtf8(), secret));
    }
}

} // namespace
