/*
 * Turns server settings and a login into one ODBC connection string, and takes such strings apart
 * again. The building side quotes values one attribute at a time; the parsing side undoes that
 * quoting and feeds both the password lookup and the printable form, so the quoting and parsing
 * rules must change together. No state is kept between calls, and a malformed string shows in the
 * return value or a fallback result, not in an exception.
 */
#include "VantrosqlConnString.h"

namespace VantrosqlConnString_detail {

inline bool NeedsBraces(const QString& v)
{
    // Answered first because front() and back() need at least one character.
    if (v.isEmpty())
        return false;
    if (v.front().isSpace() || v.back().isSpace())
        return true;
    for (QChar c : v)
        if (c == u';' || c == u'{' || c == u'}' || c == u'=' || c.unicode() < 0x20)
            return true;
    return false;
}

inline bool IsPasswordKey(const QString& key)
{
    return key.compare(u"PWD", Qt::CaseInsensitive) == 0 || key.compare(u"PASSWORD", Qt::CaseInsensitive) == 0;
}

} // namespace VantrosqlConnString_detail

QString Vantrosql_QuoteConnValue(const QString& value, bool always)
{
    if (!always && !VantrosqlConnString_detail::NeedsBraces(value))
        return value;
    QString v = value;
    // Doubling the closing brace keeps it from ending the value early: p;w}d becomes {p;w}}d},
    // which the parser reads back as p;w}d.
    v.replace(u'}', QStringLiteral("}}"));
    return u'{' + v + u'}';
}

QString Vantrosql_ConnAttr(const QString& key, const QString& value, bool alwaysBrace)
{
    // An unset setting adds nothing, so callers can append the result without testing it.
    if (value.isEmpty())
        return QString();
    return key + u'=' + Vantrosql_QuoteConnValue(value, alwaysBrace) + u';';
}

QString Vantrosql_BuildConnectionString(const VantrosqlServer& s, const QString& user, const QString& password)
{
    QString cs;
    // A data source name wins: the driver is then left out even when it is set.
    if (!s.dataSource.isEmpty())
        cs += Vantrosql_ConnAttr(QStringLiteral("DSN"), s.dataSource);
    else
        cs += Vantrosql_ConnAttr(QStringLiteral("DRIVER"), s.driver, true);
    cs += Vantrosql_ConnAttr(QStringLiteral("SERVER"), s.server);
    if (s.port > 0)
        cs += Vantrosql_ConnAttr(QStringLiteral("PORT"), QString::number(s.port));
    cs += Vantrosql_ConnAttr(QStringLiteral("DATABASE"), s.database);
    for (const auto& kv : s.extra) {
        // A key is a plain word; anything else could smuggle attributes in.
        bool plain = !kv.first.isEmpty();
        for (QChar c : kv.first)
            plain = plain && (c.isLetterOrNumber() || c == u'_' || c == u' ');
        // An extra named PWD or PASSWORD is dropped, since the password has its own argument.
        if (plain && !VantrosqlConnString_detail::IsPasswordKey(kv.first))
            cs += Vantrosql_ConnAttr(kv.first, kv.second);
    }
    if (!user.isEmpty()) {
        cs += Vantrosql_ConnAttr(QStringLiteral("UID"), user);
        // Written without Vantrosql_ConnAttr, which would drop an empty password; here that gives
        // PWD={}; instead.
        cs += QStringLiteral("PWD=") + Vantrosql_QuoteConnValue(password, true) + u';';
    }
    return cs;
}

bool Vantrosql_ParseConnectionString(const QString& text, QList<QPair<QString, QString>>& out)
{
    out.clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (text.at(i) == u';' || text.at(i).isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', i);
        if (eq < 0) {
            // A trailing word without "=": kept as a key without value.
            qsizetype end = text.indexOf(u';', i);
            if (end < 0)
                end = n;
            out.append({text.mid(i, end - i).trimmed(), QString()});
            i = end;
            continue;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        qsizetype j = i;
        // Blanks are skipped only to look for an opening brace; a plain value is taken from i and
        // keeps them, so "A= x" yields " x".
        while (j < n && text.at(j) == u' ')
            ++j;
        if (j < n && text.at(j) == u'{') {
            ++j;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == u'}') {
                    // A doubled brace is one literal brace and reading goes on; a single one ends
                    // the value.
                    if (j + 1 < n && text.at(j + 1) == u'}') {
                        value += u'}';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += text.at(j++);
            }
            // Pairs read before the broken value stay in out, so callers must test the result.
            if (!closed)
                return false;
            // Text between the closing brace and the next semicolon is ignored.
            while (j < n && text.at(j) != u';')
                ++j;
            i = j;
        } else {
            qsizetype end = text.indexOf(u';', i);
            if (end < 0)
                end = n;
            value = text.mid(i, end - i);
            i = end;
        }
        out.append({key, value});
    }
    return true;
}

QString Vantrosql_ConnectionPassword(const QString& text)
{
    QList<QPair<QString, QString>> kv;
    if (!Vantrosql_ParseConnectionString(text, kv))
        return QString();
    // The first match wins when several pairs carry a password key.
    for (const auto& p : kv)
        if (VantrosqlConnString_detail::IsPasswordKey(p.first))
            return p.second;
    return QString();
}

QString Vantrosql_RedactConnectionString(const QString& text)
{
    QList<QPair<QString, QString>> kv;
    if (!Vantrosql_ParseConnectionString(text, kv))
        return QStringLiteral("<connection string hidden>");
    QString out;
    // Parsing removed the braces, so values are quoted again where needed, and the driver always,
    // as the builder does.
    for (const auto& p : kv) {
        if (VantrosqlConnString_detail::IsPasswordKey(p.first))
            out += p.first + QStringLiteral("=***;");
        else
            out += p.first + u'=' +
                   Vantrosql_QuoteConnValue(p.second, p.first.compare(u"DRIVER", Qt::CaseInsensitive) == 0) + u';';
    }
    return out;
}

void Vantrosql_Wipe(QString& text)
{
    if (!text.isEmpty() && !text.isDetached())
        text.detach();   // do not write through another string's shared copy
    if (!text.isEmpty()) {
        QChar* d = text.data();
        // Volatile keeps the compiler from dropping writes to a buffer that is cleared right
        // afterwards.
        volatile char16_t* v = reinterpret_cast<volatile char16_t*>(d);
        for (qsizetype i = 0; i < text.size(); ++i)
            v[i] = 0;
    }
    text.clear();
}

