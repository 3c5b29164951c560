// The chart document: the data set found through the attached store by the
// path's root name, its bars extracted and cached, and the error events with
// their exact texts when the store or the data set is missing or refused.
#include "CWSChartsDoc.h"

#include "../ZQStore/ZQStoreTestSupport.h"

#include "ObjectModel/GraphOHLCvsDSet.h"

#include "Qelpevent.h"
#include "VantroMgr.h"
#include "WSWorkspace.h"

#include <gtest/gtest.h>
#include <optional>

using namespace ZQTest;

namespace {

// A store "Prices" with data set Land1\XYZ\ABC holding three days and a chart
// node naming it.
class ChartsDoc : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        AddBar(m_set, 2020, 1, 2, 10.0);
        AddBar(m_set, 2020, 1, 3, 11.0);
        AddBar(m_set, 2020, 1, 6, 12.0);
        m_chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
        // The document works on the same node as m_chart, so a path set later through SetPath is
        // seen without another SetNode.
        m_doc.SetNode(m_chart);
    }
    // Changes the path only. Bars already cached stay until DropCache or a refresh.
    void SetPath(const QString& path)
    {
        m_chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = path;
    }
    // Runs the factory inside a capture and returns the event it raised, or nothing on success.
    // The factory's own result is dropped; the tests read CachedBars instead.
    std::optional<Qelpevent> Factory(bool refresh)
    {
        return Qelpevent_Capture(QStringLiteral("test"), [&] { m_doc.OHLCvsDSetFactory(refresh); });
    }
    // Counts the bars of one unit: D, W, M or Y, as all units lie in one list. The comparison adds
    // 1 or 0.
    static int Count(const GraphOHLCvsDSet* set, char16_t unit)
    {
        int n = 0;
        for (const OHLCvsDSet& b : set->GetOHLCvsDataset())
            n += b.unit == unit;
        return n;
    }

    // A free node in no workspace, which is why the document gets no manager. Declared before
    // m_doc, so it outlives it.
    DovraField m_chart{QStringLiteral("ABC daily")};
    CWSChartsDoc m_doc{nullptr};
};

} // namespace

// The first call reads the bars, the second returns the same object without the store, and a
// refresh gives them up even though nothing can replace them.
TEST_F(ChartsDoc, ExtractsTheBarsOfEveryUnitAndCachesThem)
{
    GraphOHLCvsDSet* bars = m_doc.OHLCvsDSetFactory(false);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->GetTag(), QStringLiteral("DSet"));
    // Three days; 2020-01-02/03 (Thu, Fri) and 01-06 (Mon) lie in two weeks; one
    // month, quarter and year.
    EXPECT_EQ(Count(bars, u'D'), 3);
    EXPECT_EQ(Count(bars, u'W'), 2);
    EXPECT_EQ(Count(bars, u'M'), 1);
    EXPECT_EQ(Count(bars, u'Y'), 1);
    // Cached: the store is not asked again, even once it has gone.
    m_store.reset();
    // The same pointer, not merely equal bars.
    EXPECT_EQ(m_doc.OHLCvsDSetFactory(false), bars);
    // A refresh asks again, fails and caches nothing.
    std::optional<Qelpevent> e = Factory(true);
    ASSERT_TRUE(e);
    // The old bars are not kept as a fallback when a refresh fails, so the pointer in bars must
    // not be used from here on.
    EXPECT_EQ(m_doc.CachedBars(), nullptr);
}

// The factory and GetOHLCvsDSet_r both look for the store by the path's first part, but each
// reports the failure with wording of its own.
TEST_F(ChartsDoc, AStoreThatIsNotAttachedIsNamedWithItsAdvice)
{
    SetPath(QStringLiteral("Elsewhere\\Land1\\XYZ\\ABC"));
    std::optional<Qelpevent> e = Factory(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetModule(), QStringLiteral("CWSChartsDoc::OHLCvsDSetFactory"));
    EXPECT_EQ(e->GetMessage(), QStringLiteral("Requested Datastore or service[Elsewhere] not loaded"));
    EXPECT_EQ(e->GetAdvice(), QStringList{QStringLiteral("Refer File >> Open for connecting datastores and services")});
    // The message names only the store; the full path travels as a parameter of the event.
    EXPECT_EQ(e->GetFParam(QStringLiteral("(LPCTSTR)strOHLCvsDSetPath")).toString(),
              QStringLiteral("Elsewhere\\Land1\\XYZ\\ABC"));
    EXPECT_EQ(m_doc.CachedBars(), nullptr);

    // The next call reports through the last event, which has to be empty first or an older one
    // could be taken for its answer.
    ClearQelpevent();
    EXPECT_FALSE(m_doc.GetOHLCvsDSet_r());
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetMessage(), QStringLiteral("Requested Datastore [Elsewhere] not Attached"));
    EXPECT_EQ(GetQelpevent()->GetAdvice(), QStringList{QStringLiteral("Refer File >> Open for connecting datastore services")});
}

TEST_F(ChartsDoc, AMissingDataSetGivesThePathThenTheDatasetLine)
{
    // The store is attached and the market exists; only the last name leads nowhere.
    SetPath(QStringLiteral("Prices\\Land1\\XYZ\\NOPE"));
    std::optional<Qelpevent> e = Factory(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetMessage(), QStringLiteral("Prices\\Land1\\XYZ\\NOPE\n"
                                              "Dataset [Prices\\Land1\\XYZ\\NOPE] does not exist in Datastore[Prices]"));
    ClearQelpevent();
    EXPECT_FALSE(m_doc.GetOHLCvsDSet_r());
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_EQ(GetQelpevent()->GetMessage(),
              QStringLiteral("Prices\\Land1\\XYZ\\NOPE\nRequested OHLCvs dataset does not exist in Datastore Attachment[Prices]"));
}

// Walks up the path from the market to the store's root. Each node exists, yet each must be
// reported like a name that does not.
TEST_F(ChartsDoc, APathNamingANodeThatIsNoDataSetIsAMissingDataSet)
{
    // The market's one child (the data set) would otherwise be read as bars.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"a market", "Prices\\Land1\\XYZ"},
        {"a country", "Prices\\Land1"},
        {"the store's root", "Prices"},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        SetPath(path);
        // Makes each round start without bars, so that the factory has to look up the new path.
        m_doc.DropCache();
        std::optional<Qelpevent> e = Factory(false);
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->GetModule(), QStringLiteral("CWSChartsDoc::OHLCvsDSetFactory")) << c.name;
        EXPECT_EQ(e->GetMessage(), path + QStringLiteral("\nDataset [") + path + QStringLiteral("] does not exist in Datastore[Prices]"))
            << c.name;
        EXPECT_EQ(e->GetFParam(QStringLiteral("(LPCTSTR)strOHLCvsDSetPath")).toString(), path) << c.name;
        EXPECT_EQ(m_doc.CachedBars(), nullptr) << c.name;

        ClearQelpevent();
        EXPECT_FALSE(m_doc.GetOHLCvsDSet_r()) << c.name;
        ASSERT_NE(GetQelpevent(), nullptr) << c.name;
        EXPECT_EQ(GetQelpevent()->GetMessage(),
                  path + QStringLiteral("\nRequested OHLCvs dataset does not exist in Datastore Attachment[Prices]"))
            << c.name;
    }
    // The data set itself still opens.
    SetPath(QStringLiteral("Prices\\Land1\\XYZ\\ABC"));
    // No DropCache is needed here, as the failed lookups cached nothing.
    GraphOHLCvsDSet* bars = m_doc.OHLCvsDSetFactory(false);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(Count(bars, u'D'), 3);
}

// An empty data set is a success: the result is a set with no bars and it is cached like any
// other. A null pointer stands for failure alone.
TEST_F(ChartsDoc, AnEmptyDataSetGivesAnEmptyCachedSet)
{
    DovraField empty = m_store->NewOHLCvs(m_market);
    // The path finds a data set by name, so the new one is renamed before the path is set.
    ASSERT_TRUE(m_store->Rename(empty, QStringLiteral("EMPTY"), nullptr));
    SetPath(QStringLiteral("Prices\\Land1\\XYZ\\EMPTY"));
    GraphOHLCvsDSet* bars = m_doc.OHLCvsDSetFactory(false);
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->GetCount(), 0);
    EXPECT_EQ(m_doc.OHLCvsDSetFactory(false), bars);
}

TEST_F(ChartsDoc, ABrokenPageFileIsRefusedAndNothingIsCachedOrOverwritten)
{
    // Saved first so that the later write replaces a page file with content, then reopened so that
    // the set is read from disk and not from memory.
    m_store->Save();
    WriteFile(SetFile(), "not a store file at all");
    Reopen();
    std::optional<Qelpevent> e = Factory(false);
    ASSERT_TRUE(e);
    EXPECT_EQ(m_doc.CachedBars(), nullptr);
    // Neither the failed read nor the reopening may write over the file: its bytes are the same as
    // before.
    EXPECT_EQ(ReadFile(SetFile()), QByteArray("not a store file at all"));
}

TEST_F(ChartsDoc, ARefusedPageInRaisesTheAgentsEvent)
{
    // The callbacks hold as long as the scope lives. The first is asked to page a node in and
    // refuses by raising an event; the second agrees to whatever it is asked.
    VantroMgr::PagingScope scope(*m_store->Mgr(), nullptr,
                                 [](void*, Qelpos) {
                                     return Qelpevent::MakeEvent(1).Module_(QStringLiteral("agent")).Message(QStringLiteral("page refused")).SetLast();
                                 },
                                 [](void*, Qelpos, bool) { return true; });
    std::optional<Qelpevent> e = Factory(false);
    ASSERT_TRUE(e);
    // The agent's own text arrives, not a general one about the data set.
    EXPECT_EQ(e->GetMessage(), QStringLiteral("page refused"));
    EXPECT_EQ(m_doc.CachedBars(), nullptr);
}

TEST_F(ChartsDoc, TheDataSetNodeIsCachedUntilTheNextFactoryCall)
{
    const DovraField a = m_doc.GetOHLCvsDSet_r();
    ASSERT_TRUE(a);
    EXPECT_EQ(a.GetName(), QStringLiteral("ABC"));
    // No factory call lies between the two, so the same node is expected.
    EXPECT_EQ(m_doc.GetOHLCvsDSet_r(), a);
}

TEST(ChartsDocTitle, TemplateAndModifiedMarksHaveNoBlanks)
{
    DovraField chart(QStringLiteral("Mine"));
    CWSChartsDoc doc(nullptr);
    doc.SetNode(chart);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Mine"));
    // Added after SetNode and still shown in the next title, so the title is put together from the
    // node's present state.
    chart.r_Attr().DeclareItem(QStringLiteral("$Template"));
    QString seen;
    doc.onTitleChanged = [&](const QString& t) { seen = t; };
    doc.SetModifiedFlag(true);
    // The section sign in front marks the template, the star behind it the change, and neither is
    // set off by a blank.
    EXPECT_EQ(seen, QString(QChar(0x00A7)) + QStringLiteral("Mine*"));
}

TEST(ChartsDocOpen, TheDocumentPathNamesTheNodeByPosition)
{
    // Declared before the workspace, so the directory is removed only after the workspace has
    // closed its file.
    QTemporaryDir dir;
    std::unique_ptr<VantroMgr> ws(VantroMgr::Factory(dir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
    ASSERT_TRUE(ws);
    DovraField chart = ws->GetRoot().DeclareItem(QStringLiteral("Chart A"));
    CWSChartsDoc doc(ws.get());
    // The path is the manager's address and the node's position, both in decimal with a colon
    // between.
    EXPECT_TRUE(doc.OnOpenDocument(QStringLiteral("%1:%2").arg(qint64(ws.get())).arg(chart.GetQelpos())));
    EXPECT_EQ(doc.Node(), chart);
    QelpeventCapture capture;
    EXPECT_FALSE(doc.OnOpenDocument(QStringLiteral("garbage")));
    // Well formed, but 1 is not the address of an open workspace. It must be turned down by
    // comparison, as using it as a pointer would crash.
    EXPECT_FALSE(doc.OnOpenDocument(QStringLiteral("1:999999")));
    // One event for each refused path; the capture began after the successful open.
    EXPECT_EQ(capture.Count(), 2u);
}
