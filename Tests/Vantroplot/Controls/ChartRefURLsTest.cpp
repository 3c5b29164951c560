// Reference addresses: expansion of "<stockcode>", the http/https rule and the price
// chart's stored defaults. The link opener is replaced so nothing leaves the process.
#include "Controls/ChartRefURLs.h"

#include "DovrauiWeb.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QUrl>

namespace ChartRefURLsTest {

// Table rows check ChartRefURL_Expand as text in, text out, with refusal shown as an empty result.
// Two single tests then cover what surrounds it: opening an expanded address through a replaceable
// opener, and filling in a chart node's stored addresses. The last test feeds a declared default
// back through the expansion, so the stored text and the placeholder rule are checked together.
struct ExpandCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char* address;
    const char* code;
    const char* expected;   // "" = refused
};

class RefURLExpand : public testing::TestWithParam<ExpandCase>
{
};

TEST_P(RefURLExpand, ExpandsOrRefuses)
{
    const ExpandCase& c = GetParam();
    // QString compares null and empty strings as equal, so a refusing row passes with either.
    EXPECT_EQ(ChartRefURL_Expand(QString::fromUtf8(c.address), QString::fromUtf8(c.code)), QString::fromUtf8(c.expected));
}

// The code is encoded as one piece of data: in "A&B/C D" the & becomes %26, the / %2F and the
// space %20. Dots stay, so "../../admin" turns into the single segment "..%2F..%2Fadmin".
const ExpandCase kExpand[] = {
    {"PlainCode", "https://example.org/symbol/<stockcode>", "BHP.AX", "https://example.org/symbol/BHP.AX"},
    {"CodeIsPercentEncoded", "https://example.org/q?s=<stockcode>", "A&B/C D", "https://example.org/q?s=A%26B%2FC%20D"},
    {"CodeCannotAddAPath", "https://example.org/<stockcode>", "../../admin", "https://example.org/..%2F..%2Fadmin"},
    {"PlaceholderIgnoresCase", "http://example.org/<StockCode>", "XYZ", "http://example.org/XYZ"},
    {"NoPlaceholder", "https://example.org/page", "XYZ", "https://example.org/page"},
    {"FileRefused", "file:///etc/passwd", "XYZ", ""},
    {"ScriptRefused", "javascript:alert(1)", "XYZ", ""},
    {"EmptyRefused", "", "XYZ", ""},
    {"NoHostRefused", "https://", "XYZ", ""},
};
INSTANTIATE_TEST_SUITE_P(Table, RefURLExpand, testing::ValuesIn(kExpand),
                         [](const testing::TestParamInfo<ExpandCase>& i) { return std::string(i.param.name); });

TEST(RefURLOpen, GoesThroughTheLinkOpenerOnly)
{
    std::vector<QUrl> opened;
    VantroUrlOpener previous = Vantro_SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    QelpeventCapture capture;
    EXPECT_TRUE(ChartRefURL_Open(QStringLiteral("https://example.org/<stockcode>"), QStringLiteral("A B"),
                                 QStringLiteral("ChartOHLCCtrl::OnRefURL")));
    EXPECT_FALSE(ChartRefURL_Open(QStringLiteral("file:///tmp/x"), QStringLiteral("A"), QStringLiteral("ChartOHLCCtrl::OnRefURL")));
    // Put back before the ASSERTs, which leave the test on failure; the replacement holds a
    // reference to the local vector.
    Vantro_SetUrlOpener(previous);

    ASSERT_EQ(opened.size(), 1u);
    // FullyEncoded keeps %20 in the text; the default formatting would show a space.
    EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), QStringLiteral("https://example.org/A%20B"));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("ChartOHLCCtrl::OnRefURL"));
}

TEST(PriceChartRefURLs, DefaultsForEmptyStoredValuesOthersKept)
{
    DovraField node(QStringLiteral("OHLCv"), DovraData(QStringLiteral("OHLCv")));
    DovraField stored = node.r_Attr().DeclareItem(QStringLiteral("RefURLs"));
    // Three starting states: HomePage stored but empty, Blog1 absent, Blog2 set by the user.
    stored.DeclareItem(QStringLiteral("HomePage"), DovraData(QString()));
    stored.DeclareItem(QStringLiteral("Blog2"), DovraData(QStringLiteral("https://example.org/mine")));

    const DovraField urls = PriceChart_DeclareRefURLs(node);
    EXPECT_EQ(urls, stored);
    EXPECT_EQ(urls.SelectItem(QStringLiteral("HomePage")).r_data().c_wstr(), QString::fromLatin1(kPriceChartHomePage));
    EXPECT_EQ(urls.SelectItem(QStringLiteral("Blog1")).r_data().c_wstr(), QString::fromLatin1(kPriceChartBlog1));
    EXPECT_EQ(urls.SelectItem(QStringLiteral("Blog2")).r_data().c_wstr(), QStringLiteral("https://example.org/mine"));
    EXPECT_FALSE(node.Exists(QStringLiteral("RefURLs")));   // an attribute, not a child
    // The default Blog1 opens with the code in place.
    EXPECT_EQ(ChartRefURL_Expand(QString::fromLatin1(kPriceChartBlog1), QStringLiteral("BHP")),
              QStringLiteral("https://stocktwits.com/symbol/BHP"));
}

}   // namespace ChartRefURLsTest
