/*
 * Checks that a tool set and the saved nodes beneath it stay in step, from load through attach,
 * focus and removal to teardown. Tests about saved state write line nodes under a chart field and
 * then build a Pane on that field; the nodes have to exist first, because the set is loaded while
 * the pane is built. Other tests create lines on the pane, set their anchors and attach them.
 * Items and nodes are counted separately, since a node can stay without a tool, and focus and
 * reload are also judged by painted pixels.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolLine.h"
#include "ObjectModel/GraphObjectHandles.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

TEST(DToolSet, UniqueTagsFillGapsAndOnlyAttachedToolsOccupyOne)
{
    // Tags 0 and 2 are taken, so the gap at 1 is handed out first. The created line already
    // carries TLine[1], yet the set offers that tag again until the line is attached; after that
    // 0, 1 and 2 are in use and the next free one is 3.
    DovraField chart(QStringLiteral("Chart"));
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40);
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[2]"), "$DToolLine", 10, 20, 30, 40);
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 2);
    auto* inHand = pane.Create<GraphDToolLine>("TLine");
    EXPECT_EQ(inHand->GetTag(), QStringLiteral("TLine[1]"));
    EXPECT_EQ(pane.set->GetUniqueItemTag(QStringLiteral("TLine")), QStringLiteral("TLine[1]"));
    inHand->SetAnchor(0, 1, 1);
    pane.Attach(inHand);
    EXPECT_EQ(pane.set->GetUniqueItemTag(QStringLiteral("TLine")), QStringLiteral("TLine[3]"));
}

TEST(DToolSet, OlderKindMarkIsRenamedAndTheLineRecreated)
{
    DovraField chart(QStringLiteral("Chart"));
    // The field returned here refers to the saved node itself, so the mark checks at the end see
    // what the load rewrote in place.
    const DovraField item = SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$TrendLine", 10, 20, 30, 40);
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    auto* line = dynamic_cast<GraphDToolLine*>(pane.set->GetItem(0));
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->X(1), 30.0);
    EXPECT_TRUE(item.r_Attr().Exists(QStringLiteral("$DToolLine")));
    EXPECT_FALSE(item.r_Attr().Exists(QStringLiteral("$TrendLine")));
    EXPECT_TRUE(line->IsPlaced()) << "saved before the placed flag, with geometry";
}

TEST(DToolSet, ToolsWithoutTheirAxisKeepTheirNodesAndNoToolIsSkipped)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField setNode = SetNodeOf(chart);
    // The two lines whose axes this pane lacks come before the one that fits, so a loader that
    // stopped or lost its place after skipping an item would miss TLine[2]. The fourth node
    // carries no kind mark and yields no tool either, but all four must remain in the chart.
    SaveLine(setNode, QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40, QStringLiteral("RSI"));
    SaveLine(setNode, QStringLiteral("TLine[1]"), "$DToolLine", 10, 20, 30, 40, QStringLiteral("MACD"));
    SaveLine(setNode, QStringLiteral("TLine[2]"), "$DToolLine", 11, 21, 31, 41);
    setNode.DeclareItem(QStringLiteral("Unknown[0]"), DovraData(1));
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    EXPECT_EQ(pane.set->GetItem(0)->GetTag(), QStringLiteral("TLine[2]"));
    EXPECT_EQ(setNode.GetCount(), 4) << "every saved node stays";
}

TEST(DToolSet, ToolOnThePriceSeriesFollowsTheAxisOfAnotherPane)
{
    DovraField chart(QStringLiteral("Chart"));
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40, QStringLiteral("Price"));
    Pane pane(0.0, chart);
    auto* line = static_cast<GraphDToolLine*>(pane.set->GetItem(0));
    EXPECT_EQ(line->GetDSeriesTag(), QStringLiteral("Price")) << "the Y axis is \"Price\": nothing changes";
}

TEST(DToolSet, RemoveDeletesNodesInAnyCaseButReleasesOnlyTheExactTag)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField setNode = SetNodeOf(chart);
    SaveLine(setNode, QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40);
    Pane pane(0.0, chart);
    // Added after the load, so this node has no tool of its own. Removal matches nodes without
    // regard to case and returns the number of nodes deleted, 2 here, although only one tool was
    // listed.
    setNode.r_Desc().PushBack(QStringLiteral("tline[0]"), DovraData(1));
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("TLine[0]")), 2);
    EXPECT_EQ(pane.set->GetCount(), 0);
    EXPECT_EQ(setNode.GetCount(), 0);
}

TEST(DToolSet, OnlyTheLastFocusedToolIsDrawnInTheFocusStep)
{
    Pane pane;
    auto* a = pane.Create<GraphDToolLine>("TLine");
    a->SetAnchor(0, 10, 20);   // y 370
    a->SetAnchor(1, 60, 20);
    pane.Attach(a);
    auto* b = pane.Create<GraphDToolLine>("TLine");
    b->SetAnchor(0, 10, 70);   // y 170
    b->SetAnchor(1, 60, 70);
    pane.Attach(b);
    a->FocusEoD(1);
    b->FocusEoD(1);
    // Both lines were given focus, and the later call wins. On this pane y 20 lands at device 450
    // - 4 * 20 = 370 and y 70 at 170, so each rectangle below frames one line. Each is 100 pixels
    // wide, and a count above 100 needs a stroke more than one pixel thick.
    const QImage image = pane.Paint();
    EXPECT_EQ(pane.set->GetFocusItem(), b);
    EXPECT_EQ(CountColour(image, qRgb(255, 0, 0), QRect(150, 365, 100, 10)), 0) << "the earlier focused tool is not drawn";
    EXPECT_GT(CountColour(image, qRgb(255, 0, 0), QRect(150, 165, 100, 10)), 100);
}

TEST(DToolSet, The257thToolOfAPrefixIsRefused)
{
    Pane pane;
    // Bare nodes are enough to use up the tags 0 to 255: the limit depends on the set's node, not
    // on its tools, which is why GetCount is still 0 at the end.
    for (int i = 0; i < 256; ++i)
        pane.set->r_Node().DeclareItem(QStringLiteral("TLine[%1]").arg(i), DovraData(1));
    EXPECT_TRUE(pane.set->GetUniqueItemTag(QStringLiteral("TLine")).isEmpty());
    QelpeventCapture capture;
    auto* line = pane.Create<GraphDToolLine>("TLine");
    // A refused attach reports one event and takes no reference. The caller still holds the only
    // one, hence the count of 1 and the Release that ends the test.
    EXPECT_FALSE(pane.set->AttachItem(line));
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(pane.set->GetCount(), 0);
    EXPECT_EQ(line->GetRefCount(), 1);
    line->Release();
}

TEST(DToolSet, BrokenSavedItemsTakeTheirDefaultsAndAreReported)
{
    DovraField chart(QStringLiteral("Chart"));
    const DovraField item = SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40);
    // Two kinds of damage: text where a number belongs, and a pen record of only 3 bytes. Each
    // falls back alone, X2 to 0 and the pen to its default red, while Y2 keeps its saved 40. The
    // bad X2 entry is not deleted from the node.
    item.SelectItem(QStringLiteral("X2")).r_data() = QStringLiteral("thirty");
    item.SelectItem(QStringLiteral("TrendItem")).DeclareItem(QStringLiteral("PenDraw"), DovraData(QByteArray(3, 0), DovraType_Blob));
    // Emptied just before the load, so an event found afterwards comes from reading this chart and
    // not from an earlier test.
    ClearQelpevent();
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    auto* line = static_cast<GraphDToolLine*>(pane.set->GetItem(0));
    EXPECT_DOUBLE_EQ(line->X(1), 0.0);
    EXPECT_DOUBLE_EQ(line->Y(1), 40.0);
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x0000FF));
    ASSERT_NE(GetQelpevent(), nullptr);
    EXPECT_TRUE(item.Exists(QStringLiteral("X2")));
}

TEST(DToolSet, NotPlacedStateSurvivesAReload)
{
    DovraField chart(QStringLiteral("Chart"));
    // With all four coordinates at zero the loaded line counts as not placed, whereas the line
    // saved at 10, 20, 30, 40 in the older-mark test counts as placed.
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$DToolLine", 0, 0, 0, 0);
    Pane pane(0.0, chart);
    ASSERT_EQ(pane.set->GetCount(), 1);
    EXPECT_FALSE(static_cast<GraphDToolLine*>(pane.set->GetItem(0))->IsPlaced());
}

TEST(DToolSet, SavedAndReloadedToolsDrawTheSamePixels)
{
    DovraField chart(QStringLiteral("Chart"));
    QImage first;
    {
        Pane pane(0.0, chart);
        auto* line = pane.Create<GraphDToolLine>("TLine");
        line->SetAnchor(0, -5.5, 12.25);
        line->SetAnchor(1, 77.75, 93.5);
        pane.Attach(line);
        line->UpdateGridProp(QStringLiteral("PenDraw"),
                             DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 3, 0x00AA00)), DovraType_Blob));
        first = pane.Paint();
    }
    // The first pane is gone by now, so whatever the second one draws was read from the chart's
    // nodes. The pen was changed after the attach, which makes this also a check that a property
    // edit reaches the node.
    const DovraField saved = chart.Clone();
    Pane reopened(0.0, saved);
    ASSERT_EQ(reopened.set->GetCount(), 1);
    auto* line = static_cast<GraphDToolLine*>(reopened.set->GetItem(0));
    EXPECT_DOUBLE_EQ(line->X(0), -5.5);
    EXPECT_DOUBLE_EQ(line->Y(1), 93.5);
    EXPECT_EQ(line->DrawPen().lopnColor, COLORREF(0x00AA00));
    EXPECT_EQ(reopened.Paint(), first);
}

// The tools hold their pane and the pane holds their set: a pane that goes without
// breaking that ring first keeps every object alive (a fuzz run grew by each input).
TEST(DToolSet, APaneThatGoesFreesItsToolsAndItself)
{
    DovraField chart(QStringLiteral("Chart"));
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[0]"), "$DToolLine", 10, 20, 30, 40);
    SaveLine(SetNodeOf(chart), QStringLiteral("TLine[1]"), "$DToolLine", 10, 20, 30, 40);
    // The counter runs on across tests, so only the difference counts. The inner scope destroys
    // the pane before it is read again, with one line loaded only, one loaded and focused, and one
    // created by hand.
    const unsigned before = GraphObject_HandlesDropped();
    {
        Pane pane(0.0, chart);
        ASSERT_EQ(pane.set->GetCount(), 2);
        auto* drawn = pane.Create<GraphDToolLine>("TLine");
        drawn->SetAnchor(0, 1, 1);
        pane.Attach(drawn);
        pane.set->GetItem(0)->FocusEoD(1);
        pane.Paint();
    }
    // Root, pane, two axes, series, tool set, and the three lines.
    EXPECT_EQ(GraphObject_HandlesDropped() - before, 9u);
}
