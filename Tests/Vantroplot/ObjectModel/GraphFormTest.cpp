/*
 * Drives a chart pane through its public calls and checks the order, rectangles, recalculation
 * bits, reference counts and pixels that come out. The fixture builds a fresh pane under a root
 * object for each test, then detaches and releases it, so a reference left on the pane fails the
 * test that left it. Layout checks share one path: a change sets bits in the pane's recalc mask, a
 * recalculation or a paint works them off, and the margins and client rectangle are read
 * afterwards. Stub axes answer with a fixed or computed depth and log their placements, while
 * recording series count draws and keep the bars fed to them.
 */
#include "ChartCoreTestSupport.h"

#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphOHLCvsDSet.h"
#include "DovrauiDC.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>
#include <cfloat>

namespace GraphFormTest {

using ChartCoreTest::FixedLabel;
using ChartCoreTest::RecordingSeries;
using ChartCoreTest::StubAxis;

// A pane 400 x 300 at (10, 20), bound into a small tree as the root's child.
struct GraphFormPane : ::testing::Test {
    GraphObject root;
    DovraField tree{QStringLiteral("Chart")};
    RECT rect{10, 20, 410, 320};
    GraphForm* pane = nullptr;

    void SetUp() override
    {
        // The root needs its properties first, because the pane is then created as its child in
        // the same tree and shares nodes through it.
        root.CreateGridProps(nullptr, tree);
        pane = new GraphForm(QStringLiteral("Form"), &rect);
        pane->CreateGridProps(&root, tree);
    }
    void TearDown() override
    {
        // An attached series holds a reference to the pane, so without detaching first the Release
        // below could not come down to 0.
        pane->DetachAll();
        EXPECT_EQ(pane->Release(), 0);
    }
    // Walks the series with a position cursor: EnumDSeries gives the start, GetNextDSeries moves
    // the cursor on, and 0 ends the walk. An empty pane has to start at 0, or the loop would
    // dereference a null series.
    QStringList seriesOrder() const
    {
        QStringList tags;
        int pos = pane->EnumDSeries();
        while (pos)
            tags << pane->GetNextDSeries(pos)->GetTag();
        return tags;
    }
};

// Attaching inserts by priority, and a newcomer goes in front of labels of equal priority. The
// list grows as L5; L1 L5; L1 L3a L5; L1 L3b L3a L5.
TEST_F(GraphFormPane, LabelsKeepAscendingPriorityNewBeforeEqual)
{
    auto* l5 = new FixedLabel(QStringLiteral("L5"), 5);
    auto* l1 = new FixedLabel(QStringLiteral("L1"), 1);
    auto* l3a = new FixedLabel(QStringLiteral("L3a"), 3);
    auto* l3b = new FixedLabel(QStringLiteral("L3b"), 3);
    for (GraphLabel* l : {static_cast<GraphLabel*>(l5), static_cast<GraphLabel*>(l1), static_cast<GraphLabel*>(l3a),
                          static_cast<GraphLabel*>(l3b)}) {
        pane->AttachLabel(l);
        // One reference is the test's and one the pane's; after the Release the pane is the sole
        // owner.
        EXPECT_EQ(l->GetRefCount(), 2);
        l->Release();
    }
    QStringList order;
    for (GraphLabel* l : pane->Labels())
        order << l->GetUniqueTag();
    EXPECT_EQ(order, (QStringList{"L1", "L3b", "L3a", "L5"}));

    EXPECT_EQ(pane->SelectLabel(QStringLiteral("L3a")), l3a);
    // Selecting by tag is case-sensitive.
    EXPECT_EQ(pane->SelectLabel(QStringLiteral("l3a")), nullptr);
    // Switches off the labels that match the wildcard and returns how many matched: L3a and L3b
    // make 2.
    EXPECT_EQ(pane->EoDLabel(0, QStringLiteral("L3*")), 2);
    EXPECT_EQ(l3a->IsObjectEoD(), 0);
    // Dropping takes the same wildcard and frees both labels, since the pane held the last
    // reference. l3a and l3b must not be used from here on.
    EXPECT_EQ(pane->DropLabel(QStringLiteral("L3*")), 2);
    order.clear();
    for (GraphLabel* l : pane->Labels())
        order << l->GetUniqueTag();
    EXPECT_EQ(order, (QStringList{"L1", "L5"}));
}

TEST_F(GraphFormPane, DropLabelTakesALabelsOwnTag)
{
    for (auto [tag, priority] : {std::pair{"L3a", 3}, std::pair{"L1", 1}, std::pair{"L5", 5}}) {
        auto* l = new FixedLabel(QString::fromLatin1(tag), priority);
        pane->AttachLabel(l);
        l->Release();   // the pane holds it alone: dropping it frees its tag
    }
    // The tag passed in belongs to the label being dropped, so matching must not depend on it once
    // that label is freed. L1 and L5 lie on either side of L3a, which leaves a label to compare
    // after the drop whichever way the list is walked.
    EXPECT_EQ(pane->DropLabel(pane->SelectLabel(QStringLiteral("L3a"))->GetUniqueTag()), 1);
    QStringList order;
    for (GraphLabel* l : pane->Labels())
        order << l->GetUniqueTag();
    EXPECT_EQ(order, (QStringList{"L1", "L5"}));
}

TEST_F(GraphFormPane, PaneWithoutAxesKeepsItsRectangle)
{
    pane->SetClientRect(RECT{0, 0, 200, 100});
    EXPECT_EQ(pane->GetRecalcMask() & GRM_Client, unsigned(GRM_Client));
    // With no axes there are no margins to take off, so the client area becomes the whole pane
    // rectangle. The call also clears both pending bits, which the next lines rely on.
    EXPECT_FALSE(pane->RecalcLayout_Margins());
    EXPECT_EQ(pane->GetClientRectGraph(), (RECT{0, 0, 200, 100}));
    EXPECT_EQ(pane->GetRecalcMask() & (GRM_Client | GRM_Margins), 0u);
    // The same rectangle again asks for nothing.
    pane->SetClientRect(RECT{0, 0, 200, 100});
    EXPECT_EQ(pane->GetRecalcMask() & GRM_Client, 0u);
}

TEST_F(GraphFormPane, MarginsFollowWhatTheAxesNeed)
{
    // Axes are handed over to the pane: unlike labels and series, they are not released by the
    // test after attaching.
    auto* bottom = new StubAxis(QStringLiteral("Period"), 20);
    auto* left = new StubAxis(QStringLiteral("Price"), 40);
    auto* top = new StubAxis(QStringLiteral("Top"), 0);
    auto* right = new StubAxis(QStringLiteral("Right"), 0);
    // The second argument is the side: 0 bottom, 1 left, 2 top, 3 right.
    pane->AttachAxis(bottom, 0);
    pane->AttachAxis(left, 1);
    pane->AttachAxis(top, 2);
    pane->AttachAxis(right, 3);
    EXPECT_EQ(bottom->calls.front().length, 0);   // attaching places it nowhere
    EXPECT_TRUE(pane->GetRecalcMask() & GRM_Margins);

    pane->RecalcLayout(0);
    // The geometry lists left, top, right, bottom. Left 10 + 40 = 50 and bottom 320 - 20 = 300
    // give the client rectangle, while the axes of depth 0 leave the top and right edges alone.
    EXPECT_EQ(pane->GetCalcGeometry(), (SFormGeometry{40, 0, 0, 20}));
    EXPECT_EQ(pane->GetClientRectGraph(), (RECT{50, 20, 410, 300}));
    // The last placements: bottom along the client bottom, left up from it.
    const auto& b = bottom->calls.back();
    EXPECT_EQ(b.side, 0);
    EXPECT_EQ(b.x, 50);
    EXPECT_EQ(b.y, 300);
    // An axis is as long as the client side it lies on: 410 - 50 = 360 here, and 300 - 20 = 280
    // for the left axis.
    EXPECT_EQ(b.length, 360);
    EXPECT_EQ(b.depth, 20);
    const auto& l = left->calls.back();
    EXPECT_EQ(l.side, 1);
    EXPECT_EQ(l.x, 50);
    EXPECT_EQ(l.y, 300);
    EXPECT_EQ(l.length, 280);
    EXPECT_EQ(l.depth, 40);
    EXPECT_EQ(right->calls.back().x, 410);
    EXPECT_EQ(top->calls.back().y, 20);
    // Grid width runs across the axis, so it is the other dimension: the bottom axis gets the
    // client height and the left axis the client width.
    EXPECT_EQ(bottom->GetGridWidth(), 280);
    EXPECT_EQ(left->GetGridWidth(), 360);
    EXPECT_EQ(pane->GetRecalcMask(), 0u);
}

TEST_F(GraphFormPane, StackSynchronisationImposesMinimumMargins)
{
    pane->AttachAxis(new StubAxis(QStringLiteral("Period"), 20), 0);
    pane->AttachAxis(new StubAxis(QStringLiteral("Price"), 40), 1);
    pane->AttachAxis(new StubAxis(QStringLiteral("Right"), 0), 3);
    pane->RecalcLayout(0);
    // Sets lower bounds for the margins, in left, top, right, bottom order. The larger of bound
    // and own need wins: left 60 over 40, right 12 over 0, while the bottom stays at its own 20
    // over 0.
    EXPECT_EQ(pane->SynchroniseStack(60, 0, 12, 0), 1);
    EXPECT_TRUE(pane->GetRecalcMask() & GRM_Margins);
    pane->RecalcLayout(0);
    EXPECT_EQ(pane->GetCalcGeometry(), (SFormGeometry{60, 0, 12, 20}));
    // The imposed values are kept apart from the calculated margins, so the bottom reads 0 here
    // although the pane uses 20.
    EXPECT_EQ(pane->GetSyncGeometry(), (SFormGeometry{60, 0, 12, 0}));
    // The same values again change nothing.
    pane->SynchroniseStack(60, 0, 12, 0);
    EXPECT_EQ(pane->GetRecalcMask() & GRM_Margins, 0u);
}

TEST_F(GraphFormPane, RestlessAxisStopsAfterSixtyFourRounds)
{
    // The depth asked for flips between 10 and 30 from call to call, so the margins never settle
    // and just the round limit can end the loop.
    auto* restless = new StubAxis(QStringLiteral("Period"), [](int call) { return call % 2 ? 30 : 10; });
    pane->AttachAxis(restless, 0);
    // Forgets the placement made by attaching, so that the size below counts the rounds alone, one
    // placement in each.
    restless->calls.clear();
    pane->SetRecalcMask(GRM_Margins, 0);
    EXPECT_TRUE(pane->RecalcLayout_Margins());
    EXPECT_EQ(restless->calls.size(), size_t(GraphForm::kMaxMarginRounds));
}

TEST_F(GraphFormPane, AttachAxisOnTakenSideRaisesAndKeepsTheOldAxis)
{
    auto* first = new StubAxis(QStringLiteral("Price"), 0);
    pane->AttachAxis(first, 1);
    auto* second = new StubAxis(QStringLiteral("Other"), 0);
    try {
        pane->AttachAxis(second, 1);
        // Reached when AttachAxis returns normally; the expected event jumps straight to the
        // handler.
        FAIL() << "no event raised";
    } catch (const Qelpevent& e) {
        EXPECT_EQ(e.GetModule(), QStringLiteral("GraphForm::AttachAxis"));
        EXPECT_EQ(e.GetMessage(), QStringLiteral("Axis already attached to axis 1"));
    }
    // The refused attach must leave the side as it was. The second axis was not taken either, so
    // the test can offer it again below.
    EXPECT_EQ(pane->SelectAxis(1), first);
    // With the replace flag the new axis takes the side.
    pane->AttachAxis(second, 1, 1);
    EXPECT_EQ(pane->SelectAxis(1), second);
    EXPECT_EQ(pane->SelectAxis(QStringLiteral("Price")), nullptr);
}

TEST_F(GraphFormPane, AxisEnumerationWrapsToZeroAfterTheRightSide)
{
    auto* right = new StubAxis(QStringLiteral("Right"), 0);
    auto* bottom = new StubAxis(QStringLiteral("Period"), 0);
    pane->AttachAxis(right, 3);
    pane->AttachAxis(bottom, 0);
    // A position is the side plus one, which leaves 0 free to mean the end. Position 4 is
    // therefore side 3, the right one, and nothing follows it.
    int pos = 4;
    EXPECT_EQ(pane->GetNextAxis(pos), right);
    EXPECT_EQ(pos, 0);
    pos = pane->EnumAxis();
    EXPECT_EQ(pane->GetNextAxis(pos), bottom);
    EXPECT_EQ(pos, 2);
    // A null axis does not end the walk; it stands for an empty side, and the cursor still moves
    // on. Loops must test the position, not the returned pointer.
    EXPECT_EQ(pane->GetNextAxis(pos), nullptr);   // empty left side
    EXPECT_EQ(pos, 3);
    // A position past the last side gives null and resets the cursor to 0, so a bad start value
    // cannot loop for ever.
    pos = 5;
    EXPECT_EQ(pane->GetNextAxis(pos), nullptr);
    EXPECT_EQ(pos, 0);
}

TEST_F(GraphFormPane, SeriesMapByTagAndHoldReferences)
{
    auto* period = new StubAxis(QStringLiteral("Period"), 0);
    auto* price = new StubAxis(QStringLiteral("Price"), 0);
    pane->AttachAxis(period, 0);
    pane->AttachAxis(price, 1);
    pane->SetPUnits(EPUnits_Day);
    // Taken after the axes are attached, so the later difference comes from the series alone.
    const int paneRefs = pane->GetRefCount();

    auto* s = new RecordingSeries(QStringLiteral("Price"));
    // An axis tag that matches nothing is no error: the series is attached all the same, with a
    // null mapping for that direction.
    pane->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Nope"));
    EXPECT_EQ(s->GetRefCount(), 2);
    EXPECT_EQ(pane->GetRefCount(), paneRefs + 1);
    EXPECT_EQ(s->GetForm(), pane);
    EXPECT_EQ(s->GetMapAxisX(), period);
    EXPECT_EQ(s->GetMapAxisY(), nullptr);
    EXPECT_EQ(s->GetPUnits(), int(EPUnits_Day));
    // Attaching marks the mapped axis for recalculation. The mask checks that both bits are set
    // and ignores others that may be pending.
    EXPECT_EQ(period->GetRecalcMask() & 0x108u, 0x108u);
    EXPECT_EQ(pane->r_MainSeriesTag(), QStringLiteral("Price"));
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("Price")), s);
    // The number is set after the attach, so the lookup has to go by the series' present ID and
    // not by one noted when it was attached.
    s->SetObjectID(33302);
    EXPECT_EQ(pane->SelectDSeries(33302u), s);

    // Removing hands the series back without the pane's reference or its pane.
    EXPECT_EQ(pane->RemoveDSeries(QStringLiteral("Price")), s);
    EXPECT_EQ(s->GetRefCount(), 1);
    EXPECT_EQ(s->GetForm(), nullptr);
    EXPECT_EQ(pane->GetRefCount(), paneRefs);
    EXPECT_EQ(pane->RemoveDSeries(QStringLiteral("Price")), nullptr);
    s->Release();
}

TEST_F(GraphFormPane, RemovingTheMiddleSeriesRotatesTheRest)
{
    for (const char* tag : {"A", "B", "C"}) {
        auto* s = new RecordingSeries(QString::fromLatin1(tag));
        pane->AttachDSeries(s, QString(), QString());
        s->Release();
    }
    // A miss must leave the order untouched, although a hit does not.
    EXPECT_EQ(pane->RemoveDSeries(QStringLiteral("X")), nullptr);
    EXPECT_EQ(seriesOrder(), (QStringList{"A", "B", "C"}));
    // The pane held the last reference and removing gives it up, so the returned pointer is just
    // compared with null. The new order is as if series were taken from the front and put back at
    // the end until the match: A goes behind C, B drops out, and C, A remain.
    EXPECT_NE(pane->RemoveDSeries(QStringLiteral("B")), nullptr);
    EXPECT_EQ(seriesOrder(), (QStringList{"C", "A"}));
}

TEST_F(GraphFormPane, ExpertAdvisorLimitsKeepTheUnsetSide)
{
    auto* a = new RecordingSeries(QStringLiteral("A"));
    auto* b = new RecordingSeries(QStringLiteral("B"));
    pane->AttachDSeries(a, QString(), QString());
    pane->AttachDSeries(b, QString(), QString());
    a->Release();
    b->Release();
    // Limits are passed on to the attached series. -DBL_MAX stands for a side not given: 2 and 8
    // followed by (-DBL_MAX, 10) leave 2 and 10.
    pane->SetLimitEA(2.0, 8.0);
    pane->SetLimitEA(-DBL_MAX, 10.0);
    for (GraphDSeries* s : {static_cast<GraphDSeries*>(a), static_cast<GraphDSeries*>(b)}) {
        EXPECT_DOUBLE_EQ(s->LimitEALow(), 2.0);
        EXPECT_DOUBLE_EQ(s->LimitEAHigh(), 10.0);
    }
    // The same rule the other way round: the low limit moves to 1 and the high one stays at 10.
    pane->SetLimitEA(1.0, -DBL_MAX);
    EXPECT_DOUBLE_EQ(a->LimitEALow(), 1.0);
    EXPECT_DOUBLE_EQ(a->LimitEAHigh(), 10.0);
}

TEST_F(GraphFormPane, LatchedBarsFeedSeriesNowAndLater)
{
    auto* bars = new GraphOHLCvsDSet(QStringLiteral("DSet"));
    bars->AppendOHLCvsDSet(45292.0, u'D', 1, 4, 0.5, 2, 100, 0, 0);
    bars->AppendOHLCvsDSet(45293.0, u'D', 2, 5, 1.5, 3, 200, 0, 0);
    auto* before = new RecordingSeries(QStringLiteral("Before"));
    pane->AttachDSeries(before, QString(), QString());
    // Latching takes a reference and at once feeds the stored bars to the series already attached.
    EXPECT_EQ(pane->LatchOHLCvsDSet(bars), bars);
    EXPECT_EQ(bars->GetRefCount(), 2);
    EXPECT_EQ(before->bars.size(), 2u);

    auto* after = new RecordingSeries(QStringLiteral("After"));
    pane->AttachDSeries(after, QString(), QString());
    // A series attached later is fed from the latched set during the attach, so the order of
    // latching and attaching does not matter.
    EXPECT_EQ(after->bars.size(), 2u);
    EXPECT_DOUBLE_EQ(after->bars[1].close, 3.0);

    // Latching null unlatches: the pane gives back its reference and the test's own is left.
    EXPECT_EQ(pane->LatchOHLCvsDSet(nullptr), nullptr);
    EXPECT_EQ(pane->GetOHLCvsDSet(), nullptr);
    EXPECT_EQ(bars->GetRefCount(), 1);
    before->Release();
    after->Release();
    bars->Release();
}

TEST_F(GraphFormPane, ClipClientRectNormalisesAndIntersects)
{
    pane->SetClientRect(RECT{0, 0, 100, 80});
    // SetClientRect just marks the change; the client rectangle used for clipping is settled here.
    pane->RecalcLayout_Margins();
    // Both pairs of edges are reversed. The call swaps them in the caller's rectangle too, then
    // returns its overlap with the client: right min(150, 100) = 100, bottom min(90, 80) = 80.
    RECT r{150, 90, 20, 10};
    const RECT clipped = pane->ClipClientRect(r);
    EXPECT_EQ(r, (RECT{20, 10, 150, 90}));
    EXPECT_EQ(clipped, (RECT{20, 10, 100, 80}));
}

TEST_F(GraphFormPane, BrushEditsAreTakenOnlyAsBrushRecords)
{
    const LOGBRUSHcrx red = MakeLOGBRUSHcrx(BS_SOLID, RGB(255, 0, 0), 0, 255, 1);
    // The key is written in lower case on purpose: property names match without regard to case.
    DovraField edit(QStringLiteral("ibgbrush"), DovrauiRecord_ToData(red));
    EXPECT_EQ(pane->UpdateGridProps(edit, 0), 1);
    EXPECT_EQ(pane->GetInnerBrush().lbColor, RGB(255, 0, 0));
    // Stored in the shared node, so every pane of the tree sees it.
    DovraField shared = root.r_GridPropsGlobal().SelectItem(QStringLiteral("GraphForm"));
    LOGBRUSHcrx stored;
    ASSERT_TRUE(DovrauiRecord_FromData(shared.SelectItem(QStringLiteral("IBGBrush")).r_data(), stored));
    EXPECT_EQ(stored.lbColor, RGB(255, 0, 0));

    // Ten bytes are too few for a brush record. The edit still counts as handled, hence the 1, but
    // the outer brush keeps its colour.
    DovraField shortBlob(QStringLiteral("OBGBrush"), DovraData(QByteArray(10, 'x'), 32));
    EXPECT_EQ(pane->UpdateGridProps(shortBlob, 0), 1);
    EXPECT_EQ(pane->GetOuterBrush().lbColor, 0xF4F4F4u);
    // A key the pane does not know returns 0, which tells the caller it was not handled.
    EXPECT_EQ(pane->UpdateGridProps(DovraField(QStringLiteral("Title")), 0), 0);
}

TEST_F(GraphFormPane, BackgroundFillsClientAndMarginsButNotTheCorner)
{
    pane->AttachAxis(new StubAxis(QStringLiteral("Period"), 30), 0);
    pane->AttachAxis(new StubAxis(QStringLiteral("Price"), 50), 1);
    pane->AttachAxis(new StubAxis(QStringLiteral("Top"), 20), 2);
    pane->UpdateGridProps(DovraField(QStringLiteral("IBGBrush"),
                                     DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(255, 0, 0), 0, 255, 1))), 0);
    pane->UpdateGridProps(DovraField(QStringLiteral("OBGBrush"),
                                     DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(0, 0, 255), 0, 255, 1))), 0);
    QImage image = Dovraui_CreateImage(420, 330, Qt::white);
    {
        QPainter g(&image);
        // No layout call comes before this: painting has to work off the margins left pending by
        // the attached axes, or the margin pixels below would show the client colour.
        pane->DoDraw_Bckground(g);
    }
    // Pane (10,20)-(410,320); margins L 50, T 20, B 30: client (60,40)-(410,290).
    EXPECT_EQ(pane->GetClientRectGraph(), (RECT{60, 40, 410, 290}));
    EXPECT_EQ(image.pixelColor(200, 150), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 150), QColor(Qt::blue));    // left margin
    EXPECT_EQ(image.pixelColor(200, 300), QColor(Qt::blue));   // bottom margin
    EXPECT_EQ(image.pixelColor(200, 25), QColor(Qt::blue));    // top margin
    EXPECT_EQ(image.pixelColor(30, 25), QColor(Qt::white));    // corner left open
    EXPECT_EQ(image.pixelColor(5, 150), QColor(Qt::white));    // outside the pane
}

TEST_F(GraphFormPane, TranslucentBackgroundBlendsAsThePaintersOwnFill)
{
    pane->AttachAxis(new StubAxis(QStringLiteral("Period"), 30), 0);
    pane->AttachAxis(new StubAxis(QStringLiteral("Price"), 50), 1);
    pane->UpdateGridProps(DovraField(QStringLiteral("IBGBrush"),
                                     DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(200, 30, 0), 0, 100, 1))), 0);
    pane->UpdateGridProps(DovraField(QStringLiteral("OBGBrush"),
                                     DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, RGB(0, 90, 255), 0, 170, 1))), 0);
    // What the painter's own fill of each colour makes of the pane's pixels.
    auto blended = [](QImage::Format format, QColor under, QColor over) {
        // Paints one pixel with QPainter itself and uses that as the expected value, so the test
        // needs no blending formula or rounding rule of its own. The temporary painter ends with
        // its statement, before the pixel is read.
        QImage one(1, 1, format);
        one.fill(under);
        QPainter(&one).fillRect(0, 0, 1, 1, over);
        return one.pixel(0, 0);
    };
    const QColor under(40, 160, 90), inner(200, 30, 0, 100), outer(0, 90, 255, 170);
    // One format stores premultiplied alpha and the other has no alpha channel, so the background
    // must match the painter's blending in both.
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        SCOPED_TRACE(int(format));
        QImage image(420, 330, format);
        image.fill(under);
        {
            QPainter g(&image);
            // The shift shows that the fill respects the painter's transform and does not write at
            // untranslated pixel positions.
            g.translate(3, 2);
            pane->DoDraw_Bckground(g);
        }
        // Margins L 50, B 30 round the client, everything moved by (3, 2).
        const RECT c = pane->GetClientRectGraph();
        ASSERT_EQ(c.left, 60);
        ASSERT_EQ(c.bottom, 290);
        EXPECT_EQ(image.pixel(c.left + 3, c.top + 2), blended(format, under, inner));
        // The last client pixel: right and bottom are exclusive, so 409 + 3 = 412 and 289 + 2 =
        // 291. A fill one pixel short, or one that overlaps the margin, shows here.
        EXPECT_EQ(image.pixel(412, 291), blended(format, under, inner));
        EXPECT_EQ(image.pixel(13, c.top + 2), blended(format, under, outer));   // left margin
        EXPECT_EQ(image.pixel(412, 321), blended(format, under, outer));        // bottom margin
        // The first column past the pane, 410 + 3 = 413, must keep the old colour.
        EXPECT_EQ(image.pixel(413, 150), QColor(under).rgb());                  // right of the pane
        EXPECT_EQ(image.pixel(12, 321), QColor(under).rgb());                   // corner left open
    }
}

TEST_F(GraphFormPane, LabelsStackDownFromTheTopLeftOfTheClient)
{
    pane->SetClientRect(RECT{0, 0, 300, 200});
    pane->RecalcLayout_Margins();
    auto* first = new FixedLabel(QStringLiteral("First"), 1, 80, 15);
    auto* hidden = new FixedLabel(QStringLiteral("Hidden"), 2, 80, 40);
    auto* second = new FixedLabel(QStringLiteral("Second"), 3, 60, 20);
    // A label that is switched off is neither drawn nor given room in the stack, so its height of
    // 40 must not push the next label down.
    hidden->ObjectEoD(0);
    for (GraphLabel* l : {static_cast<GraphLabel*>(first), static_cast<GraphLabel*>(hidden),
                          static_cast<GraphLabel*>(second)}) {
        pane->AttachLabel(l);
        l->Release();
    }
    auto* shown = new RecordingSeries(QStringLiteral("S"));
    auto* off = new RecordingSeries(QStringLiteral("Off"));
    off->ObjectEoD(0);
    pane->AttachDSeries(shown, QString(), QString());
    pane->AttachDSeries(off, QString(), QString());
    QImage image = Dovraui_CreateImage(300, 200);
    {
        QPainter g(&image);
        pane->DoDraw_Series(g);
    }
    EXPECT_EQ(shown->draws, 1);
    EXPECT_EQ(off->draws, 0);
    // The stack starts 4 pixels in from the client corner, and a label begins where the last
    // visible one ended: 4 + 15 = 19 for the second.
    EXPECT_EQ(first->drawnAt, QPoint(4, 4));
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(second->drawnAt, QPoint(4, 19));
    // The second label covers x 4 to 64 and y 19 to 39, so this point hits it.
    EXPECT_EQ(pane->SelectLabel(QPoint(10, 25)), second);
    EXPECT_EQ(pane->SelectLabel(QPoint(290, 190)), nullptr);
    shown->Release();
    off->Release();
}

TEST_F(GraphFormPane, ToolAndCurveSetsAreHeldAndHandedBack)
{
    auto* tools = new GraphFormDTools(QStringLiteral("Tools"));
    auto* curves = new GraphFormDCurves(QStringLiteral("Curves"));
    pane->AttachDTools(tools);
    pane->AttachDCurves(curves);
    tools->Release();
    curves->Release();
    EXPECT_EQ(tools->GetForm(), pane);
    EXPECT_TRUE(curves->GetRecalcMask() & GRM_Curves);
    EXPECT_EQ(pane->SelectDTools(QStringLiteral("Tools")), tools);
    EXPECT_EQ(pane->SelectDCurves(QStringLiteral("Curves")), curves);
    EXPECT_EQ(pane->SelectDTools(0, QPoint(1, 1), 0), nullptr);   // an empty set hits nothing

    // Unlike RemoveDSeries, this passes the pane's reference on to the caller. The test gave up
    // its own above, so the final Release reaches 0.
    GraphFormDTools* back = pane->RemoveDTools(QStringLiteral("Tools"));
    EXPECT_EQ(back, tools);
    EXPECT_EQ(pane->SelectDTools(QStringLiteral("Tools")), nullptr);
    // The set is untied from the pane by the caller, before its last reference goes.
    back->Attach2Form(nullptr);
    EXPECT_EQ(back->Release(), 0);
}

TEST_F(GraphFormPane, MarkupsAreMappedAndGetTheReplayCursor)
{
    pane->AttachAxis(new StubAxis(QStringLiteral("Period"), 0), 0);
    auto* m = new GraphMarkup(QStringLiteral("Trades"));
    pane->AttachMarkup(m, QStringLiteral("Period"), QStringLiteral("Price"));
    m->Release();
    EXPECT_EQ(pane->r_MainMarkupTag(), QStringLiteral("Trades"));
    EXPECT_EQ(m->GetForm(), pane);
    EXPECT_EQ(m->GetMapAxisX(), pane->SelectAxis(0));
    EXPECT_EQ(pane->SelectMarkup(QStringLiteral("Trades")), m);
    // The pane passes the replay position on to its attached markups.
    pane->SetReplayCursor(17, 45300.0);
    EXPECT_EQ(m->GetReplayIndex(), 17);
    EXPECT_DOUBLE_EQ(m->GetReplayDate(), 45300.0);
    // As with tool sets, the pane's reference comes back with the markup, so the caller detaches
    // and releases it.
    GraphMarkup* back = pane->RemoveMarkup(QStringLiteral("Trades"));
    ASSERT_EQ(back, m);
    EXPECT_EQ(pane->SelectMarkup(QStringLiteral("Trades")), nullptr);
    back->Attach2Form(nullptr);
    back->Release();
}

TEST_F(GraphFormPane, MarginsFollowAnAxisWhoseLabelsGrew)
{
    int need = 40;
    // The lambda captures the variable by reference, so the axis asks for a new depth as soon as
    // the test changes it.
    auto* left = new StubAxis(QStringLiteral("Price"), [&need](int) { return need; });
    pane->AttachAxis(left, 1);
    pane->RecalcLayout(0);
    EXPECT_EQ(pane->GetCalcGeometry().left, 40);
    need = 55;   // a rescale made the labels wider
    // The test sets no bit on the pane: the changed depth on the axis must be enough for the next
    // layout to move the margin.
    left->SetMarginDepth(need);
    pane->RecalcLayout(0);
    EXPECT_EQ(pane->GetCalcGeometry().left, 55);
    EXPECT_EQ(pane->GetClientRectGraph().left, 10 + 55);
}

TEST_F(GraphFormPane, RecalcLayoutReturnsWhatTheTreeHadPending)
{
    auto* axis = new StubAxis(QStringLiteral("Price"), 0);
    pane->AttachAxis(axis, 1);
    pane->RecalcLayout(0);
    // The bit is set on the axis and not on the pane, so finding it in the result shows that the
    // return value gathers the pane's bits and its axis's.
    axis->SetRecalcMask(GRM_Labels, 0);
    pane->SetClientRect(RECT{10, 20, 300, 200});
    const unsigned found = pane->RecalcLayout(0);
    EXPECT_EQ(found & GRM_Labels, unsigned(GRM_Labels));
    EXPECT_EQ(found & GRM_Client, unsigned(GRM_Client));
    EXPECT_EQ(axis->GetRecalcMask(), 0u);
    EXPECT_EQ(pane->GetRecalcMask(), 0u);
    EXPECT_EQ(pane->GetClientRectGraph(), (RECT{10, 20, 300, 200}));
}

TEST_F(GraphFormPane, ReplacedAxisTakesOverItsSeries)
{
    pane->AttachAxis(new StubAxis(QStringLiteral("Period"), 0), 0);
    pane->AttachAxis(new StubAxis(QStringLiteral("Price"), 0), 1);
    auto* s = new RecordingSeries(QStringLiteral("S"));
    pane->AttachDSeries(s, QStringLiteral("Period"), QStringLiteral("Price"));
    s->Release();
    // The pane alone keeps the series alive here; this count is the baseline for the check after
    // the replacement.
    const int refs = s->GetRefCount();
    auto* fresh = new StubAxis(QStringLiteral("Price"), 0);
    // The axis to replace is found by tag, so the new one must carry the same tag, and it takes
    // over both the side and the series mapped there.
    EXPECT_EQ(pane->ReplaceAxis(fresh), fresh);
    EXPECT_EQ(pane->SelectAxis(1), fresh);
    EXPECT_EQ(s->GetMapAxisY(), fresh);
    EXPECT_EQ(fresh->GetDSeries(QStringLiteral("S")), s);
    // The additional reference goes with the new axis, which now lists the series itself.
    EXPECT_EQ(s->GetRefCount(), refs + 1);

    auto* stranger = new StubAxis(QStringLiteral("Volume"), 0);
    EXPECT_EQ(pane->ReplaceAxis(stranger), nullptr);   // no axis of that tag: nothing taken
    // A refused axis stays with the test, which therefore has to release it.
    stranger->Release();

    // Removing passes the axis to the caller and clears the mapping in the series, which stays
    // attached to the pane.
    GraphAxis* removed = pane->RemoveAxis(QStringLiteral("Price"));
    EXPECT_EQ(removed, fresh);
    EXPECT_EQ(pane->SelectAxis(1), nullptr);
    EXPECT_EQ(s->GetMapAxisY(), nullptr);   // no dangling mapping
    removed->Release();
}

}   // namespace GraphFormTest
