/*
 * Wraps the ODBC calls needed to connect, describe a result, read its cells and bind parameters,
 * and turns failed calls into thrown events that carry the driver's diagnostics. A caller connects
 * first, then describes the columns of a statement, and passes each description to the cell
 * reader, which picks the C type from the column's SQL type. Cells are also the input for binding,
 * so values can travel both ways in one form. Dates and times are held as seconds from 1970-01-01,
 * with no time zone applied. The identifier helpers at the end prepare names that cannot be bound
 * as parameters.
 */
#include "VantrosqlOdbc.h"
#include <QDate>
#include <charconv>
#include <cstring>

namespace VantrosqlOdbc_detail {

// Wide text of the driver (UTF-16) to QString and back.
inline QString FromW(const SQLWCHAR* s, qsizetype n)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(s), n);
}
// The result points into the string's own terminated buffer, which is why callers can pass
// SQL_NTS; the string must outlive the ODBC call and stay unchanged during it.
inline SQLWCHAR* ToW(const QString& s)
{
    // The driver manager only reads input strings; the cast drops the const that
    // the ODBC prototypes lack.
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(s.utf16())));
}

// Removes only the plain blank, which pads fixed-length CHAR values; tabs and line ends stay.
inline void TrimTrailingSpaces(QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    s.truncate(n);
}

[[noreturn]] void ThrowGetData(SQLHSTMT stmt, SQLUSMALLINT column, const VantrosqlColumn& desc, const QString& module)
{
    QelpeventODBC ev;
    // The diagnostics are fetched first, because a further ODBC call on the same statement would
    // replace them.
    ev.DiagRec(SQL_HANDLE_STMT, stmt);
    ev.Module_(module);
    ev.Message("SQLGetData(column=%i,datatype=%i) failed", int(column), int(desc.sqlType));
    ev.SetFParam("Column", desc.name);
    ev.Throw();
}

// Reads a text or binary column of any length in pieces. For text the driver
// ends every piece with a terminator; a piece that filled the buffer was cut.
// Returns false for NULL.
bool GetLong(SQLHSTMT stmt, SQLUSMALLINT column, const VantrosqlColumn& desc, bool wide, QString& text,
             QByteArray& bytes, const QString& module)
{
    constexpr SQLLEN kBytes = 8192;
    alignas(char16_t) char buf[kBytes];
    text.clear();
    bytes.clear();
    bool first = true;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, wide ? SQL_C_WCHAR : SQL_C_BINARY, buf, kBytes, &ind);
        // Reached when the previous piece was cut but nothing was left after it.
        if (rc == SQL_NO_DATA)
            return true;   // the previous piece was the last
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
            ThrowGetData(stmt, column, desc, module);
        // NULL is reported with the first piece, before any data has been appended.
        if (ind == SQL_NULL_DATA)
            return !first;
        first = false;
        // A text piece holds at most 8190 bytes, or 4095 characters, as the terminator takes the
        // last two; binary pieces have no terminator and use all 8192.
        const SQLLEN room = wide ? kBytes - SQLLEN(sizeof(char16_t)) : kBytes;
        // The indicator gives the bytes that were left before this call, or SQL_NO_TOTAL when the
        // driver cannot tell. For 10000 characters it reads 20000, 11810 and 3620: the first two
        // exceed 8190 and are cut to 4095 characters each, the third delivers the last 1810 and
        // ends the loop.
        const bool cut = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind > room);
        if (wide) {
            const auto* w = reinterpret_cast<const char16_t*>(buf);
            qsizetype n = cut ? room / 2 : qsizetype(ind / 2);
            if (cut) {
                // A driver may stop short of the buffer's end (not splitting a pair).
                qsizetype z = 0;
                while (z < n && w[z] != 0)
                    ++z;
                n = z;
            }
            text.append(QStringView(w, n));
        } else {
            bytes.append(buf, cut ? room : ind);
        }
        if (!cut)
            return true;
    }
}

// For C types of fixed size: T must be the type that cType names, since the driver writes straight
// into value. Returns false for NULL, and value then carries no result.
template <typename T>
bool GetFixed(SQLHSTMT stmt, SQLUSMALLINT column, const VantrosqlColumn& desc, SQLSMALLINT cType, T& value,
              const QString& module)
{
    SQLLEN ind = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, &value, sizeof(T), &ind);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        ThrowGetData(stmt, column, desc, module);
    return ind != SQL_NULL_DATA;
}

// Takes the fields as the driver gave them, so the message shows the impossible value itself;
// callers without a date or time part pass a filler for it.
[[noreturn]] void ThrowBadTime(const VantrosqlColumn& desc, const QString& module, int y, int mo, int d, int h, int mi, int s)
{
    Qelpevent::MakeEvent(Qelpevent::QelpeventError)
        .Module_(module)
        .Message("Invalid date or time %04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s)
        .SetFParam("Column", desc.name)
        .Throw();
}

} // namespace VantrosqlOdbc_detail

// ---------------------------------------------------------------------------

SafeSQLHANDLE::~SafeSQLHANDLE()
{
    // SQLFreeHandle needs the type as well, so an object without a type or without a handle frees
    // nothing.
    if (m_handle && m_type)
        SQLFreeHandle(m_type, m_handle);
}

SQLHANDLE SafeSQLHANDLE::Deref()
{
    // Read before RenderThisSafe(), so the caller still gets the handle that was held; freeing it
    // is then the caller's task.
    SQLHANDLE h = m_handle;
    RenderThisSafe();
    return h;
}

void SafeSQLHANDLE::Reset(short handleType, SQLHANDLE handle)
{
    // The old handle must be freed with its old type, so this comes before both members are
    // overwritten.
    if (m_handle && m_type)
        SQLFreeHandle(m_type, m_handle);
    m_type = handleType;
    m_handle = handle;
}

QelpeventODBC& QelpeventODBC::DiagRec(short handleType, SQLHANDLE handle, const QString& secret)
{
    // Records count from 1, and a driver may queue several for one failure; eight bounds the
    // length of the event.
    for (SQLSMALLINT rec = 1; rec <= 8; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[512] = {};
        SQLSMALLINT len = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, rec, state, &native, msg, 512, &len);
        if (rc == SQL_NO_DATA)
            break;
        const bool ok = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
        // A failure on the first record still adds a line with empty text, as when the handle is
        // null; on a later record it just ends the list.
        if (!ok && rec > 1)
            break;
        QString text;
        if (ok) {
            // The driver reports the full message length even when it cut the text, so the length
            // is limited to the 511 characters that fit before the terminator.
            text = VantrosqlOdbc_detail::FromW(msg, qMin<qsizetype>(len, 511)).trimmed();
            // Drivers may echo parts of the connection string, so the password is masked before
            // the text enters the event. The empty test matters: replacing an empty string would
            // insert the mask between all characters.
            if (!secret.isEmpty())
                text.replace(secret, QStringLiteral("***"));
        }
        Message(QStringLiteral("SQLGetDiagRec() -> ") + text);
        // Only the first record sets the state and native code, since ODBC puts the most important
        // error first.
        if (ok && rec == 1) {
            SetFParam(QStringLiteral("SQLState"), VantrosqlOdbc_detail::FromW(state, 5));
            if (native != 0)
                HResult(native, nullptr);
        }
        if (!ok)
            break;
    }
    return *this;
}

// ---------------------------------------------------------------------------

bool Vantrosql_DecimalToDouble(const QByteArray& text, double& value)
{
    // from_chars, unlike strtod, ignores LC_NUMERIC; it takes no leading '+'.
    const char* b = text.constData();
    const char* e = b + text.size();
    if (b != e && *b == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    // The number must use up the whole text: "12.5" passes, while "12,5" stops at the comma and is
    // refused, as are an empty text and a value out of range. On failure the caller's value stays
    // untouched.
    if (b == e || r.ec != std::errc() || r.ptr != e)
        return false;
    value = v;
    return true;
}

bool Vantrosql_CivilToSeconds(int y, int m, int d, int hh, int mi, int ss, qint64& seconds)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Checked before kDays is indexed by the month. A leap second (59 is the limit) and years
    // outside 1 to 9999 are refused, and seconds is then left unset.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59)
        return false;
    // 2000 is a leap year and 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int dim = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d < 1 || d > dim)
        return false;
    // Days from 1970-01-01 in the proleptic Gregorian calendar (era arithmetic).
    const qint64 yy = y - (m <= 2 ? 1 : 0);
    const qint64 era = (yy >= 0 ? yy : yy - 399) / 400;
    const qint64 yoe = yy - era * 400;
    // Day of the March-based year: the term gives 0 for March, 31 for April and 61 for May without
    // a month table.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and the last constant moves day 0 to 1970-01-01. For
    // 2000-03-01 the era is 5 and doe is 0, so days is 730485 - 719468 = 11017; for 2000-02-29 it
    // is 11016.
    const qint64 days = era * 146097 + doe - 719468;
    seconds = days * 86400 + hh * 3600 + mi * 60 + ss;
    return true;
}

QUuid VantrosqlCell::uuid() const
{
    // The bytes are in RFC 4122 order, as Vantrosql_GetCell stores them; any other length gives
    // the null UUID.
    if (bytes.size() != 16)
        return QUuid();
    return QUuid::fromRfc4122(bytes);
}

// Any code but the two success codes raises, SQL_NO_DATA included, so a call for which that is a
// normal answer must be tested by its caller instead.
void Vantrosql_Check(SQLRETURN rc, short handleType, SQLHANDLE handle, const QString& module, const QString& message)
{
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        return;
    QelpeventODBC ev;
    ev.DiagRec(handleType, handle);
    ev.Module_(module);
    ev.Message(message);
    ev.Throw();
}

// Opens a connection into the two handles, dropping what they held before. With a data source name
// the connection string is not used, and without one the user and password arguments are not.
// Every failure releases both handles and throws, so on return the connection is open.
void Vantrosql_Connect(SafeSQLHANDLE& env, SafeSQLHANDLE& dbc, const QString& connectionString,
                       const QString& dataSource, const QString& user, const QString& password,
                       const QString& module, const QString& failText, int loginSeconds)
{
    using namespace VantrosqlOdbc_detail;
    // An environment can be freed only after its connections, so the order of these two matters.
    dbc.Reset();
    env.Reset(SQL_HANDLE_ENV, nullptr);
    // The password to mask must be the one really sent: the argument for a data source, else the
    // one inside the connection string.
    const QString secret = dataSource.isEmpty() ? Vantrosql_ConnectionPassword(connectionString) : password;
    auto fail = [&](short type, SQLHANDLE h, const QString& text) {
        QelpeventODBC ev;
        // The diagnostics live in the handles, so they are copied into the event before the resets
        // below free them.
        ev.DiagRec(type, h, secret);
        ev.Module_(module);
        ev.Message(text);
        dbc.Reset();   // the connection goes first, then its environment
        env.Reset();
        ev.Throw();
    };
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        env.Deref();
        fail(SQL_HANDLE_ENV, nullptr, QStringLiteral("SQLAllocHandle(ENV) failed"));
    }
    // ODBC demands the version before a connection handle can be allocated from this environment.
    rc = SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        fail(SQL_HANDLE_ENV, env.Get(), QStringLiteral("SQLSetEnvAttr() failed"));
    dbc.Reset(SQL_HANDLE_DBC, nullptr);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, env.Get(), dbc);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        dbc.Deref();
        // No connection handle exists yet, so the diagnostics of a failed allocation are found on
        // the environment.
        fail(SQL_HANDLE_ENV, env.Get(), QStringLiteral("SQLAllocHandle(DBC) failed"));
    }
    // A bounded login wait: an unreachable server must not hold the hub forever.
    rc = SQLSetConnectAttrW(dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(SQLULEN(qMax(loginSeconds, 0))), 0);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        fail(SQL_HANDLE_DBC, dbc.Get(), QStringLiteral("SQLSetConnectAttr(DBC) failed, connection timeout"));
    // The login timeout above has to be set before either of these calls, as it applies to the
    // connect itself.
    if (!dataSource.isEmpty()) {
        rc = SQLConnectW(dbc.Get(), ToW(dataSource), SQL_NTS, ToW(user), SQL_NTS, ToW(password), SQL_NTS);
    } else {
        SQLWCHAR out[1024];
        SQLSMALLINT outLen = 0;
        rc = SQLDriverConnectW(dbc.Get(), nullptr, ToW(connectionString), SQL_NTS, out, 1024, &outLen,
                               SQL_DRIVER_NOPROMPT);
        // The completed string repeats the password in clear.
        volatile SQLWCHAR* v = out;
        // Runs before rc is examined, so the buffer is cleared on a failed connect too; volatile
        // keeps the writes from being optimized away.
        for (int k = 0; k < 1024; ++k)
            v[k] = 0;
    }
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        fail(SQL_HANDLE_DBC, dbc.Get(), failText);
}

// Gives one entry per result column, in order, so entry 0 describes ODBC column 1. A statement
// without a result set, such as an update, gives an empty vector.
std::vector<VantrosqlColumn> Vantrosql_DescribeColumns(SQLHSTMT stmt, const QString& module, const QString& failText)
{
    SQLSMALLINT cols = 0;
    Vantrosql_Check(SQLNumResultCols(stmt, &cols), SQL_HANDLE_STMT, stmt, module, failText);
    std::vector<VantrosqlColumn> out(size_t(qMax<SQLSMALLINT>(cols, 0)));
    for (SQLSMALLINT c = 1; c <= cols; ++c) {
        SQLWCHAR name[128] = {};
        SQLSMALLINT nameLen = 0;
        VantrosqlColumn& col = out[size_t(c - 1)];
        const SQLRETURN rc = SQLDescribeColW(stmt, SQLUSMALLINT(c), name, 128, &nameLen, &col.sqlType, &col.size,
                                             &col.digits, &col.nullable);
        Vantrosql_Check(rc, SQL_HANDLE_STMT, stmt, module, failText);
        // The reported length may exceed the buffer when a name was cut, so at most 127 characters
        // are taken.
        col.name = VantrosqlOdbc_detail::FromW(name, qMin<qsizetype>(nameLen, 127));
    }
    return out;
}

// Reads one column of the current row into cell, with the description from
// Vantrosql_DescribeColumns for that same column. The kind tells which member holds the value: i
// for whole numbers, Bool and Time, d for Float and Double, text or bytes for the rest.
void Vantrosql_GetCell(SQLHSTMT stmt, SQLUSMALLINT column, const VantrosqlColumn& desc, VantrosqlCell& cell,
                       const QString& module)
{
    using namespace VantrosqlOdbc_detail;
    // Everything is reset first, so one cell can be reused from row to row without keeping parts
    // of the last value.
    cell.sqlType = desc.sqlType;
    cell.kind = VantrosqlCell::Null;
    cell.i = 0;
    cell.nanos = 0;
    cell.d = 0;
    cell.text.clear();
    cell.bytes.clear();
    bool have = false;
    switch (desc.sqlType) {
    // Only the fixed-length types lose trailing blanks; varying text goes to the default branch
    // and keeps them.
    case SQL_CHAR:
    case SQL_WCHAR:
        have = GetLong(stmt, column, desc, true, cell.text, cell.bytes, module);
        if (have) {
            TrimTrailingSpaces(cell.text);
            cell.kind = VantrosqlCell::Text;
        }
        break;
    case SQL_INTEGER: {
        SQLINTEGER v = 0;
        // The assignment inside the condition is intended: it records whether the column had a
        // value, and the kind is set only if it had. The other fixed types follow the same
        // pattern.
        if ((have = GetFixed(stmt, column, desc, SQL_C_SLONG, v, module)))
            cell.kind = VantrosqlCell::Int32, cell.i = v;
        break;
    }
    case SQL_SMALLINT: {
        SQLSMALLINT v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_SSHORT, v, module)))
            cell.kind = VantrosqlCell::Int16, cell.i = v;
        break;
    }
    // Fetched as unsigned, so 0 to 255 is the range; a signed byte would turn 200 into -56. It is
    // then stored as Int16, which holds them all.
    case SQL_TINYINT: {
        SQLCHAR v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_UTINYINT, v, module)))
            cell.kind = VantrosqlCell::Int16, cell.i = v;
        break;
    }
    case SQL_BIGINT: {
        SQLBIGINT v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_SBIGINT, v, module)))
            cell.kind = VantrosqlCell::Int64, cell.i = v;
        break;
    }
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        // Read as text and rounded once to the nearest double, independent of the
        // process locale (strtod would follow LC_NUMERIC).
        have = GetLong(stmt, column, desc, true, cell.text, cell.bytes, module);
        if (have) {
            if (Vantrosql_DecimalToDouble(cell.text.trimmed().toLatin1(), cell.d)) {
                cell.kind = VantrosqlCell::Double;
                cell.text.clear();
            } else {
                cell.kind = VantrosqlCell::Text;   // beyond double range: keep the digits
            }
        }
        break;
    }
    case SQL_REAL: {
        SQLREAL v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_FLOAT, v, module)))
            cell.kind = VantrosqlCell::Float, cell.d = v;
        break;
    }
    case SQL_FLOAT:   // FLOAT is double precision unless declared narrower
    case SQL_DOUBLE: {
        SQLDOUBLE v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_DOUBLE, v, module)))
            cell.kind = VantrosqlCell::Double, cell.d = v;
        break;
    }
    case SQL_BIT: {
        SQLCHAR v = 0;
        if ((have = GetFixed(stmt, column, desc, SQL_C_BIT, v, module)))
            cell.kind = VantrosqlCell::Bool, cell.i = v ? 1 : 0;
        break;
    }
    case SQL_GUID: {
        SQLGUID g{};
        if ((have = GetFixed(stmt, column, desc, SQL_C_GUID, g, module))) {
            const QUuid u(uint(g.Data1), ushort(g.Data2), ushort(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                          g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
            cell.kind = VantrosqlCell::Guid;
            // Stored in RFC 4122 byte order rather than as the struct's memory, whose first three
            // fields depend on the machine's byte order; VantrosqlCell::uuid() relies on this.
            cell.bytes = u.toRfc4122();
        }
        break;
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: {
        SQL_TIMESTAMP_STRUCT t{};
        if ((have = GetFixed(stmt, column, desc, SQL_C_TYPE_TIMESTAMP, t, module))) {
            if (!Vantrosql_CivilToSeconds(t.year, t.month, t.day, t.hour, t.minute, t.second, cell.i))
                ThrowBadTime(desc, module, t.year, t.month, t.day, t.hour, t.minute, t.second);
            cell.kind = VantrosqlCell::Time;
            // The fraction counts nanoseconds and is kept beside the whole seconds in i, so half a
            // second is 500000000. The remainder keeps it below one second.
            cell.nanos = qint32(t.fraction % 1000000000u);
        }
        break;
    }
    // SQL_DATE and SQL_TIME are the older ODBC 2 codes, which some drivers still report. A date
    // becomes midnight of its day.
    case SQL_TYPE_DATE:
    case SQL_DATE: {
        SQL_DATE_STRUCT t{};
        if ((have = GetFixed(stmt, column, desc, SQL_C_TYPE_DATE, t, module))) {
            if (!Vantrosql_CivilToSeconds(t.year, t.month, t.day, 0, 0, 0, cell.i))
                ThrowBadTime(desc, module, t.year, t.month, t.day, 0, 0, 0);
            cell.kind = VantrosqlCell::Time;
        }
        break;
    }
    case SQL_TYPE_TIME:
    case SQL_TIME: {
        SQL_TIME_STRUCT t{};
        if ((have = GetFixed(stmt, column, desc, SQL_C_TYPE_TIME, t, module))) {
            if (t.hour > 23 || t.minute > 59 || t.second > 59)
                ThrowBadTime(desc, module, 1970, 1, 1, t.hour, t.minute, t.second);
            cell.kind = VantrosqlCell::Time;
            // A time without a date counts from midnight of 1970-01-01: 13:30:05 gives 46800 +
            // 1800 + 5 = 48605.
            cell.i = qint64(t.hour) * 3600 + t.minute * 60 + t.second;
        }
        break;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        if ((have = GetLong(stmt, column, desc, false, cell.text, cell.bytes, module)))
            cell.kind = VantrosqlCell::Binary;
        break;
    default:
        // Varying text of every kind, and types without a closer match (intervals,
        // driver-specific types) as the driver's text of them.
        if ((have = GetLong(stmt, column, desc, true, cell.text, cell.bytes, module)))
            cell.kind = VantrosqlCell::Text;
        break;
    }
    if (!have)
        cell.kind = VantrosqlCell::Null;
}

// Binds the cells to the statement's markers in order. ODBC keeps the addresses and reads them at
// execution, so neither vector, nor any cell in them, may be changed, resized or destroyed until
// the statement has run. Guid and Time cells are turned into Text on the way.
void Vantrosql_BindParameters(SQLHSTMT stmt, std::vector<VantrosqlCell>& params, std::vector<SQLLEN>& ind,
                              const QString& module)
{
    // Sized once before the loop: growing it later would move indicators that are already bound.
    ind.assign(params.size(), 0);
    for (size_t k = 0; k < params.size(); ++k) {
        VantrosqlCell& p = params[k];
        const SQLUSMALLINT no = SQLUSMALLINT(k + 1);
        SQLRETURN rc = SQL_ERROR;
        switch (p.kind) {
        case VantrosqlCell::Int16:
        case VantrosqlCell::Int32:
        case VantrosqlCell::Bool:
            // The C type describes the 64-bit member i that is read, whatever the kind; the SQL
            // type is what the server sees. A Bool thus arrives as integer 0 or 1.
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &p.i, 0, &ind[k]);
            break;
        case VantrosqlCell::Int64:
            // A value that fits 32 bits is declared INTEGER, so 7 goes as INTEGER and 5000000000
            // as BIGINT.
            if (p.i >= INT32_MIN && p.i <= INT32_MAX)
                rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &p.i, 0, &ind[k]);
            else
                rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &p.i, 0, &ind[k]);
            break;
        case VantrosqlCell::Float:
        case VantrosqlCell::Double:
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &p.d, 0, &ind[k]);
            break;
        case VantrosqlCell::Binary:
            ind[k] = SQLLEN(p.bytes.size());
            // The column size may not be 0, so empty data is declared with size 1 while its
            // indicator stays 0; it arrives as an empty value, not as NULL.
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, SQLULEN(qMax<qsizetype>(p.bytes.size(), 1)),
                                  0, p.bytes.data(), SQLLEN(p.bytes.size()), &ind[k]);
            break;
        case VantrosqlCell::Null:
            ind[k] = SQL_NULL_DATA;
            // The cell does not say which type the NULL stands for, so it is declared as text of
            // size 1; the indicator alone makes it NULL, and no buffer is needed.
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &ind[k]);
            break;
        default: {
            if (p.kind == VantrosqlCell::Guid)
                p.text = p.uuid().toString(QUuid::WithoutBraces);
            else if (p.kind == VantrosqlCell::Time) {
                // Rounds towards the earlier day, as plain division would go wrong before 1970:
                // for i = -1 days is -1 and secs is 86399, which gives 1969-12-31 23:59:59.
                const qint64 days = p.i >= 0 ? p.i / 86400 : -((-p.i + 86399) / 86400);
                const qint64 secs = p.i - days * 86400;
                const QDate date = QDate(1970, 1, 1).addDays(days);
                p.text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                                           int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
            }
            p.kind = VantrosqlCell::Text;
            // The bound address must belong to this cell alone, not to a buffer shared with
            // another string.
            p.text.detach();
            // The indicator counts bytes but the column size below counts characters: "abc" gives
            // 6 and 3.
            ind[k] = SQLLEN(p.text.size()) * SQLLEN(sizeof(char16_t));
            rc = SQLBindParameter(stmt, no, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                                  SQLULEN(qMax<qsizetype>(p.text.size(), 1)), 0, p.text.data(), ind[k], &ind[k]);
            break;
        }
        }
        Vantrosql_Check(rc, SQL_HANDLE_STMT, stmt, module, QStringLiteral("SQLBindParameter(%1) failed").arg(int(no)));
    }
}

// Accepts one to three parts joined by dots, each of 1 to 128 ASCII letters, digits, underscores
// or dollar signs. Blanks, quotes and semicolons are refused, so an accepted name can be put into
// SQL text.
bool Vantrosql_IsQualifiedIdentifier(const QString& name)
{
    const QStringList parts = name.split(u'.');
    if (parts.size() > 3)
        return false;
    for (const QString& p : parts) {
        // Catches the empty name, which splits into one empty part, and doubled or outer dots such
        // as a..b.
        if (p.isEmpty() || p.size() > 128)
            return false;
        for (qsizetype k = 0; k < p.size(); ++k) {
            const char16_t c = p.at(k).unicode();
            const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
            const bool digit = c >= u'0' && c <= u'9';
            // A digit or dollar sign may not come first: p1$ passes, 1p does not.
            if (!(letter || (k > 0 && (digit || c == u'$'))))
                return false;
        }
    }
    return true;
}

// Quotes each part on its own, so dbo.GetRows becomes "dbo"."GetRows"; quoting the whole would
// make the dot part of one name. Quotes inside a part are not doubled, so the name must have
// passed Vantrosql_IsQualifiedIdentifier first.
QString Vantrosql_QuoteQualifiedIdentifier(const QString& name)
{
    QStringList parts = name.split(u'.');
    for (QString& p : parts)
        p = u'"' + p + u'"';
    return parts.join(u'.');
}
