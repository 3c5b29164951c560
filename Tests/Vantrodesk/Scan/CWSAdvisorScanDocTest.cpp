// The scan document's walk over a store folder: every data set once in walk order
// through nested folders, both markers, the step numbers and the end, a data set
// loaded by its step and unloaded again, a broken page file reported and skipped
// (and never written), and the error texts of the set-up and the script.
#include "CWSAdvisorScanDoc.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "ObjectModel/GraphOHLCvsDSet.h"
#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSScriptMaps.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZQTest;

namespace {

// Market XYZ of store "Prices": ABC, a folder F1 holding DEF and a folder F2
// holding GHI, then JKL; a folder item without data sets and a stray item that
// is neither folder nor data set. Saved and reopened, so every data set is on
// disk and paged out.
class ScanDoc : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        AddBars(m_set, 10.0);
        DovraField f1 = m_store->NewFolder(m_market);
        ASSERT_TRUE(m_store->Rename(f1, QStringLiteral("F1"), nullptr));
        AddSet(f1, QStringLiteral("DEF"), 20.0);
        DovraField f2 = m_store->NewFolder(f1);
        ASSERT_TRUE(m_store->Rename(f2, QStringLiteral("F2"), nullptr));
        AddSet(f2, QStringLiteral("GHI"), 30.0);
        DovraField empty = m_store->NewFolder(m_market);
        ASSERT_TRUE(m_store->Rename(empty, QStringLiteral("Empty"), nullptr));
        AddSet(m_market, QStringLiteral("JKL"), 40.0);
        m_market.DeclareItem(QStringLiteral("Stray")).r_Attr().DeclareItem(QStringLiteral("Note"));
        m_store->Save();
        Reopen();
        m_store->SaveIfChanged();   // a first open notes the folder once
        ASSERT_FALSE(m_store->IsChanged());
        m_doc.SetNode(m_scan);
    }
    void AddSet(const DovraField& parent, const QString& name, double close)
    {
        DovraField set = m_store->NewOHLCvs(parent);
        ASSERT_TRUE(m_store->Rename(set, name, nullptr));
        AddBars(set, close);
    }
    void AddBars(const DovraField& set, double close)
    {
        AddBar(set, 2020, 1, 2, close);
        AddBar(set, 2020, 1, 3, close + 1);
        m_store->PageFlags(set, VantroMgr::PageModified, 0);
    }
    // The data sets a whole walk delivers, by name, with the step numbers checked.
    QStringList Walk()
    {
        QStringList names;
        DovraField set;
        for (int step; (step = m_doc.GetNextScanDataset(set)) > 0;) {
            EXPECT_EQ(step, names.size() + 1);
            names << set.GetName();
        }
        return names;
    }
    QString PageFile(const QString& rel) const { return m_folder + QStringLiteral("/Land1.Vdeskcountry/XYZ.Vdeskmarket/") + rel; }

    DovraField m_scan{QStringLiteral("My scan")};
    CWSAdvisorScanDoc m_doc{nullptr};
};

TEST_F(ScanDoc, WalksEveryDataSetOnceInWalkOrderThroughNestedFolders)
{
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    EXPECT_EQ(Walk(), (QStringList{"ABC", "DEF", "GHI", "JKL"}));
    // The end stays the end until the walk is set up again.
    DovraField set;
    EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);
    EXPECT_EQ(m_doc.OHLCvsDSetFactory(), nullptr);
    EXPECT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);   // a walk is set: untouched
    EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);
    m_doc.ResetDatasetScan();
    EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);   // no walk
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ\\F1")), 0);
    EXPECT_EQ(Walk(), (QStringList{"DEF", "GHI"}));
}

TEST_F(ScanDoc, AnOlderMarkerCountsAndAnEmptyFolderEndsAtOnce)
{
    // A data set an older version marked "OHLCv" (bars held in the root tree).
    DovraField old = m_market.DeclareItem(QStringLiteral("OLD"));
    old.r_Attr().DeclareItem(QStringLiteral("OHLCv"));
    AddBars(old, 50.0);
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    EXPECT_EQ(Walk(), (QStringList{"ABC", "DEF", "GHI", "JKL", "OLD"}));
    m_doc.ResetDatasetScan();
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ\\Empty")), 0);
    DovraField set;
    EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);
    EXPECT_EQ(m_doc.StepCount(), 0);
}

TEST_F(ScanDoc, AStepLoadsItsDataSetBuildsTheBarsAndUnloadsItAgain)
{
    const DovraField abc = m_market.SelectItem(QStringLiteral("ABC"));
    EXPECT_EQ(abc.GetCount(), 0);   // paged out
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    DovraField set;
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 1);
    EXPECT_EQ(m_doc.CurrentDatasetPath(), QStringLiteral("Prices\\Land1\\XYZ\\ABC"));
    EXPECT_EQ(m_doc.BarSetPath(), m_doc.CurrentDatasetPath());
    GraphOHLCvsDSet* bars = m_doc.OHLCvsDSetFactory();
    ASSERT_NE(bars, nullptr);
    // The extraction's result: two days (10, 11), one week, month, quarter, year.
    int days = 0;
    double lastClose = 0;
    for (const OHLCvsDSet& b : bars->GetOHLCvsDataset())
        if (b.unit == u'D') {
            ++days;
            lastClose = b.close;
        }
    EXPECT_EQ(days, 2);
    EXPECT_DOUBLE_EQ(lastClose, 11.0);
    // Unloaded again: the store holds no bars of it, nothing is to be written.
    EXPECT_EQ(abc.GetCount(), 0);
    EXPECT_FALSE(Flags(abc) & VantroMgr::PagedIn);
    EXPECT_FALSE(m_store->IsChanged());
    // A data set that was in memory before the step stays in memory.
    const DovraField def = m_market.SelectObject(QStringLiteral("F1\\DEF"));
    ASSERT_TRUE(m_store->PageInDataset(def.GetQelpos()));
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 2);
    EXPECT_GT(def.GetCount(), 0);
}

// A data set whose bars are all in its page file is read from that file, never
// paged in, and gives the bars a page-in gives (a walk with the store's paging
// counted, once with the page file named and once without).
TEST_F(ScanDoc, APagedOutDataSetIsReadFromItsPageFileWithTheBarsAPageInGives)
{
    // Each data set also gets a month of its own and an item that is no bar.
    for (const char* path : {"ABC", "F1\\DEF", "F1\\F2\\GHI", "JKL"}) {
        const DovraField set = m_market.SelectObject(QString::fromLatin1(path));
        ASSERT_TRUE(m_store->PageInDataset(set.GetQelpos()));
        AddBar(set, 2020, 2, 3, 50.0);
        set.DeclareItem(QStringLiteral("Note"), DovraData(QStringLiteral("no bar")));
        m_store->PageFlags(set, VantroMgr::PageModified, 0);
        ASSERT_TRUE(m_store->PageOutDataset(set.GetQelpos(), true));
    }
    struct Pager
    {
        ZQStore* store;
        bool named;
        int pageIns = 0;
        static bool In(void* c, Qelpos p)
        {
            auto* self = static_cast<Pager*>(c);
            ++self->pageIns;
            return self->store->PageInDataset(p);
        }
        static bool Out(void* c, Qelpos p, bool unload) { return static_cast<Pager*>(c)->store->PageOutDataset(p, unload); }
        static QString File(void* c, Qelpos p)
        {
            auto* self = static_cast<Pager*>(c);
            // What the store names for a paged-out data set: its page file.
            return self->named ? self->store->GetDatasetPath(self->store->Mgr()->Qelpos2Object(p)) : QString();
        }
    };
    auto walk = [&](Pager& pager) {
        QList<QByteArray> sets;
        // The scope puts the store's own paging back.
        VantroMgr::PagingScope scope(*m_store->Mgr(), nullptr, nullptr, nullptr);
        m_store->Mgr()->RegisterPaging(&pager, &Pager::In, &Pager::Out, &Pager::File);
        CWSAdvisorScanDoc doc{nullptr};
        doc.SetNode(m_scan);
        EXPECT_EQ(doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
        DovraField set;
        while (doc.GetNextScanDataset(set) > 0) {
            const auto& bars = doc.OHLCvsDSetFactory()->GetOHLCvsDataset();
            sets << QByteArray(reinterpret_cast<const char*>(bars.data()), qsizetype(bars.size() * sizeof bars[0]));
            EXPECT_EQ(set.GetCount(), 0);
        }
        return sets;
    };
    EXPECT_EQ(m_store->Mgr()->PageFile(m_set), SetFile());
    Pager fromFile{m_store.get(), true}, pagedIn{m_store.get(), false};
    const QList<QByteArray> direct = walk(fromFile);
    const QList<QByteArray> paged = walk(pagedIn);
    EXPECT_EQ(fromFile.pageIns, 0);
    EXPECT_EQ(pagedIn.pageIns, 4);
    ASSERT_EQ(direct.size(), 4);
    EXPECT_EQ(direct, paged);
    // Three days and their week, month, quarter and year (two each from January
    // and February), 88 bytes a bar.
    EXPECT_EQ(direct.front().size(), (3 + 2 + 2 + 1 + 1) * 88);
}

// The store names a page file only while it alone holds the data set's bars.
TEST_F(ScanDoc, TheStoreNamesThePageFileOnlyWhileItAloneHoldsTheBars)
{
    VantroMgr* mgr = m_store->Mgr();
    EXPECT_EQ(mgr->PageFile(m_set), SetFile());
    EXPECT_TRUE(mgr->PageFile(m_market).isEmpty());   // not a data set
    ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
    EXPECT_TRUE(mgr->PageFile(m_set).isEmpty());      // in memory
    AddBar(m_set, 2020, 3, 2, 12.0);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    EXPECT_TRUE(mgr->PageFile(m_set).isEmpty());      // changed
    ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
    EXPECT_EQ(mgr->PageFile(m_set), SetFile());       // written and unloaded
    // A page file that failed to load is not named again: the page-in refuses it.
    WriteFile(SetFile(), QByteArray("not a page file"));
    Reopen();
    {
        QelpeventCapture reports;
        EXPECT_FALSE(Qelpevent_Guard(QStringLiteral("test"), [&] { m_store->PageInDataset(m_set.GetQelpos()); }));
    }
    EXPECT_TRUE(m_store->IsPageFailed(m_set));
    EXPECT_TRUE(m_store->Mgr()->PageFile(m_set).isEmpty());
}

// The document fills its bar sets again from step to step, but never one that
// somebody still holds (the stack keeps the last step's set until the next latch).
TEST_F(ScanDoc, EachStepsBarsAreItsOwnWhileAnEarlierSetIsStillHeld)
{
    auto closes = [](GraphOHLCvsDSet* bars) {
        QList<double> days;
        for (const OHLCvsDSet& b : bars->GetOHLCvsDataset())
            if (b.unit == u'D')
                days << b.close;
        return days;
    };
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    DovraField set;
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 1);
    GraphOHLCvsDSet* held = m_doc.OHLCvsDSetFactory();
    held->AddRef();   // as a latch does
    const QList<double> expected[] = {{10, 11}, {20, 21}, {30, 31}, {40, 41}};
    for (int step = 2; step <= 4; ++step) {
        ASSERT_EQ(m_doc.GetNextScanDataset(set), step);
        GraphOHLCvsDSet* bars = m_doc.OHLCvsDSetFactory();
        EXPECT_NE(bars, held);
        EXPECT_EQ(closes(bars), expected[step - 1]) << set.GetName().toStdString();
        EXPECT_EQ(closes(held), expected[step - 2]);
        // The holder lets go of the old set and takes the new one.
        bars->AddRef();
        held->Release();
        held = bars;
    }
    held->Release();
}

// The next data sets are read ahead while a step's bars are in use; a step still
// gives what its data set holds when it is delivered: bars written after the
// read ahead (the page file replaced, or rewritten in place) are the ones it
// gets, a data set removed from the folder meanwhile is passed over without a
// report, and the walk keeps its order.
TEST_F(ScanDoc, AStepGivesTheBarsItsDataSetHoldsWhenItIsDeliveredNotWhenItWasReadAhead)
{
    auto closes = [&] {
        QList<double> days;
        for (const OHLCvsDSet& b : m_doc.OHLCvsDSetFactory()->GetOHLCvsDataset())
            if (b.unit == u'D')
                days << b.close;
        return days;
    };
    const QString jklFile = PageFile(QStringLiteral("JKL.VdeskOHLCvs"));
    const QByteArray jklBytes = ReadFile(jklFile);
    QelpeventCapture reports;
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    DovraField set;
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 1);   // ABC; DEF, GHI and JKL are read ahead
    EXPECT_EQ(closes(), (QList<double>{10, 11}));
    // DEF gets a third day through the store: paged in, changed, written, unloaded.
    const DovraField def = m_market.SelectObject(QStringLiteral("F1\\DEF"));
    ASSERT_TRUE(m_store->PageInDataset(def.GetQelpos()));
    AddBar(def, 2020, 1, 6, 25.0);
    m_store->PageFlags(def, VantroMgr::PageModified, 0);
    ASSERT_TRUE(m_store->PageOutDataset(def.GetQelpos(), true));
    // GHI leaves the folder.
    m_market.SelectObject(QStringLiteral("F1\\F2")).Delete(QStringLiteral("GHI"));
    // JKL's file is written again in place with ABC's bars (same layout, same size).
    const QByteArray abcBytes = ReadFile(SetFile());
    ASSERT_EQ(abcBytes.size(), jklBytes.size());
    {
        QFile f(jklFile);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(abcBytes);
    }
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 2);
    EXPECT_EQ(set.GetName(), QStringLiteral("DEF"));
    EXPECT_EQ(closes(), (QList<double>{20, 21, 25}));
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 3);
    EXPECT_EQ(set.GetName(), QStringLiteral("JKL"));
    EXPECT_EQ(closes(), (QList<double>{10, 11}));
    EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);
    EXPECT_EQ(m_doc.SkippedCount(), 0);
    EXPECT_EQ(reports.Count(), 0u);
}

// A walk set up again while data sets are read ahead starts from the first data
// set, in order, with nothing of the earlier walk's reads.
TEST_F(ScanDoc, AWalkSetUpAgainInTheMiddleStartsOverInOrder)
{
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    DovraField set;
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 1);
    ASSERT_EQ(m_doc.GetNextScanDataset(set), 2);
    m_doc.ResetDatasetScan();
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ\\F1")), 0);
    EXPECT_EQ(Walk(), (QStringList{"DEF", "GHI"}));
    m_doc.ResetDatasetScan();
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    EXPECT_EQ(Walk(), (QStringList{"ABC", "DEF", "GHI", "JKL"}));
}

TEST_F(ScanDoc, ABrokenPageFileIsReportedSkippedAndNeverWritten)
{
    const QString broken = PageFile(QStringLiteral("F1.Vdeskfolder/DEF.VdeskOHLCvs"));
    ASSERT_TRUE(QFile::exists(broken));
    WriteFile(broken, QByteArray("not a page file"));
    Reopen();
    QelpeventCapture reports;
    ASSERT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
    EXPECT_EQ(Walk(), (QStringList{"ABC", "GHI", "JKL"}));
    EXPECT_EQ(m_doc.SkippedCount(), 1);
    ASSERT_EQ(reports.Count(), 1u);
    const Qelpevent e = reports.Events().front();
    // The store's own page-in event, with its advice, reported by the step.
    EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("Dataset page file cannot be loaded\nPrices\\Land1\\XYZ\\F1\\DEF")))
        << e.GetMessage().toStdString();
    EXPECT_EQ(e.GetAdvice().size(), 2);
    m_store->Save();
    EXPECT_EQ(ReadFile(broken), QByteArray("not a page file"));
}

// A page file that goes away or changes into something unreadable while the
// scan runs (after its set-up, before its step) is reported and skipped; it never
// pages in as an empty data set, never makes the step wait (a FIFO), and nothing
// is written in its place. The walk runs in a child with an alarm, so a step
// that waits fails the test instead of hanging it.
TEST_F(ScanDoc, APageFileLostDuringTheScanIsReportedAndSkipped)
{
    const QString page = PageFile(QStringLiteral("F1.Vdeskfolder/DEF.VdeskOHLCvs"));
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* reported;   // the start of the step's report
    } cases[] = {
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(page)); }, "Dataset page file is missing"},
        {"a FIFO", [&] {
             ASSERT_TRUE(QFile::remove(page));
             ASSERT_EQ(::mkfifo(QFile::encodeName(page).constData(), 0600), 0);
         }, "Dataset page file cannot be loaded"},
        {"a link to /dev/zero", [&] {
             ASSERT_TRUE(QFile::remove(page));
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), page));
         }, "Dataset page file cannot be loaded"},
    };
    const QByteArray good = ReadFile(page);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(page);
        WriteFile(page, good);
        Reopen();
        // A document of its own per store: a document never outlives its store.
        CWSAdvisorScanDoc doc{nullptr};
        doc.SetNode(m_scan);
        ASSERT_EQ(doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
        c.spoil();
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10);
            QelpeventCapture reports;
            QStringList names;
            DovraField set;
            while (doc.GetNextScanDataset(set) > 0)
                names << set.GetName();
            const bool walked = names == QStringList{"ABC", "GHI", "JKL"} && doc.SkippedCount() == 1;
            const bool reported = reports.Count() == 1u
                                  && reports.Events().front().GetMessage().startsWith(QString::fromLatin1(c.reported)
                                                                                      + QStringLiteral("\nPrices\\Land1\\XYZ\\F1\\DEF"));
            if (reports.Count() > 0)
                std::fprintf(stderr, "%s\n", qPrintable(reports.Events().front().GetMessage()));
            m_store->Save();
            ::_exit(walked && reported ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status)) << "the step waited on the page file (signal " << WTERMSIG(status) << ")";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        struct stat st;
        const bool present = ::lstat(QFile::encodeName(page).constData(), &st) == 0;
        EXPECT_EQ(present, QString(c.name) != "deleted") << "nothing is written in the lost file's place";
    }
}

TEST_F(ScanDoc, SetUpFailuresNameTheStoreOrThePath)
{
    {
        QelpeventCapture reports;
        EXPECT_EQ(m_doc.InitDatasetScan(QStringLiteral("Nowhere\\Land1")), -1);
        ASSERT_EQ(reports.Count(), 1u);
        const Qelpevent e = reports.Events().front();
        EXPECT_EQ(e.GetModule(), QStringLiteral("CWSAdvisorScanDoc::InitDatasetScan"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Requested Datastore service[Nowhere] not loaded"));
        EXPECT_EQ(e.GetAdvice(), QStringList{QStringLiteral("Refer Ribbon Bar >> Attachments Tab >> Datastore for connecting datastore services")});
    }
    {
        QelpeventCapture reports;
        ClearQelpevent();
        EXPECT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\NoMarket")), -1);
        EXPECT_EQ(reports.Count(), 0u);   // recorded, not reported
        const Qelpevent* last = GetQelpevent();
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetMessage(), QStringLiteral("Prices\\Land1\\NoMarket\nRequested scan dataset does not exist in Datastore[Prices\\Land1\\NoMarket]"));
        // The store stays set: nothing until a reset.
        EXPECT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
        DovraField set;
        EXPECT_EQ(m_doc.GetNextScanDataset(set), -1);
        m_doc.ResetDatasetScan();
        EXPECT_EQ(m_doc.InitDatasetScan(QStringLiteral("Prices\\Land1\\XYZ")), 0);
        EXPECT_EQ(m_doc.GetNextScanDataset(set), 1);
    }
}

// An advisor map double: one map "Experts" mapping `dir`, script nodes by path.
struct MapsDouble : WSAdvisorMaps {
    QString dir;
    QMap<QString, QString> files;   // path -> file
    std::optional<WSMappedScript> FindScript(const QString& path, QString& why) const override
    {
        if (Dovra_GetRootname(path).compare(QStringLiteral("Experts"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (!files.contains(path)) {
            why = QStringLiteral("Scanner path [%1] does not exist in Python Experts[Experts]").arg(path);
            return std::nullopt;
        }
        return WSMappedScript{files.value(path), dir};
    }
    QStringList MappedDirs() const override { return {dir}; }
};

TEST_F(ScanDoc, TheScriptComesFromAnAttachedMapAndPassesTheMappedRule)
{
    QTemporaryDir mapped;
    const QString script = mapped.filePath(QStringLiteral("sel.pys"));
    WriteFile(script, "x = 1\n");
    WriteFile(mapped.filePath(QStringLiteral("chart.pya")), "x = 2\n");
    WriteFile(m_dir.filePath(QStringLiteral("outside.pys")), "x = 3\n");
    ASSERT_TRUE(QFile::link(m_dir.filePath(QStringLiteral("outside.pys")), mapped.filePath(QStringLiteral("link.pys"))));
    auto attach = [&](const QString& path) {
        return Qelpevent_Capture(QStringLiteral("test"), [&] { m_doc.AttachNewScanScript(path); });
    };
    auto load = [&] {
        QByteArray text;
        std::optional<Qelpevent> e = Qelpevent_Capture(QStringLiteral("test"), [&] { text = m_doc.LoadScanScript(); });
        return std::make_pair(text, e);
    };

    // No map attached: refused, nothing changed.
    WS_SetAdvisorMaps(nullptr);
    std::optional<Qelpevent> e = attach(QStringLiteral("Experts\\sel.pys"));
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->GetMessage().endsWith(QStringLiteral("Python Experts map [Experts] is not loaded")));
    EXPECT_TRUE(m_doc.ScanScriptPath().isEmpty());
    EXPECT_TRUE(m_scan.r_Attr().SelectItem(QStringLiteral("EAdvisorScan")).r_data().c_wstr().isEmpty());

    MapsDouble maps;
    maps.dir = mapped.path();
    maps.files = {{QStringLiteral("Experts\\sel.pys"), script},
                  {QStringLiteral("Experts\\chart.pya"), mapped.filePath(QStringLiteral("chart.pya"))},
                  {QStringLiteral("Experts\\link.pys"), mapped.filePath(QStringLiteral("link.pys"))}};
    WS_SetAdvisorMaps(&maps);
    e = attach(QStringLiteral("Experts\\none.pys"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMessage(), QStringLiteral("Experts\\none.pys\nScanner path [Experts\\none.pys] does not exist in Python Experts[Experts]"));

    ASSERT_FALSE(attach(QStringLiteral("Experts\\sel.pys")));
    EXPECT_EQ(m_scan.r_Attr().SelectItem(QStringLiteral("EAdvisorScan")).r_data().c_wstr(), QStringLiteral("Experts\\sel.pys"));
    EXPECT_EQ(m_scan.r_Attr().SelectItem(QStringLiteral("EAdvisorFile")).r_data().c_wstr(), script);
    EXPECT_EQ(load().first, QByteArray("x = 1\n"));

    // The stored file is never trusted: the map is asked again at each load.
    m_scan.r_Attr().DeclareItem(QStringLiteral("EAdvisorFile"), DovraData(m_dir.filePath(QStringLiteral("outside.pys"))), 1);
    EXPECT_EQ(load().first, QByteArray("x = 1\n"));

    struct Row { const char* name; const char* path; const char* why; };
    for (const Row& row : {Row{"wrong extension", "Experts\\chart.pya", "is not a scan script"},
                           Row{"link leaving the folder", "Experts\\link.pys", "lies outside its mapped folder"}}) {
        ASSERT_FALSE(attach(QString::fromLatin1(row.path))) << row.name;
        auto [text, failure] = load();
        ASSERT_TRUE(failure) << row.name;
        EXPECT_TRUE(text.isEmpty()) << row.name;
        EXPECT_TRUE(failure->GetMessage().contains(QString::fromLatin1(row.why))) << row.name << ": " << failure->GetMessage().toStdString();
        EXPECT_EQ(failure->GetAdvice(), QStringList{WS_ScriptRefusalAdvice()}) << row.name;
    }
    WS_SetAdvisorMaps(nullptr);
    // Opened again with the map gone: the stored path is shown, not run.
    CWSAdvisorScanDoc again(nullptr);
    again.SetNode(m_scan);
    EXPECT_EQ(again.ScanScriptPath(), QStringLiteral("Experts\\link.pys"));
    EXPECT_THROW(again.LoadScanScript(), Qelpevent);
}

} // namespace
