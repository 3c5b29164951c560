// "Copy Image" as a user chooses it: the ribbon's button of the active chart window (the
// price window and the point-and-figure window) and the entry of a chart's popup (the
// price chart, an indicator window, the point-and-figure chart). What the clipboard then
// holds is compared with what the screen shows of that window, pixel by pixel: the
// ribbon copies the whole chart window, a popup the chart it was opened on.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "CVantroPFigureView.h"
#include "TestSupport.h"
#include "VantrodeskCodes.h"

#include "Controls/ChartCtrl.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest/QTest>

#include <algorithm>



namespace {

struct CopyCase {
    const char* name;
    bool pfigure;          // the point-and-figure window (else the price window)
    const char* added;     // an indicator window added and its popup used; null: none
    bool ribbon;           // the ribbon's button (else the chart's popup)
};

void PrintTo(const CopyCase& c, std::ostream* out)
{
    *out << c.name;
}

const CopyCase kCopies[] = {
    {.name = "price_window_ribbon", .pfigure = false, .added = nullptr, .ribbon = true},
    {.name = "pfigure_window_ribbon", .pfigure = true, .added = nullptr, .ribbon = true},
    {.name = "price_chart_popup", .pfigure = false, .added = nullptr, .ribbon = false},
    {.name = "roc_window_popup", .pfigure = false, .added = "ROC", .ribbon = false},
    {.name = "pfigure_chart_popup", .pfigure = true, .added = nullptr, .ribbon = false},
};

class CopyImageMenus : public CommandWalkTest::CommandWalk, public ::testing::WithParamInterface<CopyCase>
{
};

// Pixels of `a` and `b` (same size) whose colours differ.
int Differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

TEST_P(CopyImageMenus, TheClipboardHoldsWhatTheScreenShowsOfTheWindow)
{
    const CopyCase& c = GetParam();
    ChartCtrl* chart = nullptr;
    QWidget* view = OpenChartWindow(c.pfigure, chart);
    ASSERT_TRUE(view && chart);
    if (c.added) {
        chart = AddedIndicator(qobject_cast<CVantroOHLCvView*>(view), c.added);
        if (HasFatalFailure())
            return;
    }
    Activate(view);
    ASSERT_NE(chart, nullptr);
    // The window alone in the frame's window area, wholly in view.
    app->MainFrame()->resize(1800, 1300);
    QWidget* frame = view;
    while (frame && !qobject_cast<QMdiSubWindow*>(frame))
        frame = frame->parentWidget();
    ASSERT_NE(frame, nullptr);
    static_cast<QMdiSubWindow*>(frame)->showNormal();
    const QWidget* area = app->MainFrame()->MdiArea()->viewport();
    frame->setGeometry(0, 0, std::min(area->width(), 1200), std::min(area->height(), 800));
    Settle();
    QWidget* copied = c.ribbon ? view : static_cast<QWidget*>(chart);
    ASSERT_TRUE(area->rect().contains(QRect(copied->mapTo(area, QPoint(0, 0)), copied->size())))
        << "the window is not wholly in view";
    view->repaint();
    Settle();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    ASSERT_TRUE(clipboard->image().isNull());

    const QImage shown = ShellTest::Shown(copied);
    if (c.ribbon) {
        ASSERT_TRUE(ClickRibbon(c.pfigure ? int(PFigureCmd::CopyImage) : int(ChartCmd::CopyImage)));
    } else {
        const QPoint inside = chart->GetGraphForm()->GetClientRectGraph().ToQRect().center();
        ChooseEntry(RightClick(chart, inside), ID_CopyImage);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(VantroTest::PumpUntil([&] { return !clipboard->image().isNull(); }, 10000)) << "no image copied";
    const QImage image = clipboard->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), shown.size()) << "the copy is not the size of the window shown";
    // The same window, as the screen shows it (the popup closed, nothing moved).
    EXPECT_EQ(Differing(image, shown), 0) << "of " << image.width() * image.height() << " pixels";
    EXPECT_EQ(capture->Count(), 0u) << qPrintable(ErrorMessages().join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Menus, CopyImageMenus, ::testing::ValuesIn(kCopies),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

} // namespace
