// The price chart as a window: right clicks and their popups, left-button releases and
// the property pages they open, property edits back through the pane's edit path, the
// window messages and broadcast of a chart, resizing, and a painted chart with its
// advisor shading. Built as a view builds it, offscreen as a child of a plain widget,
// sized and painted by grab().
#include "Controls/ChartOHLCCtrl.h"
#include "PumpSettled.h"
#include "Controls/PriceOverlays.h"

#include "Controls/ChartRefURLs.h"
#include "DSeries/GraphDSeriesCTA.h"
#include "Labels/GraphLabelCTA.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/GraphSettings.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/GraphHarness.h"
#include "Vantroplot/PriceChartFixture.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "DovrauiPump.h"
#include "DovrauiRecords.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

namespace ChartOHLCCtrlWindowTest {

constexpr DATE kFirstDay = 45292;   // Monday 2024-01-01

void RunPosted()
{
    VantroTest::PumpSettled();
    QCoreApplication::processEvents();
}

// The chart's parent window: records the property-change messages the chart relays.
class ParentWindow : public QWidget
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> relayed;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == VantroMessageEvent::Type()) {
            auto* m = static_cast<VantroMessageEvent*>(e);
            if (m->message() == WMChart_PropsChanged) {
                relayed.emplace_back(m->wParam(), m->lParam());
                return true;
            }
        }
        return QWidget::event(e);
    }
};

class PriceWindow : public testing::Test
{
protected:
    PriceWindow()
    {
        viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
        chart = PriceChart_Build(view, viewProps, QStringLiteral("OHLCv"), &parent);
        view.LatchBars(GraphHarness::MakeBars(GraphHarness::MakeWalk(kFirstDay, 200)));
        RunPosted();   // the restore's posted commands
        chart->resize(640, 400);
        chart->grab();   // lays the pane out and paints it
    }
    GraphForm* Pane() const { return chart->GetGraphForm(); }
    QRect Plot() const { return Pane()->GetClientRectGraph().ToQRect(); }
    QPoint Centre(const GraphObject* o) const { return o->GetObjectRect().ToQRect().center(); }
    // A point of the window inside no shown axis and outside the plot.
    QPoint Outside() const
    {
        for (const QPoint p : {QPoint(1, 1), QPoint(638, 1), QPoint(1, 398), QPoint(638, 398), QPoint(320, 1)}) {
            bool hit = Plot().contains(p);
            for (int side = 0; side < 4; ++side)
                if (GraphAxis* a = Pane()->SelectAxis(side); a && a->IsObjectEoD())
                    hit = hit || a->GetObjectRect().PtInRect(p);
            if (!hit)
                return p;
        }
        return QPoint(-1, -1);
    }
    void Release(const QPoint& at)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, chart->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(chart, &e);
    }
    QMenu* RightClick(const QPoint& at) { return chart->OnContextMenu(chart->mapToGlobal(at)); }
    DovraField RefURL(const char* key) const
    {
        return chart->r_GridProps().r_Attr().SelectItem(QStringLiteral("RefURLs")).SelectItem(QString::fromLatin1(key));
    }

    ParentWindow parent;   // outlives the view: the stack deletes its charts first
    GraphHarness view{640, 400};
    DovraField viewProps;
    ChartOHLCCtrl* chart = nullptr;
};

// --- Right clicks -------------------------------------------------------------------------------

TEST_F(PriceWindow, RightClickOnThePriceLabelShowsTheLabelsOwnPopup)
{
    GraphLabel* price = Pane()->SelectLabel(QStringLiteral("OHLC"));
    ASSERT_NE(price, nullptr);
    QMenu* popup = RightClick(Centre(price));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("OHLCvLabel(0)"));
    EXPECT_TRUE(CMenu_ItemExists(popup, ID_PriceChartsCandle));
    EXPECT_FALSE(CMenu_ItemExists(popup, 32822));   // never the empty popup 0
    EXPECT_EQ(chart->GetSelectedLabel(), price);
}

TEST_F(PriceWindow, RightClickOnALabelWithoutAMenuOffersDropOverlay)
{
    auto* plain = new GraphLabel(Pane()->SelectDSeries(QStringLiteral("Price")), QStringLiteral("Plain"));
    Pane()->AttachLabel(plain);
    plain->Release();
    chart->InvalidateChart();
    chart->grab();
    ASSERT_FALSE(plain->GetObjectRect().ToQRect().isEmpty());
    QMenu* popup = RightClick(Centre(plain));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("OverlayLabel(8)"));
    EXPECT_TRUE(CMenu_ItemExists(popup, ID_DropOverlay));
}

TEST_F(PriceWindow, RightClickInThePlotShowsTheChartPopupWithRegisteredKindsOnly)
{
    const QPoint inside = Plot().bottomRight() - QPoint(4, 4);
    QMenu* popup = RightClick(inside);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->title(), QStringLiteral("OHLCvChart(1)"));
    EXPECT_EQ(chart->GetLastRClick(), inside);
    // The averages this build has, not the kinds it lacks (absent, not disabled).
    for (unsigned id : {unsigned(ID_SMAAnchor), unsigned(ID_EMAAnchor), unsigned(ID_SMAnnnManageList),
                        unsigned(ID_PeriodAxis), unsigned(ID_PriceChartProperties), unsigned(ID_CopyImage),
                        unsigned(ID_VolumeOverlay)})
        EXPECT_TRUE(CMenu_ItemExists(popup, id)) << id;
    // Overlay kinds: offered exactly when this build registers them.
    auto registered = [](unsigned id) {
        const auto& rows = PriceOverlays_Table();
        for (size_t r = 0; r < rows.size(); ++r)
            for (const PriceOverlayVariant& v : rows[r].variants)
                if (v.command == id)
                    return PriceOverlays_IsRegistered(int(r));
        return false;
    };
    for (unsigned id : {unsigned(ID_BollingerBands), unsigned(ID_ZigZag), unsigned(ID_ChandelierLong),
                        unsigned(ID_TDemarkAverageA), unsigned(ID_OverlayKAMA)})
        EXPECT_EQ(CMenu_ItemExists(popup, id), registered(id)) << id;
    EXPECT_TRUE(CMenu_ItemExists(popup, ID_BollingerBands));   // this library registers it
    EXPECT_EQ(VantroMenu_FindCommand(popup, ID_SMAAnchor)->text(), QStringLiteral("EoD"));
    // The update pass ran: "Manage List..." has no behaviour and is never offered.
    EXPECT_FALSE(VantroMenu_FindCommand(popup, ID_SMAnnnManageList)->isEnabled());
    // The periods are listed at the first opening, before any average was switched on.
    ASSERT_NE(VantroMenu_FindCommand(popup, ID_SMA020), nullptr);
    EXPECT_TRUE(VantroMenu_FindCommand(popup, ID_SMA020)->isEnabled());
    ASSERT_NE(VantroMenu_FindCommand(popup, ID_EMA020), nullptr);

    // With the simple manager on, its period items come before its "EoD".
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, ID_SMAAnchor));
    popup = RightClick(inside);
    ASSERT_NE(popup, nullptr);
    QAction* sma020 = VantroMenu_FindCommand(popup, ID_SMA020);
    ASSERT_NE(sma020, nullptr);
    EXPECT_EQ(sma020->text(), QStringLiteral("SMA020"));
    EXPECT_TRUE(sma020->isEnabled());
    EXPECT_FALSE(VantroMenu_FindCommand(popup, ID_SMAnnnManageList)->isEnabled());
    // The EMA, never switched on, lists its periods all the same (choosing one switches it
    // on); as written they appeared only once its "EoD" had been chosen.
    QAction* ema020 = VantroMenu_FindCommand(popup, ID_EMA020);
    ASSERT_NE(ema020, nullptr);
    EXPECT_TRUE(ema020->isEnabled());
    EXPECT_FALSE(ema020->isChecked());
}

TEST_F(PriceWindow, KeyboardRequestOrNoPaneShowsNoMenu)
{
    EXPECT_EQ(chart->OnContextMenu(QPoint(-1, -1)), nullptr);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), chart->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(chart, &key);   // shows nothing, blocks nothing
    ChartOHLCCtrl bare(QStringLiteral("Bare"));
    EXPECT_EQ(bare.OnContextMenu(QPoint(10, 10)), nullptr);
}

TEST_F(PriceWindow, RightClickOutsideThePlotOnAnAxisShowsTheAxisMenu)
{
    GraphAxis* left = Pane()->SelectAxis(QStringLiteral("Price"));
    ASSERT_NE(left, nullptr);
    const QPoint at = Centre(left);
    ASSERT_FALSE(Plot().contains(at));
    QMenu* popup = RightClick(at);
    EXPECT_EQ(popup, left->DoContextMenu(chart, at));
    EXPECT_EQ(chart->GetSelectedAxis(), left);
    const QPoint outside = Outside();
    ASSERT_NE(outside, QPoint(-1, -1));
    EXPECT_EQ(RightClick(outside), nullptr);
}

// --- Left-button release ---------------------------------------------------------------------------

TEST_F(PriceWindow, ReleaseOpensThePageOfWhatLiesUnderThePoint)
{
    CQelpropertiesWnd wnd;
    // The plot: the price chart's page, with its web references and cosmetics.
    Release(Plot().bottomRight() - QPoint(4, 4));
    EXPECT_TRUE(wnd.IsPropList(chart->GetPageId()));
    EXPECT_EQ(wnd.GetComboTag(), QStringLiteral("OHLCvs Chart"));
    for (const char* row : {"External (OHLCvs) Web References", "Wiki Button URL", "Home Page URL", "Blog #1 URL",
                            "Blog #2 URL", "Chart Stack Cosmetics", "Inspection Pen", "Inner BackGround Brush",
                            "Outer BackGround Brush", "Reference Height"})
        EXPECT_NE(wnd.FindRow(QString::fromLatin1(row)), nullptr) << row;

    // The price label: its own page.
    GraphLabel* price = Pane()->SelectLabel(QStringLiteral("OHLC"));
    Release(Centre(price));
    EXPECT_TRUE(wnd.IsPropList(price->GetGUID()));
    EXPECT_EQ(chart->GetSelectedLabel(), price);

    // The price axis: the axis page.
    GraphAxis* left = Pane()->SelectAxis(QStringLiteral("Price"));
    Release(Centre(left));
    EXPECT_TRUE(wnd.IsPropList(left->GetGUID()));

    // Nothing under the point: the pane is emptied.
    const QPoint outside = Outside();
    ASSERT_NE(outside, QPoint(-1, -1));
    Release(outside);
    EXPECT_TRUE(wnd.GetPropListGUID().isNull());
}

TEST_F(PriceWindow, ReleaseWithoutAPropertyPaneSelectsNothing)
{
    ASSERT_EQ(CQelpropertiesWnd::GetDefaultWnd(), nullptr);
    GraphLabel* price = Pane()->SelectLabel(QStringLiteral("OHLC"));
    Release(Centre(price));
    EXPECT_EQ(chart->GetSelectedLabel(), nullptr);
}

// --- Property edits ---------------------------------------------------------------------------------

TEST_F(PriceWindow, EditsOnThePricePageGoToChartPaneAndSeriesInTurn)
{
    DovraField pen(QStringLiteral("InsCursPen"), DovraData());
    EXPECT_EQ(chart->On_VantroProperties(&pen, 0, 0), 0);   // no property pane
    CQelpropertiesWnd wnd;
    chart->OnPriceChartsProperties();
    ASSERT_TRUE(wnd.IsPropList(chart->GetPageId()));

    // The chart's own pen.
    LOGPEN red{};
    red.lopnStyle = PS_SOLID;
    red.lopnWidth.x = 2;
    red.lopnColor = 0x000000FF;
    DovraField penEdit(QStringLiteral("InsCursPen"), DovrauiRecord_ToData(red));
    EXPECT_EQ(chart->On_VantroProperties(&penEdit, 0, 0), 1);
    EXPECT_EQ(chart->GetInspectPen().lopnColor, 0x000000FFu);
    // The pane's inner background.
    DovraField brush(QStringLiteral("IBGBrush"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x00123456, 0, 255, 1)));
    EXPECT_EQ(chart->On_VantroProperties(&brush, 0, 0), 1);
    EXPECT_EQ(Pane()->GetInnerBrush().lbColor, 0x00123456u);
    // No one's key: 0; the placeholder name: 1 and nothing changes.
    DovraField unknown(QStringLiteral("NoSuchKey"), DovraData(1));
    EXPECT_EQ(chart->On_VantroProperties(&unknown, 0, 0), 0);
    DovraField placeholder(QStringLiteral("?Whatever?"), DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0, 0, 255, 1)));
    EXPECT_EQ(chart->On_VantroProperties(&placeholder, 0, 0), 1);
    EXPECT_EQ(Pane()->GetInnerBrush().lbColor, 0x00123456u);
}

TEST_F(PriceWindow, ReferenceAddressRowsEditThroughThePaneAndRefuseOtherSchemes)
{
    CQelpropertiesWnd wnd;
    chart->OnPriceChartsProperties();
    CMFCPropertyGridProperty* home = wnd.FindRow(QStringLiteral("Home Page URL"));
    CMFCPropertyGridProperty* blog = wnd.FindRow(QStringLiteral("Blog #2 URL"));
    ASSERT_NE(home, nullptr);
    ASSERT_NE(blog, nullptr);
    EXPECT_EQ(RefURL("HomePage").r_data().c_wstr(), QString::fromLatin1(kPriceChartHomePage));

    // An accepted address travels through the pane's edit to the chart.
    ASSERT_TRUE(blog->SetValue(QStringLiteral("https://forum.example.org/s/<stockcode>")));
    RunPosted();
    EXPECT_EQ(RefURL("Blog2").r_data().c_wstr(), QStringLiteral("https://forum.example.org/s/<stockcode>"));

    // Another scheme is refused with an error event; the stored address comes back.
    QelpeventCapture capture;
    ASSERT_TRUE(home->SetValue(QStringLiteral("file:///etc/passwd")));
    RunPosted();
    EXPECT_EQ(RefURL("HomePage").r_data().c_wstr(), QString::fromLatin1(kPriceChartHomePage));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("ChartOHLCCtrl::UpdateGridProps"));

    // Emptied, the home page gets its default back; the second blog may stay empty.
    DovraField emptyHome(QStringLiteral("HomePage"), DovraData(QString()));
    EXPECT_EQ(chart->UpdateGridProps(emptyHome, 1), 1);
    EXPECT_EQ(RefURL("HomePage").r_data().c_wstr(), QString::fromLatin1(kPriceChartHomePage));
    DovraField emptyBlog(QStringLiteral("Blog2"), DovraData(QString()));
    EXPECT_EQ(chart->UpdateGridProps(emptyBlog, 1), 1);
    EXPECT_EQ(RefURL("Blog2").r_data().c_wstr(), QString());
    // A value of another type is refused as well.
    DovraField number(QStringLiteral("Blog1"), DovraData(7));
    EXPECT_EQ(chart->UpdateGridProps(number, 1), 1);
    EXPECT_EQ(RefURL("Blog1").r_data().c_wstr(), QString::fromLatin1(kPriceChartBlog1));
}

TEST_F(PriceWindow, EditOnTheContextLabelsPageGoesToTheLabel)
{
    CQelpropertiesWnd wnd;
    GraphLabel* price = Pane()->SelectLabel(QStringLiteral("OHLC"));
    Release(Centre(price));
    ASSERT_TRUE(wnd.IsPropList(price->GetGUID()));
    // The label takes the edit and shows its page again.
    DovraField edit(QStringLiteral("?Unknown to the label?"), DovraData(1));
    EXPECT_EQ(chart->On_VantroProperties(&edit, 0, 0), 1);
    EXPECT_TRUE(wnd.IsPropList(price->GetGUID()));
    // Another list goes to the base, which knows none here.
    wnd.CreatePropList(static_cast<GraphObject*>(chart), QUuid::createUuid());
    EXPECT_EQ(chart->On_VantroProperties(&edit, 0, 0), 0);
}

// --- Window messages and broadcast ------------------------------------------------------------------

TEST_F(PriceWindow, PropertyChangeMessageIsRelayedOnlyWhileTheTimeAxisListShows)
{
    CQelpropertiesWnd wnd;
    chart->OnPriceChartsProperties();
    const int before = chart->GetFullPaintCount();
    EXPECT_EQ(Vantro_SendMessage(chart, WMChart_PropsChanged, 3, 4), 1);
    RunPosted();
    EXPECT_TRUE(parent.relayed.empty());
    chart->grab();
    EXPECT_GT(chart->GetFullPaintCount(), before);   // repainted in full

    chart->OnPeriodAxisProperties();
    ASSERT_TRUE(wnd.IsPropList(chart->GetAxisListId()));
    EXPECT_EQ(Vantro_SendMessage(chart, WMChart_PropsChanged, 3, 4), 1);
    RunPosted();
    ASSERT_EQ(parent.relayed.size(), 1u);
    EXPECT_EQ(parent.relayed[0], (std::pair<WPARAM, LPARAM>{3, 4}));
}

TEST_F(PriceWindow, SyncPropsAppliesKnownItemsAndReportsOthers)
{
    QelpeventCapture capture;
    DovraField height(QStringLiteral("RefHeight"), DovraData(5000));
    EXPECT_EQ(chart->On_SyncPropsChart(&height, 0, 0), 1);
    EXPECT_EQ(chart->ReferenceHeight(), 1000);
    EXPECT_EQ(capture.Count(), 0u);
    DovraField unknown(QStringLiteral("NoSuchAxisItem"), DovraData(1));
    EXPECT_EQ(chart->On_SyncPropsChart(&unknown, 0, 0), 1);
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Events()[0].GetModule(), QStringLiteral("ChartCtrl::On_SyncPropsChart"));
    EXPECT_TRUE(capture.Events()[0].Text().contains(QStringLiteral("Unknown Chart axis synchronisation item")));
}

TEST_F(PriceWindow, InspectionBroadcastRegistrationFollowsTheChart)
{
    EXPECT_EQ(chart->Register4ChartInspection(1), 1);
    EXPECT_TRUE(CWnd_BCastIsRegistered(chart, WMChart_Inspection));
    EXPECT_EQ(CWnd_BCastMessage(WMChart_Inspection, 0, 0), 1);
    EXPECT_EQ(chart->Register4ChartInspection(0), 1);
    EXPECT_FALSE(CWnd_BCastIsRegistered(chart, WMChart_Inspection));

    // A chart that goes takes its registration with it.
    chart->Register4ChartInspection(1);
    view.Stack().DropChartCtrl(chart, viewProps);
    chart = nullptr;
    EXPECT_EQ(CWnd_BCastMessage(WMChart_Inspection, 0, 0), 0);
}

// --- Size ----------------------------------------------------------------------------------------------

TEST_F(PriceWindow, ResizingGivesThePaneTheClientRectangle)
{
    parent.show();   // a hidden window gets its size only when shown
    chart->resize(640, 400);
    Pane()->SetRecalcMask(0, ~0u);
    chart->resize(500, 300);
    EXPECT_EQ(Pane()->GetObjectRect().ToQRect(), QRect(0, 0, 500, 300));
    EXPECT_TRUE(Pane()->GetRecalcMask() & GRM_Client);
    // The same size again marks nothing.
    Pane()->SetRecalcMask(0, ~0u);
    chart->resize(500, 300);
    EXPECT_FALSE(Pane()->GetRecalcMask() & GRM_Client);
}

// --- A painted chart with averages and advisor shading --------------------------------------------------

TEST_F(PriceWindow, AdvisorShadingPaintsOverThePriceAndUnderTheAverages)
{
    // The restore built the hidden result series once, after the price.
    auto* cta = dynamic_cast<GraphDSeriesCTA*>(Pane()->SelectDSeries(QStringLiteral("CTA")));
    ASSERT_NE(cta, nullptr);
    EXPECT_FALSE(cta->IsObjectEoD());
    for (unsigned id : {unsigned(ID_SMAAnchor), unsigned(ID_SMA020), unsigned(ID_EMAAnchor), unsigned(ID_EMA050)})
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, id)) << id;
    QStringList order;
    for (int pos = Pane()->EnumDSeries(); pos;)
        order << Pane()->GetNextDSeries(pos)->GetTag();
    EXPECT_EQ(order, (QStringList{"Price", "CTA", "SMA020", "EMA050"}));

    // The advisor run: the last twenty days shaded bullish, the series shown; an opaque
    // green brush makes the shading exact in pixels.
    GraphLabelCTA* label = cta->SelectLabelCTA();
    ASSERT_NE(label, nullptr);
    label->Settings().Find(QStringLiteral("BrushBullish"))->member(*label) =
        DovrauiRecord_ToData(MakeLOGBRUSHcrx(BS_SOLID, 0x0000FF00, 0, 255, 1));
    const auto days = cta->UnitItems(EPUnits_Day);
    ASSERT_EQ(days.size(), 200u);
    for (size_t i = days.size() - 20; i < days.size(); ++i)
        static_cast<CTAItem*>(days[i])->shade[0] = 1;
    const QImage hidden = chart->grab().toImage();
    cta->ObjectEoD(1);
    chart->InvalidateChart();
    const QImage shown = chart->grab().toImage();

    const QRect plot = Plot();
    int green = 0, greenHidden = 0, overGreen = 0, minX = plot.right();
    for (int y = plot.top() + 1; y < plot.bottom(); ++y)
        for (int x = plot.left() + 1; x < plot.right(); ++x) {
            const bool g = shown.pixel(x, y) == 0xFF00FF00u;
            greenHidden += hidden.pixel(x, y) == 0xFF00FF00u;
            if (g) {
                ++green;
                minX = std::min(minX, x);
            } else if (x > minX && shown.pixel(x, y) != 0xFFFFFFFFu && hidden.pixel(x, y) == shown.pixel(x, y)) {
                ++overGreen;   // something drawn after the shading, inside its columns
            }
        }
    EXPECT_EQ(greenHidden, 0);
    EXPECT_GT(green, 20 * plot.height() / 2);
    // Only the last twenty of two hundred bars: the right tenth of the plot.
    EXPECT_GT(minX, plot.left() + plot.width() * 8 / 10);
    // The averages' lines cross the shaded columns: drawn after the shading.
    EXPECT_GT(overGreen, 0);
    EXPECT_NE(Pane()->SelectLabel(QStringLiteral("CTA")), nullptr);
}

}   // namespace ChartOHLCCtrlWindowTest
