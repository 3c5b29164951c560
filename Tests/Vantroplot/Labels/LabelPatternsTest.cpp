// Labels of the price-pattern and price-profile overlays (ZigZag, Reversals, PBV, PBS):
// defaults, option masks and their commands, edit clamps, stored and pasted values used
// within range, legend texts, menus and pages.
#include "LabelTestSupport.h"
#include "DSeries/DSeriesTestSupport.h"
#include "Labels/GraphLabelPatterns.h"
#include "Labels/GraphLabelPriceProfile.h"
#include "ObjectModel/VantroplotCodes.h"
#include "CQelpropertiesWnd.h"

#include <QMenu>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>

namespace LabelPatternsTest {

using LabelTest::PaneFixture;
using LabelTest::CopyOf;
using LabelTest::Edit;

// Checks the ZigZag, Reversals, PBV and PBS labels on a pane, each owned by a series that counts
// the calls made to it. Attach() binds a label under the owner's settings and leaves the pane
// holding it; the tests then send it edits, commands and pastes and read back its settings,
// legend, menu or page. The owner's counters tell a change that must recalculate from one that is
// merely stored. Stored values have to be in the owner's tree before Attach(), since the label
// binds to them there.
template <class L, class... Args>
L* Attach(GraphForm* form, GraphDSeries* owner, Args... args)
{
    return LabelTest::AttachLabel<L>(form, owner, args...);
}

// Separators are expected as 0 in the lists compared below, so their positions are checked along
// with the commands. A null menu gives an empty list, which fails the comparison instead of
// crashing.
std::vector<unsigned> Ids(QMenu* menu)
{
    std::vector<unsigned> out;
    if (menu)
        for (QAction* a : menu->actions())
            out.push_back(VantroAction_Id(a));
    return out;
}

// Sums the counters of all kinds of calls, so a test can ask whether the owner was called at all
// without fixing which call it was. Compare it with a value taken before the action, as the
// counters run on through a test.
int Calls(const DSeriesTest::PlainSeries& s)
{
    return std::accumulate(std::begin(s.calls), std::end(s.calls), 0);
}

// A pane whose labels are owned by a series that counts its recalculations.
struct OwnedPane : PaneFixture
{
    // Held by value: it is destroyed after TearDown(), so it is still there while the form
    // detaches and releases the labels that point to it.
    DSeriesTest::PlainSeries owner;
    void SetUp() override
    {
        // The base has to run first, because it creates the form whose settings the owner is bound
        // under.
        PaneFixture::SetUp();
        owner.CreateGridProps(form, form->r_Props());
    }
};

TEST_F(OwnedPane, ZigZagDefaults)
{
    auto* label = Attach<GraphLabelZigZag>(form, &owner);
    EXPECT_EQ(label->GetName(), QStringLiteral("ZigZag"));
    EXPECT_EQ(label->LabelPriority(), 20160);
    EXPECT_EQ(label->IsOverlay(), 1);
    // 15 is 0x01 + 0x02 + 0x04 + 0x08: limit high, line, limit low and the absolute mode.
    EXPECT_EQ(label->Options(), 15u);
    EXPECT_EQ(label->Percent(), 7.5);
    EXPECT_EQ(label->LegendText(), QStringLiteral("ZigZag (7.50)"));
    const LOGPEN line = label->Pen("PenZigZag");
    EXPECT_EQ(line.lopnStyle, PS_DASH);
    EXPECT_EQ(line.lopnWidth.x, 2);
    EXPECT_EQ(line.lopnColor, 0u);
    const LOGPEN limits = label->Pen("PenLimits");
    EXPECT_EQ(limits.lopnStyle, PS_SOLID);
    EXPECT_EQ(limits.lopnWidth.x, 1);
    const LOGFONTcrx font = label->FontLimits();
    EXPECT_EQ(LOGFONTW_FaceName(font.font), QStringLiteral("Arial"));
    EXPECT_EQ(font.font.lfHeight, 12);
    EXPECT_EQ(font.font.lfWeight, 400);
    EXPECT_EQ(font.font.lfOutPrecision, 7);
    EXPECT_EQ(font.font.lfPitchAndFamily, 2);
    EXPECT_EQ(font.crText, 0u);
    // Keys stored under the label's item in declaration order, each marked.
    QStringList keys;
    for (int i = 0; i < label->r_GridProps().GetCount(); ++i)
        keys << label->r_GridProps().Child(i).GetName();
    const QStringList declared = {"PenZigZag", "PenLimits", "FontLimits", "ZigZagOptions", "PercentZigZag"};
    // Binding alone must set the marker, as no page has been opened here. It is what lets a later
    // edit be recognised as this label's.
    for (const QString& key : declared) {
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
        EXPECT_TRUE(label->r_GridProps().SelectItem(key).r_Attr().Exists(QStringLiteral("$LabelZigZag")));
    }
}

TEST_F(OwnedPane, ZigZagPercentEditRule)
{
    auto* label = Attach<GraphLabelZigZag>(form, &owner);
    struct Row
    {
        const char* name;
        double typed, stored;
    };
    // The rule is not symmetric: above 75.0 the value becomes 75.0, but below 1.0 it falls back to
    // 5.0 instead of the lower end. Both ends themselves are accepted. The 12.25 row has to stay
    // last, because the legend check after the loop reads its value.
    const Row rows[] = {
        {"0.5 becomes 5.0, not 1.0", 0.5, 5.0}, {"80 becomes 75", 80.0, 75.0}, {"exactly 1.0 stays", 1.0, 1.0},
        {"exactly 75.0 stays", 75.0, 75.0},     {"negative becomes 5.0", -3.0, 5.0}, {"12.25 stays", 12.25, 12.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = Calls(owner);
        EXPECT_EQ(label->UpdateGridProps(Edit("PercentZigZag", DovraData(r.typed), "$LabelZigZag"), 0), 1);
        // The setting itself must hold the corrected number, not just the value Percent() hands
        // out.
        EXPECT_EQ(label->Double("PercentZigZag"), r.stored);
        EXPECT_EQ(label->Percent(), r.stored);
        // Each accepted percentage reaches the owner, including one that needed no correction.
        EXPECT_GT(Calls(owner), before);
    }
    EXPECT_EQ(label->LegendText(), QStringLiteral("ZigZag (12.25)"));
    // Marked but not a key of the label: 0, nothing changed.
    EXPECT_EQ(label->UpdateGridProps(Edit("Nonsense", DovraData(1), "$LabelZigZag"), 0), 0);
    // A pen edit is only stored.
    const int before = Calls(owner);
    EXPECT_EQ(label->UpdateGridProps(
                  Edit("PenLimits", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 3, 0x123456)), "$LabelZigZag"), 0),
              1);
    EXPECT_EQ(label->Pen("PenLimits").lopnColor, 0x123456u);
    EXPECT_EQ(Calls(owner), before);
}

TEST_F(OwnedPane, ZigZagStoredAndPastedPercentUsedUnderTheEditRule)
{
    // The item is declared under the owner before the label exists, so binding finds 0.25 there as
    // if loaded with a chart. Being below 1.0 it counts as 5.0.
    DovraField item = owner.r_DSeriesProps().DeclareItem(QStringLiteral("ZigZag"));
    item.DeclareItem(QStringLiteral("PercentZigZag"), DovraData(0.25));
    auto* label = Attach<GraphLabelZigZag>(form, &owner);
    EXPECT_EQ(label->Percent(), 5.0);
    DovraField pasted(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("ZigZag")));
    pasted.DeclareItem(QStringLiteral("PercentZigZag"), DovraData(500.0));
    // 0x12 is 0x10 + 0x02, percentage mode with the line. It differs from the default 15 in both
    // the mode and the limits, so a paste that takes it cannot be missed.
    pasted.DeclareItem(QStringLiteral("ZigZagOptions"), DovraData(0x12u));
    pasted.DeclareItem(QStringLiteral("PenZigZag"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 4, 0x0000FF)));
    // Without periods: the pens only.
    label->PasteGridProps(pasted, 0);
    EXPECT_EQ(label->Pen("PenZigZag").lopnColor, 0x0000FFu);
    EXPECT_EQ(label->Options(), 15u);
    EXPECT_EQ(label->Percent(), 5.0);
    // With periods the options and the percentage come along as well, and the percentage passes
    // through the same rule as an edit: 500.0 is used as 75.0.
    label->PasteGridProps(pasted, 1);
    EXPECT_EQ(label->Options(), 0x12u);
    EXPECT_EQ(label->Percent(), 75.0);
}

TEST_F(OwnedPane, ZigZagOptionCommands)
{
    auto* label = Attach<GraphLabelZigZag>(form, &owner);
    struct Step
    {
        const char* name;
        unsigned command;
        unsigned options;
    };
    // From the default 15 (high, line, low, absolute).
    const Step steps[] = {
        {"Limit High toggles 0x01 off", ID_ZigZagLimitHigh, 0x0E},
        {"Line toggles 0x02 off", ID_ZigZagLine, 0x0C},
        {"Limit Low toggles 0x04 off", ID_ZigZagLimitLow, 0x08},
        {"Percentage moves the radio mark", ID_ZigZagPercentage, 0x10},
        {"Percentage again keeps it", ID_ZigZagPercentage, 0x10},
        {"Absolute moves it back", ID_ZigZagAbsolute, 0x08},
        {"Limit High toggles 0x01 on", ID_ZigZagLimitHigh, 0x09},
        {"another id does nothing", ID_ZigZag, 0x09},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        label->OnLabelContextRange(s.command);
        EXPECT_EQ(label->Options(), s.options);
    }
    // No command recalculates.
    EXPECT_EQ(Calls(owner), 0);
    struct Mark
    {
        unsigned command;
        bool radio;
        int check;
    };
    // The marks belong to the mask the steps ended with, 0x09: limit high and absolute are set,
    // line, limit low and percentage are not. The two modes are shown as radio items because one
    // excludes the other.
    const Mark marks[] = {{ID_ZigZagLimitHigh, false, 1}, {ID_ZigZagLine, false, 0}, {ID_ZigZagLimitLow, false, 0},
                          {ID_ZigZagAbsolute, true, 1},   {ID_ZigZagPercentage, true, 0}};
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.command);
        VantroCmdUI ui(m.command);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.IsRadio(), m.radio);
        EXPECT_EQ(ui.GetCheck(), m.check);
        // The update handler sets the marks and leaves the enabled state untouched.
        EXPECT_FALSE(ui.EnableChanged());
    }
}

TEST_F(OwnedPane, ReversalsDefaultsAndLegend)
{
    auto* label = Attach<GraphLabelReversals>(form, &owner);
    EXPECT_EQ(label->GetName(), QStringLiteral("Reversals"));
    EXPECT_EQ(label->LabelPriority(), 20120);
    EXPECT_EQ(label->IsOverlay(), 1);
    EXPECT_EQ(label->Mask(), 0u);
    EXPECT_EQ(label->Pen("PenBox").lopnColor, 0x00FF00u);
    const LOGBRUSHcrx brush = label->Brush("BrushBox");
    EXPECT_EQ(brush.lbColor, 0x00FF00u);
    EXPECT_EQ(brush.alpha, 40);
    EXPECT_EQ(brush.lbHatch, 3u);
    EXPECT_EQ(label->LegendText(), QStringLiteral("Reversals  ()"));
    // Bull engulfing and hammer chosen: the marker (a blank without locks), a blank and
    // the words in bit order.
    label->OnLabelContextRange(ID_ReversalsHammer);
    label->OnLabelContextRange(ID_ReversalsBullEngulfing);
    // 0x88 is 0x08 for bull engulfing plus 0x80 for the hammer. The hammer was chosen first yet is
    // named second, so the legend follows the bits and not the order of the clicks.
    EXPECT_EQ(label->Mask(), 0x88u);
    EXPECT_EQ(label->LegendText(), QStringLiteral("Reversals  (BULL_ENGULF,HAMMER)"));
    // With these locks the marker after the name changes from a blank to a double dagger; the mask
    // and its words stay as they were.
    owner.SetEALocks(EALock_Opened | EALock_Enabled, 0);
    EXPECT_EQ(label->LegendText(), QStringLiteral("Reversals\u2021 (BULL_ENGULF,HAMMER)"));
    // Every bit has its word.
    label->SetMask(0x1FE);
    EXPECT_EQ(label->LegendText(),
              QStringLiteral("Reversals\u2021 (HOOK_UP,HOOK_DOWN,BULL_ENGULF,BEAR_ENGULF,DOJI_GRAVESTONE,HANGING_MAN,"
                             "HAMMER,HAMMER_INVERTED)"));
}

TEST_F(OwnedPane, ReversalsCommandsToggleRecalculateAndMark)
{
    auto* label = Attach<GraphLabelReversals>(form, &owner);
    for (unsigned id = ID_ReversalsHookUp; id <= ID_ReversalsHammerInverted; ++id) {
        SCOPED_TRACE(id);
        // The bit follows from the distance to the first id: hook-up gives 2 << 0 = 0x02 and
        // hammer inverted 2 << 7 = 0x100. This holds as long as the eight ids stay consecutive and
        // in the order of the bits.
        const unsigned bit = 2u << (id - ID_ReversalsHookUp);
        const int before = Calls(owner);
        label->OnLabelContextRange(id);
        // Equality with the single bit also shows that the previous id's second command cleared
        // its own bit again.
        EXPECT_EQ(label->Mask(), bit);
        EXPECT_GT(Calls(owner), before);
        VantroCmdUI ui(id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_EQ(ui.GetCheck(), 1);
        EXPECT_TRUE(ui.IsEnabled());
        label->OnLabelContextRange(id);
        EXPECT_EQ(label->Mask(), 0u);
        VantroCmdUI off(id);
        label->OnUpdateLabelContextRange(off);
        EXPECT_EQ(off.GetCheck(), 0);
    }
    // Other ids of the routed range stay disabled and change nothing.
    for (unsigned id : {32984u, 32990u, unsigned(ID_ZigZagLine)}) {
        label->OnLabelContextRange(id);
        VantroCmdUI ui(id);
        label->OnUpdateLabelContextRange(ui);
        EXPECT_FALSE(ui.IsEnabled()) << id;
    }
    EXPECT_EQ(label->Mask(), 0u);
}

TEST_F(OwnedPane, ReversalsEditsByNameAndPasteOfTheMask)
{
    auto* label = Attach<GraphLabelReversals>(form, &owner);
    // Cosmetic keys are taken without a marker.
    EXPECT_EQ(label->UpdateGridProps(Edit("brushbox", DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0xFF0000, 3, 90, 1)),
                                          nullptr),
                                     0),
              1);
    EXPECT_EQ(label->Brush("BrushBox").lbColor, 0xFF0000u);
    // The mask is no edit of the label.
    EXPECT_EQ(label->UpdateGridProps(Edit("Reversals", DovraData(8u), "$LabelReversals"), 0), 0);
    EXPECT_EQ(label->Mask(), 0u);
    // A paste takes the mask only with periods.
    DovraField pasted(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("Reversals")));
    // 0x18 is 0x08 + 0x10, bull and bear engulfing.
    pasted.DeclareItem(QStringLiteral("Reversals"), DovraData(0x18u));
    pasted.DeclareItem(QStringLiteral("PenBox"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 2, 0x000080)));
    label->PasteGridProps(pasted, 0);
    EXPECT_EQ(label->Mask(), 0u);
    EXPECT_EQ(label->Pen("PenBox").lopnColor, 0x000080u);
    // The same copy is pasted twice. The first paste brought the pen alone; now the mask has to
    // follow, since it decides what is calculated.
    label->PasteGridProps(pasted, 1);
    EXPECT_EQ(label->Mask(), 0x18u);
}

TEST_F(OwnedPane, PriceProfileDefaultsAndLegend)
{
    // The last argument says whether the label has a band count of its own. PBV drops the count
    // from its legend when it is 0, as shown at the end of the test; PBS shows its 20 even with 0.
    auto* pbv = Attach<GraphLabelPBV>(form, &owner, 1);
    auto* pbs = Attach<GraphLabelPBS>(form, &owner, 0);
    struct Row
    {
        const char* name;
        GraphLabelIndicator* label;
        int priority;
        const char* legend;
    };
    const Row rows[] = {{"PBV", pbv, 20190, "PBV (20)"}, {"PBS", pbs, 20191, "PBS (20)"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.label->LabelPriority(), r.priority);
        for (const char* key : {"BrushBuy", "BrushSell"}) {
            EXPECT_EQ(r.label->Brush(key).alpha, 40) << key;
            EXPECT_EQ(r.label->Brush(key).lbStyle, uint32_t(BS_SOLID)) << key;
        }
        EXPECT_EQ(r.label->Brush("BrushBuy").lbColor, 0x00FF00u);
        EXPECT_EQ(r.label->Brush("BrushSell").lbColor, 0x0000FFu);
        const auto pieces = r.label->LegendPieces();
        // The count is asserted because the next lines index the first piece.
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(pieces[0].text, QString::fromLatin1(r.legend));
        EXPECT_EQ(pieces[0].colour, 0u);   // the legend pen's black
    }
    EXPECT_EQ(pbv->Bins(), 20);
    EXPECT_EQ(pbv->Extent(), 40);
    EXPECT_EQ(pbs->Bins(), 20);
    // The pen titles the entry.
    pbv->UpdateGridProps(Edit("PenPBV", DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x0000C0)), "$LabelPBV"), 0);
    EXPECT_EQ(pbv->LegendPieces()[0].colour, 0x0000C0u);
    // The point-and-figure owner's label: no band count in the entry.
    GraphLabelPBV boxes(&owner, 0);
    // This label is constructed directly and not bound to a tree, so its legend text depends on
    // the flag from its constructor and on its defaults.
    EXPECT_EQ(boxes.PeriodsFlag(), 0);
    EXPECT_EQ(boxes.LegendPieces()[0].text, QStringLiteral("PBV "));
}

TEST_F(OwnedPane, PriceProfileEditClamps)
{
    auto* pbv = Attach<GraphLabelPBV>(form, &owner, 1);
    auto* pbs = Attach<GraphLabelPBS>(form, &owner, 1);
    struct Row
    {
        const char* name;
        GraphLabelIndicator* label;
        const char* marker;
        const char* key;
        int typed, stored;
    };
    // The band count is kept within 5 to 100 and the extension within 10 to 100, for both kinds.
    // Extent is the same key in both labels, so the marker sent with it has to fit the label being
    // edited.
    const Row rows[] = {
        {"PBV periods 3 stores 5", pbv, "$LabelPBV", "PeriodsPBV", 3, 5},
        {"PBV periods 250 stores 100", pbv, "$LabelPBV", "PeriodsPBV", 250, 100},
        {"PBV extension 5 stores 10", pbv, "$LabelPBV", "Extent", 5, 10},
        {"PBV extension 150 stores 100", pbv, "$LabelPBV", "Extent", 150, 100},
        {"PBS periods 4 stores 5", pbs, "$LabelPBS", "PeriodsPBS", 4, 5},
        {"PBS periods 101 stores 100", pbs, "$LabelPBS", "PeriodsPBS", 101, 100},
        {"PBS extension 60 stays", pbs, "$LabelPBS", "Extent", 60, 60},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const int before = Calls(owner);
        EXPECT_EQ(r.label->UpdateGridProps(Edit(r.key, DovraData(r.typed), r.marker), 0), 1);
        // Reads the setting itself, so a label that stored the typed 250 and merely used 100 would
        // fail.
        EXPECT_EQ(r.label->Setting(r.key)->c_int(), r.stored);
        // Either number changes what the owner has to calculate, so it must be called even when
        // the typed value was already within range.
        EXPECT_GT(Calls(owner), before);
    }
    EXPECT_EQ(pbv->UpdateGridProps(Edit("Nonsense", DovraData(1), "$LabelPBV"), 0), 0);
}

TEST_F(OwnedPane, PriceProfileStoredAndPastedValuesUsedWithinRange)
{
    // The values are placed in the owner's tree before the label is attached, so they arrive by
    // binding and not as edits. They lie outside the ranges on opposite sides: 100000 is used as
    // 100 bands and -3 as an extension of 10.
    DovraField item = owner.r_DSeriesProps().DeclareItem(QStringLiteral("PBV"));
    item.DeclareItem(QStringLiteral("PeriodsPBV"), DovraData(100000));
    item.DeclareItem(QStringLiteral("Extent"), DovraData(-3));
    auto* pbv = Attach<GraphLabelPBV>(form, &owner, 1);
    EXPECT_EQ(pbv->Bins(), 100);
    EXPECT_EQ(pbv->Extent(), 10);
    // A paste from another PBV label: brushes and pen always, the counts only with periods.
    DovraField pasted(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PBV")));
    pasted.DeclareItem(QStringLiteral("PeriodsPBV"), DovraData(1000));
    pasted.DeclareItem(QStringLiteral("Extent"), DovraData(55));
    pasted.DeclareItem(QStringLiteral("BrushBuy"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x112233, 3, 40, 1)));
    pasted.DeclareItem(QStringLiteral("PenPBV"), DovrauiRecord_ToData(MakeLOGPEN(PS_SOLID, 1, 0x445566)));
    pbv->PasteGridProps(pasted, 0);
    EXPECT_EQ(pbv->Brush("BrushBuy").lbColor, 0x112233u);
    EXPECT_EQ(pbv->Pen("PenPBV").lopnColor, 0x445566u);
    // Without periods the extension keeps its 10 although the copy carries 55, while the brush and
    // the pen from the same copy have already been taken.
    EXPECT_EQ(pbv->Extent(), 10);
    pbv->PasteGridProps(pasted, 1);
    // The pasted 1000 is limited to 100 like a stored value, while 55 lies within the range and is
    // taken as it is.
    EXPECT_EQ(pbv->Bins(), 100);
    EXPECT_EQ(pbv->Extent(), 55);
    // A PBS copy is not taken by a PBV label.
    DovraField other(QStringLiteral("GraphLabel"), DovraData(QStringLiteral("PBS")));
    other.DeclareItem(QStringLiteral("Extent"), DovraData(77));
    // Extent is a key of both kinds, so the name carried by the copy is what keeps the 77 out.
    pbv->PasteGridProps(other, 1);
    EXPECT_EQ(pbv->Extent(), 55);
}

TEST_F(OwnedPane, MenusOfTheLabels)
{
    auto* zz = Attach<GraphLabelZigZag>(form, &owner);
    auto* rev = Attach<GraphLabelReversals>(form, &owner);
    auto* pbv = Attach<GraphLabelPBV>(form, &owner, 1);
    auto* pbs = Attach<GraphLabelPBS>(form, &owner, 1);
    QPoint at;
    // The first entry is the label's own command, and each 0 is a separator. Copy, paste and
    // properties close the menu of every label in this test.
    EXPECT_EQ(Ids(zz->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_ZigZag, 0, ID_ZigZagLimitHigh, ID_ZigZagLine, ID_ZigZagLimitLow, 0,
                                     ID_ZigZagAbsolute, ID_ZigZagPercentage, 0, ID_ObjectCopy, ID_ObjectPaste, 0,
                                     ID_LabelProperties}));
    EXPECT_EQ(Ids(rev->DoContextMenu(nullptr, at)),
              (std::vector<unsigned>{ID_Reversals, 0, 32976, 32977, 32978, 32979, 32980, 32981, 32982, 32983, 0,
                                     ID_ObjectCopy, ID_ObjectPaste, 0, ID_LabelProperties}));
    // PBV and PBS have no options of their own in the menu, so the two lists differ in the first
    // command alone.
    const std::vector<unsigned> tail = {0, ID_ObjectCopy, ID_ObjectPaste, 0, ID_LabelProperties};
    std::vector<unsigned> pbvIds{ID_PricebyVolume}, pbsIds{ID_PricebyShorts};
    pbvIds.insert(pbvIds.end(), tail.begin(), tail.end());
    pbsIds.insert(pbsIds.end(), tail.begin(), tail.end());
    EXPECT_EQ(Ids(pbv->DoContextMenu(nullptr, at)), pbvIds);
    EXPECT_EQ(Ids(pbs->DoContextMenu(nullptr, at)), pbsIds);
    QStringList texts;
    // Separators carry no caption and are skipped. The remaining texts must follow the order of
    // the ids checked above, or a caption would stand on the wrong command.
    for (QAction* a : rev->DoContextMenu(nullptr, at)->actions())
        if (!a->isSeparator())
            texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Reversals", "Hook-Up", "Hook-Down", "Bull Engulfing", "Bear Engulfing",
                                  "Doji Gravestone", "Hanging Man", "Hammer", "Hammer Inverted", "Copy", "Paste",
                                  "Properties..."}));
}

TEST_F(OwnedPane, PagesOfTheLabels)
{
    CQelpropertiesWnd pane;
    struct Row
    {
        const char* name;
        // Labels are made when their row is reached, not when the table is built, so one label at
        // a time is attached while its page is checked.
        std::function<GraphLabel*()> make;
        QStringList headings;
        const char* caption;
        QStringList rows;   // value rows under the headings after the first, in order
        const char* marker;
    };
    // The two PBV rows differ in the flag given to Attach(): with 0 the PBV Periods row is gone,
    // yet the Calculations heading stays because Extension is still under it.
    const Row rows[] = {
        {"ZigZag", [&] { return Attach<GraphLabelZigZag>(form, &owner); },
         {"External (ZigZag) web references", "Calculations", "Cosmetics", "Labels"}, "ZigZag Overlay Label",
         {"ZigZag Percent", "Zig-Zag Pen", "Limits Pen", "Limits Font"}, "$LabelZigZag"},
        {"Reversals", [&] { return Attach<GraphLabelReversals>(form, &owner); },
         {"External (Reversals) web references", "Cosmetics", "Labels"}, "Reversals Overlay Label", {"Pen", "Brush"},
         "$LabelReversals"},
        {"PBV", [&] { return Attach<GraphLabelPBV>(form, &owner, 1); },
         {"External (PBV) web references", "Calculations", "Cosmetics", "Labels"},
         "Price By Volume (PBV) Overlay Label", {"PBV Periods", "Extension", "Buy Brush", "Sell Brush"}, "$LabelPBV"},
        {"PBV of the boxes", [&] { return Attach<GraphLabelPBV>(form, &owner, 0); },
         {"External (PBV) web references", "Calculations", "Cosmetics", "Labels"},
         "Price By Volume (PBV) Overlay Label", {"Extension", "Buy Brush", "Sell Brush"}, "$LabelPBV"},
        {"PBS", [&] { return Attach<GraphLabelPBS>(form, &owner, 0); },
         {"External (PBS) web references", "Calculations", "Cosmetics", "Labels"},
         "Price By Shorts (PBS) Overlay Label", {"PBS Periods", "Extension", "Buy Brush", "Sell Brush"}, "$LabelPBS"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GraphLabel* label = r.make();
        label->DoLabelProperties(&owner, SNK_Properties, true);
        QStringList titles, values;
        const auto top = pane.GetTopRows();
        for (CMFCPropertyGridProperty* row : top)
            titles << row->GetName();
        EXPECT_EQ(titles, r.headings);
        EXPECT_EQ(pane.GetComboTag(), QString::fromLatin1(r.caption));
        // Stops here on an empty page, since the next line reads the first row.
        ASSERT_FALSE(top.isEmpty());
        EXPECT_FALSE(top[0]->IsExpanded());
        // The loop leaves out the first heading, the web references, and the last, Labels. ZigZag
        // has four headings, so 1 and 2 are visited; Reversals has three, so just its Cosmetics
        // rows are collected.
        for (int h = 1; h + 1 < top.size(); ++h)
            for (int i = 0; i < top[h]->GetSubItemsCount(); ++i) {
                values << top[h]->GetSubItem(i)->GetName();
                EXPECT_TRUE(top[h]->GetSubItem(i)->GetBoundField().r_Attr().Exists(QString::fromLatin1(r.marker)));
            }
        EXPECT_EQ(values, r.rows);
        // The pane holds the only reference, so the label must not be used after this. Dropping it
        // keeps the next row from sharing the pane with an earlier label.
        form->DropLabel(label);
    }
}

}   // namespace LabelPatternsTest
