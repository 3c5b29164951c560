#pragma once
// Text helpers, GUIDs and the per-user application-data folder.
#include <QString>
#include <QUuid>

// True when text matches pattern as a whole: '*' stands for any run of characters
// (also none), '?' for exactly one; every other character matches only itself,
// case-sensitively. An empty pattern matches only the empty text.
bool CString_Wildcard(const QString& text, const QString& pattern);

// Position of part in text ignoring case, -1 when absent (0 for an empty part).
int CString_FindNocase(const QString& text, const QString& part);

// Thousands separators (',') in the integer digits of the first number in text:
// " 1234567" gives " 1,234,567", "-9876543.25" gives "-9,876,543.25". Text
// around the number (a leading blank, a sign, a suffix) is kept; text without
// digits comes back unchanged.
QString CString_FormatwithCommas(const QString& text);

// GUIDs. The text form is the registry form, upper case in braces:
// "{6B29FC40-CA47-1067-B31D-00DD010662DA}".
using GUID = QUuid;
// A new random GUID; returns 0 (success).
long CoCreateGuid(GUID* guid);
QString GUID_ToString(const GUID& guid);
// Accepts the text with or without braces, in any case; false (and a null GUID)
// when the text is no GUID.
bool GUID_FromString(const QString& text, GUID* guid);

// The user's local application-data folder (created when missing), and the path of
// a file in it. Empty when no such folder can be made.
QString CWinApp_LocalAppDataFolder();
QString CWinApp_LocalAppDataFilePath(const QString& fileName);
