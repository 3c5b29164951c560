// The price chart's ribbon fields (Bar Size, Bar Gap) as a user types into them in the
// running program: a value is typed over the field's text and Enter pressed. A value
// the chart takes changes the candles; one it refuses is said, with the range, and the
// field shows the value in force again. Checked by the field, the chart's picture, the
// stored setting and the error road.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"

#include <QLineEdit>
#include <QtTest/QTest>

using namespace CommandWalkTest;

namespace {

class RibbonEdits : public CommandWalk
{
};

TEST_F(RibbonEdits, AValueTheChartRefusesIsSaidAndTheFieldShowsTheValueInForce)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    struct Row
    {
        const char* name;
        int id;
        const char* typed;
        const char* inForce;   // the field afterwards: the value the chart keeps or took
        bool refused;
    };
    // The sample chart opens with bars 5 px wide, 1 px apart; sizes run from 1 to 99,
    // gaps from 0 to 99.
    const Row rows[] = {
        {.name = "bar size 0", .id = ChartCmd::BarSize, .typed = "0", .inForce = "5", .refused = true},
        {.name = "bar size 100", .id = ChartCmd::BarSize, .typed = "100", .inForce = "5", .refused = true},
        {.name = "bar size in words", .id = ChartCmd::BarSize, .typed = "wide", .inForce = "5", .refused = true},
        {.name = "bar gap 100", .id = ChartCmd::BarGap, .typed = "100", .inForce = "1", .refused = true},
        {.name = "bar size 7", .id = ChartCmd::BarSize, .typed = "7", .inForce = "7", .refused = false},
        {.name = "bar gap 0", .id = ChartCmd::BarGap, .typed = "0", .inForce = "0", .refused = false},
        {.name = "bar size 0 after 7", .id = ChartCmd::BarSize, .typed = "0", .inForce = "7", .refused = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QLineEdit* edit = app->MainFrame()->CommandEdit(row.id);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());
        Settle();
        const QImage before = chart->grab().toImage();
        capture->Clear();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(row.typed));
        QTest::keyClick(edit, Qt::Key_Return);
        Settle();
        // The field shows what the chart draws with, though it still has the focus.
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.inForce));
        const unsigned stored = row.id == ChartCmd::BarSize ? view->Model().BarSize() : view->Model().BarGap();
        EXPECT_EQ(QString::number(stored), QString::fromLatin1(row.inForce));
        const QImage after = chart->grab().toImage();
        const QStringList said = ErrorMessages();
        if (row.refused) {
            EXPECT_EQ(after, before) << "the candles stay as they were";
            ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
            // The message names the value and the range it must lie in.
            EXPECT_TRUE(said[0].contains(QString::fromLatin1(row.typed))) << said[0].toStdString();
            const QString range = row.id == ChartCmd::BarSize ? QStringLiteral("from 1 to 99") : QStringLiteral("from 0 to 99");
            EXPECT_TRUE(said[0].contains(range)) << said[0].toStdString();
        } else {
            EXPECT_NE(after, before) << "the candles change";
            EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
        }
    }
}

} // namespace
