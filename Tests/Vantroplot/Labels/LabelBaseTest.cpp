// The label base: construction, binding to the chart tree, the shared legend font,
// the expert-advisor marker, the pane's legend stacking, property pane and edits.
#include "Labels/LabelTestSupport.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiDC.h"
#include "ObjectModel/GraphAnnotationBase.h"
#include "Qelpevent.h"

#include <QImage>
#include <memory>

namespace LabelBaseTest {

using LabelTest::PaneFixture;
using LabelTest::TestLabel;

// EXPECT_TRUE records a failure but does not stop, so r is returned even when the data cannot be
// read as a font record. Checks made on the result after such a failure say nothing about the
// label.
LOGFONTcrx fontOf(const DovraField& item)
{
    LOGFONTcrx r;
    EXPECT_TRUE(DovrauiRecord_FromData(item.r_data(), r));
    return r;
}

// --- Construction -------------------------------------------------------------------------

TEST(LabelConstruction, SeriesOwnedLabelTakesNameTagTypeAndDefaults)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    TestLabel label(&series, QStringLiteral("ADX"));
    EXPECT_EQ(label.GetName(), QStringLiteral("ADX"));
    EXPECT_EQ(label.GetUniqueTag(), QStringLiteral("ADX"));
    EXPECT_EQ(label.GetLabelType(), QStringLiteral("Label"));
    EXPECT_EQ(label.GetOwnerSeries(), &series);
    EXPECT_EQ(label.GetOwnerMarkup(), nullptr);
    EXPECT_TRUE(label.IsOwnedBy(&series));
    EXPECT_FALSE(label.IsOwnedBy(nullptr));
    // An unlocked series adds nothing to the label's own 0x001. LabelOfALockedSeriesStartsLocked
    // relies on the same start value, where the series' 0x280 comes on top of it.
    EXPECT_EQ(label.GetFlags(), 0x001);
    EXPECT_FALSE(label.GetGUID().isNull());
    const RECT r = label.GetObjectRect();
    // Before its first paint the label answers this 10 by 10 rectangle at the origin. The drawing
    // tests ask for a width above 20, which this start value cannot meet.
    EXPECT_EQ(r, (RECT{0, 0, 10, 10}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(label.GetMargins()[i], 0);

    // Default legend font: Arial, -11, weight 400, precision 7, pitch 2, black.
    const LOGFONTcrx f = label.GetLabelFont();
    // No tree is bound yet, so these values come from the label itself and not from a stored item.
    // The binding tests expect the same height of -11 when a stored font is damaged or discarded.
    EXPECT_EQ(LOGFONTW_FaceName(f.font), QStringLiteral("Arial"));
    EXPECT_EQ(f.font.lfHeight, -11);
    EXPECT_EQ(f.font.lfWeight, 400);
    EXPECT_EQ(f.font.lfOutPrecision, 7);
    EXPECT_EQ(f.font.lfPitchAndFamily, 2);
    EXPECT_EQ(f.font.lfItalic, 0);
    EXPECT_EQ(f.crText, 0u);
}

// The property pane recognises a label's list by its GUID, so two labels with the same series and
// the same name must still differ in it.
TEST(LabelConstruction, EveryLabelHasItsOwnListIdentity)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    TestLabel a(&series, QStringLiteral("ADX"));
    TestLabel b(&series, QStringLiteral("ADX"));
    EXPECT_NE(a.GetGUID(), b.GetGUID());
    // A copy is the same label in every member, the list identity included.
    TestLabel c(a);
    // Copying does not draw a new GUID. Code that needs a separate identity has to construct a
    // label, as a and b are above, not copy one.
    EXPECT_EQ(c.GetGUID(), a.GetGUID());
    EXPECT_EQ(c.GetOwnerSeries(), &series);
}

TEST(LabelConstruction, LabelOfALockedSeriesStartsLocked)
{
    GraphDSeries series(QStringLiteral("RSI"), 1, 1, 0);
    // The locks have to be in place before the label is constructed, because the constructor picks
    // them up: 0x001 together with 0x280 gives the 0x281 expected below.
    series.SetEALocks(0x280, 0);
    TestLabel label(&series, QStringLiteral("RSI"));
    EXPECT_EQ(label.GetFlags(), 0x281);
}

TEST(LabelConstruction, RectangleIsCopiedWhenGiven)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    const RECT r{3, 4, 50, 60};
    // The rectangle goes in by pointer, and nullptr is accepted too, as the margin and overlay
    // tests show. SetSize later replaces all four edges at once.
    GraphLabel label(&series, QStringLiteral("ADX"), &r);
    EXPECT_EQ(label.GetObjectRect(), r);
    const RECT s{1, 2, 3, 4};
    label.SetSize(&s);
    EXPECT_EQ(label.GetObjectRect(), s);
}

TEST(LabelConstruction, MarkupOwnedLabelHasNoTypeText)
{
    GraphMarkup markup(QStringLiteral("Trades"));
    GraphLabel label(&markup, QStringLiteral("Trades"), nullptr);
    EXPECT_EQ(label.GetLabelType(), QString());
    EXPECT_EQ(label.GetOwnerMarkup(), &markup);
    EXPECT_EQ(label.GetOwnerSeries(), nullptr);
    EXPECT_TRUE(label.IsOwnedBy(&markup));
    EXPECT_EQ(label.IsOverlay(), 0);
    // Without an owner series there are no lock bits to choose a marker from. The answer is then a
    // blank, the same as for a series with no locks, and not a null character.
    EXPECT_EQ(label.MakeEAsummary(), QChar(u' '));
}

// Arguments and storage use different orders: the call takes left, right, top, bottom, while the
// array holds left, top, right, bottom. So 1, 2, 3, 4 is stored as 1, 3, 2, 4, and four distinct
// values make a swapped pair visible.
TEST(LabelConstruction, SetMarginsStoresLeftTopRightBottom)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    GraphLabel label(&series, QStringLiteral("ADX"), nullptr);
    label.SetMargins(1, 2, 3, 4);   // left, right, top, bottom
    EXPECT_EQ(label.GetMargins()[0], 1);
    EXPECT_EQ(label.GetMargins()[1], 3);
    EXPECT_EQ(label.GetMargins()[2], 2);
    EXPECT_EQ(label.GetMargins()[3], 4);
}

TEST(LabelConstruction, IsOverlayFollowsTheOwnerSeries)
{
    GraphDSeries series(QStringLiteral("BB"), 1, 1, 0);
    GraphLabel label(&series, QStringLiteral("BB"), nullptr);
    EXPECT_EQ(label.IsOverlay(), 0);
    // The series changes after the label was built, and the label's answer changes with it.
    // IsOverlay must therefore ask the owner on each call and not keep the value seen at
    // construction.
    series.SetasOverlay(1);
    EXPECT_EQ(label.IsOverlay(), 1);
}

// --- Expert-advisor marker ----------------------------------------------------------------

struct MarkerCase
{
    // Bits handed to the series' SetEALocks. Those that affect the marker are 0x080, 0x100 and
    // 0x200, together 0x380.
    int locks;
    // One UTF-16 unit, compared as a QChar; a blank stands for no marker.
    char16_t marker;
};

class LabelMarker : public ::testing::TestWithParam<MarkerCase>
{
};

TEST_P(LabelMarker, FollowsTheOwnerSeriesLockBits)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    GraphLabel label(&series, QStringLiteral("ADX"), nullptr);
    // The locks are set after the label exists, so the marker has to be worked out from the
    // series' present state. The hex output in the check prints a failing case in the notation of
    // the table below.
    series.SetEALocks(GetParam().locks, 0);
    EXPECT_EQ(label.MakeEAsummary(), QChar(GetParam().marker)) << std::hex << GetParam().locks;
}

// The eight combinations of the three lock bits are all listed. All three (0x380) give the dagger,
// exactly 0x200 with 0x080 (0x280) gives the double dagger, any other non-empty combination gives
// the bullet, and none gives a blank. The choice depends on the exact combination and not on the
// number of bits: 0x180 and 0x300 also have two bits set, yet show the bullet.
INSTANTIATE_TEST_SUITE_P(LockBits, LabelMarker,
                         ::testing::Values(MarkerCase{0x380, 0x2020}, MarkerCase{0x280, 0x2021},
                                           MarkerCase{0x080, 0x2022}, MarkerCase{0x100, 0x2022},
                                           MarkerCase{0x200, 0x2022}, MarkerCase{0x180, 0x2022},
                                           MarkerCase{0x300, 0x2022}, MarkerCase{0x000, u' '},
                                           // bits outside the lock mask do not count
                                           MarkerCase{0x001, u' '}, MarkerCase{0x10000, u' '}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name and needs each one to be unique. The hex text meets
                             // both as long as no lock value is listed twice; 0x380 becomes
                             // locks_0x380.
                             return "locks_0x" + QString::number(info.param.locks, 16).toStdString();
                         });

TEST(LabelNames, PeriodUnitNames)
{
    // Units 1 to 5 have names. The values just outside the range, 0 and 6, and a negative one must
    // all reach the fallback text, so the lookup has to check both ends before it uses the unit.
    const std::pair<int, const char*> cases[] = {{1, "Yearly"},       {2, "Quarterly"},    {3, "Monthly"},
                                                 {4, "Weekly"},       {5, "Daily"},        {0, "PeriodUnits?"},
                                                 {6, "PeriodUnits?"}, {-1, "PeriodUnits?"}};
    for (const auto& [unit, name] : cases)
        EXPECT_EQ(GraphLabel_PUnitsName(unit), QString::fromLatin1(name)) << unit;
}

// --- Binding ------------------------------------------------------------------------------

using LabelBinding = PaneFixture;

// The suite names in this file are aliases of one fixture class. GoogleTest takes the suite name
// from the alias, so tests are grouped by topic while sharing the same form and series setup.
TEST_F(LabelBinding, DefaultsAreStoredUnderTheOwnersItem)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    const DovraField item = series->r_DSeriesProps().SelectItem(QStringLiteral("CCI"));
    ASSERT_TRUE(item);
    // The label works on the very item found in the series' tree, not on a copy of it. That is
    // what lets later edits on either side be seen by the other.
    EXPECT_EQ(label->r_GridProps(), item);
    EXPECT_EQ(item.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_type(), DovraType_Int);
    EXPECT_EQ(item.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 20);
    const DovraData pen = item.SelectItem(QStringLiteral("PenCCI")).r_data();
    EXPECT_EQ(pen.c_type(), DovraType_Blob);
    // A LOGPEN takes 16 bytes: 4 for the style, 8 for the width point and 4 for the colour. Stored
    // pens of another size are rejected when a label is bound or pasted into.
    EXPECT_EQ(pen.c_size(), 16);
    EXPECT_EQ(label->GetParentObject(), series);
    EXPECT_EQ(label->GetRootObject(), form);
}

TEST_F(LabelBinding, StoredValueWinsAndMembersWriteThrough)
{
    // The value must be in the tree before attach, because binding is the moment at which a stored
    // value replaces the member's default of 20.
    DovraField item = series->r_DSeriesProps().DeclareItem(QStringLiteral("CCI"));
    item.DeclareItem(QStringLiteral("PeriodsCCI"), DovraData(33));
    TestLabel* label = attach(QStringLiteral("CCI"));
    EXPECT_EQ(label->periods().c_int(), 33);
    // A plain assignment to the bound member changes the stored item at once, with no separate
    // save and no UpdateGridProps call.
    label->periods() = 41;
    EXPECT_EQ(item.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 41);
}

TEST_F(LabelBinding, StoreFlagWritesTheDefaultOverAStoredValue)
{
    DovraField item(QStringLiteral("Item"));
    item.DeclareItem(QStringLiteral("Level"), DovraData(70.0));
    DovraData member(50.0);
    // With the last argument at 1 the direction is turned round: the member's 50.0 overwrites the
    // stored 70.0 and the member stays as it was. The test before this one shows the usual
    // direction, where the stored value wins.
    TestLabel::BindSetting(item, QStringLiteral("Level"), member, 1);
    EXPECT_DOUBLE_EQ(item.SelectItem(QStringLiteral("Level")).r_data().c_double(), 50.0);
    EXPECT_DOUBLE_EQ(member.c_double(), 50.0);
}

// A stored value is used only if its type and size match the default. Here a text stands where an
// int belongs and a 10-byte blob where a 16-byte pen belongs. Both are overwritten in the tree as
// well, so the damage does not come back at the next binding.
TEST_F(LabelBinding, StoredValuesOfTheWrongTypeOrSizeAreReplacedByTheDefaults)
{
    DovraField item = series->r_DSeriesProps().DeclareItem(QStringLiteral("CCI"));
    item.DeclareItem(QStringLiteral("PeriodsCCI"), DovraData(QStringLiteral("twenty")));
    const char shortPen[10] = {1, 2, 3};
    item.DeclareItem(QStringLiteral("PenCCI"), DovraData(shortPen, sizeof shortPen, DovraType_Blob));
    TestLabel* label = attach(QStringLiteral("CCI"));
    EXPECT_EQ(label->periods().c_type(), DovraType_Int);
    EXPECT_EQ(label->periods().c_int(), 20);
    EXPECT_EQ(item.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 20);
    EXPECT_EQ(item.SelectItem(QStringLiteral("PenCCI")).r_data().c_size(), 16);
    // Decoding the pen shows that the default was written as a whole and not mixed with the
    // leading bytes 1, 2, 3 of the short blob.
    const LOGPEN pen = label->penRecord();
    EXPECT_EQ(pen.lopnStyle, 0u);
    EXPECT_EQ(pen.lopnWidth.x, 1);
    EXPECT_EQ(pen.lopnColor, 0u);
}

TEST_F(LabelBinding, LegendFontIsStoredOncePerChartAndShared)
{
    TestLabel* a = attach(QStringLiteral("CCI"));
    TestLabel* b = attach(QStringLiteral("RSI"));
    const DovraField shared = sharedLabelItem();
    ASSERT_TRUE(shared);
    // Two labels have been attached and the shared item still holds one entry, so the second label
    // found the font stored by the first and did not add its own.
    ASSERT_EQ(shared.GetCount(), 1);
    const DovraField font = shared.SelectItem(QStringLiteral("LOGFONTLabel"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font.r_data().c_size(), 96);
    // Both members are bound to the same field. This is why the edit made through a below reaches
    // b without any message between the labels.
    EXPECT_EQ(a->r_LabelFont().BoundItem(), font);
    EXPECT_EQ(b->r_LabelFont().BoundItem(), font);

    // An edit of "Label Font" on one label is the font of every label.
    DovraField edited(QStringLiteral("logfontlabel"),
                      DovrauiRecord_ToData(MakeLOGFONTcrx(-20, 700, QStringLiteral("DejaVu Sans"), RGB(0, 0, 255))));
    // The edit carries its name in lower case and is still matched to LOGFONTLabel, so setting
    // names are compared without regard to case. An answer of 1 means the label took the edit.
    EXPECT_EQ(a->UpdateGridProps(edited, 1), 1);
    EXPECT_EQ(b->GetLabelFont().font.lfHeight, -20);
    EXPECT_EQ(b->GetLabelFont().crText, RGB(0, 0, 255));
    EXPECT_EQ(fontOf(font).font.lfWeight, 700);
}

TEST_F(LabelBinding, StoredLegendFontWins)
{
    // Declared in the form's globals before the first label is attached, so the label finds a font
    // there and must not write its Arial default over it.
    DovraField shared = form->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphLabel"));
    shared.DeclareItem(QStringLiteral("LOGFONTLabel"),
                       DovrauiRecord_ToData(MakeLOGFONTcrx(-14, 400, QStringLiteral("DejaVu Sans"), RGB(1, 2, 3))));
    TestLabel* label = attach(QStringLiteral("CCI"));
    EXPECT_EQ(label->GetLabelFont().font.lfHeight, -14);
    EXPECT_EQ(label->GetLabelFont().crText, RGB(1, 2, 3));
}

TEST_F(LabelBinding, OlderLayoutWithAxisSettingsIsEmptiedAndTheFontFallsBack)
{
    DovraField shared = form->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphLabel"));
    // This key is what marks the older layout. When it is present the whole shared item is
    // cleared, the font with it, although the font record itself is well formed;
    // StoredLegendFontWins shows that such a font is kept when the key is missing.
    shared.DeclareItem(QStringLiteral("GraphAxisPeriod"), DovraData(1));
    shared.DeclareItem(QStringLiteral("LOGFONTLabel"),
                       DovrauiRecord_ToData(MakeLOGFONTcrx(-30, 700, QStringLiteral("DejaVu Serif"), RGB(9, 9, 9))));
    TestLabel* label = attach(QStringLiteral("CCI"));
    EXPECT_FALSE(shared.Exists(QStringLiteral("GraphAxisPeriod")));
    // One entry remains because the default font is written back after the clearing. The handle
    // taken before attach still sees it, so the item is emptied in place and not replaced by a new
    // one.
    EXPECT_EQ(shared.GetCount(), 1);
    const LOGFONTcrx f = label->GetLabelFont();
    EXPECT_EQ(f.font.lfHeight, -11);
    EXPECT_EQ(f.font.lfWeight, 400);
    EXPECT_EQ(LOGFONTW_FaceName(f.font), QStringLiteral("Arial"));
    EXPECT_EQ(f.crText, 0u);
}

TEST_F(LabelBinding, DamagedLegendFontIsReplacedByTheDefault)
{
    DovraField shared = form->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphLabel"));
    // 50 bytes where a font record takes 96. The size alone is enough to have the blob replaced,
    // in the tree as well as in the label.
    const char broken[50] = {};
    shared.DeclareItem(QStringLiteral("LOGFONTLabel"), DovraData(broken, sizeof broken, DovraType_Blob));
    TestLabel* label = attach(QStringLiteral("CCI"));
    EXPECT_EQ(shared.SelectItem(QStringLiteral("LOGFONTLabel")).r_data().c_size(), 96);
    EXPECT_EQ(label->GetLabelFont().font.lfHeight, -11);
}

TEST_F(LabelBinding, BindingTwiceKeepsTheFirstItem)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    const DovraField first = label->r_GridProps();
    DovraField elsewhere(QStringLiteral("Other"));
    // A second CreateGridProps on a bound label does nothing: the label keeps its item and the
    // tree offered stays empty. Moving a label takes ResetGridProps, as in the next test.
    label->CreateGridProps(series, elsewhere);
    EXPECT_EQ(label->r_GridProps(), first);
    EXPECT_EQ(elsewhere.GetCount(), 0);
}

TEST_F(LabelBinding, ResetMovesTheLabelToAnotherTree)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    // 30 differs from the default of 20, so the check after the move can tell a value carried over
    // from one that was set up afresh in the new tree.
    label->periods() = 30;
    GraphDSeries other(QStringLiteral("CCI2"), 1, 1, 0);
    bindOther(other);
    DovraField target = other.r_DSeriesProps();
    // The target tree has no item for this label yet, so the call must create one, write the
    // member's present value into it and change the parent object too.
    label->ResetGridProps(&other, target);
    const DovraField moved = target.SelectItem(QStringLiteral("CCI"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(label->r_GridProps(), moved);
    EXPECT_EQ(label->GetParentObject(), &other);
    // The member keeps its value and is now stored in the new tree.
    EXPECT_EQ(moved.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 30);
    // A further assignment proves that the binding itself moved: 31 arrives in the new tree, so
    // the member no longer writes only to the old item.
    label->periods() = 31;
    EXPECT_EQ(moved.SelectItem(QStringLiteral("PeriodsCCI")).r_data().c_int(), 31);
}

TEST(LabelBindingRoot, LabelWithoutOwnerKeepsItsGlobalsInItsOwnItem)
{
    GraphDSeries series(QStringLiteral("ADX"), 1, 1, 0);
    TestLabel label(&series, QStringLiteral("ADX"));
    DovraField tree(QStringLiteral("Tree"));
    // With no parent there is no form whose globals could hold the shared font. The label then
    // keeps a Globals node among the attributes of its own item, with the same GraphLabel branch
    // below it. The backslash in the path separates the levels.
    label.CreateGridProps(nullptr, tree);
    const DovraField item = tree.SelectItem(QStringLiteral("ADX"));
    ASSERT_TRUE(item);
    const DovraField globals = item.r_Attr().SelectItem(QStringLiteral("Globals"));
    ASSERT_TRUE(globals);
    EXPECT_TRUE(globals.SelectObject(QStringLiteral("GraphLabel\\LOGFONTLabel")));
}

// --- Edits --------------------------------------------------------------------------------

using LabelEdits = PaneFixture;

TEST_F(LabelEdits, ReferenceLinksAreStoredPerLabelName)
{
    // The label name becomes the last step of the path below, hyphen included. The links live in
    // the form's globals and not in the label's own item, so they are found by name.
    TestLabel* a = attach(QStringLiteral("Chandelier-Short"));
    DovraField wiki(QStringLiteral("Wiki"), DovraData(QStringLiteral("https://example.org/wiki")));
    EXPECT_EQ(a->UpdateGridProps(wiki, 1), 1);
    DovraField utube(QStringLiteral("UTube1"), DovraData(QStringLiteral("https://example.org/video")));
    EXPECT_EQ(a->UpdateGridProps(utube, 1), 1);
    const DovraField node = form->r_GridPropsGlobal().SelectObject(
        QStringLiteral("VantroChart\\OHLCvRefURLs\\Chandelier-Short"));
    // The second edit must add to the node made by the first. Both links are read back from one
    // node, so an update that rebuilt the node would lose Wiki.
    ASSERT_TRUE(node);
    EXPECT_EQ(node.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QStringLiteral("https://example.org/wiki"));
    EXPECT_EQ(node.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr(), QStringLiteral("https://example.org/video"));
}

TEST_F(LabelEdits, OwnerSeriesEditsAreHandedOn)
{
    GraphDSeries signalling(QStringLiteral("SIG"), 1, 1, 1);
    bindOther(signalling);
    // The third argument makes the local series the owner in place of the fixture's own one.
    // SignalRadius is then changed on that series, although the edit is given to the label.
    TestLabel* label = attach(QStringLiteral("SIG"), 2000, &signalling);
    DovraField radius(QStringLiteral("SignalRadius"), DovraData(12));
    EXPECT_EQ(label->UpdateGridProps(radius, 1), 1);
    EXPECT_EQ(signalling.SignalRadius(), 12);
    // The form holds the label, while its owner series is a local of this test. Dropping the label
    // first keeps the form from being left with a label whose series has gone.
    form->DropLabel(label);
}

TEST_F(LabelEdits, UnknownEditsAreNotTaken)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    DovraField edit(QStringLiteral("NoSuchKey"), DovraData(5));
    EXPECT_EQ(label->UpdateGridProps(edit, 1), 0);
    // An empty field is turned down in the same way as an unknown name, with 0 and without being
    // read for a value.
    EXPECT_EQ(label->UpdateGridProps(DovraField(), 1), 0);
}

TEST_F(LabelEdits, AFontEditOfAnotherSizeLeavesTheFont)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    const char bytes[20] = {};
    DovraField edit(QStringLiteral("LOGFONTLabel"), DovraData(bytes, sizeof bytes, DovraType_Blob));
    // The answer is still 1: the name was recognised, so the edit counts as handled even though
    // its 20 bytes are refused. A caller cannot tell from the result whether the font changed.
    EXPECT_EQ(label->UpdateGridProps(edit, 1), 1);
    EXPECT_EQ(label->GetLabelFont().font.lfHeight, -11);
    EXPECT_EQ(sharedLabelItem().SelectItem(QStringLiteral("LOGFONTLabel")).r_data().c_size(), 96);
}

// --- Legend stacking ----------------------------------------------------------------------

using LabelLegend = PaneFixture;

TEST_F(LabelLegend, LabelsAreStackedFromTheTopLeftInPriorityOrder)
{
    // Attached in the reverse of the order expected, so the list has to be sorted by priority: the
    // two labels with 2000 come before the one with 10001, whatever the order of the calls.
    TestLabel* late = attach(QStringLiteral("OHLC"), 10001);
    TestLabel* first = attach(QStringLiteral("CCI"), 2000);
    TestLabel* second = attach(QStringLiteral("RSI"), 2000);   // equal priority: the newer one is listed first
    ASSERT_EQ(form->Labels().size(), 3u);
    EXPECT_EQ(form->Labels()[0], second);
    EXPECT_EQ(form->Labels()[1], first);
    EXPECT_EQ(form->Labels()[2], late);

    QImage image = Dovraui_CreateImage(600, 300);
    {
        // The inner block ends the painter before the image is read. Painting is also what
        // computes the labels' rectangles, so they are fetched only after it.
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    // Entries start 4 pixels inside the plot area.
    const RECT client = form->GetClientRectGraph();
    ASSERT_FALSE(client.IsRectEmpty());
    const RECT r0 = second->GetObjectRect();
    const RECT r1 = first->GetObjectRect();
    const RECT r2 = late->GetObjectRect();
    EXPECT_EQ(r0.left, client.left + 4);
    EXPECT_EQ(r0.top, client.top + 4);
    EXPECT_GT(r0.Height(), 5);
    EXPECT_GT(r0.Width(), 20);
    EXPECT_EQ(r1.left, client.left + 4);
    // Each entry starts exactly where the one above ends, with no gap, so a taller entry pushes
    // down all those below it.
    EXPECT_EQ(r1.top, r0.bottom);
    EXPECT_EQ(r2.top, r1.bottom);

    // Ink only inside the entries' rectangles.
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Anything brighter than mid grey counts as paper. The faint edges of smoothed text
            // are left out, and only clear strokes are counted.
            if (qGray(image.pixel(x, y)) > 128)
                continue;
            const QPoint p(x, y);
            if (r0.PtInRect(p) || r1.PtInRect(p) || r2.PtInRect(p))
                ++inside;
            else
                ++outside;
        }
    // Without a lower bound for the ink inside, a blank image would pass the check that nothing
    // lies outside.
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelLegend, AHiddenLabelTakesNoRoom)
{
    TestLabel* a = attach(QStringLiteral("CCI"), 2000);
    TestLabel* b = attach(QStringLiteral("OHLC"), 10001);
    QImage image = Dovraui_CreateImage(600, 300);
    {
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    const int top = form->GetClientRectGraph().top + 4;
    EXPECT_GT(b->GetObjectRect().top, top);
    // The pattern matches CCI and not OHLC. Hiding alone moves nothing: b keeps its old rectangle
    // until the second paint stacks the entries again, and then takes the first place.
    EXPECT_EQ(form->EoDLabel(0, QStringLiteral("CC*")), 1);
    {
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    EXPECT_EQ(b->GetObjectRect().top, top);
    (void)a;
}

TEST_F(LabelLegend, ALockedLabelDrawsWhileHidden)
{
    TestLabel* a = attach(QStringLiteral("CCI"), 2000);
    // Clears 0x001, after which the lock adds 0x200. Masked with 0x201 that leaves 0x200: hidden
    // but locked, the state in which the label must still be drawn.
    a->ObjectEoD(0);
    a->SetEALocks(0x200, 0);
    EXPECT_EQ(a->GetFlags() & 0x201, 0x200);
    QImage image = Dovraui_CreateImage(600, 300);
    {
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    // The start rectangle is 10 wide, so a width above 20 proves that this paint laid the entry
    // out.
    EXPECT_GT(a->GetObjectRect().Width(), 20);
    EXPECT_EQ(a->GetLegendText(), QStringLiteral(" 0.00"));
}

// A legend value lives for the paint that drew it: the pane forgets every value of each
// label of a series before the series paints, whether or not the series clears its own.
// The base series draws nothing: its labels are left with no value, read "n/a".
TEST_F(LabelLegend, ThePaneForgetsEveryLegendValueOfASeriesBeforeItPaints)
{
    // Attaching the label does not make the pane paint the series. The series has to be attached
    // to the form as well, or the reset before its paint would never run.
    ASSERT_NE(form->AttachDSeries(series, QString(), QString()), nullptr);
    const std::vector<GraphLabel*> labels = {attach(QStringLiteral("CCI"), 2000), attach(QStringLiteral("ADX"), 2001)};
    // Each slot gets a value of its own, 10, 11, 12 and so on, up to the last one allowed. A reset
    // that covers only the slots in use would leave one of them behind and fail below.
    for (GraphLabel* l : labels)
        for (int slot = 0; slot < int(GraphLabel::kMaxLegendValues); ++slot)
            l->SetLegendValue(slot, 10.0 + slot);   // what an earlier paint drew
    QImage image = Dovraui_CreateImage(600, 300);
    {
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    for (GraphLabel* l : labels)
        for (int slot = 0; slot < int(GraphLabel::kMaxLegendValues); ++slot) {
            EXPECT_EQ(l->LegendValue(slot), kCalcNone) << l->GetName().toStdString() << " slot " << slot;
            EXPECT_EQ(l->LegendFigure(slot, 2), QStringLiteral("n/a")) << l->GetName().toStdString() << " slot " << slot;
        }
}

TEST_F(LabelLegend, ValuesAreDrawnInTheirPensColour)
{
    TestLabel* a = attach(QStringLiteral("CCI"), 2000);
    a->pen() = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, RGB(255, 0, 0)));
    // Chosen with three decimals so that the rounding shows: the legend text becomes 123.46, with
    // a blank in front that separates it from the title.
    a->value = 123.456;
    QImage image = Dovraui_CreateImage(600, 300);
    {
        QPainter g(&image);
        form->DoDraw_Series(g);
    }
    EXPECT_EQ(a->GetLegendText(), QStringLiteral(" 123.46"));
    const RECT r = a->GetObjectRect();
    int red = 0;
    int black = 0;
    // Both extremes start at the opposite edge, so the first matching pixel of each colour sets
    // them and later ones can only widen the span.
    int redLeftmost = r.right;
    int blackRightmost = r.left;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits are loose to allow for smoothed glyph edges. Pixels between the two
            // ranges count for neither colour and cannot shift the extremes.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                ++red;
                redLeftmost = std::min(redLeftmost, x);
            } else if (c.red() < 60 && c.green() < 60 && c.blue() < 60) {
                ++black;
                blackRightmost = std::max(blackRightmost, x);
            }
        }
    EXPECT_GT(red, 10);
    EXPECT_GT(black, 10);
    // The title (black) comes first, the value (red) after it.
    EXPECT_LT(blackRightmost, redLeftmost);
}

// --- Property pane ------------------------------------------------------------------------

using LabelProperties = PaneFixture;

TEST_F(LabelProperties, NothingHappensWithoutAPane)
{
    // The test is only meaningful while no pane exists. With one alive, the call below would fill
    // it instead of taking the early way out.
    ASSERT_EQ(CQelpropertiesWnd::GetDefaultWnd(), nullptr);
    TestLabel* label = attach(QStringLiteral("CCI"));
    label->DoLabelProperties(series, SNK_Properties, true);
    SUCCEED();
}

TEST_F(LabelProperties, BaseListShowsTheCommonFontAndIsNotRebuiltUnlessForced)
{
    // Constructing a pane makes it the default window. The label finds it through GetDefaultWnd
    // and is never handed a pointer to it.
    CQelpropertiesWnd pane;
    ASSERT_EQ(CQelpropertiesWnd::GetDefaultWnd(), &pane);
    TestLabel* label = attach(QStringLiteral("CCI"));
    label->DoLabelProperties(series, SNK_Properties, false);
    EXPECT_TRUE(pane.IsPropList(label->GetGUID()));
    EXPECT_EQ(pane.GetPropListOwner(), series);
    EXPECT_EQ(pane.GetPropListCode(), 3057u);
    CMFCPropertyGridProperty* heading = pane.FindRow(QStringLiteral("Labels"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetDescription(), QStringLiteral("Common labelling cosmetics"));
    CMFCPropertyGridProperty* font = pane.FindRow(QStringLiteral("Label Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetParent(), heading);
    // The row is tied to the shared item itself, so a change made in the pane acts on the font of
    // all labels and not on a copy held by this one.
    EXPECT_EQ(font->GetBoundField(), sharedLabelItem().SelectItem(QStringLiteral("LOGFONTLabel")));
    EXPECT_TRUE(heading->IsExpanded());

    // A row added since stays: the second call without force leaves the pane alone.
    pane.AddGroup_HEADING(nullptr, QStringLiteral("Sentinel"), QString());
    // The pane already shows this label's list, so without force the call returns early. The extra
    // row is the witness: it survives here and disappears when the forced call rebuilds the list.
    label->DoLabelProperties(series, SNK_Properties, false);
    EXPECT_NE(pane.FindRow(QStringLiteral("Sentinel")), nullptr);
    label->DoLabelProperties(series, SNK_Properties, true);
    EXPECT_EQ(pane.FindRow(QStringLiteral("Sentinel")), nullptr);
    EXPECT_NE(pane.FindRow(QStringLiteral("Label Font")), nullptr);
}

TEST_F(LabelProperties, ADestroyedLabelTakesItsListOffThePane)
{
    CQelpropertiesWnd pane;
    TestLabel* label = attach(QStringLiteral("CCI"));
    label->DoLabelProperties(series, SNK_Properties, false);
    ASSERT_NE(pane.FindRow(QStringLiteral("Label Font")), nullptr);
    // Dropping destroys the label, and the list has to go with it, because its rows would
    // otherwise stay on screen for a label that no longer exists. The pane is still alive at this
    // point.
    form->DropLabel(label);
    EXPECT_EQ(pane.FindRow(QStringLiteral("Label Font")), nullptr);
}

TEST_F(LabelProperties, ContextMenuIsNullUntilAKindLoadsOne)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    QPoint at(1, 1);
    // The base label loads no menu of its own, so callers have to be ready for a null result.
    EXPECT_EQ(label->DoContextMenu(nullptr, at), nullptr);
}

TEST_F(LabelProperties, RecalcLayoutAnswersAndClearsThePendingMask)
{
    TestLabel* label = attach(QStringLiteral("CCI"));
    label->SetRecalcMask(0x012, 0);
    // Reading the mask also clears it: the first call answers 0x012 and the second 0. A caller
    // must keep the answer, since it cannot be asked for again.
    EXPECT_EQ(label->RecalcLayout(0), 0x012u);
    EXPECT_EQ(label->RecalcLayout(0), 0u);
}

}   // namespace LabelBaseTest
