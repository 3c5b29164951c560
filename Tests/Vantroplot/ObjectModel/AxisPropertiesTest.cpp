// The axes in the property pane: which rows each kind shows, and edits coming back
// through sink SNK_Properties only from the axis' own list.
#include "AxisTestSupport.h"
#include "ObjectModel/GraphAxisLinear.h"
#include "ObjectModel/GraphAxisLog10.h"
#include "ObjectModel/GraphAxisPFigure.h"
#include "ObjectModel/GraphAxisPeriod.h"

#include "CQelpropertiesWnd.h"

#include <gtest/gtest.h>
#include <memory>


namespace AxisPropertiesTest_detail {

// Makes its own window the default for as long as it lives. The axes' OnDAxisProperties takes no
// window argument, so this is how its rows end up where a test can read them.
struct Pane
{
    Pane() : wnd(std::make_unique<CQelpropertiesWnd>()) { CQelpropertiesWnd::SetDefaultWnd(wnd.get()); }
    // The body runs before the members are destroyed, so the default is cleared while the window
    // still exists and never points to a deleted one.
    ~Pane() { CQelpropertiesWnd::SetDefaultWnd(nullptr); }
    std::unique_ptr<CQelpropertiesWnd> wnd;
};

bool HasRow(CQelpropertiesWnd* pane, const char* title)
{
    return pane->FindRow(QString::fromLatin1(title)) != nullptr;
}

} // namespace AxisPropertiesTest_detail

// One pane serves all the axes in turn, and each OnDAxisProperties call replaces the list. Row
// checks therefore concern the axis shown last, and the order of the blocks matters.
TEST(AxisProperties, RowsByKind)
{
    using AxisPropertiesTest_detail::HasRow;
    AxisPropertiesTest_detail::Pane pane;
    CQelpropertiesWnd* w = pane.wnd.get();
    // Declared before the axes bound through it, so it is destroyed after them.
    AxisTest::Root root;

    AxisTest::AxisPtr<GraphAxisLinear> linear(root.bind(new GraphAxisLinear(QStringLiteral("RSI"))));
    linear->OnDAxisProperties();
    EXPECT_TRUE(w->IsPropList(linear->GetGUID()));
    // The titles share one expectation, so the streamed title tells which row was missing.
    for (const char* row : {"Axis Title Details", "Title visiblity", "Axis Fonts", "Primary Label Font", "Axis Labelling",
                            "Secondary Labelling", "Axis Annotations", "Axis Gridding, Checks and Tics",
                            "Axis Scaling (Manual)", "Upper Limit", "Lower Limit"})
        EXPECT_TRUE(HasRow(w, row)) << row;
    EXPECT_FALSE(HasRow(w, "Tertiary Pen"));
    VantroCmdUI shown(ID_AxisProperties);
    linear->OnUpdateDAxisProperties(shown);
    EXPECT_EQ(shown.GetCheck(), 1);

    AxisTest::AxisPtr<GraphAxisLog10> log(root.bind(new GraphAxisLog10(QStringLiteral("Price"))));
    log->Log10Subclass(1);
    log->OnDAxisProperties();
    for (const char* row : {"Axis Title Details (Log10)", "Tertiary Label Font", "Tertiary Labelling", "Tertiary Annotation",
                            "Tertiary Pen", "Tertiary check size"})
        EXPECT_TRUE(HasRow(w, row)) << row;
    // The linear axis is asked again after the log axis took the pane: the check mark follows the
    // list on show, not whether an axis was ever shown.
    VantroCmdUI notShown(ID_AxisProperties);
    linear->OnUpdateDAxisProperties(notShown);
    EXPECT_EQ(notShown.GetCheck(), 0);

    AxisTest::AxisPtr<GraphAxisPeriod> period(root.bind(new GraphAxisPeriod(QStringLiteral("Period"), 7)));
    // The unit decides the rows and is set before the list is built. With months, the month rows
    // appear while the finer week and day rows stay out.
    period->SetPUnits(EPUnits_Month);
    period->OnDAxisProperties();
    EXPECT_EQ(w->GetComboTag(), QStringLiteral("Period Axis"));
    for (const char* row : {"Period Axis Fonts", "Monthly Font", "Months Labelling", "Months Annotation", "Month Pen",
                            "Month check size", "Label visiblity"})
        EXPECT_TRUE(HasRow(w, row)) << row;
    for (const char* row : {"Weekly Font", "Weeks Labelling", "Days Annotation", "Day Pen"})
        EXPECT_FALSE(HasRow(w, row)) << row;

    // The type passed to the constructor picks the rows: the time kind has year labelling and
    // manual scaling, the price kind below has no manual scaling.
    AxisTest::AxisPtr<GraphAxisPFigure> time(root.bind(new GraphAxisPFigure(PFigureType_Time, QStringLiteral("PFigure"))));
    time->OnDAxisProperties();
    EXPECT_TRUE(HasRow(w, "Axis Title Details (Time)"));
    EXPECT_TRUE(HasRow(w, "Years Labelling"));
    EXPECT_TRUE(HasRow(w, "Axis Scaling (Manual)"));
    AxisTest::AxisPtr<GraphAxisPFigure> price(root.bind(new GraphAxisPFigure(PFigureType_Price, QStringLiteral("Price"))));
    price->OnDAxisProperties();
    EXPECT_TRUE(HasRow(w, "Axis Title Details (Price)"));
    // The time list had this row a moment ago, so the check also fails if the old list were left
    // in the pane.
    EXPECT_FALSE(HasRow(w, "Axis Scaling (Manual)"));
}

// The two message parameters carry the GUID of the list an edit came from. The same edit, TicAnno1
// to 9, is sent without a pane, then from a foreign list, then from the axis' own.
TEST(AxisProperties, EditsOfTheOwnListOnly)
{
    AxisTest::Root root;
    AxisTest::AxisPtr<GraphAxisLinear> axis(root.bind(new GraphAxisLinear(QStringLiteral("RSI"))));
    DovraField edit(QStringLiteral("TicAnno1"), DovraData(9));
    WPARAM w = 0;
    LPARAM l = 0;
    Qelprops_GUIDToParams(axis->GetGUID(), w, l);
    // Without a property pane nothing is taken.
    EXPECT_EQ(axis->On_VantroProperties(&edit, w, l), 0);

    // Created only now, because the call above needs there to be no default window.
    AxisPropertiesTest_detail::Pane pane;
    axis->OnDAxisProperties();
    // Another list's edit is acknowledged and ignored.
    WPARAM ow = 0;
    LPARAM ol = 0;
    Qelprops_GUIDToParams(QUuid::createUuid(), ow, ol);
    EXPECT_EQ(axis->On_VantroProperties(&edit, ow, ol), 1);
    // Still the initial 4, so neither of the two calls so far has written the 9.
    EXPECT_EQ(axis->GetTicAnno1(), 4);
    // Its own edit is applied and the list shown again.
    EXPECT_EQ(axis->On_VantroProperties(&edit, w, l), 1);
    EXPECT_EQ(axis->GetTicAnno1(), 9);
    EXPECT_TRUE(pane.wnd->IsPropList(axis->GetGUID()));
    EXPECT_TRUE(pane.wnd->FindRow(QStringLiteral("Primary check size")) != nullptr);
}

TEST(AxisProperties, EditThroughARow)
{
    AxisTest::Root root;
    AxisPropertiesTest_detail::Pane pane;
    AxisTest::AxisPtr<GraphAxisLinear> axis(root.bind(new GraphAxisLinear(QStringLiteral("RSI"))));
    axis->OnDAxisProperties();
    CMFCPropertyGridProperty* row = pane.wnd->FindRow(QStringLiteral("Upper Limit"));
    // Stops the test here, since the row is dereferenced next.
    ASSERT_NE(row, nullptr);
    // The row writes the bound item: the axis sees the new limit at once.
    ASSERT_TRUE(row->SetValue(QVariant(42.0)));
    EXPECT_DOUBLE_EQ(axis->GetManualLimitMax(), 42.0);
}

// The rows follow the items declared under the node: PenAxis and TicAnno1 each bring one, and with
// no secondary pen item there is no "Secondary Pen" row.
TEST(AxisProperties, SharedAxisSettingsOfTheGlobals)
{
    AxisTest::Root root;
    AxisPropertiesTest_detail::Pane pane;
    // Without a "GraphAxis" node under the globals there is nothing to show.
    EXPECT_EQ(GraphAxis::LatchWithQelpropsWnd(root.object, pane.wnd.get(), nullptr), nullptr);
    const DovraField node = root.object->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphAxis"));
    node.DeclareItem(QStringLiteral("PenAxis"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0)));
    node.DeclareItem(QStringLiteral("TicAnno1"), DovraData(4));
    // No axis opens a list in this test, so one is created by hand under a fresh GUID for the rows
    // to go into.
    pane.wnd->CreatePropList(root.object, QUuid::createUuid());
    CMFCPropertyGridProperty* first = GraphAxis::LatchWithQelpropsWnd(root.object, pane.wnd.get(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), QStringLiteral("Axis, Titles and Labelling"));
    EXPECT_NE(pane.wnd->FindRow(QStringLiteral("Axis Pen")), nullptr);
    EXPECT_NE(pane.wnd->FindRow(QStringLiteral("Primary check size")), nullptr);
    EXPECT_EQ(pane.wnd->FindRow(QStringLiteral("Secondary Pen")), nullptr);
}
