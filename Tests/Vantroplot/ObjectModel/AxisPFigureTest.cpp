// Point-and-figure axes: whole-unit scales, marks without labels, encoding, and
// settings carried by copy and paste between axes of one tag.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisPFigure.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <gtest/gtest.h>
#include <cfloat>


TEST(AxisPFigure, ConstructionDefaults)
{
    AxisTest::AxisPtr<GraphAxisPFigure> axis(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("Price")));
    EXPECT_EQ(axis->GetType(), 8);
    EXPECT_EQ(axis->GetKindName(), QStringLiteral("PFigure"));
    EXPECT_EQ(axis->GetMenuIndex(), 5);
    // Only bits 0x1420 are compared here; other style bits may be set as well without failing the
    // test.
    EXPECT_EQ(axis->GetStyle() & 0x1420u, 0x1420u);
    EXPECT_EQ(axis->GetPFigureType(), int(PFigureType_Price));
}

TEST(AxisPFigure, PriceScaleInWholeBoxes)
{
    // 12.3..18.7 boxes on 320 px: 12..19, seven steps of 45.71 px.
    AxisTest::AxisPtr<GraphAxisPFigure> axis(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("Price")));
    axis->SetScale(0, 12.3, 18.7);
    axis->SetSize(1, 50, 400, 320, 40);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 12.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 19.0);
    EXPECT_DOUBLE_EQ(axis->GetScaleStep(), 1.0);
    EXPECT_DOUBLE_EQ(axis->GetMinorStep(), 1.0);
    // Two digits are expected although the step is 1, so the digit count of a price axis does not
    // follow from its step.
    EXPECT_EQ(axis->GetDigits(), 2);
    EXPECT_DOUBLE_EQ(axis->GetUnitsPerPixel(), 7.0 / 320.0);
    // Scale2axis measures from the start of the axis, not in device coordinates: 13 lies one box
    // above the limit 12, and 1 / (7 / 320) = 45.714 px, without the origin 400.
    EXPECT_NEAR(axis->Scale2axis(13.0), 45.714285714285715, 1e-9);
    // The view limits of the chart views take effect on the next layout.
    axis->SetViewLimitMin(20.2);
    axis->SetViewLimitMax(30.1);
    axis->RecalcLayout(GRM_Scale);
    // The lower limit is rounded down and the upper one up, not to the nearest whole: 20.2 gives
    // 20 and 30.1 gives 31.
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMin(), 20.0);
    EXPECT_DOUBLE_EQ(axis->ScaledLimitMax(), 31.0);
}

TEST(AxisPFigure, TimeAxisDrawsMarksOnly)
{
    AxisTest::Canvas c(500, 400);
    AxisTest::AxisPtr<GraphAxisPFigure> axis(new GraphAxisPFigure(PFigureType_Time, QStringLiteral("PFigure")));
    axis->SetAnnotations(0x1, 0xFFFFFFFF);
    // A labelling bit is set on purpose: the empty label list below then shows that the time axis
    // writes no labels even when asked.
    axis->SetLabellings(0x20, 0xFFFFFFFF);
    axis->SetScale(0, 0.0, 10.0);   // ten columns on 400 px: 40 px each
    axis->SetSize(0, 20, 300, 400, 30);
    EXPECT_EQ(axis->GetDigits(), 0);
    // The grid runs 100 px up from the axis at y 300, so the pixels read at y 250 lie halfway
    // along it.
    axis->SetGridWidth(100);
    axis->DoDraw(c.painter);
    c.painter.end();
    EXPECT_TRUE(GraphAxis::LastFlushedLabels().empty());
    const QColor grid = COLORREF_ToQColor(0xE6E3E3);
    for (int i = 0; i <= 10; ++i) {
        const int x = 20 + 40 * i;
        const bool inner = i > 0 && i < 10;   // the two ends are within 3 px of an end
        // Comparing with inner tests both outcomes: x 60 to 380 must carry the grid colour, while
        // the ends at x 20 and 420 must not.
        EXPECT_EQ(c.image.pixelColor(x, 250) == grid, inner) << i;
    }
    // x 40 is midway between the marks at 20 and 60, so white here rules out a filled area passing
    // as grid lines.
    EXPECT_EQ(c.image.pixelColor(40, 250), QColor(Qt::white));
}

TEST(AxisPFigure, EncodeByKind)
{
    AxisTest::AxisPtr<GraphAxisPFigure> time(new GraphAxisPFigure(PFigureType_Time, QStringLiteral("PFigure")));
    AxisTest::AxisPtr<GraphAxisPFigure> price(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("Price")));
    price->SetScale(0, 1.0, 2.0);
    price->SetSize(1, 0, 300, 300, 30);
    // The time axis has been given no scale, yet it encodes to the nearest whole number: 1234.56
    // becomes 1235, not 1234.
    EXPECT_EQ(time->Encode(1234.56), QStringLiteral("1235"));
    EXPECT_EQ(price->Encode(1234.56), QStringLiteral("1234.56"));
}

TEST(AxisPFigure, OtherKindsHaveNoScale)
{
    AxisTest::AxisPtr<GraphAxisPFigure> axis(new GraphAxisPFigure(3, QStringLiteral("Odd")));
    axis->SetScale(0, 1.0, 5.0);
    axis->SetSize(1, 0, 300, 300, 30);
    // Limits and a length are both set, yet units per pixel stay 0 for this kind, so code that
    // divides by them must check first.
    EXPECT_EQ(axis->GetUnitsPerPixel(), 0.0);
    EXPECT_EQ(axis->LatchWithQelpropsWnd(nullptr, nullptr), nullptr);
}

TEST(AxisPFigure, ClipboardCopyPastesIntoTheSameTag)
{
    // Two charts: the copy comes from one and goes into the other.
    AxisTest::Root root, target;
    // Both roots are declared before the axes bound to them, so they are destroyed after them.
    AxisTest::AxisPtr<GraphAxisPFigure> source(root.bind(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("Price"))));
    // The tag differs from the source's only in case, and the paste below must still be accepted.
    AxisTest::AxisPtr<GraphAxisPFigure> same(target.bind(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("price"))));
    AxisTest::AxisPtr<GraphAxisPFigure> other(target.bind(new GraphAxisPFigure(PFigureType_Time, QStringLiteral("PFigure"))));
    source->SetAnnotations(0x10000, 0xFFFFFFFF);
    source->SetLabellings(0x100, 0xFFFFFFFF);
    // Both targets start from a mask unlike the source's 0x10000, so a paste, wanted or not, shows
    // up in GetAnnotations.
    same->SetAnnotations(0x1, 0xFFFFFFFF);
    other->SetAnnotations(0x1, 0xFFFFFFFF);

    source->OnObjectCopy();
    ASSERT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("GraphAxis"));
    ASSERT_EQ(GraphObject::LastCopiedText(), QStringLiteral("Price"));

    VantroCmdUI sameUi(ID_ObjectPaste), otherUi(ID_ObjectPaste);
    same->OnUpdateObjectPaste(sameUi);
    other->OnUpdateObjectPaste(otherUi);
    EXPECT_TRUE(sameUi.IsEnabled());
    EXPECT_FALSE(otherUi.IsEnabled());
    // The menu text carries the spelling of the copied tag, "Price", although this axis was
    // created as "price".
    EXPECT_EQ(sameUi.GetText(), QStringLiteral("Paste (Axis Price)"));

    same->OnObjectPaste();
    // The paste is called directly although its command is disabled, so OnObjectPaste has to
    // compare the tag itself and not rely on the menu state.
    other->OnObjectPaste();
    EXPECT_EQ(same->GetAnnotations(), 0x10000u);
    EXPECT_EQ(same->GetLabellings(), 0x100u);
    EXPECT_EQ(other->GetAnnotations(), 0x1u);   // another tag: unchanged

    // A foreign tree on the clipboard under the same format is ignored too.
    DovraField label(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Price")));
    // The tree carries the matching tag "Price" and an item named after the axis class, which
    // leaves the root name GraphLabel to tell it from an axis copy.
    label.DeclareItem(QStringLiteral("GraphAxisPFigure"));
    ASSERT_TRUE(Vantro_Copy2Clipboard(nullptr, Vantro_RegisterClipboardFormat(GraphObject::ClipboardFormatName()), label));
    same->SetAnnotations(0x2, 0xFFFFFFFF);
    same->OnObjectPaste();
    EXPECT_EQ(same->GetAnnotations(), 0x2u);
}
