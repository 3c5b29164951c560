#pragma once
// Small file helpers: whole-file loads with a size bound, atomic replacement,
// length, existence and the folder of a path.
//
// Failures leave an error event as the thread's last error (GetQelpevent) and
// return the failure value, so that callers can raise it (ThrowQelpevent).
#include <QByteArray>
#include <QString>
#include <optional>

// The whole content of a regular file of at most maxBytes bytes (maxBytes < 0:
// no bound). A missing, unreadable or longer file gives nothing: a file over
// the bound is refused, never truncated.
std::optional<QByteArray> CFile_Load2Memory(const QString& path, qint64 maxBytes);

// Replaces the file's content with the bytes. The new content is written to a
// temporary file beside it and renamed over the old one, so a failure leaves
// the old file whole. False (and a last error) on failure.
bool CFile_Memory2File(const QString& path, const QByteArray& bytes);
bool CFile_Memory2File(const QString& path, const void* bytes, qint64 length);

// Length in bytes of a regular file; -1 when there is none (or a folder).
qint64 CFile_Length(const QString& path);

// True when anything (file or folder) exists at the path.
bool CFile_Exists(const QString& path);

// The folder that holds the path: everything before the last '/' ("/" for a
// file in the root folder, "" for a bare name).
QString CFile_Directory(const QString& path);
