// The price-series label: settings per draw style, latching and pens, the legend
// entry, the property page, edits, the menu and pasting.
#include "CQelpropertiesWnd.h"
#include "DovraField.h"
#include "DovrauiClipboard.h"
#include "DovrauiDC.h"
#include "DSeries/GraphDSeriesOHLCv.h"
#include "ObjectModel/GraphForm.h"
#include "Labels/GraphLabelOHLC.h"
#include "Qelpevent.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace LabelOHLCTest {

// The fixture holds a form with one candle series and its label. The label is left unlatched, so a
// test that needs pens must latch or draw first.
struct LabelOHLC : ::testing::Test
{
    // The settings tree is a member so that a test can reach values through it for as long as the
    // form, series and label are bound to it.
    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    GraphDSeriesOHLCv* series = nullptr;
    // This pointer holds no reference; the label lives as long as the form keeps it attached.
    GraphLabelOHLC* label = nullptr;

    void SetUp() override
    {
        const RECT r{0, 0, 400, 200};
        form = new GraphForm(QStringLiteral("Price"), &r);
        // Settings are bound from the top down: the form's tree must exist before the series can
        // use form->r_Props(), and the series' tree before the label can declare its item there.
        form->CreateGridProps(nullptr, chart);
        form->SetClientRect(r);
        form->RecalcLayout(GRM_Client);
        series = new GraphDSeriesOHLCv(QStringLiteral("OHLCv"), DrawStyleOHLCv_Candles);
        series->CreateGridProps(form, form->r_Props());
        label = makeLabel(series);
    }
    void TearDown() override
    {
        // The label is attached to the form but belongs to the series, so the form lets go of it
        // before the series is released.
        form->DetachAll();
        form->Release();
        series->Release();
    }

    GraphLabelOHLC* makeLabel(GraphDSeriesOHLCv* owner)
    {
        auto* l = new GraphLabelOHLC(owner);
        l->CreateGridProps(owner, owner->r_Properties());
        form->AttachLabel(l);
        // Attaching gives the form its own reference, so the creator's can be released here. The
        // returned pointer stays valid until the label is dropped or the form detaches everything.
        l->Release();
        return l;
    }

    void latch(int style)
    {
        // The style is set first because LatchDrawStyle reads it from the series. The explicit
        // latch is needed since the test created this label itself, and the series did not build
        // it.
        series->SetDrawStyle(style);
        label->LatchDrawStyle();
    }

    DovraField item(const char* path) const
    {
        // The path can go through several levels separated by a backslash, as in
        // "Candles\ColorUp".
        return label->r_GridProps().SelectObject(QString::fromLatin1(path));
    }

    // The y part of the width is fixed at 1, as in the pens the label builds, so expectPen can
    // compare it too.
    static LOGPEN pen(int width, COLORREF colour) { return LOGPEN{PS_SOLID, {width, 1}, colour}; }
};

void expectPen(const LOGPEN& actual, const LOGPEN& expected)
{
    // The fields are compared one at a time so that a failure names the part of the pen that
    // differs.
    EXPECT_EQ(actual.lopnStyle, expected.lopnStyle);
    EXPECT_EQ(actual.lopnWidth.x, expected.lopnWidth.x);
    EXPECT_EQ(actual.lopnWidth.y, expected.lopnWidth.y);
    EXPECT_EQ(actual.lopnColor, expected.lopnColor);
}

// --- Settings -------------------------------------------------------------------------------

TEST_F(LabelOHLC, IdentityAndPriority)
{
    EXPECT_EQ(label->GetName(), QStringLiteral("OHLC"));
    EXPECT_EQ(label->GetUniqueTag(), QStringLiteral("OHLC"));
    EXPECT_EQ(label->LabelPriority(), 10001);
    EXPECT_EQ(label->GetLabelType(), QStringLiteral("Label"));
    // A form can hold labels with equal tags for different series, so the lookup takes the owner
    // as well as the tag.
    EXPECT_EQ(form->SelectLabel(QStringLiteral("OHLC"), series), label);
}

TEST_F(LabelOHLC, StyleItemsAreDeclaredInOrderWithTheirDefaults)
{
    const DovraField own = series->r_Properties().SelectItem(QStringLiteral("OHLC"));
    ASSERT_TRUE(own);
    // The label's settings are the very item stored under the series' "OHLC" key, not a copy, so a
    // change on either side is seen on the other.
    EXPECT_EQ(label->r_GridProps(), own);
    struct Expect
    {
        const char* key;
        unsigned up;
        unsigned down;
        int width;   // -1: none declared
    };
    // The rows follow the order of declaration, which is not the order of the style numbers:
    // "Lines" is style 1 but comes fifth. The loop compares by position, so moving an item in the
    // label breaks the test.
    const Expect table[] = {
        {"OHLC", 0x000000, 0x0000FF, 2},  {"HL", 0x000000, 0x0000FF, 2},      {"Candles", 0x000000, 0x0000FF, 1},
        {"Heikin-Ashi", 0x000000, 0x0000FF, 1}, {"Lines", 0x000000, 0x000000, 2}, {"Bars", 0x000000, 0x000000, -1},
        {"Percent", 0x000000, 0x000000, 2},
    };
    // An assertion, not an expectation: the loop below takes children by index and must not run on
    // a shorter list.
    ASSERT_EQ(own.GetCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const Expect& e = table[i];
        const DovraField sub = own.Child(i);
        SCOPED_TRACE(e.key);
        EXPECT_EQ(sub.GetName(), QString::fromLatin1(e.key));
        EXPECT_EQ(sub.r_data().c_type(), DovraType_Int);
        EXPECT_EQ(sub.r_data().c_int(), 0);
        // A width of -1 in the table means that only the two colours are declared. This applies to
        // "Bars", which therefore has two children where the others have three.
        ASSERT_EQ(sub.GetCount(), e.width < 0 ? 2 : 3);
        EXPECT_EQ(sub.Child(0).GetName(), QStringLiteral("ColorUp"));
        EXPECT_EQ(sub.Child(0).r_data().c_type(), DovraType_UInt);
        EXPECT_EQ(sub.Child(0).r_data().c_uint(), e.up);
        EXPECT_EQ(sub.Child(1).GetName(), QStringLiteral("ColorDown"));
        EXPECT_EQ(sub.Child(1).r_data().c_uint(), e.down);
        if (e.width >= 0) {
            EXPECT_EQ(sub.Child(2).GetName(), QStringLiteral("LineWidth"));
            EXPECT_EQ(sub.Child(2).r_data().c_type(), DovraType_Int);
            EXPECT_EQ(sub.Child(2).r_data().c_int(), e.width);
        }
    }
    // Bound once, the candle handle is left on "Heikin-Ashi".
    EXPECT_EQ(label->CandleItem(), own.SelectItem(QStringLiteral("Heikin-Ashi")));
}

TEST_F(LabelOHLC, StoredStyleSettingsWinAndWrongTypesFallBack)
{
    DovraField props(QStringLiteral("Stored"));
    DovraField own = props.DeclareItem(QStringLiteral("OHLC"));
    DovraField lines = own.DeclareItem(QStringLiteral("Lines"), DovraData(0));
    // The cast matters: colours are stored as unsigned values, and a stored item of another type
    // is replaced by its default.
    lines.DeclareItem(QStringLiteral("ColorUp"), DovraData(unsigned(0x123456)));
    // Text in place of a number makes the label fall back to the default width 2, while the valid
    // ColorUp beside it is kept. The missing ColorDown gets the default black.
    lines.DeclareItem(QStringLiteral("LineWidth"), DovraData(QStringLiteral("wide")));
    GraphDSeriesOHLCv other(QStringLiteral("Other"), DrawStyleOHLCv_Lines);
    GraphLabelOHLC l(&other);
    l.CreateGridProps(&other, props);
    // CreateGridProps only binds and repairs the stored items. The current colours, the width and
    // the pens follow with the latch.
    l.LatchDrawStyle();
    EXPECT_EQ(l.ColorUp(), 0x123456u);
    EXPECT_EQ(l.ColorDown(), 0x000000u);
    EXPECT_EQ(l.LineWidth(), 2);
    expectPen(l.UpPen(), pen(2, 0x123456));
}

// --- Latching -------------------------------------------------------------------------------

TEST_F(LabelOHLC, ANewLabelHasZeroPensUntilTheFirstLatch)
{
    // Binding the settings does not build pens. They stay zero, including a width of 0, until a
    // style is latched.
    expectPen(label->UpPen(), LOGPEN{0, {0, 0}, 0});
    expectPen(label->DownPen(), LOGPEN{0, {0, 0}, 0});
    EXPECT_EQ(label->LatchedDrawStyle(), 0);
    EXPECT_EQ(label->LegendValue(), kCalcNone);
    label->LatchDrawStyle();   // the series is in candles
    EXPECT_EQ(label->LatchedDrawStyle(), 3);
    expectPen(label->UpPen(), pen(1, 0x000000));
    expectPen(label->DownPen(), pen(1, 0x0000FF));
    // The latch moves the candle handle from "Heikin-Ashi", where binding left it, to the item of
    // the style in use.
    EXPECT_EQ(label->CandleItem(), item("Candles"));
}

struct StyleCase
{
    // The number handed to SetDrawStyle: 1 lines, 2 OHLC, 3 candles, 4 percent, 5 HL, 6 bars, 7
    // Heikin-Ashi.
    int style;
    LOGPEN up;
    LOGPEN down;
};

// Inheriting from the fixture gives every table row a new label that has never latched, so no
// width or colour is carried over from the row before.
class LabelOHLCStyles : public LabelOHLC, public ::testing::WithParamInterface<StyleCase>
{
};

TEST_P(LabelOHLCStyles, LatchingBuildsThePensOfTheStyle)
{
    latch(GetParam().style);
    expectPen(label->UpPen(), GetParam().up);
    expectPen(label->DownPen(), GetParam().down);
}

// Each row gives the style and the pens expected from the default settings. Styles 6 and 9 both
// show the initial width 1, but in style 6 the colours come from the "Bars" item, while in style 9
// the black and red are the initial values.
INSTANTIATE_TEST_SUITE_P(
    Defaults, LabelOHLCStyles,
    ::testing::Values(StyleCase{1, {0, {2, 1}, 0x000000}, {0, {2, 1}, 0x000000}},
                      StyleCase{2, {0, {2, 1}, 0x000000}, {0, {2, 1}, 0x0000FF}},
                      StyleCase{3, {0, {1, 1}, 0x000000}, {0, {1, 1}, 0x0000FF}},
                      StyleCase{4, {0, {2, 1}, 0x000000}, {0, {2, 1}, 0x000000}},
                      StyleCase{5, {0, {2, 1}, 0x000000}, {0, {2, 1}, 0x0000FF}},
                      // "Bars" has no width: the initial width 1 stays
                      StyleCase{6, {0, {1, 1}, 0x000000}, {0, {1, 1}, 0x000000}},
                      StyleCase{7, {0, {1, 1}, 0x000000}, {0, {1, 1}, 0x0000FF}},
                      // unknown style: nothing bound, pens from the initial values
                      StyleCase{9, {0, {1, 1}, 0x000000}, {0, {1, 1}, 0x0000FF}}),
    // In parentheses: the commas of the table would split the macro's arguments.
    ([](const ::testing::TestParamInfo<StyleCase>& info) {
        // The empty first entry makes the style number the index. "HeikinAshi" has no hyphen
        // because GoogleTest accepts only letters, digits and underscores in the names of
        // parameterized tests.
        static const char* const items[] = {"", "Lines", "OHLC", "Candles", "Percent", "HL", "Bars", "HeikinAshi"};
        const int style = info.param.style;
        // The range is tested before the array is read, so style 9 gives "style_9_unknown" without
        // an access past the end, and style 3 gives "style_3_Candles".
        return "style_" + std::to_string(style) + "_" + (style >= 1 && style <= 7 ? items[style] : "unknown");
    }));

TEST_F(LabelOHLC, LatchingTheSameStyleAgainRebindsNothing)
{
    latch(2);
    // A stored change reaches the bound current value at once...
    DovraData stored = item("OHLC\\ColorUp").r_data();
    // ColorUp changes without another latch because it is bound to this stored value.
    stored = unsigned(0x00FF00);
    EXPECT_EQ(label->ColorUp(), 0x00FF00u);
    // ...but the pens only follow a change of style.
    label->LatchDrawStyle();
    expectPen(label->UpPen(), pen(2, 0x000000));
    // Passing through another style makes the next latch a real change. Only then are the pens
    // rebuilt and the stored green picked up.
    latch(1);
    latch(2);
    expectPen(label->UpPen(), pen(2, 0x00FF00));
}

TEST_F(LabelOHLC, CandlesAndHeikinAshiKeepTheirOwnSettings)
{
    // Only the Heikin-Ashi values are changed, and before any latch, so a mix-up with the
    // "Candles" item would show at once in the pens of style 3.
    DovraData haUp = item("Heikin-Ashi\\ColorUp").r_data();
    haUp = unsigned(0x00AA00);
    DovraData haWidth = item("Heikin-Ashi\\LineWidth").r_data();
    haWidth = 4;
    latch(3);
    EXPECT_EQ(label->CandleItem(), item("Candles"));
    expectPen(label->UpPen(), pen(1, 0x000000));
    latch(7);
    // Both styles share one candle handle, and the latch has to point it to the item of the style
    // in use.
    EXPECT_EQ(label->CandleItem(), item("Heikin-Ashi"));
    expectPen(label->UpPen(), pen(4, 0x00AA00));
    expectPen(label->DownPen(), pen(4, 0x0000FF));
    // Going back must restore the black and the width 1 of "Candles"; 0x00AA00 and 4 remain stored
    // under "Heikin-Ashi".
    latch(3);
    EXPECT_EQ(label->CandleItem(), item("Candles"));
    EXPECT_EQ(label->ColorUp(), 0x000000u);
    EXPECT_EQ(label->LineWidth(), 1);
}

TEST_F(LabelOHLC, BarsTakeTheWidthOfTheStyleLatchedBefore)
{
    // The order matters. After style 2 the width stays bound to "OHLC" at 2; on a label that had
    // not latched before, bars would draw with the initial width 1.
    latch(2);   // width 2 from "OHLC"
    DovraData barsDown = item("Bars\\ColorDown").r_data();
    barsDown = unsigned(0x808080);
    // The colours now come from "Bars", but that item has no width to bind, so the pens combine
    // its colours with the width of the previous style.
    latch(6);
    expectPen(label->UpPen(), pen(2, 0x000000));
    expectPen(label->DownPen(), pen(2, 0x808080));
    // The width is still the "OHLC" item's.
    DovraData ohlcWidth = item("OHLC\\LineWidth").r_data();
    ohlcWidth = 5;
    // Reading 5 after a write to the "OHLC" item proves that the width is still a live binding and
    // not a number copied at the latch.
    EXPECT_EQ(label->LineWidth(), 5);
}

// --- Legend entry ---------------------------------------------------------------------------

TEST(LabelOHLCText, EntryTextsByStyleAndUnit)
{
    // The second argument is the character placed directly after the style name. A blank there
    // explains the two blanks before the bracket.
    const QChar blank(u' ');
    // The units run from 1 (yearly) to 5 (daily). Heikin-Ashi shares the name "Candles" with style
    // 3 and is told apart only inside the brackets.
    EXPECT_EQ(GraphLabelOHLC::EntryText(1, blank, 5), QStringLiteral("Line  (Daily)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(2, blank, 4), QStringLiteral("OHLC  (Weekly)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(3, blank, 3), QStringLiteral("Candles  (Monthly)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(4, blank, 2), QStringLiteral("None  (Quarterly)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(5, blank, 1), QStringLiteral("HL  (Yearly)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(6, blank, 5), QStringLiteral("Bars  (Daily)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(7, blank, 5), QStringLiteral("Candles  (Daily,Heikin-Ashi)"));
    // Units outside 1 to 5 still give a text, with "PeriodUnits?" in the brackets, and the given
    // marker takes the place of the blank.
    EXPECT_EQ(GraphLabelOHLC::EntryText(3, QChar(0x2020), 0), QString::fromUtf16(u"Candles\u2020 (PeriodUnits?)"));
    EXPECT_EQ(GraphLabelOHLC::EntryText(3, blank, 6), QStringLiteral("Candles  (PeriodUnits?)"));
    // A style outside 1 to 7 gives an empty text, unlike an unknown unit, which is made visible.
    EXPECT_TRUE(GraphLabelOHLC::EntryText(0, blank, 5).isEmpty());
    EXPECT_TRUE(GraphLabelOHLC::EntryText(8, blank, 5).isEmpty());
}

TEST_F(LabelOHLC, LegendShowsTheStyleUnitAndLastCloseInTheUpColour)
{
    series->SetPUnits(5);
    // The colour is stored before anything is latched, so the latch during drawing already builds
    // the pens from it.
    DovraData up = item("Candles\\ColorUp").r_data();
    up = unsigned(0x0000FF);   // red
    label->SetLegendValue(0, 1234.5);
    QImage image = Dovraui_CreateImage(400, 200);
    {
        QPainter g(&image);
        // Drawing through the form also latches the label, which is why no explicit latch comes
        // before it.
        form->DoDraw_Series(g);
    }
    EXPECT_EQ(label->LatchedDrawStyle(), 3);
    // The value is printed with two decimals and a leading blank that separates it from the text
    // before it.
    EXPECT_EQ(label->GetLegendText(), QStringLiteral(" 1234.50"));
    const RECT r = label->GetObjectRect();
    EXPECT_EQ(r.left, form->GetClientRectGraph().left + 4);
    EXPECT_GT(r.Width(), 60);
    EXPECT_GT(r.Height(), 5);
    int red = 0;
    int black = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as ink when at least one channel is dark. The light edge pixels that
            // font smoothing leaves are skipped, so they cannot blur the counts.
            const bool ink = c.red() < 128 || c.green() < 128 || c.blue() < 128;
            if (!ink)
                continue;
            // The position is tested before the colour, so ink outside the label's rectangle is
            // counted there whatever its colour.
            if (!r.PtInRect(QPoint(x, y)))
                ++outside;
            else if (c.red() > 200 && c.green() < 80)
                ++red;
            else if (c.red() < 60 && c.green() < 60 && c.blue() < 60)
                ++black;
        }
    // The lower bounds are loose because the exact number of pixels depends on the font and its
    // rendering. Only the count outside the rectangle must be exact.
    EXPECT_GT(red, 10);
    EXPECT_GT(black, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelOHLC, ClearStateLeavesNoValue)
{
    label->SetLegendValue(0, 5.0);
    label->SetLegendValue(1, 7.0);   // the label has one value only
    // The write to index 1 is ignored and does not overwrite the first value.
    EXPECT_EQ(label->LegendValue(), 5.0);
    label->ClearState();
    EXPECT_EQ(label->LegendValue(), kCalcNone);
}

TEST_F(LabelOHLC, NothingIsDrawnWhenHiddenOrForAnUnknownStyle)
{
    QImage blank = Dovraui_CreateImage(400, 200);
    // QImage shares its data until one copy is written to, so painting on image leaves blank
    // untouched for the comparison.
    QImage image = blank;
    label->ObjectEoD(0);
    {
        // The painter has its own block so that it is finished before the image is read.
        QPainter g(&image);
        label->DoDraw(g);
    }
    EXPECT_EQ(image, blank);
    EXPECT_EQ(label->LatchedDrawStyle(), 0);   // not even latched

    // The label is shown again so that the second half tests the unknown style alone, not the
    // hidden state.
    label->ObjectEoD(1);
    series->SetDrawStyle(9);
    {
        QPainter g(&image);
        label->DoDraw(g);
    }
    EXPECT_EQ(image, blank);
    // An unknown style is still latched; the drawing stops afterwards because there is no text for
    // it. The rectangle keeps a height of 0.
    EXPECT_EQ(label->LatchedDrawStyle(), 9);
    EXPECT_EQ(label->GetObjectRect().Height(), 0);
}

TEST_F(LabelOHLC, ALockedHiddenLabelStillDraws)
{
    label->ObjectEoD(0);
    // With this lock set the label draws although it is hidden. The test before shows that hiding
    // alone leaves the image blank.
    label->SetEALocks(0x200, 0);
    QImage image = Dovraui_CreateImage(400, 200);
    {
        QPainter g(&image);
        label->DoDraw(g);
    }
    // No value has been set, so the legend prints " n/a" with the same leading blank as a number.
    EXPECT_EQ(label->GetLegendText(), QStringLiteral(" n/a"));   // nothing drawn yet
    EXPECT_GT(label->GetObjectRect().Width(), 0);
}

// --- Edits ----------------------------------------------------------------------------------

TEST_F(LabelOHLC, MarkedEditsReachTheCurrentValuesButNotThePens)
{
    latch(2);
    // The edit is a free-standing field, as the pane would hand it over, so the new value can
    // reach the settings only through UpdateGridProps.
    DovraField edit(QStringLiteral("ColorUp"), DovraData(unsigned(0x00FF00)));
    edit.r_Attr().DeclareItem(QStringLiteral("$LabelOHLC"));
    EXPECT_EQ(label->UpdateGridProps(edit, 1), 1);
    EXPECT_EQ(label->ColorUp(), 0x00FF00u);
    // The edit goes to the item of the latched style, here "OHLC", so a label must have latched
    // before an edit can find its target.
    EXPECT_EQ(item("OHLC\\ColorUp").r_data().c_uint(), 0x00FF00u);
    expectPen(label->UpPen(), pen(2, 0x000000));

    // The key is written in lower case on purpose: it still matches "LineWidth", so keys are
    // compared without regard to case.
    DovraField width(QStringLiteral("linewidth"), DovraData(7));
    width.r_Attr().DeclareItem(QStringLiteral("$LabelOHLC"));
    EXPECT_EQ(label->UpdateGridProps(width, 1), 1);
    EXPECT_EQ(label->LineWidth(), 7);

    DovraField down(QStringLiteral("ColorDown"), DovraData(unsigned(0x111111)));
    down.r_Attr().DeclareItem(QStringLiteral("$LabelOHLC"));
    EXPECT_EQ(label->UpdateGridProps(down, 1), 1);
    EXPECT_EQ(label->ColorDown(), 0x111111u);

    DovraField other(QStringLiteral("Somewhere"), DovraData(1));
    other.r_Attr().DeclareItem(QStringLiteral("$LabelOHLC"));
    // The marker says the edit is meant for this label, but an unknown key still returns 0.
    EXPECT_EQ(label->UpdateGridProps(other, 1), 0);
}

TEST_F(LabelOHLC, UnmarkedEditsAreNotAppliedByThisLabel)
{
    latch(2);
    DovraField plain(QStringLiteral("ColorUp"), DovraData(unsigned(0x00FF00)));
    // The key is valid, yet without the marker the label returns 0 and leaves the colour alone.
    EXPECT_EQ(label->UpdateGridProps(plain, 1), 0);
    EXPECT_EQ(label->ColorUp(), 0x000000u);
    DovraField percent(QStringLiteral("ColorUp"), DovraData(unsigned(0x00FF00)));
    percent.r_Attr().DeclareItem(QStringLiteral("$PERCENT"));
    // The percent page uses this other marker. ColorUp is a key of that page too, so the marker
    // alone keeps the edit from being applied here.
    EXPECT_EQ(label->UpdateGridProps(percent, 1), 0);
    EXPECT_EQ(label->ColorUp(), 0x000000u);
}

// --- Property page --------------------------------------------------------------------------

struct LabelOHLCPage : LabelOHLC
{
    // The pane is built with the fixture, before SetUp runs, so it is already there when a test
    // asks the label for its page.
    CQelpropertiesWnd pane;

    QStringList topTitles() const
    {
        QStringList out;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            out << row->GetName();
        return out;
    }
};

TEST_F(LabelOHLCPage, CandlePageHasLinksCosmeticsAndTheCommonFont)
{
    // The page follows the style in use, so the style has to be latched before the page is filled.
    latch(3);
    label->DoLabelProperties(series, SNK_Properties, false);
    EXPECT_TRUE(pane.IsPropList(label->GetGUID()));
    EXPECT_EQ(topTitles(), (QStringList{QStringLiteral("Candles - Open, High, Low, Close chart"),
                                        QStringLiteral("Cosmetics"), QStringLiteral("Labels")}));
    CMFCPropertyGridProperty* links = pane.GetTopRows()[0];
    EXPECT_EQ(links->GetDescription(),
              QStringLiteral("Candlesticks (OHLC) chart reference URL's, calculation and cosmetic parameters"));
    EXPECT_EQ(links->GetSubItemsCount(), 2);   // Wiki and UTube1
    CMFCPropertyGridProperty* cosmetics = pane.GetTopRows()[1];
    EXPECT_EQ(cosmetics->GetDescription(), QStringLiteral("Open, High, Low, Close (Candles) display cosmetics"));
    // The loop takes the rows by index, so the test stops here if one of the three is missing.
    ASSERT_EQ(cosmetics->GetSubItemsCount(), 3);
    const char* titles[] = {"Color - Traded Up", "Color - Traded Down", "Line Thickness"};
    const char* keys[] = {"Candles\\ColorUp", "Candles\\ColorDown", "Candles\\LineWidth"};
    for (int i = 0; i < 3; ++i) {
        CMFCPropertyGridProperty* row = cosmetics->GetSubItem(i);
        EXPECT_EQ(row->GetName(), QString::fromLatin1(titles[i]));
        // Each row is bound to the stored field itself. The marker on that field is what lets the
        // label recognise the edit when it comes back from the pane.
        EXPECT_EQ(row->GetBoundField(), item(keys[i]));
        EXPECT_TRUE(item(keys[i]).r_Attr().Exists(QStringLiteral("$LabelOHLC")));
    }
    EXPECT_EQ(cosmetics->GetSubItem(0)->GetKind(), CMFCPropertyGridProperty::Color);
    EXPECT_EQ(cosmetics->GetSubItem(2)->GetDescription(), QStringLiteral("Specifies the line thickness in pixels (1-12)"));
    EXPECT_TRUE(cosmetics->IsExpanded());
}

TEST_F(LabelOHLCPage, AnEditInThePageRecoloursTheLegendAtOnce)
{
    latch(3);
    label->DoLabelProperties(series, SNK_Properties, false);
    CMFCPropertyGridProperty* up = pane.FindRow(QStringLiteral("Color - Traded Up"));
    ASSERT_NE(up, nullptr);
    // A successful SetValue takes the full route from the row to the bound field and into the
    // label; the test does not call UpdateGridProps itself.
    ASSERT_TRUE(up->SetValue(QVariant(qint64(0x00C000))));
    EXPECT_EQ(label->ColorUp(), 0x00C000u);
    // The current colour follows at once, but the pen keeps its old black until the next change of
    // style.
    expectPen(label->UpPen(), pen(1, 0x000000));
}

TEST_F(LabelOHLCPage, TheBarsPageRecoloursTheBarsNotTheOHLCStyle)
{
    latch(6);
    label->DoLabelProperties(series, SNK_Properties, false);
    // The OHLC colour is read before the edit so that the last check can show it was not touched
    // by an edit on the bars page.
    const unsigned ohlcUp = item("OHLC\\ColorUp").r_data().c_uint();
    CMFCPropertyGridProperty* up = pane.FindRow(QStringLiteral("Color - Traded Up"));
    ASSERT_NE(up, nullptr);
    ASSERT_TRUE(up->SetValue(QVariant(qint64(0x00C000))));
    EXPECT_EQ(label->ColorUp(), 0x00C000u);
    EXPECT_EQ(item("Bars\\ColorUp").r_data().c_uint(), 0x00C000u);
    EXPECT_EQ(item("OHLC\\ColorUp").r_data().c_uint(), ohlcUp);
    // No width row: the "Bars" item has none.
    EXPECT_EQ(pane.FindRow(QStringLiteral("Line Thickness")), nullptr);
}

TEST_F(LabelOHLCPage, PagesByStyle)
{
    struct Case
    {
        int style;
        const char* heading;
        const char* item;   // the sub-item the colour rows are bound to
    };
    // Candles and percent are left out because they have tests of their own; the percent page also
    // has two groups, where these pages have three.
    const Case cases[] = {
        {1, "Line - Base on Close chart", "Lines"},
        {2, "OHLC - Open, High, Low, Close chart", "OHLC"},
        {5, "OHLC - High, Low (HL) variant chart", "HL"},
        {6, "Bars - High, Low chart", "Bars"},   // its own colours, the ones the style draws with
        {7, "Heikin-Ashi - Open, High, Low, Close chart", "Heikin-Ashi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // One label goes through all the styles, so each page must replace the one before it, and
        // its rows must bind to the item of the new style.
        latch(c.style);
        label->DoLabelProperties(series, SNK_Properties, true);
        ASSERT_EQ(pane.GetTopRows().size(), 3);
        EXPECT_EQ(pane.GetTopRows()[0]->GetName(), QString::fromLatin1(c.heading));
        CMFCPropertyGridProperty* up = pane.FindRow(QStringLiteral("Color - Traded Up"));
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(up->GetBoundField(),
                  label->r_GridProps().SelectItem(QString::fromLatin1(c.item)).SelectItem(QStringLiteral("ColorUp")));
    }
}

TEST_F(LabelOHLCPage, PercentPageIsMarkedForTheBaseEditPath)
{
    latch(4);
    label->DoLabelProperties(series, SNK_Properties, false);
    EXPECT_EQ(topTitles(), (QStringList{QStringLiteral("OHLC Data Series (Percent)"), QStringLiteral("Labels")}));
    CMFCPropertyGridProperty* heading = pane.GetTopRows()[0];
    EXPECT_EQ(heading->GetDescription(), QStringLiteral("Percent data series display management"));
    ASSERT_EQ(heading->GetSubItemsCount(), 3);
    EXPECT_EQ(heading->GetSubItem(0)->GetName(), QStringLiteral("Percent Color"));
    EXPECT_EQ(heading->GetSubItem(1)->GetName(), QStringLiteral("Percent Color Down"));
    EXPECT_EQ(heading->GetSubItem(2)->GetName(), QStringLiteral("Line Thickness"));
    // With this marker the label's own UpdateGridProps does not apply the edit, so the field must
    // not carry "$LabelOHLC" as well.
    EXPECT_TRUE(item("Percent\\ColorUp").r_Attr().Exists(QStringLiteral("$PERCENT")));
    EXPECT_FALSE(item("Percent\\ColorUp").r_Attr().Exists(QStringLiteral("$LabelOHLC")));
}

TEST_F(LabelOHLCPage, AnUnknownStyleShowsOnlyTheCommonGroup)
{
    // Style 0 has no settings item and no page of its own, which leaves the common group alone.
    latch(0);
    label->DoLabelProperties(series, SNK_Properties, false);
    EXPECT_EQ(topTitles(), (QStringList{QStringLiteral("Labels")}));
}

// --- Menu and paste -------------------------------------------------------------------------

TEST_F(LabelOHLC, ContextMenuIsLoadedOnceWithTheStyleCommands)
{
    QWidget window;
    QPoint at(0, 0);
    QMenu* popup = label->DoContextMenu(&window, at);
    ASSERT_NE(popup, nullptr);
    // The entries are in menu order, and an id of 0 stands for a separator, which has no text to
    // compare.
    const std::pair<unsigned, const char*> expected[] = {
        {32788, "Hi Lo"}, {32811, "Open Hi Lo Close"}, {32812, "Candles"}, {33531, "Heikin-Ashi"},
        {32813, "Line"},  {32814, "Percentage Change"}, {0, ""},          {33182, "Copy"},
        {33183, "Paste"}, {0, ""},                      {32991, "Properties..."}};
    const QList<QAction*> actions = popup->actions();
    ASSERT_EQ(actions.size(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(VantroAction_Id(actions[i]), expected[i].first) << i;
        if (expected[i].first)
            EXPECT_EQ(actions[i]->text(), QString::fromLatin1(expected[i].second)) << i;
        else
            EXPECT_TRUE(actions[i]->isSeparator()) << i;
    }
    // The second call returns the same menu object, so the menu is built once and then kept.
    EXPECT_EQ(label->DoContextMenu(&window, at), popup);
}

TEST_F(LabelOHLC, PastingPriceSettingsChangesNoSetting)
{
    latch(3);
    DovraData up = item("Candles\\ColorUp").r_data();
    // The source gets a colour that differs from the default, so a paste that carried it over
    // would be seen in the target.
    up = unsigned(0x0000AA);
    label->OnObjectCopy();

    DovraField otherTree(QStringLiteral("OtherChart"));
    GraphDSeriesOHLCv other(QStringLiteral("OHLCv"), DrawStyleOHLCv_Candles);
    // The second series binds to its own tree. With the chart's tree both labels would share one
    // "OHLC" item, and the check for an unchanged colour would mean nothing.
    other.CreateGridProps(form, otherTree);
    GraphLabelOHLC* target = makeLabel(&other);
    target->LatchDrawStyle();
    VantroCmdUI ui(ID_ObjectPaste);
    target->OnUpdateObjectPaste(ui);
    // The command is enabled because the clipboard holds a label of the same kind, although
    // pasting it changes no setting.
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_EQ(ui.GetText(), QStringLiteral("Paste (OHLC Label)"));

    QelpeventCapture capture;
    target->OnObjectPaste();
    // A paste that changes nothing must also post no event.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(target->ColorUp(), 0x000000u);
    // The current value and the stored one are checked separately, since the paste could have
    // changed the tree without the label showing it.
    EXPECT_EQ(target->r_GridProps().SelectObject(QStringLiteral("Candles\\ColorUp")).r_data().c_uint(), 0x000000u);
    // The target refers to a series that is local to this test, so it must leave the form before
    // that series is destroyed; otherwise the fixture would later detach a label whose owner is
    // gone.
    form->DropLabel(target);
}

// --- With the price series ------------------------------------------------------------------

TEST(LabelOHLCSeries, ThePriceSeriesBuildsItsLabelOnceAndLatchesOnStyleChanges)
{
    DovraField chart(QStringLiteral("Chart"));
    const RECT r{0, 0, 400, 200};
    auto* form = new GraphForm(QStringLiteral("Price"), &r);
    form->CreateGridProps(nullptr, chart);
    auto* series = new GraphDSeriesOHLCv(QStringLiteral("OHLCv"), DrawStyleOHLCv_OHLC);
    series->CreateGridProps(form, form->r_Props());
    form->AttachDSeries(series, QString(), QString());
    // The form holds its own reference after the attach, so the series stays valid although the
    // test gives up its own.
    series->Release();
    // The series creates its label during this recalculation; the test never builds one.
    series->RecalcDSetPUnits(5);
    GraphLabelOHLC* label = series->SelectLabelOHLC();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetOwnerSeries(), series);
    EXPECT_EQ(label->r_GridProps(), series->r_Properties().SelectItem(QStringLiteral("OHLC")));
    // A second recalculation with another unit must find the existing label. The same pointer and
    // a count of 1 show that no second one is added.
    series->RecalcDSetPUnits(4);
    EXPECT_EQ(series->SelectLabelOHLC(), label);
    EXPECT_EQ(form->Labels().size(), 1u);

    // No explicit latch is needed here: a series that built its own label latches it whenever the
    // style is set.
    series->SetDrawStyle(DrawStyleOHLCv_Lines);
    EXPECT_EQ(label->LatchedDrawStyle(), 1);
    // The pen now has the "Lines" defaults, black with a width of 2, so the change of style has
    // rebuilt the pens and not just the style number.
    expectPen(label->UpPen(), LOGPEN{0, {2, 1}, 0});
    form->DetachAll();
    form->Release();
}

}   // namespace LabelOHLCTest
