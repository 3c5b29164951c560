// Labels of the moving averages over the price series (one average, MMA, KAMA,
// MAMA) and of the expert-advisor result series: defaults, clamps on edit, load and
// paste, legend pieces, menus, and stored chart-wide settings.
#include "LabelTestSupport.h"
#include "DSeries/DSeriesTestSupport.h"
#include "Labels/GraphLabelCTA.h"
#include "Labels/GraphLabelMAverages.h"
#include "CQelpropertiesWnd.h"

#include <gtest/gtest.h>
#include <functional>

namespace LabelMAveragesTest {

using LabelTest::PaneFixture;
using LabelTest::CopyOf;

// An edit as the property pane hands it back (also used by the other overlay label tests).
DovraField Edit(const char* key, const DovraData& value, const char* marker)
{
    return LabelTest::Edit(key, value, marker);
}

// The extra arguments follow the owner in the order of the label's own constructor: units then
// periods for GraphLabelxMAnnn, none for the MMA, KAMA, MAMA and CTA labels.
template <class L, class... Args>
L* Attach(GraphForm* form, GraphDSeries* owner, Args... args)
{
    return LabelTest::AttachLabel<L>(form, owner, args...);
}

// One row of the default pen table: a period count and the colour the label must choose for it.
struct PenCase
{
    const char* name;
    unsigned periods;
    // COLORREF holds its bytes as 0x00BBGGRR, so 0x00FFFF00 is cyan and 0x000000FF is red.
    COLORREF colour;
};

TEST_F(PaneFixture, MovingAverageLabelDefaults)
{
    const PenCase cases[] = {
        {"20 periods: cyan", 20, 0x00FFFF00}, {"30 periods: black", 30, 0x00000000}, {"5 periods: light orange", 5, 0x00B1E2FF},
        {"200 periods: red", 200, 0x000000FF},
    };
    for (const PenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is built without CreateGridProps, so the pen seen here comes from the
        // constructor alone and no stored setting can influence it.
        GraphLabelxMAnnn label(series, 5, c.periods);
        EXPECT_EQ(label.Pen().lopnColor, c.colour);
        EXPECT_EQ(label.Pen().lopnWidth.x, 1);
        EXPECT_EQ(label.LabelPriority(), 20085);
        EXPECT_EQ(label.GetName(), QStringLiteral("MA(nnn)"));
    }
    auto* l20 = Attach<GraphLabelxMAnnn>(form, series, 5, 20u);
    // The tag is the type prefix plus the period count padded to three digits, so 20 becomes
    // "020".
    EXPECT_EQ(l20->GetUniqueTag(), QStringLiteral("SMA020"));
    EXPECT_EQ(l20->Units(), 5);
    // The legend title is the tag followed by two blanks, and both blanks belong to the expected
    // text.
    EXPECT_EQ(l20->EntryTitle(), QStringLiteral("SMA020  "));
    // A stored pen wins over the period's colour.
    const DovraData red = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x000000FF));
    // The DovraData taken from the field still refers to the stored value, so assigning to it
    // changes the settings tree itself. That is how these tests plant a stored value without going
    // through UpdateGridProps.
    DovraData stored = l20->r_GridProps().SelectItem(QStringLiteral("PenMAnnn")).r_data();
    stored = red;
    GraphLabelxMAnnn again(series, 5, 20);
    // Binding to the same series properties finds the red pen of width 2 planted above. Before
    // this call the second label would still have its cyan 20-period default.
    again.CreateGridProps(series, series->r_DSeriesProps());
    EXPECT_EQ(again.Pen().lopnColor, 0x000000FFu);
    EXPECT_EQ(again.Pen().lopnWidth.x, 2);
}

TEST_F(PaneFixture, MovingAverageLabelOfAnUnknownTypeMakesItsOwnerSimple)
{
    // The second constructor argument is the calculation type. Type 7 is neither simple (1) nor
    // exponential (2), and the label's constructor writes 1 back into its owner, so creating a
    // label can change the series.
    GraphDSeries odd(QStringLiteral("Odd"), 7, 1, 0);
    GraphLabelxMAnnn label(&odd, 5, 10);
    EXPECT_EQ(odd.GetCalcType(), 1);
    EXPECT_EQ(label.GetUniqueTag(), QStringLiteral("SMA010"));
    GraphDSeries exponential(QStringLiteral("E"), 2, 1, 0);
    // Type 2 is a known type, so it is kept and gives the tag its "EMA" prefix.
    EXPECT_EQ(GraphLabelxMAnnn(&exponential, 5, 10).GetUniqueTag(), QStringLiteral("EMA010"));
}

TEST_F(PaneFixture, MovingAverageUnitsAreClampedAndDoNotRecalculate)
{
    // PlainSeries counts its recalculations in calls, which lets the test prove that a change of
    // label units triggers none.
    DSeriesTest::PlainSeries owner;
    owner.CreateGridProps(form, form->r_Props());
    auto* label = Attach<GraphLabelxMAnnn>(form, &owner, 5, 20u);
    struct Case { const char* name; int entered; int stored; };
    // Units are held within 0 to 5: 7 is cut to 5, -1 is raised to 0, and 3 passes unchanged.
    const Case cases[] = {{"7 stores 5", 7, 5}, {"-1 stores 0", -1, 0}, {"3 stays", 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit returns 1 even when the value had to be clamped; 1 says that the key was
        // handled, not that the number was taken as entered.
        EXPECT_EQ(label->UpdateGridProps(Edit("Units", DovraData(c.entered), "$LabelMAnnn"), 0), 1);
        EXPECT_EQ(label->Units(), c.stored);
        // The unit commands have consecutive ids starting at ID_SMALabelUnitAuto, so the stored
        // unit is the offset: 3 must mark the item at Auto + 3. Renumbering those ids would break
        // this mapping.
        VantroCmdUI radio(ID_SMALabelUnitAuto + unsigned(c.stored));
        label->OnUpdateLabelContextRange(radio);
        EXPECT_TRUE(radio.IsRadio());
        EXPECT_EQ(radio.GetCheck(), 1);
    }
    for (int calls : owner.calls)
        EXPECT_EQ(calls, 0);
    // The right marker is not enough: a key the label does not know returns 0.
    EXPECT_EQ(label->UpdateGridProps(Edit("Nonsense", DovraData(1), "$LabelMAnnn"), 0), 0);
}

TEST_F(PaneFixture, MovingAverageLabelMenuHidesTheEntryOnly)
{
    auto* label = Attach<GraphLabelxMAnnn>(form, series, 5, 20u);
    VantroCmdUI show(ID_SMALabelShow);
    label->OnUpdateLabelContextRange(show);
    // The menu shows the label's unique tag as the text of the show command, with a check mark
    // while the entry is visible.
    EXPECT_EQ(show.GetText(), QStringLiteral("SMA020"));
    EXPECT_EQ(show.GetCheck(), 1);
    // The show command works as a toggle. The label starts visible, so the first call hides it.
    label->OnLabelContextRange(ID_SMALabelShow);
    EXPECT_EQ(label->IsObjectEoD(), 0);
    // Offset 2 from the automatic item selects unit 2, and the command still works while the entry
    // is hidden.
    label->OnLabelContextRange(ID_SMALabelUnitAuto + 2);
    EXPECT_EQ(label->Units(), 2);
    // An SMA label disables a show command from the EMA range, even though the same handler
    // receives it.
    VantroCmdUI other(ID_EMALabelShow + 50);
    label->OnUpdateLabelContextRange(other);
    EXPECT_FALSE(other.IsEnabled());
}

TEST_F(PaneFixture, SettingsOfAnSMALabelPasteOntoAnEMALabelPenOnly)
{
    GraphDSeries exponential(QStringLiteral("E"), 2, 1, 0);
    // The second series needs settings of its own; otherwise both labels, which share the name
    // "MA(nnn)", could meet in one item.
    bindOther(exponential);
    auto* sma = Attach<GraphLabelxMAnnn>(form, series, 3, 20u);
    auto* ema = Attach<GraphLabelxMAnnn>(form, &exponential, 5, 50u);
    // Only the source label is edited. Its pen, units and periods now all differ from the
    // target's, so the checks below show exactly which of them the paste carries.
    sma->UpdateGridProps(Edit("PenMAnnn", DovrauiRecord_ToData(MakeLOGPEN(PS_DOT, 3, 0x00123456)), "$LabelMAnnn"), 0);
    DovraField copy = CopyOf(*sma, "MA(nnn)");
    // Even with flag 1 only the pen crosses over: the target keeps 5 units and 50 periods instead
    // of taking 3 and 20.
    ema->PasteGridProps(copy, 1);
    EXPECT_EQ(ema->Pen().lopnColor, 0x00123456u);
    EXPECT_EQ(ema->Units(), 5);
    EXPECT_EQ(ema->Periods(), 50u);
    // The series is a local of this test while the form belongs to the fixture and lives on, so
    // the link between them is cut before the series goes out of scope.
    exponential.Attach2Form(nullptr);
}

TEST_F(PaneFixture, MMALabelTypeCommandsAndPaste)
{
    DSeriesTest::PlainSeries owner;
    owner.CreateGridProps(form, form->r_Props());
    auto* mma = Attach<GraphLabelMMA>(form, &owner);
    // The entry comes in three pieces: the type, the short-term periods and the long-term periods.
    EXPECT_EQ(mma->EntryPieces(), (QStringList{"MMA(SMA) ", "(3,5,8,10,12,15)", "(30,35,40,45,50,60)"}));
    EXPECT_EQ(mma->PenLong().lopnStyle, PS_DOT);
    EXPECT_EQ(mma->PenShort().lopnColor, 0x008B6F91u);
    mma->OnLabelContextRange(ID_MMAExponential);
    // Here 1 means exponential, unlike the calculation type of a series, where 1 is simple and 2
    // is exponential.
    EXPECT_EQ(mma->MAType(), 1u);
    EXPECT_EQ(mma->EntryPieces()[0], QStringLiteral("MMA(EMA) "));
    // The menu command causes the first recalculation, so the count goes from 0 to 1; the pen edit
    // that follows takes it to 2.
    EXPECT_EQ(owner.calls[5], 1);   // the series recalculated
    // A pen edit also recalculates: the series copies the pens into its averages.
    EXPECT_EQ(mma->UpdateGridProps(Edit("PenShort", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x00FF0000)), "$LabelMMA"), 0), 1);
    EXPECT_EQ(owner.calls[5], 2);
    // A pasted type 2 reads as exponential but marks neither radio item.
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("MMA")));
    copy.DeclareItem(QStringLiteral("MAType"), DovraData(2u));
    copy.DeclareItem(QStringLiteral("ShortTerm"), DovraData(QStringLiteral("4,6")));
    mma->PasteGridProps(copy, 0);   // a clipboard paste carries no periods or type
    EXPECT_EQ(mma->MAType(), 1u);
    mma->PasteGridProps(copy, 1);
    // With flag 1 the type is taken as it stands, without a clamp: 2 stays 2 although the menu
    // command stores 1 for exponential.
    EXPECT_EQ(mma->MAType(), 2u);
    EXPECT_EQ(mma->ShortTerm(), QStringLiteral("4,6"));
    EXPECT_EQ(mma->EntryPieces()[0], QStringLiteral("MMA(EMA) "));
    // The type is 2, which matches neither item, so both stay unchecked but enabled and the user
    // can still pick a valid type.
    for (unsigned id : {unsigned(ID_MMASimple), unsigned(ID_MMAExponential)}) {
        VantroCmdUI ui(id);
        mma->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.GetCheck(), 0) << id;
        EXPECT_TRUE(ui.IsEnabled()) << id;
    }
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, KAMAPeriodsNeverBelowOne)
{
    auto* kama = Attach<GraphLabelKAMA>(form, series);
    // The first piece lists the periods as ER, fast, slow. The second stays "n/a " until a value
    // is set.
    EXPECT_EQ(kama->EntryPieces(), (QStringList{"KAMA  (10,2,30) ", "n/a "}));
    kama->SetLegendValue(0, 12.3456);
    // The value is rounded to three decimals, 12.3456 to 12.346, with a trailing blank that is
    // part of the piece.
    EXPECT_EQ(kama->EntryPieces()[1], QStringLiteral("12.346 "));
    // Edit.
    EXPECT_EQ(kama->UpdateGridProps(Edit("PeriodsER", DovraData(0), "$LabelKAMA"), 0), 1);
    EXPECT_EQ(kama->PeriodsER(), 1);
    // Paste.
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("KAMA")));
    // A pasted -4 must end up as 1, so the paste path applies the same lower limit as the edit
    // path.
    copy.DeclareItem(QStringLiteral("PeriodsFast"), DovraData(-4));
    kama->PasteGridProps(copy, 1);
    EXPECT_EQ(kama->PeriodsFast(), 1);
    // Load.
    DovraData stored = kama->r_GridProps().SelectItem(QStringLiteral("PeriodsSlow")).r_data();
    // Writing 0 straight into the tree bypasses the limits of edit and paste, so only the load by
    // the second label can correct it.
    stored = 0;
    GraphLabelKAMA again(series);
    again.CreateGridProps(series, series->r_DSeriesProps());
    EXPECT_EQ(again.PeriodsSlow(), 1);
    EXPECT_EQ(again.PenKAMA().lopnColor, 0x0000C000u);
}

TEST_F(PaneFixture, MAMALegendPieces)
{
    auto* mama = Attach<GraphLabelMAMA>(form, series);
    // Both limits are shown with two decimals. The two values have different endings, a comma and
    // a blank, because they are drawn one after the other.
    EXPECT_EQ(mama->EntryPieces(), (QStringList{"MAMA  (0.50,0.05) ", "n/a,", "n/a "}));
    // Index 0 feeds the second piece and index 1 the third, each with two decimals: 10.126 becomes
    // 10.13 and 9.5 becomes 9.50.
    mama->SetLegendValue(0, 10.126);
    mama->SetLegendValue(1, 9.5);
    EXPECT_EQ(mama->EntryPieces()[1], QStringLiteral("10.13,"));
    EXPECT_EQ(mama->EntryPieces()[2], QStringLiteral("9.50 "));
    EXPECT_EQ(mama->BrushLong().lbColor, 0x0080FF80u);
    EXPECT_EQ(mama->BrushShort().alpha, 40);
    // Clearing resets the values to kCalcNone, and that marker is what turns the text back into
    // "n/a".
    mama->ClearState();
    EXPECT_EQ(mama->LegendValue(0), kCalcNone);
    EXPECT_EQ(mama->EntryPieces()[1], QStringLiteral("n/a,"));
    // Brushes are stored without a recalculation.
    EXPECT_EQ(mama->UpdateGridProps(
                  Edit("BrushLong", DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x00010203, 3, 40, 1)), "$LabelMAMA"), 0),
              1);
    EXPECT_EQ(mama->BrushLong().lbColor, 0x00010203u);
}

// --- the expert-advisor result label ------------------------------------------------------------

struct CTAEntryCase
{
    const char* name;
    // The low six bits select the kinds in the order they are printed, and higher bits select the
    // units shown in the five-character group.
    unsigned mask;
    const char* text;
};

TEST(LabelCTA, LegendEntryTexts)
{
    const QString dagger = QString(QChar(0x2020));
    // Worked example: 0x1209 is 0x1 (Bullish) + 0x8 (Bearish) + 0x200 (Y) + 0x1000 (W), which
    // gives "Bullish,Bearish" and "Y**W*". A unit that is not selected leaves a star in its place,
    // so the group keeps its width.
    const CTAEntryCase cases[] = {
        {"default daily", 0x203F, "CTA\u2020 (Bullish,OBought,Sell,Bearish,OSold,Buy  ****D)"},
        {"default monthly", 0x83F, "CTA\u2020 (Bullish,OBought,Sell,Bearish,OSold,Buy  **M**)"},
        {"no kinds", 0x2000, "CTA\u2020 (  ****D)"},
        {"two kinds, year and week", 0x1209, "CTA\u2020 (Bullish,Bearish  Y**W*)"},
    };
    for (const CTAEntryCase& c : cases)
        EXPECT_EQ(GraphLabelCTA::EntryText(c.mask), QString::fromUtf8(c.text)) << c.name;
}

TEST_F(PaneFixture, CTAOptionsPerUnitAndMenuState)
{
    GraphDSeries owner(QStringLiteral("CTA"), 1, 1, 1);
    bindOther(owner);
    auto* cta = Attach<GraphLabelCTA>(form, &owner);
    // The series' period units decide which mask the menu works on. Unit 3 starts from the monthly
    // default, 0x83F.
    owner.SetPUnits(3);
    EXPECT_EQ(cta->Options(3), 0x83Fu);
    owner.SetPUnits(4);
    cta->OnLabelContextRange(ID_CTASell);   // the week mask only
    // The weekly default 0x103F loses the Sell bit 0x4 and becomes 0x103B, while the monthly mask
    // stays as it was.
    EXPECT_EQ(cta->Options(4), 0x103Bu);
    EXPECT_EQ(cta->Options(3), 0x83Fu);
    struct MenuCase { unsigned id; bool enabled; int check; };
    // On a weekly series the day item is disabled, the week item carries the check from bit
    // 0x1000, and Sell is unchecked after the command above.
    const MenuCase items[] = {{ID_CTAYear, true, 0}, {ID_CTAWeek, true, 1}, {ID_CTADay, false, 0}, {ID_CTASell, true, 0},
                              {ID_CTABuy, true, 1}};
    for (const MenuCase& m : items) {
        VantroCmdUI ui(m.id);
        cta->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.IsEnabled(), m.enabled) << m.id;
        EXPECT_EQ(ui.GetCheck(), m.check) << m.id;
    }
    // Unit 6 lies past daily (5): the write is refused and reading it gives an empty mask.
    EXPECT_FALSE(cta->SetOptions(6, 1));
    EXPECT_EQ(cta->Options(6), 0u);
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, CTAStoredCosmeticsSurviveAndBrokenOnesFallBack)
{
    // The shared cosmetics must be in the form's global settings before the label is attached,
    // because the label reads, renames and repairs them while it binds.
    DovraField shared = form->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphLabelCTA"));
    const DovraData purple = DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x00800080, 3, 99, 1));
    shared.DeclareItem(QStringLiteral("BrushBullish"), purple);
    shared.DeclareItem(QStringLiteral("BrushTag"), purple);                                     // older name
    shared.DeclareItem(QStringLiteral("PenModel"), DovraData(QByteArray(5, 'x'), DovraType_Blob));   // malformed
    DovraField own = series->r_DSeriesProps().DeclareItem(QStringLiteral("CTA"));
    own.DeclareItem(QStringLiteral("CTAoptions"), DovraData(QByteArray(16, '\0'), DovraType_Blob));   // too short
    auto* cta = Attach<GraphLabelCTA>(form, series);
    EXPECT_EQ(cta->ShadeBrush(0).lbColor, 0x00800080u);   // a stored shade brush is kept
    EXPECT_EQ(cta->ShadeBrush(0).alpha, 99);
    EXPECT_EQ(cta->BrushEntry().lbColor, 0x00800080u);    // renamed and kept
    EXPECT_FALSE(shared.Exists(QStringLiteral("BrushTag")));
    EXPECT_EQ(cta->PenModel().lopnWidth.x, 1);            // the default replaced it
    EXPECT_EQ(cta->BrushExit().lbColor, 0x000000FFu);     // declared with its default
    EXPECT_EQ(cta->BrushModelBuy().lbColor, 0x0000C000u);
    EXPECT_EQ(cta->BrushModelSell().lbColor, 0x000000FFu);
    EXPECT_EQ(cta->FontTag().font.lfHeight, 12);
    EXPECT_EQ(cta->FontTag().font.lfOutPrecision, 7);
    // The 16-byte blob is rejected as a whole, so the daily mask is the default 0x203F, and the
    // stored item is rewritten at 32 bytes.
    EXPECT_EQ(cta->Options(5), 0x203Fu);
    EXPECT_EQ(own.SelectItem(QStringLiteral("CTAoptions")).r_data().c_size(), 32);
    // A second result label binding the same chart keeps the edited brush.
    EXPECT_EQ(cta->UpdateGridProps(Edit("BrushSell", purple, "$LabelCTA"), 0), 1);
    GraphLabelCTA second(series);
    // The second label gets a different settings tree, yet it sees the edited brush. The cosmetics
    // therefore come from the form's global item and not from the tree passed in.
    second.CreateGridProps(series, otherTree);
    EXPECT_EQ(second.ShadeBrush(2).lbColor, 0x00800080u);
    EXPECT_EQ(cta->UpdateGridProps(Edit("NotAKey", DovraData(1), "$LabelCTA"), 0), 0);
}

TEST_F(PaneFixture, CTACopyCarriesOnlyTheOptions)
{
    auto* cta = Attach<GraphLabelCTA>(form, series);
    // 0x2001 leaves only Bullish and the day unit, so it cannot be mistaken for the default
    // 0x203F.
    cta->SetOptions(5, 0x2001);
    GraphLabelCTA other(series);
    other.CreateGridProps(series, otherTree);
    const LOGBRUSHcrx before = other.ShadeBrush(1);
    DovraField copy = CopyOf(*cta, "CTA");
    // Pasting with flag 0 leaves the target's mask at its default, and its shade brush is also
    // unchanged.
    other.PasteGridProps(copy, 0);
    EXPECT_EQ(other.Options(5), 0x203Fu);
    EXPECT_EQ(other.ShadeBrush(1).lbColor, before.lbColor);
}

TEST_F(PaneFixture, CTAStoredEntryBrushThatDoesNotDecodeFallsBack)
{
    DovraField shared = form->r_GridPropsGlobal().DeclareItem(QStringLiteral("GraphLabelCTA"));
    // The item exists but holds text where a brush record is expected, so finding the key is not
    // enough: the value must decode as well.
    shared.DeclareItem(QStringLiteral("BrushEntry"), DovraData(QStringLiteral("green")));
    auto* cta = Attach<GraphLabelCTA>(form, series);
    EXPECT_EQ(cta->BrushEntry().lbColor, 0x0000C000u);
    EXPECT_EQ(cta->BrushEntry().alpha, 20);
    // The fallback is also written back: the stored item is now a blob, and the next load finds a
    // usable brush.
    EXPECT_EQ(shared.SelectItem(QStringLiteral("BrushEntry")).r_data().c_type(), DovraType_Blob);
}

struct PageCase
{
    const char* name;
    // Each row builds its label through a function because the label classes and their constructor
    // arguments differ.
    std::function<GraphLabel*(GraphForm*, GraphDSeries*)> make;
    QStringList headings;
    const char* marked;   // a key of the page that must carry the marker
    const char* marker;
    bool expanding = false;   // the page opens every row (the reference links too)
};

TEST_F(PaneFixture, PagesOfTheLabels)
{
    // The pane is never passed to a label, yet the pages appear in it, so it has to exist before
    // DoLabelProperties is called.
    CQelpropertiesWnd pane;
    const PageCase cases[] = {
        {"SMA", [](GraphForm* f, GraphDSeries* s) { return Attach<GraphLabelxMAnnn>(f, s, 5, 20u); },
         {"External (SMA) web references", "Cosmetics", "Calculations", "Labels"}, "PenMAnnn", "$LabelMAnnn", true},
        {"MMA", [](GraphForm* f, GraphDSeries* s) { return Attach<GraphLabelMMA>(f, s); },
         {"External MMA web references", "Calculations", "Cosmetics", "Labels"}, "ShortTerm", "$LabelMMA"},
        {"KAMA", [](GraphForm* f, GraphDSeries* s) { return Attach<GraphLabelKAMA>(f, s); },
         {"External KAMA web references", "Calculations", "Cosmetics", "Labels"}, "PeriodsER", "$LabelKAMA"},
        {"MAMA", [](GraphForm* f, GraphDSeries* s) { return Attach<GraphLabelMAMA>(f, s); },
         {"External MAMA web references", "Calculations", "Cosmetics", "Labels"}, "FastLimit", "$LabelMAMA"},
        {"CTA", [](GraphForm* f, GraphDSeries* s) { return Attach<GraphLabelCTA>(f, s); },
         {"CEA - Custom Expert Advisor", "Cosmetics - Shades", "Cosmetics - Tags", "Cosmetics - Modelling", "Labels"},
         "BrushBuy", "$LabelCTA"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphLabel* label = c.make(form, series);
        label->DoLabelProperties(series, SNK_Properties, true);
        QStringList titles;
        for (CMFCPropertyGridProperty* row : pane.GetTopRows())
            titles << row->GetName();
        // Comparing the whole list checks the order of the groups as well as their presence.
        EXPECT_EQ(titles, c.headings);
        EXPECT_EQ(pane.GetTopRows()[0]->IsExpanded(), c.expanding);
        bool found = false;
        for (CMFCPropertyGridProperty* heading : pane.GetTopRows())
            for (int i = 0; i < heading->GetSubItemsCount(); ++i)
                if (heading->GetSubItem(i)->GetBoundField().GetName() == QString::fromLatin1(c.marked)) {
                    // Without this flag a page that lost the row would pass unnoticed, because the
                    // marker check runs only when the row is found.
                    found = true;
                    EXPECT_TRUE(heading->GetSubItem(i)->GetBoundField().r_Attr().Exists(QString::fromLatin1(c.marker)));
                }
        EXPECT_TRUE(found);
        // The label is dropped before the next row so that the labels of different classes do not
        // pile up on the shared series.
        form->DropLabel(label);
    }
}

}   // namespace LabelMAveragesTest
