// Connection strings under arbitrary input. The input is split at zero bytes into
// driver, server, database, user and password; building a string from them and
// parsing it back must give exactly those values, and the redacted form the same
// values with the password as "***". Arbitrary text given to the parser must never crash it.
#include "VantrosqlConnString.h"
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QPair<QString, QString>> kv;
    Vantrosql_ParseConnectionString(all, kv);
    (void)Vantrosql_RedactConnectionString(all);

    QStringList parts = all.split(QChar(0));
    while (parts.size() < 5)
        parts << QString();
    VantrosqlServer s;
    s.driver = parts[0];
    s.server = parts[1];
    s.database = parts[2];
    const QString& user = parts[3];
    const QString& password = parts[4];
    const QString built = Vantrosql_BuildConnectionString(s, user, password);

    QList<QPair<QString, QString>> back;
    if (!Vantrosql_ParseConnectionString(built, back))
        std::abort();
    QList<QPair<QString, QString>> expected;
    auto want = [&](const char* key, const QString& value) {
        if (!value.isEmpty())
            expected.append({QString::fromLatin1(key), value});
    };
    want("DRIVER", s.driver);
    want("SERVER", s.server);
    want("DATABASE", s.database);
    if (!user.isEmpty()) {
        expected.append({QStringLiteral("UID"), user});
        expected.append({QStringLiteral("PWD"), password});
    }
    if (back != expected)
        std::abort();
    // The redacted string holds every value but the password, which is "***".
    QList<QPair<QString, QString>> shown;
    if (!Vantrosql_ParseConnectionString(Vantrosql_RedactConnectionString(built), shown))
        std::abort();
    for (auto& p : expected)
        if (p.first == QLatin1String("PWD"))
            p.second = QStringLiteral("***");
    if (shown != expected)
        std::abort();
    return 0;
}
