/*
 * Asks the ODBC driver manager for its installed drivers and returns their names without
 * duplicates, in the order reported; a failure before the listing starts gives an empty list.
 */
#include "VantrosqlDrivers.h"
#include "VantrosqlOdbc.h"

QStringList Vantrosql_InstalledDrivers()
{
    QStringList names;
    SafeSQLHANDLE env(SQL_HANDLE_ENV, nullptr);
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, env)))
        return names;
    // The version must be declared before the environment can be used for listing.
    if (!SQL_SUCCEEDED(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
        return names;
    SQLWCHAR name[512];
    SQLWCHAR attributes[2048];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (SQL_SUCCEEDED(SQLDriversW(env, direction, name, SQLSMALLINT(std::size(name)), &nameLength, attributes,
                                     SQLSMALLINT(std::size(attributes)), &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        // nameLength may report the full length of a truncated name, hence the limit of 511
        // characters.
        const QString driver = QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                                  qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        if (!driver.isEmpty() && !names.contains(driver))
            names.append(driver);
    }
    return names;
}
