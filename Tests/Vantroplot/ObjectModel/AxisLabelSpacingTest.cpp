// Value labels as a reader meets them: period labels never run into each other
// (boxes keep the label separation), and the labels of a linear axis all carry the
// decimals of its step, so that neighbouring marks never read alike nor mix formats.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisPeriod.h"
#include "ObjectModel/GraphAxisScale.h"

#include <gtest/gtest.h>
#include <QSet>

namespace AxisLabelSpacingTest {

double Day(int y, int m, int d) { return DATE2Normalised(COleDateTime(y, m, d, 0, 0, 0).m_dt); }

TEST(AxisLabelSpacing, FixedTextCarriesTheStepsDecimals)
{
    struct Row {
        const char* name;
        int decimals;
        double value;
        const char* text;
    };
    const Row rows[] = {
        {"zoomed in: the half shows", 2, 135.5, "135.50"},
        {"a whole value keeps the decimals", 2, 136.0, "136.00"},
        {"small and large values alike", 2, 40.0, "40.00"},
        {"no decimals for a whole step", 0, 2500000.0, "2500000"},
        {"a drifted zero is zero", 2, -1.0e-17, "0.00"},
        {"a small negative rounding to zero", 1, -0.04, "0.0"},
        {"zero without decimals", 0, -0.2, "0"},
        {"a negative value keeps its sign", 1, -2.5, "-2.5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(GraphAxis_FixedText(row.decimals, row.value), QString::fromLatin1(row.text));
    }
}

TEST(AxisLabelSpacing, LinearLabelsAreDistinctAndAlike)
{
    // Price axes keep at least 2 decimals; the step adds what it needs.
    struct Row {
        const char* name;
        double min, max;
        int length;
        int digitsMin;
    };
    const Row rows[] = {
        {"zoomed in on a price over 100", 135.2, 136.9, 400, 2},
        {"a price range across 100", 40.0, 160.0, 400, 2},
        {"an oscillator around zero", -2.3, 1.9, 300, 0},
        {"a volume axis", 0.0, 2600000.0, 300, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AxisTest::Canvas c(200, 500);
        AxisTest::AxisPtr<GraphAxisLinear> axis(new GraphAxisLinear(QStringLiteral("Price")));
        axis->NSDigitsMin() = row.digitsMin;
        axis->SetScale(0, row.min, row.max);
        axis->SetSize(1, 80, 450, row.length, 80);
        axis->DoDraw(c.painter);
        const auto& labels = GraphAxis::LastFlushedLabels();
        ASSERT_GE(labels.size(), 3u);
        QSet<QString> seen;
        const qsizetype dot = labels.front().text.indexOf(u'.');
        const qsizetype decimals = dot < 0 ? 0 : labels.front().text.size() - dot - 1;
        for (const SAxisLabel& l : labels) {
            EXPECT_FALSE(seen.contains(l.text)) << qPrintable(l.text);
            seen.insert(l.text);
            const qsizetype at = l.text.indexOf(u'.');
            EXPECT_EQ(at < 0 ? 0 : l.text.size() - at - 1, decimals) << qPrintable(l.text);
        }
        EXPECT_GE(decimals, row.digitsMin);
    }
}

TEST(AxisLabelSpacing, PeriodLabelsKeepTheirSeparation)
{
    // Spans where day numbers, months and years crowd (the sample's daily view, a
    // weekly and a monthly view): no two labels drawn closer than the separation.
    struct Row {
        const char* name;
        int units;
        double from, to;
        int length;
    };
    const Row rows[] = {
        {"days over a year", EPUnits_Day, Day(2023, 1, 3), Day(2024, 1, 10), 700},
        {"weeks over three years", EPUnits_Week, Day(2021, 1, 4), Day(2024, 1, 1), 700},
        {"months over twelve years", EPUnits_Month, Day(2013, 1, 1), Day(2024, 12, 1), 1200},
        {"weeks over two months", EPUnits_Week, Day(2024, 4, 1), Day(2024, 6, 1), 260},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AxisTest::Canvas c(1300, 400);
        AxisTest::AxisPtr<GraphAxisPeriod> axis(new GraphAxisPeriod(QStringLiteral("Period"), 5));
        axis->SetPUnits(row.units);
        axis->SetScale(0, row.from, row.to);
        axis->SetSize(0, 0, 300, row.length, 30);
        axis->DoDraw(c.painter);
        const auto& labels = GraphAxis::LastFlushedLabels();
        ASSERT_GE(labels.size(), 2u);
        // Each label was queued with room of its own line spacing's separation on
        // both sides against every label queued before it.
        for (size_t j = 1; j < labels.size(); ++j) {
            const int separation = GraphAxis_LabelSeparation(GraphAxis::LabelLineSpacing(c.painter, labels[j].font));
            EXPECT_GE(separation, 2);
            RECT wide = labels[j].rect;
            wide.left -= separation;
            wide.right += separation;
            for (size_t i = 0; i < j; ++i)
                EXPECT_FALSE(AxisTest::Overlap(labels[i].rect, wide))
                    << qPrintable(labels[i].text) << " | " << qPrintable(labels[j].text);
        }
    }
}

}   // namespace AxisLabelSpacingTest
