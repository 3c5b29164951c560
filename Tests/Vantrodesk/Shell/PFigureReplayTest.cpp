// Market Replay in the point-and-figure window of the running program, as the user meets
// it: Replay chosen on the ribbon, the cursor stepped, rewound and moved to a column from
// the chart's popup, the windows scrolled with the scroll bars' keys. The window of columns reaches only the
// columns of the bars up to the replay cursor, so no empty width right of the last column
// shown tells how many columns follow; and a chart the view builds anew when its data set
// changes (an import through the store pane's importer, the data set's dialog confirmed
// in the store pane) or on the ribbon's Refresh stays in the replay and the inspection
// the ribbon shows on.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "CVantroTreeCtrl.h"
#include "DovrauiRecords.h"
#include "StoredBar.h"
#include "StoredBarTree.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"
#include "ZQStoreView.h"
#include "ZQStoreViewMenus.h"

#include "Controls/ChartPFigureCtrl.h"
#include "Controls/ChartReplay.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "Labels/GraphLabelPFigure.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>

#include <cstdlib>
#include <vector>

using namespace CommandWalkTest;
using namespace ShellTest;

namespace {

// The test's bars: 300 weekdays from Monday 7 September 2026, closing at 100 and 104 by
// turns. With manual boxes of 1 and three boxes to turn, bar 0 opens column 1 (box 100),
// bar 1 adds box 104 to it, and every later bar turns by four boxes: bar i >= 1 opens
// column i. Bars imported later go on alike.
constexpr int kZigBars = 300;

QDate ZigDayOf(int i)
{
    return WeekdayFrom(QDate(2026, 9, 7), i);
}
double ZigDateOf(int i)
{
    return DayNumberOf(ZigDayOf(i));
}
double ZigCloseOf(int i)
{
    return i % 2 ? 104.0 : 100.0;
}
StoredBar ZigBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(ZigDayOf(i), BarPeriod::Daily);
    bar.dClose = ZigCloseOf(i);
    bar.dOpen = bar.dClose;
    bar.dHigh = bar.dClose + 0.5;
    bar.dLow = bar.dClose - 0.5;
    bar.dVolume = 1000.0;
    return bar;
}
// The column of bar i by the rule above.
int ZigColumnOf(int i)
{
    return std::max(1, i);
}
// The last of `count` bars dated up to `until` (-1: none).
int LastBarUpTo(double until, int count)
{
    int last = -1;
    while (last + 1 < count && ZigDateOf(last + 1) <= until)
        ++last;
    return last;
}

// The move test's bars: 300 weekdays from Monday 7 September 2026 whose closes (whole
// numbers, so with manual boxes of 1 a close's box is the close) run 100, 104, 108, 108,
// 104, 100 over and over: columns of several bars, the last of each moving no box.
constexpr int kStepBars = 300;

int StepCloseOf(int i)
{
    static const int kCycle[] = {100, 104, 108, 108, 104, 100};
    return kCycle[i % 6];
}
StoredBar StepBarOf(int i)
{
    StoredBar bar = ZigBarOf(i);
    bar.dClose = StepCloseOf(i);
    bar.dOpen = bar.dClose;
    bar.dHigh = bar.dClose + 0.5;
    bar.dLow = bar.dClose - 0.5;
    return bar;
}
// The column of each bar by the box rule, three boxes to turn: a box in the column's
// direction extends it, a turn (or the first box, from nothing) of at least three boxes
// opens the next column, anything else (no box moved, a shorter turn) stays in it.
std::vector<int> StepColumns()
{
    std::vector<int> columns;
    int column = 0, last = 0, direction = 0;
    for (int i = 0; i < kStepBars; ++i) {
        const int box = StepCloseOf(i);
        const int move = box - last;
        const int way = move > 0 ? 1 : -1;
        if (move != 0 && way == direction) {
            last = box;
        } else if (move != 0 && std::abs(move) >= 3) {
            ++column;
            direction = way;
            last = box;
        }
        columns.push_back(column);
    }
    return columns;
}

class PFigureReplayBase : public CommandWalk
{
protected:
    // The sample with the test's bars, its point-and-figure chart open and active, daily
    // columns of manual boxes of 1.
    void OpenZigZag() { OpenBars(kZigBars, ZigBarOf); }
    void OpenBars(int count, StoredBar (*barOf)(int))
    {
        ASSERT_NE(OpenSample([&](const QString& ws) { PutSampleBars(ws, count, barOf, ZigDayOf); }), nullptr);
        pf = OpenPFigure();
        ASSERT_NE(pf, nullptr);
        Activate(pf);
        ASSERT_TRUE(ClickRibbon(PFigureCmd::PeriodDaily));
        ASSERT_TRUE(ClickRibbon(PFigureCmd::Manual));
        Settle();
        ASSERT_NE(pf->Chart(), nullptr);
        ASSERT_EQ(pf->Series()->GetManualSize(), 1.0) << "boxes of 1";
    }
    ChartPFigureCtrl* Chart() const { return pf->Chart(); }
    GraphForm* Form() const { return Chart()->GetGraphForm(); }
    GraphAxis* ColumnAxis() const { return Form()->SelectAxis(QStringLiteral("PFigure")); }
    QRect Plot() const { return Form()->GetClientRectGraph().ToQRect(); }
    double Cursor() const { return Chart()->Replay().GetReplayCursor(); }
    // The view painted anew, and the chart's picture.
    QImage Painted()
    {
        pf->repaint();
        Settle();
        return Chart()->grab().toImage();
    }
    // A mode chosen on the ribbon.
    void ClickMode(int id)
    {
        ASSERT_TRUE(ClickRibbon(id));
        Settle();
    }
    // The ribbon's mark of a mode, brought up to date first.
    bool RibbonChecked(int id)
    {
        app->MainFrame()->UpdateCommandUI();
        QToolButton* button = RibbonButton(id);
        return button && button->isChecked();
    }
    // An entry of the chart's popup at the middle of its plot.
    void ChooseReplayEntry(UINT id)
    {
        QMenu* menu = RightClick(Chart(), Plot().center());
        ASSERT_NE(menu, nullptr);
        ChooseEntry(menu, id);
        menu->hide();
        Settle();
    }
    // A key on the horizontal scroll bar, as on a focused bar.
    void ScrollKey(Qt::Key key)
    {
        QTest::keyClick(pf->horizontalScrollBar(), key);
        Settle();
    }
    // The pixels of `image` within the plot and the columns' strip [x0, x1) that carry
    // the colour of a rising or a falling box (the glyphs' ink).
    int InkIn(const QImage& image, int x0, int x1) const
    {
        const GraphLabelPFigure* label = pf->Series()->SelectLabelPFigure();
        if (!label)
            return -1;
        const QColor up = COLORREF_ToQColor(label->BoxColorUp());
        const QColor down = COLORREF_ToQColor(label->BoxColorDown());
        const auto near = [](QRgb p, const QColor& c) {
            return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) < 90;
        };
        const QRect plot = Plot().intersected(image.rect());
        int ink = 0;
        for (int y = plot.top() + 1; y < plot.bottom(); ++y)
            for (int x = std::max(x0, plot.left() + 1); x < std::min(x1, plot.right()); ++x)
                ink += near(image.pixel(x, y), up) || near(image.pixel(x, y), down);
        return ink;
    }
    // The strip of a column: its cell's width from the column's place, less a pixel each side.
    std::pair<int, int> StripOf(int column) const
    {
        const int x = ColumnAxis()->Axis2devX(double(column), 0);
        return {x + 1, x + pf->GridSize() - 1};
    }
    // The right-most pixel column of the plot with ink (-1: none).
    int RightmostInk(const QImage& image) const
    {
        const QRect plot = Plot();
        for (int x = plot.right() - 1; x > plot.left(); --x)
            if (InkIn(image, x, x + 1) > 0)
                return x;
        return -1;
    }

    CVantroPFigureView* pf = nullptr;
};

class PFigureReplayColumns : public PFigureReplayBase
{
};

// With Replay on, the window of columns ends at the last column of the bars up to the
// cursor: the window that follows the end shows that column at the plot's right edge,
// and the horizontal scroll bar taken to its far end reaches no further. A Step brings
// the next column in, Rewind takes the columns after the limit away, and Replay off
// brings the whole range back.
TEST_F(PFigureReplayColumns, TheColumnWindowEndsAtTheColumnsUpToTheCursor)
{
    ASSERT_NO_FATAL_FAILURE(OpenZigZag());
    const int allColumns = ZigColumnOf(kZigBars - 1);
    const int visible = pf->Model().VisibleColumns();
    ASSERT_GT(visible, 10);
    ASSERT_LT(visible, allColumns / 3) << "the columns fill several windows";
    // The last column shown while the cursor stands at `cursor`.
    const auto lastColumn = [](double cursor) { return ZigColumnOf(LastBarUpTo(cursor, kZigBars)); };
    // The window's right end as painted: the column axis' upper limit.
    const auto windowEnd = [&] {
        Painted();
        return ColumnAxis()->GetViewLimitMax();
    };

    // Replay off: the latest columns.
    EXPECT_EQ(windowEnd(), double(allColumns + 1)) << "replay off";

    ClickMode(ChartBaseCmd::Replay);
    ASSERT_NE(Chart()->GetReplaySink(), 0u);
    const double c1 = Cursor();
    const int shown1 = lastColumn(c1);
    ASSERT_GT(shown1, visible) << "the columns shown fill more than the window";
    ASSERT_LT(shown1, allColumns - 5) << "the replay hides columns";
    {
        SCOPED_TRACE("replay on");
        EXPECT_EQ(windowEnd(), double(shown1 + 1)) << "last column shown " << shown1;
        // What the user sees: the last column shown stands at the plot's right edge, no
        // empty width right of it counts the columns that follow.
        const QImage image = Painted();
        const auto [x0, x1] = StripOf(shown1);
        EXPECT_GT(InkIn(image, x0, x1), 0) << "the last column shown is drawn";
        const int rightmost = RightmostInk(image);
        EXPECT_LT(Plot().right() - rightmost, 2 * pf->GridSize())
            << "empty width right of the last column: " << Plot().right() - rightmost << " pixels";
    }

    ChooseReplayEntry(ID_ReplayStep);
    const double c2 = Cursor();
    ASSERT_EQ(lastColumn(c2), shown1 + 1) << "the step shows the next bar, which opens a column";
    EXPECT_EQ(windowEnd(), double(shown1 + 2)) << "after a step";

    ChooseReplayEntry(ID_ReplayRewind);
    const double c3 = Cursor();
    const int shown3 = lastColumn(c3);
    ASSERT_LT(shown3, shown1 + 1);
    EXPECT_EQ(windowEnd(), double(shown3 + 1)) << "rewound";

    // The scroll bar's far end under replay: no later column.
    ScrollKey(Qt::Key_Home);
    EXPECT_LT(windowEnd(), double(shown3 + 1)) << "scrolled to the first columns";
    ScrollKey(Qt::Key_End);
    EXPECT_EQ(windowEnd(), double(shown3 + 1)) << "scrolled to the far end under replay";

    ClickMode(ChartBaseCmd::Replay);
    ASSERT_EQ(Chart()->GetReplaySink(), 0u);
    ScrollKey(Qt::Key_End);
    EXPECT_EQ(windowEnd(), double(allColumns + 1)) << "scrolled to the far end, replay off";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

// Where the pointer is when Move is chosen: over a rising or a falling column left of
// the cursor's, or over the cursor's own column while the cursor stands at its first bar.
enum class MoveTarget { RisingColumnLeft, FallingColumnLeft, CursorColumn };
struct MoveCase
{
    const char* name;
    MoveTarget target;
};

void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}

const MoveCase kMoveCases[] = {
    {.name = "RisingColumnLeftOfTheCursor", .target = MoveTarget::RisingColumnLeft},
    {.name = "FallingColumnLeftOfTheCursor", .target = MoveTarget::FallingColumnLeft},
    {.name = "TheCursorsColumnFromItsFirstBar", .target = MoveTarget::CursorColumn},
};

class PFigureReplayMove : public PFigureReplayBase, public ::testing::WithParamInterface<MoveCase>
{
protected:
    // The chart's popup over the middle of a column's cell, right-clicked down the cell
    // until the plot's own popup shows (a box under the pointer has a popup of its own);
    // its entry "Move", null when none showed.
    QAction* MoveEntryOver(int column)
    {
        const auto [x0, x1] = StripOf(column);
        const int x = (x0 + x1) / 2;
        for (int y = Plot().top() + 4; y < Plot().bottom() - 4; y += 6) {
            QMenu* popup = RightClick(Chart(), QPoint(x, y));
            for (QAction* a : popup ? Commands(popup) : QList<QAction*>())
                if (IdOf(a) == ID_ReplayMove)
                    return a;
        }
        return nullptr;
    }
    // The bar shown last: the last dated up to the cursor.
    int LastShownBar() const { return LastBarUpTo(Cursor(), kStepBars); }
};

// Replay on, the user right-clicks over a column and chooses Market Replay > Move: the
// entry is offered with the date of the column's last bar, the cursor goes there, the
// column is drawn and nothing of a later column; over the same column again Move is no
// longer offered (the cursor stands at that date already).
TEST_P(PFigureReplayMove, MoveTakesTheCursorToTheLastBarOfTheColumnUnderThePointer)
{
    const MoveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenBars(kStepBars, StepBarOf));
    const std::vector<int> columns = StepColumns();
    ASSERT_EQ(columns[0], 1);
    ASSERT_EQ(columns[3], 1) << "the first column holds four bars";
    ASSERT_EQ(columns[4], 2);
    ClickMode(ChartBaseCmd::Replay);
    ASSERT_NE(Chart()->GetReplaySink(), 0u);
    // The last bar of a column.
    const auto lastBarOf = [&](int column) {
        int last = -1;
        for (int i = 0; i < kStepBars; ++i)
            if (columns[i] == column)
                last = i;
        return last;
    };

    int target = 0;
    switch (c.target) {
    case MoveTarget::RisingColumnLeft:
    case MoveTarget::FallingColumnLeft: {
        // Rising columns are the odd ones (the first rises from nothing).
        target = columns[LastShownBar()] - 3;
        if ((target % 2 == 1) != (c.target == MoveTarget::RisingColumnLeft))
            --target;
        break;
    }
    case MoveTarget::CursorColumn:
        // Stepped on to a bar that opens its column: the column is shown up to that bar.
        for (int i = 0; i < 6 && columns[LastShownBar()] == columns[LastShownBar() - 1]; ++i)
            ChooseReplayEntry(ID_ReplayStep);
        target = columns[LastShownBar()];
        ASSERT_NE(columns[LastShownBar() - 1], target) << "the steps reached no column's first bar";
        break;
    }
    const int bar = lastBarOf(target);
    ASSERT_GT(target, 1);
    ASSERT_GE(bar, 0);
    ASSERT_NE(ZigDateOf(bar), Cursor()) << "the cursor stands away from the column's last bar";
    const auto [x0, x1] = StripOf(target);
    // The cell's middle, where the pointer goes, lies in the plot (the cursor's column may
    // stand at its right edge).
    ASSERT_GT(x0, Plot().left()) << "column " << target << " is in view";
    ASSERT_LT((x0 + x1) / 2, Plot().right()) << "column " << target << " is in view";

    QAction* move = MoveEntryOver(target);
    ASSERT_NE(move, nullptr) << "no Market Replay > Move over column " << target;
    ASSERT_TRUE(move->isEnabled()) << qPrintable(move->text()) << " not offered over column " << target
                                   << " (its last bar " << bar << ", cursor " << Cursor() << ")";
    EXPECT_EQ(move->text(), QStringLiteral("Move ") + ZigDayOf(bar).toString(QStringLiteral("yyyy-MM-dd")));
    move->trigger();
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return Cursor() == ZigDateOf(bar); }, 10000))
        << "the cursor is " << Cursor() << ", not " << ZigDateOf(bar) << " (bar " << bar << " of column " << target
        << ")";
    Settle();

    // What the user sees: the column drawn, no later column's cell in the plot inked.
    const QImage image = Painted();
    EXPECT_GT(InkIn(image, x0, x1), 0) << "column " << target << " is not drawn";
    int laterInked = 0, firstInked = -1;
    for (int later = target + 1; later <= columns.back(); ++later) {
        const auto [l0, l1] = StripOf(later);
        if (l0 >= Plot().right())
            break;
        const int ink = InkIn(image, l0, l1);
        if (ink > 0 && firstInked < 0)
            firstInked = later;
        laterInked += ink > 0;
    }
    EXPECT_EQ(laterInked, 0) << "later columns drawn, the first " << firstInked << " (moved to column " << target
                             << ")";

    // The cursor stands at the column's last bar now: Move over it has nothing to do.
    QAction* again = MoveEntryOver(target);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isEnabled()) << qPrintable(again->text()) << " offered at the cursor's own date";
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Pointers, PFigureReplayMove, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A road by which the view builds its charts anew: the data set changed in the store
// pane (bars imported, its dialog confirmed), or the ribbon's Refresh.
enum class Road { Import, Edit, Refresh };
// The mode switched on from the ribbon before it.
struct ModeCase
{
    const char* name;
    Road road;
    int mode;   // ChartBaseCmd::Replay or ChartBaseCmd::Inspect
};

void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

const ModeCase kModeCases[] = {
    {.name = "ReplayThenImport", .road = Road::Import, .mode = ChartBaseCmd::Replay},
    {.name = "ReplayThenDataSetDialog", .road = Road::Edit, .mode = ChartBaseCmd::Replay},
    {.name = "ReplayThenRefresh", .road = Road::Refresh, .mode = ChartBaseCmd::Replay},
    {.name = "InspectThenImport", .road = Road::Import, .mode = ChartBaseCmd::Inspect},
    {.name = "InspectThenDataSetDialog", .road = Road::Edit, .mode = ChartBaseCmd::Inspect},
    {.name = "InspectThenRefresh", .road = Road::Refresh, .mode = ChartBaseCmd::Inspect},
};

constexpr int kImported = 10;   // bars imported after the last

class PFigureRebuilt : public PFigureReplayBase, public ::testing::WithParamInterface<ModeCase>
{
protected:
    // The product store pane's tree item of a data set.
    QTreeWidgetItem* DataSetItem(ZQStoreView* pane, const std::function<bool(const QString&)>& wanted) const
    {
        CVantroTreeCtrl* tree = pane->TreeCtrl();
        tree->expandAll();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (pane->PopupFor(*it) == ZQStoreMenu::OHLCvs && wanted(pane->StoreNode(*it).GetName()))
                return *it;
        return nullptr;
    }
    // Ten more bars of the zig-zag after the last, imported into the chart's data set
    // with the product store pane's "OHLCvs Period Update..." and its importer's dialog.
    void ImportMore(ZQStoreView* pane, const QString& code)
    {
        QTreeWidgetItem* item = DataSetItem(pane, [&](const QString& name) { return name == code; });
        ASSERT_NE(item, nullptr) << code.toStdString();
        QByteArray text;
        for (int i = kZigBars; i < kZigBars + kImported; ++i)
            text += QStringLiteral("%1,%2,%3,%4,%5,%3,1000\n")
                        .arg(code, ZigDayOf(i).toString(QStringLiteral("yyyyMMdd")))
                        .arg(ZigCloseOf(i), 0, 'f', 2)
                        .arg(ZigCloseOf(i) + 0.5, 0, 'f', 2)
                        .arg(ZigCloseOf(i) - 0.5, 0, 'f', 2)
                        .toLatin1();
        QString summary;
        ASSERT_TRUE(ImportInPane(pane, item, ZQStoreCmd::PeriodUpdate, QStringLiteral("more.txt"), text, &summary));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000));
        EXPECT_TRUE(summary.contains(QStringLiteral("%1 record(s) written").arg(kImported))) << summary.toStdString();
    }
    // The data set's dialog opened with the product store pane's "Edit OHLCvs..." and
    // confirmed with OK, as the user does after looking at (or editing) its settings.
    void EditConfirmed(ZQStoreView* pane, const QString& code)
    {
        QTreeWidgetItem* item = DataSetItem(pane, [&](const QString& name) { return name == code; });
        ASSERT_NE(item, nullptr) << code.toStdString();
        prompt.AnswerDialog([](QDialog& d) { d.findChild<QPushButton*>(QString::number(IDOK))->click(); });
        ASSERT_TRUE(ShellFixture::ChooseInPane(pane, item, ZQStoreCmd::EditOHLCv));
        ASSERT_TRUE(VantroTest::PumpUntil([&] { return prompt.PendingAnswers() == 0; }, 20000));
    }
    // Moves the pointer to a client point of the chart, as the mouse does.
    void MoveTo(const QPoint& point)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(Chart()->mapToGlobal(point)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Chart(), &move);
        Settle();
    }
};

// The data set changes while a mode is on, or the user chooses Refresh: the view builds
// its chart anew, and the new chart is in the mode the ribbon still shows on. Under replay it keeps the cursor and
// the limit, and draws nothing of a bar after the cursor (not the later columns, not
// the imported bars); under inspection the pointer over the plot shows the read-out.
TEST_P(PFigureRebuilt, TheNewChartTakesTheModesTheRibbonShows)
{
    const ModeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenZigZag());
    ClickMode(c.mode);
    ASSERT_TRUE(RibbonChecked(c.mode));
    if (c.mode == ChartBaseCmd::Replay)
        ASSERT_NE(Chart()->GetReplaySink(), 0u);
    else
        ASSERT_NE(Chart()->GetInspectSink(), 0u);
    const double cursor = Cursor(), limit = Chart()->Replay().GetReplayLimit();
    const int lastShown = LastBarUpTo(cursor, kZigBars);
    if (c.mode == ChartBaseCmd::Replay) {
        ASSERT_GT(lastShown, 0);
        ASSERT_LT(lastShown, kZigBars - 5) << "the replay hides bars";
    }

    ZQStoreView* pane = ProductStorePane();
    ASSERT_NE(pane, nullptr);
    const DovraField dataSet = pf->Doc().GetOHLCvsDSet_r();
    ASSERT_TRUE(dataSet);
    const QString code = dataSet.GetName();
    // The chart's window goes when the view builds its charts anew.
    QPointer<QWidget> oldWindow = Chart()->GetChartWindow();
    ASSERT_FALSE(oldWindow.isNull());
    cancelScope.reset();   // the scripted prompt answers the store pane's dialogs
    switch (c.road) {
    case Road::Import: ASSERT_NO_FATAL_FAILURE(ImportMore(pane, code)); break;
    case Road::Edit: ASSERT_NO_FATAL_FAILURE(EditConfirmed(pane, code)); break;
    case Road::Refresh: ASSERT_TRUE(ClickRibbon(PFigureCmd::Refresh)); break;
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return oldWindow.isNull(); }, 20000)) << "the chart was not built anew";
    Settle();
    ASSERT_NE(Chart(), nullptr);
    const int bars = c.road == Road::Import ? kZigBars + kImported : kZigBars;
    ASSERT_EQ(pf->Series()->UnitItems(5).size(), size_t(bars)) << "the bars read anew";

    EXPECT_TRUE(RibbonChecked(c.mode)) << "the ribbon shows the mode on";
    if (c.mode == ChartBaseCmd::Replay) {
        EXPECT_NE(Chart()->GetReplaySink(), 0u) << "the new chart is in the replay";
        EXPECT_EQ(Cursor(), cursor);
        EXPECT_EQ(Chart()->Replay().GetReplayLimit(), limit);
        // Nothing right of the last column shown: the strips of the later columns (those
        // in the plot) carry no box.
        const QImage image = Painted();
        int hiddenInk = 0, inPlot = 0, firstInked = -1;
        for (int bar = lastShown + 1; bar < bars; ++bar) {
            const int column = ZigColumnOf(bar);
            if (column == ZigColumnOf(lastShown))
                continue;
            const auto [x0, x1] = StripOf(column);
            if (x1 <= Plot().left() || x0 >= Plot().right())
                continue;
            ++inPlot;
            const int ink = InkIn(image, x0, x1);
            if (ink > 0 && firstInked < 0)
                firstInked = column;
            hiddenInk += ink;
        }
        EXPECT_EQ(hiddenInk, 0) << inPlot << " later columns in the plot, the first drawn: " << firstInked
                                << " (last column shown " << ZigColumnOf(lastShown) << ")";
        const auto [x0, x1] = StripOf(ZigColumnOf(lastShown));
        EXPECT_GT(InkIn(image, x0, x1), 0) << "the last column shown is drawn";
    } else {
        EXPECT_NE(Chart()->GetInspectSink(), 0u) << "the new chart inspects";
        const QRect plot = Plot();
        MoveTo(QPoint(plot.center().x(), plot.center().y()));
        const ChartCtrl::SInspectReadout& readout = Chart()->GetInspectReadout();
        EXPECT_FALSE(readout.box.isEmpty()) << "no read-out under the pointer";
        EXPECT_TRUE(readout.lines.value(0).startsWith(QStringLiteral("X: "))) << readout.lines.join(u'|').toStdString();
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Roads, PFigureRebuilt, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// The day's column: the data set's first and last day under the replay cursor, in
// every bar unit of the ribbon and every way of sizing the boxes. The bars: 300 weekdays
// from Monday 7 September 2026 to Friday 29 October 2027, closing on a saw between 100
// and 130 (up 30 over 40 days, down over the next 40), so every unit turns columns.
// Each coarser bar is dated by its period's start (a Sunday, the 1st of a month, of a
// quarter, of a year), so the last day lies inside the last bar's period, after its date;
// in days the first day is the first bar's own date.
constexpr int kSawBars = 300;

StoredBar SawBarOf(int i)
{
    StoredBar bar;
    bar.nDate = BarPeriodStart(ZigDayOf(i), BarPeriod::Daily);
    const int phase = i % 80;
    bar.dClose = 100.0 + 0.75 * (phase < 40 ? phase : 80 - phase);
    bar.dOpen = bar.dClose;
    bar.dHigh = bar.dClose + 0.5;
    bar.dLow = bar.dClose - 0.5;
    bar.dVolume = 1000.0;
    return bar;
}

struct DayColumnCase
{
    const char* name;
    int unit;   // the ribbon's period button
    int boxes;  // the ribbon's box-sizing button
    bool lastDay;
};

void PrintTo(const DayColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

class PFigureDayColumn : public PFigureReplayBase, public ::testing::WithParamInterface<DayColumnCase>
{
};

// The replay cursor (kept with the chart, as a saved workspace brings it) stands on the
// first or the last day of the data set; Replay on from the ribbon. The cursor's line
// stands in the plot on the column drawn on that day: on the first day the first
// column, on the last day the last bar's.
TEST_P(PFigureDayColumn, TheReplayLineStandsOnTheDaysColumn)
{
    const DayColumnCase& c = GetParam();
    ASSERT_NE(OpenSample([&](const QString& ws) { PutSampleBars(ws, kSawBars, SawBarOf, ZigDayOf); }), nullptr);
    pf = OpenPFigure();
    ASSERT_NE(pf, nullptr);
    Activate(pf);
    ASSERT_TRUE(ClickRibbon(c.unit));
    // The chart opens with traditional boxes; the other ways are chosen on the ribbon.
    if (c.boxes != PFigureCmd::Traditional)
        ASSERT_TRUE(ClickRibbon(c.boxes));
    Settle();
    ASSERT_NE(pf->Chart(), nullptr);
    ASSERT_EQ(pf->Model().PeriodUnits(), c.unit - PFigureCmd::PeriodFirst + 1);
    const int method = c.boxes == PFigureCmd::Manual ? PFigure_Manual
                       : c.boxes == PFigureCmd::Percent ? PFigure_Percent
                                                        : PFigure_Traditional;
    ASSERT_EQ(pf->Series()->GetCalcType(), method);
    const double day = ZigDateOf(c.lastDay ? kSawBars - 1 : 0);
    Chart()->Replay().SetReplayLimit(day);
    Chart()->Replay().SetReplayCursor(day);
    ClickMode(ChartBaseCmd::Replay);
    ASSERT_NE(Chart()->GetReplaySink(), 0u);
    ASSERT_EQ(Cursor(), day);

    Painted();
    const int line = Chart()->GetOverlayLine(ChartLine_ReplayCursor);
    const QRect plot = Plot();
    ASSERT_TRUE(line >= plot.left() && line <= plot.right())
        << "the cursor's line at x " << line << ", the plot " << plot.left() << ".." << plot.right();
    // The day's column: the first bar opens column 1 whatever the boxes; the last day
    // lies in the column the last bar stands in.
    const auto bars = pf->Series()->UnitItems<PFigureItem>(pf->Model().PeriodUnits());
    ASSERT_FALSE(bars.empty());
    const int column = c.lastDay ? int(bars[bars.size() - 1]->column) : 1;
    ASSERT_GE(column, 1);
    const auto [x0, x1] = StripOf(column);
    EXPECT_GE(line, x0 - 1) << "column " << column;
    EXPECT_LE(line, x1 + 1) << "column " << column;
    EXPECT_EQ(ErrorMessages().join(u'\n').toStdString(), std::string());
}

#define PF_DAY_ROWS(unitName, unitId)                                                                              \
    DayColumnCase{.name = unitName "_Traditional_FirstDay", .unit = unitId, .boxes = PFigureCmd::Traditional,     \
                  .lastDay = false},                                                                              \
        DayColumnCase{.name = unitName "_Traditional_LastDay", .unit = unitId, .boxes = PFigureCmd::Traditional,  \
                      .lastDay = true},                                                                           \
        DayColumnCase{.name = unitName "_Manual_FirstDay", .unit = unitId, .boxes = PFigureCmd::Manual,           \
                      .lastDay = false},                                                                          \
        DayColumnCase{.name = unitName "_Manual_LastDay", .unit = unitId, .boxes = PFigureCmd::Manual,            \
                      .lastDay = true},                                                                           \
        DayColumnCase{.name = unitName "_Percent_FirstDay", .unit = unitId, .boxes = PFigureCmd::Percent,         \
                      .lastDay = false},                                                                          \
        DayColumnCase{.name = unitName "_Percent_LastDay", .unit = unitId, .boxes = PFigureCmd::Percent,          \
                      .lastDay = true}

const DayColumnCase kDayColumnCases[] = {
    PF_DAY_ROWS("Daily", PFigureCmd::PeriodDaily),         PF_DAY_ROWS("Weekly", PFigureCmd::PeriodWeekly),
    PF_DAY_ROWS("Monthly", PFigureCmd::PeriodMonthly),     PF_DAY_ROWS("Quarterly", PFigureCmd::PeriodQuarterly),
    PF_DAY_ROWS("Yearly", PFigureCmd::PeriodYearly),
};
#undef PF_DAY_ROWS

INSTANTIATE_TEST_SUITE_P(UnitsAndBoxes, PFigureDayColumn, ::testing::ValuesIn(kDayColumnCases),
                         [](const ::testing::TestParamInfo<DayColumnCase>& info) { return std::string(info.param.name); });

} // namespace
