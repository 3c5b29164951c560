#pragma once
// Reads a text file from outside (price files, short reports, broker files) line
// by line, as users have them: UTF-8 with or without a byte-order mark, UTF-16
// (either byte order) with a mark, and any other bytes as Latin-1; lines end in LF,
// CRLF or a lone CR. NUL bytes without a UTF-16 mark and UTF-32 stop the reading
// with an error that names the file and the line: never a silent empty result.
//
// Latin-1: a file that is not valid UTF-8 (an old export with "Soci\xE9t\xE9") is
// read with each byte one character, the whole file alike. The choice is made at
// the first line that is not ASCII, by checking the bytes from there to the end
// (lines before it read the same either way); GetEncoding() then says Latin1, and
// the importers say so in their summary. A file that grows while it is read and
// gains bytes that are no UTF-8 after that check is read as Latin-1 from that line.
//
// Memory: one block of the file (1 MiB) and one line at a time; a line longer than
// the reader's limit is cut there (Overlong() tells) and the rest of it skipped,
// so no input makes the reader hold more than a block and a limit. Time is linear in
// the input whatever the line ends (the Latin-1 check reads the rest of the file
// once more, into one reused block).
//
// A line is handed out both ways it may be needed: Ascii() when every character
// is below 128 (the fast path of the scanners), Text() always. Both stay valid
// until the next call. Empty trailing reads are not lines: "a\n" is one line.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>

class ImportTextReader
{
public:
    enum class Encoding { Utf8, Utf8Mark, Utf16LE, Utf16BE, Latin1 };

    // maxLine: characters kept of a line (at least 1).
    explicit ImportTextReader(qsizetype maxLine = 4096);
    ImportTextReader(const ImportTextReader&) = delete;
    ImportTextReader& operator=(const ImportTextReader&) = delete;

    // False when the file cannot be opened (ErrorString, ErrorCode say why).
    bool Open(const QString& path);
    // Takes UTF-16LE without a mark when the first bytes show it (every second
    // byte zero). Off by default: such files are refused. Set before Next.
    void SetUnmarkedUtf16LE(bool allow) { m_unmarkedUtf16 = allow; }
    // Reads from memory; name stands in for the path in error texts.
    void OpenBytes(const QByteArray& bytes, const QString& name = QString());

    // The next line; false at the end or on an error (then Failed()).
    bool Next();

    qsizetype Number() const { return m_number; }   // 1-based number of the current line
    bool IsAscii() const { return m_ascii; }
    QByteArrayView Ascii() const { return m_asciiLine; }   // empty unless IsAscii()
    QStringView Text() const;
    bool Overlong() const { return m_overlong; }

    Encoding GetEncoding() const { return m_encoding; }
    bool Failed() const { return m_failed; }
    QString ErrorString() const { return m_error; }
    int ErrorCode() const { return m_errorCode; }
    QString Path() const { return m_path; }
    qint64 BytesRead() const { return m_bytesRead; }
    qint64 Size() const { return m_size; }

private:
    bool Start();
    bool Fill();
    bool DecodePending();
    bool NextBytes();
    qsizetype LineEndAt(qsizetype from);
    bool NextUtf16();
    bool RestIsUtf8(qint64 from);
    void Fail(const QString& why);

    qsizetype m_maxLine;
    QString m_path;
    QFile m_file;
    bool m_fromFile = false;
    QByteArray m_buf;       // undecoded bytes (UTF-8) not yet handed out
    QString m_text;         // decoded text (UTF-16) not yet handed out
    qsizetype m_pos = 0;
    qsizetype m_nextLF = -1;   // UTF-8: where the next LF and CR of m_buf are (-1: not looked for)
    qsizetype m_nextCR = -1;
    qint64 m_bufAt = 0;         // where m_buf starts in the input
    bool m_utf8Checked = false; // the bytes from the first non-ASCII line on were checked
    bool m_eof = false;
    bool m_done = false;
    bool m_pendingCR = false;   // the last line ended in CR: a following LF belongs to it
    Encoding m_encoding = Encoding::Utf8;
    bool m_started = false;
    bool m_unmarkedUtf16 = false;
    QByteArray m_lineBytes;
    QString m_line;
    QByteArrayView m_asciiLine;
    mutable QString m_asciiText;
    mutable bool m_asciiTextValid = false;
    bool m_ascii = false;
    bool m_overlong = false;
    qsizetype m_number = 0;
    bool m_failed = false;
    QString m_error;
    int m_errorCode = 0;
    qint64 m_bytesRead = 0;
    qint64 m_size = 0;
    QByteArray m_pendingBytes;   // UTF-16: an odd byte left over from the last block
};

// Raises the reader's failure (it cannot open or decode the file) as an error
// event of the given module: the path, then the system error or the reason.
[[noreturn]] void ImportText_Raise(const QString& module, const ImportTextReader& reader);
