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

} // namespace DCurvePathTest
