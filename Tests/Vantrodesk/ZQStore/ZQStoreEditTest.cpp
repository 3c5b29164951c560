// Item creation and removal, clipboard and exchange files, renaming, property lists.
#include "Qelpevent.h"
#include "WSWorkspace.h"
#include "ZQStoreProps.h"
#include "ZQStoreTestSupport.h"

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

using namespace ZQTest;

namespace {

using ZQStoreEdit = StoreFixture;

TEST_F(ZQStoreEdit, CountriesTakeTheFirstFreeOfTenNamesWithTheirDirectories)
{
    ZQStore store;
    const QString folder = m_dir.filePath("Fresh");
    store.New(folder, nullptr);
    EXPECT_EQ(store.NewCountry(store.Root()).GetName(), "Country");
    EXPECT_EQ(store.NewCountry(store.Root()).GetName(), "Country(0)");
    EXPECT_TRUE(QFileInfo(folder + "/Country.Vdeskcountry").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/Country(0).Vdeskcountry").isDir());
    // Two countries exist already and the loop adds eight, for i from 2 to 9, which uses up the
    // ten names.
    for (int i = 2; i < 10; ++i)
        EXPECT_FALSE(store.NewCountry(store.Root()).IsVoid());
    // Files and directories are both recorded, since a refused eleventh country must leave neither
    // a new file nor an empty directory behind.
    const auto before = Snapshot(folder);
    const int dirs = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    EXPECT_TRUE(store.NewCountry(store.Root()).IsVoid());
    EXPECT_EQ(store.Root().GetCount(), 10);
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), dirs);
    EXPECT_EQ(Snapshot(folder), before);
}

TEST_F(ZQStoreEdit, CreationFollowsTheKindOfTheParent)
{
    EXPECT_TRUE(m_store->NewOHLCvs(m_set).IsVoid()) << "not on a data set";
    EXPECT_TRUE(m_store->NewMarket(m_market).IsVoid()) << "markets only in countries";
    EXPECT_TRUE(m_store->NewOHLCvs(m_country).IsVoid()) << "data sets only in markets";
    // A folder made in a market takes data sets too, and its directory nests inside the market's
    // with its own suffix.
    const DovraField sub = m_store->NewFolder(m_market);
    ASSERT_EQ(sub.GetName(), "Folder");
    EXPECT_TRUE(QFileInfo(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Folder.Vdeskfolder").isDir());
    const DovraField inSub = m_store->NewOHLCvs(sub);
    ASSERT_EQ(inSub.GetName(), "OHLCvs");
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Folder.Vdeskfolder/OHLCvs.VdeskOHLCvs"));
    const DovraField markup = m_store->NewMarkup(m_country);
    EXPECT_TRUE(QFileInfo(m_folder + "/Land1.Vdeskcountry/Markup.Vdeskmarkup").isDir());
    const DovraField events = m_store->NewMarkupSet(markup, ZQSKind::EventSet);
    EXPECT_EQ(events.GetName(), "Eventset");
    EXPECT_EQ(ZQStore::ItemTypeText(events), "Events");
    EXPECT_EQ(ZQStore::ItemTypeText(m_set), "OHLCvs");
    EXPECT_EQ(ZQStore::ItemTypeText(m_store->Root()), "Root");
    EXPECT_EQ(ZQStore::ItemTypeText(sub), "Folder");
}

// Remove on a market asks while its tree or its directory holds anything; Yes takes
// the directory with everything in it, No keeps both.
TEST_F(ZQStoreEdit, RemovingAMarketAsksThenTakesItsDirectoryWithAllItHolds)
{
    Asker no;
    no.answer = IDNO;
    EXPECT_FALSE(m_store->Remove(m_market, no.fn()));
    EXPECT_FALSE(m_country.SelectItem("XYZ").IsVoid());
    EXPECT_TRUE(QFileInfo::exists(SetFile()));

    // The data set goes with its page file; a file left in the market's directory
    // (a page file kept aside) still makes the market non-empty.
    EXPECT_TRUE(m_store->Remove(m_set, nullptr));
    EXPECT_FALSE(QFileInfo::exists(SetFile()));
    // The tree of the market is empty by now, so this file, which has no item in the tree, is the
    // one thing that makes the removal ask.
    WriteFile(SetFile() + ".corrupt", "kept aside");
    // Without an asker there is nobody to say Yes, and that counts as No: the call returns false
    // and the directory stays.
    EXPECT_FALSE(m_store->Remove(m_market, nullptr)) << "removed without the question";
    EXPECT_TRUE(QFileInfo::exists(SetFile() + ".corrupt"));
    Asker yes;
    EXPECT_TRUE(m_store->Remove(m_market, yes.fn()));
    // The list holds exactly one entry, so the question is put once for the whole market and not
    // again for what lies in it.
    EXPECT_EQ(yes.asked, QStringList{"Are you sure you wish to remove a NON-empty Market folder?"});
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket"));
    EXPECT_TRUE(m_country.SelectItem("XYZ").IsVoid());
    EXPECT_TRUE(QFileInfo(m_folder + "/Land1.Vdeskcountry").isDir());
}

// A market reached through a linked country folder lies outside the store's
// folder: its removal is refused before anything goes.
TEST_F(ZQStoreEdit, RemovingThroughALinkedFolderIsRefused)
{
    const QString country = m_folder + "/Land1.Vdeskcountry";
    const QString away = m_dir.filePath("Away");
    // The country directory moves away and a link takes its name. Paths through it still open the
    // same files, so the store has to look at the parts of the path to notice.
    ASSERT_TRUE(QDir().rename(country, away));
    ASSERT_TRUE(QFile::link(away, country));
    const auto before = Snapshot(away);
    // Makes sure the snapshot really contains the page file; an empty snapshot would equal another
    // empty one and prove nothing.
    ASSERT_TRUE(before.contains("/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"));
    Asker yes;
    try {
        m_store->Remove(m_market, yes.fn());
        ADD_FAILURE() << "removed through a link";
    } catch (const Qelpevent& e) {
        const QStringList lines = e.GetMessage().split('\n');
        ASSERT_EQ(lines.size(), 3) << e.GetMessage().toStdString();
        EXPECT_EQ(lines[0], "Failed to delete Datastore mapped Market directory");
        // The message names the part of the path that is the link, relative to the store's folder,
        // and not the market that was to be removed.
        EXPECT_EQ(lines[2], QStringLiteral("[Land1.Vdeskcountry] is a link or a file, not a folder of [%1]").arg(m_folder));
    }
    EXPECT_EQ(Snapshot(away), before);
    // The refusal leaves the tree as whole as the disk: market and data set are still the same
    // items.
    EXPECT_EQ(m_country.SelectItem("XYZ"), m_market);
    EXPECT_EQ(m_market.SelectItem("ABC"), m_set);
}

// A folder mounted inside a market belongs to another file system: the removal
// does not enter it, so what the mount shows survives; the market stays with it,
// and the data set whose page file went leaves the tree.
TEST_F(ZQStoreEdit, AMountInsideAMarketIsNotEntered)
{
    const DovraField sub = m_store->NewFolder(m_market);
    ASSERT_EQ(sub.GetName(), "Folder");
    const QString mountPoint = m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Folder.Vdeskfolder";
    const QString outside = m_dir.filePath("Outside");
    WriteFile(outside + "/keep.txt", "not the store's");
    // A bind mount needs privileges that a test run may lack, so failing to make one skips the
    // test rather than failing it.
    if (::mount(QFile::encodeName(outside).constData(), QFile::encodeName(mountPoint).constData(), nullptr, MS_BIND,
                nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    // The destructor runs on every way out of the test body, a failed ASSERT included, and before
    // the fixture is taken down, so a clean-up of the temporary directory does not reach the
    // outside files through the mount. MNT_DETACH lets go even while the mount is busy.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{QFile::encodeName(mountPoint)};

    Asker yes;
    try {
        m_store->Remove(m_market, yes.fn());
        ADD_FAILURE() << "the market went with a mount inside";
    } catch (const Qelpevent& e) {
        const QStringList lines = e.GetMessage().split('\n');
        ASSERT_EQ(lines.size(), 4) << e.GetMessage().toStdString();
        EXPECT_EQ(lines[0], "Failed to delete Datastore mapped Market directory");
        EXPECT_EQ(lines[2], "Left on disk, and kept in the store:");
        // A mount point cannot be removed as a directory and the system answers EBUSY. The line
        // gives the path relative to the store's folder, then the system's text for that error.
        EXPECT_EQ(lines[3], QStringLiteral("  Land1.Vdeskcountry/XYZ.Vdeskmarket/Folder.Vdeskfolder: %1")
                                .arg(QString::fromLocal8Bit(std::strerror(EBUSY))));
    }
    EXPECT_EQ(ReadFile(outside + "/keep.txt"), "not the store's");
    // The removal got part of the way, and the tree must match what is left: the page file is gone
    // and so is ABC, while Folder and the market still have directories and stay.
    EXPECT_FALSE(QFileInfo::exists(SetFile()));
    EXPECT_EQ(m_country.SelectItem("XYZ"), m_market);
    EXPECT_TRUE(m_market.SelectItem("ABC").IsVoid());
    EXPECT_FALSE(m_market.SelectItem("Folder").IsVoid());
}

TEST_F(ZQStoreEdit, PasteNamesClashesCopyThenCopy2)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    m_store->PageOutDataset(m_set.GetQelpos(), true);   // bars only in the page file
    // The clip is a tree of its own under a root named "ZQStore", with the copied item as its
    // first child, so it can be pasted more than once.
    const DovraField clip = m_store->CopyField(m_set);
    ASSERT_EQ(clip.GetName(), "ZQStore");
    EXPECT_DOUBLE_EQ(BarClose(clip.Child(0), 2020, 3, 2), 12.5) << "copy pages in first";
    const QList<DovraField> first = m_store->Paste(m_market, clip);
    // The same clip is pasted again. "ABC" is taken by the original and "ABC - Copy" by the first
    // paste, so the number 2 comes next.
    const QList<DovraField> second = m_store->Paste(m_market, clip);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(first[0].GetName(), "ABC - Copy");
    EXPECT_EQ(second[0].GetName(), "ABC - Copy(2)");
    m_store->Save();
    // Reading the second copy's own page file shows that the bars travelled with the clip and were
    // saved under the new name, not just shown in the tree.
    const QString copyFile = m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC - Copy(2).VdeskOHLCvs";
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(copyFile, VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2020, 3, 2), 12.5);
}

TEST_F(ZQStoreEdit, PasteOfAnUnsafeNameAddsNothing)
{
    DovraField clip("ZQStore");
    // "Good" is valid and comes first, so a paste that checked names as it went would already have
    // added it when it reached the bad one.
    clip.r_Desc().PushBack("Good").r_Attr().DeclareItem("$Folder");
    DovraField bad = clip.r_Desc().PushBack("Fine");
    bad.r_Attr().DeclareItem("$Folder");
    // The bad name sits one level down in a folder with a valid name, so checking the top items of
    // the clip is not enough. As a path it would climb out of the market's directory.
    DovraField evil = bad.r_Desc().PushBack("../../escape");
    evil.r_Attr().DeclareItem("$DataSet");
    evil.r_Attr().DeclareItem("$OHLCvs");
    const int before = m_market.GetCount();
    EXPECT_THROW(m_store->Paste(m_market, clip), Qelpevent);
    EXPECT_EQ(m_market.GetCount(), before);
}

TEST_F(ZQStoreEdit, TimeSetsAndMarketsCannotBeCopiedButFoldersCan)
{
    const DovraField markup = m_store->NewMarkup(m_country);
    const DovraField times = m_store->NewMarkupSet(markup, ZQSKind::TimeSet);
    // A refused copy is a void field and not an exception, so callers have to test the result
    // before they paste it.
    EXPECT_TRUE(m_store->CopyField(times).IsVoid());
    EXPECT_TRUE(m_store->CopyField(m_store->Root()).IsVoid());
    EXPECT_FALSE(m_store->CopyField(m_store->NewFolder(m_market)).IsVoid());
}

TEST_F(ZQStoreEdit, ExportedDataSetWithBarsImportsIntoAnotherStore)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    // The bars are now in the page file alone, so the export must page them in or it would write
    // an empty data set.
    m_store->PageOutDataset(m_set.GetQelpos(), true);
    const QString file = m_dir.filePath("abc.Vdesk#Dataset");
    m_store->Export(m_set, file);
    std::unique_ptr<VantroMgr> raw(VantroMgr::Factory(file, VantroMgr::ModeOpen));
    ASSERT_TRUE(raw);
    // These two values mark an exchange file, and Import checks both of them: the root's name and
    // the root's data.
    EXPECT_EQ(raw->GetRootname(), "Vdeskws");
    EXPECT_EQ(raw->GetRoot().r_data().c_wstr(), "ZAZezoz");
    raw.reset();

    // The import goes into a new folder because the market already has an ABC. There the name is
    // free and the item keeps it without a copy suffix.
    const DovraField sub = m_store->NewFolder(m_market);
    const QList<DovraField> made = m_store->Import(sub, file);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].GetName(), "ABC");
    EXPECT_DOUBLE_EQ(BarClose(made[0], 2020, 3, 2), 12.5);
    m_store->Save();
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Folder.Vdeskfolder/ABC.VdeskOHLCvs"));
}

TEST_F(ZQStoreEdit, ImportRefusesOtherChunksAndSkipsTradeSets)
{
    struct Case {
        const char* name;
        QString root;
        QString value;
        QString refusal;
    };
    // Each case spoils one of the two marks and keeps the other right, so each refusal is tied to
    // its own check.
    const Case cases[] = {
        {"SqlStoreChunk", "Vdeskws", "DEDuviv", "Dataset import file not .Vdesk#Dataset compatible chunk"},
        {"NotAnExchangeFile", "Other", "ZAZezoz", "Dataset import file not Personnel Data Store compatible"},
    };
    for (const Case& c : cases) {
        const QString file = m_dir.filePath(QString::fromLatin1(c.name) + ".Vdesk#Dataset");
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreateKind));
        mgr->GetRoot().r_name().c_name(c.root);
        mgr->GetRoot().r_data() = c.value;
        // A valid folder is put in the file so that there is something to import; an unchanged
        // count then comes from the refusal.
        mgr->GetRoot().r_Desc().PushBack("X").r_Attr().DeclareItem("$Folder");
        ASSERT_TRUE(mgr->Save());
        const int before = m_market.GetCount();
        try {
            m_store->Import(m_market, file);
            ADD_FAILURE() << c.name;
        } catch (const Qelpevent& e) {
            // Compares the first line of the message alone, so any further lines do not matter
            // here.
            EXPECT_EQ(e.GetMessage().section('\n', 0, 0), c.refusal) << c.name;
        }
        EXPECT_EQ(m_market.GetCount(), before) << c.name;
    }
    const QString file = m_dir.filePath("trades.Vdesk#Dataset");
    std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreateKind));
    mgr->GetRoot().r_name().c_name("Vdeskws");
    mgr->GetRoot().r_data() = "ZAZezoz";
    // An unwanted trade set does not refuse the whole file: it is left out and the event set
    // beside it still arrives.
    mgr->GetRoot().r_Desc().PushBack("Trades").r_Attr().DeclareItem("$TradeSet");
    mgr->GetRoot().r_Desc().PushBack("Events").r_Attr().DeclareItem("$EventSet");
    ASSERT_TRUE(mgr->Save());
    const QList<DovraField> made = m_store->Import(m_market, file);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0].GetName(), "Events");
}

TEST_F(ZQStoreEdit, RenameRefusesNamesWithReservedCharacters)
{
    // Each refusal is raised, naming the character.
    for (const char* name : {"a.b", "a/b", "a\\b", "a<b", "a>b", "a\"b", "a|b", "a?b", "a*b", "a^b", "a@b"}) {
        try {
            m_store->Rename(m_market, QString::fromUtf8(name), nullptr);
            ADD_FAILURE() << "taken: " << name;
        } catch (const Qelpevent& e) {
            // The reserved character is the second one in each name, so mid(1, 1) picks it out:
            // for "a?b" the message must contain "[a?b] holds ?".
            EXPECT_TRUE(e.GetMessage().contains(QStringLiteral("[%1] holds %2").arg(QString::fromUtf8(name), QString::fromUtf8(name).mid(1, 1))))
                << e.Text().toStdString();
        }
    }
    // An empty name is turned down quietly with false, where a reserved character raises an event.
    EXPECT_FALSE(m_store->Rename(m_market, QString(), nullptr));
    EXPECT_EQ(m_market.GetName(), "XYZ");
    EXPECT_TRUE(QFileInfo(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket").isDir());
}

TEST_F(ZQStoreEdit, CountryRenameMovesItsDirectoryAndDataSetsStillPageIn)
{
    AddBar(m_set, 2020, 3, 2, 12.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    // Paged out before the rename, the bars can come back only from a file that has moved with the
    // country's directory.
    m_store->PageOutDataset(m_set.GetQelpos(), true);
    ASSERT_TRUE(m_store->Rename(m_country, "Land2", nullptr));
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry"));
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/Land2.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"));
    // The item is the same but its page file now lies below Land2, so the path used here has to
    // follow the new name.
    ASSERT_TRUE(m_store->PageInDataset(m_set.GetQelpos()));
    EXPECT_DOUBLE_EQ(BarClose(m_set, 2020, 3, 2), 12.5);
}

TEST_F(ZQStoreEdit, DataSetRenameRefusesAnExistingNewPageFile)
{
    // A file in the way that belongs to no item of the tree. Old and new page files now both
    // exist, and the rename must not overwrite either.
    WriteFile(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/DEF.VdeskOHLCvs", "stale");
    try {
        m_store->Rename(m_set, "DEF", nullptr);
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_TRUE(e.GetMessage().startsWith("Both old and new OHLCvs data sets exist, corruption?")) << qPrintable(e.Text());
    }
    // With the old page file gone, only the one under the new name is left. That is a separate
    // refusal, whose message also names the old path.
    QFile::remove(SetFile());
    try {
        m_store->Rename(m_set, "DEF", nullptr);
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_TRUE(e.GetMessage().startsWith("New OHLCvs data set exists, corruption?")) << qPrintable(e.Text());
        EXPECT_TRUE(e.GetMessage().contains("Old[")) << qPrintable(e.Text());
    }
    EXPECT_EQ(m_set.GetName(), "ABC");
    // This item goes straight into the tree without a page file, so the clash is found among the
    // item names. "ghi" meets "GHI", so case is ignored.
    DovraField sibling = m_market.r_Desc().PushBack("GHI");
    try {
        m_store->Rename(m_set, "ghi", nullptr);
        FAIL();
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), "Renamed item [ghi] already exists");
    }
}

TEST_F(ZQStoreEdit, RenameRollsTheDiskBackWhenTheRootFileCannotBeWritten)
{
    m_store->Save();
    // A folder in place of the root file makes every save fail.
    const QString rootFile = m_folder + "/Vdeskzqs.Vdeskroot";
    QFile::remove(rootFile);
    // The folder is not empty, so it can neither be replaced by a file nor removed as an empty
    // directory.
    WriteFile(rootFile + "/block", "x");
    EXPECT_THROW(m_store->Rename(m_set, "DEF", nullptr), Qelpevent);
    EXPECT_EQ(m_set.GetName(), "ABC");
    // The exception alone is not enough: the page file must be back under its old name, or the
    // tree, which still says ABC, would no longer find it.
    EXPECT_TRUE(QFileInfo::exists(SetFile()));
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/DEF.VdeskOHLCvs"));
    // The same rule for a market, where a whole directory has to return to its old name instead of
    // a single file.
    EXPECT_THROW(m_store->Rename(m_market, "UVW", nullptr), Qelpevent);
    EXPECT_TRUE(QFileInfo(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket").isDir());
    EXPECT_FALSE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/UVW.Vdeskmarket"));
}

TEST_F(ZQStoreEdit, RootRenameAsksAndRefusesAnotherStoresName)
{
    // The second store lives until the end of the test, so its name is still in use when the first
    // rename asks for it.
    ZQStore other;
    other.New(m_dir.filePath("Taken"), nullptr);
    Asker yes;
    // The asker would say Yes, yet the rename throws: a name taken by another store is refused
    // whatever the answer.
    EXPECT_THROW(m_store->Rename(m_store->Root(), "Taken", yes.fn()), Qelpevent);
    EXPECT_EQ(m_store->Root().GetName(), "Prices");
    Asker no;
    no.answer = IDNO;
    EXPECT_FALSE(m_store->Rename(m_store->Root(), "Free", no.fn()));
    EXPECT_TRUE(m_store->Rename(m_store->Root(), "Free", yes.fn()));
    EXPECT_EQ(m_store->Root().GetName(), "Free");
    // Unlike a country or a market, the root does not pass its new name on to the disk, so the
    // store's folder and root file stay where they were.
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/Vdeskzqs.Vdeskroot")) << "the folder keeps its name";
    // Looking a store up by name must find this one under the new name at once, without reopening
    // it.
    EXPECT_EQ(WS_SelectDStore("Free"), m_store->Mgr());
}

TEST(ZQStoreSize, ShowsBytesMegabytesAndGigabytes)
{
    // The units are decimal and change at exactly 1000000 and 1000000000 bytes. The unit is chosen
    // before rounding: 999999999 is still below the second limit, and 999.999999 rounds to
    // "1000.000 Mbytes".
    const struct {
        quint64 bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {999999, "999999 bytes"}, {1000000, "1.000 Mbytes"},
                 {999999999, "1000.000 Mbytes"}, {1000000000, "1.000 Gbytes"}, {2500000000ull, "2.500 Gbytes"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZQStore_FormatSize(c.bytes), c.text) << c.bytes;
}

TEST_F(ZQStoreEdit, DataSetListCountsBarsAfterPagingIn)
{
    ZQStorePropList empty = ZQStore_PropList(*m_store, ZQStorePropKind::DataSet, m_set);
    QStringList names;
    for (const auto& r : empty.rows)
        names << r.name;
    // Without bars there is no first or last day, so the date and period rows are left out
    // altogether instead of being shown blank.
    EXPECT_EQ(names, QStringList({"Path", "Type", "Items"}));
    EXPECT_EQ(empty.rows.last().value, "0");
    EXPECT_EQ(empty.heading, "Datastore OHLCvs - ABC");

    AddBar(m_set, 2020, 3, 2, 12.5);
    AddBar(m_set, 2021, 6, 30, 13.0);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    // Paged out, the set has no bars in memory, so a count of 2 below means that the list paged it
    // in first.
    m_store->PageOutDataset(m_set.GetQelpos(), true);
    const ZQStorePropList list = ZQStore_PropList(*m_store, ZQStorePropKind::DataSet, m_set);
    // A map by name makes the checks below independent of the order of the rows.
    QMap<QString, QString> rows;
    for (const auto& r : list.rows)
        rows[r.name] = r.value;
    // The path is made of item names from the root down, joined by backslashes; it is not the path
    // on disk.
    EXPECT_EQ(rows["Path"], "Prices\\Land1\\XYZ\\ABC");
    EXPECT_EQ(rows["From"], "2020-03-02");
    EXPECT_EQ(rows["To"], "2021-06-30");
    EXPECT_EQ(rows["Items"], "2");
    EXPECT_TRUE(rows.contains("Period Units"));
}

TEST_F(ZQStoreEdit, ListsOfAnotherKindHoldOnlyTheirCaption)
{
    // A market is no country, so the list keeps its caption and stays without rows rather than
    // failing.
    const ZQStorePropList list = ZQStore_PropList(*m_store, ZQStorePropKind::Country, m_market);
    EXPECT_EQ(list.selector, "Datastore Country");
    EXPECT_TRUE(list.rows.isEmpty());
    // The root list takes what it shows from the store, so a void item will do.
    const ZQStorePropList root = ZQStore_PropList(*m_store, ZQStorePropKind::Root, DovraField());
    // An assertion and not an expectation, because the two rows are indexed next. Of "Size" only
    // the name is checked, as its value depends on the files on disk.
    ASSERT_GE(root.rows.size(), 2);
    EXPECT_EQ(root.rows[0].value, m_folder);
    EXPECT_EQ(root.rows[1].name, "Size");
}

} // namespace
