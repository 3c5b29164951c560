/*
 * Checks the text tag tool on a pane with a known linear mapping, so world values can be compared
 * with exact device pixels. Each test gets its tag from ScriptTag, which writes text and view by
 * property name, then changes properties, paints, hit-tests, drags or pastes. The box rectangle is
 * read after a paint, and a drag needs an edit hit test first, since that picks the part the next
 * mouse move carries. Refused values and pastes must raise Qelpevent.
 */
#include "DToolTestSupport.h"

#include "Annotations/DTools/GraphDToolTag.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

using namespace DToolTest;

namespace {

// As the script bridge makes a tag: from the set, attached, then text and view set by name.
GraphDToolTag* ScriptTag(Pane& pane, const QString& text, const std::array<double, 8>& view)
{
    auto* tag = new GraphDToolTag(QStringLiteral("DTools"), pane.set->GetUniqueItemTag(QStringLiteral("Tag")));
    tag->SetMapAxisX(QStringLiteral("Period"));
    tag->SetMapAxisY(QStringLiteral("Price"));
    tag->SetDSeries(QStringLiteral("Price"));
    pane.set->AttachItem(tag);
    tag->Attach2Form(pane.form);
    // Drops the creator's reference. The tag stays usable because the set now lists it, so callers
    // borrow the pointer and must not release it.
    tag->Release();
    tag->UpdateGridProp(QStringLiteral("TagText"), DovraData(text));
    // The 64 bytes are eight doubles. Slots 0 and 1 are the box's left and right X, 2 its top Y, 3
    // and 4 the pointer's X and Y, all in world units.
    tag->UpdateGridProp(QStringLiteral("TagView"), DovraData(view.data(), 64, DovraType_Blob));
    return tag;
}

} // namespace

TEST(DToolTag, ScriptBridgeSetsTextAndViewRightAfterAttaching)
{
    Pane pane;
    auto* tag = ScriptTag(pane, QStringLiteral("Breakout"), {20, 20.1, 60, 20, 40, 0, 0, 0});
    EXPECT_EQ(tag->GetTag(), QStringLiteral("Tag[0]"));
    EXPECT_EQ(tag->Text(), QStringLiteral("Breakout"));
    EXPECT_DOUBLE_EQ(tag->View()[4], 40.0);
    const DovraField node = pane.set->r_Node().SelectItem(QStringLiteral("Tag[0]"));
    EXPECT_EQ(node.SelectItem(QStringLiteral("TagText")).r_data().c_type(), 26);
    EXPECT_EQ(node.SelectItem(QStringLiteral("TagView")).r_data().c_type(), 32);
    try {
        // 48 bytes make six doubles instead of eight. The error must name the refusing method, and
        // the pointer's Y must still read 40 afterwards.
        tag->UpdateGridProp(QStringLiteral("TagView"), DovraData(QByteArray(48, 0), DovraType_Blob));
        FAIL() << "a view of 48 bytes must be refused";
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("GraphDToolTag::UpdateGridProp"));
    }
    EXPECT_DOUBLE_EQ(tag->View()[4], 40.0);
    // A number is not converted to text; the wrong type is refused.
    EXPECT_THROW(tag->UpdateGridProp(QStringLiteral("TagText"), DovraData(5)), Qelpevent);
}

TEST(DToolTag, DrawsItsBoxWithPointerAndHitsOnlyInsideIt)
{
    Pane pane;
    // Box top-left at device (50 + 5 * 20, 450 - 4 * 60) = (150, 210); pointer at (150, 290).
    auto* tag = ScriptTag(pane, QStringLiteral("Breakout"), {20, 20.1, 60, 20, 40, 0, 0, 0});
    const QImage image = pane.Paint();
    const QRect box = tag->GetObjectRect().ToQRect();
    // The rectangle starts one pixel left of and above the box corner at (150, 210).
    EXPECT_EQ(box.left(), 149);
    EXPECT_EQ(box.top(), 209);
    // The view spans only 0.1 in X, half a pixel here, so a width above 30 has to come from the
    // text.
    EXPECT_GT(box.width(), 30);
    EXPECT_GT(CountColour(image, qRgb(0, 0, 0), box), 20) << "outline and text";
    // The strip starts two pixels below the box and ends at y 287, so neither the outline nor the
    // pointer's very end can supply the black pixels.
    EXPECT_GT(CountColour(image, qRgb(0, 0, 0), QRect(148, box.bottom() + 2, 5, 290 - box.bottom() - 4)), 0)
        << "the pointer runs down to (150, 290)";
    EXPECT_EQ(tag->ContextHitTest(0, box.center(), 1), 1);
    EXPECT_EQ(tag->ContextHitTest(0, QPoint(box.right() + 2, box.center().y()), 1), 0);
    // One pixel off the pointer's end still grabs it. Drag mode 2 means the pointer, 1 the box.
    EXPECT_EQ(tag->EditHitTest(0, QPoint(151, 291)), 1);
    EXPECT_EQ(tag->DragMode(), 2);
    EXPECT_EQ(tag->EditHitTest(0, box.center()), 1);
    EXPECT_EQ(tag->DragMode(), 1);
}

TEST(DToolTag, EmptyTextShowsAQuestionMarkAndAnAddressUnderlines)
{
    Pane pane;
    auto* tag = ScriptTag(pane, QString(), {20, 20.1, 60, 20, 40, 0, 0, 0});
    pane.Paint();
    const int narrow = tag->GetObjectRect().Width();
    EXPECT_GT(narrow, 2);
    EXPECT_LT(narrow, 20) << "one character";
    EXPECT_EQ(tag->Font().font.lfUnderline, 0);
    tag->UpdateGridProp(QStringLiteral("URL"), DovraData(QStringLiteral("https://example.org/a-rather-long-address-beyond-32")));
    // The underline is checked after a repaint, both when the address is set and when it is
    // cleared.
    pane.Paint();
    EXPECT_EQ(tag->Font().font.lfUnderline, 1);
    EXPECT_EQ(tag->Url().size(), 51) << "addresses are not cut";
    tag->UpdateGridProp(QStringLiteral("URL"), DovraData(QString()));
    pane.Paint();
    EXPECT_EQ(tag->Font().font.lfUnderline, 0);
}

TEST(DToolTag, LinksOpenOnlyThroughTheCheckedRequest)
{
    Pane pane;
    auto* tag = ScriptTag(pane, QStringLiteral("x"), {20, 20.1, 60, 20, 40, 0, 0, 0});
    EXPECT_EQ(tag->OpenLink(), 0) << "no address";
    tag->UpdateGridProp(QStringLiteral("URL"), DovraData(QStringLiteral("file:///etc/passwd")));
    // Capturing starts after the property is written, so the single event counted comes from
    // OpenLink refusing the file scheme.
    QelpeventCapture capture;
    EXPECT_EQ(tag->OpenLink(), 0);
    EXPECT_EQ(capture.Count(), 1u);
    pane.Paint();
    // Clears the event of the refused link, so the count below belongs to the hit test alone.
    capture.Clear();
    EXPECT_EQ(tag->ContextHitTest(0, tag->GetObjectRect().ToQRect().center(), 1), 1);
    EXPECT_EQ(capture.Count(), 0u) << "a hit test only tests";
}

TEST(DToolTag, BelowZeroOnAPaneOfNegativeValuesDrawsAndHits)
{
    Pane pane(-100.0);
    // With Y starting at -100, world -40 maps to 450 - 4 * 60 = 210 and the pointer's -60 to 290,
    // the same pixels as 60 and 40 on the default pane.
    auto* tag = ScriptTag(pane, QStringLiteral("Low"), {20, 20.1, -40, 20, -60, 0, 0, 0});
    pane.Paint();
    EXPECT_TRUE(tag->IsVisibleTool());
    EXPECT_EQ(tag->GetObjectRect().top, 450 - 4 * 60 - 1);
    EXPECT_EQ(tag->ContextHitTest(0, tag->GetObjectRect().ToQRect().center(), 1), 1);
}

TEST(DToolTag, DraggingThePointerMovesOnlyThePointer)
{
    Pane pane;
    auto* tag = ScriptTag(pane, QStringLiteral("x"), {20, 30, 60, 20, 40, 0, 0, 0});
    QImage image = Dovraui_CreateImage(600, 500);
    QPainter g(&image);
    tag->FocusEoD(1);
    // World (20, 40) is device (150, 290), so this hit selects the pointer for the move that
    // follows.
    ASSERT_EQ(tag->EditHitTest(0, QPoint(150, 290)), 1);
    tag->DoItemEdit(1);
    tag->DoMouseMove(g, QPoint(300, 250));   // world (50, 50)
    auto v = tag->View();
    EXPECT_DOUBLE_EQ(v[0], 20.0);
    EXPECT_DOUBLE_EQ(v[3], 50.0);
    EXPECT_DOUBLE_EQ(v[4], 50.0);
    // The box drag centres the box on the mouse's X and puts its top at the mouse's Y.
    pane.Paint();
    // A second hit test switches the drag from the pointer to the box; without it the next move
    // would carry the pointer again.
    ASSERT_EQ(tag->EditHitTest(0, tag->GetObjectRect().ToQRect().center()), 1);
    tag->DoMouseMove(g, QPoint(400, 130));   // world (70, 80)
    v = tag->View();
    // The box keeps its width of 10, so centring on 70 gives 65 to 75, while the pointer stays at
    // X 50.
    EXPECT_DOUBLE_EQ(v[0], 65.0);
    EXPECT_DOUBLE_EQ(v[1], 75.0);
    EXPECT_DOUBLE_EQ(v[2], 80.0);
    EXPECT_DOUBLE_EQ(v[3], 50.0);
}

TEST(DToolTag, HeightIsKeptWithinItsRangeAndPastedTagsAreMarked)
{
    Pane pane;
    auto* source = ScriptTag(pane, QStringLiteral("Source"), {20, 30, 60, 20, 40, 0, 0, 0});
    // An excessive height is clamped to 400 instead of being refused.
    source->UpdateGridProp(QStringLiteral("TagHeight"), DovraData(5000));
    EXPECT_EQ(source->Height(), 400);
    source->UpdateGridProp(QStringLiteral("BrushTag"), DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(0, 0x00FFFF, 0, 80, 1)), DovraType_Blob));

    DovraField copy = source->r_Props().Clone();
    auto* pasted = ScriptTag(pane, QStringLiteral("Tag Message"), {20, 30, 60, 20, 40, 0, 0, 0});
    EXPECT_EQ(pasted->Clipboard2Paste(copy), 1);
    EXPECT_EQ(pasted->Height(), 400);
    EXPECT_EQ(pasted->Brush().lbColor, COLORREF(0x00FFFF));
    // Height and brush come from the copy, but the source's text does not: the result is the
    // target's wording with the mark added.
    EXPECT_EQ(pasted->Text(), QStringLiteral("Tag Message(Pasted)"));

    DovraField notATag(QStringLiteral("TLine[0]"));
    try {
        pasted->Clipboard2Paste(notATag);
        FAIL();
    }
    catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Attempt to paste non-tag object"));
    }
    DovraField broken = copy.Clone();
    // Only the font record has a bad size. The text is compared afterwards because a paste applied
    // halfway could have marked it again.
    broken.SelectItem(QStringLiteral("FontTag")).r_data() = DovraData(QByteArray(95, 0), DovraType_Blob);
    EXPECT_THROW(pasted->Clipboard2Paste(broken), Qelpevent);
    EXPECT_EQ(pasted->Text(), QStringLiteral("Tag Message(Pasted)")) << "a refused paste changes nothing";
}
