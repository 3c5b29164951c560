// The markup base: identity, the generic record list, the recalculation rule, the
// read-out box placement and the stored keys.
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphMarkup.h"

#include "DovrauiCommands.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace GraphMarkupTest {

// Counts its recalculations.
class CountingMarkup : public GraphMarkup
{
public:
    using GraphMarkup::GraphMarkup;
    // Does not call the base, so a recalculation leaves no trace but the count.
    void RecalcDSet() override { ++recalcs; }
    // Opens the protected records, so that tests can set client positions that would otherwise
    // need mapped axes.
    std::vector<SMarkupItem>& Items() { return m_values; }
    int recalcs = 0;
};

// Unlike the labels in the pane tests, the markup stays referenced by the fixture until TearDown,
// so tests may use the pointer throughout. The pane has no axes, so neither axis tag finds a
// match.
struct MarkupOnPane : ::testing::Test {
    GraphObject root;
    DovraField tree{QStringLiteral("Chart")};
    RECT rect{0, 0, 400, 300};
    GraphForm* pane = nullptr;
    CountingMarkup* markup = nullptr;

    void SetUp() override
    {
        root.CreateGridProps(nullptr, tree);
        pane = new GraphForm(QStringLiteral("Form"), &rect);
        pane->CreateGridProps(&root, tree);
        markup = new CountingMarkup(QStringLiteral("Trades"));
        pane->AttachMarkup(markup, QStringLiteral("Period"), QStringLiteral("Price"));
    }
    void TearDown() override
    {
        markup->Release();
        pane->DetachAll();
        EXPECT_EQ(pane->Release(), 0);
    }
};

TEST(GraphMarkupBase, IdsAreUniqueAndNeverReused)
{
    auto* a = new GraphMarkup(QStringLiteral("A"));
    const quint32 first = a->GetMarkupID();
    // Read before the release, since the markup is gone afterwards. The three share one tag, so
    // the number cannot come from the tag either.
    a->Release();
    auto* b = new GraphMarkup(QStringLiteral("A"));
    auto* c = new GraphMarkup(QStringLiteral("A"));
    // A markup made at the freed one's address still gets a new number.
    EXPECT_GT(b->GetMarkupID(), first);
    EXPECT_GT(c->GetMarkupID(), b->GetMarkupID());
    b->Release();
    c->Release();
}

TEST(GraphMarkupBase, BarCenterOffsetRoundsHalfTheSlot)
{
    struct Row { unsigned size, gap, centre; };
    // The centre is half of size plus gap, rounded up: 6 + 1 = 7 gives 4, 5 + 1 = 6 gives 3, and
    // 10 + 3 = 13 gives 7.
    for (const Row& r : {Row{6, 1, 4}, Row{5, 1, 3}, Row{1, 0, 1}, Row{10, 3, 7}}) {
        GraphMarkup m(QStringLiteral("M"));
        m.BarSize() = r.size;
        m.BarGap() = r.gap;
        EXPECT_EQ(m.BarCenterOS(), r.centre) << r.size << "+" << r.gap;
    }
}

// The result is the centre of the box, moved from the point by a full box width and height towards
// the pane's middle, with each direction decided by itself. It is then held half a box inside the
// edges: for (-50, 100), -50 + 60 = 10 is raised to 30, and y becomes 100 + 20 = 120.
TEST(GraphMarkupBase, ReadOutBoxGoesAwayFromTheCentreAndStaysInside)
{
    const QRect pane(0, 0, 400, 300);   // centre (200, 150)
    const QSize box(60, 20);
    struct Row { const char* name; QPoint p; QPoint expected; };
    const Row rows[] = {
        {"left upper quarter: right and below", {100, 100}, {160, 120}},
        {"right lower quarter: left and above", {300, 200}, {240, 180}},
        {"near the left edge: centre moved in", {-50, 100}, {30, 120}},
        {"near the right edge", {420, 100}, {360, 120}},
        {"near the top", {100, -30}, {160, 10}},
        {"near the bottom", {300, 330}, {240, 290}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(GraphMarkup::LegendBoxPlace(pane, r.p, box), r.expected) << r.name;
}

TEST(GraphMarkupBase, GenericRecordsAreWhollySetAndOnlyFiniteValuesWidenTheLimits)
{
    CountingMarkup m(QStringLiteral("M"));
    // Set before appending, because a record takes over the markup's unit at that moment.
    m.SetPUnits(2);
    m.AppendDSet(100.0, true, 5.0, true);
    // NaN and infinity are flagged as valid here, yet must not reach the limits; a NaN would spoil
    // later comparisons.
    m.AppendDSet(std::numeric_limits<double>::quiet_NaN(), true, INFINITY, true);
    // The y flag is false, so its 0.0 must not pull the lower y limit below 5. The record itself
    // is stored like the others.
    m.AppendDSet(90.0, true, 0.0, false);
    ASSERT_EQ(m.GetCount(), 3);
    for (const SMarkupItem& item : m.Values()) {
        EXPECT_EQ(item.pUnits, 2);
        // INT_MIN marks a record that has no client position yet.
        EXPECT_EQ(item.clientX, INT_MIN);
    }
    EXPECT_EQ(m.ValueXmin(), 90.0);
    EXPECT_EQ(m.ValueXmax(), 100.0);
    EXPECT_EQ(m.ValueYmin(), 5.0);
    EXPECT_EQ(m.ValueYmax(), 5.0);
}

TEST(GraphMarkupBase, Client2DSetItemTakesTheLastLeftOfXOfTheMarkupsUnit)
{
    CountingMarkup m(QStringLiteral("M"));
    EXPECT_EQ(m.Client2DSetItem(25), nullptr);
    for (int x : {10, 20, 30}) {
        m.AppendDSet(x, true, 1.0, true);
        m.Items().back().clientX = x;
    }
    m.AppendDSet(24, true, 1.0, true);   // another unit's record
    // At 24 this record lies nearer to 25 than the one at 20, so finding 20 shows that records of
    // another unit are passed over.
    m.Items().back().clientX = 24;
    m.Items().back().pUnits = 3;
    ASSERT_TRUE(m.Client2DSetItem(25));
    EXPECT_EQ(m.Client2DSetItem(25)->clientX, 20);
    // Left of the first record there is nothing to the left to take, so the first one is returned
    // instead of null.
    EXPECT_EQ(m.Client2DSetItem(5)->clientX, 10);
    EXPECT_EQ(m.Client2DSetItem(99)->clientX, 30);
}

TEST_F(MarkupOnPane, ChangesAreRecalculatedOnceBeforeTheNextPaintOrHit)
{
    EXPECT_EQ(markup->SetDrawStyle(0), 0);
    EXPECT_FALSE(markup->IsRecalcPending());   // the same style asks for nothing
    markup->SetDrawStyle(2);
    markup->SetCalcType(1);
    markup->SetPUnits(3);
    // Four changes in a row are just noted as pending, which spares a recalculation for each.
    markup->RecalcLayout(GRM_Reload);
    EXPECT_EQ(markup->recalcs, 0);
    markup->ObjectEoD(1);
    // The hit test needs current data, so it runs the pending recalculation, once for the four
    // changes. The paint that follows finds nothing pending and leaves the count at 1.
    pane->SelectMarkup(QPoint(5, 5), 4);
    EXPECT_EQ(markup->recalcs, 1);
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter g(&image);
    pane->DoDraw_Markups(g);
    EXPECT_EQ(markup->recalcs, 1);
    markup->SetDrawStyle(3);
    pane->DoDraw_Markups(g);
    EXPECT_EQ(markup->recalcs, 2);
}

TEST(GraphMarkupBase, DetachedMarkupDoesNotRecalculate)
{
    CountingMarkup m(QStringLiteral("M"));
    m.SetDrawStyle(1);
    // Without a pane the call reports false and skips the recalculation, even though the style
    // change asked for one.
    EXPECT_FALSE(m.EnsureCalculated());
    EXPECT_EQ(m.recalcs, 0);
}

TEST_F(MarkupOnPane, StoredKeysMigrateAndTheLabelTagRenames)
{
    // A bare markup declares "Markup" and stores its style and calc type.
    auto* m = new GraphMarkup(QStringLiteral("Trades"), 4, 5);
    DovraField group(QStringLiteral("MarkupTrades"));
    m->CreateGridProps(pane, group);
    DovraField own = group.SelectItem(QStringLiteral("Markup"));
    ASSERT_TRUE(own);
    EXPECT_EQ(own.r_Attr().SelectItem(QStringLiteral("PlotStyle")).r_data().c_int(), 5);
    EXPECT_EQ(own.r_Attr().SelectItem(QStringLiteral("CalcStyle")).r_data().c_int(), 4);
    m->Release();

    // A node of the old layout: attributes emptied, "Events" gone, defaults stored.
    auto* old = new GraphMarkup(QStringLiteral("Trades"));
    DovraField oldGroup(QStringLiteral("Group"));
    DovraField oldNode = oldGroup.DeclareItem(QStringLiteral("Markup"));
    oldNode.DeclareItem(QStringLiteral("BuySignals"));
    oldNode.DeclareItem(QStringLiteral("Events"));
    oldNode.r_Attr().DeclareItem(QStringLiteral("Stale"), DovraData(1));
    oldNode.r_Attr().DeclareItem(QStringLiteral("LabelUserTag"), DovraData(QStringLiteral("Old")));
    old->CreateGridProps(pane, oldGroup);
    EXPECT_FALSE(oldNode.r_Attr().Exists(QStringLiteral("Stale")));
    EXPECT_FALSE(oldNode.Exists(QStringLiteral("Events")));
    // The stored label tag "Old" went with the other old attributes, so the markup keeps the tag
    // it was made with.
    EXPECT_EQ(old->RefreshTag(), QStringLiteral("Trades"));
    old->Release();

    // A stored label tag wins; an edit of it renames the markup and is not "handled".
    DovraField kept(QStringLiteral("Group"));
    kept.DeclareItem(QStringLiteral("Markup")).r_Attr().DeclareItem(QStringLiteral("LabelUserTag"),
                                                                    DovraData(QStringLiteral("Mine")));
    markup->CreateGridProps(pane, kept);
    EXPECT_EQ(markup->RefreshTag(), QStringLiteral("Mine"));
    // The pane finds the markup by its present tag, so a stored tag also changes what lookups must
    // ask for.
    EXPECT_EQ(pane->SelectMarkup(QStringLiteral("Mine")), markup);
    DovraField edit(QStringLiteral("LabelUserTag"), DovraData(QStringLiteral("Renamed")));
    edit.r_Attr().DeclareItem(QStringLiteral("$Markup"));
    // A result of 0 does not mean that nothing happened: the rename has taken effect, as the next
    // lookup shows.
    EXPECT_EQ(markup->UpdateGridProps(edit, 0), 0);
    EXPECT_EQ(pane->SelectMarkup(QStringLiteral("Renamed")), markup);
    DovraField other(QStringLiteral("PlotStyle"), DovraData(9));
    other.r_Attr().DeclareItem(QStringLiteral("$Markup"));
    EXPECT_EQ(markup->UpdateGridProps(other, 0), 0);
    // For the style edit, 0 does mean no change: the base markup leaves the draw style at 0
    // instead of taking the 9.
    EXPECT_EQ(markup->GetDrawStyle(), 0);
}

TEST(GraphMarkupBase, CopyAndPasteStayDisabled)
{
    GraphMarkup m(QStringLiteral("M"));
    VantroCmdUI copy(ID_ObjectCopy), paste(ID_ObjectPaste);
    m.OnUpdateObjectCopy(copy);
    m.OnUpdateObjectPaste(paste);
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_FALSE(paste.IsEnabled());
}

TEST(GraphMarkupBase, PointsNeedAxesAndFiniteNumbers)
{
    GraphMarkup m(QStringLiteral("M"));
    QPoint p;
    // Both numbers are finite, so the refusal comes from the missing axes. Callers must check the
    // result before using the point.
    EXPECT_FALSE(m.MarkupPoint(100.0, 5.0, p));
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter g(&image);
    // The painter is active on a valid image, so false comes from the markup having no area to
    // clip to.
    EXPECT_FALSE(m.GDIp_SetClip(g));
}

}   // namespace GraphMarkupTest
