/*
 * Pins down the contracts of the text, GUID and data-folder helpers by calling them with literal
 * input and comparing the results. The wildcard and comma cases are tables that one loop walks, so
 * a new case is a new row, and a failing row prints its input. The tests share no variables and
 * need no order among themselves.
 */
#include "DovrauiText.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

TEST(DovrauiText, Wildcard)
{
    // A star takes zero or more characters and a question mark exactly one, so "020" fits three
    // marks but not two. In "abcbc" against "a*bc" the first "bc" leaves text over, so the star
    // has to grow and retry. The long row of a's makes a matcher that tries every split of its
    // stars extremely slow.
    struct { const char* text; const char* pattern; bool match; } cases[] = {
        {"DSeriesEMA020", "DSeriesEMA*", true},
        {"DSeriesEMA020", "DSeriesEMA???", true},
        {"DSeriesEMA020", "DSeriesEMA??", false},
        {"DSeriesEMA020", "DSeriesSMA*", false},
        {"DSeriesEMA020", "dseriesema*", false},   // case counts
        {"abc", "*", true},
        {"", "*", true},
        {"", "", true},
        {"a", "", false},
        {"", "?", false},
        {"abc", "a*c", true},
        {"abcbc", "a*bc", true},
        {"abcbd", "a*bc", false},
        {"mississippi", "m*iss*p?i", true},
        {"mississippi", "m*iss*x", false},
        {"Label.Volume", "*.*", true},
        {"Volume", "*.*", false},
        {"ab", "a**b", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString_Wildcard(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
            << c.text << " ~ " << c.pattern;
}

TEST(DovrauiText, FindNocase)
{
    EXPECT_EQ(CString_FindNocase("Vantrodesk Store", "STORE"), 11);
    EXPECT_EQ(CString_FindNocase("Vantrodesk Store", "vant"), 0);
    EXPECT_EQ(CString_FindNocase("Vantrodesk Store", "xyz"), -1);
    EXPECT_EQ(CString_FindNocase("", "a"), -1);
}

TEST(DovrauiText, FormatwithCommas)
{
    // Grouping counts from the right within the whole-number digits: 1234567 becomes 1,234,567.
    // Signs, leading spaces and surrounding words stay, and digits after a decimal point are left
    // ungrouped.
    struct { const char* in; const char* out; } cases[] = {
        {"0", "0"},
        {"999", "999"},
        {"1000", "1,000"},
        {" 1234567", " 1,234,567"},
        {"-9876543.25", "-9,876,543.25"},
        {"123456", "123,456"},
        {"1234567890123", "1,234,567,890,123"},
        {"Volume 25000 units", "Volume 25,000 units"},
        {"n/a", "n/a"},
        {"", ""},
        {".12345", ".12345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CString_FormatwithCommas(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DovrauiText, GuidsAndTheirText)
{
    GUID a, b;
    EXPECT_EQ(CoCreateGuid(&a), 0);
    EXPECT_EQ(CoCreateGuid(&b), 0);
    EXPECT_FALSE(a.isNull());
    EXPECT_NE(a, b);
    EXPECT_NE(CoCreateGuid(nullptr), 0);

    const QUuid known(0x6b29fc40, 0xca47, 0x1067, 0xb3, 0x1d, 0x00, 0xdd, 0x01, 0x06, 0x62, 0xda);
    EXPECT_EQ(GUID_ToString(known), QStringLiteral("{6B29FC40-CA47-1067-B31D-00DD010662DA}"));

    GUID back;
    ASSERT_TRUE(GUID_FromString(GUID_ToString(a), &back));
    EXPECT_EQ(back, a);
    ASSERT_TRUE(GUID_FromString("6b29fc40-ca47-1067-b31d-00dd010662da", &back));
    EXPECT_EQ(back, known);
    ASSERT_TRUE(GUID_FromString("{00000000-0000-0000-0000-000000000000}", &back));
    EXPECT_TRUE(back.isNull());
    // Starts from a non-null value, so the null check below proves that a failed parse clears its
    // target.
    back = a;
    EXPECT_FALSE(GUID_FromString("not a guid", &back));
    EXPECT_TRUE(back.isNull());
    // The last group has 10 hex digits instead of 12.
    EXPECT_FALSE(GUID_FromString("{6B29FC40-CA47-1067-B31D-00DD010662}", &back));
}

TEST(DovrauiText, LocalAppDataPath)
{
    const QString folder = CWinApp_LocalAppDataFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder must already exist once its path is returned.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    // The test main points HOME at a private folder: the path must lie inside it.
    EXPECT_TRUE(folder.startsWith(QDir::homePath() + "/")) << folder.toStdString();
    const QString file = CWinApp_LocalAppDataFilePath("Vantrodesk.Qelpconfig");
    EXPECT_EQ(file, folder + "/Vantrodesk.Qelpconfig");
}

} // namespace
