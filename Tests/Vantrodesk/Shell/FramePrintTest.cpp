// Print Preview opens at a usable size on the window's screen with the whole
// page in view, not as a strip that shows the page at a few percent.
#include "DovrauiPrompt.h"
#include "FramePrint.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QWidget>

TEST(FramePrint, PreviewOpensAtAUsableSizeWithTheWholePageInView)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    FramePrint print;
    VantroScriptedPrompt prompt;
    VantroPromptScope scope(prompt);
    QSize size;
    QRect area, placed;
    double zoom = 0;
    QPrintPreviewWidget::ZoomMode mode = QPrintPreviewWidget::CustomZoom;
    prompt.AnswerDialog([&](QDialog& d) {
        d.show();
        auto* preview = d.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        // The page is fitted once the shown preview has laid out its pages.
        VantroTest::PumpUntil([&] { return preview->zoomFactor() > 0.2; }, VantroTest::kSoonMs);
        size = d.size();
        placed = d.frameGeometry();
        area = d.screen()->availableGeometry();
        zoom = preview->zoomFactor();
        mode = preview->zoomMode();
        d.reject();
    });
    EXPECT_FALSE(print.Preview(&window));
    EXPECT_TRUE(prompt.Problems().isEmpty()) << qPrintable(prompt.Problems().join('\n'));
    // Most of the screen, and on it.
    EXPECT_GE(size.width(), area.width() / 2);
    EXPECT_GE(size.height(), area.height() * 3 / 4);
    EXPECT_LE(size.width(), area.width());
    EXPECT_LE(size.height(), area.height());
    EXPECT_TRUE(area.contains(placed.center()));
    // The page fitted: a page-high view shows it at a third or so, far above
    // the strip's 5 %.
    EXPECT_EQ(mode, QPrintPreviewWidget::FitInView);
    EXPECT_GT(zoom, 0.2);
}
