// The point-and-figure window on a real product store and workspace: the first
// update on fixture nodes, the box-size styles and edits, the grid from the
// font, the windows moved by scroll codes and the wheel, per-unit and per-style
// starts, and the state kept in the node across a close and reopen.
#include "CVantroPFigureView.h"
#include "PumpSettled.h"
#include "PFigureGrid.h"

#include "../ZQStore/ZQStoreTestSupport.h"
#include "TestSupport.h"

#include "Controls/ChartPFigureCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "ObjectModel/GraphLegend.h"

#include "DovrauiDate.h"
#include "DovrauiMessage.h"
#include "DovrauiWeb.h"
#include "DovrauiPump.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"
#include "VantroMgr.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <cfloat>
#include <memory>

using namespace ZQTest;

namespace {

// Fixture that fills the data set from StoreFixture with two years of weekday bars and gives each
// test an empty workspace with one chart node. A test lists the node's children with AddChildren,
// then calls Open, and from then on drives the view and reads back its model, its series and the
// state it wrote under the node. Children added after Open are not part of what that view was
// built from.
class PFigureView : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: m_set, filled just below, belongs to it.
        StoreFixture::SetUp();
        // Weekdays of 2019 and 2020 swinging 100 -> 110 -> 100 every ten
        // bars: a new column at every swing.
        COleDateTime d(2019, 1, 1, 0, 0, 0);
        // Counts the bars, not the calendar days, so a weekend does not advance the swing.
        int n = 0;
        // 731 days are the 365 of 2019 and the 366 of the leap year 2020, so the last day tried is
        // 31 December 2020.
        for (int i = 0; i < 731; ++i, d = COleTime_AddDays(d, 1))
            if (d.GetDayOfWeek() != 1 && d.GetDayOfWeek() != 7) {
                // The phase runs 0 to 9 and folds back after 5: phase 3 closes at 106, phase 5 at
                // 110, phase 7 at 100 + 2 * (10 - 7) = 106, and phase 0 starts again at 100. The
                // highest close of 110 is the limit the manual box size test relies on.
                const int phase = n++ % 10;
                AddBar(m_set, d.GetYear(), d.GetMonth(), d.GetDay(), 100.0 + 2.0 * (phase <= 5 ? phase : 10 - phase));
            }
        m_set.r_Attr().DeclareItem(QStringLiteral("StockName")).r_data() = QStringLiteral("Alpha Beta Co");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its workspace.
        ASSERT_TRUE(m_wsDir.isValid());
        m_ws.reset(VantroMgr::Factory(m_wsDir.filePath(QStringLiteral("w.Vdeskws")), VantroMgr::ModeCreate));
        ASSERT_TRUE(m_ws);
        m_chart = m_ws->GetRoot().DeclareItem(QStringLiteral("ABC P&F"));
        m_chart.r_Attr().DeclareItem(QStringLiteral("$PFigure"));
        // The first part of the path names the store, the rest the nodes down to the data set. Two
        // tests replace it to make the lookup fail.
        m_chart.r_Attr().DeclareItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ\\ABC");
    }
    // The view goes first, while the workspace, the chart node and the store it was opened on
    // still exist.
    void TearDown() override { m_view.reset(); }
    // Appends the names to the node's ViewList in the order given, repeated names included. To be
    // called before Open.
    void AddChildren(std::initializer_list<const char*> names)
    {
        DovraField list = m_chart.DeclareItem(QStringLiteral("ViewList"));
        for (const char* name : names)
            list.r_Desc().PushBack(QString::fromLatin1(name));
    }
    // Opens the chart node in a new view and brings it to the given size. Returns null when the
    // opener gives no window. The pointer is only borrowed: m_view owns the view, so another Open
    // or a reset of m_view ends it.
    CVantroPFigureView* Open(int width = 400, int height = 300)
    {
        // Handing the new view straight to reset() would destroy the old one only after the new
        // one was built, and two views would share the node for a moment.
        m_view.reset();
        // The document path carries the workspace's address and the node's position in it, so both
        // must stay valid through this call.
        QWidget* w = ChartViews_OpenPFigureView(m_ws.get(), DocOpenPath(WPARAM(m_ws.get()), LPARAM(m_chart.GetQelpos())));
        m_view.reset(static_cast<CVantroPFigureView*>(w));
        if (m_view) {
            m_view->resize(width, height);
            // Painting into a pixmap brings the layout up to date without showing a window, so the
            // tests read a model that has seen the final size.
            m_view->grab();
        }
        return m_view.get();
    }
    // Selects and does not declare, so looking at the state cannot create it.
    DovraField State() const { return m_chart.SelectItem(QStringLiteral("CPFigureChartView")); }
    // Walks down to the node of the Day unit, below which each box style used has an item of its
    // own, such as Percent.
    DovraField DayNode() const
    {
        return State().r_Attr().SelectItem(QStringLiteral("VantroChartView")).r_Attr().SelectItem(QStringLiteral("PeriodUnits"))
            .r_Attr().SelectItem(QStringLiteral("Day"));
    }

    // Declared before m_ws and so destroyed after it: the workspace is closed before its directory
    // is deleted.
    QTemporaryDir m_wsDir;
    std::unique_ptr<VantroMgr> m_ws;
    // Belongs to the manager in m_ws; when that is replaced, the node must be selected again.
    DovraField m_chart;
    // Declared last, so even without TearDown it would be destroyed before the workspace.
    std::unique_ptr<CVantroPFigureView> m_view;
};

} // namespace

// Checks which children become charts, how their ids are counted and what opening does to the node
// itself. Of the three children two count, as the name is matched without regard to case and OHLCv
// is no point-and-figure chart.
TEST_F(PFigureView, OneChartPerPFigureChildWithItsOwnIdCount)
{
    AddChildren({"PFigure", "OHLCv", "pfigure"});
    // Put there only to be removed: opening the view deletes this item from the node.
    m_chart.r_Desc().PushBack(QStringLiteral("ShadeList"));
    // Set up before Open, so that events raised while the view is being built are counted too.
    QelpeventCapture capture;
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(capture.Count(), 0u);
    ASSERT_EQ(view->Charts().size(), 2u);
    EXPECT_EQ(view->Charts()[0]->GetCtrlID(), 20001u);
    EXPECT_EQ(view->Charts()[1]->GetCtrlID(), 20002u);
    // The legend counts on its own.
    EXPECT_EQ(view->LegendId(), 20001u);
    // The commands act on the last chart built.
    EXPECT_EQ(view->Chart(), view->Charts()[1]);
    ASSERT_TRUE(view->Series());
    EXPECT_EQ(view->Chart()->PriceSeries(), view->Series());
    EXPECT_FALSE(m_chart.Exists(QStringLiteral("ShadeList")));
    // SetUp wrote the path to the DataSetPath attribute alone; opening has copied it into the
    // node's own value.
    EXPECT_EQ(m_chart.r_data().c_wstr(), QStringLiteral("Prices\\Land1\\XYZ\\ABC"));
    EXPECT_EQ(view->Legend()->Code(), QStringLiteral("ABC"));
    EXPECT_EQ(view->Legend()->StockName(), QStringLiteral("Alpha Beta Co"));
    // Columns were made: the window lies inside them.
    EXPECT_GT(view->Model().LastX() - view->Model().FirstX(), 50.0);
    // Prices swing over ten points, so the boxes must span more than one level.
    EXPECT_GT(view->Model().HighY(), view->Model().LowY());
}

// Like a price chart, a chart opens on its latest columns, with their boxes in view.
TEST_F(PFigureView, ANewChartOpensOnItsLatestColumns)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    const PFigureViewModel& m = view->Model();
    // With fewer columns than fit, the window could not start at the last column less the visible
    // ones, and the checks below would mean nothing.
    ASSERT_GT(m.LastX() - m.FirstX(), double(m.VisibleColumns()));
    // With a last column at 100 and 20 columns visible, the window would run from 80 to 100.
    EXPECT_EQ(m.ZoomPeriodMin(), m.LastX() - m.VisibleColumns());
    EXPECT_EQ(m.PeriodEnd(), m.LastX());
    // The boxes of the last column are in the vertical window.
    double low = 0.0, high = 0.0;
    // One column is one unit wide, so this range covers just the last one.
    view->Series()->SummariseLimitsX(m.LastX() - 1.0, m.LastX(), low, high);
    ASSERT_GT(low, -DBL_MAX);
    // The lower edge belongs to the window and the upper one does not, hence the strict comparison
    // for the high.
    EXPECT_GE(low, m.ZoomPRangeMin());
    EXPECT_LT(high, m.RangeEnd());
    // The scroll bar follows the window.
    QScrollBar* h = view->horizontalScrollBar();
    EXPECT_GT(h->maximum(), 0);
    // The bar has its own integer range, so the expected value is scaled by the grid's function
    // and not compared with the column number.
    EXPECT_EQ(h->value(), PFigureGrid::ScrollPosition(h->minimum(), h->maximum(), m.ZoomPeriodMin(), m.FirstX(),
                                                      m.LastX() - m.FirstX()));
}

// Follows one font change through grid, model and series. The grid is the side of a box in pixels,
// and the visible columns and rows are the viewport divided by it.
TEST_F(PFigureView, TheGridFollowsTheFontAndNeverFallsBelowOne)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(400, 300);
    ASSERT_TRUE(view && view->Chart());
    const int grid = view->GridSize();
    EXPECT_GE(grid, 1);
    // Integer division, so a box cut off at the edge does not count: 390 pixels at a grid of 16
    // give 24 columns, with 6 pixels left over.
    EXPECT_EQ(view->Model().VisibleColumns(), view->viewport()->width() / grid);
    EXPECT_EQ(view->Model().VisibleRows(), view->viewport()->height() / grid);
    // The series keeps a copy of the grid size, which must change together with the view's.
    EXPECT_EQ(view->Series()->GetGridSize(), unsigned(grid));

    // A larger font from the property pane: a larger grid, fewer columns.
    LOGFONTcrx big = PFigureViewModel::DefaultFont();
    // In a LOGFONT a negative height asks for the height of the characters themselves, so -40 is a
    // large font and not an invalid one.
    big.font.lfHeight = -40;
    // The property pane hands over a named item with the font structure as a blob; the name
    // decides whether the grid is computed again.
    DovraField edited(QStringLiteral("FontPFigure"), DovraData(&big, sizeof big, DovraType_Blob));
    EXPECT_EQ(view->On_VantroProperties(&edited, 0, 0), 1);
    EXPECT_GT(view->GridSize(), grid);
    EXPECT_EQ(view->Model().Font().font.lfHeight, -40);
    // The width is read again, as a new grid may also change the viewport.
    EXPECT_EQ(view->Model().VisibleColumns(), view->viewport()->width() / view->GridSize());

    // A font one pixel high would give a grid of 0 or less.
    LOGFONTcrx tiny = PFigureViewModel::DefaultFont();
    tiny.font.lfHeight = -1;
    DovraField small(QStringLiteral("FontPFigure"), DovraData(&tiny, sizeof tiny, DovraType_Blob));
    view->On_VantroProperties(&small, 0, 0);
    // The lower limit of 1 also keeps the division in the next check from dividing by zero.
    EXPECT_GE(view->GridSize(), 1);
    EXPECT_EQ(view->Model().VisibleColumns(), view->viewport()->width() / view->GridSize());

    // Another item of the list only repaints.
    DovraField other(QStringLiteral("Something"), DovraData(1));
    const int before = view->GridSize();
    // An item of another name is answered with 1 as well, so the result does not tell whether
    // anything changed.
    EXPECT_EQ(view->On_VantroProperties(&other, 0, 0), 1);
    EXPECT_EQ(view->GridSize(), before);
}

// A box style reaches the view in two ways: a ribbon command takes effect before OnCommand
// returns, a choice from the chart's menu only once its posted command has run. Either way the
// model's FormatID, the series' calculation type and the size edits must agree.
TEST_F(PFigureView, BoxStylesFromTheRibbonAndFromTheChartsMenu)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Series());
    // A new chart starts with calculation type 4; Percent turns it into 7 and Manual into 5.
    EXPECT_EQ(view->Series()->GetCalcType(), 4);
    bool enabled = false, checked = false;
    ASSERT_TRUE(view->OnCommand(PFigureCmd::Percent));
    EXPECT_EQ(view->Model().FormatID(), 32920u);
    EXPECT_EQ(view->Series()->GetCalcType(), 7);
    // The choice is written to the node at once, not first when the view closes.
    EXPECT_EQ(State().r_Attr().SelectItem(QStringLiteral("FormatID")).r_data().c_uint(), 32920u);
    view->OnUpdateCommand(PFigureCmd::Percent, enabled, checked);
    EXPECT_TRUE(checked);
    // The size edits follow the style: Percent enables the percent size and disables the box size.
    view->OnUpdateCommand(PFigureCmd::PercentSize, enabled, checked);
    EXPECT_TRUE(enabled);
    view->OnUpdateCommand(PFigureCmd::BoxSize, enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(DayNode().Exists(QStringLiteral("Percent")));

    // The chart's menu posts the choice; the view's own command applies it.
    DovraField choice(QStringLiteral("PFigureCtrl"));
    // The choice is told by the name of the child item, not by a value.
    choice.DeclareItem(QStringLiteral("manual"));
    EXPECT_EQ(view->On_CtrlPFigure(&choice, 0, 0), 1);
    // Has to be read before the next check lets posted messages run.
    EXPECT_EQ(view->Model().FormatID(), 32920u);   // posted, not yet run
    EXPECT_SOON_EQ(view->Model().FormatID(), 32922u);
    EXPECT_EQ(view->Series()->GetCalcType(), 5);
    view->OnUpdateCommand(PFigureCmd::BoxSize, enabled, checked);
    EXPECT_TRUE(enabled);
}

// A percent size outside 1.0 to 10.0 is not refused: the command is answered with true, one event
// explains the range, and the nearest limit is used.
TEST_F(PFigureView, PercentSizeOutsideItsRangeIsReportedAndClamped)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Series());
    // The percent size edit is enabled under this style.
    view->OnCommand(PFigureCmd::Percent);
    {
        // Each block has a capture of its own, so its count starts at zero.
        QelpeventCapture capture;
        EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::PercentSize, QStringLiteral("0.5")));
        ASSERT_EQ(capture.Count(), 1u);
        const Qelpevent e = capture.Events()[0];
        EXPECT_EQ(e.GetModule(), QStringLiteral("CPFigureChartView::OnEditPercentBoxSize"));
        // The value is printed with six decimals and the limits with one, as the text is compared
        // exactly.
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Percentage 0.500000 outside of range (1.0 to 10.0)"));
        EXPECT_EQ(e.GetAdvice(), QStringList({QStringLiteral("Percentages less than 1.0 produce exceptionally large charts"),
                                              QStringLiteral("Percentages greater than 10.0 filter out far to much detail")}));
    }
    // 0.5 became the lower limit, and the edit shows it with two decimals.
    EXPECT_EQ(view->Series()->GetPercentSize(), 1.0);
    EXPECT_EQ(view->CommandText(PFigureCmd::PercentSize), QStringLiteral("1.00"));
    {
        // An empty edit reads 0: the same report.
        QelpeventCapture capture;
        view->OnCommandEdit(PFigureCmd::PercentSize, QString());
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Percentage 0.000000 outside of range (1.0 to 10.0)"));
    }
    {
        QelpeventCapture capture;
        EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::PercentSize, QStringLiteral("2.5")));
        // The upper limit belongs to the range, so 10 raises no event.
        EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::PercentSize, QStringLiteral("10")));
        EXPECT_EQ(capture.Count(), 0u);
    }
}

// Unlike the percent size, a manual box size that does not fit is refused: the result is false, no
// event is raised and the old size stays.
TEST_F(PFigureView, ManualBoxSizeAboveTheHighestCloseOrNotAboveZeroIsIgnored)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Series());
    view->OnCommand(PFigureCmd::Manual);
    // Spans all the edits below, the refused ones included; the count at the end shows that none
    // of them raised an event.
    QelpeventCapture capture;
    EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("2.5")));
    EXPECT_EQ(view->Series()->GetManualSize(), 2.5);
    EXPECT_EQ(view->CommandText(PFigureCmd::BoxSize), QStringLiteral("2.50"));
    // The highest close is 110.
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("111")));
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("0")));
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("-3")));
    // NaN compares false with every number, so a plain test for zero or less would let it through.
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("nan")));
    // Still the size from the first edit, after four refusals.
    EXPECT_EQ(view->Series()->GetManualSize(), 2.5);
    // A size equal to the highest close is accepted; only a larger one is refused.
    EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::BoxSize, QStringLiteral("110")));
    EXPECT_EQ(capture.Count(), 0u);
}

// The text is read with its prefix, so 0x10 means 16. An accepted count must reach the model, the
// node and the series; a refused one leaves all of them alone.
TEST_F(PFigureView, ReversalsTakeTheBaseFromTheText)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Series());
    EXPECT_TRUE(view->OnCommandEdit(PFigureCmd::Reversals, QStringLiteral("0x10")));
    EXPECT_EQ(view->Model().Reversals(), 16u);
    EXPECT_EQ(State().r_Attr().SelectItem(QStringLiteral("Reversals")).r_data().c_uint(), 16u);
    EXPECT_EQ(view->Series()->GetReversals(), 16u);
    // 0 and 100 are both reachable with the spin buttons.
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::Reversals, QStringLiteral("0")));
    EXPECT_FALSE(view->OnCommandEdit(PFigureCmd::Reversals, QStringLiteral("100")));
    // The refused 0 and 100 have not replaced the 16, and the edit shows it in decimal whatever
    // base was typed.
    EXPECT_EQ(view->Model().Reversals(), 16u);
    EXPECT_EQ(view->CommandText(PFigureCmd::Reversals), QStringLiteral("16"));
}

// Calls the view's scroll handlers directly and follows the start of each window. Horizontal
// starts are counted in columns from FirstX, vertical ones in boxes from LowY.
TEST_F(PFigureView, ScrollCodesAndTheWheelMoveTheWindows)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    // A reference to the live model, so each check below sees the state after the latest scroll.
    PFigureViewModel& m = view->Model();
    const int columns = m.VisibleColumns();
    ASSERT_GT(m.LastX() - m.FirstX(), double(columns));
    view->OnHScroll(PFigureGrid::Bottom, 0);
    EXPECT_EQ(m.ZoomPeriodMin(), m.LastX() - columns);
    EXPECT_EQ(m.PeriodEnd(), m.LastX());
    // The bar follows: at the end of its range, within a rounding step.
    QScrollBar* h = view->horizontalScrollBar();
    EXPECT_GT(h->maximum(), 0);
    EXPECT_EQ(h->value(), PFigureGrid::ScrollPosition(h->minimum(), h->maximum(), m.ZoomPeriodMin(), m.FirstX(),
                                                      m.LastX() - m.FirstX()));
    view->OnHScroll(PFigureGrid::LineUp, 0);
    // One line is one column back from the end position.
    EXPECT_EQ(m.ZoomPeriodMin(), m.LastX() - columns - 1);
    view->OnHScroll(PFigureGrid::Top, 0);
    EXPECT_EQ(m.ZoomPeriodMin(), m.FirstX());
    // Past the end the start comes back below the last column.
    for (int i = 0; i < 3; ++i)
        view->OnHScroll(PFigureGrid::Bottom, 0);
    // A step beyond the end position may leave columns empty on the right, but the start must stay
    // left of LastX.
    view->OnHScroll(PFigureGrid::LineDown, 0);
    view->OnHScroll(PFigureGrid::LineDown, 0);
    EXPECT_LT(m.ZoomPeriodMin(), m.LastX());

    // The wheel moves only the vertical window, by whole notches.
    ASSERT_GT(m.HighY() - m.LowY(), 4.0);
    view->OnVScroll(PFigureGrid::Top, 0);
    m.SetZoomPRangeMin(m.LowY() + 3.0);
    const double period = m.ZoomPeriodMin();
    // A notch is 120, so 119 is less than one and moves nothing.
    view->OnMouseWheel(119);
    EXPECT_EQ(m.ZoomPRangeMin(), m.LowY() + 3.0);
    // Two full notches take the start from LowY + 3 to LowY + 1. The 119 from before was not saved
    // up: added to -240 it would leave -121, a single notch.
    view->OnMouseWheel(-240);
    EXPECT_EQ(m.ZoomPRangeMin(), m.LowY() + 1.0);
    EXPECT_EQ(m.ZoomPeriodMin(), period);
    // Below the lowest box: back to it.
    view->OnMouseWheel(-600);
    EXPECT_EQ(m.ZoomPRangeMin(), m.LowY());
}

// Keys pressed in the chart window reach the view's scroll actions: each moves the window
// as its scroll code does.
TEST_F(PFigureView, KeysTakeTheScrollBarsActions)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    PFigureViewModel& m = view->Model();
    // The keys are sent to the chart's own window and not to the view, so the test covers the way
    // from one to the other.
    QWidget* chart = view->Chart()->GetChartWindow();
    ASSERT_NE(chart, nullptr);
    // sendEvent returns after the event was handled, so the model can be read right away. A widget
    // that has no use for a key ignores it, which shows in the returned flag.
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &e);
        return e.isAccepted();
    };
    const int columns = m.VisibleColumns();
    ASSERT_TRUE(press(Qt::Key_Home));
    EXPECT_EQ(m.ZoomPeriodMin(), m.FirstX());
    ASSERT_TRUE(press(Qt::Key_Right));
    EXPECT_EQ(m.ZoomPeriodMin(), m.FirstX() + 1.0);
    ASSERT_TRUE(press(Qt::Key_End));
    EXPECT_EQ(m.ZoomPeriodMin(), m.LastX() - columns);
    ASSERT_TRUE(press(Qt::Key_Left));
    EXPECT_EQ(m.ZoomPeriodMin(), m.LastX() - columns - 1.0);
    ASSERT_TRUE(press(Qt::Key_PageUp));
    // How far a page goes is left open; it must only be more than nothing.
    EXPECT_LT(m.ZoomPeriodMin(), m.LastX() - columns - 1.0);
    // Back to the start first, so that the page down has room to move.
    ASSERT_TRUE(press(Qt::Key_Home));
    ASSERT_TRUE(press(Qt::Key_PageDown));
    EXPECT_GT(m.ZoomPeriodMin(), m.FirstX());
    // Up and down move the vertical window by a box.
    ASSERT_GT(m.HighY() - m.LowY(), 3.0);
    m.SetZoomPRangeMin(m.LowY() + 2.0);
    // Down adds one box to the start, from LowY + 2 to LowY + 3, and Up takes it off again.
    ASSERT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(m.ZoomPRangeMin(), m.LowY() + 3.0);
    ASSERT_TRUE(press(Qt::Key_Up));
    EXPECT_EQ(m.ZoomPRangeMin(), m.LowY() + 2.0);
}

// The start of the horizontal window is remembered for each pair of period unit and box style. The
// test leaves different starts under several pairs and returns to them in another order.
TEST_F(PFigureView, EveryUnitAndStyleRestoresItsOwnWindow)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    PFigureViewModel& m = view->Model();
    view->OnHScroll(PFigureGrid::Bottom, 0);
    const double daily = m.ZoomPeriodMin();
    // The daily start must differ from the first column, or restoring it could not be told from a
    // reset.
    ASSERT_GT(daily, m.FirstX());
    // Fourth of the period commands; Daily is the last of them.
    view->OnCommand(PFigureCmd::PeriodFirst + 3);   // Weekly
    EXPECT_EQ(m.PeriodUnits(), 4);
    view->OnHScroll(PFigureGrid::Top, 0);
    const double weekly = m.ZoomPeriodMin();
    view->OnCommand(PFigureCmd::PeriodLast);        // Daily
    EXPECT_EQ(m.ZoomPeriodMin(), daily);
    // Within one unit, per style.
    view->OnCommand(PFigureCmd::Percent);
    // Moves the window under Percent alone; the start kept for Traditional must not follow.
    view->OnHScroll(PFigureGrid::Top, 0);
    EXPECT_EQ(m.ZoomPeriodMin(), m.FirstX());
    view->OnCommand(PFigureCmd::Traditional);
    EXPECT_EQ(m.ZoomPeriodMin(), daily);
    // The weekly start was left while Traditional was the style, so it returns only now that this
    // style is chosen again.
    view->OnCommand(PFigureCmd::PeriodFirst + 3);
    EXPECT_EQ(m.ZoomPeriodMin(), weekly);
}

// Takes a changed chart through close, save and reopen, and expects style, reversals, unit and
// window start to come back from the file.
TEST_F(PFigureView, StateIsKeptInTheNodeAcrossCloseAndReopen)
{
    AddChildren({"PFigure"});
    CVantroPFigureView* view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    view->OnCommand(PFigureCmd::Manual);
    view->OnCommandEdit(PFigureCmd::Reversals, QStringLiteral("5"));
    view->OnHScroll(PFigureGrid::Bottom, 0);
    // One column before the end position, because a new chart opens exactly at the end: a start
    // that was lost would otherwise look like one restored.
    view->OnHScroll(PFigureGrid::LineUp, 0);
    const double start = view->Model().ZoomPeriodMin();
    // To Weekly and back: the start must survive the change of unit, and the chart ends on Daily,
    // the unit 5 expected below.
    view->OnCommand(PFigureCmd::PeriodFirst + 3);
    view->OnCommand(PFigureCmd::PeriodLast);
    // Closed before saving, so the file holds the node as the closed view leaves it.
    m_view.reset();

    // Through the file, as the next session reads it.
    ASSERT_TRUE(m_ws->Save());
    const QString path = m_ws->GetFilename();
    // The new manager opens the file before reset() destroys the old one, so the save must be
    // complete by now.
    m_ws.reset(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(m_ws);
    // The old handle belonged to the manager just destroyed. SelectItem creates nothing, so a node
    // that was not saved fails the next check.
    m_chart = m_ws->GetRoot().SelectItem(QStringLiteral("ABC P&F"));
    ASSERT_TRUE(m_chart);
    // The same size as before, so the same number of columns fits and the starts can be compared.
    view = Open(300, 200);
    ASSERT_TRUE(view && view->Series());
    EXPECT_EQ(view->Model().FormatID(), 32922u);
    EXPECT_EQ(view->Series()->GetCalcType(), 5);
    EXPECT_EQ(view->Model().Reversals(), 5u);
    EXPECT_EQ(view->Series()->GetReversals(), 5u);
    EXPECT_EQ(view->Model().PeriodUnits(), 5);
    EXPECT_EQ(view->Model().ZoomPeriodMin(), start);
}

// With no point-and-figure child the view opens without charts or series. A style command is still
// answered and its FormatID stored, but no window start is kept for it.
TEST_F(PFigureView, WithoutAPFigureChildTheViewIsEmptyAndStylesOnlyStore)
{
    AddChildren({"OHLCv"});
    QelpeventCapture capture;
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_TRUE(view->Charts().empty());
    EXPECT_EQ(view->Chart(), nullptr);
    EXPECT_EQ(view->Series(), nullptr);
    EXPECT_TRUE(view->OnCommand(PFigureCmd::Percent));
    EXPECT_EQ(State().r_Attr().SelectItem(QStringLiteral("FormatID")).r_data().c_uint(), 32920u);
    // The Day node itself may be absent, hence the test of the node before the question to it.
    EXPECT_FALSE(DayNode() && DayNode().Exists(QStringLiteral("Percent")));
    // Starts as true, so the false below must come from the update.
    bool enabled = true, checked = false;
    view->OnUpdateCommand(PFigureCmd::PercentSize, enabled, checked);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(view->Model().LastX(), 0.0);
    // From here on nothing is compared: wheel, scroll and painting only have to come back with no
    // chart to work on.
    view->OnMouseWheel(-240);
    view->OnHScroll(PFigureGrid::Bottom, 0);
    view->grab();
}

// When the path's store is not attached, the window still opens, with a chart and a series that
// have no data. The next test shows the other outcome, where the store is there but the path is no
// data set.
TEST_F(PFigureView, AStoreThatIsNotAttachedLeavesTheViewOpenAndEmpty)
{
    AddChildren({"PFigure"});
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Nowhere\\Land1\\XYZ\\ABC");
    QelpeventCapture capture;
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view);
    // More events may follow; only the first, which names the store looked for, is fixed.
    ASSERT_GE(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(), QStringLiteral("Requested Datastore or service[Nowhere] not loaded"));
    ASSERT_TRUE(view->Series());
    EXPECT_TRUE(view->Legend()->Code().isEmpty());
    // Nothing to scroll, nothing that divides or loops.
    view->OnHScroll(PFigureGrid::Bottom, 0);
    view->OnMouseWheel(-240);
    view->OnCommandEdit(PFigureCmd::PercentSize, QStringLiteral("2"));
    view->grab();
}

TEST_F(PFigureView, APathNamingAMarketIsAMissingDataSetSaidOnceAndNoWindowOpens)
{
    AddChildren({"PFigure"});
    // Stops one level above the data set: the node exists but holds data sets, not bars.
    m_chart.r_Attr().SelectItem(QStringLiteral("DataSetPath")).r_data() = QStringLiteral("Prices\\Land1\\XYZ");
    QelpeventCapture capture;
    EXPECT_FALSE(Open());
    // Exactly one event, so the layers passed on the way out must not report the failure again.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetMessage(),
              QStringLiteral("Prices\\Land1\\XYZ\nDataset [Prices\\Land1\\XYZ] does not exist in Datastore[Prices]"));
}

TEST_F(PFigureView, TheCountOfOpenViewsFollowsTheirLives)
{
    AddChildren({"PFigure"});
    // The count is shared by the whole process, so it is compared with its value before and not
    // with zero.
    const int before = CVantroPFigureView::OpenViewCount();
    ASSERT_TRUE(Open());
    EXPECT_EQ(CVantroPFigureView::OpenViewCount(), before + 1);
    m_view->OnActivateView(true);
    EXPECT_EQ(CVantroPFigureView::ActiveView(), m_view.get());
    // Destroying the active view must also clear ActiveView, or the static pointer would outlive
    // it.
    m_view.reset();
    EXPECT_EQ(CVantroPFigureView::OpenViewCount(), before);
    EXPECT_EQ(CVantroPFigureView::ActiveView(), nullptr);
}

TEST_F(PFigureView, OnlyTheWindowTheUserIsInTakesTheCommands)
{
    // The price chart's ribbon shares command ids with this view's: a
    // point-and-figure window in the background must not answer them.
    AddChildren({"PFigure"});
    ASSERT_TRUE(Open());
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // The sub-window takes over the view and deletes it along with the area at the end of the
    // test; had m_view kept it, it would be deleted twice.
    CVantroPFigureView* view = m_view.release();
    QMdiSubWindow* own = area.addSubWindow(view);
    own->show();
    QMdiSubWindow* other = area.addSubWindow(new QLabel(QStringLiteral("price chart")));
    other->show();
    // Puts the view in the background, where it must turn down both commands and updates so that
    // they can go to another window.
    area.setActiveSubWindow(other);
    bool enabled = false, checked = false;
    EXPECT_FALSE(view->OnCommand(PFigureCmd::Percent));
    EXPECT_FALSE(view->OnUpdateCommand(PFigureCmd::PeriodLast, enabled, checked));
    // Still the style the chart opened with.
    EXPECT_EQ(view->Model().FormatID(), 32900u);
    area.setActiveSubWindow(own);
    EXPECT_TRUE(view->OnCommand(PFigureCmd::Percent));
    EXPECT_EQ(view->Model().FormatID(), 32920u);
    EXPECT_TRUE(view->OnUpdateCommand(PFigureCmd::PeriodLast, enabled, checked));
    // Daily is the unit a new chart opens in.
    EXPECT_TRUE(checked);
}

// --- Commands inherited from the chart view base ----------------------------------------------------

namespace {

// Collects the page requests the link buttons post.
class PFigurePageRequests : public QObject
{
public:
    QStringList urls;
    // Takes in message events and leaves the rest to QObject. A message with another id is
    // swallowed without being recorded.
    bool event(QEvent* e) override
    {
        if (e->type() != VantroMessageEvent::Type())
            return QObject::event(e);
        auto* m = static_cast<VantroMessageEvent*>(e);
        // The id is compared on delivery, so the test must keep its own number in place until the
        // posted events have run.
        if (m->message() == g_uiWM_PostHtmlURL)
            if (std::unique_ptr<QString> url = Vantro_TakeHtmlURL(m->wParam()))
                urls << *url;
        return true;
    }
};

} // namespace

// Turns the modes and the pending tool on one after the other, then ends them with Escape in two
// steps. The modes do not exclude each other: all are still on when the first Escape arrives.
TEST_F(PFigureView, AnswersTheInheritedCommands)
{
    AddChildren({"PFigure"});
    m_set.r_Attr().DeclareItem(QStringLiteral("StockStat1URL")).r_data() = QStringLiteral("https://stats.example.net/<stockcode>");
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Chart());
    // Command id -> what the view shows for it afterwards (the mode or the
    // pending kind, read through the command's own update).
    struct Row {
        const char* name;
        int id;
        // A plain function pointer is enough, as the lambdas capture nothing.
        bool (*effect)(const CVantroPFigureView&);
    } rows[] = {
        {"inspection on", ChartBaseCmd::Inspect, [](const CVantroPFigureView& v) { return v.ModeOn(ChartBaseCmd::Inspect); }},
        {"replay on", ChartBaseCmd::Replay, [](const CVantroPFigureView& v) { return v.ModeOn(ChartBaseCmd::Replay); }},
        {"advisor limits on", ChartBaseCmd::EAdvisorLimits,
         [](const CVantroPFigureView& v) { return v.ModeOn(ChartBaseCmd::EAdvisorLimits); }},
        {"curve adjustment on", ChartBaseCmd::CurveLimits,
         [](const CVantroPFigureView& v) { return v.ModeOn(ChartBaseCmd::CurveLimits); }},
        {"tool edit on", ChartBaseCmd::ToolLimits, [](const CVantroPFigureView& v) { return v.ModeOn(ChartBaseCmd::ToolLimits); }},
        {"trend line pending", ChartBaseCmd::ToolLine, [](const CVantroPFigureView& v) { return v.PendingTool() == 1u; }},
    };
    for (const Row& r : rows) {
        // Must be off before its command, or the check after it would prove nothing.
        EXPECT_FALSE(r.effect(*view)) << r.name;
        EXPECT_TRUE(view->OnCommand(r.id)) << r.name;
        EXPECT_TRUE(r.effect(*view)) << r.name;
        bool enabled = false, checked = false;
        EXPECT_TRUE(view->OnUpdateCommand(r.id, enabled, checked)) << r.name;
        EXPECT_TRUE(enabled && checked) << r.name;
    }
    // Lets posted messages run before the chart is asked for its sink.
    VantroTest::PumpSettled();
    // The chart joined the inspection on the view's sink.
    EXPECT_NE(view->Chart()->GetInspectSink(), 0u);

    // Escape drops the pending trend line alone; pressed again, it ends every mode.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    EXPECT_TRUE(escape.isAccepted());
    VantroTest::PumpSettled();
    for (const Row& r : rows)
        EXPECT_EQ(r.effect(*view), r.id != ChartBaseCmd::ToolLine) << r.name << " after the first Escape";
    // A fresh event, as the first one is already marked as accepted.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &again);
    EXPECT_TRUE(again.isAccepted());
    VantroTest::PumpSettled();
    for (const Row& r : rows)
        EXPECT_FALSE(r.effect(*view)) << r.name << " after Escape";
    EXPECT_EQ(view->Chart()->GetInspectSink(), 0u);
    // With nothing left to end, the view reports Escape as not used.
    EXPECT_FALSE(view->OnEscape());
}

TEST_F(PFigureView, LinkButtonsAndCopyImageComeFromTheBase)
{
    AddChildren({"PFigure"});
    // The placeholder in the link is replaced by the stock code when the button is pressed, so the
    // request below ends in ABC.
    m_set.r_Attr().DeclareItem(QStringLiteral("StockStat1URL")).r_data() = QStringLiteral("https://stats.example.net/<stockcode>");
    CVantroPFigureView* view = Open();
    ASSERT_TRUE(view && view->Chart());
    EXPECT_EQ(view->StockCode(), QStringLiteral("ABC"));

    // Link buttons: the site name or the button's own name; only a link that is
    // set is enabled.
    EXPECT_EQ(view->CommandText(ChartBaseCmd::UrlStat1), QStringLiteral("stats.example.net"));
    EXPECT_EQ(view->CommandText(ChartBaseCmd::UrlHome), QStringLiteral("Home Page"));
    // Starts as true, so the false for the button without a link has to be written by the update.
    bool enabled = true, checked = false;
    ASSERT_TRUE(view->OnUpdateCommand(ChartBaseCmd::UrlHome, enabled, checked));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(view->OnUpdateCommand(ChartBaseCmd::UrlStat1, enabled, checked));
    EXPECT_TRUE(enabled);
    // The view's own edits keep their texts.
    EXPECT_EQ(view->CommandText(PFigureCmd::Reversals), QStringLiteral("3"));

    PFigurePageRequests requests;
    // Message target and message id are global. Both are put back below, before the local receiver
    // is destroyed; the checks in between are EXPECTs, because a failing ASSERT would return and
    // leave the target pointing at it.
    QObject* previousTarget = Vantro_ThreadMessageTarget();
    Vantro_SetThreadMessageTarget(&requests);
    const UINT previousMessage = g_uiWM_PostHtmlURL;
    g_uiWM_PostHtmlURL = WM_APP + 271;
    EXPECT_TRUE(view->OnCommand(ChartBaseCmd::UrlStat1));
    // Delivers only what was posted to this receiver and leaves other queues alone.
    QCoreApplication::sendPostedEvents(&requests);
    EXPECT_EQ(requests.urls, QStringList{"https://stats.example.net/ABC"});
    g_uiWM_PostHtmlURL = previousMessage;
    Vantro_SetThreadMessageTarget(previousTarget);

    // Copy image: the view's picture on the clipboard.
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    // Emptied first, so that an image left there earlier cannot pass for the copy.
    clipboard->clear();
    EXPECT_TRUE(view->OnCommand(ChartBaseCmd::CopyImage));
    const QImage copied = clipboard->image();
    EXPECT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), view->grab().size());
}
