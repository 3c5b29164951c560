// Splitting text files into lines.
#include "ScanLineReader.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace ScanLineReaderTest {

// Each view is copied into its own QByteArray before the next call, so the list does not depend on
// what Next does with the viewed bytes. The loop ends at the first false from Next.
QList<QByteArray> AllLines(ScanLineReader& r)
{
    QList<QByteArray> out;
    QByteArrayView v;
    while (r.Next(v))
        out << v.toByteArray();
    return out;
}

// The number of lines is the number of feeds plus one: "a\nb\n" has two feeds and gives three
// lines, the last empty, and empty input still gives one empty line. The row with a NUL passes
// explicit lengths because a plain literal would be cut at it.
TEST(ScanLineReader, SplitsLikeALineReadingLoop)
{
    struct Case {
        QByteArray bytes;
        QList<QByteArray> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b", ""}},
        {"", {""}},
        {"\n", {"", ""}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\r\r\nb", {"a\r", "b"}},   // only the one carriage return before the feed goes
        {"x\n\ny", {"x", "", "y"}},
        {QByteArray("n\0ul\n", 5), {QByteArray("n\0ul", 4), ""}},
    };
    for (const Case& c : cases) {
        ScanLineReader r;
        r.OpenBytes(c.bytes);
        EXPECT_EQ(AllLines(r), c.lines) << c.bytes.toStdString();
        EXPECT_FALSE(r.Failed());
        EXPECT_EQ(r.LinesRead(), c.lines.size());
    }
}

TEST(ScanLineReader, LinesOfAnyLengthAcrossReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.txt"));
    // Lines that straddle the reader's 1 MiB blocks, one of them 2.5 MiB long.
    QList<QByteArray> want;
    // The second line starts at offset 1001 and its feed falls at 1049077, which is 501 past the
    // first 1 MiB boundary.
    want << QByteArray(1000, 'a') << QByteArray((1 << 20) - 500, 'b') << QByteArray(5 * (1 << 19), 'c') << "end";
    {
        // The file closes at the end of this block, which flushes it before the reader opens the
        // same path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : want)
            f.write(l + "\n");
    }
    // The feed written after "end" leaves one more line, an empty one.
    want << "";
    ScanLineReader r;
    ASSERT_TRUE(r.Open(path));
    const QList<QByteArray> got = AllLines(r);
    // A fatal check, because the loop below indexes want by positions of got.
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i] == want[i]) << "line " << i << " has " << got[i].size() << " bytes";
}

TEST(ScanLineReader, MissingFile)
{
    QTemporaryDir dir;
    ScanLineReader r;
    EXPECT_FALSE(r.Open(dir.filePath(QStringLiteral("none.txt"))));
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(r.ErrorCode(), 2);   // ENOENT
    EXPECT_FALSE(r.ErrorString().isEmpty());
    QByteArrayView v;
    // After a failed Open, Next must report the end at once.
    EXPECT_FALSE(r.Next(v));
    EXPECT_FALSE(r.Open(QString()));
}

} // namespace ScanLineReaderTest
