#pragma once
// Reads a text file line by line, each byte one character, lines of any length.
// A line ends at a line feed; a carriage return before it is dropped. As a C++
// line-reading loop does, the empty read after a closing line feed (or of an
// empty file) is also given as a line.
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// Opens a file for reading, keeping the system's own error code (errno) and its
// text on failure. Every reader of outside files opens through this.
bool ScanLineReader_OpenFile(QFile& file, const QString& path, int& errorCode, QString& error);

class ScanLineReader
{
public:
    ScanLineReader() = default;
    ScanLineReader(const ScanLineReader&) = delete;
    ScanLineReader& operator=(const ScanLineReader&) = delete;

    // False when the file cannot be opened (ErrorString, ErrorCode say why).
    bool Open(const QString& path);
    // Reads lines out of a block in memory instead of a file.
    void OpenBytes(const QByteArray& bytes);
    void Close();

    // The next line (valid until the next call); false after the last one or on a
    // read error (then Failed() is true).
    bool Next(QByteArrayView& line);

    bool Failed() const { return m_failed; }
    QString ErrorString() const { return m_error; }
    int ErrorCode() const { return m_errorCode; }
    qsizetype LinesRead() const { return m_lines; }

private:
    bool Fill();

    QFile m_file;
    bool m_fromFile = false;
    QByteArray m_buf;        // bytes read and not yet given out
    qsizetype m_pos = 0;     // start of the next line in m_buf
    QByteArray m_long;       // a line that spans reads
    bool m_eof = false;
    bool m_done = false;
    bool m_failed = false;
    QString m_error;
    int m_errorCode = 0;
    qsizetype m_lines = 0;
};
