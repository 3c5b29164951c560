// Whole-file loads with a bound, atomic replacement, length, existence, folder.
#include "VantrouiFile.h"

#include "Qelpevent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace FileHelpersTest_detail {

// Checks loads with a size bound, replacement of a file's whole content, and lookups of length,
// existence and folder. Each test on this fixture gets its own temporary folder and starts with
// the error event cleared, so an event found later comes from the test itself. write and read use
// QFile directly and so check the helpers independently. Failed loads and writes are expected to
// leave an event besides their empty or false result.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ClearQelpevent();
    }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened gives a placeholder, so it is not mistaken for an empty one.
    QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    QTemporaryDir dir;
};

} // namespace FileHelpersTest_detail

using FileHelpersTest_detail::Files;

TEST_F(Files, LoadHonoursTheBoundWithoutTruncating)
{
    const QString path = write("script.pya", "0123456789");
    struct Case {
        qint64 bound;
        bool loaded;
    };
    // The file has 10 bytes: bounds 10 and 11 load it, 9 and 0 refuse it. A negative bound means
    // no limit, and 0 does not.
    for (const Case& c : {Case{10, true}, Case{11, true}, Case{-1, true}, Case{9, false}, Case{0, false}}) {
        // Without this, an event from an earlier case could satisfy the checks of a later one.
        ClearQelpevent();
        const std::optional<QByteArray> bytes = CFile_Load2Memory(path, c.bound);
        ASSERT_EQ(bytes.has_value(), c.loaded) << c.bound;
        if (c.loaded) {
            EXPECT_EQ(*bytes, QByteArray("0123456789"));
        } else {
            ASSERT_NE(GetQelpevent(), nullptr);
            EXPECT_TRUE(GetQelpevent()->GetMessage().contains("maximum size")) << GetQelpevent()->Text().toStdString();
            EXPECT_EQ(GetQelpevent()->GetModule(), QString("CFile_Load2Memory"));
        }
    }
    // An empty file is a successful load: the optional has a value, and that value has no bytes.
    const std::optional<QByteArray> empty = CFile_Load2Memory(write("empty.pya", QByteArray()), 200000);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST_F(Files, LoadRefusesMissingFilesAndFolders)
{
    for (const QString& path : {dir.filePath("missing.pya"), dir.path(), QString()}) {
        ClearQelpevent();
        EXPECT_FALSE(CFile_Load2Memory(path, 200000).has_value()) << path.toStdString();
        ASSERT_NE(GetQelpevent(), nullptr);
        EXPECT_TRUE(GetQelpevent()->GetMessage().contains("File not found"));
    }
}

TEST_F(Files, Memory2FileReplacesTheWholeContent)
{
    // The old content is longer than the new, so writing over it without truncating would leave a
    // tail.
    const QString path = write("script.pyw", "a much longer old content");
    ASSERT_TRUE(CFile_Memory2File(path, QByteArray("new")));
    EXPECT_EQ(read(path), QByteArray("new"));
    // The zero byte in the middle shows that the given length counts, not a terminator.
    const char raw[] = {'x', '\0', 'y'};
    ASSERT_TRUE(CFile_Memory2File(path, raw, 3));
    EXPECT_EQ(read(path), QByteArray(raw, 3));
    // A null pointer is accepted with length 0 and empties the file. With length 5 it is refused,
    // as the next test checks.
    ASSERT_TRUE(CFile_Memory2File(path, nullptr, 0));
    EXPECT_EQ(CFile_Length(path), 0);
    // No stray temporary files are left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"script.pyw"}));
}

TEST_F(Files, Memory2FileFailsCleanly)
{
    ClearQelpevent();
    // Missing folders are not created on the way; the write fails instead.
    EXPECT_FALSE(CFile_Memory2File(dir.filePath("no/such/folder/x.pya"), QByteArray("x")));
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetModule(), QString("CFile_Memory2File"));
    ClearQelpevent();
    EXPECT_FALSE(CFile_Memory2File(dir.filePath("x.pya"), nullptr, 5));
    EXPECT_NE(GetQelpevent(), nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.pya")));
}

TEST_F(Files, LengthAndExistence)
{
    const QString path = write("ten.bin", "0123456789");
    EXPECT_EQ(CFile_Length(path), 10);
    EXPECT_EQ(CFile_Length(dir.filePath("missing")), -1);
    // A folder exists but has no length, so it gives -1 like a missing file, while an empty file
    // gives 0.
    EXPECT_EQ(CFile_Length(dir.path()), -1);
    EXPECT_TRUE(CFile_Exists(path));
    EXPECT_TRUE(CFile_Exists(dir.path()));
    EXPECT_FALSE(CFile_Exists(dir.filePath("missing")));
    EXPECT_FALSE(CFile_Exists(QString()));
}

TEST(FileDirectory, FolderOfAPath)
{
    // The result carries no trailing slash except for the root. A path ending in a slash names a
    // folder already, so a/b/ gives a/b, and a bare file name has no folder.
    const QList<QPair<QString, QString>> cases = {
        {"/home/u/stores/Shares.Vdeskpds", "/home/u/stores"},
        {"relative/dir/file.txt", "relative/dir"},
        {"/file.txt", "/"},
        {"file.txt", ""},
        {"a/b/", "a/b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CFile_Directory(c.first), c.second) << c.first.toStdString();
}
