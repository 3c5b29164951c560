// The announcement markup's paint memo: a repaint with nothing changed writes back the
// boxes the last paint drew, and after every change that alters the boxes (scroll,
// zoom, resize, records appended, moved, written in their node or reset, the label's
// pen, fill, font and text colour, the device pixel ratio) the pane shows exactly what
// a paint without the memo shows, and the boxes hit tests read are where they are drawn.
//
// Tolerance: none. The memo writes back the very pixels drawn over the same pixels
// (no layer is composed), so antialiased edges and text must match bit for bit.
#include "Annotations/Markups/GraphMarkupSpans.h"
#include "Controls/ChartOHLCCtrl.h"
#include "Controls/GraphCStack.h"
#include "Labels/GraphLabelIndicator.h"
#include "ObjectModel/GraphForm.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "DovrauiDC.h"
#include "DovrauiRecords.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace MarkupPaintMemoTest {

constexpr double kFirstDay = 45292.0;   // Monday 1 January 2024
constexpr int kWidth = 900, kHeight = 600;

struct Chart
{
    Chart()
    {
        bars = GraphHarness::MakeWalk(kFirstDay, 400);
        view.LatchBars(GraphHarness::MakeBars(bars));
        chart = dynamic_cast<ChartOHLCCtrl*>(PriceChart_Add(view, QStringLiteral("Price")));
        form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        QImage first = Dovraui_CreateImage(kWidth, kHeight);
        view.PaintInto(first);
        chart->SetAutoZoom(false);
        chart->SetZoomPeriod(bars[50].date, bars[350].date);
        group = chart->r_GridProps().DeclareItem(QStringLiteral("MarkupAnnouncements"));
        markup = new GraphMarkupAnnounce(QStringLiteral("News"));
        markup->CreateGridProps(chart, group);
        chart->AttachMarkups(markup);
        markup->Release();
        // One record every fifth bar, some of them at a price.
        for (size_t i = 0; i < bars.size(); i += 5)
            markup->AppendItem(QStringLiteral("N%1").arg(i), bars[i].date, bars[i].date, {}, {}, {});
        view.PaintInto(first);
        look = dynamic_cast<GraphLabelIndicator*>(form->SelectLabel(QStringLiteral("Announcements")));
    }
    QImage NewImage() const
    {
        QImage image = Dovraui_CreateImage(kWidth, kHeight);
        image.setDevicePixelRatio(dpr);
        return image;
    }
    // The markups alone over white, laid out as the pane is now.
    QImage MarkupsOnly()
    {
        view.Layout();
        QImage image = NewImage();
        QPainter g(&image);
        form->DoDraw_Markups(g);
        return image;
    }
    QImage Whole()
    {
        QImage image = NewImage();
        view.PaintInto(image);
        return image;
    }
    std::vector<QRect> Boxes() const
    {
        std::vector<QRect> boxes;
        for (int i = 0; i < markup->GetCount(); ++i)
            boxes.push_back(markup->Items().At(i).box);
        return boxes;
    }
    void SetLook(const char* key, const DovraData& value)
    {
        DovraData* setting = look->Setting(key);
        ASSERT_NE(setting, nullptr) << key;
        *setting = value;
    }

    GraphHarness view{kWidth, kHeight};
    std::vector<SHarnessBar> bars;
    ChartOHLCCtrl* chart = nullptr;
    GraphForm* form = nullptr;
    DovraField group;
    GraphMarkupAnnounce* markup = nullptr;
    GraphLabelIndicator* look = nullptr;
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

DovraData FontData(LOGFONTcrx font)
{
    return DovraData(DovrauiRecord_Encode(font), DovraType_Blob);
}

const Change kChanges[] = {
    {"Scroll", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[80].date, c.bars[380].date); }},
    {"Zoom", [](Chart& c) { c.chart->SetZoomPeriod(c.bars[100].date, c.bars[250].date); }},
    {"Resize", [](Chart& c) { c.view.Resize(kWidth - 80, kHeight - 40); }},
    {"RecordAppended", [](Chart& c) { c.markup->AppendItem(QStringLiteral("Late"), c.bars[202].date, c.bars[204].date, {}, {}, {}); }},
    {"RecordMovedByItsTag", [](Chart& c) { c.markup->AppendItem(QStringLiteral("N200"), c.bars[230].date, c.bars[240].date, {}, {}, {}); }},
    {"RecordPricedInItsNode",
     [](Chart& c) {
         DovraField y = c.group.SelectObject(QStringLiteral("News\\N200\\ValueY"));
         ASSERT_TRUE(y);
         y.r_data() = DovraData(c.bars[200].close);
     }},
    {"RecordsReset", [](Chart& c) { c.markup->ResetItems(); }},
    {"BoxPenColour",
     [](Chart& c) { c.SetLook("PenBox", DovraData(DovrauiRecord_Encode(MakeLOGPEN(0, 1, 0x0000FF)), DovraType_Blob)); }},
    {"BoxFill",
     [](Chart& c) {
         c.SetLook("BrushBox", DovraData(DovrauiRecord_Encode(MakeLOGBRUSHcrx(BS_SOLID, 0x00FFFF, 0, 255, 1)), DovraType_Blob));
     }},
    {"FontHeight",
     [](Chart& c) {
         LOGFONTcrx font = c.look->Font("FontBox");
         font.font.lfHeight = font.font.lfHeight < 0 ? font.font.lfHeight - 6 : font.font.lfHeight + 6;
         c.SetLook("FontBox", FontData(font));
     }},
    {"TextColour",
     [](Chart& c) {
         LOGFONTcrx font = c.look->Font("FontBox");
         font.crText = 0x0000FF;
         c.SetLook("FontBox", FontData(font));
     }},
    {"DevicePixelRatio", [](Chart& c) { c.dpr = 2.0; }},
};

class MarkupPaintMemo : public ::testing::TestWithParam<Change>
{
};

// The markup alone over white: the pixels beneath never change, so only the memo's key
// can tell that a paint differs.
TEST_P(MarkupPaintMemo, BoxesAfterTheChangeAreWhatAFreshPaintDraws)
{
    Chart c;
    const QImage before = c.MarkupsOnly();
    ASSERT_EQ(c.MarkupsOnly(), before);   // the second paint of the same key keeps its pixels
    const int reuses = c.markup->PaintMemo().Reuses();
    ASSERT_EQ(c.MarkupsOnly(), before);
    ASSERT_EQ(c.markup->PaintMemo().Reuses(), reuses + 1) << "a repaint with nothing changed draws nothing";

    GetParam().apply(c);
    const QImage remembered = c.MarkupsOnly();
    const std::vector<QRect> rememberedBoxes = c.Boxes();
    c.markup->ForgetPaint();
    const QImage fresh = c.MarkupsOnly();
    EXPECT_NE(fresh, before) << "the change alters the boxes";
    EXPECT_EQ(remembered, fresh);
    EXPECT_EQ(rememberedBoxes, c.Boxes());
}

TEST_P(MarkupPaintMemo, WholeChartAfterTheChangeIsWhatAFreshPaintDraws)
{
    Chart c;
    c.Whole();
    c.Whole();
    GetParam().apply(c);
    const QImage remembered = c.Whole();
    c.markup->ForgetPaint();
    const QImage fresh = c.Whole();
    EXPECT_EQ(remembered, fresh);
}

INSTANTIATE_TEST_SUITE_P(Changes, MarkupPaintMemo, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

// A record that arrives again with its old values keeps its box for hit tests when the
// paint writes the kept pixels back.
TEST(MarkupPaintMemoHits, RecordsPublishedAgainKeepTheirBoxes)
{
    Chart c;
    c.Whole();
    c.Whole();
    const std::vector<QRect> boxes = c.Boxes();
    std::vector<std::pair<QString, double>> records;
    for (int i = 0; i < c.markup->GetCount(); ++i)
        records.emplace_back(c.markup->Items().At(i).tag, c.markup->Items().At(i).x1);
    c.markup->ResetItems();
    for (const auto& [tag, day] : records)
        c.markup->AppendItem(tag, day, day, {}, {}, {});
    const int reuses = c.markup->PaintMemo().Reuses();
    c.Whole();
    EXPECT_EQ(c.markup->PaintMemo().Reuses(), reuses + 1);
    EXPECT_EQ(c.Boxes(), boxes);
}

} // namespace MarkupPaintMemoTest
