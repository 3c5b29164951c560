/*
 * Draws shaded bands over a date axis and checks them by pixel, by rectangle and by hit point. A
 * band holds a range of X values; drawing maps that range through the set's X axis, clips it to
 * the visible scale, and stores the resulting rectangle, which later answers which band lies under
 * a point. Axes must therefore be mapped before drawing, and drawing must come before a hit is
 * looked up. Other tests need no painter: they cover removal by key and wildcard, the stored node
 * of a band, and a pane that finds the axes by name and shares ownership of the set.
 */
#include "ChartCoreTestSupport.h"

#include "DovrauiDC.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormShades.h"

#include <gtest/gtest.h>

namespace GraphFormShadesTest {

using ChartCoreTest::MappedAxis;

// X axis: value v at x = 10 v, scale showing 10..50; Y axis origin at y = 200.
struct GraphShadesDraw : ::testing::Test {
    MappedAxis* x = new MappedAxis(QStringLiteral("Period"), 0.0, 10.0);
    MappedAxis* y = new MappedAxis(QStringLiteral("Price"), 0.0, 1.0);
    QImage image = Dovraui_CreateImage(600, 220, Qt::white);

    // Limits are in axis values, the origin in pixels. With 10 pixels to a value, the visible
    // scale runs from x = 100 to x = 500.
    void SetUp() override
    {
        x->SetScaledLimits(10.0, 50.0);
        y->SetOriginY(200);
    }
    // Sets are locals of the test body and so are destroyed before this runs, while the axes are
    // still alive.
    void TearDown() override
    {
        x->Release();
        y->Release();
    }
    // The image is not cleared between calls, so a later draw in the same test goes over the
    // earlier one. The painter ends with this function, before any pixel is read.
    void draw(GraphFormShades& set)
    {
        set.SetMapAxisX(x);
        set.SetMapAxisY(y);
        QPainter g(&image);
        set.DoDraw(g);
    }
    // Counts pixels whose weakest channel is below 120. Dark text counts, and so does pure red,
    // whose green and blue are 0; white and the light grey 208 do not.
    static int inkIn(const QImage& image, const QRect& r)
    {
        int n = 0;
        for (int py = r.top(); py <= r.bottom(); ++py)
            for (int px = r.left(); px <= r.right(); ++px) {
                const QColor c = image.pixelColor(px, py);
                n += std::min({c.red(), c.green(), c.blue()}) < 120 ? 1 : 0;
            }
        return n;
    }
};

TEST_F(GraphShadesDraw, BandCoversItsVisibleDatesFromTheTopToAboveTheOrigin)
{
    GraphFormShades set(QStringLiteral("Private"), false);
    EXPECT_EQ(set.AppendItem(1, QStringLiteral("A"), 20.0, 30.0, 0, 0, RGB(255, 0, 0), 1), 1);
    EXPECT_EQ(set.AppendItem(1, QStringLiteral("Clipped"), 5.0, 15.0, 0, 0, RGB(0, 0, 255), 1), 1);
    draw(set);
    GraphShadeItem* a = set.GetItemAt(0);
    // 20 and 30 map to x = 200 and 300. The band starts at y = 4 and ends 4 pixels above the
    // origin: 200 - 4 = 196.
    EXPECT_EQ(a->GetObjectRect(), (RECT{200, 4, 300, 196}));
    EXPECT_EQ(image.pixelColor(250, 100), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(250, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(250, 198), QColor(Qt::white));
    // Only the part inside the scale: 10..15.
    EXPECT_EQ(set.GetItemAt(1)->GetObjectRect(), (RECT{100, 4, 150, 196}));
    EXPECT_EQ(image.pixelColor(90, 100), QColor(Qt::white));
    // x = 250 lies in the first band; 350 lies to the right of both, so no item is found.
    EXPECT_EQ(set.GetItem(QPoint(250, 100)), a);
    EXPECT_EQ(set.GetItem(QPoint(350, 100)), nullptr);
}

TEST_F(GraphShadesDraw, BandOutsideTheScaleDrawsNothingAndKeepsItsRectangle)
{
    GraphFormShades set(QStringLiteral("Private"), false);
    // Both bands only touch the scale: this one starts at its upper limit of 50, the next ends at
    // its lower limit of 10. A shared end point is not enough to be drawn.
    set.AppendItem(1, QStringLiteral("Late"), 50.0, 70.0, 0, 0, RGB(255, 0, 0), 1);
    set.AppendItem(1, QStringLiteral("Early"), 0.0, 10.0, 0, 0, RGB(255, 0, 0), 1);
    GraphShadeItem* late = set.GetItemAt(0);
    draw(set);
    EXPECT_TRUE(late->GetObjectRect().IsRectEmpty());
    EXPECT_TRUE(set.GetItemAt(1)->GetObjectRect().IsRectEmpty());
    // Red counts as ink, so zero over the whole image means neither band left a mark.
    EXPECT_EQ(inkIn(image, image.rect()), 0);
    EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::white));

    // Once drawn, a band that scrolls out keeps the rectangle it had.
    late->ValueXmin() = 40.0;
    draw(set);
    const RECT drawn = late->GetObjectRect();
    // The band now runs from 40 to 70 and is cut at the limit of 50, which gives 400 to 500.
    EXPECT_EQ(drawn, (RECT{400, 4, 500, 196}));
    // The scale now ends at 30, short of the band's 40. Since the old rectangle stays, a filled
    // rectangle does not tell that the band is on screen now.
    x->SetScaledLimits(10.0, 30.0);
    draw(set);
    EXPECT_EQ(late->GetObjectRect(), drawn);
}

// The last argument of AppendItem switches a band on or off; the second argument of the
// constructor makes the set draw its bands regardless.
TEST_F(GraphShadesDraw, HiddenBandsAreSkippedUnlessTheSetShowsAll)
{
    GraphFormShades quiet(QStringLiteral("Private"), false);
    quiet.AppendItem(1, QStringLiteral("Off"), 20.0, 30.0, 0, 0, RGB(0, 160, 0), 0);
    draw(quiet);
    EXPECT_EQ(image.pixelColor(250, 100), QColor(Qt::white));

    // This set draws on the same image, which the check above has shown to be still white at the
    // tested point.
    GraphFormShades all(QStringLiteral("Events"), true);
    all.AppendItem(1, QStringLiteral("Dividend"), 20.0, 30.0, 0, 0, RGB(208, 208, 208), 0);
    draw(all);
    EXPECT_EQ(image.pixelColor(250, 100), QColor(208, 208, 208));
    // Its text stands on the band's bottom-left corner (200, 196).
    EXPECT_GT(inkIn(image, QRect(200, 176, 60, 20)), 10);
    // The band's own grey is above the ink limit, so only text would count here. None may stand in
    // the upper part, rows 4 to 153.
    EXPECT_EQ(inkIn(image, QRect(200, 4, 100, 150)), 0);
}

TEST_F(GraphShadesDraw, RemoveMatchesKeyAndWildcard)
{
    GraphFormShades set(QStringLiteral("Private"), false);
    set.AppendItem(1, QStringLiteral("Q1"), 10, 12, 0, 0, 0, 1);
    set.AppendItem(1, QStringLiteral("Q2"), 12, 14, 0, 0, 0, 1);
    set.AppendItem(2, QStringLiteral("Q1"), 14, 16, 0, 0, 0, 1);
    set.AppendItem(1, QStringLiteral("Other"), 16, 18, 0, 0, 0, 1);
    // Key and text must both match: "Q?" takes Q1 and Q2 of key 1, but neither "Other" nor the Q1
    // of key 2.
    EXPECT_EQ(set.RemoveItem(1, QStringLiteral("Q?")), 2);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(set.RemoveItem(1, QStringLiteral("*")), 1);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetItemAt(0)->GetSeriesTag(), 2u);

    // The pair of key and text already exists, so the item is changed in place and the count stays
    // at 1.
    EXPECT_EQ(set.UpdateItem(2, QStringLiteral("Q1"), 30, 40, 1, 2, RGB(1, 2, 3), 0), 1);
    ASSERT_EQ(set.GetCount(), 1);
    GraphShadeItem* item = set.GetItemAt(0);
    EXPECT_DOUBLE_EQ(item->ValueXmin(), 30.0);
    EXPECT_DOUBLE_EQ(item->ValueXmax(), 40.0);
    EXPECT_DOUBLE_EQ(item->ValueYmax(), 2.0);
    EXPECT_EQ(item->Colorref(), RGB(1, 2, 3));
    EXPECT_EQ(item->GetEoD(), 0);
}

// Q1 stands first and third, so the text is still needed after its owner is gone. A result of 1
// would mean that the third band was compared with a text no longer valid.
TEST(GraphFormShades, RemoveTakesABandsOwnText)
{
    GraphFormShades set(QStringLiteral("Private"), false);
    set.AppendItem(1, QStringLiteral("Q1"), 10, 12, 0, 0, 0, 1);
    set.AppendItem(1, QStringLiteral("Q2"), 12, 14, 0, 0, 0, 1);
    set.AppendItem(1, QStringLiteral("Q1"), 14, 16, 0, 0, 0, 1);
    // The text passed belongs to the first band, which goes before the others are compared.
    EXPECT_EQ(set.RemoveItem(1, set.GetItemAt(0)->GetItemTag()), 2);
    ASSERT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetItemAt(0)->GetItemTag(), QStringLiteral("Q2"));
}

TEST(GraphFormShades, StoredUnderDSeriesShadesOneZeroRecordPerBand)
{
    GraphObject root;
    DovraField tree(QStringLiteral("Chart"));
    // The root is bound to the tree first, then the set under the root; only after that does
    // AppendItem have a place to make the band's node.
    root.CreateGridProps(nullptr, tree);
    GraphFormShades set(QStringLiteral("Private"), true);
    set.CreateGridProps(&root, tree);
    set.AppendItem(7, QStringLiteral("Crash"), 1, 2, 0, 0, 0, 1);
    // The node has a fixed name, not that of the set, which is "Private" here. Each band is a
    // child named by its own text.
    DovraField node = tree.SelectItem(QStringLiteral("DSeriesShades"));
    ASSERT_TRUE(node);
    DovraField band = node.SelectItem(QStringLiteral("Crash"));
    ASSERT_TRUE(band);
    EXPECT_EQ(band.r_data().c_type(), 32);
    // The band was added with the values 1 and 2, yet its record is all zero: the node does not
    // carry the range, so it cannot be read back from there.
    EXPECT_EQ(band.r_data().c_blob(), QByteArray(40, '\0'));

    GraphShadeItem* item = set.GetItemAt(0);
    EXPECT_EQ(item->GetParentObject(), &set);
    // From here on, the looks a new band gets when AppendItem is given only its values and colour.
    EXPECT_EQ(item->GetLogBrush().alpha, 40);
    EXPECT_EQ(item->GetLogBrush().enabled, 1);
    EXPECT_EQ(item->GetLogPen().lopnWidth.x, 1);
    const LOGFONTcrx font = item->GetLogFont();
    EXPECT_EQ(font.font.lfHeight, 12);
    EXPECT_EQ(font.font.lfWeight, 400);
    EXPECT_EQ(LOGFONTW_FaceName(font.font), QStringLiteral("Arial"));
    // A result of 1 means that the item takes the property as its own, 0 that it does not know the
    // name, as with "Colour" below.
    for (const char* claimed : {"ItemTag", "description", "BEGIN", "End"})
        EXPECT_EQ(item->UpdateGridProps(DovraField(QString::fromLatin1(claimed)), 0), 1) << claimed;
    EXPECT_EQ(item->UpdateGridProps(DovraField(QStringLiteral("Colour")), 0), 0);
    EXPECT_EQ(set.LatchWithQelpropsWnd(nullptr, nullptr), nullptr);
}

TEST(GraphFormShades, PaneHoldsSetsAndMapsTheirAxes)
{
    RECT rect{0, 0, 600, 220};
    auto* pane = new GraphForm(QStringLiteral("Form"), &rect);
    auto* x = new MappedAxis(QStringLiteral("Period"), 0.0, 10.0);
    x->SetScaledLimits(10.0, 50.0);
    pane->AttachAxis(x, 0);
    auto* y = new MappedAxis(QStringLiteral("Price"), 0.0, 1.0);
    pane->AttachAxis(y, 1);
    y->SetOriginY(200);
    auto* set = new GraphFormShades(QStringLiteral("Private"), false);
    // The first call attaches the set with no Y axis of that name in the pane; the second only
    // replaces the axis names. The count of 2 is the creator's reference plus one for the pane,
    // where a second attachment would make it 3.
    pane->AttachShades(set, QStringLiteral("Period"), QStringLiteral("None"));
    pane->AttachShades(set, QStringLiteral("Period"), QStringLiteral("Price"));   // tags only
    EXPECT_EQ(set->GetRefCount(), 2);
    EXPECT_EQ(set->GetForm(), pane);
    EXPECT_EQ(pane->SelectShades(QStringLiteral("Private")), set);
    set->AppendItem(1, QStringLiteral("A"), 20, 30, 0, 0, RGB(255, 0, 0), 1);

    QImage image = Dovraui_CreateImage(600, 220, Qt::white);
    {
        QPainter g(&image);
        // No axis was given to the set by hand: the pane looks up the names stored at attachment
        // and maps the axes, as the checks below show.
        pane->DoDraw_Shades(g);
    }
    EXPECT_EQ(set->GetMapAxisX(), x);
    EXPECT_EQ(set->GetMapAxisY(), y);
    EXPECT_EQ(image.pixelColor(250, 100), QColor(Qt::red));
    EXPECT_EQ(pane->SelectShades(QPoint(250, 100)), set);
    EXPECT_EQ(pane->SelectShades(QPoint(350, 100)), nullptr);

    // Detaching gives back the pane's reference and clears the set's link to it. The creator's
    // reference is then the last, so Release() returns 0 and the set must not be used afterwards.
    pane->DetachShades(set);
    EXPECT_EQ(pane->SelectShades(QStringLiteral("Private")), nullptr);
    EXPECT_EQ(set->GetForm(), nullptr);
    EXPECT_EQ(set->Release(), 0);
    // The pane lets go of what is still attached before its own last release; a result of 0 shows
    // that nothing else holds it.
    pane->DetachAll();
    EXPECT_EQ(pane->Release(), 0);
}

}   // namespace GraphFormShadesTest
