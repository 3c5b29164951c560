// The point-and-figure label: identity and settings, the clamps of the box sizes (on
// edit and on load), edits marked for the label, the box sizes following the series,
// legend texts by method, the method's page, the menu and the paste rules.
#include "Labels/GraphLabelPFigure.h"

#include "CQelpropertiesWnd.h"
#include "DSeries/GraphDSeriesPFigure.h"
#include "DovrauiCommands.h"
#include "ObjectModel/GraphForm.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QWidget>

namespace LabelPFigureTest {

// Puts a point-and-figure label under its series in a settings tree and checks what edits, stored
// values, pastes, drawing, menus and property pages leave in it. build() makes form, series and
// label in that order and drop() takes them down again, so a test can rebuild on a tree it has
// prepared. edit() hands a marked field to UpdateGridProps; results are then read from the label,
// its tree item and the series, because the box sizes exist in each of them and have to agree. The
// page tests add a property pane to the same fixture.
class LabelPFigure : public testing::Test
{
protected:
    void SetUp() override { build(); }
    void TearDown() override { drop(); }
    // The series is bound to chart before the label is fetched from it, so whatever chart holds at
    // this moment is what the new objects start from. The label is borrowed from the series:
    // neither build() nor drop() releases it.
    void build()
    {
        const RECT rect{0, 0, 400, 300};
        form = new GraphForm(QStringLiteral("PFigure"), &rect);
        series = new GraphDSeriesPFigure(QStringLiteral("Price"), 1);
        series->CreateGridProps(nullptr, chart);
        form->AttachDSeries(series, QStringLiteral("PFigure"), QStringLiteral("Price"));
        series->SetPUnits(5);
        label = series->SelectLabelPFigure();
    }
    // The series leaves the form before the two references taken by new are given up. Afterwards
    // form, series and label must not be used until build() has set them again.
    void drop()
    {
        form->RemoveDSeries(QStringLiteral("Price"));
        series->Release();
        form->Release();
    }
    DovraField item(const char* key) const { return label->r_GridProps().SelectItem(QString::fromLatin1(key)); }
    // An edit as the property pane sends it: the bound item, marked by the page.
    int edit(const char* key, const DovraData& value)
    {
        DovraField field = item(key);
        field.r_Attr().DeclareItem(QStringLiteral("$LabelPFigure"));
        // UpdateGridProps gets no separate value argument, so the new value has to be written
        // through the field's data before the call.
        DovraData v = field.r_data();
        v = value;
        return label->UpdateGridProps(field, 1);
    }

    DovraField chart{QStringLiteral("Chart")};
    GraphForm* form = nullptr;
    GraphDSeriesPFigure* series = nullptr;
    GraphLabelPFigure* label = nullptr;
};

TEST_F(LabelPFigure, IdentityAndSettingsInOrder)
{
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetName(), QStringLiteral("PFigure"));
    EXPECT_EQ(label->LabelPriority(), 10001);
    EXPECT_EQ(label->GetOwnerSeries(), series);
    // Declared under the series' item, in order.
    EXPECT_EQ(label->r_GridProps(), chart.SelectObject(QStringLiteral("DSeriesPFigure\\PFigure")));
    // QStringList compares element by element, so the check below fails on a changed order as well
    // as on a missing or additional key.
    QStringList keys;
    for (int i = 0; i < label->r_GridProps().GetCount(); ++i)
        keys << label->r_GridProps().Child(i).GetName();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("ManualSize"), QStringLiteral("PercentSize"), QStringLiteral("BoxColorUp"),
                                 QStringLiteral("BoxColorDown")}));
    EXPECT_EQ(label->ManualSize(), 1.0);
    EXPECT_EQ(label->PercentSize(), 0.5);
    EXPECT_EQ(label->BoxColorUp(), 0x00FF00u);
    EXPECT_EQ(label->BoxColorDown(), 0x0000FFu);
    EXPECT_EQ(label->LegendValue(), kCalcNone);
}

// One edit and its expected result: manual picks the key, edited is what is typed, stored what
// must remain. The name becomes part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
struct ClampRow
{
    const char* name;
    bool manual;
    double edited;
    double stored;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base. Each row runs on a
// freshly built form, series and label.
class LabelPFigureClamps : public LabelPFigure, public testing::WithParamInterface<ClampRow>
{
};

TEST_P(LabelPFigureClamps, EditedSizeIsClampedAndReachesTheSeries)
{
    const ClampRow& r = GetParam();
    const char* key = r.manual ? "ManualSize" : "PercentSize";
    EXPECT_EQ(edit(key, DovraData(r.edited)), 1);
    EXPECT_EQ(r.manual ? label->ManualSize() : label->PercentSize(), r.stored);
    // The tree item must hold the clamped number too, not the typed one: after typing 7.0 for the
    // percentage, label, item and series all read 5.0.
    EXPECT_EQ(item(key).r_data().c_double(), r.stored);
    // The series calculates with the size the legend names.
    EXPECT_EQ(r.manual ? series->GetManualSize() : series->GetPercentSize(), r.stored);
}

// The rows fix the ranges as 0.01 to 5 for the percentage and 0.01 to 1000000 for the manual size,
// both ends included. Values just past an end, such as 5.01 and 1000001, stand beside values that
// must pass unchanged, such as 1.25 and 2.5.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelPFigureClamps,
    testing::Values(ClampRow{"percent_0_001_to_0_01", false, 0.001, 0.01}, ClampRow{"percent_5_stays", false, 5.0, 5.0},
                    // Above the range's top the size is its top, not a value past it.
                    ClampRow{"percent_5_01_to_5", false, 5.01, 5.0}, ClampRow{"percent_7_to_5", false, 7.0, 5.0},
                    ClampRow{"percent_1_25_stays", false, 1.25, 1.25}, ClampRow{"manual_0_to_0_01", true, 0.0, 0.01},
                    ClampRow{"manual_negative_to_0_01", true, -3.0, 0.01},
                    ClampRow{"manual_20000000_to_1000000", true, 20000000.0, 1000000.0},
                    ClampRow{"manual_10000000_to_1000000", true, 10000000.0, 1000000.0},
                    ClampRow{"manual_1000001_to_1000000", true, 1000001.0, 1000000.0},
                    ClampRow{"manual_1000000_stays", true, 1000000.0, 1000000.0},
                    ClampRow{"manual_2_5_stays", true, 2.5, 2.5}),
    [](const testing::TestParamInfo<ClampRow>& info) { return std::string(info.param.name); });

TEST_F(LabelPFigure, StoredSizesAreClampedWhenBound)
{
    // SetUp() has already built on an empty tree, so that set is dropped first. The values must be
    // in the new tree before build() runs, because binding is what reads them; TearDown() later
    // drops the second set.
    drop();
    chart = DovraField(QStringLiteral("Chart"));
    DovraField stored = chart.DeclareItem(QStringLiteral("DSeriesPFigure")).DeclareItem(QStringLiteral("PFigure"));
    // One size lies below its range and the other above it, so neither could be used as stored:
    // 0.0 is under 0.01 and 9.0 is over 5.
    stored.DeclareItem(QStringLiteral("ManualSize"), DovraData(0.0));
    stored.DeclareItem(QStringLiteral("PercentSize"), DovraData(9.0));
    stored.DeclareItem(QStringLiteral("BoxColorUp"), DovraData(QStringLiteral("green")));   // wrong type
    build();
    // The series' own sizes (defaults) are what the legend shows.
    EXPECT_EQ(label->ManualSize(), 1.0);
    EXPECT_EQ(label->PercentSize(), 0.5);
    EXPECT_EQ(label->BoxColorUp(), 0x00FF00u);
    // A label bound alone keeps its stored sizes, clamped.
    GraphLabelPFigure alone(nullptr);
    // This label has no owner series whose sizes could replace the stored ones, so the clamp at
    // binding shows by itself: 0.0 becomes 0.01 and 9.0 becomes 5.0.
    DovraField tree(QStringLiteral("Tree"));
    DovraField own = tree.DeclareItem(QStringLiteral("PFigure"));
    own.DeclareItem(QStringLiteral("ManualSize"), DovraData(0.0));
    own.DeclareItem(QStringLiteral("PercentSize"), DovraData(9.0));
    alone.CreateGridProps(nullptr, tree);
    EXPECT_EQ(alone.ManualSize(), 0.01);
    EXPECT_EQ(alone.PercentSize(), 5.0);
}

TEST_F(LabelPFigure, OnlyMarkedEditsAreTheLabels)
{
    // The cast makes the DovraData hold an unsigned value, the type the colour is compared as; the
    // bare literal would be an int.
    EXPECT_EQ(edit("BoxColorUp", DovraData(unsigned(0x123456))), 1);
    EXPECT_EQ(label->BoxColorUp(), 0x123456u);
    EXPECT_EQ(edit("BoxColorDown", DovraData(unsigned(0x654321))), 1);
    EXPECT_EQ(label->BoxColorDown(), 0x654321u);
    // A marked field of another name is refused.
    DovraField other(QStringLiteral("Whatever"), DovraData(1));
    other.r_Attr().DeclareItem(QStringLiteral("$LabelPFigure"));
    // The marker alone is not enough. A field whose name is no key of the label gives 0, where an
    // accepted edit gives 1.
    EXPECT_EQ(label->UpdateGridProps(other, 1), 0);
}

TEST_F(LabelPFigure, TheSeriesSizesFollowIntoTheLabel)
{
    series->SetManualSize(2.5);
    EXPECT_EQ(label->ManualSize(), 2.5);
    // The label applies its own range to what the series passes on: 8.0 set on the series shows as
    // 5.0 here.
    series->SetPercentSize(8.0);
    EXPECT_EQ(label->PercentSize(), 5.0);
}

// EntryText is static, so no form or series is needed. Its arguments are the method, the marker
// character, the unit, the manual size and the percentage; methods 4, 5 and 7 have a text, and
// units 5, 4 and 3 read Daily, Weekly and Monthly.
TEST(LabelPFigureText, EntryTextsByMethod)
{
    // The marker follows the name directly and a blank comes after it, so a blank marker gives two
    // spaces in a row.
    EXPECT_EQ(GraphLabelPFigure::EntryText(4, QChar(u' '), 5, 1, 0.5), QStringLiteral("PFigure  (Daily) (Traditional) "));
    EXPECT_EQ(GraphLabelPFigure::EntryText(5, QChar(0x2020), 4, 2.5, 0.5),
              QStringLiteral("PFigure\u2020 (Weekly) (Manual 2.50) "));
    EXPECT_EQ(GraphLabelPFigure::EntryText(7, QChar(u' '), 3, 1, 0.25), QStringLiteral("PFigure  (Monthly) (Percent 0.25) "));
    // Method 6 has no text. Qt treats a null and an empty QString as equal, so either one passes.
    EXPECT_EQ(GraphLabelPFigure::EntryText(6, QChar(u' '), 5, 1, 0.5), QString());
}

TEST_F(LabelPFigure, LegendKeepsTheLastTextForAnotherMethod)
{
    QImage image(400, 60, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels until it is filled.
    image.fill(Qt::white);
    {
        // The block ends this painter before the next one is opened; an image can be painted by
        // one active QPainter at a time.
        QPainter g(&image);
        label->DoDraw(g);
    }
    const int width = label->GetObjectRect().right - label->GetObjectRect().left;
    EXPECT_GT(width, 0);
    // Method 3 has no entry of its own, so the second drawing must leave the legend rectangle as
    // wide as the first one made it.
    series->SetCalcType(3);
    {
        QPainter g(&image);
        label->DoDraw(g);
    }
    EXPECT_EQ(label->GetObjectRect().right - label->GetObjectRect().left, width);
}

TEST_F(LabelPFigure, MenuHasClipboardAndProperties)
{
    QWidget window;
    QPoint at;
    QMenu* popup = label->DoContextMenu(&window, at);
    ASSERT_NE(popup, nullptr);
    const QList<QAction*> actions = popup->actions();
    // The separator counts as an action. A wrong count stops the test here, before the list is
    // indexed.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(VantroAction_Id(actions[0]), 33182u);
    EXPECT_EQ(VantroAction_Id(actions[1]), 33183u);
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_EQ(VantroAction_Id(actions[3]), 32792u);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Properties..."));
}

TEST_F(LabelPFigure, PastedItemsTakeNoValue)
{
    // A colour that differs from the default is set first, so the single check at the end would
    // notice a pasted colour as well as a reset to the default.
    edit("BoxColorUp", DovraData(unsigned(0x111111)));
    DovraField own(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PFigure")));
    own.DeclareItem(QStringLiteral("BoxColorUp"), DovraData(unsigned(0x222222)));
    // Even a copy whose item name and label name both match leaves the colour alone. The next two
    // pastes vary the label name and then the item name.
    label->PasteGridProps(own, 1);
    DovraField other(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PBars")));
    other.DeclareItem(QStringLiteral("BoxColorUp"), DovraData(unsigned(0x333333)));
    label->PasteGridProps(other, 1);
    DovraField notLabel(QStringLiteral("Other"), DovraData(QStringLiteral("PFigure")));
    label->PasteGridProps(notLabel, 1);
    EXPECT_EQ(label->BoxColorUp(), 0x111111u);
}

// The pane is not passed to DoLabelProperties, yet the page appears in it, so it has to exist
// before a page is built. As a member it is there before SetUp() and is destroyed after
// TearDown().
struct LabelPFigurePage : LabelPFigure
{
    CQelpropertiesWnd pane;
    QStringList topTitles() const
    {
        QStringList out;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            out << row->GetName();
        return out;
    }
};

TEST_F(LabelPFigurePage, PagesByMethod)
{
    struct Case
    {
        int method;
        const char* heading;
        const char* description;
        int rows;   // rows under the first heading
        const char* cosmetics;
    };
    const Case cases[] = {
        {4, "PFigure Traditional", "Point and Figure traditional calculation and cosmetic settings", 0,
         "PFigure Traditional display cosmetics"},
        {5, "PFigure Manual", "Point and Figure manual calculation and cosmetic settings", 1,
         "PFigure Manual display cosmetics"},
        {7, "PFigure Percent", "Point and Figure percentage calculation and cosmetic settings", 1,
         "PFigure Percent display cosmetics"},
    };
    // The same pane serves all three methods, so the exact list of titles also proves that a new
    // page replaces the rows of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        series->SetCalcType(c.method);
        label->DoLabelProperties(series, SNK_Properties, true);
        EXPECT_TRUE(pane.IsPropList(label->GetGUID()));
        ASSERT_EQ(topTitles(), (QStringList{QString::fromLatin1(c.heading), QStringLiteral("Cosmetics"), QStringLiteral("Labels")}));
        CMFCPropertyGridProperty* first = pane.GetTopRows()[0];
        EXPECT_EQ(first->GetDescription(), QString::fromLatin1(c.description));
        ASSERT_EQ(first->GetSubItemsCount(), c.rows);
        // The traditional method has no size row, so there is no first sub-item to ask for. For
        // the others the row must be bound to the label's own item, or an edit would change
        // something else.
        if (c.rows)
            EXPECT_EQ(first->GetSubItem(0)->GetBoundField(), item(c.method == 5 ? "ManualSize" : "PercentSize"));
        CMFCPropertyGridProperty* cosmetics = pane.GetTopRows()[1];
        EXPECT_EQ(cosmetics->GetDescription(), QString::fromLatin1(c.cosmetics));
        ASSERT_EQ(cosmetics->GetSubItemsCount(), 2);
        EXPECT_EQ(cosmetics->GetSubItem(0)->GetName(), QStringLiteral("Trading up Color"));
        EXPECT_EQ(cosmetics->GetSubItem(1)->GetName(), QStringLiteral("Trading down Color"));
        EXPECT_TRUE(item("BoxColorUp").r_Attr().Exists(QStringLiteral("$LabelPFigure")));
    }
    // A method without a page of its own still gets the common Labels heading.
    series->SetCalcType(3);
    label->DoLabelProperties(series, SNK_Properties, true);
    EXPECT_EQ(topTitles(), (QStringList{QStringLiteral("Labels")}));
}

TEST_F(LabelPFigurePage, AnEditInThePageRecalculatesWithTheNewSize)
{
    series->SetCalcType(5);
    series->AppendOHLCv(45293, u'D', 0, 0, 0, 10, 1);
    // The series is calculated once with the old size, so there is a result the later edit has to
    // replace.
    series->RecalcDSet(GRM_DSet, 1);
    label->DoLabelProperties(series, SNK_Properties, false);
    CMFCPropertyGridProperty* row = pane.FindRow(QStringLiteral("Manual Size"));
    ASSERT_NE(row, nullptr);
    // The row is marked for the label; the chart hands the edited item to the label.
    DovraField edited = row->GetBoundField();
    ASSERT_TRUE(edited.r_Attr().Exists(QStringLiteral("$LabelPFigure")));
    DovraData value = edited.r_data();
    value = 2.0;
    EXPECT_EQ(label->UpdateGridProps(edited, 1), 1);
    EXPECT_EQ(series->GetManualSize(), 2.0);
    // The test does not call RecalcDSet after the edit, so the edit itself must lead to the new
    // calculation. The box of 5.0 equals 10 / 2.0, the appended 10 over the new size.
    EXPECT_EQ(series->UnitItems<PFigureItem>(5)[0]->box, 5.0);
}

}   // namespace LabelPFigureTest
