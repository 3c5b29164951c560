// Text files from outside: encodings, line endings, refusals.
#include "ImportText.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace ImportTextTest {

// Runs the reader to its end. Next() returns false both at the end of the text and on a refusal,
// so the list alone can't tell the two apart and callers check Failed() as well.
QStringList AllLines(ImportTextReader& r)
{
    QStringList out;
    while (r.Next())
        out << r.Text().toString();
    return out;
}

// Puts the bytes together by hand, so the order doesn't depend on the machine running the test.
// U+00E9 gives E9 00 in little endian and 00 E9 in big endian. A character outside the basic plane
// arrives as two QChars and is written as two units.
QByteArray Utf16(const QString& text, bool littleEndian, bool mark)
{
    QByteArray out;
    if (mark)
        out += littleEndian ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return out;
}

// The bytes as a file in dir; its path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // f is closed by its destructor on return, which flushes what is still buffered, so the file
    // is complete before a reader opens the path.
    return path;
}

// An input held in memory, the lines it must give without their endings, and the encoding the
// reader must report once all of it is read.
struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
    ImportTextReader::Encoding encoding;
};

// An encoding holds for the whole input. One byte that is no UTF-8 turns all of it to Latin-1, so
// an é stored as C3 A9 on an earlier line reads as the two characters U+00C3 U+00A9. A UTF-8 mark
// is kept out of the text even when the rest then proves to be Latin-1.
TEST(ImportText, ReadsEveryEncodingAndLineEndingUsersHave)
{
    using E = ImportTextReader::Encoding;
    const QString accented = QStringLiteral("Soci\u00e9t\u00e9,1\r\nB,2\r\n");
    const ReadCase cases[] = {
        {"lf", "a,1\nb,2\n", {"a,1", "b,2"}, E::Utf8},
        {"crlf", "a,1\r\nb,2\r\n", {"a,1", "b,2"}, E::Utf8},
        {"cr only (old spreadsheet export)", "a,1\rb,2\r", {"a,1", "b,2"}, E::Utf8},
        {"mixed endings", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, E::Utf8},
        {"no closing line end", "a\nb", {"a", "b"}, E::Utf8},
        {"empty lines kept in the middle", "a\n\n\nb\n", {"a", "", "", "b"}, E::Utf8},
        {"cr then lf is one ending, lf then cr two", "a\r\n\rb", {"a", "", "b"}, E::Utf8},
        {"empty file", "", {}, E::Utf8},
        {"utf-8 with mark", "\xEF\xBB\xBFx,1\n", {"x,1"}, E::Utf8Mark},
        {"utf-8 without mark", accented.toUtf8(), {"Soci\u00e9t\u00e9,1", "B,2"}, E::Utf8},
        {"utf-16le with mark", Utf16(accented, true, true), {"Soci\u00e9t\u00e9,1", "B,2"}, E::Utf16LE},
        {"utf-16be with mark", Utf16(accented, false, true), {"Soci\u00e9t\u00e9,1", "B,2"}, E::Utf16BE},
        {"utf-16le cr only", Utf16(QStringLiteral("a\rb"), true, true), {"a", "b"}, E::Utf16LE},
        // Not UTF-8: every byte one character, the whole file alike.
        {"latin-1", QByteArray("ok\nSoci\xE9t\xE9,1\n"), {"ok", "Soci\u00e9t\u00e9,1"}, E::Latin1},
        {"utf-8 lines before a latin-1 byte", QByteArray("Soci\xC3\xA9t\xC3\xA9\nd\xE9j\xE0\n"),
         {"Soci\u00c3\u00a9t\u00c3\u00a9", "d\u00e9j\u00e0"}, E::Latin1},
        {"a character cut at the end", QByteArray("ok\nab\xC3"), {"ok", "ab\u00c3"}, E::Latin1},
        {"utf-8 mark, then no utf-8", QByteArray("\xEF\xBB\xBF" "a\xFF\n"), {"a\u00ff"}, E::Latin1},
        {"surrogate encoded in utf-8", QByteArray("x\xED\xA0\x80\n"), {"x\u00ed\u00a0\u0080"}, E::Latin1},
        {"overlong form of '/'", QByteArray("\xC0\xAF\n"), {"\u00c0\u00af"}, E::Latin1},
        {"four-byte utf-8 stays utf-8", QByteArray("\xF0\x9F\x98\x80\n"), {QStringLiteral("\U0001F600")}, E::Utf8},
    };
    for (const ReadCase& c : cases) {
        ImportTextReader r;
        r.OpenBytes(c.bytes, QStringLiteral("mem.txt"));
        // This has to come before the two checks below: a byte near the end can still change the
        // encoding or stop the reading.
        EXPECT_EQ(AllLines(r), c.lines) << c.name;
        EXPECT_FALSE(r.Failed()) << c.name << ": " << qPrintable(r.ErrorString());
        EXPECT_EQ(r.GetEncoding(), c.encoding) << c.name;
    }
}

TEST(ImportText, AsciiLinesComeAsBytesTooAndNumbersCountEveryLine)
{
    ImportTextReader r;
    r.OpenBytes(QStringLiteral("abc\r\nd\u00e9f\n\nxyz").toUtf8(), QStringLiteral("mem.txt"));
    ASSERT_TRUE(r.Next());
    EXPECT_TRUE(r.IsAscii());
    EXPECT_EQ(r.Ascii(), QByteArrayView("abc"));
    EXPECT_EQ(r.Number(), 1);
    ASSERT_TRUE(r.Next());
    EXPECT_FALSE(r.IsAscii());
    EXPECT_EQ(r.Text(), QStringLiteral("d\u00e9f"));
    ASSERT_TRUE(r.Next());
    // Numbers start at 1 and the empty line takes its own, so a number in a message matches the
    // line in the file.
    EXPECT_EQ(r.Number(), 3);
    EXPECT_TRUE(r.Text().isEmpty());
    ASSERT_TRUE(r.Next());
    EXPECT_EQ(r.Number(), 4);
    EXPECT_EQ(r.Ascii(), QByteArrayView("xyz"));
    EXPECT_FALSE(r.Next());
}

// An input the reader must turn down, with a fragment of the error text rather than the whole, so
// the wording around it can change.
struct RefusalCase {
    const char* name;
    QByteArray bytes;
    const char* says;   // a part of the error text
    bool unmarkedUtf16 = false;
};

// The refusal shows in Failed() and ErrorString() after the reading has stopped, which is why the
// lines are drained first.
TEST(ImportText, RefusesWhatIsNoTextWithTheFileNamed)
{
    // The lengths are given because a literal with NULs would otherwise end at the first one.
    // Literals are split after \xFE and \x7F, as a following a or E would be read as another hex
    // digit. The odd case has five bytes: two for the mark, two for one unit and a single one left
    // over.
    const RefusalCase cases[] = {
        {"utf-16le without mark", Utf16(QStringLiteral("a,1\nb,2\n"), true, false), "NUL"},
        {"utf-32", QByteArray("\xFF\xFE\0\0a\0\0\0", 8), "UTF-32"},
        {"odd utf-16 length", QByteArray("\xFF\xFE" "a\0b", 5), "half a UTF-16"},
        {"binary", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "NUL"},
    };
    for (const RefusalCase& c : cases) {
        ImportTextReader r;
        r.OpenBytes(c.bytes, QStringLiteral("/data/prices.txt"));
        while (r.Next()) {
        }
        EXPECT_TRUE(r.Failed()) << c.name;
        EXPECT_TRUE(r.ErrorString().contains(QStringLiteral("/data/prices.txt"))) << c.name;
        EXPECT_TRUE(r.ErrorString().contains(QLatin1String(c.says))) << c.name << ": " << qPrintable(r.ErrorString());
    }
}

// Unmarked UTF-16LE is refused for its NULs in the test above; here the same kind of input is read
// because the setting was made before OpenBytes. ",x" is stored as 2C 00 78 00, and those zero
// high bytes are what sets it apart from UTF-8.
TEST(ImportText, UnmarkedUtf16LeOnlyWhenAskedAndTheBytesShowIt)
{
    ImportTextReader asked;
    asked.SetUnmarkedUtf16LE(true);
    asked.OpenBytes(Utf16(QStringLiteral(",x\n,y\n"), true, false), QStringLiteral("r.csv"));
    EXPECT_EQ(AllLines(asked), QStringList({",x", ",y"}));
    EXPECT_EQ(asked.GetEncoding(), ImportTextReader::Encoding::Utf16LE);

    // Plain UTF-8 stays UTF-8 for the same reader setting.
    ImportTextReader plain;
    plain.SetUnmarkedUtf16LE(true);
    plain.OpenBytes(QByteArray(",x\n,y\n"), QStringLiteral("r.csv"));
    EXPECT_EQ(AllLines(plain), QStringList({",x", ",y"}));
    EXPECT_EQ(plain.GetEncoding(), ImportTextReader::Encoding::Utf8);
}

TEST(ImportText, LongLinesAreCutAndMarked)
{
    ImportTextReader r(8);
    r.OpenBytes(QByteArray("short\n0123456789abcdef\nnext"), QStringLiteral("mem.txt"));
    ASSERT_TRUE(r.Next());
    EXPECT_FALSE(r.Overlong());
    ASSERT_TRUE(r.Next());
    EXPECT_TRUE(r.Overlong());
    EXPECT_EQ(r.Text(), QStringLiteral("01234567"));
    ASSERT_TRUE(r.Next());
    EXPECT_FALSE(r.Overlong());
    EXPECT_EQ(r.Text(), QStringLiteral("next"));
    EXPECT_EQ(r.Number(), 3);
}

// Files larger than the reader's 1 MiB block: line ends and characters that
// straddle two blocks.
TEST(ImportText, EndingsAndCharactersAcrossBlocks)
{
    QTemporaryDir dir;
    // The lengths below are counted from the reader's block size. If that size changes, this has
    // to follow, or the cases can pass without touching a boundary.
    constexpr qsizetype kBlock = 1 << 20;
    struct FileCase {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    };
    const QByteArray fill(kBlock - 3, 'a');
    // 524286 units make 1048572 bytes, 1048574 with the mark. The CR then takes the last two bytes
    // of the first block and the LF opens the second.
    const QString utf16Fill(kBlock / 2 - 2, u'b');   // mark + fill end where the CR begins the last pair
    const FileCase cases[] = {
        // "\r" is the block's last byte, "\n" the next block's first.
        {"crlf split", fill + "x\r\ny\n", {QString::fromLatin1(fill + "x"), "y"}},
        // A two-byte character split between the blocks.
        {"utf-8 split", QByteArray(kBlock - 1, 'c') + QStringLiteral("\u00e9\n").toUtf8(),
         {QString(kBlock - 1, u'c') + QStringLiteral("\u00e9")}},
        {"utf-16 crlf split", Utf16(utf16Fill + QStringLiteral("\r\nz"), true, true), {utf16Fill, "z"}},
    };
    for (const FileCase& c : cases) {
        const QString path = WriteFile(dir, QString::fromLatin1(c.name), c.bytes);
        // The limit of 2097152 lies well above the longest line here, about one block, so nothing
        // is cut.
        ImportTextReader r(1 << 21);
        ASSERT_TRUE(r.Open(path));
        const QStringList got = AllLines(r);
        EXPECT_FALSE(r.Failed()) << c.name << ": " << qPrintable(r.ErrorString());
        // Has to stop the test on a mismatch, since the loop below indexes c.lines by the size of
        // got.
        ASSERT_EQ(got.size(), c.lines.size()) << c.name;
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_TRUE(got[i] == c.lines[i]) << c.name << " line " << i;
        // The count is in bytes of the file, so the mark and the line ends are part of it.
        EXPECT_EQ(r.BytesRead(), c.bytes.size()) << c.name;
    }
}

// Splits at CR, LF and CRLF, one byte at a time: the reference the reader is held to.
QStringList SplitByHand(const QByteArray& bytes)
{
    QStringList out;
    QByteArray line;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        out << QString::fromLatin1(line);
        line.clear();
        // A CR takes a directly following LF with it, while an LF never takes a CR: "\n\r" ends
        // two lines. The size check covers a CR that is the last byte.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
    }
    // A rest without a line end is still a line, but a closing line end adds no empty one after
    // it.
    if (!line.isEmpty())
        out << QString::fromLatin1(line);
    return out;
}

// Several blocks of short lines whose endings change line by line, with each kind
// of ending (and a CR whose LF opens the next block) at the block boundaries.
TEST(ImportText, MixedEndingsOverManyBlocksSplitAsByHand)
{
    constexpr qsizetype kBlock = 1 << 20;
    // "\n\r" and "\r\r" each end the record and add an empty line.
    const char* const endings[] = {"\n", "\r", "\r\n", "\r", "\r", "\n", "\n\r", "\r\r"};
    QByteArray bytes;
    // A fixed seed gives the same bytes on each run, so a failing line number can be found again.
    unsigned seed = 7;
    for (int boundary = 1; boundary <= 4; ++boundary) {
        // A record has at most 25 bytes, "C9972,20240102,1.5,2,76" and two for the ending. The
        // last one therefore ends at least 16 bytes short of the boundary, and the padding length
        // below can't become negative.
        while (bytes.size() < boundary * kBlock - 40) {
            seed = seed * 1103515245u + 12345u;
            bytes += "C" + QByteArray::number(seed % 9973) + ",20240102,1.5,2," + QByteArray::number(seed % 77);
            // Taken from the upper bits, because the low bits of such a generator repeat after a
            // few steps.
            bytes += endings[(seed >> 16) % 8];
        }
        // Pads to one byte before the boundary, so the CR that starts the next piece is the
        // block's last byte.
        bytes += QByteArray(boundary * kBlock - 1 - bytes.size(), 'x');
        // The block's last byte is a CR; the next block opens with LF, CR, a letter, LF.
        const char* const next[] = {"\r\nafter\n", "\r\rafter\r", "\rafter\r\n", "\r\n\nafter"};
        bytes += next[boundary - 1];
    }
    // The fourth piece ends in "after" without a line end; this LF closes it.
    bytes += "\nlast";
    QTemporaryDir dir;
    const QString path = WriteFile(dir, QStringLiteral("mixed.txt"), bytes);
    ImportTextReader r(1 << 21);
    ASSERT_TRUE(r.Open(path));
    const QStringList got = AllLines(r);
    EXPECT_FALSE(r.Failed()) << qPrintable(r.ErrorString());
    const QStringList want = SplitByHand(bytes);
    ASSERT_EQ(got.size(), want.size());
    // Stops at the first difference, as one wrong split shifts all the lines behind it.
    for (qsizetype i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.last(), QStringLiteral("last"));
}

// From a file: the check after the first line that is not ASCII reads the rest
// of the file (here a byte that is no UTF-8 two blocks further on) and leaves the
// reading where it was; a file that is UTF-8 throughout stays UTF-8.
TEST(ImportText, Latin1IsDecidedForTheWholeFileFromItsFirstLineThatIsNotAscii)
{
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray filler;
    int lines = 0;
    // More than two blocks of plain ASCII, so the deciding byte in the last line is far outside
    // the block that holds the first line.
    while (filler.size() < 2 * kBlock + 77) {
        filler += "line " + QByteArray::number(lines++) + ",1.5,2\n";
    }
    const struct {
        const char* name;
        QByteArray late;   // the file's last line
        ImportTextReader::Encoding encoding;
        QString first;     // the first line as read
    } cases[] = {
        {"a latin-1 byte far on", "fin\xE9\n", ImportTextReader::Encoding::Latin1, QStringLiteral("Soci\u00c3\u00a9t\u00c3\u00a9")},
        {"utf-8 throughout", "fin\xC3\xA9\n", ImportTextReader::Encoding::Utf8, QStringLiteral("Soci\u00e9t\u00e9")},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        // The first line is valid UTF-8 by itself. Whether C3 A9 reads as one character or two
        // depends on the last line, where E9 followed by LF is no UTF-8.
        const QByteArray bytes = QByteArray("Soci\xC3\xA9t\xC3\xA9\n") + filler + c.late;
        const QString path = WriteFile(dir, QStringLiteral("f.txt"), bytes);
        ImportTextReader r(1 << 21);
        ASSERT_TRUE(r.Open(path));
        const QStringList got = AllLines(r);
        EXPECT_FALSE(r.Failed()) << c.name << ": " << qPrintable(r.ErrorString());
        EXPECT_EQ(r.GetEncoding(), c.encoding) << c.name;
        // The accented line, the filler lines and the late line.
        ASSERT_EQ(got.size(), lines + 2) << c.name;
        EXPECT_EQ(got.first(), c.first) << c.name;
        // The line right after the look ahead: it would be missing or wrong if the reader had not
        // gone back to its place. Filler line n stands at index n + 1.
        EXPECT_EQ(got[1], QStringLiteral("line 0,1.5,2")) << c.name;
        EXPECT_EQ(got[lines], QStringLiteral("line %1,1.5,2").arg(lines - 1)) << c.name;
        EXPECT_EQ(got.last(), QStringLiteral("fin\u00e9")) << c.name;   // either way the same character
        // Bytes seen by the look ahead must not be counted twice.
        EXPECT_EQ(r.BytesRead(), bytes.size()) << c.name;
    }
}

// Open reports the failure by its result and keeps it in the reader, where Next() then gives no
// line.
TEST(ImportText, MissingFile)
{
    QTemporaryDir dir;
    ImportTextReader r;
    EXPECT_FALSE(r.Open(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.ErrorCode(), 2);   // ENOENT
    EXPECT_FALSE(r.Next());
}

} // namespace ImportTextTest
