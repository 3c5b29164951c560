/*
 * Loads and stores whole files in one call and answers simple questions about paths. A load opens
 * the file, compares its size with the bound, reads, then checks the error state and the length
 * again. A store goes through QSaveFile, so the target changes only at the commit. Failures of
 * both are recorded as an event through SetLast(), while the path queries at the end report by
 * return value alone.
 */
#include "VantrouiFile.h"

#include "Qelpevent.h"
#include "VantroFiles.h"

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

std::optional<QByteArray> CFile_Load2Memory(const QString& path, qint64 maxBytes)
{
    // Opened without waiting on a FIFO; anything but a regular file is refused.
    QFile file;
    QString why;
    int err = 0;
    // EINVAL is worded as a missing file too; other codes say that the file cannot be opened.
    if (!Vantro_OpenRegular(file, path, why, &err)) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message(err == ENOENT || err == EINVAL ? "File not found" : "File cannot be opened for reading").Message(path)
            .Message(why).SetLast();
        return std::nullopt;
    }
    const qint64 size = file.size();
    if (maxBytes >= 0 && size > maxBytes) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File exceeds the maximum size of %lld bytes", static_cast<long long>(maxBytes))
            .Message(path).SetFParam("Size", static_cast<long long>(size)).SetLast();
        return std::nullopt;
    }
    // Read at most one byte past the bound: a file that grew since size() is
    // still caught.
    const QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    // A failed read can return short or empty data, so the bytes alone would pass for a smaller
    // file.
    if (file.error() != QFileDevice::NoError) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File read failed").Message(path)
            .HResult(file.error(), file.errorString()).SetLast();
        return std::nullopt;
    }
    // With maxBytes 10 the read asks for 11 bytes, and getting 11 proves the file is too long.
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File exceeds the maximum size of %lld bytes", static_cast<long long>(maxBytes))
            .Message(path).SetLast();
        return std::nullopt;
    }
    return bytes;
}

bool CFile_Memory2File(const QString& path, const void* bytes, qint64 length)
{
    // A null buffer is accepted with length 0, which stores an empty file.
    if (length < 0 || (length > 0 && !bytes)) {
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("Invalid buffer").Message(path).SetLast();
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File cannot be opened for writing").Message(path)
            .HResult(file.error(), file.errorString()).SetLast();
    }
    // A short write counts as failure.
    if (length > 0 && file.write(static_cast<const char*>(bytes), length) != length) {
        file.cancelWriting();
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File write failed").Message(path)
            .HResult(file.error(), file.errorString()).SetLast();
    }
    // Until this succeeds the old file is untouched.
    if (!file.commit()) {
        return Qelpevent::MakeEvent(Qelpevent::QelpeventError).Module_(QELPEVENT_MODULE)
            .Message("File write failed").Message(path)
            .HResult(file.error(), file.errorString()).SetLast();
    }
    return true;
}

bool CFile_Memory2File(const QString& path, const QByteArray& bytes)
{
    return CFile_Memory2File(path, bytes.constData(), bytes.size());
}

qint64 CFile_Length(const QString& path)
{
    const QFileInfo info(path);
    // Links are followed, so a dangling one gives -1.
    if (!info.exists() || !info.isFile())
        return -1;
    return info.size();
}

bool CFile_Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

QString CFile_Directory(const QString& path)
{
    // Purely textual: "a/b/" gives "a/b".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    // For "/x", left(0) would be empty, the result for a bare name.
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}
