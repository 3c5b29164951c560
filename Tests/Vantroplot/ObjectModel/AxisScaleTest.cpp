// Scale arithmetic of the axes: round steps of the value axes (worked out by hand
// from the range per 60 pixels), the logarithmic extent, label abbreviation and
// anchoring, and the period axis' date mapping.
#include "ObjectModel/GraphAxisScale.h"
#include "ObjectModel/EPUnits.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace AxisScaleTest_detail {

double ScaleDay(int y, int m, int d) { return DATE2Normalised(COleDateTime(y, m, d, 0, 0, 0).m_dt); }

} // namespace AxisScaleTest_detail

using AxisScaleTest_detail::ScaleDay;

TEST(AxisScale, DecimalExponent)
{
    const struct { double v; int e; } rows[] = {
        {0.0, 0}, {1.0, 0}, {9.99, 0}, {10.0, 1}, {20.34, 1}, {0.1, -1}, {0.25, -1}, {-0.003, -3},
        {999999.0, 5}, {1000000.0, 6}, {1234567.0, 6}, {9999999.5, 7},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GraphAxis_DecimalExponent(r.v), r.e) << r.v;
}

struct LinearCase
{
    double min, max;
    int pixels;
    int digitsMin;
    double step, minor;
    int digits;
    double lo, hi;
};

class AxisLinearScale : public testing::TestWithParam<LinearCase>
{
};

TEST_P(AxisLinearScale, TableRow)
{
    const LinearCase& c = GetParam();
    const SAxisScale s = GraphAxis_LinearScale(c.min, c.max, c.pixels, c.digitsMin);
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.step, c.step, 1e-12 * c.step);
    EXPECT_NEAR(s.minorStep, c.minor, 1e-12 * c.step);
    EXPECT_EQ(s.digits, c.digits);
    EXPECT_NEAR(s.limitMin, c.lo, 1e-9 * c.step);
    EXPECT_NEAR(s.limitMax, c.hi, 1e-9 * c.step);
    EXPECT_NEAR(s.unitsPerPixel, (c.hi - c.lo) / c.pixels, 1e-12 * (c.hi - c.lo));
}

// Range per 60 px d, g = 10^exponent(d), the first row whose multiplier <= d / g.
INSTANTIATE_TEST_SUITE_P(
    Rows, AxisLinearScale,
    testing::Values(
        // 0..100 on 295 usable px: d = 20.34, ratio 2.03 -> (2, 2, 0).
        LinearCase{0, 100, 295, 0, 20, 10, 0, 0, 100},
        // 0..1 on 600 px: d = 0.1, e = -1, ratio 1 -> (1, 1, 0), one decimal.
        LinearCase{0, 1, 600, 0, 0.1, 0.1, 1, 0, 1},
        // 0..0.25 on 60 px: d = 0.25, ratio 2.5 -> (2.5, 5, 1), two decimals.
        LinearCase{0, 0.25, 60, 0, 0.25, 0.05, 2, 0, 0.25},
        // 13..87 on 200 px: d = 22.2 -> step 20, limits rounded out to 0 and 100.
        LinearCase{13, 87, 200, 0, 20, 10, 0, 0, 100},
        // 0..70 on 60 px: ratio 7 -> (5, 5, 0).
        LinearCase{0, 70, 60, 0, 50, 10, 0, 0, 100},
        // 0..45 on 60 px: ratio 4.5 -> (4, 4, 0).
        LinearCase{0, 45, 60, 0, 40, 10, 0, 0, 80},
        // 0..30 on 60 px: ratio 3 -> (2.5, 5, 1); e = 1 is not below 1, no decimals.
        LinearCase{0, 30, 60, 0, 25, 5, 0, 0, 50},
        // -37..12 on 100 px: d = 29.4 -> step 25, limits -50 and 25.
        LinearCase{-37, 12, 100, 0, 25, 5, 0, -50, 25},
        // The digits minimum wins over a coarse scale.
        LinearCase{0, 100, 295, 2, 20, 10, 2, 0, 100},
        // 0..5,000,000 on 300 px: d = 1,000,000 exactly, e = 6 -> step 1e6.
        LinearCase{0, 5e6, 300, 0, 1e6, 1e6, 0, 0, 5e6},
        // 10.02..10.07 on 120 px: d = 0.025, e = -2, ratio 2.5 -> step 0.025, 3 decimals.
        LinearCase{10.02, 10.07, 120, 0, 0.025, 0.005, 3, 10.0, 10.075},
        // A flat range gets one step of room: d = 0 takes the last row.
        LinearCase{5, 5, 100, 0, 1, 1, 0, 5, 6}),
    // "minus37_to_12_on_100px", "0_to_0p25_on_60px", "0_to_100_on_295px_2_digits"
    [](const testing::TestParamInfo<LinearCase>& info) {
        const LinearCase& c = info.param;
        QString name = QStringLiteral("%1_to_%2_on_%3px").arg(c.min).arg(c.max).arg(c.pixels);
        if (c.digitsMin)
            name += QStringLiteral("_%1_digits").arg(c.digitsMin);
        return name.replace(u'-', QStringLiteral("minus")).replace(u'.', u'p').remove(u'+').toStdString();
    });

TEST(AxisScale, LinearScaleNeedsPixelsAndLimits)
{
    EXPECT_FALSE(GraphAxis_LinearScale(0, 100, 0, 0).valid);
    EXPECT_FALSE(GraphAxis_LinearScale(0, 100, -5, 0).valid);
    EXPECT_FALSE(GraphAxis_LinearScale(-DBL_MAX, 100, 300, 0).valid);
    EXPECT_FALSE(GraphAxis_LinearScale(0, -DBL_MAX, 300, 0).valid);
    EXPECT_FALSE(GraphAxis_LinearScale(0, std::nan(""), 300, 0).valid);
}

TEST(AxisScale, Log10Scale)
{
    // 3..250 on 400 px: 1.92082 decades; per 60 px 0.288123 -> e = -1, ratio 2.88
    // -> (2.5, 5, 1): step 0.25, two decimals. Limits are kept.
    const SAxisScale s = GraphAxis_Log10Scale(3, 250, 400, 0);
    ASSERT_TRUE(s.valid);
    EXPECT_NEAR(s.step, 0.25, 1e-12);
    EXPECT_EQ(s.digits, 2);
    EXPECT_DOUBLE_EQ(s.limitMin, 3);
    EXPECT_DOUBLE_EQ(s.limitMax, 250);
    EXPECT_NEAR(s.unitsPerPixel, 1.9208187539523751 / 400, 1e-15);

    EXPECT_FALSE(GraphAxis_Log10Scale(0, 250, 400, 0).valid);
    EXPECT_FALSE(GraphAxis_Log10Scale(-5, 250, 400, 0).valid);
    EXPECT_FALSE(GraphAxis_Log10Scale(10, 10, 400, 0).valid);
    EXPECT_FALSE(GraphAxis_Log10Scale(1, 10, 0, 0).valid);
}

TEST(AxisScale, Abbreviation)
{
    const struct { const char* in; const char* out; } rows[] = {
        {"1000", "1K"}, {"1000000", "1M"}, {"1000000000", "1B"}, {"2500000", "2500K"}, {"3000000", "3M"},
        {"12000.5", "12000.5"}, {"999", "999"}, {"0", "0"}, {"", ""}, {"1000000000000", "1000B"},
        {"-5000", "-5K"}, {"20.000", "20.000"}, {"1000.000", "1000.000"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GraphAxis_Abbreviate(QString::fromLatin1(r.in)), QString::fromLatin1(r.out)) << r.in;
}

TEST(AxisScale, LabelAnchorTable)
{
    const struct { int side; unsigned style; unsigned code; int dx, dy; } rows[] = {
        // left
        {1, 0x480, 0x84, 0, 0}, {1, 0x880, 0x42, 0, 0}, {1, 0x600, 0x44, 0, 0}, {1, 0xA00, 0x44, 0, 0},
        {1, 0x500, 0x24, 0, 0}, {1, 0x900, 0x41, 0, 0},
        // top
        {2, 0x480, 0x42, 0, 0}, {2, 0x600, 0x44, 0, 0}, {2, 0x400, 0x41, 0, 0}, {2, 0x800, 0x41, 0, 0},
        // right
        {3, 0x480, 0x82, 0, 0}, {3, 0x880, 0x82, 0, 0}, {3, 0x600, 0x42, 0, 0}, {3, 0xA00, 0x84, 0, 0},
        {3, 0x500, 0x22, 0, 0}, {3, 0x900, 0x81, 0, 0},
        // bottom: landscape labels hang below by their height
        {0, 0x480, 0x42, 0, 12}, {0, 0x880, 0x06, 0, 0}, {0, 0x600, 0x44, 0, 12}, {0, 0xA00, 0x04, 0, 0},
        {0, 0x500, 0x41, 0, 12}, {0, 0x900, 0x44, 6, 0},
    };
    for (const auto& r : rows) {
        const SAxisAnchor a = GraphAxis_LabelAnchor(r.side, r.style, 12);
        EXPECT_EQ(a.code, r.code) << r.side << " " << std::hex << r.style;
        EXPECT_EQ(a.dx, r.dx) << r.side << " " << std::hex << r.style;
        EXPECT_EQ(a.dy, r.dy) << r.side << " " << std::hex << r.style;
    }
}

TEST(AxisScale, PeriodTransformByUnit)
{
    const double tue = ScaleDay(2021, 6, 15);   // day 44362, a Tuesday
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Year, 7, tue), 202100000.0);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Quarter, 7, tue), (2021.0 * 4 + 1) * 100000.0);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Month, 7, tue), (2021.0 * 12 + 5) * 100000.0);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Week, 7, tue), 44362.0);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Day, 7, tue), 44362.0);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(0, 7, tue), 44362.0);
    // Five-day week: Sunday 13 June 2021 (44360) starts the week at 5 * 44360 / 7.
    const double base = 5.0 * 44360.0 / 7.0;
    EXPECT_NEAR(GraphAxisPeriod_Transform(EPUnits_Day, 5, tue), base + 2, 1e-9);
    EXPECT_NEAR(GraphAxisPeriod_Transform(EPUnits_Day, 5, ScaleDay(2021, 6, 18)), base + 5, 1e-9);   // Friday
    EXPECT_NEAR(GraphAxisPeriod_Transform(EPUnits_Day, 5, ScaleDay(2021, 6, 19)), base + 5, 1e-9);   // Saturday
    EXPECT_NEAR(GraphAxisPeriod_Transform(EPUnits_Day, 5, ScaleDay(2021, 6, 20)), base + 5, 1e-9);   // Sunday
    EXPECT_NEAR(GraphAxisPeriod_Transform(EPUnits_Day, 5, ScaleDay(2021, 6, 21)), base + 6, 1e-9);   // Monday
    // A date the calendar cannot hold.
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Transform(EPUnits_Year, 7, 1.0e9), -100000.0);
}

TEST(AxisScale, PeriodDetransformInvertsWholePeriods)
{
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Year, 7, 202100000.0), ScaleDay(2021, 1, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Quarter, 7, 808500000.0), ScaleDay(2021, 4, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Quarter, 7, 808700000.0), ScaleDay(2021, 10, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Month, 7, 2425700000.0), ScaleDay(2021, 6, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Month, 7, 2425110000.0), ScaleDay(2020, 12, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Week, 7, 44362.25), 44362.25);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Day, 7, 44362.25), 44362.25);
    // Five-day week: weekdays come back; the weekend's shared position gives Friday.
    for (int d = 14; d <= 22; ++d) {
        const double date = ScaleDay(2021, 6, d);
        const int dow = COleDateTime(2021, 6, d, 0, 0, 0).GetDayOfWeek();
        const double want = dow == 7 ? ScaleDay(2021, 6, d - 1) : dow == 1 ? ScaleDay(2021, 6, d - 2) : date;
        EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Day, 5, GraphAxisPeriod_Transform(EPUnits_Day, 5, date)),
                         want) << d;
    }
    // Half way between Friday and Monday still names Friday.
    const double fri = GraphAxisPeriod_Transform(EPUnits_Day, 5, ScaleDay(2021, 6, 18));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Detransform(EPUnits_Day, 5, fri + 0.5), ScaleDay(2021, 6, 18));
}

TEST(AxisScale, PlacesKeepTheirPartOfThePeriod)
{
    struct Row
    {
        const char* name;
        int units;
        unsigned days;
        double date, value;   // worked out by hand from the calendar
    };
    const double base = 5.0 * 44360.0 / 7.0;   // the five-day week of Sunday 13 June 2021
    const Row rows[] = {
        {"month: 16 June is 15 of June's 30 days in", EPUnits_Month, 7, ScaleDay(2021, 6, 16), 2425750000.0},
        {"quarter: 16 May noon is 45.5 of 91 days in", EPUnits_Quarter, 7, ScaleDay(2021, 5, 16) + 0.5, 808550000.0},
        {"year: 15 March is 73 of 365 days in", EPUnits_Year, 7, ScaleDay(2021, 3, 15), 202120000.0},
        {"squeezed day: Tuesday noon", EPUnits_Day, 5, ScaleDay(2021, 6, 15) + 0.5, base + 2.5},
        {"seven-day week: the date itself", EPUnits_Day, 7, 44362.75, 44362.75},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(GraphAxisPeriod_TransformPlace(r.units, r.days, r.date), r.value, 1e-3) << r.name;
        EXPECT_NEAR(GraphAxisPeriod_DetransformPlace(r.units, r.days, r.value), r.date, 1e-6) << r.name;
    }
    // A weekend day has no place of its own: Saturday noon sits at Friday's start.
    EXPECT_NEAR(GraphAxisPeriod_TransformPlace(EPUnits_Day, 5, ScaleDay(2021, 6, 19) + 0.5), base + 5, 1e-9);
    // Whole periods are where the stepped mapping puts them: bars keep their places.
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_TransformPlace(EPUnits_Month, 7, ScaleDay(2021, 6, 1)), 2425700000.0);
    // Every place inside a slot comes back to itself.
    const std::pair<int, double> places[] = {{EPUnits_Year, 202100000.0}, {EPUnits_Quarter, 808500000.0},
                                            {EPUnits_Month, 2425700000.0}, {EPUnits_Day, base + 2}};
    for (const auto& [units, slot] : places)
        for (double part : {0.0, 0.25, 0.5, 0.99}) {
            const double v = slot + part * (units == EPUnits_Day ? 1.0 : 100000.0);
            EXPECT_NEAR(GraphAxisPeriod_TransformPlace(units, 5, GraphAxisPeriod_DetransformPlace(units, 5, v)), v, 1e-3)
                << units << " " << part;
        }
}

TEST(AxisScale, PeriodShiftAndWidening)
{
    const double jan1 = ScaleDay(2021, 1, 1);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Day, jan1, 3), ScaleDay(2021, 1, 4));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Quarter, jan1, 3), ScaleDay(2021, 10, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Year, jan1, 2.9999), ScaleDay(2024, 1, 1));   // 2.9999 + 0.001 -> 3
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Month, ScaleDay(2021, 1, 31), 1), ScaleDay(2021, 2, 28));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Week, jan1, -1), ScaleDay(2020, 12, 25));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(0, jan1, 5), jan1);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_Shift(EPUnits_Year, ScaleDay(9999, 1, 1), 1), -DBL_MAX);

    const double feb10 = ScaleDay(2021, 2, 10) + 0.5;
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_StartOf(EPUnits_Month, feb10), ScaleDay(2021, 2, 1));
    EXPECT_NEAR(GraphAxisPeriod_EndOf(EPUnits_Month, feb10), ScaleDay(2021, 2, 28) + 86399.0 / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_StartOf(EPUnits_Quarter, feb10), ScaleDay(2021, 1, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_StartOf(EPUnits_Year, feb10), ScaleDay(2021, 1, 1));
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_StartOf(EPUnits_Week, feb10), ScaleDay(2021, 2, 7));   // Sunday
    EXPECT_DOUBLE_EQ(GraphAxisPeriod_StartOf(EPUnits_Day, feb10), ScaleDay(2021, 2, 10));
    EXPECT_NEAR(GraphAxisPeriod_EndOf(EPUnits_Year, feb10), ScaleDay(2021, 12, 31) + 86399.0 / 86400.0, 1e-9);
}
