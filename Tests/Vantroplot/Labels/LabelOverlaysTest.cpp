// Labels of the rainbow, parabolic SAR, pivot and Demark overlays: defaults, the
// ranges kept on edit, load and paste, legend texts, menus and their commands.
#include "LabelTestSupport.h"
#include "DSeries/DSeriesTestSupport.h"
#include "Labels/GraphLabelDemark.h"
#include "Labels/GraphLabelPivotSAR.h"
#include "ObjectModel/VantroplotCodes.h"
#include "DovrauiCommands.h"

#include <QMenu>
#include <cfloat>
#include <gtest/gtest.h>

// The edit helper of the moving-average label tests (same test program).
namespace LabelMAveragesTest {
// Only declared here and resolved when the test program is linked, so the namespace, name and
// parameter types must match the definition. The marker is the "$Label..." string that goes with
// the kind of label being edited.
DovraField Edit(const char* key, const DovraData& value, const char* marker);
}   // namespace LabelMAveragesTest

namespace LabelOverlaysTest {

using LabelTest::PaneFixture;

using LabelMAveragesTest::Edit;
using LabelTest::AttachLabel;

// The stored value of a label's key (binding a fresh label reads it).
void Store(GraphLabel& label, const char* key, const DovraData& value)
{
    // Relies on the local DovraData still referring to the item's value, so that the assignment
    // below reaches the stored properties. The load tests need this: the next label that binds the
    // same item must find the new value there.
    DovraData stored = label.r_GridProps().SelectItem(QString::fromLatin1(key)).r_data();
    stored = value;
}

// Returns ids in menu order and leaves separators out, so comparisons below fix which commands
// appear and in what order, but not where the separators stand.
std::vector<unsigned> Commands(QMenu* menu)
{
    std::vector<unsigned> ids;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            ids.push_back(VantroAction_Id(a));
    return ids;
}

// --- Rainbow ---------------------------------------------------------------------------------------

TEST_F(PaneFixture, RainbowLegendOnADailyChart)
{
    DSeriesTest::PlainSeries owner;
    owner.CreateGridProps(form, form->r_Props());
    // Unit 5 gives the "d" behind both periods in the legend, so the default limits 3 and 100 read
    // "3d" and "100d".
    owner.SetPUnits(5);
    auto* rainbow = AttachLabel<GraphLabelRainbow>(form, &owner);
    EXPECT_EQ(rainbow->GetUniqueTag(), QStringLiteral("Rainbow"));
    EXPECT_EQ(rainbow->LabelPriority(), 20110);
    EXPECT_EQ(rainbow->IsOverlay(), 1);
    EXPECT_EQ(rainbow->EntryPieces(), (QStringList{"Rainbow (SMA,0.05) ", "3d, ", "100d"}));
    // The command moves the average type from 0, shown as SMA, to 1, shown as EXP, and the first
    // legend piece must follow at once.
    rainbow->OnLabelContextRange(ID_RainbowExponential);
    EXPECT_EQ(rainbow->MAType(), 1u);
    EXPECT_EQ(rainbow->EntryPieces()[0], QStringLiteral("Rainbow (EXP,0.05) "));
    // Slot 5 of calls is the owner's recalculation count. A value of 1 also shows that attaching
    // the label and reading its legend started no calculation of their own.
    EXPECT_EQ(owner.calls[5], 1);
    // The third id lies just past the two average types. The label must disable it instead of
    // treating it as one of the radio choices.
    VantroCmdUI exp(ID_RainbowExponential), sma(ID_RainbowSimple), other(ID_RainbowExponential + 2);
    rainbow->OnUpdateLabelContextRange(exp);
    rainbow->OnUpdateLabelContextRange(sma);
    rainbow->OnUpdateLabelContextRange(other);
    EXPECT_TRUE(exp.IsRadio());
    EXPECT_EQ(exp.GetCheck(), 1);
    EXPECT_EQ(sma.GetCheck(), 0);
    EXPECT_FALSE(other.IsEnabled());
    owner.SetPUnits(9);   // beyond the letters: '?'
    EXPECT_EQ(rainbow->EntryPieces()[2], QStringLiteral("100?"));
    // The series is a local of this test while the form belongs to the fixture and outlives it, so
    // the series is detached before it goes out of scope. The other tests with an owner of their
    // own end the same way.
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, RainbowColourEditRecalculates)
{
    DSeriesTest::PlainSeries owner;
    owner.CreateGridProps(form, form->r_Props());
    auto* rainbow = AttachLabel<GraphLabelRainbow>(form, &owner);
    EXPECT_EQ(rainbow->ColorGradMin(), 0x008B6F91u);
    EXPECT_EQ(rainbow->ColorGradMax(), 0x006CFE01u);
    // UpdateGridProps answers 1 when the label takes the edit and 0 when the key is not one it can
    // edit. An accepted colour must also recalculate the owner, hence the single call expected
    // below.
    EXPECT_EQ(rainbow->UpdateGridProps(Edit("ColorGradMin", DovraData(0x00112233u), "$LabelRainbow"), 0), 1);
    EXPECT_EQ(rainbow->ColorGradMin(), 0x00112233u);
    EXPECT_EQ(owner.calls[5], 1);
    // "MAType" has no row: not the label's edit.
    EXPECT_EQ(rainbow->UpdateGridProps(Edit("MAType", DovraData(1u), "$LabelRainbow"), 0), 0);
    EXPECT_EQ(rainbow->UpdateGridProps(Edit("Nonsense", DovraData(1), "$LabelRainbow"), 0), 0);
    owner.Attach2Form(nullptr);
}

// One period limit put through three routes: an edit, a load from stored properties and a paste.
// All three must end at the same kept value.
struct PeriodCase
{
    const char* name;
    const char* key;
    // May lie outside the allowed range. The value in kept is what the label must report
    // afterwards, from 1 up to kMaxPeriods.
    int entered;
    int kept;
};

TEST_F(PaneFixture, RainbowLimitsStayWithinRangeOnEditLoadAndPaste)
{
    // Both ends are covered: 0 and -7 rise to 1, and 2000000000 falls to kMaxPeriods. That large
    // number still fits a 32-bit int, so the case tests the bound and not an overflow on the way
    // in.
    const PeriodCase cases[] = {
        {"a zero minimum becomes 1", "PeriodsMin", 0, 1},
        {"a negative maximum becomes 1", "PeriodsMax", -7, 1},
        {"a huge maximum is kept to the bound", "PeriodsMax", 2000000000, GraphLabelRainbow::kMaxPeriods},
        {"an ordinary value stays", "PeriodsMin", 5, 5},
    };
    // This attached label gives access to the series' stored rainbow item. The labels built in the
    // loop bind to the same item, which is how a value written through this one reaches them.
    auto* rainbow = AttachLabel<GraphLabelRainbow>(form, series);
    // Any key other than "PeriodsMin" reads the maximum, so a case with a new key needs its own
    // branch. The conversion to std::string makes the comparison go by text and not by pointer.
    auto read = [](GraphLabelRainbow& l, const char* key) {
        return std::string(key) == "PeriodsMin" ? l.PeriodsMin() : l.PeriodsMax();
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphLabelRainbow edited(series);
        edited.CreateGridProps(series, series->r_DSeriesProps());
        // An edit that has to be corrected still counts as taken, so 1 is expected for the
        // out-of-range entries too.
        EXPECT_EQ(edited.UpdateGridProps(Edit(c.key, DovraData(c.entered), "$LabelRainbow"), 0), 1);
        EXPECT_EQ(read(edited, c.key), c.kept);

        // The value must be stored before the next label is bound, because CreateGridProps is the
        // step that reads it and has to bring it into range.
        Store(*rainbow, c.key, DovraData(c.entered));
        GraphLabelRainbow loaded(series);
        loaded.CreateGridProps(series, series->r_DSeriesProps());
        EXPECT_EQ(read(loaded, c.key), c.kept);
        // Puts the default back, 3 for the minimum or 100 for the maximum. Otherwise the label for
        // the paste and those of later cases would bind the out-of-range number, and a paste that
        // did nothing could still pass.
        Store(*rainbow, c.key, DovraData(c.key == std::string("PeriodsMin") ? 3 : 100));

        // Imitates a copied label: a "GraphLabel" field whose value names the kind of label,
        // holding just the key under test.
        DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Rainbow")));
        copy.DeclareItem(QString::fromLatin1(c.key), DovraData(c.entered));
        GraphLabelRainbow pasted(series);
        pasted.CreateGridProps(series, series->r_DSeriesProps());
        // With 1 as second argument the paste takes the periods as well. With 0, the clipboard
        // paste of the next test, it leaves them alone.
        pasted.PasteGridProps(copy, 1);
        EXPECT_EQ(read(pasted, c.key), c.kept);
    }
}

TEST_F(PaneFixture, RainbowClipboardPasteTakesColoursOnly)
{
    auto* rainbow = AttachLabel<GraphLabelRainbow>(form, series);
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Rainbow")));
    copy.DeclareItem(QStringLiteral("PeriodsMin"), DovraData(7));
    copy.DeclareItem(QStringLiteral("MAType"), DovraData(1u));
    copy.DeclareItem(QStringLiteral("ColorGradMax"), DovraData(0x00ABCDEFu));
    rainbow->PasteGridProps(copy, 0);
    // The defaults 3 and 0 are still in place although the copy carried 7 and 1. Only the colour
    // came across.
    EXPECT_EQ(rainbow->PeriodsMin(), 3);
    EXPECT_EQ(rainbow->MAType(), 0u);
    EXPECT_EQ(rainbow->ColorGradMax(), 0x00ABCDEFu);
}

TEST_F(PaneFixture, RainbowMenu)
{
    auto* rainbow = AttachLabel<GraphLabelRainbow>(form, series);
    QPoint at;
    QMenu* menu = rainbow->DoContextMenu(nullptr, at);
    // ASSERT and not EXPECT, because the menu is dereferenced next and a null pointer would end
    // the whole test program.
    ASSERT_NE(menu, nullptr);
    // The label's own commands come first, then copy, paste and properties. The pivot and Demark
    // menus tested below close with the same three.
    EXPECT_EQ(Commands(menu), (std::vector<unsigned>{ID_Rainbow, ID_RainbowSimple, ID_RainbowExponential, ID_ObjectCopy,
                                                     ID_ObjectPaste, ID_LabelProperties}));
}

// --- SAR -------------------------------------------------------------------------------------------

struct ClampCase
{
    const char* name;
    const char* key;
    // The factors have the same floor but different ceilings: AF is kept from 0.01 to 0.1 and
    // AFmax from 0.01 to 0.5. An entered 0.5 is therefore cut for AF but would be allowed for
    // AFmax.
    double entered;
    double stored;
};

TEST_F(PaneFixture, SARFactorsAreClampedOnEdit)
{
    const ClampCase cases[] = {
        {"AF 0.005 stores 0.01", "AF", 0.005, 0.01},   {"AF 0.5 stores 0.1", "AF", 0.5, 0.1},
        {"AF 0.05 stays", "AF", 0.05, 0.05},           {"AFmax 0.6 stores 0.5", "AFmax", 0.6, 0.5},
        {"AFmax 0.001 stores 0.01", "AFmax", 0.001, 0.01},
    };
    DSeriesTest::PlainSeries owner;
    owner.CreateGridProps(form, form->r_Props());
    auto* sar = AttachLabel<GraphLabelSAR>(form, &owner);
    // All cases run on one label, so each edit starts from what the previous one left. The
    // expected values do not depend on that, since every case sets its factor anew.
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sar->UpdateGridProps(Edit(c.key, DovraData(c.entered), "$LabelSAR"), 0), 1);
        EXPECT_DOUBLE_EQ(std::string(c.key) == "AF" ? sar->AF() : sar->AFmax(), c.stored);
    }
    // Stored until the series' next calculation: the edit recalculates nothing.
    EXPECT_EQ(owner.calls[5], 0);
    // Stored values outside the range are kept to it when bound.
    Store(*sar, "AFmax", DovraData(3.0));
    // A second label on the same owner binds the item just changed, so the stored 3.0 must come
    // out as the ceiling 0.5.
    GraphLabelSAR again(&owner);
    again.CreateGridProps(&owner, owner.r_DSeriesProps());
    EXPECT_DOUBLE_EQ(again.AFmax(), 0.5);
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, SARLegendDefaultsAndLinks)
{
    auto* sar = AttachLabel<GraphLabelSAR>(form, series);
    EXPECT_EQ(sar->LabelPriority(), 20070);
    EXPECT_EQ(sar->DotRadius(), 2);
    // Before any value is set the label holds -DBL_MAX, a number no price can reach.
    EXPECT_EQ(sar->LegendValue(), -DBL_MAX);
    EXPECT_EQ(sar->PenTrend().lopnColor, 0x00C0C000u);
    EXPECT_EQ(sar->PenTrend().lopnWidth.x, 2);
    sar->ClearState();
    // Both factors are printed with two decimals, so the default maximum shows as 0.20. The value
    // piece starts with a blank, with or without a number.
    EXPECT_EQ(sar->EntryPieces(), (QStringList{"SAR  (0.02,0.20)", " n/a"}));
    sar->SetLegendValue(0, 101.257);
    EXPECT_EQ(sar->EntryPieces()[1], QStringLiteral(" 101.26"));
    // Empty links were filled; a link the user set stays.
    DovraField links = sar->CreateGridProps_OHLCvRefURLs(series, QStringLiteral("SAR"));
    EXPECT_EQ(links.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QString::fromLatin1(GraphLabelSAR::kWiki));
    EXPECT_EQ(links.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr(), QString::fromLatin1(GraphLabelSAR::kVideo));
    // As in Store, assigning to this local changes the stored link. Binding another label
    // afterwards must find the link no longer empty and leave it as it is.
    DovraData wiki = links.SelectItem(QStringLiteral("Wiki")).r_data();
    wiki = DovraData(QStringLiteral("https://example.org/mine"));
    GraphLabelSAR again(series);
    again.CreateGridProps(series, series->r_DSeriesProps());
    EXPECT_EQ(links.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QStringLiteral("https://example.org/mine"));
    QPoint at;
    QMenu* menu = sar->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Commands(menu).front(), unsigned(ID_ParabolicSAR));
}

TEST_F(PaneFixture, SARClipboardPasteTakesThePenOnly)
{
    auto* sar = AttachLabel<GraphLabelSAR>(form, series);
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("SAR")));
    copy.DeclareItem(QStringLiteral("AF"), DovraData(0.05));
    copy.DeclareItem(QStringLiteral("PenTrend"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x00010203)));
    // The paste with 0 has to come first: it must bring the pen and leave AF at 0.02. After the
    // paste with 1, AF is 0.05 and the difference could no longer be seen.
    sar->PasteGridProps(copy, 0);
    EXPECT_DOUBLE_EQ(sar->AF(), 0.02);
    EXPECT_EQ(sar->PenTrend().lopnColor, 0x00010203u);
    sar->PasteGridProps(copy, 1);
    EXPECT_DOUBLE_EQ(sar->AF(), 0.05);
}

// --- Pivots ----------------------------------------------------------------------------------------

struct PivotCase
{
    // Passed to the label's constructor. The values 2, 4 and 8 each select a method with its own
    // tag, priority, pen and command.
    int method;
    const char* tag;
    int priority;
    unsigned command;
    // COLORREF keeps red in the lowest byte, so 0x000000FF is red, 0x0000C000 green and 0x00800000
    // a dark blue.
    COLORREF colour;
};

TEST_F(PaneFixture, PivotLabelsPerMethod)
{
    const PivotCase cases[] = {
        {2, "PIVOT-Standard", 20091, ID_PivotStandard, 0x000000FF},
        {4, "PIVOT-Fibo", 20092, ID_PivotFibonacci, 0x0000C000},
        {8, "PIVOT-Demark", 20093, ID_PivotDemark, 0x00800000},
    };
    for (const PivotCase& c : cases) {
        SCOPED_TRACE(c.tag);
        auto* label = AttachLabel<GraphLabelPIVOT>(form, series, c.method);
        // The name is the same for all three methods. Only the unique tag tells the labels of one
        // series apart.
        EXPECT_EQ(label->GetName(), QStringLiteral("PIVOT-???"));
        EXPECT_EQ(label->GetUniqueTag(), QString::fromLatin1(c.tag));
        EXPECT_EQ(label->LabelPriority(), c.priority);
        EXPECT_EQ(label->MethodPen().lopnColor, c.colour);
        EXPECT_EQ(label->MethodPen().lopnStyle, PS_DOT);
        // Each label keeps all three pens in its own item.
        EXPECT_TRUE(label->r_GridProps().Exists(QStringLiteral("PenDemark")));
        QPoint at;
        QMenu* menu = label->DoContextMenu(nullptr, at);
        ASSERT_NE(menu, nullptr);
        // Each label offers the command of its own method and not those of the other two.
        EXPECT_EQ(Commands(menu), (std::vector<unsigned>{c.command, ID_ObjectCopy, ID_ObjectPaste, ID_LabelProperties}));
    }
    // 3 is none of the three methods. Such a label falls back to the base priority 20090 and the
    // common name as its tag, and has no legend pieces.
    GraphLabelPIVOT odd(series, 3);
    EXPECT_EQ(odd.LabelPriority(), 20090);
    EXPECT_EQ(odd.GetUniqueTag(), QStringLiteral("PIVOT-???"));
    EXPECT_TRUE(odd.EntryPieces().isEmpty());
}

TEST_F(PaneFixture, PivotLegendPieces)
{
    // The worked bar H 120, L 80, C 110 as the series writes it.
    auto* standard = AttachLabel<GraphLabelPIVOT>(form, series, 2);
    // Slots run S1, S2, S3, P, R1, R2, R3. P = (120 + 80 + 110) / 3 = 103.33, S1 = 2P - H = 86.67,
    // S2 = P - (H - L) = 63.33, R1 = 2P - L = 126.67 and R2 = P + (H - L) = 143.33. The Standard
    // legend leaves out slots 2 and 6, so their 0.0 must not appear. The array needs at least
    // kSlots entries.
    const double levels[] = {86.6667, 63.3333, 0.0, 103.3333, 126.6667, 143.3333, 0.0};
    for (int i = 0; i < GraphLabelPIVOT::kSlots; ++i)
        standard->SetLegendValue(i, levels[i]);
    EXPECT_EQ(standard->EntryPieces(), (QStringList{"PIVOT  (Standard) ", "86.67, 63.33, ", " 103.33, ", "126.67, 143.33 "}));
    // Two blanks between S2 and P, from the joined pieces.
    EXPECT_TRUE(standard->EntryPieces().join(QString()).contains(QStringLiteral("63.33,  103.33")));
    auto* fibo = AttachLabel<GraphLabelPIVOT>(form, series, 4);
    // No value was set on this label, so its three supports and three resistances all read "n/a".
    EXPECT_EQ(fibo->EntryPieces().size(), 4);
    EXPECT_EQ(fibo->EntryPieces()[1], QStringLiteral("n/a, n/a, n/a, "));
    EXPECT_EQ(fibo->EntryPieces()[3], QStringLiteral("n/a, n/a, n/a "));
    auto* demark = AttachLabel<GraphLabelPIVOT>(form, series, 8);
    demark->SetLegendValue(GraphLabelPIVOT::S1, 95.0);
    demark->SetLegendValue(GraphLabelPIVOT::R1, 135.0);
    // The Demark legend has one support and one resistance and no piece for the pivot itself,
    // hence two pieces instead of four.
    EXPECT_EQ(demark->EntryPieces(), (QStringList{"PIVOT  (Demark) ", "95.00, 135.00 "}));
    demark->ClearState();
    // ClearState puts kCalcNone in the slot, and the legend prints that as "n/a" instead of a
    // number.
    EXPECT_EQ(demark->LegendValue(GraphLabelPIVOT::R1), kCalcNone);
    EXPECT_EQ(demark->EntryPieces()[1], QStringLiteral("n/a, n/a "));
}

// The legend's "%.2f" rounds as C's printf: an exact binary half to the even digit.
TEST_F(PaneFixture, PivotLegendValuesRoundExactHalvesToTheEvenDigit)
{
    auto* demark = AttachLabel<GraphLabelPIVOT>(form, series, 8);
    // 95.125 and 0.375 are exact in binary, so both are true ties at two decimals. The first goes
    // down to 95.12 and the second up to 0.38. Always rounding halves up would give 95.13, and
    // always rounding them down 0.37, so the pair rules out both.
    demark->SetLegendValue(GraphLabelPIVOT::S1, 95.125);
    demark->SetLegendValue(GraphLabelPIVOT::R1, 0.375);
    EXPECT_EQ(demark->EntryPieces(), (QStringList{"PIVOT  (Demark) ", "95.12, 0.38 "}));
}

TEST_F(PaneFixture, PivotPenEditsAndPastes)
{
    auto* fibo = AttachLabel<GraphLabelPIVOT>(form, series, 4);
    const DovraData blue = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x00FF0000));
    // The key differs in case from the item's name "PenFibonacci", and the edit must still be
    // taken.
    EXPECT_EQ(fibo->UpdateGridProps(Edit("penfibonacci", blue, "$LabelPIVOT"), 0), 1);
    EXPECT_EQ(fibo->PenFibonacci().lopnColor, 0x00FF0000u);
    EXPECT_EQ(fibo->UpdateGridProps(Edit("Other", DovraData(1), "$LabelPIVOT"), 0), 0);
    // A paste takes no pen.
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PIVOT-???")));
    copy.DeclareItem(QStringLiteral("PenFibonacci"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x00000001)));
    // Even with 1, which brings periods and factors in other labels, the pen set by the edit above
    // must survive.
    fibo->PasteGridProps(copy, 1);
    EXPECT_EQ(fibo->PenFibonacci().lopnColor, 0x00FF0000u);
}

// --- TD moving averages ----------------------------------------------------------------------------

TEST_F(PaneFixture, TDMALegendFollowsTheOwnersType)
{
    // The owner's own name decides which average the label stands for, and the label takes its
    // name and tag from it.
    DSeriesTest::PlainSeries owner(0, QStringLiteral("TDMA-B"));
    owner.CreateGridProps(form, form->r_Props());
    auto* label = AttachLabel<GraphLabelTDMA>(form, &owner);
    EXPECT_EQ(label->GetName(), QStringLiteral("TDMA-B"));
    EXPECT_EQ(label->GetUniqueTag(), QStringLiteral("TDMA-B"));
    EXPECT_EQ(label->LabelPriority(), 20141);
    EXPECT_EQ(label->EntryText(), QStringLiteral("TDMA I(12,5,4)"));
    label->OnLabelContextRange(ID_TDMATypeII);
    EXPECT_EQ(owner.GetCalcType(), 2);
    EXPECT_EQ(owner.calls[5], 1);
    EXPECT_EQ(label->EntryText(), QStringLiteral("TDMA-II (12,5)"));
    VantroCmdUI one(ID_TDMATypeI), two(ID_TDMATypeII);
    label->OnUpdateLabelContextRange(one);
    label->OnUpdateLabelContextRange(two);
    EXPECT_EQ(one.GetCheck(), 0);
    EXPECT_EQ(two.GetCheck(), 1);
    EXPECT_TRUE(two.IsRadio());
    owner.SetCalcType(5);   // a stray stored type is set to 1 when the entry is drawn
    // The entry text has to be asked for before the owner's type is checked, because drawing the
    // entry is the step that turns 5 into 1.
    EXPECT_EQ(label->EntryText(), QStringLiteral("TDMA I(12,5,4)"));
    EXPECT_EQ(owner.GetCalcType(), 1);
    // After this call the entry is empty, but the context menu below must still be complete.
    label->ObjectEoD(0);
    EXPECT_TRUE(label->EntryText().isEmpty());
    QPoint at;
    QMenu* menu = label->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Commands(menu), (std::vector<unsigned>{ID_TDemarkAverageB, ID_TDMATypeI, ID_TDMATypeII, ID_ObjectCopy,
                                                     ID_ObjectPaste, ID_LabelProperties}));
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, TDMAPeriodsAreRangeCheckedOnLoadEditAndPaste)
{
    DSeriesTest::PlainSeries owner(0, QStringLiteral("TDMA-A"));
    owner.CreateGridProps(form, form->r_Props());
    auto* label = AttachLabel<GraphLabelTDMA>(form, &owner);
    // A stored -1 read as unsigned, and a stored 0.
    Store(*label, "PeriodILB", DovraData(4294967295u));
    Store(*label, "PeriodIaverage", DovraData(0u));
    GraphLabelTDMA loaded(&owner);
    loaded.CreateGridProps(&owner, owner.r_DSeriesProps());
    // Read as unsigned, -1 is 4294967295 and lies above the range, so it ends at the upper bound.
    // Only the stored 0 ends at 1.
    EXPECT_EQ(loaded.PeriodILB(), GraphLabelTDMA::kMaxPeriods);
    EXPECT_EQ(loaded.PeriodIaverage(), 1u);
    EXPECT_EQ(label->UpdateGridProps(Edit("PeriodIExtend", DovraData(0u), "$LabelTDMAI"), 0), 1);
    EXPECT_EQ(label->PeriodIExtend(), 1u);
    // Just the edit counts here: neither the two stored values nor binding the second label
    // recalculated the owner.
    EXPECT_EQ(owner.calls[5], 1);
    DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("TDMA-A")));
    copy.DeclareItem(QStringLiteral("PeriodIExtend"), DovraData(99999u));
    label->PasteGridProps(copy, 1);
    EXPECT_EQ(label->PeriodIExtend(), GraphLabelTDMA::kMaxPeriods);
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, TDMAPasteOnlyFromTheSameAverage)
{
    DSeriesTest::PlainSeries owner(0, QStringLiteral("TDMA-C"));
    owner.CreateGridProps(form, form->r_Props());
    auto* label = AttachLabel<GraphLabelTDMA>(form, &owner);
    const DovraData green = DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x0000FF00));
    DovraField fromA(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("TDMA-A")));
    fromA.DeclareItem(QStringLiteral("PenBullish"), green);
    // The copy comes from TDMA-A and the label stands for TDMA-C, so even the pen is refused and
    // the default 0x00800000 stays. The same pen is taken below, where the copy names TDMA-C.
    label->PasteGridProps(fromA, 0);
    EXPECT_EQ(label->PenBullish().lopnColor, 0x00800000u);
    DovraField fromC(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("TDMA-C")));
    fromC.DeclareItem(QStringLiteral("PenBullish"), green);
    fromC.DeclareItem(QStringLiteral("TDemarkOptions"), DovraData(7u));
    fromC.DeclareItem(QStringLiteral("PeriodILB"), DovraData(20u));
    label->PasteGridProps(fromC, 0);
    EXPECT_EQ(label->PenBullish().lopnColor, 0x0000FF00u);
    EXPECT_EQ(label->PeriodILB(), 12u);   // no periods with a clipboard paste
    // Read from the stored item itself, to show that the pasted 7 did not reach the properties
    // either.
    EXPECT_EQ(label->r_GridProps().SelectItem(QStringLiteral("TDemarkOptions")).r_data().c_uint(), 0u);
    owner.Attach2Form(nullptr);
}

// --- TD sequential ---------------------------------------------------------------------------------

struct ModeCase
{
    const char* name;
    unsigned command;
    // The complete option bits after the command, not just the bit it changes. They build on what
    // the cases before it left, so the order of the table matters.
    unsigned options;
    const char* entry;
};

TEST_F(PaneFixture, TDemarkModesAndSwitches)
{
    DSeriesTest::PlainSeries owner(0, QStringLiteral("TDemark"));
    owner.CreateGridProps(form, form->r_Props());
    auto* label = AttachLabel<GraphLabelTDemark>(form, &owner);
    EXPECT_EQ(label->LabelPriority(), 20130);
    // 0x0A is Combo (0x02) plus Tags (0x08). As the table below shows, Sequential is 0x01,
    // Countdown 0x04, Projection 0x10 and Moving Average 0x20.
    EXPECT_EQ(label->Options(), 0x0Au);
    EXPECT_EQ(label->EntryText(), QStringLiteral("TDemark  (Setup 4,9)(Combo 2,13)"));
    // A mode command replaces the previous mode bit and keeps the switches: Sequential turns 0x0A
    // into 0x09, and the later Combo turns 0x34 into 0x32. Tags, Projection and Moving Average
    // each flip their own bit, so 0x0C without Tags is 0x04.
    const ModeCase cases[] = {
        {"Sequential", ID_TDemarkSequential, 0x09, "TDemark  (Sequential)"},
        {"Countdown", ID_TDemarkCountdown, 0x0C, "TDemark  (Setup 4,9)(Countdown 2,13)"},
        {"Tags off", ID_TDemarkTags, 0x04, "TDemark  (Setup 4,9)(Countdown 2,13)"},
        {"Projection on", ID_TDemarkProjection, 0x14, "TDemark  (Setup 4,9)(Countdown 2,13)"},
        {"Moving Average on", ID_TDemarkMAverage, 0x34, "TDemark  (Setup 4,9)(Countdown 2,13)"},
        {"Combo", ID_TDemarkCombo, 0x32, "TDemark  (Setup 4,9)(Combo 2,13)"},
        {"an id of the range without an action", ID_TDemarkRangeLast, 0x32, "TDemark  (Setup 4,9)(Combo 2,13)"},
    };
    int recalcs = 0;
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        label->OnLabelContextRange(c.command);
        EXPECT_EQ(label->Options(), c.options);
        EXPECT_EQ(label->EntryText(), QString::fromLatin1(c.entry));
        // Every command adds one recalculation, including the last one, which changes no option.
        EXPECT_EQ(owner.calls[5], ++recalcs);
    }
    struct Mark { unsigned id; bool radio; int check; };
    // These marks rest on the 0x32 left by the loop above: Combo, Projection and Moving Average
    // on, Tags off. The three modes show as radio items and the three switches as plain check
    // marks.
    const Mark marks[] = {{ID_TDemarkCombo, true, 1}, {ID_TDemarkSequential, true, 0}, {ID_TDemarkCountdown, true, 0},
                          {ID_TDemarkProjection, false, 1}, {ID_TDemarkTags, false, 0}, {ID_TDemarkMAverage, false, 1}};
    for (const Mark& m : marks) {
        VantroCmdUI ui(m.id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.IsRadio(), m.radio) << m.id;
        EXPECT_EQ(ui.GetCheck(), m.check) << m.id;
    }
    QPoint at;
    QMenu* menu = label->DoContextMenu(nullptr, at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Commands(menu), (std::vector<unsigned>{ID_TDemark, ID_TDemarkCountdown, ID_TDemarkSequential,
                                                     ID_TDemarkCombo, ID_TDemarkMAverage, ID_TDemarkTags,
                                                     ID_TDemarkProjection, ID_ObjectCopy, ID_ObjectPaste,
                                                     ID_LabelProperties}));
    owner.Attach2Form(nullptr);
}

TEST_F(PaneFixture, TDemarkOptionsWithoutAModeBecomeCountdown)
{
    auto* label = AttachLabel<GraphLabelTDemark>(form, series);
    // 0x08 has Tags set but none of the mode bits 0x01, 0x02 and 0x04. The label must add
    // Countdown and keep Tags, which gives 0x08 + 0x04 = 0x0C.
    Store(*label, "TDemarkOptions", DovraData(0x08u));
    GraphLabelTDemark loaded(series);
    loaded.CreateGridProps(series, series->r_DSeriesProps());
    EXPECT_EQ(loaded.EntryText(), QStringLiteral("TDemark  (Setup 4,9)(Countdown 2,13)"));
    EXPECT_EQ(loaded.Options(), 0x0Cu);
}

struct TDPeriodCase
{
    const char* name;
    const char* key;
    // Unsigned, so an entered -1 is written as 4294967295 and must end at the upper bound, not at
    // 1.
    unsigned entered;
    unsigned kept;
};

TEST_F(PaneFixture, TDemarkPeriodsStayWithinTheTagAlphabet)
{
    // Setup and combo lengths stop at 19, while the look-back has its own bound, kMaxLookBack. The
    // lower end is 1, as the countdown case shows.
    const TDPeriodCase cases[] = {
        {"a setup of 25 bars is kept to 19", "PeriodSetup", 25, 19},
        {"a countdown of 0 becomes 1", "PeriodCountdown", 0, 1},
        {"a combo of -1 (as unsigned) is kept to 19", "PeriodCombo", 4294967295u, 19},
        {"a look-back of -1 is kept to the bound", "PeriodSetupLB", 4294967295u, GraphLabelTDemark::kMaxLookBack},
        {"an ordinary length stays", "PeriodCombo", 17, 17},
    };
    // Keys without a branch of their own fall through to the setup look-back, so a case for
    // another period needs a new branch or it would check the wrong member.
    auto read = [](GraphLabelTDemark& l, const std::string& key) {
        return key == "PeriodSetup"       ? l.PeriodSetup()
               : key == "PeriodCountdown" ? l.PeriodCountdown()
               : key == "PeriodCombo"     ? l.PeriodCombo()
                                          : l.PeriodSetupLB();
    };
    auto* label = AttachLabel<GraphLabelTDemark>(form, series);
    for (const TDPeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphLabelTDemark edited(series);
        edited.CreateGridProps(series, series->r_DSeriesProps());
        EXPECT_EQ(edited.UpdateGridProps(Edit(c.key, DovraData(c.entered), "$LabelTDemark"), 0), 1);
        EXPECT_EQ(read(edited, c.key), c.kept);

        // Remembers the label's value before the stored one is overwritten. It is put back after
        // the load check, so that the label for the paste and the following cases bind an ordinary
        // length.
        const unsigned before = read(*label, c.key);
        Store(*label, c.key, DovraData(c.entered));
        GraphLabelTDemark loaded(series);
        loaded.CreateGridProps(series, series->r_DSeriesProps());
        EXPECT_EQ(read(loaded, c.key), c.kept);
        Store(*label, c.key, DovraData(before));

        DovraField copy(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("TDemark")));
        copy.DeclareItem(QString::fromLatin1(c.key), DovraData(c.entered));
        GraphLabelTDemark pasted(series);
        pasted.CreateGridProps(series, series->r_DSeriesProps());
        pasted.PasteGridProps(copy, 1);
        EXPECT_EQ(read(pasted, c.key), c.kept);
    }
}

TEST_F(PaneFixture, TDemarkFontsAndPens)
{
    auto* label = AttachLabel<GraphLabelTDemark>(form, series);
    const LOGFONTcrx tags = label->FontTags();
    // A negative lfHeight asks for a character height and not a cell height. 400 is the normal
    // weight and the 700 used below is bold.
    EXPECT_EQ(tags.font.lfHeight, -11);
    EXPECT_EQ(tags.font.lfWeight, 400);
    EXPECT_EQ(tags.crText, 0x000000FFu);
    EXPECT_EQ(QString::fromUtf16(tags.font.lfFaceName), QStringLiteral("Arial"));
    EXPECT_EQ(label->PenSetup().lopnStyle, PS_DASH);
    EXPECT_EQ(label->PenSetup().lopnWidth.x, 4);
    EXPECT_EQ(label->PenBuildup().lopnStyle, PS_DOT);
    // With red in the lowest byte, 0x0000FF00 is green and the combo pen's 0x0000FFFF is yellow.
    EXPECT_EQ(label->PenBuildup().lopnColor, 0x0000FF00u);
    EXPECT_EQ(label->PenCombo().lopnColor, 0x0000FFFFu);
    // An edit of the combo font changes that font only.
    LOGFONTcrx bold = tags;
    // Starts from the tag font and changes only weight and colour. The count and tag fonts are
    // read again after the edit to show that each font has its own stored value.
    bold.font.lfWeight = 700;
    bold.crText = 0x00FF0000;
    EXPECT_EQ(label->UpdateGridProps(Edit("FontCombo", DovrauiRecord_ToData(bold), "$LabelTDemark"), 0), 1);
    EXPECT_EQ(label->FontCombo().font.lfWeight, 700);
    EXPECT_EQ(label->FontCombo().crText, 0x00FF0000u);
    EXPECT_EQ(label->FontCount().font.lfWeight, 400);
    EXPECT_EQ(label->FontTags().crText, 0x000000FFu);
}

}   // namespace LabelOverlaysTest
