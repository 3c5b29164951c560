#include "Annotations/DCurves/DCurvePath.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>

namespace DCurvePathTest {

// The segments over dates 1..8.
std::vector<SDCurveSegment> SampleEight(std::function<double(double)> value, double right = 100.0,
                                double replay = std::nan(""))
{
    return DCurve_Segments({1, 2, 3, 4, 5, 6, 7, 8}, value, right, replay);
}

std::vector<double> Starts(const std::vector<SDCurveSegment>& segments)
{
    std::vector<double> starts;
    for (const auto& s : segments)
        starts.push_back(s.x0);
    return starts;
}

TEST(DCurvePath, NoValueNaNAndInfinityBreakTheLine)
{
    struct Row { const char* name; double gap; };
    const Row rows[] = {{"no value", -DBL_MAX}, {"nan", std::nan("")}, {"infinity", HUGE_VAL},
                        {"minus infinity", -HUGE_VAL}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto segments = SampleEight([&](double x) { return x == 3 || x == 6 ? row.gap : 10 * x; });
        // 1-2, then 4-5, then 7-8: no segment touches a gap.
        EXPECT_EQ(Starts(segments), (std::vector<double>{1, 4, 7}));
        for (const auto& s : segments) {
            EXPECT_EQ(s.y0, 10 * s.x0);
            EXPECT_EQ(s.y1, 10 * s.x1);
            EXPECT_EQ(s.x1, s.x0 + 1);
        }
    }
}

TEST(DCurvePath, PastTheRightLimitTheExtensionPenAndReplaySkipsWithoutBreaking)
{
    const auto linear = [](double x) { return 10 * x; };
    const auto segments = SampleEight(linear, 5.0);
    ASSERT_EQ(segments.size(), 7u);
    for (const auto& s : segments)
        EXPECT_EQ(s.extension, s.x1 > 5.0) << s.x0;

    // A replay date of 4.5: dates 5..8 are skipped; 1..4 still join up.
    EXPECT_EQ(Starts(SampleEight(linear, 100.0, 4.5)), (std::vector<double>{1, 2, 3}));
    // A power law past its critical time gives NaN: nothing drawn after it.
    const auto bubble = [](double x) { return 1.0 - std::pow(6.0 - x, 0.5); };
    EXPECT_EQ(Starts(SampleEight(bubble)), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(DCurvePath, LineDistanceIsMeasuredAcrossTheLine)
{
    // A line rising 3 pixels per pixel from (0, 0) to (10, -30), then flat to (20, -30).
    const QPoint line[] = {{0, 0}, {10, -30}, {20, -30}};
    struct Row
    {
        const char* name;
        QPoint p;
        double distance;   // worked out by hand
    };
    const Row rows[] = {
        {.name = "on a corner", .p = {10, -30}, .distance = 0.0},
        // 10 pixels above the steep part: across the line that is 10 / sqrt(10) = sqrt(10).
        {.name = "above the steep part", .p = {5, -25}, .distance = std::sqrt(10.0)},
        {.name = "below the flat part", .p = {15, -26}, .distance = 4.0},
        {.name = "before the start", .p = {-3, 4}, .distance = 5.0},
        {.name = "past the end", .p = {26, -22}, .distance = 10.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(DCurve_LineDistance(line, 3, row.p), row.distance, 1e-12);
    }
    const QPoint one[] = {{4, 4}};
    EXPECT_EQ(DCurve_LineDistance(one, 1, QPoint(7, 8)), 5.0);
    EXPECT_EQ(DCurve_LineDistance(one, 0, QPoint(7, 8)), HUGE_VAL);
}

} // namespace DCurvePathTest
