/*
 * Checks the life of curves inside their set: the table of kinds, re-creation from saved nodes,
 * tags, removal and editing with the mouse. For the saved cases a chart tree is written first, a
 * Pane is built on it, and AttachSet turns the nodes into curves. The set and its node tree can
 * differ on purpose, since a node that yields no curve may stay in the tree, so many checks look
 * at both. The last test follows one curve from creation through attachment to a second edit,
 * including who holds references to it.
 */
#include "DCurveTestSupport.h"

#include <gtest/gtest.h>

namespace DCurveSetTest {

using namespace DCurveTest;

// The cast is unchecked and the index is not tested here, so callers first make sure of the count.
// Tests that care about the class apply a dynamic_cast to the result.
GraphDCurve* curveAt(const Pane& pane, int index)
{
    return static_cast<GraphDCurve*>(pane.set->GetItem(index));
}

TEST(DCurveSet, EveryKindIsRegisteredUnderItsCodeAttributeAndPrefix)
{
    struct Row { unsigned code; const char* attribute; const char* prefix; const char* kindName; };
    const Row rows[] = {
        {2, "$DCurveLinear", "DCurveLinear", "Linear"},
        {4, "$DCurvePolyn", "DCurvePolyn", "Polyn"},
        {8, "$DCurveExponential", "DCurveExponential", "Exponential"},
        {16, "$DCurveLPPL", "DCurveLPPL", "LPPL-SpecBubble"},
        {32, "$DCurveANTIBUBBLE", "DCurveANTIBUBBLE", "LPPL-AntiBubble"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attribute);
        const SDCurveKindEntry* e = GraphDCurveKinds_Find(row.code);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->attribute, QString::fromLatin1(row.attribute));
        EXPECT_EQ(e->prefix, QString::fromLatin1(row.prefix));
        // Looking up the lower-cased attribute must return the very same entry, so saved names
        // match in any case.
        EXPECT_EQ(GraphDCurveKinds_Find(QString::fromLatin1(row.attribute).toLower()), e);
        GraphDCurveItem* made = e->make(QStringLiteral("DCurves"), QStringLiteral("T[0]"));
        // The kind name is a separate text from the attribute: $DCurveLPPL makes an
        // "LPPL-SpecBubble". The item is in no set, so the Release below gives up the reference
        // that make returned.
        EXPECT_EQ(static_cast<GraphDCurve*>(made)->GetDCurveType(), QString::fromLatin1(row.kindName));
        made->Release();
    }
    EXPECT_EQ(GraphDCurveKinds_Find(1u), nullptr);
    const auto all = GraphDCurveKinds_All();
    ASSERT_EQ(all.size(), 5u);
    // Strictly rising codes prove both the order and that no code occurs twice.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].code, all[i].code);
}

// Re-creation of saved curves, one chart per row.
TEST(DCurveSet, SavedCurvesAreRecreatedAsTheirNodesSay)
{
    const DovraData view = ViewData(kDay0 + 10, kDay0 + 40, 10);
    // In a row, save writes the tree before the pane exists, listed is the number of curves that
    // must come back, and check looks at the curves and at what is left in the tree.
    struct Row {
        const char* name;
        std::function<void(const DovraField& chart)> save;
        int listed;                           // curves in the set after re-creation
        std::function<void(const Pane&)> check;
    };
    const Row rows[] = {
        {"an older set node takes the current name and keeps its curves",
         [&](const DovraField& chart) {
             // The old layout kept the curves in Trends[DCurves]. That node has to become
             // DCurves[DCurves] with its curve, and the empty Trends[Trends] has to disappear.
             DovraField older = chart.DeclareItem(QStringLiteral("Trends[DCurves]"), DovraData(QStringLiteral("DCurves")));
             SaveCurve(older, QStringLiteral("DCurveLinear[0]"), "$DCurveLinear", view);
             chart.DeclareItem(QStringLiteral("Trends[Trends]"));
         },
         1,
         [](const Pane& p) {
             EXPECT_TRUE(p.tree.Exists(QStringLiteral("DCurves[DCurves]")));
             EXPECT_FALSE(p.tree.Exists(QStringLiteral("Trends[DCurves]")));
             EXPECT_FALSE(p.tree.Exists(QStringLiteral("Trends[Trends]")));
         }},
        {"an old trend line comes back as a linear curve",
         [&](const DovraField& chart) { SaveCurve(SetNodeOf(chart), QStringLiteral("DCurveLinear[0]"), "$TrendLine", view); },
         1,
         [](const Pane& p) {
             EXPECT_NE(dynamic_cast<GraphDCurveLinear*>(curveAt(p, 0)), nullptr);
             // The node is converted too, not just the object: the old attribute is replaced, so
             // the next load finds a linear curve directly.
             const DovraAttr attrs = p.set->r_Node().SelectItem(QStringLiteral("DCurveLinear[0]")).r_Attr();
             EXPECT_TRUE(attrs.Exists(QStringLiteral("$DCurveLinear")));
             EXPECT_FALSE(attrs.Exists(QStringLiteral("$TrendLine")));
         }},
        {"each kind attribute builds its class",
         [&](const DovraField& chart) {
             const DovraField set = SetNodeOf(chart);
             SaveCurve(set, QStringLiteral("DCurvePolyn[0]"), "$DCurvePolyn", view);
             SaveCurve(set, QStringLiteral("DCurveExponential[0]"), "$DCurveExponential", view);
             SaveCurve(set, QStringLiteral("DCurveLPPL[0]"), "$DCurveLPPL", view);
             SaveCurve(set, QStringLiteral("DCurveANTIBUBBLE[0]"), "$DCurveANTIBUBBLE", view);
         },
         4,
         [](const Pane& p) {
             // Curves come back in the order of their nodes, so the indexes here follow the order
             // of saving.
             EXPECT_NE(dynamic_cast<GraphDCurvePolyn*>(curveAt(p, 0)), nullptr);
             EXPECT_NE(dynamic_cast<GraphDCurveExponential*>(curveAt(p, 1)), nullptr);
             EXPECT_NE(dynamic_cast<GraphDCurveBubble*>(curveAt(p, 2)), nullptr);
             EXPECT_NE(dynamic_cast<GraphDCurveAntiBubble*>(curveAt(p, 3)), nullptr);
         }},
        {"curves without their axis keep their nodes; two in a row do not hide the next",
         [&](const DovraField& chart) {
             const DovraField set = SetNodeOf(chart);
             SaveCurve(set, QStringLiteral("DCurveLinear[0]"), "$DCurveLinear", view, QStringLiteral("RSI"));
             SaveCurve(set, QStringLiteral("DCurveLinear[1]"), "$DCurveLinear", view, QStringLiteral("MACD"));
             SaveCurve(set, QStringLiteral("DCurveLinear[2]"), "$DCurveLinear", view);
         },
         1,
         [](const Pane& p) {
             // The set's index does not follow the number in the tag: the one curve re-created is
             // at index 0 but keeps its tag DCurveLinear[2].
             EXPECT_EQ(curveAt(p, 0)->GetTag(), QStringLiteral("DCurveLinear[2]"));
             EXPECT_TRUE(p.set->r_Node().Exists(QStringLiteral("DCurveLinear[0]")));
             EXPECT_TRUE(p.set->r_Node().Exists(QStringLiteral("DCurveLinear[1]")));
             ASSERT_NE(GetQelpevent(), nullptr);
         }},
        {"broken saved records are skipped, reported, and their nodes kept",
         [&](const DovraField& chart) {
             const DovraField set = SetNodeOf(chart);
             // Three records are broken in different ways: a view of 20 bytes where three doubles
             // take 24, a view with NaN as its second value, and a pen record of 16 bytes. The
             // fourth is good and shows that loading goes on after failures.
             SaveCurve(set, QStringLiteral("DCurveLinear[0]"), "$DCurveLinear", DovraData(QByteArray(20, 0), DovraType_Blob));
             const double nan[3] = {kDay0, std::nan(""), 1};
             SaveCurve(set, QStringLiteral("DCurveLinear[1]"), "$DCurveLinear", DovraData(nan, sizeof nan, DovraType_Blob));
             DovraField pen = SaveCurve(set, QStringLiteral("DCurveLinear[2]"), "$DCurveLinear", view);
             pen.SelectItem(QStringLiteral("DCurveItem")).DeclareItem(QStringLiteral("PenCurve"), DovraData(QByteArray(16, 0), DovraType_Blob));
             SaveCurve(set, QStringLiteral("DCurveLinear[3]"), "$DCurveLinear", view);
         },
         1,
         [](const Pane& p) {
             EXPECT_EQ(curveAt(p, 0)->GetTag(), QStringLiteral("DCurveLinear[3]"));
             const DovraField set = p.set->r_Node();
             // The size is still 20, so the bad record was neither repaired nor overwritten with a
             // default view.
             EXPECT_EQ(set.SelectItem(QStringLiteral("DCurveLinear[0]")).SelectItem(QStringLiteral("DCurveItem"))
                           .SelectItem(QStringLiteral("ViewDCurve")).r_data().c_size(), 20);
             EXPECT_TRUE(set.Exists(QStringLiteral("DCurveLinear[1]")));
             EXPECT_TRUE(set.Exists(QStringLiteral("DCurveLinear[2]")));
             // A failed ASSERT leaves just this lambda, which is enough to protect the message
             // check below. That message names PenCurve, the fault of the last broken curve.
             ASSERT_NE(GetQelpevent(), nullptr);
             EXPECT_TRUE(GetQelpevent()->GetMessage().contains(QStringLiteral("PenCurve")));
         }},
        {"unknown kinds and drawing tools' items stay",
         [&](const DovraField& chart) {
             const DovraField set = SetNodeOf(chart);
             SaveCurve(set, QStringLiteral("Circle[0]"), "$TrendShape", view);
             SaveCurve(set, QStringLiteral("Odd[0]"), "$Something", view);
             SaveCurve(set, QStringLiteral("DCurveLinear[0]"), "$DCurveLinear", view);
         },
         1,
         [](const Pane& p) {
             // The circle is not listed as a curve, but its node is not untouched either: it was
             // saved with $TrendShape and now carries $TrendCircle.
             EXPECT_TRUE(p.set->r_Node().SelectItem(QStringLiteral("Circle[0]")).r_Attr().Exists(QStringLiteral("$TrendCircle")));
             EXPECT_TRUE(p.set->r_Node().Exists(QStringLiteral("Odd[0]")));
         }},
        {"the stored values win over the defaults",
         [&](const DovraField& chart) { SaveCurve(SetNodeOf(chart), QStringLiteral("DCurveLinear[4]"), "$DCurveLinear", view); },
         1,
         [](const Pane& p) {
             GraphDCurve* c = curveAt(p, 0);
             EXPECT_DOUBLE_EQ(c->View().left, kDay0 + 10);
             EXPECT_DOUBLE_EQ(c->View().right, kDay0 + 40);
             EXPECT_DOUBLE_EQ(c->View().extension, 10);
             EXPECT_EQ(c->GetDSeriesTag(), QStringLiteral("Price"));
             // Re-creation only marks the curve for recalculation, so a fit must not be expected
             // before the next layout.
             EXPECT_TRUE(c->GetRecalcMask() & GRM_Curves);   // fits at the next layout
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The event is cleared for each row; otherwise one reported by an earlier row would
        // satisfy a later check.
        ClearQelpevent();
        DovraField chart(QStringLiteral("Chart"));
        row.save(chart);
        Pane pane(chart);
        pane.AttachSet();
        // The count is asserted before check runs, because the checks read curves by index.
        ASSERT_EQ(pane.set->GetCount(), row.listed);
        row.check(pane);
    }
}

TEST(DCurveSet, ACurveSavedOnThePriceSeriesMovesToTheSeriesOfAnotherPane)
{
    DovraField chart(QStringLiteral("Chart"));
    SaveCurve(SetNodeOf(chart), QStringLiteral("DCurveLinear[0]"), "$DCurveLinear", ViewData(kDay0, kDay0 + 9, 0),
              QStringLiteral("RSI"), QStringLiteral("Price"));
    Pane pane(chart, QStringLiteral("RSI"));
    // The unit is set before AttachSet so that the re-created curve finds unit 3 on its new
    // series. Its display mask is then 1 << 3 = 8.
    pane.series->SetPUnits(3);
    pane.AttachSet();
    ASSERT_EQ(pane.set->GetCount(), 1);
    GraphDCurve* c = curveAt(pane, 0);
    EXPECT_EQ(c->GetDSeriesTag(), QStringLiteral("RSI"));
    EXPECT_EQ(c->DisplayMask(), 1u << 3);   // only its own unit until the user enables more
    EXPECT_EQ(c->RememberedUnit(), 3u);
}

TEST(DCurveSet, TagsTakeTheFirstFreeIndexAndThe257thCurveIsRefused)
{
    Pane pane;
    pane.AttachSet();
    const DovraField node = pane.set->r_Node();
    node.DeclareItem(QStringLiteral("DCurveLinear[0]"));
    node.DeclareItem(QStringLiteral("DCurveLinear[2]"));
    // Indexes 0 and 2 are taken, so the gap at 1 is filled before 3 is used. Bare nodes count as
    // taken although the set holds no curve for them.
    EXPECT_EQ(pane.set->GetUniqueItemTag(QStringLiteral("DCurveLinear")), QStringLiteral("DCurveLinear[1]"));
    // Nodes 0 to 255 use up the polynomial tags. The next CreateItem must return null, report one
    // event and leave the set empty.
    for (int i = 0; i < 256; ++i)
        node.DeclareItem(QStringLiteral("DCurvePolyn[%1]").arg(i));
    QelpeventCapture capture;
    EXPECT_EQ(pane.set->CreateItem(DCurveItem_Polyn, 5), nullptr);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(pane.set->GetCount(), 0);
    EXPECT_EQ(pane.set->CreateItem(3u, 5), nullptr);   // no such kind
}

TEST(DCurveSet, RemovingACurveDeletesEveryNodeOfItsNameInAnyCase)
{
    Pane pane;
    pane.Fill(30, [](int i) { return 10.0 + i; });
    pane.AttachSet();
    GraphDCurve* kept = pane.Place<GraphDCurve>(DCurveItem_Linear, 300);
    GraphDCurve* dropped = pane.Place<GraphDCurve>(DCurveItem_Linear, 320);
    ASSERT_EQ(dropped->GetTag(), QStringLiteral("DCurveLinear[1]"));
    // This adds a second node whose name differs only in case. RemoveItem must delete both and
    // return 2, or the leftover could bring the curve back at the next load.
    pane.set->r_Node().Append(DovraField(QStringLiteral("dcurvelinear[1]")));
    EXPECT_EQ(pane.set->RemoveItem(QStringLiteral("DCurveLinear[1]")), 2);
    EXPECT_EQ(pane.set->GetCount(), 1);
    EXPECT_EQ(pane.set->GetItem(0), kept);
    EXPECT_EQ(pane.set->r_Node().GetCount(), 1);
}

// The chart window's new-curve sequence with synthetic mouse points: pick, move,
// release; then a Shift press on a limit, a move and a release refit the curve.
TEST(DCurveSet, TheNewCurveSequenceOfTheChartWindowPlacesFitsAndEditsACurve)
{
    Pane pane;
    pane.Fill(100, [](int i) { return 10.0 + 0.5 * i; });
    pane.AttachSet();
    QImage image = pane.Paint();
    // The painter draws on the image, so it has to be declared after it: destruction runs in
    // reverse order and ends the painter first.
    QPainter g(&image);

    auto* curve = static_cast<GraphDCurve*>(pane.set->CreateItem(DCurveItem_Linear, 5));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetTag(), QStringLiteral("DCurveLinear[0]"));
    EXPECT_EQ(curve->GetRefCount(), 1);           // the window's reference only
    EXPECT_FALSE(curve->IsAttached());
    EXPECT_TRUE(curve->IsEditEoD());
    EXPECT_EQ(curve->EditTarget(), DCurveTarget_Place);
    EXPECT_EQ(curve->GetDSeriesTag(), QStringLiteral("Price"));
    EXPECT_NE(curve->GetMapAxisX(), nullptr);
    EXPECT_NE(curve->GetMapAxisY(), nullptr);

    // First move: the window gives the detached curve the focus, then moves it.
    curve->FocusEoD(1);
    // The axis has 5 pixels per day with day 0 at x = 50, so 300 is day (300 - 50) / 5 = 50. While
    // placing, the right limit follows the mouse and the left stays a quarter of the view behind:
    // 60 - 25 = 35.
    curve->DoMouseMove(g, QPoint(300, 200));   // x = kDay0 + 50; a quarter of the view is 25 days
    curve->DoMouseMove(g, QPoint(350, 220));   // x = kDay0 + 60
    EXPECT_DOUBLE_EQ(curve->View().left, kDay0 + 35);
    EXPECT_DOUBLE_EQ(curve->View().right, kDay0 + 60);
    EXPECT_DOUBLE_EQ(curve->View().extension, 25);
    EXPECT_EQ(curve->LimitLineX(1), 350);

    // Release: attach, end the edit (the first fit), focus off, drop the reference.
    ASSERT_TRUE(pane.set->AttachItem(curve));
    curve->DoItemEdit(0);
    curve->FocusEoD(0);
    curve->Release();
    EXPECT_EQ(curve->GetRefCount(), 1);
    EXPECT_TRUE(curve->IsAttached());
    EXPECT_TRUE(pane.set->r_Node().Exists(QStringLiteral("DCurveLinear[0]")));
    auto* linear = static_cast<GraphDCurveLinear*>(curve);
    EXPECT_NEAR(linear->Fit(5).B, 0.5, 1e-12);
    EXPECT_NEAR(linear->Calculate(5, kDay0 + 40), 30.0, 1e-9);
    EXPECT_EQ(linear->Fit(5).count, 26);           // days 35 .. 60

    // Shift press on the left limit line (x = 225), a move, the release.
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(228, 100), 0), curve);
    EXPECT_EQ(curve->EditTarget(), DCurveTarget_Left);
    curve->DoItemEdit(1);
    curve->DoMouseMove(g, QPoint(100, 100));       // x = kDay0 + 10
    curve->DoItemEdit(0);
    EXPECT_DOUBLE_EQ(curve->View().left, kDay0 + 10);
    EXPECT_EQ(linear->Fit(5).count, 51);           // days 10 .. 60, refitted on release
    // The extension ends at day 60 + 25 = 85, which is x = 475, so a press at 500 is past the
    // whole curve and selects nothing.
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(500, 100), 0), nullptr);
}

} // namespace DCurveSetTest
