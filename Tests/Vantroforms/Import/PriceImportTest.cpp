// Price files through a style into record tables, and tables into data sets,
// with a recording paging agent standing in for a store's pane.
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cfloat>
#include <memory>

namespace PriceImportTest {

// Stands in a stored bar for a value that is not there. It is stored and read back unchanged, so
// an exact comparison is right.
constexpr double M = -DBL_MAX;
constexpr int kYear = 2026;   // the "current year" of these tests: "19" is 2019

// Finds a style by its exact name and compiles its definition. An unknown name is recorded as a
// failure, and the empty style returned lets the test run on to its end.
SParseStyle BuiltIn(const char16_t* name)
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        if (QStringView(d.name) == QStringView(name)) {
            SParseStyle s;
            CompileParsingStyle(QString::fromUtf16(d.parse), s);
            return s;
        }
    }
    ADD_FAILURE() << "no built-in style";
    return SParseStyle();
}

// A missing item or a record that does not decode fails the test here and names the path. The
// default bar returned then only keeps the caller running.
StoredBar BarAt(const DovraField& set, const QString& path)
{
    StoredBar b;
    const DovraField item = set.SelectObject(path);
    EXPECT_FALSE(item.IsVoid()) << qPrintable(path);
    if (!item.IsVoid())
        EXPECT_TRUE(StoredBar_Decode(item.r_data().c_blob(), b)) << qPrintable(path);
    return b;
}

// Records every page-in and page-out; page-in of a name in failIn raises.
struct Pager {
    // The callbacks get only a position, and this manager turns it back into an item. It must be
    // set before the first paging call.
    VantroMgr* mgr = nullptr;
    // In the order of the calls, for example "in ABC" followed by "out ABC changed".
    QStringList calls;
    QSet<QString> failIn;

    static bool In(void* context, Qelpos position)
    {
        auto* p = static_cast<Pager*>(context);
        const DovraField n = p->mgr->Qelpos2Object(position);
        // Logged before the failure check, so a page-in that fails is in the list too.
        p->calls << QStringLiteral("in ") + n.GetName();
        // Fails by throwing, so the import has to catch the event itself where it wants to go on
        // with the other data sets.
        if (p->failIn.contains(n.GetName()))
            Qelpevent::MakeEvent(1).Module_(QStringLiteral("Pager::In")).Message(QStringLiteral("page file cannot be loaded")).Throw(true);
        // The second argument of PageFlags holds the flags to set, the third those to clear.
        p->mgr->PageFlags(n, VantroMgr::PagedIn, VantroMgr::PagedOut);
        return true;
    }
    static bool Out(void* context, Qelpos position, bool unload)
    {
        auto* p = static_cast<Pager*>(context);
        const DovraField n = p->mgr->Qelpos2Object(position);
        // Read before the flags are reset below, as the reset clears the modified mark.
        const bool changed = p->mgr->PageFlags(n, 0, 0) & VantroMgr::PageModified;
        p->calls << QStringLiteral("out %1%2%3").arg(n.GetName(), changed ? " changed" : "", unload ? " unload" : "");
        // Paging out clears the modified mark in either case. Only with unload does the data set
        // also change from paged in to paged out.
        p->mgr->PageFlags(n, unload ? VantroMgr::PagedOut : 0u, VantroMgr::PageModified | (unload ? VantroMgr::PagedIn : 0u));
        return true;
    }
};

// A store tree: market XYZ holding ABC, a plain item, and folder Sub holding DEF.
class PriceImportFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_mgr.reset(VantroMgr::Factory(m_dir.filePath(QStringLiteral("t.Vdeskzqs")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_mgr);
        // ABC lies directly in the market and DEF one folder deeper, so a test that reaches both
        // has searched the sub-folder.
        m_market = m_mgr->GetRoot().r_Desc().PushBack(QStringLiteral("XYZ"));
        m_abc = DataSet(m_market, QStringLiteral("ABC"));
        // Has no data set marker, so the import must not take it for one, whatever its name.
        m_market.r_Desc().PushBack(QStringLiteral("Notes"));
        const DovraField sub = m_market.r_Desc().PushBack(QStringLiteral("Sub"));
        sub.r_Attr().DeclareItem(QStringLiteral("$Folder"));
        m_def = DataSet(sub, QStringLiteral("DEF"));
        // Comes before the registration, because both callbacks use the manager through this
        // pointer.
        m_pager.mgr = m_mgr.get();
        m_mgr->RegisterPaging(&m_pager, &Pager::In, &Pager::Out);
    }

    static DovraField DataSet(const DovraField& parent, const QString& name)
    {
        const DovraField set = parent.r_Desc().PushBack(name);
        // This attribute is what tells a data set from a plain item such as Notes.
        set.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
        return set;
    }

    // Writing truncates, so a second call with the same name replaces the first file. The QFile is
    // closed on return, which puts the bytes on disk before the path is used.
    QString File(const QByteArray& bytes, const QString& name = QStringLiteral("prices.txt"))
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Parses a Metastock file into a keyed table.
    ImportParseSummary Parse(const QByteArray& bytes, EoDRecordTable& table)
    {
        // The fixed year keeps the reading of two-digit years independent of the day on which the
        // tests run.
        EoDLineParser parser(BuiltIn(u"Metastock - TXT"), 0, kYear);
        ImportParseSummary summary;
        ParsePriceFile(File(bytes), parser, table, QStringLiteral("Test::Parse"), summary);
        return summary;
    }

    unsigned Flags(const DovraField& n) { return m_mgr->PageFlags(n, 0, 0); }

    // Declared first and so destroyed last: the store is gone before its folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<VantroMgr> m_mgr;
    Pager m_pager;
    DovraField m_market, m_abc, m_def;
};

// Follows one bulk file the whole way: lines into a keyed table, then each record into the data
// set of the same code, with paging around each write.
TEST_F(PriceImportFixture, BulkFileOfOneDayListsBadAndRepeatedLinesAndWritesEachDataSetOnce)
{
    // Keyed: the table holds one record for each code, and a further line with that code is
    // refused.
    EoDRecordTable table(true);
    const ImportParseSummary s = Parse("Code,Date,Open,High,Low,Close,Volume\n"   // 1: a heading, bad
                                       "ABC,190315,10.5,11,10,10.75,5000\n"        // 2
                                       "DEF,190315,20,21,19,20.5,0\n"              // 3: volume 0
                                       "ABC,190315,99,99,99,99,99\n"               // 4: repeated code
                                       "\n"                                        // 5: blank
                                       "GHI,190315,1,2,0.5,1.5,100\n"              // 6: no data set
                                       "JKL,191315,1,1,1,1,1\n",                   // 7: month 13
                                       table);
    // Each line is accounted for: 3 records (ABC, DEF, GHI), 2 bad, 1 repeated and 1 blank make 7.
    EXPECT_EQ(s.nLines, 7);
    EXPECT_EQ(s.nRecords, 3);
    EXPECT_EQ(s.nBad, 2);
    EXPECT_EQ(s.nRepeated, 1);
    // Only bad and repeated lines get a note. The blank line is counted in nLines but not listed.
    ASSERT_EQ(s.notes.size(), 3);
    EXPECT_EQ(s.notes[0].nLine, 1);
    EXPECT_EQ(s.notes[0].kind, ImportLineNote::Bad);
    // Note numbers start at 1 and count blank lines too, so they agree with what a text editor
    // shows.
    EXPECT_EQ(s.notes[1].nLine, 4);
    EXPECT_EQ(s.notes[1].kind, ImportLineNote::Repeated);
    EXPECT_EQ(s.notes[1].sText, QStringLiteral("ABC,190315,99,99,99,99,99"));
    EXPECT_EQ(s.notes[2].nLine, 7);
    EXPECT_EQ(s.firstRows.size(), 7);
    EXPECT_TRUE(s.firstRows[1].bKept);
    EXPECT_FALSE(s.firstRows[0].bKept);

    m_mgr->PageFlags(m_abc, VantroMgr::PagedIn, 0);   // ABC is open in a view, DEF is not
    const ImportWriteSummary w = WriteEoDTableBelow(m_market, table, BarPeriod::Daily, false, m_mgr.get());
    EXPECT_EQ(w.nDataSets, 2);
    EXPECT_EQ(w.nRecords, 2);
    // GHI was a good record, but no data set below the market bears that code. It is counted, and
    // no data set is created for it.
    EXPECT_EQ(w.nUnmatched, 1);
    EXPECT_TRUE(w.failed.isEmpty()) << qPrintable(w.failed.join('\n'));
    // Paged in before the write, out after; unloaded again only where it was not in memory.
    EXPECT_EQ(m_pager.calls, QStringList({"in ABC", "out ABC changed", "in DEF", "out DEF changed unload"}));

    // The Y2019/M03/D15 example: the year and month items carry their start and no values.
    const StoredBar y = BarAt(m_abc, QStringLiteral("Y2019"));
    // A year item is dated on the first day of its year and a month item on the first of its
    // month.
    EXPECT_EQ(y.nDate, 20190101);
    EXPECT_EQ(y.dOpen, M);
    EXPECT_EQ(y.dClose, M);
    const StoredBar m = BarAt(m_abc, QStringLiteral("Y2019\\M03"));
    EXPECT_EQ(m.nDate, 20190301);
    EXPECT_EQ(m.dVolume, M);
    const StoredBar d = BarAt(m_abc, QStringLiteral("Y2019\\M03\\D15"));
    EXPECT_EQ(d.nDate, 20190315);
    EXPECT_EQ(d.dOpen, 10.5);
    EXPECT_EQ(d.dHigh, 11.0);
    EXPECT_EQ(d.dLow, 10.0);
    EXPECT_EQ(d.dClose, 10.75);
    EXPECT_EQ(d.dVolume, 5000.0);
    const StoredBar def = BarAt(m_def, QStringLiteral("Y2019\\M03\\D15"));
    EXPECT_EQ(def.dClose, 20.5);
    EXPECT_EQ(def.dVolume, M);   // a volume of 0 is never written
}

// Imports the same day twice, first with open 10.5 and volume 700, then with open 11 and volume 0.
// The switch decides which open survives, but the volume stays 700 either way.
TEST_F(PriceImportFixture, OverwriteKeepsOrReplacesStoredValuesAndVolumeZeroNeverReplaces)
{
    struct Case {
        const char* name;
        bool overwrite;
        double open, volume;
    } cases[] = {
        {"kept", false, 10.5, 700},
        {"replaced", true, 11, 700},
    };
    for (const Case& c : cases) {
        // Made anew for each case and dropped at its end, so that the second case does not start
        // from the values of the first.
        const DovraField set = DataSet(m_market, QStringLiteral("OVR"));
        // Two tables, because in a single keyed one the second OVR line would be refused as
        // repeated and never reach the store.
        EoDRecordTable first(true), second(true);
        Parse("OVR,190315,10.5,12,10,11.5,700\n", first);
        // The data set itself is given as the place to write below, and it counts as a match.
        WriteEoDTableBelow(set, first, BarPeriod::Daily, false, m_mgr.get());
        Parse("OVR,190315,11,12,10,11.5,0\n", second);
        WriteEoDTableBelow(set, second, BarPeriod::Daily, c.overwrite, m_mgr.get());
        const StoredBar d = BarAt(set, QStringLiteral("Y2019\\M03\\D15"));
        EXPECT_EQ(d.dOpen, c.open) << c.name;
        EXPECT_EQ(d.dVolume, c.volume) << c.name;
        set.Drop();
    }
}

// One failing page must not end a bulk import: DEF is listed as failed, and ABC gets its bar as
// usual.
TEST_F(PriceImportFixture, ADataSetWhosePageFailsToLoadIsNotWrittenAndTheOthersAre)
{
    m_pager.failIn.insert(QStringLiteral("DEF"));
    EoDRecordTable table(true);
    Parse("ABC,190315,1,2,0.5,1.5,10\nDEF,190315,1,2,0.5,1.5,10\n", table);
    const ImportWriteSummary w = WriteEoDTableBelow(m_market, table, BarPeriod::Daily, true, m_mgr.get());
    EXPECT_EQ(w.nDataSets, 1);
    ASSERT_EQ(w.failed.size(), 1);
    // The entry begins with the full path below the root, which tells apart data sets of the same
    // name in different folders.
    EXPECT_TRUE(w.failed[0].startsWith(QStringLiteral("XYZ\\Sub\\DEF: "))) << qPrintable(w.failed[0]);
    EXPECT_TRUE(w.failed[0].contains(QStringLiteral("page file cannot be loaded")));
    // Not even a year item was declared, so the page-in comes before the first change.
    EXPECT_EQ(m_def.GetCount(), 0);
    // Without this mark, a later page-out has no reason to write the data set over its page file.
    EXPECT_FALSE(Flags(m_def) & VantroMgr::PageModified);
    EXPECT_EQ(BarAt(m_abc, QStringLiteral("Y2019\\M03\\D15")).dClose, 1.5);
}

TEST_F(PriceImportFixture, FilesAsUsersHaveThemGiveTheirRecordsOrAnErrorNamingTheFile)
{
    const QString lines[] = {QStringLiteral("ABC,190315,1,2,0.5,1.5,10"), QStringLiteral("DEF,190318,1,2,0.5,1.5,10")};
    QByteArray utf16;
    // The byte order mark of little-endian UTF-16.
    utf16 += "\xFF\xFE";
    // Each character becomes its low byte followed by a zero, which is correct here because the
    // lines hold only ASCII.
    for (QChar ch : lines[0] + QStringLiteral("\r\n") + lines[1] + QStringLiteral("\r\n"))
        utf16.append(char(ch.unicode())).append('\0');
    struct Case {
        const char* name;
        QByteArray bytes;
    } accepted[] = {
        {"cr only", (lines[0] + u'\r' + lines[1] + u'\r').toLatin1()},
        {"crlf with utf-8 mark", "\xEF\xBB\xBF" + (lines[0] + QStringLiteral("\r\n") + lines[1]).toLatin1()},
        {"utf-16 with mark", utf16},
    };
    for (const Case& c : accepted) {
        EoDRecordTable table(true);
        const ImportParseSummary s = Parse(c.bytes, table);
        EXPECT_EQ(s.nRecords, 2) << c.name;
        // A mark left in front of the first line, or a line end not recognised, would spoil a
        // record or join the two lines.
        EXPECT_EQ(s.nBad, 0) << c.name;
        // The code must match exactly and be the second record, so no stray character may cling to
        // it.
        EXPECT_EQ(table.IndexOf(QStringLiteral("DEF")), 1) << c.name;
    }

    EoDRecordTable table(true);
    EoDLineParser parser(BuiltIn(u"Metastock - TXT"), 0, kYear);
    ImportParseSummary s;
    // The same bytes without the two of the mark. The file must be refused as a whole instead of
    // yielding a list of bad lines.
    const QString path = File(utf16.mid(2), QStringLiteral("unmarked.txt"));
    try {
        ParsePriceFile(path, parser, table, QStringLiteral("Test::Parse"), s);
        FAIL() << "UTF-16 without a mark must be refused";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("Test::Parse"));
        // Several files may be imported in a row, so the message has to say which one failed.
        EXPECT_TRUE(e.Text().contains(path)) << qPrintable(e.Text());
    }
    // The refusal comes before the first record is counted.
    EXPECT_EQ(s.nRecords, 0);

    const QString missing = m_dir.filePath(QStringLiteral("none.txt"));
    try {
        ParsePriceFile(missing, parser, table, QStringLiteral("Test::Parse"), s);
        FAIL() << "a missing file must raise";
    } catch (const Qelpevent& e) {
        EXPECT_TRUE(e.Text().contains(missing));
        EXPECT_EQ(e.GetHResult(), 2);
    }
}

// Nine lines, the fifth with a letter in its date. It costs one record, and the four lines after
// it are read as if nothing had happened.
TEST_F(PriceImportFixture, ABadLineMidFileIsListedByNumberAndTheRestImported)
{
    QByteArray bytes;
    for (int i = 1; i <= 9; ++i)
        bytes += i == 5 ? QByteArray("C5,19031x,1,1,1,1,1\n") : QStringLiteral("C%1,190315,%1,%1,%1,%1,%1\n").arg(i).toLatin1();
    EoDRecordTable table(true);
    const ImportParseSummary s = Parse(bytes, table);
    EXPECT_EQ(s.nRecords, 8);
    ASSERT_EQ(s.notes.size(), 1);
    EXPECT_EQ(s.notes[0].nLine, 5);
    EXPECT_EQ(table.IndexOf(QStringLiteral("C5")), -1);
    // ASSERT, because IndexOf gives -1 for an unknown code, which must not be passed on to At.
    ASSERT_GE(table.IndexOf(QStringLiteral("C9")), 0);
    EXPECT_EQ(table.At(table.IndexOf(QStringLiteral("C9"))).dClose, 9.0);
}

TEST_F(PriceImportFixture, PreviewKeepsOnlyTheFirstRowsAndNotesAreBounded)
{
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += "garbage\n";
    EoDRecordTable table(true);
    EoDLineParser parser(BuiltIn(u"Metastock - TXT"), 0, kYear);
    ImportParseSummary s;
    // The last argument limits firstRows alone. The file is still read to its end, so all 200
    // lines are counted as bad and each has its note.
    ParsePriceFile(File(bytes), parser, table, QStringLiteral("Test::Parse"), s, 10);
    EXPECT_EQ(s.firstRows.size(), 10);
    EXPECT_EQ(s.nBad, 200);
    EXPECT_EQ(s.notes.size(), 200);
    EXPECT_EQ(s.notes.last().nLine, 200);
}

// ---------------------------------------------------------------------------
// One data set's file.

TEST_F(PriceImportFixture, SingleDataSetFoundByCodeInFoldersInAnyCase)
{
    // The search goes into folders and ignores case: "def" finds DEF inside Sub.
    EXPECT_EQ(PriceImport_FindDataSet(m_market, QStringLiteral("def")), m_def);
    EXPECT_EQ(PriceImport_FindDataSet(m_market, QStringLiteral("ABC")), m_abc);
    EXPECT_TRUE(PriceImport_FindDataSet(m_market, QStringLiteral("Notes")).IsVoid());   // not a data set
    // An empty code must find nothing, so that a file without codes is not tied to some data set
    // by chance.
    EXPECT_TRUE(PriceImport_FindDataSet(m_market, QString()).IsVoid());
}

TEST_F(PriceImportFixture, SingleDataSetTakesItsCodeAndCodelessLinesInFileOrder)
{
    // Not keyed: the file of one stock repeats its code on each line, and every one of those lines
    // is wanted.
    EoDRecordTable table(false);
    EoDLineParser parser(BuiltIn(u"Metastock - TXT"), 0, kYear);
    ImportParseSummary s;
    ParsePriceFile(File("ABC,190305,1,2,0.5,1.5,10\n"
                        "XYZ,190306,7,7,7,7,7\n"           // another stock: skipped
                        "ABC,190320,1.1,2.1,0.6,1.6,11\n"),
                   parser, table, QStringLiteral("Test::Parse"), s);
    // The XYZ line is in the table too. Lines of other codes are left out only when the table is
    // written.
    EXPECT_EQ(table.Size(), 3);
    EXPECT_EQ(table.FirstCode(), QStringLiteral("ABC"));
    // The code selects the lines and the first argument is the target, so ABC's records may go
    // into DEF.
    const ImportWriteSummary w = WriteEoDTableToDataSet(m_def, QStringLiteral("ABC"), table, BarPeriod::Monthly, true, m_mgr.get());
    EXPECT_EQ(w.nRecords, 2);
    // Monthly with Overwrite: the later record of the month wins.
    const StoredBar mb = BarAt(m_def, QStringLiteral("Y2019\\M03"));
    // A monthly bar is kept in the month item itself and dated on the first, although its values
    // come from 20 March.
    EXPECT_EQ(mb.nDate, 20190301);
    EXPECT_EQ(mb.dOpen, 1.1);
    EXPECT_EQ(mb.dClose, 1.6);
    EXPECT_EQ(mb.dVolume, 11.0);
    // No day item is made for a monthly period.
    EXPECT_TRUE(m_def.SelectObject(QStringLiteral("Y2019\\M03\\D05")).IsVoid());
    // Paged once for the whole table, not once for each record.
    EXPECT_EQ(m_pager.calls, QStringList({"in DEF", "out DEF changed unload"}));

    // A file without codes ("Gold Excel - CSV") writes every line.
    EoDRecordTable gold(false);
    // This style reads a date and one price, which becomes the close, and leaves the code empty.
    EoDLineParser goldParser(BuiltIn(u"Gold Excel - CSV"), 0, kYear);
    ImportParseSummary gs;
    ParsePriceFile(File("03/14/2019,1300.5\n03/15/2019,1302.25\n", QStringLiteral("gold.csv")), goldParser, gold,
                   QStringLiteral("Test::Parse"), gs);
    ASSERT_EQ(gold.Size(), 2);
    EXPECT_TRUE(gold.FirstCode().isEmpty());
    // Without a manager the write does no paging, and lines with no code are taken for whatever
    // code is asked for.
    WriteEoDTableToDataSet(m_abc, QStringLiteral("ABC"), gold, BarPeriod::Daily, false, nullptr);
    EXPECT_EQ(BarAt(m_abc, QStringLiteral("Y2019\\M03\\D14")).dClose, 1300.5);
    EXPECT_EQ(BarAt(m_abc, QStringLiteral("Y2019\\M03\\D15")).dClose, 1302.25);
}

// Unlike the bulk import, which lists a failure and goes on, a single data set has nothing to go
// on with, so the event reaches the caller.
TEST_F(PriceImportFixture, SingleDataSetWhosePageFailsRaisesAndWritesNothing)
{
    m_pager.failIn.insert(QStringLiteral("ABC"));
    EoDRecordTable table(false);
    Parse("ABC,190305,1,2,0.5,1.5,10\n", table);
    EXPECT_THROW(WriteEoDTableToDataSet(m_abc, QStringLiteral("ABC"), table, BarPeriod::Daily, true, m_mgr.get()),
                 Qelpevent);
    // The throw comes before the first item is declared, so the data set is left as it was.
    EXPECT_EQ(m_abc.GetCount(), 0);
}

} // namespace PriceImportTest

// The code index grows while codes arrive; cleared, the table is reused for the next
// file as the bulk import does, and must forget every code of the last one.
TEST(EoDRecordTableTest, ThousandsOfCodesAreFoundByExactTextAcrossGrowthAndClear)
{
    // Only the code, the date and the close are filled in. The close carries the index, so a
    // mixed-up record shows at once.
    auto record = [](const QString& code, double close) {
        SEoDRecord r;
        r.sCode = code;
        r.date = QDate(2025, 1, 2);
        r.dClose = close;
        return r;
    };
    EoDRecordTable keyed(true);
    // The second round is smaller than the first and uses another prefix, so an entry left from
    // round 0 would give a wrong size or a code that should be gone.
    for (int round = 0; round < 2; ++round) {
        keyed.Clear();
        const int n = round == 0 ? 5000 : 700;
        // Codes go in by rising number, so the code with number i must end up at index i.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(keyed.Add(record(QStringLiteral("R%1C%2").arg(round).arg(i), i)));
        // The refused record has a close of -1. Index 17 is checked below to still hold 17, so the
        // first record is kept and not replaced.
        EXPECT_FALSE(keyed.Add(record(QStringLiteral("R%1C17").arg(round), -1.0)));   // repeated
        EXPECT_TRUE(keyed.Add(record(QStringLiteral("r%1c17").arg(round), 99.0)));    // case counts
        EXPECT_TRUE(keyed.Add(record(QString(), 98.0)));                                // no code is a code
        // The n numbered codes plus the lower-case one at index n and the empty one at n + 1: 5002
        // in the first round, 702 in the second.
        EXPECT_EQ(keyed.Size(), n + 2);
        // Both ends, the middle and the code that was offered twice.
        for (int i : {0, 1, 17, n / 2, n - 1}) {
            const QString code = QStringLiteral("R%1C%2").arg(round).arg(i);
            ASSERT_EQ(keyed.IndexOf(code), i) << qPrintable(code);
            EXPECT_EQ(keyed.CodeOf(i), code);
            EXPECT_EQ(keyed.At(i).dClose, double(i));
            EXPECT_EQ(keyed.At(i).date, QDate(2025, 1, 2));
        }
        EXPECT_EQ(keyed.IndexOf(QStringLiteral("r%1c17").arg(round)), n);
        EXPECT_EQ(keyed.IndexOf(QString()), n + 1);
        // Number n is the first one never added, so the lookup must miss.
        EXPECT_EQ(keyed.IndexOf(QStringLiteral("R%1C%2").arg(round).arg(n)), -1);
        EXPECT_EQ(keyed.FirstCode(), QStringLiteral("R%1C0").arg(round));
    }
    EXPECT_EQ(keyed.IndexOf(QStringLiteral("R0C1")), -1);   // forgotten at Clear

    // Unkeyed: every record kept, a code's first one found.
    EoDRecordTable all(false);
    // 300 records over the 100 codes S0 to S99, three for each. S42 is stored at 42, 142 and 242,
    // and IndexOf gives the first of them.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(all.Add(record(QStringLiteral("S%1").arg(i % 100), i)));
    EXPECT_EQ(all.Size(), 300);
    EXPECT_EQ(all.IndexOf(QStringLiteral("S42")), 42);
    // The later records remain reachable by index, each with its own code and close.
    EXPECT_EQ(all.CodeOf(242), QStringLiteral("S42"));
    EXPECT_EQ(all.At(242).dClose, 242.0);
}
