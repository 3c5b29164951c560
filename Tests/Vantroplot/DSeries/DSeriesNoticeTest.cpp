// What the series tells others: the recalculation notice (SNK_DSeriesRecalc) and the last-bar
// record (SNK_ChartNotn) on "ChartCtrl_Sink", and the signal circles it draws.
#include "DovrauiPump.h"
#include "PumpSettled.h"
#include "DSeriesTestSupport.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "TestSupport.h"
#include "Vantrohub.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace DSeriesNoticeTest {

using DSeriesTest::kMon;

// Stands in for the chart view and the legend window on the sink.
class SinkProbe : public QelpeerTarget
{
    QELP_DECLARE_SNKMAP()

public:
    int On_Recalc(WPARAM wParam, LPARAM lParam)
    {
        ++recalcs;
        lastW = wParam;
        lastL = lParam;
        return 1;
    }
    // The record comes as a 56-byte blob field; lParam carries nothing.
    int On_LastBar(DovraField* field, WPARAM wParam, LPARAM lParam)
    {
        ++lastBars;
        sender = wParam;
        barL = lParam;
        fieldName = field ? field->GetName() : QString();
        const DovraData value = field ? field->r_data() : DovraData();
        if (value.c_type() == DovraType_Blob && value.c_size() == qsizetype(sizeof record))
            std::memcpy(&record, value.c_vBlob(), sizeof record);
        else
            record = SOHLCvLastBar{-1, -1, -1, -1, -1, -1, -1};
        records.push_back(record);
        return 1;
    }

    int recalcs = 0;
    int lastBars = 0;
    WPARAM lastW = 0;
    LPARAM lastL = -1;
    WPARAM sender = 0;
    LPARAM barL = -1;
    QString fieldName;
    SOHLCvLastBar record;                  // the latest delivered
    std::vector<SOHLCvLastBar> records;    // every one, in order
};

const Qelp_SNKMAP* SinkProbe::QelpeerSnkMap()
{
    static const Qelp_SNKMAP map(QelpeerTarget::QelpeerSnkMap(), {
        Qelp_SNKMAP::On(SNK_DSeriesRecalc, &SinkProbe::On_Recalc),
        Qelp_SNKMAP::On(SNK_ChartNotn, &SinkProbe::On_LastBar),
    });
    return &map;
}

class DSeriesNotices : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sink = VantroSinkCreate(u"ChartCtrl_Sink");
        ASSERT_NE(sink, 0u);
        VantroSinkRegister(sink, &probe, SNK_DSeriesRecalc);
        VantroSinkRegister(sink, &probe, SNK_ChartNotn);
    }
    void TearDown() override
    {
        VantroSinkCancel(sink, &probe, 0);
        VantroSinkClose(sink);
    }
    unsigned sink = 0;
    SinkProbe probe;
};

TEST_F(DSeriesNotices, RecalculationIsAnnouncedOnlyWhenItRuns)
{
    DSeriesTest::PlainSeries s;
    s.RecalcDSet(GRM_DSet, 0);   // only marks
    s.RecalcDSet(0, 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return probe.recalcs == 1; }));
    EXPECT_EQ(probe.lastW, WPARAM(1));
    EXPECT_EQ(probe.lastL, LPARAM(0));
    s.RecalcDSet(0, 1);          // nothing marked: no second notice
    VantroTest::PumpSettled();   // a notice posted would have come
    EXPECT_EQ(probe.recalcs, 1);
}

TEST_F(DSeriesNotices, PaintReportsTheLastBarToTheLegend)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Price"), &rect);
    auto* x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 20);
    auto* y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 40, 250, 10);
    form->AttachAxis(x, GraphSide_Bottom);
    form->AttachAxis(y, GraphSide_Left);
    x->Place(0, 300, 400);
    y->Place(0, 300, 300);
    auto* s = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Candles);
    form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
    s->SetPUnits(5);
    s->AppendOHLCvs(kMon, u'D', 45, 47, 44, 46, 1000, 0, 0);
    s->AppendOHLCvs(kMon + 1, u'D', 46, 48, 45, 47.5, 2000, 0, 0);
    s->RecalcDSet(GRM_DSet, 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return probe.recalcs >= 1; }));

    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        s->DoDraw(g);
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return probe.lastBars == 1; }));
    EXPECT_EQ(probe.sender, WPARAM(s));
    EXPECT_EQ(probe.record.open, 46.0);
    EXPECT_EQ(probe.record.close, 47.5);
    EXPECT_EQ(probe.record.high, 48.0);
    EXPECT_EQ(probe.record.low, 45.0);
    EXPECT_EQ(probe.record.volume, 2000.0);
    EXPECT_EQ(probe.record.date, kMon + 1);
    EXPECT_EQ(probe.record.firstDate, 0.0);
    EXPECT_EQ(probe.fieldName, QStringLiteral("OHLCv"));
    EXPECT_EQ(probe.barL, LPARAM(0));

    form->RemoveDSeries(QStringLiteral("Price"));
    s->Release();
    form->Release();
}

// Notices still queued when the series draws again, and when it is destroyed, each
// deliver the record of their own paint.
TEST_F(DSeriesNotices, QueuedNoticesOutliveTheSeriesAndKeepTheirOwnRecord)
{
    const RECT rect{0, 0, 400, 300};
    auto* form = new GraphForm(QStringLiteral("Price"), &rect);
    auto* x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 20);
    auto* y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 40, 250, 10);
    form->AttachAxis(x, GraphSide_Bottom);
    form->AttachAxis(y, GraphSide_Left);
    x->Place(0, 300, 400);
    y->Place(0, 300, 300);
    auto* s = new GraphDSeriesOHLCv(QStringLiteral("Price"), DrawStyleOHLCv_Lines);
    form->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
    s->SetPUnits(5);
    s->AppendOHLCvs(kMon, u'D', 45, 47, 44, 46, 1000, 0, 0);
    s->AppendOHLCvs(kMon + 1, u'D', 46, 48, 45, 47.5, 2000, 0, 0);
    s->AppendOHLCvs(kMon + 2, u'D', 47, 49, 46, 48.25, 3000, 0, 0);
    s->RecalcDSet(GRM_DSet, 1);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return probe.recalcs >= 1; }));

    // Two paints without delivery: the three days, then the replay cut after Tuesday.
    QImage image(400, 300, QImage::Format_ARGB32);
    {
        QPainter g(&image);
        s->DoDraw(g);
        s->SetReplayCursor(1, kMon + 1);
        s->DoDraw(g);
    }
    // The series' own record follows its latest paint.
    EXPECT_EQ(s->LastBarRecord().date, kMon + 1);
    // The series goes before the notices are delivered.
    form->RemoveDSeries(QStringLiteral("Price"));
    s->Release();
    form->Release();
    EXPECT_EQ(probe.lastBars, 0);

    ASSERT_TRUE(VantroTest::PumpUntil([&] { return probe.lastBars == 2; }, VantroTest::kSoonMs));
    VantroTest::PumpSettled();   // a third record posted would have come
    ASSERT_EQ(probe.records.size(), 2u);
    // Line style: the first drawn date is Monday in both.
    const SOHLCvLastBar& first = probe.records[0];
    EXPECT_EQ(first.firstDate, kMon);
    EXPECT_EQ(first.date, kMon + 2);
    EXPECT_EQ(first.open, 47.0);
    EXPECT_EQ(first.close, 48.25);
    EXPECT_EQ(first.high, 49.0);
    EXPECT_EQ(first.low, 46.0);
    EXPECT_EQ(first.volume, 3000.0);
    const SOHLCvLastBar& second = probe.records[1];
    EXPECT_EQ(second.firstDate, kMon);
    EXPECT_EQ(second.date, kMon + 1);
    EXPECT_EQ(second.open, 46.0);
    EXPECT_EQ(second.close, 47.5);
    EXPECT_EQ(second.high, 48.0);
    EXPECT_EQ(second.low, 45.0);
    EXPECT_EQ(second.volume, 2000.0);
}

// Buy circles in the buy pen around (x of the date + bar centre, y of the value);
// circles of another unit, or after the replay date, are left out.
TEST(DSeriesSignalCircles, DrawnWhereTheSignalsAre)
{
    DSeriesTest::PlainSeries s;
    auto* x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 40);
    auto* y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 0, 250, 10);
    x->Place(0, 300, 400);
    y->Place(0, 300, 300);
    s.SetMapAxisX(x);
    s.SetMapAxisY(y);
    s.SetPUnits(5);
    s.SetBuySignals(1);
    s.SetSellSignals(1);
    s.UpdateGridProps(DovraField(QStringLiteral("SignalRadius"), DovraData(10)), 0);
    s.Buy() = {{5, kMon, 0, 10.0}, {4, kMon + 2, 0, 10.0}, {5, kMon + 4, 0, 10.0}};
    s.Sell() = {{5, kMon + 6, 0, 10.0}};
    s.SetReplayCursor(1, kMon + 5);

    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        s.DoDrawSignals(g);
    }
    const int centreOffset = s.BarCenterOS();   // (6 + 1 + 1) / 2
    EXPECT_EQ(centreOffset, 4);
    auto ringAt = [&](double date, QRgb colour) {
        // Left-most point of the circle: x - radius at the centre's row.
        const int cx = x->Axis2devX(date, 0) + centreOffset;
        const int cy = y->Axis2devY(10.0, 0);
        int hits = 0;
        for (int dx = -11; dx <= -9; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                hits += image.pixel(cx + dx, cy + dy) == colour;
        return hits > 0 && image.pixel(cx, cy) == qRgb(255, 255, 255);
    };
    const QRgb green = qRgb(0, 0x80, 0);
    EXPECT_TRUE(ringAt(kMon, green));
    EXPECT_TRUE(ringAt(kMon + 4, green));
    EXPECT_FALSE(ringAt(kMon + 2, green));   // a weekly signal on a daily chart
    int other = 0;                           // the sell circle lies after the replay date
    for (int py = 0; py < 300; ++py)
        for (int px = 0; px < 400; ++px)
            other += image.pixel(px, py) != qRgb(255, 255, 255) && image.pixel(px, py) != green;
    EXPECT_EQ(other, 0);

    s.SetMapAxisX(nullptr);
    s.SetMapAxisY(nullptr);
    x->Release();
    y->Release();
}

} // namespace DSeriesNoticeTest
