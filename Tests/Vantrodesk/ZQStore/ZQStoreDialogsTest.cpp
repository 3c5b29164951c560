// The dialogs the store runs, through fakes that do what the dialogs must.
#include "Qelpevent.h"
#include "WSStandInDialogs.h"
#include "ZQStoreDialogs.h"
#include "ZQStoreTestSupport.h"

using namespace ZQTest;

namespace {

// Fakes: an import writes one bar and marks the data set changed; the bar
// editor changes the close of that bar; the others record that they ran.
class FakeDialogs : public WSStandInDialogs
{
public:
    // The formats text and the PagedIn flag are recorded before the data set is touched, so a test
    // can tell whether the command paged the data set in ahead of the dialog. Only then is the bar
    // written and the set marked changed, as a finished import would leave it.
    int ParseOHLCv(const DovraField& formats, const DovraField& dataset, VantroMgr* mgr, QWidget*) override
    {
        seenFormats = formats.r_data().c_wstr();
        seenPagedIn = mgr->PageFlags(dataset, 0, 0) & VantroMgr::PagedIn;
        AddBar(dataset, 2022, 5, 3, 42.0);
        mgr->PageFlags(dataset, VantroMgr::PageModified, 0);
        return IDOK;
    }
    // The bar changes before the answer is given, so with IDCANCEL the tree already holds the new
    // close. Unlike the import fake it sets no PageModified, so a write after OK has to come from
    // the command that ran the editor.
    int OHLCvSeries(const DovraField&, const DovraField& dataset, VantroMgr*, QWidget*, const Rename&) override
    {
        AddBar(dataset, 2022, 5, 3, editClose);
        return answer;
    }
    int ParseBulkShorts(const DovraField& formats, const DovraField& node, VantroMgr*, QWidget*) override
    {
        seenFormats = formats.r_data().c_wstr();
        bulkNode = node;
        return IDOK;
    }
    int Shades(const DovraField&, const DovraField& set, QWidget*) override
    {
        set.r_Desc().PushBack("Band");
        return IDOK;
    }
    QString seenFormats;
    bool seenPagedIn = false;
    double editClose = 43.0;
    int answer = IDOK;
    // Stays void until ParseBulkShorts runs, which is how a test sees that a command was refused
    // before its dialog.
    DovraField bulkNode;
};

class ZQStoreDialogs : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        m_previous = WS_SetDialogs(&m_fake);
        // The formats sit on the country, while the tests run commands on items below it, so the
        // commands have to look up the tree to find them.
        m_country.r_Attr().DeclareItem("ImportFormats").r_data() = "EoD styles";
    }
    // The fake is a member of the fixture, so the former dialogs must be back in place before the
    // fixture is destroyed, or the installed pointer would dangle.
    void TearDown() override { WS_SetDialogs(m_previous); }
    FakeDialogs m_fake;
    WSDialogs* m_previous = nullptr;
};

TEST_F(ZQStoreDialogs, PeriodUpdatePagesInAndTheImportedBarReachesThePageFileAtSave)
{
    m_store->Save();
    // With the bars out of memory, seenPagedIn can come out true only if the command pages the set
    // in first.
    m_store->PageOutDataset(m_set.GetQelpos(), true);
    ASSERT_EQ(ZQStore_PeriodUpdate(*m_store, m_set, nullptr), IDOK);
    EXPECT_TRUE(m_fake.seenPagedIn);
    EXPECT_EQ(m_fake.seenFormats, "EoD styles");
    m_store->Save();
    // A second manager opened on the page file reads what is on disk, not the bars the store still
    // has in memory.
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2022, 5, 3), 42.0);
}

TEST_F(ZQStoreDialogs, EditedBarsAreWrittenAtOnceOnOkOnly)
{
    ASSERT_EQ(ZQStore_PeriodUpdate(*m_store, m_set, nullptr), IDOK);
    m_store->Save();
    m_fake.answer = IDCANCEL;
    m_fake.editClose = 50.0;
    ZQStore_EditOHLCv(*m_store, m_set, nullptr);
    // The cancelled edit has left 50.0 in the tree, so the 42.0 of the earlier save shows that the
    // file was not rewritten.
    std::unique_ptr<VantroMgr> page(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2022, 5, 3), 42.0) << "Cancel writes nothing";
    m_fake.answer = IDOK;
    m_fake.editClose = 43.0;
    ASSERT_EQ(ZQStore_EditOHLCv(*m_store, m_set, nullptr), IDOK);
    // The file is opened afresh, since the earlier manager was opened before this edit. No Save
    // stands between the edit and this check, so 43.0 must have been written by the command
    // itself.
    page.reset(VantroMgr::Factory(SetFile(), VantroMgr::ModeOpen));
    EXPECT_DOUBLE_EQ(BarClose(page->GetRoot(), 2022, 5, 3), 43.0);
}

TEST_F(ZQStoreDialogs, AFailedPageFileRefusesTheImportBeforeTheDialogRuns)
{
    m_store->Save();
    WriteFile(SetFile(), "broken");
    Reopen();
    m_country.r_Attr().DeclareItem("ImportFormats").r_data() = "EoD styles";
    EXPECT_THROW(ZQStore_PeriodUpdate(*m_store, m_set, nullptr), Qelpevent);
    // The country does hold formats, so an empty text here means the fake was not reached.
    EXPECT_TRUE(m_fake.seenFormats.isEmpty());
    EXPECT_EQ(ReadFile(SetFile()), QByteArray("broken"));
}

TEST_F(ZQStoreDialogs, BulkUpdatesRunOnMarketsAndTheirFoldersOnly)
{
    EXPECT_EQ(ZQStore_BulkUpdate(*m_store, m_set, true, nullptr), IDCANCEL);
    EXPECT_EQ(ZQStore_BulkUpdate(*m_store, m_country, true, nullptr), IDCANCEL);
    EXPECT_TRUE(m_fake.bulkNode.IsVoid());
    // A folder inside a market is accepted like the market itself, and the formats still come from
    // the country two levels up.
    const DovraField sub = m_store->NewFolder(m_market);
    ASSERT_EQ(ZQStore_BulkUpdate(*m_store, sub, true, nullptr), IDOK);
    EXPECT_EQ(m_fake.bulkNode, sub);
    EXPECT_EQ(m_fake.seenFormats, "EoD styles");
}

TEST_F(ZQStoreDialogs, MarkupSetEditorsFollowTheSetKind)
{
    const DovraField markup = m_store->NewMarkup(m_country);
    const DovraField shades = m_store->NewMarkupSet(markup, ZQSKind::ShadeSet);
    ASSERT_EQ(ZQStore_EditMarkupSet(*m_store, shades, nullptr), IDOK);
    // The child "Band" is the trace of the Shades fake, so finding it shows that a shade set was
    // sent to that editor.
    EXPECT_FALSE(shades.SelectItem("Band").IsVoid());
    EXPECT_EQ(ZQStore_EditMarkupSet(*m_store, m_set, nullptr), IDCANCEL);
}

TEST(ZQStoreStandIns, EditorsAndImportsReportThatTheyAreMissing)
{
    QelpeventCapture capture;
    WSStandInDialogs standIns;
    DovraField node("N");
    EXPECT_EQ(standIns.ParseOHLCv(node, node, nullptr, nullptr), IDCANCEL);
    EXPECT_EQ(standIns.OHLCvSeries(node, node, nullptr, nullptr), IDCANCEL);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Events()[0].GetModule(), "CZAZezozParseOHLCvDlg::DoModal");
    EXPECT_EQ(node.GetCount(), 0);
}

} // namespace
