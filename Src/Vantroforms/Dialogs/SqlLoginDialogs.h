#pragma once
// The SQL login dialogs: CDEDuvivConfigDlg (template 2008, with OK and the
// "Auto connect to server" box) and CDEDuvivConnect2ServerDlg (template 310, Connect
// only). Both collect a login, build the connection string through the SQL library's
// builder and post it to the SQL hub as "SQLDriverConnect"; a reflected request
// (connected) closes the dialog with IDOK and stores the recent server and user names,
// an error reply enables the controls again and stores nothing.
//
// The login maps onto ODBC as the hub connects: the server-type box lists the
// installed ODBC drivers; "Windows Authentication" is the driver's own login (no user
// or password in the string), "SQL Server Authentication" sends user and password;
// Port (1011) and Database (1012) complete the address; an empty server list offers
// "localhost".
//
// The password lives only in the password edit while the dialog runs: it is read for
// one request, the local copies are wiped, and the edit is wiped when the connect reply
// arrives (either reply). It is never written to the settings node, printed or put in
// an error text (the trace shows the redacted string).
//
// Ownership: the dialog keeps a handle to the caller's settings node; the caller
// registers the dialog's target with the SQL hub it should use (RegisterTarget, 65409)
// before DoModal. Threads: the dialog lives on the user-interface thread; the replies
// arrive on the hub's thread and move themselves to the user-interface thread.
// "No value": an empty server name means "localhost"; a port of 0 means the driver's.
#include "QelpeerTarget.h"
#include "VantroformsDialog.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// A login as entered; what the connection string is built from.
struct DEDuvivLogin {
    QString driver;        // installed ODBC driver name
    QString server;        // host; empty: "localhost"
    int port = 0;          // 0: the driver's default
    QString database;
    int authentication = 1;   // 1 "Windows Authentication", 2 "SQL Server Authentication"
    QString user;
    QString password;
};
// The connection string of a login, through Vantrosql_BuildConnectionString.
QString DEDuviv_ConnectionString(const DEDuvivLogin& login);

// The driver names the server-type box offers (default: the driver manager's list).
// An empty function restores the default; returns the previous one (tests).
using DEDuvivDriverLister = std::function<QStringList()>;
DEDuvivDriverLister DEDuviv_SetDriverLister(DEDuvivDriverLister lister);

class CDEDuvivLoginDlg : public VantroformsDialog, public QelpeerTarget
{
    Q_OBJECT
    QELP_DECLARE_MSGMAP()
public:
    ~CDEDuvivLoginDlg() override;

    // Declares the dialog's own child (its class name) under node and keeps it.
    void AttachProps(const DovraField& node);
    DovraField Settings() const { return m_settings; }
    // True while a request waits for its reply (every control disabled).
    bool IsWaiting() const { return m_waiting; }
    // The login the controls hold now.
    DEDuvivLogin EnteredLogin() const;

    void OnClickedBtnConnect2Server();
    void ManageControlStatus();
    int On_SQLconnect2serverCatch(QelpeerMsg* msg);
    int On_SQLconnect2serverReflect(QelpeerMsg* msg);

    void accept() override;   // OnOK: stores the recent names, never the password
    void reject() override;   // refused while a request waits

protected:
    CDEDuvivLoginDlg(const QString& className, int templateId, const QString& caption, bool config, QWidget* parent);
    void OnInitDialog() override;

private:
    void WipePassword();

    bool m_config;
    bool m_waiting = false;
    DovraField m_settings;
    QComboBox* m_type = nullptr;     // 1000
    QComboBox* m_server = nullptr;   // 1001
    QComboBox* m_auth = nullptr;     // 1002
    QComboBox* m_user = nullptr;     // 1003
    QLineEdit* m_password = nullptr; // 1004
    QLineEdit* m_port = nullptr;     // 1011
    QLineEdit* m_database = nullptr; // 1012
    QCheckBox* m_autoConnect = nullptr; // 2038 (template 2008)
};

class CDEDuvivConfigDlg : public CDEDuvivLoginDlg
{
    Q_OBJECT
public:
    explicit CDEDuvivConfigDlg(QWidget* parent = nullptr);
    static const char* GetThisClassName() { return "CDEDuvivConfigDlg"; }
};

class CDEDuvivConnect2ServerDlg : public CDEDuvivLoginDlg
{
    Q_OBJECT
public:
    explicit CDEDuvivConnect2ServerDlg(QWidget* parent = nullptr);
    static const char* GetThisClassName() { return "CDEDuvivConnect2ServerDlg"; }
};
