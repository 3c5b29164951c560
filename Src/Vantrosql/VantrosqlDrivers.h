#pragma once
// The ODBC drivers the driver manager knows (its odbcinst.ini), by name, for the
// login dialogs' server-type box. No ODBC headers here.
//
// Threads: any; keeps no state. "No value": an empty list (no driver manager
// entries, or the manager could not be asked).
#include <QStringList>

QStringList Vantrosql_InstalledDrivers();
