// The indicator chart windows: the kinds table (one row per window, texts, ids), each
// window built as a view builds it, offscreen, as the child of a plain widget, with its
// series on the fixture bars and painted; menus as data with every item served or
// disabled; the property-edit routing; the context-menu choice; the kinds' commands.
#include "Controls/ChartIndicatorCtrl.h"

#include "Controls/GraphCStack.h"
#include "DSeries/GraphDSeriesSignal.h"
#include "ObjectModel/GraphAxis.h"
#include "ObjectModel/GraphDSeries.h"
#include "ObjectModel/GraphForm.h"
#include "ObjectModel/GraphFormDTools.h"
#include "ObjectModel/GraphFormShades.h"
#include "ObjectModel/GraphLabel.h"
#include "ObjectModel/VantroplotCodes.h"
#include "Vantroplot/IndicatorFixture.h"
#include "Vantroplot/IndicatorWindowFixture.h"

#include "CQelpropertiesWnd.h"
#include "DovrauiCommands.h"
#include "Qelpevent.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QSet>
#include <QWidget>
#include <memory>

namespace ChartIndicatorCtrlTest {

QString ReferenceDir()
{
    return QDir::cleanPath(QStringLiteral(VANTRO_TEST_DATA "/../DSeries/reference"));
}

// The committed fixture bars, every unit, read once.
const std::vector<SHarnessBar>& FixtureDays()
{
    static const std::vector<SHarnessBar> days = [] {
        std::vector<SHarnessBar> d;
        QString error;
        IndicatorFixture_ReadDaily(QDir(ReferenceDir()).filePath(QStringLiteral("fixture_daily.csv")), d, error);
        return d;
    }();
    return days;
}

// The window rows as the chart windows' descriptions give them, written out by hand:
// time-axis bit 0x2000 cleared, annotations exactly 3, curve set, manual value scaling,
// pane names set by Create (main, curve).
struct PaneRow
{
    const char* keyword;
    bool clear2000;
    bool exact3;
    bool curves;
    bool manual;
    bool mainName;
    bool curveName;
};
const PaneRow kPaneRows[] = {
    {"ADX", true, false, true, false, true, true},       {"Aroon", true, false, false, false, true, true},
    {"ATR", true, false, true, false, true, true},       {"CCI", false, false, true, false, true, true},
    {"Chaikin", true, false, true, false, true, true},   {"CMF", true, false, true, false, true, true},
    {"Coppock", true, false, true, false, true, true},   {"DPO", true, false, true, false, true, true},
    {"EFI", true, false, true, false, true, true},       {"EhlerFT", true, false, true, false, true, true},
    {"KST", true, false, true, false, true, true},       {"MACD", true, false, true, false, true, true},
    {"Markups", false, false, false, false, true, true}, {"MFI", true, false, true, false, true, true},
    {"MSA", false, false, false, false, true, true},     {"OBV", false, false, true, false, true, true},
    {"PBars", false, false, false, false, true, true},   {"PMO", true, false, true, false, true, false},
    {"PPO", true, false, true, false, true, true},       {"PVO", true, false, true, false, true, true},
    {"Ratio", true, false, true, false, true, true},     {"ROC", true, false, true, false, true, true},
    {"RSI", false, false, true, true, false, false},     {"Shorts", false, false, false, false, true, true},
    {"SLOPE", true, false, true, false, true, true},     {"STDEV", true, false, true, false, true, true},
    {"StochRSI", false, false, true, false, false, false}, {"STO", true, false, true, false, true, true},
    {"TRIX", true, false, true, false, true, true},      {"TSI", true, false, true, false, true, true},
    {"Volume", false, false, false, false, true, true},  {"VORTEX", true, true, true, false, true, true},
    {"WmR", false, false, true, false, false, false},
};

// Kinds whose series has not been built yet: their windows show the pane alone.
const QStringList kWaiting = {};

// Every command id of a menu, submenus included.
void CommandIds(QMenu* menu, QList<UINT>& ids)
{
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            CommandIds(sub, ids);
        else if (UINT id = VantroAction_Id(a))
            ids << id;
    }
}

// A popup as "id text" lines, separators as "-", submenus as "[title]".
QStringList Lines(const std::vector<VantroMenuItem>& items)
{
    QStringList out;
    for (const VantroMenuItem& i : items) {
        if (!i.popup.empty())
            out << QStringLiteral("[%1]").arg(i.text);
        else if (i.id == 0)
            out << QStringLiteral("-");
        else
            out << QStringLiteral("%1 %2").arg(i.id).arg(i.text);
    }
    return out;
}

class ChartIndicatorFixture : public testing::Test
{
protected:
    ChartIndicatorFixture()
    {
        viewProps = view.Tree().DeclareItem(QStringLiteral("Charts"));
        CQelpropertiesWnd::SetDefaultWnd(nullptr);   // a property window makes itself the default
    }
    ~ChartIndicatorFixture() override { CQelpropertiesWnd::SetDefaultWnd(nullptr); }

    ChartIndicatorCtrl* Build(const char* keyword, bool withParent = true, bool* created = nullptr)
    {
        const ChartIndicatorKind* kind = ChartIndicator_FindKind(QString::fromLatin1(keyword));
        EXPECT_NE(kind, nullptr) << keyword;
        return kind ? IndicatorWindow_Build(view, viewProps, *kind, withParent ? &parent : nullptr, nullptr, created)
                    : nullptr;
    }
    // Bars into the stack, layout, one paint.
    QImage LatchAndPaint()
    {
        view.LatchBars(GraphHarness::MakeBars(FixtureDays()));
        return view.Paint();
    }
    void OpenPropertyWindow() { CQelpropertiesWnd::SetDefaultWnd(&props); }

    QWidget parent;   // outlives the view: the stack deletes its charts first
    CQelpropertiesWnd props;
    GraphHarness view{900, 600};
    DovraField viewProps;
};

TEST(ChartIndicatorKinds, ThirtyThreeRowsWithUniqueKeywordsAndTheirOwnNames)
{
    const auto& kinds = ChartIndicator_Kinds();
    ASSERT_EQ(kinds.size(), 33u);
    QSet<QString> keywords;
    for (const ChartIndicatorKind& k : kinds) {
        const QString key = QString::fromLatin1(k.keyword);
        EXPECT_FALSE(keywords.contains(key.toLower())) << k.keyword;
        keywords.insert(key.toLower());
        EXPECT_EQ(QString::fromLatin1(k.className), QStringLiteral("Chart%1Ctrl").arg(key)) << k.keyword;
        EXPECT_EQ(ChartIndicator_FindKind(key.toUpper()), &k);
        EXPECT_NE(k.chartProps, k.labelProps) << k.keyword;
        if (k.refs == IndicatorRefs::Wiki || k.refs == IndicatorRefs::WikiUTube)
            EXPECT_TRUE(QString::fromLatin1(k.wiki).startsWith(QLatin1String("https://"))) << k.keyword;
        if (k.refs == IndicatorRefs::WikiUTube)
            EXPECT_TRUE(QString::fromLatin1(k.utube).startsWith(QLatin1String("https://"))) << k.keyword;
    }
    EXPECT_EQ(ChartIndicator_FindKind(QStringLiteral("OHLCv")), nullptr);
    EXPECT_EQ(std::size(kPaneRows), kinds.size());
}

TEST(ChartIndicatorKinds, KindsWithoutTheirSeriesAreListedAsWaiting)
{
    QStringList waiting;
    for (const ChartIndicatorKind& k : ChartIndicator_Kinds())
        if (k.seriesClass && !ChartIndicator_SeriesLanded(QString::fromLatin1(k.keyword)))
            waiting << QString::fromLatin1(k.keyword);
    EXPECT_EQ(waiting, kWaiting);
    // The markups window holds no series at all.
    EXPECT_EQ(ChartIndicator_FindKind(QStringLiteral("Markups"))->seriesClass, nullptr);
}

TEST(ChartIndicatorKinds, MenusAsData)
{
    // Popups written out from the windows' menu descriptions.
    const ChartIndicatorKind& macd = *ChartIndicator_FindKind(QStringLiteral("MACD"));
    const auto macdMenu = ChartIndicator_MenuItems(macd);
    ASSERT_EQ(macdMenu.size(), 2u);
    EXPECT_EQ(Lines(macdMenu[0].popup), (QStringList{"32827 Buy Signals", "32828 Sell Signals", "-", "33182 Copy",
                                                     "33183 Paste", "-", "32795 Properties..."}));
    EXPECT_EQ(Lines(macdMenu[1].popup),
              (QStringList{"[Markups]", "-", "32808 Period Axis", "-", "32937 Hide", "32939 Remove", "32930 Shuffle Up",
                           "32932 Shuffle Down", "-", "32799 Copy Image", "33182 Copy", "33183 Paste", "-",
                           "33158 Modelling Trade...", "32786 Properties..."}));
    EXPECT_EQ(Lines(macdMenu[1].popup[0].popup),
              (QStringList{"32809 New Flag", "-", "33020 Event Series...", "-", "33015 Time Lines...", "-",
                           "33025 Trade Positions...", "-", "33203 Dividend Payments...", "-",
                           "33153 Model Positions..."}));

    const auto rsi = ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("RSI")));
    EXPECT_EQ(Lines(rsi[0].popup),
              (QStringList{"33127 Signal Line", "-", "33182 Copy", "33183 Paste", "-", "32796 Properties..."}));
    EXPECT_EQ(rsi[1].popup.back().id, 32783u);

    // The volume window: short markups submenu, then the overlay item.
    const auto volume = ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("Volume")));
    EXPECT_EQ(Lines(volume[1].popup[0].popup),
              (QStringList{"32809 New Flag", "-", "33020 Event Series...", "-", "33015 Time Lines..."}));
    EXPECT_EQ(Lines(volume[1].popup).mid(1, 3), (QStringList{"-", "33579 On Balance Volume (OBV)", "-"}));

    // STO and Aroon begin their chart popups with their own items; ADX's separator
    // stands after "Copy Image"; EFI has none before its label "Properties...".
    EXPECT_EQ(Lines(ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("STO")))[1].popup).mid(0, 4),
              (QStringList{"32866 Fast", "32867 Slow", "32868 Full", "-"}));
    EXPECT_EQ(Lines(ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("Aroon")))[1].popup).mid(0, 3),
              (QStringList{"32853 Aroon Up-Down", "32857 Aroon Oscillator", "-"}));
    const QStringList adx = Lines(ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("ADX")))[1].popup);
    EXPECT_EQ(adx.mid(adx.indexOf("32932 Shuffle Down"), 3), (QStringList{"32932 Shuffle Down", "32799 Copy Image", "-"}));
    const QStringList efi = Lines(ChartIndicator_MenuItems(*ChartIndicator_FindKind(QStringLiteral("EFI")))[0].popup);
    EXPECT_EQ(efi.mid(efi.size() - 2), (QStringList{"33183 Paste", "32922 Properties..."}));
}

// Each window as the view builds it, painted on the fixture bars: pane, axes, sets and
// (where it has landed) its series with the legend label the series makes.
TEST_F(ChartIndicatorFixture, EveryWindowBuildsItsPaneAndPaintsItsSeries)
{
    ASSERT_FALSE(FixtureDays().empty());
    for (const PaneRow& row : kPaneRows) {
        SCOPED_TRACE(row.keyword);
        QWidget host;
        GraphHarness v(900, 400);
        DovraField props = v.Tree().DeclareItem(QStringLiteral("Charts"));
        const ChartIndicatorKind& kind = *ChartIndicator_FindKind(QString::fromLatin1(row.keyword));
        bool created = false;
        ChartIndicatorCtrl* chart = IndicatorWindow_Build(v, props, kind, &host, nullptr, &created);
        const QString key = QString::fromLatin1(row.keyword);
        EXPECT_TRUE(created);
        EXPECT_EQ(chart->parentWidget(), &host);
        EXPECT_EQ(chart->GetChartType(), key);

        GraphForm* pane = chart->GetGraphForm();
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->GetName(), key);
        GraphAxis* period = pane->SelectAxis(GraphSide_Bottom);
        ASSERT_NE(period, nullptr);
        EXPECT_EQ(period->GetTag(), QStringLiteral("Period"));
        EXPECT_TRUE(period->GetStyle() & 0x20);
        if (row.clear2000)
            EXPECT_FALSE(period->GetStyle() & 0x2000);
        EXPECT_EQ(period->GetAnnotations() & 3u, 3u);
        GraphAxis* value = pane->SelectAxis(GraphSide_Left);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetTag(), key);
        EXPECT_EQ(value->GetAnnotations(), 0x201u);
        EXPECT_EQ(bool(value->GetStyle() & 0x100000), row.manual);
        EXPECT_EQ(pane->SelectAxis(GraphSide_Top)->GetStyle() & 0x3020u, 0u);
        EXPECT_EQ(pane->SelectAxis(GraphSide_Right)->GetTag(), QStringLiteral("Right"));
        EXPECT_NE(pane->SelectShades(QStringLiteral("Private")), nullptr);
        EXPECT_NE(pane->SelectDTools(QStringLiteral("DTools")), nullptr);
        EXPECT_EQ(pane->SelectDCurves(QStringLiteral("DCurves")) != nullptr, row.curves);
        if (row.curveName)
            EXPECT_EQ(pane->r_CurveSeriesTag(), key);
        else
            EXPECT_TRUE(pane->r_CurveSeriesTag().isEmpty());

        // The chart item: named by the chart, the keyword as its value.
        EXPECT_EQ(chart->r_GridProps(), props.SelectItem(key));
        EXPECT_EQ(chart->r_GridProps().r_data().c_wstr(), key);

        v.LatchBars(GraphHarness::MakeBars(FixtureDays()));
        const QImage image = v.Paint();
        ASSERT_FALSE(image.isNull());
        GraphDSeries* series = pane->SelectDSeries(key);
        if (kWaiting.contains(key) || !kind.seriesClass) {
            EXPECT_EQ(series, nullptr);
            continue;
        }
        ASSERT_NE(series, nullptr);
        EXPECT_GT(series->UnitItems(EPUnits_Day).size(), 100u);
        EXPECT_NE(pane->SelectLabel(key), nullptr);
        if (row.mainName)
            EXPECT_EQ(pane->r_MainSeriesTag(), key);
        // Something other than the background inside the graph rectangle of the pane.
        const RECT g = pane->GetClientRectGraph();
        int ink = 0;
        const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                ink += image.pixel(x, y) != background;
        EXPECT_GT(ink, 200) << "graph " << g.left << "," << g.top << "-" << g.right << "," << g.bottom;
    }
}

// The time axis keeps one annotation mask per period unit; "exactly the two grids" is
// what Create leaves in the unit the pane is created with.
TEST_F(ChartIndicatorFixture, ExactTimeAxisGridsAtCreation)
{
    for (const PaneRow& row : kPaneRows) {
        SCOPED_TRACE(row.keyword);
        QWidget host;
        GraphHarness v(600, 300);
        DovraField props = v.Tree().DeclareItem(QStringLiteral("Charts"));
        auto* chart = new ChartIndicatorCtrl(*ChartIndicator_FindKind(QString::fromLatin1(row.keyword)),
                                             QString::fromLatin1(row.keyword));
        v.RegisterTarget(chart);
        chart->CreateGridProps(&v, props);
        chart->Create(ChartCtrl::Style_Child, MakeRECT(0, 0, 150, 80), &host, 1);
        v.Stack().AddTailChartCtrl(chart);
        const unsigned annotations = chart->GetGraphForm()->SelectAxis(QStringLiteral("Period"))->GetAnnotations();
        if (row.exact3)
            EXPECT_EQ(annotations, 3u);
        else
            EXPECT_EQ(annotations & 3u, 3u);
    }
}

TEST_F(ChartIndicatorFixture, WindowFailureIsReportedAndThePaneStillBuilt)
{
    QelpeventCapture capture;
    bool created = true;
    ChartIndicatorCtrl* chart = Build("MACD", false, &created);
    EXPECT_FALSE(created);
    ASSERT_NE(chart->GetGraphForm(), nullptr);
    for (int side : {GraphSide_Bottom, GraphSide_Top, GraphSide_Left, GraphSide_Right})
        EXPECT_NE(chart->GetGraphForm()->SelectAxis(side), nullptr) << side;
    bool reported = false;
    for (const Qelpevent& e : capture.Events())
        reported = reported || e.GetModule() == QStringLiteral("ChartMACDCtrl::Create");
    EXPECT_TRUE(reported);
}

TEST_F(ChartIndicatorFixture, ReferenceAddressesDefaultOnlyWhereEmpty)
{
    // A stored page survives; an empty one gets ours; UTube1 only where the row says so.
    ChartIndicatorCtrl* adx = Build("ADX");
    DovraField adxNode = adx->CreateGridProps_OHLCvRefURLs(adx, QStringLiteral("ADX"));
    EXPECT_EQ(adxNode.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(),
              QString::fromLatin1(ChartIndicator_FindKind(QStringLiteral("ADX"))->wiki));
    EXPECT_FALSE(adxNode.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr().isEmpty());

    DovraField dpo = adx->CreateGridProps_OHLCvRefURLs(adx, QStringLiteral("DPO"));
    dpo.DeclareItem(QStringLiteral("Wiki"), DovraData(QString())).r_data() = QStringLiteral("https://example.org/mine");
    dpo.DeclareItem(QStringLiteral("UTube1"), DovraData(QString()));
    Build("DPO");
    EXPECT_EQ(dpo.SelectItem(QStringLiteral("Wiki")).r_data().c_wstr(), QStringLiteral("https://example.org/mine"));
    EXPECT_TRUE(dpo.SelectItem(QStringLiteral("UTube1")).r_data().c_wstr().isEmpty());
}

TEST_F(ChartIndicatorFixture, ExistingChartItemIsBoundAndTakesTheKeywordAgain)
{
    DovraField stored = viewProps.DeclareItem(QStringLiteral("RSI"), DovraData(QStringLiteral("old")));
    stored.DeclareItem(QStringLiteral("Kept"), DovraData(5));
    ChartIndicatorCtrl* chart = Build("RSI");
    EXPECT_EQ(chart->r_GridProps(), stored);
    EXPECT_EQ(stored.r_data().c_wstr(), QStringLiteral("RSI"));
    EXPECT_EQ(stored.SelectItem(QStringLiteral("Kept")).r_data().c_int(), 5);
}

// Every command item of every window's two popups is either served by the window or
// shown disabled; each "Properties..." opens a list of its own.
TEST_F(ChartIndicatorFixture, EveryMenuItemIsServedOrDisabled)
{
    OpenPropertyWindow();
    for (const ChartIndicatorKind& kind : ChartIndicator_Kinds()) {
        SCOPED_TRACE(kind.keyword);
        QWidget host;
        GraphHarness v(600, 300);
        ChartIndicatorCtrl* chart =
            IndicatorWindow_Build(v, v.Tree().DeclareItem(QStringLiteral("Charts")), kind, &host);
        std::unique_ptr<QMenu> menu(ChartIndicator_LoadMenu(kind, chart));
        QList<UINT> ids;
        CommandIds(menu.get(), ids);
        for (UINT id : ids) {
            const VantroCmdUI ui = Vantro_UpdateCommand(chart, id);
            if (!chart->HasCommand(id))
                EXPECT_FALSE(ui.IsEnabled()) << id;
        }
        EXPECT_TRUE(chart->HasCommand(kind.chartProps));
        EXPECT_TRUE(chart->HasCommand(kind.labelProps));
        // The chart's "Properties..." shows the window's own list.
        ASSERT_TRUE(Vantro_ExecuteCommand(chart, kind.chartProps));
        EXPECT_TRUE(props.IsPropList(chart->GetPageId()));
        EXPECT_EQ(props.GetComboTag(), QString::fromLatin1(kind.caption));
    }
    // "Quotient..." has no action: disabled.
    QWidget host;
    GraphHarness v(600, 300);
    ChartIndicatorCtrl* ratio = IndicatorWindow_Build(v, v.Tree().DeclareItem(QStringLiteral("Charts")),
                                                      *ChartIndicator_FindKind(QStringLiteral("Ratio")), &host);
    EXPECT_FALSE(Vantro_UpdateCommand(ratio, 33577).IsEnabled());
}

TEST_F(ChartIndicatorFixture, PropertiesItemsNeedAPropertyWindow)
{
    ChartIndicatorCtrl* chart = Build("RSI");
    EXPECT_FALSE(Vantro_UpdateCommand(chart, 32783).IsEnabled());
    EXPECT_FALSE(Vantro_UpdateCommand(chart, 32796).IsEnabled());
    OpenPropertyWindow();
    EXPECT_TRUE(Vantro_UpdateCommand(chart, 32783).IsEnabled());
}

TEST_F(ChartIndicatorFixture, LabelPropertiesOpensTheKeywordsLabel)
{
    ChartIndicatorCtrl* chart = Build("RSI");
    LatchAndPaint();
    OpenPropertyWindow();
    GraphLabel* label = chart->GetGraphForm()->SelectLabel(QStringLiteral("RSI"));
    ASSERT_NE(label, nullptr);
    // The label popup is reached by a right click on the label, which picks it.
    const RECT r = label->GetObjectRect();
    chart->ChooseContextMenu(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(Vantro_ExecuteCommand(chart, 32796));
    EXPECT_EQ(chart->GetSelectedLabel(), label);
    EXPECT_TRUE(props.IsPropList(label->GetGUID()));
}

// Edits of the window's own list: nobody takes an unknown item, so the result says so
// (the label variant included); without a property window nothing happens.
TEST_F(ChartIndicatorFixture, OwnListEditsReturnWhetherTaken)
{
    DovraField scratch = view.Tree().DeclareItem(QStringLiteral("Scratch"));
    DovraField unknown = scratch.DeclareItem(QStringLiteral("NobodysKey"), DovraData(1));
    ChartIndicatorCtrl* dpo = Build("DPO");   // variant L
    ChartIndicatorCtrl* macd = Build("MACD"); // variant LS
    ChartIndicatorCtrl* rsi = Build("RSI");   // keyed series
    LatchAndPaint();
    EXPECT_EQ(dpo->On_IndicatorProperties(&unknown, 0, 0), 0);   // no property window
    OpenPropertyWindow();
    for (ChartIndicatorCtrl* chart : {dpo, macd, rsi}) {
        SCOPED_TRACE(chart->Keyword().toStdString());
        chart->OnIndicatorChartProperties();
        ASSERT_TRUE(props.IsPropList(chart->GetPageId()));
        EXPECT_EQ(chart->On_IndicatorProperties(&unknown, 0, 0), 0);
    }
    DovraField ignored = scratch.DeclareItem(QStringLiteral("?Whatever?"), DovraData(1));
    EXPECT_EQ(rsi->On_IndicatorProperties(&ignored, 0, 0), 1);

    // The chart's own "RefHeight" is taken by the chart in every variant.
    for (ChartIndicatorCtrl* chart : {dpo, macd}) {
        chart->OnIndicatorChartProperties();
        DovraField height = chart->r_GridProps().r_Attr().SelectItem(QStringLiteral("ChartCtrl")).r_Attr().SelectItem(
            QStringLiteral("RefHeight"));
        ASSERT_TRUE(height);
        height.r_data() = 120;
        EXPECT_EQ(chart->On_IndicatorProperties(&height, 0, 0), 1);
    }
}

TEST_F(ChartIndicatorFixture, ContextMenuChoice)
{
    ChartIndicatorCtrl* rsi = Build("RSI");
    LatchAndPaint();
    GraphForm* pane = rsi->GetGraphForm();
    const RECT g = pane->GetClientRectGraph();
    ASSERT_GT(g.right - g.left, 20);

    // Keyboard menu: nothing.
    EXPECT_EQ(rsi->ChooseContextMenu(QPoint(-1, -1)), ChartIndicatorCtrl::Menu::None);

    // The keyword's own label: the label popup with its "Properties...".
    GraphLabel* label = pane->SelectLabel(QStringLiteral("RSI"));
    ASSERT_NE(label, nullptr);
    const RECT lr = label->GetObjectRect();
    QMenu* menu = nullptr;
    EXPECT_EQ(rsi->ChooseContextMenu(QPoint((lr.left + lr.right) / 2, (lr.top + lr.bottom) / 2), &menu),
              ChartIndicatorCtrl::Menu::LabelPopup);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(VantroMenu_FindCommand(menu, 32796), nullptr);
    EXPECT_EQ(rsi->GetSelectedLabel(), label);

    // An empty spot of the graph (above the line, right part): the chart popup.
    QPoint empty(-1, -1);
    for (int y = g.top + 2; y < g.bottom - 2 && empty.x() < 0; y += 2)
        for (int x = g.right - 40; x < g.right - 2; x += 3) {
            const QPoint p(x, y);
            if (!pane->SelectLabel(p) && !pane->SelectDSeries(p, 2) && !pane->SelectMarkup(p, 2)) {
                empty = p;
                break;
            }
        }
    ASSERT_NE(empty.x(), -1);
    EXPECT_EQ(rsi->ChooseContextMenu(empty, &menu), ChartIndicatorCtrl::Menu::ChartPopup);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(VantroMenu_FindCommand(menu, 32783), nullptr);
    EXPECT_NE(VantroMenu_FindCommand(menu, 33020), nullptr);
    EXPECT_EQ(rsi->GetLastRClick(), empty);

    // Outside the graph rectangle on the value axis: the axis's own menu.
    GraphAxis* axis = pane->SelectAxis(QStringLiteral("RSI"));
    const QPoint onAxis(g.left - 5, (g.top + g.bottom) / 2);
    if (pane->SelectAxis(onAxis, 2) == axis) {
        EXPECT_EQ(rsi->ChooseContextMenu(onAxis, &menu), ChartIndicatorCtrl::Menu::Axis);
        EXPECT_EQ(rsi->GetSelectedAxis(), axis);
    }
}

TEST_F(ChartIndicatorFixture, BuySignalsTwiceRestoresAndNeedsTheSeries)
{
    ChartIndicatorCtrl* macd = Build("MACD");
    ChartIndicatorCtrl* trix = Build("DPO");   // no series yet
    LatchAndPaint();
    GraphDSeries* s = macd->GetGraphForm()->SelectDSeries(QStringLiteral("MACD"));
    ASSERT_NE(s, nullptr);
    const int before = s->GetBuySignals();
    EXPECT_EQ(Vantro_UpdateCommand(macd, 32827).GetCheck(), before ? 1 : 0);
    ASSERT_TRUE(Vantro_ExecuteCommand(macd, 32827));
    EXPECT_NE(s->GetBuySignals(), before);
    EXPECT_EQ(Vantro_UpdateCommand(macd, 32827).GetCheck(), before ? 0 : 1);
    Vantro_ExecuteCommand(macd, 32827);
    EXPECT_EQ(s->GetBuySignals(), before);
    EXPECT_FALSE(Vantro_UpdateCommand(trix, 32827).IsEnabled());
    EXPECT_FALSE(Vantro_UpdateCommand(trix, 32828).IsEnabled());
}

TEST_F(ChartIndicatorFixture, SignalLineFollowsThePickedLabelsSeries)
{
    ChartIndicatorCtrl* rsi = Build("RSI");
    LatchAndPaint();
    auto* s = dynamic_cast<GraphDSeriesSignal*>(rsi->GetGraphForm()->SelectDSeries(QStringLiteral("RSI")));
    ASSERT_NE(s, nullptr);
    rsi->SelectLabel(rsi->GetGraphForm()->SelectLabel(QStringLiteral("RSI")));
    const int before = s->Signaline();
    ASSERT_TRUE(Vantro_ExecuteCommand(rsi, ID_SignalLine));
    EXPECT_NE(s->Signaline(), before);
    EXPECT_EQ(Vantro_UpdateCommand(rsi, ID_SignalLine).GetCheck(), before ? 0 : 1);
    Vantro_ExecuteCommand(rsi, ID_SignalLine);
    EXPECT_EQ(s->Signaline(), before);
}

// The volume window's OBV overlay: built on its own axis the first time, hidden and shown
// again after, never built twice.
TEST_F(ChartIndicatorFixture, VolumeOverlayOBVToggledTwice)
{
    ChartIndicatorCtrl* volume = Build("Volume");
    LatchAndPaint();
    GraphForm* pane = volume->GetGraphForm();
    EXPECT_EQ(volume->GetOBVSwitch(), 0);
    EXPECT_TRUE(volume->r_GridProps().Exists(QStringLiteral("OBV")));
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("OBV")), nullptr);
    EXPECT_TRUE(Vantro_UpdateCommand(volume, 33579).IsEnabled());

    Vantro_ExecuteCommand(volume, 33579);
    EXPECT_EQ(volume->GetOBVSwitch(), 1);
    GraphDSeries* obv = pane->SelectDSeries(QStringLiteral("OBV"));
    ASSERT_NE(obv, nullptr);
    EXPECT_NE(pane->SelectAxis(QStringLiteral("OBV")), nullptr);
    EXPECT_TRUE(obv->IsObjectEoD());

    Vantro_ExecuteCommand(volume, 33579);
    EXPECT_EQ(volume->GetOBVSwitch(), 0);
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("OBV")), obv);   // kept, hidden
    EXPECT_FALSE(obv->IsObjectEoD());

    Vantro_ExecuteCommand(volume, 33579);
    EXPECT_EQ(volume->GetOBVSwitch(), 1);
    EXPECT_EQ(pane->SelectDSeries(QStringLiteral("OBV")), obv);   // restored, not built again
    EXPECT_TRUE(obv->IsObjectEoD());
}

}   // namespace ChartIndicatorCtrlTest
