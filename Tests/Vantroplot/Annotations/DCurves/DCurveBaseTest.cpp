/*
 * Checks a chart curve the way a user works with it: painted, clicked, dragged, pasted, escaped
 * out of, and saved to a store and loaded again. The tests paint a pane into a QImage, then count
 * pixels of a known colour or ask the curve for its state. Order matters, because context hits
 * rely on what the last paint left behind. A drag runs as EditHitTest to pick a limit,
 * DoItemEdit(1) to start, DoMouseMove to move it, and DoItemEdit(0) to end with a new fit.
 */
#include "DCurveTestSupport.h"

#include "DovrauiCommands.h"
#include "VantroMgr.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace DCurveBaseTest {

using namespace DCurveTest;

// Daily items on the line y = 10 + 0.5 * day over 100 days, and a linear curve placed
// at x = 300 (right limit day 50, left day 25, extension 25 days) and fitted.
struct LinePane : ::testing::Test {
    Pane pane;
    GraphDCurveLinear* curve = nullptr;
    void SetUp() override
    {
        // The pane puts a day at 5 pixels from x = 50 and a value unit at 4 pixels up from y =
        // 450. Day 25 is therefore at x = 175 and value 25 at y = 350, and the fixed pixel
        // positions in the tests rest on this scale.
        pane.Fill(100, [](int i) { return 10.0 + 0.5 * i; });
        pane.AttachSet();
        curve = pane.Place<GraphDCurveLinear>(DCurveItem_Linear, 300);
        // A fatal failure in SetUp stops the test body from running, so the tests use the curve
        // without checking it for null.
        ASSERT_NE(curve, nullptr);
    }
    // A thin opaque pen, so that pixels say where the curve lies.
    void ThinPens()
    {
        for (const char* key : {"PenCurve", "PenCextn"}) {
            // A COLORREF keeps red in its low byte, so 0x0000FF is the red that kRed counts, not
            // blue. Alpha 255 keeps the colours unblended, which the pixel counts need.
            LOGPENcrx pen = MakeLOGPENcrx(0, 3, std::strcmp(key, "PenCurve") == 0 ? 0x00FF00 : 0x0000FF, 255, 1);
            curve->UpdateGridProp(QString::fromLatin1(key), DovrauiRecord_ToData(pen));
        }
    }
};

TEST_F(LinePane, TheCurveIsShownInItsCreationUnitOnly)
{
    // The mask has one bit per unit number: the day is unit 5, the week unit 4 and the month unit
    // 3.
    EXPECT_EQ(curve->DisplayMask(), 1u << 5);
    EXPECT_EQ(curve->RememberedUnit(), 5u);
    VantroCmdUI daily(ID_DCurveDaily), weekly(ID_DCurveWeekly);
    curve->OnUpdateDCurveContextRange(daily);
    curve->OnUpdateDCurveContextRange(weekly);
    EXPECT_EQ(daily.GetCheck(), 1);
    EXPECT_FALSE(daily.IsEnabled());   // the unit of creation cannot be switched off
    EXPECT_EQ(weekly.GetCheck(), 0);
    EXPECT_TRUE(weekly.IsEnabled());
    curve->OnDCurveContextRange(ID_DCurveWeekly);
    EXPECT_EQ(curve->DisplayMask(), (1u << 5) | (1u << 4));
    // In the week unit, which has no items, the curve shows its projection bars.
    pane.series->SetPUnits(4);
    ThinPens();
    const QImage image = pane.Paint();
    EXPECT_FALSE(curve->IsVisibleCurve());
    // The counted strip runs from day 26 to day 49 (x 180 to 294) and covers rows 444 to 448. It
    // starts and stops a day inside the limits, so the bar's ends do not affect the count.
    EXPECT_GT(CountColour(image, kGreen, QRect(DevX(kDay0 + 26), 444, DevX(kDay0 + 49) - DevX(kDay0 + 26), 5)), 40);
    EXPECT_EQ(curve->ContextHitTest(0, QPoint(DevX(kDay0 + 30), 447), 1), 1);
    // Switched off again, its bars no longer take a click in that unit.
    curve->OnDCurveContextRange(ID_DCurveWeekly);
    // The curve is painted again before the click, so that the hit test answers for the new mask
    // and not for the earlier paint.
    pane.Paint();
    EXPECT_EQ(curve->ContextHitTest(0, QPoint(DevX(kDay0 + 30), 447), 1), 0);
}

TEST_F(LinePane, AChangedStyleCalcTypeOrAxisTypeHidesTheCurveUntilItIsBack)
{
    ThinPens();
    // This count is the reference: after each undo the curve must come back with exactly as many
    // green pixels.
    const int drawn = CountColour(pane.Paint(), kGreen);
    EXPECT_GT(drawn, 100);
    EXPECT_TRUE(curve->IsVisibleCurve());
    // The last row uses the same command for change and undo, because ID_DCurveShow toggles. An
    // undo that failed would spoil the rows after it.
    struct Row { const char* name; std::function<void()> change, undo; };
    const Row rows[] = {
        {"draw style", [&] { pane.series->SetDrawStyle(1); }, [&] { pane.series->SetDrawStyle(3); }},
        {"calc type", [&] { pane.series->SetCalcType(2); }, [&] { pane.series->SetCalcType(1); }},
        {"value axis type", [&] { pane.y->SetType(2); }, [&] { pane.y->SetType(1); }},
        {"time axis type", [&] { pane.x->SetType(2); }, [&] { pane.x->SetType(1); }},
        {"hidden by its command", [&] { curve->OnDCurveContextRange(ID_DCurveShow); },
         [&] { curve->OnDCurveContextRange(ID_DCurveShow); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.change();
        const QImage hidden = pane.Paint();
        EXPECT_FALSE(curve->IsVisibleCurve());
        // The rectangle ends at row 439, above the strip at 444 where projection bars are drawn,
        // so only the curve itself is looked for.
        EXPECT_EQ(CountColour(hidden, kGreen, QRect(50, 50, 500, 390)), 0);
        row.undo();
        EXPECT_EQ(CountColour(pane.Paint(), kGreen), drawn);
    }
}

TEST_F(LinePane, ACurveIsDrawnOverItsFitAndItsExtensionWithTheirPens)
{
    ThinPens();
    const QImage image = pane.Paint();
    // y = 10 + 0.5 * day: day 30 -> 25 (device y 350), day 70 -> 45 (device y 270).
    for (auto [day, colour] : {std::pair{30.0, kGreen}, std::pair{40.0, kGreen}, std::pair{60.0, kRed}, std::pair{70.0, kRed}}) {
        SCOPED_TRACE(day);
        const int y = DevY(10 + 0.5 * day);
        // One pixel column is searched, two rows either side of the expected height. For day 30
        // these are rows 348 to 352, while the next check wants rows 320 to 339 free of the
        // colour.
        EXPECT_GT(CountColour(image, colour, QRect(DevX(kDay0 + day), y - 2, 1, 5)), 0);
        EXPECT_EQ(CountColour(image, colour, QRect(DevX(kDay0 + day), y - 30, 1, 20)), 0);
    }
    // Nothing before the left limit nor after the extension's end.
    EXPECT_EQ(CountColour(image, kGreen, QRect(50, 50, DevX(kDay0 + 24) - 50, 400)), 0);
    EXPECT_EQ(CountColour(image, kRed, QRect(DevX(kDay0 + 76), 50, 60, 400)), 0);
}

TEST_F(LinePane, PressesTakeTheNearestLimitInOrderAndLimitsKeepFiveDevicePixelsApart)
{
    // Left at x = 175, right at 300, extension end at 425.
    struct Row { const char* name; int x; int hit; int target; };
    // The order of the rows matters. A miss leaves the target as it was, so the last row still
    // expects the extension end picked by the row before it.
    const Row rows[] = {
        {"left, 5 px off", 180, 1, DCurveTarget_Left},
        {"right, 5 px off", 295, 1, DCurveTarget_Right},
        {"extension end", 429, 1, DCurveTarget_ExtEnd},
        {"6 px off", 181, 0, DCurveTarget_ExtEnd},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(curve->EditHitTest(0, QPoint(row.x, 77)), row.hit);
        EXPECT_EQ(curve->EditTarget(), row.target);
    }
    SViewDCurve close = curve->View();
    close.right = close.left + 1;   // right at 180: within 5 px of the left limit
    curve->SetView(close);
    EXPECT_EQ(curve->EditHitTest(0, QPoint(177, 77)), 1);
    EXPECT_EQ(curve->EditTarget(), DCurveTarget_Left);   // the left wins when both are near

    QImage image = pane.Paint();
    QPainter g(&image);
    // The limits go back to x = 175, 300 and 425 so that the press at 300 picks the right limit
    // and not the left.
    curve->SetView(SViewDCurve{kDay0 + 25, kDay0 + 50, 25});
    curve->EditHitTest(0, QPoint(300, 77));
    curve->DoItemEdit(1);
    curve->DoMouseMove(g, QPoint(178, 77));   // 178 - 5 is not right of the left limit: no move
    EXPECT_DOUBLE_EQ(curve->View().right, kDay0 + 50);
    // 181 - 5 = 176 is just right of the left limit at 175, so this move is accepted: (181 - 50) /
    // 5 gives day 26.2.
    curve->DoMouseMove(g, QPoint(181, 77));
    EXPECT_DOUBLE_EQ(curve->View().right, kDay0 + 26.2);
    curve->DoItemEdit(0);
    EXPECT_EQ(curve->Fit(5).count, 2);   // days 25 and 26, refitted on release
}

TEST_F(LinePane, AMovedLimitIsDrawnOverTheSavedImageAndTheChartIsNotRepainted)
{
    QImage image = pane.Paint();
    curve->FocusEoD(1);
    {
        // The inner block ends the painter before the image is copied and its pixels are read.
        QPainter g(&image);
        curve->DoDraw(g);   // the focused curve draws its limits (edit pen on the target)
    }
    const QImage withLines = image;
    EXPECT_GT(CountColour(withLines, kRed, QRect(175, 60, 1, 380)), 300);   // left limit, draw pen
    curve->EditHitTest(0, QPoint(175, 77));
    curve->DoItemEdit(1);
    // The series counts its own draws, so an unchanged number after the move shows that the chart
    // was not painted again.
    const int seriesDraws = pane.series->draws;
    {
        QPainter g(&image);
        curve->DoMouseMove(g, QPoint(100, 77));
    }
    EXPECT_EQ(pane.series->draws, seriesDraws);
    EXPECT_EQ(curve->LimitLineX(0), 100);
    // The old line is gone (the saved image is back there); the new one has the edit pen.
    EXPECT_EQ(CountColour(image, kRed, QRect(175, 60, 1, 380)), 0);
    EXPECT_GT(CountColour(image, kBlue, QRect(100, 60, 1, 380)), 100);
    // A pixel away from both line positions must also be untouched by restoring the saved image.
    EXPECT_EQ(image.pixel(400, 300), withLines.pixel(400, 300));
}

TEST_F(LinePane, AContextClickHitsWithinFivePixelsOrHalfAThickPen)
{
    pane.Paint();   // the visible flag comes from the last paint
    // Day 40 -> y 30 -> device (250, 330); the default curve pen is 15 px: 7 px either side.
    struct Row { const char* name; int width; int dy; int hit; };
    // The reach is the larger of 5 pixels and half the pen width, rounded down: 15 gives 7, 12
    // gives 6, and 4 gives 2, so 5 applies.
    const Row rows[] = {
        {"thick pen, 7 px", 15, 7, 1},
        {"thick pen, 8 px", 15, 8, 0},
        {"12 px pen, 6 px", 12, -6, 1},
        {"thin pen, 5 px", 4, 5, 1},
        {"thin pen, 6 px", 4, -6, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        curve->UpdateGridProp(QStringLiteral("PenCurve"), DovrauiRecord_ToData(MakeLOGPENcrx(0, row.width, 0x00FF00, 30, 1)));
        EXPECT_EQ(curve->ContextHitTest(0, QPoint(250, 330 + row.dy), 1), row.hit);
    }
    // The point is on the fitted line (day 80, value 50), but the extension stops at day 75, so it
    // must miss.
    EXPECT_EQ(curve->ContextHitTest(0, QPoint(DevX(kDay0 + 80), DevY(50)), 1), 0);   // past the extension end
    EXPECT_EQ(pane.set->SelectItem(0, QPoint(250, 331), 1), curve);
}

TEST_F(LinePane, PastedNodesAreCheckedBeforeAnyValueIsTaken)
{
    curve->Copy2Clipboard();
    EXPECT_EQ(GraphObject::LastCopiedKind(), QStringLiteral("GraphDCurve"));
    EXPECT_EQ(GraphObject::LastCopiedText(), QStringLiteral("DCurveLinear"));
    const SViewDCurve before = curve->View();
    // Builds a node as a paste would deliver it: the family as its name, the kind as its value,
    // and the limits and pen under a DCurveItem child.
    auto pasted = [](const char* name, const char* value, const DovraData& view, const DovraData& pen) {
        DovraField node{QString::fromLatin1(name), DovraData(QString::fromLatin1(value))};
        DovraField common = node.DeclareItem(QStringLiteral("DCurveItem"), DovraData(QString()));
        common.DeclareItem(QStringLiteral("ViewDCurve"), view);
        common.DeclareItem(QStringLiteral("PenCurve"), pen);
        return node;
    };
    const DovraData goodPen = DovrauiRecord_ToData(MakeLOGPENcrx(0, 3, 0x123456, 200, 1));
    // The record is left, right, extension, so only the right limit is bad here, while the size of
    // 24 bytes is correct.
    const double nan[3] = {kDay0, std::nan(""), 1};
    struct Row { const char* name; DovraField node; bool throws; };
    // Bad data for the matching family and kind must throw, whereas a node for another kind or
    // family is passed over without an error.
    Row rows[] = {
        {"short limits", pasted("GraphDCurve", "Linear", DovraData(QByteArray(20, 0), DovraType_Blob), goodPen), true},
        {"limits not finite", pasted("GraphDCurve", "Linear", DovraData(nan, sizeof nan, DovraType_Blob), goodPen), true},
        {"a 16-byte curve pen", pasted("GraphDCurve", "Linear", ViewData(kDay0 + 1, kDay0 + 2, 3),
                                       DovraData(QByteArray(16, 0), DovraType_Blob)), true},
        {"another kind", pasted("GraphDCurve", "Polyn", ViewData(kDay0 + 1, kDay0 + 2, 3), goodPen), false},
        {"another family", pasted("GraphDTools", "Linear", ViewData(kDay0 + 1, kDay0 + 2, 3), goodPen), false},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<Qelpevent> refused = Qelpevent_Capture(QStringLiteral("test"), [&] { curve->PasteGridProps(row.node, 0); });
        EXPECT_EQ(refused.has_value(), row.throws);
        if (refused) {
            EXPECT_TRUE(refused->GetMessage().contains(QStringLiteral("Linear")));
        }
        // The 16-byte pen row comes with valid limits. Had they been taken before the pen was
        // checked, the right limit would now be day 2 instead of day 50.
        EXPECT_DOUBLE_EQ(curve->View().right, before.right);
        EXPECT_NE(curve->CurvePen().pen.lopnColor, COLORREF(0x123456));
    }
    // Family and kind are matched without regard to case.
    DovraField good = pasted("graphdcurve", "LINEAR", ViewData(kDay0 + 1, kDay0 + 2, 3), goodPen);
    curve->PasteGridProps(good, 0);
    EXPECT_DOUBLE_EQ(curve->View().right, kDay0 + 2);
    EXPECT_EQ(curve->CurvePen().pen.lopnColor, COLORREF(0x123456));
    // Property edits of a pen go through the same check.
    QelpeventCapture capture;
    // The result 1 means that the name was recognised, not that the value was taken: the refusal
    // shows up as one captured event and the old pen stays. An unknown name gives 0.
    EXPECT_EQ(curve->UpdateGridProps(DovraField(QStringLiteral("PenCurve"), DovraData(QByteArray(16, 0), DovraType_Blob)), 1), 1);
    EXPECT_EQ(capture.Count(), 1u);
    EXPECT_EQ(curve->CurvePen().pen.lopnColor, COLORREF(0x123456));
    EXPECT_EQ(curve->UpdateGridProps(DovraField(QStringLiteral("Unknown"), DovraData(1)), 1), 0);
}

TEST_F(LinePane, EscapeKeepsTheEditAndEndsIt)
{
    QImage image = pane.Paint();
    QPainter g(&image);
    curve->FocusEoD(1);
    curve->EditHitTest(0, QPoint(425, 77));
    curve->DoItemEdit(1);
    curve->DoMouseMove(g, QPoint(500, 77));   // extension end to day 90
    EXPECT_EQ(curve->DoItemEscape(), 0);
    EXPECT_FALSE(curve->IsFocusEoD());
    // The dragged length is kept and not rolled back to 25: day 90 less the right limit at day 50
    // gives 40.
    EXPECT_DOUBLE_EQ(curve->View().extension, 40);
    EXPECT_TRUE(curve->IsAttached());
    EXPECT_TRUE(curve->r_Props().Exists(QStringLiteral("DCurveItem")));
}

TEST_F(LinePane, CurvesComeBackFromAStoreFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curves.vsd"));
    {
        VantroMgr* store = VantroMgr::Factory(path, VantroMgr::ModeCreate);
        ASSERT_NE(store, nullptr);
        DovraField chart = store->GetRoot().DeclareItem(QStringLiteral("Chart"), DovraData(QStringLiteral("OHLCv")));
        Pane saved(chart);
        saved.Fill(100, [](int i) { return 10.0 + 0.5 * i; });
        saved.AttachSet();
        auto* polyn = saved.Place<GraphDCurvePolyn>(DCurveItem_Polyn, 300);
        ASSERT_NE(polyn, nullptr);
        // Degree, pen and display mask are all changed before saving, so that the loaded values
        // can be told from those of a newly placed curve.
        polyn->UpdateGridProps(DovraField(QStringLiteral("PolynDegree"), DovraData(3u)), 1);
        polyn->UpdateGridProp(QStringLiteral("PenCurve"), DovrauiRecord_ToData(MakeLOGPENcrx(0, 4, 0x00AA00, 120, 1)));
        polyn->OnDCurveContextRange(ID_DCurveMonthly);
        saved.Place<GraphDCurveBubble>(DCurveItem_Bubble, 400);
        ASSERT_TRUE(store->Save());
        delete store;
    }
    VantroMgr* store = VantroMgr::Factory(path, VantroMgr::ModeOpen);
    ASSERT_NE(store, nullptr);
    Pane loaded(store->GetRoot().SelectItem(QStringLiteral("Chart")));
    // The same items are filled in again, because the curve needs data to be fitted to after
    // loading.
    loaded.Fill(100, [](int i) { return 10.0 + 0.5 * i; });
    loaded.AttachSet();
    ASSERT_EQ(loaded.set->GetCount(), 2);
    // The cast shows that the stored item came back as its own class, and index 0 that the order
    // of placing was kept.
    auto* polyn = dynamic_cast<GraphDCurvePolyn*>(loaded.set->GetItem(0));
    ASSERT_NE(polyn, nullptr);
    EXPECT_EQ(polyn->GetTag(), QStringLiteral("DCurvePolyn[0]"));
    EXPECT_EQ(polyn->Degree(), 3);
    EXPECT_DOUBLE_EQ(polyn->View().left, kDay0 + 25);
    EXPECT_DOUBLE_EQ(polyn->View().right, kDay0 + 50);
    EXPECT_DOUBLE_EQ(polyn->View().extension, 25);
    EXPECT_EQ(polyn->CurvePen().pen.lopnColor, COLORREF(0x00AA00));
    EXPECT_EQ(polyn->CurvePen().alpha, 120);
    EXPECT_EQ(polyn->DisplayMask(), (1u << 5) | (1u << 3));
    EXPECT_NE(dynamic_cast<GraphDCurveBubble*>(loaded.set->GetItem(1)), nullptr);
    // Nothing fitted was saved: the first layout fits the re-created curves.
    EXPECT_TRUE(polyn->IsIndeterminate(5));
    loaded.Paint();
    EXPECT_FALSE(polyn->IsIndeterminate(5));
    // A cubic fitted to points on a straight line gives that line back, so day 40 yields 10 + 0.5
    // * 40 = 30 up to rounding.
    EXPECT_NEAR(polyn->Calculate(5, kDay0 + 40), 30.0, 1e-9);
    delete store;
}

} // namespace DCurveBaseTest
