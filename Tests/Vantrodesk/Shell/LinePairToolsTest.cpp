// The tools drawn as a pair of lines (channel, wedge, flag) placed on the sample's price
// chart with their ribbon button and a short drag of the mouse, as a new user first
// tries them: everything the tool paints lies beside the stroke the user drew, checked
// on the painted picture against the chart before the tool.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"

#include <QToolButton>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

struct PairCase
{
    const char* name;
    int button;
    double down;   // the press's height, as a share of the plot's from its top
};

const PairCase kPairCases[] = {
    {"ChannelMiddle", ChartCmd::ToolChannel, 0.6}, {"ChannelNearTheTop", ChartCmd::ToolChannel, 0.05},
    {"WedgeMiddle", ChartCmd::ToolWedge, 0.6},     {"WedgeNearTheTop", ChartCmd::ToolWedge, 0.05},
    {"FlagMiddle", ChartCmd::ToolFlag, 0.6},       {"FlagNearTheTop", ChartCmd::ToolFlag, 0.05},
};

void PrintTo(const PairCase& c, std::ostream* os)
{
    *os << c.name;
}

class LinePairTools : public CommandWalk, public ::testing::WithParamInterface<PairCase>
{
};

TEST_P(LinePairTools, AShortDragPaintsNothingAwayFromTheStroke)
{
    const PairCase& c = GetParam();
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    const QRect plot = chart->GetGraphForm()->GetClientRectGraph().ToQRect();
    ASSERT_GT(plot.height(), 200);
    const QImage bare = chart->grab().toImage();
    QToolButton* b = RibbonButton(c.button);
    ASSERT_NE(b, nullptr);
    QTest::mouseClick(b, Qt::LeftButton);
    Settle();
    // A drag of 12 px right and 8 px up.
    const QPoint from(plot.left() + plot.width() / 2, plot.top() + int(plot.height() * c.down) + 8);
    const QPoint to = from + QPoint(12, -8);
    QTest::mouseMove(chart, from);
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(chart, from + QPoint(6, -4));
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, to);
    Settle();
    GraphFormDTools* tools = chart->GetGraphForm()->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->GetCount(), 1);
    // A click beside it lets the tool go, so that it shows as it stays.
    QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, QPoint(plot.left() + 8, plot.bottom() - 8));
    Settle();
    const QImage placed = chart->grab().toImage();
    // Every changed pixel lies within a tenth and a bit of the plot's height, and a few
    // pixels across, of the stroke.
    const int reach = plot.height() / 10 + 6;
    const QRect beside(QPoint(from.x() - 6, to.y() - reach), QPoint(to.x() + 6, from.y() + reach));
    int changed = 0, away = 0;
    QPoint far;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x)
            if (placed.pixel(x, y) != bare.pixel(x, y)) {
                ++changed;
                if (!beside.contains(x, y)) {
                    ++away;
                    far = QPoint(x, y);
                }
            }
    EXPECT_GT(changed, 10) << "the tool is painted";
    EXPECT_EQ(away, 0) << "e.g. at " << far.x() << "," << far.y() << "; the stroke ran from " << from.x() << ","
                       << from.y() << " to " << to.x() << "," << to.y();
    // Both lines show beside the stroke: pixels are painted there in rows apart from the
    // stroke's own (the second line lies apart from the first).
    int apartRows = 0;
    for (int y = beside.top(); y <= beside.bottom(); ++y) {
        if (y >= to.y() - 3 && y <= from.y() + 3)
            continue;
        bool any = false;
        for (int x = beside.left(); x <= beside.right() && !any; ++x)
            any = placed.pixel(x, y) != bare.pixel(x, y);
        apartRows += any;
    }
    EXPECT_GT(apartRows, 0) << "the second line";
    EXPECT_EQ(ErrorMessages().join(u'\n'), QString());
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinePairTools, ::testing::ValuesIn(kPairCases),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

} // namespace
