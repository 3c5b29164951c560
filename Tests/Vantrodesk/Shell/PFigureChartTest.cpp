// The point-and-figure chart of the sample workspace as a user meets it: opened from the
// Workspace Explorer, its box style and size changed on its ribbon tab, and a trend line
// drawn with the ribbon's "Trend Line" and the mouse.
#include "CVantroPFigureView.h"
#include "CVantroTreeCtrl.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartPFigureCtrl.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphLegend.h"
#include "DovrauiDate.h"

#include <QAction>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace ShellTest;

namespace {

class PFigureChart : public ShellFixture
{
protected:
    CVantroPFigureView* OpenChart()
    {
        const QString ws = Path("PFigure.Vdeskws");
        WriteSample(ws);
        Start({ws});
        CVantroTreeCtrl* explorer = app->MainFrame()->WorkspaceWnd()->Tree();
        const QList<QTreeWidgetItem*> found =
            explorer->findItems(QStringLiteral(" P&F"), Qt::MatchEndsWith | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        emit explorer->itemDoubleClicked(found.front(), 0);
        if (!VantroTest::PumpUntil([&] { return View() != nullptr; }, 20000))
            return nullptr;
        CVantroPFigureView* view = View();
        view->parentWidget()->resize(1000, 700);
        view->grab();
        VantroTest::PumpUntil([&] { return app->MainFrame()->IsCategoryVisible(ID_CONTEXT_CHART_PFigure); }, 10000);
        return view;
    }
    CVantroPFigureView* View() const
    {
        for (QMdiSubWindow* sub : app->MainFrame()->MdiArea()->subWindowList())
            if (auto* v = qobject_cast<CVantroPFigureView*>(sub->widget()))
                return v;
        return nullptr;
    }
    // The visible ribbon button of a command.
    QToolButton* Button(int id) const
    {
        app->MainFrame()->UpdateCommandUI();
        QToolButton* found = nullptr;
        for (QToolButton* b : app->MainFrame()->findChildren<QToolButton*>())
            if (b->defaultAction() && b->defaultAction()->data().toInt() == id && b->isVisible())
                found = b;
        return found;
    }
    // The text typed over a ribbon field's and Enter pressed.
    void Type(int id, const char* text)
    {
        TypeInRibbon(id, QString::fromLatin1(text));
        Pump();
    }
    // What the chart shows: its window over the columns and boxes.
    struct Shown {
        double x0, x1, y0, y1;
    };
    static Shown Window(CVantroPFigureView* view)
    {
        GraphForm* form = view->Charts().front()->GetGraphForm();
        GraphAxis* time = form->SelectAxis(QStringLiteral("PFigure"));
        GraphAxis* price = form->SelectAxis(QStringLiteral("Price"));
        return {time->GetViewLimitMin(), time->GetViewLimitMax(), price->GetViewLimitMin(), price->GetViewLimitMax()};
    }
};

// After a change of box size, style or reversals, the chart shows its latest columns with
// every box of those columns in view, as a chart opened afresh does; a style whose
// window the user moved keeps it.
TEST_F(PFigureChart, ABoxChangeShowsTheLatestColumnsAndTheirBoxes)
{
    CVantroPFigureView* view = OpenChart();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Series(), nullptr);
    // The window must hold the last column and every box drawn in the shown columns.
    auto fitted = [&](const char* what) {
        SCOPED_TRACE(what);
        view->grab();
        const Shown s = Window(view);
        double lastColumn = -DBL_MAX;
        for (const GraphDSet* item : view->Series()->GetGraphDSet()) {
            const auto* box = static_cast<const PFigureItem*>(item);
            if (box->glyph)
                lastColumn = std::max(lastColumn, box->column);
        }
        ASSERT_GT(lastColumn, -DBL_MAX);
        EXPECT_GE(lastColumn, s.x0);
        EXPECT_LE(lastColumn, s.x1);
        double low = DBL_MAX, high = -DBL_MAX;
        for (const GraphDSet* item : view->Series()->GetGraphDSet()) {
            const auto* box = static_cast<const PFigureItem*>(item);
            if (box->glyph && box->column >= s.x0 && box->column <= s.x1) {
                low = std::min(low, box->box);
                high = std::max(high, box->box);
            }
        }
        ASSERT_LE(low, high);
        if (high - low + 1 <= s.y1 - s.y0) {
            EXPECT_GE(low, s.y0);
            EXPECT_LE(high, s.y1);
        }
    };
    auto click = [&](int id) {
        QToolButton* b = Button(id);
        ASSERT_NE(b, nullptr) << id;
        QTest::mouseClick(b, Qt::LeftButton);
        Pump();
    };
    fitted("as opened");
    click(PFigureCmd::Manual);
    fitted("manual");
    Type(PFigureCmd::BoxSize, "5");
    fitted("manual, box size 5");
    Type(PFigureCmd::BoxSize, "0.5");
    fitted("manual, box size 0.5");
    click(PFigureCmd::Percent);
    fitted("percent");
    Type(PFigureCmd::PercentSize, "2");
    fitted("percent, 2 %");
    Type(PFigureCmd::Reversals, "1");
    fitted("one reversal");
    click(PFigureCmd::Manual);
    fitted("manual again");

    // The user's own window of a style is kept across style changes.
    QTest::keyClick(view, Qt::Key_Home);
    Pump();
    const Shown moved = Window(view);
    click(PFigureCmd::Traditional);
    click(PFigureCmd::Manual);
    EXPECT_EQ(Window(view).x0, moved.x0);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// The heading's date is the day of the data set's last bar, whichever box style and size
// drew the last column: bars that move no box still end the column.
TEST_F(PFigureChart, TheHeadingShowsTheLastBarsDay)
{
    CVantroPFigureView* view = OpenChart();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Series(), nullptr);
    GraphLegend* legend = view->Legend();
    ASSERT_NE(legend, nullptr);
    // The data set's last bar, as "%d-%b-%Y".
    double last = -DBL_MAX;
    for (const GraphDSet* item : view->Series()->GetGraphDSet())
        last = std::max(last, static_cast<const PFigureItem*>(item)->ownDate);
    ASSERT_GT(last, 0.0);
    const QString day =
        QDate(1899, 12, 30).addDays(qint64(std::floor(Normalised2DATE(last)))).toString(QStringLiteral("dd-MMM-yyyy"));
    auto headingDate = [&] {
        legend->grab();
        for (const GraphLegend::DrawnText& t : legend->LastDrawnTexts())
            if (t.line == 1)
                return t.text;   // the bottom line starts with the date
        return QString();
    };
    struct Step
    {
        const char* name;
        int button;             // a style button, or 0
        int edit;               // a size edit, or 0
        const char* typed;
    };
    const Step steps[] = {
        {"as opened", 0, 0, nullptr},
        {"manual", PFigureCmd::Manual, 0, nullptr},
        {"manual, box size 5", 0, PFigureCmd::BoxSize, "5"},
        {"manual, box size 2", 0, PFigureCmd::BoxSize, "2"},
        {"percent, 3 %", PFigureCmd::Percent, PFigureCmd::PercentSize, "3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.button) {
            QToolButton* b = Button(s.button);
            ASSERT_NE(b, nullptr);
            QTest::mouseClick(b, Qt::LeftButton);
            Pump();
        }
        if (s.edit)
            Type(s.edit, s.typed);
        // The heading as painted once the change and what it posted ran (the day is the
        // same in every step, so no wait for it could tell a stale heading).
        view->grab();
        Pump();
        EXPECT_EQ(headingDate(), day);
    }
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

// The ribbon's "Trend Line" arms the tool; a drag on the chart draws the line there.
TEST_F(PFigureChart, TheRibbonsTrendLineDrawsALineWithTheMouse)
{
    CVantroPFigureView* view = OpenChart();
    ASSERT_NE(view, nullptr);
    QToolButton* line = Button(ChartBaseCmd::ToolLine);
    ASSERT_NE(line, nullptr) << "no Trend Line on the point-and-figure ribbon";
    EXPECT_EQ(line->text(), QStringLiteral("Trend Line"));
    ChartPFigureCtrl* chart = view->Charts().front();
    GraphForm* form = chart->GetGraphForm();
    GraphFormDTools* tools = form->SelectDTools(QStringLiteral("DTools"));
    ASSERT_NE(tools, nullptr);
    const int before = tools->GetCount();
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_SOON_EQ(chart->cursor().shape(), Qt::CrossCursor);
    const QRect plot = form->GetClientRectGraph().ToQRect().translated(-form->GetObjectRect().ToQRect().topLeft());
    const QPoint a(plot.left() + plot.width() / 4, plot.top() + plot.height() * 3 / 4);
    const QPoint b(plot.left() + plot.width() * 3 / 4, plot.top() + plot.height() / 4);
    const QImage empty = chart->grab().toImage();
    QTest::mouseMove(chart, a);
    QTest::mousePress(chart, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(chart, (a + b) / 2);
    QTest::mouseMove(chart, b);
    QTest::mouseRelease(chart, Qt::LeftButton, Qt::NoModifier, b);
    ASSERT_SOON_EQ(tools->GetCount(), before + 1);
    // Drawn: pixels changed along the middle of the segment.
    const QImage drawn = chart->grab().toImage();
    int changed = 0;
    for (int i = 1; i < 10; ++i) {
        const QPoint p = a + (b - a) * i / 10;
        for (int dy = -2; dy <= 2; ++dy)
            changed += drawn.pixel(p.x(), p.y() + dy) != empty.pixel(p.x(), p.y() + dy);
    }
    EXPECT_GE(changed, 9);
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

} // namespace
