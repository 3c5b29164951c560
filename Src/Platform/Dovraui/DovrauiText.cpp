#include "DovrauiText.h"

#include <QDir>
#include <QStandardPaths>

bool CString_Wildcard(const QString& text, const QString& pattern)
{
    // Greedy match that returns to the last '*' on a mismatch: linear in practice,
    // never worse than text length x pattern length, and no recursion.
    qsizetype t = 0, p = 0;
    qsizetype starP = -1, starT = 0;
    const qsizetype tn = text.size(), pn = pattern.size();
    while (t < tn) {
        if (p < pn && pattern.at(p) == QLatin1Char('*')) {
            starP = p++;
            starT = t;
        } else if (p < pn && (pattern.at(p) == QLatin1Char('?') || pattern.at(p) == text.at(t))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pn && pattern.at(p) == QLatin1Char('*'))
        ++p;
    return p == pn;
}

int CString_FindNocase(const QString& text, const QString& part)
{
    return int(text.indexOf(part, 0, Qt::CaseInsensitive));
}

QString CString_FormatwithCommas(const QString& text)
{
    qsizetype begin = 0;
    while (begin < text.size() && !text.at(begin).isDigit())
        ++begin;
    if (begin == text.size())
        return text;
    // Digits right after a decimal point are a fraction, not an integer part.
    if (begin > 0 && text.at(begin - 1) == QLatin1Char('.'))
        return text;
    qsizetype end = begin;
    while (end < text.size() && text.at(end).isDigit())
        ++end;
    QString digits = text.mid(begin, end - begin);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return text.left(begin) + digits + text.mid(end);
}

long CoCreateGuid(GUID* guid)
{
    if (!guid)
        return -1;
    *guid = QUuid::createUuid();
    return 0;
}

QString GUID_ToString(const GUID& guid)
{
    return guid.toString(QUuid::WithBraces).toUpper();
}

bool GUID_FromString(const QString& text, GUID* guid)
{
    const QString t = text.trimmed();
    const QUuid u = QUuid::fromString(t);
    // QUuid reads only well-formed text; a null result from non-zero text is a failure.
    const bool ok = !u.isNull() || t == QLatin1String("{00000000-0000-0000-0000-000000000000}")
                    || t == QLatin1String("00000000-0000-0000-0000-000000000000");
    if (guid)
        *guid = ok ? u : QUuid();
    return ok;
}

QString CWinApp_LocalAppDataFolder()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir))
        return QString();
    return dir;
}

QString CWinApp_LocalAppDataFilePath(const QString& fileName)
{
    const QString dir = CWinApp_LocalAppDataFolder();
    if (dir.isEmpty())
        return QString();
    return QDir(dir).filePath(fileName);
}
