// The expert-advisor result series: modelled trades and their totals (the worked
// example of two buys closed by one sell), shade bytes and their refusals, the
// display masks of a Week pane checked by pixels, tags and stable entry ids.
#include "DSeriesTestSupport.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "Labels/GraphLabelCTA.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphSettings.h"
#include "Qelpevent.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cfloat>
#include <climits>

namespace DSeriesCTATest {

using DSeriesTest::kMon;

// A pane 400 x 300 (the root of its tree) with the result series "CTA" on linear
// test axes: a day is 10 pixels from x = 20 at Monday 1 January 2024; the plot's
// bottom edge is y = 250 and it is 200 pixels high.
class CTAPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("Price"), &rect);
        form->CreateGridProps(nullptr, chart);
        x = new DSeriesTest::LinearTestAxis(QStringLiteral("Period"), kMon, 20, 10);
        y = new DSeriesTest::LinearTestAxis(QStringLiteral("Price"), 0, 250, 10);
        form->AttachAxis(x, GraphSide_Bottom);
        form->AttachAxis(y, GraphSide_Left);
        x->Place(0, 250, 400);
        y->Place(0, 250, 200);
        cta = new GraphDSeriesCTA(QStringLiteral("CTA"), DrawStyleCTA_Shades);
        cta->CreateGridProps(form, form->r_Props());
        form->AttachDSeries(cta, QStringLiteral("Period"), QStringLiteral("Price"));
        cta->SetMapAxisX(x);
        cta->SetMapAxisY(y);
        cta->Release();
    }
    void TearDown() override
    {
        form->DetachAll();
        form->Release();
    }
    // Daily bars on consecutive weekdays from Monday 1 January 2024.
    void FeedDays(const std::vector<double>& closes)
    {
        for (size_t i = 0; i < closes.size(); ++i)
            cta->AppendOHLCv(kMon + 7 * double(i / 5) + double(i % 5), u'D', closes[i], closes[i], closes[i], closes[i], 1);
        cta->SetPUnits(5);
        cta->RecalcDSet(GRM_DSet, 1);
    }
    GraphLabelCTA* label() const { return cta->SelectLabelCTA(); }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    DSeriesTest::LinearTestAxis* x = nullptr;
    DSeriesTest::LinearTestAxis* y = nullptr;
    GraphDSeriesCTA* cta = nullptr;
};

// The value of the row `caption` under the heading `heading`.
QString RowValue(const std::vector<SCTAPageRow>& rows, const QString& heading, const QString& caption)
{
    bool inside = false;
    for (const SCTAPageRow& r : rows) {
        if (r.heading)
            inside = r.caption.startsWith(heading);
        else if (inside && r.caption == caption)
            return r.value;
    }
    return QStringLiteral("<missing>");
}

TEST_F(CTAPane, TwoBuysClosedByOneSell)
{
    FeedDays({10, 20, 25});
    cta->SetLimitEA(kMon - 1, kMon + 10);
    ASSERT_EQ(cta->CA_Step(5, 1), 1);
    const unsigned b1 = cta->EA_AttachModelBuy(5, QStringLiteral("first"), QString(), 1000);
    cta->CA_Step(5, 1);
    const unsigned b2 = cta->EA_AttachModelBuy(5, QStringLiteral("second"), QString(), 1000);
    cta->CA_Step(5, 1);
    const unsigned sell = cta->EA_ModelTradeSell(5, QStringLiteral("out"), QString(), 0);
    ASSERT_TRUE(b1 && b2 && sell);
    EXPECT_TRUE(b1 != b2 && b2 != sell && b1 != sell);
    const std::vector<ModelItemCTA>& m = cta->ModelTrades();
    ASSERT_EQ(m.size(), 3u);
    // By hand: 1000 / 10 = 100 and 1000 / 20 = 50 shares; both closed at 25.
    EXPECT_DOUBLE_EQ(m[0].quantity, 100.0);
    EXPECT_DOUBLE_EQ(m[1].quantity, 50.0);
    EXPECT_DOUBLE_EQ(m[0].closedValue, 2500.0);
    EXPECT_DOUBLE_EQ(m[1].closedValue, 1250.0);
    EXPECT_DOUBLE_EQ(m[0].profitLoss, 1500.0);
    EXPECT_DOUBLE_EQ(m[1].profitLoss, 250.0);
    EXPECT_EQ(m[0].state, u'C');
    const ModelItemCTA& s = m[2];
    EXPECT_EQ(s.kind, u'S');
    EXPECT_DOUBLE_EQ(s.quantity, 150.0);
    EXPECT_DOUBLE_EQ(s.tradeValue, 2000.0);
    EXPECT_DOUBLE_EQ(s.closedValue, 3750.0);
    EXPECT_DOUBLE_EQ(s.marketValue, 3750.0);
    EXPECT_DOUBLE_EQ(s.profitLoss, 1750.0);
    EXPECT_EQ(GraphDSeriesCTA::ModelText(m[0]), QStringLiteral("B100@10.00"));

    cta->SelectEntry(sell);
    const std::vector<SCTAPageRow> rows = cta->ModelPageRows();
    const QString closed = QStringLiteral("Closed Model Trades");
    EXPECT_EQ(RowValue(rows, closed, QStringLiteral("Quantity")), QStringLiteral("150.00"));
    EXPECT_EQ(RowValue(rows, closed, QStringLiteral("Trade Value (Buy)")), QStringLiteral("2000.00"));
    EXPECT_EQ(RowValue(rows, closed, QStringLiteral("Trade Value (Closed)")), QStringLiteral("3750.00"));
    EXPECT_EQ(RowValue(rows, closed, QStringLiteral("Profit or (Loss)")), QStringLiteral("1750.00"));
    EXPECT_EQ(RowValue(rows, closed, QStringLiteral("Percentage")), QStringLiteral("87.5%"));
    // The sell's own percentage: its cost is 0.
    EXPECT_EQ(RowValue(rows, QStringLiteral("Model Trade Statistics"), QStringLiteral("Percentage")),
              QStringLiteral("0.0%"));
    // Nothing open is left: a second sell finds nothing.
    EXPECT_EQ(cta->EA_ModelTradeSell(5, QStringLiteral("again"), QString(), 0), 0u);
    // A sell naming a closed buy finds nothing either.
    EXPECT_EQ(cta->EA_ModelTradeSell(5, QStringLiteral("again"), QString(), b1), 0u);
}

TEST_F(CTAPane, SellNamingOneBuyConsumesThatBuyAlone)
{
    FeedDays({10, 20, 25, 0.0005});
    cta->SetLimitEA(kMon - 1, kMon + 10);
    cta->CA_Step(5, 1);
    const unsigned b1 = cta->EA_AttachModelBuy(5, QStringLiteral("first"), QString(), 1000);
    cta->CA_Step(5, 1);
    const unsigned b2 = cta->EA_AttachModelBuy(5, QStringLiteral("second"), QString(), 1000);
    cta->CA_Step(5, 1);
    const unsigned sell = cta->EA_ModelTradeSell(5, QStringLiteral("out"), QString(), b2);
    ASSERT_NE(sell, 0u);
    EXPECT_EQ(cta->ModelTrades()[0].state, u'O');
    EXPECT_EQ(cta->ModelTrades()[1].state, u'C');
    EXPECT_DOUBLE_EQ(cta->ModelTrades()[2].quantity, 50.0);
    // By hand: the open buy of 100 is valued at the last close of the Day unit (the
    // fourth bar's, 0.0005): 100 * 0.0005 = 0.05 against 1000 paid.
    EXPECT_DOUBLE_EQ(cta->OpenTotals().quantity, 100.0);
    EXPECT_DOUBLE_EQ(cta->OpenTotals().marketValue, 0.05);
    EXPECT_DOUBLE_EQ(cta->OpenTotals().profitLoss, 0.05 - 1000.0);
    // A sell naming a tag's id, or an id that names nothing, finds nothing.
    const unsigned tag = cta->EA_AttachTag(5, QStringLiteral("t"), QString());
    EXPECT_EQ(cta->EA_ModelTradeSell(5, QStringLiteral("s"), QString(), tag), 0u);
    EXPECT_EQ(cta->EA_ModelTradeSell(5, QStringLiteral("s"), QString(), 999), 0u);
    // A price below 0.001 buys nothing (no division by it).
    cta->CA_Step(5, 1);
    const unsigned cheap = cta->EA_AttachModelBuy(5, QStringLiteral("cheap"), QString(), 10);
    ASSERT_NE(cheap, 0u);
    EXPECT_EQ(cta->ModelTrades().back().quantity, 0.0);
    EXPECT_NE(b1, cheap);
}

TEST_F(CTAPane, LimitsNeverSetCountNoTrade)
{
    FeedDays({10, 20});
    cta->CA_Step(5, 1);
    ASSERT_NE(cta->EA_AttachModelBuy(5, QStringLiteral("b"), QString(), 500), 0u);
    EXPECT_EQ(cta->EA_ModelTradeSell(5, QStringLiteral("s"), QString(), 0), 0u);
    EXPECT_EQ(cta->OpenTotals().quantity, 0.0);
    EXPECT_EQ(cta->ClosedTotals().tradeValue, 0.0);
    EXPECT_EQ(cta->ModelTrades().size(), 1u);
}

TEST_F(CTAPane, IdsStayWithTheirEntriesAfterRemoval)
{
    FeedDays({10, 20, 30});
    cta->CA_Step(5, 1);
    const unsigned t1 = cta->EA_AttachTag(5, QStringLiteral("one"), QString());
    const unsigned t2 = cta->EA_AttachTag(5, QStringLiteral("two"), QString());
    const unsigned t3 = cta->EA_AttachTag(5, QStringLiteral("three"), QString());
    ASSERT_TRUE(t1 && t2 && t3);
    EXPECT_EQ(cta->EA_RemoveTags(t1), 1u);
    // The ids of the others still name them (a list position would have shifted).
    EXPECT_EQ(cta->EA_RemoveTags(t1), 0u);
    cta->SelectEntry(t3);
    EXPECT_EQ(RowValue(cta->TagPageRows(), QStringLiteral("Expert Advisor Tag - three"), QStringLiteral("Tag Date")),
              QStringLiteral("2024-01-01"));
    EXPECT_EQ(cta->EA_RemoveTags(t3), 1u);
    EXPECT_EQ(cta->SelectedTag(), 0u);   // the selection does not stay on a removed entry
    ASSERT_EQ(cta->Tags().size(), 1u);
    EXPECT_EQ(cta->Tags()[0].caption, QStringLiteral("two"));
    cta->EA_AttachTag(5, QString(), QString());
    cta->EA_AttachTag(5, QString(), QString());
    EXPECT_EQ(cta->EA_RemoveTags(0), 3u);
    const unsigned b = cta->EA_AttachModelBuy(5, QStringLiteral("b"), QString(), 100);
    EXPECT_NE(b, t1);   // ids are not reused
    EXPECT_EQ(cta->EA_RemoveModelTrade(b), 1);
    EXPECT_EQ(cta->EA_RemoveModelTrade(b), 0);
}

TEST_F(CTAPane, ShadeBytesAndRefusals)
{
    FeedDays({10, 20});
    cta->CA_Step(5, 1);
    struct Case { const char* name; int value; int read; };
    const Case cases[] = {
        {"256 keeps its low byte: 0", 256, 0},
        {"-1 stays -1", -1, -1},
        {"200 reads back signed", 200, -56},
        {"a plain 3", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cta->EA_SetShadeBar(5, 0, 4, c.value), 0);
        EXPECT_EQ(cta->EA_GetShadeBar(5, 0, 4), c.read);
    }
    struct Refused { const char* name; int unit; unsigned type; const char* message; };
    const Refused refused[] = {
        {"type 6", 5, 6, "Shade bar type (6) out of range (0 to 5)"},
        {"unit 0", 0, 1, "Shade bar period unit (0) out of range (1 to 5)"},
        {"unit 9", 9, 1, "Shade bar period unit (9) out of range (1 to 5)"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        try {
            cta->EA_SetShadeBar(r.unit, 0, r.type, 1);
            ADD_FAILURE() << "not refused";
        } catch (const Qelpevent& e) {
            EXPECT_TRUE(e.GetMessage().contains(QString::fromLatin1(r.message))) << qPrintable(e.GetMessage());
        }
    }
    // Nothing was written by the refused calls.
    for (unsigned t = 0; t < 6; ++t)
        EXPECT_EQ(cta->EA_GetShadeBar(5, 0, t), t == 4 ? 3 : 0);
    EXPECT_EQ(cta->EA_ClearShadeBar(5), 0);
    EXPECT_EQ(cta->EA_GetShadeBar(5, 0, 4), 0);
}

// A Week pane: per week column, which of the two test colours shows at its centre.
class CTAWeekPane : public CTAPane
{
protected:
    void SetUp() override
    {
        CTAPane::SetUp();
        // Month 1, Week 1, Day 1, Week 2: every item shaded with a type of its own.
        cta->AppendOHLCv(kMon, u'M', 1, 1, 1, 1, 1);
        cta->AppendOHLCv(kMon, u'W', 1, 1, 1, 1, 1);
        cta->AppendOHLCv(kMon, u'D', 1, 1, 1, 1, 1);
        cta->AppendOHLCv(kMon + 7, u'W', 1, 1, 1, 1, 1);
        cta->SetPUnits(4);
        cta->RecalcDSet(GRM_DSet, 1);
        ASSERT_NE(label(), nullptr);
        cta->ObjectEoD(1);
        set(3, 0, 0);   // month: bullish (type 0)
        set(5, 0, 2);   // day: sell (type 2)
        set(4, 1, 1);   // week 2: overbought (type 1)
        // Opaque shade brushes make the pixels exact: 0 green, 1 blue, 2 red.
        brush("BrushBullish", 0x0000FF00);
        brush("BrushOBought", 0x00FF0000);
        brush("BrushSell", 0x000000FF);
    }
    void set(int unit, int index, unsigned type)
    {
        auto* item = static_cast<CTAItem*>(cta->UnitItems(unit)[size_t(index)]);
        item->shade[type] = 1;
    }
    void brush(const char* key, COLORREF colour)
    {
        label()->Settings().Find(QString::fromLatin1(key))->member(*label()) =
            DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, colour, 3, 255, 1));
    }
    // The colour at the centre of the column of the week starting `week` weeks in.
    QRgb Column(int week)
    {
        QImage image(400, 300, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter g(&image);
            cta->DoDraw(g);
        }
        return image.pixel(20 + 70 * week + 3, 150);
    }
};

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;

TEST_F(CTAWeekPane, DefaultMaskShowsOnlyWeekShading)
{
    EXPECT_EQ(Column(0), kWhite);
    EXPECT_EQ(Column(1), kBlue);
}

TEST_F(CTAWeekPane, KindMaskKeepsOnlyTheKindsSet)
{
    EXPECT_EQ(cta->CA_MaskShadeBars(4, 0x01), 0u);
    EXPECT_EQ(label()->Options(4), 0x1001u);
    EXPECT_EQ(Column(1), kWhite);
}

TEST_F(CTAWeekPane, MonthBitAddsTheLatestMonthBeforeEachWeek)
{
    label()->SetOptions(4, label()->Options(4) | 0x800);
    EXPECT_EQ(Column(0), kGreen);
    EXPECT_EQ(Column(1), kBlue);   // the pane's own unit paints last
    // Day shading never shows on a Week pane, whatever the bits.
    label()->SetOptions(4, 0x3FFF);
    cta->EA_ClearShadeBar(3);
    cta->EA_ClearShadeBar(4);
    EXPECT_EQ(Column(0), kWhite);
}

TEST_F(CTAWeekPane, MaskOfUnitsOutOfRangeIsRefused)
{
    QelpeventCapture capture;
    const unsigned before = label()->Options(4);
    EXPECT_EQ(cta->CA_MaskShadeBars(6, 0x01), 1u);
    EXPECT_EQ(cta->CA_MaskShadeBars(-1, 0x01), 1u);
    EXPECT_EQ(capture.Count(), 2u);
    EXPECT_EQ(label()->Options(4), before);
    // Unit 0 sets the kind bits of every unit and keeps their unit bits.
    EXPECT_EQ(cta->CA_MaskShadeBars(0, 0x42), 0u);
    for (int u = 1; u <= 5; ++u)
        EXPECT_EQ(label()->Options(u), 0x02u | (1u << (8 + u))) << u;
}

// A dense zoom (a quarter of a pixel per day, several bars in each pixel column): a
// translucent shade shows once per pixel column, however many shaded bars share it, a
// shaded bar hidden under an unshaded neighbour still shows, and columns of unshaded
// bars stay clear. Mondays are left unshaded: any four calendar days hold another
// weekday.
TEST_F(CTAPane, DenseColumnsShowEachShadeOnce)
{
    auto* dense = new DSeriesTest::LinearTestAxis(QStringLiteral("Dense"), kMon, 20, 0.25);
    form->AttachAxis(dense, GraphSide_Top);
    dense->Place(0, 250, 400);
    cta->SetMapAxisX(dense);
    std::vector<double> closes(700, 1.0);   // 140 weeks: x from 20 to about 265
    FeedDays(closes);
    cta->ObjectEoD(1);
    label()->Settings().Find(QStringLiteral("BrushBullish"))->member(*label()) =
        DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF00, 3, 128, 1));
    const auto days = cta->UnitItems(EPUnits_Day);
    ASSERT_EQ(days.size(), 700u);
    for (size_t i = 0; i < 350; ++i)   // the first 70 weeks: x from 20 to about 142
        if (i % 5 != 0)
            static_cast<CTAItem*>(days[i])->shade[0] = 1;
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        cta->DoDraw(g);
    }
    // Green at alpha 128 over white, once: red and blue 255 * (1 - 128 / 255) = 127.
    for (int x = 22; x < 138; ++x) {
        const QColor c = QColor::fromRgba(image.pixel(x, 150));
        EXPECT_NEAR(c.red(), 127, 1) << "x " << x;
        EXPECT_EQ(c.green(), 255) << "x " << x;
        EXPECT_NEAR(c.blue(), 127, 1) << "x " << x;
    }
    for (int x = 150; x < 260; ++x)
        EXPECT_EQ(image.pixel(x, 150), 0xFFFFFFFFu) << "x " << x;
    // Above and below the plot nothing is painted.
    EXPECT_EQ(image.pixel(60, 40), 0xFFFFFFFFu);
    EXPECT_EQ(image.pixel(60, 260), 0xFFFFFFFFu);
}

TEST_F(CTAPane, TagsDrawInTheirUnitAndFinerOnly)
{
    FeedDays({10, 20});
    cta->AppendOHLCv(kMon, u'W', 1, 1, 1, 1, 1);
    cta->ObjectEoD(1);
    cta->CA_Step(5, 1);
    cta->EA_AttachTag(5, QString(), QStringLiteral("empty caption"));
    cta->CA_Step(0, 0);
    cta->CA_Step(4, 1);
    cta->EA_AttachTag(4, QStringLiteral("week"), QString());
    QImage image(400, 300, QImage::Format_ARGB32);
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter g(&image);
        cta->DoDraw(g);
    };
    paint();   // Day pane: the day tag shows, the week tag does not
    EXPECT_EQ(cta->Tags()[0].drawn, 1);
    EXPECT_EQ(cta->Tags()[1].drawn, 0);
    const RECT hit = cta->Tags()[0].hit;
    EXPECT_EQ(hit.bottom, 250);
    EXPECT_EQ(cta->SelectItem_EAtags(QPoint((hit.left + hit.right) / 2, hit.bottom - 1), 0), cta->Tags()[0].id);
    cta->SetPUnits(4);
    paint();   // Week pane: both
    EXPECT_EQ(cta->Tags()[0].drawn, 1);
    EXPECT_EQ(cta->Tags()[1].drawn, 1);
}

TEST_F(CTAPane, ModelBoxesUseTheModelBuyAndSellBrushes)
{
    FeedDays({10, 20, 30, 40, 50, 60, 70});
    cta->ObjectEoD(1);
    cta->SetLimitEA(kMon - 1, kMon + 30);
    GraphLabelCTA* l = label();
    ASSERT_NE(l, nullptr);
    l->Settings().Find(QStringLiteral("BrushModelBuy"))->member(*l) =
        DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF00, 3, 255, 1));
    l->Settings().Find(QStringLiteral("BrushModelSell"))->member(*l) =
        DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x00FF0000, 3, 255, 1));
    cta->CA_Step(5, 1);
    cta->EA_AttachModelBuy(5, QStringLiteral("b"), QString(), 1000);
    for (int i = 0; i < 5; ++i)
        cta->CA_Step(5, 1);
    ASSERT_NE(cta->EA_ModelTradeSell(5, QStringLiteral("s"), QString(), 0), 0u);
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter g(&image);
        cta->DoDraw(g);
    }
    ASSERT_EQ(cta->ModelTrades().size(), 2u);
    auto inside = [&](const RECT& r) {
        int green = 0, blue = 0;
        for (int py = r.top + 2; py < r.bottom - 2; ++py)
            for (int px = r.left + 2; px < r.right - 2; ++px) {
                green += image.pixel(px, py) == 0xFF00FF00u;
                blue += image.pixel(px, py) == 0xFF0000FFu;
            }
        return std::make_pair(green, blue);
    };
    const auto buy = inside(cta->ModelTrades()[0].hit);
    const auto sell = inside(cta->ModelTrades()[1].hit);
    EXPECT_GT(buy.first, 0);
    EXPECT_EQ(buy.second, 0);
    EXPECT_GT(sell.second, 0);
    EXPECT_EQ(sell.first, 0);
}

TEST_F(CTAPane, ThePaneReachesTheSeriesAsShadeBars)
{
    FeedDays({10, 20});
    cta->CA_Step(5, 1);
    EXPECT_EQ(form->EA_SetShadeBars(5, 1, 3, 7), 0);
    EXPECT_EQ(cta->EA_GetShadeBar(5, 1, 3), 7);
    EXPECT_EQ(form->CA_MaskShadeBars(5, 0x08), 0u);
    EXPECT_EQ(label()->Options(5), 0x2008u);
    form->EA_ClearShadeBar(0);
    EXPECT_EQ(cta->EA_GetShadeBar(5, 1, 3), 0);
}

TEST_F(CTAPane, LabelFollowsTheSeriesShownState)
{
    FeedDays({10});
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(cta->GetParam_i(QStringLiteral("anything")), INT_MIN);
    cta->ObjectEoD(0);
    EXPECT_EQ(label()->IsObjectEoD(), 0);
    // A calculation only looks the label up; binding the series again makes it, and a
    // label made while the series is hidden starts hidden.
    form->DropLabel(QStringLiteral("CTA"));
    cta->RecalcDSet(GRM_DSet, 1);
    EXPECT_EQ(label(), nullptr);
    cta->CreateGridProps(form, form->r_Props());
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->IsObjectEoD(), 0);
    double ymin = 5, ymax = 5;
    cta->SummariseLimitsX(0, 1e9, ymin, ymax);
    EXPECT_EQ(ymin, 0.0);
    EXPECT_EQ(ymax, 2.0);
}

}   // namespace DSeriesCTATest
