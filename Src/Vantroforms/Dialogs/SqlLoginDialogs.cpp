/*
 * Collects a SQL login, turns it into an ODBC connection string, posts that to the SQL hub and
 * waits for the reply. m_waiting carries the state between the steps: it is set just before the
 * post and cleared by either reply or by a failed post, and while it is set Connect, OK and Cancel
 * do nothing. A good reply ends in accept(), which stores the recent entries; an error reply
 * unlocks the controls for another try. AttachProps() has to come before DoModal() if earlier
 * entries are to be shown. The two concrete dialogs at the end only choose the template, the
 * caption and the extra OK controls.
 */
#include "SqlLoginDialogs.h"

#include "Qelpevent.h"
#include "QelpeerMsg.h"
#include "VantrosqlConnString.h"
#include "VantrosqlDrivers.h"
#include "Vantrohub.h"
#include "VantrouiControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

namespace SqlLoginDialogs_detail {

// One slot for the whole process, built on first use and so independent of the order in which
// other statics are initialised. It starts empty, which OnInitDialog() takes as "use the installed
// drivers".
DEDuvivDriverLister& DriverLister()
{
    static DEDuvivDriverLister lister;
    return lister;
}

// These values are the item data of the authentication box and also DEDuvivLogin::authentication,
// so code compares them and not the box's index, which starts at 0.
enum Auth : int { Windows = 1, SqlServer = 2 };

// Child names in the settings node. Changing one makes the dialog miss what was stored under the
// old name, and kServerName is also a field of the posted message.
const QString kServerName = QStringLiteral("ServerName");
const QString kUsername = QStringLiteral("Username");
const QString kServerType = QStringLiteral("ServerType");
const QString kPort = QStringLiteral("Port");
const QString kDatabase = QStringLiteral("Database");
const QString kAutoConnect = QStringLiteral("AutoConnect");
const QString kLocalhost = QStringLiteral("localhost");

// The control id becomes the object name in decimal, for example 1005 gives "1005".
QLabel* Label(QWidget* owner, const QString& text, int id)
{
    auto* label = new QLabel(text, owner);
    label->setObjectName(QString::number(id));
    return label;
}

} // namespace SqlLoginDialogs_detail

using namespace SqlLoginDialogs_detail;

// Only authentication 2 passes the user and password on; with any other value they are dropped
// even if the login holds them.
QString DEDuviv_ConnectionString(const DEDuvivLogin& login)
{
    VantrosqlServer server;
    server.driver = login.driver;
    // A name of blanks only counts as empty and becomes localhost. The trimming is for the test
    // alone: any other name goes on as typed.
    server.server = login.server.trimmed().isEmpty() ? kLocalhost : login.server;
    // Ports outside 1 to 65535 fall back to 0, the driver's default; 1433 stays 1433, while 70000
    // and -1 both become 0.
    server.port = login.port > 0 && login.port <= 65535 ? login.port : 0;
    server.database = login.database;
    // Windows authentication is the driver's own login: no user, no password.
    if (login.authentication != SqlServer)
        return Vantrosql_BuildConnectionString(server, QString(), QString());
    return Vantrosql_BuildConnectionString(server, login.user, login.password);
}

DEDuvivDriverLister DEDuviv_SetDriverLister(DEDuvivDriverLister lister)
{
    // The old function is moved out before the new one takes its place, so the caller can hand it
    // back later. A dialog asks the lister when it opens, so a change shows at the next opening.
    DEDuvivDriverLister previous = std::move(DriverLister());
    DriverLister() = std::move(lister);
    return previous;
}

// Both request names lead to the same two handlers, although this dialog itself posts only
// "SQLDriverConnect". A general exception is handled like an error reply.
const Qelp_MSGMAP* CDEDuvivLoginDlg::QelpeerMsgMap()
{
    static const Qelp_MSGMAP map(QelpeerTarget::QelpeerMsgMap(), {
        Qelp_MSGMAP::Exception(&CDEDuvivLoginDlg::On_SQLconnect2serverCatch),
        Qelp_MSGMAP::Catch("SQLconnect2server", &CDEDuvivLoginDlg::On_SQLconnect2serverCatch),
        Qelp_MSGMAP::Reflect("SQLconnect2server", &CDEDuvivLoginDlg::On_SQLconnect2serverReflect),
        Qelp_MSGMAP::Catch("SQLDriverConnect", &CDEDuvivLoginDlg::On_SQLconnect2serverCatch),
        Qelp_MSGMAP::Reflect("SQLDriverConnect", &CDEDuvivLoginDlg::On_SQLconnect2serverReflect),
    });
    return &map;
}

// With config the dialog has an OK button as its default and Connect beside it; without it Connect
// is the default. m_autoConnect stays null without config, so it must be used only where m_config
// is true.
CDEDuvivLoginDlg::CDEDuvivLoginDlg(const QString& className, int templateId, const QString& caption, bool config,
                                   QWidget* parent)
    : VantroformsDialog(className, templateId, caption, parent), QelpeerTarget(nullptr, 0), m_config(config)
{
    auto* form = new QFormLayout(this);
    m_type = SetId(new QComboBox(this), 1000);
    m_server = SetId(new QComboBox(this), 1001);
    m_server->setEditable(true);
    m_server->lineEdit()->setMaxLength(1024);
    m_port = SetId(new QLineEdit(this), 1011);
    // An empty edit is still possible under the validator; EnteredLogin() reads it as 0.
    m_port->setValidator(new QIntValidator(0, 65535, m_port));
    m_database = SetId(new QLineEdit(this), 1012);
    m_database->setMaxLength(255);
    m_auth = SetId(new QComboBox(this), 1002);
    m_user = SetId(new QComboBox(this), 1003);
    m_user->setEditable(true);
    m_user->lineEdit()->setMaxLength(255);
    m_password = SetId(new QLineEdit(this), 1004);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(255);
    form->addRow(Label(this, QStringLiteral("Server Type"), 1005), m_type);
    form->addRow(Label(this, QStringLiteral("Server Name"), 1006), m_server);
    form->addRow(Label(this, QStringLiteral("Port"), 1013), m_port);
    form->addRow(Label(this, QStringLiteral("Database"), 1014), m_database);
    form->addRow(Label(this, QStringLiteral("Authentication"), 1007), m_auth);
    form->addRow(Label(this, QStringLiteral("Username"), 1008), m_user);
    form->addRow(Label(this, QStringLiteral("Password"), 1009), m_password);
    if (config) {
        m_autoConnect = SetId(new QCheckBox(QStringLiteral("Auto connect to server"), this), 2038);
        m_autoConnect->setChecked(true);
        form->addRow(m_autoConnect);
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* connectButton = SetId(new QPushButton(QStringLiteral("Connect"), this), config ? 2039 : 1010);
    if (config) {
        QPushButton* ok = SetId(new QPushButton(QStringLiteral("OK"), this), 1);
        ok->setDefault(true);
        buttons->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &CDEDuvivLoginDlg::accept);
    } else {
        connectButton->setDefault(true);
    }
    buttons->addWidget(connectButton);
    QPushButton* cancel = SetId(new QPushButton(QStringLiteral("Cancel"), this), 2);
    buttons->addWidget(cancel);
    form->addRow(buttons);
    connect(connectButton, &QPushButton::clicked, this, &CDEDuvivLoginDlg::OnClickedBtnConnect2Server);
    connect(cancel, &QPushButton::clicked, this, &CDEDuvivLoginDlg::reject);
    // Connected once all controls exist, because filling the box in OnInitDialog() already changes
    // its index and so runs ManageControlStatus().
    connect(m_auth, &QComboBox::currentIndexChanged, this, &CDEDuvivLoginDlg::ManageControlStatus);
}

CDEDuvivLoginDlg::~CDEDuvivLoginDlg()
{
    // A reply still on its way must not reach a half-destroyed dialog.
    DetachTarget();
    // The child widgets are deleted later, by the QWidget destructor, so the edit can still be
    // reached here.
    WipePassword();
}

// The child is named after the class, so both dialogs can share one node without mixing their
// entries. An empty node leaves m_settings as it was; without settings the dialog still works but
// remembers nothing.
void CDEDuvivLoginDlg::AttachProps(const DovraField& node)
{
    if (node)
        m_settings = node.DeclareItem(ClassName());
}

void CDEDuvivLoginDlg::OnInitDialog()
{
    const DEDuvivDriverLister& lister = DriverLister();
    const QStringList drivers = lister ? lister() : Vantrosql_InstalledDrivers();
    m_type->clear();
    for (int i = 0; i < drivers.size(); ++i)
        m_type->addItem(drivers[i], i + 1);
    m_auth->clear();
    m_auth->addItem(QStringLiteral("Windows Authentication"), int(Windows));
    m_auth->addItem(QStringLiteral("SQL Server Authentication"), int(SqlServer));
    m_auth->setCurrentIndex(0);
    // A first suggestion, set before the stored user names are loaded.
    m_user->setEditText(qEnvironmentVariable("USER"));
    if (m_settings) {
        if (CComboBox_Deserialise(m_server, m_settings.DeclareItem(kServerName)) == 0)
            m_server->addItem(kLocalhost, 0);
        CComboBox_Deserialise(m_user, m_settings.DeclareItem(kUsername));
        if (DovraField type = m_settings.SelectItem(kServerType)) {
            // The driver is found by its text, as the list of installed drivers can change between
            // runs. A driver no longer in the list leaves the selection as it is.
            const int at = m_type->findText(type.r_data().c_wstr());
            if (at >= 0)
                m_type->setCurrentIndex(at);
        }
        // A stored 0 shows as an empty edit, matching accept(), which stores an empty edit as 0.
        if (DovraField port = m_settings.SelectItem(kPort))
            m_port->setText(port.r_data().c_int() > 0 ? QString::number(port.r_data().c_int()) : QString());
        if (DovraField database = m_settings.SelectItem(kDatabase))
            m_database->setText(database.r_data().c_wstr());
        // Kept as the store has it; nothing connects by itself.
        if (m_config)
            m_autoConnect->setChecked(m_settings.DeclareItem(kAutoConnect, DovraData(1)).r_data().c_int() != 0);
    } else if (m_server->count() == 0) {
        m_server->addItem(kLocalhost, 0);
    }
    ManageControlStatus();
}

// Must run after each CDialog_EnableAllControls(), which also enables the user and password boxes;
// this switches them off again for Windows authentication.
void CDEDuvivLoginDlg::ManageControlStatus()
{
    const bool own = CComboBox_GetCurSelData(m_auth) != Windows;
    m_user->setEnabled(own && !m_waiting);
    m_password->setEnabled(own && !m_waiting);
}

// With Windows authentication the user and password stay empty even if the boxes hold text.
// Otherwise the result carries a copy of the password, which the caller has to wipe.
DEDuvivLogin CDEDuvivLoginDlg::EnteredLogin() const
{
    DEDuvivLogin login;
    login.driver = m_type->currentText();
    login.server = m_server->currentText();
    login.port = m_port->text().toInt();
    login.database = m_database->text();
    login.authentication = int(CComboBox_GetCurSelData(m_auth, Windows));
    if (login.authentication == SqlServer) {
        login.user = m_user->currentText();
        login.password = m_password->text();
    }
    return login;
}

void CDEDuvivLoginDlg::OnClickedBtnConnect2Server()
{
    if (m_waiting)
        return;
    // The errors thrown in the body end at this guard. The hub and the driver are checked before
    // anything is locked, so those two leave the dialog ready for use.
    Guard("OnClickedBtnConnect2Server", [this] {
        const Qelpaddr from = GetQelpaddrHub();
        if (from.IsEmpty())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Message(QStringLiteral("No SQL hub to connect through"))
                .Throw();
        DEDuvivLogin login = EnteredLogin();
        if (login.driver.isEmpty())
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Message(QStringLiteral("No ODBC driver is installed"))
                .Throw();
        QString text = DEDuviv_ConnectionString(login);
        Vantrosql_Wipe(login.password);
        QelpeerMsg msg(from, g_oQelpaddrODBCserver, "SQLDriverConnect");
        msg.r_datn().DeclareItem(QStringLiteral("ConnectionString"), DovraData(text));
        msg.r_datn().DeclareItem(kServerName, DovraData(login.server.isEmpty() ? kLocalhost : login.server));
        // The trace never shows the password.
        std::printf("SQLDriverConnect %s\n", qPrintable(Vantrosql_RedactConnectionString(text)));
        std::fflush(stdout);
        Vantrosql_Wipe(text);
        AssignOwnership(msg);
        // Set before the post, so that the dialog is already locked when a reply can come.
        m_waiting = true;
        CDialog_DisableAllControls(this);
        // Without a post no reply will clear m_waiting, and Connect, OK and Cancel would stay
        // refused for good. So the lock is undone here before throwing; the typed password stays
        // for the next try.
        if (PostQelpeerMsg(std::move(msg)) != 1) {
            m_waiting = false;
            CDialog_EnableAllControls(this);
            ManageControlStatus();
            Qelpevent::MakeEvent(Qelpevent::QelpeventError)
                .Message(QStringLiteral("The SQL hub is not running"))
                .Throw();
        }
    });
}

void CDEDuvivLoginDlg::WipePassword()
{
    if (!m_password)
        return;
    // QString copies share their buffer until one is written to, so the edit lets go of the text
    // first and the copy is wiped after that.
    QString typed = m_password->text();
    m_password->clear();
    Vantrosql_Wipe(typed);
}

int CDEDuvivLoginDlg::On_SQLconnect2serverCatch(QelpeerMsg* msg)
{
    (void)msg;
    // Qt widgets may be touched only on the user-interface thread. A reply arriving elsewhere is
    // passed on, and the rest runs when the handler is entered again there.
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    // The hub has told the user why; the login can be corrected and tried again.
    Guard("On_SQLconnect2serverCatch", [this] {
        // Cleared before ManageControlStatus(), which reads it and would otherwise keep the user
        // and password boxes disabled.
        m_waiting = false;
        WipePassword();
        CDialog_EnableAllControls(this);
        ManageControlStatus();
    });
    return 1;
}

int CDEDuvivLoginDlg::On_SQLconnect2serverReflect(QelpeerMsg* msg)
{
    (void)msg;
    if (!QelpeerContext(VantroUIThreadID()))
        return QelpeerContextSwap(nullptr, QELP_MSG_UITHREAD);
    const bool done = Guard("On_SQLconnect2serverReflect", [this] {
        // Must be false before accept() is called below, since accept() returns at once while a
        // request waits.
        m_waiting = false;
        WipePassword();
        CDialog_EnableAllControls(this);
        ManageControlStatus();
    });
    if (done)
        accept();
    else
        CDialog_EnableAllControls(this);
    return 1;
}

// Reached from the OK button and from a good reply. If storing fails, the guard returns false and
// the dialog stays open.
void CDEDuvivLoginDlg::accept()
{
    if (m_waiting)
        return;
    const bool stored = Guard("OnOK", [this] {
        // This leaves only the lambda: without settings there is nothing to store, and the dialog
        // still closes.
        if (!m_settings)
            return;
        CComboBox_Serialise(m_server, m_settings.DeclareItem(kServerName));
        CComboBox_Serialise(m_user, m_settings.DeclareItem(kUsername));
        m_settings.DeclareItem(kServerType, DovraData(m_type->currentText()), 1);
        m_settings.DeclareItem(kPort, DovraData(m_port->text().toInt()), 1);
        m_settings.DeclareItem(kDatabase, DovraData(m_database->text()), 1);
    });
    if (stored)
        QDialog::accept();
}

void CDEDuvivLoginDlg::reject()
{
    if (m_waiting)
        return;
    // Wiped here because a cancelled dialog object may live on after it has closed.
    WipePassword();
    QDialog::reject();
}

// The class name given here also names the settings child, so changing it would lose the stored
// entries.
CDEDuvivConfigDlg::CDEDuvivConfigDlg(QWidget* parent)
    : CDEDuvivLoginDlg(QStringLiteral("CDEDuvivConfigDlg"), 2008, QStringLiteral("DEDuviv Configuration Dialog"), true,
                       parent)
{
}

// There is no OK button here, so the entries are stored when a good reply calls accept().
CDEDuvivConnect2ServerDlg::CDEDuvivConnect2ServerDlg(QWidget* parent)
    : CDEDuvivLoginDlg(QStringLiteral("CDEDuvivConnect2ServerDlg"), 310, QStringLiteral("Connect to Server"), false,
                       parent)
{
}
