// The ribbon at the main window's own size (1200 x 800, as the program opens it):
// every text of every category is drawn whole (a button never narrower than its
// text beside its icon, nothing past the page's edge), or its panel is folded to
// icons whose tooltips carry the texts; and the panels' captions are drawn in the
// look's text colour, not in the muted colour of controls that are off.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "TestSupport.h"
#include "VantroRibbonBar.h"
#include "VantrodeskCodes.h"
#include "WSWorkspace.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <cmath>

using namespace CommandWalkTest;

namespace {

// What is not whole on a page as drawn, one line each (empty: every text whole).
// Texts are measured with each widget's own font.
QStringList ClippedTexts(QWidget* page)
{
    QStringList cut;
    const auto outside = [page](QWidget* w) {
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        return !page->rect().contains(r);
    };
    for (QToolButton* b : page->findChildren<QToolButton*>()) {
        if (!b->isVisibleTo(page))
            continue;
        const QString name = b->defaultAction() ? b->defaultAction()->text() : b->text();
        if (outside(b))
            cut << QStringLiteral("button past the page's edge: %1").arg(name);
        if (b->toolButtonStyle() == Qt::ToolButtonIconOnly) {
            if (b->toolTip().isEmpty())
                cut << QStringLiteral("icon without a tooltip: %1").arg(name);
            continue;
        }
        // The style's own size of the icon beside the whole text.
        const int whole = b->QToolButton::sizeHint().width();
        const int text = b->fontMetrics().horizontalAdvance(b->text());
        if (b->width() < whole || b->width() < text + b->iconSize().width())
            cut << QStringLiteral("text cut: %1 (%2 px of %3)").arg(b->text()).arg(b->width()).arg(whole);
    }
    for (QLabel* l : page->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(page))
            continue;
        if (outside(l))
            cut << QStringLiteral("label past the page's edge: %1").arg(l->text());
        if (l->contentsRect().width() < l->fontMetrics().horizontalAdvance(l->text()))
            cut << QStringLiteral("label cut: %1").arg(l->text());
    }
    return cut;
}

class RibbonAtDefaultSize : public CommandWalk
{
protected:
    // Shows the category as the user does, clicking its tab.
    void ClickTab(VantroRibbonBar* ribbon, int index)
    {
        QTabBar* tabs = ribbon->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        Settle();
        ASSERT_EQ(ribbon->currentIndex(), index);
    }
};

TEST_F(RibbonAtDefaultSize, EveryTextOfEveryCategoryIsWhole)
{
    ASSERT_NE(OpenSample(), nullptr);
    CMainFrame* frame = app->MainFrame();
    ASSERT_EQ(frame->size(), QSize(1200, 800)) << "the window's own size";
    auto* ribbon = static_cast<VantroRibbonBar*>(frame->Ribbon());
    // The context categories a chart, a scan and the portfolio's lists bring.
    for (int context : {ID_CONTEXT_CHART_PFigure, ID_CONTEXT_VIEW_Portfolio, ID_CONTEXT_VIEW_ScriptScan})
        frame->OnRibbonContext(context, 1);
    Settle();
    ASSERT_EQ(frame->size(), QSize(1200, 800)) << "the ribbon widened the window";
    int shown = 0, folded = 0;
    for (int i = 0; i < ribbon->count(); ++i) {
        if (!ribbon->isTabVisible(i))
            continue;
        SCOPED_TRACE(ribbon->tabText(i).toStdString());
        ClickTab(ribbon, i);
        QWidget* page = ribbon->widget(i);
        EXPECT_EQ(page->width(), ribbon->width());
        EXPECT_EQ(ClippedTexts(page), QStringList());
        // A picture of the window for the reader, when a folder is named for it.
        if (const QString shots = qEnvironmentVariable("VANTRO_SHOT_DIR"); !shots.isEmpty())
            frame->grab().save(QStringLiteral("%1/ribbon-1200-%2.png").arg(shots).arg(i));
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            ++shown;
            // A folded button names its command in its tooltip.
            if (b->toolButtonStyle() == Qt::ToolButtonIconOnly && b->toolTip() == b->defaultAction()->text())
                ++folded;
        }
    }
    EXPECT_GT(shown, 100);
    EXPECT_GT(folded, 0);

    // Wider, the folded panels show their texts again; narrower, more of them fold.
    const auto textButtons = [ribbon] {
        int n = 0;
        for (QToolButton* b : ribbon->currentWidget()->findChildren<QToolButton*>())
            n += b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? 1 : 0;
        return n;
    };
    ClickTab(ribbon, ribbon->indexOf(ribbon->findChild<QWidget*>(QStringLiteral("OHLCvs Charts"))));
    const int atDefault = textButtons();
    frame->resize(1600, 800);
    Settle();
    EXPECT_GT(textButtons(), atDefault);
    EXPECT_EQ(ClippedTexts(ribbon->currentWidget()), QStringList());
    frame->resize(1000, 800);
    Settle();
    EXPECT_LT(textButtons(), atDefault);
    EXPECT_EQ(ClippedTexts(ribbon->currentWidget()), QStringList());
}

// The panels' captions in the look's text colour: the ink farthest from the
// caption's background is the text colour, not the muted colour of a control
// that is off.
TEST_F(RibbonAtDefaultSize, CaptionsAreDrawnInTheTextColour)
{
    Start();
    auto* ribbon = static_cast<VantroRibbonBar*>(app->MainFrame()->Ribbon());
    ClickTab(ribbon, 0);
    const QList<QLabel*> captions = ribbon->currentWidget()->findChildren<QLabel*>(QStringLiteral("Caption"));
    ASSERT_EQ(captions.size(), 6);
    const auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    for (QLabel* caption : captions) {
        SCOPED_TRACE(caption->text().toStdString());
        const QColor back = caption->palette().color(QPalette::Active, QPalette::Window);
        const QColor text = caption->palette().color(QPalette::Active, QPalette::WindowText);
        const QColor muted = caption->palette().color(QPalette::Disabled, QPalette::WindowText);
        ASSERT_GT(distance(text, muted), 60) << "the look's muted colour is its text colour";
        const QImage image = caption->grab().toImage();
        QColor ink = back;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c = image.pixelColor(x, y); c.alpha() == 255 && distance(c, back) > distance(ink, back))
                    ink = c;
        EXPECT_LT(distance(ink, text), distance(ink, muted)) << ink.name().toStdString();
        EXPECT_LT(distance(ink, text), 60) << ink.name().toStdString();
    }
}

} // namespace
