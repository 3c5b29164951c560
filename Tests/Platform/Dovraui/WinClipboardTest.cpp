// Clipboard formats carrying a data-tree field; whatever comes back is checked.
#include "DovraField.h"
#include "DovrauiClipboard.h"
#include "Qelpevent.h"
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>
#include <cstring>

namespace WinClipboardTest_ns {

// One tree with text, an integer, a double, a blob, a non-ASCII string, a nested item and an
// attribute, so that a round trip passes through each of these.
DovraField SampleField()
{
    DovraField f(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("MACD")));
    f.DeclareItem(QStringLiteral("PeriodsFast"), DovraData(12));
    f.DeclareItem(QStringLiteral("Signal"), DovraData(9.5));
    // The returned field refers to the item inside f, so the note declared through it becomes part
    // of the tree. The item then has both data and a child.
    DovraField pen = f.DeclareItem(QStringLiteral("PenSignal"), DovraData(QByteArray("\x01\x02\x03\x04", 4), DovraType_Blob));
    pen.DeclareItem(QStringLiteral("Note"), DovraData(QStringLiteral("Zeichen ü")));
    f.r_Attr().DeclareItem(QStringLiteral("$DSeries"), DovraData(0));
    return f;
}

// Puts bytes on the clipboard without the encoder, so that the paste side can be given content the
// copy side would not produce.
void PutRaw(UINT format, const QByteArray& bytes)
{
    // The clipboard takes ownership of the object, so it must not be deleted here.
    auto* data = new QMimeData;
    data->setData(Vantro_ClipboardMimeType(format), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
}

// A payload with a sound header around any image.
QByteArray Wrap(const QByteArray& image)
{
    // The header is 48 bytes: the mark at 0, a 32-bit version at 4, the 64-bit image length at 8
    // and the SHA-256 of the image at 16. Both integers are little-endian.
    QByteArray out(48, '\0');
    std::memcpy(out.data(), "VCLB", 4);
    qToLittleEndian<quint32>(1, out.data() + 4);
    qToLittleEndian<quint64>(quint64(image.size()), out.data() + 8);
    const QByteArray hash = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
    std::memcpy(out.data() + 16, hash.constData(), 32);
    return out + image;
}


TEST(WinClipboard, FormatRegistry)
{
    const UINT a = Vantro_RegisterClipboardFormat(QStringLiteral("WSChartsCBFormat"));
    const UINT b = Vantro_RegisterClipboardFormat(QStringLiteral("ZAZezozCBFormat"));
    EXPECT_GE(a, 0xC000u);
    EXPECT_GE(b, 0xC000u);
    EXPECT_NE(a, b);
    // Names are matched without regard to case and give the same number again, while the spelling
    // of the first registration is the one kept.
    EXPECT_EQ(Vantro_RegisterClipboardFormat(QStringLiteral("wschartscbformat")), a);
    EXPECT_EQ(Vantro_ClipboardFormatName(a), QStringLiteral("WSChartsCBFormat"));
    EXPECT_EQ(Vantro_ClipboardMimeType(b), QStringLiteral("application/x-vantrodesk-ZAZezozCBFormat"));
    EXPECT_EQ(Vantro_RegisterClipboardFormat(QString()), 0u);
    EXPECT_TRUE(Vantro_ClipboardFormatName(0x1234).isEmpty());
    EXPECT_TRUE(Vantro_ClipboardMimeType(0).isEmpty());
}

TEST(WinClipboard, FieldRoundTrip)
{
    const UINT fmt = Vantro_RegisterClipboardFormat(QStringLiteral("GraphObjectCBFormat"));
    const UINT other = Vantro_RegisterClipboardFormat(QStringLiteral("EAdvisorCBFormat"));
    QelpeventCapture capture;
    ASSERT_TRUE(Vantro_Copy2Clipboard(nullptr, fmt, SampleField()));
    EXPECT_TRUE(Vantro_IsClipboardFormatAvailable(fmt));
    EXPECT_FALSE(Vantro_IsClipboardFormatAvailable(other));

    const DovraField got = Vantro_Clipboard2Paste(nullptr, fmt);
    ASSERT_FALSE(got.IsVoid());
    // The pasted field is the root of a new tree and not attached to another.
    EXPECT_FALSE(got.HasParent());
    EXPECT_EQ(got.GetName(), QStringLiteral("GraphLabel"));
    EXPECT_EQ(got.r_data().c_wstr(), QStringLiteral("MACD"));
    EXPECT_EQ(got.SelectItem(QStringLiteral("PeriodsFast")).r_data().c_int(), 12);
    EXPECT_EQ(got.SelectItem(QStringLiteral("Signal")).r_data().c_double(), 9.5);
    const DovraField pen = got.SelectItem(QStringLiteral("PenSignal"));
    EXPECT_EQ(pen.r_data().c_type(), int(DovraType_Blob));
    EXPECT_EQ(pen.r_data().c_blob(), QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(pen.SelectItem(QStringLiteral("Note")).r_data().c_wstr(), QStringLiteral("Zeichen ü"));
    EXPECT_TRUE(got.r_Attr().Exists(QStringLiteral("$DSeries")));
    // Nothing may be reported on the good path, neither by the copy nor by the paste.
    EXPECT_EQ(capture.Count(), 0u);

    // Another format is simply absent: a void field and nothing reported.
    EXPECT_TRUE(Vantro_Clipboard2Paste(nullptr, other).IsVoid());
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(WinClipboard, ItemInsideATreeTravelsWithItsSubtreeOnly)
{
    const UINT fmt = Vantro_RegisterClipboardFormat(QStringLiteral("GraphObjectCBFormat"));
    const DovraField tree = SampleField();
    ASSERT_TRUE(Vantro_Copy2Clipboard(nullptr, fmt, tree.SelectItem(QStringLiteral("PenSignal"))));
    const DovraField got = Vantro_Clipboard2Paste(nullptr, fmt);
    ASSERT_FALSE(got.IsVoid());
    EXPECT_EQ(got.GetName(), QStringLiteral("PenSignal"));
    // The copied item had siblings and a parent in its tree. Its single child is what comes along.
    EXPECT_EQ(got.GetCount(), 1);
    EXPECT_EQ(got.SelectItem(QStringLiteral("Note")).r_data().c_wstr(), QStringLiteral("Zeichen ü"));
    EXPECT_FALSE(got.Exists(QStringLiteral("PeriodsFast")));
}

TEST(WinClipboard, BrokenContentIsRefused)
{
    const UINT fmt = Vantro_RegisterClipboardFormat(QStringLiteral("ZAZezozCBFormat"));
    const QByteArray good = Vantro_ClipboardEncode(SampleField());
    QByteArray flipped = good;
    // The changed byte lies in the image, behind the header. Mark, version and length still agree,
    // so the checksum has to notice it.
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x5A);
    QByteArray badVersion = good;
    // Byte 4 is the low byte of the version, which turns 1 into 9.
    badVersion[4] = 9;
    struct Case {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"foreign bytes", QByteArray("hello clipboard, this is not a tree at all, honestly")},
        {"flipped byte", flipped},
        {"truncated", good.left(good.size() - 1)},
        {"padded", good + QByteArray(1, '\0')},
        {"unknown version", badVersion},
        {"checksummed garbage", Wrap(QByteArray(300, '\x42'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each row, so the count of 1 below means exactly one event for this
        // paste.
        QelpeventCapture capture;
        PutRaw(fmt, c.bytes);
        // Availability goes by the format alone and does not look at the bytes, so even an empty
        // payload counts as present. A caller learns about bad content only from the paste.
        ASSERT_TRUE(Vantro_IsClipboardFormatAvailable(fmt));
        EXPECT_TRUE(Vantro_Clipboard2Paste(nullptr, fmt).IsVoid());
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("Vantro_Clipboard2Paste"));
    }
    // The same bytes unbroken are taken.
    PutRaw(fmt, good);
    EXPECT_EQ(Vantro_Clipboard2Paste(nullptr, fmt).GetName(), QStringLiteral("GraphLabel"));
}

TEST(WinClipboard, DecodeSaysWhy)
{
    DovraField out(QStringLiteral("Kept"));
    QString why;
    EXPECT_FALSE(Vantro_ClipboardDecode(QByteArray(10, 'x'), out, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(out.GetName(), QStringLiteral("Kept"));   // untouched
    // 48 header bytes plus an image one byte over the limit. The version field is left at zero, so
    // the "too large" reason also shows that the size is tested before the version and the
    // checksum.
    QByteArray huge(kVantroClipboardMaxBytes + 49, '\0');
    std::memcpy(huge.data(), "VCLB", 4);
    EXPECT_FALSE(Vantro_ClipboardDecode(huge, out, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("too large")));
}

TEST(WinClipboard, CopyRefusals)
{
    QelpeventCapture capture;
    EXPECT_FALSE(Vantro_Copy2Clipboard(nullptr, 0xBEEF, SampleField()));   // never registered
    const UINT fmt = Vantro_RegisterClipboardFormat(QStringLiteral("WSChartsCBFormat"));
    EXPECT_FALSE(Vantro_Copy2Clipboard(nullptr, fmt, DovraField()));
    // Each of the two refusals has raised one event: the unregistered number first, then the void
    // field.
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Events()[1].GetModule(), QStringLiteral("Vantro_Copy2Clipboard"));
}

TEST(WinClipboard, WindowImage)
{
    QWidget w;
    w.setFixedSize(40, 30);
    // Without this the widget would not paint its palette's window colour, and the pixel check
    // below would have nothing definite to compare. The widget is never shown, so the copy has to
    // work on a hidden one.
    w.setAutoFillBackground(true);
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    w.setPalette(pal);
    ASSERT_TRUE(CWnd_CopyImage2Clipboard(&w, 1));
    const QImage got = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(got.isNull());
    EXPECT_EQ(got.size(), QSize(40, 30));
    EXPECT_EQ(QColor(got.pixel(20, 15)), QColor(10, 200, 30));

    QelpeventCapture capture;
    // A null window is refused with a return value and one event.
    EXPECT_FALSE(CWnd_CopyImage2Clipboard(nullptr, 1));
    EXPECT_EQ(capture.Count(), 1u);
}

} // namespace WinClipboardTest_ns
