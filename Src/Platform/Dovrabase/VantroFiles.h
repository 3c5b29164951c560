#pragma once
// Checked file access: the one road by which the program opens a file to read,
// and writes confined to a folder.
//
// Reading: a path is opened without blocking and taken only when the opened
// file is a regular file, so no reader ever waits on a FIFO without a writer or
// reads a device; anything else is refused with a reason. The descriptor is
// close-on-exec and blocking again once it is known to be a regular file.
//
// Confined removal: an entry below a folder is reached one name at a time
// without following a link, and removed as it is (a link as a link); a folder
// with everything in it, depth first, never through a link and never into
// another mount.
//
// Confined paths: a path is resolved whole, links in its last component
// included, and must lie inside a folder (resolved too). A write to such a path
// opens the resolved folder, checks where that folder really is, and then works
// on the name relative to it without following a link: a temporary beside it
// (O_EXCL, O_NOFOLLOW), synced, renamed over the name (renameat), the folder
// synced. A link swapped in after the check is replaced, never written through.
//
// Threads: any. Ownership: a returned descriptor belongs to the caller.
// "No value": -1, an empty string or nullopt, with `why` saying why in words
// that follow "<file>: ".
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QFile;

// Opens `path` read-only as above; -1 with `why` (and the system's error code
// in *err: ENOENT, EACCES, ... or EINVAL for "not a regular file").
int Vantro_OpenRegular(const QString& path, QString& why, int* err = nullptr);
// The same, handed to `file` (which closes it).
bool Vantro_OpenRegular(QFile& file, const QString& path, QString& why, int* err = nullptr);
// The whole of a regular file of at most `maxBytes` bytes (-1: no bound).
std::optional<QByteArray> Vantro_ReadRegular(const QString& path, qint64 maxBytes, QString& why);

// `path` resolved whole inside `dir`: for an existing path (a link too) its
// canonical path, else its resolved folder and its own name. Empty with `why`
// when it does not resolve (a dangling link) or lies outside `dir`.
QString Vantro_ResolveInside(const QString& path, const QString& dir, QString& why);
// Writes `bytes` to `path` inside `dir` atomically, as above. An existing file
// there must be a regular file; its permissions are kept. False with `why`;
// the old file is then as it was.
bool Vantro_WriteInside(const QString& path, const QString& dir, const QByteArray& bytes, QString& why);
// Writes all `n` bytes to `fd` (short writes and EINTR retried); false with errno.
bool Vantro_WriteAll(int fd, const char* p, qsizetype n);

// What Vantro_RemoveInside did.
struct VantroRemoval
{
    // Not started, nothing removed: why (a link or a file on the way to the entry).
    QString refused;
    // "<relative path>: <system error>" for each entry the system would not remove.
    QStringList failed;
    // The entries still there afterwards, relative to the folder: each refused one
    // and the folders holding them, deepest first; empty when the entry is gone
    // (or never was).
    QStringList left;
    int err = 0;   // the first system error
    bool Done() const { return refused.isEmpty() && left.isEmpty(); }
};
// Removes `relative` (names joined by '/', none of them "." or "..") below the
// folder `dir`. The names before the last must be folders, reached without
// following a link: a link or a file among them refuses the removal before
// anything is touched. The last is removed as it is: a link or file unlinked
// (a link's target left alone), a folder emptied first. A folder on another
// mount (a mount point) is not entered; it stays with all it holds. The
// removal goes on past what the system refuses and says what is left.
VantroRemoval Vantro_RemoveInside(const QString& dir, const QString& relative);
