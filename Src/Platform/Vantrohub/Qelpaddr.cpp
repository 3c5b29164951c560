/*
 * Defines the one shared address that names the SQL hub.
 */
#include "Qelpaddr.h"

const Qelpaddr g_oQelpaddrODBCserver(QStringLiteral("ODBC"));
