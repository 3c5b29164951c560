// Every kind at once: saved in a store file and re-created; drawn on a price pane.
#include "DToolKindsTestSupport.h"

#include "Controls/GraphCStack.h"
#include "ObjectModel/GraphForm.h"
#include "VantroMgr.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace DToolTest;

namespace {

// Items, values and children alike, attributes by name.
void ExpectSameTree(const DovraField& a, const DovraField& b, const QString& path)
{
    // A child that SelectItem does not find arrives here as an empty field and is reported with
    // its path. The assertion leaves only this call, so the comparison goes on with the next
    // child.
    ASSERT_TRUE(a && b) << path.toStdString();
    EXPECT_EQ(a.GetName(), b.GetName()) << path.toStdString();
    EXPECT_TRUE(a.r_data() == b.r_data()) << path.toStdString();
    // Children are looked up by name, so their order may differ. The equal count is what reveals
    // an extra child in b, which the loop over a would not visit.
    ASSERT_EQ(a.GetCount(), b.GetCount()) << path.toStdString();
    for (int i = 0; i < a.GetCount(); ++i) {
        const DovraField child = a.Child(i);
        ExpectSameTree(child, b.SelectItem(child.GetName()), path + QLatin1Char('/') + child.GetName());
    }
}

} // namespace

// The first store is closed before the file is opened again, so the second pane can only show what
// Save wrote.
TEST(DToolKinds, EveryKindSavedInAStoreFileComesBackWithTheSameValuesAndPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Tools.vsf"));
    QImage before;
    DovraField savedSet;
    {
        // Declared before the pane, so the pane, whose tree lies under the store's root, is
        // destroyed first.
        std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeCreate));
        ASSERT_TRUE(store);
        Pane pane(100.0, store->GetRoot().DeclareItem(QStringLiteral("Chart"), DovraData(QStringLiteral("Chart"))));
        for (const KindCase& c : KindCases())
            ASSERT_NE(PlaceCase(pane, c), nullptr) << c.name;
        before = pane.Paint();
        // A clone, because the comparison is made after this store is gone.
        savedSet = SetNodeOf(pane.tree).Clone();
        ASSERT_TRUE(store->Save());
    }
    std::unique_ptr<VantroMgr> store(VantroMgr::Factory(path, VantroMgr::ModeOpen));
    ASSERT_TRUE(store);
    const DovraField chart = store->GetRoot().SelectItem(QStringLiteral("Chart"));
    ASSERT_TRUE(chart);
    Pane reopened(100.0, chart);
    ASSERT_EQ(reopened.set->GetCount(), int(KindCases().size()));
    for (size_t i = 0; i < KindCases().size(); ++i) {
        // Items must come back in the order they were placed, since index i is matched with the
        // same index of KindCases.
        auto* tool = dynamic_cast<GraphDTool*>(reopened.set->GetItem(int(i)));
        ASSERT_NE(tool, nullptr) << KindCases()[i].name;
        EXPECT_EQ(tool->GetItemKind(), unsigned(KindCases()[i].code)) << KindCases()[i].name;
        EXPECT_TRUE(tool->IsPlaced()) << KindCases()[i].name;
        EXPECT_EQ(tool->DrawPen().lopnColor, COLORREF(0xFF00FF)) << KindCases()[i].name;
    }
    // Run after the reload, so it also shows that creating the tools from their saved items left
    // the tree as it was.
    ExpectSameTree(savedSet, SetNodeOf(reopened.tree), QStringLiteral("DTools"));
    const QImage after = reopened.Paint();
    EXPECT_EQ(after, before);
    EXPECT_GT(CountColour(after, kMagenta), 1000) << "the tools are drawn at all";
}

// Each kind on the harness's price pane (period axis, log price axis, daily candles),
// written as a PNG into DToolPictures/ under the test's working folder, plain and focused,
// and checked by what it adds to the picture of the pane without it.
TEST(DToolKinds, EachKindDrawsItsPenItsFillInsideOnlyNothingOutsideThePlotAndHandlesOfRadiusFive)
{
    const QString out = QDir::current().filePath(QStringLiteral("DToolPictures"));
    QDir().mkpath(out);
    for (const KindCase& c : KindCases()) {
        SCOPED_TRACE(c.name);
        // A new view for each kind, so the base picture holds no tool from an earlier case.
        GraphHarness view(1000, 700);
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(45292.0, 400)));
        PriceChart_Add(view, QStringLiteral("Price"));
        GraphForm* form = view.Stack().FindGraphForm_(QStringLiteral("Price"));
        ASSERT_NE(form, nullptr);
        // The price chart brings its own tool set.
        GraphFormDTools* set = form->SelectDTools(QStringLiteral("DTools"));
        ASSERT_NE(set, nullptr);
        // Taken before the tool exists; the later counts consider only pixels that differ from
        // this picture.
        const QImage base = view.Paint();

        const SDToolKindEntry* entry = GraphDToolKinds_Find(unsigned(c.code));
        ASSERT_NE(entry, nullptr);
        auto* tool = dynamic_cast<GraphDTool*>(
            entry->make(QStringLiteral("DTools"), set->GetUniqueItemTag(QString::fromLatin1(DToolKind_Find(c.code)->prefix))));
        ASSERT_NE(tool, nullptr);
        tool->Attach2Form(form);
        tool->SetMapAxisX(QStringLiteral("Period"));
        tool->SetMapAxisY(QStringLiteral("Price"));
        tool->SetDSeries(QStringLiteral("Price"));
        const QRect plot = tool->PlotRect();
        // The cases are laid out in fixed device pixels. With a smaller plot, clipping would
        // remove parts of a figure and the counts below would fail for the wrong reason.
        ASSERT_TRUE(plot.contains(QRect(140, 120, 320, 260))) << "the layout of the cases fits the plot";
        ASSERT_TRUE(set->AttachItem(tool));
        // Edit and focus are switched off so that the first picture shows the tool without
        // handles. The set holds its own reference after AttachItem, which is why the tool can
        // still be used after Release.
        tool->DoItemEdit(0);
        tool->FocusEoD(0);
        tool->Release();
        // The cases give device points, which are turned into world values through the tool's own
        // axes. The figures thus land on the intended pixels even on the logarithmic price axis.
        SetUpCase(tool, c, [&](int x, int y) { return tool->Device2world(QPoint(x, y)); });

        const QImage plain = view.Paint();
        tool->FocusEoD(1);
        const QImage focused = view.Paint();
        plain.save(QStringLiteral("%1/%2.png").arg(out, QString::fromLatin1(c.name)));
        focused.save(QStringLiteral("%1/%2-focused.png").arg(out, QString::fromLatin1(c.name)));

        // Only some cases name a point where the draw pen must show. The square of 5 x 5 px around
        // it allows for rounding between device and world.
        if (c.pen)
            EXPECT_GT(CountColour(plain, kMagenta, QRect(c.pen->x() - 2, c.pen->y() - 2, 5, 5)), 0) << "the draw pen";
        // What the tool adds: green (its fill) and anything at all outside the plot.
        int green = 0, greenInside = 0, outside = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                // Pixels equal to the base are skipped, so green already in the chart is not taken
                // for the tool's fill.
                const QRgb p = plain.pixel(x, y);
                if (p == base.pixel(x, y))
                    continue;
                if (!plot.contains(x, y))
                    ++outside;
                if (CountColour(plain, kGreen, QRect(x, y, 1, 1))) {
                    ++green;
                    greenInside += c.fill.contains(x, y) ? 1 : 0;
                }
            }
        EXPECT_EQ(outside, 0) << "drawn outside the plot";
        if (!c.fill.isNull())
            EXPECT_GT(greenInside, 100) << "the fill";
        // For a case without a fill the rectangle is null and contains no point, so greenInside
        // stays 0 and this demands that the tool adds no green at all.
        EXPECT_EQ(green, greenInside) << "no fill outside its figure";

        // Around the handle, what focus adds lies on a circle of radius 5.
        const QPoint handle(c.handle.x(), c.handle.y() < 0 ? (plot.top() + plot.bottom()) / 2 : c.handle.y());
        // The scan covers 25 x 25 px around the handle and compares the plain picture with the
        // focused one, so the figure's own lines and the candles cancel out.
        int ring = 0, beyond = 0;
        for (int dy = -12; dy <= 12; ++dy)
            for (int dx = -12; dx <= 12; ++dx) {
                const QPoint p = handle + QPoint(dx, dy);
                if (plain.pixel(p) == focused.pixel(p))
                    continue;
                const double d = std::hypot(double(dx), double(dy));
                // An offset of (3, 4) is at distance 5 and counts for the ring; (6, 6) is at about
                // 8.5 and counts as beyond. Distances between 6 and 8 count for neither, which
                // leaves room for the width of the pen.
                if (d >= 4.0 && d <= 6.0)
                    ++ring;
                else if (d > 8.0)   // past the outer edge of a 3 px pen
                    ++beyond;
            }
        // The ring is asked for a minimum rather than an exact count, as the number of changed
        // pixels depends on how the circle is rasterised and on what lies under it.
        EXPECT_GE(ring, 16) << "a handle of radius 5";
        EXPECT_EQ(beyond, 0) << "nothing else changes near the handle";
    }
}
