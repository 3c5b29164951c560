// Opening, paging and saving a store on real folders.
#include "DovraNodeImpl.h"
#include "Qelpevent.h"
#include "WSWorkspace.h"
#include "ZQStoreTestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <functional>

using namespace ZQTest;

namespace {

using ZQStorePaging = StoreFixture;

TEST_F(ZQStorePaging, NewStoreNamesItsRootAfterTheFolderAndWritesTheRootFile)
{
    ZQStore store;
    const QString folder = m_dir.filePath(QStringLiteral("Exch.Prices"));
    store.New(folder, nullptr);
    EXPECT_EQ(store.Root().GetName(), "Exch");
    EXPECT_TRUE(QFileInfo::exists(folder + "/Vdeskzqs.Vdeskroot"));
    EXPECT_TRUE(ZQStore::Has(store.Root(), "$ZQStore"));
    EXPECT_TRUE(ZQStore::Has(store.Root(), "$WSEvent"));
    EXPECT_EQ(store.Title(), "Datastore Attachment - Exch");
    EXPECT_EQ(WS_SelectDStore("Exch"), store.Mgr());
}

TEST_F(ZQStorePaging, NewAcceptsAnEmptyFolderAndRefusesOneThatHoldsFilesOrAStore)
{
    const QString empty = m_dir.filePath("Empty");
    QDir().mkpath(empty);
    ZQStore a;
    EXPECT_NO_THROW(a.New(empty, nullptr));

    const QString busy = m_dir.filePath("Busy");
    WriteFile(busy + "/notes.txt", "x");
    ZQStore b;
    EXPECT_THROW(b.New(busy, nullptr), Qelpevent);
    EXPECT_FALSE(b.HasStore());

    ZQStore c;
    try {
        c.New(m_folder, nullptr);
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_TRUE(e.GetAdvice().join("\n").contains("Attach")) << qPrintable(e.Text());
    }
}

TEST_F(ZQStorePaging, NewDataSetStartsPagedInWithAnEmptyPageFile)
{
    const DovraField set = m_store->NewOHLCvs(m_market);
    ASSERT_EQ(set.GetName(), "OHLCvs");
    EXPECT_EQ(Flags(set) & (VantroMgr::PagedIn | VantroMgr::PagedOut), unsigned(VantroMgr::PagedIn));
    EXPECT_EQ(set.GetCount(), 0);
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/OHLCvs.VdeskOHLCvs",
                                                       VantroMgr::ModeOpen));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetRootname(), "OHLCvs");
    EXPECT_TRUE(ZQStore::Has(file->GetRoot(), "$OHLCvs"));
    EXPECT_EQ(file->GetRoot().GetCount(), 0);
}

TEST_F(ZQStorePaging, ChangedBarsRoundTripThroughThePageFileAndNeverReachTheRootFile)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    // The root file holds the node without bars.
    std::unique_ptr<VantroMgr> raw(VantroMgr::Factory(m_folder + "/Vdeskzqs.Vdeskroot", VantroMgr::ModeOpen));
    ASSERT_TRUE(raw);
    const DovraField rawSet = raw->GetRoot().SelectObject("Land1\\XYZ\\ABC");
    ASSERT_FALSE(rawSet.IsVoid());
    EXPECT_EQ(rawSet.GetCount(), 0);
    // Memory keeps the bars after the save.
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 3, 2), 12.5);

    Reopen();
    EXPECT_EQ(m_set.GetCount(), 0);
    EXPECT_TRUE(Flags(m_set) & VantroMgr::PagedOut);
    ASSERT_TRUE(m_store->Mgr()->PageIn(m_set));
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 3, 2), 12.5);
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedIn));
}

TEST_F(ZQStorePaging, MissingPageFileKeepsItemsAndMarksModifiedAndPagedIn)
{
    QFile::remove(SetFile());
    Reopen();
    AddBar(m_set, 2021, 1, 4, 3.0);   // an older store kept this bar in the tree
    m_store->PageFlags(m_set, 0, 7);
    ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PageModified | VantroMgr::PagedIn));
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2021, 1, 4), 3.0);
    m_store->Save();
    EXPECT_TRUE(QFileInfo::exists(SetFile()));
}

TEST_F(ZQStorePaging, UnchangedPageOutWritesNothingAndUnloadStillDropsItems)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    const QByteArray before = ReadFile(SetFile());
    const QDateTime stamp = QFileInfo(SetFile()).lastModified();
    ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
    EXPECT_EQ(ReadFile(SetFile()), before);
    EXPECT_EQ(QFileInfo(SetFile()).lastModified(), stamp);
    EXPECT_EQ(m_set.GetCount(), 0);
    EXPECT_EQ(Flags(m_set) & 7u, unsigned(VantroMgr::PagedOut));
}

TEST_F(ZQStorePaging, UnchangedStoreIsNeverRewritten)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    Reopen();   // writes the "Filename" of this folder once
    m_store->SaveIfChanged();
    m_store.reset();   // closed: its writer lock's file is gone too
    const auto before = Snapshot(m_folder);
    Reopen();
    ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));   // reading is no change
    EXPECT_FALSE(m_store->IsChanged());
    EXPECT_FALSE(m_store->SaveIfChanged());
    m_store.reset();
    EXPECT_EQ(Snapshot(m_folder), before);
}

TEST_F(ZQStorePaging, CorruptPageFileIsNeverOverwrittenAndIsKeptAsideOnReCreation)
{
    m_store->Save();
    WriteFile(SetFile(), "not a store file at all");
    Reopen();
    QelpeventCapture capture;
    EXPECT_THROW(m_store->PageInDataset(m_set.GetQelpos()), Qelpevent);
    EXPECT_TRUE(m_store->IsPageFailed(m_set));
    EXPECT_FALSE(Flags(m_set) & VantroMgr::PageModified);
    // A write to the failed data set is refused; the save refuses to drop it.
    AddBar(m_set, 2020, 1, 2, 1.0);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    EXPECT_THROW(m_store->Save(), Qelpevent);
    EXPECT_EQ(ReadFile(SetFile()), QByteArray("not a store file at all"));
    EXPECT_GE(capture.Count(), 1u);

    // Removing and creating the data set again keeps the old file aside.
    EXPECT_TRUE(m_store->Remove(m_set, nullptr));
    m_set = m_store->NewOHLCvs(m_market);
    ASSERT_FALSE(m_set.IsVoid());
    ASSERT_TRUE(m_store->Rename(m_set, "ABC", nullptr));
    EXPECT_EQ(ReadFile(SetFile() + ".corrupt"), QByteArray("not a store file at all"));
}

TEST_F(ZQStorePaging, OlderMarkerBecomesOHLCvsAtTheFirstSave)
{
    m_set.r_Attr().Delete("$OHLCvs");
    m_set.r_Attr().DeclareItem("OHLCv");
    m_store->Save();
    EXPECT_TRUE(m_set.r_Attr().Exists("$OHLCvs"));
    EXPECT_FALSE(m_set.r_Attr().Exists("OHLCv"));
}

TEST_F(ZQStorePaging, PageOutMakesMissingDirectoriesOfPastedItems)
{
    DovraField folder = m_market.r_Desc().PushBack("Pasted");
    folder.r_Attr().DeclareItem("$Folder");
    DovraField set = folder.r_Desc().PushBack("NEW");
    set.r_Attr().DeclareItem("$DataSet");
    set.r_Attr().DeclareItem("$OHLCvs");
    AddBar(set, 2019, 12, 31, 7.0);
    m_store->PageFlags(set, VantroMgr::PageModified | VantroMgr::PagedIn, 0);
    m_store->Save();
    const QString file = m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Pasted.Vdeskfolder/NEW.VdeskOHLCvs";
    ASSERT_TRUE(QFileInfo::exists(file));
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(file, VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2019, 12, 31), 7.0);
}

// A root file the next open would refuse is not written, nor the page file of
// a changed data set before it: the save refuses in the open's words.
TEST_F(ZQStorePaging, SaveOfATreeTooDeepToOpenWritesNothing)
{
    m_store->Save();
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    DovraField deepest = m_market;
    for (int i = 0; i < 1000; ++i) {
        deepest = deepest.r_Desc().PushBack(QStringLiteral("F%1").arg(i));
        deepest.r_Attr().DeclareItem(ZQSKey::Folder);
    }
    const auto before = Snapshot(m_folder);
    try {
        m_store->Save();
        FAIL() << "saved a tree the open refuses";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage().section('\n', 0, 0),
                  QStringLiteral("Cannot save store file \"%1/Vdeskzqs.Vdeskroot\": items nested deeper than 1000 levels")
                      .arg(m_folder));
    }
    EXPECT_EQ(Snapshot(m_folder), before);
    EXPECT_TRUE(m_store->IsChanged());
    // Once the chain is gone the same save writes the bars.
    m_market.SelectItem("F0").Drop();
    m_store->Save();
    Reopen();
    m_store->PageInDataset(m_set.GetQelpos());
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 3, 2), 12.5);
}

TEST_F(ZQStorePaging, OpenRefusesBadRootsWithoutChangingAnything)
{
    m_store->Save();
    m_store.reset();
    // A root without "$ZQStore".
    {
        const QString foreign = m_dir.filePath("Foreign");
        QDir().mkpath(foreign);
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(foreign + "/Vdeskzqs.Vdeskroot", VantroMgr::ModeCreateKind));
        ASSERT_TRUE(mgr->Save());
        const auto before = Snapshot(foreign);
        for (bool restore : {false, true}) {
            std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(m_dir.filePath("W.Vdeskws"), VantroMgr::ModeCreateKind));
            ws->GetRoot().r_Attr().DeclareItem("ZQStore").r_Desc().PushBack("ZQS", foreign);
            ZQStore store;
            try {
                restore ? store.Restore(foreign, ws.get()) : store.Open(foreign, nullptr);
                FAIL();
            } catch (const Qelpevent& e) {
                EXPECT_TRUE(e.GetMessage().contains("Invalid or corrupted Tickmoor Data Store file")) << qPrintable(e.Text());
            }
            EXPECT_FALSE(store.HasStore());
            EXPECT_EQ(Snapshot(foreign), before);
        }
    }
    // A corrupt and a truncated root file, and a missing folder.
    const QByteArray good = ReadFile(m_folder + "/Vdeskzqs.Vdeskroot");
    for (const QByteArray& bad : {QByteArray("garbage"), good.left(good.size() / 2)}) {
        WriteFile(m_folder + "/Vdeskzqs.Vdeskroot", bad);
        ZQStore store;
        EXPECT_THROW(store.Open(m_folder, nullptr), Qelpevent);
        EXPECT_EQ(ReadFile(m_folder + "/Vdeskzqs.Vdeskroot"), bad);
    }
    ZQStore missing;
    EXPECT_THROW(missing.Open(m_dir.filePath("Nowhere"), nullptr), Qelpevent);
    EXPECT_TRUE(g_lstDStores().isEmpty());
}

TEST_F(ZQStorePaging, SecondStoreWithTheSameRootNameIsRefused)
{
    m_store->Save();
    const QString copy = m_dir.filePath("Other/Prices");
    QDir().mkpath(copy);
    QFile::copy(m_folder + "/Vdeskzqs.Vdeskroot", copy + "/Vdeskzqs.Vdeskroot");
    ZQStore second;
    try {
        second.Open(copy, nullptr);
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), "CVantrodeskApp::InsertDStore");
    }
    EXPECT_FALSE(second.HasStore());
    EXPECT_EQ(g_lstDStores().size(), 1);
}

TEST_F(ZQStorePaging, WorkspaceStateIsFoundIgnoringCaseRecordedOnceAndDropped)
{
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(m_dir.filePath("W.Vdeskws"), VantroMgr::ModeCreateKind));
    EXPECT_EQ(ZQStore::FindCustomState(ws.get(), m_folder), 0);
    m_store->SaveCustomState(ws.get());
    m_store->SaveCustomState(ws.get());
    const DovraField list = ws->GetRoot().r_Attr().SelectItem("ZQStore");
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Child(0).GetName(), "ZQS");
    EXPECT_NE(ZQStore::FindCustomState(ws.get(), m_folder.toUpper()), 0);
    // A relative entry is taken against the workspace's folder.
    list.r_Desc().PushBack("ZQS", "Relative");
    EXPECT_NE(ZQStore::FindCustomState(ws.get(), m_dir.filePath("relative")), 0);
    m_store->DropCustomState(ws.get());
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ZQStore::FindCustomState(ws.get(), m_folder), 0);
}

TEST_F(ZQStorePaging, RestoreNeedsTheWorkspaceEntry)
{
    m_store->Save();
    m_store.reset();
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(m_dir.filePath("W.Vdeskws"), VantroMgr::ModeCreateKind));
    ZQStore store;
    EXPECT_THROW(store.Restore(m_folder, ws.get()), Qelpevent);
    ws->GetRoot().r_Attr().DeclareItem("ZQStore").r_Desc().PushBack("ZQS", "Prices");
    EXPECT_NO_THROW(store.Restore(m_folder, ws.get()));
    EXPECT_TRUE(store.HasStore());
}

TEST_F(ZQStorePaging, ParentCountryGivesItsImportFormats)
{
    m_country.r_Attr().DeclareItem("ImportFormats").r_data() = "EoD";
    EXPECT_EQ(ZQStore::GetParentCountry(m_set).r_data().c_wstr(), "EoD");
    try {
        ZQStore::GetParentCountry(m_store->Root());
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), "Item has no Country parent");
    }
}

} // namespace

namespace {

TEST(ZQStoreForeign, UnsafeNamesInAStoreFileAreRefusedAndNothingLeavesTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Evil/Store");
    QDir().mkpath(folder);
    {
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(folder + "/Vdeskzqs.Vdeskroot", VantroMgr::ModeCreateKind,
                                                          VantroMgr::KindDataStore, 0));
        DovraField root = mgr->GetRoot();
        root.r_Attr().DeclareItem("$ZQStore");
        root.r_Attr().DeclareItem("$WSEvent");
        DovraField country = root.r_Desc().PushBack("Land");
        country.r_Attr().DeclareItem("$Country");
        country.r_Attr().DeclareItem("$Folder");
        DovraField market = country.r_Desc().PushBack("../../..");
        market.r_Attr().DeclareItem("$Market");
        market.r_Attr().DeclareItem("$Folder");
        DovraField set = market.r_Desc().PushBack("../escape");
        set.r_Attr().DeclareItem("$DataSet");
        set.r_Attr().DeclareItem("$OHLCvs");
        AddBar(set, 2020, 1, 2, 5.0);   // bars left in the root file by the writer
        ASSERT_TRUE(mgr->Save());
    }
    const auto before = Snapshot(dir.path());
    ZQStore store;
    store.Open(folder, nullptr);
    const DovraField set = store.Root().Child(0).Child(0).Child(0);   // names hold '/', so no path lookup
    ASSERT_FALSE(set.IsVoid());
    try {
        store.PageInDataset(set.GetQelpos());
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), "ZQStoreView::GetDatasetPath");
    }
    QelpeventCapture capture;
    EXPECT_THROW(store.Save(), Qelpevent) << "the bars cannot reach a page file, so the root file is kept";
    EXPECT_GE(capture.Count(), 1u);
    EXPECT_THROW(store.NewOHLCvs(set.GetParent()), Qelpevent);
    // Only the root file may have changed ("Filename" written by the open);
    // nothing else appeared but the writer lock held while the store is open.
    auto after = Snapshot(dir.path());
    QStringList expected = before.keys();
    expected << QStringLiteral("/Evil/Store/Vdeskzqs.Vdeskroot.lock");
    expected.sort();
    EXPECT_EQ(after.keys(), expected);
}

} // namespace

namespace {

TEST_F(ZQStorePaging, BarsThatAnOlderStoreKeptInItsRootFileMoveToThePageFile)
{
    m_store->Save();
    m_store.reset();
    const QString rootFile = m_folder + "/Vdeskzqs.Vdeskroot";
    {
        std::unique_ptr<VantroMgr> raw(VantroMgr::Factory(rootFile, VantroMgr::ModeOpen));
        const DovraField set = raw->GetRoot().SelectObject("Land1\\XYZ\\ABC");
        set.r_Attr().Delete("$OHLCvs");
        set.r_Attr().DeclareItem("$OHLCv");
        AddBar(set, 2018, 7, 2, 9.5);
        ASSERT_TRUE(raw->Save());
    }
    Reopen();
    EXPECT_TRUE(m_store->IsChanged());
    m_store->Save();
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2018, 7, 2), 9.5);
    std::unique_ptr<VantroMgr> raw(VantroMgr::Factory(rootFile, VantroMgr::ModeOpen));
    const DovraField set = raw->GetRoot().SelectObject("Land1\\XYZ\\ABC");
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(set.r_Attr().Exists("$OHLCvs"));
}

} // namespace

namespace ZQStorePagingReads {

// Counts the reads of one store file (VantroMgr::Factory opening it).
class ReadCounter
{
public:
    explicit ReadCounter(const QString& file)
    {
        s_file = QDir::cleanPath(file);
        s_reads = 0;
        Dovra_detail::LoadHook = [](const QString& path) { s_reads += QDir::cleanPath(path) == s_file; };
    }
    ~ReadCounter() { Dovra_detail::LoadHook = nullptr; }
    int Reads() const { return s_reads; }

private:
    static inline QString s_file;
    static inline int s_reads = 0;
};

// A page file as another program may have written it: an own item ahead of the
// bars, the days out of order, and a day holding a short position.
void WriteOddPageFile(const QString& path)
{
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(path, VantroMgr::ModeCreateKind, VantroMgr::KindDataStore));
    ASSERT_TRUE(file);
    const DovraField root = file->GetRoot();
    root.r_name().c_name(QStringLiteral("ABC"));
    root.r_Attr().DeclareItem(QStringLiteral("$OHLCvs"));
    root.DeclareItem(QStringLiteral("Notes")).r_data() = DovraData(QStringLiteral("kept"));
    StoredBar shorted = StoredBar_Make(20200302, 1, 2, 0.5, 1.5, 100);
    shorted.bHasShorts = true;
    shorted.dShorts = 5;
    shorted.nShortsShare = 3;
    root.DeclareItem(QStringLiteral("Y2020")).DeclareItem(QStringLiteral("M03")).DeclareItem(QStringLiteral("D02")).r_data() =
        DovraData(StoredBar_Encode(shorted), DovraType_Bars);
    AddBar(root, 2020, 3, 1, 7.0);
    ASSERT_TRUE(file->Save());
}

StoredBar BarOf(const DovraField& set, const char* path)
{
    StoredBar bar;
    const DovraField day = set.SelectObject(QString::fromLatin1(path));
    EXPECT_FALSE(day.IsVoid()) << path;
    if (!day.IsVoid())
        EXPECT_TRUE(StoredBar_Decode(day.r_data().c_blob(), bar)) << path;
    return bar;
}

class ZQStorePageReads : public StoreFixture
{
protected:
    QString MarketFolder() const { return m_folder + QStringLiteral("/Land1.Vdeskcountry/XYZ.Vdeskmarket"); }
    // Pages ABC in, changes it as an editor may (a day's record replaced by one
    // without the short position, a day deleted, a day added) and pages it out;
    // `between` runs after the page-in.
    void ChangeAndPageOut(const std::function<void()>& between = {})
    {
        ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
        if (between)
            between();
        const DovraField month = m_set.SelectObject(QStringLiteral("Y2020\\M03"));
        ASSERT_FALSE(month.IsVoid());
        month.SelectItem(QStringLiteral("D02")).r_data() =
            DovraData(StoredBar_Encode(StoredBar_Make(20200302, 1, 2, 0.5, 9, 100)), DovraType_Bars);
        month.Delete(QStringLiteral("D01"));
        AddBar(m_set, 2020, 3, 3, 4.0);
        m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
        ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
    }
    // Puts `bytes` in place as a new file (a new inode), as a writer that renames does.
    void Replace(const QString& path, const QByteArray& bytes)
    {
        WriteFile(path + QStringLiteral(".new"), bytes);
        ASSERT_TRUE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()) == 0);
    }
};

// The page-out of a data set paged in from an unchanged page file merges into
// the tree read then, not into the file read again; the file it writes has the
// bytes the read again gives, merge rules and all: the day deleted in memory
// and the short position stay, the own item goes after the bars.
TEST_F(ZQStorePageReads, APageOutMergesIntoThePageFileAsReadWithoutReadingItAgain)
{
    m_store->Save();
    m_store.reset();
    WriteOddPageFile(SetFile());
    const QByteArray original = ReadFile(SetFile());
    Reopen();
    ReadCounter counter(SetFile());
    ChangeAndPageOut();
    EXPECT_EQ(counter.Reads(), 1) << "read again at the page-out";
    const QByteArray skipped = ReadFile(SetFile());

    // The same change where the page-out has to read the file again (it was
    // replaced, with the same bytes, after the page-in).
    Replace(SetFile(), original);
    Reopen();
    ReadCounter again(SetFile());
    ChangeAndPageOut([&] { Replace(SetFile(), original); });
    EXPECT_EQ(again.Reads(), 2);
    EXPECT_EQ(ReadFile(SetFile()), skipped);

    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    const DovraField root = page->GetRoot();
    EXPECT_DOUBLE_EQ(BarOf(root, "Y2020\\M03\\D01").dClose, 7.0);
    const StoredBar d02 = BarOf(root, "Y2020\\M03\\D02");
    EXPECT_DOUBLE_EQ(d02.dClose, 9.0);
    EXPECT_TRUE(d02.bHasShorts);
    EXPECT_DOUBLE_EQ(d02.dShorts, 5.0);
    EXPECT_DOUBLE_EQ(BarOf(root, "Y2020\\M03\\D03").dClose, 4.0);
    ASSERT_EQ(root.GetCount(), 2);
    EXPECT_EQ(root.Child(0).GetName(), "Y2020");
    EXPECT_EQ(root.Child(1).GetName(), "Notes");
    EXPECT_EQ(root.Child(1).r_data().c_wstr(), "kept");
}

// Someone else writes the page file after the page-in: the page-out reads it
// again and keeps that writer's day beside its own.
TEST_F(ZQStorePageReads, APageFileChangedOnDiskAfterItWasReadIsReadAgain)
{
    struct Case {
        const char* name;
        bool inPlace;   // the same file rewritten; otherwise a new file renamed over it
        int day;        // of March 2020, that the other writer adds
    };
    const Case cases[] = {{"rewritten in place", true, 5}, {"replaced by a rename", false, 6}};
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        ReadCounter counter(SetFile());
        ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
        {
            const QString other = m_dir.filePath(QStringLiteral("other.VdeskOHLCvs"));
            std::unique_ptr<VantroMgr> file(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
            ASSERT_TRUE(file);
            AddBar(file->GetRoot(), 2020, 3, c.day, 8.0);
            ASSERT_TRUE(file->Save(other));
            if (c.inPlace)
                WriteFile(SetFile(), ReadFile(other));
            else
                Replace(SetFile(), ReadFile(other));
        }
        AddBar(m_set, 2020, 3, 3, 4.0);
        m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
        ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
        EXPECT_EQ(counter.Reads(), 3);   // the page-in, the other writer's, the page-out's
        std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
        ASSERT_TRUE(page);
        EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 2), 12.5);
        EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 3), 4.0);
        EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, c.day), 8.0);
    }
}

// Runs the event loop until `done`, for at most ten seconds.
bool RunUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// The tree a page-in read is kept for the data set's next page-out only for a
// while: unused past its life it goes by itself, with no paging call (the bars
// of a data set a chart only reads are not held twice), and the page-out then
// reads the file again and writes the bytes the merge into the kept tree gave.
TEST_F(ZQStorePageReads, AReadPageFileUnusedPastItsLifeGoesAndThePageOutReadsItAgain)
{
    m_store->Save();
    m_store.reset();
    WriteOddPageFile(SetFile());
    const QByteArray original = ReadFile(SetFile());
    Reopen();
    ReadCounter counter(SetFile());
    ChangeAndPageOut([&] {
        EXPECT_EQ(m_store->KeptPageFiles(), 1);
        EXPECT_EQ(m_store->KeptPageFileBytes(), original.size());
    });
    EXPECT_EQ(counter.Reads(), 1);
    EXPECT_EQ(m_store->KeptPageFiles(), 0) << "unloaded";
    const QByteArray merged = ReadFile(SetFile());

    Replace(SetFile(), original);
    Reopen();
    ReadCounter again(SetFile());
    ChangeAndPageOut([&] {
        ASSERT_EQ(m_store->KeptPageFiles(), 1);
        m_store->SetKeptPageLife(std::chrono::milliseconds(20));
        EXPECT_TRUE(RunUntil([&] { return m_store->KeptPageFiles() == 0; })) << "dropped while nothing pages";
    });
    EXPECT_EQ(again.Reads(), 2) << "read again at the page-out";
    EXPECT_EQ(ReadFile(SetFile()), merged);
}

// A save keeps the trees it wrote for the next page-out of each data set: merged
// into while young (a bulk import writing every data set again reads none), gone
// once unused past their life.
TEST_F(ZQStorePageReads, TreesASaveWroteServeThePageOutsWhileYoungAndGoAfterTheirLife)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    EXPECT_EQ(m_store->KeptPageFiles(), 1);
    EXPECT_EQ(m_store->KeptPageFileBytes(), QFileInfo(SetFile()).size());
    ReadCounter counter(SetFile());
    const auto writeDay = [&](int day, double close) {
        AddBar(m_set, 2020, 3, day, close);
        m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
        ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), false));
    };
    writeDay(3, 4.0);
    writeDay(4, 5.0);
    EXPECT_EQ(counter.Reads(), 0);
    EXPECT_EQ(m_store->KeptPageFiles(), 1);

    m_store->SetKeptPageLife(std::chrono::milliseconds(20));
    EXPECT_TRUE(RunUntil([&] { return m_store->KeptPageFiles() == 0; }));
    writeDay(5, 6.0);
    EXPECT_EQ(counter.Reads(), 1);
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 2), 12.5);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 3), 4.0);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 4), 5.0);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 5), 6.0);
}

// A file last written an hour ago, as a killed save leaves its temporary.
void WriteAged(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("partial");
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
}

// Under the store's lock no other writer can leave temporaries: its folders
// are read for those of dead writers at the first save in each after the store
// is opened (every page file's, not only the one saved), and not at later saves.
TEST_F(ZQStorePageReads, DeadWritersTemporariesGoAtTheFirstSaveInAFolderOnly)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    const DovraField def = m_store->NewOHLCvs(m_market);
    ASSERT_TRUE(m_store->Rename(def, QStringLiteral("DEF"), nullptr));
    m_store->Save();
    m_store.reset();
    const QString own = MarketFolder() + QStringLiteral("/ABC.VdeskOHLCvs.tmp.a1B2c3");
    const QString other = MarketFolder() + QStringLiteral("/DEF.VdeskOHLCvs.tmp.Q1w2E3");
    WriteAged(own);
    WriteAged(other);

    Reopen();
    auto saveABC = [&](double close) {
        ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
        AddBar(m_set, 2020, 3, 3, close);
        m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
        ASSERT_TRUE(m_store->PageOutDataset(m_set.GetQelpos(), true));
    };
    saveABC(1.0);
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_FALSE(QFile::exists(other));

    // One the folder would show if it were read again stays while the store is open.
    const QString later = MarketFolder() + QStringLiteral("/ABC.VdeskOHLCvs.tmp.Z9y8X7");
    WriteAged(later);
    saveABC(2.0);
    EXPECT_TRUE(QFile::exists(later));
    m_store.reset();
    Reopen();
    saveABC(3.0);
    EXPECT_FALSE(QFile::exists(later));
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 3), 3.0);
}

} // namespace ZQStorePagingReads
