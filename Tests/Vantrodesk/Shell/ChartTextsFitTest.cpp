// The texts of a chart window where room is short, as a user meets them in the running
// program: the price chart's heading in a narrow window, an indicator's legend line in
// a short pane. Checked by what the heading
// drew (its pieces and their boxes) and by the ink painted inside those boxes.
#include "CommandWalk.h"

#include "CVantroOHLCvView.h"
#include "TestSupport.h"

#include "Controls/ChartCtrl.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphLegend.h"
#include "ObjectModel/VantroplotCodes.h"

#include <QFontMetricsF>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>

using namespace CommandWalkTest;

namespace {

class ChartTextsFit : public CommandWalk
{
protected:
    // Inked pixels (off the box's corner colour) inside a box of the image.
    static int Ink(const QImage& image, const QRectF& box)
    {
        const QRect r = box.toAlignedRect().intersected(image.rect());
        if (r.isEmpty())
            return 0;
        const QRgb background = image.pixel(r.topLeft());
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += image.pixel(x, y) != background;
        return ink;
    }
};

// A price chart narrowed to 430 px (as at 1200x800 beside widened docks) still shows the
// last bar's open, high, low and close, their labels shortened; at 270 px the prices that
// fit from Close leftwards. Volume goes before any price, each value keeps its label
// before it, and no piece runs into another or out of the heading.
TEST_F(ChartTextsFit, ANarrowHeadingKeepsThePricesBeforeVolume)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    GraphLegend* legend = view->Legend();
    ASSERT_NE(legend, nullptr);
    GraphDSeries* series = view->PriceChart()->GetGraphForm()->SelectDSeries(QStringLiteral("Price"));
    ASSERT_NE(series, nullptr);
    // The bar the opened chart ends on: the data set's last.
    const auto items = series->UnitItems(5);
    ASSERT_GT(items.size(), 0u);
    const auto* last = static_cast<const SOHLCvItem*>(items[items.size() - 1]);
    auto money = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", v);
        return QString::fromLatin1(text);
    };
    const QString prices[] = {money(last->open), money(last->high), money(last->low), money(last->close)};
    const QStringList labels[] = {{"Open", "O"}, {"High", "H"}, {"Low", "L"}, {"Close", "C"}};

    struct Row
    {
        const char* name;
        int width;        // the heading's width
        int prices;       // the prices shown at least, counted from Close leftwards
        bool volume;      // Volume shown
    };
    const Row rows[] = {{.name = "430 px", .width = 430, .prices = 4, .volume = false},
                        {.name = "270 px", .width = 270, .prices = 2, .volume = false},
                        {.name = "wide", .width = 1000, .prices = 4, .volume = true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The window's frame and scroll bar take their share: the window is sized until
        // the heading has the row's width.
        for (int round = 0; round < 6 && legend->width() != row.width; ++round) {
            view->resize(view->width() - legend->width() + row.width, 600);
            view->grab();
            Settle();
        }
        ASSERT_EQ(legend->width(), row.width) << "window " << view->width();
        const QImage image = legend->grab().toImage();
        const std::vector<GraphLegend::DrawnText>& drawn = legend->LastDrawnTexts();
        QStringList texts;
        for (const auto& t : drawn)
            texts << t.text;

        // The prices show from Close leftwards, each with its label just before it when
        // read left to right (the bottom line is drawn from the right end, so its label
        // comes next), and one goes only after every price left of it.
        int shown = 0;
        bool gap = false;
        for (int k = 3; k >= 0; --k) {
            int at = -1;
            for (int i = 0; i + 1 < texts.size() && at < 0; ++i)
                if (texts[i] == prices[k] && labels[k].contains(texts[i + 1]))
                    at = i;
            if (at < 0) {
                gap = true;
                continue;
            }
            EXPECT_FALSE(gap) << labels[k].front().toStdString() << " shown where a price right of it is not";
            ++shown;
            EXPECT_EQ(drawn[size_t(at)].line, 1);
            EXPECT_GT(Ink(image, drawn[size_t(at)].box), 5) << prices[k].toStdString();
            EXPECT_GT(Ink(image, drawn[size_t(at + 1)].box), 5) << texts[at + 1].toStdString();
        }
        EXPECT_GE(shown, row.prices) << texts.join(u'|').toStdString();
        // Volume goes before any price.
        const bool volume = texts.contains(QStringLiteral("Volume")) || texts.contains(QStringLiteral("Vol"));
        if (shown < 4)
            EXPECT_FALSE(volume) << texts.join(u'|').toStdString();
        if (row.volume)
            for (const char* full : {"Open", "High", "Low", "Close", "Volume"})
                EXPECT_TRUE(texts.contains(QString::fromLatin1(full))) << full << ": room for everything in full";
        for (size_t a = 0; a < drawn.size(); ++a) {
            EXPECT_GE(drawn[a].box.left(), 0.0) << drawn[a].text.toStdString();
            EXPECT_LE(drawn[a].box.right(), double(legend->width())) << drawn[a].text.toStdString();
            for (size_t b = a + 1; b < drawn.size(); ++b)
                if (drawn[a].line == drawn[b].line)
                    EXPECT_FALSE(drawn[a].box.intersects(drawn[b].box))
                        << drawn[a].text.toStdString() << " / " << drawn[b].text.toStdString();
        }
    }
    EXPECT_EQ(ErrorMessages().join(u'\n'), QString());
}

// A stochastic window's legend line reads "%D(3) 87.8" with its blank, in each of its three
// forms, in a tall pane and in short ones (a small main window, several indicator windows sharing its height),
// where the curves are pressed into the legend's rows: the painted gap between the
// title's last glyph and the value's first is the blank's width as the label's font
// gives it, never filled or overdrawn.
TEST_F(ChartTextsFit, AnIndicatorsValueKeepsItsBlankInAShortPane)
{
    CVantroOHLCvView* view = OpenSample();
    ASSERT_NE(view, nullptr);
    Activate(view);
    ChartCtrl* sto = AddedIndicator(view, "STO");
    ASSERT_NE(sto, nullptr);
    GraphLabel* label = nullptr;
    for (GraphLabel* l : sto->GetGraphForm()->Labels())
        if (l->IsObjectEoD() && l->GetName() == QStringLiteral("STO"))
            label = l;
    ASSERT_NE(label, nullptr);
    const QFont font = LOGFONTW_ToQFont(label->GetLabelFont().font);

    // The default periods are 14 and 3; each title ends in ")", its value follows a blank
    // (the full and fast forms end the title with it, the slow form starts the value with it).
    struct Row
    {
        const char* name;
        UINT form;            // the form chosen on the window's popup first (0: as it is)
        const char* title;    // the title piece as the form shows it, without its blank
        int viewHeight;
        const char* more;     // another indicator window sharing the height, or null
        int paneAtMost;       // the STO pane's height at most
    };
    const Row rows[] = {
        {.name = "full, tall pane", .form = 0, .title = "Full STO  %K(14) %D(3)", .viewHeight = 900, .more = nullptr,
         .paneAtMost = 1000},
        {.name = "full, short pane", .form = 0, .title = "Full STO  %K(14) %D(3)", .viewHeight = 300, .more = nullptr,
         .paneAtMost = 60},
        {.name = "slow, short pane", .form = ID_STOSlow, .title = "Slow STO  %K(14,3) %D(3)", .viewHeight = 300,
         .more = nullptr, .paneAtMost = 60},
        {.name = "fast, short pane", .form = ID_STOFast, .title = "Fast STO  %K(14) %D(3)", .viewHeight = 300,
         .more = nullptr, .paneAtMost = 60},
        {.name = "fast, very short pane beside MACD and RSI", .form = 0, .title = "Fast STO  %K(14) %D(3)",
         .viewHeight = 300, .more = "MACD", .paneAtMost = 40}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString title = QString::fromLatin1(row.title);
        if (row.form) {
            QMenu* popup = RightClick(sto, sto->rect().center());
            ASSERT_NE(popup, nullptr);
            ChooseEntry(popup, row.form);
            Settle();
        }
        if (row.more) {
            ASSERT_NE(AddedIndicator(view, row.more), nullptr);
            ASSERT_NE(AddedIndicator(view, "RSI"), nullptr);
            Activate(view);
        }
        view->resize(900, row.viewHeight);
        view->grab();
        Settle();
        const QImage image = ShellTest::Fresh(sto);
        ASSERT_LE(sto->height(), row.paneAtMost);
        ASSERT_TRUE(label->GetLegendText().endsWith(u' ') || label->GetLegendText().startsWith(u' '));
        const RECT r = label->GetObjectRect();
        QFontMetricsF fm(font, &image);
        // Inked: any pixel of the line's rows off the pane's background.
        const QRgb background = image.pixel(r.left - 2, r.top);
        auto inked = [&](int x) {
            for (int y = r.top; y < r.bottom; ++y) {
                const QRgb p = image.pixel(x, y);
                if (std::abs(qGray(p) - qGray(background)) > 40 || std::abs(qRed(p) - qGreen(p)) > 40
                    || std::abs(qGreen(p) - qBlue(p)) > 40)
                    return true;
            }
            return false;
        };
        // From the middle of the blank after the title outwards to the first ink.
        const int middle = int(r.left + fm.horizontalAdvance(title) + fm.horizontalAdvance(u' ') / 2);
        int left = middle, right = middle;
        while (left > r.left && !inked(left))
            --left;
        while (right < r.right && !inked(right))
            ++right;
        const int gap = right - left - 1;
        // The blank, the room ")" leaves after its ink and a digit before its ink.
        qreal digitLeast = 1e9, digitMost = -1e9;
        for (char16_t d = u'0'; d <= u'9'; ++d) {
            digitLeast = std::min(digitLeast, fm.leftBearing(QChar(d)));
            digitMost = std::max(digitMost, fm.leftBearing(QChar(d)));
        }
        const qreal blank = fm.horizontalAdvance(u' ') + fm.rightBearing(u')');
        EXPECT_GE(gap, blank + digitLeast - 1.5) << "pane " << sto->height() << " px, ink at " << left << " and "
                                                 << right << ", title " << fm.horizontalAdvance(title);
        EXPECT_LE(gap, blank + digitMost + 1.5) << "pane " << sto->height() << " px";
    }
    EXPECT_EQ(ErrorMessages().join(u'\n'), QString());
}

} // namespace
