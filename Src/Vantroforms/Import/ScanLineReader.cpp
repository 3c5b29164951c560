/*
 * Cuts a file or a block of memory into lines and hands each out as a view. Next searches m_buf
 * from m_pos for a line feed; when none is left there, the rest moves to m_long and Fill reads the
 * next chunk over the buffer. A line inside one chunk is therefore given without a copy, and one
 * that crosses chunks is given from m_long.
 */
#include "ScanLineReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstring>

namespace ScanLineReader_detail {
constexpr qsizetype kChunk = 1 << 20;

QByteArrayView Chomp(QByteArrayView v)
{
    if (!v.isEmpty() && v.back() == '\r')
        v.chop(1);
    return v;
}
} // namespace ScanLineReader_detail

bool ScanLineReader_OpenFile(QFile& file, const QString& path, int& errorCode, QString& error)
{
    // Opened here rather than by QFile, so the system's own error code is kept.
    const QByteArray native = QFile::encodeName(path);
    const int fd = native.isEmpty() ? -1 : ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // ENOENT stands for an empty name, which never reached open, and EIO for a descriptor that
        // QFile refused.
        errorCode = fd < 0 ? (native.isEmpty() ? ENOENT : errno) : EIO;
        error = QString::fromLocal8Bit(std::strerror(errorCode));
        if (fd >= 0 && !file.isOpen())
            ::close(fd);
        return false;
    }
    return true;
}

bool ScanLineReader::Open(const QString& path)
{
    // Close comes first because it also wipes the error fields that a failed open is about to set.
    Close();
    if (!ScanLineReader_OpenFile(m_file, path, m_errorCode, m_error)) {
        m_failed = true;
        m_done = true;
        return false;
    }
    m_fromFile = true;
    return true;
}

void ScanLineReader::OpenBytes(const QByteArray& bytes)
{
    Close();
    m_buf = bytes;
    m_eof = true;
}

void ScanLineReader::Close()
{
    if (m_file.isOpen())
        m_file.close();
    m_fromFile = false;
    m_buf.clear();
    m_pos = 0;
    m_long.clear();
    m_eof = m_done = m_failed = false;
    m_error.clear();
    m_errorCode = 0;
    m_lines = 0;
}

bool ScanLineReader::Fill()
{
    if (m_eof || !m_fromFile)
        return false;
    // Next has moved what was left into m_long before it calls here, so the old bytes can be
    // overwritten.
    m_buf.resize(ScanLineReader_detail::kChunk);
    const qint64 n = m_file.read(m_buf.data(), m_buf.size());
    if (n < 0) {
        m_failed = true;
        m_error = m_file.errorString();
        m_buf.clear();
        m_eof = true;
        return false;
    }
    m_buf.resize(n);
    m_pos = 0;
    if (n == 0)
        m_eof = true;
    return n > 0;
}

bool ScanLineReader::Next(QByteArrayView& line)
{
    using ScanLineReader_detail::Chomp;
    if (m_done)
        return false;
    m_long.clear();
    bool spanning = false;
    for (;;) {
        if (m_pos < m_buf.size()) {
            const char* start = m_buf.constData() + m_pos;
            const qsizetype avail = m_buf.size() - m_pos;
            const void* nl = std::memchr(start, '\n', size_t(avail));
            if (nl) {
                const qsizetype len = static_cast<const char*>(nl) - start;
                m_pos += len + 1;
                ++m_lines;
                if (!spanning) {
                    line = Chomp(QByteArrayView(start, len));
                } else {
                    m_long.append(start, len);
                    line = Chomp(QByteArrayView(m_long));
                }
                return true;
            }
            // No line end in what is left: keep it and read on.
            m_long.append(start, avail);
            spanning = true;
            m_pos = m_buf.size();
        }
        if (!Fill())
            break;
    }
    // End of the input: what is left is the last line, empty after a closing line feed.
    m_done = true;
    // On a read error the partial line in m_long is dropped rather than passed off as a whole one.
    if (m_failed)
        return false;
    ++m_lines;
    // For "a\nb\r" the loop ends with "b\r" in m_long, so "b" is the second and last line.
    line = Chomp(QByteArrayView(m_long));
    return true;
}
