// The disk-path rule and its refusals.
#include "Qelpevent.h"
#include "ZQStore.h"

#include <gtest/gtest.h>

namespace {

// A chain of nodes below a store root; each step is "name:markers" with the
// markers as letters: F $Folder, C $Country, M $Market, U $Markup, O $OHLCvs,
// E $EventSet, S $ShadeSet, T $TimeSet, L the older "OHLCv".
DovraField Chain(const DovraField& root, const QStringList& steps)
{
    // Each letter of a step maps to one marker. A letter missing from this table matches nothing
    // and is silently skipped, so a new letter in a test case needs a row here as well.
    static const QList<QPair<QChar, QString>> letters = {
        {u'F', ZQSKey::Folder}, {u'C', ZQSKey::Country}, {u'M', ZQSKey::Market}, {u'U', ZQSKey::Markup},
        {u'O', ZQSKey::OHLCvs}, {u'E', ZQSKey::EventSet}, {u'S', ZQSKey::ShadeSet}, {u'T', ZQSKey::TimeSet},
        {u'L', ZQSKey::LegacyOHLCv2}};
    // A DovraField acts as a handle on its node, so the steps grow the caller's own tree even
    // though `root` is passed as const. With no steps, `root` itself comes back.
    DovraField cur = root;
    for (const QString& step : steps) {
        // The last colon splits name from letters, so "a..b:MF" gives the name "a..b" and the
        // letters "MF". A step needs its colon: without one, lastIndexOf returns -1 and the whole
        // text would serve both as name and as letters.
        const int colon = step.lastIndexOf(u':');
        cur = cur.r_Desc().PushBack(step.left(colon));
        // Markers are declared in the order the letters are written, so "CF" puts $Country on the
        // node before $Folder.
        for (QChar c : step.mid(colon + 1))
            for (const auto& [letter, marker] : letters)
                if (letter == c)
                    cur.r_Attr().DeclareItem(marker);
    }
    return cur;
}

// One layout case. `name` becomes the last part of the test's name, so gtest needs it to be unique
// and made of letters, digits and underscores.
struct PathCase {
    const char* name;
    bool rootMarker;       // the store root carries "$Root"
    QStringList steps;
    const char* expected;  // below F
};

class DiskPath : public ::testing::TestWithParam<PathCase> {};

// Builds the chain in memory, asks for the last node's path and compares it with the base folder
// plus `expected`. "Land1:CF", "XYZ:MF", "ABC:O" must give one component per step, each with the
// extension of its kind: /Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs.
TEST_P(DiskPath, FollowsTheLayout)
{
    const PathCase& c = GetParam();
    DovraField root(QStringLiteral("Exch"));
    root.r_Attr().DeclareItem(ZQSKey::ZQStore);
    // With $Root present, one more directory, Root.Vdeskzqs, stands between the base folder and
    // the first step. Without it the root adds no component, and its name "Exch" is not appended
    // in either case.
    if (c.rootMarker)
        root.r_Attr().DeclareItem(ZQSKey::Root);
    const DovraField node = Chain(root, c.steps);
    EXPECT_EQ(ZQStore::DatasetPath(QStringLiteral("/data/Exch.Prices"), node),
              QStringLiteral("/data/Exch.Prices") + QString::fromUtf8(c.expected));
}

// Worked out by hand from the folder layout table.
INSTANTIATE_TEST_SUITE_P(
    Layout, DiskPath,
    ::testing::Values(
        PathCase{"StoreRoot", false, {}, ""},
        PathCase{"RootMarkerDirectory", true, {}, "/Root.Vdeskzqs"},
        PathCase{"Country", false, {"Land1:CF"}, "/Land1.Vdeskcountry"},
        PathCase{"MarketDataSet", false, {"Land1:CF", "XYZ:MF", "ABC:O"}, "/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"},
        PathCase{"MarketDataSetBelowRootDir", true, {"Land1:CF", "XYZ:MF", "ABC:O"},
                 "/Root.Vdeskzqs/Land1.Vdeskcountry/XYZ.Vdeskmarket/ABC.VdeskOHLCvs"},
        PathCase{"MiningFolder", false, {"Land1:CF", "XYZ:MF", "Mining:F", "ABC:O"},
                 "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Mining.Vdeskfolder/ABC.VdeskOHLCvs"},
        PathCase{"NestedFolders", false, {"Land1:CF", "XYZ:MF", "A:F", "B:F"},
                 "/Land1.Vdeskcountry/XYZ.Vdeskmarket/A.Vdeskfolder/B.Vdeskfolder"},
        PathCase{"MarkupTimeSet", false, {"Land1:CF", "Politics:UF", "Elections:T"},
                 "/Land1.Vdeskcountry/Politics.Vdeskmarkup/Elections.VdeskTimes"},
        PathCase{"EventAndShadeSets", false, {"Land1:CF", "Politics:UF", "War:E"},
                 "/Land1.Vdeskcountry/Politics.Vdeskmarkup/War.VdeskEvents"},
        PathCase{"ShadeSet", false, {"Land1:CF", "Politics:UF", "Bands:S"},
                 "/Land1.Vdeskcountry/Politics.Vdeskmarkup/Bands.VdeskShades"},
        PathCase{"OlderMarker", false, {"Land1:CF", "XYZ:MF", "Old:L"},
                 "/Land1.Vdeskcountry/XYZ.Vdeskmarket/Old.VdeskOHLCvs"},
        PathCase{"DotsInsideANameStayOneComponent", false, {"Land1:CF", "a..b:MF"}, "/Land1.Vdeskcountry/a..b.Vdeskmarket"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnsafeCase {
    const char* name;
    // A QString and not a C string, because the "Nul" case holds a zero character followed by "x",
    // which a C string would cut to nothing.
    QString itemName;
};

class UnsafeName : public ::testing::TestWithParam<UnsafeCase> {};

// Asks the name rule directly and then through DatasetPath, so a path built without consulting the
// rule fails here even when the rule itself is right.
TEST_P(UnsafeName, IsRefusedBeforeAnyPathIsMade)
{
    DovraField root(QStringLiteral("Exch"));
    root.r_Attr().DeclareItem(ZQSKey::ZQStore);
    DovraField market = Chain(root, {"Land1:CF", "XYZ:MF"});
    // The node starts with an acceptable name and is renamed in place, so the check has to read
    // the name the node holds when the path is asked for.
    DovraField set = market.r_Desc().PushBack(QStringLiteral("placeholder"));
    set.r_name().c_name(GetParam().itemName);
    set.r_Attr().DeclareItem(ZQSKey::OHLCvs);
    EXPECT_FALSE(ZQStore::UnsafeNameReason(GetParam().itemName, ZQSKind::OHLCvs).isEmpty());
    try {
        const QString path = ZQStore::DatasetPath(QStringLiteral("/data/Exch.Prices"), set);
        // FAIL records the failure and returns from the test, so the handler below runs only when
        // DatasetPath itself threw.
        FAIL() << "accepted as " << qPrintable(path);
    } catch (const Qelpevent& e) {
        // Module and message prefix are both compared, so a Qelpevent raised for some other reason
        // does not count as the refusal.
        EXPECT_EQ(e.GetModule(), "ZQStoreView::GetDatasetPath");
        EXPECT_TRUE(e.GetMessage().startsWith("Item refused")) << qPrintable(e.Text());
    }
}

// The two length cases fit 255 bytes on their own but pass the 232 that a data set name may use:
// 250 letters are 250 bytes, and 125 characters of two UTF-8 bytes are 250 as well.
INSTANTIATE_TEST_SUITE_P(
    Refusals, UnsafeName,
    ::testing::Values(UnsafeCase{"Empty", QString()}, UnsafeCase{"Dot", QStringLiteral(".")},
                      UnsafeCase{"DotDot", QStringLiteral("..")}, UnsafeCase{"ParentEscape", QStringLiteral("../x")},
                      UnsafeCase{"Slash", QStringLiteral("a/b")}, UnsafeCase{"Backslash", QStringLiteral("a\\b")},
                      UnsafeCase{"Nul", QString(QChar(0)) + QStringLiteral("x")},
                      UnsafeCase{"ControlCharacter", QStringLiteral("a\tb")},
                      UnsafeCase{"Delete", QStringLiteral("a") + QChar(0x7F)},
                      UnsafeCase{"TooLongWithExtension", QString(250, u'a')},
                      UnsafeCase{"TooLongInUtf8", QString(125, QChar(0x00E9))}),
    [](const auto& info) { return std::string(info.param.name); });

// The longest file a name makes must fit the file system's 255 bytes: a page
// file's save temporary ("<name>.VdeskOHLCvs.tmp.XXXXXX", 12 + 11 bytes more)
// and its kept-aside copy (".corrupt999", 11); a directory only itself.
TEST(DiskPathName, LongestNameCountsTheLongestFileItMakes)
{
    // The limits come to 232, 232, 233, 243, 242 and 255. The times limit is one above the other
    // page files because ".VdeskTimes" is a byte shorter, and a kind without a file has nothing to
    // subtract.
    const struct {
        const char* name;
        ZQSKind kind;
        int most;   // worked out by hand from the extensions
    } cases[] = {
        {"DataSetPageFile", ZQSKind::OHLCvs, 255 - 12 - 11},
        {"EventsPageFile", ZQSKind::EventSet, 255 - 12 - 11},
        {"TimesPageFile", ZQSKind::TimeSet, 255 - 11 - 11},
        {"MarketDirectory", ZQSKind::Market, 255 - 12},
        {"CountryDirectory", ZQSKind::Country, 255 - 13},
        {"TradeSetWithoutFile", ZQSKind::TradeSet, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZQStore::MaxNameBytes(c.kind), c.most);
        // Both sides of the limit are tried: for OHLCvs 232 letters pass and 233 are refused. The
        // two-byte check further down uses 232 / 2 + 1 = 117 characters, which make 234 bytes, far
        // below the limit as characters but above it as bytes.
        EXPECT_TRUE(ZQStore::UnsafeNameReason(QString(c.most, u'a'), c.kind).isEmpty());
        EXPECT_FALSE(ZQStore::UnsafeNameReason(QString(c.most + 1, u'a'), c.kind).isEmpty());
        // Bytes count, not characters: two bytes each in UTF-8.
        EXPECT_FALSE(ZQStore::UnsafeNameReason(QString(c.most / 2 + 1, QChar(0x00E9)), c.kind).isEmpty());
    }
}

// Only the country's name is bad here. The data set's own name passes, so the throw shows that
// DatasetPath checks the names of the ancestors too, each of which becomes a directory in the
// path.
TEST(DiskPathName, UnsafeCountryAboveASafeDataSetRefusesTheDataSet)
{
    DovraField root(QStringLiteral("Exch"));
    root.r_Attr().DeclareItem(ZQSKey::ZQStore);
    const DovraField set = Chain(root, {"../../etc:CF", "XYZ:MF", "ABC:O"});
    EXPECT_THROW(ZQStore::DatasetPath(QStringLiteral("/data/Exch.Prices"), set), Qelpevent);
}

} // namespace
