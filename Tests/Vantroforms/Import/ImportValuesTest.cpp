// Values no store should hold (NaN, infinities, magnitudes beyond kStoredBarMaxValue)
// through every road that brings numbers into a store: the bulk end-of-day import,
// the period update of one data set, the short-position report and the merge of
// another personal store. Each road gets the same table of values.
#include "ParsingStyles.h"
#include "PersonalMerge.h"
#include "PriceImport.h"
#include "ShortsReport.h"
#include "StoredBar.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cfloat>
#include <cmath>
#include <limits>

namespace ImportValuesTest {

constexpr double M = -DBL_MAX;   // missing
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueCase {
    const char* name;
    const char* text;   // as written in a price file
    double value;       // as held in another store
    bool kept;          // stored as it is; else no value
};

const ValueCase kValues[] = {
    {"plain price", "12.5", 12.5, true},
    {"the bound itself", "1000000000000000", 1e15, true},
    {"just past the bound", "1000000000000001", 1000000000000001.0, false},
    {"1e308", "1e308", 1e308, false},
    {"overflowing text", "1e999", kInf, false},
    {"infinity", "inf", kInf, false},
    {"negative infinity", "-inf", -kInf, false},
    {"NaN", "nan", std::numeric_limits<double>::quiet_NaN(), false},
};

SParseStyle Metastock()
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        if (QStringView(d.name) == QStringView(u"Metastock - TXT")) {
            SParseStyle s;
            CompileParsingStyle(QString::fromUtf16(d.parse), s);
            return s;
        }
    }
    ADD_FAILURE() << "no built-in style";
    return SParseStyle();
}

// The five values of a stored bar, each to be the case's value or missing.
void ExpectBar(const DovraField& item, const ValueCase& c)
{
    ASSERT_FALSE(item.IsVoid());
    StoredBar b;
    ASSERT_TRUE(StoredBar_Decode(item.r_data().c_blob(), b));
    const double want = c.kept ? c.value : M;
    for (double v : {b.dOpen, b.dHigh, b.dLow, b.dClose, b.dVolume})
        EXPECT_EQ(v, want);
}

class ImportValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mgr.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("t.Vdeskzqs")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_mgr);
    }

    DovraField DataSet(const QString& name)
    {
        const DovraField set = m_mgr->GetRoot().r_Desc().PushBack(name);
        set.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        return set;
    }

    // A price file's records: one line per given code, every value the case's text.
    void Parse(const QStringList& codes, const ValueCase& c, EoDRecordTable& table)
    {
        QByteArray bytes;
        for (const QString& code : codes) {
            bytes += code.toLatin1() + ",190315";
            for (int k = 0; k < 5; ++k)
                bytes += QByteArray(",") + c.text;
            bytes += '\n';
        }
        const QString path = m_dir.filePath(QStringLiteral("prices.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EoDLineParser parser(Metastock(), 0, 2026);
        ImportParseSummary s;
        ParsePriceFile(path, parser, table, QStringLiteral("Test::Parse"), s);
        EXPECT_EQ(s.nRecords, codes.size());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_mgr;
};

TEST_F(ImportValues, BulkEndOfDayStoresOnlyValuesAStoreCanHold)
{
    QStringList codes;
    for (int i = 0; i < int(std::size(kValues)); ++i)
        codes << QStringLiteral("C%1").arg(i);
    for (const QString& code : codes)
        DataSet(code);
    for (int i = 0; i < int(std::size(kValues)); ++i) {
        SCOPED_TRACE(kValues[i].name);
        EoDRecordTable table(true);
        Parse({codes[i]}, kValues[i], table);
        WriteEoDTableBelow(m_mgr->GetRoot(), table, BarPeriod::Daily, false, nullptr);
        ExpectBar(m_mgr->GetRoot().SelectObject(codes[i] + QStringLiteral("\\Y2019\\M03\\D15")), kValues[i]);
    }
}

// The period update, with and without overwrite, over a bar that already holds
// 7: an absurd value never replaces it; a sane one does with overwrite.
TEST_F(ImportValues, PeriodUpdateNeverReplacesAValueWithAnAbsurdOne)
{
    for (const ValueCase& c : kValues) {
        for (bool overwrite : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (overwrite ? ", overwrite" : ""));
            const DovraField set = DataSet(QStringLiteral("ABC"));
            EoDRecordTable first(false), second(false);
            const ValueCase seven{"seven", "7", 7, true};
            Parse({QStringLiteral("ABC")}, seven, first);
            WriteEoDTableToDataSet(set, QStringLiteral("ABC"), first, BarPeriod::Monthly, false, nullptr);
            Parse({QStringLiteral("ABC")}, c, second);
            WriteEoDTableToDataSet(set, QStringLiteral("ABC"), second, BarPeriod::Monthly, overwrite, nullptr);
            const ValueCase& want = c.kept && overwrite ? c : seven;
            ExpectBar(set.SelectObject(QStringLiteral("Y2019\\M03")), want);
            set.Drop();
        }
    }
}

// A short position the store cannot hold refuses its row with the reason; the
// share's own checks are the report's tests'.
TEST_F(ImportValues, ShortsReportRefusesAbsurdPositionsByLine)
{
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.name);
        ShortsReport r;
        r.ParseBytes(QByteArray(",t\n,,15/03/2019\n,\n,\nBHP GROUP,BHP,") + c.text + ",0.05\n",
                     QStringLiteral("report.csv"), QStringLiteral("Test::Parse"));
        const ImportParseSummary& s = r.Summary();
        if (c.kept) {
            ASSERT_TRUE(r.Rows().contains(QStringLiteral("BHP")));
            EXPECT_EQ(r.Rows()[QStringLiteral("BHP")].shorts, std::vector<double>{c.value});
            EXPECT_TRUE(s.notes.isEmpty());
        } else {
            EXPECT_FALSE(r.HasRows());
            ASSERT_EQ(s.notes.size(), 1);
            EXPECT_EQ(s.notes[0].nLine, 5);
            EXPECT_TRUE(s.notes[0].sText.startsWith(QStringLiteral("A value out of range"))) << qPrintable(s.notes[0].sText);
        }
    }
}

// The source store's bar wins, but a value this store cannot hold arrives as
// missing; bytes after the five values (the short position) come across as they are.
TEST_F(ImportValues, PersonalMergeCarriesNoAbsurdValueAcross)
{
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.name);
        const DovraField source = DataSet(QStringLiteral("SRC"));
        const DovraField destin = DataSet(QStringLiteral("ABC"));
        StoredBar bar = StoredBar_Make(20190315, c.value, c.value, c.value, c.value, c.value);
        bar.bHasShorts = true;
        bar.dShorts = 1500;
        bar.nShortsShare = 50;
        source.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03"))
            .DeclareItem(QStringLiteral("D15"), DovraData(StoredBar_Encode(bar), DovraType_Bars), 1);
        const PersonalMergeSummary s = PersonalMerge_MergeDataSet(source, destin);
        EXPECT_EQ(s.nBars, 1);
        const DovraField day = destin.SelectObject(QStringLiteral("Y2019\\M03\\D15"));
        ExpectBar(day, c);
        StoredBar got;
        ASSERT_TRUE(StoredBar_Decode(day.r_data().c_blob(), got));
        EXPECT_EQ(got.nDate, 20190315);
        EXPECT_TRUE(got.bHasShorts);
        EXPECT_EQ(got.dShorts, 1500.0);
        EXPECT_EQ(got.nShortsShare, 50);
        source.Drop();
        destin.Drop();
    }
}

// What the charts read: a value the store cannot hold is no value.
TEST(StoredBarValues, OnlyValuesInRangeAreSet)
{
    for (const ValueCase& c : kValues)
        EXPECT_EQ(StoredBar_IsSet(c.value), c.kept) << c.name;
    EXPECT_FALSE(StoredBar_IsSet(kStoredBarUnset));
    EXPECT_FALSE(StoredBar_IsSet(M));
}

} // namespace ImportValuesTest
