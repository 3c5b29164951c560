#include "ImportText.h"
#include "VantroFiles.h"

#include "Qelpevent.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ImportText_detail {
constexpr qsizetype kBlock = 1 << 20;

bool StartsWith(const QByteArray& b, std::initializer_list<unsigned char> mark)
{
    if (b.size() < qsizetype(mark.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char c : mark) {
        if (static_cast<unsigned char>(b[i++]) != c)
            return false;
    }
    return true;
}
// Every second byte of the first ones zero, and some other byte not: ASCII text
// written as UTF-16LE.
bool LooksUtf16LE(const QByteArray& b)
{
    const qsizetype n = qMin<qsizetype>(b.size(), 512) & ~qsizetype(1);
    if (n < 2)
        return false;
    bool text = false;
    for (qsizetype i = 0; i < n; i += 2) {
        if (b[i + 1] != 0)
            return false;
        text = text || b[i] != 0;
    }
    return text;
}

// The OR of the bytes of [p, q) (its high bit: not ASCII), and whether one is NUL;
// eight bytes at a time.
unsigned char Scan(const char* p, const char* q, bool& nul)
{
    constexpr quint64 kLow = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    quint64 bits = 0, zero = 0;
    for (; q - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        bits |= w;
        zero |= (w - kLow) & ~w & kHigh;   // a zero byte sets its high bit here
    }
    unsigned char high = (bits & kHigh) ? 0x80 : 0;
    nul = zero != 0;
    for (; p < q; ++p) {
        high |= static_cast<unsigned char>(*p);
        nul = nul || *p == 0;
    }
    return high;
}
// Checks UTF-8 over pieces of the input fed in order: a character may straddle
// two pieces. Overlong forms, surrogates and code points above U+10FFFF are no
// UTF-8, as QStringDecoder has them.
class Utf8Check
{
public:
    bool Feed(const unsigned char* p, const unsigned char* q)
    {
        while (p < q) {
            if (m_need == 0) {
                // ASCII eight bytes at a time.
                while (q - p >= 8) {
                    quint64 w;
                    std::memcpy(&w, p, 8);
                    if (w & 0x8080808080808080ULL)
                        break;
                    p += 8;
                }
                if (p == q)
                    break;
                const unsigned char b = *p++;
                if (b < 0x80)
                    continue;
                m_lo = 0x80;
                m_hi = 0xBF;
                if (b >= 0xC2 && b <= 0xDF)
                    m_need = 1;
                else if (b >= 0xE0 && b <= 0xEF) {
                    m_need = 2;
                    m_lo = b == 0xE0 ? 0xA0 : 0x80;
                    m_hi = b == 0xED ? 0x9F : 0xBF;
                } else if (b >= 0xF0 && b <= 0xF4) {
                    m_need = 3;
                    m_lo = b == 0xF0 ? 0x90 : 0x80;
                    m_hi = b == 0xF4 ? 0x8F : 0xBF;
                } else {
                    return false;
                }
                continue;
            }
            const unsigned char b = *p++;
            if (b < m_lo || b > m_hi)
                return false;
            m_lo = 0x80;
            m_hi = 0xBF;
            --m_need;
        }
        return true;
    }
    // The input ended: no character may be left half.
    bool Complete() const { return m_need == 0; }

private:
    int m_need = 0;
    unsigned char m_lo = 0x80, m_hi = 0xBF;
};

// Opens the file read-only through the checked opener (no wait on a FIFO, a
// regular file only), keeping the system's error code and the reason on failure.
bool OpenFile(QFile& file, const QString& path, int& errorCode, QString& error)
{
    return Vantro_OpenRegular(file, path, error, &errorCode);
}
} // namespace ImportText_detail

ImportTextReader::ImportTextReader(qsizetype maxLine) : m_maxLine(qMax<qsizetype>(1, maxLine)) {}

bool ImportTextReader::Open(const QString& path)
{
    m_path = path;
    if (!ImportText_detail::OpenFile(m_file, path, m_errorCode, m_error)) {
        m_failed = m_done = true;
        return false;
    }
    m_fromFile = true;
    m_size = m_file.size();
    return true;
}

void ImportText_Raise(const QString& module, const ImportTextReader& reader)
{
    Qelpevent ev = Qelpevent::MakeEvent(Qelpevent::QelpeventError);
    ev.Module_(module);
    if (reader.ErrorCode())
        ev.Message(reader.Path()).HResult(reader.ErrorCode(), reader.ErrorString());
    else   // the reader's own reasons name the file already
        ev.Message(reader.ErrorString());
    ev.Throw(true);
}

void ImportTextReader::OpenBytes(const QByteArray& bytes, const QString& name)
{
    m_path = name;
    m_buf = bytes;
    m_size = m_bytesRead = bytes.size();
    m_eof = true;
}

void ImportTextReader::Fail(const QString& why)
{
    m_failed = m_done = true;
    m_error = why;
    m_errorCode = 0;
}

QStringView ImportTextReader::Text() const
{
    if (!m_ascii)
        return m_line;
    if (!m_asciiTextValid) {
        m_asciiText = QString::fromLatin1(m_asciiLine);
        m_asciiTextValid = true;
    }
    return m_asciiText;
}

// Reads the next block: into m_buf for UTF-8 (replacing what was handed out), or
// decoded onto m_text for UTF-16. False at the end of the input or on an error.
bool ImportTextReader::Fill()
{
    if (m_eof)
        return false;
    // A small file gets a small block; a file that grows while read still ends in a
    // read of 0 bytes.
    const qint64 left = m_size - m_bytesRead;
    const qsizetype want = left > 0 && left < ImportText_detail::kBlock ? qsizetype(left) + 1 : ImportText_detail::kBlock;
    QByteArray block(want, Qt::Uninitialized);
    const qint64 n = m_file.read(block.data(), block.size());
    if (n < 0) {
        Fail(m_file.errorString());
        return false;
    }
    block.resize(n);
    m_bytesRead += n;
    if (n == 0)
        m_eof = true;
    if (!m_started || m_encoding == Encoding::Utf8 || m_encoding == Encoding::Utf8Mark
        || m_encoding == Encoding::Latin1) {
        m_bufAt = m_bytesRead - n;
        m_buf = block;
        m_pos = 0;
        m_nextLF = m_nextCR = -1;
        return n > 0;
    }
    m_pendingBytes.append(block);
    if (!DecodePending())
        return false;
    return n > 0;
}

// Decodes the whole character pairs of m_pendingBytes onto m_text; an odd
// byte waits for the next block, or is an error at the end of the input.
bool ImportTextReader::DecodePending()
{
    const bool le = m_encoding == Encoding::Utf16LE;
    const qsizetype pairs = m_pendingBytes.size() / 2;
    m_text.remove(0, m_pos);
    m_pos = 0;
    const qsizetype old = m_text.size();
    m_text.resize(old + pairs);
    const auto* b = reinterpret_cast<const unsigned char*>(m_pendingBytes.constData());
    char16_t* out = reinterpret_cast<char16_t*>(m_text.data()) + old;
    for (qsizetype i = 0; i < pairs; ++i, b += 2)
        out[i] = le ? char16_t(b[0] | (b[1] << 8)) : char16_t((b[0] << 8) | b[1]);
    m_pendingBytes.remove(0, pairs * 2);
    if (m_eof && !m_pendingBytes.isEmpty()) {
        Fail(QStringLiteral("%1: the file ends in half a UTF-16 character").arg(m_path));
        return false;
    }
    return true;
}

// Reads the byte-order mark: UTF-16 text is decoded from here on, UTF-8 stays bytes.
bool ImportTextReader::Start()
{
    using ImportText_detail::StartsWith;
    m_started = true;
    if (m_fromFile) {
        m_started = false;   // the first block stays bytes until the mark is known
        if (!Fill() && m_failed)
            return false;
        m_started = true;
    }
    if (StartsWith(m_buf, {0xFF, 0xFE, 0x00, 0x00}) || StartsWith(m_buf, {0x00, 0x00, 0xFE, 0xFF})) {
        Fail(QStringLiteral("%1: UTF-32 text is not read; save the file as UTF-8").arg(m_path));
        return false;
    }
    const bool marked = StartsWith(m_buf, {0xFF, 0xFE}) || StartsWith(m_buf, {0xFE, 0xFF});
    if (marked || (m_unmarkedUtf16 && ImportText_detail::LooksUtf16LE(m_buf))) {
        m_encoding = !marked || static_cast<unsigned char>(m_buf[0]) == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
        m_pendingBytes = m_buf.mid(marked ? 2 : 0);
        m_buf.clear();
        m_pos = 0;
        if (!m_fromFile)
            m_eof = true;
        if (!DecodePending())
            return false;
        return true;
    }
    if (StartsWith(m_buf, {0xEF, 0xBB, 0xBF})) {
        m_encoding = Encoding::Utf8Mark;
        m_pos = 3;
    }
    return true;
}

bool ImportTextReader::Next()
{
    if (m_done)
        return false;
    if (!m_started && !Start())
        return false;
    m_asciiTextValid = false;
    m_overlong = false;
    m_ascii = false;
    m_asciiLine = QByteArrayView();
    const bool got = (m_encoding == Encoding::Utf16LE || m_encoding == Encoding::Utf16BE) ? NextUtf16() : NextBytes();
    if (!got) {
        m_done = true;
        return false;
    }
    ++m_number;
    return true;
}

// The first CR or LF at or after from in m_buf, or its size. Each kind's next
// place is searched once and kept until a line passes it: a block whose lines all
// end in CR (or all in LF) is scanned once, not once more per line.
qsizetype ImportTextReader::LineEndAt(qsizetype from)
{
    const char* b = m_buf.constData();
    const qsizetype size = m_buf.size();
    auto next = [&](qsizetype& at, char c) {
        if (at < from) {
            const void* hit = std::memchr(b + from, c, size_t(size - from));
            at = hit ? static_cast<const char*>(hit) - b : size;
        }
        return at;
    };
    return qMin(next(m_nextLF, '\n'), next(m_nextCR, '\r'));
}

bool ImportTextReader::NextBytes()
{
    m_lineBytes.clear();
    qsizetype kept = 0;
    bool any = false;
    bool ended = false;
    bool nonAscii = false;
    const char* direct = nullptr;   // the line lies whole in the block: no copy
    qsizetype directLen = 0;
    qint64 lineAt = -1;             // where the line starts in the input
    while (!ended) {
        if (m_pos >= m_buf.size()) {
            if (!m_fromFile || !Fill()) {
                if (m_failed)
                    return false;
                break;
            }
        }
        if (m_pendingCR) {
            m_pendingCR = false;
            if (m_buf[m_pos] == '\n') {
                ++m_pos;
                continue;
            }
        }
        if (lineAt < 0)
            lineAt = m_bufAt + m_pos;
        const char* p = m_buf.constData() + m_pos;
        const char* end = m_buf.constData() + m_buf.size();
        const char* q = m_buf.constData() + LineEndAt(m_pos);
        bool nul = false;
        const unsigned char high = ImportText_detail::Scan(p, q, nul);
        if (nul) {
            Fail(QStringLiteral("%1: line %2 holds NUL bytes: not a text file, or UTF-16 without a byte-order mark")
                     .arg(m_path).arg(m_number + 1));
            return false;
        }
        nonAscii = nonAscii || (high & 0x80);
        const qsizetype len = q - p;
        const qsizetype take = qMin(len, m_maxLine - kept);
        if (len > take)
            m_overlong = true;
        if (!any && q < end && take == len) {
            direct = p;
            directLen = len;
        } else {
            if (direct) {
                m_lineBytes.append(direct, directLen);
                direct = nullptr;
            }
            m_lineBytes.append(p, take);
        }
        kept += take;
        any = any || len > 0;
        m_pos += len;
        if (q < end) {
            ended = true;
            m_pendingCR = *q == '\r';
            ++m_pos;
        }
    }
    if (!ended && !any)
        return false;
    const QByteArrayView bytes = direct ? QByteArrayView(direct, directLen) : QByteArrayView(m_lineBytes);
    if (!nonAscii) {
        m_ascii = true;
        m_asciiLine = bytes;
        return true;
    }
    // Every line before the first that is not ASCII reads the same in UTF-8 and
    // Latin-1: the file's bytes from here on decide for the whole file.
    if (!m_utf8Checked && m_encoding != Encoding::Latin1) {
        m_utf8Checked = true;
        if (!RestIsUtf8(lineAt))
            m_encoding = Encoding::Latin1;
    }
    if (m_encoding != Encoding::Latin1) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        m_line = decoder.decode(bytes);
        // A line cut at the limit may end inside a character; it is a bad line
        // anyway. Other bad bytes came after the check (the file grew).
        if (!decoder.hasError() || m_overlong)
            return true;
        m_encoding = Encoding::Latin1;
    }
    m_line = QString::fromLatin1(bytes);
    return true;
}

// Whether the input from `from` to its end is UTF-8. A file is read once more
// from there into one reused block, and left where it was.
bool ImportTextReader::RestIsUtf8(qint64 from)
{
    ImportText_detail::Utf8Check check;
    const auto* b = reinterpret_cast<const unsigned char*>(m_buf.constData());
    if (!m_fromFile) {
        const qint64 at = qBound<qint64>(0, from - m_bufAt, m_buf.size());
        return check.Feed(b + at, b + m_buf.size()) && check.Complete();
    }
    const qint64 here = m_file.pos();
    if (m_file.isSequential() || !m_file.seek(from))
        return true;   // no second reading: each line is then taken as it comes
    QByteArray block(ImportText_detail::kBlock, Qt::Uninitialized);
    const auto* p = reinterpret_cast<const unsigned char*>(block.constData());
    bool valid = true;
    for (;;) {
        const qint64 n = m_file.read(block.data(), block.size());
        if (n <= 0)
            break;
        if (!check.Feed(p, p + n)) {
            valid = false;
            break;
        }
    }
    valid = valid && check.Complete();
    m_file.seek(here);
    return valid;
}

bool ImportTextReader::NextUtf16()
{
    m_line.clear();
    bool any = false;
    bool ended = false;
    while (!ended) {
        if (m_pos >= m_text.size()) {
            if (!m_fromFile || !Fill()) {
                if (m_failed)
                    return false;
                if (m_pos >= m_text.size())
                    break;
            }
        }
        if (m_pendingCR) {
            m_pendingCR = false;
            if (m_text[m_pos] == u'\n') {
                ++m_pos;
                continue;
            }
        }
        const QChar* p = m_text.constData() + m_pos;
        const QChar* end = m_text.constData() + m_text.size();
        const QChar* q = p;
        while (q < end && *q != u'\n' && *q != u'\r')
            ++q;
        const qsizetype len = q - p;
        const qsizetype take = qMin(len, m_maxLine - m_line.size());
        if (len > take)
            m_overlong = true;
        m_line.append(p, take);
        any = any || len > 0;
        m_pos += len;
        if (q < end) {
            ended = true;
            m_pendingCR = *q == u'\r';
            ++m_pos;
        }
    }
    if (!ended && !any)
        return false;
    bool ascii = true;
    for (QChar c : std::as_const(m_line)) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        m_lineBytes = m_line.toLatin1();
        m_asciiLine = m_lineBytes;
        m_ascii = true;
        m_asciiText = m_line;
        m_asciiTextValid = true;
    }
    return true;
}
