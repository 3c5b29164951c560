#pragma once
// Connection strings for the ODBC driver manager, built so that no value can add
// an attribute, and redacted wherever they are printed. No ODBC headers here:
// the login dialogs and panes include this alone.
#include <QList>
#include <QPair>
#include <QString>

// Connection strings. Values that could end an attribute or open a braced value
// (";", "{", "}", "=", or leading/trailing blanks) are brace-quoted with "}" doubled,
// so that no value can add an attribute; the driver name and the password are
// always braced. Other values stay plain, because several drivers take braces
// literally where they are not needed.
QString Vantrosql_QuoteConnValue(const QString& value, bool always = false);
// "KEY=value;" with the value quoted as above; empty when the value is empty.
QString Vantrosql_ConnAttr(const QString& key, const QString& value, bool alwaysBrace = false);

// Where a connection goes: either a data source name, or a driver with server,
// port and database. Extra holds further driver options as key/value pairs
// (quoted like every other value).
struct VantrosqlServer
{
    QString dataSource;
    QString driver;
    QString server;
    int port = 0;
    QString database;
    QList<QPair<QString, QString>> extra;
};
// The connection string; an empty user means the driver's own login (no UID/PWD).
QString Vantrosql_BuildConnectionString(const VantrosqlServer& server, const QString& user, const QString& password);

// Splits a connection string into key/value pairs (braces removed, "}}" undone);
// false on a malformed string (an unterminated brace).
bool Vantrosql_ParseConnectionString(const QString& text, QList<QPair<QString, QString>>& out);
// The value of PWD (or PASSWORD), empty when none.
QString Vantrosql_ConnectionPassword(const QString& text);
// The string with the password value replaced by "***", for every printout;
// a string that cannot be parsed gives "<connection string hidden>".
QString Vantrosql_RedactConnectionString(const QString& text);
// Overwrites a string's characters before it is dropped (passwords).
void Vantrosql_Wipe(QString& text);
