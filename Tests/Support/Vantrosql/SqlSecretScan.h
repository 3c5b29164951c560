#pragma once
// Where a password must never appear: the tests of the login dialogs and of the SQL
// store pane capture standard output and read back files and error texts, and look
// for the password in UTF-8 and in UTF-16 (both byte orders).
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

namespace SqlSecretScan {

// True when bytes hold the secret in UTF-8 or UTF-16 (little- or big-endian).
inline bool Holds(const QByteArray& bytes, const QString& secret)
{
    if (secret.isEmpty())
        return false;
    QByteArray le(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2);
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    return bytes.contains(secret.toUtf8()) || bytes.contains(le) || bytes.contains(be);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sends what the process writes to standard output into a file while alive;
// Text() ends the capture and returns what was written.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stdout);
        m_saved = ::dup(1);
        ::dup2(m_file.handle(), 1);
    }
    ~StdoutCapture() { Restore(); }
    QByteArray Text()
    {
        Restore();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(m_saved, 1);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace SqlSecretScan
