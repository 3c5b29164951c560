// The Properties dock shows the page of the active object as it is now, in the running
// program. A document window's page (the price chart's own, a curve's, a label's, an
// axis's, the scan's) goes when another window is made active, and then the window made active shows
// its own page; it goes when its window closes, whether the user closes it or the store
// removes the data set it shows. A Workspace Explorer node's page names the node as it
// is after a rename from the Explorer's popup, and goes when the node is removed.
#include "CommandWalk.h"

#include "CQelpropertiesWnd.h"
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "CWSChartsView.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"
#include "ZQStoreView.h"

#include "Annotations/DCurves/GraphDCurve.h"
#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDCurves.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace PropertiesFollowTest {

// --- Document windows -------------------------------------------------------------------------

enum class Shown { PricePlot, Curve, Label, Axis, Scan };
// How the window whose page is shown loses its place: the first two make the other window active
// and leave it open, the last two end with its view destroyed. The test uses this split to choose
// between waiting for a new page and waiting for the view to go.
enum class Away { ScanActivated, PriceActivated, WindowClosed, DataSetRemoved };

// One run of the window test: which object is clicked to bring up its page, and what then happens
// to that object's window.
struct WindowCase {
    const char* name;
    Shown shown;   // the page shown, by a click in its window
    Away away;     // how its window stops being active, or goes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case by name instead
// of dumping the struct's bytes. It has to stay in the namespace of WindowCase to be found.
void PrintTo(const WindowCase& c, std::ostream* out)
{
    *out << c.name;
}

// An activation case must name the window that is not the shown one: price chart objects go with
// ScanActivated, the scan with PriceActivated. Activating the window already active would leave
// its page up and the wait would time out. DataSetRemoved is paired only with price chart objects,
// since the test takes the data set from the price chart's document.
const WindowCase kWindows[] = {
    {.name = "price_chart_then_scan_activated", .shown = Shown::PricePlot, .away = Away::ScanActivated},
    {.name = "curve_then_scan_activated", .shown = Shown::Curve, .away = Away::ScanActivated},
    {.name = "label_then_scan_activated", .shown = Shown::Label, .away = Away::ScanActivated},
    {.name = "scan_then_price_chart_activated", .shown = Shown::Scan, .away = Away::PriceActivated},
    {.name = "price_chart_then_window_closed", .shown = Shown::PricePlot, .away = Away::WindowClosed},
    {.name = "curve_then_window_closed", .shown = Shown::Curve, .away = Away::WindowClosed},
    {.name = "axis_then_window_closed", .shown = Shown::Axis, .away = Away::WindowClosed},
    {.name = "price_chart_then_data_set_removed", .shown = Shown::PricePlot, .away = Away::DataSetRemoved},
    {.name = "label_then_data_set_removed", .shown = Shown::Label, .away = Away::DataSetRemoved},
    {.name = "scan_then_window_closed", .shown = Shown::Scan, .away = Away::WindowClosed},
};

// Joins the command-driving fixture with the case table, so that each row of kWindows gets its own
// SetUp and its own running program.
class PropertiesFollowWindows : public CommandWalk, public ::testing::WithParamInterface<WindowCase>
{
protected:
    void SetUp() override
    {
        CommandWalk::SetUp();
        cancelScope.reset();   // the removal's question is answered by the script
    }
    static CQelpropertiesWnd* Page() { return CQelpropertiesWnd::GetDefaultWnd(); }
    // Finds the MDI frame that holds a view by comparing the frame's inner widget; a view that
    // sits in no frame gives null. Closing acts on the frame, while the test otherwise handles the
    // view.
    QMdiSubWindow* WindowOf(QWidget* view) const
    {
        for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
            if (sub->widget() == view)
                return sub;
        return nullptr;
    }
};

// Opens both the price chart and the scan, brings up one object's page by mouse or menu, and
// remembers the page by its GUID. It then takes the window away as the case says and waits until
// the dock no longer has that GUID. Both windows are opened in every case, so there is another
// window left when one closes.
TEST_P(PropertiesFollowWindows, AWindowsPageGoesWhenTheWindowIsNoLongerActive)
{
    const WindowCase& c = GetParam();
    CVantroOHLCvView* price = OpenSample();
    ASSERT_NE(price, nullptr);
    OpenNode(WSKey::EAscan, WM_APP_VIEWEASCAN);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Scan)) != nullptr; }, 20000));
    QWidget* scan = ViewOf(int(VantroTemplate::Scan));
    ASSERT_NE(scan, nullptr);
    CQelpropertiesWnd* page = Page();
    ASSERT_NE(page, nullptr);

    // The page shown by a click in its window.
    QWidget* window = c.shown == Shown::Scan ? scan : price;
    // The clicked window has to be the active one first; the scan was opened last, so the price
    // chart cases need this switch.
    Activate(window);
    ChartCtrl* chart = price->PriceChart();
    ASSERT_NE(chart, nullptr);
    GraphForm* form = chart->GetGraphForm();
    const QRect plot = form->GetClientRectGraph().ToQRect();
    switch (c.shown) {
    case Shown::PricePlot:
        // The click lands 5 pixels in from the right and 5 down from the top of the plot: with a
        // plot 400 wide the offset is (395, 5).
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, plot.topLeft() + QPoint(plot.width() - 5, 5));
        break;
    case Shown::Curve: {
        // The ribbon command comes first and the drag after it draws the curve; the check for
        // exactly one curve below shows that the drag made it.
        ASSERT_TRUE(ClickRibbon(ChartCmd::CurveLinear));
        Settle();
        // The product is formed before the division, so integer arithmetic keeps the fraction: a
        // width of 400 gives 400 * 11 / 20 = 220. Writing 11 / 20 first would give 0.
        const QPoint at(plot.left() + plot.width() * 11 / 20, plot.center().y());
        DragIn(chart, at, at + QPoint(5, 0));
        Settle();
        // grab() paints the chart at once, so the curve has been drawn before its position is
        // asked for.
        chart->grab();
        GraphFormDCurves* curves = form->SelectDCurves(QStringLiteral("DCurves"));
        ASSERT_TRUE(curves && curves->GetCount() == 1);
        auto* curve = dynamic_cast<GraphDCurve*>(curves->GetItem(0));
        ASSERT_NE(curve, nullptr);
        const SViewDCurve v = curve->View();
        // The column halfway between the curve's two ends, in device pixels: ends at 220 and 225
        // give 222.
        const int x = (curve->GetMapAxisX()->World2devX(v.left, 0) + curve->GetMapAxisX()->World2devX(v.right, 0)) / 2;
        QPoint on(-1, -1);
        // Goes down that column pixel by pixel until the curve reports a hit. The first hit makes
        // on.y() non-negative, which ends the loop; with no hit the point stays (-1, -1) and the
        // assertion below stops the test before it clicks beside the curve.
        for (int y = plot.top(); y <= plot.bottom() && on.y() < 0; ++y)
            if (curve->ContextHitTest(0, QPoint(x, y), 4))
                on = QPoint(x, y);
        ASSERT_NE(on, QPoint(-1, -1));
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, on);
        Settle();
        // The curve's own page must be up here. Otherwise the later wait could pass on some other
        // object's page.
        ASSERT_TRUE(page->IsPropList(curve->GetGUID()));
        break;
    }
    case Shown::Label: {
        chart->grab();
        GraphLabel* label = form->SelectLabel(QStringLiteral("OHLC"));
        ASSERT_NE(label, nullptr);
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, label->GetObjectRect().ToQRect().center());
        break;
    }
    case Shown::Axis: {
        // "Properties..." of the price axis's popup.
        chart->grab();
        GraphAxis* axis = form->SelectAxis(QStringLiteral("Price"));
        ASSERT_NE(axis, nullptr);
        // The axis page is reached through its popup and not by a plain click, so the entry is
        // looked up by its text among the popup's commands.
        QMenu* popup = RightClick(chart, axis->GetObjectRect().ToQRect().center());
        ASSERT_NE(popup, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : Commands(popup))
            if (a->text() == QStringLiteral("Properties..."))
                entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        Settle();
        ASSERT_TRUE(page->IsPropList(axis->GetGUID()));
        break;
    }
    case Shown::Scan:
        QTest::mouseClick(scan, Qt::LeftButton, Qt::NoModifier, QPoint(scan->width() / 2, scan->height() / 2));
        break;
    }
    Settle();
    // The GUID tells later whether this same page is still up. The caption serves the failure
    // messages and the final comparison after a close.
    const QUuid shown = page->GetPropListGUID();
    const QString caption = page->GetComboTag();
    ASSERT_FALSE(shown.isNull()) << "no page shown";
    ASSERT_FALSE(page->GetTopRows().isEmpty());

    // QPointer turns null when the view is destroyed, so the waits below can tell a destroyed view
    // from one that is merely hidden. A plain pointer would keep its old value.
    QPointer<QWidget> gone(window);
    switch (c.away) {
    case Away::ScanActivated:
    case Away::PriceActivated: {
        QWidget* other = c.away == Away::ScanActivated ? scan : static_cast<QWidget*>(price);
        // The other window's tab clicked: it is the active one.
        Activate(other);
        // The page is the window's own now.
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !page->IsPropList(shown); }, 10000)) << "the page of the window behind stays: " << caption.toStdString();
        // Losing the old page is not enough: the dock must now carry the caption of the window
        // just activated.
        EXPECT_EQ(page->GetComboTag(),
                  c.away == Away::ScanActivated ? QStringLiteral("Python Scanner") : QStringLiteral("OHLCvs Category"));
        break;
    }
    case Away::WindowClosed: {
        QMdiSubWindow* sub = WindowOf(window);
        ASSERT_NE(sub, nullptr);
        // The window's close button, its click delivered by the event loop.
        QMetaObject::invokeMethod(sub, &QMdiSubWindow::close, Qt::QueuedConnection);
        // The view's destruction is awaited first, so a failure tells a window that did not close
        // apart from a page that outlived it.
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return gone.isNull(); }, 10000)) << "the window stays open";
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !page->IsPropList(shown); }, 10000)) << "the page of the closed window stays: " << caption.toStdString();
        break;
    }
    case Away::DataSetRemoved: {
        ZQStoreView* pane = ProductStorePane();
        ASSERT_NE(pane, nullptr);
        // The set is taken from the price chart's own document, so the entry removed from the
        // store pane is the very one this window shows.
        const DovraField set = price->Doc().GetOHLCvsDSet_r();
        ASSERT_TRUE(set);
        QTreeWidgetItem* item = ProductStoreItem(pane, ZQStoreMenu::OHLCvs, set.GetName());
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(ShellFixture::ChooseInPane(pane, item, ZQStoreCmd::Remove));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return gone.isNull(); }, 10000)) << "the window stays open";
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !page->IsPropList(shown); }, 10000)) << "the page of the closed window stays: " << caption.toStdString();
        break;
    }
    }
    Settle();
    // Whatever the dock shows now is no object of a window behind or gone, and its rows
    // read and take an edit as they are now.
    if (c.away != Away::ScanActivated && c.away != Away::PriceActivated)
        EXPECT_NE(page->GetComboTag(), caption) << "the dock still shows the page's object";
    // The list grows while it is walked: sub-items are appended and visited later, and size() is
    // read again on each pass. Two top rows with three sub-items each are visited as indexes 0 to
    // 7. An index is needed here, as appending can invalidate iterators.
    QList<CMFCPropertyGridProperty*> rows = page->GetTopRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        for (int sub = 0; sub < rows[i]->GetSubItemsCount(); ++sub)
            rows << rows[i]->GetSubItem(sub);
        const QString text = rows[i]->GetValueText();
        // Takes the first editable row without sub-items that has some text and writes the same
        // text back, which sends an edit through the page without changing the value. One row is
        // enough; if none qualifies, or the dock is empty, no edit is made.
        if (rows[i]->IsEditable() && rows[i]->GetSubItemsCount() == 0 && !text.isEmpty()) {
            rows[i]->SetValueText(text);
            Settle();
            break;
        }
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

// The case name becomes the suffix of the test name, so names in the table must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, PropertiesFollowWindows, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// --- Workspace Explorer nodes --------------------------------------------------------------------------

struct NodeCase {
    // Also the suffix of the test name, so it must be unique within kNodes.
    const char* name;
    const char* attribute;   // the node's kind attribute (empty: a folder)
    bool remove;             // removed with the Explorer's popup, else renamed
};

// An overload for this struct too, as the one for WindowCase does not apply to it.
void PrintTo(const NodeCase& c, std::ostream* out)
{
    *out << c.name;
}

// The attribute strings go to NodeOf unchanged; the empty one selects a folder. Each row needs a
// matching node in the sample workspace, or the test stops at its check for the node.
const NodeCase kNodes[] = {
    {.name = "price_chart_renamed", .attribute = "$Charts", .remove = false},
    {.name = "point_and_figure_renamed", .attribute = "$PFigure", .remove = false},
    {.name = "scan_renamed", .attribute = "$EAscan", .remove = false},
    {.name = "folder_renamed", .attribute = "", .remove = false},
    {.name = "price_chart_removed", .attribute = "$Charts", .remove = true},
    {.name = "scan_removed", .attribute = "$EAscan", .remove = true},
};

// Adds what the node test needs on top of the command fixture: finding a node by kind, choosing
// from the Explorer's popup, and reading the name the dock shows.
class PropertiesFollowNodes : public CommandWalk, public ::testing::WithParamInterface<NodeCase>
{
protected:
    void SetUp() override
    {
        CommandWalk::SetUp();
        cancelScope.reset();
    }
    // The first node of the workspace with the attribute (empty: the first folder).
    DovraField NodeOf(const QString& attribute) const
    {
        // Returns the first match in walk order. When the walk ends without one, the field
        // returned is empty and the caller has to test it before use.
        for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs(); ++r) {
            const DovraField node = r.r_item();
            const bool folder = node.r_Attr().Exists(WSKey::Folder);
            // An empty attribute switches the test to the folder mark, instead of looking up an
            // attribute with an empty name.
            if (attribute.isEmpty() ? folder : node.r_Attr().Exists(attribute))
                return node;
            r.Push();
        }
        return DovraField();
    }
    // The Explorer's popup at the item, its entry `id` chosen.
    void ChooseInExplorer(QTreeWidgetItem* item, UINT id)
    {
        CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
        CVantroTreeCtrl* tree = explorer->Tree();
        tree->scrollToItem(item);
        // The item is selected before the popup is asked for, so the command chosen from it acts
        // on this node.
        tree->SelectItem(item);
        QMenu* popup = VantroMenu_SubMenu(explorer->ContextMenu(), explorer->ContextPopupFor(item));
        // A failed assertion leaves only this helper, not the test that called it. The caller
        // therefore checks the effect of the command itself afterwards.
        ASSERT_NE(popup, nullptr);
        ChooseEntry(popup, id);
        Settle();
    }
    static QString NameOnPage()
    {
        // Page and row are looked up on every call, so no row pointer is kept across a change of
        // page. A missing page or row gives an empty string, which fails a comparison with a real
        // name instead of crashing.
        CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
        CMFCPropertyGridProperty* row = page ? page->FindRow(QStringLiteral("Name")) : nullptr;
        return row ? row->GetValueText() : QString();
    }
};

// Clicks a node of the wanted kind with no document window open, checks that the dock names it,
// then renames or removes it from the popup. The store is checked before the dock in both
// branches, so a failure shows whether the command or the page went wrong.
TEST_P(PropertiesFollowNodes, TheNodesPageNamesItAsItIsAndGoesWithIt)
{
    const NodeCase& c = GetParam();
    ASSERT_NE(OpenSample(), nullptr);
    // No window open: a click on a node shows the Explorer's own page of it.
    for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
        QMetaObject::invokeMethod(sub, &QMdiSubWindow::close, Qt::QueuedConnection);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return app->MainFrame()->MdiArea()->subWindowList().isEmpty(); }, 10000));
    Settle();
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    CVantroTreeCtrl* tree = explorer->Tree();
    // An item under a collapsed parent has no rectangle to click, so the whole tree is opened
    // before the item's place is asked for.
    tree->expandAll();
    const DovraField node = NodeOf(QString::fromLatin1(c.attribute));
    ASSERT_TRUE(node) << "no such node in the sample";
    // The position is kept because it outlives the node: after a removal it must resolve to a void
    // field, after a rename to the field with the new name.
    const Qelpos pos = node.GetQelpos();
    QTreeWidgetItem* item = tree->FindItem(pos);
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    // The click goes to the viewport, since visualItemRect gives viewport coordinates and not
    // those of the tree widget.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    Settle();
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(page, nullptr);
    // Without this the removal case could pass on a page that had never belonged to the node.
    ASSERT_EQ(NameOnPage(), node.GetName()) << "the node's page is not shown";
    const QUuid shown = page->GetPropListGUID();

    if (c.remove) {
        ChooseInExplorer(item, ID_WSCHARTS_REMOVE);
        ASSERT_TRUE(app->m_pWorkspaceMgr->Qelpos2Object(pos).IsVoid()) << "the node was not removed";
        EXPECT_TRUE(VantroTest::PumpUntil([&] { return !page->IsPropList(shown); }, 10000)) << "the removed node's page stays";
        // With all document windows closed and the node gone, there is nothing left to describe,
        // so the dock must be empty and not show some other object.
        EXPECT_TRUE(page->GetTopRows().isEmpty());
    } else {
        ChooseInExplorer(item, ID_WSCHARTS_RENAME);
        ASSERT_TRUE(TypeTreeLabel(tree, QStringLiteral("Renamed")));
        ASSERT_EQ(app->m_pWorkspaceMgr->Qelpos2Object(pos).GetName(), QStringLiteral("Renamed"));
        EXPECT_SOON_EQ(NameOnPage(), QStringLiteral("Renamed"));
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Nodes, PropertiesFollowNodes, ::testing::ValuesIn(kNodes),
                         [](const ::testing::TestParamInfo<NodeCase>& info) { return std::string(info.param.name); });

// The open scan's own page names the scan as the Explorer renames it.
class PropertiesFollowScanName : public CommandWalk
{
};

// Unlike the node test, this one leaves the scan's window open and active, so the page under test
// is the window's own. The rename comes from the Explorer, outside that window, and has to reach
// the page without another click in the scan.
TEST_F(PropertiesFollowScanName, TheScansPageNamesItAfterARename)
{
    ASSERT_NE(OpenSample(), nullptr);
    OpenNode(WSKey::EAscan, WM_APP_VIEWEASCAN);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ViewOf(int(VantroTemplate::Scan)) != nullptr; }, 20000));
    QWidget* scan = ViewOf(int(VantroTemplate::Scan));
    Activate(scan);
    QTest::mouseClick(scan, Qt::LeftButton, Qt::NoModifier, QPoint(scan->width() / 2, scan->height() / 2));
    Settle();
    CQelpropertiesWnd* page = CQelpropertiesWnd::GetDefaultWnd();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetComboTag(), QStringLiteral("Python Scanner"));
    DovraField node;
    // The loop ends as soon as node is set. The walker still moves on once after the match, which
    // does no harm because the field was already taken from it.
    for (VantroRecurs r(app->m_pWorkspaceMgr->GetRoot()); !r.IsEoRecurs() && !node; ++r) {
        if (r.r_item().r_Attr().Exists(WSKey::EAscan))
            node = r.r_item();
        r.Push();
    }
    ASSERT_TRUE(node);
    CMFCPropertyGridProperty* row = page->FindRow(QStringLiteral("Name"));
    ASSERT_NE(row, nullptr);
    // The name before the rename is the baseline: it shows that this row really reflects the node
    // about to be changed.
    ASSERT_EQ(row->GetValueText(), node.GetName());

    // Renamed in the Explorer: its label edited there.
    CWSChartsView* explorer = app->MainFrame()->WorkspaceWnd();
    CVantroTreeCtrl* tree = explorer->Tree();
    tree->expandAll();
    QTreeWidgetItem* item = tree->FindItem(node.GetQelpos());
    ASSERT_NE(item, nullptr);
    tree->scrollToItem(item);
    tree->SelectItem(item);
    QMenu* popup = VantroMenu_SubMenu(explorer->ContextMenu(), explorer->ContextPopupFor(item));
    ASSERT_NE(popup, nullptr);
    ChooseEntry(popup, ID_WSCHARTS_RENAME);
    ASSERT_TRUE(TypeTreeLabel(tree, QStringLiteral("Renamed")));
    // The field found before the rename reads the new name, so it refers to the stored node and
    // not to a copy of its old state.
    ASSERT_EQ(node.GetName(), QStringLiteral("Renamed"));
    // The scan is still the active window: its page, naming it anew.
    EXPECT_SOON_EQ(page->GetComboTag(), QStringLiteral("Python Scanner"));
    // The row is looked up afresh instead of through the pointer taken before the rename, so the
    // check does not depend on the page keeping its old rows. A row missing for the moment reads
    // as an empty string.
    EXPECT_SOON_EQ(page->FindRow(QStringLiteral("Name")) ? page->FindRow(QStringLiteral("Name"))->GetValueText() : QString(),
                   QStringLiteral("Renamed"));
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace PropertiesFollowTest
