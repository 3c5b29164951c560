// Every road by which a name enters a store's tree, driven with the same
// hostile names: each is refused whole, nothing reaches the tree or the disk,
// and the store still saves and opens.
#include "PersonalMerge.h"
#include "Qelpevent.h"
#include "ZQStoreTestSupport.h"

#include <functional>

using namespace ZQTest;

namespace ZQStoreNameRoadsTest {

struct HostileName {
    const char* label;
    QString name;   // empty: one byte longer than the road's item's files leave room for
};

const HostileName kNames[] = {
    {"ParentEscape", QStringLiteral("../escape")},
    {"Slash", QStringLiteral("/")},
    {"SubPath", QStringLiteral("a/b")},
    {"DotDot", QStringLiteral("..")},
    {"Dot", QStringLiteral(".")},
    {"Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    {"Newline", QStringLiteral("a\nb")},
    {"Bytes300", QString(300, u'n')},
    // For a data set 233 bytes: 255 with ".VdeskOHLCvs", but not its save's temporary.
    {"OneByteTooLongForItsFiles", QString()},
};

// A clipboard or exchange chunk: a good folder and a data set with bars under
// the hostile name, at the top or inside a folder.
void FillChunk(const DovraField& chunk, const QString& name, bool nested)
{
    chunk.r_Desc().PushBack(QStringLiteral("Good")).r_Attr().DeclareItem(ZQSKey::Folder);
    DovraField parent = chunk;
    if (nested) {
        parent = chunk.r_Desc().PushBack(QStringLiteral("Fine"));
        parent.r_Attr().DeclareItem(ZQSKey::Folder);
    }
    DovraField set = parent.r_Desc().PushBack(QStringLiteral("placeholder"));
    set.r_name().c_name(name);
    set.r_Attr().DeclareItem(ZQSKey::DataSet);
    set.r_Attr().DeclareItem(ZQSKey::OHLCvs);
    AddBar(set, 2021, 5, 4, 9.5);
}

class NameRoads : public StoreFixture
{
public:
    // Each road takes the name and returns whether it reported success.
    using Road = std::function<bool(NameRoads&, const QString&)>;
    struct RoadCase {
        const char* label;
        ZQSKind kind;   // of the item the name is given to
        Road road;
    };
    static const QList<RoadCase>& Roads();

protected:
    QString ExchangeFile(const QString& name, bool nested)
    {
        const QString file = m_dir.filePath(QStringLiteral("chunk.Vdesk#Dataset"));
        std::unique_ptr<VantroMgr> mgr(VantroMgr::Factory(file, VantroMgr::ModeCreateKind));
        mgr->GetRoot().r_name().c_name(ZQSKey::ExchangeRoot);
        mgr->GetRoot().r_data() = ZQSKey::ExchangeKind;
        FillChunk(mgr->GetRoot(), name, nested);
        EXPECT_TRUE(mgr->Save());
        return file;
    }

    // Names anywhere in the store's tree, the root's included (bars are not walked).
    QStringList TreeNames() const
    {
        QStringList names{m_store->Root().GetName()};
        for (VantroRecurs r(m_store->Root()); !r.IsEoRecurs(); ++r) {
            names << r.r_item().GetName();
            if (!ZQStore::IsPriceSet(r.r_item()))
                r.Push();
        }
        return names;
    }
};

const QList<NameRoads::RoadCase>& NameRoads::Roads()
{
    static const QList<RoadCase> roads = {
        {"RenameDataSet", ZQSKind::OHLCvs,
         [](NameRoads& t, const QString& n) { return t.m_store->Rename(t.m_set, n, nullptr); }},
        {"RenameMarket", ZQSKind::Market,
         [](NameRoads& t, const QString& n) { return t.m_store->Rename(t.m_market, n, nullptr); }},
        {"RenameStore", ZQSKind::Root, [](NameRoads& t, const QString& n) {
             Asker yes;
             return t.m_store->Rename(t.m_store->Root(), n, yes.fn());
         }},
        {"Paste", ZQSKind::OHLCvs, [](NameRoads& t, const QString& n) {
             DovraField clip(ZQSKey::ClipboardField);
             FillChunk(clip, n, false);
             return !t.m_store->Paste(t.m_market, clip).isEmpty();
         }},
        {"PasteInsideAFolder", ZQSKind::OHLCvs, [](NameRoads& t, const QString& n) {
             DovraField clip(ZQSKey::ClipboardField);
             FillChunk(clip, n, true);
             return !t.m_store->Paste(t.m_market, clip).isEmpty();
         }},
        {"ExchangeImport", ZQSKind::OHLCvs, [](NameRoads& t, const QString& n) {
             return !t.m_store->Import(t.m_market, t.ExchangeFile(n, false)).isEmpty();
         }},
        {"ExchangeImportInsideAFolder", ZQSKind::OHLCvs, [](NameRoads& t, const QString& n) {
             return !t.m_store->Import(t.m_market, t.ExchangeFile(n, true)).isEmpty();
         }},
        // The merge only feeds data sets the destination already has.
        {"PersonalMerge", ZQSKind::OHLCvs, [](NameRoads& t, const QString& n) {
             DovraField source(QStringLiteral("Other"));
             FillChunk(source, n, true);
             return PersonalMerge_Merge(source, t.m_market, t.m_store->Mgr()).nDataSets > 0;
         }},
    };
    return roads;
}

class NameRoadsTable : public NameRoads, public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(NameRoadsTable, RefuseTheWholeItemAndWriteNothing)
{
    const RoadCase& road = Roads()[std::get<0>(GetParam())];
    QString name = kNames[std::get<1>(GetParam())].name;
    if (name.isEmpty())
        name = QString(ZQStore::MaxNameBytes(road.kind) + 1, u'n');
    m_store->Save();
    const QStringList treeBefore = TreeNames();
    const auto diskBefore = Snapshot(m_folder);
    bool accepted = false;
    try {
        accepted = road.road(*this, name);
    } catch (const Qelpevent& e) {
        // The store's own refusal, or the name rule's, which says which characters and why.
        EXPECT_TRUE(e.GetMessage().startsWith(QStringLiteral("Item refused")) ||
                    e.GetMessage().startsWith(QStringLiteral("A name may not hold")))
            << e.Text().toStdString();
    }
    EXPECT_FALSE(accepted);
    EXPECT_EQ(TreeNames(), treeBefore);
    EXPECT_EQ(Snapshot(m_folder), diskBefore);
    // Nothing is left that the store could not save or open again.
    m_store->Save();
    Reopen();
    EXPECT_EQ(TreeNames(), treeBefore);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRoad, NameRoadsTable,
    ::testing::Combine(::testing::Range(0, int(NameRoads::Roads().size())), ::testing::Range(0, int(std::size(kNames)))),
    [](const auto& info) {
        return std::string(NameRoads::Roads()[std::get<0>(info.param)].label) + "_" + kNames[std::get<1>(info.param)].label;
    });

// The same roads take a name at the longest a data set's files leave room for.
TEST_F(NameRoads, LongestDataSetNameIsSavedWithItsBars)
{
    const QString longest(ZQStore::MaxNameBytes(ZQSKind::OHLCvs), u'L');
    ASSERT_TRUE(m_store->Rename(m_set, longest, nullptr));
    AddBar(m_set, 2021, 5, 4, 9.5);
    m_store->PageFlags(m_set, VantroMgr::PageModified, 0);
    m_store->Save();
    const QString page = m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/" + longest + ".VdeskOHLCvs";
    std::unique_ptr<VantroMgr> file(VantroMgr::Factory(page, VantroMgr::ModeOpen));
    ASSERT_TRUE(file);
    EXPECT_DOUBLE_EQ(BarClose(file->GetRoot(), 2021, 5, 4), 9.5);
    DovraField clip(ZQSKey::ClipboardField);
    FillChunk(clip, longest, true);
    const QList<DovraField> made = m_store->Paste(m_market, clip);
    ASSERT_EQ(made.size(), 2);
    m_store->Save();
    EXPECT_TRUE(QFileInfo::exists(m_folder + "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Fine.Vdeskfolder/" + longest
                                  + ".VdeskOHLCvs"));
}

} // namespace ZQStoreNameRoadsTest
