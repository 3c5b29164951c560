// The merge of another personal store, on real store files in a temporary folder.
#include "PersonalMerge.h"

#include "Qelpevent.h"
#include "StoredBar.h"
#include "VantroMgr.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

namespace PersonalMergeTest {

// A whole 44-byte record whose close tells it apart.
DovraData Record(int ymd, double close)
{
    // The other figures are the same in every record, so a close such as 11 or 77 is enough to
    // tell which store and data set a bar came from.
    return DovraData(StoredBar_Encode(StoredBar_Make(ymd, 1, 2, 0.5, close, 100)), DovraType_Bars);
}

// Gives -1 both for a missing item and for a record that does not decode. The closes stored in
// these tests are all positive, so -1 cannot pass for a real one.
double CloseOf(const DovraField& set, const QString& path)
{
    StoredBar b;
    const DovraField item = set.SelectObject(path);
    if (!item || !StoredBar_Decode(item.r_data().c_blob(), b))
        return -1;
    return b.dClose;
}

// The item and its "$Folder" attribute are made in two steps. The handle returned refers to the
// item in the store, so what is declared through it later lands there.
DovraField Folder(const DovraField& parent, const QString& name)
{
    const DovraField f = parent.r_Desc().PushBack(name);
    f.r_Attr().DeclareItem(QStringLiteral("$Folder"));
    return f;
}

// A data set with a day bar on 2019-03-15 (and its year and month items).
DovraField DataSet(const DovraField& parent, const QString& name, double close, const char* marker = "OHLCv")
{
    const DovraField s = parent.r_Desc().PushBack(name);
    s.r_Attr().DeclareItem(QString::fromLatin1(marker));
    // DeclareItem goes to an item that is already there instead of making a second one. SetUp
    // relies on this when it declares Y2019 and M03 again to put the 18th beside the 15th.
    s.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03"))
        .DeclareItem(QStringLiteral("D15"), Record(20190315, close), 1);
    return s;
}

// Hashes the file as it is on disk, so two equal digests mean no byte changed. EXPECT is used
// because googletest's ASSERT macros cannot stand in a function that returns a value.
QByteArray Digest(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// googletest makes a new fixture for each test, so a test may alter either store without touching
// the next one. The source is written to disk and closed again by SetUp, while the destination
// stays open in m_dest.
class PersonalMerge : public ::testing::Test
{
protected:
    // The source store: folder "Shares" with ABC and, in a sub-folder, DEF and
    // "abc" (another case); beside the folder a second ABC that comes later.
    void SetUp() override
    {
        m_sourcePath = m_dir.filePath(QStringLiteral("Other.Vdeskpds"));
        std::unique_ptr<VantroMgr> src(VantroMgr::Factory(m_sourcePath, VantroMgr::ModeCreate));
        ASSERT_TRUE(src);
        const DovraField shares = Folder(src->GetRoot(), QStringLiteral("Shares"));
        const DovraField abc = DataSet(shares, QStringLiteral("ABC"), 11);
        abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M03"))
            .DeclareItem(QStringLiteral("D18"), Record(20190318, 12), 1);
        // The destination has no 2020 at all, so the merge has to create the year and month items
        // as well as the day.
        abc.DeclareItem(QStringLiteral("Y2020")).DeclareItem(QStringLiteral("M01"))
            .DeclareItem(QStringLiteral("D02"), Record(20200102, 13), 1);
        // One plain name, one web address and two addresses of other kinds: the merge should take
        // the first two and refuse the others, but only where the destination asks for its
        // descriptions to be overwritten.
        abc.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QStringLiteral("Abc Limited")));
        abc.r_Attr().DeclareItem(QStringLiteral("StockHPageURL"), DovraData(QStringLiteral("https://abc.example/")));
        abc.r_Attr().DeclareItem(QStringLiteral("StockWikiURL"), DovraData(QStringLiteral("file:///etc/passwd")));
        abc.r_Attr().DeclareItem(QStringLiteral("StockBlog1URL"), DovraData(QStringLiteral("javascript:alert(1)")));
        const DovraField sub = Folder(shares, QStringLiteral("Sub"));
        DataSet(sub, QStringLiteral("DEF"), 21);
        // The close of 99 would show up in the destination if names were matched without regard to
        // case.
        DataSet(sub, QStringLiteral("abc"), 99);
        DataSet(src->GetRoot(), QStringLiteral("ABC"), 77);
        // The tests open the source from its path, so it must be on disk before SetUp ends and src
        // is released.
        ASSERT_TRUE(src->Save());

        m_destPath = m_dir.filePath(QStringLiteral("Mine.Vdeskpds"));
        m_dest.reset(VantroMgr::Factory(m_destPath, VantroMgr::ModeCreate));
        ASSERT_TRUE(m_dest);
        m_market = Folder(m_dest->GetRoot(), QStringLiteral("Market"));
        // The same day as in the source but with close 10 instead of 11, so one number tells
        // whether the source bar replaced it.
        m_abc = DataSet(m_market, QStringLiteral("ABC"), 10);
        // A day only the destination has stays.
        m_abc.DeclareItem(QStringLiteral("Y2019")).DeclareItem(QStringLiteral("M02"))
            .DeclareItem(QStringLiteral("D01"), Record(20190201, 5), 1);
        m_inner = Folder(m_market, QStringLiteral("Inner"));
        m_def = DataSet(m_inner, QStringLiteral("DEF"), 20);
        // Differs from the source's "ABC" and "abc" only by case, and so must keep its 30.
        m_lower = DataSet(m_market, QStringLiteral("Abc"), 30);
    }

    std::unique_ptr<VantroMgr> Source()
    {
        // The second argument is the module name that a raised Qelpevent carries. Each call opens
        // the file afresh, and the caller owns the result.
        return PersonalMerge_OpenSource(m_sourcePath, QStringLiteral("Test::Open"));
    }

    // Members are destroyed in reverse order: the item handles first, then the store, and the
    // temporary folder last, when nothing in it is open through m_dest. Keep m_dir on top.
    QTemporaryDir m_dir;
    QString m_sourcePath, m_destPath;
    std::unique_ptr<VantroMgr> m_dest;
    DovraField m_market, m_abc, m_inner, m_def, m_lower;
};

// Merges folder into folder: data sets are paired by exact name at any depth, and the bars of each
// pair are joined day by day.
TEST_F(PersonalMerge, AFolderCoversItsSubFoldersAndTheSourceBarWins)
{
    // Taken before the source is opened, so that a write made by the opening itself would be
    // noticed too.
    const QByteArray before = Digest(m_sourcePath);
    std::unique_ptr<VantroMgr> src = Source();
    const DovraField shares = src->GetRoot().SelectItem(QStringLiteral("Shares"));
    const PersonalMergeSummary s = PersonalMerge_Merge(shares, m_market, m_dest.get());

    // ABC: 15th replaced (10 -> 11), 18th added, 2020 added with its subtree,
    // the destination's own February day kept.
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D15")), 11);
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D18")), 12);
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2020\\M01\\D02")), 13);
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M02\\D01")), 5);
    // DEF in the destination's sub-folder from DEF in the source's sub-folder.
    EXPECT_EQ(CloseOf(m_def, QStringLiteral("Y2019\\M03\\D15")), 21);
    // "Abc" has no namesake of the same case: "abc" and "ABC" are not merged into it.
    EXPECT_EQ(CloseOf(m_lower, QStringLiteral("Y2019\\M03\\D15")), 30);
    // ABC took the first source ABC (in "Shares"), not the root's one (77), which
    // lies outside the selected source item anyway.
    EXPECT_EQ(s.nPairs, 2);
    // The two pairs are ABC and DEF. "Abc" finds no partner and is not counted.
    EXPECT_EQ(s.nDataSets, 2);
    // Three days for ABC (15 and 18 March 2019, 2 January 2020) and one for DEF. The Y2020 and M01
    // items created on the way do not count as bars.
    EXPECT_EQ(s.nBars, 4);
    EXPECT_TRUE(s.failed.isEmpty());
    // Without "Overwrite" the descriptions stay as they were (absent here).
    EXPECT_FALSE(m_abc.r_Attr().Exists(QStringLiteral("StockName")));
    EXPECT_EQ(s.nAttributes, 0);

    // The source is never written; the destination keeps the merge through a save.
    src.reset();
    // Compared only after src is closed, so a write on closing would show as well.
    EXPECT_EQ(Digest(m_sourcePath), before);
    ASSERT_TRUE(m_dest->Save());
    // A second manager reads the saved file, so the value below comes from disk and not from the
    // items m_dest holds in memory.
    std::unique_ptr<VantroMgr> again(VantroMgr::Factory(m_destPath, VantroMgr::ModeOpen));
    ASSERT_TRUE(again);
    EXPECT_EQ(CloseOf(again->GetRoot().SelectObject(QStringLiteral("Market\\ABC")), QStringLiteral("Y2020\\M01\\D02")), 13);
}

// The destination here is a single data set instead of a folder, and the source is the whole
// store, where two data sets are named exactly "ABC".
TEST_F(PersonalMerge, TheFirstNamesakeBelowTheSourceItemIsTaken)
{
    std::unique_ptr<VantroMgr> src = Source();
    // From the root, "Shares" is the first child: its ABC (11) is met before the
    // root's own ABC (77), which comes after the whole folder.
    PersonalMerge_Merge(src->GetRoot(), m_abc, m_dest.get());
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D15")), 11);
}

// The last argument switches the bars off. Pairs are still found and counted, but as the
// destination has no "Overwrite" either, nothing is left to copy and nDataSets stays 0.
TEST_F(PersonalMerge, WithBarsClearedNothingChanges)
{
    std::unique_ptr<VantroMgr> src = Source();
    const PersonalMergeSummary s = PersonalMerge_Merge(src->GetRoot(), m_market, m_dest.get(), false);
    EXPECT_EQ(s.nPairs, 2);
    EXPECT_EQ(s.nDataSets, 0);
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D15")), 10);
    // No empty year item may be left behind when its bars were not copied.
    EXPECT_TRUE(m_abc.SelectObject(QStringLiteral("Y2020")).IsVoid());
}

TEST_F(PersonalMerge, AShortSourceRecordNeverReplacesOrAddsABar)
{
    std::unique_ptr<VantroMgr> src = Source();
    // The records are altered in the opened source without a save, so the file on disk stays as
    // SetUp wrote it.
    const DovraField abc = src->GetRoot().SelectObject(QStringLiteral("Shares\\ABC"));
    // The 44-byte record from which the short ones are cut. One byte less, 43, is already too
    // short.
    const QByteArray whole = Record(20190315, 11).c_blob();
    // 43 bytes over an existing day, and a new day with only a short record.
    abc.SelectObject(QStringLiteral("Y2019\\M03\\D15")).r_data() = DovraData(whole.left(43), DovraType_Bars);
    abc.SelectObject(QStringLiteral("Y2019\\M03")).DeclareItem(QStringLiteral("D20"), DovraData(whole.left(8), DovraType_Bars), 1);
    // A 56-byte record (with short positions) is copied whole.
    StoredBar withShorts = StoredBar_Make(20190318, 1, 2, 0.5, 12, 100);
    // With this flag set the encoded record has 56 bytes instead of 44, the extra 12 holding the
    // short positions.
    withShorts.bHasShorts = true;
    withShorts.dShorts = 4000;
    withShorts.nShortsShare = 50;
    abc.SelectObject(QStringLiteral("Y2019\\M03\\D18")).r_data() = DovraData(StoredBar_Encode(withShorts), DovraType_Bars);

    // Called on the pair directly, so no search by name takes part in the result.
    PersonalMerge_MergeDataSet(abc, m_abc);
    // Still the destination's own 10: the 43-byte record was passed over, not copied or decoded in
    // part.
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D15")), 10);
    // The new day is not even declared, as an item without a usable record would be a day without
    // a bar.
    EXPECT_TRUE(m_abc.SelectObject(QStringLiteral("Y2019\\M03\\D20")).IsVoid());
    const DovraField d18 = m_abc.SelectObject(QStringLiteral("Y2019\\M03\\D18"));
    ASSERT_FALSE(d18.IsVoid());
    // The size shows that the copy did not stop at the 44 bytes of an ordinary record.
    EXPECT_EQ(d18.r_data().c_size(), 56);
    StoredBar got;
    ASSERT_TRUE(StoredBar_Decode(d18.r_data().c_blob(), got));
    EXPECT_EQ(got.dShorts, 4000);
    EXPECT_EQ(got.nShortsShare, 50);
}

// The "Overwrite" rules for the stock name, one row per case.
struct OverwriteCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as googletest demands.
    const char* name;
    // Set on the destination data set, since the switch belongs to the data set that would be
    // changed.
    const char* overwrite;    // nullptr: absent
    const char* destName;     // nullptr: absent
    const char* sourceName;   // nullptr: absent
    const char* expected;     // nullptr: absent
};

// Adds GetParam to the fixture while keeping its SetUp, so each row starts from the same two
// stores.
class PersonalMergeOverwrite : public PersonalMerge, public ::testing::WithParamInterface<OverwriteCase>
{
};

TEST_P(PersonalMergeOverwrite, StockNameFollowsTheDestinationsSwitch)
{
    const OverwriteCase& c = GetParam();
    std::unique_ptr<VantroMgr> src = Source();
    const DovraField abc = src->GetRoot().SelectObject(QStringLiteral("Shares\\ABC"));
    // SetUp gave the source the name "Abc Limited". It must go first, or the row with a missing
    // source name would still have one.
    abc.r_Attr().Delete(QStringLiteral("StockName"));
    if (c.sourceName)
        abc.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QString::fromUtf8(c.sourceName)));
    if (c.overwrite)
        m_abc.r_Attr().DeclareItem(QStringLiteral("Overwrite"), DovraData(QString::fromUtf8(c.overwrite)));
    if (c.destName)
        m_abc.r_Attr().DeclareItem(QStringLiteral("StockName"), DovraData(QString::fromUtf8(c.destName)));
    PersonalMerge_MergeDataSet(abc, m_abc);
    const DovraField got = m_abc.r_Attr().SelectItem(QStringLiteral("StockName"));
    // A null expectation means that the attribute must not exist at all. An empty name would fail
    // here.
    if (!c.expected)
        EXPECT_TRUE(got.IsVoid());
    else
        EXPECT_EQ(got.r_data().c_wstr(), QString::fromUtf8(c.expected));
}

// The switch decides only when the source has a name to give: with "1", "Theirs" replaces "Mine",
// but an empty or missing source name leaves "Mine" in place. An absent switch acts like "0".
INSTANTIATE_TEST_SUITE_P(Cases, PersonalMergeOverwrite, ::testing::Values(
    OverwriteCase{"AbsentKeepsTheName", nullptr, "Mine", "Theirs", "Mine"},
    OverwriteCase{"AbsentAddsNothing", nullptr, nullptr, "Theirs", nullptr},
    OverwriteCase{"ZeroKeepsTheName", "0", "Mine", "Theirs", "Mine"},
    OverwriteCase{"OneReplacesTheName", "1", "Mine", "Theirs", "Theirs"},
    OverwriteCase{"OneDeclaresAMissingName", "1", nullptr, "Theirs", "Theirs"},
    OverwriteCase{"AnEmptySourceChangesNothing", "1", "Mine", "", "Mine"},
    OverwriteCase{"AMissingSourceChangesNothing", "1", "Mine", nullptr, "Mine"}),
    [](const ::testing::TestParamInfo<OverwriteCase>& i) { return std::string(i.param.name); });

TEST_F(PersonalMerge, OnlyHttpAndHttpsAddressesAreTaken)
{
    // A number here, where the rows above use the text "1": the switch has to work in both forms.
    m_abc.r_Attr().DeclareItem(QStringLiteral("Overwrite"), DovraData(1u));
    // An address already in place shows that a refused one neither replaces nor clears it.
    m_abc.r_Attr().DeclareItem(QStringLiteral("StockWikiURL"), DovraData(QStringLiteral("https://wiki.example/abc")));
    std::unique_ptr<VantroMgr> src = Source();
    const PersonalMergeSummary s =
        PersonalMerge_MergeDataSet(src->GetRoot().SelectObject(QStringLiteral("Shares\\ABC")), m_abc);
    const DovraAttr a = m_abc.r_Attr();
    EXPECT_EQ(a.SelectItem(QStringLiteral("StockName")).r_data().c_wstr(), QStringLiteral("Abc Limited"));
    EXPECT_EQ(a.SelectItem(QStringLiteral("StockHPageURL")).r_data().c_wstr(), QStringLiteral("https://abc.example/"));
    // The file address and the script are refused; the old address stays.
    EXPECT_EQ(a.SelectItem(QStringLiteral("StockWikiURL")).r_data().c_wstr(), QStringLiteral("https://wiki.example/abc"));
    EXPECT_FALSE(a.Exists(QStringLiteral("StockBlog1URL")));
    // The stock name and the home page. Refused addresses are not counted here but listed in
    // s.refused.
    EXPECT_EQ(s.nAttributes, 2);
    // ASSERT, because the next lines index the list and must not run on a shorter one.
    ASSERT_EQ(s.refused.size(), 2);
    // Each entry names the data set, the attribute and the address that was turned down, so the
    // user can find it in the source.
    EXPECT_TRUE(s.refused[0].startsWith(QStringLiteral("ABC@StockWikiURL: file:")));
    EXPECT_TRUE(s.refused[1].startsWith(QStringLiteral("ABC@StockBlog1URL: javascript:")));
}

TEST(PersonalMergeAddress, WebAddressCheck)
{
    EXPECT_TRUE(PersonalMerge_IsWebAddress(QStringLiteral("http://a.example/x?q=1")));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(PersonalMerge_IsWebAddress(QStringLiteral("HTTPS://a.example")));
    for (const char* bad : {"www.example.com", "ftp://a.example/", "file:///tmp/x", "javascript:alert(1)", "http://",
                            "/usr/bin/xterm", "mailto:a@b.example", ""})
        EXPECT_FALSE(PersonalMerge_IsWebAddress(QString::fromLatin1(bad))) << bad;
}

// Opening is a step apart from merging, so a source that cannot be read raises before the
// destination is involved.
TEST_F(PersonalMerge, ASourceThatIsNoStoreRaisesAndTheTargetKeepsWhatItHeld)
{
    const QString path = m_dir.filePath(QStringLiteral("Garbage.Vdeskpds"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("This is no store, only text pretending to be one.\n");
    // Closing flushes the text, so that the file is complete when it is opened below.
    f.close();
    // A truncated store too.
    const QString truncated = m_dir.filePath(QStringLiteral("Cut.Vdeskpds"));
    ASSERT_TRUE(QFile::copy(m_sourcePath, truncated));
    // The first half is still that of a real store, so a look at the start of the file is not
    // enough to detect the cut.
    ASSERT_TRUE(QFile::resize(truncated, QFileInfo(m_sourcePath).size() / 2));
    for (const QString& p : {path, truncated, m_dir.filePath(QStringLiteral("Missing.Vdeskpds"))}) {
        // The flag catches the case where nothing is thrown, which the checks inside the handler
        // would miss.
        bool raised = false;
        try {
            PersonalMerge_OpenSource(p, QStringLiteral("Test::Open"));
        } catch (const Qelpevent& e) {
            raised = true;
            EXPECT_EQ(e.GetModule(), QStringLiteral("Test::Open"));
            // The message must name the path, so the user can tell which file was meant.
            EXPECT_TRUE(e.Text().contains(p)) << qPrintable(e.Text());
        }
        EXPECT_TRUE(raised) << qPrintable(p);
    }
    EXPECT_EQ(CloseOf(m_abc, QStringLiteral("Y2019\\M03\\D15")), 10);
}

// A paging agent that refuses one data set: it is listed and not written, the
// others are paged in, marked changed and paged out again.
struct Pager {
    // Compared with each position asked for. A test sets it to the data set that should fail.
    Qelpos refuse = 0;
    QList<Qelpos> in, out;
    // A static function, since the store calls it with a plain pointer. The context is the Pager
    // given at registration.
    static bool PageIn(void* c, Qelpos p)
    {
        auto* self = static_cast<Pager*>(c);
        if (p == self->refuse) {
            // This agent reports failure by leaving the event as the last one and returning false,
            // without throwing. The merge has to pick the text up from there for its list of
            // failures.
            Qelpevent::MakeEvent(1).Module_(QStringLiteral("Pager")).Message(QStringLiteral("page file broken")).SetLast();
            return false;
        }
        // Reached only on success, so a refused position does not appear in the list.
        self->in << p;
        return true;
    }
    static bool PageOut(void* c, Qelpos p, bool)
    {
        static_cast<Pager*>(c)->out << p;
        return true;
    }
};

TEST_F(PersonalMerge, EachDestinationIsPagedAndOneThatFailsToLoadIsNotWritten)
{
    Pager pager;
    pager.refuse = m_def.GetQelpos();
    // Declared after pager and so destroyed before it: the agent outlives the scope that refers to
    // it.
    VantroMgr::PagingScope scope(*m_dest, &pager, &Pager::PageIn, &Pager::PageOut);
    std::unique_ptr<VantroMgr> src = Source();
    const PersonalMergeSummary s = PersonalMerge_Merge(src->GetRoot().SelectItem(QStringLiteral("Shares")), m_market,
                                                       m_dest.get());
    // DEF was refused and "Abc" has no partner in the source, so only ABC is paged in.
    EXPECT_EQ(pager.in, QList<Qelpos>({m_abc.GetQelpos()}));
    EXPECT_EQ(pager.out, QList<Qelpos>({m_abc.GetQelpos()}));
    // With 0 and 0 PageFlags changes nothing and only gives the current flags. PageOut above
    // leaves them alone, so the mark set by the merge can still be read.
    EXPECT_TRUE(m_dest->PageFlags(m_abc, 0, 0) & VantroMgr::PageModified);
    // Still the destination's 20, not the source's 21.
    EXPECT_EQ(CloseOf(m_def, QStringLiteral("Y2019\\M03\\D15")), 20);
    ASSERT_EQ(s.failed.size(), 1);
    // The entry must name the data set and, as the next check asks, pass on the pager's own
    // message.
    EXPECT_TRUE(s.failed[0].contains(QStringLiteral("DEF"))) << qPrintable(s.failed[0]);
    EXPECT_TRUE(s.failed[0].contains(QStringLiteral("page file broken"))) << qPrintable(s.failed[0]);
}

} // namespace PersonalMergeTest
