// The Properties window's page of a data-store item shows the item as its store holds
// it now, in the running program: a new data set made and clicked in its pane, bars
// imported into it through the pane's menu and the importer's dialog from a real file,
// then the data set removed through the same menu. The product, personal and SQL store
// panes take the same road (the web store's pane keeps no item pages: a click empties
// the window).
#include "CQelpropertiesWnd.h"
#include "CVantroTreeCtrl.h"
#include "CWSExplorerView.h"
#include "DovrauiCommands.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"

#include <QDate>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace ShellTest;

namespace StorePagesShellTest {

// One store pane's road.
struct PaneRoad
{
    const char* name;
    const char* paneKind;       // the frame's list of such panes
    StoreToAttach attach;       // made and attached first (none: the sample's own pane)
    const char* parent;         // the item the data set is made in (empty: the store's root)
    int newDataSet, import, rename, remove;
    bool figures;               // the page shows the bars' count and dates
    const char* nameRow;        // the page's row that ends with the item's name
};

void PrintTo(const PaneRoad& r, std::ostream* os)
{
    *os << r.name;
}

const PaneRoad kRoads[] = {
    {.name = "ProductStore", .paneKind = "ZQStore", .attach = {}, .parent = "Kestrel Exchange",
     .newDataSet = ZQStoreCmd::OHLCvsNew, .import = ZQStoreCmd::PeriodUpdate, .rename = ZQStoreCmd::Rename,
     .remove = ZQStoreCmd::Remove, .figures = true, .nameRow = "Path"},
    {.name = "PersonalStore", .paneKind = "ZAZezoz", .attach = {}, .parent = "Mining",
     .newDataSet = PStoreCmd::OHLCvNew, .import = PStoreCmd::Import, .rename = ID_WSPANE_RENAME,
     .remove = PStoreCmd::Remove, .figures = true, .nameRow = "Path"},
    {.name = "SqlStore", .paneKind = "DEDuviv",
     .attach = {.command = ID_FILE_OPEN_DEDUVIV, .file = "Quotes.VdeskSQL", .marker = "$DEDuviv"}, .parent = "",
     .newDataSet = DEDuvivCmd::NewOHLCv, .import = DEDuvivCmd::Import, .rename = DEDuvivCmd::RenameItem,
     .remove = DEDuvivCmd::Remove, .figures = false, .nameRow = "Name"},
};

class StorePages : public ShellFixture, public ::testing::WithParamInterface<PaneRoad>
{
protected:
    CWSExplorerView* Pane() const
    {
        for (CWSExplorerView* p : app->MainFrame()->Panes()->Panes(QString::fromLatin1(GetParam().paneKind)))
            if (p && p->GetVantroMgr())
                return p;
        return nullptr;
    }
    // The pane's item of that name (the root for an empty name).
    static QTreeWidgetItem* Item(CWSExplorerView* pane, const QString& name)
    {
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->expandAll();
        if (name.isEmpty())
            return tree->topLevelItem(0);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // A left click on the item, as the user's.
    static void Click(CWSExplorerView* pane, QTreeWidgetItem* item)
    {
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }
    // The Properties window's value in the row of that title ("" when there is none).
    static std::string PageValue(const char* title)
    {
        CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
        CMFCPropertyGridProperty* row = page ? page->FindRow(QString::fromLatin1(title)) : nullptr;
        return row ? row->GetValueText().toStdString() : std::string();
    }
    // What `now` gives once it gives `want`, or after 20 s.
    static std::string Awaited(const std::string& want, const std::function<std::string()>& now)
    {
        VantroTest::PumpUntil([&] { return now() == want; }, 20000);
        return now();
    }
};

TEST_P(StorePages, ADataSetsPageFollowsItsImportAndGoesWithIt)
{
    const PaneRoad& road = GetParam();
    const QString ws = Path("Desk.Vdeskws");
    WriteSample(ws);
    Start({ws});
    if (road.attach.command)
        ASSERT_NO_FATAL_FAILURE(AttachStores({road.attach}));
    CWSExplorerView* pane = Pane();
    ASSERT_NE(pane, nullptr);
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(page, nullptr);

    // A new data set, made with the parent's menu.
    QTreeWidgetItem* parentItem = Item(pane, QString::fromLatin1(road.parent));
    ASSERT_NE(parentItem, nullptr);
    const DovraField parent = pane->TreeCtrl()->GetItemItem(parentItem);
    ASSERT_TRUE(parent);
    const int children = parent.GetCount();
    ASSERT_TRUE(ChooseInPane(pane, parentItem, road.newDataSet));
    ASSERT_EQ(parent.GetCount(), children + 1);
    const DovraField set = parent.Child(children);
    const QString code = set.GetName();
    const Qelpos pos = set.GetQelpos();
    QTreeWidgetItem* item = Item(pane, code);
    ASSERT_NE(item, nullptr);

    // Clicked: its page, without bars yet.
    Click(pane, item);
    Pump();
    ASSERT_EQ(page->GetPropListOwner(), static_cast<QelpeerTarget*>(pane));
    if (road.figures) {
        EXPECT_EQ(PageValue("Items"), "0");
        EXPECT_EQ(PageValue("To"), "");
    } else {
    }
    EXPECT_TRUE(QString::fromStdString(PageValue(road.nameRow)).endsWith(code)) << PageValue(road.nameRow);

    // Twelve weekdays from Monday 3 March 2031, imported through the pane's menu.
    QByteArray text;
    QStringList days;
    for (QDate d(2031, 3, 3); days.size() < 12; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        days << d.toString(QStringLiteral("yyyy-MM-dd"));
        text += QStringLiteral("%1,%2,10,12,9,11,5000\n").arg(code, d.toString(QStringLiteral("yyyyMMdd"))).toLatin1();
    }
    QString summary;
    ASSERT_TRUE(ImportInPane(pane, Item(pane, code), road.import, QStringLiteral("bars.txt"), text, &summary));
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000));
    EXPECT_TRUE(summary.contains(QStringLiteral("12 record(s) written"))) << qPrintable(summary);
    if (road.figures) {
        // The page, still the data set's, shows the imported bars.
        const std::string count = std::to_string(days.size());
        EXPECT_EQ(Awaited(count, [] { return PageValue("Items"); }), count);
        EXPECT_EQ(PageValue("From"), days.first().toStdString());
        EXPECT_EQ(PageValue("To"), days.last().toStdString());
    }
    EXPECT_EQ(page->GetPropListOwner(), static_cast<QelpeerTarget*>(pane));

    // Renamed with the pane's menu, the new name typed in the tree: the page names it.
    CVantroTreeCtrl* tree = pane->TreeCtrl();
    ASSERT_TRUE(ChooseInPane(pane, Item(pane, code), road.rename));
    ASSERT_TRUE(TypeTreeLabel(tree, QStringLiteral("Renamed")));
    ASSERT_EQ(set.GetName().toStdString(), "Renamed");
    EXPECT_TRUE(VantroTest::PumpUntil(
        [&] { return QString::fromStdString(PageValue(road.nameRow)).endsWith(QStringLiteral("Renamed")); }, 10000))
        << PageValue(road.nameRow);
    if (road.figures)
        EXPECT_EQ(PageValue("Items"), std::to_string(days.size()));

    // Removed with the pane's menu: its page goes with it.
    ASSERT_TRUE(ChooseInPane(pane, Item(pane, QStringLiteral("Renamed")), road.remove));
    ASSERT_FALSE(pane->GetVantroMgr()->IsField(pos));
    EXPECT_TRUE(VantroTest::PumpUntil([&] { return page->GetTopRows().isEmpty(); }, 10000))
        << qPrintable(page->GetComboTag()) << " " << PageValue("Items");
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Panes, StorePages, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<PaneRoad>& info) { return std::string(info.param.name); });

} // namespace StorePagesShellTest
