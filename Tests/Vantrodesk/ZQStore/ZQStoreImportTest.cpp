// The window-free price import into a real product store with its pages on disk.
#include "BulkMergeDlg.h"
#include "CVantroTreeCtrl.h"
#include "DovraNodeImpl.h"
#include "ParsingStyles.h"
#include "PriceImport.h"
#include "Qelpevent.h"
#include "ShortsReport.h"
#include "ZQStoreDialogs.h"
#include "ZQStoreImportDialogs.h"
#include "VantroMgr.h"
#include "ZQStoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZQTest;

namespace ZQStoreImportTest {

SParseStyle Metastock()
{
    for (const SParsingStyleDef& d : ParsingDefs_EoDStyles()) {
        if (QStringView(d.name) == u"Metastock - TXT") {
            SParseStyle s;
            CompileParsingStyle(QString::fromUtf16(d.parse), s);
            return s;
        }
    }
    return SParseStyle();
}

// The open of a day bar, or 0 when there is none.
double BarOpen(const DovraField& set, int y, int m, int d)
{
    const DovraField day = set.SelectObject(QString::asprintf("Y%04d\\M%02d\\D%02d", y, m, d));
    StoredBar bar;
    return !day.IsVoid() && StoredBar_Decode(day.r_data().c_blob(), bar) ? bar.dOpen : 0.0;
}

class ZQStoreImport : public StoreFixture
{
protected:
    QString File(const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("eod%1.txt").arg(++m_files));
        WriteFile(path, bytes);
        return path;
    }
    ImportWriteSummary Import(const QByteArray& bytes, bool overwrite, const ImportProgress& progress = {},
                              bool batched = false)
    {
        EoDLineParser parser(Metastock(), 0, 2026);
        EoDRecordTable table(true);
        ImportParseSummary s;
        ParsePriceFile(File(bytes), parser, table, QStringLiteral("Test::Parse"), s);
        return WriteEoDTableBelow(m_market, table, BarPeriod::Daily, overwrite, m_store->Mgr(), progress, batched);
    }
    // Twelve data sets S00..S11 with a bar of 15 March 2019 of open 1 on disk,
    // paged out; `after` gets the same day with open 2 for each.
    void StoreTwelve(QStringList& codes, QByteArray& after)
    {
        QByteArray before;
        for (int i = 0; i < 12; ++i) {
            const QString code = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
            codes << code;
            const DovraField set = m_store->NewOHLCvs(m_market);
            ASSERT_TRUE(m_store->Rename(set, code, nullptr));
            before += QStringLiteral("%1,190315,1,1,1,1,1\n").arg(code).toLatin1();
            after += QStringLiteral("%1,190315,2,2,2,2,2\n").arg(code).toLatin1();
        }
        Import(before, false);
        m_store->Save();
        Reopen();
    }
    // The opens of 15 March 2019 of the data sets, read back from the store.
    QList<double> Opens(const QStringList& codes)
    {
        QList<double> out;
        for (const QString& code : codes) {
            const DovraField set = m_market.SelectItem(code);
            EXPECT_TRUE(m_store->Mgr()->PageIn(set)) << qPrintable(code);
            out << BarOpen(set, 2019, 3, 15);
        }
        return out;
    }
    // A data set ABC with a bar of 15 March 2019 (open 10.5) on disk, paged out.
    void StoreOneBar()
    {
        ASSERT_TRUE(Import("ABC,190315,10.5,11,10,10.75,5000\n", false).failed.isEmpty());
        m_store->Save();
        Reopen();
        ASSERT_TRUE(Flags(m_set) & VantroMgr::PagedOut);
    }
    int m_files = 0;
};

TEST_F(ZQStoreImport, APagedOutDataSetKeepsItsValuesWithoutOverwriteAndGetsTheNewDays)
{
    StoreOneBar();
    const ImportWriteSummary w = Import("ABC,190315,11,12,9,11.5,6000\n", false);
    EXPECT_TRUE(w.failed.isEmpty()) << qPrintable(w.failed.join('\n'));
    Import("ABC,190318,12,13,11,12.5,7000\n", false);
    // Paged out again after each import, and written to its page file.
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedOut));
    Reopen();   // nothing saved: the page file alone holds the bars
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 15), 10.5);
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2019, 3, 15), 10.75);
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 18), 12.0);

    Import("ABC,190315,11,12,9,11.5,6000\n", true);
    Reopen();
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 15), 11.0);
}

TEST_F(ZQStoreImport, ADataSetInMemoryStaysInMemory)
{
    StoreOneBar();
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    Import("ABC,190318,12,13,11,12.5,7000\n", false);
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedIn));
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 18), 12.0);
}

TEST_F(ZQStoreImport, ACorruptPageFileIsListedAndLeftAsItIs)
{
    const DovraField other = m_store->NewOHLCvs(m_market);
    ASSERT_TRUE(m_store->Rename(other, QStringLiteral("DEF"), nullptr));
    m_store->Save();
    WriteFile(SetFile(), "not a store file at all");
    Reopen();
    QelpeventCapture capture;
    const ImportWriteSummary w = Import("ABC,190315,1,2,0.5,1.5,10\nDEF,190315,1,2,0.5,1.5,10\n", true);
    ASSERT_EQ(w.failed.size(), 1);
    EXPECT_TRUE(w.failed[0].startsWith(QStringLiteral("Land1\\XYZ\\ABC: "))) << qPrintable(w.failed[0]);
    EXPECT_EQ(w.nDataSets, 1);
    EXPECT_EQ(ReadFile(SetFile()), QByteArray("not a store file at all"));
    Reopen();
    const DovraField def = m_market.SelectItem(QStringLiteral("DEF"));
    ASSERT_TRUE(m_store->Mgr()->PageIn(def));
    EXPECT_DOUBLE_EQ(BarClose(def, 2019, 3, 15), 1.5);
}

TEST_F(ZQStoreImport, ShortsFindTheBarsOfPagedOutDataSets)
{
    StoreOneBar();
    ShortsReport report;
    report.ParseBytes(",t\n,,15/03/2019\n,\n,\nABC LTD,ABC,1500000,0.05\n", QStringLiteral("r.csv"),
                      QStringLiteral("Test::Parse"));
    const ShortsWriteSummary w = WriteShortsReportBelow(m_market, report, BarPeriod::Daily, false, m_store->Mgr());
    EXPECT_EQ(w.nBars, 1);
    Reopen();
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    StoredBar bar;
    ASSERT_TRUE(StoredBar_Decode(m_set.SelectObject(QStringLiteral("Y2019\\M03\\D15")).r_data().c_blob(), bar));
    EXPECT_TRUE(bar.bHasShorts);
    EXPECT_EQ(bar.dShorts, 1500000.0);
    EXPECT_EQ(bar.nShortsShare, 50);
    EXPECT_EQ(bar.dOpen, 10.5);
}

// The import is killed after some data sets: every page file still loads and
// holds either its old bars or the new ones.
TEST_F(ZQStoreImport, AnImportKilledMidwayLeavesEveryDataSetWhole)
{
    QByteArray before, after;
    QStringList codes;
    for (int i = 0; i < 12; ++i) {
        const QString code = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        codes << code;
        const DovraField set = m_store->NewOHLCvs(m_market);
        ASSERT_TRUE(m_store->Rename(set, code, nullptr));
        before += QStringLiteral("%1,190315,1,1,1,1,1\n").arg(code).toLatin1();
        after += QStringLiteral("%1,190315,2,2,2,2,2\n").arg(code).toLatin1();
    }
    Import(before, false);
    m_store->Save();
    Reopen();

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        Import(after, true, [](qint64 done, qint64) {
            if (done == 6)
                ::kill(::getpid(), SIGKILL);
        });
        ::_exit(3);   // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    Reopen();
    int updated = 0;
    for (const QString& code : codes) {
        const DovraField set = m_market.SelectItem(code);
        ASSERT_TRUE(m_store->Mgr()->PageIn(set)) << qPrintable(code);
        const double open = BarOpen(set, 2019, 3, 15);
        EXPECT_TRUE(open == 1.0 || open == 2.0) << qPrintable(code) << " " << open;
        updated += open == 2.0;
    }
    EXPECT_EQ(updated, 6);
}

// A batched import writes every page file at its commit and unloads the data
// sets it paged in; the page files alone hold the new bars.
TEST_F(ZQStoreImport, ABatchedImportWritesEveryPageFileAndUnloads)
{
    QStringList codes;
    QByteArray after;
    StoreTwelve(codes, after);
    const ImportWriteSummary w = Import(after, true, {}, true);
    EXPECT_TRUE(w.failed.isEmpty()) << qPrintable(w.failed.join('\n'));
    EXPECT_EQ(w.nDataSets, 12);
    for (const QString& code : codes)
        EXPECT_EQ(Flags(m_market.SelectItem(code)) & 7u, unsigned(VantroMgr::PagedOut)) << qPrintable(code);
    EXPECT_EQ(VantroSaveBatch::Current(), nullptr);
    Reopen();
    EXPECT_EQ(Opens(codes), QList<double>(12, 2.0));
    EXPECT_TRUE(QDir(m_store->GetDatasetPath(m_market))
                    .entryList({QStringLiteral("*.tmp.*")}, QDir::Files).isEmpty());
}

// Killed at the n-th time the batch reaches a save step: before the renames
// every data set keeps its old bars, after n renames n of them have the new.
TEST_F(ZQStoreImport, ABatchedImportKilledAtAnyStepLeavesEveryDataSetOldOrNew)
{
    QStringList codes;
    QByteArray after;
    StoreTwelve(codes, after);
    struct Case { const char* name; int step; int nth; int updated; };
    const Case cases[] = {
        {"after six page files written", 1, 6, 0},
        {"after the sync", 2, 1, 0},
        {"after six renames", 3, 6, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            static int step, left;
            step = c.step;
            left = c.nth;
            Dovra_detail::SaveStepHook = [](int s) {
                if (s == step && --left == 0)
                    ::kill(::getpid(), SIGKILL);
            };
            Import(after, true, {}, true);
            ::_exit(3);   // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        Reopen();
        const QList<double> opens = Opens(codes);
        EXPECT_EQ(opens.count(1.0) + opens.count(2.0), 12);
        EXPECT_EQ(opens.count(2.0), c.updated);
    }
}

// A page file that cannot be put in place at the commit (a folder took its
// name): listed, its data set keeps the new bars in memory, marked changed, and
// the store's next save writes them once the way is clear.
TEST_F(ZQStoreImport, ABatchedPageFileNotPutInPlaceKeepsItsBarsForTheNextSave)
{
    QStringList codes;
    QByteArray after;
    StoreTwelve(codes, after);
    static QString blocked;
    blocked = m_store->GetDatasetPath(m_market.SelectItem("S03"));
    Dovra_detail::SaveStepHook = [](int s) {
        if (s == 2 && QFile::remove(blocked))
            QDir().mkpath(blocked + "/inside");
    };
    const ImportWriteSummary w = Import(after, true, {}, true);
    Dovra_detail::SaveStepHook = nullptr;
    ASSERT_EQ(w.failed.size(), 1);
    EXPECT_TRUE(w.failed[0].contains(QStringLiteral("cannot replace the file"))) << qPrintable(w.failed[0]);
    const DovraField s03 = m_market.SelectItem("S03");
    EXPECT_EQ(Flags(s03) & 7u, unsigned(VantroMgr::PagedIn | VantroMgr::PageModified));
    EXPECT_DOUBLE_EQ(BarOpen(s03, 2019, 3, 15), 2.0);
    EXPECT_EQ(Flags(m_market.SelectItem("S04")) & 7u, unsigned(VantroMgr::PagedOut));

    ASSERT_TRUE(QDir(blocked).removeRecursively());
    m_store->Save();
    Reopen();
    EXPECT_EQ(Opens(codes), QList<double>(12, 2.0));
}

// The market's bulk command runs the importer: the file is parsed and saved from
// the dialog, the data set reaches its page file, the store reopens with it.
TEST_F(ZQStoreImport, TheBulkCommandRunsTheImporterDialog)
{
    StoreOneBar();
    const QString path = File("ABC,190318,12,13,11,12.5,7000\nXYZ,190318,1,1,1,1,1\n");
    VantroScriptedPrompt prompt;
    VantroPrompt* previousPrompt = Vantro_SetPrompt(&prompt);
    WSDialogs* previousDialogs = ZQStore_InstallImportDialogs();
    prompt.AnswerDialog([&](QDialog& d) {
        d.findChild<QLineEdit*>("1009")->setText(path);
        d.findChild<QPushButton*>("1013")->click();
        d.findChild<QPushButton*>("1018")->click();
        d.accept();
    });
    m_country.r_Attr().DeclareItem("ImportFormats");
    m_market.r_Attr().DeclareItem("CZAZezozParseBulkOHLCvDlg").DeclareItem("Format", DovraData(QStringLiteral("Metastock - TXT")));
    EXPECT_EQ(ZQStore_BulkUpdate(*m_store, m_market, false, nullptr), IDOK);
    WS_SetDialogs(previousDialogs);
    Vantro_SetPrompt(previousPrompt);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedOut));
    m_store->Save();
    Reopen();
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 15), 10.5);
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 18), 12.0);
    EXPECT_EQ(m_market.r_Attr().SelectItem("CZAZezozParseBulkOHLCvDlg").SelectItem("Filename").r_data().c_wstr(), path);
}

// The store's merge command runs the merge dialog: another personal store's bars
// reach the paged-out data set's page file, and the store reopens with them.
TEST_F(ZQStoreImport, TheMergeCommandRunsTheMergeDialogIntoPagedOutDataSets)
{
    StoreOneBar();
    const QString source = m_dir.filePath(QStringLiteral("Other.Vdeskpds"));
    {
        std::unique_ptr<VantroMgr> other(VantroMgr::Factory(source, VantroMgr::ModeCreate));
        ASSERT_TRUE(other);
        const DovraField abc = other->GetRoot().r_Desc().PushBack(QStringLiteral("ABC"));
        abc.r_Attr().DeclareItem(QStringLiteral("OHLCv"));
        AddBar(abc, 2019, 3, 18, 14.5);
        ASSERT_TRUE(other->Save());
    }
    m_store->Save();
    ASSERT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedOut));
    VantroScriptedPrompt prompt;
    VantroPrompt* previousPrompt = Vantro_SetPrompt(&prompt);
    WSDialogs* previousDialogs = ZQStore_InstallImportDialogs();
    prompt.AnswerDialog([&](QDialog& d) {
        auto& dlg = static_cast<CZAZezozBulkMergeDlg&>(d);
        dlg.SourceTree()->SelectQelpos(dlg.SourceMgr()->GetRoot().GetQelpos());
        d.findChild<QPushButton*>("1019")->click();
        d.accept();
    });
    m_market.r_Attr().DeclareItem("CZAZezozBulkMergeDlg").DeclareItem("Filename", DovraData(source));
    EXPECT_EQ(ZQStore_BulkMerge(*m_store, m_market, nullptr), IDOK);
    WS_SetDialogs(previousDialogs);
    Vantro_SetPrompt(previousPrompt);
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    // Paged in for the merge, written and unloaded again.
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedOut));
    m_store->Save();
    Reopen();
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    EXPECT_DOUBLE_EQ(BarOpen(m_set, 2019, 3, 15), 10.5);
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2019, 3, 18), 14.5);
}

} // namespace ZQStoreImportTest
