#include "Annotations/DCurves/DCurveLimits.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace DCurveLimitsTest {

// 10 px per day from x = 100 at day 45,000; the view shows days 45,000 to 45,100.
DCurveLimitEditor::SMapping Mapping()
{
    DCurveLimitEditor::SMapping map;
    map.world2dev = [](double x) { return int(std::lround((x - 45000.0) * 10.0)) + 100; };
    map.dev2world = [](int px) { return 45000.0 + (px - 100) / 10.0; };
    map.viewMin = 45000.0;
    map.viewMax = 45100.0;
    return map;
}

TEST(DCurveView, RecordRoundTripsAndRefusesWhatIsNotTheRecord)
{
    const SViewDCurve view{45010.0, 45050.0, 7.5};
    const QByteArray blob = DCurveView_Pack(view);
    ASSERT_EQ(blob.size(), 24);
    SViewDCurve back;
    ASSERT_TRUE(DCurveView_Unpack(32, blob, back));
    EXPECT_EQ(back.left, 45010.0);
    EXPECT_EQ(back.right, 45050.0);
    EXPECT_EQ(back.extension, 7.5);

    const SViewDCurve kept{1.0, 2.0, 3.0};
    struct Row { const char* name; int type; QByteArray bytes; };
    const Row rows[] = {
        {"text type", 26, blob},
        {"short", 32, blob.left(16)},
        {"long", 32, blob + QByteArray(8, '\0')},
        {"nan", 32, DCurveView_Pack({std::nan(""), 1.0, 0.0})},
        {"infinite", 32, DCurveView_Pack({1.0, std::numeric_limits<double>::infinity(), 0.0})},
        {"negative extension", 32, DCurveView_Pack({1.0, 2.0, -1.0})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SViewDCurve target = kept;
        QString why;
        EXPECT_FALSE(DCurveView_Unpack(row.type, row.bytes, target, &why));
        EXPECT_TRUE(why.startsWith(QLatin1String("ViewDCurve"))) << why.toStdString();
        EXPECT_EQ(target.left, 1.0);
        EXPECT_EQ(target.right, 2.0);
        EXPECT_EQ(target.extension, 3.0);
    }
}

TEST(DCurveLimits, ContextToleranceIsFivePixelsOrHalfAWidePen)
{
    EXPECT_EQ(DCurve_HitTolerance(1), 5);
    EXPECT_EQ(DCurve_HitTolerance(11), 5);
    EXPECT_EQ(DCurve_HitTolerance(12), 6);
    EXPECT_EQ(DCurve_HitTolerance(15), 7);
}

// The new-curve sequence: editing starts, moves place the curve, button up refits
// once; then a press near a limit picks it and moves honour the 5-px rules.
TEST(DCurveLimits, NewCurveSequenceWithSyntheticMousePoints)
{
    int refits = 0;
    DCurveLimitEditor editor([&] { ++refits; });
    const auto map = Mapping();
    EXPECT_EQ(editor.Target(), DCurveTarget_Place);
    EXPECT_FALSE(editor.DoMouseMove(map, 500));   // not editing yet
    EXPECT_EQ(editor.DoItemEdit(1), 1);

    // Placing: right limit at the pointer, a quarter of the 100-day view each side.
    for (int px : {300, 450, 600}) {
        ASSERT_TRUE(editor.DoMouseMove(map, px));
        const double wx = 45000.0 + (px - 100) / 10.0;
        EXPECT_DOUBLE_EQ(editor.View().right, wx);
        EXPECT_DOUBLE_EQ(editor.View().left, wx - 25.0);
        EXPECT_DOUBLE_EQ(editor.View().extension, 25.0);
    }
    EXPECT_EQ(refits, 0);
    EXPECT_EQ(editor.DoItemEdit(0), 0);           // button up: the first fit
    EXPECT_EQ(refits, 1);
    EXPECT_EQ(editor.DoItemEdit(0), 0);           // no edit running: no refit
    EXPECT_EQ(refits, 1);
    // Limits now: left 45025 (x 350), right 45050 (x 600), extension end 45075 (x 850).

    // Hit test: within 5 px of a line, in the order left, right, extension end.
    EXPECT_FALSE(editor.EditHitTest(map, 344));
    ASSERT_TRUE(editor.EditHitTest(map, 355));
    EXPECT_EQ(editor.Target(), DCurveTarget_Left);
    ASSERT_TRUE(editor.EditHitTest(map, 595));
    EXPECT_EQ(editor.Target(), DCurveTarget_Right);
    ASSERT_TRUE(editor.EditHitTest(map, 850));
    EXPECT_EQ(editor.Target(), DCurveTarget_ExtEnd);

    // The extension end: never within 5 px of the right limit; the extension is a length.
    editor.DoItemEdit(1);
    EXPECT_FALSE(editor.DoMouseMove(map, 605));
    ASSERT_TRUE(editor.DoMouseMove(map, 700));
    EXPECT_DOUBLE_EQ(editor.View().extension, 10.0);

    // The right limit moves; the left may not come within 5 px of it.
    editor.SetTarget(DCurveTarget_Right);
    EXPECT_FALSE(editor.DoMouseMove(map, 355));
    ASSERT_TRUE(editor.DoMouseMove(map, 500));
    EXPECT_DOUBLE_EQ(editor.View().right, 45040.0);
    EXPECT_DOUBLE_EQ(editor.View().ExtensionEnd(), 45050.0);
    editor.SetTarget(DCurveTarget_Left);
    EXPECT_FALSE(editor.DoMouseMove(map, 495));
    ASSERT_TRUE(editor.DoMouseMove(map, 200));
    EXPECT_DOUBLE_EQ(editor.View().left, 45010.0);
    editor.DoItemEdit(0);
    EXPECT_EQ(refits, 2);

    // Focus lost mid-edit: no refit.
    editor.DoItemEdit(1);
    editor.Cancel();
    editor.DoItemEdit(0);
    EXPECT_EQ(refits, 2);
}

} // namespace DCurveLimitsTest
