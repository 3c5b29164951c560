// The axis base: placement and the coordinate chain, scaling modes, style masks,
// the label queue, the margin it asks for, settings in the tree, copy and paste,
// property edits and the context commands.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphDSeries.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <cfloat>


// These tests drive GraphAxis, directly and through GraphAxisLinear, without a pane around it: a
// test sets style and limits, calls SetSize with side, origin, length and offered depth, then
// reads back geometry, scale or pending recalculation bits. A scale can only be worked out once
// there is a length, which is why SetScale usually comes before SetSize. The label queue is static
// and shared by all axes, so tests that use it reset it first. Tests about stored settings bind
// the axis to a settings tree, while the others leave it unbound. Axes and series are reference
// counted, and the smart pointers here give up only the test's own reference.
TEST(AxisBase, ConstructionDefaults)
{
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("Top")));
    EXPECT_EQ(axis->GetTag(), QStringLiteral("Top"));
    EXPECT_EQ(axis->GetObjectType(), QStringLiteral("Axis"));
    EXPECT_EQ(axis->GetType(), 0);
    EXPECT_EQ(axis->GetStyle(), 0x48540u);
    EXPECT_EQ(axis->GetAnnotations(), 0x2001805u);
    EXPECT_EQ(axis->GetLabellings(), 0x80u);
    EXPECT_EQ(axis->ScaleDoS(), 1);
    EXPECT_EQ(axis->GetGridWidth(), 100);
    // An unset limit reads -DBL_MAX whether it is a minimum or a maximum, so ScaledLimitMax starts
    // below every real value too.
    EXPECT_EQ(axis->ViewLimitMin(), -DBL_MAX);
    EXPECT_EQ(axis->ScaledLimitMax(), -DBL_MAX);
    EXPECT_EQ(axis->DSeriesLimitMin(), -DBL_MAX);
    EXPECT_EQ(axis->GetTicAnno1(), 4);
    EXPECT_EQ(axis->GetTicAnno2(), 2);
    EXPECT_EQ(axis->GetPenAxis().lopnColor, 0xE6E3E3u);
    EXPECT_EQ(axis->GetPenAnno2().lopnColor, 0xEDEBEBu);
    EXPECT_EQ(axis->GetFontTitle().font.lfHeight, -13);
    EXPECT_EQ(axis->GetFontLabel(1).font.lfHeight, -11);
    EXPECT_EQ(axis->GetFontLabel(2).font.lfHeight, -11);
    // Only label fonts 1 and 2 start with a height; slot 3 stays at 0 until something sets it.
    EXPECT_EQ(axis->GetFontLabel(3).font.lfHeight, 0);
    EXPECT_FALSE(axis->GetGUID().isNull());
    EXPECT_TRUE(axis->IsNull());

    AxisTest::AxisPtr<GraphAxisLinear> linear(new GraphAxisLinear(QStringLiteral("RSI")));
    // The linear axis starts from the base style with 0x1020 added: 0x48540 | 0x1020 = 0x49560.
    EXPECT_EQ(linear->GetStyle(), 0x49560u);
    EXPECT_EQ(linear->GetType(), 1);
    EXPECT_EQ(linear->GetKindName(), QStringLiteral("Linear"));
    EXPECT_NE(axis->GetGUID(), linear->GetGUID());
}

// One row for each side of the plot: 0 bottom, 1 left, 2 top, 3 right. The direction is the sign
// applied to an offset from the base line, so that the same negative offset points away from the
// plot on opposite sides.
struct PlacementCase
{
    int side;
    int direction;
    double angle;
    // device point of position 100 at offset -10 (outward) and of position 0 at offset 0
    int x, y, x0, y0;
};

// The fixture holds no state; each row builds its own axis, so rows can't influence one another.
class AxisPlacement : public testing::TestWithParam<PlacementCase>
{
};

// Origin (50, 300), length 400. Bottom: x = floor(100.4) + 50, y = 300 - floor(-10 + 0.4).
// Left: x = floor(-10 + 0.4) + 50, y = 300 - floor(100.4). Top and right turn the offset.
TEST_P(AxisPlacement, CoordinateChain)
{
    const PlacementCase& c = GetParam();
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("A")));
    axis->SetSize(c.side, 50, 300, 400, 30);
    EXPECT_EQ(axis->GetAxisGeometry().direction, c.direction);
    EXPECT_DOUBLE_EQ(axis->GetAngle(), c.angle);
    EXPECT_EQ(axis->IsVert(), c.side == 1 || c.side == 3);
    // For a vertical axis yEnd is origin plus length, 300 + 400 = 700, although positions run up
    // the screen (position 100 is at y 200). It must not be taken for the device y of the far end.
    EXPECT_EQ(axis->GetOrigin().yEnd, axis->IsVert() ? 700 : 300);
    // The base class takes positions in pixels here. Offset -10 on the right side is turned to
    // +10, giving x = floor(10.4) + 50 = 60, where the left side gives floor(-9.6) + 50 = 40.
    EXPECT_EQ(axis->Axis2devX(100, -10), c.x);
    EXPECT_EQ(axis->Axis2devY(100, -10), c.y);
    EXPECT_EQ(axis->Axis2devX(0, 0), c.x0);
    EXPECT_EQ(axis->Axis2devY(0, 0), c.y0);
}

INSTANTIATE_TEST_SUITE_P(Sides, AxisPlacement,
                         testing::Values(PlacementCase{0, 1, 0.0, 150, 310, 50, 300},
                                         PlacementCase{1, 1, 90.0, 40, 200, 50, 300},
                                         PlacementCase{2, -1, 0.0, 150, 290, 50, 300},
                                         PlacementCase{3, -1, 90.0, 60, 200, 50, 300}),
                         // In parentheses: the commas of the table would split the macro's arguments.
                         ([](const testing::TestParamInfo<PlacementCase>& info) {
                             // The side of the row indexes this array, so a new row has to keep to
                             // 0..3. It also needs a side not yet used, because the name becomes
                             // part of the test name and gtest wants those unique.
                             static const char* const sides[] = {"bottom", "left", "top", "right"};
                             return std::string(sides[info.param.side]);
                         }));

// Origin (50, 300), length 400: the axis' pixels are 50..449. A position short of 400
// rounds (floor(a + 0.4)) onto 450 from 399.6 on, where the plot clips what is drawn:
// it keeps to 449. The end itself and beyond stay outside.
TEST(AxisBase, APositionShortOfTheEndKeepsToTheLastPixel)
{
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("A")));
    // Both horizontal sides are run because the direction turns only the offset: the position
    // along the axis must come out the same for top and bottom.
    for (int side : {0, 2}) {
        axis->SetSize(side, 50, 300, 400, 30);
        // Plain rounding would send 399.9 to floor(400.3) + 50 = 450, and the limit brings it back
        // to 449. 399.5 needs no help, as floor(399.9) is 399. Below the origin nothing is held
        // back: -0.5 gives floor(-0.1) = -1, hence 49.
        const struct { double position; int x; } rows[] = {
            {0.0, 50}, {399.5, 449}, {399.6, 449}, {399.9, 449}, {400.0, 450}, {401.0, 451}, {-0.5, 49}};
        for (const auto& r : rows)
            EXPECT_EQ(axis->AxisPos2devX(r.position, 0), r.x) << "side " << side << " at " << r.position;
    }
}

TEST(AxisBase, DeviceToWorldClampsAtTheOrigin)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    // 0..100 on 500 horizontal pixels: 100 / 500 * 60 = 12 -> step 10, 0.2 per pixel.
    axis->SetScale(0, 0.0, 100.0);
    // The limits are already set, so this call supplies the missing length and the scale can be
    // computed: 100 units on 500 pixels.
    axis->SetSize(0, 20, 400, 500, 30);
    ASSERT_DOUBLE_EQ(axis->GetUnitsPerPixel(), 0.2);
    // Device x 10 lies 10 pixels before the origin at 20. The position would be -10 but is held at
    // 0, and the world value derived from it therefore stops at the lower scale limit.
    EXPECT_DOUBLE_EQ(axis->Device2axisX(10), 0.0);
    EXPECT_DOUBLE_EQ(axis->Device2worldX(10), axis->ScaledLimitMin());
    // 270 - 20 = 250 pixels along the axis, times 0.2 units per pixel, is 50.
    EXPECT_DOUBLE_EQ(axis->Device2worldX(270), 50.0);
    EXPECT_DOUBLE_EQ(axis->Dev2ValueX(120), 20.0);
    EXPECT_DOUBLE_EQ(axis->Dev2ValueX(0), 0.0);
    EXPECT_EQ(axis->World2devX(50.0, 0), 270);
    EXPECT_EQ(axis->Axis2devX(50.0, 0), 270);   // derived axes map world values
    EXPECT_EQ(axis->Scale2device(50.0), 270);
    // Descale and Axis2devX_d work on a position along the axis, without the origin: 250 stands
    // for world value 50 and device x 270. Passing a device coordinate or a world value to them
    // would be off by the origin or by the scale.
    EXPECT_DOUBLE_EQ(axis->Descale(250.0), 50.0);
    EXPECT_DOUBLE_EQ(axis->Axis2devX_d(250.0, 0), 270.0);
}

TEST(AxisBase, MasksSetAndClear)
{
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("A")));
    // The first argument names the bits to set, the second those to clear. Here 0x48540 loses
    // 0x400 and gains 0x800, which makes 0x48940.
    EXPECT_EQ(axis->SetStyle(0x800, 0x400), (0x48540u & ~0x400u) | 0x800u);
    // Clearing happens before setting. With every bit in the clear mask, the 0x4 would otherwise
    // be lost as well, so this call form replaces the whole mask.
    EXPECT_EQ(axis->SetAnnotations(0x4, 0xFFFFFFFF), 0x4u);
    EXPECT_EQ(axis->SetLabellings(0x1000, 0), 0x1080u);
    // Nothing is recalculated by a mask change.
    const unsigned before = axis->GetRecalcMask();
    // A caller that needs new geometry after a style change has to raise the matching
    // recalculation bit itself.
    axis->SetStyle(0x20, 0);
    EXPECT_EQ(axis->GetRecalcMask(), before);
}

TEST(AxisBase, ViewLimitsByScalingMode)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetViewLimitMin(10.0);
    axis->SetViewLimitMax(20.0);
    EXPECT_DOUBLE_EQ(axis->GetViewLimitMin(), 10.0);   // dynamic
    EXPECT_DOUBLE_EQ(axis->GetViewLimitMax(), 20.0);
    // The second argument drops whichever scaling bit was set, so that exactly one mode is active
    // afterwards. The manual limits were never given and are still 0..0.
    axis->SetStyle(GAS_ScaleManual, GAS_ScaleMask);
    EXPECT_DOUBLE_EQ(axis->GetViewLimitMin(), 0.0);    // manual 0..0 covers the view too
    EXPECT_DOUBLE_EQ(axis->GetViewLimitMax(), 20.0);

    // The scale follows: 0..20 on 300 vertical px, 11-px labels: u = 295, d = 4.07 -> step 4.
    axis->SetSize(1, 0, 300, 300, 40);
    axis->SetRecalcMask(GRM_Scale, 0);
    axis->RecalcScale();
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 0.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 20.0);
    // 20 / 295 * 60 = 4.07, the same formula as on the horizontal axis, brought to the step 4.
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 4.0);

    // A view limit that changes asks for a new scale; the same value does not.
    axis->RecalcLayout(0);
    // The bit has to be clear at this point: if it were still pending from the steps above, the
    // last check would pass without the view limit having done anything.
    EXPECT_EQ(axis->GetRecalcMask() & GRM_Scale, 0u);
    axis->SetViewLimitMax(20.0);
    EXPECT_EQ(axis->GetRecalcMask() & GRM_Scale, 0u);
    axis->SetViewLimitMax(25.0);
    EXPECT_NE(axis->GetRecalcMask() & GRM_Scale, 0u);
}

TEST(AxisBase, LengthZeroComputesNothing)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 0, 300, 0, 40);
    // SetSize gets length 0 but depth 40. The offered depth is kept, while the depths the axis
    // asks for stay 0.
    EXPECT_EQ(axis->GetAxisGeometry().labelDepth, 0);
    EXPECT_EQ(axis->GetAxisGeometry().titleDepth, 0);
    EXPECT_EQ(axis->GetScaleStep(), 0.0);
    // Units per pixel is a division by the length, so it is left at 0 here. Code that divides by
    // it must expect that value before the axis has been given a size.
    EXPECT_EQ(axis->GetUnitsPerPixel(), 0.0);
    EXPECT_EQ(axis->GetAvailableDepth(), 40);
    // The scale waits for a length.
    EXPECT_NE(axis->GetRecalcMask() & GRM_Scale, 0u);
}

TEST(AxisBase, MarginFromLabelsAndTitle)
{
    AxisTest::AxisPtr<GraphAxisLinear> narrow(new GraphAxisLinear(QStringLiteral("N")));
    AxisTest::AxisPtr<GraphAxisLinear> wide(new GraphAxisLinear(QStringLiteral("W")));
    // Only this axis gets a title text. The loop below expects a title depth from both, so the
    // space depends on the style and not on whether there is text.
    narrow->SetTitle(QStringLiteral("RSI"));
    narrow->SetScale(0, 0.0, 9.0);
    wide->SetScale(0, 0.0, 12345678.0);
    narrow->SetSize(1, 60, 400, 300, 0);
    wide->SetSize(1, 60, 400, 300, 0);
    // Labels across a vertical axis: the wider limit text plus 2, gap 2.
    for (GraphAxisLinear* a : {narrow.get(), wide.get()}) {
        // The margin is stacked outwards from the axis: first the labels with their gap, then the
        // title, which starts where the label depth ends.
        const SAxisGeometry& g = a->GetAxisGeometry();
        EXPECT_GT(g.labelExtent, 0);
        EXPECT_EQ(g.labelGap, 2);
        EXPECT_EQ(g.labelDepth, g.labelExtent + 2);
        EXPECT_EQ(g.marginDepth, g.labelDepth + g.titleDepth);
        EXPECT_GT(g.titleDepth, 0);   // labels always, title visible
        EXPECT_EQ(g.titleOffset, g.labelDepth);
        EXPECT_EQ(g.titleHeight, g.titleDepth);
    }
    // Both axes share font and size, so the difference comes from the limit texts alone: 12345678
    // needs more width than 9.
    EXPECT_GT(wide->GetAxisGeometry().labelExtent, narrow->GetAxisGeometry().labelExtent);

    // Landscape labels along a horizontal axis need one label height.
    AxisTest::AxisPtr<GraphAxisLinear> bottom(new GraphAxisLinear(QStringLiteral("B")));
    bottom->SetScale(0, 0.0, 100.0);
    bottom->SetSize(0, 60, 400, 500, 0);
    const SAxisGeometry& g = bottom->GetAxisGeometry();
    // Here the extent is measured across the axis. Text parallel to the axis takes up its height
    // there, so the margin no longer depends on how long the numbers are.
    EXPECT_EQ(g.labelExtent, g.labelHeight);
    EXPECT_EQ(g.labelDepth, g.labelHeight + 2);
    // The default label font has lfHeight -11, so a line of text can't be lower than 11 pixels.
    EXPECT_GE(g.labelHeight, 11);

    // Hiding the title drops its depth.
    bottom->SetStyle(0, GAS_TitleVisible);
    // The style change alone requests nothing, so the title bit is raised by hand before the
    // margin is negotiated again.
    bottom->SetRecalcMask(GRM_Titles, 0);
    bottom->NegotiateMarginSpace();
    EXPECT_EQ(bottom->GetAxisGeometry().titleDepth, 0);
    EXPECT_EQ(bottom->GetMarginDepth(), bottom->GetAxisGeometry().labelDepth);
}

TEST(AxisBase, MarginNegotiationSettles)
{
    // The pane offers what the axis asked for until the request stops changing.
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetScale(0, 0.0, 1000.0);
    int depth = 0;
    int rounds = 0;
    for (; rounds < 10; ++rounds) {
        // The depth is passed twice: as the offered margin and as the x origin, because a left
        // axis stands at the right edge of its own margin.
        axis->SetSize(1, depth, 400, 300, depth);
        const int need = axis->GetMarginDepth();
        // The loop leaves before the counter moves, so rounds holds the number of times the
        // request changed. A request that goes back and forth ends at 10 and fails the check
        // below.
        if (need == depth)
            break;
        depth = need;
    }
    // At most three changes are accepted. An axis whose first request holds settles with rounds =
    // 1: 0 is offered, the need is noted, and the second call confirms it.
    EXPECT_LT(rounds, 4);
    EXPECT_GT(depth, 0);
    EXPECT_EQ(axis->GetAvailableDepth(), depth);
}

TEST(AxisBase, LabelsOnlyWhileShown)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetStyle(GAS_LabelsMapped, GAS_LabelsAlways);   // only with a mapped series
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 0);
    EXPECT_EQ(axis->GetAxisGeometry().labelDepth, 0);
    EXPECT_EQ(axis->GetAxisGeometry().titleDepth, 0);   // the title needs labels always
}

namespace AxisBaseTest_detail {

// A bottom axis of 0..100 on 500 px from x 0: value v lies at x = 5 v.
AxisTest::AxisPtr<GraphAxisLinear> BottomAxis()
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("X")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(0, 0, 300, 500, 40);
    // The queue outlives the axes, so labels left by an earlier test would otherwise overlap or
    // join those queued here.
    GraphAxis::DoLabelReset();
    return axis;
}

// Reads the texts in queue order and leaves the queue as it is, so a test can look at it between
// two labels.
QStringList QueuedTexts()
{
    QStringList out;
    for (const SAxisLabel& l : GraphAxis::LabelQueue())
        out << l.text;
    return out;
}

} // namespace AxisBaseTest_detail

TEST(AxisBase, LabelQueueSettlesOverlaps)
{
    using AxisBaseTest_detail::QueuedTexts;
    AxisTest::Canvas c;
    auto axis = AxisBaseTest_detail::BottomAxis();
    // The lower level number wins whatever the order of arrival. With equal levels the label
    // already queued stays and the newcomer is dropped.
    const struct {
        const char* name;
        int firstLevel, secondLevel;
        const char* survivor;
    } rows[] = {
        {"primary first", 1, 2, "AAAA"},
        {"secondary first", 2, 1, "BBBB"},
        {"equal levels", 2, 2, "AAAA"},
    };
    for (const auto& r : rows) {
        GraphAxis::DoLabelReset();
        // Values 50 and 51 lie at x 250 and 255. Only 5 pixels apart, two texts of four letters
        // are sure to overlap.
        axis->DoLabel(c.painter, 50.0, QStringLiteral("AAAA"), r.firstLevel, false);
        axis->DoLabel(c.painter, 51.0, QStringLiteral("BBBB"), r.secondLevel, false);
        EXPECT_EQ(QueuedTexts(), QStringList{QString::fromLatin1(r.survivor)}) << r.name;
    }
    // Apart, both stay; measuring queues nothing but still records the last rectangle.
    GraphAxis::DoLabelReset();
    axis->DoLabel(c.painter, 10.0, QStringLiteral("10"), 1, false);
    axis->DoLabel(c.painter, 90.0, QStringLiteral("90"), 2, false);
    // The last argument asks for measuring only. The level is recorded as well, which is why
    // GetLastLabelLevel gives 1 although the newest queued label has level 2.
    axis->DoLabel(c.painter, 50.0, QStringLiteral("50"), 1, true);
    EXPECT_EQ(QueuedTexts(), (QStringList{QStringLiteral("10"), QStringLiteral("90")}));
    EXPECT_EQ(axis->GetLastLabelLevel(), 1);
    // The measured label is centred on x = 250 below the base line.
    const RECT& r = axis->GetLastLabelRect();
    EXPECT_NEAR((r.left + r.right) / 2.0, 250.0, 1.0);
    EXPECT_GT(r.top, 300);
    // A label of level 1 removes every lower-level label it overlaps, not only the newest.
    GraphAxis::DoLabelReset();
    // The two letters are centred on x 240 and 260, far enough apart for both to be queued; the
    // wide text centred on 250 then reaches over both of them.
    axis->DoLabel(c.painter, 48.0, QStringLiteral("L"), 3, false);
    axis->DoLabel(c.painter, 52.0, QStringLiteral("R"), 3, false);
    axis->DoLabel(c.painter, 50.0, QStringLiteral("WIDE LABEL"), 1, false);
    EXPECT_EQ(QueuedTexts(), QStringList{QStringLiteral("WIDE LABEL")});
    // Flushing draws the surviving labels and empties the queue; what was drawn can still be read
    // from LastFlushedLabels until later.
    GraphAxis::DoLabelFlush(c.painter);
    EXPECT_TRUE(GraphAxis::LabelQueue().empty());
    EXPECT_EQ(GraphAxis::LastFlushedLabels().size(), 1u);
}

TEST(AxisBase, LabelTextsAreAbbreviated)
{
    AxisTest::Canvas c;
    auto axis = AxisBaseTest_detail::BottomAxis();
    axis->DoLabel(c.painter, 10.0, QStringLiteral("1000"), 1, false);
    // The text is shortened by one factor of 1000 only: 2500000 becomes 2500K, with no larger
    // unit. 12000.5 is not a whole number of thousands and keeps its digits.
    axis->DoLabel(c.painter, 50.0, QStringLiteral("2500000"), 1, false);
    axis->DoLabel(c.painter, 90.0, QStringLiteral("12000.5"), 1, false);
    EXPECT_EQ(AxisBaseTest_detail::QueuedTexts(),
              (QStringList{QStringLiteral("1K"), QStringLiteral("2500K"), QStringLiteral("12000.5")}));
    GraphAxis::DoLabelReset();
}

TEST(AxisBase, SettingsBindIntoTheTree)
{
    AxisTest::Root root;
    // A stored style without any scaling bit comes back with dynamic scaling.
    const DovraField stored = root.tree.DeclareItem(QStringLiteral("GraphAxis"));
    // The values must be in the tree before the axis is bound, since binding reads what it finds
    // there. 0x1020 has no scaling bit, so 0x40000 is added, and the repaired 0x41020 is also
    // written back to the tree.
    stored.DeclareItem(QStringLiteral("StyleBMask"), DovraData(0x1020u));
    stored.DeclareItem(QStringLiteral("Title"), DovraData(QStringLiteral("Stored")));
    AxisTest::AxisPtr<GraphAxis> axis(root.bind(new GraphAxis(QStringLiteral("Top"))));
    EXPECT_EQ(axis->GetStyle(), 0x41020u);
    EXPECT_EQ(stored.SelectItem(QStringLiteral("StyleBMask")).r_data().c_uint(), 0x41020u);
    EXPECT_EQ(axis->GetTitle(), QStringLiteral("Stored"));
    // These keys were not stored beforehand; binding creates the missing ones next to those it has
    // read.
    for (const char* key : {"AnnoBMask", "LabelBMask", "PenAxis", "FontTitle", "FontLabel1", "FontLabel5", "PenAnno1",
                            "PenAnno2", "TicAnno1", "TicAnno2", "ManualLimitMin", "ManualLimitMax"})
        EXPECT_TRUE(stored.Exists(QString::fromLatin1(key))) << key;
    // Later changes write through.
    axis->SetAnnotations(0x100, 0xFFFFFFFF);
    EXPECT_EQ(stored.SelectItem(QStringLiteral("AnnoBMask")).r_data().c_uint(), 0x100u);
    axis->SetTitle(QStringLiteral("New"));
    EXPECT_EQ(stored.SelectItem(QStringLiteral("Title")).r_data().c_wstr(), QStringLiteral("New"));
}

TEST(AxisBase, BadStoredRecordsFallBackToDefaults)
{
    AxisTest::Root root;
    const DovraField stored = root.tree.DeclareItem(QStringLiteral("GraphAxis"));
    // The bad records are in place before binding: a blob of 5 bytes for the pen, and a text where
    // a font record is expected. Both lose to the built-in default.
    stored.DeclareItem(QStringLiteral("PenAxis"), DovraData(QByteArray(5, '\x7f'), DovraType_Blob));
    stored.DeclareItem(QStringLiteral("FontLabel1"), DovraData(QStringLiteral("not a font")));
    AxisTest::AxisPtr<GraphAxis> axis(root.bind(new GraphAxis(QStringLiteral("Top"))));
    EXPECT_EQ(axis->GetPenAxis().lopnColor, 0xE6E3E3u);
    EXPECT_EQ(axis->GetFontLabel(1).font.lfHeight, -11);
}

TEST(AxisBase, CopyAndPasteSettings)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisLinear> from(root.bind(new GraphAxisLinear(QStringLiteral("Price"))));
    AxisTest::AxisPtr<GraphAxis> to(new GraphAxis(QStringLiteral("Price")));
    // Clearing the whole scaling mask makes the copy carry a style without a scaling mode, which
    // the paste has to cope with.
    from->SetStyle(0x800, 0x400 | GAS_ScaleMask);   // portrait, no scaling bit
    from->SetAnnotations(0x10000, 0xFFFFFFFF);
    from->SetTitle(QStringLiteral("Not copied"));
    DovraField copy{QString()};
    from->CopyGridProps(copy, 0);
    // The settings of the base class sit in a "GraphAxis" item below the item of the derived
    // class, so each class level keeps its own part.
    const DovraField inner = copy.SelectObject(QStringLiteral("GraphAxisLinear\\GraphAxis"));
    ASSERT_TRUE(inner);
    // The title and the manual limits belong to one particular axis and are left out of the copy.
    EXPECT_EQ(inner.GetCount(), 14);
    EXPECT_FALSE(inner.Exists(QStringLiteral("Title")));
    EXPECT_FALSE(inner.Exists(QStringLiteral("ManualLimitMin")));

    // Paste looks for a "GraphAxis" child directly below the field it is given, so the derived
    // level is selected first. In this way a plain axis can take over the base settings of a
    // linear one.
    DovraField wrapped = copy.SelectItem(QStringLiteral("GraphAxisLinear"));
    to->PasteGridProps(wrapped, 0);
    EXPECT_EQ(to->GetAnnotations(), 0x10000u);
    // 0xC00 covers both orientation bits. The target started with 0x400, so finding 0x800 alone
    // shows that the pasted style replaces the old one and isn't merged into it.
    EXPECT_EQ(to->GetStyle() & 0xC00u, 0x800u);
    EXPECT_NE(to->GetStyle() & GAS_ScaleDynamic, 0u);   // missing scaling bit restored
    EXPECT_TRUE(to->GetTitle().isEmpty());

    // A field without a "GraphAxis" child changes nothing.
    DovraField empty{QString()};
    // A value that differs from the one pasted before, so that an unwanted second paste would
    // show.
    to->SetAnnotations(0x1, 0xFFFFFFFF);
    to->PasteGridProps(empty, 0);
    EXPECT_EQ(to->GetAnnotations(), 0x1u);
}

TEST(AxisBase, PasteRefusesRecordsOfTheWrongTypeOrSize)
{
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("A")));
    DovraField field{QString()};
    const DovraField child = field.DeclareItem(QStringLiteral("GraphAxis"));
    // Good and bad records share one field on purpose. Each is judged by itself: a blob of the
    // wrong length or a text for a number is skipped, while the mask and the pen that follow are
    // still taken.
    child.DeclareItem(QStringLiteral("PenAxis"), DovraData(QByteArray(15, '\x01'), DovraType_Blob));
    child.DeclareItem(QStringLiteral("FontTitle"), DovraData(QByteArray(200, '\x01'), DovraType_Blob));
    child.DeclareItem(QStringLiteral("TicAnno1"), DovraData(QStringLiteral("seven")));
    child.DeclareItem(QStringLiteral("AnnoBMask"), DovraData(0x4u));
    // A COLORREF has red in its lowest byte, so 0x0000FF is red.
    LOGPEN red = MakeLOGPEN(PS_SOLID, 2, 0x0000FF);
    child.DeclareItem(QStringLiteral("PenAnno1"), DovrauiRecord_ToData(red));
    axis->PasteGridProps(field, 0);
    EXPECT_EQ(axis->GetPenAxis().lopnColor, 0xE6E3E3u);
    EXPECT_EQ(axis->GetFontTitle().font.lfHeight, -13);
    EXPECT_EQ(axis->GetTicAnno1(), 4);
    EXPECT_EQ(axis->GetAnnotations(), 0x4u);
    EXPECT_EQ(axis->GetPenAnno1().lopnColor, 0x0000FFu);
    EXPECT_EQ(axis->GetPenAnno1().lopnWidth.x, 2);
}

TEST(AxisBase, PropertyEdits)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisLinear> axis(root.bind(new GraphAxisLinear(QStringLiteral("V"))));
    // Wraps one value in a field named after the setting, as a property edit delivers it. The
    // result is 1 if the axis took the key and 0 if it doesn't know it.
    auto edit = [&](const char* name, const DovraData& value) {
        return axis->UpdateGridProps(DovraField(QString::fromLatin1(name), value), 1);
    };
    // The key is stored as "Title", yet the lower-case name reaches it: keys of property edits
    // match without regard to case, unlike series tags.
    EXPECT_EQ(edit("title", DovraData(QStringLiteral("Edited"))), 1);
    EXPECT_EQ(axis->GetTitle(), QStringLiteral("Edited"));
    // Hiding the title also clears 0x2000.
    EXPECT_EQ(edit("StyleBMask", DovraData(0x42560u)), 1);
    // 0x42560 lacks 0x1000, so the 0x2000 sent along with it is removed: 0x40560 remains. The next
    // edit has 0x1000 set and keeps both bits.
    EXPECT_EQ(axis->GetStyle(), 0x40560u);
    EXPECT_EQ(edit("StyleBMask", DovraData(0x43560u)), 1);
    EXPECT_EQ(axis->GetStyle(), 0x43560u);
    EXPECT_EQ(edit("TicAnno2", DovraData(7)), 1);
    EXPECT_EQ(axis->GetTicAnno2(), 7);
    LOGFONTcrx font = MakeLOGFONTcrx(-20, FW_BOLD, QStringLiteral("DejaVu Sans"), 0x123456);
    // The edit doesn't store the font exactly as sent: the output precision 0 is replaced by
    // OUT_TT_ONLY_PRECIS, while height and colour pass through unchanged.
    font.font.lfOutPrecision = 0;
    EXPECT_EQ(edit("FontLabel1", DovrauiRecord_ToData(font)), 1);
    EXPECT_EQ(axis->GetFontLabel(1).font.lfHeight, -20);
    EXPECT_EQ(axis->GetFontLabel(1).font.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(axis->GetFontLabel(1).crText, 0x123456u);
    EXPECT_EQ(edit("PenAnno2", DovrauiRecord_ToData(MakeLOGPEN(PS_DOT, 1, 0xFF0000))), 1);
    EXPECT_EQ(axis->GetPenAnno2().lopnStyle, PS_DOT);
    EXPECT_EQ(edit("NotAnAxisKey", DovraData(1)), 0);

    // A new manual limit rescales at once.
    axis->SetStyle(GAS_ScaleManual, GAS_ScaleMask);
    axis->SetScale(0, 10.0, 20.0);
    // The axis needs a length before the edit; with length 0 the scale could only be marked as
    // pending.
    axis->SetSize(1, 0, 300, 300, 40);
    EXPECT_EQ(edit("ManualLimitMax", DovraData(100.0)), 1);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 0.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 100.0);
}

TEST(AxisBase, ScalingCommands)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    // Dynamic comes last because a new axis is already dynamic; in this order each command really
    // changes the mode.
    const struct { unsigned command; unsigned bit; } rows[] = {
        {ID_ScaleSeries, GAS_ScaleSeries}, {ID_ScaleManual, GAS_ScaleManual}, {ID_ScaleDynamic, GAS_ScaleDynamic}};
    for (const auto& r : rows) {
        axis->OnDAxisContextRange(r.command);
        // Comparing all the scaling bits, not just the new one, shows that the previous mode was
        // cleared: the modes exclude each other.
        EXPECT_EQ(axis->GetStyle() & GAS_ScaleMask, r.bit);
        EXPECT_NE(axis->GetRecalcMask() & GRM_Scale, 0u);
        for (unsigned id : {ID_ScaleDynamic, ID_ScaleSeries, ID_ScaleManual}) {
            VantroCmdUI ui(id);
            axis->OnUpdateDAxisContextRange(ui);
            EXPECT_TRUE(ui.IsEnabled());
            EXPECT_TRUE(ui.IsRadio());
            EXPECT_EQ(ui.GetCheck(), id == r.command ? 1 : 0) << id;
        }
    }
    VantroCmdUI props(ID_AxisProperties);
    axis->OnUpdateDAxisContextRange(props);
    EXPECT_TRUE(props.IsEnabled());
    VantroCmdUI other(ID_LogLinear);
    axis->OnUpdateDAxisContextRange(other);
    EXPECT_FALSE(other.IsEnabled());
}

TEST(AxisBase, ContextMenuByKind)
{
    AxisTest::AxisPtr<GraphAxis> plain(new GraphAxis(QStringLiteral("Top")));
    // A plain axis has no menu and returns null, so a caller has to check the result before using
    // it.
    EXPECT_EQ(plain->DoContextMenu(nullptr, QPoint()), nullptr);

    AxisTest::AxisPtr<GraphAxisLinear> linear(new GraphAxisLinear(QStringLiteral("V")));
    QMenu* popup = linear->DoContextMenu(nullptr, QPoint());
    ASSERT_NE(popup, nullptr);
    QStringList ids;
    for (QAction* a : popup->actions())
        if (!a->isSeparator())
            ids << QString::number(VantroAction_Id(a));
    EXPECT_EQ(ids, (QStringList{"33581", "33582", "33583", "33182", "33183", "33588"}));
    // The same popup is handed out on every call, so a caller must not delete it after use.
    EXPECT_EQ(linear->DoContextMenu(nullptr, QPoint()), popup);   // built once
}

TEST(AxisBase, PasteCommandState)
{
    AxisTest::AxisPtr<GraphAxis> axis(new GraphAxis(QStringLiteral("Price")));
    VantroCmdUI copy(ID_ObjectCopy);
    axis->OnUpdateObjectCopy(copy);
    EXPECT_TRUE(copy.IsEnabled());
    VantroCmdUI paste(ID_ObjectPaste);
    axis->OnUpdateObjectPaste(paste);
    // The last copied kind is shared by all objects and depends on what ran before in this
    // process. The disabled state is therefore checked only when nothing has been copied yet.
    const QString kind = GraphObject::LastCopiedKind();
    if (kind.isEmpty()) {
        EXPECT_FALSE(paste.IsEnabled());
        EXPECT_EQ(paste.GetText(), QStringLiteral("Paste"));
    }
}

namespace AxisBaseTest_detail {

// Lets unique_ptr give up the test's reference with Release. A plain delete would destroy a series
// that an axis may still hold.
struct SeriesReleaser
{
    void operator()(GraphDSeries* s) const { s->Release(); }
};
using SeriesPtr = std::unique_ptr<GraphDSeries, SeriesReleaser>;

} // namespace AxisBaseTest_detail

TEST(AxisBase, MappedSeriesHoldReferences)
{
    using AxisBaseTest_detail::SeriesPtr;
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    SeriesPtr a(new GraphDSeries(QStringLiteral("A"), 0, 0, 0));
    SeriesPtr b(new GraphDSeries(QStringLiteral("B"), 0, 0, 0));
    axis->AttachDSeries(a.get());
    axis->AttachDSeries(b.get());
    // The same series may be mapped twice, and each mapping takes its own reference: one from
    // creation plus two makes 3.
    axis->AttachDSeries(a.get());
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_FALSE(axis->IsNull());
    EXPECT_EQ(axis->GetDSeries(QStringLiteral("B")), b.get());
    EXPECT_EQ(axis->GetDSeries(QStringLiteral("b")), nullptr);   // tags match with case
    // The position is a cursor: GetNextDSeries returns the current series and moves the cursor on,
    // and 0 marks the end. The order is the order of attaching, duplicates included.
    int pos = axis->EnumDSeries();
    std::vector<GraphDSeries*> order;
    while (pos)
        order.push_back(axis->GetNextDSeries(pos));
    EXPECT_EQ(order, (std::vector<GraphDSeries*>{a.get(), b.get(), a.get()}));
    // One call removes every mapping with this tag, so the count falls from 3 straight to 1, the
    // test's own reference.
    EXPECT_EQ(axis->RemoveDSeries(QStringLiteral("A")), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(axis->GetDSeries(QStringLiteral("A")), nullptr);

    // The pretrans series is held in addition to the mapping: creation, mapping and this slot make
    // 3. Passing null empties the slot and returns its reference.
    EXPECT_EQ(axis->SetDSeriesPretrans(b.get()), b.get());
    EXPECT_EQ(b->GetRefCount(), 3);
    axis->SetDSeriesPretrans(b.get());   // the same one: no second reference
    EXPECT_EQ(b->GetRefCount(), 3);
    axis->SetDSeriesPretrans(nullptr);
    EXPECT_EQ(b->GetRefCount(), 2);
    axis.reset();   // the axis lets its series go
    EXPECT_EQ(b->GetRefCount(), 1);
}

TEST(AxisBase, RemoveTakesASeriesOwnTag)
{
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    // Only the axis holds them: the first "A" goes while the others are still compared.
    for (const char* tag : {"A", "B", "A"}) {
        // Creation gives one reference, attaching a second, and Release takes back the first. From
        // then on the axis alone keeps the series alive.
        auto* s = new GraphDSeries(QString::fromLatin1(tag), 0, 0, 0);
        axis->AttachDSeries(s);
        s->Release();
    }
    // The tag comes from a series that this very call destroys. The comparison with the second "A"
    // still has to work after the first one is gone.
    EXPECT_EQ(axis->RemoveDSeries(axis->GetDSeries(QStringLiteral("A"))->GetTag()), 0);
    EXPECT_EQ(axis->GetDSeries(QStringLiteral("A")), nullptr);
    ASSERT_NE(axis->GetDSeries(QStringLiteral("B")), nullptr);
}

TEST(AxisBase, SeriesScalingCoversTheMappedSeries)
{
    using AxisBaseTest_detail::SeriesPtr;
    AxisTest::AxisPtr<GraphAxisLinear> x(new GraphAxisLinear(QStringLiteral("X")));
    AxisTest::AxisPtr<GraphAxisLinear> y(new GraphAxisLinear(QStringLiteral("Y")));
    SeriesPtr s(new GraphDSeries(QStringLiteral("S"), 0, 0, 0));
    // The series knows which axis is its x and which its y axis. That decides whether an axis
    // covers the X or the Y range of the series.
    s->SetMapAxisX(x.get());
    s->SetMapAxisY(y.get());
    s->ValueXmin() = 5.0;
    s->ValueXmax() = 50.0;
    s->SetPUnits(EPUnits_Day);
    s->ValueYmin() = -3.0;
    s->ValueYmax() = 7.0;
    for (GraphAxisLinear* a : {x.get(), y.get()}) {
        a->AttachDSeries(s.get());
        a->SetViewLimitMin(10.0);
        a->SetViewLimitMax(20.0);
        a->SetStyle(GAS_ScaleSeries, GAS_ScaleMask);
    }
    EXPECT_DOUBLE_EQ(x->GetViewLimitMin(), 5.0);    // the series' first date
    EXPECT_DOUBLE_EQ(x->GetViewLimitMax(), 50.0);
    EXPECT_DOUBLE_EQ(y->GetViewLimitMin(), -3.0);   // the series' lowest value
    EXPECT_DOUBLE_EQ(y->GetViewLimitMax(), 20.0);   // the view reaches higher
    // In dynamic mode the series no longer counts, and the lower limit returns from -3 to the
    // view's own 10.
    y->SetStyle(GAS_ScaleDynamic, GAS_ScaleMask);
    EXPECT_DOUBLE_EQ(y->GetViewLimitMin(), 10.0);
    // The series points to the axes and the axes hold the series, so the link is undone while all
    // three still exist.
    x->RemoveDSeries(QStringLiteral("S"));
    y->RemoveDSeries(QStringLiteral("S"));
}

TEST(AxisBase, HitRectangleCoversTheMargin)
{
    AxisTest::Canvas c(300, 450);
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 45);
    axis->DoDraw(c.painter);
    const RECT& r = axis->GetObjectRect();
    // The rectangle spans the offered depth to the left of the axis, 60 - 45 = 15 up to 60, and
    // the full length upwards, 400 - 300 = 100 down to 400.
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_TRUE(axis->ContextHitTest(QPoint(30, 200)));
    EXPECT_FALSE(axis->ContextHitTest(QPoint(70, 200)));
}

TEST(AxisBase, ImmediateLabelsWipeLowerOnes)
{
    AxisTest::Canvas c(600, 400);
    auto axis = AxisBaseTest_detail::BottomAxis();   // v at x = 5 v, base line y 300
    // Starts one pixel below the base line at y 300, so that only label pixels are counted.
    const QRect margin(0, 301, 600, 99);
    // Counts the dark pixels of an area, which tells whether text was really painted there and not
    // merely measured.
    auto ink = [&](const QRect& area) {
        int n = 0;
        for (int yy = area.top(); yy <= area.bottom(); ++yy)
            for (int xx = area.left(); xx <= area.right(); ++xx)
                n += c.image.pixelColor(xx, yy).lightness() < 128;
        return n;
    };
    // White lies above the lightness limit of 128, so an area filled with the background counts as
    // free of ink.
    c.painter.setBackground(QBrush(Qt::white));
    axis->DoLabelGDI(c.painter, 20.0, QStringLiteral("8888"), 2, false);
    // Taken as a copy, because the next label overwrites the last rectangle.
    const RECT first = axis->GetLastLabelRect();
    EXPECT_EQ(axis->GetLastLabelLevel(), 2);
    EXPECT_GT(ink(first.ToQRect()), 0);
    EXPECT_GE(first.top, 300);
    // A primary label over it wipes it first, then writes itself.
    axis->DoLabelGDI(c.painter, 21.0, QStringLiteral("1"), 1, false);
    const RECT second = axis->GetLastLabelRect();
    EXPECT_EQ(axis->GetLastLabelLevel(), 1);
    EXPECT_GT(ink(second.ToQRect()), 0);
    // All ink in the margin lies within the new label's rectangle. "8888" at x 100 is wider than
    // "1" at x 105, so any unwiped rest of it would stand out at the sides.
    EXPECT_EQ(ink(margin) , ink(second.ToQRect()));
    // Measuring writes nothing.
    axis->DoLabelGDI(c.painter, 80.0, QStringLiteral("9999"), 1, true);
    EXPECT_EQ(ink(axis->GetLastLabelRect().ToQRect()), 0);
    // The font-less form takes levels 1 to 4 only.
    EXPECT_FALSE(axis->DoLabelGDI(c.painter, 60.0, QStringLiteral("5"), 5, false));
    // Value 60 would lie at x 300, the middle of this area; the refused label has left nothing
    // there.
    EXPECT_EQ(ink(QRect(280, 301, 40, 99)), 0);
}

TEST(AxisBase, PortraitLabelsReadUpwardsInTheMargin)
{
    AxisTest::Canvas c(300, 450);
    AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("V")));
    axis->SetStyle(GAS_Portrait, GAS_Landscape);
    axis->SetScale(0, 0.0, 100.0);
    axis->SetSize(1, 60, 400, 300, 40);
    // Labels run along a vertical axis: one label height of margin.
    const SAxisGeometry& g = axis->GetAxisGeometry();
    EXPECT_EQ(g.labelDepth, g.labelHeight + 2);
    GraphAxis::DoLabelReset();
    // The scale uses 295 of the 300 pixels, so 50 lies at position 147.5. floor(147.9) = 147, and
    // 400 - 147 gives y 253.
    axis->DoLabel(c.painter, 50.0, QStringLiteral("12345"), 1, false);
    ASSERT_EQ(GraphAxis::LabelQueue().size(), 1u);
    // Copied, since the flush below empties the queue while the rectangle is still needed for
    // counting pixels.
    const SAxisLabel label = GraphAxis::LabelQueue().front();
    EXPECT_FALSE(label.horizontal);
    EXPECT_EQ(label.code, 0x41u);   // centred along the axis, its foot towards the axis
    // 50 lies at y 253; the text stands left of the axis, 2 px off, centred on 253.
    EXPECT_EQ(label.rect.right, 58);
    EXPECT_GT(label.rect.Height(), label.rect.Width());
    EXPECT_NEAR((label.rect.top + label.rect.bottom) / 2.0, 253.0, 1.0);
    GraphAxis::DoLabelFlush(c.painter);
    // The painter is ended before the image is read, so that all drawing has reached it.
    c.painter.end();
    int inside = 0, outside = 0;
    // One pixel of tolerance on each side for the soft edges of the turned glyphs.
    const QRect box = label.rect.ToQRect().adjusted(-1, -1, 1, 1);
    for (int y = 0; y < 450; ++y)
        for (int x = 0; x < 300; ++x)
            if (c.image.pixelColor(x, y).lightness() < 128)
                (box.contains(x, y) ? inside : outside)++;
    // The minimum proves that text was drawn at all; without it, an empty image would also satisfy
    // the check that nothing lies outside.
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}
