#pragma once
// The ODBC layer under the SQL hub: handle ownership, diagnostics as error events,
// connection strings that no value can extend, and exact column conversion.
// Everything here runs on the calling thread and keeps no state of its own.
#include "Qelpevent.h"
#include "VantrosqlConnString.h"
#include <QByteArray>
#include <QString>
#include <QUuid>
#include <sql.h>
#include <sqlext.h>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");

#ifndef SQL_SS_VARIANT
#define SQL_SS_VARIANT (-150)
#endif

// Owns one ODBC handle on the stack of a handler and frees it on every way out.
// One handle has one holder at a time: holders are never copied.
class SafeSQLHANDLE
{
public:
    SafeSQLHANDLE() = default;
    SafeSQLHANDLE(short handleType, SQLHANDLE handle) : m_type(handleType), m_handle(handle) {}
    ~SafeSQLHANDLE();
    SafeSQLHANDLE(const SafeSQLHANDLE&) = delete;
    SafeSQLHANDLE& operator=(const SafeSQLHANDLE&) = delete;

    // The handle field, for an allocation's output (the type must be set already).
    operator void**() { return &m_handle; }
    // The handle. The non-const form makes a void* target prefer it over void**.
    operator void*() { return m_handle; }
    operator void*() const { return m_handle; }
    SQLHANDLE Get() const { return m_handle; }
    short Type() const { return m_type; }
    // Returns the handle and forgets it: the holder no longer frees it.
    SQLHANDLE Deref();
    // Frees the held handle now (if any) and holds the given one instead.
    void Reset(short handleType = 0, SQLHANDLE handle = nullptr);

private:
    void RenderThisSafe() { m_type = 0; m_handle = nullptr; }

    short m_type = 0;
    SQLHANDLE m_handle = nullptr;
};

// An error event that carries the diagnostic records of an ODBC handle.
class QelpeventODBC : public Qelpevent
{
public:
    QelpeventODBC() { InitEvent(QelpeventError); }

    // Appends one line "SQLGetDiagRec() -> <text>" per diagnostic record of the
    // handle (a null handle gives one empty line), records the first SQL state as
    // the parameter "SQLState" and a non-zero native error as the result code.
    // Every occurrence of a non-empty secret in the driver's text becomes "***".
    QelpeventODBC& DiagRec(short handleType, SQLHANDLE handle, const QString& secret = QString());
};

// Seconds since 1970-01-01 00:00:00 of a date and time taken as UTC (no time zone,
// no daylight saving); any year from 1 to 9999. False when a field is out of range.
bool Vantrosql_CivilToSeconds(int year, int month, int day, int hour, int minute, int second, qint64& seconds);

// A decimal as drivers write NUMERIC values (sign, digits, point, exponent; no
// blanks) rounded once to the nearest double, whatever the process locale.
// False when it is no number or beyond the double range.
bool Vantrosql_DecimalToDouble(const QByteArray& text, double& value);

// One column of a result set.
struct VantrosqlColumn
{
    QString name;
    SQLSMALLINT sqlType = 0;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
    SQLSMALLINT nullable = 0;
};

// One fetched value. Integers, booleans and times in i, floating point in d,
// text in text, binary data and GUIDs (16 bytes) in bytes.
struct VantrosqlCell
{
    enum Kind : unsigned char { Null, Int16, Int32, Int64, Float, Double, Bool, Text, Binary, Time, Guid };
    Kind kind = Null;
    SQLSMALLINT sqlType = 0;     // the column's SQL type
    qint64 i = 0;                // Time: seconds since 1970 UTC (dates at midnight; a time of day from 0)
    qint32 nanos = 0;            // Time: fraction of the second
    double d = 0;
    QString text;
    QByteArray bytes;

    QUuid uuid() const;
};

// Raises a QelpeventODBC (diagnostics of the handle, module, message) unless rc is
// SQL_SUCCESS or SQL_SUCCESS_WITH_INFO.
void Vantrosql_Check(SQLRETURN rc, short handleType, SQLHANDLE handle, const QString& module, const QString& message);

// Allocates an ODBC 3 environment and a connection and connects by connection
// string (SQLDriverConnectW) or, when dataSource is not empty, by data source,
// user and password (SQLConnectW). The driver's completed string is discarded.
// On success env and dbc hold the handles; on failure both are freed (connection
// first) and a QelpeventODBC is raised whose texts never contain the password.
// failText is the message of a failed connect. loginSeconds bounds the wait for
// the server (0: the driver's own default).
void Vantrosql_Connect(SafeSQLHANDLE& env, SafeSQLHANDLE& dbc, const QString& connectionString,
                       const QString& dataSource, const QString& user, const QString& password,
                       const QString& module, const QString& failText, int loginSeconds = 30);

// Describes every column of the statement's result set.
std::vector<VantrosqlColumn> Vantrosql_DescribeColumns(SQLHSTMT stmt, const QString& module, const QString& failText);

// Reads one column of the current row, whole (text and binary data of any length)
// and converted by its SQL type. Raises an event on a failed read or an invalid date.
void Vantrosql_GetCell(SQLHSTMT stmt, SQLUSMALLINT column, const VantrosqlColumn& desc, VantrosqlCell& cell,
                       const QString& module);

// Binds the cells as input parameters 1..n (Int16/32/64, Double, Float, Bool, Text,
// Null). The cells must stay alive and unchanged until the statement has run.
void Vantrosql_BindParameters(SQLHSTMT stmt, std::vector<VantrosqlCell>& params, std::vector<SQLLEN>& indicators,
                              const QString& module);

// True for a plain identifier, or several joined by "." (schema.name): letters,
// digits, "_" and "$", not starting with a digit or "$".
bool Vantrosql_IsQualifiedIdentifier(const QString& name);
// Each part of such a name double-quoted: "schema"."name".
QString Vantrosql_QuoteQualifiedIdentifier(const QString& name);

class DovraData;
// The data value of a fetched cell: 16- and 32-bit integers and booleans as
// integers (type 5); 64-bit integers as doubles while exact (|v| <= 2^53), else
// as their decimal text; floating point and DECIMAL/NUMERIC as doubles (10);
// dates and times as seconds since 1970-01-01 UTC (double, with the fraction);
// text (26); binary data as a byte block (34); GUIDs as "{...}" text. NULL gives a
// null value of the column's type.
DovraData Vantrosql_CellToDovraData(const VantrosqlCell& cell);
// The same written into value (a value bound to a tree item writes the item).
void Vantrosql_SetDovraData(DovraData& value, const VantrosqlCell& cell);
// The value type that a column of the SQL type gets (for its NULLs).
int Vantrosql_DovraTypeOf(short sqlType);
