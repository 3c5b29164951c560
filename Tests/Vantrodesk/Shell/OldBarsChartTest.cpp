// Bars of 1896 imported into a data set of the sample workspace whose other bars run
// from 2002 on, as a user does: the product store's "OHLCvs Period Update..." on the
// data set with a price file, then its chart opened from the Workspace Explorer and
// the Home key pressed in it. The price axis then spans the 1896 bars and their
// candles are painted. Its list window ("View OHLCvs Dataset") lists them first, in
// date order, from the product store's pane and from the personal store's.
#include "CVantroOHLCvView.h"
#include "DataSetList.h"
#include "CVantroTreeCtrl.h"
#include "CVantroView.h"
#include "CZAZezozView.h"
#include "DovrauiCommands.h"
#include "ImportDialogs.h"
#include "PStoreSample.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantroMgr.h"
#include "VantrodeskCodes.h"
#include "WSAdvisorSample.h"
#include "WSPaneFrame.h"
#include "ZQStoreSample.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTableView>
#include <QTreeWidgetItemIterator>
#include <ostream>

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
        EXPECT_TRUE(QFile::copy(ShippedSample(), ws));
        EXPECT_TRUE(ZQStore_WriteSample(ws));
        EXPECT_TRUE(PStore_WriteSample(ws, true));
        EXPECT_TRUE(WS_WriteAdvisorSample(ws, true));
        return ws;
    }
    // The price file a user imports: "code,yyyymmdd,open,high,low,close,volume".
    QString OldPriceFile(const QString& code = QStringLiteral("DNJ"))
    {
        QByteArray text;
        for (int i = 0; i < kOldBars; ++i) {
            const int lo = 40 + i;
            const int open = i % 2 ? lo + 3 : lo + 1, close = i % 2 ? lo + 1 : lo + 3;
            text += QStringLiteral("%1,%2,%3,%4,%5,%6,1000\n").arg(code).arg(kOldDays[i]).arg(open).arg(lo + 4).arg(lo).arg(close)
                        .toLatin1();
        }
        const QString path = Path("dnj1896.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The first attached pane of that class; null when none.
    template <class Pane>
    Pane* PaneOf() const
    {
        for (CWSExplorerView* pane : app->MainFrame()->Panes()->AllPanes())
            if (auto* found = qobject_cast<Pane*>(pane))
                return found;
        return nullptr;
    }
    ZQStoreView* StorePane() const { return PaneOf<ZQStoreView>(); }
    // The sample started with DNJ the current item of the product store's pane, and
    // the 1896 price file written (its path in `file`); the pane, null on failure.
    ZQStoreView* StartOnDNJ(QString& file)
    {
        const QString ws = SampleWorkspace();
        file = OldPriceFile();
        Start({ws});
        ZQStoreView* pane = StorePane();
        return pane && SelectDNJ(pane) ? pane : nullptr;
    }
    // DNJ in the product store's pane, made the current item; null when not found.
    QTreeWidgetItem* SelectDNJ(ZQStoreView* pane)
    {
        CVantroTreeCtrl* storeTree = pane->TreeCtrl();
        storeTree->expandAll();
        QTreeWidgetItem* dnj = nullptr;
        for (QTreeWidgetItemIterator it(storeTree); *it && !dnj; ++it)
            if (pane->PopupFor(*it) == ZQStoreMenu::OHLCvs && pane->StoreNode(*it).GetName() == QStringLiteral("DNJ"))
                dnj = *it;
        if (dnj)
            storeTree->setCurrentItem(dnj);
        return dnj;
    }
    // The next dialog is the period update: the price file in the "StockEasy - TXT"
    // style, parsed, saved and closed; its summary line goes to `summary`.
    void AnswerPeriodUpdate(const QString& file, QString& summary)
    {
        prompt.AnswerDialog([file, &summary](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("1009"))->setText(file);
            auto* styles = d.findChild<QComboBox*>(QStringLiteral("1016"));
            styles->setCurrentIndex(styles->findText(QStringLiteral("StockEasy - TXT")));
            static_cast<ImportDialogFrame&>(d).OnCboSelChangeImportFormat();
            d.findChild<QPushButton*>(QStringLiteral("1013"))->click();   // Parse
            d.findChild<QPushButton*>(QStringLiteral("1018"))->click();   // Save
            if (auto* line = d.findChild<QLabel*>(QStringLiteral("Summary")))
                summary = line->text();
            d.findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
    }
    // The open data-set list window; null when none.
    CZAZezozListView* ListWindow() const
    {
        for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
            if (auto* list = qobject_cast<CZAZezozListView*>(sub->widget()))
                return list;
        return nullptr;
    }
};

TEST_F(OldBarsChart, HomeAfterAnImportOf1896BarsFitsThePriceAxisToThemAndDrawsTheirCandles)
{
    // "OHLCvs Period Update..." on DNJ in the product store's pane.
    QString file;
    ZQStoreView* pane = StartOnDNJ(file);
    ASSERT_NE(pane, nullptr);
    QString summary;
    AnswerPeriodUpdate(file, summary);
    ASSERT_TRUE(Vantro_ExecuteCommand(pane, ZQStoreCmd::PeriodUpdate));
    Pump();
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

namespace {

// The stores whose panes list a data set's bars: 1896 bars imported into one of
// its data sets with the pane's import, then "View OHLCvs Dataset" (or the personal
// store's double click) opens the list window.
struct ListRoad {
    const char* name;
    bool personal;      // the personal store's BHP, else the product store's DNJ
};
const ListRoad kListRoads[] = {
    {.name = "ProductStore", .personal = false},
    {.name = "PersonalStore", .personal = true},
};
void PrintTo(const ListRoad& road, std::ostream* os)
{
    *os << road.name;
}

class OldBarsList : public OldBarsChart, public ::testing::WithParamInterface<ListRoad>
{
};

TEST_P(OldBarsList, ViewOHLCvsDatasetListsTheBarsInDateOrder)
{
    QString file;
    ZQStoreView* pane = StartOnDNJ(file);
    ASSERT_NE(pane, nullptr);
    QString summary;
    if (!GetParam().personal) {
        AnswerPeriodUpdate(file, summary);
        ASSERT_TRUE(Vantro_ExecuteCommand(pane, ZQStoreCmd::PeriodUpdate));
        Pump();
        ASSERT_TRUE(Vantro_ExecuteCommand(pane, ZQStoreCmd::ViewOHLCvs));
    } else {
        file = OldPriceFile(QStringLiteral("BHP"));
        CZAZezozView* personal = PaneOf<CZAZezozView>();
        ASSERT_NE(personal, nullptr);
        CVantroTreeCtrl* tree = personal->TreeCtrl();
        tree->expandAll();
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("BHP"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        tree->setCurrentItem(found.front());
        AnswerPeriodUpdate(file, summary);
        ASSERT_TRUE(Vantro_ExecuteCommand(personal, PStoreCmd::Import));
        Pump();
        // A double click on the data set, as the user opens its list.
        personal->raise();
        tree->scrollToItem(found.front());
        const QPoint at = tree->visualItemRect(found.front()).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return ListWindow() != nullptr; }, 20000));
    Pump();
    ASSERT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    CZAZezozListView* list = ListWindow();
    ASSERT_NE(list, nullptr);

    // Rows as the window shows them: year, month and day in the first three columns.
    QAbstractItemModel* model = list->List()->model();
    const auto dayOf = [model](int row) {
        return model->index(row, 0).data().toString().trimmed().toInt() * 10000
               + model->index(row, 1).data().toString().trimmed().toInt() * 100
               + model->index(row, 2).data().toString().trimmed().toInt();
    };
    ASSERT_GT(model->rowCount(), kOldBars) << "import: " << summary.toStdString();
    // The 1896 bars come first, each with the prices of its file line.
    for (int i = 0; i < kOldBars; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dayOf(i), kOldDays[i]);
        const int lo = 40 + i;
        EXPECT_EQ(model->index(i, 5).data().toString(), QStringLiteral("%1.00").arg(lo));
        EXPECT_EQ(model->index(i, 4).data().toString(), QStringLiteral("%1.00").arg(lo + 4));
    }
    // Then the stored bars, every row later than the one before it.
    EXPECT_GE(dayOf(kOldBars), 20020101);
    int later = 0;
    for (int row = 1; row < model->rowCount(); ++row)
        later += dayOf(row) > dayOf(row - 1);
    EXPECT_EQ(later, model->rowCount() - 1);
}

INSTANTIATE_TEST_SUITE_P(Roads, OldBarsList, ::testing::ValuesIn(kListRoads),
                         [](const ::testing::TestParamInfo<ListRoad>& info) { return std::string(info.param.name); });

} // namespace
