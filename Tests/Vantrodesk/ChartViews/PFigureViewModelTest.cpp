// The point-and-figure view's state in the chart node, without a window: where
// each value is kept, what a stored value of the wrong kind becomes, and that
// every period unit and style keeps its own window starts.
#include "PFigureViewModel.h"

#include "DovraField.h"

#include <gtest/gtest.h>
#include <cmath>

namespace {

// Walks to the item that keeps one unit's and style's window: the unit is an attribute of
// PeriodUnits, the style a child of the unit. It uses SelectItem throughout and so creates nothing
// on the way; a style never chosen comes back as an empty field, which tests false.
DovraField StyleItem(const DovraField& chart, const char* unitName, const char* styleName)
{
    const QString unit = QString::fromLatin1(unitName), style = QString::fromLatin1(styleName);
    return chart.SelectItem(QStringLiteral("CPFigureChartView"))
        .r_Attr().SelectItem(QStringLiteral("VantroChartView"))
        .r_Attr().SelectItem(QStringLiteral("PeriodUnits"))
        .r_Attr().SelectItem(unit)
        .SelectItem(style);
}

} // namespace

TEST(PFigureViewModel, ANewNodeGetsTheDefaults)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    // Binding alone writes the defaults into the node, so the checks below read the node itself
    // and not just the model.
    model.Bind(chart);
    const DovraField state = chart.SelectItem(QStringLiteral("CPFigureChartView"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state.r_Attr().SelectItem(QStringLiteral("FormatID")).r_data().c_uint(), 32900u);
    EXPECT_EQ(state.r_Attr().SelectItem(QStringLiteral("Reversals")).r_data().c_uint(), 3u);
    const DovraData font(state.r_Attr().SelectItem(QStringLiteral("FontPFigure")).r_data());
    EXPECT_EQ(font.c_type(), DovraType_Blob);
    EXPECT_EQ(font.c_size(), 96);
    const LOGFONTcrx f = model.Font();
    // A negative lfHeight asks for the height of the characters, not of the whole cell.
    EXPECT_EQ(f.font.lfHeight, -13);
    EXPECT_EQ(f.font.lfWeight, 700);
    EXPECT_EQ(f.font.lfItalic, 1);
    EXPECT_EQ(LOGFONTW_FaceName(f.font), QStringLiteral("Arial"));
    // Unit 5 is the one kept under the name "Day", as unit 4 is under "Week".
    EXPECT_EQ(model.PeriodUnits(), 5);
}

TEST(PFigureViewModel, StoredValuesOfTheWrongKindAreReplaced)
{
    DovraField chart(QStringLiteral("P&F"));
    DovraField state = chart.DeclareItem(QStringLiteral("CPFigureChartView"));
    // The number has the right kind but is no known style. The reversal count of 0 after it is
    // likewise a number out of range, while the font is text where a blob belongs.
    state.r_Attr().DeclareItem(QStringLiteral("FormatID"), DovraData(12345u));
    state.r_Attr().DeclareItem(QStringLiteral("Reversals"), DovraData(0u));
    state.r_Attr().DeclareItem(QStringLiteral("FontPFigure"), DovraData(QStringLiteral("Arial")));
    // An older layout: the unit directly on the state node.
    state.r_Attr().DeclareItem(QStringLiteral("PeriodUnits"), DovraData(int(3)));
    PFigureViewModel model;
    model.Bind(chart);
    EXPECT_EQ(model.FormatID(), 32900u);
    EXPECT_EQ(model.Reversals(), 3u);
    EXPECT_EQ(DovraData(state.r_Attr().SelectItem(QStringLiteral("FontPFigure")).r_data()).c_size(), 96);
    // A valid unit in the old place is not dropped for the default: Bind moves it under
    // VantroChartView and removes the old attribute, so only one copy remains.
    EXPECT_EQ(model.PeriodUnits(), 3);
    EXPECT_FALSE(state.r_Attr().Exists(QStringLiteral("PeriodUnits")));
    EXPECT_EQ(state.r_Attr().SelectItem(QStringLiteral("VantroChartView")).r_Attr().SelectItem(QStringLiteral("PeriodUnits"))
                  .r_data().c_int(), 3);
}

TEST(PFigureViewModel, UnitSevenIsWeek)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    // The setter returns the unit really kept, which may differ from the one asked for: 7 goes in,
    // 4 comes back.
    EXPECT_EQ(model.SetPeriodUnits(7), 4);
    EXPECT_EQ(model.PeriodUnits(), 4);
}

TEST(PFigureViewModel, EveryUnitAndStyleKeepsItsOwnStarts)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    // The unit is set before the style, because the pair of them picks the item that the zoom
    // setters then write to. Three pairs get their own starts: 5 with 32900 gets 12 and 40, 5 with
    // 32920 gets 30, and 4 with 32900 gets 5.
    model.SetPeriodUnits(5);
    EXPECT_EQ(model.SetBoxStyle(32900), 32900u);
    model.SetZoomPeriodMin(12.0);
    model.SetZoomPRangeMin(40.0);
    model.SetBoxStyle(32920);
    model.SetZoomPeriodMin(30.0);
    model.SetPeriodUnits(4);
    model.SetBoxStyle(32900);
    model.SetZoomPeriodMin(5.0);

    // Going back through the pairs must read each start again; a start shared by styles or units
    // would show the last value written, 5.
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    EXPECT_EQ(model.ZoomPeriodMin(), 12.0);
    EXPECT_EQ(model.ZoomPRangeMin(), 40.0);
    model.SetBoxStyle(32920);
    EXPECT_EQ(model.ZoomPeriodMin(), 30.0);
    model.SetPeriodUnits(4);
    model.SetBoxStyle(32900);
    EXPECT_EQ(model.ZoomPeriodMin(), 5.0);

    // Where they are kept.
    EXPECT_EQ(StyleItem(chart, "Day", "Traditional").SelectItem(QStringLiteral("ZoomPeriodMin")).r_data().c_double(), 12.0);
    EXPECT_EQ(StyleItem(chart, "Day", "Traditional").SelectItem(QStringLiteral("ZoomPRangeMin")).r_data().c_double(), 40.0);
    EXPECT_EQ(StyleItem(chart, "Day", "Percent").SelectItem(QStringLiteral("ZoomPeriodMin")).r_data().c_double(), 30.0);
    EXPECT_EQ(StyleItem(chart, "Week", "Traditional").SelectItem(QStringLiteral("ZoomPeriodMin")).r_data().c_double(), 5.0);
    EXPECT_TRUE(StyleItem(chart, "Day", "Traditional").Exists(QStringLiteral("TrendLines")));
    // Items appear only for styles that were chosen, and this one never was.
    EXPECT_FALSE(StyleItem(chart, "Day", "Manual"));
}

TEST(PFigureViewModel, AnUnknownStyleStoresTraditional)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    // The fallback is both returned and stored, so the caller learns which style is in use and no
    // item is made for the unknown number.
    EXPECT_EQ(model.SetBoxStyle(12345), 32900u);
    EXPECT_EQ(model.FormatID(), 32900u);
    EXPECT_TRUE(StyleItem(chart, "Day", "Traditional"));
    // StoreFormatID applies the same rule: a known style is kept as it is, and 7 becomes 32900.
    EXPECT_EQ(model.StoreFormatID(32922), 32922u);
    EXPECT_EQ(model.StoreFormatID(7), 32900u);
}

TEST(PFigureViewModel, ANonFiniteStoredStartBecomesZero)
{
    DovraField chart(QStringLiteral("P&F"));
    {
        // This first model only creates the items for the unit and style. It is gone before the
        // bad values are written, so the second model has to read them from the node.
        PFigureViewModel model;
        model.Bind(chart);
        model.SetPeriodUnits(5);
        model.SetBoxStyle(32900);
    }
    StyleItem(chart, "Day", "Traditional").SelectItem(QStringLiteral("ZoomPeriodMin")).r_data() = std::nan("");
    // Text in place of a number has to end up as 0 in the same way as the NaN above.
    StyleItem(chart, "Day", "Traditional").SelectItem(QStringLiteral("ZoomPRangeMin")).r_data() = QStringLiteral("lots");
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    EXPECT_EQ(model.ZoomPeriodMin(), 0.0);
    EXPECT_EQ(model.ZoomPRangeMin(), 0.0);
}

TEST(PFigureViewModel, StartsFollowTheValueLimitsAndTheVisibleCells)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    // Both starts are set before any limits are known, so they are held as given until
    // SetValueLimits brings them into 100..600 and 10..80.
    model.SetZoomPeriodMin(900.0);
    model.SetZoomPRangeMin(-4.0);
    // Above the last X: the last X; below the lowest Y: the lowest Y.
    model.SetValueLimits(100.0, 600.0, 10.0, 80.0);
    EXPECT_EQ(model.ZoomPeriodMin(), 600.0);
    EXPECT_EQ(model.ZoomPRangeMin(), 10.0);
    model.SetVisibleCells(40, 20);
    EXPECT_EQ(model.PeriodEnd(), 640.0);   // 600 + 40
    EXPECT_EQ(model.RangeEnd(), 30.0);     // 10 + 20
    // Equal to the last X: lowered by a whole step.
    model.SyncPeriod();
    EXPECT_EQ(model.ZoomPeriodMin(), 599.0);
    EXPECT_EQ(model.PeriodEnd(), 639.0);
    // The range start is at its lowest value, not its highest, so nothing is lowered here.
    model.SyncRange();
    EXPECT_EQ(model.ZoomPRangeMin(), 10.0);
}

// A window never kept opens on the latest columns and follows them until the user moves a
// window; a kept one stays where it was.
TEST(PFigureViewModel, ANewWindowEndsAtTheLastColumnUntilTheUserMovesIt)
{
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    // No start has been set or stored for this unit and style yet, which is what makes the window
    // follow the end.
    EXPECT_TRUE(model.FollowsEnd());
    model.SetValueLimits(100.0, 600.0, 10.0, 80.0);
    model.SetVisibleCells(40, 20);
    model.SyncPeriod();
    EXPECT_EQ(model.ZoomPeriodMin(), 560.0);   // 600 - 40
    // Narrower than the window: the first column.
    model.SetValueLimits(100.0, 120.0, 10.0, 80.0);
    model.SyncPeriod();
    EXPECT_EQ(model.ZoomPeriodMin(), 100.0);
    // Being held at the first column did not count as a move by the user: with the wider limits
    // back, the start returns to 560.
    model.SetValueLimits(100.0, 600.0, 10.0, 80.0);
    model.SyncPeriod();
    EXPECT_EQ(model.ZoomPeriodMin(), 560.0);
    // The user's move ends it.
    model.SetZoomPeriodMin(200.0);
    EXPECT_FALSE(model.FollowsEnd());
    model.SyncPeriod();
    EXPECT_EQ(model.ZoomPeriodMin(), 200.0);
    // The unit's window is kept now: back on it, it is not followed.
    model.SetBoxStyle(32920);
    EXPECT_TRUE(model.FollowsEnd());
    model.SetBoxStyle(32900);
    EXPECT_FALSE(model.FollowsEnd());
    EXPECT_EQ(model.ZoomPeriodMin(), 200.0);
}

TEST(PFigureViewModel, AStoredWindowIsNotFollowed)
{
    DovraField chart(QStringLiteral("P&F"));
    {
        // Choosing the unit and style creates the item, so that the start can be written straight
        // into the node below as if kept from an earlier session.
        PFigureViewModel model;
        model.Bind(chart);
        model.SetPeriodUnits(5);
        model.SetBoxStyle(32900);
    }
    StyleItem(chart, "Day", "Traditional").SelectItem(QStringLiteral("ZoomPeriodMin")).r_data() = 150.0;
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    EXPECT_FALSE(model.FollowsEnd());
    model.SetValueLimits(100.0, 600.0, 10.0, 80.0);
    model.SetVisibleCells(40, 20);
    model.SyncPeriod();
    // 150 lies inside 100..600 and stays; a followed window would have moved to 560.
    EXPECT_EQ(model.ZoomPeriodMin(), 150.0);
}

// One row of the table: the lowest and highest box to show, both included, so 50..60 is 11 boxes.
struct ShowBoxesCase
{
    const char* name;
    double low, high;
    double start;   // worked out by hand for 20 rows over boxes 0..100
};

class ShowBoxesTable : public testing::TestWithParam<ShowBoxesCase>
{};

TEST_P(ShowBoxesTable, Start)
{
    const ShowBoxesCase& c = GetParam();
    DovraField chart(QStringLiteral("P&F"));
    PFigureViewModel model;
    model.Bind(chart);
    model.SetPeriodUnits(5);
    model.SetBoxStyle(32900);
    model.SetValueLimits(0.0, 500.0, 0.0, 100.0);
    model.SetVisibleCells(40, 20);
    // No row that moves the window expects 7, so a start of 7 afterwards means that ShowBoxes
    // changed nothing.
    model.SetZoomPRangeMin(7.0);
    model.ShowBoxes(c.low, c.high);
    // The start is read after SyncRange, so the result must hold through the limits as well as
    // through ShowBoxes.
    model.SyncRange();
    EXPECT_EQ(model.ZoomPRangeMin(), c.start);
}

// With 20 rows, 1..3 leaves 17 spare and 8 below, which gives 1 - 8 = -7 and is raised to 0. The
// highest 20 of 49..79 begin at 79 - 19 = 60. An infinite end means there are no boxes to show.
// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(PFigureViewModel, ShowBoxesTable,
    testing::Values(
        // 11 boxes in 20 rows: 9 rows left, 4 below (floor of 4.5).
        ShowBoxesCase{.name = "CentredWhenTheyFit", .low = 50.0, .high = 60.0, .start = 46.0},
        ShowBoxesCase{.name = "ExactlyTheRows", .low = 50.0, .high = 69.0, .start = 50.0},
        // 31 boxes: the highest 20 (60..79).
        ShowBoxesCase{.name = "TheHighestWhenTooTall", .low = 49.0, .high = 79.0, .start = 60.0},
        // Centring below the lowest box comes back to it.
        ShowBoxesCase{.name = "NeverBelowTheLowest", .low = 1.0, .high = 3.0, .start = 0.0},
        ShowBoxesCase{.name = "NoBoxesLeaveTheStart", .low = -INFINITY, .high = 3.0, .start = 7.0}),
    [](const testing::TestParamInfo<ShowBoxesCase>& i) { return std::string(i.param.name); });
