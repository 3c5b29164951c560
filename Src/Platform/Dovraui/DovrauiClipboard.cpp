/*
 * Carries one data-tree field over the Qt clipboard as a checksummed payload under a registered
 * format. A name must be registered first: the id it yields leads through the registry to the name
 * and on to the MIME type that copy, paste and the availability test share. Copying wraps the
 * serialised field in a header; pasting checks that header step by step before anything is parsed.
 * The registry is the one state shared between calls and is guarded by its mutex. A separate path
 * puts a picture of a widget on the clipboard, without format or header.
 */
#include "DovrauiClipboard.h"
#include "DovraField.h"
#include "Qelpevent.h"
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QMimeData>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <cstring>

namespace DovrauiClipboard_detail {

// Header: "VCLB", version (u32), image length (u64), SHA-256 of the image.
constexpr char kMagic[4] = {'V', 'C', 'L', 'B'};
constexpr quint32 kVersion = 1;
constexpr int kHashSize = 32;
// 4 + 4 + 8 + 32 = 48 bytes. The codec writes and reads at the fixed offsets 0, 4, 8 and 16, so a
// changed field here must be matched in both directions.
constexpr int kHeaderSize = 4 + 4 + 8 + kHashSize;
// Counting up from here keeps every id nonzero, which leaves 0 free as the answer for an empty
// name.
constexpr UINT kFirstFormat = 0xC000;

// The two maps are filled together under the mutex and entries are never removed; the id numbering
// relies on that.
struct Registry {
    QMutex mutex;
    QHash<QString, UINT> byName;   // lower-case name
    QHash<UINT, QString> names;    // as first registered
};

Registry& Formats()
{
    // Built on first use, so a format can be registered even while other globals are still being
    // constructed.
    static Registry registry;
    return registry;
}

// Keeps ASCII letters, digits, '.' and '-' and turns each other character into '_': "My Format 1"
// ends as "My_Format_1". Case is kept as first registered.
QString MimeFor(const QString& name)
{
    QString safe;
    safe.reserve(name.size());
    for (QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
        safe.append(ok ? c : QLatin1Char('_'));
    }
    return QStringLiteral("application/x-vantrodesk-") + safe;
}

QClipboard* Clipboard()
{
    // Qt has a clipboard only under a QGuiApplication. With a plain QCoreApplication, or none, the
    // cast gives null, and callers must test for it.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace DovrauiClipboard_detail

UINT Vantro_RegisterClipboardFormat(const QString& name)
{
    using namespace DovrauiClipboard_detail;
    if (name.isEmpty())
        return 0;
    Registry& reg = Formats();
    // Held over both lookup and insertion, so two threads registering one name cannot end up with
    // two ids.
    QMutexLocker lock(&reg.mutex);
    const QString key = name.toLower();
    auto it = reg.byName.constFind(key);
    if (it != reg.byName.constEnd())
        return it.value();
    // The first name gets 0xC000, the second 0xC001. Removing an entry would make the size repeat
    // an id already given out.
    const UINT id = kFirstFormat + UINT(reg.names.size());
    reg.byName.insert(key, id);
    reg.names.insert(id, name);
    return id;
}

QString Vantro_ClipboardFormatName(UINT format)
{
    using namespace DovrauiClipboard_detail;
    Registry& reg = Formats();
    QMutexLocker lock(&reg.mutex);
    return reg.names.value(format);
}

QString Vantro_ClipboardMimeType(UINT format)
{
    const QString name = Vantro_ClipboardFormatName(format);
    // An empty name is never registered, so an empty result can only mean an unknown id.
    return name.isEmpty() ? QString() : DovrauiClipboard_detail::MimeFor(name);
}

bool Vantro_IsClipboardFormatAvailable(UINT format)
{
    const QString mime = Vantro_ClipboardMimeType(format);
    QClipboard* clipboard = DovrauiClipboard_detail::Clipboard();
    if (mime.isEmpty() || !clipboard)
        return false;
    // The clipboard keeps ownership of this object; it must not be deleted or kept for later.
    const QMimeData* data = clipboard->mimeData();
    return data && data->hasFormat(mime);
}

QByteArray Vantro_ClipboardEncode(const DovraField& field)
{
    using namespace DovrauiClipboard_detail;
    const QByteArray image = Dovra_Serialise(field);
    QByteArray out(kHeaderSize, '\0');
    char* p = out.data();
    std::memcpy(p, kMagic, 4);
    qToLittleEndian<quint32>(kVersion, p + 4);
    qToLittleEndian<quint64>(quint64(image.size()), p + 8);
    // The hash covers the image alone; magic, version and length are checked by their own
    // comparisons when decoding.
    const QByteArray hash = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    std::memcpy(p + 16, hash.constData(), kHashSize);
    out.append(image);
    return out;
}

bool Vantro_ClipboardDecode(const QByteArray& payload, DovraField& out, QString* why)
{
    using namespace DovrauiClipboard_detail;
    // Returns false so that each check can report and leave in one statement.
    auto refuse = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // Tested before the image is copied and hashed, so oversized data cost no further work.
    if (payload.size() > kVantroClipboardMaxBytes + kHeaderSize)
        return refuse(QStringLiteral("Clipboard data too large"));
    // The size test must come first: it keeps this comparison and the header reads below inside
    // the payload.
    if (payload.size() < kHeaderSize || std::memcmp(payload.constData(), kMagic, 4) != 0)
        return refuse(QStringLiteral("Clipboard data not recognised"));
    const char* p = payload.constData();
    if (qFromLittleEndian<quint32>(p + 4) != kVersion)
        return refuse(QStringLiteral("Clipboard data of an unknown version"));
    const quint64 length = qFromLittleEndian<quint64>(p + 8);
    // The subtraction cannot go negative after the size check above. A payload of 148 bytes must
    // state a length of 100.
    if (length != quint64(payload.size() - kHeaderSize))
        return refuse(QStringLiteral("Clipboard data truncated or padded"));
    const QByteArray image = payload.mid(kHeaderSize);
    const QByteArray hash = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    if (std::memcmp(hash.constData(), p + 16, kHashSize) != 0)
        return refuse(QStringLiteral("Clipboard data corrupted (checksum mismatch)"));
    // Parsed into a local field, so that `out` changes only once every check has passed. A void
    // result is refused too, with the general message if the reader gave no reason.
    DovraField field;
    QString reason;
    if (!Dovra_Deserialise(image, field, &reason) || field.IsVoid())
        return refuse(reason.isEmpty() ? QStringLiteral("Clipboard data not a data tree") : reason);
    out = field;
    return true;
}

bool Vantro_Copy2Clipboard(QObject* window, UINT format, const DovraField& field)
{
    (void)window;   // the clipboard of Qt belongs to the application, not to a window
    const QString mime = Vantro_ClipboardMimeType(format);
    QClipboard* clipboard = DovrauiClipboard_detail::Clipboard();
    QString problem;
    QByteArray payload;
    if (mime.isEmpty())
        problem = QStringLiteral("Clipboard format not registered");
    else if (field.IsVoid())
        problem = QStringLiteral("Nothing to copy");
    else if (!clipboard)
        problem = QStringLiteral("No clipboard available");
    else {
        payload = Vantro_ClipboardEncode(field);
        // The limit here includes the header, so the largest image is 67108864 - 48 = 67108816
        // bytes, and whatever is written passes the size check of the decoder.
        if (payload.size() > kVantroClipboardMaxBytes)
            problem = QStringLiteral("Copied item too large for the clipboard");
    }
    // Each failure ends here before the clipboard is touched, so its former content stays.
    if (!problem.isEmpty()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(problem)
            .SetFParam(QStringLiteral("uiFormat"), unsigned(format))
            .Cancel();
        return false;
    }
    auto* data = new QMimeData;
    data->setData(mime, payload);
    // The clipboard takes ownership of the data object.
    clipboard->setMimeData(data);
    return true;
}

DovraField Vantro_Clipboard2Paste(QObject* window, UINT format)
{
    (void)window;
    const QString mime = Vantro_ClipboardMimeType(format);
    QClipboard* clipboard = DovrauiClipboard_detail::Clipboard();
    // Absence of the format is an ordinary case and returns a void field silently; only data that
    // are present but refused raise an event.
    if (mime.isEmpty() || !clipboard)
        return DovraField();
    const QMimeData* data = clipboard->mimeData();
    if (!data || !data->hasFormat(mime))
        return DovraField();
    DovraField field;
    QString why;
    if (!Vantro_ClipboardDecode(data->data(mime), field, &why)) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(QStringLiteral("Clipboard content refused"))
            .Message(why)
            .Advice(QStringLiteral("Paste abandoned"))
            .SetFParam(QStringLiteral("lpszFormat"), Vantro_ClipboardFormatName(format))
            .Cancel();
        return DovraField();
    }
    return field;
}

bool CWnd_CopyImage2Clipboard(QWidget* window, int flags)
{
    (void)flags;
    QClipboard* clipboard = DovrauiClipboard_detail::Clipboard();
    // A null window gives a null image and so shares the error path below with a widget that has
    // nothing to grab.
    const QImage image = window ? window->grab().toImage() : QImage();
    if (!clipboard || image.isNull()) {
        Qelpevent::MakeEvent(Qelpevent::QelpeventError)
            .Module_(QELPEVENT_MODULE)
            .Message(QStringLiteral("No window image to copy"))
            .Cancel();
        return false;
    }
    clipboard->setImage(image);
    return true;
}
