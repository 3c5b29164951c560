// Bars of 1896 imported into a data set of the sample workspace whose other bars run
// from 2002 on, as a user does: the product store's "OHLCvs Period Update..." on the
// data set with a price file, then its chart opened from the Workspace Explorer and
// the Home key pressed in it. The price axis then spans the 1896 bars and their
// candles are painted.
#include "CVantroOHLCvView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiCommands.h"
#include "ImportDialogs.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSPaneFrame.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include "Controls/ChartCtrl.h"
#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "Labels/GraphLabelOHLC.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLegend.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace ShellTest;

namespace {

// The thirty weekdays from Thursday 2 January to Wednesday 12 February 1896; bar i
// has low 40 + i and high 44 + i, opens at 41 + i and closes at 43 + i on even i and
// the other way round on odd i (an up candle, then a down one).
constexpr int kOldBars = 30;
constexpr double kJan2_1896 = -1458.0;    // days since 30 December 1899
constexpr double kFeb12_1896 = -1417.0;
const int kOldDays[kOldBars] = {18960102, 18960103, 18960106, 18960107, 18960108, 18960109, 18960110, 18960113,
                                18960114, 18960115, 18960116, 18960117, 18960120, 18960121, 18960122, 18960123,
                                18960124, 18960127, 18960128, 18960129, 18960130, 18960131, 18960203, 18960204,
                                18960205, 18960206, 18960207, 18960210, 18960211, 18960212};

class OldBarsChart : public ShellFixture
{
protected:
    // The shipped sample workspace with its full product store (DNJ: 2002-2026).
    QString SampleWorkspace()
    {
        const QString ws = Path("Sample.Vdeskws");
        CopyFullSample(ws);
        return ws;
    }
    // The price file a user imports: "code,yyyymmdd,open,high,low,close,volume".
    QString OldPriceFile()
    {
        QByteArray text;
        for (int i = 0; i < kOldBars; ++i) {
            const int lo = 40 + i;
            const int open = i % 2 ? lo + 3 : lo + 1, close = i % 2 ? lo + 1 : lo + 3;
            text += QStringLiteral("DNJ,%1,%2,%3,%4,%5,1000\n").arg(kOldDays[i]).arg(open).arg(lo + 4).arg(lo).arg(close)
                        .toLatin1();
        }
        const QString path = Path("dnj1896.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
};

TEST_F(OldBarsChart, HomeAfterAnImportOf1896BarsFitsThePriceAxisToThemAndDrawsTheirCandles)
{
    const QString ws = SampleWorkspace();
    const QString file = OldPriceFile();
    Start({ws});

    // "OHLCvs Period Update..." on DNJ in the product store's pane.
    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    QTreeWidgetItem* dnj = ProductStoreItem(pane, ZQStoreMenu::OHLCvs, QStringLiteral("DNJ"));
    ASSERT_NE(dnj, nullptr);
    pane->TreeCtrl()->setCurrentItem(dnj);
    QString summary;
    prompt.AnswerDialog(ImportFile(file, QStringLiteral("StockEasy - TXT"), &summary));
    ASSERT_TRUE(Vantro_ExecuteCommand(pane, ZQStoreCmd::PeriodUpdate));
    Pump(100);
    ASSERT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));

    // Its chart "DNJ 2", opened from the Workspace Explorer as a double-click does.
    CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
    const QList<QTreeWidgetItem*> found =
        explorer->findItems(QStringLiteral("DNJ 2"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    emit explorer->itemDoubleClicked(found.front(), 0);
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return PriceWindow() != nullptr; }, 20000));
    CVantroOHLCvView* view = PriceWindow();
    view->resize(1200, 800);
    view->grab();
    EXPECT_EQ(view->Model().FirstDate(5), kJan2_1896) << "the 1896 bars reached the chart; import: "
                                                      << summary.toStdString();
    EXPECT_GE(view->Model().LastDate(5), 46000.0);
    ChartCtrl* chart = view->PriceChart();
    ASSERT_NE(chart, nullptr);
    GraphForm* form = chart->GetGraphForm();
    GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(price, nullptr);
    EXPECT_GT(price->GetViewLimitMin(), 73.0) << "the chart opens on the latest bars";

    // Home, as a key press.
    QTest::keyClick(view, Qt::Key_Home);
    const QImage image = view->grab().toImage();
    // The window starts at the first bar and holds every 1896 bar and none of 2002.
    ASSERT_EQ(view->Model().ZPmin(), kJan2_1896);
    ASSERT_GE(view->Model().ZPmax(), kFeb12_1896);
    ASSERT_LT(view->Model().ZPmax(), 37257.0);
    EXPECT_EQ(price->GetViewLimitMin(), 40.0);
    EXPECT_EQ(price->GetViewLimitMax(), 73.0);

    // Candles in the label's up and down colours inside the plot area.
    auto* series = dynamic_cast<GraphDSeriesOHLCv*>(form->SelectDSeries(QStringLiteral("Price")));
    ASSERT_NE(series, nullptr);
    const QRgb up = COLORREF_ToQColor(series->SelectLabelOHLC()->ColorUp()).rgb();
    const QRgb down = COLORREF_ToQColor(series->SelectLabelOHLC()->ColorDown()).rgb();
    const QRect pane0 = view->ChartRect(chart);
    const QRect plot = form->GetClientRectGraph()
                           .ToQRect()
                           .translated(pane0.topLeft() - form->GetObjectRect().ToQRect().topLeft())
                           .translated(view->viewport()->pos())
                           .intersected(image.rect());
    ASSERT_GT(plot.width(), 100);
    ASSERT_GT(plot.height(), 100);
    int upPixels = 0, downPixels = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            upPixels += image.pixel(x, y) == up;
            downPixels += image.pixel(x, y) == down;
        }
    EXPECT_GT(upPixels, 0);
    EXPECT_GT(downPixels, 0);

    // The heading reads the last bar drawn: 12 February 1896 (bar 29: low 69, high 73,
    // open 72, close 70) once the chart's notice has arrived.
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return view->Legend()->GetBarValues().date == kFeb12_1896; }, 20000));
    EXPECT_EQ(view->Legend()->GetBarValues().low, 69.0);
    EXPECT_EQ(view->Legend()->GetBarValues().high, 73.0);
    EXPECT_EQ(view->Legend()->GetBarValues().open, 72.0);
    EXPECT_EQ(view->Legend()->GetBarValues().close, 70.0);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
