// The tool set's paint memo: a repaint with nothing changed writes back the pixels the
// last paint drew, and after every change that alters what the tools draw (scroll,
// zoom, resize, a tool's node written directly, pens, fills, texts, display masks,
// period unit, the series' draw style, a tool taken in hand or put in edit, tools added and removed, the
// device pixel ratio, values from the settings rows or pasted) the pane shows exactly what a paint without the memo shows.
//
// Tolerance: none. The memo writes back the very pixels drawn over the same pixels
// (no layer is composed), so antialiased edges and text must match bit for bit.
#include "DToolKindsTestSupport.h"

#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "ObjectModel/DrawStyleOHLCv.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <functional>
#include <gtest/gtest.h>

namespace DToolPaintMemoTest {

using namespace DToolTest;

constexpr double kFirstDay = 45292.0;   // Monday 1 January 2024
constexpr int kWidth = 900, kHeight = 600;

struct Chart
{
    Chart()
    {
        bars = GraphHarness::MakeWalk(kFirstDay, 600);
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = dynamic_cast<ChartOHLCCtrl*>(PriceChart_Add(view, QStringLiteral("Price")));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        set = form->SelectDTools(QStringLiteral("DTools"));
        QImage first = Dovraui_CreateImage(kWidth, kHeight);
        view.PaintInto(first);
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(bars[100].date, bars[400].date);
        view.PaintInto(first);
        // Every kind twice, the second copy shifted.
        const auto& cases = KindCases();
        for (int i = 0; i < int(cases.size()) * 2; ++i)
            Add(cases[size_t(i) % cases.size()], i < int(cases.size()) ? 0 : 180, i < int(cases.size()) ? 0 : 40);
    }
    GraphDTool* Add(const KindCase& c, int ox, int oy)
    {
        const SDToolKindEntry* entry = GraphDToolKinds_Find(unsigned(c.code));
        auto* tool = dynamic_cast<GraphDTool*>(
            entry->make(QStringLiteral("DTools"), set->GetUniqueItemTag(QString::fromLatin1(c.name) + QLatin1Char('_'))));
        tool->Attach2Form(form);
        tool->SetMapAxisX(QStringLiteral("Period"));
        tool->SetMapAxisY(QStringLiteral("Price"));
        tool->SetDSeries(QStringLiteral("Price"));
        set->AttachItem(tool);
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        tool->Release();
        SetUpCase(tool, c, [&](int x, int y) { return tool->Device2world(QPoint(x + ox, y + oy)); });
        return tool;
    }
    GraphDTool* Tool(const char* kind)
    {
        for (int i = 0; i < set->GetCount(); ++i)
            if (set->GetItem(i)->GetTag().startsWith(QString::fromLatin1(kind) + QLatin1Char('_')))
                return static_cast<GraphDTool*>(set->GetItem(i));
        return nullptr;
    }
    QImage NewImage() const
    {
        QImage image = Dovraui_CreateImage(kWidth, kHeight);
        image.setDevicePixelRatio(dpr);
        return image;
    }
    // The tools alone over white, laid out as the pane is now.
    QImage ToolsOnly()
    {
        view.Layout();
        QImage image = NewImage();
        QPainter g(&image);
        form->DoDraw_DTools(g);
        set->DoDraw_Focus(g);
        return image;
    }
    // The whole stack as the chart view paints it.
    QImage Whole()
    {
        QImage image = NewImage();
        view.PaintInto(image);
        return image;
    }

    GraphHarness view{kWidth, kHeight};
    std::vector<SHarnessBar> bars;
    ChartOHLCCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    GraphFormDTools* set = nullptr;
    double dpr = 1.0;
};

struct Change
{
    const char* name;
    std::function<void(Chart&)> apply;
};

void PrintTo(const Change& c, std::ostream* os)
{
    *os << c.name;
}

const Change kChanges[] = {
    {"Scroll", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[130].date, c.bars[430].date); }},
    {"Zoom", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[150].date, c.bars[300].date); }},
    {"Resize", [](Chart& c) { c.view.Resize(kWidth - 80, kHeight - 40); }},
    {"LineEndWrittenInItsNode",
     [](Chart& c) {
         DovraField y2 = c.Tool("Line")->r_Props().SelectItem(QStringLiteral("Y2"));
         // Out of the channel's fill, which covers the line where it was.
         y2.r_data() = DovraData(y2.r_data().c_double() * 1.5);
     }},
    {"DrawPenColour", [](Chart& c) { c.Tool("Wedge")->UpdateGridProp(QStringLiteral("PenDraw"), PenOf(0x0000FF, 3)); }},
    {"DrawPenWidth", [](Chart& c) { c.Tool("Flag")->UpdateGridProp(QStringLiteral("PenDraw"), PenOf(0xFF00FF, 1)); }},
    {"FibonacciLevelsPen", [](Chart& c) { c.Tool("FibiHorz")->UpdateGridProp(QStringLiteral("PenFibs"), PenOf(0x00FF00, 2)); }},
    {"TagText", [](Chart& c) { c.Tool("Tag")->UpdateGridProp(QStringLiteral("TagText"), DovraData(QStringLiteral("Other words"))); }},
    {"BlockFill",
     [](Chart& c) {
         c.Tool("Block")->UpdateGridProp(
             QStringLiteral("BrushShape"),
             DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF, 0, 255, 1)), DovraType_Blob));
     }},
    {"WeeklyUnitHidesDailyTools", [](Chart& c) { c.chart->SetPUnits(4); }},
    {"WeeksAddedToAMaskThenWeeklyUnit",
     [](Chart& c) {
         c.Tool("Channel")->OnDToolContextRange(ID_DToolShowWeekly);
         c.chart->SetPUnits(4);
     }},
    // What the visibility rule reads of the series, the tools' nodes untouched.
    {"PriceDrawnAsBarsHidesTheTools",
     [](Chart& c) { c.form->SelectDSeries(QStringLiteral("Price"))->SetDrawStyle(DrawStyleOHLCv_OHLC); }},
    {"ToolTakenInHand", [](Chart& c) { c.Tool("FibiFans")->FocusEoD(1); }},
    {"ToolInEditPen", [](Chart& c) { c.Tool("Flag")->DoItemEdit(1); }},
    {"ToolRemoved", [](Chart& c) { c.set->RemoveItem(c.Tool("Tag")->GetTag()); }},
    {"ToolAdded", [](Chart& c) { c.Add(KindCases()[0], 60, -60); }},
    {"DevicePixelRatio", [](Chart& c) { c.dpr = 2.0; }},
    // The other roads into a tool's values: its settings rows and a paste.
    {"DrawPenFromTheSettingsRows",
     [](Chart& c) { c.Tool("Wedge")->UpdateGridProps(DovraField(QStringLiteral("PenDraw"), PenOf(0x00AA00, 4)), 0); }},
    {"DrawPenPasted",
     [](Chart& c) {
         GraphDTool* flag = c.Tool("Flag");
         DovraField copied(QStringLiteral("GraphDTools"), DovraData(flag->GetDToolType()));
         copied.DeclareItem(QStringLiteral("TrendItem")).DeclareItem(QStringLiteral("PenDraw"), PenOf(0x00AA00, 4));
         flag->PasteGridProps(copied, 0);
     }},
    {"FibonacciLevelsPenPasted",
     [](Chart& c) {
         GraphDTool* fibs = c.Tool("FibiHorz");
         DovraField copied(QStringLiteral("GraphDTools"), DovraData(fibs->GetDToolType()));
         copied.DeclareItem(QStringLiteral("PenFibs"), PenOf(0x00AA00, 2));
         fibs->PasteGridProps(copied, 0);
     }},
};

class DToolPaintMemo : public ::testing::TestWithParam<Change>
{
};

// The tools alone over white: the pixels beneath never change, so only the memo's key
// can tell that a paint differs.
TEST_P(DToolPaintMemo, ToolsAfterTheChangeAreWhatAFreshPaintDraws)
{
    Chart c;
    const QImage before = c.ToolsOnly();
    ASSERT_EQ(c.ToolsOnly(), before);   // the second paint of the same key keeps its pixels
    const int reuses = c.set->PaintMemo().Reuses();
    ASSERT_EQ(c.ToolsOnly(), before);
    ASSERT_EQ(c.set->PaintMemo().Reuses(), reuses + 1) << "a repaint with nothing changed draws nothing";

    GetParam().apply(c);
    const QImage remembered = c.ToolsOnly();
    c.set->ForgetPaint();
    const QImage fresh = c.ToolsOnly();
    EXPECT_NE(fresh, before) << "the change alters what the tools draw";
    EXPECT_EQ(remembered, fresh);
}

// The whole chart as the view paints it.
TEST_P(DToolPaintMemo, WholeChartAfterTheChangeIsWhatAFreshPaintDraws)
{
    Chart c;
    c.Whole();
    c.Whole();
    GetParam().apply(c);
    const QImage remembered = c.Whole();
    c.set->ForgetPaint();
    const QImage fresh = c.Whole();
    EXPECT_EQ(remembered, fresh);
}

INSTANTIATE_TEST_SUITE_P(Changes, DToolPaintMemo, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// Repaints of the whole chart with nothing changed write the tools back from the third
// on (the second keeps what it draws), and the picture is the one drawn.
TEST(DToolPaintMemoRepaint, SameChartRepaintedDrawsTheToolsTwice)
{
    Chart c;
    const QImage first = c.Whole();
    c.Whole();
    const int draws = c.set->PaintMemo().Draws();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.Whole(), first);
    EXPECT_EQ(c.set->PaintMemo().Draws(), draws);
}

// While the key changes at every paint (a drag, a scroll) nothing is written back.
TEST(DToolPaintMemoRepaint, AKeyChangedAtEveryPaintIsDrawnEveryTime)
{
    Chart c;
    c.Whole();
    GraphDTool* line = c.Tool("Line");
    DovraField y2 = line->r_Props().SelectItem(QStringLiteral("Y2"));
    const int reuses = c.set->PaintMemo().Reuses();
    for (int i = 0; i < 3; ++i) {
        y2.r_data() = DovraData(y2.r_data().c_double() * 0.99);
        const QImage remembered = c.Whole();
        c.set->ForgetPaint();
        EXPECT_EQ(remembered, c.Whole());
    }
    EXPECT_EQ(c.set->PaintMemo().Reuses(), reuses);
}

// While the set's node keeps its stamp, a tool right under it takes its own stamp from
// the last paint. A tool whose node was taken out of the set's node is no longer
// covered by the set's stamp: a later write to that node alone must still show.
TEST(DToolPaintMemoRepaint, ToolNodeTakenOutOfTheSetIsReadAgainAtEveryPaint)
{
    Chart c;
    GraphDTool* line = c.Tool("Line");
    c.ToolsOnly();
    c.ToolsOnly();
    ASSERT_TRUE(line->r_Props().Drop());
    const QImage before = c.ToolsOnly();
    ASSERT_EQ(c.ToolsOnly(), before);
    const int reuses = c.set->PaintMemo().Reuses();
    ASSERT_EQ(c.ToolsOnly(), before);
    ASSERT_EQ(c.set->PaintMemo().Reuses(), reuses + 1) << "nothing changed: the tools are written back";

    const quint32 setStamp = c.set->r_Node().ChangeStamp();
    DovraField y2 = line->r_Props().SelectItem(QStringLiteral("Y2"));
    y2.r_data() = DovraData(y2.r_data().c_double() * 1.5);
    ASSERT_EQ(c.set->r_Node().ChangeStamp(), setStamp) << "the write is outside the set's node";
    const QImage remembered = c.ToolsOnly();
    c.set->ForgetPaint();
    const QImage fresh = c.ToolsOnly();
    EXPECT_NE(fresh, before) << "the line moved";
    EXPECT_EQ(remembered, fresh);
}

// A painter on something other than an image is drawn every time, as before.
TEST(DToolPaintMemoRepaint, PainterOnAPictureDrawsEveryTime)
{
    Chart c;
    c.Whole();
    c.Whole();
    const int reuses = c.set->PaintMemo().Reuses();
    for (int i = 0; i < 2; ++i) {
        QPicture picture;
        QPainter g(&picture);
        c.form->DoDraw_DTools(g);
    }
    EXPECT_EQ(c.set->PaintMemo().Reuses(), reuses);
}

} // namespace DToolPaintMemoTest
