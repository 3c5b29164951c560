// The records container: list order, case-folded keys, and the date culling checked
// against a plain scan of every record.
#include "Annotations/Markups/MarkupRecords.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace MarkupRecordsTest {

struct Rec
{
    QString tag;
    double x1 = 0.0;
    double x2 = 0.0;
};

TEST(MarkupRecords, KeepsListOrderAndFindsTheFirstOfAKeyInAnyCase)
{
    MarkupRecords<Rec> r;
    r.Append({QStringLiteral("Straße"), 3, 3});
    r.Append({QStringLiteral("Alpha"), 1, 1});
    r.Append({QStringLiteral("ALPHA"), 2, 2});
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.At(0).tag, QStringLiteral("Straße"));
    // "Alpha" and "ALPHA" share one folded key; comparing addresses proves the earlier record is
    // returned, not its duplicate at index 2.
    EXPECT_EQ(r.Find(QStringLiteral("alpha")), &r.At(1));
    EXPECT_EQ(r.Find(QStringLiteral("STRAßE")), &r.At(0));
    EXPECT_EQ(r.Find(QStringLiteral("beta")), nullptr);
    r.Clear();
    EXPECT_EQ(r.Find(QStringLiteral("alpha")), nullptr);
    EXPECT_TRUE(r.Empty());
}

TEST(MarkupRecords, InViewEqualsAScanOfEverySpanInListOrder)
{
    // The fixed seed gives the same spans on each run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> start(0.0, 1000.0), length(0.0, 40.0);
    MarkupRecords<Rec> r;
    for (int i = 0; i < 2000; ++i) {
        // Every fifth span may last up to 200 instead of 40, so some begin long before a window
        // they still reach.
        const double a = start(random);
        const double b = a + (i % 5 == 0 ? length(random) * 5 : length(random));
        // Some spans are given end first.
        r.Append(i % 7 == 0 ? Rec{QString::number(i), b, a} : Rec{QString::number(i), a, b});
    }
    // A non-finite end keeps a record out of the results, even 1..INFINITY against the window
    // 100..150.
    r.Append({QStringLiteral("nan"), NAN, 5.0});
    r.Append({QStringLiteral("inf"), 1.0, INFINITY});
    for (auto [from, to] : {std::pair{100.0, 150.0}, {0.0, 0.0}, {999.0, 2000.0}, {-50.0, -1.0}}) {
        std::vector<int> scan;
        for (int i = 0; i < r.Count(); ++i) {
            const Rec& x = r.At(i);
            // Both bounds are inclusive: a span ending exactly at 100 is in view of 100..150.
            if (std::isfinite(x.x1) && std::isfinite(x.x2) && std::min(x.x1, x.x2) <= to && std::max(x.x1, x.x2) >= from)
                scan.push_back(i);
        }
        EXPECT_EQ(r.InView(from, to), scan) << from << ".." << to;
    }
    EXPECT_TRUE(r.InView(500.0, 400.0).empty());
    // A changed date is seen at the next query.
    r.At(0).x1 = r.At(0).x2 = 5000.0;
    // At() gives a reference, so the write above bypasses the container, which has to be told
    // before the next query.
    r.DatesChanged();
    // Random spans end by 1200, so only the moved record can match.
    EXPECT_EQ(r.InView(4999.0, 5001.0), std::vector<int>{0});
}

}   // namespace MarkupRecordsTest
